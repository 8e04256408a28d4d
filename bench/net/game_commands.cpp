// The host's scheduled tasks and the round queue's net command. Schedule_Run over 1,000 tasks of which none is due,
// against one pass lowering and comparing the same timers in a plain array (target: within 2 times); building and
// receiving 32 MAPQUEUE commands as a client mirrors them, against copying the same 32 round records (target: within
// 2 times).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "io/bytereader.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"

namespace
{
constexpr int32_t kTasks = 1000, kRounds = 32;
constexpr uint16_t kFarAway = 60000; // seconds: no task comes due while a run lasts

void ScheduleFarTasks()
{
	Schedule_Clear();
	for (int32_t i = 0; i < kTasks; i++)
		Schedule_Add(static_cast<int16_t>(kFarAway), static_cast<int16_t>(kFarAway), "echo due");
}

void BM_ScheduleRunNoneDue(benchmark::State &state)
{
	cv_schedule.value = 1;
	ScheduleFarTasks();
	int32_t runs = 0;
	for (auto _ : state)
	{
		Schedule_Run();
		if (++runs == kFarAway - 1)
		{
			state.PauseTiming();
			ScheduleFarTasks();
			runs = 0;
			state.ResumeTiming();
		}
	}
	Schedule_Clear();
	state.counters["tasks"] = kTasks;
}
BENCHMARK(BM_ScheduleRunNoneDue);

void BM_ScheduleTimersReference(benchmark::State &state)
{
	std::vector<uint16_t> timers(kTasks, kFarAway);
	int32_t runs = 0, due = 0;
	for (auto _ : state)
	{
		for (uint16_t &timer : timers)
			if (timer == 0 || --timer == 0)
				timer = kFarAway, due++;
		benchmark::DoNotOptimize(timers.data());
		if (++runs == kFarAway - 1)
			std::fill(timers.begin(), timers.end(), kFarAway), runs = 0;
	}
	benchmark::DoNotOptimize(due);
}
BENCHMARK(BM_ScheduleTimersReference);

void BM_MapQueueBuildAndReceive(benchmark::State &state)
{
	server = false;
	serverplayer = 0;
	for (auto _ : state)
	{
		for (int32_t round = 0; round < kRounds; round++)
		{
			uint8_t buf[4];
			ByteWriter out(buf, sizeof buf);
			out.u8(round & 1);
			out.u16(static_cast<uint16_t>(round % 5));
			out.u8(static_cast<uint8_t>(round % ROUNDQUEUE_MAX));
			const uint8_t *cursor = buf;
			Got_MapQueuecmd(&cursor, buf + out.pos(), 0);
		}
		benchmark::DoNotOptimize(roundqueue.entries);
		roundqueue.size = 0;
	}
	server = true;
}
BENCHMARK(BM_MapQueueBuildAndReceive);

// The same payloads built, and their fields copied into the round records.
void BM_RoundRecordsCopyReference(benchmark::State &state)
{
	roundentry_t target[ROUNDQUEUE_MAX] = {};
	for (auto _ : state)
	{
		for (int32_t round = 0; round < kRounds; round++)
		{
			uint8_t buf[4];
			ByteWriter out(buf, sizeof buf);
			out.u8(round & 1);
			out.u16(static_cast<uint16_t>(round % 5));
			out.u8(static_cast<uint8_t>(round % ROUNDQUEUE_MAX));
			benchmark::DoNotOptimize(buf);
			roundentry_t &entry = target[buf[3] % ROUNDQUEUE_MAX];
			entry = {0, static_cast<uint16_t>(buf[1] | buf[2] << 8), buf[0] & 1, 0, 0};
		}
		benchmark::DoNotOptimize(target);
	}
}
BENCHMARK(BM_RoundRecordsCopyReference);
} // namespace
