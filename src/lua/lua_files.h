// The script file library's files opened for every player: the callback each
// request runs once the file has reached every machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

// The file (null when the server could not read it) and the name the script asked for.
using lua_filecallback_t = std::function<void(std::FILE *file, const char *filename)>;

// The callback of request id (as AddLuaFileTransfer numbers them).
void LUA_SetFileCallback(uint32_t id, lua_filecallback_t callback);
// Net command LUAFILE: the first request's file reached every machine; its
// callback runs with the file opened for reading, and the next request starts.
void Got_LuaFile(const uint8_t **p, const uint8_t *end, int32_t playernum);
void LUA_ResetFileCallbacks();
