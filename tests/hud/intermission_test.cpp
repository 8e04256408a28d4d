// The round's standings: places with ties, retired players, the Grand Prix
// points counted up in the total rankings, and the intermission's timing on
// line and off line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_party.h"
#include "net/d_netxcmd.h"
#include "hud/y_inter.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "world/p_mapheader.h"

namespace unity_hud_intermission_test
{

// A finisher's time in tics, or kRetired for a player with no contest.
constexpr uint32_t kRetired = 0xFFFFFFFF;

class Intermission : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		P_AllocMapHeader(0);
		prevmap = 0;
	}

	// Players 0.. joined with the given round results.
	void Finish(const std::vector<uint32_t> &results)
	{
		yrvo::test::JoinPlayers(static_cast<int32_t>(results.size()));
		for (std::size_t i = 0; i < results.size(); i++)
		{
			player_t &p = players[i];
			p.exiting = 1;
			if (results[i] == kRetired)
				p.pflags |= PF_NOCONTEST;
			else
				p.realtime = p.roundscore = results[i];
		}
	}

	static std::vector<std::string> Rows()
	{
		std::vector<std::string> rows;
		const standingsdata_t &d = intermissiondata;
		for (int32_t i = 0; i < d.count; i++)
			rows.push_back(std::to_string(d.place[i]) + " P" + std::to_string(d.player[i]) + " " + d.valuetext[i]);
		return rows;
	}

	static void Tics(int32_t count)
	{
		for (int32_t i = 0; i < count && intertype != int_none; i++)
			Y_Ticker();
	}
};

TEST_F(Intermission, TimesShareAPlaceAndTheRetiredComeLast)
{
	Finish({kRetired, 200, 100, 100});
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P2 0'02\"85", "1 P3 0'02\"85", "3 P1 0'05\"71", "4 P0 RETIRED."}));
	EXPECT_EQ(gamestate, GS_INTERMISSION);
	EXPECT_FALSE(intermissiondata.fewplayers);
}

TEST_F(Intermission, ScoresRankHighestFirstWithTheRetiredLast)
{
	Finish({5, kRetired, 9});
	intertype = int_score;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P2 9", "2 P0 5", "3 P1 RETIRED."}));
}

TEST_F(Intermission, SpectatorsAreNotRanked)
{
	Finish({300, 100});
	players[1].spectator = 1;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P0 0'08\"57"}));
	EXPECT_TRUE(intermissiondata.fewplayers);
}

TEST_F(Intermission, TheLocalFinisherNamesTheHeaderAndARetiredOneSaysNoContest)
{
	Finish({100, 200});
	addedtogame = true;
	G_BuildLocalSplitscreenParty(1);
	yrvo::test::UseConsolePlayer(1);
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(intermissiondata.localplayer, 1);
	EXPECT_TRUE(intermissiondata.showgotthrough);

	Y_ResetIntermission();
	players[1].pflags |= PF_NOCONTEST;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_STREQ(intermissiondata.header, "NO CONTEST...");
	EXPECT_FALSE(intermissiondata.showgotthrough);
}

TEST_F(Intermission, GrandPrixPointsGoToFinishersAndCountUpInTheTotals)
{
	yrvo::test::UseNetGame(true);
	grandprixinfo.gp = true;
	Finish({100, 200, kRetired});
	for (int32_t i = 0; i < 3; i++)
		players[i].score = 10;
	intertype = int_time;
	Y_StartIntermission();
	const uint32_t first = K_CalculateGPRankPoints(1, 3), second = K_CalculateGPRankPoints(2, 3);
	EXPECT_EQ(players[0].score, 10 + first);
	EXPECT_EQ(players[1].score, 10 + second);
	EXPECT_EQ(players[2].score, 10u) << "no points without a contest";
	EXPECT_EQ(intermissiondata.pending[0], static_cast<int16_t>(first));
	EXPECT_EQ(intermissiondata.pending[2], standingsdata_t::kNoChange);

	// Not a rules-changing game, so ten seconds: the totals come in at tic 113
	// showing the scores before this round, and count up a point every other
	// tic from tic 192.
	Tics(114);
	EXPECT_EQ(intermissiondata.mode, 1);
	EXPECT_STREQ(intermissiondata.header, "Total Rankings");
	EXPECT_EQ(Rows(), (std::vector<std::string>{"1 P0 10", "1 P1 10", "1 P2 10"}));
	Tics(192 - 114 + 2 * static_cast<int32_t>(first) - 1);
	EXPECT_EQ(intermissiondata.pending[0], 0);
	EXPECT_EQ(intermissiondata.value[0], 10 + first);
	EXPECT_EQ(intermissiondata.player[0], 0);
	EXPECT_NE(intertype, int_none);
}

TEST_F(Intermission, ANetGameEndsOnItsLastTicAndGoesToTheNextMap)
{
	yrvo::test::UseNetGame(true);
	CV_StealthSet(&cv_inttime, "2");
	Finish({100});
	nextmap = 0;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(Y_IntermissionTimer(), 70);
	Tics(69);
	EXPECT_NE(intertype, int_none);
	EXPECT_EQ(intermissiondata.mode, 0) << "the 140-tic floor puts the totals past the end";
	Tics(1);
	EXPECT_EQ(intertype, int_none);
	EXPECT_EQ(gameaction, GA_STARTVOTE) << "a net game's next map is the vote";
}

TEST_F(Intermission, ANetGameWithNoIntermissionTimeSkipsIt)
{
	yrvo::test::UseNetGame(true);
	CV_StealthSet(&cv_inttime, "0");
	Finish({100});
	gamestate = GS_LEVEL;
	intertype = int_time;
	Y_StartIntermission();
	EXPECT_EQ(intertype, int_none);
	EXPECT_EQ(gamestate, GS_LEVEL);
}

TEST_F(Intermission, OffLineTheStandingsHoldUntilConfirmed)
{
	Finish({100});
	intertype = int_time;
	Y_StartIntermission();
	Tics(500);
	EXPECT_EQ(Y_IntermissionTic(), 17);
	EXPECT_EQ(Y_IntermissionTimer(), 32767);
	EXPECT_NE(intertype, int_none);
}

TEST_F(Intermission, AMapWithoutAHeaderIsFatal)
{
	Finish({100});
	prevmap = 5;
	intertype = int_time;
	EXPECT_EXIT(Y_StartIntermission(), testing::ExitedWithCode(255), "Internal map ID 5 not found");
}

} // namespace unity_hud_intermission_test
