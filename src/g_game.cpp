#include "g_game.h"

bool usedCheats = false;

// Stand-in: the real one also prints the notice and ends a running time attack.
void G_SetUsedCheats()
{
	usedCheats = true;
}
