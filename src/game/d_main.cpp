#include "game/d_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/con_display.h"
#include "console/cvar_table.h"
#include "game/f_finale.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_input.h"
#include "game/m_cond.h"
#include "hardware/hw_main.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "game/g_grandprix.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/v_video.h"

#include "console/command.h"
#include "console/console.h"
#include "console/con_input.h"
#include "core/memory.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "net/d_netcmd.h"
#include "objects/info.h"
#include "game/d_startup_settings.h"
#include "sdl/i_system.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "sdl/i_services.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/m_joinedips.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

char yrvohome[256] = ".";
char yrvopath[256] = ".";

int32_t musicwads = 0;

bool dedicated = false;
bool devparm = false;
char *bootmap = nullptr;
char customversionstring[32] = "";

void D_ResetMain()
{
	musicwads = 0;
	dedicated = devparm = false;
	Z_Free(bootmap);
	bootmap = nullptr;
	customversionstring[0] = '\0';
	D_ResetEvents();
	D_ResetMainLoop();
}

const char *D_Home()
{
	if (M_CheckParm("-home") && M_IsNextParm())
		return M_GetNextParm();
	return std::getenv("HOME");
}

// The main loop ------------------------------------------------------------------

bool renderisnewtic = false;
fixed16_t renderdeltatics = 0;
fixed16_t rendertimefrac = FRACUNIT;
fixed16_t rendertimefrac_unpaused = FRACUNIT;
uint32_t rendergametic = 0;
bool lastdraw = false;
int16_t wipetypepre = -1;
int16_t wipetypepost = -1;
static bool g_deferredtitle = false;

namespace
{
// What one pass leaves for the next.
struct mainloop_t
{
	uint32_t oldentertics = 0;
	uint32_t rendertimeout = UINT32_MAX; // no frame without a new tic before this tic
	int32_t frameskip = 0;               // passes left without drawing
	double deltatics = 0.0;              // the last pass's length in tics
	bool wiped = false;                  // a wipe ran in this pass
	bool wipedlastframe = false;         // the previous frame started a wipe
	// The level view is skipped at an interval while a menu is open over a slow level.
	double worldseconds = 0.0;
	int32_t worldframes = 0;
	int32_t lastworldframes = 0;
	double worldinterval = 0.5;
	double sinceworld = 0.0;
	bool skipworld = false;
};
mainloop_t loop;
} // namespace

void D_ResetMainLoop()
{
	loop = mainloop_t{};
	renderisnewtic = lastdraw = false;
	renderdeltatics = 0;
	rendertimefrac = rendertimefrac_unpaused = FRACUNIT;
	rendergametic = 0;
	wipetypepre = wipetypepost = -1;
	g_deferredtitle = false;
}

void D_SetDeferredStartTitle(bool deferred)
{
	g_deferredtitle = deferred;
}

bool D_IsDeferredStartTitle()
{
	return g_deferredtitle;
}

// What a session leaves behind beyond the game state: debug cheats and the
// level's type flags.
static void ClearSessionFlags()
{
	cht_debug = 0;
	maptol = 0;
}

void D_ClearState()
{
	SV_StopServer();
	SV_ResetServer();
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		CL_ClearPlayer(i);
	splitscreen = 0;
	modeattacking = marathonmode = 0;
	K_ResetGrandPrix();
	roundqueue = roundqueue_t{};
	ClearSessionFlags();
	nextmapoverride = skipstats = 0;
	tutorialchallenge = 0;
	gamemap = 1;
	gameaction = GA_NOTHING;
	std::fill(std::begin(displayplayers), std::end(displayplayers), 0);
	std::fill(std::begin(g_localplayers), std::end(g_localplayers), 0);
	consoleplayer = 0;
	G_SetGametype(0);
	paused = 0;
	G_ResetAllDeviceGameKeyDown();
	G_ResetAllDeviceResponding();
	if (rendermode != render_none)
		V_SetPaletteLump("PLAYPAL");
	if (!Music_Playing("credits"))
		S_StopMusicCredit();
	S_StopSounds();
	S_SetMusicVolume();
	if (gamedata && gamedata->loaded)
		G_SaveGameData();
	K_UnsetDialogue();
	G_SetGamestate(GS_NULL);
	wipegamestate = GS_NULL;
}

void D_StartTitle()
{
	demo.attract = DEMO_ATTRACT_OFF;
	Music_StopAll();
	D_ClearState();
	F_StartTitleScreen();
	M_ClearMenus(false);
	g_deferredtitle = false;
}

namespace
{
constexpr int16_t WIPE_SUPPRESS = 32767;

// The kind a requested wipe plays: the slot's default when none or an unknown one is asked for.
uint8_t WipeKind(int16_t requested, int32_t slot)
{
	if (requested < 0 || requested >= 100 || !F_WipeExists(static_cast<uint8_t>(requested)))
		return wipedefs[slot];
	return static_cast<uint8_t>(requested);
}

// Out of the old state: a fade to black, unless the new state runs a level
// (its own start fades) or the level goes to the credits.
void WipeOut(int32_t slot, gamestate_t from)
{
	const uint8_t kind = WipeKind(wipetypepre, slot);
	if (rendermode == render_none)
	{
		F_RunWipe(slot, wipedefs[slot], gamestate != GS_MENU, "FADEMAP0", false, false);
		wipegamestate = gamestate;
		loop.wiped = true;
		return;
	}
	const bool tocredits = from == GS_LEVEL && gamestate == GS_CREDITS;
	if (!G_GamestateUsesLevel() && !tocredits && kind != WIPE_NONE)
	{
		F_WipeStartScreen();
		V_DrawFill(0, 0, 320, 200, 31);
		F_WipeEndScreen();
		F_RunWipe(slot, kind, gamestate != GS_MENU, "FADEMAP0", false, false);
		loop.wiped = true;
	}
	if (!G_GamestateUsesLevel())
	{
		V_SetPaletteLump("PLAYPAL");
		R_ReInitColormaps(0, nullptr);
	}
	F_WipeStartScreen();
}

void DrawStateScreen(bool &wipe)
{
	V_ClearClipRect();
	switch (gamestate)
	{
	case GS_INTERMISSION: Y_IntermissionDrawer(); break;
	case GS_VOTING: Y_VoteDrawer(); break;
	case GS_TITLESCREEN:
		if (!titlemapinaction || !curbghide)
			F_TitleScreenDrawer();
		break;
	case GS_CREDITS: F_CreditDrawer(); break;
	case GS_EVALUATION: F_GameEvaluationDrawer(); break;
	case GS_INTRO:
		F_IntroDrawer();
		if (wipegamestate == WIPEGAMESTATE_FORCE)
			wipe = true;
		break;
	case GS_CUTSCENE: F_CutsceneDrawer(); break;
	case GS_WAITINGPLAYERS:
		if (netgame)
			F_WaitingPlayersDrawer();
		break;
	default: break;
	}
	HU_Erase();
	wipegamestate = gamestate;
}

// The views of the level, each at its place on the screen.
void DrawLevelViews(bool world, bool viewsizechanged)
{
	if (!(viewsizechanged || world) || automapactive || dedicated || !cv_renderview.value)
		return;
	D_RenderLevelViews();
}

void DrawLevel(bool world, bool viewsizechanged)
{
	DrawLevelViews(world, viewsizechanged);
	if (gamestate != GS_TITLESCREEN && lt_fade < 16)
		V_DrawCustomFadeScreen(levelfadecol ? "FADEMAP0" : "FADEMAP1", 31 - 2 * lt_fade);
	if (demo.attract == DEMO_ATTRACT_TITLE && F_AttractDemoExitFade())
		V_DrawCustomFadeScreen("FADEMAP0", F_AttractDemoExitFade());
	else if (demo.attract == DEMO_ATTRACT_CREDITS && F_CreditsDemoExitFade() >= 0)
		V_DrawCustomFadeScreen("FADEMAP0", F_CreditsDemoExitFade());
	if (rendermode == render_soft)
		VID_DisplaySoftwareScreen();
	if (lastdraw)
	{
		if (rendermode == render_soft)
			VID_BlitLinearScreen(screens[0], screens[1], static_cast<size_t>(vid.width) * vid.bytesperpixel, vid.height,
				vid.pitch, vid.pitch);
		lastdraw = false;
	}
	if (gamestate == GS_CEREMONY)
		gameflowhooks.ceremony_drawer();
	else if (gamestate == GS_TITLESCREEN)
		F_TitleScreenDrawer();
	else if (gamestate == GS_LEVEL)
	{
		AM_Drawer();
		ST_Drawer();
		F_TextPromptDrawer();
	}
}

// Into the new state: the captured old screen dissolves into the new one.
void WipeIn()
{
	const int32_t slot = gamestate + 13;
	if (rendermode != render_none)
	{
		F_WipeEndScreen();
		F_RunWipe(slot, wipedefs[slot], gamestate != GS_TITLESCREEN && gamestate != GS_MENU, "FADEMAP0", true, false);
		loop.wiped = true;
	}
}
} // namespace

void D_Display(bool world)
{
	// Whether this frame wipes: a frame after a wipe is presented again.
	loop.wiped = false;
	bool viewsizechanged = false;
	if (!dedicated)
	{
		if ((setrenderneeded || setmodeneeded) && !loop.wipedlastframe)
			SCR_SetMode();
		if (vid.rebuild)
			SCR_Recalc();
		if (rendermode == render_soft && setsizeneeded)
		{
			R_ExecuteSetViewSize();
			viewsizechanged = true;
		}
	}
	loop.wipedlastframe = false;
	const gamestate_t from = wipegamestate;
	bool wipe = gamestate != wipegamestate;
	if (wipe && wipetypepre != WIPE_SUPPRESS)
	{
		WipeOut(gamestate, from);
		loop.wipedlastframe = true;
	}
	wipetypepre = -1;
	if (dedicated)
		return;
	DrawStateScreen(wipe);
	if (G_GamestateUsesLevel())
		DrawLevel(world, viewsizechanged);
	if (Playing() || demo.playback)
		HU_Drawer();
	if (viewsizechanged && !G_GamestateUsesLevel())
		V_SetPalette(0);
	if (demo.rewinding)
		V_DrawFadeScreen(0xFF83, (leveltime & 0x20) ? 87 : 88);
	vid.rebuild = 0;
	{
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		M_Drawer();
	}
	CON_Drawer();
	if (wipe && wipetypepost != WIPE_SUPPRESS)
		WipeIn();
	wipetypepost = -1;
	if (G_GetExitGameFlag())
	{
		Command_ExitGame_f();
		G_ClearExitGameFlag();
	}
	if (!loop.wiped)
		I_FinishUpdate();
}

namespace
{
// The level view is drawn unless a software view stands still: paused, or a
// menu is open over a level that draws too slowly.
bool DrawsWorld()
{
	if (rendermode == render_opengl || cv_renderview.value == 2 || demo.playback)
		return true;
	// The free-flying replay camera and the spectator director come with the
	// views; until then a paused software view stands still.
	if (paused || P_AutoPause())
		return false;
	return !(menuactive && loop.skipworld);
}

void ReevaluateWorldSkip()
{
	const double setting = cv_menuframeskip.value;
	if (setting <= loop.lastworldframes)
		return;
	const double frames = loop.lastworldframes;
	loop.worldinterval = 1.0 / std::max(2.0, frames * frames / setting);
	loop.skipworld = true;
}

// Measures how often the level is drawn while a menu is open, and skips it
// at an interval when that is below the "menuframeskip" rate.
void CountWorldFrame(bool drewworld, double seconds)
{
	if (!cv_menuframeskip.value)
	{
		loop.skipworld = false;
		return;
	}
	if (drewworld)
	{
		loop.worldseconds += seconds;
		loop.worldframes++;
		if (loop.worldseconds > 1.0)
		{
			loop.lastworldframes = loop.worldframes;
			loop.worldseconds = 0.0;
			loop.worldframes = 0;
		}
		loop.sinceworld = 0.0;
		ReevaluateWorldSkip();
		return;
	}
	if (!loop.skipworld)
		return;
	loop.sinceworld += seconds;
	if (loop.sinceworld > loop.worldinterval)
		loop.skipworld = false;
	else
		ReevaluateWorldSkip();
}

// Runs the due tics; true when a frame is worth drawing without interpolation.
bool RunDueTics(uint32_t entertic, int32_t realtics, bool ticking)
{
	P_ResetInterpHudRandSeed(ticking);
	// A stall is dropped, not caught up.
	TryRunTics(realtics >= 9 ? 1 : realtics);
	if (lastdraw || g_singletics == 1 || g_fast_forward || gametic > rendergametic)
	{
		rendergametic = gametic;
		loop.rendertimeout = entertic + 2;
		return true;
	}
	if (loop.rendertimeout >= entertic)
		return false;
	// The network stalls: the cameras keep moving.
	if (gamestate == GS_LEVEL && netgame)
	{
		for (int32_t i = 0; i < realtics; i++)
			P_RunChaseCameras();
		R_UpdateViewInterpolation();
	}
	return true;
}

void SetRenderTimes(bool interp, bool ticking, int32_t realtics)
{
	if (interp)
	{
		renderdeltatics = static_cast<fixed16_t>(loop.deltatics * FRACUNIT);
		rendertimefrac_unpaused = g_time.timefrac;
		rendertimefrac = ticking ? g_time.timefrac : FRACUNIT;
		return;
	}
	renderdeltatics = realtics * FRACUNIT;
	rendertimefrac = rendertimefrac_unpaused = FRACUNIT;
}

void KeepServicesGoing(bool newtic)
{
	S_UpdateSounds();
	if (newtic)
	{
		S_UpdateClosedCaptions();
		S_TickSoundTest();
	}
	LUA_Step();
	if (!dedicated)
		Discord_RunCallbacks();
	Music_Tick();
}

double SecondsSince(uint64_t start)
{
	return static_cast<double>(I_GetPreciseTime() - start) / static_cast<double>(I_GetPrecisePrecision());
}

// The precise-clock counts of one frame at the cap; 0 (never reached) without a cap.
int64_t FrameBudget()
{
	const int32_t cap = R_GetFramerateCap();
	if (cap <= 0)
		return 0;
	return std::llround(static_cast<double>(I_GetPrecisePrecision()) / cap);
}
} // namespace

void D_StartMainLoop()
{
	if (dedicated)
		server = true;
	I_UpdateTime();
	loop.oldentertics = I_GetTime();
	SCR_SetMode();
	SCR_Recalc();
	chosenrendermode = render_none;
	CONS_Printf("===========================================================================\n"
				"                   We hope you enjoy this game as\n"
				"                     much as we did making it!\n"
				"===========================================================================\n");
	COM_ImmedExecute("cls;version");
	I_FinishUpdate();
}

void D_MainLoopPass()
{
	const uint64_t start = I_GetPreciseTime();
	Z_Frame_Reset();
	const int64_t budget = FrameBudget();

	I_UpdateTime();
	if (lastwipetic)
	{
		loop.oldentertics = lastwipetic;
		lastwipetic = 0;
	}
	const uint32_t entertic = I_GetTime();
	int32_t realtics = static_cast<int32_t>(entertic - loop.oldentertics);
	if (demo.playback && gamestate == GS_LEVEL)
		realtics *= cv_playbackspeed.value;
	if (!realtics && debugload)
		debugload--;

	const bool interp = R_UsingFrameInterpolation() && !dedicated;
	renderisnewtic = realtics > 0 || g_fast_forward || g_singletics == 1;
	const bool ticking = !paused && !P_AutoPause() && !hu_stopped;
	const bool draw = renderisnewtic && RunDueTics(entertic, realtics, ticking);
	SetRenderTimes(interp, ticking, realtics);

	loop.wiped = false;
	bool drewworld = false;
	if ((interp || draw) && !loop.frameskip && !g_fast_forward)
	{
		if (!renderisnewtic)
			P_ResetInterpHudRandSeed(false);
		drewworld = DrawsWorld();
		D_Display(drewworld);
		drewworld = drewworld && G_GamestateUsesLevel();
	}
	KeepServicesGoing(renderisnewtic);

	const double seconds = SecondsSince(start);
	if (loop.wiped || loop.frameskip >= 3)
		loop.frameskip = 0;
	else
		loop.frameskip = seconds * TICRATE > 1.0 ? loop.frameskip + 1 : 0;
	CountWorldFrame(drewworld, seconds);

	const int64_t elapsed = static_cast<int64_t>(I_GetPreciseTime() - start);
	const bool vsync = cv_vidwait.value && cv_fpscap.value == 0;
	if (g_singletics != 1 && !g_fast_forward && elapsed > 0 && elapsed < budget && !vsync)
		I_SleepDuration(budget - elapsed);
	loop.deltatics = SecondsSince(start) * TICRATE;
	loop.oldentertics = entertic;
}

void D_YRVOLoop()
{
	D_StartMainLoop();
	for (;;)
		D_MainLoopPass();
}
