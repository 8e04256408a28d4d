// A battle's objects, beside their reference in one run:
//
// - A whole level tic of 8 karts in a row of rooms with 40 item spots, 20
//   monitors on them, a battle UFO and a Super Pippit swarm, beside the same
//   level with those objects' think routines skipped (target: within 2x).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "kart_rooms.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_powerup.h"
#include "state/g_state.h"

namespace
{

constexpr int32_t kKarts = 8, kSpots = 40, kMonitors = 20;

bool IsBattleObject(mobjtype_t type)
{
	switch (type)
	{
	case MT_PAPERITEMSPOT:
	case MT_MONITOR:
	case MT_MONITOR_PART:
	case MT_BATTLEUFO:
	case MT_BATTLEUFO_LEG:
	case MT_BATTLEUFO_BEAM:
	case MT_BATTLEUFO_SPAWNER:
	case MT_SUPER_PIPPIT:
	case MT_SUPER_PIPPIT_CONTROLLER: return true;
	default: return false;
	}
}

void Skip(thinker_t *) {}

bool SetUp(benchmark::State &state)
{
	if (!LoadKartRow(kKarts))
	{
		state.SkipWithError("the room row did not load");
		return false;
	}
	gametyperules = GTR_BUMPERS | GTR_SPHERES | GTR_POWERSTONES;
	P_MapStart();
	std::vector<mobj_t *> spots;
	for (int32_t i = 0; i < kSpots; i++)
		spots.push_back(P_SpawnMobj((40 + 50 * i) * FRACUNIT, (i % 2 ? 32 : 96) * FRACUNIT, 0, MT_PAPERITEMSPOT));
	for (int32_t i = 0; i < kMonitors; i++)
		Obj_SpawnMonitor(spots[static_cast<size_t>(2 * i)], 2, 0);
	for (const int32_t id : {2, 5, 9})
	{
		mobj_t *spawner = P_SpawnMobj((200 + 500 * id / 2) * FRACUNIT, 64 * FRACUNIT, 0, MT_BATTLEUFO_SPAWNER);
		spawner->args[0] = id;
		Obj_LinkBattleUFOSpawner(spawner);
	}
	Obj_SpawnBattleUFOFromSpawner();
	K_GivePowerUp(&players[0], POWERUP_SUPERPIPPIT, 1000000);
	P_MapEnd();
	return true;
}

void SkipBattleObjects()
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function == P_MobjThinker && IsBattleObject(reinterpret_cast<mobj_t *>(th)->type))
			th->function = Skip;
}

void Run(benchmark::State &state)
{
	for (auto _ : state)
		P_Ticker(true);
	P_ResetLevelState();
	gametyperules = 0;
}

void BM_BattleTic(benchmark::State &state)
{
	if (SetUp(state))
		Run(state);
}
BENCHMARK(BM_BattleTic)->Name("Battle/tic_8_karts_monitors_ufo_swarm")->Unit(benchmark::kMicrosecond);

void BM_BattleTicObjectsSkipped(benchmark::State &state)
{
	if (!SetUp(state))
		return;
	SkipBattleObjects();
	Run(state);
}
BENCHMARK(BM_BattleTicObjectsSkipped)->Name("Battle/tic_8_karts_objects_skipped")->Unit(benchmark::kMicrosecond);

} // namespace
