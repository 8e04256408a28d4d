/*
 * Checks argument errors, references, string buffers, file loading, the table functions and the
 * bytecode dump against exact results and message texts. One fixture opens the table library and
 * registers a few small globals for every test. Script cases go through run() as rows of code and
 * expected strings, while the other tests drive the C API on L directly. Those direct tests
 * address values by absolute index, so they count on an empty stack at the start and clear it
 * again with lua_settop at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "blua/lundump.h"
#include "blua_run.h"

namespace unity_blua_lauxlib_test {

namespace {

using namespace blua_test;
using Results = std::vector<std::string>;

class Libraries : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // lua_cpcall discards what the opener returns, so the stack is still empty when a test begins.
    lua_cpcall(L, luaopen_table, nullptr);
    // Numeric strings are converted and a missing second argument counts as 100, so f('12') gives
    // 112 and f(1, 2) gives 3.
    lua_register(L, "f", [](lua_State* L) {
      lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_optnumber(L, 2, 100));
      return 1;
    });
    // Returns the position of the word in the null-terminated list, counted from 0. A missing or
    // nil argument selects the default "right", hence 1.
    lua_register(L, "pick", [](lua_State* L) {
      static const char* const options[] = {"left", "right", nullptr};
      lua_pushnumber(L, luaL_checkoption(L, 1, "right", options));
      return 1;
    });
    // The method wants a Widget userdata but obj is a plain table, so obj:m() fails on argument 1,
    // the hidden self. That is what brings out the "bad self" wording instead of "bad argument".
    lua_newtable(L);
    lua_pushcfunction(L, [](lua_State* L) {
      luaL_checkudata(L, 1, "Widget");
      return 0;
    });
    lua_setfield(L, -2, "m");
    lua_setglobal(L, "obj");
  }
};

// The function name in a message comes from the calling code and not from the registration: the
// same host function is 'f', then 'g' when called through a local, and '?' when called as a table
// element.
TEST_F(Libraries, ArgumentErrors) {
  const struct {
    const char* code;
    Results expected;
  } cases[] = {
      {"return f('12'), f(1, 2)", {"112", "3"}},
      {"return f('abc')", {"error: test:1: bad argument #1 to 'f' (number expected, got string)"}},
      {"return f(1, {})", {"error: test:1: bad argument #2 to 'f' (number expected, got table)"}},
      {"local g = f return g()", {"error: test:1: bad argument #1 to 'g' (number expected, got no value)"}},
      {"return ({f})[1](true)", {"error: test:1: bad argument #1 to '?' (number expected, got boolean)"}},
      {"obj:m()", {"error: test:1: calling 'm' on bad self (Widget expected, got table)"}},
      {"return pick(), pick('left'), pick(nil)", {"1", "0", "1"}},
      {"return pick('up')", {"error: test:1: bad argument #1 to 'pick' (invalid option 'up')"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// luaL_ref pops the value and returns its key in the table at index 1. Key 1, once released, is
// handed out again before a new key 3 would be, and storing nil yields LUA_REFNIL without using up
// a key.
TEST_F(Libraries, References) {
  lua_newtable(L);
  lua_pushstring(L, "a");
  EXPECT_EQ(luaL_ref(L, 1), 1);
  lua_pushstring(L, "b");
  EXPECT_EQ(luaL_ref(L, 1), 2);
  luaL_unref(L, 1, 1);
  lua_pushstring(L, "c");
  EXPECT_EQ(luaL_ref(L, 1), 1);
  lua_pushnil(L);
  EXPECT_EQ(luaL_ref(L, 1), LUA_REFNIL);
  luaL_unref(L, 1, LUA_REFNIL); // does nothing
  lua_rawgeti(L, 1, 2);
  EXPECT_STREQ(lua_tostring(L, -1), "b");
  lua_settop(L, 0);
}

// A buffer keeps its finished pieces on the Lua stack, so between the adds nothing else may be
// left there. The 5000 bytes fill four areas and part of a fifth, which holds only while
// LUAL_BUFFERSIZE lies between 1000 and 1250.
TEST_F(Libraries, BufferOfManyPieces) {
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  std::string expected;
  int highest = 0;
  for (int i = 0; i < 5000; i++) {
    char c = char('a' + i % 26);
    luaL_addlstring(&b, &c, 1);
    expected += c;
    highest = std::max(highest, lua_gettop(L));
  }
  // Has to be read before luaL_pushresult, which empties the area and joins the pieces into one
  // string.
  EXPECT_EQ(b.p - b.buffer, 5000 - 4 * LUAL_BUFFERSIZE); // four full areas went to the stack
  luaL_pushresult(&b);
  size_t len;
  const char* s = lua_tolstring(L, -1, &len);
  EXPECT_EQ(std::string(s, len), expected);
  EXPECT_EQ(highest, 4); // pieces of equal length stay apart (until ten of them)
  lua_settop(L, 0);
}

// luaL_register cannot build its table where the global already holds the number 5, so it raises
// an error. The final run shows that the state still works afterwards.
TEST_F(Libraries, RegisterRefusesANameInTheWay) {
  lua_pushnumber(L, 5);
  lua_setglobal(L, "mylib");
  auto open = [](lua_State* L) {
    static const luaL_Reg funcs[] = {{"x", [](lua_State*) { return 0; }}, {nullptr, nullptr}};
    luaL_register(L, "mylib", funcs);
    return 0;
  };
  // The protected call is needed because the error jumps out of the opener before its return. With
  // no Lua code calling, the message carries no position.
  EXPECT_EQ(lua_cpcall(L, open, nullptr), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "name conflict for module 'mylib'");
  lua_settop(L, 0);
  EXPECT_EQ(run("return table.getn({1, 2, 3})"), Results{"3"});
}

// Inserting at 5 in a list of two shifts nothing and leaves a gap, so #t stays 2. Removing from an
// empty list or at position 0 gives no result at all, not a nil. maxn starts from 0, so negative
// keys never show.
TEST_F(Libraries, TableFunctions) {
  const struct {
    const char* code;
    Results expected;
  } cases[] = {
      {"return table.concat({1, 'a', 2}, '-'), table.concat({}, 'x'), table.concat({1, 2, 3}, ', ', 2, 3)",
       {"1-a-2", "", "2, 3"}},
      {"return table.concat({1, {}, 3})",
       {"error: test:1: invalid value (table) at index 2 in table for 'concat'"}},
      {"local t = {1, 2} table.insert(t, 5, 'x') return t[3], t[5], #t", {"nil", "x", "2"}},
      {"local t = {1, 2, 3} table.insert(t, 1, 0) table.insert(t, 9) return table.concat(t, ',')",
       {"0,1,2,3,9"}},
      {"table.insert({}, 1, 2, 3)", {"error: test:1: wrong number of arguments to 'insert'"}},
      {"return table.remove({})", {}},
      {"return table.remove({1}, 0)", {}},
      {"local t = {1, 2, 3} return table.remove(t, 1), table.concat(t, ','), table.remove(t), #t",
       {"1", "2,3", "3", "1"}},
      {"return table.maxn({[-3] = 1, [7] = 1}), table.maxn({[-3] = 1})", {"7", "0"}},
      {"table.setn({}, 1)", {"error: test:1: 'setn' is obsolete"}},
      {"return table.foreachi({5, 6}, function(i, v) if v == 6 then return i end end)", {"2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

// The order of equal elements is pinned exactly, so a different sorting algorithm would fail here
// even if it sorted correctly. The comparator that returns 0 leaves 'b', 'a' unswapped because 0
// counts as false in this dialect; were it true, the two would change places.
TEST_F(Libraries, SortIsFixedForTies) {
  const struct {
    const char* code;
    Results expected;
  } cases[] = {
      {"local t = {3, 1, 2} table.sort(t) return table.concat(t, ',')", {"1,2,3"}},
      {"local t = {5, 2, 8, 2, 9, 1, 5, 5} table.sort(t, function(a, b) return a > b end) return "
       "table.concat(t, ',')",
       {"9,8,5,5,5,2,2,1"}},
      // Ties: with keys 1, 1, 0 the first step swaps the ends: c, b, a.
      {"local t = {{k = 1, id = 'a'}, {k = 1, id = 'b'}, {k = 0, id = 'c'}}"
       " table.sort(t, function(x, y) return x.k < y.k end) return t[1].id .. t[2].id .. t[3].id",
       {"cba"}},
      {"local t = {'b', 'a'} table.sort(t, function() return 0 end) return t[1], t[2]", {"b", "a"}},
      {"local t = {4, 3, 2, 1} table.sort(t, function() return true end)",
       {"error: test:1: invalid order function for sorting"}},
      {"table.sort({1, 'x'})", {"error: attempt to compare string with number"}}, // a[2] < a[1] first
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
}

TEST_F(Libraries, LoadingFiles) {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char dir[] = "/tmp/blua_loadXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string script = std::string(dir) + "/script.lua";
  std::string binary = std::string(dir) + "/binary.lua";
  FILE* f = std::fopen(script.c_str(), "w");
  std::fputs("#!/usr/bin/env lua\nreturn 1 + 1, nothing.x", f);
  std::fclose(f);
  f = std::fopen(binary.c_str(), "w");
  std::fputs("\x1bLuaQ", f);
  std::fclose(f);
  // The first line is skipped but counted.
  ASSERT_EQ(luaL_loadfile(L, script.c_str()), 0);
  EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_ERRRUN);
  EXPECT_EQ(std::string(lua_tostring(L, -1)), script + ":2: attempt to index global 'nothing' (a nil value)");
  lua_settop(L, 0);
  EXPECT_EQ(luaL_loadfile(L, binary.c_str()), LUA_ERRFILE);
  // Only the beginning of the message is compared; the text after the colon is left open.
  EXPECT_EQ(std::string(lua_tostring(L, -1)).rfind("cannot handle binary " + binary + ": ", 0), 0u);
  lua_settop(L, 0);
  std::string missing = std::string(dir) + "/missing.lua";
  EXPECT_EQ(luaL_loadfile(L, missing.c_str()), LUA_ERRFILE);
  EXPECT_EQ(std::string(lua_tostring(L, -1)), "cannot open " + missing + ": No such file or directory");
  lua_settop(L, 0);
  // The files go first, since std::remove deletes a directory only when it is empty.
  std::remove(script.c_str());
  std::remove(binary.c_str());
  std::remove(dir);
}

// Upvalues are numbered in the order the inner function uses them: a is 1, b is 2. Asking for
// number 3 pushes nothing, so the closure is still on top for lua_call, and 40 + 2 gives 42.
TEST_F(Libraries, UpvaluesAndMovingValues) {
  ASSERT_EQ(luaL_loadstring(L, "local a, b = 1, 2 return function() return a + b end"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_STREQ(lua_getupvalue(L, 1, 2), "b");
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_pop(L, 1);
  lua_pushnumber(L, 40);
  EXPECT_STREQ(lua_setupvalue(L, 1, 1), "a");
  EXPECT_EQ(lua_getupvalue(L, 1, 3), nullptr);
  lua_call(L, 0, 1);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_State* other = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, other, 1);
  EXPECT_EQ(lua_tonumber(other, -1), 42);
  // The count of 2 stands for the result and the thread; a pop without a push would leave 1.
  lua_xmove(L, L, 1); // nothing happens
  EXPECT_EQ(lua_gettop(L), 2);
  lua_settop(L, 0);
}

// A dump writer: returning 0 lets the dump go on, while another value stops it and becomes its
// result.
int collect(lua_State*, const void* p, size_t sz, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
  return 0;
}

TEST_F(Libraries, DumpOfASmallFunction) {
  ASSERT_EQ(luaL_loadbuffer(L, "return 1", 8, "=test"), 0);
  FunctionProto* f = clvalue(L->top - 1)->lc.p;
  std::string bytes;
  ASSERT_EQ(luaU_dump(L, f, collect, &bytes, 1), 0);
  // Numbers stand low byte first, so the match holds on a little-endian host with these type
  // sizes.
  const unsigned char expected[] = {
      0x1B, 'L', 'u',  'a',  0x51, 0, 1, 4, 8, 4, 4, 1, // header
      0,    0,   0,    0,    0,    0, 0, 0,             // source: stripped
      0,    0,   0,    0,    0,    0, 0, 0,             // lines defined
      0,    0,   2,    2,                               // upvalues, parameters, vararg, stack
      3,    0,   0,    0,                               // three instructions
      0x01, 0,   0,    0,                               // LOADK 0 -1
      0x1E, 0,   0,    0x01,                            // RETURN 0 2
      0x1E, 0,   0x80, 0,                               // RETURN 0 1
      1,    0,   0,    0,    3,    1, 0, 0, 0,          // one constant: the number 1
      0,    0,   0,    0,                               // no nested functions
      0,    0,   0,    0,    0,    0, 0, 0, 0, 0, 0, 0, // no lines, locals, upvalue names
  };
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  std::string full;
  EXPECT_EQ(lua_dump(L, collect, &full), 0);
  // The source "=test" (8 + 6 bytes) and three line entries.
  EXPECT_EQ(full.size(), bytes.size() + 6 + 12);
  // Starts right after the 12 header bytes. The length 6 counts the closing zero, and the explicit
  // 14 is needed because the text contains zero bytes.
  EXPECT_EQ(full.substr(12, 14), std::string("\x06\0\0\0\0\0\0\0=test\0", 14));
  lua_pushcfunction(L, [](lua_State*) { return 0; });
  EXPECT_EQ(lua_dump(L, collect, &full), 1); // host functions are not dumped
  auto failing = [](lua_State*, const void*, size_t, void*) { return 7; };
  // Brings the Lua function back to the top, where lua_dump looks for it.
  lua_pop(L, 1);
  EXPECT_EQ(lua_dump(L, failing, nullptr), 7);
  lua_settop(L, 0);
}

} // namespace

} // namespace unity_blua_lauxlib_test
