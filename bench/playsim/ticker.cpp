// The level ticker, each case beside its reference in one run:
//
// - One P_Ticker over 1,000 moving objects (sliding, falling, landing, walls
//   in a row of 16 rooms), beside a walk of the same thinkers with empty
//   routines (target: under 12% of the 28.6 ms tic).
// - One P_Ticker over 10,000 resting scenery objects, beside the same walk
//   (target: under 3% of the tic).
// - P_CycleMobjState over 10,000 objects animating with FF_ANIMATE, beside
//   the bare counter decrements (target: within 3x).
#include <benchmark/benchmark.h>

#include <vector>

#include "fixtures/node_writer.h"
#include "game/d_main.h"
#include "game/p_setup_level.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;
constexpr int32_t kRooms = 16;
constexpr int32_t S_REST = S_FIRSTFREESLOT, S_ANIM = S_FIRSTFREESLOT + 1;
constexpr mobjtype_t T_MOVER = MT_FIRSTFREESLOT, T_SCENERY = MT_FIRSTFREESLOT + 1, T_ANIMATED = MT_FIRSTFREESLOT + 2;

void Empty(thinker_t *) {}

void DefineTypes()
{
	states[S_REST] = {0, 0, -1, {}, 0, 0, S_REST};
	states[S_ANIM] = {0, FF_ANIMATE, -1, {}, 7, 2, S_ANIM};
	const auto row = [](mobjtype_t type, int32_t state, uint32_t flags) {
		mobjinfo[type] = {};
		mobjinfo[type].spawnstate = state;
		mobjinfo[type].spawnhealth = 1;
		mobjinfo[type].radius = 8 * U;
		mobjinfo[type].height = 16 * U;
		mobjinfo[type].flags = static_cast<int32_t>(flags);
	};
	row(T_MOVER, S_REST, 0);
	row(T_SCENERY, S_REST, MF_SCENERY | MF_NOBLOCKMAP);
	row(T_ANIMATED, S_ANIM, MF_SCENERY | MF_NOGRAVITY | MF_NOBLOCKMAP);
}

void LoadRooms()
{
	static bool started = [] {
		DefineTypes();
		return true;
	}();
	(void)started;
	static MapLumps level(yrvo::fixtures::MakeRoomRow(kRooms).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
}

// Movers start in the air; scenery stands on the floor, where it rests, as map things placed there do.
std::vector<mobj_t *> Spawn(mobjtype_t type, int32_t count)
{
	std::vector<mobj_t *> objects;
	for (int32_t i = 0; i < count; i++)
	{
		const fixed16_t x = (P_RandomKey(PR_UNDEFINED, kRooms) * 128 + 12 + P_RandomKey(PR_UNDEFINED, 104)) * U;
		const fixed16_t y = (12 + P_RandomKey(PR_UNDEFINED, 104)) * U;
		const fixed16_t z = type == T_MOVER ? P_RandomKey(PR_UNDEFINED, 64) * U : ONFLOORZ;
		objects.push_back(P_SpawnMobj(x, y, z, type));
	}
	return objects;
}

// Every 35 tics the movers get a new push, so they keep sliding into walls and falling.
void Kick(const std::vector<mobj_t *> &objects, int32_t tic)
{
	if (tic % 35)
		return;
	for (mobj_t *mo : objects)
	{
		mo->momx = P_RandomKey(PR_UNDEFINED, 16 * U) - 8 * U;
		mo->momy = P_RandomKey(PR_UNDEFINED, 16 * U) - 8 * U;
		mo->momz = P_RandomKey(PR_UNDEFINED, 8 * U);
	}
}

void EmptyRoutines()
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		th->function = Empty;
}

void BM_TickerMoving(benchmark::State &state)
{
	LoadRooms();
	const std::vector<mobj_t *> movers = Spawn(T_MOVER, 1000);
	int32_t tic = 0;
	for (auto _ : state)
	{
		Kick(movers, tic++);
		P_Ticker(true);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_TickerMoving)->Name("Ticker/moving_1000");

void BM_TickerMovingReference(benchmark::State &state)
{
	LoadRooms();
	Spawn(T_MOVER, 1000);
	EmptyRoutines();
	for (auto _ : state)
		P_RunThinkerList(THINK_MOBJ);
	P_ResetLevelState();
}
BENCHMARK(BM_TickerMovingReference)->Name("Ticker/moving_1000_empty_walk");

void BM_TickerResting(benchmark::State &state)
{
	LoadRooms();
	Spawn(T_SCENERY, 10000);
	for (auto _ : state)
		P_Ticker(true);
	P_ResetLevelState();
}
BENCHMARK(BM_TickerResting)->Name("Ticker/resting_10000");

void BM_TickerRestingReference(benchmark::State &state)
{
	LoadRooms();
	Spawn(T_SCENERY, 10000);
	EmptyRoutines();
	for (auto _ : state)
		P_RunThinkerList(THINK_MOBJ);
	P_ResetLevelState();
}
BENCHMARK(BM_TickerRestingReference)->Name("Ticker/resting_10000_empty_walk");

void BM_CycleMobjState(benchmark::State &state)
{
	LoadRooms();
	const std::vector<mobj_t *> objects = Spawn(T_ANIMATED, 10000);
	for (auto _ : state)
		for (mobj_t *mo : objects)
			P_CycleMobjState(mo);
	P_ResetLevelState();
}
BENCHMARK(BM_CycleMobjState)->Name("CycleState/animate_10000");

void BM_CycleReference(benchmark::State &state)
{
	LoadRooms();
	const std::vector<mobj_t *> objects = Spawn(T_ANIMATED, 10000);
	for (auto _ : state)
		for (mobj_t *mo : objects)
			if (mo->anim_duration && --mo->anim_duration == 0)
				mo->anim_duration = 2;
	benchmark::ClobberMemory();
	P_ResetLevelState();
}
BENCHMARK(BM_CycleReference)->Name("CycleState/bare_decrements_10000");

} // namespace
