// The binary chunk format (written only; loading one is refused).
#pragma once

#include "blua/lobject.h"

inline constexpr int LUAC_HEADERSIZE = 12;

// Fills the 12-byte header.
void luaU_header(char* h);
// Writes a function and its nested functions; returns the first nonzero
// status of the writer, or 0.
int luaU_dump(lua_State* L, const FunctionProto* f, lua_Writer w, void* data, int strip);
