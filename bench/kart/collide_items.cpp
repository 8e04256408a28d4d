// Item collisions: one tic of sixteen karts, each rolling through its room's
// bananas and mines (200 in all), beside the same tic with the items made
// non-solid (target: within 2x). The followers: K_HandleFollower for sixteen
// players beside P_MoveOrigin of the same sixteen objects (target: within 3x).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

#include "kart_rooms.h"

namespace
{

constexpr int32_t kKarts = 16;
constexpr int32_t kItemsPerRoom = 200 / kKarts + 1;

// The room's items in a line ahead of its kart, bananas and mines in turn.
std::vector<mobj_t *> SpawnItems(bool solid)
{
	std::vector<mobj_t *> items;
	for (int32_t room = 0; room < kKarts; room++)
		for (int32_t n = 0; n < kItemsPerRoom && static_cast<int32_t>(items.size()) < 200; n++)
		{
			const fixed16_t x = (84 + 128 * room + 3 * n) * FRACUNIT;
			mobj_t *item = P_SpawnMobj(x, (48 + 3 * n) * FRACUNIT, 0, n % 2 ? MT_SSMINE : MT_BANANA);
			item->health = 2;
			if (!solid)
				item->flags &= ~(MF_SOLID | MF_SHOOTABLE | MF_SPECIAL);
			items.push_back(item);
		}
	return items;
}

void RunTics(benchmark::State &state, bool solid)
{
	if (!LoadKartRow(kKarts))
	{
		state.SkipWithError("the map did not load");
		return;
	}
	for (auto _ : state)
	{
		state.PauseTiming();
		P_MapStart();
		for (int32_t i = 0; i < kKarts; i++)
		{
			player_t *p = &players[i];
			P_SetOrigin(p->mo, (64 + 128 * i) * FRACUNIT, 64 * FRACUNIT, p->mo->floorz);
			p->mo->momx = 20 * FRACUNIT;
			p->mo->momy = p->mo->momz = 0;
			p->mo->hitlag = 0;
			p->flashing = 0;
			p->spinouttimer = 0;
		}
		P_MapEnd();
		const std::vector<mobj_t *> items = SpawnItems(solid);
		state.ResumeTiming();
		P_Ticker(true);
		state.PauseTiming();
		for (mobj_t *item : items)
			if (!P_MobjWasRemoved(item))
				P_RemoveMobj(item);
		state.ResumeTiming();
	}
	P_ResetLevelState();
}

void BM_KartsThroughItemsTic(benchmark::State &state)
{
	RunTics(state, true);
}
BENCHMARK(BM_KartsThroughItemsTic);

void BM_KartsThroughNonSolidItemsTic(benchmark::State &state)
{
	RunTics(state, false);
}
BENCHMARK(BM_KartsThroughNonSolidItemsTic);

// Sixteen floating followers, spawned before timing.
bool SetUpFollowers()
{
	if (!LoadKartRow(kKarts))
		return false;
	K_ResetFollowers();
	followerdef_t &d = followers[0];
	d.scale = d.horzlag = d.vertlag = d.anglelag = 2 * FRACUNIT;
	d.dist = 40 * FRACUNIT;
	d.bobamp = 4 * FRACUNIT;
	d.bobspeed = FRACUNIT;
	d.idlestate = d.followstate = S_INVISIBLE;
	numfollowers = 1;
	for (int32_t i = 0; i < kKarts; i++)
	{
		K_SetFollowerByNum(i, 0);
		K_HandleFollower(&players[i]);
	}
	return true;
}

void BM_HandleFollowers(benchmark::State &state)
{
	if (!SetUpFollowers())
	{
		state.SkipWithError("the map did not load");
		return;
	}
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
			K_HandleFollower(&players[i]);
	K_ResetFollowers();
	P_ResetLevelState();
}
BENCHMARK(BM_HandleFollowers);

void BM_MoveFollowerObjects(benchmark::State &state)
{
	if (!SetUpFollowers())
	{
		state.SkipWithError("the map did not load");
		return;
	}
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
		{
			mobj_t *f = players[i].follower;
			P_MoveOrigin(f, f->x + (i % 2 ? FRACUNIT : -FRACUNIT), f->y, f->z);
		}
	K_ResetFollowers();
	P_ResetLevelState();
}
BENCHMARK(BM_MoveFollowerObjects);

} // namespace
