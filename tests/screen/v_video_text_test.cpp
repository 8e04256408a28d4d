// Fonts and text: measures, the text drawer's codes and right limit, button
// glyphs, monospacing, word wrapping and the aligned wrappers.
#include <gtest/gtest.h>

#include <cstring>

#include "console/console.h"
#include "core/calltrace.h"
#include "core/z_zone.h"
#include "hud/hu_stuff.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"

namespace unity_screen_v_video_text_test
{

using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

namespace
{

constexpr int32_t kMode320x200 = 17, kMode1920x1080 = 1;

class TextDrawing : public ScreenTest
{
protected:
	// Glyph lumps of width w, 8 rows of colour 1 each.
	static yrvo::fixtures::Bytes Glyph(int32_t w, int32_t h = 8)
	{
		yrvo::fixtures::IndexedPicture picture;
		picture.width = w;
		picture.height = h;
		picture.pixels.assign(static_cast<std::size_t>(w * h), 1);
		return yrvo::fixtures::PatchLump(picture);
	}

	// The HUD font (0) with A, B and C 6, 7 and 5 wide, the thin font (2)
	// with an A 3 wide, and a mode of 320 x 200.
	void SetUp() override
	{
		ScreenTest::SetUp();
		AddLumps({{"STCFN065", Glyph(6)}, {"STCFN066", Glyph(7)}, {"STCFN067", Glyph(5)}, {"TNYFN065", Glyph(3)}});
		UseMode(kMode320x200);
	}

	static fixed16_t Width(const char *text, uint32_t flags = 0, int32_t font = 0)
	{
		return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, font, text);
	}

	static void Draw(fixed16_t x, fixed16_t y, uint32_t flags, const char *text, int32_t font = 0)
	{
		V_DrawStringScaled(x, y, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, font, text);
	}

	static std::string Wrapped(fixed16_t w, const char *text)
	{
		char *wrapped = V_ScaledWordWrap(w, FRACUNIT, FRACUNIT, FRACUNIT, 0, 0, text);
		std::string result = wrapped;
		Z_Free(wrapped);
		return result;
	}
};

TEST_F(TextDrawing, FontSpecifications)
{
	struct Case
	{
		int32_t font;
		uint32_t flags;
		fontspec_t spec;
	};
	const Case cases[] = {
		{0, 0, {0, 4, 12, fontdim_t::kBunched, 2}},
		{0, V_MONOSPACE, {8, 8, 12, fontdim_t::kCentered, 2}},
		{1, V_6WIDTHSPACE, {0, 6, 12, fontdim_t::kMenu, 1}},
		{2, V_OLDSPACING, {5, 2, 12, fontdim_t::kFixed, 0}},
		{19, V_MONOSPACE, {5, 5, 12, fontdim_t::kFixed, 0}},
		{3, 0, {6, 6, 12, fontdim_t::kFixed, 0}},
		{4, V_MONOSPACE, {0, 0, 12, fontdim_t::kFile, 0}},
		{15, 0, {0, 17, 33, fontdim_t::kBunched, 0}},
		{17, V_MONOSPACE, {12, 12, 12, fontdim_t::kFixed, 0}},
		{21, 0, {0, 10, 56, fontdim_t::kLSTitle, 0}},
		{24, 0, {0, 3, 10, fontdim_t::kBunched, 0}},
		// Fonts 7-14, 18 and any number outside the table share one set.
		{11, V_OLDSPACING, {8, 4, 12, fontdim_t::kCentered, 0}},
		{99, 0, {0, 4, 12, fontdim_t::kVariable, 0}},
		{-1, V_6WIDTHSPACE, {0, 6, 12, fontdim_t::kVariable, 0}},
	};
	for (const Case &c : cases)
	{
		fontspec_t spec;
		V_GetFontSpecification(c.font, c.flags, &spec);
		EXPECT_EQ(spec.chw, c.spec.chw) << c.font << " " << std::hex << c.flags;
		EXPECT_EQ(spec.spacew, c.spec.spacew) << c.font << " " << std::hex << c.flags;
		EXPECT_EQ(spec.lfh, c.spec.lfh) << c.font;
		EXPECT_EQ(spec.dimfunc, c.spec.dimfunc) << c.font << " " << std::hex << c.flags;
		EXPECT_EQ(spec.button_yofs, c.spec.button_yofs) << c.font;
	}
}

TEST_F(TextDrawing, WidthsOfLinesButtonsAndMissingGlyphs)
{
	struct Case
	{
		const char *text;
		uint32_t flags;
		fixed16_t width;
	};
	const Case cases[] = {
		// A (6, advancing 5), then B's right edge at 12; the second line is narrower.
		{"AB\nC", 0, 12 * FRACUNIT},
		{"C\nAB", 0, 12 * FRACUNIT},
		// Lower case falls back to upper; a space advances 4.
		{"a b", 0, 16 * FRACUNIT},
		// Colour codes and the dance take no room; a button its table width.
		{"\x82"
		 "A\x02",
			0, 6 * FRACUNIT},
		{"\xBA"
		 "A",
			0, 16 * FRACUNIT},
		{"\xB4", 0, 14 * FRACUNIT},
		{"\x95\x96", 0, 0},
		// Monospaced: the cells.
		{"AB", V_MONOSPACE, 16 * FRACUNIT},
		{"", 0, 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Width(c.text, c.flags), c.width) << c.text;
	EXPECT_EQ(V_StringScaledWidth(FRACUNIT / 2, FRACUNIT, FRACUNIT, 0, 0, "AB"), 6 * FRACUNIT);
}

TEST_F(TextDrawing, TheDrawerPlacesGlyphsAndCutsAtTheRightLimit)
{
	Draw(10 * FRACUNIT, 20 * FRACUNIT, 0, "AB C");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 10 20 16 28 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 7x8 rect 15 20 22 28 rgba 1 1 1 1 alpha\n"
		"quad v8 patch 5x8 rect 25 20 30 28 rgba 1 1 1 1 alpha\n");

	// The pen passes 320 after two glyphs; the next line draws again.
	ClearTwodee();
	Draw(310 * FRACUNIT, 0, 0, "AAAA\nA");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 310 0 316 8 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 6x8 rect 315 0 321 8 rgba 1 1 1 1 alpha\n"
		"quad v8 patch 6x8 rect 310 12 316 20 rgba 1 1 1 1 alpha\n");

	// A line below the screen ends the text.
	ClearTwodee();
	Draw(0, 190 * FRACUNIT, 0, "A\nA\nA");
	EXPECT_EQ(PrintCommands(), "quad v0 patch 6x8 rect 0 190 6 198 rgba 1 1 1 1 alpha\n");
}

TEST_F(TextDrawing, ColourCodesPickMapsUnlessTheCallerGaveOne)
{
	Draw(0, 0, 0,
		"A\x82"
		"A\x80"
		"A");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 0 0 6 8 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 6x8 rect 5 0 11 8 rgba 1 1 1 1 alpha colormap\n"
		"quad v8 patch 6x8 rect 10 0 16 8 rgba 1 1 1 1 alpha\n");
	ClearTwodee();
	const uint8_t remap[256] = {};
	V_DrawStringScaled(0, 0, FRACUNIT, FRACUNIT, FRACUNIT, 0, remap, 0,
		"\x80"
		"A");
	EXPECT_EQ(PrintCommands(), "quad v0 patch 6x8 rect 0 0 6 8 rgba 1 1 1 1 alpha colormap\n");
	EXPECT_EQ(V_GetStringColormap(V_YELLOWMAP), yellowmap);
	EXPECT_EQ(V_GetStringColormap(V_TANMAP), tanmap);
	EXPECT_EQ(V_GetStringColormap(0), nullptr);
}

// The button bytes reach the HUD's button drawer (the hook) with the glyph's
// place, kind, glyph set and pressed state (-1: animated).
TEST_F(TextDrawing, ButtonBytesDrawTheirButtons)
{
	static std::string calls;
	v_hooks_t recording = v_hooks;
	recording.draw_button = [](fixed16_t x, fixed16_t y, uint32_t flags, int32_t button, int32_t version,
								int32_t pressed) {
		calls += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) + " " +
			std::to_string(version) + " " + std::to_string(flags) + " " + std::to_string(pressed);
	};
	yrvo::test::Scoped<v_hooks_t> hooks(v_hooks, recording);
	struct Case
	{
		const char *text;
		const char *call;
		std::size_t quads;
	};
	const Case cases[] = {
		// The a button: shifted left 2, raised 1 + the font's 2; advance 9.
		{"\xBA"
		 "A",
			"-131072 -196608 0 1 0 0", 1},
		{"\x9A", "-131072 -196608 0 1 0 1", 0},
		{"\xAA", "-131072 -196608 0 1 0 -1", 0},
		// Up is raised 3 + 2.
		{"\xB9", "0 -196608 6 1 0 0", 0},
		{"\xB0", "0 -327680 9 1 0 0", 0},
		{"\x95\x96", "", 0},
	};
	for (const Case &c : cases)
	{
		ClearTwodee();
		calls.clear();
		Draw(0, 0, 0, c.text);
		EXPECT_EQ(calls, c.call) << c.text;
		EXPECT_EQ(yrvo::g_2d.lists.empty() ? 0 : yrvo::g_2d.lists[0].cmds.size(), c.quads) << c.text;
	}
	// The glyph after the a button starts 9 units on.
	ClearTwodee();
	Draw(0, 0, 0,
		"\xBA"
		"A");
	EXPECT_EQ(PrintCommands(), "quad v0 patch 6x8 rect 9 0 15 8 rgba 1 1 1 1 alpha\n");
}

TEST_F(TextDrawing, MonospacedGlyphsAreCentredInTheirCells)
{
	Draw(0, 0, V_MONOSPACE, "A C");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 1 0 7 8 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 5x8 rect 18 0 23 8 rgba 1 1 1 1 alpha\n");
}

TEST_F(TextDrawing, EveryGlyphIsSnappedSlidAndFadedAsOnePictureWouldBe)
{
	// On 1920 x 1080 (5 pixels a unit) the right edge is 320 pixels out and
	// half faded in the text slides in by 480 more; the height is centred.
	UseMode(kMode1920x1080);
	yrvo::test::UseHudFade(10, FRACUNIT / 2);
	Draw(10 * FRACUNIT, 20 * FRACUNIT, V_SNAPTORIGHT | V_SLIDEIN | V_30TRANS | V_ADD, "AB");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 850 140 880 180 rgba 1 1 1 0.7 additive\n"
		"quad v4 patch 7x8 rect 875 140 910 180 rgba 1 1 1 0.7 additive\n");

	// Placed in pixels (A advancing 30 less one), nothing moves them; the clip
	// rectangle reaches each glyph.
	ClearTwodee();
	V_SetClipRect(0, 0, 100, 100, V_NOSCALESTART);
	Draw(10 * FRACUNIT, 20 * FRACUNIT, V_NOSCALESTART | V_SNAPTORIGHT | V_SLIDEIN, "AB");
	V_ClearClipRect();
	yrvo::test::UseHudFade(10, FRACUNIT);
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 10 20 40 60 rgba 1 1 1 1 alpha clip 0 100 0 100\n"
		"quad v4 patch 7x8 rect 39 20 74 60 rgba 1 1 1 1 alpha clip 0 100 0 100\n");
}

TEST_F(TextDrawing, WordWrap)
{
	struct Case
	{
		fixed16_t w;
		const char *text, *wrapped;
	};
	const Case cases[] = {
		{12 * FRACUNIT, "AB AB", "AB\nAB"},
		{100 * FRACUNIT, "AB AB", "AB AB"},
		// No space on the line: the break goes before the glyph that passes.
		{12 * FRACUNIT, "ABC", "AB\nC"},
		// Narrower than a glyph: each glyph on its own line, past the first 8 spare bytes.
		{FRACUNIT, "AAAAAAAAAAAA", "A\nA\nA\nA\nA\nA\nA\nA\nA\nA\nA\nA"},
		{12 * FRACUNIT, "AB\nABC AB", "AB\nAB\nC\nAB"},
		{12 * FRACUNIT,
			"\x82"
			"AB"
			"\x80"
			"AB",
			"\x82"
			"AB"
			"\x80"
			"\nAB"},
		{12 * FRACUNIT, "", ""},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Wrapped(c.w, c.text), c.wrapped) << c.text;
}

TEST_F(TextDrawing, AlignedWrappersMeasureWithTheFontTheyDraw)
{
	struct Case
	{
		void (*draw)(fixed16_t, fixed16_t, uint32_t, const char *);
		const char *quad;
	};
	// "A" is 6 wide in the HUD font and 3 in the thin font.
	const Case cases[] = {
		{V_DrawCenteredStringAtFixed, "quad v0 patch 3x8 rect 99 0 102 8 rgba 1 1 1 1 alpha\n"},
		{V_DrawCenteredThinStringAtFixed, "quad v0 patch 6x8 rect 97 0 103 8 rgba 1 1 1 1 alpha\n"},
		{V_DrawRightAlignedStringAtFixed, "quad v0 patch 6x8 rect 94 0 100 8 rgba 1 1 1 1 alpha\n"},
		{V_DrawRightAlignedThinStringAtFixed, "quad v0 patch 3x8 rect 97 0 100 8 rgba 1 1 1 1 alpha\n"},
	};
	for (const Case &c : cases)
	{
		ClearTwodee();
		c.draw(100 * FRACUNIT, 0, 0, "A");
		EXPECT_EQ(PrintCommands(), c.quad);
	}
	ClearTwodee();
	V_DrawCenteredString(100, 0, 0, "AB");
	V_DrawRightAlignedSmallString(100, 50, 0, "AB");
	V_DrawCenteredThinString(100, 100, 0, "A");
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 94 0 100 8 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 7x8 rect 99 0 106 8 rgba 1 1 1 1 alpha\n"
		"quad v8 patch 6x8 rect 94 50 97 54 rgba 1 1 1 1 alpha\n"
		"quad v12 patch 7x8 rect 96 50 99 54 rgba 1 1 1 1 alpha\n"
		"quad v16 patch 3x8 rect 99 100 102 108 rgba 1 1 1 1 alpha\n");
}

TEST_F(TextDrawing, SingleCharacters)
{
	V_DrawCharacter(10, 20, 'a', false);
	V_DrawCharacter(10, 20, 'a' | static_cast<int32_t>(V_YELLOWMAP), true);
	V_DrawChatCharacter(0, 0, 'C', true, nullptr);
	V_DrawCharacter(0, 0, 'z', false);
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 6x8 rect 10 20 16 28 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 6x8 rect 10 20 16 28 rgba 1 1 1 1 alpha colormap\n"
		"quad v8 patch 5x8 rect 0 0 2 4 rgba 1 1 1 1 alpha\n");
}

} // namespace

} // namespace unity_screen_v_video_text_test
