// An instruction budget for untrusted scripts.
#pragma once

#include <cstdint>

#include "blua/lua.h"

// Bounds the work of a state: every instruction of any of its threads, and
// every step that a library function charges to the count hook (luaD_charge),
// spends one step. When the budget is spent the running script gets `message`
// as an error, after the position of the script function that runs; from then
// on every further instruction raises it again, so a script that catches it
// (pcall, coroutine.resume) cannot go on. Finalisers run without hooks and so
// outside the budget.
//
//   StepBudget budget{100000, "expression too complex"};
//   budget.attach(L);
//
// The budget must outlive the state's use of it; `steps` is what is left
// (below 1 once spent).
struct StepBudget {
  int64_t steps;
  const char* message;
  // Instructions between two looks at the budget, each look spending that
  // many steps. Above 1 only for a state that cannot start coroutines: each
  // thread keeps its own count, so a thread that ends before the next look
  // would not be charged.
  int stride = 1;

  // Sets L's count hook; threads that L creates later share the budget.
  void attach(lua_State* L);
};
