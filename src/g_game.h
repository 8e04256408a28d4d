// The game-state machine.
#pragma once

// Records that cheats were used in this run.
void G_SetUsedCheats();
extern bool usedCheats;
