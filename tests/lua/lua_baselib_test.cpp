/*
 * Tests the general script functions by running source text and comparing what it prints or
 * returns, from chat output and type lookup to random numbers, fixed-point arithmetic and new
 * gametypes. Many tests walk a table whose rows hold an expression and the value, or part of the
 * error, that it must give. One helper evaluates expressions while a script loads; the other calls
 * a stored function after loading, which is when registrations must be refused. Engine globals
 * such as gamestate and hud_running are set directly to bring on the refusals.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "blua/lauxlib.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "resources/p_mapheader.h"
#include "state/g_state.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "math/m_easing.h"
#include "math/m_fixed.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "playsim/d_player.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_lua_lua_baselib_test
{

using testing::HasSubstr;
using yrvo::test::RunScript;

// The script state is rebuilt for each test, so script globals set by one do not reach another.
// Some counters and flags are kept outside that state and survive a rebuild.
class BaseLibrary : public TestWorld
{
protected:
	BaseLibrary() { LUA_ClearState(); }

	// The expression's value through tostring, or the error it raised.
	std::string Eval(const std::string &expression)
	{
		// select('#', ...) counts nil values as well, so none is lost, and the extra brackets keep
		// just one value of each select. The values pass through tostring and are joined by
		// spaces: "P_RandomChance(0), P_RandomChance(65536)" gives "false true". Only the last
		// call in the list contributes all of its results.
		const std::string output = RunScript("local function all(...) local t = {} for i = 1, select('#', ...) do "
											 "t[i] = tostring((select(i, ...))) end return table.concat(t, ' ') end "
											 "rawset(_G, 'result', all(" +
			expression + "))");
		if (!output.empty())
			return output;
		lua_getglobal(gL, "result");
		std::string value = lua_tostring(gL, -1);
		lua_pop(gL, 1);
		return value;
	}

	// Calls a global function later, as a hook would: outside any script's load.
	std::string CallLater(const char *function)
	{
		return yrvo::test::Captured([&] {
			lua_getglobal(gL, function);
			LUA_Call(gL, 0, 0, 0);
		});
	}
};

TEST_F(BaseLibrary, PrintWritesEachValueOnItsOwnLine)
{
	EXPECT_EQ(RunScript("print()"), "\n");
	EXPECT_EQ(RunScript("print(1, 2)"), "1\n2\n");
	EXPECT_EQ(RunScript("print(nil, true, 'x')"), "nil\ntrue\nx\n");
	const std::string failed = RunScript("local t = setmetatable({}, {__tostring = function() return {} end}) "
										 "print('a', 'b', t)");
	// The values before the failing one are already written, so print sends each out as it goes
	// instead of collecting them first.
	EXPECT_THAT(failed, testing::StartsWith("a\nb"));
	EXPECT_THAT(failed, HasSubstr("'tostring' must return a string to 'print'"));
}

TEST_F(BaseLibrary, StringsJoinWithPlus)
{
	// A numeric string next to a number still adds, as in plain Lua: '1' + 2 is 3, not 12. Joining
	// starts only where an operand cannot be read as a number.
	EXPECT_EQ(Eval("'a' + 1, 1 + 'a', 'x' + 'y', '1' + 2"), "a1 1a xy 3");
	EXPECT_THAT(RunScript("local t = setmetatable({}, {__tostring = function() return {} end}) local s = 'a' + t"),
		HasSubstr("'tostring' must return a string to '__add'"));
}

TEST_F(BaseLibrary, ChatTextIsBoundedByTheChatBuffer)
{
	const std::string fits(255, 'c');
	EXPECT_EQ(RunScript("chatprint('" + fits + "', true)"), fits + "\n");
	EXPECT_THAT(RunScript("chatprint('" + fits + "c')"),
		HasSubstr("String exceeds the 255 characters limit of the chat buffer."));
	EXPECT_EQ(RunScript("chatprint(12)"), "12\n");

	luaL_newmetatable(gL, "PLAYER_T*");
	lua_pop(gL, 1);
	consoleplayer = 0;
	for (int slot : {0, 1})
	{
		LUA_PushUserdata(gL, &players[slot], "PLAYER_T*");
		lua_setfield(gL, LUA_REGISTRYINDEX, slot ? "other" : "me");
	}
	// lua_rawset wants the key below the value, so each name is pushed on top and then moved under
	// its userdata. other lies above me on the stack and is therefore stored first.
	lua_getfield(gL, LUA_REGISTRYINDEX, "me");
	lua_getfield(gL, LUA_REGISTRYINDEX, "other");
	lua_pushstring(gL, "other");
	lua_insert(gL, -2);
	lua_rawset(gL, LUA_GLOBALSINDEX);
	lua_pushstring(gL, "me");
	lua_insert(gL, -2);
	lua_rawset(gL, LUA_GLOBALSINDEX);
	EXPECT_EQ(RunScript("chatprintf(me, 'mine')"), "mine\n");
	// The text has 259 characters, over the limit of 255, yet raises no error: the check for the
	// local player comes before the length check.
	EXPECT_EQ(RunScript("chatprintf(other, '" + fits + "long')"), "") << "another player's text is not shown";
	EXPECT_THAT(RunScript("chatprintf('text only')"), HasSubstr("bad argument #2 to 'chatprintf' (string expected"));
	LUA_InvalidatePlayer(&players[1]);
	EXPECT_THAT(RunScript("chatprintf(other, 'x')"),
		HasSubstr("accessed player_t doesn't exist anymore, please check 'valid' before using player_t."));
}

TEST_F(BaseLibrary, UserdataTypesAndMetatablesByTheirScriptNames)
{
	luaL_newmetatable(gL, "MOBJ_T*");
	lua_pop(gL, 1);
	int record = 0;
	lua_pushstring(gL, "thing");
	LUA_PushUserdata(gL, &record, "MOBJ_T*");
	lua_rawset(gL, LUA_GLOBALSINDEX);
	EXPECT_EQ(Eval("userdataType(thing)"), "mobj_t");
	EXPECT_EQ(Eval("userdataMetatable('mobj_t') == getmetatable(thing)"), "true");
	// The lookup takes the exact script name: the engine's own name, another case or an unknown
	// type gives nil and no error.
	EXPECT_EQ(Eval("userdataMetatable('MOBJ_T*'), userdataMetatable('Mobj_t'), userdataMetatable('nothing_t')"),
		"nil nil nil");
	EXPECT_EQ(Eval("userdataType(io.stdout)"), "unknown");
	EXPECT_THAT(Eval("userdataType(5)"),
		HasSubstr("bad argument #1 to 'userdataType' (userdata expected, got number)"));
}

TEST_F(BaseLibrary, LoadTimeRegistrationsAreRefusedLater)
{
	RunScript("local t = {} registerMetatable(t) registerMetatable({}) rawset(_G, 'mt', t) "
			  "rawset(_G, 'later', function() registerMetatable({}) end) "
			  "rawset(_G, 'laterbanks', function() reserveLuabanks() end)");
	// METATABLES maps both ways: the table is the key to its number, here 1, and the number 2
	// leads back to the second table registered.
	lua_getfield(gL, LUA_REGISTRYINDEX, "METATABLES");
	lua_getglobal(gL, "mt");
	lua_rawget(gL, -2);
	EXPECT_EQ(lua_tonumber(gL, -1), 1);
	lua_rawgeti(gL, -2, 2);
	EXPECT_TRUE(lua_istable(gL, -1));
	lua_settop(gL, 0);
	EXPECT_THAT(CallLater("later"), HasSubstr("This function cannot be called from within a hook or coroutine!"));
	EXPECT_THAT(RunScript("registerMetatable(5)"), HasSubstr("bad argument #1 to 'registerMetatable'"));
	EXPECT_THAT(CallLater("laterbanks"), HasSubstr("luabanks[] cannot be reserved from within a hook or coroutine!"));

	EXPECT_EQ(RunScript("rawset(_G, 'banks', reserveLuabanks())"), "");
	const char *taken = "luabanks[] has already been reserved! Only one savedata-enabled mod at a time may use this "
						"feature.";
	EXPECT_THAT(RunScript("reserveLuabanks()"), HasSubstr(taken));
	LUA_ClearState();
	EXPECT_THAT(RunScript("reserveLuabanks()"), HasSubstr(taken)) << "a rebuilt state does not reserve them again";
	// The metatable numbers go on as well.
	RunScript("local t = {} registerMetatable(t) rawset(_G, 'mt', t)");
	lua_getfield(gL, LUA_REGISTRYINDEX, "METATABLES");
	lua_getglobal(gL, "mt");
	lua_rawget(gL, -2);
	// Numbers 1 and 2 went out before the state was rebuilt and the refused calls used none, so
	// this table gets 3.
	EXPECT_EQ(lua_tonumber(gL, -1), 3);
	lua_settop(gL, 0);
}

TEST_F(BaseLibrary, TheGuardsRefuseInTheirOrder)
{
	// A library function with every guard, as the game's families apply them.
	lua_pushstring(gL, "guarded");
	lua_pushcfunction(gL, [](lua_State *L) {
		LUA_GuardHudAndCmd(L);
		LUA_GuardLevel(L);
		LUA_CheckRecord(L, 1, "PLAYER_T*");
		LUA_GuardMobjType(L, static_cast<uint32_t>(luaL_checknumber(L, 2)));
		return 0;
	});
	lua_rawset(gL, LUA_GLOBALSINDEX);
	luaL_newmetatable(gL, "PLAYER_T*");
	lua_pop(gL, 1);
	lua_pushstring(gL, "gone");
	LUA_PushUserdata(gL, &players[5], "PLAYER_T*");
	lua_rawset(gL, LUA_GLOBALSINDEX);
	LUA_InvalidatePlayer(&players[5]);
	// Several reasons for refusal now hold at once: HUD code, no level, a dead player record and a
	// bad type number. The steps below take away the foremost one in turn, with the command flag
	// raised as the HUD flag drops, and the message that comes up next shows the order of the
	// guards.
	gamestate = GS_TITLESCREEN;
	hud_running = 1;
	EXPECT_THAT(RunScript("guarded(gone, -1)"), HasSubstr("HUD rendering code should not call this function!"));
	hud_running = 0;
	hook_cmd_running = 1;
	EXPECT_THAT(RunScript("guarded(gone, -1)"), HasSubstr("CMD building code should not call this function!"));
	hook_cmd_running = 0;
	EXPECT_THAT(RunScript("guarded(gone, -1)"), HasSubstr("This can only be used in a level!"));
	gamestate = GS_LEVEL;
	EXPECT_THAT(RunScript("guarded(gone, -1)"), HasSubstr("accessed player_t doesn't exist anymore"));
	lua_pushstring(gL, "here");
	LUA_PushUserdata(gL, &players[6], "PLAYER_T*");
	lua_rawset(gL, LUA_GLOBALSINDEX);
	EXPECT_THAT(RunScript("guarded(here, -1)"),
		HasSubstr("mobj type -1 out of range (0 - " + std::to_string(NUMMOBJTYPES - 1) + ")"));
	EXPECT_THAT(RunScript("guarded(5, 1)"), HasSubstr("bad argument #1 to 'guarded' (PLAYER_T* expected, got number)"));
}

TEST_F(BaseLibrary, RandomNumbersComeFromTheFirstSynchronisedStream)
{
	struct range_case
	{
		const char *call;
		int32_t low, high;
	};
	// The bounds of P_RandomRange are inclusive and may come in reverse: 10 and 1 give 1 to 10.
	// P_RandomKey leaves its argument out, so 7 gives 0 to 6. P_RandomByte stops at 254, and
	// P_SignedRandom covers the same 255 values shifted down by 128.
	const range_case cases[] = {
		{"P_RandomRange(5, 5)", 5, 5},
		{"P_RandomRange(-3, 3)", -3, 3},
		{"P_RandomRange(10, 1)", 1, 10},
		{"P_RandomKey(1)", 0, 0},
		{"P_RandomKey(7)", 0, 6},
		{"P_RandomByte()", 0, 254},
		{"P_SignedRandom()", -128, 126},
		{"P_RandomFixed()", 0, 65535},
	};
	for (const range_case &c : cases)
	{
		SCOPED_TRACE(c.call);
		std::set<int32_t> seen;
		for (int i = 0; i < 400; i++)
		{
			// Reset before each draw, so the 2 found afterwards was written by this call. A range
			// of one value, such as P_RandomRange(5, 5), must draw too.
			demo_writerng = 0;
			const uint32_t before = P_GetRandSeed(0);
			const int32_t value = std::stoi(Eval(c.call));
			EXPECT_NE(P_GetRandSeed(0), before) << "every draw advances the stream";
			EXPECT_EQ(demo_writerng, 2);
			EXPECT_GE(value, c.low);
			EXPECT_LE(value, c.high);
			seen.insert(value);
		}
		// The narrow ranges hold ten values at most, so 400 draws are all but sure to hit each
		// one; the wide ranges are only checked against their bounds.
		if (c.high - c.low < 20)
		{
			EXPECT_EQ(seen.size(), std::size_t(c.high - c.low + 1)) << "both ends are reached";
		}
	}
	EXPECT_EQ(Eval("P_RandomChance(0), P_RandomChance(-5), P_RandomChance(65536)"), "false false true");

	// The same numbers as the game's own draws from the stream.
	P_SetRandSeed(0, 0x1234567);
	const int32_t expected = P_RandomRange(0, -50, 50);
	P_SetRandSeed(0, 0x1234567);
	EXPECT_EQ(Eval("P_RandomRange(-50, 50)"), std::to_string(expected));

	// No count draws nothing; the whole 32-bit range draws one full value.
	const uint32_t seed = P_GetRandSeed(0);
	demo_writerng = 0;
	EXPECT_EQ(Eval("P_RandomKey(0)"), "0");
	EXPECT_EQ(P_GetRandSeed(0), seed);
	EXPECT_EQ(demo_writerng, 0);
	// This range holds 4294967296 values, a count that wraps to 0 in 32 bits and could be taken
	// for the empty range above. The peeked value must come back whole, read as a signed number.
	const uint32_t next = P_RandomPeek(0);
	EXPECT_EQ(Eval("P_RandomRange(-2147483648, 2147483647)"), std::to_string(static_cast<int32_t>(next)));
}

TEST_F(BaseLibrary, RandomNumbersAreRefusedToHudAndCommandCode)
{
	// A refused call must leave the seed alone, since HUD and command code need not run alike on
	// all machines while the stream has to stay the same on them.
	const uint32_t seed = P_GetRandSeed(0);
	hud_running = 1;
	EXPECT_THAT(RunScript("P_RandomByte()"), HasSubstr("HUD rendering code should not call this function!"));
	hud_running = 0;
	hook_cmd_running = 1;
	EXPECT_THAT(RunScript("P_RandomChance(1)"), HasSubstr("CMD building code should not call this function!"));
	hook_cmd_running = 0;
	EXPECT_EQ(P_GetRandSeed(0), seed);
	EXPECT_THAT(RunScript("P_RandomKey()"),
		HasSubstr("bad argument #1 to 'P_RandomKey' (number expected, got no value)"));
}

TEST_F(BaseLibrary, ArithmeticIsTheGamesOwn)
{
	struct math_case
	{
		std::string expression;
		std::string value; // or a part of the error
	};
	// Fixed-point numbers count 65536 to the unit: 1.0 / 2.0 gives 0.5, which is 32768. A FixedDiv
	// result that does not fit stops at the 32-bit limit. For -98304, or -1.5, floor gives -2.0
	// and trunc -1.0; FixedRound takes 1.25 to 2.0 and -1.25 to -2.0. 2147418112 is the largest
	// whole number, so one above it goes to 2147483647. An easing function given one value after
	// the time takes it as the end and starts from 0, so halfway to 100 is 50; between 100 and 200
	// it is 150.
	const math_case cases[] = {
		{"FixedDiv(65536, 131072)", "32768"},
		{"FixedDiv(2147483647, 1), FixedDiv(-2147483647, 1)", "2147483647 -2147483648"},
		{"FixedDiv(65536, 0)", "divide by zero"},
		{"FixedFloor(-65536), FixedFloor(-98304), FixedTrunc(-98304)", "-65536 -131072 -65536"},
		{"FixedCeil(98304), FixedRound(81920), FixedRound(-81920)", "131072 131072 -131072"},
		{"FixedCeil(2147418112), FixedRound(2147418112)", "2147418112 2147418112"},
		{"FixedCeil(2147418113), FixedRound(2147418113)", "2147483647 2147483647"},
		{"FixedFloor(-2147483648), FixedTrunc(98304)", "-2147483648 65536"},
		{"abs(-2147483648), abs(-5), min(3, -3), max(3, -3)", "-2147483648 5 -3 3"},
		{"FixedMul(3 * FRACUNIT, FRACUNIT / 2), fixmul(-1, 1), FixedInt(-65537)", "98304 -1 -2"},
		{"FixedSqrt(4 * FRACUNIT), FixedHypot(3 * FRACUNIT, 4 * FRACUNIT)",
			"131072 " + std::to_string(FixedHypot(3 * FRACUNIT, 4 * FRACUNIT))},
		{"FixedSqrt(-1)", "square root domain error"},
		{"sin(ANGLE_90), cos(0), tan(0) == " + std::to_string(finetangent[2048]), "65536 65536 true"},
		{"acos(FRACUNIT), asin(0), InvAngle(ANGLE_90)", "0 0 -1073741824"},
		{"FixedAngle(90 * FRACUNIT) == ANGLE_90, AngleFixed(ANGLE_180)", "true 11796480"},
		{"GetSecSpecial(0x1234, 2), GetSecSpecial(0x12345678, 0)", "3 1"},
		{"All7Emeralds(127), All7Emeralds(63)", "true false"},
		{"ColorOpposite(0)", "skincolor 0 out of range (1 - " + std::to_string(numskincolors - 1) + ")."},
		{"FixedMul('x', 1)", "bad argument #1 to 'FixedMul' (number expected, got string)"},
		{"ease.linear(32768), ease.linear(32768, 100), ease.linear(32768, 100, 200)",
			std::to_string(Easing_Linear(32768, 0, 65536)) + " 50 150"},
		{"ease.inback(32768, 0, 65536, nil) == ease.inback(32768)", "true"},
		{"ease.inback(32768, nil, nil, 3 * FRACUNIT)",
			std::to_string(Easing_InBackParameterized(32768, 0, 65536, 3 * FRACUNIT))},
		{"ease.outquad(16384)", std::to_string(Easing_OutQuad(16384, 0, 65536))},
		{"ease.linear(1, nil, 2)", "bad argument #2 to 'linear' (number expected, got nil)"},
	};
	for (const math_case &c : cases)
	{
		SCOPED_TRACE(c.expression);
		EXPECT_THAT(Eval(c.expression), HasSubstr(c.value));
	}
	EXPECT_EQ(Eval("ColorOpposite(1)"),
		std::to_string(skincolors[1].invcolor) + " " + std::to_string(skincolors[1].invshade));
}

TEST_F(BaseLibrary, GameFlowFunctionsCheckTheirMapsAndPlayers)
{
	struct flow_case
	{
		std::string expression;
		std::string value; // or a part of the error
	};
	gamestate = GS_TITLESCREEN;
	// A second has 35 tics, so 126000 tics are 3600 seconds or one hour. The minutes are those
	// past the full hour, 0, unless the second argument asks for the total, 60. Fractions are
	// dropped: 34 tics are 97.14 hundredths, given as 97.
	const flow_case cases[] = {
		{"G_TicsToMinutes(126000), G_TicsToMinutes(126000, true), G_TicsToHours(126000)", "0 60 1"},
		{"G_TicsToSeconds(70), G_TicsToCentiseconds(34), G_TicsToMilliseconds(7)", "2 97 200"},
		{"G_BuildMapName()", "G_BuildMapName can only be used without a parameter while in a level."},
		{"G_BuildMapName(0), G_BuildMapName(99)", "nil nil"},
		{"G_BuildMapTitle(0)", "map ID 0 out of range (1 - " + std::to_string(nummapheaders) + ")"},
		{"G_DoReborn(16)", "This can only be used in a level!"},
		{"G_GametypeUsesLives()", "This can only be used in a level!"},
		{"G_SetCustomExitVars(1)", "This can only be used in a level!"},
		{"type(getTimeMicros())", "number"},
	};
	for (const flow_case &c : cases)
	{
		SCOPED_TRACE(c.expression);
		EXPECT_THAT(Eval(c.expression), HasSubstr(c.value));
	}
	gamestate = GS_LEVEL;
	// The same call was refused for the missing level above; in a level its player number is
	// checked.
	EXPECT_THAT(Eval("G_DoReborn(16)"), HasSubstr("playernum 16 out of range (0 - 15)"));
	EXPECT_THAT(Eval("G_DoReborn(-1)"), HasSubstr("playernum -1 out of range (0 - 15)"));
	// A next map must be one the game has loaded, or one of the round's own ends.
	nextmapoverride = 5;
	skipstats = 1;
	EXPECT_EQ(Eval("G_SetCustomExitVars()"), "");
	EXPECT_EQ(nextmapoverride, 0);
	EXPECT_EQ(skipstats, 0);
	EXPECT_THAT(Eval("G_SetCustomExitVars(500)"), HasSubstr("map ID 500 names no loaded map"));
	EXPECT_EQ(Eval("G_SetCustomExitVars(" + std::to_string(NEXTMAP_TITLE + 1) + ", 2)"), "");
	EXPECT_EQ(nextmapoverride, NEXTMAP_TITLE + 1);
	EXPECT_EQ(skipstats, 2);
	hud_running = 1;
	EXPECT_THAT(Eval("G_ExitLevel()"), HasSubstr("HUD rendering code should not call this function!"));
	hud_running = 0;
}

TEST_F(BaseLibrary, ScriptsAddGametypesOfTheirOwn)
{
	struct gametype_case
	{
		std::string table;
		std::string error; // empty when it is added
		// Both are null in rows that must fail; a null constant alone skips that comparison.
		const char *name, *constant;
		int8_t speed;
	};
	const std::string longest(31, 'n');
	// The name is the first list entry or a name key in upper or lower case. The constant is GT_
	// and the name in capitals without blanks and marks, so 'Tag Race' and 'tag race' share
	// GT_TAGRACE; only the identical name is refused as taken. The speed is cut to 8 bits first,
	// so 258 becomes 2, while 3 and -2 lie outside the accepted values and become -1.
	const gametype_case cases[] = {
		{"{'Tag Race', 'tagrace', rules = 3, typeoflevel = 1}", "", "Tag Race", "GT_TAGRACE", -1},
		{"{name = 'Team Tag!'}", "", "Team Tag!", "GT_TEAMTAG", -1},
		{"{NAME = 'Speedy', speed = 258, ['5'] = 2}", "", "Speedy", "GT_SPEEDY", 2},
		{"{name = 'Slow', speed = 3}", "", "Slow", "GT_SLOW", -1},
		{"{name = 'Slower', speed = -2}", "", "Slower", "GT_SLOWER", -1},
		{"{name = 'tag race'}", "", "tag race", "GT_TAGRACE", -1},
		{"{name = '" + longest + "'}", "", longest.c_str(), nullptr, -1},
		{"{name = '" + longest + "x'}", "name must be 31 long at most", nullptr, nullptr, 0},
		{"{name = 'Tag Race'}", "Custom gametype \"Tag Race\"'s name is already in use", nullptr, nullptr, 0},
		{"{rules = 1}", "Custom gametype must have a name", nullptr, nullptr, 0},
		{"{name = 'Bad', rules = 'many'}",
			"bad value for 'rules' in table passed to 'G_AddGametype' (number expected, got string)", nullptr, nullptr,
			0},
		{"{name = {}}", "bad value for 'name' in table passed to 'G_AddGametype' (string expected, got table)", nullptr,
			nullptr, 0},
	};
	for (const gametype_case &c : cases)
	{
		SCOPED_TRACE(c.table);
		const int16_t before = numgametypes;
		const std::string output = RunScript("G_AddGametype(" + c.table + ")");
		if (!c.error.empty())
		{
			EXPECT_THAT(output, HasSubstr(c.error));
			EXPECT_EQ(numgametypes, before);
			continue;
		}
		ASSERT_EQ(numgametypes, before + 1) << output;
		const gametypedef_t *added = gametypes[before];
		EXPECT_EQ(output, std::string("Added gametype ") + c.name + "\n");
		EXPECT_STREQ(added->name, c.name);
		if (c.constant)
		{
			EXPECT_STREQ(added->constant, c.constant);
		}
		EXPECT_EQ(added->speed, c.speed);
	}
	// Five from the end is Speedy: four more gametypes were added after it, and another passing
	// row there would shift this index.
	EXPECT_EQ(gametypes[numgametypes - 5]->intermission, 2) << "the key \"5\" is the intermission kind";
	{
		// A full table ends a start-up file's loading; a script added in a game only fails.
		const yrvo::test::Scoped<int16_t> full(numgametypes, static_cast<int16_t>(MAXGAMETYPES));
		// numgametypes is held at its maximum only inside this block, so the table looks full
		// without being filled.
		EXPECT_THAT(RunScript("G_AddGametype({name = 'Overflow'})"),
			HasSubstr("Out of Gametype Freeslots while allocating \"Overflow\"\nLoad less addons to fix this."));
	}
	RunScript("rawset(_G, 'later', function() G_AddGametype({name = 'Late'}) end)");
	EXPECT_THAT(CallLater("later"), HasSubstr("This function cannot be called from within a hook or coroutine!"));
}

} // namespace unity_lua_lua_baselib_test
