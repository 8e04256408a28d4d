// What the menu layer draws, read from the frame's 2D batch: the message box's
// band rising into place, a body line too long to draw, the on-screen
// keyboard, the odd-resolution mark and the frame's order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/keys.h"
#include "game/g_game.h"
#include "menus/k_menu.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "screen/screen_test_util.h"
#include "support/scoped_value.h"
#include "temp_dir.hpp"

namespace unity_menus_menu_drawing_test
{

namespace
{

using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

constexpr int32_t kMode320x200 = 17;

class MenuDrawing : public ScreenTest
{
protected:
	void SetUp() override
	{
		AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}, {"WEIRDRES", yrvo::fixtures::SolidPatch(7, 5)},
			{"MENUHINT", yrvo::fixtures::SolidPatch(9, 3)}});
		UseMode(kMode320x200);
		LoadPalette("PLAYPAL");
		ClearTwodee();
	}
	void TearDown() override
	{
		M_ResetMenus();
		ScreenTest::TearDown();
	}
	static std::size_t Count(const std::string &text, const std::string &part)
	{
		std::size_t n = 0;
		for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
			n++;
		return n;
	}
	// A fill's rectangle as the printer writes it.
	static std::string Fill(int32_t x, int32_t y, int32_t w, int32_t h)
	{
		return fmt::format("untextured rect {} {} {} {} ", x, y, x + w, y + h);
	}
};

TEST_F(MenuDrawing, TheBoxBandRisesIntoPlaceAsItFades)
{
	M_StartMessage("Demo Playback", "Not a replay.", nullptr, MM_NOTHING, nullptr, "Return to Menu");
	struct Case
	{
		int8_t fade;
		int32_t bandy; // -1: below the screen
	} const cases[] = {{1, -1}, {2, -1}, {3, 92 + 64}, {4, 92 + 32}, {8, 92 + 2}, {9, 92 + 1}};
	for (const Case &c : cases)
	{
		menumessage.fade = c.fade;
		ClearTwodee();
		M_DrawMenuMessage();
		const std::string drawn = PrintCommands();
		if (c.bandy < 0)
			EXPECT_EQ(Count(drawn, "untextured rect 0 "), 1u) << "only the dimmed screen\n" << drawn;
		else
			EXPECT_THAT(drawn, HasSubstr(Fill(0, c.bandy, 320, 16))) << int(c.fade) << "\n" << drawn;
	}
	// The screen behind is dimmed by the fade.
	EXPECT_THAT(PrintCommands(), HasSubstr(Fill(0, 0, 320, 200)));
	// Closed: nothing at all.
	menumessage.active = false;
	ClearTwodee();
	M_DrawMenuMessage();
	EXPECT_EQ(PrintCommands(), "");
}

TEST_F(MenuDrawing, ALineOver255CharactersStopsTheTextWithAConsoleLine)
{
	// The box cuts its body to 255 characters, so its longest line still draws.
	const std::string longline(300, 'x');
	M_StartMessage("H", longline.c_str());
	menumessage.fade = 9;
	EXPECT_THAT(yrvo::test::Captured([] { M_DrawMenuMessage(); }), Not(HasSubstr("too long segment")));

	// A message screen's label is drawn as it is: a line over 255 characters stops the text, not the box.
	menuitem_t rows[] = {{MIK_CALL | MID_TEXT, longline.c_str(), nullptr, nullptr, {}, 0, 0}};
	menudef_t screen{};
	screen.itemcount = 1;
	screen.items = rows;
	screen.x = 10;
	screen.y = 50;
	screen.lastitem = 3 << 8 | 20; // 20 characters by 3 lines
	currentMenu = &screen;
	ClearTwodee();
	const std::string printed = yrvo::test::Captured([] { M_DrawMessageMenu(); });
	EXPECT_THAT(printed, HasSubstr("M_DrawMessageMenu: too long segment in xxx"));
	const std::string drawn = PrintCommands();
	EXPECT_THAT(drawn, HasSubstr("quad v0 " + Fill(15, 47, 8 * 20 + 6, 8 * 3 + 6))) << drawn;
	EXPECT_EQ(Count(drawn, "quad"), 1u) << "the box and nothing of the text\n" << drawn;
}

TEST_F(MenuDrawing, TheOddResolutionMarkShowsOnlyOffTheGrid)
{
	struct Case
	{
		int32_t width, height;
		bool mark;
	} const cases[] = {{1280, 800, false}, {1366, 768, true}, {320, 200, false}, {640, 480, true}};
	for (const Case &c : cases)
	{
		yrvo::test::Scoped<int32_t> width(vid.width, c.width), height(vid.height, c.height);
		ClearTwodee();
		M_DrawMenuForeground();
		EXPECT_EQ(PrintCommands().find("patch 7x5") != std::string::npos, c.mark) << c.width << "x" << c.height;
	}
}

TEST_F(MenuDrawing, TheKeyboardRisesUnderTheFieldAndMarksTheKeyUnderTheCursor)
{
	static std::string text = "abc";
	M_OpenVirtualKeyboard(
		32, [](const char *replace) -> const char * { return replace ? replace : text.c_str(); }, nullptr);
	M_SwitchVirtualKeyboard(true);
	menutyping.fade = 18;
	menutyping.keyboardx = 5;
	menutyping.keyboardy = 4; // on the space bar, two cells past its start
	ClearTwodee();
	M_DrawMenuTyping();
	const std::string drawn = PrintCommands();
	const int32_t y = 89 - 18;
	EXPECT_THAT(drawn, HasSubstr(Fill(29, y + 9, 263, 14))) << "the field";
	const int32_t top = y + 26;
	// The space bar spans columns 3 to 7 and is framed in full, not from the cursor's cell.
	EXPECT_THAT(drawn, HasSubstr(Fill(29 + 3 * 22 - 1, top + 4 * 12 - 1, 5 * 22 - 1 + 2, 13))) << drawn;
	EXPECT_THAT(drawn, HasSubstr(Fill(29 + 3 * 22, top + 4 * 12, 5 * 22 - 1, 11)));
	// Half risen the keyboard is lower by 2^(18 - fade).
	menutyping.fade = 14;
	ClearTwodee();
	M_DrawMenuTyping();
	EXPECT_THAT(PrintCommands(), HasSubstr(Fill(29, 89 - 14 + 26 + 16, 22 - 1, 11)));
	M_AbortVirtualKeyboard();
}

TEST_F(MenuDrawing, TheFrameDrawsTheScreenThenTheBoxAndFocusLost)
{
	static int32_t drawn;
	drawn = 0; // a repeated run counts afresh
	menudef_t screen{};
	screen.drawroutine = [] { drawn++; };
	menuactive = true;
	currentMenu = &screen;
	G_SetGamestate(GS_LEVEL);
	M_StartMessage("H", "Body");
	menumessage.fade = 9;
	yrvo::test::Scoped<bool> focus(window_notinfocus, true);
	CV_StealthSetValue(&cv_showfocuslost, 1);
	ClearTwodee();
	M_Drawer();
	EXPECT_EQ(drawn, 1);
	const std::string commands = PrintCommands();
	const std::size_t band = commands.find(Fill(0, 93, 320, 16));
	const std::size_t notice = commands.find(Fill(105, 89, 110, 22));
	ASSERT_NE(band, std::string::npos) << commands;
	ASSERT_NE(notice, std::string::npos) << commands;
	EXPECT_LT(band, notice) << "focus lost comes last";
	// With the menu closed the frame draws no box (the title draws its own).
	menuactive = false;
	ClearTwodee();
	M_Drawer();
	EXPECT_THAT(PrintCommands(), Not(HasSubstr(Fill(0, 93, 320, 16))));
	G_SetGamestate(GS_NULL);
	CV_StealthSet(&cv_showfocuslost, cv_showfocuslost.defaultvalue);
}

// The replay browser's scroll bar in the folder list: one folder's thumb fills
// the track; of sixteen, eight rows a thumb, it is half the track and moves
// to the bottom on the last folder.
TEST_F(MenuDrawing, TheReplayBrowsersScrollBarFollowsTheFolderRow)
{
	AddLumps({{"RHSBR01", yrvo::fixtures::SolidPatch(8, 3)}, {"RHSBR02", yrvo::fixtures::SolidPatch(8, 1)},
		{"RHSBR03", yrvo::fixtures::SolidPatch(8, 3)}});
	TempDir tree;
	auto folders = [&](int count) {
		for (int f = 0; f < count; f++)
		{
			std::filesystem::create_directories(tree.path() / fmt::format("v{:02}", f));
			std::ofstream(tree.path() / fmt::format("v{:02}", f) / "r.lmp") << "r";
		}
	};
	struct Case
	{
		int folders, row;
		const char *thumb; // the stretched middle of the thumb
	} const cases[] = {
		{1, 0, "patch 8x1 rect 311 51 319 187"},
		{16, 0, "patch 8x1 rect 311 51 319 119"},
		{16, 15, "patch 8x1 rect 311 119 319 187"},
	};
	for (const Case &c : cases)
	{
		folders(c.folders);
		yrvo::menus::blz_tv::BlzTV tv(tree.path());
		for (int step = 0; step < c.row; step++)
		{
			menucmd[0] = {};
			menucmd[0].vertical = 1;
			tv.input(0);
		}
		gametic += 100; // the row's scroll has settled
		ClearTwodee();
		tv.draw();
		const std::string drawn = PrintCommands();
		EXPECT_THAT(drawn, HasSubstr(c.thumb)) << c.folders << " folders, row " << c.row << "\n" << drawn;
	}
}

// The kick list: sixteen bars in two columns of eight, the cursor beside the
// chosen slot, shaking after a refusal (left, right, left by less).
TEST_F(MenuDrawing, TheKickListsCursorStandsBesideItsSlotAndShakes)
{
	AddLumps({{"R_RESBAR", yrvo::fixtures::SolidPatch(11, 3)}, {"M_CURSOR", yrvo::fixtures::SolidPatch(5, 4)}});
	const auto quad = [](int32_t w, int32_t h, int32_t x, int32_t y) {
		return fmt::format("patch {}x{} rect {} {} {} {} ", w, h, x, y, x + w, y + h);
	};
	g_time.time = 8; // bit 3 set: the resting cursor stands still
	playerkickmenu.player = 2;
	ClearTwodee();
	M_DrawKickHandler();
	std::string drawn = PrintCommands();
	EXPECT_EQ(Count(drawn, "patch 11x3 "), 16u) << drawn;
	EXPECT_THAT(drawn, HasSubstr(quad(11, 3, 33, 70 + 13 * 7)));
	EXPECT_THAT(drawn, HasSubstr(quad(11, 3, 163, 70)));
	EXPECT_THAT(drawn, HasSubstr(quad(5, 4, 14, 70 + 26 - 1)));
	const struct
	{
		uint8_t poke;
		int32_t x;
	} shakes[] = {{5, 14 - 2}, {4, 14 + 2}, {1, 14}};
	for (const auto &shake : shakes)
	{
		playerkickmenu.poke = shake.poke;
		ClearTwodee();
		M_DrawKickHandler();
		EXPECT_THAT(PrintCommands(), HasSubstr(quad(5, 4, shake.x, 95))) << "poke " << +shake.poke;
	}
	playerkickmenu = {};
}

} // namespace

} // namespace unity_menus_menu_drawing_test
