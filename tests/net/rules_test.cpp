// The game-rule settings' handlers in a hosted level: what each prints and whether it applies to the running round;
// the team scramble's plans; the place range a view may follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd_rules.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "race/k_grandprix.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_net_rules_test
{
namespace
{
using yrvo::test::Captured;
using yrvo::test::Scoped;

// A hosted race of a network game: no Grand Prix, whose rules never change.
class RuleHandlers : public HostedLevelTest
{
protected:
	void SetUp() override
	{
		HostedLevelTest::SetUp();
		grandprixinfo.gp = false;
	}
	// Sets the variable through the net-variable command, which runs its handler on every machine in the next tic.
	static std::string Set(const char *name, const char *value)
	{
		std::string text = Captured([&] { CV_Set(CV_FindVar(name), value); });
		return text + yrvo::test::RunNetTic();
	}
};

TEST_F(RuleHandlers, EachRuleSaysWhetherItAppliesNowOrNextRound)
{
	struct rulecase_t
	{
		const char *name, *value;
		bool beforestart;
		const char *line;
	};
	const rulecase_t cases[] = {
		{"timelimit", "1", true, "Time limit has been set to 1 second.\n"},
		{"timelimit", "90", false, "Time limit will be 90 seconds next round.\n"},
		{"timelimit", "None", true, "Time limit has been disabled.\n"},
		{"timelimit", "None", false, "Time limit will be disabled next round.\n"},
		{"timelimit", "Default", true, "Time limit will be left up to the gametype.\n"},
		{"pointlimit", "Auto", true, "Point limit will be left up to the gametype.\n"},
		{"pointlimit", "Auto", false, "Point limit will be left up to the gametype.\n"},
		{"pointlimit", "5", true, "Point limit has been set to 5.\n"},
		{"pointlimit", "5", false, "Point limit will be 5 next round.\n"},
		{"franticitems", "On", true, "Frantic items has been set to on.\n"},
		{"franticitems", "On", false, "Frantic items will be turned on next round.\n"},
		{"gamespeed", "Gear 3", true, "Game speed has been changed to \"Gear 3\".\n"},
		{"gamespeed", "Gear 3", false, "Game speed will be changed to \"Gear 3\" next round.\n"},
		{"gamespeed", "Auto Gear", true, "Game speed will be changed to \"Auto Gear\" next round.\n"},
		{"encore", "On", true, "Encore Mode will be set to On next round.\n"},
	};
	for (const rulecase_t &c : cases)
	{
		// From a value of its own each time, so that every case is a change.
		const std::string name = c.name;
		Set(c.name, name == "timelimit" || name == "pointlimit" ? "10" : name == "gamespeed" ? "Gear 1" : "Off");
		const Scoped<uint32_t> start(starttime, c.beforestart ? leveltime + 100 : 0);
		const Scoped<uint32_t> limit(timelimitintics, 12345);
		const Scoped<bool> frantic(franticitems, false);
		const Scoped<uint8_t> speed(gamespeed, 1);
		log = Set(c.name, c.value);
		EXPECT_NE(log.find(c.line), std::string::npos)
			<< c.name << " " << c.value << (c.beforestart ? " before the start" : " racing");
		if (c.name == std::string("timelimit"))
		{
			EXPECT_EQ(timelimitintics != 12345, c.beforestart) << c.value << ": applied only before the start";
		}
		if (c.name == std::string("franticitems"))
		{
			EXPECT_EQ(franticitems, c.beforestart);
		}
		if (c.name == std::string("gamespeed"))
		{
			EXPECT_EQ(gamespeed == 2, c.beforestart && std::string(c.value) == "Gear 3");
		}
	}
}

TEST_F(RuleHandlers, TheTimeLimitAppliesThroughTheGametypesRules)
{
	const Scoped<uint32_t> start(starttime, leveltime + 100);
	const Scoped<uint32_t> extra(extratimeintics, 70);
	Set("timelimit", "30");
	// A race keeps no time limit, whatever the setting.
	EXPECT_EQ(timelimitintics, 0u);
	EXPECT_EQ(extratimeintics, 0u) << "the extra time of the old limit goes with it";
}

TEST_F(RuleHandlers, TheLapCountAppliesToTheRunningRace)
{
	log = Set("numlaps", "5");
	EXPECT_NE(log.find("Number of laps have been set to 5.\n"), std::string::npos) << log;
	EXPECT_EQ(numlaps, 5);
	log = Set("numlaps", "Map default");
	EXPECT_NE(log.find("Number of laps have been set to 3 (map default).\n"), std::string::npos) << log;
}

TEST_F(RuleHandlers, TimeOutsFollowTheirSettings)
{
	Set("nettimeout", "350");
	Set("jointimeout", "420");
	EXPECT_EQ(connectiontimeout, 350u);
	EXPECT_EQ(jointimeout, 420u);
	Set("jointimeout", cv_jointimeout.defaultvalue);
	EXPECT_EQ(jointimeout, 210u);
}

TEST_F(RuleHandlers, TheItemFinderIsRefusedOutsideSinglePlayer)
{
	log = Captured([] { CV_Set(&cv_itemfinder, "On"); }); // a setting of this machine alone
	EXPECT_EQ(cv_itemfinder.value, 0) << log;
	EXPECT_TRUE(log.find("You haven't earned this yet.\n") != std::string::npos ||
		log.find("This only works in single player.\n") != std::string::npos)
		<< log;
}

TEST_F(RuleHandlers, ScrambleNeedsATeamGametype)
{
	log = Set("teamscramble", "Random");
	yrvo::test::RunNetTic(); // the host's setting back travels as a net variable too
	EXPECT_NE(log.find("This command cannot be used in this gametype.\n"), std::string::npos) << log;
	EXPECT_EQ(cv_teamscramble.value, 0);
	EXPECT_EQ(teamscramble, 0);
}

// The planner over 2, 5 and 16 playing players: every planned player plays, teams are 1 or 2 and, by score, the
// lowest first with the pattern T, other, other, T, other, ...
TEST_F(RuleHandlers, ScramblePlansCoverThePlayingPlayers)
{
	for (int32_t count : {2, 5, 16})
	{
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			playeringame[slot] = slot < count;
			players[slot].spectator = false;
			players[slot].ctfteam = 1;
			players[slot].score = static_cast<uint32_t>((count - slot) * 10);
		}
		for (uint16_t mode : {1, 2})
		{
			ASSERT_TRUE(D_PlanTeamScramble(mode));
			ASSERT_EQ(scrambletotal, count);
			int32_t sizes[3] = {};
			for (int32_t i = 0; i < count; i++)
			{
				ASSERT_TRUE(scrambleteams[i] == 1 || scrambleteams[i] == 2) << count << " mode " << mode;
				sizes[scrambleteams[i]]++;
			}
			EXPECT_LE(std::abs(sizes[1] - sizes[2]), 1) << count << " players, mode " << mode;
			EXPECT_GT(sizes[2], 0) << "someone changes team";
			if (mode != 2)
				continue;
			for (int32_t i = 1; i < count; i++)
				EXPECT_LE(players[scrambleplayers[i - 1]].score, players[scrambleplayers[i]].score);
			const uint8_t t = scrambleteams[0];
			if (count == 5)
			{
				const uint8_t o = t == 1 ? 2 : 1;
				EXPECT_EQ(std::vector<uint8_t>(scrambleteams, scrambleteams + 5),
					(std::vector<uint8_t>{t, o, o, t, o}));
			}
		}
	}
	for (int32_t slot = 1; slot < MAXPLAYERS; slot++)
		playeringame[slot] = false;
	EXPECT_FALSE(D_PlanTeamScramble(1)) << "one player is no scramble";
}

// A team game of five players all on the first team: the host's tics carry out a plan by score one move every 5 tics,
// then switch the scramble off; with the scramble off and "autobalance" on, every 175 tics one player of the bigger
// team crosses over.
class TeamMoves : public RuleHandlers
{
protected:
	void SetUp() override
	{
		RuleHandlers::SetUp();
		gametyperules |= GTR_TEAMS; // the next level load sets the rules again
		leveltime = 0;
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			playeringame[slot] = slot < 5;
			players[slot].spectator = false;
			players[slot].ctfteam = 1;
			players[slot].score = static_cast<uint32_t>(slot * 10);
		}
	}
	// The level's tics up to the tic given, the host's team moves and their net commands run in each.
	static std::string RunTicsTo(uint32_t last)
	{
		std::string text;
		while (leveltime < last)
		{
			leveltime++;
			text += Captured([] { D_TeamsTic(); }) + yrvo::test::RunNetTic();
		}
		return text;
	}
};

TEST_F(TeamMoves, APlannedScrambleMovesOnePlayerEveryFiveTicsThenSwitchesOff)
{
	ASSERT_TRUE(D_PlanTeamScramble(2));
	CV_StealthSetValue(&cv_teamscramble, 2);
	std::vector<uint8_t> planned(5);
	for (int32_t i = 0; i < 5; i++)
		planned[scrambleplayers[i]] = scrambleteams[i];
	log = RunTicsTo(5 * 5 + 1); // a host's command runs in the tic after it was sent
	EXPECT_EQ(scramblecount, 5);
	for (int32_t slot = 0; slot < 5; slot++)
		EXPECT_EQ(players[slot].ctfteam, planned[slot]) << "slot " << slot << "\n" << log;
	EXPECT_NE(log.find(" was scrambled to the "), std::string::npos) << log;
	EXPECT_EQ(cv_teamscramble.value, 2) << "the last move has just gone";
	log = RunTicsTo(6 * 5 + 1);
	EXPECT_EQ(cv_teamscramble.value, 0) << log;
	EXPECT_EQ(teamscramble, 0);
}

TEST_F(TeamMoves, AutobalanceMovesOneOfTheBiggerTeamEvery175Tics)
{
	const Scoped<int32_t> balance(cv_autobalance.value, 1);
	const Scoped<int32_t> allowed(cv_allowteamchange.value, 1);
	const auto onSecondTeam = [] {
		int32_t count = 0;
		for (int32_t slot = 0; slot < 5; slot++)
			count += players[slot].ctfteam == 2;
		return count;
	};
	leveltime = 170;
	log = RunTicsTo(174);
	EXPECT_EQ(onSecondTeam(), 0) << log;
	log = RunTicsTo(176);
	EXPECT_EQ(onSecondTeam(), 1) << log;
	EXPECT_NE(log.find(" was autobalanced to the "), std::string::npos) << log;
	leveltime = 349;
	log = RunTicsTo(351);
	EXPECT_EQ(onSecondTeam(), 2) << "4 against 1 is not balanced\n" << log;
	leveltime = 524;
	log = RunTicsTo(526);
	EXPECT_EQ(onSecondTeam(), 2) << "3 against 2 is balanced enough\n" << log;
}

TEST_F(RuleHandlers, NobodyViewableLeavesTheWidestPlaceRange)
{
	uint8_t first = 0, last = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		playeringame[slot] = false;
	GetViewablePlayerPlaceRange(&first, &last);
	EXPECT_EQ(first, 16);
	EXPECT_EQ(last, 0);
}
} // namespace
} // namespace unity_net_rules_test

namespace unity_net_rules_test
{
namespace
{
TEST_F(RuleHandlers, TheAudienceCheersEveryNinetySecondsWhileOn)
{
	Set("livestudioaudience", "On");
	EXPECT_EQ(livestudioaudience_timer, 90u) << "switching on starts the count";
	livestudioaudience_timer = 1;
	LiveStudioAudience();
	EXPECT_EQ(livestudioaudience_timer, 0u);
	LiveStudioAudience();
	EXPECT_EQ(livestudioaudience_timer, 90u) << "cheered and counting again";
	livestudioaudience_timer = 5;
	for (int32_t tic = 0; tic < 35 * 2; tic++)
	{
		Captured([] { G_Ticker(true); });
		gametic++;
	}
	EXPECT_EQ(livestudioaudience_timer, 3u) << "a second a count in the running game";
}
} // namespace
} // namespace unity_net_rules_test
