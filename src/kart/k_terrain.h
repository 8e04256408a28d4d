// Terrain: the surface definitions that TERRAIN lumps attach to textures.
#pragma once

#include <cstdint>

// Stand-in: the real record also holds the terrain's name, effects and
// physics; only its flags so far.
struct terraindef_t
{
	uint32_t flags;
};
inline constexpr uint32_t TRF_TRIPWIRE = 0x8;
inline constexpr uint32_t TRF_REMAP = 0x10;

// Reads the TERRAIN definitions of one resource file.
void K_InitTerrain(uint16_t wadnum);

// The terrain assigned to the name (8 characters, any case), else the default
// terrain, else null.
terraindef_t *K_GetTerrainForTextureName(const char *name);
// The terrain of a texture number (null when it has none); a number outside
// the texture table gives the default terrain.
terraindef_t *K_GetTerrainForTextureNum(int32_t texturenum);

struct mobj_t;
// Applies the terrain under a player's object.
void K_ProcessTerrainEffect(mobj_t *mo);
