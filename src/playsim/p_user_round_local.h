// What the round's modules share of the hooks above them.
#pragma once

#include "playsim/p_user_round.h"

// The game as the hook reports it (all zero without one).
roundgame_t P_RoundGame();
// The game's counters, or this module's own while the game has none installed.
roundvars_t P_RoundVars();
// K_IsPlayerLosing through its hook (false without one).
bool P_RoundLosing(const player_t *player);
// The player belongs to this machine's party (false without the hook).
bool P_RoundPartyLocal(const player_t *player);
