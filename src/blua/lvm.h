// The instruction loop and the meaning of values for the operators.
#pragma once

#include "blua/lobject.h"

// The number itself, the converted number stored in `n` for a convertible
// string, or null.
const TaggedValue* luaV_tonumber(const TaggedValue* obj, TaggedValue* n);
// Replaces a number in a slot by its text; false for other values.
bool luaV_tostring(lua_State* L, StkId obj);
bool luaV_lessthan(lua_State* L, const TaggedValue* l, const TaggedValue* r);
bool luaV_equalval(lua_State* L, const TaggedValue* t1, const TaggedValue* t2);
void luaV_gettable(lua_State* L, const TaggedValue* t, TaggedValue* key, StkId val);
void luaV_settable(lua_State* L, const TaggedValue* t, TaggedValue* key, StkId val);
void luaV_concat(lua_State* L, int total, int last);
void luaV_execute(lua_State* L, int nexeccalls);

inline bool tostring(lua_State* L, StkId o) { return ttisstring(o) || luaV_tostring(L, o); }
inline bool equalobj(lua_State* L, const TaggedValue* a, const TaggedValue* b) {
  return ttype(a) == ttype(b) && luaV_equalval(L, a, b);
}
