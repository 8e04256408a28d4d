#include "race/k_waypoint.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/finally.h"
#include "info/info.h"
#include "kart/k_respawn.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "net/d_netcmd_cheat.h"
#include "race/k_battle.h"
#include "playsim/d_player.h"
#include "playsim/p_user_round.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "race/k_podium.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "race/k_race.h"
#include "race/k_waypoint_grid.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/r_defs.h"

namespace
{

constexpr size_t kNoIndex = SIZE_MAX;

// The level's graph. The node array is sized once, to the number of waypoint
// objects, so links into it stay valid until the next set-up.
struct WaypointGraph
{
	std::vector<waypoint_t> heap;
	size_t numwaypoints = 0;
	waypoint_t *firstwaypoint = nullptr;
	waypoint_t *finishline = nullptr;
	waypoint_t *startingwaypoint = nullptr;
	uint32_t circuitlength = 0;
	int32_t trackcomplexity = 0;
	std::unordered_map<const mobj_t *, size_t> nodeofmobj;
	// What the caches below read of each node's object.
	struct NodeInputs
	{
		fixed16_t x = 0, y = 0, z = 0, radius = 0;
		bool removed = true, enabled = true, shortcut = false;
		bool operator==(const NodeInputs &) const = default;
	};
	std::vector<NodeInputs> nodeinputs;
	// Each node's route to the finish line without shortcuts, found once and
	// kept while nothing such a search reads has changed.
	struct FinishRoute
	{
		bool known = false;
		bool found = false;
		uint32_t distance = 0;
		// Where the walk along the chains stands with the node: a node it
		// cannot answer for is searched on its own.
		enum class Walk : uint8_t
		{
			Unwalked,
			OnChain,
			Chained, // known from the walk
			Search
		} walk = Walk::Unwalked;
	};
	std::vector<FinishRoute> finishroutes;
	std::vector<std::pair<size_t, uint32_t>> chain; // the walk's nodes and the costs of their links
	// Each node's last heuristic, kept with the two places it was measured
	// between: the searches measure the same nodes to the same end again and
	// again.
	struct KeptHeuristic
	{
		bool known = false;
		fixed16_t x = 0, y = 0, z = 0, endx = 0, endy = 0, endz = 0;
		uint32_t distance = 0;
	};
	std::vector<KeptHeuristic> heuristics;
	// Where the nodes stand, for the best waypoint of an object.
	WaypointGrid grid;
	std::vector<uint32_t> candidates;
	std::vector<std::pair<uint32_t, size_t>> contenders; // finish distance, place in the offered order
	// While held, the nodes' objects are compared with the inputs once.
	bool checksheld = false;
	bool checkedwhileheld = false;
};
WaypointGraph g_graph;

// The starting capacities of every waypoint search: raised to what a search
// ended with, so later searches rarely grow.
size_t baseopensetsize = 16;
size_t baseclosedsetsize = 256;
size_t basenodesarraysize = 256;

bool ObjectMissing(const waypoint_t *waypoint, const char *function)
{
	if (!waypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL waypoint in %s.\n", function);
		return true;
	}
	if (P_MobjWasRemoved(waypoint->mobj))
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL waypoint mobj in %s.\n", function);
		return true;
	}
	return false;
}

bool IsWaypointObject(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo) && mo->type == MT_WAYPOINT;
}

// Whole map units between two objects in three dimensions, at full precision.
uint32_t LinkDistance(const mobj_t *a, const mobj_t *b)
{
	const fixed16_t horizontal = FixedHypot(a->x - b->x, a->y - b->y);
	return static_cast<uint32_t>(FixedHypot(horizontal, a->z - b->z)) >> FRACBITS;
}

} // namespace

// ------------------------------------------------------------------ getters

waypoint_t *K_GetFinishLineWaypoint()
{
	return g_graph.finishline;
}

waypoint_t *K_GetStartingWaypoint()
{
	return g_graph.startingwaypoint;
}

uint32_t K_GetCircuitLength()
{
	return g_graph.circuitlength;
}

int32_t K_GetTrackComplexity()
{
	return g_graph.trackcomplexity;
}

size_t K_GetNumWaypoints()
{
	return g_graph.numwaypoints;
}

bool K_GetWaypointIsFinishline(const waypoint_t *waypoint)
{
	return !ObjectMissing(waypoint, "K_GetWaypointIsFinishline") && waypoint->mobj->extravalue2 == 1;
}

bool K_GetWaypointIsShortcut(const waypoint_t *waypoint)
{
	return !ObjectMissing(waypoint, "K_GetWaypointIsShortcut") && waypoint->mobj->lastlook == 1;
}

bool K_GetWaypointIsEnabled(const waypoint_t *waypoint)
{
	return ObjectMissing(waypoint, "K_GetWaypointIsEnabled") || waypoint->mobj->extravalue1 == 1;
}

bool K_GetWaypointIsSpawnpoint(const waypoint_t *waypoint)
{
	return ObjectMissing(waypoint, "K_GetWaypointIsEnabled") || waypoint->mobj->reactiontime == 1;
}

bool K_GetWaypointStopsRespawn(const waypoint_t *waypoint)
{
	return !ObjectMissing(waypoint, "K_GetWaypointStopsRespawn") && waypoint->mobj->movefactor == 1;
}

int32_t K_GetWaypointNextID(const waypoint_t *waypoint)
{
	return ObjectMissing(waypoint, "K_GetWaypointNextID") ? -1 : waypoint->mobj->threshold;
}

int32_t K_GetWaypointID(const waypoint_t *waypoint)
{
	return ObjectMissing(waypoint, "K_GetWaypointID") ? -1 : waypoint->mobj->movecount;
}

size_t K_GetWaypointHeapIndex(const waypoint_t *waypoint)
{
	if (!waypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL waypoint in K_GetWaypointID.\n");
		return kNoIndex;
	}
	const waypoint_t *base = g_graph.heap.data();
	if (waypoint < base || waypoint >= base + g_graph.numwaypoints)
		return kNoIndex;
	return static_cast<size_t>(waypoint - base);
}

waypoint_t *K_GetWaypointFromIndex(size_t waypointindex)
{
	if (waypointindex >= g_graph.numwaypoints)
	{
		CONS_Debug(DBG_GAMELOGIC, "waypointindex higher than number of waypoints in K_GetWaypointFromIndex");
		return nullptr;
	}
	return &g_graph.heap[waypointindex];
}

waypoint_t *K_GetWaypointFromID(int32_t waypointID)
{
	for (size_t i = 0; i < g_graph.numwaypoints; i++)
	{
		waypoint_t &waypoint = g_graph.heap[i];
		if (!P_MobjWasRemoved(waypoint.mobj) && waypoint.mobj->movecount == waypointID)
			return &waypoint;
	}
	return nullptr;
}

// ------------------------------------------------------------------ path searches

namespace
{

// A dead end hands the search an empty array rather than none: it is a
// normal end of the route, not a broken node.
void *g_nolinks[1] = {};
uint32_t g_nocosts[1] = {};

// The links are handed to the search as its untyped node data.
void **Links(std::vector<waypoint_t *> &links, size_t *numconnections)
{
	*numconnections = links.size();
	return links.empty() ? g_nolinks : reinterpret_cast<void **>(links.data());
}

uint32_t *Costs(std::vector<uint32_t> &costs)
{
	return costs.empty() ? g_nocosts : costs.data();
}

void **PathfindGetNext(void *data, size_t *numconnections)
{
	if (!data || !numconnections)
	{
		CONS_Debug(DBG_GAMELOGIC,
			data ? "K_WaypointPathfindGetNext received NULL numconnections.\n"
				 : "K_WaypointPathfindGetNext received NULL data.\n");
		return nullptr;
	}
	return Links(static_cast<waypoint_t *>(data)->nextlinks, numconnections);
}

void **PathfindGetPrev(void *data, size_t *numconnections)
{
	if (!data || !numconnections)
	{
		CONS_Debug(DBG_GAMELOGIC,
			data ? "K_WaypointPathfindGetPrev received NULL numconnections.\n"
				 : "K_WaypointPathfindGetPrev received NULL data.\n");
		return nullptr;
	}
	return Links(static_cast<waypoint_t *>(data)->prevlinks, numconnections);
}

uint32_t *PathfindGetNextCosts(void *data)
{
	if (!data)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindGetNextCosts received NULL data.\n");
		return nullptr;
	}
	return Costs(static_cast<waypoint_t *>(data)->nextlinkdists);
}

uint32_t *PathfindGetPrevCosts(void *data)
{
	if (!data)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindGetPrevCosts received NULL data.\n");
		return nullptr;
	}
	return Costs(static_cast<waypoint_t *>(data)->prevlinkdists);
}

uint32_t PathfindGetHeuristic(void *data1, void *data2)
{
	if (!data1 || !data2)
	{
		CONS_Debug(DBG_GAMELOGIC,
			data1 ? "K_WaypointPathfindGetHeuristic received NULL data2.\n"
				  : "K_WaypointPathfindGetHeuristic received NULL data1.\n");
		return UINT32_MAX;
	}
	const mobj_t *a = static_cast<waypoint_t *>(data1)->mobj;
	const mobj_t *b = static_cast<waypoint_t *>(data2)->mobj;
	if (P_MobjWasRemoved(a) || P_MobjWasRemoved(b))
		return 0;
	const size_t index = K_GetWaypointHeapIndex(static_cast<waypoint_t *>(data1));
	if (index >= g_graph.heuristics.size())
		return LinkDistance(a, b);
	WaypointGraph::KeptHeuristic &kept = g_graph.heuristics[index];
	if (!kept.known || kept.x != a->x || kept.y != a->y || kept.z != a->z || kept.endx != b->x || kept.endy != b->y ||
		kept.endz != b->z)
		kept = {true, a->x, a->y, a->z, b->x, b->y, b->z, LinkDistance(a, b)};
	return kept.distance;
}

bool TraversableNoShortcuts(void *data, void *prevdata)
{
	if (!data || !prevdata)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindTraversableNoShortcuts received NULL data.\n");
		return false;
	}
	const waypoint_t *waypoint = static_cast<waypoint_t *>(data);
	const waypoint_t *previous = static_cast<waypoint_t *>(prevdata);
	if (!K_GetWaypointIsEnabled(waypoint))
		return false;
	return !K_GetWaypointIsShortcut(waypoint) || K_GetWaypointIsShortcut(previous);
}

bool TraversableAllEnabled(void *data, void *)
{
	if (!data)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindTraversableAllEnabled received NULL data.\n");
		return false;
	}
	return K_GetWaypointIsEnabled(static_cast<waypoint_t *>(data));
}

bool ReachedEnd(const pathnode_t *node, const pathrequest_t *request)
{
	if (!node || !request)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindReachedEnd received NULL data.\n");
		return false;
	}
	return node->nodedata == request->endnodedata;
}

// Which way the current search walks, for the dead-end part of the distance tests.
bool g_huntbackwards = false;

bool ReachedGScore(const pathnode_t *node, const pathrequest_t *request)
{
	if (!node || !request)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindReachedGScore received NULL data.\n");
		return false;
	}
	const waypoint_t *waypoint = static_cast<const waypoint_t *>(node->nodedata);
	const bool deadend = g_huntbackwards ? waypoint->prevlinks.empty() : waypoint->nextlinks.empty();
	return node->gscore >= request->endgscore || deadend;
}

bool ReachedGScoreSpawnable(const pathnode_t *node, const pathrequest_t *request)
{
	if (!node || !request)
	{
		CONS_Debug(DBG_GAMELOGIC, "K_WaypointPathfindReachedGScoreSpawnable received NULL data.\n");
		return false;
	}
	return ReachedGScore(node, request) && K_GetWaypointIsSpawnpoint(static_cast<const waypoint_t *>(node->nodedata));
}

size_t NodeIndex(const void *data)
{
	return K_GetWaypointHeapIndex(static_cast<const waypoint_t *>(data));
}

bool RunSearch(waypoint_t *source, waypoint_t *end, uint32_t endgscore, pathresult_t *result, bool useshortcuts,
	bool huntbackwards, getpathfindfinishedfunc finished)
{
	pathrequest_t request{};
	request.opensetcapacity = baseopensetsize;
	request.closedsetcapacity = baseclosedsetsize;
	request.nodesarraycapacity = basenodesarraysize;
	request.startnodedata = source;
	request.endnodedata = end;
	request.endgscore = endgscore;
	request.getconnectednodes = huntbackwards ? PathfindGetPrev : PathfindGetNext;
	request.getconnectioncosts = huntbackwards ? PathfindGetPrevCosts : PathfindGetNextCosts;
	request.getheuristic = PathfindGetHeuristic;
	request.gettraversable = useshortcuts ? TraversableAllEnabled : TraversableNoShortcuts;
	request.getfinished = finished;
	request.getnodeindex = NodeIndex;
	request.nodeindexcount = g_graph.numwaypoints;
	const bool outer = g_huntbackwards;
	g_huntbackwards = huntbackwards;
	const bool found = K_PathfindAStar(result, &request);
	g_huntbackwards = outer;
	baseopensetsize = std::max(baseopensetsize, request.opensetcapacity);
	baseclosedsetsize = std::max(baseclosedsetsize, request.closedsetcapacity);
	basenodesarraysize = std::max(basenodesarraysize, request.nodesarraycapacity);
	return found;
}

const std::vector<waypoint_t *> &Onward(const waypoint_t *waypoint, bool huntbackwards)
{
	return huntbackwards ? waypoint->prevlinks : waypoint->nextlinks;
}

bool ThruCircuit(waypoint_t *source, uint32_t traveldistance, pathresult_t *result, bool useshortcuts,
	bool huntbackwards, const char *function, getpathfindfinishedfunc finished)
{
	if (!source)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL sourcewaypoint in %s.\n", function);
		return false;
	}
	if (!g_graph.finishline)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL finishline in %s.\n", function);
		return false;
	}
	if (Onward(source, huntbackwards).empty())
	{
		CONS_Debug(DBG_GAMELOGIC, "%s: sourcewaypoint with ID %d has no next waypoint\n", function,
			K_GetWaypointID(source));
		return false;
	}
	return RunSearch(source, g_graph.finishline, traveldistance, result, useshortcuts, huntbackwards, finished);
}

// The connection checks shared by the searches toward a destination.
bool EndsConnected(waypoint_t *source, waypoint_t *destination, bool huntbackwards, const char *function)
{
	if (Onward(source, huntbackwards).empty())
	{
		CONS_Debug(DBG_GAMELOGIC, "%s: sourcewaypoint with ID %d has no next waypoint\n", function,
			K_GetWaypointID(source));
		return false;
	}
	if (Onward(destination, !huntbackwards).empty())
	{
		CONS_Debug(DBG_GAMELOGIC, "%s: destinationwaypoint with ID %d has no previous waypoint\n", function,
			K_GetWaypointID(destination));
		return false;
	}
	return true;
}

} // namespace

bool K_PathfindToWaypoint(waypoint_t *sourcewaypoint, waypoint_t *destinationwaypoint, pathresult_t *returnpath,
	bool useshortcuts, bool huntbackwards)
{
	if (!sourcewaypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL sourcewaypoint in K_PathfindToWaypoint.\n");
		return false;
	}
	if (!destinationwaypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL destinationwaypoint in K_PathfindToWaypoint.\n");
		return false;
	}
	if (!EndsConnected(sourcewaypoint, destinationwaypoint, huntbackwards, "K_PathfindToWaypoint"))
		return false;
	return RunSearch(sourcewaypoint, destinationwaypoint, 0, returnpath, useshortcuts, huntbackwards, ReachedEnd);
}

bool K_PathfindThruCircuit(waypoint_t *sourcewaypoint, uint32_t traveldistance, pathresult_t *returnpath,
	bool useshortcuts, bool huntbackwards)
{
	return ThruCircuit(sourcewaypoint, traveldistance, returnpath, useshortcuts, huntbackwards, "K_PathfindThruCircuit",
		ReachedGScore);
}

bool K_PathfindThruCircuitSpawnable(waypoint_t *sourcewaypoint, uint32_t traveldistance, pathresult_t *returnpath,
	bool useshortcuts, bool huntbackwards)
{
	return ThruCircuit(sourcewaypoint, traveldistance, returnpath, useshortcuts, huntbackwards,
		"K_PathfindThruCircuitSpawnable", ReachedGScoreSpawnable);
}

waypoint_t *K_GetNextWaypointToDestination(waypoint_t *sourcewaypoint, waypoint_t *destinationwaypoint,
	bool useshortcuts, bool huntbackwards)
{
	if (!sourcewaypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL sourcewaypoint in K_GetNextWaypointToDestination.\n");
		return nullptr;
	}
	if (!destinationwaypoint)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL destinationwaypoint in K_GetNextWaypointToDestination.\n");
		return nullptr;
	}
	if (sourcewaypoint == destinationwaypoint)
		return sourcewaypoint;
	if (!EndsConnected(sourcewaypoint, destinationwaypoint, huntbackwards, "K_GetNextWaypointToDestination"))
		return nullptr;
	const std::vector<waypoint_t *> &onward = Onward(sourcewaypoint, huntbackwards);
	if (onward.size() == 1)
		return onward[0];

	pathresult_t path{};
	const yrvo::Finally freepath([&path] { K_FreePath(&path); });
	if (RunSearch(sourcewaypoint, destinationwaypoint, 0, &path, useshortcuts, huntbackwards, ReachedEnd))
	{
		if (path.numnodes > 1)
			return static_cast<waypoint_t *>(path.array[1].nodedata);
		CONS_Debug(DBG_GAMELOGIC, "Only one waypoint pathfound in K_GetNextWaypointToDestination.\n");
		return static_cast<waypoint_t *>(path.array[0].nodedata);
	}
	if (useshortcuts)
		for (waypoint_t *waypoint : onward)
			if (K_GetWaypointIsEnabled(waypoint) && K_GetWaypointIsShortcut(waypoint))
				return waypoint;
	for (waypoint_t *waypoint : onward)
		if (K_GetWaypointIsEnabled(waypoint))
			return waypoint;
	return nullptr;
}

// ------------------------------------------------------------------ object lookups

namespace
{

fixed16_t Units(fixed16_t a, fixed16_t b)
{
	return a / FRACUNIT - b / FRACUNIT;
}

WaypointGraph::NodeInputs InputsOf(const waypoint_t &waypoint)
{
	WaypointGraph::NodeInputs inputs;
	const mobj_t *mo = waypoint.mobj;
	if (P_MobjWasRemoved(mo))
		return inputs;
	inputs.removed = false;
	inputs.x = mo->x;
	inputs.y = mo->y;
	inputs.z = mo->z;
	inputs.radius = mo->radius;
	inputs.enabled = mo->extravalue1 == 1;
	inputs.shortcut = mo->lastlook == 1;
	return inputs;
}

// A search over the graph reads each node's place (the heuristic) and flags
// (which nodes may be entered).
bool RouteDiffers(const WaypointGraph::NodeInputs &a, const WaypointGraph::NodeInputs &b)
{
	return a.removed != b.removed || a.x != b.x || a.y != b.y || a.z != b.z || a.enabled != b.enabled ||
		a.shortcut != b.shortcut;
}

bool PlaceDiffers(const WaypointGraph::NodeInputs &a, const WaypointGraph::NodeInputs &b)
{
	return a.removed != b.removed || a.x != b.x || a.y != b.y || a.radius != b.radius;
}

void BuildGrid()
{
	std::vector<waypointplace_t> places(g_graph.nodeinputs.size());
	for (size_t i = 0; i < places.size(); i++)
	{
		const WaypointGraph::NodeInputs &inputs = g_graph.nodeinputs[i];
		places[i] = {inputs.x / FRACUNIT, inputs.y / FRACUNIT, static_cast<uint32_t>(inputs.radius / FRACUNIT),
			!inputs.removed};
	}
	g_graph.grid.Build(places);
}

// Compares the nodes' objects with the inputs the caches were made from:
// the routes to the finish line are forgotten when a search would read
// something else, the grid is built again when a node moved or changed its
// radius.
void CheckNodeInputs()
{
	if (g_graph.checksheld && g_graph.checkedwhileheld)
		return;
	g_graph.checkedwhileheld = g_graph.checksheld;
	const size_t count = g_graph.numwaypoints;
	bool sameroutes = g_graph.nodeinputs.size() == count, sameplaces = sameroutes;
	if (!sameroutes)
		g_graph.nodeinputs.assign(count, {});
	for (size_t i = 0; i < count; i++)
	{
		WaypointGraph::NodeInputs &kept = g_graph.nodeinputs[i];
		const WaypointGraph::NodeInputs now = InputsOf(g_graph.heap[i]);
		if (now == kept)
			continue;
		sameroutes = sameroutes && !RouteDiffers(kept, now);
		sameplaces = sameplaces && !PlaceDiffers(kept, now);
		kept = now;
	}
	if (!sameroutes || g_graph.finishroutes.size() != count)
		g_graph.finishroutes.assign(count, {});
	if (!sameplaces)
		BuildGrid();
}

using RouteWalk = WaypointGraph::FinishRoute::Walk;

// How a walk along single links ends, seen from the last node it left.
struct ChainEnd
{
	enum class Kind
	{
		Finish,  // reached the finish line, distance away
		Nowhere, // a dead end, a closed link or a loop
		Fork     // a node the search leaves by more than one link
	} kind;
	uint32_t distance = 0;
};

// Follows the single links from start, each link entered as the route search
// enters it (no disabled waypoint, no shortcut from a plain one), until the
// chain ends; the walked nodes are left in the graph's chain. A node with no
// single link of its own is searched on its own (start too).
ChainEnd WalkChain(size_t start)
{
	using Kind = ChainEnd::Kind;
	std::vector<std::pair<size_t, uint32_t>> &chain = g_graph.chain;
	chain.clear();
	for (size_t at = start;;)
	{
		WaypointGraph::FinishRoute &route = g_graph.finishroutes[at];
		waypoint_t &waypoint = g_graph.heap[at];
		if (&waypoint == g_graph.finishline || waypoint.nextlinks.size() != 1)
		{
			route.walk = RouteWalk::Search;
			if (&waypoint == g_graph.finishline)
				return {Kind::Finish};
			return {waypoint.nextlinks.empty() ? Kind::Nowhere : Kind::Fork};
		}
		if (route.walk == RouteWalk::Chained)
			return {route.found ? Kind::Finish : Kind::Nowhere, route.distance};
		if (route.walk == RouteWalk::OnChain)
			return {Kind::Nowhere}; // a loop without the finish line
		// A route found by a search of its own is not a chain's to build on.
		if (route.walk == RouteWalk::Search || route.known)
			return {Kind::Fork};
		route.walk = RouteWalk::OnChain;
		chain.emplace_back(at, Costs(waypoint.nextlinkdists)[0]);
		waypoint_t *next = waypoint.nextlinks[0];
		if (!next || !TraversableNoShortcuts(next, &waypoint))
			return {Kind::Nowhere};
		at = K_GetWaypointHeapIndex(next);
		if (at == kNoIndex)
			return {Kind::Fork};
	}
}

// A search from a node with one link enters that link's node and goes on as
// a search from there would, so along a chain each node's route to the finish
// line is its link's cost plus the next node's route: one walk forward and a
// sum backwards answer for every node on the way.
void KnowChainRoutes(size_t start)
{
	const waypoint_t *finish = g_graph.finishline;
	if (!finish || finish->prevlinks.empty())
		return; // every search fails at once, and says why
	const ChainEnd end = WalkChain(start);
	uint32_t distance = end.distance;
	for (auto step = g_graph.chain.rbegin(); step != g_graph.chain.rend(); ++step)
	{
		WaypointGraph::FinishRoute &route = g_graph.finishroutes[step->first];
		if (end.kind == ChainEnd::Kind::Fork)
		{
			route.walk = RouteWalk::Search;
			continue;
		}
		route.walk = RouteWalk::Chained;
		const bool found = end.kind == ChainEnd::Kind::Finish;
		distance = found ? step->second + distance : 0;
		route.known = true;
		route.found = found;
		route.distance = distance;
	}
}

// The length of the waypoint's route to the finish line without shortcuts;
// false when it has none. The node inputs must have been checked this call.
bool FinishRouteLength(waypoint_t *waypoint, uint32_t *distance)
{
	const size_t index = K_GetWaypointHeapIndex(waypoint);
	WaypointGraph::FinishRoute *known = index < g_graph.finishroutes.size() ? &g_graph.finishroutes[index] : nullptr;
	if (known && !known->known && known->walk == RouteWalk::Unwalked)
		KnowChainRoutes(index);
	if (!known || !known->known)
	{
		pathresult_t path{};
		const yrvo::Finally freepath([&path] { K_FreePath(&path); });
		const bool found = K_PathfindToWaypoint(waypoint, g_graph.finishline, &path, false, false);
		if (!known)
		{
			*distance = path.totaldist;
			return found;
		}
		*known = {true, found, found ? path.totaldist : 0};
	}
	*distance = known->distance;
	return known->found;
}

// Among the waypoints whose radius holds the object, the one with the shorter
// route to the finish line wins; a shortcut only displaces a shortcut.
struct BestWaypointSearch
{
	mobj_t *mobj;
	waypoint_t *hint;
	waypoint_t *best = nullptr;
	uint32_t bestdist = UINT32_MAX;
	uint32_t bestfinishdist = UINT32_MAX;

	bool NearHint(const waypoint_t *waypoint) const
	{
		if (!hint)
			return false;
		if (waypoint == hint)
			return true;
		const auto has = [waypoint](const std::vector<waypoint_t *> &links) {
			return std::find(links.begin(), links.end(), waypoint) != links.end();
		};
		return has(hint->nextlinks) || has(hint->prevlinks);
	}

	// Whether scoring the waypoint would make it the best.
	bool CouldWin(waypoint_t *waypoint, uint32_t *distance) const
	{
		if (K_GetWaypointIsShortcut(waypoint) && !K_GetWaypointIsShortcut(best))
			return false;
		return FinishRouteLength(waypoint, distance) && *distance < bestfinishdist;
	}
	bool CouldWin(waypoint_t *waypoint) const
	{
		uint32_t distance = 0;
		return CouldWin(waypoint, &distance);
	}

	void Score(waypoint_t *waypoint)
	{
		uint32_t distance = 0;
		if (CouldWin(waypoint, &distance))
		{
			best = waypoint;
			bestfinishdist = distance;
		}
	}

	bool Scoring() const { return bestfinishdist != UINT32_MAX; }

	static bool Offerable(const waypoint_t *waypoint)
	{
		return K_GetWaypointIsEnabled(waypoint) && !P_MobjWasRemoved(waypoint->mobj);
	}

	uint32_t Distance(const waypoint_t *waypoint) const
	{
		const mobj_t *wpmo = waypoint->mobj;
		fixed16_t distance = FixedHypot(Units(mobj->x, wpmo->x), Units(mobj->y, wpmo->y));
		if (!NearHint(waypoint))
			distance = FixedHypot(distance, 4 * Units(mobj->z, wpmo->z));
		return static_cast<uint32_t>(distance);
	}

	static uint32_t Radius(const waypoint_t *waypoint)
	{
		return static_cast<uint32_t>(waypoint->mobj->radius / FRACUNIT);
	}

	void Offer(waypoint_t *waypoint)
	{
		if (!Offerable(waypoint))
			return;
		const uint32_t dist = Distance(waypoint);
		const uint32_t radius = Radius(waypoint);
		if (bestdist <= radius && dist <= radius && g_graph.finishline)
		{
			// Once scoring, a waypoint that could not win needs no trace.
			if (bestfinishdist != UINT32_MAX && !CouldWin(waypoint))
				return;
			if (!P_TraceWaypointTraversal(mobj, waypoint->mobj))
				return;
			if (bestfinishdist == UINT32_MAX && best)
				Score(best);
			Score(waypoint);
		}
		else if (dist < bestdist && bestfinishdist == UINT32_MAX && P_TraceWaypointTraversal(mobj, waypoint->mobj))
		{
			best = waypoint;
			bestdist = dist;
		}
	}

	// Offers the nodes of the heap at count positions, in their order.
	template <typename IndexAt>
	void OfferInOrder(size_t count, IndexAt indexat)
	{
		size_t position = 0;
		for (; position < count && !Scoring(); position++)
			Offer(&g_graph.heap[indexat(position)]);
		if (position < count && !K_GetWaypointIsShortcut(best))
			ScoreTheRest(position, count, indexat);
		else
			for (; position < count; position++)
				Offer(&g_graph.heap[indexat(position)]);
	}

	// Once scoring under a best that is no shortcut, the best distance stays
	// and no shortcut can win: of the rest, the node that ends the best is the
	// first offered of those nearest the finish line whose radius holds the
	// object and whose trace passes. So the contenders are tried nearest first
	// (ties in their order) and the first to pass wins: no node that cannot
	// win is traced or measured.
	template <typename IndexAt>
	void ScoreTheRest(size_t position, size_t count, IndexAt indexat)
	{
		std::vector<std::pair<uint32_t, size_t>> &contenders = g_graph.contenders;
		contenders.clear();
		for (; position < count; position++)
		{
			waypoint_t *waypoint = &g_graph.heap[indexat(position)];
			if (!Offerable(waypoint) || K_GetWaypointIsShortcut(waypoint) || bestdist > Radius(waypoint))
				continue;
			uint32_t distance = 0;
			if (FinishRouteLength(waypoint, &distance) && distance < bestfinishdist)
				contenders.emplace_back(distance, position);
		}
		while (!contenders.empty())
		{
			const auto nearest = std::min_element(contenders.begin(), contenders.end());
			waypoint_t *waypoint = &g_graph.heap[indexat(nearest->second)];
			if (Distance(waypoint) <= Radius(waypoint) && P_TraceWaypointTraversal(mobj, waypoint->mobj))
			{
				best = waypoint;
				bestfinishdist = nearest->first;
				return;
			}
			*nearest = contenders.back();
			contenders.pop_back();
		}
	}
};

} // namespace

waypoint_t *K_GetClosestWaypointToMobj(mobj_t *mobj)
{
	if (P_MobjWasRemoved(mobj))
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL mobj in K_GetClosestWaypointToMobj.\n");
		return nullptr;
	}
	waypoint_t *closest = nullptr;
	fixed16_t closestdist = INT32_MAX;
	for (size_t i = 0; i < g_graph.numwaypoints; i++)
	{
		waypoint_t &waypoint = g_graph.heap[i];
		if (P_MobjWasRemoved(waypoint.mobj))
			continue;
		const mobj_t *wpmo = waypoint.mobj;
		const fixed16_t distance = FixedHypot(FixedHypot(Units(mobj->x, wpmo->x), Units(mobj->y, wpmo->y)),
			Units(mobj->z, wpmo->z));
		if (!closest || distance < closestdist)
		{
			closest = &waypoint;
			closestdist = distance;
		}
	}
	return closest;
}

waypoint_t *K_GetBestWaypointForMobj(mobj_t *mobj, waypoint_t *hint)
{
	if (P_MobjWasRemoved(mobj))
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL mobj in K_GetBestWaypointForMobj.\n");
		return nullptr;
	}
	CheckNodeInputs();
	BestWaypointSearch search{mobj, hint};
	if (hint)
		search.Offer(hint);
	if (search.best != hint || search.bestfinishdist != UINT32_MAX)
	{
		// Without a hint that became the best by its distance, any node may
		// be the first best: every one is offered.
		search.OfferInOrder(g_graph.numwaypoints, [](size_t position) { return position; });
		return search.best;
	}
	// The best distance only shrinks from the hint's, so a node further away
	// than that changes nothing unless its radius holds the object.
	g_graph.grid.Gather(mobj->x / FRACUNIT, mobj->y / FRACUNIT, search.bestdist, g_graph.candidates);
	search.OfferInOrder(g_graph.candidates.size(), [](size_t position) { return g_graph.candidates[position]; });
	return search.best;
}

namespace
{
bool WaypointObjectCheck(const mobj_t *mobj, const char *function)
{
	if (P_MobjWasRemoved(mobj))
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL mobj in %s.\n", function);
		return false;
	}
	if (mobj->type != MT_WAYPOINT)
	{
		CONS_Debug(DBG_GAMELOGIC, "Non MT_WAYPOINT mobj in %s. Type=%d.\n", function, mobj->type);
		return false;
	}
	return true;
}
} // namespace

waypoint_t *K_SearchWaypointHeapForMobj(mobj_t *mobj)
{
	if (!WaypointObjectCheck(mobj, "K_SearchWaypointHeapForMobj"))
		return nullptr;
	const auto found = g_graph.nodeofmobj.find(mobj);
	return found == g_graph.nodeofmobj.end() ? nullptr : &g_graph.heap[found->second];
}

waypoint_t *K_SearchWaypointGraphForMobj(mobj_t *mobj)
{
	if (!WaypointObjectCheck(mobj, "K_SearchWaypointGraphForMobj") || !g_graph.firstwaypoint)
		return nullptr;
	// Depth first along the next waypoints, each node visited once.
	std::vector<bool> visited(g_graph.numwaypoints, false);
	std::vector<waypoint_t *> pending{g_graph.firstwaypoint};
	while (!pending.empty())
	{
		waypoint_t *waypoint = pending.back();
		pending.pop_back();
		const size_t index = K_GetWaypointHeapIndex(waypoint);
		if (index == kNoIndex || visited[index])
			continue;
		visited[index] = true;
		if (waypoint->mobj == mobj)
			return waypoint;
		for (auto link = waypoint->nextlinks.rbegin(); link != waypoint->nextlinks.rend(); ++link)
			pending.push_back(*link);
	}
	return nullptr;
}

// ------------------------------------------------------------------ set-up

namespace
{

void MarkOnSectorLine(waypoint_t &waypoint)
{
	const mobj_t *mo = waypoint.mobj;
	if (!mo->subsector || !mo->subsector->sector)
		return;
	const line_t *line = P_FindNearestLine(mo->x, mo->y, mo->subsector->sector, -1);
	if (!line)
		return;
	vertex_t point{};
	P_ClosestPointOnLine(mo->x, mo->y, line, &point);
	waypoint.onsectorline = point.x == mo->x && point.y == mo->y;
}

// The waypoint objects of each ID in the order of waypointcap, made once per
// set-up so that finding an object's next waypoints costs no walk of the list.
std::unordered_map<int32_t, std::vector<mobj_t *>> g_objectsofid;

void IndexObjectsByID()
{
	g_objectsofid.clear();
	for (mobj_t *mo = waypointcap; mo; mo = mo->tracer)
		if (IsWaypointObject(mo))
			g_objectsofid[mo->movecount].push_back(mo);
}

// A waypoint object's next waypoints are every waypoint object carrying its
// next ID, unless that is its own ID.
const std::vector<mobj_t *> &NextObjects(const mobj_t *mo)
{
	static const std::vector<mobj_t *> none;
	if (mo->threshold == mo->movecount)
		return none;
	const auto found = g_objectsofid.find(mo->threshold);
	return found == g_objectsofid.end() ? none : found->second;
}

// One waypoint being built: its node and how many of its next waypoints it
// has taken.
struct BuildFrame
{
	size_t node;
	size_t taken;
};

BuildFrame NewNode(mobj_t *mo)
{
	const size_t index = g_graph.numwaypoints++;
	waypoint_t &waypoint = g_graph.heap[index];
	P_SetTarget2(&waypoint.mobj, mo); // a removed waypoint object stays readable while the graph lasts
	g_graph.nodeofmobj.emplace(mo, index);
	const size_t wanted = NextObjects(mo).size();
	waypoint.nextlinks.reserve(wanted);
	waypoint.nextlinkdists.reserve(wanted);
	if (!g_graph.firstwaypoint)
		g_graph.firstwaypoint = &waypoint;
	if (K_GetWaypointIsFinishline(&waypoint))
	{
		if (g_graph.finishline)
		{
			const int32_t oldid = K_GetWaypointID(g_graph.finishline), newid = mo->movecount;
			CONS_Alert(ALERT_WARNING, "Multiple finish line waypoints with IDs %d and %d! Using %d.", oldid, newid,
				newid);
		}
		g_graph.finishline = &waypoint;
	}
	if (K_GetWaypointIsSpawnpoint(&waypoint))
		MarkOnSectorLine(waypoint);
	if (wanted == 0)
		CONS_Debug(DBG_SETUP, "Waypoint with ID %d has no next waypoint.\n", mo->movecount);
	return {index, 0};
}

void Link(size_t from, size_t to)
{
	waypoint_t &source = g_graph.heap[from];
	waypoint_t &target = g_graph.heap[to];
	const uint32_t distance = LinkDistance(source.mobj, target.mobj);
	source.nextlinks.push_back(&target);
	source.nextlinkdists.push_back(distance);
	target.prevlinks.push_back(&source);
	target.prevlinkdists.push_back(distance);
}

// Builds the node of a waypoint object and, depth first, of everything it
// leads to. Nodes are numbered in the order they are reached; a node links to
// a next waypoint once that one is built whole, so the link order is that of
// the recursive walk, with a stack of its own in place of the call stack.
void MakeWaypoint(mobj_t *root)
{
	if (g_graph.nodeofmobj.count(root))
		return;
	std::vector<BuildFrame> stack{NewNode(root)};
	while (!stack.empty())
	{
		BuildFrame &frame = stack.back();
		const std::vector<mobj_t *> &nexts = NextObjects(g_graph.heap[frame.node].mobj);
		mobj_t *next = frame.taken < nexts.size() ? nexts[frame.taken] : nullptr;
		if (!next)
		{
			const size_t built = frame.node;
			stack.pop_back();
			if (!stack.empty())
				Link(stack.back().node, built);
			continue;
		}
		frame.taken++;
		const auto known = g_graph.nodeofmobj.find(next);
		if (known != g_graph.nodeofmobj.end())
			Link(frame.node, known->second);
		else
			stack.push_back(NewNode(next));
	}
}

bool IsSectionRace()
{
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	return header && (header->levelflags & LF_SECTIONRACE);
}

void SetupCircuitLength()
{
	pathresult_t path{};
	const yrvo::Finally freepath([&path] { K_FreePath(&path); });
	waypoint_t *finishline = g_graph.finishline;
	if (!IsSectionRace())
	{
		// A copy of the finish line is not the finish line, so the search
		// has to travel the whole lap to reach it.
		waypoint_t start = *finishline;
		g_graph.circuitlength = K_PathfindToWaypoint(&start, finishline, &path, false, false) ? path.totaldist : 0;
		if (!finishline->nextlinks.empty())
			g_graph.startingwaypoint = finishline->nextlinks[0];
		return;
	}
	if (K_PathfindThruCircuit(finishline, 0xFFFF0000u, &path, false, true))
	{
		g_graph.circuitlength = path.totaldist;
		g_graph.startingwaypoint = static_cast<waypoint_t *>(path.array[path.numnodes - 1].nodedata);
	}
}

} // namespace

// The graph's objects go with the level: forgotten, not released.
void K_ClearWaypoints()
{
	g_graph = {};
	g_objectsofid.clear();
	for (player_t &player : players)
		player.currentwaypoint = player.nextwaypoint = player.respawn.waypoint = nullptr;
}

bool K_SetupWaypointList()
{
	K_ClearWaypoints();
	if (!waypointcap)
	{
		CONS_Alert(ALERT_ERROR, "No waypoints in map.\n");
		return false;
	}
	size_t count = 0;
	for (const mobj_t *mo = waypointcap; mo; mo = mo->tracer)
	{
		if (IsWaypointObject(mo))
			count++;
		else
			CONS_Debug(DBG_SETUP, "Non MT_WAYPOINT mobj in waypointcap in K_AllocateWaypointHeap. Type=%d\n.",
				P_MobjWasRemoved(mo) ? -1 : mo->type);
	}
	if (count == 0)
	{
		CONS_Debug(DBG_SETUP, "No waypoint mobjs in waypointcap.\n");
		return false;
	}
	g_graph.heap.resize(count);
	g_graph.heuristics.assign(count, {});
	g_graph.nodeofmobj.reserve(count);
	IndexObjectsByID();
	for (mobj_t *mo = waypointcap; mo; mo = mo->tracer)
	{
		if (!IsWaypointObject(mo))
			continue;
		mo->cusval = static_cast<int32_t>(g_graph.numwaypoints);
		MakeWaypoint(mo);
	}
	if (!g_graph.firstwaypoint)
	{
		CONS_Alert(ALERT_ERROR, "No waypoints in map.\n");
		return false;
	}
	CONS_Debug(DBG_SETUP, "Successfully setup %s waypoints.\n", std::to_string(g_graph.numwaypoints).c_str());
	if (!g_graph.finishline)
	{
		CONS_Alert(ALERT_WARNING, "No finish line waypoint in the map! Using first setup waypoint with ID %d.\n",
			K_GetWaypointID(g_graph.firstwaypoint));
		g_graph.finishline = g_graph.firstwaypoint;
	}
	g_objectsofid.clear();
	SetupCircuitLength();
	if (g_graph.circuitlength == 0 && !K_PodiumSequence())
		CONS_Alert(ALERT_ERROR, "Circuit track waypoints do not form a circuit.\n");
	if (g_graph.startingwaypoint)
		g_graph.trackcomplexity = K_CalculateTrackComplexity();
	return true;
}

// ------------------------------------------------------------------ respawning and hooks

namespace
{

// A found path as the zuda model's record: its nodes and each one's distance
// from the first.
bool AsWaypointPath(bool found, pathresult_t &path, waypointpath_t *out)
{
	const yrvo::Finally freepath([&path] { K_FreePath(&path); });
	if (!found || !out)
		return found;
	waypointpath_t copy;
	copy.nodes.reserve(path.numnodes);
	copy.distances.reserve(path.numnodes);
	for (size_t i = 0; i < path.numnodes; i++)
	{
		copy.nodes.push_back(static_cast<waypoint_t *>(path.array[i].nodedata));
		copy.distances.push_back(path.array[i].gscore);
	}
	copy.total = path.totaldist;
	*out = std::move(copy);
	return true;
}

bool PathTo(waypoint_t *from, waypoint_t *to, waypointpath_t *out, bool shortcuts, bool backwards)
{
	pathresult_t path{};
	return AsWaypointPath(K_PathfindToWaypoint(from, to, &path, shortcuts, backwards), path, out);
}

bool PathThruCircuit(waypoint_t *from, uint32_t distance, waypointpath_t *out, bool shortcuts, bool backwards)
{
	pathresult_t path{};
	return AsWaypointPath(K_PathfindThruCircuit(from, distance, &path, shortcuts, backwards), path, out);
}

int32_t IndexOf(const waypoint_t *waypoint)
{
	const size_t index = waypoint ? K_GetWaypointHeapIndex(waypoint) : kNoIndex;
	return index == kNoIndex ? -1 : static_cast<int32_t>(index);
}

// Whether the route runs through the finish line after its first node.
bool CrossesFinish(const waypointpath_t &path, const waypoint_t *finish)
{
	return finish &&
		std::find(path.nodes.begin() + (path.nodes.empty() ? 0 : 1), path.nodes.end(), finish) != path.nodes.end();
}

// A respawn from the respawn waypoint that flies distance units along the route.
void StartRespawn(player_t *player, uint32_t distance)
{
	player->respawn.state = RESPAWNST_NONE;
	K_DoIngameRespawn(player);
	if (player->respawn.state != RESPAWNST_NONE)
		player->respawn.distanceleft = distance;
}

} // namespace

void K_RespawnAtWaypointID(player_t *player, int32_t id)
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
	waypoint_t *from = player->respawn.waypoint;
	if (from && PathTo(from, target, &path, false, false) && path.total >= mindist && !CrossesFinish(path, finish))
	{
		StartRespawn(player, path.total);
		return;
	}
	if (!PathThruCircuit(target, mindist, &path, false, true) || path.nodes.empty())
	{
		CONS_Alert(ALERT_WARNING, "respawnat: no path to waypoint\n");
		return;
	}
	player->respawn.waypoint = path.nodes.back();
	StartRespawn(player, mindist);
}

void K_InstallWaypointHooks()
{
	racehooks.num_waypoints = [] { return static_cast<uint32_t>(std::min<size_t>(K_GetNumWaypoints(), UINT32_MAX)); };
	racehooks.waypoint_from_id = K_GetWaypointFromID;
	cheat_hooks.respawn_at = K_RespawnAtWaypointID;
	racehooks.finish_line = K_GetFinishLineWaypoint;
	racehooks.circuit_length = K_GetCircuitLength;
	racehooks.best_waypoint = K_GetBestWaypointForMobj;
	racehooks.waypoint_object = [](const waypoint_t *wp) {
		return wp && !P_MobjWasRemoved(wp->mobj) ? wp->mobj : nullptr;
	};
	racehooks.waypoint_id = K_GetWaypointID;
	racehooks.waypoint_enabled = K_GetWaypointIsEnabled;
	racehooks.waypoint_shortcut = K_GetWaypointIsShortcut;
	racehooks.waypoint_spawnpoint = K_GetWaypointIsSpawnpoint;
	racehooks.waypoint_index = IndexOf;
	racehooks.waypoint_links = [](const waypoint_t *wp, bool backwards) {
		return wp ? (backwards ? &wp->prevlinks : &wp->nextlinks) : nullptr;
	};
	racehooks.waypoint_link_distances = [](const waypoint_t *wp, bool backwards) {
		return wp ? (backwards ? &wp->prevlinkdists : &wp->nextlinkdists) : nullptr;
	};
	racehooks.waypoint_finishline = K_GetWaypointIsFinishline;
	racehooks.waypoint_stops_respawn = K_GetWaypointStopsRespawn;
	racehooks.waypoint_on_line = [](const waypoint_t *wp) { return wp && wp->onsectorline; };
	racehooks.waypoint_from_index = K_GetWaypointFromIndex;
	racehooks.path_to = PathTo;
	racehooks.path_thru_circuit = PathThruCircuit;
	racehooks.hold_waypoint_checks = [](bool held) {
		g_graph.checksheld = held;
		g_graph.checkedwhileheld = false;
	};
	racehooks.finish_distance = [](waypoint_t *from, uint32_t *distance) {
		CheckNodeInputs();
		return FinishRouteLength(from, distance);
	};
	ticker_hooks.gametype_rules = [] {
		K_RunFinishLineBeam();
		if (gametyperules & GTR_PAPERITEMS)
			K_RunPaperItemSpawners();
		if ((gametyperules & GTR_OVERTIME) && battleovertime.enabled)
			K_RunBattleOvertime();
		K_DebugWaypointsVisualise();
	};
}

void K_ResetWaypointSearches()
{
	baseopensetsize = 16;
	baseclosedsetsize = basenodesarraysize = 256;
	g_huntbackwards = false;
	g_nolinks[0] = nullptr;
	g_nocosts[0] = 0;
	K_ResetPathfinding();
}
