// Map geometry queries: the side of a line a point or a box lies on, and the
// nearest point of a line. Integer code whose results every machine shares.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct line_t;
struct vertex_t;

// 0 on the line's front (right) side, 1 on its back; a point on the line is back.
int32_t P_PointOnLineSide(fixed16_t x, fixed16_t y, const line_t *line);
// 0 or 1 when the whole box (top, bottom, left, right) lies on that side, -1
// when the line crosses it. Reads the line's first vertex, dx, dy and slopetype.
int32_t P_BoxOnLineSide(const fixed16_t *box, const line_t *line);
// The point of the infinite line through line nearest (x, y).
void P_ClosestPointOnLine(fixed16_t x, fixed16_t y, const line_t *line, vertex_t *result);

// True when the line's middle texture is a trip wire (the line pass marks it).
bool P_IsLineTripWire(const line_t *line);
struct mobj_t;

// Take an object out of, and put it into, its sector's thing list and its
// blockmap cell around a direct change of x and y; linking also finds its
// subsector. MF_NOSECTOR and MF_NOBLOCKMAP objects skip those lists.
void P_UnsetThingPosition(mobj_t *thing);
void P_SetThingPosition(mobj_t *thing);

// Resets the sector-node pool.
void P_Initsecnode();
