// Sprites of the legacy OpenGL renderer: the objects, hitboxes and weather of
// one pass projected into records during the level walk, sorted, and drawn as
// textured quads (or as models), with drop shadows and linked sprites.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hardware/hw_defs.h"
#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct patch_t;

// One queued sprite; coordinates are map units (z1 and z2 are map y).
struct gl_vissprite_t
{
	float x1, x2;
	float z1, z2;
	float gz, gzt;
	float tz;
	float tracertz;
	float scale;
	float shadowheight, shadowscale;
	float spritexscale, spriteyscale;
	float spritexoffset, spriteyoffset;
	uint32_t renderflags;
	uint8_t rotateflags;
	bool flip, vflip, precip, bbox, rotated;
	binangle_t angle;
	const uint8_t *colormap; // null: the sector's light colormap
	int32_t dispoffset;
	patch_t *gpatch;
	mobj_t *mobj; // a precipitation object when precip is set
};

// The records of one pass; past this, records go to a spare one never drawn.
inline constexpr std::size_t MAXGLVISSPRITES = 2048;
std::size_t HWR_VisSpriteCount();
const gl_vissprite_t *HWR_VisSprite(std::size_t i);

// HWR_AddSprites (declared with the level walk) projects the objects of a
// newly visited sector.
// The weather near the view, after the walk.
void HWR_AddPrecipitationSprites();
// Sorts the pass's records and draws them with model lighting on, then the
// linked sprites' depth; the queue is empty afterwards.
void HWR_DrawSprites(bool timed);
// The queue emptied, as at the start of a pass.
void HWR_ClearSprites();
// The queue and the sprite timings as at start-up.
void HWR_ResetSprites();
// The linked sprites' list of the last pass freed.
void HWR_ResetLinkedSprites();

// Draws records in the order given (the sorted pass), with model lighting on,
// then the linked sprites' depth.
void HWR_DrawSortedSprites(gl_vissprite_t *const *order, std::size_t count);
// The last timed pass: its records, and the sort's and the drawing's time (microseconds).
extern int32_t ps_numsprites;
extern uint64_t ps_hw_spritesorttime, ps_hw_spritedrawtime;

// The draw order: negative when a comes before b.
int32_t CompareVisSprites(const gl_vissprite_t &a, const gl_vissprite_t &b);
// Draws one object sprite (whole or in light bands).
void HWR_DrawSprite(gl_vissprite_t *spr);
// The blob shadow "DSHADOW" on the ground under an object.
void HWR_DrawDropShadow(mobj_t *thing, fixed16_t scale);
// Tilts a sprite's quad with the camera pitch around the object's foot.
void HWR_RotateSpritePolyToAim(const gl_vissprite_t &spr, FPolyVertex *v, bool precip);
