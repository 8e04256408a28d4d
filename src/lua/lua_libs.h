// What the script libraries share inside the game's script state: the state,
// the guards, record userdata and the protected entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blua/lua.h"

// The game's script state; null until the first script loads (or after "-nolua").
extern lua_State *gL;
// Above 0 while a script file's top level runs (dofile nests).
extern int32_t lua_lumploading;
// Above 0 while HUD, ViewpointSwitch or SeenPlayer hooks run, and while
// tic-command hooks run: the game may not be changed from there.
extern int32_t hud_running;
extern int32_t hook_cmd_running;

// The instructions one entry from the game into the state may run, and the
// memory the state may hold.
inline constexpr int64_t kScriptEntrySteps = 10'000'000;
inline constexpr std::size_t kScriptMemoryBudget = 64u << 20;

// While one lives, the script state runs under a fresh instruction budget;
// entries nested inside another share the outer one's budget.
class LuaEntry
{
public:
	LuaEntry();
	~LuaEntry();
	LuaEntry(const LuaEntry &) = delete;
	LuaEntry &operator=(const LuaEntry &) = delete;
};

// Builds a fresh script state, closing any previous one.
void LUA_ClearState();
// The message handler of every protected call: the message with a traceback.
int LUA_GetErrorMessage(lua_State *L);
// A protected call (under its own entry budget) whose failure is printed as a
// warning and popped; the call's status.
int LUA_Call(lua_State *L, int nargs, int nresults, int handler);

// Pushes a game global of that name; the number of values pushed (0 or 1).
int LUA_PushGlobals(lua_State *L, const char *name);
// Stores the value at index 2 in a writable game global; 1 when the name is one.
int LUA_WriteGlobals(lua_State *L, const char *name);

// Record userdata: 0 a null address (nil pushed), 1 a new userdata (the raw
// form leaves its metatable to the caller), 2 the address's existing one.
int LUA_RawPushUserdata(lua_State *L, void *address);
int LUA_PushUserdata(lua_State *L, void *address, const char *meta);
// The server's player slot as "PLAYER_T*"; 0 when nothing was pushed.
int LUA_PushServerPlayer(lua_State *L);
// The state that held every handle closes.
void LUA_ClearHandles();

// The option's index in the null-ended list, -1 when it is none of them.
int Lua_optoption(lua_State *L, int narg, const char *def, const char *const lst[]);
// What the "tagged" groups of one kind of taggable map element walk: the
// per-tag groups, the element count, the element of a number and its metatable.
struct taggroup_t;
struct taggable_t
{
	taggroup_t *const *groups;
	std::size_t *count;
	void *(*element)(std::size_t);
	const char *meta;
};
// Defines a global array object over one kind of taggable map element.
void LUA_PushTaggableObjectArray(lua_State *L, const char *field, lua_CFunction iterator, lua_CFunction indexer,
	lua_CFunction counter, const taggable_t &taggable);
// Registers a metatable of that name with the accessors given (null ones left out).
void LUA_DefineMetatable(lua_State *L, const char *meta, lua_CFunction get, lua_CFunction set, lua_CFunction len);
// Defines a global array object: a zero-size userdata with an indexer and a counter.
void LUA_DefineArrayObject(lua_State *L, const char *name, lua_CFunction get, lua_CFunction len);
// For accessors made with two upvalues, a table from field names to their
// places and the records' metatable: the place of the field the key at
// index 2 names (-1 when none), and the record of the userdata at index 1
// (null once it went away; another value raises the argument error).
int LUA_FieldOfKey(lua_State *L);
void *LUA_SelfRecord(lua_State *L, const char *meta);
// Stores "tagged" for the element kind in the table on the top of the stack.
void LUA_InsertTaggroupIterator(lua_State *L, const taggable_t &taggable);
struct ffloor_t;
// Writes a flag word of the older 3D-floor layout into the 3D floor.
void P_SetOldFOFFlags(ffloor_t *rover, uint32_t old);

// The argument's truth; an argument error unless it is a boolean.
int luaL_checkboolean(lua_State *L, int narg);
// An optional boolean: absent and nil are false, any other value by its truth.
inline bool Lua_optboolean(lua_State *L, int narg)
{
	return lua_toboolean(L, narg);
}

// The guards of library functions, each raising its script error.
void LUA_GuardHudAndCmd(lua_State *L);
void LUA_GuardLevel(lua_State *L);
// The record of a userdata argument of that metatable, refused when it went away.
void *LUA_CheckRecord(lua_State *L, int narg, const char *meta);
void LUA_GuardMobjType(lua_State *L, uint32_t type);
void LUA_GuardState(lua_State *L, uint32_t state);
// The script type name of a registry metatable name ("MOBJ_T*" gives "mobj_t"), or null.
const char *LUA_ScriptTypeName(const char *meta);

// The openers of the base library (with its random numbers), of the console
// library, and of the player records.
int LUA_BaseLib(lua_State *L);
int LUA_ConsoleLib(lua_State *L);
int LUA_PlayerLib(lua_State *L);
int LUA_MapLib(lua_State *L);
int LUA_TagLib(lua_State *L);
int LUA_PolyObjLib(lua_State *L);
int LUA_BlockmapLib(lua_State *L);
int LUA_MobjLib(lua_State *L);
// The free-slot and action-name functions, and the built-in actions' metatable.
int LUA_VDLLib(lua_State *L);
int LUA_InfoLib(lua_State *L);
// The sprite tables of the info library: sprnames, spr2names, spr2defaults and spriteinfo.
void LUA_SpriteTables(lua_State *L);
int LUA_ThinkerLib(lua_State *L);
int LUA_SkinLib(lua_State *L);
int LUA_HookLib(lua_State *L);
// The state that held every hook's function closes.
void LUA_ClearHooks();
// Runs the NetVars hooks, each given the save function (which writes or reads
// the values it is called with).
void LUA_HookNetArchive(lua_CFunction save);
void LUA_RandomLib(lua_State *L);
void LUA_GameLib(lua_State *L);
// The object functions: spawning and removal, movement, distance and sight.
void LUA_ObjectFunctions(lua_State *L);
// The player, damage, scoring and environment functions.
void LUA_PlayerFunctions(lua_State *L);
// The zuda, boss, versus-arena and title-card functions.
void LUA_ZudaFunctions(lua_State *L);
// Their warnings of retired functions show once a run; a new process starts afresh.
void LUA_ResetObjectFunctions();

// "super" and the names of actions ("A_..."): a script's action when one is
// stored under the name, else the built-in action's value; the number of
// values pushed, -1 when the name is neither.
int LUA_PushActionGlobal(lua_State *L, const char *name);
struct mobj_t;
// The action routine of states whose action is a script function.
void A_Lua(mobj_t *actor);
// Empties the stack of running script actions (the state that ran them closed).
void LUA_ResetSuperActions();

// Gives the metatable on the top of the stack a "__len" that answers length.
void LUA_SetFixedLength(lua_State *L, int32_t length);

// Script-defined fields of a record, kept in "LUA_VARS" under its address:
// reading pushes the value of the key at index 2 (the number pushed: nothing
// when none was stored), storing sets it to the value at index 3.
int LUA_PushScriptField(lua_State *L, void *record, const char *utype, const char *name);
int LUA_StoreScriptField(lua_State *L, void *record, const char *utype, const char *name);
