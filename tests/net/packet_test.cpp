// Packet payloads round-trip through their encoders and decoders, and every
// truncation or out-of-bound count is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/d_net.h"
#include "net/d_packet.h"

namespace unity_net_packet_test
{

namespace
{
// Distinct seeds give distinct commands, so one read from the wrong place compares unequal.
// Callers keep seeds between 0 and 33, which leaves forwardmove between -50 and -17 and latency
// within a byte.
ticcmd_t SampleCmd(int32_t seed)
{
	ticcmd_t cmd{};
	cmd.forwardmove = static_cast<int8_t>(-50 + seed);
	cmd.turning = static_cast<int16_t>(-800 + seed);
	cmd.angle = static_cast<uint16_t>(0xBEEF + seed);
	cmd.throwdir = static_cast<int16_t>(seed - 7);
	cmd.aiming = static_cast<int16_t>(-seed);
	cmd.buttons = static_cast<uint16_t>(BT_ACCELERATE | BT_LUAC | seed);
	cmd.latency = static_cast<uint8_t>(seed);
	cmd.flags = TCF_ARRIVED;
	cmd.botturnstep = -3;
	cmd.botspindashstep = 4;
	cmd.botitemstep = 5;
	return cmd;
}

// Compares the raw bytes of the whole struct, so a field that the encoder or decoder drops fails
// the test once SampleCmd gives it a value other than zero.
bool SameCmd(const ticcmd_t &a, const ticcmd_t &b)
{
	return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PacketTypes, AreNamedWithoutTheirPrefixAndBoundedByNumber)
{
	EXPECT_STREQ(packettypename(PT_NOTHING), "NOTHING");
	EXPECT_STREQ(packettypename(PT_CANFAIL), "FILEFRAGMENT");
	EXPECT_STREQ(packettypename(PT_SAY), "SAY");
	// NUMPACKETTYPE is the bound, not a packet, so looking it up must give the placeholder instead
	// of reading beyond the names.
	EXPECT_STREQ(packettypename(NUMPACKETTYPE), "?");
	// Pins the numbers themselves: a type inserted ahead of these would shift them and fail here.
	EXPECT_EQ(PT_CANFAIL, 28);
	EXPECT_EQ(PT_NODETIMEOUT, 36);
}

TEST(ClientCommands, RoundTripForEveryPartySizeAndRefuseEveryTruncation)
{
	// Zero players counts as a party size too: that form carries the two tic numbers and no
	// commands.
	for (int32_t players = 0; players <= MAXLOCALPLAYERS; players++)
		for (bool missed : {false, true})
		{
			const packettype_t type = ClientCmdType(players, missed);
			EXPECT_EQ(IsMissedType(type), missed);
			EXPECT_EQ(ClientCmdPlayers(type), players);
			clientcmd_t cmd{};
			cmd.client_tic = 0xFE;
			cmd.resendfrom = 0x03;
			cmd.consistancy = -12345;
			for (int32_t i = 0; i < players; i++)
				cmd.cmds[i] = SampleCmd(i * 11);
			uint8_t payload[MAXPACKETPAYLOAD];
			const std::size_t length = EncodeClientCmd(type, cmd, payload, sizeof payload);
			// With players, the length is a 4-byte header (two tic bytes and a 16-bit consistancy)
			// plus 16 bytes a command: 20 for one player, 36 for two. Without players just the two
			// tic bytes remain.
			EXPECT_EQ(length, players ? 4 + 16u * players : 2u) << packettypename(type);
			EXPECT_EQ(length, PacketMinimumLength(type));
			clientcmd_t back{};
			ASSERT_TRUE(DecodeClientCmd(type, payload, length, back)) << packettypename(type);
			EXPECT_EQ(back.client_tic, 0xFE);
			EXPECT_EQ(back.resendfrom, 0x03);
			EXPECT_EQ(back.numcmds, players);
			// The form without players has no room for consistancy, so there is nothing to
			// compare.
			if (players)
			{
				EXPECT_EQ(back.consistancy, -12345);
			}
			for (int32_t i = 0; i < players; i++)
				EXPECT_TRUE(SameCmd(back.cmds[i], cmd.cmds[i])) << i;
			for (std::size_t cut = 0; cut < length; cut++)
				EXPECT_FALSE(DecodeClientCmd(type, payload, cut, back)) << packettypename(type) << " cut " << cut;
		}
	uint8_t tiny[3];
	clientcmd_t cmd{};
	// Zero is the encoder's answer when the payload does not fit, so a caller can tell it from a
	// real length, which is at least 2.
	EXPECT_EQ(EncodeClientCmd(PT_CLIENTCMD, cmd, tiny, sizeof tiny), 0u) << "no room";
	EXPECT_FALSE(DecodeClientCmd(PT_SERVERTICS, tiny, sizeof tiny, cmd));
}

TEST(ClientCommands, TravelFieldByFieldLittleEndian)
{
	uint8_t bytes[TICCMD_WIRE_SIZE];
	ByteWriter out(bytes, sizeof bytes);
	ticcmd_t cmd{};
	cmd.forwardmove = -1;
	cmd.turning = 0x1234;
	cmd.buttons = 0xA0B0;
	cmd.flags = 0x81;
	WriteTiccmd(out, cmd);
	ASSERT_TRUE(out.ok());
	// These offsets are the wire layout: forwardmove at 0, turning at 1 and 2 with its low byte
	// first, buttons at 9 and 10, flags at 12. Reordering the writes changes the format even if
	// the decoder is changed to match.
	EXPECT_EQ(bytes[0], 0xFF);
	EXPECT_EQ(bytes[1], 0x34);
	EXPECT_EQ(bytes[2], 0x12);
	EXPECT_EQ(bytes[9], 0xB0);
	EXPECT_EQ(bytes[10], 0xA0);
	EXPECT_EQ(bytes[12], 0x81);

	// A row of commands written at once is the same bytes as one by one.
	const ticcmd_t row[3] = {SampleCmd(1), SampleCmd(2), SampleCmd(3)};
	uint8_t fast[3 * TICCMD_WIRE_SIZE], slow[3 * TICCMD_WIRE_SIZE];
	ByteWriter a(fast, sizeof fast), b(slow, sizeof slow);
	WriteTiccmds(a, row, 3);
	for (const ticcmd_t &cmd : row)
		WriteTiccmd(b, cmd);
	ASSERT_TRUE(a.ok() && b.ok());
	EXPECT_EQ(std::memcmp(fast, slow, sizeof fast), 0);
}

// A server-tics payload by hand: header, commands, then per tic its blocks.
std::vector<uint8_t> ServerTics(uint8_t first, uint8_t tics, uint8_t slots,
	const std::vector<std::vector<std::vector<uint8_t>>> &blocks)
{
	// The spare 4096 bytes are for the block counts, block headers and data; the final resize
	// trims the vector to what was written.
	std::vector<uint8_t> bytes(3 + std::size_t{tics} * slots * TICCMD_WIRE_SIZE + 4096);
	ByteWriter out(bytes.data(), bytes.size());
	out.u8(first);
	out.u8(tics);
	out.u8(slots);
	// The commands of all tics come before the first block. They have a fixed size, so a command's
	// place follows from tic and slot, while blocks vary in length and have to be walked.
	for (int32_t t = 0; t < tics; t++)
		for (int32_t s = 0; s < slots; s++)
			WriteTiccmd(out, SampleCmd(t * 16 + s));
	for (int32_t t = 0; t < tics; t++)
	{
		const std::vector<std::vector<uint8_t>> none;
		// Tics beyond the given list still write a count byte of zero.
		const auto &tic = t < static_cast<int32_t>(blocks.size()) ? blocks[t] : none;
		out.u8(static_cast<uint8_t>(tic.size()));
		for (std::size_t k = 0; k < tic.size(); k++)
		{
			// The player number is the block's place in its tic's list, so a tic's blocks belong
			// to players 0, 1 and so on.
			out.u8(static_cast<uint8_t>(k));
			out.u16(static_cast<uint16_t>(tic[k].size()));
			out.bytes(tic[k].data(), tic[k].size());
		}
	}
	bytes.resize(out.pos());
	return bytes;
}

TEST(ServerTicsPackets, ReadTheCommandsAndBlocksOfEachTic)
{
	// The payload is 117 bytes: 3 of header, 6 commands of 16, then 7, 1 and 10 bytes of blocks
	// for the three tics.
	const std::vector<uint8_t> bytes = ServerTics(0xF0, 3, 2, {{{1, 2, 3}}, {}, {{9}, {8, 7}}});
	const ServerTicsReader tics(bytes.data(), bytes.size());
	ASSERT_TRUE(tics.ok());
	EXPECT_EQ(tics.header().firsttic, 0xF0);
	EXPECT_EQ(tics.header().numtics, 3);
	EXPECT_EQ(tics.header().numslots, 2);
	// Tic 2, slot 1 was written with seed 2 * 16 + 1 = 33.
	EXPECT_TRUE(SameCmd(tics.command(2, 1), SampleCmd(33)));
	std::string seen;
	for (int32_t t = 0; t < 3; t++)
		tics.blocks(t, [&](uint8_t player, const uint8_t *data, uint16_t length) {
			seen += std::to_string(t) + ":" + std::to_string(player) + "=";
			for (uint16_t i = 0; i < length; i++)
				seen += std::to_string(data[i]);
			seen += " ";
		});
	EXPECT_EQ(seen, "0:0=123 2:0=9 2:1=87 ");

	// The constructor has to walk every block to notice a cut: at 116 bytes just the last data
	// byte of tic 2 is gone.
	for (std::size_t cut = 0; cut < bytes.size(); cut++)
		EXPECT_FALSE(ServerTicsReader(bytes.data(), cut).ok()) << "cut " << cut;
}

TEST(ServerTicsPackets, RefuseMoreSlotsThanPlayersOrBlocksOverTheirBound)
{
	// The payload holds all 17 commands, so it is refused for its slot count, not for being short.
	const std::vector<uint8_t> seventeen = ServerTics(0, 1, 17, {});
	EXPECT_FALSE(ServerTicsReader(seventeen.data(), seventeen.size()).ok());
	const std::vector<uint8_t> sixteen = ServerTics(0, 1, 16, {});
	EXPECT_TRUE(ServerTicsReader(sixteen.data(), sixteen.size()).ok());
	// The last 1 is the tic's block count, present even when it is zero.
	EXPECT_EQ(sixteen.size(), 3 + 256u + 1) << "16 slots carry 256 bytes of commands a tic";

	const std::vector<uint8_t> big = ServerTics(0, 1, 1, {{std::vector<uint8_t>(MAXTEXTCMD + 1)}});
	EXPECT_FALSE(ServerTicsReader(big.data(), big.size()).ok());
	const std::vector<uint8_t> full = ServerTics(0, 1, 1, {{std::vector<uint8_t>(MAXTEXTCMD)}});
	EXPECT_TRUE(ServerTicsReader(full.data(), full.size()).ok());
}

TEST(OtherPayloads, PingTablesSayMessagesAndTextCommandsRoundTrip)
{
	pingtable_t table{};
	// The three tables use separate ranges, 0 to 15, 100 to 115 and 200 to 215, so a swap between
	// them shows.
	for (uint32_t i = 0; i < 16; i++)
	{
		table.ping[i] = i;
		table.packetloss[i] = 100 + i;
		table.delay[i] = 200 + i;
	}
	table.maxping = 77;
	uint8_t payload[MAXPACKETPAYLOAD];
	ASSERT_EQ(EncodePingTable(table, payload, sizeof payload), PINGTABLE_SIZE);
	EXPECT_EQ(payload[132], 0);
	pingtable_t back{};
	ASSERT_TRUE(DecodePingTable(payload, PINGTABLE_SIZE, back));
	EXPECT_EQ(back.maxping, 77u);
	EXPECT_EQ(back.packetloss[15], 115u);
	EXPECT_EQ(back.delay[3], 203u);
	EXPECT_FALSE(DecodePingTable(payload, PINGTABLE_SIZE - 1, back));

	// A text at its bound comes back terminated; a foreign one without a zero is cut there.
	saypacket_t say{};
	std::memset(say.text, 'a', sizeof say.text - 1);
	say.target = -2;
	say.flags = 4;
	say.source = 9;
	ASSERT_EQ(EncodeSay(say, payload, sizeof payload), SAYPACKET_SIZE);
	// Overwrites the whole text field, its terminator included. The decoder must give up the last
	// of the 223 bytes for a zero, leaving 222 characters, and still find target, flags and source
	// behind the text.
	std::memset(payload, 'b', 223);
	saypacket_t heard{};
	ASSERT_TRUE(DecodeSay(payload, SAYPACKET_SIZE, heard));
	EXPECT_EQ(std::strlen(heard.text), 222u);
	EXPECT_EQ(heard.target, -2);
	EXPECT_EQ(heard.flags, 4);
	EXPECT_EQ(heard.source, 9);
	EXPECT_FALSE(DecodeSay(payload, SAYPACKET_SIZE - 1, heard));

	const uint8_t commands[3] = {4, 1, 2};
	// A 16-bit length, low byte first, precedes the 3 command bytes, which makes 5; the 4-byte
	// buffer below is one short and gives 0.
	ASSERT_EQ(EncodeTextCmd(commands, 3, payload, sizeof payload), 5u);
	EXPECT_EQ(payload[0], 3);
	EXPECT_EQ(payload[1], 0);
	EXPECT_EQ(payload[4], 2);
	EXPECT_EQ(EncodeTextCmd(commands, 3, payload, 4), 0u);
}
} // namespace

} // namespace unity_net_packet_test
