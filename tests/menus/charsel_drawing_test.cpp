// What character select draws, read from the frame's 2D batch: the grid's
// faces at their cells with the gap every third, the alternatives' dot, a
// forced character alone, and the cursor's pictures by stage and counter;
// and the controls screen's bin, which takes a row's bindings held into it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "hud/st_stuff.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_screens.h"
#include "game/g_input.h"
#include "menus/m_menu.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"

namespace unity_menus_charsel_drawing_test
{

namespace
{

using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

class CharSelectDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		using yrvo::fixtures::SolidPatch;
		// Each picture its own size, so that the batch tells which one was drawn.
		AddLumps(
			{{"PLAYPAL", yrvo::fixtures::TestPalette()}, {"FACEA", SolidPatch(15, 14)}, {"ALTSDOT", SolidPatch(3, 2)},
				{"CHHOV1", SolidPatch(21, 1)}, {"CHHOV2", SolidPatch(22, 1)}, {"CHHOV3", SolidPatch(23, 1)},
				{"CHPIKA1", SolidPatch(24, 1)}, {"CHPIKB1", SolidPatch(25, 1)}, {"CHCNFRM0", SolidPatch(26, 1)}});
		UseMode(kMode320x200);
		LoadPalette("PLAYPAL");
		numskins = 3;
		for (int32_t i = 0; i < numskins; i++)
		{
			skins[i] = {};
			skins[i].kartspeed = skins[i].kartweight = 5;
			faceprefix[i][0] = W_CachePatchName("FACEA", ZT_CACHE);
		}
		M_ResetCharacterSelect();
		ClearTwodee();
	}
	void TearDown() override
	{
		for (int32_t i = 0; i < numskins; i++)
			faceprefix[i][0] = nullptr;
		numskins = 0;
		M_ResetMenus();
		ScreenTest::TearDown();
	}
	static void Cell(int32_t column, int32_t row, std::initializer_list<int16_t> skinlist)
	{
		setup_chargrid_t &cell = setup_chargrid[column][row];
		cell.numskins = 0;
		for (int16_t skin : skinlist)
			cell.skinlist[cell.numskins++] = skin;
	}
	// A patch's quad as the printer writes it, from its top-left corner.
	static std::string Quad(int32_t width, int32_t height, int32_t x, int32_t y)
	{
		return fmt::format("patch {}x{} rect {} {} {} {} ", width, height, x, y, x + width, y + height);
	}
};

TEST_F(CharSelectDrawing, FacesSitOnTheirCellsWithAGapEveryThirdLine)
{
	Cell(0, 0, {0});
	Cell(3, 2, {1});
	Cell(8, 7, {0, 2});
	M_DrawCharacterSelect();
	const std::string drawn = PrintCommands();
	EXPECT_THAT(drawn, HasSubstr(Quad(15, 14, 82, 22))) << drawn;
	EXPECT_THAT(drawn, HasSubstr(Quad(15, 14, 82 + 48 + 4, 22 + 32)));
	EXPECT_THAT(drawn, HasSubstr(Quad(15, 14, 82 + 128 + 8, 22 + 112 + 8)));
	// Only the cell with more than the page shows its alternatives' dot, 11 pixels lower.
	EXPECT_THAT(drawn, HasSubstr(Quad(3, 2, 82 + 128 + 8, 22 + 112 + 8 + 11)));
	EXPECT_EQ(drawn.find("patch 3x2"), drawn.rfind("patch 3x2")) << "one dot only";
}

TEST_F(CharSelectDrawing, AForcedCharacterShowsAloneWithoutDots)
{
	Cell(4, 4, {0, 1});
	Cell(6, 2, {2});
	skins[2].kartspeed = 7;
	skins[2].kartweight = 3;
	G_SetGamestate(GS_LEVEL);
	cv_forceskin.value = 2;
	M_DrawCharacterSelect();
	cv_forceskin.value = -1;
	G_SetGamestate(GS_NULL);
	const std::string drawn = PrintCommands();
	EXPECT_THAT(drawn, HasSubstr(Quad(15, 14, 82 + 96 + 8, 22 + 32)));
	EXPECT_EQ(drawn.find("patch 15x14"), drawn.rfind("patch 15x14")) << "one face\n" << drawn;
	EXPECT_THAT(drawn, Not(HasSubstr("patch 3x2")));
}

TEST_F(CharSelectDrawing, TheCursorsPictureFollowsTheStageAndTheCounter)
{
	struct Case
	{
		uint8_t stage;
		uint32_t counter;
		int32_t width;   // of the cursor picture, 0 for none
		int32_t overlay; // of the half-translucent overlay, 0 for none
	} const cases[] = {
		{CSSTEP_PROFILE, 3, 0, 0},
		{CSSTEP_ASKCHANGES, 0, 21, 0},
		{CSSTEP_CHARS, 3, 22, 0},
		{CSSTEP_CHARS, 13, 23, 0}, // 13 % 8 = 5
		{CSSTEP_ALTS, 1, 24, 0},
		{CSSTEP_COLORS, 2, 22, 25}, // the overlay's entry 1
		{CSSTEP_READY, 5, 26, 0},
	};
	setup_numplayers = 1;
	setup_player[0].gridx = 4;
	setup_player[0].gridy = 1;
	for (const Case &c : cases)
	{
		setup_player[0].mdepth = c.stage;
		setup_animcounter = c.counter;
		ClearTwodee();
		M_DrawCharSelectCursor(0);
		const std::string drawn = PrintCommands();
		const std::string what = fmt::format("stage {} counter {}\n{}", c.stage, c.counter, drawn);
		if (!c.width)
		{
			EXPECT_EQ(drawn, "") << what;
			continue;
		}
		EXPECT_THAT(drawn, HasSubstr(Quad(c.width, 1, 133 + 64 + 4 - 64, 10 + 16))) << what;
		if (c.overlay)
			EXPECT_THAT(drawn, HasSubstr(fmt::format("patch {}x1", c.overlay))) << what;
		else
			EXPECT_THAT(drawn, Not(HasSubstr("patch 25x1"))) << what;
	}
}

TEST_F(CharSelectDrawing, BindingsHeldIntoTheBinAreClearedOnceItCloses)
{
	for (int32_t c = 0; c < num_gamecontrols; c++)
		optionsmenu.tempcontrols[c][0] = 'k';
	menuactive = true;
	M_SetupNextMenu(&OPTIONS_ProfileControlsDef, true);
	itemOn = 1; // "Accel / Confirm"
	struct Case
	{
		uint16_t hold;
		bool taken;
	} const cases[] = {{10, false}, {39, false}, {40, true}};
	for (const Case &c : cases)
	{
		optionsmenu.bind_hold = c.hold;
		optionsmenu.bin_timer = 0;
		ClearTwodee();
		M_DrawProfileControls();
		EXPECT_EQ(optionsmenu.bin_timer != 0, c.taken) << c.hold;
	}
	// Let go: the bin closes over 45 tics and the row is cleared; the next row keeps its binding.
	menucmd[0] = {};
	for (int32_t tic = 0; tic < 44; tic++)
		M_HandleProfileControls();
	EXPECT_EQ(optionsmenu.tempcontrols[gc_a][0], 'k');
	M_HandleProfileControls();
	EXPECT_EQ(optionsmenu.tempcontrols[gc_a][0], 0);
	EXPECT_EQ(optionsmenu.tempcontrols[gc_b][0], 'k');
}

} // namespace

} // namespace unity_menus_charsel_drawing_test
