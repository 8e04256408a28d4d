// Sprite information (SPRTINFO lumps): per sprite and per character animation
// set, the pivot of rolled frames, the axis they roll about and the brightmap
// of each frame.
#pragma once

#include <cstdint>

#include "info/info.h"

struct spriteframepivot_t
{
	int32_t x, y;    // -32768: not given
	int32_t rotaxis; // 0 X, 1 Y, 2 Z
};

constexpr int32_t SPRINFO_DEFAULT_PIVOT = 64;
constexpr int32_t SPRINFO_NOT_GIVEN = -32768;

struct spriteinfo_t
{
	spriteframepivot_t pivot[65]; // frames 0-63, then the default
	uint8_t available[9];         // bit n: pivot n was given
	// Texture name of frame n's brightmap (entry 64: the default), none when
	// there is none. The names live for the whole run.
	const char *brightmap[65];

	bool Has(int32_t n) const { return available[n >> 3] >> (n & 7) & 1; }
};

// The frame number a frame character names in sprite lump names and SPRTINFO:
// A-Z 0-25, 0-9 26-35, a-z 36-61, '!' 62, '@' 63; -1 for any other character.
int32_t R_SpriteFrameNumber(char c);
// The character of frame number 0-63 (the inverse of R_SpriteFrameNumber).
char R_SpriteFrameCharacter(int32_t frame);

// One record per sprite of the sprite table.
extern spriteinfo_t spriteinfo[NUMSPRITES];

// Parses every lump of the archive named SPRTINFO or whose name begins with
// "SPR_", in directory order.
void R_LoadSpriteInfoLumps(uint16_t wadnum, uint16_t numlumps);
// Parses one lump. Returns false when the lump was refused (an add-on's
// SPRTINFO naming a skin that is not loaded); syntax errors are warnings that
// end the lump and keep what was applied.
bool R_ParseSPRTINFOLump(uint16_t wadnum, uint16_t lumpnum);
// Empties every sprite's record and forgets the interned brightmap names'
// users (the names themselves stay).
void R_ClearSpriteInfo();
// Gives frame (64: the default) of the record a bright map of its own copy of name.
void R_SetSpriteBrightmap(spriteinfo_t &info, int32_t frame, const char *name);
