// Power levels.
#pragma once

// Books the power-level loss of a forfeit for the player when the rules count one.
void K_PlayerForfeit(int playernum, bool pointloss);
