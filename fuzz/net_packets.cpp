// Packets from the wire, through the transport and the packet handlers, as a
// server with one client on node 1 or as a client of a server on node 1.
// First byte: bit 0 this machine is a client, bit 1 every packet gets a good
// checksum. Then datagrams: u8 node (of 4), u16 length, the packet's bytes.
// Between datagrams the clock moves and the runner runs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/i_time.h"
#include "fixtures/archive_builder.h"
#include "fuzz_support.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "playsim/d_player.h"
#include "seed_main.h"
#include "state/g_state.h"

#ifndef YRVO_FUZZ_SEEDS

namespace
{
void StartRole(bool client)
{
	gamestate = GS_DEDICATEDSERVER;
	playeringame[0] = playeringame[1] = true;
	nodeingame[1] = true;
	g_time.time = 1000;
	if (client)
	{
		server = false;
		servernode = 1;
		consoleplayer = g_localplayers[0] = 1;
		addedtogame = true;
		return;
	}
	nodetoplayer[0][1] = 1;
	playernode[1] = 1;
	freezetimeout[1] = 1000 + connectiontimeout;
}

void EndRole()
{
	playeringame[0] = playeringame[1] = false;
	gamestate = GS_NULL;
	D_ResetNet();
	D_ResetTicRunner();
	D_ResetNetState();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	fuzz_use_instant_clock();
	{
		yrvo::test::FakeNetDriver wire;
		const bool sign = (data[0] & 2) != 0;
		StartRole((data[0] & 1) != 0);
		ByteReader in(data + 1, size - 1);
		while (in.left() >= 3)
		{
			const int32_t node = in.u8() % 4;
			const uint16_t length = static_cast<uint16_t>(in.u16() % (MAXPACKETLENGTH + 1));
			const uint8_t *bytes = in.take(length);
			if (!bytes)
				break;
			std::vector<uint8_t> packet(bytes, bytes + length);
			if (sign && packet.size() >= PACKETHEADERLENGTH)
				yrvo::test::FakeNetDriver::Sign(packet);
			wire.Deliver(node, std::move(packet));
			yrvo::test::FakeNetDriver::Advance(1);
			TryRunTics(1);
			wire.sent.clear();
		}
	}
	EndRole();
	return 0;
}

#else

namespace
{
using yrvo::test::FakeNetDriver;

// One datagram of the input: node, length, packet.
void Append(std::vector<uint8_t> &out, int32_t node, const std::vector<uint8_t> &packet)
{
	out.push_back(static_cast<uint8_t>(node));
	out.push_back(static_cast<uint8_t>(packet.size()));
	out.push_back(static_cast<uint8_t>(packet.size() >> 8));
	out.insert(out.end(), packet.begin(), packet.end());
}

std::vector<uint8_t> Encoded(uint8_t type, const std::vector<uint8_t> &payload, uint8_t ack = 0)
{
	return FakeNetDriver::Packet(type, ack, 0, payload);
}

std::vector<uint8_t> ClientCommand()
{
	clientcmd_t cmd{};
	cmd.cmds[0].forwardmove = 20;
	std::vector<uint8_t> payload(20);
	EncodeClientCmd(PT_CLIENTCMD, cmd, payload.data(), payload.size());
	return Encoded(PT_CLIENTCMD, payload);
}

std::vector<uint8_t> ServerTics()
{
	std::vector<uint8_t> payload(MAXPACKETPAYLOAD);
	ByteWriter out(payload.data(), payload.size());
	out.u8(0);
	out.u8(2);
	out.u8(2);
	for (int32_t i = 0; i < 4; i++)
		WriteTiccmd(out, ticcmd_t{});
	out.u8(1);
	out.u8(0);
	out.u16(2);
	out.u8(XD_KICK);
	out.u8(1);
	out.u8(0);
	payload.resize(out.pos());
	return Encoded(PT_SERVERTICS, payload);
}

std::vector<uint8_t> TextCommand()
{
	const uint8_t bytes[3] = {XD_KICK, 1, 9};
	std::vector<uint8_t> payload(5);
	EncodeTextCmd(bytes, 3, payload.data(), payload.size());
	return Encoded(PT_TEXTCMD, payload, 1);
}

std::vector<uint8_t> PingTable()
{
	std::vector<uint8_t> payload(PINGTABLE_SIZE);
	EncodePingTable(pingtable_t{}, payload.data(), payload.size());
	return Encoded(PT_PING, payload, 1);
}

void WriteSeeds(const std::filesystem::path &folder)
{
	std::vector<uint8_t> asserver = {2}, asclient = {3};
	Append(asserver, 1, ClientCommand());
	Append(asserver, 1, TextCommand());
	Append(asserver, 1, Encoded(PT_NOTHING, std::vector<uint8_t>(MAXACKTOSEND)));
	Append(asserver, 1, Encoded(PT_CLIENTQUIT, {}, 2));
	Append(asserver, 2, Encoded(PT_BASICKEEPALIVE, {}));
	Append(asclient, 1, ServerTics());
	Append(asclient, 1, PingTable());
	Append(asclient, 1, Encoded(PT_SERVERSHUTDOWN, {}, 2));
	yrvo::fixtures::WriteBytes((folder / "server").string(), asserver);
	yrvo::fixtures::WriteBytes((folder / "client").string(), asclient);
}
} // namespace

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
