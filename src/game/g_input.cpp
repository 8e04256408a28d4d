#include "game/g_input.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/inputevent.h"

// clang-format off
const char *const gamecontrolname[num_gamecontrols] = {
	"null", "up", "down", "left", "right", "a", "b", "c", "x", "y", "z", "l", "r",
	"start", "abc", "luaa", "luab", "luac", "console", "talk", "teamtalk", "rankings",
	"screenshot", "startmovie", "startlossless",
};
// clang-format on

int32_t gamecontrol[MAXSPLITSCREENPLAYERS][num_gamecontrols][MAXINPUTMAPPING];
int32_t gamecontroldefault[num_gamecontrols][MAXINPUTMAPPING];

// clang-format off
const keyname_t keynames[] = {
	{KEY_SPACE, "SPACE"}, {KEY_CAPSLOCK, "CAPS LOCK"}, {KEY_ENTER, "ENTER"}, {KEY_TAB, "TAB"},
	{KEY_ESCAPE, "ESCAPE"}, {KEY_BACKSPACE, "BACKSPACE"}, {KEY_NUMLOCK, "NUM LOCK"},
	{KEY_SCROLLLOCK, "SCROLL LOCK"}, {KEY_LEFTWIN, "LWINDOWS"}, {KEY_RIGHTWIN, "RWINDOWS"},
	{KEY_MENU, "MENU"}, {KEY_LSHIFT, "LSHIFT"}, {KEY_RSHIFT, "RSHIFT"}, {KEY_LSHIFT, "SHIFT"},
	{KEY_LCTRL, "LCTRL"}, {KEY_RCTRL, "RCTRL"}, {KEY_LCTRL, "CTRL"}, {KEY_LALT, "LALT"},
	{KEY_RALT, "RALT"}, {KEY_LALT, "ALT"}, {KEY_KPADSLASH, "KEYPAD /"},
	{KEY_KEYPAD7, "KEYPAD 7"}, {KEY_KEYPAD8, "KEYPAD 8"}, {KEY_KEYPAD9, "KEYPAD 9"},
	{KEY_MINUSPAD, "KEYPAD -"}, {KEY_KEYPAD4, "KEYPAD 4"}, {KEY_KEYPAD5, "KEYPAD 5"},
	{KEY_KEYPAD6, "KEYPAD 6"}, {KEY_PLUSPAD, "KEYPAD +"}, {KEY_KEYPAD1, "KEYPAD 1"},
	{KEY_KEYPAD2, "KEYPAD 2"}, {KEY_KEYPAD3, "KEYPAD 3"}, {KEY_KEYPAD0, "KEYPAD 0"},
	{KEY_KPADDEL, "KEYPAD ."}, {KEY_HOME, "HOME"}, {KEY_UPARROW, "UP ARROW"},
	{KEY_PGUP, "PAGE UP"}, {KEY_LEFTARROW, "LEFT ARROW"}, {KEY_RIGHTARROW, "RIGHT ARROW"},
	{KEY_END, "END"}, {KEY_DOWNARROW, "DOWN ARROW"}, {KEY_PGDN, "PAGE DOWN"},
	{KEY_INS, "INSERT"}, {KEY_DEL, "DELETE"},
	{KEY_F1 + 0, "F1"}, {KEY_F1 + 1, "F2"}, {KEY_F1 + 2, "F3"}, {KEY_F1 + 3, "F4"},
	{KEY_F1 + 4, "F5"}, {KEY_F1 + 5, "F6"}, {KEY_F1 + 6, "F7"}, {KEY_F1 + 7, "F8"},
	{KEY_F1 + 8, "F9"}, {KEY_F1 + 9, "F10"}, {KEY_F11, "F11"}, {KEY_F12, "F12"},
	{KEY_CONSOLE, "TILDE"}, {KEY_PAUSE, "PAUSE/BREAK"},
	{KEY_MOUSE1 + 0, "MOUSE1"}, {KEY_MOUSE1 + 1, "MOUSE2"}, {KEY_MOUSE1 + 2, "MOUSE3"},
	{KEY_MOUSE1 + 3, "MOUSE4"}, {KEY_MOUSE1 + 4, "MOUSE5"}, {KEY_MOUSE1 + 5, "MOUSE6"},
	{KEY_MOUSE1 + 6, "MOUSE7"}, {KEY_MOUSE1 + 7, "MOUSE8"},
	{KEY_MOUSEMOVE + 0, "Mouse Up"}, {KEY_MOUSEMOVE + 1, "Mouse Down"},
	{KEY_MOUSEMOVE + 2, "Mouse Left"}, {KEY_MOUSEMOVE + 3, "Mouse Right"},
	{KEY_MOUSEWHEELUP, "Wheel Up"}, {KEY_MOUSEWHEELDOWN, "Wheel Down"},
	{KEY_JOY1 + 0, "A BUTTON"}, {KEY_JOY1 + 1, "B BUTTON"}, {KEY_JOY1 + 2, "X BUTTON"},
	{KEY_JOY1 + 3, "Y BUTTON"}, {KEY_JOY1 + 4, "BACK BUTTON"}, {KEY_JOY1 + 5, "GUIDE BUTTON"},
	{KEY_JOY1 + 6, "START BUTTON"}, {KEY_JOY1 + 7, "L-STICK CLICK"},
	{KEY_JOY1 + 8, "R-STICK CLICK"}, {KEY_JOY1 + 9, "L BUMPER"}, {KEY_JOY1 + 10, "R BUMPER"},
	{KEY_JOY1 + 11, "D-PAD UP"}, {KEY_JOY1 + 12, "D-PAD DOWN"}, {KEY_JOY1 + 13, "D-PAD LEFT"},
	{KEY_JOY1 + 14, "D-PAD RIGHT"}, {KEY_JOY1 + 15, "MISC. BUTTON"},
	{KEY_JOY1 + 16, "PADDLE1 BUTTON"}, {KEY_JOY1 + 17, "PADDLE2 BUTTON"},
	{KEY_JOY1 + 18, "PADDLE3 BUTTON"}, {KEY_JOY1 + 19, "PADDLE4 BUTTON"},
	{KEY_JOY1 + 20, "TOUCHPAD"},
	{KEY_AXIS1 + 0, "L-STICK LEFT"}, {KEY_AXIS1 + 1, "L-STICK RIGHT"},
	{KEY_AXIS1 + 2, "L-STICK UP"}, {KEY_AXIS1 + 3, "L-STICK DOWN"},
	{KEY_AXIS1 + 4, "R-STICK LEFT"}, {KEY_AXIS1 + 5, "R-STICK RIGHT"},
	{KEY_AXIS1 + 6, "R-STICK UP"}, {KEY_AXIS1 + 7, "R-STICK DOWN"},
	{KEY_AXIS1 + 8, "L TRIGGER"}, {KEY_AXIS1 + 9, "R TRIGGER"},
};
// clang-format on
const int32_t num_keynames = sizeof keynames / sizeof keynames[0];

const char *G_KeynumToString(int32_t keynum)
{
	static char text[16];
	if (keynum > ' ' && keynum <= 'z' && keynum != KEY_CONSOLE)
	{
		text[0] = static_cast<char>(keynum);
		text[1] = '\0';
		return text;
	}
	for (const keyname_t &entry : keynames)
		if (entry.keynum == keynum)
			return entry.name;
	std::snprintf(text, sizeof text, "KEY%d", keynum);
	return text;
}

int32_t G_KeyStringtoNum(const char *name)
{
	if (!name || !name[0])
		return 0;
	if (!name[1] && name[0] >= '!' && name[0] <= 'z')
		return static_cast<unsigned char>(name[0]);
	if (!strncasecmp(name, "KEY", 3) && std::isdigit(static_cast<unsigned char>(name[3])))
	{
		long number = std::strtol(name + 3, nullptr, 10);
		return number >= 0 && number < NUMINPUTS ? static_cast<int32_t>(number) : 0;
	}
	for (const keyname_t &entry : keynames)
		if (!strcasecmp(name, entry.name))
			return entry.keynum;
	return 0;
}

// Stand-in: the real device registry keeps a key-down array for the keyboard
// and mouse and one for every registered gamepad.
static int32_t keyboard_keydown[NUMINPUTS];

int32_t *G_GetDeviceGameKeyDownArray(int32_t device)
{
	return device == 0 ? keyboard_keydown : nullptr;
}

void G_ResetAllDeviceGameKeyDown()
{
	std::memset(keyboard_keydown, 0, sizeof keyboard_keydown);
}

// Stand-in: the real defaults bind the keyboard and the gamepad; none are bound yet.
void G_DefineDefaultControls()
{
	std::memset(gamecontroldefault, 0, sizeof gamecontroldefault);
}

void G_ClearAllControlKeys()
{
	std::memset(gamecontrol, 0, sizeof gamecontrol);
}

void G_ApplyControlScheme(int32_t player, const int32_t (*scheme)[MAXINPUTMAPPING])
{
	if (player < 0 || player >= MAXSPLITSCREENPLAYERS)
		return;
	std::memcpy(gamecontrol[player], scheme, sizeof gamecontrol[player]);
}

bool G_SaveKeySetting(std::FILE *f)
{
	static const char *const words[MAXSPLITSCREENPLAYERS] = {"setcontrol", "setcontrol2", "setcontrol3", "setcontrol4"};
	bool ok = true;
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		for (int32_t c = 1; c < num_gamecontrols; c++)
		{
			const int32_t *keys = gamecontrol[p][c];
			ok &= std::fprintf(f, "%s \"%s\" \"%s\"", words[p], gamecontrolname[c], G_KeynumToString(keys[0])) > 0;
			for (int32_t k = 1; k < MAXINPUTMAPPING && keys[k]; k++)
				ok &= std::fprintf(f, " \"%s\"", G_KeynumToString(keys[k])) > 0;
			ok &= std::fputc('\n', f) != EOF;
		}
	return ok;
}

// Stand-in: the real commands also check the key names against the key table
// and print their usage; this one binds the named control of one player.
static void set_control(int32_t player)
{
	if (COM_Argc() < 3)
		return;
	for (int32_t c = 1; c < num_gamecontrols; c++)
	{
		if (strcasecmp(COM_Argv(1), gamecontrolname[c]))
			continue;
		for (int32_t k = 0; k < MAXINPUTMAPPING; k++)
			gamecontrol[player][c][k] = static_cast<size_t>(k + 2) < COM_Argc() ? G_KeyStringtoNum(COM_Argv(k + 2)) : 0;
		return;
	}
	CONS_Printf("Control '%s' unknown\n", COM_Argv(1));
}

static void Command_Setcontrol_f()
{
	set_control(0);
}
static void Command_Setcontrol2_f()
{
	set_control(1);
}
static void Command_Setcontrol3_f()
{
	set_control(2);
}
static void Command_Setcontrol4_f()
{
	set_control(3);
}

void G_RegisterControlCommands()
{
	COM_AddCommand("setcontrol", Command_Setcontrol_f);
	COM_AddCommand("setcontrol2", Command_Setcontrol2_f);
	COM_AddCommand("setcontrol3", Command_Setcontrol3_f);
	COM_AddCommand("setcontrol4", Command_Setcontrol4_f);
}

// Stand-in: the real ones stop each player's gamepad rumble when it is switched off.
static void rumble_off_handle() {}
static void rumble_off_handle2() {}
static void rumble_off_handle3() {}
static void rumble_off_handle4() {}

void G_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_rumble, {rumble_off_handle, rumble_off_handle2, rumble_off_handle3, rumble_off_handle4});
}

// Stand-in: the real mapper sets and clears the sending device's key-down
// entries; this one only notes the call.
void G_MapEventsToControls(const inputevent_t *ev)
{
	CallTrace_Note("G_MapEventsToControls", "%d %d", ev->type, ev->data1);
}

// Stand-in: the real registry gives an added gamepad its key-down array; this one only notes the call.
void G_RegisterAvailableGamepad(int32_t device)
{
	CallTrace_Note("G_RegisterAvailableGamepad", "%d", device);
}

// Stand-in: the real registry drops the gamepad's array; this one only notes the call.
void G_UnregisterAvailableGamepad(int32_t device)
{
	CallTrace_Note("G_UnregisterAvailableGamepad", "%d", device);
}

// Stand-in: the real assignment also lights the pad and applies its rumble
// settings; this one keeps the number alone.
static int32_t player_device[MAXSPLITSCREENPLAYERS] = {-1, -1, -1, -1};

int32_t G_GetDeviceForPlayer(int32_t player)
{
	return player >= 0 && player < MAXSPLITSCREENPLAYERS ? player_device[player] : -1;
}

void G_SetDeviceForPlayer(int32_t player, int32_t device)
{
	if (player >= 0 && player < MAXSPLITSCREENPLAYERS)
		player_device[player] = device;
}

void G_ResetPlayerDevices()
{
	std::fill(std::begin(player_device), std::end(player_device), -1);
}
