// Battle power-ups: granted with their announcement, freeze and darkness,
// stacked, timed, and dropped as paper items another player picks up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "hud/k_hud.h"
#include "info/info.h"
#include "kart/items_fixture.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_powerup.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"

namespace unity_race_k_powerup_test
{

// Each test runs on the item fixture's kart with the level clock set to tic 500 and the aura hook
// replaced by a counter. Grants, drops and pickups are then judged by the kart's own timers, the
// queued messages and the spawned objects.
class PowerUps : public ItemTest
{
protected:
	void SetUp() override
	{
		ItemTest::SetUp();
		// A fixed clock makes the tic stamps exact: the darkness runs from 500 to 548, 48 tics,
		// and the music fade to 590, 90 tics.
		yrvo::test::AtLevelTime(500);
		auras = 0;
		installed_ = powerup_hooks;
		powerup_hooks.spawn_aura = [](player_t *) { auras++; };
	}
	void TearDown() override
	{
		powerup_hooks = installed_; // the program's own hooks, for the tests after this one
		ItemTest::TearDown();
	}
	// Static, so the hook's captureless lambda can count in it. The tests share it for that
	// reason, and SetUp has to zero it.
	static inline int32_t auras = 0;
	poweruphooks_t installed_{};
};

TEST_F(PowerUps, AGrantAnnouncesFreezesDarkensAndStacks)
{
	K_GivePowerUp(kart, POWERUP_SMONITOR, 300);
	EXPECT_EQ(kart->smonitortics, 300);
	EXPECT_EQ(kart->invincibilitytimer, 300);
	EXPECT_EQ(kart->flashing, 70);
	EXPECT_EQ(kart->clashcooldown, 40);
	EXPECT_EQ(kart->powerupvfxtimer, 40);
	EXPECT_EQ(kart->mo->hitlag, MAXHITLAGTICS) << "40 tics asked, held at the cap";
	EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{"Got S MONITOR!"})
		<< "the kart's view announces it";
	EXPECT_EQ(g_darkness.start, 500u);
	EXPECT_EQ(g_darkness.end, 548u);
	EXPECT_EQ(g_musicfade.start, 500u);
	EXPECT_EQ(g_musicfade.end, 590u);
	EXPECT_EQ(auras, 1);
	// A second one adds its time to both counters and keeps the one aura.
	K_GivePowerUp(kart, POWERUP_SMONITOR, 300);
	EXPECT_EQ(kart->smonitortics, 600);
	EXPECT_EQ(kart->invincibilitytimer, 600);
	EXPECT_EQ(auras, 1);
	EXPECT_EQ(K_AnyPowerUpRemaining(kart), 1u);
	K_GivePowerUp(kart, POWERUP_SMONITOR, 70000);
	// 600 + 70000 = 70600 does not fit in 16 bits, so the sum has to stop at 65535 instead of
	// wrapping to 5064.
	EXPECT_EQ(kart->smonitortics, UINT16_MAX) << "the timer stops at its largest value";
}

TEST_F(PowerUps, EachKindHasItsMessageAndItsTimer)
{
	struct Case
	{
		int32_t kind;
		const char *message;
		// The mask K_AnyPowerUpRemaining should return with only this kind active. It is 0 for the
		// kinds that leave no timer running.
		uint32_t running;
	};
	const Case cases[] = {
		{POWERUP_SMONITOR, "Got S MONITOR!", 1u << 0},
		{POWERUP_BARRIER, "Got MEGA BARRIER!", 1u << 1},
		{POWERUP_BUMPER, "Got BUMPER RESTOCK!", 0},
		{POWERUP_BADGE, "Got RHYTHM BADGE!", 1u << 3},
		{POWERUP_SUPERPIPPIT, "Got SUPER PIPPIT!", 1u << 4},
		{POWERUP_POINTS, "Got 6 POINTS!", 0},
	};
	for (const Case &c : cases)
	{
		// Time left from the case before would show in the mask: with the S monitor still running,
		// the barrier's case would read 3 instead of 2.
		kart->smonitortics = kart->barriertics = kart->badgetics = 0;
		if (!P_MobjWasRemoved(kart->swarmcontroller))
			P_RemoveMobj(kart->swarmcontroller); // the swarm's time is its controller's
		// The check below compares the whole queue with one message, so the previous case's
		// announcement must not linger.
		K_ResetMessages();
		K_GivePowerUp(kart, c.kind, 200);
		EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{c.message});
		EXPECT_EQ(K_AnyPowerUpRemaining(kart), c.running) << c.message;
		EXPECT_EQ(K_PowerUpRemaining(kart, c.kind), c.running ? 200 : 0) << c.message;
	}
	K_ResetMessages();
	K_GivePowerUp(kart, 99, 200);
	K_GivePowerUp(kart, KITEM_SNEAKER, 200);
	EXPECT_TRUE(yrvo::test::QueuedMessages(0).empty()) << "not a power-up";
	EXPECT_EQ(K_PowerUpRemaining(kart, 99), 0);
	EXPECT_EQ(K_PowerUpRemaining(kart, POWERUP_BUMPER), 0);
}

TEST_F(PowerUps, DroppedPowerUpsBecomePaperItemsThatCarryTheirTime)
{
	MakeState(S_ITEMBACKDROP, -1, S_ITEMBACKDROP);
	kart->smonitortics = 300;
	// Deliberately shorter than the S monitor's 300 tics: taking those off 200 would pass zero,
	// which is where the floor of one tic shows.
	kart->invincibilitytimer = 200;
	kart->barriertics = 100;
	// Above the 525-tic minimum, so this time is carried unchanged, while the barrier's 100 is
	// raised to 525.
	kart->badgetics = 900;
	K_DropPowerUps(kart);
	EXPECT_EQ(kart->invincibilitytimer, 1) << "the S monitor's time goes, one tic is kept";
	EXPECT_EQ(K_AnyPowerUpRemaining(kart), 0u);
	const std::vector<mobj_t *> paper = All(MT_FLOATINGITEM);
	// Stops the test before the indexing below if an item is missing. The checks also rely on the
	// order S monitor, barrier, badge.
	ASSERT_EQ(paper.size(), 3u);
	EXPECT_EQ(paper[0]->threshold, POWERUP_SMONITOR);
	EXPECT_EQ(paper[0]->movecount, 525) << "300 tics left: at least 525";
	EXPECT_EQ(paper[1]->threshold, POWERUP_BARRIER);
	EXPECT_EQ(paper[1]->movecount, 525);
	EXPECT_EQ(paper[2]->threshold, POWERUP_BADGE);
	EXPECT_EQ(paper[2]->movecount, 900);

	// Another player picks the badge up with its time.
	player_t *other = AddPlayer(1, 64, 64);
	// The second player has no badge time yet, so the item's 900 tics arrive as exactly 900. The
	// effect timer gets the same 40 as in a direct grant.
	P_TouchSpecialThing(paper[2], other->mo, false);
	EXPECT_EQ(other->badgetics, 900);
	EXPECT_EQ(other->powerupvfxtimer, 40);
}

TEST_F(PowerUps, TheKartCountsItsTimersDown)
{
	kart->barriertics = 3;
	// One tic left, so the first think reaches 0 and the second starts from 0, the case where a
	// plain decrement would go past the end.
	kart->powerupvfxtimer = 1;
	ticcmd_t cmd{};
	K_ZudaPlayerThink(kart, &cmd);
	EXPECT_EQ(kart->barriertics, 2);
	EXPECT_EQ(kart->powerupvfxtimer, 0);
	K_ZudaPlayerThink(kart, &cmd);
	EXPECT_EQ(kart->powerupvfxtimer, 0) << "stops at 0";
}

} // namespace unity_race_k_powerup_test
