// An allocator adapter that bounds the memory of one interpreter.
#pragma once

#include <cstddef>

#include "blua/lua.h"

// Wraps any lua_Alloc and refuses growth past a byte budget, so a script
// that hoards memory gets the memory error ("not enough memory") instead of
// ending the process. Frees and shrinks always pass. Pass &limiter as the
// user data of LimitedAllocator::alloc:
//
//   LimitedAllocator limiter{inner, innerUd, 64 << 20};
//   lua_State* L = lua_newstate(LimitedAllocator::alloc, &limiter);
//
// The budget may be changed at any time; a lower budget than what is in use
// only stops further growth.
struct LimitedAllocator {
  lua_Alloc inner;
  void* innerUd;
  size_t budget;
  size_t inUse = 0; // bytes currently handed out

  static void* alloc(void* ud, void* block, size_t osize, size_t nsize);
};
