// The script interpreter's host-facing types and constants.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Opaque to the host, which handles it only by pointer through the functions below.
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
// The tags index the type names and the per-type metatables, so their order matters.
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
// Passed as nresults, keeps every result of the call instead of a fixed number.
inline constexpr int LUA_MULTRET = -1;

// Pseudo-indices.
inline constexpr int LUA_REGISTRYINDEX = -10000;
inline constexpr int LUA_ENVIRONINDEX = -10001;
inline constexpr int LUA_GLOBALSINDEX = -10002;
// Upvalues count from 1: index 1 gives -10003, while 0 would name the globals table.
inline constexpr int lua_upvalueindex(int i) { return LUA_GLOBALSINDEX - i; }

// Collector options of lua_gc.
inline constexpr int LUA_GCSTOP = 0;
inline constexpr int LUA_GCRESTART = 1;
inline constexpr int LUA_GCCOLLECT = 2;
inline constexpr int LUA_GCCOUNT = 3;
inline constexpr int LUA_GCCOUNTB = 4;
inline constexpr int LUA_GCSTEP = 5;
inline constexpr int LUA_GCSETPAUSE = 6;
inline constexpr int LUA_GCSETSTEPMUL = 7;

// Hook events and masks.
inline constexpr int LUA_HOOKCALL = 0;
inline constexpr int LUA_HOOKRET = 1;
inline constexpr int LUA_HOOKLINE = 2;
inline constexpr int LUA_HOOKCOUNT = 3;
inline constexpr int LUA_HOOKTAILRET = 4;
// Each mask is the bit numbered by its event, so they can be combined: line and count give 4 | 8 =
// 12.
inline constexpr int LUA_MASKCALL = 1 << LUA_HOOKCALL;
inline constexpr int LUA_MASKRET = 1 << LUA_HOOKRET;
inline constexpr int LUA_MASKLINE = 1 << LUA_HOOKLINE;
inline constexpr int LUA_MASKCOUNT = 1 << LUA_HOOKCOUNT;

// Counts the terminating zero, so short_src shows at most 59 characters.
inline constexpr int LUA_IDSIZE = 60;

// The letters in parentheses are those that lua_getinfo takes in what; such a field is only
// meaningful after its letter was asked for. In a hook, event holds the LUA_HOOK value.
struct lua_Debug {
  int event;
  const char* name;     // (n)
  const char* namewhat; // (n) "global", "local", "field", "method", "upvalue" or ""
  const char* what;     // (S) "Lua", "C", "main", "tail"
  const char* source;   // (S)
  int currentline;      // (l)
  int nups;             // (u)
  int linedefined;      // (S)
  int lastlinedefined;  // (S)
  char short_src[LUA_IDSIZE];
  int i_ci; // the frame described
};

using lua_Reader = const char* (*)(lua_State* L, void* data, size_t* size);
using lua_Writer = int (*)(lua_State* L, const void* p, size_t sz, void* ud);

// State.
lua_State* lua_newstate(lua_Alloc f, void* ud);
void lua_close(lua_State* L);
lua_State* lua_newthread(lua_State* L);
lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);
void lua_setlevel(lua_State* from, lua_State* to);

// Stack.
int lua_gettop(lua_State* L);
void lua_settop(lua_State* L, int idx);
void lua_pushvalue(lua_State* L, int idx);
void lua_remove(lua_State* L, int idx);
void lua_insert(lua_State* L, int idx);
void lua_replace(lua_State* L, int idx);
int lua_checkstack(lua_State* L, int sz);
void lua_xmove(lua_State* from, lua_State* to, int n);
// A negative index names the new top: popping 1 calls lua_settop(L, -2), which keeps everything up
// to the second value. Popping 0 gives -1 and changes nothing.
inline void lua_pop(lua_State* L, int n) { lua_settop(L, -n - 1); }

// Queries.
int lua_type(lua_State* L, int idx);
const char* lua_typename(lua_State* L, int tag);
int lua_isnumber(lua_State* L, int idx);
// Also true for numbers, which convert to strings; concat in the table library accepts them for
// this reason.
int lua_isstring(lua_State* L, int idx);
int lua_iscfunction(lua_State* L, int idx);
int lua_isuserdata(lua_State* L, int idx);
int lua_equal(lua_State* L, int idx1, int idx2);
int lua_rawequal(lua_State* L, int idx1, int idx2);
int lua_lessthan(lua_State* L, int idx1, int idx2);
inline bool lua_isnil(lua_State* L, int n) { return lua_type(L, n) == LUA_TNIL; }
inline bool lua_isnone(lua_State* L, int n) { return lua_type(L, n) == LUA_TNONE; }
// LUA_TNONE is -1 and LUA_TNIL is 0, so one comparison covers both.
inline bool lua_isnoneornil(lua_State* L, int n) { return lua_type(L, n) <= 0; }
inline bool lua_istable(lua_State* L, int n) { return lua_type(L, n) == LUA_TTABLE; }
inline bool lua_isfunction(lua_State* L, int n) { return lua_type(L, n) == LUA_TFUNCTION; }

// Reading.
lua_Number lua_tonumber(lua_State* L, int idx);
// Only false and nil count as false; the number 0 is true.
int lua_toboolean(lua_State* L, int idx);
// Converts a number in place, so calling it on a key during lua_next changes the key and breaks
// the traversal.
const char* lua_tolstring(lua_State* L, int idx, size_t* len);
inline const char* lua_tostring(lua_State* L, int idx) { return lua_tolstring(L, idx, nullptr); }
size_t lua_objlen(lua_State* L, int idx);
lua_CFunction lua_tocfunction(lua_State* L, int idx);
void* lua_touserdata(lua_State* L, int idx);
lua_State* lua_tothread(lua_State* L, int idx);
const void* lua_topointer(lua_State* L, int idx);

// Pushing.
void lua_pushnil(lua_State* L);
void lua_pushnumber(lua_State* L, lua_Number n);
void lua_pushlstring(lua_State* L, const char* s, size_t l);
void lua_pushstring(lua_State* L, const char* s);
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
inline void lua_pushcfunction(lua_State* L, lua_CFunction f) { lua_pushcclosure(L, f, 0); }
void lua_pushboolean(lua_State* L, int b);
void lua_pushlightuserdata(lua_State* L, void* p);
int lua_pushthread(lua_State* L);
void lua_pushuserdata(lua_State* L, void* block);

// Getting.
void lua_gettable(lua_State* L, int idx);
void lua_getfield(lua_State* L, int idx, const char* k);
void lua_rawget(lua_State* L, int idx);
void lua_rawgeti(lua_State* L, int idx, int n);
void lua_createtable(lua_State* L, int narr, int nrec);
inline void lua_newtable(lua_State* L) { lua_createtable(L, 0, 0); }
void* lua_newuserdata(lua_State* L, size_t sz);
int lua_getmetatable(lua_State* L, int objindex);
void lua_getfenv(lua_State* L, int idx);
inline void lua_getglobal(lua_State* L, const char* s) { lua_getfield(L, LUA_GLOBALSINDEX, s); }

// Setting.
void lua_settable(lua_State* L, int idx);
void lua_setfield(lua_State* L, int idx, const char* k);
void lua_rawset(lua_State* L, int idx);
// Pops the value it stores. Two calls in a row therefore store the top value first, which is what
// the swaps of the table sort build on.
void lua_rawseti(lua_State* L, int idx, int n);
int lua_setmetatable(lua_State* L, int objindex);
int lua_setfenv(lua_State* L, int idx);
inline void lua_setglobal(lua_State* L, const char* s) { lua_setfield(L, LUA_GLOBALSINDEX, s); }
// Leaves the stack as it was, since lua_setglobal pops the function just pushed. A global of the
// same name is replaced.
inline void lua_register(lua_State* L, const char* n, lua_CFunction f) {
  lua_pushcfunction(L, f);
  lua_setglobal(L, n);
}

// Calls.
void lua_call(lua_State* L, int nargs, int nresults);
// Returns 0 or an error code, with the error value left in place of the results. An errfunc of 0
// means no handler.
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
int lua_load(lua_State* L, lua_Reader reader, void* dt, const char* chunkname);
int lua_dump(lua_State* L, lua_Writer writer, void* data);

// Coroutines.
int lua_yield(lua_State* L, int nresults);
int lua_resume(lua_State* L, int narg);
int lua_status(lua_State* L);

// Collector.
int lua_gc(lua_State* L, int what, int data);

// Miscellaneous.
int lua_error(lua_State* L);
// Start with a nil key on the stack. Each step replaces the key by the next key and its value, so
// the loop body has to pop the value and leave the key. At the end it returns 0 and leaves nothing
// pushed.
int lua_next(lua_State* L, int idx);
void lua_concat(lua_State* L, int n);
lua_Alloc lua_getallocf(lua_State* L, void** ud);
void lua_setallocf(lua_State* L, lua_Alloc f, void* ud);
const char* lua_getupvalue(lua_State* L, int funcindex, int n);
const char* lua_setupvalue(lua_State* L, int funcindex, int n);

// Debug interface.
int lua_getstack(lua_State* L, int level, lua_Debug* ar);
int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);
const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n);
const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n);
// count matters only with LUA_MASKCOUNT. A null function or a zero mask turns the hook off.
int lua_sethook(lua_State* L, lua_Hook func, int mask, int count);
lua_Hook lua_gethook(lua_State* L);
int lua_gethookmask(lua_State* L);
int lua_gethookcount(lua_State* L);
