// blua: runs one script file with the core libraries.
//
//   blua file.lua
//
// An error prints "blua: " and its message on standard error and the exit
// status is 1. No "arg" table is set.
#include <cstdio>

#include "blua/lauxlib.h"

namespace {

int openLibs(lua_State* L) {
  luaL_openlibs(L);
  return 0;
}

int report(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  std::fprintf(stderr, "blua: %s\n", msg ? msg : "(error object is not a string)");
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: blua file.lua\n");
    return 1;
  }
  lua_State* L = luaL_newstate();
  if (!L) {
    std::fprintf(stderr, "blua: not enough memory\n");
    return 1;
  }
  int status = lua_cpcall(L, openLibs, nullptr);
  if (status == 0) status = luaL_loadfile(L, argv[1]);
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  int exitCode = status == 0 ? 0 : report(L);
  std::fflush(stdout);
  lua_close(L);
  return exitCode;
}
