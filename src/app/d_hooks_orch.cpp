// The answers the simulation, the game flow and the sound system get from the
// folders above them: the boss and the map header for the music, the screen's
// fonts for the song credit.
#include "app/d_hooks.h"

#include "acs/acs_interface.h"
#include "audio/music.h"
#include "audio/s_sound.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "hud/hu_stuff.h"
#include "hud/y_inter.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "lua/lua_script.h"
#include "math/m_fixed.h"
#include "net/d_clisrv.h"
#include "objects/k_objects.h"
#include "race/k_boss.h"
#include "race/k_race.h"
#include "render/r_fps.h"
#include "render/r_spritefx.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_interp.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{
// The HUD's thin font, which the song credit is measured in.
constexpr int32_t kThinFont = 2;

// The music table is replaced as a whole, while the audio hooks are set one member at a time, so
// any other member of audio_hooks keeps the value it had before this ran.
void install_audio()
{
	// The small lambdas read their globals at each call, so the music code sees the current tic
	// and countdown and not the values at install time. The intermission music is due only while
	// musiccountdown is exactly 1; at 0 or 2 the answer is false.
	music_hooks = {.game_tic = [] { return gametic; },
		.game_stopped = [] { return hu_stopped; },
		.intermission_music_due = [] { return musiccountdown == 1; },
		.intermission_music = Y_PlayIntermissionMusic,
		.level_music = P_LoadLevelMusic,
		.title_music = F_PlayTitleScreenMusic};
	audio_hooks.boss_intro = K_CheckBossIntro;
	audio_hooks.map_has_encore_music = [] {
		// Map numbers start at 1 and the header array at 0, so map 1 reads slot 0. The range test
		// has to come before the index, and the null test before the size is read; a map without a
		// header counts as having no encore music.
		return gamemap >= 1 && gamemap <= nummapheaders && mapheaderinfo[gamemap - 1] &&
			mapheaderinfo[gamemap - 1]->encoremusname_size > 0;
	};
	audio_hooks.thin_text_width = [](const char *text) {
		// The width comes back in fixed point, and the integer division drops the fraction: a text
		// 12.5 pixels wide is reported as 12.
		return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, kThinFont, text) / FRACUNIT;
	};
}

void install_level_start()
{
	levelstart_hooks = {.clear_legacy_textures =
							[] {
								// Without a GLUhandle the level start skips the clearing and goes
								// on.
								if (GLUhandle)
									HWR_ClearAllTextures();
							},
		.load_map_scripts = ACS_LoadLevelScripts,
		.forget_level_scripts =
			[] {
				// The ACS and the Lua state tied to the old level are dropped in the same call, so
				// a caller cannot forget one and keep the other.
				ACS_InvalidateMapScope();
				LUA_InvalidateLevel();
			},
		.free_legacy_subsectors = HWR_FreeExtraSubsectors,
		.load_legacy_level = HWR_LoadLevel};
}
} // namespace

void D_InstallOrchestratorHooks()
{
	install_audio();
	install_level_start();
	finishline_hooks = {.lap_increment = K_HandleLapIncrement,
		.lap_decrement = K_HandleLapDecrement,
		.lap_script = ACS_RunLapScript};
	levelinterp_hooks = {.sector_plane = R_CreateInterpolator_SectorPlane,
		.sector_scroll = R_CreateInterpolator_SectorScroll,
		.side_scroll = R_CreateInterpolator_SideScroll,
		.polyobj = R_CreateInterpolator_Polyobj,
		.dyn_slope = R_CreateInterpolator_DynSlope,
		.clear_state = R_ClearLevelInterpolatorState,
		.reset_level = R_ResetLevelInterpolators,
		.reset_view = R_ResetViewInterpolation,
		.relative_teleport_view = R_RelativeTeleportViewInterpolation,
		.destroy_thinker = R_DestroyLevelInterpolators,
		.update_level = R_UpdateLevelInterpolators,
		.add_mobj = R_AddMobjInterpolator,
		.remove_mobj = R_RemoveMobjInterpolator,
		.update_mobjs = R_UpdateMobjInterpolators,
		.reset_precip = R_ResetPrecipitationMobjInterpolationState};
	lap_hooks = {.title_echo = HU_DoTitlecardCEcho, .lowest_lap_rose = Obj_UpdateRocks};
	spritefx_hooks.fake_shadow_z = Obj_FakeShadowZ;
	wipe_hooks = {.draw_wipe = HWR_DoWipe, .start_screen = HWR_StartScreenWipe, .end_screen = HWR_EndScreenWipe};
}
