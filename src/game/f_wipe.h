// Screen wipes: the picture before a change dissolves into the picture after
// it through a sequence of fade masks, one mask frame per tic.
#pragma once

#include <cstdint>

// Every wipe slot back to its default, and no wipe running.
void F_ResetWipes();

// The wipe frame being drawn, for the presenter's wipe pass: the slot, the
// kind, the frame, whether the screens are swapped, and the frame number
// when the encore wiggle is on (else 0).
extern uint8_t g_wipemode;
extern uint8_t g_wipetype;
extern uint8_t g_wipeframe;
extern int32_t g_wipereverse;
extern int32_t g_wipeencorewiggle;
// True while a wipe runs.
extern bool WipeInAction;
// The clock tic of the last wipe frame; the main loop starts its next
// measurement there, so that a wipe's length does not become due tics.
extern uint32_t lastwipetic;
// The coming wipe shows the stage title card (set by the level's title card).
extern bool WipeStageTitle;

// What the wipes ask of the legacy OpenGL renderer, which draws its own,
// installed first thing (D_InstallHooks in app/).
struct wipe_hooks_t
{
	void (*draw_wipe)(uint8_t kind, uint8_t frame); // one frame of a wipe kind
	void (*start_screen)();                         // captures the wipe's start screen
	void (*end_screen)();                           // captures its end screen
};
extern wipe_hooks_t wipe_hooks;

// Captures the current picture as the wipe's start screen.
void F_WipeStartScreen();
// Captures the current picture as the end screen, then shows the start
// screen again so that the change is not seen before the wipe runs.
void F_WipeEndScreen();
// Runs a whole wipe of the kind's masks, one frame per tic, for the slot's
// style; colormap names the fade's colormap lump (it must exist). Input
// reaches the console and the controls only while it runs.
void F_RunWipe(int32_t slot, uint8_t kind, bool drawmenu, const char *colormap, bool reverse, bool encorewiggle);
// Runs and draws the stage title card over the wipe when it has one.
void F_WipeStageTitle();
// True when the kind is below 100 and its first mask exists.
bool F_WipeExists(uint8_t kind);
// The number of the kind's last mask before the first missing one; 255 when
// even the first is missing, 0 for a kind of 100 or more.
uint8_t F_GetWipeLength(uint8_t kind);
// The slot's style, as the wipe pass draws it.
bool F_WipeIsToBlack(int32_t slot);
bool F_WipeIsToWhite(int32_t slot);
bool F_WipeIsToInvert(int32_t slot);
bool F_WipeIsCrossfade(int32_t slot);
