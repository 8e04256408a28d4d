// Map geometry queries.

#include "core/calltrace.h"
#include "playsim/p_maputl.h"

#include "math/m_bbox.h"
#include "render/r_main.h"
#include "world/r_defs.h"

namespace
{

// The side of (x, y) against the line through (x1, y1) with direction (dx, dy);
// the products are taken whole, in 64 bits.
int32_t PointOnSide(fixed16_t x, fixed16_t y, fixed16_t x1, fixed16_t y1, fixed16_t dx, fixed16_t dy)
{
	if (dx == 0)
		return x > x1 ? dy < 0 : dy > 0;
	if (dy == 0)
		return y > y1 ? dx > 0 : dx < 0;
	const int64_t left = static_cast<int64_t>(dy) * (static_cast<int64_t>(x) - x1);
	const int64_t right = static_cast<int64_t>(dx) * (static_cast<int64_t>(y) - y1);
	return right >= left;
}

} // namespace

int32_t P_PointOnLineSide(fixed16_t x, fixed16_t y, const line_t *line)
{
	return PointOnSide(x, y, line->v1->x, line->v1->y, line->dx, line->dy);
}

int32_t P_BoxOnLineSide(const fixed16_t *box, const line_t *line)
{
	const fixed16_t x1 = line->v1->x, y1 = line->v1->y, dx = line->dx, dy = line->dy;
	int32_t p, q;
	switch (line->slopetype)
	{
	case ST_HORIZONTAL:
		p = box[BOXTOP] > y1;
		q = box[BOXBOTTOM] > y1;
		if (dx < 0)
		{
			p ^= 1;
			q ^= 1;
		}
		break;
	case ST_VERTICAL:
		p = box[BOXRIGHT] < x1;
		q = box[BOXLEFT] < x1;
		if (dy < 0)
		{
			p ^= 1;
			q ^= 1;
		}
		break;
	case ST_POSITIVE:
		p = PointOnSide(box[BOXLEFT], box[BOXTOP], x1, y1, dx, dy);
		q = PointOnSide(box[BOXRIGHT], box[BOXBOTTOM], x1, y1, dx, dy);
		break;
	default:
		p = PointOnSide(box[BOXRIGHT], box[BOXTOP], x1, y1, dx, dy);
		q = PointOnSide(box[BOXLEFT], box[BOXBOTTOM], x1, y1, dx, dy);
		break;
	}
	return p == q ? p : -1;
}

void P_ClosestPointOnLine(fixed16_t x, fixed16_t y, const line_t *line, vertex_t *result)
{
	const fixed16_t x1 = line->v1->x, y1 = line->v1->y;
	const fixed16_t length = R_PointToDist2(0, 0, line->dx, line->dy);
	const fixed16_t ux = FixedDiv(line->dx, length);
	const fixed16_t uy = FixedDiv(line->dy, length);
	const fixed16_t t = FixedWrapAdd(FixedMul(ux, FixedWrapSub(x, x1)), FixedMul(uy, FixedWrapSub(y, y1)));
	result->x = FixedWrapAdd(x1, FixedMul(ux, t));
	result->y = FixedWrapAdd(y1, FixedMul(uy, t));
}

// Stand-in: the real one resets the sector-node pool; this one only notes the call.
void P_Initsecnode()
{
	CallTrace_Note("P_Initsecnode");
}
