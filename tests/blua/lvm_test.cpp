/*
 * Feeds short scripts to the blua interpreter and compares what comes back, as strings, with fixed
 * expectations. The tables of cases pass through runCases, which hands each script to runChunk on
 * the fixture's state L. The depth test instead calls run directly, then looks inside L to see
 * that a caught overflow left it usable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blua_run.h"

namespace unity_blua_lvm_test {

namespace {

using namespace blua_test;
using Results = std::vector<std::string>;

using VirtualMachine = ScriptTest;

struct Case {
  const char* code;
  // One string per returned value, in order. A chunk that fails gives a single entry starting with
  // "error: ", while an error caught by pcall inside the script comes back as plain values.
  Results expected;
};

// The same L serves the whole list, so a case should not rely on globals that an earlier chunk may
// have changed. EXPECT_EQ lets the rest run after a mismatch and prints the script that failed.
void runCases(lua_State* L, const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(runChunk(L, c.code), c.expected) << c.code;
}

// Numbers are 32-bit integers. Division truncates toward zero and the remainder takes the sign of
// the dividend: -7 / 2 is -3, -7 % 2 is -1. Shift counts use their low five bits (33 acts as 1, -1
// as 31), and >> fills with zeros, so -1 >> 28 is 15. Powers show single-precision rounding: 3 ^
// 19 is exactly 1162261467 but gives 1162261504. The smallest integer divided by -1 must wrap,
// since the plain C++ division overflows. Zero counts as false in conditions.
TEST_F(VirtualMachine, IntegerRules) {
  runCases(L,
           {
               {"local a, b = 7, 2 return a / b, -a / b, -a % b, a % -b", {"3", "-3", "-1", "1"}},
               {"local one, n = 1, -1 return one << 33, n >> 28, one << -1", {"2", "15", "-2147483648"}},
               {"local a, b, c = 2, 3, 7 return a ^ 31, b ^ 19, c ^ 10, a ^ -1",
                {"-2147483648", "1162261504", "282475264", "0"}},
               {"local m = 0x7FFFFFFF return m + 1, -(m + 1), m * 2", {"-2147483648", "-2147483648", "-2"}},
               {"local a, b = -2147483648, -1 return a / b, a % b", {"-2147483648", "0"}},
               {"local a, b = 6, 3 return a & b, a | b, a ^^ b, ~a, !a", {"2", "7", "5", "-7", "-7"}},
               {"return '10' + 1, '0x10' | 1, ' 5 ' * 2", {"11", "17", "10"}},
               {"return 1 .. 2, -5 .. '', 'a' .. 1 .. 'b'", {"12", "-5", "a1b"}},
               {"local z = 0 if z then return 'yes' end return 'no', not z, z or 5, '' and 1",
                {"no", "true", "5", "1"}},
               {"return 'a' < 'b', 'a\\200' > 'a~', 'ab' < 'a', 'a\\0b' > 'a\\0a', 2 <= 2, -1 < 1",
                {"true", "true", "false", "true", "true", "true"}},
               {"local t = {1, 2, 3, nil, 5} return #t, #'abc'", {"5", "3"}},
           });
}

// The number after "test:" is the line of the fault, so the case with a newline expects 2. '1.5'
// fails because only integer numerals convert. An operand held in a variable or field is named in
// the message; a constant gets only its type.
TEST_F(VirtualMachine, ArithmeticErrors) {
  runCases(L, {
                  {"local x = 7 return x / 0", {"error: test:1: divide by zero error"}},
                  {"local x = 7\nreturn x % 0", {"error: test:2: modulo by zero error"}},
                  {"return pcall(function() local x = 1 return x / 0 end)",
                   {"false", "test:1: divide by zero error"}},
                  {"return '1.5' + 1", {"error: test:1: attempt to perform arithmetic on a string value"}},
                  {"local s = {} return s + 1",
                   {"error: test:1: attempt to perform arithmetic on local 's' (a table value)"}},
                  {"return 1 & nothing",
                   {"error: test:1: attempt to perform arithmetic on global 'nothing' (a nil value)"}},
                  {"local t = {} return #nil", {"error: test:1: attempt to get length of a nil value"}},
                  {"local t = {} return t.x .. 'a'",
                   {"error: test:1: attempt to concatenate field 'x' (a nil value)"}},
              });
}

// A unary event passes its operand twice, which is why __not returning a == b gives true. Handler
// results are read as conditions, so 0 means false; a <= b then becomes not (b < a), which is
// true. __eq is skipped for identical tables and when the two handlers differ. __usedindex
// replaces the store: after t.x = 1 and t.x = 2 the field still holds 1, and the log holds only
// the second write.
TEST_F(VirtualMachine, Metamethods) {
  runCases(
      L,
      {
          // Bitwise events, left operand first, then right.
          {"local t = setmetatable({}, {__and = function(a, b) return 'and' end, __shr = function(a, b) "
           "return b end,"
           " __not = function(a, b) return a == b end})"
           " return t & 1, 1 & t, t >> 9, ~t",
           {"and", "and", "9", "true"}},
          {"local t = setmetatable({}, {__add = function(a, b) return 5 end}) return t + 1, '2' + t",
           {"5", "5"}},
          // __lt returning 0 is false; __le falls back to not __lt swapped.
          {"local mt = {__lt = function() return 0 end} local a, b = setmetatable({}, mt), setmetatable({}, "
           "mt)"
           " return a < b, a <= b, a > b",
           {"false", "true", "false"}},
          {"local mt = {__eq = function() return 0 end} local a, b = setmetatable({}, mt), setmetatable({}, "
           "mt)"
           " return a == b, a ~= b, a == a",
           {"false", "true", "true"}},
          {"local a = setmetatable({}, {__eq = function() return 1 end}) local b = setmetatable({}, {__eq = "
           "function() return 1 end})"
           " return a == b",
           {"false"}},
          // __usedindex for keys that hold a value, __newindex for absent ones.
          {"local log = '' local t = setmetatable({}, {__usedindex = function(t, k, v) log = log .. k .. '=' "
           ".. v .. ';' end})"
           " t.x = 1 t.x = 2 t.y = 3 return t.x, t.y, log",
           {"1", "3", "x=2;"}},
          {"local log = '' local t = setmetatable({}, {__usedindex = function(t, k, v) log = log .. 'u' end,"
           " __newindex = function(t, k, v) log = log .. 'n' end}) t.x = 1 rawset = nil"
           " return t.x, log",
           {"nil", "n"}},
          {"local store = {} local t = setmetatable({x = 1}, {__usedindex = store}) t.x = nil return t.x, "
           "store.x",
           {"1", "nil"}},
          {"local t = setmetatable({}, {__index = function(t, k) return k .. '!' end}) return t.a, t[1]",
           {"a!", "1!"}},
          {"local base = {v = 7} local t = setmetatable({}, {__index = setmetatable({}, {__index = base})}) "
           "return t.v",
           {"7"}},
          {"local t = setmetatable({}, {__call = function(self, a) return a * 2 end}) return t(21)", {"42"}},
          {"local t = setmetatable({}, {__concat = function(a, b) return 'cat' end}) return t .. 'x', 1 .. t",
           {"cat", "cat"}},
          // A table has its border; __len serves the other types.
          {"local t = setmetatable({}, {__len = function() return 9 end}) return #t", {"0"}},
      });
}

// Comparing two values of one type has its own wording, apart from that for mixed types. An
// explicit nil step is an error, not the default of 1. The table that is its own __index must end
// in an error instead of searching forever. Messages given to error get no position here, and a
// table is reported by its type name.
TEST_F(VirtualMachine, ErrorsNameTheVariable) {
  runCases(L, {
                  {"local p\nreturn p.x", {"error: test:2: attempt to index local 'p' (a nil value)"}},
                  {"return g.x", {"error: test:1: attempt to index global 'g' (a nil value)"}},
                  {"local t = {} return t.a.b", {"error: test:1: attempt to index field 'a' (a nil value)"}},
                  {"local u return (function() return u.x end)()",
                   {"error: test:1: attempt to index upvalue 'u' (a nil value)"}},
                  {"local t = {} t:m()", {"error: test:1: attempt to call method 'm' (a nil value)"}},
                  {"missing()", {"error: test:1: attempt to call global 'missing' (a nil value)"}},
                  {"return 1 < 'x'", {"error: test:1: attempt to compare number with string"}},
                  {"return {} < {}", {"error: test:1: attempt to compare two table values"}},
                  {"return {} <= 1", {"error: test:1: attempt to compare table with number"}},
                  {"for i = {}, 1 do end", {"error: test:1: 'for' initial value must be a number"}},
                  {"for i = 1, 'x' do end", {"error: test:1: 'for' limit must be a number"}},
                  {"for i = 1, 2, nil do end", {"error: test:1: 'for' step must be a number"}},
                  {"local t = setmetatable({}, {}) getmetatable(t).__index = t return t.x",
                   {"error: test:1: loop in gettable"}},
                  {"error('plain')", {"error: plain"}},
                  {"error({})", {"error: table"}},
              });
}

// Loops touching the ends of the integer range must still stop. Going from 2147483646 to
// 2147483647 takes two rounds; a wrapped index would be -2147483648, again below the limit.
// Starting at -2147483648 catches code that first steps back from the start. With 10, 1, -4 the
// index after 2 would be -2, past the limit.
TEST_F(VirtualMachine, NumericForNeverWraps) {
  runCases(L,
           {
               {"local n = 0 for i = 2147483646, 2147483647 do n = n + 1 end return n", {"2"}},
               {"local n = 0 for i = -2147483647, -2147483648, -1 do n = n + 1 end return n", {"2"}},
               {"local n, last = 0 for i = -2147483648, -2147483647 do n = n + 1 last = i end return n, last",
                {"2", "-2147483647"}},
               {"local n = 0 for i = 2147483647, 2147483647, -2147483648 do n = n + 1 end return n", {"1"}},
               {"local n = 0 for i = 3, 1 do n = n + 1 end return n", {"0"}},
               // A step of 0 tests limit <= index: no iteration upward, endless downward.
               {"local n = 0 for i = 1, 3, 0 do n = n + 1 end return n", {"0"}},
               {"local n = 0 for i = 3, 1, 0 do n = n + 1 if n == 5 then break end end return n", {"5"}},
               {"local s = '' for i = '1', '3' do s = s .. i end return s", {"123"}},
               {"local s = '' for i = 10, 1, -4 do s = s .. i .. ',' end return s", {"10,6,2,"}},
           });
}

// "break 2" leaves both loops, so n = 100 is skipped. Each round has its own x, even when continue
// ends it early, and until can read a local of the body. In an assignment $1 and $2 stand for the
// old values of the targets, $ alone for the first. In t[1], t = 1, 2 the table must be fetched
// before t changes. The 100000 nested tail calls only work if each one reuses its frame.
TEST_F(VirtualMachine, StatementsAndClosures) {
  runCases(
      L, {
             {"local s = '' for i = 1, 10 do if i % 2 == 0 then continue end s = s .. i end return s",
              {"13579"}},
             {"local n = 0 while true do while true do n = n + 1 break 2 end n = 100 end return n", {"1"}},
             {"local fs = {} for i = 1, 3 do local x = i * 10 fs[i] = function() return x end if i then "
              "continue end end"
              " return fs[1](), fs[2](), fs[3]()",
              {"10", "20", "30"}},
             {"local fs, i = {}, 0 repeat i = i + 1 local x = i fs[i] = function() return x end until x >= 3"
              " return fs[1](), fs[3]()",
              {"1", "3"}},
             {"local f = do return 1 + 1 end return f()", {"2"}},
             {"local a, b = 1, 2 a, b = $2, $1 return a, b", {"2", "1"}},
             {"local t = {count = 4} t.count = $ * 2 return t.count", {"8"}},
             {"local n = 3 return \"Hits: \\$n\\ left\"", {"Hits: 3 left"}},
             {"local function f(...) return ... end return f(1, 2, 3)", {"1", "2", "3"}},
             {"local function f(...) local a, b = ... return b, a end return f(4, 5)", {"5", "4"}},
             {"function arg_probe(...) return arg end return arg_probe(1)", {"nil"}},
             {"local t = {} t[1], t = 1, 2 return t", {"2"}},
             {"local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return "
              "fib(20)",
              {"6765"}},
             {"local function count(n) if n == 0 then return 'done' end return count(n - 1) end return "
              "count(100000)",
              {"done"}},
             {"local t = {} for i = 1, 100 do t[i] = i end local s = 0 for k, v in next, t do s = s + v end "
              "return s",
              {"5050"}},
             {"local t = {1, 2, 3, (function() return 4, 5 end)()} return #t", {"5"}},
             {"return (function(...) return ... end)(nil, nil)", {"nil", "nil"}},
         });
}

TEST_F(VirtualMachine, DepthLimits) {
  // The addition after the call keeps it from being a tail call, so frames pile up until the
  // limit.
  Results r = run("local function f(n) return 1 + f(n) end return f(1)");
  // Stops the test here if the list is empty, as r[0] would then read out of bounds.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "error: test:1: stack overflow");
  // Here the handler indexes t again, so every level goes back through C code and the limit on
  // nested C calls strikes.
  r = run(
      "local mt = {} local t = setmetatable({}, mt) mt.__index = function(t, k) return t[k] end return t.x");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].find("C stack overflow"), std::string::npos) << r[0];
  // A count left above zero would make later scripts reach the C limit too early.
  EXPECT_EQ(L->nCcalls, 0);
  // The array of call records may grow while an overflow is handled; it must be back within 20000
  // afterwards.
  EXPECT_LE(L->size_ci, 20000);
  // The state works after both.
  EXPECT_EQ(run("return 1 + 1"), Results{"2"});
}

} // namespace

} // namespace unity_blua_lvm_test
