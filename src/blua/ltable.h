// Tables: an array part for keys 1..n and a hash part of chained nodes.
#pragma once

#include "blua/lobject.h"

inline constexpr int MAXBITS = 26;
inline constexpr int MAXASIZE = 1 << MAXBITS;

inline TableNode* gnode(const TableObject* t, int i) { return &t->node[i]; }
inline int sizenode(const TableObject* t) { return 1 << t->lsizenode; }
// True for the shared, read-only node of tables without a hash part.
bool isdummynode(const TableNode* n);

TableObject* luaH_new(lua_State* L, int narray, int nhash);
void luaH_free(lua_State* L, TableObject* t);

const TaggedValue* luaH_get(TableObject* t, const TaggedValue* key);
const TaggedValue* luaH_getstr(TableObject* t, StringObject* key);
// Writable slots; the entry is created (value nil) when absent.
TaggedValue* luaH_set(lua_State* L, TableObject* t, const TaggedValue* key);
TaggedValue* luaH_setstr(lua_State* L, TableObject* t, StringObject* key);

// Integer keys outside the array part.
const TaggedValue* luaH_getnum_hash(TableObject* t, int key);
TaggedValue* luaH_setnum_hash(lua_State* L, TableObject* t, int key);

inline bool inarray(const TableObject* t, int key) { return unsigned(key) - 1u < unsigned(t->sizearray); }
inline const TaggedValue* luaH_getnum(TableObject* t, int key) {
  return inarray(t, key) ? &t->array[key - 1] : luaH_getnum_hash(t, key);
}
inline TaggedValue* luaH_setnum(lua_State* L, TableObject* t, int key) {
  return inarray(t, key) ? &t->array[key - 1] : luaH_setnum_hash(L, t, key);
}

// Replaces the key at `key` by the next one and puts its value at key + 1;
// 0 at the end.
int luaH_next(lua_State* L, TableObject* t, StkId key);
int luaH_getn(TableObject* t);
void luaH_resizearray(lua_State* L, TableObject* t, int nasize);

// The main position of a key (exposed for tests of the node layout).
TableNode* luaH_mainposition(const TableObject* t, const TaggedValue* key);
