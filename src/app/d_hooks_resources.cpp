// What the resource readers ask of the game: its data folder, the legacy
// renderer, the terrain and followers, the scripts, the sound device, the
// map names, the progress record and the game in progress.
#include "app/d_hooks.h"

#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_shaders.h"
#include "info/info_followers.h"
#include "kart/k_terrain.h"
#include "lua/lua_script.h"
#include "net/d_clisrv.h"
#include "playsim/p_mapthing.h"
#include "race/k_grandprix.h"
#include "render/r_draw.h"
#include "resources/w_hooks.h"

namespace
{
void LoadFileShaders(uint16_t wadnum, bool pk3)
{
	// Before the driver is ready neither step runs, and the file's shaders are not remembered here
	// for later.
	if (!HWD_Ready())
		return;
	HWR_LoadCustomShadersFromFile(wadnum, pk3);
	// Compiling follows loading so that the shaders just read from this file are included.
	HWR_CompileShaders();
}

void NoteAddonLoaded()
{
	// Progress is touched only on the first add-on. With no progress record, or with the flag
	// already set, loading another file neither rechecks the unlocks nor saves again.
	if (!gamedata || gamedata->everloadedaddon)
		return;
	// The flag is set before the unlocks are rechecked, so conditions that look at it see the new
	// value, and before the save, so the saved record carries it. Moving the save up would lose
	// the outcome of the recheck.
	gamedata->everloadedaddon = true;
	M_UpdateUnlockablesAndExtraEmblems(true, true);
	G_SaveGameData();
}

bool TextureCanRemap(int32_t texnum)
{
	const terraindef_t *terrain = K_GetTerrainForTextureNum(texnum);
	// A texture with no terrain may be remapped. One with a terrain may be remapped only if that
	// terrain has TRF_REMAP, and the null test must stay first because the flags are read through
	// the pointer.
	return !terrain || (terrain->flags & TRF_REMAP);
}
} // namespace

void D_InstallResourceHooks()
{
	// Where a lambda wraps a global, as with the data folder, devparm or the sound device's
	// freesfx pointer, the value is read at the call and not fixed at install.
	resource_hooks = {.data_folder = [] { return static_cast<const char *>(yrvopath); },
		.load_file_shaders = LoadFileShaders,
		.load_map_textures = HWR_LoadMapTextures,
		.unlock_patch = HWR_UnlockCachedPatch,
		.init_terrain = K_InitTerrain,
		.terrain_for_texture = K_GetTerrainForTextureName,
		.texture_can_remap = TextureCanRemap,
		.colour_ramp_changed = [](uint16_t color) { skincolor_modified[color] = true; },
		.free_sound = [](int32_t sfx) { s_device.freesfx(sfx); },
		.load_script = LUA_LoadLump,
		.eval_expression = LUA_EvalMathEx,
		.begin_expressions = LUA_BeginMathBatch,
		.end_expressions = LUA_EndMathBatch,
		.bind_script_action = LUA_SetLuaAction,
		.thing_numbers_changed = P_InvalidateMobjtypeIndex,
		.can_change_rules = K_CanChangeRules,
		.follower_number = K_FollowerAvailable,
		.sound_test_playing = S_SoundTestPlaying,
		.stop_sound_test = S_SoundTestStop,
		.developer_mode = [] { return devparm; },
		.addon_loaded = NoteAddonLoaded,
		.load_game_data = G_LoadGameData,
		.set_game_modified = G_SetGameModified,
		.playing = Playing,
		.start_sound = [](const mobj_t *origin, int32_t sfx) { S_StartSound(origin, sfx); },
		.map_number = G_MapNumber,
		.clear_condition_set = M_ClearConditionSet};
}
