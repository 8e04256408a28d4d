// The main loop's pacing against a bare sleep to the same deadlines, the
// processor time an idle loop takes against a thread that only sleeps, and
// draining key events through the responder chain against a plain ring.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/d_loop.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "net/d_net.h"
#include "sdl/i_video.h"

namespace
{
constexpr int kPasses = 70;
constexpr int kBatches = 1000;
constexpr int kBatch = MAXEVENTS - 1;

void StartOnce()
{
	static const bool started = [] {
		COM_Init();
		I_InitializeTime();
		cv_sleep.value = 1;
		cv_fpscap.value = 35;
		rendermode = render_none; // no frames: the loop only paces
		D_SetDoomcom();           // one machine: the tic exchange talks to itself
		std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
		D_StartMainLoop();
		(void)quiet;
		return true;
	}();
	(void)started;
}

double TicksPerFrame()
{
	return static_cast<double>(I_GetPrecisePrecision()) / TICRATE;
}

// Mean lateness in microseconds of each pass's end against its start plus
// one frame at 35 frames a second (the loop paces each pass from its start).
template <typename Pass>
double MeanLateness(Pass pass)
{
	const double frame = TicksPerFrame();
	double late = 0.0;
	for (int k = 0; k < kPasses; k++)
	{
		const uint64_t start = I_GetPreciseTime();
		const uint64_t deadline = start + static_cast<uint64_t>(std::llround(frame));
		pass(deadline);
		late += std::fabs(static_cast<double>(I_GetPreciseTime()) - static_cast<double>(deadline));
	}
	return late / kPasses * 1e6 / static_cast<double>(I_GetPrecisePrecision());
}

// Reference: a bare sleep to each deadline.
void BM_PacingReference(benchmark::State &state)
{
	StartOnce();
	double lateness = 0.0;
	for (auto _ : state)
		lateness = MeanLateness([](uint64_t deadline) {
			const int64_t left = static_cast<int64_t>(deadline - I_GetPreciseTime());
			I_SleepDuration(left);
		});
	state.counters["mean_late_us"] = lateness;
}
BENCHMARK(BM_PacingReference)->Name("Pacing/reference_sleep")->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PacingLoop(benchmark::State &state)
{
	StartOnce();
	double lateness = 0.0;
	for (auto _ : state)
		lateness = MeanLateness([](uint64_t) { D_MainLoopPass(); });
	state.counters["mean_late_us"] = lateness;
}
BENCHMARK(BM_PacingLoop)->Name("Pacing/main_loop_fpscap35")->Iterations(3)->Unit(benchmark::kMillisecond);

double ProcessorSeconds()
{
	timespec now{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The share of one core the process used over two seconds of frames at 35 a
// second: an idle loop (nothing drawn, nothing to simulate, as a dedicated
// server without players) against a thread that sleeps to each frame's end.
template <typename Pass>
void MeasureIdleShare(benchmark::State &state, Pass pass)
{
	StartOnce();
	double share = 0.0;
	for (auto _ : state)
	{
		const double cpu = ProcessorSeconds();
		const auto start = std::chrono::steady_clock::now();
		for (int frame = 0; frame < 2 * TICRATE; frame++)
			pass(frame);
		const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		share = (ProcessorSeconds() - cpu) / wall;
	}
	state.counters["core_share_pct"] = share * 100.0;
}

void BM_IdleReference(benchmark::State &state)
{
	const auto start = std::chrono::steady_clock::now();
	MeasureIdleShare(state, [start](int frame) {
		std::this_thread::sleep_until(start + std::chrono::nanoseconds((frame + 1) * 1'000'000'000LL / TICRATE));
	});
}
BENCHMARK(BM_IdleReference)->Name("IdleCore/reference_sleep")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleLoop(benchmark::State &state)
{
	MeasureIdleShare(state, [](int) { D_MainLoopPass(); });
}
BENCHMARK(BM_IdleLoop)->Name("IdleCore/main_loop")->Iterations(1)->Unit(benchmark::kMillisecond);

inputevent_t KeyEvent(int i)
{
	inputevent_t ev;
	ev.type = ev_keyup; // the console lets a released key through the whole chain
	ev.data1 = 'a' + i % 26;
	return ev;
}

// Reference: the same events copied into a plain ring and out again.
void BM_EventsReference(benchmark::State &state)
{
	std::array<inputevent_t, MAXEVENTS> ring;
	for (auto _ : state)
		for (int batch = 0; batch < kBatches; batch++)
		{
			int head = 0;
			for (int i = 0; i < kBatch; i++)
				ring[head++] = KeyEvent(i);
			for (int tail = 0; tail < head; tail++)
			{
				inputevent_t ev = ring[tail];
				benchmark::DoNotOptimize(ev);
			}
		}
	state.SetItemsProcessed(state.iterations() * kBatches * kBatch);
}
BENCHMARK(BM_EventsReference)->Name("Events/reference_plain_ring");

void BM_EventsDispatched(benchmark::State &state)
{
	StartOnce();
	for (auto _ : state)
		for (int batch = 0; batch < kBatches; batch++)
		{
			for (int i = 0; i < kBatch; i++)
			{
				const inputevent_t ev = KeyEvent(i);
				D_PostEvent(&ev);
			}
			D_ProcessEvents(true);
		}
	state.SetItemsProcessed(state.iterations() * kBatches * kBatch);
}
BENCHMARK(BM_EventsDispatched)->Name("Events/process_events_full");
} // namespace
