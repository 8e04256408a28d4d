/*
 * Turns the expressions that the parser describes in ExprInfo into instructions, constants and
 * register reservations of the function being built. Values are settled in steps:
 * luaK_dischargevars turns a variable into a value, and exp2reg puts it in a register and resolves
 * its jumps. Jumps without a target form lists linked through their own offset fields: e->t is
 * taken when the value is true, e->f when it is false, and fs->jpc holds those that land on the
 * next instruction. Registers form a stack with its top at fs->freereg. For a binary operator,
 * luaK_infix must run between the two operands and luaK_posfix after both.
 */
#include "blua/lcode.h"

#include <cstdlib>

#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lstate.h"
#include "blua/ltable.h"

namespace {

// Both lists are NO_JUMP when there are no jumps; two lists that hold jumps never start at the
// same instruction, so comparing them is enough.
bool hasjumps(const ExprInfo* e) { return e->t != e->f; }

// A numeral with pending jumps does not count: its value may come from elsewhere, so it must not
// be folded.
bool isnumeral(const ExprInfo* e) { return e->k == VKNUM && e->t == NO_JUMP && e->f == NO_JUMP; }

// Emits a test and the jump it controls. The two must stay adjacent, since getjumpcontrol finds
// the test right before the jump; the result is the position of the jump.
int condjump(FunctionBuilder* fs, OpCode op, int a, int b, int c) {
  luaK_codeABC(fs, op, a, b, c);
  return luaK_jump(fs);
}

// Offsets count from the instruction after the jump: a jump at 5 to 9 stores 9 - (5 + 1) = 3. This
// overwrites the link to the next jump of the list.
void fixjump(FunctionBuilder* fs, int pc, int dest) {
  Instruction& jmp = fs->f->code[pc];
  int offset = dest - (pc + 1);
  if (std::abs(offset) > MAXARG_sBx) luaX_syntaxerror(fs->ls, "control structure too long");
  SETARG_sBx(jmp, offset);
}

// The next jump of a list, or NO_JUMP at its end.
int getjump(FunctionBuilder* fs, int pc) {
  // Until it is patched, a jump's offset is its link to the next jump, and an offset of NO_JUMP
  // ends the list.
  int offset = GETARG_sBx(fs->f->code[pc]);
  return offset == NO_JUMP ? NO_JUMP : (pc + 1) + offset;
}

// The instruction that controls a jump: its test, when it follows one.
Instruction* getjumpcontrol(FunctionBuilder* fs, int pc) {
  Instruction* pi = &fs->f->code[pc];
  // At pc 0 there is no instruction before the jump to look at.
  if (pc >= 1 && testTMode(GET_OPCODE(*(pi - 1)))) return pi - 1;
  return pi;
}

// True when some jump of the list does not produce a value by itself.
bool need_value(FunctionBuilder* fs, int list) {
  for (; list != NO_JUMP; list = getjump(fs, list)) {
    // TESTSET copies the tested value when its jump is taken; after any other control instruction
    // exp2reg has to load true or false.
    if (GET_OPCODE(*getjumpcontrol(fs, list)) != OP_TESTSET) return true;
  }
  return false;
}

// Settles where the TESTSET of a jump puts its value, and returns false for any other control
// instruction. With NO_REG, or when the value already sits in reg, the copy is pointless and the
// instruction becomes a plain TEST: a TESTSET of register 3 patched to register 3 turns into a
// TEST of 3 with the same condition.
bool patchtestreg(FunctionBuilder* fs, int node, int reg) {
  Instruction* i = getjumpcontrol(fs, node);
  if (GET_OPCODE(*i) != OP_TESTSET) return false;
  if (reg != NO_REG && reg != GETARG_B(*i)) SETARG_A(*i, reg);
  else *i = CREATE_ABC(OP_TEST, GETARG_B(*i), 0, GETARG_C(*i)); // no value needed
  return true;
}

// Used by codenot: the result of `not` is a boolean, so its jumps may not deliver the operand
// itself.
void removevalues(FunctionBuilder* fs, int list) {
  for (; list != NO_JUMP; list = getjump(fs, list)) patchtestreg(fs, list, NO_REG);
}

// Aims each jump of a list: those whose TESTSET delivers the value into reg go to vtarget, the
// others to dtarget, where the value is still to be loaded.
void patchlistaux(FunctionBuilder* fs, int list, int vtarget, int reg, int dtarget) {
  while (list != NO_JUMP) {
    // Must be read first, as fixjump replaces the link with the real offset.
    int next = getjump(fs, list);
    if (patchtestreg(fs, list, reg)) fixjump(fs, list, vtarget);
    else fixjump(fs, list, dtarget);
    list = next;
  }
}

// Aims the pending jumps at the instruction about to be coded; luaK_code calls this before it
// stores anything, while fs->pc is still that position.
void dischargejpc(FunctionBuilder* fs) {
  patchlistaux(fs, fs->jpc, fs->pc, NO_REG, fs->pc);
  fs->jpc = NO_JUMP;
}

// Constants and registers of active locals are left alone. Only the count drops, so reg has to be
// the topmost temporary for the right one to be given back.
void freereg(FunctionBuilder* fs, int reg) {
  if (!ISK(reg) && reg >= fs->nactvar) fs->freereg--;
}

void freeexp(FunctionBuilder* fs, ExprInfo* e) {
  if (e->k == VNONRELOC) freereg(fs, e->u.s.info);
}

// Returns the index of constant v, adding it if it is new. The table fs->h maps each key to its
// index, so equal constants share a slot: "x", 5, "x" give 0, 1, 0.
int addk(FunctionBuilder* fs, TaggedValue* k, TaggedValue* v) {
  lua_State* L = fs->L;
  TaggedValue* idx = luaH_set(L, fs->h, k);
  // A slot that holds a number was filled by an earlier call; a new key starts out as nil.
  if (ttisnumber(idx)) return nvalue(idx);
  setnvalue(idx, fs->nk);
  FunctionProto* f = fs->f;
  int oldsize = f->sizek;
  // Growth can add several slots at once. They are set to nil below because the collector scans
  // the array up to sizek, not just up to nk.
  luaM_growvector(L, f->k, fs->nk, f->sizek, MAXARG_Bx, "constant table overflow");
  while (oldsize < f->sizek) setnilvalue(&f->k[oldsize++]);
  setobj(&f->k[fs->nk], v);
  // The prototype may already have been marked by the collector, which must still learn of the new
  // reference.
  luaC_barrier(L, f, v);
  return fs->nk++;
}

int boolK(FunctionBuilder* fs, int b) {
  TaggedValue o;
  setbvalue(&o, b);
  return addk(fs, &o, &o);
}

int nilK(FunctionBuilder* fs) {
  TaggedValue k, v;
  setnilvalue(&v);
  sethvalue(&k, fs->h); // nil cannot be a key: the lookup table stands for it
  return addk(fs, &k, &v);
}

int code_label(FunctionBuilder* fs, int a, int b, int jump) {
  luaK_getlabel(fs); // these instructions may be jump targets
  return luaK_codeABC(fs, OP_LOADBOOL, a, b, jump);
}

// Puts the value in reg but leaves the jump lists alone. A VJMP stays as it is, with no value yet,
// for exp2reg to finish.
void discharge2reg(FunctionBuilder* fs, ExprInfo* e, int reg) {
  luaK_dischargevars(fs, e);
  switch (e->k) {
  case VNIL: luaK_nil(fs, reg, 1); break;
  case VFALSE:
  case VTRUE: luaK_codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0); break;
  case VK: luaK_codeABx(fs, OP_LOADK, reg, e->u.s.info); break;
  case VKNUM: luaK_codeABx(fs, OP_LOADK, reg, luaK_numberK(fs, e->u.nval)); break;
  // The instruction is already coded and lacks just its destination, so no MOVE is needed.
  case VRELOCABLE: SETARG_A(getcode(fs, e), reg); break;
  case VNONRELOC:
    if (reg != e->u.s.info) luaK_codeABC(fs, OP_MOVE, reg, e->u.s.info, 0);
    break;
  default: return; // nothing to do
  }
  e->u.s.info = reg;
  e->k = VNONRELOC;
}

void discharge2anyreg(FunctionBuilder* fs, ExprInfo* e) {
  if (e->k != VNONRELOC) {
    luaK_reserveregs(fs, 1);
    discharge2reg(fs, e, fs->freereg - 1);
  }
}

// Puts the final value in reg whichever way it is reached. For `a < b` with LT at 4 and its jump
// at 5, the loads of false and true go to 6 and 7: the jump is aimed at 7, and when it is not
// taken, 6 loads false and skips 7.
void exp2reg(FunctionBuilder* fs, ExprInfo* e, int reg) {
  discharge2reg(fs, e, reg);
  // The jump of a comparison is taken when it holds, so it joins the true list.
  if (e->k == VJMP) luaK_concat(fs, &e->t, e->u.s.info);
  if (hasjumps(e)) {
    int p_f = NO_JUMP; // position of an eventual LOADBOOL false
    int p_t = NO_JUMP; // and of LOADBOOL true
    if (need_value(fs, e->t) || need_value(fs, e->f)) {
      // A value already in reg has to skip both loads. A VJMP has none: falling past its jump
      // means false, which is the load that follows.
      int fj = (e->k == VJMP) ? NO_JUMP : luaK_jump(fs);
      p_f = code_label(fs, reg, 0, 1);
      p_t = code_label(fs, reg, 1, 0);
      luaK_patchtohere(fs, fj);
    }
    // Marking the label keeps a later luaK_nil from widening a LOADNIL that these jumps pass by.
    int final = luaK_getlabel(fs);
    patchlistaux(fs, e->f, final, reg, p_f);
    patchlistaux(fs, e->t, final, reg, p_t);
  }
  e->f = e->t = NO_JUMP;
  e->u.s.info = reg;
  e->k = VNONRELOC;
}

// Flips the condition held in A of a comparison. It does not suit TEST or TESTSET, whose A is a
// register; VJMP expressions come from codecomp, so their control is a comparison.
void invertjump(FunctionBuilder* fs, ExprInfo* e) {
  Instruction* pc = getjumpcontrol(fs, e->u.s.info);
  SETARG_A(*pc, !GETARG_A(*pc));
}

// Codes a jump taken when the truth of e equals cond. `not x` with x in register 2 and cond 0
// becomes a TEST of 2 with condition 1, which jumps when x is true.
int jumponcond(FunctionBuilder* fs, ExprInfo* e, int cond) {
  if (e->k == VRELOCABLE) {
    Instruction ie = getcode(fs, e);
    if (GET_OPCODE(ie) == OP_NOT) {
      fs->pc--; // drop the NOT and test its operand the other way
      return condjump(fs, OP_TEST, GETARG_B(ie), 0, !cond);
    }
  }
  discharge2anyreg(fs, e);
  freeexp(fs, e);
  // The destination is unknown here, so A is NO_REG until patchtestreg fills it in or reduces the
  // instruction to a TEST.
  return condjump(fs, OP_TESTSET, NO_REG, e->u.s.info, cond);
}

// Constants are negated at compile time, comparisons by flipping their condition, and other values
// by a NOT instruction. Zero counts as false, so `not 0` is true.
void codenot(FunctionBuilder* fs, ExprInfo* e) {
  luaK_dischargevars(fs, e);
  switch (e->k) {
  case VNIL:
  case VFALSE: e->k = VTRUE; break;
  case VK:
  case VTRUE: e->k = VFALSE; break;
  case VKNUM: e->k = e->u.nval == 0 ? VTRUE : VFALSE; break;
  case VJMP: invertjump(fs, e); break;
  case VRELOCABLE:
  case VNONRELOC:
    discharge2anyreg(fs, e);
    freeexp(fs, e);
    e->u.s.info = luaK_codeABC(fs, OP_NOT, 0, e->u.s.info, 0);
    e->k = VRELOCABLE;
    break;
  default: break;
  }
  // What made the operand true now makes the result false, so the two lists change places.
  int temp = e->f;
  e->f = e->t;
  e->t = temp;
  removevalues(fs, e->f);
  removevalues(fs, e->t);
}

// Leaves the result in e1 when both operands are plain numerals, so `2 + 3` becomes the numeral 5
// without an instruction. Unary operators pass a dummy numeral as e2.
bool constfolding(OpCode op, ExprInfo* e1, ExprInfo* e2) {
  if (!isnumeral(e1) || !isnumeral(e2)) return false;
  lua_Number v1 = e1->u.nval;
  lua_Number v2 = e2->u.nval;
  lua_Number r;
  switch (op) {
  case OP_ADD: r = luai_numadd(v1, v2); break;
  case OP_SUB: r = luai_numsub(v1, v2); break;
  case OP_MUL: r = luai_nummul(v1, v2); break;
  case OP_DIV:
    if (v2 == 0) return false; // left to fail at run time
    r = luai_numdiv(v1, v2);
    break;
  case OP_MOD:
    if (v2 == 0) return false;
    r = luai_nummod(v1, v2);
    break;
  case OP_POW: r = luai_numpow(v1, v2); break;
  case OP_UNM: r = luai_numunm(v1); break;
  case OP_BITNOT: r = ~v1; break;
  default: return false; // length, concatenation, binary bitwise
  }
  e1->u.nval = r;
  return true;
}

// Codes an operation whose destination is filled in later, once the register for the result is
// known.
void codearith(FunctionBuilder* fs, OpCode op, ExprInfo* e1, ExprInfo* e2) {
  if (constfolding(op, e1, e2)) return;
  int o2 = (op != OP_UNM && op != OP_LEN && op != OP_BITNOT) ? luaK_exp2RK(fs, e2) : 0;
  int o1 = luaK_exp2RK(fs, e1);
  // The higher register is freed first. It can be that of e1: luaK_infix leaves a numeral as it
  // is, so when its constant does not fit an operand it gets a register here, above that of e2.
  if (o1 > o2) {
    freeexp(fs, e1);
    freeexp(fs, e2);
  } else {
    freeexp(fs, e2);
    freeexp(fs, e1);
  }
  e1->u.s.info = luaK_codeABC(fs, op, 0, o1, o2);
  e1->k = VRELOCABLE;
}

// `a > b` is coded as `b < a`, and `a >= b` as `b <= a`. Inequality keeps its operands and uses EQ
// with condition 0. The result is a VJMP whose jump is taken when the comparison holds.
void codecomp(FunctionBuilder* fs, OpCode op, int cond, ExprInfo* e1, ExprInfo* e2) {
  int o1 = luaK_exp2RK(fs, e1);
  int o2 = luaK_exp2RK(fs, e2);
  freeexp(fs, e2);
  freeexp(fs, e1);
  if (cond == 0 && op != OP_EQ) { // > and >= swap the operands
    int temp = o1;
    o1 = o2;
    o2 = temp;
    cond = 1;
  }
  e1->u.s.info = condjump(fs, op, cond, o1, o2);
  e1->k = VJMP;
}

} // namespace

// Sets n registers to nil, widening a LOADNIL just before when it can: after one for 2 to 3, a
// request for two from 4 makes it 2 to 5. This is barred when a jump lands here, because the jump
// would bypass the widened instruction.
void luaK_nil(FunctionBuilder* fs, int from, int n) {
  if (fs->pc > fs->lasttarget) { // no jump lands here
    if (fs->pc == 0) {           // function start: the registers are nil
      if (from >= fs->nactvar) return;
    } else {
      Instruction& previous = fs->f->code[fs->pc - 1];
      if (GET_OPCODE(previous) == OP_LOADNIL) {
        int pfrom = GETARG_A(previous);
        int pto = GETARG_B(previous);
        if (pfrom <= from && from <= pto + 1) { // touches or contains: widen it
          if (from + n - 1 > pto) SETARG_B(previous, from + n - 1);
          return;
        }
      }
    }
  }
  luaK_codeABC(fs, OP_LOADNIL, from, from + n - 1, 0);
}

int luaK_jump(FunctionBuilder* fs) {
  int jpc = fs->jpc; // jumps to here go on with this one
  // Cleared before the jump is coded; otherwise luaK_code would aim the pending jumps at it
  // instead of letting them share its destination.
  fs->jpc = NO_JUMP;
  int j = luaK_codeAsBx(fs, OP_JMP, 0, NO_JUMP);
  luaK_concat(fs, &j, jpc);
  return j;
}

// The count is stored plus one, so two results give 3 and LUA_MULTRET (-1) gives 0, which returns
// everything up to the stack top.
void luaK_ret(FunctionBuilder* fs, int first, int nret) { luaK_codeABC(fs, OP_RETURN, first, nret + 1, 0); }

int luaK_getlabel(FunctionBuilder* fs) {
  fs->lasttarget = fs->pc;
  return fs->pc;
}

// Positions already coded are patched at once; the current one goes through the pending list, so
// that a jump coded next can still take the list over.
void luaK_patchlist(FunctionBuilder* fs, int list, int target) {
  if (target == fs->pc) luaK_patchtohere(fs, list);
  else patchlistaux(fs, list, target, NO_REG, target);
}

void luaK_patchtohere(FunctionBuilder* fs, int list) {
  luaK_getlabel(fs);
  luaK_concat(fs, &fs->jpc, list);
}

// Appends list l2 to l1, walking l1 to its end and linking its last jump to l2. l1 is a pointer
// because an empty list simply becomes l2.
void luaK_concat(FunctionBuilder* fs, int* l1, int l2) {
  if (l2 == NO_JUMP) return;
  if (*l1 == NO_JUMP) {
    *l1 = l2;
    return;
  }
  int list = *l1;
  int next;
  while ((next = getjump(fs, list)) != NO_JUMP) list = next;
  fixjump(fs, list, l2);
}

// maxstacksize is the highest use so far and is held in a byte, so the limit is checked before the
// cast.
void luaK_checkstack(FunctionBuilder* fs, int n) {
  int newstack = fs->freereg + n;
  if (newstack > fs->f->maxstacksize) {
    if (newstack >= MAXSTACK) luaX_syntaxerror(fs->ls, "function or expression too complex");
    fs->f->maxstacksize = lu_byte(newstack);
  }
}

void luaK_reserveregs(FunctionBuilder* fs, int n) {
  luaK_checkstack(fs, n);
  fs->freereg += n;
}

int luaK_stringK(FunctionBuilder* fs, StringObject* s) {
  TaggedValue o;
  setsvalue(&o, s);
  return addk(fs, &o, &o);
}

int luaK_numberK(FunctionBuilder* fs, lua_Number r) {
  TaggedValue o;
  setnvalue(&o, r);
  return addk(fs, &o, &o);
}

// Counts are stored plus one, so LUA_MULTRET becomes 0, meaning all results. A call already has
// its base register, while varargs are placed at the first free register, which is reserved here.
void luaK_setreturns(FunctionBuilder* fs, ExprInfo* e, int nresults) {
  if (e->k == VCALL) {
    SETARG_C(getcode(fs, e), nresults + 1);
  } else if (e->k == VVARARG) {
    SETARG_B(getcode(fs, e), nresults + 1);
    SETARG_A(getcode(fs, e), fs->freereg);
    luaK_reserveregs(fs, 1);
  }
}

// Cuts a multiple result to one value. That of a call is fixed in the call's base register, while
// a vararg can still choose its destination.
void luaK_setoneret(FunctionBuilder* fs, ExprInfo* e) {
  if (e->k == VCALL) {
    e->k = VNONRELOC;
    e->u.s.info = GETARG_A(getcode(fs, e));
  } else if (e->k == VVARARG) {
    SETARG_B(getcode(fs, e), 2);
    e->k = VRELOCABLE;
  }
}

void luaK_dischargevars(FunctionBuilder* fs, ExprInfo* e) {
  switch (e->k) {
  // For a local, info is already its register.
  case VLOCAL: e->k = VNONRELOC; break;
  case VUPVAL:
    e->u.s.info = luaK_codeABC(fs, OP_GETUPVAL, 0, e->u.s.info, 0);
    e->k = VRELOCABLE;
    break;
  case VGLOBAL:
    e->u.s.info = luaK_codeABx(fs, OP_GETGLOBAL, 0, e->u.s.info);
    e->k = VRELOCABLE;
    break;
  case VINDEXED:
    // The key was evaluated after the table, so its register is the higher one. Both are freed
    // before the result gets a register, which can thus reuse theirs.
    freereg(fs, e->u.s.aux);
    freereg(fs, e->u.s.info);
    e->u.s.info = luaK_codeABC(fs, OP_GETTABLE, 0, e->u.s.info, e->u.s.aux);
    e->k = VRELOCABLE;
    break;
  case VVARARG:
  case VCALL: luaK_setoneret(fs, e); break;
  default: break; // already a value
  }
}

void luaK_exp2nextreg(FunctionBuilder* fs, ExprInfo* e) {
  luaK_dischargevars(fs, e);
  // Freeing first lets a value in the topmost temporary stay put: with freereg 5 and the value in
  // 4, register 4 is freed, reserved again, and needs no MOVE.
  freeexp(fs, e);
  luaK_reserveregs(fs, 1);
  exp2reg(fs, e, fs->freereg - 1);
}

int luaK_exp2anyreg(FunctionBuilder* fs, ExprInfo* e) {
  luaK_dischargevars(fs, e);
  if (e->k == VNONRELOC) {
    if (!hasjumps(e)) return e->u.s.info;
    if (e->u.s.info >= fs->nactvar) { // not a local: the register can take it
      exp2reg(fs, e, e->u.s.info);
      return e->u.s.info;
    }
  }
  // Reached also for a local with pending jumps: resolving them in place would overwrite the
  // variable.
  luaK_exp2nextreg(fs, e);
  return e->u.s.info;
}

// Jumps may deliver their values into a register, so such an expression needs one; without jumps a
// constant can stay a constant.
void luaK_exp2val(FunctionBuilder* fs, ExprInfo* e) {
  if (hasjumps(e)) luaK_exp2anyreg(fs, e);
  else luaK_dischargevars(fs, e);
}

// Returns an operand that is either a register or a marked constant index. Constants whose index
// exceeds MAXINDEXRK do not fit and are loaded into a register instead.
int luaK_exp2RK(FunctionBuilder* fs, ExprInfo* e) {
  luaK_exp2val(fs, e);
  switch (e->k) {
  case VKNUM:
  case VTRUE:
  case VFALSE:
  case VNIL:
    if (fs->nk <= MAXINDEXRK) { // room for one more RK constant
      e->u.s.info = (e->k == VNIL)    ? nilK(fs)
                    : (e->k == VKNUM) ? luaK_numberK(fs, e->u.nval)
                                      : boolK(fs, e->k == VTRUE);
      e->k = VK;
      return RKASK(e->u.s.info);
    }
    break;
  case VK:
    if (e->u.s.info <= MAXINDEXRK) return RKASK(e->u.s.info);
    break;
  default: break;
  }
  return luaK_exp2anyreg(fs, e);
}

// Stores ex in var and frees the register of ex, but not the table and key registers of an indexed
// var.
void luaK_storevar(FunctionBuilder* fs, ExprInfo* var, ExprInfo* ex) {
  switch (var->k) {
  case VLOCAL:
    freeexp(fs, ex);
    // The value is computed straight into the local's register.
    exp2reg(fs, ex, var->u.s.info);
    return;
  case VUPVAL: {
    int e = luaK_exp2anyreg(fs, ex);
    luaK_codeABC(fs, OP_SETUPVAL, e, var->u.s.info, 0);
    break;
  }
  case VGLOBAL: {
    int e = luaK_exp2anyreg(fs, ex);
    luaK_codeABx(fs, OP_SETGLOBAL, e, var->u.s.info);
    break;
  }
  case VINDEXED: {
    int e = luaK_exp2RK(fs, ex);
    luaK_codeABC(fs, OP_SETTABLE, var->u.s.info, var->u.s.aux, e);
    break;
  }
  default: break;
  }
  freeexp(fs, ex);
}

// Prepares a method call: SELF puts the function in func and the object in func + 1 as first
// argument. Freeing e first lets the pair reuse its register, and a key that needs a register gets
// it above the pair.
void luaK_self(FunctionBuilder* fs, ExprInfo* e, ExprInfo* key) {
  luaK_exp2anyreg(fs, e);
  freeexp(fs, e);
  int func = fs->freereg;
  luaK_reserveregs(fs, 2);
  luaK_codeABC(fs, OP_SELF, func, e->u.s.info, luaK_exp2RK(fs, key));
  freeexp(fs, key);
  e->u.s.info = func;
  e->k = VNONRELOC;
}

namespace {

// Jumps when e is false and falls through when it is true. A constant decides
// at compile time, except that with keepvalue (the left side of `and`, whose
// value may be the result) nil and 0 are tested at run time like a variable:
// the test's jump carries them, where a bare jump would give false.
void goiftrue(FunctionBuilder* fs, ExprInfo* e, bool keepvalue) {
  int pc; // the jump taken when false
  luaK_dischargevars(fs, e);
  bool falseconst = e->k == VNIL || e->k == VFALSE || (e->k == VKNUM && e->u.nval == 0);
  bool carried = keepvalue && e->k != VFALSE; // its value may be the result
  switch (e->k) {
  case VK:
  case VTRUE: pc = NO_JUMP; break; // always true
  case VKNUM:
  case VNIL:
  case VFALSE:
    if (!falseconst) pc = NO_JUMP;
    else if (carried) pc = jumponcond(fs, e, 0);
    else pc = luaK_jump(fs); // always false
    break;
  case VJMP:
    // The comparison jumps when it holds, but here the jump must be taken when it fails.
    invertjump(fs, e);
    pc = e->u.s.info;
    break;
  default: pc = jumponcond(fs, e, 0); break;
  }
  luaK_concat(fs, &e->f, pc);
  // Jumps taken when true join the fall-through path, which leaves the true list empty.
  luaK_patchtohere(fs, e->t);
  e->t = NO_JUMP;
}

} // namespace

void luaK_goiftrue(FunctionBuilder* fs, ExprInfo* e) { goiftrue(fs, e, false); }

// The mirror of goiftrue: jumps when e is true. Numbers and string constants are tested at run
// time, so that in `5 or x` the jump carries 5; for VTRUE a bare jump will do, as exp2reg loads
// true for it.
void luaK_goiffalse(FunctionBuilder* fs, ExprInfo* e) {
  int pc; // the jump taken when true
  luaK_dischargevars(fs, e);
  switch (e->k) {
  case VNIL:
  case VFALSE: pc = NO_JUMP; break;
  case VTRUE: pc = luaK_jump(fs); break;
  case VJMP: pc = e->u.s.info; break;
  default: pc = jumponcond(fs, e, 1); break;
  }
  luaK_concat(fs, &e->t, pc);
  luaK_patchtohere(fs, e->f);
  e->f = NO_JUMP;
}

// The table must already be in a register, as t's info is kept for GETTABLE or SETTABLE; the key
// may be a constant.
void luaK_indexed(FunctionBuilder* fs, ExprInfo* t, ExprInfo* k) {
  t->u.s.aux = luaK_exp2RK(fs, k);
  t->k = VINDEXED;
}

void luaK_prefix(FunctionBuilder* fs, UnOpr op, ExprInfo* e) {
  ExprInfo e2;
  // A dummy second operand: it lets constfolding accept a unary operator, and its value goes
  // unused.
  e2.t = e2.f = NO_JUMP;
  e2.k = VKNUM;
  e2.u.nval = 0;
  switch (op) {
  case OPR_MINUS:
    if (!isnumeral(e)) luaK_exp2anyreg(fs, e); // numerals fold
    codearith(fs, OP_UNM, e, &e2);
    break;
  case OPR_BNOT:
    if (!isnumeral(e)) luaK_exp2anyreg(fs, e);
    codearith(fs, OP_BITNOT, e, &e2);
    break;
  case OPR_NOT: codenot(fs, e); break;
  case OPR_LEN:
    luaK_exp2anyreg(fs, e);
    codearith(fs, OP_LEN, e, &e2);
    break;
  default: break;
  }
}

// Settles the left operand before the right one is coded, since later code could otherwise change
// its value or take the registers it needs.
void luaK_infix(FunctionBuilder* fs, BinOpr op, ExprInfo* v) {
  switch (op) {
  case OPR_AND: goiftrue(fs, v, true); break;
  case OPR_OR: luaK_goiffalse(fs, v); break;
  case OPR_CONCAT: luaK_exp2nextreg(fs, v); break; // operands must be consecutive
  case OPR_ADD:
  case OPR_SUB:
  case OPR_MUL:
  case OPR_DIV:
  case OPR_MOD:
  case OPR_POW:
    if (!isnumeral(v)) luaK_exp2RK(fs, v); // numerals may fold
    break;
  default: luaK_exp2RK(fs, v); break; // comparisons and bitwise: never folded
  }
}

void luaK_posfix(FunctionBuilder* fs, BinOpr op, ExprInfo* e1, ExprInfo* e2) {
  switch (op) {
  case OPR_AND:
    luaK_dischargevars(fs, e2);
    // The left operand's true list is already empty, so its false jumps just join those of the
    // right operand, whose value becomes the result.
    luaK_concat(fs, &e2->f, e1->f);
    *e1 = *e2;
    break;
  case OPR_OR:
    luaK_dischargevars(fs, e2);
    luaK_concat(fs, &e2->t, e1->t);
    *e1 = *e2;
    break;
  case OPR_CONCAT:
    luaK_exp2val(fs, e2);
    // Chains group from the right: with a, b and c in 3, 4 and 5, `b .. c` has coded CONCAT 4 to
    // 5, and adding a widens it to 3 to 5, one instruction for the whole chain.
    if (e2->k == VRELOCABLE && GET_OPCODE(getcode(fs, e2)) == OP_CONCAT) {
      freeexp(fs, e1); // widen the CONCAT of the right operand
      SETARG_B(getcode(fs, e2), e1->u.s.info);
      e1->k = VRELOCABLE;
      e1->u.s.info = e2->u.s.info;
    } else {
      luaK_exp2nextreg(fs, e2);
      codearith(fs, OP_CONCAT, e1, e2);
    }
    break;
  case OPR_ADD: codearith(fs, OP_ADD, e1, e2); break;
  case OPR_SUB: codearith(fs, OP_SUB, e1, e2); break;
  case OPR_MUL: codearith(fs, OP_MUL, e1, e2); break;
  case OPR_DIV: codearith(fs, OP_DIV, e1, e2); break;
  case OPR_MOD: codearith(fs, OP_MOD, e1, e2); break;
  case OPR_POW: codearith(fs, OP_POW, e1, e2); break;
  case OPR_BAND: codearith(fs, OP_BITAND, e1, e2); break;
  case OPR_BOR: codearith(fs, OP_BITOR, e1, e2); break;
  case OPR_BXOR: codearith(fs, OP_BITXOR, e1, e2); break;
  case OPR_SHL: codearith(fs, OP_BITSHL, e1, e2); break;
  case OPR_SHR: codearith(fs, OP_BITSHR, e1, e2); break;
  case OPR_EQ: codecomp(fs, OP_EQ, 1, e1, e2); break;
  case OPR_NE: codecomp(fs, OP_EQ, 0, e1, e2); break;
  case OPR_LT: codecomp(fs, OP_LT, 1, e1, e2); break;
  case OPR_LE: codecomp(fs, OP_LE, 1, e1, e2); break;
  case OPR_GT: codecomp(fs, OP_LT, 0, e1, e2); break;
  case OPR_GE: codecomp(fs, OP_LE, 0, e1, e2); break;
  default: break;
  }
}

// Changes the line recorded for the last instruction, so at least one must have been coded.
void luaK_fixline(FunctionBuilder* fs, int line) { fs->f->lineinfo[fs->pc - 1] = line; }

// Appends an instruction and returns its position. The code and line arrays grow separately but
// share one index.
int luaK_code(FunctionBuilder* fs, Instruction i, int line) {
  FunctionProto* f = fs->f;
  dischargejpc(fs); // pending jumps land here
  luaM_growvector(fs->L, f->code, fs->pc, f->sizecode, MAX_INT, "code size overflow");
  f->code[fs->pc] = i;
  luaM_growvector(fs->L, f->lineinfo, fs->pc, f->sizelineinfo, MAX_INT, "code size overflow");
  f->lineinfo[fs->pc] = line;
  return fs->pc++;
}

int luaK_codeABC(FunctionBuilder* fs, OpCode o, int a, int b, int c) {
  return luaK_code(fs, CREATE_ABC(o, a, b, c), fs->ls->lastline);
}

int luaK_codeABx(FunctionBuilder* fs, OpCode o, int a, int bc) {
  return luaK_code(fs, CREATE_ABx(o, a, bc), fs->ls->lastline);
}

void luaK_setlist(FunctionBuilder* fs, int base, int nelems, int tostore) {
  // Batches count from 1: if a batch held 50 items, 50 elements would give batch 1 and 51 would
  // give batch 2.
  int c = (nelems - 1) / LFIELDS_PER_FLUSH + 1;
  // Zero stores everything up to the stack top, for a last item with an open number of values.
  int b = (tostore == LUA_MULTRET) ? 0 : tostore;
  if (c <= MAXARG_C) {
    luaK_codeABC(fs, OP_SETLIST, base, b, c);
  } else { // the batch number goes into the next word
    // C of 0 tells the interpreter to read the batch number from the next word, which is plain
    // data, so nothing may be coded between the two.
    luaK_codeABC(fs, OP_SETLIST, base, b, 0);
    luaK_code(fs, Instruction(c), fs->ls->lastline);
  }
  fs->freereg = base + 1; // the list values are stored
}
