// The STUN client: the Binding Request it sends, the answers it takes and the
// ones it refuses, against the fake driver and against the STUN double over
// 127.0.0.1; and the server program asking the double once at start.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/fake_net_driver.h"
#include "net/i_tcp.h"
#include "net/stun.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "support/test_world.h"
#include "test_args.h"

namespace unity_net_stun_test
{

namespace
{
using namespace yrvo::netproxy;
using yrvo::test::FakeNetDriver;

// Sends Binding Requests through STUN_bind and feeds answers back, checking which are accepted and
// which address the callback receives. Record is that callback and gathers addresses in answers,
// which is cleared before each test or case. The fake-driver tests hand bytes straight to
// STUN_got_response; the socket test lets SOCK_Get receive them from a double on the loopback
// address. The last test runs the whole program as a separate process and judges it by its output
// and by what the doubles received.
std::vector<uint32_t> answers;
void Record(uint32_t address)
{
	answers.push_back(address);
}

// The address is in network byte order, as inet_pton stores it, and is compared with the
// callback's value without swapping.
uint32_t Ip(const char *text)
{
	in_addr address{};
	inet_pton(AF_INET, text, &address);
	return address.s_addr;
}

class Stun : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		answers.clear();
		// Points every test at the loopback address, so that none of them asks a public server.
		CV_StealthSet(&cv_stunserver, "127.0.0.1");
	}
};

// What the client sends, under the fake driver that keeps it.
class StunOverFake : public Stun
{
protected:
	void SetUp() override
	{
		Stun::SetUp();
		// Lambdas without captures convert to the plain function pointers of the hooks, which is
		// why freed has to be static. The server's node is always 5, where Bind looks for the
		// request.
		I_NetMakeNodewPort = [](const char *, const char *) { return int32_t{5}; };
		I_NetFreeNodenum = [](int32_t node) { freed = node; };
		freed = -1;
	}
	Bytes Bind()
	{
		STUN_bind(Record);
		std::vector<yrvo::test::datagram_t> sent = wire.TakeSent(5);
		// Anything but exactly one datagram gives empty bytes, so a request sent twice fails the
		// size checks just as a missing one does.
		return sent.size() == 1 ? sent[0].bytes : Bytes{};
	}
	FakeNetDriver wire;
	static inline int32_t freed = -1;
};

TEST_F(StunOverFake, ABindingRequestIsTwentyBytesWithTheCookieAndAFreshId)
{
	const Bytes first = Bind();
	ASSERT_EQ(first.size(), 20u);
	// Type 0x0001 is a Binding Request, length 0 means no attributes, and 0x2112A442 is the magic
	// cookie. The 12 bytes left of the 20 are the transaction id, which has to differ from request
	// to request.
	EXPECT_EQ(Bytes(first.begin(), first.begin() + 8), (Bytes{0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42}));
	EXPECT_TRUE(IsBindingRequest(first));
	EXPECT_EQ(freed, 5) << "the server's node is closed again";
	const Bytes second = Bind();
	ASSERT_EQ(second.size(), 20u);
	EXPECT_NE(Bytes(first.begin() + 8, first.end()), Bytes(second.begin() + 8, second.end()));
}

TEST_F(StunOverFake, NothingIsSentWithoutAServer)
{
	// SetUp has named a server, so it has to be taken away again here.
	CV_StealthSet(&cv_stunserver, "");
	EXPECT_TRUE(Bind().empty());
	const Bytes answer = StunSuccessAnswer(Bytes(20, 0), Ip("203.0.113.7"), 1);
	EXPECT_FALSE(STUN_got_response(answer.data(), answer.size())) << "no callback is pending";
}

// Each answer to a fresh request: whether it is taken as an answer, and
// whether the callback hears of an address.
TEST_F(StunOverFake, AnswersTakenAndRefused)
{
	// The good answer is 32 bytes: a 20-byte header with length 12 at byte 3, then one attribute
	// with its length at byte 23 and its address family at byte 25. Thus a length of 16 would need
	// 36 bytes, and 14 is no multiple of 4. The last two flags differ when an answer matches the
	// request but yields no IPv4 address.
	const struct
	{
		const char *name;
		void (*change)(Bytes &);
		bool answer;
		bool heard;
	} cases[] = {
		{"good", [](Bytes &) {}, true, true},
		{"short", [](Bytes &a) { a.resize(29); }, false, false},
		{"wrong cookie", [](Bytes &a) { a[4] ^= 1; }, false, false},
		{"wrong id", [](Bytes &a) { a[19] ^= 1; }, false, false},
		{"top type bit", [](Bytes &a) { a[0] |= 0x80; }, false, false},
		{"second type bit", [](Bytes &a) { a[0] |= 0x40; }, false, false},
		{"length not whole words", [](Bytes &a) { a[3] = 14; }, false, false},
		{"length past the datagram", [](Bytes &a) { a[3] = 16; }, false, false},
		{"error response", [](Bytes &a) { a[1] = 0x11; }, true, false},
		{"attribute past the end", [](Bytes &a) { a[23] = 200; }, true, false},
		{"mapped address of IPv6", [](Bytes &a) { a[25] = 0x02; }, true, false},
		{"other attribute first",
			[](Bytes &a) {
				// The value is 3 bytes long but padded to 4, so the reader must step over 8 bytes
				// to find the address. The message length grows from 12 to 20 to match.
				const Bytes other = {0x80, 0x22, 0x00, 0x03, 'a', 'b', 'c', 0};
				a.insert(a.begin() + 20, other.begin(), other.end());
				a[3] = 20;
			},
			true, true},
	};
	for (const auto &c : cases)
	{
		// Drops a request still pending from the case before, so each case starts with its own
		// alone.
		STUN_Reset();
		answers.clear();
		const Bytes request = Bind();
		ASSERT_EQ(request.size(), 20u) << c.name;
		Bytes answer = StunSuccessAnswer(request, Ip("203.0.113.7"), 40000);
		c.change(answer);
		EXPECT_EQ(STUN_got_response(answer.data(), answer.size()), c.answer) << c.name;
		EXPECT_EQ(answers, c.heard ? std::vector<uint32_t>{Ip("203.0.113.7")} : std::vector<uint32_t>{}) << c.name;
		// A correct answer to the same request tells whether it is still pending. After "wrong id"
		// it is taken; after "error response" it is refused, although the callback heard nothing.
		const Bytes good = StunSuccessAnswer(request, Ip("203.0.113.7"), 40000);
		EXPECT_EQ(STUN_got_response(good.data(), good.size()), !c.answer)
			<< c.name << ": an answer empties the pending list, a refusal keeps it";
	}
}

// Over real sockets: the double answers the request, and the driver consumes the answer.
TEST_F(Stun, TheDoublesAnswerReachesTheCallbackThroughTheDriver)
{
	RecordingServer double_;
	// The answer is built from the request received, since it must carry the same transaction id
	// to be accepted.
	double_.SetAnswer([](const Datagram &request) {
		return IsBindingRequest(request.bytes) ? StunSuccessAnswer(request.bytes, Ip("198.51.100.4"), request.port)
											   : Bytes{};
	});
	CV_StealthSet(&cv_stunserver, ("127.0.0.1:" + std::to_string(double_.port())).c_str());
	// Port 0 lets the system choose a free port, and the loopback address keeps the socket on this
	// machine.
	ScopedArgs args{"quelvarine", "-server", "-port", "0", "-bindaddr", "127.0.0.1"};
	yrvo::test::Captured([] {
		D_CheckNetGame();
		I_NetOpenSocket();
	});
	STUN_bind(Record);
	// The answer arrives some time after the request, so the socket is polled; the deadline turns
	// a lost answer into a failed check instead of an endless loop.
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	while (answers.empty() && std::chrono::steady_clock::now() < until)
	{
		SOCK_Get();
		EXPECT_EQ(doomcom->remotenode, -1) << "the answer is not a node's datagram";
	}
	EXPECT_EQ(answers, std::vector<uint32_t>{Ip("198.51.100.4")});
	int32_t requests = 0;
	for (const Datagram &d : double_.Received())
		requests += IsBindingRequest(d.bytes);
	EXPECT_EQ(requests, 1);
	// The STUN server needed a node for sending; none may stay in use once the answer has been
	// consumed.
	for (int32_t node = 1; node < MAXNETNODES; node++)
		EXPECT_EQ(SOCK_GetNodeAddress(node), nullptr) << node;
}

// The dedicated server binds the address it is given, lists its nodes, asks
// the STUN double once for its public address and registers with the
// rendezvous double.
TEST(StunProgram, ADedicatedServerBindsListsItsNodesAndAsksItsServers)
{
	TempDir home;
	RecordingServer double_, rendezvous;
	// The temporary socket closes at the end of this statement, which leaves its port for the
	// program to bind.
	const std::string port = std::to_string(UdpSocket().port()); // a port free a moment ago
	// The "+" commands run in order: both servers are set first, and "+wait 20" holds back the
	// node listing and the quit so that the program runs for a while.
	const ProgramRun run = run_program(
		{{"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port, "-bindaddr", "127.0.0.1",
			 "+stunserver", "127.0.0.1:" + std::to_string(double_.port()), "+holepunchserver",
			 "127.0.0.1:" + std::to_string(rendezvous.port()), "+wait 20", "+numnodes", "+quit"},
			home.path().string(), ""});
	// The exit status means something only if the program ended by itself and not by a signal, so
	// this is asserted first.
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("Binding to 127.0.0.1:" + port + "\n"), std::string::npos) << run.output;
	EXPECT_EQ(run.output.find("Binding failed"), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("Connected: 0\nIngame:    0\n"), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("I_ShutdownTcpDriver: shut down"), std::string::npos) << run.output;
	int32_t requests = 0;
	for (const Datagram &d : double_.Received())
		requests += IsBindingRequest(d.bytes);
	EXPECT_EQ(requests, 1);
	// Asserted because the next line reads the first datagram, which would be out of bounds in an
	// empty list.
	ASSERT_FALSE(rendezvous.Received().empty()) << "the server registers at once";
	EXPECT_EQ(rendezvous.Received()[0].bytes, (Bytes{0x11, 0xEB, 0x52, 0x00}));
}

} // namespace

} // namespace unity_net_stun_test
