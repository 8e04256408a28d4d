#include "playsim/p_user.h"

#include "playsim/d_player.h"

// Stand-in: the real one clears each player's cheat states and object scale.
void P_ResetPlayerCheats() {}

player_t players[MAXPLAYERS];
int32_t playeringame[MAXPLAYERS];
