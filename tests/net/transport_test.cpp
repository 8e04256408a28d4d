// The node transport over the fake driver: the loop-back path, checksums,
// acknowledgements through loss, duplication and reordering, resends, the
// slot limits, time-outs and the ack-number ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_net_transport_test
{

namespace
{
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;

// Plays both ends of a connection around the transport: tests inject a remote node's datagrams
// with Deliver, pull them up with HGetPacket, and read what went out from sent or TakeSent.
// Sending and receiving share the one global netbuffer, so a received packet must be read before
// the next call replaces it. Timed behaviour takes two steps in order: Advance moves the clock,
// then Net_AckTicker acts on it.
class Transport : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// The clock is global, so its value is kept here and put back in TearDown; otherwise the
		// next test would start at this one's time.
		savedtime_ = g_time.time;
		g_time.time = 1000;
	}
	void TearDown() override
	{
		g_time.time = savedtime_;
		TestWorld::TearDown();
	}

	// Sends a reliable packet of the type with one payload byte to node.
	static bool SendReliable(int32_t node, uint8_t type = PT_BASICKEEPALIVE, uint8_t byte = 0)
	{
		// The packet is built in place in netbuffer, and the last argument of HSendPacket counts
		// its single payload byte. A false result is passed on to the caller, as several tests
		// expect a refusal.
		netbuffer->packettype = type;
		netbuffer->payload[0] = byte;
		return HSendPacket(node, true, 0, 1);
	}
	// Every packet the transport hands up now, by its first payload byte.
	static std::vector<uint8_t> Drain()
	{
		std::vector<uint8_t> got;
		// Packets the transport consumes itself, such as ack-only ones, do not appear in the
		// result, but their acknowledgements are processed here. Tests therefore also call this
		// just to make a delivery take effect.
		while (HGetPacket())
			got.push_back(netbuffer->payload[0]);
		return got;
	}

	FakeNetDriver wire;

private:
	uint32_t savedtime_ = 0;
};

TEST_F(Transport, NodeZeroLoopsBackInOrderWithoutAChecksumUntilTheRingIsFull)
{
	netgame = false;
	for (uint8_t i = 0; i < MAXREBOUND - 1; i++)
		EXPECT_TRUE(SendReliable(0, PT_TEXTCMD, i)) << int{i};
	EXPECT_FALSE(SendReliable(0, PT_TEXTCMD, 99)) << "the ring holds one entry less than its size";
	// Nothing may reach the driver, since node 0 is this machine.
	EXPECT_TRUE(wire.sent.empty());
	for (uint8_t i = 0; i < MAXREBOUND - 1; i++)
	{
		ASSERT_TRUE(HGetPacket());
		EXPECT_EQ(doomcom->remotenode, 0);
		EXPECT_EQ(netbuffer->payload[0], i);
		EXPECT_EQ(netbuffer->ack, 0);
	}
	EXPECT_FALSE(HGetPacket());
}

TEST_F(Transport, ChecksumCoversEverythingAfterItselfWeightedByPosition)
{
	// The weight is the 1-based position after the four checksum bytes: the type is third, 3 * 31
	// = 93, and the payload adds 5 * 1 and 6 * 2, so 110 is added to the base. The length of 10 is
	// 8 header bytes plus 2 of payload.
	const std::vector<uint8_t> bytes = FakeNetDriver::Packet(PT_TEXTCMD, 0, 0, {1, 2});
	// Bytes 4..: ack 0, ackreturn 0, type 31, reserved 0, then 1 and 2.
	const uint32_t expected = 0x1234567 + 3 * PT_TEXTCMD + 5 * 1 + 6 * 2;
	EXPECT_EQ(NetbufferChecksum(reinterpret_cast<const netpacket_t *>(bytes.data()), 10), expected);
	EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, static_cast<int32_t>(expected));
	// A length of 4 covers only the checksum field, which leaves nothing to sum and gives the bare
	// base.
	EXPECT_EQ(NetbufferChecksum(reinterpret_cast<const netpacket_t *>(bytes.data()), 4), 0x1234567u);
}

TEST_F(Transport, AckNumbersCompareAcrossTheWrap)
{
	// Plain subtraction gives 247 and would call 250 the later number; around the ring, 3 comes
	// shortly after 250.
	EXPECT_LT(cmpack(250, 3), 0);
	EXPECT_GT(cmpack(3, 250), 0);
	EXPECT_EQ(cmpack(7, 7), 0);
	EXPECT_LT(cmpack(1, 2), 0);
}

// Reliable packets 1..5 from node 1 cross a faulty wire; each case says what
// the wire does and which payloads the transport hands up, in order.
TEST_F(Transport, ReliablePacketsSurviveTheWiresFaults)
{
	struct Case
	{
		const char *name;
		std::vector<uint8_t> order;  // ack numbers as they arrive
		std::vector<uint8_t> handed; // payloads handed up
		uint32_t duplicates;
		uint8_t inorder; // the highest number acknowledged in order afterwards
	};
	// Packets are handed up as they arrive, without waiting for a gap to fill; only the in-order
	// mark waits. With 1, 3, 4 the mark stays at 1, and when 2 comes it moves to 4 at once because
	// 3 and 4 were remembered, then 5 takes it to 5.
	const Case cases[] = {
		{"clean", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 0, 5},
		{"2 lost", {1, 3, 4, 5}, {1, 3, 4, 5}, 0, 1},
		{"2 lost then resent", {1, 3, 4, 2, 5}, {1, 3, 4, 2, 5}, 0, 5},
		{"3 duplicated", {1, 2, 3, 3, 4, 5}, {1, 2, 3, 4, 5}, 1, 5},
		{"out-of-order 4 duplicated", {1, 2, 4, 4, 3, 5}, {1, 2, 4, 3, 5}, 1, 5},
		{"1 and 2 swapped", {2, 1, 3, 4, 5}, {2, 1, 3, 4, 5}, 0, 5},
	};
	for (const Case &c : cases)
	{
		// Each case numbers its packets from 1 again, so numbers remembered from the case before
		// would make them duplicates.
		D_ResetNet();
		FakeNetDriver fresh;
		for (uint8_t ack : c.order)
			fresh.Deliver(1, PT_BASICKEEPALIVE, ack, 0, {ack});
		EXPECT_EQ(Drain(), c.handed) << c.name;
		EXPECT_EQ(netstats.duppacket, c.duplicates) << c.name;
		// Every later packet returns the in-order mark.
		netbuffer->packettype = PT_BASICKEEPALIVE;
		HSendPacket(1, false, 0, 0);
		ASSERT_FALSE(fresh.sent.empty()) << c.name;
		EXPECT_EQ(fresh.sent.back().packet().ackreturn, c.inorder) << c.name;
	}
}

TEST_F(Transport, BadChecksumsAndShortPacketsAreDroppedAndTheNodeStays)
{
	std::vector<uint8_t> bad = FakeNetDriver::Packet(PT_BASICKEEPALIVE, 1, 0, {7});
	// This alters the stored checksum, not the data, so the sum over the packet no longer matches.
	bad[0] ^= 1;
	wire.Deliver(1, bad);
	// A server-tics packet needs its 3-byte header; a ping table its 204 bytes.
	wire.Deliver(1, PT_SERVERTICS, 0, 0, {1, 2});
	wire.Deliver(1, PT_PING, 0, 0, std::vector<uint8_t>(203));
	// It reuses number 1 from the damaged packet. Had that one been recorded as received, this
	// would be dropped as a duplicate and 8 would be missing below.
	wire.Deliver(1, PT_BASICKEEPALIVE, 1, 0, {8});
	EXPECT_EQ(Drain(), std::vector<uint8_t>{8});
	EXPECT_TRUE(Net_IsNodeOpen(1));
}

TEST_F(Transport, UnacknowledgedPacketsGoAgainAfterTheDelayWithTheirNumber)
{
	ASSERT_TRUE(SendReliable(1, PT_TEXTCMD, 5));
	std::vector<datagram_t> first = wire.TakeSent(1);
	ASSERT_EQ(first.size(), 1u);
	EXPECT_EQ(first[0].packet().ack, 1);

	// The limit is strict: a packet aged exactly NETRESENDDELAY stays, and one tic more sends it
	// again.
	FakeNetDriver::Advance(NETRESENDDELAY);
	Net_AckTicker();
	EXPECT_TRUE(wire.TakeSent(1).empty()) << "not yet older than the delay";
	FakeNetDriver::Advance(1);
	Net_AckTicker();
	std::vector<datagram_t> again = wire.TakeSent(1);
	ASSERT_EQ(again.size(), 1u);
	// The number must stay the same, or a receiver that got both copies could not tell that the
	// second is a duplicate.
	EXPECT_EQ(again[0].packet().ack, 1);
	EXPECT_EQ(again[0].packet().payload[0], 5);
	EXPECT_EQ(netstats.retransmit, 1u);

	// The node returns 1: the slot is free and nothing goes again.
	wire.Deliver(1, PT_BASICKEEPALIVE, 0, 1);
	Drain();
	EXPECT_EQ(Net_AckSlotsFor(1), 0);
	FakeNetDriver::Advance(100);
	Net_AckTicker();
	for (const datagram_t &d : wire.TakeSent(1))
		EXPECT_EQ(d.type(), PT_NOTHING) << "only acknowledgements";
}

TEST_F(Transport, AckNumbersWrapFrom255ToOneOnBothSides)
{
	std::vector<uint8_t> numbers;
	for (int32_t i = 0; i < 300; i++)
	{
		ASSERT_TRUE(SendReliable(1)) << i;
		const std::vector<datagram_t> sent = wire.TakeSent(1);
		numbers.push_back(sent.at(0).packet().ack);
		// Returning each number at once frees its slot, so the 300 sends do not pile up toward the
		// window.
		wire.Deliver(1, PT_BASICKEEPALIVE, 0, numbers.back());
		Drain();
	}
	// The 255th packet gets 255 and the 256th gets 1. Zero is skipped because it marks a packet
	// without a number.
	EXPECT_EQ(numbers[254], 255);
	EXPECT_EQ(numbers[255], 1);
	EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 0), 0);
	EXPECT_EQ(Net_AckSlotsFor(1), 0);

	// Receiving: 300 numbered packets in order are all handed up.
	uint8_t ack = 0;
	for (int32_t i = 0; i < 300; i++)
	{
		ack = ack == 255 ? 1 : static_cast<uint8_t>(ack + 1);
		wire.Deliver(2, PT_BASICKEEPALIVE, ack, 0, {1});
	}
	// Numbers 1 to 45 occur twice in the 300 and must be taken as new the second time.
	EXPECT_EQ(Drain().size(), 300u);
	EXPECT_EQ(netstats.duppacket, 0u);
}

TEST_F(Transport, ANodeGetsNoMoreThanTheAckWindowUnacknowledged)
{
	for (int32_t i = 0; i < MAXACKTOSEND; i++)
		ASSERT_TRUE(SendReliable(1)) << i;
	EXPECT_FALSE(SendReliable(1)) << "too fast";
	EXPECT_EQ(Net_AckSlotsFor(1), MAXACKTOSEND);
}

TEST_F(Transport, PacketsThatMayFailLeaveTheLastTenSlots)
{
	// Spreading the packets over nodes 1 to 3 keeps each below its own window, so the shared pool
	// is what runs out.
	for (int32_t i = 0; i < MAXACKPACKETS - ACKRESERVEDSLOTS; i++)
		ASSERT_TRUE(SendReliable(1 + i % 3)) << i;
	EXPECT_EQ(Net_GetFreeAcks(true), ACKRESERVEDSLOTS);
	EXPECT_EQ(Net_GetFreeAcks(false), 0);
	// A text command may not use the reserved slots while a keep-alive may, which then leaves one
	// fewer.
	EXPECT_FALSE(SendReliable(4, PT_TEXTCMD));
	EXPECT_TRUE(SendReliable(4, PT_BASICKEEPALIVE));
	EXPECT_EQ(Net_GetFreeAcks(true), ACKRESERVEDSLOTS - 1);
}

TEST_F(Transport, AServerOutOfSlotsClosesTheNodeHoldingMost)
{
	server = true;
	// Node 1 gets 60 packets and node 2 the rest, which has to be fewer than 60 for node 1 to be
	// the one closed. The default keep-alive type matters too, as it may fill the reserved slots.
	for (int32_t i = 0; i < MAXACKPACKETS; i++)
		ASSERT_TRUE(SendReliable(i < 60 ? 1 : 2)) << i;
	ASSERT_EQ(Net_GetFreeAcks(true), 0);
	EXPECT_TRUE(SendReliable(3));
	EXPECT_EQ(Net_AckSlotsFor(1), 0);
	EXPECT_EQ(Net_AckSlotsFor(2), MAXACKPACKETS - 60);
	EXPECT_EQ(Net_AckSlotsFor(3), 1);
}

TEST_F(Transport, AClientOutOfSlotsLosesTheConnection)
{
	server = false;
	// A lambda without captures can still reach a static. It outlives the test body, hence the
	// explicit reset.
	static int32_t lost = 0;
	lost = 0;
	nettransporthooks.connection_lost = [] { lost++; };
	for (int32_t i = 0; i < MAXACKPACKETS; i++)
		ASSERT_TRUE(SendReliable(1)) << i;
	// Node 3 has nothing outstanding, so the refusal comes from the shared slots and not from a
	// node's window.
	EXPECT_FALSE(SendReliable(3));
	EXPECT_EQ(lost, 1);
	nettransporthooks.connection_lost = nullptr;
}

TEST_F(Transport, AClosingNodeIsGivenUpAfterTwentyResends)
{
	wire.Deliver(1, PT_BASICKEEPALIVE, 1, 0, {0});
	Drain();
	ASSERT_TRUE(SendReliable(1, PT_TEXTCMD));
	Net_CloseConnection(1);
	EXPECT_EQ(Net_AckSlotsFor(1), 1) << "a closing node waits for its acknowledgements";
	EXPECT_TRUE(Net_IsNodeOpen(1));
	// Discards the first transmission so that the loop counts resends only.
	wire.TakeSent(1);
	int32_t resends = 0;
	for (int32_t pass = 0; pass < 40 && Net_AckSlotsFor(1); pass++)
	{
		// Each pass makes the packet just old enough for one resend. The limit of 40 passes ends
		// the loop even if the slot is never freed.
		FakeNetDriver::Advance(NETRESENDDELAY + 1);
		Net_AckTicker();
		for (const datagram_t &d : wire.TakeSent(1))
			resends += d.type() == PT_TEXTCMD;
	}
	EXPECT_EQ(resends, NETMAXRESENDS + 1);
	EXPECT_EQ(Net_AckSlotsFor(1), 0);
	EXPECT_FALSE(Net_IsNodeOpen(1));
}

// A server closes a kicked client's node; the acknowledgements and resends the client still sends then come from a
// node the server neither heard nor sent to, and are forgotten with it (the resends once they stop) rather than
// holding it open. A node it heard keeps its acknowledgements.
TEST_F(Transport, AServerForgetsAcknowledgementsFromANodeItNeitherHeardNorSentTo)
{
	const yrvo::test::Scoped<bool> hosting(server, true);
	static std::vector<int32_t> freed;
	freed.clear();
	const yrvo::test::Scoped<void (*)(int32_t)> forget(I_NetFreeNodenum, [](int32_t node) { freed.push_back(node); });
	std::vector<uint8_t> list(MAXACKTOSEND);
	list[0] = 5;
	wire.Deliver(2, PT_NOTHING, 0, 0, list);
	wire.Deliver(4, PT_TEXTCMD, 7, 0, {1}); // a resend of a connection that was closed
	EXPECT_TRUE(Drain().empty());
	// Node 2 is released as soon as its list is read, while node 4 is kept until its resends have
	// been silent for a full time-out.
	EXPECT_EQ(freed, std::vector<int32_t>{2});
	FakeNetDriver::Advance(connectiontimeout + 1);
	Net_AckTicker();
	EXPECT_EQ(freed, (std::vector<int32_t>{2, 4})) << "the refused resends stopped a time-out ago";

	// So are the tics it sent before it heard that it was kicked: they carry no acknowledgement, and are taken.
	freed.clear();
	// A shorter packet would be dropped for its length before the node's handling came into play.
	std::vector<uint8_t> tics(PacketMinimumLength(PT_CLIENTCMD));
	tics[0] = 9;
	wire.Deliver(5, PT_CLIENTCMD, 0, 0, tics);
	EXPECT_EQ(Drain(), std::vector<uint8_t>{9});
	FakeNetDriver::Advance(connectiontimeout + 1);
	Net_AckTicker();
	EXPECT_EQ(freed, std::vector<int32_t>{5}) << "a kicked client's tics kept its node";

	freed.clear();
	// A numbered packet makes node 3 a known one, so the same list that released node 2 leaves it
	// open.
	wire.Deliver(3, PT_BASICKEEPALIVE, 1, 0, {0});
	Drain();
	wire.Deliver(3, PT_NOTHING, 0, 0, list);
	Drain();
	EXPECT_TRUE(freed.empty());
	EXPECT_TRUE(Net_IsNodeOpen(3));
}

TEST_F(Transport, AcknowledgingTheLastPacketOfAClosingNodeClosesIt)
{
	wire.Deliver(1, PT_BASICKEEPALIVE, 1, 0, {0});
	Drain();
	ASSERT_TRUE(SendReliable(1, PT_TEXTCMD));
	Net_CloseConnection(1);
	// Returns number 1, the one outstanding packet, so the close completes on receipt without a
	// ticker pass.
	wire.Deliver(1, PT_BASICKEEPALIVE, 0, 1);
	Drain();
	EXPECT_FALSE(Net_IsNodeOpen(1));
}

TEST_F(Transport, ALaterAckOnlyListBringsEarlierResendsForward)
{
	ASSERT_TRUE(SendReliable(1, PT_TEXTCMD, 1));
	ASSERT_TRUE(SendReliable(1, PT_TEXTCMD, 2));
	wire.TakeSent(1);
	// The node got 2 but not 1.
	std::vector<uint8_t> list(MAXACKTOSEND);
	list[0] = 2;
	wire.Deliver(1, PT_NOTHING, 0, 0, list);
	EXPECT_TRUE(Drain().empty()) << "ack-only packets stay in the transport";
	EXPECT_EQ(Net_AckSlotsFor(1), 1);
	// At exactly this age an ordinary packet would still wait; the acknowledgement of 2 made 1 due
	// a tic early.
	FakeNetDriver::Advance(NETRESENDDELAY);
	Net_AckTicker();
	const std::vector<datagram_t> again = wire.TakeSent(1);
	ASSERT_EQ(again.size(), 1u) << "one tic sooner than the delay";
	EXPECT_EQ(again[0].packet().ack, 1);
}

TEST_F(Transport, OutOfOrderNumbersGoBackInTheAckList)
{
	wire.Deliver(1, PT_BASICKEEPALIVE, 1, 0, {1});
	wire.Deliver(1, PT_BASICKEEPALIVE, 3, 0, {3});
	Drain();
	FakeNetDriver::Advance(ACKTOSENDTIMEOUT + 1);
	Net_AckTicker();
	const std::vector<datagram_t> sent = wire.TakeSent(1);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].type(), PT_NOTHING);
	// The mark stops at 1 because 2 is missing, so 3 can only be acknowledged through the list in
	// the payload.
	EXPECT_EQ(sent[0].packet().ackreturn, 1);
	EXPECT_EQ(sent[0].packet().payload[0], 3);
}

TEST_F(Transport, ASilentNodeIsReportedOnceUntilAnotherFullTimeout)
{
	wire.Deliver(1, PT_BASICKEEPALIVE, 1, 0, {0});
	Drain();
	auto reports = [] {
		int32_t count = 0;
		while (HGetPacket())
			count += netbuffer->packettype == PT_NODETIMEOUT && doomcom->remotenode == 1;
		return count;
	};
	FakeNetDriver::Advance(connectiontimeout);
	Net_AckTicker();
	EXPECT_EQ(reports(), 0);
	FakeNetDriver::Advance(1);
	Net_AckTicker();
	// The second pass at the same time must not add another report.
	Net_AckTicker();
	EXPECT_EQ(reports(), 1);
	// The node has sent nothing since the report, so even another full time-out of silence brings
	// no second one.
	FakeNetDriver::Advance(connectiontimeout + 1);
	Net_AckTicker();
	EXPECT_EQ(reports(), 0) << "reported already";
}

TEST_F(Transport, ATimeoutReportMeetingAFullLoopBackIsDropped)
{
	// Fills the loop-back, which also carries time-out reports, to its last usable entry.
	for (int32_t i = 0; i < MAXREBOUND - 1; i++)
		ASSERT_TRUE(SendReliable(0, PT_TEXTCMD, static_cast<uint8_t>(i)));
	Net_ConnectionTimeout(1);
	std::vector<uint8_t> types;
	while (HGetPacket())
		types.push_back(netbuffer->packettype);
	EXPECT_EQ(types, std::vector<uint8_t>(MAXREBOUND - 1, PT_TEXTCMD));
	// The node is reported once the ring has room.
	Net_ConnectionTimeout(1);
	ASSERT_TRUE(HGetPacket());
	EXPECT_EQ(netbuffer->packettype, PT_NODETIMEOUT);
}

TEST_F(Transport, AnUnacknowledgedPacketIsTakenWhenItComesAgain)
{
	wire.Deliver(1, PT_TEXTCMD, 1, 0, {0, 0});
	ASSERT_TRUE(HGetPacket());
	Net_UnAcknowledgePacket(1);
	wire.Deliver(1, PT_TEXTCMD, 1, 0, {0, 0});
	EXPECT_TRUE(HGetPacket());
	EXPECT_EQ(netstats.duppacket, 0u);

	// Out of order: 2 arrived, then 4; forgetting 2 keeps 4 pending.
	wire.Deliver(1, PT_TEXTCMD, 2, 0, {0, 0});
	wire.Deliver(1, PT_TEXTCMD, 4, 0, {0, 0});
	ASSERT_TRUE(HGetPacket());
	ASSERT_TRUE(HGetPacket());
	// The call takes the number to forget from netbuffer, which now holds packet 4, so 2 is put
	// there by hand.
	netbuffer->ack = 2;
	Net_UnAcknowledgePacket(1);
	wire.Deliver(1, PT_TEXTCMD, 2, 0, {0, 0});
	wire.Deliver(1, PT_TEXTCMD, 4, 0, {0, 0});
	wire.Deliver(1, PT_TEXTCMD, 3, 0, {0, 0});
	int32_t handed = 0;
	while (HGetPacket())
		handed++;
	EXPECT_EQ(handed, 2) << "2 again and 3; 4 stays a duplicate";
}

TEST_F(Transport, RefusedBandwidthQueuesImportantPacketsAndDropsTheOthers)
{
	I_NetCanSend = [] { return false; };
	// False here does not mean the packet is lost: the keep-alive holds a slot, while the text
	// command leaves none.
	EXPECT_FALSE(SendReliable(1, PT_BASICKEEPALIVE));
	EXPECT_FALSE(SendReliable(1, PT_TEXTCMD));
	EXPECT_EQ(Net_AckSlotsFor(1), 1);
	EXPECT_TRUE(wire.sent.empty());
	I_NetCanSend = nullptr;
	// The clock has not moved, so the queued packet goes out without waiting for the resend delay.
	Net_AckTicker();
	const std::vector<datagram_t> sent = wire.TakeSent(1);
	ASSERT_EQ(sent.size(), 1u) << "it goes at the next resend pass";
	EXPECT_EQ(sent[0].type(), PT_BASICKEEPALIVE);
}

TEST_F(Transport, SendingToAnotherNodeOutsideANetworkGameIsFatal)
{
	netgame = false;
	// The death test runs the send in a child process, so the fatal error ends only that process,
	// and its message is matched.
	EXPECT_DEATH(SendReliable(1), "Tried to transmit to another node");
}
} // namespace

} // namespace unity_net_transport_test
