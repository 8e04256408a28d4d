// Stack management, protected runs and raising errors.
#pragma once

#include "lobject.h"
#include "lstate.h"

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

void luaD_call(lua_State* L, StkId func, int nresults);
