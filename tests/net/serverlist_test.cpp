// The server browser's list over the fake driver: which servers are asked,
// what their answers make of the list, and how the silent ones are given up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/i_time.h"
#include "core/version.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/d_serverlist.h"
#include "net/fake_net_driver.h"
#include "net/server_info_bytes.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_net_serverlist_test
{
namespace
{
using yrvo::test::datagram_t;
using yrvo::test::FakeNetDriver;
using yrvo::test::Info;
using yrvo::test::Scoped;

// Each server of the master server's list becomes the next node; a host named "end" has none.
std::vector<std::string> made;
// The node number is the size of made after the push, so numbering starts at 1 once SetUp has
// cleared it. BROADCASTADDR is the answer for a host that gets no node.
int32_t MakeNode(const char *host, const char *port)
{
	if (!std::strcmp(host, "end"))
		return BROADCASTADDR;
	made.push_back(std::string(host) + ":" + port);
	return static_cast<int32_t>(made.size());
}
// Reports success without a socket, so a query goes on to ask while the traffic stays in the fake
// driver.
bool OpenSocket()
{
	return true;
}

// Sets valid, which the empty entry closing each list leaves at 0. Lists given to
// CL_QueryServerList need that closing entry, since no length is passed.
msg_server_t Listed(const char *ip, const char *port)
{
	msg_server_t entry{};
	entry.valid = 1;
	std::snprintf(entry.ip, sizeof entry.ip, "%s", ip);
	std::snprintf(entry.port, sizeof entry.port, "%s", port);
	return entry;
}

// Runs the browser without a real network: queries make nodes through MakeNode, requests pile up
// in wire_, and Answer plays the server's part. The list and its two counts are globals, so
// TearDown resets them.
class ServerList : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		made.clear();
		// Starts outside a network game, so a test can see whether the query itself turned netgame
		// on.
		netgame = false;
	}
	void TearDown() override
	{
		// Members outlive TearDown, so the reset still runs against the fake driver and the
		// replaced hooks.
		CL_ResetServerList();
		TestWorld::TearDown();
	}
	// The information requests sent to node since the last look.
	size_t Asked(int32_t node)
	{
		// Looking takes the node's datagrams out of the wire, those of other types too; a second
		// call counts just what was sent in between.
		size_t asks = 0;
		for (const datagram_t &d : wire_.TakeSent(node))
			asks += d.type() == PT_ASKINFO;
		return asks;
	}
	void Answer(int32_t node, const std::vector<uint8_t> &info)
	{
		// Deliver hands the packet to the fake driver and GetPackets processes it, so the list can
		// be checked as soon as this returns.
		wire_.Deliver(node, PT_SERVERINFO, 0, 0, info);
		GetPackets();
	}
	// Declared before the scoped hooks, so it is built before they are set and destroyed after
	// they are restored.
	FakeNetDriver wire_;
	Scoped<bool (*)()> open_{I_NetOpenSocket, OpenSocket};
	Scoped<int32_t (*)(const char *, const char *)> make_{I_NetMakeNodewPort, MakeNode};
	// Ten seconds in tics, whatever the configured time-out is; the test of silent servers counts
	// on whole seconds.
	Scoped<uint32_t> timeout_{connectiontimeout, 10 * TICRATE};
};

TEST_F(ServerList, EveryListedServerAndTheLocalNetworkAreAskedAndAnswersFillTheList)
{
	netgame = false;
	const msg_server_t list[] = {Listed("127.0.0.1", "5029"), Listed("127.0.0.2", "5030"), {}};
	CL_QueryServerList(list);
	EXPECT_TRUE(netgame) << "the browser opens the network to ask";
	EXPECT_EQ(made, (std::vector<std::string>{"127.0.0.1:5029", "127.0.0.2:5030"}));
	EXPECT_EQ(Asked(BROADCASTADDR), 1u);
	EXPECT_EQ(Asked(1), 1u);
	EXPECT_EQ(Asked(2), 1u);
	// Just the two listed servers are counted; the broadcast adds nothing, as nobody knows how
	// many will answer it.
	EXPECT_EQ(serverlistultimatecount, 2u);
	EXPECT_EQ(serverlistcount, 0u) << "a server is listed once it answers";

	// The answer carries this tic back, and the clock moves on by 7 before it arrives, which gives
	// the ping checked below.
	const uint32_t asked = I_GetTime();
	FakeNetDriver::Advance(7);
	Answer(2, Info("Second server with a name far too long", 3, "Race", asked));
	ASSERT_EQ(serverlistcount, 1u);
	const serverlistentry_t &entry = serverlist[0];
	EXPECT_EQ(entry.node, 2);
	// Info copies 32 bytes of the name, up to "far to", with no terminator among them. The list
	// keeps 31 and puts the terminator where the last "o" was.
	EXPECT_STREQ(entry.servername, "Second server with a name far t") << "cut to its field and terminated";
	EXPECT_EQ(entry.numberofplayer, 3);
	EXPECT_EQ(entry.maxplayer, 16);
	EXPECT_EQ(entry.time, 7u * 1000 / TICRATE) << "the ping from the tic the request carried";
	EXPECT_EQ(entry.kartspeed, 2);
	// Bytes 402 and 403 of the payload, 0x34 and 0x12, read as a little-endian number.
	EXPECT_EQ(entry.avgpwrlv, 0x1234);
	EXPECT_EQ(entry.typeclass, 0);

	// A second answer of the same node replaces its entry; a server of the local network joins the list.
	Answer(2, Info("Renamed", 4, "Battle", asked));
	Answer(9, Info("On the LAN", 1, "Race", asked));
	ASSERT_EQ(serverlistcount, 2u);
	// The renamed server keeps index 0, because an answer is matched to its entry by node and not
	// by name.
	EXPECT_STREQ(serverlist[0].servername, "Renamed");
	EXPECT_EQ(serverlist[0].typeclass, 1);
	EXPECT_EQ(serverlist[1].node, 9);
	EXPECT_EQ(serverlist[1].typeclass, 0);
	EXPECT_TRUE(wire_.TakeSent(9).empty()) << "the answering node is neither closed nor answered";
}

TEST_F(ServerList, AnswersOfAnotherGameOrVersionAreDroppedAndTheWaitShortens)
{
	// One server for each case below, so the count of awaited answers falls from 4 to 0.
	const msg_server_t list[] = {Listed("127.0.0.1", "1"), Listed("127.0.0.1", "2"), Listed("127.0.0.1", "3"),
		Listed("127.0.0.1", "4"), {}};
	CL_QueryServerList(list);
	ASSERT_EQ(serverlistultimatecount, 4u);
	struct
	{
		const char *what;
		std::size_t at;
		// Each case spoils one byte of an otherwise good answer, so no other check can be what
		// drops it.
		uint8_t value;
	} const cases[] = {
		{"not this game's first byte", 0, 0},
		{"another packet version", 1, 1},
		{"another application", 2, 'X'},
		{"another version", 18, static_cast<uint8_t>(NETVERSION + 1)},
	};
	int32_t node = 1;
	for (const auto &c : cases)
	{
		std::vector<uint8_t> info = Info("Other", 1, "Race", 0);
		info[c.at] = c.value;
		Answer(node++, info);
		EXPECT_EQ(serverlistcount, 0u) << c.what;
	}
	EXPECT_EQ(serverlistultimatecount, 0u) << "each dropped answer is one fewer to wait for";
	std::vector<uint8_t> shorter = Info("Short", 1, "Race", 0);
	// One byte less than the fixed part, from a node that was not in the list.
	shorter.resize(SERVERINFO_FIXEDLENGTH - 1);
	Answer(5, shorter);
	EXPECT_EQ(serverlistcount, 0u);
}

TEST_F(ServerList, WhileAnswersAreAwaitedOnlyTheChosenRoomsServersAreListed)
{
	struct
	{
		uint8_t room;
		bool modified;
		const char *gametype;
		bool listed;
		uint8_t typeclass;
	} const cases[] = {
		{SERVERLISTROOM_STANDARD, false, "Race", true, 0},
		{SERVERLISTROOM_STANDARD, false, "Battle", true, 1},
		{SERVERLISTROOM_STANDARD, true, "Race", false, 0},
		{SERVERLISTROOM_STANDARD, false, "Added type", false, 2},
		{SERVERLISTROOM_MODIFIED, true, "Race", true, 0},
		{SERVERLISTROOM_MODIFIED, false, "Added type", true, 2},
		{SERVERLISTROOM_MODIFIED, false, "Battle", false, 1},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(std::string(c.gametype) + (c.modified ? ", modified" : "") + ", room " + std::to_string(c.room));
		const msg_server_t list[] = {Listed("127.0.0.1", "5029"), {}};
		CL_QueryServerList(list, c.room);
		// made keeps growing from case to case, so its size is the node of the query just sent.
		const int32_t node = static_cast<int32_t>(made.size());
		ASSERT_EQ(serverlistultimatecount, 1u);
		Answer(node, Info("Server", 1, c.gametype, 0, c.modified));
		ASSERT_EQ(serverlistcount, c.listed ? 1u : 0u);
		EXPECT_EQ(serverlistultimatecount, c.listed ? 1u : 0u) << "a server of another room is not waited for";
		if (c.listed)
		{
			EXPECT_EQ(serverlist[0].typeclass, c.typeclass);
		}
	}
}

// The nodes a query made or heard from are freed when the next one begins, the dropped answers' too: a browser
// refreshed again and again runs out of none.
std::vector<int32_t> freed;
// The hook is a plain function pointer and can't capture, so the nodes go to a vector outside the
// test.
void FreeNode(int32_t node)
{
	freed.push_back(node);
}

TEST_F(ServerList, ARefreshFreesEveryNodeTheQueryMadeOrHeardFrom)
{
	// Restored at the end of the test body, before TearDown resets the list.
	Scoped<void (*)(int32_t)> free(I_NetFreeNodenum, FreeNode);
	const msg_server_t list[] = {Listed("127.0.0.1", "1"), Listed("127.0.0.1", "2"), Listed("127.0.0.1", "3"), {}};
	// Leaves one node in each state: 1 is listed, 2 is dropped for its version, 3 never answers,
	// and 9 is a stranger whose added game type the default room turns away.
	CL_QueryServerList(list);
	Answer(1, Info("Listed", 1, "Race", 0));
	std::vector<uint8_t> other = Info("Other version", 1, "Race", 0);
	other[18] = static_cast<uint8_t>(NETVERSION + 1);
	Answer(2, other);
	Answer(9, Info("Another room on the LAN", 1, "Added type", 0));
	ASSERT_EQ(serverlistcount, 1u);
	// Forgets what was freed so far, so the next check sees the refresh alone.
	freed.clear();
	CL_UpdateServerList();
	EXPECT_EQ(freed, (std::vector<int32_t>{1, 2, 3, 9})) << "the listed, the dropped and the silent one";
	freed.clear();
	CL_UpdateServerList();
	EXPECT_TRUE(freed.empty()) << "each is freed once";
}

TEST_F(ServerList, AFullListTakesNoNewServerButStillRefreshesItsOwn)
{
	// Begins an empty list without a master list; the loop then fills it with nodes 1 to
	// MAXSERVERLIST, node n at index n - 1.
	CL_UpdateServerList();
	for (int32_t node = 1; node <= static_cast<int32_t>(MAXSERVERLIST); node++)
		Answer(node, Info("Server", 1, "Race", 0));
	ASSERT_EQ(serverlistcount, MAXSERVERLIST);
	// Every real node is listed; the first entry is made to stand for another source, freeing node 1.
	serverlist[0].node = 0;
	// One answer is awaited, so that dropping the late server shows as a fall to 0.
	serverlistultimatecount = 1;
	Answer(1, Info("Late", 1, "Race", 0));
	EXPECT_EQ(serverlistcount, MAXSERVERLIST);
	EXPECT_EQ(serverlistultimatecount, 0u);
	for (uint32_t i = 0; i < serverlistcount; i++)
		EXPECT_STRNE(serverlist[i].servername, "Late");
	// Node 2 still has its entry at index 1, so its answer is written there even though the list
	// is full.
	Answer(2, Info("Refreshed", 5, "Race", 0));
	EXPECT_STREQ(serverlist[1].servername, "Refreshed");
}

TEST_F(ServerList, SilentServersAreAskedEverySecondThenGivenUp)
{
	const msg_server_t list[] = {Listed("127.0.0.1", "5029"), Listed("127.0.0.1", "5030"), {}};
	CL_QueryServerList(list);
	// These two calls throw away the query's own first requests, so the counts below are of
	// repeated ones.
	Asked(1);
	Asked(2);
	Answer(1, Info("Quick", 1, "Race", I_GetTime()));
	// The loop includes the tic equal to the time-out, which still asks: at 10 * TICRATE tics that
	// makes 10 requests. One tic later the browser gives up, and the awaited count falls from 2 to
	// the 1 server that answered.
	for (uint32_t tic = 1; tic <= connectiontimeout; tic++)
	{
		FakeNetDriver::Advance(1);
		CL_TimeoutServerList();
	}
	EXPECT_EQ(Asked(2), connectiontimeout / TICRATE) << "once each whole second";
	EXPECT_EQ(Asked(1), 0u) << "an answered server is not asked again";
	EXPECT_EQ(serverlistultimatecount, 2u);
	FakeNetDriver::Advance(1);
	CL_TimeoutServerList();
	EXPECT_EQ(serverlistultimatecount, serverlistcount) << "past the time-out the browser waits no longer";
	// A further whole second would bring another request if node 2 were still being asked.
	FakeNetDriver::Advance(TICRATE);
	CL_TimeoutServerList();
	EXPECT_EQ(Asked(2), 0u);
	ASSERT_EQ(serverlistcount, 1u);
	EXPECT_STREQ(serverlist[0].servername, "Quick");
}

TEST_F(ServerList, TheListStopsAtTheFirstServerWithoutANode)
{
	// The third entry is good, yet it gets no node and isn't counted: the query ends at "end"
	// instead of skipping it.
	const msg_server_t list[] = {Listed("127.0.0.1", "1"), Listed("end", "2"), Listed("127.0.0.1", "3"), {}};
	CL_QueryServerList(list);
	EXPECT_EQ(made.size(), 1u);
	EXPECT_EQ(serverlistultimatecount, 1u);
}

TEST_F(ServerList, WithoutANetworkNothingIsAsked)
{
	// Covers the fixture's OpenSocket for this test; being the inner one, it is restored first.
	Scoped<bool (*)()> closed(I_NetOpenSocket, nullptr);
	const msg_server_t list[] = {Listed("127.0.0.1", "1"), {}};
	CL_QueryServerList(list);
	EXPECT_FALSE(netgame);
	EXPECT_TRUE(made.empty());
	EXPECT_TRUE(wire_.sent.empty());
}

} // namespace
} // namespace unity_net_serverlist_test
