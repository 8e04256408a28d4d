// The Vaveda Vud: the ridden top with its sparks and arrow, its float and
// grind with the grind's sound and sparks, the riding hint, the throw and the
// wobble of a thrown top, and a top left behind when the shield changes.
#include <gtest/gtest.h>

#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"

namespace unity_objects_k_obj_gardentop_test
{

class GardenTop : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		kart = AddPlayer(0, 64, 64);
		kart->itemtype = KITEM_GARDENTOP;
		kart->itemamount = 1;
	}
	mobj_t *Deploy()
	{
		InMap([&] { Obj_GardenTopDeploy(kart->mo); });
		return K_GetGardenTop(kart);
	}
	// The top's tics with the drift button held or not.
	void Ride(mobj_t *top, int tics, bool down)
	{
		kart->cmd.buttons = down ? BT_DRIFT : 0;
		for (int i = 0; i < tics && !behave::Gone(top); i++)
		{
			InMap([&] { Obj_GardenTopThink(top); });
			leveltime++;
		}
	}
	player_t *kart = nullptr;
};

// Riding puts the top under the kart with six sparks a sixth of a turn apart and the rider's arrow at 3/4 scale.
TEST_F(GardenTop, DeployingPutsTheRiderOnATopWithItsSparksAndArrow)
{
	mobj_t *top = Deploy();
	ASSERT_NE(top, nullptr);
	EXPECT_EQ(top->tracer, kart->mo);
	EXPECT_EQ(kart->curshield, KSHIELD_TOP);
	EXPECT_EQ(kart->mo->radius, top->radius);
	EXPECT_EQ(top->cusval, 1);
	EXPECT_TRUE(top->flags & MF_NOCLIPHEIGHT);
	const std::vector<mobj_t *> sparks = OfType(MT_GARDENTOPSPARK);
	ASSERT_EQ(sparks.size(), 6u);
	for (std::size_t i = 0; i < sparks.size(); i++)
	{
		EXPECT_EQ(sparks[i]->target, top);
		EXPECT_EQ(static_cast<binangle_t>(sparks[i]->movedir), static_cast<binangle_t>(i * ANG60));
		EXPECT_EQ(sparks[i]->color, 66);
	}
	const std::vector<mobj_t *> arrows = OfType(MT_GARDENTOPARROW);
	ASSERT_EQ(arrows.size(), 1u);
	EXPECT_EQ(arrows[0]->scale, 3 * top->scale / 4);
}

// Released, the top rises a sixteenth of its height a tic to a quarter of it; held down, it sinks back at the same
// pace and grinds once on the ground: drift sparks, the grind test answers true, and the grind sound comes at the
// grind's start and every 28 tics from there, whatever the level's tic was.
TEST_F(GardenTop, HeldDownTheTopSinksIntoAGrindWithItsSoundEvery28Tics)
{
	mobj_t *top = Deploy();
	ASSERT_NE(top, nullptr);
	const fixed16_t step = top->height / 16;
	Ride(top, 1, false);
	EXPECT_EQ(top->lastlook, step);
	EXPECT_EQ(Played(sfx_s3ka0), 1) << "a top that starts sunk pops up";
	Ride(top, 10, false);
	EXPECT_EQ(top->lastlook, top->height / 4);
	EXPECT_EQ(top->sprzoff, top->height / 4);
	EXPECT_FALSE(Obj_GardenTopPlayerIsGrinding(kart));

	leveltime = 13; // the grind's rhythm is its own, not the level's
	Ride(top, 1, true);
	EXPECT_EQ(StateOf(top), S_GARDENTOP_SINKING1);
	EXPECT_EQ(top->lastlook, top->height / 4 - step);
	Ride(top, 3, true);
	ASSERT_EQ(top->lastlook, 0);
	EXPECT_EQ(Played(sfx_v3u79), 0) << "sinking is silent";
	EXPECT_EQ(top->cusval, 1);

	Ride(top, 57, true);
	EXPECT_TRUE(Obj_GardenTopPlayerIsGrinding(kart));
	EXPECT_EQ(top->cusval, 0);
	EXPECT_EQ(Played(sfx_v3u79), 3) << "tics 0, 28 and 56 of the grind";
	EXPECT_EQ(OfType(MT_DRIFTSPARK).size(), 57u);

	Ride(top, 1, false);
	EXPECT_EQ(StateOf(top), S_GARDENTOP_FLOATING);
	EXPECT_EQ(Played(sfx_s3ka0), 2);
	EXPECT_FALSE(Obj_GardenTopPlayerIsGrinding(kart));
}

// The hint shows for the first 105 ridden tics of a rider who never grinds, and a grind on the ground ends it at
// once; a thrown top or none never needs it.
TEST_F(GardenTop, TheRidingHintLastsUntilTheFirstGrindOr105Tics)
{
	mobj_t *top = Deploy();
	ASSERT_NE(top, nullptr);
	top->cusval = 0; // as after a grind: the tics alone decide
	Ride(top, 104, false);
	EXPECT_TRUE(Obj_GardenTopPlayerNeedsHelp(top));
	Ride(top, 1, false);
	EXPECT_FALSE(Obj_GardenTopPlayerNeedsHelp(top));

	top->cusval = 1;
	EXPECT_TRUE(Obj_GardenTopPlayerNeedsHelp(top));
	Ride(top, 5, true);
	EXPECT_FALSE(Obj_GardenTopPlayerNeedsHelp(top)) << "the first grind on the ground";
	EXPECT_FALSE(Obj_GardenTopPlayerNeedsHelp(nullptr));
}

// A throw leaves the rider without the item or the shield, lifted by the top's height, and the thrown top keeps the
// float height it had (0 when sunk), its thrower's grace of 20 tics, and wobbles to the side once its delay is over.
TEST_F(GardenTop, AThrownTopKeepsItsFloatHeightAndWobbles)
{
	mobj_t *top = Deploy();
	ASSERT_NE(top, nullptr);
	Ride(top, 6, true);
	ASSERT_EQ(top->lastlook, 0);
	const fixed16_t height = top->height, z = kart->mo->z;
	InMap([&] { Obj_GardenTopThrow(kart); });
	EXPECT_TRUE(behave::Gone(top));
	EXPECT_EQ(kart->itemtype, KITEM_NONE);
	EXPECT_EQ(kart->itemamount, 0);
	EXPECT_EQ(kart->curshield, KSHIELD_NONE);
	EXPECT_EQ(kart->mo->z, z + height);
	EXPECT_EQ(K_GetGardenTop(kart), nullptr);
	const std::vector<mobj_t *> thrown = OfType(MT_GARDENTOP);
	ASSERT_EQ(thrown.size(), 1u);
	mobj_t *shot = thrown[0];
	EXPECT_EQ(shot->extravalue1, 1);
	EXPECT_EQ(shot->lastlook, 0);
	EXPECT_EQ(shot->threshold, 20);
	EXPECT_FALSE(shot->flags & MF_NOCLIPTHING);

	shot->movefactor = 20 * U;
	shot->angle = 0;
	shot->reactiontime = 1;
	shot->momx = 20 * U;
	shot->momy = 0;
	InMap([&] { Obj_GardenTopThink(shot); });
	EXPECT_EQ(shot->momx, 20 * U) << "no wobble while the delay lasts";
	EXPECT_EQ(shot->momy, 0);
	EXPECT_EQ(shot->threshold, 19);
	for (int i = 0; i < 9; i++)
		InMap([&] { Obj_GardenTopThink(shot); });
	EXPECT_NE(shot->momy, 0) << "the side push turns with the wobble";
	EXPECT_GT(shot->momx, 0);
	EXPECT_GT(OfType(MT_GHOST).size(), 0u);
}

// The rider loses the top when its shield becomes another kind: the top goes on its next tic, and its sparks and
// arrow on theirs. Destroying the top throws it and kills it at once.
TEST_F(GardenTop, AnotherShieldRemovesTheRiddenTopAndItsFollowers)
{
	mobj_t *top = Deploy();
	ASSERT_NE(top, nullptr);
	kart->curshield = KSHIELD_BUBBLE;
	Ride(top, 1, false);
	EXPECT_TRUE(behave::Gone(top));
	for (mobj_t *mo : OfType(MT_GARDENTOPSPARK))
		InMap([&] { Obj_GardenTopSparkThink(mo); });
	for (mobj_t *mo : OfType(MT_GARDENTOPARROW))
		InMap([&] { Obj_GardenTopArrowThink(mo); });
	EXPECT_TRUE(OfType(MT_GARDENTOPSPARK).empty());
	EXPECT_TRUE(OfType(MT_GARDENTOPARROW).empty());

	kart->curshield = KSHIELD_NONE;
	kart->itemtype = KITEM_GARDENTOP;
	kart->itemamount = 1;
	ASSERT_NE(Deploy(), nullptr);
	InMap([&] { Obj_GardenTopDestroy(kart); });
	EXPECT_EQ(kart->curshield, KSHIELD_NONE);
	for (mobj_t *mo : OfType(MT_GARDENTOP))
		EXPECT_LE(mo->health, 0) << "the thrown top is killed";
}

// The arrow shows only in the rider's own views.
TEST_F(GardenTop, TheArrowShowsOnlyToTheRider)
{
	mobj_t *top = Deploy();
	ASSERT_NE(top, nullptr);
	mobj_t *arrow = OfType(MT_GARDENTOPARROW).at(0);
	InMap([&] { Obj_GardenTopArrowThink(arrow); });
	EXPECT_EQ(arrow->renderflags & ZUDA_DONTDRAW, ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(kart));
	EXPECT_EQ(arrow->angle, kart->mo->angle + ANGLE_180);
}

} // namespace unity_objects_k_obj_gardentop_test
