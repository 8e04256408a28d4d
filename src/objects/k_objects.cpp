#include "objects/k_objects.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in: the real one changes the rocks' state for the new lowest lap; this one only notes the call.
void Obj_UpdateRocks()
{
	CallTrace_Note("Obj_UpdateRocks");
}

// Stand-in: the real one ends the ride and lets the player drive off with the
// vehicle's speed; rider vehicles do not move yet, so this notes the vehicle.
void Obj_getPlayerOffRideroid(mobj_t *rideroid)
{
	CallTrace_Note("Obj_getPlayerOffRideroid", "%p", static_cast<void *>(rideroid));
}

// Stand-in: the real one ends the rocket ride and launches the player; this one notes the player.
void Obj_DLZRocketDismount(player_t *player)
{
	CallTrace_Note("Obj_DLZRocketDismount", "player %d", static_cast<int>(player - players));
}
