// Values and the records of every collectable object.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "blua/lua.h"

using lu_byte = uint8_t;
using lu_int32 = uint32_t;
using lu_mem = size_t;   // unsigned memory counts
using l_mem = ptrdiff_t; // signed memory counts
using Instruction = uint32_t;

// Internal tags, after the ones scripts can see.
inline constexpr int LUA_TPROTO = 9;
inline constexpr int LUA_TUPVAL = 10;
inline constexpr int LUA_TDEADKEY = 11;          // only ever a table key
inline constexpr int NUM_TAGS = LUA_TTHREAD + 1; // tags that can have a per-type metatable

union GCObject;
struct TableObject;
struct TableNode;
struct FunctionProto;
struct UpvalueObject;

// The fields that begin every collectable record.
struct GcHeader {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
};

union Value {
  GCObject* gc;
  void* p;
  lua_Number n;
  int b;
};

struct TaggedValue {
  Value value;
  int tt;
};

using StkId = TaggedValue*; // a stack slot

struct StringObject {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  lu_byte reserved; // 0, or 1 + the index of the reserved word it spells
  unsigned int hash;
  size_t len;
  // the bytes and a NUL follow the record
  char* data() { return reinterpret_cast<char*>(this + 1); }
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
};

struct UserdataObject {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  TableObject* metatable;
  TableObject* env;
  size_t len;
  // the host's block follows the record
  void* block() { return this + 1; }
};

struct TableKey {
  Value value; // same layout as a TaggedValue's first two fields
  int tt;
  TableNode* next; // next node of the same chain
};

struct TableNode {
  TaggedValue val;
  TableKey key;
  TaggedValue* keyValue() { return reinterpret_cast<TaggedValue*>(&key); }
  const TaggedValue* keyValue() const { return reinterpret_cast<const TaggedValue*>(&key); }
};

struct TableObject {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  lu_byte absentFlags; // bit e: known to have no handler for event e (events 0-5)
  lu_byte lsizenode;   // log2 of the node count
  TableObject* metatable;
  TaggedValue* array;
  TableNode* node;
  TableNode* lastfree; // every free node lies below this one
  GCObject* gclist;
  int sizearray;
};

struct LocalVarRecord {
  StringObject* varname;
  int startpc; // first instruction where the variable is active
  int endpc;   // first instruction where it is dead
};

struct FunctionProto {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  TaggedValue* k; // constants
  Instruction* code;
  FunctionProto** p; // nested functions
  int* lineinfo;
  LocalVarRecord* locvars;
  StringObject** upvalues; // upvalue names
  StringObject* source;
  int sizeupvalues;
  int sizek;
  int sizecode;
  int sizelineinfo;
  int sizep;
  int sizelocvars;
  int linedefined;
  int lastlinedefined;
  GCObject* gclist;
  lu_byte nups;
  lu_byte numparams;
  lu_byte is_vararg;
  lu_byte maxstacksize;
};

// Vararg flags of a prototype.
inline constexpr int VARARG_HASARG = 1;
inline constexpr int VARARG_ISVARARG = 2;
inline constexpr int VARARG_NEEDSARG = 4;

struct UpvalueObject {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  TaggedValue* v; // a stack slot while open, `u.value` once closed
  union {
    TaggedValue value; // the value once closed
    struct {           // the global list of open upvalues while open
      UpvalueObject* prev;
      UpvalueObject* next;
    } l;
  } u;
};

struct ClosureHeader {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  lu_byte isC;
  lu_byte nupvalues;
  GCObject* gclist;
  TableObject* env;
};

struct HostClosure {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  lu_byte isC;
  lu_byte nupvalues;
  GCObject* gclist;
  TableObject* env;
  lua_CFunction f;
  TaggedValue upvalue[1];
};

struct LuaClosure {
  GCObject* next;
  lu_byte tt;
  lu_byte marked;
  lu_byte isC;
  lu_byte nupvalues;
  GCObject* gclist;
  TableObject* env;
  FunctionProto* p;
  UpvalueObject* upvals[1];
};

union Closure {
  ClosureHeader c;
  HostClosure hc;
  LuaClosure lc;
};

inline constexpr size_t sizeHostClosure(int n) {
  return offsetof(HostClosure, upvalue) + sizeof(TaggedValue) * size_t(n);
}
inline constexpr size_t sizeLuaClosure(int n) {
  return offsetof(LuaClosure, upvals) + sizeof(UpvalueObject*) * size_t(n);
}

// --- value access --------------------------------------------------------

inline int ttype(const TaggedValue* o) { return o->tt; }
inline bool ttisnil(const TaggedValue* o) { return o->tt == LUA_TNIL; }
inline bool ttisnumber(const TaggedValue* o) { return o->tt == LUA_TNUMBER; }
inline bool ttisstring(const TaggedValue* o) { return o->tt == LUA_TSTRING; }
inline bool ttistable(const TaggedValue* o) { return o->tt == LUA_TTABLE; }
inline bool ttisfunction(const TaggedValue* o) { return o->tt == LUA_TFUNCTION; }
inline bool ttisboolean(const TaggedValue* o) { return o->tt == LUA_TBOOLEAN; }
inline bool ttisuserdata(const TaggedValue* o) { return o->tt == LUA_TUSERDATA; }
inline bool ttisthread(const TaggedValue* o) { return o->tt == LUA_TTHREAD; }
inline bool ttislightuserdata(const TaggedValue* o) { return o->tt == LUA_TLIGHTUSERDATA; }
inline bool iscollectable(const TaggedValue* o) { return o->tt >= LUA_TSTRING; }

inline GCObject* gcvalue(const TaggedValue* o) { return o->value.gc; }
inline void* pvalue(const TaggedValue* o) { return o->value.p; }
inline lua_Number nvalue(const TaggedValue* o) { return o->value.n; }
inline int bvalue(const TaggedValue* o) { return o->value.b; }

// Truth: nil, false and the number 0 are false.
inline bool l_isfalse(const TaggedValue* o) {
  return o->tt == LUA_TNIL || (o->tt == LUA_TBOOLEAN && o->value.b == 0) ||
         (o->tt == LUA_TNUMBER && o->value.n == 0);
}

inline void setnilvalue(TaggedValue* o) { o->tt = LUA_TNIL; }
inline void setnvalue(TaggedValue* o, lua_Number n) {
  o->value.n = n;
  o->tt = LUA_TNUMBER;
}
inline void setbvalue(TaggedValue* o, int b) {
  o->value.b = b;
  o->tt = LUA_TBOOLEAN;
}
inline void setpvalue(TaggedValue* o, void* p) {
  o->value.p = p;
  o->tt = LUA_TLIGHTUSERDATA;
}
inline void setgcvalue(TaggedValue* o, void* gc, int tt) {
  o->value.gc = static_cast<GCObject*>(gc);
  o->tt = tt;
}
inline void setsvalue(TaggedValue* o, StringObject* s) { setgcvalue(o, s, LUA_TSTRING); }
inline void sethvalue(TaggedValue* o, TableObject* t) { setgcvalue(o, t, LUA_TTABLE); }
inline void setuvalue(TaggedValue* o, UserdataObject* u) { setgcvalue(o, u, LUA_TUSERDATA); }
inline void setclvalue(TaggedValue* o, Closure* c) { setgcvalue(o, c, LUA_TFUNCTION); }
inline void setthvalue(TaggedValue* o, lua_State* th) { setgcvalue(o, th, LUA_TTHREAD); }
inline void setptvalue(TaggedValue* o, FunctionProto* p) { setgcvalue(o, p, LUA_TPROTO); }
inline void setobj(TaggedValue* dst, const TaggedValue* src) {
  dst->value = src->value;
  dst->tt = src->tt;
}

// The shared, read-only nil that lookups return for absent keys.
extern const TaggedValue luaO_nilobject_;
inline const TaggedValue* const luaO_nilobject = &luaO_nilobject_;

// Raw equality: same tag and same payload (same object for collectables).
bool luaO_rawequalObj(const TaggedValue* a, const TaggedValue* b);

// Floor of log2(x); -1 for 0.
int luaO_log2(unsigned int x);
// Size hints as "floating-point bytes": eeeeexxx is xxx when eeeee is 0,
// else (1xxx) * 2^(eeeee-1); encoding rounds up.
int luaO_int2fb(unsigned int x);
int luaO_fb2int(int x);

// The text-to-number conversion: a decimal integer, or hexadecimal after an
// "x"; the low 32 bits of the (saturated) value; only white space may follow.
// Returns 1 and the number, or 0.
int luaO_str2d(const char* s, lua_Number* result);
// The short form of a chunk name, at most bufflen - 1 characters.
void luaO_chunkid(char* out, const char* source, size_t bufflen);

// Character classes of the C locale, whatever the process locale is.
inline bool lisdigit(int c) { return c >= '0' && c <= '9'; }
inline bool lisalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool lisalnum(int c) { return lisalpha(c) || lisdigit(c); }
inline bool lisspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool lisxdigit(int c) { return lisdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool liscntrl(int c) { return (c >= 0 && c < 32) || c == 127; }

// Integer arithmetic shared by constant folding and the interpreter; every
// result wraps in 32 bits and nothing traps.
inline lua_Number luai_numadd(lua_Number a, lua_Number b) { return lua_Number(uint32_t(a) + uint32_t(b)); }
inline lua_Number luai_numsub(lua_Number a, lua_Number b) { return lua_Number(uint32_t(a) - uint32_t(b)); }
inline lua_Number luai_nummul(lua_Number a, lua_Number b) { return lua_Number(uint32_t(a) * uint32_t(b)); }
inline lua_Number luai_numunm(lua_Number a) { return lua_Number(0u - uint32_t(a)); }
// Quotient truncated toward zero; b must not be 0. INT_MIN / -1 gives INT_MIN.
inline lua_Number luai_numdiv(lua_Number a, lua_Number b) { return b == -1 ? luai_numunm(a) : a / b; }
// Remainder with the dividend's sign; b must not be 0. INT_MIN % -1 gives 0.
inline lua_Number luai_nummod(lua_Number a, lua_Number b) { return b == -1 ? 0 : a % b; }
// The C library power in doubles, through single precision, truncated; NaN
// or out of the 32-bit range gives INT_MIN.
lua_Number luai_numpow(lua_Number a, lua_Number b);
inline int ceillog2(unsigned int x) { return luaO_log2(x - 1) + 1; }

// Pushes a formatted message as a string (%s %c %d %f %p %%; any other
// directive is copied as it stands) and returns its bytes.
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* luaO_pushfstring(lua_State* L, const char* fmt, ...);
