// The object behaviours, each beside its reference in one run:
//
// - One tic of 100 maces of 40 members, 200 particle generators, 500 item
//   capsules with their parts and 1,000 thrown items lying on the track, run
//   through their behaviour routines, beside a bare walk of the same lists
//   reading each object's fields (target: the difference under 5% of the
//   28.6 ms tic, 1.43 ms).
// - A sleeping mace (no player within reach), beside the bare distance test
//   of the same players (target: within 2x).
#include <benchmark/benchmark.h>

#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;

struct World
{
	std::vector<mobj_t *> maces, generators, capsules, parts, items;
};

World Build()
{
	static MapLumps level(yrvo::fixtures::RoomGrid(8, 4));
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	World w;
	const auto at = [](int i) { return static_cast<fixed16_t>((i % 8) * 160 + 64) * U; };
	P_MapStart();
	for (int i = 0; i < 100; i++)
	{
		mapthing_t thing{};
		thing.args[0] = 9; // 10 members a spoke
		thing.args[1] = 3; // four spokes
		thing.args[3] = 4;
		thing.args[8] = 128; // always active
		mobj_t *mace = P_SpawnMobj(at(i), at(i / 8), 32 * U, MT_MACEPOINT);
		P_SetupMace(&thing, mace);
		w.maces.push_back(mace);
	}
	for (int i = 0; i < 200; i++)
	{
		mapthing_t thing{};
		thing.args[0] = 2;
		thing.args[2] = 4;
		thing.args[4] = 1000000; // no burst during the run
		thing.args[5] = 64;
		mobj_t *gen = P_SpawnMobj(at(i), at(i / 8), 0, MT_PARTICLEGEN);
		P_SetupParticleGen(&thing, gen);
		w.generators.push_back(gen);
	}
	for (int i = 0; i < 500; i++)
	{
		mobj_t *capsule = P_SpawnMobj(at(i), at(i / 8), 0, MT_ITEMCAPSULE);
		capsule->threshold = KITEM_BANANA;
		capsule->movecount = 1 + i % 30;
		capsule->extravalue1 = capsule->scale;
		P_MobjRegularThink(capsule);
		w.capsules.push_back(capsule);
		w.parts.push_back(capsule->tracer);
		for (mobj_t *p = capsule->hnext; p; p = p->hnext)
			w.parts.push_back(p);
	}
	const mobjtype_t kinds[] = {MT_BANANA, MT_LANDMINE, MT_DROPTARGET, MT_FLOATINGITEM};
	for (int i = 0; i < 1000; i++)
		w.items.push_back(P_SpawnMobj(at(i), at(i / 8), 0, kinds[i % 4]));
	P_MapEnd();
	return w;
}

void BM_BehaviourTic(benchmark::State &state)
{
	World w = Build();
	for (auto _ : state)
	{
		P_MapStart();
		for (mobj_t *mo : w.maces)
			P_MaceSceneryThink(mo);
		for (mobj_t *mo : w.generators)
			P_ParticleGenSceneryThink(mo);
		for (mobj_t *mo : w.capsules)
			P_MobjRegularThink(mo);
		for (mobj_t *mo : w.parts)
			P_ItemCapsulePartThinker(mo);
		for (mobj_t *mo : w.items)
			P_MobjRegularThink(mo);
		P_MapEnd();
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BehaviourTic)->Unit(benchmark::kMicrosecond);

// The same lists (the mace chains included), reading the fields each routine reads.
void BM_BareWalkOfTheSameLists(benchmark::State &state)
{
	World w = Build();
	for (auto _ : state)
	{
		int64_t sum = 0;
		for (mobj_t *mace : w.maces)
			for (const mobj_t *mo = mace->hnext; mo; mo = mo->hnext)
				sum += mo->x + mo->threshold + mo->movecount;
		for (const std::vector<mobj_t *> *list : {&w.generators, &w.capsules, &w.parts, &w.items})
			for (const mobj_t *mo : *list)
				sum += mo->x + mo->y + mo->z + mo->fuse + mo->threshold;
		benchmark::DoNotOptimize(sum);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_BareWalkOfTheSameLists)->Unit(benchmark::kMicrosecond);

// A mace with eight players far away: it stays asleep.
mobj_t *SleepingMace()
{
	World w = Build();
	mobj_t *mace = w.maces[0];
	mace->flags2 &= ~MF2_BOSSNOTRAP;
	for (int n = 0; n < 8; n++)
	{
		playeringame[n] = 1;
		players[n].mo = P_SpawnMobj((30000 + n * 64) * U, 0, 0, MT_BANANA); // far beyond reach
	}
	P_MaceSceneryThink(mace);
	return mace;
}

void ForgetPlayers()
{
	for (int n = 0; n < 8; n++)
	{
		playeringame[n] = 0;
		players[n].mo = nullptr;
	}
	P_ResetLevelState();
}

void BM_SleepingMace(benchmark::State &state)
{
	mobj_t *mace = SleepingMace();
	for (auto _ : state)
		P_MaceSceneryThink(mace);
	ForgetPlayers();
}
BENCHMARK(BM_SleepingMace);

void BM_BareDistanceToPlayers(benchmark::State &state)
{
	mobj_t *mace = SleepingMace();
	for (auto _ : state)
	{
		bool near = false;
		for (int n = 0; n < MAXPLAYERS; n++)
		{
			if (!playeringame[n] || !players[n].mo)
				continue;
			const mobj_t *mo = players[n].mo;
			near |= FixedHypot(FixedHypot(mo->x - mace->x, mo->y - mace->y), mo->z - mace->z) < 4200 * U;
		}
		benchmark::DoNotOptimize(near);
	}
	ForgetPlayers();
}
BENCHMARK(BM_BareDistanceToPlayers);

} // namespace
