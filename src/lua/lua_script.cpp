#include "lua/lua_script.h"

// Stand-in: the real bindings run the scripts' change handlers for the variable.
void LUA_CVarChanged(consvar_t *) {}

// Stand-in: the real handler calls the script function registered for the command.
void COM_Lua_f() {}

// Stand-in: the real bindings run every script hook of that kind.
void LUA_HookBool(bool, int) {}
