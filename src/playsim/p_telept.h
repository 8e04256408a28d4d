// Teleports and the position swap between players.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;

// Moves the object to (x, y, z) facing angle: keepmomentum sends its speed
// along the new angle, otherwise it stops (a player also stands still for 17
// tics); a player's views snap there, and flash flashes its palette. True.
bool P_Teleport(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, bool flash, bool keepmomentum);
// Places one object of a swap between players, taking over the other's
// respawn point, cheat-check count and drawn angle; the caller relinks it.
void P_MixUp(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, fixed16_t pointx, fixed16_t pointy,
	fixed16_t pointz, int32_t cheatchecknum, binangle_t drawangle, uint32_t flags2);
