// Stack management, protected runs and raising errors.
#pragma once

#include "blua/lobject.h"
#include "blua/lstate.h"
#include "blua/lzio.h"

using Pfunc = void (*)(lua_State* L, void* ud);

// A protected run's recovery point.
struct lua_longjmp {
  lua_longjmp* previous;
  int status;
};

// Runs f(L, ud); an error raised inside ends it. Returns the status (0 when
// f returned normally).
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
// Raises `errcode` to the nearest protected run (a C++ exception, so every
// destructor between runs); outside any, calls the panic function and exits.
[[noreturn]] void luaD_throw(lua_State* L, int errcode);
// Puts the error object of a status at `oldtop` and the top just after it.
void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop);

void luaD_reallocstack(lua_State* L, int newsize);
void luaD_reallocCI(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
inline void luaD_checkstack(lua_State* L, int n) {
  if (reinterpret_cast<char*>(L->stack_last) - reinterpret_cast<char*>(L->top) <=
      ptrdiff_t(n) * ptrdiff_t(sizeof(TaggedValue)))
    luaD_growstack(L, n);
}
inline void incr_top(lua_State* L) {
  luaD_checkstack(L, 1);
  L->top++;
}

inline ptrdiff_t savestack(lua_State* L, const TaggedValue* p) {
  return reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(L->stack);
}
inline StkId restorestack(lua_State* L, ptrdiff_t n) {
  return reinterpret_cast<StkId>(reinterpret_cast<char*>(L->stack) + n);
}

// Results of luaD_precall.
inline constexpr int PCRLUA = 0;   // a script function is ready to run
inline constexpr int PCRC = 1;     // a host function ran
inline constexpr int PCRYIELD = 2; // a host function yielded

inline constexpr int LUAI_MAXCALLS = 20000;
inline constexpr int LUAI_MAXCSTACK = 8000;

int luaD_precall(lua_State* L, StkId func, int nresults);
int luaD_poscall(lua_State* L, StkId firstResult);
void luaD_call(lua_State* L, StkId func, int nresults);
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
void luaD_callhook(lua_State* L, int event, int line);
// Counts `steps` units of a library function's work against the count hook as
// that many instructions: the hook runs each time the count runs out, and may
// raise. A host's instruction budget so also bounds loops inside the libraries.
void luaD_charge(lua_State* L, int64_t steps);
int luaD_protectedparser(lua_State* L, SourceStream* z, const char* name);
