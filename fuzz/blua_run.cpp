// Compiles and runs arbitrary bytes as a script with the base, table and
// string libraries, bounded by an instruction budget (which the libraries'
// loops and pattern matching are charged to, and which pcall cannot catch for
// good) and a memory budget. The file library stays closed and print writes
// nothing, so scripts reach no file. newproxy is taken away: finalisers run
// without hooks, so one could loop past the budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blua/lalloc_limit.h"
#include "blua/lauxlib.h"
#include "blua/lbudget.h"
#include "blua/lua.h"

namespace
{

// print's conversions without the output.
int quietPrint(lua_State *L)
{
	int n = lua_gettop(L);
	lua_getglobal(L, "tostring");
	for (int i = 1; i <= n; i++)
	{
		lua_pushvalue(L, -1);
		lua_pushvalue(L, i);
		lua_call(L, 1, 1);
		if (!lua_isstring(L, -1))
			return luaL_error(L, "'tostring' must return a string to 'print'");
		lua_pop(L, 1);
	}
	return 0;
}

void openLib(lua_State *L, lua_CFunction open, const char *name)
{
	lua_pushcfunction(L, open);
	lua_pushstring(L, name);
	lua_call(L, 1, 0);
}

int openAndRun(lua_State *L)
{
	auto *chunk = static_cast<const std::string_view *>(lua_touserdata(L, 1));
	openLib(L, luaopen_base, "");
	openLib(L, luaopen_table, "table");
	openLib(L, luaopen_string, "string");
	lua_register(L, "print", quietPrint);
	lua_pushnil(L);
	lua_setglobal(L, "newproxy");
	lua_settop(L, 0);
	if (luaL_loadbuffer(L, chunk->data(), chunk->size(), "=fuzz") != 0)
		return 0;
	lua_pcall(L, 0, 0, 0);
	return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	LimitedAllocator limiter{luaL_alloc, nullptr, 32u << 20};
	lua_State *L = lua_newstate(LimitedAllocator::alloc, &limiter);
	if (!L)
		return 0;
	StepBudget budget{200000, "instruction budget exceeded"};
	budget.attach(L);
	std::string_view chunk(reinterpret_cast<const char *>(data), size);
	lua_cpcall(L, openAndRun, &chunk);
	lua_close(L);
	return 0;
}
