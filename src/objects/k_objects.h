// Per-type behaviours of course objects that other subsystems call.
#pragma once

// Updates the lap-dependent rock objects when the lowest lap rises.
void Obj_UpdateRocks();

struct mobj_t;
struct player_t;
// Takes the rider off a rider vehicle; takes a player out of a rocket.
void Obj_getPlayerOffRideroid(mobj_t *rideroid);
void Obj_DLZRocketDismount(player_t *player);
