/*
 * Creates and frees closures, prototypes and upvalues, and tracks the upvalues that still point
 * into a thread's stack. Such an open upvalue sits in two lists: its thread's openupval list,
 * sorted by slot, and the doubly linked global list headed by uvhead. luaF_findupval inserts into
 * both, while luaF_close takes upvalues out of both and either frees them or moves the value
 * inside and hands them to the collector.
 */
#include "blua/lfunc.h"

#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lstate.h"

Closure* luaF_newCclosure(lua_State* L, int nelems, TableObject* env) {
  auto* c = static_cast<Closure*>(luaM_malloc(L, sizeHostClosure(nelems)));
  luaC_link(L, obj2gco(c), LUA_TFUNCTION);
  c->hc.isC = 1;
  c->hc.gclist = nullptr;
  c->hc.env = env;
  c->hc.f = nullptr;
  c->hc.nupvalues = lu_byte(nelems);
  for (int i = 0; i < nelems; i++) setnilvalue(&c->hc.upvalue[i]);
  return c;
}

Closure* luaF_newLclosure(lua_State* L, int nelems, TableObject* env) {
  auto* c = static_cast<Closure*>(luaM_malloc(L, sizeLuaClosure(nelems)));
  luaC_link(L, obj2gco(c), LUA_TFUNCTION);
  c->lc.isC = 0;
  c->lc.gclist = nullptr;
  c->lc.env = env;
  c->lc.p = nullptr;
  c->lc.nupvalues = lu_byte(nelems);
  for (int i = 0; i < nelems; i++) c->lc.upvals[i] = nullptr;
  return c;
}

UpvalueObject* luaF_newupval(lua_State* L) {
  UpvalueObject* uv = luaM_new<UpvalueObject>(L);
  luaC_link(L, obj2gco(uv), LUA_TUPVAL);
  uv->v = &uv->u.value;
  setnilvalue(uv->v);
  return uv;
}

UpvalueObject* luaF_findupval(lua_State* L, StkId level) {
  GlobalState* g = G(L);
  GCObject** pp = &L->openupval;
  UpvalueObject* p;
  // The thread's list is sorted by slot, highest first.
  while (*pp != nullptr && (p = gco2uv(*pp))->v >= level) {
    if (p->v == level) {
      // During a sweep the match may still carry the old white. Flipping it saves the upvalue,
      // which the sweep would otherwise free while in use.
      if (isdead(g, obj2gco(p))) changewhite(obj2gco(p));
      return p;
    }
    pp = &p->next;
  }
  UpvalueObject* uv = luaM_new<UpvalueObject>(L);
  // Set by hand rather than by luaC_link, because an open upvalue stays off the root list; the
  // sweep reaches it through its thread.
  uv->tt = LUA_TUPVAL;
  uv->marked = luaC_white(g);
  uv->v = level;
  uv->next = *pp;
  *pp = obj2gco(uv);
  uv->u.l.prev = &g->uvhead;
  uv->u.l.next = g->uvhead.u.l.next;
  uv->u.l.next->u.l.prev = uv;
  g->uvhead.u.l.next = uv;
  return uv;
}

static void unlinkupval(UpvalueObject* uv) {
  uv->u.l.next->u.l.prev = uv->u.l.prev;
  uv->u.l.prev->u.l.next = uv->u.l.next;
}

void luaF_freeupval(lua_State* L, UpvalueObject* uv) {
  // v pointing at the upvalue's own u.value is what tells a closed upvalue from an open one.
  if (uv->v != &uv->u.value) unlinkupval(uv); // still open
  luaM_free(L, uv);
}

void luaF_close(lua_State* L, StkId level) {
  GlobalState* g = G(L);
  UpvalueObject* uv;
  while (L->openupval != nullptr && (uv = gco2uv(L->openupval))->v >= level) {
    GCObject* o = obj2gco(uv);
    L->openupval = uv->next;
    if (isdead(g, o)) {
      luaF_freeupval(L, uv);
    } else {
      // Unlink before copying: the value and the list links share storage in u, so the copy
      // overwrites the links.
      unlinkupval(uv);
      setobj(&uv->u.value, uv->v);
      uv->v = &uv->u.value;
      luaC_linkupval(L, uv);
    }
  }
}

FunctionProto* luaF_newproto(lua_State* L) {
  FunctionProto* f = luaM_new<FunctionProto>(L);
  luaC_link(L, obj2gco(f), LUA_TPROTO);
  // Zero sizes let the collector traverse a prototype that is still being filled in.
  f->k = nullptr;
  f->sizek = 0;
  f->p = nullptr;
  f->sizep = 0;
  f->code = nullptr;
  f->sizecode = 0;
  f->sizelineinfo = 0;
  f->sizeupvalues = 0;
  f->nups = 0;
  f->upvalues = nullptr;
  f->numparams = 0;
  f->is_vararg = 0;
  f->maxstacksize = 0;
  f->lineinfo = nullptr;
  f->sizelocvars = 0;
  f->locvars = nullptr;
  f->linedefined = 0;
  f->lastlinedefined = 0;
  f->source = nullptr;
  f->gclist = nullptr;
  return f;
}

void luaF_freeproto(lua_State* L, FunctionProto* f) {
  luaM_freearray(L, f->code, size_t(f->sizecode));
  luaM_freearray(L, f->p, size_t(f->sizep));
  luaM_freearray(L, f->k, size_t(f->sizek));
  luaM_freearray(L, f->lineinfo, size_t(f->sizelineinfo));
  luaM_freearray(L, f->locvars, size_t(f->sizelocvars));
  luaM_freearray(L, f->upvalues, size_t(f->sizeupvalues));
  luaM_free(L, f);
}

void luaF_freeclosure(lua_State* L, Closure* c) {
  // Recomputes the size the constructor allocated from the closure's kind and upvalue count.
  size_t size = c->c.isC ? sizeHostClosure(c->c.nupvalues) : sizeLuaClosure(c->c.nupvalues);
  luaM_freemem(L, c, size);
}

// Relies on locvars being ordered by startpc to stop early. With ranges 0-10, 2-5 and 5-9, local 2
// at pc 6 is the third record, because the second has already ended.
const char* luaF_getlocalname(const FunctionProto* f, int local_number, int pc) {
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc) { // the variable is active
      local_number--;
      if (local_number == 0) return f->locvars[i].varname->data();
    }
  }
  return nullptr;
}
