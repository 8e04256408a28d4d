// 3D floors: making them in their targets, the control sector's attachments,
// their index in a sector's list, and the appearing and laser thinkers.
#include <gtest/gtest.h>

#include <algorithm>

#include "level_specials_fixture.h"
#include "world/p_floor.h"
#include "world/p_specials.h"

namespace unity_world_fakefloor_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

// No floor is attached here: each test does that itself, so the order of its AddFakeFloor calls
// decides the order of the lists and the numbers in them.
class FakeFloor : public LevelSpecialsTest
{
protected:
	// Rooms 0-2 are targets of tag 5; rooms 3-5 are control rooms whose master
	// lines name tag 5; room 3 is a slab from 32 to 64.
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		RoomSpec target{.tag = 5};
		RoomSpec control{.floor = 32, .ceiling = 64, .special = 100, .args = {5}};
		LoadRooms({target, target, target, control, control, control});
	}
};

TEST_F(FakeFloor, AppearsInItsTargetsListWithPlanesOfItsControlSector)
{
	ffloor_t *rover = AddFakeFloor(0, 3, FOF_EXISTS | FOF_SOLID);
	ASSERT_NE(rover, nullptr);
	// The first floor becomes the head of the target's list, and it keeps links to its target, its
	// control sector and the line that made it.
	EXPECT_EQ(sectors[0].ffloors, rover);
	EXPECT_EQ(rover->target, &sectors[0]);
	EXPECT_EQ(P_FFloorControl(rover), &sectors[3]);
	EXPECT_EQ(rover->master, MasterOf(3));
	EXPECT_EQ(rover->lastdrawn, -1);
	EXPECT_EQ(rover->spawnflags, rover->fofflags);
	// The planes are the control sector's own.
	sectors[3].ceilingheight = 80 * FRACUNIT;
	sectors[3].lightlevel = 99;
	// The floor holds pointers into the control sector, not copies of its heights and light.
	// Raising the ceiling from 64 to 80 therefore shows at once, with no call to update the floor,
	// while the bottom stays at 32.
	EXPECT_EQ(*rover->topheight, 80 * FRACUNIT);
	EXPECT_EQ(*rover->bottomheight, 32 * FRACUNIT);
	EXPECT_EQ(*rover->toplightlevel, 99);
	EXPECT_EQ(rover->t_slope, &sectors[3].c_slope);
	EXPECT_EQ(rover->b_slope, &sectors[3].f_slope);

	// A second one goes after the first, in creation order.
	ffloor_t *second = AddFakeFloor(0, 4, FOF_EXISTS);
	EXPECT_EQ(rover->next, second);
	EXPECT_EQ(second->prev, rover);
}

TEST_F(FakeFloor, RepeatedOrSelfRequestsMakeNoSecondFloor)
{
	ffloor_t *rover = AddFakeFloor(0, 3, FOF_EXISTS);
	// The second request asks for FOF_SOLID too, yet it gets the existing floor back and the
	// attachment count stays at 1.
	EXPECT_EQ(AddFakeFloor(0, 3, FOF_EXISTS | FOF_SOLID), rover) << "the same control sector again";
	EXPECT_EQ(rover->next, nullptr);
	EXPECT_EQ(sectors[3].numattached, 1u);
	EXPECT_EQ(AddFakeFloor(3, 3, FOF_EXISTS), nullptr) << "a master on its own front sector";
	EXPECT_EQ(sectors[3].ffloors, nullptr);
	// An attachment that exists already through another route gives none.
	sectors[0].ffloors = nullptr;
	// Emptying the target's list hides the old floor, but the control sector's attachment list
	// still names sector 0. That list alone is enough to refuse a new floor, and there is no old
	// one to hand back.
	EXPECT_EQ(AddFakeFloor(0, 3, FOF_EXISTS), nullptr);
}

TEST_F(FakeFloor, OpacityAndBlendFromAlphaAndMapBlendMode)
{
	// An alpha of 255 counts as opaque unless a blend mode or FOF_SPLAT asks for translucency; a
	// lower alpha is translucent by itself. Modes 1 to 4 choose a blend style, and an unknown one
	// such as 9 falls back to 0 without changing the opacity.
	struct Case
	{
		int32_t alpha;
		uint8_t blendmode;
		uint32_t flags;
		bool translucent;
		uint8_t blend;
	} cases[] = {
		{255, 0, FOF_EXISTS, false, 0},
		{255, 1, FOF_EXISTS, true, AST_ADD},
		{255, 0, FOF_EXISTS | FOF_SPLAT, true, 0},
		{128, 0, FOF_EXISTS, true, 0},
		{128, 2, FOF_EXISTS, true, AST_SUBTRACT},
		{0, 3, FOF_EXISTS, true, AST_REVERSESUBTRACT},
		{200, 4, FOF_EXISTS, true, AST_MODULATE},
		{200, 9, FOF_EXISTS, true, 0},
	};
	for (const Case &c : cases)
	{
		// Both sides of the link are dropped before each row. Clearing just the target's list
		// would make AddFakeFloor return null, as the control sector would still count sector 0 as
		// attached.
		sectors[0].ffloors = nullptr;
		sectors[3].numattached = 0;
		ffloor_t *rover = AddFakeFloor(0, 3, c.flags, c.alpha, c.blendmode);
		ASSERT_NE(rover, nullptr);
		SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " blend mode " << int(c.blendmode));
		EXPECT_EQ((rover->fofflags & FOF_TRANSLUCENT) != 0, c.translucent);
		// The spawn flags take the translucency bit as well, so the state at creation can still be
		// told after a special has changed the current flags.
		EXPECT_EQ((rover->spawnflags & FOF_TRANSLUCENT) != 0, c.translucent);
		EXPECT_EQ(rover->blend, c.blend);
		EXPECT_EQ(rover->alpha, c.alpha);
		EXPECT_EQ(rover->spawnalpha, c.alpha) << "255 is kept as it is, never turned into 256";
	}
}

TEST_F(FakeFloor, AttachmentListsGrowAndRememberSolidity)
{
	AddFakeFloor(0, 3, FOF_EXISTS | FOF_BLOCKPLAYER);
	AddFakeFloor(1, 3, FOF_EXISTS);
	AddFakeFloor(2, 3, FOF_EXISTS | FOF_SOLID | FOF_QUICKSAND);
	// The two arrays run in parallel, one entry per attachment: the target's sector number and the
	// solid bits its floor was made with. FOF_QUICKSAND is left out of the third entry. Capacity
	// grows ahead of the count, here 4 for 3.
	sector_t &control = sectors[3];
	ASSERT_EQ(control.numattached, 3u);
	EXPECT_EQ(control.maxattached, 4u);
	EXPECT_EQ(control.attached[0], 0u);
	EXPECT_EQ(control.attached[2], 2u);
	EXPECT_EQ(control.attachedsolid[0], int32_t(FOF_BLOCKPLAYER));
	EXPECT_EQ(control.attachedsolid[1], 0);
	EXPECT_EQ(control.attachedsolid[2], int32_t(FOF_SOLID));

	// Both arrays are level memory: the next level starts without them.
	static std::vector<void *> levelblocks;
	// The vector is static so that the lambda can reach it without a capture, and it must be
	// cleared because a static keeps its contents if the test runs again.
	levelblocks.clear();
	Z_IterateTags(ZT_LEVEL, ZT_LEVEL, [](void *block) {
		levelblocks.push_back(block);
		return false;
	});
	EXPECT_NE(std::find(levelblocks.begin(), levelblocks.end(), control.attached), levelblocks.end());
	EXPECT_NE(std::find(levelblocks.begin(), levelblocks.end(), control.attachedsolid), levelblocks.end());
}

TEST_F(FakeFloor, InvertedControlSectorIsReportedAndRepaired)
{
	// The control room's ceiling stays at 64, so a floor at 90 turns the slab upside down. The
	// repair exchanges the two, giving a top of 90 and a bottom of 64, and the floor is still
	// made.
	sectors[3].floorheight = 90 * FRACUNIT;
	testing::internal::CaptureStderr();
	ffloor_t *rover = AddFakeFloor(0, 3, FOF_EXISTS);
	const std::string text = testing::internal::GetCapturedStderr();
	EXPECT_NE(text.find("A FOF tagged 5 has a top height below its bottom."), std::string::npos) << text;
	EXPECT_EQ(*rover->topheight, 90 * FRACUNIT);
	EXPECT_EQ(*rover->bottomheight, 64 * FRACUNIT);
}

TEST_F(FakeFloor, IdsRoundTrip)
{
	ffloor_t *rovers[3] = {AddFakeFloor(1, 3, FOF_EXISTS), AddFakeFloor(1, 4, FOF_EXISTS),
		AddFakeFloor(1, 5, FOF_EXISTS)};
	for (uint16_t i = 0; i < 3; i++)
	{
		// A floor's id is its position in its target's list, so it depends on the order of
		// creation and has a meaning only together with that sector.
		EXPECT_EQ(P_GetFFloorID(rovers[i]), i);
		EXPECT_EQ(P_GetFFloorByID(&sectors[1], P_GetFFloorID(rovers[i])), rovers[i]);
	}
	// Position 3 is one past the last floor and room 0 has none at all; both give null. In the
	// other direction a null floor gives 0xFFFF, which cannot be mistaken for the first position,
	// 0.
	EXPECT_EQ(P_GetFFloorByID(&sectors[1], 3), nullptr);
	EXPECT_EQ(P_GetFFloorByID(&sectors[0], 0), nullptr);
	EXPECT_EQ(P_GetFFloorID(nullptr), 0xFFFF);
}

TEST_F(FakeFloor, FlagsRaiseCheckFlagsAndStartTheirThinkers)
{
	// The check flags are global and are raised by the first floor that needs them, so the one for
	// item blocks must still be down until the next floor is added.
	AddFakeFloor(0, 3, FOF_EXISTS | FOF_QUICKSAND | FOF_BUSTUP | FOF_CRUMBLE);
	EXPECT_TRUE(CheckForQuicksand);
	EXPECT_TRUE(CheckForBustableBlocks);
	EXPECT_FALSE(CheckForMarioBlocks);
	EXPECT_EQ(sectors[3].crumblestate, CRUMBLE_READY);

	AddFakeFloor(0, 4, FOF_EXISTS | FOF_MARIO | FOF_GOOWATER);
	EXPECT_TRUE(CheckForMarioBlocks);
	EXPECT_TRUE(ThinkersOf<T_MarioBlockChecker>().empty()) << "a block marked empty gets no item checker";
	// Attached to room 1 because room 0 already has a floor from control sector 4 and a repeat
	// would make nothing. The checker belongs to the control sector, not to the target.
	AddFakeFloor(1, 4, FOF_EXISTS | FOF_MARIO);
	ASSERT_EQ(ThinkersOf<T_MarioBlockChecker>().size(), 1u);
	EXPECT_EQ(ThinkersOf<T_MarioBlockChecker>()[0]->sector, &sectors[4]);

	AddFakeFloor(0, 5, FOF_EXISTS | FOF_FLOATBOB);
	EXPECT_TRUE(CheckForFloatBob);
	const auto floaters = ThinkersOf<T_FloatSector>();
	ASSERT_EQ(floaters.size(), 1u);
	EXPECT_EQ(floaters[0]->tag, 5);
	EXPECT_EQ(floaters[0]->sector, &sectors[5]);
	EXPECT_EQ(floaters[0]->sourceline, MasterOf(5));
}

TEST_F(FakeFloor, FrictionAndPushersOfTheControlSectorAreCopiedIntoTargets)
{
	// Two friction thinkers exist, but only the one acting on sector 3 should be copied. The copy
	// is added last, so it is found at index 2 of three.
	auto *friction = P_NewLevelThinker<T_Friction>();
	friction->friction = 0xE000;
	friction->movefactor = 0x12000;
	friction->affectee = 3;
	friction->referrer = -1;
	auto *elsewhere = P_NewLevelThinker<T_Friction>();
	elsewhere->affectee = 4;
	auto *pusher = P_NewLevelThinker<T_Pusher>();
	pusher->type = 1;
	pusher->x_mag = 3 * FRACUNIT;
	pusher->y_mag = -FRACUNIT;
	pusher->z_mag = 7;
	pusher->exclusive = 1;
	pusher->slider = 1;
	pusher->affectee = 3;

	AddFakeFloor(1, 3, FOF_EXISTS);
	const auto frictions = ThinkersOf<T_Friction>();
	ASSERT_EQ(frictions.size(), 3u);
	const friction_t *copy = frictions[2];
	EXPECT_EQ(copy->friction, 0xE000);
	EXPECT_EQ(copy->movefactor, 0x12000);
	// The copy acts on the target, and referrer keeps the control sector it came from. The rover
	// flag tells it apart from friction belonging to the sector itself.
	EXPECT_EQ(copy->affectee, 1);
	EXPECT_EQ(copy->referrer, 3);
	EXPECT_TRUE(copy->roverfriction);
	const auto pushers = ThinkersOf<T_Pusher>();
	ASSERT_EQ(pushers.size(), 2u);
	const pusher_t *pcopy = pushers[1];
	EXPECT_EQ(pcopy->type, 1);
	EXPECT_EQ(pcopy->x_mag, 3 * FRACUNIT);
	EXPECT_EQ(pcopy->y_mag, -FRACUNIT);
	EXPECT_EQ(pcopy->z_mag, 7);
	EXPECT_EQ(pcopy->exclusive, 1);
	EXPECT_EQ(pcopy->slider, 1);
	EXPECT_EQ(pcopy->affectee, 1);
	EXPECT_EQ(pcopy->referrer, 3);
	EXPECT_TRUE(pcopy->roverpusher);
	EXPECT_TRUE(sectors[3].specialflags & SSF_WINDCURRENT);

	// With per-sector lists only the listed thinkers are copied.
	std::vector<secthinkerlist_t> lists(numsectors);
	// The lists are indexed by sector number, and the entry for sector 3 names the friction
	// thinker alone. The pusher also acts on sector 3 but is not listed, so the pusher count stays
	// at 2 while friction goes from 3 to 4.
	thinker_t *listed[] = {&friction->thinker};
	lists[3] = {1, listed};
	P_AddFakeFloor(&sectors[2], &sectors[3], MasterOf(3), 255, 0, FOF_EXISTS, lists.data());
	EXPECT_EQ(ThinkersOf<T_Friction>().size(), 4u);
	EXPECT_EQ(ThinkersOf<T_Pusher>().size(), 2u);
}

TEST_F(FakeFloor, DisappearingFloorKeepsItsOffsetBeforeItFirstReturns)
{
	ffloor_t *rover = AddFakeFloor(0, 3, FOF_EXISTS | FOF_SOLID);
	auto *timer = P_NewLevelThinker<T_Disappear>();
	timer->appeartime = 10;
	timer->disappeartime = 20;
	timer->offset = 35;
	// A timer of 1 runs out on the first tic, and exists must agree with the floor, which was made
	// with FOF_EXISTS.
	timer->timer = 1;
	timer->exists = 1;
	timer->affectee = 4 * 3;
	timer->sourceline = 4 * 3;

	std::vector<int> changes;
	bool exists = true;
	// Each change of the flag is noted with its tic. Gone at 1, the floor waits 20 + 35 = 55 tics
	// and is back at 56, then stays for 10 and goes at 66. The run ends before another 20 tics
	// have passed.
	for (int tic = 1; tic <= 80; tic++)
	{
		RunTics(1);
		const bool now = rover->fofflags & FOF_EXISTS;
		if (now != exists)
			changes.push_back(tic);
		exists = now;
	}
	// Gone on the first tic, back after 35 + 20 tics away, gone again 10 tics later.
	EXPECT_EQ(changes, (std::vector<int>{1, 56, 66}));
	EXPECT_EQ(sectors[0].moved, 1);
}

TEST_F(FakeFloor, LaserHurtsOnlyWhatIsStrictlyInsideItsSlab)
{
	AddFakeFloor(0, 3, FOF_EXISTS);
	auto *laser = P_NewLevelThinker<T_LaserFlash>();
	laser->tag = 5;
	laser->sourceline = MasterOf(3);
	laser->nobosses = 1;

	// The placed objects are 16 units tall and the slab spans 32 to 64. At 16 the head is exactly
	// at 32 and escapes, while at 17 it reaches 33 and is hurt. Feet at 64 escape in the same way.
	struct Case
	{
		fixed16_t z;
		uint32_t flags;
		bool hurt;
	} cases[] = {
		{64 * FRACUNIT, MF_SHOOTABLE, false}, // standing on its top
		{63 * FRACUNIT, MF_SHOOTABLE, true},
		{16 * FRACUNIT, MF_SHOOTABLE, false}, // its head touches the bottom
		{17 * FRACUNIT, MF_SHOOTABLE, true},
		{40 * FRACUNIT, 0, false}, // not shootable
		{40 * FRACUNIT, MF_SHOOTABLE | MF_BOSS, false},
	};
	// All objects are placed before the single tic, so each is tested once and a hit costs exactly
	// one point, from 5 to 4.
	std::vector<mobj_t *> objects;
	for (const Case &c : cases)
	{
		mobj_t *mo = PlaceObject(0, c.z);
		mo->flags = c.flags;
		mo->health = 5;
		objects.push_back(mo);
	}
	RunTics(1);
	for (std::size_t i = 0; i < objects.size(); i++)
		EXPECT_EQ(objects[i]->health, cases[i].hurt ? 4 : 5) << "case " << i;

	// Its opacity alternates every two tics.
	std::vector<int32_t> alphas;
	for (int t = 0; t < 4; t++)
	{
		RunTics(1);
		alphas.push_back(sectors[0].ffloors->alpha);
	}
	// The tic that hurt the objects was the first, so these are tics two to five and the pattern
	// starts in the middle of a pair.
	EXPECT_EQ(alphas, (std::vector<int32_t>{144, 176, 176, 144}));
	// The sound comes from the middle of the slab, (32 + 64) / 2 = 48.
	EXPECT_EQ(sectors[0].soundorg.z, 48 * FRACUNIT);
}

} // namespace

} // namespace unity_world_fakefloor_test
