// What the local queues hold for the loop-back node reads back command by command, as each receiver reads its
// payload, and the net state's reset empties the queues.
#include <gtest/gtest.h>

#include "net/d_netcmd_cheat.h"
#include "net/d_netxcmd.h"
#include "support/sent_netxcmds.h"
#include "support/test_world.h"

namespace unity_net_netxcmd_test
{

namespace
{
using Bytes = std::vector<uint8_t>;

class LocalQueueReading : public TestWorld
{
};

// The blocks carry no payload lengths, so the split must walk each payload just as its receiver
// does; one misjudged length would shift each command after it.
TEST_F(LocalQueueReading, SplitsTheQueuesAsTheReceiversRead)
{
	struct Queued
	{
		uint8_t localplayer;
		netxcmd_t id;
		Bytes payload;
	};
	// Results are compared by index, so the rows stand in the order the commands come back, player
	// 0's before player 1's. The two kicks differ in length: the custom one runs on to its text's
	// zero, the ban ends after two bytes.
	const std::vector<Queued> queued = {
		{0, XD_KICK, {2, KICKREASON_CUSTOMKICK, 'l', 'a', 'g', 0}},
		{0, XD_KICK, {1, KICKREASON_BANNED}},
		{0, XD_SAY, {0, 0, 0, 'h', 'i', 0}},
		{0, XD_EXITLEVEL, {}},
		{0, XD_NETVAR, {7, 0, 'O', 'n', 0, 1}},
		{0, XD_CHEAT, {0, CHEAT_GIVEPOWERUP, 3, 0x10, 0x0E}},
		{0, XD_LUACMD, {2, 'h', 'o', 'p', 0, '1', 0}},
		{0, XD_NAMEANDCOLOR, {'R', 'a', 'c', 'e', 'r', 0, 1, 0, 2, 0xFF, 0xFF, 0, 0}},
		{1, XD_TEAMCHANGE, {0x60, 0}},
		{1, XD_AUTOMATE, {0, 's', 'a', 'y', 0}},
		{1, XD_CALLZVOTE, {1, 2, 0, 0, 0}},
	};
	for (const Queued &q : queued)
		SendNetXCmdForPlayer(q.localplayer, q.id, q.payload.data(), q.payload.size());
	const std::vector<sentnetxcmd_t> sent = yrvo::test::SentNetXCmds();
	// A fatal check, because the loop below indexes sent by queued's size.
	ASSERT_EQ(sent.size(), queued.size());
	for (std::size_t i = 0; i < queued.size(); i++)
	{
		EXPECT_EQ(sent[i].localplayer, queued[i].localplayer) << i;
		EXPECT_EQ(sent[i].id, queued[i].id) << i;
		EXPECT_EQ(sent[i].payload, queued[i].payload) << i;
	}
}

TEST_F(LocalQueueReading, AShortOrUnknownCommandTakesTheRestOfTheBlock)
{
	// The text has no closing zero, so the kick runs to the end of the block.
	const Bytes shortkick = {XD_KICK, 3, KICKREASON_CUSTOMBAN, 'n', 'o', ' ', 'e', 'n', 'd'};
	// The splitter can't tell where XD_LUAVAR ends, so the XD_EXITLEVEL byte counts as payload and
	// not as a second command.
	const Bytes unknown = {XD_LUAVAR, 1, 2, XD_EXITLEVEL};
	for (const Bytes &block : {shortkick, unknown})
	{
		const std::vector<sentnetxcmd_t> split = yrvo::test::SplitNetXCmds(block.data(), block.size(), 0);
		ASSERT_EQ(split.size(), 1u);
		// The first byte is the id and the rest is payload: 8 bytes of the kick's 9, 3 of the
		// other's 4.
		EXPECT_EQ(split[0].payload, Bytes(block.begin() + 1, block.end()));
	}
}

TEST_F(LocalQueueReading, TheNetStateResetEmptiesTheQueues)
{
	const uint8_t slot = 1;
	SendNetXCmdForPlayer(0, XD_VERIFIED, &slot, 1);
	SendNetXCmdForPlayer(3, XD_DEMOTED, &slot, 1);
	ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 2u);
	D_ResetNetState();
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
}
} // namespace

} // namespace unity_net_netxcmd_test
