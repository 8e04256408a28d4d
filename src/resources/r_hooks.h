// What the picture and skin readers ask of the modules above them: the legacy
// renderer's records of a patch, the palettes the video code loaded, the
// software renderer's blending of palette indices; the progress record's
// characters and unlocks, and the players' skin availabilities. The game
// installs the answers at start-up (D_InstallPictureHooks in app/).
#pragma once

#include <cstdint>

struct patch_t;
struct RGBA_t;
struct skin_t;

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

struct skin_hooks_t
{
	// A skin was made as number skinnum: the progress record's remembered
	// character of its name hands it its saved statistics.
	void (*take_over_unloaded)(skin_t *skin, int32_t skinnum);
	// The unlockables by number: how many there are, the skin one unlocks (-1
	// when it unlocks no loaded character), and whether it is unlocked on this
	// machine and for the game in progress.
	int32_t unlockable_count;
	int32_t (*unlockable_skin)(int32_t unlockable);
	bool (*unlocked)(int32_t unlockable);
	bool (*unlocked_in_session)(int32_t unlockable);
	// The skins the player may use (bit n % 8 of byte n / 8 for skin n).
	const uint8_t *(*player_availabilities)(int32_t playernum);
};

extern skin_hooks_t skin_hooks;
