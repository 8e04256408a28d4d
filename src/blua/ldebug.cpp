#include "ldebug.h"

#include <cstring>

#include "ldo.h"
#include "lfunc.h"
#include "lopcodes.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"
#include "ltm.h"
#include "lvm.h"

namespace {

bool isLua(const CallFrame* ci) { return ttisfunction(ci->func) && !clvalue(ci->func)->c.isC; }

FunctionProto* protoOf(const CallFrame* ci) { return clvalue(ci->func)->lc.p; }

int currentpc(lua_State* L, CallFrame* ci) {
  if (!isLua(ci)) return -1;
  if (ci == L->ci) ci->savedpc = L->savedpc;
  return int(ci->savedpc - protoOf(ci)->code) - 1;
}

int currentline(lua_State* L, CallFrame* ci) {
  int pc = currentpc(L, ci);
  if (pc < 0) return -1;
  FunctionProto* p = protoOf(ci);
  return p->lineinfo ? p->lineinfo[pc] : 0;
}

void addinfo(lua_State* L, const char* msg) {
  CallFrame* ci = L->ci;
  if (isLua(ci)) {
    char buff[LUA_IDSIZE];
    int line = currentline(L, ci);
    luaO_chunkid(buff, protoOf(ci)->source->data(), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
  }
}

// The instruction that last set register `reg` before `lastpc` (the
// function's final RETURN when none did).
Instruction symbexec(const FunctionProto* pt, int lastpc, int reg) {
  int last = pt->sizecode - 1;
  for (int pc = 0; pc < lastpc && pc < pt->sizecode; pc++) {
    Instruction i = pt->code[pc];
    OpCode op = GET_OPCODE(i);
    int a = GETARG_A(i);
    int b = 0;
    int c = 0;
    if (op >= NUM_OPCODES) return pt->code[last];
    switch (getOpMode(op)) {
    case iABC:
      b = GETARG_B(i);
      c = GETARG_C(i);
      break;
    case iABx: b = GETARG_Bx(i); break;
    case iAsBx: b = GETARG_sBx(i); break;
    }
    if (testAMode(op) && a == reg) last = pc;
    switch (op) {
    case OP_LOADNIL:
      if (a <= reg && reg <= b) last = pc;
      break;
    case OP_SELF:
      if (reg == a + 1) last = pc;
      break;
    case OP_CALL:
    case OP_TAILCALL:
      if (reg >= a) last = pc;
      break;
    case OP_TFORLOOP:
      if (reg >= a + 2) last = pc;
      break;
    case OP_JMP: { // follow forward jumps that stay before lastpc
      int dest = pc + 1 + b;
      if (pc < dest && dest <= lastpc) pc += b;
      break;
    }
    case OP_CLOSURE:
      if (b < pt->sizep) pc += pt->p[b]->nups; // the upvalue pseudo-instructions
      break;
    case OP_SETLIST:
      if (c == 0) pc++; // the batch word
      break;
    default: break;
    }
  }
  return pt->code[last];
}

const char* kname(const FunctionProto* p, int c) {
  if (ISK(c) && ttisstring(&p->k[INDEXK(c)])) return svalue(&p->k[INDEXK(c)]);
  return "?";
}

const char* getobjname(lua_State* L, CallFrame* ci, int stackpos, const char** name) {
  if (!isLua(ci)) return nullptr;
  FunctionProto* p = protoOf(ci);
  int pc = currentpc(L, ci);
  *name = luaF_getlocalname(p, stackpos + 1, pc);
  if (*name) return "local";
  Instruction i = symbexec(p, pc, stackpos);
  switch (GET_OPCODE(i)) {
  case OP_GETGLOBAL:
    *name = svalue(&p->k[GETARG_Bx(i)]);
    return "global";
  case OP_MOVE: {
    int a = GETARG_A(i);
    int b = GETARG_B(i);
    if (b < a) return getobjname(L, ci, b, name); // a copy of a lower register
    break;
  }
  case OP_GETTABLE:
    *name = kname(p, GETARG_C(i));
    return "field";
  case OP_GETUPVAL: {
    int u = GETARG_B(i);
    *name = (p->upvalues && u < p->sizeupvalues && p->upvalues[u]) ? p->upvalues[u]->data() : "?";
    return "upvalue";
  }
  case OP_SELF:
    *name = kname(p, GETARG_C(i));
    return "method";
  default: break;
  }
  return nullptr;
}

const char* getfuncname(lua_State* L, CallFrame* ci, const char** name) {
  if ((isLua(ci) && ci->tailcalls > 0) || !isLua(ci - 1)) return nullptr;
  ci--; // the calling frame
  Instruction i = protoOf(ci)->code[currentpc(L, ci)];
  OpCode op = GET_OPCODE(i);
  if (op == OP_CALL || op == OP_TAILCALL || op == OP_TFORLOOP) return getobjname(L, ci, GETARG_A(i), name);
  return nullptr;
}

bool isinstack(const CallFrame* ci, const TaggedValue* o) {
  for (StkId p = ci->base; p < ci->top; p++)
    if (o == p) return true;
  return false;
}

} // namespace

bool luaG_checkopenop(Instruction i) {
  switch (GET_OPCODE(i)) {
  case OP_CALL:
  case OP_TAILCALL:
  case OP_RETURN:
  case OP_SETLIST: return GETARG_B(i) == 0;
  default: return false;
  }
}

void luaG_runerror(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  addinfo(L, luaO_pushvfstring(L, fmt, argp));
  va_end(argp);
  luaG_errormsg(L);
}

void luaG_errormsg(lua_State* L) {
  if (L->errfunc != 0) {
    StkId errfunc = restorestack(L, L->errfunc);
    if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
    setobj(L->top, L->top - 1); // the message becomes the argument
    setobj(L->top - 1, errfunc);
    incr_top(L);
    luaD_call(L, L->top - 2, 1);
  }
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_typeerror(lua_State* L, const TaggedValue* o, const char* op) {
  const char* name = nullptr;
  const char* t = luaT_typenames[ttype(o)];
  const char* kind = isinstack(L->ci, o) ? getobjname(L, L->ci, int(o - L->base), &name) : nullptr;
  if (kind) luaG_runerror(L, "attempt to %s %s '%s' (a %s value)", op, kind, name, t);
  luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_concaterror(lua_State* L, StkId p1, StkId p2) {
  if (ttisstring(p1) || ttisnumber(p1)) p1 = p2;
  luaG_typeerror(L, p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TaggedValue* p1, const TaggedValue* p2) {
  TaggedValue temp;
  if (luaV_tonumber(p1, &temp) == nullptr) p2 = p1; // the first operand is wrong
  luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_ordererror(lua_State* L, const TaggedValue* p1, const TaggedValue* p2) {
  const char* t1 = luaT_typenames[ttype(p1)];
  const char* t2 = luaT_typenames[ttype(p2)];
  if (t1[2] == t2[2]) luaG_runerror(L, "attempt to compare two %s values", t1);
  luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

// --- the debug interface ---------------------------------------------------

int lua_sethook(lua_State* L, lua_Hook func, int mask, int count) {
  if (func == nullptr || mask == 0) { // turn hooks off
    mask = 0;
    func = nullptr;
  }
  L->hook = func;
  L->basehookcount = count;
  L->hookcount = count;
  L->hookmask = lu_byte(mask);
  return 1;
}

lua_Hook lua_gethook(lua_State* L) { return L->hook; }
int lua_gethookmask(lua_State* L) { return L->hookmask; }
int lua_gethookcount(lua_State* L) { return L->basehookcount; }

int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
  CallFrame* ci;
  for (ci = L->ci; level > 0 && ci > L->base_ci; ci--) {
    level--;
    if (isLua(ci)) level -= ci->tailcalls; // frames lost to tail calls
  }
  if (level == 0 && ci > L->base_ci) {
    ar->i_ci = int(ci - L->base_ci);
    return 1;
  }
  if (level < 0) { // on a lost tail call
    ar->i_ci = 0;
    return 1;
  }
  return 0;
}

const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n) {
  CallFrame* ci = L->base_ci + ar->i_ci;
  const char* name = nullptr;
  if (isLua(ci)) name = luaF_getlocalname(protoOf(ci), n, currentpc(L, ci));
  if (!name && ar->i_ci != 0 && ci->base + (n - 1) < (ci == L->ci ? L->top : (ci + 1)->func) && n > 0)
    name = "(*temporary)";
  if (name) {
    setobj(L->top, ci->base + (n - 1));
    incr_top(L);
  }
  return name;
}

const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n) {
  CallFrame* ci = L->base_ci + ar->i_ci;
  const char* name = nullptr;
  if (isLua(ci)) name = luaF_getlocalname(protoOf(ci), n, currentpc(L, ci));
  if (!name && ar->i_ci != 0 && ci->base + (n - 1) < (ci == L->ci ? L->top : (ci + 1)->func) && n > 0)
    name = "(*temporary)";
  L->top--; // the value is popped even when no slot is found
  if (name) setobj(ci->base + (n - 1), L->top);
  return name;
}

namespace {

void funcinfo(lua_Debug* ar, Closure* cl) {
  if (cl->c.isC) {
    ar->source = "=[C]";
    ar->linedefined = -1;
    ar->lastlinedefined = -1;
    ar->what = "C";
  } else {
    ar->source = cl->lc.p->source->data();
    ar->linedefined = cl->lc.p->linedefined;
    ar->lastlinedefined = cl->lc.p->lastlinedefined;
    ar->what = ar->linedefined == 0 ? "main" : "Lua";
  }
  luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
}

void info_tailcall(lua_Debug* ar) {
  ar->name = ar->namewhat = "";
  ar->what = "tail";
  ar->lastlinedefined = ar->linedefined = ar->currentline = -1;
  ar->source = "=(tail call)";
  luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
  ar->nups = 0;
}

void collectvalidlines(lua_State* L, Closure* f) {
  if (f == nullptr || f->c.isC) {
    setnilvalue(L->top);
  } else {
    TableObject* t = luaH_new(L, 0, 0);
    FunctionProto* p = f->lc.p;
    for (int i = 0; i < p->sizelineinfo; i++) setbvalue(luaH_setnum(L, t, p->lineinfo[i]), 1);
    sethvalue(L->top, t);
  }
  incr_top(L);
}

int auxgetinfo(lua_State* L, const char* what, lua_Debug* ar, Closure* f, CallFrame* ci) {
  int status = 1;
  if (f == nullptr) {
    info_tailcall(ar);
    return status;
  }
  for (; *what; what++) {
    switch (*what) {
    case 'S': funcinfo(ar, f); break;
    case 'l': ar->currentline = ci ? currentline(L, ci) : -1; break;
    case 'u': ar->nups = f->c.nupvalues; break;
    case 'n':
      ar->namewhat = ci ? getfuncname(L, ci, &ar->name) : nullptr;
      if (ar->namewhat == nullptr) {
        ar->namewhat = "";
        ar->name = nullptr;
      }
      break;
    case 'L':
    case 'f': break; // handled by lua_getinfo
    default: status = 0; // invalid option
    }
  }
  return status;
}

} // namespace

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
  Closure* f = nullptr;
  CallFrame* ci = nullptr;
  if (*what == '>') {
    StkId func = L->top - 1;
    f = clvalue(func);
    L->top--; // pop the function
    what++;
  } else if (ar->i_ci != 0) { // not a lost tail call
    ci = L->base_ci + ar->i_ci;
    f = clvalue(ci->func);
  }
  int status = auxgetinfo(L, what, ar, f, ci);
  if (std::strchr(what, 'f')) {
    if (f == nullptr) setnilvalue(L->top);
    else setclvalue(L->top, f);
    incr_top(L);
  }
  if (std::strchr(what, 'L')) collectvalidlines(L, f);
  return status;
}
