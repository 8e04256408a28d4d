#include "hud/hu_stuff.h"

#include "core/calltrace.h"

bool hu_keystrokes = false;

// Stand-in: the real HUD draws the centre message over every view; this keeps
// what was asked for.
std::string hu_cecho_text;
int32_t hu_cecho_flags = 0;
int32_t hu_cecho_duration = 5;

void HU_DoTitlecardCEcho(player_t *, const char *text, bool)
{
	hu_cecho_text = text;
}

void HU_SetCEchoFlags(int32_t flags)
{
	hu_cecho_flags = flags;
}

void HU_SetCEchoDuration(int32_t seconds)
{
	hu_cecho_duration = seconds;
}

// Stand-in: the real chat input opens and closes the chat line.
bool chat_on = false;

// US keyboard layout: what each key types with Shift held.
// clang-format off
static const char english_shiftxform[128] = {
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
	25, 26, 27, 28, 29, 30, 31,
	' ', '!', '"', '#', '$', '%', '&', '"', '(', ')', '*', '+', '<', '_', '>', '?',
	')', '!', '@', '#', '$', '%', '^', '&', '*', '(', ':', ':', '<', '+', '>', '?',
	'@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
	'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '{', '|', '}', '^', '_',
	'~', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
	'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '{', '|', '}', '~', 127,
};
// clang-format on
const char *shiftxform = english_shiftxform;

// Stand-in: the real one clears the centred message; this one only notes the call.
void HU_ClearCEcho()
{
	CallTrace_Note("HU_ClearCEcho");
}

// Stand-in: the real one clears the title-card message; this one only notes the call.
void HU_ClearTitlecardCEcho()
{
	CallTrace_Note("HU_ClearTitlecardCEcho");
}

// Stand-in: the real one reloads the HUD's fonts and pictures; this one only notes the call.
void HU_LoadGraphics()
{
	CallTrace_Note("HU_LoadGraphics");
}

// Stand-in: the real one types into the open chat line; this one notes the call.
bool HU_Responder(inputevent_t *)
{
	CallTrace_Note("HU_Responder");
	return false;
}

// Stand-in: the real one runs the chat and centre messages; this one only notes the call.
void HU_Ticker()
{
	CallTrace_Note("HU_Ticker");
}

// Stand-in: the real one draws the chat and the centre messages; this one only notes the call.
void HU_Drawer()
{
	CallTrace_Note("HU_Drawer");
}

// Stand-in: the real one clears the border the HUD drew on; this one only notes the call.
void HU_Erase()
{
	CallTrace_Note("HU_Erase");
}

// Stand-in: the real one moves the automap; this one only notes the call.
void AM_Ticker()
{
	CallTrace_Note("AM_Ticker");
}

// Stand-in: the real one steers the open automap; this one notes the call.
bool AM_Responder(inputevent_t *)
{
	CallTrace_Note("AM_Responder");
	return false;
}

// Stand-in: the real one draws the open automap; this one only notes the call.
void AM_Drawer()
{
	CallTrace_Note("AM_Drawer");
}

// Stand-in: the real one closes the open automap; this one only notes the call.
void AM_Stop()
{
	CallTrace_Note("AM_Stop");
}

// Stand-in: the automap opens and closes it.
bool automapactive = false;

// Stand-in: the real one registers the chat commands and loads the HUD's fonts; this one only notes the call.
void HU_Init()
{
	CallTrace_Note("HU_Init");
}
