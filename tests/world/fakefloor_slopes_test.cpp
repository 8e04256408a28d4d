// Slopes of 3D floors: a control sector's planes are its 3D floors' planes,
// anchors of a control sector are looked for around its targets, and slopes
// given to a control sector mark its targets as sloped.
#include <gtest/gtest.h>

#include "level_specials_fixture.h"
#include "world/p_slopes.h"

namespace unity_world_fakefloor_slopes_test
{

namespace
{

using yrvo::fixtures::RoomMap;
using yrvo::fixtures::RoomSpec;

class FakeFloorSlopes : public LevelSpecialsTest
{
protected:
	static void Anchor(RoomMap &map, int x, int y, int height)
	{
		map.text.Block("thing",
			{{"type", "777"}, {"x", std::to_string(x)}, {"y", std::to_string(y)}, {"height", std::to_string(height)},
				{"thingarg0", "1"}});
	}
	static void Special(RoomMap &map, std::size_t line, int special, const std::vector<int> &args)
	{
		map.text.Set("linedef", line, "special", std::to_string(special));
		for (std::size_t a = 0; a < args.size(); a++)
			map.text.Set("linedef", line, "arg" + std::to_string(a), std::to_string(args[a]));
	}
};

TEST_F(FakeFloorSlopes, AnchorsAreFoundAroundTheTargetsAndTargetsAreMarked)
{
	// Room 0: the target (tag 5). Room 1 (tag 7): a control room whose second
	// line asks for a floor slope from anchors of group 1. Room 2: a second
	// control room whose second line copies the floor plane of tag 7.
	RoomMap map = yrvo::fixtures::SpecialRooms({RoomSpec{.tag = 5, .ceiling = 256},
		RoomSpec{.tag = 7, .floor = 32, .ceiling = 64, .special = 100, .args = {5}},
		RoomSpec{.tag = 8, .floor = 80, .ceiling = 96, .special = 100, .args = {5}}});
	Special(map, 4 * 1 + 1, 777, {1, 0, 1});
	Special(map, 4 * 2 + 1, 720, {7});
	// On the target's corners, none near the control room's own.
	Anchor(map, 1, 1, 32);
	Anchor(map, 127, 2, 64);
	Anchor(map, 2, 126, 32);
	LoadMap(map);
	ffloor_t *sloped = AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID);
	ffloor_t *copied = AddFakeFloor(0, 2, FOF_EXISTS | FOF_SOLID);
	EXPECT_FALSE(sectors[0].planeslopes);

	testing::internal::CaptureStderr();
	P_SpawnSlopes(false);
	testing::internal::GetCapturedStderr();

	ASSERT_NE(sectors[1].f_slope, nullptr);
	EXPECT_EQ(*sloped->b_slope, sectors[1].f_slope) << "the 3D floor's bottom is the control floor";
	EXPECT_NEAR(P_GetFFloorBottomZAt(sloped, 0, 0), 32 * FRACUNIT, FRACUNIT / 64);
	EXPECT_NEAR(P_GetFFloorBottomZAt(sloped, 128 * FRACUNIT, 0), 64 * FRACUNIT, FRACUNIT / 64);
	EXPECT_EQ(P_GetFFloorTopZAt(sloped, 128 * FRACUNIT, 0), 64 * FRACUNIT) << "the top stays level";
	EXPECT_TRUE(sectors[1].planeslopes);

	EXPECT_EQ(sectors[2].f_slope, sectors[1].f_slope) << "copied by tag";
	EXPECT_EQ(*copied->b_slope, sectors[1].f_slope);
	EXPECT_TRUE(sectors[2].planeslopes);
	EXPECT_TRUE(sectors[0].planeslopes) << "the copy marks the targets of its control sector";
}

TEST_F(FakeFloorSlopes, AControlSectorSlopedAlreadyMarksNewTargets)
{
	LoadRooms({RoomSpec{.tag = 5}, RoomSpec{.floor = 32, .ceiling = 64, .special = 100, .args = {5}}});
	sectors[1].planeslopes = 1; // as a plane equation in the map text would
	AddFakeFloor(0, 1, FOF_EXISTS);
	EXPECT_TRUE(sectors[0].planeslopes);
}

} // namespace

} // namespace unity_world_fakefloor_slopes_test
