// A dedicated server's network work per tic with sixteen clients against its
// simulation of the same tic: the server runs the base data's MAP01 for Race
// with sixteen karts, each played by a client double on a socket of its own on
// 127.0.0.1 (guests, joined straight into their slots). Every tic each double
// takes the server tics it was sent and answers with its command, the tic it
// lacks, the last acknowledgement and the consistency value of its tic; then
// the server runs one tic through the tic runner. The manual time is the
// runner's work less the game tic (intake of the sixteen commands, making the
// tic, sending sixteen server-tics packets, acknowledgements and pings); the
// game tic is timed inside the same call and reported beside it (target: the
// network work within 0.4 times the simulation).
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>

#include "console/m_argv.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "net/base_race.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_packet.h"
#include "net/loopback_driver.h"
#include "state/g_state.h"

namespace
{
constexpr int32_t kClients = 16;

// One client on its own socket: what it has received and what it answers.
struct ClientDouble
{
	int socket = -1;
	uint16_t port = 0;
	uint32_t needed = 0; // the first tic it lacks
	uint8_t ackreturn = 0;
	int32_t slot = 0;
	uint32_t dropped = 0; // server tics that did not start at the needed tic

	void Send(uint8_t type, const uint8_t *payload, std::size_t length) const
	{
		netpacket_t packet{};
		packet.ackreturn = ackreturn;
		packet.packettype = type;
		std::memcpy(packet.payload, payload, length);
		const auto total = static_cast<int32_t>(PACKETHEADERLENGTH + length);
		const uint32_t sum = NetbufferChecksum(&packet, total);
		for (int i = 0; i < 4; i++)
			packet.checksum[i] = static_cast<uint8_t>(sum >> (8 * i));
		const sockaddr_in server = To(SOCK_CurrentPort());
		sendto(socket, &packet, static_cast<std::size_t>(total), 0, reinterpret_cast<const sockaddr *>(&server),
			sizeof server);
	}

	// The command of this tic: throttle held, the steering swinging.
	void SendCommand() const
	{
		clientcmd_t cmd{};
		cmd.client_tic = static_cast<uint8_t>(needed);
		cmd.resendfrom = static_cast<uint8_t>(needed);
		// The double runs in the server's process: the server's value for the tic is the one an honest client has.
		cmd.consistancy = consistancy[needed % BACKUPTICS];
		cmd.cmds[0].forwardmove = 50;
		cmd.cmds[0].buttons = BT_ACCELERATE;
		cmd.cmds[0].turning = static_cast<int16_t>((needed * 97 + static_cast<uint32_t>(slot) * 131) % 1601 - 800);
		cmd.cmds[0].flags = TCF_ARRIVED;
		uint8_t payload[64];
		const uint8_t type = ClientCmdType(1, false);
		Send(type, payload, EncodeClientCmd(type, cmd, payload, sizeof payload));
	}

	void Receive()
	{
		netpacket_t packet;
		ssize_t got;
		while ((got = recv(socket, &packet, sizeof packet, 0)) >= PACKETHEADERLENGTH)
		{
			if (packet.ack)
				ackreturn = packet.ack;
			if (packet.packettype != PT_SERVERTICS)
				continue;
			const ServerTicsReader tics(packet.payload, static_cast<std::size_t>(got - PACKETHEADERLENGTH));
			if (!tics.ok())
				continue;
			const uint32_t start = ExpandTics(tics.header().firsttic, needed);
			const uint32_t end = start + tics.header().numtics;
			if (start <= needed && needed < end)
				needed = end;
			else
				dropped++;
		}
	}
};

std::array<ClientDouble, kClients> clients;

// The engine as a dedicated server of a network game on 127.0.0.1, a free port.
void StartServer()
{
	uint16_t port = 0;
	close(LoopbackSocket(&port)); // free a moment ago
	static std::string portname = std::to_string(port);
	static char program[] = "bench", bindaddr[] = "-bindaddr", loopback[] = "127.0.0.1", portoption[] = "-port";
	static char *args[] = {program, bindaddr, loopback, portoption, portname.data(), nullptr};
	myargc = 5;
	myargv = args;
	dedicated = true;
	D_CheckNetGame();
	SV_SpawnServer();
}

// Each double sends a first command, which gives it the next node, and is
// put into its slot as a joined player's node is.
void ConnectClients()
{
	for (int32_t slot = 0; slot < kClients; slot++)
	{
		ClientDouble &client = clients[slot];
		client.socket = LoopbackSocket(&client.port);
		client.slot = slot;
		client.needed = gametic;
		client.SendCommand();
		GetPackets();
		const auto node = static_cast<int32_t>(slot + 1);
		nodeingame[node] = true;
		playerpernode[node] = 1;
		nodetoplayer[0][node] = static_cast<int8_t>(slot);
		playernode[slot] = static_cast<uint8_t>(node);
		nettics[node] = supposedtics[node] = gametic;
		freezetimeout[node] = I_GetTime() + connectiontimeout;
	}
}

bool StartOnce()
{
	static const bool started = [] {
		StartEngineQuietly();
		StartServer();
		if (!StartBaseRace(kClients))
			return false;
		ConnectClients();
		return SOCK_CurrentPort() != 0;
	}();
	return started;
}

void BM_ServerTicWithSixteenClients(benchmark::State &state)
{
	if (!StartOnce())
	{
		state.SkipWithError("the server did not start its race");
		return;
	}
	const double perSecond = static_cast<double>(I_GetPrecisePrecision());
	double network = 0, simulation = 0, doubles = 0;
	for (auto _ : state)
	{
		const uint64_t before = I_GetPreciseTime();
		for (ClientDouble &client : clients)
		{
			client.Receive();
			client.SendCommand();
		}
		const uint64_t start = I_GetPreciseTime();
		doubles += static_cast<double>(start - before) / perSecond;
		g_time.time++;
		TryRunTics(1);
		const uint64_t took = I_GetPreciseTime() - start;
		const double tic = static_cast<double>(ps_prevtictime) / perSecond;
		const double work = static_cast<double>(took - ps_prevtictime) / perSecond;
		network += work;
		simulation += tic;
		state.SetIterationTime(work);
	}
	uint32_t ingame = 0, dropped = 0;
	for (const ClientDouble &client : clients)
	{
		ingame += nodeingame[playernode[client.slot]];
		dropped += client.dropped;
	}
	if (gamestate != GS_LEVEL || ingame != kClients)
		state.SkipWithError("a client left the game or the level ended");
	const auto iterations = static_cast<double>(state.iterations());
	state.counters["network_us"] = network / iterations * 1e6;
	state.counters["g_ticker_us"] = simulation / iterations * 1e6;
	state.counters["ratio"] = network / simulation;
	// The doubles' own socket calls (sixteen sends, the reads), the floor any server's sixteen sends stand on.
	state.counters["doubles_us"] = doubles / iterations * 1e6;
	state.counters["late_packets"] = dropped;
}
// A race of about a minute: the level's start runs inside it, as a server's first minute does.
BENCHMARK(BM_ServerTicWithSixteenClients)->Name("LockstepServer/sixteen_clients")->UseManualTime()->Iterations(2000);
} // namespace
