// Input events: the ring that carries them from the platform layer to the
// game, and the chain of responders that drains it.
#pragma once

#include <cstdint>

#include "core/inputevent.h"

constexpr int MAXEVENTS = 128;

extern inputevent_t events[MAXEVENTS];
extern int32_t eventhead;
extern int32_t eventtail;

// Stores one event at eventhead; never blocks. While 127 events wait, the
// newest is dropped: one more would leave head on tail and lose the whole batch.
void D_PostEvent(const inputevent_t *ev);
// Hands every queued event to the responders in order: with full, the whole
// chain (device handling, console, controls, menu, game); without, the first
// three only (a running wipe). Then rebuilds the four local menu commands.
void D_ProcessEvents(bool full);
// Registers an added gamepad and drops a removed one; a local player who
// loses its pad in a local game pauses it. Other events pass untouched.
void HandleGamepadDeviceEvents(const inputevent_t *ev);
// Drains the event queue, handing gamepad events on; the key of its last key
// or terminal event, or 0.
int D_GetKey();
// No queued events, as at start-up.
void D_ResetEvents();
