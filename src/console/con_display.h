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

// Closes the console display at once (a new session starts with it closed).
void CON_ResetDisplay();

// "cls": under the console mutex, an empty text buffer written from its last line.
void CONS_Clear_f();
