// Hit-lag: the moment objects freeze when they hit each other.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct mobj_t;

// Holds the object's hit-lag for tics more.
void K_AddHitLag(mobj_t *mo, int32_t tics, bool fromdamage);
// The spark of a hit-lag, at a scale.
void K_SpawnSingleHitLagSpark(mobj_t *mo, fixed16_t scale);
// Gives two colliding objects (and the source) hit-lag.
void K_SetHitLagForObjects(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage);
