// Map scripts that talk to the players and steer the round: the dialogue box
// owned by one script at a time, the custom speaker's defaults, announcer
// messages, the music dim window, warps and exits guarded by the exit count,
// and bots added with their bounded settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/acs_thread.h"
#include "acs/map_script_probe.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "hud/k_dialogue.h"
#include "hud/k_hud.h"
#include "info/info.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_bot.h"
#include "resources/p_mapheader.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "world/level_test_util.h"
#include "world/p_specials.h"

namespace unity_acs_round_flow_test
{
using yrvo::test::MapScriptVar;

// Scripts are assembled from text, run through the map script interface, and judged by the engine
// globals and log text they leave behind. Go runs one script to be checked straight afterwards,
// and Result does the same for code that yields a value, read back through map variable 0. Scripts
// that must wait for each other are started with ACS_Execute and moved on with Tics. The globals
// carry over from one run to the next, so the order of runs inside a test matters.
class RoundFlow : public level_test::LevelTest
{
protected:
	void SetUp() override
	{
		LevelTest::SetUp();
		StartWith(yrvo::fixtures::LevelPk3{});
		CallTrace_Start();
		// Warps and exits act only while this count is 0, so a value left from elsewhere would
		// turn them into no-ops.
		exitcountdown = 0;
	}
	// The log is replaced on each run, so an expectation on it covers the latest script alone.
	void Go(const std::string &source, activator_t *activator = nullptr)
	{
		log = yrvo::test::RunGoScript(source, activator);
	}
	int32_t Result(const std::string &strings, const std::string &code)
	{
		Go(yrvo::test::GoScriptOfResult(strings, code));
		return MapScriptVar(0);
	}
	static void Tics(int count)
	{
		for (int i = 0; i < count; i++)
			ACS_Tick();
	}
};

TEST_F(RoundFlow, TheDialogueBelongsToTheScriptThatTookItLast)
{
	// "First" opens the box and waits for its text; "Second" takes the box; the first one's wait ends.
	yrvo::test::UseMapScripts(
		"string \"one\"\nstring \"two\"\nmapvar 0\nmapvar 1\n"
		"script \"First\"\n pushnumber 0\n callfunc 1 602\n callfunc 0 604\n incmapvar 0\n"
		" pushnumber 0\n callfunc 1 602\n terminate\n"
		"script \"Second\"\n pushnumber 1\n callfunc 1 602\n callfunc 0 603\n incmapvar 1\n terminate\n");
	ACS_Execute("First", nullptr, 0, nullptr, 0, nullptr);
	Tics(1);
	EXPECT_TRUE(g_dialogue.Active());
	EXPECT_EQ(MapScriptVar(0), 0) << "waiting for the text";
	ACS_Execute("Second", nullptr, 0, nullptr, 0, nullptr);
	// Once its wait ends, "First" calls 602 again; map variable 1 must still be 0 after that, so
	// the late call has not ended the wait of "Second".
	Tics(2);
	EXPECT_EQ(MapScriptVar(0), 1) << "another script took the dialogue: the wait is over";
	EXPECT_EQ(MapScriptVar(1), 0) << "the second one waits for the box to close";
	// Closing the box resumes nothing by itself: the waiting script goes on when it is next
	// ticked.
	g_dialogue.Dismiss();
	Tics(2);
	EXPECT_EQ(MapScriptVar(1), 1);
}

TEST_F(RoundFlow, InANetworkGameTheDialogueDoesNothingAndItsWaitsReturn)
{
	yrvo::test::Scoped<bool> network(netgame, true);
	// Map variable 0 is raised after both 603 and 604, so a 1 proves that each of them returned.
	Go("string \"hello\"\nmapvar 0\nscript \"Go\"\n pushnumber 0\n callfunc 1 602\n callfunc 0 603\n"
	   " callfunc 0 604\n incmapvar 0\n terminate\n");
	EXPECT_FALSE(g_dialogue.Active());
	EXPECT_EQ(MapScriptVar(0), 1) << "neither wait waited";
}

TEST_F(RoundFlow, ACustomSpeakerWithoutPortraitAndAnUnknownVoiceTalksAsTheDefault)
{
	// The four arguments are the indexes of the strings in declaration order: 0 gives the
	// speaker's name and 3 the unknown voice.
	Go("string \"Guide\"\nstring \"\"\nstring \"NoColour\"\nstring \"nosuchvoice\"\n"
	   "script \"Go\"\n pushnumber 0\n pushnumber 1\n pushnumber 2\n pushnumber 3\n callfunc 4 601\n terminate\n");
	EXPECT_EQ(g_dialogue.speaker(), "Guide");
	EXPECT_EQ(g_dialogue.typewriter().voiceSfx, 1380);
	EXPECT_EQ(log, "") << "no warning for the voice";
}

TEST_F(RoundFlow, MessagesGoToEveryViewOrTheActivatorsPlayer)
{
	// Without an activator the line for one player goes nowhere; the one for every view reaches all four.
	Go("string \"Lap!\"\nstring \"Goal\"\nscript \"Go\"\n pushnumber 0\n pushnumber 1\n pushnumber 0\n callfunc 3 700\n"
	   " pushnumber 1\n pushnumber 0\n pushnumber 1\n callfunc 3 701\n callfunc 0 703\n terminate\n");
	for (int32_t view = 0; view < 4; view++)
		EXPECT_EQ(yrvo::test::QueuedMessages(view), std::vector<std::string>{"Lap!"}) << view;
	EXPECT_EQ(K_MessageState(0).persistent_text, "") << "no activator player";

	// The activator's player (shown in view 0) gets a persistent line, then loses it.
	yrvo::test::JoinPlayer(0);
	mobj_t *kart = P_SpawnMobj(0, 0, 0, MT_PLAYER);
	// The activator below names just the object, so this pointer is the way from it to player 0.
	kart->player = &players[0];
	players[0].mo = kart;
	activator_t byPlayer{};
	byPlayer.mo = kart;
	// The arguments 0, 0, 1 put string 0 in persistent_text; the queue, which still holds "Lap!"
	// from the first script, gains nothing.
	Go("string \"Goal\"\nscript \"Go\"\n pushnumber 0\n pushnumber 0\n pushnumber 1\n callfunc 3 701\n terminate\n",
		&byPlayer);
	EXPECT_EQ(K_MessageState(0).persistent_text, "Goal");
	EXPECT_EQ(K_MessageState(1).persistent_text, "") << "no other view";
	Go("script \"Go\"\n callfunc 0 703\n terminate\n", &byPlayer);
	EXPECT_EQ(K_MessageState(0).persistent_text, "");
	EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{"Lap!"}) << "the queue is left as it was";
	// Unlike 703, which took away the persistent line alone, 702 empties the queue, and it needs
	// no activator.
	Go("script \"Go\"\n callfunc 0 702\n terminate\n");
	EXPECT_TRUE(yrvo::test::QueuedMessages(0).empty()) << "every view cleared";
}

TEST_F(RoundFlow, TheMusicDimWindowHoldsOrLastsForGood)
{
	G_ResetLevelTicker();
	// The window's start is taken from leveltime, so setting it by hand fixes the expected
	// numbers.
	leveltime = 100;
	Go("script \"Go\"\n pushnumber 35\n callfunc 1 512\n terminate\n");
	EXPECT_EQ(g_musicfade.start, 100u);
	EXPECT_EQ(g_musicfade.end, std::numeric_limits<uint32_t>::max()) << "no hold: for good";
	EXPECT_EQ(g_musicfade.length, 35);
	leveltime = 200;
	// With 10 and 70 a new window would start at 200; the start staying at 100 shows the call was
	// ignored.
	Go("script \"Go\"\n pushnumber 10\n pushnumber 70\n callfunc 2 512\n terminate\n");
	EXPECT_EQ(g_musicfade.start, 100u) << "a running window is left alone";

	// The window from tic 100 never ends, so without this reset the next call would be ignored
	// too.
	G_ResetLevelTicker();
	Go("script \"Go\"\n pushnumber 35\n pushnumber 70\n callfunc 2 512\n terminate\n");
	EXPECT_EQ(g_musicfade.start, 200u);
	EXPECT_EQ(g_musicfade.end, 200u + 35 + 70 + 35) << "down, held, up again";
	EXPECT_EQ(g_musicfade.restored, 0u);

	// A hold so long that the 32-bit sum would wrap ends at the last tic instead.
	G_ResetLevelTicker();
	// The plain sum is 200 + 3 * 2147483647 = 6442451141, beyond the 32-bit limit of 4294967295.
	Go("script \"Go\"\n pushnumber 2147483647\n pushnumber 2147483647\n callfunc 2 512\n terminate\n");
	EXPECT_EQ(g_musicfade.end, std::numeric_limits<uint32_t>::max());
}

TEST_F(RoundFlow, WarpsAndExitsActOncePerRoundEnd)
{
	Go("string \"\"\nscript \"Go\"\n pushnumber 0\n pushnumber 1\n callfunc 2 504\n terminate\n");
	EXPECT_EQ(log, "WARNING: MapWarp level name was not provided.\n");
	Go("string \"NOWHERE\"\nscript \"Go\"\n pushnumber 0\n pushnumber 1\n callfunc 2 504\n terminate\n");
	EXPECT_EQ(log, "WARNING: MapWarp level NOWHERE is not valid or loaded.\n");
	EXPECT_EQ(exitcountdown, 0u) << "the round goes on";

	const uint16_t map = G_MapNumber("MAP01");
	ASSERT_LT(map, nummapheaders);
	skipstats = 0;
	Go("string \"MAP01\"\nscript \"Go\"\n pushnumber 0\n pushnumber 0\n callfunc 2 504\n terminate\n");
	// The map is stored one higher than its number, which leaves 0 to mean that no override is
	// set.
	EXPECT_EQ(nextmapoverride, map + 1);
	// The warp's second argument was 0, and that skips the statistics.
	EXPECT_EQ(skipstats, 1);
	EXPECT_EQ(exitcountdown, 1u) << "the round ends at once";
	// Cleared while exitcountdown stays 1, so that a second warp taking effect would show here.
	nextmapoverride = 0;
	Go("string \"MAP01\"\nscript \"Go\"\n pushnumber 0\n pushnumber 0\n callfunc 2 504\n callfunc 0 507\n terminate\n");
	EXPECT_EQ(nextmapoverride, 0) << "a second warp in the same end does nothing";

	// 506 has to stop the running count first, or 507 would find the round already ending;
	// skipstats dropping from 1 to 0 shows that 507 did act.
	Go("script \"Go\"\n callfunc 0 506\n pushnumber 1\n callfunc 1 507\n terminate\n");
	EXPECT_EQ(exitcountdown, 1u) << "stopped, then exited again";
	EXPECT_EQ(skipstats, 0) << "with statistics";
	// These globals outlive the test, so they are put back for whatever runs next.
	nextmapoverride = 0;
	skipstats = 0;
}

TEST_F(RoundFlow, BotsTakeTheFirstFreeSlotWithBoundedSettings)
{
	for (int32_t n = 0; n < 2; n++)
		std::snprintf(skins[n].name, sizeof skins[n].name, "%c", 'a' + n);
	numskins = 2;
	yrvo::test::JoinPlayer(0);
	// Slot 0 is taken, so the bot gets slot 1. Difficulty 0 is raised to 1, while style 5 becomes
	// 0.
	const int32_t slot = Result("string \"\"\n", " pushnumber 0\n pushnumber 0\n pushnumber 5\n callfunc 3 505\n");
	ASSERT_EQ(slot, 1);
	EXPECT_TRUE(players[1].bot);
	EXPECT_EQ(players[1].skin, R_BotDefaultSkin());
	EXPECT_EQ(players[1].botstate.difficulty, 1);
	EXPECT_EQ(players[1].botstate.style, 0);
	// Difficulty 99 is lowered to 13. Style 1 is kept, so the 5 above was replaced by 0 and not
	// cut down to the nearest valid style.
	EXPECT_EQ(Result("string \"nosuch\"\n", " pushnumber 0\n pushnumber 99\n pushnumber 1\n callfunc 3 505\n"), 2);
	EXPECT_EQ(players[2].skin, R_BotDefaultSkin()) << "an unknown character: the default";
	EXPECT_EQ(players[2].botstate.difficulty, 13);
	EXPECT_EQ(players[2].botstate.style, 1);
	// Slots 0 to 2 hold the player and the two bots; filling the rest leaves no slot to find,
	// which is reported as -1.
	for (int i = 3; i < MAXPLAYERS; i++)
		yrvo::test::JoinPlayer(i);
	EXPECT_EQ(Result("string \"\"\n", " pushnumber 0\n pushnumber 5\n pushnumber 0\n callfunc 3 505\n"), -1)
		<< "every slot taken";
}

} // namespace unity_acs_round_flow_test
