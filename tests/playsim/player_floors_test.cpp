// The 3D floors that act on a moved kart: bustable blocks it breaks, bouncy
// floors it bounces off, quicksand it sinks into.
#include <gtest/gtest.h>

#include "fixtures/binary_map.h"
#include "fixtures/node_writer.h"
#include "player_fixture.h"
#include "playsim/p_user_local.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "support/sim_units.h"

namespace unity_playsim_player_floors_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

class PlayerFloors : public PlayerTest
{
protected:
	// Room 0 (tag 5, 256 units high) holds the 3D floor that room 1 makes
	// with the special, from bottom to top; room 2 holds a modifier line when
	// one is given.
	void Load(int special, std::vector<int> args, int bottom, int top, int modifier = 0, std::vector<int> modargs = {})
	{
		Restart();
		UseTextures({"-", "WALL", "TOP", "BOTTOM"});
		LoadMap(yrvo::fixtures::SpecialRooms({RoomSpec{.tag = 5, .ceiling = 256},
			RoomSpec{.floor = bottom, .ceiling = top, .special = special, .args = args, .linetag = 9},
			RoomSpec{.special = modifier, .args = modargs}}));
		P_SpawnSpecials(false);
		kart = AddPlayer(0, 40, 64);
		rover = sectors[0].ffloors;
		ASSERT_NE(rover, nullptr);
	}
	// The kart at z, moving by momx and momz units a tic.
	void Place(int z, int momx, int momz)
	{
		mobj_t *mo = kart->mo;
		mo->z = z * U;
		mo->momx = momx * U;
		mo->momy = 0;
		mo->momz = momz * U;
	}

	player_t *kart = nullptr;
	ffloor_t *rover = nullptr;
};

// Where the kart meets a block decides whether it breaks: a touch block when
// this tic's fall or drive reaches it, a regular one only when the kart is
// already in it, a bottom-only one when the kart's top rises into it.
TEST_F(PlayerFloors, BlocksBreakWhereTheKartMeetsThem)
{
	struct Case
	{
		const char *what;
		int busttype, bustflags;
		int z, momx, momz;
		bool breaks;
		int momxafter, momzafter;
	} cases[] = {
		{"a touch block the kart is in", BT_TOUCH, 0, 60, 20, 0, true, 10, 0},
		{"a touch block landed on", BT_TOUCH, 0, 134, 4, -8, true, 4, -4},
		{"a touch block out of reach above", BT_TOUCH, 0, 140, 4, -8, false, 4, -8},
		{"a regular block landed on", BT_REGULAR, 0, 134, 4, -8, false, 4, -8},
		{"a regular block the kart is in", BT_REGULAR, 0, 60, 20, 0, true, 20, 0},
		{"from below, bottom only", BT_TOUCH, FB_ONLYBOTTOM, 40, 0, 10, true, 0, 10},
		{"inside it, bottom only", BT_TOUCH, FB_ONLYBOTTOM, 60, 20, 0, false, 20, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		Load(254, {5, 255, 0, c.busttype, c.bustflags, 0}, 96, 128);
		ASSERT_TRUE(CheckForBustableBlocks);
		Place(c.z, c.momx, c.momz);
		const fixed16_t x = kart->mo->x;
		P_PlayerSpecialFloors(kart);
		EXPECT_EQ(!(rover->fofflags & FOF_EXISTS), c.breaks);
		EXPECT_EQ(kart->mo->momx, c.momxafter * U);
		EXPECT_EQ(kart->mo->momz, c.momzafter * U);
		EXPECT_EQ(kart->mo->x, x) << "back where it was";
	}
}

// A bouncy block from 96 to 128 units, strength 1.5: a kart inside it is
// pushed back, one falling onto it thrown up.
TEST_F(PlayerFloors, BouncyFloorsThrowTheKartBack)
{
	Load(100, {5}, 96, 128, 76, {9, 150});
	ASSERT_TRUE(rover->fofflags & FOF_BOUNCY);
	Place(100, 8, 0); // already inside
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->momx, -12 * U);
	EXPECT_EQ(kart->mo->momz, 0);

	Place(134, 8, -10); // falls onto the top
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->momz, 15 * U) << "twice the fall, times 1.5, halved";
	EXPECT_EQ(kart->mo->momx, 8 * U);

	Place(134, 0, -40);
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->momz, 24 * U) << "at most 24 units a tic";

	Place(150, 8, -10); // falls short of it this tic
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->momz, -10 * U);
}

// A binary map marks a bouncy 3D floor by its control sector's special (15 in
// its lowest four bits): it bounces by the control line's length / 100, here
// 128 units for 1.28. A control sector without it makes a plain block.
TEST_F(PlayerFloors, ABinaryMapsControlSectorSpecialMakesItsFloorBouncy)
{
	for (const uint16_t special : {uint16_t{15}, uint16_t{0}})
	{
		SCOPED_TRACE(special);
		Restart();
		UseTextures({"-", "WALL1", "FLOOR1", "CEIL1"});
		// The west sector (tag 5, ceiling 256) holds the 3D floor the east
		// sector makes from 48 to 64 through its east wall (line 3, 128 long).
		yrvo::fixtures::BinaryMap m = yrvo::fixtures::BinaryMap::TwoSectors();
		m.sectors[0].tag = 5;
		m.sectors[0].ceiling = 256;
		m.sectors[1].floor = 48;
		m.sectors[1].ceiling = 64;
		m.sectors[1].special = special;
		m.lines[3].special = 100;
		m.lines[3].tag = 5;
		for (const auto &[name, data] : m.Lumps())
			UseLumps().Add(name, data);
		ASSERT_TRUE(LoadCurrentMap()) << log;
		ASSERT_FALSE(udmf);
		P_SpawnSpecials(false);
		kart = AddPlayer(0, 32, 64);
		rover = sectors[0].ffloors;
		ASSERT_NE(rover, nullptr);
		ASSERT_EQ(CheckForBouncySector, special == 15);

		Place(70, 0, -10); // falls onto the top
		P_PlayerSpecialFloors(kart);
		if (special == 15)
		{
			EXPECT_TRUE(rover->fofflags & FOF_BOUNCY);
			EXPECT_EQ(rover->bouncestrength, 128 * U / 100);
			EXPECT_EQ(kart->mo->momz, 20 * (128 * U / 100) / 2) << "twice the fall, times 1.28, halved";
		}
		else
		{
			EXPECT_FALSE(rover->fofflags & FOF_BOUNCY);
			EXPECT_EQ(kart->mo->momz, -10 * U);
		}
	}
}

// Sand from the floor to 64 units sinking 35 units a second: a tic's sink is
// one unit; the drive is halved each tic; the sector's floor stops the sinking.
TEST_F(PlayerFloors, QuicksandSinksAndSlowsTheKart)
{
	Load(257, {5, 0, 70, 32}, 0, 64);
	ASSERT_TRUE(rover->fofflags & FOF_QUICKSAND);
	Place(60, 16, 0);
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->z, 59 * U);
	EXPECT_EQ(kart->mo->momx, 8 * U);

	Place(0, 16, 0);
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->z, 0) << "not through the floor";

	Place(60, 16, 2); // rising: the sand lets go
	P_PlayerSpecialFloors(kart);
	EXPECT_EQ(kart->mo->z, 60 * U);
	EXPECT_EQ(kart->mo->momx, 16 * U);
}

} // namespace

} // namespace unity_playsim_player_floors_test
