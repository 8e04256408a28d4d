// Talk points in a row of rooms with radii 0, 160 and 1000, hidden and
// disabled: their rings of orbs, a one-shot point's firing and fade, a
// repeatable one firing every tic, and the lowest slot going first.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "render/r_things.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_talkpoint_test
{

using behave::Gone;

class TalkPoints : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		Row(MT_SCRIPT_THING, MF_NOGRAVITY | MF_NOBLOCKMAP);
		leveltime = 50;
	}
	// A point at (x, 64) with its four arguments, set up as the map's set-up does.
	mobj_t *Point(int x, int32_t radius, int32_t repeatable = 0, int32_t disabled = 0, int32_t hidden = 0)
	{
		mobj_t *point = P_SpawnMobj(x * U, 64 * U, 0, MT_SCRIPT_THING);
		point->args[0] = radius;
		point->args[1] = repeatable;
		point->args[2] = disabled;
		point->args[3] = hidden;
		Obj_TalkPointInit(point);
		return point;
	}
	static std::vector<mobj_t *> OrbsOf(const mobj_t *point)
	{
		std::vector<mobj_t *> orbs;
		for (mobj_t *orb : OfType(MT_SCRIPT_THING_ORB))
			if (orb->target == point)
				orbs.push_back(orb);
		return orbs;
	}
	static void Tic(mobj_t *point)
	{
		InMap([&] {
			for (mobj_t *orb : OrbsOf(point))
				Obj_TalkPointOrbThink(orb);
			if (!Gone(point))
				Obj_TalkPointThink(point);
		});
		leveltime++;
	}
};

// Up to 320 units a ring has an orb every 88 units turning 5.625 degrees a tic; a wider one has 22 turning more slowly
// at the same speed along it, however wide. Radius 0 and hidden points have none.
TEST_F(TalkPoints, RingsCarryOrbsByTheirSize)
{
	struct Case
	{
		int32_t radius;
		int32_t hidden;
		std::size_t orbs;
		binangle_t turn;
	};
	const Case cases[] = {{0, 0, 0, 0}, {160, 0, 11, ANGLE_45 / 8}, {1000, 0, 22, 0x0147AE14},
		{8000, 0, 22, 0x0028F400}, {160, 1, 0, 0}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.radius);
		mobj_t *point = Point(64, c.radius, 0, 0, c.hidden);
		const std::vector<mobj_t *> orbs = OrbsOf(point);
		ASSERT_EQ(orbs.size(), c.orbs);
		std::set<uint16_t> colors;
		for (const mobj_t *orb : orbs)
		{
			// The tables' sines are good to about a part in a thousand.
			EXPECT_NEAR(R_PointToDist2(point->x, point->y, orb->x, orb->y), c.radius * U, U + c.radius * (U / 1000));
			EXPECT_NEAR(static_cast<double>(orb->extravalue1), static_cast<double>(c.turn), 65536.0);
			colors.insert(orb->color);
		}
		if (!orbs.empty())
		{
			EXPECT_EQ(colors.size(), std::min<std::size_t>(orbs.size(), 10));
		}
		EXPECT_EQ((point->renderflags & RF_DONTDRAW) == RF_DONTDRAW, c.hidden != 0);
		P_RemoveMobj(point);
		for (mobj_t *orb : orbs)
			P_RemoveMobj(orb);
	}
}

// A one-shot point fires once for a player inside it with the hint sound, turns full-bright and fades over 12 tics,
// then goes with its orbs; a disabled one never changes, and radius 0 never fires.
TEST_F(TalkPoints, AOneShotPointFiresOnceAndFades)
{
	AddPlayer(0, 100, 64);
	mobj_t *never = Point(100, 0);
	mobj_t *disabled = Point(100, 160, 0, 1);
	mobj_t *point = Point(100, 160);
	const std::vector<mobj_t *> orbs = OrbsOf(point);
	Tic(point);
	EXPECT_EQ(Played(sfx_hint), 1);
	EXPECT_TRUE(point->renderflags & RF_FULLBRIGHT);
	EXPECT_EQ(point->extravalue1, 12);
	int tics = 0;
	while (!Gone(point) && tics < 20)
	{
		Tic(point);
		tics++;
	}
	EXPECT_EQ(tics, 12);
	EXPECT_EQ(Played(sfx_hint), 1) << "it fired once";
	Tic(point);
	for (const mobj_t *orb : orbs)
		EXPECT_TRUE(Gone(orb));
	const binangle_t still = disabled->angle;
	for (int i = 0; i < 5; i++)
	{
		Tic(disabled);
		Tic(never);
	}
	EXPECT_EQ(disabled->angle, still);
	EXPECT_EQ(never->extravalue1, 0);
	EXPECT_EQ(Played(sfx_hint), 1);
}

// A repeatable point fires every tic a player stands inside; a hidden one fires silently and stays unseen.
TEST_F(TalkPoints, RepeatableAndHiddenPoints)
{
	AddPlayer(0, 300, 64);
	mobj_t *repeat = Point(300, 160, 1);
	for (int i = 0; i < 4; i++)
		Tic(repeat);
	EXPECT_EQ(Played(sfx_hint), 4);
	EXPECT_FALSE(Gone(repeat));
	mobj_t *hidden = Point(300, 160, 0, 0, 1);
	Tic(hidden);
	EXPECT_EQ(hidden->extravalue1, 12) << "it fired";
	EXPECT_EQ(Played(sfx_hint), 4) << "silently";
	EXPECT_EQ(hidden->renderflags & RF_DONTDRAW, RF_DONTDRAW);
}

} // namespace unity_objects_k_obj_talkpoint_test
