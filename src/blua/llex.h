// The lexer of script chunks.
#pragma once

#include "lobject.h"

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

// Interns the reserved words, fixed, each marked with its index.
void luaX_init(lua_State* L);
