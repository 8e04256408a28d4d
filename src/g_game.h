// The game-state machine.
#pragma once

// Records that cheats were used in this run.
void G_SetUsedCheats();
extern bool usedCheats;

#include <cstdint>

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
extern uint8_t paused;
// Non-zero in time attack and in marathon play.
extern uint8_t modeattacking;
extern uint8_t marathonmode;
