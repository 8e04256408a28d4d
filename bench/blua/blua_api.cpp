// Host-interface speed: field access against std::unordered_map, and a
// protected call against a plain one.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "blua/lauxlib.h"
#include "blua/lua.h"

namespace {

// The same thirty keys, field0 to field29, serve the table and the map.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (int i = 0; i < 30; i++) out.push_back("field" + std::to_string(i));
  return out;
}

void BM_GetSetField(benchmark::State& st) {
  lua_State* L = luaL_newstate();
  std::vector<std::string> fields = names();
  lua_newtable(L);
  for (const auto& f : fields) {
    lua_pushnumber(L, 1);
    // Pops the number and leaves the table at index 1, where the timed loop expects it.
    lua_setfield(L, 1, f.c_str());
  }
  for (auto _ : st) {
    for (const auto& f : fields) {
      lua_getfield(L, 1, f.c_str());
      lua_Number v = lua_tonumber(L, -1);
      // Each get is popped and each set pops its value, so the stack is level after every field
      // and cannot grow with the iteration count.
      lua_pop(L, 1);
      lua_pushnumber(L, v + 1);
      lua_setfield(L, 1, f.c_str());
    }
  }
  lua_close(L);
}
BENCHMARK(BM_GetSetField);

void BM_GetSetMapReference(benchmark::State& st) {
  std::vector<std::string> fields = names();
  std::unordered_map<std::string, int> map;
  for (const auto& f : fields) map[f] = 1;
  for (auto _ : st) {
    for (const auto& f : fields) {
      int v = map.find(f)->second; // the same lookups by text as the host interface
      map[f] = v + 1;
    }
    // Makes the compiler treat the map's stored values as read, so the writes are not dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GetSetMapReference);

int emptyFunction(lua_State*) { return 0; }

void BM_Call(benchmark::State& st) {
  lua_State* L = luaL_newstate();
  for (auto _ : st) {
    // The function is pushed every time because the call consumes it; the protected version does
    // the same, leaving the protection as the difference.
    lua_pushcfunction(L, emptyFunction);
    lua_call(L, 0, 0);
  }
  lua_close(L);
}
BENCHMARK(BM_Call);

void BM_ProtectedCall(benchmark::State& st) {
  lua_State* L = luaL_newstate();
  for (auto _ : st) {
    lua_pushcfunction(L, emptyFunction);
    // The last 0 means no error handler. A failure would leave a message on the stack, but
    // emptyFunction cannot raise one.
    benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
  }
  lua_close(L);
}
BENCHMARK(BM_ProtectedCall);

} // namespace
