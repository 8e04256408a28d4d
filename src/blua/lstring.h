// The string table: every string is interned, so equal strings are one object.
#pragma once

#include <cstring>

#include "blua/lgc.h"
#include "blua/lobject.h"

struct GlobalState;

inline size_t sizestring(const StringObject* s) { return sizeof(StringObject) + s->len + 1; }
inline size_t sizeudata(const UserdataObject* u) { return sizeof(UserdataObject) + u->len; }

// The hash of a string of l bytes (every byte up to 31, about 32 beyond).
unsigned int luaS_hash(const char* str, size_t l);

void luaS_resize(lua_State* L, int newsize);
StringObject* luaS_newlstr(lua_State* L, const char* str, size_t l);
UserdataObject* luaS_newudata(lua_State* L, size_t size, TableObject* env);

// The string of a zero-terminated text: the host names field and global names
// this way over and over, so a cache by the text's address comes first.
StringObject* luaS_new(lua_State* L, const char* s);
// Empties the cache of luaS_new (the collector, before it sweeps).
void luaS_clearcache(GlobalState* g);
template <size_t N> StringObject* luaS_newliteral(lua_State* L, const char (&s)[N]) {
  return luaS_newlstr(L, s, N - 1);
}
// Never collected (event names, reserved words, the memory-error message).
inline void luaS_fix(StringObject* s) { s->marked |= lu_byte(1u << FIXEDBIT); }
