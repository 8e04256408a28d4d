// One game tic of the level's scrollers, pushers and friction, each kind
// alone and all together: 1,000 wall scrollers, 1,000 plane scrollers, 1,000
// carrying scrollers with an object on each (its room also has a current and a
// floor of its own grip, so the same 1,000 objects are pushed and held by
// 1,000 pushers and 1,000 friction thinkers), and 200 animations over 2,000
// level flats. The thinkers come from the level-start passes over map text.
//
// References in the same run: a bare loop adding the wall scrollers' steps to
// 1,000 side offsets (the wall scrollers should stay within 3 times it), the
// same records walked with an empty routine (the thinker list's own cost), and
// the tic itself: the whole set's "tic_percent" counter is the part of a 1/35 s
// tic one run takes (below 2 is the aim).
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "world/p_levelthinker.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

#include "map_lumps.h"

namespace
{

using namespace yrvo::fixtures;

constexpr int kEach = 1000;
constexpr int kColumns = 100;
constexpr int kAnims = 200, kPicsPerAnim = 4, kLevelFlats = 2000;
constexpr int kTics = 5000;

// Rooms 0-999 scroll their first wall, 1000-1999 their floor flat, and
// 2000-2999 carry objects on their floor.
constexpr int kWallRooms = 0, kPlaneRooms = kEach, kCarryRooms = 2 * kEach;

MapLumps &Map()
{
	static MapLumps level([] {
		std::vector<RoomSpec> rooms(3 * kEach);
		for (int k = 0; k < kEach; k++)
		{
			rooms[kWallRooms + k] = RoomSpec{.special = 500, .args = {0, 32 + k % 7, 16}};
			rooms[kPlaneRooms + k] = RoomSpec{.special = 510, .args = {0, 0, 1, 32 + k % 5, 4}};
			rooms[kCarryRooms + k] = RoomSpec{.special = 510, .args = {0, 0, 2, 32, 4}};
		}
		RoomMap map = SpecialRooms(rooms, "XGLN", kColumns);
		// The carrying rooms' second wall blows a current through them.
		for (int k = 0; k < kEach; k++)
		{
			const std::size_t line = 4 * static_cast<std::size_t>(kCarryRooms + k) + 1;
			map.text.Set("linedef", line, "special", "541");
			map.text.Set("linedef", line, "arg1", "16");
			map.text.Set("linedef", line, "arg3", "1");
			map.text.Set("linedef", line, "arg4", "2");
			map.text.Set("sector", static_cast<std::size_t>(kCarryRooms + k), "friction", "0.875");
		}
		return map;
	}());
	return level;
}

// 200 animations of 4 textures each, and 2,000 level flats cycling through them.
struct Animations
{
	std::vector<anim_t> list;
	std::vector<int32_t> translation;
	std::vector<levelflat_t> flats;
	anim_t *savedAnims, *savedLast;
	int32_t *savedTranslation;

	Animations()
		: list(kAnims + 1), translation(kAnims * kPicsPerAnim), flats(kLevelFlats), savedAnims(anims),
		  savedLast(lastanim), savedTranslation(texturetranslation)
	{
		for (int i = 0; i < kAnims; i++)
			list[i] = anim_t{1, kPicsPerAnim * i + kPicsPerAnim - 1, kPicsPerAnim * i, kPicsPerAnim, 8, 0, 0};
		list[kAnims].kind = 255;
		for (int i = 0; i < kLevelFlats; i++)
		{
			levelflat_t &flat = flats[i];
			flat.type = LEVELFLAT_TEXTURE;
			flat.basetexturenum = flat.texturenum = kPicsPerAnim * (i % kAnims);
			flat.numpics = kPicsPerAnim;
			flat.speed = 8;
			flat.animseq = i % kPicsPerAnim;
		}
		anims = list.data();
		lastanim = list.data() + kAnims;
		texturetranslation = translation.data();
		levelflats = flats.data();
		numlevelflats = kLevelFlats;
	}
	~Animations()
	{
		anims = savedAnims;
		lastanim = savedLast;
		texturetranslation = savedTranslation;
		levelflats = nullptr;
		numlevelflats = 0;
	}
};

// Loads the rooms, runs the three passes and stands a pushable object in the
// middle of each carrying room.
void LoadLevel()
{
	P_ResetLevelState();
	curmapvirt = &Map().vres;
	P_LoadMapFromFile();
	P_SpawnScrollers();
	P_SpawnFriction();
	P_SpawnPushers();
	for (int k = 0; k < kEach; k++)
	{
		const int room = kCarryRooms + k;
		const fixed16_t x = ((room % kColumns) * 160 + 64) * FRACUNIT, y = ((room / kColumns) * 160 + 64) * FRACUNIT;
		mobj_t *mo = P_SpawnMobj(x, y, 0, MT_NULL);
		mo->flags |= MF_PUSHABLE;
		mo->height = 32 * FRACUNIT;
	}
	leveltime = 0;
}

// Leaves only the thinkers keep chooses on the special list.
void KeepOnly(const std::function<bool(thinker_t *)> &keep)
{
	std::vector<thinker_t *> kept;
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		if (keep(th))
			kept.push_back(th);
	P_InitThinkers();
	for (thinker_t *th : kept)
		P_AddThinker(THINK_MAIN, th);
}

std::function<bool(thinker_t *)> ScrollersOfType(int32_t type)
{
	return [type](thinker_t *th) {
		return P_ThinkerRuns<T_Scroll>(th) && reinterpret_cast<scroller_t *>(th)->type == type;
	};
}

void SetTicCounter(benchmark::State &state)
{
	// Seconds per run over 1/35 s, as a percentage.
	state.counters["tic_percent"] = benchmark::Counter(1.0 / 35 / 100,
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunList(benchmark::State &state)
{
	for (auto _ : state)
	{
		P_RunThinkerList(THINK_MAIN);
		leveltime++;
	}
	SetTicCounter(state);
	P_ResetLevelState();
}

void BM_WallScrollers(benchmark::State &state)
{
	LoadLevel();
	KeepOnly(ScrollersOfType(SC_SIDE));
	RunList(state);
}
BENCHMARK(BM_WallScrollers)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

// The reference: the wall scrollers' steps added to their sides in a plain loop.
void BM_BareOffsetLoopReference(benchmark::State &state)
{
	LoadLevel();
	struct Step
	{
		side_t *side;
		fixed16_t dx, dy;
	};
	std::vector<Step> steps;
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		if (ScrollersOfType(SC_SIDE)(th))
		{
			const auto *s = reinterpret_cast<const scroller_t *>(th);
			steps.push_back({&sides[s->affectee], s->dx, s->dy});
		}
	for (auto _ : state)
	{
		for (const Step &step : steps)
		{
			step.side->textureoffset += step.dx;
			step.side->rowoffset += step.dy;
		}
		benchmark::ClobberMemory();
	}
	state.counters["offsets"] = static_cast<double>(steps.size());
	P_ResetLevelState();
}
BENCHMARK(BM_BareOffsetLoopReference)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void EmptyThink(thinker_t *) {}

// The list walk's own share: the wall scrollers' records walked with an empty routine.
void BM_EmptyWalkReference(benchmark::State &state)
{
	LoadLevel();
	KeepOnly(ScrollersOfType(SC_SIDE));
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		th->function = EmptyThink;
	RunList(state);
}
BENCHMARK(BM_EmptyWalkReference)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void BM_PlaneScrollers(benchmark::State &state)
{
	LoadLevel();
	KeepOnly(ScrollersOfType(SC_FLOOR));
	RunList(state);
}
BENCHMARK(BM_PlaneScrollers)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void BM_CarryingScrollers(benchmark::State &state)
{
	LoadLevel();
	KeepOnly(ScrollersOfType(SC_CARRY));
	RunList(state);
}
BENCHMARK(BM_CarryingScrollers)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void BM_Pushers(benchmark::State &state)
{
	LoadLevel();
	KeepOnly([](thinker_t *th) { return P_ThinkerRuns<T_Pusher>(th); });
	RunList(state);
}
BENCHMARK(BM_Pushers)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void BM_Friction(benchmark::State &state)
{
	LoadLevel();
	KeepOnly([](thinker_t *th) { return P_ThinkerRuns<T_Friction>(th); });
	RunList(state);
}
BENCHMARK(BM_Friction)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

void BM_Animations(benchmark::State &state)
{
	LoadLevel();
	Animations animations;
	for (auto _ : state)
	{
		P_AnimatePics();
		leveltime++;
	}
	SetTicCounter(state);
	P_ResetLevelState();
}
BENCHMARK(BM_Animations)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

// Everything above in one tic.
void BM_WholeSet(benchmark::State &state)
{
	LoadLevel();
	Animations animations;
	for (auto _ : state)
	{
		P_RunThinkerList(THINK_MAIN);
		P_AnimatePics();
		leveltime++;
	}
	int64_t thinkers = 0;
	for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		thinkers++;
	state.counters["thinkers"] = static_cast<double>(thinkers);
	SetTicCounter(state);
	P_ResetLevelState();
}
BENCHMARK(BM_WholeSet)->Iterations(kTics)->Unit(benchmark::kMicrosecond);

} // namespace
