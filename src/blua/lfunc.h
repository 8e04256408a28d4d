// Closures, prototypes and upvalues.
#pragma once

#include "blua/lobject.h"

Closure* luaF_newCclosure(lua_State* L, int nelems, TableObject* env);
Closure* luaF_newLclosure(lua_State* L, int nelems, TableObject* env);
FunctionProto* luaF_newproto(lua_State* L);
// A closed upvalue holding nil.
UpvalueObject* luaF_newupval(lua_State* L);
// The open upvalue of a stack slot, created when absent.
UpvalueObject* luaF_findupval(lua_State* L, StkId level);
// Closes every open upvalue of a slot at or above `level`.
void luaF_close(lua_State* L, StkId level);
void luaF_freeproto(lua_State* L, FunctionProto* f);
void luaF_freeclosure(lua_State* L, Closure* c);
void luaF_freeupval(lua_State* L, UpvalueObject* uv);
// The name of the n-th local active at instruction pc, or null.
const char* luaF_getlocalname(const FunctionProto* f, int local_number, int pc);
