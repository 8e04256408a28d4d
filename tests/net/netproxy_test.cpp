// The loopback proxy: scripted drops, doubles and swaps each way, corrupted
// game datagrams refused, and two processes whose transports keep every
// reliable packet through a lossy proxy.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "core/i_time.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "net/i_tcp.h"
#include "netproxy/netproxy.h"
#include "support/test_world.h"
#include "test_args.h"

namespace unity_net_netproxy_test
{

namespace
{
using namespace yrvo::netproxy;
using yrvo::test::FakeNetDriver;

// The payload byte n marks the datagram, so a test can still tell which one arrived after the
// proxy has dropped, doubled or reordered some.
Bytes Game(uint8_t n)
{
	return FakeNetDriver::Packet(PT_BASICKEEPALIVE, 0, 0, {n});
}

// The first payload bytes of the game datagrams that reach the socket within a short wait.
std::vector<uint8_t> Arrivals(const UdpSocket &socket, std::size_t expected)
{
	std::vector<uint8_t> got;
	// Waits up to 1000 ms for each datagram still expected, then only 100 ms for surplus ones, and
	// ends at the first wait that brings nothing. An unexpected double therefore shows in the
	// result. A datagram without payload counts as 0, which is why the tests number from 1.
	while (std::optional<Datagram> d = socket.Receive(got.size() < expected ? 1000 : 100))
		got.push_back(d->bytes.size() > PACKETHEADERLENGTH ? d->bytes[PACKETHEADERLENGTH] : 0);
	return got;
}

TEST(NetProxy, DropsDoublesAndSwapsAsScripted)
{
	UdpSocket client, server;
	// One fault per datagram, in order: 1 passes, 2 is lost, 3 goes out twice, and 4 is held until
	// 5 has passed, giving 1 3 3 5 4. Five are forwarded because the double makes up for the drop.
	FaultPlan toserver{{Fault::Pass, Fault::Drop, Fault::Duplicate, Fault::Swap, Fault::Pass}};
	UdpProxy proxy(server.port(), toserver, {});
	for (uint8_t n = 1; n <= 5; n++)
		ASSERT_TRUE(client.SendTo(proxy.port(), Game(n)));
	EXPECT_EQ(Arrivals(server, 5), (std::vector<uint8_t>{1, 3, 3, 5, 4}));
	const ProxyCounts up = proxy.Counts(Direction::ToServer);
	EXPECT_EQ(up.received, 5u);
	EXPECT_EQ(up.forwarded, 5u);
	EXPECT_EQ(up.dropped, 1u);
	EXPECT_EQ(up.duplicated, 1u);
	EXPECT_EQ(up.swapped, 1u);
}

TEST(NetProxy, DelaysPastTheDatagramsBehind)
{
	UdpSocket client, server;
	FaultPlan toserver{{Fault::Delay, Fault::Pass}};
	// Must stay well below the 1000 ms that Arrivals waits for an expected datagram, or the
	// delayed one would be missed.
	toserver.delay_ms = 200;
	UdpProxy proxy(server.port(), toserver, {});
	ASSERT_TRUE(client.SendTo(proxy.port(), Game(1)));
	ASSERT_TRUE(client.SendTo(proxy.port(), Game(2)));
	EXPECT_EQ(Arrivals(server, 2), (std::vector<uint8_t>{2, 1}));
	EXPECT_EQ(proxy.Counts(Direction::ToServer).delayed, 1u);
}

TEST(NetProxy, RejectsCorruptedGameDatagramsButPassesStunAndPunchMessages)
{
	UdpSocket client, server;
	UdpProxy proxy(server.port(), {}, {});
	Bytes corrupt = Game(7);
	// Flips one payload bit after the checksum was made, so the header no longer matches the
	// content.
	corrupt.back() ^= 0x40;
	const Bytes punch = {0x11, 0xEB, 0x52, 0x00};
	// A bare 20-byte STUN header: type 1 is a binding request, the length is zero, and bytes 4 to
	// 7 hold the protocol's magic cookie.
	Bytes stun(20, 0);
	stun[1] = 1;
	stun[4] = 0x21, stun[5] = 0x12, stun[6] = 0xA4, stun[7] = 0x42;
	ASSERT_TRUE(client.SendTo(proxy.port(), corrupt));
	ASSERT_TRUE(client.SendTo(proxy.port(), {1, 2, 3})); // shorter than a header
	ASSERT_TRUE(client.SendTo(proxy.port(), punch));
	ASSERT_TRUE(client.SendTo(proxy.port(), stun));
	ASSERT_TRUE(client.SendTo(proxy.port(), Game(8)));
	std::vector<Bytes> got;
	while (std::optional<Datagram> d = server.Receive(got.size() < 3 ? 1000 : 100))
		got.push_back(d->bytes);
	EXPECT_EQ(got, (std::vector<Bytes>{punch, stun, Game(8)}));
	const ProxyCounts up = proxy.Counts(Direction::ToServer);
	EXPECT_EQ(up.rejected, 2u);
	EXPECT_EQ(up.punch, 1u);
	EXPECT_EQ(up.stun, 1u);
}

TEST(NetProxy, ARewrittenDatagramGoesOnSealedWithItsNewChecksum)
{
	UdpSocket client, server;
	FaultPlan toserver;
	// The return value says whether the bytes were changed. The callback leaves the old checksum
	// in place, so the comparison with a freshly built packet below shows that the proxy seals it
	// again, here also with a longer payload.
	toserver.rewrite = [](Bytes &bytes) {
		if (bytes[PACKETHEADERLENGTH] != 2)
			return false;
		bytes[PACKETHEADERLENGTH] = 9;
		bytes.push_back(10);
		return true;
	};
	UdpProxy proxy(server.port(), toserver, {});
	for (uint8_t n = 1; n <= 3; n++)
		ASSERT_TRUE(client.SendTo(proxy.port(), Game(n)));
	std::vector<Bytes> got;
	while (std::optional<Datagram> d = server.Receive(got.size() < 3 ? 1000 : 100))
		got.push_back(d->bytes);
	ASSERT_EQ(got.size(), 3u);
	EXPECT_EQ(got[0], Game(1));
	EXPECT_EQ(got[2], Game(3));
	EXPECT_EQ(got[1], FakeNetDriver::Packet(PT_BASICKEEPALIVE, 0, 0, {9, 10}));
	EXPECT_TRUE(HasGoodChecksum(got[1]));
	EXPECT_EQ(proxy.Counts(Direction::ToServer).rewritten, 1u);
}

TEST(NetProxy, CarriesAnswersBackToTheClientWithTheirOwnFaults)
{
	UdpSocket client, server;
	UdpProxy proxy(server.port(), {}, FaultPlan{{Fault::Drop, Fault::Pass}});
	ASSERT_TRUE(client.SendTo(proxy.port(), Game(1)));
	// The client has to send first: the server learns from this datagram the address through which
	// its answers reach the client.
	const std::optional<Datagram> at = server.Receive(1000);
	ASSERT_TRUE(at);
	ASSERT_TRUE(server.SendTo(at->from, Game(2)));
	ASSERT_TRUE(server.SendTo(at->from, Game(3)));
	EXPECT_EQ(Arrivals(client, 1), std::vector<uint8_t>{3});
	EXPECT_EQ(proxy.Counts(Direction::ToClient).dropped, 1u);
}

// Two processes, each with its own transport over the socket driver: the child
// sends numbered reliable packets through a proxy that loses a tenth of the
// datagrams each way (and doubles and swaps some), the parent keeps each once.
class ThroughTheProxy : public TestWorld
{
protected:
	static constexpr int kPackets = 150;

	static void OpenDriver(std::vector<std::string> args)
	{
		args.insert(args.begin(), "quelvarine");
		ScopedArgs scoped(args);
		yrvo::test::Captured([] {
			D_CheckNetGame();
			I_NetOpenSocket();
		});
		netgame = true;
		// So many tics that neither side gives up on the other while the fast clock runs.
		connectiontimeout = 1u << 30;
	}
	// A tic of the fast clock: the transport's resends and acknowledgements.
	static void Tic()
	{
		g_time.time++;
		Net_AckTicker();
		usleep(500);
	}

	// Runs in the forked child and leaves only through _exit, so the test framework's copy in this
	// process never carries on. Status 0 means everything was acknowledged, 2 that no node could
	// be made, 3 that the tics ran out.
	[[noreturn]] static void RunClient(uint16_t proxyport)
	{
		// The fork inherited the parent's driver state, so it is reset before this process opens a
		// socket of its own.
		SOCK_ResetDriver();
		OpenDriver({"-bindaddr", "127.0.0.1"});
		const int32_t node = SOCK_NetMakeNodewPort("127.0.0.1", std::to_string(proxyport).c_str());
		if (node < 1)
			_exit(2);
		int sent = 0;
		// At 500 microseconds or more a tic this lasts at least 100 seconds, longer than the
		// parent's 60, so the parent's deadline normally comes first.
		for (int tic = 0; tic < 200000; tic++)
		{
			// Sends in bursts but stops at 32 free acknowledgement slots. A refused send leaves
			// the count alone, so the same number is tried again after the next tic.
			while (sent < kPackets && Net_GetFreeAcks(false) > 32)
			{
				netbuffer->packettype = PT_BASICKEEPALIVE;
				netbuffer->payload[0] = static_cast<uint8_t>(sent);
				netbuffer->payload[1] = static_cast<uint8_t>(sent >> 8);
				if (!HSendPacket(node, true, 0, 2))
					break;
				sent++;
			}
			while (HGetPacket())
				;
			// Having sent everything is not enough, since the last packets may still be lost: all
			// slots must be free again, meaning nothing awaits an acknowledgement.
			if (sent == kPackets && Net_GetFreeAcks(true) == MAXACKPACKETS)
				_exit(0);
			Tic();
		}
		_exit(3);
	}
};

TEST_F(ThroughTheProxy, TwoProcessesDeliverEveryReliablePacketAtATenthLoss)
{
	// Port 0 lets the system pick a free port, which SOCK_CurrentPort then gives to the proxy.
	OpenDriver({"-server", "-port", "0", "-bindaddr", "127.0.0.1"});
	FaultPlan lossy{{}, 10, 3, 3, 0, 20, 11};
	FaultPlan back = lossy;
	// Another seed, so the two directions do not draw the same run of faults.
	back.seed = 12;
	UdpProxy proxy(SOCK_CurrentPort(), lossy, back);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
		RunClient(proxy.port());

	// A multiset keeps repeats, so a packet delivered twice is noticed.
	std::multiset<int> got;
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	int status = 0;
	bool done = false;
	while (!done && std::chrono::steady_clock::now() < until)
	{
		while (HGetPacket())
			if (netbuffer->packettype == PT_BASICKEEPALIVE)
				got.insert(netbuffer->payload[0] | netbuffer->payload[1] << 8);
		Tic();
		// With WNOHANG the call returns 0 while the child still runs, so the parent keeps reading
		// and acknowledging until it exits.
		done = waitpid(child, &status, WNOHANG) == child;
	}
	// The child is killed and reaped before the assertions, as a failed one returns at once and
	// would leave it running.
	if (!done)
	{
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
	}
	ASSERT_TRUE(done) << "the sender never saw all its packets acknowledged";
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_EQ(got.size(), std::size_t{kPackets}) << "each packet once";
	for (int n = 0; n < kPackets; n++)
		EXPECT_EQ(got.count(n), 1u) << n;
	const ProxyCounts up = proxy.Counts(Direction::ToServer), down = proxy.Counts(Direction::ToClient);
	// Without a loss the run would prove nothing about resending.
	EXPECT_GT(up.dropped + down.dropped, 0u) << "the proxy lost datagrams";
	EXPECT_EQ(up.rejected + down.rejected, 0u);
}

} // namespace

} // namespace unity_net_netproxy_test
