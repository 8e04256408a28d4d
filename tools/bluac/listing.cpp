/*
 * Compiles a text by running the parser inside the core's protected call, and turns a prototype
 * into a readable listing. To compile, a CompileJob goes through luaD_rawrunprotected to
 * compileStep, which feeds the text to the parser by way of readText and leaves the result on the
 * Lua stack. The listing is built by helpers that append to one string: appendFunction writes a
 * header, then the code, then calls itself for the nested prototypes. The helpers follow pointers
 * into the prototype, so it must stay rooted until the listing is finished.
 */
#include "listing.h"

#include <cstdio>

#include "blua/ldo.h"
#include "blua/lopcodes.h"
#include "blua/lparser.h"
#include "blua/lstate.h"
#include "blua/lzio.h"

namespace {

struct TextSource {
  std::string_view text;
  bool done = false;
};

// Hands over the whole text as one chunk; the next call returns null, which the stream takes as
// the end. The chunk points into the caller's text, which must therefore outlive the parse.
const char* readText(lua_State*, void* data, size_t* size) {
  auto* src = static_cast<TextSource*>(data);
  if (src->done) return nullptr;
  src->done = true;
  *size = src->text.size();
  return src->text.data();
}

// Carries the arguments in and the prototype out, because a protected call passes on a single
// pointer. The buffer lives here, outside the protected function, so it can still be released
// after an error has cut the parse short.
struct CompileJob {
  TextSource source;
  const char* chunkname;
  TextBuffer buffer;
  FunctionProto* proto = nullptr;
};

void compileStep(lua_State* L, void* ud) {
  auto* job = static_cast<CompileJob*>(ud);
  SourceStream z;
  luaZ_init(L, &z, readText, &job->source);
  job->proto = luaY_parser(L, &z, &job->buffer, job->chunkname);
  setptvalue(L->top, job->proto); // rooted until the caller is done with it
  incr_top(L);
}

// Formats through a fixed buffer, so one call adds at most 511 characters and the rest is cut.
// vsnprintf reports the length it wanted: 600 is clamped to 511, and a negative result adds
// nothing.
void append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  out.append(buf, size_t(n < 0 ? 0 : n < int(sizeof buf) ? n : int(sizeof buf) - 1));
}

// Goes by the stored length, not by a terminator, so a zero byte inside the string shows as \000.
// Three digits keep an escape apart from a digit that follows it: byte 1 and then the character 2
// give \0012.
void appendString(std::string& out, const StringObject* ts) {
  out += '"';
  for (size_t i = 0; i < ts->len; i++) {
    unsigned char c = static_cast<unsigned char>(ts->data()[i]);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\a': out += "\\a"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\v': out += "\\v"; break;
    default:
      if (c >= 32 && c < 127) out += char(c);
      else append(out, "\\%03u", c);
    }
  }
  out += '"';
}

void appendConstant(std::string& out, const FunctionProto* f, int i) {
  const TaggedValue* o = &f->k[i];
  switch (ttype(o)) {
  case LUA_TNIL: out += "nil"; break;
  case LUA_TBOOLEAN: out += bvalue(o) ? "true" : "false"; break;
  case LUA_TNUMBER: append(out, "%d", nvalue(o)); break;
  case LUA_TSTRING: appendString(out, rawtsvalue(o)); break;
  default: append(out, "? type=%d", ttype(o)); break;
  }
}

void appendRK(std::string& out, const FunctionProto* f, int x) {
  if (ISK(x)) appendConstant(out, f, INDEXK(x));
  else out += '-';
}

const char* plural(int n) { return n == 1 ? "" : "s"; }

void appendHeader(std::string& out, const FunctionProto* f) {
  const char* s = f->source ? f->source->data() : "=?";
  // A leading @ or = marks a source that is a displayable name; anything else is the script text
  // itself, which would flood the header.
  if (*s == '@' || *s == '=') s++;
  else s = "(string)";
  append(out, "\n%s <%s:%d,%d> (%d instruction%s, %d bytes at %p)\n",
         f->linedefined == 0 ? "main" : "function", s, f->linedefined, f->lastlinedefined, f->sizecode,
         plural(f->sizecode), int(f->sizecode * sizeof(Instruction)), static_cast<const void*>(f));
  append(out, "%d%s param%s, %d slot%s, %d upvalue%s, ", f->numparams, f->is_vararg ? "+" : "",
         plural(f->numparams), f->maxstacksize, plural(f->maxstacksize), f->nups, plural(f->nups));
  append(out, "%d local%s, %d constant%s, %d function%s\n", f->sizelocvars, plural(f->sizelocvars), f->sizek,
         plural(f->sizek), f->sizep, plural(f->sizep));
}

void appendOperands(std::string& out, OpCode o, Instruction i) {
  int a = GETARG_A(i), b = GETARG_B(i), c = GETARG_C(i);
  int bx = GETARG_Bx(i), sbx = GETARG_sBx(i);
  switch (getOpMode(o)) {
  case iABC:
    append(out, "%d", a);
    // Constant k prints as -1 - k, so constant 0 is -1 and cannot be mistaken for register 0.
    if (getBMode(o) != OpArgN) append(out, " %d", getBMode(o) == OpArgK && ISK(b) ? -1 - INDEXK(b) : b);
    if (getCMode(o) != OpArgN) append(out, " %d", getCMode(o) == OpArgK && ISK(c) ? -1 - INDEXK(c) : c);
    break;
  case iABx: append(out, "%d %d", a, getBMode(o) == OpArgK ? -1 - bx : bx); break;
  case iAsBx:
    if (o == OP_JMP) append(out, "%d", sbx);
    else append(out, "%d %d", a, sbx);
    break;
  }
}

void appendComment(std::string& out, const FunctionProto* f, int pc, OpCode o, Instruction i) {
  int b = GETARG_B(i), c = GETARG_C(i);
  int bx = GETARG_Bx(i), sbx = GETARG_sBx(i);
  switch (o) {
  case OP_LOADK:
    out += "\t; ";
    appendConstant(out, f, bx);
    break;
  case OP_GETUPVAL:
  case OP_SETUPVAL:
    // Upvalue names are debug information and may be absent, hence the dash.
    append(out, "\t; %s", f->sizeupvalues > 0 && f->upvalues[b] ? f->upvalues[b]->data() : "-");
    break;
  case OP_GETGLOBAL:
  case OP_SETGLOBAL: append(out, "\t; %s", svalue(&f->k[bx])); break;
  case OP_GETTABLE:
  case OP_SELF:
    if (ISK(c)) {
      out += "\t; ";
      appendConstant(out, f, INDEXK(c));
    }
    break;
  case OP_SETTABLE:
  case OP_ADD:
  case OP_SUB:
  case OP_MUL:
  case OP_DIV:
  case OP_POW:
  case OP_EQ:
  case OP_LT:
  case OP_LE:
  case OP_BITAND:
  case OP_BITOR:
  case OP_BITXOR:
  case OP_BITSHL:
  case OP_BITSHR:
    if (ISK(b) || ISK(c)) {
      out += "\t; ";
      appendRK(out, f, b);
      out += ' ';
      appendRK(out, f, c);
    }
    break;
  case OP_JMP:
  case OP_FORLOOP:
  // A jump counts from the following instruction, and the listing numbers from 1 while pc starts
  // at 0. With pc 4 and sbx 3 the target is index 8, listed as 9.
  case OP_FORPREP: append(out, "\t; to %d", sbx + pc + 2); break;
  case OP_CLOSURE: append(out, "\t; %p", static_cast<const void*>(f->p[bx])); break;
  case OP_SETLIST:
    if (c == 0) append(out, "\t; %d", int(f->code[pc + 1]));
    else append(out, "\t; %d", c);
    break;
  default: break;
  }
}

void appendCode(std::string& out, const FunctionProto* f) {
  for (int pc = 0; pc < f->sizecode; pc++) {
    Instruction i = f->code[pc];
    OpCode o = GET_OPCODE(i);
    append(out, "\t%d\t", pc + 1);
    if (f->sizelineinfo > 0) append(out, "[%d]\t", f->lineinfo[pc]);
    else out += "[-]\t";
    append(out, "%-9s\t", luaP_opnames[o]);
    appendOperands(out, o, i);
    appendComment(out, f, pc, o, i);
    out += '\n';
  }
}

void appendFunction(std::string& out, const FunctionProto* f) {
  appendHeader(out, f);
  appendCode(out, f);
  for (int i = 0; i < f->sizep; i++) appendFunction(out, f->p[i]);
}

} // namespace

int bluac_compile(lua_State* L, std::string_view text, const char* chunkname, FunctionProto** proto,
                  std::string* error) {
  CompileJob job{{text}, chunkname, {}};
  ptrdiff_t oldtop = L->top - L->stack; // the stack may move while compiling
  unsigned short oldCcalls = L->nCcalls;
  int status = luaD_rawrunprotected(L, compileStep, &job);
  // Runs before the status is looked at, so the buffer is released on success and on failure
  // alike.
  luaZ_freebuffer(L, &job.buffer);
  if (status == 0) {
    *proto = job.proto;
    return 0;
  }
  // An error leaves nested calls without their decrements, so the saved depth is put back here.
  L->nCcalls = oldCcalls;
  // Puts the message at the old top and the top just above it, which is why L->top - 1 is read
  // next. The text must be copied into error before the top is lowered, since after that the stack
  // no longer roots it.
  luaD_seterrorobj(L, status, L->stack + oldtop);
  *error = ttisstring(L->top - 1) ? svalue(L->top - 1) : "?";
  L->top = L->stack + oldtop;
  return status;
}

std::string bluac_listing(const FunctionProto* f) {
  std::string out;
  appendFunction(out, f);
  return out;
}
