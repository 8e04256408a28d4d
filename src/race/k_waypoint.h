// The waypoint graph.
#pragma once

#include <cstdint>
#include <vector>

struct mobj_t;
struct player_t;
struct waypointpath_t;

// One node of the track's waypoint graph: its object and its links, with the
// map-unit distance of each link.
struct waypoint_t
{
	mobj_t *mobj;
	bool onsectorline;
	std::vector<waypoint_t *> nextlinks;
	std::vector<waypoint_t *> prevlinks;
	std::vector<uint32_t> nextlinkdists;
	std::vector<uint32_t> prevlinkdists;
};

// Builds the level's waypoint graph; false when it cannot.
bool K_SetupWaypointList();
// Drops the waypoint graph.
void K_ClearWaypoints();
// Adjusts a binary-format map's waypoints.
void K_AdjustWaypointsParameters();

// The finish-line node, and the length of one lap in map units.
waypoint_t *K_GetFinishLineWaypoint();
uint32_t K_GetCircuitLength();
// The number of nodes, and the node whose object carries the ID (none: null).
uint32_t K_GetNumWaypoints();
waypoint_t *K_GetWaypointFromID(int32_t id);
// Starts a respawn that ends at the waypoint of that ID: along the route from
// the player's respawn waypoint when that is long enough and does not cross
// the finish line, else from a point far enough behind the target. Warns when
// there is no such waypoint or path.
void K_RespawnAtWaypoint(player_t *player, int32_t id);
// The node that best describes the object's place on the route; hint is its
// previous best node.
waypoint_t *K_GetBestWaypointForMobj(mobj_t *mo, waypoint_t *hint);
// The flags and ID the waypoint's object carries.
bool K_GetWaypointIsEnabled(const waypoint_t *wp);
bool K_GetWaypointIsShortcut(const waypoint_t *wp);
bool K_GetWaypointIsSpawnpoint(const waypoint_t *wp);
bool K_GetWaypointIsFinishline(const waypoint_t *wp);
int32_t K_GetWaypointID(const waypoint_t *wp);
// The shortest path from source to destination; true when one was found.
bool K_PathfindToWaypoint(waypoint_t *source, waypoint_t *destination, waypointpath_t *result, bool useshortcuts,
	bool huntbackwards);
// The path from source until traveldistance is covered or the route ends.
bool K_PathfindThruCircuit(waypoint_t *source, uint32_t traveldistance, waypointpath_t *result, bool useshortcuts,
	bool huntbackwards);
// Gives the zuda model the graph's answers.
void K_InstallWaypointHooks();

// The level's waypoint graph: K_SetupWaypointList builds it from the level's
// waypoint objects, K_ClearWaypoints drops it. The queries above answer from it.
struct waypointgraph_t
{
	std::vector<waypoint_t> nodes; // links point into this array
	waypoint_t *finishline;
	uint32_t circuitlength;
};
extern waypointgraph_t waypointgraph;
