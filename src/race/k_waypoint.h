// The waypoint graph: a track's route built from its waypoint objects, with
// flag getters, lookups, the best waypoint for an object and the path searches
// that positions, respawning, bots and chasing items run over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "race/k_pathfind.h"

struct mobj_t;
struct player_t;

// One node of the track's waypoint graph: its object and its links, with the
// map-unit distance of each link. All nodes of a level lie in one array, so
// the links stay valid while the level lasts.
struct waypoint_t
{
	mobj_t *mobj;      // counted
	bool onsectorline; // a spawn point standing exactly on a line of its sector
	std::vector<waypoint_t *> nextlinks;
	std::vector<waypoint_t *> prevlinks;
	std::vector<uint32_t> nextlinkdists;
	std::vector<uint32_t> prevlinkdists;
};

// Builds the level's waypoint graph from waypointcap; false when the map has
// no usable waypoints.
bool K_SetupWaypointList();
// Forgets the graph; the players let go of their waypoints.
void K_ClearWaypoints();
// The searches' first sizes back to their defaults (they grow with the maps searched).
void K_ResetWaypointSearches();
// Rates the route from the starting waypoint to the finish line: its turns
// against their radii, distances and walls, and its clusters of sneaker panels.
int32_t K_CalculateTrackComplexity();
// No waypoint under measure (it goes with the level).
void K_ResetTrackComplexity();
// Heights and radii of a binary-format map's waypoints from its riser and
// anchor objects.
void K_AdjustWaypointsParameters();

waypoint_t *K_GetFinishLineWaypoint();
waypoint_t *K_GetStartingWaypoint();
// Map units of one lap, or of the whole sprint section.
uint32_t K_GetCircuitLength();
// How hard the track is to drive (bots tune themselves by it).
int32_t K_GetTrackComplexity();
size_t K_GetNumWaypoints();

// The flags and IDs the waypoint's object carries; a missing waypoint or
// object answers the default (enabled and spawn point true, the others false,
// IDs -1) with a debug line.
bool K_GetWaypointIsFinishline(const waypoint_t *waypoint);
bool K_GetWaypointIsShortcut(const waypoint_t *waypoint);
bool K_GetWaypointIsEnabled(const waypoint_t *waypoint);
bool K_GetWaypointIsSpawnpoint(const waypoint_t *waypoint);
// A respawn's flight stops before this waypoint.
bool K_GetWaypointStopsRespawn(const waypoint_t *waypoint);
int32_t K_GetWaypointNextID(const waypoint_t *waypoint);
int32_t K_GetWaypointID(const waypoint_t *waypoint);
// The node's index (how the network save stores it); SIZE_MAX for none.
size_t K_GetWaypointHeapIndex(const waypoint_t *waypoint);
// Node i; null when i is out of range.
waypoint_t *K_GetWaypointFromIndex(size_t waypointindex);
// The first node whose ID is waypointID.
waypoint_t *K_GetWaypointFromID(int32_t waypointID);

// The node nearest the object in three dimensions.
waypoint_t *K_GetClosestWaypointToMobj(mobj_t *mobj);
// The node that best describes the object's place on the route; hint is its
// previous best node (may be null).
waypoint_t *K_GetBestWaypointForMobj(mobj_t *mobj, waypoint_t *hint);
// The node of a waypoint object: by the array, or by walking the graph.
waypoint_t *K_SearchWaypointHeapForMobj(mobj_t *mobj);
waypoint_t *K_SearchWaypointGraphForMobj(mobj_t *mobj);

// Path searches; the caller frees the result (K_FreePath). Node data are
// waypoint_t pointers and distances whole map units.
bool K_PathfindToWaypoint(waypoint_t *sourcewaypoint, waypoint_t *destinationwaypoint, pathresult_t *returnpath,
	bool useshortcuts, bool huntbackwards);
// The route from source until traveldistance is covered or it ends.
bool K_PathfindThruCircuit(waypoint_t *sourcewaypoint, uint32_t traveldistance, pathresult_t *returnpath,
	bool useshortcuts, bool huntbackwards);
// As K_PathfindThruCircuit, ending only at a spawn point.
bool K_PathfindThruCircuitSpawnable(waypoint_t *sourcewaypoint, uint32_t traveldistance, pathresult_t *returnpath,
	bool useshortcuts, bool huntbackwards);
// The node to head for next on the way to destination.
waypoint_t *K_GetNextWaypointToDestination(waypoint_t *sourcewaypoint, waypoint_t *destinationwaypoint,
	bool useshortcuts, bool huntbackwards);

// The beacons of "debugwaypoints", spawned for this tic.
void K_DebugWaypointsVisualise();

// Starts a respawn that ends at the waypoint of that ID: along the route from
// the player's respawn waypoint when that is long enough and does not cross
// the finish line, else from a point far enough behind the target. Warns when
// there is no such waypoint or path.
void K_RespawnAtWaypointID(player_t *player, int32_t id);
// Gives the zuda model the graph's answers, and the level ticker the
// finish-line beam and the waypoint debug view.
void K_InstallWaypointHooks();
