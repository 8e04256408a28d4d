// Map geometry queries.

#include "core/calltrace.h"
#include "playsim/p_maputl.h"

#include "core/z_zone.h"

#include "math/m_bbox.h"
#include "render/r_main.h"
#include "playsim/p_mobj.h"
#include "world/p_setup.h"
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

bool P_IsLineTripWire(const line_t *line)
{
	return line->tripwire != 0;
}

namespace
{

// Links the object into the sector's list of touching objects.
msecnode_t *NewSecnode(sector_t *sector, mobj_t *mobj)
{
	auto *node = static_cast<msecnode_t *>(Z_Calloc(sizeof(msecnode_t), ZT_LEVEL, nullptr));
	node->m_sector = sector;
	node->m_thing = mobj;
	node->m_thinglist_next = sector->touching_thinglist;
	if (sector->touching_thinglist)
		sector->touching_thinglist->m_thinglist_prev = node;
	sector->touching_thinglist = node;
	return node;
}

} // namespace

void P_UnsetThingPosition(mobj_t *thing)
{
	for (msecnode_t *node = thing->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		if (node->m_thinglist_prev)
			node->m_thinglist_prev->m_thinglist_next = node->m_thinglist_next;
		else
			node->m_sector->touching_thinglist = node->m_thinglist_next;
		if (node->m_thinglist_next)
			node->m_thinglist_next->m_thinglist_prev = node->m_thinglist_prev;
	}
	thing->touching_sectorlist = nullptr;
	if (!(thing->flags & MF_NOSECTOR) && thing->sprev)
	{
		*thing->sprev = thing->snext;
		if (thing->snext)
			thing->snext->sprev = thing->sprev;
		thing->snext = nullptr;
		thing->sprev = nullptr;
	}
	if (!(thing->flags & MF_NOBLOCKMAP) && thing->bprev)
	{
		*thing->bprev = thing->bnext;
		if (thing->bnext)
			thing->bnext->bprev = thing->bprev;
		thing->bnext = nullptr;
		thing->bprev = nullptr;
	}
}

// Stand-in: the real one links a touching-sector node for every sector the
// box reaches and marks a player's step-down; this one links the sector under
// the centre (its object list and one touching node) and the blockmap.
void P_SetThingPosition(mobj_t *thing)
{
	if (!subsectors)
		return; // no map
	thing->subsector = R_PointInSubsector(thing->x, thing->y);
	if (!(thing->flags & MF_NOSECTOR))
	{
		sector_t *sector = thing->subsector->sector;
		thing->sprev = &sector->thinglist;
		thing->snext = sector->thinglist;
		if (thing->snext)
			thing->snext->sprev = &thing->snext;
		sector->thinglist = thing;
		thing->touching_sectorlist = NewSecnode(sector, thing);
	}
	if (!(thing->flags & MF_NOBLOCKMAP) && blocklinks)
	{
		const uint32_t column = static_cast<uint32_t>(FixedWrapSub(thing->x, bmaporgx)) >> (FRACBITS + 7);
		const uint32_t row = static_cast<uint32_t>(FixedWrapSub(thing->y, bmaporgy)) >> (FRACBITS + 7);
		if (column < static_cast<uint32_t>(bmapwidth) && row < static_cast<uint32_t>(bmapheight))
		{
			mobj_t **head = &blocklinks[row * static_cast<uint32_t>(bmapwidth) + column];
			thing->bprev = head;
			thing->bnext = *head;
			if (thing->bnext)
				thing->bnext->bprev = &thing->bnext;
			*head = thing;
		}
		else
		{
			thing->bnext = nullptr;
			thing->bprev = nullptr;
		}
	}
}

// Stand-in: the real one resets the sector-node pool; this one only notes the call.
void P_Initsecnode()
{
	CallTrace_Note("P_Initsecnode");
}
