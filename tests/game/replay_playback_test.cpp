// Replay playback: the refusals of replays this program can't repeat; the add-on
// statuses; desync warnings and repairs; the quoting of queued names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/replay_fixture.h"

namespace
{

using namespace replaytest;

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
	addon.map = "MAP03";
	ASSERT_NE(AddArchive("second.pk3", addon.Build()), INT16_MAX);
	const resourcefile_t *second = wadfiles[numwadfiles - 1];
	ASSERT_TRUE(second->gameplay);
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
		{"the loaded ones", list({{"addon.pk3", level->md5sum}, {"second.pk3", second->md5sum}}), false, 0},
		{"loaded in the other order", list({{"second.pk3", second->md5sum}, {"addon.pk3", level->md5sum}}), false, 2},
		{"one listed, two loaded", list({{"addon.pk3", level->md5sum}}), false, 5},
		{"none listed, two loaded", list({}), false, 5},
		{"missing, quick", list({{"other.pk3", nullptr}}), true, 1},
		{"missing and not on disk", list({{"other.pk3", nullptr}}), false, 4},
		{"a name with a folder", list({{"../other.pk3", nullptr}}), true, 4},
		{"a name longer than a path", list({{std::string(300, 'a') + ".pk3", nullptr}}), false, 4},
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

TEST_F(ReplayPlayback, OnlyFilesWarnOfAnotherVersion)
{
	RecordRound("good", 10);
	Bytes other = ReadAll(Path("good.lmp"));
	ASSERT_GT(other.size(), 200u) << log;
	other[12] ^= 1; // the version
	WriteAll(Path("other.lmp"), other);
	const std::string file = Path("other.lmp");
	struct Case
	{
		const char *what;
		const char *name;
		bool warns;
	};
	const Case cases[] = {{"file", file.c_str(), true}, {"lump", "OTHERRUN", false}};
	for (const Case &c : cases)
	{
		if (!c.warns)
		{
			ASSERT_NE(AddArchive("replays.wad", yrvo::fixtures::WadBuilder().Lump("OTHERRUN", other).Build()),
				INT16_MAX);
			demo.forceplay = true; // the archive holding it is an add-on the replay does not list
		}
		const std::string printed = yrvo::test::Captured([&] { G_DoPlayDemoEx(c.name, LUMPERROR); });
		EXPECT_TRUE(demo.playback) << c.what << "\n" << printed;
		EXPECT_EQ(printed.find("Demo version does not match game version.") != std::string::npos, c.warns)
			<< c.what << "\n"
			<< printed;
		EXPECT_EQ(demosynced, c.warns) << c.what << ": lumps print no desync";
		G_StopDemo();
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
