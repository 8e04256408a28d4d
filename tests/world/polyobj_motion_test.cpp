// The two polyobject motions: what they do to the map, the objects they push
// out of the way and the objects riding on top; and the geometric tests.
#include <set>

#include "polyobj_test_util.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "support/damage_seen.h"

namespace unity_world_polyobj_motion_test
{

namespace
{

using namespace yrvo::fixtures;

// A 64-unit square standing around (300, 300): lines at x 268 and 332, y 268
// and 332; its control sector spans heights 0 to 64.
class PolyMotion : public PolyTest
{
protected:
	// Set by Make. A test that calls Restart must call Make again before using it.
	polyobj_t *po = nullptr;

	// Spot and anchor differ by 168, so the outline drawn at 100 to 164 comes to stand at 268 to
	// 332. A failed ASSERT_NE returns from Make alone, not from the test that called it.
	void Make(int flags = 0)
	{
		PolyMap map;
		PolyOutline square = SquareOutline(1, 100, 100, 64);
		square.flags = flags;
		map.outlines.push_back(square);
		LoadMap(map);
		Place(1, Units(300), Units(300), Units(132), Units(132));
		Build();
		po = Polyobj_GetForNum(1);
		ASSERT_NE(po, nullptr) << log;
	}
	sector_t *Control() const { return Polyobj_ControlSector(po); }
	// The line of the square on the side facing east (x = 332 at rest).
	line_t *EastLine() const
	{
		// Chosen by direction, not by position, so it is still found after a move: of the two
		// vertical lines just the eastern one runs towards larger y.
		for (std::size_t i = 0; i < po->numlines; i++)
			if (po->lines[i]->dx == 0 && po->lines[i]->dy > 0)
				return po->lines[i];
		return nullptr;
	}
};

// An out-of-race player's camera collides: a solid polyobject standing on the
// tested point is its floor from above and its ceiling from below, unless its
// control sector lets cameras through.
TEST_F(PolyMotion, ASolidPolyobjectIsACamerasFloorOrCeiling)
{
	Make();
	SpawnPlayer(0, Units(100), Units(100))->player->pflags |= PF_NOCONTEST;
	camera_t &cam = camera[0];
	cam.radius = Units(20);
	cam.height = Units(16);
	const struct
	{
		const char *name;
		fixed16_t z;
		bool camerasthrough;
		// The polyobject spans 0 to 64, its middle at 32. A camera from 0 to 16 is below that, so
		// the bottom at 0 becomes its ceiling; from 80 upwards the top at 64 becomes its floor.
		// The room itself gives 0 and 256.
		fixed16_t floor, ceiling;
	} cases[] = {
		{"below its middle: its bottom is the ceiling", 0, false, 0, 0},
		{"above: its top is the floor", Units(80), false, Units(64), Units(256)},
		{"a control sector cameras pass", 0, true, 0, Units(256)},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Assigned rather than added, so the flag of one case does not stay set for the next.
		Control()->flags = c.camerasthrough ? uint32_t{MSF_NOCLIPCAMERA} : 0;
		cam.z = c.z;
		ASSERT_TRUE(P_CheckCameraPosition(Units(300), Units(300), &cam));
		EXPECT_EQ(g_tm.floorz, c.floor);
		EXPECT_EQ(g_tm.ceilingz, c.ceiling);
	}
	Control()->flags = 0;
	cam.z = 0;
	cam.x = cam.y = Units(200);
	// The position is written directly, so the subsector has to be looked up to match. At the
	// target floor and ceiling are both 0, which leaves no gap for a height of 16.
	cam.subsector = R_PointInSubsector(cam.x, cam.y);
	EXPECT_FALSE(P_TryCameraMove(Units(300), Units(300), &cam)) << "no room under it";
}

TEST_F(PolyMotion, MoveShiftsTheOutlineAndRelinksIt)
{
	Make();
	ASSERT_TRUE(po->insubsector);
	ASSERT_EQ(subsectors[1].polyList, po);
	line_t *east = EastLine();
	ASSERT_NE(east, nullptr);

	EXPECT_TRUE(Polyobj_moveXY(po, Units(300), Units(2), true));
	EXPECT_EQ(po->origin.x, Units(600));
	EXPECT_EQ(po->origin.y, Units(302));
	EXPECT_EQ(east->v1->x, Units(632));
	EXPECT_EQ(east->bbox[BOXLEFT], Units(632));
	EXPECT_EQ(east->bbox[BOXBOTTOM], Units(270));
	EXPECT_EQ(po->centre.x, Units(600));
	// Now right of the split: out of subsector 1, into subsector 0.
	EXPECT_EQ(subsectors[1].polyList, nullptr);
	EXPECT_EQ(subsectors[0].polyList, po);
	// The outline now runs from x 568 to 632, within 512 to 640, so it covers column 4 alone; its
	// old cell must be left empty.
	EXPECT_EQ(po->blockcells[BOXLEFT], 4);
	EXPECT_EQ(po->blockcells[BOXRIGHT], 4);
	EXPECT_EQ(polyblocklinks[2 * bmapwidth + 2], nullptr);
	ASSERT_NE(polyblocklinks[2 * bmapwidth + 4], nullptr);
	EXPECT_EQ(polyblocklinks[2 * bmapwidth + 4]->po, po);
}

TEST_F(PolyMotion, ObjectsInTheWayArePushedOutThroughTheFront)
{
	struct Case
	{
		const char *name;
		fixed16_t z;
		uint32_t flags;
		bool pushed;
	};
	const Case cases[] = {
		{"standing beside", 0, 0, true},
		{"above the top", Units(80), 0, false},
		{"below the bottom", -Units(32), 0, false},
		{"no clipping", 0, MF_NOCLIP, false},
		{"no gravity", 0, MF_NOGRAVITY, false},
	};
	for (const Case &c : cases)
	{
		Restart();
		Make();
		mobj_t *mo = Spawn(kThingType, Units(342), Units(300), c.z); // box 326 to 358 crosses x = 332
		// Replaces the flags from spawning, so each case is judged by the flag it names alone.
		mo->flags = c.flags;
		EXPECT_TRUE(Polyobj_moveXY(po, Units(1), 0, true)) << c.name;
		if (c.pushed)
		{
			EXPECT_EQ(mo->x, Units(333 + 16 + 1)) << c.name; // the line, the radius, the thrust
			EXPECT_EQ(mo->y, Units(300)) << c.name;
			EXPECT_EQ(mo->momx, FRACUNIT) << c.name;
			EXPECT_EQ(mo->momy, 0) << c.name;
		}
		else
		{
			EXPECT_EQ(mo->x, Units(342)) << c.name;
			EXPECT_EQ(mo->momx, 0) << c.name;
		}
	}
}

TEST_F(PolyMotion, PushableStopBlocksTheMotion)
{
	Make(0x4);
	mobj_t *mo = Spawn(kThingType, Units(342), Units(300));
	mo->flags = MF_PUSHABLE;
	// At rest the object's box, 326 to 358, already crosses the line at 332, so the clipping can
	// be tried without moving. It answers 2 when the object blocks the polyobject.
	EXPECT_EQ(Polyobj_clipThings(po, EastLine()), 2);
	EXPECT_FALSE(Polyobj_moveXY(po, Units(1), 0, true));
	// A blocked move is taken back in full: origin, vertices and line boxes are as before, and the
	// object has not been pushed.
	EXPECT_EQ(po->origin.x, Units(300));
	EXPECT_EQ(EastLine()->v1->x, Units(332));
	EXPECT_EQ(EastLine()->bbox[BOXLEFT], Units(332));
	EXPECT_EQ(mo->x, Units(342));

	// Without the stop the same object is pushed.
	po->flags &= ~POF_PUSHABLESTOP;
	EXPECT_TRUE(Polyobj_moveXY(po, Units(1), 0, true));
	EXPECT_EQ(mo->x, Units(350));
}

TEST_F(PolyMotion, RotationByZeroStillPushes)
{
	Make();
	mobj_t *mo = Spawn(kThingType, Units(342), Units(300));
	// An angle of 0 is no early exit: things are still clipped, here against the line at 332.
	EXPECT_TRUE(Polyobj_rotate(po, 0, false, false, true));
	EXPECT_EQ(mo->x, Units(332 + 16 + 1));
	EXPECT_EQ(po->angle, 0u);
}

TEST_F(PolyMotion, RotationRebuildsTheShapeFromRest)
{
	Make();
	std::set<std::pair<fixed16_t, fixed16_t>> rest;
	for (std::size_t i = 0; i < po->numvertices; i++)
		rest.insert({po->vertices[i]->x, po->vertices[i]->y});
	const binangle_t segangle = po->segs[0]->angle;
	const binangle_t lineangle = po->lines[0]->angle;

	// The vertices are worked out from restverts and the total angle, not from their last
	// position, so rounding does not build up from turn to turn.
	ASSERT_TRUE(Polyobj_rotate(po, ANGLE_90, false, false, true));
	EXPECT_EQ(po->angle, ANGLE_90);
	EXPECT_EQ(po->segs[0]->angle, segangle + ANGLE_90);
	EXPECT_EQ(po->lines[0]->angle, lineangle + ANGLE_90);
	for (std::size_t i = 0; i < po->numvertices; i++)
	{
		// (rx, ry) turned a quarter: (-ry, rx) about the origin.
		EXPECT_EQ(po->vertices[i]->x, Units(300) - po->restverts[i].y);
		EXPECT_EQ(po->vertices[i]->y, Units(300) + po->restverts[i].x);
	}

	// Many small turns adding up to a whole one give the rest shape exactly.
	for (int i = 0; i < 270; i++)
		ASSERT_TRUE(Polyobj_rotate(po, ANG1, false, false, true));
	// Angles wrap at 32 bits. ANG1 is rounded, so 270 of them are not exactly three quarters of a
	// turn; this last turn takes back just what was added, and the sum is 0.
	ASSERT_TRUE(Polyobj_rotate(po, 0u - 270 * ANG1 - ANGLE_90, false, false, true));
	EXPECT_EQ(po->angle, 0u);
	std::set<std::pair<fixed16_t, fixed16_t>> after;
	for (std::size_t i = 0; i < po->numvertices; i++)
		after.insert({po->vertices[i]->x, po->vertices[i]->y});
	EXPECT_EQ(after, rest);
}

// The object stands at y 300 with its radius cut to 8; carried tells whether it follows a move of
// (3, -2).
struct RiderCase
{
	const char *name;
	fixed16_t x, z;
	uint32_t flags;
	uint16_t eflags;
	bool carried;
};

TEST_F(PolyMotion, RidersAreCarriedOnlyWhenStandingExactlyOnTop)
{
	const RiderCase cases[] = {
		{"on the top", Units(300), Units(64), 0, 0, true},
		{"a fraction above", Units(300), Units(64) + 1, 0, 0, false},
		{"no gravity", Units(300), Units(64), MF_NOGRAVITY, 0, false},
		{"beside the outline", Units(380), Units(64), 0, 0, false},
		// Below the room's floor the carried move's position check finds no room for it.
		{"hanging under it", Units(300), -Units(32), 0, MFE_VERTICALFLIP, false},
	};
	for (const RiderCase &c : cases)
	{
		Restart();
		Make();
		mobj_t *mo = Spawn(kThingType, c.x, Units(300), c.z);
		mo->flags = c.flags;
		mo->eflags = c.eflags;
		mo->radius = Units(8);
		ASSERT_TRUE(Polyobj_moveXY(po, Units(3), -Units(2), true)) << c.name;
		EXPECT_EQ(mo->x, c.carried ? c.x + Units(3) : c.x) << c.name;
		EXPECT_EQ(mo->y, c.carried ? Units(298) : Units(300)) << c.name;
	}
}

TEST_F(PolyMotion, RidingPlayerIsMovedByMomentumOnly)
{
	struct Case
	{
		int32_t onconveyor;
		fixed16_t momx, cmomx;
	};
	// The two parts share out the whole move: 0xF500 + 0x0B00 = 0x10000. With onconveyor 1 the
	// momentum therefore gains exactly 2 units, c + grip.
	const fixed16_t c = 2 * 0xF500;    // FixedMul(2.0, 0xF500)
	const fixed16_t grip = 2 * 0x0B00; // FixedMul(2.0, 1.0 - friction)
	const Case cases[] = {
		{0, FRACUNIT + grip, c},
		{1, FRACUNIT + c + grip, 5 + c},
		{3, FRACUNIT + c - 5 + grip, c},
		{2, FRACUNIT + grip, c},
	};
	for (const Case &k : cases)
	{
		Restart();
		Make();
		mobj_t *mo = SpawnPlayer(0, Units(300), Units(300), Units(64));
		mo->radius = Units(8);
		mo->momx = FRACUNIT;
		players[0].onconveyor = k.onconveyor;
		// 5 marks the old conveyor momentum: with onconveyor 1 it is added to, giving 5 + c; with
		// 3 the momentum gains the difference c - 5; in the other two cases it is replaced without
		// entering momx.
		players[0].cmomx = players[0].cmomy = 5;
		ASSERT_TRUE(Polyobj_moveXY(po, Units(2), 0, true));
		EXPECT_EQ(mo->x, Units(300)) << k.onconveyor;
		EXPECT_EQ(mo->momx, k.momx) << k.onconveyor;
		EXPECT_EQ(players[0].cmomx, k.cmomx) << k.onconveyor;
		EXPECT_EQ(players[0].onconveyor, 1) << k.onconveyor;
	}
}

TEST_F(PolyMotion, BlockedRotationStillTurnsTheRiders)
{
	Make(0x4);
	mobj_t *blocker = Spawn(kThingType, Units(342), Units(300));
	blocker->flags = MF_PUSHABLE;
	mobj_t *rider = Spawn(kThingType, Units(310), Units(300), Units(64));
	// Radius 4 keeps the two riders apart and clear of the lines: 306 to 314 and 286 to 294.
	rider->radius = Units(4);
	mobj_t *player = SpawnPlayer(0, Units(290), Units(300), Units(64));
	player->radius = Units(4);
	players[0].controlangle = ANGLE_45;

	// A false result does not mean that nothing changed: outline and angle are put back, but the
	// riders keep the turn. A rider 10 units east of the origin ends up 10 units north of it.
	EXPECT_FALSE(Polyobj_rotate(po, ANGLE_90, true, true, true));
	EXPECT_EQ(po->angle, 0u);
	EXPECT_EQ(EastLine()->v1->x, Units(332));
	// The rider was carried a quarter turn about the origin and turned.
	EXPECT_EQ(rider->x, Units(300));
	EXPECT_EQ(rider->y, Units(310));
	EXPECT_EQ(rider->angle, ANGLE_90);
	EXPECT_EQ(player->angle, ANGLE_90);
	EXPECT_EQ(players[0].controlangle, ANGLE_45 + ANGLE_90);
	EXPECT_EQ(blocker->x, Units(342));
}

TEST_F(PolyMotion, TurningRidersFollowsTheFlags)
{
	struct Case
	{
		bool turnplayers, turnthings;
	};
	for (const Case &c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
	{
		Restart();
		Make();
		mobj_t *rider = Spawn(kThingType, Units(310), Units(300), Units(64));
		rider->radius = Units(4);
		mobj_t *player = SpawnPlayer(0, Units(290), Units(300), Units(64));
		player->radius = Units(4);
		ASSERT_TRUE(Polyobj_rotate(po, ANGLE_45, c.turnplayers, c.turnthings, true));
		EXPECT_EQ(rider->angle, c.turnthings ? ANGLE_45 : 0u);
		EXPECT_EQ(player->angle, c.turnplayers ? ANGLE_45 : 0u);
		EXPECT_EQ(players[0].controlangle, c.turnplayers ? ANGLE_45 : 0u);
	}
}

// The push runs the specials of the player's own sector, reached through the
// control sector: its conveyor applies, and so does its floor damage although
// the player is above the floor, since a sector reached that way counts as touched.
TEST_F(PolyMotion, PushedPlayerTouchesTheControlSector)
{
	for (bool nospecials : {false, true})
	{
		Restart();
		Make();
		Control()->flags |= MSF_TRIGGERSPECIAL_TOUCH;
		if (nospecials)
			po->flags |= POF_NOSPECIALS;
		// z 16 puts the player between the polyobject's 0 and 64, so it is pushed, yet above the
		// room's floor at 0.
		mobj_t *mo = SpawnPlayer(0, Units(342), Units(300), Units(16));
		sector_t *own = mo->subsector->sector;
		ASSERT_NE(own, Control());
		own->specialflags |= SSF_CONVEYOR;
		own->damagetype = SD_GENERIC;
		mo->player->flashing = 0; // past the spawn's invulnerability
		mo->flags |= MF_SHOOTABLE;
		// The player is put into a state in which a hit registers; otherwise a missing hit would
		// say nothing about POF_NOSPECIALS.
		mo->health = 1;
		mo->flags2 &= ~MF2_ALREADYHIT;
		mo->hitlag = 0;
		const yrvo::test::DamageSeen seen(mo->player);
		ASSERT_TRUE(Polyobj_moveXY(po, Units(1), 0, true));
		EXPECT_EQ(players[0].onconveyor, nospecials ? 0 : 4);
		EXPECT_EQ(seen.Kind(), nospecials ? -1 : DMG_NORMAL) << "the floor's generic damage spins the player out";
	}
}

TEST_F(PolyMotion, CrushingPushRefreshesTheObjectsPlanes)
{
	for (bool shootable : {false, true})
	{
		Restart();
		Make(0x20);
		mobj_t *mo = Spawn(kThingType, Units(342), Units(300));
		mo->flags = shootable ? static_cast<uint32_t>(MF_SHOOTABLE) : 0u;
		// -99 and 99 differ from the room's planes, so a change shows the refresh: a shootable
		// object gets the room's 0 and 256, another keeps the marks.
		mo->floorz = Units(-99);
		mo->ceilingz = Units(99);
		ASSERT_TRUE(Polyobj_moveXY(po, Units(1), 0, true));
		EXPECT_EQ(mo->floorz, shootable ? 0 : Units(-99));
		EXPECT_EQ(mo->ceilingz, shootable ? Units(256) : Units(99));
	}
}

TEST_F(PolyMotion, MoveOnLoadTurnsThenPlaces)
{
	Make();
	Polyobj_MoveOnLoad(po, ANGLE_180, Units(500), Units(700));
	EXPECT_EQ(po->angle, ANGLE_180);
	EXPECT_EQ(po->origin.x, Units(500));
	EXPECT_EQ(po->origin.y, Units(700));
	EXPECT_EQ(po->centre.x, Units(500));
	EXPECT_EQ(po->centre.y, Units(700));
}

TEST_F(PolyMotion, GeometricTests)
{
	Make();
	EXPECT_TRUE(P_PointInsidePolyobj(po, Units(300), Units(300)));
	EXPECT_FALSE(P_PointInsidePolyobj(po, Units(340), Units(300)));

	// With radius 16 the boxes in x are 284 to 316, 314 to 346 and 384 to 416, against an outline
	// from 268 to 332. The middle one counts as both inside and touching.
	mobj_t *inside = Spawn(kThingType, Units(300), Units(300));
	mobj_t *crossing = Spawn(kThingType, Units(330), Units(300));
	mobj_t *outside = Spawn(kThingType, Units(400), Units(300));
	EXPECT_TRUE(P_MobjInsidePolyobj(po, inside));
	EXPECT_FALSE(P_MobjTouchingPolyobj(po, inside));
	EXPECT_TRUE(P_MobjInsidePolyobj(po, crossing));
	EXPECT_TRUE(P_MobjTouchingPolyobj(po, crossing));
	EXPECT_FALSE(P_MobjInsidePolyobj(po, outside));
	EXPECT_FALSE(P_MobjTouchingPolyobj(po, outside));
	// The order is top, bottom, left, right.
	const fixed16_t box[4] = {Units(310), Units(290), Units(290), Units(310)};
	EXPECT_TRUE(P_BBoxInsidePolyobj(po, box));

	// Without lines everything is inside and nothing touches.
	polyobj_t empty{};
	// Inside is what remains when no line has ruled it out, so a caller that may hold a polyobject
	// without lines must check numlines first.
	EXPECT_TRUE(P_PointInsidePolyobj(&empty, Units(9999), 0));
	EXPECT_TRUE(P_MobjInsidePolyobj(&empty, outside));
	EXPECT_FALSE(P_MobjTouchingPolyobj(&empty, inside));
	EXPECT_TRUE(P_BBoxInsidePolyobj(&empty, box));
}

} // namespace

} // namespace unity_world_polyobj_motion_test
