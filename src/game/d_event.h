// Input events and the ring that carries them from the platform layer to the game.
#pragma once

#include <cstdint>

#include "core/inputevent.h"

constexpr int MAXEVENTS = 128;

extern inputevent_t events[MAXEVENTS];
extern int32_t eventhead;
extern int32_t eventtail;

// Stores one event at eventhead; never blocks (a full ring wraps and reads as empty).
void D_PostEvent(const inputevent_t *ev);
// Hands every queued event to its consumers in order.
void D_ProcessEvents();
