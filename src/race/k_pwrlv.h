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

// True when power levels count in this game.
bool K_UsingPowerLevels();
// Scrambles the next map's speed and encore for power levels.
void K_SetPowerLevelScrambles(bool powerlevels);
