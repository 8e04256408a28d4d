// The host interface's stack checks: on in Debug and sanitizer builds, where
// a host function that breaks the stack discipline stops the program.
#include <gtest/gtest.h>

#include "blua_support.h"

namespace unity_blua_lassert_test {

namespace {

using StackDiscipline = blua_test::StateTest;

struct Breach {
  const char* name;
  lua_CFunction host;
  const char* condition;
};

// One value more than a host function may push without asking for room.
int pushPastTheFrame(lua_State* L) {
  for (int i = 0; i <= LUA_MINSTACK; i++) lua_pushnumber(L, i);
  return 0;
}

int readBelowTheFrame(lua_State* L) {
  lua_pushnumber(L, 1);
  lua_pushvalue(L, -2);
  return 0;
}

int popMoreThanThere(lua_State* L) {
  lua_pushnumber(L, 1);
  lua_settop(L, -3);
  return 0;
}

int callWithoutArguments(lua_State* L) {
  lua_pushcfunction(L, pushPastTheFrame);
  lua_call(L, 2, 0);
  return 0;
}

int pushWithRoom(lua_State* L) {
  if (!lua_checkstack(L, LUA_MINSTACK + 1)) return 0;
  for (int i = 0; i <= LUA_MINSTACK; i++) lua_pushnumber(L, i);
  return 0;
}

TEST_F(StackDiscipline, BreachesStopTheProgram) {
#ifndef YRVO_ASSERTIONS
  GTEST_SKIP() << "the stack checks are compiled out of this build";
#endif
  const Breach breaches[] = {
      {"push past the frame", pushPastTheFrame, "L->top < L->ci->top"},
      {"read below the frame", readBelowTheFrame, "-idx <= L->top - L->base"},
      {"pop more than there is", popMoreThanThere, "-\\(idx \\+ 1\\) <= L->top - L->base"},
      {"call without the arguments", callWithoutArguments, "nargs \\+ 1"},
  };
  for (const Breach& b : breaches) {
    lua_pushcfunction(L, b.host);
    EXPECT_DEATH(lua_pcall(L, 0, 0, 0), std::string("blua: assertion failed at .*: .*") + b.condition)
        << b.name;
    lua_settop(L, 0);
  }
}

TEST_F(StackDiscipline, RoomAskedForIsRoomToPush) {
  lua_pushcfunction(L, pushWithRoom);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
}

} // namespace

} // namespace unity_blua_lassert_test
