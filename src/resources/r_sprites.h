// Sprite definitions: the frames and direction pictures of every sprite,
// read from the sprite lumps of each loaded file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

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

// The sprite definitions, one per named entry of sprnames (sprite number =
// index), and the size and offsets of every installed sprite picture.
extern spritedefinition_t *sprites;
extern std::size_t numsprites;
struct spritecachedinfo_t
{
	fixed16_t width, leftoffset, topoffset, height; // topoffset 4 pixels more than the picture's
};
extern spritecachedinfo_t *spritecachedinfo;
extern std::size_t numspritelumps, max_spritelumps;
// Reads the sprites of one loaded file; a later file adds or replaces frames
// and directions. A sprite with missing frames or rotations ends the program
// at start-up; in a file added while the game runs it is an error and the
// sprite keeps its earlier definition.
void R_AddSpriteDefs(uint16_t wadnum);

// Frees the definitions and the picture sizes.
void R_ResetSpriteDefs();
// Reads the definitions of every sprite name from the loaded files.
void R_InitSpriteDefs();
