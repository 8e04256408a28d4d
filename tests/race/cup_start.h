// A Grand Prix of the first loaded cup started as the menus start it: a new
// run of its rounds on a single-player server, its first map changing in.
#pragma once

#include <cstdint>

#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/info_cups.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "playsim/d_player.h"
#include "support/test_world.h"
#include "race/k_grandprix.h"

namespace yrvo::test
{
inline void StartFirstCup(uint8_t gametype)
{
	K_ResetGrandPrix();
	grandprixinfo.gp = true;
	grandprixinfo.cup = kartcupheaders;
	grandprixinfo.gamespeed = 1;
	grandprixinfo.initialize = true;
	roundqueue = roundqueue_t{};
	G_GPCupIntoRoundQueue(grandprixinfo.cup, gametype, false);
	roundqueue.position = roundqueue.roundnum = 1;
	multiplayer = true;
	SV_StartSinglePlayerServer(gametype, false);
	D_MapChange(roundqueue.entries[0].mapnum + 1, gametype, false, true, 0, false, false);
}

// The round ends with every kart over the line: the human first, the bots
// behind in slot order.
inline void EveryoneFinishesInSlotOrder()
{
	uint8_t place = 1;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && !players[slot].spectator)
		{
			players[slot].position = place++;
			players[slot].exiting = 1;
		}
	Captured([] {
		G_BeginLevelExit();
		G_FinishExitLevel();
	});
}
} // namespace yrvo::test
