// Collected items coming back: the reset of taken item boxes and the respawn
// queue of collected rings and items.
#pragma once

#include <cstdint>

// Each tic: resets the taken item boxes once enough are gone (not in lap
// races), then brings back at most one queued item whose wait is over.
void P_RespawnSpecials();
// The item-box reset alone, whatever the gametype and the count of boxes taken.
void P_RespawnBattleBoxes();
// How long a collected item waits before it comes back, in tics, for the
// players in the game, the gametype and the map's laps; -1: never.
int32_t P_ItemRespawnDelay();

// What the respawning asks of the game, installed first thing (D_InstallHooks in app/).
struct respawn_hooks_t
{
	int32_t *(*map_boxes)(); // item boxes the map placed
	int32_t *(*got_boxes)(); // boxes taken and not yet reset
};
extern respawn_hooks_t respawn_hooks;
