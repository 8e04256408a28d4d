// Floors, ceilings and gravity of objects: plane heights under a box on
// slopes, 3D floors and death pits around an object, and the pull of gravity
// with its modifiers.
#include <gtest/gtest.h>

#include <climits>

#include <filesystem>

#include "game/g_demo.h"
#include "mobj_fixture.h"
#include "playsim/d_player.h"
#include "world/p_slopes.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_floor_gravity_test
{

namespace
{

constexpr mobjtype_t FREE = MT_FIRSTFREESLOT;

// A plane through the origin rising along +x by rise units every 64.
pslope_t *RisingAlongX(int rise)
{
	pslope_t *slope = P_AddSlope(0);
	P_ReconfigureViaVertexes(slope, {0, 0, 0}, {0, 64 * U, 0}, {64 * U, 0, rise * U});
	return slope;
}

class Floors : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		// Room 0 the target; rooms 1 and 2 control slabs from 32 to 64 and 40 to 100.
		LoadRooms({{}, {.floor = 32, .ceiling = 64}, {.floor = 40, .ceiling = 100}});
		Type(FREE);
		Info(FREE).height = 16 * U;
	}
	mobj_t *Body(fixed16_t z)
	{
		mobj_t *mo = SpawnIn(0, z, FREE);
		mo->floorz = 0;
		mo->ceilingz = 128 * U;
		return mo;
	}
};

TEST_F(Floors, FlatAndSlopedPlanesUnderABox)
{
	mobj_t *mo = Body(0);
	sector_t *room = &sectors[0];
	EXPECT_EQ(P_MobjFloorZ(mo, room, nullptr, mo->x, mo->y, nullptr, false, false), 0);
	EXPECT_EQ(P_MobjCeilingZ(mo, room, nullptr, mo->x, mo->y, nullptr, true, false), 128 * U);

	// Rising along +x: the highest corner is half a side further east, the lowest west.
	room->f_slope = RisingAlongX(16);
	EXPECT_EQ(P_MobjFloorZ(mo, room, nullptr, mo->x, mo->y, nullptr, false, false),
		P_GetSlopeZAt(room->f_slope, mo->x + 16 * U, mo->y + 16 * U));
	EXPECT_EQ(P_MobjFloorZ(mo, room, nullptr, mo->x, mo->y, nullptr, true, false),
		P_GetSlopeZAt(room->f_slope, mo->x - 16 * U, mo->y - 16 * U));
}

// Two rooms side by side sharing the divider at x = 128; the west room's floor rises along +x.
class SlopedRow : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRow(2);
		sectors[0].f_slope = RisingAlongX(16);
	}
};

TEST_F(SlopedRow, AHighestCornerInTheNextSectorFallsBackToTheCentreOrTheLine)
{
	Type(FREE);
	mobj_t *edge = P_SpawnMobj(120 * U, 64 * U, 0, FREE);
	const sector_t *room = &sectors[0];
	EXPECT_EQ(P_MobjFloorZ(edge, room, nullptr, edge->x, edge->y, nullptr, false, false),
		P_GetSlopeZAt(room->f_slope, edge->x, edge->y))
		<< "the centre without a line";
	const line_t *divider = &lines[row_.Divider(0)];
	EXPECT_EQ(P_MobjFloorZ(edge, room, nullptr, edge->x, edge->y, divider, false, false), 32 * U)
		<< "the slope's height on the part of the line inside the box";
	// The same box away from the divider has its corner in its own room.
	mobj_t *inside = P_SpawnMobj(64 * U, 64 * U, 0, FREE);
	EXPECT_EQ(P_MobjFloorZ(inside, room, nullptr, inside->x, inside->y, divider, false, false),
		P_GetSlopeZAt(room->f_slope, 80 * U, 80 * U));
}

TEST_F(Floors, PerfectHeightsWithoutLinesAreTheExtremes)
{
	mobj_t *mo = Body(0);
	sector_t lineless{};
	lineless.f_slope = RisingAlongX(16);
	EXPECT_EQ(P_MobjFloorZ(mo, &lineless, &lineless, mo->x, mo->y, nullptr, false, true), INT32_MIN);
	EXPECT_EQ(P_MobjFloorZ(mo, &lineless, &lineless, mo->x, mo->y, nullptr, true, true), INT32_MAX);
}

TEST_F(Floors, HighestOnLineClampsTheLineToTheBox)
{
	pslope_t *slope = RisingAlongX(64);
	// A diagonal line from (0, 0) to (256, 256): inside a box of radius 16 at
	// (100, 100) it runs from (84, 84) to (116, 116).
	vertex_t v1{}, v2{};
	v2.x = v2.y = 256 * U;
	line_t line{};
	line.v1 = &v1;
	line.v2 = &v2;
	line.dx = line.dy = 256 * U;
	EXPECT_EQ(HighestOnLine(16 * U, 100 * U, 100 * U, &line, slope, false), P_GetSlopeZAt(slope, 116 * U, 116 * U));
	EXPECT_EQ(HighestOnLine(16 * U, 100 * U, 100 * U, &line, slope, true), P_GetSlopeZAt(slope, 84 * U, 84 * U));
	// A nearly vertical line: the slide along y would overflow and saturates.
	vertex_t w1{}, w2{};
	w2.x = 1;
	w2.y = 30000 * U;
	line_t steep{};
	steep.v1 = &w1;
	steep.v2 = &w2;
	steep.dx = 1;
	steep.dy = 30000 * U;
	HighestOnLine(16 * U, 20000 * U, 0, &steep, slope, false); // no trap
}

TEST_F(Floors, ThreeDFloorsAroundTheObject)
{
	AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID);
	struct Case
	{
		const char *name;
		fixed16_t z;
		fixed16_t floorz, ceilingz;
	} cases[] = {
		{"on top: a floor", 64 * U, 64 * U, 128 * U},
		{"below: a ceiling", 0, 0, 32 * U},
		{"exactly at the middle: a ceiling", 40 * U, 0, 32 * U},
		{"a unit above the tie: a floor", 41 * U, 64 * U, 128 * U},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		mobj_t *mo = Body(c.z);
		P_AdjustMobjFloorZ_FFloors(mo, &sectors[0], 0);
		EXPECT_EQ(mo->floorz, c.floorz);
		EXPECT_EQ(mo->ceilingz, c.ceilingz);
	}
}

TEST_F(Floors, LavaCarriesPlayersAndPlatformsLetFallersThrough)
{
	ffloor_t *lava = AddFakeFloor(0, 1, FOF_EXISTS | FOF_SWIMMABLE);
	sectors[1].damagetype = SD_LAVA;
	player_t &player = players[0];
	mobj_t *kart = Body(64 * U);
	kart->player = &player;
	P_AdjustMobjFloorZ_FFloors(kart, &sectors[0], 0);
	EXPECT_EQ(kart->floorz, 64 * U) << "a player stands on lava";
	EXPECT_TRUE(P_CheckSolidLava(kart, lava));
	mobj_t *crate = Body(64 * U);
	P_AdjustMobjFloorZ_FFloors(crate, &sectors[0], 0);
	EXPECT_EQ(crate->floorz, 0) << "anything else sinks";

	// A platform holds what stands on it and lets objects rise through from below.
	lava->fofflags = FOF_EXISTS | FOF_SOLID | FOF_PLATFORM;
	mobj_t *standing = Body(64 * U);
	P_AdjustMobjFloorZ_FFloors(standing, &sectors[0], 0);
	EXPECT_EQ(standing->floorz, 64 * U);
	mobj_t *below = Body(0);
	below->momz = U;
	P_AdjustMobjFloorZ_FFloors(below, &sectors[0], 0);
	EXPECT_EQ(below->ceilingz, 128 * U) << "a platform is no ceiling";
}

TEST_F(Floors, QuicksandHoldsAtTheObjectsOwnHeight)
{
	AddFakeFloor(0, 1, FOF_EXISTS | FOF_QUICKSAND);
	mobj_t *sinking = Body(50 * U);
	P_AdjustMobjFloorZ_FFloors(sinking, &sectors[0], 0);
	EXPECT_EQ(sinking->floorz, 50 * U);
	EXPECT_EQ(sinking->ceilingz, 128 * U);
	EXPECT_TRUE(P_InQuicksand(sinking));
	mobj_t *above = Body(80 * U);
	EXPECT_FALSE(P_InQuicksand(above));
}

TEST_F(Floors, DeathPitsByFlipAndHeadbump)
{
	sector_t &pit = sectors[0];
	pit.damagetype = SD_DEATHPIT;
	pit.specialflags = MSF_FLIPSPECIAL_FLOOR;
	mobj_t *mo = Body(0);
	EXPECT_TRUE(P_CheckDeathPitCollide(mo));
	mo->z = U;
	EXPECT_FALSE(P_CheckDeathPitCollide(mo));

	mo->eflags |= MFE_VERTICALFLIP;
	mo->z = 112 * U;
	EXPECT_FALSE(P_CheckDeathPitCollide(mo)) << "a flipped object needs the ceiling's pit";
	pit.specialflags = MSF_FLIPSPECIAL_CEILING;
	EXPECT_TRUE(P_CheckDeathPitCollide(mo));

	player_t &player = players[0];
	player.pflags = PF_GODMODE;
	mo->player = &player;
	EXPECT_FALSE(P_CheckDeathPitCollide(mo));
}

TEST_F(Floors, GroundQueries)
{
	AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID);
	mobj_t *mo = Body(0);
	EXPECT_TRUE(P_IsObjectOnRealGround(mo, &sectors[0]));
	mo->z = 64 * U;
	EXPECT_FALSE(P_IsObjectOnRealGround(mo, &sectors[0]));
	EXPECT_TRUE(P_IsObjectOnGroundIn(mo, &sectors[0])) << "on the 3D floor's top";
	sectors[0].ffloors->fofflags |= FOF_REVERSEPLATFORM;
	EXPECT_FALSE(P_IsObjectOnGroundIn(mo, &sectors[0]));
}

class Gravity : public Floors
{
protected:
	fixed16_t Pull(mobj_t *mo) { return P_GetMobjGravity(mo); }
	// Arms a replay with ghost data, so that ghost extras are kept.
	void RecordGhosts()
	{
		yrvo::test::JoinPlayer(0);
		G_RecordDemo((std::filesystem::path(scratch_.path()) / "ghost").c_str());
		G_BeginRecording();
	}
};

TEST_F(Gravity, WaterGooAndTheFirstPull)
{
	mobj_t *mo = Body(64 * U);
	EXPECT_EQ(Pull(mo), -U / 2) << "the map's gravity, downward";

	mo->eflags |= MFE_UNDERWATER;
	mo->momz = U;
	EXPECT_EQ(Pull(mo), -(U / 2) / 3) << "rising under water: a third";
	mo->momz = -U;
	EXPECT_EQ(Pull(mo), -4 * (U / 2) / 3) << "sinking under water: four thirds";

	mo->eflags = 0;
	mo->momz = 0;
	P_CheckGravity(mo, true);
	EXPECT_EQ(mo->momz, -U) << "a fresh fall starts with a doubled pull";
	P_CheckGravity(mo, true);
	EXPECT_EQ(mo->momz, -U - U / 2);

	// Two overlapping goo floors float the object up at 13/40 of the pull.
	AddFakeFloor(0, 1, FOF_EXISTS | FOF_SWIMMABLE | FOF_GOOWATER);
	AddFakeFloor(0, 2, FOF_EXISTS | FOF_SWIMMABLE | FOF_GOOWATER);
	mobj_t *goo = Body(50 * U);
	goo->eflags |= MFE_UNDERWATER;
	const fixed16_t a = -U / 2;
	EXPECT_EQ(Pull(goo), -a / 5 - a / 8);
	EXPECT_GT(Pull(goo), 0);
}

TEST_F(Gravity, FlippingSectorsAndTypesThatRefuse)
{
	sectors[0].specialflags |= MSF_GRAVITYFLIP;
	sectors[0].gravity = -U;
	mobj_t *mo = Body(0);
	EXPECT_EQ(Pull(mo), U / 2) << "a negative factor pulls up";
	EXPECT_TRUE(mo->eflags & MFE_VERTICALFLIP);

	Type(MT_SHRINK_GUN);
	Info(MT_SHRINK_GUN).height = 16 * U;
	mobj_t *gun = SpawnIn(0, 0, MT_SHRINK_GUN);
	Pull(gun);
	EXPECT_FALSE(gun->eflags & MFE_VERTICALFLIP) << "it keeps falling down";

	// A control sector with its own factor wins over the object's sector.
	sectors[0].specialflags = 0;
	sectors[0].gravity = U;
	AddFakeFloor(0, 1, FOF_EXISTS);
	sectors[1].gravity = 2 * U;
	mobj_t *inside = Body(40 * U);
	EXPECT_EQ(Pull(inside), -U);
}

TEST_F(Gravity, PlayerModifiers)
{
	player_t &player = players[0];
	mobj_t *mo = Body(64 * U);
	mo->player = &player;
	struct Case
	{
		const char *name;
		uint8_t trickpanel, tumblebounces;
		int32_t fastfall, shield;
		fixed16_t pull;
	} cases[] = {
		{"plain", 0, 0, 0, 0, -U / 2},
		{"tricking", 2, 0, 0, 0, -U / 2 * 5 / 2},
		{"tumbling", 0, 1, 0, 0, -2 * U},
		{"fast-falling from rest", 0, 0, 1, 0, -3 * U / 2},
		{"fast-falling with the bubble", 0, 0, 1, KSHIELD_BUBBLE, -3 * U},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		player.trickpanel = c.trickpanel;
		player.tumblebounces = c.tumblebounces;
		player.fastfall = c.fastfall;
		player.curshield = c.shield;
		EXPECT_EQ(Pull(mo), c.pull);
	}

	// Turning over is recorded for the ghost: a flip toggles, so a second pull without change keeps it.
	player = {};
	RecordGhosts();
	mo->flags2 |= MF2_OBJECTFLIP;
	EXPECT_EQ(Pull(mo), U / 2);
	EXPECT_EQ(G_GhostPendingExtras(0) & EZT_FLIP, EZT_FLIP);
	G_WriteGhostTic(mo, 0);
	EXPECT_EQ(Pull(mo), U / 2);
	EXPECT_EQ(G_GhostPendingExtras(0), 0) << "only a change is recorded";
}

TEST_F(Gravity, SlopesTiltObjectsThatFollowThem)
{
	mobj_t *mo = Body(0);
	pslope_t *slope = RisingAlongX(64);
	P_SetPitchRollFromSlope(mo, slope);
	EXPECT_EQ(mo->pitch, 0u) << "only MF_SLOPE objects tilt";
	mo->flags |= MF_SLOPE;
	P_SetPitchRollFromSlope(mo, slope);
	EXPECT_NEAR(static_cast<int32_t>(mo->pitch) / double(ANG1), -45.0, 0.1);
	EXPECT_EQ(mo->roll, 0u);
	P_SetPitchRollFromSlope(mo, nullptr);
	EXPECT_EQ(mo->pitch, 0u);
}

TEST_F(Gravity, ScaleRescalesTheBoxAndTheView)
{
	player_t &player = players[0];
	RecordGhosts();
	player.viewheight = 40 * U;
	mobj_t *mo = Body(0);
	mo->player = &player;
	mo->destscale = 3 * U;
	P_SetScale(mo, 2 * U);
	EXPECT_EQ(mo->radius, 32 * U);
	EXPECT_EQ(mo->height, 32 * U);
	EXPECT_EQ(player.viewheight, 80 * U);
	EXPECT_EQ(mo->destscale, 3 * U) << "it goes on growing toward its destination";
	EXPECT_EQ(G_GhostPendingExtras(0), EZT_SCALE);
	P_InstaScale(mo, U);
	EXPECT_EQ(mo->destscale, U);

	// From a scale of 0 the quotient saturates instead of trapping.
	mo->player = nullptr;
	P_SetScale(mo, 0);
	EXPECT_EQ(mo->radius, 0);
	P_SetScale(mo, U);
}

} // namespace

} // namespace unity_playsim_floor_gravity_test
