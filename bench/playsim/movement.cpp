// Object movement, each beside its reference in one run:
//
// - One tic of horizontal and vertical movement and the water check for
//   1,000 moving objects (sliding, bouncing, falling, landing, some in water)
//   in 32 rooms, beside a bare walk of the same list (target: the tic under
//   10% of the 28.6 ms tic).
// - P_CheckSector on a sector holding 200 objects (both passes), beside 200
//   PIT_ChangeSector calls from a plain list (target: within 3x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;
constexpr mobjtype_t kSlider = MT_FIRSTFREESLOT, kBouncer = MT_FIRSTFREESLOT + 1;

// Rooms 0 to 31 hold the objects (a grid of 8 by 4, rooms 160 apart); room 32
// is the control room of the water that fills rooms 0 to 3 up to 48 units.
constexpr int kRooms = 32;

void LoadRooms()
{
	using yrvo::fixtures::RoomSpec;
	static MapLumps level([] {
		std::vector<RoomSpec> rooms(kRooms);
		rooms.push_back(RoomSpec{.floor = 0, .ceiling = 48});
		return yrvo::fixtures::SpecialRooms(rooms, "XGLN", 8);
	}());
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	for (std::size_t room = 0; room < 4; room++)
		P_AddFakeFloor(&sectors[room], &sectors[kRooms], &lines[4 * kRooms], 255, 0, FOF_EXISTS | FOF_SWIMMABLE,
			nullptr);
	for (mobjtype_t type : {kSlider, kBouncer})
	{
		mobjinfo[type].radius = 8 * U;
		mobjinfo[type].height = 16 * U;
		mobjinfo[type].mass = 100;
	}
	mobjinfo[kSlider].flags = MF_SLIDEME;
	mobjinfo[kBouncer].flags = MF_GRENADEBOUNCE;
}

struct Start
{
	mobj_t *mo;
	fixed16_t z, momx, momy, momz;
};

// count objects spread over the rooms, a third of them in the air.
std::vector<Start> SpawnMovers(int count)
{
	LoadRooms();
	std::vector<Start> starts;
	uint32_t seed = 4242;
	const auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
	};
	for (int i = 0; i < count; i++)
	{
		const int room = i % kRooms;
		const fixed16_t x = ((room % 8) * 160 + 12 + next(104)) * U, y = ((room / 8) * 160 + 12 + next(104)) * U;
		const fixed16_t z = i % 3 ? 0 : (8 + next(80)) * U;
		mobj_t *mo = P_SpawnMobj(x, y, z, i % 2 ? kSlider : kBouncer);
		starts.push_back({mo, z, (next(40) - 20) * U, (next(40) - 20) * U, (next(8) - 4) * U});
	}
	return starts;
}

// Every object gets its start momenta (and height, once it has landed) back
// before each tic, so that each tic moves all of them.
void Rewind(const std::vector<Start> &starts)
{
	for (const Start &s : starts)
	{
		s.mo->momx = s.momx;
		s.mo->momy = s.momy;
		s.mo->momz = s.momz;
		if (s.mo->z == s.mo->floorz)
			s.mo->z = s.z > s.mo->floorz ? s.z : s.mo->floorz;
	}
}

void BM_MovementTic(benchmark::State &state)
{
	const std::vector<Start> starts = SpawnMovers(1000);
	for (auto _ : state)
	{
		Rewind(starts);
		for (const Start &s : starts)
		{
			mobj_t *mo = s.mo;
			P_XYMovement(mo);
			if (!P_MobjWasRemoved(mo))
				P_ZMovement(mo);
			if (!P_MobjWasRemoved(mo))
				P_MobjCheckWater(mo);
		}
	}
	P_MapEnd();
	P_ResetLevelState();
}
BENCHMARK(BM_MovementTic)->Unit(benchmark::kMicrosecond);

// The same rewind and a walk of the same objects reading their momenta.
void BM_BareListWalk(benchmark::State &state)
{
	const std::vector<Start> starts = SpawnMovers(1000);
	for (auto _ : state)
	{
		Rewind(starts);
		fixed16_t sum = 0;
		for (const Start &s : starts)
			sum += s.mo->momx + s.mo->momy + s.mo->momz;
		benchmark::DoNotOptimize(sum);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BareListWalk)->Unit(benchmark::kMicrosecond);

// 200 objects standing in room 0.
std::vector<mobj_t *> CrowdInOneRoom()
{
	LoadRooms();
	std::vector<mobj_t *> crowd;
	for (int i = 0; i < 200; i++)
		crowd.push_back(P_SpawnMobj((12 + (i % 15) * 7) * U, (12 + (i / 15) * 7) * U, 0, kSlider));
	return crowd;
}

void BM_CheckSector(benchmark::State &state)
{
	CrowdInOneRoom();
	for (auto _ : state)
		benchmark::DoNotOptimize(P_CheckSector(&sectors[0], false));
	P_MapEnd();
	P_ResetLevelState();
}
BENCHMARK(BM_CheckSector)->Unit(benchmark::kMicrosecond);

void BM_ChangeSectorList(benchmark::State &state)
{
	const std::vector<mobj_t *> crowd = CrowdInOneRoom();
	for (auto _ : state)
		for (mobj_t *mo : crowd)
			benchmark::DoNotOptimize(PIT_ChangeSector(mo, false));
	P_MapEnd();
	P_ResetLevelState();
}
BENCHMARK(BM_ChangeSectorList)->Unit(benchmark::kMicrosecond);

} // namespace
