// The point, angle and subsector geometry that the whole simulation shares.
// It is integer code with results fixed to the bit: every machine must agree.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct bspnode_t;
struct subsector_t;
struct seg_t;

// 0 when the point is on the partition's front (right) side, 1 on its back;
// a point on the line counts as back.
int32_t R_PointOnSide(fixed16_t x, fixed16_t y, const bspnode_t *node);
// R_PointOnSide against the line from the seg's first vertex to its second.
int32_t R_PointOnSegSide(fixed16_t x, fixed16_t y, const seg_t *seg);
// The direction from the first point to the second; 0 for equal points.
binangle_t R_PointToAngle2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y);
// R_PointToAngle2 with a slope division that does not wrap for far points.
binangle_t R_PointToAngleEx(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y);
// The direction of a 64-bit difference: exact up to 2^32 - 1.
binangle_t R_DeltaToAngle64(int64_t dx, int64_t dy);
fixed16_t R_PointToDist2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y);
// The subsector whose region holds the point; the first one when the level has no nodes.
subsector_t *R_PointInSubsector(fixed16_t x, fixed16_t y);
