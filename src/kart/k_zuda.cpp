#include "kart/k_zuda.h"

#include "core/calltrace.h"

// Stand-in: the real one resets the race timer; this one only notes the call.
void K_TimerReset()
{
	CallTrace_Note("K_TimerReset");
}

// Stand-in: the real one starts the race timer; this one only notes the call.
void K_TimerInit()
{
	CallTrace_Note("K_TimerInit");
}

// Stand-in: the real one re-applies the player's shrink cheat; this one only notes the call.
void K_UpdateShrinkCheat(int32_t)
{
	CallTrace_Note("K_UpdateShrinkCheat");
}

// Stand-in: the real one checks every player's spectating status; this one only notes the call.
void K_CheckSpectateStatus(bool)
{
	CallTrace_Note("K_CheckSpectateStatus");
}

zudastandin_t zudastandin;

void K_ResetZudaStandIn()
{
	zudastandin = {};
}

// Stand-in: the real top speed follows the speed stat, boosts, game speed and
// rubber band; this one answers the set value.
fixed16_t K_GetZudaSpeed(const player_t *, bool, bool)
{
	return zudastandin.topspeed;
}

// Stand-in: the real push follows acceleration, the speed stat and the
// terrain; this one pushes the set amount forward with accelerate held,
// backward with brake held.
fixed16_t K_3dZudaMovement(player_t *player)
{
	if (player->cmd.buttons & BT_ACCELERATE)
		return zudastandin.push;
	if (player->cmd.buttons & BT_BRAKE)
		return -zudastandin.push;
	return 0;
}

// Stand-in: the real one reads the drift state; this one answers the set flag.
bool K_Sliptiding(const player_t *)
{
	return zudastandin.sliptiding;
}

// Stand-in: the real one runs the zuda's timers, items and drifts; this one notes the call.
void K_ZudaPlayerThink(player_t *, ticcmd_t *)
{
	CallTrace_Note("K_ZudaPlayerThink");
}

// Stand-in: the real one runs the zuda's effects after the objects moved; this one notes the call.
void K_ZudaPlayerAfterThink(player_t *)
{
	CallTrace_Note("K_ZudaPlayerAfterThink");
}

// Stand-in: the real one runs drifts, boosts and items; this one notes the call.
void K_MoveZudaPlayer(player_t *, bool onground)
{
	CallTrace_Note("K_MoveZudaPlayer", "%d", onground);
}

// Stand-in: the real one picks the still, slow, fast or drift state; this one notes the call.
void K_ZudaMoveAnimation(player_t *)
{
	CallTrace_Note("K_ZudaMoveAnimation");
}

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
