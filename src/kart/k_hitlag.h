// Hit-lag: the moment objects freeze when they hit each other.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/m_vector.h"

struct mobj_t;

// The most hit-lag an object holds at once.
constexpr int32_t MAXHITLAGTICS = 30;

// Holds the object for tics more (at most MAXHITLAGTICS); fromdamage marks it as damage still to be felt. Objects
// with MF_NOHITLAGFORME get none unless they are karts.
void K_AddHitLag(mobj_t *mo, int32_t tics, bool fromdamage);
// The hit-lag of a hit: both objects freeze longer the more violent the meeting; a hit from damage also sounds,
// shakes the view and bursts sparks between them.
void K_SetHitLagForObjects(mobj_t *victim, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage);
// One cross of two sparks at parent + offset, sized by count (1 to 9); level > 0 freezes them level + 1 tics;
// color 0 keeps their own colour.
void K_SpawnSingleHitLagSpark(mobj_t *parent, const vector3_t &offset, fixed16_t scale, uint8_t count, uint8_t level,
	uint16_t color);
