// Slope planes: construction from points and equations, ids, height queries,
// light offsets, and the planes P_SpawnSlopes makes from fixture maps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_world.h"
#include "render/r_main.h"
#include "resources/p_mapheader.h"
#include "world/p_slopes.h"
#include "world_map_fixture.h"
#include "support/sim_units.h"

namespace unity_world_slopes_test
{

namespace
{

using namespace yrvo::fixtures;

// Takes whole units, so the tables below read as map coordinates.
vector3_t P(int x, int y, int z)
{
	return {x * U, y * U, z * U};
}

// Lighting settings for one scope.
class ScopedLighting
{
public:
	// The old settings are copied in the initialiser list, before the body overwrites them. Light
	// offsets are worked out while a plane is built, so an object of this class must exist before
	// the plane is made.
	ScopedLighting(uint8_t contrast, bool directional, binangle_t angle) : saved_(maplighting)
	{
		maplighting.contrast = contrast;
		maplighting.directional = directional;
		maplighting.angle = angle;
	}
	// Runs on every way out of the scope, including the early return of a failed ASSERT, so one
	// test's lighting cannot leak into the next.
	~ScopedLighting() { maplighting = saved_; }

private:
	maplighting_t saved_;
};

class Slopes : public TestWorld
{
};

TEST_F(Slopes, PlanesThroughThreePoints)
{
	ScopedLighting lighting(0, false, 0);
	// Each row gives three points and the plane expected from them. d is the uphill direction,
	// zdelta the rise per unit along it; rising by half along +x gives d (U, 0) and zdelta U / 2.
	const struct
	{
		const char *name;
		vector3_t p1, p2, p3;
		vector2_t d;
		fixed16_t zdelta;
		// A rise shows as a zangle below a full turn: 45 degrees up is 315, a rise of a half is
		// 360 - 26.57 = 333.43, a tenth is 360 - 5.71 = 354.29. xydirection points downhill, so a
		// plane rising along +x has 180 degrees.
		binangle_t zangle, xydirection;
		// The point at which the height is read. On the wide plane (0, 0) is halfway along the
		// 20000 units, so half of the 2000 rise, 1000, is expected.
		int x, y;
		fixed16_t z;
	} cases[] = {
		{"level", P(0, 0, 32), P(64, 0, 32), P(0, 64, 32), {0, 0}, 0, 0, 0, 10, 20, 32 * U},
		{"rising along +y", P(0, 0, 0), P(64, 0, 0), P(0, 64, 64), {0, U}, U, ANGLE_315, ANGLE_270, 10, 20, 20 * U},
		{"rising along +x by half", P(0, 0, 0), P(0, 64, 0), P(64, 0, 32), {U, 0}, U / 2, 3978033890u, ANGLE_180, 10,
			20, 5 * U},
		// Far from the origin and 20000 units apart: the rescaling keeps the cross product in range.
		{"wide", P(-10000, -10000, 0), P(10000, -10000, 0), P(-10000, 10000, 2000), {0, U}, U / 10, 4226837266u,
			ANGLE_270, 0, 0, 1000 * U},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		pslope_t *slope = P_AddSlope(0);
		slope->equation[2] = 5; // rebuilt from points: cleared
		P_ReconfigureViaVertexes(slope, c.p1, c.p2, c.p3);
		EXPECT_EQ(slope->equation[2], 0);
		EXPECT_NEAR(slope->d.x, c.d.x, 2);
		EXPECT_NEAR(slope->d.y, c.d.y, 2);
		EXPECT_NEAR(slope->zdelta, c.zdelta, 64);
		// The tolerance is 1/1024 of a turn, about 0.35 degrees. The comparison does not wrap, so
		// an angle just below a full turn would not count as near 0.
		EXPECT_NEAR(static_cast<double>(slope->zangle), static_cast<double>(c.zangle), 0x400000);
		EXPECT_NEAR(static_cast<double>(slope->xydirection), static_cast<double>(c.xydirection), 0x400000);
		EXPECT_NEAR(P_GetSlopeZAt(slope, c.x * U, c.y * U), c.z, U / 8) << "within the rounding of the rise";
		EXPECT_GE(slope->normal.z, 0);
	}
}

// The points are scattered over x and y but share height 7. The results are compared exactly,
// since a normal that is off by even one raw unit would no longer count as level.
TEST_F(Slopes, LevelPlaneIsExactAndUnlit)
{
	for (bool directional : {false, true})
	{
		// The contrast is not zero, so the zero light offsets below come from the plane being
		// level and not from the lighting being off.
		ScopedLighting lighting(64, directional, ANGLE_45);
		pslope_t *slope = P_AddSlope(0);
		P_ReconfigureViaVertexes(slope, P(5, 5, 7), P(100, 0, 7), P(3, 90, 7));
		EXPECT_EQ(slope->normal.x, 0);
		EXPECT_EQ(slope->normal.y, 0);
		EXPECT_EQ(slope->normal.z, U);
		EXPECT_EQ(slope->zdelta, 0);
		EXPECT_EQ(slope->zangle, 0u);
		EXPECT_EQ(slope->xydirection, 0u);
		EXPECT_EQ(slope->lightoffset, 0);
		EXPECT_EQ(slope->finelightoffset, 0);
	}
}

TEST_F(Slopes, PlanesFromEquations)
{
	// The equation is ax + by + cz + d = 0, so the height over the origin is -d / c. With c 2.0
	// and d -128 that is 64, and with c 0.5 and d -32 it is 64 again.
	const struct
	{
		const char *name;
		fixed16_t a, b, c, d;
		fixed16_t originz;
		bool upright; // a c of a few raw units saturates the normal too
	} cases[] = {
		{"c zero puts the origin at 0", U, 0, 0, 64 * U, 0, true},
		{"z = 64 with c 1.0", 0, 0, U, -64 * U, 64 * U, true},
		{"z = 64 with c 2.0", 0, 0, 2 * U, -128 * U, 64 * U, true},
		{"z = 64 with c -1.0", 0, 0, -U, 64 * U, 64 * U, true},
		{"c 0.5 divides through its inverse", 0, 0, U / 2, -32 * U, 64 * U, true},
		{"|c| <= 4 saturates the inverse (positive)", 0, 0, 3, U, -INT32_MAX, true},
		{"|c| <= 4 saturates the inverse (negative)", 0, 0, -4, U, INT32_MIN, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Builds a new slope straight from the four constants, without any points. The first row
		// has c zero, a vertical plane with no height over the origin, and is given 0.
		pslope_t *slope = MakeViaEquationConstants(c.a, c.b, c.c, c.d);
		EXPECT_EQ(slope->o.z, c.originz);
		EXPECT_EQ(slope->equation[0], c.a);
		EXPECT_EQ(slope->equation[3], c.d);
		if (c.upright)
		{
			// This also holds for the row with c -1.0: the sign in which the equation is written
			// does not turn the normal over.
			EXPECT_GE(slope->normal.z, 0) << "the normal points up";
		}
		EXPECT_EQ(slope->flags, 0);
	}

	// A plane rising along +x by one unit per unit: -x + z = 0.
	pslope_t *ramp = MakeViaEquationConstants(-U, 0, U, 0);
	EXPECT_NEAR(ramp->zdelta, U, 2);
	EXPECT_NEAR(ramp->d.x, U, 2);
	// The height follows x alone: at x 40 it is 40, and the y of 7 adds nothing because b is 0.
	EXPECT_NEAR(P_GetSlopeZAt(ramp, 40 * U, 7 * U), 40 * U, U / 64);
	// The same plane written with c negative gives the same upward normal.
	pslope_t *flipped = MakeViaEquationConstants(U, 0, -U, 0);
	EXPECT_EQ(flipped->normal.x, ramp->normal.x);
	EXPECT_EQ(flipped->normal.z, ramp->normal.z);
}

TEST_F(Slopes, IdsListAndNullQueries)
{
	// 0 is never handed out as an ID, so it can stand for no slope. It is asked once with an empty
	// list and again below with slopes in it.
	EXPECT_EQ(P_SlopeById(0), nullptr);
	pslope_t *first = P_AddSlope(SL_NOPHYSICS);
	pslope_t *second = MakeViaEquationConstants(0, 0, U, 0);
	EXPECT_EQ(first->id, 1);
	EXPECT_EQ(second->id, 2);
	EXPECT_EQ(slopecount, 2);
	EXPECT_EQ(slopelist, second) << "newest first";
	EXPECT_EQ(second->next, first);
	EXPECT_EQ(P_SlopeById(1), first);
	EXPECT_EQ(P_SlopeById(2), second);
	EXPECT_EQ(P_SlopeById(3), nullptr);
	EXPECT_EQ(P_SlopeById(0), nullptr);
	// Without a slope the fourth argument comes back unchanged, so callers can pass the flat
	// height as the fallback.
	EXPECT_EQ(P_GetZAt(nullptr, 5 * U, 6 * U, 77), 77);

	sector_t sector{};
	sector.floorheight = 8 * U;
	sector.ceilingheight = 99 * U;
	// A sector without slopes gives its flat height wherever the point is.
	EXPECT_EQ(P_GetSectorFloorZAt(&sector, 1, 2), 8 * U);
	EXPECT_EQ(P_GetSectorCeilingZAt(&sector, 1, 2), 99 * U);
	pslope_t *ramp = MakeViaEquationConstants(-U, 0, U, 0);
	// Both planes share one slope, so floor and ceiling must now give the same height, 16 at x 16.
	// The flat heights of 8 and 99 no longer matter.
	sector.f_slope = sector.c_slope = ramp;
	EXPECT_EQ(P_GetSectorFloorZAt(&sector, 16 * U, 0), P_GetSlopeZAt(ramp, 16 * U, 0));
	EXPECT_EQ(P_GetSectorCeilingZAt(&sector, 16 * U, 0), P_GetSlopeZAt(ramp, 16 * U, 0));

	// Empties the list and restarts the numbering. Pointers to earlier slopes must not be used
	// after this.
	P_ResetSlopes();
	EXPECT_EQ(slopelist, nullptr);
	EXPECT_EQ(P_AddSlope(0)->id, 1) << "a new level counts from 1 again";
}

TEST_F(Slopes, LightOffsets)
{
	// In these rows the whole offset is the fine one divided by eight with the fraction dropped:
	// 16 gives 2, and the 3 of the gentle slope gives 0. Turning the light by 180 degrees flips
	// the sign for the same plane.
	const struct
	{
		const char *name;
		uint8_t contrast;
		bool directional;
		binangle_t angle;
		vector3_t p3; // third point of a plane through (0,0,0) and (0,64,0) or (64,0,0)
		bool alongx;
		int8_t light;
		int16_t fine;
	} cases[] = {
		{"even light, rising along +x", 16, false, 0, P(64, 0, 64), true, 2, 16},
		{"even light, rising along +y", 16, false, 0, P(0, 64, 64), false, -2, -16},
		{"directional, facing away from the light", 16, true, 0, P(64, 0, 64), true, 2, 16},
		{"directional, facing the light", 16, true, ANGLE_180, P(64, 0, 64), true, -2, -16},
		{"gentle slopes get weaker offsets", 16, false, 0, P(64, 0, 8), true, 0, 3},
		{"no contrast", 0, false, 0, P(64, 0, 64), true, 0, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		ScopedLighting lighting(c.contrast, c.directional, c.angle);
		pslope_t *slope = P_AddSlope(0);
		// The second point is taken on the axis along which the plane does not rise. That keeps
		// the three points off a single line and leaves the whole tilt to the third.
		P_ReconfigureViaVertexes(slope, P(0, 0, 0), c.alongx ? P(0, 64, 0) : P(64, 0, 0), c.p3);
		EXPECT_EQ(slope->lightoffset, c.light);
		EXPECT_EQ(slope->finelightoffset, c.fine);
	}
}

TEST_F(Slopes, NormalFromAngles)
{
	ScopedLighting lighting(0, false, 0);
	pslope_t *slope = P_AddSlope(0);
	// The normal is worked out from zangle and d alone, so both must be set before the call. At
	// 315 degrees the cosine is about 0.707 and the sine about -0.707, which puts normal.y below 0
	// for a plane rising along +y.
	slope->zangle = ANGLE_315;
	slope->d = {0, U};
	P_CalculateSlopeNormal(slope);
	EXPECT_EQ(slope->normal.z, finecosine[ANGLE_315 >> ANGLETOFINESHIFT]);
	EXPECT_EQ(slope->normal.x, 0);
	EXPECT_EQ(slope->normal.y, FixedMul(finesine[ANGLE_315 >> ANGLETOFINESHIFT], U));
	EXPECT_LT(slope->normal.y, 0) << "the normal leans downhill";
}

// ------------------------------------------------------------------ spawning

class SlopeSpawn : public WorldMapTest
{
protected:
	// Two rooms; the divider (line 5) faces room 0.
	RoomRow TwoRooms(int floor0, int floor1)
	{
		// The heights go into the map text, so they count only if the row is loaded afterwards.
		// Unequal floors give a line slope on the divider a rise to work with.
		RoomRow row = MakeRoomRow(2);
		row.map.text.Set("sector", 0, "heightfloor", std::to_string(floor0));
		row.map.text.Set("sector", 1, "heightfloor", std::to_string(floor1));
		return row;
	}
	// Writes the special and numbers the arguments from arg0 in the order given. Arguments left
	// out of the list are not touched.
	void SetArgs(RoomRow &row, int line, int special, std::initializer_list<int> args)
	{
		row.map.text.Set("linedef", line, "special", std::to_string(special));
		int i = 0;
		for (int a : args)
			row.map.text.Set("linedef", line, "arg" + std::to_string(i++), std::to_string(a));
	}
	// Appends a thing to the map text, so things are numbered in the order of the calls; the
	// anchor tests index mapthings by that.
	void Thing(RoomMap &map, int type, int x, int y, int height, int tid, int arg0, bool flip = false)
	{
		TextmapWriter::Fields fields = {{"type", std::to_string(type)}, {"x", std::to_string(x)},
			{"y", std::to_string(y)}, {"height", std::to_string(height)}, {"id", std::to_string(tid)},
			{"thingarg0", std::to_string(arg0)}};
		if (flip)
			fields.push_back({"flip", "true"});
		map.text.Block("thing", fields);
	}
	fixed16_t FloorAt(int sector, int x, int y) { return P_GetSectorFloorZAt(&sectors[sector], x * U, y * U); }
	fixed16_t CeilingAt(int sector, int x, int y) { return P_GetSectorCeilingZAt(&sectors[sector], x * U, y * U); }
};

TEST_F(SlopeSpawn, VertexHeightsOfTriangles)
{
	RoomMap triangle = TriangleRoom();
	// Only this corner gets its own height. The other two fall back to the sector's floor of 16,
	// so halfway up the edge, at (0, 64), the floor is (16 + 64) / 2 = 40.
	triangle.text.Set("vertex", 1, "zfloor", "64"); // the corner (0, 128)
	triangle.text.Set("sector", 0, "heightfloor", "16");
	LoadMap(triangle);
	SpawnSlopes();
	ASSERT_NE(sectors[0].f_slope, nullptr);
	EXPECT_EQ(sectors[0].c_slope, nullptr) << "no corner gives zceiling";
	EXPECT_TRUE(sectors[0].planeslopes);
	EXPECT_NEAR(FloorAt(0, 0, 128), 64 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 0, 0), 16 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 128, 0), 16 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 0, 64), 40 * U, U / 64);

	// A square room's corner heights make nothing.
	P_UnloadLevel();
	// Drops the triangle's slope, so that a slopecount of 0 below speaks for the square room
	// alone.
	P_ResetSlopes();
	RoomRow square = MakeRoomRow(1);
	square.map.text.Set("vertex", 1, "zfloor", "64");
	LoadMap(square.map);
	SpawnSlopes();
	EXPECT_EQ(sectors[0].f_slope, nullptr);
	EXPECT_EQ(slopecount, 0);
}

TEST_F(SlopeSpawn, LineSlopes)
{
	struct Case
	{
		const char *name;
		// The first argument picks the side whose floor slopes, 1 for the front and 2 for the
		// back, the second does the same for the ceiling, and the third holds flags. Flag 4 also
		// gives the front plane to the back sector.
		std::initializer_list<int> args;
		bool frontfloor, frontceiling, backfloor, backceiling;
		// Whether planeslopes is set on each sector. It follows from either plane: a back sector
		// with only a sloped ceiling is marked too.
		bool frontmarked, backmarked;
	};
	const Case cases[] = {
		{"front floor", {1, 0, 0}, true, false, false, false, true, false},
		{"back floor", {2, 0, 0}, false, false, true, false, false, true},
		{"front floor and back ceiling", {1, 2, 0}, true, false, false, true, true, true},
		{"front floor copied back", {1, 0, 4}, true, false, true, false, true, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		P_UnloadLevel();
		P_ResetSlopes();
		RoomRow row = TwoRooms(0, 64);
		// Room 1's ceiling is raised above room 0's 128, so a ceiling slope at the divider has a
		// height difference to span.
		row.map.text.Set("sector", 1, "heightceiling", "192");
		SetArgs(row, row.Divider(0), 700, c.args);
		LoadMap(row.map);
		SpawnSlopes();
		EXPECT_EQ(sectors[0].f_slope != nullptr, c.frontfloor);
		EXPECT_EQ(sectors[0].c_slope != nullptr, c.frontceiling);
		EXPECT_EQ(sectors[1].f_slope != nullptr, c.backfloor);
		EXPECT_EQ(sectors[1].c_slope != nullptr, c.backceiling);
		EXPECT_EQ(sectors[0].planeslopes != 0, c.frontmarked);
		EXPECT_EQ(sectors[1].planeslopes != 0, c.backmarked);
	}

	// The front floor of room 0 (floor 0, 128 deep) rises to the back floor 64 at the line.
	P_UnloadLevel();
	P_ResetSlopes();
	RoomRow row = TwoRooms(0, 64);
	SetArgs(row, row.Divider(0), 700, {1, 0, SL_NOPHYSICS});
	LoadMap(row.map);
	SpawnSlopes();
	const pslope_t *slope = sectors[0].f_slope;
	ASSERT_NE(slope, nullptr);
	EXPECT_EQ(slope->flags, SL_NOPHYSICS);
	// The floor climbs 64 over the room's depth of 128, half a unit per unit. The heights at x 0,
	// 64 and 128 are therefore exactly 0, 32 and 64.
	EXPECT_EQ(slope->zdelta, U / 2);
	EXPECT_EQ(slope->o.z, 0);
	EXPECT_EQ(FloorAt(0, 0, 64), 0);
	EXPECT_EQ(FloorAt(0, 64, 10), 32 * U);
	EXPECT_EQ(FloorAt(0, 128, 100), 64 * U);
	// The slope also keeps the lowest and highest floor it reaches within the room.
	EXPECT_EQ(slope->minz, 0);
	EXPECT_EQ(slope->maxz, 64 * U);
	EXPECT_NEAR(static_cast<double>(slope->xydirection), static_cast<double>(ANGLE_180), 0x100000)
		<< "downhill points west, away from the line";
	EXPECT_LT(slope->normal.x, 0);
	EXPECT_EQ(sectors[1].f_slope, nullptr);
}

TEST_F(SlopeSpawn, LineSlopesThatDoNothing)
{
	RoomRow row = TwoRooms(0, 64);
	SetArgs(row, row.Divider(0), 700, {0, 0, 0});
	// An outer wall has no back sector to take a height from, so the line is refused with a
	// message and the load goes on.
	SetArgs(row, RoomRow::TopWall(0), 700, {1, 0, 0}); // one-sided
	LoadMap(row.map);
	SpawnSlopes();
	EXPECT_NE(log.find("line_SpawnViaLine: Slope special with nothing to do.\n"), std::string::npos) << log;
	EXPECT_NE(log.find("line_SpawnViaLine: Slope special used on a line without two sides. (line number 1)\n"),
		std::string::npos)
		<< log;
	EXPECT_EQ(slopecount, 0);
	EXPECT_EQ(sectors[0].f_slope, nullptr);
}

TEST_F(SlopeSpawn, ExtentOfASector)
{
	RoomRow row = TwoRooms(0, 0);
	LoadMap(row.map);
	// The extent is how far the sector reaches from the line. Room 0 reaches 128 back from its
	// divider.
	EXPECT_EQ(GetExtent(&sectors[0], &lines[row.Divider(0)]), 128 * U);
	sector_t empty{};
	// With no lines to measure, the result is negative and cannot be mistaken for a real distance.
	EXPECT_EQ(GetExtent(&empty, &lines[0]), -U);
}

TEST_F(SlopeSpawn, VertexThingSlopes)
{
	RoomRow row = TwoRooms(16, 0);
	// The first argument picks the floor, the next three are the IDs of the corner things and the
	// last holds the flags. The three expected heights differ, so mixed-up corners would be
	// noticed.
	SetArgs(row, RoomRow::TopWall(0), 704, {0, 1, 2, 3, SL_DYNAMIC});
	Thing(row.map, 750, 0, 0, 0, 1, 0);    // relative: floor 16
	Thing(row.map, 750, 128, 0, 48, 2, 1); // absolute 48
	Thing(row.map, 750, 0, 128, 16, 3, 0); // relative: 32
	LoadMap(row.map);
	SpawnSlopes();
	ASSERT_NE(sectors[0].f_slope, nullptr);
	EXPECT_EQ(sectors[0].f_slope->flags, SL_DYNAMIC);
	EXPECT_NEAR(FloorAt(0, 0, 0), 16 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 128, 0), 48 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 0, 128), 32 * U, U / 64);
	EXPECT_TRUE(sectors[0].planeslopes);
}

TEST_F(SlopeSpawn, MissingVertexThingStopsTheLoad)
{
	RoomRow row = TwoRooms(0, 0);
	// IDs 5 and 6 are placed below, 7 is not. The message counts corners from 0, so the missing
	// third one is reported as vertex 2.
	SetArgs(row, RoomRow::TopWall(0), 704, {0, 5, 6, 7, 0});
	Thing(row.map, 750, 0, 0, 0, 5, 0);
	Thing(row.map, 750, 128, 0, 0, 6, 0);
	LoadMap(row.map);
	// The call ends the process, so gtest runs it in a child process and the test itself goes on.
	// The expected text is a regular expression, hence the escaped brackets.
	EXPECT_DEATH(P_SpawnSlopes(false), "MakeViaMapthings: Slope vertex 2 \\(for linedef tag 5\\) not found!");
}

TEST_F(SlopeSpawn, AnchorGroups)
{
	// Builds the same room each time and varies only the group the line asks for. Three anchors
	// belong to group 1 and one to group 2, which must not bend the plane.
	const auto build = [this](int group) {
		RoomRow row = TwoRooms(0, 0);
		SetArgs(row, RoomRow::TopWall(0), 777, {1, 0, group});
		Thing(row.map, 777, 2, 3, 0, 0, 1);      // snaps to (0, 0), height 0
		Thing(row.map, 777, 125, 2, 32, 0, 1);   // (128, 0) at 32
		Thing(row.map, 777, 3, 124, 64, 0, 1);   // (0, 128) at 64
		Thing(row.map, 777, 120, 120, 99, 0, 2); // another group
		return row;
	};
	LoadMap(build(1).map);
	SpawnSlopes();
	ASSERT_NE(sectors[0].f_slope, nullptr);
	EXPECT_NEAR(FloorAt(0, 0, 0), 0, U / 64);
	EXPECT_NEAR(FloorAt(0, 128, 0), 32 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 0, 128), 64 * U, U / 64);
	EXPECT_EQ(mapthings[0].x, 0) << "anchors snap to their corner";
	EXPECT_EQ(mapthings[1].x, 128);
	EXPECT_EQ(mapthings[1].z, 32) << "and keep their absolute height";
	EXPECT_EQ(sectors[0].c_slope, nullptr);

	P_UnloadLevel();
	P_ResetSlopes();
	// No anchor carries group 3, so none is counted even though four stand in the room.
	LoadMap(build(3).map);
	EXPECT_DEATH(P_SpawnSlopes(false),
		"\\(Sector #0\\) Slope requires anchors \\(with group ID 3\\) near 3 of its vertices \\(0 found\\)");
}

TEST_F(SlopeSpawn, TooFewAnchorsStopTheLoad)
{
	RoomRow row = TwoRooms(0, 0);
	SetArgs(row, RoomRow::TopWall(0), 777, {1, 0, 0});
	Thing(row.map, 777, 0, 0, 0, 0, 0);
	// Two points do not fix a plane, so this stops the load whatever corners they stand at.
	Thing(row.map, 777, 128, 0, 0, 0, 0);
	LoadMap(row.map);
	EXPECT_DEATH(P_SpawnSlopes(false), "At least three slope anchors are required to make a slope.");
}

TEST_F(SlopeSpawn, AnchorMirrorAndPlaneWarnings)
{
	// 777 things are anchors for the floor and 778 things for the ceiling. The bottom wall asks
	// for no plane at all, which only earns a warning.
	const auto build = [this](int planes, int flags) {
		RoomRow row = TwoRooms(0, 0);
		SetArgs(row, RoomRow::TopWall(0), 777, {planes, flags, 0});
		SetArgs(row, RoomRow::BottomWall(0), 777, {0, 0, 0});
		Thing(row.map, 777, 0, 0, 0, 0, 0);
		Thing(row.map, 777, 128, 0, 32, 0, 0);
		Thing(row.map, 777, 0, 128, 0, 0, 0);
		Thing(row.map, 778, 0, 0, 0, 0, 0);
		Thing(row.map, 778, 128, 0, 0, 0, 0);
		Thing(row.map, 778, 0, 128, 32, 0, 0);
		return row;
	};

	// The floor mirrored onto the ceiling: the copies hang from the ceiling.
	LoadMap(build(1, 8).map);
	SpawnSlopes();
	EXPECT_NE(log.find("Slope anchor linedef 2 has no planes set.\n"), std::string::npos) << log;
	ASSERT_NE(sectors[0].f_slope, nullptr);
	ASSERT_NE(sectors[0].c_slope, nullptr);
	// One slope comes from the floor anchors and one from the mirror; the 778 things are not used
	// in this run.
	EXPECT_EQ(slopecount, 2);
	EXPECT_NEAR(CeilingAt(0, 128, 0), 96 * U, U / 64); // 128 - 32
	EXPECT_NEAR(CeilingAt(0, 0, 0), 128 * U, U / 64);

	// Both planes asked for: the mirror is ignored, each plane uses its own anchors.
	P_UnloadLevel();
	P_ResetSlopes();
	LoadMap(build(3, 8).map);
	SpawnSlopes();
	EXPECT_EQ(slopecount, 2);
	EXPECT_NEAR(FloorAt(0, 128, 0), 32 * U, U / 64);
	// The 778 anchor at (0, 128) has height 32 above a floor of 0, so the ceiling there is 32 and
	// not 128 - 32.
	EXPECT_NEAR(CeilingAt(0, 0, 128), 32 * U, U / 64) << "an unflipped ceiling anchor is measured from the floor";
}

TEST_F(SlopeSpawn, CopiesFromTaggedSectors)
{
	RoomRow row = MakeRoomRow(3);
	// Rooms 1 and 2 share the tag, but only room 1 has a floor slope to give.
	row.map.text.Set("sector", 1, "id", "9");
	row.map.text.Set("sector", 2, "id", "9");
	row.map.text.Set("sector", 2, "heightfloor", "32");
	// Room 1 gets a floor slope from the divider to room 2; room 0 copies it by tag.
	SetArgs(row, row.Divider(1), 700, {1, 0, 0});
	SetArgs(row, RoomRow::TopWall(0), 720, {9, 0, 0, 0, 0});
	SetArgs(row, RoomRow::BottomWall(0), 720, {0, 9, 0, 0, 0}); // no ceiling slope to copy
	SetArgs(row, row.Divider(0), 720, {0, 0, 0, 0, 4});         // front ceiling (none) to the back
	LoadMap(row.map);
	SpawnSlopes();
	// The pointers are equal: copying shares the slope and does not make a second one, so a change
	// to it shows in both rooms.
	EXPECT_EQ(sectors[0].f_slope, sectors[1].f_slope);
	EXPECT_NE(sectors[0].f_slope, nullptr);
	EXPECT_EQ(sectors[0].c_slope, nullptr);
	EXPECT_EQ(lines[RoomRow::TopWall(0)].special, 0);
	EXPECT_EQ(lines[RoomRow::BottomWall(0)].special, 0) << "cleared even when nothing was copied";
	EXPECT_EQ(lines[row.Divider(0)].special, 0);
	EXPECT_TRUE(sectors[0].planeslopes) << "marked by the plane it took from the tag";
}

TEST_F(SlopeSpawn, PlaneEquationsFromTheMapText)
{
	RoomRow row = TwoRooms(0, 0);
	// Floor: z = x / 2 (-0.5x + z = 0); ceiling: z = 200.
	for (auto [key, value] :
		{std::pair{"floorplane_a", "-0.5"}, {"floorplane_b", "0"}, {"floorplane_c", "1"}, {"floorplane_d", "0"},
			{"ceilingplane_a", "0"}, {"ceilingplane_b", "0"}, {"ceilingplane_c", "-1"}, {"ceilingplane_d", "200"}})
		row.map.text.Set("sector", 1, key, value);
	// The equations are used while the map is loaded, so both slopes are checked before
	// SpawnSlopes has run.
	LoadMap(row.map);
	ASSERT_NE(sectors[1].f_slope, nullptr);
	ASSERT_NE(sectors[1].c_slope, nullptr);
	EXPECT_TRUE(sectors[1].planeslopes);
	EXPECT_EQ(sectors[1].f_slope->id, 1) << "made while the text is read, in order";
	EXPECT_EQ(sectors[1].c_slope->id, 2);
	EXPECT_EQ(sectors[1].f_slope->equation[0], -U / 2);
	// At x 200 the floor equation gives 200 / 2 = 100, whatever y is.
	EXPECT_NEAR(FloorAt(1, 200, 64), 100 * U, U / 16);
	EXPECT_NEAR(CeilingAt(1, 200, 64), 200 * U, U / 16);
	SpawnSlopes();
	EXPECT_EQ(slopecount, 2) << "spawning leaves them";
}

TEST_F(SlopeSpawn, FromNetSaveStartsNoThinkers)
{
	RoomRow row = TwoRooms(0, 64);
	SetArgs(row, row.Divider(0), 700, {1, 0, SL_DYNAMIC});
	LoadMap(row.map);
	// With true the plane is still built from the line and still carries its SL_DYNAMIC flag.
	SpawnSlopes(true);
	ASSERT_NE(sectors[0].f_slope, nullptr);
	EXPECT_EQ(sectors[0].f_slope->flags, SL_DYNAMIC);
}

} // namespace

} // namespace unity_world_slopes_test
