// Block ranges of the position checks, shared by the object and camera checks,
// and the change count of the sectors' touching lists.
#pragma once

#include <algorithm>
#include <cstdint>

#include "math/m_bbox.h"
#include "math/m_fixed.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace p_map_local
{

// Raised whenever a node joins or leaves a sector's touching list, or a walk
// clears the visited marks of a list: a walk that sees it unchanged knows its
// list is as it left it. Only compared within one walk.
extern uint32_t secnode_changes;

// The scratch of one camera move, slide, sector change or blast, as a fresh start leaves it.
void ResetCameraMove();
void ResetSlideMove();
void ResetSectorChange();
void ResetThingWalks();

// A block is 128 units; the blockmap links an object by its centre only, so a
// walk widens its box by the largest radius it accounts for.
inline constexpr int32_t kMapBlockShift = FRACBITS + 7;
inline constexpr fixed16_t kMaxRadius = 64 * FRACUNIT;

// Blocks from xl to xh (x) and yl to yh (y), all inside the blockmap; empty
// when a low index is above its high one.
struct BlockRange
{
	int32_t xl, xh, yl, yh;
};

inline uint32_t BlockOf(fixed16_t offset)
{
	return static_cast<uint32_t>(offset) >> kMapBlockShift;
}

inline int32_t ClampBlock(uint32_t block, int32_t count)
{
	return static_cast<int32_t>(std::min<int64_t>(block, static_cast<int64_t>(count) - 1));
}

// The blocks the box widened by margin reaches, from unsigned offsets: a low
// index that wraps above its high one starts from block 0.
inline BlockRange BlocksAround(const fixed16_t *box, fixed16_t margin)
{
	uint32_t xl = BlockOf(FixedWrapSub(FixedWrapSub(box[BOXLEFT], bmaporgx), margin));
	const uint32_t xh = BlockOf(FixedWrapAdd(FixedWrapSub(box[BOXRIGHT], bmaporgx), margin));
	uint32_t yl = BlockOf(FixedWrapSub(FixedWrapSub(box[BOXBOTTOM], bmaporgy), margin));
	const uint32_t yh = BlockOf(FixedWrapAdd(FixedWrapSub(box[BOXTOP], bmaporgy), margin));
	if (xl > xh)
		xl = 0;
	if (yl > yh)
		yl = 0;
	if (!blockmap)
		return {0, -1, 0, -1};
	return {static_cast<int32_t>(xl), ClampBlock(xh, bmapwidth), static_cast<int32_t>(yl), ClampBlock(yh, bmapheight)};
}

// Calls visit(po) once for each solid polyobject linked in the blocks
// (raising validcount for the pass). A level without polyobjects has no links:
// its blocks are not walked.
template <typename Visit>
void ForEachSolidPolyobject(const BlockRange &blocks, Visit visit)
{
	validcount++;
	if (!polyblocklinks || numPolyObjects <= 0)
		return;
	for (int32_t bx = blocks.xl; bx <= blocks.xh; bx++)
		for (int32_t by = blocks.yl; by <= blocks.yh; by++)
			for (polymaplink_t *link = polyblocklinks[static_cast<std::size_t>(by) * bmapwidth + bx]; link;
				 link = link->next)
			{
				polyobj_t *po = link->po;
				if (po->validcount == validcount)
					continue;
				po->validcount = validcount;
				if (po->flags & POF_SOLID)
					visit(po);
			}
}

// The heights a solid polyobject fills: its control sector's floor to
// ceiling when it clips planes, else every height.
inline void PolyobjectExtent(const polyobj_t *po, fixed16_t *bottom, fixed16_t *top)
{
	const sector_t *control = Polyobj_ControlSector(po);
	const bool planes = (po->flags & POF_CLIPPLANES) && control;
	*bottom = planes ? control->floorheight : INT32_MIN;
	*top = planes ? control->ceilingheight : INT32_MAX;
}

inline bool BoxesOverlap(const fixed16_t *a, const fixed16_t *b)
{
	return a[BOXRIGHT] > b[BOXLEFT] && a[BOXLEFT] < b[BOXRIGHT] && a[BOXTOP] > b[BOXBOTTOM] && a[BOXBOTTOM] < b[BOXTOP];
}

// The position under test and its box.
inline void SetTestBox(fixed16_t x, fixed16_t y, fixed16_t radius)
{
	g_tm.x = x;
	g_tm.y = y;
	g_tm.bbox[BOXTOP] = FixedWrapAdd(y, radius);
	g_tm.bbox[BOXBOTTOM] = FixedWrapSub(y, radius);
	g_tm.bbox[BOXLEFT] = FixedWrapSub(x, radius);
	g_tm.bbox[BOXRIGHT] = FixedWrapAdd(x, radius);
}

} // namespace p_map_local
