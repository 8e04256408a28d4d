#include "lua/lua_script.h"

// Stand-in: the real bindings run the scripts' change handlers for the variable.
void LUA_CVarChanged(consvar_t *) {}

// Stand-in: the real handler calls the script function registered for the command.
void COM_Lua_f() {}

// Stand-in: the real bindings run every script hook of that kind.
void LUA_HookBool(bool, int) {}

std::vector<std::pair<uint16_t, uint16_t>> lua_loadlump_calls;

// Stand-in: the real one compiles the lump as a chunk named after its file (and
// lump) and runs it, unless "-nolua" was given. This one records the lump.
void LUA_LoadLump(uint16_t wad, uint16_t lump, bool)
{
	lua_loadlump_calls.emplace_back(wad, lump);
}
