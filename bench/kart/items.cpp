// Held items on the base data's first track: the after-think's upkeep of
// sixteen karts each trailing ten bananas against moving the same 160 objects
// by P_MoveOrigin alone (target: within 3x), and the Ridu's target search
// among sixteen players against a loop computing the same distances and
// angles (target: within 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/p_setup_level.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/kart_track.h"
#include "math/tables.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"

namespace
{

constexpr int32_t kKarts = 16, kBananas = 10;

// Every kart holds ten bananas out behind it; answers the 160 bananas.
std::vector<mobj_t *> HoldBananas()
{
	std::vector<mobj_t *> all;
	for (int32_t i = 0; i < kKarts; i++)
	{
		player_t *kart = &players[i];
		kart->itemtype = KITEM_BANANA;
		kart->itemamount = kBananas;
		K_SetItemOut(kart);
		mobj_t *prev = kart->mo;
		for (int32_t n = 1; n <= kBananas; n++)
		{
			mobj_t *banana = P_SpawnMobj(kart->mo->x - 40 * n * FRACUNIT, kart->mo->y, kart->mo->z, MT_BANANA_SHIELD);
			banana->movedir = n;
			P_SetTarget2(&banana->target, kart->mo);
			P_SetTarget2(&banana->hprev, prev);
			P_SetTarget2(&prev->hnext, banana);
			all.push_back(prev = banana);
		}
	}
	return all;
}

void BM_ChainUpkeep(benchmark::State &state)
{
	if (!kart_track::LoadTrack(kKarts))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	HoldBananas();
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
			K_ZudaPlayerAfterThink(&players[i]);
	P_ResetLevelState();
}
BENCHMARK(BM_ChainUpkeep);

void BM_MoveOriginReference(benchmark::State &state)
{
	if (!kart_track::LoadTrack(kKarts))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	const std::vector<mobj_t *> bananas = HoldBananas();
	fixed16_t step = FRACUNIT;
	for (auto _ : state)
	{
		for (mobj_t *banana : bananas)
			P_MoveOrigin(banana, banana->x + step, banana->y, banana->z);
		step = -step;
	}
	P_ResetLevelState();
}
BENCHMARK(BM_MoveOriginReference);

void BM_FindRiduTarget(benchmark::State &state)
{
	if (!kart_track::LoadTrack(kKarts))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	mobj_t *ridu = players[0].mo;
	for (auto _ : state)
		benchmark::DoNotOptimize(K_FindRiduTarget(ridu, nullptr, ANGLE_180));
	P_ResetLevelState();
}
BENCHMARK(BM_FindRiduTarget);

// The same distances and angles to every other player, nothing else.
void BM_DistanceAngleReference(benchmark::State &state)
{
	if (!kart_track::LoadTrack(kKarts))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	const mobj_t *ridu = players[0].mo;
	for (auto _ : state)
	{
		int64_t best = INT64_MAX;
		for (int32_t i = 0; i < kKarts; i++)
		{
			const mobj_t *mo = players[i].mo;
			const fixed16_t dist = FixedHypot(mo->x - ridu->x - ridu->momx, mo->y - ridu->y - ridu->momy);
			const binangle_t off = AngleDelta(ridu->angle, zuda_hooks.point_to_angle(mo->x - ridu->x, mo->y - ridu->y));
			best = std::min(best, dist / 32 + 8 * static_cast<int64_t>(AngleFixed(off)));
		}
		benchmark::DoNotOptimize(best);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_DistanceAngleReference);

} // namespace
