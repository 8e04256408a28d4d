// Enemy and boss actions, each case beside its reference in one run:
//
// - a tic of 200 enemies of ten families and 4 chasing bosses with 16 players
//   in the game, beside the same objects whose states run a no-op (target:
//   within 3x).
// - the ballistic solver over 1,024 launches, beside the plain quadratic root
//   of the same inputs (target: within 2x).
#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "math/m_fixed.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kPerFamily = 20, kBosses = 4, kRooms = 16, kLaunches = 1024;
constexpr int32_t S_FIRST = S_FIRSTFREESLOT + 10, S_REST = S_FIRSTFREESLOT + 40;
constexpr mobjtype_t T_FIRST = MT_FIRSTFREESLOT + 10;
const actionfn_t kFamilies[] = {A_JetChase, A_BuzzFly, A_HoodThink, A_VultureHover, A_JetJawRoam, A_GuardChase,
	A_MouseThink, A_CrawlaCommanderThink, A_SharpSpin, A_PippitAim, A_Boss1Chase};
constexpr int32_t kKinds = static_cast<int32_t>(std::size(kFamilies));

void Noop(mobj_t *) {}

fixed16_t RoomX(int32_t i)
{
	return (64 + 128 * (i % kRooms)) * FRACUNIT;
}

void Level()
{
	static MapLumps level(yrvo::fixtures::MakeRoomRow(kRooms).map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	leveltime = starttime;
	for (int32_t n = 0; n < MAXPLAYERS; n++)
	{
		playeringame[n] = 1;
		players[n] = player_t{};
		mobj_t *mo = P_SpawnMobj(RoomX(n), 32 * FRACUNIT, 0, MT_PLAYER);
		mo->player = &players[n];
		mo->flags |= MF_SHOOTABLE;
		players[n].mo = mo;
	}
}

void Unload()
{
	for (int32_t n = 0; n < MAXPLAYERS; n++)
	{
		playeringame[n] = 0;
		players[n] = player_t{};
	}
	P_ResetLevelState();
}

// Each family's type loops in one state of one tic that runs its action (or
// the no-op); every other state a row names rests a tic and returns to it.
std::vector<mobj_t *> Enemies(bool noop)
{
	std::vector<mobj_t *> objects;
	for (int32_t kind = 0; kind < kKinds; kind++)
	{
		const int32_t state = S_FIRST + kind;
		const auto type = static_cast<mobjtype_t>(T_FIRST + kind);
		const int32_t rest = S_REST + kind;
		states[state] = state_t{0, 0, 1, noop ? Noop : kFamilies[kind], 0, 0, state};
		states[rest] = state_t{0, 0, 1, nullptr, 0, 0, state};
		mobjinfo_t &row = mobjinfo[type];
		row = {};
		row.doomednum = -1;
		row.spawnstate = row.seestate = state;
		row.meleestate = row.missilestate = row.painstate = row.raisestate = row.xdeathstate = rest;
		row.spawnhealth = 8;
		row.reactiontime = 8;
		row.speed = 2;
		row.radius = 8 * FRACUNIT;
		row.height = 16 * FRACUNIT;
		row.flags = MF_NOGRAVITY | MF_SHOOTABLE | (kFamilies[kind] == A_Boss1Chase ? MF_BOSS | MF_FLOAT : 0u);
		const int32_t count = kFamilies[kind] == A_Boss1Chase ? kBosses : kPerFamily;
		for (int32_t i = 0; i < count; i++)
			objects.push_back(
				P_SpawnMobj(RoomX(i + kind), (40 + (i * 7 + kind * 3) % 60) * FRACUNIT, 8 * FRACUNIT, type));
	}
	return objects;
}

void RunEnemyTic(benchmark::State &state, bool noop)
{
	Level();
	const std::vector<mobj_t *> objects = Enemies(noop);
	for (auto _ : state)
	{
		for (mobj_t *mo : objects)
			if (!P_MobjWasRemoved(mo))
				P_MobjThinker(&mo->thinker);
		leveltime++;
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
	Unload();
}

void BM_EnemyTic(benchmark::State &state)
{
	RunEnemyTic(state, false);
}
BENCHMARK(BM_EnemyTic)->Name("Enemies/200_enemies_4_bosses")->Unit(benchmark::kMicrosecond);

void BM_EnemyTicNoops(benchmark::State &state)
{
	RunEnemyTic(state, true);
}
BENCHMARK(BM_EnemyTicNoops)->Name("Enemies/200_enemies_4_bosses_noop_actions")->Unit(benchmark::kMicrosecond);

struct launch
{
	fixed16_t d, h;
};

std::vector<launch> Launches()
{
	std::vector<launch> out;
	for (int32_t i = 0; i < kLaunches; i++)
		out.push_back({(64 + (i * 37) % 2000) * FRACUNIT, ((i * 53) % 600 - 300) * FRACUNIT});
	return out;
}

constexpr fixed16_t kGravity = FRACUNIT / 2;

void BM_BallisticSolver(benchmark::State &state)
{
	const std::vector<launch> inputs = Launches();
	for (auto _ : state)
		for (const launch &l : inputs)
		{
			fixed16_t speed = 0;
			binangle_t climb = 0;
			benchmark::DoNotOptimize(P_SolveBallistic(l.d, l.h, kGravity, &speed, &climb));
			benchmark::DoNotOptimize(speed);
			benchmark::DoNotOptimize(climb);
		}
	state.SetItemsProcessed(state.iterations() * kLaunches);
}
BENCHMARK(BM_BallisticSolver)->Name("Enemies/ballistic_solver_1024")->Unit(benchmark::kMicrosecond);

// The reference: the larger root of the launch quadratic, in the same fixed point.
void BM_PlainQuadratic(benchmark::State &state)
{
	const std::vector<launch> inputs = Launches();
	for (auto _ : state)
		for (const launch &l : inputs)
		{
			const fixed16_t du = l.d >> FRACBITS, hu = l.h >> FRACBITS;
			const fixed16_t reach = FixedSqrt(du * du + hu * hu) << 8;
			const fixed16_t r = FixedMul(kGravity, l.h + reach);
			benchmark::DoNotOptimize(FixedSqrt(r));
			benchmark::DoNotOptimize(FixedDiv(r, FixedMul(kGravity, l.d)));
		}
	state.SetItemsProcessed(state.iterations() * kLaunches);
}
BENCHMARK(BM_PlainQuadratic)->Name("Enemies/plain_quadratic_1024")->Unit(benchmark::kMicrosecond);

} // namespace
