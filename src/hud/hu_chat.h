// The chat: the say commands and their net command, the chat log and the
// mini chat over the game view, and the chat line typed into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct inputevent_t;

// Flags of the say net command.
constexpr uint8_t HU_SHOUT = 1;
constexpr uint8_t HU_CSAY = 2;
constexpr uint8_t HU_PRIVNOTICE = 4;

// Longest text of a chat line, a say command or its payload (a terminator follows).
constexpr std::size_t HU_MAXSAYTEXT = 222;
// A chat line as kept: at most 254 characters and its terminator.
constexpr std::size_t HU_CHATLINE = 255;
constexpr std::size_t CHAT_LOG_LINES = 64;
constexpr std::size_t CHAT_MINI_LINES = 8;

// One received line and its wrapping for the width it was last drawn at.
struct chatline_t
{
	std::string text;
	std::string wrapped;
	int32_t wrapwidth = -1;
	int32_t wrappedlines = 0;
};

// Received lines, oldest first.
extern chatline_t chat_log[CHAT_LOG_LINES];
extern std::size_t chat_nummsg_log;
extern chatline_t chat_mini[CHAT_MINI_LINES];
extern int32_t chat_timers[CHAT_MINI_LINES];
extern std::size_t chat_nummsg_min;

// The line being typed (at most HU_MAXSAYTEXT characters), its cursor, and
// whether it is open and a team line.
extern std::string w_chat;
extern std::size_t c_input;
extern bool teamtalk;
extern int32_t chat_scroll, chat_maxscroll, chat_scrolltime;

// The chat code of a skin colour's chat colour (0x80 to 0x8F).
uint8_t HU_ChatColorCode(uint16_t chatcolor);
// The payload of the say net command: target, flags, source, then the text cut
// to HU_MAXSAYTEXT characters and its terminator.
std::string HU_SayPayload(const char *text, int8_t target, uint8_t flags, uint8_t source);
// Queues the say net command (on a dedicated server the server's own lines
// become shouts, centre messages excepted).
void DoSayCommand(const char *text, int8_t target, uint8_t flags, uint8_t source);
// The say net command's receiver.
void Got_Saycmd(const uint8_t **p, const uint8_t *end, int32_t playernum);

// Sends the typed line (Enter): "/pm" addressing, team lines, autoshout.
void HU_SendChatLine();
// Takes a key-down for the chat: opening it with the talk keys, typing into it.
bool HU_ChatResponder(inputevent_t *ev);
// Empties and closes the chat line.
void HU_clearChatChars();
// One tic of the chat's timers.
void HU_TickChat();
// The mini chat (chat closed) and the open chat's box, player list and log.
void HU_DrawMiniChat();
void HU_DrawChat();
// Registers the say commands and the say net command.
void HU_RegisterChatCommands();
// Empty log and mini chat, the line closed: as at start-up.
void HU_ResetChat();
// Window mode: the chat box and log (no dedicated server, a screen 640 or wider).
bool HU_ChatWindowMode();
