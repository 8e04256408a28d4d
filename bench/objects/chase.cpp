// Looking, chasing and ring attraction, each case beside its reference in one run:
//
// - 500 chasers running A_Look and A_Chase with 16 players in the game, beside
//   500 bare one-step P_TryMove calls (target: within 3x).
// - 2,000 rings pulled toward 16 players, beside a walk of the thinker list
//   with one P_TryMove per ring (target: within 2x).
#include <benchmark/benchmark.h>

#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kChasers = 500, kRings = 2000, kRooms = 16;
// Both slots are rewritten on each call of Chasers, so nothing set in them earlier carries into a
// run.
constexpr int32_t S_LOOKS = S_FIRSTFREESLOT, S_CHASES = S_FIRSTFREESLOT + 1;
constexpr mobjtype_t T_CHASER = MT_FIRSTFREESLOT;

// The middle of a room on a 128-unit pitch, wrapping after the last: i = 17 gives 64 + 128 * 1 =
// 192, the second room.
fixed16_t RoomX(int32_t i)
{
	return (64 + 128 * (i % kRooms)) * FRACUNIT;
}

// A row of rooms with a kart of each of the 16 players in it.
void Level()
{
	// Static, because curmapvirt keeps pointing into it after Level returns; the map is built once
	// and loaded afresh by each benchmark.
	static MapLumps level(yrvo::fixtures::MakeRoomRow(kRooms).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	leveltime = starttime; // the look waits for the start
	for (int32_t n = 0; n < MAXPLAYERS; n++)
	{
		playeringame[n] = 1;
		players[n] = player_t{};
		mobj_t *mo = P_SpawnMobj(RoomX(n), 32 * FRACUNIT, 0, MT_PLAYER);
		mo->player = &players[n];
		mo->flags |= MF_SHOOTABLE;
		players[n].mo = mo;
		players[n].itemtype = KITEM_LIGHTNINGSHIELD;
	}
}

// The player records go first, so none still points at a kart when the level is reset. They are
// globals and would otherwise carry into the next benchmark.
void Unload()
{
	for (int32_t n = 0; n < MAXPLAYERS; n++)
	{
		playeringame[n] = 0;
		players[n] = player_t{};
	}
	P_ResetLevelState();
}

// Fills the states and the type's row before the first spawn, which reads them. Chasers begin in
// the looking state, with the chasing state as their seestate.
std::vector<mobj_t *> Chasers()
{
	states[S_LOOKS] = state_t{0, 0, -1, A_Look, 1, 1, S_LOOKS};
	states[S_CHASES] = state_t{0, 0, -1, A_Chase, 0, 0, S_CHASES};
	mobjinfo[T_CHASER] = {};
	mobjinfo[T_CHASER].doomednum = -1;
	mobjinfo[T_CHASER].spawnstate = S_LOOKS;
	mobjinfo[T_CHASER].seestate = S_CHASES;
	mobjinfo[T_CHASER].spawnhealth = 1;
	mobjinfo[T_CHASER].speed = 2;
	mobjinfo[T_CHASER].radius = 8 * FRACUNIT;
	mobjinfo[T_CHASER].height = 16 * FRACUNIT;
	mobjinfo[T_CHASER].flags = MF_NOGRAVITY;
	std::vector<mobj_t *> chasers;
	// Each 16 chasers fill one line across the rooms, and the next line lies one unit further up:
	// i = 499 lands in room 3 at y = 40 + 31 = 71.
	for (int32_t i = 0; i < kChasers; i++)
		chasers.push_back(P_SpawnMobj(RoomX(i), (40 + (i / kRooms) % 80) * FRACUNIT, 0, T_CHASER));
	return chasers;
}

void BM_ChasersLookingAndChasing(benchmark::State &state)
{
	Level();
	const std::vector<mobj_t *> chasers = Chasers();
	for (auto _ : state)
		for (mobj_t *mo : chasers)
		{
			// The actions read their arguments from these globals. Calling an action directly
			// bypasses the state change that would load them, so they are copied from whichever
			// state the chaser is in now.
			var1 = mo->state->var1;
			var2 = mo->state->var2;
			mo->state->action(mo);
		}
	state.SetItemsProcessed(state.iterations() * kChasers);
	Unload();
}
BENCHMARK(BM_ChasersLookingAndChasing)->Name("Chase/500_chasers_16_players")->Unit(benchmark::kMicrosecond);

void BM_ChasersBareTryMove(benchmark::State &state)
{
	Level();
	const std::vector<mobj_t *> chasers = Chasers();
	int32_t step = 0;
	for (auto _ : state)
	{
		// One step left on even passes and one right on odd ones, so unblocked chasers return
		// every second pass and do not drift out of their rooms however long the run.
		const fixed16_t dx = (step++ & 1) ? FRACUNIT : -FRACUNIT;
		for (mobj_t *mo : chasers)
			benchmark::DoNotOptimize(P_TryMove(mo, mo->x + dx, mo->y, false, nullptr));
	}
	state.SetItemsProcessed(state.iterations() * kChasers);
	Unload();
}
BENCHMARK(BM_ChasersBareTryMove)->Name("Chase/500_bare_trymoves")->Unit(benchmark::kMicrosecond);

// Ring i starts in the room of the player it is pulled to, both being i modulo 16. The lines wrap
// after 80, so ring 1280 starts on the same spot as ring 0, at y = 40.
std::vector<mobj_t *> Rings()
{
	std::vector<mobj_t *> rings;
	for (int32_t i = 0; i < kRings; i++)
	{
		mobj_t *ring = P_SpawnMobj(RoomX(i), (40 + (i / kRooms) % 80) * FRACUNIT, 0, MT_FLINGRING);
		P_SetTarget2(&ring->tracer, players[i % MAXPLAYERS].mo);
		rings.push_back(ring);
	}
	return rings;
}

void BM_RingsAttracted(benchmark::State &state)
{
	Level();
	const std::vector<mobj_t *> rings = Rings();
	for (auto _ : state)
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (mo->type != MT_RING && mo->type != MT_FLINGRING)
				continue;
			A_AttractChase(mo);
			benchmark::DoNotOptimize(P_TryMove(mo, mo->x + mo->momx, mo->y + mo->momy, false, nullptr));
		}
	state.SetItemsProcessed(state.iterations() * kRings);
	Unload();
}
BENCHMARK(BM_RingsAttracted)->Name("Chase/2000_rings_attracted")->Unit(benchmark::kMicrosecond);

void BM_RingsThinkerWalkAndTryMove(benchmark::State &state)
{
	Level();
	const std::vector<mobj_t *> rings = Rings();
	int32_t step = 0;
	for (auto _ : state)
	{
		const fixed16_t dx = (step++ & 1) ? FRACUNIT : -FRACUNIT;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (mo->type != MT_RING && mo->type != MT_FLINGRING)
				continue;
			benchmark::DoNotOptimize(P_TryMove(mo, mo->x + dx, mo->y, false, nullptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * kRings);
	Unload();
}
BENCHMARK(BM_RingsThinkerWalkAndTryMove)->Name("Chase/2000_rings_walk_trymove")->Unit(benchmark::kMicrosecond);

} // namespace
