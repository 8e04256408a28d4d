// Small gimmicks: the hover pad lifts a kart once a tic, the ring vacuum
// swallows loose rings lying on it into a shrinking spiral, and the waterfall
// spawner throws up a drop of spray each tic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "objects/k_objects_inter.h"
#include "playsim/behave_fixture.h"
#include "render/r_things.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_ambience_test
{

class Ambience : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}
	static mobj_t *Spawned(mobjtype_t type, int x, int z = 0)
	{
		return InMap([&] { return P_SpawnMobj(x * U, 64 * U, z * U, type); });
	}
	static void Hover(mobj_t *zuda, mobj_t *pad)
	{
		InMap([&] { Obj_DLZHoverCollide(zuda, pad); });
	}

	std::deque<mapthing_t> things_;
};

// A kart is lifted 8 units a tic while it rises slower than 16, once a tic however many pads it meets, and only
// within 512 units of a pad's height; a kart faster than its top speed is braked too.
TEST_F(Ambience, AHoverPadLiftsAKartOnceATic)
{
	mobj_t *pad = Spawned(MT_DLZ_HOVER, 256);
	mobj_t *other = Spawned(MT_DLZ_HOVER, 300);
	EXPECT_EQ(pad->scale, 4 * FRACUNIT);
	player_t *kart = AddPlayer(0, 256, 64);
	Hover(kart->mo, pad);
	Hover(kart->mo, other);
	EXPECT_EQ(kart->mo->momz, 8 * U) << "once this tic";
	EXPECT_EQ(kart->lasthover, 10);
	EXPECT_EQ(Played(sfx_s3kc6s), 1);
	leveltime = 11;
	kart->mo->momz = 16 * U;
	Hover(kart->mo, pad);
	EXPECT_EQ(kart->mo->momz, 16 * U) << "rising fast enough already";

	leveltime = 12;
	kart->mo->momz = 0;
	kart->mo->z = pad->z + 513 * U;
	Hover(kart->mo, pad);
	EXPECT_EQ(kart->mo->momz, 0) << "too high above the pad";
	kart->mo->z = pad->z;

	leveltime = 13;
	kart->mo->momx = 200 * U;
	kart->speed = K_GetZudaSpeed(kart, false, false) + 1;
	Hover(kart->mo, pad);
	EXPECT_EQ(kart->mo->momx, 200 * U - mapobjectscale / 16) << "braked against its motion";
}

// A loose ring lying on the vacuum becomes a ring spiralling into it; one in the air passes over untouched.
TEST_F(Ambience, ARingVacuumSwallowsRingsLyingOnIt)
{
	mobj_t *vacuum = Spawned(MT_DLZ_RINGVACCUM, 256);
	mobj_t *flying = Spawned(MT_FLINGRING, 300, 20);
	flying->momz = 2 * U;
	InMap([&] { Obj_DLZRingVaccumCollide(flying, vacuum); });
	EXPECT_FALSE(P_MobjWasRemoved(flying)) << "bouncing in the air";
	EXPECT_TRUE(OfType(MT_DLZ_SUCKEDRING).empty());

	mobj_t *lying = Spawned(MT_FLINGRING, 300);
	InMap([&] { Obj_DLZRingVaccumCollide(lying, vacuum); });
	EXPECT_TRUE(P_MobjWasRemoved(lying));
	ASSERT_EQ(OfType(MT_DLZ_SUCKEDRING).size(), 1u);
	mobj_t *sucked = OfType(MT_DLZ_SUCKEDRING)[0];
	EXPECT_EQ(sucked->target, vacuum);
	EXPECT_EQ(sucked->angle, 0u) << "east of the vacuum";
	EXPECT_EQ(sucked->movefactor, 44 * U);
	EXPECT_EQ(sucked->destscale, 1);

	for (int tic = 0; tic < 8; tic++)
		InMap([&] { Obj_DLZSuckedRingThink(sucked); });
	EXPECT_EQ(sucked->cusval, 8);
	EXPECT_EQ(sucked->movefactor, 44 * U) << "the spiral tightens only past eight degrees a tic";
	EXPECT_NEAR(R_PointToDist2(vacuum->x, vacuum->y, sucked->x, sucked->y), 44 * U, 2 * U);
	InMap([&] { Obj_DLZSuckedRingThink(sucked); });
	EXPECT_EQ(sucked->movefactor, 44 * U - 1);
	P_RemoveMobj(vacuum);
	InMap([&] { Obj_DLZSuckedRingThink(sucked); });
	EXPECT_TRUE(P_MobjWasRemoved(sucked)) << "its vacuum is gone";
}

// Each tic the spawner throws up one drop at three times its scale, rising by between half the thing's angle value
// and all of it (8 without one, and kept within 1 and 256 units).
TEST_F(Ambience, AWaterfallThrowsUpADropEachTic)
{
	struct row
	{
		int16_t angle;
		int32_t rise;
	};
	const row rows[] = {{0, 8}, {20, 20}, {-5, 1}, {30000, 256}};
	for (const row &r : rows)
	{
		mobj_t *spawner = Spawned(MT_WATERFALLPARTICLESPAWNER, 256);
		mapthing_t &thing = things_.emplace_back();
		thing.angle = r.angle;
		spawner->spawnpoint = &thing;
		const std::size_t before = OfType(MT_THOK).size();
		for (int tic = 0; tic < 6; tic++)
			Think(spawner);
		std::vector<mobj_t *> drops;
		for (mobj_t *mo : OfType(MT_THOK))
			if (mo->state == &states[S_WATERFALLPARTICLE])
				drops.push_back(mo);
		ASSERT_EQ(OfType(MT_THOK).size(), before + 6) << r.angle;
		for (mobj_t *drop : drops)
		{
			EXPECT_EQ(drop->scale, 3 * mapobjectscale) << r.angle;
			EXPECT_GE(drop->momz, r.rise / 2 * mapobjectscale) << r.angle;
			EXPECT_LE(drop->momz, r.rise * mapobjectscale) << r.angle;
			EXPECT_LE(std::abs(drop->x - spawner->x), 320 * mapobjectscale) << r.angle;
			P_RemoveMobj(drop);
		}
		P_RemoveMobj(spawner);
	}
}

// A ball switch sits on its pad; a touch pushes it off and it rolls back home and stops there; a hit lights it and
// fires its special once, a second hit does not again.
TEST_F(Ambience, ABallSwitchRollsHomeAndFiresOnce)
{
	mobj_t *ball = Spawned(MT_BALLSWITCH_BALL, 256);
	mobj_t *pad = ball->target;
	ASSERT_NE(pad, nullptr);
	EXPECT_EQ(pad->type, MT_BALLSWITCH_PAD);
	EXPECT_NE(pad->renderflags & RF_FLOORSPRITE, 0u);
	EXPECT_EQ(ball->z, pad->z + pad->height) << "raised onto its pad";

	player_t *kart = AddPlayer(0, 200, 64);
	InMap([&] { Obj_BallSwitchTouched(ball, kart->mo); });
	EXPECT_GT(ball->momx, 0) << "pushed away from the kart";
	EXPECT_LT(kart->mo->momx, 0) << "the kart pushed back";
	int tics = 0;
	for (; tics < 400 && (ball->x != pad->x || ball->momx != 0); tics++)
	{
		Think(ball);
		InMap([&] { P_SetOrigin(ball, ball->x + ball->momx, ball->y + ball->momy, ball->z + ball->momz); });
	}
	EXPECT_LT(tics, 400) << "back home";
	EXPECT_EQ(ball->x, pad->x);
	EXPECT_EQ(ball->z, pad->z + pad->height);
	EXPECT_EQ(ball->state, &states[S_BALLSWITCH_BALL]);

	InMap([&] { Obj_BallSwitchDamaged(ball, kart->mo, kart->mo); });
	EXPECT_EQ(ball->extravalue2, 1) << "its special is due";
	EXPECT_EQ(ball->tracer, kart->mo);
	Think(ball);
	EXPECT_EQ(ball->cvmem, -1) << "active for good";
	EXPECT_EQ(ball->extravalue2, 0);
	EXPECT_EQ(ball->state, &states[S_BALLSWITCH_BALL_ACTIVE]);
	EXPECT_EQ(pad->state, &states[S_BALLSWITCH_PAD_ACTIVE]);
	InMap([&] { Obj_BallSwitchDamaged(ball, kart->mo, kart->mo); });
	EXPECT_EQ(ball->extravalue2, 0) << "fired once only";
	P_RemoveMobj(pad);
	Think(ball);
	EXPECT_TRUE(P_MobjWasRemoved(ball)) << "without its pad";
}

} // namespace unity_objects_k_obj_ambience_test
