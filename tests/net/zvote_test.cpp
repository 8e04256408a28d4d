// Mid-game votes in a hosted level: the required count over player counts, the calls refused, a vote held through to
// its result and its action, and the cooldowns after success and failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/inputevent.h"
#include "game/g_input.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "support/scoped_value.h"
#include "support/sent_netxcmds.h"

namespace unity_net_zvote_test
{
namespace
{
using yrvo::test::Scoped;

// 0.6 * 65536 is 39321.6, rounded up to the next whole 16.16 step.
constexpr int32_t kQuorum = 39322; // 0.6

// The settings are set here as the net-variable command sets them on every machine.
class Votes : public HostedLevelTest
{
protected:
	void TearDown() override
	{
		// The vote and the settings are globals that outlive a test, so the next one would inherit
		// whatever is not put back here.
		K_ResetMidVote();
		cv_zvote_quorum.value = kQuorum;
		cv_zvote_spectators.value = 0;
		cv_zvote_rtv_allowed.value = cv_zvote_kick_allowed.value = cv_zvote_runitback_allowed.value = 1;
		HostedLevelTest::TearDown();
	}
	static std::string Call(int32_t sender, uint8_t type, int32_t variable)
	{
		// The variable travels as four bytes, lowest first: 300 (0x12C) becomes 0x2C, 0x01, 0, 0.
		const auto v = static_cast<uint32_t>(variable);
		return Deliver(sender, XD_CALLZVOTE,
			{type, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
				static_cast<uint8_t>(v >> 24)});
	}
	// The first view's vote button ("z" by default) goes down or up.
	static void Key(evtype_t type)
	{
		inputevent_t ev{};
		ev.type = type;
		ev.data1 = 'z';
		G_MapEventsToControls(&ev);
	}
	static void Present(int32_t count)
	{
		// The whole table is walked, so a smaller count also empties the slots that an earlier
		// call filled.
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			playeringame[slot] = slot < count;
			players[slot].spectator = false;
			players[slot].bot = false;
		}
	}
};

TEST_F(Votes, TheRequiredCountFollowsTheQuorum)
{
	struct quorumcase_t
	{
		int32_t players;
		int32_t quorum; // 16.16
		int32_t required;
	};
	// The product is rounded to the nearest whole, halves up: 4 players at 0.6 give 2.4 and need
	// 2, while 5 at 0.5 give 2.5 and need 3. Two players are the exception: 1.2 still needs 2, so
	// a caller cannot pass a vote alone.
	const quorumcase_t cases[] = {
		{1, kQuorum, 1},
		{2, kQuorum, 2},
		{3, kQuorum, 2},
		{4, kQuorum, 2},
		{5, kQuorum, 3},
		{8, kQuorum, 5},
		{16, kQuorum, 10},
		{16, 65536, 16},
		{4, 32768, 2},
		{5, 32768, 3},
	};
	for (const quorumcase_t &c : cases)
	{
		Present(c.players);
		cv_zvote_quorum.value = c.quorum;
		K_ResetMidVote();
		K_InitNewMidVote(0, MVT_RTV, 0, kNoVotePlayer);
		EXPECT_EQ(K_RequiredMidVotes(), c.required) << c.players << " players at " << c.quorum / 65536.0;
	}
	K_ResetMidVote();
	EXPECT_EQ(K_RequiredMidVotes(), 0) << "no vote, nothing required";
}

TEST_F(Votes, CallsThatMayNotRunChangeNothing)
{
	struct refusal_t
	{
		const char *what;
		int32_t caller;
		uint8_t type;
		int32_t variable;
	};
	SetAdminPlayer(1);
	Present(3);
	// For a kick the variable is the target's slot. Present(3) fills slots 0 to 2, so slot 9 is
	// empty.
	const refusal_t cases[] = {
		{"the host's own player", 1, MVT_KICK, 0},
		{"an administrator", 2, MVT_KICK, 1},
		{"oneself", 1, MVT_KICK, 1},
		{"an empty slot", 1, MVT_KICK, 9},
		{"no kind", 1, 7, 0},
		{"a slot beyond the table", 1, MVT_KICK, 300},
	};
	for (const refusal_t &c : cases)
	{
		Call(c.caller, c.type, c.variable);
		EXPECT_FALSE(g_midVote.active) << c.what;
	}
	cv_zvote_rtv_allowed.value = 0;
	Call(2, MVT_RTV, 0);
	EXPECT_FALSE(g_midVote.active) << "a kind the server does not allow";
	players[2].spectator = true;
	// The kind is allowed again, so being a spectator is the only reason left to refuse. The same
	// call then succeeds once cv_zvote_spectators is on.
	cv_zvote_rtv_allowed.value = 1;
	Call(2, MVT_RTV, 0);
	EXPECT_FALSE(g_midVote.active) << "a spectator, with spectator votes off";
	cv_zvote_spectators.value = 1;
	Call(2, MVT_RTV, 0);
	EXPECT_TRUE(g_midVote.active) << "a spectator, with spectator votes on";
	// A short payload is read as nothing.
	K_ResetMidVote();
	// The sender and kind are those just accepted, but a full payload has five bytes: the type and
	// four for the variable.
	Deliver(2, XD_CALLZVOTE, {MVT_RTV, 0});
	EXPECT_FALSE(g_midVote.active);
	D_ClearAdminPlayers();
}

TEST_F(Votes, AHeldButtonVotesAndThePassedVoteRunsItsAction)
{
	Present(2);
	log = Call(1, MVT_RTV, 0);
	ASSERT_TRUE(g_midVote.active) << log;
	EXPECT_EQ(K_CountMidVotes(), 1) << "the caller";
	ASSERT_EQ(K_RequiredMidVotes(), 2);
	// The host's button, down from before its box opened, opens it but never votes; a fresh press held for 35 tics
	// does.
	G_DefineDefaultControls();
	G_ApplyControlScheme(0, gamecontroldefault);
	Key(ev_keydown);
	// 60 tics are well past the 35 a vote needs, so a button held from before would have voted by
	// now if it counted.
	for (int32_t tic = 0; tic < 60; tic++)
		K_TickMidVote();
	EXPECT_EQ(g_midVote.localInput[0].slide, 17);
	EXPECT_FALSE(Queued(XD_SETZVOTE)) << "held over from before";
	Key(ev_keyup);
	// One tic must see the button up, or the next press would not count as fresh.
	K_TickMidVote();
	Key(ev_keydown);
	// This stops one tic short of the hold; the single tic after it sends the vote.
	for (int32_t tic = 0; tic < kMidVoteHoldTics - 1; tic++)
		K_TickMidVote();
	EXPECT_FALSE(Queued(XD_SETZVOTE));
	K_TickMidVote();
	EXPECT_TRUE(Queued(XD_SETZVOTE));
	Key(ev_keyup);
	// The yes arrives as the host's command.
	log = Deliver(0, XD_SETZVOTE, {});
	EXPECT_EQ(K_CountMidVotes(), 2) << log;
	yrvo::test::ForgetSentNetXCmds();
	K_TickMidVote();
	EXPECT_EQ(g_midVote.end, 1u) << "decided at once";
	EXPECT_EQ(g_midVote.endVotes, 2);
	// The deciding tic already set end to 1. The loop adds kMidVoteEndTics - 2 more, and the call
	// after it completes the count and runs the action.
	for (uint32_t tic = 1; tic < kMidVoteEndTics - 1; tic++)
		K_TickMidVote();
	EXPECT_FALSE(Queued(XD_EXITLEVEL)) << "the action waits for the result's display";
	K_TickMidVote();
	EXPECT_TRUE(Queued(XD_EXITLEVEL));
	EXPECT_FALSE(g_midVote.active);
	EXPECT_EQ(g_midVote.delay, static_cast<uint32_t>(cv_zvote_delay.value * TICRATE));
	// The cooldown refuses the next call.
	Call(1, MVT_RUNITBACK, 0);
	// The refused call is of another kind than the passed vote, so the cooldown is shared between
	// kinds.
	EXPECT_FALSE(g_midVote.active);
}

TEST_F(Votes, AVoteWithoutEnoughYesFailsWithTheLongerCooldown)
{
	Present(2);
	Call(1, MVT_KICK, 0);
	EXPECT_FALSE(g_midVote.active) << "the host's player is never kicked";
	Present(3);
	Call(1, MVT_KICK, 2);
	ASSERT_TRUE(g_midVote.active);
	Deliver(2, XD_SETZVOTE, {});
	EXPECT_EQ(K_CountMidVotes(), 1) << "the target's yes never counts";
	yrvo::test::ForgetSentNetXCmds();
	// The loop covers the vote's full length and then the result's display, with one tic to spare.
	for (uint32_t tic = 0; tic <= static_cast<uint32_t>(cv_zvote_length.value) * TICRATE + kMidVoteEndTics; tic++)
		K_TickMidVote();
	EXPECT_FALSE(g_midVote.active);
	EXPECT_FALSE(Kicked(2));
	// The delay setting is in seconds, turned into tics here; a failed vote waits twice as long as
	// a passed one.
	EXPECT_EQ(g_midVote.delay, static_cast<uint32_t>(cv_zvote_delay.value * TICRATE * 2));
}

TEST_F(Votes, TheNextAllowedKindWrapsAndEndsWithItself)
{
	cv_zvote_kick_allowed.value = 0;
	cv_zvote_runitback_allowed.value = 0;
	// With only MVT_RTV allowed, the search reaches it from itself, from a kind that is switched
	// off and from 9, which is no kind.
	EXPECT_EQ(K_GetNextAllowedMidVote(MVT_RTV, false), MVT_RTV);
	EXPECT_EQ(K_GetNextAllowedMidVote(MVT_KICK, true), MVT_RTV);
	EXPECT_EQ(K_GetNextAllowedMidVote(9, false), MVT_RTV);
	cv_zvote_rtv_allowed.value = 0;
	// With nothing allowed the search still ends, and MVT__MAX stands for no kind.
	EXPECT_EQ(K_GetNextAllowedMidVote(MVT_RTV, false), MVT__MAX);
	EXPECT_STREQ(K_GetMidVoteLabel(MVT__MAX), "N/A");
}
} // namespace
} // namespace unity_net_zvote_test
