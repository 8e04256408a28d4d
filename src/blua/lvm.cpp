/*
 * Executes compiled script functions and defines how values convert, compare, index, join and do
 * arithmetic. luaV_execute fetches one instruction at a time and handles plain numbers in place;
 * other operands go to helpers such as Arith, luaV_gettable or luaV_concat, which try a metamethod
 * and raise an error when none applies. Metamethod calls push the handler and its operands on the
 * Lua stack and go through luaD_call, which may move that stack. Hence the loop stores pc in
 * L->savedpc before such work and reloads base from L->base after it.
 */
#include "blua/lvm.h"

#include <cstdio>
#include <cstring>

#include "blua/ldebug.h"
#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lopcodes.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"
#include "blua/ltm.h"

namespace {

constexpr int MAXTAGLOOP = 100; // limit for metamethod chains

inline StkId RA_(StkId base, Instruction i) { return base + GETARG_A(i); }

} // namespace

// The result may point to obj or to n, so both must outlive its use. obj itself stays unchanged
// unless the caller passes the same slot twice, as OP_FORPREP does to convert in place.
const TaggedValue* luaV_tonumber(const TaggedValue* obj, TaggedValue* n) {
  lua_Number num;
  if (ttisnumber(obj)) return obj;
  if (ttisstring(obj) && luaO_str2d(svalue(obj), &num)) {
    setnvalue(n, num);
    return n;
  }
  return nullptr;
}

bool luaV_tostring(lua_State* L, StkId obj) {
  if (!ttisnumber(obj)) return false;
  // Sixteen bytes are enough: the longest 32-bit value, -2147483648, takes 11 characters and the
  // terminator.
  char s[16];
  int n = std::snprintf(s, sizeof s, "%d", nvalue(obj));
  setsvalue(obj, luaS_newlstr(L, s, size_t(n)));
  return true;
}

namespace {

// Runs the count and line hooks due before an instruction. pc already points one past that
// instruction, hence the "- 1" in the index. The old L->savedpc is read before it is replaced,
// because the line check compares the two positions.
void traceexec(lua_State* L, const Instruction* pc) {
  lu_byte mask = L->hookmask;
  const Instruction* oldpc = L->savedpc;
  L->savedpc = pc;
  if ((mask & LUA_MASKCOUNT) && L->hookcount == 0) {
    L->hookcount = L->basehookcount;
    luaD_callhook(L, LUA_HOOKCOUNT, -1);
  }
  if (mask & LUA_MASKLINE) {
    FunctionProto* p = clvalue(L->ci->func)->lc.p;
    int npc = int(pc - p->code) - 1;
    int newline = p->lineinfo ? p->lineinfo[npc] : 0;
    // Entering the function, jumping back, or a new line.
    if (npc == 0 || pc <= oldpc || newline != (p->lineinfo ? p->lineinfo[int(oldpc - p->code) - 1] : 0))
      luaD_callhook(L, LUA_HOOKLINE, newline);
  }
}

// The result slot is kept as an offset, since the call may reallocate the stack and leave res
// dangling. For the same reason the operands are copied to the top before luaD_checkstack: f, p1
// and p2 may point into the old stack.
void callTMres(lua_State* L, StkId res, const TaggedValue* f, const TaggedValue* p1, const TaggedValue* p2) {
  ptrdiff_t result = savestack(L, res);
  setobj(L->top, f);
  setobj(L->top + 1, p1);
  setobj(L->top + 2, p2);
  luaD_checkstack(L, 3);
  L->top += 3;
  luaD_call(L, L->top - 3, 1);
  res = restorestack(L, result);
  L->top--;
  setobj(res, L->top);
}

// The variant for assignments: three operands and no result, so whatever the handler returns is
// dropped.
void callTM(lua_State* L, const TaggedValue* f, const TaggedValue* p1, const TaggedValue* p2,
            const TaggedValue* p3) {
  setobj(L->top, f);
  setobj(L->top + 1, p1);
  setobj(L->top + 2, p2);
  setobj(L->top + 3, p3);
  luaD_checkstack(L, 4);
  L->top += 4;
  luaD_call(L, L->top - 4, 0);
}

// The left operand's handler wins; the right operand is asked only when the left has none. False
// leaves it to the caller to raise the error that fits its operator.
bool call_binTM(lua_State* L, const TaggedValue* p1, const TaggedValue* p2, StkId res, TMS event) {
  const TaggedValue* tm = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm)) tm = luaT_gettmbyobj(L, p2, event);
  if (ttisnil(tm)) return false;
  callTMres(L, res, tm, p1, p2);
  return true;
}

// An equality handler counts only when both metatables supply the same one; a shared metatable
// spares the second lookup. Null means the two objects are unequal without any call.
const TaggedValue* get_compTM(lua_State* L, TableObject* mt1, TableObject* mt2, TMS event) {
  const TaggedValue* tm1 = fasttm(L, mt1, event);
  if (tm1 == nullptr) return nullptr;
  if (mt1 == mt2) return tm1;
  const TaggedValue* tm2 = fasttm(L, mt2, event);
  if (tm2 == nullptr) return nullptr;
  if (luaO_rawequalObj(tm1, tm2)) return tm1;
  return nullptr;
}

// Returns 1 or 0 as the handler's answer, or -1 when there is no common handler. Callers must test
// for -1 before using the result as a bool, where it would count as true.
int call_orderTM(lua_State* L, const TaggedValue* p1, const TaggedValue* p2, TMS event) {
  const TaggedValue* tm1 = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm1)) return -1;
  const TaggedValue* tm2 = luaT_gettmbyobj(L, p2, event);
  if (!luaO_rawequalObj(tm1, tm2)) return -1; // both must provide the same one
  // With L->top as the result slot the answer ends up just above the live stack, where it is read
  // before anything else is pushed.
  callTMres(L, L->top, tm1, p1, p2);
  return !l_isfalse(L->top);
}

// Compares byte strings as unsigned bytes, part by part across NULs.
int l_strcmp(const StringObject* ls, const StringObject* rs) {
  // For "a" against "a\0b", memcmp sees one equal byte, then the lengths 1 and 3 decide and the
  // result is -1.
  size_t ll = ls->len, lr = rs->len;
  size_t n = ll < lr ? ll : lr;
  int temp = std::memcmp(ls->data(), rs->data(), n);
  if (temp != 0) return temp;
  return ll == lr ? 0 : (ll < lr ? -1 : 1);
}

// Operands of different types raise an error, even 1 against "2", so the tests that follow need to
// look only at l.
bool lessequal(lua_State* L, const TaggedValue* l, const TaggedValue* r) {
  if (ttype(l) != ttype(r)) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
  if (ttisstring(l)) return l_strcmp(rawtsvalue(l), rawtsvalue(r)) <= 0;
  int res = call_orderTM(L, l, r, TM_LE);
  if (res != -1) return res;
  res = call_orderTM(L, r, l, TM_LT); // a <= b as not (b < a)
  if (res != -1) return !res;
  luaG_ordererror(L, l, r);
}

bool arithNumbers(lua_State* L, lua_Number nb, lua_Number nc, TMS op, lua_Number* out) {
  switch (op) {
  case TM_ADD: *out = luai_numadd(nb, nc); return true;
  case TM_SUB: *out = luai_numsub(nb, nc); return true;
  case TM_MUL: *out = luai_nummul(nb, nc); return true;
  case TM_DIV:
    // Integer division by zero is undefined in C++, so a zero divisor becomes a script error
    // before the operation runs.
    if (nc == 0) luaG_runerror(L, "divide by zero error");
    *out = luai_numdiv(nb, nc);
    return true;
  case TM_MOD:
    if (nc == 0) luaG_runerror(L, "modulo by zero error");
    *out = luai_nummod(nb, nc);
    return true;
  case TM_POW: *out = luai_numpow(nb, nc); return true;
  case TM_UNM: *out = luai_numunm(nb); return true;
  case TM_AND: *out = nb & nc; return true;
  case TM_OR: *out = nb | nc; return true;
  case TM_XOR: *out = nb ^ nc; return true;
  // Only the low five bits of the count are used, so a shift by 33 moves by 1. C++ leaves a 32-bit
  // shift by 32 or more undefined.
  case TM_SHL: *out = lua_Number(uint32_t(nb) << (uint32_t(nc) & 31)); return true;
  // The unsigned operand makes zeros enter from the left: -1 shifted by 28 gives 15, not -1.
  case TM_SHR: *out = lua_Number(uint32_t(nb) >> (uint32_t(nc) & 31)); return true;
  case TM_NOT: *out = ~nb; return true;
  default: return false;
  }
}

// The path for operands that are not both numbers already. Two temporaries are needed because both
// may be strings: "10" + "4" fills tempb and tempc and stores 14 in ra. If either conversion
// fails, the metamethod and the error message get the unconverted operands.
void Arith(lua_State* L, StkId ra, const TaggedValue* rb, const TaggedValue* rc, TMS op) {
  TaggedValue tempb, tempc;
  const TaggedValue* b;
  const TaggedValue* c;
  if ((b = luaV_tonumber(rb, &tempb)) != nullptr && (c = luaV_tonumber(rc, &tempc)) != nullptr) {
    lua_Number r = 0;
    arithNumbers(L, nvalue(b), nvalue(c), op, &r);
    setnvalue(ra, r);
  } else if (!call_binTM(L, rb, rc, ra, op)) {
    luaG_aritherror(L, rb, rc);
  }
}

} // namespace

// Unlike lessequal this has no second handler to fall back on: without a common __lt the
// comparison raises an error.
bool luaV_lessthan(lua_State* L, const TaggedValue* l, const TaggedValue* r) {
  if (ttype(l) != ttype(r)) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) < nvalue(r);
  if (ttisstring(l)) return l_strcmp(rawtsvalue(l), rawtsvalue(r)) < 0;
  int res = call_orderTM(L, l, r, TM_LT);
  if (res != -1) return res;
  luaG_ordererror(L, l, r);
}

// Both operands must have the same type, which equalobj checks first, because the value of t2 is
// read as the type of t1. Identity is tested before any handler, so a table or userdata equals
// itself without __eq being called.
bool luaV_equalval(lua_State* L, const TaggedValue* t1, const TaggedValue* t2) {
  const TaggedValue* tm;
  switch (ttype(t1)) {
  case LUA_TNIL: return true;
  case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
  case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);
  case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
  case LUA_TUSERDATA:
    if (rawuvalue(t1) == rawuvalue(t2)) return true;
    tm = get_compTM(L, rawuvalue(t1)->metatable, rawuvalue(t2)->metatable, TM_EQ);
    break;
  case LUA_TTABLE:
    if (hvalue(t1) == hvalue(t2)) return true;
    tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
    break;
  // Strings land here too, so string equality relies on equal strings sharing one object.
  default: return gcvalue(t1) == gcvalue(t2);
  }
  if (tm == nullptr) return false;
  callTMres(L, L->top, tm, t1, t2);
  return !l_isfalse(L->top);
}

// Follows __index from object to object. A table ends the search when it holds a value for the key
// or has no handler; a missing key then yields nil. A function handler is called with the current
// object and the key, while another kind of handler becomes the next object to index. MAXTAGLOOP
// turns a cycle of handlers into an error.
void luaV_gettable(lua_State* L, const TaggedValue* t, TaggedValue* key, StkId val) {
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TaggedValue* tm;
    if (ttistable(t)) {
      TableObject* h = hvalue(t);
      const TaggedValue* res = luaH_get(h, key);
      if (!ttisnil(res) || (tm = fasttm(L, h->metatable, TM_INDEX)) == nullptr) {
        setobj(val, res);
        return;
      }
    } else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_INDEX))) {
      luaG_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTMres(L, val, tm, t, key);
      return;
    }
    t = tm; // repeat with the metamethod's value
  }
  luaG_runerror(L, "loop in gettable");
}

void luaV_settable(lua_State* L, const TaggedValue* t, TaggedValue* key, StkId val) {
  TaggedValue temp;
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TaggedValue* tm;
    if (ttistable(t)) {
      TableObject* h = hvalue(t);
      // luaH_set returns the key's slot and creates an empty one if needed, so whether the key was
      // present is judged by the slot holding nil.
      TaggedValue* oldval = luaH_set(L, h, key);
      // An absent or nil key consults __newindex; a present one __usedindex.
      tm = fasttm(L, h->metatable, ttisnil(oldval) ? TM_NEWINDEX : TM_USEDINDEX);
      if (tm == nullptr) {
        setobj(oldval, val);
        // The incremental collector may have scanned h already; without the barrier it could miss
        // val and free it while the table still refers to it.
        luaC_barriert(L, h, val);
        return;
      }
    } else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_NEWINDEX))) {
      luaG_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTM(L, tm, t, key, val);
      return;
    }
    setobj(&temp, tm); // avoid pointing inside a table that may be resized
    t = &temp;
  }
  luaG_runerror(L, "loop in settable");
}

// Joins the values that end at register `last`, from right to left, until one is left in the first
// slot. For "a", "b", 1 with last = 2, the 1 becomes "1", the inner loop counts n = 3 and 3 bytes,
// "ab1" goes into the slot of "a", and total drops to 1. A value that is neither string nor number
// ends the run, and the next round tries its __concat with its right neighbour.
void luaV_concat(lua_State* L, int total, int last) {
  do {
    // Recomputed each round, since a metamethod may have moved the stack and `last` has shrunk.
    StkId top = L->base + last + 1;
    int n = 2; // values concatenated this round (at least 2)
    if (!(ttisstring(top - 2) || ttisnumber(top - 2)) || !tostring(L, top - 1)) {
      if (!call_binTM(L, top - 2, top - 1, top - 2, TM_CONCAT)) luaG_concaterror(L, top - 2, top - 1);
    } else if (rawtsvalue(top - 1)->len == 0) { // the second operand is empty
      // The left operand is already the result and sits in the right slot; a number there only
      // needs to become text.
      tostring(L, top - 2);
    } else {
      // As many string or number values as there are.
      size_t tl = rawtsvalue(top - 1)->len;
      for (n = 1; n < total && tostring(L, top - n - 1); n++) {
        size_t l = rawtsvalue(top - n - 1)->len;
        // Comparing with the room left avoids computing tl + l, which could wrap around and lead
        // to a buffer that is too small.
        if (l >= MAX_SIZET - tl) luaG_runerror(L, "string length overflow");
        tl += l;
      }
      // The buffer is shared scratch space of the global state, so its contents matter only until
      // luaS_newlstr has built the string from them.
      char* buffer = luaZ_openspace(L, &G(L)->buff, tl);
      tl = 0;
      for (int i = n; i > 0; i--) {
        size_t l = rawtsvalue(top - i)->len;
        std::memcpy(buffer + tl, svalue(top - i), l);
        tl += l;
      }
      setsvalue(top - n, luaS_newlstr(L, buffer, tl));
    }
    total -= n - 1; // got n strings to make one new
    last -= n - 1;
  } while (total > 1);
}

// --- the instruction loop --------------------------------------------------

void luaV_execute(lua_State* L, int nexeccalls) {
  // These locals cache the state of the running frame. nexeccalls counts the script frames this
  // C++ call still has to finish before it may return.
  LuaClosure* cl;
  StkId base;
  TaggedValue* k;
  const Instruction* pc;
// Returns come here as well as calls, so everything cached is read again from L. Script calls made
// by OP_CALL therefore need no C++ recursion.
reentry: // a new script function
  pc = L->savedpc;
  cl = &clvalue(L->ci->func)->lc;
  base = L->base;
  k = cl->p->k;
  for (;;) {
    // pc is past the instruction while it executes: jump offsets count from the next instruction,
    // and the tests read the jump that follows them as *pc.
    const Instruction i = *pc++;
    // The counter drops once per instruction while either hook is set. A line hook needs traceexec
    // every time, a count hook only when the counter reaches zero.
    if ((L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT)) &&
        (--L->hookcount == 0 || (L->hookmask & LUA_MASKLINE))) {
      traceexec(L, pc);
      if (L->status == LUA_YIELD) { // a hook yielded
        // The instruction has not run yet, so stepping back makes the resumed loop fetch it again.
        L->savedpc = pc - 1;
        return;
      }
      base = L->base;
    }
    // Must come after the hook, which may have moved the stack.
    StkId ra = base + GETARG_A(i);
    // These helpers capture base by reference and so follow its reloads, but a pointer they
    // returned earlier goes stale once the stack moves.
    auto RB = [&] { return base + GETARG_B(i); };
    auto RKB = [&] { return ISK(GETARG_B(i)) ? k + INDEXK(GETARG_B(i)) : base + GETARG_B(i); };
    auto RKC = [&] { return ISK(GETARG_C(i)) ? k + INDEXK(GETARG_C(i)) : base + GETARG_C(i); };
    auto KBx = [&] { return k + GETARG_Bx(i); };
    auto savepc = [&] { L->savedpc = pc; };
    auto dojump = [&](int offset) { pc += offset; };
    // Inlined into each case, so that the operator is a constant there and the
    // number path is one operation: left out of line it costs a call and a
    // switch on every addition.
    auto arith = [&](TMS op) __attribute__((always_inline)) {
      const TaggedValue* rb = RKB();
      const TaggedValue* rc = RKC();
      if (ttisnumber(rb) && ttisnumber(rc)) {
        lua_Number r;
        // Division and modulo are the only number operations here that can raise an error, so the
        // others skip the store.
        if (op == TM_DIV || op == TM_MOD) savepc(); // may raise
        arithNumbers(L, nvalue(rb), nvalue(rc), op, &r);
        setnvalue(ra, r);
      } else {
        savepc();
        Arith(L, ra, rb, rc, op);
        base = L->base;
      }
    };
    switch (GET_OPCODE(i)) {
    case OP_MOVE: setobj(ra, RB()); continue;
    case OP_LOADK: setobj(ra, KBx()); continue;
    case OP_LOADBOOL:
      setbvalue(ra, GETARG_B(i));
      if (GETARG_C(i)) pc++; // skip the next instruction
      continue;
    case OP_LOADNIL: {
      // Clears downwards from register B to register A, both included.
      TaggedValue* rb = RB();
      do setnilvalue(rb--);
      while (rb >= ra);
      continue;
    }
    case OP_GETUPVAL: setobj(ra, cl->upvals[GETARG_B(i)]->v); continue;
    case OP_GETGLOBAL: {
      TaggedValue g;
      // Wrapping the environment in a value lets globals use the same lookup as tables,
      // metamethods included.
      sethvalue(&g, cl->env);
      savepc();
      luaV_gettable(L, &g, KBx(), ra);
      base = L->base;
      continue;
    }
    case OP_GETTABLE:
      savepc();
      luaV_gettable(L, RB(), RKC(), ra);
      base = L->base;
      continue;
    case OP_SETGLOBAL: {
      TaggedValue g;
      sethvalue(&g, cl->env);
      savepc();
      luaV_settable(L, &g, KBx(), ra);
      base = L->base;
      continue;
    }
    case OP_SETUPVAL: {
      UpvalueObject* uv = cl->upvals[GETARG_B(i)];
      setobj(uv->v, ra);
      // The upvalue may be closed and hold the value itself, so the collector has to learn of the
      // new reference.
      luaC_barrier(L, uv, ra);
      continue;
    }
    case OP_SETTABLE:
      savepc();
      luaV_settable(L, ra, RKB(), RKC());
      base = L->base;
      continue;
    case OP_NEWTABLE: {
      int b = GETARG_B(i);
      int c = GETARG_C(i);
      savepc();
      // B and C hold size hints in the compact form that luaO_fb2int expands. The table goes into
      // ra before luaC_checkGC so that the collector can reach it.
      sethvalue(ra, luaH_new(L, luaO_fb2int(b), luaO_fb2int(c)));
      luaC_checkGC(L);
      base = L->base;
      continue;
    }
    case OP_SELF: {
      StkId rb = RB();
      // The object is copied first, because the lookup writes ra, which may be the same register
      // as rb.
      setobj(ra + 1, rb);
      savepc();
      luaV_gettable(L, rb, RKC(), ra);
      base = L->base;
      continue;
    }
    case OP_ADD: arith(TM_ADD); continue;
    case OP_SUB: arith(TM_SUB); continue;
    case OP_MUL: arith(TM_MUL); continue;
    case OP_DIV: arith(TM_DIV); continue;
    case OP_MOD: arith(TM_MOD); continue;
    case OP_POW: arith(TM_POW); continue;
    case OP_BITAND: arith(TM_AND); continue;
    case OP_BITOR: arith(TM_OR); continue;
    case OP_BITXOR: arith(TM_XOR); continue;
    case OP_BITSHL: arith(TM_SHL); continue;
    case OP_BITSHR: arith(TM_SHR); continue;
    case OP_UNM:
    case OP_BITNOT: {
      TMS op = GET_OPCODE(i) == OP_UNM ? TM_UNM : TM_NOT;
      TaggedValue* rb = RB();
      if (ttisnumber(rb)) {
        setnvalue(ra, op == TM_UNM ? luai_numunm(nvalue(rb)) : ~nvalue(rb));
      } else {
        savepc();
        Arith(L, ra, rb, rb, op);
        base = L->base;
      }
      continue;
    }
    case OP_NOT: {
      // The operand is read in full before ra is written, since A and B may name the same
      // register.
      int res = l_isfalse(RB());
      setbvalue(ra, res);
      continue;
    }
    case OP_LEN: {
      // Tables and strings answer directly and never consult a __len handler; only other types do.
      const TaggedValue* rb = RB();
      switch (ttype(rb)) {
      case LUA_TTABLE: setnvalue(ra, luaH_getn(hvalue(rb))); break;
      case LUA_TSTRING: setnvalue(ra, lua_Number(rawtsvalue(rb)->len)); break;
      default:
        savepc();
        if (!call_binTM(L, rb, luaO_nilobject, ra, TM_LEN)) luaG_typeerror(L, rb, "get length of");
        base = L->base;
      }
      continue;
    }
    case OP_CONCAT: {
      int b = GETARG_B(i);
      int c = GETARG_C(i);
      savepc();
      // Registers B to C collapse into register B. The result stays there, within the collector's
      // reach, until it is copied to A, whose address is worked out again from the reloaded base.
      luaV_concat(L, c - b + 1, c);
      luaC_checkGC(L);
      base = L->base;
      setobj(RA_(base, i), base + b);
      continue;
    }
    case OP_JMP: dojump(GETARG_sBx(i)); continue;
    case OP_EQ: {
      TaggedValue* rb = RKB();
      TaggedValue* rc = RKC();
      savepc();
      // The following instruction is a jump, taken here when the result matches A and skipped
      // otherwise. If it is at index 5 with offset 3, pc goes from 5 to 8 and the increment makes
      // it 9, just as if the jump itself had run.
      if (equalobj(L, rb, rc) == bool(GETARG_A(i))) dojump(GETARG_sBx(*pc));
      base = L->base;
      pc++;
      continue;
    }
    case OP_LT:
    case OP_LE: {
      // Two numbers compare here; anything else may raise or call a metamethod.
      const TaggedValue* rb = RKB();
      const TaggedValue* rc = RKC();
      const bool lt = GET_OPCODE(i) == OP_LT;
      bool res;
      if (ttisnumber(rb) && ttisnumber(rc)) {
        res = lt ? nvalue(rb) < nvalue(rc) : nvalue(rb) <= nvalue(rc);
      } else {
        savepc();
        res = lt ? luaV_lessthan(L, rb, rc) : lessequal(L, rb, rc);
        base = L->base;
      }
      if (res == bool(GETARG_A(i))) dojump(GETARG_sBx(*pc));
      pc++;
      continue;
    }
    case OP_TEST:
      // Jumps when the truth of ra agrees with C: with C = 1 a true value jumps, with C = 0 nil or
      // false does.
      if (l_isfalse(ra) != bool(GETARG_C(i))) dojump(GETARG_sBx(*pc));
      pc++;
      continue;
    case OP_TESTSET: {
      TaggedValue* rb = RB();
      if (l_isfalse(rb) != bool(GETARG_C(i))) {
        setobj(ra, rb);
        dojump(GETARG_sBx(*pc));
      }
      pc++;
      continue;
    }
    case OP_CALL: {
      int b = GETARG_B(i);
      // C is the result count plus one, so C = 0 gives -1, which asks for all results. B likewise
      // counts the function along with its arguments: B = 3 passes two.
      int nresults = GETARG_C(i) - 1;
      if (b != 0) L->top = ra + b; // else the previous instruction set the top
      L->savedpc = pc;
      switch (luaD_precall(L, ra, nresults)) {
      case PCRLUA: nexeccalls++; goto reentry;
      case PCRC:
        // With open results the top is left alone, because it tells the next instruction where
        // they end.
        if (nresults >= 0) L->top = L->ci->top; // fixed results: restore the frame's top
        base = L->base;
        continue;
      default: return; // yielded
      }
    }
    case OP_TAILCALL: {
      int b = GETARG_B(i);
      if (b != 0) L->top = ra + b;
      L->savedpc = pc;
      switch (luaD_precall(L, ra, LUA_MULTRET)) {
      case PCRLUA: {
        // The callee replaces this frame.
        CallFrame* ci = L->ci - 1;
        StkId func = ci->func;
        StkId pfunc = (ci + 1)->func;
        // Closures may still refer to the caller's locals, so these are closed before the copy
        // below overwrites their slots.
        if (L->openupval) luaF_close(L, ci->base);
        // The callee's base keeps its distance from its function slot, which is more than one when
        // extra arguments lie between them.
        L->base = ci->base = ci->func + ((ci + 1)->base - pfunc);
        int aux;
        for (aux = 0; pfunc + aux < L->top; aux++) setobj(func + aux, pfunc + aux);
        ci->top = L->top = func + aux;
        ci->savedpc = L->savedpc;
        ci->tailcalls++;
        // One frame is dropped and nexeccalls stays as it is, so a long chain of tail calls does
        // not use up frames.
        L->ci--;
        goto reentry;
      }
      case PCRC: base = L->base; continue;
      default: return;
      }
    }
    case OP_RETURN: {
      int b = GETARG_B(i);
      if (b != 0) L->top = ra + b - 1;
      // Open upvalues take over their values before luaD_poscall moves the results down over the
      // frame.
      if (L->openupval) luaF_close(L, base);
      L->savedpc = pc;
      b = luaD_poscall(L, ra);
      if (--nexeccalls == 0) return; // the outermost entered call
      if (b) L->top = L->ci->top;    // fixed results
      goto reentry;
    }
    case OP_FORLOOP: {
      // The loop keeps index, limit and step in ra to ra + 2 and gives the body a copy in ra + 3,
      // so assigning to the loop variable does not change the number of rounds.
      lua_Number step = nvalue(ra + 2);
      lua_Number idx = nvalue(ra);
      lua_Number limit = nvalue(ra + 1);
      // Step in 64 bits: an index past the 32-bit range ends the loop
      // instead of wrapping around.
      int64_t next = int64_t(idx) + int64_t(step);
      if (step > 0 ? next <= limit : limit <= next) {
        dojump(GETARG_sBx(i));
        setnvalue(ra, lua_Number(next));
        setnvalue(ra + 3, lua_Number(next));
      }
      continue;
    }
    case OP_FORPREP: {
      const TaggedValue* init = ra;
      const TaggedValue* plimit = ra + 1;
      const TaggedValue* pstep = ra + 2;
      savepc();
      // Each string is converted in its own slot, so OP_FORLOOP can read all three as numbers
      // without checking.
      if (!(init = luaV_tonumber(init, ra))) luaG_runerror(L, "'for' initial value must be a number");
      if (!(plimit = luaV_tonumber(plimit, ra + 1))) luaG_runerror(L, "'for' limit must be a number");
      if (!(pstep = luaV_tonumber(pstep, ra + 2))) luaG_runerror(L, "'for' step must be a number");
      // FORLOOP adds the step to the index before testing; start one step
      // back. When that step back leaves the 32-bit range, test here and
      // enter the body directly.
      lua_Number start = nvalue(ra);
      lua_Number st = nvalue(pstep);
      lua_Number lim = nvalue(plimit);
      // For 1 to 3 by 1 the index starts at 0 and the first OP_FORLOOP makes it 1. Starting at
      // -2147483648 with step 1 would need -2147483649, which does not fit and takes one of the
      // other branches.
      int64_t before = int64_t(start) - int64_t(st);
      if (before >= INT32_MIN && before <= INT32_MAX) {
        setnvalue(ra, lua_Number(before));
        dojump(GETARG_sBx(i));
      } else if (st > 0 ? start <= lim : lim <= start) {
        setnvalue(ra + 3, start); // the body follows this instruction
      } else {
        dojump(GETARG_sBx(i) + 1); // past the FORLOOP: no iteration
      }
      continue;
    }
    case OP_TFORLOOP: {
      // The iterator, its state and the control value are copied, because the call consumes its
      // slots and the originals are needed in the next round.
      StkId cb = ra + 3; // call base
      setobj(cb + 2, ra + 2);
      setobj(cb + 1, ra + 1);
      setobj(cb, ra);
      L->top = cb + 3; // function and two arguments
      savepc();
      luaD_call(L, cb, GETARG_C(i));
      base = L->base;
      L->top = L->ci->top;
      cb = RA_(base, i) + 3;
      if (!ttisnil(cb)) { // continue the loop
        // The first result becomes the control value in ra + 2 for the next call; a nil there ends
        // the loop.
        setobj(cb - 1, cb);
        dojump(GETARG_sBx(*pc));
      }
      pc++;
      continue;
    }
    case OP_SETLIST: {
      int n = GETARG_B(i);
      int c = GETARG_C(i);
      if (n == 0) {
        // B = 0 means the values reach up to the top set by the previous instruction, which is
        // then restored for the frame.
        n = int(L->top - ra) - 1;
        L->top = L->ci->top;
      }
      // A batch number too large for C is stored in the next instruction word, which must be
      // stepped over rather than executed.
      if (c == 0) c = int(*pc++);
      TableObject* h = hvalue(ra);
      // The highest index of this batch: with c = 2 and n = 3 the values go to LFIELDS_PER_FLUSH +
      // 1 up to LFIELDS_PER_FLUSH + 3, stored from the last one down.
      int last = ((c - 1) * LFIELDS_PER_FLUSH) + n;
      savepc();
      if (last > h->sizearray) luaH_resizearray(L, h, last); // room at once
      for (; n > 0; n--) {
        TaggedValue* val = ra + n;
        setobj(luaH_setnum(L, h, last--), val);
        luaC_barriert(L, h, val);
      }
      continue;
    }
    case OP_CLOSE: luaF_close(L, ra); continue;
    case OP_CLOSURE: {
      FunctionProto* p = cl->p->p[GETARG_Bx(i)];
      int nup = p->nups;
      savepc();
      Closure* ncl = luaF_newLclosure(L, nup, cl->env);
      ncl->lc.p = p;
      // One pseudo-instruction per upvalue follows and is consumed here. OP_GETUPVAL shares an
      // upvalue of the enclosing function; otherwise B names a local register, and luaF_findupval
      // lets closures over the same local share one upvalue.
      for (int j = 0; j < nup; j++, pc++) {
        if (GET_OPCODE(*pc) == OP_GETUPVAL) ncl->lc.upvals[j] = cl->upvals[GETARG_B(*pc)];
        else ncl->lc.upvals[j] = luaF_findupval(L, base + GETARG_B(*pc));
      }
      setclvalue(ra, ncl);
      luaC_checkGC(L);
      base = L->base;
      continue;
    }
    case OP_VARARG: {
      int b = GETARG_B(i) - 1;
      CallFrame* ci = L->ci;
      // Extra arguments lie between the function and base. With the function in slot 10, base in
      // slot 14 and one parameter, n is 4 - 1 - 1 = 2, and they are in slots 12 and 13.
      int n = int(ci->base - ci->func) - cl->p->numparams - 1;
      if (b == LUA_MULTRET) {
        savepc();
        luaD_checkstack(L, n);
        // Making room may move the stack, so both base and ra are derived again before the copy.
        base = L->base;
        ra = RA_(base, i);
        b = n;
        L->top = ra + n;
      }
      for (int j = 0; j < b; j++) {
        if (j < n) setobj(ra + j, L->ci->base - n + j);
        else setnilvalue(ra + j);
      }
      continue;
    }
    default: continue;
    }
  }
}
