// Sixteen places of bots race MAP01 on a headless dedicated server with no
// worker pool (the simulation runs on one core), from the grid to the round's end. Counters: the
// simulated tics per second against real time ("realtime", target at least
// 200x) and the share of those tics' time spent building the bots' commands
// ("ticcmd_share", target under 0.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "core/i_time.h"
#include "net/d_clisrv.h"
#include "race/k_bot.h"
#include "rendershot_setup.h"
#include "state/g_state.h"

namespace
{
namespace shot = yrvo::rendershot;
using Clock = std::chrono::steady_clock;

Clock::duration g_building{};

void TimedBuild(player_t *player, ticcmd_t *cmd)
{
	const Clock::time_point began = Clock::now();
	K_BuildBotTiccmd(player, cmd);
	g_building += Clock::now() - began;
}

void StartRace()
{
	static std::vector<std::string> words = {"bot_race", "+holepunchserver", "", "+stunserver", "", "-nolog",
		"-noaudio", "-noconsole", "-dedicated", "-port", "0", "-bindaddr", "127.0.0.1", "-home",
		BenchScratch().string(), "+maxplayers", "16", "+bots", "Lv.5", "-warp", "MAP01", "-singlethreaded"};
	shot::UseArguments(words);
	setenv("QUELVARINEWADDIR", YRVO_DATA_DIR, 0);
	shot::UseSteppedClock();
	shot::StartGame(shot::Options{}, false);
	SV_StayAwakeWithoutNodes();
	ticrunnerhooks.build_bot_ticcmd = TimedBuild;
}

void BM_SixteenBotsRaceMap01(benchmark::State &state)
{
	StartRace();
	for (auto _ : state)
	{
		g_building = {};
		int64_t tics = 0;
		bool raced = false;
		const Clock::time_point began = Clock::now();
		while (tics < 35 * 60 * 10 && !(raced && gamestate != GS_LEVEL))
		{
			raced = raced || gamestate == GS_LEVEL;
			shot::StepTic();
			tics++;
		}
		const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
		state.counters["tics"] = static_cast<double>(tics);
		state.counters["realtime"] = tics / seconds / TICRATE;
		state.counters["ticcmd_share"] = std::chrono::duration<double>(g_building).count() / seconds;
	}
}
BENCHMARK(BM_SixteenBotsRaceMap01)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
