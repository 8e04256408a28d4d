// Power levels.
#pragma once

#include <cstdint>

// Books the power-level loss of a forfeit for the player when the rules count one.
void K_PlayerForfeit(int playernum, bool pointloss);

// Settles the power levels of the last round.
void K_CashInPowerLevels();
