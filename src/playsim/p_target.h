// Object services of behaviours, actions and scripts: bosses picking a player,
// attracted objects homing in, mace chains turning, rings of objects, and the
// kinds of zuda items.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;

// A boss looks for a visible player to chase, going on from lastlook: the
// nearest of all (closest), or the first of at most two in-game players this
// call. True when it took one as its target.
bool P_BossTargetPlayer(mobj_t *actor, bool closest);
// A random player in the game, alive and not respawning, becomes the target;
// false when there is none.
bool P_SupermanLook4Players(mobj_t *actor);
// The axis nearest the source (by distance to its circle); none, with an
// error alert, when the map has no axis.
mobj_t *P_GetClosestAxis(const mobj_t *source);
// Steers source toward the middle of dest; an object that would pass dest
// this tic lands exactly on it.
void P_Attract(mobj_t *source, mobj_t *dest, bool grab);
// Places the members of a mace chain for rotation rot (fine angle); prevrot
// is last tic's, for the rotation sound.
void P_MaceRotate(mobj_t *center, int32_t rot, int32_t prevrot);
// A ring of number objects of radius around (x, y, z), tilted by rotangle,
// each flying to the centre.
void P_SpawnParaloop(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, int32_t number, int32_t type,
	int32_t state, binangle_t rotangle, bool spawncenter);
// A ring of number objects around the circle of the nearest axis.
void P_SpawnHoopOfSomething(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, int32_t number, int32_t type,
	binangle_t rotangle);
// The items that lie on the course.
bool P_IsZudaFieldItem(int32_t type);
