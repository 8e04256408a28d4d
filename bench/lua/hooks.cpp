// What script hooks cost the level tic: an empty object hook against a plain
// protected call of the same function, and a tic with a script state but no
// hooks against the tic without a state.
#include <benchmark/benchmark.h>

#include <vector>

#include "blua/lauxlib.h"
#include "fixtures/node_writer.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{
constexpr int kObjects = 1000;

// A room of rings; the level and the script state go when it does.
class Level
{
public:
	explicit Level(int objects)
	{
		static MapLumps map(yrvo::fixtures::SplitRoom());
		P_ResetLevelState();
		curmapvirt = &map.vres;
		P_LoadMapFromFile();
		for (int i = 0; i < objects; i++)
			mobjs_.push_back(P_SpawnMobj((8 + i % 100) * FRACUNIT, (8 + i / 100) * FRACUNIT, 0, MT_RING));
	}
	~Level()
	{
		LUA_Shutdown();
		P_ResetLevelState();
	}
	const std::vector<mobj_t *> &mobjs() const { return mobjs_; }

private:
	std::vector<mobj_t *> mobjs_;
};

void BM_MobjThinkerHook(benchmark::State &state)
{
	Level level(kObjects);
	LUA_RunScriptText("addHook('MobjThinker', function(mo) end)", "hooks.lua");
	for (auto _ : state)
		for (mobj_t *mo : level.mobjs())
			benchmark::DoNotOptimize(LUA_HookMobj(mo, MobjThinker));
}
BENCHMARK(BM_MobjThinkerHook);

void BM_MobjThinkerReference(benchmark::State &state)
{
	Level level(kObjects);
	LUA_RunScriptText("rawset(_G, 'hook', function(mo) end)", "hooks.lua");
	for (auto _ : state)
		for (mobj_t *mo : level.mobjs())
		{
			lua_getglobal(gL, "hook");
			LUA_PushUserdata(gL, mo, "MOBJ_T*");
			lua_pcall(gL, 1, 1, 0);
			lua_pop(gL, 1);
		}
}
BENCHMARK(BM_MobjThinkerReference);

void BM_TicWithStateNoHooks(benchmark::State &state)
{
	Level level(2 * kObjects);
	LUA_RunScriptText("local x = 1", "state.lua");
	for (auto _ : state)
		P_Ticker(true);
}
BENCHMARK(BM_TicWithStateNoHooks);

void BM_TicWithoutState(benchmark::State &state)
{
	Level level(2 * kObjects);
	for (auto _ : state)
		P_Ticker(true);
}
BENCHMARK(BM_TicWithoutState);
} // namespace
