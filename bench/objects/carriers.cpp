// Vehicles, carriers and see-saws, beside their reference in one run:
//
// - A level tic of 16 karts in a grid of rooms holding 50 each of the rider
//   board's node, the rocket, the bungee, the pulley and both kinds of see-saw
//   (one a room, the karts in the first 16), beside the same level with those
//   six types' think routines skipped (target: within 2x).
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "kart_rooms.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace
{

constexpr int32_t kKarts = 16, kEach = 50, kColumns = 20, kRows = 16;
constexpr mobjtype_t kKinds[] = {MT_RIDEROIDNODE, MT_DLZ_ROCKET, MT_LSZ_BUNGEE, MT_IPULLUP, MT_DLZ_SEASAW_SPAWN,
	MT_GPZ_SEASAW_SPAWN};

int32_t RoomX(int32_t n)
{
	return GridRoomX<kColumns>(n);
}
int32_t RoomY(int32_t n)
{
	return GridRoomY<kColumns>(n);
}
bool LoadGrid()
{
	return LoadKartGrid<kColumns, kRows>(kKarts);
}

// Their things, one a room after the karts', the pulley with a 32-unit rope.
std::vector<mobj_t *> Place(std::deque<mapthing_t> &things)
{
	std::vector<mobj_t *> placed;
	P_MapStart();
	int32_t room = kKarts;
	for (std::size_t kind = 0; kind < std::size(kKinds); kind++)
		for (int32_t i = 0; i < kEach; i++, room++)
		{
			mapthing_t &thing = things.emplace_back();
			thing.angle = kKinds[kind] == MT_IPULLUP ? 32 : 90;
			const fixed16_t x = RoomX(room) * FRACUNIT, y = RoomY(room) * FRACUNIT;
			mobj_t *mo = P_SpawnMobj(x, y, ONFLOORZ, kKinds[kind]);
			mo->spawnpoint = &thing;
			mo->angle = thing.angle * ANG1;
			placed.push_back(mo);
		}
	P_MapEnd();
	return placed;
}

void Run(benchmark::State &state, bool skip_kinds)
{
	if (!LoadGrid())
		return state.SkipWithError("the room grid did not load");
	std::deque<mapthing_t> things;
	for (mobj_t *mo : Place(things))
		if (skip_kinds)
			mo->flags |= MF_NOTHINK;
	for (auto _ : state)
		P_Ticker(true);
	state.SetItemsProcessed(state.iterations());
	P_ResetLevelState();
}

void BM_Carriers(benchmark::State &state)
{
	Run(state, false);
}
BENCHMARK(BM_Carriers)->Name("Carriers/tic_16_karts_50_of_each")->Unit(benchmark::kMicrosecond);

void BM_CarriersSkipped(benchmark::State &state)
{
	Run(state, true);
}
BENCHMARK(BM_CarriersSkipped)->Name("Carriers/tic_16_karts_kinds_not_thinking")->Unit(benchmark::kMicrosecond);

} // namespace
