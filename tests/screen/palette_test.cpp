// Palettes: the lump choice, short lumps, sub-palettes, linear and shown
// palettes, the colour cube from its settings, the colour lookup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "render/r_draw.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"
#include "resources/p_mapheader.h"

namespace unity_screen_palette_test
{

using ::testing::HasSubstr;
using yrvo::fixtures::Bytes;
using yrvo::test::Captured;

namespace
{

// Sub-palette k: colour i is (i, 255 - i, k * 40).
Bytes Palettes(int count)
{
	// One sub-palette is 256 colours of three bytes, so 768 bytes, and two make 1536. Red and
	// green tell the colour's index and blue tells the sub-palette: colour 200 of sub-palette 1 is
	// (200, 55, 40). Blue stays distinct up to k = 6 (240); k = 7 would wrap from 280 to 24.
	Bytes bytes;
	for (int k = 0; k < count; k++)
		for (int i = 0; i < 256; i++)
			bytes.insert(bytes.end(),
				{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(k * 40)});
	return bytes;
}

// TearDown puts these back to their defaults. A test that changes another setting must add it
// here, or the value leaks into the tests that run after it.
consvar_t *const kCubeSettings[] = {&cv_globalgamma, &cv_globalsaturation, &cv_rhue, &cv_yhue, &cv_ghue, &cv_chue,
	&cv_bhue, &cv_mhue, &cv_rgamma, &cv_ygamma, &cv_ggamma, &cv_cgamma, &cv_bgamma, &cv_mgamma, &cv_rsaturation,
	&cv_ysaturation, &cv_gsaturation, &cv_csaturation, &cv_bsaturation, &cv_msaturation, &cv_palette, &cv_palettenum};

// Fixture for tests that load palettes from small archives and look at the engine's global palette
// state. Lumps come from AddLumps; tests of the colour cube must also call ReadConfiguration
// before they change a setting.
class Palette : public ScreenTest
{
protected:
	// "palette" and "palettenum" are cheats.
	Palette() { CV_Set(&cv_cheats, "On"); }
	void TearDown() override
	{
		// ReadConfiguration leaves the configuration marked as loaded. Unless that is undone,
		// SettingsActOnlyAfterTheConfiguration would depend on which tests ran before it.
		M_ResetConfigLoaded();
		for (consvar_t *var : kCubeSettings)
			CV_StealthSet(var, var->defaultvalue);
		// Undoes the constructor, after the loop has restored the two cheat settings.
		CV_Set(&cv_cheats, "Off");
		ScreenTest::TearDown();
	}

	// Goes through CV_Set, so the setting's change takes effect and the cube is rebuilt once the
	// configuration is read. What that prints is returned instead of cluttering the test output.
	static std::string Set(consvar_t &var, const char *value)
	{
		return Captured([&] { CV_Set(&var, value); });
	}

	// Each index is 0 or 1 and picks a corner of the cube: (1, 0, 0) is pure red, (1, 1, 0)
	// yellow. The three floats are the colour that corner is turned into, with 1 as full
	// brightness.
	static std::vector<float> CornerOf(int r, int g, int b)
	{
		return {Cubepal[r][g][b][0], Cubepal[r][g][b][1], Cubepal[r][g][b][2]};
	}
};

// Compares component by component, because the corners are results of float arithmetic. The
// tolerance of 0.00001 is far below one colour step, 1/255 or about 0.004.
MATCHER_P(Near, expected, "")
{
	// Must come before the loop, which indexes both vectors by the length of arg.
	if (arg.size() != expected.size())
		return false;
	for (std::size_t i = 0; i < arg.size(); i++)
		if (std::fabs(arg[i] - expected[i]) > 1e-5f)
			return false;
	return true;
}

TEST_F(Palette, PaletteNamesOfMapNumbers)
{
	// Map numbers count palettes from 1 and lump names from 0, so 42 gives PAL0041. Zero means no
	// palette of its own, and numbers above 10000 have no four-digit name; both give PLAYPAL.
	const std::pair<uint16_t, const char *> cases[] = {{0, "PLAYPAL"}, {1, "PAL0000"}, {42, "PAL0041"},
		{10000, "PAL9999"}, {10001, "PLAYPAL"}, {65535, "PLAYPAL"}};
	for (auto [number, name] : cases)
		EXPECT_STREQ(R_GetPalname(number), name) << number;
}

// The order of precedence is an existing lump named by the setting, then in a level the map's own
// palette (the encore one in encore), then PLAYPAL. A setting that names no lump is reported and
// skipped, so the choice goes on as if it were empty.
TEST_F(Palette, LumpChoice)
{
	// Map 1's header asks for palettes 5 and 9 (lumps PAL0004 and PAL0008).
	AddLumps({{"PLAYPAL", Palettes(1)}, {"PAL0004", Palettes(1)}, {"PAL0008", Palettes(1)}, {"OTHERPAL", Palettes(1)},
		{"VDL_LVLS", yrvo::fixtures::ToBytes("LEVEL MAP01\nPALETTE = 5\nENCOREPAL = 9\n")}});
	// The index counts from 0, while UseRound(1, ...) below means the same map counted from 1. If
	// the header had not been read, the level cases would fail for a misleading reason.
	ASSERT_EQ(G_MapNumber("MAP01"), 0);
	struct Case
	{
		const char *force; // "palette"
		gamestate_t state;
		bool encore;
		const char *lump;
		const char *warning;
	};
	const Case cases[] = {
		{"", GS_TITLESCREEN, false, "PLAYPAL", ""},
		{"", GS_LEVEL, false, "PAL0004", ""},
		{"", GS_LEVEL, true, "PAL0008", ""},
		{"OTHERPAL", GS_LEVEL, true, "OTHERPAL", ""},
		{"OTHERPAL", GS_TITLESCREEN, false, "OTHERPAL", ""},
		{"NOSUCH", GS_LEVEL, false, "PAL0004", "cv_palette NOSUCH lump does not exist\n"},
		{"NOSUCH", GS_TITLESCREEN, false, "PLAYPAL", "cv_palette NOSUCH lump does not exist\n"},
	};
	for (const Case &c : cases)
	{
		CV_StealthSet(&cv_palette, c.force);
		G_SetGamestate(c.state);
		yrvo::test::UseRound(1, c.encore);
		std::string lump;
		// Captured returns the printed text, so the chosen name leaves the lambda by reference.
		const std::string printed = Captured([&] { lump = GetPalette(); });
		EXPECT_EQ(lump, c.lump) << c.force << " " << c.state << " " << c.encore;
		EXPECT_THAT(printed, HasSubstr(c.warning));
		// HasSubstr with an empty string matches everything, so this line is what proves that the
		// quiet cases print nothing.
		EXPECT_EQ(printed.empty(), c.warning[0] == '\0') << printed;
	}
	// A level whose map number has no header takes the default palette.
	CV_StealthSet(&cv_palette, "");
	yrvo::test::UseRound(2, false);
	EXPECT_STREQ(GetPalette(), "PLAYPAL");
}

TEST_F(Palette, MasterLinearAndShownPalettes)
{
	AddLumps({{"PLAYPAL", Palettes(2)}});
	LoadPalette("PLAYPAL");
	// The size is in bytes: 2 x 256 x 3.
	EXPECT_EQ(currentPaletteSize, 1536u);
	EXPECT_EQ(V_SubPaletteCount(), 2u);
	EXPECT_FALSE(Cubeapply);
	EXPECT_EQ(pLocalPalette, pMasterPalette) << "no cube: the master palette is shown";
	// Sub-palettes lie one after another, 256 colours apart, so this is colour 200 of the second.
	// The lump holds no alpha; loading sets it to 255.
	const RGBA_t master = pMasterPalette[256 + 200];
	EXPECT_EQ((std::vector<int>{master.red, master.green, master.blue, master.alpha}),
		(std::vector<int>{200, 55, 40, 255}));
	// The expected value is cut off, not rounded: 55 gives about 8.73 and becomes 8, while 200
	// becomes 149 and 40 becomes 4. The exponent is the float 2.2 widened to double, to follow the
	// same arithmetic as the palette code.
	const auto linear = [](int c) { return static_cast<int>(std::pow(c / 255.0, double{2.2f}) * 255.0); };
	const RGBA_t lin = pGammaCorrectedPalette[256 + 200];
	EXPECT_EQ((std::vector<int>{lin.red, lin.green, lin.blue, lin.alpha}),
		(std::vector<int>{linear(200), linear(55), linear(40), 255}));
	// The ends of the range must survive the conversion: full stays 255 and zero stays 0.
	EXPECT_EQ(pGammaCorrectedPalette[255].red, 255);
	EXPECT_EQ(pGammaCorrectedPalette[0].red, 0);
}

TEST_F(Palette, ShortLumpsArePaddedWithBlack)
{
	struct Case
	{
		std::size_t bytes;
		std::size_t subpalettes;
		bool warns;
	};
	// The count of sub-palettes is rounded up and is at least one. 300 bytes are 100 colours in
	// one sub-palette, 1000 bytes need a second one, and an empty lump still gives one, all black.
	// Only the exact multiple of 768 loads without a warning.
	for (Case c : {Case{300, 1, true}, Case{1000, 2, true}, Case{1536, 2, false}, Case{0, 1, true}})
	{
		const Bytes full = Palettes(2);
		// Each pass adds another archive with the same lump name, so the test relies on the latest
		// one being found.
		AddLumps({{"PAL0000", Bytes(full.begin(), full.begin() + static_cast<long>(c.bytes))}});
		const std::string printed = Captured([] { LoadPalette("PAL0000"); });
		// This stays the size of the lump, without the padding.
		EXPECT_EQ(currentPaletteSize, c.bytes);
		// An assertion, not an expectation, since the loop below would read past the palette if
		// there were fewer sub-palettes.
		ASSERT_EQ(V_SubPaletteCount(), c.subpalettes) << c.bytes;
		EXPECT_EQ(printed.find("PAL0000") != std::string::npos, c.warns) << printed;
		// For 1000 bytes, whole is 333 and partial is 334. Colour 333 has only its red byte in the
		// lump, so neither check below applies to it; colours from 334 on must be black.
		const std::size_t whole = c.bytes / 3, partial = (c.bytes + 2) / 3;
		for (std::size_t i = 0; i < c.subpalettes * 256; i++)
		{
			const RGBA_t colour = pMasterPalette[i];
			const bool black = colour.red == 0 && colour.green == 0 && colour.blue == 0;
			if (i >= partial && !black)
				ADD_FAILURE() << c.bytes << " bytes: colour " << i << " is not black";
			if (i < whole && (colour.red != i % 256 || colour.green != 255 - i % 256))
				ADD_FAILURE() << c.bytes << " bytes: colour " << i << " is not the lump's";
		}
	}
}

TEST_F(Palette, MissingLumpsFallBack)
{
	// Without any palette: black, quietly (only tools and tests lack PLAYPAL).
	EXPECT_EQ(Captured([] { LoadPalette("PLAYPAL"); }), "");
	ASSERT_EQ(V_SubPaletteCount(), 1u);
	EXPECT_EQ(pMasterPalette[200].red, 0);
	// A map's palette number naming no lump: the default palette, with a warning.
	AddLumps({{"PLAYPAL", Palettes(1)}});
	// Only the name asked for is missing here; the red of 200 below shows that PLAYPAL's colours
	// were really loaded.
	EXPECT_THAT(Captured([] { LoadPalette("PAL0041"); }), HasSubstr("Palette lump PAL0041 not found; using PLAYPAL"));
	EXPECT_EQ(pMasterPalette[200].red, 200);
}

TEST_F(Palette, SubPaletteOutOfRangeShowsTheFirst)
{
	AddLumps({{"PLAYPAL", Palettes(1)}, {"PAL0001", Palettes(3)}});
	// Asking for sub-palette 0 uses this setting instead, as the first case shows: 0 is asked, and
	// the warning names 1.
	CV_StealthSet(&cv_palettenum, "1");
	struct Case
	{
		const char *lump;
		int32_t asked;
		const char *warning;
	};
	// PLAYPAL has one sub-palette and PAL0001 has three, so 2 is the last valid number there and 3
	// is already out of range. Other numbers than 0 are taken as asked, yet the warning still
	// speaks of cv_palettenum.
	const Case cases[] = {
		{"PLAYPAL", 0, "cv_palettenum 1 out of range\n"},
		{"PLAYPAL", 3, "cv_palettenum 3 out of range\n"},
		{"PAL0001", 0, ""},
		{"PAL0001", 2, ""},
		{"PAL0001", 3, "cv_palettenum 3 out of range\n"},
		{"PAL0001", -1, "cv_palettenum -1 out of range\n"},
	};
	for (const Case &c : cases)
	{
		// Loaded outside the capture, so that only V_SetPalette's output is judged.
		LoadPalette(c.lump);
		const std::string printed = Captured([&] { V_SetPalette(c.asked); });
		EXPECT_THAT(printed, HasSubstr(c.warning)) << c.lump << " " << c.asked;
		EXPECT_EQ(printed.empty(), c.warning[0] == '\0') << printed;
	}
}

TEST_F(Palette, EachRendererGetsThePalette)
{
	AddLumps({{"PLAYPAL", Palettes(1)}});
	V_SetPalette(0);
	EXPECT_NE(pLocalPalette, nullptr) << "the first palette is loaded on demand";
	// The hook is a plain function pointer, so its lambda can't capture a local; a static needs no
	// capture. It is zeroed separately because it keeps its value if the test is repeated in one
	// process.
	static int handed = 0;
	handed = 0;
	const auto saved = v_hooks.hw_set_palette;
	v_hooks.hw_set_palette = [](const RGBA_t *) { handed++; };
	V_SetPalette(0);
	EXPECT_EQ(handed, 0);
	yrvo::test::UseRenderMode(render_opengl);
	V_SetPalette(0);
	EXPECT_EQ(handed, 1);
	yrvo::test::UseRenderMode(render_none);
	V_SetPalette(0);
	EXPECT_EQ(handed, 1);
	// The hooks are global and the fixture's TearDown doesn't restore them.
	v_hooks.hw_set_palette = saved;
}

TEST_F(Palette, SettingsActOnlyAfterTheConfiguration)
{
	AddLumps({{"PLAYPAL", Palettes(1)}});
	Set(cv_globalgamma, "5");
	EXPECT_EQ(pMasterPalette, nullptr) << "start-up has not read the configuration";
	ReadConfiguration();
	Set(cv_globalgamma, "4");
	ASSERT_NE(pMasterPalette, nullptr);
	EXPECT_TRUE(Cubeapply);
	// With a cube, the shown palette is a separate copy, so the master keeps the lump's colours
	// and later changes start from them.
	EXPECT_NE(pLocalPalette, pMasterPalette);
	Set(cv_globalgamma, "0");
	EXPECT_FALSE(Cubeapply);
	EXPECT_EQ(pLocalPalette, pMasterPalette);
}

TEST_F(Palette, CubeCornersPerSettingKind)
{
	AddLumps({{"PLAYPAL", Palettes(1)}});
	ReadConfiguration();
	// The grey that one full primary gives at zero saturation. Yellow has two full primaries and
	// so gives twice as much, 0.66.
	const float q = static_cast<float>(0.33 * 1.0);
	struct Case
	{
		consvar_t *var;
		const char *value;
		int r, g, b; // corner looked at
		std::vector<float> expected;
		std::vector<float> black; // the black corner
	};
	// One gamma step is worth 8 of 255. Gamma 5 lifts black to 40, -15 lowers white to 255 - 120 =
	// 135, and -5 lowers green to 215. Saturation 5 mixes half colour and half grey: blue becomes
	// (0.165, 0.165, 0.665).
	const Case cases[] = {
		// Red areas turn yellow.
		{&cv_rhue, "4", 1, 0, 0, {1, 1, 0}, {0, 0, 0}},
		// Halfway from red to yellow.
		{&cv_rhue, "2", 1, 0, 0, {1, 0.5f, 0}, {0, 0, 0}},
		// Gamma 5: black 40/255, white full.
		{&cv_globalgamma, "5", 1, 1, 1, {1, 1, 1}, {40 / 255.0f, 40 / 255.0f, 40 / 255.0f}},
		{&cv_globalgamma, "-15", 1, 1, 1, {135 / 255.0f, 135 / 255.0f, 135 / 255.0f}, {0, 0, 0}},
		// A colour's own gamma: green dimmed to its range.
		{&cv_ggamma, "-5", 0, 1, 0, {0, 215 / 255.0f, 0}, {0, 0, 0}},
		// No saturation: every colour corner grey.
		{&cv_globalsaturation, "0", 1, 0, 0, {q, q, q}, {0, 0, 0}},
		{&cv_globalsaturation, "0", 1, 1, 0, {2 * q, 2 * q, 2 * q}, {0, 0, 0}},
		// A colour's own saturation: blue half grey.
		{&cv_bsaturation, "5", 0, 0, 1, {0.5f * q, 0.5f * q, 0.5f + 0.5f * q}, {0, 0, 0}},
	};
	for (const Case &c : cases)
	{
		Set(*c.var, c.value);
		EXPECT_TRUE(Cubeapply) << c.var->name << " " << c.value;
		EXPECT_THAT(CornerOf(c.r, c.g, c.b), Near(c.expected)) << c.var->name << " " << c.value;
		EXPECT_THAT(CornerOf(0, 0, 0), Near(c.black)) << c.var->name << " " << c.value;
		// Each case starts from defaults, so effects don't add up. The corner must also return to
		// its own coordinates, not merely be ignored while Cubeapply is false.
		Set(*c.var, c.var->defaultvalue);
		EXPECT_FALSE(Cubeapply) << c.var->name;
		EXPECT_THAT(CornerOf(c.r, c.g, c.b), Near(std::vector<float>{float(c.r), float(c.g), float(c.b)}));
	}
}

TEST_F(Palette, CubeTurnsShownColours)
{
	AddLumps({{"PLAYPAL", Palettes(1)}});
	ReadConfiguration();
	Set(cv_rhue, "4");
	uint8_t red[3] = {255, 0, 0};
	V_CubeApply(red);
	EXPECT_EQ((std::vector<int>{red[0], red[1], red[2]}), (std::vector<int>{255, 255, 0}));
	uint8_t blue[3] = {0, 0, 255};
	V_CubeApply(blue);
	EXPECT_EQ((std::vector<int>{blue[0], blue[1], blue[2]}), (std::vector<int>{0, 0, 255}));
	// Colour 255 of the lump is (255, 0, 0): shown as yellow.
	const RGBA_t shown = pLocalPalette[255];
	EXPECT_EQ((std::vector<int>{shown.red, shown.green, shown.blue}), (std::vector<int>{255, 255, 0}));
	// Only the shown palette is turned; the master still holds pure red.
	EXPECT_EQ(pMasterPalette[255].green, 0);

	Set(cv_rhue, "0");
	uint8_t unchanged[3] = {12, 34, 56};
	V_CubeApply(unchanged);
	EXPECT_EQ((std::vector<int>{unchanged[0], unchanged[1], unchanged[2]}), (std::vector<int>{12, 34, 56}));
}

TEST_F(Palette, ColourLookupFollowsAPaletteChange)
{
	AddLumps({{"PLAYPAL", Palettes(2)}});
	LoadPalette("PLAYPAL");
	auto lut = std::make_unique<colorlookup_t>();
	InitColorLUT(lut.get(), pMasterPalette, false);
	// Computes the cell and stores it. It has to run before the direct read two lines down, which
	// only returns what is already stored.
	const uint8_t white = GetColorLUT(lut.get(), 255, 255, 255);
	EXPECT_EQ(white, NearestPaletteColor(255, 255, 255, pMasterPalette));
	EXPECT_EQ(GetColorLUTDirect(lut.get(), 255, 255, 255), white);

	// Switching to the second sub-palette must empty the table, or colours of the first would be
	// returned. 0xFF marks a cell not yet computed.
	InitColorLUT(lut.get(), pMasterPalette + 256, false);
	EXPECT_EQ(GetColorLUTDirect(lut.get(), 255, 255, 255), 0xFF) << "not computed after the change";
	EXPECT_EQ(GetColorLUT(lut.get(), 255, 255, 255), NearestPaletteColor(255, 255, 255, pMasterPalette + 256));

	// With true, every cell is filled at once, so the direct read needs no earlier lookup. The
	// colour (8, 200, 40) is the lowest corner of its cell, hence equal to the exact nearest
	// colour.
	InitColorLUT(lut.get(), pMasterPalette, true);
	EXPECT_EQ(GetColorLUTDirect(lut.get(), 8, 200, 40), NearestPaletteColor(8, 200, 40, pMasterPalette));
}

// A full fill gives every cell the colour nearest to its lowest corner, the
// colour a lookup in ascending order would have stored there first.
TEST_F(Palette, AFullColourLookupFillMatchesTheNearestColourOfEachCell)
{
	AddLumps({{"PLAYPAL", Palettes(1)}});
	LoadPalette("PLAYPAL");
	auto lut = std::make_unique<colorlookup_t>();
	InitColorLUT(lut.get(), pMasterPalette, true);
	// Counts mismatches, so that a broken fill gives one failure instead of up to 131072.
	int wrong = 0;
	for (int r = 0; r < 256; r += 8)
		for (int g = 0; g < 256; g += 4)
			for (int b = 0; b < 256; b += 8)
			{
				const auto rr = static_cast<uint8_t>(r), gg = static_cast<uint8_t>(g), bb = static_cast<uint8_t>(b);
				// A cell spans 8 reds, 4 greens and 8 blues. Reading at its first and last red and
				// its last green shows that the whole cell shares one entry. The sums stay within
				// a byte: 248 + 7 and 252 + 3 are both 255.
				for (const int dr : {0, 7})
					wrong += GetColorLUTDirect(lut.get(), static_cast<uint8_t>(r + dr), static_cast<uint8_t>(g + 3),
								 bb) != NearestPaletteColor(rr, gg, bb, pMasterPalette);
			}
	EXPECT_EQ(wrong, 0);
}

} // namespace

} // namespace unity_screen_palette_test
