// A mine's explosion effect on the base data's first track against the same
// 97 objects spawned by P_SpawnMobj alone (target: within 1.5x). Each
// iteration removes what it made and runs the object list once, so both
// sides pay alike for the removals.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/p_setup_level.h"
#include "kart/k_zuda_damage.h"
#include "kart/kart_track.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace
{

// The effect's pieces: the smouldering, 48 smokes, 32 blasts and 16 sparks.
constexpr mobjtype_t kPieces[] = {MT_SMOLDERING, MT_SMOKE, MT_BOOMEXPLODE, MT_BOOMPARTICLE};
constexpr int32_t kCounts[] = {1, 48, 32, 16};

void RemoveAllBut(const mobj_t *keep)
{
	std::vector<mobj_t *> doomed;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (th->function == P_MobjThinker && mo != keep && !mo->player)
			for (mobjtype_t type : kPieces)
				if (mo->type == type)
					doomed.push_back(mo);
	}
	for (mobj_t *mo : doomed)
		P_RemoveMobj(mo);
	P_RunThinkerList(THINK_MOBJ); // hands the records back to the cache
}

mobj_t *Mine()
{
	const mobj_t *kart = players[0].mo;
	return P_SpawnMobj(kart->x, kart->y, kart->z, MT_SSMINE);
}

void BM_MineExplosion(benchmark::State &state)
{
	if (!kart_track::LoadTrack(1))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	mobj_t *mine = Mine();
	for (auto _ : state)
	{
		K_SpawnMineExplosion(mine, 0, 5);
		RemoveAllBut(mine);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_MineExplosion);

void BM_BareSpawnsReference(benchmark::State &state)
{
	if (!kart_track::LoadTrack(1))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	mobj_t *mine = Mine();
	for (auto _ : state)
	{
		for (size_t i = 0; i < std::size(kPieces); i++)
			for (int32_t n = 0; n < kCounts[i]; n++)
				benchmark::DoNotOptimize(P_SpawnMobj(mine->x, mine->y, mine->z, kPieces[i]));
		RemoveAllBut(mine);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BareSpawnsReference);

} // namespace
