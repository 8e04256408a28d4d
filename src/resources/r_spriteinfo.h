// Sprite information (SPRTINFO lumps): pivots of rolled sprites per frame.
#pragma once

#include <cstdint>

struct spriteframepivot_t
{
	int32_t x, y;
	int32_t rotaxis; // 0 X, 1 Y, 2 Z
};

constexpr int32_t SPRINFO_DEFAULT_PIVOT = 64;

// Stand-in: the SPRTINFO reader will fill these per sprite and per skin's
// animation set; only the pivots and which of them were given exist so far.
struct spriteinfo_t
{
	spriteframepivot_t pivot[65]; // frames 0-63, then the default
	uint8_t available[9];         // bit n: pivot n was given

	bool Has(int32_t n) const { return available[n >> 3] >> (n & 7) & 1; }
};

// Reads the file's SPRTINFO and "SPR_" lumps in directory order.
void R_LoadSpriteInfoLumps(uint16_t wadnum, uint16_t numlumps);
