// The host interface.
#include <cstring>

#include "blua/lassert.h"
#include "blua/ldebug.h"
#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"
#include "blua/ltm.h"
#include "blua/lundump.h"
#include "blua/lvm.h"

namespace {

TaggedValue nilobject_api = {{nullptr}, LUA_TNIL};

// The nil handed out for a slot that does not exist. A caller may write
// through what it is handed, so it is made nil again each time.
TaggedValue* reset_nil_object() {
  nilobject_api = {{nullptr}, LUA_TNIL};
  return &nilobject_api;
}

Closure* curr_func(lua_State* L) { return clvalue(L->ci->func); }

// Turns an API index into a slot address. Positive indices count from the frame's base, small
// negative ones back from the top, and those from LUA_REGISTRYINDEX down name pseudo slots. The
// address is only good until the stack is reallocated.
TaggedValue* index2adr(lua_State* L, int idx) {
  if (idx > 0) {
    api_check(L, idx <= L->ci->top - L->base);
    TaggedValue* o = L->base + (idx - 1);
    // Within the frame's room but above the top there is no value yet, so the caller gets the
    // shared nil.
    if (o >= L->top) {
      return reset_nil_object();
    }
    return o;
  }
  if (idx > LUA_REGISTRYINDEX) {
    api_check(L, idx != 0 && -idx <= L->top - L->base);
    return L->top + idx;
  }
  switch (idx) {
  case LUA_REGISTRYINDEX: return registry(L);
  case LUA_ENVIRONINDEX: {
    Closure* func = curr_func(L);
    // The environment is held as a bare table pointer, so it is wrapped in a scratch value in
    // L->env. Writing to that slot does not change the function; lua_replace handles this index
    // itself.
    sethvalue(&L->env, func->c.env);
    return &L->env;
  }
  case LUA_GLOBALSINDEX: return gt(L);
  default: {
    Closure* func = curr_func(L);
    // Upvalue indices continue below LUA_GLOBALSINDEX: LUA_GLOBALSINDEX - 2 becomes 2 and selects
    // upvalue[1].
    idx = LUA_GLOBALSINDEX - idx;
    if (idx <= func->c.nupvalues) return &func->hc.upvalue[idx - 1];
    return reset_nil_object();
  }
  }
}

// Compares addresses, not types, which is how lua_type tells a missing slot from one holding nil.
bool valid(const TaggedValue* o) { return o != &nilobject_api; }

// The environment that new C closures and userdata inherit: that of the running function, or the
// globals table outside any call.
TableObject* getcurrenv(lua_State* L) {
  if (L->ci == L->base_ci) return hvalue(gt(L)); // no function running
  return curr_func(L)->c.env;
}

void api_incr_top(lua_State* L) {
  api_check(L, L->top < L->ci->top);
  L->top++;
}

// Room in the frame for the results of a call that takes nargs arguments.
void api_checkresults(lua_State* L, int nargs, int nresults) {
  api_check(L, nresults == LUA_MULTRET || L->ci->top - L->top >= nresults - nargs);
}

} // namespace

// The value is written before the top moves, the pattern followed by the push functions below.
void luaA_pushobject(lua_State* L, const TaggedValue* o) {
  setobj(L->top, o);
  api_incr_top(L);
}

int lua_checkstack(lua_State* L, int size) {
  // Testing size alone first keeps the addition in the second test from being reached with a huge
  // size.
  if (size > LUAI_MAXCSTACK || (L->top - L->base + size) > LUAI_MAXCSTACK) return 0;
  if (size > 0) {
    luaD_checkstack(L, size);
    // The frame limit is raised as well, since api_incr_top checks pushes against it and not
    // against the real stack end.
    if (L->ci->top < L->top + size) L->ci->top = L->top + size;
  }
  return 1;
}

void lua_xmove(lua_State* from, lua_State* to, int n) {
  if (from == to) return;
  api_checknelems(from, n);
  api_check(from, to->ci->top - to->top >= n);
  // Lowering the top first makes from->top + i run through the moved values from the lowest up, so
  // they keep their order.
  from->top -= n;
  for (int i = 0; i < n; i++) setobj(to->top++, from->top + i);
}

void lua_setlevel(lua_State* from, lua_State* to) { to->nCcalls = from->nCcalls; }

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
  lua_CFunction old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

lua_State* lua_newthread(lua_State* L) {
  // The collector step comes before the creation: until it is pushed, nothing refers to the new
  // thread and a step could free it.
  luaC_checkGC(L);
  lua_State* L1 = luaE_newthread(L);
  setthvalue(L->top, L1);
  api_incr_top(L);
  return L1;
}

// --- basic stack manipulation ----------------------------------------------

int lua_gettop(lua_State* L) { return int(L->top - L->base); }

void lua_settop(lua_State* L, int idx) {
  if (idx >= 0) {
    api_check(L, idx <= L->stack_last - L->base);
    while (L->top < L->base + idx) setnilvalue(L->top++);
    // Growing has filled the new slots with nil by now; when shrinking, this line alone drops the
    // values.
    L->top = L->base + idx;
  } else {
    api_check(L, -(idx + 1) <= L->top - L->base);
    // Index -1 keeps everything, and -2 adds -1 and so pops one value.
    L->top += idx + 1; // negative index
  }
}

// Closes the gap by moving each value above idx down one slot, so idx must name a real stack slot
// and not a pseudo index.
void lua_remove(lua_State* L, int idx) {
  StkId p = index2adr(L, idx);
  while (++p < L->top) setobj(p - 1, p);
  L->top--;
}

void lua_insert(lua_State* L, int idx) {
  StkId p = index2adr(L, idx);
  // Shifts upward from the top so that nothing is overwritten before it is copied. With a, b, c
  // and idx 1 the slots become a, a, b, c; the c above the top then goes into slot 1, giving c, a,
  // b.
  for (StkId q = L->top; q > p; q--) setobj(q, q - 1);
  setobj(p, L->top);
}

void lua_replace(lua_State* L, int idx) {
  // This must come before index2adr, which looks up the running function for this index.
  if (idx == LUA_ENVIRONINDEX && L->ci == L->base_ci) luaG_runerror(L, "no calling environment");
  api_checknelems(L, 1);
  StkId o = index2adr(L, idx);
  // index2adr gave only the scratch copy in L->env, so the closure's own field is set instead.
  if (idx == LUA_ENVIRONINDEX) {
    Closure* func = curr_func(L);
    func->c.env = hvalue(L->top - 1);
    luaC_barrier(L, func, L->top - 1);
  } else {
    setobj(o, L->top - 1);
    // Upvalues live inside a collectable closure, so the collector must be told of the new
    // reference; ordinary stack slots need no barrier.
    if (idx < LUA_GLOBALSINDEX) luaC_barrier(L, curr_func(L), L->top - 1); // an upvalue
  }
  L->top--;
}

void lua_pushvalue(lua_State* L, int idx) {
  setobj(L->top, index2adr(L, idx));
  api_incr_top(L);
}

// --- access functions ------------------------------------------------------

int lua_type(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return valid(o) ? ttype(o) : LUA_TNONE;
}

// LUA_TNONE is -1 and would index before the start of the name array.
const char* lua_typename(lua_State*, int t) { return t == LUA_TNONE ? "no value" : luaT_typenames[t]; }

int lua_iscfunction(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return ttisfunction(o) && clvalue(o)->c.isC;
}

// Also true for strings that convert to a number. The result goes to a local, so the slot keeps
// its string.
int lua_isnumber(lua_State* L, int idx) {
  TaggedValue n;
  return luaV_tonumber(index2adr(L, idx), &n) != nullptr;
}

int lua_isstring(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  return t == LUA_TSTRING || t == LUA_TNUMBER;
}

int lua_isuserdata(lua_State* L, int idx) {
  const TaggedValue* o = index2adr(L, idx);
  return ttisuserdata(o) || ttislightuserdata(o);
}

// A missing slot equals nothing, not even another missing slot, so the result is 0.
int lua_rawequal(lua_State* L, int index1, int index2) {
  StkId o1 = index2adr(L, index1);
  StkId o2 = index2adr(L, index2);
  return valid(o1) && valid(o2) && luaO_rawequalObj(o1, o2);
}

// Unlike lua_rawequal, this may run an equality metamethod and so call script code or raise an
// error.
int lua_equal(lua_State* L, int index1, int index2) {
  StkId o1 = index2adr(L, index1);
  StkId o2 = index2adr(L, index2);
  return valid(o1) && valid(o2) && equalobj(L, o1, o2);
}

int lua_lessthan(lua_State* L, int index1, int index2) {
  StkId o1 = index2adr(L, index1);
  StkId o2 = index2adr(L, index2);
  return valid(o1) && valid(o2) && luaV_lessthan(L, o1, o2);
}

// Gives 0 for a value that does not convert, so a caller who must tell that from a real 0 asks
// lua_isnumber first.
lua_Number lua_tonumber(lua_State* L, int idx) {
  TaggedValue n;
  const TaggedValue* o = index2adr(L, idx);
  return (o = luaV_tonumber(o, &n)) != nullptr ? nvalue(o) : 0;
}

int lua_toboolean(lua_State* L, int idx) { return !l_isfalse(index2adr(L, idx)); }

// Converts a number to a string in its own slot. Do not use it on a key during lua_next, which
// would then look for a string key. The pointer returned is into the string object, so the string
// must stay reachable while it is used.
const char* lua_tolstring(lua_State* L, int idx, size_t* len) {
  StkId o = index2adr(L, idx);
  // A "__strhook" on a full userdata is not honoured: scripts can make light
  // userdata and set metatables, so it would let them call any address.
  if (!ttisstring(o)) {
    if (!ttisnumber(o)) {
      if (len) *len = 0;
      return nullptr;
    }
    luaC_checkGC(L);
    o = index2adr(L, idx); // the collector step may move the stack
    luaV_tostring(L, o);
  }
  if (len) *len = rawtsvalue(o)->len;
  return svalue(o);
}

size_t lua_objlen(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (ttype(o)) {
  case LUA_TSTRING: return rawtsvalue(o)->len;
  case LUA_TUSERDATA: return rawuvalue(o)->len;
  // For a table with holes this is one of its borders, not necessarily a count of its elements.
  case LUA_TTABLE: return size_t(luaH_getn(hvalue(o)));
  // As in lua_tolstring, measuring a number turns the slot into a string.
  case LUA_TNUMBER: return luaV_tostring(L, o) ? rawtsvalue(o)->len : 0;
  default: return 0;
  }
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return (!ttisfunction(o) || !clvalue(o)->c.isC) ? nullptr : clvalue(o)->hc.f;
}

void* lua_touserdata(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (ttype(o)) {
  case LUA_TUSERDATA: return rawuvalue(o)->block();
  case LUA_TLIGHTUSERDATA: return pvalue(o);
  default: return nullptr;
  }
}

lua_State* lua_tothread(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  return ttisthread(o) ? thvalue(o) : nullptr;
}

const void* lua_topointer(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (ttype(o)) {
  case LUA_TTABLE: return hvalue(o);
  case LUA_TFUNCTION: return clvalue(o);
  case LUA_TTHREAD: return thvalue(o);
  case LUA_TUSERDATA:
  // Full userdata yields the address of its block, the same one lua_newuserdata returned, not that
  // of its record.
  case LUA_TLIGHTUSERDATA: return lua_touserdata(L, idx);
  default: return nullptr;
  }
}

// --- push functions --------------------------------------------------------

void lua_pushnil(lua_State* L) {
  setnilvalue(L->top);
  api_incr_top(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) {
  setnvalue(L->top, n);
  api_incr_top(L);
}

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
  // The step runs before the string exists, because a new string is unreachable until it is on the
  // stack.
  luaC_checkGC(L);
  setsvalue(L->top, luaS_newlstr(L, s, len));
  api_incr_top(L);
}

void lua_pushstring(lua_State* L, const char* s) {
  // A null pointer becomes nil, as std::strlen could not take it.
  if (s == nullptr) lua_pushnil(L);
  else lua_pushlstring(L, s, std::strlen(s));
}

const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  luaC_checkGC(L);
  return luaO_pushvfstring(L, fmt, argp);
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
  luaC_checkGC(L);
  va_list argp;
  va_start(argp, fmt);
  const char* ret = luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

// Pops n values into the closure, the first one pushed becoming upvalue 1. They stay on the stack
// until the closure has been allocated, so they remain reachable.
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
  luaC_checkGC(L);
  api_checknelems(L, n);
  Closure* cl = luaF_newCclosure(L, n, getcurrenv(L));
  cl->hc.f = fn;
  // With n = 2 the copy takes top + 1 into upvalue[1] and then top + 0 into upvalue[0]. The
  // closure is newly made, so storing into it needs no barrier.
  L->top -= n;
  while (n--) setobj(&cl->hc.upvalue[n], L->top + n);
  setclvalue(L->top, cl);
  api_incr_top(L);
}

void lua_pushboolean(lua_State* L, int b) {
  setbvalue(L->top, b != 0);
  api_incr_top(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
  setpvalue(L->top, p);
  api_incr_top(L);
}

// Returns 1 when L is the main thread, 0 for a coroutine.
int lua_pushthread(lua_State* L) {
  setthvalue(L->top, L);
  api_incr_top(L);
  return G(L)->mainthread == L;
}

// The block must come from lua_newuserdata and still be reachable from elsewhere, because the
// collector step runs before the value is pushed.
void lua_pushuserdata(lua_State* L, void* block) {
  luaC_checkGC(L);
  // The record sits directly before the block it hands out.
  UserdataObject* u = static_cast<UserdataObject*>(block) - 1;
  setuvalue(L->top, u);
  api_incr_top(L);
}

// --- get functions ---------------------------------------------------------

void lua_gettable(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  // The key's slot also receives the result, so the stack height does not change.
  luaV_gettable(L, t, L->top - 1, L->top - 1);
}

void lua_getfield(lua_State* L, int idx, const char* k) {
  StkId t = index2adr(L, idx);
  StringObject* name = luaS_new(L, k);
  const TaggedValue* res;
  if (ttistable(t) && !ttisnil(res = luaH_getstr(hvalue(t), name))) { // no metamethod to ask
    setobj(L->top, res);
  } else {
    TaggedValue key;
    setsvalue(&key, name);
    luaV_gettable(L, t, &key, L->top);
  }
  api_incr_top(L);
}

// Does not check the type: the value at idx must be a table. No metamethod runs, and an absent key
// gives nil.
void lua_rawget(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  setobj(L->top - 1, luaH_get(hvalue(t), L->top - 1));
}

void lua_rawgeti(lua_State* L, int idx, int n) {
  StkId o = index2adr(L, idx);
  setobj(L->top, luaH_getnum(hvalue(o), n));
  api_incr_top(L);
}

void lua_createtable(lua_State* L, int narray, int nrec) {
  luaC_checkGC(L);
  sethvalue(L->top, luaH_new(L, narray, nrec));
  api_incr_top(L);
}

int lua_getmetatable(lua_State* L, int objindex) {
  const TaggedValue* obj = index2adr(L, objindex);
  TableObject* mt;
  switch (ttype(obj)) {
  case LUA_TTABLE: mt = hvalue(obj)->metatable; break;
  case LUA_TUSERDATA: mt = rawuvalue(obj)->metatable; break;
  // Types other than tables and full userdata share one metatable per type.
  default: mt = G(L)->mt[ttype(obj)]; break;
  }
  // Nothing is pushed in this case, so a caller may pop only after a result of 1.
  if (mt == nullptr) return 0;
  sethvalue(L->top, mt);
  api_incr_top(L);
  return 1;
}

void lua_getfenv(lua_State* L, int idx) {
  StkId o = index2adr(L, idx);
  switch (ttype(o)) {
  case LUA_TFUNCTION: sethvalue(L->top, clvalue(o)->c.env); break;
  case LUA_TUSERDATA: sethvalue(L->top, rawuvalue(o)->env); break;
  case LUA_TTHREAD: setobj(L->top, gt(thvalue(o))); break;
  // Values without an environment still push a nil, so the caller can always pop one value.
  default: setnilvalue(L->top); break;
  }
  api_incr_top(L);
}

// --- set functions ---------------------------------------------------------

void lua_settable(lua_State* L, int idx) {
  api_checknelems(L, 2);
  StkId t = index2adr(L, idx);
  // The key lies below the value, so it has to be pushed first.
  luaV_settable(L, t, L->top - 2, L->top - 1);
  L->top -= 2; // pop key and value
}

void lua_setfield(lua_State* L, int idx, const char* k) {
  api_checknelems(L, 1);
  StkId t = index2adr(L, idx);
  StringObject* name = luaS_new(L, k);
  if (ttistable(t) && hvalue(t)->metatable == nullptr) { // no metamethod to ask
    TableObject* h = hvalue(t);
    h->absentFlags = 0; // as luaH_set: the table may be a metatable
    setobj(luaH_setstr(L, h, name), L->top - 1);
    // The table may already have been marked in this cycle; without the barrier the collector
    // could miss the value and free it while it is in use.
    luaC_barriert(L, h, L->top - 1);
  } else {
    TaggedValue key;
    setsvalue(&key, name);
    luaV_settable(L, t, &key, L->top - 1);
  }
  L->top--;
}

void lua_rawset(lua_State* L, int idx) {
  api_checknelems(L, 2);
  StkId t = index2adr(L, idx);
  // The slot is found or created first, then filled. No __newindex runs, so the barrier below is
  // this function's own duty.
  setobj(luaH_set(L, hvalue(t), L->top - 2), L->top - 1);
  luaC_barriert(L, hvalue(t), L->top - 1);
  L->top -= 2;
}

void lua_rawseti(lua_State* L, int idx, int n) {
  api_checknelems(L, 1);
  StkId o = index2adr(L, idx);
  setobj(luaH_setnum(L, hvalue(o), n), L->top - 1);
  luaC_barriert(L, hvalue(o), L->top - 1);
  L->top--;
}

int lua_setmetatable(lua_State* L, int objindex) {
  api_checknelems(L, 1);
  TaggedValue* obj = index2adr(L, objindex);
  // A nil on top removes the metatable.
  TableObject* mt = ttisnil(L->top - 1) ? nullptr : hvalue(L->top - 1);
  switch (ttype(obj)) {
  case LUA_TTABLE:
    hvalue(obj)->metatable = mt;
    if (mt) luaC_objbarriert(L, hvalue(obj), mt);
    break;
  case LUA_TUSERDATA:
    rawuvalue(obj)->metatable = mt;
    if (mt) luaC_objbarrier(L, rawuvalue(obj), mt);
    break;
  // This changes the metatable of every value of that type, not just the one at objindex.
  default: G(L)->mt[ttype(obj)] = mt; break;
  }
  L->top--;
  return 1;
}

int lua_setfenv(lua_State* L, int idx) {
  api_checknelems(L, 1);
  StkId o = index2adr(L, idx);
  int res = 1;
  switch (ttype(o)) {
  case LUA_TFUNCTION: clvalue(o)->c.env = hvalue(L->top - 1); break;
  case LUA_TUSERDATA: rawuvalue(o)->env = hvalue(L->top - 1); break;
  // A thread's environment is its globals table, so this replaces the globals for that thread.
  case LUA_TTHREAD: sethvalue(gt(thvalue(o)), hvalue(L->top - 1)); break;
  default: res = 0; break;
  }
  // Other types are not collectable owners of an environment, so the barrier is run only when
  // something was stored.
  if (res) luaC_objbarrier(L, gcvalue(o), hvalue(L->top - 1));
  L->top--;
  return res;
}

// --- calls -----------------------------------------------------------------

namespace {

void adjustresults(lua_State* L, int nres) {
  // With LUA_MULTRET the callee may leave more values than the frame allowed for; the limit is
  // raised to cover them.
  if (nres == LUA_MULTRET && L->top >= L->ci->top) L->ci->top = L->top;
}

struct CallS {
  StkId func;
  int nresults;
};

void f_call(lua_State* L, void* ud) {
  auto* c = static_cast<CallS*>(ud);
  luaD_call(L, c->func, c->nresults);
}

struct CCallS {
  lua_CFunction func;
  void* ud;
};

// Runs inside the protected call, so running out of memory while creating the closure is caught as
// well. The function gets ud as its only argument, and its results are discarded.
void f_Ccall(lua_State* L, void* ud) {
  auto* c = static_cast<CCallS*>(ud);
  Closure* cl = luaF_newCclosure(L, 0, getcurrenv(L));
  cl->hc.f = c->func;
  setclvalue(L->top, cl);
  api_incr_top(L);
  setpvalue(L->top, c->ud);
  api_incr_top(L);
  luaD_call(L, L->top - 2, 0);
}

} // namespace

// Errors are not caught here and travel to the nearest enclosing protected call.
void lua_call(lua_State* L, int nargs, int nresults) {
  api_checknelems(L, nargs + 1);
  api_checkresults(L, nargs, nresults);
  // With 2 arguments the function sits 3 slots below the top.
  StkId func = L->top - (nargs + 1);
  luaD_call(L, func, nresults);
  adjustresults(L, nresults);
}

int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
  api_checknelems(L, nargs + 1);
  api_checkresults(L, nargs, nresults);
  // The handler is kept as an offset, because the stack may be reallocated during the call and a
  // pointer would go stale. 0 stands for no handler.
  ptrdiff_t func = errfunc == 0 ? 0 : savestack(L, index2adr(L, errfunc));
  CallS c;
  c.func = L->top - (nargs + 1);
  c.nresults = nresults;
  int status = luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
  // Also done after an error, when the message takes the place of the results.
  adjustresults(L, nresults);
  return status;
}

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
  CCallS c{func, ud};
  return luaD_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
}

int lua_load(lua_State* L, lua_Reader reader, void* data, const char* chunkname) {
  if (!chunkname) chunkname = "?";
  SourceStream z;
  luaZ_init(L, &z, reader, data);
  return luaD_protectedparser(L, &z, chunkname);
}

int lua_dump(lua_State* L, lua_Writer writer, void* data) {
  TaggedValue* o = L->top - 1;
  if (!(ttisfunction(o) && !clvalue(o)->c.isC)) return 1; // only script functions
  return luaU_dump(L, clvalue(o)->lc.p, writer, data, 0);
}

int lua_status(lua_State* L) { return L->status; }

// --- collector -------------------------------------------------------------

int lua_gc(lua_State* L, int what, int data) {
  GlobalState* g = G(L);
  switch (what) {
  case LUA_GCSTOP: g->GCthreshold = ~lu_mem(0) - 2; return 0; // the largest size minus 2
  case LUA_GCRESTART: g->GCthreshold = g->totalbytes; return 0;
  case LUA_GCCOLLECT: luaC_fullgc(L); return 0;
  // Whole kilobytes here, the remaining bytes from LUA_GCCOUNTB: 2500 bytes give 2 and 452.
  case LUA_GCCOUNT: return int(g->totalbytes >> 10);
  case LUA_GCCOUNTB: return int(g->totalbytes & 0x3ff);
  case LUA_GCSTEP: {
    // data is in kilobytes. With 100000 bytes in use and data 4, the threshold drops to 95904; a
    // request above the total makes it 0 instead of wrapping.
    lu_mem a = lu_mem(data) << 10;
    g->GCthreshold = a <= g->totalbytes ? g->totalbytes - a : 0;
    int res = 0;
    // Each luaC_step resets the threshold, and the loop ends once it lies above the total or a
    // cycle completes. With data 0 the two start equal, so at least one step runs.
    while (g->GCthreshold <= g->totalbytes) {
      luaC_step(L);
      if (g->gcstate == GCSpause) { // end of a cycle
        res = 1;
        break;
      }
    }
    return res;
  }
  case LUA_GCSETPAUSE: {
    int res = g->gcpause;
    g->gcpause = data;
    return res;
  }
  case LUA_GCSETSTEPMUL: {
    int res = g->gcstepmul;
    g->gcstepmul = data;
    return res;
  }
  default: return -1;
  }
}

// --- miscellaneous ---------------------------------------------------------

int lua_error(lua_State* L) { luaG_errormsg(L); }

int lua_next(lua_State* L, int idx) {
  StkId t = index2adr(L, idx);
  // Replaces the key on top with the next one and writes its value just above, which api_incr_top
  // then takes in. A nil key starts the traversal.
  int more = luaH_next(L, hvalue(t), L->top - 1);
  if (more) api_incr_top(L);
  else L->top -= 1; // no more elements: remove the key
  return more;
}

void lua_concat(lua_State* L, int n) {
  api_checknelems(L, n);
  if (n >= 2) {
    luaC_checkGC(L);
    // The last argument is the top value's position relative to the base. The result lands in the
    // lowest of the n slots, so for n = 3 the two above it are dropped.
    luaV_concat(L, n, int(L->top - L->base) - 1);
    // With n = 1 neither branch runs, and the single value stays as it is.
    L->top -= (n - 1);
  } else if (n == 0) { // the empty string
    setsvalue(L->top, luaS_newlstr(L, "", 0));
    api_incr_top(L);
  }
}

lua_Alloc lua_getallocf(lua_State* L, void** ud) {
  if (ud) *ud = G(L)->ud;
  return G(L)->frealloc;
}

// Existing blocks are later resized and freed through f, so it must be able to handle those the
// previous allocator handed out.
void lua_setallocf(lua_State* L, lua_Alloc f, void* ud) {
  G(L)->ud = ud;
  G(L)->frealloc = f;
}

void* lua_newuserdata(lua_State* L, size_t size) {
  luaC_checkGC(L);
  UserdataObject* u = luaS_newudata(L, size, getcurrenv(L));
  setuvalue(L->top, u);
  api_incr_top(L);
  // The caller gets the raw block; the userdata on the stack is what keeps it alive.
  return u->block();
}

namespace {

// Finds upvalue n, counted from 1, of a C or script function. A non-null result means *val was
// set; otherwise it is left alone, so callers test the name first.
const char* aux_upvalue(StkId fi, int n, TaggedValue** val) {
  if (!ttisfunction(fi)) return nullptr;
  Closure* f = clvalue(fi);
  if (f->c.isC) {
    if (!(1 <= n && n <= f->hc.nupvalues)) return nullptr;
    *val = &f->hc.upvalue[n - 1];
    return "";
  }
  FunctionProto* p = f->lc.p;
  // The limit is the number of recorded names, since the name is read from that array below.
  if (!(1 <= n && n <= p->sizeupvalues)) return nullptr;
  *val = f->lc.upvals[n - 1]->v;
  return p->upvalues[n - 1]->data();
}

} // namespace

const char* lua_getupvalue(lua_State* L, int funcindex, int n) {
  TaggedValue* val;
  const char* name = aux_upvalue(index2adr(L, funcindex), n, &val);
  // On failure nothing is pushed, so a null result leaves nothing to pop.
  if (name) {
    setobj(L->top, val);
    api_incr_top(L);
  }
  return name;
}

const char* lua_setupvalue(lua_State* L, int funcindex, int n) {
  TaggedValue* val;
  StkId fi = index2adr(L, funcindex);
  const char* name = aux_upvalue(fi, n, &val);
  if (name) {
    // Pops only on success; after a null result the value is still on the stack.
    L->top--;
    setobj(val, L->top);
    // The popped slot still holds the value, so it can be read just above the new top.
    luaC_barrier(L, clvalue(fi), L->top);
  }
  return name;
}
