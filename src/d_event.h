// Input events and the ring the platform layer posts them into.
#pragma once

#include <cstdint>

enum evtype_t : int32_t
{
	ev_keydown = 0,
	ev_keyup = 1,
	ev_console = 2,
	ev_mouse = 3,
	ev_gamepad_axis = 4,
	ev_gamepad_device_added = 5,
	ev_gamepad_device_removed = 6,
};

struct inputevent_t
{
	int32_t type;
	int32_t data1; // key code, or the axis pair
	int32_t data2;
	int32_t data3;
	int32_t device; // 0 keyboard and mouse, else a gamepad's instance number plus 1
};

constexpr int MAXEVENTS = 128;

extern inputevent_t events[MAXEVENTS];
extern int32_t eventhead;
extern int32_t eventtail;

// Stores one event at eventhead; never blocks (a full ring wraps and reads as empty).
void D_PostEvent(const inputevent_t *ev);
