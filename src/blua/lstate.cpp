/*
 * Builds and tears down interpreter states and their threads. lua_newstate takes one block from
 * the caller's allocator, fills in starting values, then runs f_luaopen protected, because that
 * step allocates and may raise an error. If it does, close_state takes down the partly opened
 * state and the caller gets null. Further threads share the GlobalState through l_G but own their
 * stack and call frames. lua_close runs finalisers before it reaches the same close_state.
 */
#include "blua/lstate.h"

#include <new>

#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua/lgc.h"
#include "blua/llex.h"
#include "blua/lmem.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

namespace {

// The main thread and the shared state, obtained as one block.
struct MainBlock {
  lua_State l;
  GlobalState g;
};

constexpr int kDefaultPause = 200;
constexpr int kDefaultStepMul = 200;

// L does the allocating and L1 receives the arrays; for the main thread they are the same. Each
// size is stored only after its allocation succeeds, so a failure leaves the null pointer and zero
// size from preinit_state for freestack.
void stack_init(lua_State* L1, lua_State* L) {
  L1->base_ci = luaM_newvector<CallFrame>(L, BASIC_CI_SIZE);
  L1->ci = L1->base_ci;
  L1->size_ci = BASIC_CI_SIZE;
  L1->end_ci = L1->base_ci + L1->size_ci - 1;
  for (int i = 0; i < BASIC_CI_SIZE; i++) L1->base_ci[i] = CallFrame{};
  L1->stack = luaM_newvector<TaggedValue>(L, BASIC_STACK_SIZE + EXTRA_STACK);
  L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
  for (int i = 0; i < L1->stacksize; i++) setnilvalue(&L1->stack[i]);
  L1->top = L1->stack;
  // The EXTRA_STACK slots lie beyond this limit: 40 ordinary slots plus 5 extra would give
  // stacksize 45 and stack_last at stack + 39.
  L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
  // The base frame: its function slot holds nil.
  L1->ci->func = L1->top;
  setnilvalue(L1->top++);
  L1->base = L1->ci->base = L1->top;
  L1->ci->top = L1->top + LUA_MINSTACK;
}

void freestack(lua_State* L, lua_State* L1) {
  luaM_freearray(L, L1->base_ci, size_t(L1->size_ci));
  luaM_freearray(L, L1->stack, size_t(L1->stacksize));
}

void preinit_state(lua_State* L, GlobalState* g) {
  L->l_G = g;
  L->stack = nullptr;
  L->stacksize = 0;
  L->errorJmp = nullptr;
  L->hook = nullptr;
  L->hookmask = 0;
  L->basehookcount = 0;
  L->allowhook = 1;
  L->hookcount = L->basehookcount;
  L->openupval = nullptr;
  L->size_ci = 0;
  L->nCcalls = 0;
  L->baseCcalls = 0;
  L->status = 0;
  L->base_ci = nullptr;
  L->ci = nullptr;
  L->end_ci = nullptr;
  L->savedpc = nullptr;
  L->errfunc = 0;
  L->top = nullptr;
  L->base = nullptr;
  L->stack_last = nullptr;
  L->gclist = nullptr;
  setnilvalue(gt(L));
  setnilvalue(&L->env);
}

// The opening step, run protected.
void f_luaopen(lua_State* L, void*) {
  GlobalState* g = G(L);
  stack_init(L, L);
  sethvalue(gt(L), luaH_new(L, 0, 2));
  sethvalue(registry(L), luaH_new(L, 0, 2));
  luaS_resize(L, MINSTRTABSIZE);
  luaT_init(L);
  luaX_init(L);
  // Created and fixed now, since no new string could be allocated once memory has run out.
  luaS_fix(luaS_newliteral(L, "not enough memory"));
  // Replaces the zero set by lua_newstate: with 10,000 bytes in use here, the threshold becomes
  // 40,000.
  g->GCthreshold = 4 * g->totalbytes;
}

void close_state(lua_State* L) {
  GlobalState* g = G(L);
  luaF_close(L, L->stack);
  luaC_freeall(L);
  luaM_freearray(L, g->strt.hash, size_t(g->strt.size));
  luaZ_freebuffer(L, &g->buff);
  freestack(L, L);
  // Both values live inside the block being released, so they are copied out before the destructor
  // runs.
  lua_Alloc frealloc = g->frealloc;
  void* ud = g->ud;
  auto* block = reinterpret_cast<MainBlock*>(L);
  block->g.~GlobalState();
  frealloc(ud, block, sizeof(MainBlock), 0);
}

void callallgcTM(lua_State* L, void*) { luaC_callGCTM(L); }

} // namespace

// close_state casts the lua_State pointer straight back to MainBlock, which works only at offset
// zero.
static_assert(offsetof(MainBlock, l) == 0, "the main thread begins the block");

lua_State* luaE_newthread(lua_State* L) {
  lua_State* L1 = luaM_new<lua_State>(L);
  luaC_link(L, obj2gco(L1), LUA_TTHREAD);
  preinit_state(L1, G(L));
  stack_init(L1, L);
  setobj(gt(L1), gt(L));
  L1->hookmask = L->hookmask;
  L1->basehookcount = L->basehookcount;
  L1->hook = L->hook;
  // The count starts afresh: if L has 30 left of 100, L1 still begins with 100.
  L1->hookcount = L1->basehookcount;
  return L1;
}

void luaE_freethread(lua_State* L, lua_State* L1) {
  // Open upvalues point into this stack, so they are closed before it is freed.
  luaF_close(L1, L1->stack);
  freestack(L, L1);
  luaM_free(L, L1);
}

lua_State* lua_newstate(lua_Alloc f, void* ud) {
  void* mem = f(ud, nullptr, 0, sizeof(MainBlock));
  if (mem == nullptr) return nullptr;
  auto* block = static_cast<MainBlock*>(mem);
  lua_State* L = &block->l;
  GlobalState* g = new (&block->g) GlobalState{};
  L->next = nullptr;
  L->tt = LUA_TTHREAD;
  g->currentwhite = lu_byte((1u << WHITE0BIT) | (1u << FIXEDBIT));
  L->marked = lu_byte(luaC_white(g) | (1u << FIXEDBIT) | (1u << SFIXEDBIT));
  preinit_state(L, g);
  g->frealloc = f;
  g->ud = ud;
  g->mainthread = L;
  // An empty circular list: the head is its own neighbour on both sides.
  g->uvhead.u.l.prev = &g->uvhead;
  g->uvhead.u.l.next = &g->uvhead;
  g->GCthreshold = 0; // not finished opening
  g->strt = StringTable{};
  setnilvalue(registry(L));
  luaZ_initbuffer(&g->buff);
  g->panic = nullptr;
  g->dofilehost = nullptr;
  g->filehost = nullptr;
  g->openfiles = 0;
  g->gcstate = GCSpause;
  g->rootgc = obj2gco(L);
  g->sweepstrgc = 0;
  g->sweepgc = &g->rootgc;
  g->gray = nullptr;
  g->grayagain = nullptr;
  g->weak = nullptr;
  g->tmudata = nullptr;
  // The block came directly from f, so it is counted by hand.
  g->totalbytes = sizeof(MainBlock);
  g->estimate = 0;
  g->gcpause = kDefaultPause;
  g->gcstepmul = kDefaultStepMul;
  g->gcdept = 0;
  for (TableObject*& mt : g->mt) mt = nullptr;
  for (StringObject*& name : g->tmname) name = nullptr;
  if (luaD_rawrunprotected(L, f_luaopen, nullptr) != 0) {
    close_state(L);
    return nullptr;
  }
  return L;
}

void lua_close(lua_State* L) {
  // The argument may be another thread, but only the main one begins the block that close_state
  // frees.
  L = G(L)->mainthread;
  luaF_close(L, L->stack);
  luaC_separateudata(L, 1); // every userdata with a finaliser, reachable or not
  L->errfunc = 0;
  do { // finaliser errors are dropped; go on with the rest
    // An error leaves the frame and stack pointers where it struck, so each round starts again
    // from the base frame.
    L->ci = L->base_ci;
    L->base = L->top = L->ci->base;
    L->nCcalls = 0;
    L->baseCcalls = 0;
  } while (luaD_rawrunprotected(L, callallgcTM, nullptr) != 0);
  close_state(L);
}
