// The player code's own answers from the hooks above it, shared by its modules.
#pragma once

#include <cstdint>

#include "playsim/p_user.h"

// The game as the hook reports it (all zero without one).
usergame_t P_UserGame();
// The zuda's top speed (0 without the model).
fixed16_t P_UserTopSpeed(const player_t *player, bool boostpower, bool rubberband);
// This machine's index of the player (0..splitscreen), -1 when not local.
int32_t P_LocalIndex(const player_t *player);
// Calls fn(view) for every local view that shows the player.
template <typename F>
void P_ForEachViewOf(const player_t *player, F fn);
// The player's slot number.
int32_t P_PlayerNum(const player_t *player);
// The moved zuda breaks bustable blocks, bounces off bouncy 3D floors and
// sinks in quicksand, where the level has such floors.
void P_PlayerSpecialFloors(player_t *player);

template <typename F>
void P_ForEachViewOf(const player_t *player, F fn)
{
	if (!user_hooks.views || !user_hooks.view_player)
		return;
	const int32_t views = user_hooks.views();
	for (int32_t view = 0; view < views && view < NUMLOCALVIEWS; view++)
		if (user_hooks.view_player(view) == P_PlayerNum(player))
			fn(view);
}
