// The legacy OpenGL renderer's records of pictures and the calls the picture
// code makes into it.
#pragma once

#include <cstddef>
#include <cstdint>

struct patch_t;
struct glremap_t;
struct texture_t;
struct texturepatch_t;
struct levelflat_t;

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
	glmiplevel_t *next_variant; // the next colormapped copy of a patch's image
	glremap_t *remap;           // the colormap the pixels went through, or null
};
static_assert(sizeof(glmiplevel_t) == 48);

// A colormap an image was made through: its address (the key of a patch's
// variants) and its contents at the time.
struct glremap_t
{
	const uint8_t *source;
	uint8_t table[256];
};

// The renderer's record of a patch: its base image and the share of the image
// the patch covers (the texture coordinates of its right and bottom edges).
struct glpicture_t
{
	glmiplevel_t *mipmap;
	float extent_s, extent_t;
};
static_assert(sizeof(glpicture_t) == 16);

// A wall texture (or a texture used as a flat) and the scales that turn fixed
// map offsets into texture repeats.
struct gltexture_t
{
	glmiplevel_t mipmap;
	float scale_x, scale_y;
};

// The patch's record with its base image (both allocated when the patch has none).
glpicture_t *HWR_AllocatePatchRecord(patch_t *patch);
// The patch's record, its base image's sizes and format set when it has no pixels yet.
glpicture_t *HWR_CreatePatchRecord(patch_t *patch);
// Sets the texture's sizes and format for a patch (and its pixels with makebitmap).
void HWR_MakePatch(patch_t *patch, glpicture_t *record, glmiplevel_t *mipmap, bool makebitmap);
// Frees the renderer's textures of a patch, its records included (the
// patch's hardware field is cleared).
void HWR_FreeTexture(patch_t *patch);
// Lets the renderer purge a patch's texture.
void HWR_UnlockCachedPatch(patch_t *patch);
// Makes new empty wall-texture and flat tables for count textures.
void HWR_LoadMapTextures(int32_t count);

// Deletes every uploaded texture and the renderer's data of every patch.
void HWR_ClearAllTextures();

// The cache: each fetch builds the image when it has no pixels and is not
// uploaded, and makes it current in the driver.
gltexture_t *HWR_GetTexture(int32_t tex, int32_t basetex);
void HWR_GetRawFlat(int32_t lump, bool noencore);
// Makes current the image of a level flat (a flat lump, or a texture as an
// 8-bit flat through the light table) and its brightmap.
void HWR_GetLevelFlat(const levelflat_t *flat, bool noencore);
// Fills a flat record from texture tex as an 8-bit flat.
void HWR_CacheTextureAsFlat(gltexture_t *record, int32_t tex, bool noencore);
void HWR_GetPatch(patch_t *patch);
// The patch's image made through colormap (null or the base light table: the plain image).
void HWR_GetMappedPatch(patch_t *patch, const uint8_t *colormap);
void HWR_GetFadeMask(int32_t lump);
// Places a patch of a texture into texture-sized 16-bit texels in index space
// (0x100 | index where drawn), column after column (texel x, y at x * height
// + y), as the composition of RGBA textures without blending does.
void HWR_PlacePatchIndices(uint16_t *texels, const texture_t &texture, const texturepatch_t &placement,
	const patch_t &patch);
// Composes wall texture n into its record (the cache's first step of HWR_GetTexture).
void HWR_GenerateTexture(int32_t n, gltexture_t *record, bool noencore);
// The image builders the fetches use, from the lump's bytes: a raw flat
// (through the image's remap, when it has one) and a wipe's fade mask (a
// warning and a 0 x 0 image for a size of none of the four).
void HWR_MakeRawFlatImage(glmiplevel_t *image, const uint8_t *lump, std::size_t size);
void HWR_MakeFadeMaskImage(glmiplevel_t *image, const uint8_t *lump, std::size_t size);
// Draws one patch of a composite texture into the texture's image at the placement's offsets and flips.
void HWR_DrawTexturePatchInCache(glmiplevel_t &image, const texture_t &texture, const texturepatch_t &placement,
	const patch_t &patch);
// Binds an image now (the polygon batching records it instead while it batches).
void HWR_SetCurrentTexture(glmiplevel_t *image);
// The wall-texture and flat tables (gl_numtextures records each, or null).
extern gltexture_t *gl_textures;
extern gltexture_t *gl_flats;
extern std::size_t gl_numtextures;
// The cache's state as a fresh program has it.
void HWR_ResetCache();
// Frees the level's subsector polygon entries (hw_bsp); the level counts as not prepared.
void HWR_FreeExtraSubsectors();
// Prepares the loaded level: its subsector polygons.
void HWR_LoadLevel();
// Rebuilds the frame tables of the loaded models (after archives are added).
void HWR_ReloadModels();
// Fill a skin's or a sprite's entry from the model list (a skin or sprite was added).
void HWR_AddPlayerModel(int32_t skin);
void HWR_AddSpriteModel(std::size_t sprite);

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
