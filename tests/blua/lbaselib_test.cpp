// The base library, the coroutine table, dofile through a fake archive host,
// and what library opening leaves in the globals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "blua/lbaselib.h"
#include "blua_libs.h"

namespace unity_blua_lbaselib_test {

namespace {

using blua_test::joined;
using blua_test::LibTest;

// Tables appear by their type name, a failed run as a single "error: ..." text, and a run without
// results as an empty string.
struct Case {
  const char* code;
  const char* expected; // results joined with "|"
};

class BaseLib : public LibTest {
protected:
  // The cases of one call share a state, so a global or collector setting changed by one is seen
  // by those after it. Each test gets a fresh fixture.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(joined(run(c.code)), c.expected) << c.code;
  }
};

// assert(0) fails because 0 counts as false in this dialect. A negative select index counts from
// the end, so -3 with two values is out of range, while 5 with one value just gives nothing. The
// last unpack covers the whole int range: its count of 4294967296 does not fit in 32 bits and must
// still be refused rather than wrap to 0.
TEST_F(BaseLib, AssertSelectUnpack) {
  check({
      {"return assert(0)", "error: test:1: assertion failed!"},
      {"return assert(nil, 'boom')", "error: test:1: boom"},
      {"return assert(1, 'm')", "1|m"},
      {"return assert()", "error: test:1: bad argument #1 to 'assert' (value expected)"},
      {"return select('#')", "0"},
      {"return select('#', nil, nil)", "2"},
      {"return select(-1, 'a', 'b')", "b"},
      {"return select(2, 'a', 'b', 'c')", "b|c"},
      {"return select(5, 'a')", ""},
      {"return select(0, 'a')", "error: test:1: bad argument #1 to 'select' (index out of range)"},
      {"return select(-3, 'a', 'b')", "error: test:1: bad argument #1 to 'select' (index out of range)"},
      {"return unpack({1, 2, 3}, 2)", "2|3"},
      {"return unpack({1, 2, 3}, 3, 2)", ""},
      {"return unpack({1, nil, 3}, 1, 3)", "1|nil|3"},
      {"return unpack({}, 1, 2147483647)", "error: test:1: too many results to unpack"},
      {"return unpack({}, -2147483647 - 1, 2147483647)", "error: test:1: too many results to unpack"},
  });
}

// Numbers are whole, so '1.5' does not convert. With an explicit base the value wraps at 32 bits:
// 'ffffffff' becomes -1 and '100000001' becomes 1. A sign, an empty string or a digit too large
// for the base gives nil. Tables and functions are matched by prefix alone because the address
// after it changes between runs.
TEST_F(BaseLib, TonumberAndTostring) {
  check({
      {"return tonumber('ff', 16), tonumber('FF', 16)", "255|255"},
      {"return tonumber('  12  ')", "12"},
      {"return tonumber('1.5'), tonumber('12a'), tonumber('')", "nil|nil|nil"},
      {"return tonumber('0x10'), tonumber(7)", "16|7"},
      {"return tonumber(' 101 ', 2), tonumber('z', 36)", "5|35"},
      {"return tonumber('ffffffff', 16), tonumber('100000001', 16)", "-1|1"},
      {"return tonumber('8', 8), tonumber('', 16), tonumber('-1', 16)", "nil|nil|nil"},
      {"return tonumber('1', 37)", "error: test:1: bad argument #2 to 'tonumber' (base out of range)"},
      {"return tonumber('1', 1)", "error: test:1: bad argument #2 to 'tonumber' (base out of range)"},
      {"return tonumber({}, 16)",
       "error: test:1: bad argument #1 to 'tonumber' (string expected, got table)"},
      {"return tonumber({}), tonumber(nil)", "nil|nil"},
      {"return tostring(nil), tostring(-7), tostring(true), tostring('s')", "nil|-7|true|s"},
      {"return tostring(setmetatable({}, {__tostring = function() return 'T' end}))", "T"},
      {"return (tostring({}):match('^table: '))", "table: "},
      {"return (tostring(print):match('^function: '))", "function: "},
  });
}

TEST_F(BaseLib, ErrorsAndProtectedCalls) {
  check({
      {"return pcall(error, 'x', 0)", "false|x"},
      {"return pcall(error, 'x')", "false|x"}, // level 1 is error's caller: pcall, a host function
      {"local function f() error('x', 2) end\nreturn pcall(function()\n f() end)", "false|test:3: x"},
      {"return pcall(error, {})", "false|table"},
      {"return pcall(error)", "false|nil"},
      {"return pcall(function(a, b) return a + b end, 2, 3)", "true|5"},
      {"return xpcall(function() error('e', 0) end, function(m) return 'handled ' .. m end)",
       "false|handled e"},
      {"return xpcall(function() return 1, 2 end, print)", "true|1|2"},
      {"return pcall()", "error: test:1: bad argument #1 to 'pcall' (value expected)"},
  });
}

// A __metatable field stands in for the real metatable when it is read and blocks replacing it.
// The raw functions bypass metamethods, so t.x gives 1 through __index while rawget finds nil.
TEST_F(BaseLib, MetatablesAndRawAccess) {
  check({
      {"local t = setmetatable({}, {__metatable = 'locked'}) return getmetatable(t)", "locked"},
      {"local t = setmetatable({}, {__metatable = 1}) return setmetatable(t, {})",
       "error: test:1: cannot change a protected metatable"},
      {"return setmetatable({}, 1)",
       "error: test:1: bad argument #2 to 'setmetatable' (nil or table expected)"},
      {"local mt = {} return getmetatable(setmetatable({}, mt)) == mt, getmetatable(1)", "true|nil"},
      {"local t = setmetatable({}, {__index = function() return 1 end}) return t.x, rawget(t, 'x')", "1|nil"},
      {"local t = {} return rawset(t, 'k', 2) == t, t.k", "true|2"},
      {"return rawequal('a', 'a'), rawequal({}, {})", "true|false"},
      {"return rawget(1, 2)", "error: test:1: bad argument #1 to 'rawget' (table expected, got number)"},
  });
}

// ipairs stops at the first nil: 1 * 5 + 2 * 6 = 17, where reaching index 4 would add another 32.
TEST_F(BaseLib, Iteration) {
  check({
      {"local s = 0 for i, v in ipairs({5, 6, nil, 8}) do s = s + i * v end return s", "17"},
      {"local n = 0 for k, v in pairs({a = 1, b = 2, 3}) do n = n + v end return n", "6"},
      {"return next({})", "nil"},
      {"return next({7})", "1|7"},
      {"return pairs(nil)", "error: test:1: bad argument #1 to 'pairs' (table expected, got nil)"},
      {"return ipairs()", "error: test:1: bad argument #1 to 'ipairs' (table expected, got no value)"},
      {"return next({}, 'missing')", "error: invalid key to 'next'"},
  });
}

// In the last case f is reached by a tail call, which drops its caller's frame. Level 2 then has
// no function whose environment could be returned, and that is an error of its own, distinct from
// a level that does not exist.
TEST_F(BaseLib, Environments) {
  check({
      {"return getfenv() == _G, getfenv(1) == _G, getfenv(0) == _G", "true|true|true"},
      {"local function f() return x end setfenv(f, {x = 5}) return f()", "5"},
      {"return getfenv(print) == _G", "true"},
      {"return getfenv(-1)", "error: test:1: bad argument #1 to 'getfenv' (level must be non-negative)"},
      {"return getfenv(100)", "error: test:1: bad argument #1 to 'getfenv' (invalid level)"},
      {"return setfenv(print, {})", "error: test:1: 'setfenv' cannot change environment of given object"},
      {"local function f() return getfenv(2) end return (function() return f() end)()",
       "error: test:1: no function environment for tail call at level 2"},
  });
}

// 'setpause' returns the previous value, here the 200 the state starts with, and not the 150 just
// set.
TEST_F(BaseLib, CollectgarbageAndGcinfo) {
  check({
      {"return type(collectgarbage('count')), collectgarbage('count') == gcinfo()", "number|true"},
      {"return collectgarbage()", "0"},
      {"return collectgarbage('step', 100000)", "true"}, // a large step finishes a cycle
      {"return collectgarbage('stop'), collectgarbage('restart')", "0|0"},
      {"return collectgarbage('setpause', 150)", "200"},
      {"return collectgarbage('bogus')",
       "error: test:1: bad argument #1 to 'collectgarbage' (invalid option 'bogus')"},
  });
}

// 0 counts as false here too, so newproxy(0) has no metatable. Each newproxy(true) makes a
// metatable of its own, and passing such a proxy shares its metatable. A proxy without one is
// refused as an argument.
TEST_F(BaseLib, Newproxy) {
  check({
      {"local p = newproxy() return type(p), getmetatable(p)", "userdata|nil"},
      {"return getmetatable(newproxy(0))", "nil"},
      {"local p = newproxy(true) return type(getmetatable(p))", "table"},
      {"local p = newproxy(true) return getmetatable(newproxy(p)) == getmetatable(p)", "true"},
      {"local p = newproxy(true) return getmetatable(newproxy(true)) ~= getmetatable(p)", "true"},
      {"return newproxy({})", "error: test:1: bad argument #1 to 'newproxy' (boolean or proxy expected)"},
      {"return newproxy(newproxy())",
       "error: test:1: bad argument #1 to 'newproxy' (boolean or proxy expected)"},
  });
}

// Values cross in both directions: the first resume passes 1 and gets 2 back from yield, the
// second passes 10 and gets 20 as the final result, after which the coroutine is dead. Where a
// body names its own coroutine, the local is declared before the assignment so that the closure
// captures it. wrap puts the position of its caller before a string error but leaves a table
// alone. In the last case the inner pcall catches the refused yield, so resume itself reports
// true.
TEST_F(BaseLib, Coroutines) {
  check({
      {"local co = coroutine.create(function() end) return coroutine.status(co)", "suspended"},
      {"local co co = coroutine.create(function() return coroutine.status(co) end) return "
       "coroutine.resume(co)",
       "true|running"},
      {"local outer outer = coroutine.create(function()\n"
       "  local inner = coroutine.create(function() return coroutine.status(outer) end)\n"
       "  return coroutine.resume(inner) end)\n"
       "return coroutine.resume(outer)",
       "true|true|normal"},
      {"local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)\n"
       "local _, x = coroutine.resume(co, 1) local _, y = coroutine.resume(co, 10)\n"
       "return x, y, coroutine.status(co)",
       "2|20|dead"},
      {"local co = coroutine.create(function() error('bad', 0) end)\n"
       "local r1 = {coroutine.resume(co)} return r1[2], coroutine.status(co), coroutine.resume(co)",
       "bad|dead|false|cannot resume dead coroutine"},
      {"return coroutine.create(print)",
       "error: test:1: bad argument #1 to 'create' (Lua function expected)"},
      {"return coroutine.running()", "nil"},
      {"return coroutine.resume(1)", "error: test:1: bad argument #1 to 'resume' (coroutine expected)"},
      {"return coroutine.status({})", "error: test:1: bad argument #1 to 'status' (coroutine expected)"},
      {"local f = coroutine.wrap(function(a) coroutine.yield(a) return 'done' end) return f(3), f(), "
       "pcall(f)",
       "3|done|false|cannot resume dead coroutine"},
      {"local f = coroutine.wrap(function() error('oops', 0) end)\nreturn pcall(function()\n f() end)",
       "false|test:3: oops"},
      {"local f = coroutine.wrap(function() error({}) end) return pcall(f)", "false|table"},
      {"local co = coroutine.create(function() return pcall(coroutine.yield) end)\n"
       "return coroutine.resume(co)",
       "true|false|attempt to yield across metamethod/C-call boundary"},
  });
}

// Reading a removed global gives nil instead of an error, so absence is checked by value. Closing
// a standard file returns nil and a message; it does not raise.
TEST_F(BaseLib, OpeningLeavesTheCoreGlobals) {
  check({
      {"return load, loadstring, loadfile", "nil|nil|nil"},
      {"return _VERSION, _G._G == _G", "Lua 5.1|true"},
      {"return type(string), type(table), type(io), type(coroutine)", "table|table|table|table"},
      {"return math, os, debug, package, require", "nil|nil|nil|nil|nil"},
      {"return io.type(io.stdout), io.type(1), io.type(newproxy())", "file|nil|nil"},
      {"return io.stdout:close()", "nil|cannot close standard file"},
      {"return io.stderr:write()", "true"},
      {"return io.read, io.write, io.lines, io.popen", "nil|nil|nil|nil"},
  });
}

// print looks up the global tostring when it is called, so a script can replace it. The
// replacement stays in the state, which is why this case has a test to itself.
TEST_F(BaseLib, PrintNeedsStringsFromTostring) {
  check({
      {"tostring = function() return nil end print(1)",
       "error: test:1: 'tostring' must return a string to 'print'"},
  });
}

// Archives as the game's resource layer would present them: the kind of the
// last one and its lumps in order.
class FakeArchives : public DofileHost {
public:
  bool pk3 = true;
  std::vector<std::pair<std::string, std::string>> lumps; // full path, script
  // Mutable because runScript is const yet has to record each request.
  mutable std::vector<std::string> asked;                 // what the scripts asked for

  bool lastArchiveIsPk3() const override { return pk3; }
  // Returns true with the script's results left on the stack, or false when no path fits. Errors
  // in loading or running leave through Lua's error mechanism and do not return here.
  bool runScript(lua_State* L, const char* fullName) const override {
    asked.push_back(fullName);
    for (const auto& [path, script] : lumps) {
      // Compares only as many characters as were asked for and ignores case, so "Lua/helper" fits
      // "lua/Helper.lua". The first fitting entry wins, which makes the order of lumps matter.
      if (strncasecmp(path.c_str(), fullName, std::strlen(fullName)) != 0) continue;
      // The failed load left its message on top of the stack, and lua_error raises that value.
      if (luaL_loadbuffer(L, script.data(), script.size(), path.c_str()) != 0) lua_error(L);
      lua_call(L, 0, LUA_MULTRET);
      return true;
    }
    return false;
  }
};

TEST_F(BaseLib, DofileNeedsAHostAndAPk3) {
  // The argument is checked before the host: without any host, dofile() still complains about the
  // missing string.
  check({{"return dofile('x.lua')", "error: test:1: dofile() only works with PK3 files"},
         {"return dofile()", "error: test:1: bad argument #1 to 'dofile' (string expected, got no value)"}});
  FakeArchives archives;
  archives.pk3 = false;
  lua_setdofilehost(L, &archives);
  check({{"return dofile('x.lua')", "error: test:1: dofile() only works with PK3 files"}});
  // The host is a local object while L belongs to the fixture and outlives it, so the pointer must
  // be cleared before the test returns.
  lua_setdofilehost(L, nullptr);
}

// dofile puts "Lua/" before the name and passes the script no arguments, so its `...` is empty and
// the third result is nil. The 'kept' case shows that values already on the caller's stack are not
// taken for results of the script. An error raised inside reaches the outer pcall unchanged.
TEST_F(BaseLib, DofileRunsScriptsOfTheLastArchive) {
  FakeArchives archives;
  archives.lumps = {{"Lua/other.lua", "return 'other'"},
                    {"lua/Helper.lua", "local a = ... return 1, 'two', a"},
                    {"Lua/helper.lua.bak", "return 'second'"},
                    {"Lua/bad.lua", "error('inside', 0)"}};
  lua_setdofilehost(L, &archives);
  check({
      {"return dofile('helper')", "1|two|nil"}, // the first path that begins with the name
      {"local x = 'kept' return x, dofile('other.lua')", "kept|other"},
      {"return dofile('missing.lua')", "error: test:1: can't find script 'Lua/missing.lua'"},
      {"return pcall(dofile, 'bad.lua')", "false|inside"},
  });
  // Only the recorded request matters here, so the result is dropped. "Lua/" and 300 letters make
  // 304 characters; cut to 255, that leaves 4 + 251.
  run("return pcall(dofile, ('n'):rep(300))");
  // back() on an empty vector is undefined, so the test stops here if the host was never asked.
  ASSERT_FALSE(archives.asked.empty());
  EXPECT_EQ(archives.asked.back(), "Lua/" + std::string(251, 'n')); // cut to 255 characters
  lua_setdofilehost(L, nullptr);
}

} // namespace

} // namespace unity_blua_lbaselib_test
