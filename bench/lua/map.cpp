// What the player and map bindings cost: a script loop reading a player's
// rings and a sector's floor height against the same loop over plain script
// tables, and a blockmap search over a dense room against the engine's own
// blockmap walk calling the same script function through a protected call per hit.
#include <benchmark/benchmark.h>

#include "info/info.h"
#include "kart_rooms.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "world/p_setup.h"

namespace
{
constexpr int kObjects = 2000;
mobj_t *searcher = nullptr;

// A room crowded with rings around the searcher, player 0 in the game, and the script's loops.
bool StartLevel()
{
	if (!LoadKartRow(0))
		return false;
	gamestate = GS_LEVEL;
	playeringame[0] = 1;
	for (int i = 0; i < kObjects; i++)
		P_SpawnMobj((16 + (i % 96)) * FRACUNIT, (16 + (i / 96) * 4) * FRACUNIT, 0, MT_RING);
	searcher = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, MT_RING);
	LUA_RunScriptText("rawset(_G, 'reads', function(p, s) local n = 0 for i = 1, 1000 do "
					  "n = n + p.rings + s.floorheight end return n end) "
					  "rawset(_G, 'hit', function(a, b) end) "
					  "rawset(_G, 'search', function(mo) searchBlockmap('objects', hit, mo) end)",
		"bench.lua");
	return true;
}

void CallGlobal(const char *name, int nargs)
{
	lua_getglobal(gL, name);
	lua_insert(gL, -1 - nargs);
	LUA_Call(gL, nargs, 0, 0);
}

void BM_PlayerAndSectorReads(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
	{
		LUA_PushUserdata(gL, &players[0], "PLAYER_T*");
		LUA_PushUserdata(gL, &sectors[0], "SECTOR_T*");
		CallGlobal("reads", 2);
	}
	LUA_Shutdown();
}
BENCHMARK(BM_PlayerAndSectorReads);

void BM_PlainTableReads(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
	{
		lua_createtable(gL, 0, 1);
		lua_pushnumber(gL, 0);
		lua_setfield(gL, -2, "rings");
		lua_createtable(gL, 0, 1);
		lua_pushnumber(gL, 0);
		lua_setfield(gL, -2, "floorheight");
		CallGlobal("reads", 2);
	}
	LUA_Shutdown();
}
BENCHMARK(BM_PlainTableReads);

void BM_SearchBlockmap(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
	{
		LUA_PushUserdata(gL, searcher, "MOBJ_T*");
		CallGlobal("search", 1);
	}
	LUA_Shutdown();
}
BENCHMARK(BM_SearchBlockmap);

int32_t CallHit(mobj_t *thing)
{
	if (thing == searcher)
		return BMIT_CONTINUE;
	lua_getglobal(gL, "hit");
	LUA_PushUserdata(gL, searcher, "MOBJ_T*");
	LUA_PushUserdata(gL, thing, "MOBJ_T*");
	lua_pcall(gL, 2, 1, 0);
	lua_pop(gL, 1);
	return BMIT_CONTINUE;
}

// The cells the search covers by default: the searcher's box widened by 64 units.
void BM_EngineBlockWalk(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	const fixed16_t reach = searcher->radius + 64 * FRACUNIT;
	const int32_t xl = (searcher->x - reach - bmaporgx) >> 23, xh = (searcher->x + reach - bmaporgx) >> 23;
	const int32_t yl = (searcher->y - reach - bmaporgy) >> 23, yh = (searcher->y + reach - bmaporgy) >> 23;
	for (auto _ : state)
		for (int32_t bx = xl; bx <= xh; bx++)
			for (int32_t by = yl; by <= yh; by++)
				P_BlockThingsIterator(bx, by, CallHit);
	LUA_Shutdown();
}
BENCHMARK(BM_EngineBlockWalk);
} // namespace
