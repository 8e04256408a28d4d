// The rule and mode queries: when settings may change the rules, the podium's running and its places.
#include <gtest/gtest.h>

#include <vector>

#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "race/k_podium.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_race_k_rules_test
{

namespace
{

class Rules : public TestWorld
{
};

// The two answers differ only in the replay row: the argument says whether playback is tolerated.
// The tutorial challenge blocks changes at 2 but not at 1.
TEST_F(Rules, RulesChangeOnlyOutsideRunsThatKeepThem)
{
	struct Case
	{
		const char *what;
		// A plain function pointer, so the lambdas capture nothing and work on the globals alone.
		void (*set)();
		bool withreplays, withoutreplays; // K_CanChangeRules(true), K_CanChangeRules(false)
	};
	const Case cases[] = {
		{"a free match", [] {}, true, true},
		{"a replay plays back", [] { demo.playback = 1; }, true, false},
		{"a Grand Prix", [] { grandprixinfo.gp = true; }, false, false},
		{"a marathon", [] { marathonmode = 1; }, false, false},
		{"time attack", [] { modeattacking = 1; }, false, false},
		{"the tutorial", [] { gametype = GT_TUTORIAL; }, false, false},
		{"a tutorial challenge", [] { tutorialchallenge = 2; }, false, false},
		{"a tutorial challenge only entered", [] { tutorialchallenge = 1; }, true, true},
	};
	for (const Case &c : cases)
	{
		// Clears what the case before has set; otherwise the first blocking mode would decide
		// every later row.
		yrvo::test::ResetEngine();
		c.set();
		EXPECT_EQ(K_CanChangeRules(true), c.withreplays) << c.what;
		EXPECT_EQ(K_CanChangeRules(false), c.withoutreplays) << c.what;
	}
	yrvo::test::ResetEngine();
}

TEST_F(Rules, ThePodiumRunsInTheCeremonyState)
{
	EXPECT_FALSE(K_PodiumSequence());
	yrvo::test::Scoped<gamestate_t> ceremony(gamestate, GS_CEREMONY);
	EXPECT_TRUE(K_PodiumSequence());
}

// A place is one more than the number of players ahead. Scores 5, 9 and 7 give places 3, 1 and 2.
// On equal scores a human goes before a bot, and between two of a kind the lower slot goes first.
// A spectating human is left out of the others' count, so two slots can both report 1 in that row.
TEST_F(Rules, PodiumPlacesPutHumansAheadOfBotsOnTiesAndAreEachHeldOnce)
{
	struct Slot
	{
		uint32_t score;
		bool bot;
		bool spectator;
	};
	struct Case
	{
		const char *what;
		std::vector<Slot> slots;
		std::vector<uint8_t> places;
	};
	const Case cases[] = {
		{"by score", {{5, false, false}, {9, false, false}, {7, true, false}}, {3, 1, 2}},
		{"a human before a bot of the same score", {{4, false, false}, {4, true, false}}, {1, 2}},
		{"a bot before a human of the same score", {{4, true, false}, {4, false, false}}, {2, 1}},
		{"two bots by slot", {{4, true, false}, {4, true, false}}, {1, 2}},
		{"two humans by slot", {{4, false, false}, {4, false, false}}, {1, 2}},
		{"a spectating human takes no place", {{9, false, true}, {4, false, false}, {4, true, false}}, {1, 1, 2}},
		{"a bot set to spectate still counts", {{9, true, true}, {4, false, false}}, {1, 2}},
	};
	for (const Case &c : cases)
	{
		yrvo::test::ResetEngine();
		// All slots are filled before the first query, since each place depends on every other
		// player.
		for (size_t i = 0; i < c.slots.size(); i++)
		{
			playeringame[i] = 1;
			players[i].score = c.slots[i].score;
			players[i].bot = c.slots[i].bot;
			players[i].spectator = c.slots[i].spectator;
		}
		for (size_t i = 0; i < c.slots.size(); i++)
			EXPECT_EQ(K_GetPodiumPosition(&players[i]), c.places[i]) << c.what << ", slot " << i;
	}
	yrvo::test::ResetEngine();
}

} // namespace

} // namespace unity_race_k_rules_test
