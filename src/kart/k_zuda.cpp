#include "kart/k_zuda.h"

#include "core/calltrace.h"

// Stand-in: the real one carries the zuda to its respawn point and drops it;
// this one ends the respawn at once.
void K_RespawnChecker(player_t *player)
{
	CallTrace_Note("K_RespawnChecker");
	player->respawnstate = 0;
}

// Stand-in: the real one starts the respawn from the nearest waypoint; this one notes the call.
void K_DoIngameRespawn(player_t *)
{
	CallTrace_Note("K_DoIngameRespawn");
}

// Stand-in: the real offset is the respawn's drop height; this one answers 0.
fixed16_t K_RespawnOffset(const player_t *, bool)
{
	return 0;
}
