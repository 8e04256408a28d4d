// The game's script state: building it, loading script lumps into it, its
// protected entries with their budgets, and the guarded global table.
#include <utility>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "blua/lalloc_limit.h"
#include "blua/lauxlib.h"
#include "blua/lbaselib.h"
#include "blua/lbudget.h"
#include "blua/liolib.h"
#include "console/command.h"
#include "console/console.h"
#include "console/m_argv.h"
#include "game/g_game.h"
#include "lua/lua_files.h"
#include "lua/lua_hudlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_profile.h"
#include "lua/lua_script.h"
#include "resources/deh_lua.h"
#include "resources/w_wad.h"
#include "state/g_state.h"

// Owns the one script state, gL, and every way into it from this code. LUA_ClearState closes any
// old state and builds a fresh one on the limited allocator, opening the libraries first and
// guarding the global table last. Script text reaches it through RunTopLevel, and other protected
// calls go through LUA_Call; both hold a LuaEntry, so nested entries spend one shared step budget.
// Failures become console warnings instead of reaching the engine. The helpers at the end build
// the metatables and array-like globals used when libraries are opened.
lua_State *gL = nullptr;
// Above zero while a top-level script runs. It is a count and not a flag, because dofile can nest
// one script in another.
int32_t lua_lumploading = 0;
int32_t hud_running = 0;
int32_t hook_cmd_running = 0;

namespace
{
// Lives outside the state because lua_newstate keeps a pointer to it; it has to outlast every
// state built on it.
LimitedAllocator memory_limit{LUA_Alloc, nullptr, kScriptMemoryBudget};
StepBudget entry_budget{kScriptEntrySteps, "script took too long"};
int32_t entry_depth = 0;

// Raises the load-time counter for one nested script, and lowers it however the script ends.
class LoadingScope
{
public:
	explicit LoadingScope(bool raise) : raised_(raise) { lua_lumploading += raised_; }
	~LoadingScope() { lua_lumploading -= raised_; }
	// A copy would lower the counter a second time for a single raise.
	LoadingScope(const LoadingScope &) = delete;
	LoadingScope &operator=(const LoadingScope &) = delete;

private:
	int32_t raised_;
};

const resourcefile_t *LastArchive()
{
	return numwadfiles ? wadfiles[numwadfiles - 1] : nullptr;
}

// For example "maps.pk3|Lua/init.lua", or the bare file name when the file is itself a script.
// Neither index is checked here; LUA_LoadLump does that first.
std::string DisplayName(uint16_t wad, uint16_t lump)
{
	const resourcefile_t *file = wadfiles[wad];
	if (file->type == RET_LUA)
		return file->filename;
	return file->filename + "|" + file->lumps[lump].fullname;
}

std::string ReadLump(uint16_t wad, uint16_t lump)
{
	std::string text(W_LumpLengthPwad(wad, lump), '\0');
	W_ReadLumpPwad(wad, lump, text.data());
	return text;
}

// dofile: the archive added last is the only one a script reaches.
class ArchiveScripts final : public DofileHost
{
public:
	bool lastArchiveIsPk3() const override
	{
		const resourcefile_t *file = LastArchive();
		return file && file->type == RET_PK3;
	}

	bool runScript(lua_State *L, const char *fullName) const override
	{
		const resourcefile_t *file = LastArchive();
		if (!file)
			return false;
		const std::size_t length = std::strlen(fullName);
		// Case is ignored and only as many characters as the requested name has are compared; the
		// first match in lump order wins.
		const auto found = std::find_if(file->lumps.begin(), file->lumps.end(),
			[&](const lumpentry_t &lump) { return strncasecmp(lump.fullname.c_str(), fullName, length) == 0; });
		// Nothing has touched the Lua stack yet, so a false result leaves it as the caller had it.
		if (found == file->lumps.end())
			return false;
		const uint16_t wad = static_cast<uint16_t>(numwadfiles - 1);
		const uint16_t lump = static_cast<uint16_t>(found - file->lumps.begin());
		const std::string text = ReadLump(wad, lump);
		const std::string name = "@" + DisplayName(wad, lump);
		if (luaL_loadbuffer(L, text.data(), text.size(), name.c_str()) != 0)
			lua_error(L);
		// A hook that runs a script does not open the load-time registrations.
		const LoadingScope loading(lua_lumploading > 0);
		// Unprotected on purpose of nesting: an error passes to the enclosing protected call, and
		// all results stay on the stack for the dofile caller.
		lua_call(L, 0, LUA_MULTRET);
		return true;
	}
};

const ArchiveScripts archive_scripts;

// The level must exist, since the result of lua_getstack is not tested. The buffer may keep pieces
// on the stack, so each pushed string goes into it at once. A finished frame reads like
// "init.lua:12: in function 'spawn'", or "[C]: in function 'error'" where no line is known.
void AppendFrame(luaL_Buffer *b, lua_State *L, int level)
{
	lua_Debug ar;
	lua_getstack(L, level, &ar);
	lua_getinfo(L, "Snl", &ar);
	luaL_addstring(b, "\n    ");
	luaL_addstring(b, ar.short_src);
	luaL_addchar(b, ':');
	if (ar.currentline > 0)
	{
		lua_pushfstring(L, "%d:", ar.currentline);
		luaL_addvalue(b);
	}
	if (*ar.namewhat != '\0')
		lua_pushfstring(L, " in function '%s'", ar.name);
	else if (*ar.what == 'm')
		lua_pushstring(L, " in main chunk");
	else if (*ar.what == 'C' || *ar.what == 't')
		lua_pushstring(L, " ?");
	else
		lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
	luaL_addvalue(b);
}

bool LevelExists(lua_State *L, int level)
{
	lua_Debug ar;
	return lua_getstack(L, level, &ar) != 0;
}

// The global table's "__newindex": script actions go to the action table,
// game globals are written, and every other new global is refused.
int setglobals(lua_State *L)
{
	// Lua calls this for keys the global table lacks, with the table, key and value in slots 1 to
	// 3. Other key types are refused here because lua_tolstring would give null for them.
	if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER)
		return luaL_error(L, "Implicit global '%s' prevented. Create a local variable instead.", luaL_typename(L, 2));
	std::size_t length = 0;
	const char *key = lua_tolstring(L, 2, &length);
	std::string upper(key, length);
	std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
	if (upper.starts_with("A_") && lua_isfunction(L, 3))
	{
		// Actions are stored in upper case, so "a_Look" and "A_LOOK" share one entry. Under this
		// prefix only functions are taken; "A_Speed = 5" falls through to the writers below.
		lua_getfield(L, LUA_REGISTRYINDEX, "MOBJ_ACTION");
		lua_pushstring(L, upper.c_str());
		lua_pushvalue(L, 3);
		lua_rawset(L, -3);
		const int32_t action = LUA_GetActionNumByName(upper.c_str());
		// A number outside the array marks no override, but the function stays in the action
		// table.
		if (action >= 0 && action < NUMOVERRIDABLEACTIONS)
			actionsoverridden[action] = 1;
		return 0;
	}
	lua_remove(L, 1); // the name and the value, as the writers read them
	if (LUA_WriteGlobals(L, key))
		return 0;
	return luaL_error(L, "Implicit global '%s' prevented. Create a local variable instead.", key);
}

void OpenLibrary(lua_State *L, lua_CFunction open)
{
	lua_pushcfunction(L, open);
	lua_call(L, 0, 0);
}

// Compiles and runs one script as a lump's top level, reporting its failures.
void RunTopLevel(const std::string &text, const std::string &name, bool noresults)
{
	if (!gL)
		LUA_ClearState();
	const LuaEntry entry;
	const LoadingScope loading(true);
	// The handler sits below the chunk and is remembered by absolute index, since lua_pcall needs
	// its position while values come and go above it.
	lua_pushcfunction(gL, LUA_GetErrorMessage);
	const int handler = lua_gettop(gL);
	// The "@" tells Lua that the chunk name is a file name, so messages show it as "name:line".
	const std::string chunkname = "@" + name;
	int status = luaL_loadbuffer(gL, text.data(), text.size(), chunkname.c_str());
	// A script that failed to compile is not run, and its message has no traceback because the
	// handler works only inside lua_pcall.
	if (status == 0)
		status = lua_pcall(gL, 0, noresults ? 0 : LUA_MULTRET, handler);
	if (status != 0)
	{
		const char *message = lua_tostring(gL, -1);
		CONS_Alert(ALERT_WARNING, "%s\n", message ? message : "(error object is not a string)");
		lua_pop(gL, 1);
	}
	lua_gc(gL, LUA_GCCOLLECT, 0);
	// Removed by position and not popped: with noresults false, the script's results lie above it.
	lua_remove(gL, handler);
}
} // namespace

LuaEntry::LuaEntry()
{
	// Only the outermost entry refills the steps. A hook that enters again at depth 1 continues
	// with what is left, so nesting buys a script no extra time.
	if (entry_depth++ == 0)
		entry_budget.steps = kScriptEntrySteps;
}

LuaEntry::~LuaEntry()
{
	entry_depth--;
}

void LUA_ClearState()
{
	if (gL)
		lua_close(gL);
	gL = nullptr;
	LUA_ResetMathBatch();
	LUA_ClearHandles();
	LUA_ResetSuperActions();
	LUA_ClearHooks();
	CONS_Printf("Pardon me while I initialize the Lua scripting interface...\n");
	// Zeroed only after lua_close, which gives the old state's blocks back through this same
	// allocator.
	memory_limit.inUse = 0;
	lua_State *L = lua_newstate(LimitedAllocator::alloc, &memory_limit);
	// Set before the libraries open, because their calls are unprotected and an error would
	// otherwise have no handler.
	lua_atpanic(L, LUA_Panic);
	luaL_openlibs(L);
	// A proxy's finaliser would run outside every budget: a script could hang the game with it.
	lua_pushnil(L);
	lua_setglobal(L, "newproxy");
	lua_settop(L, 0);
	lua_setdofilehost(L, &archive_scripts);
	lua_setfilehost(L, LUA_FileHost());
	LUA_ResetScriptFiles();
	entry_budget.attach(L);
	for (const char *table : {"VALID_USERDATA", "METATABLES"})
	{
		lua_newtable(L);
		lua_setfield(L, LUA_REGISTRYINDEX, table);
	}
	for (lua_CFunction open : {LUA_EnumLib, LUA_VDLLib, LUA_BaseLib, LUA_MathLib, LUA_HookLib, LUA_ConsoleLib,
			 LUA_InfoLib, LUA_MobjLib, LUA_ThinkerLib, LUA_SkinLib, LUA_PlayerLib, LUA_TagLib, LUA_MapLib,
			 LUA_PolyObjLib, LUA_BlockmapLib, LUA_HudLib})
		OpenLibrary(L, open);
	// Relies on a library above having given the global table a metatable; without one nothing is
	// pushed here. The guard goes in last, since it would refuse the new globals the libraries
	// define.
	lua_getmetatable(L, LUA_GLOBALSINDEX);
	lua_pushcfunction(L, setglobals);
	lua_setfield(L, -2, "__newindex");
	// With "__metatable" set, a script's getmetatable returns this empty table and setmetatable
	// fails, so the guard stays in place.
	lua_newtable(L);
	lua_setfield(L, -2, "__metatable");
	lua_pop(L, 1);
	DEH_PushGameGlobal = LUA_PushGlobals;
	gL = L;
}

void LUA_Shutdown()
{
	if (gL)
		lua_close(gL);
	gL = nullptr;
	LUA_ClearHandles();
	LUA_ResetSuperActions();
	LUA_ResetHud();
	LUA_ResetProfiler();
	lua_lumploading = hud_running = hook_cmd_running = 0;
	// The next LuaEntry then counts as outermost again and refills the budget.
	entry_depth = 0;
	entry_budget.steps = kScriptEntrySteps;
	COM_ClearScriptCommands();
}

void LUA_LoadLump(uint16_t wad, uint16_t lump, bool noresults)
{
	// The order matters: wad is compared with numwadfiles before it indexes wadfiles.
	if (M_CheckParm("-nolua") || wad >= numwadfiles || lump >= wadfiles[wad]->numlumps)
		return;
	const std::string text = ReadLump(wad, lump);
	const std::string name = DisplayName(wad, lump);
	CONS_Printf("Loading Lua script from %s\n", name.c_str());
	if (!gL)
		LUA_ClearState();
	lua_pushnumber(gL, wad);
	lua_setfield(gL, LUA_REGISTRYINDEX, "WAD");
	RunTopLevel(text, name, noresults);
	// Reached even when the script failed, as RunTopLevel reports errors itself and returns
	// nothing.
	G_SetGameModified(multiplayer, true);
}

// Unlike LUA_LoadLump, this leaves the registry's "WAD" entry alone and does not mark the game as
// modified.
void LUA_RunScriptText(const std::string &text, const std::string &name)
{
	if (M_CheckParm("-nolua"))
		return;
	RunTopLevel(text, name, true);
}

int LUA_GetErrorMessage(lua_State *L)
{
	if (!lua_isstring(L, 1))
		return 1; // an error object that is no text goes on as it is
	luaL_Buffer b;
	luaL_buffinit(L, &b);
	lua_pushvalue(L, 1);
	luaL_addvalue(&b);
	luaL_addstring(&b, "\nstack traceback:");
	constexpr int kFirstLevels = 11, kLastLevels = 10;
	// Level 0 is this handler itself, so the trace starts at 1.
	for (int level = 1; LevelExists(L, level); level++)
	{
		// Long traces are cut once, at level 12, if level 23 exists. With 30 levels, 1 to 11 are
		// written, last becomes 30 and level 20, and the loop goes on with 21 to 30.
		if (level == kFirstLevels + 1 && LevelExists(L, kFirstLevels + 1 + kLastLevels + 1))
		{
			luaL_addstring(&b, "\n    ...");
			int last = kFirstLevels + 1 + kLastLevels + 1;
			while (LevelExists(L, last + 1))
				last++;
			level = last - kLastLevels; // the loop steps to the first of the last ten
			continue;
		}
		AppendFrame(&b, L, level);
	}
	luaL_pushresult(&b);
	return 1;
}

// On failure the message is popped too, so no results are on the stack; callers must test the
// status before reading any.
int LUA_Call(lua_State *L, int nargs, int nresults, int handler)
{
	const LuaEntry entry;
	const int status = lua_pcall(L, nargs, nresults, handler);
	if (status != 0)
	{
		const char *message = lua_tostring(L, -1);
		CONS_Alert(ALERT_WARNING, "%s\n", message ? message : "(error object is not a string)");
		lua_pop(L, 1);
	}
	return status;
}

void LUA_Step()
{
	if (!gL)
		return;
	// Drops everything on the main stack, so no caller may still rely on values there.
	lua_settop(gL, 0);
	lua_gc(gL, LUA_GCSTEP, 1);
}

// An unknown name gives -1 where luaL_checkoption would raise an error. With a null def the
// argument is required.
int Lua_optoption(lua_State *L, int narg, const char *def, const char *const lst[])
{
	const char *name = def ? luaL_optstring(L, narg, def) : luaL_checkstring(L, narg);
	for (int i = 0; lst[i]; i++)
		if (std::strcmp(lst[i], name) == 0)
			return i;
	return -1;
}

// Two lookups are chained: the userdata's "__index" is a table holding "iterate", and that table's
// own "__index" is the indexer. A key such as 3 misses the table and reaches the indexer, which
// therefore gets the table, not the userdata, as its first argument.
void LUA_PushTaggableObjectArray(lua_State *L, const char *field, lua_CFunction iterator, lua_CFunction indexer,
	lua_CFunction counter, const taggable_t &taggable)
{
	lua_newuserdata(L, 0);
	lua_createtable(L, 0, 2);
	lua_pushcfunction(L, iterator);
	lua_setfield(L, -2, "iterate");
	LUA_InsertTaggroupIterator(L, taggable);
	lua_createtable(L, 0, 1);
	lua_pushcfunction(L, indexer);
	lua_setfield(L, -2, "__index");
	lua_setmetatable(L, -2);
	lua_createtable(L, 0, 2);
	lua_insert(L, -2);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, counter);
	lua_setfield(L, -2, "__len");
	lua_setmetatable(L, -2);
	lua_pushstring(L, field);
	lua_insert(L, -2);
	// A raw write goes past the global table's "__newindex".
	lua_rawset(L, LUA_GLOBALSINDEX);
}

void LUA_DefineMetatable(lua_State *L, const char *meta, lua_CFunction get, lua_CFunction set, lua_CFunction len)
{
	luaL_newmetatable(L, meta);
	const std::pair<const char *, lua_CFunction> accessors[] = {{"__index", get}, {"__newindex", set}, {"__len", len}};
	// A null accessor leaves its event out; without "__newindex", Lua itself raises an error on
	// assignment.
	for (const auto &[event, function] : accessors)
		if (function)
		{
			lua_pushcfunction(L, function);
			lua_setfield(L, -2, event);
		}
	lua_pop(L, 1);
}

void LUA_DefineArrayObject(lua_State *L, const char *name, lua_CFunction get, lua_CFunction len)
{
	lua_newuserdata(L, 0);
	lua_createtable(L, 0, 2);
	lua_pushcfunction(L, get);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, len);
	lua_setfield(L, -2, "__len");
	lua_setmetatable(L, -2);
	lua_setglobal(L, name);
}

// For accessors made as closures: upvalue 1 maps key names to numbers. An unknown key gives -1.
int LUA_FieldOfKey(lua_State *L)
{
	lua_pushvalue(L, 2);
	lua_rawget(L, lua_upvalueindex(1));
	const int place = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
	lua_pop(L, 1);
	return place;
}

// The metatable is compared with the accessor's upvalue: the registry lookup of luaL_checkudata costs as much as
// a whole field read.
void *LUA_SelfRecord(lua_State *L, const char *meta)
{
	void *self = lua_touserdata(L, 1);
	// lua_getmetatable pushes only when it succeeds, so a match leaves exactly one value for the
	// pop below. A mismatch does not return from luaL_typerror.
	const bool same = self && lua_getmetatable(L, 1) && lua_rawequal(L, -1, lua_upvalueindex(2));
	if (!same)
		luaL_typerror(L, 1, meta);
	lua_pop(L, 1);
	return *static_cast<void **>(self);
}
