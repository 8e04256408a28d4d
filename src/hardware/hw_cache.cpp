#include "hardware/hw_glob.h"

// Stand-in: the real one records the patch's size, offsets and texture format
// in the mip level (and converts the pixels with makebitmap). Nothing draws
// with it yet.
void HWR_MakePatch(patch_t *, glpicture_t *, glmiplevel_t *, bool) {}

// Stand-in: the real one deletes the patch's textures from the driver and
// frees their pixel data.
void HWR_FreeTexture(patch_t *) {}

// Stand-in: the real one gives the patch's texture data a purgable tag.
void HWR_UnlockCachedPatch(patch_t *) {}

// Stand-in: the real one frees the renderer's wall-texture and flat tables and
// makes new zeroed ones for count textures.
void HWR_LoadMapTextures(int32_t) {}
