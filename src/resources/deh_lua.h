// Constant names shared by definition files and scripts: resolution of a name
// to its number, and the names of actions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "info/info.h"

struct constant_t
{
	enum kind_e
	{
		nothing, // reads as nil
		value,
		action, // `number` is a row of actionpointers
		error,  // `message` is the script error to raise
	} kind = nothing;
	int32_t number = 0;
	std::string message;
};

// Resolves a constant's name. Strict (definition values) raises an error for
// every unknown name; otherwise (scripts) most unknown names read as nothing.
// In scripts the bindings then try script-defined actions, "super" and the
// game's variables for a name that gives nothing.
constant_t DEH_ResolveConstant(std::string_view key, bool strict);

struct lua_State;
// Library opener: gives the state's globals a metatable whose "__index" is the
// constant resolver, strict when the opener's first argument is true.
int LUA_EnumLib(lua_State *L);
// Pushes the game variable of a name that is no constant (0 or 1 values);
// installed by the script host, null (nothing) until then.
extern int (*DEH_PushGameGlobal)(lua_State *L, const char *name);

// Free-slot kinds whose names the resolver indexes.
enum class freename_kind
{
	state,
	mobjtype,
	skincolor,
};
// The number of a name whose strict answer stays the same until the free names
// change (one letter, a free slot's name, a name of the fixed tables); false
// for any other name, which the resolver must be asked each time.
bool DEH_SettledConstant(std::string_view key, int32_t *value);
// Counts the changes of the free names (DEH_NoteFreeName, DEH_ForgetFreeNames).
uint32_t DEH_FreeNamesGeneration();
// A free slot of the kind got its name (FREE_STATES[index] ...).
void DEH_NoteFreeName(freename_kind kind, int32_t index);
// Every free-slot name was cleared.
void DEH_ForgetFreeNames();
// The state or object type of a name without its prefix: free slots first,
// then the built-in names; -1 when none has it.
int32_t DEH_FindStateName(std::string_view name);
int32_t DEH_FindMobjTypeName(std::string_view name);

// The name of the first action row with this routine, or none.
const char *LUA_GetActionName(actionfn_t action);
// Gives the state the routine of the row named so (any case); unchanged when none is.
void LUA_SetActionByName(state_t *state, const char *name);
// The row named so (any case), or the number of named rows when none is.
int32_t LUA_GetActionNumByName(const char *name);
