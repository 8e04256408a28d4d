// A Grand Prix of five rounds through the game's own flow, on five small
// rooms: the cup's first level start sets up its field and rank, each
// round's end counts the human's points and the bots' rises, and each later
// level start carries the same field on with its rises applied, until the
// cup's last round ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "info/info_cups.h"
#include "race/bot_slots.h"
#include "race/cup_start.h"
#include "game/g_grandprix.h"
#include "game/map_flow_fixture.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_user_round.h"
#include "race/k_grandprix.h"
#include "race/k_rank.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace unity_race_grandprix_cup_test
{

namespace
{

using yrvo::test::Scoped;

constexpr int32_t kRounds = 5;
constexpr uint8_t kRace = 0; // the gametype

class GrandPrixCup : public MapFlowWorld
{
protected:
	void SetUp() override
	{
		RegisterClientCommandsOnce();
		std::string vdl, levellist;
		std::vector<std::string> maps;
		for (int32_t round = 1; round <= kRounds; round++)
		{
			const std::string map = "MAP0" + std::to_string(round);
			vdl += "LEVEL " + map + "\nLEVELNAME = Course " + std::to_string(round) + "\nTYPEOFLEVEL = Race\n\n";
			levellist += (round > 1 ? "," : "") + map;
			maps.push_back(map);
		}
		LoadMaps(vdl + "CUP Five\nLEVELLIST = " + levellist + "\n", maps);
		ASSERT_TRUE(LoadBaseArchive("chars")) << log;
		yrvo::test::Captured([] { R_InitSkins(); });
		ASSERT_GT(numskins, 1);
		G_SetGametype(kRace);
	}

	// The cup starts as the menus start it: a new run of its rounds.
	static void StartCup() { yrvo::test::StartFirstCup(kRace); }

	// Runs tics until the next level has loaded, then its first tic's start.
	static bool NextLevelStarts(int16_t previous)
	{
		for (int32_t tic = 0; tic < 20; tic++)
		{
			yrvo::test::RunNetTic();
			if (gamestate == GS_LEVEL && levelloading && gamemap != previous)
			{
				P_PostLoadLevel();
				return true;
			}
			yrvo::test::Captured([] { G_Ticker(true); });
		}
		return false;
	}

	static std::vector<int32_t> Bots() { return yrvo::test::BotSlots(); }

	// Runs tics until the level asked for again has loaded, then its first tic's start.
	static bool LevelRestarts()
	{
		for (int32_t tic = 0; tic < 20; tic++)
		{
			yrvo::test::Captured([] { G_Ticker(true); });
			D_SendPendingMapChange(); // a retry's change waits for the next tic's exchange
			yrvo::test::RunNetTic();
			if (gamestate == GS_LEVEL && levelloading)
			{
				P_PostLoadLevel();
				return true;
			}
		}
		return false;
	}
};

TEST_F(GrandPrixCup, FiveRoundsCarryTheFieldItsRisesAndTheRank)
{
	StartCup();
	int16_t previous = 0;
	std::vector<int32_t> field, skins;
	std::array<uint8_t, MAXPLAYERS> expected{};
	bool rose = false;
	for (int32_t round = 1; round <= kRounds; round++)
	{
		SCOPED_TRACE("round " + std::to_string(round));
		ASSERT_TRUE(NextLevelStarts(previous)) << log;
		previous = gamemap;
		EXPECT_EQ(gamemap, round);
		EXPECT_FALSE(grandprixinfo.initialize);
		const std::vector<int32_t> bots = Bots();
		if (round == 1)
		{
			ASSERT_EQ(bots.size(), 7u) << "eight places for one human";
			field = bots;
			for (int32_t slot : bots)
				skins.push_back(players[slot].skin);
		}
		ASSERT_EQ(bots, field) << "the same bots race every round";
		for (std::size_t i = 0; i < bots.size(); i++)
		{
			const player_t &bot = players[bots[i]];
			EXPECT_EQ(bot.skin, skins[i]);
			if (round > 1)
			{
				EXPECT_EQ(bot.botstate.difficulty, expected[bots[i]]) << "slot " << bots[i];
			}
		}

		yrvo::test::EveryoneFinishesInSlotOrder();
		yrvo::test::Captured([] {
			G_Ticker(true); // the round's results
			EXPECT_EQ(gamestate, GS_INTERMISSION);
			yrvo::test::ConfirmThroughIntermission(); // then the next map
		});
		if (round < kRounds)
		{
			EXPECT_EQ(grandprixinfo.rank.roundcount, round);
			EXPECT_EQ(grandprixinfo.rank.points, round * K_CalculateGPRankPoints(1, 8)) << "first in every round";
		}
		for (int32_t slot : bots)
		{
			const player_t &bot = players[slot];
			rose = rose || bot.botstate.diffincrease != 0;
			expected[slot] = static_cast<uint8_t>(
				std::clamp<int32_t>(bot.botstate.difficulty + static_cast<int8_t>(bot.botstate.diffincrease), 1, 13));
		}
	}
	EXPECT_TRUE(rose) << "the finishes moved some bot's difficulty";
	// The last round ends the cup: with no podium level the game goes back to the title.
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
	EXPECT_FALSE(grandprixinfo.gp);
}

// A life goes when the human runs out of time and when the round is retried,
// once per round however it goes; a retry lowers the bots' difficulty instead.
TEST_F(GrandPrixCup, TimeOverAndRetriesCostTheHumanALifeOncePerRound)
{
	StartCup();
	ASSERT_TRUE(NextLevelStarts(0)) << log;
	const uint8_t lives = players[0].lives;
	ASSERT_GT(lives, 1) << "a Grand Prix starts with lives to lose";
	std::vector<uint8_t> difficulties;
	for (int32_t slot : Bots())
		difficulties.push_back(players[slot].botstate.difficulty);

	// Called here outside the level's moves: the kill's wreck moves objects, so the moves' state is kept as a
	// command's would be.
	yrvo::test::Captured([] {
		const P_SavedTryMove saved;
		P_DoTimeOver(&players[0]);
	});
	EXPECT_EQ(players[0].lives, lives - 1) << "time over";
	G_SetRetryFlag();
	ASSERT_TRUE(LevelRestarts()) << log;
	EXPECT_EQ(gamemap, 1) << "the same level again";
	EXPECT_EQ(players[0].lives, lives - 1) << "the retry of the same round costs no second life";
	const std::vector<int32_t> bots = Bots();
	ASSERT_EQ(bots.size(), difficulties.size());
	for (std::size_t i = 0; i < bots.size(); i++)
		EXPECT_EQ(players[bots[i]].botstate.difficulty, std::max(1, difficulties[i] - 3))
			<< "a retry at normal speed takes three levels from bot " << bots[i];
	EXPECT_EQ(players[0].lives, lives - 1);

	G_SetRetryFlag();
	ASSERT_TRUE(LevelRestarts()) << log;
	EXPECT_EQ(players[0].lives, lives - 2) << "a retry of the new attempt";
}

// A level asked for in place of the cup's round (the next-map override) takes that round's place in the queue,
// and the rank record's totals move to it: a longer race can earn more laps.
TEST_F(GrandPrixCup, AReplacedRoundMovesTheRankTotalsToItsLevel)
{
	StartCup();
	ASSERT_TRUE(NextLevelStarts(0)) << log;
	const uint32_t laps = grandprixinfo.rank.totallaps, points = grandprixinfo.rank.totalpoints;
	mapheaderinfo[4]->numlaps = static_cast<uint8_t>(mapheaderinfo[0]->numlaps + 2);
	Scoped<int32_t> override(nextmapoverride, 4 + 1); // MAP05, numbered from 1
	yrvo::test::Captured([] { G_GetNextMap(); });
	EXPECT_EQ(roundqueue.entries[0].mapnum, 4);
	EXPECT_TRUE(roundqueue.entries[0].replaced);
	EXPECT_GT(grandprixinfo.rank.totallaps, laps) << "two more laps to run in the replaced round";
	EXPECT_EQ(grandprixinfo.rank.totalpoints, points);
}

} // namespace

} // namespace unity_race_grandprix_cup_test
