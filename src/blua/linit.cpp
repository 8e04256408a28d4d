// Opening the core's libraries into a new state.
#include "blua/lauxlib.h"

namespace {

const luaL_Reg corelibs[] = {{"", luaopen_base},
                             {"table", luaopen_table},
                             {"io", luaopen_io},
                             {"string", luaopen_string},
                             {nullptr, nullptr}};

} // namespace

// Calls each opener as a Lua function with the library's name as its one argument and drops the
// results; the entry with a null func ends the loop.
void luaL_openlibs(lua_State* L) {
  for (const luaL_Reg* lib = corelibs; lib->func; lib++) {
    lua_pushcfunction(L, lib->func);
    lua_pushstring(L, lib->name);
    lua_call(L, 1, 0);
  }
}
