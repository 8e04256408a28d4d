// The string library: positions, plain and pattern searches, substitution,
// formatting with 16.16 floating conversions, and the matcher's bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blua/lalloc_limit.h"
#include "blua/lauxlib.h"
#include "blua_libs.h"

namespace unity_blua_lstrlib_test {

namespace {

using blua_test::joined;
using blua_test::LibTest;

struct Case {
  const char* code;
  const char* expected; // results joined with "|"
};

// A script error comes back as text starting with "error:", so failures and results fit the same
// table. The code is streamed to name the row that failed.
void runCases(LibTest& t, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(joined(t.run(c.code)), c.expected) << c.code;
}

class StringLib : public LibTest {};

// Positions count from 1, and negative ones from the end. In sub(-100, -4) on five bytes the start
// is clipped to 1 and the end is 5 - 4 + 1 = 2, giving "he". byte past the end returns no value at
// all rather than nil, which is why select counts 0. Repeating an empty string two billion times
// needs no memory, and case mapping leaves byte 128 alone.
TEST_F(StringLib, SlicesAndBytes) {
  runCases(
      *this,
      {
          {"return ('hello'):sub(0)", "hello"},
          {"return ('hello'):sub(-2)", "lo"},
          {"return ('hello'):sub(2, 100)", "ello"},
          {"return ('hello'):sub(4, 2)", ""},
          {"return ('hello'):sub(-100, -4)", "he"},
          {"return string.sub(12345, 2, 3)", "23"},
          {"return select('#', ('abc'):byte(10))", "0"},
          {"return ('abc'):byte(-1)", "99"},
          {"return ('abc'):byte(1, -1)", "97|98|99"},
          {"return ('\\255'):byte()", "255"},
          {"return string.char(72, 105)", "Hi"},
          {"return string.char()", ""},
          {"return string.char(256)", "error: test:1: bad argument #1 to 'char' (invalid value)"},
          {"return string.char(65, -1)", "error: test:1: bad argument #2 to 'char' (invalid value)"},
          {"return ('ab'):rep(3)", "ababab"},
          {"return ('ab'):rep(-1)", ""},
          {"return ('ab'):rep(0)", ""},
          {"return (''):rep(2000000000)", ""},
          {"return ('abc'):reverse(), (''):reverse()", "cba|"},
          {"return ('a\\0b'):len(), #''", "3|0"},
          {"return ('aBc1\\128'):upper(), ('AbC1\\128'):lower()", "ABC1\x80|abc1\x80"},
          {"return string.gfind('a', 'a')", "error: test:1: 'string.gfind' was renamed to 'string.gmatch'"},
          {"return getmetatable('').__index == string", "true"},
      });
}

// An empty match at s is reported as s, s - 1, hence 6|5 and 1|0. A start of -2 in "hello" means 5
// - 2 + 1 = 4. The empty capture () yields a position: around "ll" these are 3 and 5, the second
// just past the match. A $ is an anchor only at the end of the pattern, so '$b' finds a literal
// dollar.
TEST_F(StringLib, FindTakesItsPlainFlagByTheTruthRule) {
  runCases(*this, {
                      {"return ('abc'):find('a.c', 1, 0)", "1|3"}, // 0 is false: a pattern search
                      {"return ('abc'):find('a.c', 1, 1)", "nil"}, // a plain search for "a.c"
                      {"return ('xa.c'):find('a.c', 1, true)", "2|4"},
                      {"return ('hello'):find('l')", "3|3"},
                      {"return ('hello'):find('l', -2)", "4|4"},
                      {"return ('hello'):find('', 10)", "6|5"}, // init limited to n + 1
                      {"return ('hello'):find('', -100)", "1|0"},
                      {"return ('hello'):find('xyz', 4, true)", "nil"},
                      {"return ('hello'):find('(l)(l)')", "3|4|l|l"},
                      {"return ('hello'):find('()ll()')", "3|4|3|5"},
                      {"return ('hello'):find('^h')", "1|1"},
                      {"return ('hello'):find('^e')", "nil"},
                      {"return ('hello'):find('o$')", "5|5"},
                      {"return ('a$b'):find('$b')", "2|3"},
                      {"return ('a+b'):find('+', 1, true)", "2|2"},
                  });
}

// A lazy item shortens a match only at its right end: 'a-b' still starts at the first a and
// returns "aaab". %f[%a] matches the empty spot where letters begin, so each word is replaced once
// and the brackets stay. '%x+$' first takes the 0, fails at $ and succeeds only from "1F". %z
// finds a zero byte, so the subject is measured by its length and not by a terminator.
TEST_F(StringLib, PatternItems) {
  runCases(*this, {
                      {"return ('key = value'):match('(%w+)%s*=%s*(%w+)')", "key|value"},
                      {"return ('  x'):match('^%s*()')", "3"},
                      {"return ('f(a(b)c)d'):match('%b()')", "(a(b)c)"},
                      {"return ('say \"hi\" ok'):match('([\"\\'])(.-)%1')", "\"|hi"},
                      {"return ('THE (quick) fox'):gsub('%f[%a]%a+', 'W')", "W (W) W|3"},
                      {"return ('x = 10, y = 20'):match('%d+')", "10"},
                      {"return ('aaab'):match('a-b')", "aaab"},
                      {"return ('aaab'):match('^(a*)(.*)$')", "aaa|b"},
                      {"return ('ab'):match('a?b'), ('b'):match('a?b')", "ab|b"},
                      {"return ('[x]'):match('[%]x]+')", "x]"},
                      {"return ('a-z'):match('[a%-]+')", "a-"},
                      {"return ('hello!'):match('[^%a]')", "!"},
                      {"return ('\\0a'):find('%z')", "1|1"},
                      {"return ('AbC'):match('%u%l%u'), ('a1_'):match('%W')", "AbC|_"},
                      {"return ('0x1F'):match('%x+$')", "1F"},
                      {"return ('a.b'):match('%.')", "."},
                  });
}

// A pattern is checked only as matching reaches each item, so the subjects are chosen to get that
// far. In '(a%1)' the first a must match before %1 is read, and it then names a capture that is
// still open. '(a' fails only once the match is complete and its captures are collected.
TEST_F(StringLib, PatternErrors) {
  std::string captures;
  // One pair more than the 32 captures allowed.
  for (int i = 0; i < 33; i++) captures += "()";
  runCases(*this, {
                      {"return ('a'):find('%')", "error: test:1: malformed pattern (ends with '%')"},
                      {"return ('a'):find('[a')", "error: test:1: malformed pattern (missing ']')"},
                      {"return ('a'):find('[a%')", "error: test:1: malformed pattern (missing ']')"},
                      {"return ('a'):find('%fa')", "error: test:1: missing '[' after '%f' in pattern"},
                      {"return ('a'):find('%b')", "error: test:1: unbalanced pattern"},
                      {"return ('a'):find('%ba')", "error: test:1: unbalanced pattern"},
                      {"return ('a'):match(')')", "error: test:1: invalid pattern capture"},
                      {"return ('a'):find('%1')", "error: test:1: invalid capture index"},
                      {"return ('aa'):find('(a%1)')", "error: test:1: invalid capture index"},
                      {"return ('a'):find('(a')", "error: test:1: unfinished capture"},
                  });
  EXPECT_EQ(joined(run("return ('a'):find('" + captures + "')")), "error: test:1: too many captures");
  // Drops the first "()", two characters, leaving exactly 32.
  std::string thirtyTwo = captures.substr(2);
  // The start, the end and 32 position captures make 34 results.
  EXPECT_EQ(run("return ('a'):find('" + thirtyTwo + "')").size(), 34u);
}

// The count covers matches, not changes: with {a = 'x', b = 0} the 0 is false and c is absent, so
// both keep their text and the count is still 3. An empty pattern matches before each of the three
// bytes and at the end, hence 4. An anchored pattern is tried once, so '^a' changes a single a. A
// false result keeps the match, but true is an error.
TEST_F(StringLib, GsubReplacements) {
  runCases(*this, {
                      {"return ('abc'):gsub('%w', function() return 0 end)", "abc|3"}, // 0 keeps the match
                      {"return ('abc'):gsub('%w', function() return false end)", "abc|3"},
                      {"return ('abc'):gsub('%w', function(c) return c:upper() end)", "ABC|3"},
                      {"return ('abc'):gsub('%w', '%0%0')", "aabbcc|3"},
                      {"return ('abcd'):gsub('(b)(c)', '%2%1')", "acbd|1"},
                      {"return ('abc'):gsub('b', '%%')", "a%c|1"},
                      {"return ('abc'):gsub('b', '%')", "a%c|1"}, // a final escape is kept, not a NUL byte
                      {"return ('abc'):gsub('b', 7)", "a7c|1"},
                      {"return ('hello world'):gsub('o', '0', 1)", "hell0 world|1"},
                      {"return ('abc'):gsub('', '-')", "-a-b-c-|4"},
                      {"return ('aaa'):gsub('^a', 'x')", "xaa|1"},
                      {"return ('abc'):gsub('%w', {a = 'x', b = 0})", "xbc|3"},
                      {"return ('a b'):gsub('(%w)', {a = 1})", "1 b|2"},
                      {"return ('abc'):gsub('b', {b = true})",
                       "error: test:1: invalid replacement value (a boolean)"},
                      {"return ('abc'):gsub('b', function() return {} end)",
                       "error: test:1: invalid replacement value (a table)"},
                      {"return ('abc'):gsub('b', '%2')", "error: test:1: invalid capture index"},
                      {"return string.gsub('abc', 'b', true)",
                       "error: test:1: bad argument #3 to 'gsub' (string/function/table expected)"},
                  });
}

// After an empty match the iterator must step on by one byte, or it would never finish; 'x*' on
// "abc" thus gives 4 matches. When exhausted it returns no values, which joins to "" where a nil
// would read "nil".
TEST_F(StringLib, GmatchWalksTheMatches) {
  runCases(*this,
           {
               {"local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end return "
                "table.concat(t, ',')",
                "one,two,three"},
               {"local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
                "return table.concat(t, ',')",
                "a1,b2"},
               {"local n = 0 for e in ('abc'):gmatch('x*') do n = n + 1 end return n", "4"},
               {"local it = ('ab'):gmatch('.') it() it() return it()", ""},
           });
}

// Floating conversions divide by 65536: 98304 prints as 1.50, -32768 as -0.5, and 1 is about
// 0.000015, so "%.3f" shows 0.000. Unsigned conversions widen the number to 64 bits first, so -1
// becomes sixteen f digits and -2 becomes 2^64 - 2. The lowest number is written as a subtraction
// because 2147483648 itself does not fit in 32 bits.
TEST_F(StringLib, FormatReadsFixedPointForFloatingConversions) {
  runCases(*this, {
                      {"return ('%d'):format(7)", "7"},
                      {"return ('%5.2f'):format(98304)", " 1.50"},
                      {"return ('%x'):format(-1)", "ffffffffffffffff"},
                      {"return ('%X|%o'):format(255, 8)", "FF|10"},
                      {"return ('%u'):format(-2)", "18446744073709551614"},
                      {"return ('%g'):format(65536)", "1"},
                      {"return ('%e'):format(-32768)", "-5.000000e-01"},
                      {"return ('%.3f'):format(1)", "0.000"},
                      {"return ('%d'):format(-2147483647 - 1)", "-2147483648"},
                      {"return ('%+05d|%-4d|% d'):format(42, 7, 3)", "+0042|7   | 3"},
                      {"return ('%c%c'):format(72, 105)", "Hi"},
                      {"return ('%5s|%-5s|%.2s'):format('ab', 'cd', 'xyz')", "   ab|cd   |xy"},
                      {"return ('%s'):format(12)", "12"},
                      {"return #('%5s'):format(('x'):rep(150))", "150"}, // long strings go whole
                      {"return ('%q'):format('a\"b\\\\c\\nd\\re\\0f')", "\"a\\\"b\\\\c\\\nd\\re\\000f\""},
                      {"return ('100%% %s'):format('sure')", "100% sure"},
                      {"return ('%5.1s|'):format('abc')", "    a|"},
                  });
}

// Width and precision take two digits at most, so 99 passes and 123 does not. Argument numbers
// count the format string as #1, so the second missing %d value is #3.
TEST_F(StringLib, FormatErrors) {
  runCases(
      *this,
      {
          {"return ('%123d'):format(1)", "error: test:1: invalid format (width or precision too long)"},
          {"return ('%1.123f'):format(1)", "error: test:1: invalid format (width or precision too long)"},
          {"return ('%------d'):format(1)", "error: test:1: invalid format (repeated flags)"},
          {"return ('%y'):format(1)", "error: test:1: invalid option '%y' to 'format'"},
          {"return string.format('%d %d', 1)",
           "error: test:1: bad argument #3 to 'format' (number expected, got no value)"},
          {"return string.format('%d', 'x')",
           "error: test:1: bad argument #2 to 'format' (number expected, got string)"},
      });
  // The widest items stay within the formatter's area.
  EXPECT_EQ(run("return #('%99.99f'):format(-2147483647 - 1)")[0], "106");
  EXPECT_EQ(run("return #('%-99.99s'):format(('y'):rep(99))")[0], "99");
}

// A pattern that would recurse deeper than the bound fails as a script
// error instead of overflowing the host's stack.
TEST_F(StringLib, DeepPatternsAreTooComplex) {
  // Each optional or repeated item calls the matcher again for the rest of the pattern, so depth
  // follows the number of items: 100 pass, 250 do not. The last row extends a single item in a
  // loop over 100000 bytes and stays shallow.
  runCases(*this,
           {
               {"return ('a'):rep(300):find(('a?'):rep(300))", "error: test:1: pattern too complex"},
               {"return ('a'):rep(1000):find(('a*'):rep(250))", "error: test:1: pattern too complex"},
               {"return ('a'):rep(100):find(('a?'):rep(100))", "1|100"},
               {"return #('x'):rep(100000):match('.-$')", "100000"}, // long runs do not recurse per byte
           });
}

// lua_error does not return, so the script is unwound from inside the hook. The message is pushed
// without a position, which is why the expected text has no "test:1:".
void budgetHook(lua_State* L, lua_Debug*) {
  lua_pushstring(L, "budget spent");
  lua_error(L);
}

// An exponential backtracking pattern runs few instructions; its steps
// still spend the count hook's budget.
TEST_F(StringLib, MatcherStepsSpendTheInstructionBudget) {
  // With no b in the subject, the first start alone allows about 5.5e19 ways to share up to 40
  // letters among 30 stars. Thirty items stay below the depth bound, so the hook has to stop the
  // search.
  lua_sethook(L, budgetHook, LUA_MASKCOUNT, 100000);
  EXPECT_EQ(joined(run("return ('a'):rep(40):find(('a*'):rep(30) .. 'b')")), "error: budget spent");
  // The hook is removed before the next run, which shows that the matcher still works after being
  // interrupted.
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(joined(run("return ('ab'):find('b')")), "2|2");
}

TEST(StringLibMemory, HugeRepeatMeetsTheAllocatorLimit) {
  // The budget is 4 MiB. The inner allocator's data is null only until counting, declared next, is
  // linked in; that must happen before lua_newstate makes its first request.
  LimitedAllocator limiter{blua_test::CountingAllocator::alloc, nullptr, 4u << 20};
  blua_test::CountingAllocator counting;
  limiter.innerUd = &counting;
  lua_State* L = lua_newstate(LimitedAllocator::alloc, &limiter);
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(blua_test::openLibs(L), 0);
  // The result would need 6,000,000,000 bytes, so the limiter refuses it and the script ends with
  // status 4, LUA_ERRMEM. The smaller repeat that follows shows the state is still usable.
  EXPECT_EQ(joined(blua_test::runChunk(L, "return #('abc'):rep(2000000000)")), "error 4: not enough memory");
  EXPECT_EQ(joined(blua_test::runChunk(L, "return #('abc'):rep(1000)")), "3000");
  lua_close(L);
  EXPECT_EQ(counting.live, 0u);
}

} // namespace

} // namespace unity_blua_lstrlib_test
