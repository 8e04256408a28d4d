// Map scripts' questions about the round and the activator's player: the
// answers without a player, the player's fields, text comparison with signed
// bytes, the bounded unlockable numbers, the podium's best place and the
// synchronised random numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "kart/k_color.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/specials_test_util.h"

namespace unity_acs_queries_test
{
using yrvo::test::MapScriptVar;

class MapQueries : public SpecialsTest
{
protected:
	void SetUp() override
	{
		// The base fixture is set up first, since the room is loaded into the state it prepares.
		SpecialsTest::SetUp();
		LoadRooms(Rooms(1));
	}
	// What callfunc (a call-function number, or an instruction "pcode N") leaves on the stack.
	int32_t Ask(const std::string &call, activator_t *activator = nullptr, const std::string &strings = "")
	{
		// The script leaves the call's result in map variable 0, which is read back below. The log
		// is replaced on each call, so a check of it belongs right after the Ask it is about.
		log = yrvo::test::RunGoScript(yrvo::test::GoScriptOfResult(strings, " " + call + "\n"), activator);
		return MapScriptVar(0);
	}
	// Queries that answer with text return a string number, which this turns back into the text.
	static std::string Text(int32_t value) { return yrvo::test::ScriptText(value); }
};

TEST_F(MapQueries, WithoutAPlayerTheAnswersAreTheMissingValues)
{
	struct Case
	{
		// Only pcode 247, the player's number, answers -1: 0 is a real player slot and could not
		// mean that there is none.
		const char *call;
		int32_t answer;
	} cases[] = {{"pcode 247", -1}, {"pcode 119", 0}, {"pcode 120", 0}, {"pcode 122", 0}, {"pcode 248", 0},
		{"callfunc 0 304", 0}, {"callfunc 0 306", 0}, {"callfunc 0 307", 0}, {"callfunc 0 315", 0},
		{"callfunc 0 319", 0}, {"callfunc 0 320", 0}};
	for (const Case &c : cases)
		EXPECT_EQ(Ask(c.call), c.answer) << c.call;
	EXPECT_EQ(Text(Ask("callfunc 0 305")), skincolors[0].name) << "the dye of no object is colour 0's";
}

TEST_F(MapQueries, TheActivatorsPlayerAnswersFromItsRecord)
{
	FakeObject kart;
	FakePlayer player(3);
	player.Attach(kart);
	kart->tid = 12;
	player->ctfteam = 2;
	// The count is a signed byte, so 200 is stored as 200 - 256 = -56, and the script must see -56
	// with its sign kept.
	player->rings = static_cast<int8_t>(200 - 256);
	player->roundscore = 77;
	player->laps = 2;
	player->bot = true;
	player->exiting = 5;
	player->dye = 3;
	activator_t byKart{};
	// Only the object is set. The player has to be found through it, by the link that Attach made.
	byKart.mo = kart.get();
	struct Case
	{
		const char *call;
		int32_t answer;
	} cases[] = {{"pcode 247", 3}, {"pcode 119", 2}, {"pcode 120", -56}, {"pcode 122", 77}, {"pcode 248", 12},
		{"callfunc 0 307", 2}, {"callfunc 0 315", 1}, {"callfunc 0 320", 1}};
	for (const Case &c : cases)
		EXPECT_EQ(Ask(c.call, &byKart), c.answer) << c.call;
	// Guards the read of skincolors[3] below, so a short colour table stops the test here.
	ASSERT_GT(numskincolors, 3);
	EXPECT_EQ(Text(Ask("callfunc 0 305", &byKart)), skincolors[3].name) << "a player's object gives its dye";

	// An object that is not a player's: its tid and colour, no player.
	FakeObject ring;
	ring->tid = 4;
	ring->color = 1;
	activator_t byRing{};
	byRing.mo = ring.get();
	EXPECT_EQ(Ask("pcode 248", &byRing), 4);
	EXPECT_EQ(Ask("pcode 247", &byRing), -1);
	EXPECT_EQ(Text(Ask("callfunc 0 305", &byRing)), skincolors[1].name);
}

TEST_F(MapQueries, TextsCompareAsSignedBytes)
{
	struct Case
	{
		const char *a, *b;
		// Answers are reduced to -1, 0 or 1. As a signed byte \xE9 is -23, below 'e' (101); read
		// unsigned it would be 233 and the answer 1.
		int32_t strcmp, strcasecmp;
	} cases[] = {{"abc", "abc", 0, 0}, {"ABC", "abc", -1, 0}, {"\\xE9", "e", -1, -1}, {"ab", "abc", -1, -1},
		{"b", "a", 1, 1}, {"", "", 0, 0}};
	for (const Case &c : cases)
	{
		// Strings are numbered in the order they are declared, so a is string 0 and b is string 1,
		// matching the two numbers pushed.
		const std::string strings = std::string("string \"") + c.a + "\"\nstring \"" + c.b + "\"\n";
		EXPECT_EQ(Ask("pushnumber 0\n pushnumber 1\n callfunc 2 100", nullptr, strings), c.strcmp) << c.a << c.b;
		EXPECT_EQ(Ask("pushnumber 0\n pushnumber 1\n callfunc 2 101", nullptr, strings), c.strcasecmp) << c.a << c.b;
	}
}

TEST_F(MapQueries, UnlockableNumbersAreBounded)
{
	FakeObject kart;
	FakePlayer player(0);
	player.Attach(kart);
	player->roundconditions.triggers = 1u << 4;
	activator_t byKart{};
	byKart.mo = kart.get();
	// 260 is 256 + 4, so it reaches the bit set above.
	EXPECT_EQ(Ask("pushnumber 260\n callfunc 1 302", &byKart), 1) << "the low 8 bits: trigger 4";
	// 300 keeps 300 - 256 = 44 in its low 8 bits, past the 32 bits of the trigger word. The
	// message names the reduced number.
	EXPECT_EQ(Ask("pushnumber 300\n callfunc 1 302", &byKart), 0);
	EXPECT_EQ(log, "Bad unlockable trigger ID 44\n");
	// Trigger 5 is a good number whose bit is not set, so this 0 is a plain no.
	EXPECT_EQ(Ask("pushnumber 5\n callfunc 1 302", &byKart), 0);
	// Call 303 does not reduce its argument: -1 and 1024 appear in the messages as they were
	// passed.
	EXPECT_EQ(Ask("pushnumber -1\n callfunc 1 303"), 0);
	EXPECT_EQ(log, "Bad unlockable ID -1\n");
	EXPECT_EQ(Ask("pushnumber 1024\n callfunc 1 303"), 0);
	EXPECT_EQ(log, "Bad unlockable ID 1024\n");
}

TEST_F(MapQueries, RoundQueries)
{
	FakePlayer bot(0), human(1), spectator(2);
	bot->bot = true;
	bot->position = 1;
	human->position = 3;
	spectator->spectator = 1;
	spectator->position = 2;
	// The bot in place 1 and the spectator in place 2 are both passed over, which leaves the
	// human's 3.
	EXPECT_EQ(Ask("callfunc 0 501"), 3) << "the best place of a human player";
	human->bot = true;
	EXPECT_EQ(Ask("callfunc 0 501"), 16) << "only bots";
	// Bots count here: both players left in the game are bots by now.
	EXPECT_EQ(Ask("pcode 90"), 2) << "players in the game, not spectating";

	starttime = 0;
	leveltime = 5;
	EXPECT_EQ(Ask("callfunc 0 316"), 0) << "no start countdown";
	starttime = 10;
	// The countdown runs while leveltime is below starttime: 5 < 10 answers 1, and at 10 it is
	// over.
	EXPECT_EQ(Ask("callfunc 0 316"), 1);
	leveltime = 10;
	EXPECT_EQ(Ask("callfunc 0 316"), 0);
	EXPECT_EQ(Ask("pcode 93"), 10);

	EXPECT_EQ(Ask("pushnumber 5\n pushnumber 5\n pcode 57"), 5);
	for (int i = 0; i < 20; i++)
	{
		// The lower bound is pushed first, and both bounds may be drawn, so there are 8 possible
		// values.
		const int32_t drawn = Ask("pushnumber -3\n pushnumber 4\n pcode 57");
		EXPECT_GE(drawn, -3);
		EXPECT_LE(drawn, 4);
	}
	// The range holds 2147483647 + 2147483648 + 1 = 4294967296 values, which wraps to 0 in 32
	// bits; a remainder by that would divide by zero.
	Ask("pushnumber -2147483648\n pushnumber 2147483647\n pcode 57"); // the whole range draws once, safely
	EXPECT_EQ(log, "");
}

} // namespace unity_acs_queries_test
