#include "llex.h"

#include "lstring.h"

const char* const luaX_tokens[] = {
    "and",  "break", "continue", "do",       "else",     "elseif",   "end",   "false",
    "for",  "function", "if",    "in",       "local",    "nil",      "not",   "or",
    "repeat", "return", "then",  "true",     "until",    "while",    "..",    "...",
    "==",   ">=",    "<=",       "~=",       "<number>", "<name>",   "<string>", "<eof>",
    "<<",   ">>",    "^^",       nullptr};

static_assert(NUM_RESERVED == 22);
static_assert(TK_XOR == 291);

void luaX_init(lua_State* L) {
  for (int i = 0; i < NUM_RESERVED; i++) {
    StringObject* ts = luaS_new(L, luaX_tokens[i]);
    luaS_fix(ts);
    ts->reserved = lu_byte(i + 1);
  }
}
