// Kicks: each reason's chat line, sounds and power-level forfeit on every
// machine, the box on the kicked machine, the server's removal of the kicked
// node and its bans; the "kick", "ban", "getplayernum" and "nodes" commands;
// forged and malformed KICK payloads; the administrator password's digest.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "game/k_profiles.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/fake_net_driver.h"
#include "net/k_bans.h"
#include "playsim/d_player.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_kick_test
{

namespace
{
using yrvo::test::Captured;
using yrvo::test::FakeNetDriver;
using yrvo::test::RunNetTic;
using Bytes = std::vector<uint8_t>;

// What the kick told the machine: chat lines, sounds, forfeits and boxes.
struct seen_t
{
	// The vectors keep the order of the calls and the tests compare them whole, so an extra,
	// missing or reordered call fails just as a wrong text does.
	std::vector<std::string> lines, sounds, boxes;
	std::vector<std::pair<int, bool>> forfeits;
};
// The hook lambdas in SetUp capture nothing, so what they record has to live outside the fixture
// object. Tests reset it right before a kick to leave out what joining told the machine.
seen_t seen;

// Cuts the sent commands with this id down to their first two payload bytes, in sending order:
// slot and KICKREASON_ for XD_KICK, slot and KR_ for XD_REMOVEPLAYER. Payloads under two bytes are
// skipped, so that payload[1] is never read past the end.
std::vector<std::pair<int, int>> Queued(netxcmd_t id)
{
	std::vector<std::pair<int, int>> queued;
	for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
		if (sent.id == id && sent.payload.size() >= 2)
			queued.push_back({sent.payload[0], sent.payload[1]});
	return queued;
}

// Gives a test a home folder in the scratch directory and hooks that write into seen. A test then
// picks the machine's role with Host() or Client(); until it does, there is no network game.
class Kicks : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// The old home has to be copied before the next line overwrites it; TearDown puts it back
		// for the tests that follow.
		std::memcpy(savedhome_, yrvohome, sizeof savedhome_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
		D_ClientServerInit();
		seen = {};
		// Both hook tables are saved whole before any entry changes, so TearDown can restore them
		// without knowing which entries were replaced.
		savedxcmd_ = netxcmdhooks;
		savedrunner_ = ticrunnerhooks;
		netxcmdhooks.chat_line = [](const char *text) { seen.lines.push_back(text); };
		netxcmdhooks.start_sound = [](const char *name) { seen.sounds.push_back(name); };
		netxcmdhooks.player_forfeit = [](int32_t slot, bool counts) { seen.forfeits.push_back({slot, counts}); };
		// Kind 0 goes with the second index of clientpowerlevels[1][0] in the test of "nodes",
		// whose 1234 the listing then shows.
		netxcmdhooks.power_level_kind = [] { return 0; };
		ticrunnerhooks.message_box = [](const char *header, const char *text, const char *button) {
			// Header, text and button are joined with bars so that one string comparison covers
			// the whole box.
			seen.boxes.push_back(std::string(header) + "|" + text + "|" + button);
		};
	}
	void TearDown() override
	{
		netxcmdhooks = savedxcmd_;
		ticrunnerhooks = savedrunner_;
		// Tests that never call Host() have no driver, and the reset then does nothing.
		driver_.reset();
		std::memcpy(yrvohome, savedhome_, sizeof savedhome_);
		TestWorld::TearDown();
	}

	// This machine hosts a network game with its own player 0 on node 0.
	void Host()
	{
		// The driver has to exist before the server starts and the tic runs, as both may use the
		// network. It stays in driver_ until TearDown.
		driver_ = std::make_unique<FakeNetDriver>();
		SV_StartSinglePlayerServer(0, true);
		RunNetTic();
		SV_LoadBans(); // no file: the list may be written
	}
	// A node joins with count players, each with a key of its own (first byte keybyte + k).
	void JoinNode(int32_t node, int32_t count, uint8_t keybyte)
	{
		// The arrays have four rows, so count may be 4 at most. They are static and shared by all
		// calls: the next join overwrites the keys and names of the last one.
		static uint8_t keys[4][32];
		static char names[4][16];
		joiningplayer_t joining[4] = {};
		for (int32_t k = 0; k < count; k++)
		{
			// Distinct keys tell split-screen partners apart: keybyte 0x50 with two players gives
			// one key of 0x50 bytes and one of 0x51 bytes, which "nodes" prints as 5050... and
			// 5151...
			std::memset(keys[k], keybyte + k, sizeof keys[k]);
			// The number is the node's, not the slot's: node 2 with two players gives Racer2a and
			// Racer2b, which can sit in slots 2 and 3.
			std::snprintf(names[k], sizeof names[k], "Racer%d%c", node, 'a' + k);
			joining[k] = {names[k], keys[k], {1000, 1000}};
		}
		// No join packets are exchanged here, so the node's state is set by hand before its
		// players are added. The tests look at the new players after the tic that follows.
		nodeingame[node] = true;
		nodewaiting[node] = static_cast<uint8_t>(count);
		SV_AddWaitingPlayers(node, nullptr, joining);
		RunNetTic();
	}
	// A client of someone else's game: the server's player 0, this machine's player me, another player.
	void Client(int32_t me)
	{
		netgame = true;
		server = false;
		// me must be neither 0 nor 5, or a slot would be joined twice.
		for (int32_t slot : {0, me, 5})
		{
			yrvo::test::JoinPlayer(slot);
			std::snprintf(player_names[slot], sizeof player_names[slot], "Racer%d", slot);
		}
		serverplayer = 0;
		consoleplayer = me;
	}
	// Hands the payload straight to the handler as if sender had sent it, and returns the console
	// output. The kick takes effect within the call, while the removals it queues wait for the
	// next RunNetTic().
	std::string Kick(const Bytes &payload, int32_t sender)
	{
		return Captured([&] {
			const uint8_t *p = payload.data();
			Got_KickCmd(&p, payload.data() + payload.size(), sender);
			// This holds for refused payloads too: a handler that stopped early would leave the
			// rest to be read as the next command.
			EXPECT_EQ(p, payload.data() + payload.size()) << "the whole payload is read";
		});
	}
	std::string Run(const char *line)
	{
		return Captured([line] { COM_ImmedExecute(line); });
	}

	std::unique_ptr<FakeNetDriver> driver_;
	netxcmdhooks_t savedxcmd_{};
	ticrunnerhooks_t savedrunner_{};
	char savedhome_[sizeof yrvohome];
};

// One kick reason with all that it should cause. The same rows serve the server, the kicked
// machine and a bystander.
struct reasoncase_t
{
	uint8_t reason;
	const char *text; // the reason text of 2 and 5
	const char *line; // the chat line (the kicked player Racer1a)
	const char *box;  // the kicked machine's box
	int quit;         // REMOVEPLAYER's reason
	// The flag the forfeit hook receives. The hook is expected for every reason; false goes with
	// timeout, delay limit, synch failure and invalid signature.
	bool forfeits;
	// In playing order: reason 8 plays "syfail" and then "cftbl1".
	std::vector<std::string> sounds;
	// The 20 minutes of reasons 1 to 3 hang on cv_kicktime: with 0 a plain kick records no ban.
	// Reason 8 also quits with KR_KICK but bans nobody.
	int ban; // -1 none, 0 for ever, else minutes
};
// The rows run from 0 to 10 without a gap, which makes 11 the first unknown reason in the test of
// malformed kicks. In the lines, the asterisk also ends the \x82 escape, which would otherwise
// swallow any hex digits after it.
const reasoncase_t kReasons[] = {
	{0, nullptr, "\x82*Racer1a left the game", "You have been kicked by the server\n", KR_LEAVE, true, {"leave"}, -1},
	{1, nullptr, "\x82*Racer1a has been kicked (No reason given)", "You have been kicked by the server\n", KR_KICK,
		true, {"syfail"}, 20},
	{2, "too slow", "\x82*Racer1a has been kicked (too slow)", "You have been kicked by the server\n", KR_KICK, true,
		{"syfail"}, 20},
	{3, nullptr, "\x82*Racer1a has been kicked (Popular demand)", "You have been kicked by popular demand\n", KR_KICK,
		true, {"syfail"}, 20},
	{4, nullptr, "\x82*Racer1a has been banned (No reason given)", "You have been banned by the server\n", KR_BAN, true,
		{"syfail"}, 0},
	{5, "griefing", "\x82*Racer1a has been banned (griefing)", "You have been banned\n(griefing)\n", KR_BAN, true,
		{"syfail"}, 0},
	{6, nullptr, "\x82*Racer1a left the game (Connection timeout)", "Connection timed out\n", KR_TIMEOUT, false,
		{"syfail"}, -1},
	{7, nullptr, "\x82*Racer1a left the game (Broke delay limit)", "Server closed connection\n(Broke delay limit)\n",
		KR_PINGLIMIT, false, {"syfail"}, -1},
	{8, nullptr, "\x82*Racer1a has been kicked (Automatic grief detection)",
		"You have been kicked\n(Automatic grief detection)\n", KR_KICK, true, {"syfail", "cftbl1"}, -1},
	{9, nullptr, "\x82*Racer1a left the game (Synch failure)", "Server closed connection\n(Synch failure)\n", KR_SYNCH,
		false, {"syfail"}, -1},
	{10, nullptr, "\x82*Racer1a left the game (Invalid signature)", "Server closed connection\n(Invalid signature)\n",
		KR_TIMEOUT, false, {"syfail"}, -1},
};

// Builds slot, reason and, for reasons with a text, the text with its terminating zero. Reason 2
// with "too slow" takes 2 + 8 + 1 = 11 bytes.
Bytes Payload(uint8_t slot, const reasoncase_t &c)
{
	Bytes bytes = {slot, c.reason};
	if (c.text)
	{
		bytes.insert(bytes.end(), c.text, c.text + std::strlen(c.text));
		bytes.push_back(0);
	}
	return bytes;
}

// On the server and every other machine: the line, the sounds, the forfeit; the server removes the node and bans.
TEST_F(Kicks, EachReasonOnTheServer)
{
	Host();
	for (const reasoncase_t &c : kReasons)
	{
		SCOPED_TRACE(c.line);
		// The kick of the last pass emptied the node, so a fresh player has to join for each
		// reason.
		JoinNode(1, 1, 0x40);
		ASSERT_TRUE(playeringame[1]);
		ASSERT_STREQ(player_names[1], "Racer1a");
		seen = {};
		// Clears whatever starting and joining sent, so that the queue checked below holds the
		// kick's own commands.
		yrvo::test::ForgetSentNetXCmds();
		const std::size_t bans = SV_Bans().size();
		log = Kick(Payload(1, c), serverplayer);
		EXPECT_EQ(seen.lines, std::vector<std::string>{c.line}) << log;
		EXPECT_EQ(seen.sounds, c.sounds);
		EXPECT_EQ(seen.forfeits, (std::vector<std::pair<int, bool>>{{1, c.forfeits}}));
		EXPECT_TRUE(seen.boxes.empty());
		// The handler queues the removal instead of doing it, so the queue must be read before
		// RunNetTic().
		EXPECT_EQ(Queued(XD_REMOVEPLAYER), (std::vector<std::pair<int, int>>{{1, c.quit}}));
		// The node loses its link to the player within the kick itself, before the queued removal
		// is carried out.
		EXPECT_EQ(nodetoplayer[0][1], -1);
		if (c.ban < 0)
			EXPECT_EQ(SV_Bans().size(), bans);
		else
		{
			ASSERT_EQ(SV_Bans().size(), bans + 1);
			const banrecord_t &ban = SV_Bans().back();
			// All bytes of the joined key are 0x40, so the first one shows that the ban holds the
			// kicked player's key.
			EXPECT_EQ(ban.public_key[0], 0x40);
			EXPECT_STREQ(ban.username, "Racer1a");
			EXPECT_STREQ(ban.reason, c.text ? c.text : "N/A");
			// An expiry of 0 stands for a ban without end. Timed bans get 5 seconds of slack
			// because the clock runs on between the kick and the check.
			if (c.ban == 0)
				EXPECT_EQ(ban.expires, 0);
			else
				EXPECT_NEAR(static_cast<double>(SV_BanSecondsLeft(ban)), c.ban * 60.0, 5.0);
		}
		RunNetTic();
		EXPECT_FALSE(playeringame[1]);
		EXPECT_FALSE(nodeingame[1]) << "the node's connection is closed";
		// The file goes before the reload, or SV_LoadBans() would bring the ban back. The next
		// pass joins with the same key and must find an empty list.
		std::filesystem::remove(scratch_.path() / BANFILE);
		SV_ResetBans();
		SV_LoadBans();
	}
	// With "kicktime" 0 a kick bans nobody; a ban always does.
	yrvo::test::Scoped<int32_t> kicktime(cv_kicktime.value, 0);
	JoinNode(1, 1, 0x40);
	Kick({1, KICKREASON_KICKED}, serverplayer);
	// The list is empty after the kick, so the one record counted below comes from the ban alone.
	EXPECT_TRUE(SV_Bans().empty());
	RunNetTic();
	JoinNode(1, 1, 0x40);
	Kick({1, KICKREASON_BANNED}, serverplayer);
	EXPECT_EQ(SV_Bans().size(), 1u);
}

// On the kicked machine the game ends with the box; another client shows only the line.
TEST_F(Kicks, EachReasonOnTheKickedMachineAndAnother)
{
	for (const reasoncase_t &c : kReasons)
	{
		SCOPED_TRACE(c.line);
		Client(1);
		// Client() calls slot 1 "Racer1", but the table's lines name Racer1a.
		std::snprintf(player_names[1], sizeof player_names[1], "Racer1a");
		seen = {};
		log = Kick(Payload(1, c), serverplayer);
		EXPECT_EQ(seen.lines, std::vector<std::string>{c.line}) << log;
		EXPECT_EQ(seen.boxes, std::vector<std::string>{std::string("Server Disconnected|") + c.box + "|Back to Menu"});
		EXPECT_FALSE(playeringame[1]) << "the kicked machine left the game";
		EXPECT_TRUE(Queued(XD_REMOVEPLAYER).empty()) << "only the server removes players";

		// The kicked machine has left its game by now, so the network game is set up anew with
		// this machine as player 3. Slot 1 is not among those Client() fills and joins separately.
		Client(3);
		std::snprintf(player_names[1], sizeof player_names[1], "Racer1a");
		yrvo::test::JoinPlayer(1);
		seen = {};
		yrvo::test::ForgetSentNetXCmds();
		log = Kick(Payload(1, c), serverplayer);
		EXPECT_EQ(seen.lines, std::vector<std::string>{c.line}) << log;
		EXPECT_EQ(seen.sounds, c.sounds);
		EXPECT_TRUE(seen.boxes.empty());
		EXPECT_TRUE(playeringame[3]);
		EXPECT_TRUE(Queued(XD_REMOVEPLAYER).empty());
		// Undoes both Client() calls, whose slots together are 0, 1, 3 and 5, so that the next
		// reason starts with no players left over.
		D_ResetNetState();
		for (int32_t slot : {0, 1, 3, 5})
			yrvo::test::RemovePlayer(slot);
	}
	// Outside a network game a leaving player has no line.
	seen = {};
	yrvo::test::JoinPlayer(0);
	yrvo::test::JoinPlayer(2);
	Kick({2, KICKREASON_QUIT}, serverplayer);
	EXPECT_TRUE(seen.lines.empty());
}

// Kicking the second player of a node takes the first along, with a line of its own that names the
// kicked partner.
TEST_F(Kicks, SplitScreenPartnersLeaveWithTheKickedPlayer)
{
	Host();
	JoinNode(1, 2, 0x50);
	ASSERT_TRUE(playeringame[1] && playeringame[2]);
	yrvo::test::ForgetSentNetXCmds();
	seen = {};
	Kick({2, KICKREASON_KICKED}, serverplayer);
	EXPECT_EQ(seen.lines,
		(std::vector<std::string>{"\x82*Racer1b has been kicked (No reason given)",
			"\x82*Racer1a left the game (Joined with Racer1b)"}));
	// The removals are queued in the opposite order to the lines, partner first. The partner goes
	// with KR_LEAVE, so the kick reason stays with the kicked player.
	EXPECT_EQ(Queued(XD_REMOVEPLAYER), (std::vector<std::pair<int, int>>{{1, KR_LEAVE}, {2, KR_KICK}}));
	RunNetTic();
	EXPECT_FALSE(playeringame[1]);
	EXPECT_FALSE(playeringame[2]);
}

// A refused kick turns on its sender: player 2 leaves with a synch failure, while player 1, the
// target, stays and gets no line.
TEST_F(Kicks, ForgedAndMalformedKicksCostTheirSender)
{
	Host();
	JoinNode(1, 1, 0x40);
	struct Case
	{
		const char *what;
		Bytes payload;
		// Searched for as part of the log, so the last case may stop before the player number.
		const char *warning;
	} cases[] = {
		{"a plain client", {1, KICKREASON_KICKED}, "Illegal kick command received from Racer2a for player 1"},
		{"a slot past 15", {16, KICKREASON_KICKED}, "Illegal kick command received from Racer2a for player 16"},
		{"an unknown reason", {1, 11}, "Illegal kick command received from Racer2a for player 1"},
		{"a cut payload", {1}, "Illegal kick command received from Racer2a for player 1"},
		{"an unterminated text", {1, KICKREASON_CUSTOMKICK, 'a', 'b'}, "Illegal kick command received from Racer2a"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// The sender was removed at the end of the last pass and has to join again.
		JoinNode(2, 1, 0x41);
		seen = {};
		yrvo::test::ForgetSentNetXCmds();
		log = Kick(c.payload, 2);
		EXPECT_NE(log.find(c.warning), std::string::npos) << log;
		EXPECT_EQ(seen.lines, std::vector<std::string>{"\x82*Racer2a left the game (Synch failure)"});
		EXPECT_EQ(Queued(XD_REMOVEPLAYER), (std::vector<std::pair<int, int>>{{2, KR_SYNCH}}));
		RunNetTic();
		EXPECT_TRUE(playeringame[1]);
		EXPECT_FALSE(playeringame[2]);
	}
	// A text of 31 characters and its terminator is the longest read.
	const std::string longest(31, 'x');
	Bytes bytes = {1, KICKREASON_CUSTOMKICK};
	bytes.insert(bytes.end(), longest.begin(), longest.end());
	bytes.push_back(0);
	seen = {};
	Kick(bytes, serverplayer);
	EXPECT_EQ(seen.lines, std::vector<std::string>{"\x82*Racer1a has been kicked (" + longest + ")"});
}

TEST_F(Kicks, TheServersOwnPlayersAndAdmins)
{
	Host();
	JoinNode(1, 1, 0x40);
	JoinNode(2, 1, 0x41);
	JoinNode(3, 1, 0x42);
	yrvo::test::ForgetSentNetXCmds();
	// Two outcomes for a kick of player 0: from a plain client it costs the sender its place,
	// while from the server itself it is merely ignored with a message, and no ban is recorded.
	log = Kick({0, KICKREASON_KICKED}, 3);
	EXPECT_NE(log.find("Illegal kick command received from Racer3a for player 0"), std::string::npos) << log;
	RunNetTic();
	EXPECT_FALSE(playeringame[3]) << "the forger is kicked";
	EXPECT_TRUE(playeringame[0]);
	log = Kick({0, KICKREASON_BANNED}, serverplayer);
	EXPECT_NE(log.find("Ignoring kick attempt from Dr. Bolzan on node 0 (it's the server)"), std::string::npos)
		<< player_names[0] << "\n"
		<< log;
	EXPECT_TRUE(playeringame[0]);
	EXPECT_TRUE(SV_Bans().empty());

	// An admin kicks; a kicked admin is an admin no more.
	SetAdminPlayer(2);
	seen = {};
	yrvo::test::ForgetSentNetXCmds();
	Kick({1, KICKREASON_KICKED}, 2);
	EXPECT_EQ(seen.lines, std::vector<std::string>{"\x82*Racer1a has been kicked (No reason given)"});
	RunNetTic();
	EXPECT_FALSE(playeringame[1]);
	Kick({2, KICKREASON_KICKED}, serverplayer);
	RunNetTic();
	EXPECT_FALSE(playeringame[2]);
	EXPECT_FALSE(IsPlayerAdmin(2));
	// The new player has another key, 0x43, but takes the same slot, so admin rights left on the
	// slot would show here.
	JoinNode(2, 1, 0x43);
	EXPECT_FALSE(IsPlayerAdmin(2)) << "the slot's next player is no admin";
}

TEST_F(Kicks, TheKickAndBanCommands)
{
	// With no argument the usage comes first, even outside a network game; the check for a network
	// game needs a player argument to be reached.
	EXPECT_EQ(Run("kick"), "kick <playername/playernum> <reason>: kick a player\n");
	EXPECT_EQ(Run("ban"), "ban <playername/playernum> <reason>: ban and kick a player\n");
	EXPECT_EQ(Run("kick 1"), "This only works in a netgame.\n");
	Host();
	JoinNode(1, 1, 0x40);
	// Node 3 gets the next free slot, 2, so "kick 2" below means Racer3a: the commands take slots,
	// not nodes.
	JoinNode(3, 1, 0x41);
	yrvo::test::ForgetSentNetXCmds();
	Run("kick 0");
	Run("kick 9");
	EXPECT_EQ(Run("kick Nobody"), "There is no player named \"Nobody\"\n");
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << "slot 0, an empty slot and an unknown name kick nobody";
	// Unquoted words after the player are joined with spaces into one reason. No tic runs between
	// these commands, so player 2 is still there for the ban two lines down.
	Run("kick 2 too slow");
	Run("ban Racer1a");
	Run("ban 2 \"griefing, again and again, for a whole forty characters\"");
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 3u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload,
		(Bytes{2, KICKREASON_CUSTOMKICK, 't', 'o', 'o', ' ', 's', 'l', 'o', 'w', 0}));
	EXPECT_EQ(yrvo::test::SentNetXCmds()[1].payload, (Bytes{1, KICKREASON_BANNED}));
	const std::string cut = "griefing, again and again, fo";
	Bytes expected = {2, KICKREASON_CUSTOMBAN};
	expected.insert(expected.end(), cut.begin(), cut.end());
	expected.push_back(0);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[2].payload, expected) << "the reason is cut to 29 characters";

	// A client may kick only as an admin.
	server = false;
	// The running host is turned into player 1's client by switching the two variables; the
	// players who joined stay in their slots.
	consoleplayer = 1;
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_EQ(Run("kick 2"), "Only the server or a remote admin can use this.\n");
	SetAdminPlayer(1);
	Run("kick 2");
	EXPECT_EQ(Queued(XD_KICK), (std::vector<std::pair<int, int>>{{2, KICKREASON_KICKED}}));
}

// A kick asked for while the game state is being sent queues nothing at once; the next
// GetPackets() queues a timeout for the node in its place. A ban does not wait.
TEST_F(Kicks, AKickDuringTheGameStateSendTimesTheNodeOut)
{
	Host();
	JoinNode(1, 1, 0x40);
	SV_SendSaveGame(1, false);
	ASSERT_TRUE(SV_SendingSaveGame(1));
	yrvo::test::ForgetSentNetXCmds();
	Run("kick 1");
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty()) << "no kick while the node receives the game state";
	Captured([] { GetPackets(); });
	EXPECT_EQ(Queued(XD_KICK), (std::vector<std::pair<int, int>>{{1, KICKREASON_TIMEOUT}}))
		<< "the node is timed out instead";
	yrvo::test::ForgetSentNetXCmds();
	Run("ban 1");
	EXPECT_EQ(Queued(XD_KICK), (std::vector<std::pair<int, int>>{{1, KICKREASON_BANNED}})) << "a ban goes ahead";
}

TEST_F(Kicks, GetplayernumAndNodes)
{
	Host();
	JoinNode(1, 1, 0x40);
	JoinNode(2, 2, 0x50);
	SetAdminPlayer(2);
	players[3].spectator = true;
	std::snprintf(player_names[0], sizeof player_names[0], "Host");
	clientpowerlevels[1][0] = 1234;
	EXPECT_EQ(Run("getplayernum"),
		"num: 0  node: 0  Host\nnum: 1  node: 1  Racer1a\nnum: 2  node: 2  Racer2a\nnum: 3  node: 2  Racer2b\n");
	// The host's key is not chosen by the test, so its printed form is computed; the joined
	// players' keys are known and written out.
	const std::string zero = GetPrettyQVID(players[0].public_key, true);
	// Names are padded on the left to the longest, here 7 characters, so "Host" gets three extra
	// spaces. The short key form is 16 hex digits, the key's first 8 bytes.
	EXPECT_EQ(Run("nodes"),
		"00:    Host [node 00] [1000 PWR] [0 games] [QVID-" + zero +
			"]\n"
			"01: Racer1a [node 01] [1234 PWR] [0 games] [QVID-4040404040404040]\n"
			"02: Racer2a [node 02] [1000 PWR] [0 games] [QVID-5050505050505050] (verified admin)\n"
			"03: Racer2b [node 02] [1000 PWR] [0 games] [QVID-5151515151515151] (spectator)\n");
}

TEST_F(Kicks, ThePasswordDigestIsTheMD5OfTheWholeBlock)
{
	auto expected = [](const std::string &text, const std::string &salt) {
		uint8_t block[256] = {};
		// The salt always fits whole and a long text gives way: 300 characters with "salt" keep
		// 252, and the 4 of the salt fill the block to 256. "hunter2" with "BE HAPPY" fills 15
		// bytes and leaves 241 zeros. A salt over 256 bytes would make the subtraction wrap.
		const std::size_t length = std::min(text.size(), 256 - salt.size());
		std::memcpy(block, text.data(), length);
		std::memcpy(block + length, salt.data(), salt.size());
		std::vector<uint8_t> digest(16);
		md5_buffer(reinterpret_cast<const char *>(block), sizeof block, digest.data());
		return digest;
	};
	auto digest = [](const std::string &text, const std::string &salt) {
		std::vector<uint8_t> out(16);
		D_MD5PasswordPass(reinterpret_cast<const uint8_t *>(text.data()), text.size(), salt.c_str(), out.data());
		return out;
	};
	// The cases cover a short text, an empty one, one longer than the block, and bytes above 0x7F
	// with an empty salt.
	for (const auto &[text, salt] : std::vector<std::pair<std::string, std::string>>{{"hunter2", "BE HAPPY"},
			 {"", "WBZK00"}, {std::string(300, 'p'), "salt"}, {std::string(16, '\x9c'), ""}})
		EXPECT_EQ(digest(text, salt), expected(text, salt)) << text.size() << " " << salt;
	// The block of an empty text and salt is 256 zeros.
	const uint8_t zeros[256] = {};
	std::vector<uint8_t> none(16);
	md5_buffer(reinterpret_cast<const char *>(zeros), sizeof zeros, none.data());
	EXPECT_EQ(digest("", ""), none);
	// RFC 1321's test vectors, so that the toolbox digest is MD5 itself.
	uint8_t abc[16];
	md5_buffer("abc", 3, abc);
	// The short form shows the first 8 of the digest's 16 bytes, in capitals.
	EXPECT_STREQ(GetPrettyQVID(abc, true), "900150983CD24FB0");
}
} // namespace

} // namespace unity_net_kick_test
