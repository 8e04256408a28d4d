// The game-state machine, game data and replays.
#pragma once

#include "d_event.h"

extern bool usedCheats;
// Set while a replay is being recorded.
extern bool demorecording;

// Records that cheats were used in this run.
void G_SetUsedCheats();
// Marks the progress file as not closed cleanly.
void G_DirtyGameData();
// Saves the progress file and the profiles.
void G_SaveGameData();
// Ends the replay being recorded or played.
void G_CheckDemoStatus();
// Clears the "responding" flag of every input device.
void G_ResetAllDeviceResponding();
// Registers or drops a gamepad on its added or removed event.
void HandleGamepadDeviceEvents(const inputevent_t *ev);
