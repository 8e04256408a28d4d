// Skin-colour translation maps: every translation code, skin colour ranges,
// the luminance maps (rainbow, hit-lag, intermission), the rainbow cycle and
// which colours a player may choose.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>

#include "game/g_demo.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "kart/k_color.h"
#include "resources/picture_test_util.h"
#include "resources/skin_test_util.h"
#include "resources/vdl_test_util.h"
#include "render/colour_test_util.h"

namespace unity_kart_k_color_test
{

using picturetest::ScopedTestPalette;

namespace
{

using Map = std::array<uint8_t, 256>;

Map Generate(int32_t skin, uint16_t colour)
{
	Map map;
	map.fill(0xAA);
	K_GenerateZudaColormap(map.data(), skin, colour);
	return map;
}

Map Identity()
{
	Map map;
	std::iota(map.begin(), map.end(), uint8_t{0});
	return map;
}

class ColourMaps : public skintest::SkinTest
{
protected:
	// Skins a (range at 96), b (at 200) and c (at 250).
	void MakeSkins()
	{
		skintest::WadBuilder wad;
		skintest::AddSkin(wad, "name = a");
		skintest::AddSkin(wad, "name = b\nstartcolor = 200");
		skintest::AddSkin(wad, "name = c\nstartcolor = 250");
		AddSkins("skins.wad", wad.Build());
		ASSERT_EQ(numskins, 3);
	}
	// Colour 68's ramp, as the built-in table gives it.
	static constexpr std::array<uint8_t, 16> kRamp68 = {0, 0, 128, 128, 129, 146, 133, 134, 135, 149, 149, 173, 173,
		174, 175, 31};
};

TEST_F(ColourMaps, CodesAndSkinRanges)
{
	MakeSkins();
	auto with = [](Map map, std::initializer_list<std::pair<int, uint8_t>> changes) {
		for (const auto &[at, value] : changes)
			map[at] = value;
		return map;
	};
	auto ranged = [](int start) {
		Map map = Identity();
		for (int k = 0; k < 16; k++)
			map[start + k] = kRamp68[k];
		return map;
	};
	Map blink;
	blink.fill(kRamp68[3]);
	struct Case
	{
		const char *name;
		int32_t skin;
		uint16_t colour;
		Map expected;
	};
	const Case cases[] = {
		{"no colour", 1, 0, Identity()},
		{"boss flash", TC_BOSS, 68, with(Identity(), {{31, 0}})},
		{"boss flash without colour", TC_BOSS, 0, with(Identity(), {{31, 0}})},
		{"metal", TC_METALVELKO, 68, with(Identity(), {{143, 0}})},
		{"all white", TC_ALLWHITE, 68, Map{}},
		{"blink", TC_BLINK, 68, blink},
		{"default range", TC_DEFAULT, 68, ranged(96)},
		{"dash mode colours as the default", TC_DASHMODE, 68, ranged(96)},
		{"skin at 96", 0, 68, ranged(96)},
		{"skin at 200", 1, 68, ranged(200)},
		{"skin past 240 counts as 240", 2, 68, ranged(240)},
		{"colour past the table", 0, MAXSKINCOLORS, Identity()},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Generate(c.skin, c.colour), c.expected) << c.name;
	// White: the ramp of the built-in table from 96 on.
	const Map white = Generate(0, 1);
	const uint8_t ramp[] = {0, 0, 0, 0, 1, 2, 5, 8, 9, 11, 14, 17, 20, 22, 25, 28};
	for (int k = 0; k < 16; k++)
		EXPECT_EQ(white[96 + k], ramp[k]);
	EXPECT_EQ(white[95], 95);
	EXPECT_EQ(white[112], 112);
}

TEST_F(ColourMaps, LuminanceAndHitlagBrightness)
{
	struct Case
	{
		uint8_t r, g, b;
		uint8_t luminance, hitlag;
	};
	const Case cases[] = {
		{0, 0, 0, 0, 255},
		{255, 255, 255, 255, 0},
		{255, 0, 0, 126, 130},
		{0, 255, 0, 218, 0},
		{0, 0, 255, 77, 228},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(K_ColorRelativeLuminance(c.r, c.g, c.b), c.luminance)
			<< int(c.r) << "," << int(c.g) << "," << int(c.b);
		EXPECT_EQ(K_HitlagColorValue(c.r | c.g << 8 | c.b << 16 | 0xFF000000u), c.hitlag);
	}
	// The hit-lag map takes the first 32 entries by brightness: black 0, white 31.
	ScopedTestPalette palette(colourtest::PaletteWith({{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}}));
	const Map hitlag = Generate(TC_HITLAG, 68);
	EXPECT_EQ(hitlag[0], 0);
	EXPECT_EQ(hitlag[1], 31);
	EXPECT_EQ(hitlag[2], (255 - 130) / 8);
	EXPECT_EQ(hitlag[3], (255 - 228) / 8);
	for (uint8_t entry : hitlag)
		ASSERT_LT(entry, 32);
}

TEST_F(ColourMaps, RainbowMapsPickTheRampEntryNearestInLuminance)
{
	// Entries 0-15 are greys from white down; colour 150's ramp lists entries
	// 15 down to 0 without 7 and 8: grey 7 lies nearer 6, grey 8 nearer 9.
	colourtest::Bytes greys;
	for (int k = 0; k < 16; k++)
		greys.insert(greys.end(), 3, static_cast<uint8_t>(255 - 17 * k));
	const colourtest::Bytes rest = colourtest::PaletteWith({});
	greys.insert(greys.end(), rest.begin() + 48, rest.end());
	ScopedTestPalette palette(greys);
	vdl_test::Load("SKINCOLOR 150\nRAMP = 15, 14, 13, 12, 11, 10, 9, 6, 6, 6, 5, 4, 3, 2, 1, 0\n");
	for (int32_t skin : {int32_t{TC_RAINBOW}, int32_t{-1}})
	{
		Map map;
		if (skin == TC_RAINBOW)
			map = Generate(TC_RAINBOW, 150);
		else
			K_RainbowColormap(map.data(), 150);
		EXPECT_EQ(map[0], 0);
		EXPECT_EQ(map[31], 31);
		for (int i = 1; i < 16; i++)
			EXPECT_EQ(map[i], i == 7 ? 6 : i == 8 ? 9 : i) << i;
	}
	// Colour 0 is no colour, rainbow or not.
	EXPECT_EQ(Generate(TC_RAINBOW, 0), Identity());
}

TEST_F(ColourMaps, IntermissionRecoloursByHueAndLuminance)
{
	ScopedTestPalette palette(colourtest::PaletteWith(
		{{255, 255, 255}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {0, 0, 0}, {128, 128, 128}}));
	vdl_test::Load("SKINCOLOR 167\nRAMP = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15\n\n"
				   "SKINCOLOR 168\nRAMP = 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31\n\n"
				   "SKINCOLOR 169\nRAMP = 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47\n");
	const Map map = Generate(TC_INTERMISSION, 0);
	const std::pair<int, uint8_t> expected[] = {
		{0, 0},       // white: grey, luminance 255
		{1, 32 + 10}, // blue: hue 4, luminance 77
		{2, 16 + 1},  // cyan: hue 3, luminance 228
		{3, 2},       // green: hue 2, luminance 218
		{4, 6},       // magenta: hue 5, luminance 144
		{5, 15},      // black: grey, luminance 0
	};
	for (const auto &[entry, value] : expected)
		EXPECT_EQ(map[entry], value) << entry;
	EXPECT_EQ(map[6], (255 - K_ColorRelativeLuminance(128, 128, 128)) / 17) << "grey takes the first ramp";
}

TEST(RainbowColor, CyclesThroughColours17To100)
{
	const std::pair<uint32_t, uint16_t> cases[] = {{0, 17}, {1, 18}, {83, 100}, {84, 17}, {UINT32_MAX, 20}};
	for (const auto &[time, colour] : cases)
		EXPECT_EQ(K_RainbowColor(time), colour) << time;
}

class UsableColours : public TestWorld
{
protected:
	// Row `row` of the unlockables names colour `colour` by number.
	void Lock(int32_t row, int16_t colour)
	{
		unlockables[row].type = SECRET_COLOR;
		unlockables[row].conditionset = 1;
		unlockables[row].var = colour;
	}
};

TEST_F(UsableColours, AccessibleColoursUnlessTheirFirstUnlockableIsLocked)
{
	M_NewGameDataStruct();
	Lock(2, 5);
	Lock(4, 6);
	Lock(8, 6); // a later row naming the same colour does not count
	gamedata->unlocked[8] = true;
	Lock(9, 7);
	gamedata->unlocked[9] = true;
	struct Case
	{
		uint16_t colour;
		bool follower, checkunlock, usable;
	};
	const Case cases[] = {
		{65534, true, true, true},
		{65535, true, false, true},
		{65535, false, false, false},
		{0, false, false, false},   // "Default" is not accessible
		{3, false, true, true},     // no unlockable names it
		{5, false, true, false},    // locked
		{5, false, false, true},    // not asked about unlocks
		{6, false, true, false},    // the first row naming it is locked
		{7, false, true, true},     // unlocked
		{120, false, false, false}, // a super colour
		{MAXSKINCOLORS, false, false, false},
	};
	for (const Case &c : cases)
		EXPECT_EQ(K_ColorUsable(c.colour, c.follower, c.checkunlock), c.usable) << c.colour;
	demo.playback = 1;
	EXPECT_TRUE(K_ColorUsable(5, false, true)) << "a replay shows what it recorded";
}

} // namespace

} // namespace unity_kart_k_color_test
