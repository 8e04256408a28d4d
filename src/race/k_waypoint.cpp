#include "race/k_waypoint.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/console.h"
#include "core/calltrace.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "math/m_fixed.h"
#include "net/d_netcmd_cheat.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

waypointgraph_t waypointgraph;

// Stand-in (waypoints): notes the call; the real one builds the level's waypoint graph, false when it cannot.
bool K_SetupWaypointList()
{
	CallTrace_Note("K_SetupWaypointList");
	return true;
}

// Drops the waypoint graph. Players let go of their waypoints, so none points into a dropped graph.
void K_ClearWaypoints()
{
	waypointgraph = {};
	for (player_t &player : players)
		player.currentwaypoint = player.nextwaypoint = nullptr;
}

// Stand-in (waypoints): notes the call; the real one adjusts a binary-format map's waypoints.
void K_AdjustWaypointsParameters()
{
	CallTrace_Note("K_AdjustWaypointsParameters");
}

// The queries below answer from the level's graph (none until its builder exists).
waypoint_t *K_GetFinishLineWaypoint()
{
	return waypointgraph.finishline;
}

uint32_t K_GetCircuitLength()
{
	return waypointgraph.circuitlength;
}

namespace
{

bool HasObject(const waypoint_t *wp)
{
	return wp && !P_MobjWasRemoved(wp->mobj);
}

uint32_t UnitDistance(const mobj_t *a, const mobj_t *b)
{
	const fixed16_t dx = a->x / FRACUNIT - b->x / FRACUNIT;
	const fixed16_t dy = a->y / FRACUNIT - b->y / FRACUNIT;
	return static_cast<uint32_t>(FixedHypot(dx, dy));
}

// Dijkstra over the level's graph from source, in one direction, until done
// says the popped node ends the search.
template <typename Done>
bool Search(waypoint_t *source, waypointpath_t *result, bool useshortcuts, bool huntbackwards, Done done)
{
	std::vector<waypoint_t> &nodes = waypointgraph.nodes;
	const size_t n = nodes.size();
	auto index = [&](const waypoint_t *wp) { return static_cast<size_t>(wp - nodes.data()); };
	if (!source || index(source) >= n)
		return false;
	std::vector<uint32_t> dist(n, std::numeric_limits<uint32_t>::max());
	std::vector<size_t> from(n, n);
	std::vector<bool> closed(n, false);
	dist[index(source)] = 0;
	for (;;)
	{
		size_t best = n;
		for (size_t i = 0; i < n; i++)
			if (!closed[i] && dist[i] != std::numeric_limits<uint32_t>::max() && (best == n || dist[i] < dist[best]))
				best = i;
		if (best == n)
			return false;
		closed[best] = true;
		waypoint_t *wp = &nodes[best];
		if (done(wp, dist[best]))
		{
			waypointpath_t path;
			for (size_t i = best; i != n; i = from[i])
			{
				path.nodes.insert(path.nodes.begin(), &nodes[i]);
				path.distances.insert(path.distances.begin(), dist[i]);
			}
			path.total = dist[best];
			*result = std::move(path);
			return true;
		}
		const auto &links = huntbackwards ? wp->prevlinks : wp->nextlinks;
		const auto &costs = huntbackwards ? wp->prevlinkdists : wp->nextlinkdists;
		for (size_t k = 0; k < links.size() && k < costs.size(); k++)
		{
			waypoint_t *to = links[k];
			if (!K_GetWaypointIsEnabled(to))
				continue;
			if (!useshortcuts && K_GetWaypointIsShortcut(to) && !K_GetWaypointIsShortcut(wp))
				continue;
			const size_t t = index(to);
			if (t < n && !closed[t] && dist[best] + costs[k] < dist[t])
			{
				dist[t] = dist[best] + costs[k];
				from[t] = best;
			}
		}
	}
}

} // namespace

// Stand-in (waypoints): takes the nearest enabled node; the real one scores overlapping radii by their route to the
// finish and tests sight.
waypoint_t *K_GetBestWaypointForMobj(mobj_t *mo, waypoint_t *)
{
	if (P_MobjWasRemoved(mo))
		return nullptr;
	waypoint_t *best = nullptr;
	uint32_t bestdist = std::numeric_limits<uint32_t>::max();
	for (waypoint_t &wp : waypointgraph.nodes)
	{
		if (!HasObject(&wp) || !K_GetWaypointIsEnabled(&wp))
			continue;
		const uint32_t d = UnitDistance(mo, wp.mobj);
		if (d < bestdist)
		{
			best = &wp;
			bestdist = d;
		}
	}
	return best;
}

bool K_GetWaypointIsEnabled(const waypoint_t *wp)
{
	return !HasObject(wp) || wp->mobj->extravalue1 == 1;
}

bool K_GetWaypointIsShortcut(const waypoint_t *wp)
{
	return HasObject(wp) && wp->mobj->lastlook == 1;
}

bool K_GetWaypointIsSpawnpoint(const waypoint_t *wp)
{
	return !HasObject(wp) || wp->mobj->reactiontime == 1;
}

bool K_GetWaypointIsFinishline(const waypoint_t *wp)
{
	return HasObject(wp) && wp->mobj->extravalue2 == 1;
}

int32_t K_GetWaypointID(const waypoint_t *wp)
{
	return HasObject(wp) ? wp->mobj->movecount : -1;
}

// Stand-in (waypoints): finds the same shortest route; the real one runs the heap search with its heuristic.
bool K_PathfindToWaypoint(waypoint_t *source, waypoint_t *destination, waypointpath_t *result, bool useshortcuts,
	bool huntbackwards)
{
	if (!source || !destination)
		return false;
	return Search(source, result, useshortcuts, huntbackwards,
		[destination](const waypoint_t *wp, uint32_t) { return wp == destination; });
}

// Stand-in (waypoints): as above, ending at the first node at least traveldistance away or at a dead end; the real one
// runs the heap search.
bool K_PathfindThruCircuit(waypoint_t *source, uint32_t traveldistance, waypointpath_t *result, bool useshortcuts,
	bool huntbackwards)
{
	if (!source || !waypointgraph.finishline)
		return false;
	if ((huntbackwards ? source->prevlinks : source->nextlinks).empty())
		return false;
	return Search(source, result, useshortcuts, huntbackwards, [=](const waypoint_t *wp, uint32_t g) {
		return g >= traveldistance || (huntbackwards ? wp->prevlinks : wp->nextlinks).empty();
	});
}

// As the queries above, over the level's graph.
uint32_t K_GetNumWaypoints()
{
	return static_cast<uint32_t>(waypointgraph.nodes.size());
}

waypoint_t *K_GetWaypointFromID(int32_t id)
{
	for (waypoint_t &wp : waypointgraph.nodes)
		if (HasObject(&wp) && K_GetWaypointID(&wp) == id)
			return &wp;
	return nullptr;
}

namespace
{
waypoint_t *NodeAt(int32_t index)
{
	std::vector<waypoint_t> &nodes = waypointgraph.nodes;
	return index >= 0 && static_cast<size_t>(index) < nodes.size() ? &nodes[static_cast<size_t>(index)] : nullptr;
}

int32_t IndexOf(const waypoint_t *wp)
{
	const std::vector<waypoint_t> &nodes = waypointgraph.nodes;
	return wp && wp >= nodes.data() && wp < nodes.data() + nodes.size() ? static_cast<int32_t>(wp - nodes.data()) : -1;
}

// Whether the route runs through the finish line after its first node.
bool CrossesFinish(const waypointpath_t &path, const waypoint_t *finish)
{
	return finish &&
		std::find(path.nodes.begin() + (path.nodes.empty() ? 0 : 1), path.nodes.end(), finish) != path.nodes.end();
}

// Stand-in (race): starts from the respawn waypoint; once the respawn's record holds its route, the respawn also
// travels distance units along it.
void StartRespawn(player_t *player, uint32_t)
{
	player->respawnstate = 0;
	player->respawntimer = 0;
	K_DoIngameRespawn(player);
}
} // namespace

void K_RespawnAtWaypoint(player_t *player, int32_t id)
{
	waypoint_t *finish = K_GetFinishLineWaypoint();
	waypoint_t *target = K_GetWaypointFromID(id);
	if (!target)
	{
		CONS_Alert(ALERT_WARNING, "respawnat: no waypoint with that ID\n");
		return;
	}
	const uint32_t mindist = static_cast<uint32_t>((1024LL * mapobjectscale) >> FRACBITS);
	waypointpath_t path;
	if (K_PathfindToWaypoint(NodeAt(player->respawnwaypoint), target, &path, false, false) && path.total >= mindist &&
		!CrossesFinish(path, finish))
	{
		StartRespawn(player, path.total);
		return;
	}
	if (!K_PathfindThruCircuit(target, mindist, &path, false, true) || path.nodes.empty())
	{
		CONS_Alert(ALERT_WARNING, "respawnat: no path to waypoint\n");
		return;
	}
	player->respawnwaypoint = IndexOf(path.nodes.back());
	StartRespawn(player, mindist);
}

void K_InstallWaypointHooks()
{
	racehooks.num_waypoints = K_GetNumWaypoints;
	racehooks.waypoint_from_id = K_GetWaypointFromID;
	cheat_hooks.respawn_at = K_RespawnAtWaypoint;
	racehooks.finish_line = K_GetFinishLineWaypoint;
	racehooks.circuit_length = K_GetCircuitLength;
	racehooks.best_waypoint = K_GetBestWaypointForMobj;
	racehooks.waypoint_object = [](const waypoint_t *wp) { return HasObject(wp) ? wp->mobj : nullptr; };
	racehooks.waypoint_id = K_GetWaypointID;
	racehooks.waypoint_enabled = K_GetWaypointIsEnabled;
	racehooks.waypoint_shortcut = K_GetWaypointIsShortcut;
	racehooks.waypoint_spawnpoint = K_GetWaypointIsSpawnpoint;
	racehooks.waypoint_index = IndexOf;
	racehooks.waypoint_links = [](const waypoint_t *wp, bool backwards) {
		return wp ? (backwards ? &wp->prevlinks : &wp->nextlinks) : nullptr;
	};
	racehooks.path_to = K_PathfindToWaypoint;
	racehooks.path_thru_circuit = K_PathfindThruCircuit;
}
