// Frees every cup header and empties the list, for tests and fuzzers that
// read cups again and again in one process.
#pragma once

#include "core/z_zone.h"
#include "game/g_game.h"
#include "world/p_mapheader.h"

inline void DropCupHeaders()
{
	while (cupheader_t *cup = kartcupheaders)
	{
		kartcupheaders = cup->next;
		for (char *name : cup->levellist)
			Z_Free(name);
		for (char *name : {cup->bonusgame[0], cup->bonusgame[1], cup->specialstage, cup->altpodium})
			Z_Free(name);
		Z_Free(cup);
	}
	numkartcupheaders = 0;
}
