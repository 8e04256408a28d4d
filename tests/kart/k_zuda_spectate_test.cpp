// Spectators joining a running level: the late joiner who waits, the order
// of those waiting, the bot that makes room and the restart for a new field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "net/d_netxcmd.h"
#include "support/engine_states.h"
#include "world/p_specials.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_spectate_test
{

namespace
{

class Spectating : public ZudaTest
{
protected:
	// A running network game's level, entered before the kart spawns.
	void SetUp() override
	{
		G_SetGamestate(GS_LEVEL);
		yrvo::test::UseNetGame(true);
		ZudaTest::SetUp();
	}
	void TearDown() override
	{
		// The field size is a console variable, so it goes back to 8 here and one test's limit
		// does not reach the next.
		CV_StealthSetValue(&cv_maxplayers, 8);
		ZudaTest::TearDown();
	}
	// Slot n playing, a bot or a human.
	player_t *Racer(int32_t n, bool bot = false)
	{
		// Slot 0 is the kart the fixture already spawned. The others stand on a grid of eight
		// columns, so each slot gets its own spot: slot 10 lands at x 16 + 12 * 2 = 40 and y 24 +
		// 40 * 1 = 64.
		player_t *player = n == 0 ? kart : AddPlayer(n, 16 + 12 * (n % 8), 24 + 40 * (n / 8));
		player->bot = bot;
		return player;
	}
	// Slot n watching; wanting to join when asked.
	player_t *Watcher(int32_t n, bool wants = true)
	{
		// The slot is filled as a human racer first and then turned into a watcher. With wants
		// false the test raises PF_WANTSTOJOIN itself and so picks the check at which the wait
		// begins.
		player_t *player = Racer(n);
		player->spectator = true;
		if (wants)
			player->pflags |= PF_WANTSTOJOIN;
		return player;
	}
};

TEST_F(Spectating, ALateSpectatorWaitsForTheNextLevel)
{
	Racer(1);
	player_t *late = Watcher(2);
	yrvo::test::WithStartTime(100);
	struct Case
	{
		const char *what;
		uint32_t time;
		bool joins;
	};
	// At 35 tics a second and a start at tic 100 the limit is level time 800: a check on that tic
	// still lets the player in, one at 801 does not.
	const Case cases[] = {
		{"25 seconds after the start", 100 + 875, false},
		{"just past the 20 seconds", 100 + 701, false},
		{"on the 20th second", 100 + 700, true},
	};
	for (const Case &c : cases)
	{
		yrvo::test::AtLevelTime(c.time);
		// The same player serves every row, so both the watching and the wish are set anew before
		// each check.
		late->spectator = true;
		late->pflags |= PF_WANTSTOJOIN;
		K_CheckSpectateStatus(false);
		EXPECT_EQ(late->spectator == 0, c.joins) << c.what;
	}
}

TEST_F(Spectating, NobodyJoinsOnceSomeoneFinishedOrPassedTheFirstLap)
{
	player_t *other = Racer(1);
	player_t *late = Watcher(2);
	yrvo::test::AtLevelTime(10);
	other->exiting = 1;
	K_CheckSpectateStatus(false);
	EXPECT_TRUE(late->spectator) << "a finisher";
	// The finisher is taken back first, so that the lap count alone has to keep the watcher out.
	other->exiting = 0;
	other->laps = 2;
	G_SetGametype(0);
	ASSERT_TRUE(gametyperules & GTR_CIRCUIT);
	K_CheckSpectateStatus(false);
	EXPECT_TRUE(late->spectator) << "a second lap";
	// The wish was raised once, in Watcher, so this join also shows that the two refused checks
	// left it standing.
	other->laps = 1;
	K_CheckSpectateStatus(false);
	EXPECT_FALSE(late->spectator);
}

TEST_F(Spectating, AFullFieldMakesRoomOnlyByABot)
{
	CV_StealthSetValue(&cv_maxplayers, 8);
	struct Case
	{
		const char *what;
		int humans, bots;
		bool joins;
		int removed; // the bot's slot, or -1
	};
	const Case cases[] = {
		{"eight humans", 8, 0, false, -1},
		{"six humans and two bots", 6, 2, true, 7},
		{"seven humans and a free place", 7, 0, true, -1},
	};
	// The hook is added once and appends each quit reason plus a space to a script global, so a
	// single quit with reason 6 reads "6 " and a second one would show as well.
	yrvo::test::RunScript("addHook('PlayerQuit', function(player, reason) rawset(_G, 'quits', (rawget(_G, 'quits') "
						  "or '') .. reason .. ' ') end)");
	for (const Case &c : cases)
	{
		Restart();
		LoadRow(2);
		// The level was started over, so the fixture's kart pointer is renewed with a fresh player
		// in slot 0.
		kart = AddPlayer(0, 64, 64);
		// Humans fill the low slots and bots the ones after them: with six humans and two bots,
		// slots 6 and 7 are the bots, which makes 7 the one to go.
		for (int i = 1; i < c.humans + c.bots; i++)
			Racer(i, i >= c.humans);
		player_t *waiting = Watcher(10);
		// Emptied after the field is built, so that quits from setting up the row do not count.
		yrvo::test::RunScript("rawset(_G, 'quits', '')");
		K_CheckSpectateStatus(false);
		EXPECT_EQ(waiting->spectator == 0, c.joins) << c.what;
		const std::string quits = yrvo::test::ScriptGlobal("quits");
		if (c.removed < 0)
			EXPECT_EQ(quits, "") << c.what;
		else
		{
			EXPECT_EQ(quits, "6 ") << c.what << ": the bot leaves the game";
			EXPECT_FALSE(playeringame[c.removed]) << c.what;
			EXPECT_TRUE(playeringame[c.removed - 1]) << "only the highest bot leaves";
		}
	}
}

TEST_F(Spectating, TheLongestWaitingJoinFirst)
{
	// With slot 0 this makes six racers, which leaves two places for three watchers.
	for (int32_t n = 1; n < 6; n++)
		Racer(n);
	player_t *twelve = Watcher(12, false), *nine = Watcher(9, false), *seven = Watcher(7, false);
	yrvo::test::WithStartTime(10000); // the race is not under way
	// Slot 9 asks first but may not come back yet; 12 and 7 ask a tic later.
	nine->pflags |= PF_WANTSTOJOIN;
	// The first check counts this down to 1 and keeps slot 9 out; the second lets it in.
	nine->spectatorreentry = 2;
	K_CheckSpectateStatus(true);
	EXPECT_TRUE(nine->spectator) << "not yet allowed back";
	EXPECT_EQ(nine->spectatorreentry, 1u);
	twelve->pflags |= PF_WANTSTOJOIN;
	seven->pflags |= PF_WANTSTOJOIN;
	K_CheckSpectateStatus(true);
	EXPECT_FALSE(nine->spectator) << "waited longest";
	EXPECT_FALSE(seven->spectator) << "the lower slot of an equal wait";
	EXPECT_TRUE(twelve->spectator) << "eight in the field and no bot to make room";
	EXPECT_EQ(twelve->spectatewait, 1u);
}

TEST_F(Spectating, ANewChallengerRestartsASmallField)
{
	Racer(1);
	player_t *third = Watcher(2);
	yrvo::test::AtLevelTime(10);
	CallTrace_Start();
	K_CheckSpectateStatus(true);
	EXPECT_FALSE(third->spectator);
	EXPECT_EQ(mapreset, 105u);
	EXPECT_TRUE(Music_Playing("comeon"));
}

TEST_F(Spectating, ABiggerFieldOrAPlainCheckPlaysOn)
{
	// Slots 0 to 2 race, one more than in the test before, and the same check with a reset asked
	// for leaves mapreset at 0.
	Racer(1);
	Racer(2);
	player_t *fourth = Watcher(3), *fifth = Watcher(4, false);
	yrvo::test::AtLevelTime(10);
	K_CheckSpectateStatus(true);
	EXPECT_FALSE(fourth->spectator) << "joins a field of three";
	EXPECT_EQ(mapreset, 0u);
	fifth->pflags |= PF_WANTSTOJOIN;
	K_CheckSpectateStatus(false);
	EXPECT_FALSE(fifth->spectator);
	EXPECT_EQ(mapreset, 0u) << "the caller did not ask about a reset";
	EXPECT_FALSE(Music_Playing("comeon"));
}

} // namespace

} // namespace unity_kart_k_zuda_spectate_test
