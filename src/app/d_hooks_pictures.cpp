// What the picture and skin readers ask of the modules above them: the legacy
// renderer's records of a patch, the palettes, the software renderer's
// blending of palette indices; the progress record's characters and unlocks,
// and the players' skin availabilities.
#include "app/d_hooks.h"

#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "hardware/hw_glob.h"
#include "playsim/d_player.h"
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
	skin_hooks = {.take_over_unloaded = G_TakeOverUnloadedSkin,
		.unlockable_count = MAXUNLOCKABLES,
		.unlockable_skin = [](int32_t unlockable) { return M_UnlockableSkinNum(&unlockables[unlockable]); },
		.unlocked = [](int32_t unlockable) { return gamedata && gamedata->unlocked[unlockable]; },
		.unlocked_in_session = M_CheckNetUnlockByID,
		.player_availabilities = [](int32_t playernum) -> const uint8_t * {
			return players[playernum].availabilities;
		}};
}
