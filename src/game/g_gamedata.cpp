#include "game/g_gamedata.h"

// Stand-in: the game-data module will return the total play time of the
// loaded progress record (gamedata), 0 while none is loaded.
uint32_t G_TotalPlayTime()
{
	return 0;
}

unloaded_skin_t *unloadedskins = nullptr;

void G_ResetGameData()
{
	while (unloaded_skin_t *unloaded = unloadedskins)
	{
		unloadedskins = unloaded->next;
		delete unloaded;
	}
}
