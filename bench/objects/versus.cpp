// The versus boss, beside its reference in one run:
//
// - One tic of the boss with its fan running and 60 blobs on its top, facing the kart it watches, in an arena of
//   2,048 units, beside one blockmap walk over the cells its blob searches cover (target: within 2x).
// - The search for the nearest launchable blob among those 60, beside the same walk.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "kart_rooms.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "objects/versus/vs_boss.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"

namespace
{

constexpr int32_t kBlobs = 60;
constexpr fixed16_t kReach = 64 * FRACUNIT; // the searches' margin past the boss's radius

struct arena_t
{
	mobj_t *boss = nullptr;
	mobj_t *reference = nullptr;
};

// The boss at the centre of an empty arena with its fan running, its blobs on its top.
arena_t SetUp(benchmark::State &state)
{
	static MapLumps level(yrvo::fixtures::SquareRoom(1024, 1024));
	P_ResetLevelState();
	P_ResetPlayers();
	curmapvirt = &level.vres;
	if (!P_LoadMapFromFile())
	{
		state.SkipWithError("the arena did not load");
		return {};
	}
	mapthing_t start{};
	start.x = 400;
	playeringame[0] = 1;
	P_SpawnPlayer(0);
	P_MovePlayerToSpawn(0, &start);
	P_MapStart();
	mobj_t *centre = P_SpawnMobj(0, 0, 0, MT_BOSSARENACENTER);
	centre->extravalue2 = 768 * FRACUNIT;
	arena_t arena{P_SpawnMobj(0, 0, 0, MT_BLENDEYE_MAIN)};
	if (behave::Gone(arena.boss) || behave::Gone(arena.boss->tracer))
	{
		state.SkipWithError("no boss");
		P_MapEnd();
		return {};
	}
	P_SetTarget2(&arena.boss->tracer->tracer, centre);
	P_SetTarget2(&arena.boss->target, players[0].mo);
	arena.boss->movedir = 3;
	arena.boss->flags2 |= MF2_AMBUSH;
	for (int32_t i = 0; i < kBlobs; i++)
	{
		mobj_t *blob = P_SpawnMobj((i % 8 - 4) * 6 * FRACUNIT, (i / 8 - 4) * 6 * FRACUNIT, 140 * FRACUNIT,
			MT_BLENDEYE_BLUBBO);
		P_SetTarget2(&blob->tracer, arena.boss);
		blob->flags2 |= MF2_STRONGBOX;
		blob->cvmem = 22 * FRACUNIT;
		blob->extravalue1 = 140 * FRACUNIT;
		arena.reference = blob;
	}
	arena.reference->cusval = 1; // never a candidate itself
	P_MapEnd();
	return arena;
}

int32_t CountThing(mobj_t *)
{
	return BMIT_CONTINUE;
}

// One walk over the blockmap cells within the searches' reach of mo, row by row.
void Walk(const mobj_t *mo)
{
	const auto block = [](fixed16_t offset, int32_t count) {
		return std::clamp<int32_t>(offset >> (FRACBITS + 7), 0, count - 1);
	};
	const fixed16_t reach = mo->radius + kReach;
	for (int32_t by = block(mo->y - reach - bmaporgy, bmapheight); by <= block(mo->y + reach - bmaporgy, bmapheight);
		 by++)
		for (int32_t bx = block(mo->x - reach - bmaporgx, bmapwidth); bx <= block(mo->x + reach - bmaporgx, bmapwidth);
			 bx++)
			P_BlockThingsIterator(bx, by, CountThing);
}

void BM_BossTic(benchmark::State &state)
{
	const arena_t arena = SetUp(state);
	if (!arena.boss)
		return;
	P_MapStart();
	for (auto _ : state)
	{
		arena.boss->movecount = 140; // the fan keeps running
		VS_BlendEye_Thinker(arena.boss);
		benchmark::DoNotOptimize(arena.boss->angle);
	}
	P_MapEnd();
	P_ResetLevelState();
}
BENCHMARK(BM_BossTic)->Name("Versus/boss_tic_60_blobs")->Unit(benchmark::kMicrosecond);

void BM_BestBlobSearch(benchmark::State &state)
{
	const arena_t arena = SetUp(state);
	if (!arena.boss)
		return;
	for (auto _ : state)
		benchmark::DoNotOptimize(VS_FindBestBlubbo(arena.reference, arena.boss));
	P_ResetLevelState();
}
BENCHMARK(BM_BestBlobSearch)->Name("Versus/best_blob_search_60")->Unit(benchmark::kMicrosecond);

void BM_BlockmapWalk(benchmark::State &state)
{
	const arena_t arena = SetUp(state);
	if (!arena.boss)
		return;
	for (auto _ : state)
	{
		Walk(arena.boss);
		benchmark::ClobberMemory();
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BlockmapWalk)->Name("Versus/blockmap_walk_reference")->Unit(benchmark::kMicrosecond);

} // namespace
