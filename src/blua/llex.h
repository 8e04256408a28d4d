// The lexer of script chunks.
#pragma once

#include "blua/lobject.h"
#include "blua/lzio.h"

struct FunctionBuilder;

inline constexpr int FIRST_RESERVED = 257;

// Token codes past the single characters; luaX_tokens holds their texts.
enum RESERVED {
  TK_AND = FIRST_RESERVED,
  TK_BREAK,
  TK_CONTINUE,
  TK_DO,
  TK_ELSE,
  TK_ELSEIF,
  TK_END,
  TK_FALSE,
  TK_FOR,
  TK_FUNCTION,
  TK_IF,
  TK_IN,
  TK_LOCAL,
  TK_NIL,
  TK_NOT,
  TK_OR,
  TK_REPEAT,
  TK_RETURN,
  TK_THEN,
  TK_TRUE,
  TK_UNTIL,
  TK_WHILE, // last reserved word
  TK_CONCAT,
  TK_DOTS,
  TK_EQ,
  TK_GE,
  TK_LE,
  TK_NE,
  TK_NUMBER,
  TK_NAME,
  TK_STRING,
  TK_EOS,
  TK_SHL,
  TK_SHR,
  TK_XOR
};

inline constexpr int NUM_RESERVED = TK_WHILE - FIRST_RESERVED + 1;

extern const char* const luaX_tokens[];

struct SemInfo {
  lua_Number r;     // <number> and $
  StringObject* ts; // <name> and <string>
};

struct LexToken {
  int token;
  SemInfo seminfo;
};

struct LexerState {
  int current;    // current character, or EOZ
  int linenumber; // line of the current character
  int lastline;   // line of the last token consumed
  LexToken t;     // current token
  LexToken lookahead;
  FunctionBuilder* fs;
  lua_State* L;
  SourceStream* z;
  TextBuffer* buff; // text of the token being read
  StringObject* source;
  int pendingInterpolations; // open embedded expressions of "..." strings
  bool pendingConcat;        // an interpolation split: ".." comes next
};

// Interns the reserved words, fixed, each marked with its index.
void luaX_init(lua_State* L);
void luaX_setinput(lua_State* L, LexerState* ls, SourceStream* z, StringObject* source);
// Interns a string and anchors it in the current function while it compiles.
StringObject* luaX_newstring(LexerState* ls, const char* str, size_t l);
void luaX_next(LexerState* ls);
void luaX_lookahead(LexerState* ls);
const char* luaX_token2str(LexerState* ls, int token);
// Raise a syntax error with the source and line, and "near" the token.
[[noreturn]] void luaX_lexerror(LexerState* ls, const char* msg, int token);
[[noreturn]] void luaX_syntaxerror(LexerState* ls, const char* msg);

// Sources of lexer messages are cut to this size.
inline constexpr size_t LUA_IDSIZE_LEX = 80;
