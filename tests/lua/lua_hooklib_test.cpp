/*
 * Checks the hooks that scripts register with addHook and the engine runs. A script registers
 * functions, the test fires them through an engine entry point or by ticking the world, and the
 * hooks leave marks in script globals or in the captured output. The cases cover the checks at
 * registration, the order of hooks, how several answers become one, and what follows when a hook
 * fails, loops or removes an object. The fixture loads a small map and puts one ring in it, which
 * the object hooks act on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "console/command.h"
#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_clisrv.h"
#include "playsim/p_map.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_lua_lua_hooklib_test
{

using testing::HasSubstr;
using yrvo::test::Captured;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;

class ScriptHooks : public TestWorld
{
protected:
	ScriptHooks()
	{
		// The map has to be there first, since the ring is spawned into it.
		LoadMap(yrvo::fixtures::SplitRoom());
		ring = P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING);
	}
	mobj_t *ring = nullptr;
};

TEST_F(ScriptHooks, RegistrationIsCheckedAndOnlyAtLoadTime)
{
	// Valid types run from 0 to NUMMOBJTYPES - 1, so this count is the first number past the end;
	// -1 tests the other side.
	const std::string types = std::to_string(NUMMOBJTYPES);
	yrvo::test::ExpectScriptOutputs({
		{"addHook('mobjthinker', function() end)", "bad argument #1 to 'addHook' (invalid hook 'mobjthinker')"},
		{"addHook('MobjThinker', function() end, " + types + ")", "bad argument #3 to 'addHook' (invalid mobjtype_t)"},
		{"addHook('MobjThinker', function() end, -1)", "bad argument #3 to 'addHook' (invalid mobjtype_t)"},
		{"addHook('ThinkFrame')", "bad argument #2 to 'addHook' (function expected, got no value)"},
		{"addHook('SpecialExecute', function() end)", "bad argument #3 to 'addHook' (string expected, got no value)"},
		{"addHook('HUD', function() end, 'nowhere')", "bad argument #3 to 'addHook' (invalid option 'nowhere')"},
		{"addHook('ThinkFrame', function() addHook('ThinkFrame', function() end) end)", nullptr},
	});
	// Loading the last case raised nothing, as its inner addHook had not run yet. Firing the hook
	// runs it, and now registration is refused.
	EXPECT_THAT(Captured([] { LUA_HookThinkFrame(); }),
		HasSubstr("This function cannot be called from within a hook or coroutine!"));
}

TEST_F(ScriptHooks, ObjectHooksRunForEveryTypeFirstThenTheirOwn)
{
	// The ring's hook is registered before the general one, yet "any " comes first in the result:
	// the order follows the kind of registration, not the time. The third hook belongs to the next
	// type and would both leave a mark and return true if it ran.
	RunScript("rawset(_G, 'seen', '') "
			  "addHook('MobjThinker', function(mo) rawset(_G, 'seen', seen .. 'ring ') end, MT_RING) "
			  "addHook('MobjThinker', function(mo) rawset(_G, 'seen', seen .. 'any ') return 0 end) "
			  "addHook('MobjThinker', function(mo) rawset(_G, 'seen', seen .. 'other ') return true end, MT_RING + 1)");
	EXPECT_FALSE(LUA_HookMobj(ring, MobjThinker)) << "0 is false";
	EXPECT_EQ(ScriptGlobal("seen"), "any ring ");
	EXPECT_FALSE(LUA_HookMobj(ring, MobjFuse)) << "another kind has no hook";
	EXPECT_FALSE(LUA_HookMobj(nullptr, MobjThinker));
}

TEST_F(ScriptHooks, ResultsCombineByTheirKindsRules)
{
	// One pair of answers gives three results, since each kind has its own rule. For ShouldDamage,
	// 0 means no answer, 1 yes and 2 no.
	struct rule_case
	{
		const char *first, *second; // what the two hooks return
		uint8_t should_damage;      // last word
		bool damage;                // any true
		bool team_switch;           // any false
	};
	// Take "true" then "false": the last answer is no, so 2; one was true, so damage holds; one
	// was false, so the switch is refused. A nil leaves the earlier answer alone, which is why
	// "true", "nil" gives 1. The number 0 counts as an answer of false, not as silence, and a hook
	// that raises an error counts as silence.
	const rule_case cases[] = {
		{"nil", "nil", 0, false, true},
		{"true", "false", 2, true, false},
		{"true", "nil", 1, true, true},
		{"false", "true", 1, true, false},
		{"0", "nil", 2, false, false},
		{"1", "error('x')", 1, true, true},
	};
	for (const rule_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.first) + ", " + c.second);
		// Drops the hooks of the case before, which would otherwise answer too; the next RunScript
		// builds a new state.
		LUA_Shutdown();
		for (const char *kind : {"ShouldDamage", "MobjDamage", "TeamSwitch"})
			RunScript(std::string("addHook('") + kind + "', function() return " + c.first + " end) addHook('" + kind +
				"', function() return " + c.second + " end)");
		// Keeps the error report of the last case out of the test's output.
		Captured([&] {
			EXPECT_EQ(LUA_HookShouldDamage(ring, nullptr, nullptr, 1, 0), c.should_damage);
			EXPECT_EQ(LUA_HookMobjDamage(ring, nullptr, nullptr, 1, 0), c.damage);
			EXPECT_EQ(LUA_HookTeamSwitch(&players[0], 1, true, false, false), c.team_switch);
		});
	}
}

TEST_F(ScriptHooks, WithoutHooksEveryEntryGivesItsDefault)
{
	// With no state at all, each entry must return its default early. For a team switch that
	// default is true, since a hook can only refuse it.
	LUA_Shutdown();
	EXPECT_EQ(LUA_HookShouldDamage(ring, nullptr, nullptr, 1, 0), 0);
	EXPECT_TRUE(LUA_HookTeamSwitch(&players[0], 1, true, false, false));
	EXPECT_FALSE(LUA_HookMobj(ring, MobjSpawn));
	EXPECT_EQ(LUA_Hook2Mobj(ring, ring, MobjCollide), 0);
	LUA_HookThinkFrame();
	EXPECT_EQ(gL, nullptr) << "no state was made for them";
	RunScript(
		"addHook('BotRespawn', function() print('never') end) addHook('SeenPlayer', function() print('never') end)");
	// Registering these kinds is accepted, but a full tic does not call them.
	EXPECT_EQ(Captured([&] { P_Ticker(true); }), "") << "kinds the game never runs";
}

TEST_F(ScriptHooks, AFailingHookIsReportedOnceAndTheGameGoesOn)
{
	// The count goes up before the error, so it shows how often the hook ran even though it never
	// finishes.
	RunScript("rawset(_G, 'n', 0) addHook('ThinkFrame', function() rawset(_G, 'n', n + 1) error('broken') end)");
	std::string output;
	for (int tic = 0; tic < 5; tic++)
		output += Captured([] { P_Ticker(true); });
	EXPECT_EQ(ScriptGlobal("n"), "5") << "it still runs every tic";
	EXPECT_THAT(output, HasSubstr("test.lua:1: broken\nstack traceback:"));
	// The first and last match are at the same place, so the text occurs once in the output of all
	// five tics.
	EXPECT_EQ(output.find("broken"), output.rfind("broken")) << output;
	EXPECT_EQ(leveltime, 5u);

	// Scoped puts the debug flags back at the end of the test. The flag lifts the report-once
	// rule, so the same hook now reports in both tics.
	const yrvo::test::Scoped<uint32_t> debug(cht_debug, cht_debug | DBG_LUA);
	output = Captured([] { P_Ticker(true); }) + Captured([] { P_Ticker(true); });
	EXPECT_NE(output.find("broken"), output.rfind("broken")) << "with Lua debugging every error shows";
}

TEST_F(ScriptHooks, AnEndlessHookStopsAtTheSameInstructionEachTic)
{
	// The loop stores its count on every round, so when the hook is stopped the global holds the
	// last round it finished. PostThinkFrame runs later in the same tic and adds that number to
	// the list.
	RunScript("rawset(_G, 'counts', '') addHook('MobjThinker', function(mo) local n = 0 "
			  "while 1 do n = n + 1 rawset(_G, 'last', n) end end, MT_RING) "
			  "addHook('PostThinkFrame', function() rawset(_G, 'counts', counts .. last .. ' ') end)");
	const std::string output = Captured([] {
		P_Ticker(true);
		P_Ticker(true);
	});
	EXPECT_THAT(output, HasSubstr("script took too long"));
	const std::string counts = ScriptGlobal("counts");
	// Two tics give two numbers, each followed by a space. The text up to the first space,
	// repeated, must give the whole list, so both tics stopped at the same count.
	const std::string first = counts.substr(0, counts.find(' '));
	EXPECT_EQ(counts, first + " " + first + " ") << "every machine stops it at the same instruction";
	EXPECT_EQ(leveltime, 2u);
}

TEST_F(ScriptHooks, SpecialExecuteFindsItsNameInUpperCase)
{
	// The script registers 'door' in lower case, but only "DOOR" finds it: the name is raised at
	// registration and the caller's string is compared as it stands.
	RunScript("rawset(_G, 'seen', '') addHook('SpecialExecute', function(activator, args, strings) "
			  "rawset(_G, 'seen', seen .. 'ran ') end, 'door')");
	char name[] = "DOOR";
	char lower[] = "door";
	int32_t args[10] = {};
	// The first string is the name looked up, so changing strings[0] alone decides whether the
	// hook runs.
	char *strings[2] = {lower, nullptr};
	LUA_HookSpecialExecute(nullptr, args, strings);
	EXPECT_EQ(ScriptGlobal("seen"), "");
	strings[0] = name;
	LUA_HookSpecialExecute(nullptr, args, strings);
	EXPECT_EQ(ScriptGlobal("seen"), "ran ");
}

TEST_F(ScriptHooks, HudAndCommandHooksMayNotChangeTheGame)
{
	RunScript("addHook('ViewpointSwitch', function() P_RandomByte() end) "
			  "addHook('PlayerCmd', function() P_RandomByte() end)");
	// A random call from these hooks would move the shared seed on one machine only and put it out
	// of step with the others, so the seed must be unchanged afterwards.
	const uint32_t seed = P_GetRandSeed(0);
	EXPECT_THAT(Captured([] { LUA_HookViewpointSwitch(&players[0], &players[1], true); }),
		HasSubstr("HUD rendering code should not call this function!"));
	ticcmd_t cmd{};
	EXPECT_THAT(Captured([&] { LUA_HookTiccmd(&players[0], &cmd); }),
		HasSubstr("CMD building code should not call this function!"));
	EXPECT_EQ(P_GetRandSeed(0), seed);
	// Both hooks ended in an error, so these flags must be cleared on the failing path too, or
	// later game hooks would be refused.
	EXPECT_EQ(hud_running, 0);
	EXPECT_EQ(hook_cmd_running, 0);
}

// A collision hook's answer decides the pair (the moving object's own hook is
// asked only when it did not); a hook that removes the mover ends the pair's
// check there, and the removed mover goes nowhere.
TEST_F(ScriptHooks, CollisionAnswersDecideThePairAndARemovedMoverEndsIt)
{
	gamestate = GS_LEVEL;
	// The first hook belongs to the object that is met and gets the mover second. It returns the
	// global 'answer', which each case sets. The second hook belongs to the mover and only counts;
	// it returns nothing, so the game's rules still decide.
	RunScript("addHook('MobjCollide', function(met, mover) "
			  "if answer == 'remove' then P_RemoveMobj(mover) return true end return answer end, MT_RING) "
			  "addHook('MobjMoveCollide', function(mover, met) rawset(_G, 'asked', asked + 1) end, MT_RING)");
	struct collide_case
	{
		const char *answer;
		bool fits;
		bool removed;
		int movehooks;
	};
	const collide_case cases[] = {
		{"nil", true, false, 1},   // the game's rules: a ring stops nothing
		{"true", false, false, 0}, // blocks
		{"false", true, false, 0}, // passes without more rules
		{"'remove'", false, true, 0},
	};
	for (const collide_case &c : cases)
	{
		SCOPED_TRACE(c.answer);
		RunScript(std::string("rawset(_G, 'asked', 0) rawset(_G, 'answer', ") + c.answer + ")");
		// Each case needs a new mover, as one of them removes it. It starts at 96, 96, away from
		// the ring at 32, 32, and is only tested at the ring's place.
		mobj_t *mover = P_SpawnMobj(96 * FRACUNIT, 96 * FRACUNIT, 0, MT_RING);
		EXPECT_EQ(P_CheckPosition(mover, ring->x, ring->y, nullptr), c.fits);
		EXPECT_EQ(P_MobjWasRemoved(mover), c.removed);
		EXPECT_EQ(ScriptGlobal("asked"), std::to_string(c.movehooks));
		// A mover that its hook removed must not be removed a second time.
		if (!c.removed)
			P_RemoveMobj(mover);
	}
	EXPECT_FALSE(P_MobjWasRemoved(ring));
}

// While its MobjRemoved hooks run, an object already counts as removed: a
// hook removing it again does nothing, and the game removes it once.
TEST_F(ScriptHooks, AnObjectBeingRemovedCountsAsRemovedInItsHook)
{
	gamestate = GS_LEVEL;
	// The hook removes its own object, so without the mark set beforehand it would call itself
	// again and again.
	RunScript("rawset(_G, 'removals', 0) addHook('MobjRemoved', function(mo) "
			  "rawset(_G, 'removals', removals + 1) P_RemoveMobj(mo) end, MT_RING)");
	EXPECT_EQ(Captured([&] { P_RemoveMobj(ring); }), "");
	EXPECT_EQ(ScriptGlobal("removals"), "1") << "the hook's own removal did not start another";
	EXPECT_TRUE(P_MobjWasRemoved(ring));
}

// This machine leaving a game runs the GameQuit hooks with false, whichever
// way it leaves: the server gone, a kick, or the exit command.
TEST_F(ScriptHooks, LeavingTheGameRunsGameQuitWithoutQuitting)
{
	RunScript("rawset(_G, 'quits', '') addHook('GameQuit', function(q) rawset(_G, 'quits', quits .. tostring(q) .. ' "
			  "') end)");
	// The captured text is not checked; capturing only keeps the notices out of the test's output.
	Captured([] { CL_ServerDisconnected("Server has shutdown\n"); });
	EXPECT_EQ(ScriptGlobal("quits"), "false ");
	Captured([] { COM_ImmedExecute("exitgame"); });
	// The list grows by one entry for each way out, so neither leaves the hook out or runs it
	// twice. tostring would show "nil" if the argument were missing.
	EXPECT_EQ(ScriptGlobal("quits"), "false false ");
}

} // namespace unity_lua_lua_hooklib_test
