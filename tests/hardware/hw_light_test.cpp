// The legacy renderer's lighting without shader programs, the fog alpha,
// blend styles and translucency levels as polygon flags and alphas.
#include <gtest/gtest.h>

#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "hardware/hw_defs.h"
#include "hardware/hw_light.h"
#include "playsim/p_mobj.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "resources/p_mapheader.h"
#include "support/test_world.h"

namespace unity_hardware_hw_light_test
{

namespace
{

class LegacyLighting : public TestWorld
{
protected:
	// The four bytes are widened to int so that a failed comparison prints numbers instead of
	// characters.
	std::vector<int> Colour(int32_t light, const customcolormap_t *colormap)
	{
		FSurfaceInfo surface{};
		HWR_Lighting(&surface, light, colormap, false);
		return {surface.poly_color[0], surface.poly_color[1], surface.poly_color[2], surface.poly_color[3]};
	}
};

TEST_F(LegacyLighting, WithoutShadersTheLightAndTintAreInTheColour)
{
	// The setting has to be off before the first Colour call, since HWR_Lighting chooses by it
	// whether light and tint go into the colour.
	CV_Set(&cv_glshaders, "Off");
	customcolormap_t red{};
	red.rgba = 0x190000FF; // red, tint alpha 25
	red.fadergba = 0x19000000;
	red.fadeend = 31;
	struct Case
	{
		int32_t light;
		const customcolormap_t *colormap;
		std::vector<int> expected;
	};
	// Light 300 gives the same colour as 255, so levels above the range are clamped. The alpha
	// stays 255 in each row, even with the tint's alpha of 25.
	const std::vector<Case> cases = {
		{255, nullptr, {255, 255, 255, 255}},
		{0, nullptr, {63, 63, 63, 255}},
		{160, nullptr, {138, 138, 138, 255}},
		{300, nullptr, {255, 255, 255, 255}},
		// sqrt(25) * 48 / 255 = 0.94 of the tint: green and blue fall to 15, truncated in single precision.
		{255, &red, {255, 14, 14, 255}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Colour(c.light, c.colormap), c.expected) << c.light;

	FSurfaceInfo surface{};
	// The raw inputs are stored beside the colour: 300 is clamped to 255, and 0x190000FF is split
	// with red in its lowest byte and alpha 25 in its highest.
	HWR_Lighting(&surface, 300, &red, true);
	EXPECT_EQ(surface.light_level, 255u);
	EXPECT_EQ(surface.fade_end, 31u);
	EXPECT_EQ(surface.tint_color[0], 255);
	EXPECT_EQ(surface.tint_color[3], 25);
	HWR_Lighting(&surface, -4, nullptr, false);
	EXPECT_EQ(surface.light_level, 0u);
	EXPECT_EQ(surface.fade_color[3], 25) << "no colormap: black fog";
}

TEST_F(LegacyLighting, WithShadersTheColourIsPureWhiteAndTheFogTheLightsComplement)
{
	// With shaders on, even light 0 leaves the colour white; light 100 without a colormap gives
	// fog 255 - 100 = 155.
	CV_Set(&cv_glshaders, "On");
	EXPECT_EQ(Colour(0, nullptr), (std::vector<int>{255, 255, 255, 255}));
	EXPECT_EQ(HWR_FogBlockAlpha(100, nullptr), 155);
	CV_Set(&cv_glshaders, "Off");
	customcolormap_t fog{};
	fog.rgba = 0x19000000;
	// a = 25 * 255 / 25 = 255; l = 2 * 200 - 255 = 145: (255 * 145 >> 9) - 145 + 255.
	EXPECT_EQ(HWR_FogBlockAlpha(200, &fog), 182);
	// By the formula above, l = 2 * 100 - 255 = -55, which would give -28 + 55 + 255 = 282, more
	// than a byte holds. The expected result stops at 255.
	EXPECT_EQ(HWR_FogBlockAlpha(100, &fog), 255) << "dark light keeps the fog opaque";
	EXPECT_EQ(HWR_FogBlockAlpha(255, nullptr), 0);
}

TEST_F(LegacyLighting, BlendStylesAndTranslucencyLevelsMapToFlagsAndAlphas)
{
	// Level n leaves about (10 - n) tenths of 255. Levels outside the range are clamped: 12 counts
	// as 9, and -3 as 0.
	EXPECT_EQ(HWR_GetTranstableAlpha(12), 25);
	EXPECT_EQ(HWR_GetTranstableAlpha(-3), 255);
	EXPECT_EQ(HWR_GetTranstableAlpha(5), 128);
	// The index is the blend style's number. Styles 0, 1 and 7 share the plain translucent flag.
	const uint32_t flags[] = {POLY_TRANSLUCENT, POLY_TRANSLUCENT, POLY_ADD, POLY_SUBTRACT, POLY_REVERSESUBTRACT,
		POLY_MULTIPLY, POLY_MASKED, POLY_TRANSLUCENT};
	for (int style = 0; style < 8; style++)
		EXPECT_EQ(HWR_GetBlendModeFlag(style), flags[style]) << style;

	FSurfaceInfo surface{};
	EXPECT_EQ(HWR_SurfaceBlend(AST_MODULATE, 7, &surface), POLY_MULTIPLY);
	EXPECT_EQ(surface.poly_color[3], 255) << "modulate stays opaque at any level";
	// Level 0 turns a translucent blend into a masked one; level 9 below stays translucent with
	// alpha 25.
	EXPECT_EQ(HWR_SurfaceBlend(AST_ALPHA, 0, &surface), POLY_MASKED);
	EXPECT_EQ(HWR_SurfaceBlend(AST_ADD, 3, &surface), POLY_ADD);
	EXPECT_EQ(surface.poly_color[3], 179);
	EXPECT_EQ(HWR_SurfaceBlend(AST_ALPHA, 9, &surface), POLY_TRANSLUCENT);
	EXPECT_EQ(surface.poly_color[3], 25);
	// Level 0 also writes alpha 0 here, so the returned flag, not the alpha, tells that the
	// surface is not translucent.
	EXPECT_EQ(HWR_TranstableToAlpha(0, &surface), POLY_MASKED);
	EXPECT_EQ(surface.poly_color[3], 0);
	EXPECT_EQ(HWR_TranstableToAlpha(1, &surface), POLY_TRANSLUCENT);
	EXPECT_EQ(surface.poly_color[3], 230);
}

TEST_F(LegacyLighting, AnObjectsLightAddsToTheSectorsOrOverridesIt)
{
	mobj_t mo{};
	mo.lightlevel = 20;
	sector_t sector{};
	maplighting.directional = 0;
	int32_t light = 0;
	EXPECT_FALSE(HWR_OverrideObjectLightLevel(&mo, &light));
	// The struct holds a pointer to mo, so the render flags changed further down reach the later
	// call without a new struct.
	const hwobjectlight_t object{&mo, false, 0, false, 256 * FRACUNIT, 640};
	light = 100;
	HWR_ObjectLightLevelPost(object, &sector, &light, false);
	EXPECT_EQ(light, 120) << "the object's own light on the sector's";

	mo.renderflags = RF_SEMIBRIGHT;
	// The call adds to the light in place, so it is set back to 100 first: 120 / 2 + 192 = 252.
	light = 100;
	HWR_ObjectLightLevelPost(object, &sector, &light, false);
	EXPECT_EQ(light, (120 >> 1) + 192) << "semi-bright: half way to full";

	struct Case
	{
		uint32_t renderflags;
		int32_t expected;
	};
	for (const Case &c : {Case{RF_FULLBRIGHT, 255}, Case{RF_FULLDARK, 0}, Case{RF_ABSOLUTELIGHTLEVEL, 20}})
	{
		mo.renderflags = c.renderflags;
		// The start value 77 matches no expected result, so a call that leaves the light unwritten
		// is caught.
		light = 77;
		EXPECT_TRUE(HWR_OverrideObjectLightLevel(&mo, &light)) << c.renderflags;
		EXPECT_EQ(light, c.expected) << c.renderflags;
	}
}

} // namespace

} // namespace unity_hardware_hw_light_test
