// The game's variables as script globals: which names read what, and the few
// that scripts may write.
#include <cstring>
#include <string_view>

#include "audio/music.h"
#include "blua/lauxlib.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "lua/lua_libs.h"
#include "menus/m_menu.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_sky.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{
// Answers script reads and writes of game variables by name. A read goes to LUA_PushGlobals, which
// first offers the name to the action globals and then searches a table of rows, whose matching
// row puts the current value on the Lua stack. A write goes to LUA_WriteGlobals, which checks the
// value at stack index 2 and assigns it if the name is one of those it lists. Both return 0 for a
// name they do not handle. The song name is held to the same length in both directions.
constexpr std::size_t kTuneNameLength = 6;

// Each row reads one game variable; a row's pointer is read at push time.
struct global_t
{
	const char *name;
	// Returns how many values it left on the stack, 1 for a value and 0 for none; LUA_PushGlobals
	// hands that count on unchanged.
	int (*push)(lua_State *L);
};

// The variable's address is a template argument, so a row needs no state of its own and the
// variable is read anew at each call. Any non-zero value counts as true.
template <auto *variable>
int PushTruth(lua_State *L)
{
	lua_pushboolean(L, *variable != 0);
	return 1;
}

template <auto *variable>
int PushNumber(lua_State *L)
{
	lua_pushnumber(L, static_cast<lua_Number>(*variable));
	return 1;
}

// For variables that are themselves pointers to text. A null one is pushed as an empty string, so
// the script gets a string and not nil.
template <auto *variable>
int PushName(lua_State *L)
{
	lua_pushstring(L, *variable ? *variable : "");
	return 1;
}

int PushString(lua_State *L, const char *text)
{
	lua_pushstring(L, text);
	return 1;
}

int PushConsolePlayer(lua_State *L)
{
	// The slot number must be known to lie in 0 to MAXPLAYERS - 1 before it indexes playeringame,
	// hence the order of the tests. If one fails, nothing is pushed.
	if (!addedtogame || consoleplayer < 0 || consoleplayer >= MAXPLAYERS || !playeringame[consoleplayer])
		return 0;
	LUA_PushUserdata(L, &players[consoleplayer], "PLAYER_T*");
	return 1;
}

// The position in ms the level's song starts from.
int PushMusicPosition(lua_State *L)
{
	lua_pushnumber(L, static_cast<lua_Number>(Music_Position("level")));
	return 1;
}

const global_t kGlobals[] = {
	{"udmf", PushTruth<&udmf>},
	{"stoppedclock", PushTruth<&stoppedclock>},
	{"netgame", PushTruth<&netgame>},
	{"multiplayer", PushTruth<&multiplayer>},
	{"modeattacking", PushTruth<&modeattacking>},
	{"gamecomplete", PushTruth<&gamecomplete>},
	{"devparm", PushTruth<&devparm>},
	{"menuactive", PushTruth<&menuactive>},
	{"paused", PushTruth<&paused>},
	{"titlemapinaction", PushTruth<&titlemapinaction>},
	{"encoremode", PushTruth<&encoremode>},
	{"franticitems", PushTruth<&franticitems>},
	{"thwompsactive", PushTruth<&thwompsactive>},
	{"modifiedgame",
		[](lua_State *L) {
			// Reads false while savemoddata is set, even when modifiedgame is set too.
			lua_pushboolean(L, modifiedgame && !savemoddata);
			return 1;
		}},
	{"isserver", PushTruth<&server>},
	{"isdedicatedserver", PushTruth<&dedicated>},
	{"replayplayback",
		[](lua_State *L) {
			lua_pushboolean(L, demo.playback != 0);
			return 1;
		}},
	{"gamemap", PushNumber<&gamemap>},
	{"maptol", PushNumber<&maptol>},
	{"splitscreen", PushNumber<&splitscreen>},
	{"marathonmode", PushNumber<&marathonmode>},
	{"bluescore", PushNumber<&bluescore>},
	{"redscore", PushNumber<&redscore>},
	{"skincolor_redteam", PushNumber<&skincolor_redteam>},
	{"skincolor_blueteam", PushNumber<&skincolor_blueteam>},
	{"skincolor_redring", PushNumber<&skincolor_redring>},
	{"skincolor_bluering", PushNumber<&skincolor_bluering>},
	{"invulntics", PushNumber<&invulntics>},
	{"sneakertics", PushNumber<&sneakertics>},
	{"flashingtics", PushNumber<&flashingtics>},
	{"fenroflytics", PushNumber<&fenroflytics>},
	{"underwatertics", PushNumber<&underwatertics>},
	{"spacetimetics", PushNumber<&spacetimetics>},
	{"extralifetics", PushNumber<&extralifetics>},
	{"vespralinktics", PushNumber<&vespralinktics>},
	{"gameovertics", PushNumber<&gameovertics>},
	{"ammoremovaltics", PushNumber<&ammoremovaltics>},
	{"gametype", PushNumber<&gametype>},
	{"leveltime", PushNumber<&leveltime>},
	{"introtime", PushNumber<&introtime>},
	{"starttime", PushNumber<&starttime>},
	{"globalweather", PushNumber<&globalweather>},
	{"mapmusposition", PushMusicPosition},
	{"mapmusrng", PushNumber<&mapmusrng>},
	{"gravity", PushNumber<&gravity>},
	{"gamespeed", PushNumber<&gamespeed>},
	{"wantedcalcdelay", PushNumber<&wantedcalcdelay>},
	{"lastlowestlap", PushNumber<&lastLowestLap>},
	{"spbplace",
		[](lua_State *L) {
			// The conversion to a signed byte makes 255 read as -1 in a script.
			lua_pushnumber(L, static_cast<int8_t>(spbplace));
			return 1;
		}},
	{"mapobjectscale", PushNumber<&mapobjectscale>},
	{"numlaps", PushNumber<&numlaps>},
	{"racecountdown", PushNumber<&racecountdown>},
	{"exitcountdown", PushNumber<&exitcountdown>},
	{"gamestate", PushNumber<&gamestate>},
	{"VERSION",
		[](lua_State *L) {
			// This 2 and the 3 of SUBVERSION are literals apart from the text in VERSIONSTRING, so
			// the three have to be changed together.
			lua_pushnumber(L, 2);
			return 1;
		}},
	{"SUBVERSION",
		[](lua_State *L) {
			lua_pushnumber(L, 3);
			return 1;
		}},
	{"timelimit", PushNumber<&timelimitintics>},
	{"pointlimit", PushNumber<&g_pointlimit>},
	{"curweather", PushNumber<&curWeather>},
	{"gametyperules",
		[](lua_State *L) {
			// The range is tested before the array is indexed. A number outside it, or a slot
			// holding null, gives rules of 0.
			const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
			lua_pushnumber(L, type ? static_cast<lua_Number>(type->rules) : 0);
			return 1;
		}},
	{"replaynumskins",
		[](lua_State *L) {
			lua_pushnumber(L, demo.playback ? demo.numskins : numskins);
			return 1;
		}},
	{"titlemap", PushName<&titlemap>},
	{"bootmap", PushName<&bootmap>},
	{"podiummap", PushName<&podiummap>},
	{"tutorialchallengemap", PushName<&tutorialchallengemap>},
	{"levelskytexture", [](lua_State *L) { return PushString(L, levelskytexture); }},
	{"globallevelskytexture", [](lua_State *L) { return PushString(L, globallevelskytexture); }},
	{"mapmusname",
		[](lua_State *L) {
			// strnlen stops after 6 bytes, so a name that fills all 6 without a terminator is
			// still read within bounds.
			lua_pushlstring(L, Music_Song("level"), strnlen(Music_Song("level"), kTuneNameLength));
			return 1;
		}},
	{"VERSIONSTRING", [](lua_State *L) { return PushString(L, "v2.3"); }},
	{"APPLICATION", [](lua_State *L) { return PushString(L, "Quelvarine"); }},
	{"consoleplayer", PushConsolePlayer},
	{"server", LUA_PushServerPlayer},
};

// Raises a Lua error when the value at index 2 is not a number, so the caller's assignment is not
// reached and the variable keeps its old value. Callers narrow the result to their own type: 65537
// stored in a uint16_t colour becomes 1.
uint32_t CheckedNumber(lua_State *L)
{
	return static_cast<uint32_t>(luaL_checknumber(L, 2));
}

int WriteTuneName(lua_State *L)
{
	std::size_t length = 0;
	const char *name = luaL_checklstring(L, 2, &length);
	if (length > kTuneNameLength)
		return luaL_error(L, "string length out of range (maximum %d characters)", int(kTuneNameLength));
	// A Lua string may hold zero bytes, but Music_Remap gets a bare pointer. Two letters, a zero
	// byte and a third letter have length 4 and strlen 2, so they are refused. An empty string
	// passes both tests.
	if (std::strlen(name) < length)
		return luaL_error(L, "string must not contain embedded zeros!");
	Music_Remap("level", name);
	return 1;
}
} // namespace

int LUA_PushGlobals(lua_State *L, const char *name)
{
	// A result of 0 or more means the name was handled there, so such a name takes precedence over
	// a row of the same name below.
	if (const int pushed = LUA_PushActionGlobal(L, name); pushed >= 0)
		return pushed;
	for (const global_t &global : kGlobals)
		if (std::strcmp(global.name, name) == 0)
			return global.push(L);
	return 0;
}

// Returns 1 when the name was written and 0 when it is not writable. A row in kGlobals gives read
// access alone; a variable scripts may write needs a branch here as well.
int LUA_WriteGlobals(lua_State *L, const char *word)
{
	const std::string_view name(word);
	if (name == "redscore")
		redscore = CheckedNumber(L);
	else if (name == "bluescore")
		bluescore = CheckedNumber(L);
	else if (name == "racecountdown")
		racecountdown = CheckedNumber(L);
	else if (name == "exitcountdown")
		exitcountdown = CheckedNumber(L);
	else if (name == "gravity")
		gravity = static_cast<fixed16_t>(CheckedNumber(L));
	else if (name == "skincolor_redteam")
		skincolor_redteam = static_cast<uint16_t>(CheckedNumber(L));
	else if (name == "skincolor_blueteam")
		skincolor_blueteam = static_cast<uint16_t>(CheckedNumber(L));
	else if (name == "skincolor_redring")
		skincolor_redring = static_cast<uint16_t>(CheckedNumber(L));
	else if (name == "skincolor_bluering")
		skincolor_bluering = static_cast<uint16_t>(CheckedNumber(L));
	else if (name == "mapmusrng")
		mapmusrng = static_cast<uint8_t>(CheckedNumber(L));
	else if (name == "stoppedclock")
		stoppedclock = luaL_checkboolean(L, 2);
	else if (name == "mapmusname")
		return WriteTuneName(L);
	else
		return 0;
	return 1;
}
