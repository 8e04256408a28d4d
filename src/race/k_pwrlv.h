// Power levels.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Books the power-level loss of a forfeit for the player when the rules count one.
void K_PlayerForfeit(int playernum, bool pointloss);

struct player_t;
// Updates the power levels at a lap.
void K_UpdatePowerLevels(player_t *player, uint8_t lap, bool forfeit);
// Stand-in record: the (player, lap) of each K_UpdatePowerLevels call.
extern std::vector<std::pair<player_t *, uint8_t>> k_updatepowerlevels_calls;

// Settles the power levels of the last round.
void K_CashInPowerLevels();
