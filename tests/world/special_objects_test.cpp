// The line specials that act on objects, players, level state, sounds and
// scripts, with the weather and skybox switches and the special's sound player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "info/info_precip.h"
#include "support/sound_device.h"
#include "support/damage_seen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "net/d_netxcmd.h"
#include "math/m_random.h"
#include "movers_fixture.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_sky.h"
#include "sound_notes.h"
#include "support/engine_states.h"
#include "world/p_setup.h"

namespace unity_world_special_objects_test
{

using testing::Each;
using testing::ElementsAre;
using testing::Gt;

namespace
{

// A row of rooms with objects spawned into it and players in slots, in a level
// whose sky is SKY1.
class SpecialObjects : public MoverTest
{
protected:
	void SetUp() override
	{
		MoverTest::SetUp();
		G_SetGamestate(GS_LEVEL);
		SkyOne();
	}
	// Another load in the same test.
	void Restart()
	{
		// The base restart comes first; recording starts after it, so nothing from the previous
		// load is counted in the next one. The sky names are then put back to their starting
		// value.
		MoverTest::Restart();
		CallTrace_Start(); // the stand-ins' notes of this load only
		yrvo::test::RecordSounds();
		SkyOne();
	}
	// Sets both the sky shown on this machine and the one kept for the whole game. With both at
	// SKY1, a test can tell a local change from a global one.
	static void SkyOne()
	{
		std::strcpy(levelskytexture, "SKY1");
		std::strcpy(globallevelskytexture, "SKY1");
	}

	// count rooms in a row; things: (type, x, y, thing ID) placed as map things.
	struct Thing
	{
		int type, x, y, id;
	};
	// The things become map thing records in the given order; SpawnForThing turns one into a live
	// object by its index. Sector tags go by room number, and a tag of 0 writes nothing.
	void Load(int count, const std::vector<Thing> &things = {}, const std::vector<int> &sectorTags = {})
	{
		yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(count);
		for (std::size_t i = 0; i < sectorTags.size(); i++)
			if (sectorTags[i])
				row.map.text.Set("sector", i, "id", std::to_string(sectorTags[i]));
		for (const Thing &t : things)
			row.map.text.Block("thing",
				{{"type", std::to_string(t.type)}, {"x", std::to_string(t.x)}, {"y", std::to_string(t.y)},
					{"id", std::to_string(t.id)}});
		LoadMap(row.map);
	}

	// A live object of type at (x, y, z) whole units, on the object list and in its sector.
	// The states last until changed, so the setter stops on them (the
	// engine's reset puts the rows back).
	static void HoldStates(std::initializer_list<int32_t> numbers)
	{
		// A tics of -1 keeps an object in the state for good, so a check made after the run sees
		// the state that was set and not a later one.
		for (int32_t number : numbers)
			states[number].tics = -1;
	}
	// The sector follows from the place: rooms are 128 wide, so x 64 is in room 0, 192 in room 1
	// and 320 in room 2.
	static mobj_t *Spawn(int32_t type, int x, int y, int z = 0)
	{
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, z * FRACUNIT, type);
	}
	// Spawns the object of map thing index with the thing's type number as object type.
	static mobj_t *SpawnForThing(std::size_t index, int32_t type)
	{
		mapthing_t &mt = mapthings[index];
		mobj_t *mo = Spawn(type, mt.x, mt.y);
		// A lookup by thing ID needs the ID on the object and the map thing's link to it, so both
		// are filled in here by hand.
		P_SetThingTID(mo, mt.tid);
		mapthings[index].mobj = mo;
		return mo;
	}
	// A player in slot with a live object at (x, y).
	static player_t *AddPlayer(int slot, int x = 64, int y = 64)
	{
		// The slot must be in the game before the object is attached. The links go both ways,
		// because specials get an object and find the player through it. A second call for a slot
		// gives the player a new object.
		yrvo::test::JoinPlayer(slot);
		player_t *player = &players[slot];
		player->mo = Spawn(MT_PLAYER, x, y);
		player->mo->player = player;
		return player;
	}

	bool Run(int16_t special, std::vector<int32_t> arguments, mobj_t *mo = nullptr,
		std::vector<const char *> texts = {})
	{
		// Builds the activator from the object alone, with the sector taken from where it stands.
		// Without an object both are null, which is how the tests check that a special refuses to
		// run without one.
		activator_t activator{};
		activator.mo = mo;
		activator.sector = mo && mo->subsector ? mo->subsector->sector : nullptr;
		return RunWith(special, arguments, &activator, texts);
	}
	bool RunWith(int16_t special, std::vector<int32_t> arguments, activator_t *activator,
		std::vector<const char *> texts = {})
	{
		// The arrays have their full size, so arguments left out reach the special as 0 and
		// missing texts as null. Entries beyond the limits are dropped.
		int32_t args[NUM_SCRIPT_ARGS] = {};
		char *stringargs[NUM_SCRIPT_STRINGARGS] = {};
		for (std::size_t i = 0; i < arguments.size() && i < NUM_SCRIPT_ARGS; i++)
			args[i] = arguments[i];
		for (std::size_t i = 0; i < texts.size() && i < NUM_SCRIPT_STRINGARGS; i++)
			stringargs[i] = const_cast<char *>(texts[i]);
		// Turns on the debug messages that many tests compare, and puts the old flags back after
		// the call. log holds the output of the latest run only.
		const uint32_t saved = cht_debug;
		cht_debug = DBG_GAMELOGIC | DBG_SETUP;
		testing::internal::CaptureStderr();
		const bool result = P_ProcessSpecial(activator, special, args, stringargs);
		log = testing::internal::GetCapturedStderr();
		cht_debug = saved;
		return result;
	}

	static bool Played(const mobj_t *origin, int sfx) { return yrvo::test::SoundStarts(sfx, origin) > 0; }
	// The newest object on the object list.
	static const mobj_t *Newest() { return reinterpret_cast<const mobj_t *>(thlist[THINK_MOBJ].prev); }
};

// ------------------------------------------------------------------ teleports

TEST_F(SpecialObjects, RelativeTeleportMovesTheObjectAndTheChasingCameraOnly)
{
	Load(2);
	player_t *player = AddPlayer(0, 64, 64);
	mobj_t *mo = player->mo;
	mo->momx = 5 * FRACUNIT;
	mo->momz = -FRACUNIT;
	// Two views, both on player 0, so chasing is the only thing in which the two cameras differ.
	r_splitscreen = 1;
	yrvo::test::UseDisplayPlayer(0, 0);
	yrvo::test::UseDisplayPlayer(1, 0);
	for (int32_t i = 0; i < 2; i++)
	{
		camera[i] = {};
		camera[i].chase = i == 0;
		camera[i].x = 10 * FRACUNIT;
		camera[i].y = 20 * FRACUNIT;
		camera[i].z = 30 * FRACUNIT;
	}

	// Flag 8 makes this a relative move by the (128, 0, 64) that follows. The object goes from x
	// 64 to 192, and the chasing camera from 10 to 138 and from height 30 to 94.
	EXPECT_TRUE(Run(412, {0, 8, 128, 0, 64}, mo));

	EXPECT_EQ(mo->x, 192 * FRACUNIT);
	EXPECT_EQ(mo->z, 64 * FRACUNIT);
	// The object must be relinked as well as moved: x 192 lies in the second room.
	EXPECT_EQ(mo->subsector->sector, &sectors[1]);
	EXPECT_EQ(mo->momx, 5 * FRACUNIT); // momentum kept
	EXPECT_EQ(mo->momz, -FRACUNIT);
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 0u);
	EXPECT_EQ(camera[0].x, 138 * FRACUNIT);
	EXPECT_EQ(camera[0].z, 94 * FRACUNIT);
	EXPECT_NE(camera[0].subsector, nullptr);
	EXPECT_EQ(camera[1].x, 10 * FRACUNIT);
	// The chasing view's old state moves along, so the jump is not drawn as motion.
	EXPECT_THAT(oldview_invalid, Each(0));
	EXPECT_EQ(pview_old[0].x, 128 * FRACUNIT);
	EXPECT_EQ(pview_old[0].y, 0);
	EXPECT_EQ(pview_old[0].z, 64 * FRACUNIT);
	EXPECT_EQ(pview_old[1].x, 0);
}

TEST_F(SpecialObjects, TeleportToTheDestinationOfTheThingID)
{
	struct Case
	{
		// 1 leaves out the flash, 2 keeps the object's own angle and 4 keeps its momentum. 7 asks
		// for all three.
		int32_t flags;
		bool flash, keep, ownAngle;
	};
	const Case cases[] = {
		{0, true, false, false},
		{1, false, false, false},
		{2, true, false, true},
		{4, true, true, false},
		{7, false, true, true},
	};
	for (const Case &c : cases)
	{
		Restart();
		// Both things carry ID 7 at different places, so a lookup that ignored the type would end
		// at (200, 40).
		Load(2, {{1, 200, 40, 7}, {317, 220, 60, 7}});
		yrvo::test::ListenAt(0, 0, 0); // the flash is heard
		SpawnForThing(0, MT_RING);     // the right ID, another type
		mobj_t *destination = SpawnForThing(1, MT_TELEPORTMAN);
		destination->angle = ANGLE_180;
		mobj_t *mo = Spawn(MT_PLAYER, 64, 64);
		mo->angle = ANGLE_45;
		mo->momx = FRACUNIT;

		EXPECT_TRUE(Run(412, {7, c.flags}, mo)) << c.flags;
		EXPECT_EQ(mo->x, 220 * FRACUNIT) << c.flags;
		EXPECT_EQ(mo->y, 60 * FRACUNIT) << c.flags;
		const binangle_t angle = c.ownAngle ? ANGLE_45 : ANGLE_180;
		EXPECT_EQ(mo->angle, angle) << c.flags;
		// Kept momentum goes on at its speed along the new facing.
		EXPECT_EQ(mo->momx, c.keep ? P_ReturnThrustX(mo, angle, FRACUNIT) : 0) << c.flags;
		EXPECT_EQ(mo->momy, c.keep ? P_ReturnThrustY(mo, angle, FRACUNIT) : 0) << c.flags;
		// The flash is heard from the destination and not from the object that arrived.
		EXPECT_EQ(Played(destination, sfx_mixup), c.flash) << c.flags;
	}
	mobj_t *mo = Spawn(MT_PLAYER, 64, 64);
	// The map of the last case is still loaded. ID 8 has no thing at all, while ID 7 has a
	// destination, so the second call can fail only for want of an object.
	EXPECT_FALSE(Run(412, {8}, mo)); // no destination of that ID
	EXPECT_FALSE(Run(412, {7}));     // no object
}

TEST_F(SpecialObjects, PlaceholderLookupByThingIDOrBySectorOnBinaryMaps)
{
	// IDs and sector tags use different numbers, 5 and 6 against 9, so each lookup shows which of
	// the two it went by.
	Load(3, {{317, 40, 40, 5}, {317, 200, 40, 5}, {317, 300, 40, 6}}, {0, 9, 9});
	mobj_t *gone = SpawnForThing(0, MT_TELEPORTMAN);
	mobj_t *second = SpawnForThing(1, MT_TELEPORTMAN);
	SpawnForThing(2, MT_TELEPORTMAN);
	// The first map thing with ID 5 now belongs to a removed object. The search has to pass over
	// it and go on to the next.
	P_RemoveMobj(gone);
	EXPECT_EQ(P_FindObjectTypeFromTag(MT_TELEPORTMAN, 5), second);
	EXPECT_EQ(P_FindObjectTypeFromTag(MT_ALTVIEWMAN, 5), nullptr);
	EXPECT_EQ(P_FindObjectTypeFromTag(MT_TELEPORTMAN, 4), nullptr);

	// Binary maps: the first object of the type in the first sector of the tag.
	udmf = false;
	// The number is now read as a sector tag. Room 1 comes before room 2, so its object is found
	// first, and 5 matches no sector.
	EXPECT_EQ(P_FindObjectTypeFromTag(MT_TELEPORTMAN, 9), second);
	EXPECT_EQ(P_FindObjectTypeFromTag(MT_TELEPORTMAN, 5), nullptr);
}

// ------------------------------------------------------------------ object states, scale, gravity

TEST_F(SpecialObjects, SetStateByThingIDRefusesStatesOutsideTheTable)
{
	Load(1);
	HoldStates({7, 25, 10356});
	struct Case
	{
		const char *state; // null: no text
		bool result;
		int32_t set; // -1: nothing set
	};
	// The text is the state number. 10356 is still accepted and 10357 is not; without a text the
	// state is 0, which removes the objects.
	const Case cases[] = {
		{"25", true, 25},
		{nullptr, true, 0},
		{"10356", true, 10356},
		{"10357", false, -1},
		{"-1", false, -1},
		{"-2147483648", false, -1},
	};
	for (const Case &c : cases)
	{
		mobj_t *a = Spawn(MT_RING, 20, 20);
		mobj_t *b = Spawn(MT_RING, 40, 20);
		mobj_t *other = Spawn(MT_RING, 60, 20);
		// The player's object shares ID 4 with the two rings, so it would change with them if
		// players were not passed over.
		player_t *player = AddPlayer(0);
		for (mobj_t *mo : {a, b, player->mo})
			P_SetThingTID(mo, 4);
		P_SetThingTID(other, 5);
		const std::vector<const char *> texts = c.state ? std::vector<const char *>{c.state}
														: std::vector<const char *>{};
		EXPECT_EQ(Run(425, {0, 4}, nullptr, texts), c.result) << (c.state ? c.state : "none");
		if (c.set == S_NULL) // state 0 removes every object with the ID
		{
			EXPECT_TRUE(P_MobjWasRemoved(a));
			EXPECT_TRUE(P_MobjWasRemoved(b));
		}
		else
		{
			// A refused state leaves the objects in their row's spawn state.
			const state_t *expected = &states[c.set < 0 ? mobjinfo[MT_RING].spawnstate : c.set];
			EXPECT_EQ(a->state, expected);
			EXPECT_EQ(b->state, expected);
		}
		EXPECT_EQ(other->state, &states[mobjinfo[MT_RING].spawnstate]);
		EXPECT_EQ(player->mo->state, &states[mobjinfo[MT_PLAYER].spawnstate]); // players are left alone
		// Each case removes or changes its objects, so the next one starts from a new load.
		Restart();
	}
	// Thing ID 0 is the activator itself.
	mobj_t *self = Spawn(MT_RING, 20, 20);
	EXPECT_TRUE(Run(425, {0, 0}, self, {"7"}));
	EXPECT_EQ(self->state, &states[7]);
}

TEST_F(SpecialObjects, SetStateByTypeInTaggedSectors)
{
	Load(3, {}, {3, 0, 3});
	HoldStates({30, 31});
	mobj_t *inFirst = Spawn(MT_RING, 64, 64);
	mobj_t *inLast = Spawn(MT_RING, 320, 64);
	mobj_t *untagged = Spawn(MT_RING, 192, 64);
	// Stands in a tagged room, so only its type keeps it out of the change.
	mobj_t *otherType = Spawn(MT_THOK, 64, 32);

	// The third argument is the sector tag, and the two texts are the object type and the state.
	// Type 14 is MT_RING.
	EXPECT_TRUE(Run(442, {0, 0, 3}, nullptr, {"14", "30"}));
	EXPECT_EQ(inFirst->state, &states[30]);
	EXPECT_EQ(inLast->state, &states[30]);
	EXPECT_EQ(untagged->state, &states[mobjinfo[MT_RING].spawnstate]) << "still in its spawn state";
	EXPECT_EQ(otherType->state, &states[mobjinfo[MT_THOK].spawnstate]);

	// The next state of the current one.
	const int32_t savedNext = states[30].nextstate;
	// The row is changed only for the one run and restored before the check, so a failing check
	// leaves the table as it was.
	states[30].nextstate = 31;
	// A fourth argument of 1 takes the next state from each object's current one, so no state text
	// is given: 30 leads to 31.
	EXPECT_TRUE(Run(442, {0, 0, 3, 1}, nullptr, {"14"}));
	states[30].nextstate = savedNext;
	EXPECT_EQ(inFirst->state, &states[31]);

	// Types and states outside their tables (negative ones too) do nothing and succeed.
	const std::vector<std::vector<const char *>> refused = {{"-1", "40"}, {"1710", "40"}, {"14", "-1"},
		{"14", "10357"}};
	for (const auto &texts : refused)
	{
		EXPECT_TRUE(Run(442, {0, 0, 3}, nullptr, texts)) << texts[0] << " " << texts[1];
		EXPECT_EQ(inFirst->state, &states[31]) << texts[0] << " " << texts[1];
	}
}

TEST_F(SpecialObjects, StopMovesToTheSectorCentreAndKeepsOneUnitOfMomentum)
{
	Load(2);
	HoldStates({S_ZUDA_STILL}); // an empty row would end the object
	player_t *player = AddPlayer(0, 150, 20);
	mobj_t *mo = player->mo;
	// The floor height is set by hand to 8 while the room's floor is at 0, which shows that the
	// object is put down at its own floorz.
	mo->floorz = 8 * FRACUNIT;
	mo->z = 40 * FRACUNIT;
	mo->momx = mo->momy = mo->momz = 9 * FRACUNIT;
	player->cmomx = player->rmomx = 3 * FRACUNIT;
	player->glancedir = 1;

	// An argument of 1 also moves the object to the centre of its sector; the ring below gets 0
	// and stays where it is.
	EXPECT_TRUE(Run(426, {1}, mo));
	EXPECT_EQ(mo->x, sectors[1].soundorg.x);
	EXPECT_EQ(mo->y, sectors[1].soundorg.y);
	EXPECT_EQ(mo->z, 8 * FRACUNIT);
	// This is one raw unit and not FRACUNIT: practically standing still, but not zero.
	EXPECT_EQ(mo->momx, 1);
	EXPECT_EQ(mo->momy, 1);
	EXPECT_EQ(mo->momz, 1);
	EXPECT_EQ(player->cmomx, 0);
	EXPECT_EQ(player->rmomx, 1);
	EXPECT_EQ(player->glancedir, 0) << "the player is reset";
	EXPECT_EQ(mo->state, &states[S_ZUDA_STILL]);

	mobj_t *ring = Spawn(MT_RING, 20, 20);
	EXPECT_TRUE(Run(426, {0}, ring));
	EXPECT_EQ(ring->x, 20 * FRACUNIT);
	EXPECT_EQ(ring->momx, 1);
	EXPECT_FALSE(Run(426, {1}));
}

TEST_F(SpecialObjects, ScaleIsAPercentageOfTheMapScaleAtLeastOnePercent)
{
	Load(1);
	mobj_t *mo = Spawn(MT_RING, 20, 20);
	struct Case
	{
		fixed16_t mapscale;
		int32_t percent;
		fixed16_t expected;
	};
	// Zero and negative percentages are raised to 1, and the result is taken from the map scale.
	// At a scale of 2, 50 percent gives FRACUNIT and the smallest size doubles too.
	const Case cases[] = {
		{FRACUNIT, 0, FRACUNIT / 100},
		{FRACUNIT, -50, FRACUNIT / 100},
		{FRACUNIT, 50, FRACUNIT / 2},
		{FRACUNIT, 250, FRACUNIT * 5 / 2},
		{2 * FRACUNIT, 50, FRACUNIT},
		{2 * FRACUNIT, 0, 2 * FRACUNIT / 100},
	};
	for (const Case &c : cases)
	{
		yrvo::test::WithMapScale(c.mapscale);
		EXPECT_TRUE(Run(438, {c.percent}, mo));
		EXPECT_EQ(mo->destscale, c.expected) << c.percent << " of " << c.mapscale;
	}
	EXPECT_FALSE(Run(438, {50}));
}

TEST_F(SpecialObjects, GravityFlipAndAngleTracking)
{
	Load(1, {{325, 100, 100, 2}});
	mobj_t *mo = Spawn(MT_RING, 20, 20);
	EXPECT_TRUE(Run(433, {0}, mo));
	EXPECT_TRUE(mo->flags2 & MF2_OBJECTFLIP);
	EXPECT_TRUE(Run(433, {1}, mo));
	EXPECT_FALSE(mo->flags2 & MF2_OBJECTFLIP);
	EXPECT_FALSE(Run(433, {0}));

	// The map has a thing with ID 2, but it has no live object to track yet, so the call fails.
	EXPECT_FALSE(Run(457, {2, 45, 10, 99, 1}, mo)); // no anchor spawned yet
	mobj_t *anchor = SpawnForThing(0, MT_ANGLEMAN);
	// The sign is dropped and the angle held at 360, so -400 becomes 360 and -10 becomes 10.
	EXPECT_TRUE(Run(457, {2, -400, -10, 99, 1}, mo));
	EXPECT_TRUE(mo->eflags & MFE_TRACERANGLE);
	EXPECT_EQ(mo->tracer, anchor);
	// The tracer counts as a reference on the anchor, which has to be given back when tracking
	// ends.
	EXPECT_EQ(anchor->thinker.references, 1);
	EXPECT_EQ(static_cast<binangle_t>(mo->extravalue1), FixedAngle(360 * FRACUNIT));
	EXPECT_EQ(mo->extravalue2, 99);
	EXPECT_EQ(mo->cusval, 10);
	EXPECT_EQ(mo->cvmem, 10);
	EXPECT_EQ(mo->lastlook, 1);
	// INT_MIN has no positive counterpart in 32 bits, so dropping its sign directly would
	// overflow; it still has to end at 360.
	EXPECT_TRUE(Run(457, {2, INT_MIN, 0, 0, 0}, mo));
	EXPECT_EQ(static_cast<binangle_t>(mo->extravalue1), FixedAngle(360 * FRACUNIT));

	EXPECT_TRUE(Run(458, {}, mo));
	EXPECT_FALSE(mo->eflags & MFE_TRACERANGLE);
	EXPECT_EQ(mo->tracer, nullptr);
	// Tracking was started twice and stopped once, yet nothing is left over: starting again on the
	// same anchor must not add a second reference.
	EXPECT_EQ(anchor->thinker.references, 0);
	EXPECT_EQ(mo->extravalue1, 0);
	EXPECT_EQ(mo->cusval, 0);
}

TEST_F(SpecialObjects, SpawnObjectAtFixedOrRandomPlaces)
{
	Load(2);
	const std::size_t before = CountThinkers(THINK_MOBJ);
	// After the unused first argument come x, y, z and the angle in whole units and degrees. The
	// text is the object type, as a number.
	EXPECT_TRUE(Run(461, {0, 100, 50, 16, 90}, nullptr, {"14"}));
	ASSERT_EQ(CountThinkers(THINK_MOBJ), before + 1);
	const mobj_t *fixed = Newest();
	EXPECT_EQ(fixed->type, MT_RING);
	EXPECT_EQ(fixed->x, 100 * FRACUNIT);
	EXPECT_EQ(fixed->y, 50 * FRACUNIT);
	EXPECT_EQ(fixed->z, 16 * FRACUNIT);
	EXPECT_EQ(fixed->angle, ANGLE_90);
	EXPECT_EQ(log, "Special Type 461 - Spawn Object: 14 spawned at (100, 50, 16)\n");

	// A fixed seed makes the twenty draws the same in every run.
	P_SetRandSeed(PR_UNDEFINED, 1234);
	for (int i = 0; i < 20; i++)
	{
		// The sixth argument of 1 turns on the random place, and the last three give the far
		// corner. x is drawn from 10 to 200, y from 20 to 30 and z up to 5.
		ASSERT_TRUE(Run(461, {0, 10, 20, 0, 0, 1, 200, 30, 5}, nullptr, {"14"}));
		const mobj_t *random = Newest();
		ASSERT_NE(random, fixed);
		EXPECT_GE(random->x, 10 * FRACUNIT);
		EXPECT_LE(random->x, 200 * FRACUNIT);
		EXPECT_GE(random->y, 20 * FRACUNIT);
		EXPECT_LE(random->y, 30 * FRACUNIT);
		EXPECT_LE(random->z, 5 * FRACUNIT);
	}

	// Only types of the object table spawn; the others get the alert and succeed.
	const std::size_t spawned = CountThinkers(THINK_MOBJ);
	for (const char *type : {"-1", "1710", "-2147483648"})
	{
		EXPECT_TRUE(Run(461, {0, 100, 50, 16}, nullptr, {type})) << type;
		EXPECT_NE(log.find("Special Type 461 - Spawn Object: Object did not spawn!\n"), std::string::npos) << log;
	}
	// The count is compared over all three refused types, so an object spawned by any of them
	// would show.
	EXPECT_EQ(CountThinkers(THINK_MOBJ), spawned);
}

TEST_F(SpecialObjects, CapsulesWaypointsAndDismounts)
{
	// Two capsules and a ring share ID 6, and one capsule is removed before the run. The special
	// has to skip both the removed object and the wrong type.
	Load(2, {{12, 20, 20, 6}, {12, 40, 20, 6}, {1, 60, 20, 6}}, {4, 0});
	mobj_t *open = SpawnForThing(0, MT_BLZTRAP);
	mobj_t *gone = SpawnForThing(1, MT_BLZTRAP);
	mobj_t *ring = SpawnForThing(2, MT_RING);
	P_RemoveMobj(gone);
	mobj_t *opener = Spawn(MT_PLAYER, 80, 80);
	// The second argument of 1 opens the capsule without ending the level.
	EXPECT_TRUE(Run(464, {6, 1}, opener));
	EXPECT_TRUE(P_MobjWasRemoved(open)) << "the capsule breaks (its type has no death state yet)";
	EXPECT_FALSE(P_MobjWasRemoved(ring)) << "only capsules are opened";
	EXPECT_EQ(NowhereSounds(342), 0u);
	// No capsule is left to open, but with 0 the exit still goes ahead.
	EXPECT_TRUE(Run(464, {6, 0}, opener));
	EXPECT_EQ(NowhereSounds(342), 1u) << "every player exits";

	// Waypoints: none in the level fails.
	mobj_t *waypoint = Spawn(MT_WAYPOINT, 30, 30);
	mobj_t *elsewhere = Spawn(MT_WAYPOINT, 150, 30);
	EXPECT_FALSE(Run(499, {4, 1}));
	waypointcap = waypoint;
	// Any value other than 0 enables the waypoint and is stored as 1, so 7 is not kept as it is.
	// Only the waypoint in the room tagged 4 changes.
	EXPECT_TRUE(Run(499, {4, 7}));
	EXPECT_EQ(waypoint->extravalue1, 1);
	EXPECT_EQ(elsewhere->extravalue1, 0);
	EXPECT_TRUE(Run(499, {4, 0}));
	EXPECT_EQ(waypoint->extravalue1, 0);

	// Dismounts: a live rider vehicle as tracer, then a rocket.
	player_t *player = AddPlayer(0);
	mobj_t *vehicle = Spawn(MT_RIDEROID, 40, 40);
	// Rider and vehicle point at each other, the rider through its tracer and the vehicle through
	// its target.
	P_SetTarget2(&player->mo->tracer, vehicle);
	P_SetTarget2(&vehicle->target, player->mo);
	player->rideroid = 1;
	player->dlzrocket = 1;
	EXPECT_TRUE(Run(2005, {}, player->mo));
	EXPECT_EQ(player->rideroid, 0) << "off the vehicle";
	EXPECT_EQ(vehicle->fuse, 17) << "the vehicle flies on alone";
	EXPECT_EQ(player->dlzrocket, 0) << "out of the rocket";
	vehicle = Spawn(MT_RING, 40, 40);
	// The player still counts as riding, but the tracer is a ring. The type of the tracer is
	// checked before the player is taken off.
	P_SetTarget2(&player->mo->tracer, vehicle);
	P_SetTarget2(&vehicle->target, player->mo);
	player->rideroid = 1;
	EXPECT_TRUE(Run(2005, {}, player->mo));
	EXPECT_EQ(player->rideroid, 1) << "no vehicle to get off";
	EXPECT_TRUE(Run(2005, {}));
}

// ------------------------------------------------------------------ players

TEST_F(SpecialObjects, ControlLockScoreUnlockTriggersAndFallLines)
{
	Load(1);
	player_t *player = AddPlayer(0);
	for (const auto &[arg, nocontrol] : std::vector<std::pair<int32_t, int32_t>>{{0, 65535}, {5, 0}, {-1, 0}})
	{
		// Starts from a value that is never expected, so an unlock must really write 0 to pass.
		player->nocontrol = 123;
		EXPECT_TRUE(Run(437, {arg}, player->mo));
		EXPECT_EQ(player->nocontrol, nocontrol) << arg;
	}
	EXPECT_FALSE(Run(437, {0}, Spawn(MT_RING, 10, 10)));

	gametyperules |= GTR_POINTLIMIT;
	EXPECT_TRUE(Run(427, {250}, player->mo));
	EXPECT_EQ(player->roundscore, 250u);

	// Triggers are the bits of a 32-bit word, so 0 to 31 are valid. A bad ID prints its message,
	// changes nothing and still succeeds.
	for (int32_t bad : {-1, 32, INT_MIN})
	{
		EXPECT_TRUE(Run(441, {bad}, player->mo));
		EXPECT_EQ(log, "Unlockable trigger: bad trigger ID " + std::to_string(bad) + "\n");
	}
	EXPECT_EQ(player->roundconditions.triggers, 0u);
	EXPECT_TRUE(Run(441, {31}, player->mo));
	EXPECT_EQ(player->roundconditions.triggers, 1u << 31);
	EXPECT_TRUE(player->roundconditions.recheck);
	EXPECT_FALSE(Run(441, {3}));

	// Fall lines: a death pit unless respawning or crossed from the back with args[0] & 1.
	activator_t back{};
	back.mo = player->mo;
	back.side = 1;
	// Watches the player from here on. Both runs that follow must spare it: the first is crossed
	// from the back with the flag set, the second hits a respawning player.
	const yrvo::test::DamageSeen spared(player);
	EXPECT_TRUE(RunWith(2003, {1}, &back));
	player->respawn.state = 1;
	EXPECT_TRUE(RunWith(2003, {0}, &back));
	EXPECT_EQ(spared.Kind(), -1);
	player->respawn.state = 0;
	// A new watcher, started after the respawn state is cleared, so what it sees can come only
	// from the third crossing.
	const yrvo::test::DamageSeen fell(player);
	EXPECT_TRUE(RunWith(2003, {0}, &back));
	EXPECT_EQ(fell.Kind(), DMG_DEATHPIT) << "a racer falling into a pit respawns";
	EXPECT_FALSE(Run(2003, {0}));
}

TEST_F(SpecialObjects, RingsTakenDownToTheFloorOrAwarded)
{
	Load(1);
	struct Case
	{
		// Negative amounts take rings and positive ones award them. A period makes the special
		// work only at level times it divides, so with 3 it runs at 6 and not at 7. overload lets
		// the count fall below 0, down to -20.
		int32_t amount, period, overload;
		int8_t rings;
		uint32_t pflags, rules, time;
		bool result;
		int8_t after;
		bool sound, awarded;
	};
	// Amounts are cut to 16 signed bits: 0x10000 - 5 reads as -5, and 0x10000 reads as 0 and does
	// nothing. The result is false whenever no rings were taken or awarded.
	const Case cases[] = {
		{-5, 0, 0, 3, 0, 0, 0, true, 0, true, false},
		{-5, 0, 1, 3, 0, 0, 0, true, -2, true, false},
		{-2, 0, 0, 3, 0, 0, 0, true, 1, true, false},
		{-5, 0, 0, 0, 0, 0, 0, false, 0, false, false}, // at the floor already
		{-5, 0, 1, -20, 0, 0, 0, false, -20, false, false},
		{0x10000 - 5, 0, 0, 3, 0, 0, 0, true, 0, true, false}, // read as 16 bits
		{0, 0, 0, 3, 0, 0, 0, false, 3, false, false},
		{0x10000, 0, 0, 3, 0, 0, 0, false, 3, false, false},
		{4, 0, 0, 3, 0, 0, 0, true, 3, false, true},
		{4, 0, 0, 3, PF_RINGLOCK, 0, 0, false, 3, false, false},
		{4, 0, 0, 3, 0, GTR_SPHERES, 0, false, 3, false, false},
		{-1, 3, 0, 3, 0, 0, 6, true, 2, true, false}, // on the period
		{-1, 3, 0, 3, 0, 0, 7, false, 3, false, false},
	};
	for (const Case &c : cases)
	{
		player_t *player = AddPlayer(0);
		player->rings = c.rings;
		player->superring = 0; // the last case's queue
		player->pflags = c.pflags;
		gametyperules = c.rules;
		yrvo::test::AtLevelTime(c.time);
		CallTrace_Start();
		yrvo::test::RecordSounds();
		EXPECT_EQ(Run(460, {c.amount, c.period, c.overload}, player->mo), c.result) << c.amount << " " << int(c.rings);
		EXPECT_EQ(player->rings, c.after) << c.amount << " " << int(c.rings);
		EXPECT_EQ(Played(player->mo, sfx_antiri), c.sound) << c.amount;
		// Awarded rings are not added at once. They wait in superring, which is why rings stays at
		// 3 in that case.
		EXPECT_EQ(player->superring, c.awarded ? c.amount : 0) << "queued: " << c.amount;
	}
	gametyperules = 0;
	EXPECT_FALSE(Run(460, {-1}, Spawn(MT_RING, 10, 10)));
}

TEST_F(SpecialObjects, AlternateViewForThePlayerOrTheTitleCamera)
{
	Load(2, {{318, 200, 64, 3}});
	mobj_t *viewpoint = SpawnForThing(0, MT_ALTVIEWMAN);
	viewpoint->z = 100 * FRACUNIT;
	player_t *first = AddPlayer(0, 20, 64);
	player_t *leader = AddPlayer(1, 40, 64);
	leader->position = 1;
	first->position = 2;
	r_splitscreen = 1;
	// Both views are set to slot 1, the leader, so a change to the first player's view is not
	// drawn on this machine.
	yrvo::test::UseDisplayPlayer(0, 1);
	yrvo::test::UseDisplayPlayer(1, 1);

	EXPECT_FALSE(Run(422, {3, 50, -1}));
	EXPECT_FALSE(Run(422, {9, 50, -1}, leader->mo));
	// The third argument picks whom the viewpoint watches: -1 is the player in position 1 and -2
	// the one in position 2.
	EXPECT_TRUE(Run(422, {3, 50, -1}, first->mo));
	EXPECT_EQ(first->awayviewmobj, viewpoint);
	EXPECT_EQ(first->awayviewtics, 50);
	EXPECT_THAT(oldview_invalid, Each(0)); // no view shows the first player
	EXPECT_EQ(viewpoint->target, leader->mo);
	// The viewpoint at x 200 looks at the leader at x 40 with the same y, which is due west.
	EXPECT_EQ(viewpoint->angle, ANGLE_180);
	EXPECT_EQ(viewpoint->tracer, nullptr);

	EXPECT_TRUE(Run(422, {3, 10, -2, 300}, leader->mo));
	// Both views show the leader: their old states are distrusted.
	EXPECT_GT(oldview_invalid[0], 0);
	EXPECT_GT(oldview_invalid[1], 0);
	EXPECT_EQ(oldview_invalid[2], 0);
	EXPECT_EQ(viewpoint->target, first->mo);
	EXPECT_EQ(viewpoint->tracer, nullptr); // sequence number beyond 256

	// Sequences 1 to 256 are tube-waypoint sequences 0 to 255, an empty one followed by nothing.
	P_ClearTubeWaypoints();
	mobj_t *waypoint = Spawn(MT_TUBEWAYPOINT, 100, 30, 12);
	waypoint->angle = ANGLE_90;
	// Sequence 255 is reached with the argument 256, since 0 is kept for no sequence at all.
	P_AddTubeWaypoint(255, 0, waypoint);
	EXPECT_TRUE(Run(422, {3, 10, 0, 256, 0}, leader->mo));
	EXPECT_EQ(viewpoint->tracer, waypoint);
	EXPECT_EQ(viewpoint->movedir, static_cast<int32_t>(ANGLE_90));
	// The viewpoint keeps the waypoint's place along with its angle, here x 100 and height 12.
	EXPECT_EQ(viewpoint->extravalue1, 100 * FRACUNIT);
	EXPECT_EQ(viewpoint->cusval, 12 * FRACUNIT);
	EXPECT_EQ(viewpoint->movefactor, 1872);
	EXPECT_TRUE(Run(422, {3, 10, 0, 256, 4}, leader->mo));
	// The last argument works as a divisor: 4 moves the view a quarter of the way.
	EXPECT_EQ(viewpoint->movefactor, FRACUNIT / 4);
	EXPECT_TRUE(Run(422, {3, 10, 0, 1, 4}, leader->mo));
	EXPECT_EQ(viewpoint->tracer, nullptr);
	P_ClearTubeWaypoints();

	// The title map's camera, outside a level: no player needed.
	G_SetGamestate(GS_TITLESCREEN);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	EXPECT_TRUE(Run(422, {3, 10, 0}));
	EXPECT_EQ(titlemapcam.mobj, viewpoint);
	// Outside a level the view has no time limit, whatever duration was given.
	EXPECT_EQ(titlemapcam.tics, -1);
	EXPECT_EQ(viewpoint->target, nullptr);
	EXPECT_THAT(oldview_invalid, Each(Gt(0))) << "every view";
	// These pointers are counted references, so they are cleared through P_SetTarget2 before the
	// objects go away.
	P_SetTarget2(&titlemapcam.mobj, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&first->awayviewmobj, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&leader->awayviewmobj, static_cast<mobj_t *>(nullptr));
}

// ------------------------------------------------------------------ level state

TEST_F(SpecialObjects, WeatherSwitches)
{
	Load(1);
	// Drops of the shown weather, as the level start spawns them.
	auto addDrops = [](int count) {
		for (int i = 0; i < count; i++)
		{
			auto *drop = static_cast<precipobj_t *>(Z_Calloc(sizeof(precipobj_t), ZT_LEVEL, nullptr));
			drop->thinker.function = P_NullPrecipThinker;
			drop->precipflags = PCF_NOWATER;
			drop->x = drop->y = 64 * FRACUNIT;
			// Deliberately not the room's heights. When the drops are turned into another weather,
			// 0 and 128 show that both were looked up again.
			drop->floorz = drop->ceilingz = 32 * FRACUNIT;
			// The drop needs its coordinates before it is linked, as its sector is found from
			// them.
			P_SetPrecipitationThingPosition(drop);
			P_AddThinker(THINK_PRECIP, &drop->thinker);
		}
	};
	player_t *player = AddPlayer(0);

	// 0 to 5: both without particles, so nothing changes, not even the number.
	EXPECT_TRUE(Run(424, {5, 0}, player->mo));
	EXPECT_EQ(curWeather, 0);
	EXPECT_EQ(CountThinkers(THINK_PRECIP), 0u);

	// 0 to 1 spawns the rain.
	EXPECT_TRUE(Run(424, {1, 1}));
	// The second argument of 1 changes the weather for everyone, so the global number follows the
	// one shown here.
	EXPECT_EQ(curWeather, 1);
	EXPECT_EQ(globalweather, 1);
	EXPECT_EQ(CountThinkers(THINK_PRECIP), 0u) << "no sky over the room";
	addDrops(3);

	// 1 to 2 re-dresses the drops in place.
	const mobjinfo_t savedInfo = mobjinfo[MT_SNOWFLAKE];
	const int32_t savedEffects = precipprops[2].effects;
	// The row is filled with values that can be recognised on the drops afterwards: a speed of 2
	// has to appear as a momz of -2, and the spawn state as state 40. Both tables are restored
	// before anything is checked.
	mobjinfo[MT_SNOWFLAKE].speed = 2 * FRACUNIT;
	mobjinfo[MT_SNOWFLAKE].spawnstate = 40;
	mobjinfo[MT_SNOWFLAKE].damage = 0;
	precipprops[2].effects = PRECIPFX_WATERPARTICLES;
	EXPECT_TRUE(Run(424, {2, 1}));
	precipprops[2].effects = savedEffects;
	mobjinfo[MT_SNOWFLAKE] = savedInfo;
	EXPECT_EQ(curWeather, 2);
	EXPECT_EQ(CountThinkers(THINK_PRECIP), 3u);
	for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = th->next)
	{
		const precipobj_t *drop = reinterpret_cast<precipobj_t *>(th);
		EXPECT_EQ(drop->state, &states[40]);
		EXPECT_EQ(drop->momz, -2 * FRACUNIT);
		EXPECT_EQ(drop->precipflags, PCF_NOWATER) << "water weather and no water: the fall was recomputed";
		EXPECT_EQ(drop->floorz, 0);
		EXPECT_EQ(drop->ceilingz, 128 * FRACUNIT);
	}

	// To 5 from a weather with particles: the drops go and 5 is shown.
	EXPECT_TRUE(Run(424, {5, 1}));
	EXPECT_EQ(curWeather, 5);
	EXPECT_EQ(globalweather, 5);
	EXPECT_EQ(CountThinkers(THINK_PRECIP), 0u);

	// Out of range, negative ones too: the message, and weather 0 for both.
	for (int32_t bad : {-1, precip_freeslot, 300, INT_MIN})
	{
		// Both numbers start at 1, so the 0 checked below must have been written by the refused
		// call.
		curWeather = 1;
		globalweather = 1;
		EXPECT_TRUE(Run(424, {bad, 1}));
		EXPECT_EQ(log, "Weather ID " + std::to_string(bad) + " out of bounds\n");
		EXPECT_EQ(curWeather, 0) << bad;
		EXPECT_EQ(globalweather, 0) << bad;
	}

	// Only for this machine's players unless args[1] is set.
	curWeather = 0;
	G_AddPlayer(3, 3); // another machine's player
	mobj_t *stranger = AddPlayer(3)->mo;
	yrvo::test::UseConsolePlayer(0);
	addedtogame = true;
	// The party of player 0 is what counts as local here. It is rebuilt after the other player has
	// joined, so that slot 3 is known to be outside it.
	G_BuildLocalSplitscreenParty(0);
	EXPECT_TRUE(Run(424, {1, 0}, stranger));
	EXPECT_EQ(curWeather, 0);
	EXPECT_TRUE(Run(424, {1, 0}, player->mo));
	EXPECT_EQ(curWeather, 1);
	// With the second argument 0 only the weather shown here changes; the global number keeps the
	// 0 left by the loop above.
	EXPECT_EQ(globalweather, 0);
}

TEST_F(SpecialObjects, SkyboxSwitches)
{
	Load(1);
	mobj_t *view3 = Spawn(MT_RING, 10, 10);
	mobj_t *centre5 = Spawn(MT_RING, 20, 10);
	skyboxviewpnts[3] = view3;
	skyboxcenterpnts[5] = centre5;
	player_t *player = AddPlayer(0);
	player_t *other = AddPlayer(1);
	player_t *exited = AddPlayer(2);
	exited->exiting = 1;

	// The first two arguments are the IDs of the viewpoint and the centre. The third picks what to
	// set, 0 the viewpoint, 1 the centre and 2 both, and the last one applies it to every player
	// who has not finished.
	EXPECT_TRUE(Run(448, {3, 5, 2, 1}));
	for (const player_t *p : {player, other})
	{
		EXPECT_EQ(p->skyboxviewpoint, view3);
		EXPECT_EQ(p->skyboxcenterpoint, centre5);
	}
	EXPECT_EQ(exited->skyboxviewpoint, nullptr);
	// One reference for each of the two players; the one who is exiting took none.
	EXPECT_EQ(view3->thinker.references, 2);
	EXPECT_EQ(log, "Special type 448 Executor: viewid = 3, centerid = 5, viewpoint? = yes, centerpoint? = yes\n");

	// 16 and above, and negative IDs, are none: the activator's viewpoint is cleared.
	for (int32_t id : {16, -1})
	{
		player->skyboxviewpoint = view3;
		// The line above assigns the pointer without counting it, so the count is put back by hand
		// to match the two players holding it.
		view3->thinker.references = 2;
		EXPECT_TRUE(Run(448, {id, 5, 0}, player->mo));
		EXPECT_EQ(player->skyboxviewpoint, nullptr) << id;
		EXPECT_EQ(player->skyboxcenterpoint, centre5);
		EXPECT_EQ(other->skyboxviewpoint, view3);
	}
	EXPECT_EQ(log, "Special type 448 Executor: viewid = -1, centerid = 5, viewpoint? = yes, centerpoint? = no\n");

	// With 1 only the centre is set. The valid viewpoint ID 3 is ignored, so the viewpoint stays
	// cleared, while 99 clears the centre.
	EXPECT_TRUE(Run(448, {3, 99, 1}, player->mo));
	EXPECT_EQ(player->skyboxviewpoint, nullptr);
	EXPECT_EQ(player->skyboxcenterpoint, nullptr);
	EXPECT_EQ(log, "Special type 448 Executor: viewid = 3, centerid = 99, viewpoint? = no, centerpoint? = yes\n");
	for (player_t *p : {player, other})
	{
		P_SetTarget2(&p->skyboxviewpoint, static_cast<mobj_t *>(nullptr));
		P_SetTarget2(&p->skyboxcenterpoint, static_cast<mobj_t *>(nullptr));
	}
}

TEST_F(SpecialObjects, BossesClockStageSkyQuakeAndBotControllers)
{
	Load(3, {}, {0, 8, 8});
	// Bosses are bits of a mask numbered 0 to 15: disabling 15 sets 1 << 15, which is 0x8000.
	for (int32_t bad : {-1, 16})
	{
		EXPECT_TRUE(Run(449, {bad, 1}));
		EXPECT_NE(log.find("Boss enable special has an invalid boss ID (" + std::to_string(bad) +
					  ").\nConsider changing it or removing it entirely.\n"),
			std::string::npos)
			<< log;
	}
	EXPECT_EQ(bossdisabled, 0);
	EXPECT_TRUE(Run(449, {15, 1}));
	EXPECT_EQ(bossdisabled, 0x8000);
	EXPECT_EQ(log, "Special type 449 Executor: bossid disabled = 15");
	EXPECT_TRUE(Run(449, {15, 0}));
	EXPECT_EQ(bossdisabled, 0);

	EXPECT_TRUE(Run(462, {}));
	EXPECT_TRUE(stoppedclock);
	EXPECT_EQ(log, "Clock stopped!\n");
	EXPECT_EQ(NowhereSounds(342), 0u);
	// In this mode stopping the clock also ends the level, while the first run above only stopped
	// the clock.
	yrvo::test::UseAttackMode(1);
	EXPECT_TRUE(Run(462, {}));
	EXPECT_EQ(NowhereSounds(342), 1u) << "every player exits";

	EXPECT_TRUE(Run(466, {0}));
	EXPECT_TRUE(stagefailed);
	EXPECT_EQ(log, "Stage will end in failure...\n");
	EXPECT_TRUE(Run(466, {1}));
	EXPECT_FALSE(stagefailed);
	EXPECT_EQ(log, "Stage can be completed successfully!\n");

	player_t *player = AddPlayer(0);
	G_AddPlayer(4, 4); // another machine's player
	mobj_t *stranger = AddPlayer(4)->mo;
	addedtogame = true;
	G_BuildLocalSplitscreenParty(0);
	EXPECT_TRUE(Run(423, {0, 0}, stranger, {"SKY2"}));
	EXPECT_STREQ(levelskytexture, "SKY1") << "another machine's player changes nothing here";
	EXPECT_TRUE(Run(423, {0, 0}, player->mo, {"SKY2"}));
	EXPECT_STREQ(levelskytexture, "SKY2");
	EXPECT_STREQ(globallevelskytexture, "SKY1") << "a local change";
	EXPECT_TRUE(Run(423, {0, 1}, nullptr, {"SKY3"}));
	EXPECT_STREQ(levelskytexture, "SKY3");
	EXPECT_STREQ(globallevelskytexture, "SKY3");

	yrvo::test::WithMapScale(2 * FRACUNIT);
	// A strength of 0 and a radius of -1 stand for defaults of 8 and 512. Both are multiplied by
	// the map scale of 2, giving 16 and 1024.
	EXPECT_TRUE(Run(444, {30, 0, -1}));
	ASSERT_NE(g_quakes, nullptr);
	EXPECT_EQ(g_quakes->time, 30);
	EXPECT_EQ(g_quakes->intensity, 16 * FRACUNIT);
	EXPECT_EQ(g_quakes->radius, 1024 * FRACUNIT);
	EXPECT_TRUE(Run(444, {30, 3, 100}));
	// The newest quake is at the head of the list, so these are the second call's values: 3 and
	// 100, each doubled.
	EXPECT_EQ(g_quakes->intensity, 6 * FRACUNIT);
	EXPECT_EQ(g_quakes->radius, 200 * FRACUNIT);

	// The trick is stored in 8 bits, so 0x1FF is cut to 0xFF, and flags of -1 set every bit. Both
	// rooms with tag 8 are written, and room 0 keeps its zeros.
	EXPECT_TRUE(Run(2004, {8, 0x1FF, -1, 90}));
	for (std::size_t s : {1u, 2u})
	{
		EXPECT_EQ(sectors[s].botController.trick, 0xFF);
		EXPECT_EQ(sectors[s].botController.flags, 0xFFFFFFFFu);
		EXPECT_EQ(sectors[s].botController.forceangle, ANGLE_90);
	}
	EXPECT_EQ(sectors[0].botController.flags, 0u);
}

// ------------------------------------------------------------------ sounds

TEST_F(SpecialObjects, SoundNumbersOutsideTheTableAreInvalid)
{
	Load(1);
	yrvo::test::ListenAt(0, 0, 0); // the sounds are heard
	mobj_t *mo = Spawn(MT_RING, 20, 20);
	// 11396 is the first number past the table. The highest valid one, 11395, is played at the end
	// of the test.
	for (const char *sfx : {"-1", "11396", "-2147483648"})
	{
		EXPECT_TRUE(Run(414, {0, 0, 3}, mo, {sfx}));
		EXPECT_EQ(log, std::string("Line type 414 Executor: sfx number ") + sfx + " is invalid!\n");
	}
	// A missing text is not an invalid number: nothing plays and nothing is reported.
	EXPECT_TRUE(Run(414, {0, 0, 3}, mo));
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 0u);
	EXPECT_EQ(log, "");
	EXPECT_TRUE(Run(414, {0, 0, 3}, mo, {"11395"}));
	EXPECT_TRUE(Played(mo, 11395));
}

TEST_F(SpecialObjects, SoundSourcesAndListeners)
{
	Load(3, {}, {0, 6, 6});
	player_t *viewer = AddPlayer(0, 64, 64); // in sector 0
	player_t *unseen = AddPlayer(1, 64, 64);
	yrvo::test::UseDisplayPlayer(0, 0);
	// A sector's sound origin is handed over as if it were an object. These pointers are only
	// compared for identity and never read as objects.
	const mobj_t *origin0 = reinterpret_cast<const mobj_t *>(&sectors[0].soundorg);
	const mobj_t *origin1 = reinterpret_cast<const mobj_t *>(&sectors[1].soundorg);
	const mobj_t *origin2 = reinterpret_cast<const mobj_t *>(&sectors[2].soundorg);

	struct Case
	{
		// Sources are the activator (0), the calling sector (1), nowhere (2) and each sector with
		// the tag (3); 4 plays nothing. Listeners are everyone (0), a view that shows the
		// activator (1) and a view inside the tag (2).
		int32_t source, listener;
		player_t *activator;
		sector_t *callsector;
		std::vector<const mobj_t *> origins;
	};
	// When source 1 has no calling sector, the sound comes from the sector the activator stands
	// in, here sector 0. With no activator either, nothing plays.
	const Case cases[] = {
		{0, 0, viewer, nullptr, {viewer->mo}}, {0, 0, nullptr, nullptr, {}}, {1, 0, viewer, &sectors[1], {origin1}},
		{1, 0, viewer, nullptr, {origin0}}, {1, 0, nullptr, nullptr, {}}, {2, 0, nullptr, nullptr, {nullptr}},
		{3, 0, nullptr, nullptr, {origin1, origin2}}, {4, 0, viewer, nullptr, {}},
		{0, 1, viewer, nullptr, {viewer->mo}}, {0, 1, unseen, nullptr, {}},
		{2, 2, nullptr, nullptr, {}}, // the view stands in untagged sector 0
	};
	for (const Case &c : cases)
	{
		CallTrace_Start();
		yrvo::test::RecordSounds();
		activator_t activator{};
		yrvo::test::RecordSounds();
		activator.mo = c.activator ? c.activator->mo : nullptr;
		activator.sector = c.callsector;
		EXPECT_TRUE(RunWith(414, {0, c.source, c.listener, 6}, &activator, {"20"}));
		std::vector<const void *> heard;
		for (const yrvo::test::SoundStart &start : yrvo::test::SoundStartRecord())
			heard.push_back(start.origin);
		EXPECT_EQ(SoundsStarted(), std::vector<int32_t>(c.origins.size(), 20)) << c.source << " " << c.listener;
		EXPECT_EQ(heard, std::vector<const void *>(c.origins.begin(), c.origins.end()))
			<< c.source << " " << c.listener;
	}

	// Listener 2: inside a 3D floor whose control sector carries the tag.
	ffloor_t rover{};
	// The control sector spans 0 to 128 and the viewer is 32 tall. Touching counts as inside: feet
	// at 128 or head at 0 (z -32) still hear the sound, one unit further does not.
	rover.secnum = 1; // floor 0, ceiling 128
	sectors[0].ffloors = &rover;
	viewer->mo->height = 32 * FRACUNIT;
	for (const auto &[z, heard] :
		std::vector<std::pair<int, bool>>{{0, true}, {128, true}, {129, false}, {-32, true}, {-33, false}})
	{
		viewer->mo->z = z * FRACUNIT;
		CallTrace_Start();
		yrvo::test::RecordSounds();
		EXPECT_TRUE(Run(414, {0, 2, 2, 6}, nullptr, {"20"}));
		EXPECT_EQ(yrvo::test::SoundStartRecord().size(), heard ? 1u : 0u) << z;
	}
	// rover lives on the stack of this test, so the sector must let go of it before the test ends.
	// It would also keep the next check from telling the sector's own tag apart.
	sectors[0].ffloors = nullptr;
	viewer->mo->z = 0;

	// Listener 2 hears once the view stands in a tagged sector.
	P_UnsetThingPosition(viewer->mo);
	// The object is unlinked before its coordinates change and linked again afterwards, so that it
	// leaves the old sector's list and joins the new one's.
	viewer->mo->x = 320 * FRACUNIT;
	P_SetThingPosition(viewer->mo);
	CallTrace_Start();
	yrvo::test::RecordSounds();
	EXPECT_TRUE(Run(414, {0, 2, 2, 6}, nullptr, {"20"}));
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 1u);
}

// ------------------------------------------------------------------ scripts and trigger lines

TEST_F(SpecialObjects, ScriptsAndTriggerLines)
{
	Load(1);
	EXPECT_TRUE(Run(443, {}));
	EXPECT_NE(log.find("Special 443 is missing the hook name of the Lua function to call! (This should be given in "
					   "stringarg0)\n"),
		std::string::npos)
		<< log;
	// Names are kept in upper case; the line's is used as it is written.
	yrvo::test::RunScript("rawset(_G, 'seen', '') addHook('SpecialExecute', function(activator, args, strings) "
						  "rawset(_G, 'seen', seen .. 'ran ') end, 'MyHook')");
	// A name that matches no hook is not an error: the call succeeds and seen stays empty.
	EXPECT_TRUE(Run(443, {}, nullptr, {"MyHook"}));
	EXPECT_EQ(yrvo::test::ScriptGlobal("seen"), "");
	EXPECT_TRUE(Run(443, {}, nullptr, {"MYHOOK"}));
	EXPECT_EQ(yrvo::test::ScriptGlobal("seen"), "ran ");

	for (int16_t special : {475, 476, 477, 478})
	{
		EXPECT_FALSE(Run(special, {1, 2}));
		EXPECT_EQ(log, "Special type " + std::to_string(special) + ": No script name given\n");
	}
	// The named script keeps its first two arguments and counts its runs; it waits long enough for the others.
	yrvo::test::UseMapScripts("mapvar 0\nmapvar 1\nmapvar 2\nscript \"OPEN\" args 9\n pushscriptvar 0\n"
							  " assignmapvar 0\n pushscriptvar 8\n assignmapvar 1\n incmapvar 2\n delaydirect 100\n"
							  " terminate\n");
	// The first argument is not passed on, so the script receives 1 to 9. Map variable 0 takes the
	// script's first argument and variable 1 its ninth; variable 2 counts the runs.
	EXPECT_TRUE(Run(475, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr, {"OPEN", "text"}));
	// The script starts running only with a tick, so its variables are read after one.
	ACS_Tick();
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 1);
	EXPECT_EQ(yrvo::test::MapScriptVar(1), 9);
	EXPECT_TRUE(Run(476, {0, 11}, nullptr, {"OPEN"}));
	ACS_Tick();
	EXPECT_EQ(yrvo::test::MapScriptVar(0), 11) << "a second thread of the running script";
	// This run passed a single argument. The others arrive as 0, and the script copies its ninth
	// into variable 1.
	EXPECT_EQ(yrvo::test::MapScriptVar(1), 0);
	EXPECT_EQ(yrvo::test::MapScriptVar(2), 2);
	// 477 pauses every thread of the named script, and 478 ends them.
	EXPECT_TRUE(Run(477, {}, nullptr, {"OPEN"}));
	EXPECT_FALSE(ACSEnv.hasActiveThread()) << "both paused";
	EXPECT_TRUE(Run(478, {}, nullptr, {"OPEN"}));
	EXPECT_FALSE(
		ACSEnv.mapScope().scriptRunning(ACSEnv.mapScope().findScriptRefByName(ACSEnv.strings.intern("OPEN")).script));

	// Trigger lines: the tag given, or one drawn between the two bounds.
	P_SetRandSeed(1, 99);
	EXPECT_TRUE(Run(450, {12}));
	EXPECT_EQ(log, "P_LinedefExecute: Executing trigger linedefs of tag 12\n");
	for (int i = 0; i < 10; i++)
	{
		// The bounds are given with the larger one first and must still give tags from 7 to 9.
		EXPECT_TRUE(Run(451, {9, 7}));
		const int tag = std::atoi(log.c_str() + std::strlen("P_LinedefExecute: Executing trigger linedefs of tag "));
		EXPECT_GE(tag, 7) << log;
		EXPECT_LE(tag, 9) << log;
	}
}

TEST_F(SpecialObjects, DyeTakesOnlyColoursInUse)
{
	Load(1);
	mobj_t *mo = Spawn(MT_RING, 10, 10);
	EXPECT_TRUE(Run(463, {}, mo, {"5"}));
	// The colour reaches the object through the action variables, with the text's number in var2.
	EXPECT_EQ(var1, 0);
	EXPECT_EQ(var2, 5);
	EXPECT_FALSE(Run(463, {}, mo, {"-1"}));
	// The colour count itself is the first number out of range. The temporary string lives until
	// the end of the whole expression, so the pointer stays valid during the call.
	EXPECT_FALSE(Run(463, {}, mo, {std::to_string(numskincolors).c_str()}));
	EXPECT_FALSE(Run(463, {}, nullptr, {"5"}));
}

} // namespace

} // namespace unity_world_special_objects_test
