// The code generator the parser drives.
#pragma once

#include "blua/llex.h"
#include "blua/lopcodes.h"
#include "blua/lparser.h"

// Negative, so it cannot be taken for an index into the code array.
inline constexpr int NO_JUMP = -1; // end of a jump list
// precheck in ldebug.cpp refuses a prototype whose maxstacksize is above 250, so the two limits
// have to move together.
inline constexpr int MAXSTACK = 250;

// The last enumerator is not an operator: its value, 20, equals the number of operators before it,
// so a new one belongs ahead of it.
enum BinOpr {
  OPR_ADD,
  OPR_SUB,
  OPR_MUL,
  OPR_DIV,
  OPR_MOD,
  OPR_POW,
  OPR_CONCAT,
  OPR_NE,
  OPR_EQ,
  OPR_LT,
  OPR_LE,
  OPR_GT,
  OPR_GE,
  OPR_AND,
  OPR_OR,
  OPR_BAND,
  OPR_BOR,
  OPR_BXOR,
  OPR_SHL,
  OPR_SHR,
  OPR_NOBINOPR
};

enum UnOpr { OPR_MINUS, OPR_NOT, OPR_LEN, OPR_BNOT, OPR_NOUNOPR };

// Returns a reference so the caller can patch the instruction in place. e->u.s.info must hold an
// instruction index, and the reference must not be kept across anything that may move f->code.
inline Instruction& getcode(FunctionBuilder* fs, const ExprInfo* e) { return fs->f->code[e->u.s.info]; }
// These two kinds can yield a number of values not known until run time.
inline bool hasmultret(expkind k) { return k == VCALL || k == VVARARG; }

int luaK_code(FunctionBuilder* fs, Instruction i, int line);
int luaK_codeABC(FunctionBuilder* fs, OpCode o, int a, int b, int c);
int luaK_codeABx(FunctionBuilder* fs, OpCode o, int a, int bc);
// The signed offset is stored unsigned by adding MAXARG_sBx: an offset of -1 goes in as MAXARG_sBx
// - 1, and 0 as MAXARG_sBx itself.
inline int luaK_codeAsBx(FunctionBuilder* fs, OpCode o, int a, int sbx) {
  return luaK_codeABx(fs, o, a, sbx + MAXARG_sBx);
}
void luaK_fixline(FunctionBuilder* fs, int line);
void luaK_nil(FunctionBuilder* fs, int from, int n);
void luaK_reserveregs(FunctionBuilder* fs, int n);
void luaK_checkstack(FunctionBuilder* fs, int n);
int luaK_stringK(FunctionBuilder* fs, StringObject* s);
int luaK_numberK(FunctionBuilder* fs, lua_Number r);
void luaK_dischargevars(FunctionBuilder* fs, ExprInfo* e);
int luaK_exp2anyreg(FunctionBuilder* fs, ExprInfo* e);
void luaK_exp2nextreg(FunctionBuilder* fs, ExprInfo* e);
void luaK_exp2val(FunctionBuilder* fs, ExprInfo* e);
int luaK_exp2RK(FunctionBuilder* fs, ExprInfo* e);
void luaK_self(FunctionBuilder* fs, ExprInfo* e, ExprInfo* key);
void luaK_indexed(FunctionBuilder* fs, ExprInfo* t, ExprInfo* k);
void luaK_goiftrue(FunctionBuilder* fs, ExprInfo* e);
void luaK_goiffalse(FunctionBuilder* fs, ExprInfo* e);
void luaK_storevar(FunctionBuilder* fs, ExprInfo* var, ExprInfo* e);
void luaK_setreturns(FunctionBuilder* fs, ExprInfo* e, int nresults);
inline void luaK_setmultret(FunctionBuilder* fs, ExprInfo* e) { luaK_setreturns(fs, e, LUA_MULTRET); }
void luaK_setoneret(FunctionBuilder* fs, ExprInfo* e);
int luaK_jump(FunctionBuilder* fs);
void luaK_ret(FunctionBuilder* fs, int first, int nret);
void luaK_patchlist(FunctionBuilder* fs, int list, int target);
void luaK_patchtohere(FunctionBuilder* fs, int list);
void luaK_concat(FunctionBuilder* fs, int* l1, int l2);
int luaK_getlabel(FunctionBuilder* fs);
void luaK_prefix(FunctionBuilder* fs, UnOpr op, ExprInfo* v);
void luaK_infix(FunctionBuilder* fs, BinOpr op, ExprInfo* v);
void luaK_posfix(FunctionBuilder* fs, BinOpr op, ExprInfo* v1, ExprInfo* v2);
void luaK_setlist(FunctionBuilder* fs, int base, int nelems, int tostore);
