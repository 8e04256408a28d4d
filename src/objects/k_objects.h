// Per-type behaviours of course objects that other subsystems call.
#pragma once

#include <cstdint>
#include <vector>

// Updates the lap-dependent rock objects when the lowest lap rises.
void Obj_UpdateRocks();
// Stand-in record: how often Obj_UpdateRocks ran.
extern int32_t obj_updaterocks_calls;

struct mobj_t;
struct player_t;
// Takes the rider off a rider vehicle; takes a player out of a rocket.
void Obj_getPlayerOffRideroid(mobj_t *rideroid);
void Obj_DLZRocketDismount(player_t *player);
// Stand-in records of the calls above.
extern std::vector<mobj_t *> obj_rideroiddismount_calls;
extern std::vector<player_t *> obj_rocketdismount_calls;
