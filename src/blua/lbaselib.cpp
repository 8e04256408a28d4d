// The base library: the global functions and the coroutine table.
#include "blua/lbaselib.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "blua/lauxlib.h"
#include "blua/lstate.h"

// Implements the base functions and the coroutine table as host functions that take arguments from
// index 1 and return how many values on top are results. luaopen_base installs them, handing
// pairs, ipairs and newproxy what they need as upvalues. Both ways to resume a coroutine go
// through auxresume, which consults costatus and moves values between the two stacks. dofile
// depends on the host object set here in the global state; just the pointer is stored, so that
// object must outlive its use.
void lua_setdofilehost(lua_State* L, const DofileHost* host) { G(L)->dofilehost = host; }

namespace {

// Looks up the global "tostring" once per call, so a script's replacement takes effect. Writing by
// length prints embedded zeros too.
int luaB_print(lua_State* L) {
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, -1); // tostring
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t l;
    const char* s = lua_tolstring(L, -1, &l);
    if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) std::fputc('\t', stdout);
    std::fwrite(s, 1, l, stdout);
    lua_pop(L, 1);
  }
  std::fputc('\n', stdout);
  return 0;
}

// Reads s as an unsigned number in the base, with white space around it; its
// low 32 bits, or false when the text is not entirely such a number.
bool readInBase(const char* s, int base, lua_Number* out) {
  while (lisspace(static_cast<unsigned char>(*s))) s++;
  // Unsigned arithmetic wraps at 32 bits, which yields the low bits of a longer number. In base
  // 16, "ff" gives 15, then 15 * 16 + 15 = 255.
  uint32_t n = 0;
  bool any = false;
  for (;; s++) {
    int c = static_cast<unsigned char>(*s);
    // The | 0x20 folds upper case to lower, so 'F' gives 15. Other characters give base itself,
    // which ends the loop.
    int digit = lisdigit(c) ? c - '0' : lisalpha(c) ? (c | 0x20) - 'a' + 10 : base;
    if (digit >= base) break;
    n = n * uint32_t(base) + uint32_t(digit);
    any = true;
  }
  while (lisspace(static_cast<unsigned char>(*s))) s++;
  // Rejects text without digits or with something left over: "19" in base 8 stops at the 9.
  if (!any || *s != '\0') return false;
  *out = lua_Number(n);
  return true;
}

// Base 10 accepts what the API regards as a number, including numeric strings. Other bases insist
// on a string argument. Text that does not convert gives nil, not an error.
int luaB_tonumber(lua_State* L) {
  lua_Number base = luaL_optnumber(L, 2, 10);
  if (base == 10) {
    luaL_checkany(L, 1);
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
  } else {
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    luaL_argcheck(L, base >= 2 && base <= 36, 2, "base out of range");
    lua_Number n;
    // The length test refuses strings with embedded zeros, where readInBase would stop early and
    // take the first part for the whole.
    if (std::strlen(s) == l && readInBase(s, base, &n)) {
      lua_pushnumber(L, n);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

// Level 0 adds no position, and a value such as a table is raised unchanged. Cutting the stack to
// 1 puts the error value on top, where lua_error takes it.
int luaB_error(lua_State* L) {
  lua_Number level = luaL_optnumber(L, 2, 1);
  lua_settop(L, 1);
  if (lua_isstring(L, 1) && level > 0) { // the position of that level in front
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int luaB_getmetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  // Without that field nothing is pushed, and the real metatable already on top becomes the
  // result.
  luaL_getmetafield(L, 1, "__metatable"); // pushes the field when there is one
  return 1;
}

// The second argument must be given, since an absent one is neither nil nor a table here.
// lua_setmetatable pops it, leaving the first argument as the result.
int luaB_setmetatable(lua_State* L) {
  int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function argument 1 names: itself, or the function at a level.
void getfunc(lua_State* L, bool optional) {
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  // Anything but a function counts as a stack level, where 1 is the caller of the running library
  // function; optional lets it default to that.
  lua_Number level = optional ? luaL_optnumber(L, 1, 1) : luaL_checknumber(L, 1);
  luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
  lua_Debug ar;
  if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
  lua_getinfo(L, "f", &ar);
  // A tail call leaves a level with no function to return, which shows up as nil.
  if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

int luaB_getfenv(lua_State* L) {
  getfunc(L, true);
  if (lua_iscfunction(L, -1)) lua_pushvalue(L, LUA_GLOBALSINDEX); // the thread's globals
  else lua_getfenv(L, -1);
  return 1;
}

int luaB_setfenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  getfunc(L, false);
  lua_pushvalue(L, 2);
  // Level 0 sets the environment of the thread, not of a function. The thread must lie below the
  // table, because lua_setfenv takes the table from the top.
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0) { // the running thread's globals
    lua_pushthread(L);
    lua_insert(L, -2);
    lua_setfenv(L, -2);
    return 0;
  }
  // The function is at -2 and the table on top. Host functions are refused before any change; on
  // success the table is popped and the function is the result.
  if (lua_iscfunction(L, -2) || lua_setfenv(L, -2) == 0)
    luaL_error(L, "'setfenv' cannot change environment of given object");
  return 1;
}

int luaB_rawequal(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

// Cutting the stack to 2 puts the key on top, where lua_rawget replaces it with the value.
int luaB_rawget(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

// lua_rawset pops key and value, so the table is what remains to return.
int luaB_rawset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 1;
}

int luaB_gcinfo(lua_State* L) {
  lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0));
  return 1;
}

int luaB_collectgarbage(lua_State* L) {
  static const char* const opts[] = {"stop", "restart",  "collect",    "count",
                                     "step", "setpause", "setstepmul", nullptr};
  // Keep this in the order of opts, whose index selects the entry: "count" is at 3, as is
  // LUA_GCCOUNT.
  static const int optsnum[] = {LUA_GCSTOP, LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                                LUA_GCSTEP, LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
  int o = luaL_checkoption(L, 1, "collect", opts);
  lua_Number ex = luaL_optnumber(L, 2, 0);
  int res = lua_gc(L, optsnum[o], ex);
  if (optsnum[o] == LUA_GCSTEP) lua_pushboolean(L, res);
  else lua_pushnumber(L, res); // "count" is in whole kilobytes
  return 1;
}

int luaB_type(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, luaL_typename(L, 1));
  return 1;
}

int luaB_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Fills in nil for an absent key, which starts the traversal.
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

// Returns the triple a generic for loop expects: iterator, table and the starting key nil.
int luaB_pairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushvalue(L, lua_upvalueindex(1)); // next
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

// Steps from index i to i + 1, so the initial 0 from luaB_ipairs reads t[1]. The first nil element
// ends the loop by returning no values.
int ipairsaux(lua_State* L) {
  lua_Number i = luaL_checknumber(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  i = luai_numadd(i, 1);
  lua_pushnumber(L, i);
  lua_rawgeti(L, 1, i);
  return lua_isnil(L, -1) ? 0 : 2;
}

int luaB_ipairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushvalue(L, lua_upvalueindex(1)); // the iterator
  lua_pushvalue(L, 1);
  lua_pushnumber(L, 0);
  return 3;
}

int luaB_dofile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // Noted before the script runs, so that the values it leaves above this point can be counted as
  // results.
  int top = lua_gettop(L);
  const DofileHost* host = G(L)->dofilehost;
  if (!host || !host->lastArchiveIsPk3()) return luaL_error(L, "dofile() only works with PK3 files");
  char fullName[256];
  std::snprintf(fullName, sizeof fullName, "Lua/%s", name);
  if (!host->runScript(L, fullName)) return luaL_error(L, "can't find script '%s'", fullName);
  return lua_gettop(L) - top;
}

// On success hands back all its arguments. The message goes through "%s", so percent signs in it
// are not taken as formats.
int luaB_assert(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  return lua_gettop(L);
}

int luaB_unpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int64_t i = luaL_optnumber(L, 2, 1);
  int64_t e = lua_isnoneornil(L, 3) ? int64_t(lua_objlen(L, 1)) : int64_t(luaL_checknumber(L, 3));
  if (i > e) return 0;
  // The count is taken in 64 bits: a range from 1 to 2147483647 gives INT_MAX and is refused here,
  // before the narrowing to int.
  int64_t n = e - i + 1;
  if (n >= INT_MAX || !lua_checkstack(L, int(n))) return luaL_error(L, "too many results to unpack");
  for (int64_t k = i; k <= e; k++) lua_rawgeti(L, 1, int(k));
  return int(n);
}

// n counts the selector too. With arguments -1, a, b, c, n is 4 and i becomes 3, so one value, c,
// is returned. An index past the end is clamped to n and returns nothing, while a negative one
// reaching too far fails the check.
int luaB_select(lua_State* L) {
  int n = lua_gettop(L);
  if (lua_type(L, 1) == LUA_TSTRING && *lua_tostring(L, 1) == '#') {
    lua_pushnumber(L, n - 1);
    return 1;
  }
  int64_t i = luaL_checknumber(L, 1);
  if (i < 0) i = n + i;
  else if (i > n) i = n;
  luaL_argcheck(L, i >= 1, 1, "index out of range");
  return n - int(i);
}

// Function and arguments already lie in call order. The status is slid below the results, or below
// the single error value on failure.
int luaB_pcall(lua_State* L) {
  luaL_checkany(L, 1);
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

// The handler must sit at a fixed index below the function, and index 1 serves. Its slot then
// takes the status, directly ahead of the results. Arguments beyond the second are dropped.
int luaB_xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_insert(L, 1); // the handler below the function
  int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

// A "__tostring" metamethod comes first, and its result is returned whatever its type; luaB_print
// makes its own check.
int luaB_tostring(lua_State* L) {
  luaL_checkany(L, 1);
  if (luaL_callmeta(L, 1, "__tostring")) return 1;
  switch (lua_type(L, 1)) {
  case LUA_TNUMBER: lua_pushstring(L, lua_tostring(L, 1)); break;
  case LUA_TSTRING: lua_pushvalue(L, 1); break;
  case LUA_TBOOLEAN: lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false"); break;
  case LUA_TNIL: lua_pushstring(L, "nil"); break;
  default: lua_pushfstring(L, "%s: %p", luaL_typename(L, 1), lua_topointer(L, 1)); break;
  }
  return 1;
}

// Creates an empty userdata at index 2. False or nil gives it no metatable, true a fresh one, and
// an existing proxy shares its own.
int luaB_newproxy(lua_State* L) {
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  if (!lua_toboolean(L, 1)) return 1; // no metatable
  if (lua_type(L, 1) == LUA_TBOOLEAN) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    // Consumes the copy and the true, leaving the metatable on top for lua_setmetatable.
    lua_rawset(L, lua_upvalueindex(1)); // recorded as a proxy metatable
  } else {
    bool validproxy = false;
    if (lua_getmetatable(L, 1)) {
      // Just metatables recorded by this function are found here, so other userdata cannot lend
      // theirs.
      lua_rawget(L, lua_upvalueindex(1));
      validproxy = lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
    luaL_argcheck(L, validproxy, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, 2);
  return 1;
}

const luaL_Reg base_funcs[] = {{"assert", luaB_assert},
                               {"collectgarbage", luaB_collectgarbage},
                               {"dofile", luaB_dofile},
                               {"error", luaB_error},
                               {"gcinfo", luaB_gcinfo},
                               {"getfenv", luaB_getfenv},
                               {"getmetatable", luaB_getmetatable},
                               {"next", luaB_next},
                               {"pcall", luaB_pcall},
                               {"print", luaB_print},
                               {"rawequal", luaB_rawequal},
                               {"rawget", luaB_rawget},
                               {"rawset", luaB_rawset},
                               {"select", luaB_select},
                               {"setfenv", luaB_setfenv},
                               {"setmetatable", luaB_setmetatable},
                               {"tonumber", luaB_tonumber},
                               {"tostring", luaB_tostring},
                               {"type", luaB_type},
                               {"unpack", luaB_unpack},
                               {"xpcall", luaB_xpcall},
                               {nullptr, nullptr}};

// --- coroutines ---------------------------------------------------------------

enum class CoStatus { running, suspended, normal, dead };
// Indexed by CoStatus, so the two orders must agree.
const char* const statnames[] = {"running", "suspended", "normal", "dead"};

// Status 0 covers three cases: active frames mean it resumed another coroutine, an empty stack
// means it finished, and otherwise its function still waits to start. This works because auxresume
// moves all the results off a finished coroutine.
CoStatus costatus(lua_State* L, lua_State* co) {
  if (L == co) return CoStatus::running;
  switch (lua_status(co)) {
  case LUA_YIELD: return CoStatus::suspended;
  case 0: {
    lua_Debug ar;
    if (lua_getstack(co, 0, &ar) > 0) return CoStatus::normal; // it resumed another
    if (lua_gettop(co) == 0) return CoStatus::dead;
    return CoStatus::suspended; // not started yet
  }
  default: return CoStatus::dead; // it failed
  }
}

int luaB_costatus(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  lua_pushstring(L, statnames[int(costatus(L, co))]);
  return 1;
}

// Resumes co with narg values from L's top; returns the count of values it
// moved back, or -1 with the error value on L's top.
int auxresume(lua_State* L, lua_State* co, int narg) {
  // Read before the arguments move, since costatus looks at how many values co holds.
  CoStatus status = costatus(L, co);
  if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
  if (status != CoStatus::suspended) {
    lua_pushfstring(L, "cannot resume %s coroutine", statnames[int(status)]);
    return -1;
  }
  lua_xmove(L, co, narg);
  lua_setlevel(L, co);
  int result = lua_resume(co, narg);
  if (result == 0 || result == LUA_YIELD) {
    int nres = lua_gettop(co);
    // The extra slot is for the boolean that luaB_coresume pushes on top of the results.
    if (!lua_checkstack(L, nres + 1)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, nres);
    return nres;
  }
  lua_xmove(co, L, 1); // the error value
  return -1;
}

int luaB_coresume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  int r = auxresume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  // With r = 2 the insertion at -3 puts true below both results, and 3 values are returned.
  lua_insert(L, -(r + 1));
  return r + 1;
}

// The coroutine is an upvalue, so the whole stack is arguments. Failure is raised again in the
// caller rather than returned as false, and a value that is not a string travels unchanged.
int auxwrap(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  int r = auxresume(L, co, lua_gettop(L));
  if (r < 0) {
    if (lua_isstring(L, -1)) { // the caller's position in front
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    lua_error(L);
  }
  return r;
}

// Moving the function onto the new thread's stack is what marks it as suspended for costatus. The
// thread itself stays on top of L as the result.
int luaB_cocreate(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* NL = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, NL, 1);
  return 1;
}

// luaB_cocreate leaves the thread on top, and the closure captures it as the upvalue auxwrap
// reads.
int luaB_cowrap(lua_State* L) {
  luaB_cocreate(L);
  lua_pushcclosure(L, auxwrap, 1);
  return 1;
}

int luaB_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

// For the main thread, nil is pushed above the thread and becomes the single result.
int luaB_corunning(lua_State* L) {
  if (lua_pushthread(L)) lua_pushnil(L); // the main thread
  return 1;
}

const luaL_Reg co_funcs[] = {{"create", luaB_cocreate},   {"resume", luaB_coresume},
                             {"running", luaB_corunning}, {"status", luaB_costatus},
                             {"wrap", luaB_cowrap},       {"yield", luaB_yield},
                             {nullptr, nullptr}};

// A global closure over one host function upvalue.
void auxopen(lua_State* L, const char* name, lua_CFunction f, lua_CFunction u) {
  lua_pushcfunction(L, u);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, -2, name);
}

// "_G" must be set before luaL_register, so that looking up that name finds the globals themselves
// instead of creating a new table. The globals table then stays on top, as auxopen requires.
void base_open(lua_State* L) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setglobal(L, "_G");
  luaL_register(L, "_G", base_funcs);
  lua_pushstring(L, "Lua 5.1");
  lua_setglobal(L, "_VERSION");
  auxopen(L, "ipairs", luaB_ipairs, ipairsaux);
  auxopen(L, "pairs", luaB_pairs, luaB_next);
  lua_createtable(L, 0, 1); // the weak table of proxy metatables
  // The table serves as its own metatable. Its "__mode" of "kv" makes the entries weak, so a
  // recorded metatable can be collected once no proxy uses it.
  lua_pushvalue(L, -1);
  lua_setmetatable(L, -2);
  lua_pushstring(L, "kv");
  lua_setfield(L, -2, "__mode");
  lua_pushcclosure(L, luaB_newproxy, 1);
  lua_setglobal(L, "newproxy");
}

} // namespace

// Two results: the globals table left by base_open and the coroutine table.
int luaopen_base(lua_State* L) {
  base_open(L);
  luaL_register(L, "coroutine", co_funcs);
  return 2;
}
