// Axis-aligned bounding boxes of four fixed-point values.
#pragma once

#include "math/m_fixed.h"

enum
{
	BOXTOP,    // largest y
	BOXBOTTOM, // smallest y
	BOXLEFT,   // smallest x
	BOXRIGHT,  // largest x
};

// The empty box: the first point added sets all four edges.
void M_ClearBox(fixed16_t *box);
void M_AddToBox(fixed16_t *box, fixed16_t x, fixed16_t y);
// Points on an edge count as inside.
bool M_PointInBox(const fixed16_t *box, fixed16_t x, fixed16_t y);
// Whether the circle may touch the box (the box grown by r, wrapping arithmetic).
bool M_CircleTouchBox(const fixed16_t *box, fixed16_t cx, fixed16_t cy, fixed16_t r);
