// Building the waypoint graph of a generated 5,000-waypoint track
// (K_SetupWaypointList with its circuit length and complexity) beside loading
// that track without the set-up: the rooms' map and the 5,000 waypoint
// objects (target: the set-up within 3x of the load).
#include <benchmark/benchmark.h>

#include "game/p_setup_level.h"
#include "race/k_waypoint.h"
#include "waypoint_track.h"
#include "world/p_setup.h"

namespace
{

constexpr int32_t kWaypoints = 5000;

void BM_LoadWaypointTrack(benchmark::State &state)
{
	for (auto _ : state)
		if (!waypoint_track::Generate(kWaypoints))
		{
			state.SkipWithError("the track did not load");
			return;
		}
	K_ClearWaypoints();
	P_ResetLevelState();
	state.SetItemsProcessed(state.iterations() * kWaypoints);
}
BENCHMARK(BM_LoadWaypointTrack)->Unit(benchmark::kMillisecond);

void BM_SetupWaypointList(benchmark::State &state)
{
	if (!waypoint_track::Generate(kWaypoints))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (auto _ : state)
		if (!K_SetupWaypointList())
		{
			state.SkipWithError("the graph did not build");
			return;
		}
	state.counters["length"] = K_GetCircuitLength();
	K_ClearWaypoints();
	P_ResetLevelState();
	state.SetItemsProcessed(state.iterations() * kWaypoints);
}
BENCHMARK(BM_SetupWaypointList)->Unit(benchmark::kMillisecond);

} // namespace
