// The water test of scenery objects: the swimmable 3D floors of their sector
// that do not block them, the last matching one winning.
#include <gtest/gtest.h>

#include "mobj_fixture.h"
#include "playsim/p_behave.h"

namespace unity_playsim_scenery_water_test
{

namespace
{

class SceneryWater : public MobjTest
{
};

TEST_F(SceneryWater, ScenerySeesTheSwimmableFloorsAroundIt)
{
	// Room 0 holds the object; rooms 1 and 2 give water from 20 to 60 and
	// from 40 to 90 units.
	LoadRooms({{}, {.floor = 20, .ceiling = 60}, {.floor = 40, .ceiling = 90}});
	const mobjtype_t type = Type(MT_FIRSTFREESLOT + 5, MF_SCENERY | MF_NOGRAVITY);
	struct Case
	{
		uint32_t second; // the flags of the water from 40 to 90
		int z;
		fixed16_t top;
		bool touch, under;
	};
	const Case cases[] = {
		{FOF_EXISTS | FOF_SWIMMABLE, 30, 90, false, true},                  // both match; the later one wins
		{FOF_EXISTS | FOF_SWIMMABLE | FOF_BLOCKOTHERS, 30, 60, true, true}, // a blocking one is skipped
		{FOF_SWIMMABLE, 30, 60, true, true},                                // one that does not exist too
		{FOF_EXISTS | FOF_SWIMMABLE, 85, 90, true, false},                  // its middle is above the top
		{FOF_EXISTS | FOF_SWIMMABLE, 100, -1, false, false},                // above all water
	};
	AddFakeFloor(0, 1, FOF_EXISTS | FOF_SWIMMABLE);
	ffloor_t *second = AddFakeFloor(0, 2, FOF_EXISTS | FOF_SWIMMABLE);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.z);
		second->fofflags = c.second;
		mobj_t *mo = SpawnIn(0, c.z * FRACUNIT, type);
		P_SceneryCheckWater(mo);
		EXPECT_EQ(mo->watertop, c.top < 0 ? mo->z - 1000 * FRACUNIT : c.top * FRACUNIT);
		EXPECT_EQ((mo->eflags & MFE_TOUCHWATER) != 0, c.touch);
		EXPECT_EQ((mo->eflags & MFE_UNDERWATER) != 0, c.under);
		P_RemoveMobj(mo);
	}
}

} // namespace

} // namespace unity_playsim_scenery_water_test
