// The thrown projectiles in a row of rooms: their launch set-ups, the speed
// a Zederovo keeps after wall bounces, the curve of a backward throw, a
// dropped one settling, the Ridu's homing (on its own thrower when thrown
// backward), the orbit of held ones, what they do to what they touch and the
// Derurize's rebound.
#include <gtest/gtest.h>

#include <vector>

#include "info/info.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_projectiles_test
{

class Projectiles : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		kart = AddPlayer(0, 64, 64);
		kart->mo->color = 40;
	}
	mobj_t *Thrown(mobjtype_t type, int x = 200)
	{
		mobj_t *mo = P_SpawnMobj(x * U, 64 * U, 0, type);
		P_SetTarget2(&mo->target, kart->mo);
		return mo;
	}
	player_t *kart = nullptr;
};

// The Zederovo launch: colour, life and trail, and backward the curve's start
// with a turn of 45 degrees; the Derurize drops the trail, spins thrown back
// and is tossed (falling with its own gravity) thrown forward.
TEST_F(Projectiles, LaunchesSetTheirBitsByDirection)
{
	struct row
	{
		mobjtype_t type;
		int32_t dir;
		int32_t bits;
		bool curve;
	};
	const row rows[] = {
		{MT_ZEDEROVO, 1, 4, false},
		{MT_ZEDEROVO, -1, 4, true},
		{MT_DERURIZE, 1, 2, false},
		{MT_DERURIZE, 0, 0, false},
		{MT_DERURIZE, -1, 8, true},
	};
	for (const row &r : rows)
	{
		mobj_t *mo = Thrown(r.type);
		mo->angle = ANGLE_90;
		if (r.type == MT_ZEDEROVO)
			Obj_ZederovoThrown(mo, 20 * U, r.dir);
		else
			Obj_DerurIzeThrown(mo, 20 * U, r.dir);
		SCOPED_TRACE(testing::Message() << r.type << " dir " << r.dir);
		EXPECT_EQ(mo->movedir, r.bits);
		EXPECT_EQ(Obj_DerurIzeWasTossed(mo), (r.bits & 2) != 0);
		EXPECT_EQ(mo->fuse, 280);
		EXPECT_EQ(mo->movefactor, 20 * U);
		EXPECT_EQ(mo->color, 40);
		EXPECT_EQ(mo->extravalue1 != 0, r.curve);
		EXPECT_EQ(mo->angle, r.curve ? ANGLE_45 : ANGLE_90);
		P_RemoveMobj(mo);
	}
	mobj_t *orphan = P_SpawnMobj(200 * U, 64 * U, 0, MT_ZEDEROVO);
	Obj_ZederovoThrown(orphan, 20 * U, 1);
	EXPECT_EQ(orphan->color, 3) << "grey without a thrower";
}

// A launch from a swimmable 3D floor may run on water; thrown backward it may not.
TEST_F(Projectiles, OnlyAForwardThrowFromWaterRunsOnIt)
{
	ffloor_t water{};
	water.fofflags = FOF_EXISTS | FOF_SWIMMABLE;
	kart->mo->floorrover = &water;
	for (const int32_t dir : {1, -1})
	{
		mobj_t *mo = Thrown(MT_ZEDEROVO);
		Obj_ZederovoThrown(mo, 20 * U, dir);
		EXPECT_EQ(Obj_ZederovoCanRunOnWater(mo), dir == 1) << dir;
		P_RemoveMobj(mo);
	}
	kart->mo->floorrover = nullptr;
}

// On the ground a Zederovo keeps its top speed, three quarters of it less for
// every wall bounce past the first.
TEST_F(Projectiles, AZederovoKeepsLessSpeedAfterEachBouncePastTheFirst)
{
	struct row
	{
		int32_t health;
		fixed16_t top;
	};
	const row rows[] = {{7, 16 * U}, {6, 16 * U}, {5, 12 * U}, {4, 9 * U}};
	for (const row &r : rows)
	{
		mobj_t *mo = Thrown(MT_ZEDEROVO);
		Obj_ZederovoThrown(mo, 16 * U, 1);
		mo->health = r.health;
		mo->friction = FRACUNIT;
		Obj_ZederovoThink(mo);
		EXPECT_NEAR(FixedHypot(mo->momx, mo->momy), r.top, 64) << "health " << r.health;
		P_RemoveMobj(mo);
	}
}

// Thrown backward it curves: the offset grows for 15 tics up to 67.5 degrees, then holds.
TEST_F(Projectiles, ABackwardThrowCurvesUpToItsLimit)
{
	mobj_t *mo = Thrown(MT_ZEDEROVO);
	Obj_ZederovoThrown(mo, 16 * U, -1);
	std::vector<int32_t> offsets;
	for (int tic = 0; tic < 20; tic++)
	{
		Obj_ZederovoThink(mo);
		offsets.push_back(mo->extravalue1);
	}
	EXPECT_EQ(offsets[0], 2 * 0x3000000);
	EXPECT_EQ(offsets[13], 0x2D000000);
	EXPECT_EQ(offsets[14], 0x30000000);
	EXPECT_EQ(offsets[19], 0x30000000) << "holds";
}

// A dropped one lies still in the air; on the ground it stops, shows its last
// frame and becomes touchable.
TEST_F(Projectiles, ADroppedZederovoSettlesWhenItLands)
{
	mobj_t *mo = Thrown(MT_ZEDEROVO);
	mo->flags |= MF_NOCLIPTHING;
	Obj_ZederovoDrop(mo);
	mo->z = 40 * U;
	Obj_ZederovoThink(mo);
	EXPECT_TRUE(mo->flags & MF_NOCLIPTHING) << "still falling";
	EXPECT_EQ(mo->momx, 0);
	mo->z = mo->floorz;
	Obj_ZederovoThink(mo);
	EXPECT_FALSE(mo->flags & MF_NOCLIPTHING);
	EXPECT_EQ(mo->momx, 1);
	EXPECT_EQ(mo->frame & 0xFF, 3u);
}

// A Ridu thrown backward waits 30 tics, then homes on its own thrower; one
// thrown forward takes the thrower's marked target.
TEST_F(Projectiles, ARiduHomesOnItsTarget)
{
	yrvo::test::Scoped rules(gametyperules, static_cast<uint32_t>(GTR_CIRCUIT));
	player_t *other = AddPlayer(1, 400, 64);
	kart->lastjawztarget = 1;
	mobj_t *ahead = Thrown(MT_RIDU);
	Obj_RiduThrown(ahead, 20 * U, 1);
	EXPECT_EQ(ahead->tracer, other->mo);
	EXPECT_EQ(ahead->movefactor, 20 * U);
	EXPECT_EQ(ahead->cvmem, 40) << "the reticule takes the thrower's colour";

	mobj_t *back = Thrown(MT_RIDU, 300);
	Obj_RiduThrown(back, 20 * U, -1);
	EXPECT_EQ(back->tracer, kart->mo);
	EXPECT_EQ(back->movefactor, FixedMul(20 * U, 0xCCCC));
	EXPECT_EQ(back->fuse, 280);
	EXPECT_EQ(back->cusval, 30);
	back->angle = 0; // facing away from the thrower, west of it
	back->friction = FRACUNIT;
	for (int tic = 0; tic < 30; tic++)
		Obj_RiduThink(back);
	EXPECT_EQ(back->momx, 0) << "no thrust while it waits";
	EXPECT_NE(back->angle, 0u) << "it turns toward the thrower meanwhile";
	for (int tic = 0; tic < 40; tic++)
		Obj_RiduThink(back);
	EXPECT_LT(back->momx, 0) << "toward the thrower, angle " << back->angle << " z " << back->z;
}

// Held projectiles spread out round the zuda to their full radius and scale.
TEST_F(Projectiles, HeldProjectilesOrbitOutToTheirRadius)
{
	kart->itemtype = KITEM_ZEDEROVO;
	kart->itemamount = 2;
	mobj_t *first = P_SpawnMobj(kart->mo->x, kart->mo->y, 0, MT_ZEDEROVO_SHIELD);
	mobj_t *second = P_SpawnMobj(kart->mo->x, kart->mo->y, 0, MT_ZEDEROVO_SHIELD);
	P_SetTarget2(&kart->mo->hnext, first);
	P_SetTarget2(&first->hnext, second);
	second->angle = ANGLE_180;
	first->lastlook = 1; // their places in the orbit: held ones of one holder never meet
	second->lastlook = 2;
	for (mobj_t *item : {first, second})
	{
		item->threshold = 10; // as the zuda gives them: the holder's grace
		P_SetTarget2(&item->target, kart->mo);
		item->flags |= MF_NOCLIP | MF_NOCLIPTHING;
	}
	const fixed16_t radius = FixedHypot(kart->mo->radius, kart->mo->radius) + FixedHypot(first->radius, first->radius);
	for (int tic = 0; tic < 60; tic++)
		InMap([&] { Obj_ZederovoRiduMoveHeld(kart); });
	for (mobj_t *item : {first, second})
	{
		EXPECT_EQ(item->extravalue1, radius);
		EXPECT_NEAR(R_PointToDist2(kart->mo->x, kart->mo->y, item->x, item->y), radius, 2 * U);
		EXPECT_EQ(item->scale, K_ItemScaleForPlayer(kart));
		EXPECT_EQ(item->color, 40);
	}
	EXPECT_NEAR(R_PointToDist2(first->x, first->y, second->x, second->y), 2 * radius, 4 * U) << "opposite sides";
}

// The thrower is safe from its own projectile only while the grace lasts; a thrown one hits a flashing zuda (the
// damage code decides), a held one passes through it.
TEST_F(Projectiles, ThrownOnesHitWhereHeldOnesPassThrough)
{
	mobj_t *own = Thrown(MT_ZEDEROVO);
	own->threshold = 10;
	EXPECT_TRUE(Obj_ZederovoRiduCollide(own, kart->mo));
	EXPECT_GT(own->health, 0) << "in its grace";
	own->threshold = 0;
	InMap([&] { Obj_ZederovoRiduCollide(own, kart->mo); });
	EXPECT_LE(own->health, 0) << "its grace over, it hits the thrower";
	EXPECT_GT(kart->spinouttimer, 0);

	player_t *other = AddPlayer(1, 400, 64);
	other->flashing = 20;
	mobj_t *held = Thrown(MT_ZEDEROVO_SHIELD);
	InMap([&] { Obj_ZederovoRiduCollide(held, other->mo); });
	EXPECT_GT(held->health, 0) << "a held one passes a flashing zuda";
	mobj_t *thrown = Thrown(MT_ZEDEROVO, 300);
	InMap([&] { Obj_ZederovoRiduCollide(thrown, other->mo); });
	EXPECT_LE(thrown->health, 0) << "a thrown one breaks on it";
}

// Two held projectiles of one holder never meet; a held Ridu meeting another player's held Zederovo knocks both out
// with one spark between them. A mine is set off; plain scenery is left alone.
TEST_F(Projectiles, HeldOnesOfOneHolderIgnoreEachOtherButClashWithOthers)
{
	player_t *other = AddPlayer(1, 400, 64);
	mobj_t *first = Thrown(MT_RIDU_SHIELD), *second = Thrown(MT_RIDU_SHIELD, 210);
	first->lastlook = 1;
	second->lastlook = 2;
	EXPECT_TRUE(Obj_ZederovoRiduCollide(first, second));
	EXPECT_GT(first->health, 0);
	EXPECT_GT(second->health, 0);

	mobj_t *theirs = P_SpawnMobj(220 * U, 64 * U, 0, MT_ZEDEROVO_SHIELD);
	P_SetTarget2(&theirs->target, other->mo);
	theirs->lastlook = 1;
	InMap([&] { Obj_ZederovoRiduCollide(first, theirs); });
	EXPECT_LE(first->health, 0);
	EXPECT_LE(theirs->health, 0);
	EXPECT_EQ(OfType(MT_ITEMCLASH).size(), 1u);

	mobj_t *mine = P_SpawnMobj(300 * U, 64 * U, 0, MT_LANDMINE);
	mobj_t *thrown = Thrown(MT_ZEDEROVO, 290);
	InMap([&] { Obj_ZederovoRiduCollide(thrown, mine); });
	EXPECT_LE(mine->health, 0);
	EXPECT_LE(thrown->health, 0);

	Row(MT_UNKNOWN);
	mobj_t *post = P_SpawnMobj(320 * U, 64 * U, 0, MT_UNKNOWN);
	mobj_t *passing = Thrown(MT_ZEDEROVO, 310);
	EXPECT_TRUE(Obj_ZederovoRiduCollide(passing, post));
	EXPECT_GT(passing->health, 0) << "nothing to hit";
}

// A broken Derurize bursts into four pieces: three vanish once the burst is over; the fourth flies back, circles the
// thrower and gives the Derurize back once the thrower's slot is free.
TEST_F(Projectiles, ABrokenDerurizeComesBackToItsThrower)
{
	Row(MT_UNKNOWN, MF_SHOOTABLE, 100);
	mobj_t *wall = P_SpawnMobj(600 * U, 64 * U, 0, MT_UNKNOWN);
	mobj_t *derurize = Thrown(MT_DERURIZE, 590);
	InMap([&] { Obj_ZederovoRiduCollide(derurize, wall); });
	const std::vector<mobj_t *> pieces = OfType(MT_DERURIZE_REBOUND);
	ASSERT_EQ(pieces.size(), 4u);
	mobj_t *back = nullptr;
	for (mobj_t *piece : pieces)
	{
		EXPECT_EQ(piece->target, kart->mo);
		EXPECT_EQ(piece->color, 40);
		if (piece->state == &states[S_DERURIZE_RETURNING])
			back = piece;
		else
		{
			P_SetMobjState(piece, S_DERURIZE_WAITING);
			Obj_DerurIzeReboundThink(piece);
			EXPECT_TRUE(P_MobjWasRemoved(piece)) << "a burst piece goes once it shows the Derurize";
		}
	}
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->threshold, 0);

	kart->itemtype = KITEM_BANANA;
	kart->itemamount = 1;
	for (int tic = 0; tic < 40 && back->threshold != 2; tic++)
	{
		InMap([&] {
			Obj_DerurIzeReboundThink(back);
			P_SetOrigin(back, back->x + back->momx, back->y + back->momy, back->z + back->momz);
		});
	}
	ASSERT_EQ(back->threshold, 2) << "caught by its thrower";
	for (int tic = 0; tic < 40; tic++)
		InMap([&] { Obj_DerurIzeReboundThink(back); });
	EXPECT_EQ(kart->itemtype, KITEM_BANANA) << "it waits while the slot holds another item";
	EXPECT_NEAR(R_PointToDist2(kart->mo->x, kart->mo->y, back->x, back->y), 2 * (kart->mo->radius + back->radius), U);
	kart->itemtype = KITEM_NONE;
	kart->itemamount = 0;
	for (int tic = 0; tic < 17; tic++)
		InMap([&] { Obj_DerurIzeReboundThink(back); });
	EXPECT_EQ(kart->itemtype, KITEM_DERURIZE);
	EXPECT_EQ(kart->itemamount, 1);
	EXPECT_EQ(back->fuse, 10) << "and it fades";
}

} // namespace unity_objects_k_obj_projectiles_test
