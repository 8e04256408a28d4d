// Bonus balls: a touch gives a ring boost and hides the ball for 70 tics; the
// ball bobs and blinks; the patrolling kind turns round where it is blocked.
#include <gtest/gtest.h>

#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"

namespace unity_objects_k_obj_bonusball_test
{

class BonusBalls : public BehaviourTest
{
protected:
	static mobj_t *Ball(mobjtype_t type, int x = 256, binangle_t angle = 0)
	{
		mobj_t *ball = P_SpawnMobj(x * U, 64 * U, 16 * U, type);
		ball->angle = angle;
		if (type == MT_PATROLOBRUBALL)
			Obj_PatrolObruBallInit(ball);
		else
			Obj_ObruBallInit(ball);
		return ball;
	}
	static bool Hidden(const mobj_t *ball) { return (ball->renderflags & RF_DONTDRAW) == RF_DONTDRAW; }
};

// Every kind: tangerine, drawn 24 units up; a touch gives 30 tics of ring boost and hides it; a second touch while
// hidden gives nothing; it shows again after 70 tics and can be taken again.
TEST_F(BonusBalls, ATouchGivesARingBoostAndHidesTheBallFor70Tics)
{
	player_t *kart = AddPlayer(0, 200, 64);
	for (const mobjtype_t type : {MT_OBRUBALL, MT_AIROBRUBALL, MT_PATROLOBRUBALL})
	{
		mobj_t *ball = Ball(type);
		EXPECT_EQ(ball->color, 33) << type;
		EXPECT_EQ(ball->sprzoff, 24 * mapobjectscale) << type;
		ball->momx = ball->momy = 0; // the patrolling one stays for the count
		kart->ringboost = 5;
		type == MT_PATROLOBRUBALL ? Obj_PatrolObruBallTouch(ball, kart->mo) : Obj_ObruBallTouch(ball, kart->mo);
		EXPECT_EQ(kart->ringboost, 35) << type;
		EXPECT_TRUE(Hidden(ball)) << type;
		Obj_ObruBallTouch(ball, kart->mo);
		EXPECT_EQ(kart->ringboost, 35) << type << ": hidden";
		for (int tic = 0; tic < 69; tic++)
			InMap([&] { type == MT_PATROLOBRUBALL ? Obj_PatrolObruBallThink(ball) : Obj_ObruBallThink(ball); });
		EXPECT_TRUE(Hidden(ball)) << type;
		InMap([&] { type == MT_PATROLOBRUBALL ? Obj_PatrolObruBallThink(ball) : Obj_ObruBallThink(ball); });
		EXPECT_EQ(ball->renderflags & RF_DONTDRAW, 0u) << type;
		Obj_ObruBallTouch(ball, kart->mo);
		EXPECT_EQ(kart->ringboost, 65) << type;
		P_RemoveMobj(ball);
	}
}

// The bob rises and falls within 8 units and the colour blinks every 17 tics; balls apart start at different points.
TEST_F(BonusBalls, TheBallBobsAndBlinks)
{
	mobj_t *ball = Ball(MT_OBRUBALL, 0);
	mobj_t *other = Ball(MT_OBRUBALL, 500);
	EXPECT_EQ(ball->extravalue2, FixedDiv2(64, 0x2AAAAA));
	EXPECT_NE(other->extravalue2, ball->extravalue2);
	fixed16_t lowest = 0, highest = 0;
	int blinks = 0, last = -1;
	for (uint32_t time = 0; time < 170; time++)
	{
		yrvo::test::AtLevelTime(time);
		Obj_ObruBallThink(ball);
		lowest = std::min(lowest, ball->spriteyoffset);
		highest = std::max(highest, ball->spriteyoffset);
		ASSERT_TRUE(ball->colorized == 0 || ball->colorized == 1);
		blinks += last >= 0 && ball->colorized != last;
		last = ball->colorized;
	}
	EXPECT_GT(highest, 7 * U);
	EXPECT_LT(lowest, -7 * U);
	EXPECT_GE(highest, lowest);
	EXPECT_LE(highest, 8 * U);
	EXPECT_GE(blinks, 9);
	EXPECT_LE(blinks, 10);
}

// The patrolling ball drives along its facing at its type's speed (other objects do not stop it) and turns round at
// the wall it meets.
TEST_F(BonusBalls, APatrollingBallTurnsRoundAtAWall)
{
	mobj_t *ball = Ball(MT_PATROLOBRUBALL, 440, ANGLE_180);
	const fixed16_t speed = mobjinfo[MT_PATROLOBRUBALL].speed;
	ASSERT_GT(speed, 0);
	EXPECT_EQ(ball->momx, speed) << "the facing's cosine, negated";
	EXPECT_EQ(ball->momy, 0);
	const fixed16_t start = ball->x;
	InMap([&] { Obj_PatrolObruBallThink(ball); });
	EXPECT_EQ(ball->x, start + speed);
	for (int tic = 0; tic < 20 && ball->momx > 0; tic++)
		InMap([&] { Obj_PatrolObruBallThink(ball); });
	EXPECT_EQ(ball->momx, -speed) << "turned round";
	EXPECT_EQ(ball->angle, 0u);
	EXPECT_LE(ball->x + ball->radius, 512 * U) << "stopped at the east wall";
	const fixed16_t turned = ball->x;
	InMap([&] { Obj_PatrolObruBallThink(ball); });
	EXPECT_EQ(ball->x, turned - speed) << "and drives back";
}

} // namespace unity_objects_k_obj_bonusball_test
