// The race's item and effect actions in a row of rooms: the dust cloud of a
// popped box by its popper's speed, an explosion's smoke and flash, a land
// mine's blast and energy ball, a Ridu's burst, the sparkles that follow a
// zuda and the arrow sign's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kart/k_zuda.h"
#include "objects/p_enemy.h"
#include "playsim/behave_fixture.h"
#include "render/r_things.h"
#include "world/r_geometry.h"

namespace unity_objects_p_enemy_race_test
{

class RaceActions : public BehaviourTest
{
protected:
	static void Run(actionfn_t action, mobj_t *actor, int32_t arg1 = 0, int32_t arg2 = 0)
	{
		var1 = arg1;
		var2 = arg2;
		action(actor);
	}
	mobj_t *Thing(int x = 200, mobjtype_t type = MT_THOK) { return P_SpawnMobj(x * U, 64 * U, 0, type); }
};

// The cloud's repeat count falls to its share of the full count by the popper's
// speed: 1 at half its top speed or slower, the full count at top speed; a full
// count of 0 counts as 1; without a player nothing happens.
TEST_F(RaceActions, ADebrisCloudPuffsByItsPoppersSpeed)
{
	player_t *kart = AddPlayer(0, 100, 64);
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	struct row
	{
		fixed16_t speed;
		int32_t full;
		int32_t left; // the repeat counter after the call (it started at 30)
	};
	const row rows[] = {{top / 2, 20, 1}, {top / 4, 20, 1}, {top, 20, 20}, {top, 0, 1}};
	for (const row &r : rows)
	{
		kart->speed = r.speed;
		mobj_t *cloud = Thing();
		P_SetTarget2(&cloud->target, kart->mo);
		cloud->extravalue2 = 30;
		const std::size_t puffs = OfType(MT_SPINDASHDUST).size();
		Run(A_SpawnItemDebrisCloud, cloud, r.full);
		EXPECT_EQ(cloud->extravalue2, r.left) << "speed " << r.speed << " full " << r.full;
		EXPECT_EQ(OfType(MT_SPINDASHDUST).size(), puffs + 1);
	}
	mobj_t *alone = Thing();
	alone->extravalue2 = 30;
	Run(A_SpawnItemDebrisCloud, alone, 20);
	EXPECT_EQ(alone->extravalue2, 30) << "no popper: nothing";
}

// The smoke of size step n: 8 + 4n puffs within 47 + 23n units; below -1 none.
TEST_F(RaceActions, AnExplosionsSmokeGrowsWithItsStep)
{
	struct row
	{
		int32_t step;
		std::size_t puffs;
		int32_t spread;
	};
	const row rows[] = {{-2, 0, 0}, {-1, 4, 24}, {3, 20, 116}};
	for (const row &r : rows)
	{
		mobj_t *boom = Thing(900);
		const std::size_t before = OfType(MT_THOK).size();
		Run(A_VtraxBoomSmoke, boom, r.step);
		std::size_t puffs = 0;
		for (const mobj_t *mo : OfType(MT_THOK))
			if (mo != boom && StateOf(mo) == S_VTRAXSMOKE1)
			{
				puffs++;
				EXPECT_LE(std::abs(mo->x - boom->x), r.spread * U) << r.step;
				EXPECT_EQ(mo->scale, 3 * boom->scale);
			}
		EXPECT_EQ(OfType(MT_THOK).size() - before, r.puffs) << r.step;
		EXPECT_EQ(puffs, r.puffs) << r.step;
		for (mobj_t *mo : OfType(MT_THOK))
			P_RemoveMobj(mo);
	}
}

// The flash reaches players nearer than 1,536 units, not one at exactly that.
TEST_F(RaceActions, AnExplosionsFlashReachesNearPlayersOnly)
{
	player_t *near = AddPlayer(0, 64, 64);
	player_t *far = AddPlayer(1, 64, 64);
	mobj_t *boom = Thing(64);
	P_SetOrigin(near->mo, boom->x + 0x5FFFFFF, boom->y, boom->z);
	P_SetOrigin(far->mo, boom->x + 0x6000000, boom->y, boom->z);
	Run(A_VtraxBoomFlash, boom);
	EXPECT_EQ(near->flashcount, 2);
	EXPECT_EQ(near->flashpal, 1);
	EXPECT_EQ(far->flashcount, 0);
}

// A land mine's blast holds for its reaction time (8 without one), keeps its
// fuse at its tics and leaves an energy ball that lasts as long.
TEST_F(RaceActions, ALandMineBlastLeavesAnEnergyBall)
{
	for (const int32_t reaction : {0, 12})
	{
		mobj_t *mine = Thing(300, MT_LANDMINE);
		mine->reactiontime = reaction;
		mine->tics = 30;
		Run(A_LandMineExplode, mine);
		EXPECT_EQ(mine->fuse, 30);
		const std::vector<mobj_t *> balls = OfType(MT_ZAVIK);
		ASSERT_EQ(balls.size(), 1u) << reaction;
		EXPECT_EQ(balls[0]->extravalue1, reaction ? reaction : 8);
		for (mobj_t *mo : LiveObjects())
			P_RemoveMobj(mo);
	}
}

// An armed mine goes off for a kart within its reach; its blast hurts the kart once, however many of its states run
// the blast.
TEST_F(RaceActions, AMineSeesAKartAndBlastsOnce)
{
	Info(MT_SSMINE).painchance = 64 * U;
	Info(MT_SSMINE).deathstate = S_OTHER;
	player_t *kart = AddPlayer(0, 200, 64);
	mobj_t *far = Thing(400, MT_SSMINE);
	InMap([&] { Run(A_SSMineSearch, far); });
	EXPECT_NE(far->state, &states[S_OTHER]) << "out of reach";
	mobj_t *mine = Thing(250, MT_SSMINE);
	InMap([&] { Run(A_SSMineSearch, mine); });
	EXPECT_EQ(mine->state, &states[S_OTHER]);

	InMap([&] { Run(A_SSMineExplode, mine); });
	EXPECT_TRUE(mine->flags2 & MF2_DEBRIS);
	EXPECT_GT(kart->mo->hitlag, 0) << "the blast hit the kart";
	const std::size_t objects = LiveObjects().size();
	kart->mo->hitlag = 0;
	InMap([&] { Run(A_SSMineExplode, mine, 1); });
	EXPECT_EQ(kart->mo->hitlag, 0) << "a second blast state does nothing";
	EXPECT_EQ(LiveObjects().size(), objects);
}

// A fiery shadow hides behind its after-image and burns a kart only at its very height, once the kart is hurt no more.
TEST_F(RaceActions, AFieryShadowBurnsAKartAtItsHeightOnly)
{
	player_t *kart = AddPlayer(0, 200, 64);
	mobj_t *shadow = Thing(300);
	shadow->angle = ANGLE_180; // facing the kart
	kart->mo->z = shadow->z + U;
	InMap([&] { Run(A_RandomShadowFrame, shadow); });
	EXPECT_TRUE(shadow->renderflags & RF_DONTDRAW);
	EXPECT_EQ(shadow->scale, 3 * FRACUNIT / 2);
	EXPECT_EQ(kart->spinouttimer, 0) << "a unit above it";
	kart->mo->z = shadow->z;
	InMap([&] { Run(A_RandomShadowFrame, shadow); });
	EXPECT_GT(kart->spinouttimer, 0);
	EXPECT_EQ(kart->mo->momx, -16 * U) << "thrown along the shadow's facing";
	EXPECT_EQ(OfType(MT_GHOST).size(), 1u) << "one after-image";
}

// A Ridu's burst: one blast and two particles, twice its scale, in Ketchup.
TEST_F(RaceActions, ARidusBurstThrowsTwoParticles)
{
	mobj_t *ridu = Thing(300, MT_RIDU);
	Run(A_RiduExplode, ridu);
	ASSERT_EQ(OfType(MT_BOOMEXPLODE).size(), 1u);
	const std::vector<mobj_t *> particles = OfType(MT_BOOMPARTICLE);
	ASSERT_EQ(particles.size(), 2u);
	for (const mobj_t *p : particles)
	{
		EXPECT_EQ(p->scale, 2 * ridu->scale);
		EXPECT_EQ(p->tics, 70);
		EXPECT_EQ(p->color, 27);
		EXPECT_LE(std::abs(p->x - ridu->x), 8 * U);
	}
}

// Sparkles and sparks follow their target at their offsets; without one they stay.
TEST_F(RaceActions, SparklesAndSparksFollowTheirZuda)
{
	player_t *kart = AddPlayer(0, 100, 64);
	kart->mo->momx = 5 * U;
	mobj_t *sparkle = Thing(300);
	P_SetTarget2(&sparkle->target, kart->mo);
	sparkle->angle = 0;
	sparkle->movefactor = 20 * U;
	sparkle->extravalue2 = 3;
	Run(A_InvincSparkleRotate, sparkle);
	EXPECT_EQ(sparkle->x, kart->mo->x + 20 * U);
	EXPECT_EQ(sparkle->momx, 5 * U);
	EXPECT_EQ(sparkle->angle, 3u * 119304650u) << "turned by thirty degrees";

	mobj_t *spark = Thing(300);
	P_SetTarget2(&spark->target, kart->mo);
	spark->angle = ANGLE_90;
	spark->extravalue1 = 10;
	Run(A_LightningFollowPlayer, spark);
	EXPECT_EQ(spark->x, kart->mo->x);
	EXPECT_NEAR(spark->y, kart->mo->y + 10 * U, 2);

	mobj_t *lone = Thing(300);
	Run(A_LightningFollowPlayer, lone);
	EXPECT_EQ(lone->x, 300 * U);
}

// The arrow sign flashes its next frame on odd tics from 106, shows its third
// from 119 and starts over at 122; the two-way style turns round then.
TEST_F(RaceActions, TheArrowSignWalksItsFrames)
{
	mobj_t *arrow = Thing();
	arrow->args[0] = 1;
	arrow->extravalue1 = 105;
	leveltime = 1;
	Run(A_MayonakaArrow, arrow);
	EXPECT_EQ(arrow->frame, 7u | FF_PAPERSPRITE) << "106 on an odd tic";
	arrow->extravalue1 = 118;
	Run(A_MayonakaArrow, arrow);
	EXPECT_EQ(arrow->frame, 8u | FF_PAPERSPRITE);
	arrow->extravalue1 = 121;
	Run(A_MayonakaArrow, arrow);
	EXPECT_EQ(arrow->frame, 6u | FF_PAPERSPRITE) << "the frame chosen before the turn";
	EXPECT_EQ(arrow->extravalue1, 0);
	EXPECT_EQ(arrow->extravalue2, 1);
	arrow->extravalue1 = 50;
	Run(A_MayonakaArrow, arrow);
	EXPECT_EQ(arrow->frame, 9u | FF_PAPERSPRITE) << "the other way";
}

} // namespace unity_objects_p_enemy_race_test
