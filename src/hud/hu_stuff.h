// HUD messages: chat and centre messages.
#pragma once

#include <cstdint>
#include <string>

#include "math/m_fixed.h"

struct inputevent_t;

struct player_t;

void HU_DoTitlecardCEcho(player_t *player, const char *text, bool interrupt);
// Shows text in the centre of every view ("\\" breaks a line).
void HU_DoCEcho(const char *text);
void HU_SetCEchoFlags(int32_t flags);
void HU_SetCEchoDuration(int32_t seconds);

// The centre message last asked for, its flags and duration.
extern std::string hu_cecho_text;
extern int32_t hu_cecho_flags;
extern int32_t hu_cecho_duration;

// Set when a key went into text input (console or chat) since the last
// command was built: that command carries the typing flag.
extern bool hu_keystrokes;

// True while the chat input line is open.
extern bool chat_on;
// Maps a character (below 128) to the one the same key types with Shift held.
extern const char *shiftxform;

// Clears the centred message.
void HU_ClearCEcho();
// Clears the title-card message.
void HU_ClearTitlecardCEcho();
// Reloads the HUD's fonts and pictures.
void HU_LoadGraphics();

// Takes a key for the chat line; true when taken.
bool HU_Responder(inputevent_t *ev);
// Advances the HUD by one tic.
void HU_Ticker();
// Draws the chat and the messages.
void HU_Drawer();
// Erases what the HUD drew outside the views.
void HU_Erase();
// Advances the automap by one tic.
void AM_Ticker();
// Takes a key for the open automap; true when taken.
bool AM_Responder(inputevent_t *ev);
// Draws the open automap.
void AM_Drawer();
// Closes the automap.
void AM_Stop();

// True while the automap is open.
extern bool automapactive;

// Starts the HUD: its chat commands and fonts.
void HU_Init();

struct font_t;
// The font table: the game's 25 fonts in their fixed numbering.
constexpr int32_t HU_FONTS = 25;
// Font fontno with its glyphs from the loaded archives; null outside the table.
const font_t *HU_Font(int32_t fontno);
// Forgets the loaded glyphs; the next use loads them again.
void HU_ResetFonts();

struct patch_t;
// The slash of the frame-rate counter ("FRAMESL"), null when absent.
patch_t *HU_FrameSlash();

// The HUD's blink counter, 0-7, one step a tic.
extern int32_t hu_tick;
// The HUD as at start-up: the blink counter at 0, the fonts and pictures
// forgotten, chat, key display and automap closed, the centre message's
// settings and the status display's fades back.
void HU_Reset();
// A player's connection figures at fixed x, y: the bar graphic of the ping
// (over a box coloured by the packet loss), and the larger of ping and
// mindelay (tics) as a number below the graphic (side 0), right of it
// (positive) or left of it (negative), in tics or, with "pingmeasurement",
// milliseconds.
void HU_drawPing(fixed16_t x, fixed16_t y, uint32_t ping, uint32_t mindelay, uint32_t packetloss, uint32_t flags,
	int8_t side);
