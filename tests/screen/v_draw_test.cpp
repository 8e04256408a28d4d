// The chainable drawing front end, title-card lettering, the number drawers
// and the frame-rate and marathon overlays, read back from the 2D batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "kart/k_color.h"
#include "render/r_draw.h"
#include "screen/screen_test_util.h"
#include "screen/v_draw.h"
#include "support/scoped_value.h"

#include <optional>

namespace unity_screen_v_draw_test
{

using yrvo::Draw;
using yrvo::fixtures::SolidPatch;
using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

namespace
{

constexpr int32_t kMode320x200 = 17;

class Chains : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
	}
};

TEST_F(Chains, MarkupTokens)
{
	const std::pair<const char *, std::string> cases[] = {
		{"Press <a> to <red>go", "Press \xBA to \x85go"},
		{"<up_animated><z_pressed><start><white><tan>", "\xA0\x9F\xB9\x80\x8F"},
		// Words that are no token keep their brackets.
		{"a <b2> c <> d", "a <b2> c <> d"},
		// An unclosed bracket drops the rest.
		{"x < y", "x "},
		{"<a", ""},
		{"", ""},
	};
	for (const auto &[markup, parsed] : cases)
		EXPECT_EQ(Draw::TextElement::Parse(markup), parsed) << markup;
	EXPECT_EQ(Draw::TextElement().parse("<dpad>ok").string(), "\xB4ok");
}

TEST_F(Chains, FontsAndTextElementWidths)
{
	AddLumps({{"TNYFN065", SolidPatch(3, 8)}, {"STCFN065", SolidPatch(6, 8)}});
	EXPECT_EQ(Draw::font_to_fontno(Draw::Font::kThin), 2);
	EXPECT_EQ(Draw::font_to_fontno(Draw::Font::kConsole), 0);
	EXPECT_EQ(Draw::font_to_fontno(Draw::Font::kRollNumber4), 16);
	EXPECT_EQ(Draw::font_to_fontno(static_cast<Draw::Font>(12)), 2);
	EXPECT_EQ(Draw::font_to_fontno(static_cast<Draw::Font>(-1)), 2);
	EXPECT_EQ(Draw::TextElement("AAA").width(), 0) << "no font: no width";
	EXPECT_EQ(Draw::TextElement("AAA").font(Draw::Font::kConsole).width(), 16);
	EXPECT_EQ(Draw::TextElement("{}{}", 'A', "A").font(Draw::Font::kThin).width(), 5);
	EXPECT_EQ(Draw::font_width(Draw::Font::kConsole, V_MONOSPACE, "AA"), 16 * FRACUNIT);
}

TEST_F(Chains, PicturesStretchAndAlignedText)
{
	AddLumps({{"STCFN065", SolidPatch(6, 8)}});
	patch_t picture = Picture(32, 16);
	Draw::Chain(10, 20).stretch(Draw::Stretch::kWidth).width(64).patch(&picture);
	Draw::Chain(10, 20).stretch(Draw::Stretch::kBoth).size(16, 32).scale(0.5f).patch(&picture);
	Draw::Chain(100, 0).font(Draw::Font::kConsole).align(Draw::Align::kRight).text("AA");
	Draw::Chain(100, 50).font(Draw::Font::kConsole).align(Draw::Align::kCenter).text("{}", "AA");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 32x16 rect 10 20 74 36 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 32x16 rect 10 20 18 36 rgba 1 1 1 1 alpha\n"
		"quad v8 patch 6x8 rect 89 0 95 8 rgba 1 1 1 1 alpha\n"
		"quad v12 patch 6x8 rect 94 0 100 8 rgba 1 1 1 1 alpha\n"
		"quad v16 patch 6x8 rect 94 50 100 58 rgba 1 1 1 1 alpha\n"
		"quad v20 patch 6x8 rect 99 50 105 58 rgba 1 1 1 1 alpha\n");
}

TEST_F(Chains, TheClipBoxIsRestoredEvenWhenDrawingThrows)
{
	V_SetClipRect(FRACUNIT, FRACUNIT, 10 * FRACUNIT, 10 * FRACUNIT, 0);
	const Draw::Chain chain = Draw::Chain(0, 0).clip(20, 30, 60, 50);
	{
		const Draw::Chain::Clipper clipper(chain);
		const cliprect_t *inside = V_GetClipRect();
		ASSERT_NE(inside, nullptr);
		EXPECT_EQ(std::vector<int32_t>({inside->left, inside->right, inside->top, inside->bottom}),
			std::vector<int32_t>({20, 60, 30, 50}));
	}
	EXPECT_EQ(V_GetClipRect()->right, 11);
	try
	{
		const Draw::Chain::Clipper clipper(chain);
		throw std::runtime_error("drawing failed");
	}
	catch (const std::runtime_error &)
	{
	}
	EXPECT_EQ(V_GetClipRect()->left, 1);
	EXPECT_EQ(V_GetClipRect()->right, 11);

	// A fill of the chain is cut to its box; the outer rectangle comes back.
	Draw::Chain(0, 0).size(100, 100).clip(20, 30, 60, 50).fill(0);
	EXPECT_EQ(PrintCommands(), "quad v0 untextured rect 20 30 60 50 rgba 0 0 0 1 alpha\n");
	EXPECT_EQ(V_GetClipRect()->right, 11);
}

TEST_F(Chains, ButtonsStickersAndThumbnails)
{
	// The chain hands buttons and thumbnails to the HUD's drawers (the hooks).
	static std::vector<std::string> buttons, thumbnails;
	v_hooks_t recording = v_hooks;
	recording.draw_button = [](fixed16_t x, fixed16_t y, uint32_t flags, int32_t button, int32_t version,
								int32_t pressed) {
		buttons.push_back(fmt::format("{} {} {} {} {:x} {}", x, y, button, version, flags, pressed));
	};
	recording.draw_map_thumbnail = [](fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map,
									   const uint8_t *) {
		thumbnails.push_back(fmt::format("{} {} {} {:x} {}", x, y, width, flags, map));
	};
	buttons.clear();
	thumbnails.clear();
	std::optional<yrvo::test::Scoped<v_hooks_t>> hooks(std::in_place, v_hooks, recording);
	Draw::Chain(4, 5).button(Draw::Button::a, true);
	Draw::Chain(4, 5).small_button(Draw::Button::b);
	Draw::Chain(0, 0).button_(Draw::Button::start, 2, false);
	Draw::Chain(0, 0).button_(static_cast<Draw::Button>(14), 0, false);
	// A face button's version outside 0-1 is clamped.
	Draw::Chain(0, 0).button_(Draw::Button::b, 7, false);
	Draw::Chain(0, 0).button_(Draw::Button::b, -3, false);
	Draw::Chain(1, 2).width(30).thumbnail(7);
	EXPECT_EQ(buttons,
		(std::vector<std::string>{"262144 327680 0 0 0 1", "262144 327680 1 1 0 -1", "0 0 6 2 0 0", "0 0 14 0 0 0",
			"0 0 1 7 0 0", "0 0 1 -3 0 0"}));
	EXPECT_EQ(thumbnails, (std::vector<std::string>{"65536 131072 1966080 0 7"}));
	hooks.reset();

	// A right-aligned sticker: the plate left of x, the unflipped cap at its left end.
	patch_t cap = Picture(4, 10);
	Draw::Chain(100, 20).width(30).align(Draw::Align::kRight).sticker(&cap, 0);
	Draw::Chain(100, 40).width(30).align(Draw::Align::kCenter).sticker(&cap, 0);
	EXPECT_EQ(PrintCommands(),
		"quad v0 untextured rect 70 20 100 30 rgba 0 0 0 1 alpha\n"
		"quad v4 patch 4x10 rect 70 20 74 30 rgba 1 1 1 1 alpha\n"
		"quad v8 untextured rect 100 40 130 50 rgba 0 0 0 1 alpha\n"
		"quad v12 patch 4x10 rect 126 40 130 50 rgba 1 1 1 1 alpha flip\n"
		"quad v16 patch 4x10 rect 100 40 104 50 rgba 1 1 1 1 alpha\n");
}

TEST_F(Chains, MarathonClockMarksAndBand)
{
	AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}});
	LoadPalette("PLAYPAL");
	// The marks move 17 and 13 thirteenths of a unit a tic from 48 and 0,
	// wrapping at 13 x 320 + 13; the clock has run I_GetTime() tics.
	const uint32_t tics = I_GetTime(), wrap = 13 * 320 + 13;
	const auto left = static_cast<int32_t>((48 + 17 * tics) % wrap / 13);
	const auto right = static_cast<int32_t>(13 * tics % wrap / 13);
	const auto mark = [](int32_t x, const char *colour) {
		return x < 0 || x >= 320 ? std::string() : fmt::format("[{} {}] ", x, colour);
	};
	const std::string expected = mark(left - 1, "0 1 0") + mark(left, "0.121569 0.878431 0.482353") +
		mark(321 - right, "0 1 0") + mark(320 - right, "0.121569 0.878431 0.482353") +
		"[0 0.501961 0.501961 0.501961 0.501961] ";
	for (int frame = 0; frame < 2; frame++)
	{
		ClearTwodee();
		SCR_DisplayMarathonInfo();
		// Untextured quads as "[x colour]", the band as "[y colour alpha]".
		std::string drawn;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
				if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && !q->patch)
				{
					if (q->xmax - q->xmin == 1 && q->ymin == 192 && q->ymax == 200)
						drawn += fmt::format("[{:g} {:g} {:g} {:g}] ", q->xmin, q->r, q->g, q->b);
					else if (q->ymin == 192 && q->xmax == 320)
						drawn += fmt::format("[{:g} {:g} {:g} {:g} {:g}] ", q->xmin, q->r, q->g, q->b, q->a);
				}
		EXPECT_EQ(drawn, expected) << "frame " << frame << ": no time passed, no move";
	}
}

class Lettering : public ScreenTest
{
protected:
	// Outline and fill glyphs for A (fill 15 wide) and B (fill 9 wide), small
	// ones for A (fill 7 wide); the digit fonts with glyphs 0-9 of width 8,
	// 5 and 6; level-title glyphs of heights 20 and 24.
	void SetUp() override
	{
		ScreenTest::SetUp();
		std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps = {{"GTOL065", SolidPatch(15, 20)},
			{"GTFN065", SolidPatch(15, 20)}, {"GTOL066", SolidPatch(9, 20)}, {"GTFN066", SolidPatch(9, 20)},
			{"4GTOL065", SolidPatch(7, 10)}, {"4GTFN065", SolidPatch(7, 10)}, {"LTFNT065", SolidPatch(8, 20)},
			{"LTFNT066", SolidPatch(8, 24)}};
		for (int d = 0; d < 10; d++)
		{
			lumps.emplace_back(fmt::format("STTNUM{}", d), SolidPatch(8, 11 + d));
			lumps.emplace_back(fmt::format("PINGN{}", d), SolidPatch(5, 7 + d));
			lumps.emplace_back(fmt::format("PRFN{}", d), SolidPatch(6, 9 + d));
		}
		AddLumps(lumps);
		UseMode(kMode320x200);
	}
	// The pictures of the batch as "WxH@x" each.
	static std::string Glyphs()
	{
		std::string text;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &cmd : list.cmds)
				if (const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd); q && q->patch)
					text += fmt::format("{}x{}@{:g}{} ", q->patch->width, q->patch->height, q->xmin,
						q->flip ? "f" : "");
		return text;
	}
};

TEST_F(Lettering, TitleCardWidthsAndCentres)
{
	struct Case
	{
		const char *text;
		bool small;
		int32_t width, centre;
	};
	const Case cases[] = {
		// A advances 10, B 4, anything else 10 (5 small).
		{"AB", false, 14, 7},
		{"FIRST\nAB", false, 14, 7},
		{"-A-", false, 30, 15},
		// The centre of the letters, counted from the line start.
		{"--AB", false, 34, 27},
		{"AB--", false, 34, 7},
		{"A", true, 4, 2},
		{"A A", true, 13, 6},
		{"", false, 0, 0},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(V_TitleCardStringWidth(c.text, c.small), c.width) << c.text;
		EXPECT_EQ(V_CenteredTitleCardStringOffset(c.text, c.small), c.centre) << c.text;
	}
}

TEST_F(Lettering, TitleCardLettersFoldOpen)
{
	struct Case
	{
		bool boss;
		int32_t timer, threshold;
		const char *glyphs;
	};
	const Case cases[] = {
		// Fully open: outline then fill, at x - 2, advancing 10.
		{false, 0, 0, "15x20@8 15x20@8 9x20@18 9x20@18 "},
		// Opening angles capped at 450 degrees: full width.
		{false, 20, 30, "15x20@8 15x20@8 9x20@18 9x20@18 "},
		// Counted down to zero before the threshold: nothing more.
		{false, 1, 5, "15x20@10 15x20@10 "},
		// Past the threshold: sin(B) with B = (threshold - timer) x 41 + 450.
		{false, 3, 1, "15x20@14 15x20@14 9x20@19 9x20@19 "},
		// The boss variant: cos(threshold x 22.5 degrees); none past 3.
		{true, 5, 0, "15x20@8 15x20@8 9x20@18 9x20@18 "},
		{true, 5, 4, ""},
	};
	for (const Case &c : cases)
	{
		ClearTwodee();
		V_DrawTitleCardStringFixed(10 * FRACUNIT, 0, FRACUNIT, "AB", 0, c.boss, c.timer, c.threshold, false);
		EXPECT_EQ(Glyphs(), c.glyphs) << c.boss << " " << c.timer << " " << c.threshold;
	}
}

TEST_F(Lettering, NumberDrawers)
{
	V_DrawTallNum(100, 0, 0, -42);
	EXPECT_EQ(Glyphs(), "8x13@92 8x15@84 ") << "2 then 4, the sign dropped";
	ClearTwodee();
	V_DrawPaddedTallNum(100, 0, 0, 7, 3);
	EXPECT_EQ(Glyphs(), "8x18@92 8x11@84 8x11@76 ");
	ClearTwodee();
	V_DrawTallNum(100, 0, 0, 0);
	EXPECT_EQ(Glyphs(), "8x11@92 ");

	ClearTwodee();
	EXPECT_EQ(V_DrawPingNum(100 * FRACUNIT, 0, 0, 305, nullptr), 88 * FRACUNIT);
	EXPECT_EQ(Glyphs(), "5x12@96 5x7@92 5x10@88 ");

	ClearTwodee();
	V_DrawProfileNum(100, 0, 0, 7);
	EXPECT_EQ(Glyphs(), "6x16@95 6x9@90 6x9@85 ") << "0, 0 and 7";

	EXPECT_EQ(V_LevelNameHeight("ABA"), 24);
	EXPECT_EQ(V_LevelNameHeight("a "), 0) << "no glyph for a small a or a blank";
	EXPECT_EQ(V_LevelNameHeight(""), 0);
}

TEST_F(Lettering, FrameRateCounterColours)
{
	// The slash between the cap and the measured rate.
	AddLumps({{"FRAMESL", SolidPatch(4, 7)}});
	struct Case
	{
		int32_t fps;
		uint16_t colour; // 0: none
	};
	// A cap of 60: above 54 in Mint, below 30 in Raspberry.
	constexpr uint16_t kMint = 54, kRaspberry = 21;
	const Case cases[] = {{57, kMint}, {55, kMint}, {54, 0}, {30, 0}, {29, kRaspberry}};
	CV_StealthSet(&cv_fpscap, "60");
	for (const Case &c : cases)
	{
		SCR_ResetOverlays();
		precisetimer_t clock = {};
		static uint64_t now;
		now = 0;
		clock.now = [] { return now; };
		clock.frequency = 1000000;
		I_SetPreciseTimer(&clock);
		SCR_CalculateFPS();
		for (int frame = 0; frame < 17; frame++)
		{
			now += static_cast<uint64_t>(1000000 / c.fps);
			SCR_CalculateFPS();
		}
		I_SetPreciseTimer(nullptr);
		ClearTwodee();
		SCR_DisplayTicRate();
		const uint8_t *expected = c.colour ? R_GetTranslationColormap(TC_RAINBOW, c.colour, GTC_CACHE) : nullptr;
		ASSERT_FALSE(yrvo::g_2d.lists.empty());
		for (const auto &cmd : yrvo::g_2d.lists[0].cmds)
			EXPECT_EQ(std::get<yrvo::hwr2::Draw2dPatchQuad>(cmd).colormap, expected) << c.fps;
	}
	CV_StealthSet(&cv_fpscap, cv_fpscap.defaultvalue);
}

} // namespace

} // namespace unity_screen_v_draw_test
