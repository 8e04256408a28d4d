// A dedicated server seen from outside: a socket on 127.0.0.1 asks it for its
// information as a server browser does, and gets the two answers, a few a
// second, while the server goes on running its map.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "io/bytereader.h"
#include "net/d_net.h"
#include "net/d_packet.h"
#include "net/d_netcmd_info.h"
#include "net/d_serverinfo.h"
#include "net/d_netxcmd.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "test_args.h"

namespace unity_net_hosting_program_test
{

namespace
{
using namespace yrvo::netproxy;
using Clock = std::chrono::steady_clock;

// An information request as a browser sends it: an unreliable packet with
// the protocol version and the asker's clock, its checksum over the rest.
Bytes InfoRequest(uint32_t time)
{
	netpacket_t packet{};
	packet.packettype = PT_ASKINFO;
	packet.payload[0] = NETVERSION;
	std::memcpy(packet.payload + 1, &time, sizeof time);
	const int32_t length = static_cast<int32_t>(PACKETHEADERLENGTH + 5);
	const uint32_t sum = NetbufferChecksum(&packet, length);
	std::memcpy(packet.checksum, &sum, sizeof sum);
	const auto *bytes = reinterpret_cast<const uint8_t *>(&packet);
	return Bytes(bytes, bytes + length);
}

uint8_t TypeOf(const Datagram &d)
{
	return d.bytes.size() > 6 ? d.bytes[6] : 0xFF;
}

// The answers that come within the wait after the last one.
std::vector<Datagram> Answers(const UdpSocket &socket, int wait_ms)
{
	std::vector<Datagram> got;
	while (std::optional<Datagram> d = socket.Receive(wait_ms))
		got.push_back(*d);
	return got;
}

TEST(HostingProgram, ADedicatedServerAnswersInformationRequestsAFewASecond)
{
	TempDir home;
	const std::string port = std::to_string(UdpSocket().port()); // a port free a moment ago
	int output = -1;
	const pid_t pid = start_program({{"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port,
										 "-bindaddr", "127.0.0.1", "+advertise", "Off", "+wait 245", "+quit"},
										home.path().string(), ""},
		&output);
	ASSERT_GT(pid, 0);
	UdpSocket asker;
	const uint16_t server = static_cast<uint16_t>(std::stoi(port));

	// The server binds a moment after it starts: ask until it answers. A loaded machine's server may answer a request
	// after the next one went: each request answered brings its pair.
	std::vector<Datagram> first;
	for (const auto until = Clock::now() + std::chrono::seconds(8); first.empty() && Clock::now() < until;)
	{
		asker.SendTo(server, InfoRequest(0x01020304));
		first = Answers(asker, 500);
	}
	ASSERT_GE(first.size(), 2u) << "a server and a player information packet";
	EXPECT_EQ(first.size() % 2, 0u) << "a server and a player information packet for each request answered";
	for (const Datagram &d : first)
		EXPECT_TRUE(HasGoodChecksum(d.bytes));
	ASSERT_EQ(TypeOf(first[0]), PT_SERVERINFO);
	ASSERT_GE(first[0].bytes.size(), PACKETHEADERLENGTH + SERVERINFO_FIXEDLENGTH);
	const uint8_t *info = first[0].bytes.data() + PACKETHEADERLENGTH;
	EXPECT_EQ(info[0], 255);
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(info + 2)), "Quelvarine");
	EXPECT_EQ(info[18], NETVERSION);
	uint8_t revision[4];
	D_BuildRevisionBytes(revision);
	EXPECT_EQ(std::memcmp(info + 20, revision, 4), 0) << "the program's revision, " << D_BuildRevision();
	if (*D_BuildRevision())
	{
		EXPECT_NE(ByteReader(info + 20, 4).u32(), 0u);
	}
	EXPECT_EQ(info[24], 0) << "a dedicated server has no player";
	EXPECT_EQ(ByteReader(info + 55, 4).u32(), 0x01020304u) << "the asker's clock comes back";
	ASSERT_EQ(TypeOf(first[1]), PT_PLAYERINFO);
	ASSERT_EQ(first[1].bytes.size(), PACKETHEADERLENGTH + PLAYERINFO_LENGTH);
	const uint8_t *entries = first[1].bytes.data() + PACKETHEADERLENGTH;
	for (std::size_t i = 0; i < PLAYERINFO_ENTRIES; i++)
		EXPECT_EQ(entries[i * PLAYERINFO_ENTRYLENGTH], 255) << "the player list is empty: entry " << i;

	// A burst from one address gets a bounded share of answers.
	for (uint32_t i = 0; i < 40; i++)
		asker.SendTo(server, InfoRequest(i));
	const std::vector<Datagram> burst = Answers(asker, 300);
	EXPECT_GT(burst.size(), 0u);
	EXPECT_LE(burst.size(), 2 * 2 * INFOANSWERS_PER_SECOND) << "answers to a burst stay within the limit";

	const ProgramRun run = finish_program(pid, output);
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("Map is now \"MAP01"), std::string::npos) << "it keeps running its map\n" << run.output;
}

} // namespace

} // namespace unity_net_hosting_program_test
