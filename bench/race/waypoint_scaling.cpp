// Fifteen bots race MAP01 on a headless dedicated server with no worker pool,
// its route resampled at the round's start to 100, 1,000 and 3,000 waypoints
// at equal steps along it (each a spawn point with the radius of the map's
// waypoint nearest it), one race each, to the round's end. Counters: the
// microseconds of a tic of each race, and the 1,000- and 3,000-waypoint tics
// against the 100-waypoint tic (target: the 3,000-waypoint tic within 2x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "info/info.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_waypoint.h"
#include "rendershot_setup.h"
#include "state/g_state.h"

namespace
{
namespace shot = yrvo::rendershot;
using Clock = std::chrono::steady_clock;

constexpr int64_t kTicLimit = 35 * 60 * 5;

void StartGameOnce()
{
	static bool started = false;
	if (started)
		return;
	started = true;
	static std::vector<std::string> words = {"waypoint_scaling", "+holepunchserver", "", "+stunserver", "", "-nolog",
		"-noaudio", "-noconsole", "-dedicated", "-port", "0", "-bindaddr", "127.0.0.1", "-home",
		BenchScratch().string(), "+maxplayers", "15", "+bots", "Lv.5", "-warp", "MAP01", "-singlethreaded"};
	shot::UseArguments(words);
	setenv("QUELVARINEWADDIR", YRVO_DATA_DIR, 0);
	shot::UseSteppedClock();
	shot::StartGame(shot::Options{}, false);
	SV_StayAwakeWithoutNodes();
}

// Runs tics until the level is in play.
bool ReachLevel()
{
	for (int tic = 0; tic < 35 * 60 && gamestate != GS_LEVEL; tic++)
		shot::StepTic();
	return gamestate == GS_LEVEL;
}

struct RoutePoint
{
	double x, y, z;
	fixed16_t radius;
};

// The map's route from the finish line round the lap, along each waypoint's first next waypoint.
std::vector<RoutePoint> MapRoute()
{
	std::vector<RoutePoint> route;
	waypoint_t *finish = K_GetFinishLineWaypoint();
	for (waypoint_t *wp = finish; wp && route.size() < K_GetNumWaypoints();)
	{
		route.push_back({static_cast<double>(wp->mobj->x), static_cast<double>(wp->mobj->y),
			static_cast<double>(wp->mobj->z), wp->mobj->radius});
		wp = wp->nextlinks.empty() ? nullptr : wp->nextlinks[0];
		if (wp == finish)
			break;
	}
	return route;
}

mobj_t *SpawnWaypoint(const RoutePoint &at, int32_t id, int32_t next, bool finish)
{
	mobj_t *mo = P_SpawnMobj(static_cast<fixed16_t>(at.x), static_cast<fixed16_t>(at.y), static_cast<fixed16_t>(at.z),
		MT_WAYPOINT);
	mo->movecount = id;
	mo->threshold = next;
	mo->radius = at.radius;
	mo->extravalue1 = 1;
	mo->lastlook = 0;
	mo->extravalue2 = finish ? 1 : 0;
	mo->reactiontime = finish ? 0 : 1;
	mo->movefactor = 0;
	return mo;
}

// Puts count waypoints at equal steps along the route in place of the map's and builds their graph.
bool Resample(int32_t count)
{
	const std::vector<RoutePoint> route = MapRoute();
	if (route.size() < 2)
		return false;
	std::vector<double> along(route.size() + 1, 0);
	for (size_t i = 0; i < route.size(); i++)
	{
		const RoutePoint &a = route[i], &b = route[(i + 1) % route.size()];
		along[i + 1] = along[i] + std::hypot(b.x - a.x, b.y - a.y);
	}
	std::vector<mobj_t *> old;
	for (mobj_t *mo = waypointcap; mo; mo = mo->tracer)
		old.push_back(mo);
	mobj_t *list = nullptr;
	size_t at = 0;
	std::vector<mobj_t *> spawned;
	for (int32_t k = 0; k < count; k++)
	{
		const double s = along.back() * k / count;
		while (along[at + 1] < s)
			at++;
		const RoutePoint &a = route[at], &b = route[(at + 1) % route.size()];
		const double share = (s - along[at]) / std::max(along[at + 1] - along[at], 1.0);
		const RoutePoint point{a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share, a.z + (b.z - a.z) * share,
			share < 0.5 ? a.radius : b.radius};
		spawned.push_back(SpawnWaypoint(point, k + 1, (k + 1) % count + 1, k == 0));
	}
	for (auto mo = spawned.rbegin(); mo != spawned.rend(); ++mo)
	{
		P_SetTarget2(&(*mo)->tracer, list);
		list = *mo;
	}
	P_SetTarget2(&waypointcap, list);
	const bool built = K_SetupWaypointList();
	for (mobj_t *mo : old)
		P_RemoveMobj(mo);
	return built && K_GetNumWaypoints() == static_cast<size_t>(count);
}

// Starts the map again and runs tics until its level is in play.
bool RestartMap(int32_t map)
{
	while (gamestate == GS_LEVEL && leveltime < 35)
		shot::StepTic(); // a level that has only begun
	D_MapChange(map, gametype, false, true, 0, true, false);
	const uint32_t before = leveltime;
	for (int tic = 0; tic < 35 * 60; tic++)
	{
		shot::StepTic();
		if (gamestate == GS_LEVEL && gamemap == map && leveltime < before)
			return true;
	}
	return false;
}

// One race of the map with count waypoints to the round's end; the microseconds of a tic, 0 when it did not run.
double RaceWith(int32_t map, int32_t count)
{
	if (!RestartMap(map) || !Resample(count))
		return 0;
	int64_t tics = 0;
	const Clock::time_point began = Clock::now();
	while (tics < kTicLimit && gamestate == GS_LEVEL)
	{
		shot::StepTic();
		tics++;
	}
	const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
	return tics ? seconds * 1e6 / tics : 0;
}

void BM_FifteenBotsRaceMap01ByWaypointCount(benchmark::State &state)
{
	StartGameOnce();
	if (!ReachLevel())
	{
		state.SkipWithError("the level did not start");
		return;
	}
	const int32_t map = gamemap;
	for (auto _ : state)
	{
		const double few = RaceWith(map, 100), more = RaceWith(map, 1000), most = RaceWith(map, 3000);
		if (few <= 0 || more <= 0 || most <= 0)
		{
			state.SkipWithError("a race did not run");
			return;
		}
		state.counters["tic_us_100"] = few;
		state.counters["tic_us_1000"] = more;
		state.counters["tic_us_3000"] = most;
		state.counters["ratio_1000"] = more / few;
		state.counters["ratio_3000"] = most / few;
	}
}
BENCHMARK(BM_FifteenBotsRaceMap01ByWaypointCount)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
