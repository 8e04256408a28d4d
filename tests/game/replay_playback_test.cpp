// Replay playback: a round recorded through the tic runner plays back to the
// same state; the refusals of replays this program can't repeat; the add-on
// statuses; desync warnings and repairs; the quoting of queued names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "process_helpers.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string &path, const Bytes &bytes)
{
	std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// The state playback must repeat: the clock, the seeds, and each player's
// place, momentum, facing and last command.
std::string Digest()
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
				std::to_string(mo->angle);
	}
	return d;
}

class ReplayPlayback : public TestWorld
{
protected:
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		// The level start records online replays under the home folder: the test's own.
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		yrvo::test::UseRenderMode(render_none);
		FakeClock::Start(5 * FakeClock::kSecond);
		CV_StealthSet(&cv_netdemosize, "1");
		yrvo::fixtures::LevelPk3 level;
		level.headerkeys = "TYPEOFLEVEL = Race\n";
		StartWith(level);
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
					Key(ev_keydown, KEY_UPARROW);
				if (t == 9)
					Key(ev_keydown, KEY_LEFTARROW);
				if (t == 15)
					Key(ev_keyup, KEY_LEFTARROW);
				Tic();
			}
		});
		const std::string digest = Digest();
		demo.keeprequest = 1;
		G_CheckDemoStatus();
		// The level start recorded it under its own name: keep a copy under ours.
		std::error_code error;
		std::filesystem::copy_file(demoname, Path(name + ".lmp"), std::filesystem::copy_options::overwrite_existing,
			error);
		return digest;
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

TEST_F(ReplayPlayback, ARecordedRoundPlaysBackBitForBit)
{
	const std::string recorded = RecordRound("round", 40);
	const std::string path = Path("round.lmp");
	ASSERT_TRUE(std::filesystem::exists(path)) << log;
	EXPECT_NE(recorded.find("p0:"), std::string::npos) << recorded;

	std::string printed;
	const std::string played = PlayBack(path, 200, &printed);
	EXPECT_EQ(played, recorded) << printed;
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	EXPECT_FALSE(G_DemoReadable()) << "the end marker ended the data";
}

// Where the text first appears in the bytes at or after from.
std::size_t Find(const Bytes &bytes, const std::string &text, std::size_t from = 0)
{
	const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), text.begin(),
		text.end());
	return static_cast<std::size_t>(at - bytes.begin());
}

TEST_F(ReplayPlayback, RepliesThisProgramCantRepeatAreRefused)
{
	RecordRound("good", 10);
	const Bytes good = ReadAll(Path("good.lmp"));
	ASSERT_GT(good.size(), 200u) << log;
	const std::size_t map = Find(good, "MAP01", 100);
	const std::size_t type = Find(good, "Race", map);
	ASSERT_LT(type, good.size());
	struct Case
	{
		const char *what;
		void (*edit)(Bytes &, std::size_t map, std::size_t type);
		const char *message;
	};
	const Case cases[] = {
		{"magic", [](Bytes &b, std::size_t, std::size_t) { b[1] = 'X'; }, "is not a Quelvarine replay file."},
		{"format 8", [](Bytes &b, std::size_t, std::size_t) { b[14] = 8; },
			"is an incompatible replay format and cannot be played."},
		{"format 14", [](Bytes &b, std::size_t, std::size_t) { b[14] = 14; },
			"is an incompatible replay format and cannot be played."},
		{"no PLAY", [](Bytes &b, std::size_t, std::size_t) { b[96] = 'X'; },
			"is the wrong type of recording and cannot be played."},
		{"gametype", [](Bytes &b, std::size_t, std::size_t t) { b[t] = 'X'; },
			"is in a gametype that is not currently loaded and cannot be played."},
		{"course", [](Bytes &b, std::size_t m, std::size_t) { b[m + 4] = '7'; },
			"features a course that is not currently loaded."},
		{"eleven bytes", [](Bytes &b, std::size_t, std::size_t) { b.resize(11); }, "is corrupt."},
		{"cut after the characters", [](Bytes &b, std::size_t, std::size_t t) { b.resize(t + 200); }, "is corrupt."},
	};
	// Every cut from the gametype on: refused with one of the texts, or (cut in
	// the tics) played until the data runs out.
	for (std::size_t cut = type; cut < good.size(); cut += 16)
	{
		WriteAll(Path("cut.lmp"), Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
		const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("cut.lmp").c_str(), LUMPERROR); });
		if (!demo.playback)
			EXPECT_TRUE(printed.find("is corrupt.") != std::string::npos ||
				printed.find("cannot be played.") != std::string::npos)
				<< cut << "\n"
				<< printed;
		G_StopDemo();
	}
	for (const Case &c : cases)
	{
		Bytes bytes = good;
		c.edit(bytes, map, type);
		const std::string path = Path(std::string(c.what) + ".lmp");
		WriteAll(path, bytes);
		CallTrace_Start();
		const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(path.c_str(), LUMPERROR); });
		EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << "\n" << printed;
		EXPECT_FALSE(demo.playback) << c.what;
		EXPECT_EQ(CallTrace_Count("M_StartMessage"), 1u) << c.what;
	}
	const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(Path("nothing.lmp").c_str(), LUMPERROR); });
	EXPECT_NE(printed.find("Failed to read file 'nothing.lmp'."), std::string::npos) << printed;
	const std::string lump = yrvo::test::Captured([&] { G_DoPlayDemoEx("NOSUCHREPLAY", LUMPERROR); });
	EXPECT_NE(lump.find("Failed to read lump 'NOSUCHREPLAY'."), std::string::npos) << lump;
}

TEST_F(ReplayPlayback, AddOnListStatuses)
{
	yrvo::fixtures::LevelPk3 addon;
	addon.map = "MAP02";
	addon.headerkeys = "TYPEOFLEVEL = Race\n";
	ASSERT_NE(AddArchive("addon.pk3", addon.Build()), INT16_MAX);
	const resourcefile_t *level = wadfiles[numwadfiles - 1];
	ASSERT_TRUE(level->gameplay);
	const auto list = [](std::vector<std::pair<std::string, const uint8_t *>> entries) {
		Bytes b{static_cast<uint8_t>(entries.size())};
		for (const auto &[name, md5] : entries)
		{
			b.insert(b.end(), name.begin(), name.end());
			b.push_back(0);
			static const uint8_t zero[16] = {};
			b.insert(b.end(), md5 ? md5 : zero, (md5 ? md5 : zero) + 16);
		}
		return b;
	};
	struct Case
	{
		const char *what;
		Bytes bytes;
		bool quick;
		uint8_t status;
	};
	const Case cases[] = {
		{"the loaded one", list({{"addon.pk3", level->md5sum}}), false, 0},
		{"none listed, one loaded", list({}), false, 5},
		{"missing, quick", list({{"other.pk3", nullptr}}), true, 1},
		{"missing and not on disk", list({{"other.pk3", nullptr}}), false, 4},
		{"a name with a folder", list({{"../other.pk3", nullptr}}), true, 4},
		{"missing and out of order", list({{"other.pk3", nullptr}, {"addon.pk3", level->md5sum}}), true, 3},
		{"no list", {}, false, 6},
		{"cut digest", Bytes{1, 'a', 0, 1, 2}, false, 6},
	};
	for (const Case &c : cases)
	{
		DemoReader r(c.bytes.data(), c.bytes.size());
		EXPECT_EQ(G_CheckDemoExtraFiles(r, c.quick), c.status) << c.what;
	}
}

TEST_F(ReplayPlayback, QueuedNamesAreQuotedAndUnquotableOnesRefused)
{
	EXPECT_TRUE(G_IsPlainReplayName("replay/run 1.lmp"));
	for (const char *bad : {"", "a\"b", "a;quit", "a\nquit", "a\x7f"})
		EXPECT_FALSE(G_IsPlainReplayName(bad)) << bad;
	const std::string printed = yrvo::test::Captured([] { EXPECT_FALSE(G_QueuePlayDemo("x\";quit;\"")); });
	EXPECT_NE(printed.find("can't be played"), std::string::npos) << printed;
}
} // namespace
