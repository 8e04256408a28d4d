// State actions, each case beside its reference in one run:
//
// - 100,000 state entries whose action copies its arguments and consults the
//   script dispatcher (no replacement defined), beside the same entries
//   calling a bare routine (target: within 1.2x).
#include <benchmark/benchmark.h>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kEntries = 100000;
constexpr int32_t S_CONSULTS = S_FIRSTFREESLOT, S_BARE = S_FIRSTFREESLOT + 1;
constexpr mobjtype_t T_ACTOR = MT_FIRSTFREESLOT;

int32_t barecalls = 0;
void Bare(mobj_t *)
{
	barecalls++;
}

mobj_t *Actor()
{
	static MapLumps level(yrvo::fixtures::MakeRoomRow(1).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	// Each state holds; its action runs on every entry.
	states[S_CONSULTS] = state_t{0, 0, -1, A_SetFuse, 3, 4, S_CONSULTS};
	states[S_BARE] = state_t{0, 0, -1, Bare, 3, 4, S_BARE};
	mobjinfo[T_ACTOR] = {};
	mobjinfo[T_ACTOR].doomednum = -1;
	mobjinfo[T_ACTOR].spawnstate = S_BARE;
	mobjinfo[T_ACTOR].spawnhealth = 1;
	mobjinfo[T_ACTOR].radius = 16 * FRACUNIT;
	mobjinfo[T_ACTOR].height = 32 * FRACUNIT;
	mobjinfo[T_ACTOR].flags = MF_NOGRAVITY | MF_NOBLOCKMAP;
	return P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, T_ACTOR);
}

void Enter(benchmark::State &state, int32_t which)
{
	mobj_t *actor = Actor();
	for (auto _ : state)
		for (int32_t i = 0; i < kEntries; i++)
			benchmark::DoNotOptimize(P_SetMobjState(actor, which));
	state.SetItemsProcessed(state.iterations() * kEntries);
	P_ResetLevelState();
}

void BM_EntriesConsultingTheDispatcher(benchmark::State &state)
{
	Enter(state, S_CONSULTS);
}
BENCHMARK(BM_EntriesConsultingTheDispatcher)->Name("Actions/100000_entries_consulting")->Unit(benchmark::kMicrosecond);

void BM_EntriesCallingABareRoutine(benchmark::State &state)
{
	Enter(state, S_BARE);
}
BENCHMARK(BM_EntriesCallingABareRoutine)->Name("Actions/100000_entries_bare")->Unit(benchmark::kMicrosecond);

} // namespace
