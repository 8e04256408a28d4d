// Sprite definitions and the roll steps of rotated sprite pictures.
#pragma once

#include <cstddef>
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
	uint32_t patchlump[16]; // lump numbers, all ones for no picture
	uint64_t cacheindex[16];
	uint16_t mirrorbits;
	rotsprite_t *rolledpatches[2][16];
};

// Rotation modes of a frame.
constexpr uint8_t ROTMODE_SINGLE = 0;
constexpr uint8_t ROTMODE_EIGHT = 1;
constexpr uint8_t ROTMODE_SIXTEEN = 2;
constexpr uint8_t ROTMODE_LEFT = 4;
constexpr uint8_t ROTMODE_RIGHT = 8;
constexpr uint8_t ROTMODE_LEFTRIGHT = 12;
constexpr uint8_t ROTMODE_NONE = 255;

// A sprite's frames; an empty definition has none and no list.
struct spritedefinition_t
{
	uint64_t numframes;
	spriteframeinfo_t *framelist; // zone block owned by the definition
};

// Fills definition from the lumps startlump up to (not including) endlump of
// archive wadnum whose names begin with the four letters of name; frames the
// definition already had stay unless a lump replaces them. True when a lump
// of this archive was taken.
bool R_AddSingleSpriteDef(const char *name, spritedefinition_t *definition, uint16_t wadnum, uint16_t startlump,
	uint16_t endlump);
// Frees a definition's frames and empties it.
void R_FreeSpriteDef(spritedefinition_t *definition);

// The sprite definitions of an added file.
void R_AddSpriteDefs(uint16_t wadnum);

// Stand-in: the real one empties the pool of draw nodes; this one only notes the call.
void R_InitDrawNodes();

// Builds the sprite definitions of the loaded archives.
void R_InitSprites();
struct sector_t;
struct portalwindow_t;
struct maskcount_t;
// The view's sprites so far.
extern std::size_t visspritecount;
// Stand-ins until sprites are drawn: the calls of one view's sprite stages.
void R_ClearSprites();
void R_AddSprites(sector_t *sec, int32_t lightlevel);
void R_AddPrecipitationSprites();
void R_ClipSprites(std::size_t firstdrawseg, portalwindow_t *portal);
void R_DrawMasked(maskcount_t *masks, int32_t nummasks);
