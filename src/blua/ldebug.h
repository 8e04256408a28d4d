// Run-time error messages and the debug interface.
#pragma once

#include "blua/lobject.h"

// Formats a message, prefixes "source:line: " when a script function runs,
// and raises it as a run-time error.
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);
// Raises the message on the top of the stack (through the error handler).
[[noreturn]] void luaG_errormsg(lua_State* L);
[[noreturn]] void luaG_typeerror(lua_State* L, const TaggedValue* o, const char* op);
[[noreturn]] void luaG_concaterror(lua_State* L, StkId p1, StkId p2);
[[noreturn]] void luaG_aritherror(lua_State* L, const TaggedValue* p1, const TaggedValue* p2);
[[noreturn]] void luaG_ordererror(lua_State* L, const TaggedValue* p1, const TaggedValue* p2);
// The structural check of a prototype's code.
bool luaG_checkcode(const FunctionProto* pt);
// True for the instructions that may follow an open call.
bool luaG_checkopenop(Instruction i);
