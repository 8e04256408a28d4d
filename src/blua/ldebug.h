// Run-time error messages.
#pragma once

#include "lobject.h"

// Formats a message and raises it as a run-time error.
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);
// Raises the message on the top of the stack.
[[noreturn]] void luaG_errormsg(lua_State* L);
