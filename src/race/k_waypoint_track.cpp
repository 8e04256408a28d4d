// What the waypoint set-up learns of the track around the route: its
// complexity rating, and the heights and radii of a converted map's waypoints.
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/finally.h"
#include "info/info.h"
#include "kart/k_terrain.h"
#include "math/m_bbox.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_waypoint.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

// The turns of a route must add more than 5000 points, and make up for its sneaker sets, before
// the rating rises above zero.
constexpr int32_t kComplexityStart = -5000;
constexpr int32_t kSneakerSetPenalty = 1250;
// Shifting a fixed-point coordinate by this gives its blockmap block, 128 map units wide.
constexpr int32_t kBlockShift = FRACBITS + 7;

// Riser thing options: the riser's own angle must match the waypoint's; the
// height hangs from the ceiling; the riser's own height is taken.
constexpr uint16_t kRiserMatchAngle = 4, kRiserCeiling = 2, kRiserOwnHeight = 8;
// A waypoint thing's option: its height is measured from the ceiling.
constexpr uint16_t kThingFromCeiling = 2;

void SetupDebug(const std::string &line)
{
	CONS_Debug(DBG_SETUP, "%s", line.c_str());
}

// The waypoint whose surroundings the near-wall test measures from.
fixed16_t g_track_wp_x = 0, g_track_wp_y = 0;

// The block iterator passes nothing but the line, so the point to measure from comes from the two
// globals above. TurnComplexity must set them before it calls WallNear.
int32_t TrackWaypointNearOffroad(line_t *line)
{
	vertex_t closest{};
	P_ClosestPointOnLine(g_track_wp_x, g_track_wp_y, line, &closest);
	const fixed16_t distance = R_PointToDist2(g_track_wp_x, g_track_wp_y, closest.x, closest.y);
	// Three player widths at the map's scale: a player radius of 16 units would give a reach of 96
	// at scale 1.
	const fixed16_t reach = 3 * FixedMul(2 * mobjinfo[MT_PLAYER].radius, mapobjectscale);
	if (distance > reach)
		return BMIT_CONTINUE;
	if (!(line->flags & ML_TWOSIDED) || (line->flags & (ML_IMPASSABLE | ML_BLOCKPLAYERS | ML_MIDSOLID)))
		return BMIT_ABORT; // a wall
	// An open line is judged by the sector across it from the waypoint, so the waypoint's own side
	// has to be found first.
	const bool front = P_PointOnLineSide(g_track_wp_x, g_track_wp_y, line) == 0;
	const sector_t *far = front ? line->backsector : line->frontsector;
	if (far && (far->damagetype == SD_DEATHPIT || far->damagetype == SD_INSTAKILL))
		return BMIT_STOP;
	return BMIT_CONTINUE;
}

// The offset is taken in 64 bits, and a coordinate below the blockmap's origin falls into block 0.
int32_t BlockOf(fixed16_t coordinate, fixed16_t origin)
{
	const int64_t offset = static_cast<int64_t>(coordinate) - origin;
	return std::max<int32_t>(0, static_cast<int32_t>(offset >> kBlockShift));
}

// Whether a wall stands near the probe point.
bool WallNear(fixed16_t x, fixed16_t y)
{
	// The iterator marks lines with this number so that one crossing several blocks is tested
	// once. Without a new number, lines met by the previous probe would be passed over.
	validcount++;
	// The probe point only selects which blocks are searched, those within 64 units of it. How
	// near a line is gets measured from the waypoint, in the callback.
	const fixed16_t margin = 64 * FRACUNIT;
	const int32_t xl = BlockOf(x - margin, bmaporgx), xh = BlockOf(x + margin, bmaporgx);
	const int32_t yl = BlockOf(y - margin, bmaporgy), yh = BlockOf(y + margin, bmaporgy);
	for (int32_t bx = xl; bx <= xh; bx++)
		for (int32_t by = yl; by <= yh; by++)
			if (!P_BlockLinesIterator(bx, by, TrackWaypointNearOffroad))
				return true;
	return false;
}

fixed16_t Degrees(int32_t degrees)
{
	return degrees * FRACUNIT;
}

double Shown(fixed16_t value)
{
	return static_cast<double>(value) / FRACUNIT;
}

// The rating one turn adds: how sharp it is against how wide and long the
// route is there and how close its walls stand.
int32_t TurnComplexity(const waypoint_t *prevwp, const waypoint_t *midwp, const waypoint_t *nextwp)
{
	const int32_t id = K_GetWaypointID(midwp);
	// All three waypoints must be spawnpoints for the turn to count; otherwise it adds nothing.
	if (!K_GetWaypointIsSpawnpoint(prevwp) || !K_GetWaypointIsSpawnpoint(midwp) || !K_GetWaypointIsSpawnpoint(nextwp))
	{
		SetupDebug(fmt::format("TURN [{}]: skipped\n", id));
		return 0;
	}
	const mobj_t *prev = prevwp->mobj, *mid = midwp->mobj, *next = nextwp->mobj;
	const fixed16_t dist1 = R_PointToDist2(prev->x, prev->y, mid->x, mid->y);
	const fixed16_t dist2 = R_PointToDist2(mid->x, mid->y, next->x, next->y);
	const binangle_t a1 = R_PointToAngle2(prev->x, prev->y, mid->x, mid->y);
	const binangle_t a2 = R_PointToAngle2(mid->x, mid->y, next->x, next->y);
	// The horizontal length of a leg serves as the x axis and height as y, so these angles are the
	// climb or fall of each leg.
	const binangle_t s1 = R_PointToAngle2(0, prev->z, dist1, mid->z);
	const binangle_t s2 = R_PointToAngle2(0, mid->z, dist2, next->z);

	const fixed16_t k = 384 * mapobjectscale;
	const int64_t radiussum = static_cast<int64_t>(prev->radius) + mid->radius + next->radius;
	// Summed in 64 bits because three radii can overflow 32, and kept at 1 or more since it is a
	// divisor.
	const fixed16_t avgradius = static_cast<fixed16_t>(std::max<int64_t>(radiussum / 3, 1));
	// Halves the distance of the ratio from 1, which softens the effect of width. At map scale 1
	// an average radius of 192 gives a ratio of 2 and r of 1.5, while 768 gives 0.5 and 0.75.
	fixed16_t r = (FixedDiv(k, avgradius) - FRACUNIT) / 2 + FRACUNIT;
	// Short legs raise the factor: two legs of 1536 units in all give 0.25 at map scale 1.
	fixed16_t d = FixedDiv(k, std::max<fixed16_t>(dist1 + dist2, 1));
	fixed16_t w = FRACUNIT;
	const fixed16_t turn = AngleFixed(AngleDelta(a1, a2));
	fixed16_t delta;
	// A nearly straight stretch takes points away, and inverting d and r makes a long, wide one
	// take away more. With a turn of 4 degrees, d of 0.25 and r of 1, delta is -6, d becomes 4 and
	// the rating drops by about 24.
	if (turn < Degrees(10))
	{
		delta = turn - Degrees(10);
		d = FixedDiv(FRACUNIT, std::max<fixed16_t>(d, 1));
		r = FixedDiv(FRACUNIT, std::max<fixed16_t>(r, 1));
	}
	else
	{
		// The excess over 10 degrees is squared, so 30 degrees gives 400. Even 180 degrees gives
		// 28900, which still fits the whole part of a 16.16 number.
		delta = FixedMul(turn - Degrees(10), turn - Degrees(10));
		g_track_wp_x = mid->x;
		g_track_wp_y = mid->y;
		// The probes stand one waypoint radius to either side, at right angles to the incoming
		// leg. Each side with a wall quarters w, so walls on both leave a sixteenth.
		const binangle_t side = a1 + ANGLE_90;
		const fixed16_t ox = FixedMul(mid->radius, finecosine[side >> ANGLETOFINESHIFT]);
		const fixed16_t oy = FixedMul(mid->radius, finesine[side >> ANGLETOFINESHIFT]);
		if (WallNear(mid->x + ox, mid->y + oy))
			w /= 4;
		if (WallNear(mid->x - ox, mid->y - oy))
			w /= 4;
	}
	const fixed16_t slope = AngleFixed(AngleDelta(s1, s2));
	// A change of slope over 30 degrees adds on top of the turn, and does so on near-straight
	// stretches too. At 40 degrees it adds 40 * (10 / 10 + 1), which is 80.
	if (slope > Degrees(30))
		delta += FixedMul(slope, FixedDiv2(slope - Degrees(30), Degrees(10)) + FRACUNIT);
	const fixed16_t rdw = FixedMul(FixedMul(d, r), w);
	// Fixed-point points are cut toward zero to a whole number, for gains and losses alike.
	const int32_t added = FixedMul(delta, rdw) / FRACUNIT;
	SetupDebug(fmt::format("TURN [{}]: r: {:.2f}, d: {:.2f}, w: {:.2f}, r*d*w: {:.2f}, DELTA: {}\n", id, Shown(r),
		Shown(d), Shown(w), Shown(rdw), added));
	return added;
}

// A set of nearby sneaker panels: top, bottom, left, right.
struct complexity_sneaker_s
{
	fixed16_t bbox[4];
};

// Two boxes are near along an axis when the gap between them is under 528
// map units (overlapping boxes have a negative gap).
bool AxisMatches(int64_t setlow, int64_t sethigh, int64_t newlow, int64_t newhigh)
{
	// The distance between centres less both half lengths is the gap. At map scale 1, boxes from 0
	// to 128 and from 600 to 728 have centres 600 apart and a gap of 472, so they match.
	const int64_t seth = (sethigh - setlow) / 2, newh = (newhigh - newlow) / 2;
	const int64_t setc = (sethigh + setlow) / 2, newc = (newhigh + newlow) / 2;
	return std::llabs(setc - newc) - seth - newh < 528LL * mapobjectscale;
}

// The box widens the first set that is near on both axes, and a widened set can reach boxes it
// could not before. Sets are not joined to each other, so the count can depend on the order in
// which boxes arrive.
void AddSneakerBox(std::vector<complexity_sneaker_s> &sets, const fixed16_t *box)
{
	for (complexity_sneaker_s &set : sets)
	{
		fixed16_t *s = set.bbox;
		if (AxisMatches(s[BOXLEFT], s[BOXRIGHT], box[BOXLEFT], box[BOXRIGHT]) &&
			AxisMatches(s[BOXBOTTOM], s[BOXTOP], box[BOXBOTTOM], box[BOXTOP]))
		{
			s[BOXTOP] = std::max(s[BOXTOP], box[BOXTOP]);
			s[BOXBOTTOM] = std::min(s[BOXBOTTOM], box[BOXBOTTOM]);
			s[BOXLEFT] = std::min(s[BOXLEFT], box[BOXLEFT]);
			s[BOXRIGHT] = std::max(s[BOXRIGHT], box[BOXRIGHT]);
			return;
		}
	}
	complexity_sneaker_s set{};
	std::copy(box, box + 4, set.bbox);
	sets.push_back(set);
}

bool SneakerFlat(int32_t flatnum)
{
	const terraindef_t *terrain = K_GetTerrainForFlatNum(flatnum);
	return terrain && (terrain->flags & TRF_SNEAKERPANEL);
}

size_t CountSneakerSets()
{
	std::vector<complexity_sneaker_s> sets;
	for (size_t i = 0; i < numsectors; i++)
	{
		const sector_t &sector = sectors[i];
		if (sector.linecount == 0 || !(SneakerFlat(sector.floorpic) || SneakerFlat(sector.ceilingpic)))
			continue;
		// The box starts inside out, in the order top, bottom, left, right, so the first line
		// replaces all four sides. A sector without lines would keep these extremes, hence the
		// linecount test above.
		fixed16_t box[4] = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN};
		for (size_t l = 0; l < sector.linecount; l++)
		{
			const fixed16_t *lb = sector.lines[l]->bbox;
			box[BOXTOP] = std::max(box[BOXTOP], lb[BOXTOP]);
			box[BOXBOTTOM] = std::min(box[BOXBOTTOM], lb[BOXBOTTOM]);
			box[BOXLEFT] = std::min(box[BOXLEFT], lb[BOXLEFT]);
			box[BOXRIGHT] = std::max(box[BOXRIGHT], lb[BOXRIGHT]);
		}
		AddSneakerBox(sets, box);
	}
	// A negative number means that no map thing can stand for a panel, so the whole scan is
	// skipped.
	const int32_t panelnumber = mobjinfo[MT_SNEAKERPANEL].doomednum;
	for (size_t i = 0; panelnumber >= 0 && i < nummapthings; i++)
	{
		const mapthing_t &thing = mapthings[i];
		if (thing.type != panelnumber)
			continue;
		// Panels placed as things are sized from the map's own records, with the thing's scale and
		// the map's scale both applied.
		const fixed16_t half = FixedMul(FixedMul(mobjinfo[MT_SNEAKERPANEL].radius, thing.scale), mapobjectscale);
		const fixed16_t x = thing.x * FRACUNIT, y = thing.y * FRACUNIT;
		const fixed16_t box[4] = {y + half, y - half, x - half, x + half};
		AddSneakerBox(sets, box);
	}
	SetupDebug(fmt::format("Num sneaker panel sets: {}\n", sets.size()));
	return sets.size();
}

} // namespace

void K_ResetTrackComplexity()
{
	g_track_wp_x = g_track_wp_y = 0;
}

int32_t K_CalculateTrackComplexity()
{
	int32_t complexity = kComplexityStart;
	pathresult_t path{};
	// Frees the path on each way out, the early return included, which is why path is zeroed
	// before the guard is made.
	const yrvo::Finally freepath([&path] { K_FreePath(&path); });
	if (!K_PathfindToWaypoint(K_GetStartingWaypoint(), K_GetFinishLineWaypoint(), &path, false, false))
		return complexity;
	// Only nodes with a neighbour on both sides form a turn, so a path of two nodes adds nothing.
	// Writing i + 1 on the left avoids an unsigned wrap when numnodes is 0.
	for (size_t i = 1; i + 1 < path.numnodes; i++)
		complexity += TurnComplexity(static_cast<waypoint_t *>(path.array[i - 1].nodedata),
			static_cast<waypoint_t *>(path.array[i].nodedata), static_cast<waypoint_t *>(path.array[i + 1].nodedata));
	// The cast keeps the product signed. Three sets take off 3750.
	complexity -= kSneakerSetPenalty * static_cast<int32_t>(CountSneakerSets());
	CONS_Debug(DBG_SETUP, " ** MAP COMPLEXITY: %d\n", complexity);
	return complexity;
}

// ------------------------------------------------------------------ risers and anchors

namespace
{

// The height a riser gives a waypoint at (x, y) of its sector.
fixed16_t RiserHeight(const mobj_t *riser, const sector_t *sector, fixed16_t x, fixed16_t y)
{
	const uint16_t options = riser->spawnpoint ? riser->spawnpoint->options : 0;
	// This option is tested first, so it wins when the ceiling option is set as well.
	if (options & kRiserOwnHeight)
		return riser->z;
	if (options & kRiserCeiling)
	{
		fixed16_t z = P_GetSectorCeilingZAt(sector, x, y);
		// Finds the lowest underside that is still above the riser. With the ceiling at 512, the
		// riser at 100 and undersides at 80 and 300, the result is 300.
		for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			const fixed16_t bottom = P_GetFFloorBottomZAt(rover, x, y);
			if (bottom > riser->z && bottom < z)
				z = bottom;
		}
		return z;
	}
	fixed16_t z = P_GetSectorFloorZAt(sector, x, y);
	// The mirror case: the highest top strictly below the riser, or the sector's floor if there is
	// none.
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		const fixed16_t top = P_GetFFloorTopZAt(rover, x, y);
		if (top < riser->z && top > z)
			z = top;
	}
	return z;
}

// The first riser that fits in the sector's list is used. One without the angle option fits any
// waypoint there, and so does a pair in which either side lacks a map thing to compare.
const mobj_t *RiserFor(const mobj_t *waypoint, const sector_t *sector)
{
	for (const mobj_t *mo = sector->thinglist; mo; mo = mo->snext)
	{
		if (mo->type != MT_WAYPOINT_RISER)
			continue;
		const mapthing_t *riser = mo->spawnpoint;
		if (riser && (riser->options & kRiserMatchAngle) && waypoint->spawnpoint &&
			riser->angle != waypoint->spawnpoint->angle)
			continue;
		return mo;
	}
	return nullptr;
}

void RaiseWaypoint(mobj_t *waypoint)
{
	if (!waypoint->subsector || !waypoint->subsector->sector)
		return;
	const sector_t *sector = waypoint->subsector->sector;
	const mobj_t *riser = RiserFor(waypoint, sector);
	if (!riser)
		return;
	const fixed16_t z = RiserHeight(riser, sector, waypoint->x, waypoint->y);
	// The old height is set too, so that the change is not taken for movement since the last tic.
	waypoint->z = waypoint->old_z = z;
	if (mapthing_t *thing = waypoint->spawnpoint)
	{
		const bool fromceiling = thing->options & kThingFromCeiling;
		// The map thing is kept in step, in whole units from its own reference plane. With the
		// floor at 64 and the ceiling at 512, a height of 192 is stored as 128, or as 320 when
		// measured from the ceiling.
		thing->z = static_cast<int16_t>((fromceiling ? waypoint->ceilingz - z : z - waypoint->floorz) >> FRACBITS);
	}
}

// The map thing's angle acts as a tag that ties waypoints to an anchor, and the radius becomes the
// flat distance between them. If two anchors share an angle, the later one in the thinker list
// decides.
void AnchorWaypoints(const mobj_t *anchor)
{
	if (!anchor->spawnpoint)
		return;
	for (mobj_t *waypoint = waypointcap; waypoint; waypoint = waypoint->tracer)
	{
		if (P_MobjWasRemoved(waypoint) || waypoint->type != MT_WAYPOINT || !waypoint->spawnpoint ||
			waypoint->spawnpoint->angle != anchor->spawnpoint->angle)
			continue;
		waypoint->radius = R_PointToDist2(anchor->x, anchor->y, waypoint->x, waypoint->y);
		waypoint->spawnpoint->args[1] = waypoint->radius >> FRACBITS;
	}
}

} // namespace

// The first pass writes only heights and the second only radii, from positions on the plane, so
// neither needs the other's result.
void K_AdjustWaypointsParameters()
{
	for (mobj_t *waypoint = waypointcap; waypoint; waypoint = waypoint->tracer)
		if (!P_MobjWasRemoved(waypoint) && waypoint->type == MT_WAYPOINT)
			RaiseWaypoint(waypoint);
	// The thinker list is a ring whose head is not an object, so the walk ends on coming back to
	// it.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<const mobj_t *>(th);
		if (!P_MobjWasRemoved(mo) && mo->type == MT_WAYPOINT_ANCHOR)
			AnchorWaypoints(mo);
	}
}
