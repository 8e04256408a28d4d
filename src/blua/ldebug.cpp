/*
 * Turns a position in running bytecode back into something a person can read: a source line, a
 * variable's name, the way a function was called. currentpc makes an instruction index from a
 * frame's saved pointer; the index feeds the line lookup and symbexec, one scan that both
 * validates a prototype and finds what last set a register. The luaG_ error functions use these to
 * word a message and pass it to luaG_errormsg, which runs the error handler, if set, and raises.
 * The lua_ functions report the same facts through lua_Debug, where i_ci is a frame's index from
 * base_ci and 0 stands for a call lost to tail calls.
 */
#include "blua/ldebug.h"

#include <cstring>

#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua/lopcodes.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"
#include "blua/ltm.h"
#include "blua/lvm.h"

namespace {

// The type test comes first because the closure may be read only once the slot is known to hold a
// function.
bool isLua(const CallFrame* ci) { return ttisfunction(ci->func) && !clvalue(ci->func)->c.isC; }

// Requires isLua(ci): a host closure has no prototype in this place.
FunctionProto* protoOf(const CallFrame* ci) { return clvalue(ci->func)->lc.p; }

// The running frame's position lives in L->savedpc, so it is first copied into the frame. The
// saved pointer is one past the instruction being run, hence the final -1: a pointer at code + 5
// gives index 4. Host functions give -1.
int currentpc(lua_State* L, CallFrame* ci) {
  if (!isLua(ci)) return -1;
  if (ci == L->ci) ci->savedpc = L->savedpc;
  return int(ci->savedpc - protoOf(ci)->code) - 1;
}

// Gives -1 for a host function and 0 for a prototype that carries no line information.
int currentline(lua_State* L, CallFrame* ci) {
  int pc = currentpc(L, ci);
  if (pc < 0) return -1;
  FunctionProto* p = protoOf(ci);
  return p->lineinfo ? p->lineinfo[pc] : 0;
}

// The formatted msg is already on top of the stack. For a script function a prefixed copy is
// pushed above it; for a host function nothing is pushed, so the plain message stays on top for
// luaG_errormsg.
void addinfo(lua_State* L, const char* msg) {
  CallFrame* ci = L->ci;
  if (isLua(ci)) {
    char buff[LUA_IDSIZE];
    int line = currentline(L, ci);
    luaO_chunkid(buff, protoOf(ci)->source->data(), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
  }
}

// Checks what the scan in symbexec relies on. A final RETURN means straight-line code cannot run
// off the end, and line information must cover each instruction or be absent, since currentline
// indexes it by pc.
bool precheck(const FunctionProto* pt) {
  if (pt->maxstacksize > 250) return false;
  if (pt->numparams > pt->maxstacksize) return false;
  if (pt->sizeupvalues > pt->nups) return false;
  if (!(pt->sizelineinfo == pt->sizecode || pt->sizelineinfo == 0)) return false;
  return pt->sizecode > 0 && GET_OPCODE(pt->code[pt->sizecode - 1]) == OP_RETURN;
}

bool checkreg(const FunctionProto* pt, int reg) { return reg < pt->maxstacksize; }

// Checks an operand against its declared use: unused must be 0, a register must lie inside the
// frame, and a K operand is either a constant index or a register, told apart by ISK.
bool checkArgMode(const FunctionProto* pt, int r, OpArgMask mode) {
  switch (mode) {
  case OpArgN: return r == 0;
  case OpArgU: return true;
  case OpArgR: return checkreg(pt, r);
  case OpArgK: return ISK(r) ? INDEXK(r) < pt->sizek : checkreg(pt, r);
  }
  return true;
}

// The structural check of a prototype's code and, when `reg` is a register,
// the instruction that last set it before `lastpc` (the final RETURN when
// none did). Returns false when the code fails the check.
bool symbexec(const FunctionProto* pt, int lastpc, int reg, Instruction* result) {
  // Stays at this index if no instruction before lastpc sets the register, which callers can
  // recognise by the RETURN opcode.
  int last = pt->sizecode - 1; // the final RETURN
  if (!precheck(pt)) return false;
  // lastpc itself is excluded: when naming a bad operand, it is the failing instruction, and what
  // matters is what ran before it.
  for (int pc = 0; pc < lastpc; pc++) {
    Instruction i = pt->code[pc];
    int op = GET_OPCODE(i);
    if (op >= NUM_OPCODES) return false;
    OpCode o = OpCode(op);
    int a = GETARG_A(i);
    int b = 0;
    int c = 0;
    if (!checkreg(pt, a)) return false;
    switch (getOpMode(o)) {
    case iABC:
      b = GETARG_B(i);
      c = GETARG_C(i);
      if (!checkArgMode(pt, b, getBMode(o)) || !checkArgMode(pt, c, getCMode(o))) return false;
      break;
    case iABx:
      b = GETARG_Bx(i);
      if (getBMode(o) == OpArgK && b >= pt->sizek) return false;
      break;
    case iAsBx:
      b = GETARG_sBx(i);
      if (getBMode(o) == OpArgR) {
        // Offsets count from the instruction after the jump: at pc 10 an offset of -4 leads to 7.
        int dest = pc + 1 + b;
        if (!(0 <= dest && dest < pt->sizecode)) return false;
        if (dest > 0) { // not on the extra word of a SETLIST
          Instruction d = pt->code[dest - 1];
          if (GET_OPCODE(d) == OP_SETLIST && GETARG_C(d) == 0) return false;
        }
      }
      break;
    }
    if (testAMode(o) && a == reg) last = pc;
    if (testTMode(o)) { // a jump must follow a test
      // There must be room for the jump and for the instruction after it. With sizecode 8, the
      // last pc a test may have is 5.
      if (pc + 2 >= pt->sizecode) return false;
      if (GET_OPCODE(pt->code[pc + 1]) != OP_JMP) return false;
    }
    switch (o) {
    case OP_LOADBOOL:
      if (c == 1 && pc + 2 >= pt->sizecode) return false; // the skipped instruction exists
      break;
    case OP_LOADNIL:
      // One LOADNIL clears the whole range a to b: with a = 2 and b = 5 it is also what set
      // register 4.
      if (a <= reg && reg <= b) last = pc;
      break;
    case OP_GETUPVAL:
    case OP_SETUPVAL:
      if (b >= pt->nups) return false;
      break;
    case OP_GETGLOBAL:
    case OP_SETGLOBAL:
      // Reading k[b] relies on the iABx case above having bounded b by sizek.
      if (!ttisstring(&pt->k[b])) return false;
      break;
    case OP_SELF:
      // SELF fills two registers, the function in a and the object in a + 1; testAMode accounts
      // for the first, and the line below for the second.
      if (!checkreg(pt, a + 1)) return false;
      if (reg == a + 1) last = pc;
      break;
    case OP_CONCAT:
      if (b >= c) return false; // at least two operands
      break;
    case OP_TFORLOOP:
      if (c < 1) return false;
      if (!checkreg(pt, a + 2 + c)) return false;
      // The iterator's results land from a + 2 upwards, so each register from there on counts as
      // changed.
      if (reg >= a + 2) last = pc;
      break;
    case OP_FORLOOP:
    case OP_FORPREP:
      // A numeric loop uses four consecutive registers, a to a + 3. Its jump is then handled like
      // that of OP_JMP.
      if (!checkreg(pt, a + 3)) return false;
      [[fallthrough]];
    case OP_JMP: {
      // With pc 4 and b 3, dest is 8; pc becomes 7 and the loop's own increment lands on 8.
      // Backward jumps and those past lastpc are not followed. With NO_REG no jump is followed, so
      // that skipped-over code is checked too.
      int dest = pc + 1 + b;
      // A forward jump that stays before lastpc is followed.
      if (reg != NO_REG && pc < dest && dest <= lastpc) pc += b;
      break;
    }
    case OP_CALL:
    case OP_TAILCALL:
      // B is the argument count plus one, with 0 meaning up to the top. For b = 3 the function is
      // in a and the last argument in a + 2.
      if (b != 0 && !checkreg(pt, a + b - 1)) return false;
      // C is encoded the same way: 3 means two results, and 0 becomes LUA_MULTRET.
      c--; // results
      if (c == LUA_MULTRET) {
        // An open result list leaves its length in the stack top, so the very next instruction has
        // to be one that consumes values up to the top.
        if (pc + 1 >= pt->sizecode || !luaG_checkopenop(pt->code[pc + 1])) return false;
      } else if (c != 0 && !checkreg(pt, a + c - 1)) {
        return false;
      }
      // A call may overwrite its own slot and everything above it.
      if (reg >= a) last = pc;
      break;
    case OP_RETURN:
      b--; // values returned
      if (b > 0 && !checkreg(pt, a + b - 1)) return false;
      break;
    case OP_SETLIST:
      if (b > 0 && !checkreg(pt, a + b)) return false;
      // The next word is a plain number, and decoding it as an instruction would give meaningless
      // failures.
      if (c == 0) pc++; // the batch word
      break;
    case OP_CLOSURE: {
      if (b >= pt->sizep) return false;
      int nup = pt->p[b]->nups;
      if (pc + nup >= pt->sizecode) return false;
      // Each captured upvalue is described by one MOVE or GETUPVAL word after the CLOSURE.
      for (int j = 1; j <= nup; j++) {
        OpCode op1 = GET_OPCODE(pt->code[pc + j]);
        if (op1 != OP_GETUPVAL && op1 != OP_MOVE) return false;
      }
      // These words run nothing, so when tracing a register they must not be counted as writes to
      // it.
      if (reg != NO_REG) pc += nup; // the pseudo-instructions
      break;
    }
    case OP_VARARG:
      if (!(pt->is_vararg & VARARG_ISVARARG)) return false;
      b--;
      // As with an open call, an open vararg list must be consumed by the next instruction.
      if (b == LUA_MULTRET && (pc + 1 >= pt->sizecode || !luaG_checkopenop(pt->code[pc + 1]))) return false;
      if (b > 0 && !checkreg(pt, a + b - 1)) return false;
      break;
    default: break;
    }
  }
  *result = pt->code[last];
  return true;
}

// A key held in a register, or a constant that is not a string, has no name to show and gives "?".
const char* kname(const FunctionProto* p, int c) {
  if (ISK(c) && ttisstring(&p->k[INDEXK(c)])) return svalue(&p->k[INDEXK(c)]);
  return "?";
}

// Returns the kind of variable in the register and sets *name, or returns null when nothing useful
// is known. An active local wins; otherwise the instruction that last set the register tells where
// the value came from. Locals are numbered from 1, so register 0 is asked for as local 1.
const char* getobjname(lua_State* L, CallFrame* ci, int stackpos, const char** name) {
  if (!isLua(ci)) return nullptr;
  FunctionProto* p = protoOf(ci);
  int pc = currentpc(L, ci);
  *name = luaF_getlocalname(p, stackpos + 1, pc);
  if (*name) return "local";
  Instruction i;
  if (!symbexec(p, pc, stackpos, &i)) return nullptr; // a failed check gives no name
  switch (GET_OPCODE(i)) {
  case OP_GETGLOBAL: *name = svalue(&p->k[GETARG_Bx(i)]); return "global";
  case OP_MOVE: {
    int a = GETARG_A(i);
    int b = GETARG_B(i);
    // Following copies to strictly lower registers makes the recursion end.
    if (b < a) return getobjname(L, ci, b, name); // a copy of a lower register
    break;
  }
  case OP_GETTABLE: *name = kname(p, GETARG_C(i)); return "field";
  case OP_GETUPVAL: {
    int u = GETARG_B(i);
    *name = (p->upvalues && u < p->sizeupvalues && p->upvalues[u]) ? p->upvalues[u]->data() : "?";
    return "upvalue";
  }
  case OP_SELF: *name = kname(p, GETARG_C(i)); return "method";
  default: break;
  }
  return nullptr;
}

// Names a function by the instruction that called it, so the frame below must be a script
// function. After a tail call that frame is no longer the real caller, and no name is given.
const char* getfuncname(lua_State* L, CallFrame* ci, const char** name) {
  if ((isLua(ci) && ci->tailcalls > 0) || !isLua(ci - 1)) return nullptr;
  ci--; // the calling frame
  Instruction i = protoOf(ci)->code[currentpc(L, ci)];
  OpCode op = GET_OPCODE(i);
  // Register A holds the function being called, so naming that register names the function.
  if (op == OP_CALL || op == OP_TAILCALL || op == OP_TFORLOOP) return getobjname(L, ci, GETARG_A(i), name);
  return nullptr;
}

// Compares for equality slot by slot because o may point outside the stack, at a constant for
// example, where an ordering comparison of pointers would mean nothing.
bool isinstack(const CallFrame* ci, const TaggedValue* o) {
  for (StkId p = ci->base; p < ci->top; p++)
    if (o == p) return true;
  return false;
}

} // namespace

// Scans the whole code with no register to trace; the instruction found is discarded.
bool luaG_checkcode(const FunctionProto* pt) {
  Instruction i;
  return symbexec(pt, pt->sizecode, NO_REG, &i);
}

bool luaG_checkopenop(Instruction i) {
  switch (GET_OPCODE(i)) {
  case OP_CALL:
  case OP_TAILCALL:
  case OP_RETURN:
  // B == 0 is the encoding for operands that run up to the stack top.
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

// Expects the message on top. L->errfunc is a stack offset, not a pointer, so it survives a stack
// move; 0 means no handler.
void luaG_errormsg(lua_State* L) {
  if (L->errfunc != 0) {
    StkId errfunc = restorestack(L, L->errfunc);
    // A handler that cannot be called is reported as an error in error handling, not by calling it
    // and failing again.
    if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
    // The message has to be copied up before the handler is written over its old slot. The stack
    // goes from [msg] to [handler, msg], and the call then leaves the handler's one result on top
    // as the new message.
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
  // A register number can be worked out only for a value in the current frame; other operands get
  // the message without a name.
  const char* kind = isinstack(L->ci, o) ? getobjname(L, L->ci, int(o - L->base), &name) : nullptr;
  if (kind) luaG_runerror(L, "attempt to %s %s '%s' (a %s value)", op, kind, name, t);
  luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_concaterror(lua_State* L, StkId p1, StkId p2) {
  // Strings and numbers can be concatenated, so if the first operand is one of these the second is
  // to blame.
  if (ttisstring(p1) || ttisnumber(p1)) p1 = p2;
  luaG_typeerror(L, p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TaggedValue* p1, const TaggedValue* p2) {
  TaggedValue temp;
  // For "10" + {} the first operand converts, so p2 stays and the table is reported.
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
  // basehookcount keeps the period for reloading, while hookcount is what remains until the next
  // count event.
  L->basehookcount = count;
  L->hookcount = count;
  L->hookmask = lu_byte(mask);
  return 1;
}

lua_Hook lua_gethook(lua_State* L) { return L->hook; }
int lua_gethookmask(lua_State* L) { return L->hookmask; }
int lua_gethookcount(lua_State* L) { return L->basehookcount; }

// Level 0 is the running function, and each step down uses up one level plus the tail calls
// recorded in the frame. Asking for level 2 when the top frame has 3 tail calls gives 2 - 1 - 3 =
// -2: the level falls on a lost call and i_ci is 0. Returns 0 when the level is deeper than the
// stack.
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

// Pushes the value and returns its name, or returns null and pushes nothing. An unnamed slot still
// counts as a temporary if it lies below the frame's limit, which is L->top for the running frame
// and the next frame's function slot for the others.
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

// Fills the fields whatever options were asked for, as a lost call has no function or frame to
// query.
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
    // The line numbers are the keys, so a line with several instructions appears once.
    for (int i = 0; i < p->sizelineinfo; i++) setbvalue(luaH_setnum(L, t, p->lineinfo[i]), 1);
    sethvalue(L->top, t);
  }
  incr_top(L);
}

// An unknown option makes the status 0 but does not stop the options after it from being handled.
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
      // Without a frame, as in the '>' form, there is no calling instruction to take a name from.
      ar->namewhat = ci ? getfuncname(L, ci, &ar->name) : nullptr;
      if (ar->namewhat == nullptr) {
        ar->namewhat = "";
        ar->name = nullptr;
      }
      break;
    case 'L':
    case 'f': break;     // handled by lua_getinfo
    default: status = 0; // invalid option
    }
  }
  return status;
}

} // namespace

// With '>' the function is popped from the stack and has no frame; otherwise ar must come from a
// call such as lua_getstack that set i_ci.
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
  // Pushed before the line table, so when both 'f' and 'L' are asked for the table ends up on top.
  if (std::strchr(what, 'f')) {
    if (f == nullptr) setnilvalue(L->top);
    else setclvalue(L->top, f);
    incr_top(L);
  }
  if (std::strchr(what, 'L')) collectvalidlines(L, f);
  return status;
}
