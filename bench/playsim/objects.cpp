// Object birth, death and gravity, each beside its reference in one run:
//
// - 1,000 objects spawned and removed per tic, their records recycled
//   through mobjcache by the list walk, beside zero-filling the same records
//   and appending them to a list, then unlinking them (target: within 3x).
// - P_GetMobjGravity for an object in a sector with four 3D floors, beside a
//   bare walk over the four reading their heights (target: within 3x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int kObjects = 1000;
constexpr mobjtype_t kType = MT_FIRSTFREESLOT;

// Room 0 holds the objects; rooms 1 to 4 are the control rooms of its 3D floors.
void LoadRooms()
{
	using yrvo::fixtures::RoomSpec;
	static MapLumps level(yrvo::fixtures::SpecialRooms(
		{RoomSpec{}, RoomSpec{.floor = 8, .ceiling = 16}, RoomSpec{.floor = 24, .ceiling = 32},
			RoomSpec{.floor = 40, .ceiling = 48}, RoomSpec{.floor = 56, .ceiling = 64}}));
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	mobjinfo[kType].radius = 16 * FRACUNIT;
	mobjinfo[kType].height = 32 * FRACUNIT;
}

void BM_SpawnAndRemoveThroughTheCache(benchmark::State &state)
{
	LoadRooms();
	std::vector<mobj_t *> spawned(kObjects);
	for (auto _ : state)
	{
		for (mobj_t *&mo : spawned)
			mo = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, kType);
		for (mobj_t *mo : spawned)
			P_RemoveMobj(mo);
		P_RunThinkerList(THINK_MOBJ); // hands the records back to the cache
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SpawnAndRemoveThroughTheCache);

// The same records, zero-filled and appended to a circular list, then unlinked.
void BM_ZeroFillAndAppend(benchmark::State &state)
{
	std::vector<mobj_t> records(kObjects);
	for (auto _ : state)
	{
		thinker_t head{&head, &head, nullptr, 0, 0};
		for (mobj_t &mo : records)
		{
			std::memset(static_cast<void *>(&mo), 0, sizeof mo);
			mo.thinker.next = &head;
			mo.thinker.prev = head.prev;
			head.prev->next = &mo.thinker;
			head.prev = &mo.thinker;
		}
		for (thinker_t *th = head.next; th != &head;)
		{
			thinker_t *next = th->next;
			th->prev->next = next;
			next->prev = th->prev;
			th = next;
		}
		benchmark::DoNotOptimize(head.next);
	}
}
BENCHMARK(BM_ZeroFillAndAppend);

mobj_t *ObjectUnderFourFloors()
{
	LoadRooms();
	for (std::size_t control = 1; control <= 4; control++)
		P_AddFakeFloor(&sectors[0], &sectors[control], &lines[4 * control], 255, 0, FOF_EXISTS | FOF_SWIMMABLE,
			nullptr);
	return P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 20 * FRACUNIT, kType);
}

void BM_GravityUnderFourFloors(benchmark::State &state)
{
	mobj_t *mo = ObjectUnderFourFloors();
	for (auto _ : state)
		benchmark::DoNotOptimize(P_GetMobjGravity(mo));
	P_ResetLevelState();
}
BENCHMARK(BM_GravityUnderFourFloors);

// The bare walk: each floor's flags and its two heights at the object.
void BM_BareFourFloorWalk(benchmark::State &state)
{
	mobj_t *mo = ObjectUnderFourFloors();
	for (auto _ : state)
	{
		fixed16_t sum = 0;
		for (const ffloor_t *rover = sectors[0].ffloors; rover; rover = rover->next)
			if (rover->fofflags & FOF_EXISTS)
				sum += P_GetFFloorTopZAt(rover, mo->x, mo->y) - P_GetFFloorBottomZAt(rover, mo->x, mo->y);
		benchmark::DoNotOptimize(sum);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BareFourFloorWalk);

} // namespace
