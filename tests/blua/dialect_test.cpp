// Known differences from the reference interpreter: dialect scripts whose
// results are written from this language's rules rather than compared.
#include <gtest/gtest.h>

#include "blua_libs.h"

namespace unity_blua_dialect_test {

namespace {

using blua_test::joined;

// One script and its expected outcome. A script that raises has a single result, the message with
// the "error: " prefix that runChunk adds, so failures are compared the same way as values.
struct Difference {
  const char* what;
  const char* code;
  const char* expected; // results joined with "|"
};

// Some results worked out: the continue case sums 1 + 2 + 4 + 5 = 12; 98304 / 65536 prints as 1.5;
// -16 is 0xfffffff0 in 32 bits, so a logical shift by 28 leaves 15, where an arithmetic one would
// give -1.
const Difference kDifferences[] = {
    {"remainder takes the dividend's sign", "return -7 % 3, 7 % -3, -6 % 3", "-1|1|0"},
    {"division truncates toward zero", "return 7 / 2, -7 / 2", "3|-3"},
    {"0 is false in conditions", "if 0 then return 'taken' else return 'skipped' end", "skipped"},
    {"0 is false for not, and, or", "local z = 0 return not z, z and 1, z or 5", "true|0|5"},
    {"a constant left of and gives its own value, as a variable does",
     "local z, n = 0, nil return 0 and 1, nil and 1, false and 1, z and 1, n and 1", "0|nil|false|0|nil"},
    {"(0 or nil) and 1 keeps the value too", "local a return (a or 0) and 1, (a or nil) and 1, not (0 and 1)",
     "0|nil|true"},
    {"0 fails an assert", "return assert(0)", "error: test:1: assertion failed!"},
    {"0 as find's plain flag is a pattern search", "return ('abc'):find('a.c', 1, 0)", "1|3"},
    {"0 from a gsub function keeps the match", "return ('ab'):gsub('%w', function() return 0 end)", "ab|2"},
    {"double-slash line comments", "return 1 // the rest is a comment", "1"},
    {"slash-star block comments", "/* a block\ncomment */ return 2", "2"},
    {"floating formats read 16.16 fixed point", "return ('%f|%.1f|%g'):format(98304, -32768, 65536)",
     "1.500000|-0.5|1"},
    {"hexadecimal formats are 64-bit", "return ('%x'):format(-1)", "ffffffffffffffff"},
    {"string interpolation", "local n = 3 return \"Hits: \\$n\\ left\"", "Hits: 3 left"},
    {"continue skips to the next iteration",
     "local s = 0 for i = 1, 5 do if i == 3 then continue end s = s + i end return s", "12"},
    {"bitwise operators, >> logical", "return 6 & 3, 6 | 3, 6 ^^ 3, 1 << 4, -16 >> 28, ~0", "2|7|5|16|15|-1"},
    {"!= beside ~=", "return 1 != 2, 1 ~= 1", "true|false"},
    {"numbers wrap in 32 bits", "return 2147483647 + 1", "-2147483648"},
};

class Dialect : public blua_test::LibTest {};

// The scripts share one state and run in table order. They keep their variables local, so none
// affects a later one; a new entry that sets a global would break that. A mismatch does not stop
// the loop, and the message names the rule and shows its script.
TEST_F(Dialect, KnownDifferencesFromTheReference) {
  for (const Difference& d : kDifferences)
    EXPECT_EQ(joined(run(d.code)), d.expected) << d.what << "\n" << d.code;
}

} // namespace

} // namespace unity_blua_dialect_test
