// A level full of light effects, 3D-floor fades and sector thinkers runs the
// same on every machine: it draws only from streams 0 and 4, and a digest of
// its state after a few hundred tics is fixed.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>

#include "level_specials_fixture.h"
#include "support/digest_trace.h"
#include "world/p_lights.h"

namespace unity_world_level_specials_determinism_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

// Builds one level with many effects at once and offers two ways to watch it: which random streams
// were drawn from, and a digest of the whole state.
class LevelSpecialsRun : public LevelSpecialsTest
{
protected:
	// Rooms 0-3 are targets (tags 1-4); rooms 4-8 control rooms.
	void Build()
	{
		LoadRooms({
			RoomSpec{.tag = 1, .ceiling = 256, .light = 120},
			RoomSpec{.tag = 2, .ceiling = 256, .light = 180},
			RoomSpec{.tag = 3, .ceiling = 256, .light = 60},
			RoomSpec{.tag = 4, .ceiling = 256, .light = 200},
			RoomSpec{.tag = 11, .floor = 32, .ceiling = 64, .light = 220, .special = 100, .args = {1}},
			RoomSpec{.tag = 12, .floor = 64, .ceiling = 96, .special = 170, .args = {2}},
			RoomSpec{.tag = 13, .floor = 128, .ceiling = 160, .special = 251, .args = {3}},
			RoomSpec{.tag = 14, .floor = 0, .ceiling = 48, .special = 254, .args = {4}},
			RoomSpec{.tag = 15, .floor = 16, .ceiling = 40, .special = 258, .args = {1}},
		});
		// The arguments are target room, then control room. The laser shares target room 0 with
		// the fading floor, but it is not solid and starts at alpha 200.
		fade = AddFakeFloor(0, 4, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL);
		crumble = AddFakeFloor(1, 5, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_CRUMBLE);
		thwomp = AddFakeFloor(2, 6, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL);
		bust = AddFakeFloor(3, 7, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL);
		laser = AddFakeFloor(0, 8, FOF_EXISTS | FOF_RENDERALL, 200);
	}

	// One effect for each of sectors 0 to 4, so no two of them write the same light level. Kept
	// apart from StartEverything so that their random draws can be tested alone.
	void StartLights()
	{
		P_SpawnAdjustableFireFlicker(&sectors[0], 200, 100, 6);
		P_SpawnAdjustableStrobeFlash(&sectors[1], 250, 40, 3, 5, false);
		P_SpawnAdjustableGlowingLight(&sectors[2], 20, 140, 16);
		P_FadeLightBySector(&sectors[3], 10, 70, true);
		P_SpawnLightningFlash(&sectors[4]);
	}

	// The order of the calls is part of the result: thinkers run in list order and share random
	// streams, so moving a call can change the digest.
	void StartEverything()
	{
		StartLights();
		// Tags 1 and 11 name target room 0 and control room 4, the fade floor. Its alpha heads
		// from 255 to 40, the value checked at the end.
		const std::array<int32_t, NUM_SCRIPT_ARGS> fadeargs{1, 11, 40, 6};
		P_StartFakeFloorFades(fadeargs.data());
		EV_StartCrumble(&sectors[5], crumble, false, nullptr, crumble->alpha, true);
		thwompsactive = true;
		P_SpawnThwomp(MasterOf(6), &sectors[6], 8 * FRACUNIT, 2 * FRACUNIT, 3, 0, 5);
		// The assignment overwrites the whole struct, so the thinker is passed back in; without it
		// the list links would be lost. 4 * 4 is the first line of room 4, at four lines a room.
		auto *timer = P_NewLevelThinker<T_Disappear>();
		*timer = {timer->thinker, 7, 9, 3, 1, 4 * 4, 4 * 4, 1};
		auto *beam = P_NewLevelThinker<T_LaserFlash>();
		beam->tag = 1;
		beam->sourceline = MasterOf(8);
		P_SpawnRisingPlatform(2, &sectors[5], 48 * FRACUNIT, 96 * FRACUNIT, FRACUNIT, RF_DYNAMIC);
		// Placed at height 20 and 16 units tall, it spans 20 to 36, inside the laser floor's 16 to
		// 40. It must be shootable to be hurt, and 1000 health keeps it alive to the end.
		mobj_t *hurt = PlaceObject(0, 20 * FRACUNIT);
		hurt->flags |= MF_SHOOTABLE;
		hurt->health = 1000;
	}

	// The sectors, their 3D floors and the objects, in 64-bit words.
	static void AddLevel(yrvo::test::Digest &d)
	{
		// Sectors and 3D floors are added in index and list order, objects in the order of their
		// thinkers, so the order counts as well as the values.
		for (std::size_t s = 0; s < numsectors; s++)
		{
			const sector_t &sector = sectors[s];
			d.Record("sector", static_cast<int32_t>(s));
			d.Add64("floorheight", sector.floorheight);
			d.Add64("ceilingheight", sector.ceilingheight);
			d.Add64("lightlevel", sector.lightlevel);
			d.Add64("crumblestate", sector.crumblestate);
			for (const ffloor_t *rover = sector.ffloors; rover; rover = rover->next)
			{
				d.Add64("3D floor alpha", rover->alpha);
				d.Add64("3D floor fofflags", rover->fofflags);
			}
		}
		int32_t n = 0;
		for (const mobj_t *mo : Objects())
		{
			d.Record("object", n++, mo);
			d.Add64("x", mo->x);
			d.Add64("y", mo->y);
			d.Add64("z", mo->z);
			d.Add64("angle", mo->angle);
			d.Add64("health", mo->health);
		}
	}

	ffloor_t *fade = nullptr, *crumble = nullptr, *thwomp = nullptr, *bust = nullptr, *laser = nullptr;
};

// A snapshot of every stream's seed. Comparing two of them shows which streams were used in
// between.
std::array<uint32_t, PRNUMCLASS> Seeds()
{
	std::array<uint32_t, PRNUMCLASS> seeds{};
	for (int c = 0; c < PRNUMCLASS; c++)
		seeds[c] = P_GetRandSeed(static_cast<randclass_t>(c));
	return seeds;
}

// The result is in rising order, so tests can compare it with a plain list.
std::vector<int> ChangedStreams(const std::array<uint32_t, PRNUMCLASS> &before)
{
	std::vector<int> changed;
	const auto after = Seeds();
	for (int c = 0; c < PRNUMCLASS; c++)
		if (after[c] != before[c])
			changed.push_back(c);
	return changed;
}

TEST_F(LevelSpecialsRun, LightsDrawOnlyFromStreamZero)
{
	Build();
	// Taken after Build, so draws made while loading do not count.
	const auto before = Seeds();
	StartLights();
	RunTics(200);
	EXPECT_EQ(ChangedStreams(before), std::vector<int>{0});
}

// Stream 3 draws the hit-lag of the object the damaging floor hurts.
TEST_F(LevelSpecialsRun, EverythingDrawsOnlyFromStreamsZeroThreeAndFour)
{
	Build();
	const auto before = Seeds();
	StartEverything();
	RunTics(150);
	// Tags 4 and 14 name room 3 and control room 7, the bust floor. Shattering it halfway covers
	// tics both with the floor and with its debris.
	const std::array<int32_t, NUM_SCRIPT_ARGS> shatter{4, 14};
	EXPECT_TRUE(P_ShatterFakeFloors(shatter.data()));
	RunTics(150);
	EXPECT_EQ(ChangedStreams(before), (std::vector<int>{0, 3, 4}));
}

TEST_F(LevelSpecialsRun, StateAfterThreeHundredTicsIsFixed)
{
	Build();
	StartEverything();
	yrvo::test::DigestTrace trace;
	// Runs a single tic at a time so that the state after each one enters the digest, not just the
	// final state.
	const auto run = [&](int tics) {
		for (int tic = 0; tic < tics; tic++)
		{
			RunTics(1);
			trace.Tic(AddLevel);
		}
	};
	run(150);
	const std::array<int32_t, NUM_SCRIPT_ARGS> shatter{4, 14};
	P_ShatterFakeFloors(shatter.data());
	run(150);
	EXPECT_FALSE(bust->fofflags & FOF_EXISTS);
	// Besides the sparks of the floor's latest hits on it.
	const std::vector<mobj_t *> left = Objects();
	// The number of sparks left depends on the latest hits, so they are counted apart; exactly one
	// other object must remain.
	const auto sparks = std::count_if(left.begin(), left.end(), [](const mobj_t *mo) { return mo->type == MT_HITLAG; });
	EXPECT_GT(sparks, 0) << "the floor's hits make sparks";
	EXPECT_EQ(left.size() - static_cast<std::size_t>(sparks), 1u)
		<< "the debris is gone (landed pieces enter their death state, S_NULL); the hurt object stays";
	// Control room 6 was built with its floor at 128, so any other height shows that the thwomp
	// has moved.
	EXPECT_NE(sectors[6].floorheight, 128 * FRACUNIT) << "the thwomp is on its way";
	EXPECT_EQ(fade->alpha, 40);
	// The same in every build type and compiler.
	trace.Finish(AddLevel, 0xd1e87cd295b9554full);
}

} // namespace

} // namespace unity_world_level_specials_determinism_test
