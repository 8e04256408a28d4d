// Sight between objects through the level's tree: openings across two-sided
// lines, one-sided walls, the REJECT table and removed objects.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/node_writer.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim_fixture.h"
#include "world/p_setup.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;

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
};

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

TEST_F(Sight, RemovedObjectsSeeNothing)
{
	LoadThree(0, 128);
	mobj_t *a = Spawn(64, 64), *b = Spawn(100, 64);
	P_RemoveMobj(b);
	EXPECT_FALSE(P_CheckSight(a, b));
	EXPECT_FALSE(P_CheckSight(b, a));
}

} // namespace
