// Generated tracks for the waypoint benchmarks: a two-lane ladder of waypoint
// objects round a circle, every rung's two waypoints sharing one ID so that
// each leads to both of the next, the first rung's first waypoint the finish
// line. The objects stand in a row of fixture rooms.
#pragma once

#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "info/info.h"
#include "kart_rooms.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_waypoint.h"

namespace waypoint_track
{

// MT_WAYPOINT as a map's waypoints need it: an object that stays where it is.
inline void MakeWaypointRow()
{
	constexpr int32_t lasting = S_FIRSTFREESLOT + 900;
	states[lasting] = state_t{0, 0, -1, nullptr, 0, 0, lasting};
	mobjinfo[MT_WAYPOINT].spawnstate = lasting;
	mobjinfo[MT_WAYPOINT].spawnhealth = 1;
	mobjinfo[MT_WAYPOINT].radius = 16 * FRACUNIT;
	mobjinfo[MT_WAYPOINT].height = 32 * FRACUNIT;
	mobjinfo[MT_WAYPOINT].flags = MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP;
}

// One waypoint object set up as its map thing would set it, put on the list.
inline void SpawnWaypoint(fixed16_t x, fixed16_t y, int32_t id, int32_t next, bool finish)
{
	mobj_t *mo = P_SpawnMobj(x, y, 0, MT_WAYPOINT);
	if (!mo)
		return;
	mo->movecount = id;
	mo->threshold = next;
	mo->radius = 384 * FRACUNIT;
	mo->extravalue1 = 1;
	mo->extravalue2 = finish ? 1 : 0;
	mo->reactiontime = finish ? 0 : 1;
	P_SetTarget2(&mo->tracer, waypointcap);
	P_SetTarget2(&waypointcap, mo);
}

// count waypoints (an even number) on a fresh level with karts in its rooms; false when the rooms did not load.
inline bool Generate(int32_t count, int32_t karts = 0)
{
	if (!LoadKartRow(karts))
		return false;
	MakeWaypointRow();
	const int32_t rungs = count / 2;
	const double radius = 16.0 * rungs / 3.14159265358979; // rungs 32 units apart
	for (int32_t i = rungs - 1; i >= 0; i--)
	{
		const double a = 2 * 3.14159265358979 * i / rungs;
		for (int lane = 1; lane >= 0; lane--)
		{
			const double r = radius + (lane ? 48.0 : -48.0);
			SpawnWaypoint(static_cast<fixed16_t>(std::cos(a) * r) * FRACUNIT,
				static_cast<fixed16_t>(std::sin(a) * r) * FRACUNIT, i + 1, (i + 1) % rungs + 1, i == 0 && lane == 0);
		}
	}
	return true;
}

inline uint32_t Heuristic(const waypoint_t *a, const waypoint_t *b)
{
	const fixed16_t horizontal = FixedHypot(a->mobj->x - b->mobj->x, a->mobj->y - b->mobj->y);
	return static_cast<uint32_t>(FixedHypot(horizontal, a->mobj->z - b->mobj->z)) >> FRACBITS;
}

// A plain A* (the reference of the path searches): the open set a priority
// queue whose stale entries are skipped, the scores in hash maps.
inline uint32_t PlainAStar(waypoint_t *from, waypoint_t *to)
{
	using Entry = std::pair<uint32_t, waypoint_t *>;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
	std::unordered_map<const waypoint_t *, uint32_t> g;
	std::unordered_map<const waypoint_t *, bool> closed;
	g[from] = 0;
	open.push({Heuristic(from, to), from});
	while (!open.empty())
	{
		waypoint_t *current = open.top().second;
		open.pop();
		if (closed[current])
			continue;
		if (current == to)
			return g[current];
		closed[current] = true;
		for (size_t i = 0; i < current->nextlinks.size(); i++)
		{
			waypoint_t *next = current->nextlinks[i];
			const uint32_t score = g[current] + current->nextlinkdists[i];
			const auto known = g.find(next);
			if (closed[next] || (known != g.end() && known->second <= score))
				continue;
			g[next] = score;
			open.push({score + Heuristic(next, to), next});
		}
	}
	return UINT32_MAX;
}

} // namespace waypoint_track
