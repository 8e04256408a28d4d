// Map scripts run by the game: the console reports of killed threads, the
// starts of named scripts (run, run always, pause, stop) with their mixed
// arguments, forced starts with their own activators, the position tic, the
// print endings, and line specials called from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/acs_thread.h"
#include "acs/map_script_probe.h"
#include "console/console.h"
#include "fixtures/level_builder.h"
#include "game/p_setup_level.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "support/engine_states.h"
#include "world/level_test_util.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_acs_map_scripts_test
{
using yrvo::test::MapScriptVar;
using yrvo::test::UseMapScripts;
namespace vm = yrvo::acs::vm;

class MapScripts : public level_test::LevelTest
{
protected:
	// Runs tics of scripts with their console output in log.
	void Tics(int count)
	{
		Logged([&] {
			for (int i = 0; i < count; i++)
				ACS_Tick();
		});
	}
	static std::vector<yrvo::acs::Thread *> Threads()
	{
		std::vector<yrvo::acs::Thread *> threads;
		for (const auto &thread : ACSEnv.mapScope().threads())
			if (thread->state != vm::ThreadState::kStopped)
				threads.push_back(&yrvo::acs::GameThread(thread.get()));
		return threads;
	}
};

TEST_F(MapScripts, KilledThreadsAreReportedWordForWordAndTheOthersGoOn)
{
	struct Case
	{
		const char *name;
		const char *script;
		const char *report;
	} cases[] = {
		{"runaway", "script \"Spin\" type 1\nloop:\n goto loop\n", "Terminated runaway script Spin\n"},
		{"function 13", "script 1 type 1\n callfunc 0 13\n",
			"ACSVM ERROR: Unknown function 13 in script 1\nScript terminated.\n"},
		{"unknown instruction", "script 2 type 1\n pcode 4000\n",
			"ACSVM ERROR: Unknown opcode 4000 in script 2\nScript terminated.\n"},
		// The location is the killing instruction's code word from the code's start, in decimal: every
		// instruction and every operand one word.
		{"jump out", "script 3 type 1\n goto 9000\n",
			"ACSVM ERROR: Jumped to out of bounds location 0 in script 3\nScript terminated.\n"},
		{"division by zero", "script 4 type 1\n pushnumber 1\n pushnumber 0\n divide\n",
			"ACSVM ERROR: Kill 7:0 at 4 in script 4\nScript terminated.\n"},
		{"a later script",
			"script 5 type 0\n pushnumber 1\n pushnumber 2\n add\n drop\n terminate\n"
			"script 6 type 1\n pushnumber 1\n pushnumber 0\n modulus\n",
			"ACSVM ERROR: Kill 7:0 at 11 in script 6\nScript terminated.\n"},
		// Compressed code counts the same words where its bytes are fewer.
		{"compressed", "format acse-compressed\nscript 4 type 1\n pushbyte 1\n pushbyte 0\n divide\n",
			"ACSVM ERROR: Kill 7:0 at 4 in script 4\nScript terminated.\n"},
	};
	for (const Case &c : cases)
	{
		const std::string text = c.script;
		const bool format = text.rfind("format", 0) == 0;
		const std::string head = format ? text.substr(0, text.find('\n') + 1) : "";
		UseMapScripts(head + "mapvar 0\n" + text.substr(head.size()) +
			"script 9 type 1\n incmapvar 0\n delaydirect 1\n restart\n");
		ACS_RunLevelStartScripts();
		Tics(1);
		EXPECT_EQ(log, std::string("ERROR: ") + c.report) << c.name;
		Tics(1);
		EXPECT_EQ(log, "") << c.name;
		EXPECT_EQ(MapScriptVar(0), 2) << c.name << ": the other script ran on both tics";
	}
}

TEST_F(MapScripts, AnOldScriptNumberCarriesItsType)
{
	// ACS0: 1005 is script 5 of type 1, a level-start script.
	UseMapScripts("format acs0\nscript 1005\n pushnumber 7\n assignworldvar 0\n terminate\n");
	const vm::ScriptRef five = ACSEnv.mapScope().findScriptRef(5);
	ASSERT_TRUE(five);
	EXPECT_EQ(five.script->type, 1u);
	ACS_RunLevelStartScripts();
	Tics(1);
	EXPECT_EQ(ACSEnv.hubScope().variables[0], 7);
}

TEST_F(MapScripts, NamedScriptsRunOnceRunAgainPauseAndResume)
{
	UseMapScripts("mapvar 0\nscript \"Count\"\n incmapvar 0\n delaydirect 5\n incmapvar 0\n terminate\n");
	const int32_t none[9] = {};
	EXPECT_TRUE(ACS_Execute("Count", none, 9, nullptr, 0, nullptr));
	EXPECT_FALSE(ACS_Execute("Count", none, 9, nullptr, 0, nullptr)) << "it runs already";
	EXPECT_FALSE(ACS_Execute("Nobody", none, 9, nullptr, 0, nullptr));
	Tics(1);
	EXPECT_EQ(MapScriptVar(0), 1);
	EXPECT_TRUE(ACS_ExecuteAlways("Count", none, 9, nullptr, 0, nullptr));
	Tics(1);
	EXPECT_EQ(MapScriptVar(0), 2) << "a second thread";
	EXPECT_EQ(Threads().size(), 2u);

	EXPECT_TRUE(ACS_Suspend("Count"));
	Tics(10);
	EXPECT_EQ(MapScriptVar(0), 2) << "paused";
	EXPECT_TRUE(ACS_Execute("Count", none, 9, nullptr, 0, nullptr)) << "resumed where it stopped";
	Tics(10);
	EXPECT_EQ(MapScriptVar(0), 3) << "only the resumed thread went on";
	EXPECT_TRUE(ACS_Terminate("Count"));
	EXPECT_FALSE(ACS_Terminate("Count"));
	EXPECT_FALSE(ACS_Suspend("Nobody"));
	EXPECT_TRUE(Threads().empty());
}

TEST_F(MapScripts, ArgumentsMixNumbersAndTexts)
{
	const int32_t numbers[] = {0, 7, 0, 3};
	const char *const texts[] = {"first", "ignored", nullptr};
	const auto text = [](const char *t) { return static_cast<int32_t>(~ACSEnv.strings.intern(t)); };
	EXPECT_EQ(ACS_MixArgs(numbers, texts), (std::vector<int32_t>{text("first"), 7, 0, 3}));
	const char *const more[] = {nullptr, "b", nullptr, nullptr, "e"};
	EXPECT_EQ(ACS_MixArgs({numbers, 2}, more), (std::vector<int32_t>{0, 7, text(""), text(""), text("e")}));

	// A script started by a special: its text argument where the number is 0.
	UseMapScripts("mapvar 0\nscript \"Name\" args 2\n beginprint\n pushscriptvar 0\n printstring\n endlog\n"
				  " pushscriptvar 1\n assignmapvar 0\n terminate\n");
	const int32_t args[9] = {0, 5};
	const char *const name[] = {"player"};
	EXPECT_TRUE(ACS_Execute("Name", args, 9, name, 1, nullptr));
	Tics(1);
	EXPECT_EQ(log, "player\n");
	EXPECT_EQ(MapScriptVar(0), 5);
}

TEST_F(MapScripts, ForcedStartsHaveTheirOwnActivators)
{
	StartWith(yrvo::fixtures::LevelPk3{});
	ASSERT_TRUE(Logged([] { return P_LoadLevel(false, false); })) << log;
	yrvo::test::JoinPlayer(0);
	yrvo::test::JoinPlayer(1);
	P_PostLoadLevel();
	ASSERT_NE(players[0].mo, nullptr);
	ASSERT_NE(players[1].mo, nullptr);
	UseMapScripts("script 3 type 3\n delaydirect 10\n terminate\nscript 1 type 1\n delaydirect 10\n terminate\n");
	ACS_RunPlayerDeathScript(&players[0]);
	ACS_RunPlayerDeathScript(&players[1]);
	ACS_RunLevelStartScripts();
	ACS_RunLevelStartScripts();
	const std::vector<yrvo::acs::Thread *> threads = Threads();
	ASSERT_EQ(threads.size(), 3u) << "two deaths, one level start";
	EXPECT_EQ(threads[0]->info.presentObject(), players[0].mo);
	EXPECT_EQ(threads[1]->info.presentObject(), players[1].mo);
	EXPECT_EQ(threads[1]->info.player(), &players[1]);
	EXPECT_EQ(threads[2]->info.presentObject(), nullptr) << "the level start has no activator";
	EXPECT_EQ(threads[0]->result, 1) << "a started script's result is 1";

	// The activator's object removed while the script waits: it counts as absent, its memory kept.
	mobj_t *kart = players[1].mo;
	P_RemoveMobj(kart);
	const int32_t held = kart->thinker.references;
	EXPECT_EQ(threads[1]->info.presentObject(), nullptr);
	Tics(20);
	EXPECT_TRUE(Threads().empty());
	EXPECT_EQ(kart->thinker.references, held - 1) << "the thread let go of it when it ended";
}

TEST_F(MapScripts, ThePositionScriptRunsAtTheRaceStartOnly)
{
	struct Case
	{
		uint32_t intro, start;
		int32_t runs;
	} cases[] = {{10, 50, 1}, {50, 50, 0}, {60, 50, 0}};
	for (const Case &c : cases)
	{
		UseMapScripts("mapvar 0\nscript 6 type 6\n incmapvar 0\n terminate\n");
		introtime = c.intro;
		starttime = c.start;
		for (uint32_t tic = 0; tic < 100; tic++)
		{
			leveltime = tic;
			ACS_RunClockScripts();
			Tics(1);
		}
		EXPECT_EQ(MapScriptVar(0), c.runs) << c.intro << " " << c.start;
	}
}

TEST_F(MapScripts, PrintEndingsEmptyTheBuffer)
{
	UseMapScripts("string \"shown\"\nmapvar 0\nscript 1 type 1\n beginprint\n pushnumber 0\n printstring\n endprint\n"
				  " pushnumber 5\n printnumber\n endlog\n"
				  " beginprint\n pushnumber 6\n printnumber\n endprintbold\n pushnumber 7\n printnumber\n endlog\n"
				  " terminate\n");
	ACS_RunLevelStartScripts();
	Tics(1);
	// Without an activator nothing shows; the bold echo is for everybody (and on the console).
	EXPECT_EQ(log, "5\n6\n7\n") << "each ending empties the buffer, shown or not";
}

TEST_F(MapScripts, LineSpecialsFromAScriptTakeTheirWordsAlsoAsTexts)
{
	// Special 475 takes its script name from string argument 0; the word 1 names module string 1.
	cht_debug = DBG_GAMELOGIC;
	UseMapScripts("string \"unused\"\nstring \"Second\"\nmapvar 0\n"
				  "script 1 type 1\n lspec1direct 475 1\n lspec1direct 475 77\n terminate\n"
				  "script \"Second\"\n incmapvar 0\n terminate\n");
	ACS_RunLevelStartScripts();
	Tics(1);
	EXPECT_EQ(MapScriptVar(0), 1) << "started and run in the same pass";
	EXPECT_EQ(log, "Special type 475: No script name given\n") << "a word naming no string is no text";
}

// A script run for its result outside the tic's pass (a line special, an
// add-on's hook) leaves no ended thread behind: nothing else would take it
// away while no script runs.
TEST_F(MapScripts, ResultScriptsRunOutsideATicLeaveNoThreads)
{
	UseMapScripts("script \"Sum\" args 2\n pushscriptvar 0\n pushscriptvar 1\n add\n setresultvalue\n terminate\n"
				  "script \"Wait\"\n delaydirect 5\n terminate\n");
	const int32_t args[] = {2, 3};
	for (int i = 0; i < 100; i++)
		ASSERT_EQ(ACS_ExecuteResult("Sum", args, 2, nullptr), 5);
	EXPECT_TRUE(ACSEnv.mapScope().threads().empty());
	// One that waits stays until its wait is over.
	EXPECT_EQ(ACS_ExecuteResult("Wait", nullptr, 0, nullptr), 1);
	EXPECT_EQ(ACSEnv.mapScope().threads().size(), 1u);
	Tics(6);
	EXPECT_TRUE(ACSEnv.mapScope().threads().empty());
}

} // namespace unity_acs_map_scripts_test
