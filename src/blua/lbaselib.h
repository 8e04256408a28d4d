// The base library's link to the archives: dofile runs scripts of the
// archive being loaded, which only the game's script host can reach.
#pragma once

#include "blua/lua.h"

class DofileHost {
public:
  virtual ~DofileHost() = default;
  // Whether the archive added last is a PK3.
  virtual bool lastArchiveIsPk3() const = 0;
  // Looks in the archive added last, and only there, for the first lump
  // whose full path begins with `fullName` (compared without regard to
  // case). Returns false when there is none; otherwise loads and runs it,
  // leaving all its results on the stack (errors propagate as script
  // errors), and returns true.
  virtual bool runScript(lua_State* L, const char* fullName) const = 0;
};

// Sets the host of an interpreter's dofile; null removes it. The host must
// outlive the interpreter or be removed first.
void lua_setdofilehost(lua_State* L, const DofileHost* host);
