// Polyobject movers driven tic by tic through the line specials that start
// them: rotation, movement, doors, waypoint paths, displacement, flags and fades.
#include "polyobj_test_util.h"

namespace unity_world_polyobj_movers_test
{

namespace
{

using namespace yrvo::fixtures;

class PolyMovers : public PolyTest
{
protected:
	polyobj_t *po = nullptr;

	// Squares of 64 units with the given ids around (300 + 200 k, 300).
	void Make(std::vector<PolyOutline> outlines)
	{
		// The anchor is taken 32 units from the outline's first point, the centre for a square of
		// 64; for other shapes it is just a point to turn about. The first outline must exist,
		// since po is set from it.
		PolyMap map;
		map.outlines = outlines;
		LoadMap(map);
		for (std::size_t k = 0; k < outlines.size(); k++)
			Place(static_cast<int16_t>(outlines[k].id), Units(300 + 200 * static_cast<int>(k)), Units(300),
				Units(outlines[k].points[0].first + 32), Units(outlines[k].points[0].second + 32));
		Build();
		po = Polyobj_GetForNum(outlines[0].id);
		ASSERT_NE(po, nullptr) << log;
	}
	void MakeOne(int flags = 0)
	{
		PolyOutline square = SquareOutline(1, 100, 100, 64);
		square.flags = flags;
		Make({square});
	}
	// Runs the movers until none is left (at most limit tics); the tics run.
	int RunToEnd(int limit = 2000)
	{
		// Counts tics, and stops at the limit so that a mover without an end cannot hang the test.
		// A result equal to the limit may mean that one is still running.
		int tics = 0;
		while (CountMovers() > 0 && tics < limit)
		{
			Tics(1);
			tics++;
		}
		return tics;
	}
	void Special(bool (*special)(const int32_t *), std::initializer_list<int32_t> values)
	{
		// Arguments not given are 0. A refused special still returns true, so refusals are read
		// from CountMovers and from log, which holds the output of the latest call. There must be
		// no more values than NUM_SCRIPT_ARGS, as std::copy does not check.
		int32_t args[NUM_SCRIPT_ARGS] = {};
		std::copy(values.begin(), values.end(), args);
		testing::internal::CaptureStderr();
		EXPECT_TRUE(special(args));
		log = testing::internal::GetCapturedStderr();
	}
	mobj_t *Waypoint(int sequence, int number, int x, int y, int z)
	{
		mobj_t *mo = Spawn(MT_TUBEWAYPOINT, Units(x), Units(y), Units(z), 0, MF_NOGRAVITY | MF_NOBLOCKMAP);
		// The sequence goes into threshold and the number into health, and both are registered as
		// 8-bit values, so they must stay within 0 to 255.
		mo->threshold = sequence;
		mo->health = number;
		P_AddTubeWaypoint(static_cast<uint8_t>(sequence), static_cast<uint8_t>(number), mo);
		return mo;
	}
};

TEST_F(PolyMovers, RotationRunsItsWholeDistanceAndCutsTheLastStep)
{
	struct Case
	{
		// Speed counts eighths of a degree per tic, so 8 covers 270 degrees in 270 tics. A minus
		// on either value turns the other way.
		int32_t speed, degrees;
		int tics;
		binangle_t end;
		fixed16_t thrust; // the speed in angle units shifted right by 8, at least 1.0
	};
	const Case cases[] = {
		{8, 360, 360, 0xFFFFFFFE, FRACUNIT}, // a full turn ends two units short
		{8, 270, 270, FixedAngle(Units(270)), FRACUNIT},
		{24, 10, 4, FixedAngle(Units(10)), 139810},       // 3, 3, 3 and a cut 1 degree
		{24, -10, 4, 0u - FixedAngle(Units(10)), 139810}, // the sign of the degrees is the direction
		{-24, 10, 4, 0u - FixedAngle(Units(10)), 139810},
	};
	for (const Case &c : cases)
	{
		Restart();
		MakeOne();
		Special(PolyRotate, {1, c.speed, c.degrees, 0});
		EXPECT_EQ(po->thinker, thlist[THINK_POLYOBJ].next);
		// At 3 degrees per tic the thrust is 35791394 >> 8 = 139810, a little over 2.0; at 1
		// degree the shift gives 46603, below 65536, so 1.0 is used.
		EXPECT_EQ(po->thrust, c.thrust);
		EXPECT_EQ(RunToEnd(), c.tics) << c.degrees;
		EXPECT_EQ(po->angle, c.end) << c.degrees;
		EXPECT_EQ(po->thinker, nullptr);
		EXPECT_EQ(po->thrust, FRACUNIT);
	}
}

TEST_F(PolyMovers, RotationFlagsChooseWhoTurnsAlongAndHowLong)
{
	struct Case
	{
		int32_t flags;
		// Flag 0x1 stops things from turning and 0x2 lets players turn; the two are independent.
		bool thingturns, playerturns;
	};
	for (const Case &c : {Case{0, true, false}, Case{0x1, false, false}, Case{0x2, true, true}, Case{0x3, false, true}})
	{
		Restart();
		MakeOne();
		mobj_t *rider = Spawn(kThingType, Units(310), Units(300), Units(64));
		rider->radius = Units(4);
		mobj_t *player = SpawnPlayer(0, Units(290), Units(300), Units(64));
		player->radius = Units(4);
		Special(PolyRotate, {1, 160, 19, c.flags}); // one tic of 20 degrees covers 19
		EXPECT_EQ(RunToEnd(), 1);
		// The single step is not cut, so the angle ends at 20 degrees, one more than asked for.
		EXPECT_EQ(po->angle, 20 * ANG1);
		EXPECT_EQ(rider->angle, c.thingturns ? po->angle : 0u) << c.flags;
		EXPECT_EQ(player->angle, c.playerturns ? po->angle : 0u) << c.flags;
	}

	// Perpetual: still turning after many tics; the thrust comes from the speed.
	Restart();
	MakeOne();
	Special(PolyRotate, {1, 160, 90, 0x4});
	// 20 degrees shifted right by 8 would be about 14.2 units, so the 4.0 expected here is an
	// upper limit.
	EXPECT_EQ(po->thrust, 4 * FRACUNIT);
	Tics(100);
	EXPECT_EQ(CountMovers(), 1);
	EXPECT_EQ(po->angle, 100u * 20 * ANG1);
}

TEST_F(PolyMovers, RunningMoverRefusesAnotherUnlessOverridden)
{
	MakeOne();
	Special(PolyRotate, {1, 8, 90, 0});
	Special(PolyRotate, {1, 8, 90, 0});
	Special(PolyMove, {1, 8, 0, 64, 0});
	EXPECT_EQ(CountMovers(), 1);
	thinker_t *first = po->thinker;
	Special(PolyMove, {1, 8, 0, 64, 1});
	// An override does not end the old mover: it stays in the list and keeps counting, while
	// po->thinker points to the new one. The flag for it is 1 for a move and 0x8 for a rotation.
	EXPECT_EQ(CountMovers(), 2);
	EXPECT_NE(po->thinker, first);
	Special(PolyRotate, {1, 8, 90, 0x8});
	EXPECT_EQ(CountMovers(), 3);
	Special(PolyMove, {7, 8, 0, 64, 0});
	EXPECT_EQ(log, "EV_DoPolyObjMove: bad polyobj 7\n");
}

TEST_F(PolyMovers, MoveTravelsItsDistanceExactly)
{
	struct Case
	{
		int32_t speed, angle, distance;
		fixed16_t x, y;
		int tics;
	};
	const Case cases[] = {
		{24, 0, 64, Units(364), Units(300), 22}, // 21 steps of 3 units, then a cut one
		{24, 90, 64, Units(300), Units(364), 22},
		{16, 180, 10, Units(290), Units(300), 5},
	};
	for (const Case &c : cases)
	{
		Restart();
		MakeOne();
		Special(PolyMove, {1, c.speed, c.angle, c.distance, 0});
		EXPECT_EQ(RunToEnd(), c.tics) << c.angle;
		EXPECT_EQ(po->origin.x, c.x) << c.angle;
		EXPECT_EQ(po->origin.y, c.y) << c.angle;
		EXPECT_EQ(po->thinker, nullptr);
	}
}

TEST_F(PolyMovers, SlidingDoorOpensWaitsAndCloses)
{
	MakeOne();
	Special(PolyDoor, {1, 16, 0, 32, 5}); // 2 units per tic, 32 units east, 5 tics open
	Tics(16);
	EXPECT_EQ(po->origin.x, Units(332));
	Tics(5);
	EXPECT_EQ(po->origin.x, Units(332));
	Tics(1);
	EXPECT_EQ(po->origin.x, Units(330));
	Tics(15);
	EXPECT_EQ(po->origin.x, Units(300));
	EXPECT_EQ(CountMovers(), 0);
	EXPECT_EQ(po->thinker, nullptr);
}

TEST_F(PolyMovers, DoorBlockedWhileClosingReopens)
{
	// Flag 0x4 makes the polyobject stop at a pushable object instead of pushing it. Without it
	// the door would push the blocker aside and go on closing.
	MakeOne(0x4);
	Special(PolyDoor, {1, 16, 0, 32, 5});
	Tics(16 + 5 + 4); // open, wait, 8 units back: the west line stands at x = 292
	ASSERT_EQ(po->origin.x, Units(324));
	mobj_t *blocker = Spawn(kThingType, Units(282), Units(300));
	blocker->flags = MF_PUSHABLE;
	Tics(1);
	EXPECT_EQ(po->origin.x, Units(324)); // blocked, and now opening again
	// Takes the blocker out of the map links, so that the door no longer meets it on its next
	// closing.
	P_UnsetThingPosition(blocker);
	Tics(4);
	EXPECT_EQ(po->origin.x, Units(332)); // fully open again
	Tics(5);
	EXPECT_EQ(po->origin.x, Units(332)); // waiting its delay again
	EXPECT_EQ(RunToEnd(), 16);
	EXPECT_EQ(po->origin.x, Units(300));
}

TEST_F(PolyMovers, SwingingDoorTurnsOutAndBack)
{
	MakeOne();
	Special(PolyDoorSwing, {1, 24, 90, 3}); // 3 degrees per tic, 90 degrees, 3 tics open
	Tics(30);
	EXPECT_EQ(po->angle, FixedAngle(Units(90)));
	Tics(3);
	EXPECT_EQ(po->angle, FixedAngle(Units(90)));
	EXPECT_EQ(RunToEnd(), 30);
	EXPECT_EQ(po->angle, 0u);
}

TEST_F(PolyMovers, UnknownDoorTypeIsRefused)
{
	MakeOne();
	testing::internal::CaptureStderr();
	EXPECT_FALSE(EV_DoPolyDoor(1, 2, FRACUNIT, 0, FRACUNIT, 0));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "EV_DoPolyDoor: unknown door type 2");
	EXPECT_EQ(CountMovers(), 0);
}

TEST_F(PolyMovers, WaypointPathWithWrapEndsAtTheFirstWaypoint)
{
	MakeOne();
	// Height 32 is the middle of the control sector's 0 to 64, so the path changes no height. The
	// wrap leads from the third waypoint back to the first, where the mover ends since it does not
	// repeat.
	Waypoint(2, 0, 300, 300, 32);
	Waypoint(2, 1, 400, 300, 32);
	Waypoint(2, 2, 400, 400, 32);
	Special(PolyWaypoint, {1, 80, 2, 1, 0}); // 10 units per tic, return mode 1, no repeat
	bool reachedlast = false;
	for (int tic = 0; tic < 100 && CountMovers() > 0; tic++)
	{
		Tics(1);
		// The 8 is in raw fixed-point units, far below one map unit, and leaves room for rounding.
		// The check runs after every tic, because the mover goes on past the last waypoint.
		reachedlast |= std::abs(po->centre.x - Units(400)) < 8 && std::abs(po->centre.y - Units(400)) < 8;
	}
	EXPECT_TRUE(reachedlast);
	EXPECT_EQ(CountMovers(), 0);
	EXPECT_NEAR(po->centre.x, Units(300), 8);
	EXPECT_NEAR(po->centre.y, Units(300), 8);
	EXPECT_EQ(po->thinker, nullptr);
}

TEST_F(PolyMovers, WaypointStarterNeedsAStartingWaypoint)
{
	MakeOne();
	Special(PolyWaypoint, {1, 80, 3, 0, 0});
	EXPECT_EQ(log, "EV_DoPolyObjWaypoint: Missing starting waypoint!\n");
	EXPECT_EQ(CountMovers(), 0);
	EXPECT_EQ(po->thinker, nullptr);

	Waypoint(3, 0, 300, 300, 32);
	Waypoint(3, 1, 300, 300, 32);
	// Flag 0x2 asks for repeating. With the waypoints in one place the mover is still started, but
	// with repeat turned off.
	Special(PolyWaypoint, {1, 80, 3, 0, 0x2});
	EXPECT_EQ(log, "EV_DoPolyObjWaypoint: All waypoints are in the same location!\n");
	EXPECT_EQ(CountMovers(), 1);
	EXPECT_FALSE(reinterpret_cast<polywaypoint_t *>(po->thinker)->repeat);
}

TEST_F(PolyMovers, BlockedWaypointMoverStillMovesThePlanes)
{
	MakeOne(0x4);
	Waypoint(4, 0, 400, 300, 132);
	mobj_t *blocker = Spawn(kThingType, Units(342), Units(300));
	blocker->flags = MF_PUSHABLE;
	Special(PolyWaypoint, {1, 80, 4, 0, 0});
	Tics(1);
	EXPECT_EQ(po->origin.x, Units(300));
	EXPECT_GT(Polyobj_ControlSector(po)->floorheight, 0);
	// Floor and ceiling are raised by the same amount, which keeps the height of 64. The planes
	// move even in a tic in which the outline is blocked.
	EXPECT_EQ(Polyobj_ControlSector(po)->ceilingheight - Polyobj_ControlSector(po)->floorheight, Units(64));
}

TEST_F(PolyMovers, ParentsCarryTheirChildren)
{
	// 2 is the child of 1, 3 the child of 2.
	std::vector<PolyOutline> outlines = {SquareOutline(1, 100, 100, 64), SquareOutline(2, 100, 200, 64),
		SquareOutline(3, 100, 300, 64)};
	outlines[1].parent = 1;
	outlines[2].parent = 2;
	Make(outlines);
	Special(PolyMove, {1, 8, 0, 4, 0});
	// The special starts a mover for the polyobject and for its descendants down to the
	// grandchild, and each covers the 4 units by itself.
	EXPECT_EQ(CountMovers(), 3);
	RunToEnd();
	for (int id : {1, 2, 3})
		EXPECT_EQ(Polyobj_GetForNum(id)->origin.x, Units(304 + 200 * (id - 1))) << id;

	// Waypoints start one mover, which moves the direct children only.
	Waypoint(6, 0, 310, 300, 32);
	Special(PolyWaypoint, {1, 80, 6, 0, 0});
	EXPECT_EQ(CountMovers(), 1);
	RunToEnd();
	EXPECT_EQ(Polyobj_GetForNum(1)->origin.x, Units(310));
	EXPECT_EQ(Polyobj_GetForNum(2)->origin.x, Units(510));
	EXPECT_EQ(Polyobj_GetForNum(3)->origin.x, Units(704));
}

TEST_F(PolyMovers, ParentCycleStartsEachPolyobjectOnce)
{
	std::vector<PolyOutline> outlines = {SquareOutline(1, 100, 100, 64), SquareOutline(2, 100, 200, 64)};
	// Each is the parent of the other, so following children must stop at a polyobject already
	// reached; otherwise the start would never return.
	outlines[0].parent = 2;
	outlines[1].parent = 1;
	Make(outlines);
	Special(PolyRotate, {1, 8, 10, 0});
	EXPECT_EQ(CountMovers(), 2);
	Special(PolyMove, {2, 8, 0, 4, 1});
	Special(PolyFade, {2, 5, 10, 0x4});
	EXPECT_EQ(CountMovers(), 2 + 2 + 2);
	Special(PolyDoor, {2, 8, 0, 4, 0}); // both have movers: refused
	EXPECT_EQ(CountMovers(), 6);
}

TEST_F(PolyMovers, DisplacementFollowsTheControlSectorHeights)
{
	MakeOne();
	sector_t *control = &sectors[0];
	EXPECT_TRUE(EV_DoPolyObjDisplace(1, control, FRACUNIT / 2, 0));
	// The factor 1/2 turns a rise of 16 into 8 units along angle 0. A tic without a change of
	// height moves nothing, but the mover stays to follow the next one.
	control->floorheight += Units(16);
	Tics(1);
	EXPECT_EQ(po->origin.x, Units(308));
	Tics(1);
	EXPECT_EQ(po->origin.x, Units(308));
	EXPECT_EQ(CountMovers(), 1);

	Restart();
	MakeOne();
	control = &sectors[0];
	EXPECT_TRUE(EV_DoPolyObjRotDisplace(1, control, FRACUNIT, 0));
	control->ceilingheight += Units(90);
	Tics(1);
	EXPECT_EQ(po->angle, FixedAngle(Units(90)));
}

TEST_F(PolyMovers, FlagWavesHalfItsVertices)
{
	// A triangle has an odd number of vertices.
	PolyOutline triangle;
	triangle.id = 1;
	triangle.points = {{100, 100}, {164, 100}, {132, 164}};
	Make({triangle});
	testing::internal::CaptureStderr();
	EXPECT_FALSE(EV_DoPolyObjFlag(1, 2048, 0, 4));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "EV_DoPolyFlag: Polyobject has odd # of vertices!\n");

	// Two vertices (a line there and back): only the first moves.
	Restart();
	PolyOutline stick;
	stick.id = 1;
	// The outline closes over two lines that share both vertices. Two is an even number, so the
	// flag is accepted, and half of it is one moving vertex.
	stick.points = {{100, 100}, {100, 164}};
	Make({stick});
	ASSERT_EQ(po->numvertices, 2u);
	const vertex_t first = *po->vertices[0], second = *po->vertices[1];
	ASSERT_TRUE(EV_DoPolyObjFlag(1, 2048, 0, 4));
	Tics(1); // phase 0: sine 0
	// 2048 is a quarter of the 8192 fine angles in a full turn, so the sine goes from 0 to 1 in
	// one tic.
	EXPECT_EQ(po->vertices[0]->x, first.x);
	Tics(1); // phase a quarter turn: the whole amplitude
	EXPECT_EQ(po->vertices[0]->x, first.x + Units(4));
	EXPECT_EQ(po->vertices[0]->y, first.y);
	EXPECT_EQ(po->vertices[1]->x, second.x);
	EXPECT_EQ(po->vertices[1]->y, second.y);
	EXPECT_EQ(po->lines[0]->dx, po->lines[0]->v2->x - po->lines[0]->v1->x);
}

TEST_F(PolyMovers, FadeToInvisibleStaysDrawnUntilTheLastTic)
{
	for (bool collision : {true, false})
	{
		Restart();
		MakeOne();
		Special(PolyFade, {1, 10, 4, 0x4 | (collision ? 0 : 0x8)});
		for (int tic = 1; tic < 4; tic++)
		{
			Tics(1);
			// Translucency 10 is invisible, so until the last tic it is held at 9 or less and the
			// render flags stay on; the flags change together with the final value.
			EXPECT_LE(po->translucency, 9);
			EXPECT_GT(po->translucency, 0);
			EXPECT_EQ(po->flags & POF_RENDERALL, static_cast<uint32_t>(POF_RENDERALL));
		}
		Tics(1);
		EXPECT_EQ(po->translucency, 10);
		EXPECT_EQ(po->flags & POF_RENDERALL, 0u);
		EXPECT_EQ(po->flags & POF_SOLID, collision ? 0u : static_cast<uint32_t>(POF_SOLID));
		EXPECT_EQ((po->flags & POF_NOSPECIALS) != 0, collision);
		EXPECT_EQ(CountMovers(), 0);

		// And back: drawn and solid again.
		Special(PolyFade, {1, 0, 2, 0x4});
		RunToEnd();
		EXPECT_EQ(po->translucency, 0);
		EXPECT_EQ(po->flags, po->spawnflags);
	}
}

TEST_F(PolyMovers, FadeStartsOnlyWhenThereIsSomethingToDo)
{
	MakeOne();
	po->translucency = 4;
	Special(PolyFade, {1, 4, 10, 0x4});
	EXPECT_EQ(CountMovers(), 0);
	Special(PolyFade, {1, 0, 10, 0x1}); // relative by 0
	EXPECT_EQ(CountMovers(), 0);

	// Not tic-based: the speed walks a 0-256 range; speed 0 ends at once.
	Special(PolyFade, {1, 10, 64, 0});
	// Going from 4 to 10 is 6 tenths of the range: 256 * 6 / 10 = 153, and steps of 64 leave 89,
	// 25 and then nothing.
	EXPECT_EQ(RunToEnd(), 3); // 153 - 64 - 64 - 64
	EXPECT_EQ(po->translucency, 10);
	Special(PolyFade, {1, 0, 0, 0});
	EXPECT_EQ(RunToEnd(), 1);
	EXPECT_EQ(po->translucency, 0);

	// A running fade is replaced only with the override flag.
	Special(PolyFade, {1, 10, 30, 0x4});
	Special(PolyFade, {1, 5, 30, 0x4});
	EXPECT_EQ(log, "Line type 492 Executor: Fade PolyObject thinker already exists\n");
	EXPECT_EQ(CountMovers(), 1);
	// 0x6 is the tic flag with the override 0x2. Unlike an overridden move, a replaced fade does
	// not stay in the list, so the count remains 1.
	Special(PolyFade, {1, 5, 30, 0x6});
	EXPECT_EQ(CountMovers(), 1);
	EXPECT_EQ(reinterpret_cast<polyfade_t *>(po->thinker)->destvalue, 5);
}

TEST_F(PolyMovers, VisibilitySolidityAndTranslucencySpecials)
{
	MakeOne();
	struct Case
	{
		bool (*special)(const int32_t *);
		std::initializer_list<int32_t> args;
		uint32_t flags;
		int32_t translucency;
	};
	const Case cases[] = {
		{PolySetVisibilityTangibility, {1, 2, 0}, 0x1007, 0}, // invisible: no render bits, no specials
		{PolySetVisibilityTangibility, {1, 0, 2}, 0x1004, 0}, // intangible
		{PolySetVisibilityTangibility, {1, 1, 1}, 0x3F, 0},   // back to visible and solid
		{PolySetVisibilityTangibility, {1, 3, 3}, 0x3F, 0},   // other values change nothing
		{PolyTranslucency, {1, 7, 0}, 0x3F, 7},
		{PolyTranslucency, {1, 5, 1}, 0x3F, 10},
		{PolyTranslucency, {1, -30, 1}, 0x3F, 0},
		{PolyTranslucency, {1, INT32_MIN, 1}, 0x3F, 0},
	};
	for (const Case &c : cases)
	{
		// The cases run in order on one polyobject, so each starts from the result of the last:
		// 0x1007 loses two more bits to give 0x1004, and 7 + 5 is held at 10.
		Special(c.special, c.args);
		EXPECT_EQ(po->flags, c.flags) << *c.args.begin();
		EXPECT_EQ(po->translucency, c.translucency);
	}
	Special(PolyTranslucency, {5, 1, 0});
	EXPECT_EQ(log, "PolyTranslucency: bad polyobj 5\n");
	Special(PolySetVisibilityTangibility, {5, 1, 0});
	EXPECT_EQ(log, "PolySetVisibilityTangibility: bad polyobj 5\n");
	Special(PolyFade, {5, 1, 0});
	EXPECT_EQ(log, "PolyFade: bad polyobj 5\n");
}

// Map arguments at their extremes wrap by definition: nothing overflows and
// the movers run.
TEST_F(PolyMovers, ExtremeArgumentsWrap)
{
	MakeOne();
	Waypoint(0, 0, 300, 300, 32);
	for (int32_t v : {INT32_MIN, INT32_MAX, -1})
	{
		// The override flags let these start although earlier movers are still running; v also
		// serves as the flags of some specials, so -1 sets every bit there.
		Special(PolyRotate, {1, v, v, 0x8});
		Special(PolyMove, {1, v, v, v, 1});
		Special(PolyWaypoint, {1, v, 0, v, v});
		Special(PolyFade, {1, v, v, v});
		Special(PolyTranslucency, {1, v, v});
		Special(PolyDoorSwing, {1, v, v, v});
		EV_DoPolyObjRotDisplace(1, &sectors[0], v, 3);
		EV_DoPolyObjFlag(1, v, static_cast<binangle_t>(v), v);
		Tics(3);
	}
	sectors[0].floorheight = INT32_MIN;
	Tics(3);
	EXPECT_GT(CountMovers(), 0);
}

TEST_F(PolyMovers, ThinkerOfAVanishedPolyobjectRemovesItself)
{
	MakeOne();
	Special(PolyMove, {1, 8, 0, 64, 0});
	po->id = 99; // no longer found under its number
	testing::internal::CaptureStderr();
	// The thinker looks its polyobject up by number, and removes itself when that fails. One more
	// tic runs before the count, which allows for a removal that takes effect late.
	Tics(1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "T_PolyObjMove: thinker with invalid id 1 removed.\n");
	Tics(1);
	EXPECT_EQ(CountMovers(), 0);
}

// Mixes every mover with objects in the way and on top for a few hundred
// tics; the digest of all vertices and angles is fixed for every build.
TEST_F(PolyMovers, MoversAreDeterministic)
{
	std::vector<PolyOutline> outlines = {SquareOutline(1, 100, 100, 64), SquareOutline(2, 100, 200, 64),
		SquareOutline(3, 100, 300, 64), SquareOutline(4, 100, 400, 64)};
	outlines[3].points = {{100, 400}, {164, 400}, {164, 464}, {132, 480}, {100, 464}, {90, 430}};
	Make(outlines);
	Waypoint(1, 0, 700, 300, 32);
	Waypoint(1, 1, 760, 420, 90);
	Waypoint(1, 2, 620, 500, 10);
	mobj_t *pushed = Spawn(kThingType, Units(342), Units(300));
	mobj_t *rider = Spawn(kThingType, Units(500), Units(300), Units(64));
	rider->radius = Units(8);
	mobj_t *player = SpawnPlayer(0, Units(505), Units(295), Units(64));
	player->radius = Units(8);
	Special(PolyRotate, {1, 13, 0, 0x4});
	Special(PolyDoor, {2, 11, 30, 40, 7});
	Special(PolyWaypoint, {3, 37, 1, 2, 0x2});
	EV_DoPolyObjFlag(4, 300, ANGLE_45 + 12345, 6);
	uint64_t digest = 1469598103934665603ull;
	auto mix = [&](uint32_t value) {
		// Bytes are taken by shifting, lowest first, so the digest does not depend on the
		// machine's byte order.
		for (int i = 0; i < 4; i++)
		{
			digest ^= (value >> (8 * i)) & 0xFF;
			digest *= 1099511628211ull;
		}
	};
	for (int tic = 0; tic < 300; tic++)
	{
		Tics(1);
		// The door's first run, about 30 tics each way and 7 open, is over by then, so the same
		// special can start it again without an override.
		if (tic == 100)
			Special(PolyDoor, {2, 11, 30, 40, 7});
	}
	for (std::size_t i = 0; i < numvertexes; i++)
	{
		mix(static_cast<uint32_t>(vertexes[i].x));
		mix(static_cast<uint32_t>(vertexes[i].y));
	}
	for (int32_t i = 0; i < numPolyObjects; i++)
		mix(PolyObjects[i].angle);
	for (const mobj_t *mo : {pushed, rider, player})
	{
		mix(static_cast<uint32_t>(mo->x));
		mix(static_cast<uint32_t>(mo->y));
		mix(static_cast<uint32_t>(mo->momx));
		mix(static_cast<uint32_t>(mo->momy));
		mix(mo->angle);
	}
	// The digest depends on the order of the mix calls and on each value fed in; adding an object
	// or changing the number of tics calls for a new constant.
	EXPECT_EQ(digest, 17902293563516319923u);
}

} // namespace

} // namespace unity_world_polyobj_movers_test
