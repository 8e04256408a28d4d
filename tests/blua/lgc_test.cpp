#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua_support.h"

namespace unity_blua_lgc_test {

namespace {

using namespace blua_test;

// BLUA_GC_STRESS=1 runs the whole suite with a collector step at every
// check of the script core.
class StressEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    const char* flag = std::getenv("BLUA_GC_STRESS");
    luaC_setstress(flag != nullptr && flag[0] == '1');
  }
};
const auto* const stressEnvironment = ::testing::AddGlobalTestEnvironment(new StressEnvironment);

using Collector = StateTest;

bool inRootList(lua_State* L, const void* o) {
  for (GCObject* p = G(L)->rootgc; p; p = p->gch.next)
    if (p == o) return true;
  return false;
}

// Steps with the smallest work limit until `o` has been traversed.
void stepUntilBlack(lua_State* L, const void* o) {
  G(L)->gcstepmul = 1;
  for (int i = 0; i < 100000 && !(G(L)->gcstate == GCSpropagate && isblack(static_cast<const GCObject*>(o)));
       i++)
    luaC_step(L);
  ASSERT_TRUE(isblack(static_cast<const GCObject*>(o)));
  ASSERT_EQ(G(L)->gcstate, GCSpropagate);
}

void finishCycle(lua_State* L) {
  G(L)->gcstepmul = 200;
  do luaC_step(L);
  while (G(L)->gcstate != GCSpause);
}

TEST_F(Collector, WeakTablesAfterAFullCycle) {
  // A: unreachable table key → 1; "B" → unreachable table; "C" → "c";
  // a rooted table key (D) → unreachable table; [1] → unreachable table.
  const struct {
    const char* mode;
    std::set<std::string> survivors;
  } cases[] = {
      {"k", {"B", "C", "D", "1"}},
      {"v", {"A", "C"}},
      {"kv", {"C"}},
      {"x", {"A", "B", "C", "D", "1"}},
  };
  for (const auto& c : cases) {
    TableObject* mt = luaH_new(L, 0, 0);
    store(L, mt, str(L, "__mode"), str(L, c.mode));
    TableObject* w = luaH_new(L, 0, 0);
    w->metatable = mt;
    rootTable(L, 1, w);
    TableObject* keyD = luaH_new(L, 0, 0);
    rootTable(L, 2, keyD);
    store(L, w, tab(luaH_new(L, 0, 0)), num(1));
    store(L, w, str(L, "B"), tab(luaH_new(L, 0, 0)));
    store(L, w, str(L, "C"), str(L, "c"));
    store(L, w, tab(keyD), tab(luaH_new(L, 0, 0)));
    store(L, w, num(1), tab(luaH_new(L, 0, 0)));
    luaC_fullgc(L);
    std::set<std::string> seen;
    StkId slot = L->top;
    setnilvalue(slot);
    L->top += 2;
    while (luaH_next(L, w, slot)) {
      if (ttisstring(slot)) seen.insert(svalue(slot));
      else if (ttisnumber(slot)) seen.insert(std::to_string(nvalue(slot)));
      else if (hvalue(slot) == keyD) seen.insert("D");
      else if (ttisnumber(slot + 1) && nvalue(slot + 1) == 1) seen.insert("A");
    }
    L->top -= 2;
    EXPECT_EQ(seen, c.survivors) << c.mode;
    EXPECT_EQ(testbit(w->marked, KEYWEAKBIT), std::string(c.mode).find('k') != std::string::npos);
  }
}

TEST_F(Collector, BackwardBarrierKeepsAStoreIntoABlackTable) {
  for (bool withBarrier : {true, false}) {
    TableObject* t = luaH_new(L, 0, 0);
    rootTable(L, 1, t);
    luaC_fullgc(L);
    stepUntilBlack(L, t);
    TableObject* late = luaH_new(L, 0, 0); // white
    TaggedValue v = tab(late);
    setobj(luaH_setnum(L, t, 1), &v);
    if (withBarrier) luaC_barriert(L, t, &v);
    finishCycle(L);
    EXPECT_EQ(inRootList(L, late), withBarrier);
    setnilvalue(luaH_setnum(L, t, 1)); // never leave a freed object behind
  }
}

TEST_F(Collector, ForwardBarrierOnUserdataAndClosedUpvalues) {
  UserdataObject* u = luaS_newudata(L, 8, hvalue(gt(L)));
  TaggedValue uv;
  setuvalue(&uv, u);
  root(L, 1, &uv);
  luaC_fullgc(L);
  stepUntilBlack(L, u);
  TableObject* env = luaH_new(L, 0, 0);
  u->env = env;
  luaC_objbarrier(L, u, env);
  // An upvalue closed during the marking passes the barrier with its value.
  lua_State* th = luaE_newthread(L);
  TaggedValue thv;
  setthvalue(&thv, th);
  root(L, 2, &thv);
  Closure* cl = luaF_newLclosure(L, 1, env);
  TaggedValue clv;
  setclvalue(&clv, cl);
  root(L, 3, &clv);
  StkId slot = th->top++;
  cl->lc.upvals[0] = luaF_findupval(th, slot);
  finishCycle(L);
  luaC_fullgc(L);
  stepUntilBlack(L, cl);
  TableObject* captured = luaH_new(L, 0, 0);
  sethvalue(slot, captured);
  luaF_close(th, slot); // the open upvalue now holds the table alone
  th->top--;
  finishCycle(L);
  EXPECT_TRUE(inRootList(L, env));
  EXPECT_TRUE(inRootList(L, captured));
  EXPECT_EQ(hvalue(cl->lc.upvals[0]->v), captured);
}

TEST_F(Collector, InterningRevivesAStringJudgedDead) {
  StringObject* s = luaS_new(L, "ephemeral-name");
  // Run to the string sweep: the unrooted string now carries the old white.
  G(L)->gcstepmul = 1;
  while (G(L)->gcstate != GCSsweepstring) luaC_step(L);
  ASSERT_TRUE(isdead(G(L), obj2gco(s)));
  EXPECT_EQ(luaS_new(L, "ephemeral-name"), s);
  EXPECT_FALSE(isdead(G(L), obj2gco(s)));
  TaggedValue v;
  setsvalue(&v, s);
  root(L, 1, &v);
  finishCycle(L);
  luaC_fullgc(L);
  EXPECT_EQ(luaS_new(L, "ephemeral-name"), s);
}

TEST_F(Collector, FrameVectorAndStackShrinkWhenMostlyUnused) {
  const struct { int size, inUse, after; } cases[] = {{32, 7, 16}, {32, 8, 32}, {16, 0, 16}};
  for (const auto& c : cases) {
    lua_State* th = luaE_newthread(L);
    TaggedValue thv;
    setthvalue(&thv, th);
    root(L, 1, &thv);
    luaD_reallocCI(th, c.size);
    for (int i = 1; i <= c.inUse; i++) th->base_ci[i] = th->base_ci[0];
    th->ci = th->base_ci + c.inUse;
    luaC_fullgc(L);
    EXPECT_EQ(th->size_ci, c.after) << c.size << " with " << c.inUse;
    th->ci = th->base_ci;
  }
  lua_State* th = luaE_newthread(L);
  TaggedValue thv;
  setthvalue(&thv, th);
  root(L, 1, &thv);
  luaD_reallocstack(th, 200);
  EXPECT_EQ(th->stacksize, 206);
  // A cycle traverses a thread twice (marking, then the atomic step), and
  // each traversal may halve: 206 → 109 → 60 (usable half plus 6 spare).
  luaC_fullgc(L);
  EXPECT_EQ(th->stacksize, 60);
  luaC_fullgc(L);
  EXPECT_EQ(th->stacksize, 60); // 90 slots or fewer stay
}

TEST_F(Collector, PacingOfSteps) {
  GlobalState* g = G(L);
  luaC_fullgc(L);
  EXPECT_EQ(g->gcstate, GCSpause);
  EXPECT_EQ(g->GCthreshold, (g->estimate / 100) * 200);
  // A step that does not finish the cycle with little debt waits 1024 bytes.
  TableObject* t = luaH_new(L, 0, 0);
  rootTable(L, 1, t);
  for (int i = 1; i <= 2000; i++) store(L, t, num(i), tab(luaH_new(L, 0, 0)));
  g->GCthreshold = g->totalbytes;
  g->gcstepmul = 1;
  luaC_step(L);
  EXPECT_EQ(g->gcstate, GCSpropagate);
  EXPECT_EQ(g->gcdept, 0u);
  EXPECT_EQ(g->GCthreshold, g->totalbytes + GCSTEPSIZE);
  // With a debt of at least 1024 the next allocation steps again.
  g->GCthreshold = g->totalbytes - 5000;
  luaC_step(L);
  EXPECT_EQ(g->gcdept, 5000u - GCSTEPSIZE);
  EXPECT_EQ(g->GCthreshold, g->totalbytes);
  finishCycle(L);
  EXPECT_EQ(g->gcdept, 0u);
}

TEST_F(Collector, UnreachableObjectsAreFreed) {
  size_t base = G(L)->totalbytes;
  {
    TableObject* t = luaH_new(L, 4, 4);
    store(L, t, str(L, "a long string only this table holds"), num(1));
    luaS_newudata(L, 100, t);
    luaE_newthread(L);
    Closure* c = luaF_newCclosure(L, 2, t);
    c->hc.upvalue[0] = tab(t);
    FunctionProto* p = luaF_newproto(L);
    (void)p;
  }
  EXPECT_GT(G(L)->totalbytes, base);
  luaC_fullgc(L);
  luaC_fullgc(L);
  EXPECT_EQ(G(L)->totalbytes, base);
}

} // namespace

} // namespace unity_blua_lgc_test
