// Script bindings.
#pragma once

struct consvar_t;

// Records the variable as the one changed last, for scripts' change handlers.
void LUA_CVarChanged(consvar_t *var);
// Shared handler of every command registered by a script.
void COM_Lua_f();
// Forgets every script handle on the given address before its memory goes away.
// Stand-in: the real script layer drops the address from its table of valid
// userdata and from the per-object variables, and sets the address held inside
// the script-side handle to none. Without a script state there is nothing to do.
// The zone calls it on every free, through Z_FreeHook.
inline void LUA_InvalidateUserdata(void *) {}

enum hookbool_e
{
	HOOK_GameQuit,
};
// Runs the scripts' hooks of a kind with a boolean argument.
void LUA_HookBool(bool value, int hook);
