// Missiles meeting sky and plain ceilings, the water check's splashes, goo,
// exit boost and gasp, and objects on planes that move under them.
#include <gtest/gtest.h>

#include <string>

#include "core/calltrace.h"
#include "mobj_fixture.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "world/p_floor.h"
#include "support/sound_device.h"
#include "support/sim_units.h"

namespace unity_playsim_sky_water_lift_test
{

namespace
{

constexpr mobjtype_t kType = MT_FIRSTFREESLOT;

// How many sounds of that number started since CallTrace_Start.
int Plays(int sfx)
{
	int plays = 0;
	for (const std::string &detail : yrvo::test::SoundVolumesStarted())
		plays += detail.rfind(std::to_string(sfx) + " ", 0) == 0;
	return plays;
}

int Splashes()
{
	int count = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		count += reinterpret_cast<mobj_t *>(th)->type == MT_SPLISH;
	return count;
}

class SkyMissiles : public PlaysimTest
{
protected:
	// Two rooms; room 1's ceiling is at 64. Both ceilings are sky or both plain.
	void Load(bool sky)
	{
		row_ = yrvo::fixtures::MakeRoomRow(2);
		row_.map.text.Set("sector", 1, "heightceiling", "64");
		for (int room = 0; room < 2; room++)
			row_.map.text.Set("sector", room, "textureceiling", sky ? "\"F_SKY1\"" : "\"CEIL1\"");
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		mobjinfo_t &row = Info(kType);
		row.flags = MF_MISSILE | MF_NOGRAVITY;
		row.deathstate = MakeState(S_FIRSTFREESLOT, -1, S_FIRSTFREESLOT);
		P_MapStart();
	}
	void TearDown() override
	{
		P_MapEnd();
		PlaysimTest::TearDown();
	}
	static bool Burst(const mobj_t *mo)
	{
		return !P_MobjWasRemoved(mo) && mo->state == &states[S_FIRSTFREESLOT] && !(mo->flags & MF_MISSILE);
	}
};

// Under a sky a missile that meets the ceiling, or a lower sky ceiling across
// a line, leaves without a burst; under plain ceilings it bursts.
TEST_F(SkyMissiles, VanishIntoTheSkyAndBurstOnPlainCeilings)
{
	for (const bool sky : {true, false})
	{
		SCOPED_TRACE(sky ? "sky" : "plain");
		Load(sky);
		mobj_t *up = Spawn(64, 64, 8);
		up->z = 90 * U;
		up->momz = 8 * U;
		P_ZMovement(up);
		EXPECT_EQ(P_MobjWasRemoved(up), sky);
		EXPECT_EQ(Burst(up), !sky);

		mobj_t *across = Spawn(100, 64, 8);
		across->z = 80 * U;
		across->momx = 40 * U;
		P_XYMovement(across);
		EXPECT_EQ(P_MobjWasRemoved(across), sky) << "above room 1's ceiling at the divider";
		EXPECT_EQ(Burst(across), !sky);
		P_MapEnd();
		Restart();
	}
}

class Water : public MobjTest
{
protected:
	// Room 0 holds water from 0 to 48 (room 2); room 1 holds goo (room 3).
	void SetUp() override
	{
		MobjTest::SetUp();
		using yrvo::fixtures::RoomSpec;
		LoadRooms({RoomSpec{}, RoomSpec{}, RoomSpec{.floor = 0, .ceiling = 48}, RoomSpec{.floor = 0, .ceiling = 48}});
		AddFakeFloor(0, 2, FOF_EXISTS | FOF_SWIMMABLE);
		AddFakeFloor(1, 3, FOF_EXISTS | FOF_SWIMMABLE | FOF_GOOWATER);
		Type(kType, MF_APPLYTERRAIN); // radius 16, height 32
		P_MapStart();
		CallTrace_Start();
		yrvo::test::RecordSounds();
	}
	void TearDown() override
	{
		P_MapEnd();
		MobjTest::TearDown();
	}
	mobj_t *At(std::size_t room, fixed16_t z, fixed16_t momz)
	{
		mobj_t *mo = SpawnIn(room, z, kType);
		mo->momz = momz;
		return mo;
	}
};

TEST_F(Water, TheFirstCheckNeverSplashesALaterEntryDoes)
{
	yrvo::test::ListenAt(0, 0, 0); // the sounds are heard
	mobj_t *mo = At(0, 8 * U, -8 * U);
	P_MobjCheckWater(mo);
	EXPECT_TRUE(mo->eflags & MFE_UNDERWATER);
	EXPECT_EQ(Splashes(), 0) << "spawned under the surface";
	EXPECT_EQ(Plays(62), 0);

	mo = At(0, 60 * U, -8 * U);
	P_MobjCheckWater(mo);
	EXPECT_FALSE(mo->eflags & MFE_UNDERWATER);
	mo->z = 30 * U; // fallen in
	P_MobjCheckWater(mo);
	EXPECT_TRUE(mo->eflags & MFE_UNDERWATER);
	EXPECT_EQ(Splashes(), 1);
	EXPECT_EQ(Plays(62), 1);
	EXPECT_EQ(mo->momz, -8 * U) << "plain water leaves a fall alone";
}

TEST_F(Water, LeavingRisesFasterGooHalvesAFall)
{
	yrvo::test::ListenAt(0, 0, 0); // the sounds are heard
	mobj_t *rising = At(0, 8 * U, 8 * U);
	P_MobjCheckWater(rising);
	rising->z = 50 * U;
	P_MobjCheckWater(rising);
	EXPECT_EQ(rising->momz, FixedMul(8 * U, FixedDiv(780, 457)));
	EXPECT_EQ(Splashes(), 1) << "its middle passed the surface";

	mobj_t *sinking = At(1, 60 * U, -8 * U);
	P_MobjCheckWater(sinking);
	sinking->z = 30 * U;
	P_MobjCheckWater(sinking);
	EXPECT_TRUE(sinking->eflags & MFE_GOOWATER);
	EXPECT_EQ(sinking->momz, -4 * U);
	EXPECT_EQ(Plays(106), 1) << "the goo's own sound";
	EXPECT_EQ(Plays(62), 1) << "only the rising object's";
}

// A player gasps on leaving the water only after 526 tics under it; the
// count starts again either way.
TEST_F(Water, APlayerGaspsOnlyAfter526TicsUnder)
{
	for (const int32_t tics : {525, 526})
	{
		SCOPED_TRACE(tics);
		CallTrace_Start();
		yrvo::test::RecordSounds();
		mobj_t *mo = At(0, 8 * U, 0);
		mo->player = &players[0];
		players[0].mo = mo;
		P_MobjCheckWater(mo);
		players[0].underwatertics = tics;
		mo->z = 50 * U;
		P_MobjCheckWater(mo);
		EXPECT_EQ(Plays(378), tics >= 526 ? 1 : 0);
		EXPECT_EQ(players[0].underwatertics, 0);
		mo->player = nullptr;
		players[0].mo = nullptr;
		P_RemoveMobj(mo);
	}
}

class MovingPlanes : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRooms({yrvo::fixtures::RoomSpec{}});
		Type(kType, MF_SHOOTABLE); // radius 16, height 32
		P_MapStart();
	}
	void TearDown() override
	{
		P_MapEnd();
		MobjTest::TearDown();
	}
};

// A floor that rises more than an object's height in one step passes through
// it: the object stays where it was and gets no rise; a smaller step carries
// a kart standing on it and hands the rise on as momentum.
TEST_F(MovingPlanes, AFloorRisingPastAnObjectLeavesItAKartOnALiftRides)
{
	mobj_t *mo = SpawnIn(0, 0, kType);
	T_MovePlane(&sectors[0], 40 * U, 40 * U, false, false, 1);
	ASSERT_EQ(sectors[0].floorheight, 40 * U);
	EXPECT_EQ(mo->z, 0);
	EXPECT_EQ(mo->pmomz, 0);
	EXPECT_FALSE(mo->eflags & MFE_APPLYPMOMZ);

	P_MapEnd();
	Restart();
	LoadRooms({yrvo::fixtures::RoomSpec{}});
	P_MapStart();
	mobj_t *kart = SpawnIn(0, 0, kType);
	kart->player = &players[0];
	players[0].mo = kart;
	for (int step = 1; step <= 3; step++)
	{
		EXPECT_EQ(T_MovePlane(&sectors[0], 8 * U, 64 * U, false, false, 1), MOVEPLANE_OK);
		EXPECT_EQ(kart->z, step * 8 * U);
		EXPECT_EQ(kart->floorz, step * 8 * U);
		EXPECT_EQ(kart->pmomz, 8 * U);
		EXPECT_TRUE(kart->eflags & MFE_APPLYPMOMZ);
		kart->eflags &= ~MFE_APPLYPMOMZ;
	}
	kart->player = nullptr;
	players[0].mo = nullptr;
}

} // namespace

} // namespace unity_playsim_sky_water_lift_test
