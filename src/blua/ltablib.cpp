// The table library. Every loop charges its steps to the count hook
// (luaD_charge), so a host's instruction budget bounds it.
#include <cstddef>

#include "blua/lauxlib.h"
#include "blua/ldo.h"

namespace {

int aux_getn(lua_State* L, int n) {
  luaL_checktype(L, n, LUA_TTABLE);
  return int(lua_objlen(L, n));
}

int foreachi(lua_State* L) {
  int n = aux_getn(L, 1);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  for (int i = 1; i <= n; i++) {
    luaD_charge(L, 1);
    lua_pushvalue(L, 2);
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int foreach (lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushnil(L); // first key
  while (lua_next(L, 1)) {
    luaD_charge(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3); // key
    lua_pushvalue(L, -3); // value
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2); // the result and the value
  }
  return 0;
}

int maxn(lua_State* L) {
  lua_Number max = 0;
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    luaD_charge(L, 1);
    lua_pop(L, 1); // the value
    if (lua_type(L, -1) == LUA_TNUMBER) {
      lua_Number v = lua_tonumber(L, -1);
      if (v > max) max = v;
    }
  }
  lua_pushnumber(L, max);
  return 1;
}

int getn(lua_State* L) {
  lua_pushnumber(L, aux_getn(L, 1));
  return 1;
}

int setn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  return luaL_error(L, "'setn' is obsolete");
}

int tinsert(lua_State* L) {
  int e = aux_getn(L, 1) + 1; // first empty element
  int pos;
  switch (lua_gettop(L)) {
  case 2: pos = e; break;
  case 3: {
    pos = luaL_checknumber(L, 2);
    if (pos > e) e = pos;           // the list grows to the position
    for (int i = e; i > pos; i--) { // move up the elements
      luaD_charge(L, 1);
      lua_rawgeti(L, 1, i - 1);
      lua_rawseti(L, 1, i);
    }
    break;
  }
  default: return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_rawseti(L, 1, pos);
  return 0;
}

int tremove(lua_State* L) {
  int e = aux_getn(L, 1);
  int pos = luaL_optnumber(L, 2, e);
  if (!(1 <= pos && pos <= e)) return 0; // nothing to remove
  lua_rawgeti(L, 1, pos);
  for (; pos < e; pos++) {
    luaD_charge(L, 1);
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, e);
  return 1;
}

void addfield(lua_State* L, luaL_Buffer* b, int i) {
  luaD_charge(L, 1);
  lua_rawgeti(L, 1, i);
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1), i);
  luaL_addvalue(b);
}

int tconcat(lua_State* L) {
  luaL_Buffer b;
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  luaL_checktype(L, 1, LUA_TTABLE);
  int i = luaL_optnumber(L, 3, 1);
  int last = lua_isnoneornil(L, 4) ? int(lua_objlen(L, 1)) : luaL_checknumber(L, 4);
  luaL_buffinit(L, &b);
  for (; i < last; i++) {
    addfield(L, &b, i);
    luaL_addlstring(&b, sep, lsep);
  }
  if (i == last) addfield(L, &b, i); // the last element, without a separator
  luaL_pushresult(&b);
  return 1;
}

// --- sort ------------------------------------------------------------------

void set2(lua_State* L, int i, int j) {
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

// a < b, by the comparator (its result's truth) or the language's <.
bool sort_comp(lua_State* L, int a, int b) {
  luaD_charge(L, 1);
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, a - 1); // -1 to compensate the function
    lua_pushvalue(L, b - 2); // -2 to compensate the function and a
    lua_call(L, 2, 1);
    bool res = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return res;
  }
  return lua_lessthan(L, a, b);
}

void auxsort(lua_State* L, int l, int u) {
  while (l < u) {
    lua_rawgeti(L, 1, l);
    lua_rawgeti(L, 1, u);
    if (sort_comp(L, -1, -2)) set2(L, l, u); // a[u] < a[l]: swap
    else lua_pop(L, 2);
    if (u - l == 1) break;
    int i = (l + u) / 2;
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 1, l);
    if (sort_comp(L, -2, -1)) { // a[i] < a[l]
      set2(L, i, l);
    } else {
      lua_pop(L, 1); // a[l]
      lua_rawgeti(L, 1, u);
      if (sort_comp(L, -1, -2)) set2(L, i, u); // a[u] < a[i]
      else lua_pop(L, 2);
    }
    if (u - l == 2) break;
    lua_rawgeti(L, 1, i); // the pivot P
    lua_pushvalue(L, -1);
    lua_rawgeti(L, 1, u - 1);
    set2(L, i, u - 1); // a[i] = a[u-1], a[u-1] = P
    // Invariant: a[l..i] <= P <= a[j..u]; i is raised before each test.
    i = l;
    int j = u - 1;
    for (;;) {
      while (lua_rawgeti(L, 1, ++i), sort_comp(L, -1, -2)) {
        if (i > u) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      while (lua_rawgeti(L, 1, --j), sort_comp(L, -3, -1)) {
        if (j < l) luaL_error(L, "invalid order function for sorting");
        lua_pop(L, 1);
      }
      if (j < i) {
        lua_pop(L, 3); // P, a[i], a[j]
        break;
      }
      set2(L, i, j);
    }
    lua_rawgeti(L, 1, u - 1);
    lua_rawgeti(L, 1, i);
    set2(L, u - 1, i); // swap a[u-1] and a[i]
    // Sort the smaller part by recursion, the larger by the loop.
    if (i - l < u - i) {
      j = l;
      i = i - 1;
      l = i + 2;
    } else {
      j = i + 1;
      i = u;
      u = j - 2;
    }
    auxsort(L, j, i);
  }
}

int sort(lua_State* L) {
  int n = aux_getn(L, 1);
  luaL_checkstack(L, 40, ""); // room for the recursion
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2); // the comparator, possibly nil
  auxsort(L, 1, n);
  return 0;
}

const luaL_Reg tab_funcs[] = {
    {"concat", tconcat}, {"foreach", foreach}, {"foreachi", foreachi}, {"getn", getn}, {"maxn", maxn},
    {"insert", tinsert}, {"remove", tremove},  {"setn", setn},         {"sort", sort}, {nullptr, nullptr}};

} // namespace

int luaopen_table(lua_State* L) {
  luaL_register(L, "table", tab_funcs);
  return 1;
}
