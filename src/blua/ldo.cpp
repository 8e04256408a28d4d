/*
 * Runs calls on a growable value stack and a separate array of call frames, and unwinds both when
 * an error is raised. luaD_precall opens a frame, then leaves a script function ready for
 * luaV_execute or runs a host function at once; luaD_poscall closes the frame and moves the
 * results down to the function's slot. Errors travel as an exception from luaD_throw to
 * luaD_rawrunprotected, after which luaD_pcall puts the saved state back. Coroutines use the same
 * parts, with a yield signalled by a negative result count. Both arrays can move when they grow,
 * so positions are carried across such calls as offsets or indexes.
 */
#include "blua/ldo.h"

#include <cstdlib>

#include "blua/lassert.h"
#include "blua/ldebug.h"
#include "blua/lfunc.h"
#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lparser.h"
#include "blua/lstring.h"
#include "blua/ltable.h"
#include "blua/ltm.h"
#include "blua/lvm.h"

namespace {

// What a raise throws; caught only by luaD_rawrunprotected.
struct ScriptUnwind {
  int status;
};

// Moves a pointer into a vector that has just moved.
template <typename T> T* rebase(T* p, uintptr_t oldbase, T* newbase) {
  // Works on the old address as an integer, since the old block may already be released: a pointer
  // 5 elements into it becomes newbase + 5.
  return newbase + (reinterpret_cast<uintptr_t>(p) - oldbase) / sizeof(T);
}

// Gives back the extra frames that growCI allowed for handling an overflow, once few enough are in
// use to fit the normal limit.
void restore_stack_limit(lua_State* L) {
  if (L->size_ci > LUAI_MAXCALLS) { // there was an overflow
    int inuse = int(L->ci - L->base_ci);
    if (inuse + 1 < LUAI_MAXCALLS) luaD_reallocCI(L, LUAI_MAXCALLS);
  }
}

void resetstack(lua_State* L, int status) {
  L->ci = L->base_ci;
  L->base = L->ci->base;
  // Open upvalues must take their values before the error object overwrites the slot at base.
  luaF_close(L, L->base);
  luaD_seterrorobj(L, status, L->base);
  L->nCcalls = L->baseCcalls;
  L->allowhook = 1;
  restore_stack_limit(L);
  L->errfunc = 0;
  L->errorJmp = nullptr;
}

// Growing from 16384 frames gives 32768, above the limit of 20000, so "stack overflow" is raised,
// but the larger array stays for the error handler to run in. If that fills up as well, the first
// test raises LUA_ERRERR.
CallFrame* growCI(lua_State* L) {
  if (L->size_ci > LUAI_MAXCALLS) luaD_throw(L, LUA_ERRERR); // overflow while handling one
  luaD_reallocCI(L, 2 * L->size_ci);
  if (L->size_ci > LUAI_MAXCALLS) luaG_runerror(L, "stack overflow");
  return ++L->ci;
}

CallFrame* inc_ci(lua_State* L) { return L->ci == L->end_ci ? growCI(L) : ++L->ci; }

StkId callrethooks(lua_State* L, StkId firstResult) {
  // A hook may make the stack move, so the result position is kept as an offset.
  ptrdiff_t fr = savestack(L, firstResult);
  luaD_callhook(L, LUA_HOOKRET, -1);
  if (!clvalue(L->ci->func)->c.isC) { // script function: one event per replaced tail call
    while ((L->hookmask & LUA_MASKRET) && L->ci->tailcalls--) luaD_callhook(L, LUA_HOOKTAILRET, -1);
  }
  return restorestack(L, fr);
}

// Copies the fixed parameters above the extra arguments, which stay just below the new base. For
// two parameters and the arguments 1, 2, 3 the slots become nil, nil, 3, then base with 1, 2.
// Missing parameters are first filled with nil. The caller must have reserved the stack space.
StkId adjust_varargs(lua_State* L, FunctionProto* p, int actual) {
  int nfixargs = p->numparams;
  for (; actual < nfixargs; ++actual) setnilvalue(L->top++);
  StkId fixed = L->top - actual; // first fixed argument
  StkId base = L->top;           // final position of the first argument
  for (int i = 0; i < nfixargs; i++) {
    setobj(L->top++, fixed + i);
    setnilvalue(fixed + i);
  }
  return base;
}

// A value that is not a function is called through its __call metamethod.
StkId tryfuncTM(lua_State* L, StkId func) {
  const TaggedValue* tm = luaT_gettmbyobj(L, func, TM_CALL);
  ptrdiff_t funcr = savestack(L, func);
  if (!ttisfunction(tm)) luaG_typeerror(L, func, "call");
  // Shifts from the top down so no value is overwritten before it is copied: [obj, a, b] becomes
  // [tm, obj, a, b], making the object the first argument.
  for (StkId p = L->top; p > func; p--) setobj(p, p - 1); // open a slot for it
  incr_top(L);
  func = restorestack(L, funcr);
  setobj(func, tm);
  return func;
}

// Carries the parser's inputs through the single void* that a protected function receives.
struct SParser {
  SourceStream* z;
  TextBuffer buff;
  const char* name;
};

void f_parser(lua_State* L, void* ud) {
  auto* p = static_cast<SParser*>(ud);
  int c = luaZ_lookahead(p->z);
  luaC_checkGC(L);
  if (c == 27) luaG_runerror(L, "invalid format, cannot load bytecode scripts");
  FunctionProto* tf = luaY_parser(L, p->z, &p->buff, p->name);
  Closure* cl = luaF_newLclosure(L, tf->nups, hvalue(gt(L)));
  cl->lc.p = tf;
  // Gives the main function its own fresh upvalues, as there is no enclosing function to capture
  // from.
  for (int i = 0; i < tf->nups; i++) cl->lc.upvals[i] = luaF_newupval(L);
  setclvalue(L->top, cl);
  incr_top(L);
}

} // namespace

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  // Recovery points form a chain through the host stack, so nested protected runs each catch their
  // own errors and restore the outer one on leaving.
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
    // The stack is put back to its base first, so the panic function finds the error object on
    // top.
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
  // The message is read from the old top before the top is lowered below.
  case LUA_ERRRUN: setobj(oldtop, L->top - 1); break;
  }
  L->top = oldtop + 1;
}

void luaD_reallocstack(lua_State* L, int newsize) {
  lua_assert(L->stack_last == L->stack + L->stacksize - EXTRA_STACK - 1);
  lua_assert(L->top - L->stack <= newsize + EXTRA_STACK); // every slot in use fits
  // stack_last ends up EXTRA_STACK + 1 slots before the end of the block, a reserve beyond what
  // luaD_checkstack hands out.
  int realsize = newsize + 1 + EXTRA_STACK;
  int oldsize = L->stacksize;
  auto oldbase = reinterpret_cast<uintptr_t>(L->stack);
  L->stack = luaM_reallocvector(L, L->stack, size_t(oldsize), size_t(realsize));
  // New slots are set to nil so that none holds an indeterminate value; when shrinking, the loop
  // does not run.
  for (int i = oldsize; i < realsize; i++) setnilvalue(&L->stack[i]);
  L->stacksize = realsize;
  L->stack_last = L->stack + newsize;
  L->top = rebase(L->top, oldbase, L->stack);
  L->base = rebase(L->base, oldbase, L->stack);
  // Open upvalues point straight into the stack, so they must follow it just as the top, the base
  // and the frames do.
  for (GCObject* up = L->openupval; up != nullptr; up = up->gch.next)
    gco2uv(up)->v = rebase(gco2uv(up)->v, oldbase, L->stack);
  for (CallFrame* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->top = rebase(ci->top, oldbase, L->stack);
    ci->base = rebase(ci->base, oldbase, L->stack);
    ci->func = rebase(ci->func, oldbase, L->stack);
  }
}

// Frame pointers taken before this call are stale afterwards. end_ci is the last usable frame, not
// one past it.
void luaD_reallocCI(lua_State* L, int newsize) {
  ptrdiff_t current = L->ci - L->base_ci;
  L->base_ci = luaM_reallocvector(L, L->base_ci, size_t(L->size_ci), size_t(newsize));
  L->size_ci = newsize;
  L->ci = L->base_ci + current;
  L->end_ci = L->base_ci + L->size_ci - 1;
}

// At least doubles, so repeated small requests stay cheap. With stacksize 100, n = 10 gives a new
// size of 200 and n = 150 gives 250.
void luaD_growstack(lua_State* L, int n) {
  if (n <= L->stacksize) luaD_reallocstack(L, 2 * L->stacksize);
  else luaD_reallocstack(L, L->stacksize + n);
}

void luaD_callhook(lua_State* L, int event, int line) {
  lua_Hook hook = L->hook;
  if (hook && L->allowhook) {
    ptrdiff_t top = savestack(L, L->top);
    ptrdiff_t ci_top = savestack(L, L->ci->top);
    lua_Debug ar;
    ar.event = event;
    ar.currentline = line;
    // 0 matches what lua_getstack reports for a call lost to a tail call.
    ar.i_ci = (event == LUA_HOOKTAILRET) ? 0 : int(L->ci - L->base_ci);
    luaD_checkstack(L, LUA_MINSTACK);
    L->ci->top = L->top + LUA_MINSTACK;
    L->allowhook = 0; // no hooks inside a hook
    hook(L, &ar);
    L->allowhook = 1;
    L->ci->top = restorestack(L, ci_top);
    // Drops whatever the hook left on the stack.
    L->top = restorestack(L, top);
  }
}

// With 30 left of a period of 100, 250 steps run the hook at 30, 130 and 230; the remaining 20
// leave hookcount at 80.
void luaD_charge(lua_State* L, int64_t steps) {
  if (!(L->hookmask & LUA_MASKCOUNT) || L->basehookcount <= 0) return;
  while (steps >= L->hookcount) {
    steps -= L->hookcount;
    L->hookcount = L->basehookcount;
    luaD_callhook(L, LUA_HOOKCOUNT, -1);
  }
  L->hookcount -= int(steps);
}

int luaD_precall(lua_State* L, StkId func, int nresults) {
  if (!ttisfunction(func)) func = tryfuncTM(L, func);
  ptrdiff_t funcr = savestack(L, func);
  Closure* cl = clvalue(func);
  // Saves the caller's position, from which luaD_poscall resumes and error messages find the line.
  L->ci->savedpc = L->savedpc;
  if (!cl->c.isC) {
    FunctionProto* p = cl->lc.p;
    luaD_checkstack(L, p->maxstacksize + p->numparams); // room for the moved parameters too
    func = restorestack(L, funcr);
    StkId base;
    if (!p->is_vararg) {
      base = func + 1;
      // Surplus arguments are cut off here; missing ones become nil in the loop that clears the
      // rest of the frame.
      if (L->top > base + p->numparams) L->top = base + p->numparams;
    } else {
      int nargs = int(L->top - func) - 1;
      base = adjust_varargs(L, p, nargs);
      func = restorestack(L, funcr);
    }
    CallFrame* ci = inc_ci(L);
    ci->func = func;
    L->base = ci->base = base;
    ci->top = L->base + p->maxstacksize;
    L->savedpc = p->code;
    ci->tailcalls = 0;
    ci->nresults = nresults;
    for (StkId st = L->top; st < ci->top; st++) setnilvalue(st);
    L->top = ci->top;
    if (L->hookmask & LUA_MASKCALL) {
      L->savedpc++; // hooks assume the position is already incremented
      luaD_callhook(L, LUA_HOOKCALL, -1);
      L->savedpc--;
    }
    return PCRLUA;
  }
  luaD_checkstack(L, LUA_MINSTACK);
  CallFrame* ci = inc_ci(L);
  ci->func = restorestack(L, funcr);
  L->base = ci->base = ci->func + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->nresults = nresults;
  if (L->hookmask & LUA_MASKCALL) luaD_callhook(L, LUA_HOOKCALL, -1);
  int n = clvalue(L->ci->func)->hc.f(L);
  // A negative count is lua_yield's signal. The frame is left open for resume to finish.
  if (n < 0) return PCRYIELD;
  luaD_poscall(L, L->top - n);
  return PCRC;
}

// Returns 0 when all results were wanted, in which case L->top marks their end; otherwise the
// caller has to reset the top.
int luaD_poscall(lua_State* L, StkId firstResult) {
  if (L->hookmask & LUA_MASKRET) firstResult = callrethooks(L, firstResult);
  CallFrame* ci = L->ci--;
  StkId res = ci->func; // results go to the function slot
  int wanted = ci->nresults;
  // ci is the frame just left, so ci - 1 is the caller.
  L->base = (ci - 1)->base;
  L->savedpc = (ci - 1)->savedpc;
  int i;
  // Wanting 3 with 2 available copies 2 and leaves i at 1, so one nil is added. LUA_MULTRET is
  // negative and never reaches 0 while counting down, so everything is copied and nothing padded.
  for (i = wanted; i != 0 && firstResult < L->top; i--) setobj(res++, firstResult++);
  while (i-- > 0) setnilvalue(res++);
  L->top = res;
  return wanted - LUA_MULTRET; // 0 when all results were wanted
}

void luaD_call(lua_State* L, StkId func, int nresults) {
  if (++L->nCcalls >= LUAI_MAXCCALLS) {
    // The error is raised exactly at the limit, leaving an eighth more for its handler. With a
    // limit of 200, calls 201 to 224 go through and 225 raises LUA_ERRERR.
    if (L->nCcalls == LUAI_MAXCCALLS) luaG_runerror(L, "C stack overflow");
    else if (L->nCcalls >= LUAI_MAXCCALLS + (LUAI_MAXCCALLS >> 3)) luaD_throw(L, LUA_ERRERR);
  }
  if (luaD_precall(L, func, nresults) == PCRLUA) luaV_execute(L, 1);
  L->nCcalls--;
  luaC_checkGC(L);
}

// The stack position comes in as an offset and the frame is kept as an index, because func may
// move both arrays.
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef) {
  unsigned short oldnCcalls = L->nCcalls;
  ptrdiff_t old_ci = L->ci - L->base_ci;
  lu_byte old_allowhooks = L->allowhook;
  ptrdiff_t old_errfunc = L->errfunc;
  L->errfunc = ef;
  int status = luaD_rawrunprotected(L, func, u);
  if (status != 0) {
    StkId oldtop = restorestack(L, old_top);
    // Closing comes before the error object is stored, since that slot may still be captured by an
    // upvalue.
    luaF_close(L, oldtop);
    luaD_seterrorobj(L, status, oldtop);
    // An error skips the decrements in luaD_call and the end of luaD_callhook, so the call depth
    // and hook permission are put back here.
    L->nCcalls = oldnCcalls;
    L->ci = L->base_ci + old_ci;
    L->base = L->ci->base;
    L->savedpc = L->ci->savedpc;
    L->allowhook = old_allowhooks;
    restore_stack_limit(L);
  }
  L->errfunc = old_errfunc;
  return status;
}

int luaD_protectedparser(lua_State* L, SourceStream* z, const char* name) {
  SParser p;
  p.z = z;
  p.name = name;
  luaZ_initbuffer(&p.buff);
  int status = luaD_pcall(L, f_parser, &p, savestack(L, L->top), L->errfunc);
  // Reached after success and failure alike, because luaD_pcall returns errors as a status.
  luaZ_freebuffer(L, &p.buff);
  return status;
}

// --- coroutines ------------------------------------------------------------

namespace {

void resume(lua_State* L, void* ud) {
  StkId firstArg = static_cast<StkId>(ud);
  CallFrame* ci = L->ci;
  if (L->status == 0) { // start the coroutine
    // The function sits just below its arguments. A host function has already finished or yielded
    // here, leaving nothing to execute.
    if (luaD_precall(L, firstArg - 1, LUA_MULTRET) != PCRLUA) return;
  } else { // resume after a yield
    L->status = 0;
    if (clvalue(ci->func)->c.isC) { // finish the host call that yielded
      // A fixed number of results means the script caller expects its full register window again.
      if (luaD_poscall(L, firstArg)) L->top = L->ci->top;
    } else { // yielded inside a hook
      // Undoes the shift of L->base made by lua_yield.
      L->base = L->ci->base;
    }
  }
  // Passes the number of open frames, so execution carries on through all of them rather than
  // stopping after the innermost.
  luaV_execute(L, int(L->ci - L->base_ci));
}

int resume_error(lua_State* L, const char* msg) {
  L->top = L->ci->base;
  setsvalue(L->top, luaS_new(L, msg));
  incr_top(L);
  return LUA_ERRRUN;
}

} // namespace

int lua_resume(lua_State* L, int nargs) {
  // Allowed are a suspended thread, or one with status 0 standing at its base frame, that is, not
  // inside a call.
  if (L->status != LUA_YIELD && (L->status != 0 || L->ci != L->base_ci))
    return resume_error(L, "cannot resume non-suspended coroutine");
  if (L->nCcalls >= LUAI_MAXCCALLS) return resume_error(L, "C stack overflow");
  // Records the depth at which lua_yield is allowed; a deeper nCcalls means a host call lies in
  // between.
  L->baseCcalls = ++L->nCcalls;
  int status = luaD_rawrunprotected(L, resume, L->top - nargs);
  if (status != 0) { // the thread is dead
    // Keeping the error status makes later resumes fail. The frames are not unwound, so they can
    // still be inspected.
    L->status = lu_byte(status);
    luaD_seterrorobj(L, status, L->top);
    L->ci->top = L->top;
  } else {
    status = L->status;
  }
  --L->nCcalls;
  return status;
}

int lua_yield(lua_State* L, int nresults) {
  if (L->nCcalls > L->baseCcalls) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  L->base = L->top - nresults; // protect the slots below
  L->status = LUA_YIELD;
  return -1;
}
