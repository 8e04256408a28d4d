// Console input: the key responder, input-line editing, name completion,
// history and key bindings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/keys.h"

struct inputevent_t;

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

// Each key code may be bound to a command line run while the console is closed.
extern char *bindtable[NUMINPUTS];

// Clears the bind table and registers "bind" (CON_Init clears the table on a
// dedicated server too, which has no "bind").
void CON_InputInit();
void CON_ClearBindings();
// Forgets a console key left held (so the next press toggles again), every
// binding, the typed line with its history and a completion under way.
void CON_ResetInput();

// True when the console takes the event.
bool CON_Responder(inputevent_t *event);
// The character a key types with the current Shift and Caps Lock state.
int32_t CON_ShiftChar(int32_t key);

void CON_InputAddChar(char ch);
void CON_InputAddString(const char *text);
void CON_InputSetString(const char *text);
void CON_InputClear();
void CON_InputDelChar();
void CON_InputDelSelection();

// One step of the console's text size, direction +1 or -1.
void AdjustTextSize(int32_t direction);

// Handler of "bind".
void CONS_Bind_f();
