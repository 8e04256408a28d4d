// One bot's object search (K_NudgePredictionTowardsObjects) among 2,000 rings,
// 200 item boxes and 100 bananas in a corridor of rooms, beside the bare
// blockmap walk of the same blocks with a callback that only counts (target:
// the search within 2x of the walk, in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "kart_rooms.h"
#include "math/m_random.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "race/k_botsearch.h"
#include "world/p_setup.h"

namespace
{

constexpr int kAhead = 1024; // the prediction lies this far east of the kart
constexpr int kKartX = 64, kKartY = 64;

// The bot kart and the objects along the first 1,100 units of the corridor.
bool LoadField()
{
	if (!LoadKartRow(1))
		return false;
	players[0].bot = true;
	players[0].botstate.difficulty = 9;
	players[0].kartspeed = players[0].kartweight = 5;
	M_ResetRandom(1);
	const auto spawn = [](int32_t count, mobjtype_t type) {
		for (int32_t i = 0; i < count; i++)
		{
			const fixed16_t x = (kKartX + 16 + P_RandomKey(PR_UNDEFINED, 1100)) * FRACUNIT;
			const fixed16_t y = (8 + P_RandomKey(PR_UNDEFINED, 112)) * FRACUNIT;
			P_SpawnMobj(x, y, 0, type);
		}
	};
	spawn(2000, MT_RING);
	spawn(200, MT_RANDOMITEM);
	spawn(100, MT_BANANA);
	return true;
}

botprediction_t Prediction()
{
	return {(kKartX + kAhead) * FRACUNIT, kKartY * FRACUNIT, 128 * FRACUNIT, 128 * FRACUNIT};
}

void BM_NudgePrediction(benchmark::State &state)
{
	if (!LoadField())
	{
		state.SkipWithError("the rooms did not load");
		return;
	}
	for (auto _ : state)
	{
		botprediction_t prediction = Prediction();
		K_NudgePredictionTowardsObjects(&prediction, &players[0]);
		benchmark::DoNotOptimize(prediction);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_NudgePrediction)->Unit(benchmark::kMicrosecond);

int32_t g_seen = 0;
int32_t CountThing(mobj_t *)
{
	g_seen++;
	return BMIT_CONTINUE;
}

// The blocks the search walks: the square of half-width (half the way + 64)
// around the middle of the way to the prediction.
void BM_BareBlockWalk(benchmark::State &state)
{
	if (!LoadField())
	{
		state.SkipWithError("the rooms did not load");
		return;
	}
	constexpr int half = kAhead / 2, reach = half + 64;
	const auto block = [](int at, fixed16_t origin) {
		return static_cast<int32_t>(static_cast<uint32_t>(at * FRACUNIT - origin) >> (FRACBITS + 7));
	};
	const auto low = [](int32_t l, int32_t h) { return static_cast<uint32_t>(l) > static_cast<uint32_t>(h) ? 0 : l; };
	const int32_t xh = std::min(block(kKartX + half + reach, bmaporgx), bmapwidth - 1);
	const int32_t yh = std::min(block(kKartY + reach, bmaporgy), bmapheight - 1);
	const int32_t xl = low(block(kKartX + half - reach, bmaporgx), xh);
	const int32_t yl = low(block(kKartY - reach, bmaporgy), yh);
	for (auto _ : state)
	{
		g_seen = 0;
		for (int32_t by = yl; by <= yh; by++)
			for (int32_t bx = xl; bx <= xh; bx++)
				P_BlockThingsIterator(bx, by, CountThing);
		benchmark::DoNotOptimize(g_seen);
	}
	state.counters["objects"] = g_seen;
	P_ResetLevelState();
}
BENCHMARK(BM_BareBlockWalk)->Unit(benchmark::kMicrosecond);

} // namespace
