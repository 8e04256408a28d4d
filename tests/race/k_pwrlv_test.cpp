// Power levels: the gain curve, bookings per lap, cash-in, forfeits and the
// scrambles drawn from the ratings.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "race/k_pwrlv.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "world/p_specials.h"

namespace unity_race_k_pwrlv_test
{

namespace
{

// Three players join a network game with equal ratings of 5000 and places 1 to 3 in slot order, so
// a test changes only what it is about. At equal ratings the gain is 13, the figure behind most of
// the sums below.
class PowerLevels : public TestWorld
{
protected:
	PowerLevels()
	{
		yrvo::test::UseNetGame(true);
		yrvo::test::JoinPlayers(3);
		gametype = 0;
		gametyperules = GTR_CIRCUIT;
		numlaps = 3;
		for (int32_t i = 0; i < 3; i++)
			players[i].position = static_cast<uint8_t>(i + 1);
		Rate({5000, 5000, 5000});
	}
	~PowerLevels() override { yrvo::test::UseNetGame(false); }
	// Ratings go to the slots from 0 upwards in list order, in the race column alone; slots past
	// the end of the list keep what they had.
	static void Rate(std::initializer_list<uint16_t> levels)
	{
		int32_t i = 0;
		for (uint16_t level : levels)
			clientpowerlevels[i++][PWRLV_RACE] = level;
	}
	// Member initialisers run before the constructor body, so power levels are switched on and
	// speed and encore left to the scramble before any player is set up. Tests may write these
	// values directly.
	yrvo::test::Scoped<int32_t> use{cv_kartusepwrlv.value, 1};
	yrvo::test::Scoped<int32_t> speed{cv_kartspeed.value, -1};
	yrvo::test::Scoped<int32_t> encore{cv_kartencore.value, -1};
};

// Equal ratings give 13; beating a much stronger player approaches 112 and beating a much weaker
// one falls to 0. The two int16_t extremes show that differences beyond 9998 either way get the
// value at the end of the curve.
TEST_F(PowerLevels, TheGainCurveRisesSmoothlyFromNothingTo112)
{
	const struct
	{
		int16_t diff, gain;
	} cases[] = {{-9998, 0}, {-5000, 1}, {-2000, 6}, {0, 13}, {2, 13}, {1000, 19}, {2000, 26}, {5000, 55}, {9998, 112},
		{INT16_MIN, 0}, {INT16_MAX, 112}};
	for (const auto &c : cases)
		EXPECT_EQ(K_CalculatePowerLevelInc(c.diff), c.gain) << c.diff;
}

TEST_F(PowerLevels, AreUsedOnlyInRatedNetworkRaces)
{
	EXPECT_EQ(K_UsingPowerLevels(), PWRLV_RACE);
	gametype = 1;
	EXPECT_EQ(K_UsingPowerLevels(), PWRLV_BATTLE);
	gametype = 2;
	EXPECT_EQ(K_UsingPowerLevels(), -1);
	gametype = 0;
	cv_kartusepwrlv.value = 0;
	EXPECT_EQ(K_UsingPowerLevels(), -1);
	// Switched back on first, so that the missing network game is the sole reason for the last -1.
	cv_kartusepwrlv.value = 1;
	yrvo::test::UseNetGame(false);
	EXPECT_EQ(K_UsingPowerLevels(), -1) << "offline";
}

// Each comparison is zero-sum; before the last lap a booking is a share of it
// (never rounded away), a tie books nothing.
TEST_F(PowerLevels, BookingsAreZeroSumAndSharedOutOverTheLaps)
{
	// With three laps, lap 2 books 13 / 2 = 6 per opponent in whole numbers. Player 0 leads both,
	// so +12 stands against -6 and -6, which sums to 0.
	K_UpdatePowerLevels(&players[0], 2, false);
	EXPECT_EQ(players[0].clientPowerAdd, 2 * (13 / 2)) << "won against both, half a final gain each";
	EXPECT_EQ(players[1].clientPowerAdd, -6);
	EXPECT_EQ(players[2].clientPowerAdd, -6);

	// Bookings add up in clientPowerAdd, so it is cleared for all players before the next
	// comparison.
	for (player_t &p : players)
		p.clientPowerAdd = 0;
	// Lap 4 lies past the last of the three laps and so counts as the finish: 13 from each of two
	// opponents, 26.
	K_UpdatePowerLevels(&players[0], 4, false);
	EXPECT_EQ(players[0].clientPowerAdd, 26) << "the final booking books the whole gain";

	for (player_t &p : players)
		p.clientPowerAdd = 0;
	// The winners are 4999 above the loser, where the curve gives a gain of just 1. Halved in
	// whole numbers that would be 0, hence the minimum of 1 per opponent and -2 in all.
	Rate({5000, 9999, 9999});
	players[0].position = 3;
	players[1].position = 1;
	players[2].position = 2;
	K_UpdatePowerLevels(&players[0], 2, false);
	EXPECT_EQ(players[0].clientPowerAdd, -2) << "a loss of 1 to each, kept at -1 a lap";

	for (player_t &p : players)
		p.clientPowerAdd = 0;
	// Two separate reasons for a 0: players 0 and 1 share second place, and player 2 has rating 0,
	// which marks a player without a rating.
	players[0].position = players[1].position = 2;
	Rate({5000, 5000, 0});
	K_UpdatePowerLevels(&players[0], 4, false);
	EXPECT_EQ(players[0].clientPowerAdd, 0) << "a tie, and an unrated player";
}

TEST_F(PowerLevels, CashInKeepsTheRatingInRangeAndTheLeaderFromLosing)
{
	// The sums leave the range on both sides: 9995 + 13 = 10008 is held at 9999, and 3 - 10 = -7
	// is held at 1 because 0 would mean unrated. Player 2 leads, so its -5 becomes +1.
	Rate({9995, 3, 4000});
	players[0].clientPowerAdd = 13;
	players[1].clientPowerAdd = -10;
	players[2].clientPowerAdd = -5;
	players[2].position = 1;
	players[0].position = 2;
	K_CashInPowerLevels();
	EXPECT_EQ(clientpowerlevels[0][PWRLV_RACE], 9999);
	EXPECT_EQ(clientpowerlevels[1][PWRLV_RACE], 1);
	EXPECT_EQ(clientpowerlevels[2][PWRLV_RACE], 4001) << "the leader gains one instead";
	for (int32_t i = 0; i < 3; i++)
		EXPECT_EQ(players[i].clientPowerAdd, 0);
}

TEST_F(PowerLevels, FinishingBooksEveryLapLeftOnceAndPrintsTheTranscript)
{
	cht_debug = DBG_PWRLV;
	// Laps up to 2 count as booked, which leaves laps 3 and 4. The finalizer moves powerlevellap
	// on to 4, and that is why the second call below finds nothing to add to the 38.
	players[0].powerlevellap = 2;
	const std::string text = yrvo::test::Captured([] { K_UpdatePowerLevelsFinalize(&players[0], false); });
	cht_debug = 0;
	EXPECT_EQ(players[0].clientPowerAdd, 6 * 2 + 13 * 2) << "lap 3 a share, lap 4 final";
	EXPECT_EQ(players[0].powerlevellap, 4);
	EXPECT_EQ(players[0].latestlap, 0) << "the lap code's own record is untouched";
	EXPECT_NE(text.find("WON! Diff is 0, increment is 13"), std::string::npos) << text;
	K_UpdatePowerLevelsFinalize(&players[0], false);
	EXPECT_EQ(players[0].clientPowerAdd, 38) << "nothing booked twice";
}

// A player leaving late forfeits against everyone; one leaving early is not counted.
TEST_F(PowerLevels, ALateLeaverForfeits)
{
	gamestate = GS_LEVEL;
	starttime = 0;
	players[0].jointime = 10;
	players[0].position = 3; // a leader's loss would turn into a gain at cash-in
	// At 600 tics the leaver is still early and nothing changes; at 701 the same call books the
	// forfeit and cashes it in for the leaver, whose own clientPowerAdd returns to 0.
	leveltime = 600;
	spectateGriefed = false;
	K_PlayerForfeit(0, true);
	EXPECT_FALSE(spectateGriefed);
	EXPECT_EQ(clientpowerlevels[0][PWRLV_RACE], 5000);
	leveltime = 701;
	K_PlayerForfeit(0, true);
	EXPECT_TRUE(spectateGriefed);
	EXPECT_LT(clientpowerlevels[0][PWRLV_RACE], 5000) << "the forfeit is applied";
	EXPECT_EQ(players[0].clientPowerAdd, 0);
	EXPECT_GT(players[1].clientPowerAdd, 0) << "and the others keep their share";
}

TEST_F(PowerLevels, TheAverageSkipsUnratedPlayers)
{
	// The average is (4000 + 6000) / 2, not a third of the sum. With no rated player there is
	// nothing to divide by and the result is 0.
	Rate({4000, 0, 6000});
	EXPECT_EQ(K_CalculatePowerLevelAvg(), 5000);
	Rate({0, 0, 0});
	EXPECT_EQ(K_CalculatePowerLevelAvg(), 0);
}

TEST_F(PowerLevels, ScramblesFollowTheRatings)
{
	Rate({8000, 8300, 8600});
	// The scramble may involve a random draw, so it is repeated to show that ratings this high
	// leave no choice of speed.
	for (int i = 0; i < 8; i++)
	{
		K_SetPowerLevelScrambles(0);
		EXPECT_EQ(speedscramble, 2) << "high ratings always race hard";
	}
	// The average here is 7000, yet the single 3000 holds the speed at 1 and encore off.
	Rate({3000, 9000, 9000});
	K_SetPowerLevelScrambles(0);
	EXPECT_EQ(speedscramble, 1);
	EXPECT_EQ(encorescramble, 0) << "a low minimum: normal, no encore";
	// 77 is a marker no scramble produces, so finding it again proves that nothing was written.
	speedscramble = encorescramble = 77;
	cv_kartspeed.value = 1;
	cv_kartencore.value = 0;
	K_SetPowerLevelScrambles(0);
	EXPECT_EQ(speedscramble, 77) << "both fixed: no scramble";
	cv_kartspeed.value = -1;
	// Speed is open to the scramble again here, so it is the non-zero argument alone that stops
	// it.
	K_SetPowerLevelScrambles(1);
	EXPECT_EQ(speedscramble, 77) << "skipped";
}

} // namespace

} // namespace unity_race_k_pwrlv_test
