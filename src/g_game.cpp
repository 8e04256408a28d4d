#include "g_game.h"

bool usedCheats = false;

// Stand-in: the real one also prints the notice and ends a running time attack.
void G_SetUsedCheats()
{
	usedCheats = true;
}

// Stand-in: the real game-state machine and the time-attack and marathon modes set these.
gamestate_t gamestate = GS_NULL;
uint8_t paused = 0;
uint8_t modeattacking = 0;
uint8_t marathonmode = 0;
