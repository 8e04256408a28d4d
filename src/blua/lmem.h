// The core's only way to obtain and return memory.
#pragma once

#include <limits>

#include "blua/lobject.h"

inline constexpr size_t MAX_SIZET = std::numeric_limits<size_t>::max() - 2;
inline constexpr int MAX_INT = std::numeric_limits<int>::max() - 2;

// Calls the state's allocator; raises the memory error when a request for a
// non-zero size is refused, and keeps the total of allocated bytes.
void* luaM_realloc_(lua_State* L, void* block, size_t osize, size_t nsize);
// Raises "memory allocation error: block too big".
[[noreturn]] void luaM_toobig(lua_State* L);
// Grows a vector: 2s (at least 4) below limit/2, then the limit, then `what`.
void* luaM_growaux_(lua_State* L, void* block, int* size, size_t size_elem, int limit, const char* what);

inline void* luaM_reallocv(lua_State* L, void* block, size_t oldn, size_t n, size_t e) {
  if (n + 1 > MAX_SIZET / e) luaM_toobig(L);
  return luaM_realloc_(L, block, oldn * e, n * e);
}
inline void* luaM_malloc(lua_State* L, size_t size) { return luaM_realloc_(L, nullptr, 0, size); }
inline void luaM_freemem(lua_State* L, void* block, size_t size) { luaM_realloc_(L, block, size, 0); }

template <typename T> T* luaM_new(lua_State* L) { return static_cast<T*>(luaM_malloc(L, sizeof(T))); }
template <typename T> void luaM_free(lua_State* L, T* block) { luaM_freemem(L, block, sizeof(T)); }
template <typename T> T* luaM_newvector(lua_State* L, size_t n) {
  return static_cast<T*>(luaM_reallocv(L, nullptr, 0, n, sizeof(T)));
}
template <typename T> T* luaM_reallocvector(lua_State* L, T* v, size_t oldn, size_t n) {
  return static_cast<T*>(luaM_reallocv(L, v, oldn, n, sizeof(T)));
}
template <typename T> void luaM_freearray(lua_State* L, T* v, size_t n) {
  luaM_reallocv(L, v, n, 0, sizeof(T));
}
// Makes room for one more element past `nelems`.
template <typename T>
void luaM_growvector(lua_State* L, T*& v, int nelems, int& size, int limit, const char* what) {
  if (nelems + 1 > size) v = static_cast<T*>(luaM_growaux_(L, v, &size, sizeof(T), limit, what));
}
