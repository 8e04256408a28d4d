// Counting objects for scripts: ThingCount of a type over 2,000 objects beside
// the thinker walk counting them directly (target: within 1.5 times), and
// ACS_GetMobjTypeFromString of the last of 200 names made at run time beside a
// std::unordered_map lookup of it (target: within 2 times).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "acs/acs_callfunc.h"
#include "acs/acs_environment.h"
#include "acs/acs_thread.h"
#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "resources/deh_lua.h"
#include "resources/deh_tables.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

// 2,000 objects over 16 rooms make 125 rows, and the row number wraps at 80, so object 1,280
// stands exactly where object 0 does. Odd indices are rings, 1,000 of them.
constexpr int32_t kObjects = 2000, kRooms = 16, kNames = 200;

void Level()
{
	// Static because curmapvirt keeps pointing into it after the call; later calls load the same
	// map again from it.
	static MapLumps level(yrvo::fixtures::MakeRoomRow(kRooms).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	for (int32_t i = 0; i < kObjects; i++)
		P_SpawnMobj((64 + 128 * (i % kRooms)) * FRACUNIT, (40 + (i / kRooms) % 80) * FRACUNIT, 0,
			i % 2 ? MT_RING : MT_FLINGRING);
}

void BM_ThingCountOfAType(benchmark::State &state)
{
	Level();
	yrvo::acs::Thread thread(ACSEnv);
	thread.scope = &ACSEnv.mapScope();
	const int32_t args[3] = {yrvo::acs::StringValue("RING"), 0, 0};
	for (auto _ : state)
	{
		// The result is read from stack[0], so the stack pointer goes back to 0 before each call.
		thread.sp = 0;
		CallFunc_ThingCount(&thread, args, 2);
		benchmark::DoNotOptimize(thread.stack[0]);
	}
	state.counters["counted"] = thread.stack[0];
	P_ResetLevelState();
}
BENCHMARK(BM_ThingCountOfAType)->Name("ThingCount/2000_objects")->Unit(benchmark::kMicrosecond);

void BM_ThinkerWalkCounting(benchmark::State &state)
{
	Level();
	for (auto _ : state)
	{
		int32_t count = 0;
		// The list is circular and its head is no object, so reaching the head again ends the
		// walk.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function != P_RemoveThinkerDelayed)
			{
				const mobj_t *mo = reinterpret_cast<const mobj_t *>(th);
				// A ring at zero health is left out, unless its type spawns with none, in which
				// case health is not asked about.
				count += mo->type == MT_RING && (mo->info->spawnhealth <= 0 || mo->health > 0);
			}
		benchmark::DoNotOptimize(count);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_ThinkerWalkCounting)->Name("ThingCount/reference_walk")->Unit(benchmark::kMicrosecond);

std::string SlotName(int32_t i)
{
	return "BENCHTYPE" + std::to_string(i);
}

void NameSlots()
{
	// The library may run a benchmark function several times, so slots that already have a name
	// are left alone and nothing is duplicated or noted twice.
	for (int32_t i = 0; i < kNames; i++)
		if (!FREE_MOBJS[i])
		{
			FREE_MOBJS[i] = Z_StrDup(SlotName(i).c_str());
			DEH_NoteFreeName(freename_kind::mobjtype, i);
		}
}

void BM_TypeOfTheLastRunTimeName(benchmark::State &state)
{
	NameSlots();
	// The slots hold bare names, while the lookup is given the MT_ prefix: MT_BENCHTYPE199 for
	// slot 199.
	const std::string name = "MT_" + SlotName(kNames - 1);
	int32_t type = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(yrvo::acs::ACS_GetMobjTypeFromString(name, type));
	state.counters["type"] = type;
}
BENCHMARK(BM_TypeOfTheLastRunTimeName)->Name("MobjTypeName/last_of_200");

void BM_UnorderedMapLookup(benchmark::State &state)
{
	std::unordered_map<std::string, int32_t> names;
	for (int32_t i = 0; i < kNames; i++)
		names.emplace(SlotName(i), MT_FIRSTFREESLOT + i);
	const std::string name = SlotName(kNames - 1);
	for (auto _ : state)
		benchmark::DoNotOptimize(names.find(name));
}
BENCHMARK(BM_UnorderedMapLookup)->Name("MobjTypeName/reference_unordered_map");

} // namespace
