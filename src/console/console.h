// Console output: messages, alerts, debug output and the console text buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/message_levels.h"

// The switched-on debug categories.
extern uint32_t cht_debug;

struct debugFlagNames_s
{
	const char *str;
	uint32_t flag;
};
// Category names for the developer-mode command; ends with a row without name.
extern const debugFlagNames_s debug_flag_names[];

// Bits the add-ons menu reads after loading a file: a warning (0x04) or an
// error (0x08) was printed. Other bits belong to the resource loader.
extern uint8_t refreshdirmenu;
constexpr uint8_t REFRESHDIR_WARNING = 0x04;
constexpr uint8_t REFRESHDIR_ERROR = 0x08;
// No debug category on and no loader bits set, as at start-up.
void CON_ResetFlags();

void CONS_Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void CONS_Alert(alerttype_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void CONS_Debug(uint32_t debugflags, const char *format, ...) __attribute__((format(printf, 2, 3)));
// To standard error and the log file only, without control and colour bytes.
void CON_LogMessage(const char *msg);

// Guards the text buffer, the HUD lines and every other console state.
extern std::recursive_mutex con_mutex;

// ---------------------------------------------------------------- text buffer

// Text colour codes 0x80 (white) to 0x8F (tan) select the colour of the
// glyphs after them; each line keeps this many spare bytes for them.
constexpr std::size_t CON_COLOURSPACE = 11;
constexpr std::size_t CON_BUFFERSIZE = 16384;
constexpr std::size_t CON_MAXHUDLINES = 20;

extern char con_buffer[CON_BUFFERSIZE];
extern std::size_t con_width;      // bytes per line: columns + CON_COLOURSPACE
extern std::size_t con_totallines; // lines in the circular buffer
extern std::size_t con_cy;         // number of the line being written; only grows
extern std::size_t con_cx;         // byte position in that line
extern char *con_line;             // the line being written
extern std::size_t con_scrollup;   // lines the open console is scrolled back
extern bool con_started;           // the buffer keeps text

extern uint8_t con_hudlines;                 // newest lines shown over the game view
extern int32_t con_hudtime[CON_MAXHUDLINES]; // tics each shown line stays
extern int con_hudupdate;                    // the HUD must redraw behind the lines

// Writes text into the buffer; a first byte 3 or 4 plays the radio sound, and
// 4 is rewritten to yellow in the caller's text.
void CON_Print(char *msg);
// Blanks the text, the write position on the last line, unscrolled.
void CON_ClearBuffer();
// Hides every HUD line at once; the HUD behind them is drawn again.
void CON_ClearHUD();
// The console's text as a fresh start leaves it: the buffer zeroed, laid out
// for the given text columns, with no line over the game view, keeping text
// from now on. Start-up calls it once the screen's size is known.
void CON_ResetBuffer(std::size_t columns);
// Lays the buffer out for new text columns, wrapping the kept lines again.
void CON_ResizeBuffer(std::size_t columns);

// Palette translations of the text colours 1 to 15, 256 bytes each, one after
// the other.
extern const uint8_t *const purplemap,
	*const yellowmap, *const greenmap, *const bluemap, *const redmap, *const graymap,
																		  *const orangemap,
																			  *const skymap,
																				  *const lavendermap,
																					  *const goldmap,
																						  *const aquamap,
																							  *const magentamap,
																								  *const pinkmap,
																									  *const brownmap,
																										  *const tanmap;

// Draws the console (console/con_display).
void CON_Drawer();
// Rebuilds the console's background colours (console/con_display).
void CON_SetupBackColormap();
