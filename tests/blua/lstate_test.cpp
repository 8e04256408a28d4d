/*
 * Checks the interpreter core from a freshly opened state through interning, raw equality, vector
 * growth and formatted messages to collection and refused memory. Tests on the StateTest fixture
 * share its L and counting allocator, while the memory tests open and close their own state so
 * that they can choose which requests fail. Code that may raise runs inside protect, which turns
 * the error into a status and a message. One workload serves a plain run, a run for each refused
 * request and a run under the stressed collector. The main yardstick is the allocator's live
 * count: equal to totalbytes while a state is open, zero once it is closed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blua/lalloc_limit.h"
#include "blua/lfunc.h"
#include "blua/llex.h"
#include "blua/lmem.h"
#include "blua_support.h"

namespace unity_blua_lstate_test {

namespace {

using namespace blua_test;

using StateCore = StateTest;

TEST_F(StateCore, FreshStateFigures) {
  GlobalState* g = G(L);
  // Sized to 32 chains, the table doubles when the 48 names interned while
  // opening (events, reserved words, the memory message) pass 32.
  EXPECT_EQ(g->strt.nuse, 48u);
  EXPECT_EQ(g->strt.size, 64);
  EXPECT_EQ(g->gray, nullptr);
  EXPECT_EQ(g->gcstate, GCSpause);
  EXPECT_EQ(g->GCthreshold, 4 * g->totalbytes);
  EXPECT_EQ(g->totalbytes, alloc.live);
  EXPECT_EQ(g->gcpause, 200);
  EXPECT_EQ(g->gcstepmul, 200);
  for (TaggedValue* t : {gt(L), registry(L)}) {
    ASSERT_TRUE(ttistable(t));
    EXPECT_EQ(hvalue(t)->sizearray, 0);
    EXPECT_EQ(sizenode(hvalue(t)), 2);
  }
  // The base frame: a nil function slot, 20 free slots above the base.
  EXPECT_EQ(L->stacksize, 45);
  // Slots 39 to 44 lie from stack_last to the end of the allocation, so the limit is met before
  // the memory runs out.
  EXPECT_EQ(L->stack_last, L->stack + 39);
  EXPECT_EQ(L->size_ci, 8);
  EXPECT_EQ(L->base, L->stack + 1);
  EXPECT_EQ(L->ci->top, L->base + LUA_MINSTACK);
}

TEST_F(StateCore, ReservedWordsAndEventNamesAreFixed) {
  // The reserved number counts from 1, which leaves 0 for plain names. goto is a plain name here,
  // and __index shows that a fixed string need not be reserved.
  const struct {
    const char* word;
    int reserved;
  } cases[] = {{"and", 1}, {"continue", 3}, {"while", 22}, {"goto", 0}, {"__index", 0}};
  for (const auto& c : cases) {
    StringObject* s = luaS_new(L, c.word);
    EXPECT_EQ(s->reserved, c.reserved) << c.word;
  }
  luaC_fullgc(L);
  luaC_fullgc(L);
  // Fixed strings survive unrooted; the same objects come back.
  EXPECT_EQ(luaS_new(L, "__gc"), G(L)->tmname[TM_GC]);
  // Had the word been freed and interned anew, it would come back with 0 and read as an ordinary
  // name.
  EXPECT_EQ(luaS_new(L, "continue")->reserved, 3);
  EXPECT_STREQ(luaX_tokens[TK_XOR - FIRST_RESERVED], "^^");
}

TEST(ScriptValues, TruthRule) {
  // For a string only the type tag matters, so a zeroed object will do and no state is needed.
  StringObject fakeString{};
  TaggedValue v;
  const struct {
    const char* what;
    std::function<void(TaggedValue*)> make;
    bool isFalse;
  } cases[] = {
      {"nil", [](TaggedValue* o) { setnilvalue(o); }, true},
      {"false", [](TaggedValue* o) { setbvalue(o, 0); }, true},
      {"0", [](TaggedValue* o) { setnvalue(o, 0); }, true},
      {"true", [](TaggedValue* o) { setbvalue(o, 1); }, false},
      {"1", [](TaggedValue* o) { setnvalue(o, 1); }, false},
      {"-1", [](TaggedValue* o) { setnvalue(o, -1); }, false},
      {"light null", [](TaggedValue* o) { setpvalue(o, nullptr); }, false},
      {"string", [&](TaggedValue* o) { setsvalue(o, &fakeString); }, false},
  };
  for (const auto& c : cases) {
    c.make(&v);
    EXPECT_EQ(l_isfalse(&v), c.isFalse) << c.what;
  }
}

TEST_F(StateCore, RawEqualityAndTypeNames) {
  TaggedValue ab = str(L, "ab");
  // Built at run time so that the text lies at another address than the literal; equality must
  // then come from interning.
  std::string joined = std::string("a") + "b";
  TaggedValue ab2 = str(L, joined.c_str());
  TaggedValue t1 = tab(luaH_new(L, 0, 0));
  TaggedValue t2 = tab(luaH_new(L, 0, 0));
  TaggedValue f, z, one, p1, p2, nil1, nil2;
  setbvalue(&f, 0);
  setnvalue(&z, 0);
  setnvalue(&one, 1);
  int a, b;
  setpvalue(&p1, &a);
  setpvalue(&p2, &b);
  setnilvalue(&nil1);
  setnilvalue(&nil2);
  const struct {
    const TaggedValue* x;
    const TaggedValue* y;
    bool equal;
  } cases[] = {{&ab, &ab2, true}, {&t1, &t1, true}, {&t1, &t2, false}, {&f, &z, false},
               {&z, &one, false}, {&p1, &p1, true}, {&p1, &p2, false}, {&nil1, &nil2, true}};
  for (const auto& c : cases) EXPECT_EQ(luaO_rawequalObj(c.x, c.y), c.equal);

  // LUA_TNONE is -1, hence the index tag + 1. Light and full userdata are separate tags with one
  // name.
  const char* names[] = {"no value", "nil",   "boolean",  "userdata", "number",
                         "string",   "table", "function", "userdata", "thread"};
  for (int tag = LUA_TNONE; tag <= LUA_TTHREAD; tag++) EXPECT_STREQ(lua_typename(L, tag), names[tag + 1]);
}

TEST_F(StateCore, VectorGrowth) {
  const struct {
    // The size doubles, is raised to at least 4 and is cut to the limit: 1 gives 4 rather than 2,
    // and 99 gives 100 rather than 198.
    int size, limit, grown;
  } cases[] = {{0, 100, 4}, {1, 100, 4}, {3, 100, 6}, {40, 100, 80}, {50, 100, 100}, {99, 100, 100}};
  for (const auto& c : cases) {
    int size = c.size;
    int* v = luaM_newvector<int>(L, size_t(size));
    v = static_cast<int*>(luaM_growaux_(L, v, &size, sizeof(int), c.limit, "too many"));
    EXPECT_EQ(size, c.grown) << c.size;
    luaM_freearray(L, v, size_t(size));
  }
  int size = 100;
  int* v = luaM_newvector<int>(L, 100);
  // At the limit the call raises before touching v or size, so the old block is still owned here
  // and is freed with its old count.
  Outcome out = protect(
      L, [&] { v = static_cast<int*>(luaM_growaux_(L, v, &size, sizeof(int), 100, "too many items")); });
  EXPECT_EQ(out.status, LUA_ERRRUN);
  EXPECT_EQ(out.message, "too many items");
  EXPECT_EQ(size, 100);
  luaM_freearray(L, v, 100);

  // A TaggedValue is wider than 8 bytes, so the byte count of this many would overflow size_t; the
  // request has to be refused by its element count.
  Outcome big = protect(L, [&] { luaM_newvector<TaggedValue>(L, MAX_SIZET / 8); });
  EXPECT_EQ(big.message, "memory allocation error: block too big");
}

TEST_F(StateCore, FormattedMessages) {
  int x;
  char pointer[32];
  std::snprintf(pointer, sizeof pointer, "%p", static_cast<void*>(&x));
  // Numbers are whole, so %f takes 12 and prints no fraction. The unknown %q is copied as it
  // stands and uses up no argument, which leaves nullptr for the last %s.
  const char* s = luaO_pushfstring(L, "%s|%c|%d|%f|%%|%q|%s", "ab", 'z', -7, 12, nullptr);
  EXPECT_STREQ(s, "ab|z|-7|12|%|%q|(null)");
  EXPECT_EQ(std::string(luaO_pushfstring(L, "<%p>", static_cast<void*>(&x))),
            "<" + std::string(pointer) + ">");
  std::string longText(1000, 'y');
  EXPECT_EQ(std::string(luaO_pushfstring(L, "%s!", longText.c_str())), longText + "!");
  // Each of the three calls left its result on the stack.
  L->top -= 3;
}

// Builds and drops tables, strings, userdata, threads and closures, stepping
// the collector in between as the interpreter does.
void workload(lua_State* L) {
  TableObject* t = luaH_new(L, 0, 0);
  // Rooted before the first luaC_checkGC, which could otherwise free the table while it is being
  // filled.
  rootTable(L, 1, t);
  for (int i = 1; i <= 60; i++) {
    store(L, t, num(i), num(i * 2));
    luaC_checkGC(L);
  }
  char name[32];
  for (int i = 0; i < 60; i++) {
    std::snprintf(name, sizeof name, "field%d", i);
    TableObject* inner = luaH_new(L, 1, 1);
    // Until this store nothing refers to inner, so it has to come before the next luaC_checkGC.
    store(L, t, str(L, name), tab(inner));
    store(L, inner, num(1), str(L, name));
    luaC_checkGC(L);
  }
  for (int i = 1; i <= 60; i += 2) store(L, t, num(i), TaggedValue{{nullptr}, LUA_TNIL});
  // The even keys from 10 to 60 lose their array slots and must be reinserted into the hash part.
  luaH_resizearray(L, t, 8);
  UserdataObject* u = luaS_newudata(L, 24, t);
  TaggedValue uv;
  setuvalue(&uv, u);
  root(L, 2, &uv);
  lua_State* th = luaE_newthread(L);
  TaggedValue thv;
  setthvalue(&thv, th);
  root(L, 3, &thv);
  Closure* c = luaF_newLclosure(L, 2, t);
  TaggedValue cv;
  setclvalue(&cv, c);
  // The closure goes on the stack first, because creating its upvalues allocates again.
  setobj(L->top++, &cv);
  c->lc.upvals[0] = luaF_newupval(L);
  // This upvalue points at the stack slot holding the closure itself, so the two refer to each
  // other.
  c->lc.upvals[1] = luaF_findupval(L, L->top - 1); // left open until closing
  luaC_checkGC(L);
  luaE_newthread(L); // unreachable
  luaC_fullgc(L);
  unroot(L, 1);
  luaC_fullgc(L);
}

TEST_F(StateCore, WorkloadReturnsEveryByte) {
  Outcome out = protect(L, [&] { workload(L); });
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(G(L)->totalbytes, alloc.live);
}

TEST(ScriptMemory, RefusedRequestsNeverCrashOrLeak) {
  // Fail the Nth request for every N until the whole run needs no refusal.
  int opened = 0;
  int raised = 0;
  for (long n = 1;; n++) {
    CountingAllocator alloc;
    alloc.failAt = n;
    lua_State* L = lua_newstate(CountingAllocator::alloc, &alloc);
    if (L == nullptr) {
      EXPECT_TRUE(alloc.failed);
      EXPECT_EQ(alloc.live, 0u) << n;
      continue;
    }
    opened++;
    Outcome out = protect(L, [&] { workload(L); });
    if (out.status != 0) {
      EXPECT_EQ(out.status, LUA_ERRMEM) << n;
      raised++;
      // The state stays usable after the error.
      Outcome again = protect(L, [&] {
        TableObject* t = luaH_new(L, 0, 0);
        store(L, t, str(L, "after"), num(1));
        luaC_fullgc(L);
      });
      EXPECT_EQ(again.status, 0) << n;
    }
    lua_close(L);
    EXPECT_EQ(alloc.live, 0u) << n;
    // The flag decides, not the status: a refusal that was absorbed without an error must not end
    // the loop early.
    if (!alloc.failed) break;
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(raised, 100);
}

TEST(ScriptMemory, StressedCollectorRunsTheWorkload) {
  // The switch takes no state, so opening is stressed as well as the workload.
  luaC_setstress(true);
  CountingAllocator alloc;
  lua_State* L = lua_newstate(CountingAllocator::alloc, &alloc);
  ASSERT_NE(L, nullptr);
  Outcome out = protect(L, [&] { workload(L); });
  luaC_setstress(false);
  EXPECT_EQ(out.status, 0);
  lua_close(L);
  EXPECT_EQ(alloc.live, 0u);
}

TEST(ScriptMemory, LimitedAllocatorBoundsAHoardingScript) {
  CountingAllocator inner;
  LimitedAllocator limiter{CountingAllocator::alloc, &inner, 256 * 1024};
  lua_State* L = lua_newstate(LimitedAllocator::alloc, &limiter);
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(limiter.inUse, inner.live);
  TableObject* hoard = luaH_new(L, 0, 0);
  rootTable(L, 1, hoard);
  Outcome out = protect(L, [&] {
    // Each inner table stays reachable through hoard, so collecting frees none of them and only a
    // refused request ends the loop.
    for (int i = 1;; i++) {
      store(L, hoard, num(i), tab(luaH_new(L, 4, 4)));
      luaC_checkGC(L);
    }
  });
  EXPECT_EQ(out.status, LUA_ERRMEM);
  EXPECT_LE(limiter.inUse, limiter.budget);
  EXPECT_EQ(limiter.inUse, inner.live);
  // The error object is the fixed message, found without allocating.
  luaD_seterrorobj(L, LUA_ERRMEM, L->top);
  EXPECT_STREQ(svalue(L->top - 1), "not enough memory");
  L->top--;
  // Dropping the hoard makes room again.
  unroot(L, 1);
  luaC_fullgc(L);
  EXPECT_EQ(protect(L, [&] { luaH_new(L, 100, 100); }).status, 0);
  // Frees and shrinks pass even with no budget left.
  limiter.budget = 0;
  lua_close(L);
  EXPECT_EQ(inner.live, 0u);
  EXPECT_EQ(limiter.inUse, 0u);
}

TEST(ScriptMemory, OpeningRefusedReturnsNull) {
  CountingAllocator inner;
  LimitedAllocator limiter{CountingAllocator::alloc, &inner, 1000};
  EXPECT_EQ(lua_newstate(LimitedAllocator::alloc, &limiter), nullptr);
  EXPECT_EQ(inner.live, 0u);
}

TEST_F(StateCore, ThreadsShareGlobalsAndAreCollected) {
  // The new thread is held only by this C++ pointer, so the full collection below frees it and th
  // must not be used afterwards.
  lua_State* th = luaE_newthread(L);
  EXPECT_EQ(hvalue(gt(th)), hvalue(gt(L)));
  EXPECT_EQ(th->stacksize, 45);
  EXPECT_EQ(th->size_ci, 8);
  size_t before = G(L)->totalbytes;
  luaC_fullgc(L);
  EXPECT_LT(G(L)->totalbytes, before);
}

} // namespace

} // namespace unity_blua_lstate_test
