// Slope spawning: the planes a map describes through vertex heights, lines,
// vertex things, anchors and copies, made in a fixed order at level load.
#include <algorithm>
#include <array>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "playsim/p_maputl.h"
#include "world/r_geometry.h"
#include "sdl/i_system.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"

namespace
{

constexpr fixed16_t kNoDistance = INT32_MAX;

vector3_t Point(fixed16_t x, fixed16_t y, fixed16_t z)
{
	return {x, y, z};
}

vector3_t ThingPoint(const mapthing_t *thing)
{
	return Point(thing->x * FRACUNIT, thing->y * FRACUNIT, thing->z * FRACUNIT);
}

std::size_t LineNumber(const line_t *line)
{
	return static_cast<std::size_t>(line - lines);
}

// Null while the level has no subsectors, so callers must test the result.
sector_t *SectorAt(fixed16_t x, fixed16_t y)
{
	return numsubsectors ? R_PointInSubsector(x, y)->sector : nullptr;
}

// Sets planeslopes on the sector and on every sector carrying a 3D floor it controls.
void MarkWithTargets(sector_t *sector)
{
	sector->planeslopes = 1;
	for (std::size_t i = 0; i < sector->numattached; i++)
		sectors[sector->attached[i]].planeslopes = 1;
}

// ------------------------------------------------------------------ pass 1: vertex heights

// The corners of a three-line sector: the first line's ends and the second
// line's vertex that is neither of them.
std::array<const vertex_t *, 3> TriangleCorners(const sector_t *sector)
{
	// With a first line A-B and a second B-C, v1 is B and gives way to C; with a second line C-B,
	// v1 is already the third corner. Vertices are compared by pointer, so the two lines must
	// share their vertex record.
	const line_t *first = sector->lines[0], *second = sector->lines[1];
	const vertex_t *third = second->v1;
	if (third == first->v1 || third == first->v2)
		third = second->v2;
	return {first->v1, first->v2, third};
}

pslope_t *VertexHeightSlope(const std::array<const vertex_t *, 3> &corners, bool ceiling, fixed16_t planeheight)
{
	bool any = false;
	std::array<vector3_t, 3> points;
	for (std::size_t i = 0; i < 3; i++)
	{
		const vertex_t *v = corners[i];
		const bool set = ceiling ? v->ceilingzset : v->floorzset;
		any |= set;
		// One set corner is enough to tilt the plane; the others fall back to the sector's level
		// height. With a floor at 0 and one vertex at 64, the heights are 0, 0 and 64.
		points[i] = Point(v->x, v->y, set ? (ceiling ? v->ceilingz : v->floorz) : planeheight);
	}
	// Returning before P_AddSlope keeps unused records off the level's list and uses up no id.
	if (!any)
		return nullptr;
	pslope_t *slope = P_AddSlope(0);
	P_ReconfigureViaVertexes(slope, points[0], points[1], points[2]);
	return slope;
}

void SpawnVertexHeightSlopes()
{
	for (std::size_t i = 0; i < numsectors; i++)
	{
		sector_t *sector = &sectors[i];
		if (sector->linecount != 3)
			continue;
		const auto corners = TriangleCorners(sector);
		if (pslope_t *floor = VertexHeightSlope(corners, false, sector->floorheight))
		{
			sector->f_slope = floor;
			sector->planeslopes = 1;
		}
		if (pslope_t *ceiling = VertexHeightSlope(corners, true, sector->ceilingheight))
		{
			sector->c_slope = ceiling;
			sector->planeslopes = 1;
		}
	}
}

// ------------------------------------------------------------------ pass 2: special 704

void StartVertexSlopeThinker(pslope_t *slope, const std::array<const mapthing_t *, 3> &things,
	const std::array<vector3_t, 3> &points)
{
	// Filled completely or not used: a corner without its control line returns before the thinker
	// is added.
	std::array<sector_t *, 3> heightsectors;
	uint8_t relativemask = 0;
	for (std::size_t i = 0; i < 3; i++)
	{
		// The vertex thing's tid doubles as the tag of the 799 line whose front sector drives that
		// corner.
		const int32_t control = Tag_FindLineSpecial(799, things[i]->tid);
		if (control < 0 || !lines[control].frontsector)
			return; // the slope stays fixed
		heightsectors[i] = lines[control].frontsector;
		// If corners 0 and 2 are relative, the mask is 1 + 4 = 5.
		if (lines[control].args[0])
			relativemask |= static_cast<uint8_t>(1u << i);
	}
	P_AddDynVertexSlopeThinker(slope, heightsectors.data(), points.data(), relativemask);
}

void SpawnViaMapthings(line_t *line, bool fromnetsave)
{
	pslope_t **target;
	sector_t *sector;
	switch (line->args[0])
	{
	case 0:
		sector = line->frontsector;
		target = &sector->f_slope;
		break;
	case 1:
		sector = line->frontsector;
		target = &sector->c_slope;
		break;
	case 2:
		if (!line->backsector)
			return;
		sector = line->backsector;
		target = &sector->f_slope;
		break;
	default: return;
	}
	if (!sector)
		return;
	// The mask keeps SL_NOPHYSICS and SL_DYNAMIC, the two bits a slope record knows.
	pslope_t *slope = P_AddSlope(static_cast<uint8_t>(line->args[4] & 3));

	std::array<const mapthing_t *, 3> things{};
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		const mapthing_t *mt = &mapthings[i];
		if (mt->type != 750)
			continue;
		// A thing fills one free slot at most, and the first match in map order wins. If two
		// arguments name the same tid, the second slot needs a second thing with that tid.
		for (std::size_t v = 0; v < 3; v++)
			if (!things[v] && mt->tid == line->args[1 + v])
			{
				things[v] = mt;
				break;
			}
	}

	std::array<vector3_t, 3> points;
	for (std::size_t v = 0; v < 3; v++)
	{
		if (!things[v])
			I_Error("MakeViaMapthings: Slope vertex %s (for linedef tag %d) not found!", sizeu1(v), line->args[1]);
		points[v] = ThingPoint(things[v]);
		// Unless args[0] is set, z is relative to the floor: 32 above a floor at 64 becomes 96.
		// The sector's level floorheight is used, so slopes made earlier don't change the result.
		if (things[v]->args[0] == 0)
			if (const sector_t *under = SectorAt(points[v].x, points[v].y))
				points[v].z = FixedWrapAdd(points[v].z, under->floorheight);
	}
	P_ReconfigureViaVertexes(slope, points[0], points[1], points[2]);
	// When restoring a netsave the record still gets its SL_DYNAMIC flag; only the thinker is left
	// out.
	if (!fromnetsave && (line->args[4] & SL_DYNAMIC))
		StartVertexSlopeThinker(slope, things, points);

	*target = slope;
	sector->planeslopes = 1;
}

// ------------------------------------------------------------------ pass 2: special 700

struct LineSide
{
	// sector receives the slope; other supplies the height the plane must reach at the line.
	sector_t *sector, *other;
	// origin lies extent away from the line's middle, inside the sloped side, and d points from
	// there back to the line.
	vector2_t origin, d;
	fixed16_t extent;
	int32_t planebase; // dynamic thinker plane of the floor; the ceiling is one more
};

void MakeLineSlope(line_t *line, const LineSide &side, const vector2_t &middle, bool ceiling, bool fromnetsave)
{
	// h0 is the height at the far side, h1 the height at the line. For a floor at 0 beside one at
	// 64 with an extent of 128, zdelta is 0.5 and the plane reaches 64 at the line.
	const fixed16_t h0 = ceiling ? side.sector->ceilingheight : side.sector->floorheight;
	const fixed16_t h1 = ceiling ? side.other->ceilingheight : side.other->floorheight;
	pslope_t *slope = P_AddSlope(static_cast<uint8_t>(line->args[2] & 3));
	slope->o = Point(side.origin.x, side.origin.y, h0);
	slope->d = side.d;
	slope->zdelta = FixedDiv(FixedWrapSub(h1, h0), side.extent);
	(ceiling ? side.sector->c_slope : side.sector->f_slope) = slope;

	// P_GetSlopeZAt reads o, d and zdelta, so this range can only be taken once those are set.
	slope->minz = INT32_MAX;
	slope->maxz = INT32_MIN;
	for (std::size_t i = 0; i < side.sector->linecount; i++)
	{
		const vertex_t *v = side.sector->lines[i]->v1;
		const fixed16_t z = P_GetSlopeZAt(slope, v->x, v->y);
		slope->minz = std::min(slope->minz, z);
		slope->maxz = std::max(slope->maxz, z);
	}
	// This is the angle of (extent, h0 - h1), so a plane rising towards the line gets an angle
	// below zero: (128, -64) is about -26.6 degrees.
	slope->zangle = R_PointToAngle2(0, h1, side.extent, h0);
	// Points from the line to the origin, opposite to d; P_CalculateSlopeNormal below needs zangle
	// and d in place.
	slope->xydirection = R_PointToAngle2(middle.x, middle.y, side.origin.x, side.origin.y);
	P_CalculateSlopeNormal(slope);

	// planebase is 0 for the front and 2 for the back, so a back ceiling becomes plane 3.
	if (!fromnetsave && (line->args[2] & SL_DYNAMIC))
		P_AddDynLineSlopeThinker(slope, side.planebase + (ceiling ? 1 : 0), line, side.extent);
}

// Both planes of one side that the line asks for (value 1 front, 2 back).
bool SpawnLineSide(line_t *line, LineSide side, const vector2_t &middle, const vector2_t &normal, int32_t which,
	bool fromnetsave)
{
	side.sector->planeslopes = 1;
	side.extent = GetExtent(side.sector, line);
	// A negative extent means the sector has no line besides this one. Returning false also stops
	// the caller from doing the other side and the copying.
	if (side.extent < 0)
	{
		CONS_Printf("line_SpawnViaLine failed to get %s extent on line number %i\n",
			which == 1 ? "frontsector" : "backsector", static_cast<int>(LineNumber(line)));
		return false;
	}
	// A line from (0, 0) to (0, 128) has normal (1, 0) and middle (0, 64). With an extent of 256
	// the front origin is (256, 64) and d is (-1, 0); the back origin is (-256, 64) and d is (1,
	// 0). sign is a plain integer, not a fixed-point value.
	const fixed16_t sign = which == 1 ? 1 : -1;
	side.origin = {FixedWrapAdd(middle.x, sign * FixedMul(side.extent, normal.x)),
		FixedWrapAdd(middle.y, -sign * FixedMul(side.extent, normal.y))};
	side.d = {-sign * normal.x, sign * normal.y};
	if (line->args[0] == which)
		MakeLineSlope(line, side, middle, false, fromnetsave);
	if (line->args[1] == which)
		MakeLineSlope(line, side, middle, true, fromnetsave);
	return true;
}

void CopyToOtherSide(line_t *line, int32_t selector, pslope_t *sector_t::*plane)
{
	// selector names the side that was sloped, and the opposite side receives the same record, not
	// a duplicate. Any selector but 1 or 2 copies nothing.
	sector_t *front = line->frontsector, *back = line->backsector;
	if (selector == 1 && !(back->*plane))
		back->*plane = front->*plane;
	else if (selector == 2 && !(front->*plane))
		front->*plane = back->*plane;
}

void SpawnViaLine(line_t *line, bool fromnetsave)
{
	const auto asks = [line](int32_t which) { return line->args[0] == which || line->args[1] == which; };
	if (!asks(1) && !asks(2))
	{
		CONS_Printf("line_SpawnViaLine: Slope special with nothing to do.\n");
		return;
	}
	if (!line->frontsector || !line->backsector)
	{
		CONS_Debug(DBG_SETUP, "line_SpawnViaLine: Slope special used on a line without two sides. (line number %i)\n",
			static_cast<int>(LineNumber(line)));
		return;
	}

	const fixed16_t len = R_PointToDist2(0, 0, line->dx, line->dy);
	// Holds (dy, dx) without a sign change; SpawnLineSide negates y when it uses it.
	const vector2_t normal = {FixedDiv(line->dy, len), FixedDiv(line->dx, len)};
	// The difference is taken in 64 bits because a line from -30000 to 30000 spans 60000 units,
	// more than a 16.16 value can hold.
	const vector2_t middle = {
		static_cast<fixed16_t>(line->v1->x + (static_cast<int64_t>(line->v2->x) - line->v1->x) / 2),
		static_cast<fixed16_t>(line->v1->y + (static_cast<int64_t>(line->v2->y) - line->v1->y) / 2)};

	const bool front = asks(1), back = asks(2);
	if (front &&
		!SpawnLineSide(line, {line->frontsector, line->backsector, {}, {}, 0, 0}, middle, normal, 1, fromnetsave))
		return;
	if (back &&
		!SpawnLineSide(line, {line->backsector, line->frontsector, {}, {}, 0, 2}, middle, normal, 2, fromnetsave))
		return;

	// Runs after both sides are done, so a plane that the line itself gave the other side is kept.
	if (line->args[2] & 4)
	{
		CopyToOtherSide(line, line->args[0], &sector_t::f_slope);
		CopyToOtherSide(line, line->args[1], &sector_t::c_slope);
		if (back)
			MarkWithTargets(line->frontsector);
		if (front)
			MarkWithTargets(line->backsector);
	}
}

// ------------------------------------------------------------------ pass 3: anchors

struct anchortable_t
{
	// The three arrays run in parallel: index i describes one anchor in each of them.
	mapthing_t **things;
	const vertex_t **vertices;
	// Measured from where the anchor stood before it was snapped to its vertex.
	fixed16_t *distances;
	// Entries filled so far, which can stay below the allocated size.
	std::size_t count;
};

// The floor (777) and ceiling (778) anchors of the map, gathered for one pass.
struct anchors_t
{
	anchortable_t floor, ceiling;
};

// The absolute height in whole units of an anchor placed height units above
// the floor, or below the ceiling when flipped.
int16_t anchor_height(const mapthing_t *thing, const sector_t *sector)
{
	// With a floor at 64, a z of 16 gives 80; flipped under a ceiling at 256 it gives 240. The
	// plane is sampled at the thing's own position, through a slope if the sector already has one,
	// and fractions are dropped.
	const fixed16_t x = thing->x * FRACUNIT, y = thing->y * FRACUNIT;
	if (thing->options & MTF_OBJECTFLIP)
		return static_cast<int16_t>(FixedInt(P_GetSectorCeilingZAt(sector, x, y)) - thing->z);
	return static_cast<int16_t>(FixedInt(P_GetSectorFloorZAt(sector, x, y)) + thing->z);
}

anchortable_t NewAnchorTable(std::size_t count)
{
	// The parameter is only the capacity; the table's own count starts at 0 and grows in
	// AddAnchor. With no anchors the arrays stay null.
	anchortable_t table{};
	if (!count)
		return table;
	table.things = static_cast<mapthing_t **>(Z_Calloc(count * sizeof(mapthing_t *), ZT_LEVEL, nullptr));
	table.vertices = static_cast<const vertex_t **>(Z_Calloc(count * sizeof(vertex_t *), ZT_LEVEL, nullptr));
	table.distances = static_cast<fixed16_t *>(Z_Calloc(count * sizeof(fixed16_t), ZT_LEVEL, nullptr));
	return table;
}

// Snaps an anchor onto the nearest corner of the sector it stands in.
void AddAnchor(anchortable_t &table, mapthing_t *thing)
{
	const fixed16_t x = thing->x * FRACUNIT, y = thing->y * FRACUNIT;
	sector_t *sector = SectorAt(x, y);
	const vertex_t *nearest = nullptr;
	fixed16_t best = 0;
	for (std::size_t i = 0; sector && i < sector->linecount; i++)
		for (const vertex_t *v : {sector->lines[i]->v1, sector->lines[i]->v2})
		{
			const fixed16_t distance = FixedHypot(FixedWrapSub(v->x, x), FixedWrapSub(v->y, y));
			// The strict comparison keeps the first corner found when two are equally near.
			if (!nearest || distance < best)
			{
				nearest = v;
				best = distance;
			}
		}
	if (!nearest)
		return; // an anchor outside every sector's corners snaps to nothing
	// The thing itself is rewritten. x and y must move first because anchor_height samples the
	// plane there. z turns from an offset into an absolute height, so running this twice on one
	// thing would add the floor height again.
	thing->x = static_cast<int16_t>(FixedInt(nearest->x));
	thing->y = static_cast<int16_t>(FixedInt(nearest->y));
	thing->z = anchor_height(thing, sector);
	table.things[table.count] = thing;
	table.vertices[table.count] = nearest;
	table.distances[table.count] = best;
	table.count++;
}

anchors_t CollectAnchors()
{
	std::size_t floors = 0, ceilings = 0;
	// Counting first sizes both tables for the worst case; anchors that snap to nothing leave
	// spare slots at the end.
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		floors += mapthings[i].type == 777;
		ceilings += mapthings[i].type == 778;
	}
	anchors_t anchors = {NewAnchorTable(floors), NewAnchorTable(ceilings)};
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		if (mapthings[i].type == 777)
			AddAnchor(anchors.floor, &mapthings[i]);
		else if (mapthings[i].type == 778)
			AddAnchor(anchors.ceiling, &mapthings[i]);
	}
	return anchors;
}

// Keeps the three closest distinct anchors of the group on the sector's corners.
void get_sector_anchors(mapthing_t *best[3], fixed16_t dist[3], const anchortable_t &list, int32_t group,
	const sector_t *sector)
{
	// best and dist come in from the caller and stay sorted nearest first, so results build up
	// over several sectors. Distances 5, 8, 3 and then 4 leave 3, 4, 5.
	for (std::size_t i = 0; i < sector->linecount; i++)
		for (const vertex_t *v : {sector->lines[i]->v1, sector->lines[i]->v2})
			for (std::size_t j = 0; j < list.count; j++)
			{
				if (list.vertices[j] != v || list.things[j]->args[0] != group)
					continue;
				mapthing_t *anchor = list.things[j];
				const fixed16_t c = list.distances[j];
				// A corner shared by two lines is visited twice, so the same anchor comes round
				// again. It cannot beat its own stored distance here, but without the pointer
				// checks below it could also take the next slot.
				if (c < dist[0])
				{
					best[2] = best[1], dist[2] = dist[1];
					best[1] = best[0], dist[1] = dist[0];
					best[0] = anchor, dist[0] = c;
				}
				else if (best[0] == anchor)
					continue;
				else if (c < dist[1])
				{
					best[2] = best[1], dist[2] = dist[1];
					best[1] = anchor, dist[1] = c;
				}
				else if (best[1] != anchor && c < dist[2])
				{
					best[2] = anchor, dist[2] = c;
				}
			}
}

pslope_t *new_vertex_slope(mapthing_t *const anchors[3], int32_t flags)
{
	pslope_t *slope = P_AddSlope(static_cast<uint8_t>(flags & 3));
	P_ReconfigureViaVertexes(slope, ThingPoint(anchors[0]), ThingPoint(anchors[1]), ThingPoint(anchors[2]));
	return slope;
}

[[noreturn]] void MissingAnchors(const sector_t *sector, int32_t group, mapthing_t *best[3])
{
	// Slots fill from the front, so the last one in use gives the count; with three found this is
	// never reached.
	const int found = best[1] ? 2 : best[0] ? 1 : 0;
	if (sector->numattached)
	{
		CONS_Printf("\nSearched for anchors in sectors...\n\n");
		for (std::size_t i = 0; i < sector->numattached; i++)
			CONS_Printf("#%s\n", sizeu1(sector->attached[i]));
		I_Error("(Control Sector #%s) Slope requires anchors (with group ID %d) near 3 of its target sectors' vertices "
				"(%d found)\n\nCheck the log to see which sectors were searched.",
			sizeu1(static_cast<std::size_t>(sector - sectors)), group, found);
	}
	I_Error("(Sector #%s) Slope requires anchors (with group ID %d) near 3 of its vertices (%d found)",
		sizeu1(static_cast<std::size_t>(sector - sectors)), group, found);
}

void slope_sector(pslope_t **slopeout, pslope_t **otherout, sector_t *sector, int32_t flags, const anchortable_t &list,
	int32_t group)
{
	// Counts the whole map's anchors of this kind, before any group is looked at.
	if (list.count < 3)
		I_Error("At least three slope anchors are required to make a slope.");
	mapthing_t *best[3] = {};
	fixed16_t dist[3] = {kNoDistance, kNoDistance, kNoDistance};
	// A control sector is searched through the sectors it is attached to, and its own corners are
	// ignored.
	if (sector->numattached)
		for (std::size_t i = 0; i < sector->numattached; i++)
			get_sector_anchors(best, dist, list, group, &sectors[sector->attached[i]]);
	else
		get_sector_anchors(best, dist, list, group, sector);
	// dist[2] leaves its starting value only when three different anchors were found.
	if (dist[2] == kNoDistance)
		MissingAnchors(sector, group, best);

	*slopeout = new_vertex_slope(best, flags);
	// Bit 8 also builds the opposite plane. It works on copies because the anchors in the table
	// serve other sectors too and must keep their flags and heights.
	if (flags & 8)
	{
		mapthing_t *copies[3];
		for (std::size_t i = 0; i < 3; i++)
		{
			copies[i] = static_cast<mapthing_t *>(Z_Malloc(sizeof(mapthing_t), ZT_LEVEL, nullptr));
			*copies[i] = *best[i];
			copies[i]->options ^= MTF_OBJECTFLIP;
			copies[i]->z = anchor_height(copies[i], sector);
		}
		*otherout = new_vertex_slope(copies, flags);
	}
	sector->planeslopes = 1;
}

void SlopeFromAnchors(const anchors_t &anchors, sector_t *sector, int32_t flags, int32_t planes, int32_t group)
{
	// With both planes requested, each has its own anchors. Left set, bit 8 would make the
	// ceiling's call replace the floor slope just made.
	if (planes == 3)
		flags &= ~8;
	if (planes & 1)
		slope_sector(&sector->f_slope, &sector->c_slope, sector, flags, anchors.floor, group);
	if (planes & 2)
		slope_sector(&sector->c_slope, &sector->f_slope, sector, flags, anchors.ceiling, group);
}

void SpawnAnchorSlopes()
{
	// Collected once for both loops, because snapping rewrites the things.
	const anchors_t anchors = CollectAnchors();
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t *line = &lines[i];
		if (line->special != 777)
			continue;
		const int32_t planes = line->args[0] & 3;
		if (!planes)
		{
			CONS_Alert(ALERT_WARNING, "Slope anchor linedef %s has no planes set.\n", sizeu1(i));
			continue;
		}
		const int32_t flags = line->args[1];
		// Bit 4 selects the back sector; a line without that side is skipped.
		sector_t *sector = (flags & 4) ? line->backsector : line->frontsector;
		if (!sector)
			continue;
		SlopeFromAnchors(anchors, sector, flags, planes, line->args[2]);
	}
	// Runs after the lines, so a sector's own action replaces an anchor slope that a line gave the
	// same plane.
	for (std::size_t i = 0; i < numsectors; i++)
	{
		sector_t *sector = &sectors[i];
		if (sector->action != 777)
			continue;
		const int32_t planes = sector->args[0] & 3;
		if (!planes)
		{
			CONS_Alert(ALERT_WARNING, "Slope anchor sector %s has no planes set.\n", sizeu1(i));
			continue;
		}
		// Bit 4 chooses a line's side and has no use for a sector, so it is dropped.
		SlopeFromAnchors(anchors, sector, sector->args[1] & ~4, planes, sector->args[2]);
	}
}

// ------------------------------------------------------------------ pass 4: copies

// The plane of the first sector of the tag that has one, or null.
pslope_t *TaggedPlane(int32_t tag, pslope_t *sector_t::*plane)
{
	int32_t s;
	// A negative sector number ends the iteration.
	for (std::size_t n = 0; (s = Tag_Iterate_Sectors(static_cast<mtag_t>(tag), n)) >= 0; n++)
		if (sectors[s].*plane)
			return sectors[s].*plane;
	return nullptr;
}

// Fills an empty plane from a tag; true when it gained one.
bool TakeTaggedPlane(sector_t *sector, int32_t tag, pslope_t *sector_t::*plane)
{
	// Tag 0 means no copy was asked for, and a plane that is already set wins over the tag.
	if (!tag || sector->*plane)
		return false;
	sector->*plane = TaggedPlane(tag, plane);
	return sector->*plane != nullptr;
}

} // namespace

fixed16_t GetExtent(const sector_t *sector, const line_t *line)
{
	// Measured distances are never negative, so a result below zero can only mean there was no
	// other line.
	fixed16_t extent = -FRACUNIT;
	for (std::size_t i = 0; i < sector->linecount; i++)
	{
		const line_t *other = sector->lines[i];
		// Skipping the line itself is what keeps that case apart from a real extent; neighbouring
		// lines still contribute 0 at the vertices they share with it.
		if (other == line)
			continue;
		for (const vertex_t *v : {other->v1, other->v2})
		{
			vertex_t closest{};
			P_ClosestPointOnLine(v->x, v->y, line, &closest);
			extent = std::max(extent, R_PointToDist2(v->x, v->y, closest.x, closest.y));
		}
	}
	return extent;
}

void P_CopySectorSlope(line_t *line)
{
	sector_t *front = line->frontsector, *back = line->backsector;
	// Cleared before anything else, so the line counts as handled even when it has no front
	// sector.
	line->special = 0;
	if (!front)
		return;
	// Tags come before the side-to-side copies, so a plane just fetched for one side can be passed
	// on to the other.
	bool frontgained = TakeTaggedPlane(front, line->args[0], &sector_t::f_slope);
	frontgained |= TakeTaggedPlane(front, line->args[1], &sector_t::c_slope);
	if (back)
	{
		bool backgained = TakeTaggedPlane(back, line->args[2], &sector_t::f_slope);
		backgained |= TakeTaggedPlane(back, line->args[3], &sector_t::c_slope);
		const int32_t flags = line->args[4];
		// Each step sees the result of the one before. With bits 1 and 2 both set, whichever side
		// has a floor slope gives it to the other, and two existing slopes stay as they are.
		if ((flags & 1) && !back->f_slope)
			back->f_slope = front->f_slope;
		if ((flags & 2) && !front->f_slope)
			front->f_slope = back->f_slope;
		if ((flags & 4) && !back->c_slope)
			back->c_slope = front->c_slope;
		if ((flags & 8) && !front->c_slope)
			front->c_slope = back->c_slope;
		// The copy bits mark the sector whether or not a plane actually arrived.
		frontgained |= (flags & (2 | 8)) != 0;
		if (backgained || (flags & (1 | 4)))
			MarkWithTargets(back);
	}
	if (frontgained)
		MarkWithTargets(front);
}

void P_SpawnSlopes(bool fromnetsave)
{
	SpawnVertexHeightSlopes();
	// 704 and 700 share one loop, so when two lines set the same plane the higher line number
	// wins.
	for (std::size_t i = 0; i < numlines; i++)
	{
		if (lines[i].special == 704)
			SpawnViaMapthings(&lines[i], fromnetsave);
		else if (lines[i].special == 700)
			SpawnViaLine(&lines[i], fromnetsave);
	}
	SpawnAnchorSlopes();
	// Copies run in line order: a line can pick up a plane that an earlier 720 line copied, but
	// not one that a later line will copy.
	for (std::size_t i = 0; i < numlines; i++)
		if (lines[i].special == 720)
			P_CopySectorSlope(&lines[i]);
}
