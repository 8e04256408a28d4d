// Players' per-tic logic.
#pragma once

// Clears every player's cheat states.
void P_ResetPlayerCheats();

struct player_t;
// Whether the player is one of this machine's own (split-screen) players.
bool P_IsPartyPlayer(const player_t *player);
