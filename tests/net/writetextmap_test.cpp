// The writetextmap command: its refusals, and a binary map of an added WAD
// converted to a map text file in the home folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/command.h"
#include "fixtures/binary_map.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "net/d_netcmd.h"
#include "resources/p_mapheader.h"
#include "resources/vdl_test_util.h"
#include "resources/wad_test_util.h"
#include "temp_dir.hpp"
#include "world/map_test_util.h"
#include "world/p_setup.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "process_helpers.h"
#include "support/engine_states.h"

namespace unity_net_writetextmap_test
{

namespace
{

using namespace yrvo::fixtures;

// These tests run writetextmap the way a player at the console would, then look at the captured
// log, the files in the home folder and roundqueue.writetextmap, which must be 0 again after each
// run they check. The fixture points yrvohome at a temporary folder, and Run carries the queued
// map changes through.
class WriteTextmapCommand : public wadtest::WadTest
{
protected:
	void SetUp() override
	{
		wadtest::WadTest::SetUp();
		RegisterClientCommandsOnce();
		// yrvohome is an array overwritten in place, so its text is copied out here and back in
		// TearDown. A copy of 256 characters or more would be cut short.
		std::snprintf(savedhome, sizeof savedhome, "%s", yrvohome);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home.path().c_str());
	}
	void TearDown() override
	{
		// The home folder goes back before the fixture is destroyed, so yrvohome never names a
		// temporary folder that is gone.
		std::snprintf(yrvohome, sizeof yrvohome, "%s", savedhome);
		wadtest::WadTest::TearDown();
	}
	// The command, then the tics that run its map changes: each queued map
	// loads by the MAP net command and asks for the next one.
	std::string Run(const std::string &line)
	{
		// One capture spans the command and its tics, so refusals printed at once and messages
		// from later tics share a log. Captures don't nest: a caller must end its own before
		// calling Run.
		testing::internal::CaptureStderr();
		COM_ImmedExecute(line.c_str());
		// The number of tics is fixed, with no early way out; it has to cover the changes for all
		// queued maps.
		for (int32_t tic = 0; tic < 40; tic++)
		{
			// Commands are first placed for the current gametic and then run for that same tic, so
			// the order matters.
			D_PlaceTextcmd(gametic, 0, 0);
			D_ExecuteTextcmds(gametic);
			yrvo::test::NextGameTic();
			// The game ticks only when a map change is waiting; the other tics just pass net
			// commands on.
			if (gameaction == GA_NEXTMAP)
				G_Ticker(false);
		}
		return testing::internal::GetCapturedStderr();
	}

	TempDir home;
	char savedhome[256];
};

TEST_F(WriteTextmapCommand, RefusesWithoutTouchingAnything)
{
	vdl_test::Load("LEVEL MAP01\nLEVELNAME = One\n");
	struct Case
	{
		const char *line;
		const char *message;
	};
	// The second row gives eleven names, one above the limit. Repeating MAP01 shows that arguments
	// are counted, not different maps.
	const Case cases[] = {
		{"writetextmap",
			"writetextmap <map> [map2...]: Update a map to the latest UDMF version.\n- Use the full map "
			"name, e.g. QV_TestRun.\n- You can give this command UP TO 10 map names"},
		{"writetextmap MAP01 MAP01 MAP01 MAP01 MAP01 MAP01 MAP01 MAP01 MAP01 MAP01 MAP01",
			"Cannot convert more than 10 maps. Try again."},
		{"writetextmap NOPE MAP01", "NOPE: Map doesn't exist. Not doing anything."},
		// A header without a map: nothing to load, and the game goes on.
		{"writetextmap MAP01", "MAP01: Map doesn't exist. Not doing anything."},
	};
	for (const Case &c : cases)
	{
		const std::string log = Run(c.line);
		EXPECT_NE(log.find(c.message), std::string::npos) << c.line << "\n" << log;
		EXPECT_EQ(roundqueue.writetextmap, 0);
		EXPECT_TRUE(std::filesystem::is_empty(home.path()));
	}
	// This comes after the table because the level state stays set, and the rows above expect the
	// refusals given outside a level.
	G_SetGamestate(GS_LEVEL);
	EXPECT_NE(Run("writetextmap MAP01").find("This command cannot be used in-game. Return to the titlescreen first!"),
		std::string::npos);
}

// The written text is loaded again as a map, so the test checks that the level survives the round
// trip and not just that a file appears.
TEST_F(WriteTextmapCommand, ConvertsABinaryMapIntoTheHomeFolder)
{
	BinaryMap m = BinaryMap::TwoSectors();
	m.sectors[1].special = 0x0002; // offroad: converted with a warning
	const std::string path = Write("maps.wad", BinaryMapWad("MAP02", m));
	testing::internal::CaptureStderr();
	ASSERT_NE(W_InitFile(path.c_str(), false, false), UINT16_MAX);
	testing::internal::GetCapturedStderr();
	const uint16_t map = G_MapNumber("MAP02");
	// This also guards the mapheaderinfo index further down.
	ASSERT_LT(map, nummapheaders) << "the WAD's level header";
	testing::internal::CaptureStderr();
	P_InitMapData(); // finds each header's map lump
	testing::internal::GetCapturedStderr();
	ASSERT_EQ(mapheaderinfo[map]->maplump, static_cast<int32_t>(W_CheckNumForMap("MAP02", false)));
	ScopedTextures textures({"AASMELLY", "WALL1"});

	const std::string log = Run("writetextmap MAP02");
	const std::string file = home.file("TEXTMAP.MAP02.txt");
	ASSERT_TRUE(std::filesystem::exists(file)) << log;
	EXPECT_NE(log.find("Offroad specials will be deprecated soon."), std::string::npos);
	EXPECT_NE(log.find("writetextmap: Find your TEXTMAPs in " + home.path().string()), std::string::npos) << log;
	EXPECT_EQ(roundqueue.writetextmap, 0);

	std::ifstream in(file);
	std::stringstream text;
	text << in.rdbuf();
	// The converted level is still loaded. Unloading it first means the counts below can come only
	// from the file's text.
	P_UnloadLevel();
	const std::string body = text.str();
	testing::internal::CaptureStderr();
	ASSERT_TRUE(P_LoadTextmapMap(body.data(), body.size()));
	const std::string readlog = testing::internal::GetCapturedStderr();
	EXPECT_EQ(readlog.find("WARNING"), std::string::npos) << readlog;
	EXPECT_EQ(numsectors, 2u);
	EXPECT_EQ(numlines, 7u);
	EXPECT_EQ(nummapthings, 2u);
	// Heights are fixed point: 16 units are 16 * 65536 = 1048576.
	EXPECT_EQ(sectors[1].floorheight, 16 * FRACUNIT);
	EXPECT_EQ(lines[6].backsector, &sectors[0]);

	// A file that cannot be written ends the run with the count, not the success line.
	std::filesystem::remove(file);
	// /dev/full opens normally but fails each write for lack of space, so the failure shows up
	// while writing, not on opening. The old file had to be removed first, as symlink refuses an
	// existing name.
	ASSERT_EQ(symlink("/dev/full", file.c_str()), 0);
	Run("exitgame"); // the converted map is still running
	const std::string failed = Run("writetextmap MAP02");
	EXPECT_NE(failed.find("writetextmap: 1 of 1 TEXTMAPs could not be written"), std::string::npos) << failed;
	EXPECT_EQ(failed.find("Find your TEXTMAPs"), std::string::npos);
	// symlink_status looks at the link itself; a plain exists would follow it to /dev/full and
	// find that. The command must have removed the link.
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
}

TEST_F(WriteTextmapCommand, WalksItsMapsThroughTheRoundQueue)
{
	Bytes wad = BinaryMapWad("MAP02", BinaryMap::TwoSectors());
	const std::string first = Write("a.wad", wad);
	const std::string second = Write("b.wad", BinaryMapWad("MAP03", BinaryMap::TwoSectors()));
	testing::internal::CaptureStderr();
	ASSERT_NE(W_InitFile(first.c_str(), false, false), UINT16_MAX);
	ASSERT_NE(W_InitFile(second.c_str(), false, false), UINT16_MAX);
	// This runs after both files are added, so that both maps' headers get their lumps.
	P_InitMapData();
	testing::internal::GetCapturedStderr();
	ScopedTextures textures({"AASMELLY", "WALL1"});

	const std::string log = Run("writetextmap MAP02 MAP03");
	EXPECT_TRUE(std::filesystem::exists(home.file("TEXTMAP.MAP02.txt"))) << log;
	EXPECT_TRUE(std::filesystem::exists(home.file("TEXTMAP.MAP03.txt"))) << log;
	// gamemap counts from 1 and G_MapNumber from 0, hence the + 1: the last map loaded is MAP03.
	EXPECT_EQ(gamemap, G_MapNumber("MAP03") + 1);
	EXPECT_EQ(roundqueue.position, 2);
	EXPECT_EQ(roundqueue.writetextmap, 0);
	const std::string closing = "writetextmap: Find your TEXTMAPs in " + home.path().string();
	ASSERT_NE(log.find(closing), std::string::npos) << log;
	// The first and the last match are the same position only if the message occurs once.
	EXPECT_EQ(log.find(closing), log.rfind(closing)) << "one closing message";
}

// The program converts the base data's first map: every wall texture the map
// names comes out, which needs the texture table start-up builds.
TEST(WriteTextmapProgram, ConvertsTheBaseMapWithItsWallTextures)
{
	TempDir home;
	// The conversion runs over several tics after the command, so the wait holds quit back for 35
	// of them.
	const ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "+writetextmap", "MAP01", "+wait", "35", "+quit"},
			home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("writetextmap: Find your TEXTMAPs in"), std::string::npos) << run.output;
	const auto walls = [](const std::string &text) {
		const std::regex key("texture(?:top|middle|bottom) = \"[^\"]+\";");
		std::vector<std::string> found;
		for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it)
			found.push_back(it->str());
		// Sorting makes the order of the sides irrelevant, while repeated names stay in, so a lost
		// duplicate still shows.
		std::sort(found.begin(), found.end());
		return found;
	};
	const std::vector<std::string> given = walls(read_file(YRVO_DATA_SOURCES "/maps/MAP01.textmap"));
	ASSERT_FALSE(given.empty());
	EXPECT_EQ(walls(read_file(home.file("quelvarine/TEXTMAP.MAP01.txt"))), given) << run.output;
}

} // namespace

} // namespace unity_net_writetextmap_test
