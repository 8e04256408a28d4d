// Rotated copies of patches for objects drawn rolled, in 72 steps of 5 degrees.
#pragma once

#include <array>
#include <cstdint>

#include "math/tables.h"
#include "resources/r_patch.h"

// Roll steps of 5 degrees: the 16.16 cosine and sine of minus each step's
// angle, for steps 1 to 71 (step 0 is never rotated and holds 0).
constexpr int32_t ROTANGLES = 72;
constexpr int32_t ROTANGDIFF = 5;
extern const std::array<fixed16_t, ROTANGLES> rollcosang;
extern const std::array<fixed16_t, ROTANGLES> rollsinang;

// The roll step of an angle: 0-2 degrees give 0, 3-7 give 1, 358-359 give 0.
int32_t R_GetRollAngle(binangle_t angle);
// A cache of numangles steps (2 x numangles empty slots, static tag).
rotsprite_t *RotatedPatch_Create(int32_t numangles);
// Frees the cache and every copy in it; nothing for null.
void RotatedPatch_Free(rotsprite_t *cache);
// Makes the copy of patch rotated to step about (xpivot, ypivot) in the cache,
// unless it is there; nothing for a step outside 1-71.
void RotatedPatch_DoRotation(rotsprite_t *cache, patch_t *patch, int32_t step, int32_t xpivot, int32_t ypivot,
	bool flip);
// The same in the patch's own cache, made on first use.
void Patch_Rotate(patch_t *patch, int32_t step, int32_t xpivot, int32_t ypivot, bool flip);
// The cached copy, or null when there is none (or the step is outside 1-71).
patch_t *Patch_GetRotated(patch_t *patch, int32_t step, bool flip);

struct spriteframeinfo_t;
struct spriteinfo_t;
// The frame's picture for viewangle rotated to step, made on first use about
// the frame's pivot (else the default pivot, else the picture's left offset
// and half its height); 4 more top offset with adjustfeet. Null for a step
// outside 1-71 or a direction without a picture.
patch_t *Patch_GetRotatedSprite(spriteframeinfo_t *frame, int32_t framenum, int32_t viewangle, bool flip,
	bool adjustfeet, const spriteinfo_t *info, int32_t step);
// Frees the frame's rolled copies with their caches and clears its pointers
// to them, so a later request makes them again.
void Patch_FreeRotatedSprites(spriteframeinfo_t *frame);
