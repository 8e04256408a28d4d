/*
 * Compiles source text to a prototype in one pass by recursive descent; no syntax tree is built,
 * and each construct emits its instructions as it is recognised. Control runs from luaY_parser
 * through chunk and statement to the statement functions, which call expr for values. An ExprInfo
 * describes a value that may not be in a register yet. The lexer state carries the current token
 * and the builder of the innermost function. Registers are used as a stack, locals below
 * temporaries, and blocks, functions and syntax levels must be closed in the reverse order of
 * opening.
 */
#include "blua/lparser.h"

#include "blua/lcode.h"
#include "blua/ldo.h"
#include "blua/lfunc.h"
#include "blua/lgc.h"
#include "blua/lmem.h"
#include "blua/lstate.h"
#include "blua/lstring.h"
#include "blua/ltable.h"

// Lives in the frame of the function that parses the block and is linked in by enterblock, so
// leaveblock has to unlink it before that frame ends. The loop statements open one record with
// isloop set and at least one more inside it for the body's locals.
struct BlockScope {
  BlockScope* previous;
  int breaklist;    // jumps out of the loop
  int continuelist; // jumps to the loop's next iteration
  lu_byte nactvar;  // active locals when the block began
  lu_byte upval;    // a local of the block is captured
  lu_byte isloop;   // the target of break and continue
};

// Lives in the frame of exprstat or restassign. The chain runs from the newest target back to the
// first, which is also the order in which the stores are emitted.
struct AssignTarget {
  AssignTarget* prev;
  ExprInfo v; // local, upvalue, global or indexed
};

namespace {

void chunk(LexerState* ls);
void expr(LexerState* ls, ExprInfo* v);

// The lookup takes two steps because locvars also keeps the records of variables that have gone
// out of scope, while actvar lists just the active ones.
LocalVarRecord& getlocvar(FunctionBuilder* fs, int i) { return fs->f->locvars[fs->actvar[i]]; }

// The current token may be a string that was read while an inner function was still open. Creating
// it again with the enclosing builder current ties it to that function before the inner one's
// stack slots go.
void anchor_token(LexerState* ls) {
  if (ls->t.token == TK_NAME || ls->t.token == TK_STRING) {
    StringObject* ts = ls->t.seminfo.ts;
    luaX_newstring(ls, ts->data(), ts->len);
  }
}

[[noreturn]] void error_expected(LexerState* ls, int token) {
  luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "'%s' expected", luaX_token2str(ls, token)));
}

[[noreturn]] void errorlimit(FunctionBuilder* fs, int limit, const char* what) {
  // A linedefined of 0 is taken to mean the main chunk, so body and doexpr set the line right
  // after opening a function, before a limit can be hit.
  const char* msg = (fs->f->linedefined == 0)
                        ? luaO_pushfstring(fs->L, "main function has more than %d %s", limit, what)
                        : luaO_pushfstring(fs->L, "function at line %d has more than %d %s",
                                           fs->f->linedefined, limit, what);
  luaX_lexerror(fs->ls, msg, 0);
}

void checklimit(FunctionBuilder* fs, int v, int l, const char* what) {
  if (v > l) errorlimit(fs, l, what);
}

// Consumes the token only on a match. Callers that ignore the result make the token optional, as
// is done for 'do', 'then' and ';'.
bool testnext(LexerState* ls, int c) {
  if (ls->t.token != c) return false;
  luaX_next(ls);
  return true;
}

void check(LexerState* ls, int c) {
  if (ls->t.token != c) error_expected(ls, c);
}

void checknext(LexerState* ls, int c) {
  check(ls, c);
  luaX_next(ls);
}

void check_condition(LexerState* ls, bool c, const char* msg) {
  if (!c) luaX_syntaxerror(ls, msg);
}

void check_match(LexerState* ls, int what, int who, int where) {
  if (testnext(ls, what)) return;
  // An opener on the current line needs no pointer back to it; otherwise the message names the
  // opener and its line.
  if (where == ls->linenumber) error_expected(ls, what);
  luaX_syntaxerror(ls, luaO_pushfstring(ls->L, "'%s' expected (to close '%s' at line %d)",
                                        luaX_token2str(ls, what), luaX_token2str(ls, who), where));
}

StringObject* str_checkname(LexerState* ls) {
  check(ls, TK_NAME);
  // The name is fetched before luaX_next replaces the token that holds it.
  StringObject* ts = ls->t.seminfo.ts;
  luaX_next(ls);
  return ts;
}

void init_exp(ExprInfo* e, expkind k, int i) {
  e->f = e->t = NO_JUMP;
  e->k = k;
  e->u.s.info = i;
}

void codestring(LexerState* ls, ExprInfo* e, StringObject* s) { init_exp(e, VK, luaK_stringK(ls->fs, s)); }

void checkname(LexerState* ls, ExprInfo* e) { codestring(ls, e, str_checkname(ls)); }

int registerlocalvar(LexerState* ls, StringObject* varname) {
  FunctionBuilder* fs = ls->fs;
  FunctionProto* f = fs->f;
  // Slots added by growing hold no valid pointers, so their names are set to null before the
  // collector can visit them. The barrier is needed because the prototype may already be marked
  // when it receives the name.
  int oldsize = f->sizelocvars;
  int nlocvars = fs->nlocvars;
  luaM_growvector(ls->L, f->locvars, nlocvars, f->sizelocvars, 32767, "too many local variables");
  while (oldsize < f->sizelocvars) f->locvars[oldsize++].varname = nullptr;
  f->locvars[fs->nlocvars].varname = varname;
  luaC_objbarrier(ls->L, f, varname);
  return fs->nlocvars++;
}

// This only reserves place nactvar + n. The name stays invisible until adjustlocalvars runs, so in
// «local x = x» the right-hand x is still the outer one.
void new_localvar(LexerState* ls, StringObject* name, int n) {
  FunctionBuilder* fs = ls->fs;
  checklimit(fs, fs->nactvar + n + 1, LUAI_MAXVARS, "local variables");
  fs->actvar[fs->nactvar + n] = static_cast<unsigned short>(registerlocalvar(ls, name));
}

template <size_t N> void new_localvarliteral(LexerState* ls, const char (&name)[N], int n) {
  new_localvar(ls, luaX_newstring(ls, name, N - 1), n);
}

void adjustlocalvars(LexerState* ls, int nvars) {
  FunctionBuilder* fs = ls->fs;
  // The count is raised first, and the loop then counts back from it: going from 2 to 4 active
  // locals, it stamps locals 2 and 3.
  fs->nactvar = lu_byte(fs->nactvar + nvars);
  for (; nvars; nvars--) getlocvar(fs, fs->nactvar - nvars).startpc = fs->pc;
}

void removevars(LexerState* ls, int tolevel) {
  FunctionBuilder* fs = ls->fs;
  while (fs->nactvar > tolevel) getlocvar(fs, --fs->nactvar).endpc = fs->pc;
}

// Returns the existing entry when the same variable was captured before, so repeated uses share
// one upvalue. The kind is VLOCAL for a register of the directly enclosing function and VUPVAL for
// one of that function's own upvalues; pushclosure later chooses its instruction by it.
int indexupvalue(FunctionBuilder* fs, StringObject* name, ExprInfo* v) {
  FunctionProto* f = fs->f;
  for (int i = 0; i < f->nups; i++) {
    if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->u.s.info) return i;
  }
  checklimit(fs, f->nups + 1, LUAI_MAXUPVALUES, "upvalues");
  int oldsize = f->sizeupvalues;
  luaM_growvector(fs->L, f->upvalues, f->nups, f->sizeupvalues, MAX_INT, "");
  while (oldsize < f->sizeupvalues) f->upvalues[oldsize++] = nullptr;
  f->upvalues[f->nups] = name;
  luaC_objbarrier(fs->L, f, name);
  fs->upvalues[f->nups].k = lu_byte(v->k);
  fs->upvalues[f->nups].info = lu_byte(v->u.s.info);
  return f->nups++;
}

int searchvar(FunctionBuilder* fs, StringObject* n) {
  // Searching from the newest local makes an inner declaration hide an older one of the same name.
  // Names are compared by address, so equal names must be the same string object.
  for (int i = fs->nactvar - 1; i >= 0; i--) {
    if (n == getlocvar(fs, i).varname) return i;
  }
  return -1;
}

// Marks the block that declares local `level` as having a captured local.
void markupval(FunctionBuilder* fs, int level) {
  // A block's nactvar counts the locals that existed before it, so the first block outwards whose
  // count is not above level declared the local. With blocks begun at 0, 2 and 5 locals, level 3
  // marks the one begun at 2. A local outside all blocks marks nothing.
  BlockScope* bl = fs->bl;
  while (bl && bl->nactvar > level) bl = bl->previous;
  if (bl) bl->upval = 1;
}

// Searches outwards through the enclosing functions and adds upvalues on the way back. For a
// variable declared two functions out, the middle function captures a register and the inner one
// captures the middle one's upvalue, so each closure takes its upvalues from the function directly
// around it. A name found nowhere is global and leaves no upvalues behind.
expkind singlevaraux(FunctionBuilder* fs, StringObject* n, ExprInfo* var, bool base) {
  if (fs == nullptr) {
    init_exp(var, VGLOBAL, NO_REG);
    return VGLOBAL;
  }
  int v = searchvar(fs, n);
  if (v >= 0) {
    init_exp(var, VLOCAL, v);
    if (!base) markupval(fs, v); // a local of an enclosing function
    return VLOCAL;
  }
  if (singlevaraux(fs->prev, n, var, false) == VGLOBAL) return VGLOBAL;
  var->u.s.info = indexupvalue(fs, n, var);
  var->k = VUPVAL;
  return VUPVAL;
}

void singlevar(LexerState* ls, ExprInfo* var) {
  StringObject* varname = str_checkname(ls);
  FunctionBuilder* fs = ls->fs;
  // A global is reached by name, so info becomes the index of the name among the constants of the
  // function that uses it.
  if (singlevaraux(fs, varname, var, true) == VGLOBAL) var->u.s.info = luaK_stringK(fs, varname);
}

// Makes nexps values fill nvars variables. In «local a, b, c = f()» extra is 2, becomes 3 because
// the call supplies its own value too, and two more registers are reserved, as the first is
// already accounted for. When the last expression has a single value, the variables left over are
// set to nil.
void adjust_assign(LexerState* ls, int nvars, int nexps, ExprInfo* e) {
  FunctionBuilder* fs = ls->fs;
  int extra = nvars - nexps;
  if (hasmultret(e->k)) {
    extra++; // the call or ... itself
    if (extra < 0) extra = 0;
    luaK_setreturns(fs, e, extra);
    if (extra > 1) luaK_reserveregs(fs, extra - 1);
  } else {
    if (e->k != VVOID) luaK_exp2nextreg(fs, e);
    if (extra > 0) {
      int reg = fs->freereg;
      luaK_reserveregs(fs, extra);
      luaK_nil(fs, reg, extra);
    }
  }
}

// Syntax nesting uses the native stack, so it is counted in the same nCcalls as the state's other
// nested calls. Each call needs a matching leavelevel on the normal path.
void enterlevel(LexerState* ls) {
  if (++ls->L->nCcalls > LUAI_MAXCCALLS) luaX_lexerror(ls, "chunk has too many syntax levels", 0);
}
void leavelevel(LexerState* ls) { ls->L->nCcalls--; }

void enterblock(FunctionBuilder* fs, BlockScope* bl, bool isloop) {
  bl->breaklist = NO_JUMP;
  bl->continuelist = NO_JUMP;
  bl->isloop = isloop;
  bl->nactvar = fs->nactvar;
  bl->upval = 0;
  bl->previous = fs->bl;
  fs->bl = bl;
}

void leaveblock(FunctionBuilder* fs) {
  BlockScope* bl = fs->bl;
  fs->bl = bl->previous;
  removevars(fs->ls, bl->nactvar);
  // Instructions that fall out of the block close its captured locals here, from the block's first
  // register upwards.
  if (bl->upval) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  // Locals fill the registers from 0 up, so this releases everything above those that remain.
  fs->freereg = fs->nactvar;
  // Breaks land behind the CLOSE above; emitbreak has already put one before the jump where it was
  // needed.
  luaK_patchtohere(fs, bl->breaklist);
}

// Links the finished prototype into the enclosing one, so close_func must have made that builder
// current again. CLOSURE is followed by one MOVE or GETUPVAL for each upvalue, which tells the
// machine where to capture it from. These words belong to the CLOSURE, and nothing may be emitted
// between them.
void pushclosure(LexerState* ls, FunctionBuilder* func, ExprInfo* v) {
  FunctionBuilder* fs = ls->fs;
  FunctionProto* f = fs->f;
  int oldsize = f->sizep;
  luaM_growvector(ls->L, f->p, fs->np, f->sizep, MAXARG_Bx, "constant table overflow");
  while (oldsize < f->sizep) f->p[oldsize++] = nullptr;
  f->p[fs->np++] = func->f;
  luaC_objbarrier(ls->L, f, func->f);
  init_exp(v, VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, fs->np - 1));
  for (int i = 0; i < func->f->nups; i++) {
    OpCode o = (func->upvalues[i].k == VLOCAL) ? OP_MOVE : OP_GETUPVAL;
    luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
  }
}

void open_func(LexerState* ls, FunctionBuilder* fs) {
  lua_State* L = ls->L;
  FunctionProto* f = luaF_newproto(L);
  fs->f = f;
  fs->prev = ls->fs;
  fs->ls = ls;
  fs->L = L;
  ls->fs = fs;
  fs->pc = 0;
  fs->lasttarget = -1;
  fs->jpc = NO_JUMP;
  fs->freereg = 0;
  fs->nk = 0;
  fs->np = 0;
  fs->nlocvars = 0;
  fs->nactvar = 0;
  fs->bl = nullptr;
  // A function inside an assignment's expression starts without targets, so a «$» in its body
  // cannot reach the assignment around it.
  fs->targets = nullptr;
  fs->ntargets = 0;
  fs->exprpos = 0;
  f->source = ls->source;
  f->maxstacksize = 2; // registers 0 and 1 are always valid
  // The prototype and its constant lookup stay on the stack while compiling.
  setptvalue(L->top, f);
  incr_top(L);
  fs->h = luaH_new(L, 0, 0);
  sethvalue(L->top, fs->h);
  incr_top(L);
}

void close_func(LexerState* ls) {
  lua_State* L = ls->L;
  FunctionBuilder* fs = ls->fs;
  FunctionProto* f = fs->f;
  removevars(ls, 0);
  // Emitted even after an explicit return, so execution cannot run off the end. It has to precede
  // the trimming below, which cuts the code to pc.
  luaK_ret(fs, 0, 0); // the final return
  // The vectors grew with room to spare and are now cut to what is used. Each size field is
  // updated with its vector, because the allocator is later told the old size when the block is
  // resized or freed.
  f->code = luaM_reallocvector(L, f->code, size_t(f->sizecode), size_t(fs->pc));
  f->sizecode = fs->pc;
  f->lineinfo = luaM_reallocvector(L, f->lineinfo, size_t(f->sizelineinfo), size_t(fs->pc));
  f->sizelineinfo = fs->pc;
  f->k = luaM_reallocvector(L, f->k, size_t(f->sizek), size_t(fs->nk));
  f->sizek = fs->nk;
  f->p = luaM_reallocvector(L, f->p, size_t(f->sizep), size_t(fs->np));
  f->sizep = fs->np;
  f->locvars = luaM_reallocvector(L, f->locvars, size_t(f->sizelocvars), size_t(fs->nlocvars));
  f->sizelocvars = fs->nlocvars;
  f->upvalues = luaM_reallocvector(L, f->upvalues, size_t(f->sizeupvalues), size_t(f->nups));
  f->sizeupvalues = f->nups;
  ls->fs = fs->prev;
  if (ls->fs) anchor_token(ls); // the last token read belongs to the enclosing function now
  // From here the stack no longer holds the prototype; for an inner function the caller links it
  // to its parent next, through pushclosure.
  L->top -= 2;
}

// --- expressions -----------------------------------------------------------

void field(LexerState* ls, ExprInfo* v) {
  FunctionBuilder* fs = ls->fs;
  ExprInfo key;
  // An indexed expression names its table by register, so the table must be in one before the key
  // is read.
  luaK_exp2anyreg(fs, v);
  luaX_next(ls); // '.' or ':'
  checkname(ls, &key);
  luaK_indexed(fs, v, &key);
}

void yindex(LexerState* ls, ExprInfo* v) {
  luaX_next(ls); // '['
  expr(ls, v);
  luaK_exp2val(ls->fs, v);
  checknext(ls, ']');
}

// State of one table constructor. The last list item is kept pending because only what follows
// shows whether it is the final one: in {f(), g()} the call to f is cut to one value while g may
// deliver all its results.
struct ConsControl {
  ExprInfo v;  // last list item read
  ExprInfo* t; // the table
  int nh;      // record items
  int na;      // list items
  int tostore; // list items waiting for a SETLIST
};

void recfield(LexerState* ls, ConsControl* cc) {
  FunctionBuilder* fs = ls->fs;
  int reg = fs->freereg;
  ExprInfo key, val;
  if (ls->t.token == TK_NAME) {
    checklimit(fs, cc->nh, MAX_INT, "items in a constructor");
    checkname(ls, &key);
  } else {
    yindex(ls, &key);
  }
  cc->nh++;
  checknext(ls, '=');
  // The key is settled before the value is parsed, so its code also runs first.
  int rkkey = luaK_exp2RK(fs, &key);
  expr(ls, &val);
  luaK_codeABC(fs, OP_SETTABLE, cc->t->u.s.info, rkkey, luaK_exp2RK(fs, &val));
  // Gives back the registers of key and value, which keeps the waiting list items next to each
  // other above the table.
  fs->freereg = reg;
}

// Called when another item may follow, so the pending one is reduced to a single value in the next
// register. Storing every 50 items bounds the registers a long list can take.
void closelistfield(FunctionBuilder* fs, ConsControl* cc) {
  if (cc->v.k == VVOID) return;
  luaK_exp2nextreg(fs, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore == LFIELDS_PER_FLUSH) {
    luaK_setlist(fs, cc->t->u.s.info, cc->na, cc->tostore);
    cc->tostore = 0;
  }
}

void lastlistfield(FunctionBuilder* fs, ConsControl* cc) {
  if (cc->tostore == 0) return;
  if (hasmultret(cc->v.k)) {
    luaK_setmultret(fs, &cc->v);
    luaK_setlist(fs, cc->t->u.s.info, cc->na, LUA_MULTRET);
    cc->na--; // the open item does not count
  } else {
    // In {1, x = 2} the pending item was already moved to its register when x was reached, so it
    // is VVOID here and just the SETLIST remains.
    if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
    luaK_setlist(fs, cc->t->u.s.info, cc->na, cc->tostore);
  }
}

void listfield(LexerState* ls, ConsControl* cc) {
  expr(ls, &cc->v);
  checklimit(ls->fs, cc->na, MAX_INT, "items in a constructor");
  cc->na++;
  cc->tostore++;
}

void constructor(LexerState* ls, ExprInfo* t) {
  FunctionBuilder* fs = ls->fs;
  int line = ls->linenumber;
  // The sizes are unknown until all items are read, so the instruction goes out with zeros and is
  // completed at the end.
  int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
  ConsControl cc;
  cc.na = cc.nh = cc.tostore = 0;
  cc.t = t;
  init_exp(t, VRELOCABLE, pc);
  init_exp(&cc.v, VVOID, 0);
  luaK_exp2nextreg(fs, t);
  checknext(ls, '{');
  do {
    if (ls->t.token == '}') break;
    closelistfield(fs, &cc);
    switch (ls->t.token) {
    case TK_NAME:
      // A name can begin either «x = 1» or an expression such as «x + 1», and only the token after
      // it decides. The lookahead leaves the name itself as the current token.
      luaX_lookahead(ls);
      if (ls->lookahead.token != '=') listfield(ls, &cc);
      else recfield(ls, &cc);
      break;
    case '[': recfield(ls, &cc); break;
    default: listfield(ls, &cc); break;
    }
  } while (testnext(ls, ',') || testnext(ls, ';'));
  check_match(ls, '}', '{', line);
  lastlistfield(fs, &cc);
  // The instruction is found again by its index, since the code vector may have moved while
  // growing. {1, 2, x = 3} stores 2 and 1; larger counts are rounded up by the encoding, and both
  // are size hints.
  SETARG_B(fs->f->code[pc], luaO_int2fb(unsigned(cc.na)));
  SETARG_C(fs->f->code[pc], luaO_int2fb(unsigned(cc.nh)));
}

void parlist(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  FunctionProto* f = fs->f;
  int nparams = 0;
  f->is_vararg = 0;
  if (ls->t.token != ')') {
    do {
      switch (ls->t.token) {
      case TK_NAME: new_localvar(ls, str_checkname(ls), nparams++); break;
      case TK_DOTS: // no implicit "arg": the extra arguments are reached by ...
        luaX_next(ls);
        f->is_vararg |= VARARG_ISVARARG;
        break;
      default: luaX_syntaxerror(ls, "<name> or '...' expected");
      }
    } while (!f->is_vararg && testnext(ls, ','));
  }
  adjustlocalvars(ls, nparams);
  // nactvar also counts a self that body activated before, so «function t:f(a)» has two
  // parameters.
  f->numparams = fs->nactvar;
  luaK_reserveregs(fs, fs->nactvar);
}

void body(LexerState* ls, ExprInfo* e, bool needself, int line) {
  FunctionBuilder new_fs;
  open_func(ls, &new_fs);
  new_fs.f->linedefined = line;
  checknext(ls, '(');
  if (needself) {
    // self is activated before the parameter list is read, which gives it register 0 and puts the
    // written parameters behind it.
    new_localvarliteral(ls, "self", 0);
    adjustlocalvars(ls, 1);
  }
  parlist(ls);
  checknext(ls, ')');
  chunk(ls);
  new_fs.f->lastlinedefined = ls->linenumber;
  check_match(ls, TK_END, TK_FUNCTION, line);
  close_func(ls);
  pushclosure(ls, &new_fs, e);
}

// «do block end» as an expression: a function without parameters.
void doexpr(LexerState* ls, ExprInfo* e) {
  luaX_next(ls); // 'do'
  int line = ls->linenumber;
  FunctionBuilder new_fs;
  // As this opens a real function, the locals around it are captured as upvalues, and a return
  // inside ends only this expression.
  open_func(ls, &new_fs);
  new_fs.f->linedefined = line;
  chunk(ls);
  new_fs.f->lastlinedefined = ls->linenumber;
  check_match(ls, TK_END, TK_DO, line);
  close_func(ls);
  pushclosure(ls, &new_fs, e);
}

// Puts each value but the last into the next register and hands the last back open in v, so the
// caller can decide how many results a final call or ... should deliver. Returns the number of
// expressions.
int explist1(LexerState* ls, ExprInfo* v) {
  int n = 1;
  expr(ls, v);
  while (testnext(ls, ',')) {
    luaK_exp2nextreg(ls->fs, v);
    expr(ls, v);
    n++;
  }
  return n;
}

void funcargs(LexerState* ls, ExprInfo* f) {
  FunctionBuilder* fs = ls->fs;
  ExprInfo args;
  int line = ls->linenumber;
  switch (ls->t.token) {
  case '(':
    // A parenthesis on a later line than the function could also start a new statement, so it is
    // refused rather than guessed at.
    if (line != ls->lastline) luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
    luaX_next(ls);
    if (ls->t.token == ')') {
      args.k = VVOID;
    } else {
      explist1(ls, &args);
      luaK_setmultret(fs, &args);
    }
    check_match(ls, ')', '(', line);
    break;
  case '{': constructor(ls, &args); break;
  case TK_STRING:
    codestring(ls, &args, ls->t.seminfo.ts);
    luaX_next(ls);
    break;
  default: luaX_syntaxerror(ls, "function arguments expected");
  }
  int base = f->u.s.info; // the function's register
  int nparams;
  if (hasmultret(args.k)) {
    nparams = LUA_MULTRET;
  } else {
    if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
    // The arguments lie directly above the function: with the function in register 4 and two
    // arguments, freereg is 7 and nparams is 2.
    nparams = fs->freereg - (base + 1);
  }
  // CALL stores both counts plus one, so that 0 can mean open: f(a, b) gets B = 3 and, for one
  // expected result, C = 2. LUA_MULTRET is -1 and becomes B = 0.
  init_exp(f, VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
  luaK_fixline(fs, line);
  fs->freereg = base + 1; // the call leaves one result
}

// «$» and «$n»: the current value of a target of the assignment.
void pseudovar(LexerState* ls, ExprInfo* v) {
  FunctionBuilder* fs = ls->fs;
  lua_Number n = ls->t.seminfo.r;
  // A token value of 0 stands for the position of the expression being read: in «a, b = 1, $ + 1»
  // it is 2, so «$» reads b.
  int pos = (n == 0) ? fs->exprpos : n;
  if (fs->targets == nullptr || pos < 1 || pos > fs->ntargets)
    luaX_syntaxerror(ls, "pseudo-variable out of range or not in assignment");
  luaX_next(ls);
  AssignTarget* target = fs->targets;
  // fs->targets is the newest target, so with three targets and pos 1 the loop steps back twice.
  for (int i = fs->ntargets; i > pos; i--) target = target->prev;
  const ExprInfo& tv = target->v;
  if (tv.k == VINDEXED) { // read t[k] into a register of its own
    // The target keeps its table and key registers, because the store at the end of the assignment
    // still needs them.
    luaK_reserveregs(fs, 1);
    luaK_codeABC(fs, OP_GETTABLE, fs->freereg - 1, tv.u.s.info, tv.u.s.aux);
    init_exp(v, VNONRELOC, fs->freereg - 1);
  } else {
    *v = tv; // a local, upvalue or global, read when discharged
    v->t = v->f = NO_JUMP;
  }
}

void prefixexp(LexerState* ls, ExprInfo* v) {
  switch (ls->t.token) {
  case '(': {
    int line = ls->linenumber;
    luaX_next(ls);
    expr(ls, v);
    check_match(ls, ')', '(', line);
    // Parentheses cut a call or ... to one value. The result also stops being a variable, so
    // restassign rejects «(a) = 1».
    luaK_dischargevars(ls->fs, v);
    return;
  }
  case TK_NAME: singlevar(ls, v); return;
  case '$': pseudovar(ls, v); return;
  default: luaX_syntaxerror(ls, "unexpected symbol");
  }
}

// Applies suffixes from left to right, each one taking the result so far as its prefix. A call
// ends the chain only if no further suffix follows, as in f(x).y.
void primaryexp(LexerState* ls, ExprInfo* v) {
  FunctionBuilder* fs = ls->fs;
  prefixexp(ls, v);
  for (;;) {
    switch (ls->t.token) {
    case '.': field(ls, v); break;
    case '[': {
      ExprInfo key;
      luaK_exp2anyreg(fs, v);
      yindex(ls, &key);
      luaK_indexed(fs, v, &key);
      break;
    }
    case ':': {
      ExprInfo key;
      luaX_next(ls);
      checkname(ls, &key);
      // The function and its object take two neighbouring registers, so funcargs counts the object
      // as the first argument without special treatment.
      luaK_self(fs, v, &key);
      funcargs(ls, v);
      break;
    }
    case '(':
    case TK_STRING:
    case '{':
      luaK_exp2nextreg(fs, v);
      funcargs(ls, v);
      break;
    default: return;
    }
  }
}

void simpleexp(LexerState* ls, ExprInfo* v) {
  switch (ls->t.token) {
  case TK_NUMBER:
    init_exp(v, VKNUM, 0);
    v->u.nval = ls->t.seminfo.r;
    break;
  case TK_STRING: codestring(ls, v, ls->t.seminfo.ts); break;
  case TK_NIL: init_exp(v, VNIL, 0); break;
  case TK_TRUE: init_exp(v, VTRUE, 0); break;
  case TK_FALSE: init_exp(v, VFALSE, 0); break;
  case TK_DOTS: {
    FunctionBuilder* fs = ls->fs;
    // Checked against the innermost function, so an inner function cannot use the extra arguments
    // of the one around it.
    check_condition(ls, fs->f->is_vararg, "cannot use '...' outside a vararg function");
    init_exp(v, VVARARG, luaK_codeABC(fs, OP_VARARG, 0, 1, 0));
    break;
  }
  case '{': constructor(ls, v); return;
  case TK_FUNCTION:
    luaX_next(ls);
    body(ls, v, false, ls->linenumber);
    return;
  case TK_DO: doexpr(ls, v); return;
  default: primaryexp(ls, v); return;
  }
  // Only the one-token cases get here with their token still current; those that return have
  // consumed theirs.
  luaX_next(ls);
}

UnOpr getunopr(int op) {
  switch (op) {
  case TK_NOT: return OPR_NOT;
  case '-': return OPR_MINUS;
  case '#': return OPR_LEN;
  case '~': return OPR_BNOT;
  default: return OPR_NOUNOPR;
  }
}

BinOpr getbinopr(int op) {
  switch (op) {
  case '+': return OPR_ADD;
  case '-': return OPR_SUB;
  case '*': return OPR_MUL;
  case '/': return OPR_DIV;
  case '%': return OPR_MOD;
  case '^': return OPR_POW;
  case TK_CONCAT: return OPR_CONCAT;
  case TK_NE: return OPR_NE;
  case TK_EQ: return OPR_EQ;
  case '<': return OPR_LT;
  case TK_LE: return OPR_LE;
  case '>': return OPR_GT;
  case TK_GE: return OPR_GE;
  case TK_AND: return OPR_AND;
  case TK_OR: return OPR_OR;
  case '&': return OPR_BAND;
  case '|': return OPR_BOR;
  case TK_XOR: return OPR_BXOR;
  case TK_SHL: return OPR_SHL;
  case TK_SHR: return OPR_SHR;
  default: return OPR_NOBINOPR;
  }
}

// Indexed by BinOpr, so the rows must keep its order. An operator is taken when its left value
// exceeds the current limit, and its right operand is then parsed with the right value as limit.
const struct {
  lu_byte left;
  lu_byte right;
} priority[] = {
    {6, 6},  {6, 6}, {7, 7}, {7, 7}, {7, 7}, // + - * / %
    {10, 9}, {5, 4},                         // ^ and .. (right associative)
    {3, 3},  {3, 3},                         // ~= ==
    {3, 3},  {3, 3}, {3, 3}, {3, 3},         // < <= > >=
    {2, 2},  {1, 1},                         // and or
    {6, 6},  {6, 6}, {6, 6},                 // & | ^^
    {7, 7},  {7, 7},                         // << >>
};
// Catches a missing or extra row, but not rows in the wrong order.
static_assert(sizeof priority / sizeof priority[0] == OPR_NOBINOPR);

// Lies above every binary operator but ^, so -x * 2 is (-x) * 2 while -x ^ 2 is -(x ^ 2).
constexpr int UNARY_PRIORITY = 8;

// subexpr -> (simpleexp | unop subexpr) { binop subexpr }, binding the
// operators whose left priority exceeds `limit`.
BinOpr subexpr(LexerState* ls, ExprInfo* v, int limit) {
  enterlevel(ls);
  UnOpr uop = getunopr(ls->t.token);
  if (uop != OPR_NOUNOPR) {
    luaX_next(ls);
    subexpr(ls, v, UNARY_PRIORITY);
    luaK_prefix(ls->fs, uop, v);
  } else {
    simpleexp(ls, v);
  }
  BinOpr op = getbinopr(ls->t.token);
  // In a - b - c the operand b is read with limit 6; the second minus has left 6, which is not
  // greater, so a - b is grouped first. For ^ the limit is 9 and the left value 10, so a ^ b ^ c
  // groups from the right.
  while (op != OPR_NOBINOPR && priority[op].left > limit) {
    ExprInfo v2;
    luaX_next(ls);
    // Has to run before the right operand is parsed: the left value must be settled first, and
    // «and» and «or» emit the jump that skips the right side.
    luaK_infix(ls->fs, op, v);
    BinOpr nextop = subexpr(ls, &v2, priority[op].right);
    luaK_posfix(ls->fs, op, v, &v2);
    op = nextop;
  }
  leavelevel(ls);
  return op;
}

void expr(LexerState* ls, ExprInfo* v) { subexpr(ls, v, 0); }

// --- statements ------------------------------------------------------------

bool block_follow(int token) {
  switch (token) {
  case TK_ELSE:
  case TK_ELSEIF:
  case TK_END:
  case TK_UNTIL:
  case TK_EOS: return true;
  default: return false;
  }
}

void block(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  BlockScope bl;
  enterblock(fs, &bl, false);
  chunk(ls);
  leaveblock(fs);
}

// When a later target is a local that an earlier indexed target uses as
// table or key, the earlier one reads a copy made before any store.
void check_conflict(LexerState* ls, AssignTarget* lh, const ExprInfo* v) {
  FunctionBuilder* fs = ls->fs;
  int extra = fs->freereg;
  bool conflict = false;
  for (; lh; lh = lh->prev) {
    if (lh->v.k == VINDEXED) {
      if (lh->v.u.s.info == v->u.s.info) {
        conflict = true;
        lh->v.u.s.info = extra;
      }
      // A constant key carries the BITRK bit, so it cannot be mistaken for a register here. In
      // «t[i], i = 1, 2» the key of t[i] is the register of i and is switched to the copy.
      if (lh->v.u.s.aux == v->u.s.info) {
        conflict = true;
        lh->v.u.s.aux = extra;
      }
    }
  }
  if (conflict) {
    // One copy, made after the scan, serves all the targets that were switched to it.
    luaK_codeABC(fs, OP_MOVE, fs->freereg, v->u.s.info, 0);
    luaK_reserveregs(fs, 1);
  }
}

// Works like explist1 but also keeps exprpos at the expression being read, which is what a plain
// «$» refers to.
int assignexplist(LexerState* ls, ExprInfo* v) {
  FunctionBuilder* fs = ls->fs;
  int n = 1;
  fs->exprpos = 1;
  expr(ls, v);
  while (testnext(ls, ',')) {
    luaK_exp2nextreg(fs, v);
    fs->exprpos = short(++n);
    expr(ls, v);
  }
  return n;
}

// Recurses once for each further target and stores on the way back, last target first. For «a, b =
// 1, 2» the innermost call puts 2 straight into b, and the outer one then finds 1 in the top
// register and stores it in a. This relies on each store freeing the register of its value.
void restassign(LexerState* ls, AssignTarget* lh, int nvars) {
  FunctionBuilder* fs = ls->fs;
  ExprInfo e;
  check_condition(ls, VLOCAL <= lh->v.k && lh->v.k <= VINDEXED, "syntax error");
  if (testnext(ls, ',')) {
    AssignTarget nv;
    nv.prev = lh;
    primaryexp(ls, &nv.v);
    if (nv.v.k == VLOCAL) check_conflict(ls, lh, &nv.v);
    // Each target costs a native call, so the allowance is what is left of the nesting limit.
    checklimit(fs, nvars + 1, LUAI_MAXCCALLS - ls->L->nCcalls, "variables in assignment");
    fs->targets = &nv;
    fs->ntargets++;
    fs->exprpos++;
    restassign(ls, &nv, nvars + 1);
  } else {
    checknext(ls, '=');
    int nexps = assignexplist(ls, &e);
    if (nexps == nvars) {
      luaK_setoneret(fs, &e);
      luaK_storevar(fs, &lh->v, &e);
      return; // the last value went straight into the last target
    }
    adjust_assign(ls, nvars, nexps, &e);
    // In «a, b = 1, 2, 3» this lowers freereg by one, so that the top register holds the 2 meant
    // for b.
    if (nexps > nvars) fs->freereg -= nexps - nvars; // drop the extra values
  }
  init_exp(&e, VNONRELOC, fs->freereg - 1);
  luaK_storevar(fs, &lh->v, &e);
}

void exprstat(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  AssignTarget v;
  primaryexp(ls, &v.v);
  if (v.v.k == VCALL) { // a call statement keeps no results
    // C is the number of results plus one, so 1 keeps none.
    SETARG_C(getcode(fs, &v.v), 1);
    return;
  }
  v.prev = nullptr;
  // No earlier targets need saving: an assignment nested in one of the expressions stands in a
  // function body, which has its own builder.
  fs->targets = &v;
  fs->ntargets = 1;
  fs->exprpos = 1;
  restassign(ls, &v, 1);
  // The target records live in native frames that end here, so the builder must not keep a pointer
  // to them.
  fs->targets = nullptr;
  fs->ntargets = 0;
  fs->exprpos = 0;
}

// Emits the test so that a true condition falls through, and returns the list of jumps taken when
// it is false. The caller has to patch that list.
int cond(LexerState* ls) {
  ExprInfo v;
  expr(ls, &v);
  if (v.k == VNIL) v.k = VFALSE; // nil counts as false
  luaK_goiftrue(ls->fs, &v);
  return v.f;
}

// The loop block that `break N` or `continue` (N = 1) targets, and whether
// any block the jump leaves has a captured local.
BlockScope* findloop(FunctionBuilder* fs, int n, bool* upval) {
  *upval = false;
  for (BlockScope* bl = fs->bl; bl; bl = bl->previous) {
    // The counter goes down at loop blocks only: for «break 2» the inner loop brings it to 1 and
    // is then passed like a plain block. The upval of the loop that is found is not included.
    if (bl->isloop && --n == 0) return bl;
    *upval = *upval || bl->upval;
  }
  return nullptr;
}

void emitbreak(FunctionBuilder* fs, BlockScope* loop, bool upval) {
  // Must come before the jump, which would otherwise skip the closing of the captured locals.
  if (upval) luaK_codeABC(fs, OP_CLOSE, loop->nactvar, 0, 0);
  luaK_concat(fs, &loop->breaklist, luaK_jump(fs));
}

void breakstat(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  lua_Number n = 1;
  if (ls->t.token == TK_NUMBER) {
    n = ls->t.seminfo.r;
    luaX_next(ls);
  }
  bool upval;
  // A count below 1 is turned away here, since findloop counts down to 0.
  BlockScope* loop = n >= 1 ? findloop(fs, n, &upval) : nullptr;
  if (loop == nullptr) luaX_syntaxerror(ls, "no loop to break");
  emitbreak(fs, loop, upval);
}

void continuestat(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  bool upval;
  BlockScope* loop = findloop(fs, 1, &upval);
  if (loop == nullptr) luaX_syntaxerror(ls, "no loop to continue");
  if (upval) luaK_codeABC(fs, OP_CLOSE, loop->nactvar, 0, 0);
  // The target is not known yet. Each loop statement patches this list after its body: to the jump
  // back in while, to the condition in repeat and to the loop instruction in for.
  luaK_concat(fs, &loop->continuelist, luaK_jump(fs));
}

void whilestat(LexerState* ls, int line) {
  FunctionBuilder* fs = ls->fs;
  BlockScope bl;
  luaX_next(ls); // 'while'
  int whileinit = luaK_getlabel(fs);
  int condexit = cond(ls);
  enterblock(fs, &bl, true);
  testnext(ls, TK_DO);
  block(ls);
  // A continue lands on the jump back, so the condition is tested again.
  luaK_patchtohere(fs, bl.continuelist);
  luaK_patchlist(fs, luaK_jump(fs), whileinit);
  check_match(ls, TK_END, TK_WHILE, line);
  leaveblock(fs);
  luaK_patchtohere(fs, condexit); // false conditions finish here
}

void repeatstat(LexerState* ls, int line) {
  FunctionBuilder* fs = ls->fs;
  int repeat_init = luaK_getlabel(fs);
  BlockScope bl1, bl2;
  enterblock(fs, &bl1, true);  // loop block
  enterblock(fs, &bl2, false); // scope block
  luaX_next(ls);               // 'repeat'
  chunk(ls);
  check_match(ls, TK_UNTIL, TK_REPEAT, line);
  // The condition follows directly, before the scope block is left, so the body's locals are still
  // visible in it.
  luaK_patchtohere(fs, bl1.continuelist);
  int condexit = cond(ls); // read inside the scope block
  // Without captured locals a false condition jumps straight back to the start. With them both
  // ways must close first: a true condition does so in emitbreak, and a false one passes the CLOSE
  // emitted by leaveblock before it jumps back.
  if (!bl2.upval) {
    leaveblock(fs);
    luaK_patchlist(fs, condexit, repeat_init);
  } else { // close each iteration's captured locals: if cond then break
    emitbreak(fs, &bl1, true);
    luaK_patchtohere(fs, condexit);
    leaveblock(fs);
    luaK_patchlist(fs, luaK_jump(fs), repeat_init);
  }
  leaveblock(fs); // loop block
}

int exp1(LexerState* ls) {
  ExprInfo e;
  expr(ls, &e);
  int k = e.k;
  luaK_exp2nextreg(ls->fs, &e);
  return k;
}

void forbody(LexerState* ls, int base, int line, int nvars, bool isnum) {
  FunctionBuilder* fs = ls->fs;
  BlockScope bl;
  // The control variables become active only after their initial expressions have been compiled.
  adjustlocalvars(ls, 3); // the control variables
  testnext(ls, TK_DO);
  int prep = isnum ? luaK_codeAsBx(fs, OP_FORPREP, base, NO_JUMP) : luaK_jump(fs);
  enterblock(fs, &bl, false); // scope of the declared variables
  adjustlocalvars(ls, nvars);
  luaK_reserveregs(fs, nvars);
  block(ls);
  leaveblock(fs);
  luaK_patchtohere(fs, prep);
  // With the inner block left, fs->bl is again the loop block opened by forstat. A continue thus
  // lands on the loop instruction and still advances the loop.
  luaK_patchtohere(fs, fs->bl->continuelist); // the loop block
  int endfor =
      isnum ? luaK_codeAsBx(fs, OP_FORLOOP, base, NO_JUMP) : luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars);
  luaK_fixline(fs, line);
  // The body starts right behind prep. FORLOOP carries the jump back itself, while TFORLOOP is a
  // test and needs a separate jump after it.
  luaK_patchlist(fs, isnum ? endfor : luaK_jump(fs), prep + 1);
}

void fornum(LexerState* ls, StringObject* varname, int line) {
  FunctionBuilder* fs = ls->fs;
  // Four registers in a row start here: index, limit, step and the declared variable.
  int base = fs->freereg;
  // A name token cannot contain parentheses or spaces, so scripts cannot refer to these locals.
  new_localvarliteral(ls, "(for index)", 0);
  new_localvarliteral(ls, "(for limit)", 1);
  new_localvarliteral(ls, "(for step)", 2);
  new_localvar(ls, varname, 3);
  checknext(ls, '=');
  exp1(ls); // initial value
  checknext(ls, ',');
  exp1(ls); // limit
  if (testnext(ls, ',')) {
    exp1(ls); // step
  } else {
    luaK_codeABx(fs, OP_LOADK, fs->freereg, luaK_numberK(fs, 1));
    luaK_reserveregs(fs, 1);
  }
  forbody(ls, base, line, 1, true);
}

void forlist(LexerState* ls, StringObject* indexname) {
  FunctionBuilder* fs = ls->fs;
  ExprInfo e;
  int nvars = 0;
  int base = fs->freereg;
  new_localvarliteral(ls, "(for generator)", nvars++);
  new_localvarliteral(ls, "(for state)", nvars++);
  new_localvarliteral(ls, "(for control)", nvars++);
  new_localvar(ls, indexname, nvars++);
  while (testnext(ls, ',')) new_localvar(ls, str_checkname(ls), nvars++);
  checknext(ls, TK_IN);
  int line = ls->linenumber;
  // The generator, state and control values always number three: «in f()» asks the call for three
  // results, and missing values become nil.
  adjust_assign(ls, 3, explist1(ls, &e), &e);
  luaK_checkstack(fs, 3); // room to call the generator
  forbody(ls, base, line, nvars - 3, false);
}

void forstat(LexerState* ls, int line) {
  FunctionBuilder* fs = ls->fs;
  BlockScope bl;
  enterblock(fs, &bl, true); // the loop and its control variables
  luaX_next(ls);             // 'for'
  StringObject* varname = str_checkname(ls);
  switch (ls->t.token) {
  case '=': fornum(ls, varname, line); break;
  case ',':
  case TK_IN: forlist(ls, varname); break;
  default: luaX_syntaxerror(ls, "'=' or 'in' expected");
  }
  check_match(ls, TK_END, TK_FOR, line);
  leaveblock(fs);
}

int test_then_block(LexerState* ls) {
  luaX_next(ls); // 'if' or 'elseif'
  int condexit = cond(ls);
  testnext(ls, TK_THEN);
  block(ls);
  return condexit;
}

// flist holds the false exits of the latest condition, which are patched to the next elseif or
// else. escapelist gathers the jumps that leave each finished branch. Without an else the last
// false exits join escapelist, since both end behind the statement.
void ifstat(LexerState* ls, int line) {
  FunctionBuilder* fs = ls->fs;
  int escapelist = NO_JUMP;
  int flist = test_then_block(ls);
  while (ls->t.token == TK_ELSEIF) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    flist = test_then_block(ls);
  }
  if (ls->t.token == TK_ELSE) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    luaX_next(ls);
    block(ls);
  } else {
    luaK_concat(fs, &escapelist, flist);
  }
  luaK_patchtohere(fs, escapelist);
  check_match(ls, TK_END, TK_IF, line);
}

void localfunc(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  ExprInfo v, b;
  new_localvar(ls, str_checkname(ls), 0);
  // At the start of a statement freereg equals nactvar, so the next free register is the one this
  // local will own.
  init_exp(&v, VLOCAL, fs->freereg);
  luaK_reserveregs(fs, 1);
  adjustlocalvars(ls, 1); // visible in its own body
  body(ls, &b, false, ls->linenumber);
  luaK_storevar(fs, &v, &b);
  getlocvar(fs, fs->nactvar - 1).startpc = fs->pc; // debug information sees it from here
}

void localstat(LexerState* ls) {
  int nvars = 0;
  int nexps;
  ExprInfo e;
  do new_localvar(ls, str_checkname(ls), nvars++);
  while (testnext(ls, ','));
  if (testnext(ls, '=')) {
    nexps = explist1(ls, &e);
  } else {
    // VVOID makes adjust_assign set all the variables to nil.
    e.k = VVOID;
    nexps = 0;
  }
  adjust_assign(ls, nvars, nexps, &e);
  adjustlocalvars(ls, nvars);
}

// Returns true for a name ending in «:method», which makes body add self. The colon part is read
// once, after all the dots, so nothing can follow it.
bool funcname(LexerState* ls, ExprInfo* v) {
  bool needself = false;
  singlevar(ls, v);
  while (ls->t.token == '.') field(ls, v);
  if (ls->t.token == ':') {
    needself = true;
    field(ls, v);
  }
  return needself;
}

void funcstat(LexerState* ls, int line) {
  ExprInfo v, b;
  luaX_next(ls); // 'function'
  bool needself = funcname(ls, &v);
  body(ls, &b, needself, line);
  luaK_storevar(ls->fs, &v, &b);
  luaK_fixline(ls->fs, line); // the definition happens on the first line
}

void retstat(LexerState* ls) {
  FunctionBuilder* fs = ls->fs;
  ExprInfo e;
  int first, nret;
  luaX_next(ls); // 'return'
  if (block_follow(ls->t.token) || ls->t.token == ';') {
    first = nret = 0;
  } else {
    nret = explist1(ls, &e);
    if (hasmultret(e.k)) {
      luaK_setmultret(fs, &e);
      // Only a lone call can take over the frame; with other values before it the frame is still
      // needed to return them.
      if (e.k == VCALL && nret == 1) SET_OPCODE(getcode(fs, &e), OP_TAILCALL);
      first = fs->nactvar;
      nret = LUA_MULTRET;
    } else if (nret == 1) {
      // A single value is returned from the register it is in, so returning a local needs no copy.
      first = luaK_exp2anyreg(fs, &e);
    } else {
      luaK_exp2nextreg(fs, &e);
      // explist1 placed the values in consecutive registers from the first free one, which is
      // nactvar at the start of a statement.
      first = fs->nactvar;
    }
  }
  luaK_ret(fs, first, nret);
}

// Returns true for the statements that must end their block.
bool statement(LexerState* ls) {
  // Kept from the first token, so that a missing end can be reported with the line where the
  // statement began.
  int line = ls->linenumber;
  switch (ls->t.token) {
  case TK_IF: ifstat(ls, line); return false;
  case TK_WHILE: whilestat(ls, line); return false;
  case TK_DO:
    luaX_next(ls);
    block(ls);
    check_match(ls, TK_END, TK_DO, line);
    return false;
  case TK_FOR: forstat(ls, line); return false;
  case TK_REPEAT: repeatstat(ls, line); return false;
  case TK_FUNCTION: funcstat(ls, line); return false;
  case TK_LOCAL:
    luaX_next(ls);
    if (testnext(ls, TK_FUNCTION)) localfunc(ls);
    else localstat(ls);
    return false;
  case TK_RETURN: retstat(ls); return true;
  case TK_BREAK:
    luaX_next(ls);
    breakstat(ls);
    return true;
  case TK_CONTINUE:
    luaX_next(ls);
    continuestat(ls);
    return true;
  default: exprstat(ls); return false;
  }
}

void chunk(LexerState* ls) {
  bool islast = false;
  enterlevel(ls);
  // Nothing may follow return, break or continue in a block: the loop stops, and the caller then
  // reports the next token if it is not the closing one.
  while (!islast && !block_follow(ls->t.token)) {
    islast = statement(ls);
    testnext(ls, ';');
    ls->fs->freereg = ls->fs->nactvar; // free the statement's registers
  }
  leavelevel(ls);
}

} // namespace

// Compiles the whole input and returns the main prototype, or raises a syntax error. close_func
// has already taken the prototype off the stack, so the caller must anchor it before anything can
// trigger a collection.
FunctionProto* luaY_parser(lua_State* L, SourceStream* z, TextBuffer* buff, const char* name) {
  LexerState lexstate;
  FunctionBuilder funcstate;
  lexstate.buff = buff;
  luaX_setinput(L, &lexstate, z, luaS_new(L, name));
  open_func(&lexstate, &funcstate);
  funcstate.f->is_vararg = VARARG_ISVARARG; // the main chunk is always vararg
  luaX_next(&lexstate);
  chunk(&lexstate);
  // chunk also stops at end, else, elseif and until, so a stray one at the top level is reported
  // here.
  check(&lexstate, TK_EOS);
  close_func(&lexstate);
  return funcstate.f;
}
