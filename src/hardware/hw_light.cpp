/*
 * Turns light levels, colormaps and translucency styles into the colours, alpha and blend flags of
 * a surface. With shaders on, HWR_Lighting leaves the polygon colour white and hands over light,
 * tint and fade separately; without them it mixes all three into that colour. It also resets alpha
 * to 255, so alpha from the translucency functions must be set after it or saved across the call.
 */
#include "hardware/hw_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "hardware/hw_batching.h"
#include "hardware/hw_defs.h"
#include "math/m_fixed.h"
#include "playsim/p_mobj.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "render/r_spritefx.h"
#include "render/r_things.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{
// Indexed by level - 1: level 1 gives 230, about 90% of 255, and level 9 gives 25, about 10%.
constexpr uint8_t kTranslucencyAlpha[9] = {230, 204, 179, 153, 128, 102, 76, 51, 25};

void PutColour(uint8_t out[4], uint32_t rgba)
{
	std::memcpy(out, &rgba, 4);
}

uint8_t Channel(uint32_t rgba, int shift)
{
	return static_cast<uint8_t>(rgba >> shift);
}

// A share from 0 to 1: sqrt(x) scaled, 0 when not positive.
float Share(float x, float scale)
{
	// Written as a negated test so that a NaN also gives 0.
	if (!(x > 0))
		return 0;
	return std::min(std::sqrt(x) * scale / 255.0f, 1.0f);
}
} // namespace

void HWR_Lighting(FSurfaceInfo *surface, int32_t lightlevel, const customcolormap_t *colormap, bool directional)
{
	const uint32_t tint = colormap ? colormap->rgba : 0;
	const uint32_t fade = colormap ? colormap->fadergba : DEFAULT_FADERGBA;
	if (HWR_ShadersOn())
		PutColour(surface->poly_color, 0xFFFFFFFF);
	else
	{
		// The fade's share grows as light falls: 0 at level 255, 8 * 12 / 255 or about 0.38 at
		// 191, and about 0.75 at 0.
		const float fa = Share(255.0f - static_cast<float>(lightlevel), 12.0f);
		const float ta = Share(static_cast<float>(Channel(tint, 24)), 48.0f);
		for (int c = 0; c < 3; c++)
		{
			// The tint is mixed with white first, then the fade is laid over it. With no tint, a
			// black fade and light 191, each channel comes to about 159.
			const float base = Channel(tint, 8 * c) * ta + (1 - ta) * 255;
			surface->poly_color[c] = static_cast<uint8_t>(Channel(fade, 8 * c) * fa + base * (1 - fa));
		}
		surface->poly_color[3] = 255;
	}
	PutColour(surface->tint_color, tint);
	PutColour(surface->fade_color, fade);
	surface->light_level = static_cast<uint64_t>(std::clamp(lightlevel, 0, 255));
	surface->fade_start = colormap ? colormap->fadestart : 0;
	surface->fade_end = colormap ? colormap->fadeend : 31;
	surface->directional = maplighting.directional && directional;
}

uint8_t HWR_FogBlockAlpha(int32_t lightlevel, const customcolormap_t *colormap)
{
	if (HWR_ShadersOn())
		return static_cast<uint8_t>(255 - lightlevel);
	// Without shaders, light up to 127 gives l = 0 and full alpha 255. At light 255 the alpha is 0
	// with no tint, and 127 with a tint alpha of 25 (a = 255).
	const int32_t a = colormap ? Channel(colormap->rgba, 24) * 255 / 25 : 0;
	const int32_t l = std::clamp(2 * lightlevel - 255, 0, 255);
	return static_cast<uint8_t>(((a * l) >> 9) - l + 255);
}

uint32_t HWR_GetBlendModeFlag(int32_t style)
{
	switch (style)
	{
	case AST_ADD: return POLY_ADD;
	case AST_SUBTRACT: return POLY_SUBTRACT;
	case AST_REVERSESUBTRACT: return POLY_REVERSESUBTRACT;
	case AST_MODULATE: return POLY_MULTIPLY;
	case AST_OVERLAY: return POLY_MASKED;
	default: return POLY_TRANSLUCENT;
	}
}

uint8_t HWR_GetTranstableAlpha(int32_t level)
{
	if (level <= 0)
		return 255;
	// Levels above 9 use the last entry.
	return kTranslucencyAlpha[std::min(level, 9) - 1];
}

// Modulate ignores the level and keeps alpha at 255. Level 0 is drawn masked only for AST_ALPHA;
// other styles still blend, at alpha 255.
uint32_t HWR_SurfaceBlend(int32_t style, int32_t level, FSurfaceInfo *surface)
{
	surface->poly_color[3] = 255;
	if (style == AST_MODULATE)
		return POLY_MULTIPLY;
	if (style == AST_ALPHA && level == 0)
		return POLY_MASKED;
	surface->poly_color[3] = HWR_GetTranstableAlpha(level);
	return HWR_GetBlendModeFlag(style);
}

// Level 0 sets alpha to 0 here, not 255 as in HWR_SurfaceBlend, so the two cannot be swapped.
uint32_t HWR_TranstableToAlpha(int32_t level, FSurfaceInfo *surface)
{
	if (level == 0)
	{
		surface->poly_color[3] = 0;
		return POLY_MASKED;
	}
	surface->poly_color[3] = HWR_GetTranstableAlpha(level);
	return POLY_TRANSLUCENT;
}

// Full bright wins over full dark, and both over an absolute level. On false, lightlevel is
// untouched.
bool HWR_OverrideObjectLightLevel(const mobj_t *mobj, int32_t *lightlevel)
{
	if (R_ThingIsFullBright(mobj))
		*lightlevel = 255;
	else if (R_ThingIsFullDark(mobj))
		*lightlevel = 0;
	else if (mobj->renderflags & RF_ABSOLUTELIGHTLEVEL)
		*lightlevel = R_ThingLightLevel(mobj);
	else
		return false;
	return true;
}

void HWR_ObjectLightLevelPost(const hwobjectlight_t &object, const sector_t *sector, int32_t *lightlevel, bool model)
{
	int32_t light = *lightlevel + R_ThingLightLevel(object.mobj);
	const bool directional = maplighting.directional && P_SectorUsesDirectionalLighting(sector);
	if (directional && !model)
	{
		// Paper sprites are lit by the way their flat side faces, others by their direction from
		// the viewpoint.
		const binangle_t direction = object.paper ? object.angle + (object.flipped ? -ANGLE_90 : ANGLE_90)
												  : R_PointToAngle(object.mobj->x, object.mobj->y);
		// Dim objects get a smaller change: at light 128 about half of it, from 255 up all of it.
		fixed16_t extra = FixedMul(R_GetSpriteDirectionalLighting(direction),
			light >= 255 ? FRACUNIT : static_cast<fixed16_t>(static_cast<int64_t>(light) * FRACUNIT / 255));
		if (object.paper)
			light += (extra + FRACUNIT / 2) >> FRACBITS;
		else
		{
			const int32_t width = std::max(object.screenwidth, 1);
			const fixed16_t x = object.distance > 0 ? FixedDiv((width / 2) * FRACUNIT, object.distance) : INT32_MAX;
			const fixed16_t scale = static_cast<fixed16_t>(static_cast<int64_t>(fovtan[viewssnum & 3]) * 640 / width);
			// The width cancels out except for rounding, leaving a factor that falls with
			// distance. With fovtan at FRACUNIT it is 1 up to about 109 units and about half at
			// 218.
			const fixed16_t n = std::min<fixed16_t>(FixedDiv(FixedMul(x, scale), 0x2F000), FRACUNIT);
			extra = FixedMul(extra, n);
			light += (2 * extra + FRACUNIT / 2) >> FRACBITS;
		}
	}
	// Semi-bright squeezes the range upward: light 100 becomes 242, or 250 with directional
	// lighting. The result is not clamped here and may pass 255.
	if (R_ThingIsSemiBright(object.mobj))
		light = directional ? ((light + 16) >> 1) + 192 : (light >> 1) + 192;
	*lightlevel = light;
}
