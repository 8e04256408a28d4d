/*
 * Runs an incremental mark-and-sweep collector whose state lives in GlobalState. Repeated
 * singlestep calls move gcstate from pause through propagation, the string sweep and the object
 * sweep to finalisation. Marking turns white objects gray and propagatemark traverses them; atomic
 * then completes the marking in one go and flips the current white, so what was not reached
 * carries the old white and is freed by the sweeps. Barriers repair the colours when a black
 * object comes to refer to a white one. The cost returned by a step paces luaC_step.
 */
#include "blua/lgc.h"

#include <cstring>

#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua/lmem.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

// The traversal costs are these record sizes; they must not vary between
// builds of one platform, or machines would pace their collectors apart.
static_assert(sizeof(void*) != 8 ||
                  (sizeof(TaggedValue) == 16 && sizeof(StringObject) == 24 && sizeof(UserdataObject) == 40 &&
                   sizeof(TableObject) == 64 && sizeof(TableNode) == 40 && sizeof(UpvalueObject) == 40 &&
                   sizeof(FunctionProto) == 120 && sizeof(CallFrame) == 40 && sizeof(lua_State) == 184 &&
                   sizeHostClosure(0) == 40 && sizeLuaClosure(0) == 40 && sizeof(LocalVarRecord) == 16),
              "record sizes changed");

bool luaC_gcstress = false;

namespace {

constexpr lu_byte bitmask(int b) { return lu_byte(1u << b); }
// Clears the colour bits and keeps the rest, so weak, fixed and finalised flags survive a repaint.
constexpr lu_byte maskmarks = lu_byte(~(bitmask(BLACKBIT) | WHITEBITS));
constexpr int LUAI_MAXCALLS = 20000;

GcHeader* hdr(GCObject* o) { return &o->gch; }
void white2gray(GCObject* o) { hdr(o)->marked &= lu_byte(~WHITEBITS); }
void gray2black(GCObject* o) { hdr(o)->marked |= bitmask(BLACKBIT); }
void black2gray(GCObject* o) { hdr(o)->marked &= lu_byte(~bitmask(BLACKBIT)); }
void makewhite(GlobalState* g, GCObject* o) {
  hdr(o)->marked = lu_byte((hdr(o)->marked & maskmarks) | luaC_white(g));
}
bool isfinalized(const UserdataObject* u) { return testbit(u->marked, FINALIZEDBIT); }
void markfinalized(UserdataObject* u) { u->marked |= bitmask(FINALIZEDBIT); }
void stringmark(StringObject* s) { s->marked &= lu_byte(~WHITEBITS); }

// Dividing first drops the remainder: an estimate of 250099 with a pause of 200 gives 2500 * 200 =
// 500000 bytes.
void setthreshold(GlobalState* g) { g->GCthreshold = (g->estimate / 100) * lu_mem(g->gcpause); }

void reallymarkobject(GlobalState* g, GCObject* o);

void markvalue(GlobalState* g, const TaggedValue* v) {
  if (iscollectable(v) && iswhite(gcvalue(v))) reallymarkobject(g, gcvalue(v));
}
void markobject(GlobalState* g, void* t) {
  auto* o = static_cast<GCObject*>(t);
  if (o != nullptr && iswhite(o)) reallymarkobject(g, o);
}

// Expects a white object. Strings and userdata are dealt with on the spot, while tables,
// functions, threads and prototypes are pushed on the gray list through gclist, which keeps the
// recursion shallow.
void reallymarkobject(GlobalState* g, GCObject* o) {
  white2gray(o);
  switch (o->gch.tt) {
  case LUA_TSTRING: return;
  case LUA_TUSERDATA: {
    TableObject* mt = o->u.metatable;
    gray2black(o);
    markobject(g, mt);
    markobject(g, o->u.env);
    return;
  }
  case LUA_TUPVAL: {
    UpvalueObject* uv = gco2uv(o);
    markvalue(g, uv->v);
    // An open upvalue stays gray, so storing through it triggers no barrier; remarkupvals looks at
    // its slot again before marking ends.
    if (uv->v == &uv->u.value) gray2black(o); // closed: nothing more to see
    return;
  }
  case LUA_TFUNCTION:
    o->cl.c.gclist = g->gray;
    g->gray = o;
    break;
  case LUA_TTABLE:
    o->h.gclist = g->gray;
    g->gray = o;
    break;
  case LUA_TTHREAD:
    o->th.gclist = g->gray;
    g->gray = o;
    break;
  case LUA_TPROTO:
    o->p.gclist = g->gray;
    g->gray = o;
    break;
  default: break;
  }
}

void markmt(GlobalState* g) {
  for (TableObject* mt : g->mt) markobject(g, mt);
}

void markroot(lua_State* L) {
  GlobalState* g = G(L);
  // The lists are emptied before the first mark, since marking pushes onto gray. The running
  // thread may be a coroutine that these roots do not reach, so atomic marks it separately.
  g->gray = nullptr;
  g->grayagain = nullptr;
  g->weak = nullptr;
  markobject(g, g->mainthread);
  markvalue(g, gt(g->mainthread));
  markvalue(g, registry(L));
  markmt(g);
  g->gcstate = GCSpropagate;
}

// Changes just the key's type and leaves the node in place, so the collector stops following a key
// whose object may be freed.
void removeentry(TableNode* n) {
  if (iscollectable(n->keyValue())) n->key.tt = LUA_TDEADKEY;
}

// Returns true when the table is weak and must be visited again.
bool traversetable(GlobalState* g, TableObject* h) {
  bool weakkey = false;
  bool weakvalue = false;
  if (h->metatable) markobject(g, h->metatable);
  const TaggedValue* mode = gfasttm(g, h->metatable, TM_MODE);
  if (mode && ttisstring(mode)) {
    const StringObject* m = rawtsvalue(mode);
    weakkey = std::memchr(m->data(), 'k', m->len) != nullptr;
    weakvalue = std::memchr(m->data(), 'v', m->len) != nullptr;
    if (weakkey || weakvalue) {
      h->marked &= lu_byte(~(bitmask(KEYWEAKBIT) | bitmask(VALUEWEAKBIT)));
      h->marked |= lu_byte((weakkey ? bitmask(KEYWEAKBIT) : 0) | (weakvalue ? bitmask(VALUEWEAKBIT) : 0));
      // Linked through the same gclist field as the gray list, so a table can be on one of these
      // lists at a time. cleartable walks this list later.
      h->gclist = g->weak;
      g->weak = obj2gco(h);
    }
  }
  // With both sides weak no entry keeps anything alive, so there is nothing to mark.
  if (weakkey && weakvalue) return true;
  if (!weakvalue) {
    for (int i = 0; i < h->sizearray; i++) markvalue(g, &h->array[i]);
  }
  for (int i = sizenode(h) - 1; i >= 0; i--) {
    TableNode* n = gnode(h, i);
    if (ttisnil(&n->val)) {
      removeentry(n);
    } else {
      // The strong side of a half-weak table is still marked. With weak keys, a value that refers
      // to its own key therefore keeps the entry alive as long as the table is.
      if (!weakkey) markvalue(g, n->keyValue());
      if (!weakvalue) markvalue(g, &n->val);
    }
  }
  return weakkey || weakvalue;
}

void traverseproto(GlobalState* g, FunctionProto* f) {
  if (f->source) stringmark(f->source);
  for (int i = 0; i < f->sizek; i++) markvalue(g, &f->k[i]);
  // The null tests here and below allow for a prototype whose names are not filled in yet.
  for (int i = 0; i < f->sizeupvalues; i++)
    if (f->upvalues[i]) stringmark(f->upvalues[i]);
  for (int i = 0; i < f->sizep; i++) markobject(g, f->p[i]);
  for (int i = 0; i < f->sizelocvars; i++)
    if (f->locvars[i].varname) stringmark(f->locvars[i].varname);
}

void traverseclosure(GlobalState* g, Closure* cl) {
  markobject(g, cl->c.env);
  if (cl->c.isC) {
    for (int i = 0; i < cl->hc.nupvalues; i++) markvalue(g, &cl->hc.upvalue[i]);
  } else {
    markobject(g, cl->lc.p);
    for (int i = 0; i < cl->lc.nupvalues; i++) markobject(g, cl->lc.upvals[i]);
  }
}

void checkstacksizes(lua_State* L, StkId max) {
  if (L->size_ci > LUAI_MAXCALLS) return; // handling an overflow
  int ci_used = int(L->ci - L->base_ci);
  // Halves an array less than a quarter full, above a minimum size: 15 frames used of 64 gives 60
  // < 64, so it shrinks to 32 and still has room to grow.
  if (4 * ci_used < L->size_ci && 2 * BASIC_CI_SIZE < L->size_ci) luaD_reallocCI(L, L->size_ci / 2);
  int s_used = int(max - L->stack);
  if (4 * s_used < L->stacksize && 2 * (BASIC_STACK_SIZE + EXTRA_STACK) < L->stacksize)
    luaD_reallocstack(L, L->stacksize / 2);
}

void traversestack(GlobalState* g, lua_State* l) {
  markvalue(g, gt(l));
  if (l->stack == nullptr) return; // a thread whose creation failed half-way
  StkId lim = l->top;
  // Takes the highest top of the active frames, as a frame may reserve slots above the current
  // stack top.
  for (CallFrame* ci = l->base_ci; ci <= l->ci; ci++) {
    if (lim < ci->top) lim = ci->top;
  }
  StkId o = l->stack;
  for (; o < l->top; o++) markvalue(g, o);
  // Slots above the top hold leftovers that are not marked. Clearing them keeps pointers to freed
  // objects from being found there later.
  for (; o <= lim; o++) setnilvalue(o);
  checkstacksizes(l, lim);
}

// Traverses one gray object; returns its cost.
l_mem propagatemark(GlobalState* g) {
  GCObject* o = g->gray;
  gray2black(o);
  switch (o->gch.tt) {
  case LUA_TTABLE: {
    TableObject* h = gco2h(o);
    // Popped before the traversal, because traversetable may reuse gclist to put the table on the
    // weak list.
    g->gray = h->gclist;
    // Back to gray, so that stores into a weak table trigger no barrier; atomic traverses it again
    // anyway.
    if (traversetable(g, h)) black2gray(o);
    return l_mem(sizeof(TableObject) + sizeof(TaggedValue) * size_t(h->sizearray) +
                 sizeof(TableNode) * size_t(sizenode(h)));
  }
  case LUA_TFUNCTION: {
    Closure* cl = gco2cl(o);
    g->gray = cl->c.gclist;
    traverseclosure(g, cl);
    return l_mem(cl->c.isC ? sizeHostClosure(cl->c.nupvalues) : sizeLuaClosure(cl->c.nupvalues));
  }
  case LUA_TTHREAD: {
    lua_State* th = gco2th(o);
    g->gray = th->gclist;
    // A thread stays gray and goes on grayagain, since its stack changes without barriers and has
    // to be traversed once more in atomic.
    th->gclist = g->grayagain;
    g->grayagain = o;
    black2gray(o);
    traversestack(g, th);
    return l_mem(sizeof(lua_State) + sizeof(TaggedValue) * size_t(th->stacksize) +
                 sizeof(CallFrame) * size_t(th->size_ci));
  }
  case LUA_TPROTO: {
    FunctionProto* p = gco2p(o);
    g->gray = p->gclist;
    traverseproto(g, p);
    return l_mem(sizeof(FunctionProto) + sizeof(Instruction) * size_t(p->sizecode) +
                 sizeof(FunctionProto*) * size_t(p->sizep) + sizeof(TaggedValue) * size_t(p->sizek) +
                 sizeof(int) * size_t(p->sizelineinfo) + sizeof(LocalVarRecord) * size_t(p->sizelocvars) +
                 sizeof(StringObject*) * size_t(p->sizeupvalues));
  }
  default: return 0;
  }
}

size_t propagateall(GlobalState* g) {
  size_t m = 0;
  while (g->gray) m += size_t(propagatemark(g));
  return m;
}

// A weak entry is cleared when its object is unreachable; strings count as
// values, never as references, and stay.
bool iscleared(const TaggedValue* o, bool iskey) {
  if (!iscollectable(o)) return false;
  if (ttisstring(o)) {
    // A weak side was not marked during traversal, so the string must be marked here or the sweep
    // would free it while the table holds it.
    stringmark(rawtsvalue(o));
    return false;
  }
  // A userdata waiting for its finaliser is dropped as a value but kept as a key, so the finaliser
  // can still look up what was stored under it.
  return iswhite(gcvalue(o)) || (ttisuserdata(o) && !iskey && isfinalized(rawuvalue(o)));
}

// Must run once marking is complete, when white really means unreachable.
void cleartable(GCObject* l) {
  while (l) {
    TableObject* h = gco2h(l);
    if (testbit(h->marked, VALUEWEAKBIT)) {
      for (int i = 0; i < h->sizearray; i++) {
        if (iscleared(&h->array[i], false)) setnilvalue(&h->array[i]);
      }
    }
    for (int i = sizenode(h) - 1; i >= 0; i--) {
      TableNode* n = gnode(h, i);
      if (!ttisnil(&n->val) && (iscleared(n->keyValue(), true) || iscleared(&n->val, false))) {
        setnilvalue(&n->val);
        removeentry(n);
      }
    }
    l = h->gclist;
  }
}

void freeobj(lua_State* L, GCObject* o) {
  switch (o->gch.tt) {
  case LUA_TPROTO: luaF_freeproto(L, gco2p(o)); break;
  case LUA_TFUNCTION: luaF_freeclosure(L, gco2cl(o)); break;
  case LUA_TUPVAL: luaF_freeupval(L, gco2uv(o)); break;
  case LUA_TTABLE: luaH_free(L, gco2h(o)); break;
  case LUA_TTHREAD: luaE_freethread(L, gco2th(o)); break;
  case LUA_TSTRING:
    // checkSizes compares this count with the table size to decide on shrinking, so it must follow
    // each freed string.
    G(L)->strt.nuse--;
    luaM_freemem(L, o, sizestring(rawgco2ts(o)));
    break;
  case LUA_TUSERDATA: luaM_freemem(L, o, sizeudata(rawgco2u(o))); break;
  default: break;
  }
}

GCObject** sweeplist(lua_State* L, GCObject** p, lu_mem count);

void sweepwholelist(lua_State* L, GCObject** p) { sweeplist(L, p, ~lu_mem(0)); }

// Visits at most count objects and returns the link where the next call resumes. Working on the
// link rather than the object lets a dead one be cut out without knowing its predecessor.
GCObject** sweeplist(lua_State* L, GCObject** p, lu_mem count) {
  GlobalState* g = G(L);
  int deadmask = otherwhite(g);
  GCObject* curr;
  while ((curr = *p) != nullptr && count-- > 0) {
    // Open upvalues hang on their thread alone, so they are swept with it, before the thread
    // itself may be freed.
    if (curr->gch.tt == LUA_TTHREAD) sweepwholelist(L, &gco2th(curr)->openupval);
    // With current white 01 the dead mask is 10. An object with white bits 10 gives (10 ^ 11) & 10
    // = 0 and is dead; one with 00 (marked) or 01 (new) gives 10 and lives.
    if ((curr->gch.marked ^ WHITEBITS) & deadmask) { // alive
      makewhite(g, curr);
      p = &curr->gch.next;
    } else {
      *p = curr->gch.next;
      if (curr == g->rootgc) g->rootgc = curr->gch.next;
      freeobj(L, curr);
    }
  }
  return p;
}

void checkSizes(lua_State* L) {
  GlobalState* g = G(L);
  if (g->strt.nuse < lu_int32(g->strt.size / 4) && g->strt.size > MINSTRTABSIZE * 2)
    luaS_resize(L, g->strt.size / 2);
  if (luaZ_sizebuffer(&g->buff) > LUA_MINBUFFER * 2)
    luaZ_resizebuffer(L, &g->buff, luaZ_sizebuffer(&g->buff) / 2);
}

// Restores the hook flag and the threshold however a finaliser ends.
class FinaliserScope {
public:
  explicit FinaliserScope(lua_State* L) : L_(L), allowhook_(L->allowhook), threshold_(G(L)->GCthreshold) {
    L->allowhook = 0;
    G(L)->GCthreshold = 2 * G(L)->totalbytes; // no collection step inside
  }
  ~FinaliserScope() {
    L_->allowhook = allowhook_;
    G(L_)->GCthreshold = threshold_;
  }
  FinaliserScope(const FinaliserScope&) = delete;
  FinaliserScope& operator=(const FinaliserScope&) = delete;

private:
  lua_State* L_;
  lu_byte allowhook_;
  lu_mem threshold_;
};

void GCTM(lua_State* L) {
  GlobalState* g = G(L);
  // tmudata points at the last element of a ring, so its next is the oldest entry and both ends
  // are one step away.
  GCObject* o = g->tmudata->gch.next; // the first element
  UserdataObject* udata = rawgco2u(o);
  if (o == g->tmudata) g->tmudata = nullptr; // the last one
  else g->tmudata->gch.next = udata->next;
  // Userdata live behind the main thread in the root list, where luaC_separateudata looks for
  // them.
  udata->next = g->mainthread->next; // back into the root list
  g->mainthread->next = o;
  // The sweep missed this object while it was off the root list. Whitening keeps the finalised
  // bit, so its finaliser is not queued again and a later cycle can free it.
  makewhite(g, o);
  const TaggedValue* tm = fasttm(L, udata->metatable, TM_GC);
  if (tm != nullptr) {
    FinaliserScope scope(L);
    setobj(L->top, tm);
    setuvalue(L->top + 1, udata);
    L->top += 2;
    luaD_call(L, L->top - 2, 0);
  }
}

// Barriers do not fire for gray upvalues, so a slot may have received a white value since it was
// marked. White upvalues were not reached and are skipped.
void remarkupvals(GlobalState* g) {
  for (UpvalueObject* uv = g->uvhead.u.l.next; uv != &g->uvhead; uv = uv->u.l.next) {
    if (isgray(obj2gco(uv))) markvalue(g, uv->v);
  }
}

void marktmu(GlobalState* g) {
  GCObject* u = g->tmudata;
  if (u) {
    do {
      u = u->gch.next;
      // Whitened because reallymarkobject expects a white object. The loop steps before it marks,
      // so it starts at the oldest entry and ends on the last.
      makewhite(g, u); // it may have been marked already
      reallymarkobject(g, u);
    } while (u != g->tmudata);
  }
}

// Completes the marking within one step, so that the program cannot change references between the
// last mark and the flip of the white.
void atomic(lua_State* L) {
  GlobalState* g = G(L);
  remarkupvals(g);
  propagateall(g);
  g->gray = g->weak; // weak tables are traversed again
  g->weak = nullptr;
  // The running coroutine may be referred to by nothing but the C stack.
  markobject(g, L);
  markmt(g);
  propagateall(g);
  // Holds threads and the tables that luaC_barrierback turned gray again. Threads push themselves
  // back on grayagain here, and markroot drops that list.
  g->gray = g->grayagain;
  g->grayagain = nullptr;
  propagateall(g);
  // Has to follow the full propagation, as it takes white userdata for unreachable.
  size_t udsize = luaC_separateudata(L, 0);
  marktmu(g); // what finalisers will see stays alive this cycle
  udsize += propagateall(g);
  // Comes after the finalisers' objects are marked, so weak keys they still need are not cleared.
  cleartable(g->weak);
  luaS_clearcache(g);
  // From here on new objects get the other white and survive the running sweep, while those left
  // unmarked now count as dead.
  g->currentwhite = otherwhite(g);
  g->sweepstrgc = 0;
  g->sweepgc = &g->rootgc;
  g->gcstate = GCSsweepstring;
  // Memory about to be finalised is left out, as it is expected to go.
  g->estimate = g->totalbytes - udsize;
}

l_mem singlestep(lua_State* L) {
  GlobalState* g = G(L);
  switch (g->gcstate) {
  case GCSpause: markroot(L); return 0;
  case GCSpropagate:
    if (g->gray) return propagatemark(g);
    atomic(L);
    return 0;
  case GCSsweepstring: {
    lu_mem old = g->totalbytes;
    // Sweeps one hash chain per step, so a large string table is spread over many steps.
    sweepwholelist(L, &g->strt.hash[g->sweepstrgc++]);
    if (g->sweepstrgc >= g->strt.size) g->gcstate = GCSsweep;
    g->estimate -= old - g->totalbytes;
    return GCSWEEPCOST;
  }
  case GCSsweep: {
    lu_mem old = g->totalbytes;
    g->sweepgc = sweeplist(L, g->sweepgc, GCSWEEPMAX);
    if (*g->sweepgc == nullptr) {
      checkSizes(L);
      g->gcstate = GCSfinalize;
    }
    g->estimate -= old - g->totalbytes;
    return GCSWEEPMAX * GCSWEEPCOST;
  }
  case GCSfinalize:
    if (g->tmudata) {
      GCTM(L);
      // The test keeps the unsigned estimate from wrapping below zero.
      if (g->estimate > GCFINALIZECOST) g->estimate -= GCFINALIZECOST;
      return GCFINALIZECOST;
    }
    g->gcstate = GCSpause;
    g->gcdept = 0;
    return 0;
  default: return 0;
  }
}

} // namespace

void luaC_setstress(bool on) { luaC_gcstress = on; }
void luaC_resetstress() { luaC_gcstress = false; }
bool luaC_stress() { return luaC_gcstress; }

// Moves unreachable userdata with a finaliser to the tmudata ring and returns their total size; a
// non-zero all takes reachable ones too. Everything after the main thread in the root list is
// treated as userdata, so nothing else may be linked there.
size_t luaC_separateudata(lua_State* L, int all) {
  GlobalState* g = G(L);
  size_t deadmem = 0;
  GCObject** p = &g->mainthread->next;
  GCObject* curr;
  while ((curr = *p) != nullptr) {
    UserdataObject* u = rawgco2u(curr);
    if (!(iswhite(curr) || all) || isfinalized(u)) {
      p = &curr->gch.next; // reachable, or finalised already
    } else if (fasttm(L, u->metatable, TM_GC) == nullptr) {
      markfinalized(u); // nothing to call
      p = &curr->gch.next;
    } else {
      deadmem += sizeudata(u);
      markfinalized(u);
      *p = curr->gch.next;
      // Appended to the end of the circular finalisation list.
      if (g->tmudata == nullptr) {
        // Adding A and then B gives A -> B -> A with tmudata at B, so finalisers run in the order
        // of queuing.
        curr->gch.next = curr;
        g->tmudata = curr;
      } else {
        curr->gch.next = g->tmudata->gch.next;
        g->tmudata->gch.next = curr;
        g->tmudata = curr;
      }
    }
  }
  return deadmem;
}

void luaC_callGCTM(lua_State* L) {
  while (G(L)->tmudata) GCTM(L);
}

void luaC_freeall(lua_State* L) {
  GlobalState* g = G(L);
  // With both whites current, everything but the main thread is dead.
  g->currentwhite = WHITEBITS | bitmask(SFIXEDBIT);
  // otherwhite now yields SFIXEDBIT alone, so the test in sweeplist keeps the objects that carry
  // this bit, whatever their colour.
  sweepwholelist(L, &g->rootgc);
  for (int i = 0; i < g->strt.size; i++) sweepwholelist(L, &g->strt.hash[i]);
}

void luaC_step(lua_State* L) {
  GlobalState* g = G(L);
  // The work allowed per step: with gcstepmul 200 this is 10 * 200 = 2000 cost units.
  l_mem lim = l_mem(GCSTEPSIZE / 100) * g->gcstepmul;
  if (lim == 0) lim = (l_mem(~lu_mem(0) >> 1) - 1) / 2; // no limit
  if (g->totalbytes > g->GCthreshold) g->gcdept += g->totalbytes - g->GCthreshold;
  do {
    lim -= singlestep(L);
    if (g->gcstate == GCSpause) break;
  } while (lim > 0);
  if (g->gcstate != GCSpause) {
    // The overshoot is paid off in steps. A debt of 2500 drops to 1476 and then 452, with the
    // threshold at the current size so the next check steps again; below 1024 the program may
    // allocate another 1024 bytes first.
    if (g->gcdept < GCSTEPSIZE) {
      g->GCthreshold = g->totalbytes + GCSTEPSIZE;
    } else {
      g->gcdept -= GCSTEPSIZE;
      g->GCthreshold = g->totalbytes;
    }
  } else {
    setthreshold(g);
  }
}

// Completes the cycle in progress until every object is white again, then runs a fresh one to its
// end, finalisers included.
void luaC_fullgc(lua_State* L) {
  GlobalState* g = G(L);
  if (g->gcstate <= GCSpropagate) {
    // Abandon the marking: the sweep below frees nothing and whitens all.
    g->sweepstrgc = 0;
    g->sweepgc = &g->rootgc;
    g->gray = nullptr;
    g->grayagain = nullptr;
    g->weak = nullptr;
    g->gcstate = GCSsweepstring;
  }
  while (g->gcstate != GCSfinalize) singlestep(L);
  markroot(L);
  while (g->gcstate != GCSpause) singlestep(L);
  setthreshold(g);
}

// While marking, the new target is marked at once to keep black from pointing at white. In a
// sweep, whitening the owner gives it the colour the sweep would.
void luaC_barrierf(lua_State* L, GCObject* o, GCObject* v) {
  GlobalState* g = G(L);
  if (g->gcstate == GCSpropagate) reallymarkobject(g, v);
  else makewhite(g, o); // sweeping: avoid further barriers on this object
}

void luaC_barrierback(lua_State* L, TableObject* t) {
  GlobalState* g = G(L);
  GCObject* o = obj2gco(t);
  // Turning the table gray, rather than marking the value, makes further stores into it free of
  // barriers until atomic traverses it again. The table must be black on entry, or gclist could
  // already be in use by another list.
  black2gray(o);
  t->gclist = g->grayagain;
  g->grayagain = o;
}

void luaC_link(lua_State* L, GCObject* o, lu_byte tt) {
  GlobalState* g = G(L);
  o->gch.next = g->rootgc;
  g->rootgc = o;
  // The current white means a new object must still be reached during marking but is not taken for
  // dead by a running sweep.
  o->gch.marked = luaC_white(g);
  o->gch.tt = tt;
}

void luaC_linkupval(lua_State* L, UpvalueObject* uv) {
  GlobalState* g = G(L);
  GCObject* o = obj2gco(uv);
  o->gch.next = g->rootgc;
  g->rootgc = o;
  // A closed upvalue is no longer seen by remarkupvals. During marking it therefore turns black
  // and its value goes through the barrier; otherwise it is whitened like any survivor.
  if (isgray(o)) {
    if (g->gcstate == GCSpropagate) {
      gray2black(o);
      luaC_barrier(L, uv, uv->v);
    } else {
      makewhite(g, o);
    }
  }
}
