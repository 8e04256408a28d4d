// Compiles and runs arbitrary bytes as a script, bounded by an instruction
// budget (a count hook) and a memory budget.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "blua/lalloc_limit.h"
#include "blua/lauxlib.h"
#include "blua/lua.h"

namespace {

void* plainAlloc(void*, void* block, size_t, size_t nsize) {
  if (nsize == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, nsize);
}

void budgetHook(lua_State* L, lua_Debug*) {
  lua_pushstring(L, "instruction budget exceeded");
  lua_error(L);
}

int openAndRun(lua_State* L) {
  auto* chunk = static_cast<const std::string_view*>(lua_touserdata(L, 1));
  luaopen_table(L);
  lua_settop(L, 0);
  if (luaL_loadbuffer(L, chunk->data(), chunk->size(), "=fuzz") != 0) return 0;
  lua_pcall(L, 0, 0, 0);
  return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LimitedAllocator limiter{plainAlloc, nullptr, 32u << 20};
  lua_State* L = lua_newstate(LimitedAllocator::alloc, &limiter);
  if (!L) return 0;
  lua_sethook(L, budgetHook, LUA_MASKCOUNT, 200000);
  std::string_view chunk(reinterpret_cast<const char*>(data), size);
  lua_cpcall(L, openAndRun, &chunk);
  lua_close(L);
  return 0;
}
