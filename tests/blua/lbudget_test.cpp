// The instruction budget of untrusted scripts: it bounds loops, cannot be
// caught for good, and charges the work done inside library functions.
#include <gtest/gtest.h>

#include <string>

#include "blua/lbudget.h"
#include "blua_libs.h"

namespace unity_blua_lbudget_test {

namespace {

using blua_test::joined;

struct BudgetCase {
  const char* what;
  const char* code;
  const char* expected; // results joined with "|"
};

// Runs code in a fresh state with every library and a budget of `steps`.
std::string runWithBudget(const char* code, int64_t steps) {
  blua_test::CountingAllocator alloc;
  lua_State* L = lua_newstate(blua_test::CountingAllocator::alloc, &alloc);
  EXPECT_EQ(blua_test::openLibs(L), 0);
  StepBudget budget{steps, "budget spent"};
  budget.attach(L);
  std::string out = joined(blua_test::runChunk(L, code));
  lua_close(L);
  return out;
}

TEST(StepBudget, CatchingTheErrorDoesNotKeepAScriptGoing) {
  const BudgetCase cases[] = {
      {"a plain loop", "while true do end", "error: test:1: budget spent"},
      {"pcall in a loop",
       "local n = 0\nwhile true do\npcall(function() while true do end end)\nn = n + 1\n"
       "if n == 3 then return 'escaped' end\nend",
       "error: test:4: budget spent"}, // the step after pcall raises again
      {"xpcall with a handler",
       "for i = 1, 3 do xpcall(function() while true do end end, tostring) end return 'escaped'",
       "error: test:1: budget spent"},
      {"short coroutines", // each runs fewer steps than a thread's own count would catch
       "for i = 1, 100 do coroutine.resume(coroutine.create(function() for j = 1, 400 do end end)) end "
       "return 'escaped'",
       "error: test:1: budget spent"},
      {"a coroutine catching it",
       "local co = coroutine.wrap(function() pcall(function() while true do end end) "
       "return 'escaped' end) return co()",
       "error: test:1: test:1: budget spent"}, // wrap adds its own position
      {"work within the budget", "local s = 0 for i = 1, 100 do s = s + i end return s", "5050"},
  };
  for (const BudgetCase& c : cases) EXPECT_EQ(runWithBudget(c.code, 20000), c.expected) << c.what;
}

TEST(StepBudget, LibraryLoopsAreCharged) {
  const BudgetCase cases[] = {
      {"string.rep", "return #string.rep('x', 1000000)", "error: test:1: budget spent"},
      {"table.insert far below the list", "local t = {} table.insert(t, -1000000, 1) return 'done'",
       "error: test:1: budget spent"},
      {"table.sort", "local t = {} for i = 1, 2000 do t[i] = 2000 - i end table.sort(t) return 'done'",
       "error: test:1: budget spent"},
      {"table.maxn",
       "local t = {} for i = 1, 2000 do t[i] = i end for i = 1, 20 do table.maxn(t) end return 'done'",
       "error: test:1: budget spent"},
      {"table.remove",
       "local t = {} for i = 1, 2000 do t[i] = i end for i = 1, 20 do table.remove(t, 1) end "
       "return 'done'",
       "error: test:1: budget spent"},
      {"table.concat",
       "local t = {} for i = 1, 2000 do t[i] = i end for i = 1, 20 do table.concat(t) end return 'done'",
       "error: test:1: budget spent"},
      {"a small repeat", "return #string.rep('x', 100)", "100"},
  };
  for (const BudgetCase& c : cases) EXPECT_EQ(runWithBudget(c.code, 20000), c.expected) << c.what;
}

// A budget raises in the same state again and again once spent, and hooks
// every thread made after that at once.
TEST(StepBudget, ASpentBudgetStaysSpent) {
  blua_test::CountingAllocator alloc;
  lua_State* L = lua_newstate(blua_test::CountingAllocator::alloc, &alloc);
  ASSERT_EQ(blua_test::openLibs(L), 0);
  StepBudget budget{5000, "budget spent"};
  budget.attach(L);
  EXPECT_EQ(joined(blua_test::runChunk(L, "return 1 + 1")), "2");
  EXPECT_EQ(joined(blua_test::runChunk(L, "while true do end")), "error: test:1: budget spent");
  EXPECT_LE(budget.steps, 0);
  EXPECT_EQ(joined(blua_test::runChunk(L, "local a = 1 return a")), "error: test:1: budget spent");
  lua_close(L);
}

} // namespace

} // namespace unity_blua_lbudget_test
