/*
 * Checks the Lua host: loading scripts from archives, stopping and reporting those that fail,
 * linking global names to game variables, and tying script handles to engine records. The first
 * fixture runs scripts and looks at their output or at the value of an expression. The second
 * builds an empty state and works on the Lua stack directly, keeping handles in the registry so
 * that they can be compared after a record goes away. All of it shares the one global state gL, so
 * many tests end by checking that the stack is empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "audio/music.h"
#include "blua/lauxlib.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/info_maincfg.h"
#include "resources/deh_lua.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "fixtures/archive_builder.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "support/test_world.h"
#include "test_args.h"
#include "world/p_setup.h"

namespace unity_lua_lua_host_test
{

using testing::HasSubstr;
using testing::Not;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::ToBytes;
using yrvo::fixtures::WadBuilder;
using yrvo::test::RunScript;

// Evaluates Lua expressions for the tests through a script global. An expression that raises an
// error leaves the value of the one before in place.
class ScriptHost : public TestWorld
{
protected:
	// The text's value as the script's "return" gives it, as a string.
	std::string Value(const std::string &expression)
	{
		// tostring turns nil and booleans into text, so they can be told from a missing result,
		// which reads as "(none)".
		RunScript("rawset(_G, 'result', tostring(" + expression + "))");
		lua_getglobal(gL, "result");
		const char *text = lua_tostring(gL, -1);
		// The copy comes before the pop: Lua owns the text and may collect it once it is off the
		// stack.
		std::string value = text ? text : "(none)";
		lua_pop(gL, 1);
		return value;
	}
};

TEST_F(ScriptHost, ScriptFilesPrintTheirLinesAfterTheLoadingLines)
{
	std::string output;
	// INT16_MAX is the failure result of adding an archive.
	ASSERT_NE(AddArchive("hello.lua", ToBytes("print('hello') print('world', 2)"), &output), INT16_MAX);
	// print puts each of its arguments on a line of its own, hence "world" and "2" on two lines.
	const std::string expected = "Loading Lua script from " + scratch_.file("hello.lua") +
		"\nPardon me while I initialize the Lua scripting interface...\nhello\nworld\n2\n";
	EXPECT_THAT(output, HasSubstr(expected));
	EXPECT_TRUE(modifiedgame);

	// A second file uses the same state: no second initialisation.
	ASSERT_NE(AddArchive("again.lua", ToBytes("print('again')"), &output), INT16_MAX);
	// The greeting belongs to building the state, so its absence shows that the first file's state
	// was used again.
	EXPECT_THAT(output, Not(HasSubstr("Pardon me")));
	EXPECT_THAT(output, HasSubstr("again\n"));
}

TEST_F(ScriptHost, NoLuaLoadsNothingAndBuildsNoState)
{
	// The archive itself is still added; only its script is passed over.
	const ScopedArgs args{"quelvarine", "-nolua"};
	std::string output;
	ASSERT_NE(AddArchive("hello.lua", ToBytes("print('hello')"), &output), INT16_MAX);
	EXPECT_THAT(output, Not(HasSubstr("Loading Lua script")));
	EXPECT_THAT(output, Not(HasSubstr("hello\n")));
	EXPECT_EQ(gL, nullptr);
}

TEST_F(ScriptHost, FailingScriptsAreReportedAndTheNextOneStillLoads)
{
	// Messages name a script as archive path, bar, lump name and line, so the full path is needed
	// below.
	const std::string wad = scratch_.file("bad.wad");
	std::string output;
	ASSERT_NE(AddArchive("bad.wad",
				  WadBuilder()
					  .Lump("LUA_SYN", "print('before'\n")
					  .Lump("LUA_RUN", "print('kept') local t = nil\nlocal x = t.field")
					  .Lump("LUA_OK", "print('loaded')")
					  .Build(),
				  &output),
		INT16_MAX);
	// A compile error has its position only; a run error its traceback.
	EXPECT_THAT(output, HasSubstr(wad + "|LUA_SYN:2: ')' expected (to close '(' at line 1) near '<eof>'\n"));
	// The first lump does not compile, so not even its first statement runs. The second compiles
	// and prints "kept" before its second line fails.
	EXPECT_THAT(output, Not(HasSubstr("before")));
	EXPECT_THAT(output, HasSubstr("kept\n"));
	EXPECT_THAT(output,
		HasSubstr(wad + "|LUA_RUN:2: attempt to index local 't' (a nil value)\nstack traceback:\n    " + wad +
			"|LUA_RUN:2: in main chunk"));
	EXPECT_THAT(output, HasSubstr("loaded\n"));
	// A failed load must unwind like a good one: nothing left on the stack and the loading counter
	// back at 0.
	EXPECT_EQ(lua_gettop(gL), 0);
	EXPECT_EQ(lua_lumploading, 0);
}

// Scripts come from servers: nothing they do may end the game or outlast their budget.
TEST_F(ScriptHost, HostileScriptsErrorAndTheGameGoesOn)
{
	struct hostile_case
	{
		const char *script;
		const char *message;
	};
	// The budget error is not one a script can hold back: pcall inside a loop does not keep it
	// running, and a coroutine gets no budget of its own. In the string case each entry is a new
	// string of about a million bytes, so 1,000 of them ask for about a gigabyte.
	const hostile_case cases[] = {
		{"while 1 do end", "script took too long"},
		{"local function f() return f() + 1 end f()", "stack overflow"},
		{"local s = 'x' while 1 do s = s .. s end", "not enough memory"},
		{"local t = {} for i = 1, 100000000 do t[i] = i end", "not enough memory"},
		{"while 1 do pcall(function() while 1 do end end) end", "script took too long"},
		{"local c = coroutine.wrap(function() while 1 do end end) c()", "script took too long"},
		{"string.rep('x', 100000000)", "script took too long"}, // library loops count too
		{"local s = string.rep('x', 1000000) local t = {} for i = 1, 1000 do t[i] = s .. i end", "not enough memory"},
		{"error(setmetatable({}, {__tostring = function() while 1 do end end}))", "(error object is not a string)"},
		{"dofile('missing.lua')", "dofile() only works with PK3 files"},
		{"local p = newproxy(true) getmetatable(p).__gc = function() while 1 do end end",
			"attempt to call global 'newproxy' (a nil value)"},
		{"setmetatable(_G, nil)", "cannot change a protected metatable"},
	};
	// All cases run in the same state, one after the other, so anything a case leaves behind would
	// show in the next.
	for (const hostile_case &c : cases)
	{
		SCOPED_TRACE(c.script);
		const std::string output = RunScript(c.script);
		EXPECT_THAT(output, HasSubstr(c.message));
		ASSERT_NE(gL, nullptr);
		EXPECT_EQ(lua_gettop(gL), 0);
		EXPECT_EQ(lua_lumploading, 0);
	}
	// The state still works after all of them, with a fresh budget.
	EXPECT_EQ(RunScript("local n = 0 for i = 1, 1000000 do n = n + 1 end print(n)"), "1000000\n");
}

TEST_F(ScriptHost, TheBudgetStopsEveryMachineAtTheSameInstruction)
{
	// The count is stored on every round, so it is still readable after the script has been
	// stopped.
	const std::string loop = "local n = 0 while 1 do n = n + 1 rawset(_G, 'count', n) end";
	RunScript(loop);
	lua_getglobal(gL, "count");
	const lua_Number first = lua_tonumber(gL, -1);
	lua_pop(gL, 1);
	RunScript(loop);
	lua_getglobal(gL, "count");
	EXPECT_EQ(lua_tonumber(gL, -1), first);
	// Without this, two runs that stopped at once would also count as equal.
	EXPECT_GT(first, 100000);
	lua_pop(gL, 1);
}

TEST_F(ScriptHost, TracebacksShowElevenLevelsThenTheLastTen)
{
	// depth(n) recurses n times before the error; error itself is level 1.
	const auto trace = [&](int levels) {
		// depth(n) makes n + 1 calls, and error and the main chunk add two more levels. For 11
		// levels the script calls depth(8), which gives 9 + 2 = 11. The inner call is not
		// returned, so it is no tail call and every level keeps its frame.
		const std::string script = "local function depth(n) if n == 0 then error('deep') end depth(n - 1) end depth(" +
			std::to_string(levels - 3) + ")";
		const std::string output = RunScript(script);
		const std::size_t start = output.find("stack traceback:");
		return output.substr(start);
	};
	const auto count = [](const std::string &text, const std::string &what) {
		std::size_t n = 0;
		for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
			n++;
		return n;
	};
	// levels: error, (levels - 2) calls of depth, the main chunk
	for (int levels : {11, 12, 22})
	{
		// Up to 22 levels everything is shown, one indented line for each level.
		SCOPED_TRACE(levels);
		const std::string text = trace(levels);
		EXPECT_EQ(count(text, "\n    "), std::size_t(levels));
		EXPECT_EQ(count(text, "\n    ..."), 0u);
	}
	// At 23 levels the middle is cut: 11 first and 10 last levels are printed, so two are replaced
	// by the "..." line.
	const std::string text = trace(23);
	EXPECT_EQ(count(text, "\n    ..."), 1u);
	// The "..." line has the same indent and is counted too, hence the 1 in the middle.
	EXPECT_EQ(count(text, "\n    "), 11u + 1u + 10u);
	EXPECT_THAT(text, HasSubstr("\n    [C]: in function 'error'\n    test.lua:1: in function 'depth'"));
	EXPECT_THAT(text, testing::EndsWith("test.lua:1: in main chunk\n"));
}

TEST_F(ScriptHost, GlobalsReadTheGamesVariablesAndConstants)
{
	leveltime = 1234;
	// A negative map number shows that the sign survives the way into Lua; 200 below shows that a
	// value above 127 is not taken for a negative byte.
	gamemap = -2;
	mapmusrng = 200;
	Music_Remap("level", "RACE01");
	Music_Seek("level", 30000);
	EXPECT_EQ(Value("leveltime"), "1234");
	EXPECT_EQ(Value("mapmusposition"), "30000") << "where the level's song starts";
	EXPECT_EQ(Value("gamemap"), "-2");
	EXPECT_EQ(Value("mapmusrng"), "200");
	EXPECT_EQ(Value("mapmusname"), "RACE01");
	EXPECT_EQ(Value("APPLICATION"), "Quelvarine");
	EXPECT_EQ(Value("VERSION .. '.' .. SUBVERSION"), "2.3");
	EXPECT_EQ(Value("multiplayer"), "false");
	EXPECT_EQ(Value("FRACUNIT"), "65536");
	EXPECT_EQ(Value("nosuchname"), "nil");
	EXPECT_EQ(Value("Leveltime"), "nil") << "names are compared whole and with their case";
	// A script's own global of the same name wins.
	RunScript("rawset(_G, 'leveltime', 'mine')");
	// Lua asks the fallback for missing names only when the global table has no entry, so the
	// script's entry hides the game's variable.
	EXPECT_EQ(Value("leveltime"), "mine");
}

TEST_F(ScriptHost, ConsolePlayerIsNilUntilThisMachineIsInTheGame)
{
	addedtogame = false;
	EXPECT_EQ(Value("consoleplayer"), "nil");
	addedtogame = true;
	consoleplayer = 0;
	playeringame[0] = 1;
	// Registers the metatable that the handle is given by name; the call also leaves it on the
	// stack, hence the pop.
	luaL_newmetatable(gL, "PLAYER_T*");
	lua_pop(gL, 1);
	LUA_PushUserdata(gL, &players[0], "PLAYER_T*");
	lua_pushstring(gL, "first");
	// The handle was pushed before its name, but lua_rawset wants the key below the value, so the
	// two change places. The raw write also passes by the check on new globals.
	lua_insert(gL, -2);
	lua_rawset(gL, LUA_GLOBALSINDEX);
	// The comparison holds because both names give the handle of the same player record.
	EXPECT_EQ(Value("consoleplayer == first"), "true");
	// The slot alone decides here: addedtogame and consoleplayer are still set, yet the name reads
	// nil.
	playeringame[0] = 0;
	EXPECT_EQ(Value("consoleplayer"), "nil");
}

TEST_F(ScriptHost, WritesToGlobalsAreCheckedAndNewOnesRefused)
{
	struct write_case
	{
		const char *script;
		const char *error; // a part of the message; none when it is allowed
	};
	// A key that is no string is named by its type in the message. leveltime can be read but not
	// written, so it is refused like an unknown name. The last case passes because rawset has
	// already made the entry, and Lua checks only writes to missing ones.
	const write_case cases[] = {
		{"myvar = 1", "Implicit global 'myvar' prevented. Create a local variable instead."},
		{"_G[{}] = 1", "Implicit global 'table' prevented."},
		{"_G[true] = 1", "Implicit global 'boolean' prevented."},
		{"leveltime = 5", "Implicit global 'leveltime' prevented."},
		{"mapmusname = 'SEVENCH'", "string length out of range (maximum 6 characters)"},
		{"mapmusname = 'AB\\0C'", "string must not contain embedded zeros!"},
		{"mapmusname = 'AB'", nullptr},
		{"stoppedclock = 1", "bad argument #2 to '?' (boolean expected, got number)"},
		{"stoppedclock = true", nullptr},
		{"gravity = 'x'", "bad argument #2"},
		{"gravity = 1234", nullptr},
		{"skincolor_redteam = 65537", nullptr},
		{"mapmusrng = 258", nullptr},
		{"redscore = 7", nullptr},
		{"bluescore = redscore + 2", nullptr},
		{"local ok = 1", nullptr},
		{"rawset(_G, 'mine', 1) mine = 2", nullptr},
	};
	// A known song beforehand, so that the name found after the loop must come from the one
	// allowed write.
	Music_Remap("level", "LONGER");
	for (const write_case &c : cases)
	{
		SCOPED_TRACE(c.script);
		const std::string output = RunScript(c.script);
		if (c.error)
			EXPECT_THAT(output, HasSubstr(c.error));
		else
			EXPECT_EQ(output, "");
	}
	EXPECT_STREQ(Music_Song("level"), "AB");
	EXPECT_TRUE(stoppedclock);
	EXPECT_EQ(gravity, 1234);
	// Numbers too large for the variable keep their low bits: 65537 - 65536 = 1, and for mapmusrng
	// 258 - 256 = 2.
	EXPECT_EQ(skincolor_redteam, 1);
	EXPECT_EQ(mapmusrng, 2);
	EXPECT_EQ(redscore, 7u) << "the team scores are the game's";
	EXPECT_EQ(bluescore, 9u);
}

TEST_F(ScriptHost, ActionFunctionsGoToTheActionTable)
{
	const int32_t builtin = LUA_GetActionNumByName("A_LOOK");
	// Bounds the number before it is used as an index into actionsoverridden below.
	ASSERT_LT(builtin, NUMOVERRIDABLEACTIONS);
	// Only functions with the prefix go to the action table, whatever the case of the name. The
	// number takes the ordinary path and is refused as a new global.
	EXPECT_THAT(RunScript("function A_MyAction() end function a_look() end A_NotAFunction = 1"),
		HasSubstr("WARNING: test.lua:1: Implicit global 'A_NotAFunction' prevented. Create a local variable instead.\n"
				  "stack traceback:\n    [C]: ?\n    test.lua:1: in main chunk\n"));
	lua_getfield(gL, LUA_REGISTRYINDEX, "MOBJ_ACTION");
	// Names are stored in upper case. After this push the table is one place lower, so the next
	// lookup uses -2.
	lua_getfield(gL, -1, "A_MYACTION");
	EXPECT_TRUE(lua_isfunction(gL, -1));
	lua_getfield(gL, -2, "A_LOOK");
	EXPECT_TRUE(lua_isfunction(gL, -1));
	lua_settop(gL, 0);
	// Defining a_look replaced a built-in action, and this flag tells the engine to call the
	// script's version.
	EXPECT_EQ(actionsoverridden[builtin], 1);
	EXPECT_EQ(Value("rawget(_G, 'A_MyAction')"), "nil") << "the global table itself is not changed";
	EXPECT_EQ(Value("type(A_MyAction)"), "function") << "the name reads the action table";
}

TEST_F(ScriptHost, DofileRunsScriptsOfTheLastArchiveAndKeepsTheirResults)
{
	std::string output;
	// Init.lua runs as the archive loads and finds util.lua under Lua/. Both returned values
	// arrive: 20 + 22 = 42.
	ASSERT_NE(AddArchive("mod.pk3",
				  Pk3Builder()
					  .File("Init.lua", "local a, b = dofile('util.lua') print(a + b)")
					  .File("Lua/util.lua", "return 20, 22")
					  .File("Lua/bad.lua", "error('from the helper')")
					  .Build(),
				  &output),
		INT16_MAX);
	EXPECT_THAT(output, HasSubstr("42\n"));
	// The archive is still searched after its loading has ended, and the message gives the full
	// name that was looked for.
	EXPECT_THAT(RunScript("dofile('nothing.lua')"), HasSubstr("can't find script 'Lua/nothing.lua'"));
	const std::string failed = RunScript("dofile('bad.lua')");
	// The error is placed in the helper file, not in the script that called it.
	EXPECT_THAT(failed, HasSubstr("mod.pk3|Lua/bad.lua:1: from the helper"));
	EXPECT_EQ(lua_lumploading, 0);
}

// A state built on demand: the handles below need no script.
class RecordHandles : public TestWorld
{
protected:
	RecordHandles()
	{
		// The metatable must exist before handles of its type are pushed; lua_settop then clears
		// what creating it left behind.
		LUA_ClearState();
		luaL_newmetatable(gL, "MOBJ_T*");
		lua_settop(gL, 0);
	}

	// Pushes the address's handle and keeps it in the registry under the name.
	int Keep(void *address, const char *name)
	{
		// The result is 0 for a null address, 1 for a new handle and 2 when the record already had
		// one.
		const int result = LUA_PushUserdata(gL, address, "MOBJ_T*");
		// Pops the handle, and the registry's reference keeps it from being collected.
		lua_setfield(gL, LUA_REGISTRYINDEX, name);
		return result;
	}
	void *Held(const char *name)
	{
		lua_getfield(gL, LUA_REGISTRYINDEX, name);
		// A handle is a block that holds the record's address; emptying it sets that address to
		// null while the handle itself lives on.
		void *address = *static_cast<void **>(lua_touserdata(gL, -1));
		lua_pop(gL, 1);
		return address;
	}
	bool Same(const char *a, const char *b)
	{
		lua_getfield(gL, LUA_REGISTRYINDEX, a);
		lua_getfield(gL, LUA_REGISTRYINDEX, b);
		// Compares the two handles themselves, so two handles with the same address inside would
		// still differ.
		const bool same = lua_rawequal(gL, -1, -2);
		lua_pop(gL, 2);
		return same;
	}
};

TEST_F(RecordHandles, OneHandleARecordUntilItGoesAway)
{
	void *block = Z_Malloc(64, ZT_STATIC, nullptr);
	EXPECT_EQ(LUA_PushUserdata(gL, nullptr, "MOBJ_T*"), 0);
	EXPECT_TRUE(lua_isnil(gL, -1));
	lua_pop(gL, 1);
	EXPECT_EQ(Keep(block, "first"), 1);
	EXPECT_EQ(Keep(block, "second"), 2);
	EXPECT_TRUE(Same("first", "second"));
	// A script field of the record, kept under its address.
	lua_getfield(gL, LUA_REGISTRYINDEX, "LUA_VARS");
	// A light userdata is just the address as a key. With the key and the new table pushed,
	// LUA_VARS is at -3.
	lua_pushlightuserdata(gL, block);
	lua_newtable(gL);
	lua_rawset(gL, -3);
	lua_pop(gL, 1);

	Z_Free(block);
	EXPECT_EQ(Held("first"), nullptr) << "the zone's free empties the handle";
	lua_getfield(gL, LUA_REGISTRYINDEX, "LUA_VARS");
	// Lua does not follow a light userdata, so the address still works as a key after the free.
	lua_pushlightuserdata(gL, block);
	lua_rawget(gL, -2);
	EXPECT_TRUE(lua_isnil(gL, -1)) << "and drops its script fields";
	lua_pop(gL, 2);
	// The same address again is a new record with a new handle.
	EXPECT_EQ(Keep(block, "third"), 1);
	// "first" is still in the registry, empty, so the new record cannot have been given the old
	// handle back.
	EXPECT_FALSE(Same("first", "third"));
	EXPECT_EQ(Held("third"), block);
	EXPECT_EQ(lua_gettop(gL), 0);
}

TEST_F(RecordHandles, ScriptMemoryIsNeverLookedUp)
{
	void *own = Z_Malloc(64, ZT_LUA, nullptr);
	Keep(own, "own");
	Z_Free(own);
	// The address is only compared. It stays because freeing a block with this tag does not go
	// through the handle lookup.
	EXPECT_EQ(Held("own"), own) << "blocks under the script tag are the state's own";
}

TEST_F(RecordHandles, ClearedPlayerSlotsAndALevelChangeEmptyTheirHandles)
{
	Keep(&players[3], "player");
	Keep(&players[3].cmd, "cmd");
	Keep(&players[3].oldcmd, "oldcmd");
	// The slot is an array element that is never freed, so its handles have to be emptied by this
	// call and not by the zone.
	CL_ClearPlayer(3);
	EXPECT_EQ(Held("player"), nullptr);
	EXPECT_EQ(Held("cmd"), nullptr);
	EXPECT_EQ(Held("oldcmd"), &players[3].oldcmd) << "the slot's other views read what it holds";

	LoadMap(yrvo::fixtures::SplitRoom());
	ASSERT_GT(numsectors, 0u);
	// Handles may point inside a record as well as at its start, and those must be emptied too.
	Keep(sectors[0].args, "sector args");
	Keep(&lines[0], "line");
	Keep(P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING), "thinker");
	// The map is still loaded at this point, so the handles are emptied by this call and not by a
	// free.
	LUA_InvalidateLevel();
	EXPECT_EQ(Held("sector args"), nullptr);
	EXPECT_EQ(Held("line"), nullptr);
	EXPECT_EQ(Held("thinker"), nullptr);
}

TEST_F(RecordHandles, WithoutAStateNothingIsLookedUp)
{
	// Each of these calls must return without a state, and none may build one as a side effect.
	LUA_Shutdown();
	int record = 0;
	LUA_InvalidateUserdata(&record);
	LUA_InvalidateLevel();
	LUA_InvalidatePlayer(&players[0]);
	LUA_Step();
	EXPECT_EQ(gL, nullptr);
}

TEST_F(RecordHandles, TheServerPlayerIsPushedOnlyWhenItsSlotIsThere)
{
	luaL_newmetatable(gL, "PLAYER_T*");
	lua_pop(gL, 1);
	serverplayer = 0;
	// In a game on this machine alone, slot 0 counts only while someone is in it; otherwise the
	// result is 0.
	playeringame[0] = 0;
	EXPECT_EQ(LUA_PushServerPlayer(gL), 0);
	serverplayer = -1;
	// In a net game the number itself is checked: -1 must not be used as an index into players.
	multiplayer = netgame = true;
	EXPECT_EQ(LUA_PushServerPlayer(gL), 0) << "no slot assigned";
	serverplayer = 2;
	EXPECT_EQ(LUA_PushServerPlayer(gL), 1);
	EXPECT_EQ(*static_cast<void **>(lua_touserdata(gL, -1)), &players[2]);
	// Clears whatever the three calls left, so the fixture ends with an empty stack.
	lua_settop(gL, 0);
}

} // namespace unity_lua_lua_host_test
