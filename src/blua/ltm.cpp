/*
 * Finds metamethod handlers by event name in a metatable. luaT_init must run first, since the
 * lookups use the strings it puts in tmname. The gfasttm path remembers missing handlers as bits
 * in the metatable's absentFlags, while luaT_gettmbyobj does not use that cache.
 */
#include "blua/ltm.h"

#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

// Indexed by type tag from LUA_TNIL up, so the order must match the tags.
const char* const luaT_typenames[] = {"nil",      "boolean",  "userdata", "number", "string", "table",
                                      "function", "userdata", "thread",   "proto",  "upval"};

void luaT_init(lua_State* L) {
  static const char* const eventnames[TM_N] = {
      "__index",   "__newindex", "__usedindex", "__gc",  "__mode", "__eq",  "__add", "__sub",    "__mul",
      "__div",     "__mod",      "__pow",       "__unm", "__len",  "__lt",  "__le",  "__concat", "__call",
      "__strhook", "__and",      "__or",        "__xor", "__shl",  "__shr", "__not"};
  for (int i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = luaS_new(L, eventnames[i]);
    luaS_fix(G(L)->tmname[i]);
  }
}

const TaggedValue* luaT_gettm(TableObject* events, TMS event, StringObject* ename) {
  const TaggedValue* tm = luaH_getstr(events, ename);
  if (ttisnil(tm)) {
    // For TM_EQ, event 5, this sets the bit 32.
    events->absentFlags |= lu_byte(1u << event);
    return nullptr;
  }
  return tm;
}

const TaggedValue* luaT_gettmbyobj(lua_State* L, const TaggedValue* o, TMS event) {
  TableObject* mt;
  switch (ttype(o)) {
  case LUA_TTABLE: mt = hvalue(o)->metatable; break;
  case LUA_TUSERDATA: mt = rawuvalue(o)->metatable; break;
  // Values of the other types share one metatable per type.
  default: mt = G(L)->mt[ttype(o)];
  }
  return mt ? luaH_getstr(mt, G(L)->tmname[event]) : luaO_nilobject;
}

const TaggedValue* gfasttm(GlobalState* g, TableObject* et, TMS event) {
  if (et == nullptr || (et->absentFlags & (1u << event))) return nullptr;
  return luaT_gettm(et, event, g->tmname[event]);
}

const TaggedValue* fasttm(lua_State* L, TableObject* et, TMS event) { return gfasttm(G(L), et, event); }
