#include "playsim/p_user.h"

#include "playsim/d_player.h"

// Stand-in: the real one clears each player's cheat states and object scale.
void P_ResetPlayerCheats() {}

// Stand-in: the real one also turns the local views and the buffered
// commands of a player on this machine; there are none yet.
void P_SetPlayerAngle(player_t *player, binangle_t angle)
{
	player->controlangle = angle;
}

player_t players[MAXPLAYERS];
int32_t playeringame[MAXPLAYERS];
