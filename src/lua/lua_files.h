// The script file library's game side: the folder "luafiles" of the home
// folder with its quota, and the files the server shares with every machine
// (net command 21 runs each request's callback everywhere at the same tic).
#pragma once

#include <cstdint>

class FileHost;
struct lua_State;

// The most the script file folder may hold (files scripts write count).
inline constexpr int64_t kLuaFilesQuota = 64ll << 20;

// The file library's host in the game's script state.
FileHost *LUA_FileHost();
// The callback of shared request id is the function at stack index idx; kept
// in the registry as "file_callback_<id>" until its result ran.
void StoreLuaFileCallback(lua_State *L, uint32_t id, int idx);
void RemoveLuaFileCallback(lua_State *L, uint32_t id);
// Net command 21 from the server's player: the first request's file reached
// every machine (1) or the server could not read it (0). Its callback runs
// with the file (or nil) and the name, and the next request starts. From
// anyone else, or with no request pending, it is illegal: a warning, and the
// server kicks the sender.
void Got_LuaFile(const uint8_t **p, const uint8_t *end, int32_t playernum);
// Forgets what the folder was found to hold (a new script state counts anew).
void LUA_ResetScriptFiles();
