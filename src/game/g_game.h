// The game-state machine, game data and replays.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/d_event.h"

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

enum gamestate_t : int32_t
{
	GS_NULL = 0,
	GS_LEVEL = 1,
	GS_INTERMISSION = 2,
	GS_VOTING = 3,
	GS_CONTINUING = 4,
	GS_TITLESCREEN = 5,
	GS_MENU = 6,
	GS_CREDITS = 7,
	GS_EVALUATION = 8,
	GS_CEREMONY = 9,
	GS_INTRO = 10,
	GS_CUTSCENE = 11,
	GS_DEDICATEDSERVER = 12,
	GS_WAITINGPLAYERS = 13,
};

extern gamestate_t gamestate;
// The current map's number, 1-based (map n has header n - 1).
extern int16_t gamemap;

// Stand-in: the real round queue holds the rounds to play next; only what the
// map loader asks of it so far (the writetextmap command's map-writing mode).
struct roundqueue_t
{
	uint8_t size;
	int32_t writetextmap; // 1 in map-writing mode
};
extern roundqueue_t roundqueue;
extern uint8_t paused;
// Non-zero in time attack and in marathon play.
extern uint8_t modeattacking;
extern uint8_t marathonmode;

// Set when an add-on that changes gameplay was added.
extern bool modifiedgame;
// Marks the game as modified by add-ons; with major also as majorly modified.
void G_SetGameModified(bool silent, bool major);
// The calls G_SetGameModified received: (silent, major).
extern std::vector<std::pair<bool, bool>> g_setgamemodified_calls;
// Reads the progress file.
void G_LoadGameData();
// How often G_LoadGameData ran.
extern int32_t g_loadgamedata_calls;
