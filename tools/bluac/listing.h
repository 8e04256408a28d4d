// Compiling a script text with the core alone, and listing its code.
#pragma once

#include <string>
#include <string_view>

#include "blua/lobject.h"

// Compiles `text` under `chunkname`. On success returns 0 and leaves the
// main prototype on the stack top (rooted); otherwise returns the status and
// puts the message in `error`.
int bluac_compile(lua_State* L, std::string_view text, const char* chunkname, FunctionProto** proto,
                  std::string* error);

// The listing of a function and, after it, of its nested functions: a
// header, then per instruction its index, [line], opcode name, operands
// (constants as negative RK values) and a comment.
std::string bluac_listing(const FunctionProto* f);
