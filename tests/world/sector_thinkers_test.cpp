// Sector thinkers on 3D floors: crumbling and shattering, item blocks,
// thwomps, rising platforms, the camera scanner and plane displacement.
#include <gtest/gtest.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "level_specials_fixture.h"
#include "sound_notes.h"
#include "support/engine_states.h"

namespace unity_world_sector_thinkers_test
{

namespace
{

using yrvo::fixtures::RoomSpec;

// The slab tests share this layout. LoadRooms puts the rooms into the sector array in order, so
// sectors[0] is the target and sectors[1] the control sector.
class SectorThinkers : public LevelSpecialsTest
{
protected:
	// Room 0 is the target (tag 5); room 1 the control room of a slab from
	// 32 to 64 with tag 9; room 2 may hold the debris settings line (tag 9).
	void Load(RoomSpec settings = {}, RoomSpec target = RoomSpec{.tag = 5, .ceiling = 256})
	{
		// The special's first argument, 5, is the tag of the target room. The slab is 32 thick,
		// which the debris counts and the crumble heights below rely on.
		LoadRooms({target, RoomSpec{.tag = 9, .floor = 32, .ceiling = 64, .special = 170, .args = {5}}, settings});
	}
	// Looks the sector up at each call, so it still refers to the current level after a test calls
	// Restart and Load again in a loop.
	static sector_t &Control() { return sectors[1]; }
};

TEST_F(SectorThinkers, CrumbleStartsOnceAndReturnsOnlyWhenAsked)
{
	// Each pass starts from a restarted level, because the first pass leaves a used crumbler
	// behind and the second ends with a slab that stays down.
	for (const bool crumblereturn : {true, false})
	{
		SCOPED_TRACE(crumblereturn);
		Restart();
		Load();
		ffloor_t *rover = AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID | FOF_CRUMBLE);
		ASSERT_EQ(Control().crumblestate, CRUMBLE_READY);
		EXPECT_TRUE(EV_StartCrumble(&Control(), rover, false, nullptr, 255, crumblereturn));
		EXPECT_FALSE(EV_StartCrumble(&Control(), rover, false, nullptr, 255, crumblereturn)) << "stepped on twice";
		EXPECT_EQ(Control().crumblestate, CRUMBLE_ACTIVATED);
		const auto objects = Objects();
		ASSERT_EQ(objects.size(), 1u);
		EXPECT_EQ(objects[0]->type, MT_CRUMBLEOBJ);
		// The helper object sits at the slab's top, 64, not at its floor of 32.
		EXPECT_EQ(objects[0]->z, 64 * FRACUNIT);

		RunTics(34);
		EXPECT_EQ(Control().floorheight, 32 * FRACUNIT) << "35 tics of waiting";
		RunTics(1);
		EXPECT_LT(Control().floorheight, 32 * FRACUNIT);
		EXPECT_EQ(Control().crumblestate, CRUMBLE_FALL);
		// 34 + 1 + 525 makes 560 tics, the length of the timer. The slab is still down on that
		// tic, and the reset comes on the next one, 561.
		RunTics(525);
		EXPECT_LT(Control().floorheight, 32 * FRACUNIT) << "the tic the timer ends";
		RunTics(1);
		if (crumblereturn)
		{
			EXPECT_EQ(Control().floorheight, 32 * FRACUNIT);
			EXPECT_EQ(Control().ceilingheight, 64 * FRACUNIT);
			EXPECT_EQ(Control().crumblestate, CRUMBLE_READY);
			// An empty floordata slot means that the thinker has let go of the sector, so another
			// floor mover could take it.
			EXPECT_EQ(Control().floordata, nullptr);
		}
		else
		{
			RunTics(100);
			EXPECT_LT(Control().floorheight, 32 * FRACUNIT) << "never restored";
			// Without a return the slot stays taken even 100 tics past the end of the timer.
			EXPECT_NE(Control().floordata, nullptr);
		}
	}
}

// With the floating flag set the control floor must hold still for the whole timer, so the alpha
// of the slab is the visible sign of its progress.
TEST_F(SectorThinkers, FloatingCrumblerDoesNotFallButBlinksAtTheEnd)
{
	Load();
	ffloor_t *rover = AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID | FOF_CRUMBLE);
	// The flag is added after the floor is created and before the crumble starts. The third
	// argument of EV_StartCrumble is true here, unlike in the test above.
	rover->fofflags |= FOF_FLOATBOB;
	ASSERT_TRUE(EV_StartCrumble(&Control(), rover, true, nullptr, 255, true));
	int firstblink = 0;
	int blinks = 0;
	// Stops at 559, one tic short of the timer's 560, so that the final reset of the alpha is not
	// counted as a blink.
	for (int tic = 1; tic <= 559; tic++)
	{
		const int32_t before = rover->alpha;
		RunTics(1);
		if (rover->alpha != before)
		{
			blinks++;
			if (!firstblink)
				firstblink = tic;
		}
		ASSERT_EQ(Control().floorheight, 32 * FRACUNIT) << tic;
	}
	// 560 - 337 = 223, so the first change of alpha comes on tic 337 counted from the start.
	EXPECT_EQ(firstblink, 337) << "223 tics before the end of the timer";
	// More often toward the end: every 28th tic at first, every tic at last.
	EXPECT_EQ(blinks, 33);
	// Tic 560 ends the timer: the alpha goes back to full and the translucent flag is cleared,
	// whatever phase the blinking was in.
	RunTics(1);
	EXPECT_EQ(rover->alpha, 255);
	EXPECT_FALSE(rover->fofflags & FOF_TRANSLUCENT);
}

TEST_F(SectorThinkers, ShatteringUsesItsSettingsLine)
{
	// The first argument is the debris spacing and the second the fuse. A spacing of 0 gives the
	// default of 32 and a fuse of 0 the default of 105, while a fuse of -1 leaves the debris with
	// none.
	struct Case
	{
		std::vector<int> args; // of the settings line; empty: none
		std::size_t debris;
		int32_t fuse;
		std::string type = "";
	} cases[] = {
		{{}, 16, 105}, {{0, -1}, 16, 0}, {{-8, 0}, 16, 105}, // a negative spacing is the default, not an endless loop
		{{40000, 0}, 16, 105},                               // so is one too wide for fixed point
		{{32, 7}, 16, 7}, {{16, 3}, 64 * 2, 3}, {{32, 0}, 16, 105, "99999"}, // no such object type: the rocks
	};
	// Halving the spacing from 32 to 16 turns 4 by 4 pieces into 8 by 8, and the slab, 32 thick,
	// then holds two layers: 64 * 2 = 128 pieces. For 40000, the limit is that 16.16 fixed point
	// ends just below 32768.
	for (const Case &c : cases)
	{
		Restart();
		RoomSpec settings;
		if (!c.args.empty())
			settings = RoomSpec{.special = 14, .args = c.args, .stringarg0 = c.type, .linetag = 9};
		// The settings line is found through its tag 9, the same as the control sector's. With an
		// empty case room 2 carries no such line and the defaults apply.
		Load(settings);
		ffloor_t *rover = AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID);
		// Taken before the shattering and compared afterwards: a draw from stream 0 would move
		// this seed.
		const uint32_t lights = P_GetRandSeed(0);
		EV_CrumbleChain(nullptr, rover);
		const auto debris = Objects();
		SCOPED_TRACE(c.args.empty() ? -1 : c.args[0]);
		EXPECT_EQ(debris.size(), c.debris);
		for (const mobj_t *mo : debris)
		{
			EXPECT_EQ(mo->type, MT_ROCKCRUMBLE1);
			EXPECT_EQ(mo->fuse, c.fuse);
			EXPECT_EQ(mo->angle % ANG10, 0u);
		}
		// The floor itself only loses its exists flag; the rover stays valid and can still be
		// read.
		EXPECT_FALSE(rover->fofflags & FOF_EXISTS);
		EXPECT_EQ(P_GetRandSeed(0), lights) << "debris draws from stream 4 only";
	}
}

TEST_F(SectorThinkers, LaunchedDebrisFliesOutAndUp)
{
	// Spacing and fuse are left at 0 for their defaults; the third argument, 1, is what launches
	// the debris.
	Load(RoomSpec{.special = 14, .args = {0, 0, 1}, .linetag = 9});
	EV_CrumbleChain(&sectors[0], AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID));
	for (const mobj_t *mo : Objects())
	{
		EXPECT_GT(mo->momz, 0);
		EXPECT_TRUE(mo->momx != 0 || mo->momy != 0);
	}
}

// The puncher waits at height 40, below the block's underside at 64, and is linked to player 0 in
// both directions so that a collected item can be credited to that player.
class ItemBlock : public LevelSpecialsTest
{
protected:
	// Room 0 is the target; room 1 the block from 64 to 96, whose items stand in it.
	void SetUp() override
	{
		// The base fixture has to be set up before rooms are loaded, and the rover needs the
		// loaded sectors.
		LevelSpecialsTest::SetUp();
		LoadRooms(
			{RoomSpec{.tag = 5, .ceiling = 256}, RoomSpec{.floor = 64, .ceiling = 96, .special = 250, .args = {5}}});
		rover = AddFakeFloor(0, 1, FOF_EXISTS | FOF_MARIO);
		yrvo::test::JoinPlayer(0);
		puncher = PlaceObject(0, 40 * FRACUNIT, MT_PLAYER);
		puncher->player = &players[0];
		players[0].mo = puncher;
	}
	ffloor_t *rover = nullptr;
	mobj_t *puncher = nullptr;
};

// The block is created without the solid flag, so finding it set shows that a hit changes the flag
// even when there is no item to release and no thinker starts.
TEST_F(ItemBlock, EmptyBlockDoesNotMove)
{
	EV_MarioBlock(rover, &sectors[0], puncher);
	EXPECT_EQ(sectors[1].ceilingdata, nullptr);
	EXPECT_TRUE(ThinkersOf<T_MarioBlock>().empty());
	EXPECT_EQ(rover->fofflags & FOF_SOLID, FOF_SOLID) << "hitting it makes it solid for good";
}

TEST_F(ItemBlock, RingBlockBumpsUpAndBackAndTheRingIsCollected)
{
	mobj_t *ring = PlaceObject(1, 64 * FRACUNIT, MT_RING);
	ring->health = 1;
	// Items are looked up in the control sector's list of touching objects, so an item belongs to
	// the block by standing in room 1.
	EXPECT_EQ(SearchMarioNode(sectors[1].touching_thinglist), ring);
	EV_MarioBlock(rover, &sectors[0], puncher);
	EXPECT_EQ(ring->extravalue1, 1) << "taken: it flies to the puncher";
	EXPECT_EQ(ring->target, puncher);
	EXPECT_EQ(players[0].pickuprings, 1);
	fixed16_t highest = 0;
	// The peak lies in the middle of the bump, so the height is sampled after each tic. The top
	// goes from 96 to 128 and is back within 16 tics.
	for (int t = 0; t < 16; t++)
	{
		RunTics(1);
		highest = std::max(highest, sectors[1].ceilingheight);
	}
	EXPECT_EQ(highest, 128 * FRACUNIT);
	EXPECT_EQ(sectors[1].ceilingheight, 96 * FRACUNIT);
	EXPECT_EQ(sectors[1].floorheight, 64 * FRACUNIT);
	EXPECT_EQ(sectors[1].ceilingdata, nullptr);
	EXPECT_TRUE(ThinkersOf<T_MarioBlock>().empty());
}

TEST_F(ItemBlock, ShootableItemIsHurtAndMovedOntoTheBlock)
{
	mobj_t *item = PlaceObject(1, 64 * FRACUNIT, 100);
	item->flags |= MF_SHOOTABLE;
	item->health = 3;
	mobj_t *filler = PlaceObject(1, 64 * FRACUNIT, MT_THOK);
	// One unit to the left puts the filler ahead of the item if position alone decided. It must be
	// passed over by its type.
	filler->x -= FRACUNIT; // further left, but never an item
	EV_MarioBlock(rover, &sectors[0], puncher);
	EXPECT_EQ(item->health, 2);
	// Moved from the control room to the middle of the target sector, at the block's resting top
	// of 96. No tic has run yet, so position and momentum are exactly as EV_MarioBlock set them.
	EXPECT_EQ(item->x, sectors[0].soundorg.x);
	EXPECT_EQ(item->z, 96 * FRACUNIT);
	EXPECT_EQ(item->momz, 6 * FRACUNIT);
}

// The thwomp hangs from 128 to 160 over a target floor at 0, so it has 128 units to fall. Each
// test spawns its own thinker with different settings.
class Thwomp : public LevelSpecialsTest
{
protected:
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		LoadRooms(
			{RoomSpec{.tag = 5, .ceiling = 256}, RoomSpec{.floor = 128, .ceiling = 160, .special = 251, .args = {5}}});
		AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID);
	}
};

TEST_F(Thwomp, WaitsForTheRaceAndItsInitialDelay)
{
	// Falls at 8 units a tic and rises at 2, looks for targets with tag 5 and has an initial delay
	// of 10 tics.
	P_SpawnThwomp(MasterOf(1), &sectors[1], 8 * FRACUNIT, 2 * FRACUNIT, 5, 0, 10);
	RunTics(50);
	EXPECT_EQ(sectors[1].floorheight, 128 * FRACUNIT) << "thwomps wait until the race starts";
	// The 50 tics before this do not use up the delay: all ten tics of it are still waited out
	// once thwomps are active.
	thwompsactive = true;
	RunTics(10);
	EXPECT_EQ(sectors[1].floorheight, 128 * FRACUNIT) << "ten tics of initial delay, then armed";
	RunTics(1);
	EXPECT_EQ(sectors[1].floorheight, 120 * FRACUNIT);
	// 128 / 8 = 16 tics of falling, of which one has run already.
	RunTics(15);
	EXPECT_EQ(sectors[1].floorheight, 0) << "landed on the target's floor";
	RunTics(35);
	EXPECT_EQ(sectors[1].floorheight, 0) << "resting";
	// At 2 units a tic the way back up takes 128 / 2 = 64 of these 65 tics.
	RunTics(65);
	EXPECT_EQ(sectors[1].floorheight, 128 * FRACUNIT) << "risen again";
}

// No room carries tag 99. The delay is 0 and thwomps are active, so only the lack of a target can
// hold it in place.
TEST_F(Thwomp, WithoutTargetNeverMoves)
{
	P_SpawnThwomp(MasterOf(1), &sectors[1], 8 * FRACUNIT, 2 * FRACUNIT, 99, 0, 0);
	thwompsactive = true;
	RunTics(100);
	EXPECT_EQ(sectors[1].floorheight, 128 * FRACUNIT);
	EXPECT_EQ(sectors[1].ceilingheight, 160 * FRACUNIT);
}

TEST_F(SectorThinkers, DynamicPlatformShakesTenTicsWhenSteppedOn)
{
	Load();
	AddFakeFloor(0, 1, FOF_EXISTS | FOF_SOLID);
	// The slab's top starts at 64, the upper of the two heights, and with the reverse flag it
	// rests there until somebody stands on it.
	risingplatform_t *raise = P_SpawnRisingPlatform(5, &Control(), 48 * FRACUNIT, 64 * FRACUNIT, FRACUNIT,
		RF_REVERSE | RF_DYNAMIC);
	RunTics(5);
	EXPECT_EQ(raise->shaketimer, 0) << "nobody on it";
	EXPECT_EQ(Control().ceilingheight, 64 * FRACUNIT);

	yrvo::test::JoinPlayer(0);
	mobj_t *mo = PlaceObject(0, 64 * FRACUNIT, MT_PLAYER);
	mo->player = &players[0];
	players[0].mo = mo;
	// The extra speed drops by one unit a tic from 4 to 0, then stays at minus one half for five
	// tics: 10 - 2.5 leaves 7.5 units over the whole shake.
	const fixed16_t extra[] = {4 * FRACUNIT, 3 * FRACUNIT, 2 * FRACUNIT, FRACUNIT, 0, -FRACUNIT / 2, -FRACUNIT / 2,
		-FRACUNIT / 2, -FRACUNIT / 2, -FRACUNIT / 2};
	for (int t = 0; t < 10; t++)
	{
		RunTics(1);
		EXPECT_EQ(raise->shaketimer, t + 1);
		EXPECT_EQ(raise->extraspeed, extra[t]) << t;
	}
	EXPECT_LT(Control().ceilingheight, 64 * FRACUNIT) << "it sinks under the player";
}

// The control sector's floor gives the camera height (32), its ceiling the distance (64), and the
// last argument of the spawn call the angle (90).
TEST_F(SectorThinkers, CameraScannerSetsTheViewAndRestoresIt)
{
	Load();
	P_SpawnCameraScanner(&Control(), &sectors[0], 90);
	yrvo::test::JoinPlayer(0);
	yrvo::test::UseDisplayPlayer(0, 0);
	r_splitscreen = 0;
	mobj_t *mo = PlaceObject(0, 0, MT_PLAYER);
	players[0].mo = mo;
	// A variable that already has a string was registered earlier in the same process and must not
	// be registered again.
	for (consvar_t *var : {&cv_cam_dist[0], &cv_cam_height[0], &cv_cam_rotate[0]})
		if (!var->string)
			CV_RegisterVar(var);
	// These values all differ from the scanner's, so the later checks can tell a restored setting
	// from a leftover one. The half in 95.5 shows that the fraction survives too.
	CV_Set(&cv_cam_dist[0], "190");
	CV_Set(&cv_cam_height[0], "95.5");
	CV_Set(&cv_cam_rotate[0], "0");

	RunTics(1);
	EXPECT_EQ(cv_cam_height[0].value, 32 * FRACUNIT);
	EXPECT_EQ(cv_cam_dist[0].value, 64 * FRACUNIT);
	EXPECT_EQ(cv_cam_rotate[0].value, 90);
	// Staying inside for more tics must not save the scanner's own values over the player's; the
	// restore below would then bring back 64 instead of 190.
	RunTics(3);
	EXPECT_EQ(cv_cam_dist[0].value, 64 * FRACUNIT);

	// Rooms lie 160 units apart, so this is a spot inside room 2, outside the scanned sector.
	P_SetOrigin(mo, 2 * 160 * FRACUNIT + 64 * FRACUNIT, 64 * FRACUNIT, 0);
	RunTics(1);
	EXPECT_EQ(cv_cam_dist[0].value, 190 * FRACUNIT);
	EXPECT_EQ(cv_cam_height[0].value, 95 * FRACUNIT + FRACUNIT / 2);
	EXPECT_EQ(cv_cam_rotate[0].value, 0);
	players[0].mo = nullptr;
	// The settings outlive the engine's reset: later tests start from the defaults.
	for (consvar_t *var : {&cv_cam_dist[0], &cv_cam_height[0], &cv_cam_rotate[0]})
		CV_Set(var, var->defaultvalue);
}

TEST_F(SectorThinkers, PlaneDisplacementFollowsTheControlFloor)
{
	LoadRooms({RoomSpec{.tag = 5}, RoomSpec{.special = 65, .args = {5, 2, -512}}});
	P_SpawnPlaneDisplacement(MasterOf(1));
	// Changed only after the spawn, so the thinker sees a move of 10 from the height it started
	// with.
	sectors[1].floorheight = 10 * FRACUNIT;
	RunTics(1);
	// args[2] of -512: twice the move, the other way.
	EXPECT_EQ(sectors[0].floorheight, -20 * FRACUNIT);
	// A factor of -512 / 256 = -2 turns the move of 10 into -20, and the ceiling goes along with
	// the floor, from 128 to 108.
	EXPECT_EQ(sectors[0].ceilingheight, 108 * FRACUNIT);
	// The move is measured from the previous tic. Measured from the spawn height, it would be
	// applied again here.
	RunTics(1);
	EXPECT_EQ(sectors[0].floorheight, -20 * FRACUNIT) << "nothing moves while the control stands";
}

} // namespace

namespace
{

using yrvo::fixtures::RoomSpec;

// The float is 20 thick and starts wholly under water, so it has to rise by itself to reach its
// resting place.
class WaterFloat : public LevelSpecialsTest
{
protected:
	// Room 0 holds water from 0 to 100 (room 1) and a float from 40 to 60 (room 2).
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		LoadRooms(
			{RoomSpec{.tag = 5, .ceiling = 256}, RoomSpec{.floor = 0, .ceiling = 100, .special = 120, .args = {5}},
				RoomSpec{.floor = 40, .ceiling = 60, .special = 160, .args = {5}}});
		AddFakeFloor(0, 1, FOF_EXISTS | FOF_SWIMMABLE | FOF_RENDERALL);
		AddFakeFloor(0, 2, FOF_EXISTS | FOF_SOLID | FOF_RENDERALL | FOF_FLOATBOB);
	}
};

TEST_F(WaterFloat, FloatRisesToTheSurfaceBobsAndSettles)
{
	RunTics(1);
	ASSERT_EQ(ThinkersOf<T_BounceCheese>().size(), 1u) << "under water: a bounce starts";
	// The ceilingdata slot marks the sector as busy while the bounce runs, and it must be empty
	// again once the float rests.
	EXPECT_EQ(sectors[2].ceilingdata, &ThinkersOf<T_BounceCheese>()[0]->thinker);
	fixed16_t highest = INT32_MIN;
	int tics = 0;
	// The cap turns a bounce that never settles into a failed check instead of a hang.
	while (!ThinkersOf<T_BounceCheese>().empty() && tics < 2000)
	{
		RunTics(1);
		tics++;
		highest = std::max(highest, sectors[2].ceilingheight);
	}
	EXPECT_LT(tics, 2000);
	EXPECT_GT(highest, 110 * FRACUNIT) << "it overshoots the surface";
	// 100 + 20 / 2 = 110 for the top, which puts the bottom at 90.
	EXPECT_EQ(sectors[2].ceilingheight, 110 * FRACUNIT) << "half its thickness above the water";
	EXPECT_EQ(sectors[2].floorheight, 90 * FRACUNIT);
	EXPECT_EQ(sectors[2].ceilingdata, nullptr);
	// At rest on the water nothing starts again.
	RunTics(10);
	EXPECT_TRUE(ThinkersOf<T_BounceCheese>().empty());
}

TEST_F(WaterFloat, PlayerLandingSetsItBouncing)
{
	// Written directly to the resting heights, so that only the landing can start a bounce.
	sectors[2].floorheight = 90 * FRACUNIT;
	sectors[2].ceilingheight = 110 * FRACUNIT;
	EV_BounceSector(&sectors[2], 8 * FRACUNIT, MasterOf(2));
	const auto bouncers = ThinkersOf<T_BounceCheese>();
	ASSERT_EQ(bouncers.size(), 1u);
	// The bouncer takes half the landing speed: 8 becomes 4.
	EXPECT_EQ(bouncers[0]->momz, 4 * FRACUNIT);
	EV_BounceSector(&sectors[2], 8 * FRACUNIT, MasterOf(2));
	EXPECT_EQ(ThinkersOf<T_BounceCheese>().size(), 1u) << "the slot is taken";
	RunTics(1);
	EXPECT_LT(sectors[2].ceilingheight, 110 * FRACUNIT) << "pushed under";
}

class TriggerThinkers : public LevelSpecialsTest
{
protected:
	// Room 0 is the arena (tag 5); the trigger line is room 1's first line,
	// and the room's other lines are the executors it runs: the arena's light
	// up by 10, a point for the activating player, and sound 20 from the
	// sector that called. Trigger lines run on binary-format maps only.
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		yrvo::fixtures::RoomMap map = yrvo::fixtures::SpecialRooms(
			{RoomSpec{.tag = 5}, RoomSpec{.special = 313, .args = {5}, .linetag = 7}, RoomSpec{}});
		const std::vector<std::pair<std::size_t, TextmapWriter::Fields>> executors = {
			{5, {{"special", "467"}, {"arg0", "5"}, {"arg1", "10"}, {"arg3", "1"}}},
			{6, {{"special", "427"}, {"arg0", "1"}}},
			{7, {{"special", "414"}, {"arg1", "1"}, {"stringarg0", TextmapWriter::Quote("20")}}},
		};
		for (const auto &[line, fields] : executors)
			for (const auto &[key, value] : fields)
				map.text.Set("linedef", line, key, value);
		LoadMap(map);
		// The map is loaded from text, so the flag can only be cleared after loading, before any
		// trigger runs.
		udmf = false;
		CallTrace_Start();
		yrvo::test::RecordSounds();
	}
	void TearDown() override
	{
		CallTrace_Stop();
		LevelSpecialsTest::TearDown();
	}
	// How often the executors ran, read from the arena's light.
	static int Runs() { return (sectors[0].lightlevel - 160) / 10; }
};

TEST_F(TriggerThinkers, NoEnemiesFiresOnceTheLastOneIsDown)
{
	mobj_t *enemy = PlaceObject(0, 0);
	enemy->flags |= MF_ENEMY;
	P_SpawnNoEnemiesCheck(MasterOf(1));
	RunTics(5);
	EXPECT_EQ(Runs(), 0);
	// The enemy is not removed: an object with no health left no longer counts as an enemy that is
	// up.
	enemy->health = 0;
	const std::string text = DebugOutput([] { RunTics(1); });
	EXPECT_EQ(text, "Running no-more-enemies exec with tag of 5\n");
	EXPECT_EQ(Runs(), 1);
	EXPECT_EQ(MasterOf(1)->special, 0) << "the trigger is spent";
	EXPECT_TRUE(ThinkersOf<T_NoEnemiesSector>().empty());
	RunTics(5);
	EXPECT_EQ(Runs(), 1);
}

TEST_F(TriggerThinkers, EachTimeFiresOnEntryAndOnExitWhenAsked)
{
	MasterOf(1)->special = 300; // a trigger that stays armed after it runs
	// The sector names the trigger by the line's tag, 7, and lets only players set it off.
	sectors[0].triggertag = 7;
	sectors[0].triggerer = TO_PLAYER;
	const void *arena = &sectors[0].soundorg;
	gametyperules |= GTR_POINTLIMIT; // the trigger scores
	for (const bool onexit : {false, true})
	{
		SCOPED_TRACE(onexit);
		// The light keeps the runs of the first pass, so the second pass counts from here. Sounds
		// are recorded afresh instead.
		const int before = Runs();
		CallTrace_Start();
		yrvo::test::RecordSounds();
		eachtime_t *eachtime = P_SpawnEachTimeThinker(MasterOf(1), onexit);
		yrvo::test::JoinPlayer(0);
		mobj_t *mo = PlaceObject(2, 0, MT_PLAYER);
		mo->player = &players[0];
		players[0].mo = mo;
		players[0].roundscore = 0;
		RunTics(2);
		EXPECT_EQ(Runs(), before);
		P_SetOrigin(mo, 64 * FRACUNIT, 64 * FRACUNIT, 0);
		// Three tics inside still give a single run: entering counts, not being there.
		RunTics(3);
		EXPECT_EQ(Runs(), before + 1) << "on entry, once";
		EXPECT_EQ(players[0].roundscore, 1u) << "the player's object activated";
		EXPECT_EQ(SoundsStarted(), std::vector<int32_t>{20}) << "the arena called";
		EXPECT_EQ(yrvo::test::SoundStarts(20, arena), 1u);
		P_SetOrigin(mo, 2 * 160 * FRACUNIT + 64 * FRACUNIT, 64 * FRACUNIT, 0);
		RunTics(1);
		EXPECT_EQ(Runs(), before + (onexit ? 2 : 1));
		// The thinker must go before the next pass, or both would answer the same player. The
		// extra tic lets the removals take effect.
		P_RemoveThinker(&eachtime->thinker);
		P_RemoveMobj(mo);
		RunTics(1);
	}
}

} // namespace

} // namespace unity_world_sector_thinkers_test
