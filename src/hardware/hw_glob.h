// The legacy OpenGL renderer's records of pictures and the calls the picture
// code makes into it.
#pragma once

#include <cstdint>

struct patch_t;

// One texture level of a picture; data stays null until the renderer made it.
struct glmiplevel_t
{
	void *data;
	uint64_t reserved[5];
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
