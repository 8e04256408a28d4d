#include "objects/k_objects.h"

int32_t obj_updaterocks_calls;

// Stand-in: the real one changes the rocks' state for the new lowest lap.
void Obj_UpdateRocks()
{
	obj_updaterocks_calls++;
}

std::vector<mobj_t *> obj_rideroiddismount_calls;
std::vector<player_t *> obj_rocketdismount_calls;

// Stand-in: the real one ends the ride and lets the player drive off with the
// vehicle's speed; rider vehicles do not move yet, so this records the call.
void Obj_getPlayerOffRideroid(mobj_t *rideroid)
{
	obj_rideroiddismount_calls.push_back(rideroid);
}

// Stand-in: the real one ends the rocket ride and launches the player; this records the call.
void Obj_DLZRocketDismount(player_t *player)
{
	obj_rocketdismount_calls.push_back(player);
}
