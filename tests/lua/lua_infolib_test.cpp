/*
 * Runs small Lua scripts against the game's state, object type, colour, sound, weather and sprite
 * tables, then compares the C arrays with what the scripts read back or printed. One base fixture
 * loads a map, fills two free states and spawns a ring, whose tics and fuse tell whether a
 * built-in action ran. The action tests enter those states through P_SetMobjState and follow the
 * call into a script replacement, super and back. The table tests run reads, writes and refused
 * values through the script side and look for the error text in the output. Script globals written
 * with rawset carry results back to C++, and they last until the script state is closed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/sounds.h"
#include "info/info.h"
#include "info/info_precip.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"
#include "resources/deh_tables.h"
#include "resources/r_spriteinfo.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_lua_lua_infolib_test
{

using testing::HasSubstr;
using yrvo::test::Captured;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;

// Two free states: A sets the object's tics from var1 (77), B its fuse.
constexpr int32_t kStateA = S_FIRSTFREESLOT, kStateB = S_FIRSTFREESLOT + 1;

class ScriptActions : public TestWorld
{
protected:
	// The map has to be loaded before P_SpawnMobj can place the ring in it. Both states name
	// themselves as next state and last 3 tics, so tics of 3 after entering state A means that
	// A_SetTics did not run, and 77 means that it did.
	ScriptActions()
	{
		LoadMap(yrvo::fixtures::SplitRoom());
		gamestate = GS_LEVEL;
		Captured(LUA_ClearState);
		states[kStateA] = {0, 0, 3, A_SetTics, 77, 0, kStateA};
		states[kStateB] = {0, 0, 3, A_SetFuse, 5, 0, kStateB};
		ring = P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING);
	}

	// Enters state A; what it printed.
	std::string EnterA()
	{
		// P_SetMobjState calls the state's action before it returns, so text printed by a
		// replacement, or the report of its failure, is complete when this returns. An empty
		// string means that the action ran silently.
		return Captured([&] { P_SetMobjState(ring, kStateA); });
	}

	// The expression's value through tostring, or the error its evaluation printed.
	std::string Value(const std::string &expression)
	{
		// An empty output is taken as success. An expression that prints something itself would
		// therefore give back that text in place of its value.
		const std::string output = RunScript("rawset(_G, 'result', tostring(" + expression + "))");
		return output.empty() ? ScriptGlobal("result") : output;
	}

	mobj_t *ring = nullptr;
};

TEST_F(ScriptActions, AReplacementRunsInsteadOfTheBuiltInInAnyLetterCase)
{
	for (const char *name : {"A_SetTics", "a_settics", "A_SETTICS"})
	{
		SCOPED_TRACE(name);
		// Closing the script state drops the replacement made under the previous spelling, so each
		// pass proves its own. The one from the last pass stays in place for the checks after the
		// loop.
		LUA_Shutdown();
		RunScript(std::string("function ") + name + "(mo, v1, v2) print('replaced ' .. v1 .. ' ' .. v2) end");
		// 77 and 0 are var1 and var2 of state A, handed to the script function after the object.
		EXPECT_EQ(EnterA(), "replaced 77 0\n");
		EXPECT_EQ(ring->tics, 3) << "the built-in did not run";
	}
	RunScript("function A_NoSuchAction(mo) print('never') end");
	EXPECT_EQ(Value("A_SetTics ~= nil"), "true");
	EXPECT_EQ(EnterA(), "replaced 77 0\n") << "a name of no built-in action replaces nothing";
}

TEST_F(ScriptActions, SuperRunsTheBuiltInOnceAndOnlyInsideAReplacement)
{
	// The counter tells the two ways of ending at 77 tics apart: a super that called the
	// replacement again would leave calls above 1.
	RunScript("rawset(_G, 'calls', 0) function A_SetTics(mo, v1, v2) rawset(_G, 'calls', calls + 1) "
			  "super(mo, v1, v2) end");
	EXPECT_EQ(EnterA(), "");
	EXPECT_EQ(ring->tics, 77) << "super ran the built-in";
	EXPECT_EQ(ScriptGlobal("calls"), "1") << "and not the replacement again";

	// Entering the same action from inside the replacement gets the built-in too.
	LUA_Shutdown();
	// The script writes the object's own state back, which enters state A a second time from
	// inside its action. The inner entry sets tics to 3 and runs the built-in, which makes them
	// 77; calls stays 1 because the replacement is not entered again.
	RunScript("rawset(_G, 'calls', 0) function A_SetTics(mo) rawset(_G, 'calls', calls + 1) "
			  "mo.state = " +
		std::to_string(kStateA) + " end");
	EXPECT_EQ(EnterA(), "");
	EXPECT_EQ(ScriptGlobal("calls"), "1");
	EXPECT_EQ(ring->tics, 77);

	// Here super is called from the body of a script, with no action running, so there is no
	// built-in for it to reach.
	EXPECT_THAT(RunScript("super(nil)"),
		HasSubstr("Can't call super() outside of hardcode-replacing A_Action functions being called by state "
				  "changes!"));
	EXPECT_THAT(RunScript("A_SetFuse(nil)"), HasSubstr("MOBJ_T* expected, got nil"))
		<< "an action value wants its object";
}

TEST_F(ScriptActions, NestingStopsAtThirtyScriptActionsWithTheWarning)
{
	// Two actions are needed because one that re-enters itself gets the built-in, as the test
	// before shows. Here state A's function adds 1 and enters state B, whose function subtracts 1
	// and enters state A, and so on. Depth is counted before the state changes, so it holds the
	// number of script calls that were let through.
	RunScript("rawset(_G, 'depth', 0) "
			  "function A_SetTics(mo) rawset(_G, 'depth', depth + 1) mo.state = mo.state + 1 end "
			  "function A_SetFuse(mo) rawset(_G, 'depth', depth + 1) mo.state = mo.state - 1 end");
	const std::string output = EnterA();
	EXPECT_EQ(ScriptGlobal("depth"), "30");
	EXPECT_THAT(output,
		HasSubstr("Max Lua Action recursion reached! Cool it on the calling A_Action functions from "
				  "inside A_Action functions!"));
	EXPECT_EQ(ring->fuse, 0) << "the refused action's built-in did not run either";
	// The counter is set back but the script state is kept. A nesting count that had not come down
	// after the first run would stop the second one short of 30.
	RunScript("rawset(_G, 'depth', 0)");
	EnterA();
	EXPECT_EQ(ScriptGlobal("depth"), "30") << "the stack emptied again";
}

TEST_F(ScriptActions, AFailingReplacementIsReportedAndSkipsTheBuiltIn)
{
	RunScript("function A_SetTics(mo) error('broken action') end");
	const std::string output = EnterA();
	EXPECT_THAT(output, HasSubstr("test.lua:1: broken action\nstack traceback:"));
	// The 3 comes from the state's row, which was applied before the action was called. The
	// built-in does not step in for a replacement that failed.
	EXPECT_EQ(ring->tics, 3);
	// An entry for A_SetTics left behind by the error would make this call look like a re-entry
	// from inside the replacement. The built-in would then run and n would stay 0.
	RunScript("rawset(_G, 'n', 0) function A_SetTics(mo) rawset(_G, 'n', n + 1) end");
	EnterA();
	EXPECT_EQ(ScriptGlobal("n"), "1") << "the failure left no stale entry on the action stack";
}

TEST_F(ScriptActions, StatesRunScriptFunctionsThroughTheirActionField)
{
	// The function is stored in the state's row and not under an action name, so super has no
	// built-in to go to. The print comes first, which is why its text is found in the output ahead
	// of the error.
	RunScript("rawset(_G, 'f', function(mo, v1) print('state action ' .. v1) super(mo, v1) end) "
			  "states[" +
		std::to_string(kStateA) + "].action = f");
	EXPECT_EQ(Value("states[" + std::to_string(kStateA) + "].action == f"), "true");
	// The C row holds the common A_Lua function, while reading the field from a script gives back
	// the very function that was stored.
	EXPECT_EQ(states[kStateA].action, A_Lua);
	EXPECT_THAT(EnterA(), HasSubstr("state action 77\n")) << "super outside a named action raises, reported";
	EXPECT_EQ(ring->tics, 3);

	// A function stored under an action name: the definition files bind it, and super reaches that built-in.
	RunScript("function A_SetTics(mo, v1) print('named ' .. v1) super(mo, v1) end");
	// A name without a script function returns false and leaves the row's action as it was.
	EXPECT_FALSE(LUA_SetLuaAction(&states[kStateB], "A_NOSUCHACTION"));
	EXPECT_EQ(states[kStateB].action, A_SetFuse);
	// The upper-case spelling finds the function defined as A_SetTics. This is an ASSERT because
	// the checks after it depend on the new binding.
	ASSERT_TRUE(LUA_SetLuaAction(&states[kStateB], "A_SETTICS"));
	// State B's var1 is 5 and its action was A_SetFuse. After the binding the 5 goes to A_SetTics,
	// so it ends up in tics.
	EXPECT_EQ(Captured([&] { P_SetMobjState(ring, kStateB); }), "named 5\n");
	EXPECT_EQ(ring->tics, 5) << "super ran the built-in A_SetTics";

	EXPECT_EQ(Value("states[" + std::to_string(kStateB) + "].action == A_SetTics"), "true");
	LUA_Shutdown();
	EXPECT_FALSE(LUA_SetLuaAction(&states[kStateB], "A_SETTICS")) << "no script state";
	// The row gets its built-in back by hand, since the script at the top had put its own function
	// there. A_SetTics was also replaced by name before the shutdown, so this entry must manage
	// without a script state to call.
	states[kStateA].action = A_SetTics;
	EXPECT_EQ(EnterA(), "") << "a flag left from the closed state runs the built-in";
	EXPECT_EQ(ring->tics, 77);
}

// Adds nothing to its base; it gives the table tests a suite name of their own.
class ScriptInfoTables : public ScriptActions
{
};

TEST_F(ScriptInfoTables, ElementsAreBoundedByTheirTables)
{
	struct bound_case
	{
		const char *expression;
		// A null pointer stands for the number of MT_RING, which is turned into text at run time
		// in the loop below.
		const char *expected;
	};
	// The length of a whole table is its number of rows, so the last valid index is one less:
	// 10357 states end at 10356. The length of a single row is that row's own index.
	const bound_case cases[] = {
		{"#states", "10357"},
		{"#mobjinfo", "1710"},
		{"#states[10356]", "10356"},
		{"#mobjinfo[MT_RING]", nullptr},
		{"states[10357]", "states[] index 10357 out of range (0 - 10356)"},
		{"states[-1]", "states[] index -1 out of range (0 - 10356)"},
		{"mobjinfo[1710]", "mobjinfo[] index 1710 out of range (0 - 1709)"},
		{"states['x']", "number expected, got string"},
		{"states[S_NULL] == states[0]", "true"},
	};
	for (const bound_case &c : cases)
	{
		SCOPED_TRACE(c.expression);
		if (c.expected)
			EXPECT_THAT(Value(c.expression), HasSubstr(c.expected));
		else
			EXPECT_EQ(Value(c.expression), std::to_string(MT_RING));
	}
}

TEST_F(ScriptInfoTables, StateFieldsReadWriteAndRefuseBadNumbers)
{
	const std::string a = "states[" + std::to_string(kStateA) + "]";
	// 1589 and 10356 are the highest sprite and state numbers accepted; the refusals below use the
	// numbers right after them.
	RunScript(a + ".tics = 9 " + a + ".var1 = -4 " + a + ".sprite = 1589 " + a + ".nextstate = 10356");
	EXPECT_EQ(states[kStateA].tics, 9);
	EXPECT_EQ(states[kStateA].var1, -4);
	EXPECT_EQ(states[kStateA].sprite, 1589);
	EXPECT_EQ(states[kStateA].nextstate, 10356);
	EXPECT_EQ(Value("states[S_NULL].string"), "NULL");
	EXPECT_EQ(Value(a + ".string"), "nil") << "an unnamed free slot";
	EXPECT_THAT(RunScript(a + ".sprite = 1590"), HasSubstr("sprite number 1590 is invalid."));
	EXPECT_THAT(RunScript(a + ".nextstate = 10357"), HasSubstr("nextstate number 10357 is invalid."));
	EXPECT_THAT(RunScript(a + ".bogus = 1"), HasSubstr("'state_t' has no field named 'bogus'"));
	EXPECT_THAT(RunScript(a + ".action = 5"), HasSubstr("function expected"));
	EXPECT_EQ(states[kStateA].sprite, 1589) << "a refused write changes nothing";

	// The action field takes the name of a built-in as a string, a function value or nil, which
	// clears it. Other types, such as the 5 above, are refused.
	RunScript(a + ".action = 'A_SetFuse'");
	EXPECT_EQ(states[kStateA].action, A_SetFuse);
	RunScript(a + ".action = nil");
	EXPECT_EQ(states[kStateA].action, nullptr);
	EXPECT_EQ(Value(a + ".action"), "nil");

	// Assigning a table replaces the row and does not merge into it. Fields left out fall back to
	// defaults, so the tics of 9 become -1 and the sprite of 1589 becomes 0.
	RunScript(a + " = {}");
	EXPECT_EQ(states[kStateA].tics, -1);
	EXPECT_EQ(states[kStateA].sprite, 0);
	EXPECT_EQ(states[kStateA].nextstate, 0);
	// Entries without a key fill the fields in order: 5 is the sprite, 8 the tics, then the
	// action. Named keys may follow in the same table.
	RunScript(a + " = {5, 2, 8, A_SetTics, var1 = 3, nextstate = S_NULL}");
	EXPECT_EQ(states[kStateA].sprite, 5);
	EXPECT_EQ(states[kStateA].tics, 8);
	EXPECT_EQ(states[kStateA].action, A_SetTics);
	EXPECT_EQ(states[kStateA].var1, 3);
	EXPECT_THAT(RunScript(a + " = {nextstate = 99999}"), HasSubstr("nextstate number 99999 is invalid."));

	// The flag stays raised until the end of the scope, so writes to states or mobjinfo that are
	// meant to succeed have to come before this line.
	const yrvo::test::Scoped<int32_t> hud(hud_running, 1);
	EXPECT_THAT(RunScript(a + ".tics = 1"), HasSubstr("Do not alter states in HUD rendering code!"));
	EXPECT_THAT(RunScript("mobjinfo[MT_RING] = {}"), HasSubstr("Do not alter mobjinfo in HUD rendering code!"));
}

TEST_F(ScriptInfoTables, ObjectTypesReadWriteAndKeepInventedFields)
{
	const mobjinfo_t before = mobjinfo[MT_RING];
	EXPECT_EQ(Value("mobjinfo[MT_RING].radius"), std::to_string(before.radius));
	EXPECT_EQ(Value("mobjinfo[MT_RING].string"), "RING");
	// The type has a speed field but no glow. Such an unknown name is kept for scripts on this
	// type, and reading one that was never set gives nil, where the state table raises an error.
	RunScript("mobjinfo[MT_RING].speed = 12 mobjinfo[MT_RING].glow = 'bright'");
	EXPECT_EQ(mobjinfo[MT_RING].speed, 12);
	EXPECT_EQ(Value("mobjinfo[MT_RING].glow"), "bright");
	EXPECT_EQ(Value("mobjinfo[MT_RING].never"), "nil");
	EXPECT_EQ(Value("mobjinfo[MT_RING + 1].glow"), "nil") << "invented fields belong to their type";

	const int32_t slot = MT_FIRSTFREESLOT;
	const std::string row = "mobjinfo[" + std::to_string(slot) + "]";
	// As with states, the table resets the row, here to a doomednum of -1 and a health of 1 rather
	// than zeros. The first two entries without a key are the doomednum and the spawnstate.
	RunScript(row + " = {}");
	EXPECT_EQ(mobjinfo[slot].doomednum, -1);
	EXPECT_EQ(mobjinfo[slot].spawnhealth, 1);
	EXPECT_EQ(mobjinfo[slot].radius, 0);
	RunScript(row + " = {100, S_NULL, radius = 8 * FRACUNIT}");
	EXPECT_EQ(mobjinfo[slot].doomednum, 100);
	EXPECT_EQ(mobjinfo[slot].radius, 8 * FRACUNIT);
	EXPECT_THAT(RunScript(row + " = {1, 10357}"), HasSubstr("spawnstate number 10357 is invalid."));
	EXPECT_THAT(RunScript(row + " = {seesound = 11396}"), HasSubstr("seesound number 11396 is invalid."));
}

TEST_F(ScriptInfoTables, ColoursSoundsWeatherAndBanksKeepTheirBounds)
{
	struct table_case
	{
		const char *script;   // sets result, or raises
		const char *expected; // result through tostring, or the error's text
	};
	// The cases hold bare pointers into these strings, so the strings need names and must outlive
	// the loop; c_str() of a temporary would dangle.
	const std::string colors = std::to_string(numskincolors);
	const std::string last = std::to_string(numskincolors - 1);
	const std::string colorrange = "skincolors[] index 0 out of range (1 - " + last + ")";
	// The rows run in order in one script state, and what they write stays for the checks after
	// the loop. Some numbers wrap instead of being refused: an invshade of 17 is stored as 1 (17 -
	// 16), a ramp entry of 265 as 9 (265 - 256), and bank index 258 reaches bank 2.
	const table_case cases[] = {
		{"result = #skincolors", colors.c_str()},
		{"result = skincolors[0]", colorrange.c_str()},
		{"result = #skincolors[1].ramp", "16"},
		{"skincolors[1].invshade = 17 result = skincolors[1].invshade", "1"},
		{"skincolors[1].ramp = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}",
			"'skincolor_t' field 'ramp' must be 16 entries long; got 15."},
		{"skincolors[1].ramp[3] = 256 + 9 result = skincolors[1].ramp[3]", "9"},
		{"result = skincolors[1].ramp[16]", "'skincolor_t' field 'ramp' index 16 out of range (0 - 15)"},
		{"skincolors[1].accessible = not skincolors[1].accessible",
			"skincolors[] index 1 is a standard color; accessibility changes are prohibited."},
		{"skincolors[1].invcolor = 65535", "skincolor_t field 'invcolor' out of range (1 - "},
		{"result = #sfxinfo", "11396"},
		{"result = sfxinfo[5] == S_sfx[5]", "true"},
		{"result = sfxinfo[0]", "sfxinfo[] index 0 out of range (1 - 11395)"},
		{"sfxinfo[5].priority = 99 result = sfxinfo[5].priority", "99"},
		{"sfxinfo[5].name = 'x'", "invalid option 'name'"},
		{"sfxinfo[5].singular = 1", "boolean expected, got number"},
		{"result = #precipprops", "71"},
		{"result = precipprops[71]", "precipprops[] index 71 out of range (1 - 70)"},
		{"precipprops[1].type = 1710", "type number 1710 is invalid."},
		{"precipprops[1].bogus = 1", "'precipprops_t' has no field named 'bogus'"},
		{"precipprops[7] = {MT_RING, 3} result = precipprops[7].effects", "3"},
		{"local banks = reserveLuabanks() banks[256 + 2] = 41 result = banks[2]", "41"},
	};
	for (const table_case &c : cases)
	{
		SCOPED_TRACE(c.script);
		// The local result lets a case assign without touching the globals. A case that raises
		// never reaches the rawset, so the global still holds an earlier case's value; hence the
		// output is looked at first.
		const std::string output = RunScript(
			std::string("local result ") + c.script + " rawset(_G, 'result', tostring(result))");
		if (output.empty())
			EXPECT_EQ(ScriptGlobal("result"), c.expected);
		else
			EXPECT_THAT(output, HasSubstr(c.expected));
	}
	EXPECT_EQ(precipprops[7].type, MT_RING);
	EXPECT_EQ(S_sfx[5].priority, 99);

	const std::string output = RunScript("skincolors[2].name = 'dEfAuLt'");
	EXPECT_THAT(output, HasSubstr("skincolor_t field 'name' ('dEfAuLt') is a duplicate of another skincolor's name."));
	EXPECT_STREQ(skincolors[2].name, "dEfAuLt") << "stored all the same";
}

TEST_F(ScriptInfoTables, SpriteNamesAndSpriteTwoDefaultsKeepTheirBounds)
{
	// Index 1590 lies just past the counted names and still reads as four zero bytes, while 1591
	// is nil. Names are matched by exact case. An unknown name given to spr2defaults turns into
	// the count, 34, and fails the range check.
	const char *const reads[][2] = {
		{"sprnames[0]", "NULL"},
		{"sprnames[1590] == string.rep('\\0', 4)", "true"},
		{"sprnames[1591]", "nil"},
		{"sprnames.NULL", "0"},
		{"sprnames.null", "nil"},
		{"#sprnames", "1590"},
		{"spr2names[34]", "nil"},
		{"#spr2defaults", "34"},
		{"spr2defaults[34]", "spr2defaults[] index 34 out of range (0 - 33)"},
		{"spr2defaults.NOPE", "spr2defaults[] index 34 out of range (0 - 33)"},
		{"spr2defaults[{}]", "spr2defaults[] invalid index"},
	};
	for (const auto &c : reads)
	{
		SCOPED_TRACE(c[0]);
		EXPECT_THAT(Value(c[0]), HasSubstr(c[1]));
	}
	EXPECT_EQ(Value("spr2names[spr2names[3]]"), "3");
	EXPECT_THAT(RunScript("spr2defaults[0] = 1"), HasSubstr("none are currently added."));

	// Raising the free mark by one makes slot 34 the single added entry, which is the range 34 -
	// 34 in the messages. Before this, writing was refused altogether.
	const yrvo::test::Scoped<int32_t> added(free_spr2, SPR2_FIRSTFREESLOT + 1);
	std::strcpy(spr2names[SPR2_FIRSTFREESLOT], "BLOB");
	// The value is cut to 8 bits before it is compared with the range. So 35 is refused, while 258
	// becomes 2 and is accepted.
	yrvo::test::ExpectScriptOutputs({
		{"spr2defaults[3] = 1", "spr2defaults[] index 3 out of range (34 - 34)"},
		{"spr2defaults.NOPE = 1", "spr2defaults[] invalid index"},
		{"spr2defaults.BLOB = 'NOPE'", "spr2defaults[] invalid set"},
		{"spr2defaults.BLOB = 35", "spr2defaults[] set 35 out of range (0 - 34)"},
		{"spr2defaults.BLOB = 256 + 2", nullptr},
	});
	EXPECT_EQ(spr2defaults[SPR2_FIRSTFREESLOT], 2) << "the low 8 bits";
	// The scoped value restores just the free mark. The default and the name are cleared by hand
	// so that they do not reach later tests in the same process.
	spr2defaults[SPR2_FIRSTFREESLOT] = 0;
	spr2names[SPR2_FIRSTFREESLOT][0] = '\0';
}

TEST_F(ScriptInfoTables, SpriteInformationTakesPivotsOnlyWhileLoading)
{
	const std::string sprite = sprnames[5];
	// A null expectation means that the script must print nothing. Order matters, since later
	// scripts copy what earlier ones stored. Frame letters count from A as 0, so F is entry 5 and
	// G is entry 6, while a number such as 1 is used as it stands.
	yrvo::test::ExpectScriptOutputs({
		{"assert(spriteinfo['" + sprite +
				"'] == spriteinfo[5] and spriteinfo['5'] == spriteinfo[5] and #spriteinfo[5] == 5)",
			nullptr},
		{"local x = spriteinfo['5x']", "unknown sprite name 5x"},
		{"local x = spriteinfo[0]", "spriteinfo[] index 0 out of range (1 - 1589)"},
		{"spriteinfo[5] = {pivot = {A = {x = 3, y = true}, [1] = {7, 8}, default = {x = 9}}}", nullptr},
		{"spriteinfo[5] = {pivot = {[64] = {x = 1}}}", "pivot frame 64 out of range (0 - 63)"},
		{"spriteinfo[5].pivot['#'] = {x = 1}", "invalid frame #"},
		{"spriteinfo[5].pivot.C = {}", nullptr},
		{"spriteinfo[5].pivot.D = {z = 1}", "invalid option z"},
		{"spriteinfo[5].pivot.E = {x = 'far'}",
			"'pivot value' in table passed to spriteinfo[] (number expected, got string)"},
		{"spriteinfo[5].pivot.F = spriteinfo[5].pivot.A", nullptr},
		{"spriteinfo[5].pivot.G.x = -4", nullptr},
		{"spriteinfo[5].pivot.G.z = 1", "Field z does not exist in spriteframepivot_t"},
		{"local x = spriteinfo[5].shadow", "'spriteinfo_t' has no field named 'shadow'"},
		{"spriteinfo[6].pivot = spriteinfo[5].pivot", nullptr},
		{"spriteinfo[5].brightmap.A = 'GLOWY' spriteinfo[5].brightmap.A = 'GLOWZ'", nullptr},
	});
	// A reference and not a copy, so that the check after the hook sees the live table.
	const spriteinfo_t &info = spriteinfo[5];
	EXPECT_EQ(info.pivot[0].x, 3);
	EXPECT_EQ(info.pivot[0].y, 1) << "true stands for 1";
	EXPECT_EQ(info.pivot[1].x, 7);
	EXPECT_EQ(info.pivot[1].y, 8);
	EXPECT_EQ(info.pivot[SPRINFO_DEFAULT_PIVOT].x, 9) << "\"default\" reaches entry 64";
	EXPECT_TRUE(info.Has(0) && info.Has(1) && info.Has(SPRINFO_DEFAULT_PIVOT));
	EXPECT_FALSE(info.Has(2)) << "an empty entry table leaves the frame unavailable";
	EXPECT_TRUE(info.Has(5) && info.pivot[5].x == 3) << "a frame's pivot copied with its availability";
	// Writing a single coordinate is enough to make a frame available, unlike the empty table
	// given for C.
	EXPECT_TRUE(info.Has(6) && info.pivot[6].x == -4);
	EXPECT_TRUE(spriteinfo[6].Has(0) && spriteinfo[6].pivot[1].y == 8) << "the whole list copied";
	EXPECT_STREQ(info.brightmap[0], "GLOWZ");
	EXPECT_EQ(Value("spriteinfo[5].brightmap.A .. tostring(spriteinfo[5].brightmap.B)"), "GLOWZnil");

	// Outside a file's loading (a hook, a command) the pivots stay as they are.
	RunScript("addHook('ThinkFrame', function() spriteinfo[5].pivot.A.x = 1 end)");
	// Adding the hook changes nothing yet; its body runs here, and the refused write leaves the x
	// of 3 from loading.
	EXPECT_THAT(Captured(LUA_HookThinkFrame),
		HasSubstr("Do not alter spriteframepivot_t from within a hook or coroutine!"));
	EXPECT_EQ(info.pivot[0].x, 3);
	// Empties the sprite entries filled above. It comes last because info still points into that
	// table.
	R_ClearSpriteInfo();
}

// Free slots named by a script at load time, and the names of actions.
class ScriptFreeslots : public ScriptActions
{
};

TEST_F(ScriptFreeslots, NamesTakeTheirSlotsInArgumentOrderAndResolveAfterwards)
{
	// The call returns one number for each slot it took, and the table constructor collects them.
	// Eight names go in and six numbers come out.
	const std::string output = RunScript(
		"rawset(_G, 'numbers', table.concat({freeslot('MT_BLOB', 's_blob', 'SPR_BLOBBY', 'sfx_Blip', "
		"'TOL_BLOBS', 'FOO_IGNORED', 'TOL_BLOBS', 'SKINCOLOR_BLOB')}, ','))");
	// Names are brought to one case, upper for most kinds and lower for sounds: s_blob becomes
	// S_BLOB and sfx_Blip becomes sfx_blip.
	EXPECT_THAT(output,
		HasSubstr("MobjType MT_BLOB allocated.\nState S_BLOB allocated.\nSprite SPR_BLOBBY allocated.\n"
				  "Sound sfx_blip allocated.\nTypeOfLevel TOL_BLOBS allocated.\n"
				  "Skincolor SKINCOLOR_BLOB allocated.\n"));
	// The second TOL_BLOBS and the unknown kind take nothing and return nothing.
	EXPECT_EQ(ScriptGlobal("numbers"),
		std::to_string(MT_FIRSTFREESLOT) + "," + std::to_string(S_FIRSTFREESLOT) + "," +
			std::to_string(SPR_FIRSTFREESLOT) + "," + std::to_string(sfx_freeslot0) + ",512," +
			std::to_string(SKINCOLOR_FIRSTFREESLOT));
	// The sprite asked for as SPR_BLOBBY answers to SPR_BLOB, as sprite names have four
	// characters.
	EXPECT_EQ(Value("MT_BLOB .. ' ' .. S_BLOB .. ' ' .. SPR_BLOB .. ' ' .. sfx_blip .. ' ' .. TOL_BLOBS"),
		std::to_string(MT_FIRSTFREESLOT) + " " + std::to_string(S_FIRSTFREESLOT) + " " +
			std::to_string(SPR_FIRSTFREESLOT) + " " + std::to_string(sfx_freeslot0) + " 512");

	// The new rows are filled like built-in ones, and objects of the new type spawn.
	EXPECT_EQ(RunScript("states[S_BLOB].tics = 7 states[S_BLOB].nextstate = S_BLOB "
						"mobjinfo[MT_BLOB].spawnstate = S_BLOB mobjinfo[MT_BLOB].radius = 8 * FRACUNIT "
						"mobjinfo[MT_BLOB].height = 8 * FRACUNIT "
						"local mo = P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_BLOB) rawset(_G, 'blob', mo.type "
						".. ' ' .. mo.tics)"),
		"");
	// The 7 is the tics written to S_BLOB, so the new object started in its spawnstate. S_BLOB has
	// the same number as kStateA, which means the script has overwritten fields of the fixture's
	// own row.
	EXPECT_EQ(ScriptGlobal("blob"), std::to_string(MT_FIRSTFREESLOT) + " 7");
}

TEST_F(ScriptFreeslots, BadNamesAndLateCallsAreScriptErrors)
{
	yrvo::test::ExpectScriptOutputs({
		{"freeslot('MT_GOOD', 'NOUNDERSCORE')", "test.lua:1: Missing enum name in 'NOUNDERSCORE'\n"},
		{"freeslot('__')", "test.lua:1: Unknown enum type in '__'\n"},
		{"freeslot({})", "bad argument #1 to 'freeslot' (string expected, got table)"},
		{"rawset(_G, 'later', function() freeslot('MT_LATE') end) addHook('ThinkFrame', later)", nullptr},
	});
	// Names are handled one at a time, so an error does not undo the slots taken before it. The
	// stored name has lost its MT_ prefix.
	EXPECT_STREQ(FREE_MOBJS[0], "GOOD") << "the arguments before the bad one were allocated";
	// A hook runs after loading: naming slots then would differ between machines that joined at other times.
	const std::string output = Captured(LUA_HookThinkFrame);
	EXPECT_THAT(output, HasSubstr("This function cannot be called from within a hook or coroutine!"));
	// The hook's call raised before it took a slot, so the entry after GOOD is still empty.
	EXPECT_EQ(FREE_MOBJS[1], nullptr);
}

TEST_F(ScriptFreeslots, ActionNamesComeFromTheirRowOrTheirScriptName)
{
	// Defining a global function with an A_ name records that name even when no built-in has it.
	// The function stored through rawset goes past that step and has no action name.
	RunScript("function A_MyBounce(mo) end rawset(_G, 'loose', function() end)");
	const std::pair<const char *, const char *> cases[] = {
		{"getActionName(A_Look)", "A_LOOK"},
		{"getActionName(a_settics)", "A_SETTICS"},
		{"getActionName(A_MyBounce)", "A_MYBOUNCE"},
		{"getActionName(loose)", "nil"},
		{"getActionName(5)",
			"bad argument #1 to 'getActionName' (action userdata or Lua function expected, got number)"},
		{"getActionName(players)", "(action userdata or Lua function expected, got userdata)"},
	};
	for (const auto &[expression, expected] : cases)
	{
		SCOPED_TRACE(expression);
		EXPECT_THAT(Value(expression), HasSubstr(expected));
	}
}

} // namespace unity_lua_lua_infolib_test
