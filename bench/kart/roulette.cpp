// The item roulette with sixteen karts on the base data's first track, each
// beside its reference in one run:
//
// - K_FillItemRouletteData for every kart of the field, beside filling the
//   same reels by a plain loop over the race table's columns
//   (target: within 2x).
// - One tic of K_ZudaItemRoulette for sixteen spinning karts, beside one
//   P_Ticker of the track with the same karts (target: under 1%).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/p_setup_level.h"
#include "kart/k_roulette.h"
#include "kart/kart_track.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "world/p_specials.h"

namespace
{

constexpr int32_t kKarts = 16;
constexpr randclass_t kReelStream = 13;
constexpr uint32_t kReelSeed = 584448680;

// The field strung out behind its leader, well into the race.
bool LoadField()
{
	if (!kart_track::LoadTrack(kKarts))
		return false;
	G_SetGametype(0);
	for (consvar_t &item : cv_items)
		item.value = 1; // every item on, as the settings' defaults have it
	starttime = 100;
	leveltime = 100 + 3000;
	for (int32_t i = 0; i < kKarts; i++)
	{
		players[i].position = static_cast<uint8_t>(i + 1);
		players[i].distancetofinish = 100000 + static_cast<uint32_t>(i) * 1700;
		players[i].rings = 5;
	}
	return true;
}

void BM_FillSixteenReels(benchmark::State &state)
{
	if (!LoadField())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	roulettedata_t reels[kKarts] = {};
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kKarts; i++)
			K_FillItemRouletteData(&players[i], &reels[i], false);
		benchmark::ClobberMemory();
	}
	state.counters["last reel"] = static_cast<double>(reels[kKarts - 1].reellength);
	P_ResetLevelState();
}
BENCHMARK(BM_FillSixteenReels);

// The same reels by the plain draw: the columns the fill chose, the table's weights, one seed.
void BM_PlainReelReference(benchmark::State &state)
{
	if (!LoadField())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	uint8_t columns[kKarts];
	for (int32_t i = 0; i < kKarts; i++)
	{
		roulettedata_t r{};
		K_FillItemRouletteData(&players[i], &r, false);
		columns[i] = r.oddscolumn < ROULETTE_RACE_COLUMNS ? r.oddscolumn : 0;
	}
	roulettedata_t reels[kKarts] = {};
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kKarts; i++)
		{
			std::array<int32_t, NUMKARTRESULTS> weight{};
			int32_t total = 0;
			for (int32_t r = 1; r < NUMKARTRESULTS; r++)
				total += weight[r] = K_ZudaItemOddsRace[r - 1][columns[i]];
			roulettedata_t &reel = reels[i];
			reel.reellength = 0;
			P_SetRandSeed(kReelStream, kReelSeed);
			for (int32_t remaining = total; remaining > 0; remaining--)
			{
				int32_t pick = P_RandomKey(kReelStream, remaining), k = 1;
				while (pick >= weight[k])
					pick -= weight[k++];
				weight[k]--;
				reel.reel[reel.reellength++] = static_cast<int8_t>(k);
			}
		}
		benchmark::ClobberMemory();
	}
	P_ResetLevelState();
}
BENCHMARK(BM_PlainReelReference);

void BM_SpinSixteenRoulettes(benchmark::State &state)
{
	if (!LoadField())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (int32_t i = 0; i < kKarts; i++)
		K_StartItemRoulette(&players[i], false);
	ticcmd_t cmd{};
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kKarts; i++)
		{
			players[i].roulette.elapsed = 20; // spinning, never stopping
			K_ZudaItemRoulette(&players[i], &cmd);
		}
		benchmark::ClobberMemory();
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SpinSixteenRoulettes);

void BM_TrackTickerReference(benchmark::State &state)
{
	if (!LoadField())
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (auto _ : state)
		P_Ticker(true);
	P_ResetLevelState();
}
BENCHMARK(BM_TrackTickerReference);

} // namespace
