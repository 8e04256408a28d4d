// Metamethod events.
#pragma once

#include "blua/lobject.h"

// Event order: the index into the event names and the bit of absentFlags.
enum TMS {
  TM_INDEX,
  TM_NEWINDEX,
  TM_USEDINDEX,
  TM_GC,
  TM_MODE,
  TM_EQ, // last event with a fast-access cache
  TM_ADD,
  TM_SUB,
  TM_MUL,
  TM_DIV,
  TM_MOD,
  TM_POW,
  TM_UNM,
  TM_LEN,
  TM_LT,
  TM_LE,
  TM_CONCAT,
  TM_CALL,
  TM_STRHOOK,
  TM_AND,
  TM_OR,
  TM_XOR,
  TM_SHL,
  TM_SHR,
  TM_NOT,
  TM_N
};

struct GlobalState;

extern const char* const luaT_typenames[];

void luaT_init(lua_State* L);
// The handler of a fast-access event on a metatable, or null; remembers an
// absent handler in the metatable's absentFlags.
const TaggedValue* luaT_gettm(TableObject* events, TMS event, StringObject* ename);
// The handler of `event` for any value, or a nil value.
const TaggedValue* luaT_gettmbyobj(lua_State* L, const TaggedValue* o, TMS event);

// Fast access for events 0 to 5 on a known (possibly absent) metatable.
const TaggedValue* gfasttm(GlobalState* g, TableObject* et, TMS event);
const TaggedValue* fasttm(lua_State* L, TableObject* et, TMS event);
