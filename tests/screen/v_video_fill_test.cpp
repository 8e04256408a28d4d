// Fills and screen effects as the batch records them: solid rectangles,
// fades, the diagonal, flat tiling, prompt boxes and the colormap fade.
#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

#include "core/z_zone.h"
#include "render/colour_test_util.h"
#include "render/r_data.h"
#include "hud/st_stuff.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"

namespace unity_screen_v_video_fill_test
{

using yrvo::test::ClearTwodee;
using yrvo::test::PrintCommands;

namespace
{

constexpr int32_t kMode320x200 = 17, kMode640x400 = 15, kMode1920x1080 = 1;

class Fills : public ScreenTest
{
protected:
	// A mode with the test palette loaded: colour i is (i, 255 - i, 37 i mod 256).
	void UsePaletteMode(int32_t mode)
	{
		AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}});
		UseMode(mode);
		LoadPalette("PLAYPAL");
	}

	// The vertices of the batch's runs: "x,y u,v" each.
	static std::string Vertices()
	{
		std::string text;
		for (const auto &list : yrvo::g_2d.lists)
			for (const auto &v : list.vertices)
				text += fmt::format("{:g},{:g} {:g},{:g}; ", v.x, v.y, v.u, v.v);
		return text;
	}
};

TEST_F(Fills, SolidRectangles)
{
	UsePaletteMode(kMode320x200);
	struct Case
	{
		int32_t x, y, w, h, c;
		const char *quad; // "" for nothing drawn
	};
	const Case cases[] = {
		{10, 20, 30, 40, 0, "quad v0 untextured rect 10 20 40 60 rgba 0 1 0 1 alpha\n"},
		// The colour is the low byte; the translucency comes from the flags.
		{10, 20, 30, 40, 0x100 | static_cast<int32_t>(V_50TRANS),
			"quad v0 untextured rect 10 20 40 60 rgba 0 1 0 0.5 alpha\n"},
		// Partly off the top left: cut to the screen.
		{-5, -10, 20, 30, 0, "quad v0 untextured rect 0 0 15 20 rgba 0 1 0 1 alpha\n"},
		// Past the bottom right: cut at the edges.
		{300, 190, 50, 50, 0, "quad v0 untextured rect 300 190 320 200 rgba 0 1 0 1 alpha\n"},
		{320, 0, 10, 10, 0, ""},
		{0, 200, 10, 10, 0, ""},
		{-10, 0, 10, 10, 0, ""},
		{0, 0, 10, 10, static_cast<int32_t>(0xD0000), ""},
	};
	for (const Case &c : cases)
	{
		ClearTwodee();
		V_DrawFill(c.x, c.y, c.w, c.h, c.c);
		EXPECT_EQ(PrintCommands(), c.quad) << c.x << " " << c.y << " " << c.w << " " << c.h << " " << std::hex << c.c;
	}

	yrvo::test::UseHudFade(0, FRACUNIT);
	ClearTwodee();
	V_DrawFill(0, 0, 10, 10, static_cast<int32_t>(V_HUDTRANS));
	EXPECT_EQ(PrintCommands(), "") << "the HUD is switched off";
}

TEST_F(Fills, TheWholeScreenAndScaledRectangles)
{
	UsePaletteMode(kMode1920x1080);
	V_DrawFill(0, 0, 320, 200, 0);
	// One unit short: scaled by 5 and centred instead.
	V_DrawFill(0, 0, 320, 199, 0);
	V_DrawFill(0, 0, 10, 10, static_cast<int32_t>(V_SNAPTOLEFT | V_SNAPTOTOP));
	V_DrawFill(3, 4, 5, 6, static_cast<int32_t>(V_NOSCALESTART));
	EXPECT_EQ(PrintCommands(),
		"quad v0 untextured rect 0 0 1920 1080 rgba 0 1 0 1 alpha\n"
		"quad v4 untextured rect 160 40 1760 1035 rgba 0 1 0 1 alpha\n"
		"quad v8 untextured rect 0 0 50 50 rgba 0 1 0 1 alpha\n"
		"quad v12 untextured rect 3 4 8 10 rgba 0 1 0 1 alpha\n");
}

TEST_F(Fills, TheClipRectangleCutsFills)
{
	UsePaletteMode(kMode320x200);
	V_SetClipRect(20 * FRACUNIT, 20 * FRACUNIT, 30 * FRACUNIT, 30 * FRACUNIT, 0);
	V_DrawFill(0, 0, 40, 40, 0);
	// Not overlapping: drawn with no size.
	V_DrawFill(100, 100, 10, 10, 0);
	EXPECT_EQ(PrintCommands(),
		"quad v0 untextured rect 20 20 40 40 rgba 0 1 0 1 alpha\n"
		"quad v4 untextured rect 100 100 100 100 rgba 0 1 0 1 alpha\n");
}

TEST_F(Fills, FadesTowardAColourOrDarkening)
{
	UsePaletteMode(kMode640x400);
	struct Case
	{
		uint16_t colour;
		int32_t strength;
		const char *colouring; // "rgba ... blend"
	};
	const Case cases[] = {
		{0, 5, "rgba 0 1 0 0.498039 alpha"},
		// Strength is capped at 10 for colours.
		{0, 12, "rgba 0 1 0 1 alpha"},
		{255, 0, "rgba 1 0 0.858824 0 alpha"},
		// Darkening takes red away first, then green, then blue.
		{0xFF00, 10, "rgba 0.967742 0 0 1 reversesubtractive"},
		{0xFF00, 16, "rgba 1 0.548387 0 1 reversesubtractive"},
		{0xFF00, 25, "rgba 1 1 0.419355 1 reversesubtractive"},
		{0xFF00, 31, "rgba 1 1 1 1 reversesubtractive"},
		{0xFF00, 87, "rgba 1 1 1 1 reversesubtractive"},
		// The screen fade keeps the low byte of the strength.
		{0xFF00, 256 + 16, "rgba 1 0.548387 0 1 reversesubtractive"},
	};
	for (const Case &c : cases)
	{
		ClearTwodee();
		V_DrawFadeScreen(c.colour, c.strength);
		EXPECT_EQ(PrintCommands(), fmt::format("quad v0 untextured rect 0 0 640 400 {}\n", c.colouring))
			<< c.colour << " " << c.strength;
	}

	ClearTwodee();
	V_DrawFadeFill(10, 10, 20, 20, 0, 0xFF00, 16);
	V_DrawFadeFill(-10, 10, 20, 20, 0, 0, 10);
	EXPECT_EQ(PrintCommands(),
		"quad v0 untextured rect 20 20 60 60 rgba 1 0.548387 0 1 reversesubtractive\n"
		"quad v4 untextured rect 0 20 20 60 rgba 0 1 0 1 alpha\n");
}

TEST_F(Fills, DiagonalsAreCutAtTheTopAndLeft)
{
	UsePaletteMode(kMode320x200);
	struct Case
	{
		int32_t x, y, wh;
		const char *vertices; // "" for nothing drawn
	};
	const Case cases[] = {
		{10, 20, 8, "10,20 0,0; 18,28 0,0; 10,28 0,0; "},
		// Above the screen: the leg shortens and the corner moves down.
		{10, -5, 20, "10,0 0,0; 25,15 0,0; 10,15 0,0; "},
		// Left of the screen: the corner moves right; the leg stays.
		{-8, 0, 20, "0,0 0,0; 20,20 0,0; 0,20 0,0; "},
		{-20, 0, 20, ""},
		{0, -20, 20, ""},
		{320, 0, 20, ""},
	};
	for (const Case &c : cases)
	{
		ClearTwodee();
		V_DrawDiag(c.x, c.y, c.wh, 0);
		EXPECT_EQ(Vertices(), c.vertices) << c.x << " " << c.y;
		if (*c.vertices)
		{
			EXPECT_EQ(PrintCommands(), "run i0 v0 n3 alpha\n");
		}
	}
}

TEST_F(Fills, FlatsTileByTheSideOfTheirTexture)
{
	AddLumps({{"FLAT64", yrvo::fixtures::Bytes(4096, 7)}, {"FLAT22", yrvo::fixtures::Bytes(512, 7)},
		{"FLATBAD", yrvo::fixtures::Bytes(300, 7)}});
	UseMode(kMode640x400);
	const auto lump = [](const char *name) { return static_cast<int32_t>(W_GetNumForName(name)); };
	V_DrawFlatFill(0, 0, 128, 64, lump("FLAT64"));
	EXPECT_EQ(Vertices(), "0,0 0,0; 256,0 2,0; 256,128 2,1; 0,0 0,0; 256,128 2,1; 0,128 0,1; ");
	EXPECT_EQ(PrintCommands(), fmt::format("run i0 v0 n6 alpha flat {}\n", lump("FLAT64")));

	// 512 bytes make a texture of side 22: the tiles repeat at 22 units too.
	ClearTwodee();
	V_DrawFlatFill(0, 0, 44, 11, lump("FLAT22"));
	EXPECT_EQ(Vertices(), "0,0 0,0; 88,0 2,0; 88,22 2,0.5; 0,0 0,0; 88,22 2,0.5; 0,22 0,0.5; ");

	// No square texture, no renderer: nothing.
	ClearTwodee();
	V_DrawFlatFill(0, 0, 44, 11, lump("FLATBAD"));
	yrvo::test::UseRenderMode(render_none);
	V_DrawFlatFill(0, 0, 44, 11, lump("FLAT64"));
	V_EncoreInvertScreen();
	V_DrawFill(0, 0, 10, 10, 0);
	EXPECT_EQ(PrintCommands(), "");
}

TEST_F(Fills, ConsoleAndPromptBackgrounds)
{
	UsePaletteMode(kMode640x400);
	V_DrawFadeConsBack(100);
	V_EncoreInvertScreen();
	// A palette colour band 8 and 13 units high over the full width.
	V_DrawPromptBack(-8, 256 + 255);
	V_DrawPromptBack(2, 256);
	// The console colour (index 1, Black): 8 units are 16 pixels at scale 2.
	V_DrawPromptBack(-8, 1);
	V_DrawFillConsoleMap(10, 10, 5, 5, 0);
	EXPECT_EQ(PrintCommands(),
		"quad v0 untextured rect 0 0 640 100 rgba 0.501961 0.501961 0.501961 0.5 alpha\n"
		"quad v4 untextured rect 0 0 640 400 rgba 1 1 1 1 invert\n"
		"quad v8 untextured rect 0 384 640 400 rgba 1 0 0.858824 1 alpha\n"
		"quad v12 untextured rect 0 374 640 400 rgba 0 1 0 1 alpha\n"
		"quad v16 untextured rect 0 384 640 400 rgba 0.501961 0.501961 0.501961 0.501961 alpha\n"
		"quad v20 untextured rect 20 20 30 30 rgba 0.501961 0.501961 0.501961 0.5 alpha\n");
	EXPECT_EQ(V_ConsoleColour(0), 0xFFFFFF00u);
	EXPECT_EQ(V_ConsoleColour(18), 0xF570A500u);
	EXPECT_EQ(V_ConsoleColour(19), 0x00800000u) << "past the table: green";
	EXPECT_EQ(V_ConsoleColour(-1), 0x00800000u);
}

TEST_F(Fills, CustomFadeMapsAreBoundedAndMayBeMissing)
{
	// A short map: rows it lacks leave colours alone.
	yrvo::fixtures::Bytes shortmap(300);
	for (std::size_t i = 0; i < shortmap.size(); i++)
		shortmap[i] = static_cast<uint8_t>(255 - (i & 0xFF));
	AddLumps({{"FADEMAP0", shortmap}});
	UseMode(kMode320x200);
	const auto fill = [](uint8_t value) { std::memset(screens[0], value, vid.pitch * vid.height); };

	fill(10);
	V_DrawCustomFadeScreen("FADEMAP0", 0);
	EXPECT_EQ(screens[0][0], 245);
	EXPECT_EQ(screens[0][vid.pitch * vid.height - 1], 245);
	fill(10);
	V_DrawCustomFadeScreen("FADEMAP0", 1);
	EXPECT_EQ(screens[0][0], 245) << "row 1 starts at byte 256";
	fill(100);
	V_DrawCustomFadeScreen("FADEMAP0", 1);
	EXPECT_EQ(screens[0][0], 100) << "entry 356 is past the lump";
	fill(40);
	V_DrawCustomFadeScreen("FADEMAP0", 1);
	EXPECT_EQ(screens[0][0], 255 - ((256 + 40) & 0xFF));
	fill(10);
	V_DrawCustomFadeScreen("FADEMAP0", 500);
	EXPECT_EQ(screens[0][0], 10) << "the strength is clamped to 31";

	fill(10);
	std::string warned = yrvo::test::Captured([] {
		V_DrawCustomFadeScreen("NOSUCHFD", 3);
		V_DrawCustomFadeScreen("NOSUCHFD", 3);
		V_DrawCustomFadeScreen(nullptr, 3);
	});
	EXPECT_EQ(screens[0][0], 10);
	EXPECT_EQ(warned, "WARNING: Fade map NOSUCHFD not found\n") << "once per name";
}

TEST_F(Fills, TapeNoiseBarsKeepTheirSizeOnTallScreens)
{
	// Translucency table L maps row r, column c to 3r + 5c + L: the plain rows
	// go through 3 * 19 + 9, rows in both bars through 3 * 29 + 5.
	AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}});
	LoadPalette("PLAYPAL");
	ASSERT_NE(AddArchive("tables.wad", colourtest::ColourTables().Build()), INT16_MAX);
	R_InitTranslucencyTables();
	// Scale 8: bars of 256 rows, which no byte holds.
	UseMode(kMode320x200);
	SCR_SetScreenSize(2560, 1600);
	SCR_Recalc();
	ASSERT_EQ(vid.dupy, 8);
	for (int32_t y = 0; y < vid.height; y++)
		for (int32_t x = 0; x < vid.width; x++)
			screens[0][static_cast<std::size_t>(y) * vid.pitch + static_cast<std::size_t>(x)] = static_cast<uint8_t>(
				x % 251);
	yrvo::test::UseFrameTics(FRACUNIT);
	V_DrawVhsEffect(false);

	// The source column a pixel of the row came from, relative to its own, for
	// the map's constant; the one offset of the row's middle, or 999.
	const auto offset = [](int32_t y, int32_t constant) {
		std::set<int32_t> offsets;
		for (int32_t x = 1000; x < 1100; x++)
		{
			const uint8_t out = screens[0][static_cast<std::size_t>(y) * vid.pitch + static_cast<std::size_t>(x)];
			const int32_t source = ((out - constant) * 205) & 0xFF; // 205 undoes the factor 5
			offsets.insert(((source - x) % 251 + 251 + 125) % 251 - 125);
		}
		return offsets.size() == 1 ? *offsets.begin() : 999;
	};
	// Row 120 lies in the rising bar (from -14, pushed right by 61) and the
	// falling one (from 8, pulled back by 28), plus up to 15 of noise.
	const int32_t bars = offset(120, 92);
	EXPECT_GE(bars, 33);
	EXPECT_LT(bars, 33 + 16);
	const int32_t plain = offset(1000, 66);
	EXPECT_GE(plain, 0);
	EXPECT_LT(plain, 16);
}

TEST_F(Fills, BlocksCopyIntoAScreen)
{
	UseMode(kMode320x200);
	const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
	V_DrawBlock(317, 198, 1, 3, 2, block);
	EXPECT_EQ(screens[1][198 * 320 + 317], 1);
	EXPECT_EQ(screens[1][199 * 320 + 319], 6);
	EXPECT_EXIT(V_DrawBlock(318, 0, 0, 3, 1, block), testing::ExitedWithCode(255), "Bad V_DrawBlock");
	EXPECT_EXIT(V_DrawBlock(0, 0, 5, 1, 1, block), testing::ExitedWithCode(255), "Bad V_DrawBlock");
}

TEST_F(Fills, PicturesCoverTheScreen)
{
	UseMode(kMode640x400);
	patch_t picture = Picture(200, 150);
	V_DrawPatchFill(&picture);
	// Each copy is 400 x 300 pixels: two across, two down.
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 200x150 rect 0 0 400 300 rgba 1 1 1 1 alpha\n"
		"quad v4 patch 200x150 rect 0 300 400 600 rgba 1 1 1 1 alpha\n"
		"quad v8 patch 200x150 rect 400 0 800 300 rgba 1 1 1 1 alpha\n"
		"quad v12 patch 200x150 rect 400 300 800 600 rgba 1 1 1 1 alpha\n");
}

} // namespace

} // namespace unity_screen_v_video_fill_test
