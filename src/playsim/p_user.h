// Players' per-tic logic.
#pragma once

// Clears every player's cheat states.
void P_ResetPlayerCheats();

#include "math/tables.h"

struct player_t;

// Sets the player's facing and the angle its next commands start from.
void P_SetPlayerAngle(player_t *player, binangle_t angle);
