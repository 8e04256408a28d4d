// What the picture readers ask of the modules above them: the legacy
// renderer's records of a patch, the palettes, and the software renderer's
// blending of palette indices.
#include "app/d_hooks.h"

#include "hardware/hw_glob.h"
#include "render/r_draw.h"
#include "resources/r_hooks.h"
#include "screen/v_video.h"

void D_InstallPictureHooks()
{
	picture_hooks = {.make_hardware_patch = [](patch_t *patch) { HWR_CreatePatchRecord(patch); },
		.free_hardware_patch = HWR_FreeTexture,
		.master_palette = [] { return static_cast<const RGBA_t *>(pMasterPalette); },
		.local_palette = [] { return static_cast<const RGBA_t *>(pLocalPalette); },
		.blend_palette_indexes = ASTBlendPaletteIndexes};
}
