// Who may change the shared game: the host commands typed on the server, on an
// admin's machine and on a plain client; the receivers' illegal senders, warned
// of everywhere and kicked by the server; and the map-change commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "support/engine_states.h"
#include "support/test_world.h"

namespace unity_net_server_commands_test
{

using yrvo::test::Captured;
using yrvo::test::RunNetTic;
using Bytes = std::vector<uint8_t>;

namespace
{
class ServerCommands : public RaceArchiveTest
{
protected:
	// A running Race level of this machine's own session, cheats on.
	void InALevel()
	{
		CV_StealthSet(&cv_cheats, "On");
		Captured([] { COM_ImmedExecute("map map01 -match"); });
		log = RunNetTic();
		ASSERT_EQ(gamestate, GS_LEVEL) << log;
		netxcmd_sent.clear();
	}
	std::string Run(const std::string &line)
	{
		return Captured([&line] { COM_ImmedExecute(line.c_str()); });
	}
	std::vector<netxcmd_t> SentIds() const
	{
		std::vector<netxcmd_t> ids;
		for (const sentnetxcmd_t &sent : netxcmd_sent)
			ids.push_back(sent.id);
		return ids;
	}
};

TEST_F(ServerCommands, HostCommandsComeFromTheServerOrAnAdminOnly)
{
	InALevel();
	yrvo::test::JoinPlayer(1);
	yrvo::test::JoinPlayer(2);
	struct Case
	{
		const char *line;
		netxcmd_t sent;
	} cases[] = {
		{"map map01", XD_MAP},
		{"randommap", XD_MAP},
		{"restartlevel", XD_MAP},
		{"exitlevel", XD_EXITLEVEL},
		{"kick 2", XD_KICK},
		{"ban 2 flooding", XD_KICK},
	};
	enum machine_t
	{
		SERVER,
		ADMIN,
		CLIENT
	};
	for (machine_t machine : {SERVER, ADMIN, CLIENT})
		for (const Case &c : cases)
		{
			SCOPED_TRACE(std::string(c.line) + " on machine " + std::to_string(machine));
			netgame = true;
			server = machine == SERVER;
			consoleplayer = machine == SERVER ? 0 : 1;
			D_ClearAdminPlayers();
			if (machine == ADMIN)
				SetAdminPlayer(1);
			cl_mode = CL_CONNECTED; // a client's session is its connection
			netxcmd_sent.clear();
			const std::string printed = Run(c.line);
			if (machine == CLIENT)
			{
				EXPECT_EQ(printed, "Only the server or a remote admin can use this.\n");
				EXPECT_TRUE(netxcmd_sent.empty());
			}
			else
				EXPECT_EQ(SentIds(), std::vector<netxcmd_t>{c.sent}) << printed;
		}
	server = true;
	consoleplayer = 0;
}

TEST_F(ServerCommands, IllegalSendersAreToldOfEverywhereAndKickedByTheServer)
{
	InALevel();
	yrvo::test::JoinPlayer(3);
	std::snprintf(player_names[3], sizeof player_names[3], "Forger");
	struct Case
	{
		netxcmd_receiver_t receiver;
		Bytes payload;
		const char *warning;
	} cases[] = {
		{Got_Mapcmd, {0x02, 0, 0, 1, 0}, "Illegal map change received from Forger"},
		{Got_Mapcmd, {0x02, 0}, "Short map change received from Forger"},
		{Got_Mapcmd, {0x12, 1, 1, 0, 0, 0, 1, 0}, "Illegal map change received from Forger"},
		{Got_ExitLevelcmd, {}, "Illegal exitlevel command received from Forger"},
	};
	for (bool onserver : {true, false})
		for (const Case &c : cases)
		{
			SCOPED_TRACE(c.warning);
			server = onserver;
			netxcmd_sent.clear();
			const uint8_t *p = c.payload.data();
			const std::string printed = Captured([&] { c.receiver(&p, c.payload.data() + c.payload.size(), 3); });
			EXPECT_EQ(p, c.payload.data() + c.payload.size()) << "read to its end";
			EXPECT_NE(printed.find(c.warning), std::string::npos) << printed;
			EXPECT_EQ(gamestate, GS_LEVEL);
			EXPECT_EQ(gameaction, GA_NOTHING);
			if (onserver)
			{
				ASSERT_EQ(netxcmd_sent.size(), 1u);
				EXPECT_EQ(netxcmd_sent[0].id, XD_KICK);
				EXPECT_EQ(netxcmd_sent[0].payload, (Bytes{3, KICKREASON_SYNCH}));
			}
			else
				EXPECT_TRUE(netxcmd_sent.empty()) << "only the server kicks";
		}
	server = true;

	// A refused change leaves the next command of the sender's block where it starts.
	const Bytes block = {XD_MAP, 0x02, 0, 0, 1, 0, XD_MAP, 0x02, 0, 0, 1, 0};
	ASSERT_TRUE(D_SetTextcmd(gametic, 3, block.data(), block.size()));
	const std::string printed = Captured([] { D_ExecuteTextcmds(gametic); });
	std::size_t warnings = 0;
	for (std::size_t at = printed.find("Illegal map change"); at != std::string::npos;
		 at = printed.find("Illegal map change", at + 1))
		warnings++;
	EXPECT_EQ(warnings, 2u) << printed;

	// An admin may change the map, but not the server's round queue.
	SetAdminPlayer(3);
	netxcmd_sent.clear();
	const Bytes queued = {0x10, 1, 1, 0, 0, 0, 1, 0};
	const uint8_t *p = queued.data();
	const std::string told = Captured([&] { Got_Mapcmd(&p, queued.data() + queued.size(), 3); });
	EXPECT_NE(told.find("Illegal round-queue data received from Forger"), std::string::npos) << told;
	EXPECT_EQ(netxcmd_sent.size(), 1u);
}

TEST_F(ServerCommands, TheMapCommandTakesNumbersNamesAndWords)
{
	InALevel();
	struct Case
	{
		const char *line;
		Bytes payload;
	} cases[] = {
		{"map 1", {0x00, 0, 0, 1, 0}},
		{"map map01", {0x00, 0, 0, 1, 0}},
		{"map test", {0x00, 0, 0, 1, 0}},
		{"map MAP01 -gametype race", {0x00, 0, 0, 1, 0}},
		{"map map01 -g 0 -noresetplayers", {0x00, 0, 0, 1, 0}},
		{"map map01 -force -gametype 1", {0x02, 1, 0, 1, 0}},
	};
	for (const Case &c : cases)
	{
		netxcmd_sent.clear();
		const std::string printed = Run(c.line);
		ASSERT_EQ(netxcmd_sent.size(), 1u) << c.line << "\n" << printed;
		EXPECT_EQ(netxcmd_sent[0].payload, c.payload) << c.line;
	}
	EXPECT_NE(Run("map map01 -gametype 1").find("doesn't support Battle mode!"), std::string::npos);
}

TEST_F(ServerCommands, RandommapRestartlevelRetryAndExitlevel)
{
	EXPECT_EQ(Run("restartlevel"), "You must be in a game to use this.\n");
	EXPECT_EQ(Run("retry"), "You must be in a level to use this.\n");
	EXPECT_EQ(Run("exitlevel"), "You must be in a level to use this.\n") << "cheats are off, but no game runs";
	InALevel();
	Run("randommap");
	Run("restartlevel");
	Run("exitlevel");
	ASSERT_EQ(netxcmd_sent.size(), 3u);
	EXPECT_EQ(netxcmd_sent[0].payload, (Bytes{0x00, 0, 0, 1, 0})) << "the only Race map, players kept";
	EXPECT_EQ(netxcmd_sent[1].payload, (Bytes{0x00, 0, 0, 1, 0}));
	EXPECT_EQ(netxcmd_sent[2].id, XD_EXITLEVEL);
	EXPECT_EQ(Run("retry"), "This only works in singleplayer games.\n") << "a match race";
	log = RunNetTic();
	EXPECT_EQ(gamestate, GS_LEVEL) << log;
	EXPECT_EQ(gameaction, GA_ROUNDDONE) << "the exit ends the round the two changes started";

	// In a Grand Prix the rules are fixed: restarting and exiting need cheats; retrying does not.
	Run("exitgame");
	CV_StealthSet(&cv_cheats, "On");
	Run("map map01");
	RunNetTic();
	ASSERT_TRUE(grandprixinfo.gp);
	CV_StealthSet(&cv_cheats, "Off");
	netxcmd_sent.clear();
	EXPECT_EQ(Run("restartlevel"), "Cheats must be enabled.\n");
	EXPECT_EQ(Run("exitlevel"), "This cannot be used without cheats enabled.\n");
	EXPECT_TRUE(netxcmd_sent.empty());
	Run("retry");
	EXPECT_TRUE(G_GetRetryFlag());
	grandprixinfo.eventmode = GPEVENT_BONUS;
	EXPECT_EQ(Run("retry"), "You can't retry right now!\n");
}

TEST_F(ServerCommands, ExitgameFromTheHostAndFromAClient)
{
	InALevel();
	Run("exitgame");
	EXPECT_FALSE(Playing());
	EXPECT_NE(gamestate, GS_LEVEL);
	EXPECT_FALSE(playeringame[0]);

	InALevel();
	netgame = true;
	server = false;
	cl_mode = CL_CONNECTED;
	Run("exitgame");
	EXPECT_FALSE(Playing());
	EXPECT_TRUE(server) << "back to the idle state of a machine of its own";
	EXPECT_FALSE(netgame);
}

TEST_F(ServerCommands, AMapChangeWithNoServerRunningStartsOne)
{
	ASSERT_FALSE(serverrunning);
	netgame = true;
	log = Captured([] { D_MapChange(1, 0, false, true, 0, false, false); });
	EXPECT_TRUE(serverrunning) << log;
	ASSERT_FALSE(netxcmd_sent.empty());
	const sentnetxcmd_t &change = netxcmd_sent.back(); // after the own player's addition
	ASSERT_EQ(change.id, XD_MAP);
	ASSERT_EQ(change.payload.size(), 9u) << "a network game's change carries its seed";
	EXPECT_EQ(change.payload[0] & 0x02, 0) << "the players the spawn just added are not reset";
}
} // namespace

} // namespace unity_net_server_commands_test
