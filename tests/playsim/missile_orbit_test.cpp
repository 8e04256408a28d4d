// Missiles fired at objects, points and along angles, bursting when spawned
// inside a wall; players carried round a loop, falling off and leaving it.
#include <gtest/gtest.h>

#include "core/calltrace.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_map.h"
#include "mobj_fixture.h"
#include "player_fixture.h"
#include "support/sim_units.h"

namespace unity_playsim_missile_orbit_test
{

namespace
{

// Checks what a single spawn call or orbit step leaves behind, comparing fixed-point positions and
// momenta with values worked out by hand. The missile tests fill two free type rows, spawn a
// shooter and read the result straight after the spawn, with no tic run in between. The orbit
// tests put one player on a loop and call P_PlayerOrbit directly, setting revolution and speed
// first to pick the stage of the ride. Both fixtures load the map first, then hold a P_MapStart
// and P_MapEnd pair open around the test body.
constexpr mobjtype_t kMissile = MT_FIRSTFREESLOT;
constexpr mobjtype_t kShooter = static_cast<mobjtype_t>(MT_FIRSTFREESLOT + 1);

// One room from (0, 0) to (128, 128), floor 0 and ceiling 128.
class Missiles : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRow(1);
		P_MapStart();
	}
	void TearDown() override
	{
		P_MapEnd();
		MobjTest::TearDown();
	}
	// A missile type of radius and height 8 flying at speed units a tic.
	void MissileType(int speed)
	{
		// The row is cleared before it is filled because the same slot is reused with another
		// speed from case to case.
		mobjinfo_t &row = Info(kMissile);
		row = {};
		row.radius = row.height = 8 * U;
		row.speed = speed * U;
		row.flags = MF_MISSILE | MF_NOGRAVITY;
		// A length of -1 tics and itself as successor keep a burst missile in this state, so a
		// test can still find and examine it.
		row.deathstate = MakeState(S_FIRSTFREESLOT, -1, S_FIRSTFREESLOT);
	}
	// A shooter of height 48 standing at (x, y), not solid.
	mobj_t *Shooter(int x, int y)
	{
		mobjinfo_t &row = Info(kShooter);
		row = {};
		row.radius = 16 * U;
		row.height = 48 * U;
		row.flags = MF_NOGRAVITY;
		return P_SpawnMobj(x * U, y * U, 0, kShooter);
	}
	// Shares the shooter's type, so Shooter must have filled that row before this is called.
	mobj_t *Target(int x, int y, int z) { return P_SpawnMobj(x * U, y * U, z * U, kShooter); }
};

TEST_F(Missiles, AimedAtTheTargetsFeet)
{
	const struct
	{
		const char *what;
		int speed;
		int tx, tz;
		// momz is the height to cover divided by whole tics of flight. At speed 20, 64 / 20 gives
		// 3 tics, so 24 down becomes 8 a tic; a distance of 0 counts as one tic, so 100 - 24 gives
		// 76.
		fixed16_t momx, momz;
	} cases[] = {
		// Half height 24; 64 units away at 10 a tic: 6 tics to come down 24.
		{"level shot", 10, 96, 0, 10 * U, -4 * U},
		{"a type without speed flies at 20", 0, 96, 0, 20 * U, -24 * U / 3},
		{"straight up: one tic of flight", 10, 32, 100, 10 * U, 76 * U},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		MissileType(c.speed);
		mobj_t *shooter = Shooter(32, 64);
		mobj_t *target = Target(c.tx, 64, c.tz);
		mobj_t *missile = nullptr;
		const std::string log = Output([&] { missile = P_SpawnMissile(shooter, target, kMissile); });
		ASSERT_NE(missile, nullptr);
		EXPECT_EQ(missile->target, shooter);
		EXPECT_EQ(missile->momx, c.momx);
		EXPECT_EQ(missile->momy, 0);
		EXPECT_EQ(missile->momz, c.momz);
		// The spawn already moves the missile by half its momentum: the level shot ends at x 32 +
		// 5 = 37 and z 24 - 2 = 22.
		EXPECT_EQ(missile->x, 32 * U + c.momx / 2) << "half a tic out of the shooter";
		EXPECT_EQ(missile->z, 24 * U + c.momz / 2);
		// Works both ways: the warning must appear for the type without speed and must be absent
		// for the others.
		EXPECT_EQ(log.find("projectile has 0 speed") != std::string::npos, c.speed == 0) << log;
		P_RemoveMobj(missile);
		P_RemoveMobj(target);
		P_RemoveMobj(shooter);
	}
}

TEST_F(Missiles, AFlippedShooterHangsItsMissileBelowThePoint)
{
	MissileType(10);
	mobj_t *shooter = Shooter(32, 64);
	shooter->eflags |= MFE_VERTICALFLIP;
	// The destination comes before the type and the spawn point after it. Hanging 8 below 24
	// starts the missile at 16, the height of the destination, so no vertical momentum is left.
	mobj_t *missile = P_SpawnPointMissile(shooter, 96 * U, 64 * U, 16 * U, kMissile, 32 * U, 64 * U, 24 * U);
	ASSERT_NE(missile, nullptr);
	EXPECT_TRUE(missile->flags2 & MF2_OBJECTFLIP);
	EXPECT_EQ(missile->z, 16 * U) << "24 less the missile's height, aimed level";
	EXPECT_EQ(missile->momz, 0);
}

TEST_F(Missiles, OneSpawnedIntoAWallBurstsAtOnce)
{
	MissileType(24);
	mobj_t *shooter = Shooter(32, 64);
	// Half a tic of 24 takes a missile of radius 8 from x 110 into the wall at 128.
	EXPECT_EQ(P_SpawnPointMissile(shooter, 200 * U, 64 * U, 24 * U, kMissile, 110 * U, 64 * U, 24 * U), nullptr);
	// The spawn call returns null although the object lives on, so it has to be found by type
	// among the live objects.
	mobj_t *burst = nullptr;
	for (mobj_t *mo : LiveObjects())
		if (mo->type == kMissile)
			burst = mo;
	ASSERT_NE(burst, nullptr) << "the missile stays to show its explosion";
	// The three momenta joined by OR are 0 only if each of them is 0.
	EXPECT_EQ(burst->momx | burst->momy | burst->momz, 0);
	EXPECT_FALSE(burst->flags & MF_MISSILE);
	EXPECT_TRUE(burst->flags & MF_NOCLIPTHING);
	EXPECT_TRUE(burst->flags & MF_NOGRAVITY);
	EXPECT_EQ(burst->state, &states[S_FIRSTFREESLOT]);
}

TEST_F(Missiles, APlayersShotAlongAnAngle)
{
	MissileType(10);
	mobj_t *shooter = Shooter(64, 32);
	// Aiming is allowed by the fourth argument, yet the shooter has no player to aim for, so the
	// shot flies level.
	mobj_t *shot = P_SPMAngle(shooter, kMissile, ANGLE_90, true, MF2_RAILRING);
	ASSERT_NE(shot, nullptr);
	EXPECT_TRUE(shot->flags2 & MF2_RAILRING);
	EXPECT_EQ(shot->angle, ANGLE_90);
	EXPECT_EQ(shot->momz, 0) << "no player: no aim";
	EXPECT_EQ(shot->momy, 10 * U);
	EXPECT_EQ(shot->z, 16 * U) << "a third of the shooter's height";
	// 32 plus half of the 10 it flies in a tic.
	EXPECT_EQ(shot->y, 37 * U);
}

TEST_F(Missiles, ASplitTurnsFromItsParentsCourse)
{
	MissileType(10);
	mobj_t *shooter = Shooter(16, 64);
	// The parent flies along x at angle 0, so a turn of 90 degrees must give exactly ANGLE_90
	// apart from rounding.
	mobj_t *parent = P_SpawnPointMissile(shooter, 128 * U, 64 * U, 24 * U, kMissile, 48 * U, 64 * U, 24 * U);
	ASSERT_NE(parent, nullptr);
	EXPECT_EQ(P_SpawnAlteredDirectionMissile(shooter, kMissile, 64 * U, 64 * U, 24 * U, 90), nullptr)
		<< "only a flying missile splits";

	mobj_t *split = P_SpawnAlteredDirectionMissile(parent, kMissile, 64 * U, 64 * U, 24 * U, 90);
	ASSERT_NE(split, nullptr);
	EXPECT_EQ(split->target, shooter) << "the shooter owns the split too";
	EXPECT_NEAR(AngleDeltaSigned(split->angle, ANGLE_90), 0, 64) << "the parent's course plus 90 degrees";
	EXPECT_NEAR(split->momy, 10 * U, 16);
	// With the half step left in, y would be 69.
	EXPECT_EQ(split->y, 64 * U) << "the spawn check's half step is taken back";
}

// A player on a loop of radius 64 centred in the middle of the room.
class Orbits : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(1);
		P_MapStart();
		player = AddPlayer(0, 64, 64);
		// Radius 64 around height 64 makes the circle touch the floor at 0 and the ceiling at 128.
		// Revolution is a fraction of a turn with U as a whole one, so this ride starts at the
		// bottom and ends at the top.
		looprecord_t &loop = player->loopstate;
		loop = {};
		loop.radius = 64 * U;
		loop.max_revolution = U / 2;
		loop.origin = {64 * U, 64 * U, 64 * U};
	}
	void TearDown() override
	{
		P_MapEnd();
		PlayerTest::TearDown();
	}
	player_t *player = nullptr;
};

TEST_F(Orbits, TheRiderIsPlacedOnTheCircleUntilTheLastStep)
{
	player->speed = 100 * U;
	// The rider is placed by the revolution from before the call, which is then advanced: z is
	// still 0 while revolution is already above 0.
	ASSERT_TRUE(P_PlayerOrbit(player));
	EXPECT_EQ(player->mo->x, 64 * U);
	EXPECT_EQ(player->mo->z, 0) << "at the start of the loop: its bottom";
	EXPECT_TRUE(player->mo->flags & MF_NOCLIPHEIGHT);
	EXPECT_GT(player->loopstate.revolution, 0);

	// 0x100 is 1/256 of a turn, about 1.6 units of track at this radius, far less than a speed of
	// 100 covers. The step is cut to the end and still returns true; the rider leaves on the call
	// after it.
	player->loopstate.revolution = U / 2 - 0x100;
	ASSERT_TRUE(P_PlayerOrbit(player));
	EXPECT_EQ(player->loopstate.revolution, U / 2) << "the last step stops at the end";
}

TEST_F(Orbits, LeavingTheLoop)
{
	const struct
	{
		const char *what;
		fixed16_t revolution;
		bool horizontal, faces;
	} cases[] = {
		{"at the top: along the track, turned round", U / 2, true, true},
		{"a quarter round: straight up, facing kept", U / 4, false, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Leaving sets the radius to 0, so each case has to put the loop back.
		player->loopstate.radius = 64 * U;
		// With both values equal the rider is already at the end, and the first call lets go.
		player->loopstate.max_revolution = player->loopstate.revolution = c.revolution;
		player->speed = 30 * U;
		// Neither case would produce 45 degrees by itself, so the check below shows whether the
		// facing was rewritten.
		player->controlangle = ANGLE_45;
		EXPECT_FALSE(P_PlayerOrbit(player));
		// Read after the call, so the momentum is compared with the speed the player really leaves
		// with.
		const fixed16_t speed = player->speed;
		EXPECT_EQ(player->loopstate.radius, 0);
		EXPECT_FALSE(player->mo->flags & MF_NOCLIPHEIGHT);
		if (c.horizontal)
		{
			EXPECT_NEAR(player->mo->momx, -speed, 64);
			EXPECT_NEAR(player->mo->momz, 0, 64);
		}
		else
		{
			EXPECT_NEAR(player->mo->momx, 0, 64);
			EXPECT_NEAR(player->mo->momz, speed, 64);
		}
		EXPECT_EQ(player->controlangle, c.faces ? ANGLE_180 : ANGLE_45);
		EXPECT_FALSE(P_PlayerOrbit(player)) << "no orbit any more";
	}
}

TEST_F(Orbits, TooSlowFallsOff)
{
	player->speed = 0;
	EXPECT_FALSE(P_PlayerOrbit(player));
	EXPECT_EQ(player->loopstate.radius, 0);
	EXPECT_EQ(player->markedfordeath, 1);
	EXPECT_EQ(player->tumblebounces, 2) << "it stumbles";
	// Cleared so that a second stumble would show; the radius is 0 by now, so this call finds no
	// loop.
	player->tumblebounces = 0;
	EXPECT_FALSE(P_PlayerOrbit(player));
	EXPECT_EQ(player->tumblebounces, 0) << "only once";
}

TEST_F(Orbits, AFlippedLoopTurnsGravityOver)
{
	player->loopstate.flip = true;
	player->loopstate.revolution = player->loopstate.max_revolution;
	player->speed = 30 * U;
	// The flip bit is compared with its earlier value because the loop's end must turn it over,
	// not set it to a fixed side.
	const uint32_t eflags = player->mo->eflags;
	EXPECT_FALSE(P_PlayerOrbit(player));
	EXPECT_NE(player->mo->eflags & MFE_VERTICALFLIP, eflags & MFE_VERTICALFLIP);
	EXPECT_TRUE(player->mo->flags2 & MF2_OBJECTFLIP);
}

} // namespace

} // namespace unity_playsim_missile_orbit_test
