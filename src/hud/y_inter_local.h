// What the intermission's tic and its drawers share.
#pragma once

#include <cstdint>

#include "game/g_demo.h"
#include "playsim/d_player.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"

namespace yrvo::intermission
{

// A slot that takes a place in the standings.
inline bool IsRanked(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && !players[slot].spectator;
}

// This machine's party, or in replay playback a displayed player.
inline bool IsLocal(const player_t *player)
{
	return demo.playback ? P_IsDisplayPlayer(player) : P_IsPartyPlayer(player);
}

// Tics of the continue countdown once confirm is pressed.
inline int32_t ContinueLength(uint8_t queuesize)
{
	return queuesize != 0 ? 105 : 35;
}

} // namespace yrvo::intermission

// The drawer's scrolling strips back at their start.
void Y_ResetIntermissionDrawer();
