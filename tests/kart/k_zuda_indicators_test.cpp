// The three indicators that follow a zuda: made with the kart (and again by
// the per-tic update when one is gone), kept on the zuda, and shown by the
// tilt, the sliptide charge and the trick.
#include <gtest/gtest.h>

#include "game/g_game.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_round.h"
#include "math/tables.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_user.h"
#include "items_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_indicators_test
{

namespace
{

constexpr uint32_t kPaperSprite = 0x1000;

using ZudaIndicators = ItemTest;

void UpdateAll(player_t *player)
{
	K_UpdateStumbleIndicator(player);
	K_UpdateWavedashIndicator(player);
	K_UpdateTrickIndicator(player);
}

TEST_F(ZudaIndicators, UpdatesMakeEachIndicatorOnceAndPlaceItByTheZuda)
{
	mobj_t *zuda = kart->mo;
	UpdateAll(kart);
	UpdateAll(kart);
	ASSERT_EQ(All(MT_SMOOTHLANDING).size(), 1u);
	ASSERT_EQ(All(MT_WAVEDASH).size(), 1u);
	ASSERT_EQ(All(MT_TRICKINDICATOR).size(), 1u);
	for (mobj_t *mo : {kart->stumbleIndicator, kart->wavedashIndicator, kart->trickIndicator})
		EXPECT_EQ(mo->target, zuda);
	EXPECT_EQ(kart->trickIndicator->tracer->type, MT_OVERLAY);
	EXPECT_EQ(kart->trickIndicator->tracer->target, kart->trickIndicator);

	// Facing east and standing: the stumble indicator at the middle, the
	// wavedash indicator 40 behind and the trick indicator 150 ahead.
	const fixed16_t middle = zuda->z + zuda->height / 2;
	EXPECT_EQ(kart->stumbleIndicator->x, zuda->x);
	EXPECT_EQ(kart->stumbleIndicator->z, middle);
	EXPECT_EQ(kart->wavedashIndicator->x, zuda->x - 40 * mapobjectscale);
	EXPECT_EQ(kart->wavedashIndicator->angle, ANGLE_90);
	EXPECT_EQ(kart->wavedashIndicator->scale, zuda->scale * 3 / 2);
	EXPECT_EQ(kart->trickIndicator->x, zuda->x + 150 * mapobjectscale);
	EXPECT_EQ(kart->trickIndicator->z, middle);

	// A removed indicator comes back at the next update.
	P_RemoveMobj(kart->wavedashIndicator);
	K_UpdateWavedashIndicator(kart);
	EXPECT_EQ(All(MT_WAVEDASH).size(), 1u);
	EXPECT_FALSE(P_MobjWasRemoved(kart->wavedashIndicator));
}

// A kart comes with its indicators; a rebirth takes them away and the kart spawned again brings one of each.
TEST_F(ZudaIndicators, AKartIsSpawnedWithItsIndicatorsAndARebirthLeavesNoneBehind)
{
	for (int round = 0; round < 2; round++)
	{
		ASSERT_EQ(All(MT_SMOOTHLANDING).size(), 1u) << round;
		ASSERT_EQ(All(MT_WAVEDASH).size(), 1u) << round;
		ASSERT_EQ(All(MT_TRICKINDICATOR).size(), 1u) << round;
		ASSERT_EQ(All(MT_OVERLAY).size(), 1u) << round;
		for (mobj_t *mo : {kart->stumbleIndicator, kart->wavedashIndicator, kart->trickIndicator})
			EXPECT_EQ(mo->target, kart->mo) << round;
		EXPECT_EQ(kart->trickIndicator->tracer->target, kart->trickIndicator);
		// Hidden until shown; the trick indicator is drawn only in its own player's views.
		EXPECT_EQ(kart->stumbleIndicator->renderflags & ZUDA_DONTDRAW, ZUDA_DONTDRAW);
		EXPECT_EQ(kart->wavedashIndicator->renderflags & ZUDA_DONTDRAW, ZUDA_DONTDRAW);
		EXPECT_EQ(kart->trickIndicator->renderflags & ZUDA_DONTDRAW, ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(kart));
		if (round == 1)
			break;
		kart->jointime = 5; // a player of the round, reborn in the level
		G_PlayerReborn(0, false);
		EXPECT_TRUE(All(MT_SMOOTHLANDING).empty());
		EXPECT_TRUE(All(MT_WAVEDASH).empty());
		EXPECT_TRUE(All(MT_TRICKINDICATOR).empty());
		EXPECT_TRUE(All(MT_OVERLAY).empty());
		P_SpawnPlayer(0);
	}
}

TEST_F(ZudaIndicators, TheStumbleIndicatorShowsMoreThePastTheTiltLimit)
{
	const uint32_t own = K_GetPlayerDontDrawFlag(kart);
	ASSERT_NE(own, 0u);
	struct Case
	{
		int32_t pitchdegrees;
		bool onground;
		uint32_t airtime;
		int32_t translucency; // -1: hidden in every view
	};
	const Case cases[] = {
		{0, true, 0, -1},    // level
		{60, true, 0, -1},   // under the ground limit of 65 degrees
		{70, true, 0, 6},    // a fifth of the way from the limit to upright: level 2
		{90, true, 0, 0},    // upright: fully shown
		{70, false, 10, -1}, // in the air it shows nothing before 35 tics
		{70, false, 40, 4},  // 25 of the 45 degrees past the air limit: level 4
	};
	for (const Case &c : cases)
	{
		kart->mo->pitch = FixedAngle(c.pitchdegrees * U);
		kart->mo->z = c.onground ? kart->mo->floorz : kart->mo->floorz + 64 * U;
		kart->airtime = c.airtime;
		K_UpdateStumbleIndicator(kart);
		const uint32_t flags = kart->stumbleIndicator->renderflags;
		if (c.translucency < 0)
			EXPECT_EQ(flags & ZUDA_DONTDRAW, ZUDA_DONTDRAW) << c.pitchdegrees << " " << c.onground;
		else
		{
			EXPECT_EQ(flags & ZUDA_DONTDRAW, ZUDA_DONTDRAW & ~own) << c.pitchdegrees << " " << c.onground;
			EXPECT_EQ((flags & RF_TRANSMASK) >> RF_TRANSSHIFT, static_cast<uint32_t>(c.translucency))
				<< c.pitchdegrees << " " << c.onground;
		}
	}
}

TEST_F(ZudaIndicators, TheWavedashIndicatorStepsTowardItsChargeFrame)
{
	K_UpdateWavedashIndicator(kart);
	mobj_t *mo = kart->wavedashIndicator;
	EXPECT_EQ(mo->renderflags & ZUDA_DONTDRAW, ZUDA_DONTDRAW);
	EXPECT_EQ(mo->frame & 0xFF, 7u);

	kart->wavedash = 900; // full charge: frame 0, one step a tic
	kart->wavedashdelay = 0;
	for (uint32_t expected : {6u, 5u, 4u})
	{
		K_UpdateWavedashIndicator(kart);
		EXPECT_EQ(mo->frame & 0xFF, expected);
	}
	EXPECT_EQ(mo->renderflags & ZUDA_DONTDRAW, 0u);
	EXPECT_NE(mo->renderflags & kPaperSprite, 0u);

	kart->wavedash = 60; // at most 60 hides it again
	K_UpdateWavedashIndicator(kart);
	EXPECT_EQ(mo->renderflags & ZUDA_DONTDRAW, ZUDA_DONTDRAW);
	EXPECT_EQ(mo->frame & 0xFF, 7u);
}

TEST_F(ZudaIndicators, AFinishedTrickLeavesAGhostAndHidesTheIndicator)
{
	MakeState(S_INVISIBLE, -1, S_INVISIBLE);
	MakeState(S_TRICKINDICATOR_UNDERLAY, -1, S_TRICKINDICATOR_UNDERLAY);
	MakeState(S_TRICKINDICATOR_OVERLAY, -1, S_TRICKINDICATOR_OVERLAY);
	K_UpdateTrickIndicator(kart);
	mobj_t *mo = kart->trickIndicator;
	P_SetMobjState(mo, S_TRICKINDICATOR_UNDERLAY);
	P_SetMobjState(mo->tracer, S_TRICKINDICATOR_OVERLAY);

	kart->trickpanel = 1; // still on the panel: it stays
	K_UpdateTrickIndicator(kart);
	EXPECT_EQ(mo->state, &states[S_TRICKINDICATOR_UNDERLAY]);
	EXPECT_TRUE(All(MT_GHOST).empty());

	kart->trickpanel = 0;
	K_UpdateTrickIndicator(kart);
	EXPECT_EQ(mo->state, &states[S_INVISIBLE]);
	EXPECT_EQ(mo->tracer->state, &states[S_INVISIBLE]);
	ASSERT_EQ(All(MT_GHOST).size(), 1u);
	const mobj_t *ghost = All(MT_GHOST)[0];
	EXPECT_EQ(ghost->fuse, 12);
	EXPECT_EQ(ghost->height, 1);
	EXPECT_EQ(ghost->rollangle, 0x10000000u);

	K_UpdateTrickIndicator(kart); // hidden already: no second ghost
	EXPECT_EQ(All(MT_GHOST).size(), 1u);
}

TEST_F(ZudaIndicators, NothingWithoutALiveZuda)
{
	K_UpdateStumbleIndicator(nullptr);
	P_RemovePlayerIndicators(kart);
	P_RemoveMobj(kart->mo);
	UpdateAll(kart);
	EXPECT_TRUE(All(MT_SMOOTHLANDING).empty());
	EXPECT_TRUE(All(MT_TRICKINDICATOR).empty());
}

} // namespace

} // namespace unity_kart_k_zuda_indicators_test
