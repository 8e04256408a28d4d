// HUD messages: chat and centre messages.
#pragma once

#include <cstdint>
#include <string>

struct player_t;

void HU_DoTitlecardCEcho(player_t *player, const char *text, bool interrupt);
void HU_SetCEchoFlags(int32_t flags);
void HU_SetCEchoDuration(int32_t seconds);

// The centre message last asked for, its flags and duration.
extern std::string hu_cecho_text;
extern int32_t hu_cecho_flags;
extern int32_t hu_cecho_duration;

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
