// Who may change the shared game: the host commands typed on the server, on an
// admin's machine and on a plain client; the receivers' illegal senders, warned
// of everywhere and kicked by the server; and the map-change commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_server_commands_test
{

using yrvo::test::Captured;
using yrvo::test::RunNetTic;
using Bytes = std::vector<uint8_t>;

namespace
{
// Plays every machine of a network game in one process: the tests set the globals server,
// consoleplayer and the admin list to become the host, an admin's machine or a plain client. Typed
// lines go through Run, receivers are called directly with raw bytes, and both are judged by what
// they print and by the record of sent net commands. That record keeps growing, so it is forgotten
// before a step whose commands are counted. A queued command changes the game only once RunNetTic
// carries it out.
class ServerCommands : public RaceArchiveTest
{
protected:
	// A running Race level of this machine's own session, cheats on.
	void InALevel()
	{
		CV_StealthSet(&cv_cheats, "On");
		// "-match" keeps the level out of a Grand Prix, which a plain "map map01" starts and whose
		// rules refuse some of the commands tested here.
		Captured([] { COM_ImmedExecute("map map01 -match"); });
		log = RunNetTic();
		ASSERT_EQ(gamestate, GS_LEVEL) << log;
		// Drops the map change just sent, so that a test counts only its own commands.
		yrvo::test::ForgetSentNetXCmds();
	}
	std::string Run(const std::string &line)
	{
		return Captured([&line] { COM_ImmedExecute(line.c_str()); });
	}
	// The ids in the order they were sent. Comparing the whole list catches an extra command as
	// well as a missing one.
	std::vector<netxcmd_t> SentIds() const
	{
		std::vector<netxcmd_t> ids;
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			ids.push_back(sent.id);
		return ids;
	}
};

// The place of a command among the completions of a prefix, which offer the latest registered first.
int32_t CompletionPlace(const char *prefix, const std::string &name)
{
	// skip is both the number of matches passed over and the place returned; the null after the
	// last match ends the loop.
	for (std::size_t skip = 0; const char *found = COM_CompleteCommand(prefix, skip); skip++)
		if (name == found)
			return static_cast<int32_t>(skip);
	return -1;
}

// The host's commands register in one order, which completion shows: the administration's before the map and
// information commands, "pause" after "password", and "downloads" among the debug commands.
TEST_F(ServerCommands, CompletionShowsTheHostCommandsInTheirRegistrationOrder)
{
	const struct
	{
		const char *prefix, *earlier, *later;
	} pairs[] = {{"mo", "motd", "mod_details"}, {"pa", "password", "pause"}, {"s", "serverchangeteam", "showmap"},
		{"c", "clearscores", "cxdiag"}, {"d", "demote", "downloads"}};
	for (const auto &pair : pairs)
	{
		SCOPED_TRACE(pair.earlier);
		const int32_t earlier = CompletionPlace(pair.prefix, pair.earlier);
		ASSERT_GE(earlier, 0);
		// Completion offers the latest registered first, so the command registered earlier has the
		// greater place: "motd" must come after "mod_details" among the completions of "mo".
		EXPECT_GT(earlier, CompletionPlace(pair.prefix, pair.later));
	}
	EXPECT_TRUE(COM_IsDebugCommand("downloads"));
	EXPECT_FALSE(COM_IsDebugCommand("pause"));
}

TEST_F(ServerCommands, HostCommandsComeFromTheServerOrAnAdminOnly)
{
	InALevel();
	yrvo::test::JoinPlayer(1);
	yrvo::test::JoinPlayer(2);
	constexpr auto REFUSED = static_cast<netxcmd_t>(0); // no command: the machine may not
	// Neither marker may equal an id used in the table, since the checks below tell "nothing
	// queued" from "this id queued" by the value alone.
	constexpr auto HERE = static_cast<netxcmd_t>(255);  // no command: the server sets it for itself
	static constexpr const char *notadmin = "Only the server or a remote admin can use this.\n";
	static constexpr const char *notserver = "Only the server can use this.\n";
	struct Case
	{
		const char *line;
		netxcmd_t onserver, onadmin;    // what the command queues there
		const char *refusal = notadmin; // what a machine that may not prints
	} cases[] = {
		{"map map01", XD_MAP, XD_MAP},
		{"randommap", XD_MAP, XD_MAP},
		{"restartlevel", XD_MAP, XD_MAP},
		{"exitlevel", XD_EXITLEVEL, XD_EXITLEVEL},
		{"kick 2", XD_KICK, XD_KICK},
		{"ban 2 flooding", XD_KICK, XD_KICK},
		{"queuemap map01", XD_MAPQUEUE, XD_REQMAPQUEUE}, // the server fills its queue itself
		{"runvdl colours.vdl", XD_RUNVDL, XD_RUNVDL},
		{"pause", XD_PAUSE, XD_PAUSE},
		{"clearscores", XD_CLEARSCORES, XD_CLEARSCORES, ""}, // refused without a word
		{"serverchangeteam 2 spectator", XD_TEAMCHANGE, XD_TEAMCHANGE},
		{"motd Welcome", HERE, XD_SETMOTD},
		{"schedule_add 30 \"echo tick\"", XD_SCHEDULETASK, XD_SCHEDULETASK},
		{"schedule_clear", XD_SCHEDULECLEAR, XD_SCHEDULECLEAR},
		{"automate_set roundstart \"echo go\"", XD_AUTOMATE, XD_AUTOMATE},
		{"promote 2", XD_VERIFIED, REFUSED, notserver},
		{"demote 2", XD_DEMOTED, REFUSED, notserver},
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
			// From here to the admin list the globals turn this process into the machine under
			// test: the server owns player 0, the other two own player 1. They are set anew for
			// each case, so nothing a command changed in them carries over.
			netgame = true;
			server = machine == SERVER;
			consoleplayer = machine == SERVER ? 0 : 1;
			// Clearing comes first because the plain client's round follows the admin's, with the
			// same player 1, who would otherwise still be an admin.
			D_ClearAdminPlayers();
			if (machine == ADMIN)
				SetAdminPlayer(1);
			cl_mode = CL_CONNECTED; // a client's session is its connection
			// No net tic runs inside the loop, so commands are only queued: "kick 2" leaves player
			// 2 in place for "ban 2 flooding" and for the next machine.
			yrvo::test::ForgetSentNetXCmds();
			const std::string printed = Run(c.line);
			// A plain client is refused whatever the table says. "motd Welcome", for one, gives
			// HERE on the server, XD_SETMOTD on the admin's machine and REFUSED on the client.
			const netxcmd_t expected = machine == SERVER ? c.onserver : machine == ADMIN ? c.onadmin : REFUSED;
			if (expected == REFUSED || expected == HERE)
			{
				// The whole output must match, so the empty refusal of "clearscores" demands
				// silence. HERE occurs only with "motd", hence the one fixed success message.
				EXPECT_EQ(printed, expected == HERE ? "Message of the day set.\n" : c.refusal);
				EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
			}
			else
				EXPECT_EQ(SentIds(), std::vector<netxcmd_t>{expected}) << printed;
		}
	server = true;
	consoleplayer = 0;
	D_ClearAdminPlayers();

	// The ban list is the host's own: its commands refuse any other machine of the game, an admin's too.
	server = false;
	// netgame is still true from the loop, and player 1 is made an admin to show that this right
	// does not reach the ban list.
	consoleplayer = 1;
	SetAdminPlayer(1);
	for (const char *line : {"listbans", "unban 192.0.2.7"})
		EXPECT_EQ(Run(line), "You must be the netgame host to do this.\n") << line;
	server = true;
	consoleplayer = 0;
	D_ClearAdminPlayers();
}

TEST_F(ServerCommands, IllegalSendersAreToldOfEverywhereAndKickedByTheServer)
{
	InALevel();
	yrvo::test::JoinPlayer(3);
	// The warnings name the sender, so the name must be set before any receiver runs.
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
			yrvo::test::ForgetSentNetXCmds();
			// The receiver moves p forward as it reads. It must end at the payload's end even when
			// it refuses the command, and with the empty exit payload it must not move at all.
			const uint8_t *p = c.payload.data();
			const std::string printed = Captured([&] { c.receiver(&p, c.payload.data() + c.payload.size(), 3); });
			EXPECT_EQ(p, c.payload.data() + c.payload.size()) << "read to its end";
			EXPECT_NE(printed.find(c.warning), std::string::npos) << printed;
			EXPECT_EQ(gamestate, GS_LEVEL);
			EXPECT_EQ(gameaction, GA_NOTHING);
			if (onserver)
			{
				// Stops here unless exactly one command was sent, as the next lines index the
				// first one.
				ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
				EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_KICK);
				// A kick carries the player's number and then the reason, here player 3.
				EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (Bytes{3, KICKREASON_SYNCH}));
			}
			else
				EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << "only the server kicks";
		}
	server = true;

	// A refused change leaves the next command of the sender's block where it starts.
	const Bytes block = {XD_MAP, 0x02, 0, 0, 1, 0, XD_MAP, 0x02, 0, 0, 1, 0};
	// The block holds two commands of six bytes, an id and five bytes of map change. Were the
	// first refusal to leave bytes unread, the next id would be taken from the wrong place and the
	// second warning would not come.
	ASSERT_TRUE(D_SetTextcmd(gametic, 3, block.data(), block.size()));
	const std::string printed = Captured([] { D_ExecuteTextcmds(gametic); });
	std::size_t warnings = 0;
	for (std::size_t at = printed.find("Illegal map change"); at != std::string::npos;
		 at = printed.find("Illegal map change", at + 1))
		warnings++;
	EXPECT_EQ(warnings, 2u) << printed;

	// An admin may change the map, but not the server's round queue.
	SetAdminPlayer(3);
	// Being an admin takes player 3 past the first check, so the 0x10 payload is now refused for
	// its queue data. The similar 0x12 payload above, from a plain client, was refused as a map
	// change.
	yrvo::test::ForgetSentNetXCmds();
	const Bytes queued = {0x10, 1, 1, 0, 0, 0, 1, 0};
	const uint8_t *p = queued.data();
	const std::string told = Captured([&] { Got_Mapcmd(&p, queued.data() + queued.size(), 3); });
	EXPECT_NE(told.find("Illegal round-queue data received from Forger"), std::string::npos) << told;
	EXPECT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
}

// Every receiver of the shared game's commands against a plain client's player: the warning on every machine (the
// add-on request is the server's alone), the server's kick for a synch failure, nothing else done. A cheat is never
// kicked, and a seed from anyone but the server's player is dropped without a word.
TEST_F(ServerCommands, EveryReceiversIllegalSenderIsToldOfAndKickedByTheServer)
{
	InALevel();
	constexpr int32_t forger = 3, partner = 4; // partner: forger's split-screen second player
	yrvo::test::JoinPlayer(forger);
	yrvo::test::JoinPlayer(partner);
	std::snprintf(player_names[forger], sizeof player_names[forger], "Forger");
	std::snprintf(player_names[partner], sizeof player_names[partner], "Partner");
	std::snprintf(player_names[0], sizeof player_names[0], "Host");
	const uint8_t savedconsole = playerconsole[partner];
	// Puts Partner on Forger's console, as the two party cases sent by Partner need. The old value
	// is kept because playerconsole is global.
	playerconsole[partner] = forger;
	netgame = true;
	// Who may pause depends on this setting; with this value a plain client's pause is illegal,
	// which the Got_Pause case counts on.
	CV_StealthSet(&cv_pause, "Server Admins");
	const Bytes vdl = {'c', 'o', 'l', 'o', 'u', 'r', 's', '.', 'v', 'd', 'l', 0};
	Bytes addfile = {'t', 'r', 'a', 'c', 'k', '.', 'p', 'k', '3', 0};
	// Sixteen filler bytes follow the zero-ended name. The receiver has to read past them too, or
	// the check that it read to the end fails.
	addfile.insert(addfile.end(), 16, 0xAB);
	// The size follows VOTE_NUM_LEVELS, so the payload stays complete if that number changes: 4
	// levels would make 12 bytes.
	const Bytes vote(4 + 2 * VOTE_NUM_LEVELS, 0);
	enum heard_t
	{
		EVERYWHERE,
		SERVERONLY,
		NOWHERE
	};
	struct Case
	{
		netxcmd_receiver_t receiver;
		Bytes payload;
		const char *warning;
		// The defaults describe the usual row: sent by Forger, warned of on every machine and
		// kicked by the server. Only rows that differ spell out the rest.
		int32_t sender = forger;
		heard_t heard = EVERYWHERE;
		bool kicked = true;
	} cases[] = {
		{Got_Mapcmd, {0x02, 0, 0, 1, 0, 1, 2, 3, 4}, "Illegal map change received from Forger"}, // with its seed
		{Got_ExitLevelcmd, {}, "Illegal exitlevel command received from Forger"},
		{Got_Addfilecmd, addfile, "Illegal addfile command received from Forger"},
		{Got_RequestAddfilecmd, addfile, "Illegal addfile command received from Forger", forger, SERVERONLY},
		{Got_RunVDLcmd, vdl, "Illegal runvdl command received from Forger"},
		{Got_Pause, {1, 0}, "Illegal pause command received from Forger"},
		{Got_SetupVotecmd, vote, "Illegal vote setup received from Forger"},
		{Got_PickVotecmd, {0, 0}, "Illegal vote setup received from Forger"},
		{Got_ModifyVotecmd, {0, 1}, "Illegal modify vote command received from Forger"}, // the host's ballot
		{Got_ScheduleTaskcmd, {5, 0, 'e', 'c', 'h', 'o', 0}, "Illegal schedule task received from Forger"},
		{Got_ScheduleClearcmd, {}, "Illegal schedule clear received from Forger"},
		{Got_Automatecmd, {0, 'e', 'c', 'h', 'o', 0}, "Illegal automate received from Forger"},
		{Got_RequestMapQueuecmd, {0, 0, 0, 1, 0}, "Illegal request map queue command received from Forger"},
		{Got_MapQueuecmd, {0, 0, 0, 0}, "Illegal map queue command received from Forger"},
		{Got_Verification, {forger}, "Illegal verification received from Forger (serverplayer is Host)"},
		{Got_Removal, {0}, "Illegal demotion received from Forger (serverplayer is Host)"},
		{Got_MotD_f, {'h', 'i', 0}, "Illegal motd change received from Forger"},
		{Got_Teamchange, {0, 0x04}, "Illegal team change received from player Forger"}, // moves the host
		{Got_Clearscores, {}, "Illegal clear scores command received from Forger"},
		{Got_PartyInvite, {20}, "Illegal splitscreen invitation received from Forger"},
		{Got_CancelPartyInvite, {20}, "Illegal cancel splitscreen invite received from Forger"},
		{Got_AcceptPartyInvite, {}, "Illegal accept splitscreen invite received from Partner", partner},
		{Got_LeaveParty, {}, "Illegal accept splitscreen invite received from Partner", partner},
		{Got_Cheat, {0, CHEAT_GOD}, "Illegal cheat command received from Forger", forger, EVERYWHERE, false},
		{Got_RandomSeed, {1, 2, 3, 4}, nullptr, forger, NOWHERE, false},
	};
	// A value other than zero, so that a Got_Clearscores that went through would show in the score
	// check at the end of the loop.
	players[0].score = 7;
	for (bool onserver : {true, false})
		for (const Case &c : cases)
		{
			SCOPED_TRACE(
				std::string(c.warning ? c.warning : "a seed") + (onserver ? " on the server" : " on a client"));
			server = onserver;
			yrvo::test::ForgetSentNetXCmds();
			const uint8_t *p = c.payload.data();
			const std::string printed = Captured(
				[&] { c.receiver(&p, c.payload.data() + c.payload.size(), c.sender); });
			EXPECT_EQ(p, c.payload.data() + c.payload.size()) << "read to its end";
			// The add-on request is heard only in the server's round; on a client the same row
			// must print nothing.
			const bool heard = c.heard == EVERYWHERE || (c.heard == SERVERONLY && onserver);
			// The seed's row has a null warning, which is never searched for because NOWHERE makes
			// heard false.
			if (heard)
				EXPECT_NE(printed.find(c.warning), std::string::npos) << printed;
			else
				EXPECT_EQ(printed, "");
			if (onserver && c.kicked)
			{
				ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
				EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_KICK);
				// The kick names the player who sent the command, not the first player of the
				// console: Partner's cases expect 4, not 3.
				EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload,
					(Bytes{static_cast<uint8_t>(c.sender), KICKREASON_SYNCH}));
			}
			else
				EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << "only the server kicks";
			// Each check from here on answers a case above: the map change and exit, the pause,
			// Forger verifying itself, the host moved to another team, the cheat aimed at player 0
			// and the cleared scores. They run after every case, so a change is caught at the row
			// that made it.
			EXPECT_EQ(gamestate, GS_LEVEL);
			EXPECT_EQ(gameaction, GA_NOTHING);
			EXPECT_FALSE(paused);
			EXPECT_FALSE(IsPlayerAdmin(forger));
			EXPECT_FALSE(players[0].spectator);
			EXPECT_FALSE(players[0].pflags & PF_GODMODE);
			EXPECT_EQ(players[0].score, 7u);
		}
	server = true;
	playerconsole[partner] = savedconsole;

	// The server's own player asking for the queue as if it were an admin is told so, and never kicked.
	yrvo::test::ForgetSentNetXCmds();
	const Bytes request = {0, 0, 0, 1, 0};
	const uint8_t *p = request.data();
	// Sender 0 is the server's own player, which is why the warning comes without the kick that
	// Forger's same request brings.
	const std::string told = Captured([&] { Got_RequestMapQueuecmd(&p, request.data() + request.size(), 0); });
	EXPECT_NE(told.find("Illegal request map queue command received from Host"), std::string::npos) << told;
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
}

TEST_F(ServerCommands, TheMapCommandTakesNumbersNamesAndWords)
{
	InALevel();
	struct Case
	{
		const char *line;
		// The first byte holds flags, among them 0x02 for resetting the players, and the second
		// the gametype: "-gametype race" and "-g 0" both give 0. "1", "map01" and "test" all name
		// the same map and so give the same bytes.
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
		yrvo::test::ForgetSentNetXCmds();
		const std::string printed = Run(c.line);
		// The changes are queued but never run, so each case still starts from the same Race
		// level.
		ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u) << c.line << "\n" << printed;
		EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, c.payload) << c.line;
	}
	// The same gametype as in the last case, now without "-force", which is what let it through
	// there.
	EXPECT_NE(Run("map map01 -gametype 1").find("doesn't support Battle mode!"), std::string::npos);

	// What a running network game refuses, and a client still joining one.
	netgame = true;
	// Forgets the changes queued by the cases above, so that the empty record checked after the
	// loop speaks for the four refusals alone.
	yrvo::test::ForgetSentNetXCmds();
	struct Refusal
	{
		const char *line;
		const char *message;
	} refusals[] = {
		{"map map01 -gametype special", "'special' is not a net-compatible gametype.\n"},
		{"map map01 -gametype tutorial", "'tutorial' is not a net-compatible gametype.\n"},
		{"map map01 -gametype", "No gametype name follows parameter '-gametype'.\n"},
		{"map map01 -skill 2", "You are already playing a game.\nReturn to the menu to use this option.\n"},
	};
	for (const Refusal &r : refusals)
		EXPECT_NE(Run(r.line).find(r.message), std::string::npos) << r.line;
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	Run("exitgame");
	// "exitgame" ended the session, so netgame is set again by hand. With no game running and
	// server false, this machine looks like a client that is still joining.
	netgame = true;
	server = false;
	EXPECT_EQ(Run("map map01"), "You cannot start a session while joining a server.\n");
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	server = true;
	netgame = false;
}

TEST_F(ServerCommands, RandommapRestartlevelRetryAndExitlevel)
{
	// These three run before InALevel because they need the state with no game at all.
	EXPECT_EQ(Run("restartlevel"), "You must be in a game to use this.\n");
	EXPECT_EQ(Run("retry"), "You must be in a level to use this.\n");
	EXPECT_EQ(Run("exitlevel"), "You must be in a level to use this.\n") << "cheats are off, but no game runs";
	InALevel();
	// The three commands are queued without a tic between them, so the record holds them in this
	// order and the single RunNetTic below carries out both map changes and then the exit.
	Run("randommap");
	Run("restartlevel");
	Run("exitlevel");
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 3u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (Bytes{0x00, 0, 0, 1, 0})) << "the only Race map, players kept";
	EXPECT_EQ(yrvo::test::SentNetXCmds()[1].payload, (Bytes{0x00, 0, 0, 1, 0}));
	EXPECT_EQ(yrvo::test::SentNetXCmds()[2].id, XD_EXITLEVEL);
	EXPECT_EQ(Run("retry"), "This only works in singleplayer games.\n") << "a match race";
	log = RunNetTic();
	EXPECT_EQ(gamestate, GS_LEVEL) << log;
	EXPECT_EQ(gameaction, GA_ROUNDDONE) << "the exit ends the round the two changes started";

	// In a Grand Prix the rules are fixed: restarting and exiting need cheats; retrying does not.
	Run("exitgame");
	CV_StealthSet(&cv_cheats, "On");
	// Without "-match" this starts a Grand Prix; the assertion after the tic makes sure of it,
	// since the refusals below depend on it.
	Run("map map01");
	RunNetTic();
	ASSERT_TRUE(grandprixinfo.gp);
	CV_StealthSet(&cv_cheats, "Off");
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_EQ(Run("restartlevel"), "Cheats must be enabled.\n");
	EXPECT_EQ(Run("exitlevel"), "This cannot be used without cheats enabled.\n");
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	// Retrying raises a flag that G_GetRetryFlag reads, so the check needs no net tic.
	Run("retry");
	EXPECT_TRUE(G_GetRetryFlag());
	// Set by hand to stand for a bonus event, during which a retry is refused even though the
	// Grand Prix allows it otherwise.
	grandprixinfo.eventmode = GPEVENT_BONUS;
	EXPECT_EQ(Run("retry"), "You can't retry right now!\n");
}

TEST_F(ServerCommands, ExitgameFromTheHostAndFromAClient)
{
	InALevel();
	// Leaving takes effect at once: the checks follow with no net tic between.
	Run("exitgame");
	EXPECT_FALSE(Playing());
	EXPECT_NE(gamestate, GS_LEVEL);
	EXPECT_FALSE(playeringame[0]);

	// A second level starts in the same test, so the first exit must have left a state from which
	// a session can begin.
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
	// The test shows nothing if a server already runs, so this is asserted before the change is
	// made.
	ASSERT_FALSE(serverrunning);
	netgame = true;
	log = Captured([] { D_MapChange(1, 0, false, true, 0, false, false); });
	EXPECT_TRUE(serverrunning) << log;
	ASSERT_FALSE(yrvo::test::SentNetXCmds().empty());
	// Starting the server queues other commands first, so the change is looked for at the end of
	// the record, which was just asserted not to be empty.
	const sentnetxcmd_t change = yrvo::test::SentNetXCmds().back(); // after the own player's addition
	ASSERT_EQ(change.id, XD_MAP);
	// The five bytes of a change outside a network game and four more for the seed.
	ASSERT_EQ(change.payload.size(), 9u) << "a network game's change carries its seed";
	EXPECT_EQ(change.payload[0] & 0x02, 0) << "the players the spawn just added are not reset";
}
} // namespace

} // namespace unity_net_server_commands_test
