// The round's rules, each beside its reference in one run:
//
// - P_CheckRacers with 16 players, beside one pass over the same slots
//   counting the same fields (target: within 2x).
// - 1,000 after-images by P_SpawnGhostMobj, beside as many bare P_SpawnMobj
//   calls of MT_GHOST (target: within 2x).
#include <benchmark/benchmark.h>

#include <vector>

#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user_round.h"

#include "kart_rooms.h"

namespace
{
constexpr int32_t kGhosts = 1000;

void RacingField()
{
	LoadKartRow(MAXPLAYERS);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		players[i].lives = 3;
}

void BM_CheckRacers(benchmark::State &state)
{
	RacingField();
	for (auto _ : state)
		benchmark::DoNotOptimize(P_CheckRacers());
}
BENCHMARK(BM_CheckRacers);

void BM_CountRacersReference(benchmark::State &state)
{
	RacingField();
	for (auto _ : state)
	{
		int32_t counted = 0, humans = 0, finished = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			const player_t &p = players[i];
			if (!playeringame[i] || p.spectator || !(p.lives > 0 || p.exiting))
				continue;
			counted++;
			humans += !p.bot;
			finished += p.exiting || (p.pflags & PF_NOCONTEST);
		}
		benchmark::DoNotOptimize(counted + humans + finished);
	}
}
BENCHMARK(BM_CountRacersReference);

void RemoveAll(std::vector<mobj_t *> &spawned)
{
	for (mobj_t *mo : spawned)
		P_RemoveMobj(mo);
	spawned.clear();
}

void BM_SpawnGhosts(benchmark::State &state)
{
	RacingField();
	mobj_t *kart = players[0].mo;
	std::vector<mobj_t *> spawned;
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kGhosts; i++)
			spawned.push_back(P_SpawnGhostMobj(kart));
		state.PauseTiming();
		RemoveAll(spawned);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_SpawnGhosts);

void BM_SpawnBareGhostsReference(benchmark::State &state)
{
	RacingField();
	const mobj_t *kart = players[0].mo;
	std::vector<mobj_t *> spawned;
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kGhosts; i++)
			spawned.push_back(P_SpawnMobj(kart->x, kart->y, kart->z, MT_GHOST));
		state.PauseTiming();
		RemoveAll(spawned);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_SpawnBareGhostsReference);
} // namespace
