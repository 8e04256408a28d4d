#include "ldo.h"

#include <cstdlib>

#include "ldebug.h"
#include "lfunc.h"
#include "lgc.h"
#include "lmem.h"
#include "lstring.h"

namespace {

// What a raise throws; caught only by luaD_rawrunprotected.
struct ScriptUnwind {
  int status;
};

constexpr int LUAI_MAXCALLS = 20000;

// Moves a pointer into a vector that has just moved.
template <typename T> T* rebase(T* p, uintptr_t oldbase, T* newbase) {
  return newbase + (reinterpret_cast<uintptr_t>(p) - oldbase) / sizeof(T);
}

void resetstack(lua_State* L, int status) {
  L->ci = L->base_ci;
  L->base = L->ci->base;
  luaF_close(L, L->base);
  luaD_seterrorobj(L, status, L->base);
  L->nCcalls = L->baseCcalls;
  L->allowhook = 1;
  if (L->size_ci > LUAI_MAXCALLS) luaD_reallocCI(L, LUAI_MAXCALLS);
  L->errfunc = 0;
}

} // namespace

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  lua_longjmp lj{L->errorJmp, 0};
  L->errorJmp = &lj;
  try {
    f(L, ud);
  } catch (const ScriptUnwind& e) {
    lj.status = e.status;
  }
  L->errorJmp = lj.previous;
  return lj.status;
}

void luaD_throw(lua_State* L, int errcode) {
  if (L->errorJmp) {
    L->errorJmp->status = errcode;
    throw ScriptUnwind{errcode};
  }
  L->status = lu_byte(errcode);
  if (G(L)->panic) {
    resetstack(L, errcode);
    G(L)->panic(L);
  }
  std::exit(EXIT_FAILURE);
}

void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop) {
  switch (errcode) {
  case LUA_ERRMEM: setsvalue(oldtop, luaS_newliteral(L, "not enough memory")); break;
  case LUA_ERRERR: setsvalue(oldtop, luaS_newliteral(L, "error in error handling")); break;
  case LUA_ERRSYNTAX:
  case LUA_ERRRUN: setobj(oldtop, L->top - 1); break;
  }
  L->top = oldtop + 1;
}

void luaD_reallocstack(lua_State* L, int newsize) {
  int realsize = newsize + 1 + EXTRA_STACK;
  int oldsize = L->stacksize;
  auto oldbase = reinterpret_cast<uintptr_t>(L->stack);
  L->stack = luaM_reallocvector(L, L->stack, size_t(oldsize), size_t(realsize));
  for (int i = oldsize; i < realsize; i++) setnilvalue(&L->stack[i]);
  L->stacksize = realsize;
  L->stack_last = L->stack + newsize;
  L->top = rebase(L->top, oldbase, L->stack);
  L->base = rebase(L->base, oldbase, L->stack);
  for (GCObject* up = L->openupval; up != nullptr; up = up->gch.next)
    gco2uv(up)->v = rebase(gco2uv(up)->v, oldbase, L->stack);
  for (CallFrame* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = rebase(ci->top, oldbase, L->stack);
    ci->base = rebase(ci->base, oldbase, L->stack);
    ci->func = rebase(ci->func, oldbase, L->stack);
  }
}

void luaD_reallocCI(lua_State* L, int newsize) {
  ptrdiff_t current = L->ci - L->base_ci;
  L->base_ci = luaM_reallocvector(L, L->base_ci, size_t(L->size_ci), size_t(newsize));
  L->size_ci = newsize;
  L->ci = L->base_ci + current;
  L->end_ci = L->base_ci + L->size_ci - 1;
}

void luaD_growstack(lua_State* L, int n) {
  if (n <= L->stacksize) luaD_reallocstack(L, 2 * L->stacksize);
  else luaD_reallocstack(L, L->stacksize + n);
}

// Stand-in: runs a host function with the arguments above `func` and keeps
// `nresults` of its results (all for -1). The real call, with call frames,
// script functions, __call and hooks, comes with the virtual machine.
void luaD_call(lua_State* L, StkId func, int nresults) {
  if (!ttisfunction(func) || !clvalue(func)->c.isC)
    luaG_runerror(L, "attempt to call a %s value", luaT_typenames[ttype(func)]);
  ptrdiff_t funcoff = func - L->stack;
  ptrdiff_t baseoff = L->base - L->stack;
  L->base = func + 1;
  luaD_checkstack(L, LUA_MINSTACK);
  int n = clvalue(L->stack + funcoff)->hc.f(L);
  func = L->stack + funcoff;
  L->base = L->stack + baseoff;
  StkId res = func;
  StkId first = L->top - n;
  int wanted = nresults < 0 ? n : nresults;
  for (int i = 0; i < wanted; i++) {
    if (i < n) setobj(res + i, first + i);
    else setnilvalue(res + i);
  }
  L->top = res + wanted;
}
