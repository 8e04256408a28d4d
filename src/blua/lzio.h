// Buffered input of a load, and the growable byte buffer.
#pragma once

#include "blua/lobject.h"

inline constexpr size_t LUA_MINBUFFER = 32;
inline constexpr int EOZ = -1; // end of input

// The buffered input of one load.
struct SourceStream {
  size_t n;      // unread bytes of the current block
  const char* p; // next byte
  lua_Reader reader;
  void* data;
  lua_State* L;
};

void luaZ_init(lua_State* L, SourceStream* z, lua_Reader reader, void* data);
// Reads the next block; returns its first byte (consumed) or EOZ.
int luaZ_fill(SourceStream* z);
// The next byte without consuming it, or EOZ.
int luaZ_lookahead(SourceStream* z);
// Copies n bytes; returns how many were left unread (0 on success).
size_t luaZ_read(SourceStream* z, void* b, size_t n);
inline int zgetc(SourceStream* z) {
  if (z->n > 0) {
    z->n--;
    return static_cast<unsigned char>(*z->p++);
  }
  return luaZ_fill(z);
}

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
