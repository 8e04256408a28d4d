// The console library: commands and variables that scripts add, console text
// they run, and net command 19, which runs a script command on every machine.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "console/command.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

namespace
{
constexpr std::size_t kPayloadString = 255; // a longer string is sent cut, without its zero byte
// ReadStrings keeps at most this many characters of each string, one fewer than the sender may put
// in the payload.
constexpr std::size_t kArgumentLength = 254;

// The variable whose change handler the console is about to run.
consvar_t *changed_var = nullptr;

// Script commands are stored under their lower-case names, so each lookup must go through here
// first. The lambda takes an unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 can be as plain char.
std::string Lower(const char *text)
{
	std::string lower(text);
	std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
	return lower;
}

// A command entry's flags: a boolean counts as 0 or 1.
int32_t EntryFlags(lua_State *L, int entry)
{
	// An entry is a two-slot table, with the function at 1 and the flags at 2.
	lua_rawgeti(L, entry, 2);
	const int32_t flags = (lua_type(L, -1) == LUA_TBOOLEAN) ? lua_toboolean(L, -1) : lua_tonumber(L, -1);
	lua_pop(L, 1);
	return flags;
}

// Pushes the command's entry of "COM_Command" (nil when there is none).
void PushCommandEntry(lua_State *L, const std::string &name)
{
	// Leaves exactly one value on the stack in each case, so callers test it with lua_istable and
	// need not know which lookup failed.
	lua_getfield(L, LUA_REGISTRYINDEX, "COM_Command");
	if (!lua_istable(L, -1))
		return;
	lua_getfield(L, -1, name.c_str());
	lua_remove(L, -2);
}

// Nothing here checks the number, so a caller must first make sure it lies in 0 to MAXPLAYERS - 1,
// as COM_Lua_f and Got_Luacmd do.
void PushPlayer(lua_State *L, int32_t playernum)
{
	LUA_PushUserdata(L, &players[playernum], "PLAYER_T*");
}

// Copies a script's text into memory that lives as long as the variables.
const char *KeptText(const char *text)
{
	return Z_StrDup(text);
}

int lib_comAddCommand(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	const std::string lower = Lower(name);
	luaL_checktype(L, 2, LUA_TFUNCTION);
	const bool hasflags = lua_gettop(L) >= 3;
	// Commands can be added only while a script lump is loading.
	if (!lua_lumploading)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	if (hasflags && lua_type(L, 3) == LUA_TBOOLEAN)
		CONS_Alert(ALERT_WARNING,
			"Using a boolean for admin commands is deprecated and will be removed.\nUse \"COM_ADMIN\" instead.\n");
	else if (hasflags)
		luaL_checknumber(L, 3);
	// The game's names stay the game's, also before the game registers them at start-up: a script that took "login"
	// over would read the passwords typed into it. Every machine refuses the same names, so the script runs on as far.
	if (COM_IsGameCommandName(lower.c_str()) || CV_IsGameVarName(lower.c_str()))
		return luaL_error(L, "Couldn't add a new console command \"%s\"", name);
	lua_getfield(L, LUA_REGISTRYINDEX, "COM_Command");
	// Adding a name again overwrites its entry, so the last function given is the one that runs.
	// Missing flags are stored as 0, which leaves EntryFlags a number to read.
	lua_createtable(L, 2, 0);
	lua_pushvalue(L, 2);
	lua_rawseti(L, -2, 1);
	if (hasflags)
		lua_pushvalue(L, 3);
	else
		lua_pushnumber(L, 0);
	lua_rawseti(L, -2, 2);
	lua_setfield(L, -2, lower.c_str());
	lua_pop(L, 1);
	const int32_t result = COM_AddLuaCommand(lower.c_str());
	if (result < 0)
		return luaL_error(L, "Couldn't add a new console command \"%s\"", name);
	// A negative result has been dealt with above, so zero means a new command and a positive
	// number means an existing one was replaced.
	CONS_Printf(result ? "Replaced command \"%s\"\n" : "Added command \"%s\"\n", lower.c_str());
	return 0;
}

// Console text for this machine: nothing when the player named is another machine's.
int BufText(lua_State *L, const char *function, void (*run)(const char *, int32_t))
{
	if (lua_gettop(L) < 2)
		return luaL_error(L, "%s requires two arguments: player and text.", function);
	if (hud_running)
		return luaL_error(L, "HUD rendering code should not call this function!");
	// Drops extra arguments, so the player is at 1 and the text at 2.
	lua_settop(L, 2);
	if (!lua_isnil(L, 1))
	{
		const auto *player = *static_cast<player_t **>(luaL_checkudata(L, 1, "PLAYER_T*"));
		if (player && (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || player != &players[consoleplayer]))
			return 0;
	}
	// The newline ends the command, so it cannot run together with other text waiting in the
	// buffer.
	const std::string text = std::string(luaL_checkstring(L, 2)) + "\n";
	run(text.c_str(), COM_FROMLUA);
	return 0;
}

int lib_comBufAddText(lua_State *L)
{
	return BufText(L, "COM_BufAddText", COM_BufAddTextEx);
}

int lib_comBufInsertText(lua_State *L)
{
	return BufText(L, "COM_BufInsertText", COM_BufInsertTextEx);
}

// Because this is marked as not returning, ValueTable and TextField can end in a call to it
// without returning a value. luaL_error leaves by a jump, so the line after it is not reached.
[[noreturn]] void BadValue(lua_State *L, const char *key, const std::string &why)
{
	luaL_error(L, "bad value for '%s' in table passed to 'CV_RegisterVar' (%s)", key, why.c_str());
	__builtin_unreachable();
}

std::string Expected(lua_State *L, const char *type, int index)
{
	return std::string(type) + " expected, got " + luaL_typename(L, index);
}

// Which field a key of the variable's table names, 0 for none.
int FieldOf(lua_State *L, int key)
{
	static const char *const names[] = {"name", "defaultvalue", "flags", "PossibleValue", "func", "description"};
	// A field may be given by position or by name, so position 2 and "DefaultValue" both give 2.
	// Numbers outside 1 to 6 give 0 and are ignored by ReadField.
	if (lua_type(L, key) == LUA_TNUMBER)
	{
		const int n = lua_tonumber(L, key);
		return n >= 1 && n <= 6 ? n : 0;
	}
	// Only a key that already is a string may reach lua_tostring. On a number it would convert the
	// key in place and confuse the lua_next walk of the callers.
	if (lua_type(L, key) != LUA_TSTRING)
		return 0;
	for (int i = 0; i < 6; i++)
		if (strcasecmp(lua_tostring(L, key), names[i]) == 0)
			return i + 1;
	return 0;
}

// Matched by position with kBuiltinTableNames, so the two arrays must keep the same order and
// length. LUA_ConsoleLib publishes each pointer under its name, and ValueTable recognises it again
// by address.
const CV_PossibleValue_t *const kBuiltinTables[] = {CV_OnOff, CV_YesNo, CV_Unsigned, CV_Natural, CV_TrueFalse};
const char *const kBuiltinTableNames[] = {"CV_OnOff", "CV_YesNo", "CV_Unsigned", "CV_Natural", "CV_TrueFalse"};

// A value table from the script's {NAME = number} pairs, kept for the whole run like the variable.
CV_PossibleValue_t *CustomTable(lua_State *L, int table)
{
	// The rows first borrow the name pointers from Lua, which stay valid while the script's table
	// holds the keys. They are copied with KeptText once the whole table has proved well formed.
	std::vector<CV_PossibleValue_t> rows;
	lua_pushnil(L);
	while (lua_next(L, table))
	{
		if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TNUMBER)
			luaL_error(L, "custom PossibleValue table requires a format of string=integer, i.e. {MIN=0, MAX=9999}");
		rows.push_back({static_cast<int32_t>(lua_tonumber(L, -1)), lua_tostring(L, -2)});
		lua_pop(L, 1);
	}
	// One extra row is allocated and left zeroed, so its null name marks the end: two pairs give
	// three rows.
	auto *kept = static_cast<CV_PossibleValue_t *>(
		Z_Calloc((rows.size() + 1) * sizeof(CV_PossibleValue_t), ZT_STATIC, nullptr));
	for (std::size_t i = 0; i < rows.size(); i++)
		kept[i] = {rows[i].value, KeptText(rows[i].name)};
	return kept;
}

const CV_PossibleValue_t *ValueTable(lua_State *L, int value)
{
	if (lua_type(L, value) == LUA_TLIGHTUSERDATA)
	{
		// The pointer is only compared, not followed, so light userdata from elsewhere ends in the
		// error instead of being read as a table.
		void *given = lua_touserdata(L, value);
		for (const CV_PossibleValue_t *table : kBuiltinTables)
			if (given == table)
				return table;
		BadValue(L, "PossibleValue", "CV_PossibleValue_t expected, got unrecognised pointer");
	}
	if (!lua_istable(L, value))
		BadValue(L, "PossibleValue",
			std::string("table or CV_PossibleValue_t expected, got ") + luaL_typename(L, value));
	return CustomTable(L, value);
}

const char *TextField(lua_State *L, int value, const char *key, bool numbers)
{
	// With numbers set, a number is accepted and kept as its text, so a default of 5 is stored as
	// "5". Only the value's stack slot is converted, which does not disturb the table walk.
	if (lua_type(L, value) == LUA_TSTRING || (numbers && lua_type(L, value) == LUA_TNUMBER))
		return KeptText(lua_tostring(L, value));
	BadValue(L, key, Expected(L, "string", value));
}

// Field 3, the flags, falls to the default case because lib_cvRegisterVar has already read it in
// its first walk. Unknown keys end there too, without an error.
void ReadField(lua_State *L, consvar_t *cvar, int field, int value)
{
	switch (field)
	{
	case 1: cvar->name = TextField(L, value, "name", true); break;
	case 2: cvar->defaultvalue = TextField(L, value, "defaultvalue", true); break;
	case 4: cvar->PossibleValue = ValueTable(L, value); break;
	case 5:
		// A function given without CV_CALL is ignored.
		if (cvar->flags & CV_CALL)
		{
			if (!lua_isfunction(L, value))
				BadValue(L, "func", Expected(L, "function", value));
			// The console's handler takes no arguments, so all script variables share
			// Lua_OnChange. The script's own function is filed under the variable's address, where
			// Lua_OnChange looks it up.
			lua_getfield(L, LUA_REGISTRYINDEX, "CV_OnChange");
			lua_pushlightuserdata(L, cvar);
			lua_pushvalue(L, value);
			lua_rawset(L, -3);
			lua_pop(L, 1);
			cvar->func = Lua_OnChange;
		}
		break;
	case 6: cvar->description = TextField(L, value, "description", false); break;
	default: break;
	}
}

int lib_cvRegisterVar(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	if (!lua_lumploading)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	// The console goes on using the variable after this call, so it lives in zone memory instead
	// of in a Lua object that could be collected.
	auto *cvar = new (Z_Calloc(sizeof(consvar_t), ZT_STATIC, nullptr)) consvar_t();
	// This userdata stays below both table walks, and is back on top at the end as the function's
	// return value.
	LUA_PushUserdata(L, cvar, "CONSVAR_T*");
	// The flags first, wherever the walk meets them: whether "func" counts depends on them.
	lua_pushnil(L);
	while (lua_next(L, 1))
	{
		if (FieldOf(L, -2) == 3)
		{
			if (lua_type(L, -1) != LUA_TNUMBER)
				BadValue(L, "flags", Expected(L, "number", -1));
			cvar->flags = static_cast<uint32_t>(lua_tonumber(L, -1));
		}
		lua_pop(L, 1);
	}
	lua_pushnil(L);
	while (lua_next(L, 1))
	{
		// The value's index must be absolute. ReadField pushes more values before it copies this
		// one, and by then -1 would mean something else.
		ReadField(L, cvar, FieldOf(L, -2), lua_gettop(L));
		lua_pop(L, 1);
	}
	if (!cvar->name)
		return luaL_error(L, "Variable has no name!\n");
	if ((cvar->flags & CV_NOINIT) && !(cvar->flags & CV_CALL))
		return luaL_error(L, "Variable %s has CV_NOINIT without CV_CALL\n", cvar->name);
	if ((cvar->flags & CV_CALL) && !cvar->func)
		return luaL_error(L, "Variable %s has CV_CALL without a function\n", cvar->name);
	// Gives the console a real string to start from when the script names no default.
	if (!cvar->defaultvalue)
		cvar->defaultvalue = "";
	// CV_MODIFIED is set as a signal: if it is still there after CV_RegisterVar, the registration
	// was refused. That is what the test below relies on.
	cvar->flags |= CV_ADDEDBYLUA | CV_MODIFIED;
	CV_RegisterVar(cvar);
	if (cvar->flags & CV_MODIFIED)
		return luaL_error(L, "failed to register cvar (probable conflict with internal variable/command names)");
	return 1;
}

int lib_cvFindVar(lua_State *L)
{
	LUA_PushUserdata(L, CV_FindVar(luaL_checkstring(L, 1)), "CONSVAR_T*");
	return 1;
}

consvar_t *SettableVar(lua_State *L)
{
	auto *cvar = *static_cast<consvar_t **>(luaL_checkudata(L, 1, "CONSVAR_T*"));
	// Shared by the three setters, so a variable marked CV_NOLUA is refused by each of them.
	// Reading it through cvar_get is still possible.
	if (cvar->flags & CV_NOLUA)
		luaL_error(L, "Variable %s cannot be set from Lua.", cvar->name);
	return cvar;
}

int SetVar(lua_State *L, bool stealth)
{
	consvar_t *cvar = SettableVar(L);
	// Tests the exact type, so the string "5" goes to the text setter and the number 5 to the
	// value setter. Other types raise a type error.
	if (lua_type(L, 2) == LUA_TNUMBER)
		(stealth ? CV_StealthSetValue : CV_SetValue)(cvar, lua_tonumber(L, 2));
	else if (lua_type(L, 2) == LUA_TSTRING)
		(stealth ? CV_StealthSet : CV_Set)(cvar, lua_tostring(L, 2));
	else
		return luaL_typerror(L, 2, "string or number");
	return 0;
}

int lib_cvSet(lua_State *L)
{
	return SetVar(L, false);
}

int lib_cvStealthSet(lua_State *L)
{
	return SetVar(L, true);
}

int lib_cvAddValue(lua_State *L)
{
	consvar_t *cvar = SettableVar(L);
	CV_AddValue(cvar, luaL_checknumber(L, 2));
	return 0;
}

int lib_consPrintf(lua_State *L)
{
	const int n = lua_gettop(L);
	if (n < 2)
		return luaL_error(L, "CONS_Printf requires at least two arguments: player and text.");
	// The text appears only on the machine whose console player is the one named; elsewhere the
	// call returns quietly.
	const auto *player = static_cast<player_t *>(LUA_CheckRecord(L, 1, "PLAYER_T*"));
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || player != &players[consoleplayer])
		return 0;
	// The script-visible tostring is used, so tables with a __tostring method print as they ask
	// to.
	lua_getglobal(L, "tostring");
	for (int i = 2; i <= n; i++)
	{
		// lua_call consumes the function, so a copy is called and the original stays for the next
		// argument.
		lua_pushvalue(L, -1);
		lua_pushvalue(L, i);
		lua_call(L, 1, 1);
		const char *text = lua_tostring(L, -1);
		if (!text)
			return luaL_error(L, "'tostring' must return a string to 'CONS_Printf'");
		// Arguments after the first start on a new line. The text goes through "%s", so a percent
		// sign in it is not taken as a format.
		CONS_Printf(i > 2 ? "\n%s" : "%s", text);
		lua_pop(L, 1);
	}
	CONS_Printf("\n");
	return 0;
}

int cvar_get(lua_State *L)
{
	const auto *cvar = *static_cast<consvar_t **>(luaL_checkudata(L, 1, "CONSVAR_T*"));
	const std::string field = luaL_checkstring(L, 2);
	// An unknown field is an error only in developer mode; otherwise the script reads nil.
	if (field == "name")
		lua_pushstring(L, cvar->name);
	else if (field == "defaultvalue")
		lua_pushstring(L, cvar->defaultvalue);
	else if (field == "flags")
		lua_pushnumber(L, static_cast<lua_Number>(cvar->flags));
	else if (field == "value")
		lua_pushnumber(L, cvar->value);
	else if (field == "string")
		lua_pushstring(L, cvar->string);
	else if (field == "changed")
		lua_pushboolean(L, cvar->changed);
	else if (devparm)
		return luaL_error(L, "'consvar_t' has no field named '%s'", field.c_str());
	else
		return 0;
	return 1;
}

const luaL_Reg lib[] = {
	{"COM_AddCommand", lib_comAddCommand},
	{"COM_BufAddText", lib_comBufAddText},
	{"COM_BufInsertText", lib_comBufInsertText},
	{"CV_RegisterVar", lib_cvRegisterVar},
	{"CV_FindVar", lib_cvFindVar},
	{"CV_Set", lib_cvSet},
	{"CV_StealthSet", lib_cvStealthSet},
	{"CV_AddValue", lib_cvAddValue},
	{"CONS_Printf", lib_consPrintf},
	{nullptr, nullptr},
};

// Net command 19's strings, read inside the payload only; false when one runs past its end.
bool ReadStrings(const uint8_t **p, const uint8_t *end, std::vector<std::string> *strings)
{
	if (*p >= end)
		return false;
	// The first byte is the number of strings, the command's name included.
	const uint8_t count = *(*p)++;
	for (uint8_t i = 0; i < count; i++)
	{
		// The search for the zero byte covers at most 255 bytes and does not go past the payload.
		// "kick" with its zero has length 4 and advances the pointer by 5. A string filling all
		// 255 bytes has no zero, advances it by 255 and is kept as 254 characters.
		const std::size_t room = std::min<std::size_t>(end - *p, kPayloadString);
		const auto *zero = static_cast<const uint8_t *>(std::memchr(*p, 0, room));
		const std::size_t length = zero ? static_cast<std::size_t>(zero - *p) : room;
		if (!zero && length < kPayloadString)
			return false; // no zero byte before the payload ends
		strings->emplace_back(reinterpret_cast<const char *>(*p), std::min(length, kArgumentLength));
		*p += length + (zero ? 1 : 0);
	}
	// A count of zero is refused, because Got_Luacmd reads the first string as the command's name.
	return !strings->empty();
}

// The caller must have checked playernum, which indexes player_names here. Each machine that
// refuses the command prints the warning, but only the server sends the kick.
void IllegalCommand(int32_t playernum)
{
	if (gL)
		lua_settop(gL, 0);
	CONS_Alert(ALERT_WARNING, "Illegal lua command received from %s\n", player_names[playernum]);
	if (server)
		SendKick(playernum, KICK_MSG_CON_FAIL);
}

std::vector<uint8_t> CommandPayload()
{
	// The count must fit in one byte, so arguments beyond 255 are left out.
	const std::size_t count = std::min<std::size_t>(COM_Argc(), 255);
	std::vector<uint8_t> payload{static_cast<uint8_t>(count)};
	for (std::size_t i = 0; i < count; i++)
	{
		const char *text = COM_Argv(i);
		// Writes the layout ReadStrings expects. "say hi" becomes the byte 2, then "say" and "hi"
		// each with a zero, 8 bytes in all. A text of 255 characters or more is cut to 255 and
		// gets no zero.
		const std::size_t length = std::min(std::strlen(text), kPayloadString);
		payload.insert(payload.end(), text, text + length);
		if (length < kPayloadString)
			payload.push_back(0);
	}
	return payload;
}
} // namespace

int LUA_ConsoleLib(lua_State *L)
{
	luaL_newmetatable(L, "CONSVAR_T*");
	lua_pushcfunction(L, cvar_get);
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	// These registry tables must exist before a script adds a command or variable, since the
	// functions above store into them without creating them. A new Lua state starts with empty
	// ones.
	for (const char *table : {"COM_Command", "CV_Vars", "CV_PossibleValue", "CV_OnChange"})
	{
		lua_newtable(L);
		lua_setfield(L, LUA_REGISTRYINDEX, table);
	}
	for (std::size_t i = 0; i < std::size(kBuiltinTables); i++)
	{
		lua_pushstring(L, kBuiltinTableNames[i]);
		// A script only hands the pointer back to name the table; nothing writes through it.
		lua_pushlightuserdata(L, const_cast<CV_PossibleValue_t *>(kBuiltinTables[i]));
		lua_rawset(L, LUA_GLOBALSINDEX);
	}
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	luaL_register(L, nullptr, lib);
	lua_pop(L, 1);
	return 0;
}

int32_t LUA_ScriptCommandFlags(const char *name)
{
	if (!gL)
		return 0;
	// The stack is put back to this height at the end, so the caller's values on it are kept. A
	// missing command gives 0, the same as a command without flags.
	const int top = lua_gettop(gL);
	PushCommandEntry(gL, Lower(name));
	const int32_t flags = lua_istable(gL, -1) ? EntryFlags(gL, lua_gettop(gL)) : 0;
	lua_settop(gL, top);
	return flags;
}

void COM_Lua_f()
{
	if (!gL)
		return;
	// Builds a fixed layout: the error handler at 1 and the command's entry at 2. One handler
	// serves all script commands, and finds out which was typed from argument 0.
	lua_settop(gL, 0);
	lua_pushcfunction(gL, LUA_GetErrorMessage);
	PushCommandEntry(gL, Lower(COM_Argv(0)));
	if (!lua_istable(gL, -1))
	{
		lua_settop(gL, 0);
		return;
	}
	const int32_t flags = EntryFlags(gL, 2);
	int32_t playernum = consoleplayer;
	const int32_t local = (flags & COM_SPLITSCREEN) >> COM_SSSHIFT;
	if (local > 0)
	{
		// Commands for an extra split-screen player do nothing when that player is not in the
		// game: with splitscreen at 1, local player 1 is served and 2 is dropped.
		if (local > splitscreen)
		{
			lua_settop(gL, 0);
			return;
		}
		playernum = g_localplayers[local];
	}
	if (playernum < 0 || playernum >= MAXPLAYERS)
	{
		lua_settop(gL, 0);
		return;
	}
	// Outside a net game, or for a command marked local, the function runs here at once. Otherwise
	// it is sent as a net command and runs when Got_Luacmd receives it.
	if (!netgame || (flags & COM_LOCAL))
	{
		const int argc = static_cast<int>(COM_Argc());
		// The player takes the place of the command's name, so the function gets argc arguments:
		// "give ring 5" passes the player, "ring" and "5". The extra slot is for the function
		// itself.
		if (!lua_checkstack(gL, argc + 1))
		{
			CONS_Alert(ALERT_WARNING, "lua command stack overflow (%d, need %s more)\n", lua_gettop(gL),
				std::to_string(argc + 1).c_str());
			lua_settop(gL, 0);
			return;
		}
		lua_rawgeti(gL, 2, 1);
		PushPlayer(gL, playernum);
		for (int i = 1; i < argc; i++)
			lua_pushstring(gL, COM_Argv(i));
		LUA_Call(gL, argc, 0, 1);
		lua_settop(gL, 0);
		return;
	}
	lua_settop(gL, 0);
	// Tells the local player at once, without sending anything. Got_Luacmd makes its own test of
	// the sender on arrival.
	if ((flags & COM_ADMIN) && !server && !IsPlayerAdmin(playernum))
	{
		CONS_Printf("Only the server or a remote admin can use this.\n");
		return;
	}
	const std::vector<uint8_t> payload = CommandPayload();
	SendNetXCmdForPlayer(static_cast<uint8_t>(local), XD_LUACMD, payload.data(), payload.size());
}

void Got_Luacmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	// Checked before anything else, because IllegalCommand and PushPlayer both index arrays with
	// this number.
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	std::vector<std::string> strings;
	if (!ReadStrings(p, end, &strings) || !gL)
		return IllegalCommand(playernum);
	lua_settop(gL, 0);
	lua_pushcfunction(gL, LUA_GetErrorMessage);
	const std::string name = Lower(strings[0].c_str());
	PushCommandEntry(gL, name);
	// A name the console no longer runs for the scripts (the game took it back) is no script command.
	if (!lua_istable(gL, -1) || !COM_IsScriptCommand(name.c_str()))
		return IllegalCommand(playernum);
	// Every flag bit counts: a local command is never sent, an admin command only by an admin.
	const int32_t flags = EntryFlags(gL, 2);
	// This asks about the player who sent the command, not about the machine that is running this
	// code.
	const bool admin = playernum == serverplayer || IsPlayerAdmin(playernum);
	lua_rawgeti(gL, 2, 1);
	if ((flags & COM_LOCAL) || ((flags & COM_ADMIN) && !admin) || !lua_isfunction(gL, -1))
		return IllegalCommand(playernum);
	// Taking out the entry leaves the handler at 1 and the function at 2, with the arguments to
	// follow.
	lua_remove(gL, 2);
	// The count includes the name, whose place the player takes: the strings "give" and "5" make
	// two arguments, the player and "5".
	const int count = static_cast<int>(strings.size());
	if (!lua_checkstack(gL, count))
	{
		CONS_Alert(ALERT_WARNING, "lua command stack overflow from %s (%d, need %d more)\n", player_names[playernum],
			lua_gettop(gL), count);
		lua_settop(gL, 0);
		return;
	}
	PushPlayer(gL, playernum);
	for (int i = 1; i < count; i++)
		lua_pushstring(gL, strings[i].c_str());
	LUA_Call(gL, count, 0, 1);
	lua_settop(gL, 0);
}

// Must be called before the variable's handler, since Lua_OnChange gets no argument and learns
// from changed_var which variable it is for.
void LUA_CVarChanged(consvar_t *var)
{
	changed_var = var;
}

void Lua_OnChange()
{
	if (!gL || !changed_var)
		return;
	lua_pushcfunction(gL, LUA_GetErrorMessage);
	// A script may itself have set the variable, so the stack can hold values in use and is not
	// cleared as in COM_Lua_f. The handler is slipped in at 1, where LUA_Call is told to find it,
	// and removed again at the end.
	lua_insert(gL, 1);
	lua_getfield(gL, LUA_REGISTRYINDEX, "CV_OnChange");
	lua_pushlightuserdata(gL, changed_var);
	lua_rawget(gL, -2);
	if (lua_isfunction(gL, -1)) // a variable of an earlier state has none here
	{
		LUA_PushUserdata(gL, changed_var, "CONSVAR_T*");
		LUA_Call(gL, 1, 0, 1);
	}
	else
		lua_pop(gL, 1);
	// Takes off the CV_OnChange table, which both branches leave on the stack.
	lua_pop(gL, 1);
	lua_remove(gL, 1);
}
