// A command turned into facing and push: the steering search that meets a
// predicted angle, the speed limits on the ground and in the air, and the
// zoom tube ride.
#include <gtest/gtest.h>

#include <cstdlib>

#include "player_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "resources/r_textures.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_player_move_test
{

namespace
{

// One tic's tolerance of a predicted angle, in whole turn units (about 2 degrees).
constexpr int32_t kSnapUnits = 23860930 >> 16;

class PlayerMove : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
		kart->kartspeed = kart->kartweight = 5;
		K_UpdateZudaBoosts(kart); // no boosts: boost power 1.0
	}
	// The kart rolling east on the ground.
	void Roll(fixed16_t speed)
	{
		kart->mo->momx = kart->rmomx = speed;
		kart->mo->momy = kart->rmomy = 0;
	}
	player_t *kart = nullptr;
};

TEST_F(PlayerMove, SteeringMeetsThePredictedAngleWithinTheLatencysTolerance)
{
	Roll(20 * U);
	// The turn at the largest steering one tic reaches from straight ahead.
	const int32_t bound = K_GetZudaTurnValue(kart, 266);
	ASSERT_GT(bound, 100);
	struct Case
	{
		const char *what;
		int32_t wanted; // turn units
		uint8_t latency;
		int32_t turned;
	};
	const Case cases[] = {
		{"a reachable turn is met", 100, 0, 100},
		{"a wanted turn past the bound takes the bound", bound + 5000, 0, bound},
		{"one tic of latency snaps a tolerance past the bound", bound + kSnapUnits, 1, bound + kSnapUnits},
		{"but not a unit more", bound + kSnapUnits + 1, 1, bound},
		{"latency 10 counts as 6", bound + 6 * kSnapUnits + 1, 10, bound},
		{"six tics snap six tolerances", bound + 6 * kSnapUnits, 6, bound + 6 * kSnapUnits},
		{"and the other way", -bound - kSnapUnits, 1, -bound - kSnapUnits},
	};
	for (const Case &c : cases)
	{
		Roll(20 * U);
		kart->steering = 0;
		kart->controlangle = kart->mo->angle = 0;
		kart->cmd = Command(0, 0, static_cast<uint16_t>(c.wanted), c.latency);
		P_MovePlayer(kart);
		EXPECT_EQ(kart->mo->angle, static_cast<binangle_t>(c.turned) << 16) << c.what;
		EXPECT_EQ(kart->controlangle, kart->mo->angle) << c.what;
		EXPECT_LE(std::abs(kart->steering), 266) << c.what;
	}
}

TEST_F(PlayerMove, AStandingKartTakesThePlainSteeringAndDoesNotTurn)
{
	Roll(0);
	kart->cmd = Command(0, 300, 500, 6);
	P_MovePlayer(kart);
	EXPECT_EQ(kart->steering, 266);
	EXPECT_EQ(kart->mo->angle, 0u);
}

TEST_F(PlayerMove, UnpredictedCommandsTakeThePlainSteering)
{
	Roll(20 * U);
	const int32_t turn = K_GetZudaTurnValue(kart, 266);
	kart->oldcmd.flags = TCF_ARRIVED;
	kart->cmd = Command(0, 800, 100);
	kart->cmd.flags = 0; // did not arrive: no prediction to meet
	P_MovePlayer(kart);
	EXPECT_EQ(kart->steering, 266);
	EXPECT_EQ(kart->mo->angle, static_cast<binangle_t>(turn) << 16);
	EXPECT_EQ(ticmiss, 1u);
}

TEST_F(PlayerMove, GroundSpeedIsCutToTopSpeedUnlessAlreadyFaster)
{
	const fixed16_t top = K_GetZudaSpeed(kart, true, true);
	ASSERT_EQ(top, FixedMul(42 * U, 68608)) << "speed 5 at normal game speed";
	struct Case
	{
		fixed16_t before, after;
	};
	// Below top speed the push stops at top speed; a kart already faster keeps its speed.
	for (const Case &c : {Case{top - U, top}, Case{60 * U, 60 * U}})
	{
		Roll(c.before);
		kart->cmd = Command(BT_ACCELERATE, 0);
		P_MovePlayer(kart);
		EXPECT_EQ(kart->mo->momx, c.after) << c.before;
		EXPECT_EQ(kart->mo->momy, 0) << c.before;
	}
	// Well below it the push is the acceleration of the tic.
	Roll(5 * U);
	kart->cmd = Command(BT_ACCELERATE, 0);
	const fixed16_t push = K_3dZudaMovement(kart);
	EXPECT_GT(push, 0);
	P_MovePlayer(kart);
	EXPECT_EQ(kart->mo->momx, 5 * U + push);
}

// On a slope steeper than half a unit a unit, the push up it is bent onto it
// together with a third of a unit pushing off the ground, which holds the kart
// back; boosts that climb slopes turn that third over so that it helps. A push
// down a slope, or on a gentle one or one without physics, is the plain push.
TEST_F(PlayerMove, APushUpASteepSlopeIsBentOntoItAndHeldBack)
{
	struct Case
	{
		const char *what;
		int rise; // units every 64 along +x
		uint8_t flags;
		binangle_t facing;
		bool boosted;
	};
	const Case cases[] = {
		{"up a steep slope", 64, 0, 0, false},
		{"up it with a boost", 64, 0, 0, true},
		{"down it", 64, 0, ANGLE_180, false},
		{"up a gentle slope", 32, 0, 0, false},
		{"up a slope without physics", 64, SL_NOPHYSICS, 0, false},
		{"up a slope falling along +x, from its low side", -64, 0, ANGLE_180, false},
	};
	fixed16_t held = 0, boosted = 0;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		pslope_t *slope = P_AddSlope(c.flags);
		P_ReconfigureViaVertexes(slope, {0, 0, 0}, {0, 64 * U, 0}, {64 * U, 0, c.rise * U});
		kart->mo->standingslope = slope;
		kart->controlangle = kart->mo->angle = c.facing;
		kart->sneakertimer = c.boosted ? 10 : 0;
		Roll(0);
		kart->mo->momz = 0;
		kart->cmd = Command(BT_ACCELERATE, 0, static_cast<uint16_t>(c.facing >> 16));
		const fixed16_t push = K_3dZudaMovement(kart);
		ASSERT_GT(push, 0);
		P_MovePlayer(kart);
		const fixed16_t along = c.facing == 0 ? kart->mo->momx : -kart->mo->momx;
		EXPECT_EQ(kart->mo->momy, 0);
		EXPECT_EQ(kart->mo->momz, 0) << "the vertical part is not kept";
		const bool bent = c.rise == 64 || c.rise == -64;
		const bool climbs = bent && c.flags == 0 && (c.rise > 0) == (c.facing == 0);
		if (!climbs)
		{
			EXPECT_EQ(along, push);
		}
		else if (c.boosted)
			boosted = along;
		else
			held = along;
	}
	EXPECT_GT(held, 0);
	EXPECT_LT(held, K_3dZudaMovement(kart)) << "held back on the way up";
	EXPECT_GT(boosted, held) << "a boost climbs better";
}

TEST_F(PlayerMove, AirDragTakesAThirtySecondOfTheSpeedPastFiftyUnits)
{
	kart->mo->z = 40 * U; // off the ground
	struct Case
	{
		fixed16_t before, after;
	};
	for (const Case &c : {Case{50 * U, 50 * U}, Case{60 * U, 60 * U - 10 * U / 32}, Case{-82 * U, -81 * U}})
	{
		kart->mo->momx = c.before;
		kart->mo->momy = 0;
		kart->cmd = Command(BT_ACCELERATE, 0);
		P_MovePlayer(kart);
		EXPECT_EQ(kart->mo->momx, c.after) << c.before;
	}
}

TEST_F(PlayerMove, ASpectatorLosesReversedGravityAndNothingElseMoves)
{
	kart->spectator = 1;
	kart->mo->eflags |= MFE_VERTICALFLIP;
	kart->cmd = Command(BT_ACCELERATE, 800, 0x4000);
	P_MovePlayer(kart);
	EXPECT_FALSE(kart->mo->eflags & MFE_VERTICALFLIP);
	EXPECT_EQ(kart->mo->angle, 0u);
	EXPECT_EQ(kart->steering, 0);
}

TEST_F(PlayerMove, ACrushedKartDies)
{
	kart->mo->ceilingz = kart->mo->floorz + 40 * U; // lower than the kart's 48
	kart->cmd = Command(0, 0);
	P_MovePlayer(kart);
	EXPECT_EQ(kart->playerstate, PST_DEAD);
	EXPECT_EQ(kart->mo->health, 0);
	EXPECT_EQ(kart->mo->state, &states[S_ZUDA_DEAD]);
}

// A trip wire across the way between the first two rooms (x = 128): only a
// kart with a pass drives through it.
TEST_F(PlayerMove, OnlyAKartWithATripwirePassCrossesATripwire)
{
	line_t &wire = lines[row_.Divider(0)];
	wire.tripwire = 1;
	wire.flags |= ML_WRAPMIDTEX; // floor to ceiling
	sides[wire.sidenum[0]].midtexture = 1;
	textureheight[1] = 64 * U;
	for (const bool pass : {false, true})
	{
		SCOPED_TRACE(pass ? "with a pass" : "without a pass");
		ASSERT_TRUE(P_SetOrigin(kart->mo, 96 * U, 64 * U, 0));
		kart->tripwirepass = pass ? TRIPPASS_POWER : TRIPPASS_NONE;
		EXPECT_EQ(P_TryMove(kart->mo, 160 * U, 64 * U, true, nullptr), pass);
		EXPECT_EQ(kart->mo->x, pass ? 160 * U : 96 * U);
	}
}

// A kart riding a loop follows the loop's circle, not the ground: a ledge far
// above its step does not stop it.
TEST_F(PlayerMove, OnlyAKartOrbitingALoopPassesALedgeAboveItsStep)
{
	sectors[1].floorheight = 64 * U;
	for (const bool orbiting : {false, true})
	{
		SCOPED_TRACE(orbiting ? "orbiting" : "driving");
		ASSERT_TRUE(P_SetOrigin(kart->mo, 96 * U, 64 * U, 0));
		kart->loopstate.radius = orbiting ? 128 * U : 0;
		EXPECT_EQ(P_TryMove(kart->mo, 160 * U, 64 * U, true, nullptr), orbiting);
	}
	kart->loopstate.radius = 0;
}

class ZoomTube : public PlayerMove
{
protected:
	void TearDown() override
	{
		P_ClearTubeWaypoints();
		PlayerMove::TearDown();
	}
	mobj_t *Waypoint(uint8_t number, int x, int y)
	{
		mobj_t *point = P_SpawnMobj(x * U, y * U, 0, MT_TUBEWAYPOINT);
		point->threshold = 0;
		point->health = number;
		P_AddTubeWaypoint(0, number, point);
		return point;
	}
	void Ride(mobj_t *first)
	{
		kart->carry = CR_ZOOMTUBE;
		P_SetTarget2(&kart->mo->tracer, first);
	}
};

TEST_F(ZoomTube, ASpeedEqualToTheDistanceStopsOnTheWaypoint)
{
	mobj_t *first = Waypoint(0, 96, 64);
	Waypoint(1, 160, 64);
	Ride(first);
	kart->speed = 32 * U;
	P_DoZoomTube(kart);
	EXPECT_EQ(kart->mo->tracer, first) << "no advance until the next tic";
	EXPECT_EQ(kart->mo->momx, 32 * U);
	EXPECT_EQ(kart->mo->momy, 0);
	EXPECT_EQ(kart->flashing, 1);
	EXPECT_EQ(kart->mo->state, &states[S_ZUDA_SPINOUT]);
}

TEST_F(ZoomTube, PastTheWaypointTheRestGoesOnToTheNextAndTheLastReleases)
{
	mobj_t *first = Waypoint(0, 96, 64);
	mobj_t *second = Waypoint(1, 96, 160);
	Ride(first);
	kart->speed = 40 * U;
	P_DoZoomTube(kart);
	EXPECT_EQ(kart->mo->x, first->x);
	EXPECT_EQ(kart->mo->tracer, second);
	EXPECT_EQ(kart->mo->momx, 0);
	EXPECT_EQ(kart->mo->momy, 8 * U) << "the 8 units left over head for the next waypoint";
	EXPECT_EQ(kart->mo->angle, ANGLE_90);

	kart->speed = 200 * U; // past the last one
	P_DoZoomTube(kart);
	EXPECT_EQ(kart->mo->tracer, nullptr);
	EXPECT_EQ(kart->carry, CR_NONE);

	// The most negative speed rides backward at the largest speed there is.
	Ride(first);
	kart->speed = INT32_MIN;
	P_DoZoomTube(kart);
	EXPECT_EQ(kart->mo->tracer, nullptr) << "no waypoint before the first";
}

} // namespace

} // namespace unity_playsim_player_move_test
