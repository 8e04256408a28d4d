// The duel bomb rolling along its line, reversing and blowing up on a zuda,
// and the energy ball shrinking away from its largest size.
#include <gtest/gtest.h>

#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"

namespace unity_objects_k_obj_blasts_test
{

class DuelBombsAndBlasts : public BehaviourTest
{
protected:
	mobj_t *Bomb(int x = 300)
	{
		mobj_t *bomb = P_SpawnMobj(x * U, 64 * U, 0, MT_DUELBOMB);
		bomb->angle = 0;
		Obj_DuelBombInit(bomb);
		return bomb;
	}
};

// It rolls a quarter turn from its facing at its speed, keeps that speed on the ground and turns round on reversing.
TEST_F(DuelBombsAndBlasts, ADuelBombRollsAlongItsLineAndReverses)
{
	mobj_t *bomb = Bomb();
	const fixed16_t speed = FixedMul(mobjinfo[MT_DUELBOMB].speed, bomb->scale);
	ASSERT_GT(speed, 0);
	EXPECT_EQ(bomb->movedir, static_cast<int32_t>(ANGLE_90));
	EXPECT_NEAR(bomb->momy, speed, 2);
	bomb->momy /= 2;
	Obj_DuelBombThink(bomb);
	EXPECT_NEAR(bomb->momy, speed, 2) << "back to its speed on the ground";
	Obj_DuelBombReverse(bomb);
	EXPECT_NEAR(bomb->momy, -speed, 2);
	EXPECT_NEAR(bomb->momx, 0, 2);
}

// A zuda touching it is tumbled and the bomb goes; a flashing, invincible or
// flame-dashing zuda is spared (the first even keeps the bomb).
TEST_F(DuelBombsAndBlasts, ADuelBombBlowsUpOnTheFirstZudaThatMayBeHit)
{
	struct row
	{
		const char *name;
		uint16_t flashing, invincible, flamedash;
		bool blown, hurt;
	};
	const row rows[] = {
		{"plain", 0, 0, 0, true, true},
		{"flashing", 10, 0, 0, false, false},
		{"invincible", 0, 10, 0, true, false},
		{"flame dash", 0, 0, 10, true, false},
	};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		player_t *kart = AddPlayer(slot, 64 + 128 * slot, 64);
		slot++;
		kart->flashing = r.flashing;
		kart->invincibilitytimer = r.invincible;
		kart->flamedash = r.flamedash;
		mobj_t *bomb = Bomb(64 + 128 * slot);
		const std::size_t blasts = OfType(MT_BOOMEXPLODE).size();
		Obj_DuelBombTouch(bomb, kart->mo);
		EXPECT_EQ(P_MobjWasRemoved(bomb) || bomb->health <= 0, r.blown) << r.name;
		EXPECT_EQ(OfType(MT_BOOMEXPLODE).size() - blasts, r.blown ? 1u : 0u) << r.name;
		EXPECT_EQ(kart->tumblebounces > 0, r.hurt) << r.name;
	}
}

// The ball starts at its largest size centred on its source and eases down to
// its smallest over its duration; a duration of 0 makes none.
TEST_F(DuelBombsAndBlasts, TheEnergyBallShrinksAwayOnItsSource)
{
	mobj_t *source = P_SpawnMobj(200 * U, 64 * U, 0, MT_THOK);
	EXPECT_EQ(Obj_SpawnZavikKi(source, 0), nullptr);
	mobj_t *ball = Obj_SpawnZavikKi(source, 13);
	ASSERT_NE(ball, nullptr);
	EXPECT_EQ(ball->scale, 64 * mapobjectscale);
	EXPECT_EQ(ball->tics, 15);
	EXPECT_EQ(ball->target, source);
	const fixed16_t middle = ball->z + ball->height / 2;
	EXPECT_EQ(middle, source->z + source->height / 2);
	fixed16_t last = ball->scale;
	for (int tic = 0; tic < 12; tic++)
	{
		ball->tics--;
		ASSERT_TRUE(Obj_ZavikKiThink(ball));
		EXPECT_LE(ball->scale, last) << tic;
		EXPECT_NEAR(ball->z + ball->height / 2, middle, 2) << "kept centred";
		last = ball->scale;
	}
	ball->tics = 2;
	Obj_ZavikKiThink(ball);
	EXPECT_EQ(ball->scale, 0);
}

} // namespace unity_objects_k_obj_blasts_test
