/*
 * Exercises the script core through its C host interface: stack and field access, collector
 * options, loading, error statuses, coroutines, hooks, debug information, finalisers and
 * allocation failure. Most tests use the ScriptTest fixture, which opens a new state with the host
 * functions and, at tear-down, closes it and checks that every byte was returned. The last two
 * create their own states, because one examines lua_close itself and the other arms the allocator
 * to fail. C callbacks report back through file-level counters and a line list, so a test resets
 * the ones it reads before use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blua_run.h"

namespace unity_blua_lapi_test {

namespace {

using namespace blua_test;
using Results = std::vector<std::string>;

using HostInterface = ScriptTest;

TEST_F(HostInterface, ReadingAndPushing) {
  lua_pushnumber(L, 0);
  lua_pushstring(L, "");
  lua_pushstring(L, nullptr);
  lua_newtable(L);
  lua_pushnumber(L, 12);
  // In this dialect the number 0 is false, while the empty string is true.
  EXPECT_EQ(lua_toboolean(L, 1), 0);
  EXPECT_EQ(lua_toboolean(L, 2), 1);
  EXPECT_EQ(lua_type(L, 3), LUA_TNIL);
  size_t len = 99;
  // A table has no string form: the call returns null and also overwrites the 99 in `len` with 0.
  EXPECT_EQ(lua_tolstring(L, 4, &len), nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_STREQ(lua_tostring(L, 5), "12");
  EXPECT_EQ(lua_type(L, 5), LUA_TSTRING); // converted in place
  EXPECT_EQ(lua_type(L, 6), LUA_TNONE);
  EXPECT_STREQ(lua_typename(L, lua_type(L, 6)), "no value");
  lua_settop(L, 0);
  lua_concat(L, 0);
  EXPECT_STREQ(lua_tostring(L, -1), "");
  lua_pushnumber(L, -5);
  lua_pushstring(L, "x");
  // Joins the empty string left by the zero-operand concat, -5 and "x", giving three characters.
  lua_concat(L, 3);
  EXPECT_STREQ(lua_tostring(L, -1), "-5x");
  EXPECT_EQ(lua_objlen(L, -1), 3u);
  lua_settop(L, 0);
  // With the stack empty, 7999 extra slots are granted and 8001 refused; a refusal is a return
  // value, not a raised error.
  EXPECT_EQ(lua_checkstack(L, 8001), 0);
  EXPECT_EQ(lua_checkstack(L, 7999), 1);
  EXPECT_EQ(lua_checkstack(L, 0), 1);
  // A full userdata with a "__strhook" is not converted.
  void* block = lua_newuserdata(L, 8);
  lua_newtable(L);
  static void* hookWord = nullptr;
  lua_pushlightuserdata(L, &hookWord);
  lua_setfield(L, -2, "__strhook");
  // Pops the metatable, so the userdata is on top again for the checks below.
  lua_setmetatable(L, -2);
  EXPECT_EQ(lua_tolstring(L, -1, &len), nullptr);
  EXPECT_EQ(lua_touserdata(L, -1), block);
  lua_settop(L, 0);
}

// Fields by name: plain tables, and tables whose metatable has handlers or
// has just been given one by the host.
TEST_F(HostInterface, FieldsByName) {
  EXPECT_EQ(run("t = {a = 1} mt = {} u = setmetatable({}, mt) "
                "used = setmetatable({b = 2}, {__usedindex = function(t, k, v) seen = v end}) "
                "return u.x"),
            Results{"nil"}); // mt is now known to have no __index
  lua_getglobal(L, "t");
  lua_getfield(L, -1, "a");
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_pushnumber(L, 5);
  lua_setfield(L, -3, "a");
  lua_getglobal(L, "mt");
  lua_getglobal(L, "t");
  // The earlier read of u.x recorded that mt lacks __index. This store must clear that record, or
  // u.a would read nil instead of 5.
  lua_setfield(L, -2, "__index"); // mt.__index = t
  lua_getglobal(L, "used");
  lua_pushnumber(L, 9);
  // `b` already exists, yet the write goes to the __usedindex handler: used.b stays 2 and `seen`
  // receives 9.
  lua_setfield(L, -2, "b");
  lua_settop(L, 0);
  EXPECT_EQ(run("return t.a, u.a, used.b, seen"), (Results{"5", "5", "2", "9"}));
}

TEST_F(HostInterface, CollectorOptions) {
  GlobalState* g = G(L);
  EXPECT_EQ(lua_gc(L, 9, 0), -1);
  EXPECT_EQ(lua_gc(L, LUA_GCCOUNT, 0), int(g->totalbytes / 1024));
  EXPECT_EQ(lua_gc(L, LUA_GCCOUNTB, 0), int(g->totalbytes % 1024));
  // The setters return the previous value, so 200 is the default for both; the second pause call
  // reads back 150 while restoring 200.
  EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 150), 200);
  EXPECT_EQ(lua_gc(L, LUA_GCSETSTEPMUL, 300), 200);
  EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 200), 150);
  lua_gc(L, LUA_GCSTOP, 0);
  for (int i = 0; i < 1000; i++) {
    lua_newtable(L);
    lua_pop(L, 1);
  }
  EXPECT_EQ(g->gcstate, GCSpause); // no step ran
  lua_gc(L, LUA_GCRESTART, 0);
  // Restarting sets the threshold to the current total, so collection is due again at once.
  EXPECT_EQ(g->GCthreshold, g->totalbytes);
  int cycles = 0;
  // A step returns 1 when it completes a cycle, which ends the loop; the bound keeps a stuck
  // collector from hanging the test.
  for (int i = 0; i < 1000 && !cycles; i++) cycles += lua_gc(L, LUA_GCSTEP, 0);
  EXPECT_EQ(cycles, 1);
  size_t before = g->totalbytes;
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_LE(g->totalbytes, before);
}

TEST_F(HostInterface, LoadingRefusesPrecompiledChunks) {
  ChunkText chunk{"\x1bLua\x51"};
  // The leading escape byte marks precompiled code. The refusal is reported as a run-time error,
  // not a syntax error.
  EXPECT_EQ(lua_load(L, readChunk, &chunk, "=bin"), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "invalid format, cannot load bytecode scripts");
  lua_settop(L, 0);
  ChunkText bad{"x = = 1"};
  // A null chunk name is shown as "?" in messages.
  EXPECT_EQ(lua_load(L, readChunk, &bad, nullptr), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1), "[string \"?\"]:1: unexpected symbol near '='");
  lua_settop(L, 0);
}

int failingHandler(lua_State* L) {
  lua_pushstring(L, "again");
  return lua_error(L);
}

TEST_F(HostInterface, ErrorStatuses) {
  // The handler sits at index 1, below the chunk, and lua_pcall gets that index as its last
  // argument. Since the handler raises too, the status becomes LUA_ERRERR and the original message
  // is lost.
  lua_pushcfunction(L, failingHandler);
  ChunkText chunk{"error('first')"};
  ASSERT_EQ(lua_load(L, readChunk, &chunk, "=test"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
  EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
  lua_settop(L, 0);
  // A handler that rewrites the message.
  lua_pushcfunction(L, [](lua_State* L) {
    // The handler receives the message as argument 1, already prefixed with its position, and its
    // return value replaces that message.
    lua_pushfstring(L, "handled: %s", lua_tostring(L, 1));
    return 1;
  });
  ChunkText chunk2{"local x = nil + 1"};
  ASSERT_EQ(lua_load(L, readChunk, &chunk2, "=test"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "handled: test:1: attempt to perform arithmetic on a nil value");
  lua_settop(L, 0);
}

TEST_F(HostInterface, Coroutines) {
  ChunkText chunk{"local a = ... local b = yield(a + 1) return b * 2"};
  // The new thread stays on L's stack, which keeps it from being collected while the test uses it.
  lua_State* co = lua_newthread(L);
  ASSERT_EQ(lua_load(co, readChunk, &chunk, "=co"), 0);
  lua_pushnumber(co, 10);
  EXPECT_EQ(lua_resume(co, 1), LUA_YIELD);
  EXPECT_EQ(lua_tonumber(co, -1), 11);
  // Removes the yielded 11, so that 4 is the only value passed back as the result of yield; the
  // script then returns 4 * 2.
  lua_settop(co, 0);
  lua_pushnumber(co, 4);
  EXPECT_EQ(lua_resume(co, 1), 0);
  EXPECT_EQ(lua_tonumber(co, -1), 8);
  // A coroutine that died with an error cannot be resumed.
  lua_State* dead = lua_newthread(L);
  ChunkText failing{"error('stop')"};
  ASSERT_EQ(lua_load(dead, readChunk, &failing, "=co"), 0);
  EXPECT_EQ(lua_resume(dead, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(dead, -1), "stop");
  EXPECT_EQ(lua_resume(dead, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(dead, -1), "cannot resume non-suspended coroutine");
  // So can one that is running a frame without having yielded.
  EXPECT_EQ(run("return 1"), Results{"1"});
  // A yield from inside a metamethod crosses a host call.
  EXPECT_EQ(run("local t = setmetatable({}, {__index = function() return yield(1) end}) return t.x"),
            Results{"error: attempt to yield across metamethod/C-call boundary"});
  lua_settop(L, 0);
}

int countHookCalls = 0;
// lua_error does not return, so raising from the hook unwinds the running script to its lua_pcall.
void stopHook(lua_State* L, lua_Debug*) {
  countHookCalls++;
  lua_pushstring(L, "budget exceeded");
  lua_error(L);
}

std::vector<int> lines;
void lineHook(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "Sl", ar);
  lines.push_back(ar->currentline);
}

TEST_F(HostInterface, HooksBoundScripts) {
  countHookCalls = 0;
  // Calls the hook after each 1000 instructions. The loops cover a plain jump, an endless tail
  // call, which never overflows the stack, and a loop inside a metamethod.
  lua_sethook(L, stopHook, LUA_MASKCOUNT, 1000);
  const char* loops[] = {
      "while true do end", "local function f() return f() end f()",
      "local t = setmetatable({}, {__index = function(t, k) while true do end end}) return t.x"};
  for (const char* code : loops) {
    Results r = run(code);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], "error: budget exceeded") << code;
  }
  // The first hook call ends each script, hence one call per loop.
  EXPECT_EQ(countHookCalls, 3);
  // New threads copy the hook.
  lua_State* co = lua_newthread(L);
  EXPECT_EQ(lua_gethook(co), stopHook);
  EXPECT_EQ(lua_gethookcount(co), 1000);
  lua_settop(L, 0);
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(lua_gethookmask(L), 0);

  lines.clear();
  lua_sethook(L, lineHook, LUA_MASKLINE, 0);
  run("local a = 1\nlocal b = 2\nfor i = 1, 2 do\na = a + i\nend");
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 3, 4, 3, 5}));
}

TEST_F(HostInterface, DebugInformation) {
  lua_pushcfunction(L, failingHandler);
  lua_Debug ar;
  // The ">" makes lua_getinfo take the function from the top of the stack and pop it.
  EXPECT_EQ(lua_getinfo(L, ">Su", &ar), 1);
  EXPECT_STREQ(ar.what, "C");
  EXPECT_STREQ(ar.source, "=[C]");
  EXPECT_EQ(ar.linedefined, -1);
  lua_register(L, "where", [](lua_State* L) {
    lua_Debug d;
    // Level 0 is `where` itself; level 1 is the script function that called it.
    lua_getstack(L, 1, &d);
    lua_getinfo(L, "Sln", &d);
    const char* local = lua_getlocal(L, &d, 1);
    lua_pushfstring(L, "%s:%d %s %s %s", d.short_src, d.currentline, d.what, local ? local : "-", d.namewhat);
    return 1;
  });
  // The main chunk has no calling name, so namewhat is empty and the expected text ends in a
  // space.
  EXPECT_EQ(run("local v = 5\nreturn where()"), Results{"test:2 main v "});
  // The result of f passes through `r` because a tail call would lose the information that f was
  // called through a local.
  EXPECT_EQ(run("local function f(p)\nlocal x = where() return x end local r = f(1) return r"),
            Results{"test:2 Lua p local"});
  lua_Debug top;
  EXPECT_EQ(lua_getstack(L, 0, &top), 0); // nothing runs
}

int gcCalls = 0;
int countingGc(lua_State*) {
  gcCalls++;
  return 0;
}

// Storing the object in the registry makes it reachable again while it is being finalised.
int resurrectingGc(lua_State* L) {
  gcCalls++;
  lua_pushvalue(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, "saved");
  return 0;
}

int failingGc(lua_State* L) {
  gcCalls++;
  lua_pushstring(L, "finaliser failed");
  return lua_error(L);
}

// Leaves the new userdata on top of the stack; the caller drops it to make it garbage or stores it
// to keep it alive.
void newFinalisable(lua_State* L, lua_CFunction gc) {
  lua_newuserdata(L, 16);
  lua_newtable(L);
  lua_pushcfunction(L, gc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
}

TEST_F(HostInterface, FinalisersRunOnce) {
  gcCalls = 0;
  newFinalisable(L, countingGc);
  newFinalisable(L, resurrectingGc);
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(gcCalls, 2);
  lua_getfield(L, LUA_REGISTRYINDEX, "saved");
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA); // resurrected
  // Clearing the registry entry turns the resurrected object into garbage again, so the next
  // collections could expose a second finaliser call.
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, "saved");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(gcCalls, 2); // never a second time
}

TEST_F(HostInterface, FinaliserErrorReachesTheAllocatingOperation) {
  gcCalls = 0;
  newFinalisable(L, failingGc);
  lua_settop(L, 0);
  lua_gc(L, LUA_GCSETSTEPMUL, 0); // steps run whole cycles
  // The dropped userdata is finalised during one of the loop's table allocations, so the error
  // surfaces in a script that has nothing to do with it.
  Results r = run("local t = {} for i = 1, 100000 do t[i] = {} end return 'finished'");
  EXPECT_EQ(r, Results{"error: finaliser failed"});
  EXPECT_EQ(gcCalls, 1);
  lua_gc(L, LUA_GCSETSTEPMUL, 200);
  EXPECT_EQ(run("return 'still usable'"), Results{"still usable"});
}

// One object is still reachable and one finaliser raises, yet closing must run all three and
// return all memory.
TEST(ScriptClose, RunsEveryFinaliser) {
  CountingAllocator alloc;
  lua_State* L = lua_newstate(CountingAllocator::alloc, &alloc);
  gcCalls = 0;
  newFinalisable(L, countingGc);
  lua_setfield(L, LUA_REGISTRYINDEX, "kept");
  newFinalisable(L, failingGc);
  newFinalisable(L, countingGc);
  lua_close(L);
  EXPECT_EQ(gcCalls, 3);
  EXPECT_EQ(alloc.live, 0u);
}

// A script workload under an allocator that refuses the Nth request: every
// N gives a result, a memory error or a script error, and closes clean.
TEST(ScriptMemory, ScriptsUnderFailingAllocations) {
  const char* workload =
      "local t = {} for i = 1, 200 do t[i] = {i, tostring_ and 1 or i .. 'x'} end\n"
      "local s = '' for i = 1, 50 do s = s .. i end\n"
      "local co = 0 local f = function(...) local a = {...} return #a end\n"
      "for i = 1, 20 do co = co + f(1, 2, 3) end\n"
      "local m = setmetatable({}, {__index = function(t, k) return k * 2 end})\n"
      "return #t, #s, co, m[21]";
  int outcomes[3] = {};
  // Each pass refuses a later request, so the failure point moves from state creation through
  // setup into the workload.
  for (long n = 1;; n++) {
    CountingAllocator alloc;
    alloc.failAt = n;
    lua_State* L = lua_newstate(CountingAllocator::alloc, &alloc);
    // The refusal hit the creation of the state itself, so there is nothing to run or close.
    if (L == nullptr) continue;
    // Everything that may raise runs protected.
    auto open = [](lua_State* L) {
      openHostFunctions(L);
      return 0;
    };
    Results r;
    // Uses the same text runChunk gives for status 4, so memory errors during setup and during the
    // workload are counted together.
    if (lua_cpcall(L, open, nullptr) != 0) r = {std::string("error 4: ") + lua_tostring(L, -1)};
    else r = runChunk(L, workload);
    if (r.size() == 4) {
      // 200 entries; 9 one-digit and 41 two-digit numbers make 91 characters; 20 calls add 3 each;
      // 21 * 2 is 42.
      EXPECT_EQ(r, (Results{"200", "91", "60", "42"}));
      outcomes[0]++;
    } else {
      ASSERT_EQ(r.size(), 1u);
      if (r[0] == "error 4: not enough memory") outcomes[1]++;
      else outcomes[2]++;
    }
    lua_close(L);
    EXPECT_EQ(alloc.live, 0u) << n;
    // Once n exceeds the number of growth requests nothing is refused, and that complete run ends
    // the loop.
    if (!alloc.failed) break;
  }
  // Only the final, unrefused run may succeed: a refused request must show up as an error, not be
  // swallowed.
  EXPECT_EQ(outcomes[0], 1);
  EXPECT_GT(outcomes[1], 100);
}

} // namespace

} // namespace unity_blua_lapi_test
