// One input event as the platform layer hands it on: to the console first,
// then to the game.
#pragma once

#include <cstdint>

enum evtype_t : int32_t
{
	ev_keydown = 0,
	ev_keyup = 1,
	ev_console = 2, // a key typed in the terminal console
	ev_mouse = 3,
	ev_gamepad_axis = 4,
	ev_gamepad_device_added = 5,
	ev_gamepad_device_removed = 6,
};

// A key event's modifiers: the modifier keys held as that key went down or
// up. A slow frame drains a word typed quickly in one go, and the keys' state
// after it (a Shift already let go) is not the state of each key.
enum keymods_t : int32_t
{
	KEYMOD_LSHIFT = 1,
	KEYMOD_RSHIFT = 2,
	KEYMOD_LCTRL = 4,
	KEYMOD_RCTRL = 8,
	KEYMOD_LALT = 16,
	KEYMOD_RALT = 32,
	KEYMOD_CAPS = 64,
	KEYMOD_KNOWN = 128, // the platform saw them; an event made elsewhere carries none
};

struct inputevent_t
{
	int32_t type = 0;
	int32_t data1 = 0;  // key code, or the axis pair
	int32_t data2 = 0;  // key-repeat flag, horizontal motion, first axis of a pair
	int32_t data3 = 0;  // a key's modifiers (keymods_t), vertical motion, second axis of a pair
	int32_t device = 0; // 0 keyboard and mouse, else a gamepad's instance number + 1
};
