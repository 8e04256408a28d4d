// The object layer's two hot paths, each beside its reference in one run:
//
// - The list walk of 10,000 thinkers with empty routines, beside calls of the
//   same routine through a std::vector of function pointers (target: within 1.5x).
// - Relinking an object whose box straddles four sectors (unlink, then link
//   with its sector nodes rebuilt in place), beside the bare
//   P_BlockLinesIterator walk of the blocks its box covers (target: within 3x).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "math/m_bbox.h"
#include "info/info.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int kThinkers = 10000;

void Empty(thinker_t *) {}

void LoadRooms()
{
	static MapLumps level(yrvo::fixtures::MakeRoomRow(4).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
}

// 10,000 thinkers with empty routines on list 1.
void AddEmptyThinkers()
{
	P_ResetLevelState();
	for (int i = 0; i < kThinkers; i++)
	{
		auto *th = static_cast<thinker_t *>(Z_Calloc(sizeof(thinker_t), ZT_LEVEL, nullptr));
		th->function = Empty;
		P_AddThinker(THINK_MAIN, th);
	}
}

void BM_ThinkerListWalk(benchmark::State &state)
{
	AddEmptyThinkers();
	for (auto _ : state)
		P_RunThinkerList(THINK_MAIN);
	P_ResetLevelState();
}
BENCHMARK(BM_ThinkerListWalk);

// The same records and routines, called through a std::vector of function pointers.
void BM_FunctionPointerVector(benchmark::State &state)
{
	AddEmptyThinkers();
	struct Call
	{
		actionf_p1 function;
		thinker_t *thinker;
	};
	std::vector<Call> calls;
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		calls.push_back({th->function, th});
	for (auto _ : state)
		for (const Call &call : calls)
			call.function(call.thinker);
	P_ResetLevelState();
}
BENCHMARK(BM_FunctionPointerVector);

// An object at the divider of rooms 1 and 2 whose box reaches rooms 0 to 3.
mobj_t *StraddlingObject()
{
	LoadRooms();
	mobj_t *mo = P_SpawnMobj(256 * FRACUNIT, 64 * FRACUNIT, 0, MT_FIRSTFREESLOT);
	P_UnsetThingPosition(mo);
	mo->radius = 160 * FRACUNIT;
	P_SetThingPosition(mo);
	return mo;
}

void BM_RelinkAcrossFourSectors(benchmark::State &state)
{
	mobj_t *mo = StraddlingObject();
	int touched = 0;
	for (const msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
		touched++;
	state.counters["sectors"] = touched;
	for (auto _ : state)
	{
		P_UnsetThingPosition(mo);
		P_SetThingPosition(mo);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_RelinkAcrossFourSectors);

int32_t CountLine(line_t *)
{
	return BMIT_CONTINUE;
}

void BM_BareBlockWalk(benchmark::State &state)
{
	mobj_t *mo = StraddlingObject();
	const fixed16_t left = mo->x - mo->radius - bmaporgx, right = mo->x + mo->radius - bmaporgx;
	const int32_t xl = static_cast<int32_t>(static_cast<uint32_t>(left) >> (FRACBITS + 7));
	const int32_t xh = static_cast<int32_t>(static_cast<uint32_t>(right) >> (FRACBITS + 7));
	const int32_t yh = static_cast<int32_t>(static_cast<uint32_t>(mo->y + mo->radius - bmaporgy) >> (FRACBITS + 7));
	for (auto _ : state)
	{
		validcount++;
		for (int32_t bx = xl; bx <= xh; bx++)
			for (int32_t by = 0; by <= yh; by++)
				benchmark::DoNotOptimize(P_BlockLinesIterator(bx, by, CountLine));
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BareBlockWalk);

} // namespace
