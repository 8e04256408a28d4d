// Battle rules: bumpers, the wanted player, the starting count and the end of
// a round by bumpers or emeralds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/info.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_race_k_battle_test
{

namespace
{

class Battle : public TestWorld
{
protected:
	Battle()
	{
		yrvo::test::JoinPlayers(3);
		for (int32_t i = 0; i < 3; i++)
		{
			bodies[i].health = K_BumpersToHealth(3);
			bodies[i].type = MT_PLAYER;
			bodies[i].thinker.function = P_MobjThinker; // live, never linked into a level
			bodies[i].player = &players[i];
			players[i].mo = &bodies[i];
			players[i].position = static_cast<uint8_t>(i + 1);
		}
	}
	~Battle() override
	{
		for (int32_t i = 0; i < 3; i++)
			players[i].mo = nullptr;
	}
	mobj_t bodies[3]{};
	yrvo::test::Scoped<uint32_t> rules{gametyperules, GTR_BUMPERS | GTR_POINTLIMIT};
};

TEST_F(Battle, BumpersAreTheZudasHealthLessOne)
{
	EXPECT_EQ(K_Bumpers(&players[0]), 3);
	bodies[0].health = 1000;
	EXPECT_EQ(K_Bumpers(&players[0]), 255) << "at most 255";
	bodies[0].health = 0;
	EXPECT_EQ(K_Bumpers(&players[0]), 0);
	gametyperules = GTR_CIRCUIT;
	EXPECT_EQ(K_Bumpers(&players[1]), 0) << "a race has none";
}

TEST_F(Battle, TheLoneLeaderIsWanted)
{
	EXPECT_TRUE(K_IsPlayerWanted(&players[0]));
	EXPECT_FALSE(K_IsPlayerWanted(&players[1]));
	players[1].position = players[2].position = 1;
	EXPECT_FALSE(K_IsPlayerWanted(&players[0])) << "everyone shares first place";
}

TEST_F(Battle, TheStartingCountFollowsTheSettingOrTheGrandPrix)
{
	const yrvo::test::Scoped<int32_t> setting(cv_kartbumpers.value, 7);
	EXPECT_EQ(K_StartingBumperCount(), 7);
	battleprisons = true;
	EXPECT_EQ(K_StartingBumperCount(), 2);
	grandprixinfo.gp = true;
	for (uint8_t speed : {0, 1, 2})
	{
		grandprixinfo.gamespeed = speed;
		EXPECT_EQ(K_StartingBumperCount(), 3 - speed);
	}
	grandprixinfo.masterbots = true;
	EXPECT_EQ(K_StartingBumperCount(), 0);
}

// The last zuda standing wins 100 points and every player exits.
TEST_F(Battle, TheLastOneStandingEndsTheRound)
{
	bodies[0].health = 0;
	K_CheckBumpers();
	EXPECT_EQ(players[2].exiting, 0u) << "two still stand";
	players[1].pflags |= PF_ELIMINATED;
	K_CheckBumpers();
	EXPECT_EQ(players[2].roundscore, 100u);
	for (int32_t i = 0; i < 3; i++)
		EXPECT_NE(players[i].exiting, 0u) << i;
	EXPECT_FALSE(K_EndBattleRound(&players[2])) << "already finished";
}

// The last two inside the closed overtime barrier: its tune stops; while the barrier still closes, or with three
// standing, it plays on.
TEST_F(Battle, TheOvertimeTuneStopsForTheLastTwoInTheClosedBarrier)
{
	static std::vector<std::string> stopped;
	stopped.clear();
	const yrvo::test::Scoped<void (*)(const char *)> hook(battle_hooks.music_stop,
		[](const char *tune) { stopped.emplace_back(tune); });
	const yrvo::test::Scoped<fixed16_t> scale(mapobjectscale, FRACUNIT);
	const yrvo::test::Scoped<battleovertime_t> overtime(battleovertime, battleovertime_t{});
	battleovertime.enabled = 350;
	battleovertime.radius = 768 * FRACUNIT;
	K_CheckBumpers();
	EXPECT_TRUE(stopped.empty()) << "three stand";
	bodies[0].health = 0;
	battleovertime.radius = 769 * FRACUNIT;
	K_CheckBumpers();
	EXPECT_TRUE(stopped.empty()) << "the barrier still closes";
	battleovertime.radius = 768 * FRACUNIT;
	K_CheckBumpers();
	EXPECT_EQ(stopped, std::vector<std::string>{"battle_overtime"});
}

// The points go to the zuda still standing, not to a later player knocked out without being eliminated.
TEST_F(Battle, TheStandingZudaWinsOverKnockedOutOnes)
{
	bodies[1].health = bodies[2].health = 0;
	K_CheckBumpers();
	EXPECT_EQ(players[0].roundscore, 100u);
	EXPECT_EQ(players[2].roundscore, 0u);
}

// A player alone in a prisons gametype has the same map started again for a prison break, through the map-change
// command; not in a prison break already, nor in a Grand Prix, nor on a client, nor with another standing.
TEST_F(Battle, ALonePlayerRestartsTheMapAsAPrisonBreak)
{
	const yrvo::test::Scoped<uint32_t> prisons(gametyperules, GTR_BUMPERS | GTR_PRISONS);
	const yrvo::test::Scoped<bool> serving(server, true);
	const yrvo::test::Scoped<int16_t> map(gamemap, 3);
	yrvo::test::UsePlaying(true);
	struct Case
	{
		const char *name;
		int32_t standing; // players in the game
		bool inprisonbreak, grandprix, onserver;
		bool restarts;
	};
	const Case cases[] = {
		{"alone", 1, false, false, true, true},
		{"two standing", 2, false, false, true, false},
		{"already a prison break", 1, true, false, true, false},
		{"a Grand Prix", 1, false, true, true, false},
		{"a client", 1, false, false, false, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		for (int32_t i = 0; i < 3; i++)
			players[i].spectator = i >= c.standing;
		battleprisons = c.inprisonbreak;
		grandprixinfo.gp = c.grandprix;
		server = c.onserver;
		yrvo::test::ForgetSentNetXCmds();
		K_CheckBumpers();
		const bool sent = !yrvo::test::SentNetXCmds().empty() && yrvo::test::SentNetXCmds().back().id == XD_MAP;
		EXPECT_EQ(sent, c.restarts);
		if (sent)
		{
			const std::vector<uint8_t> payload = yrvo::test::SentNetXCmds().back().payload;
			EXPECT_EQ(payload[payload.size() - 2] | payload.back() << 8, 3) << "the same map";
		}
	}
	battleprisons = false;
	grandprixinfo.gp = false;
	yrvo::test::ForgetSentNetXCmds();
}

} // namespace

} // namespace unity_race_k_battle_test
