// A datagram driver for the transport that never touches a socket: the test
// plays the remote nodes. Datagrams for this machine wait in an inbox (after
// the wire's faults: loss, duplication, swapping with the one before);
// datagrams the transport sends are kept in order. The clock is the game
// clock, moved by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "core/i_time.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"

namespace yrvo::test
{

struct datagram_t
{
	int32_t node;
	std::vector<uint8_t> bytes;

	const netpacket_t &packet() const { return *reinterpret_cast<const netpacket_t *>(bytes.data()); }
	uint8_t type() const { return packet().packettype; }
	std::size_t payloadlength() const { return bytes.size() - PACKETHEADERLENGTH; }
};

// What the wire does to datagrams: percentages out of 100 drawn from a seeded stream.
struct wirefaults_t
{
	uint32_t loss = 0;
	uint32_t duplicate = 0;
	uint32_t swap = 0;
};

class FakeNetDriver
{
public:
	FakeNetDriver()
	{
		current_ = this;
		D_SetDoomcom();
		I_NetGet = Get;
		I_NetSend = Send;
		netgame = true;
	}
	~FakeNetDriver()
	{
		D_ResetNetDriver();
		current_ = nullptr;
	}
	FakeNetDriver(const FakeNetDriver &) = delete;
	FakeNetDriver &operator=(const FakeNetDriver &) = delete;

	// A packet with a good checksum, as a remote transport would build it.
	static std::vector<uint8_t> Packet(uint8_t type, uint8_t ack, uint8_t ackreturn,
		const std::vector<uint8_t> &payload)
	{
		std::vector<uint8_t> bytes(PACKETHEADERLENGTH + payload.size());
		bytes[4] = ack;
		bytes[5] = ackreturn;
		bytes[6] = type;
		std::copy(payload.begin(), payload.end(), bytes.begin() + PACKETHEADERLENGTH);
		Sign(bytes);
		return bytes;
	}
	static void Sign(std::vector<uint8_t> &bytes)
	{
		const uint32_t sum = NetbufferChecksum(reinterpret_cast<const netpacket_t *>(bytes.data()),
			static_cast<int32_t>(bytes.size()));
		for (int32_t i = 0; i < 4; i++)
			bytes[i] = static_cast<uint8_t>(sum >> (8 * i));
	}

	// A datagram from node onto the wire toward this machine.
	void Deliver(int32_t node, std::vector<uint8_t> bytes)
	{
		if (Draw(faults.loss))
			return;
		const bool twice = Draw(faults.duplicate);
		inbox.push_back({node, bytes});
		if (inbox.size() > 1 && Draw(faults.swap))
			std::swap(inbox[inbox.size() - 1], inbox[inbox.size() - 2]);
		if (twice)
			inbox.push_back({node, std::move(bytes)});
	}
	void Deliver(int32_t node, uint8_t type, uint8_t ack, uint8_t ackreturn, const std::vector<uint8_t> &payload = {})
	{
		Deliver(node, Packet(type, ack, ackreturn, payload));
	}

	// The datagrams sent to node since the last call, oldest first.
	std::vector<datagram_t> TakeSent(int32_t node)
	{
		std::vector<datagram_t> taken, kept;
		for (datagram_t &d : sent)
			(d.node == node ? taken : kept).push_back(std::move(d));
		sent = std::move(kept);
		return taken;
	}

	static void Advance(uint32_t tics) { g_time.time += tics; }

	wirefaults_t faults;
	// Outgoing datagrams are lost at this rate before they reach sent.
	uint32_t sendloss = 0;
	std::deque<datagram_t> inbox;
	std::vector<datagram_t> sent;
	std::mt19937 rng{1234};

private:
	bool Draw(uint32_t percent) { return percent && rng() % 100 < percent; }

	static void Get()
	{
		FakeNetDriver &self = *current_;
		if (self.inbox.empty())
		{
			doomcom->remotenode = -1;
			return;
		}
		datagram_t d = std::move(self.inbox.front());
		self.inbox.pop_front();
		const std::size_t length = std::min(d.bytes.size(), sizeof doomcom->data);
		if (length)
			std::memcpy(&doomcom->data, d.bytes.data(), length);
		doomcom->datalength = static_cast<int16_t>(length);
		doomcom->remotenode = static_cast<int16_t>(d.node);
	}
	static void Send()
	{
		FakeNetDriver &self = *current_;
		if (self.Draw(self.sendloss))
			return;
		const auto *bytes = reinterpret_cast<const uint8_t *>(&doomcom->data);
		self.sent.push_back({doomcom->remotenode, std::vector<uint8_t>(bytes, bytes + doomcom->datalength)});
	}

	static inline FakeNetDriver *current_ = nullptr;
};

} // namespace yrvo::test
