// The movers: friction, sliding and bouncing off walls, missiles meeting
// walls and floors, landing and bumping under either gravity, and karts
// meeting walls: bounces, slides and lava behind a wall.
#include <gtest/gtest.h>

#include "info/info.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "player_fixture.h"
#include "playsim_fixture.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/p_setup.h"
#include "support/sim_units.h"

namespace unity_playsim_movement_test
{

namespace
{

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
		{
			EXPECT_EQ(mo->friction, 0xF500) << "reset for the next tic";
		}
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

// A kart in the first of three rooms in a row; room 2's sector, 48 units
// high, can stand as a lava 3D floor in room 1, behind the first divider.
class KartWalls : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		row_ = yrvo::fixtures::MakeRoomRow(3);
		row_.map.text.Set("sector", 2, "heightceiling", "48");
		Load();
	}
	void Load()
	{
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		P_MapStart();
		kart = AddPlayer(0, 64, 64);
	}
	void TearDown() override
	{
		P_MapEnd();
		PlayerTest::TearDown();
	}
	// The result of a move stopped by the line with the normal.
	static trymoveresult_t Met(int line, fixed16_t nx, fixed16_t ny)
	{
		trymoveresult_t result{};
		result.line = &lines[line];
		result.normal[0] = nx;
		result.normal[1] = ny;
		return result;
	}
	player_t *kart = nullptr;
};

TEST_F(KartWalls, ABounceLeavesAtLeastFifteenUnitsAndOnlyTheFirstInATicIsDamped)
{
	mobj_t *mo = kart->mo;
	const fixed16_t away = -15 * mapobjectscale;
	const struct
	{
		const char *what;
		bool bouncedalready;
		fixed16_t rmomx, momx;
	} rows[] = {
		{"head-on at low speed: damped, then pushed off at 15", false, 4 * U, FixedMul(4 * U, 0xA000) + away},
		{"a second bounce in the tic: not damped again", true, 4 * U, 4 * U + away},
		{"head-on faster than 15: the push takes back its own speed", false, 40 * U, 0},
	};
	for (const auto &row : rows)
	{
		P_SetOrigin(mo, 100 * U, 64 * U, 0);
		mo->eflags = row.bouncedalready ? MFE_JUSTBOUNCEDWALL : 0;
		kart->rmomx = mo->momx = row.rmomx;
		kart->rmomy = mo->momy = 0;
		kart->bumpunstuck = 0;
		trymoveresult_t result = Met(row_.EastWall(), -U, 0);
		P_BounceMove(mo, &result);
		EXPECT_EQ(mo->momx, row.momx) << row.what;
		EXPECT_EQ(mo->momy, 0) << row.what;
		EXPECT_EQ(kart->cmomx, row.momx) << row.what;
		EXPECT_TRUE(mo->eflags & MFE_JUSTBOUNCEDWALL) << row.what;
		EXPECT_EQ(kart->bumpunstuck, 5) << row.what;
	}
}

TEST_F(KartWalls, AShallowSlideAlongAWallKeepsTheSpeedAlongIt)
{
	mobj_t *mo = kart->mo;
	P_SetOrigin(mo, 64 * U, 20 * U, 0);
	mo->momx = 20 * U;
	mo->momy = -2 * U;
	trymoveresult_t result = Met(yrvo::fixtures::RoomRow::BottomWall(0), 0, U);
	P_SlideMove(mo, &result);
	EXPECT_EQ(mo->momx, 20 * U);
	EXPECT_EQ(mo->momy, 0) << "the part into the wall is taken away";
	EXPECT_EQ(mo->x, 84 * U) << "and the rest is moved";
}

TEST_F(KartWalls, LavaBehindAWallHurtsOnlyWhenItSpansTheKartsHeight)
{
	const fixed16_t height = kart->mo->height;
	const struct
	{
		const char *what;
		bool flipped;
		fixed16_t z;
		bool hurt;
	} rows[] = {
		{"above the lava", false, 64 * U, false},
		{"flipped, hanging into it from above", true, 64 * U, true},
		{"flipped, wholly above it", true, 48 * U + height + U, false},
		{"standing in it", false, 0, true},
	};
	for (const auto &row : rows)
	{
		P_MapEnd();
		Restart();
		Load();
		ASSERT_NE(P_AddFakeFloor(&sectors[1], &sectors[2], &lines[yrvo::fixtures::RoomRow::TopWall(2)], 255, 0,
					  FOF_EXISTS | FOF_SWIMMABLE, nullptr),
			nullptr);
		sectors[2].damagetype = SD_LAVA;
		mobj_t *mo = kart->mo;
		P_SetOrigin(mo, 112 * U, 64 * U, row.z);
		mo->z = row.z;
		mo->eflags = row.flipped ? MFE_VERTICALFLIP : 0;
		mo->momx = 2 * U;
		mo->momy = 0;
		trymoveresult_t result = Met(row_.Divider(0), -U, 0);
		P_SlideMove(mo, &result);
		EXPECT_EQ(kart->flashing != 0, row.hurt) << row.what;
	}
}

// An object driving east off a flat floor at 32 onto a slope falling away
// from the line between the rooms: steeper than 30 degrees it leaves the
// ground with half a unit of lift, gentler it stays on the slope.
class Crests : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		row_ = yrvo::fixtures::MakeRoomRow(2);
		row_.map.text.Set("sector", 0, "heightfloor", "32");
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		P_MapStart();
	}
	void TearDown() override
	{
		P_MapEnd();
		PlaysimTest::TearDown();
	}
};

TEST_F(Crests, OverACrestSteeperThanThirtyDegreesTheObjectLeavesTheGround)
{
	const struct
	{
		int drop; // units down over the 128 of the slope
		bool leaves;
	} rows[] = {{128, true}, {32, false}};
	for (const auto &row : rows)
	{
		pslope_t *slope = P_AddSlope(0);
		P_ReconfigureViaVertexes(slope, {128 * U, 0, 32 * U}, {128 * U, 64 * U, 32 * U},
			{256 * U, 0, (32 - row.drop) * U});
		sectors[1].f_slope = slope;
		Info(MT_FIRSTFREESLOT).radius = 4 * U;
		Info(MT_FIRSTFREESLOT).height = 16 * U;
		mobj_t *mo = P_SpawnMobj(118 * U, 64 * U, ONFLOORZ, MT_FIRSTFREESLOT);
		ASSERT_EQ(mo->z, 32 * U);
		mo->momx = 16 * U;
		P_XYMovement(mo);
		ASSERT_FALSE(P_MobjWasRemoved(mo)) << row.drop;
		ASSERT_EQ(mo->x, 134 * U) << row.drop;
		EXPECT_EQ(mo->momz, row.leaves ? 0x8000 : 0) << row.drop;
		EXPECT_EQ(mo->standingslope == nullptr, row.leaves) << row.drop;
		if (row.leaves)
		{
			EXPECT_GT(mo->z, 32 * U) << "just above where it was";
		}
		P_RemoveMobj(mo);
	}
}

} // namespace

} // namespace unity_playsim_movement_test
