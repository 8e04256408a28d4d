// The target markers of 100 tracked prisons in four views: collecting them,
// projecting, sorting far to near, placing them on the overlap grid and
// drawing them, against projecting the same points and sorting them alone; once
// for frames that share their tic's sight checks, once for each frame the first of its tic.
//   K_drawTargetHUD, four views: within 2x of the projections and std::sort
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "hud/hud_bench_screen.h"
#include "hud/k_hud_track.h"
#include "hwr2/twodee.h"
#include "info/info.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int32_t kTracked = 100, kRooms = 16;

// A row of rooms with 100 prisons along it and the four local karts at its west end.
bool Setup()
{
	static const bool ready = [] {
		if (!LoadHudScreen())
			return false;
		static MapLumps level(yrvo::fixtures::MakeRoomRow(kRooms).map);
		P_ResetLevelState();
		curmapvirt = &level.vres;
		P_LoadMapFromFile();
		gamestate = GS_LEVEL;
		battleprisons = true;
		r_splitscreen = 3;
		for (int32_t n = 0; n < 4; n++)
		{
			playeringame[n] = 1;
			mobj_t *mo = P_SpawnMobj((8 + 4 * n) * FRACUNIT, (40 + 16 * n) * FRACUNIT, 0, MT_PLAYER);
			mo->player = &players[n];
			players[n].mo = mo;
			displayplayers[n] = n;
		}
		for (int32_t i = 0; i < kTracked; i++)
			P_SpawnMobj((100 + 20 * i) * FRACUNIT, (16 + (i * 37) % 96) * FRACUNIT, 0, MT_BATTLECAPSULE);
		return true;
	}();
	return ready;
}

void View(int32_t view)
{
	stplyr = &players[view];
	R_SetViewContext(static_cast<uint8_t>(view));
	viewx = stplyr->mo->x, viewy = stplyr->mo->y, viewz = stplyr->mo->z + 20 * FRACUNIT;
	viewangle = static_cast<binangle_t>(view) * (ANGLE_45 / 4) - ANGLE_45 / 2;
}

// One frame's markers in the four views.
void DrawFourViews()
{
	yrvo::g_2d.clear();
	for (int32_t view = 0; view < 4; view++)
	{
		View(view);
		const vector3_t origin{viewx, viewy, viewz};
		K_drawTargetHUD(&origin, stplyr);
	}
	benchmark::DoNotOptimize(yrvo::g_2d.lists.data());
}

void BM_TargetHUDFourViews(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	for (auto _ : state)
		DrawFourViews();
}
BENCHMARK(BM_TargetHUDFourViews);

// Every frame the first of its tic: no sight answer kept from an earlier frame.
void BM_TargetHUDFourViewsEachANewTic(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	for (auto _ : state)
	{
		gametic++;
		DrawFourViews();
	}
}
BENCHMARK(BM_TargetHUDFourViewsEachANewTic);

struct Entry
{
	screentrack_t track;
	fixed16_t distance;
};

// The same points projected and sorted by distance, nothing more.
void BM_ProjectionsAndSortFourViews(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	std::vector<Entry> entries;
	entries.reserve(kTracked);
	for (auto _ : state)
	{
		for (int32_t view = 0; view < 4; view++)
		{
			View(view);
			entries.clear();
			for (mobj_t *mo = trackercap; mo; mo = mo->trackernext)
			{
				if (mo->type != MT_BATTLECAPSULE)
					continue;
				const vector3_t point{mo->x, mo->y, mo->z + mo->height / 2};
				Entry e{};
				K_ObjectTracking(&e.track, &point, false);
				e.distance = R_PointToDist2(viewx, viewy, point.x, point.y);
				entries.push_back(e);
			}
			std::sort(entries.begin(), entries.end(),
				[](const Entry &a, const Entry &b) { return a.distance > b.distance; });
			benchmark::DoNotOptimize(entries.data());
		}
	}
}
BENCHMARK(BM_ProjectionsAndSortFourViews);

} // namespace
