// What the object bindings cost: a script loop reading and writing an
// object's fields against the same loop on a plain script table, and the walk
// over every object against a thinker walk that pushes each object and calls
// the same empty function.
#include <benchmark/benchmark.h>

#include "info/info.h"
#include "kart_rooms.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"

namespace
{
constexpr int kObjects = 10000;

// A level of rings and a script state with the loops.
bool StartLevel()
{
	if (!LoadKartRow(0))
		return false;
	gamestate = GS_LEVEL;
	for (int i = 0; i < kObjects; i++)
		P_SpawnMobj((64 + 128 * (i % 16)) * FRACUNIT, 64 * FRACUNIT, 0, MT_RING);
	LUA_RunScriptText("rawset(_G, 'fields', function(mo) for i = 1, 1000 do mo.momz = mo.x + i end end) "
					  "rawset(_G, 'empty', function(mo) end) "
					  "rawset(_G, 'walk', function() for mo in mobjs.iterate() do empty(mo) end end)",
		"bench.lua");
	return true;
}

void CallGlobal(const char *name, int nargs)
{
	lua_getglobal(gL, name);
	lua_insert(gL, -1 - nargs);
	LUA_Call(gL, nargs, 0, 0);
}

mobj_t *FirstObject()
{
	return reinterpret_cast<mobj_t *>(thlist[THINK_MOBJ].next);
}

void BM_ObjectFields(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
	{
		LUA_PushUserdata(gL, FirstObject(), "MOBJ_T*");
		CallGlobal("fields", 1);
	}
	LUA_Shutdown();
}
BENCHMARK(BM_ObjectFields);

void BM_TableFields(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
	{
		lua_createtable(gL, 0, 2);
		lua_pushnumber(gL, 1);
		lua_setfield(gL, -2, "x");
		lua_pushnumber(gL, 0);
		lua_setfield(gL, -2, "momz");
		CallGlobal("fields", 1);
	}
	LUA_Shutdown();
}
BENCHMARK(BM_TableFields);

void BM_IterateObjects(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
		CallGlobal("walk", 0);
	LUA_Shutdown();
}
BENCHMARK(BM_IterateObjects);

void BM_ThinkerWalkCall(benchmark::State &state)
{
	if (!StartLevel())
		return state.SkipWithError("no level");
	for (auto _ : state)
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (th->function == P_MobjThinker)
			{
				lua_getglobal(gL, "empty");
				LUA_PushUserdata(gL, th, "MOBJ_T*");
				lua_pcall(gL, 1, 0, 0);
			}
	LUA_Shutdown();
}
BENCHMARK(BM_ThinkerWalkCall);
} // namespace
