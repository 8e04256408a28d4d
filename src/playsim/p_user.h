// Players' per-tic logic.
#pragma once

// Clears every player's cheat states.
void P_ResetPlayerCheats();
