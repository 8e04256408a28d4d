// A harness that runs script chunks under lua_pcall and reads the results
// through the host interface.
#pragma once

#include <string>
#include <vector>

#include "blua_support.h"

namespace blua_test {

struct ChunkText {
  std::string text;
  bool done = false;
};

inline const char* readChunk(lua_State*, void* data, size_t* size) {
  auto* c = static_cast<ChunkText*>(data);
  if (c->done) return nullptr;
  c->done = true;
  *size = c->text.size();
  return c->text.data();
}

// A value as text: numbers and booleans as written, strings bare, other
// values by their type name.
inline std::string describe(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
  case LUA_TNIL: return "nil";
  case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
  case LUA_TNUMBER: return std::to_string(lua_tonumber(L, idx));
  case LUA_TSTRING: {
    size_t len;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string(s, len);
  }
  default: return lua_typename(L, lua_type(L, idx));
  }
}

// Host functions the chunks of the tests may use.
inline int hostSetmetatable(lua_State* L) {
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

inline int hostGetmetatable(lua_State* L) {
  if (!lua_getmetatable(L, 1)) lua_pushnil(L);
  return 1;
}

inline int hostError(lua_State* L) {
  lua_settop(L, 1);
  return lua_error(L);
}

inline int hostPcall(lua_State* L) {
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

inline int hostYield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

inline int hostNext(lua_State* L) {
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

inline void openHostFunctions(lua_State* L) {
  lua_register(L, "setmetatable", hostSetmetatable);
  lua_register(L, "getmetatable", hostGetmetatable);
  lua_register(L, "error", hostError);
  lua_register(L, "pcall", hostPcall);
  lua_register(L, "yield", hostYield);
  lua_register(L, "next", hostNext);
}

// Loads `code` as "=test" and runs it; the results, or "error: <message>"
// (with the status when it is not 2 or 3).
inline std::vector<std::string> runChunk(lua_State* L, const std::string& code) {
  int base = lua_gettop(L);
  ChunkText chunk{code};
  int status = lua_load(L, readChunk, &chunk, "=test");
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  std::vector<std::string> out;
  if (status != 0) {
    std::string prefix = (status == LUA_ERRRUN || status == LUA_ERRSYNTAX)
                             ? "error: "
                             : "error " + std::to_string(status) + ": ";
    out.push_back(prefix + describe(L, -1));
  } else {
    for (int i = base + 1; i <= lua_gettop(L); i++) out.push_back(describe(L, i));
  }
  lua_settop(L, base);
  return out;
}

class ScriptTest : public StateTest {
protected:
  void SetUp() override {
    StateTest::SetUp();
    openHostFunctions(L);
  }
  std::vector<std::string> run(const std::string& code) { return runChunk(L, code); }
};

} // namespace blua_test
