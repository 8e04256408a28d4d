/*
 * Turns keyboard, mouse and gamepad events into per-device tables of key strengths, and answers
 * how strongly a local player holds a control. G_MapEventsToControls writes those tables;
 * G_ControlReader picks the device and deadzone for a player, and G_ReadControlAnalog matches the
 * stored strengths against that player's bindings. The bindings come from a scheme or the
 * setcontrol commands, and G_SaveKeySetting writes them back out as such commands. Device 0 is the
 * keyboard with the mouse, positive ids are gamepads and -1 is no device. A gamepad must be
 * registered before its events are stored, because registration allocates its table.
 */
#include "game/g_input.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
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
#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info_colors.h"
#include "math/m_fixed.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "screen/v_video.h"
#include "sdl/i_joy.h"
#include "state/d_netstate.h"

// clang-format off
const char *const gamecontrolname[num_gamecontrols] = {
	"null", "up", "down", "left", "right", "a", "b", "c", "x", "y", "z", "l", "r",
	"start", "abc", "luaa", "luab", "luac", "console", "talk", "teamtalk", "rankings",
	"screenshot", "startmovie", "startlossless",
};
// clang-format on

int32_t gamecontrol[MAXSPLITSCREENPLAYERS][num_gamecontrols][MAXINPUTMAPPING];
// Fallback bindings, read in menus when none of the devices tried has a usable binding for the
// control. Key code 0 marks an empty slot here and in the other binding tables.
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
	// Shared by later calls, so the result must be used or copied before the next call.
	// G_SaveKeySetting prints one name per fprintf for this reason.
	static char text[16];
	// Printable codes are their own names: 'a' gives "a". KEY_CONSOLE is kept out so that it
	// reaches the table and comes back as TILDE.
	if (keynum > ' ' && keynum <= 'z' && keynum != KEY_CONSOLE)
	{
		text[0] = static_cast<char>(keynum);
		text[1] = '\0';
		return text;
	}
	// The first match wins, so KEY_LSHIFT is written as LSHIFT; its second entry, SHIFT, only
	// serves as an alias when names are read.
	for (const keyname_t &entry : keynames)
		if (entry.keynum == keynum)
			return entry.name;
	// Codes without a name still survive a save, because G_KeyStringtoNum parses the same
	// KEY-and-number form.
	std::snprintf(text, sizeof text, "KEY%d", keynum);
	return text;
}

// Inverse of G_KeynumToString. Returns 0, the empty-slot code, for a null, empty or unknown name,
// so callers need no separate error value.
int32_t G_KeyStringtoNum(const char *name)
{
	if (!name || !name[0])
		return 0;
	if (!name[1] && name[0] >= '!' && name[0] <= 'z')
		return static_cast<unsigned char>(name[0]);
	// The digit test keeps table names such as "KEYPAD 7" out of this branch: their fourth
	// character is P, so they go on to the table search.
	if (!std::strncmp(name, "KEY", 3) && std::isdigit(static_cast<unsigned char>(name[3])))
	{
		// strtol reports overflow only through errno and leaves it alone on success, so a stale
		// error must be cleared first. The range is checked on the long, before the cast could cut
		// it.
		errno = 0;
		const long number = std::strtol(name + 3, nullptr, 10);
		return errno == 0 && number < NUMINPUTS ? static_cast<int32_t>(number) : 0;
	}
	for (const keyname_t &entry : keynames)
		if (!strcasecmp(name, entry.name))
			return entry.keynum;
	return 0;
}

// Controls and bindings -----------------------------------------------------------

int32_t menucontrolreserved[num_gamecontrols][MAXINPUTMAPPING];
// 1 for a player whose direction controls include a stick or trigger. It is derived from
// gamecontrol, so code that changes a player's bindings has to recompute it with AnalogFlag.
uint8_t gamecontrolflags[MAXSPLITSCREENPLAYERS];

// Rebuilds the fallback and the reserved menu tables from the lists below. The players' live
// bindings in gamecontrol stay as they are.
void G_DefineDefaultControls()
{
	struct Binding
	{
		int32_t control;
		// Keys left out of an initializer are zero, so short rows end in empty slots.
		int32_t keys[MAXINPUTMAPPING];
	};
	static const Binding defaults[] = {
		{gc_up, {KEY_UPARROW, KEY_JOY1 + 11, KEY_AXIS1 + 2}},
		{gc_down, {KEY_DOWNARROW, KEY_JOY1 + 12, KEY_AXIS1 + 3}},
		{gc_left, {KEY_LEFTARROW, KEY_JOY1 + 13, KEY_AXIS1 + 0}},
		{gc_right, {KEY_RIGHTARROW, KEY_JOY1 + 14, KEY_AXIS1 + 1}},
		{gc_a, {'a', KEY_JOY1 + 0}},
		{gc_b, {KEY_LSHIFT, KEY_JOY1 + 1}},
		{gc_c, {'q', KEY_JOY1 + 3}},
		{gc_x, {'d', KEY_JOY1 + 2}},
		{gc_y, {'v', KEY_JOY1 + 9}},
		{gc_z, {'z', KEY_JOY1 + 10}},
		{gc_l, {KEY_SPACE, KEY_AXIS1 + 8}},
		{gc_r, {'s', KEY_AXIS1 + 9}},
		{gc_start, {KEY_ESCAPE, KEY_JOY1 + 6}},
		// Nothing else opens the console in play: Escape only closes it.
		{gc_console, {KEY_CONSOLE}},
		{gc_talk, {'t'}},
		{gc_rankings, {KEY_TAB}},
		{gc_screenshot, {KEY_F1 + 7}},
		{gc_startmovie, {KEY_F1 + 8}},
		{gc_startlossless, {KEY_F1 + 9}},
	};
	// Keyboard keys that work whatever the player has bound. Escape serves two controls without a
	// clash: G_ReadControlAnalog consults the gc_x row only in menus and the gc_start row only
	// outside them.
	static const Binding reserved[] = {
		{gc_up, {KEY_UPARROW}},
		{gc_down, {KEY_DOWNARROW}},
		{gc_left, {KEY_LEFTARROW}},
		{gc_right, {KEY_RIGHTARROW}},
		{gc_a, {KEY_ENTER}},
		{gc_c, {KEY_BACKSPACE}},
		{gc_x, {KEY_ESCAPE}},
		{gc_start, {KEY_ESCAPE}},
	};
	// Controls without a row below, such as gc_luaa, must end up unbound, so both tables are
	// emptied before the copy.
	std::memset(gamecontroldefault, 0, sizeof gamecontroldefault);
	std::memset(menucontrolreserved, 0, sizeof menucontrolreserved);
	for (const Binding &b : defaults)
		std::copy(std::begin(b.keys), std::end(b.keys), gamecontroldefault[b.control]);
	for (const Binding &b : reserved)
		std::copy(std::begin(b.keys), std::end(b.keys), menucontrolreserved[b.control]);
}

void G_ResetControls()
{
	G_ClearAllControlKeys();
	std::memset(gamecontroldefault, 0, sizeof gamecontroldefault);
	std::memset(menucontrolreserved, 0, sizeof menucontrolreserved);
}

// Works on any table of the gamecontrol layout, which must have num_gamecontrols rows; a control
// outside that range is ignored.
void G_ClearControlKeys(int32_t (*table)[MAXINPUTMAPPING], int32_t control)
{
	if (control >= 0 && control < num_gamecontrols)
		std::fill(std::begin(table[control]), std::end(table[control]), 0);
}

void G_ClearAllControlKeys()
{
	std::memset(gamecontrol, 0, sizeof gamecontrol);
	std::memset(gamecontrolflags, 0, sizeof gamecontrolflags);
}

namespace
{
bool IsStickOrTrigger(int32_t key)
{
	// Relies on the order of the key codes: the axis codes lie between KEY_AXIS1 and KEY_MOUSE1.
	return key >= KEY_AXIS1 && key < KEY_MOUSE1;
}

// 1 when a direction control holds a stick direction or trigger.
uint8_t AnalogFlag(const int32_t (*table)[MAXINPUTMAPPING])
{
	// Needs the four direction controls to be consecutive in their enum, from gc_up to gc_right.
	for (int32_t control = gc_up; control <= gc_right; control++)
		for (int32_t slot = 0; slot < MAXINPUTMAPPING; slot++)
			if (IsStickOrTrigger(table[control][slot]))
				return 1;
	return 0;
}
} // namespace

// Replaces all of a player's bindings at once; the scheme must have num_gamecontrols rows. The
// flag is recomputed before the preferences are sent, so the send sees the new state.
void G_ApplyControlScheme(int32_t player, const int32_t (*scheme)[MAXINPUTMAPPING])
{
	if (player < 0 || player >= MAXSPLITSCREENPLAYERS)
		return;
	std::memcpy(gamecontrol[player], scheme, sizeof gamecontrol[player]);
	gamecontrolflags[player] = AnalogFlag(gamecontrol[player]);
	if (Playing())
		WeaponPref_Send(player);
}

// Looks for other uses of a key when cv_controlperkey is 1. Without modify it returns the first
// control holding the key; with modify it empties every matching slot and returns the last control
// it cleared. 0 means none, which works because control 0 is not searched. Key 0 is refused, since
// it would match every empty slot.
int32_t G_CheckDoubleUsage(int32_t key, int32_t player, bool modify)
{
	if (cv_controlperkey.value != 1 || player < 0 || player >= MAXSPLITSCREENPLAYERS || key == 0)
		return 0;
	int32_t found = 0;
	for (int32_t control = 1; control < num_gamecontrols; control++)
		for (int32_t &slot : gamecontrol[player][control])
		{
			if (slot != key)
				continue;
			if (!modify)
				return control;
			slot = 0;
			found = control;
		}
	return found;
}

// Writes one setcontrol line per player and control, skipping control 0. A failed write does not
// stop the loop, but it makes the result false.
bool G_SaveKeySetting(std::FILE *f)
{
	static const char *const words[MAXSPLITSCREENPLAYERS] = {"setcontrol", "setcontrol2", "setcontrol3", "setcontrol4"};
	bool ok = true;
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		for (int32_t c = 1; c < num_gamecontrols; c++)
		{
			const int32_t *keys = gamecontrol[p][c];
			// setcontrol needs at least one key name, so an empty first slot is written as KEY0.
			// On reading, that becomes key 0 and is skipped: "KEY0" "x" puts x in the first slot,
			// and "KEY0" alone empties it.
			const char *first = keys[0] ? G_KeynumToString(keys[0]) : "KEY0";
			ok &= std::fprintf(f, "%s \"%s\" \"%s\"", words[p], gamecontrolname[c], first) > 0;
			for (int32_t k = 1; k < MAXINPUTMAPPING && keys[k]; k++)
				ok &= std::fprintf(f, " \"%s\"", G_KeynumToString(keys[k])) > 0;
			ok &= std::fputc('\n', f) != EOF;
		}
	return ok;
}

namespace
{
// setcontrol: binds up to four key names to one control of local player
// `player`; unknown names are skipped, and the slot after the last name is emptied.
void set_control(int32_t player)
{
	// The count includes the command word: 3 is one key name, 6 is four.
	const size_t argc = COM_Argc();
	if (argc < 3 || argc > 6)
	{
		const char *suffix[MAXSPLITSCREENPLAYERS] = {"", "2", "3", "4"};
		CONS_Printf(
			"setcontrol%s <controlname> <keyname> [<keyname>] [<keyname>] [<keyname>]: set controls for player %d\n",
			suffix[player], player + 1);
		return;
	}
	int32_t control = -1;
	for (int32_t c = 0; c < num_gamecontrols && control < 0; c++)
		if (!strcasecmp(COM_Argv(1), gamecontrolname[c]))
			control = c;
	if (control < 0)
	{
		CONS_Printf("Control '%s' unknown\n", COM_Argv(1));
		return;
	}
	// arg moves through the names independently of slot, so a skipped name leaves no gap. When the
	// names run out, key stays 0, which empties that slot and ends the loop.
	size_t arg = 2;
	for (int32_t slot = 0; slot < MAXINPUTMAPPING; slot++)
	{
		int32_t key = 0;
		while (key == 0 && arg < argc)
		{
			key = G_KeyStringtoNum(COM_Argv(arg++));
			// Must come before the store below, or it would clear the binding just made. For key 0
			// it does nothing.
			G_CheckDoubleUsage(key, player, true);
		}
		gamecontrol[player][control][slot] = key;
		if (key == 0)
			break;
	}
	gamecontrolflags[player] = AnalogFlag(gamecontrol[player]);
}

// The command callbacks take no arguments, so each local player has one that passes its zero-based
// number; setcontrol2 binds for player 1.
void Command_Setcontrol_f()
{
	set_control(0);
}
void Command_Setcontrol2_f()
{
	set_control(1);
}
void Command_Setcontrol3_f()
{
	set_control(2);
}
void Command_Setcontrol4_f()
{
	set_control(3);
}
} // namespace

// The command words must match those G_SaveKeySetting writes, or saved bindings could not be read
// back.
void G_RegisterControlCommands()
{
	COM_AddCommand("setcontrol", Command_Setcontrol_f);
	COM_AddCommand("setcontrol2", Command_Setcontrol2_f);
	COM_AddCommand("setcontrol3", Command_Setcontrol3_f);
	COM_AddCommand("setcontrol4", Command_Setcontrol4_f);
}

// Tells which controls a menu cannot do without. In menus G_ReadControlAnalog checks the reserved
// keys first for exactly these.
int32_t G_KeyBindIsNecessary(int32_t control)
{
	switch (control)
	{
	case gc_up:
	case gc_down:
	case gc_left:
	case gc_right:
	case gc_a:
	case gc_c:
	case gc_x: return 1;
	default: return 0;
	}
}

// Tells whether a key can come from a device: gamepad codes only from a gamepad, all others only
// from device 0. KEY_SPACE is available on device 0 but not on pad 3; KEY_AXIS1 is the reverse.
// Empty slots, being 0, are never available.
bool G_KeyIsAvailable(int32_t key, int32_t device)
{
	if (key <= 0 || key >= NUMINPUTS)
		return false;
	const bool gamepadkey = key >= KEY_JOY1 && key < KEY_MOUSE1;
	return device == 0 ? !gamepadkey : gamepadkey;
}

// Devices -------------------------------------------------------------------------

namespace
{
// The registry is three parallel arrays whose first g_available_gamepad_devices entries are in
// use, without gaps. Each used entry owns its key-down table.
int32_t g_available_gamepad_devices;
int32_t g_gamepad_device_ids[MAXDEVICES];
int32_t *g_gamepad_gamekeydown[MAXDEVICES];
bool g_gamepad_responding[MAXDEVICES];
int32_t g_gamekeydown_device0[NUMINPUTS];
bool g_device0_responding;
// May still name a pad that has since been unregistered; G_GetDeviceForPlayer hides such an id by
// returning -1.
int32_t g_player_devices[MAXSPLITSCREENPLAYERS] = {-1, -1, -1, -1};

// Registry slot of a gamepad id, or -1.
int32_t GamepadSlot(int32_t device)
{
	if (device <= 0)
		return -1;
	for (int32_t i = 0; i < g_available_gamepad_devices; i++)
		if (g_gamepad_device_ids[i] == device)
			return i;
	return -1;
}

bool IsLocalPlayer(int32_t player)
{
	return player >= 0 && player < MAXSPLITSCREENPLAYERS;
}

// Body and trigger motors are driven by separate calls, so both have to be set to zero.
void StopRumble(int32_t device)
{
	I_GamepadRumble(device, 0, 0);
	I_GamepadRumbleTriggers(device, 0, 0);
}
} // namespace

// Adds a pad with all keys up. Ids that are not positive, a full registry and a pad already
// present are ignored; adding one twice would give it two tables.
void G_RegisterAvailableGamepad(int32_t device)
{
	if (device <= 0 || g_available_gamepad_devices >= MAXDEVICES || GamepadSlot(device) >= 0)
		return;
	const int32_t slot = g_available_gamepad_devices++;
	g_gamepad_device_ids[slot] = device;
	g_gamepad_gamekeydown[slot] = static_cast<int32_t *>(Z_Calloc(NUMINPUTS * sizeof(int32_t), ZT_STATIC, nullptr));
	g_gamepad_responding[slot] = false;
}

// Frees the pad's table and moves the last entry into the gap, so slot numbers are not stable:
// removing 3 from 3, 5, 7 leaves 7, 5. Pointers to the removed table, including one inside a
// controlreader_t, become invalid. The player's assignment is kept, so the same id works again for
// that player once re-registered.
void G_UnregisterAvailableGamepad(int32_t device)
{
	const int32_t slot = GamepadSlot(device);
	if (slot < 0)
		return;
	const int32_t last = --g_available_gamepad_devices;
	Z_Free(g_gamepad_gamekeydown[slot]);
	g_gamepad_device_ids[slot] = g_gamepad_device_ids[last];
	g_gamepad_gamekeydown[slot] = g_gamepad_gamekeydown[last];
	g_gamepad_responding[slot] = g_gamepad_responding[last];
	// Also right when the removed pad was itself the last: the copies above change nothing and the
	// entry is emptied here.
	g_gamepad_device_ids[last] = 0;
	g_gamepad_gamekeydown[last] = nullptr;
	g_gamepad_responding[last] = false;
}

int32_t G_GetNumAvailableGamepads()
{
	return g_available_gamepad_devices;
}

int32_t G_GetAvailableGamepadDevice(int32_t n)
{
	return n >= 0 && n < g_available_gamepad_devices ? g_gamepad_device_ids[n] : -1;
}

// Searches the raw assignments without checking the registry, so a disconnected pad still has its
// holder. Passing -1 finds the first player without an assignment.
int32_t G_GetPlayerForDevice(int32_t device)
{
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		if (g_player_devices[p] == device)
			return p;
	return -1;
}

int32_t G_GetDeviceForPlayer(int32_t player)
{
	if (!IsLocalPlayer(player))
		return -1;
	const int32_t device = g_player_devices[player];
	return device == 0 || GamepadSlot(device) >= 0 ? device : -1;
}

// Assigns a device and takes it away from whoever else held it, so a device has at most one
// player. The id need not be registered yet.
void G_SetDeviceForPlayer(int32_t player, int32_t device)
{
	if (!IsLocalPlayer(player) || device < -1)
		return;
	g_player_devices[player] = device;
	// Any number of players may have no device, so -1 must not go through the loop that takes a
	// device from its other holders.
	if (device == -1)
		return;
	for (int32_t other = 0; other < MAXSPLITSCREENPLAYERS; other++)
	{
		if (other == player || g_player_devices[other] != device)
			continue;
		g_player_devices[other] = -1;
		if (device > 0)
		{
			I_SetGamepadPlayerIndex(device, -1);
			StopRumble(device);
		}
	}
	// Set after the loop, which may just have reset this same pad's index to -1.
	if (device > 0)
		I_SetGamepadPlayerIndex(device, player);
}

void G_SetPlayerGamepadIndicatorToPlayerColor(int32_t player)
{
	const int32_t device = G_GetDeviceForPlayer(player);
	// Device 0 is left out along with no device, and the lookup below needs a loaded palette.
	if (device <= 0 || !pLocalPalette)
		return;
	const uint16_t color = M_GetCvPlayerColor(player);
	if (color >= MAXSKINCOLORS)
		return;
	const RGBA_t rgb = pLocalPalette[skincolors[color].ramp[8]];
	I_SetGamepadIndicatorColor(device, rgb.red, rgb.green, rgb.blue);
}

// Returns null for an unregistered pad. The table remains owned by the registry and lives only
// until the pad is unregistered.
int32_t *G_GetDeviceGameKeyDownArray(int32_t device)
{
	if (device == 0)
		return g_gamekeydown_device0;
	const int32_t slot = GamepadSlot(device);
	return slot >= 0 ? g_gamepad_gamekeydown[slot] : nullptr;
}

void G_ResetAllDeviceGameKeyDown()
{
	std::memset(g_gamekeydown_device0, 0, sizeof g_gamekeydown_device0);
	for (int32_t i = 0; i < g_available_gamepad_devices; i++)
		std::memset(g_gamepad_gamekeydown[i], 0, NUMINPUTS * sizeof(int32_t));
}

bool G_IsDeviceResponding(int32_t device)
{
	if (device == 0)
		return g_device0_responding;
	const int32_t slot = GamepadSlot(device);
	return slot >= 0 && g_gamepad_responding[slot];
}

void G_SetDeviceResponding(int32_t device, bool responding)
{
	if (device == 0)
		g_device0_responding = responding;
	else if (const int32_t slot = GamepadSlot(device); slot >= 0)
		g_gamepad_responding[slot] = responding;
}

void G_ResetAllDeviceResponding()
{
	g_device0_responding = false;
	std::fill(std::begin(g_gamepad_responding), std::end(g_gamepad_responding), false);
}

// Does nothing when the player's rumble setting is off or the player is not on a registered
// gamepad.
void G_PlayerDeviceRumble(int32_t player, uint16_t low, uint16_t high)
{
	if (!IsLocalPlayer(player) || !cv_rumble[player].value)
		return;
	if (const int32_t device = G_GetDeviceForPlayer(player); device > 0)
		I_GamepadRumble(device, low, high);
}

void G_PlayerDeviceRumbleTriggers(int32_t player, uint16_t left, uint16_t right)
{
	if (!IsLocalPlayer(player) || !cv_rumble[player].value)
		return;
	if (const int32_t device = G_GetDeviceForPlayer(player); device > 0)
		I_GamepadRumbleTriggers(device, left, right);
}

// Does not look at cv_rumble, unlike the two functions above: the change handlers call it just
// after the setting was turned off.
void G_ResetPlayerDeviceRumble(int32_t player)
{
	if (const int32_t device = G_GetDeviceForPlayer(player); device > 0)
		StopRumble(device);
}

void G_ResetAllDeviceRumbles()
{
	for (int32_t i = 0; i < g_available_gamepad_devices; i++)
		StopRumble(g_gamepad_device_ids[i]);
}

namespace
{
// With the setting off, G_PlayerDeviceRumble returns early even for zero strength, so a rumble
// still running has to be stopped at the moment of the change.
void rumble_off_handle()
{
	if (!cv_rumble[0].value)
		G_ResetPlayerDeviceRumble(0);
}
void rumble_off_handle2()
{
	if (!cv_rumble[1].value)
		G_ResetPlayerDeviceRumble(1);
}
void rumble_off_handle3()
{
	if (!cv_rumble[2].value)
		G_ResetPlayerDeviceRumble(2);
}
void rumble_off_handle4()
{
	if (!cv_rumble[3].value)
		G_ResetPlayerDeviceRumble(3);
}

// A local player's driving preferences travel to the other machines while a game runs.
void weaponPrefChange()
{
	if (Playing())
		WeaponPref_Send(0);
}
void weaponPrefChange2()
{
	if (Playing())
		WeaponPref_Send(1);
}
void weaponPrefChange3()
{
	if (Playing())
		WeaponPref_Send(2);
}
void weaponPrefChange4()
{
	if (Playing())
		WeaponPref_Send(3);
}
} // namespace

void G_InstallCvarHandlers()
{
	// The position in each list is the local player's number, so the order of the handlers
	// matters.
	CV_SetChangeHandler(cv_rumble, {rumble_off_handle, rumble_off_handle2, rumble_off_handle3, rumble_off_handle4});
	void (*const preferences[])() = {weaponPrefChange, weaponPrefChange2, weaponPrefChange3, weaponPrefChange4};
	CV_SetChangeHandler(cv_autoroulette, preferences);
	CV_SetChangeHandler(cv_litesteer, preferences);
	CV_SetChangeHandler(cv_autoring, preferences);
	CV_SetChangeHandler(cv_kickstartaccel, preferences);
	CV_SetChangeHandler(cv_shrinkme, preferences);
	CV_SetChangeHandler(cv_mindelay, weaponPrefChange);
}

void G_ResetInputDevices()
{
	// Unregistering slot 0 moves the last pad into it, so taking slot 0 repeatedly empties the
	// registry and frees every table.
	while (g_available_gamepad_devices > 0)
		G_UnregisterAvailableGamepad(g_gamepad_device_ids[0]);
	std::memset(g_gamekeydown_device0, 0, sizeof g_gamekeydown_device0);
	g_device0_responding = false;
	std::fill(std::begin(g_player_devices), std::end(g_player_devices), -1);
}

// Mapping events --------------------------------------------------------------------

namespace
{
bool AutomaticControllerReassignmentIsAllowed(int32_t device)
{
	// Only a pad that no player holds may be claimed by using it, and only during a level or a
	// vote.
	return device > 0 && G_GetPlayerForDevice(device) == -1 && (gamestate == GS_LEVEL || gamestate == GS_VOTING);
}

int32_t AssignDeviceToFirstUnassignedPlayer(int32_t device)
{
	// splitscreen counts the players beyond the first, so 0 still checks player 0. A player whose
	// pad was unregistered counts as unassigned here.
	for (int32_t p = 0; p <= splitscreen && p < MAXSPLITSCREENPLAYERS; p++)
	{
		if (G_GetDeviceForPlayer(p) != -1)
			continue;
		G_SetDeviceForPlayer(p, device);
		return p;
	}
	return -1;
}

void ReassignIfAllowed(int32_t device)
{
	if (!AutomaticControllerReassignmentIsAllowed(device))
		return;
	const int32_t player = AssignDeviceToFirstUnassignedPlayer(device);
	if (player >= 0)
		CONS_Alert(ALERT_NOTICE, "Player %d device was reassigned\n", player + 1);
}

// An axis value equal to this leaves the stored strength of that axis as it was.
constexpr int32_t AXIS_UNCHANGED = 0x7FFFFFFF;

// A signed axis value into its negative and positive key.
void StoreAxis(int32_t *keydown, int32_t negative, int32_t value)
{
	// One of the two keys is always zero: -300 stores 300 and 0, 300 stores 0 and 300. The value
	// must not be INT32_MIN, whose negation overflows; callers clamp it first.
	keydown[negative] = value < 0 ? -value : 0;
	keydown[negative + 1] = value < 0 ? 0 : value;
}

// data1 picks the pair: 0 the left stick, 1 the right stick, 2 the triggers. data2 and data3 hold
// its two axes.
void MapGamepadAxis(int32_t *keydown, const inputevent_t *ev)
{
	const int32_t pair = ev->data1;
	if (pair < 0 || pair > 2)
		return;
	const int32_t first = ev->data2, second = ev->data3;
	// Movement under 512 does not claim the pad for a player, so a stick resting slightly off
	// centre causes no reassignment.
	const auto strong = [](int32_t v) { return v != AXIS_UNCHANGED && (v >= 512 || v <= -512); };
	if (strong(first) || strong(second))
		ReassignIfAllowed(ev->device);
	const int32_t values[2] = {first, second};
	for (int32_t i = 0; i < 2; i++)
	{
		const int32_t v = values[i];
		if (v == AXIS_UNCHANGED)
			continue;
		// A trigger has one key and no negative side; a stick axis has two. For pair 1 and i 1 the
		// offset is 4 + 2 = 6, so up goes to KEY_AXIS1 + 6 and down to + 7.
		if (pair == 2)
			keydown[KEY_AXIS1 + 8 + i] = std::max(v, 0);
		else
			StoreAxis(keydown, KEY_AXIS1 + 4 * pair + 2 * i, std::clamp(v, -INT32_MAX, INT32_MAX));
		if (v >= 512 || v <= -512)
			M_SwitchVirtualKeyboard(true);
	}
}
} // namespace

// Stores an event in its device's table. Events from negative or unregistered devices are dropped,
// as are key codes outside the table.
void G_MapEventsToControls(const inputevent_t *ev)
{
	if (ev->device < 0)
		return;
	if (ev->type == ev_keydown)
		G_SetDeviceResponding(ev->device, true);
	int32_t *keydown = G_GetDeviceGameKeyDownArray(ev->device);
	if (!keydown)
		return;
	switch (ev->type)
	{
	case ev_keydown:
		if (ev->data1 < 0 || ev->data1 >= NUMINPUTS)
			return;
		M_MenuTypingInput(ev->data1);
		// Such an event still reaches menu typing above, but neither changes the table nor claims
		// the device.
		if (ev->data2)
			return;
		// Buttons and keys store full strength, so they share one scale with the axes and the same
		// deadzone test serves both.
		keydown[ev->data1] = JOYAXISRANGE;
		ReassignIfAllowed(ev->device);
		return;
	case ev_keyup:
		if (ev->data1 >= 0 && ev->data1 < NUMINPUTS)
			keydown[ev->data1] = 0;
		return;
	case ev_mouse:
		// Sideways motion comes from data2, vertical from data3; a negative data3 is stored as
		// Mouse Up. The lower limit keeps StoreAxis from negating INT32_MIN.
		StoreAxis(keydown, KEY_MOUSEMOVE + 2, std::max(ev->data2, -INT32_MAX));
		StoreAxis(keydown, KEY_MOUSEMOVE + 0, std::max(ev->data3, -INT32_MAX));
		return;
	case ev_gamepad_axis: MapGamepadAxis(keydown, ev); return;
	default: return;
	}
}

// Control queries ---------------------------------------------------------------------

namespace
{
// G_GetValueFromControlTable with the device's key-down table already found.
int32_t ReadTable(int32_t device, const int32_t *keydown, int32_t deadzone, const int32_t *keys)
{
	// -1 means that no key in the list can come from this device, which callers tell apart from 0,
	// a usable binding that is not pressed far enough.
	if (device < 0 || !keydown)
		return -1;
	bool valid = false;
	for (int32_t slot = 0; slot < MAXINPUTMAPPING; slot++)
	{
		if (!G_KeyIsAvailable(keys[slot], device))
			continue;
		valid = true;
		// The first slot to reach the deadzone wins, not the strongest. With a deadzone of 8000,
		// strengths 5000 and 20000 give 20000; 5000 alone gives 0.
		if (keydown[keys[slot]] >= deadzone)
			return keydown[keys[slot]];
	}
	return valid ? 0 : -1;
}

// Reads keys on a device: a positive strength ends the search; a valid binding is remembered.
bool ReadKeys(int32_t device, const int32_t *keydown, int32_t deadzone, const int32_t *keys, int32_t *value,
	bool *valid)
{
	// valid is only ever set here, not cleared, so it adds up over several devices and tells the
	// caller whether any of them had a usable binding.
	const int32_t v = ReadTable(device, keydown, deadzone, keys);
	*valid |= v != -1;
	if (v <= 0)
		return false;
	*value = v;
	return true;
}
} // namespace

int32_t G_GetValueFromControlTable(int32_t device, int32_t deadzone, const int32_t *keys)
{
	return ReadTable(device, device < 0 ? nullptr : G_GetDeviceGameKeyDownArray(device), deadzone, keys);
}

// Looks up a player's device, deadzone and key table once so that several controls can be read
// from it. It holds a pointer into the registry, so it must not be kept while pads are
// unregistered or assignments change.
controlreader_t G_ControlReader(int32_t player, uint8_t menuplayers)
{
	controlreader_t reader{player, menuplayers, 0, -1, -1, nullptr};
	if (!IsLocalPlayer(player))
		return reader;
	// The setting is fixed point: FRACUNIT / 2 gives half of JOYAXISRANGE. The product is taken in
	// 64 bits because it can exceed 32.
	reader.deadzone = static_cast<int32_t>(int64_t{cv_deadzone[player].value} * JOYAXISRANGE / FRACUNIT);
	reader.keyboardowner = G_GetPlayerForDevice(0);
	const int32_t device = G_GetDeviceForPlayer(player);
	// Player 0 without a device falls back to the keyboard, provided no other player holds it.
	reader.readdevice = player == 0 && reader.keyboardowner == -1 ? (device != -1 ? device : 0) : device;
	reader.readkeys = reader.readdevice < 0 ? nullptr : G_GetDeviceGameKeyDownArray(reader.readdevice);
	return reader;
}

// Tries sources in order and returns the first positive strength: reserved keys, the player's
// device, the keyboard for player 0, then in menus other pads and finally the default bindings.
// menuplayers is 0 during play.
int32_t G_ReadControlAnalog(const controlreader_t &reader, int32_t control)
{
	const int32_t player = reader.player;
	if (!IsLocalPlayer(player) || control < 0 || control >= num_gamecontrols)
		return 0;
	if ((reader.menuplayers && G_KeyBindIsNecessary(control)) || (!reader.menuplayers && control == gc_start))
	{
		// A fixed threshold, so the player's deadzone setting has no effect on the reserved keys.
		constexpr int32_t reservethreshold = 255;
		const int32_t v = ReadTable(0, g_gamekeydown_device0, reservethreshold, menucontrolreserved[control]);
		// A held reserved key belongs to player 0. The others get 0 at once, so Enter pressed in a
		// menu cannot also count through their own bindings.
		if (v > 0)
			return player == 0 ? v : 0;
	}

	const int32_t deadzone = reader.deadzone;
	const int32_t *keys = gamecontrol[player][control];
	int32_t value = 0;
	bool valid = false;
	if (ReadKeys(reader.readdevice, reader.readkeys, deadzone, keys, &value, &valid))
		return value;
	// Lets player 0 use the keyboard alongside an assigned pad while nobody owns the keyboard.
	if (player == 0 && reader.keyboardowner == -1 && reader.readdevice > 0 &&
		ReadKeys(0, g_gamekeydown_device0, deadzone, keys, &value, &valid))
		return value;
	if (!reader.menuplayers)
		return 0;
	if (player == 0)
		for (int32_t i = 0; i < g_available_gamepad_devices; i++)
		{
			const int32_t pad = g_gamepad_device_ids[i];
			const int32_t holder = G_GetPlayerForDevice(pad);
			// Pads of players taking part in the menu are left to them. With menuplayers 2, the
			// pads of players 0 and 1 are skipped, while one held by player 2 or by nobody can
			// steer for player 0.
			if (holder >= 0 && holder < reader.menuplayers)
				continue;
			if (ReadKeys(pad, g_gamepad_gamekeydown[i], deadzone, keys, &value, &valid))
				return value;
		}
	// Defaults apply only if no device read so far had a usable binding, so an unbound control
	// still works in menus, while one that is bound but not pressed does not also react to its
	// default key.
	if (!valid && ReadKeys(reader.readdevice, reader.readkeys, deadzone, gamecontroldefault[control], &value, &valid))
		return value;
	return 0;
}

bool G_ReadControlDown(const controlreader_t &reader, int32_t control)
{
	// A control counts as down from half of the full range, even if the deadzone lets smaller
	// strengths through.
	return std::abs(G_ReadControlAnalog(reader, control)) >= JOYAXISRANGE / 2;
}

// Builds a new reader on each call; code that reads many controls for one player can make one with
// G_ControlReader and reuse it.
int32_t G_PlayerInputAnalog(int32_t player, int32_t control, uint8_t menuplayers)
{
	return G_ReadControlAnalog(G_ControlReader(player, menuplayers), control);
}

bool G_PlayerInputDown(int32_t player, int32_t control, uint8_t menuplayers)
{
	return G_ReadControlDown(G_ControlReader(player, menuplayers), control);
}
