// The brute-force answer to a try-move on a level whose floors are all level:
// every line of the level and every object of list 2 is looked at, at every
// step of the move. Used by the collision tests and the collision benchmark.
#pragma once

#include <algorithm>
#include <cstdint>

#include "math/m_bbox.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace yrvo::oracle
{

// Whether a line stops a box of the mover at (x, y): the box overlaps the
// line's box and straddles the line, and the line blocks the mover's kind
// (a one-sided line only from its front).
inline bool LineStops(const mobj_t *mo, const line_t *line, const fixed16_t *box)
{
	if (box[BOXRIGHT] <= line->bbox[BOXLEFT] || box[BOXLEFT] >= line->bbox[BOXRIGHT] ||
		box[BOXTOP] <= line->bbox[BOXBOTTOM] || box[BOXBOTTOM] >= line->bbox[BOXTOP] ||
		P_BoxOnLineSide(box, line) != -1)
		return false;
	return line->backsector ? P_IsLineBlocking(line, mo) : P_PointOnLineSide(mo->x, mo->y, line) == 0;
}

// Whether another object stops the mover at (x, y). The objects of these
// checks are plain types without contact routines: only two enemies that
// meet in all three axes stop each other.
inline bool ObjectStops(const mobj_t *mo, const mobj_t *other, fixed16_t x, fixed16_t y)
{
	if (other == mo || P_MobjWasRemoved(other) || (other->flags & MF_NOCLIPTHING) ||
		!(other->flags & (MF_SPECIAL | MF_SOLID | MF_SHOOTABLE | MF_SPRING | MF_PAIN)))
		return false;
	const int64_t reach = static_cast<int64_t>(other->radius) + mo->radius;
	if (std::abs(static_cast<int64_t>(other->x) - x) >= reach || std::abs(static_cast<int64_t>(other->y) - y) >= reach)
		return false;
	const uint32_t enemy = MF_ENEMY | MF_BOSS;
	return (mo->flags & enemy) && (other->flags & enemy) && other->z <= mo->z + mo->height &&
		mo->z <= other->z + other->height;
}

// Whether the mover could go to (destx, desty): it steps by its radius (at
// least one unit, at most 16) and every step must be clear.
inline bool Move(const mobj_t *mo, fixed16_t destx, fixed16_t desty)
{
	const fixed16_t step = std::min(std::max(mo->radius, mapobjectscale), 16 * mapobjectscale);
	const auto toward = [&](fixed16_t from, fixed16_t to) {
		const int64_t left = static_cast<int64_t>(to) - from;
		return left > step ? from + step : left < -step ? from - step : to;
	};
	fixed16_t x = mo->x, y = mo->y;
	do
	{
		x = toward(x, destx);
		y = toward(y, desty);
		const fixed16_t box[4] = {y + mo->radius, y - mo->radius, x - mo->radius, x + mo->radius};
		if (!(mo->flags & MF_NOCLIPTHING))
			for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
				if (ObjectStops(mo, reinterpret_cast<const mobj_t *>(th), x, y))
					return false;
		if (mo->flags & MF_NOCLIP)
			continue;
		for (std::size_t i = 0; i < numlines; i++)
			if (LineStops(mo, &lines[i], box))
				return false;
	} while (x != destx || y != desty);
	return true;
}

} // namespace yrvo::oracle
