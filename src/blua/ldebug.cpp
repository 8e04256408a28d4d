#include "ldebug.h"

#include "ldo.h"
#include "lstate.h"

void luaG_runerror(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  // Stand-in: the message goes out without the "source:line:" prefix of the
  // running script function; the prefix comes with the virtual machine.
  luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  luaG_errormsg(L);
}

void luaG_errormsg(lua_State* L) {
  // Stand-in: the installed error handler is not called yet (that needs the
  // call machinery of the virtual machine); the message is raised as it is.
  luaD_throw(L, LUA_ERRRUN);
}
