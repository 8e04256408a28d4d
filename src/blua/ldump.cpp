/*
 * Serialises a function prototype, with the prototypes nested in it, as a stream of bytes handed
 * piece by piece to a caller's writer. luaU_dump sends a fixed header, then dumpFunction walks the
 * tree depth first, re-entered from dumpConstants for nested functions. Output passes through
 * dumpBlock, and one DumpState carries the writer, the strip option and the first error down the
 * recursion.
 */
#include <cstring>

#include "blua/lstate.h"
#include "blua/lundump.h"

namespace {

struct DumpState {
  lua_State* L;
  lua_Writer writer;
  void* data;
  int strip;
  int status;
};

// A non-zero result from the writer sticks in status and later blocks are dropped, so the callers
// need no error checks.
void dumpBlock(const void* b, size_t size, DumpState* D) {
  if (D->status == 0) D->status = D->writer(D->L, b, size, D->data);
}

void dumpChar(int y, DumpState* D) {
  char x = char(y);
  dumpBlock(&x, 1, D);
}

// Least significant byte first whatever the host's byte order: 258 goes out as 2, 1, 0, 0.
void dumpInt(int32_t x, DumpState* D) {
  unsigned char b[4];
  for (int i = 0; i < 4; i++) b[i] = static_cast<unsigned char>(uint32_t(x) >> (8 * i));
  dumpBlock(b, 4, D);
}

void dumpSize(uint64_t x, DumpState* D) {
  unsigned char b[8];
  for (int i = 0; i < 8; i++) b[i] = static_cast<unsigned char>(x >> (8 * i));
  dumpBlock(b, 8, D);
}

void dumpString(const StringObject* s, DumpState* D) {
  if (s == nullptr) {
    // Length 0 means no string at all. An empty string has length 1 for its NUL, so the two stay
    // distinct.
    dumpSize(0, D);
    return;
  }
  dumpSize(s->len + 1, D); // with the NUL
  dumpBlock(s->data(), s->len + 1, D);
}

void dumpFunction(const FunctionProto* f, const StringObject* p, DumpState* D);

void dumpConstants(const FunctionProto* f, DumpState* D) {
  dumpInt(f->sizek, D);
  for (int i = 0; i < f->sizek; i++) {
    const TaggedValue* o = &f->k[i];
    dumpChar(ttype(o), D);
    switch (ttype(o)) {
    case LUA_TNIL: break;
    case LUA_TBOOLEAN: dumpChar(bvalue(o), D); break;
    case LUA_TNUMBER: dumpInt(nvalue(o), D); break;
    case LUA_TSTRING: dumpString(rawtsvalue(o), D); break;
    default: break;
    }
  }
  dumpInt(f->sizep, D);
  for (int i = 0; i < f->sizep; i++) dumpFunction(f->p[i], f->source, D);
}

// Stripping writes zero counts instead of leaving the lists out, which keeps the layout the same
// either way.
void dumpDebug(const FunctionProto* f, DumpState* D) {
  int n = D->strip ? 0 : f->sizelineinfo;
  dumpInt(n, D);
  for (int i = 0; i < n; i++) dumpInt(f->lineinfo[i], D);
  n = D->strip ? 0 : f->sizelocvars;
  dumpInt(n, D);
  for (int i = 0; i < n; i++) {
    dumpString(f->locvars[i].varname, D);
    dumpInt(f->locvars[i].startpc, D);
    dumpInt(f->locvars[i].endpc, D);
  }
  n = D->strip ? 0 : f->sizeupvalues;
  dumpInt(n, D);
  for (int i = 0; i < n; i++) dumpString(f->upvalues[i], D);
}

void dumpFunction(const FunctionProto* f, const StringObject* p, DumpState* D) {
  // The source is written only where it differs from the parent's. The outermost call passes a
  // null parent.
  dumpString((f->source == p || D->strip) ? nullptr : f->source, D);
  dumpInt(f->linedefined, D);
  dumpInt(f->lastlinedefined, D);
  dumpChar(f->nups, D);
  dumpChar(f->numparams, D);
  dumpChar(f->is_vararg, D);
  dumpChar(f->maxstacksize, D);
  dumpInt(f->sizecode, D);
  for (int i = 0; i < f->sizecode; i++) dumpInt(int32_t(f->code[i]), D);
  dumpConstants(f, D);
  dumpDebug(f, D);
}

} // namespace

void luaU_header(char* h) {
  const char header[LUAC_HEADERSIZE] = {0x1B, 'L', 'u', 'a', 0x51, 0, 1, 4, 8, 4, 4, 1};
  std::memcpy(h, header, LUAC_HEADERSIZE);
}

int luaU_dump(lua_State* L, const FunctionProto* f, lua_Writer w, void* data, int strip) {
  DumpState D{L, w, data, strip, 0};
  char h[LUAC_HEADERSIZE];
  luaU_header(h);
  dumpBlock(h, LUAC_HEADERSIZE, &D);
  dumpFunction(f, nullptr, &D);
  return D.status;
}
