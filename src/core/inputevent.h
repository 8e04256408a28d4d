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

struct inputevent_t
{
	int32_t type = 0;
	int32_t data1 = 0;  // key code, or the axis pair
	int32_t data2 = 0;  // key-repeat flag, horizontal motion, first axis of a pair
	int32_t data3 = 0;  // vertical motion, second axis of a pair
	int32_t device = 0; // 0 keyboard and mouse, else a gamepad's instance number + 1
};
