// The movers: friction, sliding and bouncing off walls, missiles meeting
// walls and floors, landing and bumping under either gravity.
#include <gtest/gtest.h>

#include "objects/info.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim_fixture.h"
#include "world/p_setup.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;

class Movement : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		LoadRow(1); // one room: x and y from 0 to 128, floor 0, ceiling 128
		Info(MT_FIRSTFREESLOT).deathstate = MakeState(S_FIRSTFREESLOT, -1, S_FIRSTFREESLOT);
		P_MapStart();
	}
	void TearDown() override
	{
		P_MapEnd();
		PlaysimTest::TearDown();
	}
	mobj_t *Object(int x, int y, int radius, uint32_t flags)
	{
		mobj_t *mo = Spawn(x, y, radius);
		mo->flags = flags;
		return mo;
	}
};

TEST_F(Movement, FrictionOfObjects)
{
	const struct
	{
		const char *name;
		fixed16_t momx, momy;
		bool moved;
		fixed16_t expectx;
	} cases[] = {
		{"a crawl stops", 2047, -2047, true, 0},
		{"a moving object slows by its own friction", 8 * U, 0, true, FixedMul(8 * U, 0xE000)},
		{"a blocked object slows by the standard factor", 8 * U, 0, false, FixedMul(8 * U, 0xF500)},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		mobj_t *mo = Object(64, 64, 16, 0);
		mo->momx = c.momx;
		mo->momy = c.momy;
		mo->friction = 0xE000;
		P_XYFriction(mo, c.moved ? mo->x - U : mo->x, mo->y);
		EXPECT_EQ(mo->momx, c.expectx);
		if (c.expectx)
			EXPECT_EQ(mo->friction, 0xF500) << "reset for the next tic";
		P_RemoveMobj(mo);
	}
}

TEST_F(Movement, ARadiusZeroSlideEnds)
{
	// Along the top wall at a slant: the wall takes y, x slides on in steps of one unit.
	mobj_t *mo = Object(64, 120, 0, MF_SLIDEME);
	mo->momx = 8 * U;
	mo->momy = 64 * U;
	trymoveresult_t result{};
	result.line = &lines[yrvo::fixtures::RoomRow::TopWall(0)];
	P_SlideMove(mo, &result);
	EXPECT_EQ(mo->momy, 0);
	EXPECT_EQ(mo->momx, 8 * U);
	EXPECT_EQ(mo->x, 72 * U);
	EXPECT_EQ(mo->y, 120 * U);
}

TEST_F(Movement, ItemsBounceOffWalls)
{
	// A horizontal wall keeps x (times 0.625) and reverses y.
	mobj_t *mo = Object(64, 100, 16, 0);
	mo->momx = 8 * U;
	mo->momy = 32 * U;
	P_XYMovement(mo);
	EXPECT_EQ(mo->momx, FixedMul(FixedMul(8 * U, 0xA000), 0xF500)) << "bounced, then slowed on the ground";
	EXPECT_LT(mo->momy, 0);
	EXPECT_EQ(mo->eflags & MFE_JUSTBOUNCEDWALL, 0) << "only players mark the bounce";
}

TEST_F(Movement, MissilesExplodeOnWallsAndFloors)
{
	mobj_t *wall = Object(64, 100, 8, MF_MISSILE | MF_NOGRAVITY);
	wall->z = 32 * U;
	wall->momy = 64 * U;
	P_XYMovement(wall);
	EXPECT_FALSE(wall->flags & MF_MISSILE) << "exploded: the missile flag goes";
	EXPECT_EQ(wall->momy, 0);

	mobj_t *floor = Object(64, 64, 8, MF_MISSILE);
	floor->z = 4 * U;
	floor->momz = -8 * U;
	EXPECT_FALSE(P_ZMovement(floor) && (floor->flags & MF_MISSILE));
	EXPECT_FALSE(floor->flags & MF_MISSILE);

	// A grenade bounce rebounds at half speed, or stops when slower than its scale.
	mobj_t *grenade = Object(64, 64, 8, MF_MISSILE | MF_GRENADEBOUNCE);
	grenade->z = 4 * U;
	grenade->momz = -8 * U;
	EXPECT_TRUE(P_ZMovement(grenade));
	EXPECT_EQ(grenade->z, 0);
	EXPECT_EQ(grenade->momz, 4 * U);
	grenade->momz = -U / 2;
	grenade->momx = U;
	EXPECT_TRUE(P_ZMovement(grenade));
	EXPECT_EQ(grenade->momz, 0);
	EXPECT_EQ(grenade->momx, 0);
}

TEST_F(Movement, LandingAndBumpingUnderEitherGravity)
{
	mobj_t *plain = Object(64, 64, 16, 0);
	plain->z = 2 * U;
	plain->momz = -8 * U;
	EXPECT_TRUE(P_ZMovement(plain));
	EXPECT_EQ(plain->z, 0);
	EXPECT_EQ(plain->momz, 0) << "a type without a landing rule stops";
	EXPECT_TRUE(plain->eflags & MFE_JUSTHITFLOOR);

	mobj_t *flipped = Object(64, 64, 16, 0);
	flipped->eflags |= MFE_VERTICALFLIP;
	flipped->z = 128 * U - flipped->height - 2 * U;
	flipped->momz = 8 * U;
	EXPECT_TRUE(P_ZMovement(flipped));
	EXPECT_EQ(flipped->z, 128 * U - flipped->height) << "lands on its ceiling";
	EXPECT_EQ(flipped->momz, 0);

	// Rising into the ceiling turns the momentum round.
	mobj_t *riser = Object(64, 64, 16, MF_NOGRAVITY);
	riser->z = 128 * U - riser->height - 2 * U;
	riser->momz = 8 * U;
	EXPECT_TRUE(P_ZMovement(riser));
	EXPECT_EQ(riser->z, 128 * U - riser->height);
	EXPECT_EQ(riser->momz, -8 * U);

	// A resting ring feels no gravity; a scenery object falls.
	mobj_t *ring = P_SpawnMobj(64 * U, 64 * U, 32 * U, MT_RING);
	ring->momx = ring->momy = ring->momz = 0;
	EXPECT_TRUE(P_ZMovement(ring));
	EXPECT_EQ(ring->momz, 0);
	EXPECT_EQ(ring->z, 32 * U);
}

} // namespace
