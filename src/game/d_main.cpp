/*
 * Holds the game's start-up globals, the reset and return-to-title paths, and the drawing of one
 * frame. D_Display drives the frame: it compares gamestate with wipegamestate, the state drawn
 * last, and a difference makes WipeOut run before the new state is drawn and WipeIn after it. In
 * between, DrawStateScreen paints the state's own screen and DrawLevel adds the views of states
 * that use a level, then the HUD, menus and console go on top. The display struct carries the wipe
 * flags to D_WipedThisFrame and to the next frame. D_StartTitle relies on D_ClearState to drop the
 * old session before the title begins.
 */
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
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "hud/y_inter.h"
#include "info/info_wipes.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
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
#include "state/d_netstate.h"

#include "console/command.h"
#include "console/console.h"
#include "console/con_input.h"
#include "core/memory.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "net/d_netcmd.h"
#include "info/info.h"
#include "sdl/i_system.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "sdl/i_services.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "core/m_joinedips.h"
#include "render/r_data.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

char yrvohome[256] = ".";
char yrvopath[256] = ".";
char luafiledir[272] = "";
char addonsdir[256] = "";
char downloaddir[272] = "";

int32_t musicwads = 0;

bool dedicated = false;
bool devparm = false;

void D_ResetMain()
{
	musicwads = 0;
	dedicated = devparm = false;
	// The folders start-up finds; a fresh start has the working folder.
	std::fill(std::begin(yrvohome), std::end(yrvohome), '\0');
	std::fill(std::begin(yrvopath), std::end(yrvopath), '\0');
	// The fill has already zeroed both arrays, so the dot alone makes each a terminated string.
	yrvohome[0] = yrvopath[0] = '.';
	// Start-up makes these in the home folder.
	luafiledir[0] = addonsdir[0] = downloaddir[0] = '\0';
	D_ResetEvents();
	D_ResetMainLoop();
}

// The frame display ------------------------------------------------------------

bool renderisnewtic = false;
script_hud_hooks_t script_hud_hooks;

void D_ScriptHud(int32_t kind)
{
	// Only replay is tested, and it stands for the whole set: new_tic and run are called
	// unchecked, so the three hooks must be installed and removed together.
	if (!script_hud_hooks.replay)
		return;
	script_hud_hooks.new_tic(kind);
	script_hud_hooks.run(kind);
	script_hud_hooks.replay(kind);
}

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
// What one frame's display leaves for the main loop and the next frame.
struct displaywipes_t
{
	bool wiped = false;          // a wipe ran in this frame
	bool wipedlastframe = false; // the previous frame started a wipe
};
displaywipes_t display;
} // namespace

void D_ResetMainLoop()
{
	display = displaywipes_t{};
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

// Tears the session down: server and players first, then mode, queue and input state, then sound
// and saved data. The game state goes last.
void D_ClearState()
{
	SV_StopServer();
	SV_ResetServer();
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		CL_ClearPlayer(i);
	splitscreen = 0;
	modeattacking = marathonmode = 0;
	LUA_ClearBanks();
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
	// Equal values here mean no wipe is pending. The next state set after this differs from
	// GS_NULL and so starts one.
	wipegamestate = GS_NULL;
}

// D_ClearState must come before F_StartTitleScreen, since it leaves GS_NULL behind and would undo
// a state set by the title.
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
// Lies outside the 0 to 99 range of wipe kinds, so it can't clash with a real request; D_Display
// tests for it before calling WipeOut or WipeIn.
constexpr int16_t WIPE_SUPPRESS = 32767;

// The kind a requested wipe plays: the slot's default when none or an unknown one is asked for.
uint8_t WipeKind(int16_t requested, int32_t slot)
{
	// The range is checked before the cast because a uint8_t would wrap: a request of 300 would
	// turn into kind 44 and might pass as an existing wipe.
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
		// With no renderer the state is recorded here, because a dedicated server leaves D_Display
		// before DrawStateScreen could do it and would otherwise wipe again every frame.
		wipegamestate = gamestate;
		display.wiped = true;
		return;
	}
	const bool tocredits = from == GS_LEVEL && gamestate == GS_CREDITS;
	if (!G_GamestateUsesLevel() && !tocredits && kind != WIPE_NONE)
	{
		F_WipeStartScreen();
		V_DrawFill(0, 0, 320, 200, 31);
		F_WipeEndScreen();
		F_RunWipe(slot, kind, gamestate != GS_MENU, "FADEMAP0", false, false);
		display.wiped = true;
	}
	if (!G_GamestateUsesLevel())
	{
		V_SetPaletteLump("PLAYPAL");
		R_ReInitColormaps(0, nullptr);
	}
	// Captures the starting picture for WipeIn, which takes only the end picture. It has to happen
	// before anything of the new state is drawn.
	F_WipeStartScreen();
}

void DrawStateScreen(bool &wipe)
{
	V_ClearClipRect();
	switch (gamestate)
	{
	case GS_INTERMISSION: Y_IntermissionDrawer(); break;
	case GS_VOTING: gameflowhooks.vote_drawer(); break;
	case GS_TITLESCREEN:
		if (!titlemapinaction || !curbghide)
			F_TitleScreenDrawer();
		break;
	case GS_CREDITS: credits_run_hooks.drawer(); break;
	case GS_EVALUATION: F_GameEvaluationDrawer(); break;
	case GS_INTRO:
		F_IntroDrawer();
		// Read after F_IntroDrawer, so a force raised during drawing counts, and before the
		// assignment at the end of this function overwrites it.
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
	// A changed view size draws the views even when the caller asked for no world, as the old
	// picture no longer fits.
	if (!(viewsizechanged || world) || automapactive || dedicated || !cv_renderview.value)
		return;
	D_RenderLevelViews();
}

void DrawLevel(bool world, bool viewsizechanged)
{
	DrawLevelViews(world, viewsizechanged);
	// The fade weakens as lt_fade grows: 0 gives strength 31, 15 gives 1, and from 16 on nothing
	// is drawn.
	if (gamestate != GS_TITLESCREEN && lt_fade < 16)
		V_DrawCustomFadeScreen(levelfadecol ? "FADEMAP0" : "FADEMAP1", 31 - 2 * lt_fade);
	// The two exit fades signal "none" differently: zero for the title demo, a negative value for
	// the credits demo, where zero still draws.
	if (demo.attract == DEMO_ATTRACT_TITLE && F_AttractDemoExitFade())
		V_DrawCustomFadeScreen("FADEMAP0", F_AttractDemoExitFade());
	else if (demo.attract == DEMO_ATTRACT_CREDITS && credits_run_hooks.demo_exit_fade() >= 0)
		V_DrawCustomFadeScreen("FADEMAP0", credits_run_hooks.demo_exit_fade());
	if (rendermode == render_soft)
		display_hooks.display_software_screen();
	// A one-shot request: it is cleared under every renderer, though only the software one copies.
	// The copy precedes the overlays below, so it holds none of them.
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
	// Slots for leaving a state are indexed by the state itself, those for entering it lie 13
	// further on: state 1 goes out through slot 1 and comes in through slot 14.
	const int32_t slot = gamestate + 13;
	if (rendermode != render_none)
	{
		F_WipeEndScreen();
		F_RunWipe(slot, wipedefs[slot], gamestate != GS_TITLESCREEN && gamestate != GS_MENU, "FADEMAP0", true, false);
		display.wiped = true;
	}
}
} // namespace

void D_Display(bool world)
{
	// Whether this frame wipes: a frame after a wipe is presented again.
	display.wiped = false;
	bool viewsizechanged = false;
	if (!dedicated)
	{
		// A mode change waits one frame after a frame that called WipeOut; the request flags stay
		// set until then.
		if ((setrenderneeded || setmodeneeded) && !display.wipedlastframe)
			SCR_SetMode();
		if (vid.rebuild)
			SCR_Recalc();
		if (rendermode == render_soft && setsizeneeded)
		{
			R_ExecuteSetViewSize();
			viewsizechanged = true;
		}
	}
	display.wipedlastframe = false;
	// Saved now because WipeOut may overwrite wipegamestate, yet still needs the old state to
	// recognise a level going to the credits.
	const gamestate_t from = wipegamestate;
	bool wipe = gamestate != wipegamestate;
	if (wipe && wipetypepre != WIPE_SUPPRESS)
	{
		WipeOut(gamestate, from);
		display.wipedlastframe = true;
	}
	// A request serves one frame only, whether or not a wipe used it.
	wipetypepre = -1;
	if (dedicated)
		return;
	DrawStateScreen(wipe);
	if (G_GamestateUsesLevel())
		DrawLevel(world, viewsizechanged);
	if (Playing() || demo.playback)
		HU_Drawer();
	if (cht_debug && gamestate == GS_LEVEL)
		ST_drawDebugInfo();
	if (viewsizechanged && !G_GamestateUsesLevel())
		V_SetPalette(0);
	if (demo.rewinding)
		V_DrawFadeScreen(0xFF83, (leveltime & 0x20) ? 87 : 88);
	vid.rebuild = 0;
	{
		// D_ProcessEvents holds the same mutex around M_Responder, so menu state can't change
		// under the drawer.
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		M_Drawer();
	}
	CON_Drawer();
	if (wipe && wipetypepost != WIPE_SUPPRESS)
		WipeIn();
	wipetypepost = -1;
	// Leaving the game is put off until the frame is drawn, so no drawer above loses its state
	// halfway.
	if (G_GetExitGameFlag())
	{
		Command_ExitGame_f();
		G_ClearExitGameFlag();
	}
	if (!display.wiped)
		display_hooks.finish_update();
}

bool D_WipedThisFrame()
{
	return display.wiped;
}
