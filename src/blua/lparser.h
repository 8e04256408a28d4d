// The parser: one pass from tokens to a function prototype.
#pragma once

#include "blua/llex.h"
#include "blua/lobject.h"
#include "blua/lzio.h"

// Kinds of expression descriptors.
enum expkind {
  VVOID, // no value
  VNIL,
  VTRUE,
  VFALSE,
  VK,         // info = constant index
  VKNUM,      // nval = numeral
  VLOCAL,     // info = register
  VUPVAL,     // info = upvalue index
  VGLOBAL,    // info = constant index of the name
  VINDEXED,   // info = table register, aux = key RK
  VJMP,       // info = index of the test's jump
  VRELOCABLE, // info = instruction whose A is still to be set
  VNONRELOC,  // info = register
  VCALL,      // info = the CALL instruction
  VVARARG     // info = the VARARG instruction
};

struct ExprInfo {
  expkind k;
  union {
    struct {
      int info, aux;
    } s;
    lua_Number nval;
  } u;
  int t; // jumps to take when true
  int f; // jumps to take when false
};

struct UpvalDesc {
  lu_byte k; // VLOCAL or VUPVAL of the enclosing function
  lu_byte info;
};

struct BlockScope;
struct AssignTarget;

inline constexpr int LUAI_MAXUPVALUES = 60;
inline constexpr int LUAI_MAXVARS = 200;
inline constexpr int LUAI_MAXCCALLS = 200;

// The state of one function being compiled; linked to the enclosing one.
struct FunctionBuilder {
  FunctionProto* f;
  TableObject* h; // constant lookup: value -> index (and anchored strings)
  FunctionBuilder* prev;
  LexerState* ls;
  lua_State* L;
  BlockScope* bl;
  AssignTarget* targets; // the assignment being compiled, last target first
  short ntargets;        // targets parsed so far
  short exprpos;         // position of the expression being parsed, 0 outside
  int pc;                // instructions emitted
  int lasttarget;        // last jump target
  int jpc;               // jumps pending to the current position
  int freereg;
  int nk;
  int np;
  short nlocvars;
  lu_byte nactvar;
  UpvalDesc upvalues[LUAI_MAXUPVALUES];
  unsigned short actvar[LUAI_MAXVARS];
};

// Compiles a chunk into its main function's prototype. The prototype is not
// anchored: the caller roots it before the next collector step.
FunctionProto* luaY_parser(lua_State* L, SourceStream* z, TextBuffer* buff, const char* name);
