// The zuda's visuals, beside their reference in one run:
//
// - The insta-whip, the guard's ring and body and the six parts of a power-up's
//   aura of each of 16 karts for a tic, beside one plain overlay per kart, each
//   object through the object thinker (target: within 1.5x per object).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "kart_rooms.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"

namespace
{

constexpr int32_t kKarts = 16;

mobj_t *Follower(mobj_t *zuda, mobjtype_t type)
{
	mobj_t *mo = P_SpawnMobj(zuda->x, zuda->y, zuda->z, type);
	P_SetTarget2(&mo->target, zuda);
	return mo;
}

// Each object's whole tic, as the level ticker runs it, per object.
void Run(benchmark::State &state, const std::vector<mobj_t *> &objects)
{
	for (auto _ : state)
	{
		P_MapStart();
		for (mobj_t *mo : objects)
			P_MobjThinker(&mo->thinker);
		P_MapEnd();
		leveltime++;
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
	P_ResetLevelState();
}

void BM_Visuals(benchmark::State &state)
{
	if (!LoadKartRow(kKarts))
		return state.SkipWithError("the room row did not load");
	std::vector<mobj_t *> visuals;
	for (int32_t i = 0; i < kKarts; i++)
	{
		players[i].smonitortics = 60000;
		mobj_t *zuda = players[i].mo;
		visuals.push_back(Follower(zuda, MT_INSTAWHIP));
		visuals.back()->fuse = 0; // the whip stays for the run
		visuals.push_back(Follower(zuda, MT_BLOCKRING));
		visuals.push_back(Follower(zuda, MT_BLOCKBODY));
		Obj_SpawnPowerUpAura(&players[i]);
	}
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		if (reinterpret_cast<mobj_t *>(th)->type == MT_POWERUP_AURA)
			visuals.push_back(reinterpret_cast<mobj_t *>(th));
	Run(state, visuals);
}
BENCHMARK(BM_Visuals)->Name("PowerFx/whip_guard_aura_16_karts")->Unit(benchmark::kMicrosecond);

void BM_Overlays(benchmark::State &state)
{
	if (!LoadKartRow(kKarts))
		return state.SkipWithError("the room row did not load");
	std::vector<mobj_t *> overlays;
	for (int32_t i = 0; i < kKarts; i++)
		overlays.push_back(Follower(players[i].mo, MT_OVERLAY));
	Run(state, overlays);
}
BENCHMARK(BM_Overlays)->Name("PowerFx/one_overlay_16_karts")->Unit(benchmark::kMicrosecond);

} // namespace
