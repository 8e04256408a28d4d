/*
 * Holds two linked lists of cups and empties them by moving each head on before freeing its node,
 * so the walk never reads freed memory.
 */
#include "info/info_cups.h"

#include <initializer_list>

#include "core/z_zone.h"

cupheader_t *kartcupheaders = nullptr;
uint16_t numkartcupheaders = 0;
uint16_t basenumkartcupheaders = 0;
unloaded_cupheader_t *unloadedcupheaders = nullptr;

void G_FreeUnloadedCups()
{
	while (unloaded_cupheader_t *unloaded = unloadedcupheaders)
	{
		unloadedcupheaders = unloaded->next;
		Z_Free(unloaded);
	}
}

void G_ResetCups()
{
	while (cupheader_t *cup = kartcupheaders)
	{
		kartcupheaders = cup->next;
		// The strings belong to the cup, so they go before the struct holding their pointers.
		for (char *name : cup->levellist)
			Z_Free(name);
		for (char *name : {cup->bonusgame[0], cup->bonusgame[1], cup->specialstage, cup->altpodium})
			Z_Free(name);
		Z_Free(cup);
	}
	numkartcupheaders = basenumkartcupheaders = 0;
	G_FreeUnloadedCups();
}
