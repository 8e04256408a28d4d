// Sight between objects through the level's tree: openings across two-sided
// lines, one-sided walls, the REJECT table and removed objects.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fixtures/node_writer.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim_fixture.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_sight_test
{

namespace
{

class Sight : public PlaysimTest
{
protected:
	// Three rooms along x sharing two-sided dividers; room 1 takes the heights.
	void LoadThree(int floor, int ceiling)
	{
		row_ = yrvo::fixtures::MakeRoomRow(3);
		row_.map.text.Set("sector", 1, "heightfloor", std::to_string(floor));
		row_.map.text.Set("sector", 1, "heightceiling", std::to_string(ceiling));
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
	}
	// A row of rooms with these floor heights (ceilings at 256).
	void LoadFloors(const std::vector<int> &floors)
	{
		row_ = yrvo::fixtures::MakeRoomRow(static_cast<int>(floors.size()));
		for (std::size_t i = 0; i < floors.size(); i++)
		{
			row_.map.text.Set("sector", i, "heightfloor", std::to_string(floors[i]));
			row_.map.text.Set("sector", i, "heightceiling", "256");
		}
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
	}
	// The centre of a room of the row, at whole units.
	static int RoomX(int room) { return room * 128 + 64; }
};

using Query = bool (*)(mobj_t *, mobj_t *);

// The eye of an object 32 high standing at 0 is at 24; the other object, in
// room 2, spans 0 to 32. Room 1 between them narrows the view.
TEST_F(Sight, TheOpeningsBetweenNarrowTheView)
{
	struct Case
	{
		const char *name;
		int floor, ceiling;
		bool sees;
	};
	const Case cases[] = {
		{"level rooms", 0, 128, true},
		{"a low step", 20, 128, true},
		{"a step above the eye", 100, 128, false},
		{"a low ceiling over the feet", 0, 20, true},
		{"a ceiling below the feet's view", 0, 10, false},
		{"a closed door", 128, 128, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		LoadThree(c.floor, c.ceiling);
		mobj_t *eye = Spawn(64, 64);
		mobj_t *other = Spawn(320, 64);
		EXPECT_EQ(P_CheckSight(eye, other), c.sees);
		Restart();
	}
}

TEST_F(Sight, OneSidedWallsHideSeparateRooms)
{
	LoadGrid(2, 1);
	mobj_t *a = Spawn(64, 64), *b = Spawn(224, 64), *c = Spawn(100, 100);
	EXPECT_FALSE(P_CheckSight(a, b));
	EXPECT_FALSE(P_CheckSight(b, a));
	EXPECT_TRUE(P_CheckSight(a, c)) << "one room, one subsector";
}

TEST_F(Sight, TheRejectTablePartsSectorsOneWay)
{
	LoadThree(0, 128);
	const yrvo::fixtures::Bytes reject = yrvo::fixtures::RejectLump(3, {{0, 2}});
	P_LoadReject(reject.data(), reject.size());
	mobj_t *a = Spawn(64, 64), *b = Spawn(320, 64), *c = Spawn(192, 64);
	EXPECT_FALSE(P_CheckSight(a, b));
	EXPECT_TRUE(P_CheckSight(b, a));
	EXPECT_TRUE(P_CheckSight(a, c));
}

TEST_F(Sight, TheRejectTableFailsEveryQuery)
{
	LoadThree(0, 128);
	const yrvo::fixtures::Bytes reject = yrvo::fixtures::RejectLump(3, {{0, 2}});
	P_LoadReject(reject.data(), reject.size());
	mobj_t *a = Spawn(64, 64), *b = Spawn(320, 64);
	for (Query query : {P_CheckSight, P_TraceBlockingLines, P_TraceBotTraversal, P_TraceWaypointTraversal})
	{
		EXPECT_FALSE(query(a, b));
		EXPECT_TRUE(query(b, a));
	}
}

// Within one subsector without polyobjects nothing is asked: a 3D floor
// between the two hides nothing.
TEST_F(Sight, OneSubsectorSeesThroughItsThreeDFloors)
{
	LoadRow(2);
	P_AddFakeFloor(&sectors[0], &sectors[1], &lines[row_.Divider(0)], 255, 0, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL,
		nullptr);
	mobj_t *below = Spawn(32, 64), *above = Spawn(96, 64);
	P_SetOrigin(above, above->x, above->y, 200 * U);
	EXPECT_TRUE(P_CheckSight(below, above));
	EXPECT_TRUE(P_CheckSight(above, below));
}

// A 3D floor filling the middle room: its sides hide the far room unless
// they are see-through.
TEST_F(Sight, SeeThroughThreeDFloorsNeverBlock)
{
	struct Case
	{
		const char *name;
		uint32_t flags;
		bool sees;
	};
	const Case cases[] = {
		{"solid", FOF_EXISTS | FOF_SOLID | FOF_RENDERALL, false},
		{"translucent", FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_TRANSLUCENT, true},
		{"fog", FOF_EXISTS | FOF_RENDERALL | FOF_FOG, true},
		{"sides not drawn", FOF_EXISTS | FOF_SOLID | FOF_RENDERPLANES, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		LoadRow(4);
		ASSERT_NE(P_AddFakeFloor(&sectors[1], &sectors[3], &lines[row_.Divider(2)], 255, 0, c.flags, nullptr), nullptr);
		mobj_t *eye = Spawn(RoomX(0), 64), *other = Spawn(RoomX(2), 64);
		EXPECT_EQ(P_CheckSight(eye, other), c.sees);
		Restart();
	}
}

// Lines that stop the first object stop the blocking-line and traversal
// queries; sight looks over them. The finish line stops waypoints only.
TEST_F(Sight, BlockingLinesStopTheWay)
{
	struct Case
	{
		const char *name;
		const char *key, *value;
		bool player;
		bool blocking, bot, waypoint;
	};
	const Case cases[] = {
		{"an open divider", "comment", "\"open\"", false, true, true, true},
		{"impassable", "blocking", "true", false, false, false, false},
		{"blocks players, for a player", "blockplayers", "true", true, false, false, false},
		{"blocks players, for an object", "blockplayers", "true", false, true, true, true},
		{"the finish line", "special", "2001", false, true, true, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		row_ = yrvo::fixtures::MakeRoomRow(3);
		row_.map.text.Set("linedef", static_cast<std::size_t>(row_.Divider(0)), c.key, c.value);
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		mobj_t *a = Spawn(RoomX(0), 64), *b = Spawn(RoomX(2), 64);
		if (c.player)
			a->player = &players[0];
		EXPECT_TRUE(P_CheckSight(a, b));
		EXPECT_EQ(P_TraceBlockingLines(a, b), c.blocking);
		EXPECT_EQ(P_TraceBotTraversal(a, b), c.bot);
		EXPECT_EQ(P_TraceWaypointTraversal(a, b), c.waypoint);
		a->player = nullptr;
		Restart();
	}
}

// Every line into or out of a 40-unit ledge is a step too high for an object
// on the ground: seven are passed, the eighth blocks. A gap lower than the
// object blocks at once.
TEST_F(Sight, TheEighthHighStepBlocks)
{
	struct Case
	{
		const char *name;
		std::vector<int> floors;
		bool clear;
	};
	const Case cases[] = {
		{"a low step", {0, 16, 16}, true},
		{"seven high steps", {0, 40, 0, 40, 0, 40, 0, 40}, true},
		{"eight high steps", {0, 40, 0, 40, 0, 40, 0, 40, 0}, false},
		{"a gap lower than the object", {0, 240, 0}, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		LoadFloors(c.floors);
		const int last = static_cast<int>(c.floors.size()) - 1;
		mobj_t *a = Spawn(RoomX(0), 64), *b = Spawn(RoomX(last), 64);
		EXPECT_EQ(P_TraceBotTraversal(a, b), c.clear);
		EXPECT_EQ(P_TraceWaypointTraversal(a, b), c.clear);
		EXPECT_TRUE(P_TraceBlockingLines(a, b));
		Restart();
	}
}

// A bot keeps out of sectors it avoids, unless it starts in one.
TEST_F(Sight, ABotStartingInAHatedSectorIgnoresHatedSectors)
{
	static std::set<std::ptrdiff_t> hated;
	const yrvo::test::Scoped<bool (*)(const player_t *, sector_t *, fixed16_t, fixed16_t)> hook(
		sight_hooks.bot_hates_sector,
		[](const player_t *, sector_t *sector, fixed16_t, fixed16_t) { return hated.count(sector - sectors) > 0; });
	struct Case
	{
		const char *name;
		std::set<std::ptrdiff_t> hated;
		bool player;
		bool bot, waypoint;
	};
	const Case cases[] = {
		{"nothing hated", {}, true, true, true},
		{"the middle hated", {1}, true, false, true},
		{"the goal hated", {2}, true, false, true},
		{"the start and the middle hated", {0, 1}, true, true, true},
		{"not a player", {1}, false, true, true},
	};
	LoadRow(3);
	mobj_t *a = Spawn(RoomX(0), 64), *b = Spawn(RoomX(2), 64);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		hated = c.hated;
		a->player = c.player ? &players[0] : nullptr;
		EXPECT_EQ(P_TraceBotTraversal(a, b), c.bot);
		EXPECT_EQ(P_TraceWaypointTraversal(a, b), c.waypoint);
	}
	a->player = nullptr;
	hated.clear();
}

TEST_F(Sight, RemovedObjectsSeeNothing)
{
	LoadThree(0, 128);
	mobj_t *a = Spawn(64, 64), *b = Spawn(100, 64);
	P_RemoveMobj(b);
	EXPECT_FALSE(P_CheckSight(a, b));
	EXPECT_FALSE(P_CheckSight(b, a));
}

} // namespace

} // namespace unity_playsim_sight_test
