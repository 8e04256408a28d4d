/*
 * Builds the auxiliary layer on the stack API: argument checks, library tables, a string buffer,
 * references and chunk loading. The checks read the argument first and, when it does not fit,
 * raise through luaL_argerror and luaL_error, which unwind instead of returning. The buffer keeps
 * finished pieces on the Lua stack, so code between luaL_buffinit and luaL_pushresult must leave
 * the stack as it found it. References live in a caller's table, whose released slots form a
 * linked list. Loading hands lua_load a reader callback with its state.
 */
#include "blua/lauxlib.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int FREELIST_REF = 0; // slot 0 heads the free list of references

// Fixes a top-relative index before further pushes shift it: with 5 values, -1 becomes 5 - 1 + 1 =
// 5. Positive indices and pseudo-indices pass unchanged.
int abs_index(lua_State* L, int i) { return (i > 0 || i <= LUA_REGISTRYINDEX) ? i : lua_gettop(L) + i + 1; }

} // namespace

// Level 0 is the running function, and "n" asks how it was called. In a method call the receiver
// is argument 1, so narg 2 is reported as #1 and narg 1 as a bad self.
int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar))
    return luaL_error(L, "bad argument #%d (%s)", narg, extramsg); // no running function
  lua_getinfo(L, "n", &ar);
  if (std::strcmp(ar.namewhat, "method") == 0) {
    narg--; // the receiver does not count
    if (narg == 0) return luaL_error(L, "calling '%s' on bad self (%s)", ar.name, extramsg);
  }
  if (ar.name == nullptr) ar.name = "?";
  return luaL_error(L, "bad argument #%d to '%s' (%s)", narg, ar.name, extramsg);
}

// The message stays on the stack, which keeps its text alive while luaL_argerror formats it.
int luaL_typerror(lua_State* L, int narg, const char* tname) {
  const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, luaL_typename(L, narg));
  return luaL_argerror(L, narg, msg);
}

namespace {

[[noreturn]] void tag_error(lua_State* L, int narg, int tag) {
  luaL_typerror(L, narg, lua_typename(L, tag));
  std::abort(); // not reached: the error unwinds
}

} // namespace

// Pushes exactly one string on each path, empty when no line is known, so callers can concatenate
// without testing.
void luaL_where(lua_State* L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushstring(L, "");
}

// The position goes on the stack before the message, so the concatenation yields "file:line:
// message". Level 1 is the caller of the running function. The int result just lets callers write
// "return luaL_error(...)".
int luaL_error(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

// Returns the index of the match in lst, which must end with a null pointer. A null def makes the
// argument mandatory.
int luaL_checkoption(lua_State* L, int narg, const char* def, const char* const lst[]) {
  const char* name = def ? luaL_optstring(L, narg, def) : luaL_checkstring(L, narg);
  for (int i = 0; lst[i]; i++)
    if (std::strcmp(lst[i], name) == 0) return i;
  return luaL_argerror(L, narg, lua_pushfstring(L, "invalid option '%s'", name));
}

// Leaves one value on the stack either way: the one already registered with result 0, or the new
// table with result 1.
int luaL_newmetatable(lua_State* L, const char* tname) {
  lua_getfield(L, LUA_REGISTRYINDEX, tname);
  if (!lua_isnil(L, -1)) return 0; // the name is taken
  lua_pop(L, 1);
  lua_newtable(L);
  // lua_setfield pops this copy, so the original remains for the caller.
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, tname);
  return 1;
}

// The type test is identity: the value's metatable must be the very object registered under tname.
// Values left on the stack by a mismatch do not matter, since the error unwinds.
void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
  void* p = lua_touserdata(L, ud);
  if (p != nullptr && lua_getmetatable(L, ud)) {
    lua_getfield(L, LUA_REGISTRYINDEX, tname);
    if (lua_rawequal(L, -1, -2)) {
      lua_pop(L, 2);
      return p;
    }
  }
  luaL_typerror(L, ud, tname);
  return nullptr;
}

void luaL_checkstack(lua_State* L, int space, const char* mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t) {
  if (lua_type(L, narg) != t) tag_error(L, narg, t);
}

// An explicit nil passes; just an absent argument fails.
void luaL_checkany(lua_State* L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
  const char* s = lua_tolstring(L, narg, len);
  if (!s) tag_error(L, narg, LUA_TSTRING);
  return s;
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? std::strlen(def) : 0;
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
  lua_Number d = lua_tonumber(L, narg);
  // lua_tonumber gives 0 both for a real 0 and for a value that is no number, so the second test
  // is needed for 0 alone.
  if (d == 0 && !lua_isnumber(L, narg)) tag_error(L, narg, LUA_TNUMBER);
  return d;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) {
  return lua_isnoneornil(L, narg) ? def : luaL_checknumber(L, narg);
}

// Pushes the field and returns 1, or pushes nothing and returns 0. The raw read keeps the
// metatable's own metamethods out.
int luaL_getmetafield(lua_State* L, int obj, const char* event) {
  if (!lua_getmetatable(L, obj)) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return 0;
  }
  lua_remove(L, -2); // the metatable
  return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* event) {
  // Once the metafield is pushed, an obj of -1 would name that field instead of the object.
  obj = abs_index(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

void luaL_register(lua_State* L, const char* libname, const luaL_Reg* l) { luaI_openlib(L, libname, l, 0); }

// Expects nup upvalues on top and, when libname is null, the target table right below them. On
// return the upvalues are gone and the table is on top.
void luaI_openlib(lua_State* L, const char* libname, const luaL_Reg* l, int nup) {
  if (libname) {
    int size = 0;
    // The count becomes the size hint for a newly created library table.
    for (const luaL_Reg* r = l; r->name; r++) size++;
    luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 1);
    lua_getfield(L, -1, libname); // _LOADED[libname]
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      if (luaL_findtable(L, LUA_GLOBALSINDEX, libname, size) != nullptr)
        luaL_error(L, "name conflict for module '%s'", libname);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, libname); // _LOADED[libname] = new table
    }
    lua_remove(L, -2);         // _LOADED
    lua_insert(L, -(nup + 1)); // the table goes below the upvalues
  }
  for (; l->name; l++) {
    // The index stays fixed because each push shifts the window: with u1 u2 on top, -2 reads u1,
    // then u2.
    for (int i = 0; i < nup; i++) lua_pushvalue(L, -nup); // copy the upvalues
    lua_pushcclosure(L, l->func, nup);
    // lua_pushcclosure has consumed the copies, so below the closure lie the nup originals and
    // then the table.
    lua_setfield(L, -(nup + 2), l->name);
  }
  lua_pop(L, nup);
}

// Walks a dotted path such as "a.b" from the table at idx, creating missing tables. Success
// returns null with the last table pushed; a non-table in the way returns the rest of the path
// from that part, with nothing pushed.
const char* luaL_findtable(lua_State* L, int idx, const char* fname, int szhint) {
  lua_pushvalue(L, idx);
  const char* e;
  do {
    e = std::strchr(fname, '.');
    if (e == nullptr) e = fname + std::strlen(fname);
    lua_pushlstring(L, fname, size_t(e - fname));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) { // no such field: create it
      lua_pop(L, 1);
      // A table in mid-path is sized for the one entry that follows; the last gets the caller's
      // hint.
      lua_createtable(L, 0, (*e == '.' ? 1 : szhint));
      lua_pushlstring(L, fname, size_t(e - fname));
      lua_pushvalue(L, -2);
      // The stack holds previous table, new table, key and copy, hence -4; the new table stays on
      // top.
      lua_settable(L, -4);
    } else if (!lua_istable(L, -1)) { // a value in the way
      lua_pop(L, 2);
      return fname;
    }
    lua_remove(L, -2); // the previous table
    fname = e + 1;
  } while (*e == '.');
  return nullptr;
}

// Replaces matches left to right without rescanning the inserted text: "aaa" with p "aa" gives r
// followed by "a". p must not be empty, since the scan advances by its length. The returned
// pointer belongs to the string left on the stack.
const char* luaL_gsub(lua_State* L, const char* s, const char* p, const char* r) {
  size_t l = std::strlen(p);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  const char* wild;
  while ((wild = std::strstr(s, p)) != nullptr) {
    luaL_addlstring(&b, s, size_t(wild - s));
    luaL_addstring(&b, r);
    s = wild + l;
  }
  luaL_addstring(&b, s);
  luaL_pushresult(&b);
  return lua_tostring(L, -1);
}

// --- the string buffer -----------------------------------------------------

namespace {

constexpr int LIMIT = LUA_MINSTACK / 2;

size_t bufflen(const luaL_Buffer* B) { return size_t(B->p - B->buffer); }
size_t bufffree(const luaL_Buffer* B) { return LUAL_BUFFERSIZE - bufflen(B); }

// Moves the area's text to the stack as one piece. An empty area pushes nothing, which keeps lvl
// equal to the pieces really there.
bool emptybuffer(luaL_Buffer* B) {
  size_t l = bufflen(B);
  if (l == 0) return false;
  lua_pushlstring(B->L, B->buffer, l);
  B->p = B->buffer;
  B->lvl++;
  return true;
}

// Joins top pieces while their total exceeds the next one below, or while too many remain. With
// LIMIT above 3, sizes 1000, 300, 400 from the bottom become 1000, 700: 400 > 300 joins, 700 >
// 1000 does not, and lvl goes from 3 to 2. Large pieces are thus recopied rarely.
void adjuststack(luaL_Buffer* B) {
  if (B->lvl > 1) {
    lua_State* L = B->L;
    int toget = 1; // pieces to join
    size_t toplen = lua_objlen(L, -1);
    do {
      size_t l = lua_objlen(L, -(toget + 1));
      if (B->lvl - toget + 1 >= LIMIT || toplen > l) {
        toplen += l;
        toget++;
      } else {
        break;
      }
    } while (toget < B->lvl);
    lua_concat(L, toget);
    B->lvl = B->lvl - toget + 1;
  }
}

} // namespace

char* luaL_prepbuffer(luaL_Buffer* B) {
  if (emptybuffer(B)) adjuststack(B);
  return B->buffer;
}

void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l) {
  while (l--) luaL_addchar(B, *s++);
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, std::strlen(s)); }

// With no pieces at all, lua_concat of 0 values pushes the empty string, so a result is there in
// that case too.
void luaL_pushresult(luaL_Buffer* B) {
  emptybuffer(B);
  lua_concat(B->L, B->lvl);
  B->lvl = 1;
}

// Takes the value on top of the stack, above the pieces, and either copies it into the area or
// keeps it as a piece itself.
void luaL_addvalue(luaL_Buffer* B) {
  lua_State* L = B->L;
  size_t vl;
  const char* s = lua_tolstring(L, -1, &vl);
  if (vl <= bufffree(B)) { // it fits into the area
    std::memcpy(B->p, s, vl);
    B->p += vl;
    lua_pop(L, 1);
  } else {
    // The area holds earlier text, so it must lie under the value to keep the order.
    if (emptybuffer(B)) lua_insert(L, -2); // the area goes below the value
    B->lvl++;
    adjuststack(B);
  }
}

void luaL_buffinit(lua_State* L, luaL_Buffer* B) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
}

// --- references ------------------------------------------------------------

int luaL_ref(lua_State* L, int t) {
  // Pops the top value into a slot of t. After releasing 2 and then 3, t[0] is 3 and t[3] is 2, so
  // the next references are 3, then 2.
  t = abs_index(L, t);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL;
  }
  lua_rawgeti(L, t, FREELIST_REF);
  int ref = int(lua_tonumber(L, -1));
  lua_pop(L, 1);
  if (ref != 0) { // a released reference
    lua_rawgeti(L, t, ref);
    lua_rawseti(L, t, FREELIST_REF);
  } else {
    // No slot is free, so the one after the last is taken; slot 0 does not count in the length.
    ref = int(lua_objlen(L, t)) + 1;
  }
  lua_rawseti(L, t, ref);
  return ref;
}

// Negative references, such as LUA_REFNIL, are ignored. Release a reference once: a repeat would
// set t[ref] = ref and make the list circular.
void luaL_unref(lua_State* L, int t, int ref) {
  if (ref >= 0) {
    t = abs_index(L, t);
    lua_rawgeti(L, t, FREELIST_REF);
    lua_rawseti(L, t, ref); // t[ref] = old head
    lua_pushnumber(L, ref);
    lua_rawseti(L, t, FREELIST_REF);
  }
}

// --- loading ---------------------------------------------------------------

namespace {

struct LoadF {
  int extraline;
  FILE* f;
  char buff[LUAL_BUFFERSIZE];
};

// Delivers a newline first when a line was skipped, so that reported line numbers match the file,
// then blocks until the end.
const char* getF(lua_State*, void* ud, size_t* size) {
  auto* lf = static_cast<LoadF*>(ud);
  if (lf->extraline) {
    lf->extraline = 0;
    *size = 1;
    return "\n";
  }
  if (std::feof(lf->f)) return nullptr;
  *size = std::fread(lf->buff, 1, sizeof lf->buff, lf->f);
  return *size > 0 ? lf->buff : nullptr;
}

// errno is read before other calls can change it. The + 1 skips the "@" or "=" that starts the
// chunk name.
int errfile(lua_State* L, const char* what, int fnameindex) {
  const char* serr = std::strerror(errno);
  const char* filename = lua_tostring(L, fnameindex) + 1;
  lua_pushfstring(L, "cannot %s %s: %s", what, filename, serr);
  lua_remove(L, fnameindex);
  return LUA_ERRFILE;
}

struct LoadS {
  const char* s;
  size_t size;
};

// Hands over the whole buffer in one go; the zeroed size then makes the next call signal the end.
const char* getS(lua_State*, void* ud, size_t* size) {
  auto* ls = static_cast<LoadS*>(ud);
  if (ls->size == 0) return nullptr;
  *size = ls->size;
  ls->size = 0;
  return ls->s;
}

} // namespace

// The chunk name stays at fnameindex during the load, both to keep its text alive and for errfile
// to use.
int luaL_loadfile(lua_State* L, const char* filename) {
  LoadF lf;
  int fnameindex = lua_gettop(L) + 1;
  lf.extraline = 0;
  if (filename == nullptr) {
    lua_pushstring(L, "=stdin");
    lf.f = stdin;
  } else {
    lua_pushfstring(L, "@%s", filename);
    lf.f = std::fopen(filename, "r");
    if (lf.f == nullptr) return errfile(L, "open", fnameindex);
  }
  int c = std::getc(lf.f);
  if (c == '#') { // a first line such as "#!/usr/bin/..." is skipped but counted
    lf.extraline = 1;
    while ((c = std::getc(lf.f)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(lf.f);
  }
  if (c == 27 && filename) { // a precompiled chunk is never loaded
    std::fclose(lf.f);
    return errfile(L, "handle binary", fnameindex);
  }
  // Gives back the character read ahead; for an empty file c is EOF, which ungetc ignores.
  std::ungetc(c, lf.f);
  int status = lua_load(L, getF, &lf, lua_tostring(L, -1));
  int readstatus = std::ferror(lf.f);
  if (filename) std::fclose(lf.f);
  // A read error outranks the load status, since the chunk may be cut short; the result of
  // lua_load is dropped first.
  if (readstatus) {
    lua_settop(L, fnameindex);
    return errfile(L, "read", fnameindex);
  }
  lua_remove(L, fnameindex);
  return status;
}

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  LoadS ls{buff, size};
  return lua_load(L, getS, &ls, name);
}

int luaL_loadstring(lua_State* L, const char* s) { return luaL_loadbuffer(L, s, std::strlen(s), s); }

// A size of 0 frees. A null ptr makes realloc allocate, and on failure it returns null with the
// old block intact.
void* luaL_alloc(void*, void* ptr, size_t, size_t nsize) {
  if (nsize == 0) {
    std::free(ptr);
    return nullptr;
  }
  return std::realloc(ptr, nsize);
}

namespace {

int panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

} // namespace

lua_State* luaL_newstate() {
  lua_State* L = lua_newstate(luaL_alloc, nullptr);
  if (L) lua_atpanic(L, &panic);
  return L;
}
