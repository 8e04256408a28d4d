/*
 * Resizes blocks through the state's allocator, keeps its byte total, and raises errors when
 * memory or an array limit runs out.
 */
#include "blua/lmem.h"

#include "blua/ldebug.h"
#include "blua/ldo.h"
#include "blua/lstate.h"

namespace {
constexpr int MINSIZEARRAY = 4;
}

void* luaM_realloc_(lua_State* L, void* block, size_t osize, size_t nsize) {
  GlobalState* g = G(L);
  void* result = g->frealloc(g->ud, block, osize, nsize);
  // Thrown before totalbytes changes; null is a valid result when nsize is 0.
  if (result == nullptr && nsize > 0) luaD_throw(L, LUA_ERRMEM);
  g->totalbytes = (g->totalbytes - osize) + nsize;
  return result;
}

void luaM_toobig(lua_State* L) { luaG_runerror(L, "memory allocation error: block too big"); }

void* luaM_growaux_(lua_State* L, void* block, int* size, size_t size_elem, int limit, const char* what) {
  int newsize;
  // From half the limit on, growth goes straight to it: with limit 200, 64 grows to 128, then to
  // 200.
  if (*size >= limit / 2) {
    if (*size >= limit) luaG_runerror(L, "%s", what);
    newsize = limit;
  } else {
    newsize = *size * 2;
    if (newsize < MINSIZEARRAY) newsize = MINSIZEARRAY;
  }
  void* newblock = luaM_reallocv(L, block, size_t(*size), size_t(newsize), size_elem);
  *size = newsize;
  return newblock;
}
