// A command turned into facing and push: the steering search that meets a
// predicted angle, the speed limits on the ground and in the air, and the
// zoom tube ride.
#include <gtest/gtest.h>

#include "core/calltrace.h"
#include "player_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "world/p_specials.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;

int32_t Linear(int32_t steering)
{
	return steering * 7;
}
// Turns only in steps of 8000 per 200 steering: most predicted angles lie between two steps.
int32_t Coarse(int32_t steering)
{
	return steering / 200 * 8000;
}
int32_t Standing(int32_t)
{
	return 0;
}

class PlayerMove : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		kart = AddPlayer(0, 64, 64);
	}
	player_t *kart = nullptr;
};

TEST_F(PlayerMove, SteeringMeetsThePredictedAngleWithinTheLatencysTolerance)
{
	struct Case
	{
		const char *what;
		int32_t (*turn)(int32_t);
		int16_t turning;
		uint16_t angle;
		uint8_t latency;
		int32_t turned;   // in units of the turn value
		int16_t steering; // -1: any
	};
	const Case cases[] = {
		{"no latency: the nearest reachable turn", Linear, 0, 100, 0, 98, 14},
		{"one tic of latency snaps 2 units", Linear, 0, 100, 1, 100, 14},
		{"a wanted turn past the bound takes the bound", Linear, 0, 5000, 0, 266 * 7, 266},
		{"two tics do not snap 2.7 tolerance units", Coarse, 0, 1000, 2, 0, -1},
		{"three tics do", Coarse, 0, 1000, 3, 1000, -1},
		{"latency 10 counts as 6", Coarse, 0, 2900, 10, 0, -1},
		{"nothing turns: the plain steering", Standing, 300, 500, 6, 0, 266},
	};
	for (const Case &c : cases)
	{
		zudastandin.turn = c.turn;
		kart->steering = 0;
		kart->controlangle = kart->mo->angle = 0;
		kart->cmd = Command(0, c.turning, c.angle, c.latency);
		CallTrace_Start();
		P_MovePlayer(kart);
		EXPECT_EQ(kart->mo->angle, static_cast<binangle_t>(c.turned) << 16) << c.what;
		EXPECT_EQ(kart->controlangle, kart->mo->angle) << c.what;
		if (c.steering >= 0)
			EXPECT_EQ(kart->steering, c.steering) << c.what;
		EXPECT_LE(CallTrace_Count("K_GetZudaTurnValue"), 23u) << c.what;
	}
}

TEST_F(PlayerMove, UnpredictedCommandsTakeThePlainSteering)
{
	zudastandin.turn = Linear;
	kart->oldcmd.flags = TCF_ARRIVED;
	kart->cmd = Command(0, 800, 100);
	kart->cmd.flags = 0; // did not arrive: no prediction to meet
	P_MovePlayer(kart);
	EXPECT_EQ(kart->steering, 266);
	EXPECT_EQ(kart->mo->angle, static_cast<binangle_t>(266 * 7) << 16);
	EXPECT_EQ(ticmiss, 1u);
}

TEST_F(PlayerMove, GroundSpeedIsCutToTopSpeedUnlessAlreadyFaster)
{
	zudastandin.turn = Standing;
	zudastandin.topspeed = 20 * U;
	zudastandin.push = 10 * U;
	struct Case
	{
		fixed16_t before, after;
	};
	// Below top speed the push stops at top speed; a kart already faster keeps its speed.
	for (const Case &c : {Case{15 * U, 20 * U}, Case{30 * U, 30 * U}, Case{5 * U, 15 * U}})
	{
		kart->mo->momx = c.before;
		kart->mo->momy = 0;
		kart->cmd = Command(BT_ACCELERATE, 0);
		P_MovePlayer(kart);
		EXPECT_EQ(kart->mo->momx, c.after) << c.before;
		EXPECT_EQ(kart->mo->momy, 0) << c.before;
	}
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

TEST_F(PlayerMove, ACrushedKartIsDamaged)
{
	kart->mo->ceilingz = kart->mo->floorz + 40 * U; // lower than the kart's 48
	kart->cmd = Command(0, 0);
	P_MovePlayer(kart);
	ASSERT_EQ(interstandin.damage.size(), 1u);
	EXPECT_EQ(interstandin.damage[0].kind, DMG_CRUSHED);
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
