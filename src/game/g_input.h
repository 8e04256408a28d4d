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

// Key-down array (one entry per key code) of a device: 0 keyboard and mouse,
// otherwise a gamepad's device number; nullptr for an unknown device.
int32_t *G_GetDeviceGameKeyDownArray(int32_t device);
void G_ResetAllDeviceGameKeyDown();

void G_DefineDefaultControls();
void G_ClearAllControlKeys();
void G_ApplyControlScheme(int32_t player, const int32_t (*scheme)[MAXINPUTMAPPING]);
// Writes the "setcontrol" lines of the four local players; false on a write error.
bool G_SaveKeySetting(std::FILE *f);
// Registers "setcontrol" to "setcontrol4".
void G_RegisterControlCommands();

// Hands the rumble settings their change handlers (before they register).
void G_InstallCvarHandlers();

struct inputevent_t;
// Updates the key-down state of the device that sent the event.
void G_MapEventsToControls(const inputevent_t *ev);
// A gamepad becomes usable, or is gone.
void G_RegisterAvailableGamepad(int32_t device);
void G_UnregisterAvailableGamepad(int32_t device);
// The device a local player (0 to 3) reads its controls from; -1 for none.
int32_t G_GetDeviceForPlayer(int32_t player);
void G_SetDeviceForPlayer(int32_t player, int32_t device);
// Stand-in: no local player has a device, as at start-up.
void G_ResetPlayerDevices();
