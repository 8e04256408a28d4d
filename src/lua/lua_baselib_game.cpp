// The base library's game-flow functions: map names, respawns, the round's
// end, the gametype's rules, tic counts in clock units and a microsecond clock.
#include <cstdint>
#include <cstdio>
#include <string>
#include <strings.h>

#include "blua/lauxlib.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_records.h"
#include "info/info_gametypes.h"
#include "lua/lua_libs.h"
#include "playsim/d_player.h"
#include "resources/deh_vdl.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
constexpr uint64_t kMicrosPerSecond = 1'000'000;

// The map number given, or in a level the current one.
int32_t MapArgument(lua_State *L, const char *function)
{
	// An explicit nil counts as no argument, so both fall through to the current map. The number
	// itself is not range-checked here; that is left to the caller.
	if (!lua_isnoneornil(L, 1))
		return luaL_checknumber(L, 1);
	if (!G_GamestateUsesLevel())
		luaL_error(L, "%s can only be used without a parameter while in a level.", function);
	return gamemap;
}

int lib_gBuildMapName(lua_State *L)
{
	const char *name = G_BuildMapName(MapArgument(L, "G_BuildMapName"));
	// A null name becomes nil for the script, not an error.
	if (name)
		lua_pushstring(L, name);
	else
		lua_pushnil(L);
	return 1;
}

int lib_gBuildMapTitle(lua_State *L)
{
	const int32_t map = MapArgument(L, "G_BuildMapTitle");
	// Map numbers start at 1, so nummapheaders itself is still valid and 0 is not.
	if (map < 1 || map > nummapheaders)
		return luaL_error(L, "map ID %d out of range (1 - %d)", map, nummapheaders);
	char *title = G_BuildMapTitle(map);
	if (title)
		lua_pushstring(L, title);
	else
		lua_pushnil(L);
	// The title belongs to this function, which has to free it. lua_pushstring makes Lua's own
	// copy, so freeing is correct only after the push.
	Z_Free(title);
	return 1;
}

int lib_gDoReborn(lua_State *L)
{
	const int32_t playernum = luaL_checknumber(L, 1);
	LUA_GuardHudAndCmd(L);
	LUA_GuardLevel(L);
	// The slot must be valid before G_DoReborn gets it: from 0 up to MAXPLAYERS - 1.
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return luaL_error(L, "playernum %d out of range (0 - %d)", playernum, MAXPLAYERS - 1);
	G_DoReborn(playernum);
	return 0;
}

// A next map must be a loaded map or one of the round's own destinations.
bool ValidNextMap(uint16_t override)
{
	// 0 stands for no override. Other values are one above the map's index, so 1 means index 0.
	if (override == 0)
		return true;
	const uint16_t next = static_cast<uint16_t>(override - 1);
	// The special destinations form one contiguous range and have no map header, so they are
	// accepted before the header test.
	if (next >= NEXTMAP_TUTORIALCHALLENGE && next <= NEXTMAP_TITLE)
		return true;
	// The bound is tested before the array is read, and an entry inside it may still be null.
	return next < nummapheaders && mapheaderinfo[next];
}

void SetExitVars(lua_State *L)
{
	LUA_GuardLevel(L);
	// Both are cleared before anything else, so calling G_SetCustomExitVars with no arguments
	// cancels an earlier choice. After a refused map number they remain 0.
	nextmapoverride = skipstats = 0;
	if (lua_gettop(L) < 1)
		return;
	const uint16_t next = static_cast<uint16_t>(luaL_optnumber(L, 1, 0));
	const uint8_t skip = static_cast<uint8_t>(luaL_optnumber(L, 2, 0));
	if (!ValidNextMap(next))
		luaL_error(L, "map ID %d names no loaded map", next);
	nextmapoverride = next;
	skipstats = skip;
}

int lib_gSetCustomExitVars(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	SetExitVars(L);
	return 0;
}

int lib_gExitLevel(lua_State *L)
{
	LUA_GuardHudAndCmd(L);
	// Without arguments SetExitVars is skipped, because it would clear the values that an earlier
	// G_SetCustomExitVars stored for this exit.
	if (lua_gettop(L) >= 1)
		SetExitVars(L);
	G_BeginLevelExit();
	G_FinishExitLevel();
	return 0;
}

// One body serves each yes-or-no rule; the query is a template argument because a Lua C function
// has no parameter to carry it.
template <bool (*query)()>
int lib_gametypeQuery(lua_State *L)
{
	LUA_GuardLevel(L);
	lua_pushboolean(L, query());
	return 1;
}

template <uint32_t (*convert)(uint32_t)>
int lib_ticsTo(lua_State *L)
{
	lua_pushnumber(L, static_cast<lua_Number>(convert(static_cast<uint32_t>(luaL_checknumber(L, 1)))));
	return 1;
}

int lib_gTicsToMinutes(lua_State *L)
{
	const uint32_t tics = static_cast<uint32_t>(luaL_checknumber(L, 1));
	lua_pushnumber(L, static_cast<lua_Number>(G_TicsToMinutes(tics, Lua_optboolean(L, 2))));
	return 1;
}

// A counter coarser than a microsecond counts whole counts as microseconds rather than dividing by zero.
int lib_getTimeMicros(lua_State *L)
{
	// Counts per microsecond: a 10,000,000 Hz counter gives 10, so a reading of 25,000,000 becomes
	// 2,500,000 microseconds.
	const uint64_t perMicro = I_GetPrecisePrecision() / kMicrosPerSecond;
	const uint64_t micros = I_GetPreciseTime() / (perMicro ? perMicro : 1);
	// Only the low 32 bits are kept, so the value wraps about every 71.6 minutes. It suits short
	// intervals, not absolute times.
	lua_pushnumber(L, static_cast<lua_Number>(static_cast<uint32_t>(micros)));
	return 1;
}

// The order is fixed: index plus one is the field number in GametypeField, the case label in
// lib_gAddGametype and the position a script uses in an unnamed list.
const char *const kGametypeKeys[] = {"name", "identifier", "rules", "typeoflevel", "intermissiontype",
	"defaultpointlimit", "defaulttimelimit", "gppic", "gppicmini", "speed"};

// The field a key of the gametype table names, by position or by name; 0 for none.
int GametypeField(lua_State *L, int key)
{
	// A numeric string passes too, so the key "3" means the third field. lua_tonumber leaves the
	// key itself unchanged, which lua_next depends on.
	if (lua_isnumber(L, key))
	{
		const int32_t n = lua_tonumber(L, key);
		return n >= 1 && n <= 10 ? n : 0;
	}
	// Only true strings go on to lua_tostring. It would rewrite a number key in place and confuse
	// the traversal, and it returns null for other types, which strcasecmp cannot take.
	if (lua_type(L, key) != LUA_TSTRING)
		return 0;
	for (int i = 0; i < 10; i++)
		if (strcasecmp(lua_tostring(L, key), kGametypeKeys[i]) == 0)
			return i + 1;
	return 0;
}

void GametypeValue(lua_State *L, int field, int value, bool wanttext)
{
	// Lua's loose tests apply: a number is accepted where text is wanted, and a string such as "5"
	// where a number is.
	if (wanttext ? lua_isstring(L, value) : lua_isnumber(L, value))
		return;
	luaL_error(L, "bad value for '%s' in table passed to 'G_AddGametype' (%s expected, got %s)",
		kGametypeKeys[field - 1], wanttext ? "string" : "number", luaL_typename(L, value));
}

void CopyPicture(char (&picture)[9], const char *text)
{
	// Eight characters and the terminator fill the nine bytes; "ABCDEFGHIJ" is stored as
	// "ABCDEFGH".
	std::snprintf(picture, sizeof picture, "%.8s", text);
}

int8_t GametypeSpeed(int32_t value)
{
	// The low byte is read as signed, so 255 becomes -1 and 258 becomes 2. A result outside -1 to
	// 2, such as 3, falls back to -1.
	const int8_t speed = static_cast<int8_t>(value & 0xFF);
	return speed >= -1 && speed <= 2 ? speed : -1;
}

// Whether the script loading now comes from a file loaded at start-up.
bool LoadingAtStartup(lua_State *L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, "WAD");
	// A missing or non-numeric entry becomes -1, which fails the bounds test before wadfiles is
	// indexed.
	const int32_t wad = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
	lua_pop(L, 1);
	return wad >= 0 && wad < numwadfiles && wadfiles[wad]->startup;
}

int lib_gAddGametype(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	lua_settop(L, 1);
	if (!lua_lumploading)
		return luaL_error(L, "This function cannot be called from within a hook or coroutine!");
	std::string name, identifier;
	bool named = false;
	gametypedef_t values{};
	// The other fields start at zero; speed alone needs a default of its own, since 0 is one of
	// its accepted values.
	values.speed = -1;
	lua_pushnil(L);
	// The key lies under the value, and popping just the value leaves the key for the next step.
	// Lua gives no fixed order, so if a field is given both by position and by name, the one
	// visited last wins.
	while (lua_next(L, 1))
	{
		const int field = GametypeField(L, -2), value = lua_gettop(L);
		const bool text = field == 1 || field == 2 || field == 8 || field == 9;
		// An unknown key gives 0 and is ignored without a type check, so a table may carry extra
		// entries.
		if (field)
			GametypeValue(L, field, value, text);
		switch (field)
		{
		case 1:
			name = lua_tostring(L, value);
			// A separate flag, because an empty name still counts as given.
			named = true;
			break;
		case 2: identifier = lua_tostring(L, value); break;
		case 3: values.rules = static_cast<uint32_t>(lua_tonumber(L, value)); break;
		case 4: values.tol = static_cast<uint32_t>(lua_tonumber(L, value)); break;
		case 5: values.intermission = static_cast<uint8_t>(lua_tonumber(L, value)); break;
		case 6: values.pointlimit = lua_tonumber(L, value); break;
		case 7: values.timelimit = lua_tonumber(L, value); break;
		case 8: CopyPicture(values.gppic, lua_tostring(L, value)); break;
		case 9: CopyPicture(values.gppicmini, lua_tostring(L, value)); break;
		case 10: values.speed = GametypeSpeed(lua_tonumber(L, value)); break;
		default: break;
		}
		lua_pop(L, 1);
	}
	if (!named)
		return luaL_error(L, "Custom gametype must have a name");
	bool full = false;
	const std::string problem = DEH_AddGametype(name.c_str(), identifier.c_str(), values, &full);
	// A full table stays fatal for the files of start-up; a file added in a game only fails its script.
	if (full && LoadingAtStartup(L))
		I_Error("%s", problem.c_str());
	// A non-empty problem text is what marks failure. Reaching this line with a full table means
	// that the script was not loading from a start-up file.
	if (!problem.empty())
		return luaL_error(L, "%s", problem.c_str());
	return 0;
}

const luaL_Reg lib[] = {
	{"G_AddGametype", lib_gAddGametype},
	{"G_BuildMapName", lib_gBuildMapName},
	{"G_BuildMapTitle", lib_gBuildMapTitle},
	{"G_DoReborn", lib_gDoReborn},
	{"G_SetCustomExitVars", lib_gSetCustomExitVars},
	{"G_ExitLevel", lib_gExitLevel},
	{"G_GametypeUsesLives", lib_gametypeQuery<G_GametypeUsesLives>},
	{"G_GametypeAllowsRetrying", lib_gametypeQuery<G_GametypeAllowsRetrying>},
	{"G_GametypeHasTeams", lib_gametypeQuery<G_GametypeHasTeams>},
	{"G_GametypeHasSpectators", lib_gametypeQuery<G_GametypeHasSpectators>},
	{"G_TicsToHours", lib_ticsTo<G_TicsToHours>},
	{"G_TicsToMinutes", lib_gTicsToMinutes},
	{"G_TicsToSeconds", lib_ticsTo<G_TicsToSeconds>},
	{"G_TicsToCentiseconds", lib_ticsTo<G_TicsToCentiseconds>},
	{"G_TicsToMilliseconds", lib_ticsTo<G_TicsToMilliseconds>},
	{"getTimeMicros", lib_getTimeMicros},
	{nullptr, nullptr},
};
} // namespace

void LUA_GameLib(lua_State *L)
{
	lua_pushvalue(L, LUA_GLOBALSINDEX);
	luaL_register(L, nullptr, lib);
	lua_pop(L, 1);
}
