// Race places and ring attraction on the base data's first track with sixteen
// karts: K_ZudaUpdatePosition for every kart against a std::sort of the same
// records by laps and distance (target: within 2x), and PIT_AttractingRings
// around every kart among 2,000 rings against the bare P_BlockThingsIterator
// walk of the same blocks (target: within 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_trails.h"
#include "kart/kart_track.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "world/p_setup.h"

namespace
{

constexpr int32_t kKarts = 16;
constexpr int32_t kRings = 2000;

// Laps and distances that leave the field in a mixed order.
void SpreadField()
{
	for (int32_t i = 0; i < kKarts; i++)
	{
		players[i].laps = static_cast<uint8_t>(1 + (i * 7) % 3);
		players[i].distancetofinish = static_cast<uint32_t>(1000 + (i * 7919) % 5000);
	}
}

void BM_ZudaUpdatePosition(benchmark::State &state)
{
	if (!kart_track::LoadTrack(kKarts))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	G_SetGametype(0);
	SpreadField();
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
			K_ZudaUpdatePosition(&players[i]);
	benchmark::DoNotOptimize(players[0].position);
	P_ResetLevelState();
	state.SetItemsProcessed(state.iterations() * kKarts);
}
BENCHMARK(BM_ZudaUpdatePosition);

struct Standing
{
	uint8_t laps;
	uint32_t distance;
	int32_t slot;
};

void BM_SortReference(benchmark::State &state)
{
	std::array<Standing, kKarts> field{};
	for (int32_t i = 0; i < kKarts; i++)
		field[i] = {static_cast<uint8_t>(1 + (i * 7) % 3), static_cast<uint32_t>(1000 + (i * 7919) % 5000), i};
	for (auto _ : state)
	{
		std::array<Standing, kKarts> order = field;
		std::sort(order.begin(), order.end(), [](const Standing &a, const Standing &b) {
			return a.laps != b.laps ? a.laps > b.laps : a.distance < b.distance;
		});
		benchmark::DoNotOptimize(order);
	}
	state.SetItemsProcessed(state.iterations() * kKarts);
}
BENCHMARK(BM_SortReference);

// The track with its karts and 2,000 rings scattered within 600 units of them.
bool RingField()
{
	if (!kart_track::LoadTrack(kKarts))
		return false;
	uint32_t seed = 12345;
	const auto next = [&seed](int32_t range) {
		seed = seed * 1664525u + 1013904223u;
		return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(2 * range + 1)) - range;
	};
	for (int32_t r = 0; r < kRings; r++)
	{
		const mobj_t *kart = players[r % kKarts].mo;
		P_SpawnMobj(kart->x + next(600) * FRACUNIT, kart->y + next(600) * FRACUNIT, kart->z, MT_RING);
	}
	return true;
}

// The blocks K_LookForRings walks around a kart.
template <typename Visit>
void WalkBlocks(const mobj_t *mo, Visit visit)
{
	const int64_t reach = static_cast<int64_t>(FixedMul(400 * FRACUNIT, mo->scale)) + (64 << FRACBITS);
	const auto block = [](int64_t c, fixed16_t origin, int32_t count) {
		return static_cast<int32_t>(std::clamp<int64_t>((c - origin) >> (FRACBITS + 7), 0, std::max(count - 1, 0)));
	};
	for (int32_t by = block(mo->y - reach, bmaporgy, bmapheight); by <= block(mo->y + reach, bmaporgy, bmapheight);
		 by++)
		for (int32_t bx = block(mo->x - reach, bmaporgx, bmapwidth); bx <= block(mo->x + reach, bmaporgx, bmapwidth);
			 bx++)
			visit(bx, by);
}

void BM_AttractingRings(benchmark::State &state)
{
	if (!RingField())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
			K_LookForRings(players[i].mo);
	P_ResetLevelState();
}
BENCHMARK(BM_AttractingRings);

int32_t Touch(mobj_t *thing)
{
	benchmark::DoNotOptimize(thing);
	return BMIT_CONTINUE;
}

void BM_BlockWalkReference(benchmark::State &state)
{
	if (!RingField())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
			WalkBlocks(players[i].mo, [](int32_t bx, int32_t by) { P_BlockThingsIterator(bx, by, Touch); });
	P_ResetLevelState();
}
BENCHMARK(BM_BlockWalkReference);

} // namespace
