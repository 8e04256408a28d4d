// The precipitation thinker over 50,000 falling particles, beside a bare walk
// of the precipitation list that only reads each particle (target: within
// 3x of it), in one run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_precip.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "../world/map_lumps.h"

namespace
{

// Times one tic of falling particles against a walk that only sums their heights. Both cases use
// one level and one particle list, built by whichever runs first and never reset here, so the
// second starts from the state the first left behind.
constexpr mobjtype_t kType = MT_FIRSTFREESLOT;
constexpr int32_t kFall = S_FIRSTFREESLOT, kSplash = S_FIRSTFREESLOT + 1;
constexpr fixed16_t U = FRACUNIT;
constexpr int kParticles = 50000;

// A row of 16 rooms 4,096 units high, filled with particles at heights drawn
// from a fixed sequence; they splash for 4 tics and start again.
void Fill()
{
	// Filling twice would double the list, while the item counts assume kParticles.
	static bool filled = false;
	if (filled)
		return;
	filled = true;
	static yrvo::fixtures::RoomRow row = [] {
		yrvo::fixtures::RoomRow r = yrvo::fixtures::MakeRoomRow(16);
		for (std::size_t i = 0; i < 16; i++)
			r.map.text.Set("sector", i, "heightceiling", "4096");
		return r;
	}();
	static MapLumps level(row.map);
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	states[kFall] = state_t{0, 0, -1, nullptr, 0, 0, kFall};
	states[kSplash] = state_t{0, 0, 4, nullptr, 0, 0, 0};
	mobjinfo[kType].spawnstate = kFall;
	mobjinfo[kType].deathstate = kSplash;
	mobjinfo[kType].speed = 24 * U;
	uint32_t seed = 777;
	for (int i = 0; i < kParticles; i++)
	{
		seed = seed * 1103515245u + 12345u;
		auto *drop = static_cast<precipobj_t *>(Z_Calloc(sizeof(precipobj_t), ZT_LEVEL, nullptr));
		drop->type = kType;
		drop->info = &mobjinfo[kType];
		// The three draws use different parts of one seed: x falls in 8 to 2039 and y in 8 to 119,
		// which keeps drops 8 units off the outer walls of a row 2,048 by 128.
		drop->x = (8 + static_cast<int32_t>(seed % 2032)) * U;
		drop->y = (8 + static_cast<int32_t>((seed >> 12) % 112)) * U;
		drop->state = &states[kFall];
		drop->tics = -1;
		drop->momz = -24 * U;
		drop->thinker.function = P_NullPrecipThinker;
		// Position comes first, because linking and the floor calculation depend on x and y.
		P_SetPrecipitationThingPosition(drop);
		P_AddThinker(THINK_PRECIP, &drop->thinker);
		P_CalculatePrecipFloor(drop);
		// Heights of 0 to 4095 stay below the raised ceiling.
		drop->z = static_cast<fixed16_t>((seed >> 4) % 4096) * U;
	}
}

void BM_PrecipThinker(benchmark::State &state)
{
	Fill();
	for (auto _ : state)
	{
		// Each iteration stands for one tic, so the level clock moves along with the particles.
		leveltime++;
		// The thinker is called directly; the routine stored in each record is not used.
		for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = th->next)
			P_PrecipThinker(reinterpret_cast<precipobj_t *>(th));
	}
	state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_BareWalkOfTheList(benchmark::State &state)
{
	Fill();
	for (auto _ : state)
	{
		fixed16_t sum = 0;
		for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = th->next)
			sum += reinterpret_cast<precipobj_t *>(th)->z;
		// Keeps the sum, and with it the reads, from being optimized away.
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * kParticles);
}

} // namespace

BENCHMARK(BM_PrecipThinker);
BENCHMARK(BM_BareWalkOfTheList);
