// The script interpreter's host-facing types and constants.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

// The one number type of the script language: a signed 32-bit integer.
using lua_Number = int32_t;
using lua_Integer = int32_t;

using lua_CFunction = int (*)(lua_State* L);

// The host's allocator: asked for size 0 it frees `block` and returns null;
// otherwise it returns a block of `nsize` bytes holding the old contents, or
// null when it cannot (the core then raises a memory error).
using lua_Alloc = void* (*)(void* ud, void* block, size_t osize, size_t nsize);

struct lua_Debug;
using lua_Hook = void (*)(lua_State* L, lua_Debug* ar);

// Status codes.
inline constexpr int LUA_YIELD = 1;
inline constexpr int LUA_ERRRUN = 2;
inline constexpr int LUA_ERRSYNTAX = 3;
inline constexpr int LUA_ERRMEM = 4;
inline constexpr int LUA_ERRERR = 5;

// Value tags.
inline constexpr int LUA_TNONE = -1;
inline constexpr int LUA_TNIL = 0;
inline constexpr int LUA_TBOOLEAN = 1;
inline constexpr int LUA_TLIGHTUSERDATA = 2;
inline constexpr int LUA_TNUMBER = 3;
inline constexpr int LUA_TSTRING = 4;
inline constexpr int LUA_TTABLE = 5;
inline constexpr int LUA_TFUNCTION = 6;
inline constexpr int LUA_TUSERDATA = 7;
inline constexpr int LUA_TTHREAD = 8;

// Free slots a host function may use without checking.
inline constexpr int LUA_MINSTACK = 20;

lua_State* lua_newstate(lua_Alloc f, void* ud);
void lua_close(lua_State* L);
const char* lua_typename(lua_State* L, int tag);
