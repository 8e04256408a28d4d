// Remote administrators: the host's password, the login digest and its guess limit, "promote" and "demote" with
// their net commands, and the message of the day; the server's check of chat packets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sent_netxcmds.h"

namespace unity_net_admin_test
{

namespace
{
using yrvo::test::Captured;
using yrvo::test::FakeNetDriver;
using Bytes = std::vector<uint8_t>;

// The digest a machine sends for the password and its console player, worked out here step by step.
Bytes LoginBytes(const char *password, int32_t consoleplayernum)
{
	uint8_t first[16], login[16];
	D_MD5PasswordPass(reinterpret_cast<const uint8_t *>(password), std::strlen(password), "quietharborlanterns", first);
	char salt[8];
	std::snprintf(salt, sizeof salt, "WBZK%02d", consoleplayernum);
	D_MD5PasswordPass(first, sizeof first, salt, login);
	return Bytes(login, login + 16);
}

// The host's network game with its own player 0 and a client's player 1 on node 1.
class Admins : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		RegisterClientCommandsOnce();
		driver_ = std::make_unique<FakeNetDriver>();
		for (int32_t slot : {0, 1})
		{
			yrvo::test::JoinPlayer(slot);
			std::snprintf(player_names[slot], sizeof player_names[slot], "Racer%d", slot);
		}
		nodeingame[1] = true;
		playernode[1] = 1;
		nodetoplayer[0][1] = 1;
		yrvo::test::ForgetSentNetXCmds();
	}
	void TearDown() override
	{
		driver_.reset();
		TestWorld::TearDown();
	}

	static std::string Run(const char *line)
	{
		return Captured([line] { COM_ImmedExecute(line); });
	}
	static std::string Login(const Bytes &digest)
	{
		return Captured([&] { SV_HandleLogin(1, digest.data(), digest.size()); });
	}
	static std::string Deliver(int32_t sender, netxcmd_t id, Bytes payload)
	{
		payload.insert(payload.begin(), id);
		return Captured([&] {
			D_AppendTextcmd(gametic, sender, payload.data(), payload.size());
			D_ExecuteTextcmds(gametic);
			D_FreeTextcmd(gametic); // as a client forgets a tic's commands once it ran: only what they sent is read
			yrvo::test::NextGameTic();
		});
	}
	static Bytes Sent(netxcmd_t id)
	{
		for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
			if (sent.id == id)
				return sent.payload;
		return {};
	}

	std::unique_ptr<FakeNetDriver> driver_;
};

// The server promotes a client that sends the right digest; wrong ones are counted, and the third in a row stops
// the node's logins for a minute.
TEST_F(Admins, TheServerChecksTheLoginDigest)
{
	log = Login(LoginBytes("harbor", 1));
	EXPECT_NE(log.find("Password from Racer1 failed (no password set)."), std::string::npos) << log;
	log = Run("password harbor");
	EXPECT_NE(log.find("Password set."), std::string::npos) << log;
	EXPECT_EQ(log.find("harbor"), std::string::npos) << "the password is never printed";

	log = Login(LoginBytes("harbor", 0));
	EXPECT_NE(log.find("Password from Racer1 failed."), std::string::npos) << "another slot's digest: " << log;
	log = Login(LoginBytes("harbor", 1));
	EXPECT_NE(log.find("Racer1 passed authentication."), std::string::npos) << log;
	Captured([] { COM_BufExecute(); });
	EXPECT_EQ(Sent(XD_VERIFIED), Bytes{1}) << "the login runs \"promote 1\"";

	for (int32_t guess = 0; guess < 3; guess++)
		log = Login(LoginBytes("lantern", 1));
	EXPECT_NE(log.find("Ignoring logins from node 1 for 60 seconds"), std::string::npos) << log;
	log = Login(LoginBytes("harbor", 1));
	EXPECT_TRUE(log.empty()) << "the right password is ignored too: " << log;
	FakeNetDriver::Advance(60 * TICRATE);
	log = Login(LoginBytes("harbor", 1));
	EXPECT_NE(log.find("Racer1 passed authentication."), std::string::npos) << log;
	Captured([] { COM_BufExecute(); });
}

// The client's "login" sends the digest of its own slot, reliably, to the server; the same bytes each time.
TEST_F(Admins, ALoginSendsTheSlotsDigest)
{
	server = false;
	consoleplayer = 1;
	servernode = 1;
	log = Run("login harbor");
	EXPECT_NE(log.find("Sending login..."), std::string::npos) << log;
	EXPECT_EQ(log.find("harbor"), std::string::npos);
	std::vector<yrvo::test::datagram_t> sent = driver_->TakeSent(1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type(), PT_LOGIN);
	ASSERT_EQ(sent[0].payloadlength(), 16u);
	const Bytes payload(sent[0].bytes.end() - 16, sent[0].bytes.end());
	EXPECT_EQ(payload, LoginBytes("harbor", 1));
	EXPECT_NE(payload, LoginBytes("harbor", 0));
	uint8_t encoded[LOGIN_LENGTH];
	D_EncodeLogin("harbor", 1, encoded);
	EXPECT_EQ(Bytes(encoded, encoded + LOGIN_LENGTH), payload) << "the encoder the command sends with";
	netgame = false;
	EXPECT_NE(Run("login harbor").find("This only works in a netgame."), std::string::npos);
}

TEST_F(Admins, PromoteAndDemote)
{
	struct commandcase_t
	{
		const char *line;
		netxcmd_t id;
		Bytes sent;
		const char *printed;
	};
	const commandcase_t cases[] = {
		{"promote 1", XD_VERIFIED, {1}, ""},
		{"promote 16", XD_VERIFIED, {}, ""},
		{"promote 5", XD_VERIFIED, {}, ""},
		{"promote", XD_VERIFIED, {}, "promote <playernum>: give admin privileges to a player"},
		{"demote 1", XD_DEMOTED, {1}, ""},
		{"demote x", XD_DEMOTED, {}, ""},
		{"demote", XD_DEMOTED, {}, "demote <playernum>: remove admin privileges from a player"},
	};
	for (const commandcase_t &c : cases)
	{
		SCOPED_TRACE(c.line);
		yrvo::test::ForgetSentNetXCmds();
		log = Run(c.line);
		EXPECT_EQ(Sent(c.id), c.sent);
		EXPECT_NE(log.find(c.printed), std::string::npos) << log;
		if (!*c.printed)
		{
			EXPECT_TRUE(log.empty()) << log;
		}
	}

	// Every machine: the server's player promotes and demotes, anybody else's costs a kick.
	consoleplayer = 1;
	log = Deliver(0, XD_VERIFIED, {1});
	EXPECT_TRUE(IsPlayerAdmin(1));
	EXPECT_NE(log.find("You are now a server administrator."), std::string::npos) << log;
	yrvo::test::ForgetSentNetXCmds();
	log = Deliver(1, XD_DEMOTED, {1});
	EXPECT_NE(log.find("Illegal demotion received from Racer1 (serverplayer is Racer0)"), std::string::npos) << log;
	EXPECT_FALSE(Sent(XD_KICK).empty());
	EXPECT_TRUE(IsPlayerAdmin(1));
	log = Deliver(0, XD_DEMOTED, {1});
	EXPECT_FALSE(IsPlayerAdmin(1));
	EXPECT_NE(log.find("You are no longer a server administrator."), std::string::npos) << log;

	// An admin that leaves is an admin no more.
	Deliver(0, XD_VERIFIED, {1});
	yrvo::test::RemovePlayer(1);
	EXPECT_FALSE(IsPlayerAdmin(1));

	server = false;
	EXPECT_NE(Run("promote 0").find("Only the server can use this."), std::string::npos);
}

TEST_F(Admins, TheMessageOfTheDay)
{
	log = Run("motd Welcome to the ring");
	EXPECT_NE(log.find("Message of the day set."), std::string::npos) << log;
	EXPECT_STREQ(motd, "Welcome to the ring");
	Run("motd \"one; two\"");
	EXPECT_STREQ(motd, "Welcome to the ring") << "a semicolon drops the message";

	struct receivedcase_t
	{
		const char *what;
		int32_t sender;
		std::string text;
		bool taken;
	};
	const receivedcase_t cases[] = {
		{"from the server", 0, "Race night", true},
		{"from a client that is not an admin", 1, "Free rings", false},
		{"with a semicolon", 0, "Hi;quit", false},
		{"with a quote", 0, "Hi\"", false},
		{"with a control byte", 0, "Hi\x07", false},
		{"past 253 characters", 0, std::string(254, 'a'), false},
		{"of 253 characters", 0, std::string(253, 'b'), true},
	};
	for (const receivedcase_t &c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string before = motd;
		Bytes payload(c.text.begin(), c.text.end());
		payload.push_back(0);
		log = Deliver(c.sender, XD_SETMOTD, payload);
		EXPECT_EQ(std::string(motd), c.taken ? c.text : before) << log;
		EXPECT_EQ(log.find("Illegal motd change received from Racer") != std::string::npos, !c.taken) << log;
	}
	// A client's own line goes to every machine as SETMOTD; one that is no admin is told so.
	server = false;
	consoleplayer = 1;
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_NE(Run("motd Hello").find("Only the server or a remote admin can use this."), std::string::npos);
	SetAdminPlayer(1);
	Run("motd Hello there");
	EXPECT_EQ(Sent(XD_SETMOTD), (Bytes{'H', 'e', 'l', 'l', 'o', ' ', 't', 'h', 'e', 'r', 'e', 0}));
}

// What the chat check let through as the SAY command: text, target, flags, source.
std::vector<std::string> said;

Bytes SayPacket(const std::string &text, uint8_t flags, uint8_t source)
{
	Bytes bytes(SAYPACKET_SIZE, 0);
	std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), 223));
	bytes[223] = 0;
	bytes[224] = flags;
	bytes[225] = source;
	return bytes;
}

TEST_F(Admins, TheServerChecksChatPackets)
{
	const netxcmdhooks_t saved = netxcmdhooks;
	netxcmdhooks.say_command = [](const char *text, int8_t target, uint8_t flags, uint8_t source) {
		said.push_back(std::string(text) + "|" + std::to_string(target) + "|" + std::to_string(flags) + "|" +
			std::to_string(source));
	};
	std::memset(players[1].public_key, 0x40, sizeof players[1].public_key);
	const yrvo::test::Scoped<int32_t> games(cv_gamestochat.value, 0);
	struct saycase_t
	{
		const char *what;
		int32_t node;
		std::string text;
		uint8_t flags, source;
		std::vector<std::string> said;
		bool kicked;
	};
	const saycase_t cases[] = {
		{"a player of the node", 1, "hello", 0, 1, {"hello|0|0|1"}, false},
		{"the server's player from a client", 1, "hello", 0, 0, {}, false},
		{"a player of another node", 2, "hello", 0, 1, {}, false},
		{"a private notice from a player", 1, "psst", 4, 1, {}, true},
		{"a byte from 0x80", 1, "caf\xe9", 0, 1, {}, true},
		{"a shout from a player", 1, "HEY", 2, 1, {}, false},
		{"a text that fills the field", 1, std::string(240, 'a'), 0, 1, {std::string(222, 'a') + "|0|0|1"}, false},
	};
	for (const saycase_t &c : cases)
	{
		SCOPED_TRACE(c.what);
		said.clear();
		yrvo::test::ForgetSentNetXCmds();
		SV_ResetSpamCounts();
		const Bytes packet = SayPacket(c.text, c.flags, c.source);
		log = Captured([&] { SV_HandleSay(c.node, packet.data(), packet.size()); });
		EXPECT_EQ(said, c.said) << log;
		EXPECT_EQ(!Sent(XD_KICK).empty(), c.kicked) << log;
	}

	// A second line within four network updates is spam; a shout is not counted so.
	SV_ResetSpamCounts();
	said.clear();
	const Bytes line = SayPacket("hi", 0, 1);
	for (int32_t update = 0; update < 6; update++)
	{
		SV_HandleSay(1, line.data(), line.size());
		if (update == 1)
			for (int32_t n = 0; n < 4; n++)
				SV_LowerSpamCounts();
	}
	EXPECT_EQ(said.size(), 2u) << "the first, then one after the count ran out";

	// Mute leaves only admins; "gamestochat" asks newcomers to finish games first.
	{
		const yrvo::test::Scoped<int32_t> mute(cv_mute.value, 1);
		said.clear();
		SV_ResetSpamCounts();
		SV_HandleSay(1, line.data(), line.size());
		EXPECT_TRUE(said.empty());
		SetAdminPlayer(1);
		SV_HandleSay(1, line.data(), line.size());
		EXPECT_EQ(said.size(), 1u);
		RemoveAdminPlayer(1);
	}
	const yrvo::test::Scoped<int32_t> newcomers(cv_gamestochat.value, 2);
	said.clear();
	SV_ResetSpamCounts();
	server = true;
	SV_HandleSay(1, line.data(), line.size());
	EXPECT_EQ(said, std::vector<std::string>{"Please finish in 2 more games to use chat.|2|4|0"});
	netxcmdhooks = saved;
}
} // namespace

} // namespace unity_net_admin_test
