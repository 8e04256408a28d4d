// The console display: its height rule, columns and re-layout, the slide at
// several frame rates, text rows, the input line, the HUD lines, the back
// picture and the loading bar, all read back from the 2D batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "console/con_display.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/keys.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "render/r_draw.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"

namespace unity_screen_console_display_test
{

using testing::HasSubstr;
using testing::Not;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

namespace
{

constexpr int32_t kMode320x200 = 17, kMode640x400 = 15, kMode1280x800 = 9, kMode1920x1080 = 1;

yrvo::fixtures::Bytes PictureLump(int32_t w, int32_t h, int16_t topleft)
{
	yrvo::fixtures::IndexedPicture picture;
	picture.width = w;
	picture.height = h;
	picture.pixels.assign(static_cast<std::size_t>(w * h), 1);
	picture.at(0, 0) = topleft;
	return yrvo::fixtures::PatchLump(picture);
}

class ConsoleDisplay : public ScreenTest
{
protected:
	// Glyphs for the digits, the letters and "$._", 8 x 8 each, and the back picture.
	void SetUp() override
	{
		ScreenTest::SetUp();
		// The console key of the first player.
		static int32_t scheme[num_gamecontrols][MAXINPUTMAPPING] = {};
		scheme[gc_console][0] = KEY_CONSOLE;
		G_ApplyControlScheme(0, scheme);
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
		for (int c : std::string("$._0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
			lumps.emplace_back(fmt::format("STCFN{:03d}", c), PictureLump(8, 8, 1));
		lumps.emplace_back("PELMORIN", PictureLump(320, 200, 42));
		AddLumps(lumps);
	}
	void TearDown() override
	{
		for (consvar_t *var : {&cons_height, &cons_speed, &cons_backpic, &cv_constextsize})
			CV_StealthSet(var, var->defaultvalue);
		if (con_hudlines != 5)
			yrvo::test::Captured([] { CV_Set(&cons_hudlines, cons_hudlines.defaultvalue); });
		G_SetGamestate(GS_NULL);
		ScreenTest::TearDown();
	}

	// The console over a screen of the mode, at a text size, with an empty buffer.
	static void Start(int32_t mode, const char *textsize = "Small")
	{
		UseModeStatic(mode);
		CV_StealthSet(&cv_constextsize, textsize);
		CON_ResetBuffer(1);
		CON_RecalcSize();
		CON_ClearHUD();
		CON_InputClear();
	}
	static void UseModeStatic(int32_t mode)
	{
		VID_SetMode(mode);
		SCR_Recalc();
	}
	void Start320()
	{
		StartGraphics();
		Start(kMode320x200);
	}

	static void PressConsoleKey()
	{
		for (int32_t type : {ev_keydown, ev_keyup})
		{
			inputevent_t event = {};
			event.type = type;
			event.data1 = KEY_CONSOLE;
			CON_Responder(&event);
		}
	}
	static void Press(int32_t key)
	{
		inputevent_t event = {};
		event.type = ev_keydown;
		event.data1 = key;
		CON_Responder(&event);
	}
	static void Type(const std::string &text)
	{
		for (char c : text)
			Press(static_cast<uint8_t>(c));
	}
	// Opens (or closes) the console at the next tic.
	static void Toggle()
	{
		PressConsoleKey();
		CON_Ticker();
	}

	// What the batch holds: glyphs of the HUD font as "c@x,y" (a star when
	// coloured) and untextured rectangles as "[x1,y1 x2,y2]".
	static std::string Drawn()
	{
		const font_t *font = HU_Font(0);
		std::string text;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
			{
				const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd);
				if (!q)
					continue;
				if (!q->patch)
				{
					text += fmt::format("[{:g},{:g} {:g},{:g}] ", q->xmin, q->ymin, q->xmax, q->ymax);
					continue;
				}
				char c = '?';
				for (int i = 0; i < font->size; i++)
					if (font->font[i] == q->patch)
						c = static_cast<char>(font->start + i);
				text += fmt::format("{}@{:g},{:g}{} ", c, q->xmin, q->ymin, q->colormap ? "*" : "");
			}
		return text;
	}
};

TEST_F(ConsoleDisplay, HeightRule)
{
	StartGraphics();
	Start(kMode1280x800, "Medium");
	ASSERT_EQ(con_scalefactor, 2);
	const std::pair<const char *, int32_t> cases[] = {
		{"50", 400}, {"1", 40},            // 20 x scale at least
		{"33", 264}, {"34", 272},          // 272 is a multiple of 4; 800 x 35 / 100 = 280 too
		{"37", 296},                       // 296, rounded down to a multiple of 4
		{"200", 800}, {"2000000000", 800}, // the product passes 32 bits
	};
	for (auto [percent, height] : cases)
	{
		CV_StealthSet(&cons_height, percent);
		EXPECT_EQ(CON_TargetHeight(), height) << percent;
	}
}

TEST_F(ConsoleDisplay, ColumnsAndReLayout)
{
	StartGraphics();
	struct Case
	{
		int32_t mode;
		const char *textsize;
		int32_t scale;
		std::size_t width, lines;
	};
	const Case cases[] = {
		{kMode640x400, "Small", 1, 89, 184},
		{kMode320x200, "Huge", 1, 49, 334},
		{kMode1920x1080, "Huge", 5, 57, 287},
		{kMode1920x1080, "Medium", 2, 129, 127},
		{kMode1920x1080, "Large", 3, 89, 184},
	};
	for (const Case &c : cases)
	{
		Start(c.mode, c.textsize);
		EXPECT_EQ(con_scalefactor, c.scale) << c.mode << " " << c.textsize;
		EXPECT_EQ(con_width, c.width) << c.mode << " " << c.textsize;
		EXPECT_EQ(con_totallines, c.lines) << c.mode << " " << c.textsize;
	}

	// A mode change lays the kept text out again at the next drawing.
	Start(kMode640x400);
	yrvo::test::Captured([] { CONS_Printf("KEPT LINE\n"); });
	UseModeStatic(kMode320x200);
	EXPECT_EQ(con_recalc, 1);
	CON_Drawer();
	EXPECT_EQ(con_recalc, 0);
	EXPECT_EQ(con_width, 49u);
	EXPECT_THAT(std::string(con_buffer, CON_BUFFERSIZE), HasSubstr("KEPT LINE"));

	// A new text size outside start-up asks for the same.
	CV_Set(&cv_constextsize, "Huge");
	EXPECT_EQ(con_recalc, 1);
}

TEST_F(ConsoleDisplay, SlidesAtTheSameSpeedAtAnyFrameRate)
{
	Start320();
	CV_StealthSet(&cons_height, "50");
	struct Case
	{
		int32_t mode;
		int32_t frametics; // 16.16 tics a frame
		int32_t frames;
		int32_t height;
	};
	const Case cases[] = {
		{kMode320x200, FRACUNIT, 3, 24},       // 35 frames a second: 8 pixels each
		{kMode320x200, FRACUNIT / 4, 4, 8},    // 140: 2 each
		{kMode320x200, 38229, 6, 27},          // 60: the fractions carry over
		{kMode320x200, 2 * FRACUNIT, 20, 100}, // stops at the target
		{kMode640x400, FRACUNIT, 3, 48},       // twice the pixels on a screen twice as big
	};
	for (const Case &c : cases)
	{
		Start(c.mode);
		Toggle();
		EXPECT_EQ(con_destlines, vid.height / 2);
		EXPECT_EQ(con_curlines, 0);
		yrvo::test::UseFrameTics(c.frametics);
		for (int32_t i = 0; i < c.frames; i++)
			CON_Drawer();
		EXPECT_EQ(con_curlines, c.height) << c.frametics << " " << c.frames;
		CON_ToggleOff();
		CON_ResetDisplay();
	}

	// Closing slides back to 0 and starts the cursor's blink again.
	Start(kMode320x200);
	yrvo::test::UseFrameTics(FRACUNIT);
	Toggle();
	for (int32_t i = 0; i < 20; i++)
		CON_Drawer();
	ASSERT_EQ(con_curlines, 100);
	Toggle();
	EXPECT_EQ(con_destlines, 0);
	EXPECT_FALSE(CON_Ready());
	for (int32_t i = 0; i < 12; i++)
		CON_Drawer();
	EXPECT_EQ(con_curlines, 4);
	CON_Drawer();
	EXPECT_EQ(con_curlines, 0);
	EXPECT_EQ(con_tick, 0);
}

TEST_F(ConsoleDisplay, SpeedZeroOpensAndClosesAtOnce)
{
	Start320();
	CV_StealthSet(&cons_speed, "0");
	Toggle();
	CON_Drawer();
	EXPECT_EQ(con_curlines, 100);
	EXPECT_TRUE(CON_Ready());
	Toggle();
	CON_Drawer();
	EXPECT_EQ(con_curlines, 0);
}

TEST_F(ConsoleDisplay, TextRowsAndThePrompt)
{
	Start320();
	CV_StealthSet(&cons_speed, "0");
	yrvo::test::Captured([] { CONS_Printf("HI\n\x82OK\n"); });
	Toggle();
	CON_ToggleOff();
	Toggle();
	CON_Drawer();
	// 100 lines: rows of 8 from 0 to 80, the newest line at the bottom; the
	// translucent background first, the prompt 12 pixels above the edge.
	const std::string drawn = Drawn();
	EXPECT_THAT(drawn, testing::StartsWith("[0,0 320,100] "));
	EXPECT_THAT(drawn, HasSubstr("H@8,72 I@16,72 O@8,80* K@16,80* $@8,88* "));

	// Exactly 20 pixels: ready, one row and the input line.
	CON_ToggleOff();
	CV_StealthSet(&cons_height, "1");
	Toggle();
	EXPECT_TRUE(CON_Ready());
	ClearTwodee();
	CON_Drawer();
	EXPECT_EQ(con_curlines, 20);
	EXPECT_EQ(Drawn(), "[0,0 320,20] O@8,0* K@16,0* $@8,8* ");
}

// A font 10 pixels tall: its lines are 10 apart over the game and in the
// open console, where the newest one ends at the input line.
TEST_F(ConsoleDisplay, LinesAreAsFarApartAsTheFontIsTall)
{
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
	for (int c : std::string("$ABCD"))
		lumps.emplace_back(fmt::format("STCFN{:03d}", c), PictureLump(8, 10, 1));
	AddLumps(lumps);
	HU_ResetFonts();
	Start320();
	CV_StealthSet(&cons_speed, "0");
	yrvo::test::Captured([] {
		CV_StealthSet(&cons_hudlines, "5");
		CONS_hudlines_Change();
		CON_ClearHUD();
		CONS_Printf("AB\nCD\n");
	});
	G_SetGamestate(GS_LEVEL);
	ClearTwodee();
	CON_Drawer();
	EXPECT_EQ(Drawn(), "A@0,0 B@8,0 C@0,10 D@8,10 ");

	G_SetGamestate(GS_NULL);
	Toggle();
	CON_ToggleOff();
	Toggle();
	ClearTwodee();
	CON_Drawer();
	EXPECT_THAT(Drawn(), HasSubstr("A@8,68 B@16,68 C@8,78 D@16,78 $@8,88* "));
}

TEST_F(ConsoleDisplay, ALongInputLineShowsEllipsesAtBothEnds)
{
	StartGraphics();
	Start(kMode640x400);
	CV_StealthSet(&cons_speed, "0");
	Toggle();
	CON_ToggleOff();
	Toggle();
	Type(std::string(200, 'A'));
	for (int i = 0; i < 50; i++)
		Press(KEY_LEFTARROW);
	ASSERT_EQ(input_cur, 150u);
	for (int i = 0; i < 3; i++)
		CON_Ticker();
	ASSERT_GE(con_tick, 4);
	ClearTwodee();
	CON_Drawer();
	const std::string drawn = Drawn();
	// 78 columns: three dots, 72 characters from column 4, three dots.
	const int32_t y = 200 - 12;
	EXPECT_THAT(drawn, HasSubstr(fmt::format(".@8,{0}* .@16,{0}* .@24,{0}* A@32,{0} ", y)));
	EXPECT_THAT(drawn, HasSubstr(fmt::format("A@600,{0} .@608,{0}* .@616,{0}* .@624,{0}* ", y)));
	EXPECT_THAT(drawn, Not(HasSubstr(fmt::format("A@608,{}", y))));
	EXPECT_THAT(drawn, Not(HasSubstr("$@")));
	// The cursor at character 150: column 4 + 35, two pixels lower.
	EXPECT_THAT(drawn, HasSubstr(fmt::format("_@312,{} ", y + 2)));
}

TEST_F(ConsoleDisplay, HudLinesByGameState)
{
	Start320();
	yrvo::test::Captured([] {
		CV_StealthSet(&cons_hudlines, "5");
		CONS_hudlines_Change();
		CON_ClearHUD();
		CONS_Printf("ONE\n");
	});
	const std::pair<gamestate_t, bool> cases[] = {
		{GS_LEVEL, true},
		{GS_INTERMISSION, true},
		{GS_VOTING, true},
		{GS_CREDITS, true},
		{GS_EVALUATION, true},
		{GS_CEREMONY, true},
		{GS_CUTSCENE, true},
		{GS_WAITINGPLAYERS, true},
		{GS_TITLESCREEN, false},
		{GS_MENU, false},
		{GS_INTRO, false},
		{GS_NULL, false},
	};
	for (auto [state, shown] : cases)
	{
		G_SetGamestate(state);
		ClearTwodee();
		CON_Drawer();
		EXPECT_EQ(Drawn(), shown ? "O@0,0 N@8,0 E@16,0 " : "") << state;
	}

	// A new count hides the lines shown and says so, in the one line then shown.
	G_SetGamestate(GS_LEVEL);
	const std::string said = yrvo::test::Captured([] { CV_Set(&cons_hudlines, "3"); });
	EXPECT_THAT(said, HasSubstr("Number of console HUD lines is now 3"));
	EXPECT_EQ(con_hudlines, 3);
	ClearTwodee();
	CON_Drawer();
	EXPECT_THAT(Drawn(), testing::StartsWith("N@0,0 U@8,0 M@16,0 "));
	EXPECT_EQ(con_clearlines, 8);
}

TEST_F(ConsoleDisplay, TheBackPictureFillsTheSideStripsWithItsCorner)
{
	StartGraphics();
	Start(kMode1920x1080);
	CV_StealthSet(&cons_speed, "0");
	CV_StealthSet(&cons_backpic, "picture");
	Toggle();
	CON_Drawer();
	ASSERT_EQ(con_curlines, 540);
	EXPECT_EQ(con_clipviewtop, -1) << "set at the tic";
	CON_Ticker();
	EXPECT_EQ(con_clipviewtop, 540 - viewwindowy - 11);
	const std::string commands = PrintCommands();
	EXPECT_THAT(commands,
		testing::StartsWith("quad v0 untextured rect 0 0 160 540 rgba 0 0 0 1 alpha\n"
							"quad v4 untextured rect 1760 0 1920 540 rgba 0 0 0 1 alpha\n"
							"quad v8 patch 320x200 rect 160 -460 1760 540 rgba 1 1 1 1 alpha "
							"clip 160 1760 0 540\n"));

	// A transparent corner leaves the strips alone.
	AddLumps({{"PELMORIN", PictureLump(320, 200, -1)}});
	ClearTwodee();
	CON_Drawer();
	EXPECT_THAT(PrintCommands(), testing::StartsWith("quad v0 patch 320x200 rect 160 -460 1760 540"));
}

TEST_F(ConsoleDisplay, TheLoadingBar)
{
	// Before graphics start nothing shows.
	yrvo::test::Captured([] {
		for (int32_t step = 1; step <= 6; step++)
			CON_SetLoadingProgress(step);
	});
	EXPECT_EQ(PrintCommands(), "");
	Start320();
	ClearTwodee();
	CON_DrawLoadBar();
	// The picture, a bar of 6 / 15 of the width and the stage in capitals.
	EXPECT_THAT(Drawn(), HasSubstr("[0,198 128,200] L@4,186 O@"));
}

} // namespace

} // namespace unity_screen_console_display_test
