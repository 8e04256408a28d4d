/*
 * Runs Lua chunks that register console commands and variables, then checks the text they print
 * and the net commands they send. Input reaches the console library three ways: a chunk run as a
 * script, a line typed at the console, or a payload handed to the net command handler. Tests first
 * set globals such as netgame, server, splitscreen and consoleplayer, because these decide whether
 * a command runs at once, is sent or is refused. The expected strings rely on the scripts' print
 * putting each argument on a line of its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_lua_lua_consolelib_test
{

using testing::HasSubstr;
using testing::Not;
using yrvo::test::Captured;
using yrvo::test::RunScript;

using Bytes = std::vector<uint8_t>;

class ScriptConsole : public TestWorld
{
protected:
	ScriptConsole()
	{
		// A command left in the Lua state by an earlier test would turn an expected "Added
		// command" into "Replaced command".
		LUA_ClearState();
		// Player 3 becomes "racer3", the name the refusal message must show for sender 3.
		for (int i = 0; i < 4; i++)
			std::snprintf(player_names[i], sizeof player_names[i], "racer%d", i);
	}
	~ScriptConsole() override
	{
		// These globals outlive the fixture, so a test that turned them on could otherwise pass
		// network or splitscreen mode on to the next one.
		netgame = server = false;
		splitscreen = 0;
	}

	std::string Type(const std::string &line)
	{
		// The newline ends the command. Inserted text runs during this call, so its output is
		// captured here; added text would wait for COM_BufExecute.
		return Captured([&] { COM_BufInsertText((line + "\n").c_str()); });
	}

	// The net commands of that id sent since the test began.
	std::vector<Bytes> Sent(netxcmd_t id)
	{
		std::vector<Bytes> sent;
		// Sending order is kept, so back() is the newest payload. Nothing is removed, so tests
		// compare sizes before and after a step.
		for (const sentnetxcmd_t &cmd : yrvo::test::SentNetXCmds())
			if (cmd.id == id)
				sent.push_back(cmd.payload);
		return sent;
	}

	std::string Receive(const Bytes &payload, int32_t sender)
	{
		return Captured([&] {
			// The handler gets the address of this local cursor and may advance it without
			// touching the payload. For an empty payload the cursor already equals the end.
			const uint8_t *p = payload.data();
			Got_Luacmd(&p, payload.data() + payload.size(), sender);
		});
	}
};

TEST_F(ScriptConsole, CommandsAreAddedInLowerCaseAndRunInAnyCase)
{
	const std::string added = RunScript("COM_AddCommand('HeLLo_Cmd', function(p, a, b) print('hello', a, b) end)");
	EXPECT_THAT(added, HasSubstr("Added command \"hello_cmd\"\n"));
	// The callback's first parameter is the player, which is not printed. Missing arguments arrive
	// as nil, hence the two nil lines of the next check.
	EXPECT_EQ(Type("HELLO_CMD world 2"), "hello\nworld\n2\n");
	EXPECT_EQ(Type("hello_cmd"), "hello\nnil\nnil\n");
	EXPECT_THAT(RunScript("COM_AddCommand('hello_cmd', function() print('again') end)"),
		HasSubstr("Replaced command \"hello_cmd\"\n"));
	EXPECT_EQ(Type("hello_cmd"), "again\n");

	struct refusal_case
	{
		const char *script;
		const char *message;
	};
	// The names belong to the game: "exec" is a command and "cheats" a variable. The message
	// repeats the name as the script spelled it, so "EXEC" stays in capitals.
	const refusal_case refusals[] = {
		{"COM_AddCommand('exec', function() end)", "Couldn't add a new console command \"exec\""},
		{"COM_AddCommand('EXEC', function() end)", "Couldn't add a new console command \"EXEC\""},
		{"COM_AddCommand('cheats', function() end)", "Couldn't add a new console command \"cheats\""},
		{"COM_AddCommand('nofunction')", "bad argument #2 to 'COM_AddCommand' (function expected, got no value)"},
		{"COM_AddCommand('badflags', function() end, 'x')", "bad argument #3 to 'COM_AddCommand'"},
	};
	for (const refusal_case &c : refusals)
	{
		SCOPED_TRACE(c.script);
		EXPECT_THAT(RunScript(c.script), HasSubstr(c.message));
	}
	EXPECT_THAT(RunScript("COM_AddCommand('boolcmd', function() end, true)"),
		HasSubstr("Using a boolean for admin commands is deprecated"));
	// The function is only stored while the chunk loads and is called afterwards from C++, which
	// is what gets the registration refused. rawset bypasses any metamethod on the globals table.
	RunScript("rawset(_G, 'later', function() COM_AddCommand('latecmd', function() end) end)");
	EXPECT_THAT(Captured([&] {
		lua_getglobal(gL, "later");
		LUA_Call(gL, 0, 0, 0);
	}),
		HasSubstr("This function cannot be called from within a hook or coroutine!"));
}

TEST_F(ScriptConsole, CommandFlagsChooseThePlayerAndWhereItRuns)
{
	// The callback looks up 'expected' when it runs, so the test can set that global after
	// registering the command.
	RunScript("COM_AddCommand('whoami', function(p) print(p == rawget(_G, 'expected')) end, COM_LOCAL)"
			  "COM_AddCommand('third', function(p) print('third runs') end, COM_PLAYER3 | COM_LOCAL)"
			  "COM_AddCommand('sent', function(p) print('ran here') end)"
			  "COM_AddCommand('admincmd', function(p) print('admin ran') end, COM_ADMIN)");
	// splitscreen counts the local players beyond the first: 1 means two players and 2 means
	// three, so slot 2, here player 7, is in use only from 2 on.
	g_localplayers[2] = 7;
	splitscreen = 1;
	EXPECT_EQ(Type("third"), "") << "two local players have no third";
	splitscreen = 2;
	EXPECT_EQ(Type("third"), "third runs\n");

	netgame = true;
	consoleplayer = 1;
	// Key and value are pushed, and lua_rawset pops both, leaving the stack as it was.
	lua_pushstring(gL, "expected");
	LUA_PushUserdata(gL, &players[1], "PLAYER_T*");
	lua_rawset(gL, LUA_GLOBALSINDEX);
	EXPECT_EQ(Type("whoami"), "true\n") << "a local command runs at once in a network game";
	EXPECT_EQ(Type("sent arg"), "") << "the others run with their tic";
	ASSERT_EQ(Sent(XD_LUACMD).size(), 1u);
	// The first byte counts the strings, command name included. Each string then follows with its
	// zero byte, so "sent arg" gives 2, "sent", 0, "arg", 0.
	EXPECT_EQ(Sent(XD_LUACMD)[0], (Bytes{2, 's', 'e', 'n', 't', 0, 'a', 'r', 'g', 0}));
	server = false;
	EXPECT_EQ(Type("admincmd"), "Only the server or a remote admin can use this.\n");
	// The refusal happens before sending, so the count stays at 1. As server the same line is
	// sent, making it 2, and still prints nothing here.
	EXPECT_EQ(Sent(XD_LUACMD).size(), 1u);
	server = true;
	EXPECT_EQ(Type("admincmd"), "");
	EXPECT_EQ(Sent(XD_LUACMD).size(), 2u);

	// An argument of 255 bytes or more goes as its first 255, without the zero byte.
	Type("sent " + std::string(300, 'x'));
	const Bytes payload = Sent(XD_LUACMD).back();
	// One count byte, five for "sent" with its zero, and 255 for the cut argument make 261.
	ASSERT_EQ(payload.size(), 1u + 5u + 255u);
	EXPECT_EQ(payload.back(), 'x');
}

TEST_F(ScriptConsole, ReceivedCommandsRunWithTheSendersPlayer)
{
	// (Not "shout": that is the chat's built-in command, which a script may not take over.)
	RunScript("COM_AddCommand('yells', function(p, text) print(p == rawget(_G, 'sender'), text, #text) end)");
	lua_pushstring(gL, "sender");
	LUA_PushUserdata(gL, &players[2], "PLAYER_T*");
	lua_rawset(gL, LUA_GLOBALSINDEX);
	// The name on the wire may be in any case, and sender 2 is turned into players[2] for the
	// callback.
	EXPECT_EQ(Receive({2, 'Y', 'E', 'L', 'L', 'S', 0, 'h', 'i', 0}, 2), "true\nhi\n2\n");
	Bytes unterminated = {2, 'y', 'e', 'l', 'l', 's', 0};
	unterminated.insert(unterminated.end(), 255, 'y');
	EXPECT_EQ(Receive(unterminated, 2), "true\n" + std::string(254, 'y') + "\n254\n")
		<< "255 bytes without a zero are a whole string, passed on cut to 254";
}

TEST_F(ScriptConsole, ForgedCommandsGetTheirSenderKicked)
{
	RunScript("COM_AddCommand('plain', function() print('plain ran') end)"
			  "COM_AddCommand('localonly', function() print('local ran') end, COM_LOCAL)"
			  "COM_AddCommand('adminonly', function() print('admin ran') end, COM_ADMIN)");
	// A name the game registers after a script got it is the game's again; the script's entry stays behind.
	static auto *const kept_names = new std::deque<std::string>;
	// A deque that only grows at its end never moves its strings, and this one is never freed, so
	// the pointer given to COM_AddCommand stays valid after the test. The size in the name makes
	// it new each time the test repeats in one process.
	const std::string &taken = kept_names->emplace_back("takenback" + std::to_string(kept_names->size()));
	RunScript("COM_AddCommand('" + taken + "', function() print('script ran') end)");
	// The order matters: the script must own the name first, or its registration would be refused.
	Captured([&] { COM_AddCommand(taken.c_str(), [] {}); });
	Bytes takenback{1};
	takenback.insert(takenback.end(), taken.begin(), taken.end());
	takenback.push_back(0);
	server = true;
	// Player 0 counts as the server's own player, so sender 3 is an ordinary client and sender 0
	// may use admin commands.
	serverplayer = 0;
	struct forged_case
	{
		const char *what;
		Bytes payload;
	};
	const forged_case cases[] = {
		{"empty", {}},
		{"no strings", {0}},
		{"count past the end", {3, 'p', 'l', 'a', 'i', 'n', 0}},
		{"unterminated string", {1, 'p', 'l', 'a', 'i', 'n'}},
		{"unknown command", {1, 'n', 'o', 'p', 'e', 0}},
		{"local command", {1, 'l', 'o', 'c', 'a', 'l', 'o', 'n', 'l', 'y', 0}},
		{"admin command from a player", {1, 'a', 'd', 'm', 'i', 'n', 'o', 'n', 'l', 'y', 0}},
		{"a command the game took back", takenback},
	};
	for (const forged_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Kicks from earlier cases stay in the list, so each case checks for exactly one more.
		const std::size_t kicks = Sent(XD_KICK).size();
		const std::string output = Receive(c.payload, 3);
		EXPECT_THAT(output, HasSubstr("Illegal lua command received from racer3\n"));
		// Every callback registered above prints "ran", so its absence shows that none was called.
		EXPECT_THAT(output, Not(HasSubstr("ran")));
		ASSERT_EQ(Sent(XD_KICK).size(), kicks + 1);
		EXPECT_EQ(Sent(XD_KICK).back(), (Bytes{3, KICK_MSG_CON_FAIL}));
		// A refused command must leave nothing on the Lua stack, or leftovers would pile up with
		// each one.
		EXPECT_EQ(lua_gettop(gL), 0);
	}
	EXPECT_EQ(Receive({1, 'a', 'd', 'm', 'i', 'n', 'o', 'n', 'l', 'y', 0}, 0), "admin ran\n") << "the server's own";
}

TEST_F(ScriptConsole, ScriptConsoleTextRunsNoClosedCommand)
{
	const std::string closed = "This command cannot be run by a script.\n";
	EXPECT_EQ(RunScript("COM_BufInsertText(nil, 'exec x.cfg')"), closed);
	EXPECT_EQ(RunScript("COM_BufInsertText(nil, 'echo fine')"), "fine \n");
	// The text is split at semicolons and each part is judged alone: the echo runs and the other
	// two are refused, whatever the case of the name.
	EXPECT_EQ(RunScript("COM_BufInsertText(nil, 'echo a; QUIT; bind x quit')"), "a \n" + closed + closed);
	EXPECT_EQ(RunScript("COM_BufAddText(nil, 'alias x quit')"), "");
	// Adding only queues the text. The refusal appears when the buffer runs, after the script has
	// returned.
	EXPECT_EQ(Captured([] { COM_BufExecute(); }), closed) << "queued text keeps its origin";
	EXPECT_EQ(Type("echo typed"), "typed \n");
	EXPECT_THAT(RunScript("COM_BufAddText('x')"), HasSubstr("COM_BufAddText requires two arguments: player and text."));
	hud_running = 1;
	EXPECT_THAT(RunScript("COM_BufInsertText(nil, 'echo x')"),
		HasSubstr("HUD rendering code should not call this function!"));
	// Must be cleared before the calls below, which would otherwise be refused as HUD code.
	hud_running = 0;
	// Text for another machine's player runs nowhere here.
	lua_pushstring(gL, "other");
	LUA_PushUserdata(gL, &players[1], "PLAYER_T*");
	lua_rawset(gL, LUA_GLOBALSINDEX);
	EXPECT_EQ(RunScript("COM_BufInsertText(other, 'echo elsewhere') CONS_Printf(other, 'elsewhere')"), "");
	EXPECT_EQ(RunScript("local me = rawget(_G, 'other') CONS_Printf(me, 1)"), "");
	// players[1] now belongs to this machine, so the same call that was silent above prints.
	consoleplayer = 1;
	EXPECT_EQ(RunScript("CONS_Printf(other, 'a', 2, nil)"), "a\n2\nnil\n");
	EXPECT_THAT(RunScript("CONS_Printf(other)"),
		HasSubstr("CONS_Printf requires at least two arguments: player and text."));
}

TEST_F(ScriptConsole, ScriptVariablesRegisterWithTheirTables)
{
	// The value starts at 2 (Fast). CV_Set makes it 1 by name and 2 by number, CV_StealthSet makes
	// it 1, and adding 1 ends at 2, the value checked below.
	const std::string output = RunScript(
		"local v = CV_RegisterVar({name = 'lt_speed', defaultvalue = 'Fast', flags = CV_CALL | CV_SAVE, "
		"PossibleValue = {Slow = 1, Fast = 2}, func = function(var) print('now', var.value, var.string) end}) "
		"rawset(_G, 'speed', v) print(v.name, v.defaultvalue, v.value, v.string, v.changed, v.nothing) "
		"CV_Set(v, 'Slow') CV_Set(v, 2) CV_StealthSet(v, 'Slow') CV_AddValue(v, 1)");
	EXPECT_THAT(output, HasSubstr("lt_speed\nFast\n2\nFast\nfalse\nnil\n"));
	EXPECT_THAT(output, HasSubstr("now\n1\nSlow\n"));
	consvar_t *var = CV_FindVar("lt_speed");
	ASSERT_NE(var, nullptr);
	EXPECT_EQ(var->flags & (CV_ADDEDBYLUA | CV_SAVE), CV_ADDEDBYLUA | CV_SAVE);
	EXPECT_EQ(var->value, 2);
	// The variable stands at Fast, so this is a real change.
	EXPECT_EQ(Type("lt_speed Slow"), "now\n1\nSlow\n") << "the console's change runs the function too";
	EXPECT_EQ(RunScript("print(CV_FindVar('LT_SPEED') == speed, CV_FindVar('no_such_var'))"), "true\nnil\n");

	// The function counts whatever the order the table is walked in.
	EXPECT_EQ(
		RunScript("CV_RegisterVar({func = function() print('called') end, 'lt_order', '0', CV_CALL | CV_NOINIT})"), "");
	// The registration above printed nothing because CV_NOINIT holds back the first call. Name,
	// default and flags were given there by position, with only the function under a key.
	EXPECT_EQ(Type("lt_order 1"), "called\n");
}

TEST_F(ScriptConsole, ScriptVariablesAreRefusedWithTheirReasons)
{
	struct refusal_case
	{
		const char *table;
		const char *message;
	};
	// The last two names, "map" and "cheats", are a command and a variable of the game. {1, 2}
	// fails because its keys are numbers where value names are needed.
	const refusal_case cases[] = {
		{"{defaultvalue = '1'}", "Variable has no name!"},
		{"{name = {}}", "bad value for 'name' in table passed to 'CV_RegisterVar' (string expected, got table)"},
		{"{name = 'lt_f', flags = '1'}",
			"bad value for 'flags' in table passed to 'CV_RegisterVar' (number expected, got string)"},
		{"{name = 'lt_pv', PossibleValue = 5}", "(table or CV_PossibleValue_t expected, got number)"},
		{"{name = 'lt_pv2', PossibleValue = {1, 2}}", "custom PossibleValue table requires a format of string=integer"},
		{"{name = 'lt_desc', description = 5}",
			"bad value for 'description' in table passed to 'CV_RegisterVar' (string expected, got number)"},
		{"{name = 'lt_call', flags = CV_CALL}", "Variable lt_call has CV_CALL without a function"},
		{"{name = 'lt_call2', flags = CV_CALL, func = 5}",
			"bad value for 'func' in table passed to 'CV_RegisterVar' (function expected, got number)"},
		{"{name = 'lt_noinit', flags = CV_NOINIT}", "Variable lt_noinit has CV_NOINIT without CV_CALL"},
		{"{name = 'map', defaultvalue = '1'}",
			"failed to register cvar (probable conflict with internal variable/command names)"},
		{"{name = 'cheats', defaultvalue = '1'}",
			"failed to register cvar (probable conflict with internal variable/command names)"},
		{"5", "bad argument #1 to 'CV_RegisterVar' (table expected, got number)"},
	};
	for (const refusal_case &c : cases)
	{
		SCOPED_TRACE(c.table);
		EXPECT_THAT(RunScript(std::string("CV_RegisterVar(") + c.table + ")"), HasSubstr(c.message));
	}
	EXPECT_EQ(RunScript("CV_RegisterVar({name = 'lt_onoff', defaultvalue = 'On', PossibleValue = CV_OnOff})"), "");
	// Compares pointers: the variable must use the game's own CV_OnOff table, not a converted
	// copy.
	EXPECT_EQ(CV_FindVar("lt_onoff")->PossibleValue, CV_OnOff);
}

TEST_F(ScriptConsole, SettingsClosedToScriptsCannotBeSet)
{
	// Copied into a std::string, so the later checks compare text with the value from before the
	// scripts ran.
	const std::string stun = cv_stunserver.string;
	for (const char *call : {"CV_Set(CV_FindVar('stunserver'), 'evil.example:1')",
			 "CV_StealthSet(CV_FindVar('masterserver'), 'x')", "CV_AddValue(CV_FindVar('maxsend'), 1)"})
	{
		SCOPED_TRACE(call);
		EXPECT_THAT(RunScript(call), HasSubstr("cannot be set from Lua."));
	}
	EXPECT_THAT(RunScript("CV_Set(CV_FindVar('stunserver'), 1)"),
		HasSubstr("Variable stunserver cannot be set from Lua."));
	EXPECT_EQ(cv_stunserver.string, stun);
	// Console text is the other way to a variable. The value must be neither set nor echoed.
	EXPECT_THAT(RunScript("COM_BufInsertText(nil, 'stunserver evil.example:1')"), Not(HasSubstr("evil")));
	EXPECT_EQ(cv_stunserver.string, stun);
	// The complaint here is about the argument's type, not about the variable being closed to
	// scripts.
	EXPECT_THAT(RunScript("CV_Set(CV_FindVar('cheats'), {})"),
		HasSubstr("bad argument #2 to 'CV_Set' (string or number expected, got table)"));
}

} // namespace unity_lua_lua_consolelib_test
