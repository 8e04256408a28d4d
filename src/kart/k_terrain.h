// Terrain: the surface definitions that TERRAIN lumps attach to textures.
#pragma once

#include <cstdint>
#include <vector>

struct terraindef_t;

// Reads the TERRAIN definitions of one resource file.
void K_InitTerrain(uint16_t wadnum);
// The files K_InitTerrain was called for, in order.
extern std::vector<uint16_t> k_initterrain_calls;

// The terrain assigned to the name (8 characters, any case), else the default
// terrain, else null.
terraindef_t *K_GetTerrainForTextureName(const char *name);
// The terrain of the texture of that number, else the default terrain, else null.
terraindef_t *K_GetTerrainForTextureNum(int32_t texturenum);
