// The round's standings: places with ties, retired players, the Grand Prix
// points counted up in the total rankings, and the intermission's timing on
// line and off line.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_party.h"
#include "net/d_netxcmd.h"
#include "hud/y_inter.h"
#include "hud_batch.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "resources/w_wad.h"
#include "screen/screen_test_util.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "world/p_mapheader.h"
#include "fixtures/picture_builder.h"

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

namespace unity_hud_intermission_test
{

// The standings list's row plates read back from the 2D batch.
class StandingsList : public ScreenTest
{
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(17); // 320 x 200
		AddLumps({{"MISSING", yrvo::fixtures::SolidPatch(2, 2)}, {"R_RESBAR", yrvo::fixtures::SolidPatch(110, 12)}});
		W_LoadMissingPatch();
		names_[W_CachePatchName("R_RESBAR", ZT_CACHE)] = "R_RESBAR";
		P_AllocMapHeader(0);
		prevmap = 0;
	}

	// The plates drawn for count finishers, each a tic slower than the last.
	std::vector<std::string> Plates(
		int32_t count, const std::function<void()> &before = [] {})
	{
		yrvo::test::JoinPlayers(count);
		for (int32_t i = 0; i < count; i++)
			players[i].realtime = 100 + static_cast<uint32_t>(i);
		before();
		intertype = int_time;
		Y_StartIntermission();
		return yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); });
	}

	std::map<const patch_t *, std::string> names_;
};

TEST_F(StandingsList, RowsFallIntoOneOrTwoColumnsByTheCount)
{
	struct Case
	{
		int32_t count;
		std::vector<std::string> plates;
	};
	const Case cases[] = {
		{1, {"R_RESBAR@99,144"}},
		{3, {"R_RESBAR@99,90", "R_RESBAR@99,106", "R_RESBAR@99,122"}},
		{8,
			{"R_RESBAR@29,85", "R_RESBAR@29,99", "R_RESBAR@29,113", "R_RESBAR@29,127", "R_RESBAR@169,85",
				"R_RESBAR@169,99", "R_RESBAR@169,113", "R_RESBAR@169,127"}},
		{12,
			{"R_RESBAR@29,74", "R_RESBAR@29,87", "R_RESBAR@29,100", "R_RESBAR@29,113", "R_RESBAR@29,126",
				"R_RESBAR@29,139", "R_RESBAR@169,74", "R_RESBAR@169,87", "R_RESBAR@169,100", "R_RESBAR@169,113",
				"R_RESBAR@169,126", "R_RESBAR@169,139"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.count);
		EXPECT_EQ(Plates(c.count), c.plates);
		for (int32_t i = 0; i < c.count; i++)
			yrvo::test::RemovePlayer(i);
		Y_ResetIntermission();
	}
	// A tall list starts at the top: sixteen rows of 13 from y 70.
	const std::vector<std::string> sixteen = Plates(16);
	ASSERT_EQ(sixteen.size(), 16u);
	EXPECT_EQ(sixteen[0], "R_RESBAR@29,70");
	EXPECT_EQ(sixteen[15], "R_RESBAR@169,161");
}

TEST_F(StandingsList, ADuelKeepsTheLowerSlotOnTheLeftWhateverItsPlace)
{
	// Slot 1 wins; slot 0's row is marked by its flash, which lifts it a unit.
	const auto plates = Plates(2, [] { players[0].realtime = 500; });
	EXPECT_EQ(intermissiondata.player[0], 1);
	intermissiondata.flash[0] = 1;
	EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }),
		(std::vector<std::string>{"R_RESBAR@29,143", "R_RESBAR@169,144"}));
	EXPECT_EQ(plates.size(), 2u);
}

TEST_F(StandingsList, APlayerWhoLeftDisappearsAndNothingShowsWithoutAnIntermission)
{
	Plates(3);
	yrvo::test::RemovePlayer(1);
	EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }),
		(std::vector<std::string>{"R_RESBAR@99,90", "R_RESBAR@99,122"}));
	EXPECT_EQ(intermissiondata.player[1], MAXPLAYERS);
	Y_EndIntermission();
	EXPECT_TRUE(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }).empty());
}

TEST_F(StandingsList, TheSortSlidesTheRowsOutAndShowsNothingAtTheSwitch)
{
	yrvo::test::UseNetGame(true);
	Plates(3);
	// Ten seconds on line: the sort is planned at tic 105.
	for (int32_t tic = 0; tic <= 109; tic++)
		Y_Ticker();
	EXPECT_EQ(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }).front(), "R_RESBAR@-61,90");
	for (int32_t tic = 110; tic <= 113; tic++)
		Y_Ticker();
	EXPECT_TRUE(yrvo::test::DrawnPictures(names_, [] { Y_IntermissionDrawer(); }).empty());
}

} // namespace unity_hud_intermission_test
