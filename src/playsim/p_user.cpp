#include "playsim/p_user.h"

#include "net/d_netxcmd.h"
#include "playsim/p_mobj.h"

// Stand-in: the real one clears each player's cheat states and object scale.
void P_ResetPlayerCheats() {}

// Stand-in: the real party holds every split-screen player of this machine;
// until parties exist only the console player is this machine's.
bool P_IsPartyPlayer(const player_t *player)
{
	return player == &players[consoleplayer];
}
