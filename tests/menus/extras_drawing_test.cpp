// What the extras screens draw, read from the frame's 2D batch: the wrong-warp
// screen's title falling apart on its clock, and the challenge grid drawing
// one outline per locked tile and nothing for a cell naming no unlockable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "audio/s_musicdef.h"
#include "menus/s_soundtest.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/fake_clock.h"
#include "game/m_cond.h"
#include "hud/k_hud.h"
#include "audio/music.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "menus/k_menu.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace unity_menus_extras_drawing_test
{
namespace
{
using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

class ExtrasDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}, {"TTKBANNR", yrvo::fixtures::SolidPatch(40, 20)},
			{"TTKART", yrvo::fixtures::SolidPatch(24, 12)}, {"TTCHECK", yrvo::fixtures::SolidPatch(40, 240)},
			{"UN_OUTLA", yrvo::fixtures::SolidPatch(19, 19)}, {"UN_OUTLB", yrvo::fixtures::SolidPatch(41, 41)},
			{"K_ITRIDU", yrvo::fixtures::SolidPatch(13, 11)}, {"UN_ZOP00", yrvo::fixtures::SolidPatch(7, 9)}});
		UseMode(kMode320x200);
		LoadPalette("PLAYPAL");
		ClearTwodee();
	}
	void TearDown() override
	{
		M_ResetMenus();
		ScreenTest::TearDown();
	}
	// The challenge screen over a grid of one column of five cells.
	static void OpenOneColumnGrid(const std::array<uint16_t, CHALLENGEGRIDHEIGHT> &cells)
	{
		gamedata->gridwidth = 1;
		gamedata->challengegrid = static_cast<uint16_t *>(Z_Malloc(sizeof cells, ZT_STATIC, nullptr));
		std::memcpy(gamedata->challengegrid, cells.data(), sizeof cells);
		gamedata->gonerlevel = GDGONER_DONE;
		currentMenu = M_InterruptMenuWithChallenges(nullptr);
	}
	// A fresh progress record with one open encore unlockable in the grid's second cell.
	static void OpenOneOpenEncoreTile()
	{
		M_NewGameDataStruct();
		const std::string text =
			"CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n\n";
		yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
		gamedata->unlocked[0] = true;
		OpenOneColumnGrid({MAXUNLOCKABLES, 0, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES});
	}
	static std::string Rect(int32_t x, int32_t y, int32_t w, int32_t h)
	{
		return fmt::format("rect {} {} {} {} ", x, y, x + w, y + h);
	}
	static std::size_t Count(const std::string &text, const std::string &part)
	{
		std::size_t n = 0;
		for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
			n++;
		return n;
	}
};

TEST_F(ExtrasDrawing, TheWrongWarpTitleShakesAndFalls)
{
	currentMenu = &MISC_WrongWarpDef;
	G_SetGamestate(GS_LEVEL); // no title backdrop behind a level
	struct Case
	{
		int32_t tic;
		int32_t bannery, karty; // -1: not drawn; -2: not looked at
	};
	const Case cases[] = {
		{0, 36, 87},
		{47, 36, 88}, // the zuda shakes first: up on odd tics
		{62, 37, 86}, // the banner: down on even tics
		{82, 37, 88}, // the zuda falls by powers of 1.5
		{83, 35, 89},
		{96, 37, -2}, // the banner falls: 1.5^0 + 36
		{97, 37, -2},
		{98, 38, -2},
		{132, -1, -1},
	};
	for (const Case &c : cases)
	{
		wrongwarp.ticker = c.tic;
		ClearTwodee();
		M_DrawWrongWarpBack();
		const std::string drawn = PrintCommands();
		SCOPED_TRACE(fmt::format("tic {}\n{}", c.tic, drawn));
		if (c.bannery >= 0)
		{
			EXPECT_THAT(drawn, HasSubstr(Rect(84, c.bannery, 20, 10)));
		}
		else
		{
			EXPECT_THAT(drawn, Not(HasSubstr("patch 40x20")));
		}
		if (c.karty >= 0)
		{
			EXPECT_THAT(drawn, HasSubstr(Rect(84, c.karty, 12, 6)));
		}
		else if (c.karty == -1)
		{
			EXPECT_THAT(drawn, Not(HasSubstr("patch 24x12")));
		}
		EXPECT_EQ(Count(drawn, "patch 40x240"), 2u) << "the two checkered strips";
	}
	wrongwarp.ticker = 22;
	ClearTwodee();
	M_DrawWrongWarp();
	EXPECT_THAT(PrintCommands(), Not(HasSubstr("quad"))) << "nothing over the title before tic 23";
}

// An add-on that defines the online unlockable, not yet unlocked: the play menu draws its "Online" card and label
// half seen, as the locked mode it is, and whole once the unlockable opens.
TEST_F(ExtrasDrawing, AnAddonsLockedOnlinePlayShowsItsCardHalfSeen)
{
	AddLumps({{"MENUPLTR", yrvo::fixtures::SolidPatch(200, 22)}});
	M_NewGameDataStruct();
	const std::string text =
		"CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = ONLINE\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	gamedata->gonerlevel = GDGONER_DONE;
	const auto cards = [](bool unlocked) {
		gamedata->unlocked[0] = unlocked;
		M_SetupPlayMenu(-1);
		currentMenu = &PLAY_MainDef;
		itemOn = 0;
		ClearTwodee();
		M_DrawZudaGamemodeMenu();
		return PrintCommands();
	};
	const std::string locked = cards(false);
	EXPECT_EQ(Count(locked, "patch 200x22"), 3u) << locked;
	EXPECT_EQ(Count(locked, "rgba 1 1 1 0.5"), 1u) << "the Online card only\n" << locked;
	const std::string open = cards(true);
	EXPECT_EQ(Count(open, "patch 200x22"), 3u) << open;
	EXPECT_EQ(Count(open, "rgba 1 1 1 0.5"), 0u) << open;
}

TEST_F(ExtrasDrawing, LockedTilesShowTheirOutlinesAndBadCellsNothing)
{
	M_NewGameDataStruct();
	std::string text = "CONDITIONSET 1\nCONDITION1 = CREDITS\n\n";
	for (int i = 0; i < 6; i++)
		text += "UNLOCKABLE " + std::to_string(i + 1) + "\nTYPE = ENCORE\nCONDITIONSET = 1\n" +
			(i == 0 ? "MAJORUNLOCK = TRUE\n" : "") + "\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	// Two columns: the big tile 0 over rows 0-1, small tiles 1-5 below and in the
	// last cell, one cell past the table.
	const uint16_t cells[2][5] = {{0, 0, 1, 2, 3}, {0, 0, 4, 5, MAXUNLOCKABLES + 40}};
	gamedata->gridwidth = 2;
	gamedata->challengegrid = static_cast<uint16_t *>(Z_Malloc(sizeof cells, ZT_STATIC, nullptr));
	std::memcpy(gamedata->challengegrid, cells, sizeof cells);
	gamedata->gonerlevel = GDGONER_DONE;
	menudef_t *screen = M_InterruptMenuWithChallenges(nullptr);
	ASSERT_EQ(screen, &MISC_ChallengesDef);
	currentMenu = screen;
	ClearTwodee();
	M_DrawChallenges();
	const std::string drawn = PrintCommands();
	EXPECT_EQ(Count(drawn, "patch 41x41"), 1u) << drawn;
	EXPECT_EQ(Count(drawn, "patch 19x19"), 5u) << drawn;
	// The overview strip: one pixel a column centred at y 4, the cursor's column marked above and below.
	EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(159, 4, 2, 1))) << drawn;
	EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(159, 3, 1, 1)));
	EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(159, 5, 1, 1)));

	// An open master-mode tile shows a race course with the item's picture by the item table's name over it.
	P_AllocMapHeader(0);
	mapheaderinfo[0]->typeoflevel = TOL_RACE;
	mapheaderinfo[0]->menuflags = LF2_NOVISITNEEDED;
	unlockables[1].type = SECRET_MASTERMODE;
	gamedata->unlocked[1] = true;
	M_ChallengesAutoFocus(1, true);
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 13x11 " + Rect(5, 148, 13, 11)));

	// Keys held on the big tile enter one after another, 4 tics apart: the icon and 5 keys at tic 20, all ten at 60.
	M_ChallengesAutoFocus(0, true);
	for (const auto &[held, keys] : {std::pair{20, 6u}, std::pair{60, 11u}})
	{
		challengesmenu.keyhold = static_cast<uint8_t>(held);
		ClearTwodee();
		M_DrawChallenges();
		EXPECT_EQ(Count(PrintCommands(), "patch 7x9"), keys) << "held " << held;
	}
}

TEST_F(ExtrasDrawing, TheVolumeLampsLightByTheVolume)
{
	currentMenu = &MISC_SoundTestDef;
	itemOn = 0;
	yrvo::test::Scoped<int32_t> effect{cv_soundtest.value, 1}; // a sound effect chosen: the effects' volume
	const int32_t x = 244 + 27, y = MISC_SoundTestDef.y;
	// The lamps from the bottom up and their lit colours: 130 green, then 34 red at the top.
	const int32_t rows[] = {20, 17, 14, 11, 8, 5, 2};
	const int32_t lit[] = {130, 130, 130, 130, 130, 34, 34};
	const struct
	{
		int32_t volume, lamps;
	} cases[] = {{100, 7}, {13, 0}, {14, 1}, {55, 4}};
	for (const auto &c : cases)
	{
		yrvo::test::Scoped<int32_t> volume{cv_soundvolume.value, c.volume};
		ClearTwodee();
		M_DrawSoundTest();
		const std::string drawn = PrintCommands();
		for (int32_t lamp = 0; lamp < 7; lamp++)
		{
			const int32_t colour = lamp < c.lamps ? lit[lamp] : 20;
			EXPECT_THAT(drawn,
				HasSubstr(fmt::format("untextured {}rgba {:g} ", Rect(x, y + rows[lamp], 1, 2), colour / 255.0)))
				<< "volume " << c.volume << ", lamp " << lamp << "\n"
				<< drawn;
		}
	}
}

TEST_F(ExtrasDrawing, ACharactersEngineClassIsADotOnItsGrid)
{
	M_NewGameDataStruct();
	numskins = 2;
	for (int32_t i = 0; i < 2; i++)
		std::snprintf(skins[i].name, sizeof skins[i].name, "racer%d", i);
	skins[0].kartspeed = 9; // fast and light: the right column, the top row
	skins[0].kartweight = 1;
	skins[0].records.rounds = 2;
	skins[1].kartspeed = 5; // the middle
	skins[1].kartweight = 5;
	currentMenu = &MISC_StatisticsDef;
	statisticsmenu.page = statisticspage_chars;
	M_StatisticsPageInit();
	M_DrawStatistics();
	const std::string drawn = PrintCommands();
	EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(24 + 16 + 10, 80, 6, 6))) << drawn;
	EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(24 + 16 + 5, 98 + 5, 6, 6))) << drawn;
}

TEST_F(ExtrasDrawing, TheGrandPrixPageShowsADifficultyColumnEachFromTheRight)
{
	AddLumps({{"CUPMON1C", yrvo::fixtures::SolidPatch(15, 11)}, {"R_CUPRNS", yrvo::fixtures::SolidPatch(13, 9)},
		{"HUHMAP", yrvo::fixtures::SolidPatch(12, 12)}});
	M_NewGameDataStruct();
	const std::string cups =
		"CUP C1\nMONITOR = 1\n\nCONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\n"
		"TYPE = HARDSPEED\nCONDITIONSET = 1\n\nUNLOCKABLE 2\nTYPE = MASTERMODE\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(cups.data(), cups.size(), 0, true); });
	ASSERT_NE(kartcupheaders, nullptr);
	// Relaxed won first with the best grade by a character no longer loaded; Intense never played.
	kartcupheaders->windata[0] = {1, 5, 0, 255, nullptr};
	currentMenu = &MISC_StatisticsDef;
	statisticsmenu.page = statisticspage_gp;
	M_StatisticsPageInit();
	M_DrawStatistics();
	const std::string drawn = PrintCommands();
	SCOPED_TRACE(drawn);
	// The harder speeds locked: Intense at x 254, Relaxed 40 to its left; a box under each row of the column.
	EXPECT_EQ(Count(drawn, Rect(260, 81, 40, 20)), 1u);
	EXPECT_EQ(Count(drawn, Rect(220, 81, 40, 20)), 1u);
	EXPECT_EQ(Count(drawn, Rect(180, 81, 40, 20)), 0u) << "no third column";
	// Relaxed's record at y 85, the line starting 19 left of 214 and 7 right: monitor, grade, unknown winner.
	EXPECT_THAT(drawn, HasSubstr("patch 15x11 " + Rect(202, 85, 15, 11)));
	EXPECT_THAT(drawn, HasSubstr("patch 13x9 " + Rect(221, 85, 13, 9)));
	EXPECT_THAT(drawn, HasSubstr("patch 12x12 " + Rect(236, 85, 12, 12)));
	// Intense has no record: three grey dots along its line.
	for (int32_t dot : {8, 25, 40})
		EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(242 + dot, 91, 2, 2)));
	EXPECT_EQ(Count(drawn, "patch 15x11"), 1u);

	// Every harder-speed and master unlock open: four columns, Master at the right edge.
	gamedata->unlocked[0] = gamedata->unlocked[1] = true;
	kartcupheaders->windata[3] = kartcupheaders->windata[0];
	ClearTwodee();
	M_DrawStatistics();
	const std::string four = PrintCommands();
	for (int32_t x : {254, 214, 174, 134})
		EXPECT_EQ(Count(four, Rect(x + 6, 81, 40, 20)), 1u) << "column at " << x << "\n" << four;
	EXPECT_THAT(four, HasSubstr("patch 15x11 " + Rect(242, 85, 15, 11))) << "Master's record";
	EXPECT_THAT(four, HasSubstr("patch 15x11 " + Rect(122, 85, 15, 11))) << "Relaxed's record";
}

TEST_F(ExtrasDrawing, ACourseRowShowsItsMedalsCanAndMelodyAndTheExtraMedalsFollow)
{
	AddLumps({{"GOTITA", yrvo::fixtures::SolidPatch(9, 9)}, {"GOTITB", yrvo::fixtures::SolidPatch(7, 7)},
		{"NEEDIT", yrvo::fixtures::SolidPatch(6, 6)}, {"GOTCAN", yrvo::fixtures::SolidPatch(5, 5)},
		{"GOTMEL", yrvo::fixtures::SolidPatch(4, 4)}});
	M_NewGameDataStruct();
	const std::string text =
		"CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = EXTRAMEDAL\nNAME = Extra\n"
		"CONDITIONSET = 1\n\nUNLOCKABLE 2\nTYPE = TIMEATTACK\nCONDITIONSET = 1\n\nUNLOCKABLE 3\n"
		"TYPE = PRISONBREAK\nCONDITIONSET = 1\n\nUNLOCKABLE 4\nTYPE = SPECIALATTACK\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	gamedata->unlocked[0] = true; // the extra medal
	P_AllocMapHeader(0);
	mapheader_t &map = *mapheaderinfo[0];
	map.menuflags = LF2_NOVISITNEEDED;
	map.typeoflevel = TOL_RACE;
	std::snprintf(map.lvlttl, sizeof map.lvlttl, "Alpha");
	map.records.mapvisited = MV_MYSTICMELODY;
	// Medals of the map by number: a collected map medal, a time medal, a missing global one.
	const uint8_t kinds[] = {ET_MAP, ET_TIME, ET_GLOBAL};
	for (int32_t i = 0; i < 3; i++)
	{
		emblemlocations[i].type = kinds[i];
		emblemlocations[i].sprite = 'B';
		emblemlocations[i].mapcache = 0;
	}
	numemblems = 3;
	gamedata->collected[0] = true;
	gamedata->spraycans = static_cast<spraycan_t *>(Z_Calloc(sizeof(spraycan_t), ZT_STATIC, nullptr));
	gamedata->spraycancount = 1;
	map.spraycancache = 0;
	currentMenu = &MISC_StatisticsDef;
	statisticsmenu.page = statisticspage_maps;
	const struct
	{
		bool timeattack;
		int32_t global, time, own; // x of each medal; -1 not drawn
	} cases[] = {
		{false, 292, -1, 280}, // medals from 8 left of the right edge, 4 more between groups; no time medal
		{true, 228, 216, 204}, // with time attack the time column takes the right, and time medals show
	};
	for (const auto &c : cases)
	{
		gamedata->unlocked[1] = c.timeattack; // the other attacks stay locked
		statisticsmenu.numextramedals = M_CountMedals(true, true);
		M_StatisticsPageInit();
		ClearTwodee();
		M_DrawStatistics();
		const std::string drawn = PrintCommands();
		SCOPED_TRACE(drawn);
		EXPECT_THAT(drawn, HasSubstr(Rect(24, 85, 272, 3))) << "the row's stripe under the heading";
		EXPECT_THAT(drawn, HasSubstr("patch 6x6 " + Rect(c.global, 80, 6, 6)));
		EXPECT_THAT(drawn, HasSubstr("patch 7x7 " + Rect(c.own, 80, 7, 7)));
		EXPECT_EQ(Count(drawn, "patch 6x6"), c.time < 0 ? 1u : 2u);
		if (c.time >= 0)
		{
			EXPECT_THAT(drawn, HasSubstr("patch 6x6 " + Rect(c.time, 80, 6, 6)));
		}
		EXPECT_THAT(drawn, HasSubstr("patch 5x5 " + Rect(c.own - 12, 80, 5, 5))) << "the can";
		EXPECT_THAT(drawn, HasSubstr("patch 4x4 " + Rect(c.own - 20, 80, 4, 4))) << "the melody";
		EXPECT_EQ(Count(drawn, "patch 5x5"), 2u) << "the row's can and the cans' counter";
		// A blank line after the courses, the heading at y 100, the unlocked extra medal at 110.
		EXPECT_THAT(drawn, HasSubstr("patch 9x9 " + Rect(291, 111, 9, 9)));
	}
	M_ClearEmblems();
}

TEST_F(ExtrasDrawing, ACoursePreviewHidesTheCourseUntilItIsVisited)
{
	// Thumbnails are drawn at a quarter of their size; the blank picture is the shorter one.
	AddLumps({{"PREVST01", yrvo::fixtures::SolidPatch(320, 200)}, {"PREVST02", yrvo::fixtures::SolidPatch(320, 200)},
		{"PREVST03", yrvo::fixtures::SolidPatch(320, 200)}, {"PREVST04", yrvo::fixtures::SolidPatch(320, 200)},
		{"BLANKLVL", yrvo::fixtures::SolidPatch(320, 180)}});
	M_NewGameDataStruct();
	const std::string text = "CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = MAP\nVAR = ALPHA\n"
							 "CONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	P_AllocMapHeader(0);
	mapheaderinfo[0]->typeoflevel = TOL_RACE;
	unlockables[0].varcache = 0;
	gamedata->unlocked[0] = true;
	OpenOneColumnGrid({0, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES});
	M_ChallengesAutoFocus(0, true);
	const std::string hidden = Rect(-10, 148, 80, 50), shown = "patch 320x180 " + Rect(-10, 148, 80, 45);
	// Not visited: the unvisited picture in the thumbnail's place.
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 320x200 " + hidden)) << PrintCommands();
	EXPECT_THAT(PrintCommands(), Not(HasSubstr(shown)));
	// Visited: the course's own thumbnail (a course without one shows the blank level picture).
	mapheaderinfo[0]->records.mapvisited = MV_VISITED;
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr(shown)) << PrintCommands();
	// Hidden from the menus: the header is as good as invalid.
	mapheaderinfo[0]->menuflags = LF2_HIDEINMENU;
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 320x200 " + hidden));
}

TEST_F(ExtrasDrawing, TheDecksKnobAndWheelTurnWithTheSelectedRow)
{
	AddLumps({{"STER_KNB", yrvo::fixtures::SolidPatch(20, 20)}, {"STER_KNT", yrvo::fixtures::SolidPatch(21, 21)},
		{"STER_WH0", yrvo::fixtures::SolidPatch(22, 10)}});
	currentMenu = &MISC_SoundTestDef;
	int16_t knob = -1, wheel = -1;
	for (int16_t i = 0; i < MISC_SoundTestDef.itemcount; i++)
		if (!MISC_SoundTestDef.items[i].tooltip && MISC_SoundTestDef.items[i].argument2 == 6)
			knob = i;
		else if (!MISC_SoundTestDef.items[i].tooltip && MISC_SoundTestDef.items[i].argument2 == 7)
			wheel = i;
	ASSERT_GE(knob, 0);
	ASSERT_GE(wheel, 0);
	const auto draw = [&](int16_t on, int8_t vertical, uint32_t tick) {
		itemOn = on;
		menucmd[0] = {};
		menucmd[0].vertical = vertical; // the deck lies across: down turns the row left
		soundtestmenu.menutick = tick;
		ClearTwodee();
		M_DrawSoundTest();
		return PrintCommands();
	};
	const std::string rest = draw(wheel, 0, 2);
	const std::size_t at = rest.find("patch 20x20 rect ");
	ASSERT_NE(at, std::string::npos) << rest;
	int32_t kx = 0, ky = 0;
	ASSERT_EQ(std::sscanf(rest.c_str() + at, "patch 20x20 rect %d %d", &kx, &ky), 2);
	const std::size_t w = rest.find("patch 22x10 rect ");
	ASSERT_NE(w, std::string::npos);
	int32_t wx = 0, wy = 0;
	ASSERT_EQ(std::sscanf(rest.c_str() + w, "patch 22x10 rect %d %d", &wx, &wy), 2);

	// The wheel rises a pixel turning left and sinks one turning right, only on its own row.
	EXPECT_THAT(draw(wheel, 1, 0), HasSubstr("patch 22x10 " + Rect(wx, wy - 1, 22, 10)));
	EXPECT_THAT(draw(wheel, -1, 0), HasSubstr("patch 22x10 " + Rect(wx, wy + 1, 22, 10)));
	EXPECT_THAT(draw(knob, 1, 0), HasSubstr("patch 22x10 " + Rect(wx, wy, 22, 10)));
	// The knob shows its turned side every other pair of tics: flipped 24 to the right turning left.
	const struct
	{
		int8_t vertical;
		uint32_t tick;
		std::string shown;
	} cases[] = {
		{1, 2, "patch 21x21 " + Rect(kx + 24 - 21, ky, 21, 21) + "rgba 1 1 1 1 alpha flip"}, // mirrored from x + 24
		{1, 1, "patch 20x20 " + Rect(kx, ky, 20, 20)},
		{-1, 3, "patch 21x21 " + Rect(kx, ky, 21, 21) + "rgba 1 1 1 1 alpha\n"},
		{0, 2, "patch 20x20 " + Rect(kx, ky, 20, 20)},
	};
	for (const auto &c : cases)
	{
		const std::string drawn = draw(knob, c.vertical, c.tick);
		EXPECT_THAT(drawn, HasSubstr(c.shown)) << "turn " << int{c.vertical} << ", tic " << c.tick << "\n" << drawn;
	}
}

TEST_F(ExtrasDrawing, ASongBroughtByACourseShowsTheCourseBehindTheDeck)
{
	AddLumps({{"BLANKLVL", yrvo::fixtures::SolidPatch(320, 180)}, {"STER_DOT", yrvo::fixtures::SolidPatch(16, 16)}});
	currentMenu = &MISC_SoundTestDef;
	P_AllocMapHeader(0);
	songdef_t song;
	song.seq_map = 0;
	yrvo::test::Scoped<songdef_t *> current{soundtest.current, &song};
	ClearTwodee();
	M_DrawSoundTest();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 320x180 " + Rect(0, 0, 320, 180)));
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 16x16 " + Rect(0, 0, 16, 16)));
	song.seq_map = 1; // no such course
	ClearTwodee();
	M_DrawSoundTest();
	EXPECT_THAT(PrintCommands(), Not(HasSubstr("patch 320x180")));
}

TEST_F(ExtrasDrawing, AnOpenTileNarrowsAsItTurnsAndShowsItsKindOnTheBack)
{
	AddLumps({{"UN_BORDA", yrvo::fixtures::SolidPatch(20, 20)}, {"UN_QV05A", yrvo::fixtures::SolidPatch(16, 16)},
		{"UN_IC05A", yrvo::fixtures::SolidPatch(8, 8)}});
	OpenOneOpenEncoreTile();
	ASSERT_GT(challengesmenu.flip.size(), 1u);
	yrvo::test::Scoped<fixed16_t> frac{rendertimefrac_unpaused, 0};
	struct Quad
	{
		float x0, y0, x1, y1;
	};
	const auto quad = [](const std::string &drawn, const char *size) {
		Quad q{};
		const std::size_t at = drawn.find(std::string("patch ") + size + " rect ");
		if (at != std::string::npos)
			std::sscanf(drawn.c_str() + at + std::strlen("patch  rect ") + std::strlen(size), "%f %f %f %f", &q.x0,
				&q.y0, &q.x1, &q.y1);
		return q;
	};
	const struct
	{
		uint8_t spin;
		float width;      // of the border, from 20
		const char *face; // the picture fitted into the tile's 16 pixels
	} cases[] = {
		{0, 20, "16x16"},      // at rest: the kind's category icon
		{2, 14.142f, "16x16"}, // a quarter turn in: cos 45 degrees
		{6, 14.142f, "8x8"},   // the back: the kind's numbered icon, stretched to fit
		{8, 20, "8x8"},        // facing again on the back
		{13, 7.654f, "16x16"}, // coming round to the front
	};
	for (const auto &c : cases)
	{
		challengesmenu.flip[1] = c.spin;
		ClearTwodee();
		M_DrawChallenges();
		const std::string drawn = PrintCommands();
		SCOPED_TRACE(fmt::format("spin {}\n{}", c.spin, drawn));
		const Quad border = quad(drawn, "20x20"), face = quad(drawn, c.face);
		const float centre = (border.x0 + border.x1) / 2;
		// The batch keeps whole pixels: within one.
		EXPECT_NEAR(border.x1 - border.x0, c.width, 1);
		EXPECT_NEAR(face.x1 - face.x0, 16 * c.width / 20, 1) << "the face narrows with the border";
		EXPECT_NEAR((face.x0 + face.x1) / 2, centre, 1) << "both about the tile's middle";
		EXPECT_EQ(face.y1 - face.y0, 16);
	}
}

TEST_F(ExtrasDrawing, ACupPreviewMarksTheCupsPlaceOnTheCupGrid)
{
	M_NewGameDataStruct();
	std::string text;
	for (int32_t i = 1; i <= 16; i++)
		text += "CUP C" + std::to_string(i) + "\n\n";
	text += "CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = CUP\nVAR = C16\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	gamedata->unlocked[0] = true;
	OpenOneColumnGrid({0, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES});
	M_ChallengesAutoFocus(0, true);
	for (const bool secondrow : {true, false})
	{
		challengesmenu.cuprow2locked = !secondrow;
		ClearTwodee();
		M_DrawChallenges();
		const std::string drawn = PrintCommands();
		SCOPED_TRACE(drawn);
		const int32_t y0 = secondrow ? 180 : 188;
		// The cup is the 16th: the second page, after the first page's seven columns.
		EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(4, y0, 56, secondrow ? 16 : 8)));
		EXPECT_EQ(Count(drawn, "untextured rect 5 " + std::to_string(y0 + 3) + " "), 1u) << "an earlier column";
		EXPECT_EQ(Count(drawn, "untextured rect 5 " + std::to_string(y0 + 11) + " "), secondrow ? 1u : 0u);
		EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(33, y0 + 3, 2, 2))) << "the 15th cup, on the page";
		EXPECT_THAT(drawn, HasSubstr("untextured " + Rect(36, y0, 4, 8))) << "the cup itself";
	}
}

TEST_F(ExtrasDrawing, AnAltTrackPreviewOffersTheSidesTheCourseHasAndGreysTheOneHeard)
{
	AddLumps({{"LBTNREST", yrvo::fixtures::SolidPatch(10, 10)}, {"LBTNDOWN", yrvo::fixtures::SolidPatch(10, 11)},
		{"ABTNREST", yrvo::fixtures::SolidPatch(12, 12)}, {"ABTNDOWN", yrvo::fixtures::SolidPatch(12, 13)}});
	yrvo::test::Scoped<patch_t *> lrest{kp_button_l[0], W_CachePatchName("LBTNREST", ZT_STATIC)};
	yrvo::test::Scoped<patch_t *> ldown{kp_button_l[1], W_CachePatchName("LBTNDOWN", ZT_STATIC)};
	yrvo::test::Scoped<patch_t *> arest{kp_button_a[1][0], W_CachePatchName("ABTNREST", ZT_STATIC)};
	yrvo::test::Scoped<patch_t *> adown{kp_button_a[1][1], W_CachePatchName("ABTNDOWN", ZT_STATIC)};
	M_NewGameDataStruct();
	const std::string text = "CONDITIONSET 1\nCONDITION1 = CREDITS\n\n"
							 "UNLOCKABLE 1\nTYPE = ALTMUSIC\nVAR = ALPHA\nCONDITIONSET = 1\n\n"
							 "UNLOCKABLE 2\nTYPE = ALTMUSIC\nVAR = ALPHA\nCONDITIONSET = 1\n\n"
							 "UNLOCKABLE 3\nTYPE = ENCORE\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	P_AllocMapHeader(0);
	mapheader_t &map = *mapheaderinfo[0];
	std::snprintf(map.musname[1], sizeof map.musname[1], "ALTB");
	std::snprintf(map.musname[2], sizeof map.musname[2], "ALTC");
	std::snprintf(map.encoremusname[1], sizeof map.encoremusname[1], "ENCB");
	map.musname_size = 3;
	map.encoremusname_size = 2;
	unlockables[0].varcache = unlockables[1].varcache = 0;
	gamedata->unlocked[0] = gamedata->unlocked[1] = true;
	OpenOneColumnGrid({0, 1, 2, MAXUNLOCKABLES, MAXUNLOCKABLES});
	const struct
	{
		const char *name;
		uint16_t tile;
		bool encoreopen;
		const char *heard;            // the song on the screen's tune; null: none
		std::string lbutton, abutton; // "" not drawn
	} cases[] = {
		{"encore locked", 0, false, nullptr, "", "patch 12x12 " + Rect(8, 184, 12, 12)},
		{"encore open", 0, true, nullptr, "patch 10x10 " + Rect(0, 184, 10, 10), "patch 12x12 " + Rect(8, 174, 12, 12)},
		{"encore side heard", 0, true, "ENCB", "patch 10x11 " + Rect(0, 184, 10, 11),
			"patch 12x12 " + Rect(8, 174, 12, 12)},
		{"normal side heard", 0, true, "ALTB", "patch 10x10 " + Rect(0, 184, 10, 10),
			"patch 12x13 " + Rect(8, 174, 12, 13)},
		{"the second track has no encore side", 1, true, nullptr, "", "patch 12x12 " + Rect(8, 184, 12, 12)},
	};
	for (const auto &c : cases)
	{
		gamedata->unlocked[2] = c.encoreopen;
		Music_Stop("challenge_altmusic");
		if (c.heard)
		{
			Music_Remap("challenge_altmusic", c.heard);
			Music_Play("challenge_altmusic");
		}
		M_ChallengesAutoFocus(c.tile, true);
		ClearTwodee();
		M_DrawChallenges();
		const std::string drawn = PrintCommands();
		SCOPED_TRACE(fmt::format("{}\n{}", c.name, drawn));
		EXPECT_EQ(Count(drawn, "patch 10x1"), c.lbutton.empty() ? 0u : 1u);
		if (!c.lbutton.empty())
		{
			EXPECT_THAT(drawn, HasSubstr(c.lbutton));
		}
		EXPECT_THAT(drawn, HasSubstr(c.abutton));
		EXPECT_EQ(Count(drawn, "patch 12x1"), 1u);
	}
	Music_Stop("challenge_altmusic");
}

TEST_F(ExtrasDrawing, TheEncoreRubyBobsAsFramesPass)
{
	AddLumps({{"RUBYICON", yrvo::fixtures::SolidPatch(16, 16)}});
	P_AllocMapHeader(0);
	mapheaderinfo[0]->typeoflevel = TOL_RACE;
	OpenOneOpenEncoreTile();
	M_ChallengesAutoFocus(0, true);
	M_ResetChallengePreviews();
	// Frames a quarter of the bob's 35 tics apart: level, up two pixels, level, down two (the batch keeps whole
	// pixels, so within one).
	yrvo::test::Scoped<fixed16_t> delta{renderdeltatics, 35 * FRACUNIT / 4};
	for (const int32_t y : {173, 171, 173, 175})
	{
		ClearTwodee();
		M_DrawChallenges();
		const std::string drawn = PrintCommands();
		const std::size_t at = drawn.find("patch 16x16 rect 30 ");
		ASSERT_NE(at, std::string::npos) << drawn;
		EXPECT_NEAR(std::atoi(drawn.c_str() + at + std::strlen("patch 16x16 rect 30 ")), y, 1) << drawn;
	}
	yrvo::test::Scoped<fixed16_t> still{renderdeltatics, 0};
	M_ResetChallengePreviews();
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 16x16 " + Rect(30, 173, 16, 16))) << "level again after a reset";
}

TEST_F(ExtrasDrawing, ATileBorrowsItsCategoryIconOfTheOtherSize)
{
	AddLumps({{"UN_BORDA", yrvo::fixtures::SolidPatch(20, 20)}, {"UN_QV05B", yrvo::fixtures::SolidPatch(32, 32)}});
	OpenOneOpenEncoreTile();
	challengesmenu.flip[1] = 0;
	ClearTwodee();
	M_DrawChallenges();
	// The small tile's 16 pixels at (x + 2, y + 2) hold the big icon scaled down.
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 32x32 " + Rect(150 + 2, currentMenu->y + 22 + 2, 16, 16)))
		<< PrintCommands();
}

TEST_F(ExtrasDrawing, TheKeyIconGlowsWhileAKeyMayOpenTheTileAndAHandPointsAtANewKey)
{
	AddLumps({{"M_CURSOR", yrvo::fixtures::SolidPatch(5, 6)}, {"CBTNREST", yrvo::fixtures::SolidPatch(9, 8)},
		{"CBTNDOWN", yrvo::fixtures::SolidPatch(9, 7)}});
	yrvo::test::Scoped<patch_t *> crest{kp_button_c[1][0], W_CachePatchName("CBTNREST", ZT_STATIC)};
	yrvo::test::Scoped<patch_t *> cdown{kp_button_c[1][1], W_CachePatchName("CBTNDOWN", ZT_STATIC)};
	yrvo::test::Scoped<int16_t> blink{skullAnimCounter, 1};
	M_NewGameDataStruct();
	const std::string text = "CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n\n"
							 "UNLOCKABLE 2\nTYPE = ENCORE\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	gamedata->unlocked[0] = true; // its open neighbour hints tile 1
	OpenOneColumnGrid({0, 1, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES});
	M_ChallengesAutoFocus(1, true);
	const struct
	{
		uint16_t keys;
		uint32_t ticker;
		std::size_t icons; // the key icon, and again glowing white
	} cases[] = {
		{1, 0, 2},  // 70 per cent clear
		{1, 17, 1}, // the pulse's gap
		{1, 27, 2}, // 90 per cent on the way back
		{0, 0, 1},  // no key to spend
	};
	for (const auto &c : cases)
	{
		gamedata->nubikeys = c.keys;
		challengesmenu.ticker = c.ticker;
		ClearTwodee();
		M_DrawChallenges();
		EXPECT_EQ(Count(PrintCommands(), "patch 7x9"), c.icons) << c.keys << " keys, tic " << c.ticker;
	}
	const std::string quiet = PrintCommands();
	EXPECT_THAT(quiet, HasSubstr("patch 9x8 " + Rect(24, 16, 9, 8))) << "the spending button at rest";
	EXPECT_THAT(quiet, Not(HasSubstr("patch 5x6"))) << "no hand before a key is earned";
	challengesmenu.requestflip = 1;
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 5x6 " + Rect(43, 8, 5, 6))) << PrintCommands();
}

TEST_F(ExtrasDrawing, ABaseCupsEmeraldFollowsTheOrderCupsWereWonInUntilEveryStageIsReached)
{
	AddLumps({{"EMEMAPB", yrvo::fixtures::SolidPatch(8, 8)}});
	M_NewGameDataStruct();
	const std::string text = "CUP C1\n\nCUP C2\n\nCUP C3\n\nCONDITIONSET 1\nCONDITION1 = CREDITS\n\n"
							 "UNLOCKABLE 1\nTYPE = SPECIALATTACK\nCONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	cupheader_t *cups[3] = {kartcupheaders, nullptr, nullptr};
	ASSERT_NE(cups[0], nullptr);
	for (int32_t i = 1; i < 3; i++)
	{
		cups[i] = cups[i - 1]->next;
		ASSERT_NE(cups[i], nullptr);
	}
	for (int32_t i = 0; i < 3; i++)
		cups[i]->emeraldnum = static_cast<uint8_t>(i + 1);
	yrvo::test::Scoped<uint16_t> base{basenumkartcupheaders, 3};
	gamedata->everseenspecial = true;
	constexpr int32_t kDifficulty = 1;
	const struct
	{
		const char *name;
		std::array<int32_t, 2> swaps; // cups won first, -1 none
		bool firstwon, secondwon;     // the emerald in C1's and C2's records
		bool stagesbycup;             // every special-stage unlock open
		bool shown;                   // C2's line shows an emerald
	} cases[] = {
		{"C2 won first: number 1, carried by C1", {1, -1}, true, false, false, true},
		{"C2 won first, C1 without it", {1, -1}, false, true, false, false},
		{"C2 not yet won: the first free place, 2", {2, -1}, false, true, false, true},
		{"stages ordered by cup: its own record", {1, -1}, true, false, true, false},
		{"stages ordered by cup, its own emerald", {1, -1}, false, true, true, true},
	};
	for (const auto &c : cases)
	{
		std::fill(std::begin(gamedata->sealedswaps), std::end(gamedata->sealedswaps), nullptr);
		for (std::size_t i = 0; i < c.swaps.size(); i++)
			gamedata->sealedswaps[i] = c.swaps[i] < 0 ? nullptr : cups[c.swaps[i]];
		cups[0]->windata[kDifficulty].got_emerald = c.firstwon;
		cups[1]->windata[kDifficulty].got_emerald = c.secondwon;
		gamedata->unlocked[0] = c.stagesbycup;
		ClearTwodee();
		M_DrawCupWinData(160, 100, cups[1], kDifficulty, true, false);
		EXPECT_EQ(Count(PrintCommands(), "patch 8x8"), c.shown ? 1u : 0u) << c.name << "\n" << PrintCommands();
	}
}

TEST_F(ExtrasDrawing, ARevealsBurstStandsOnItsTileByGridCell)
{
	AddLumps({{"CHCNFRM3", yrvo::fixtures::SolidPatch(6, 5)}});
	OpenOneOpenEncoreTile();
	// Three tics left of a burst on the tile in row 1: its third picture, 4 up and left of the tile's corner.
	setup_explosions[0] = {0, 1, 3, 5};
	ClearTwodee();
	M_DrawChallenges();
	EXPECT_THAT(PrintCommands(), HasSubstr("patch 6x5 " + Rect(150 - 4, currentMenu->y + 22 - 4, 6, 5)))
		<< PrintCommands();
	setup_explosions[0] = {};
}

TEST_F(ExtrasDrawing, AScrollStepEasesTheGridBackFromAColumnsWidth)
{
	AddLumps({{"UN_BORDA", yrvo::fixtures::SolidPatch(20, 20)}});
	OpenOneOpenEncoreTile();
	yrvo::test::Scoped<fixed16_t> frac{rendertimefrac_unpaused, 0};
	const int32_t y = currentMenu->y + 22;
	const struct
	{
		int8_t dir;
		int32_t since; // tics since the step
		int32_t x;     // of the tile
	} cases[] = {
		{0, 0, 150},                        // no step
		{1, 0, 150 + 22},                   // a step right: the grid starts a column to the right
		{-1, 0, 150 - 22}, {1, 2, 150 + 5}, // halfway, eased: 22 (1 - 1/2)^2
		{1, 4, 150},                        // settled
	};
	FakeClock::Start(0);
	const struct ClockBack
	{
		~ClockBack() { FakeClock::Stop(); }
	} clockback;
	FakeClock::Advance(10);
	I_UpdateTime();
	for (const auto &c : cases)
	{
		challengesmenu.movedir = c.dir;
		challengesmenu.movestart = I_GetTime() - static_cast<uint32_t>(c.since);
		ClearTwodee();
		M_DrawChallenges();
		EXPECT_THAT(PrintCommands(), HasSubstr("patch 20x20 " + Rect(c.x, y, 20, 20)))
			<< int{c.dir} << " " << c.since << "\n"
			<< PrintCommands();
	}
	challengesmenu.movedir = 0;
}

TEST_F(ExtrasDrawing, ACupPreviewsCoursesScrollByAsThumbnailsAndAnUnvisitedOneStaysHidden)
{
	AddLumps({{"PREVST01", yrvo::fixtures::SolidPatch(320, 200)}, {"PREVST02", yrvo::fixtures::SolidPatch(320, 200)},
		{"PREVST03", yrvo::fixtures::SolidPatch(320, 200)}, {"PREVST04", yrvo::fixtures::SolidPatch(320, 200)},
		{"BLANKLVL", yrvo::fixtures::SolidPatch(320, 180)}});
	M_NewGameDataStruct();
	// R1 needs no visit; R2 was never visited.
	const std::string text = "LEVEL R1\nLEVELNAME = One\nTYPEOFLEVEL = Race\nMENUFLAGS = 4\n\n"
							 "LEVEL R2\nLEVELNAME = Two\nTYPEOFLEVEL = Race\n\nCUP C1\n\n"
							 "CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = CUP\nVAR = C1\n"
							 "CONDITIONSET = 1\n\n";
	yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	// As if an archive held the levels: their lumps, and the cup's list resolved to them.
	ASSERT_EQ(nummapheaders, 2);
	ASSERT_NE(kartcupheaders, nullptr);
	for (uint16_t map = 0; map < 2; map++)
	{
		mapheaderinfo[map]->maplump = 0;
		mapheaderinfo[map]->cup = kartcupheaders;
		kartcupheaders->cachedlevels[map] = map;
	}
	gamedata->unlocked[0] = true;
	OpenOneColumnGrid({0, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES, MAXUNLOCKABLES});
	M_ChallengesAutoFocus(0, true);
	yrvo::test::Scoped<fixed16_t> frac{rendertimefrac_unpaused, 0};
	const std::string shown = "patch 320x180 ", hidden = "patch 320x200 ";
	const struct
	{
		uint32_t anim;
		std::vector<std::pair<int32_t, std::string>> thumbnails; // x and picture, 82 apart from the left
	} cases[] = {
		{0, {{0, shown}, {82, hidden}, {164, shown}, {246, hidden}}},
		{83, {{-1, hidden}, {81, shown}, {163, hidden}, {245, shown}}}, // a course and a pixel further on
	};
	for (const auto &c : cases)
	{
		cupgrid.previewanim = c.anim;
		ClearTwodee();
		M_DrawChallenges();
		const std::string drawn = PrintCommands();
		SCOPED_TRACE(fmt::format("tic {}\n{}", c.anim, drawn));
		for (const auto &[x, picture] : c.thumbnails)
		{
			const int32_t height = picture == shown ? 45 : 50;
			EXPECT_THAT(drawn, HasSubstr(picture + Rect(x, 148, 80, height))) << "at " << x;
		}
		EXPECT_EQ(Count(drawn, shown) + Count(drawn, hidden), 4u);
	}
	cupgrid.previewanim = 0;
}

TEST_F(ExtrasDrawing, TheGridsBackdropPatternDriftsInQuarterPixels)
{
	AddLumps({{"BGUNLSC", yrvo::fixtures::SolidPatch(400, 400)}});
	OpenOneOpenEncoreTile();
	// The pattern's top-left corner, which the batch keeps in whole pixels rounded down at this size: quarter
	// pixels round toward the left and up, not toward the origin.
	const struct
	{
		uint32_t tic;
		std::string corner;
	} cases[] = {
		{0, "-40 -249"},   // (-160 / 4, -4 - 245)
		{1, "-41 -249"},   // (-40.25, -248.39)
		{399, "-140 -5"},  // (-139.75, -4.61)
		{400, "-40 -249"}, // round again
	};
	for (const auto &c : cases)
	{
		challengesmenu.ticker = c.tic;
		ClearTwodee();
		M_DrawChallenges();
		EXPECT_THAT(PrintCommands(), HasSubstr("patch 400x400 rect " + c.corner + " ")) << c.tic << "\n"
																						<< PrintCommands();
	}
}

} // namespace
} // namespace unity_menus_extras_drawing_test
