// Collision, each beside its reference in one run:
//
// - P_TryMove of an enemy among 100, 1,000 and 5,000 enemies on a grid of
//   256 rooms, beside the brute-force check of the same move over every
//   object and line of the level (target: faster from 1,000 objects on).
// - P_SweepTestLines over 16 collected lines, beside 16 bare
//   segment-versus-segment tests of the move (target: within 2x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/move_oracle.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sweep.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

constexpr mobjtype_t kType = MT_FIRSTFREESLOT;
constexpr int kColumns = 16;
constexpr fixed16_t U = FRACUNIT;

void LoadGrid()
{
	static MapLumps level(yrvo::fixtures::RoomGrid(kColumns, kColumns));
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	mobjinfo[kType].radius = 12 * U;
	mobjinfo[kType].height = 32 * U;
	mobjinfo[kType].flags = MF_ENEMY | MF_SOLID | MF_SHOOTABLE;
}

// count enemies spread evenly over the rooms, each at a spot of its room
// drawn from a fixed sequence.
std::vector<mobj_t *> SpawnEnemies(int count)
{
	LoadGrid();
	std::vector<mobj_t *> spawned;
	uint32_t seed = 12345;
	const auto next = [&seed](int n) {
		seed = seed * 1103515245u + 12345u;
		return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
	};
	for (int i = 0; i < count; i++)
	{
		const int room = i % (kColumns * kColumns);
		const fixed16_t x = ((room % kColumns) * 160 + 16 + next(96)) * U;
		const fixed16_t y = ((room / kColumns) * 160 + 16 + next(96)) * U;
		spawned.push_back(P_SpawnMobj(x, y, 0, kType));
	}
	return spawned;
}

// Each mover steps 6 units along x and back on the next pass.
template <typename Move>
void RunMoves(benchmark::State &state, Move move)
{
	const std::vector<mobj_t *> movers = SpawnEnemies(static_cast<int>(state.range(0)));
	std::size_t i = 0;
	int64_t fits = 0;
	for (auto _ : state)
	{
		mobj_t *mo = movers[i % movers.size()];
		const fixed16_t dx = (i / movers.size()) % 2 ? -6 * U : 6 * U;
		fits += move(mo, mo->x + dx, mo->y);
		i++;
	}
	state.counters["fits"] = static_cast<double>(fits) / static_cast<double>(state.iterations());
	P_MapEnd();
	P_ResetLevelState();
}

void BM_TryMove(benchmark::State &state)
{
	RunMoves(state, [](mobj_t *mo, fixed16_t x, fixed16_t y) { return P_TryMove(mo, x, y, false, nullptr); });
}
BENCHMARK(BM_TryMove)->Arg(100)->Arg(1000)->Arg(5000);

// The same verdicts without moving: the objects stay where they are.
void BM_BruteForceMove(benchmark::State &state)
{
	RunMoves(state, [](mobj_t *mo, fixed16_t x, fixed16_t y) { return yrvo::oracle::Move(mo, x, y); });
}
BENCHMARK(BM_BruteForceMove)->Arg(100)->Arg(1000)->Arg(5000);

// A 30-unit square sweeping from room 17 across the 16 walls of
// rooms 0, 1, 16 and 17.
constexpr fixed16_t kAx = 224 * U, kAy = 224 * U, kBx = -40 * U, kBy = 10 * U, kRadius = 15 * U;
constexpr int kLines[16] = {0, 1, 2, 3, 4, 5, 6, 7, 64, 65, 66, 67, 68, 69, 70, 71};

void BM_SweepTestLines(benchmark::State &state)
{
	LoadGrid();
	fixed16_t normal[2];
	for (auto _ : state)
	{
		for (int l : kLines)
			P_TestLine(&lines[l]);
		benchmark::DoNotOptimize(P_SweepTestLines(kAx, kAy, kBx, kBy, kRadius, normal));
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SweepTestLines);

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy)
{
	return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The plain test: does the move's segment cross each line's segment.
void BM_BareSegmentTests(benchmark::State &state)
{
	LoadGrid();
	for (auto _ : state)
	{
		int crossed = 0;
		for (int l : kLines)
		{
			const vertex_t *v1 = lines[l].v1, *v2 = lines[l].v2;
			const int64_t d1 = Cross(v1->x, v1->y, v2->x, v2->y, kAx, kAy) >> 16;
			const int64_t d2 = Cross(v1->x, v1->y, v2->x, v2->y, kBx, kBy) >> 16;
			const int64_t d3 = Cross(kAx, kAy, kBx, kBy, v1->x, v1->y) >> 16;
			const int64_t d4 = Cross(kAx, kAy, kBx, kBy, v2->x, v2->y) >> 16;
			crossed += ((d1 < 0) != (d2 < 0)) && ((d3 < 0) != (d4 < 0));
		}
		benchmark::DoNotOptimize(crossed);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BareSegmentTests);

} // namespace
