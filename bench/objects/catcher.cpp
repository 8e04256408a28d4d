// The special stage's catcher, beside its reference in one run:
//
// - One tic of the catcher as it reaches a new waypoint on a generated track
//   of 500 waypoints (its one search of the route to the finish line), beside
//   one plain A* over std::priority_queue from the same waypoint to the
//   finish line (target: within 1.5x).
#include <benchmark/benchmark.h>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/p_mobj.h"
#include "race/k_waypoint.h"
#include "race/waypoint_track.h"
#include "world/p_setup.h"

namespace
{

constexpr int32_t kWaypoints = 500;

// The catcher a quarter lap on from the finish line, with the finish line the whole rest of the lap ahead.
waypoint_t *SetUp(benchmark::State &state, mobj_t **ufo)
{
	if (!waypoint_track::Generate(kWaypoints, 2) || !K_SetupWaypointList())
	{
		state.SkipWithError("the track did not build");
		return nullptr;
	}
	waypoint_t *from = K_GetFinishLineWaypoint();
	for (int32_t i = 0; i < kWaypoints / 4 && from; i++)
		from = from->nextlinks.empty() ? nullptr : from->nextlinks[0];
	*ufo = Obj_CreateSpecialUFO();
	if (!from || !*ufo)
		state.SkipWithError("no catcher");
	return from;
}

void BM_CatcherTicAtANewWaypoint(benchmark::State &state)
{
	mobj_t *ufo = nullptr;
	waypoint_t *from = SetUp(state, &ufo);
	if (!from || !ufo)
		return;
	const int32_t index = static_cast<int32_t>(K_GetWaypointHeapIndex(from));
	for (auto _ : state)
	{
		P_SetOrigin(ufo, from->mobj->x, from->mobj->y, from->mobj->z);
		ufo->extravalue1 = index;
		ufo->lastlook = -1; // a waypoint it has not searched from
		Obj_SpecialUFOThinker(ufo);
		benchmark::DoNotOptimize(ufo->extravalue2);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_CatcherTicAtANewWaypoint)->Name("Catcher/tic_at_new_waypoint_500")->Unit(benchmark::kMicrosecond);

void BM_OnePlainSearch(benchmark::State &state)
{
	mobj_t *ufo = nullptr;
	waypoint_t *from = SetUp(state, &ufo);
	if (!from)
		return;
	for (auto _ : state)
		benchmark::DoNotOptimize(waypoint_track::PlainAStar(from, K_GetFinishLineWaypoint()));
	P_ResetLevelState();
}
BENCHMARK(BM_OnePlainSearch)->Name("Catcher/plain_search_500_waypoints")->Unit(benchmark::kMicrosecond);

} // namespace
