// The game's folders and modes, the frame display and the state between frames.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// The home folder of the game's files ("<home>/quelvarine") and the data folder.
extern char yrvohome[256];
extern char yrvopath[256];

// The number of music archives loaded after the base archives (0 to 3). The
// index of the last checked base archive, mainwads, is the archive layer's.
extern int32_t musicwads;

// Folders in the home folder: the scripts' files, add-ons and their downloads.
extern char luafiledir[272];
extern char addonsdir[256];
extern char downloaddir[272];
// One frame by game state, with a screen wipe when the state changed; world
// false leaves the level view as it was.
void D_Display(bool world);
// Whether the last frame D_Display drew ran a wipe.
bool D_WipedThisFrame();
// Ends any game in progress and puts the game state back to nothing.
void D_ClearState();
// Leaves whatever runs and shows the title screen.
void D_StartTitle();
// A return to the title screen at the end of the tic (for code that must not
// end the game in the middle of one).
void D_SetDeferredStartTitle(bool deferred);
bool D_IsDeferredStartTitle();

// What the renderers draw between tics: whether this pass ran tics, the tics
// the frame covers and the fraction of the tic in progress (16.16; paused or
// not interpolating, one whole), and the game tic of the last frame drawn.
extern bool renderisnewtic;
extern fixed16_t renderdeltatics;
extern fixed16_t rendertimefrac;
extern fixed16_t rendertimefrac_unpaused;
extern uint32_t rendergametic;
// Draw the next frame even without a new tic (the round's last picture).
extern bool lastdraw;

// The scripts' HUD hook kinds, each with the draw list its drawer fills and replays.
enum hudhookkind_e : int32_t
{
	HUDHOOK_GAME,
	HUDHOOK_SCORES,
	HUDHOOK_TITLE,
	HUDHOOK_TITLECARD,
	HUDHOOK_INTERMISSION,
	NUMHUDHOOKKINDS
};
// What the drawers ask of the scripts' HUD and profiler, which sit above them
// (installed by D_InstallHooks in app/). Each drawer, for its kind of hook:
// on a new tic the kind's list is emptied and the hooks record into it (the
// "game" kind once per view, into the list emptied once before the views);
// on every frame the list is drawn.
struct script_hud_hooks_t
{
	void (*new_tic)(int32_t kind);
	void (*run)(int32_t kind);
	void (*replay)(int32_t kind);
	void (*profile_overlay)(); // the profiler's overlay, over every finished frame while "lua_profile" is on
	void (*clear_lists)();     // every list emptied, before pictures they hold go away
};
extern script_hud_hooks_t script_hud_hooks;
// The legacy OpenGL renderer's drawing of the player view that viewssnum
// names (installed at start-up).
struct legacy_view_hooks_t
{
	void (*render_player_view)();
};
extern legacy_view_hooks_t legacy_view_hooks;
// The three steps of one drawer's kind where no view needs them apart.
void D_ScriptHud(int32_t kind);
// The wipe kinds asked for out of and into the next state change: -1 the
// default, 32767 none; both go back to -1 after each frame.
extern int16_t wipetypepre;
extern int16_t wipetypepost;
// The frame globals and the display's wipe state as at start-up.
void D_ResetMainLoop();

// Non-zero on a dedicated server (no window, no local players).
extern bool dedicated;
// Developer mode ("-debug"): extra counters and messages; definition-file
// warnings are fatal.
extern bool devparm;

// As at start-up, the home and data folders aside: no dedicated server or
// developer mode, no queued events.
void D_ResetMain();

// Points the software drawers at split-screen view `view`: its row table, its
// window's place (two views stack; three or four make a 2 x 2 grid) and its
// top-left pixel.
void D_SetViewWindow(uint8_t view);

// The level's views of one frame: the level interpolated to the frame, each
// view's row table and origin set and the view drawn, rolled views turned,
// the level put back at the tic. D_Display and the render shot call it.
void D_RenderLevelViews();
