// Terrain: the surface definitions that TERRAIN lumps attach to textures.
#pragma once

struct terraindef_t;

// The terrain assigned to the name (8 characters, any case), else the default
// terrain, else null.
terraindef_t *K_GetTerrainForTextureName(const char *name);
