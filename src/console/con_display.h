// Console display state read by other modules.
#pragma once

#include <cstddef>
#include <cstdint>

// Height the console is moving to; above 0 means open or opening.
extern int32_t con_destlines;
// Height in pixels the console covers now.
extern int32_t con_curlines;
// A request from the console key or Escape to open or close at the next tic.
extern bool consoletoggle;
// The console is open far enough to take typing.
extern bool consoleready;

// Set from CON_Init until the main loop begins (start-up screen, no input line).
extern int32_t con_startup;
// The last loading step reached, 0 to CON_LOADINGSTEPS.
extern int32_t con_startup_loadprogress;
constexpr int32_t CON_LOADINGSTEPS = 15;
// The background picture is forced until the console is first switched off.
extern bool con_forcepic;
// -1, or the last screen row of the game view under an opaque console picture.
extern int32_t con_clipviewtop;
// Height of the top screen area the console or its HUD lines covered last frame.
extern int32_t con_clearlines;
// Set after a mode change or a new text size: the next drawing recomputes the geometry.
extern int32_t con_recalc;
// The console's text scale: a character cell is 8 x scale pixels.
extern int32_t con_scalefactor;
// Blink phase of the cursor, 0 to 7; it shows in phases 4 to 7.
extern int32_t con_tick;

// Recomputes the text scale, the columns and the heights; an open console
// snaps to its new height and the text buffer is laid out again for a new width.
void CON_RecalcSize();
// Once a tic: opens or closes on request, the cursor blink, the rows the
// renderer may skip, whether the console takes typing, and the HUD timers.
void CON_Ticker();
// The height an open console moves to: "con_height" percent of the screen
// height, at least 20 x the text scale, at most the screen, a multiple of 4.
int32_t CON_TargetHeight();
// Whether the console is open far enough to take typing.
bool CON_Ready();
// Slides the console and draws it, or the HUD lines when it is closed.
void CON_Drawer();
// The background picture with its bottom edge at the console's edge.
void CON_DrawBackpic();
// The background colour map (nothing to build: see the definition).
void CON_SetupBackColormap();
void CON_SetupBackColormapEx(int32_t colour, bool prompt);

// Closes the console display at once (a new session starts with it closed)
// and puts the loading bar back to its start.
void CON_ResetDisplay();

// Starts the console: an empty buffer laid out for the screen, the input
// line, "cls", and covering the whole screen during start-up. A dedicated
// server closes it at the first tic and has neither its settings nor "bind".
void CON_Init();
// Closes the console at once, without sliding.
void CON_ToggleOff();
// Advances the loading bar to step, which must be one more than the last
// (a fatal error otherwise): prints the stage and, from step 5 on, shows it.
void CON_SetLoadingProgress(int32_t step);
void CON_DrawLoadBar();

// Change handlers: "con_backcolor", "con_height" (an open console moves to the
// new height), "con_hudlines" (the lines shown are hidden and the new count
// printed) and "con_textsize" (the geometry is recomputed at the next drawing).
void CONS_backcolor_Change();
void CONS_height_Change();
void CONS_hudlines_Change();
void CV_constextsize_OnChange();

// "cls": under the console mutex, an empty text buffer written from its last line.
void CONS_Clear_f();
