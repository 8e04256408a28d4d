/*
 * Grows a box point by point and tests points and circles against it; M_ClearBox must come before
 * the first M_AddToBox, or old edges stay in.
 */
#include "math/m_bbox.h"

void M_ClearBox(fixed16_t *box)
{
	box[BOXTOP] = box[BOXRIGHT] = INT32_MIN;
	box[BOXBOTTOM] = box[BOXLEFT] = INT32_MAX;
}

void M_AddToBox(fixed16_t *box, fixed16_t x, fixed16_t y)
{
	// No "else" between the tests: the first point has to set opposite edges at once.
	if (x < box[BOXLEFT])
		box[BOXLEFT] = x;
	if (x > box[BOXRIGHT])
		box[BOXRIGHT] = x;
	if (y < box[BOXBOTTOM])
		box[BOXBOTTOM] = y;
	if (y > box[BOXTOP])
		box[BOXTOP] = y;
}

bool M_PointInBox(const fixed16_t *box, fixed16_t x, fixed16_t y)
{
	return !(box[BOXLEFT] > x || box[BOXRIGHT] < x || box[BOXBOTTOM] > y || box[BOXTOP] < y);
}

bool M_CircleTouchBox(const fixed16_t *box, fixed16_t cx, fixed16_t cy, fixed16_t r)
{
	return !(FixedWrapSub(box[BOXLEFT], r) > cx || FixedWrapAdd(box[BOXRIGHT], r) < cx ||
		FixedWrapSub(box[BOXBOTTOM], r) > cy || FixedWrapAdd(box[BOXTOP], r) < cy);
}
