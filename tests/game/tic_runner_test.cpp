// The tic runner of one machine: made tics, local commands and net commands.
#include <gtest/gtest.h>

#include "support/test_world.h"

#include "game/fake_clock.h"

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "support/engine_states.h"
#include "support/sent_netxcmds.h"

namespace unity_game_tic_runner_test
{

namespace
{
// What the test's net command saw: the tic it ran before, and its payload.
struct Received
{
	uint32_t tic;
	int32_t player;
	std::vector<uint8_t> bytes;
};
std::vector<Received> received;
// An id the test borrows for its commands.
constexpr netxcmd_t XD_TEST = static_cast<netxcmd_t>(40);

// Reads two bytes whatever the payload holds; the runner bounds it.
void ReceiveTwo(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	Received r{gametic, playernum, {}};
	for (int i = 0; i < 2 && *p < end; i++)
		r.bytes.push_back(*(*p)++);
	received.push_back(r);
	if (r.bytes.size() == 2 && r.bytes[0] == 0xAA)
	{
		const uint8_t again[2] = {0xBB, 0};
		SendNetXCmdForPlayer(0, XD_TEST, again, sizeof again);
	}
}

class TicRunner : public TestWorld
{
protected:
	void SetUp() override
	{
		FakeClock::Start(5 * FakeClock::kSecond);
		received.clear();
		saved_ = netxcmd_receivers[XD_TEST];
		RegisterNetXCmd(XD_TEST, ReceiveTwo);
		yrvo::test::JoinOwnNode();
		// A game state without a ticker of its own: commands are sent.
		gamestate = GS_DEDICATEDSERVER;
	}
	void TearDown() override
	{
		RegisterNetXCmd(XD_TEST, saved_); // the id's own receiver, once the commands that own it are registered
		FakeClock::Stop();
		TestWorld::TearDown();
	}
	netxcmd_receiver_t saved_ = nullptr;
	// One clock tic, then the runner.
	static bool Tic(uint32_t tics = 1)
	{
		FakeClock::Advance(tics);
		I_UpdateTime();
		return TryRunTics(static_cast<int32_t>(tics));
	}
};

TEST_F(TicRunner, ANetCommandQueuedInATicRunsOnceBeforeTheNext)
{
	ASSERT_TRUE(Tic());
	ASSERT_EQ(gametic, 1u);
	const uint8_t payload[3] = {0xAA, 7, 9};
	SendNetXCmdForPlayer(0, XD_TEST, payload, 2);
	SendNetXCmdForPlayer(0, XD_TEST, payload + 1, 2);
	for (int i = 0; i < 4; i++)
		Tic();
	ASSERT_EQ(received.size(), 3u);
	EXPECT_EQ(received[0].tic, 1u);
	EXPECT_EQ(received[0].bytes, (std::vector<uint8_t>{0xAA, 7}));
	EXPECT_EQ(received[1].tic, 1u) << "the next command starts after the first's payload";
	EXPECT_EQ(received[1].bytes, (std::vector<uint8_t>{7, 9}));
	EXPECT_EQ(received[2].tic, 2u) << "queued while tic 1's commands ran: before tic 2";
	EXPECT_EQ(received[2].bytes, (std::vector<uint8_t>{0xBB, 0}));
}

TEST_F(TicRunner, AReceiverReadsNoFurtherThanItsPlayersBlock)
{
	Tic();
	SendNetXCmdForPlayer(0, XD_TEST, nullptr, 0);
	Tic();
	ASSERT_EQ(received.size(), 1u);
	EXPECT_TRUE(received[0].bytes.empty()) << "the block ends after the id";
}

TEST_F(TicRunner, AnUnknownCommandSkipsTheRestOfTheBlockAndTheServerKicksItsSender)
{
	Tic();
	for (uint8_t id : {uint8_t{0}, uint8_t{41}, uint8_t{20}})
	{
		received.clear();
		D_ClearLocalTextcmd(0); // the kick of the round before
		const uint8_t one = 1;
		SendNetXCmdForPlayer(0, static_cast<netxcmd_t>(id), &one, 1);
		SendNetXCmdForPlayer(0, XD_TEST, &one, 1);
		yrvo::test::ForgetSentNetXCmds();
		const std::string printed = yrvo::test::Captured([] { Tic(); });
		EXPECT_TRUE(received.empty()) << int{id};
		EXPECT_NE(printed.find("Got unknown net command [0]=" + std::to_string(id) + " (max 4)"), std::string::npos)
			<< printed;
		ASSERT_EQ(yrvo::test::SentNetXCmds().size(), 1u) << int{id};
		EXPECT_EQ(yrvo::test::SentNetXCmds()[0].id, XD_KICK);
		EXPECT_EQ(yrvo::test::SentNetXCmds()[0].payload, (std::vector<uint8_t>{0, KICK_MSG_CON_FAIL}));
	}
}

TEST_F(TicRunner, AFullQueueRefusesTheCommandAndSaysSo)
{
	const std::vector<uint8_t> payload(300, 1);
	SendNetXCmdForPlayer(0, XD_TEST, payload.data(), payload.size());
	EXPECT_EQ(GetFreeXCmdSize(0), 509 - 301);
	const std::vector<uint8_t> rest(205, 2);
	SendNetXCmdForPlayer(0, XD_TEST, rest.data(), rest.size());
	EXPECT_EQ(GetFreeXCmdSize(0), 2) << "507 used";
	SendNetXCmdForPlayer(0, XD_TEST, nullptr, 0);
	SendNetXCmdForPlayer(0, XD_TEST, nullptr, 0);
	EXPECT_EQ(GetFreeXCmdSize(0), 0) << "509 used: a command without payload still fits";
	SendNetXCmdForPlayer(0, XD_TEST, nullptr, 0);
	const std::string printed = yrvo::test::Captured([] { SendNetXCmdForPlayer(0, XD_TEST, nullptr, 0); });
	EXPECT_NE(printed.find("NetXCmd buffer full, cannot add netcmd 40! (size: 510, needed: 0)"), std::string::npos)
		<< printed;
	uint16_t used = 0;
	D_LocalTextcmd(0, &used);
	EXPECT_EQ(used, 510);
}

TEST_F(TicRunner, EachLocalCommandIsBuiltMarkedAndQueued)
{
	Tic();
	EXPECT_TRUE(D_LocalTiccmd(0)->flags & TCF_ARRIVED);
	EXPECT_TRUE(netcmds[0][0].flags & TCF_ARRIVED);
	D_ResetTiccmdAngle(0, 0x12345678);
	EXPECT_EQ(+D_LocalTiccmd(0)->angle, 0x1234);
	EXPECT_EQ(+localcmds[0][34].angle, 0x1234) << "every buffered command";
}

TEST_F(TicRunner, AMissingCommandRepeatsThePreviousOneUnmarked)
{
	Tic(3);
	EXPECT_EQ(gametic, 3u);
	EXPECT_TRUE(netcmds[0][0].flags & TCF_ARRIVED);
	for (uint32_t tic : {1u, 2u})
	{
		EXPECT_FALSE(netcmds[tic][0].flags & TCF_ARRIVED) << tic;
	}
}

TEST_F(TicRunner, BotsBuildTheirOwnCommands)
{
	yrvo::test::JoinPlayer(3);
	players[3].bot = true;
	for (uint32_t tic : {0u, 1u})
	{
		netcmds[tic][3] = ticcmd_t{};
		netcmds[tic][3].forwardmove = 7;
		netcmds[tic][3].flags = TCF_ARRIVED;
	}
	Tic(2);
	for (uint32_t tic : {0u, 1u})
	{
		// A bot without a kart sends the empty command.
		EXPECT_EQ(netcmds[tic][3].forwardmove, 0) << tic;
		EXPECT_EQ(netcmds[tic][3].flags, 0) << tic;
	}
}

TEST_F(TicRunner, NoDueTicWaitsAndShowsTheStop)
{
	EXPECT_FALSE(TryRunTics(1)) << "the clock has not moved";
	EXPECT_TRUE(hu_stopped);
	EXPECT_TRUE(Tic());
	EXPECT_FALSE(hu_stopped);
}

TEST_F(TicRunner, ClearingATicForgetsItsFlagsAndCommands)
{
	const uint8_t payload[2] = {1, 2};
	SendNetXCmdForPlayer(0, XD_TEST, payload, 2);
	D_PlaceTextcmd(7, 0, 0);
	netcmds[7][5].flags = TCF_ARRIVED;
	D_Clearticcmd(7);
	EXPECT_EQ(netcmds[7][5].flags, 0);
	EXPECT_FALSE(D_ExecuteTextcmds(7));
	EXPECT_TRUE(received.empty());
}
} // namespace

// A machine playing alone holds its commands back by "mindelay" as a network game does, once the delay has lasted a
// second: a command built in one update is the one its tic gets that many updates later.
TEST_F(TicRunner, AMachineAloneDelaysItsCommandsByTheMinimumDelay)
{
	for (int32_t delay : {0, 2, 5})
	{
		SCOPED_TRACE(delay);
		CV_StealthSetValue(&cv_mindelay, delay);
		for (int i = 0; i < 40; i++)
			Tic();
		localcmds[0][0].forwardmove = 42; // the command this update built, already sent with no delay
		const uint32_t marked = maketic - 1;
		for (int i = 0; i < 8; i++)
			Tic();
		int32_t found = -1;
		for (uint32_t tic = marked + 1; tic < maketic; tic++)
			if (netcmds[tic % BACKUPTICS][0].forwardmove == 42)
				found = static_cast<int32_t>(tic - marked);
		EXPECT_EQ(found, delay == 0 ? -1 : delay);
		localcmds[0][0].forwardmove = 0;
	}
	CV_StealthSet(&cv_mindelay, cv_mindelay.defaultvalue);
}

} // namespace unity_game_tic_runner_test
