// The legacy OpenGL renderer's records of pictures and the calls the picture
// code makes into it.
#pragma once

#include <cstdint>

struct patch_t;

// One texture of a picture as the driver sees it; data stays null until the
// renderer made it, downloaded is the OpenGL name (0 while not uploaded).
struct glmiplevel_t
{
	uint32_t format; // a GLTEX_ format
	void *data;      // rows of width pixels, top row first
	uint32_t flags;  // GLTEXF_ flags; the driver adds GLTEXF_TRANSPARENT
	uint16_t height;
	uint16_t width;
	uint32_t downloaded;
	uint64_t reserved[2];
};

// The renderer's record of a patch.
struct glpicture_t
{
	glmiplevel_t *mipmap;
	uint64_t reserved;
};

// Sets the texture's sizes and format for a patch (and its pixels with makebitmap).
void HWR_MakePatch(patch_t *patch, glpicture_t *record, glmiplevel_t *mipmap, bool makebitmap);
// Frees the renderer's textures of a patch.
void HWR_FreeTexture(patch_t *patch);
// Lets the renderer purge a patch's texture.
void HWR_UnlockCachedPatch(patch_t *patch);
// Makes new empty wall-texture and flat tables for count textures.
void HWR_LoadMapTextures(int32_t count);

// Frees the legacy renderer's textures.
void HWR_ClearAllTextures();
// Frees the level's extra polygons.
void HWR_FreeExtraSubsectors();
// Builds the level's polygons.
void HWR_LoadLevel();
// Reloads the model list.
void HWR_ReloadModels();

// The wall-texture and flat tables are made for the loaded textures.
extern int32_t gl_maptexturesloaded;
// Makes the pool the level's plane polygons come from.
void HWR_InitPolyPool();
// Frees that pool.
void HWR_FreePolyPool();
// Clears the wall-texture and flat tables.
void HWR_InitMapTextures();
// Frees the wall-texture and flat tables.
void HWR_FreeMapTextures();
// Reads the model list and clears the model tables.
void HWR_InitModels();
