// Players' per-tic logic.
#pragma once

// Clears every player's cheat states.
void P_ResetPlayerCheats();

struct mobj_t;
// In goo: under goo water, unless a spectator's or without gravity.
bool P_IsObjectInGoop(const mobj_t *mo);
// Standing on its floor (on its ceiling under reversed gravity), never in goo.
bool P_IsObjectOnGround(const mobj_t *mo);

struct player_t;
// Whether the player is one of this machine's own (split-screen) players.
bool P_IsPartyPlayer(const player_t *player);
