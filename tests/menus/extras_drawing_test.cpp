// What the extras screens draw, read from the frame's 2D batch: the wrong-warp
// screen's title falling apart on its clock, and the challenge grid drawing
// one outline per locked tile and nothing for a cell naming no unlockable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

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

	// An open master-mode tile shows the item's picture by the item table's name.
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

} // namespace
} // namespace unity_menus_extras_drawing_test
