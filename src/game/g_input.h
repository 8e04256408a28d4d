// Controls and their key bindings, the key-name table and per-device key state.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/keys.h"

enum gamecontrols_e
{
	gc_null = 0,
	gc_up,
	gc_down,
	gc_left,
	gc_right,
	gc_a,
	gc_b,
	gc_c,
	gc_x,
	gc_y,
	gc_z,
	gc_l,
	gc_r,
	gc_start,
	gc_abc,
	gc_luaa,
	gc_luab,
	gc_luac,
	gc_console,
	gc_talk,
	gc_teamtalk,
	gc_rankings,
	gc_screenshot,
	gc_startmovie,
	gc_startlossless,
	num_gamecontrols
};

constexpr int MAXINPUTMAPPING = 4;
constexpr int MAXSPLITSCREENPLAYERS = 4;

extern const char *const gamecontrolname[num_gamecontrols];
// Bindings of the four local players: 25 controls of 4 key codes, 0 = none.
extern int32_t gamecontrol[MAXSPLITSCREENPLAYERS][num_gamecontrols][MAXINPUTMAPPING];
extern int32_t gamecontroldefault[num_gamecontrols][MAXINPUTMAPPING];

struct keyname_t
{
	int32_t keynum;
	const char *name;
};
// Key codes and their names; the first entry with a code gives its name.
extern const keyname_t keynames[];
extern const int32_t num_keynames;

// The name of a key code as the configuration stores it.
const char *G_KeynumToString(int32_t keynum);
// The key code of a name; 0 when it names no key.
int32_t G_KeyStringtoNum(const char *name);

// Keys that always work in menus (slot 0 only), whatever the bindings.
extern int32_t menucontrolreserved[num_gamecontrols][MAXINPUTMAPPING];
// 1 when the player's "up", "down", "left" or "right" holds a stick direction or trigger.
extern uint8_t gamecontrolflags[MAXSPLITSCREENPLAYERS];

void G_DefineDefaultControls();
void G_ClearAllControlKeys();
void G_ClearControlKeys(int32_t (*table)[MAXINPUTMAPPING], int32_t control);
void G_ApplyControlScheme(int32_t player, const int32_t (*scheme)[MAXINPUTMAPPING]);
// With "controlperkey" "One": the first control (modify false) of the local
// player bound to the key, or the last one it was taken from (modify true);
// 0 when none, and always 0 with "Several".
int32_t G_CheckDoubleUsage(int32_t key, int32_t player, bool modify);
// Writes the "setcontrol" lines of the four local players; false on a write error.
bool G_SaveKeySetting(std::FILE *f);
// Registers "setcontrol" to "setcontrol4".
void G_RegisterControlCommands();
// 1 for the controls every player must have bound.
int32_t G_KeyBindIsNecessary(int32_t control);
// True when the key code exists and belongs to the kind of device (0 keyboard and mouse, else a gamepad).
bool G_KeyIsAvailable(int32_t key, int32_t device);

// Hands the rumble settings their change handlers (before they register).
void G_InstallCvarHandlers();

// Devices: 0 is the keyboard and mouse, a gamepad is the positive id the
// platform gave it, -1 is none. Up to 8 gamepads are registered, each with its
// own key-down table of NUMINPUTS strengths (0 released, 1023 fully pressed).
constexpr int32_t MAXDEVICES = 8;
constexpr int32_t JOYAXISRANGE = 1023;

struct inputevent_t;
// Updates the key-down table of the device that sent the event.
void G_MapEventsToControls(const inputevent_t *ev);
// A gamepad becomes usable (a ninth is ignored), or is gone.
void G_RegisterAvailableGamepad(int32_t device);
void G_UnregisterAvailableGamepad(int32_t device);
int32_t G_GetNumAvailableGamepads();
// The id in registry slot n; -1 out of range.
int32_t G_GetAvailableGamepadDevice(int32_t n);
// The lowest local player holding the device, else -1.
int32_t G_GetPlayerForDevice(int32_t device);
// The device a local player (0 to 3) reads its controls from; -1 for none.
int32_t G_GetDeviceForPlayer(int32_t player);
void G_SetDeviceForPlayer(int32_t player, int32_t device);
// Lights the player's gamepad in the player's colour.
void G_SetPlayerGamepadIndicatorToPlayerColor(int32_t player);
// Key-down table of a device; nullptr for an unknown device.
int32_t *G_GetDeviceGameKeyDownArray(int32_t device);
void G_ResetAllDeviceGameKeyDown();
bool G_IsDeviceResponding(int32_t device);
void G_SetDeviceResponding(int32_t device, bool responding);
void G_ResetAllDeviceResponding();
// Rumble of a local player's gamepad (only with its "rumble" setting on).
void G_PlayerDeviceRumble(int32_t player, uint16_t low, uint16_t high);
void G_PlayerDeviceRumbleTriggers(int32_t player, uint16_t left, uint16_t right);
void G_ResetPlayerDeviceRumble(int32_t player);
void G_ResetAllDeviceRumbles();

// The strength of the first of the four keys valid for the device whose
// strength reaches deadzone; 0 when none does; -1 for no device or no valid key.
int32_t G_GetValueFromControlTable(int32_t device, int32_t deadzone, const int32_t *keys);
// How strongly local player 0 to 3 presses a control (0 to 1023). menuplayers
// is 0 for game input, else the number of local players in the menu.
int32_t G_PlayerInputAnalog(int32_t player, int32_t control, uint8_t menuplayers);
bool G_PlayerInputDown(int32_t player, int32_t control, uint8_t menuplayers);

// One local player's control reading worked out once for many controls (a
// whole tic command): valid while no device, binding or setting changes.
struct controlreader_t
{
	int32_t player;
	uint8_t menuplayers;
	int32_t deadzone;
	int32_t keyboardowner;
	int32_t readdevice;
	const int32_t *readkeys; // the read device's key-down table, or null
};
controlreader_t G_ControlReader(int32_t player, uint8_t menuplayers);
// As G_PlayerInputAnalog and G_PlayerInputDown for the reader's player.
int32_t G_ReadControlAnalog(const controlreader_t &reader, int32_t control);
bool G_ReadControlDown(const controlreader_t &reader, int32_t control);

// No bindings, defaults or menu keys, as before the configuration loads.
void G_ResetControls();
// Every gamepad unregistered, every table released, no player with a device, as at start-up.
void G_ResetInputDevices();
