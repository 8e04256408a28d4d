// The map vote on the host of a network game: the pile's places, a local
// player's catcher launched at the time-out, the server's pick among the
// votes (at once when they agree, after the roulette when they differ), a
// dropped winner picked again, refused picks, and the level the vote loads;
// racesim's vote of four bots, alike in every run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <regex>
#include <cmath>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "net/d_netcmd_game.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "process_helpers.h"
#include "race/k_vote.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "resources/p_mapheader.h"
#include "support/sent_netxcmds.h"

namespace unity_race_k_vote_test
{

namespace
{

std::vector<std::string> *g_tunes = nullptr;
// The ticker's calls before the first one in which players choose.
constexpr int32_t kFirstChoiceTics = 15;

// The host (slot 0, its local player) and slot 1 in a vote on four levels of their own headers.
class Vote : public HostedLevelTest
{
protected:
	void SetUp() override
	{
		HostedLevelTest::SetUp();
		for (int16_t id = static_cast<int16_t>(nummapheaders); id < 4; id++)
			P_AllocMapHeader(id);
		saved = vote_hooks;
		g_tunes = &tunes;
		vote_hooks.play_tune = [](const char *tune) { g_tunes->push_back(tune); };
		Start();
	}
	void TearDown() override
	{
		vote_hooks = saved;
		g_tunes = nullptr;
		HostedLevelTest::TearDown();
	}

	void Start()
	{
		for (int16_t k = 0; k < VOTE_NUM_LEVELS; k++)
			g_voteLevels[k] = {k, 0};
		nextmap = static_cast<int16_t>(NEXTMAP_VOTING);
		gameaction = GA_NOTHING;
		G_SetGamestate(GS_VOTING);
		Y_StartVote();
		yrvo::test::ForgetSentNetXCmds();
	}
	static void Tics(int32_t n)
	{
		for (int32_t i = 0; i < n; i++)
			Y_VoteTicker();
	}
	// A game setting changed at once, as off line (on line the change waits for its command).
	static void SetOffLine(consvar_t &var, const char *value)
	{
		netgame = false;
		CV_StealthSet(&var, value);
		netgame = true;
	}
	// Slots 0 to count - 1 in the game, each voting its level of votes; the host's client watches when left out.
	static void Voters(const std::vector<uint8_t> &votes)
	{
		if (votes.size() < 2)
			players[1].spectator = true;
		for (size_t slot = 0; slot < votes.size(); slot++)
		{
			if (!playeringame[slot])
				yrvo::test::JoinPlayer(static_cast<int32_t>(slot));
			Y_SetPlayersVote(static_cast<int32_t>(slot), votes[slot]);
		}
	}
	// Runs tics until the vote is decided; false when it never is.
	static bool RunUntilDecided()
	{
		for (int32_t i = 0; i < 5000 && g_vote.endtic == -1 && g_vote.loaded; i++)
			Y_VoteTicker();
		return g_vote.endtic != -1;
	}
	static void RunToTheEnd()
	{
		for (int32_t i = 0; i < 5000 && g_vote.loaded; i++)
			Y_VoteTicker();
	}
	static bool Tune(const std::vector<std::string> &tunes, const char *name)
	{
		return std::find(tunes.begin(), tunes.end(), name) != tunes.end();
	}

	votehooks_t saved{};
	std::vector<std::string> tunes;
};

struct Place
{
	double x, y;
};

Place PileDest(int32_t slot)
{
	return {g_vote.pile[slot].destX / 65536.0, g_vote.pile[slot].destY / 65536.0};
}

TEST_F(Vote, ThePileTakesItsShapeFromTheNumberOfVotes)
{
	struct Case
	{
		int32_t votes;
		std::vector<Place> places; // in slot order
	};
	const Case cases[] = {
		{1, {{160, 100}}},
		{2, {{135, 100}, {185, 100}}},
		{3, {{160, 83.625}, {185, 116.375}, {135, 116.375}}},
		{5, {{135, 83.625}, {185, 83.625}, {210, 116.375}, {160, 116.375}, {110, 116.375}}},
		{12,
			{{35, 83.625}, {85, 83.625}, {135, 83.625}, {185, 83.625}, {235, 83.625}, {285, 83.625}, {285, 116.375},
				{235, 116.375}, {185, 116.375}, {135, 116.375}, {85, 116.375}, {35, 116.375}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.votes);
		Start();
		Voters(std::vector<uint8_t>(c.votes, 1));
		for (int32_t slot = 0; slot < c.votes; slot++)
		{
			EXPECT_DOUBLE_EQ(PileDest(slot).x, c.places[slot].x) << slot;
			EXPECT_DOUBLE_EQ(PileDest(slot).y, c.places[slot].y) << slot;
		}
	}
	// Thirteen: an ellipse 120 across and 80 up, the last voter at its top, the others going round from the left.
	Start();
	Voters(std::vector<uint8_t>(13, 2));
	for (int32_t slot = 0; slot < 13; slot++)
	{
		const double dx = (PileDest(slot).x - 160) / 120, dy = (PileDest(slot).y - 100) / 80;
		EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.01) << slot;
	}
	EXPECT_NEAR(PileDest(12).x, 160, 0.01);
	EXPECT_NEAR(PileDest(12).y, 20, 0.01);
	// A vote's picture jumps to its place; its catcher flies in from above it.
	EXPECT_EQ(g_vote.pile[12].x, g_vote.pile[12].destX);
	EXPECT_EQ(g_vote.pile[12].catcher.y, -96 * FRACUNIT);
	EXPECT_EQ(g_vote.pile[12].catcher.action, 6);
	EXPECT_EQ(g_vote.pile[12].catcher.level, 2);
}

TEST_F(Vote, AtTheTimeOutTheSelectionIsLaunchedAndNobodysVoteEndsOnTheFirstLevel)
{
	SetOffLine(cv_votetime, "10");
	Start();
	EXPECT_EQ(g_vote.timer, 350);
	Tics(1);
	EXPECT_TRUE(Tune(tunes, "vote")) << "the vote's tune starts on its first tic";
	Tics(kFirstChoiceTics - 1 + 350);
	EXPECT_EQ(g_vote.timer, 0);
	EXPECT_EQ(g_vote.players[0].catcher.action, 0) << "launched only once the time is up";
	Tics(1);
	EXPECT_TRUE(g_vote.players[0].timedOut);
	EXPECT_EQ(g_vote.players[0].catcher.action, 1);
	EXPECT_EQ(g_vote.players[0].catcher.destX, 46 * FRACUNIT) << "over the first level, the player's own";
	// Down, grab, up and away: the vote goes out on arrival at the top.
	for (int32_t i = 0; i < 139 && !Queued(XD_MODIFYVOTE); i++)
		Tics(1);
	EXPECT_EQ(Sent(XD_MODIFYVOTE), (std::vector<uint8_t>{0, 0}));
	// The vote never arrives and slot 1 never votes: after the grace the server's pick says nobody voted.
	for (int32_t i = 0; i < 200 && !Queued(XD_PICKVOTE); i++)
		Tics(1);
	ASSERT_EQ(Sent(XD_PICKVOTE), (std::vector<uint8_t>{0xFF, 0}));
	EXPECT_FALSE(g_vote.selecting);
	log = Deliver(0, XD_PICKVOTE, {0xFF, 0});
	EXPECT_FALSE(g_vote.loaded) << log;
	EXPECT_EQ(nextmap, g_voteLevels[0].map);
	EXPECT_EQ(gameaction, GA_NEXTMAP);
}

TEST_F(Vote, EqualVotesDecideAtOnceOnTheirLevel)
{
	for (const int32_t voters : {1, 5})
	{
		SCOPED_TRACE(voters);
		Start();
		tunes.clear();
		Voters(std::vector<uint8_t>(voters, 2));
		Tics(kFirstChoiceTics + VOTE_PICK_FINALIZE + 1);
		ASSERT_TRUE(Queued(XD_PICKVOTE)) << "everyone voted: the pick comes after its short count";
		const std::vector<uint8_t> pick = Sent(XD_PICKVOTE);
		EXPECT_LT(pick[0], voters);
		EXPECT_EQ(pick[1], 2);
		Y_SetupVoteFinish(pick[0], pick[1]);
		EXPECT_EQ(g_vote.endtic, g_vote.tic + 175);
		EXPECT_TRUE(Tune(tunes, "vote_end"));
		EXPECT_EQ(nextmap, 2);
		RunToTheEnd();
		EXPECT_EQ(gameaction, GA_NEXTMAP);
		EXPECT_EQ(nextmap, 2);
	}
}

TEST_F(Vote, TheRouletteStopsOnThePickedVote)
{
	const std::vector<uint8_t> votes = {0, 1, 2, 3, 1};
	for (uint8_t picked = 0; picked < votes.size(); picked++)
		for (int32_t run = 0; run < 3; run++) // the extra stop step comes one time in four
		{
			SCOPED_TRACE(testing::Message() << "pick " << int(picked) << " run " << run);
			Start();
			tunes.clear();
			Voters(votes);
			Y_SetupVoteFinish(picked, votes[picked]);
			EXPECT_TRUE(Tune(tunes, "vote_suspense"));
			EXPECT_EQ(g_vote.endtic, -1) << "the votes differ: the roulette runs";
			ASSERT_TRUE(RunUntilDecided());
			EXPECT_EQ(g_vote.highlight, picked);
			EXPECT_GT(g_vote.steps, 20u);
			EXPECT_EQ(g_vote.endtic, g_vote.tic + 105);
			EXPECT_EQ(nextmap, votes[picked]);
			EXPECT_TRUE(Tune(tunes, "vote_end"));
			const int32_t decided = g_vote.tic;
			RunToTheEnd();
			EXPECT_EQ(g_vote.tic, decided + 105) << "the vote ends at its end tic";
			EXPECT_EQ(gameaction, GA_NEXTMAP);
		}
}

TEST_F(Vote, TheRoulettesStepsSlowDown)
{
	// A pick of the server's slot, which holds no vote, never plans its stop: the roulette steps on.
	Voters({0, 1, 2});
	Y_SetupVoteFinish(VOTE_SPECIAL, 0);
	std::vector<uint32_t> stepTics;
	for (int32_t i = 0; i < 400 && g_vote.steps < 31; i++)
	{
		const uint32_t before = g_vote.steps;
		Tics(1);
		if (g_vote.steps != before)
			stepTics.push_back(static_cast<uint32_t>(g_vote.tic));
	}
	ASSERT_GE(stepTics.size(), 31u);
	auto gap = [&](size_t step) { return stepTics[step - 1] - stepTics[step - 2]; }; // the wait before step
	for (size_t step = 2; step <= 6; step++)
		EXPECT_EQ(gap(step), 1u) << step;
	EXPECT_EQ(gap(7), 2u) << "step 6 waits one extra tic";
	EXPECT_EQ(gap(30), 6u) << "from step 29 on every step waits 5";
	EXPECT_EQ(gap(31), 6u);
}

TEST_F(Vote, AWinnerWhoLeavesIsPickedAgain)
{
	Voters({0, 3});
	Y_SetupVoteFinish(1, 3);
	Tics(1);
	EXPECT_FALSE(Queued(XD_PICKVOTE));
	players[1].spectator = true;
	Tics(1);
	EXPECT_EQ(g_votes[1], VOTE_NOT_PICKED) << "a spectator's vote is dropped";
	EXPECT_EQ(Sent(XD_PICKVOTE), (std::vector<uint8_t>{0, 0})) << "the only vote left";
	Tics(3);
	EXPECT_EQ(std::ranges::count_if(yrvo::test::SentNetXCmds(),
				  [](const sentnetxcmd_t &sent) { return sent.id == XD_PICKVOTE; }),
		1)
		<< "one new pick asked for until it arrives";
	Y_SetupVoteFinish(0, 0);
	ASSERT_TRUE(RunUntilDecided());
	EXPECT_EQ(nextmap, 0);
}

TEST_F(Vote, PicksOutOfRangeEndTheVoteOnTheFirstLevel)
{
	struct Case
	{
		int32_t slot, level;
	};
	// "Nobody voted" as the command's signed byte and as 255; slots and levels past the ends.
	const Case cases[] = {{-1, 0}, {255, 0}, {0, 4}, {17, 1}, {3, -1}, {1000, 2}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.slot << " " << c.level);
		Start();
		Voters({1, 2});
		Y_SetupVoteFinish(c.slot, c.level);
		EXPECT_FALSE(g_vote.loaded);
		EXPECT_EQ(g_pickedVote, VOTE_NOT_PICKED);
		EXPECT_EQ(nextmap, g_voteLevels[0].map);
		EXPECT_EQ(gameaction, GA_NEXTMAP);
	}
	// A vote out of range counts as none.
	Start();
	Y_SetPlayersVote(0, 4);
	EXPECT_EQ(g_votes[0], VOTE_NOT_PICKED);
	Y_SetPlayersVote(17, 1);
	Y_SetPlayersVote(-1, 1);
	EXPECT_TRUE(g_vote.loaded);
}

TEST_F(Vote, BotsVoteOnlyWhenAllowed)
{
	yrvo::test::JoinPlayer(2);
	players[2].bot = true;
	EXPECT_FALSE(Y_PlayerIDCanVote(2));
	EXPECT_TRUE(Y_PlayerIDCanVote(0));
	EXPECT_TRUE(Y_PlayerIDCanVote(VOTE_SPECIAL));
	EXPECT_FALSE(Y_PlayerIDCanVote(5)) << "an empty slot";
	EXPECT_FALSE(Y_PlayerIDCanVote(17));
	Y_SetPlayersVote(2, 1);
	Tics(1);
	EXPECT_EQ(g_votes[2], VOTE_NOT_PICKED) << "a bot's vote is dropped while bots may not vote";

	SetOffLine(cv_botscanvote, "Yes");
	EXPECT_TRUE(Y_PlayerIDCanVote(2));
	for (int32_t i = 0; i < 3000 && !Queued(XD_MODIFYVOTE); i++)
		Tics(1);
	const std::vector<uint8_t> vote = Sent(XD_MODIFYVOTE);
	ASSERT_EQ(vote.size(), 2u) << "the bot votes one tic in a hundred";
	EXPECT_EQ(vote[0], 2);
	EXPECT_LT(vote[1], VOTE_NUM_LEVELS);
}

TEST_F(Vote, ALevelIgnoredThreeVotesRunningGetsTheServersVote)
{
	for (int32_t vote = 1; vote <= 3; vote++)
	{
		SCOPED_TRACE(vote);
		Start();
		Voters({0, 1, 1});
		Tics(kFirstChoiceTics + VOTE_PICK_FINALIZE + 1);
		ASSERT_TRUE(Queued(XD_PICKVOTE));
		EXPECT_EQ(mapheaderinfo[2]->unpickedvotes, static_cast<uint64_t>(vote));
		EXPECT_EQ(mapheaderinfo[1]->unpickedvotes, 0u);
		const std::vector<uint8_t> cast = Sent(XD_MODIFYVOTE);
		if (vote < 3)
			EXPECT_TRUE(cast.empty());
		else
		{
			ASSERT_EQ(cast.size(), 2u);
			EXPECT_EQ(cast[0], VOTE_NOT_PICKED) << "the server's own vote";
			EXPECT_TRUE(cast[1] == 2 || cast[1] == 3) << int(cast[1]);
		}
	}
}

// A dedicated server's four bots vote between rounds: their votes, the pick among them and the next level, the same
// text from a second run.
TEST(VoteProgram, RacesimsBotsVoteAndTheNextLevelLoadsAlikeInEveryRun)
{
	const auto play = [] {
		TempDir home;
		return run_program(
			{{"-home", home.path().string(), "-vote", "-bots", "4"}, home.path().string(), "", "", YRVO_RACESIM_PATH});
	};
	const ProgramRun run = play();
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	// The base data's race courses but the one being raced; the last offer is a random one of them.
	EXPECT_NE(run.output.find("offered 0: CANYONHP\noffered 1: THREECRN\noffered 2: COASTBND\noffered 3: CANYONHP\n"),
		std::string::npos)
		<< run.output;
	const std::regex vote("\nvote: slot ([0-9]+) for level [0-3]\n");
	int32_t votes = 0;
	for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), vote); it != std::sregex_iterator(); ++it)
		votes++;
	EXPECT_GE(votes, 1) << run.output;
	EXPECT_TRUE(std::regex_search(run.output, std::regex("\npick: slot [0-9]+, level [0-3]\n"))) << run.output;
	EXPECT_NE(run.output.find("next map: CANYONHP"), std::string::npos) << run.output;
	const auto from_offer = [](const std::string &output) { return output.substr(output.find("offered 0:")); };
	EXPECT_EQ(from_offer(play().output), from_offer(run.output));
	// The same ballots and pick in every build type and with both compilers.
	EXPECT_NE(run.output.find("vote: slot 1 for level 1\nvote: slot 3 for level 3\nvote: slot 2 for level 0\n"
							  "vote: slot 4 for level 3\npick: slot 2, level 0\n"),
		std::string::npos)
		<< run.output;
}

} // namespace

} // namespace unity_race_k_vote_test
