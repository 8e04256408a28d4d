// The lock-step exchange over the fake driver: the real server with a client
// double played by the test, the real client with a server double, and the
// runner's edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "net/netcmd_test_util.h"
#include "support/sent_netxcmds.h"

namespace unity_net_tic_exchange_test
{

namespace
{
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;

constexpr netxcmd_t XD_PROBE = static_cast<netxcmd_t>(40);
// The tics the probe command ran before, by its payload byte.
std::multimap<uint8_t, uint32_t> proberuns;
void ReceiveProbe(const uint8_t **p, const uint8_t *end, int32_t)
{
	if (*p < end)
		proberuns.insert({*(*p)++, gametic});
}

TEST(ExpandTics, WidensALowByteToTheNearestTic)
{
	EXPECT_EQ(ExpandTics(0x05, 0x1FE), 0x205u);
	EXPECT_EQ(ExpandTics(0xF0, 0x210), 0x1F0u);
	EXPECT_EQ(ExpandTics(0x50, 0x110), 0x150u) << "exactly 64 ahead is not adjusted";
	EXPECT_EQ(ExpandTics(0x10, 0x150), 0x110u) << "exactly 64 behind is not adjusted";
	EXPECT_EQ(ExpandTics(0x51, 0x110), 0x051u);
}

class TicExchange : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		savedtime_ = g_time.time;
		g_time.time = 100;
		proberuns.clear();
		saved_ = netxcmd_receivers[XD_PROBE];
		RegisterNetXCmd(XD_PROBE, ReceiveProbe);
		yrvo::test::JoinOwnNode();
		gamestate = GS_DEDICATEDSERVER;
	}
	void TearDown() override
	{
		RegisterNetXCmd(XD_PROBE, saved_); // the id's own receiver, once the commands that own it are registered
		g_time.time = savedtime_;
		TestWorld::TearDown();
	}
	netxcmd_receiver_t saved_ = nullptr;

	// One clock tic (or more), then the runner.
	static void Step(uint32_t tics = 1)
	{
		FakeNetDriver::Advance(tics);
		TryRunTics(static_cast<int32_t>(tics));
	}

	// The node joins this server with the player of its number (node 1, player 1 by default).
	static void ConnectClient(int32_t node = 1)
	{
		yrvo::test::JoinPlayer(node);
		nodeingame[node] = true;
		nodetoplayer[0][node] = static_cast<int8_t>(node);
		playernode[node] = static_cast<uint8_t>(node);
		nettics[node] = supposedtics[node] = gametic;
		freezetimeout[node] = I_GetTime() + connectiontimeout;
	}

	FakeNetDriver wire;

private:
	uint32_t savedtime_ = 0;
};

// What a client sends: its tic, the first tic it lacks, a command.
std::vector<uint8_t> ClientCmd(uint32_t tic, uint32_t needed, const ticcmd_t &cmd, int16_t consistency = 0)
{
	clientcmd_t c{};
	c.client_tic = static_cast<uint8_t>(tic);
	c.resendfrom = static_cast<uint8_t>(needed);
	c.consistancy = consistency;
	c.cmds[0] = cmd;
	std::vector<uint8_t> payload(64);
	payload.resize(EncodeClientCmd(PT_CLIENTCMD, c, payload.data(), payload.size()));
	return payload;
}

// Whether a kick of the player was sent.
bool Kicked(int32_t player)
{
	for (const auto &sent : yrvo::test::SentNetXCmds())
		if (sent.id == XD_KICK && !sent.payload.empty() && sent.payload[0] == player)
			return true;
	return false;
}

uint32_t CountArrived(const std::map<uint32_t, std::vector<ticcmd_t>> &ran, int32_t slot)
{
	uint32_t count = 0;
	for (const auto &[tic, cmds] : ran)
		count += (cmds[slot].flags & TCF_ARRIVED) != 0;
	return count;
}

TEST_F(TicExchange, AServerMakesOneTicAfterAStallAndRepeatsAMissingCommandAsLoss)
{
	ConnectClient();
	ticcmd_t cmd{};
	cmd.forwardmove = 25;
	wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(0, 0, cmd));
	Step();
	ASSERT_EQ(gametic, 1u);
	EXPECT_EQ(netcmds[0][1].forwardmove, 25);
	EXPECT_TRUE(netcmds[0][1].flags & TCF_ARRIVED);

	// A stall: one tic is made; the client's command is repeated.
	Step(6);
	EXPECT_EQ(gametic, 2u);
	EXPECT_EQ(netcmds[1][1].forwardmove, 25);
	EXPECT_FALSE(netcmds[1][1].flags & TCF_ARRIVED);

	// The loss shows in the next ping table the server sends.
	netgame = true;
	serverrunning = true;
	wire.sent.clear();
	for (int32_t i = 0; i < 8; i++)
		Step();
	bool seen = false;
	for (const datagram_t &d : wire.TakeSent(1))
	{
		pingtable_t table;
		if (d.type() != PT_PING || !DecodePingTable(d.packet().payload, d.payloadlength(), table))
			continue;
		seen = true;
		EXPECT_GT(table.packetloss[1], 0u) << "the tics since the stall invented the command";
		EXPECT_EQ(table.packetloss[0], 0u) << "the server's own player";
	}
	EXPECT_TRUE(seen);
}

// A dedicated server that nobody joined idles from its round's start, even when a slow machine ran the
// round's first tics together and its level time never stood at the start tic when the server looked.
TEST_F(TicExchange, AnEmptyDedicatedServerIdlesAtTheRoundStartItRanPastInOneGo)
{
	yrvo::test::Scoped<bool> isdedicated(dedicated, true);
	yrvo::test::Scoped<gamestate_t> inlevel(gamestate, GS_LEVEL);
	for (const auto &[before, after] : {std::pair{0u, 3u}, std::pair{1u, 4u}, std::pair{1u, 2u}})
	{
		SCOPED_TRACE(testing::Message() << before << " then " << after);
		leveltime = before;
		FakeNetDriver::Advance(3);
		NetUpdate();
		leveltime = after;
		FakeNetDriver::Advance(3);
		const std::string printed = yrvo::test::Captured([] { NetUpdate(); });
		EXPECT_NE(printed.find("DEDICATED: No nodes at round start, idling...\n"), std::string::npos) << printed;
		const uint32_t made = maketic;
		FakeNetDriver::Advance(2);
		NetUpdate();
		EXPECT_EQ(maketic, made) << "an idle server makes no tics";
		D_ResetTicRunner();
		yrvo::test::JoinOwnNode();
	}
	// A node that joined at the start and left in the middle of a later round: ten seconds first.
	leveltime = 1;
	Step();
	ConnectClient();
	for (const uint32_t time : {1000u, 5u})
	{
		leveltime = time;
		Step();
	}
	nodeingame[1] = false;
	leveltime = 300;
	FakeNetDriver::Advance(3);
	EXPECT_EQ(yrvo::test::Captured([] { NetUpdate(); }).find("idling"), std::string::npos);
	leveltime = 0;
}

TEST_F(TicExchange, TheServerSendsTicsWithTheirNetCommandsToEachClient)
{
	ConnectClient();
	const uint8_t probe = 7;
	SendNetXCmd(XD_PROBE, &probe, 1);
	Step();
	Step();
	std::vector<datagram_t> sent = wire.TakeSent(1);
	ASSERT_FALSE(sent.empty());
	std::map<uint32_t, std::vector<uint8_t>> blocks;
	for (const datagram_t &d : sent)
	{
		ASSERT_EQ(d.type(), PT_SERVERTICS);
		const ServerTicsReader tics(d.packet().payload, d.payloadlength());
		ASSERT_TRUE(tics.ok());
		EXPECT_EQ(tics.header().numslots, 2);
		for (int32_t t = 0; t < tics.header().numtics; t++)
			tics.blocks(t, [&](uint8_t player, const uint8_t *bytes, uint16_t length) {
				blocks[tics.header().firsttic + t] = {player, bytes[0], length > 1 ? bytes[1] : uint8_t{0}};
			});
	}
	ASSERT_EQ(blocks.size(), 1u);
	EXPECT_EQ(blocks.begin()->first, 0u);
	EXPECT_EQ(blocks.begin()->second, (std::vector<uint8_t>{0, XD_PROBE, 7}));
	EXPECT_EQ(proberuns.count(7), 1u);
	EXPECT_EQ(proberuns.find(7)->second, 0u);
}

// A client that asks for tics it lacks, with packets that hold three tics: it gets up to four packets in one tic,
// in order and with no gap, then one packet a tic once it keeps up.
TEST_F(TicExchange, AClientThatFellBehindGetsSeveralPacketsATicUntilItCatchesUp)
{
	const yrvo::test::Scoped<int32_t> threetics(software_MAXPACKETLENGTH,
		11 + 3 * (2 * static_cast<int32_t>(TICCMD_WIRE_SIZE) + 1));
	ConnectClient();
	for (int32_t i = 0; i < 20; i++)
		Step();
	ASSERT_EQ(maketic, 20u);
	wire.TakeSent(1);
	ticcmd_t cmd{};
	wire.Deliver(1, PT_CLIENTMIS, 0, 0, ClientCmd(0, 0, cmd));
	Step();

	struct span_t
	{
		uint32_t first, count;
	};
	auto spans = [&] {
		std::vector<span_t> out;
		for (const datagram_t &d : wire.TakeSent(1))
			if (d.type() == PT_SERVERTICS)
			{
				const ServerTicsReader tics(d.packet().payload, d.payloadlength());
				EXPECT_TRUE(tics.ok());
				out.push_back({tics.header().firsttic, tics.header().numtics});
			}
		return out;
	};
	const std::vector<span_t> behind = spans();
	ASSERT_EQ(behind.size(), 4u) << "four packets in the tic after the request";
	EXPECT_EQ(behind.front().first, 0u);
	for (std::size_t i = 1; i < behind.size(); i++)
	{
		EXPECT_EQ(behind[i - 1].count, 3u);
		EXPECT_GT(behind[i].first, behind[i - 1].first);
		EXPECT_LE(behind[i].first, behind[i - 1].first + behind[i - 1].count) << "no gap";
	}

	// Caught up: the client has every tic but the newest; one packet carries the rest.
	wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(0, static_cast<uint8_t>(maketic - 1), cmd));
	Step();
	EXPECT_EQ(spans().size(), 1u);
}

TEST_F(TicExchange, ANetCommandFromAClientIsPlacedInTheTicBeingMade)
{
	ConnectClient();
	Step();
	const uint8_t bytes[2] = {XD_PROBE, 9};
	std::vector<uint8_t> payload(4);
	payload.resize(EncodeTextCmd(bytes, 2, payload.data(), payload.size()));
	wire.Deliver(1, PT_TEXTCMD, 1, 0, payload);
	// An empty one and one claiming more than it carries are refused.
	wire.Deliver(1, PT_TEXTCMD, 2, 0, {0, 0});
	wire.Deliver(1, PT_TEXTCMD, 3, 0, {5, 0, XD_PROBE});
	Step();
	EXPECT_EQ(proberuns.count(9), 1u);
	EXPECT_EQ(proberuns.find(9)->second, 1u);
	// The refused ones count as not received: their resends are taken.
	wire.Deliver(1, PT_TEXTCMD, 2, 0, payload);
	Step();
	EXPECT_EQ(proberuns.count(9), 2u);
}

TEST_F(TicExchange, OutOfRangeCommandsAndAWrongConsistencyKick)
{
	ConnectClient();
	Step();
	struct Case
	{
		int8_t forward;
		int16_t turning;
		bool kicked;
	};
	for (const Case &c : {Case{50, 800, false}, Case{51, 0, true}, Case{-51, 0, true}, Case{0, -801, true}})
	{
		yrvo::test::ForgetSentNetXCmds();
		ticcmd_t cmd{};
		cmd.forwardmove = c.forward;
		cmd.turning = c.turning;
		wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(gametic, gametic, cmd));
		yrvo::test::Captured([] { GetPackets(); });
		EXPECT_EQ(!yrvo::test::SentNetXCmds().empty(), c.kicked) << int{c.forward} << " " << c.turning;
	}
}

// In a level, a client whose value for a tic differs from the server's is
// resent the game state, once until it has it, or kicked with resends off.
TEST_F(TicExchange, AWrongConsistencyResendsTheGameStateOrKicks)
{
	ConnectClient();
	Step();
	auto announced = [this] {
		std::size_t notices = 0;
		for (const datagram_t &d : wire.TakeSent(1))
			notices += d.type() == PT_WILLRESENDGAMESTATE;
		return notices;
	};
	struct Case
	{
		int32_t attempts;
		int16_t value;
		std::size_t notices;
		bool kicked;
	};
	for (const Case &c :
		{Case{2, 1234, 0, false}, Case{0, 1234, 0, false}, Case{2, 4321, 1, false}, Case{0, 4321, 0, true}})
	{
		SCOPED_TRACE(testing::Message() << "resynchattempts " << c.attempts << ", value " << c.value);
		SV_ForgetSaveGameSend(1);
		CV_StealthSetValue(&cv_resynchattempts, c.attempts);
		yrvo::test::ForgetSentNetXCmds();
		wire.TakeSent(1);
		gamestate = GS_LEVEL;
		consistancy[gametic % BACKUPTICS] = 1234;
		wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(gametic, gametic, ticcmd_t{}, c.value));
		yrvo::test::Captured([] { GetPackets(); });
		gamestate = GS_DEDICATEDSERVER;
		EXPECT_EQ(announced(), c.notices);
		ASSERT_EQ(yrvo::test::SentNetXCmds().size(), c.kicked ? 1u : 0u);
		if (c.kicked)
		{
			EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{1, KICK_MSG_CON_FAIL}));
		}
	}

	// While the node is being resent, more wrong values neither notify it again nor kick it.
	gamestate = GS_LEVEL;
	CV_StealthSetValue(&cv_resynchattempts, 2);
	yrvo::test::ForgetSentNetXCmds();
	wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(gametic, gametic, ticcmd_t{}, 4321));
	yrvo::test::Captured([] { GetPackets(); });
	EXPECT_EQ(announced(), 1u);
	yrvo::test::ForgetSentNetXCmds();
	wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(gametic, gametic, ticcmd_t{}, 4321));
	yrvo::test::Captured([] { GetPackets(); });
	gamestate = GS_DEDICATEDSERVER;
	EXPECT_EQ(announced(), 0u);
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
	CV_StealthSet(&cv_resynchattempts, cv_resynchattempts.defaultvalue);
	SV_ForgetSaveGameSend(1);
}

TEST_F(TicExchange, ServerTicsFromAClientOrAQuitCostThePlayer)
{
	ConnectClient();
	Step();
	yrvo::test::ForgetSentNetXCmds();
	wire.Deliver(1, PT_SERVERTICS, 0, 0, {0, 0, 1});
	yrvo::test::Captured([] { GetPackets(); });
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{1, KICK_MSG_CON_FAIL}));

	yrvo::test::ForgetSentNetXCmds();
	wire.Deliver(1, PT_CLIENTQUIT, 1, 0);
	GetPackets();
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u);
	EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{1, KICK_MSG_PLAYER_QUIT}));
	EXPECT_FALSE(nodeingame[1]);
}

// The delay limit ("maxdelay" 20 tics, "maxdelaytimeout" 8 checks) against player 2, while player 1 keeps up: a client
// whose commands lag 40 tics is kicked; one that sends keep-alives through a long operation (a level load, a screen
// wipe) while the server makes 100 tics, and then catches up, is not.
TEST_F(TicExchange, TheDelayLimitKicksALaggingClientButNotOneInAPause)
{
	struct delaycase_t
	{
		const char *what;
		bool busy; // node 2 sends keep-alives instead of commands
		uint32_t behind;
		bool kicked;
	};
	const delaycase_t cases[] = {
		{"commands 40 tics behind", false, 40, true},
		{"a pause of 100 tics", true, 0, false},
	};
	const yrvo::test::Scoped<int32_t> limit(cv_maxping.value, 20), checks(cv_pingtimeout.value, 8);
	for (const delaycase_t &c : cases)
	{
		SCOPED_TRACE(c.what);
		D_ResetTicRunner();
		netgame = serverrunning = true;
		yrvo::test::JoinOwnNode(); // the reset takes the server's own node out
		ConnectClient(1);
		ConnectClient(2);
		players[1].jointime = players[2].jointime = 1000;
		yrvo::test::ForgetSentNetXCmds();
		uint32_t needed = 0; // the first tic node 2 lacks
		// A kick is read as it is sent: the server forgets a tic's commands once every node has them.
		bool kicked1 = false, kicked2 = false;
		for (uint32_t tic = 0; tic < 150; tic++)
		{
			wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(gametic, gametic, ticcmd_t{}));
			if (c.busy && tic < 100)
				wire.Deliver(2, PT_BASICKEEPALIVE, 0, 0);
			else
			{
				// Back from its pause a client catches up at most 16 tics an update.
				needed = std::min(gametic > c.behind ? gametic - c.behind : 0, needed + 16);
				wire.Deliver(2, PT_CLIENTCMD, 0, 0, ClientCmd(needed, needed, ticcmd_t{}));
			}
			Step();
			kicked1 |= Kicked(1);
			kicked2 |= Kicked(2);
		}
		EXPECT_EQ(kicked2, c.kicked);
		EXPECT_FALSE(kicked1);
	}
}

// A long operation's keep-alives run with the network update's clock held: the delay check still runs once per
// interval of 8 clock tics, not at every keep-alive of a held interval.
TEST_F(TicExchange, KeepAlivesOfALongOperationRunTheDelayCheckOncePerInterval)
{
	const yrvo::test::Scoped<int32_t> limit(cv_maxping.value, 20), checks(cv_pingtimeout.value, 8);
	netgame = serverrunning = true;
	ConnectClient(1);
	ConnectClient(2);
	players[1].jointime = players[2].jointime = 1000;
	while (I_GetTime() % 8 != 7)
		Step();
	for (int32_t i = 0; i < 40; i++)
	{
		wire.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(gametic, gametic, ticcmd_t{}));
		Step();
	}
	nettics[2] = gametic - 40; // player 2 lags when the server's level load begins
	while (I_GetTime() % 8 != 7)
		Step();
	Step(); // the clock of the update before the load: a multiple of 8
	yrvo::test::ForgetSentNetXCmds();
	for (int32_t i = 0; i < 20; i++)
	{
		FakeNetDriver::Advance(1);
		NetKeepAlive();
	}
	EXPECT_FALSE(Kicked(2)) << "one check over the limit is not eight";
}

// The client side of a lock-step game, played by the test: it takes the
// server's tics in, "runs" them by recording their commands and net-command
// blocks, and sends its own command and net commands back.
class ClientDouble
{
public:
	explicit ClientDouble(FakeNetDriver &wire) : wire_(wire) {}

	void Receive()
	{
		for (const datagram_t &d : wire_.TakeSent(1))
		{
			if (d.packet().ackreturn && d.packet().ackreturn == textack_)
				pendingtext_.clear();
			if (d.type() != PT_SERVERTICS)
				continue;
			const ServerTicsReader tics(d.packet().payload, d.payloadlength());
			ASSERT_TRUE(tics.ok());
			const uint32_t start = ExpandTics(tics.header().firsttic, neededtic_);
			const uint32_t end = start + tics.header().numtics;
			if (!(start <= neededtic_ && neededtic_ < end))
				continue;
			for (uint32_t t = neededtic_; t < end; t++)
			{
				const int32_t i = static_cast<int32_t>(t - start);
				for (int32_t slot = 0; slot < tics.header().numslots; slot++)
					ran[t].push_back(tics.command(i, slot));
				tics.blocks(i, [&](uint8_t, const uint8_t *bytes, uint16_t length) {
					for (uint16_t k = 0; k + 1 < length; k += 2)
						if (bytes[k] == XD_PROBE)
							proberuns.insert({bytes[k + 1], t});
				});
			}
			neededtic_ = end;
		}
	}

	void Send()
	{
		ticcmd_t cmd{};
		cmd.forwardmove = static_cast<int8_t>(neededtic_ % 50);
		cmd.turning = static_cast<int16_t>(neededtic_ * 3 % 800);
		cmd.flags = TCF_ARRIVED;
		wire_.Deliver(1, PT_CLIENTCMD, 0, 0, ClientCmd(neededtic_, neededtic_, cmd));
		if (!pendingtext_.empty())
			wire_.Deliver(1, PT_TEXTCMD, textack_, 0, pendingtext_);
	}

	void Queue(uint8_t probe)
	{
		const uint8_t bytes[2] = {XD_PROBE, probe};
		pendingtext_.resize(4);
		EncodeTextCmd(bytes, 2, pendingtext_.data(), pendingtext_.size());
		textack_++;
	}

	uint32_t needed() const { return neededtic_; }
	std::map<uint32_t, std::vector<ticcmd_t>> ran;
	std::multimap<uint8_t, uint32_t> proberuns;

private:
	FakeNetDriver &wire_;
	uint32_t neededtic_ = 0;
	std::vector<uint8_t> pendingtext_;
	uint8_t textack_ = 0;
};

TEST_F(TicExchange, AServerAndAClientRunTheSameTicsAtTenPercentLoss)
{
	ConnectClient();
	ClientDouble client(wire);
	wire.faults.loss = 10;
	wire.sendloss = 10;
	std::map<uint32_t, std::vector<ticcmd_t>> serverran;
	uint32_t serverqueued = 0;
	while (gametic < 700)
	{
		client.Send();
		Step();
		for (uint32_t t = serverran.empty() ? 0 : serverran.rbegin()->first + 1; t < gametic; t++)
			serverran[t] = {netcmds[t % BACKUPTICS][0], netcmds[t % BACKUPTICS][1]};
		client.Receive();
		if (gametic == 100 && !serverqueued)
		{
			serverqueued = gametic;
			const uint8_t probe = 0x17;
			SendNetXCmd(XD_PROBE, &probe, 1);
		}
		if (gametic == 200)
			client.Queue(0x42);
	}
	// The wire heals; the client catches up with what was lost.
	wire.faults.loss = wire.sendloss = 0;
	for (int32_t i = 0; i < 64 && client.needed() < gametic; i++)
	{
		client.Send();
		Step();
		client.Receive();
	}
	ASSERT_GE(client.needed(), 700u);
	for (uint32_t t = 0; t < 700; t++)
	{
		ASSERT_EQ(client.ran[t].size(), 2u) << t;
		for (int32_t slot = 0; slot < 2; slot++)
			ASSERT_EQ(std::memcmp(&client.ran[t][slot], &serverran[t][slot], sizeof(ticcmd_t)), 0)
				<< "tic " << t << " slot " << slot;
	}
	EXPECT_GT(CountArrived(serverran, 1), 500u) << "most of the client's commands got through";
	EXPECT_LT(CountArrived(serverran, 1), 700u) << "some were lost and repeated";

	// Each net command ran once, before the same tic on both machines; the
	// server's own one before the tic after the one it was queued in.
	for (uint8_t probe : {uint8_t{0x17}, uint8_t{0x42}})
	{
		ASSERT_EQ(proberuns.count(probe), 1u) << int{probe};
		ASSERT_EQ(client.proberuns.count(probe), 1u) << int{probe};
		EXPECT_EQ(proberuns.find(probe)->second, client.proberuns.find(probe)->second) << int{probe};
	}
	EXPECT_EQ(proberuns.find(0x17)->second, serverqueued);
	EXPECT_GE(proberuns.find(0x42)->second, 200u);
}

TEST_F(TicExchange, PingListsPlayersOneToFifteenFastestFirst)
{
	yrvo::test::JoinPlayers(4);
	const uint32_t pings[4] = {5, 12, 3, 0};
	const char *names[4] = {"host", "alpha", "bo", "c"};
	for (int32_t i = 0; i < 4; i++)
	{
		playerpingtable[i] = pings[i];
		std::snprintf(player_names[i], sizeof player_names[i], "%s", names[i]);
	}
	const std::string printed = yrvo::test::Captured([] { Command_Ping_f(); });
	EXPECT_EQ(printed,
		"03 : c       0 frames (  0 ms)\n"
		"02 : bo      3 frames ( 85 ms)\n"
		"01 : alpha  12 frames (342 ms)\n");
	server = false;
	consoleplayer = 2;
	const std::string client = yrvo::test::Captured([] { Command_Ping_f(); });
	EXPECT_NE(client.find("\nYour ping is 3 frames (85 ms)\n"), std::string::npos) << client;
	server = true;
}

// The client side: this machine joined a server on node 1.
class TicExchangeClient : public TicExchange
{
protected:
	void SetUp() override
	{
		TicExchange::SetUp();
		server = false;
		netgame = true;
		servernode = 1;
		nodeingame[1] = true;
		g_localplayers[0] = consoleplayer = 1;
		yrvo::test::JoinPlayer(1);
		addedtogame = true;
	}

	// A server-tics packet of count tics from first, for 2 slots.
	void SendTics(uint32_t first, uint8_t count, int8_t forward = 0)
	{
		std::vector<uint8_t> payload(MAXPACKETPAYLOAD);
		ByteWriter out(payload.data(), payload.size());
		out.u8(static_cast<uint8_t>(first));
		out.u8(count);
		out.u8(2);
		ticcmd_t cmd{};
		cmd.forwardmove = forward;
		for (int32_t i = 0; i < count * 2; i++)
			WriteTiccmd(out, cmd);
		for (int32_t i = 0; i < count; i++)
			out.u8(0);
		payload.resize(out.pos());
		wire.Deliver(1, PT_SERVERTICS, 0, 0, payload);
	}
};

TEST_F(TicExchangeClient, AClientRunsOnlyTheTicsTheServerSentAndCatchesUpFiveAtATime)
{
	Step();
	EXPECT_EQ(gametic, 0u) << "nothing arrived";
	const std::vector<datagram_t> sent = wire.TakeSent(1);
	ASSERT_FALSE(sent.empty());
	EXPECT_EQ(sent.back().type(), PT_CLIENTCMD);

	SendTics(0, 20, 12);
	Step(600);
	EXPECT_EQ(neededtic, 20u);
	EXPECT_EQ(gametic, 20u) << "outside a level every received tic runs";
	EXPECT_EQ(netcmds[3][1].forwardmove, 12);

	// A packet whose tics are all run already is out of bounds; a later one
	// with a gap marks the next command as missing tics.
	SendTics(0, 5);
	SendTics(30, 5);
	Step();
	EXPECT_EQ(gametic, 20u);
	EXPECT_TRUE(cl_packetmissed);
	const std::vector<datagram_t> after = wire.TakeSent(1);
	ASSERT_FALSE(after.empty());
	EXPECT_EQ(after.back().type(), PT_CLIENTMIS);
}

TEST_F(TicExchangeClient, MalformedServerTicsAreDroppedWhole)
{
	// 17 slots, and a count that runs past the payload.
	wire.Deliver(1, PT_SERVERTICS, 0, 0, std::vector<uint8_t>{0, 1, 17});
	wire.Deliver(1, PT_SERVERTICS, 0, 0, std::vector<uint8_t>{0, 3, 1, 0, 0});
	Step();
	EXPECT_EQ(neededtic, 0u);
	EXPECT_EQ(gametic, 0u);
}

// A client in a level of its own, fed tics by a server double on node 1.
class ClientInALevel : public RaceArchiveTest
{
protected:
	void SetUp() override
	{
		RaceArchiveTest::SetUp();
		savedtime_ = g_time.time;
		g_time.time = 100;
		CV_StealthSet(&cv_cheats, "On");
		yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
		log = yrvo::test::RunNetTic();
		wire.emplace();
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_netticbuffer, cv_netticbuffer.defaultvalue);
		g_time.time = savedtime_;
		RaceArchiveTest::TearDown();
	}
	std::optional<FakeNetDriver> wire;

private:
	uint32_t savedtime_ = 0;
};

TEST_F(ClientInALevel, KeepsTheTicBufferUnrunOnceTheLevelIsUnderWay)
{
	ASSERT_EQ(gamestate, GS_LEVEL) << log;
	server = false;
	netgame = true;
	servernode = 1;
	nodeingame[1] = true;
	leveltime = 2;
	neededtic = maketic = gametic;
	const uint32_t start = gametic;
	CV_StealthSetValue(&cv_netticbuffer, 2);
	std::vector<uint8_t> payload(MAXPACKETPAYLOAD);
	ByteWriter out(payload.data(), payload.size());
	out.u8(static_cast<uint8_t>(start));
	out.u8(10);
	out.u8(1);
	for (int32_t i = 0; i < 10; i++)
		WriteTiccmd(out, ticcmd_t{});
	for (int32_t i = 0; i < 10; i++)
		out.u8(0);
	payload.resize(out.pos());
	wire->Deliver(1, PT_SERVERTICS, 0, 0, payload);
	FakeNetDriver::Advance(1);
	TryRunTics(1);
	EXPECT_EQ(neededtic, start + 10);
	EXPECT_EQ(gametic, start + 8) << "two received tics stay for later passes";
}
} // namespace

} // namespace unity_net_tic_exchange_test
