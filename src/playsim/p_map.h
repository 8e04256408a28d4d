// Movement and collision against the map: sector checks after planes move,
// and floor heights at a point.
#pragma once

#include "math/m_fixed.h"

struct sector_t;

// After a sector's planes moved, checks every object touching it and its 3D
// floors, crushing them when crush is set; true when some object no longer fits.
bool P_CheckSector(sector_t *sector, bool crush);

// The highest floor (the sector's floor or a solid 3D floor's top) at (x, y)
// on which a body of that height standing at z would rest.
fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height);
