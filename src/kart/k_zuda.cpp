#include "kart/k_zuda.h"

#include "core/calltrace.h"

// Stand-in (race): ends the respawn at once; the real one carries the zuda to its respawn point and drops it.
void K_RespawnChecker(player_t *player)
{
	CallTrace_Note("K_RespawnChecker");
	player->respawnstate = 0;
}

// Stand-in (race): notes the call; the real one starts the respawn from the nearest waypoint.
void K_DoIngameRespawn(player_t *)
{
	CallTrace_Note("K_DoIngameRespawn");
}

// Stand-in (race): answers 0; the real offset is the respawn's drop height.
fixed16_t K_RespawnOffset(const player_t *, bool)
{
	return 0;
}
