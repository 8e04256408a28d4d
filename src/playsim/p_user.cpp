#include "playsim/p_user.h"

#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

// Stand-in: the real one clears each player's cheat states and object scale.
void P_ResetPlayerCheats() {}

player_t players[MAXPLAYERS];
int32_t playeringame[MAXPLAYERS];

bool P_IsObjectInGoop(const mobj_t *mo)
{
	if ((mo->player && mo->player->spectator) || (mo->flags & MF_NOGRAVITY))
		return false;
	return (mo->eflags & (MFE_UNDERWATER | MFE_GOOWATER)) == (MFE_UNDERWATER | MFE_GOOWATER);
}

bool P_IsObjectOnGround(const mobj_t *mo)
{
	if (P_IsObjectInGoop(mo))
		return false;
	if (mo->eflags & MFE_VERTICALFLIP)
		return mo->z + mo->height >= mo->ceilingz;
	return mo->z <= mo->floorz;
}

// Stand-in: the real party holds every split-screen player of this machine;
// until parties exist only the console player is this machine's.
bool P_IsPartyPlayer(const player_t *player)
{
	return player == &players[consoleplayer];
}
