// The special lines of a path crossed without a move, and the riders a
// moving pushable carries.
#include <gtest/gtest.h>

#include <string>

#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim_fixture.h"
#include "world/p_setup.h"
#include "support/sim_units.h"

namespace unity_playsim_path_carry_test
{

namespace
{

class PathLines : public PlaysimTest
{
protected:
	// Three rooms along x; the dividers at x = 128 and 256 run special 468
	// on the west wall (tag 9): in counting mode each run adds one to its
	// args[0], otherwise divider n sets it to 5 + n.
	void Load(bool counting)
	{
		row_ = yrvo::fixtures::MakeRoomRow(3);
		TextmapWriter &text = row_.map.text;
		text.Set("linedef", 0, "id", "9");
		for (int room = 0; room < 2; room++)
		{
			const int line = row_.Divider(room);
			text.Set("linedef", line, "special", "468");
			text.Set("linedef", line, "arg0", "9");
			text.Set("linedef", line, "arg1", "0");
			text.Set("linedef", line, "arg2", counting ? "1" : std::to_string(5 + room));
			text.Set("linedef", line, "arg3", counting ? "1" : "0");
			text.Set("linedef", line, "monstercross", "true");
			text.Set("linedef", line, "repeatspecial", "true");
		}
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		Info(MT_FIRSTFREESLOT).flags = MF_ENEMY;
	}
	static int32_t Counter() { return lines[0].args[0]; }
};

// Three corners trace the path, each line fires once, only when the centre
// changes sides, and the object stays where it is.
TEST_F(PathLines, FireOnceForEachLineTheCentreCrosses)
{
	struct Case
	{
		int momx;
		int32_t runs;
	};
	for (const Case &c : {Case{60, 1}, Case{20, 0}, Case{200, 2}, Case{-60, 0}})
	{
		SCOPED_TRACE(c.momx);
		Load(true);
		mobj_t *mo = Spawn(100, 64);
		P_HitSpecialLines(mo, mo->x, mo->y, c.momx * U, 3 * U);
		EXPECT_EQ(Counter(), c.runs);
		EXPECT_EQ(mo->x, 100 * U);
		EXPECT_EQ(mo->y, 64 * U);
		Restart();
	}
}

TEST_F(PathLines, TheLastLineMetFiresFirst)
{
	Load(false);
	mobj_t *mo = Spawn(100, 64);
	P_HitSpecialLines(mo, mo->x, mo->y, 200 * U, 0);
	EXPECT_EQ(Counter(), 5) << "the far divider set 6, then the near one 5";
}

TEST_F(PathLines, ALineIsJudgedFromTheGivenPointNotTheObjects)
{
	Load(true);
	mobj_t *mo = Spawn(200, 64);
	P_HitSpecialLines(mo, 100 * U, 64 * U, 60 * U, 0);
	EXPECT_EQ(Counter(), 1);
}

class Riders : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		LoadRow(1);
		P_MapStart();
	}
	void TearDown() override
	{
		P_SetTarget2(&stand, static_cast<mobj_t *>(nullptr));
		P_MapEnd();
		PlaysimTest::TearDown();
	}
};

// The crate (radius 16, height 32 at z 0) moves by (5, -2, 3) a tic; a rider
// takes its momenta only standing one unit above its top (hanging one unit
// below it when flipped), within both radii, solid, under gravity, and
// pushable (players are moved instead).
TEST_F(Riders, OnlyThoseStandingOneUnitAboveAMovingPushableTakeItsMomenta)
{
	struct Case
	{
		const char *name;
		int x;
		fixed16_t z;
		uint32_t flags;
		uint16_t eflags;
		bool moving;
		bool carried;
	};
	const uint32_t rider = MF_SOLID | MF_PUSHABLE;
	const Case cases[] = {
		{"one unit above the top", 64, 33 * U, rider, 0, true, true},
		{"on the top itself", 64, 32 * U, rider, 0, true, false},
		{"a fraction higher", 64, 33 * U + 1, rider, 0, true, false},
		{"at the edge of both radii", 64 + 24, 33 * U, rider, 0, true, false},
		{"just inside both radii", 64 + 23, 33 * U, rider, 0, true, true},
		{"flipped, one unit below", 64, -33 * U, rider, MFE_VERTICALFLIP, true, true},
		{"without gravity", 64, 33 * U, rider | MF_NOGRAVITY, 0, true, false},
		{"not solid", 64, 33 * U, MF_PUSHABLE, 0, true, false},
		{"solid but not pushable", 64, 33 * U, MF_SOLID, 0, true, false},
		{"the crate rising only", 64, 33 * U, rider, 0, false, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mobj_t *crate = Spawn(64, 64, 16);
		crate->flags = MF_SOLID | MF_PUSHABLE;
		crate->momx = c.moving ? 5 * U : 0;
		crate->momy = c.moving ? -2 * U : 0;
		crate->momz = 3 * U;
		mobj_t *mo = Spawn(c.x, 64, 8, MT_FIRSTFREESLOT + 1);
		mo->flags = c.flags;
		mo->eflags = c.eflags;
		mo->z = c.z;
		P_SetTarget2(&stand, crate);
		EXPECT_EQ(PIT_PushableMoved(mo), BMIT_CONTINUE);
		EXPECT_EQ(PIT_PushableMoved(crate), BMIT_CONTINUE) << "the crate never carries itself";
		EXPECT_EQ(crate->momx, c.moving ? 5 * U : 0);
		EXPECT_EQ(mo->momx, c.carried ? 5 * U : 0);
		EXPECT_EQ(mo->momy, c.carried ? -2 * U : 0);
		EXPECT_EQ(mo->momz, c.carried ? 3 * U : 0);
		EXPECT_EQ(mo->x, c.x * U) << "only its momenta change";
		P_SetTarget2(&stand, static_cast<mobj_t *>(nullptr));
		P_RemoveMobj(mo);
		P_RemoveMobj(crate);
	}
}

} // namespace

} // namespace unity_playsim_path_carry_test
