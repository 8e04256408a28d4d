// The socket driver beside bare sockets: a round trip of SOCK_Send and
// SOCK_Get with a peer over 127.0.0.1 against sendto and recvfrom between two
// plain sockets of the same kind (target: within 1.5 times); and matching a
// source among 126 known nodes against a linear memcmp scan of the same
// addresses (target: within 2 times).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "net/d_net.h"
#include "net/i_tcp.h"
#include "net/loopback_driver.h"

namespace
{
constexpr int kPayload = 96;

void Receive(int s, uint8_t *buffer)
{
	while (recv(s, buffer, MAXPACKETLENGTH, 0) < 0)
		;
}

void BM_RoundTripReference(benchmark::State &state)
{
	uint16_t aport, bport;
	const int a = LoopbackSocket(&aport), b = LoopbackSocket(&bport);
	const sockaddr_in toa = To(aport), tob = To(bport);
	uint8_t bytes[MAXPACKETLENGTH] = {}, buffer[MAXPACKETLENGTH];
	for (auto _ : state)
	{
		sendto(a, bytes, kPayload, 0, reinterpret_cast<const sockaddr *>(&tob), sizeof tob);
		Receive(b, buffer);
		sendto(b, bytes, kPayload, 0, reinterpret_cast<const sockaddr *>(&toa), sizeof toa);
		sockaddr_in from{};
		socklen_t length = sizeof from;
		while (recvfrom(a, buffer, MAXPACKETLENGTH, 0, reinterpret_cast<sockaddr *>(&from), &length) < 0)
			;
		benchmark::DoNotOptimize(buffer);
	}
	close(a);
	close(b);
}
BENCHMARK(BM_RoundTripReference)->Name("RoundTrip/reference_sendto_recvfrom");

void BM_RoundTripDriver(benchmark::State &state)
{
	OpenLoopbackDriver();
	uint16_t peerport;
	const int peer = LoopbackSocket(&peerport);
	const sockaddr_in todriver = To(SOCK_CurrentPort());
	uint8_t bytes[MAXPACKETLENGTH] = {}, buffer[MAXPACKETLENGTH];
	sendto(peer, bytes, kPayload, 0, reinterpret_cast<const sockaddr *>(&todriver), sizeof todriver);
	do
		SOCK_Get();
	while (doomcom->remotenode != 1);
	for (auto _ : state)
	{
		doomcom->remotenode = 1;
		doomcom->datalength = kPayload;
		SOCK_Send();
		Receive(peer, buffer);
		sendto(peer, bytes, kPayload, 0, reinterpret_cast<const sockaddr *>(&todriver), sizeof todriver);
		do
			SOCK_Get();
		while (doomcom->remotenode != 1);
		benchmark::DoNotOptimize(doomcom->data);
	}
	close(peer);
	SOCK_ResetDriver();
}
BENCHMARK(BM_RoundTripDriver)->Name("RoundTrip/sock_send_get");

constexpr int kNodes = MAXNETNODES - 1;

std::vector<mysockaddr_t> Addresses()
{
	std::vector<mysockaddr_t> all(kNodes);
	for (int i = 0; i < kNodes; i++)
	{
		all[i].ip4.sin_family = AF_INET;
		all[i].ip4.sin_addr.s_addr = htonl(0x7F000101 + i); // 127.0.1.1 and on: loopback addresses
		all[i].ip4.sin_port = htons(static_cast<uint16_t>(5029 + i));
	}
	return all;
}

void BM_MatchReference(benchmark::State &state)
{
	const std::vector<mysockaddr_t> all = Addresses();
	const mysockaddr_t wanted = all.back();
	for (auto _ : state)
	{
		int found = -1;
		for (int i = 0; i < kNodes && found < 0; i++)
			if (std::memcmp(&all[i].ip4, &wanted.ip4, sizeof wanted.ip4) == 0)
				found = i;
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_MatchReference)->Name("Match126/reference_memcmp");

void BM_MatchDriver(benchmark::State &state)
{
	OpenLoopbackDriver();
	const std::vector<mysockaddr_t> all = Addresses();
	// The table fills as sources write in: each node made for its address.
	for (const mysockaddr_t &address : all)
	{
		char host[INET_ADDRSTRLEN], port[8];
		inet_ntop(AF_INET, &address.ip4.sin_addr, host, sizeof host);
		std::snprintf(port, sizeof port, "%u", ntohs(address.ip4.sin_port));
		SOCK_NetMakeNodewPort(host, port);
	}
	const mysockaddr_t wanted = all.back();
	for (auto _ : state)
		benchmark::DoNotOptimize(SOCK_FindNode(&wanted));
	SOCK_ResetDriver();
}
BENCHMARK(BM_MatchDriver)->Name("Match126/sock_findnode");
} // namespace
