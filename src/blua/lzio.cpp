/*
 * Feeds a load with bytes from a block-wise reader callback and manages a growable byte buffer.
 */
#include "blua/lzio.h"

#include <cstring>

#include "blua/lmem.h"

void luaZ_resizebuffer(lua_State* L, TextBuffer* b, size_t size) {
  b->buffer = luaM_reallocvector(L, b->buffer, b->buffsize, size);
  b->buffsize = size;
  if (b->n > size) b->n = size;
}

char* luaZ_openspace(lua_State* L, TextBuffer* b, size_t n) {
  if (n > b->buffsize) {
    // The minimum size spares repeated reallocations for tiny requests.
    if (n < LUA_MINBUFFER) n = LUA_MINBUFFER;
    luaZ_resizebuffer(L, b, n);
  }
  return b->buffer;
}

void luaZ_init(lua_State* L, SourceStream* z, lua_Reader reader, void* data) {
  z->L = L;
  z->reader = reader;
  z->data = data;
  z->n = 0;
  z->p = nullptr;
}

int luaZ_fill(SourceStream* z) {
  size_t size = 0;
  const char* block = z->reader(z->L, z->data, &size);
  if (block == nullptr || size == 0) {
    z->n = 0;
    return EOZ;
  }
  // One byte is already counted as consumed, because the first byte of the block is the return
  // value.
  z->n = size - 1;
  z->p = block;
  return static_cast<unsigned char>(*z->p++);
}

int luaZ_lookahead(SourceStream* z) {
  if (z->n == 0) {
    if (luaZ_fill(z) == EOZ) return EOZ;
    // luaZ_fill consumed that byte, so count and pointer both step back by one.
    z->n++; // put the byte back
    z->p--;
  }
  return static_cast<unsigned char>(*z->p);
}

size_t luaZ_read(SourceStream* z, void* b, size_t n) {
  auto* out = static_cast<char*>(b);
  while (n) {
    if (luaZ_lookahead(z) == EOZ) return n;
    // Copies at most what the current block holds; the next round fetches another.
    size_t m = n <= z->n ? n : z->n;
    std::memcpy(out, z->p, m);
    z->n -= m;
    z->p += m;
    out += m;
    n -= m;
  }
  return 0;
}
