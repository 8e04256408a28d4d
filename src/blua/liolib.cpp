// Stand-in (scripts): the file library gives only the "FILE*" metatable, the three standard streams with
// `write` and `close`, and `io.type`, and opens no file; the real one is the sandboxed library with its files
// under "luafiles" and its shared reads.
#include <cstdio>

#include "blua/lauxlib.h"

namespace {

constexpr char kFileHandle[] = "FILE*";

FILE** tofilep(lua_State* L) { return static_cast<FILE**>(luaL_checkudata(L, 1, kFileHandle)); }

int io_type(lua_State* L) {
  luaL_checkany(L, 1);
  void* ud = lua_touserdata(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, kFileHandle);
  if (!ud || !lua_getmetatable(L, 1) || !lua_rawequal(L, -2, -1)) lua_pushnil(L);
  else if (*static_cast<FILE**>(ud) == nullptr) lua_pushstring(L, "closed file");
  else lua_pushstring(L, "file");
  return 1;
}

int f_write(lua_State* L) {
  FILE* f = *tofilep(L);
  if (!f) return luaL_error(L, "attempt to use a closed file");
  int nargs = lua_gettop(L) - 1;
  bool ok = true;
  for (int arg = 2; arg <= nargs + 1; arg++) {
    if (lua_type(L, arg) == LUA_TNUMBER) {
      ok = ok && std::fprintf(f, "%d", lua_tonumber(L, arg)) > 0;
    } else {
      size_t l;
      const char* s = luaL_checklstring(L, arg, &l);
      ok = ok && std::fwrite(s, 1, l, f) == l;
    }
  }
  lua_settop(L, 1);
  if (ok) return 1; // the file, so writes chain
  lua_pushnil(L);
  lua_pushstring(L, "write error");
  return 2;
}

int f_close(lua_State* L) {
  tofilep(L);
  lua_pushnil(L);
  lua_pushstring(L, "cannot close standard file");
  return 2;
}

const luaL_Reg flib[] = {{"close", f_close}, {"write", f_write}, {nullptr, nullptr}};
const luaL_Reg iolib[] = {{"type", io_type}, {nullptr, nullptr}};

void createstdfile(lua_State* L, FILE* f, const char* name) {
  *static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*))) = f;
  luaL_getmetatable(L, kFileHandle);
  lua_setmetatable(L, -2);
  lua_setfield(L, -2, name);
}

} // namespace

int luaopen_io(lua_State* L) {
  luaL_newmetatable(L, kFileHandle);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, flib);
  lua_pop(L, 1);
  luaL_register(L, "io", iolib);
  createstdfile(L, stdin, "stdin");
  createstdfile(L, stdout, "stdout");
  createstdfile(L, stderr, "stderr");
  return 1;
}
