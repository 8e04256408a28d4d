// Versus arenas: ring-shaped fields round a centre object, between an inner
// and an outer radius, where the versus boss fights.
#pragma once

#include <cstdint>
#include <optional>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;

struct vs_point_t
{
	fixed16_t x, y;
};

// The centre of the arena of that index (its map thing's first argument), or null with an error.
mobj_t *VS_GetArena(int32_t index);
// Where mover ends up after distance toward direction, moved in polar coordinates round the arena's centre so that
// a path across the arena bends round it; kept radius inside the ring, turned along it on leaving the ring when
// snap is set, its radial part divided by radialfactor (0: it only turns round the centre). None for a missing
// arena or mover.
std::optional<vs_point_t> VS_PredictAroundArena(const mobj_t *arena, const mobj_t *mover, fixed16_t distance,
	binangle_t direction, fixed16_t radius, bool snap, fixed16_t radialfactor);
// A random point on the ring, margin inside both its edges; none for a missing arena.
std::optional<vs_point_t> VS_RandomPointOnArena(const mobj_t *arena, fixed16_t margin);
