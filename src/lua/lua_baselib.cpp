// The base library's frame: registration, the guards every function applies,
// the general functions and the string "+".
#include <cstring>
#include <string>

#include "blua/lauxlib.h"
#include "console/console.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "info/info.h"
#include "info/info_precip.h"
#include "lua/lua_files.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "playsim/d_player.h"

namespace
{
constexpr std::size_t kChatLimit = 255;

struct utype_t
{
	const char *meta;
	const char *utype;
};

// Read both ways: userdataType and LUA_ScriptTypeName go from the metatable's name to the script's
// name, userdataMetatable goes back. The searches stop at the first match, so neither column
// should hold a duplicate. The right-hand names reach scripts and error messages, and a script may
// compare against them.
const utype_t meta2utype[] = {
	{"STATE_T*", "state_t"},
	{"MOBJINFO_T*", "mobjinfo_t"},
	{"SFXINFO_T*", "sfxinfo_t"},
	{"SKINCOLOR_T*", "skincolor_t"},
	{"SKINCOLOR_T*RAMP", "skincolor_t.ramp"},
	{"SPRITEINFO_T*", "spriteinfo_t"},
	{"SPRITEFRAMEPIVOT_T[]", "spriteframepivot_t[]"},
	{"SPRITEFRAMEPIVOT_T*", "spriteframepivot_t"},
	{"PRECIPPROPS_T*", "precipprops_t"},
	{"TAGLIST", "taglist"},
	{"MOBJ_T*", "mobj_t"},
	{"MAPTHING_T*", "mapthing_t"},
	{"PLAYER_T*", "player_t"},
	{"TICCMD_T*", "ticcmd_t"},
	{"SKIN_T*", "skin_t"},
	{"SKIN_T*SOUNDSID", "skin_t.soundsid"},
	{"SKIN_T*SPRITES", "skin_t.sprites"},
	{"SKIN_T*SPRITES[]", "skin_t.sprites[]"},
	{"VERTEX_T*", "vertex_t"},
	{"LINE_T*", "line_t"},
	{"SIDE_T*", "side_t"},
	{"SUBSECTOR_T*", "subsector_t"},
	{"SECTOR_T*", "sector_t"},
	{"FFLOOR_T*", "ffloor_t"},
	{"PSLOPE_T*", "slope_t"},
	{"VECTOR2_T", "vector2_t"},
	{"VECTOR3_T", "vector3_t"},
	{"MAPHEADER_T*", "mapheader_t"},
	{"POLYOBJ_T*", "polyobj_t"},
	{"POLYOBJ_T*VERTICES", "polyobj_t.vertices"},
	{"POLYOBJ_T*LINES", "polyobj_t.lines"},
	{"CONSVAR_T*", "consvar_t"},
	{"SECTOR_T*LINES", "sector_t.lines"},
	{"sector_t.taglist", "sector_t.taglist"},
	{"LINE_T*SIDENUM", "line_t.sidenum"},
	{"LINE_T*ARGS", "line_t.args"},
	{"LINE_T*STRINGARGS", "line_t.stringargs"},
	{"SECTOR_T*ARGS", "sector_t.args"},
	{"SECTOR_T*STRINGARGS", "sector_t.stringargs"},
	{"MAPTHING_T*ARGS", "mapthing.args"},
	{"MAPTHING_T*STRINGARGS", "mapthing.stringargs"},
	{"BOUNDING_BOX", "bbox"},
	{"PATCH_T*", "patch_t"},
	{"COLORMAP", "colormap"},
	{"CAMERA_T*", "camera_t"},
	{"ACTIONF_T*", "action"},
	{"LUABANKS[]*", "luabanks[]"},
	{"ACTIVATOR_T*", "activator_t"},
};

// The metatable numbers outlive a rebuilt state; the banks go to one add-on a run.
uint16_t nextid = 1;
// Once set, it stays set until LUA_ResetBaseLib; LUA_ClearBanks empties the banks but leaves the
// claim standing.
bool reserved = false;

// The operand as text through the script's own tostring.
const char *ToText(lua_State *L, int index, const char *what, std::size_t *length)
{
	// The caller must have tostring on the top of the stack. Calling a copy leaves the original in
	// place for the next operand. The text ends up above it, and the caller pops that one value
	// only when it has finished with the pointer, because the stack is what keeps the string
	// alive.
	lua_pushvalue(L, -1); // tostring, kept on the top
	lua_pushvalue(L, index);
	lua_call(L, 1, 1);
	const char *text = lua_tolstring(L, -1, length);
	// A script can replace the global tostring, so its result may be of any type. A number still
	// passes, since lua_tolstring converts it; nil or a table gives null and raises the error.
	if (!text)
		luaL_error(L, "'tostring' must return a string to '%s'", what);
	return text;
}

int lib_print(lua_State *L)
{
	// Counted before tostring is pushed, or the function itself would be printed as a last
	// argument.
	const int n = lua_gettop(L);
	lua_getglobal(L, "tostring");
	for (int i = 1; i <= n; i++)
	{
		std::size_t length = 0;
		const char *text = ToText(L, i, "print", &length);
		if (i > 1)
			CONS_Printf("\n");
		// The text goes through "%s" so that a percent sign in it is not read as a format.
		// Printing stops at a zero byte, as the length is not used here.
		CONS_Printf("%s", text);
		lua_pop(L, 1);
	}
	CONS_Printf("\n");
	return 0;
}

// Installed as the strings' __add by LUA_BaseLib, it receives both operands in order, and only one
// of them need be a string: "HP: " + 5 gives "HP: 5".
int lib_concat(lua_State *L)
{
	const int n = lua_gettop(L);
	lua_getglobal(L, "tostring");
	std::string joined;
	for (int i = 1; i <= n; i++)
	{
		std::size_t length = 0;
		const char *text = ToText(L, i, "__add", &length);
		// Appending by length keeps zero bytes inside an operand, and lua_pushlstring below keeps
		// them in the result.
		joined.append(text, length);
		lua_pop(L, 1);
	}
	lua_pushlstring(L, joined.data(), joined.size());
	return 1;
}

void AddChat(lua_State *L, const char *text, bool sound)
{
	// Exactly 255 characters still pass; 256 raise the error before anything reaches the chat.
	if (std::strlen(text) > kChatLimit)
		luaL_error(L, "String exceeds the 255 characters limit of the chat buffer.");
	HU_AddChatText(text, sound);
}

int lib_chatprint(lua_State *L)
{
	const char *text = luaL_checkstring(L, 1);
	AddChat(L, text, Lua_optboolean(L, 2));
	return 0;
}

int lib_chatprintf(lua_State *L)
{
	const char *text = luaL_checkstring(L, 2);
	const bool sound = Lua_optboolean(L, 3);
	const auto *player = static_cast<player_t *>(LUA_CheckRecord(L, 1, "PLAYER_T*"));
	// The range test must come first, because consoleplayer is used as an index right after it. On
	// a machine whose own player is not the one given, the call ends quietly with no chat line.
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || player != &players[consoleplayer])
		return 0;
	AddChat(L, text, sound);
	return 0;
}

int lib_userdataType(lua_State *L)
{
	lua_settop(L, 1);
	luaL_checktype(L, 1, LUA_TUSERDATA);
	if (!lua_getmetatable(L, 1))
	{
		lua_pushstring(L, "unknown");
		return 1;
	}
	// The value's metatable lies on the stack under each registered one fetched here, and the two
	// are compared by identity, not by content. A name with no registered metatable yields nil,
	// which never equals a table.
	for (const utype_t &row : meta2utype)
	{
		luaL_getmetatable(L, row.meta);
		const bool same = lua_rawequal(L, -1, -2);
		lua_pop(L, 1);
		if (same)
		{
			lua_pushstring(L, row.utype);
			return 1;
		}
	}
	lua_pushstring(L, "unknown");
	return 1;
}

int lib_registerMetatable(lua_State *L)
{
	if (!lua_lumploading)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	luaL_checktype(L, 1, LUA_TTABLE);
	// The 16-bit counter hands out 1 to 65535 and then wraps to 0, so 0 means that the numbers are
	// used up. Without this test the next tables would take numbers already in use.
	if (nextid == 0)
		return luaL_error(L,
			"Too many metatables registered?! Please consider rewriting your script once you are "
			"sober again.\n");
	// Stored in both directions, table to number and number to table, so either can be looked up
	// from the other. A table registered twice keeps its later number, while both numbers lead to
	// it.
	lua_getfield(L, LUA_REGISTRYINDEX, "METATABLES");
	lua_pushvalue(L, 1);
	lua_pushnumber(L, nextid);
	lua_rawset(L, -3);
	lua_pushnumber(L, nextid);
	lua_pushvalue(L, 1);
	lua_rawset(L, -3);
	nextid++;
	return 0;
}

int lib_userdataMetatable(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	for (const utype_t &row : meta2utype)
		if (std::strcmp(row.utype, name) == 0)
		{
			luaL_getmetatable(L, row.meta);
			return 1;
		}
	lua_pushnil(L);
	return 1;
}

int lib_isPlayerAdmin(lua_State *L)
{
	const auto *player = static_cast<player_t *>(LUA_CheckRecord(L, 1, "PLAYER_T*"));
	// The record lies inside the players array, so the pointer difference is the slot: &players[3]
	// gives 3.
	lua_pushboolean(L, IsPlayerAdmin(static_cast<int32_t>(player - players)));
	return 1;
}

int lib_reserveLuabanks(lua_State *L)
{
	if (!lua_lumploading)
		return luaL_error(L, "luabanks[] cannot be reserved from within a hook or coroutine!");
	if (reserved)
		return luaL_error(L,
			"luabanks[] has already been reserved! Only one savedata-enabled mod at a time may use "
			"this feature.");
	reserved = true;
	LUA_PushUserdata(L, luabanks, "LUABANKS[]*");
	return 1;
}

const luaL_Reg lib[] = {
	{"print", lib_print},
	{"chatprint", lib_chatprint},
	{"chatprintf", lib_chatprintf},
	{"userdataType", lib_userdataType},
	{"registerMetatable", lib_registerMetatable},
	{"userdataMetatable", lib_userdataMetatable},
	{"IsPlayerAdmin", lib_isPlayerAdmin},
	{"reserveLuabanks", lib_reserveLuabanks},
	{nullptr, nullptr},
};
} // namespace

int luaL_checkboolean(lua_State *L, int narg)
{
	// Strict on purpose of the check: lua_toboolean alone would turn nil into false and a number
	// into true instead of raising an error.
	luaL_checktype(L, narg, LUA_TBOOLEAN);
	return lua_toboolean(L, narg);
}

const char *LUA_ScriptTypeName(const char *meta)
{
	for (const utype_t &row : meta2utype)
		if (std::strcmp(row.meta, meta) == 0)
			return row.utype;
	return nullptr;
}

void LUA_GuardHudAndCmd(lua_State *L)
{
	if (hud_running)
		luaL_error(L, "HUD rendering code should not call this function!");
	else if (hook_cmd_running)
		luaL_error(L, "CMD building code should not call this function!");
}

void LUA_GuardLevel(lua_State *L)
{
	if (!G_GamestateUsesLevel())
		luaL_error(L, "This can only be used in a level!");
}

void *LUA_CheckRecord(lua_State *L, int narg, const char *meta)
{
	// The userdata holds only a pointer to the record, hence the double indirection.
	// luaL_checkudata rejects a value of another type; a null inside the right type means that the
	// record is gone while the script still holds its handle.
	void *record = *static_cast<void **>(luaL_checkudata(L, narg, meta));
	if (!record)
	{
		const char *utype = LUA_ScriptTypeName(meta);
		luaL_error(L, "accessed %s doesn't exist anymore, please check 'valid' before using %s.", utype, utype);
	}
	return record;
}

void LUA_GuardMobjType(lua_State *L, uint32_t type)
{
	// The unsigned comparison covers both ends: -1 arrives as 4294967295 and fails the same test
	// as a number that is too high. The message casts it back, so the script's author reads -1.
	if (type >= static_cast<uint32_t>(NUMMOBJTYPES))
		luaL_error(L, "mobj type %d out of range (0 - %d)", static_cast<int32_t>(type), NUMMOBJTYPES - 1);
}

void LUA_GuardState(lua_State *L, uint32_t state)
{
	if (state >= static_cast<uint32_t>(NUMSTATES))
		luaL_error(L, "state %d out of range (0 - %d)", static_cast<int32_t>(state), NUMSTATES - 1);
}

int LUA_BaseLib(lua_State *L)
{
	// Any string would do here, because all strings share one metatable. That metatable must exist
	// already, so the string library has to be opened before this function runs.
	lua_pushstring(L, "");
	lua_getmetatable(L, -1);
	lua_pushcfunction(L, lib_concat);
	lua_setfield(L, -2, "__add");
	lua_pop(L, 2);
	lua_newtable(L);
	lua_setfield(L, LUA_REGISTRYINDEX, "LUA_VARS");
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	// With a null library name, luaL_register fills the table on the top of the stack, here the
	// globals.
	luaL_register(L, nullptr, lib);
	lua_pop(L, 1);
	LUA_RandomLib(L);
	LUA_GameLib(L);
	LUA_ObjectFunctions(L);
	LUA_PlayerFunctions(L);
	LUA_ZudaFunctions(L);
	return 0;
}

void LUA_ResetBaseLib()
{
	// Numbering from 1 again is right only when the old METATABLES entries go too; otherwise new
	// tables would overwrite them.
	nextid = 1;
	reserved = false;
	LUA_ResetScriptFiles();
	LUA_ResetObjectFunctions();
}

void LUA_ClearBanks()
{
	std::fill(std::begin(luabanks), std::end(luabanks), 0);
}
