// The auxiliary library: argument checks, errors with a position, library
// registration, string buffers, references and loading.
#pragma once

#include <cstddef>

#include "blua/lua.h"

inline constexpr int LUA_ERRFILE = LUA_ERRERR + 1;
inline constexpr int LUA_NOREF = -2;
inline constexpr int LUA_REFNIL = -1;
inline constexpr int LUAL_BUFFERSIZE = 1024;

struct luaL_Reg {
  const char* name;
  lua_CFunction func;
};

void luaI_openlib(lua_State* L, const char* libname, const luaL_Reg* l, int nup);
void luaL_register(lua_State* L, const char* libname, const luaL_Reg* l);
int luaL_getmetafield(lua_State* L, int obj, const char* e);
int luaL_callmeta(lua_State* L, int obj, const char* e);
int luaL_typerror(lua_State* L, int narg, const char* tname);
int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
lua_Number luaL_checknumber(lua_State* L, int numArg);
lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);
void luaL_checkstack(lua_State* L, int sz, const char* msg);
void luaL_checktype(lua_State* L, int narg, int t);
void luaL_checkany(lua_State* L, int narg);
int luaL_newmetatable(lua_State* L, const char* tname);
void* luaL_checkudata(lua_State* L, int ud, const char* tname);
void luaL_where(lua_State* L, int lvl);
int luaL_error(lua_State* L, const char* fmt, ...);
int luaL_checkoption(lua_State* L, int narg, const char* def, const char* const lst[]);
int luaL_ref(lua_State* L, int t);
void luaL_unref(lua_State* L, int t, int ref);
int luaL_loadfile(lua_State* L, const char* filename);
int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);
int luaL_loadstring(lua_State* L, const char* s);
// The plain heap allocator luaL_newstate uses; wrap it to bound a state.
void* luaL_alloc(void* ud, void* ptr, size_t osize, size_t nsize);
lua_State* luaL_newstate();
const char* luaL_gsub(lua_State* L, const char* s, const char* p, const char* r);
const char* luaL_findtable(lua_State* L, int idx, const char* fname, int szhint);

inline void luaL_argcheck(lua_State* L, bool cond, int numarg, const char* extramsg) {
  if (!cond) luaL_argerror(L, numarg, extramsg);
}
inline const char* luaL_checkstring(lua_State* L, int n) { return luaL_checklstring(L, n, nullptr); }
inline const char* luaL_optstring(lua_State* L, int n, const char* d) {
  return luaL_optlstring(L, n, d, nullptr);
}
inline const char* luaL_typename(lua_State* L, int i) { return lua_typename(L, lua_type(L, i)); }
inline void luaL_getmetatable(lua_State* L, const char* n) { lua_getfield(L, LUA_REGISTRYINDEX, n); }

// The string buffer: a fixed area whose full contents go to the stack as
// pieces, merged so that few pieces stay there.
struct luaL_Buffer {
  char* p; // current position in the area
  int lvl; // pieces on the stack
  lua_State* L;
  char buffer[LUAL_BUFFERSIZE];
};

void luaL_buffinit(lua_State* L, luaL_Buffer* B);
char* luaL_prepbuffer(luaL_Buffer* B);
void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l);
void luaL_addstring(luaL_Buffer* B, const char* s);
void luaL_addvalue(luaL_Buffer* B);
void luaL_pushresult(luaL_Buffer* B);
inline void luaL_addchar(luaL_Buffer* B, char c) {
  if (B->p >= B->buffer + LUAL_BUFFERSIZE) luaL_prepbuffer(B);
  *B->p++ = c;
}
inline void luaL_addsize(luaL_Buffer* B, size_t n) { B->p += n; }

// Library openers, and the opening of all of them into a new state.
int luaopen_base(lua_State* L);
int luaopen_table(lua_State* L);
int luaopen_io(lua_State* L);
int luaopen_string(lua_State* L);
void luaL_openlibs(lua_State* L);
