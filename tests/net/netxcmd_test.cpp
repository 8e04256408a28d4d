// The record of sent net commands keeps only the last ones, oldest first, and
// the net state's reset empties it.
#include <gtest/gtest.h>

#include "net/d_netxcmd.h"
#include "support/test_world.h"

namespace unity_net_netxcmd_test
{

namespace
{
class NetXCmdRecord : public TestWorld
{
};

TEST_F(NetXCmdRecord, KeepsOnlyTheLastCommandsInOrder)
{
	const std::size_t sent = NETXCMD_SENT_KEPT * 3 + 5;
	for (std::size_t i = 0; i < sent; i++)
	{
		const uint8_t byte = static_cast<uint8_t>(i);
		SendNetXCmdForPlayer(static_cast<uint8_t>(i % 2), XD_NETVAR, &byte, 1);
	}
	ASSERT_EQ(netxcmd_sent.size(), NETXCMD_SENT_KEPT);
	for (std::size_t i = 0; i < NETXCMD_SENT_KEPT; i++)
	{
		const std::size_t which = sent - NETXCMD_SENT_KEPT + i;
		EXPECT_EQ(netxcmd_sent[i].payload, std::vector<uint8_t>{static_cast<uint8_t>(which)}) << i;
		EXPECT_EQ(netxcmd_sent[i].localplayer, which % 2) << i;
	}
	D_ResetNetState();
	EXPECT_TRUE(netxcmd_sent.empty());
}
} // namespace

} // namespace unity_net_netxcmd_test
