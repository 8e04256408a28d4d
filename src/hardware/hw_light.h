// Lights of the legacy OpenGL renderer: the light, tint and fog folded into a
// polygon's surface, blend styles and translucency as polygon flags, object
// light levels, and the dynamic light rows.
#pragma once

#include <cstdint>

#include "math/tables.h"

struct FSurfaceInfo;
struct customcolormap_t;
struct mobj_t;
struct sector_t;

// Fills the surface's colour and light fields for a light level and colormap
// (none: black fog); without shader programs the light is in the colour.
void HWR_Lighting(FSurfaceInfo *surface, int32_t lightlevel, const customcolormap_t *colormap, bool directional);
// The alpha of a fog plane or fog wall.
uint8_t HWR_FogBlockAlpha(int32_t lightlevel, const customcolormap_t *colormap);
// The polygon blend flag of a blend style.
uint32_t HWR_GetBlendModeFlag(int32_t style);
// The alpha of a translucency level (0: opaque; past 9 as 9).
uint8_t HWR_GetTranstableAlpha(int32_t level);
// Sets the surface's alpha for a blend style and level; the blend flag.
uint32_t HWR_SurfaceBlend(int32_t style, int32_t level, FSurfaceInfo *surface);
// Level 0: alpha 0 and POLY_MASKED; any other its alpha and POLY_TRANSLUCENT.
uint32_t HWR_TranstableToAlpha(int32_t level, FSurfaceInfo *surface);

// What an object's light depends on besides its sector.
struct hwobjectlight_t
{
	const mobj_t *mobj;
	bool paper;          // a paper sprite, lit by its own facing
	binangle_t angle;    // a paper sprite's angle
	bool flipped;        // a paper sprite seen from behind
	fixed16_t distance;  // from the view
	int32_t screenwidth; // pixels
};
// True, with the light set, when the object's light does not depend on the sector.
bool HWR_OverrideObjectLightLevel(const mobj_t *mobj, int32_t *lightlevel);
// The object's own light and the map's directional light added to a sector light.
void HWR_ObjectLightLevelPost(const hwobjectlight_t &object, const sector_t *sector, int32_t *lightlevel, bool model);
