// Built-in rows in a tic, beside their reference in one run:
//
// - One tic of 2,000 objects of mixed built-in types on their real rows
//   (rings, item boxes, capsules with their parts, effects, flags and flames),
//   beside the same objects each held in one action-less looping state
//   (target: within 2.5x). Effects that leave are spawned again between
//   iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kObjects = 2000;
constexpr int32_t kRooms = 16;
constexpr int32_t S_HOLD = S_FIRSTFREESLOT;
constexpr mobjtype_t kMix[] = {MT_RING, MT_RING, MT_RING, MT_RANDOMITEM, MT_ITEMCAPSULE, MT_BUMP, MT_DRIFTDUST,
	MT_WIPEOUTTRAIL, MT_BOOSTSMOKE, MT_WAVINGFLAG1, MT_FLAME, MT_FLINGRING};

void LoadRooms()
{
	static MapLumps level(yrvo::fixtures::MakeRoomRow(kRooms).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	states[S_HOLD] = state_t{0, 0, -1, nullptr, 0, 0, S_HOLD};
}

mobj_t *SpawnOne(int32_t i)
{
	const fixed16_t x = ((i % kRooms) * 128 + 16 + (i * 37) % 96) * FRACUNIT;
	const fixed16_t y = (16 + (i * 53) % 96) * FRACUNIT;
	return P_SpawnMobj(x, y, 0, kMix[i % std::size(kMix)]);
}

// Puts back the objects that left, in the same places.
void Refill(std::vector<mobj_t *> &objects)
{
	for (std::size_t i = 0; i < objects.size(); i++)
		if (P_MobjWasRemoved(objects[i]))
			objects[i] = SpawnOne(static_cast<int32_t>(i));
}

void BM_RealRows(benchmark::State &state)
{
	LoadRooms();
	P_MapStart();
	std::vector<mobj_t *> objects;
	for (int32_t i = 0; i < kObjects; i++)
		objects.push_back(SpawnOne(i));
	int64_t objectsrun = 0;
	for (auto _ : state)
	{
		P_RunThinkerList(THINK_MOBJ);
		state.PauseTiming();
		Refill(objects);
		objectsrun += static_cast<int64_t>(objects.size());
		state.ResumeTiming();
	}
	state.SetItemsProcessed(objectsrun);
	P_MapEnd();
	P_ResetLevelState();
}
BENCHMARK(BM_RealRows)->Name("BuiltinRows/2000_mixed_real_rows")->Unit(benchmark::kMicrosecond);

void BM_HeldRows(benchmark::State &state)
{
	LoadRooms();
	P_MapStart();
	for (int32_t i = 0; i < kObjects; i++)
		if (mobj_t *mo = SpawnOne(i))
			P_SetMobjStateNF(mo, S_HOLD);
	for (auto _ : state)
		P_RunThinkerList(THINK_MOBJ);
	state.SetItemsProcessed(state.iterations() * kObjects);
	P_MapEnd();
	P_ResetLevelState();
}
BENCHMARK(BM_HeldRows)->Name("BuiltinRows/2000_mixed_one_held_state")->Unit(benchmark::kMicrosecond);

} // namespace
