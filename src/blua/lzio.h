// Buffered input of a load, and the growable byte buffer.
#pragma once

#include "lobject.h"

inline constexpr size_t LUA_MINBUFFER = 32;

struct TextBuffer {
  char* buffer = nullptr;
  size_t n = 0;        // bytes in use
  size_t buffsize = 0; // capacity
};

inline void luaZ_initbuffer(TextBuffer* b) { *b = TextBuffer{}; }
inline size_t luaZ_sizebuffer(const TextBuffer* b) { return b->buffsize; }
inline void luaZ_resetbuffer(TextBuffer* b) { b->n = 0; }
void luaZ_resizebuffer(lua_State* L, TextBuffer* b, size_t size);
inline void luaZ_freebuffer(lua_State* L, TextBuffer* b) { luaZ_resizebuffer(L, b, 0); }
// Makes the capacity at least n bytes (never below LUA_MINBUFFER).
char* luaZ_openspace(lua_State* L, TextBuffer* b, size_t n);
