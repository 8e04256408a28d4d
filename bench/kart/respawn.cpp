// Sixteen zudas respawning at once on a generated track of 1,000 waypoints: the per-tic K_RespawnChecker of all of
// them (each restarted from its waypoint when its flight ends) beside one K_PathfindThruCircuit per zuda over the
// same graph and the respawn's distance, in the same run (target: within 2x).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/p_setup_level.h"
#include "kart/k_respawn.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_pathfind.h"
#include "race/k_waypoint.h"
#include "race/waypoint_track.h"
#include "world/p_setup.h"

namespace
{

constexpr int32_t kKarts = 16;
constexpr int32_t kWaypoints = 1000;

// The zuda's own waypoint: spread round the track.
waypoint_t *Home(int32_t kart)
{
	return K_GetWaypointFromIndex(static_cast<size_t>(kart * (kWaypoints / kKarts)));
}

bool Track()
{
	return waypoint_track::Generate(kWaypoints, kKarts) && K_SetupWaypointList();
}

void StartRespawn(player_t *player, int32_t kart)
{
	player->respawn = {};
	player->respawn.waypoint = Home(kart);
	K_DoIngameRespawn(player);
}

void BM_RespawnChecker(benchmark::State &state)
{
	if (!Track())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (int32_t i = 0; i < kKarts; i++)
		StartRespawn(&players[i], i);
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
		{
			player_t *player = &players[i];
			if (player->respawn.state != RESPAWNST_MOVE)
				StartRespawn(player, i);
			K_RespawnChecker(player);
			mobj_t *mo = player->mo;
			mo->x += mo->momx;
			mo->y += mo->momy;
			mo->z += mo->momz;
		}
	benchmark::DoNotOptimize(players[0].respawn.distanceleft);
	P_ResetLevelState();
	state.SetItemsProcessed(state.iterations() * kKarts);
}
// A fixed count: the trail lasers each tic spawns stay, as no level tic removes them.
BENCHMARK(BM_RespawnChecker)->Iterations(4000);

void BM_PathfindThruCircuitReference(benchmark::State &state)
{
	if (!Track())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
		{
			pathresult_t path{};
			benchmark::DoNotOptimize(K_PathfindThruCircuit(Home(i), RESPAWN_DIST, &path, false, false));
			K_FreePath(&path);
		}
	P_ResetLevelState();
	state.SetItemsProcessed(state.iterations() * kKarts);
}
BENCHMARK(BM_PathfindThruCircuitReference)->Iterations(4000);

} // namespace
