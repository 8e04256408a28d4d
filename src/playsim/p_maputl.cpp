// Map geometry queries, linking objects into the map, block walks and sector nodes.
#include "playsim/p_maputl.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/z_zone.h"
#include "math/m_bbox.h"
#include "math/m_vector.h"
#include "playsim/p_map.h"
#include "playsim/p_map_local.h"
#include "playsim/p_mobj.h"
#include "world/r_geometry.h"
#include "resources/r_textures.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// A block is 128 units: 23 bits of a fixed-point offset; >> 7 turns an offset
// into block units of 1.0 per block.
constexpr int32_t MAPBLOCKSHIFT = FRACBITS + 7;
constexpr int32_t MAPBTOFRAC = 7;
constexpr uint32_t MAPBLOCKMASK = (1u << MAPBLOCKSHIFT) - 1;
// Caps the block walk of P_PathTraverse. A trace still short of its end block after 100 steps is
// cut there, and only what lies in the blocks visited so far reaches the traverser.
constexpr int32_t kMaxTraceBlocks = 100;

// The side of (x, y) against the line through (x1, y1) with direction (dx, dy);
// the products are taken whole, in 64 bits.
int32_t PointOnSide(fixed16_t x, fixed16_t y, fixed16_t x1, fixed16_t y1, fixed16_t dx, fixed16_t dy)
{
	// The two axis shortcuts agree with the general formula except for points exactly on the line.
	// There the answer depends on direction: on a vertical line, x == x1 gives 1 when dy > 0 and 0
	// when dy < 0, while the formula below gives 1 for each tie.
	if (dx == 0)
		return x > x1 ? dy < 0 : dy > 0;
	if (dy == 0)
		return y > y1 ? dx > 0 : dx < 0;
	// The difference is widened before the subtraction, since two 32-bit coordinates can be almost
	// 2^32 apart. Multiplied by a 32-bit direction the product still stays under 2^63, so neither
	// side can overflow.
	const int64_t left = static_cast<int64_t>(dy) * (static_cast<int64_t>(x) - x1);
	const int64_t right = static_cast<int64_t>(dx) * (static_cast<int64_t>(y) - y1);
	return right >= left;
}

// The side of a point against a trace: the sign bits decide when they can.
int32_t PointOnDivlineSide(fixed16_t x, fixed16_t y, const divline_t *line)
{
	if (line->dx == 0 || line->dy == 0)
		return PointOnSide(x, y, line->x, line->y, line->dx, line->dy);
	const fixed16_t dx = FixedWrapSub(x, line->x);
	const fixed16_t dy = FixedWrapSub(y, line->y);
	// The xor is negative when the two products below would have opposite signs, so the sign of
	// the first one settles the side without multiplying. For a trace going (1, 1) and a point at
	// (-1, 1) from its start, left would be -1 and right 1: dy ^ dx is negative and the side is 1.
	if ((line->dy ^ line->dx ^ dx ^ dy) < 0)
		return (line->dy ^ dx) < 0;
	const int64_t left = static_cast<int64_t>(line->dy) * dx;
	const int64_t right = static_cast<int64_t>(dy) * line->dx;
	return right >= left;
}

uint32_t BlockOf(fixed16_t offset)
{
	// The unsigned shift turns an offset before the blockmap's origin into a high block number
	// instead of a negative one: -1 becomes 511. One comparison against the width or height then
	// rejects both ends of the range, as LinkIntoBlock does.
	return static_cast<uint32_t>(offset) >> MAPBLOCKSHIFT;
}

bool BlockInMap(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < bmapwidth && y < bmapheight && blockmap;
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
	// Only the two corners lying farthest apart across the line are tested. Equal sides mean the
	// whole box is on that side (0 or 1); different sides give -1, the box straddles the line. The
	// slope type tells which pair of corners that is without further arithmetic.
	switch (line->slopetype)
	{
	// With dx > 0, a line at y 32 and a box from 0 to 64 give p = 1 and q = 0, hence -1. A box
	// whose bottom rests exactly on the line also gives -1, while one whose top touches it does
	// not. Callers wanting touching boxes left out compare bounding boxes first, as LineCrossesBox
	// does.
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

void P_MakeDivline(const line_t *line, divline_t *divline)
{
	*divline = {line->v1->x, line->v1->y, line->dx, line->dy};
}

fixed16_t P_InterceptVector(const divline_t *trace, const divline_t *line)
{
	// The result is how far along the trace the crossing lies, with FRACUNIT at its end. A trace
	// of 128 units along x meeting a vertical line at x 32, 64 units long, has den 8192 and num
	// 2048 (both scaled by 2^32), which gives 16384, a quarter of the way.
	const int64_t den = static_cast<int64_t>(line->dy) * trace->dx - static_cast<int64_t>(line->dx) * trace->dy;
	// Values from 0 to 65535 would become zero in the shift by 16 below and divide by zero, so
	// nearly parallel lines answer 0. A negative den is a huge number once unsigned and passes the
	// test.
	if (static_cast<uint64_t>(den) < 65536)
		return 0;
	const int64_t num = static_cast<int64_t>(line->dy) * (static_cast<int64_t>(line->x) - trace->x) -
		static_cast<int64_t>(line->dx) * (static_cast<int64_t>(line->y) - trace->y);
	return static_cast<fixed16_t>(num / (den >> 16));
}

void P_ClosestPointOnLine(fixed16_t x, fixed16_t y, const line_t *line, vertex_t *result)
{
	const fixed16_t x1 = line->v1->x, y1 = line->v1->y;
	const fixed16_t length = R_PointToDist2(0, 0, line->dx, line->dy);
	const fixed16_t ux = FixedDiv(line->dx, length);
	const fixed16_t uy = FixedDiv(line->dy, length);
	// t is the distance along the line from v1, and it is not limited to the line's length. For a
	// line from (0, 0) to (64, 0) and the point (100, 10) the result is (100, 0), past v2.
	// P_ClosestPointOnLine3D does clamp to its segment.
	const fixed16_t t = FixedWrapAdd(FixedMul(ux, FixedWrapSub(x, x1)), FixedMul(uy, FixedWrapSub(y, y1)));
	result->x = FixedWrapAdd(x1, FixedMul(ux, t));
	result->y = FixedWrapAdd(y1, FixedMul(uy, t));
}

// The segment's length is taken as the point-to-point distance is, without
// the 32-bit squares of the vector library, which wrap from 256 units on (a
// waypoint segment that long lost the closest point, so the distance to the
// finish moved only from waypoint to waypoint).
void P_ClosestPointOnLine3D(const vector3_t *point, const vector3_t *segment, vector3_t *result)
{
	vector3_t direction, offset;
	FV3_SubEx(&segment[1], &segment[0], &direction);
	const fixed16_t length = FixedHypot(FixedHypot(direction.x, direction.y), direction.z);
	// A segment with both ends in one place has no direction; leaving here keeps the three
	// divisions below from dividing by zero.
	if (length == 0)
	{
		*result = segment[0];
		return;
	}
	direction = {FixedDiv(direction.x, length), FixedDiv(direction.y, length), FixedDiv(direction.z, length)};
	FV3_SubEx(point, &segment[0], &offset);
	// Since direction now has length 1, t is in map units from the first end. Values outside 0 to
	// length are answered with the nearer end itself, which also avoids rounding at the ends.
	const fixed16_t t = FV3_Dot(&direction, &offset);
	if (t <= 0)
		*result = segment[0];
	else if (t >= length)
		*result = segment[1];
	else
		FV3_AddEx(&segment[0], FV3_Mul(&direction, t), result);
}

line_t *P_FindNearestLine(fixed16_t x, fixed16_t y, const sector_t *sector, int32_t special)
{
	line_t *best = nullptr;
	fixed16_t bestdist = 0;
	// Nearness is measured to the middle of a line, not to its closest point, so a long line
	// passing right beside (x, y) can lose to a short one farther off. On equal distances the line
	// considered first stays.
	const auto consider = [&](line_t *line) {
		const fixed16_t mx = FixedWrapAdd(line->v1->x, line->dx / 2);
		const fixed16_t my = FixedWrapAdd(line->v1->y, line->dy / 2);
		const fixed16_t dist = FixedHypot(FixedWrapSub(x, mx), FixedWrapSub(y, my));
		if (!best || dist < bestdist)
		{
			best = line;
			bestdist = dist;
		}
	};
	// With a special but no sector the whole map is searched, each found index being handed back
	// as the start of the next search until -1. In the other cases only one sector's lines count,
	// the one under the point when none was given, and the result is null when none of them
	// matches.
	if (special != -1 && !sector)
	{
		for (int32_t i = P_FindSpecialLineFromTag(static_cast<int16_t>(special), -1, -1); i != -1;
			 i = P_FindSpecialLineFromTag(static_cast<int16_t>(special), -1, i))
			consider(&lines[i]);
		return best;
	}
	if (!sector)
		sector = R_PointInSubsector(x, y)->sector;
	for (std::size_t i = 0; i < sector->linecount; i++)
		if (special == -1 || sector->lines[i]->special == special)
			consider(sector->lines[i]);
	return best;
}

// ------------------------------------------------------------------ the opening across a line

bool P_IsLineTripWire(const line_t *line)
{
	return line->tripwire != 0;
}

namespace
{

// Whether a player may drive through trip wires now is a kart rule, reached
// through the contact hooks; without them no player may.
bool TripwirePass(const player_t *player)
{
	return contact_hooks.tripwire_pass && contact_hooks.tripwire_pass(player);
}

bool IsPlayer(const mobj_t *thing)
{
	return thing && thing->player;
}

fixed16_t TopOf(const mobj_t *thing)
{
	return FixedWrapAdd(thing->z, thing->height);
}

// Whether a body from bottom to top lies nearer the lower half of the extent
// (its feet nearer the middle than its head); ties count as below.
bool NearerBelow(fixed16_t bottom, fixed16_t top, fixed16_t extentbottom, fixed16_t extenttop)
{
	// Computed in 64 bits because PolyobjectExtent may pass the full 32-bit range as the extent.
	// For an extent of 0 to 64 the middle is 32: a body from 40 to 88 has its feet 8 away and its
	// head 56 away, so the answer is true and callers treat the extent as a floor.
	const int64_t mid = extentbottom + (static_cast<int64_t>(extenttop) - extentbottom) / 2;
	return std::llabs(bottom - mid) <= std::llabs(top - mid);
}

bool SolidFor(const mobj_t *thing, const ffloor_t *rover)
{
	if (P_CheckSolidFFloorSurface(thing, rover))
		return true;
	if (IsPlayer(thing))
		return (rover->fofflags & FOF_BLOCKPLAYER) != 0;
	return (rover->fofflags & FOF_BLOCKOTHERS) != 0;
}

// The best 3D-floor candidates of one side of a line.
struct SideCandidates
{
	// A null pointer means that no candidate was found. The heights count only beside a set
	// pointer, as 0 is an ordinary height too.
	const ffloor_t *floor = nullptr, *ceiling = nullptr;
	fixed16_t floorz = 0, ceilingz = 0;
};

SideCandidates CandidatesOf(sector_t *sector, line_t *line, const mobj_t *thing, uint8_t fofmode)
{
	SideCandidates best;
	const fixed16_t thingtop = TopOf(thing);
	for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !SolidFor(thing, rover))
			continue;
		const sector_t *control = &sectors[rover->secnum];
		// In mode 0 the planes are taken for the object at the tested spot, so slopes are
		// followed. The other modes use the extreme heights of the 3D floor. Mode 1 accepts only
		// floors whose top is at or below the object's feet, mode 2 only ceilings whose bottom is
		// at or above its head.
		const fixed16_t top = fofmode == 0 ? P_MobjCeilingZ(thing, control, sector, g_tm.x, g_tm.y, line, false, false)
										   : P_VeryTopOfFOF(rover);
		const fixed16_t bottom = fofmode == 0 ? P_MobjFloorZ(thing, control, sector, g_tm.x, g_tm.y, line, true, false)
											  : P_VeryBottomOfFOF(rover);
		bool asfloor;
		if (fofmode == 1)
		{
			if (thing->z < top)
				continue;
			asfloor = true;
		}
		else if (fofmode == 2)
		{
			if (bottom < thingtop)
				continue;
			asfloor = false;
		}
		else
			asfloor = NearerBelow(thing->z, thingtop, bottom, top);
		// With only FOF_PLATFORM set the 3D floor can never be a ceiling, and with only
		// FOF_REVERSEPLATFORM never a floor. With both or neither set it equals neither constant,
		// so both uses stay possible.
		const uint32_t platform = rover->fofflags & (FOF_PLATFORM | FOF_REVERSEPLATFORM);
		if (asfloor && platform != FOF_REVERSEPLATFORM && (!best.floor || top > best.floorz))
		{
			best.floor = rover;
			best.floorz = top;
		}
		if (!asfloor && platform != FOF_PLATFORM && (!best.ceiling || bottom < best.ceilingz))
		{
			best.ceiling = rover;
			best.ceilingz = bottom;
		}
	}
	return best;
}

// Sector planes at the point of the line nearest the tested spot.
struct NearPoint
{
	fixed16_t x, y;
	sector_t *sides[2];
};

void MergeFFloorCeilings(lineopening_t *open, const NearPoint &at, const SideCandidates (&c)[2], const mobj_t *thing)
{
	int32_t low;
	if (c[0].ceiling && c[1].ceiling)
		low = c[1].ceilingz < c[0].ceilingz;
	else if (c[0].ceiling || c[1].ceiling)
		low = c[0].ceiling ? 0 : 1;
	else
		return;
	const SideCandidates &L = c[low], &H = c[low ^ 1];
	// A candidate above the present top cannot narrow the opening, but it may still lower
	// highceiling. One exactly level with the top goes on and replaces it, so that toprover names
	// the 3D floor.
	if (L.ceilingz > open->top)
	{
		open->highceiling = std::min(open->highceiling, L.ceilingz);
		return;
	}
	// The old top is kept because the drop depends on whether the other side's 3D floor hung below
	// it. With sector ceilings at 128 and 3D floors at 64 in front and 96 behind, top becomes 64,
	// topdrop 96 - 64 = 32 and highceiling 96. Without the one behind, topdrop is measured to its
	// sector ceiling: 64.
	const fixed16_t oldtop = open->top;
	open->top = L.ceilingz;
	open->toprover = const_cast<ffloor_t *>(L.ceiling);
	open->topslope = *L.ceiling->b_slope;
	open->toppic = *L.ceiling->bottompic;
	const fixed16_t lbottom = P_GetFFloorBottomZAt(L.ceiling, at.x, at.y);
	fixed16_t other = P_GetSectorCeilingZAt(at.sides[low ^ 1], at.x, at.y);
	if (H.ceiling && H.ceilingz < oldtop)
		other = P_GetFFloorBottomZAt(H.ceiling, at.x, at.y);
	open->topstep = FixedWrapSub(TopOf(thing), lbottom);
	open->topdrop = FixedWrapSub(other, lbottom);
	if (H.ceiling)
		open->highceiling = std::min(open->highceiling, H.ceilingz);
}

void MergeFFloorFloors(lineopening_t *open, const NearPoint &at, const SideCandidates (&c)[2], const mobj_t *thing)
{
	int32_t high;
	if (c[0].floor && c[1].floor)
		high = c[1].floorz > c[0].floorz;
	else if (c[0].floor || c[1].floor)
		high = c[0].floor ? 0 : 1;
	else
		return;
	const SideCandidates &H = c[high], &L = c[high ^ 1];
	if (H.floorz < open->bottom)
	{
		open->lowfloor = std::max(open->lowfloor, H.floorz);
		return;
	}
	// Mirrors the ceiling case. With sector floors at 0, 3D floor tops at 24 in front and 16
	// behind and the object's feet at 0, bottom becomes 24, bottomstep 24, bottomdrop 24 - 16 = 8
	// and lowfloor 16.
	const fixed16_t oldbottom = open->bottom;
	open->bottom = H.floorz;
	open->bottomrover = const_cast<ffloor_t *>(H.floor);
	open->bottomslope = *H.floor->t_slope;
	open->bottompic = *H.floor->toppic;
	const fixed16_t htop = P_GetFFloorTopZAt(H.floor, at.x, at.y);
	fixed16_t other = P_GetSectorFloorZAt(at.sides[high ^ 1], at.x, at.y);
	if (L.floor && L.floorz > oldbottom)
		other = P_GetFFloorTopZAt(L.floor, at.x, at.y);
	open->bottomstep = FixedWrapSub(htop, thing->z);
	open->bottomdrop = FixedWrapSub(htop, other);
	if (L.floor)
		open->lowfloor = std::max(open->lowfloor, L.floorz);
}

// Sector floors and ceilings of a map line: the lower ceiling and the higher floor.
void SectorPlanes(line_t *line, const mobj_t *thing, const NearPoint &at, lineopening_t *open)
{
	sector_t *front = at.sides[0], *back = at.sides[1];
	const fixed16_t c[2] = {P_MobjCeilingZ(thing, front, nullptr, g_tm.x, g_tm.y, line, true, false),
		P_MobjCeilingZ(thing, back, nullptr, g_tm.x, g_tm.y, line, true, false)};
	// The comparison doubles as the index of the limiting side, and ^ 1 gives the other one. Equal
	// heights choose the front sector, so its slope and flat are reported.
	const int32_t lowc = c[1] < c[0];
	open->top = c[lowc];
	open->highceiling = c[lowc ^ 1];
	open->topslope = at.sides[lowc]->c_slope;
	open->toppic = at.sides[lowc]->ceilingpic;
	const fixed16_t f[2] = {P_MobjFloorZ(thing, front, nullptr, g_tm.x, g_tm.y, line, false, false),
		P_MobjFloorZ(thing, back, nullptr, g_tm.x, g_tm.y, line, false, false)};
	const int32_t highf = f[1] > f[0];
	open->bottom = f[highf];
	open->lowfloor = f[highf ^ 1];
	open->bottomslope = at.sides[highf]->f_slope;
	open->bottompic = at.sides[highf]->floorpic;
	if (!thing)
		return;
	// Steps and drops are measured at the point of the line nearest the tested spot, while top and
	// bottom come from planes taken for the object's position. On slopes the two can differ.
	const fixed16_t ceiling = P_GetSectorCeilingZAt(at.sides[lowc], at.x, at.y);
	open->topstep = FixedWrapSub(TopOf(thing), ceiling);
	open->topdrop = FixedWrapSub(P_GetSectorCeilingZAt(at.sides[lowc ^ 1], at.x, at.y), ceiling);
	const fixed16_t floor = P_GetSectorFloorZAt(at.sides[highf], at.x, at.y);
	open->bottomstep = FixedWrapSub(floor, thing->z);
	open->bottomdrop = FixedWrapSub(floor, P_GetSectorFloorZAt(at.sides[highf ^ 1], at.x, at.y));
}

void SolidMidtexture(line_t *line, const mobj_t *thing, const NearPoint &at, lineopening_t *open)
{
	// On a trip wire ML_MIDSOLID is not consulted: its texture stops only players who may not pass
	// now, and other objects go through.
	const bool solid = P_IsLineTripWire(line) ? IsPlayer(thing) && !TripwirePass(thing->player)
											  : (line->flags & ML_MIDSOLID) != 0;
	fixed16_t textop, texbottom;
	if (!solid || !P_GetMidtextureTopBottom(line, at.x, at.y, &textop, &texbottom))
		return;
	const fixed16_t thingtop = TopOf(thing);
	// The texture narrows one end of the opening, never both. With a room from 0 to 128, a texture
	// from 32 to 96 and an object from 0 to 48, the head is nearer the middle (64), so the texture
	// hangs as a ceiling: top 32, topstep 48 - 32 = 16, topdrop 128 - 32 = 96.
	if (!NearerBelow(thing->z, thingtop, texbottom, textop))
	{
		if (texbottom < open->top)
		{
			const fixed16_t ceiling = std::min(P_GetSectorCeilingZAt(at.sides[0], at.x, at.y),
				P_GetSectorCeilingZAt(at.sides[1], at.x, at.y));
			open->top = texbottom;
			open->topstep = FixedWrapSub(thingtop, texbottom);
			open->topdrop = FixedWrapSub(ceiling, texbottom);
		}
	}
	else if (textop > open->bottom)
	{
		const fixed16_t floor = std::max(P_GetSectorFloorZAt(at.sides[0], at.x, at.y),
			P_GetSectorFloorZAt(at.sides[1], at.x, at.y));
		open->bottom = textop;
		open->bottomstep = FixedWrapSub(textop, thing->z);
		open->bottomdrop = FixedWrapSub(textop, floor);
	}
}

void PolyobjectExtent(const line_t *line, const mobj_t *thing, lineopening_t *open)
{
	const polyobj_t *po = line->polyobj;
	// Without POF_CLIPPLANES or a control sector the extent stays unlimited. In mode 0 that closes
	// the opening: for feet at 0 the middle is -1, the polyobject counts as a floor, bottom rises
	// to INT32_MAX and the range comes out as 0. In modes 1 and 2 ordinary heights fail the tests
	// below and nothing is narrowed.
	fixed16_t bottom = INT32_MIN, top = INT32_MAX;
	const sector_t *control = po->numlines ? po->lines[0]->backsector : nullptr;
	if ((po->flags & POF_CLIPPLANES) && control)
	{
		bottom = control->floorheight;
		top = control->ceilingheight;
	}
	const fixed16_t thingtop = TopOf(thing);
	bool asfloor;
	if (open->fofmode == 1)
	{
		if (thing->z < top)
			return;
		asfloor = true;
	}
	else if (open->fofmode == 2)
	{
		if (thingtop > bottom)
			return;
		asfloor = false;
	}
	else
		asfloor = NearerBelow(thing->z, thingtop, bottom, top);
	P_NarrowOpening(open, asfloor, top, bottom);
}

} // namespace

void P_NarrowOpening(lineopening_t *open, bool asfloor, fixed16_t top, fixed16_t bottom)
{
	// At most one field changes per call, and a replaced bottom or top is not passed down to the
	// outer limit. From bottom 0 and lowfloor -32, a top of 16 gives bottom 16 with lowfloor still
	// -32; a following top of 8 then sets lowfloor to 8. The range is left for P_LineOpening to
	// compute afterwards.
	if (asfloor)
	{
		if (top > open->bottom)
			open->bottom = top;
		else if (top > open->lowfloor)
			open->lowfloor = top;
	}
	else if (bottom < open->top)
		open->top = bottom;
	else if (bottom < open->highceiling)
		open->highceiling = bottom;
}

void P_LineOpening(line_t *line, const mobj_t *thing, lineopening_t *open)
{
	// fofmode is the caller's input inside the output structure, so it must be read before the
	// reset below and put back by it. The tested spot is a second, hidden input: the caller has to
	// have g_tm.x and g_tm.y set.
	const uint8_t fofmode = open->fofmode;
	*open = lineopening_t{INT32_MAX, INT32_MIN, 0, INT32_MIN, INT32_MAX, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0,
		-1, -1, fofmode};
	if (!line->backsector)
		return;
	vertex_t near{};
	P_ClosestPointOnLine(g_tm.x, g_tm.y, line, &near);
	const bool testheight = line->polyobj && (line->polyobj->flags & POF_TESTHEIGHT);
	const NearPoint at{near.x, near.y, {line->frontsector, testheight ? line->frontsector : line->backsector}};
	if (!line->polyobj)
	{
		SectorPlanes(line, thing, at, open);
		if (thing)
		{
			SolidMidtexture(line, thing, at, open);
			if (at.sides[0]->ffloors || at.sides[1]->ffloors)
			{
				const SideCandidates c[2] = {CandidatesOf(at.sides[0], line, thing, fofmode),
					CandidatesOf(at.sides[1], line, thing, fofmode)};
				MergeFFloorCeilings(open, at, c, thing);
				MergeFFloorFloors(open, at, c, thing);
			}
		}
	}
	else if (testheight && thing)
		PolyobjectExtent(line, thing, open);
	// Taken last, because the sector planes, a solid middle texture, 3D floors or a polyobject may
	// each have moved top or bottom. It is negative when the floor ends up above the ceiling.
	open->range = FixedWrapSub(open->top, open->bottom);
}

bool P_GetMidtextureTopBottom(const line_t *line, fixed16_t x, fixed16_t y, fixed16_t *return_top,
	fixed16_t *return_bottom)
{
	// Only the front side's texture is considered. When it has none the function answers false and
	// leaves both outputs unwritten.
	const side_t *side = &sides[line->sidenum[0]];
	const int32_t texnum = R_GetTextureNum(side->midtexture);
	if (texnum == 0)
		return false;
	const sector_t *front = line->frontsector;
	const sector_t *back = line->backsector ? line->backsector : front;
	const fixed16_t ceiling = std::min(P_GetSectorCeilingZAt(front, x, y), P_GetSectorCeilingZAt(back, x, y));
	const fixed16_t floor = std::max(P_GetSectorFloorZAt(front, x, y), P_GetSectorFloorZAt(back, x, y));
	// repeatcnt counts the extra copies: a texture 64 units high with repeatcnt 2 spans 192. The
	// product is unsigned so that an excessive height wraps instead of overflowing a signed
	// number.
	const fixed16_t span = static_cast<fixed16_t>(
		static_cast<uint32_t>(textureheight[texnum]) * (static_cast<uint32_t>(side->repeatcnt) + 1));
	fixed16_t top, bottom;
	// A wrapping texture without a repeat count fills the whole gap, shifted by the row offset.
	// Otherwise the texture is placed from one end. For a gap from 0 to 128, a height of 64 and an
	// offset of 8, ML_MIDPEG gives 8 to 72 from the floor, and without it the texture hangs from
	// 72 to 136.
	if ((line->flags & ML_WRAPMIDTEX) && side->repeatcnt == 0)
	{
		top = FixedWrapAdd(ceiling, side->rowoffset);
		bottom = FixedWrapAdd(floor, side->rowoffset);
	}
	else if (line->flags & ML_MIDPEG)
	{
		bottom = FixedWrapAdd(floor, side->rowoffset);
		top = FixedWrapAdd(bottom, span);
	}
	else
	{
		top = FixedWrapAdd(ceiling, side->rowoffset);
		bottom = FixedWrapSub(top, span);
	}
	if (return_top)
		*return_top = top;
	if (return_bottom)
		*return_bottom = bottom;
	return true;
}

// ------------------------------------------------------------------ linking objects

namespace
{

// Links the object at the head of its block's list in table (objects or
// drops); outside the blockmap it stays on no list.
template <typename Thing>
void LinkIntoBlock(Thing *thing, Thing **table)
{
	const uint32_t column = BlockOf(FixedWrapSub(thing->x, bmaporgx));
	const uint32_t row = BlockOf(FixedWrapSub(thing->y, bmaporgy));
	if (!table || column >= static_cast<uint32_t>(bmapwidth) || row >= static_cast<uint32_t>(bmapheight))
	{
		thing->bnext = nullptr;
		thing->bprev = nullptr;
		return;
	}
	Thing **head = &table[row * static_cast<uint32_t>(bmapwidth) + column];
	// bprev holds the address of the pointer that leads to this object, either the block's head or
	// the previous object's bnext. Unlinking therefore needs neither a search nor a case for the
	// head, and a null bprev marks an object that is on no list.
	thing->bprev = head;
	thing->bnext = *head;
	if (thing->bnext)
		thing->bnext->bprev = &thing->bnext;
	*head = thing;
}

template <typename Thing>
void UnlinkFromBlock(Thing *thing)
{
	// Makes a second unlink do nothing, and covers objects that LinkIntoBlock left out because
	// they were off the blockmap.
	if (!thing->bprev)
		return;
	*thing->bprev = thing->bnext;
	if (thing->bnext)
		thing->bnext->bprev = thing->bprev;
	thing->bnext = nullptr;
	thing->bprev = nullptr;
}

// Builds the object's touching nodes and hands them over from sector_list.
void LinkTouchingSectors(mobj_t *thing)
{
	// Reads thing->subsector, so the callers set that first. Nodes still in sector_list from
	// KeepTouchingSectors are reused here; clearing sector_list afterwards leaves the object as
	// the list's one owner.
	P_CreateSecNodeList(thing, thing->x, thing->y);
	thing->touching_sectorlist = sector_list;
	sector_list = nullptr;
}

// Keeps the object's nodes in sector_list for the next link; a list left
// there by an unlink that no link followed is freed first.
void KeepTouchingSectors(mobj_t *thing)
{
	// The second test matters when both names already lead to the same list: freeing it would put
	// the nodes about to be kept onto the free list.
	if (sector_list && sector_list != thing->touching_sectorlist)
		sector_list = P_DelSeclist(sector_list);
	sector_list = thing->touching_sectorlist;
	thing->touching_sectorlist = nullptr;
}

} // namespace

void P_UnsetThingPosition(mobj_t *thing)
{
	// The flags decide which lists are undone, so MF_NOSECTOR and MF_NOBLOCKMAP must not change
	// while an object is linked. Unlink first, change them, then link again; otherwise the object
	// stays on a list that nobody removes it from.
	if (!(thing->flags & MF_NOSECTOR))
	{
		if (thing->sprev)
		{
			*thing->sprev = thing->snext;
			if (thing->snext)
				thing->snext->sprev = thing->sprev;
			thing->snext = nullptr;
			thing->sprev = nullptr;
		}
		KeepTouchingSectors(thing);
	}
	if (!(thing->flags & MF_NOBLOCKMAP))
		UnlinkFromBlock(thing);
}

void P_SetThingPosition(mobj_t *thing)
{
	if (!subsectors)
		return; // no map
	// Must be read before thing->subsector is replaced. It stays null for anything but a player at
	// or below its floor height, which skips the stepping test at the end.
	const sector_t *oldsector = thing->player && thing->z <= thing->floorz && thing->subsector
		? thing->subsector->sector
		: nullptr;
	thing->subsector = R_PointInSubsector(thing->x, thing->y);
	sector_t *sector = thing->subsector->sector;
	if (!(thing->flags & MF_NOSECTOR))
	{
		thing->sprev = &sector->thinglist;
		thing->snext = sector->thinglist;
		if (thing->snext)
			thing->snext->sprev = &thing->snext;
		sector->thinglist = thing;
		LinkTouchingSectors(thing);
	}
	if (!(thing->flags & MF_NOBLOCKMAP))
		LinkIntoBlock(thing, blocklinks);
	if (!oldsector || oldsector == sector)
		return;
	const bool flipped = thing->eflags & MFE_VERTICALFLIP;
	// The flag is set when the new sector's plane already meets the player: going from a floor at
	// 24 to another at 24 sets it, going to one at 16 does not, as z is still above it.
	const bool down = flipped
		? TopOf(thing) >= P_MobjCeilingZ(thing, sector, nullptr, thing->x, thing->y, nullptr, true, false)
		: thing->z <= P_MobjFloorZ(thing, sector, nullptr, thing->x, thing->y, nullptr, false, false);
	if (down)
		thing->eflags |= MFE_JUSTSTEPPEDDOWN;
}

void P_RelinkAt(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z)
{
	// Unlinking has to come first, because linking overwrites sprev and bprev, and the old lists
	// would go on pointing at the object. The touching nodes pass through sector_list between the
	// two calls and are reused where the sector stays the same.
	P_UnsetThingPosition(thing);
	thing->x = x;
	thing->y = y;
	thing->z = z;
	P_SetThingPosition(thing);
}

void P_SetUnderlayPosition(mobj_t *thing)
{
	if (!subsectors)
		return;
	thing->subsector = R_PointInSubsector(thing->x, thing->y);
	// Walks to the pointer that ends the list, which is the sector's head itself when the list is
	// empty. The object thus goes last, whereas P_SetThingPosition puts objects first. It joins no
	// block list, and its flags are not consulted.
	mobj_t **link = &thing->subsector->sector->thinglist;
	while (*link)
		link = &(*link)->snext;
	thing->sprev = link;
	thing->snext = nullptr;
	*link = thing;
	LinkTouchingSectors(thing);
}

void P_SetPrecipitationThingPosition(precipobj_t *thing)
{
	if (!subsectors)
		return;
	thing->subsector = R_PointInSubsector(thing->x, thing->y);
	P_CreatePrecipSecNodeList(thing, thing->x, thing->y);
	// Precipitation has its own node list and block table, and it is not entered in the sector's
	// thinglist. As with objects, clearing the shared pointer hands the nodes over to the thing.
	thing->touching_sectorlist = precipsector_list;
	precipsector_list = nullptr;
	LinkIntoBlock(thing, precipblocklinks);
}

void P_UnsetPrecipThingPosition(precipobj_t *thing)
{
	UnlinkFromBlock(thing);
	if (precipsector_list && precipsector_list != thing->touching_sectorlist)
		precipsector_list = P_DelPrecipSeclist(precipsector_list);
	precipsector_list = thing->touching_sectorlist;
	thing->touching_sectorlist = nullptr;
}

// ------------------------------------------------------------------ block walks

bool P_BlockLinesIterator(int32_t x, int32_t y, blocklinefunc_t func)
{
	if (!BlockInMap(x, y))
		return true;
	const std::size_t cell = static_cast<std::size_t>(y) * static_cast<std::size_t>(bmapwidth) + x;
	const auto visit = [&](line_t *line, bool *result) {
		// A line listed in several blocks is handed out once per value of validcount. Whoever
		// starts a walk must raise validcount beforehand, as P_PathTraverse and WalkBoxBlocks do,
		// or lines seen by an earlier walk are skipped.
		if (line->validcount == validcount)
			return false;
		line->validcount = validcount;
		// BMIT_CONTINUE goes on to the next line. BMIT_STOP ends this block but answers true, and
		// any other verdict ends it with false, so a caller can tell the two endings apart.
		const int32_t verdict = func(line);
		if (verdict == BMIT_CONTINUE)
			return false;
		*result = verdict == BMIT_STOP;
		return true;
	};
	bool result = true;
	for (polymaplink_t *link = polyblocklinks ? polyblocklinks[cell] : nullptr; link; link = link->next)
	{
		polyobj_t *po = link->po;
		if (po->validcount == validcount)
			continue;
		po->validcount = validcount;
		for (std::size_t i = 0; i < po->numlines; i++) // the count may change in a call
			if (visit(po->lines[i], &result))
				return result;
	}
	// blockmap[cell] is a position in blockmaplump. The first entry of the list found there is
	// stepped over, and the line numbers after it run up to -1.
	for (const int32_t *entry = &blockmaplump[blockmap[cell]] + 1; *entry != -1; entry++)
		if (visit(&lines[*entry], &result))
			return result;
	return true;
}

bool P_BlockThingsIterator(int32_t x, int32_t y, blockthingfunc_t func)
{
	if (!BlockInMap(x, y) || !blocklinks)
		return true;
	mobj_t *held = nullptr;
	bool result = true;
	for (mobj_t *mo = blocklinks[static_cast<std::size_t>(y) * static_cast<std::size_t>(bmapwidth) + x]; mo; mo = held)
	{
		// The next object is fetched before func runs, as func may unlink mo and that clears its
		// bnext. If the call removed the held object instead, its links no longer lead anywhere
		// useful and the walk of this block ends. The reference is dropped after the loop,
		// whichever way it ended.
		P_SetTarget2(&held, mo->bnext);
		const int32_t verdict = func(mo);
		if (verdict != BMIT_CONTINUE)
		{
			result = verdict == BMIT_STOP;
			break;
		}
		if (held && P_MobjWasRemoved(held))
			break;
	}
	P_SetTarget2(&held, static_cast<mobj_t *>(nullptr));
	return result;
}

divline_t g_trace;

namespace
{

// The crossings of the current trace; the capacity is kept between traces.
std::vector<intercept_t> intercepts;

} // namespace

int32_t PIT_AddLineIntercepts(line_t *line)
{
	constexpr fixed16_t kShortTrace = 16 * FRACUNIT;
	int32_t s1, s2;
	// A trace longer than 16 units on either axis is tested with the line's ends against the
	// trace; a shorter one, a poor measure of direction, with its own ends against the line. The
	// long test treats the trace as endless, so crossings past its end are recorded too and
	// TraverseIntercepts leaves them out.
	if (g_trace.dx > kShortTrace || g_trace.dy > kShortTrace || g_trace.dx < -kShortTrace || g_trace.dy < -kShortTrace)
	{
		s1 = PointOnDivlineSide(line->v1->x, line->v1->y, &g_trace);
		s2 = PointOnDivlineSide(line->v2->x, line->v2->y, &g_trace);
	}
	else
	{
		s1 = P_PointOnLineSide(g_trace.x, g_trace.y, line);
		s2 = P_PointOnLineSide(FixedWrapAdd(g_trace.x, g_trace.dx), FixedWrapAdd(g_trace.y, g_trace.dy), line);
	}
	if (s1 == s2)
		return BMIT_CONTINUE;
	divline_t divline;
	P_MakeDivline(line, &divline);
	const fixed16_t frac = P_InterceptVector(&g_trace, &divline);
	// Crossings behind the start are dropped. The verdict is to continue in each case, since a
	// trace needs the lines of the whole block.
	if (frac < 0)
		return BMIT_CONTINUE;
	intercept_t &in = intercepts.emplace_back();
	in.frac = frac;
	in.isaline = true;
	in.d.line = line;
	return BMIT_CONTINUE;
}

// An object is crossed along the diagonal of its box that lies across the trace.
int32_t PIT_AddThingIntercepts(mobj_t *thing)
{
	const bool positive = (g_trace.dx ^ g_trace.dy) >= 0; // dx and dy of one sign, 45 degrees included
	const fixed16_t x1 = FixedWrapSub(thing->x, thing->radius), x2 = FixedWrapAdd(thing->x, thing->radius);
	const fixed16_t ylow = FixedWrapSub(thing->y, thing->radius), yhigh = FixedWrapAdd(thing->y, thing->radius);
	// An object at (64, 64) with radius 16 and a trace towards the upper right gives the diagonal
	// (48, 80) to (80, 48). A trace from (0, 0) to (128, 128) meets it at 0.5, the object's centre
	// and not the near edge of its box.
	const fixed16_t y1 = positive ? yhigh : ylow, y2 = positive ? ylow : yhigh;
	if (PointOnDivlineSide(x1, y1, &g_trace) == PointOnDivlineSide(x2, y2, &g_trace))
		return BMIT_CONTINUE;
	const divline_t diagonal{x1, y1, FixedWrapSub(x2, x1), FixedWrapSub(y2, y1)};
	const fixed16_t frac = P_InterceptVector(&g_trace, &diagonal);
	if (frac < 0)
		return BMIT_CONTINUE;
	intercept_t &in = intercepts.emplace_back();
	in.frac = frac;
	in.isaline = false;
	in.d.thing = thing;
	return BMIT_CONTINUE;
}

namespace
{

void AddBlock(int32_t x, int32_t y, int32_t flags)
{
	if (flags & PT_ADDLINES)
		P_BlockLinesIterator(x, y, PIT_AddLineIntercepts);
	if (flags & PT_ADDTHINGS)
		P_BlockThingsIterator(x, y, PIT_AddThingIntercepts);
}

// Hands the intercepts to trav nearest first; false when trav stops.
bool TraverseIntercepts(traverser_t trav)
{
	// Each round picks the smallest fraction left, and a handled entry is set to INT32_MAX so it
	// is not picked again. Since the order is nearest first, the first one beyond FRACUNIT ends
	// the traversal. On equal fractions the one collected first wins.
	for (std::size_t count = intercepts.size(); count--;)
	{
		intercept_t *nearest = nullptr;
		fixed16_t dist = INT32_MAX;
		for (intercept_t &in : intercepts)
			if (in.frac < dist)
			{
				dist = in.frac;
				nearest = &in;
			}
		if (!nearest || dist > FRACUNIT)
			return true;
		// trav must not start another trace: P_PathTraverse clears this same list, and nearest is
		// written to after trav returns.
		if (!trav(nearest))
			return false;
		nearest->frac = INT32_MAX;
	}
	return true;
}

// One axis of the walk: the block step, the partial distance to the first
// boundary (block units) and the other axis's advance per block.
struct AxisStep
{
	int32_t mapstep;
	fixed16_t partial;
	fixed16_t otherstep;
};

AxisStep StepAlong(uint32_t from, uint32_t to, fixed16_t start, fixed16_t delta, fixed16_t otherdelta)
{
	// The shift turns the start into blocks and the mask keeps the part within its block. A start
	// at 160 units is 1.25 blocks, so fraction is 0.25: the boundary is 0.75 of a block away going
	// up and 0.25 going down.
	const fixed16_t fraction = (start >> MAPBTOFRAC) & (FRACUNIT - 1);
	const fixed16_t span = delta < 0 ? FixedWrapSub(0, delta) : delta;
	if (to > from)
		return {1, FRACUNIT - fraction, FixedDiv(otherdelta, span)};
	if (to < from)
		return {-1, fraction, FixedDiv(otherdelta, span)};
	// Without a step on this axis, the slope of 256 blocks throws the matching intercept far from
	// the current block. The test for stepping along the other axis is then the one that holds.
	return {0, FRACUNIT, 256 * FRACUNIT};
}

} // namespace

bool P_PathTraverse(fixed16_t px1, fixed16_t py1, fixed16_t px2, fixed16_t py2, int32_t flags, traverser_t trav)
{
	// Raised once for the whole trace, so a line crossing several blocks is added a single time.
	validcount++;
	intercepts.clear();
	// A start exactly on a block boundary belongs to two blocks, so it is moved one unit up the
	// axis: an offset of 256 becomes 257. g_trace is filled after this, and fractions are measured
	// from the moved start.
	if ((static_cast<uint32_t>(FixedWrapSub(px1, bmaporgx)) & MAPBLOCKMASK) == 0)
		px1 = FixedWrapAdd(px1, FRACUNIT);
	if ((static_cast<uint32_t>(FixedWrapSub(py1, bmaporgy)) & MAPBLOCKMASK) == 0)
		py1 = FixedWrapAdd(py1, FRACUNIT);
	g_trace = {px1, py1, FixedWrapSub(px2, px1), FixedWrapSub(py2, py1)};

	const fixed16_t x1 = FixedWrapSub(px1, bmaporgx), y1 = FixedWrapSub(py1, bmaporgy);
	const fixed16_t x2 = FixedWrapSub(px2, bmaporgx), y2 = FixedWrapSub(py2, bmaporgy);
	const uint32_t xt1 = BlockOf(x1), yt1 = BlockOf(y1), xt2 = BlockOf(x2), yt2 = BlockOf(y2);
	const fixed16_t dx = FixedWrapSub(x2, x1), dy = FixedWrapSub(y2, y1);
	const AxisStep alongx = StepAlong(xt1, xt2, x1, dx, dy);
	const AxisStep alongy = StepAlong(yt1, yt2, y1, dy, dx);
	int32_t mapxstep = alongx.mapstep, mapystep = alongy.mapstep;
	const fixed16_t ystep = alongx.otherstep, xstep = alongy.otherstep;
	// yintercept is the row position where the trace crosses its first column boundary, xintercept
	// the reverse, both in blocks. From (64, 32) to (192, 96) units ystep is 0.5 and yintercept
	// 0.25 + 0.5 * 0.5 = 0.5: still row 0, so the walk goes to the next column.
	fixed16_t yintercept = FixedWrapAdd(y1 >> MAPBTOFRAC, FixedMul(alongx.partial, ystep));
	fixed16_t xintercept = FixedWrapAdd(x1 >> MAPBTOFRAC, FixedMul(alongy.partial, xstep));
	if (std::abs(xstep) == FRACUNIT && std::abs(ystep) == FRACUNIT)
	{
		// On the block diagonal the first step leaves through the corner.
		const fixed16_t partialx = ystep < 0 ? FRACUNIT - alongx.partial : alongx.partial;
		const fixed16_t partialy = xstep < 0 ? FRACUNIT - alongy.partial : alongy.partial;
		if (partialx == partialy)
		{
			xintercept = static_cast<fixed16_t>(xt1 << FRACBITS);
			yintercept = static_cast<fixed16_t>(yt1 << FRACBITS);
		}
	}

	int32_t mapx = static_cast<int32_t>(xt1), mapy = static_cast<int32_t>(yt1);
	for (int32_t count = 0; count < kMaxTraceBlocks; count++)
	{
		AddBlock(mapx, mapy, flags);
		if (mapxstep == 0 && mapystep == 0)
			break;
		const bool onrow = (yintercept >> FRACBITS) == mapy;
		const bool oncolumn = (xintercept >> FRACBITS) == mapx;
		if (onrow && oncolumn)
		{
			// Through a corner: the two blocks beside it are crossed too.
			AddBlock(mapx + mapxstep, mapy, flags);
			AddBlock(mapx, mapy + mapystep, flags);
			xintercept = FixedWrapAdd(xintercept, xstep);
			yintercept = FixedWrapAdd(yintercept, ystep);
			mapx += mapxstep;
			mapy += mapystep;
		}
		else if (oncolumn)
		{
			xintercept = FixedWrapAdd(xintercept, xstep);
			mapy += mapystep;
		}
		else if (onrow)
		{
			yintercept = FixedWrapAdd(yintercept, ystep);
			mapx += mapxstep;
		}
		else
			break;
		// An axis stops once its end block is reached, so the walk cannot overshoot it. When both
		// have stopped, the next round adds the last block and leaves the loop.
		if (mapx == static_cast<int32_t>(xt2))
			mapxstep = 0;
		if (mapy == static_cast<int32_t>(yt2))
			mapystep = 0;
	}
	// Runs only after the blocks are collected, because an object or line found in a later block
	// can be crossed before one found earlier.
	return TraverseIntercepts(trav);
}

// ------------------------------------------------------------------ sector nodes

msecnode_t *sector_list = nullptr;
mprecipsecnode_t *precipsector_list = nullptr;
// Rises whenever a node is linked or freed, but not when AddSecnode reuses one, so it tells
// whether any node list has changed.
uint32_t p_map_local::secnode_changes;

namespace
{

msecnode_t *headsecnode = nullptr;
mprecipsecnode_t *headprecipsecnode = nullptr;

// The free list and a sector's touching list of each kind of node.
msecnode_t *&FreeNodes(msecnode_t *)
{
	// The unnamed parameter only selects the overload by node type and is never read, which is why
	// AddSecnode can pass null.
	return headsecnode;
}
mprecipsecnode_t *&FreeNodes(mprecipsecnode_t *)
{
	return headprecipsecnode;
}
msecnode_t *&Touching(sector_t *sector, msecnode_t *)
{
	return sector->touching_thinglist;
}
mprecipsecnode_t *&Touching(sector_t *sector, mprecipsecnode_t *)
{
	return sector->touching_preciplist;
}

template <typename Node, typename Thing>
Node *AddSecnode(sector_t *sector, Thing *thing, Node *nextnode)
{
	// A sector already on the list gets no second node. Setting m_thing again also clears the mark
	// that P_CreateSecNodeList put on it, so DropUntouched keeps it, and the list's head stays as
	// it was.
	for (Node *node = nextnode; node; node = node->m_sectorlist_next)
		if (node->m_sector == sector)
		{
			node->m_thing = thing;
			return nextnode;
		}
	Node *&free = FreeNodes(static_cast<Node *>(nullptr));
	Node *node = free;
	if (node)
		free = node->m_thinglist_next;
	else
		node = static_cast<Node *>(Z_Malloc(sizeof(Node), ZT_LEVEL, nullptr));
	p_map_local::secnode_changes++;
	node->visited = 0;
	node->m_sector = sector;
	node->m_thing = thing;
	node->m_sectorlist_prev = nullptr;
	node->m_sectorlist_next = nextnode;
	if (nextnode)
		nextnode->m_sectorlist_prev = node;
	Node *&head = Touching(sector, node);
	node->m_thinglist_prev = nullptr;
	node->m_thinglist_next = head;
	if (head)
		head->m_thinglist_prev = node;
	head = node;
	return node;
}

// Takes the node out of both lists onto the free list; the next node of its object.
template <typename Node>
Node *DelSecnode(Node *node)
{
	p_map_local::secnode_changes++;
	Node *next = node->m_sectorlist_next;
	if (node->m_sectorlist_prev)
		node->m_sectorlist_prev->m_sectorlist_next = next;
	if (next)
		next->m_sectorlist_prev = node->m_sectorlist_prev;
	if (node->m_thinglist_prev)
		node->m_thinglist_prev->m_thinglist_next = node->m_thinglist_next;
	else
		Touching(node->m_sector, node) = node->m_thinglist_next;
	if (node->m_thinglist_next)
		node->m_thinglist_next->m_thinglist_prev = node->m_thinglist_prev;
	Node *&free = FreeNodes(node);
	// m_thinglist_next doubles as the free list's link, so it may be overwritten only after the
	// sector's list has been closed around the node. A caller whose list starts with this node
	// must move its head itself, as DropUntouched does.
	node->m_thinglist_next = free;
	free = node;
	return next;
}

template <typename Node>
Node *DelSeclist(Node *node)
{
	while (node)
		node = DelSecnode(node);
	return nullptr;
}

void SetBox(fixed16_t *box, fixed16_t x, fixed16_t y, fixed16_t radius)
{
	box[BOXTOP] = FixedWrapAdd(y, radius);
	box[BOXBOTTOM] = FixedWrapSub(y, radius);
	box[BOXLEFT] = FixedWrapSub(x, radius);
	box[BOXRIGHT] = FixedWrapAdd(x, radius);
}

// Walks the blocks the box covers with func, x outer, y inner. A box that
// reaches past the blockmap's origin wraps its low index above the high one:
// it starts from block 0 then, so its blocks inside the map are still walked.
void WalkBoxBlocks(const fixed16_t *box, blocklinefunc_t func)
{
	validcount++;
	uint32_t xl = BlockOf(FixedWrapSub(box[BOXLEFT], bmaporgx));
	const uint32_t xh = BlockOf(FixedWrapSub(box[BOXRIGHT], bmaporgx));
	uint32_t yl = BlockOf(FixedWrapSub(box[BOXBOTTOM], bmaporgy));
	const uint32_t yh = BlockOf(FixedWrapSub(box[BOXTOP], bmaporgy));
	// For a box from 16 units before the origin to 16 after it, the low index is 511 and the high
	// one 0, so the walk starts at 0. A box wholly before the origin keeps its high indices, which
	// P_BlockLinesIterator rejects.
	if (xl > xh)
		xl = 0;
	if (yl > yh)
		yl = 0;
	for (uint32_t bx = xl; bx <= xh; bx++)
		for (uint32_t by = yl; by <= yh; by++)
			P_BlockLinesIterator(static_cast<int32_t>(bx), static_cast<int32_t>(by), func);
}

// A map line whose box overlaps the box (edges excluded) and which crosses it.
bool LineCrossesBox(const line_t *line, const fixed16_t *box)
{
	if (box[BOXRIGHT] <= line->bbox[BOXLEFT] || box[BOXLEFT] >= line->bbox[BOXRIGHT] ||
		box[BOXTOP] <= line->bbox[BOXBOTTOM] || box[BOXBOTTOM] >= line->bbox[BOXTOP])
		return false;
	return !line->polyobj && P_BoxOnLineSide(box, line) == -1;
}

// Frees the nodes of the list whose thing was not given back; the list's head.
template <typename Node>
Node *DropUntouched(Node *list)
{
	for (Node *node = list; node;)
	{
		if (node->m_thing)
		{
			node = node->m_sectorlist_next;
			continue;
		}
		if (node == list)
			list = node->m_sectorlist_next;
		node = DelSecnode(node);
	}
	return list;
}

} // namespace

void P_ResetSecnodes()
{
	// Only forgets the nodes and frees nothing: they were allocated with the level's tag. It has
	// to happen whenever that memory goes, or AddSecnode would hand out nodes from the free list
	// that no longer exist.
	headsecnode = nullptr;
	headprecipsecnode = nullptr;
	sector_list = nullptr;
	precipsector_list = nullptr;
	p_map_local::secnode_changes = 0;
}

void P_ResetTraces()
{
	g_trace = {};
	intercepts.clear();
}

void P_Initsecnode()
{
	P_ResetSecnodes();
}

msecnode_t *P_AddSecnode(sector_t *sector, mobj_t *thing, msecnode_t *nextnode)
{
	return AddSecnode(sector, thing, nextnode);
}

mprecipsecnode_t *P_AddPrecipSecnode(sector_t *sector, precipobj_t *thing, mprecipsecnode_t *nextnode)
{
	return AddSecnode(sector, thing, nextnode);
}

msecnode_t *P_DelSeclist(msecnode_t *node)
{
	return DelSeclist(node);
}

mprecipsecnode_t *P_DelPrecipSeclist(mprecipsecnode_t *node)
{
	return DelSeclist(node);
}

int32_t PIT_GetSectors(line_t *line)
{
	if (!LineCrossesBox(line, g_tm.bbox))
		return BMIT_CONTINUE;
	// Both sides of a crossed line are touched. Several lines of one sector lead to the same node,
	// since AddSecnode looks for the sector first.
	sector_list = P_AddSecnode(line->frontsector, g_tm.thing, sector_list);
	if (line->backsector)
		sector_list = P_AddSecnode(line->backsector, g_tm.thing, sector_list);
	return BMIT_CONTINUE;
}

int32_t PIT_GetPrecipSectors(line_t *line)
{
	if (!LineCrossesBox(line, g_tm.precipbbox))
		return BMIT_CONTINUE;
	precipsector_list = P_AddPrecipSecnode(line->frontsector, g_tm.precipthing, precipsector_list);
	if (line->backsector)
		precipsector_list = P_AddPrecipSecnode(line->backsector, g_tm.precipthing, precipsector_list);
	return BMIT_CONTINUE;
}

void P_CreateSecNodeList(mobj_t *thing, fixed16_t x, fixed16_t y)
{
	// Linking can happen in the middle of a move test that uses g_tm, so its state is put back at
	// the end.
	const trymove_t saved = g_tm;
	// Clearing m_thing marks the old nodes as unclaimed. An object that touched sectors A and B
	// and now touches B and C gets B's node back, a new one for C, and A's is freed by
	// DropUntouched.
	for (msecnode_t *node = sector_list; node; node = node->m_sectorlist_next)
		node->m_thing = nullptr;
	P_SetTarget2(&g_tm.thing, thing);
	g_tm.flags = thing->flags;
	g_tm.x = x;
	g_tm.y = y;
	SetBox(g_tm.bbox, x, y, thing->radius);
	WalkBoxBlocks(g_tm.bbox, PIT_GetSectors);
	// The sector under the centre is added on its own, because an object lying wholly inside a
	// sector crosses none of its lines and would otherwise have no node.
	sector_list = P_AddSecnode(thing->subsector->sector, thing, sector_list);
	sector_list = DropUntouched(sector_list);
	P_RestoreTMStruct(saved);
}

void P_CreatePrecipSecNodeList(precipobj_t *thing, fixed16_t x, fixed16_t y)
{
	const trymove_t saved = g_tm;
	// The same marking and sweeping as for objects, but with separate fields of g_tm and a
	// separate list, so the two kinds of node never mix.
	for (mprecipsecnode_t *node = precipsector_list; node; node = node->m_sectorlist_next)
		node->m_thing = nullptr;
	g_tm.precipthing = thing;
	SetBox(g_tm.precipbbox, x, y, thing->radius);
	WalkBoxBlocks(g_tm.precipbbox, PIT_GetPrecipSectors);
	precipsector_list = P_AddPrecipSecnode(thing->subsector->sector, thing, precipsector_list);
	precipsector_list = DropUntouched(precipsector_list);
	P_RestoreTMStruct(saved);
}
