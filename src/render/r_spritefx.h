// Sprite lighting: the light row of a sprite from its sector's light bands,
// its object's light offset and the map's directional light, and the cutting
// of sprites where 3D-floor lights cross them.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct sector_t;
struct customcolormap_t;
struct vissprite_t;

// An object's own light offset on the 0-255 scale.
int32_t R_ThingLightLevel(const mobj_t *thing);
// A 16.16 light offset, -contrast to +contrast, for a surface facing angle.
fixed16_t R_GetSpriteDirectionalLighting(binangle_t angle);

// The light table scale for the current view: light index = FixedMul(scale, fix) >> 12.
fixed16_t R_SpriteLightFix();
// The light table index at a scale (0 to 47); semi-bright sprites use the upper half.
int32_t R_SpriteLightIndex(fixed16_t scale, bool semibright);

// What lights one sprite: a row of scalelight and the coloured light.
struct spritelight_t
{
	uint8_t *const *row;
	customcolormap_t *extracolormap;
};
// The light of a sprite whose listed object is listed and drawn object drawn
// (they differ for linked sprites), at x, y with its top at top. ang is the
// projection's view angle to the object, xscale its projection scale.
struct spritelightquery_t
{
	const mobj_t *listed, *drawn;
	fixed16_t x, y, top;
	bool paper;
	binangle_t ang;
	fixed16_t xscale;
};
spritelight_t R_SpriteLight(const spritelightquery_t &query);

// Cuts a sprite where its sector's sprite-cutting 3D-floor lights cross it;
// each lower piece is a new record lit by its own band.
void R_SplitSprite(vissprite_t *vis);

struct pslope_t;
// True when the object's type decides its own shadow height (a fake shadow),
// with that height and slope.
bool R_CustomShadowZ(const mobj_t *thing, fixed16_t *z, pslope_t **slope);

// What the sprite effects ask of the object code above the renderer,
// installed first thing (D_InstallHooks in app/).
struct spritefx_hooks_t
{
	// The height and slope of a fake shadow, as its object places it; false when it places none.
	bool (*fake_shadow_z)(const mobj_t *shadow, fixed16_t *z, pslope_t **slope);
};
extern spritefx_hooks_t spritefx_hooks;
