// Course gimmicks, each beside its reference in one run:
//
// - A level tic of 16 karts in a grid of rooms holding 50 of every gimmick
//   kind placed by its editor number (one a room, the karts in the first 16),
//   beside the same level with those objects' think routines skipped (target:
//   within 2x).
// - A kart's move across a loop's endpoint, entering the loop, beside the same
//   move where no endpoint lies (target: within 2x).
// GIMMICK_ONLY=<editor number> places only that kind, to find the costly ones.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "kart_rooms.h"
#include "objects/k_objects.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace
{

constexpr int32_t kKarts = 16, kEach = 50, kColumns = 42, kRows = 42;

// Every gimmick's editor number, with the thing angle it is placed at.
struct kind_t
{
	uint16_t number;
	int16_t angle;
};
constexpr kind_t kKinds[] = {{400, 0}, {401, 0}, {402, 0}, {403, 70}, {404, 0}, {405, 70}, {406, 0}, {410, 0}, {411, 0},
	{412, 0}, {413, 0}, {414, 0}, {415, 0}, {416, 0}, {418, 0}, {419, 0}, {314, 0}, {440, 90}, {441, 90}, {442, 90},
	{443, 32}, {444, 90}, {445, 90}, {446, 0}, {447, 0}, {448, 8}, {449, 0}, {450, 0}, {451, 0}, {452, 0}, {453, 0},
	{454, 0}, {455, 0}, {456, 0}, {457, 0}, {458, 0}, {529, 0}, {3400, 0}};

int32_t RoomX(int32_t n)
{
	return GridRoomX<kColumns>(n);
}
int32_t RoomY(int32_t n)
{
	return GridRoomY<kColumns>(n);
}
bool LoadGrid()
{
	return LoadKartGrid<kColumns, kRows>(kKarts);
}

// One follower for the audience, standing in a state that holds.
void OneFollower()
{
	K_ResetFollowers();
	followerdef_t &def = followers[numfollowers++];
	def = {};
	def.scale = FRACUNIT;
	def.idlestate = def.followstate = S_RING;
	def.defaultcolor = 5;
}

std::vector<mobj_t *> Place(std::deque<mapthing_t> &things, char *names)
{
	std::vector<mobj_t *> placed;
	P_MapStart();
	int32_t room = kKarts;
	const char *only = std::getenv("GIMMICK_ONLY");
	for (const kind_t &kind : kKinds)
		for (int32_t i = 0; i < kEach && (!only || std::atoi(only) == kind.number); i++, room++)
		{
			mapthing_t &thing = things.emplace_back();
			thing.type = kind.number;
			thing.x = static_cast<int16_t>(RoomX(room));
			thing.y = static_cast<int16_t>(RoomY(room));
			thing.angle = kind.angle;
			thing.scale = FRACUNIT;
			thing.stringargs[0] = names;
			if (kind.number == 3400)
				thing.args[6] = 48, thing.args[7] = 64; // a turbine that fits its room
			if (kind.number == 416)
				thing.args[0] = 70; // a canister every two seconds
			if (mobj_t *mo = P_SpawnMapThing(&thing))
				placed.push_back(mo);
		}
	P_MapEnd();
	return placed;
}

void Run(benchmark::State &state, bool skip_kinds)
{
	if (!LoadGrid())
		return state.SkipWithError("the room grid did not load");
	OneFollower();
	char names[] = "";
	std::deque<mapthing_t> things;
	for (mobj_t *mo : Place(things, names))
		if (skip_kinds)
			mo->flags |= MF_NOTHINK;
	for (auto _ : state)
		P_Ticker(true);
	state.SetItemsProcessed(state.iterations());
	P_ResetLevelState();
	K_ResetFollowers();
}

void BM_Gimmicks(benchmark::State &state)
{
	Run(state, false);
}
BENCHMARK(BM_Gimmicks)->Name("Gimmicks/tic_16_karts_50_of_each")->Unit(benchmark::kMicrosecond);

void BM_GimmicksSkipped(benchmark::State &state)
{
	Run(state, true);
}
BENCHMARK(BM_GimmicksSkipped)->Name("Gimmicks/tic_16_karts_kinds_not_thinking")->Unit(benchmark::kMicrosecond);

// A loop at x 256 whose entry row lies at x 192 in room 1 (the kart's move runs from 150 to 200); room 3 has none.
void Move(benchmark::State &state, bool loop)
{
	if (!LoadKartRow(1))
		return state.SkipWithError("the room row did not load");
	const fixed16_t base = loop ? 128 * FRACUNIT : 384 * FRACUNIT;
	P_MapStart();
	mobj_t *center = P_SpawnMobj(256 * FRACUNIT, 64 * FRACUNIT, 128 * FRACUNIT, MT_LOOPCENTERPOINT);
	center->args[1] = 360;
	Obj_InitLoopCenter(center);
	mobj_t *anchor = P_SpawnMobj(192 * FRACUNIT, 64 * FRACUNIT, 0, MT_LOOPCENTERPOINT);
	Obj_LinkLoopAnchor(anchor, center, 0);
	mobj_t *endpoint = P_SpawnMobj(192 * FRACUNIT, 64 * FRACUNIT, 0, MT_LOOPENDPOINT);
	Obj_InitLoopEndpoint(endpoint, anchor);
	P_MapEnd();
	player_t *player = &players[0];
	mobj_t *mo = player->mo;
	std::size_t entered = 0;
	for (auto _ : state)
	{
		P_MapStart();
		player->loopstate = {};
		P_SetOrigin(mo, base + 22 * FRACUNIT, 64 * FRACUNIT, 0);
		mo->momx = 20 * FRACUNIT;
		mo->momy = 0;
		player->speed = 20 * FRACUNIT;
		P_TryMove(mo, base + 72 * FRACUNIT, 64 * FRACUNIT, true, nullptr);
		entered += player->loopstate.radius != 0;
		P_MapEnd();
	}
	if (loop && entered != static_cast<std::size_t>(state.iterations()))
		state.SkipWithError("the kart did not enter the loop");
	state.SetItemsProcessed(state.iterations());
	P_ResetLevelState();
}

void BM_LoopEntry(benchmark::State &state)
{
	Move(state, true);
}
BENCHMARK(BM_LoopEntry)->Name("Gimmicks/move_entering_a_loop");

void BM_BareMove(benchmark::State &state)
{
	Move(state, false);
}
BENCHMARK(BM_BareMove)->Name("Gimmicks/bare_move");

} // namespace
