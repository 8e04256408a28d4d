// The UDP socket driver on 127.0.0.1 and ::1: sources mapped to nodes, the
// node table's limits, addresses, start-up roles, hole punching through the
// rendezvous double, and send errors inside a network namespace of its own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "net/i_tcp.h"
#include "netproxy/netproxy.h"
#include "support/test_world.h"
#include "test_args.h"

namespace unity_net_i_tcp_test
{

namespace
{
using yrvo::netproxy::Bytes;
using yrvo::netproxy::Datagram;
using yrvo::netproxy::RecordingServer;
using yrvo::netproxy::UdpSocket;
using yrvo::test::FakeNetDriver;

// The driver started from a command line and its sockets opened.
class SocketDriver : public TestWorld
{
protected:
	void Start(std::vector<std::string> args)
	{
		args.insert(args.begin(), "quelvarine");
		args_ = std::make_unique<ScopedArgs>(std::move(args));
		log = yrvo::test::Captured([&] {
			D_CheckNetGame();
			opened_ = I_NetOpenSocket && I_NetOpenSocket();
		});
		ASSERT_TRUE(opened_) << log;
		netgame = true;
	}
	void StartServer() { Start({"-server", "-port", "0", "-bindaddr", "127.0.0.1"}); }

	// The next datagram the driver hands up, waiting a little for it.
	static std::optional<Bytes> Get(int32_t *node)
	{
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		do
		{
			SOCK_Get();
			if (doomcom->remotenode >= 0)
			{
				*node = doomcom->remotenode;
				const auto *bytes = reinterpret_cast<const uint8_t *>(&doomcom->data);
				return Bytes(bytes, bytes + doomcom->datalength);
			}
			usleep(1000);
		} while (std::chrono::steady_clock::now() < until);
		return std::nullopt;
	}
	// Whatever the driver hands up within a short while, for datagrams that must not arrive.
	static int32_t Drain(int wait_ms = 100)
	{
		const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
		int32_t delivered = 0;
		while (std::chrono::steady_clock::now() < until)
		{
			SOCK_Get();
			delivered += doomcom->remotenode >= 0;
			usleep(1000);
		}
		return delivered;
	}
	static void Send(int32_t node, const Bytes &bytes)
	{
		std::memcpy(&doomcom->data, bytes.data(), bytes.size());
		doomcom->datalength = static_cast<int16_t>(bytes.size());
		doomcom->remotenode = static_cast<int16_t>(node);
		SOCK_Send();
	}

private:
	std::unique_ptr<ScopedArgs> args_;
	bool opened_ = false;
};

TEST_F(SocketDriver, BindsTheGivenAddressOnTheServerPortAndSaysSo)
{
	StartServer();
	EXPECT_TRUE(server);
	EXPECT_NE(SOCK_CurrentPort(), 0);
	EXPECT_NE(log.find("Binding to 127.0.0.1"), std::string::npos) << log;
	EXPECT_NE(log.find("Network system buffer: "), std::string::npos) << log;
	EXPECT_EQ(packetheaderlength, UDP_HEADER_OVERHEAD);
	EXPECT_STREQ(SOCK_GetNodeAddress(0), "self");
	EXPECT_EQ(SOCK_GetNodeAddress(1), nullptr);
}

struct familycase_t
{
	const char *name;
	int family;
	std::vector<std::string> args;
};

class SocketDriverFamilies : public SocketDriver, public ::testing::WithParamInterface<familycase_t>
{
};

// Each source keeps its node, answers go back to the source, and a new port of
// a known host is a new node.
TEST_P(SocketDriverFamilies, EachSourceIsANodeAndAnswersReachIt)
{
	UdpSocket a(GetParam().family), b(GetParam().family);
	if (a.fd() < 0 || b.fd() < 0)
		GTEST_SKIP() << "no loopback address for " << GetParam().name;
	Start(GetParam().args);
	const uint16_t port = SOCK_CurrentPort();
	int32_t node = -1;
	ASSERT_TRUE(a.SendTo(port, {1, 2, 3}));
	ASSERT_EQ(Get(&node), (Bytes{1, 2, 3}));
	EXPECT_EQ(node, 1);
	ASSERT_TRUE(b.SendTo(port, {4}));
	ASSERT_EQ(Get(&node), Bytes{4});
	EXPECT_EQ(node, 2);
	ASSERT_TRUE(a.SendTo(port, {5}));
	ASSERT_EQ(Get(&node), Bytes{5});
	EXPECT_EQ(node, 1);

	Send(2, {9, 8});
	const std::optional<Datagram> answer = b.Receive(2000);
	ASSERT_TRUE(answer);
	EXPECT_EQ(answer->bytes, (Bytes{9, 8}));
	EXPECT_FALSE(a.Receive(50));
	EXPECT_EQ(SOCK_GetNodeAddressInt(1) != 0, GetParam().family == AF_INET) << "only IPv4 nodes have a number";
	EXPECT_EQ(SOCK_GetNodeAddressInt(3), 0u) << "a node without an address answers 0";
}

INSTANTIATE_TEST_SUITE_P(Loopback, SocketDriverFamilies,
	::testing::Values(familycase_t{"IPv4", AF_INET, {"-server", "-port", "0", "-bindaddr", "127.0.0.1"}},
		familycase_t{"IPv6", AF_INET6,
			{"-server", "-port", "0", "-bindaddr", "127.0.0.1", "-ipv6", "-bindaddr6", "::1"}}),
	[](const auto &info) { return std::string(info.param.name); });

// 126 sources fill the table and the next is dropped; during a game a new
// source first frees the nodes that are neither in the game nor joining it.
TEST_F(SocketDriver, TheTableHolds126SourcesAndAGameReleasesStaleOnes)
{
	StartServer();
	const uint16_t port = SOCK_CurrentPort();
	std::vector<std::unique_ptr<UdpSocket>> peers;
	for (int32_t i = 0; i < MAXNETNODES; i++)
		peers.push_back(std::make_unique<UdpSocket>());
	for (int32_t i = 0; i < MAXNETNODES - 1; i++)
	{
		int32_t node = -1;
		ASSERT_TRUE(peers[i]->SendTo(port, {static_cast<uint8_t>(i)}));
		ASSERT_TRUE(Get(&node)) << i;
		ASSERT_EQ(node, i + 1);
	}
	ASSERT_TRUE(peers.back()->SendTo(port, {200}));
	EXPECT_EQ(Drain(), 0) << "the 127th source has no node";
	ASSERT_TRUE(peers[8]->SendTo(port, FakeNetDriver::Packet(PT_BASICKEEPALIVE, 1, 0, {0})));
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	while (!HGetPacket() && std::chrono::steady_clock::now() < until)
		usleep(1000);
	ASSERT_TRUE(Net_IsNodeOpen(9));

	serverrunning = true; // a game is being played
	for (int32_t node = 1; node < MAXNETNODES; node++)
		nodeingame[node] = node != 7 && node != 9;
	int32_t node = -1;
	ASSERT_TRUE(peers.back()->SendTo(port, {201}));
	ASSERT_EQ(Get(&node), Bytes{201});
	EXPECT_EQ(node, 7) << "the lowest released node";
	EXPECT_EQ(SOCK_GetNodeAddress(9), nullptr) << "every stale node is released";
	EXPECT_FALSE(Net_IsNodeOpen(9)) << "and its transport state with it";
	EXPECT_NE(SOCK_GetNodeAddress(8), nullptr) << "nodes in the game stay";
}

// A node that sent its keys is joining: a second source arriving during the
// game must leave it its node and the challenge it is signing.
TEST_F(SocketDriver, AJoiningNodeKeepsItsChallengeWhenAnotherSourceArrives)
{
	StartServer();
	serverrunning = true;
	const uint16_t port = SOCK_CurrentPort();
	UdpSocket joiner, other;
	ASSERT_TRUE(joiner.SendTo(port, FakeNetDriver::Packet(PT_CLIENTKEY, 0, 0, Bytes(128, 7))));
	std::optional<Datagram> challenge;
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	while (!challenge && std::chrono::steady_clock::now() < until)
	{
		GetPackets();
		challenge = joiner.Receive(1);
	}
	ASSERT_TRUE(challenge);
	ASSERT_EQ(challenge->bytes.size(), PACKETHEADERLENGTH + 64u);
	ASSERT_EQ(challenge->bytes[6], PT_SERVERCHALLENGE);

	int32_t node = -1;
	ASSERT_TRUE(other.SendTo(port, {1}));
	ASSERT_EQ(Get(&node), Bytes{1});
	EXPECT_EQ(node, 2) << "the joiner's node is not free";
	ASSERT_NE(SOCK_GetNodeAddress(1), nullptr);
	EXPECT_TRUE(std::equal(challenge->bytes.begin() + PACKETHEADERLENGTH, challenge->bytes.end(), lastSentChallenge[1]))
		<< "the challenge checked at the join is the one sent";
}

TEST(SocketAddresses, ExternalAddresses)
{
	const struct
	{
		const char *address;
		bool external;
	} cases[] = {
		{"255.255.255.255", false},
		{"0.1.2.3", false},
		{"10.0.0.1", false},
		{"127.0.0.1", false},
		{"192.168.1.1", false},
		{"172.16.0.1", false},
		{"172.31.255.255", false},
		{"172.15.0.1", true},
		{"172.32.0.1", true},
		{"169.254.0.1", true},
		{"192.169.0.1", true},
		{"203.0.113.9", true},
	};
	for (const auto &c : cases)
	{
		in_addr address{};
		ASSERT_EQ(inet_pton(AF_INET, c.address, &address), 1);
		EXPECT_EQ(SOCK_IsExternalAddress(&address), c.external) << c.address;
	}
}

mysockaddr_t Address(const char *text, uint16_t port)
{
	mysockaddr_t address{};
	if (std::strchr(text, ':'))
	{
		address.ip6.sin6_family = AF_INET6;
		address.ip6.sin6_port = htons(port);
		inet_pton(AF_INET6, text, &address.ip6.sin6_addr);
	}
	else
	{
		address.ip4.sin_family = AF_INET;
		address.ip4.sin_port = htons(port);
		inet_pton(AF_INET, text, &address.ip4.sin_addr);
	}
	return address;
}

TEST(SocketAddresses, CompareByMaskAndPort)
{
	const struct
	{
		const char *a;
		uint16_t aport;
		const char *b;
		uint16_t bport;
		uint8_t mask;
		bool same;
	} cases[] = {
		{"10.1.2.3", 5029, "10.1.2.3", 5029, 0, true},
		{"10.1.2.3", 5029, "10.1.2.4", 5029, 0, false}, // 0 compares all 32 bits
		{"10.1.2.3", 5029, "10.1.2.4", 5029, 32, false},
		{"10.1.2.3", 5029, "10.1.2.2", 5029, 31, true},
		{"10.1.2.3", 5029, "10.1.2.4", 5029, 31, false},
		{"10.1.2.3", 5029, "127.0.0.1", 5029, 1, true},
		{"10.1.2.3", 5029, "200.0.0.1", 5029, 1, false},
		{"10.1.2.3", 5029, "10.1.2.3", 5030, 0, false},
		{"10.1.2.3", 5029, "10.1.2.3", 0, 0, true}, // b without a port matches any
		{"10.1.2.3", 0, "10.1.2.3", 5029, 0, false},
		{"::1", 5029, "::1", 5029, 8, true}, // IPv6 compares all 16 bytes, whatever the mask
		{"::1", 5029, "::2", 5029, 8, false},
		{"::1", 5029, "127.0.0.1", 5029, 0, false},
	};
	for (const auto &c : cases)
	{
		const mysockaddr_t a = Address(c.a, c.aport), b = Address(c.b, c.bport);
		EXPECT_EQ(SOCK_cmpaddr(&a, &b, c.mask), c.same)
			<< c.a << ":" << c.aport << " " << c.b << ":" << c.bport << " mask " << int{c.mask};
	}
	const mysockaddr_t v6 = Address("::1", 5029), v4 = Address("10.1.2.3", 0);
	EXPECT_STREQ(SOCK_AddrToStr(&v6), "[::1]:5029");
	EXPECT_STREQ(SOCK_AddrToStr(&v4), "10.1.2.3");
	const mysockaddr_t none{};
	EXPECT_STREQ(SOCK_AddrToStr(&none), "No address");
}

TEST(SocketAddresses, HostAndPortSplit)
{
	const struct
	{
		const char *text, *host, *port;
		bool hasport;
	} cases[] = {
		{"relay.example", "relay.example", "", false},
		{"relay.example:7000", "relay.example", "7000", true},
		{"relay.example:", "relay.example", "", true},
		{"127.0.0.1:5029", "127.0.0.1", "5029", true},
		{"[::1]:5029", "::1", "5029", true},
		{"[::1]", "::1", "", false},
		{"::1", "::1", "", false}, // a bare IPv6 literal is all host
		{"fe80::1:2", "fe80::1:2", "", false},
		{"", "", "", false},
	};
	for (const auto &c : cases)
	{
		const hostport_t split = SOCK_SplitHostPort(c.text);
		EXPECT_EQ(split.host, c.host) << c.text;
		EXPECT_EQ(split.port, c.port) << c.text;
		EXPECT_EQ(split.hasport, c.hasport) << c.text;
	}
}

// The roles of the command line: a server hosts; a start-up address joins
// through the console, and one that could smuggle a command is refused.
TEST_F(SocketDriver, StartUpAddressesBecomeAConnectLineOnlyWhenPlain)
{
	const struct
	{
		std::vector<std::string> args;
		const char *queued; // null: nothing queued
		int32_t packetlimit;
		bool refused;
	} cases[] = {
		{{"-connect", "127.0.0.1:5029"}, "connect \"127.0.0.1:5029\"\n", 1024, false},
		{{"quelvarine://[::1]:5029/"}, "connect \"[::1]:5029\"\n", 1024, false},
		{{"-connect"}, "connect any\n", MAXPACKETLENGTH, false},
		{{"-connect", "1.2.3.4\";quit;\""}, nullptr, MAXPACKETLENGTH, true},
		{{"quelvarine://a b"}, nullptr, MAXPACKETLENGTH, true},
		{{}, nullptr, MAXPACKETLENGTH, false},
	};
	for (const auto &c : cases)
	{
		std::vector<std::string> args = c.args;
		args.insert(args.begin(), "quelvarine");
		ScopedArgs scoped(args);
		COM_BufClear();
		std::string said = yrvo::test::Captured([&] { D_CheckNetGame(); });
		EXPECT_FALSE(netgame);
		const std::size_t queued = COM_BufSize();
		COM_BufClear();
		if (c.queued)
			COM_BufAddText(c.queued);
		EXPECT_EQ(queued, COM_BufSize()) << args.back();
		EXPECT_EQ(hardware_MAXPACKETLENGTH, c.packetlimit) << args.back();
		EXPECT_EQ(said.find("refused") != std::string::npos, c.refused) << said;
		EXPECT_EQ(I_NetOpenSocket, SOCK_OpenSocket) << "every role can open the sockets later";
		COM_BufClear();
	}
}

TEST_F(SocketDriver, AServerHostsWithTheHostingLimits)
{
	dedicated = true;
	Start({"-port", "0", "-bindaddr", "127.0.0.1"});
	dedicated = false;
	EXPECT_TRUE(server);
	EXPECT_EQ(doomcom->numnodes, 0) << "a dedicated server has no node of its own";
	EXPECT_EQ(net_bandwidth, 16000);
	EXPECT_EQ(hardware_MAXPACKETLENGTH, 1024);
}

// The rendezvous double gets the registration and the request; it alone can
// aim this machine's datagrams.
TEST_F(SocketDriver, HolePunchingGoesThroughTheRendezvousServerOnly)
{
	RecordingServer rendezvous;
	UdpSocket peer, target, forger;
	CV_StealthSet(&cv_rendezvousserver, ("127.0.0.1:" + std::to_string(rendezvous.port())).c_str());
	StartServer();
	const uint16_t port = SOCK_CurrentPort();

	SOCK_RegisterHolePunch();
	ASSERT_TRUE(rendezvous.WaitFor(1, 2000));
	EXPECT_EQ(rendezvous.Received()[0].bytes, (Bytes{0x11, 0xEB, 0x52, 0x00}));

	int32_t node = -1;
	ASSERT_TRUE(peer.SendTo(port, {1}));
	ASSERT_TRUE(Get(&node));
	SOCK_RequestHolePunch(node);
	ASSERT_TRUE(rendezvous.WaitFor(2, 2000));
	const Bytes request = rendezvous.Received()[1].bytes;
	ASSERT_EQ(request.size(), 10u);
	EXPECT_EQ(Bytes(request.begin(), request.begin() + 8), (Bytes{0x11, 0xEB, 0x52, 0x00, 127, 0, 0, 1}));
	EXPECT_EQ(request[8] << 8 | request[9], peer.port());

	Bytes punch = {0x11, 0xEB, 0x52, 0x00, 127, 0, 0, 1, static_cast<uint8_t>(target.port() >> 8),
		static_cast<uint8_t>(target.port())};
	ASSERT_TRUE(forger.SendTo(port, punch));
	EXPECT_EQ(Drain(), 0);
	EXPECT_FALSE(target.Receive(50)) << "a punch request from another port is ignored";

	ASSERT_TRUE(rendezvous.SendTo(port, punch));
	EXPECT_EQ(Drain(), 0) << "a punch request is consumed";
	const std::optional<Datagram> opened = target.Receive(2000);
	ASSERT_TRUE(opened);
	EXPECT_TRUE(opened->bytes.empty());

	punch[0] = 0x12;
	ASSERT_TRUE(rendezvous.SendTo(port, punch));
	ASSERT_EQ(Get(&node), punch) << "without the magic it is an ordinary datagram";
}

// The descriptor of the driver's socket bound to the port on 127.0.0.1.
int DriverSocket(uint16_t port)
{
	for (int fd = 3; fd < 1024; fd++)
	{
		sockaddr_in bound{};
		socklen_t length = sizeof bound;
		if (getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length) == 0 && bound.sin_family == AF_INET &&
			ntohs(bound.sin_port) == port && bound.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
			return fd;
	}
	return -1;
}

// A socket that breaks under the driver ends the network game once, with a
// message; the sends after it go nowhere and say nothing more.
TEST_F(SocketDriver, ABrokenSocketEndsTheNetworkGameOnce)
{
	static int32_t lost;
	lost = 0;
	const auto installed = nettransporthooks.connection_lost;
	nettransporthooks.connection_lost = [] { lost++; };
	StartServer();
	UdpSocket peer;
	const int32_t node = SOCK_NetMakeNodewPort("127.0.0.1", std::to_string(peer.port()).c_str());
	ASSERT_GE(node, 1);
	const int fd = DriverSocket(SOCK_CurrentPort());
	ASSERT_GE(fd, 0);
	close(fd);
	const std::string said = yrvo::test::Captured([&] {
		Send(node, {1});
		Send(node, {2});
	});
	nettransporthooks.connection_lost = installed;
	EXPECT_EQ(lost, 1);
	EXPECT_NE(said.find("SOCK_Send, error sending to node " + std::to_string(node)), std::string::npos) << said;
	EXPECT_EQ(said.find("error sending", said.find("error sending") + 1), std::string::npos) << said;
	EXPECT_FALSE(SOCK_CanSend());
}

// Interface requests inside the test's own network namespace.
bool InterfaceUp(const char *name, bool up)
{
	const int s = socket(AF_INET, SOCK_DGRAM, 0);
	ifreq request{};
	std::strcpy(request.ifr_name, name);
	bool done = ioctl(s, SIOCGIFFLAGS, &request) == 0;
	request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
	done = done && ioctl(s, SIOCSIFFLAGS, &request) == 0;
	close(s);
	return done;
}

bool AddLoopbackAlias(const char *name, const char *address, const char *netmask)
{
	const int s = socket(AF_INET, SOCK_DGRAM, 0);
	ifreq request{};
	std::strcpy(request.ifr_name, name);
	auto *in = reinterpret_cast<sockaddr_in *>(&request.ifr_addr);
	in->sin_family = AF_INET;
	inet_pton(AF_INET, address, &in->sin_addr);
	bool done = ioctl(s, SIOCSIFADDR, &request) == 0;
	inet_pton(AF_INET, netmask, &in->sin_addr);
	done = done && ioctl(s, SIOCSIFNETMASK, &request) == 0;
	close(s);
	return done;
}

// Broadcasts to 255.255.255.255 go over the loopback interface.
bool RouteBroadcastToLoopback()
{
	const int s = socket(AF_INET, SOCK_DGRAM, 0);
	rtentry route{};
	auto *destination = reinterpret_cast<sockaddr_in *>(&route.rt_dst);
	auto *mask = reinterpret_cast<sockaddr_in *>(&route.rt_genmask);
	destination->sin_family = mask->sin_family = AF_INET;
	destination->sin_addr.s_addr = mask->sin_addr.s_addr = INADDR_BROADCAST;
	route.rt_flags = RTF_UP | RTF_HOST;
	char device[] = "lo";
	route.rt_dev = device;
	const bool done = ioctl(s, SIOCADDRT, &route) == 0;
	close(s);
	return done;
}

// A socket on every address of the game port, as a LAN server listens.
int LanListener()
{
	const int s = socket(AF_INET, SOCK_DGRAM, 0);
	const int on = 1;
	setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
	setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
	sockaddr_in any{};
	any.sin_family = AF_INET;
	any.sin_port = htons(5029);
	if (bind(s, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0)
		return -1;
	timeval wait{2, 0};
	setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
	return s;
}

// The broadcast node reaches a listener on the game port, inside a network
// namespace of the test's own whose broadcasts stay on its loopback interface.
TEST_F(SocketDriver, TheBroadcastNodeReachesTheGamePortOnTheLan)
{
	int status = 0;
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0 || !InterfaceUp("lo", true) || !RouteBroadcastToLoopback())
			_exit(77);
		const int listener = LanListener();
		if (listener < 0)
			_exit(2);
		Start({"-bindaddr", "127.0.0.1"});
		Send(BROADCASTADDR, {7, 7, 7});
		uint8_t got[16];
		_exit(recv(listener, got, sizeof got, 0) == 3 && got[0] == 7 ? 0 : 3);
	}
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == 77)
		GTEST_SKIP() << "no network namespace for this user";
	EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no listener, 3: nothing heard";
}

// In a network namespace of its own (only a loopback interface, so nothing can
// leave the machine), a node is made toward a network that is then taken away:
// every send fails, is told once, and the driver goes on.
TEST_F(SocketDriver, AnUnreachableNodeIsWarnedAboutOnceAndTheGameGoesOn)
{
	int status = 0;
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0 || !InterfaceUp("lo", true) ||
			!AddLoopbackAlias("lo:1", "10.0.0.5", "255.0.0.0"))
			_exit(77);
		Start({"-server", "-port", "0", "-bindaddr", "0.0.0.0"});
		const int32_t node = SOCK_NetMakeNodewPort("10.0.0.1", "5029");
		if (node < 1)
			_exit(2);
		if (!InterfaceUp("lo:1", false))
			_exit(77);
		const std::string said = yrvo::test::Captured([&] {
			Send(node, {1, 2, 3});
			Send(node, {4, 5, 6});
		});
		std::size_t warnings = 0;
		for (std::size_t at = said.find("Cannot send to node"); at != std::string::npos;
			 at = said.find("Cannot send to node", at + 1))
			warnings++;
		if (warnings != 1)
			_exit(3);
		_exit(SOCK_CanSend() && SOCK_GetNodeAddress(node) ? 0 : 4);
	}
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == 77)
		GTEST_SKIP() << "no network namespace for this user";
	EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no node, 3: not warned once, 4: the driver stopped";
}

} // namespace

} // namespace unity_net_i_tcp_test
