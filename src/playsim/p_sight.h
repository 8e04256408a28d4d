// Sight between objects.
#pragma once

#include <cstdint>

struct mobj_t;

// Sight checks run (statistics).
extern uint32_t sightcounts;

// Whether t1 can see t2: the line from t1's eye (a quarter of its height
// below its top) to t2's extent is walked through the level's BSP tree and
// no wall, step, ceiling, 3D floor or polyobject it crosses hides t2. False
// for a removed or unplaced object and for sectors the REJECT table parts.
bool P_CheckSight(mobj_t *t1, mobj_t *t2);
