// The battle's per-tic rules on a row of 16 rooms holding 16 karts and 2,000
// other objects, in overtime with the barrier closing: the item spawners, the
// overtime timeline and the barrier's test of every object, against one whole
// level tic of the same map (target: within 0.5x). And one lap's power-level
// booking for 16 rated players against the 120 gain-curve calls of their pairs
// in a bare loop (target: within 2x).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "info/info.h"
#include "kart_rooms.h"
#include "net/d_netxcmd.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_pwrlv.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{
constexpr int32_t kKarts = 16, kObjects = 2000;

std::vector<mobj_t *> g_objects;

// The battle in overtime, its barrier wide enough to keep every object.
bool LoadBattle()
{
	gametyperules = GTR_BUMPERS | GTR_SPHERES | GTR_PAPERITEMS | GTR_POWERSTONES | GTR_OVERTIME;
	if (!LoadKartRow(kKarts))
		return false;
	g_objects.clear();
	for (int32_t i = 0; i < kObjects; i++)
	{
		const mobjtype_t type = i % 32 == 0 ? MT_PAPERITEMSPOT : MT_RING;
		g_objects.push_back(P_SpawnMobj((16 + (i * 7) % 2016) * FRACUNIT, (16 + (i * 13) % 96) * FRACUNIT, 0, type));
	}
	starttime = 0;
	leveltime = 1;
	battleovertime = {};
	battleovertime.enabled = 400;
	battleovertime.x = 1024 * FRACUNIT;
	battleovertime.y = 64 * FRACUNIT;
	battleovertime.radius = battleovertime.initial_radius = 4096 * mapobjectscale;
	battleovertime.start = leveltime;
	cv_barriertime.value = 30000; // the barrier closes slowly enough to stay open through the run
	return true;
}

// The barrier's particles of the last tic leave, as their one-tic states make them do in a level.
void ClearParticles()
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ];)
	{
		thinker_t *next = th->next;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (!P_MobjWasRemoved(mo) && mo->type == MT_OVERTIME_PARTICLE)
			P_RemoveMobj(mo);
		th = next;
	}
}

void BM_BattleRulesInOvertime(benchmark::State &state)
{
	if (!LoadBattle())
	{
		state.SkipWithError("the rooms did not load");
		return;
	}
	for (auto _ : state)
	{
		leveltime++;
		K_RunPaperItemSpawners();
		K_RunBattleOvertime();
		int32_t killed = 0;
		for (mobj_t *mo : g_objects)
			killed += K_BattleOvertimeKiller(mo);
		benchmark::DoNotOptimize(killed);
		state.PauseTiming();
		ClearParticles();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_BattleRulesInOvertime);

void BM_LevelTicOfTheBattle(benchmark::State &state)
{
	if (!LoadBattle())
	{
		state.SkipWithError("the rooms did not load");
		return;
	}
	for (auto _ : state)
		P_Ticker(true);
}
BENCHMARK(BM_LevelTicOfTheBattle);

// Sixteen rated players in a network race, each at its own place and rating.
void RatePlayers()
{
	netgame = true;
	gametype = 0; // Race
	gametyperules = GTR_CIRCUIT;
	cv_kartusepwrlv.value = 1;
	numlaps = 3;
	for (int32_t i = 0; i < kKarts; i++)
	{
		playeringame[i] = 1;
		players[i].spectator = 0;
		players[i].position = static_cast<uint8_t>(i + 1);
		clientpowerlevels[i][PWRLV_RACE] = static_cast<uint16_t>(3000 + 250 * i);
	}
}

void BM_PowerLevelsOfALap(benchmark::State &state)
{
	RatePlayers();
	for (auto _ : state)
		for (int32_t i = 0; i < kKarts; i++)
		{
			players[i].powerlevellap = 0;
			K_UpdatePowerLevels(&players[i], 2, false);
		}
	netgame = false;
}
BENCHMARK(BM_PowerLevelsOfALap);

void BM_GainCurveOfThePairs(benchmark::State &state)
{
	RatePlayers();
	for (auto _ : state)
	{
		int32_t sum = 0;
		for (int32_t i = 0; i < kKarts; i++)
			for (int32_t j = i + 1; j < kKarts; j++)
			{
				benchmark::DoNotOptimize(i);
				sum += K_CalculatePowerLevelInc(
					static_cast<int16_t>(clientpowerlevels[j][PWRLV_RACE] - clientpowerlevels[i][PWRLV_RACE]));
			}
		benchmark::DoNotOptimize(sum);
	}
	netgame = false;
}
BENCHMARK(BM_GainCurveOfThePairs);

} // namespace
