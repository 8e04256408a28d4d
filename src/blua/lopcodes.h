// The instruction word and the opcodes of the script machine.
#pragma once

#include "blua/lobject.h"

// Instruction layout: opcode 6 bits, A 8, C 9, B 9; Bx is B and C together.
enum OpMode { iABC, iABx, iAsBx };

// The four sizes add up to 32, the width of Instruction, so widening one field means narrowing
// another.
inline constexpr int SIZE_OP = 6;
inline constexpr int SIZE_A = 8;
inline constexpr int SIZE_B = 9;
inline constexpr int SIZE_C = 9;
inline constexpr int SIZE_Bx = SIZE_B + SIZE_C;
inline constexpr int POS_OP = 0;
inline constexpr int POS_A = POS_OP + SIZE_OP;
// C lies below B: the opcode starts at bit 0, A at 6, C at 14 and B at 23. Bx therefore starts
// where C does.
inline constexpr int POS_C = POS_A + SIZE_A;
inline constexpr int POS_B = POS_C + SIZE_C;
inline constexpr int POS_Bx = POS_C;

inline constexpr int MAXARG_A = (1 << SIZE_A) - 1;
inline constexpr int MAXARG_B = (1 << SIZE_B) - 1;
inline constexpr int MAXARG_C = (1 << SIZE_C) - 1;
inline constexpr int MAXARG_Bx = (1 << SIZE_Bx) - 1;
// A signed offset is stored with this amount added: 0 is kept as 131071 and -1 as 131070. The
// range is -131071 to 131072.
inline constexpr int MAXARG_sBx = MAXARG_Bx >> 1;

// The values index luaP_opnames and luaP_opmodes, so a change here needs the same change in both.
// OP_VARARG has to stay last because NUM_OPCODES is derived from it. The 44 opcodes fit the 6-bit
// field, which has room for 64.
enum OpCode {
  OP_MOVE,
  OP_LOADK,
  OP_LOADBOOL,
  OP_LOADNIL,
  OP_GETUPVAL,
  OP_GETGLOBAL,
  OP_GETTABLE,
  OP_SETGLOBAL,
  OP_SETUPVAL,
  OP_SETTABLE,
  OP_NEWTABLE,
  OP_SELF,
  OP_ADD,
  OP_SUB,
  OP_MUL,
  OP_DIV,
  OP_MOD,
  OP_POW,
  OP_UNM,
  OP_NOT,
  OP_LEN,
  OP_CONCAT,
  OP_JMP,
  OP_EQ,
  OP_LT,
  OP_LE,
  OP_TEST,
  OP_TESTSET,
  OP_CALL,
  OP_TAILCALL,
  OP_RETURN,
  OP_FORLOOP,
  OP_FORPREP,
  OP_TFORLOOP,
  OP_SETLIST,
  OP_CLOSE,
  OP_CLOSURE,
  OP_BITAND,
  OP_BITOR,
  OP_BITXOR,
  OP_BITSHL,
  OP_BITSHR,
  OP_BITNOT,
  OP_VARARG
};
inline constexpr int NUM_OPCODES = OP_VARARG + 1;

inline OpCode GET_OPCODE(Instruction i) { return OpCode((i >> POS_OP) & ((1u << SIZE_OP) - 1)); }
inline int GETARG_A(Instruction i) { return int((i >> POS_A) & MAXARG_A); }
inline int GETARG_B(Instruction i) { return int((i >> POS_B) & MAXARG_B); }
inline int GETARG_C(Instruction i) { return int((i >> POS_C) & MAXARG_C); }
inline int GETARG_Bx(Instruction i) { return int((i >> POS_Bx) & MAXARG_Bx); }
inline int GETARG_sBx(Instruction i) { return GETARG_Bx(i) - MAXARG_sBx; }

inline void setfield(Instruction& i, unsigned v, int pos, int size) {
  // The mask keeps an oversized v out of the neighbouring fields but drops its high bits, so
  // limits have to be checked before the call.
  unsigned mask = ((1u << size) - 1) << pos;
  i = (i & ~mask) | ((v << pos) & mask);
}
inline void SET_OPCODE(Instruction& i, OpCode o) { setfield(i, unsigned(o), POS_OP, SIZE_OP); }
inline void SETARG_A(Instruction& i, int v) { setfield(i, unsigned(v), POS_A, SIZE_A); }
inline void SETARG_B(Instruction& i, int v) { setfield(i, unsigned(v), POS_B, SIZE_B); }
inline void SETARG_C(Instruction& i, int v) { setfield(i, unsigned(v), POS_C, SIZE_C); }
inline void SETARG_Bx(Instruction& i, int v) { setfield(i, unsigned(v), POS_Bx, SIZE_Bx); }
inline void SETARG_sBx(Instruction& i, int v) { SETARG_Bx(i, v + MAXARG_sBx); }

// Nothing is masked here, so operands must be in range: an a of 256 would set the lowest bit of C.
inline Instruction CREATE_ABC(OpCode o, int a, int b, int c) {
  return (Instruction(o) << POS_OP) | (Instruction(a) << POS_A) | (Instruction(b) << POS_B) |
         (Instruction(c) << POS_C);
}
// bc is the raw field; a signed offset needs MAXARG_sBx added first.
inline Instruction CREATE_ABx(OpCode o, int a, int bc) {
  return (Instruction(o) << POS_OP) | (Instruction(a) << POS_A) | (Instruction(bc) << POS_Bx);
}

// RK operands: a register below 256, else constant (value - 256).
inline constexpr int BITRK = 1 << (SIZE_B - 1);
// Constant 5 travels as RKASK(5) = 261, and INDEXK turns that back into 5. A constant with an
// index above 255 cannot be encoded this way and has to be loaded into a register.
inline constexpr int MAXINDEXRK = BITRK - 1;
inline bool ISK(int x) { return (x & BITRK) != 0; }
inline int INDEXK(int x) { return x & ~BITRK; }
inline int RKASK(int x) { return x | BITRK; }

// "No register": the largest A.
inline constexpr int NO_REG = MAXARG_A;

// Mode byte: bit 7 test, bit 6 sets A, bits 4-5 B use, bits 2-3 C use, 0-1 format.
enum OpArgMask { OpArgN, OpArgU, OpArgR, OpArgK };

extern const lu_byte luaP_opmodes[NUM_OPCODES];
extern const char* const luaP_opnames[NUM_OPCODES + 1];

inline OpMode getOpMode(OpCode m) { return OpMode(luaP_opmodes[m] & 3); }
inline OpArgMask getBMode(OpCode m) { return OpArgMask((luaP_opmodes[m] >> 4) & 3); }
inline OpArgMask getCMode(OpCode m) { return OpArgMask((luaP_opmodes[m] >> 2) & 3); }
inline bool testAMode(OpCode m) { return luaP_opmodes[m] & (1 << 6); }
inline bool testTMode(OpCode m) { return luaP_opmodes[m] & (1 << 7); }

// Values a list constructor stores per SETLIST.
inline constexpr int LFIELDS_PER_FLUSH = 50;
