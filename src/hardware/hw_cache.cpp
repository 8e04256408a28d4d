#include "hardware/hw_glob.h"

// Stand-in (legacy renderer): nothing draws with it yet; the real one records the patch's size, offsets and texture
// format in the mip level (and converts the pixels with makebitmap).
void HWR_MakePatch(patch_t *, glpicture_t *, glmiplevel_t *, bool) {}

// Stand-in (legacy renderer): does nothing; the real one deletes the patch's textures from the driver and frees their
// pixel data.
void HWR_FreeTexture(patch_t *) {}

// Stand-in (legacy renderer): does nothing; the real one gives the patch's texture data a purgable tag.
void HWR_UnlockCachedPatch(patch_t *) {}

// Stand-in (legacy renderer): does nothing; the real one frees the renderer's wall-texture and flat tables and makes
// new zeroed ones for count textures.
void HWR_LoadMapTextures(int32_t) {}

int32_t gl_maptexturesloaded = 0;

// Stand-in (legacy renderer): does nothing; the real one clears the wall-texture and flat tables.
void HWR_InitMapTextures() {}

// Stand-in (legacy renderer): does nothing; the real one frees the wall-texture and flat tables.
void HWR_FreeMapTextures() {}
