// The info library: script state actions with "super", and the state and
// object-type tables as scripts see them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

#include "resources/sounds.h"
#include "blua/lauxlib.h"
#include "console/command.h"
#include "console/console.h"
#include "game/d_main.h"
#include "info/info.h"
#include "info/info_colors.h"
#include "info/info_precip.h"
#include "kart/k_color.h"
#include "console/cvar_table.h"
#include "lua/lua_libs.h"
#include "lua/lua_profile.h"
#include "lua/lua_script.h"
#include "objects/p_actions.h"
#include "objects/p_enemy.h"
#include "net/p_saveg.h"
#include "playsim/p_mobj.h"
#include "render/r_draw.h"
#include "resources/deh_lua.h"
#include "resources/deh_tables.h"
#include "resources/deh_vdl.h"

// Connects the game's state actions and info tables to scripts. A_Lua finds the function stored
// for the current state in the registry table STATE_ACTION and calls it; LUA_CallAction runs an
// entry of MOBJ_ACTION in place of a built-in action whose flag in actionsoverridden is set. Both
// keep the running action's name on superactions, which is how super finds the built-in routine.
// The rest gives scripts the states, mobjinfo, skincolors, sfxinfo and precipprops arrays as
// userdata whose metatables read and write the C records directly. LUA_InfoLib creates the
// registry tables and metatables, so it must run before scripts use them.
int32_t actionsoverridden[NUMOVERRIDABLEACTIONS];

// With the flags at zero, LUA_CallAction returns false at once and leaves the work to the built-in
// routine.
void LUA_ResetActionOverrides()
{
	std::fill(std::begin(actionsoverridden), std::end(actionsoverridden), 0);
}

namespace
{
// The names of the script actions running now, innermost last. Names are
// copied: a script may replace the table entry that named one while it runs.
constexpr uint8_t kMaxSuperActions = 30;
// Entries 0 to superstack - 1 are in use; the last of them is the action that super refers to.
std::array<std::string, kMaxSuperActions> superactions;
uint8_t superstack = 0;

// Pushes the name on the stack of running actions; false (with the warning) when it is full.
bool PushSuperAction(const char *name)
{
	if (superstack >= kMaxSuperActions)
	{
		CONS_Alert(ALERT_WARNING,
			"Max Lua Action recursion reached! Cool it on the calling A_Action functions from "
			"inside A_Action functions!\n");
		return false;
	}
	superactions[superstack++] = name;
	return true;
}

// The two action tables of the script state, by reference: A_Lua runs at every
// state change into a script action, and a look-up by name costs it as much as the call.
int state_action_table = LUA_NOREF, mobj_action_table = LUA_NOREF;

// Falls back to the name while no reference is held, as after LUA_ResetSuperActions; either way
// the same table ends up on the stack.
void PushActionTable(lua_State *L, int table, const char *name)
{
	if (table != LUA_NOREF)
		lua_rawgeti(L, LUA_REGISTRYINDEX, table);
	else
		lua_getfield(L, LUA_REGISTRYINDEX, name);
}

// Call it only after a PushSuperAction that returned true: the index is lowered with no check for
// an empty stack.
void PopSuperAction()
{
	superactions[--superstack].clear();
}

// Calls the function below the top of the stack with the object and the action's
// arguments, under the message handler pushed before it.
void CallScriptAction(lua_State *L, int handler, mobj_t *actor)
{
	// The function is on the top; its timer's key is built only while the profiler runs.
	lua_timer_t *timer = cv_lua_profile.value > 0 ? LUA_BeginFunctionTimer(L, -1, "A_Lua") : nullptr;
	// The three pushes match the 3 in LUA_Call. The second and third arguments are whatever the
	// globals var1 and var2 hold at this moment.
	LUA_PushUserdata(L, actor, "MOBJ_T*");
	lua_pushnumber(L, var1);
	lua_pushnumber(L, var2);
	LUA_Call(L, 3, 0, handler);
	if (timer)
		LUA_EndFunctionTimer(timer);
}

// Runs when a script calls an action value, as in A_Foo(mo, 1, 2). Built-in actions take only the
// object, so the two numbers travel in the globals var1 and var2, each 0 when left out.
int action_call(lua_State *L)
{
	const actionfn_t action = *static_cast<actionfn_t *>(luaL_checkudata(L, 1, "ACTIONF_T*"));
	// The guards come before var1 and var2 are written, so a refused call leaves the globals
	// untouched.
	LUA_GuardHudAndCmd(L);
	LUA_GuardLevel(L);
	auto *actor = static_cast<mobj_t *>(LUA_CheckRecord(L, 2, "MOBJ_T*"));
	var1 = static_cast<int32_t>(luaL_optnumber(L, 3, 0));
	var2 = static_cast<int32_t>(luaL_optnumber(L, 4, 0));
	if (!action)
		return luaL_error(L, "not a valid action?");
	action(actor);
	return 0;
}

// The userdata holds the function pointer itself; the ACTIONF_T* metatable makes it callable
// through action_call and lets luaL_checkudata recognise it.
void PushActionValue(lua_State *L, actionfn_t action)
{
	*static_cast<actionfn_t *>(lua_newuserdata(L, sizeof(actionfn_t))) = action;
	luaL_getmetatable(L, "ACTIONF_T*");
	lua_setmetatable(L, -2);
}

// Stands in for super when no named action is running, so the error appears when the script calls
// super, not when it merely reads the name.
int super_outside(lua_State *L)
{
	return luaL_error(L,
		"Can't call super() outside of hardcode-replacing A_Action functions being called by state changes!");
}

// Pushes what the name super stands for right now. While a script function stored as A_FOO runs,
// the top name is A_FOO, so super becomes the built-in action of that name. If no built-in action
// matches, nothing is pushed and the result is 0.
int PushSuper(lua_State *L)
{
	if (superstack == 0)
	{
		lua_pushcfunction(L, super_outside);
		return 1;
	}
	const std::string &name = superactions[superstack - 1];
	// The table ends at a null name. Rows without a routine are passed over, and case is ignored,
	// so the spelling of the stored name doesn't matter.
	for (int32_t i = 0; actionpointers[i].name; i++)
		if (actionpointers[i].action && strcasecmp(actionpointers[i].name, name.c_str()) == 0)
		{
			PushActionValue(L, actionpointers[i].action);
			return 1;
		}
	return 0;
}

std::string UpperCase(const char *text)
{
	std::string upper(text);
	// The cast to unsigned char matters: toupper is undefined for negative values, which a plain
	// char above 127 can be.
	for (char &c : upper)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return upper;
}
} // namespace

// Resolves an action name for a script. The result is the count of values pushed, 1 or 0, or -1
// when the name is neither super nor begins with A_, so the caller can look elsewhere.
int LUA_PushActionGlobal(lua_State *L, const char *name)
{
	if (std::strcmp(name, "super") == 0)
		return PushSuper(L);
	if (strncasecmp(name, "A_", 2) != 0)
		return -1;
	const std::string upper = UpperCase(name);
	// A script's own action wins over the built-in one of the same name, so this table is asked
	// first.
	lua_getfield(L, LUA_REGISTRYINDEX, "MOBJ_ACTION");
	lua_getfield(L, -1, upper.c_str());
	lua_remove(L, -2);
	if (!lua_isnil(L, -1))
		return 1;
	lua_pop(L, 1);
	const int32_t row = LUA_GetActionNumByName(upper.c_str());
	if (row >= NUMACTIONS || !actionpointers[row].action)
		return 0;
	PushActionValue(L, actionpointers[row].action);
	return 1;
}

// Tries to run a script's replacement for a built-in action; false means nothing ran here. It
// declines a number out of range, an unset flag, a lack of script state and a name with no entry
// in MOBJ_ACTION. A full super stack gives the warning and still returns true.
bool LUA_CallAction(int32_t number, mobj_t *actor)
{
	if (number < 0 || number >= NUMOVERRIDABLEACTIONS || !actionsoverridden[number])
		return false;
	lua_State *L = gL;
	const char *name = actionpointers[number].name;
	if (!L || !name)
		return false;
	if (superstack > 0 && strcasecmp(name, superactions[superstack - 1].c_str()) == 0)
		return false; // the replacement asked for the built-in routine through super
	const int top = lua_gettop(L);
	// The message handler goes in first, at top + 1, because CallScriptAction needs its fixed
	// position while the function and arguments pile up above it.
	lua_pushcfunction(L, LUA_GetErrorMessage);
	PushActionTable(L, mobj_action_table, "MOBJ_ACTION");
	lua_getfield(L, -1, name);
	lua_remove(L, -2);
	if (lua_isnil(L, -1))
	{
		// Drops the handler and the nil, so a declined call leaves the stack as it found it.
		lua_settop(L, top);
		return false;
	}
	if (PushSuperAction(name))
	{
		CallScriptAction(L, top + 1, actor);
		PopSuperAction();
	}
	// Only what this call pushed goes: a library function may be running an action for its caller.
	lua_settop(L, top);
	return true;
}

// The action of a state whose routine is a script function. The global astate must point to that
// state, because its address is the key to the function in STATE_ACTION.
void A_Lua(mobj_t *actor)
{
	lua_State *L = gL;
	if (!L)
		return;
	const int top = lua_gettop(L);
	lua_pushcfunction(L, LUA_GetErrorMessage);
	PushActionTable(L, state_action_table, "STATE_ACTION");
	// The address itself is the key, the same one LUA_SetLuaAction and SetStateAction store under.
	lua_pushlightuserdata(L, astate);
	lua_rawget(L, -2);
	lua_remove(L, -2);
	// An absolute position: the walk below pushes keys and values, which would shift a negative
	// index.
	const int function = lua_gettop(L);
	// The name the function is stored under is what super in it runs.
	std::string name;
	PushActionTable(L, mobj_action_table, "MOBJ_ACTION");
	// Searches MOBJ_ACTION backwards, from function to name. The type test precedes lua_tostring
	// because that call would turn a number key into a string in place and confuse lua_next.
	for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
		if (lua_rawequal(L, -1, function) && lua_type(L, -2) == LUA_TSTRING)
		{
			name = lua_tostring(L, -2);
			// Leaving by break skips the loop's own pop, so the key and the value both go here.
			lua_pop(L, 2);
			break;
		}
	// Removes the table, so the function is on top again, where CallScriptAction expects it.
	lua_settop(L, function);
	const bool named = !name.empty();
	// A function stored under no name still runs, but without an entry of its own, so super inside
	// it refers to an enclosing action or raises the error.
	if (!named || PushSuperAction(name.c_str()))
	{
		CallScriptAction(L, top + 1, actor);
		if (named)
			PopSuperAction();
	}
	lua_settop(L, top);
}

// Gives a state the script action stored under name. The comparison is an exact table look-up, so
// name must be spelled as the key is; false means there was none, and the state is left unchanged.
bool LUA_SetLuaAction(state_t *state, const char *name)
{
	lua_State *L = gL;
	if (!L || !state || !name)
		return false;
	const int top = lua_gettop(L);
	lua_getfield(L, LUA_REGISTRYINDEX, "MOBJ_ACTION");
	lua_getfield(L, -1, name);
	const bool found = !lua_isnil(L, -1);
	if (found)
	{
		lua_getfield(L, LUA_REGISTRYINDEX, "STATE_ACTION");
		lua_pushlightuserdata(L, state);
		lua_pushvalue(L, -3);
		lua_rawset(L, -3);
		// Both halves are needed: A_Lua makes the state call into scripts, and the entry in
		// STATE_ACTION tells it which function.
		state->action = A_Lua;
	}
	lua_settop(L, top);
	return found;
}

// Expects a metatable on top of the stack and gives it a __len that returns length. The number is
// an upvalue of the closure, so it stays as it was at this call.
void LUA_SetFixedLength(lua_State *L, int32_t length)
{
	lua_pushnumber(L, length);
	lua_pushcclosure(
		L,
		[](lua_State *L) {
			lua_pushvalue(L, lua_upvalueindex(1));
			return 1;
		},
		1);
	lua_setfield(L, -2, "__len");
}

// The references are numbers into one script state's registry and mean nothing in another, so they
// are dropped; until LUA_InfoLib sets new ones, the tables are found by name.
void LUA_ResetSuperActions()
{
	while (superstack > 0)
		PopSuperAction();
	state_action_table = mobj_action_table = LUA_NOREF;
}

// ------------------------------------------------------------ the tables

namespace
{
// The guards of the shared tables' writes, with the table's name in the message.
void GuardTable(lua_State *L, const char *table)
{
	// luaL_error doesn't return, so callers place this before their first write and a refused
	// script changes nothing.
	if (hud_running)
		luaL_error(L, "Do not alter %s in HUD rendering code!", table);
	if (hook_cmd_running)
		luaL_error(L, "Do not alter %s in CMD building code!", table);
}

// The element number of a table's index, refused outside first ... last.
int32_t CheckElement(lua_State *L, int narg, const char *table, int32_t first, int32_t last)
{
	const int32_t i = static_cast<int32_t>(luaL_checknumber(L, narg));
	if (i < first || i > last)
		luaL_error(L, "%s[] index %d out of range (%d - %d)", table, i, first, last);
	return i;
}

// Reads element i of a table of records as its userdata.
template <auto &Table, const char *Name, const char *Meta, int32_t First>
int element_get(lua_State *L)
{
	constexpr int32_t last = static_cast<int32_t>(std::size(Table)) - 1;
	const int32_t i = CheckElement(L, 2, Name, First, last);
	LUA_PushUserdata(L, &Table[i], Meta);
	return 1;
}
constexpr char kStates[] = "states", kStateMeta[] = "STATE_T*";
constexpr char kMobjinfo[] = "mobjinfo", kMobjinfoMeta[] = "MOBJINFO_T*";
constexpr char kSfxinfo[] = "sfxinfo", kSfxMeta[] = "SFXINFO_T*";
constexpr char kPrecip[] = "precipprops", kPrecipMeta[] = "PRECIPPROPS_T*";

// Defines a global table of records: element reads, replacement by tables, its length.
void DefineRecordTable(lua_State *L, const char *global, lua_CFunction get, lua_CFunction set, int32_t length)
{
	// An empty userdata rather than a Lua table: it has no slots of its own, so each read and
	// write goes through __index and __newindex, also for an element used before.
	lua_newuserdata(L, 0);
	lua_createtable(L, 0, 3);
	lua_pushcfunction(L, get);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, set);
	lua_setfield(L, -2, "__newindex");
	LUA_SetFixedLength(L, length);
	lua_setmetatable(L, -2);
	lua_setglobal(L, global);
}

// The record of a userdata argument; these records never go away.
template <typename T>
T *CheckInfoRecord(lua_State *L, const char *meta)
{
	// The userdata holds a pointer to the record, not a copy, so writes through it reach the
	// game's own table.
	T *record = *static_cast<T **>(luaL_checkudata(L, 1, meta));
	if (!record)
		luaL_error(L, "accessed %s doesn't exist anymore.", LUA_ScriptTypeName(meta));
	return record;
}

// A free slot's name, or the built-in name without its prefix; none for an unnamed free slot.
const char *SlotName(int32_t i, int32_t firstfree, const char *const *builtin, char *const *freenames,
	std::size_t prefix)
{
	// The free names have an array of their own that starts at 0: with firstfree 100, slot 103 is
	// freenames[3]. Only built-in names lose their prefix, 2 characters for states and 3 for
	// object types.
	if (i < firstfree)
		return builtin[i] + prefix;
	return freenames[i - firstfree];
}

// ------------------------------------------------------------ states

const char *const state_fields[] = {"sprite", "frame", "tics", "action", "var1", "var2", "nextstate", nullptr};

// The length of a record is its number, taken from its distance to the start of the array:
// #states[5] is 5.
int state_len(lua_State *L)
{
	lua_pushnumber(L, static_cast<int32_t>(CheckInfoRecord<state_t>(L, "STATE_T*") - states));
	return 1;
}

// The reverse of SetStateAction: nil for no action, the stored function for A_Lua, and otherwise
// the global of the built-in action's name.
void PushAction(lua_State *L, state_t *state)
{
	if (!state->action)
		return lua_pushnil(L);
	if (state->action == A_Lua)
	{
		lua_getfield(L, LUA_REGISTRYINDEX, "STATE_ACTION");
		lua_pushlightuserdata(L, state);
		lua_rawget(L, -2);
		lua_remove(L, -2);
		return;
	}
	const char *name = LUA_GetActionName(state->action);
	if (!name)
		return lua_pushnil(L);
	lua_getglobal(L, name);
}

// An unknown field is an error only with devparm set; otherwise the function returns no value,
// which the script sees as nil.
int state_get(lua_State *L)
{
	state_t *state = CheckInfoRecord<state_t>(L, "STATE_T*");
	const char *field = luaL_checkstring(L, 2);
	const std::string_view name(field);
	if (name == "sprite")
		lua_pushnumber(L, state->sprite);
	else if (name == "frame")
		lua_pushnumber(L, static_cast<int32_t>(state->frame));
	else if (name == "tics")
		lua_pushnumber(L, state->tics);
	else if (name == "action")
		PushAction(L, state);
	else if (name == "var1")
		lua_pushnumber(L, state->var1);
	else if (name == "var2")
		lua_pushnumber(L, state->var2);
	else if (name == "nextstate")
		lua_pushnumber(L, state->nextstate);
	else if (name == "string")
	{
		const char *text = SlotName(static_cast<int32_t>(state - states), S_FIRSTFREESLOT, STATE_LIST.data(),
			FREE_STATES, 2);
		if (!text)
			return 0;
		lua_pushstring(L, text);
	}
	else if (devparm)
		return luaL_error(L, "'state_t' has no field named '%s'", field);
	else
		return 0;
	return 1;
}

// Stores the value at index value into the state's action.
void SetStateAction(lua_State *L, state_t *state, int value)
{
	switch (lua_type(L, value))
	{
	// An entry left in STATE_ACTION does no harm, as it is consulted only while the action is
	// A_Lua.
	case LUA_TNIL: state->action = nullptr; return;
	case LUA_TSTRING: LUA_SetActionByName(state, lua_tostring(L, value)); return;
	case LUA_TFUNCTION:
		lua_getfield(L, LUA_REGISTRYINDEX, "STATE_ACTION");
		lua_pushlightuserdata(L, state);
		lua_pushvalue(L, value);
		lua_rawset(L, -3);
		lua_pop(L, 1);
		state->action = A_Lua;
		return;
	case LUA_TUSERDATA:
	{
		const actionfn_t action = *static_cast<actionfn_t *>(luaL_checkudata(L, value, "ACTIONF_T*"));
		if (!action)
			luaL_error(L, "not a valid action?");
		state->action = action;
		return;
	}
	default: luaL_typerror(L, value, "function");
	}
}

// Stores the value at index value into field i of state_fields.
void SetStateField(lua_State *L, state_t *state, int field, int value)
{
	// The action is dealt with before luaL_checknumber, which would refuse a function or nil.
	if (field == 3)
		return SetStateAction(L, state, value);
	const int32_t number = static_cast<int32_t>(luaL_checknumber(L, value));
	switch (field)
	{
	case 0:
		// The unsigned comparison covers both ends in one test: -1 becomes 4294967295 and is
		// refused like a number that is too high.
		if (static_cast<uint32_t>(number) >= static_cast<uint32_t>(NUMSPRITES))
			luaL_error(L, "sprite number %d is invalid.", number);
		state->sprite = number;
		break;
	case 1: state->frame = static_cast<uint32_t>(number); break;
	case 2: state->tics = number; break;
	case 4: state->var1 = number; break;
	case 5: state->var2 = number; break;
	case 6:
		if (static_cast<uint32_t>(number) >= static_cast<uint32_t>(NUMSTATES))
			luaL_error(L, "nextstate number %d is invalid.", number);
		state->nextstate = number;
		break;
	default: break;
	}
}

// An exact, case-sensitive search up to the closing null; the callers use the position as the
// field's number.
int FieldIndex(const char *const fields[], const char *name)
{
	for (int i = 0; fields[i]; i++)
		if (std::strcmp(fields[i], name) == 0)
			return i;
	return -1;
}

int state_set(lua_State *L)
{
	state_t *state = CheckInfoRecord<state_t>(L, "STATE_T*");
	const char *name = luaL_checkstring(L, 2);
	GuardTable(L, "states");
	const int field = FieldIndex(state_fields, name);
	if (field < 0)
		return luaL_error(L, "'state_t' has no field named '%s'", name);
	SetStateField(L, state, field, 3);
	return 0;
}

// The field a replacement table's key selects: by position (from 1) or by name; -1 for none.
int KeyField(lua_State *L, const char *const fields[], int count)
{
	// During lua_next the key lies at -2, under the value. With a count of 7, position 1 gives
	// field 0, 7 gives 6, and 8 gives -1, which callers skip.
	if (lua_type(L, -2) == LUA_TNUMBER)
	{
		const lua_Number position = lua_tonumber(L, -2);
		return position >= 1 && position <= count ? static_cast<int>(position) - 1 : -1;
	}
	if (lua_type(L, -2) == LUA_TSTRING)
		return FieldIndex(fields, lua_tostring(L, -2));
	return -1;
}

int states_set(lua_State *L)
{
	const int32_t i = CheckElement(L, 2, "states", 0, NUMSTATES - 1);
	luaL_checktype(L, 3, LUA_TTABLE);
	GuardTable(L, "states");
	state_t *state = &states[i];
	*state = state_t{};
	// Replacement starts from an empty record, so fields missing from the table are 0, apart from
	// tics, which is -1.
	state->tics = -1;
	for (lua_pushnil(L); lua_next(L, 3); lua_pop(L, 1))
	{
		const int field = KeyField(L, state_fields, 7);
		if (field >= 0)
			SetStateField(L, state, field, lua_gettop(L));
	}
	return 0;
}

// ------------------------------------------------------------ object types

using info_field = int32_t mobjinfo_t::*;
// Runs in parallel with mobjinfo_members: a name's position selects the member pointer there, so a
// new field must go into both lists at the same place.
const char *const mobjinfo_fields[] = {"doomednum", "spawnstate", "spawnhealth", "seestate", "seesound", "reactiontime",
	"attacksound", "painstate", "painchance", "painsound", "meleestate", "missilestate", "deathstate", "xdeathstate",
	"deathsound", "speed", "radius", "height", "dispoffset", "mass", "damage", "activesound", "flags", "raisestate",
	nullptr};
constexpr info_field mobjinfo_members[] = {&mobjinfo_t::doomednum, &mobjinfo_t::spawnstate, &mobjinfo_t::spawnhealth,
	&mobjinfo_t::seestate, &mobjinfo_t::seesound, &mobjinfo_t::reactiontime, &mobjinfo_t::attacksound,
	&mobjinfo_t::painstate, &mobjinfo_t::painchance, &mobjinfo_t::painsound, &mobjinfo_t::meleestate,
	&mobjinfo_t::missilestate, &mobjinfo_t::deathstate, &mobjinfo_t::xdeathstate, &mobjinfo_t::deathsound,
	&mobjinfo_t::speed, &mobjinfo_t::radius, &mobjinfo_t::height, &mobjinfo_t::dispoffset, &mobjinfo_t::mass,
	&mobjinfo_t::damage, &mobjinfo_t::activesound, &mobjinfo_t::flags, &mobjinfo_t::raisestate};
// Counts the members, not the names, so the closing null isn't included; it is the highest
// position a replacement table may use.
constexpr int kMobjinfoFields = static_cast<int>(std::size(mobjinfo_members));

// As for states, the length of a record is its own number.
int mobjinfo_len(lua_State *L)
{
	lua_pushnumber(L, static_cast<int32_t>(CheckInfoRecord<mobjinfo_t>(L, "MOBJINFO_T*") - mobjinfo));
	return 1;
}

// Looks in three places in turn: the built-in fields, the read-only string, and then the fields
// scripts have added to this type.
int mobjinfo_get(lua_State *L)
{
	mobjinfo_t *info = CheckInfoRecord<mobjinfo_t>(L, "MOBJINFO_T*");
	const char *name = luaL_checkstring(L, 2);
	const int field = FieldIndex(mobjinfo_fields, name);
	if (field >= 0)
	{
		lua_pushnumber(L, info->*mobjinfo_members[field]);
		return 1;
	}
	if (std::strcmp(name, "string") == 0)
	{
		const char *text = SlotName(static_cast<int32_t>(info - mobjinfo), MT_FIRSTFREESLOT, MOBJTYPE_LIST.data(),
			FREE_MOBJS, 3);
		if (!text)
			return 0;
		lua_pushstring(L, text);
		return 1;
	}
	return LUA_PushScriptField(L, info, "mobjinfo_t", name);
}

int mobjinfo_set(lua_State *L)
{
	mobjinfo_t *info = CheckInfoRecord<mobjinfo_t>(L, "MOBJINFO_T*");
	const char *name = luaL_checkstring(L, 2);
	GuardTable(L, "mobjinfo");
	const int field = FieldIndex(mobjinfo_fields, name);
	// A name that isn't built in is no error here: the value goes to the script fields, where
	// mobjinfo_get looks for it last.
	if (field < 0)
		return LUA_StoreScriptField(L, info, "mobjinfo_t", name);
	info->*mobjinfo_members[field] = static_cast<int32_t>(luaL_checknumber(L, 3));
	return 0;
}

// The checks a replacement makes of the fields that index other tables.
void CheckReplacedField(lua_State *L, int field, int32_t number)
{
	const auto refuse = [&](int32_t limit) {
		if (static_cast<uint32_t>(number) >= static_cast<uint32_t>(limit))
			luaL_error(L, "%s number %d is invalid.", mobjinfo_fields[field], number);
	};
	// Fields 1 and 3 are spawnstate and seestate, field 4 is seesound, counted from 0 in
	// mobjinfo_fields.
	if (field == 1 || field == 3)
		refuse(NUMSTATES);
	else if (field == 4)
		refuse(NUMSFX);
}

// Handles mobjinfo[i] = {...}. The old record is emptied first, so fields the table leaves out
// take their defaults, not their old values.
int mobjinfo_table_set(lua_State *L)
{
	const int32_t i = CheckElement(L, 2, "mobjinfo", 0, NUMMOBJTYPES - 1);
	luaL_checktype(L, 3, LUA_TTABLE);
	GuardTable(L, "mobjinfo");
	mobjinfo_t *info = &mobjinfo[i];
	*info = mobjinfo_t{};
	// These two defaults differ from zero; the loop below overwrites them if the table names the
	// fields.
	info->doomednum = -1;
	info->spawnhealth = 1;
	for (lua_pushnil(L); lua_next(L, 3); lua_pop(L, 1))
	{
		const int field = KeyField(L, mobjinfo_fields, kMobjinfoFields);
		if (field < 0)
			continue;
		const int32_t number = static_cast<int32_t>(luaL_checknumber(L, -1));
		CheckReplacedField(L, field, number);
		info->*mobjinfo_members[field] = number;
	}
	return 0;
}

// ------------------------------------------------------------ skin colours

const char *const skincolor_fields[] = {"name", "ramp", "invcolor", "invshade", "chatcolor", "accessible", nullptr};
// Written into a ramp wherever the given table has something other than a number.
constexpr uint8_t kMissingRampEntry = 120;

uint16_t ColorNumber(const skincolor_t *color)
{
	return static_cast<uint16_t>(color - skincolors);
}

void CheckColorNumber(lua_State *L, uint16_t number)
{
	// Colour 0 is refused along with the unclaimed numbers, so scripts can't write to it.
	if (number < 1 || number >= numskincolors)
		luaL_error(L, "skincolors[] index %d out of range (1 - %d)", number, numskincolors - 1);
}

int skincolor_len(lua_State *L)
{
	lua_pushnumber(L, ColorNumber(CheckInfoRecord<skincolor_t>(L, "SKINCOLOR_T*")));
	return 1;
}

int skincolor_get(lua_State *L)
{
	skincolor_t *color = CheckInfoRecord<skincolor_t>(L, "SKINCOLOR_T*");
	const char *name = luaL_checkstring(L, 2);
	switch (FieldIndex(skincolor_fields, name))
	{
	case 0: lua_pushstring(L, color->name); return 1;
	// Pushes the ramp itself, not a copy, so color.ramp[3] = 5 in a script changes the colour
	// through ramp_set.
	case 1: LUA_PushUserdata(L, color->ramp, "SKINCOLOR_T*RAMP"); return 1;
	case 2: lua_pushnumber(L, color->invcolor); return 1;
	case 3: lua_pushnumber(L, color->invshade); return 1;
	case 4: lua_pushnumber(L, color->chatcolor); return 1;
	case 5: lua_pushboolean(L, color->accessible); return 1;
	default: CONS_Debug(DBG_LUA, "'%s' has no field named '%s'; returning nil.\n", "skincolor_t", name); return 0;
	}
}

// Copies a ramp from the table (or ramp userdata) at index value.
void SetRamp(lua_State *L, skincolor_t *color, int value)
{
	constexpr int kRamp = static_cast<int>(sizeof color->ramp);
	if (lua_type(L, value) == LUA_TUSERDATA)
	{
		const auto *ramp = static_cast<const uint8_t *>(LUA_CheckRecord(L, value, "SKINCOLOR_T*RAMP"));
		// memmove, because the source may be the very same ramp, as in color.ramp = color.ramp.
		std::memmove(color->ramp, ramp, sizeof color->ramp);
	}
	else if (lua_istable(L, value))
	{
		const int length = static_cast<int>(lua_objlen(L, value));
		if (length != kRamp)
			luaL_error(L, "'skincolor_t' field 'ramp' must be %d entries long; got %d.", kRamp, length);
		std::fill(std::begin(color->ramp), std::end(color->ramp), kMissingRampEntry);
		int i = 0;
		// Entries are taken in the order lua_next gives them, not by their keys. Testing i first
		// ends the walk after the last entry without asking for another.
		for (lua_pushnil(L); i < kRamp && lua_next(L, value); lua_pop(L, 1), i++)
			color->ramp[i] = lua_type(L, -1) == LUA_TNUMBER ? static_cast<uint8_t>(lua_tonumber(L, -1))
															: kMissingRampEntry;
		// After a full walk the loop stops with a key still on the stack; when lua_next ends the
		// walk, it has already removed the key itself.
		if (i == kRamp)
			lua_pop(L, 1); // the key the walk stopped at
	}
	else
		luaL_error(L, "'skincolor_t' field 'ramp' must be a table or array.");
	skincolor_modified[ColorNumber(color)] = true;
}

void SetColorName(lua_State *L, skincolor_t *color, int value)
{
	const char *given = luaL_checkstring(L, value);
	// A long name is cut to fit the field, and the warning below shows the result. Neither a cut
	// nor a duplicate name stops the change.
	std::snprintf(color->name, sizeof color->name, "%s", given);
	if (std::strlen(given) > static_cast<std::size_t>(SKINCOLOR_NAME_LENGTH))
		CONS_Alert(ALERT_WARNING, "skincolor_t field 'name' ('%s') longer than %d chars; clipped to %s.\n", given,
			SKINCOLOR_NAME_LENGTH, color->name);
	// An empty name can't clash in a useful way, so the search for duplicates is left out.
	if (!color->name[0])
		return;
	const uint16_t found = R_GetColorByName(color->name);
	// Colour 0 is compared by name, since a result of 0 from R_GetColorByName is taken here as no
	// match. Finding the colour itself isn't a duplicate either.
	if (strcasecmp(color->name, skincolors[0].name) == 0 || (found != 0 && found != ColorNumber(color)))
		CONS_Alert(ALERT_WARNING, "skincolor_t field 'name' ('%s') is a duplicate of another skincolor's name.\n",
			given);
}

void SetColorField(lua_State *L, skincolor_t *color, int field, int value)
{
	switch (field)
	{
	case 0: SetColorName(L, color, value); break;
	case 1: SetRamp(L, color, value); break;
	case 2:
	{
		const uint16_t inverse = static_cast<uint16_t>(luaL_checknumber(L, value));
		if (inverse >= numskincolors)
			luaL_error(L, "skincolor_t field 'invcolor' out of range (1 - %d)", numskincolors - 1);
		color->invcolor = inverse;
		break;
	}
	// Only the low four bits are kept, giving 0 to 15: a script's 18 is stored as 2.
	case 3: color->invshade = static_cast<uint8_t>(luaL_checknumber(L, value) & 0xF); break;
	case 4: color->chatcolor = static_cast<uint16_t>(luaL_checknumber(L, value)); break;
	case 5:
	{
		const bool accessible = lua_toboolean(L, value);
		// For colours below FIRSTSUPERCOLOR only a change is refused; setting the value they
		// already have passes.
		if (ColorNumber(color) < FIRSTSUPERCOLOR && accessible != (color->accessible != 0))
			luaL_error(L, "skincolors[] index %d is a standard color; accessibility changes are prohibited.",
				ColorNumber(color));
		color->accessible = accessible;
		break;
	}
	default: break;
	}
}

// Unlike states, an unknown field isn't an error: it is noted in the debug log and the value is
// dropped.
int skincolor_set(lua_State *L)
{
	skincolor_t *color = CheckInfoRecord<skincolor_t>(L, "SKINCOLOR_T*");
	const char *name = luaL_checkstring(L, 2);
	CheckColorNumber(L, ColorNumber(color));
	const int field = FieldIndex(skincolor_fields, name);
	if (field < 0)
		CONS_Debug(DBG_LUA, "'%s' has no field named '%s'; returning nil.\n", "skincolor_t", name);
	else
		SetColorField(L, color, field, 3);
	return 0;
}

// Has its own reader instead of element_get because the upper limit is numskincolors, which can
// change, and not the size of the array.
int skincolors_get(lua_State *L)
{
	const int32_t i = CheckElement(L, 2, "skincolors", 1, numskincolors - 1);
	LUA_PushUserdata(L, &skincolors[i], "SKINCOLOR_T*");
	return 1;
}

// Handles skincolors[i] = {...}: the record is emptied, then filled by SetColorField, so the
// table's values pass the same checks as single writes.
int skincolors_set(lua_State *L)
{
	const uint16_t i = static_cast<uint16_t>(luaL_checknumber(L, 2));
	CheckColorNumber(L, i);
	luaL_checktype(L, 3, LUA_TTABLE);
	GuardTable(L, "skincolors");
	skincolor_t *color = &skincolors[i];
	*color = skincolor_t{};
	// The console's list of colours has an entry per colour, which must carry the same number.
	Color_cons_t[i].value = i;
	for (lua_pushnil(L); lua_next(L, 3); lua_pop(L, 1))
	{
		const int field = KeyField(L, skincolor_fields, 6);
		if (field >= 0)
			SetColorField(L, color, field, lua_gettop(L));
	}
	skincolor_modified[i] = true;
	return 0;
}

int ramp_len(lua_State *L)
{
	lua_pushnumber(L, 16);
	return 1;
}

// Ramp entries count from 0 to 15, unlike Lua's own arrays, which start at 1.
int ramp_get(lua_State *L)
{
	const auto *ramp = static_cast<const uint8_t *>(LUA_CheckRecord(L, 1, "SKINCOLOR_T*RAMP"));
	const int32_t i = luaL_checknumber(L, 2);
	if (i < 0 || i > 15)
		return luaL_error(L, "'skincolor_t' field 'ramp' index %d out of range (0 - %d)", i, 15);
	lua_pushnumber(L, ramp[i]);
	return 1;
}

int ramp_set(lua_State *L)
{
	auto *ramp = static_cast<uint8_t *>(LUA_CheckRecord(L, 1, "SKINCOLOR_T*RAMP"));
	// Finds the colour that owns the ramp. The division drops the ramp's offset within its record:
	// if records had 100 bytes and the ramp began at 40, colour 3 would give 340 / 100 = 3.
	const auto number = static_cast<uint16_t>((ramp - reinterpret_cast<uint8_t *>(skincolors)) / sizeof(skincolor_t));
	CheckColorNumber(L, number);
	const int32_t i = luaL_checknumber(L, 2);
	if (i < 0 || i > 15)
		return luaL_error(L, "'skincolor_t' field 'ramp' index %d out of range (0 - %d)", i, 15);
	if (hud_running)
		return luaL_error(L, "Do not alter skincolor_t in HUD rendering code!");
	if (hook_cmd_running)
		return luaL_error(L, "Do not alter skincolor_t in CMD building code!");
	ramp[i] = static_cast<uint8_t>(luaL_checknumber(L, 3));
	skincolor_modified[number] = true;
	return 0;
}

// ------------------------------------------------------------ sounds

const char *const sfx_read_fields[] = {"name", "singular", "priority", "flags", "volume", "caption", "skinsound",
	"string", nullptr};
// What scripts may change. SetSfxField switches on these positions, which differ from those of the
// read list: priority is 2 there and 1 here.
const char *const sfx_write_fields[] = {"singular", "priority", "flags", "volume", "caption", nullptr};

int sfxinfo_len(lua_State *L)
{
	lua_pushnumber(L, static_cast<int32_t>(CheckInfoRecord<sfxinfo_t>(L, "SFXINFO_T*") - S_sfx));
	return 1;
}

int sfxinfo_get(lua_State *L)
{
	sfxinfo_t *sfx = CheckInfoRecord<sfxinfo_t>(L, "SFXINFO_T*");
	// luaL_checkoption raises the error for an unknown field itself, so the default case below can
	// only be skinsound.
	switch (luaL_checkoption(L, 2, nullptr, sfx_read_fields))
	{
	case 0:
	// name and string are two spellings of the same value; a sound without a name reads as nil.
	case 7:
		if (!sfx->name)
			return 0;
		lua_pushstring(L, sfx->name);
		return 1;
	case 1: lua_pushboolean(L, sfx->singular); return 1;
	case 2: lua_pushnumber(L, sfx->priority); return 1;
	case 3: lua_pushnumber(L, sfx->flags); return 1;
	case 4: lua_pushnumber(L, sfx->volume); return 1;
	case 5: lua_pushstring(L, sfx->caption); return 1;
	default: lua_pushnumber(L, sfx->skinsound); return 1;
	}
}

void SetSfxField(lua_State *L, sfxinfo_t *sfx, int field, int value)
{
	switch (field)
	{
	case 0: sfx->singular = luaL_checkboolean(L, value); break;
	case 1: sfx->priority = luaL_checknumber(L, value); break;
	case 2: sfx->flags = luaL_checknumber(L, value); break;
	case 3: sfx->volume = luaL_checknumber(L, value); break;
	// The default case is caption, the last name in the write list; text too long for the field is
	// cut.
	default: std::snprintf(sfx->caption, sizeof sfx->caption, "%s", luaL_checkstring(L, value)); break;
	}
}

void GuardSounds(lua_State *L)
{
	GuardTable(L, "S_sfx");
}

int sfxinfo_set(lua_State *L)
{
	sfxinfo_t *sfx = CheckInfoRecord<sfxinfo_t>(L, "SFXINFO_T*");
	const int field = luaL_checkoption(L, 2, nullptr, sfx_write_fields);
	GuardSounds(L);
	SetSfxField(L, sfx, field, 3);
	return 0;
}

// Handles sfxinfo[i] = {...}. The record isn't emptied first, so fields the table leaves out keep
// their values. Sound 0 is refused.
int sfxinfo_table_set(lua_State *L)
{
	const int32_t i = CheckElement(L, 2, "sfxinfo", 1, NUMSFX - 1);
	luaL_checktype(L, 3, LUA_TTABLE);
	GuardTable(L, "sfxinfo");
	for (lua_pushnil(L); lua_next(L, 3); lua_pop(L, 1))
	{
		int field = -1;
		// A string key that isn't a writable field raises an error, while a number outside 1 to 5
		// is skipped. Position 1 is singular.
		if (lua_type(L, -2) == LUA_TSTRING)
			field = luaL_checkoption(L, -2, nullptr, sfx_write_fields);
		else if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) >= 1 && lua_tonumber(L, -2) <= 5)
			field = lua_tonumber(L, -2) - 1;
		if (field >= 0)
			SetSfxField(L, &S_sfx[i], field, lua_gettop(L));
	}
	return 0;
}

// ------------------------------------------------------------ precipitation

const char *const precip_fields[] = {"type", "effects", nullptr};

int precip_len(lua_State *L)
{
	lua_pushnumber(L, static_cast<int32_t>(CheckInfoRecord<precipprops_t>(L, "PRECIPPROPS_T*") - precipprops));
	return 1;
}

int precip_get(lua_State *L)
{
	precipprops_t *precip = CheckInfoRecord<precipprops_t>(L, "PRECIPPROPS_T*");
	const char *name = luaL_checkstring(L, 2);
	switch (FieldIndex(precip_fields, name))
	{
	case 0: lua_pushnumber(L, precip->type); return 1;
	case 1: lua_pushnumber(L, precip->effects); return 1;
	// Reading an unknown field gives nil and a debug line, whereas precip_set raises an error for
	// one.
	default: CONS_Debug(DBG_LUA, "'%s' has no field named '%s'; returning nil.\n", "precipprops_t", name); return 0;
	}
}

// The falling objects' type indexes the object types: it is bounded on every write.
void SetPrecipField(lua_State *L, precipprops_t *precip, int field, int value)
{
	const int32_t number = luaL_checknumber(L, value);
	if (field == 0)
	{
		if (number < 0 || number >= NUMMOBJTYPES)
			luaL_error(L, "type number %d is invalid.", number);
		precip->type = number;
	}
	else
		precip->effects = number;
}

int precip_set(lua_State *L)
{
	precipprops_t *precip = CheckInfoRecord<precipprops_t>(L, "PRECIPPROPS_T*");
	const char *name = luaL_checkstring(L, 2);
	const int field = FieldIndex(precip_fields, name);
	if (field < 0)
		return luaL_error(L, "'precipprops_t' has no field named '%s'", name);
	GuardTable(L, "precipprops");
	SetPrecipField(L, precip, field, 3);
	return 0;
}

int precip_table_set(lua_State *L)
{
	const int32_t i = CheckElement(L, 2, "precipprops", 1, MAXPRECIP - 1);
	luaL_checktype(L, 3, LUA_TTABLE);
	GuardTable(L, "precipprops");
	// Clears just the two fields scripts can set, so the table starts from zero for them while the
	// rest of the record stays.
	precipprops[i].type = precipprops[i].effects = 0;
	for (lua_pushnil(L); lua_next(L, 3); lua_pop(L, 1))
	{
		const int field = KeyField(L, precip_fields, 2);
		if (field >= 0)
			SetPrecipField(L, &precipprops[i], field, lua_gettop(L));
	}
	return 0;
}

// ------------------------------------------------------------ banks

int32_t BankIndex(lua_State *L)
{
	if (lua_type(L, 2) != LUA_TNUMBER)
		luaL_error(L, "luabanks[] invalid index");
	const int32_t i = static_cast<uint8_t>(lua_tonumber(L, 2));
	if (i >= NUM_LUABANKS)
		luaL_error(L, "luabanks[] index %d out of range (%d - %d)", i, 0, NUM_LUABANKS - 1);
	return i;
}

// The userdata refers to an array of NUM_LUABANKS integers, which banks_set writes in place.
int banks_get(lua_State *L)
{
	const auto *banks = static_cast<const int32_t *>(LUA_CheckRecord(L, 1, "LUABANKS[]*"));
	lua_pushnumber(L, banks[BankIndex(L)]);
	return 1;
}

int banks_set(lua_State *L)
{
	auto *banks = static_cast<int32_t *>(LUA_CheckRecord(L, 1, "LUABANKS[]*"));
	GuardTable(L, "luabanks[]");
	const int32_t i = BankIndex(L);
	if (lua_type(L, 3) != LUA_TNUMBER)
		return luaL_error(L, "luabanks[] invalid set");
	banks[i] = lua_tonumber(L, 3);
	return 0;
}

int banks_len(lua_State *L)
{
	lua_pushnumber(L, NUM_LUABANKS);
	return 1;
}
} // namespace

namespace
{
// freeslot(name, ...): the numbers of the slots the names took, in argument
// order; only while script files load, so that every machine names the same slots.
int lib_freeslot(lua_State *L)
{
	if (lua_lumploading <= 0)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	// The registry holds the number of the file being loaded; it is passed along with each name to
	// DEH_ScriptFreeslot.
	lua_getfield(L, LUA_REGISTRYINDEX, "WAD");
	const auto wad = static_cast<uint16_t>(lua_tonumber(L, -1));
	// Must be gone before lua_gettop, or the number would be counted as one more name.
	lua_pop(L, 1);
	const int count = lua_gettop(L);
	int results = 0;
	for (int arg = 1; arg <= count; arg++)
	{
		std::string error;
		const std::optional<int32_t> number = DEH_ScriptFreeslot(luaL_checkstring(L, arg), wad, &error);
		if (!error.empty())
			return luaL_error(L, "%s", error.c_str());
		// A name that yields no number adds no result, so there can be fewer results than names:
		// three names with one such give two numbers.
		if (number)
		{
			lua_pushnumber(L, *number);
			results++;
		}
	}
	return results;
}

// Tests for an action value without raising an error, as luaL_checkudata would, so the caller can
// word its own message.
bool IsActionValue(lua_State *L, int index)
{
	if (!lua_touserdata(L, index) || !lua_getmetatable(L, index))
		return false;
	luaL_getmetatable(L, "ACTIONF_T*");
	const bool same = lua_rawequal(L, -1, -2);
	// Both metatables go in either case; when the value has none, lua_getmetatable pushes nothing
	// and the function has already returned.
	lua_pop(L, 2);
	return same;
}

// getActionName(action): a built-in action's row name, or the name a script
// action is stored under (nil when it is stored under none).
int lib_getActionName(lua_State *L)
{
	if (lua_isfunction(L, 1))
	{
		lua_getfield(L, LUA_REGISTRYINDEX, "MOBJ_ACTION");
		for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
			if (lua_rawequal(L, -1, 1) && lua_type(L, -2) == LUA_TSTRING)
			{
				// Removes the value, leaving the key on top: that key is the name returned.
				lua_pop(L, 1);
				return 1;
			}
		lua_pushnil(L);
		return 1;
	}
	if (!IsActionValue(L, 1))
		return luaL_typerror(L, 1, "action userdata or Lua function");
	const actionfn_t action = *static_cast<actionfn_t *>(lua_touserdata(L, 1));
	if (!action)
		return luaL_error(L, "not a valid action?");
	const char *name = LUA_GetActionName(action);
	if (!name)
		return luaL_error(L, "no name string could be found for this action");
	lua_pushstring(L, name);
	return 1;
}
} // namespace

// Sets up the ACTIONF_T* metatable that PushActionValue attaches. Without its __call, scripts
// could hold built-in actions but not call them.
int LUA_VDLLib(lua_State *L)
{
	lua_register(L, "freeslot", lib_freeslot);
	lua_register(L, "getActionName", lib_getActionName);
	luaL_newmetatable(L, "ACTIONF_T*");
	lua_pushcfunction(L, action_call);
	lua_setfield(L, -2, "__call");
	lua_pop(L, 1);
	return 0;
}

int LUA_InfoLib(lua_State *L)
{
	for (auto [table, ref] : {std::pair{"STATE_ACTION", &state_action_table}, {"MOBJ_ACTION", &mobj_action_table}})
	{
		lua_newtable(L);
		// luaL_ref takes one copy and lua_setfield the other. Both are the same table, so entries
		// written through the name are seen by A_Lua, which uses the reference.
		lua_pushvalue(L, -1);
		lua_setfield(L, LUA_REGISTRYINDEX, table);
		*ref = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	LUA_DefineMetatable(L, "STATE_T*", state_get, state_set, state_len);
	LUA_DefineMetatable(L, "MOBJINFO_T*", mobjinfo_get, mobjinfo_set, mobjinfo_len);
	LUA_DefineMetatable(L, "SKINCOLOR_T*", skincolor_get, skincolor_set, skincolor_len);
	LUA_DefineMetatable(L, "SKINCOLOR_T*RAMP", ramp_get, ramp_set, ramp_len);
	LUA_DefineMetatable(L, "SFXINFO_T*", sfxinfo_get, sfxinfo_set, sfxinfo_len);
	LUA_DefineMetatable(L, "PRECIPPROPS_T*", precip_get, precip_set, precip_len);
	DefineRecordTable(L, "states", element_get<states, kStates, kStateMeta, 0>, states_set, NUMSTATES);
	DefineRecordTable(L, "mobjinfo", element_get<mobjinfo, kMobjinfo, kMobjinfoMeta, 0>, mobjinfo_table_set,
		NUMMOBJTYPES);
	// The colours' count grows as add-ons claim free slots: the length is read at each call.
	DefineRecordTable(L, "skincolors", skincolors_get, skincolors_set, 0);
	// Fetches the metatable just made and replaces its __len, which DefineRecordTable had fixed at
	// 0.
	lua_getglobal(L, "skincolors");
	lua_getmetatable(L, -1);
	lua_pushcfunction(L, [](lua_State *L) {
		lua_pushnumber(L, numskincolors);
		return 1;
	});
	lua_setfield(L, -2, "__len");
	lua_pop(L, 2);
	DefineRecordTable(L, "sfxinfo", element_get<S_sfx, kSfxinfo, kSfxMeta, 1>, sfxinfo_table_set, NUMSFX);
	// A second name for the same userdata, so both names read and write the same sounds.
	lua_getglobal(L, "sfxinfo");
	lua_setglobal(L, "S_sfx");
	// The first index is 1 here, as it is for sounds, and matches the range precip_table_set
	// accepts.
	DefineRecordTable(L, "precipprops", element_get<precipprops, kPrecip, kPrecipMeta, 1>, precip_table_set, MAXPRECIP);
	LUA_DefineMetatable(L, "LUABANKS[]*", banks_get, banks_set, banks_len);
	LUA_SpriteTables(L);
	return 0;
}
