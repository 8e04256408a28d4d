// The world the replay targets and their seed writer share: the base tracks
// and characters, one console player with the default controls, a clock only
// the caller moves, and the scratch home folder; set up once per process.
// The seed writer records rounds in it through the tic runner, so the seeds
// are replays exactly as the recorder writes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/keys.h"
#include "fuzz_support.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "render/r_main.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"
#include "support/hostile_ubjson.h"
#include "world/p_setup.h"

namespace replay_fuzz
{

// Microseconds that only Advance moves.
struct Clock
{
	static constexpr uint64_t kSecond = 1'000'000;
	static inline uint64_t now = 5 * kSecond;
	static uint64_t Read() { return now; }
	static void Sleep(uint32_t ms) { now += (ms ? ms : 1) * 1000ull; }
	static void Advance() { now += kSecond / TICRATE + 10; }
};

inline void StartWorld()
{
	static const bool started = [] {
		fuzz_start_console();
		P_PatchInfoTables();
		P_BackupTables();
		R_RegisterEngineStuff();
		D_RegisterClientCommands();
		G_DefineDefaultControls();
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_ApplyControlScheme(p, gamecontroldefault);
		rendermode = render_none;
		static const precisetimer_t clock{Clock::Read, Clock::kSecond, Clock::Sleep};
		I_SetPreciseTimer(&clock);
		I_InitializeTime();
		// As the program does at start-up: this machine serves itself on node 0.
		D_CheckNetGame();
		for (const char *name : {"maps", "chars"})
			W_InitFile((std::string(YRVO_DATA_DIR) + "/" + name + ".pk3").c_str(), true, true);
		P_InitMapData();
		R_InitSkins();
		mainwads = static_cast<uint16_t>(numwadfiles - 1);
		G_AddPlayer(0, 0);
		return true;
	}();
	(void)started;
}

// One tic through the tic runner.
inline void Tic()
{
	Clock::Advance();
	I_UpdateTime();
	TryRunTics(1);
}

inline void Key(evtype_t type, int32_t key)
{
	inputevent_t ev{};
	ev.type = type;
	ev.data1 = key;
	D_PostEvent(&ev);
}

// Runs the level for at most tics tics while the replay plays.
inline void PlayFor(int tics)
{
	for (int t = 0; t < tics && demo.playback; t++)
		Tic();
}

// Accelerates, steers left, drifts right and lets go.
inline void Script(int t)
{
	struct Press
	{
		int tic;
		evtype_t type;
		int32_t key;
	};
	static const Press presses[] = {{2, ev_keydown, 'a'}, {30, ev_keydown, KEY_LEFTARROW},
		{45, ev_keyup, KEY_LEFTARROW}, {60, ev_keydown, 's'}, {62, ev_keydown, KEY_RIGHTARROW},
		{90, ev_keyup, KEY_RIGHTARROW}, {91, ev_keyup, 's'}};
	for (const Press &p : presses)
		if (p.tic == t)
			Key(p.type, p.key);
}

// A time-attack run of MAP01 (race rules), recorded to path, as the
// time-attack menu starts one: the mode is set before the level loads, so no
// bot takes a place, and the level's start begins the recording.
inline void StartAttackRun(const std::string &path)
{
	constexpr int32_t kRace = 0, kMap01 = 1;
	modeattacking = DF_TIMEATTACK;
	SV_StartSinglePlayerServer(kRace, false);
	G_RecordDemo(path.c_str());
	demo.named = true;
	D_MapChange(kMap01, kRace, false, true, 1, false, false);
	for (int t = 0; t < 5 * TICRATE && gamestate != GS_LEVEL; t++)
		Tic();
}

// Records a round of MAP01 driven by the script; the path of the kept
// replay, or of a time-attack run.
inline std::string RecordRound(const std::filesystem::path &folder, const char *name, int tics, bool attack)
{
	StartWorld();
	CV_StealthSet(&cv_cheats, "On");
	CV_StealthSet(&cv_netdemosize, "1");
	const std::string path = (folder / name).string();
	if (attack)
		StartAttackRun(path);
	else
		COM_ImmedExecute("map map01");
	Tic();
	for (int t = 0; t < tics; t++)
	{
		Script(t);
		Tic();
	}
	if (attack)
	{
		yrvo::write_current_demo_end_marker();
		G_SaveDemo();
		modeattacking = 0;
	}
	else
	{
		demo.keeprequest = 1;
		G_CheckDemoStatus();
		std::error_code error;
		std::filesystem::copy_file(demoname, path + ".lmp", std::filesystem::copy_options::overwrite_existing, error);
		std::filesystem::remove(demoname, error);
	}
	for (int32_t key : {int32_t{'a'}, int32_t{'s'}, int32_t{KEY_LEFTARROW}, int32_t{KEY_RIGHTARROW}})
		Key(ev_keyup, key);
	return path + ".lmp";
}

// The seeds of every replay target: a race round, a short one and a
// time-attack run, as recorded.
inline void WriteRecordedSeeds(const std::filesystem::path &folder)
{
	const std::filesystem::path to = std::filesystem::absolute(folder); // before the world moves into its home
	RecordRound(to, "race", 120, false);
	RecordRound(to, "short", 12, false);
	RecordRound(to, "attack", 100, true);
	// Crafted standings records, read bare by the browser's target.
	int n = 0;
	for (const yrvo::test::HostileUbjson &hostile : yrvo::test::HostileUbjsonBodies())
		std::ofstream(to / ("standings-" + std::to_string(n++)), std::ios::binary)
			.write(reinterpret_cast<const char *>(hostile.body.data()),
				static_cast<std::streamsize>(hostile.body.size()));
}

} // namespace replay_fuzz
