// Slope physics on stand-in objects: launches, landings, wall transfers and
// the downhill push.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_world.h"
#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_terrain.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_main.h"
#include "world/p_slopes.h"
#include "support/sim_units.h"

namespace unity_world_slope_physics_test
{

namespace
{

// Divides a raw fixed-point value by U, so that results and tolerances can be written in whole
// units: a raw U / 2 gives 0.5.
double Units(fixed16_t v)
{
	return static_cast<double>(v) / U;
}

class SlopePhysics : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// One room under the map's default gravity of half a unit.
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(yrvo::fixtures::MakeRoomRow(1).map);
		// Built only after LoadMap, because Body looks up its subsector in the loaded map.
		mo = Body();
	}

	// An object record standing in the room, not linked into it.
	static mobj_t Body()
	{
		mobj_t body{};
		body.thinker.function = P_MobjThinker;
		body.friction = 0xF500;
		body.subsector = R_PointInSubsector(64 * U, 64 * U);
		return body;
	}

	// A plane rising along +x by rise units every 64.
	static pslope_t *RisingAlongX(int rise, uint8_t flags = 0)
	{
		pslope_t *slope = P_AddSlope(flags);
		// Two of the points lie on the y axis at height 0, so the plane is level along y and the
		// rise is all along x. A rise of 64 gives 45 degrees, 16 gives a quarter.
		P_ReconfigureViaVertexes(slope, {0, 0, 0}, {0, 64 * U, 0}, {64 * U, 0, rise * U});
		return slope;
	}

	mobj_t mo{};
	player_t player{};
};

// On a 45 degree ramp 8 units of horizontal momentum split evenly: 8 / sqrt(2), about 5.66, stays
// in momx and as much appears in momz.
TEST_F(SlopePhysics, LaunchTurnsMomentumIntoThePlane)
{
	pslope_t *ramp = RisingAlongX(64);
	mo.standingslope = ramp;
	mo.momx = 8 * U; // uphill
	mo.player = &player;
	player.stairjank = 17;
	P_SlopeLaunch(&mo);
	EXPECT_TRUE(mo.eflags & MFE_SLOPELAUNCHED);
	EXPECT_EQ(mo.standingslope, nullptr);
	EXPECT_EQ(player.stairjank, 0);
	EXPECT_NEAR(Units(mo.momx), 8 / std::sqrt(2.0), 0.05);
	EXPECT_NEAR(Units(mo.momz), 8 / std::sqrt(2.0), 0.05) << "running up the ramp launches upward";

	// A level plane launches nothing but is still left.
	mobj_t still = Body();
	still.standingslope = RisingAlongX(0);
	still.momx = 8 * U;
	const char ice[] = "terrain Ice { friction -0.5 }";
	// Gives the object a real terrain, so the null check at the end shows that leaving a level
	// plane drops the terrain as well. The parser's output goes to the log.
	log = yrvo::test::Captured([&] { K_TERRAINLumpParser(ice, sizeof(ice)); });
	still.terrain = K_GetTerrainByName("Ice");
	ASSERT_NE(still.terrain, nullptr);
	P_SlopeLaunch(&still);
	EXPECT_EQ(still.momx, 8 * U);
	EXPECT_EQ(still.momz, 0);
	EXPECT_FALSE(still.eflags & MFE_SLOPELAUNCHED);
	EXPECT_EQ(still.standingslope, nullptr);
	EXPECT_EQ(still.terrain, nullptr);
}

TEST_F(SlopePhysics, Landings)
{
	// sticks means that the plane becomes the standing slope, converts that the fall gained speed
	// along x. A level plane can stick but has no downhill direction to convert into.
	const struct
	{
		const char *name;
		int rise;
		uint8_t flags;
		bool ebrake;
		fixed16_t momz;
		bool sticks, converts;
	} cases[] = {
		{"tilted: the fall becomes speed along the slope", 64, 0, false, -8 * U, true, true},
		{"no physics: sticks without conversion", 64, SL_NOPHYSICS, false, -8 * U, true, false},
		{"e-braking: sticks without conversion", 64, 0, true, -8 * U, true, false},
		{"level: sticks", 0, 0, false, -8 * U, true, false},
		{"level, moving away: nothing", 0, 0, false, 8 * U, false, false},
		{"tilted, moving away: nothing", 64, 0, false, 8 * U, false, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		player.cmd.buttons = c.ebrake ? BT_ACCELERATE | BT_BRAKE : 0; // both held: e-braking
		pslope_t *slope = RisingAlongX(c.rise, c.flags);
		mobj_t lander = Body();
		lander.flags = MF_SLOPE;
		lander.pitch = lander.roll = 0x12345; // a tilt only a landing changes
		lander.player = &player;
		lander.momz = c.momz;
		P_HandleSlopeLanding(&lander, slope);
		EXPECT_EQ(lander.standingslope == slope, c.sticks);
		// Sticking tilts the object into the plane: rising along +x pitches it, never rolls it.
		const bool tilted = lander.pitch != 0x12345;
		EXPECT_EQ(tilted, c.sticks);
		if (c.sticks)
		{
			EXPECT_EQ(lander.roll, 0u);
			// Landing on a level plane also replaces the starting tilt, but with 0. Only a rising
			// plane leaves a pitch.
			EXPECT_EQ(lander.pitch != 0, c.rise != 0);
		}
		if (c.sticks)
		{
			EXPECT_EQ(lander.momz, -1) << "one raw unit into the surface";
		}
		// The lander starts without horizontal momentum, so any momx here came out of its fall.
		EXPECT_EQ(lander.momx != 0, c.converts);
	}

	// Under reversed gravity "into the surface" is upward.
	player.cmd.buttons = 0;
	mobj_t flipped = Body();
	flipped.eflags = MFE_VERTICALFLIP;
	flipped.momz = 8 * U;
	P_HandleSlopeLanding(&flipped, RisingAlongX(0));
	EXPECT_EQ(flipped.momz, 1);
}

TEST_F(SlopePhysics, WallTransfers)
{
	pslope_t *standing = RisingAlongX(64);
	mo.momx = 8 * U;
	EXPECT_EQ(P_GetWallTransferMomZ(&mo, standing), 0) << "not standing on a slope";
	mo.standingslope = standing;

	// A copy with only zangle changed. The standing plane has a zangle of 315 degrees, 45 away
	// from this one; the expected turn is that gap less 30, which leaves 15. For the steep plane
	// below the gap is 125, and 95 is left.
	pslope_t flat = *standing;
	flat.zangle = 0; // rotated by -15 degrees
	EXPECT_NEAR(std::abs(Units(P_GetWallTransferMomZ(&mo, &flat))), 8 * std::sin(15 * M_PI / 180), 0.05);
	pslope_t steep = *standing;
	steep.zangle = 80 * ANG1; // 95 degrees: held at 90
	// At the 90 degree limit the sine is 1, so the whole speed of 8 turns vertical.
	EXPECT_NEAR(std::abs(Units(P_GetWallTransferMomZ(&mo, &steep))), 8, 0.05);
	EXPECT_EQ(mo.momx, 8 * U) << "the object's momentum is not changed";

	mo.standingslope = RisingAlongX(0);
	EXPECT_EQ(P_GetWallTransferMomZ(&mo, standing), 0) << "standing on a level plane";
}

TEST_F(SlopePhysics, ButteredSlopes)
{
	// The smallest pushing slope depends on the object: a quarter moves an object without a player
	// or a moving player, while a standing player needs more.
	const struct
	{
		const char *name;
		int rise; // per 64 units
		uint8_t flags;
		bool player, moving, ebrake, nogravity;
		bool pushed;
	} cases[] = {
		{"a quarter, standing zuda: no push", 16, 0, true, false, false, false, false},
		{"a quarter, moving zuda: push", 16, 0, true, true, false, false, true},
		{"a half, standing zuda: push", 32, 0, true, false, false, false, true},
		{"the gentlest, moving zuda: none", 3, 0, true, true, false, false, false},
		{"e-braking: none", 32, 0, true, true, true, false, false},
		{"no gravity: none", 32, 0, false, false, false, true, false},
		{"no physics: none", 32, SL_NOPHYSICS, false, false, false, false, false},
		{"level: none", 0, 0, false, false, false, false, false},
		{"a quarter, object without a player: push", 16, 0, false, false, false, false, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		mobj_t pushed = Body();
		pushed.standingslope = RisingAlongX(c.rise, c.flags);
		player_t rider{};
		rider.cmd.buttons = c.ebrake ? BT_ACCELERATE | BT_BRAKE : 0;
		if (c.player)
			pushed.player = &rider;
		// The movement is along y, across the slope, so momx still starts at 0 and shows the push
		// alone. The player's own rmomy is set to match.
		if (c.moving)
			pushed.momy = rider.rmomy = U;
		if (c.nogravity)
			pushed.flags = MF_NOGRAVITY;
		P_ButteredSlope(&pushed);
		EXPECT_EQ(pushed.momx != 0, c.pushed);
		if (c.pushed)
		{
			EXPECT_LT(pushed.momx, 0) << "downhill is -x";
		}
	}
}

TEST_F(SlopePhysics, ThePushGrowsGoingDownhill)
{
	pslope_t *slope = RisingAlongX(16);
	uint16_t eflags = 0;
	// Returns only the change in momx from one call on a fresh body. eflags is captured by
	// reference, so setting it further down affects later calls.
	const auto push = [&](fixed16_t momx) {
		mobj_t body = Body();
		body.eflags = eflags;
		body.standingslope = slope;
		body.momx = momx;
		P_ButteredSlope(&body);
		return Units(body.momx - momx);
	};
	const double standing = push(0);
	// 5/4 sin(atan(1/4)) at half a unit of gravity.
	EXPECT_NEAR(standing, -1.25 * std::sin(std::atan(0.25)) * 0.5, 0.002);
	// Both pushes are negative, so their ratio is positive: about -0.152 standing becomes about
	// -0.556 when the body already moves downhill at one unit.
	EXPECT_NEAR(push(-U) / standing, 11.0 / 3, 0.02) << "straight downhill";
	EXPECT_NEAR(push(U) / standing, 1.0, 0.02) << "straight uphill";

	eflags = MFE_UNDERWATER; // a sinking object is pulled four thirds as hard there
	EXPECT_NEAR(push(0) / standing, 4.0 / 3, 0.01) << "scaled by the gravity";
}

} // namespace

} // namespace unity_world_slope_physics_test
