#include "lstate.h"
#include "ltm.h"

const char* lua_typename(lua_State*, int tag) {
  return tag == LUA_TNONE ? "no value" : luaT_typenames[tag];
}
