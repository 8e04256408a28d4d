#include "race/k_waypoint.h"

#include "core/calltrace.h"

// Stand-in: the real one builds the level's waypoint graph; false when it cannot; this one only notes the
// call.
bool K_SetupWaypointList()
{
	CallTrace_Note("K_SetupWaypointList");
	return true;
}

// Stand-in: the real one drops the waypoint graph; this one only notes the call.
void K_ClearWaypoints()
{
	CallTrace_Note("K_ClearWaypoints");
}

// Stand-in: the real one adjusts a binary-format map's waypoints; this one only notes the call.
void K_AdjustWaypointsParameters()
{
	CallTrace_Note("K_AdjustWaypointsParameters");
}
