// The playback tests' world: a generated MAP01 with the base characters, one
// local player, rounds recorded through the tic runner from scripted keys, and
// the digest of the state playback must repeat.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/keys.h"
#include "fixtures/level_builder.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/fake_clock.h"
#include "game/g_demo.h"
#include "game/g_demo_reader.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"

namespace replaytest
{

using Bytes = std::vector<uint8_t>;

inline Bytes ReadAll(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string &path, const Bytes &bytes)
{
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// The file with a standings record of that UBJSON in place of its final byte.
inline Bytes WithStandings(Bytes file, const std::vector<uint8_t> &ubjson)
{
	file.pop_back();
	file.push_back(1);
	for (int b = 0; b < 4; b++)
		file.push_back(static_cast<uint8_t>(ubjson.size() >> (8 * b)));
	file.insert(file.end(), ubjson.begin(), ubjson.end());
	file.push_back(0xFF);
	return file;
}

inline uint32_t U32(const uint8_t *p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Walks a replay header the way a reader does; where each part starts.
struct HeaderWalk
{
	std::size_t flags_at, addons_at, skins_at, times_at, info_at, grandprix_at, players_at, end;
	uint16_t flags;
};

// The bytes of a player record that is no bot.
constexpr std::size_t PLAYER_RECORD = 2 + 21 + 32 + 1 + 1 + 32 + 16 + 32 + 4 + 2 + 4 + 1 + 2;
// Where a player record keeps its character number.
constexpr std::size_t RECORD_CHARACTER = 2 + 21 + 32;

inline HeaderWalk Walk(const uint8_t *b)
{
	HeaderWalk h{};
	std::size_t at = 100;
	at += strnlen(reinterpret_cast<const char *>(b + at), 64);
	at += b[at] == 0 ? 1 : 0;
	at += 16;
	h.flags_at = at;
	h.flags = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
	at += 2;
	at += std::strlen(reinterpret_cast<const char *>(b + at)) + 1;
	at += 1; // laps
	h.addons_at = at;
	for (uint8_t files = b[at++]; files > 0; files--)
		at += std::strlen(reinterpret_cast<const char *>(b + at)) + 1 + 16;
	h.skins_at = at;
	at += b[at] * 22u + 1 + 32;
	h.times_at = at;
	at += ((h.flags & DF_TIMEATTACK) ? 4 : 0) + ((h.flags & DF_BESTLAP) ? 4 : 0);
	at += 29 * 4;
	h.info_at = at;
	at += 4;
	for (uint16_t vars = static_cast<uint16_t>(b[at] | b[at + 1] << 8), i = (at += 2, 0); i < vars; i++)
	{
		at += std::strlen(reinterpret_cast<const char *>(b + at)) + 1;
		at += std::strlen(reinterpret_cast<const char *>(b + at)) + 1 + 1;
	}
	h.grandprix_at = at;
	if (h.flags & DF_GRANDPRIX)
		at += 3 + 4; // speed, master bots, event mode; the special stage's damage
	at += 4 + U32(b + at);
	at += 1; // music variation
	h.players_at = at;
	while (b[at] != 0xFF)
	{
		const bool bot = b[at + 1] & 0x08;
		at += PLAYER_RECORD + (bot ? 3 : 0);
	}
	h.end = at + 1;
	return h;
}

// The state playback must repeat: the clock, the seeds, and each player's
// place, momentum, facing, speed and last command.
inline std::string Digest()
{
	std::string d = "t" + std::to_string(leveltime);
	for (randclass_t c = 0; c < PRNUMSYNCED; c++)
		d += " " + std::to_string(P_GetRandSeed(c));
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		const player_t &p = players[i];
		d += " p" + std::to_string(i) + ":" + std::to_string(p.cmd.forwardmove) + "," + std::to_string(p.cmd.turning) +
			"," + std::to_string(p.cmd.buttons);
		if (const mobj_t *mo = p.mo)
			d += "@" + std::to_string(mo->x) + "," + std::to_string(mo->y) + "," + std::to_string(mo->z) + "/" +
				std::to_string(mo->momx) + "," + std::to_string(mo->momy) + "," + std::to_string(mo->momz) + "/" +
				std::to_string(mo->angle) + "/" + std::to_string(p.speed);
	}
	return d;
}

class ReplayPlayback : public TestWorld
{
protected:
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		// The scripted keys reach the commands through the default bindings.
		G_DefineDefaultControls();
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_ApplyControlScheme(p, gamecontroldefault);
		// The level start records online replays under the home folder: the test's own.
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		yrvo::test::UseRenderMode(render_none);
		FakeClock::Start(5 * FakeClock::kSecond);
		CV_StealthSet(&cv_netdemosize, "1");
		ASSERT_NO_FATAL_FAILURE(LoadLevel());
		ASSERT_TRUE(LoadBaseArchive("chars")) << log;
		log = yrvo::test::Captured([] { R_InitSkins(); });
		ASSERT_GT(numskins, 0) << log;
		yrvo::test::CountBaseArchives(static_cast<uint16_t>(numwadfiles - 1));
		G_AddPlayer(0, 0);
	}
	void TearDown() override
	{
		FakeClock::Stop();
		CV_RevertNetVars(); // the settings a played replay replaced come back now, not in a later test
		TestWorld::TearDown();
		CV_StealthSet(&cv_netdemosize, cv_netdemosize.defaultvalue);
		CV_StealthSet(&cv_cheats, "Off");
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
	}
	char saved_home_[sizeof yrvohome];
	// A generated MAP01 for Race.
	virtual void LoadLevel()
	{
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Race\n";
		StartWith(level);
	}
	static void Tic()
	{
		FakeClock::Advance(1);
		I_UpdateTime();
		TryRunTics(1);
	}
	static void Key(evtype_t type, int32_t key)
	{
		inputevent_t ev{};
		ev.type = type;
		ev.data1 = key;
		D_PostEvent(&ev);
	}
	// A tic in which a player at the intermission presses or lets go of
	// confirm (Enter), by turns.
	static void TicConfirmingTheStandings(int t)
	{
		if (gamestate == GS_INTERMISSION)
			Key((t & 1) ? ev_keyup : ev_keydown, KEY_ENTER);
		Tic();
	}
	std::string Path(const std::string &name) const { return (std::filesystem::path(scratch_.path()) / name).string(); }

	// Records a round of tics with the keys pressed and let go on a script;
	// the digest the recording ended with.
	std::string RecordRound(const std::string &name, int tics)
	{
		CV_StealthSet(&cv_cheats, "On");
		log = yrvo::test::Captured([&] {
			COM_ImmedExecute("map map01");
			for (int t = 0; t < tics; t++)
			{
				if (t == 3)
					Key(ev_keydown, 'a'); // accelerate
				if (t == 9)
					Key(ev_keydown, KEY_LEFTARROW);
				if (t == 15)
					Key(ev_keyup, KEY_LEFTARROW);
				Tic();
			}
		});
		const std::string digest = Digest();
		KeepRecording(name);
		return digest;
	}

	// A round of ten tics recorded as "good.lmp" and read back; empty when none was kept.
	Bytes ShortRound()
	{
		RecordRound("good", 10);
		Bytes bytes = ReadAll(Path("good.lmp"));
		if (bytes.size() <= 200)
			bytes.clear();
		return bytes;
	}

	// Ends the round's recording and keeps it: the level start recorded it
	// under its own name, the copy goes under ours.
	void KeepRecording(const std::string &name)
	{
		demo.keeprequest = 1;
		G_CheckDemoStatus();
		std::error_code error;
		std::filesystem::copy_file(demoname, Path(name + ".lmp"), std::filesystem::copy_options::overwrite_existing,
			error);
	}

	// Plays the file back for at most tics + 10 tics and holds the world after each of its tics (world()) to the one
	// recorded after the same level tic; no desync may be reported.
	void ExpectPlaysBackAsRecorded(const std::string &path, const std::map<uint32_t, uint64_t> &recorded, int tics,
		uint64_t (*world)())
	{
		std::map<uint32_t, uint64_t> played;
		std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(path.c_str(), LUMPERROR); });
		for (int t = 0; t < tics + 10 && demo.playback && G_DemoReadable(); t++)
		{
			printed += yrvo::test::Captured(Tic);
			played[leveltime] = world();
		}
		EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
		ASSERT_GE(played.size(), recorded.size() - 1) << printed;
		for (const auto &[tic, digest] : played)
		{
			const auto found = recorded.find(tic);
			ASSERT_NE(found, recorded.end()) << "tic " << tic;
			ASSERT_EQ(digest, found->second) << "tic " << tic;
		}
	}

	// Plays the file back until the playback ends; the digest it ended with
	// and what it printed.
	std::string PlayBack(const std::string &path, int maxtics, std::string *printed = nullptr)
	{
		std::string digest;
		const std::string text = yrvo::test::Captured([&] {
			G_DoPlayDemoEx(path.c_str(), LUMPERROR);
			for (int t = 0; t < maxtics && demo.playback && G_DemoReadable(); t++)
			{
				Tic();
				digest = Digest();
			}
		});
		if (printed)
			*printed = text;
		return digest;
	}
};

using Trail = std::map<uint32_t, std::string>; // leveltime: the digest after that tic

// The base data's first track, its ring with eight starts and a finish line.
class RecordedRace : public ReplayPlayback
{
protected:
	void LoadLevel() override
	{
		ASSERT_TRUE(LoadBaseArchive("maps")) << log;
		P_InitMapData();
	}

	// Accelerates, steers left and right and drifts through the first corner.
	static void Script(int t)
	{
		struct Press
		{
			int tic;
			evtype_t type;
			int32_t key;
		};
		static const Press presses[] = {
			{2, ev_keydown, 'a'},
			{60, ev_keydown, KEY_LEFTARROW},
			{75, ev_keyup, KEY_LEFTARROW},
			{90, ev_keydown, 's'},
			{92, ev_keydown, KEY_RIGHTARROW},
			{120, ev_keyup, KEY_RIGHTARROW},
			{121, ev_keyup, 's'},
			{150, ev_keydown, KEY_LEFTARROW},
			{170, ev_keyup, KEY_LEFTARROW},
		};
		for (const Press &p : presses)
			if (p.tic == t)
				Key(p.type, p.key);
	}

	void TearDown() override
	{
		CV_StealthSet(&cv_cheats, "On"); // a cheat's setting goes back only with cheats on
		CV_StealthSet(&cv_kartdebugstart, cv_kartdebugstart.defaultvalue);
		ReplayPlayback::TearDown();
	}

	// before(t) runs ahead of each tic t. The race starts at once: the
	// script's throttle would otherwise cross the finish line before the
	// start signal.
	Trail Record(const std::string &name, int tics, std::string *spawn, const std::function<void(int)> &before = {})
	{
		Trail trail;
		CV_StealthSet(&cv_cheats, "On");
		CV_StealthSet(&cv_kartdebugstart, "0");
		log = yrvo::test::Captured([&] {
			COM_ImmedExecute("map map01");
			for (int t = 0; t < tics; t++)
			{
				Script(t);
				if (before)
					before(t);
				Tic();
				if (*spawn == "" || *spawn == "none")
					*spawn = Position(); // where the kart was after its first tic
				trail[leveltime] = Digest();
			}
		});
		KeepRecording(name);
		return trail;
	}

	Trail Play(const std::string &path, std::string *printed)
	{
		Trail trail;
		*printed = yrvo::test::Captured([&] {
			G_DoPlayDemoEx(path.c_str(), LUMPERROR);
			for (int t = 0; t < 1000 && demo.playback && G_DemoReadable(); t++)
			{
				Tic();
				trail[leveltime] = Digest();
			}
		});
		return trail;
	}

	// Plays the file up to the start of tic until (the clock at until).
	void PlayUntil(const std::string &path, uint32_t until, std::string *printed)
	{
		*printed = yrvo::test::Captured([&] {
			G_DoPlayDemoEx(path.c_str(), LUMPERROR);
			while (demo.playback && G_DemoReadable() && leveltime < until)
				Tic();
		});
	}

	static std::string Position()
	{
		const mobj_t *mo = players[0].mo;
		return mo ? std::to_string(mo->x) + "," + std::to_string(mo->y) : "none";
	}
};

} // namespace replaytest
