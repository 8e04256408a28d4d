// What the picture readers ask of the modules above them: the legacy
// renderer's records of a patch, the palettes the video code loaded, and the
// software renderer's blending of palette indices. The game installs the answers at start-up
// (D_InstallPictureHooks in app/).
#pragma once

#include <cstdint>

struct patch_t;
struct RGBA_t;

struct picture_hooks_t
{
	// The legacy renderer's record of the patch made, its image sized (no pixels yet).
	void (*make_hardware_patch)(patch_t *patch);
	// The legacy renderer's records and textures of the patch freed (the patch's hardware field cleared).
	void (*free_hardware_patch)(patch_t *patch);
	// The palette as loaded, and the palette shown (screen/v_video.h); null before one is loaded.
	const RGBA_t *(*master_palette)();
	const RGBA_t *(*local_palette)();
	// Two palette indices blended in a patch style (patchalphastyle_t) at an
	// alpha 0-255, as the software renderer blends them (its translucency tables).
	uint8_t (*blend_palette_indexes)(uint8_t background, uint8_t foreground, int32_t style, uint8_t alpha);
};

extern picture_hooks_t picture_hooks;
