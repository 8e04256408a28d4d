// The SPB, beside its reference in one run:
//
// - One seeking tic of an SPB that has just reached a waypoint on a generated
//   track of 500 waypoints (its forward and backward path searches to the
//   leader half a lap on), beside one plain A* over std::priority_queue from
//   the same waypoint to the same destination (target: within 1.5x).
#include <benchmark/benchmark.h>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_waypoint.h"
#include "race/waypoint_track.h"
#include "world/p_setup.h"

namespace
{

constexpr int32_t kWaypoints = 500;

struct Chase
{
	mobj_t *spb = nullptr;
	waypoint_t *from = nullptr, *to = nullptr;
};

// The SPB on a waypoint, the leader's next waypoint half a lap on.
bool SetUp(benchmark::State &state, Chase &chase)
{
	if (!waypoint_track::Generate(kWaypoints, 2) || !K_SetupWaypointList())
	{
		state.SkipWithError("the track did not build");
		return false;
	}
	chase.from = K_GetFinishLineWaypoint();
	chase.to = chase.from;
	for (int32_t i = 0; i < kWaypoints / 4 && chase.to; i++)
		chase.to = chase.to->nextlinks.empty() ? nullptr : chase.to->nextlinks[0];
	if (!chase.to)
		return false;
	players[0].position = 2;
	players[1].position = 1;
	players[1].nextwaypoint = chase.to;
	P_SetOrigin(players[1].mo, chase.to->mobj->x, chase.to->mobj->y, 0);
	chase.spb = P_SpawnMobj(chase.from->mobj->x, chase.from->mobj->y, 0, MT_SPB);
	P_SetTarget2(&chase.spb->target, players[0].mo);
	return chase.spb != nullptr;
}

void BM_SPBSeekingTic(benchmark::State &state)
{
	Chase chase;
	if (!SetUp(state, chase))
		return;
	mobj_t *spb = chase.spb;
	const size_t start = K_GetWaypointHeapIndex(chase.from);
	for (auto _ : state)
	{
		P_SetOrigin(spb, chase.from->mobj->x, chase.from->mobj->y, 0);
		spb->cusval = static_cast<int32_t>(start);
		spb->extravalue1 = spb->extravalue2 = 0;
		spb->threshold = 0;
		Obj_SPBThink(spb);
		benchmark::DoNotOptimize(spb->cusval);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SPBSeekingTic)->Name("SPB/seeking_tic_500_waypoints")->Unit(benchmark::kMicrosecond);

void BM_OnePlainSearch(benchmark::State &state)
{
	Chase chase;
	if (!SetUp(state, chase))
		return;
	for (auto _ : state)
		benchmark::DoNotOptimize(waypoint_track::PlainAStar(chase.from, chase.to));
	P_ResetLevelState();
}
BENCHMARK(BM_OnePlainSearch)->Name("SPB/plain_search_500_waypoints")->Unit(benchmark::kMicrosecond);

} // namespace
