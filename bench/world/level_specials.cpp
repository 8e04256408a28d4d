// One game tic of the level's special thinkers: 1,000 each of fire flickers,
// strobes, glows, light fades, disappearing 3D floors and 3D-floor fades,
// beside a walk of as many thinkers with empty routines (the list walk's own
// cost). The "tic_percent" counter is the part of a 1/35 s tic one run takes.
//
// Colormap fades: 1,000 running fades over 35 tics add a list entry per new
// value and look every value up. The whole fade tic on tic 1 and tic 35 (the
// last, which only finishes), and the 1,000 lookups of one tic through the
// list's index beside a linear search, on the lists of tic 1 and tic 34.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "math/m_random.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "resources/w_wad.h"
#include "world/p_levelthinker.h"
#include "world/p_lights.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

#include "map_lumps.h"

namespace
{

using namespace yrvo::fixtures;

constexpr int kEach = 1000;
constexpr int kTics = 5000;
constexpr int kControlTag = 20000;

// Rooms 0-3999 carry the light effects; rooms 4000-4999 are 3D-floor targets
// (room 4000 + k has tag k + 1) and rooms 5000-5999 their control rooms
// (tags from 20000).
MapLumps &Map()
{
	static MapLumps level([] {
		std::vector<RoomSpec> rooms(6 * kEach);
		for (int k = 0; k < kEach; k++)
		{
			rooms[4 * kEach + k].tag = k + 1;
			rooms[5 * kEach + k] =
				RoomSpec{.tag = kControlTag + k, .floor = 32, .ceiling = 64, .special = 100, .args = {k + 1}};
		}
		return SpecialRooms(rooms, "XGLN", 100);
	}());
	return level;
}

void LoadLevel()
{
	P_ResetLevelState();
	curmapvirt = &Map().vres;
	P_LoadMapFromFile();
	P_ClearRandom(1);
	leveltime = 0;
}

void SpawnSpecials()
{
	for (int k = 0; k < kEach; k++)
	{
		P_SpawnAdjustableFireFlicker(&sectors[k], 200, 100, 8);
		P_SpawnAdjustableStrobeFlash(&sectors[kEach + k], 250, 40, 3, 5, false);
		P_SpawnAdjustableGlowingLight(&sectors[2 * kEach + k], 20, 140, 16);
		P_FadeLightBySector(&sectors[3 * kEach + k], 255, 30000, true);
	}
	for (int k = 0; k < kEach; k++)
	{
		const std::size_t control = 5 * kEach + k;
		P_AddFakeFloor(&sectors[4 * kEach + k], &sectors[control], &lines[4 * control], 255, 0,
			FOF_EXISTS | FOF_SOLID | FOF_RENDERALL, nullptr);
		auto *timer = P_NewLevelThinker<T_Disappear>();
		timer->appeartime = 20;
		timer->disappeartime = 30;
		timer->timer = 1;
		timer->exists = 1;
		timer->affectee = timer->sourceline = static_cast<int32_t>(4 * control);
	}
	for (int k = 0; k < kEach; k++)
	{
		// Tic-based over 30,000 tics: the fades run through the whole measurement.
		const std::array<int32_t, NUM_SCRIPT_ARGS> fade{k + 1, kControlTag + k, 1, 30000, 0x4 | 0x80 | 0x100};
		P_StartFakeFloorFades(fade.data());
	}
}

void EmptyThink(thinker_t *) {}

void BM_SpecialsTic(benchmark::State &state)
{
	LoadLevel();
	SpawnSpecials();
	for (auto _ : state)
	{
		P_RunThinkerList(THINK_MAIN);
		leveltime++;
	}
	// Seconds per run over 1/35 s, as a percentage.
	state.counters["tic_percent"] = benchmark::Counter(1.0 / 35 / 100,
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	P_ResetLevelState();
}
BENCHMARK(BM_SpecialsTic)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void BM_EmptyWalkReference(benchmark::State &state)
{
	P_ResetLevelState();
	std::vector<thinker_t> thinkers(6 * kEach);
	for (thinker_t &th : thinkers)
	{
		th.function = EmptyThink;
		P_AddThinker(THINK_MAIN, &th);
	}
	for (auto _ : state)
	{
		P_RunThinkerList(THINK_MAIN);
		leveltime++;
	}
	P_InitThinkers();
}
BENCHMARK(BM_EmptyWalkReference)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------------ colormap fades

// 1,000 sectors fading from the default colormap to 1,000 different ones.
void StartColormapFades()
{
	R_ClearColormaps();
	for (int k = 0; k < kEach; k++)
	{
		const auto rgba = static_cast<uint32_t>(0x19000000 | (k * 2654435761u & 0xFFFFFF));
		customcolormap_t *dest = R_CreateColormap(rgba, DEFAULT_FADERGBA, 0, 31, 0);
		P_StartColormapFade(&sectors[k], R_GetDefaultColormap(), dest, true, 35);
	}
}

// The first list entry with the values, found by walking the list.
customcolormap_t *LinearLookup(const customcolormap_t *c)
{
	for (customcolormap_t *e = extra_colormaps; e; e = e->next)
		if (e->rgba == c->rgba && e->fadergba == c->fadergba && e->fadestart == c->fadestart &&
			e->fadeend == c->fadeend && e->flags == c->flags)
			return e;
	return nullptr;
}

// Looks up every sector's current colormap after `tic` tics of fading.
template <bool Indexed>
void BM_ColormapLookups(benchmark::State &state)
{
	LoadLevel();
	StartColormapFades();
	for (int t = 0; t < state.range(0); t++)
		P_RunThinkerList(THINK_MAIN);
	for (auto _ : state)
		for (int k = 0; k < kEach; k++)
		{
			const customcolormap_t *c = sectors[k].colormap;
			benchmark::DoNotOptimize(Indexed ? R_GetColormapFromList(c) : LinearLookup(c));
		}
	state.counters["list_entries"] = [] {
		double n = 0;
		for (const customcolormap_t *e = extra_colormaps; e; e = e->next)
			n++;
		return n;
	}();
	P_ResetLevelState();
}
BENCHMARK_TEMPLATE(BM_ColormapLookups, true)->Arg(1)->Arg(34)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ColormapLookups, false)->Arg(1)->Arg(34)->Unit(benchmark::kMicrosecond);

// The whole tic of 1,000 colormap fades (each looks its new value up, or adds it).
void BM_ColormapFadeTic(benchmark::State &state)
{
	for (auto _ : state)
	{
		state.PauseTiming();
		LoadLevel();
		StartColormapFades();
		for (int t = 1; t < state.range(0); t++)
			P_RunThinkerList(THINK_MAIN);
		state.ResumeTiming();
		P_RunThinkerList(THINK_MAIN);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_ColormapFadeTic)->Arg(1)->Arg(35)->Iterations(20)->Unit(benchmark::kMicrosecond);

} // namespace
