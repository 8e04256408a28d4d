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

// The input line: a circular history of 32 lines of 256 bytes; inputline is the
// line being edited, inputhist the one being browsed. The text between
// input_cur and input_sel is selected; bytes after input_len are always 0.
constexpr int CON_INPUTLINES = 32;
constexpr size_t CON_MAXPROMPTCHARS = 256;
extern char inputlines[CON_INPUTLINES][CON_MAXPROMPTCHARS];
extern int32_t inputline;
extern int32_t inputhist;
extern size_t input_len;
extern size_t input_cur;
extern size_t input_sel;

// Set from CON_Init until the main loop begins (start-up screen, no input line).
extern int32_t con_startup;
// The last loading step reached, 0 to CON_LOADINGSTEPS.
extern int32_t con_startup_loadprogress;
constexpr int32_t CON_LOADINGSTEPS = 15;
// The background picture is forced until the console is first switched off.
extern bool con_forcepic;
// -1, or the last screen row of the game view under an opaque console picture.
extern int32_t con_clipviewtop;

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

// "cls": under the console mutex, an empty text buffer written from its last line.
void CONS_Clear_f();
