// Power levels.
#pragma once

#include <cstdint>

// Books the power-level loss of a forfeit for the player when the rules count one.
void K_PlayerForfeit(int playernum, bool pointloss);

struct player_t;
// Updates the power levels at a lap.
void K_UpdatePowerLevels(player_t *player, uint8_t lap, bool forfeit);

// Settles the power levels of the last round.
void K_CashInPowerLevels();
