// Dynamic slopes following their sectors tic by tic, and a digest of a map
// with movers and dynamic slopes that every build must reproduce.
#include <gtest/gtest.h>

#include "movers_fixture.h"
#include "support/digest_trace.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "support/sim_units.h"

namespace unity_world_dynamic_slopes_test
{

namespace
{

using yrvo::fixtures::RoomRow;

class DynamicSlopes : public MoverTest
{
protected:
	// Arguments are numbered from arg0 in list order; those not listed keep what the map already
	// has.
	static void LineArgs(RoomRow &row, int line, int special, std::initializer_list<int> args)
	{
		row.map.text.Set("linedef", line, "special", std::to_string(special));
		int i = 0;
		for (int a : args)
			row.map.text.Set("linedef", line, "arg" + std::to_string(i++), std::to_string(a));
	}
	// The id ties a corner to the slope line that names it, and to a control line with the same
	// id.
	static void Vertex(RoomRow &row, int x, int y, int height, int tid)
	{
		row.map.text.Block("thing",
			{{"type", "750"}, {"x", std::to_string(x)}, {"y", std::to_string(y)}, {"height", std::to_string(height)},
				{"id", std::to_string(tid)}, {"thingarg0", "1"}});
	}
	static fixed16_t FloorAt(std::size_t s, int x, int y) { return P_GetSectorFloorZAt(&sectors[s], x * U, y * U); }
};

TEST_F(DynamicSlopes, LineSlopesFollowTheirSectors)
{
	RoomRow row = Row({{0, 256}, {64, 256, 1}});
	// The floor rises from 0 to 64 across the 128 units of room 0, so the slope starts with a
	// zdelta of one half.
	LineArgs(row, row.Divider(0), 700, {1, 0, SL_DYNAMIC});
	LoadMap(row.map);
	SpawnSlopes();
	ASSERT_EQ(CountThinkers(THINK_DYNSLOPE), 1u);
	pslope_t *slope = sectors[0].f_slope;
	ASSERT_EQ(levelinterpolators_len, 1u);
	EXPECT_EQ(levelinterpolators[0].type, LVLINTERP_DynSlope);
	EXPECT_EQ(levelinterpolators[0].dynslope.slope, slope);
	EXPECT_EQ(levelinterpolators[0].dynslope.newzdelta, slope->zdelta);

	// Sectors that do not move: only the origin's height is rewritten.
	const vector3_t normal = slope->normal;
	// A deliberately wrong height: getting 0 back proves that the thinker ran, although nothing it
	// follows has moved.
	slope->o.z = 999 * U;
	Tics(1);
	EXPECT_EQ(slope->o.z, 0);
	EXPECT_EQ(slope->zdelta, U / 2);
	EXPECT_EQ(slope->normal.x, normal.x);
	EXPECT_EQ(slope->normal.z, normal.z);

	// The far edge now stands at 128 over a run of 128, which makes zdelta 1. One tic is enough
	// for both the mover and the slope that follows it.
	EV_DoInstantMoveFloorByHeight(1, 128 * U, -1);
	Tics(1);
	EXPECT_EQ(slope->zdelta, U);
	EXPECT_EQ(FloorAt(0, 128, 5), 128 * U);
	EXPECT_EQ(FloorAt(0, 0, 5), 0);
	// The allowance is about a third of a degree. The angles become doubles first, because an
	// unsigned difference would wrap when negative.
	EXPECT_NEAR(static_cast<double>(slope->zangle), static_cast<double>(ANGLE_315), 0x400000);
	// The floor rises towards positive x, so normal.x is negative and becomes more so as the slope
	// steepens.
	EXPECT_LT(slope->normal.x, normal.x) << "steeper";
}

TEST_F(DynamicSlopes, VertexSlopesFollowTheirControlSectors)
{
	RoomRow row = Row({{0, 256}, {0, 256}, {8, 256, 3}});
	// The three corner ids 1, 2 and 3 define the plane. Each gets a control line below whose id
	// matches: the walls of room 1 serve corners 1 and 2, and the top wall of room 2 serves corner
	// 3.
	LineArgs(row, RoomRow::TopWall(0), 704, {0, 1, 2, 3, SL_DYNAMIC});
	Vertex(row, 0, 0, 32, 1);
	Vertex(row, 128, 0, 0, 2);
	Vertex(row, 0, 128, 16, 3);
	LineArgs(row, RoomRow::TopWall(1), 799, {0});
	row.map.text.Set("linedef", RoomRow::TopWall(1), "id", "1");
	LineArgs(row, RoomRow::BottomWall(1), 799, {0});
	row.map.text.Set("linedef", RoomRow::BottomWall(1), "id", "2");
	LineArgs(row, RoomRow::TopWall(2), 799, {1}); // relative: 8 above its sector's floor
	row.map.text.Set("linedef", RoomRow::TopWall(2), "id", "3");
	LoadMap(row.map);
	SpawnSlopes();
	ASSERT_EQ(CountThinkers(THINK_DYNSLOPE), 1u);
	// Before the first tic the corners still have their own heights. Sloped heights come from
	// fixed-point plane arithmetic, hence the allowance of U / 64.
	EXPECT_NEAR(FloorAt(0, 0, 0), 32 * U, U / 64);

	Tics(1);
	EXPECT_NEAR(FloorAt(0, 0, 0), 0, U / 64) << "an absolute corner snaps to its sector's floor";
	EXPECT_NEAR(FloorAt(0, 0, 128), 16 * U, U / 64);

	// Corner 3 started at 16 over a floor of 8, so it keeps a distance of 8: a floor of 40 puts it
	// at 48. Corner 2 follows another sector and stays.
	EV_DoInstantMoveFloorByHeight(3, 40 * U, -1);
	Tics(1);
	EXPECT_NEAR(FloorAt(0, 0, 128), 48 * U, U / 64);
	EXPECT_NEAR(FloorAt(0, 128, 0), 0, U / 64);
}

TEST_F(DynamicSlopes, VertexSlopesWithoutControlLinesStayFixed)
{
	RoomRow row = Row({{0, 256}, {0, 256}});
	LineArgs(row, RoomRow::TopWall(0), 704, {0, 1, 2, 3, SL_DYNAMIC});
	Vertex(row, 0, 0, 32, 1);
	Vertex(row, 128, 0, 0, 2);
	Vertex(row, 0, 128, 16, 3);
	// Only corner 1 gets a control line. One missing control is enough to keep the slope fixed, so
	// the corner stays at 32 instead of snapping to the floor at 0.
	LineArgs(row, RoomRow::TopWall(1), 799, {0});
	row.map.text.Set("linedef", RoomRow::TopWall(1), "id", "1");
	LoadMap(row.map);
	SpawnSlopes();
	EXPECT_EQ(CountThinkers(THINK_DYNSLOPE), 0u);
	Tics(1);
	EXPECT_NEAR(FloorAt(0, 0, 0), 32 * U, U / 64);
}

TEST_F(DynamicSlopes, NetSaveRebuildStartsNoThinkers)
{
	RoomRow row = Row({{0, 256}, {64, 256, 1}});
	LineArgs(row, row.Divider(0), 700, {1, 0, SL_DYNAMIC});
	LoadMap(row.map);
	// With true the slope is built and attached to its sector as usual, but its thinker is left
	// out. Starting one here as well could give a slope two thinkers once saved ones are restored.
	SpawnSlopes(true);
	EXPECT_EQ(CountThinkers(THINK_DYNSLOPE), 0u);
	EXPECT_NE(sectors[0].f_slope, nullptr);
}

// FNV-1a over 32-bit words.
// The sectors' heights and the slopes, each tic's words added to the last's.
void AddSectorsAndSlopes(yrvo::test::Digest &d)
{
	// Order matters to the digest: sectors by index, then slopes in list order. Adding, removing
	// or reordering a word changes the final value even if the simulation is the same.
	for (std::size_t s = 0; s < numsectors; s++)
	{
		d.Record("sector", static_cast<int32_t>(s));
		d.Add({{"floorheight", sectors[s].floorheight}, {"ceilingheight", sectors[s].ceilingheight}});
	}
	// Slopes are numbered by their place in the list, since a pointer would differ from run to
	// run.
	int32_t n = 0;
	for (const pslope_t *slope = slopelist; slope; slope = slope->next)
	{
		d.Record("slope", n++);
		// The height at one point runs the evaluation of the plane as well as its stored fields.
		d.Add({{"origin z", slope->o.z}, {"zdelta", slope->zdelta}, {"zangle", slope->zangle},
			{"normal x", slope->normal.x}, {"normal y", slope->normal.y}, {"normal z", slope->normal.z},
			{"z at 50, 70", P_GetSlopeZAt(slope, 50 * U, 70 * U)}});
	}
}

TEST_F(DynamicSlopes, MoversAndSlopesRunTheSameEverywhere)
{
	// Each room has its own tag so that the movers below can be aimed separately. Two dividers
	// carry dynamic slopes whose neighbours then move.
	RoomRow row = Row({{0, 256, 1}, {32, 160, 2}, {64, 192, 3}, {-16, 128, 4}});
	LineArgs(row, row.Divider(0), 700, {1, 2, SL_DYNAMIC});
	LineArgs(row, row.Divider(2), 700, {2, 1, SL_DYNAMIC});
	LoadMap(row.map);
	SpawnSlopes();
	// Room 2 is the one with tag 3, so the object stands under the raise-and-crush ceiling started
	// below.
	AddObject(2, 40);
	EV_DoBounceFloor(1, false, 96 * U, 3 * U, 0, 5 * U, 7, 20);
	// The starting order is part of what the digest fixes, as it settles the order in which the
	// thinkers run. The results of these calls are not checked.
	EV_DoContinuousElevator(2, 3 * U, 0, 15, false);
	EV_DoRaiseAndCrushCeiling(3, 6 * U, 9 * U);
	EV_DoContinuousFall(&sectors[3], &sectors[2], 5 * U, false);
	EV_DoCrushBothOnce(1, 2 * U);

	yrvo::test::DigestTrace trace(yrvo::test::DigestTrace::Chain::kEveryTic);
	for (int tic = 0; tic < 300; tic++)
	{
		// The tic runs first and is recorded after, so the starting state is not in the digest.
		Tics(1);
		trace.Tic(AddSectorsAndSlopes);
	}
	// Guards the meaning of the digest: without a crushed object the run would no longer cover
	// that path.
	EXPECT_FALSE(Crushed().empty()) << "the crusher met the object";
	EXPECT_EQ(leveltime, 300u);
	// The value covers all 300 tics. An intended change to movement or slope arithmetic needs a
	// new value; any other mismatch means that a build computes differently.
	trace.Finish(0x1b9b7ad4da28241dull);
}

} // namespace

} // namespace unity_world_dynamic_slopes_test
