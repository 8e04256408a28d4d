// The file library's link to the game: the script file folder, whether this
// machine is the game's server, and the files the server shares with every
// machine. The core knows no folder of its own; without a host, scripts reach
// only the standard streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "blua/lua.h"

class FileHost {
public:
  virtual ~FileHost() = default;
  // Whether this machine hosts the game (clients keep to "client/").
  virtual bool isServer() = 0;
  // Opens a name that passed lua_checkfilename inside the script file folder,
  // creating the folders along it. Null with errno set.
  virtual std::FILE* openLocal(const char* name, const char* mode) = 0;
  // An unnamed file for update inside the folder, gone when closed.
  virtual std::FILE* openTemporary() = 0;
  // Whether a shared read of the name (ASCII case folded) is pending.
  virtual bool isTransferring(const char* name) = 0;
  // Queues a shared read of a checked name; the callback is the function at
  // stack index `callback`. May raise a script error; false refuses the name.
  virtual bool requestShared(lua_State* L, const char* name, const char* mode, int callback) = 0;
  // The folder grows by `bytes`: false, taking nothing, past its quota.
  virtual bool reserve(int64_t bytes) = 0;
  // A temporary file that held `bytes` went away.
  virtual void release(int64_t bytes) = 0;
};

// Sets the host of an interpreter's file library; null removes it. The host
// must outlive the interpreter or be removed first.
void lua_setfilehost(lua_State* L, FileHost* host);

// The most a script writes into one file, and the text raised past it.
inline constexpr int64_t kLuaFileWriteLimit = 1'048'576;
inline constexpr char kLuaFileWriteLimitText[] = "write limit bypassed in file. Changes have been discarded.";

// The most files a state holds open at once: the rest of the game needs
// descriptors too.
inline constexpr int kLuaOpenFileLimit = 64;

// The refusal of a file name a script gives, as a format taking the name
// ("access denied to %s..."), or null for a name scripts may use: no
// backslash, an allowed extension, no "./" or "..", no ":", no leading "/",
// no empty folder part, no control character or zero byte.
const char* lua_checkfilename(const char* name, size_t length);
// Whether name begins with prefix, ASCII letters compared without case.
bool lua_filenameprefix(const char* name, const char* prefix);

// Pushes a file of the library around an open stream (a shared read handed
// to its callback), closed by the ordinary close.
void lua_pushfile(lua_State* L, std::FILE* f);
// Closes the file at idx if it is a file of the library and still open.
void lua_closefile(lua_State* L, int idx);
