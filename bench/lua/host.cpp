// The script host's costs to the game: what a live script state with many
// record handles adds to every zone free, and what the full collection after
// each script lump adds to loading.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "blua/lauxlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"

namespace
{
constexpr int kRecords = 10000;
constexpr int kLumps = 200;

// Addresses of records with handles, and as many freed blocks without one.
struct addresses_t
{
	std::vector<int64_t> records = std::vector<int64_t>(kRecords);
	std::vector<int64_t> freed = std::vector<int64_t>(kRecords);
};

// Every zone free asks the state whether the address has a handle; most have none.
void BM_FreeLookupWithHandles(benchmark::State &state)
{
	addresses_t addresses;
	LUA_ClearState();
	luaL_newmetatable(gL, "MOBJ_T*");
	lua_settop(gL, 0);
	for (int64_t &record : addresses.records)
	{
		LUA_PushUserdata(gL, &record, "MOBJ_T*");
		lua_pop(gL, 1);
	}
	for (auto _ : state)
		for (int64_t &block : addresses.freed)
			LUA_InvalidateUserdata(&block);
	LUA_Shutdown();
}
BENCHMARK(BM_FreeLookupWithHandles);

void BM_FreeLookupReference(benchmark::State &state)
{
	addresses_t addresses;
	std::unordered_map<void *, int> handles;
	for (int64_t &record : addresses.records)
		handles[&record] = 1;
	for (auto _ : state)
		for (int64_t &block : addresses.freed)
			benchmark::DoNotOptimize(handles.find(&block));
}
BENCHMARK(BM_FreeLookupReference);

std::vector<std::string> SmallScripts()
{
	std::vector<std::string> scripts;
	for (int i = 0; i < kLumps; i++)
		scripts.push_back(
			"local t = {} for i = 1, 20 do t[i] = 'lump" + std::to_string(i) + "' .. i end rawset(_G, 'last', #t)");
	return scripts;
}

void BM_LoadLumps(benchmark::State &state)
{
	const std::vector<std::string> scripts = SmallScripts();
	for (auto _ : state)
	{
		state.PauseTiming();
		LUA_ClearState();
		state.ResumeTiming();
		for (const std::string &script : scripts)
			LUA_RunScriptText(script, "lump.lua");
		state.PauseTiming();
		LUA_Shutdown();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_LoadLumps);

// The same chunks run in the same state without the collection after each.
void BM_LoadLumpsReference(benchmark::State &state)
{
	const std::vector<std::string> scripts = SmallScripts();
	for (auto _ : state)
	{
		state.PauseTiming();
		LUA_ClearState();
		state.ResumeTiming();
		for (const std::string &script : scripts)
		{
			luaL_loadbuffer(gL, script.data(), script.size(), "@lump.lua");
			lua_pcall(gL, 0, 0, 0);
		}
		state.PauseTiming();
		LUA_Shutdown();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_LoadLumpsReference);
} // namespace
