// The general actions of definition files, each case beside its reference in one run:
//
// - 1,000 objects a tic each entering a chain that spawns, checks and jumps,
//   beside the same objects entering a state of a bare routine (target:
//   within 3x), and beside a chain of three bare routines the first of which
//   spawns the same object directly (what the spawn itself costs);
// - A_FindTarget among 2,000 objects, beside a bare walk of the thinker list
//   comparing types (target: within 1.5x).
#include <benchmark/benchmark.h>

#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kObjects = 1000, kCrowd = 2000;
constexpr int32_t S_SPAWN = S_FIRSTFREESLOT, S_CHECK = S_SPAWN + 1, S_JUMP = S_SPAWN + 2, S_BARE = S_SPAWN + 3,
				  S_HOLD = S_SPAWN + 4, S_BARE_SPAWN = S_SPAWN + 5, S_BARE_CHECK = S_SPAWN + 6;
constexpr mobjtype_t T_ACTOR = MT_FIRSTFREESLOT, T_PUFF = T_ACTOR + 1;

void Bare(mobj_t *mo)
{
	benchmark::DoNotOptimize(mo->health);
}

void BareSpawn(mobj_t *mo)
{
	benchmark::DoNotOptimize(P_SpawnMobjFromMobj(mo, 0, 0, 0, T_PUFF));
}

void Row(mobjtype_t type)
{
	mobjinfo[type] = {};
	mobjinfo[type].doomednum = -1;
	mobjinfo[type].spawnstate = S_HOLD;
	mobjinfo[type].spawnhealth = 1;
	mobjinfo[type].radius = 8 * FRACUNIT;
	mobjinfo[type].height = 16 * FRACUNIT;
	mobjinfo[type].flags = MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIP;
}

// count objects of the actor type in a room of a fresh level.
std::vector<mobj_t *> Level(int32_t count)
{
	static MapLumps level(yrvo::fixtures::MakeRoomRow(1).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	states[S_SPAWN] = state_t{0, 0, 0, A_SpawnObjectRelative, 0, T_PUFF, S_CHECK};
	states[S_CHECK] = state_t{0, 0, 0, A_CheckHealth, 5, S_JUMP, S_HOLD};
	states[S_JUMP] = state_t{0, 0, 0, A_RandomState, S_HOLD, S_HOLD, S_HOLD};
	states[S_BARE] = state_t{0, 0, -1, Bare, 0, 0, S_BARE};
	states[S_HOLD] = state_t{0, 0, -1, nullptr, 0, 0, S_HOLD};
	states[S_BARE_SPAWN] = state_t{0, 0, 0, BareSpawn, 0, 0, S_BARE_CHECK};
	states[S_BARE_CHECK] = state_t{0, 0, 0, Bare, 0, 0, S_BARE};
	Row(T_ACTOR);
	Row(T_PUFF);
	std::vector<mobj_t *> objects;
	for (int32_t i = 0; i < count; i++)
		objects.push_back(P_SpawnMobj((16 + i % 96) * FRACUNIT, (16 + i / 96 % 96) * FRACUNIT, 0, T_ACTOR));
	return objects;
}

// Removes what the chains spawned and lets the thinker list free them; the
// next pass is a new tic, with a new budget of objects actions may create.
void ClearPuffs()
{
	P_StartActionSpawnBudget();
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function == P_MobjThinker && reinterpret_cast<mobj_t *>(th)->type == T_PUFF)
			P_RemoveMobj(reinterpret_cast<mobj_t *>(th));
	P_RunThinkerList(THINK_MOBJ);
}

void Enter(benchmark::State &state, int32_t which)
{
	const std::vector<mobj_t *> objects = Level(kObjects);
	for (auto _ : state)
	{
		for (mobj_t *mo : objects)
			benchmark::DoNotOptimize(P_SetMobjState(mo, which));
		state.PauseTiming();
		ClearPuffs();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kObjects);
	P_ResetLevelState();
}

void BM_SpawnCheckAndJump(benchmark::State &state)
{
	Enter(state, S_SPAWN);
}
BENCHMARK(BM_SpawnCheckAndJump)->Name("GenericActions/1000_spawn_check_jump")->Unit(benchmark::kMicrosecond);

void BM_BareEntries(benchmark::State &state)
{
	Enter(state, S_BARE);
}
BENCHMARK(BM_BareEntries)->Name("GenericActions/1000_bare_entries")->Unit(benchmark::kMicrosecond);

void BM_BareSpawnChains(benchmark::State &state)
{
	Enter(state, S_BARE_SPAWN);
}
BENCHMARK(BM_BareSpawnChains)->Name("GenericActions/1000_bare_spawn_chains")->Unit(benchmark::kMicrosecond);

void BM_FindTarget(benchmark::State &state)
{
	const std::vector<mobj_t *> crowd = Level(kCrowd);
	mobj_t *finder = crowd.front();
	for (auto _ : state)
	{
		var1 = T_ACTOR;
		var2 = 0;
		A_FindTarget(finder);
		benchmark::DoNotOptimize(finder->target);
	}
	state.SetItemsProcessed(state.iterations() * kCrowd);
	P_ResetLevelState();
}
BENCHMARK(BM_FindTarget)->Name("GenericActions/find_target_among_2000")->Unit(benchmark::kMicrosecond);

void BM_BareTypeWalk(benchmark::State &state)
{
	const std::vector<mobj_t *> crowd = Level(kCrowd);
	for (auto _ : state)
	{
		int32_t matches = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			matches += th->function == P_MobjThinker && reinterpret_cast<mobj_t *>(th)->type == T_ACTOR;
		benchmark::DoNotOptimize(matches);
	}
	state.SetItemsProcessed(state.iterations() * kCrowd);
	P_ResetLevelState();
}
BENCHMARK(BM_BareTypeWalk)->Name("GenericActions/bare_type_walk_of_2000")->Unit(benchmark::kMicrosecond);

} // namespace
