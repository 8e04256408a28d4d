// Teams and spectating in a running network level: the TEAMCHANGE command from the griefing check, from players and
// from the host, its illegal forms; "pause", "clearscores" and the random seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_team_test
{

namespace
{
using yrvo::test::Captured;
using yrvo::test::RunNetTic;
using yrvo::test::Scoped;

// The host's level with players 0 and 1 (see HostedLevelTest).
class Teams : public HostedLevelTest
{
protected:
	static std::string Change(int32_t sender, uint16_t word)
	{
		return Deliver(sender, XD_TEAMCHANGE, {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)});
	}
};

// The griefing check's third strike is a kick; the strikes before it move the idle client to the spectators, which
// every machine runs without kicking anyone.
TEST_F(Teams, AnIdleClientTrippingTheGriefCheckSpectatesAndStays)
{
	const Scoped<int32_t> antigrief(cv_antigrief.value, 2);
	player_t *idle = &players[1];
	idle->distancetofinishprev = idle->distancetofinish = 1000;
	idle->griefvalue = 69;
	P_CheckRaceGriefing(idle, true);
	ASSERT_EQ(Sent(XD_TEAMCHANGE), (std::vector<uint8_t>{1, 4})) << "player 1, spectator, server-issued";
	log = RunNetTic();
	EXPECT_EQ(log.find("unknown net command"), std::string::npos) << log;
	EXPECT_TRUE(playeringame[1]);
	EXPECT_TRUE(idle->spectator);
	EXPECT_FALSE(idle->pflags & PF_WANTSTOJOIN);
	EXPECT_EQ(idle->playerstate, PST_REBORN);
	EXPECT_FALSE(Kicked(1)) << log;
	EXPECT_EQ(chatlines, std::vector<std::string>{"\x82*Racer1 became a spectator."});
	EXPECT_FALSE(players[0].spectator);
}

// A spectator gametype (a race of a network game): moves between playing and watching, from the player itself.
TEST_F(Teams, PlayersMoveBetweenPlayingAndWatching)
{
	struct movecase_t
	{
		const char *what;
		bool spectator, wants; // before
		uint16_t word;
		bool spectatorafter, wantsafter;
	};
	const movecase_t cases[] = {
		{"a racer watches", false, false, 0 << 5, true, false},
		{"a spectator asks to play", true, false, 3 << 5, true, true},
		{"a spectator withdraws its wish", true, true, 0 << 5, true, false},
		{"a spectator asking to watch stays", true, false, 0 << 5, true, false},
		{"a racer asking to play stays", false, false, 3 << 5, false, false},
	};
	for (const movecase_t &c : cases)
	{
		SCOPED_TRACE(c.what);
		players[1].spectator = c.spectator;
		players[1].pflags = c.wants ? uint32_t{PF_WANTSTOJOIN} : 0u;
		yrvo::test::ForgetSentNetXCmds();
		log = Change(1, c.word);
		EXPECT_EQ(static_cast<bool>(players[1].spectator), c.spectatorafter) << log;
		EXPECT_EQ((players[1].pflags & PF_WANTSTOJOIN) != 0, c.wantsafter);
		EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << "nobody is kicked";
	}
}

// An add-on's TeamSwitch hook is asked before each move; its false keeps the player where it is.
TEST_F(Teams, AScriptsTeamSwitchHookRefusesAMove)
{
	yrvo::test::RunScript(""); // the state's greeting
	ASSERT_EQ(yrvo::test::RunScript("addHook('TeamSwitch', function(p, team, fromspectators) "
									"rawset(_G, 'asked', #p .. ' ' .. team .. ' ' .. tostring(fromspectators)) "
									"return team ~= 0 end)"),
		"");
	log = Change(1, 0 << 5);
	EXPECT_FALSE(players[1].spectator) << "refused: " << log;
	EXPECT_EQ(yrvo::test::ScriptGlobal("asked"), "1 0 false");
	players[1].spectator = true;
	log = Change(1, 3 << 5);
	EXPECT_TRUE(players[1].pflags & PF_WANTSTOJOIN) << "allowed: " << log;
	EXPECT_EQ(yrvo::test::ScriptGlobal("asked"), "1 3 true");
}

// Moves no machine may run: every machine refuses the same bytes and the server kicks the one they name.
TEST_F(Teams, IllegalMovesChangeNothingAndCostASeat)
{
	struct illegalcase_t
	{
		const char *what;
		int32_t sender;
		uint16_t word;
		int32_t kicked;
	};
	const illegalcase_t cases[] = {
		{"a team beyond the four", 1, 4 << 5, 1},
		{"the largest team field", 1, 31 << 5, 1},
		{"a client moving another player", 1, 0 | 0x400, 1},
		{"a slot beyond the sixteen", 0, 20 | 3 << 5 | 0x400, 0},
	};
	for (const illegalcase_t &c : cases)
	{
		SCOPED_TRACE(c.what);
		players[0].spectator = players[1].spectator = false;
		yrvo::test::ForgetSentNetXCmds();
		log = Change(c.sender, c.word);
		EXPECT_NE(log.find("Illegal team change received from player Racer"), std::string::npos) << log;
		EXPECT_TRUE(Kicked(c.kicked)) << log;
		EXPECT_FALSE(players[0].spectator || players[1].spectator);
	}
	// A payload cut short is as illegal.
	yrvo::test::ForgetSentNetXCmds();
	log = Deliver(1, XD_TEAMCHANGE, {3});
	EXPECT_TRUE(Kicked(1)) << log;

	// With team changes closed only the host may bring a player in; anybody may still go and watch.
	const Scoped<int32_t> closed(cv_allowteamchange.value, 0);
	players[1].spectator = true;
	yrvo::test::ForgetSentNetXCmds();
	Change(1, 3 << 5);
	EXPECT_TRUE(Kicked(1));
	EXPECT_FALSE(players[1].pflags & PF_WANTSTOJOIN);
	Change(0, 1 | 3 << 5 | 0x400);
	EXPECT_TRUE(players[1].pflags & PF_WANTSTOJOIN) << "the host's move";
	players[0].spectator = false;
	yrvo::test::ForgetSentNetXCmds();
	Change(0, 0);
	EXPECT_TRUE(players[0].spectator);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
}

// Outside a network game a race has neither teams nor spectators: the host's own moves do nothing, a player's cost
// its seat.
TEST_F(Teams, AGameWithoutSpectatorsTakesNoMoves)
{
	netgame = false;
	log = Change(0, 1 | 0x400);
	EXPECT_FALSE(players[1].spectator);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << log;
	Change(1, 0);
	EXPECT_FALSE(players[1].spectator);
	EXPECT_TRUE(Kicked(1));
	EXPECT_NE(Run("changeteam spectator").find("This command cannot be used in this gametype."), std::string::npos);
}

// In a team gametype the moves to the two teams are announced, the automatic ones in their own words.
TEST_F(Teams, TeamMovesAreAnnounced)
{
	const Scoped<uint32_t> rules(gametyperules, gametyperules | GTR_TEAMS);
	players[1].ctfteam = 2;
	struct announcecase_t
	{
		uint16_t word;
		const char *line;
	};
	const announcecase_t cases[] = {
		{1 << 5, "Racer1 switched to the Red Team.\n"},
		{2 << 5 | 0x800, "Racer1 was autobalanced to the Blue Team.\n"},
		{1 << 5 | 0x1000, "Racer1 was scrambled to the Red Team.\n"},
	};
	for (const announcecase_t &c : cases)
	{
		players[1].spectator = false;
		log = Change(1, c.word);
		EXPECT_NE(log.find(c.line), std::string::npos) << log;
		EXPECT_EQ(players[1].ctfteam, c.word >> 5 & 0x1F);
		EXPECT_TRUE(players[1].spectator) << "a move of team goes through the spectators";
		EXPECT_TRUE(players[1].pflags & PF_WANTSTOJOIN);
	}
	players[1].spectator = false;
	players[1].ctfteam = 1;
	log = Change(1, 1 << 5);
	EXPECT_FALSE(players[1].spectator) << "its own team: nothing";
	EXPECT_TRUE(chatlines.empty()) << "no spectator line for team moves";
}

// The console commands: what they refuse locally and the word they send.
TEST_F(Teams, TheChangeteamCommands)
{
	const Scoped<uint32_t> rules(gametyperules, gametyperules | GTR_TEAMS);
	players[0].ctfteam = 2;
	struct commandcase_t
	{
		const char *line;
		const char *printed; // null: sends
		std::vector<uint8_t> sent;
	};
	const commandcase_t cases[] = {
		{"changeteam", "changeteam <team>: switch to a new team (red, blue or spectator)", {}},
		{"changeteam green", "changeteam <team>: switch to a new team (red, blue or spectator)", {}},
		{"changeteam2", "changeteam2 <team>: switch to a new team (red, blue or spectator)", {}},
		{"changeteam BLUE", "You're already on that team!", {}},
		{"changeteam 2", "You're already on that team!", {}},
		{"changeteam Red", nullptr, {1 << 5, 0}},
		{"changeteam 0", nullptr, {0, 0}},
		{"serverchangeteam 1", "serverchangeteam <playernum> <team>: switch player to a new team", {}},
		{"serverchangeteam 20 red", "There is no player 20!", {}},
		{"serverchangeteam 5 red", "There is no player 5!", {}},
		{"serverchangeteam 0 blue", "That player is already on that team!", {}},
		{"serverchangeteam 1 blue", nullptr, {1 | 2 << 5, 4}},
	};
	for (const commandcase_t &c : cases)
	{
		SCOPED_TRACE(c.line);
		yrvo::test::ForgetSentNetXCmds();
		log = Run(c.line);
		if (c.printed)
		{
			EXPECT_NE(log.find(c.printed), std::string::npos) << log;
			EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
		}
		else
			EXPECT_EQ(Sent(XD_TEAMCHANGE), c.sent) << log;
	}
	const Scoped<int32_t> closed(cv_allowteamchange.value, 0);
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_NE(Run("changeteam red").find("The server is not allowing team changes at the moment."), std::string::npos);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	Run("changeteam spectator");
	EXPECT_EQ(Sent(XD_TEAMCHANGE), (std::vector<uint8_t>{0, 0})) << "watching is always allowed";

	// A client that is not an admin may not move others.
	server = false;
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_NE(Run("serverchangeteam 1 red").find("Only the server or a remote admin can use this."), std::string::npos);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	server = true;
}

TEST_F(Teams, PauseStopsEveryMachineAndNamesWhoPaused)
{
	log = Run("pause");
	ASSERT_EQ(Sent(XD_PAUSE), (std::vector<uint8_t>{1, 0})) << log;
	EXPECT_FALSE(paused) << "not before the tic";
	log = Deliver(0, XD_PAUSE, {1, 0});
	EXPECT_TRUE(paused);
	EXPECT_NE(log.find("Game paused by Racer0"), std::string::npos) << log;
	log = Deliver(0, XD_PAUSE, {0, 1});
	EXPECT_FALSE(paused);
	EXPECT_NE(log.find("Game unpaused by SERVER"), std::string::npos) << log;

	// Only the host and admins pause while "pausepermission" says so; anybody otherwise.
	yrvo::test::ForgetSentNetXCmds();
	log = Deliver(1, XD_PAUSE, {1, 0});
	EXPECT_FALSE(paused);
	EXPECT_TRUE(Kicked(1)) << log;
	SetAdminPlayer(1);
	Deliver(1, XD_PAUSE, {1, 0});
	EXPECT_TRUE(paused);
	RemoveAdminPlayer(1);
	{
		const Scoped<int32_t> everyone(cv_pause.value, 1);
		log = Deliver(1, XD_PAUSE, {0, 0});
		EXPECT_FALSE(paused);
		EXPECT_NE(log.find("Game unpaused by Racer1"), std::string::npos) << log;
	}
	server = false;
	consoleplayer = 1;
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_NE(Run("pause").find("Only the server or a remote admin can use this."), std::string::npos);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	server = true;
	consoleplayer = 0;

	// Pausing needs a state that can pause; going on is always sent.
	G_SetGamestate(GS_TITLESCREEN);
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_NE(Run("pause 1").find("You can't pause here."), std::string::npos);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	Run("pause 0");
	EXPECT_EQ(Sent(XD_PAUSE), (std::vector<uint8_t>{0, 0}));
}

TEST_F(Teams, ScoresAndTheSeedComeFromTheHost)
{
	players[0].score = 7;
	players[1].score = 9;
	log = Deliver(1, XD_CLEARSCORES, {});
	EXPECT_NE(log.find("Illegal clear scores command received from Racer1"), std::string::npos) << log;
	EXPECT_EQ(players[1].score, 9u);
	yrvo::test::ForgetSentNetXCmds();
	server = false;
	Run("clearscores");
	EXPECT_FALSE(Queued(XD_CLEARSCORES)) << "a client's is not sent";
	server = true;
	Run("clearscores");
	EXPECT_TRUE(Queued(XD_CLEARSCORES));
	log = Deliver(0, XD_CLEARSCORES, {});
	EXPECT_NE(log.find("Scores have been reset by the server."), std::string::npos) << log;
	EXPECT_EQ(players[0].score + players[1].score, 0u);

	// The seed: the host's reseeds the shared streams, anybody else's is dropped.
	P_ClearRandom(0x1234);
	const int32_t expected = P_RandomKey(PR_UNDEFINED, 1000000);
	P_ClearRandom(0x9999);
	Deliver(1, XD_RANDOMSEED, {0x34, 0x12, 0, 0});
	const int32_t unchanged = P_RandomKey(PR_UNDEFINED, 1000000);
	P_ClearRandom(0x9999);
	EXPECT_EQ(unchanged, P_RandomKey(PR_UNDEFINED, 1000000)) << "a client's seed is ignored";
	P_ClearRandom(0x9999);
	Deliver(0, XD_RANDOMSEED, {0x34, 0x12, 0, 0});
	EXPECT_EQ(P_RandomKey(PR_UNDEFINED, 1000000), expected);
}
} // namespace

} // namespace unity_net_team_test
