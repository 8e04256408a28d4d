// Playing back a 3,500-tic round of four players on a generated MAP01 with
// nothing drawn, beside running the same tics from the same commands without
// a replay, in one run (targets: at least 50 times faster than real time, and
// within 1.25 times of the run without a replay). Then the rewind snapshot
// of four players beside a memcpy of the bytes it keeps (target: within 2
// times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/d_main.h"
#include "app/d_startup_settings.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "info/info.h"
#include "net/base_race.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

namespace
{

constexpr int kTics = 3500;
constexpr int kPlayers = 4;

// The commands of tic t for player p: accelerating, steering in slow waves,
// drifting now and then.
ticcmd_t Command(int t, int p)
{
	ticcmd_t cmd{};
	cmd.forwardmove = 50;
	cmd.turning = static_cast<int16_t>(((t / 35 + p * 3) % 7 - 3) * 200);
	cmd.buttons = static_cast<uint16_t>(BT_ACCELERATE | ((t / 70 + p) % 5 == 0 ? BT_DRIFT : 0));
	return cmd;
}

std::string Scratch()
{
	return BenchScratch().string();
}

// The engine, the generated MAP01 for Race, the base characters and four players; once.
void StartOnce()
{
	static const bool started = [] {
		StartEngineQuietly();
		std::snprintf(yrvohome, sizeof yrvohome, "%s", Scratch().c_str());
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Race\n";
		const std::string path = Scratch() + "/level.pk3";
		yrvo::fixtures::WriteBytes(path, level.Build());
		W_InitFile(path.c_str(), true, true);
		W_InitFile(YRVO_DATA_DIR "/chars.pk3", true, true);
		P_InitMapData();
		R_InitSkins();
		mainwads = static_cast<uint16_t>(numwadfiles - 1);
		for (int32_t p = 0; p < kPlayers; p++)
			G_AddPlayer(p, p);
		G_SetGametype(G_GetGametypeByName("Race"));
		multiplayer = true;
		CV_StealthSet(&cv_netdemosize, "16");
		return true;
	}();
	(void)started;
}

// One tic as the tic runner runs it: the level start finished first.
void RunTic()
{
	if (levelloading)
		P_PostLoadLevel();
	G_Ticker(true);
	gametic++;
}

// The round from the commands, recorded once; the replay's path.
const std::string &Recorded()
{
	static const std::string path = [] {
		StartOnce();
		G_InitNew(false, 1, true, true);
		for (int t = 0; t < kTics; t++)
		{
			for (int p = 0; p < kPlayers; p++)
				netcmds[gametic % BACKUPTICS][p] = Command(t, p);
			RunTic();
		}
		demo.keeprequest = 1;
		G_CheckDemoStatus();
		const std::string kept = Scratch() + "/round.lmp";
		std::filesystem::rename(demoname, kept);
		return kept;
	}();
	return path;
}

void BM_RunRoundFromCommands(benchmark::State &state)
{
	Recorded();
	const bool recording = multiplayer;
	multiplayer = false; // no replay of this run
	for (auto _ : state)
	{
		G_InitNew(false, 1, true, true);
		for (int t = 0; t < kTics; t++)
		{
			for (int p = 0; p < kPlayers; p++)
				netcmds[gametic % BACKUPTICS][p] = Command(t, p);
			RunTic();
		}
	}
	multiplayer = recording;
	state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(kTics) / TICRATE,
		benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunRoundFromCommands)->Unit(benchmark::kMillisecond);

void BM_PlayBackRound(benchmark::State &state)
{
	const std::string &path = Recorded();
	int played = 0;
	for (auto _ : state)
	{
		G_DoPlayDemoEx(path.c_str(), LUMPERROR);
		for (played = 0; played < kTics + 1 && demo.playback && G_DemoReadable(); played++)
			RunTic();
		if (demo.playback)
			G_StopDemo();
	}
	if (played < kTics)
		state.SkipWithError("the replay ended early");
	state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(kTics) / TICRATE,
		benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlayBackRound)->Unit(benchmark::kMillisecond);

// The bytes a snapshot keeps of four players: their records and objects.
struct Kept
{
	player_t player;
	mobj_t mobj;
};

// Snapshots are kept: both sides write each one to its own place among the
// 1,000 kept before the list is dropped.
constexpr int kKept = 1000;

void BM_CopyKeptBytesReference(benchmark::State &state)
{
	const std::string &path = Recorded();
	G_DoPlayDemoEx(path.c_str(), LUMPERROR);
	RunTic();
	std::vector<Kept> kept(static_cast<std::size_t>(kKept) * kPlayers);
	int stored = 0;
	for (auto _ : state)
	{
		Kept *to = &kept[static_cast<std::size_t>(stored) * kPlayers];
		for (int p = 0; p < kPlayers; p++)
		{
			std::memcpy(&to[p].player, &players[p], sizeof(player_t));
			std::memcpy(&to[p].mobj, players[p].mo, sizeof(mobj_t));
		}
		benchmark::ClobberMemory();
		stored = (stored + 1) % kKept;
	}
	G_StopDemo();
}
BENCHMARK(BM_CopyKeptBytesReference);

// Nine calls store one snapshot; the countdown calls between cost nothing
// next to it, and the list is dropped outside the timing every 1,000
// snapshots, before it reaches its cap.
void BM_StoreRewindInfo(benchmark::State &state)
{
	const std::string &path = Recorded();
	G_DoPlayDemoEx(path.c_str(), LUMPERROR);
	RunTic();
	int stored = 0;
	for (auto _ : state)
	{
		for (int call = 0; call < 9; call++)
			G_StoreRewindInfo();
		if (++stored == kKept)
		{
			state.PauseTiming();
			G_InitDemoRewind();
			stored = 0;
			state.ResumeTiming();
		}
	}
	G_StopDemo();
}
BENCHMARK(BM_StoreRewindInfo);

} // namespace
