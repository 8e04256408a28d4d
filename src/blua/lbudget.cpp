#include "blua/lbudget.h"

#include "blua/lauxlib.h"

namespace {

// Its address is the budget's key in the registry; Lua never reads through a light userdata.
const char budgetKey = 0;

StepBudget* budgetOf(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&budgetKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* budget = static_cast<StepBudget*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return budget;
}

// The count hook, called at every step: a thread's count would let each new
// coroutine start afresh, so the one count that matters is the budget's.
void spend(lua_State* L, lua_Debug*) {
  StepBudget* budget = budgetOf(L);
  budget->steps -= budget->stride;
  if (budget->steps > 0) return;
  luaL_where(L, 0); // a script function runs, or else a library function
  if (lua_tostring(L, -1)[0] == '\0') {
    lua_pop(L, 1);
    luaL_where(L, 1); // its caller
  }
  lua_pushstring(L, budget->message);
  lua_concat(L, 2);
  lua_error(L);
}

} // namespace

void StepBudget::attach(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&budgetKey));
  lua_pushlightuserdata(L, this);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_sethook(L, spend, LUA_MASKCOUNT, stride);
}
