/*
 * Describes each opcode in two tables indexed by its OpCode value, one for names and one for
 * packed operand modes. Only its position ties an entry to its opcode, so both tables must keep
 * the order of the enum. opmode builds a mode byte at compile time, and getOpMode, getBMode,
 * getCMode, testAMode and testTMode take it apart again.
 */
#include "blua/lopcodes.h"

// The last slot is null, so a walk over the names can stop there. Leaving a name out gives no
// compile error: the later names move down by one and another null appears at the end.
const char* const luaP_opnames[NUM_OPCODES + 1] = {
    "MOVE",     "LOADK",    "LOADBOOL", "LOADNIL", "GETUPVAL", "GETGLOBAL", "GETTABLE", "SETGLOBAL",
    "SETUPVAL", "SETTABLE", "NEWTABLE", "SELF",    "ADD",      "SUB",       "MUL",      "DIV",
    "MOD",      "POW",      "UNM",      "NOT",     "LEN",      "CONCAT",    "JMP",      "EQ",
    "LT",       "LE",       "TEST",     "TESTSET", "CALL",     "TAILCALL",  "RETURN",   "FORLOOP",
    "FORPREP",  "TFORLOOP", "SETLIST",  "CLOSE",   "CLOSURE",  "BITAND",    "BITOR",    "BITXOR",
    "BITSHL",   "BITSHR",   "BITNOT",   "VARARG",  nullptr};

namespace {
// The shifts must match the accessors in the header. EQ packs to 128 + 48 + 12 + 0 = 188, and JMP
// to 32 + 2 = 34.
constexpr lu_byte opmode(int t, int a, OpArgMask b, OpArgMask c, OpMode m) {
  return lu_byte((t << 7) | (a << 6) | (b << 4) | (c << 2) | m);
}
} // namespace

// A row left out moves the later ones up and fills the end with 0, which reads as format iABC with
// no operands used. SETTABLE leaves the A flag clear because its A names the table being written
// to, not a result register.
const lu_byte luaP_opmodes[NUM_OPCODES] = {
    opmode(0, 1, OpArgR, OpArgN, iABC),  // MOVE
    opmode(0, 1, OpArgK, OpArgN, iABx),  // LOADK
    opmode(0, 1, OpArgU, OpArgU, iABC),  // LOADBOOL
    opmode(0, 1, OpArgR, OpArgN, iABC),  // LOADNIL
    opmode(0, 1, OpArgU, OpArgN, iABC),  // GETUPVAL
    opmode(0, 1, OpArgK, OpArgN, iABx),  // GETGLOBAL
    opmode(0, 1, OpArgR, OpArgK, iABC),  // GETTABLE
    opmode(0, 0, OpArgK, OpArgN, iABx),  // SETGLOBAL
    opmode(0, 0, OpArgU, OpArgN, iABC),  // SETUPVAL
    opmode(0, 0, OpArgK, OpArgK, iABC),  // SETTABLE
    opmode(0, 1, OpArgU, OpArgU, iABC),  // NEWTABLE
    opmode(0, 1, OpArgR, OpArgK, iABC),  // SELF
    opmode(0, 1, OpArgK, OpArgK, iABC),  // ADD
    opmode(0, 1, OpArgK, OpArgK, iABC),  // SUB
    opmode(0, 1, OpArgK, OpArgK, iABC),  // MUL
    opmode(0, 1, OpArgK, OpArgK, iABC),  // DIV
    opmode(0, 1, OpArgK, OpArgK, iABC),  // MOD
    opmode(0, 1, OpArgK, OpArgK, iABC),  // POW
    opmode(0, 1, OpArgR, OpArgN, iABC),  // UNM
    opmode(0, 1, OpArgR, OpArgN, iABC),  // NOT
    opmode(0, 1, OpArgR, OpArgN, iABC),  // LEN
    opmode(0, 1, OpArgR, OpArgR, iABC),  // CONCAT
    opmode(0, 0, OpArgR, OpArgN, iAsBx), // JMP
    opmode(1, 0, OpArgK, OpArgK, iABC),  // EQ
    opmode(1, 0, OpArgK, OpArgK, iABC),  // LT
    opmode(1, 0, OpArgK, OpArgK, iABC),  // LE
    opmode(1, 1, OpArgR, OpArgU, iABC),  // TEST
    opmode(1, 1, OpArgR, OpArgU, iABC),  // TESTSET
    opmode(0, 1, OpArgU, OpArgU, iABC),  // CALL
    opmode(0, 1, OpArgU, OpArgU, iABC),  // TAILCALL
    opmode(0, 0, OpArgU, OpArgN, iABC),  // RETURN
    opmode(0, 1, OpArgR, OpArgN, iAsBx), // FORLOOP
    opmode(0, 1, OpArgR, OpArgN, iAsBx), // FORPREP
    opmode(1, 0, OpArgN, OpArgU, iABC),  // TFORLOOP
    opmode(0, 0, OpArgU, OpArgU, iABC),  // SETLIST
    opmode(0, 0, OpArgN, OpArgN, iABC),  // CLOSE
    opmode(0, 1, OpArgU, OpArgN, iABx),  // CLOSURE
    opmode(0, 1, OpArgK, OpArgK, iABC),  // BITAND
    opmode(0, 1, OpArgK, OpArgK, iABC),  // BITOR
    opmode(0, 1, OpArgK, OpArgK, iABC),  // BITXOR
    opmode(0, 1, OpArgK, OpArgK, iABC),  // BITSHL
    opmode(0, 1, OpArgK, OpArgK, iABC),  // BITSHR
    opmode(0, 1, OpArgR, OpArgN, iABC),  // BITNOT
    opmode(0, 1, OpArgU, OpArgN, iABC),  // VARARG
};
