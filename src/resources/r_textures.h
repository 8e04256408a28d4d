// Textures by number and name.
#pragma once

#include <cstdint>

// Stand-in: the real table also holds each texture's kind, patches, flat form
// and terrain, and is built from every archive's flats and TEXTURES lumps.
struct texture_t
{
	char name[8]; // NUL-padded, not terminated when all 8 are used
	int16_t width, height;
};

extern texture_t **textures;
extern int32_t numtextures;

// The number of the texture of that name (8 characters, any case; the one
// defined last wins), 0 for a name beginning with '-', or -1.
int32_t R_CheckTextureNumForName(const char *name);
// The same, never -1: a missing name gives "AASMELLY", or 1 without it.
int32_t R_TextureNumForName(const char *name);
// Empties the cache of names already resolved.
void R_ClearTextureNumCache(bool tell);
