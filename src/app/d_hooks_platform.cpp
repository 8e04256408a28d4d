// What the foundation and the platform layer ask of the console and of the
// game above them.
#include "app/d_hooks.h"

#include "audio/i_sound.h"
#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "core/console_hooks.h"
#include "core/host_hooks.h"
#include "core/z_zone.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hardware/hw_drv.h"
#include "hud/hu_stuff.h"
#include "lua/lua_script.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "race/k_pwrlv.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "rhi/gl2/gl2_platform.h"
#include "screen/screen.h"
#include "sdl/i_events.h"
#include "sdl/i_services.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "state/d_netstate.h"

// The quit, the fatal error's shutdown and the crash handler: the game's
// steps in them.
static void install_exit()
{
	exit_hooks = {.forfeit =
					  [] {
						  // Forfeiting applies to a quit during play; from outside a game this
						  // step does nothing.
						  if (Playing())
							  K_PlayerForfeit(consoleplayer, true);
					  },
		.save_game_data = [] { G_SaveGameData(); },
		.dirty_game_data = G_DirtyGameData,
		.finish_replay =
			[] {
				// The demo check runs only for a recording, so leaving while a replay plays back
				// does not go through it here.
				if (demo.recording)
					G_CheckDemoStatus();
			},
		.leave_net_game =
			[] {
				D_QuitNetGame();
				CL_AbortDownloadResume();
			},
		.error_sound =
			[] {
				// Everything playing is stopped first; in the reverse order the stop would also
				// cut off the error sound. The null origin ties the sound to no map object.
				S_StopSounds();
				S_StartSound(nullptr, sfx_etexpl);
			},
		.shutdown_music = I_ShutdownMusic,
		.shutdown_sound = I_ShutdownSound,
		.end_text = [](std::size_t *size) -> void * {
			const lumpnum_t lump = W_CheckNumForName("ENDOOM");
			// When the lump is absent the result is null and *size is left unwritten, so the
			// caller must test the pointer before it reads the size.
			if (lump == LUMPERROR)
				return nullptr;
			*size = W_LumpLength(lump);
			return W_CacheLumpNum(lump, ZT_CACHE);
		},
		.close_archives = W_Shutdown};
}

// The window's events: the game's queue and its answers to the window.
static void install_input()
{
	input_hooks = {.post_event = D_PostEvent,
		.chat_open = [] { return chat_on; },
		.window_resized =
			[](int32_t width, int32_t height) {
				// Only the real window size is recorded here; no mode is set and no buffer is
				// resized by this step.
				vid.realwidth = width;
				vid.realheight = height;
			},
		.focus_gained = S_SetMusicVolume,
		.mute_music = [] { I_SetMusicVolume(0); },
		.stop_sounds = S_StopSounds,
		.release_keys =
			[] {
				G_ResetAllDeviceGameKeyDown();
				G_ResetAllDeviceResponding();
			},
		.game_keys = [] { return G_GetDeviceGameKeyDownArray(0); },
		.window_closed = [] { LUA_HookBool(true, HOOK_GameQuit); }};
}

// The window's mode and renderer, and the data-folder search.
static void install_video_and_services()
{
	video_hooks = {.bind_legacy_driver =
					   [] {
						   // Every slot is written, and one without a name gets null, so nothing
						   // from an earlier binding survives. This has to run before
						   // start_legacy_driver, which calls through the same table.
						   for (int slot = 0; slot < HW_NUMSLOTS; slot++)
							   hwdriver.slots[slot] = hwdriver_slotnames[slot]
								   ? hwSym(hwdriver_slotnames[slot], nullptr)
								   : nullptr;
					   },
		.start_legacy_driver = [] { return hwdriver.init(); },
		.legacy_surface = OglSdlSurface,
		.legacy_renderer_started =
			[] {
				HWR_Switch();
				V_SetPalette(0);
			},
		.legacy_driver_closed =
			[] {
				// The names made in the old context go first, then the libraries.
				HWD_ResetDriver();
				HWD_ClearDriver();
				HWR_ResetGLU();
			},
		.mode_changed = M_RefreshAdvancedVideoOptions,
		.size_screen = SCR_SetScreenSize,
		.set_draw_funcs = SCR_SetDrawFuncs,
		.make_device = yrvo::rhi::make_window_device,
		.drop_device = yrvo::rhi::reset_window_device};
	services_hooks = {.find_below = [](char *filename, const char *startpath, int maxdepth) {
		// The search has more than two outcomes, and this folds them into one bool: any result but
		// FS_FOUND reads as not found. The filename buffer is passed on as writable, so the caller
		// has to own it and cannot hand in a literal.
		return filesearch(filename, startpath, nullptr, true, maxdepth) == FS_FOUND;
	}};
}

void D_InstallPlatformHooks()
{
	// The debug categories go in as an address, so the core reads the current cht_debug on each
	// use. The program_parm lambda turns the number from M_CheckParm into a yes or no: a result of
	// 3 becomes true, 0 becomes false.
	core_console_hooks = {.print = CONS_Printf,
		.alert = CONS_Alert,
		.debug = CONS_Debug,
		.debug_categories = &cht_debug,
		.add_debug_command = COM_AddDebugCommand,
		.command_parm = COM_CheckParm,
		.command_argv = COM_Argv,
		.program_parm = [](const char *option) { return M_CheckParm(option) != 0; },
		.register_timer_settings = [] { CV_RegisterList(cvlist_timer); },
		.time_scale = [] { return cv_timescale.value; },
		.sleep_step = [] { return cv_sleep.value; }};
	// The folder is looked up at each call, so a path written to yrvopath after the install is
	// still the one returned.
	host_hooks.data_folder = [] { return static_cast<const char *>(yrvopath); };
	// These three helpers fill separate tables and read nothing from one another, so their order
	// is free. What matters is that they have run before the platform layer calls through those
	// tables.
	install_exit();
	install_input();
	install_video_and_services();
}
