// Map things that stand for many objects: item rows and circles, lines of
// loop end points, and hoops with their segments.
#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/z_zone.h"
#include "math/m_vector.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "world/r_geometry.h"
#include "resources/dehacked.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{
constexpr int32_t kHoopMark = 4242; // a hoop centre the ring reload spawns again

// Whole units become 16.16 fixed point. 32768 * 65536 no longer fits in 32 bits, so the value is
// clamped first: an argument of 40000 gives 32767 units instead of wrapping negative.
fixed16_t Units(int32_t value)
{
	return std::clamp(value, -32767, 32767) * FRACUNIT;
}

// A count taken from the map held to the objects one thing may make.
int32_t HeldCount(const mapthing_t *mthing, int32_t count, int32_t limit)
{
	// Zero and negative counts pass through unchanged, so the callers deal with them: the row and
	// circle spawners return on numitems < 1, and P_SpawnHoop raises its size to 0 beforehand.
	if (count <= limit)
		return count;
	CONS_Alert(ALERT_WARNING, "Map thing %s (type %d): count %d held to %d, at most %d objects\n",
		P_MapThingName(mthing).c_str(), mthing->type, count, limit, MAXTHINGOBJECTS);
	return limit;
}

// Each list entry as the gametype has it; removed entries leave no place.
uint8_t FilterTypes(const mapthing_t *mthing, mobjtype_t *types, uint8_t count)
{
	const mapthing_game_t game = mapthing_hooks.game ? mapthing_hooks.game() : mapthing_game_t{};
	if (game.objectplacing)
		return count;
	uint8_t kept = 0;
	for (uint8_t i = 0; i < count; i++)
	{
		// Compacts the array in place. kept never runs ahead of i, so no entry is overwritten
		// before it is read: {A, removed, C} becomes {A, C} with a count of 2, and the pattern
		// then alternates A and C.
		const mobjtype_t type = P_FilterMapThingType(types[i], mthing, game);
		if (type != MT_NULL)
			types[kept++] = type;
	}
	return kept;
}

// An item of a pattern: the pattern thing with the item's editor number.
mobj_t *SpawnItem(const mapthing_t *mthing, mobjtype_t type, fixed16_t x, fixed16_t y, fixed16_t z)
{
	// The type and mobj fields are changed on a local copy, so the map's own thing keeps its
	// values for the next item. The copy ends with this call, which is why the item's spawnpoint
	// is cleared below.
	mapthing_t copy = *mthing;
	copy.type = P_IsValidMobjtype(type) ? static_cast<uint16_t>(mobjinfo[type].doomednum) : 0;
	copy.mobj = nullptr;
	mobj_t *item = P_SpawnMobjFromMapThing(&copy, x, y, z, type);
	if (!P_MobjWasRemoved(item))
		item->spawnpoint = nullptr;
	return item;
}

// Pitch about X comes first and yaw about Z second, so the tilt axis turns along with the circle.
// Swapping the two would tilt every hoop about the same map axis whatever its angle.
vector4_t Rotated(const vector4_t &v, binangle_t pitch, binangle_t yaw)
{
	const vector4_t tilted = *VectorMatrixMultiply(v, *RotateXMatrix(pitch));
	return *VectorMatrixMultiply(tilted, *RotateZMatrix(yaw));
}

// A point of a circle of radius r at fine angle a, upright, turned by pitch and yaw.
vector4_t CirclePoint(fixed16_t r, uint32_t a, binangle_t pitch, binangle_t yaw)
{
	// The mask lets callers pass an angle beyond a full turn. Before rotation the circle stands in
	// the XZ plane: angle 0 is (r, 0, 0) and a quarter turn is (0, 0, r), the top.
	a &= FINEMASK;
	return Rotated({{FixedMul(r, finecosine[a]), 0, FixedMul(r, finesine[a]), FRACUNIT}}, pitch, yaw);
}

// A mobj's z is its underside, so this centres the object on the point where it was spawned.
void LowerByHalf(mobj_t *mobj)
{
	mobj->z -= mobj->height / 2;
}

// Needs count and numitems of at least 1, which P_SpawnItemRow has checked. Unlike the plain row
// there, the first item sits on the map thing itself and z stays the same along the row.
void SpawnLoopRow(mapthing_t *mthing, const mobjtype_t *types, uint8_t count, int32_t numitems, fixed16_t spacing,
	binangle_t direction, fixed16_t x, fixed16_t y, fixed16_t z)
{
	const fixed16_t c = finecosine[direction >> ANGLETOFINESHIFT], s = finesine[direction >> ANGLETOFINESHIFT];
	// The anchor goes to the middle of the row: five items 64 units apart span 4 * 64, so half is
	// 128 units, the place of the third item. The product is taken in 64 bits because it can
	// exceed a fixed16_t before the halving.
	const fixed16_t half = static_cast<fixed16_t>((static_cast<int64_t>(numitems - 1) * spacing) / 2);
	mobj_t *anchor = P_SpawnMobj(x + FixedMul(half, c), y + FixedMul(half, s), z, MT_LOOPCENTERPOINT);
	// Without an anchor the end points would have nothing to link to, so the row is dropped
	// entirely.
	if (P_MobjWasRemoved(anchor))
		return;
	anchor->spawnpoint = nullptr;
	Obj_LinkLoopAnchor(anchor, Obj_FindLoopCenter(mthing->tid), static_cast<uint8_t>(mthing->args[0] & 0xFF));
	for (int32_t i = 0; i < numitems; i++)
	{
		mobj_t *item = SpawnItem(mthing, types[i % count], x, y, z);
		if (!P_MobjWasRemoved(item))
			Obj_InitLoopEndpoint(item, anchor);
		x += FixedMul(spacing, c);
		y += FixedMul(spacing, s);
	}
}

// The object count of the collision circle after one of n; 0: no more circles.
int32_t NextCollisionCircle(int32_t n)
{
	// From 64 the circles run 48, 32, 16, 8, 4. The loops that call this stop after the first n of
	// 7 or less, so 4 is the last one there.
	if (n >= 32)
		return n - 16;
	return n < 2 ? 0 : n / 2;
}

// Objects of a hoop of n segments: the segments and the collision circles.
int32_t HoopObjects(int32_t segments)
{
	int32_t total = segments;
	// This loop header has to stay identical to the collision loop in P_SpawnHoop, or the size
	// limit no longer matches what is spawned. For 64 segments the total is 64 + 48 + 32 + 16 + 8
	// + 4 = 172.
	for (int32_t n = NextCollisionCircle(segments); n > 0; n = n > 7 ? NextCollisionCircle(n) : 0)
		total += n;
	return total;
}

// The largest hoop size (in units) whose objects stay within the limit.
int32_t LargestHoopSize()
{
	// Searched once, on first use, counting down until the total fits.
	static const int32_t size = [] {
		int32_t n = MAXTHINGOBJECTS;
		while (HoopObjects(n) > MAXTHINGOBJECTS)
			n--;
		// Adding 3 gives the largest size that still divides down to n segments: for n = 100, 403
		// / 4 is 100 but 404 / 4 is 101.
		return n * 4 + 3;
	}();
	return size;
}

// The state that HoopPart carries from one part to the next; last is the tail of the hnext/hprev
// list and is null until the first part exists.
struct hoop_t
{
	mapthing_t *mthing;
	mobj_t *centre;
	mobj_t *last;
	fixed16_t x, y, z;
	binangle_t pitch, yaw;
};

// Spawns one part and appends it to the hoop's list. Each part targets the centre, but the centre
// itself is not in the list. A failed spawn returns null and leaves last alone, so the next part
// links to the one before the gap.
mobj_t *HoopPart(hoop_t &hoop, mobjtype_t type, fixed16_t r, uint32_t a)
{
	const vector4_t v = CirclePoint(r, a, hoop.pitch, hoop.yaw);
	mobj_t *part = P_SpawnMobj(hoop.x + v.v[0], hoop.y + v.v[1], hoop.z + v.v[2], type);
	if (P_MobjWasRemoved(part))
		return nullptr;
	LowerByHalf(part);
	P_SetTarget2(&part->target, hoop.centre);
	if (hoop.last)
	{
		P_SetTarget2(&part->hprev, hoop.last);
		P_SetTarget2(&hoop.last->hnext, part);
	}
	hoop.last = part;
	return part;
}
} // namespace

// types must have room for MAXPATTERNTYPES entries; names beyond that are ignored. Null text means
// a single ring, while text holding only spaces gives 0, for which the spawners make nothing.
uint8_t P_ParseItemTypes(const char *text, mobjtype_t *types)
{
	if (!text)
	{
		types[0] = MT_RING;
		return 1;
	}
	const std::size_t length = std::strlen(text);
	// strtok_r writes terminators into the string it splits, so it works on a copy and the map's
	// text stays whole.
	char *copy = static_cast<char *>(Z_Malloc(length + 1, ZT_LEVEL, nullptr));
	std::memcpy(copy, text, length + 1);
	uint8_t count = 0;
	char *save = nullptr;
	for (char *token = strtok_r(copy, " ", &save); token && count < MAXPATTERNTYPES;
		 token = strtok_r(nullptr, " ", &save))
		types[count++] = get_number(token);
	Z_Free(copy);
	return count;
}

// Filters the caller's types array in place, then steps before each spawn, so the first item lies
// one step away from the map thing. Type 602 puts its five items 64 to 320 units out and equally
// far up; type 600 has no horizontal spacing and makes a column.
void P_SpawnItemRow(mapthing_t *mthing, mobjtype_t *types, uint8_t count, int32_t numitems, fixed16_t spacing,
	fixed16_t zspacing, int16_t angle)
{
	count = FilterTypes(mthing, types, count);
	numitems = HeldCount(mthing, numitems, MAXTHINGOBJECTS);
	if (count == 0 || numitems < 1)
		return;
	fixed16_t x = mthing->x * FRACUNIT, y = mthing->y * FRACUNIT;
	const bool flip = (mthing->options & MTF_OBJECTFLIP) != 0;
	// The height is taken once, for the first type at the map thing, and the whole row builds on
	// it. It reads types[0], so it must follow the test for an empty list.
	fixed16_t z = P_GetMobjSpawnHeight(types[0], x, y, mthing->z * FRACUNIT, 0, mthing->layer, flip, mthing->scale);
	const binangle_t direction = FixedAngle(angle * FRACUNIT);
	if (mthing->type == MT_LOOPENDPOINT_NUM)
	{
		SpawnLoopRow(mthing, types, count, numitems, spacing, direction, x, y, z);
		return;
	}
	const fixed16_t dx = FixedMul(spacing, finecosine[direction >> ANGLETOFINESHIFT]);
	const fixed16_t dy = FixedMul(spacing, finesine[direction >> ANGLETOFINESHIFT]);
	for (int32_t i = 0; i < numitems; i++)
	{
		x = FixedWrapAdd(x, dx);
		y = FixedWrapAdd(y, dy);
		z = FixedWrapAdd(z, flip ? -zspacing : zspacing);
		SpawnItem(mthing, types[i % count], x, y, z);
	}
}

void P_SpawnItemCircle(mapthing_t *mthing, mobjtype_t *types, uint8_t count, int32_t numitems, fixed16_t radius)
{
	count = FilterTypes(mthing, types, count);
	numitems = HeldCount(mthing, numitems, MAXTHINGOBJECTS);
	if (count == 0 || numitems < 1)
		return;
	const fixed16_t x = mthing->x * FRACUNIT, y = mthing->y * FRACUNIT;
	const fixed16_t z = P_GetMobjSpawnHeight(types[0], x, y, mthing->z * FRACUNIT, 0, mthing->layer, false,
		mthing->scale);
	const binangle_t yaw = FixedAngle(mthing->angle * FRACUNIT);
	for (int32_t i = 0; i < numitems; i++)
	{
		// Multiplying before dividing keeps the rounding from adding up: three items land at fine
		// angles 0, 2730 and 5461 of 8192. Pitch 0 leaves the circle upright, turned by the
		// thing's angle.
		const vector4_t v = CirclePoint(radius, static_cast<uint32_t>((i * FINEANGLES) / numitems), 0, yaw);
		mobj_t *item = SpawnItem(mthing, types[i % count], x + v.v[0], y + v.v[1], z + v.v[2]);
		if (!P_MobjWasRemoved(item))
			LowerByHalf(item);
	}
}

void P_SpawnItemPattern(mapthing_t *mthing)
{
	mobjtype_t types[MAXPATTERNTYPES] = {MT_RING};
	const int16_t angle = mthing->angle;
	switch (mthing->type)
	{
	case 600: P_SpawnItemRow(mthing, types, 1, 5, 0, 64 * FRACUNIT, 0); break;
	case 601: P_SpawnItemRow(mthing, types, 1, 5, 0, 128 * FRACUNIT, 0); break;
	case 602: P_SpawnItemRow(mthing, types, 1, 5, 64 * FRACUNIT, 64 * FRACUNIT, angle); break;
	case 603: P_SpawnItemRow(mthing, types, 1, 10, 64 * FRACUNIT, 64 * FRACUNIT, angle); break;
	case 604: P_SpawnItemCircle(mthing, types, 1, 8, 96 * FRACUNIT); break;
	case 605: P_SpawnItemCircle(mthing, types, 1, 16, 192 * FRACUNIT); break;
	case 610:
	case 611:
	{
		// Types 610 and 611 take their items, count and spacing from UDMF arguments, so in other
		// map formats they spawn nothing.
		if (!udmf)
			break;
		const uint8_t count = P_ParseItemTypes(mthing->stringargs[0], types);
		if (mthing->type == 610)
			P_SpawnItemRow(mthing, types, count, mthing->args[0], Units(mthing->args[1]), Units(mthing->args[2]),
				angle);
		else
			P_SpawnItemCircle(mthing, types, count, mthing->args[0], Units(mthing->args[1]));
		break;
	}
	default: break;
	}
}

void P_SpawnItemLine(mapthing_t *mt1, mapthing_t *mt2)
{
	mobjtype_t types[1] = {P_GetMobjtype(mt1->type)};
	// Items are set one scaled diameter apart. With a spacing of 32 units, a distance of 100 gives
	// 100 / 32 + 1 = 4 items.
	const fixed16_t spacing = 2 * FixedMul(mobjinfo[types[0]].radius, mapobjectscale);
	const fixed16_t x1 = mt1->x * FRACUNIT, y1 = mt1->y * FRACUNIT;
	const fixed16_t x2 = mt2->x * FRACUNIT, y2 = mt2->y * FRACUNIT;
	const fixed16_t distance = FixedHypot(x2 - x1, y2 - y1);
	const binangle_t direction = R_PointToAngle2(x1, y1, x2, y2);
	// A type without a radius gives spacing 0, which must not reach the division.
	const int32_t numitems = spacing > 0 ? distance / spacing + 1 : 1;
	P_SpawnItemRow(mt1, types, 1, numitems, spacing, 0, static_cast<int16_t>(AngleFixed(direction) / FRACUNIT));
}

void P_SpawnHoop(mapthing_t *mthing)
{
	const int32_t size = HeldCount(mthing, std::max(mthing->args[0], 0), LargestHoopSize());
	const fixed16_t radius = size * FRACUNIT;
	// One segment for every 4 units of size. A size below 4 gives no segments: the centre is still
	// made, but neither loop runs, so FINEANGLES is not divided by zero.
	const int32_t segments = size / 4;
	hoop_t hoop{mthing, nullptr, nullptr, mthing->x * FRACUNIT, mthing->y * FRACUNIT, 0,
		FixedAngle(mthing->pitch * FRACUNIT), FixedAngle(mthing->angle * FRACUNIT)};
	hoop.z = P_GetMobjSpawnHeight(MT_HOOP, hoop.x, hoop.y, mthing->z * FRACUNIT, 0, mthing->layer, false,
		mthing->scale);
	mobj_t *centre = P_SpawnMobj(hoop.x, hoop.y, hoop.z, MT_HOOPCENTER);
	if (P_MobjWasRemoved(centre))
		return;
	LowerByHalf(centre);
	centre->spawnpoint = mthing;
	// P_MoveHoop reads these back from the centre: pitch and angle in whole degrees. The segments
	// copy the two extra values, their number and a twelfth of the radius.
	centre->movedir = mthing->pitch;
	centre->movecount = mthing->angle;
	centre->extravalue1 = segments;
	centre->extravalue2 = radius / 12;
	centre->threshold = kHoopMark;
	hoop.centre = centre;
	for (int32_t k = 0; k < segments; k++)
	{
		mobj_t *segment = HoopPart(hoop, MT_HOOP, radius, static_cast<uint32_t>(k * (FINEANGLES / segments)));
		if (!segment)
			continue;
		segment->fuse = 0;
		// P_MoveHoop places segment k from these, where it was spawned.
		segment->movedir = k;
		segment->extravalue1 = centre->extravalue1;
		segment->extravalue2 = centre->extravalue2;
	}
	// Smaller circles fill the inside of the hoop. A circle of n parts has a radius of n * 4
	// units, the same density as the segments, so 64 segments give radii of 192, 128, 64, 32 and
	// 16 units.
	for (int32_t n = NextCollisionCircle(segments); n > 0; n = n > 7 ? NextCollisionCircle(n) : 0)
		for (int32_t k = 0; k < n; k++)
			HoopPart(hoop, MT_HOOPCOLLIDE, n * 4 * FRACUNIT, static_cast<uint32_t>(k * (FINEANGLES / n)));
}

// Places a segment at its own angle with radius fuse * extravalue2: fuse 0 puts it on the centre,
// and fuse 12 brings it to the full radius, less rounding. The angle step must be the one
// P_SpawnHoop used, or segments would jump on their first move.
void P_MoveHoop(mobj_t *mobj)
{
	const mobj_t *centre = mobj->target;
	if (P_MobjWasRemoved(centre) || mobj->extravalue1 <= 0)
		return;
	const uint32_t a = static_cast<uint32_t>(mobj->movedir) * static_cast<uint32_t>(FINEANGLES / mobj->extravalue1);
	const fixed16_t r = static_cast<fixed16_t>(static_cast<uint32_t>(mobj->fuse) * mobj->extravalue2);
	const vector4_t v = CirclePoint(r, a, FixedAngle(centre->movedir * FRACUNIT),
		FixedAngle(centre->movecount * FRACUNIT));
	// The thing is unlinked while its old x and y still stand and linked again at the new ones,
	// since the position lookup lists depend on them.
	P_UnsetThingPosition(mobj);
	mobj->x = centre->x + v.v[0];
	mobj->y = centre->y + v.v[1];
	P_SetThingPosition(mobj);
	// The centre was lowered by half its height when spawned; adding that back recovers the hoop's
	// true middle.
	mobj->z = centre->z + centre->height / 2 + v.v[2] - mobj->height / 2;
}

void P_SpawnMapThingOfAnyKind(mapthing_t *mthing)
{
	// The whole range is claimed here, so 606 to 609 reach the default case of P_SpawnItemPattern
	// and spawn nothing.
	if (mthing->type >= 600 && mthing->type <= 611)
		P_SpawnItemPattern(mthing);
	else if (mthing->type == MT_HOOP_NUM)
		P_SpawnHoop(mthing);
	else
		P_SpawnMapThing(mthing);
}
