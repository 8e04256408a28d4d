// The automap's keys in developer mode, and "minigen": the program on MAP01
// writes the level's lines as palette pictures into the home folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <set>
#include <string>

#include "console/console.h"
#include "console/console_test_util.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "hud/am_map.h"
#include "hud/hu_stuff.h"
#include "process_helpers.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/png_read.h"
#include "support/scoped_value.h"
#include "temp_dir.hpp"
#include "resources/p_mapheader.h"

namespace unity_hud_automap_test
{
namespace
{

using testing::HasSubstr;
using yrvo::test::Scoped;

// Returns the responder's own verdict: true when the automap used up the event, false when it
// passes on. The event carries only its type and key; Alt is read from the global altdown, so a
// test sets that separately.
bool Key(int32_t key, bool down = true)
{
	inputevent_t ev{};
	ev.type = down ? ev_keydown : ev_keyup;
	ev.data1 = key;
	return AM_Responder(&ev);
}

class Automap : public ConsoleTest
{
protected:
	void TearDown() override
	{
		// The map's state is global and outlives the fixture, so a test that stops with the map
		// open must not hand it to the next one.
		AM_Reset();
		ConsoleTest::TearDown();
	}
};

TEST_F(Automap, TabOpensItInDeveloperModeOnly)
{
	{
		const Scoped<uint32_t> off(cht_debug, 0);
		EXPECT_FALSE(Key(KEY_TAB));
		EXPECT_FALSE(automapactive);
	}
	const Scoped<uint32_t> on(cht_debug, DBG_BASIC);
	{
		// Held at 1 for this block alone; the same Tab press after the block has to open the map.
		const Scoped<uint8_t> alt(altdown, 1);
		EXPECT_FALSE(Key(KEY_TAB)) << "Alt-Tab is the window manager's";
		EXPECT_FALSE(automapactive);
	}
	EXPECT_TRUE(Key(KEY_TAB));
	EXPECT_TRUE(automapactive);
	// These check only that the open map takes the key, not what it does with it. '0' comes twice,
	// so a repeated press must be taken as well.
	for (int32_t key : {int32_t{KEY_MINUS}, int32_t{KEY_EQUALS}, int32_t{'0'}, int32_t{'0'}, int32_t{'g'}, int32_t{'f'},
			 int32_t{KEY_LEFTARROW}})
		EXPECT_TRUE(Key(key)) << key;
	EXPECT_FALSE(Key(KEY_MINUS, false)) << "releases are passed on";
	EXPECT_FALSE(Key('q')) << "other keys are passed on";
	EXPECT_TRUE(Key(KEY_TAB));
	EXPECT_FALSE(automapactive);

	// Opened again because the Tab above closed it. The first tic runs with developer mode still
	// on, which shows that a tic alone does not close the map.
	Key(KEY_TAB);
	AM_Ticker();
	EXPECT_TRUE(automapactive);
	cht_debug = 0;
	AM_Ticker();
	EXPECT_FALSE(automapactive) << "without developer mode it closes at the next tic";
}

TEST_F(Automap, MinigenNeedsALevel)
{
	EXPECT_THAT(yrvo::test::Captured([] { M_MinimapGenerate(); }),
		HasSubstr("You must be in a level to generate a preliminary minimap!\n"));
}

TEST_F(Automap, MinigenRefusesAMapNameThatCannotNameAFile)
{
	mapheader_t header{};
	char name[] = "../MAP01";
	header.lumpname = name;
	// One header and gamemap 1: maps count from 1, the table from 0. These locals come before the
	// Scoped values, which are destroyed first, so the globals stop pointing here before the
	// locals go.
	mapheader_t *table[] = {&header};
	const Scoped<mapheader_t **> headers(mapheaderinfo, table);
	const Scoped<int32_t> count(nummapheaders, 1);
	const Scoped<int16_t> map(gamemap, 1);
	const Scoped<gamestate_t> level(gamestate, GS_LEVEL);
	EXPECT_THAT(yrvo::test::Captured([] { M_MinimapGenerate(); }),
		HasSubstr("This map's name cannot name a file; no minimap was written.\n"));
}

// The program itself: the pictures, their sizes, palette and background, and the refusals.
TEST(MinigenProgram, TheLevelsLinesGoIntoTheHomeFolder)
{
	TempDir home;
	ProgramOptions options;
	// The commands run in order: the wait lets the level start before the first picture, and quit
	// comes last. Multipliers 0 and 11 lie just outside the range 1-10.
	options.args = {"-dedicated", "-bindaddr", "127.0.0.1", "-home", home.path().string(), "+stunserver", "",
		"+holepunchserver", "", "-warp", "MAP01", "+wait 35", "+minigen", "+minigen -m 2", "+minigen -m 0",
		"+minigen -m 11", "+minigen -m", "+quit"};
	const ProgramRun run = run_program(options);
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("MAP01-MINIMAP.png saved.\nRemember that this is not a complete minimap,\n"));
	EXPECT_THAT(run.output, HasSubstr("MAP01-MINIMAP-2.png saved."));
	EXPECT_THAT(run.output, HasSubstr("You should divide its size by 2!\n"));
	EXPECT_THAT(run.output, HasSubstr("Multiplier 0 must be within range 1-10.\n"));
	EXPECT_THAT(run.output, HasSubstr("Multiplier 11 must be within range 1-10.\n"));
	EXPECT_THAT(run.output, HasSubstr("No multiplier follows parameter '-m'.\n"));

	const std::string folder = home.path().string() + "/quelvarine/";
	PngImage one, two;
	// Stops the test on failure, since front() below needs pixels to read.
	ASSERT_TRUE(ReadPng(folder + "MAP01-MINIMAP.png", one));
	ASSERT_TRUE(ReadPng(folder + "MAP01-MINIMAP-2.png", two));
	// PNG colour type 3 stores palette indices, so 255, 0 and 98 below are indices, not
	// brightness.
	EXPECT_EQ(one.colortype, 3) << "a palette picture";
	EXPECT_EQ(one.palette.size(), 256u);
	EXPECT_GT(one.width, 0u);
	EXPECT_EQ(two.width, 2 * one.width);
	EXPECT_EQ(two.height, 2 * one.height);
	EXPECT_EQ(one.pixels.front(), 255) << "the corner is background";
	const std::set<uint8_t> colours(one.pixels.begin(), one.pixels.end());
	EXPECT_TRUE(colours.contains(0)) << "the level's walls";
	EXPECT_TRUE(colours.contains(98)) << "MAP01's finish line";
	const std::size_t background = static_cast<std::size_t>(std::count(one.pixels.begin(), one.pixels.end(), 255));
	// Integer division: of 101 pixels, at least 51 must be background.
	EXPECT_GT(background, one.pixels.size() / 2) << "thin lines over the background";
}

} // namespace
} // namespace unity_hud_automap_test
