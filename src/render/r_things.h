// Sprite definitions and the roll steps of rotated sprite pictures.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// Roll steps of 5 degrees: the 16.16 cosine and sine of minus each step's
// angle, for steps 1 to 71.
constexpr int32_t ROTANGLES = 72;
constexpr int32_t ROTANGDIFF = 5;
extern fixed16_t rollcosang[ROTANGLES];
extern fixed16_t rollsinang[ROTANGLES];

// Fills the roll tables (the sprite set-up does it at start-up).
void R_InitRollTables();

struct rotsprite_t;

// One frame of a sprite: a picture per direction slot (16), with the caches
// of rolled copies per mirror state and slot.
struct spriteframeinfo_t
{
	uint8_t rotationmode;
	uint32_t patchlump[16];   // lump numbers, all ones for no picture
	uint64_t cacheindex[16];
	uint16_t mirrorbits;
	rotsprite_t *rolledpatches[2][16];
};

// The sprite definitions of an added file.
void R_AddSpriteDefs(uint16_t wadnum);
