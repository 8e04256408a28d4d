// "debugwaypoints": a beacon on every waypoint object, coloured by what the
// graph makes of it, and crawling dashed lines along its links.
#include <strings.h>

#include <cstdlib>

#include "console/cvar_table.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "math/m_fixed.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "race/k_waypoint.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{

// The search ignores case and starts at index 1, which leaves 0 free to mean that no colour has
// this name.
uint16_t ColorNamed(const char *name)
{
	for (int32_t i = 1; i < numskincolors; i++)
		if (strcasecmp(skincolors[i].name, name) == 0)
			return static_cast<uint16_t>(i);
	return 0;
}

// Returns null when the object is gone after the spawn or after the state change, so callers must
// test the result before they write to it.
mobj_t *Beacon(const mobj_t *at, int32_t state, const char *colour)
{
	mobj_t *beacon = P_SpawnMobj(at->x, at->y, at->z, MT_SPARK);
	if (P_MobjWasRemoved(beacon))
		return nullptr;
	P_SetMobjState(beacon, state);
	if (P_MobjWasRemoved(beacon))
		return nullptr;
	// The state gets a single tic and nothing keeps hold of the beacon, so the whole picture is
	// spawned afresh on each call instead of being moved or recoloured.
	beacon->tics = 1;
	beacon->color = ColorNamed(colour);
	beacon->colorized = 1;
	return beacon;
}

const char *LineColour(const waypoint_t *from, const waypoint_t *to)
{
	static const char *const kByID[] = {"Red", "Blue", "Orange", "Pink", "Dream", "Cyan", "White"};
	if (P_MobjWasRemoved(from->mobj))
		return "Blue";
	if (!K_GetWaypointIsEnabled(from) || !K_GetWaypointIsEnabled(to))
		return "Black";
	const int32_t id = K_GetWaypointID(from);
	// The second remainder keeps the index within 0 to 6 for a negative ID: -1 gives -1, then 6,
	// which is White, while 8 gives 1, which is Blue.
	return kByID[((id % 7) + 7) % 7];
}

// A line of dots from one waypoint to another, dashes crawling along it.
void SpawnLine(const waypoint_t *from, const waypoint_t *to)
{
	if (P_MobjWasRemoved(from->mobj) || P_MobjWasRemoved(to->mobj))
		return;
	const mobj_t *a = from->mobj, *b = to->mobj;
	const fixed16_t distance = FixedHypot(FixedHypot(b->x - a->x, b->y - a->y), b->z - a->z);
	// One step per 128 map units, cut to a multiple of 16 and raised by 16, so a line holds whole
	// dash periods and never has zero steps to divide by. A link 3000 units long gives 23, then
	// 16, then 32 steps.
	const int32_t steps = (distance / (128 * FRACUNIT)) / 16 * 16 + 16;
	const char *colour = LineColour(from, to);
	for (int32_t step = 0; step < steps; step++)
	{
		// Five steps in each run of 16 get a dot. As leveltime grows by one, the same remainder
		// falls one step lower, so the dashes move from the far waypoint back towards the first.
		if ((leveltime + static_cast<uint32_t>(step)) % 16 > 4)
			continue;
		// The product is formed in 64 bits because a coordinate difference times the step can
		// exceed 32 bits.
		const int64_t x = a->x + (static_cast<int64_t>(b->x) - a->x) * step / steps;
		const int64_t y = a->y + (static_cast<int64_t>(b->y) - a->y) * step / steps;
		const int64_t z = a->z + (static_cast<int64_t>(b->z) - a->z) * step / steps;
		mobj_t *dot = P_SpawnMobj(static_cast<fixed16_t>(x), static_cast<fixed16_t>(y), static_cast<fixed16_t>(z),
			MT_SPARK);
		if (P_MobjWasRemoved(dot))
			continue;
		P_SetMobjState(dot, S_WAYPOINTORB);
		if (P_MobjWasRemoved(dot))
			continue;
		dot->tics = 1;
		dot->color = ColorNamed(colour);
		dot->colorized = 1;
		// Inverting the bits gives 15 minus the remainder tested above, so phase runs from 15 down
		// to 11. The dots of a dash thus shrink from 1/4 to 11/60 of mapobjectscale.
		const uint32_t phase = (~(static_cast<uint32_t>(step) + leveltime)) % 16;
		P_SetScale(dot, FixedMul(mapobjectscale, static_cast<fixed16_t>(phase * FRACUNIT / 15) / 4));
	}
}

const char *BeaconColour(const waypoint_t *waypoint, const waypoint_t *playernext)
{
	// The first test that holds picks the colour, so the player's next waypoint shows Grey, not
	// Green, while it is disabled.
	if (!waypoint || (waypoint->nextlinks.empty() && waypoint->prevlinks.empty()))
		return "Red";
	if (waypoint->nextlinks.empty() || waypoint->prevlinks.empty())
		return "Yellow";
	if (!K_GetWaypointIsEnabled(waypoint))
		return "Grey";
	if (waypoint == playernext)
		return "Green";
	return K_GetWaypointIsShortcut(waypoint) ? "Pink" : "Blue";
}

void ShowWaypoint(mobj_t *mo, const waypoint_t *playernext)
{
	const waypoint_t *waypoint = K_SearchWaypointHeapForMobj(mo);
	mobj_t *beacon = Beacon(mo, S_WAYPOINTORB, BeaconColour(waypoint, playernext));
	// An object with no waypoint in the heap still gets its red beacon, but it has no links to
	// draw.
	if (!beacon || !waypoint)
		return;
	const bool dangling = waypoint->nextlinks.empty() || waypoint->prevlinks.empty();
	if (dangling)
		beacon->frame = (beacon->frame & ~FF_FRAMEMASK) | 1; // a different orb
	if (!K_GetWaypointIsSpawnpoint(waypoint))
		beacon->renderflags |= RF_TRANS40;
	if (waypoint == playernext && !dangling && K_GetWaypointIsEnabled(waypoint))
	{
		mobj_t *splat = Beacon(mo, S_WAYPOINTSPLAT, "Purple");
		// A radius of 96 map units gives a splat of exactly mapobjectscale, and 192 units doubles
		// it.
		if (splat)
			P_SetScale(splat, FixedMul(mapobjectscale, mo->radius / 96));
	}
	const bool backwards = cv_kartdebugwaypoints.value == 2;
	const std::vector<waypoint_t *> &links = backwards ? waypoint->prevlinks : waypoint->nextlinks;
	for (const waypoint_t *other : links)
		SpawnLine(waypoint, other);
}

} // namespace

void K_DebugWaypointsVisualise()
{
	if (!cv_kartdebugwaypoints.value)
		return;
	const player_t *viewer = &players[displayplayers[0]];
	const mobj_t *view = P_MobjWasRemoved(viewer->mo) ? nullptr : viewer->mo;
	const fixed16_t drawdist = cv_drawdist.value * mapobjectscale;
	for (mobj_t *mo = waypointcap; mo; mo = mo->tracer)
	{
		if (P_MobjWasRemoved(mo))
			continue;
		// The distance ignores height. With no view object, or a draw distance of 0, the limit is
		// off and the whole list is shown.
		if (view && drawdist && FixedHypot(mo->x - view->x, mo->y - view->y) > drawdist)
			continue;
		ShowWaypoint(mo, viewer->nextwaypoint);
	}
}
