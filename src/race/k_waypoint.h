// The waypoint graph.
#pragma once

#include <cstdint>

// Builds the level's waypoint graph; false when it cannot.
bool K_SetupWaypointList();
// Drops the waypoint graph.
void K_ClearWaypoints();
// Adjusts a binary-format map's waypoints.
void K_AdjustWaypointsParameters();
