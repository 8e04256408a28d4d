// Map things, each beside its reference in one run:
//
// - P_SpawnMapThing over a map of 10,000 things, beside P_SpawnMobj at the
//   same points (target: within 2x).
// - P_GetMobjtype by editor number through its index, beside a
//   std::unordered_map lookup (target: within 2x) and the linear scan of the
//   object table it replaces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

// Times spawning from map things and looking up types by editor number, each against a plainer way
// to the same result. The spawn cases load one room, go through the same 10,000 points and empty
// the object list with the clock stopped, so that objects don't pile up between iterations. The
// lookup cases ask for the same 64 numbers, so only the way of searching differs. They share the
// global object table, which the setup code writes to directly.
constexpr int kThings = 10000;
constexpr mobjtype_t kType = MT_FIRSTFREESLOT;
constexpr uint16_t kNumber = 3000;
constexpr int32_t kStayState = S_FIRSTFREESLOT;

void LoadRoom()
{
	// Static because curmapvirt still points into it after the return; it is built once and loaded
	// afresh on each call.
	static MapLumps level(yrvo::fixtures::SpecialRooms({yrvo::fixtures::RoomSpec{.ceiling = 256}}));
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	states[kStayState] = {0, 0, -1, nullptr, 0, 0, kStayState};
	mobjinfo[kType].radius = 16 * FRACUNIT;
	mobjinfo[kType].height = 32 * FRACUNIT;
	mobjinfo[kType].spawnstate = kStayState;
	mobjinfo[kType].doomednum = kNumber;
	// The index can't see direct writes to mobjinfo, so it has to be dropped after doomednum
	// changes.
	P_InvalidateMobjtypeIndex();
}

std::vector<mapthing_t> Things()
{
	std::vector<mapthing_t> things(kThings);
	for (int i = 0; i < kThings; i++)
	{
		TextmapThingDefaults(&things[i]);
		things[i].type = kNumber;
		// x runs from 8 to 119 and y steps up every 112 things: thing 9,999 lands at x = 8 + 31 =
		// 39, y = 8 + 89 = 97. The grid has 12,544 points, so no two things share one.
		things[i].x = static_cast<int16_t>(8 + i % 112);
		things[i].y = static_cast<int16_t>(8 + (i / 112) % 112);
	}
	return things;
}

// Removes the objects and hands their records back to the cache.
void Clear()
{
	// The step reads th->next after the removal, so it relies on the record staying linked until
	// the list run below.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		P_RemoveMobj(reinterpret_cast<mobj_t *>(th));
	P_RunThinkerList(THINK_MOBJ);
}

void BM_SpawnMapThings(benchmark::State &state)
{
	LoadRoom();
	std::vector<mapthing_t> things = Things();
	for (auto _ : state)
	{
		for (mapthing_t &mt : things)
			benchmark::DoNotOptimize(P_SpawnMapThing(&mt));
		state.PauseTiming();
		Clear();
		state.ResumeTiming();
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SpawnMapThings);

void BM_SpawnMobjsAtTheSamePoints(benchmark::State &state)
{
	LoadRoom();
	const std::vector<mapthing_t> things = Things();
	for (auto _ : state)
	{
		// Map things hold whole units, hence the scaling; the type is given outright, with no
		// lookup by number.
		for (const mapthing_t &mt : things)
			benchmark::DoNotOptimize(P_SpawnMobj(mt.x * FRACUNIT, mt.y * FRACUNIT, ONFLOORZ, kType));
		state.PauseTiming();
		Clear();
		state.ResumeTiming();
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SpawnMobjsAtTheSamePoints);

// Editor numbers of a map: two types in turn.
std::vector<uint16_t> Numbers()
{
	std::vector<uint16_t> numbers;
	for (int i = 0; i < 64; i++)
		numbers.push_back(static_cast<uint16_t>(i % 2 == 0 ? kNumber : kNumber + 5));
	return numbers;
}

void BM_GetMobjtypeIndexed(benchmark::State &state)
{
	LoadRoom();
	mobjinfo[kType + 1].doomednum = kNumber + 5;
	// Needed again, since LoadRoom invalidated the index before the second type got number 3005.
	P_InvalidateMobjtypeIndex();
	const std::vector<uint16_t> numbers = Numbers();
	for (auto _ : state)
		for (uint16_t number : numbers)
			benchmark::DoNotOptimize(P_GetMobjtype(number));
	P_ResetLevelState();
}
BENCHMARK(BM_GetMobjtypeIndexed);

void BM_UnorderedMapLookup(benchmark::State &state)
{
	std::unordered_map<uint16_t, mobjtype_t> index;
	// emplace keeps the first entry of a key, so the lowest type wins a shared number, as in the
	// linear scan.
	for (mobjtype_t type = 0; type < NUMMOBJTYPES; type++)
		if (mobjinfo[type].doomednum >= 0 && mobjinfo[type].doomednum <= 0xFFFF)
			index.emplace(static_cast<uint16_t>(mobjinfo[type].doomednum), type);
	// No room is loaded here, so the table may lack these two numbers; if it has them, nothing
	// changes.
	index.emplace(kNumber, kType);
	index.emplace(kNumber + 5, kType + 1);
	const std::vector<uint16_t> numbers = Numbers();
	for (auto _ : state)
		for (uint16_t number : numbers)
		{
			const auto found = index.find(number);
			benchmark::DoNotOptimize(found == index.end() ? MT_UNKNOWN : found->second);
		}
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_LinearScan(benchmark::State &state)
{
	mobjinfo[kType].doomednum = kNumber;
	mobjinfo[kType + 1].doomednum = kNumber + 5;
	const std::vector<uint16_t> numbers = Numbers();
	for (auto _ : state)
		for (uint16_t wanted : numbers)
		{
			mobjtype_t found = MT_UNKNOWN;
			for (mobjtype_t type = 0; type < NUMMOBJTYPES; type++)
				if (mobjinfo[type].doomednum == wanted)
				{
					found = type;
					break;
				}
			benchmark::DoNotOptimize(found);
		}
}
BENCHMARK(BM_LinearScan);

} // namespace
