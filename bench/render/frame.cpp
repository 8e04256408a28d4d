// The whole view loop of the software renderer (walls, planes, sprites with
// their drop shadows, masked walls) on MAP01 with its things spawned, against
// a bare memset and memcpy of the same framebuffer, at 320 x 200 and
// 1920 x 1080, in one view and in four split views, with the pool and on the
// main thread alone.
// Targets: a 1920 x 1080 frame on one thread within 30x of the memcpy; the
// pool at least 1.5x faster than one thread with 2 or more workers (the
// worker count is printed as the "workers" counter).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/thread_pool.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "net/d_netxcmd.h"
#include "render/r_main.h"
#include "render/r_segs.h"
#include "rendershot_setup.h"
#include "screen/screen.h"

namespace
{
namespace shot = yrvo::rendershot;

// The game started once on MAP01 with four local players (player 1 at its
// start, the level's things spawned), a few tics in.
void StartOnce()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	setenv("HOME", BenchScratch().c_str(), 1);
	if (chdir(YRVO_DATA_DIR) != 0)
		std::abort();
	static shot::Options options;
	options.map = "MAP01";
	options.tics = 10;
	options.splitscreen = 4;
	static std::vector<std::string> words = shot::GameArguments(options);
	static std::vector<char *> args;
	for (std::string &word : words)
		args.push_back(word.data());
	args.push_back(nullptr);
	myargc = static_cast<int>(words.size());
	myargv = args.data();
	shot::UseSteppedClock();
	shot::StartGame(options, false);
	if (!shot::RunTics(options))
		std::abort();
}

void UseSize(int32_t width, int32_t height)
{
	if (vid.width == width && vid.height == height)
		return;
	SCR_SetScreenSize(width, height);
	SCR_Recalc();
	R_ExecuteSetViewSize();
	SCR_SetDrawFuncs();
}

// The local party's first views shown: one, or all four.
void UseViews(int32_t views)
{
	if (r_splitscreen + 1 != views)
		G_SyncDemoParty(consoleplayer, views - 1);
}

void BM_Frame(benchmark::State &state)
{
	StartOnce();
	UseSize(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
	UseViews(static_cast<int32_t>(state.range(3)));
	const bool pool = state.range(2) != 0;
	CV_Set(&cv_parallelsoftware, pool ? "On" : "Off");
	for (auto _ : state)
	{
		shot::DrawViews();
		benchmark::ClobberMemory();
	}
	CV_Set(&cv_parallelsoftware, "On");
	state.counters["workers"] = pool
		? static_cast<double>(yrvo::thread_pool_worker_count(std::thread::hardware_concurrency()))
		: 0.0;
	state.counters["maskedlights"] = static_cast<double>(R_MaskedLightCapacity());
}
BENCHMARK(BM_Frame)
	->ArgNames({"width", "height", "pool", "views"})
	->Args({320, 200, 0, 1})
	->Args({320, 200, 1, 1})
	->Args({1920, 1080, 0, 1})
	->Args({1920, 1080, 1, 1})
	->Args({320, 200, 0, 4})
	->Args({320, 200, 1, 4})
	->Args({1920, 1080, 0, 4})
	->Args({1920, 1080, 1, 4})
	->Unit(benchmark::kMicrosecond);

void BM_Memset(benchmark::State &state)
{
	std::vector<uint8_t> frame(static_cast<std::size_t>(state.range(0) * state.range(1)));
	for (auto _ : state)
	{
		std::memset(frame.data(), static_cast<int>(frame.size() & 0xFF), frame.size());
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Memset)
	->ArgNames({"width", "height"})
	->Args({320, 200})
	->Args({1920, 1080})
	->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State &state)
{
	const auto size = static_cast<std::size_t>(state.range(0) * state.range(1));
	std::vector<uint8_t> from(size, 7), to(size);
	for (auto _ : state)
	{
		std::memcpy(to.data(), from.data(), size);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_Memcpy)
	->ArgNames({"width", "height"})
	->Args({320, 200})
	->Args({1920, 1080})
	->Unit(benchmark::kMicrosecond);

} // namespace
