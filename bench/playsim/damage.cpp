// Hits and pickups, each beside its reference in one run:
//
// - One tic's contact of 16 karts with 1,000 rings and 100 item boxes lying
//   within their reach (contact, touch and pickup, the pickups made new
//   before each tic), beside the same karts checking the same objects moved
//   just out of reach, where every contact stops at the reach test
//   (target: within 3x; and under 2% of the 28.6 ms tic).
// - P_DamageMobj on a kart for each kind of hit, beside the zuda model's
//   response to that kind called alone (target: within 5x). A hit's own
//   effects (hit-lag sparks, a quake) are cleared every 256 hits outside the
//   timing, as the level's tics would clear them: no run of hits piles them up.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/p_setup_level.h"
#include "kart/k_zuda_damage.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_specials.h"

#include "kart_rooms.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;
constexpr int32_t kKarts = MAXPLAYERS;
constexpr int32_t kRings = 1000, kBoxes = 100;
constexpr mobjtype_t HAZARD = MT_FIRSTFREESLOT;

void PickupRow(mobjtype_t type, int radius, int height)
{
	mobjinfo_t &row = mobjinfo[type];
	row = {};
	row.doomednum = -1;
	row.spawnhealth = 1;
	row.radius = radius * U;
	row.height = height * U;
	row.flags = MF_SPECIAL | MF_NOGRAVITY;
}

// The karts, and the pickups shared out among their rooms: at each kart's
// spot, or offset units east of it (past the reach of a kart's 16 units).
std::vector<mobj_t *> LoadPickups(int offset)
{
	LoadKartRow(kKarts);
	PickupRow(MT_RING, 16, 32);
	PickupRow(MT_RANDOMITEM, 24, 48);
	// A popped box holds its state (no tic runs here).
	states[S_RINGBOX1] = state_t{0, 0, -1, nullptr, 0, 0, S_RINGBOX1};
	std::vector<mobj_t *> pickups;
	for (int32_t i = 0; i < kRings + kBoxes; i++)
	{
		const mobj_t *kart = players[i % kKarts].mo;
		const mobjtype_t type = i < kRings ? MT_RING : MT_RANDOMITEM;
		pickups.push_back(P_SpawnMobj(kart->x + offset * U, kart->y, kart->z, type));
	}
	return pickups;
}

// The karts and pickups as they were before the tic's touches.
void Renew(const std::vector<mobj_t *> &pickups)
{
	for (mobj_t *mo : pickups)
	{
		mo->extravalue1 = 0;
		mo->flags = mo->info->flags;
		P_SetTarget2(&mo->target, static_cast<mobj_t *>(nullptr));
	}
	for (int32_t i = 0; i < kKarts; i++)
	{
		player_t &p = players[i];
		p.rings = 0;
		p.pickuprings = 0;
		p.roulette.active = 0;
		p.itemamount = 0;
		p.lastpickupdistance = 0;
		p.lastpickuptype = 0;
	}
}

void ContactTic(benchmark::State &state, int offset)
{
	const std::vector<mobj_t *> pickups = LoadPickups(offset);
	for (auto _ : state)
	{
		Renew(pickups);
		for (int32_t i = 0; i < kKarts; i++)
		{
			mobj_t *mo = players[i].mo;
			trymoveresult_t result{};
			benchmark::DoNotOptimize(P_CheckPosition(mo, mo->x, mo->y, &result));
		}
	}
	state.counters["rings taken"] = players[0].pickuprings;
	P_ResetLevelState();
	P_ResetInfo();
}

void BM_SixteenKartsTouchPickups(benchmark::State &state)
{
	ContactTic(state, 0);
}
BENCHMARK(BM_SixteenKartsTouchPickups);

void BM_SixteenKartsOutOfReachReference(benchmark::State &state)
{
	ContactTic(state, 48);
}
BENCHMARK(BM_SixteenKartsOutOfReachReference);

// A kart ready for another hit.
void Recover(player_t *p)
{
	p->flashing = 0;
	p->timeshit = 0;
	p->ringburst = 0;
	p->rings = 5;
	p->mo->hitlag = 0;
	p->mo->flags2 &= ~MF2_ALREADYHIT;
	p->mo->eflags &= ~MFE_HITLAGPAUSE;
}

mobj_t *LoadTarget()
{
	LoadKartRow(1);
	mobjinfo[HAZARD] = {};
	mobjinfo[HAZARD].doomednum = -1;
	mobjinfo[HAZARD].radius = 16 * U;
	mobjinfo[HAZARD].height = 32 * U;
	mobjinfo[HAZARD].flags = MF_SHOOTABLE;
	return P_SpawnMobj(100 * U, 64 * U, 0, HAZARD);
}

// The kinds of hit measured, each a run of its own.
void EachKind(benchmark::internal::Benchmark *b)
{
	b->ArgName("kind");
	for (uint8_t kind : {DMG_NORMAL, DMG_WIPEOUT, DMG_EXPLODE, DMG_TUMBLE, DMG_STING, DMG_STUMBLE})
		b->Arg(kind);
}

// What the hits left in the level goes: every object but the kart and the
// hazard, and every quake.
void ClearHitEffects(const mobj_t *kart, const mobj_t *hazard)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ];)
	{
		thinker_t *next = th->next;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (mo != kart && mo != hazard && !P_MobjWasRemoved(mo))
			P_RemoveMobj(mo);
		if (P_MobjWasRemoved(mo))
			P_RemoveThinkerDelayed(th);
		th = next;
	}
	while (g_quakes)
		P_FreeQuake(g_quakes);
}

// Every 256 hits, outside the timing.
void ClearNowAndThen(benchmark::State &state, int64_t &hits, const mobj_t *kart, const mobj_t *hazard)
{
	if (++hits % 256)
		return;
	state.PauseTiming();
	ClearHitEffects(kart, hazard);
	state.ResumeTiming();
}

void BM_DamageKart(benchmark::State &state)
{
	const auto kind = static_cast<uint8_t>(state.range(0));
	mobj_t *hazard = LoadTarget();
	player_t *kart = &players[0];
	int64_t hits = 0;
	for (auto _ : state)
	{
		Recover(kart);
		benchmark::DoNotOptimize(P_DamageMobj(kart->mo, hazard, hazard, 1, kind));
		ClearNowAndThen(state, hits, kart->mo, hazard);
	}
	P_ResetLevelState();
	P_ResetInfo();
}
BENCHMARK(BM_DamageKart)->Apply(EachKind);

// The zuda model's response to the kind alone, as the hit calls it.
void BM_ResponseReference(benchmark::State &state)
{
	const auto kind = static_cast<uint8_t>(state.range(0));
	mobj_t *hazard = LoadTarget();
	player_t *kart = &players[0];
	int64_t hits = 0;
	for (auto _ : state)
	{
		Recover(kart);
		switch (kind)
		{
		case DMG_EXPLODE: benchmark::DoNotOptimize(K_ExplodePlayer(kart, hazard, hazard)); break;
		case DMG_TUMBLE: K_TumblePlayer(kart, hazard, hazard, false); break;
		case DMG_STING: K_DebtStingPlayer(kart, hazard); break;
		case DMG_STUMBLE: K_StumblePlayer(kart); break;
		default: K_SpinPlayer(kart, hazard, hazard, kind == DMG_WIPEOUT ? KSPIN_WIPEOUT : KSPIN_SPINOUT); break;
		}
		benchmark::ClobberMemory();
		ClearNowAndThen(state, hits, kart->mo, hazard);
	}
	P_ResetLevelState();
	P_ResetInfo();
}
BENCHMARK(BM_ResponseReference)->Apply(EachKind);

} // namespace
