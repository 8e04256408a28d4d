// Waypoint map things spawned into a test's map the way the map's own things
// are set up, so that the waypoint set-up builds its graph from them.
#pragma once

#include <cstdint>
#include <vector>

#include "info/info.h"
#include "race/k_waypoint.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mapthing.h"
#include "world/p_udmf.h"
#include "world/r_defs.h"

namespace yrvo::test
{

// The flags of a waypoint thing's third argument.
inline constexpr int32_t WP_DISABLED = 1, WP_SHORTCUT = 2, WP_NOSPAWN = 4, WP_FINISH = 8;

// A waypoint thing at (x, y, z) in whole units: its ID (the thing ID), the ID
// of its next waypoints, its flags and its radius (0: the default).
struct WaypointThing
{
	int x, y, z;
	int32_t id, next;
	int32_t flags = 0;
	int32_t radius = 0;
};

// MT_WAYPOINT's row as a map's waypoints need it: an object that stays where
// it is put, in the state stay (a state that lasts).
inline void MakeWaypointRow(mobjinfo_t &row, int32_t stay)
{
	row.spawnstate = stay;
	row.spawnhealth = 1;
	row.radius = 16 * FRACUNIT;
	row.height = 32 * FRACUNIT;
	row.flags = MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIP;
}

inline mobj_t *SpawnWaypoint(const WaypointThing &w)
{
	mapthing_t thing{};
	TextmapThingDefaults(&thing);
	thing.x = static_cast<int16_t>(w.x);
	thing.y = static_cast<int16_t>(w.y);
	thing.tid = static_cast<mtag_t>(w.id);
	thing.args[0] = w.next;
	thing.args[1] = w.radius;
	thing.args[2] = w.flags;
	mobj_t *mo = P_SpawnMobj(w.x * FRACUNIT, w.y * FRACUNIT, w.z * FRACUNIT, MT_WAYPOINT);
	if (mo && !P_SetupSpawnedMapThing(&thing, mo))
		return nullptr;
	return mo;
}

// Spawns the things last to first: the level's waypoint list, newest first,
// then holds them in the order given, and the set-up numbers its nodes from
// the first one.
inline std::vector<mobj_t *> SpawnWaypoints(const std::vector<WaypointThing> &things)
{
	std::vector<mobj_t *> spawned(things.size());
	for (size_t i = things.size(); i-- > 0;)
		spawned[i] = SpawnWaypoint(things[i]);
	return spawned;
}

// A closed loop of count waypoints 128 units apart along y = 64 from x = 64, IDs 1 to count, the last one on the
// finish line, each of radius 8, as MT_WAYPOINT's row (made with stay) spawns them; the graph's set-up answers.
inline bool SpawnWaypointLoop(mobjinfo_t &row, int32_t stay, int count)
{
	MakeWaypointRow(row, stay);
	std::vector<WaypointThing> things;
	for (int i = 0; i < count; i++)
		things.push_back({64 + 128 * i, 64, 0, i + 1, (i + 1) % count + 1, i == count - 1 ? WP_FINISH : 0, 8});
	SpawnWaypoints(things);
	return K_SetupWaypointList();
}

} // namespace yrvo::test
