// Map things turned into objects: the type by editor number, starts and the
// numbers that spawn nothing, gametype filters, spawn heights, thing IDs, the
// per-type set-up, item patterns, hoops and the ring reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "mobj_fixture.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/sim_units.h"

namespace unity_playsim_mapthing_test
{

namespace
{

// One state shared by the rows that Row() sets up: it is made in SetUp() and written to their
// spawnstate, so objects of different types start in the same state.
constexpr int32_t S_STAY = S_FIRSTFREESLOT + 500;
constexpr mobjtype_t FREE = MT_FIRSTFREESLOT;
constexpr uint16_t kFreeNumber = 3000;

// Fixture with a five-room map and a small kit: Row() ties an editor number to an object type, and
// Thing() builds a map thing that a test changes and hands to the spawn code. FREE starts out
// holding kFreeNumber, so a test about thing fields needs no row of its own.
class MapThings : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		MakeState(S_STAY, -1, S_STAY);
		// Room 0 plain; room 1 holds 3D floors from the control rooms 2 and 3.
		LoadRooms({{.ceiling = 512}, {.ceiling = 256}, {.floor = 40, .ceiling = 48}, {.floor = 96, .ceiling = 100},
			{.ceiling = 256, .special = 2001}});
		Row(FREE, kFreeNumber);
		// The tests start as on a text map. CountsFromTheMapAreHeld turns this off for one case,
		// where a list pattern then spawns nothing.
		udmf = true;
	}

	// A row of radius 16 and height 32 that the editor number spawns; a
	// built-in type holding the same number gives it up.
	mobjtype_t Row(mobjtype_t type, int32_t number, uint32_t flags = 0)
	{
		// The lookup takes the first row holding a number, so a built-in type earlier in the table
		// would win over the row made here. A negative number means the type has no editor number,
		// and there is then nothing to take away.
		for (mobjtype_t other = 0; other < NUMMOBJTYPES; other++)
			if (number >= 0 && other != type && mobjinfo[other].doomednum == number)
				mobjinfo[other].doomednum = -1;
		// The lookup by editor number works from an index. Dropping it here keeps a number just
		// taken from another row from still leading to that row.
		P_InvalidateMobjtypeIndex();
		Type(type, flags);
		// Number and state are written after Type(), so they are what the row ends up with.
		Info(type).doomednum = number;
		Info(type).spawnstate = S_STAY;
		return type;
	}

	// A thing in room 0 (or another room), as the map text leaves it.
	mapthing_t &Thing(uint16_t type, std::size_t room = 0)
	{
		// The reference returned below is to the heap object, not to the vector's slot, so a test
		// may call Thing() again and keep using the earlier result.
		things_.push_back(std::make_unique<mapthing_t>());
		mapthing_t &mt = *things_.back();
		// Fields a test does not set keep the defaults of the map text, so each test writes just
		// the fields it is about. The type and position have to follow this call.
		TextmapThingDefaults(&mt);
		mt.type = type;
		// Things store whole map units while RoomX() and kRoomY are fixed point, so the unit is
		// divided out: kRoomY becomes 64. The result has to fit 16 bits.
		mt.x = static_cast<int16_t>(RoomX(room) / U);
		mt.y = static_cast<int16_t>(kRoomY / U);
		return mt;
	}

	// Held by pointer because spawned objects keep the thing's address in spawnpoint, which must
	// stay valid while the vector grows.
	std::vector<std::unique_ptr<mapthing_t>> things_;
};

// The values are picked so that a shortened copy shows: late array slots, a negative angle and
// numbers that do not fit a byte. The links are checked both ways, from thing to object and back.
TEST_F(MapThings, ObjectTakesTheThingsFields)
{
	// A writable array, since stringargs holds plain char pointers. Its address is compared later
	// with the object's string to tell a copy from a shared pointer.
	char name[] = "banner";
	mapthing_t &mt = Thing(kFreeNumber);
	mt.angle = 90;
	mt.pitch = 45;
	// Negative degrees wrap around the circle: -90 becomes 270, which is what the object's roll is
	// compared with.
	mt.roll = -90;
	mt.scale = 2 * U;
	mt.spritexscale = U / 2;
	mt.tid = 5;
	mt.args[3] = 7;
	mt.specialargs[9] = -4;
	// Above 255 on purpose: squeezed through a byte, 300 would come out as 44.
	mt.special = 300;
	mt.stringargs[1] = name;
	mobj_t *mo = P_SpawnMapThing(&mt);
	ASSERT_NE(mo, nullptr);
	EXPECT_EQ(mo->type, FREE);
	EXPECT_EQ(mt.mobj, mo);
	EXPECT_EQ(mo->spawnpoint, &mt);
	EXPECT_EQ(mo->angle, ANGLE_90);
	EXPECT_EQ(mo->pitch, ANGLE_45);
	EXPECT_EQ(mo->roll, ANGLE_270);
	EXPECT_EQ(mo->scale, 2 * U);
	EXPECT_EQ(mo->destscale, 2 * U);
	EXPECT_EQ(mo->spritexscale, U / 2);
	EXPECT_EQ(P_FindMobjFromTID(5, nullptr, nullptr), mo);
	EXPECT_EQ(mo->args[3], 7);
	EXPECT_EQ(mo->script_args[9], -4);
	EXPECT_EQ(mo->special, 300);
	ASSERT_NE(mo->stringargs[1], nullptr);
	EXPECT_NE(mo->stringargs[1], name) << "the object owns a copy";
	EXPECT_STREQ(mo->stringargs[1], "banner");
	EXPECT_EQ(mo->stringargs[0], nullptr);

	// A negative ID is not carried over: the object spawns normally but ends with ID 0 and no link
	// into the ID hash.
	mapthing_t &negative = Thing(kFreeNumber);
	negative.tid = -3;
	mobj_t *unlinked = P_SpawnMapThing(&negative);
	EXPECT_EQ(unlinked->tid, 0);
	EXPECT_EQ(unlinked->tidprev, nullptr) << "not in the hash";
}

// These numbers are handled before the lookup by type. Some of them fill the start tables as a
// side effect, which the second half checks; the others leave nothing behind when sent through
// P_SpawnMapThing.
TEST_F(MapThings, StartsPatternsAndEmptyNumbersSpawnNothing)
{
	for (uint16_t type : {0, 3328, 1, 16, 33, 34, 35, 36, 600, 605, 611, 750, 777, 778, 1713})
	{
		Info(FREE).doomednum = type; // even a row with the number does not spawn
		EXPECT_EQ(P_SpawnMapThing(&Thing(type)), nullptr) << type;
	}
	// A null result alone would not show an object that was spawned and then not returned, so the
	// world is checked as well.
	EXPECT_TRUE(LiveObjects().empty());
	ASSERT_NE(playerstarts[0], nullptr);
	EXPECT_EQ(playerstarts[0]->type, 1) << "player starts keep their type";
	// Player start n goes into slot n - 1, so number 16 fills slot 15.
	EXPECT_EQ(playerstarts[15]->type, 16);
	EXPECT_EQ(numdmstarts, 1);
	// Unlike player starts, a stored deathmatch start has its type cleared to 0.
	EXPECT_EQ(deathmatchstarts[0]->type, 0);
	EXPECT_EQ(numredctfstarts, 1);
	EXPECT_EQ(numbluectfstarts, 1);
}

// The count stops at 16. Up to there a start is accepted, has its type cleared and becomes
// faultstart, so the pointer ends on the 16th thing, index 15. The 17th changes neither the count
// nor the pointer, and its untouched type shows that it was skipped.
TEST_F(MapThings, SeventeenFaultStarts)
{
	std::vector<mapthing_t *> starts;
	for (int i = 0; i < 17; i++)
		starts.push_back(&Thing(36));
	for (mapthing_t *mt : starts)
		P_SpawnMapThing(mt);
	EXPECT_EQ(numfaultstarts, 16);
	EXPECT_EQ(faultstart, starts[15]);
	EXPECT_EQ(starts[15]->type, 0);
	EXPECT_EQ(starts[16]->type, 36) << "ignored";
}

TEST_F(MapThings, UnknownNumbersSpawnTheUnknownTypeWithAWarning)
{
	// The fallback type needs a usable row too. It gets no editor number, so it can be reached
	// only as the result of a failed lookup.
	Row(MT_UNKNOWN, -1);
	mapthing_t &mt = Thing(4000);
	// A negative coordinate shows that the warning prints positions as signed numbers. The 64
	// beside it is the y that Thing() fills in.
	mt.x = -5;
	mobj_t *mo = nullptr;
	const std::string text = yrvo::test::Captured([&] { mo = P_SpawnMapThing(&mt); });
	EXPECT_NE(text.find("Unknown thing type 4000 placed at (-5, 64)"), std::string::npos) << text;
	ASSERT_NE(mo, nullptr);
	EXPECT_EQ(mo->type, MT_UNKNOWN);
}

// Editor numbers can change while the index exists, so the lookup has to notice both a stale entry
// and a missing one. The writes below go straight to the rows, without
// P_InvalidateMobjtypeIndex().
TEST_F(MapThings, EditorNumbersFindTheFirstRowAndFollowChanges)
{
	Row(FREE + 1, kFreeNumber);
	// Row() has just taken the number away from FREE, so it is written back here to get two rows
	// with the same number.
	Info(FREE).doomednum = kFreeNumber;
	EXPECT_EQ(P_GetMobjtype(kFreeNumber), FREE) << "the first row with the number";
	// The index may still lead to FREE, whose row no longer holds the number. The answer has to
	// move on to the next row that does.
	Info(FREE).doomednum = -1;
	EXPECT_EQ(P_GetMobjtype(kFreeNumber), FREE + 1);
	Info(FREE + 2).doomednum = 3001;
	EXPECT_EQ(P_GetMobjtype(3001), FREE + 2) << "a number given after the index was built";
	EXPECT_EQ(P_GetMobjtype(3002), MT_UNKNOWN);
}

// Rings by gametype and the other filters; heights of the floating types.
TEST_F(MapThings, GametypesFilterAndReplaceTypes)
{
	Row(MT_RING, 300);
	Row(MT_BLUESPHERE, 301);
	Row(MT_CHECKPOINT_END, 302);
	Row(MT_RANDOMITEM, 303);
	Row(MT_PAPERITEMSPOT, 304);
	// A free type whose one special trait is MF_BOSS, so the boss filter is seen to go by the flag
	// and not by a list of types.
	Row(FREE + 1, 305, MF_BOSS);
	struct Case
	{
		uint16_t number;
		uint32_t rules;
		uint8_t attack;
		int32_t arg0;
		mobjtype_t type; // MT_NULL: nothing
		fixed16_t z;
	};
	// Number 300 shows the three outcomes: a ring, nothing in attack mode 4, and a blue sphere
	// under GTR_SPHERES. The floating height of 24 follows the type that is spawned in the end,
	// and a first argument of 1 brings the sphere down to the floor.
	const Case cases[] = {
		{300, 0, 0, 0, MT_RING, 24 * U},
		{300, 0, 4, 0, MT_NULL, 0},
		{300, GTR_SPHERES, 0, 0, MT_BLUESPHERE, 24 * U},
		{300, GTR_SPHERES, 0, 1, MT_BLUESPHERE, 0},
		{302, 0, 0, 0, MT_NULL, 0},
		{302, GTR_CHECKPOINTS, 0, 0, MT_CHECKPOINT_END, 0},
		{303, GTR_CIRCUIT, 0, 0, MT_RANDOMITEM, 0},
		{303, GTR_CIRCUIT | GTR_PAPERITEMS, 0, 0, MT_PAPERITEMSPOT, 0},
		{305, 0, 0, 0, MT_NULL, 0},
		{305, GTR_BOSS, 0, 0, FREE + 1, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.number) + " rules " + std::to_string(c.rules));
		// Rules and attack mode are set anew for each case, so no case depends on the one before.
		// Objects of earlier cases stay in the world, which is harmless because just the returned
		// one is looked at.
		gametyperules = c.rules;
		yrvo::test::UseAttackMode(c.attack);
		mapthing_t &mt = Thing(c.number);
		mt.args[0] = c.arg0;
		mobj_t *mo = P_SpawnMapThing(&mt);
		if (c.type == MT_NULL)
		{
			EXPECT_EQ(mo, nullptr);
			continue;
		}
		ASSERT_NE(mo, nullptr);
		EXPECT_EQ(mo->type, c.type);
		EXPECT_EQ(mo->z, c.z);
	}
}

// The expected heights follow from an object 32 units high. In room 0 with its ceiling at 512, a
// flipped object rests at 512 - 32 = 480, and a thing height of 10 then counts downward, to 470.
TEST_F(MapThings, SpawnHeights)
{
	Row(MT_RING, 300);
	struct Case
	{
		std::size_t room;
		int16_t z;
		bool flip;
		uint8_t layer;
		// INT32_MAX stands for no fixed height. With another value the thing's own z is ignored: z
		// 10 with a fixed 77 gives 77.
		fixed16_t absolutez;
		fixed16_t expected;
	};
	const Case cases[] = {
		{0, 0, false, 0, INT32_MAX, 0},
		{0, 0, true, 0, INT32_MAX, 480 * U}, // hangs from the ceiling
		{0, 10, false, 0, INT32_MAX, 10 * U},
		{0, 10, true, 0, INT32_MAX, 470 * U},
		{0, 10, false, 0, 77 * U, 77 * U}, // a fixed height wins
		{1, 0, false, 0, INT32_MAX, 0},    // layer 0 ignores 3D floors
		{1, 0, false, 1, INT32_MAX, 48 * U},
		{1, 2, false, 2, INT32_MAX, 102 * U},
		{1, 0, false, 3, INT32_MAX, 100 * U}, // beyond the count: the last
		{1, 0, true, 1, INT32_MAX, 96 * U - 32 * U},
	};
	// Seen from room 1, these are slabs from 40 to 48 and from 96 to 100. Layers count upward for
	// a standing object, so layer 2 with z 2 gives 100 + 2 = 102. For a flipped one they count
	// downward, so its layer 1 is the upper slab's underside, and 96 - 32 = 64.
	AddFakeFloor(1, 2, FOF_EXISTS | FOF_SOLID);
	AddFakeFloor(1, 3, FOF_EXISTS | FOF_SOLID);
	for (const Case &c : cases)
	{
		SCOPED_TRACE(
			testing::Message() << "room " << c.room << " z " << c.z << " flip " << c.flip << " layer " << int{c.layer});
		mapthing_t &mt = Thing(kFreeNumber, c.room);
		mt.z = c.z;
		mt.options = c.flip ? MTF_OBJECTFLIP : 0;
		mt.layer = c.layer;
		mt.absolutez = c.absolutez;
		mobj_t *mo = P_SpawnMapThing(&mt);
		ASSERT_NE(mo, nullptr);
		EXPECT_EQ(mo->z, c.expected);
		EXPECT_EQ((mo->eflags & MFE_VERTICALFLIP) != 0, c.flip);
	}
	// A ring floats 24 units up unless its first argument is set; flipped with
	// the argument it takes the ceiling marker.
	mapthing_t &ring = Thing(300);
	ring.args[0] = 1;
	ring.options = MTF_OBJECTFLIP;
	// The result is a marker and not a height, so callers of P_GetMapThingSpawnHeight must be
	// ready for ONFLOORZ and ONCEILINGZ beside real values.
	EXPECT_EQ(P_GetMapThingSpawnHeight(MT_RING, &ring, RoomX(0), kRoomY), ONCEILINGZ);
	ring.options = 0;
	EXPECT_EQ(P_GetMapThingSpawnHeight(MT_RING, &ring, RoomX(0), kRoomY), ONFLOORZ);
	ring.args[0] = 0;
	EXPECT_EQ(P_GetMapThingSpawnHeight(MT_RING, &ring, RoomX(0), kRoomY), 24 * U);
	// An axis gets the floor marker even though an offset of 8 units is passed in.
	EXPECT_EQ(P_GetMobjSpawnHeight(MT_AXIS, RoomX(0), kRoomY, 8 * U, 0, 0, false, U), ONFLOORZ);
	// At scale 2 the object is 64 high, so the flipped spot is 512 - 64 = 448. Leaving out the
	// scale would give 480 and push the object into the ceiling.
	EXPECT_EQ(P_GetMobjSpawnHeight(FREE, RoomX(0), kRoomY, 0, 0, 0, true, 2 * U), 512 * U - 64 * U)
		<< "the type's height, scaled";
}

// Set-ups that remove their object: the caller gets none and the thing no link.
TEST_F(MapThings, SetupsThatRemoveTheirObject)
{
	Row(MT_AAZTREE_HELPER, 310);
	// The parts are spawned by type and need no editor number, but they do need rows with a valid
	// spawn state.
	Row(MT_AAZTREE_SEG, -1);
	Row(MT_AAZTREE_COCONUT, -1);
	Row(MT_AAZTREE_LEAF, -1);
	Row(MT_SPRAYCAN, 311);
	Row(MT_EMBLEM, 312);
	mapthing_t &tree = Thing(310);
	tree.args[1] = 252; // (252 + 4) mod 256: no leaves
	EXPECT_EQ(P_SpawnMapThing(&tree), nullptr);
	EXPECT_EQ(tree.mobj, nullptr);
	// The helper builds the tree first and is removed afterwards, so its parts have to outlive it.
	EXPECT_EQ(OfType(MT_AAZTREE_SEG).size(), 2u);
	EXPECT_EQ(OfType(MT_AAZTREE_COCONUT).size(), 1u);
	EXPECT_TRUE(OfType(MT_AAZTREE_HELPER).empty());

	// The can count is a global that the spawn code raises. Starting at 254 leaves room for one
	// more, and that can takes the old count, 254, as its threshold.
	nummapspraycans = 254;
	mobj_t *can = P_SpawnMapThing(&Thing(311));
	ASSERT_NE(can, nullptr) << "the 255th can";
	EXPECT_EQ(can->threshold, 254);
	EXPECT_EQ(can->scale, 2 * U);
	EXPECT_EQ(nummapspraycans, 255);
	mapthing_t &extra = Thing(311);
	EXPECT_EQ(P_SpawnMapThing(&extra), nullptr) << "the 256th";
	EXPECT_EQ(extra.mobj, nullptr);
	// Cleared so that the next null result comes from the attack mode and not from the full count.
	nummapspraycans = 0;
	yrvo::test::UseAttackMode(1);
	EXPECT_EQ(P_SpawnMapThing(&Thing(311)), nullptr) << "attack modes place no cans";
	yrvo::test::UseAttackMode(0);

	// No emblem is defined for this map and tag, so the set-up gives up with a message that names
	// both.
	mapthing_t &medal = Thing(312);
	medal.tid = 9;
	yrvo::test::UseGameMap(1);
	mobj_t *mo = nullptr;
	const std::string text = yrvo::test::Captured([&] { mo = P_SpawnMapThing(&medal); });
	EXPECT_EQ(mo, nullptr);
	EXPECT_NE(text.find("P_SetupEmblem: No map emblem for map 1 with tag 9 found!"), std::string::npos) << text;
}

// A script hook that takes over skips the type's set-up and the common tail.
TEST_F(MapThings, HookTakingOverSkipsEverySetup)
{
	// These flags are what the normal set-up alters: it makes the spike solid and takes
	// MF_NOBLOCKMAP away. If the hook takes over, the row's flags must come through unchanged.
	Row(MT_SPIKE, 320, MF_SCENERY | MF_NOBLOCKMAP | MF_NOCLIPHEIGHT | MF_NOGRAVITY);
	Row(FREE + 1, 321, MF_SPRING);
	Info(FREE + 1).damage = 10;
	for (bool handled : {false, true})
	{
		SCOPED_TRACE(handled);
		// The hook is put back at the end of each pass. The unary plus turns the two lambdas into
		// plain function pointers, since the two branches of the conditional would otherwise have
		// different types.
		const yrvo::test::Scoped<bool (*)(mobj_t *, mapthing_t *)> hook(
			mapthing_hooks.scripts_take_over,
			handled ? +[](mobj_t *, mapthing_t *) { return true; } : +[](mobj_t *, mapthing_t *) { return false; });
		mobj_t *spike = P_SpawnMapThing(&Thing(320));
		mapthing_t &spring = Thing(321);
		// At angle 0 one radius behind lies along x alone, so the expected shift is simply -16.
		spring.angle = 0;
		mobj_t *sprung = P_SpawnMapThing(&spring);
		ASSERT_NE(spike, nullptr);
		ASSERT_NE(sprung, nullptr);
		EXPECT_EQ((spike->flags & MF_SOLID) != 0, !handled);
		EXPECT_EQ((spike->flags & MF_NOBLOCKMAP) != 0, handled);
		EXPECT_EQ(sprung->sprxoff, handled ? 0 : -16 * U) << "the picture one radius behind";
	}
}

// Waypoints reuse general object fields: movecount holds the thing's ID, threshold the second ID
// from the first argument, and the flags are spread over several more. This pins down which field
// carries what.
TEST_F(MapThings, WaypointsKeepTheirFlagsAndList)
{
	Row(MT_WAYPOINT, 330);
	struct Case
	{
		int32_t flags;
		int32_t enabled, shortcut, respawn, finish, movefactor;
	};
	// Two bits work in reverse: 1 clears the enabled mark and 4 the respawn mark, which are both
	// set by default. Bit 8 marks the finish and clears respawning too.
	const Case cases[] = {
		{0, 1, 0, 1, 0, 0},
		{1, 0, 0, 1, 0, 0},
		{2, 1, 1, 1, 0, 0},
		{4, 1, 0, 0, 0, 0},
		{8, 1, 0, 0, 1, 0},
		{16, 1, 0, 1, 0, 1},
	};
	// Waypoints form a list through tracer with waypointcap as its head. A new one goes in front,
	// so its tracer has to be the waypoint of the previous pass, or null for the first.
	mobj_t *previous = nullptr;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.flags);
		mapthing_t &mt = Thing(330, 4);
		mt.y = 100;
		mt.tid = 7;
		mt.args[0] = 8;
		// A radius argument of 0 means the default of 384 units. The first case passes 100 to show
		// that a given radius is taken as it is.
		mt.args[1] = c.flags == 0 ? 100 : 0;
		mt.args[2] = c.flags;
		mobj_t *mo = P_SpawnMapThing(&mt);
		ASSERT_NE(mo, nullptr);
		EXPECT_EQ(mo->movecount, 7);
		EXPECT_EQ(mo->threshold, 8);
		EXPECT_EQ(mo->radius, c.flags == 0 ? 100 * U : 384 * U);
		EXPECT_EQ(mo->extravalue1, c.enabled);
		EXPECT_EQ(mo->lastlook, c.shortcut);
		EXPECT_EQ(mo->reactiontime, c.respawn);
		EXPECT_EQ(mo->extravalue2, c.finish);
		EXPECT_EQ(mo->movefactor, c.movefactor);
		// The finish line is room 4's west wall (x = 640): a finish waypoint sits on it.
		EXPECT_EQ(mo->x, c.finish ? 640 * U : RoomX(4));
		EXPECT_EQ(waypointcap, mo);
		EXPECT_EQ(mo->tracer, previous);
		previous = mo;
	}
}

// The thing's height decides whether a capsule stands or floats, and that sets its full size:
// normal on the ground, double in the air. Bit 2 of the third argument swaps the two sizes, so a
// floating capsule with the bit ends at normal size.
TEST_F(MapThings, ItemCapsulesFloatOrStandAndGrow)
{
	Row(MT_ITEMCAPSULE, 340);
	struct Case
	{
		int16_t z;
		int32_t arg2;
		bool floating;
		fixed16_t full;
	};
	const Case cases[] = {{0, 0, false, U}, {0, 2, false, 2 * U}, {50, 0, true, 2 * U}, {50, 2, true, U}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "z " << c.z << " bits " << c.arg2);
		mapthing_t &mt = Thing(340);
		mt.z = c.z;
		mt.args[0] = 5;
		mt.args[1] = 2;
		mt.args[2] = c.arg2;
		mobj_t *mo = P_SpawnMapThing(&mt);
		ASSERT_NE(mo, nullptr);
		EXPECT_EQ((mo->flags & MF_NOGRAVITY) != 0, c.floating);
		EXPECT_EQ(mo->extravalue1, c.full);
		EXPECT_EQ(mo->threshold, 5);
		// The stored count is one above the argument: 2 gives 3.
		EXPECT_EQ(mo->movecount, 3);
	}
}

// IDs index tables of 16 entries. The values just outside, 16 and -1, have to warn and leave both
// the table and its neighbours alone, while the object itself still spawns.
TEST_F(MapThings, SkyboxPointsNeedAnIdOfTheTable)
{
	Row(MT_SKYBOX, 350);
	for (int16_t id : {16, -1})
	{
		mapthing_t &mt = Thing(350);
		mt.tid = id;
		const std::string text = Output([&] { EXPECT_NE(P_SpawnMapThing(&mt), nullptr); });
		// The thing is printed as -1 because it was built by the test and is not part of the
		// loaded map's array.
		EXPECT_NE(text.find("Skybox ID " + std::to_string(id) + " of mapthing -1 is not between 0 and 15"),
			std::string::npos)
			<< text;
	}
	EXPECT_TRUE(std::all_of(std::begin(skyboxviewpnts), std::end(skyboxviewpnts), [](mobj_t *m) { return !m; }));
	mapthing_t &view = Thing(350);
	view.tid = 15;
	mapthing_t &centre = Thing(350);
	centre.tid = 15;
	// The first argument picks the table: 0 stores a view point, 1 a centre point. Both use the
	// same ID, so a mix-up would show.
	centre.args[0] = 1;
	EXPECT_EQ(skyboxviewpnts[15], nullptr);
	mobj_t *v = P_SpawnMapThing(&view);
	mobj_t *c = P_SpawnMapThing(&centre);
	EXPECT_EQ(skyboxviewpnts[15], v);
	EXPECT_EQ(skyboxcenterpnts[15], c);
}

// Number 0 comes twice and is counted once, so four things give a count of 3. Health holds the
// number plus one, which makes number 0 a health of 1.
TEST_F(MapThings, CheatChecksCountDistinctNumbers)
{
	Row(MT_CHEATCHECK, 360);
	for (int32_t number : {0, 1, 0, 4})
	{
		mapthing_t &mt = Thing(360);
		mt.args[0] = number;
		EXPECT_EQ(P_SpawnMapThing(&mt)->health, number + 1);
	}
	EXPECT_EQ(numcheatchecks, 3);
}

// ------------------------------------------------------------------ patterns

class Patterns : public MapThings
{
protected:
	// Rings are what patterns fall back on, and blue spheres are their replacement under
	// GTR_SPHERES. The hoop parts get no editor number because P_SpawnHoop creates them by type.
	void SetUp() override
	{
		MapThings::SetUp();
		Row(MT_RING, 300);
		Row(MT_BLUESPHERE, 301);
		Row(MT_HOOP, -1);
		Row(MT_HOOPCENTER, -1);
		Row(MT_HOOPCOLLIDE, -1);
	}
	static std::vector<fixed16_t> Heights(const std::vector<mobj_t *> &objects)
	{
		std::vector<fixed16_t> z;
		for (const mobj_t *mo : objects)
			z.push_back(mo->z);
		return z;
	}
};

// The first item stands one step away and not on the thing itself. With z 8 and a spacing of 64
// the column begins at 8 + 64 = 72 and its fifth ring is at 8 + 320 = 328.
TEST_F(Patterns, RowsStartOneSpacingFromTheThing)
{
	mapthing_t &column = Thing(600);
	column.z = 8;
	P_SpawnItemPattern(&column);
	const std::vector<mobj_t *> rings = OfType(MT_RING);
	EXPECT_EQ(Heights(rings), (std::vector<fixed16_t>{72 * U, 136 * U, 200 * U, 264 * U, 328 * U}));
	for (const mobj_t *ring : rings)
	{
		EXPECT_EQ(ring->x, RoomX(0));
		EXPECT_EQ(ring->spawnpoint, nullptr) << "the thing copy is forgotten";
	}
	EXPECT_EQ(column.mobj, nullptr);

	// Cleared so that the next OfType() returns just the rings of the following pattern.
	for (mobj_t *mo : rings)
		P_RemoveMobj(mo);
	// Flipped, the column starts from the hanging height, 512 - 32 = 480, so its first ring is at
	// 480 - 64 = 416.
	mapthing_t &hanging = Thing(600);
	hanging.options = MTF_OBJECTFLIP;
	P_SpawnItemPattern(&hanging);
	EXPECT_EQ(Heights(OfType(MT_RING)), (std::vector<fixed16_t>{416 * U, 352 * U, 288 * U, 224 * U, 160 * U}))
		<< "downward from the ceiling";

	for (mobj_t *mo : OfType(MT_RING))
		P_RemoveMobj(mo);
	// The slanted row moves 64 along the thing's angle and 64 up with each ring. At 90 degrees the
	// first part is along y, so the fifth ring is 320 away in both y and z.
	mapthing_t &slanted = Thing(602);
	slanted.angle = 90;
	P_SpawnItemPattern(&slanted);
	const std::vector<mobj_t *> slant = OfType(MT_RING);
	ASSERT_EQ(slant.size(), 5u);
	EXPECT_EQ(slant[0]->y, kRoomY + 64 * U);
	EXPECT_EQ(slant[4]->y, kRoomY + 320 * U);
	EXPECT_EQ(slant[4]->z, 320 * U);
}

TEST_F(Patterns, ListsAlternateAndFilteredEntriesLeaveNoGap)
{
	// List entries are object types, here by number.
	const std::string typelist = std::to_string(MT_RING) + " " + std::to_string(MT_BLUESPHERE);
	// The thing takes a writable, null-terminated string, and this buffer has to outlive the
	// spawning.
	std::vector<char> text(typelist.begin(), typelist.end());
	text.push_back('\0');
	struct Case
	{
		uint32_t rules;
		uint8_t attack;
		std::vector<mobjtype_t> types;
	};
	// The filters work on the list before items are placed. Under GTR_SPHERES the ring entry turns
	// into a sphere, and in attack mode 4 it drops out. Four objects still appear at even steps,
	// because the remaining entry is repeated.
	const Case cases[] = {
		{0, 0, {MT_RING, MT_BLUESPHERE, MT_RING, MT_BLUESPHERE}},
		{GTR_SPHERES, 0, {MT_BLUESPHERE, MT_BLUESPHERE, MT_BLUESPHERE, MT_BLUESPHERE}},
		{0, 4, {MT_BLUESPHERE, MT_BLUESPHERE, MT_BLUESPHERE, MT_BLUESPHERE}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.rules << " " << int{c.attack});
		for (mobj_t *mo : LiveObjects())
			P_RemoveMobj(mo);
		gametyperules = c.rules;
		yrvo::test::UseAttackMode(c.attack);
		mapthing_t &mt = Thing(610);
		mt.stringargs[0] = text.data();
		mt.args[0] = 4;
		mt.args[2] = 10;
		P_SpawnItemPattern(&mt);
		std::vector<mobjtype_t> types;
		for (const mobj_t *mo : LiveObjects())
			types.push_back(mo->type);
		EXPECT_EQ(types, c.types);
		EXPECT_EQ(Heights(LiveObjects()), (std::vector<fixed16_t>{10 * U, 20 * U, 30 * U, 40 * U}));
	}
}

TEST_F(Patterns, ListTextsKeep128Types)
{
	std::string text;
	for (int i = 0; i < 200; i++)
		text += std::to_string(i) + " ";
	// One slot more than the parser may fill. The mark in it shows an overrun that the returned
	// count would hide.
	mobjtype_t types[MAXPATTERNTYPES + 1] = {};
	types[MAXPATTERNTYPES] = -7;
	EXPECT_EQ(P_ParseItemTypes(text.c_str(), types), MAXPATTERNTYPES);
	EXPECT_EQ(types[127], 127);
	EXPECT_EQ(types[MAXPATTERNTYPES], -7) << "nothing past the list";
	// Without a text the list is not empty: it holds a single ring, so a pattern without a list
	// still has something to place.
	EXPECT_EQ(P_ParseItemTypes(nullptr, types), 1);
	EXPECT_EQ(types[0], MT_RING);
}

// The count is an argument from the map and can be anything. Too large a count is cut to
// MAXTHINGOBJECTS with a warning, while zero and negative counts quietly place nothing.
TEST_F(Patterns, CountsFromTheMapAreHeld)
{
	struct Case
	{
		uint16_t type;
		int32_t count;
		bool textmap;
		std::size_t spawned;
		bool warned;
	};
	const Case cases[] = {
		{610, 5000, true, MAXTHINGOBJECTS, true},
		{611, INT32_MAX, true, MAXTHINGOBJECTS, true},
		{610, 0, true, 0, false},
		{611, -5, true, 0, false},
		{610, 3, false, 0, false}, // binary maps have no list patterns
		{611, 3, true, 3, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.type << " " << c.count);
		for (mobj_t *mo : LiveObjects())
			P_RemoveMobj(mo);
		udmf = c.textmap;
		mapthing_t &mt = Thing(c.type);
		mt.args[0] = c.count;
		mt.args[1] = 8;
		const std::string text = yrvo::test::Captured([&] { P_SpawnItemPattern(&mt); });
		EXPECT_EQ(OfType(MT_RING).size(), c.spawned);
		// Compared in both directions, so a warning for a count that was not cut fails as well.
		EXPECT_EQ(text.find("held to 1024, at most 1024 objects") != std::string::npos, c.warned) << text;
	}
}

// Eight rings at radius 96 stand 45 degrees apart in an upright circle. Object z is the underside,
// so half the height of 32 is taken off: item 0 is at 100 - 16 = 84 and item 2, a quarter turn on,
// at 196 - 16 = 180.
TEST_F(Patterns, CirclesStandUprightAlongTheThing)
{
	mapthing_t &mt = Thing(604);
	mt.z = 100;
	mt.angle = 90;
	P_SpawnItemPattern(&mt);
	const std::vector<mobj_t *> rings = OfType(MT_RING);
	ASSERT_EQ(rings.size(), 8u);
	// Item 0 lies along the thing's facing (north), item 2 on top, through their middles.
	EXPECT_EQ(rings[0]->x, RoomX(0));
	EXPECT_NEAR(rings[0]->y, kRoomY + 96 * U, 2);
	EXPECT_EQ(rings[0]->z, 100 * U - 16 * U);
	EXPECT_NEAR(rings[2]->z, 196 * U - 16 * U, 2);
	EXPECT_NEAR(rings[2]->y, kRoomY, 2);
}

TEST_F(Patterns, HoopsBuildSegmentsAndCollisionCircles)
{
	struct Case
	{
		int32_t size;
		std::size_t segments;
		std::vector<std::size_t> circles;
	};
	// The segment count is the size divided by 4, rounded down: 128 gives 32, 7 gives 1 and 3
	// gives none. The first collision circle has half as many parts as there are segments, so a
	// single segment gets none.
	const Case cases[] = {
		{128, 32, {16, 8, 4}},
		{3, 0, {}},
		{7, 1, {}},
		{8, 2, {1}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.size);
		for (mobj_t *mo : LiveObjects())
			P_RemoveMobj(mo);
		mapthing_t &mt = Thing(1713);
		mt.z = 200;
		mt.args[0] = c.size;
		P_SpawnHoop(&mt);
		const std::vector<mobj_t *> centres = OfType(MT_HOOPCENTER);
		ASSERT_EQ(centres.size(), 1u);
		const mobj_t *centre = centres[0];
		EXPECT_EQ(centre->z, 200 * U - 16 * U);
		EXPECT_EQ(centre->extravalue1, static_cast<int32_t>(c.segments));
		// A twelfth of the size, which P_MoveHoop multiplies by the fuse to get the radius.
		EXPECT_EQ(centre->extravalue2, c.size * U / 12);
		const std::vector<mobj_t *> segments = OfType(MT_HOOP);
		ASSERT_EQ(segments.size(), c.segments);
		std::size_t collide = 0;
		for (std::size_t n : c.circles)
			collide += n;
		EXPECT_EQ(OfType(MT_HOOPCOLLIDE).size(), collide);
		// The centre exists even for a hoop too small for segments, but the checks below need a
		// first segment.
		if (c.segments == 0)
			continue;
		// Segment 0 on the circle's east side at its centre height, 8 on top.
		EXPECT_EQ(segments[0]->x, RoomX(0) + c.size * U);
		EXPECT_EQ(segments[0]->target, centre);
		EXPECT_EQ(segments[0]->hprev, nullptr);
		std::size_t chained = 1;
		for (const mobj_t *mo = segments[0]; mo->hnext; mo = mo->hnext)
			chained++;
		EXPECT_EQ(chained, c.segments + collide) << "one chain in spawn order";
		if (c.size == 128)
		{
			// Segment 8 of 32 is a quarter turn from the east side, which is the top: 200 + 128 -
			// 16 = 312. The first collision circle has half the radius, hence 64.
			EXPECT_EQ(segments[8]->z, 200 * U + 128 * U - 16 * U);
			EXPECT_EQ(OfType(MT_HOOPCOLLIDE)[0]->x, RoomX(0) + 64 * U);
		}
	}
}

// Moving a segment with the fuse that matches its spawn radius has to leave it in place, or hoops
// would jump on their first move. A size of 48 and a fuse of 12 give 12 × 48 / 12 = 48, the radius
// they were spawned with.
TEST_F(Patterns, MovingSegmentsSpreadFromWhereTheySpawned)
{
	mapthing_t &mt = Thing(1713);
	mt.z = 200;
	mt.args[0] = 48;
	P_SpawnHoop(&mt);
	std::vector<mobj_t *> segments = OfType(MT_HOOP);
	ASSERT_EQ(segments.size(), 12u);
	for (mobj_t *segment : segments)
	{
		const fixed16_t x = segment->x, y = segment->y, z = segment->z;
		segment->fuse = 12; // fuse × size / 12 is the spawn radius
		P_MoveHoop(segment);
		EXPECT_NEAR(segment->x, x, 2);
		EXPECT_NEAR(segment->y, y, 2);
		EXPECT_NEAR(segment->z, z, 2);
	}
	// A fuse of 24 gives radius 96. Segment 3 of 12 is the top one, so the height alone shows it:
	// 200 + 96 - 16 = 280.
	segments[3]->fuse = 24;
	P_MoveHoop(segments[3]);
	EXPECT_NEAR(segments[3]->z, 200 * U + 96 * U - 16 * U, 128)
		<< "twice as far out (the table's sine is just below 1)";
	segments[4]->extravalue1 = 0;
	const fixed16_t x = segments[4]->x;
	// If it did move, a radius of 30 × 48 / 12 = 120 would take this segment from 24 to 60 units
	// west of the centre, so comparing x is enough.
	segments[4]->fuse = 30;
	P_MoveHoop(segments[4]);
	EXPECT_EQ(segments[4]->x, x) << "no segment count: not moved";
}

// The limit covers segments and collision parts together. The lower bound keeps the cut from being
// far too strict: more than 1008 of the 1024 objects must be used.
TEST_F(Patterns, HoopSizesAreHeld)
{
	mapthing_t &mt = Thing(1713);
	mt.args[0] = 100000;
	const std::string text = yrvo::test::Captured([&] { P_SpawnHoop(&mt); });
	EXPECT_NE(text.find("Map thing -1 (type 1713): count 100000 held to"), std::string::npos) << text;
	const std::size_t objects = OfType(MT_HOOP).size() + OfType(MT_HOOPCOLLIDE).size();
	EXPECT_LE(objects, static_cast<std::size_t>(MAXTHINGOBJECTS));
	EXPECT_GT(objects, static_cast<std::size_t>(MAXTHINGOBJECTS) - 16);
}

// The reload removes rings (not those being pulled) and marked hoops with
// their parts, and spawns them again from the map's things.
TEST_F(Patterns, ReloadPutsRingsPatternsAndHoopsBack)
{
	// The reload works from the loaded map's own things, so this test needs them in the map text;
	// those made by Thing() are not among them.
	yrvo::fixtures::RoomMap room = yrvo::fixtures::SpecialRooms({{.ceiling = 512}});
	const auto thing = [&](int type, int arg0) {
		room.text.Block("thing",
			{{"type", std::to_string(type)}, {"x", "32.0"}, {"y", "32.0"}, {"arg0", std::to_string(arg0)}});
	};
	thing(300, 0);
	thing(600, 0);
	thing(1713, 48);
	thing(kFreeNumber, 0);
	LoadMap(room);
	ASSERT_EQ(nummapthings, 4u);
	for (std::size_t i = 0; i < nummapthings; i++)
		P_SpawnMapThingOfAnyKind(&mapthings[i]);
	const std::size_t hoopparts = OfType(MT_HOOP).size() + OfType(MT_HOOPCOLLIDE).size();
	ASSERT_EQ(OfType(MT_RING).size(), 6u);
	P_RemoveMobj(OfType(MT_RING)[2]); // collected
	// Taken after one ring was removed, which leaves five. The reload removes four of them, keeps
	// this one and spawns six again: 1 + 6 = 7.
	mobj_t *pulled = OfType(MT_RING)[0];
	pulled->flags2 |= MF2_VESPRAPULL;
	mobj_t *other = OfType(FREE)[0];

	P_ReloadRings();
	EXPECT_EQ(OfType(MT_RING).size(), 7u) << "the pulled ring stays beside the six respawned";
	EXPECT_FALSE(P_MobjWasRemoved(pulled));
	EXPECT_EQ(OfType(MT_HOOPCENTER).size(), 1u);
	EXPECT_EQ(OfType(MT_HOOP).size() + OfType(MT_HOOPCOLLIDE).size(), hoopparts) << "the old parts went";
	EXPECT_EQ(OfType(FREE), std::vector<mobj_t *>{other}) << "other objects are left alone";
	EXPECT_FALSE(P_MobjWasRemoved(mapthings[0].mobj)) << "the ring thing links its new object";
}

// Every pattern, hoops and the set-up types spawned in a race and a battle
// gametype and run for 300 tics: the digest must hold in every build.
TEST_F(Patterns, EverySetupSpawnedAndRunGivesTheRecordedDigest)
{
	const std::vector<std::pair<mobjtype_t, std::vector<mobjtype_t>>> setups = {{MT_BIGTUMBLEWEED, {}}, {MT_BANANA, {}},
		{MT_SUNBEAMPALM_STEM, {MT_SUNBEAMPALM_LEAF}}, {MT_WAYPOINT, {}}, {MT_ITEMCAPSULE, {}},
		{MT_BATTLECAPSULE, {MT_BATTLECAPSULE_PIECE}}, {MT_THZTREE, {MT_THZTREEBRANCH}}, {MT_BIGFERN, {MT_BIGFERNLEAF}},
		{MT_HHZTREE_TOP, {MT_HHZTREE_PART}}, {MT_AAZTREE_HELPER, {MT_AAZTREE_SEG, MT_AAZTREE_COCONUT, MT_AAZTREE_LEAF}},
		{MT_WALLSPIKE, {MT_WALLSPIKEBASE}}, {MT_SPIKE, {}}, {MT_CHEATCHECK, {}}, {MT_ANCIENTSHRINE, {}}};
	std::vector<mapthing_t *> map;
	uint16_t number = 400;
	for (const auto &[type, parts] : setups)
	{
		// The set-up types take the numbers from 400 upward, in list order. Changing this order
		// changes rooms, angles and spawn order, and with them the recorded digests.
		Row(type, number);
		for (mobjtype_t part : parts)
			Row(part, -1);
		mapthing_t &mt = Thing(number++, map.size() % 4);
		mt.angle = static_cast<int16_t>(map.size() * 37);
		mt.args[0] = 2;
		mt.args[1] = 3;
		map.push_back(&mt);
	}
	// The things point into this string, so it has to live through both runs.
	const std::string list = std::to_string(MT_RING) + " " + std::to_string(MT_BANANA);
	for (uint16_t type : {600, 601, 602, 603, 604, 605, 610, 611, 1713, 1713})
	{
		mapthing_t &mt = Thing(type, map.size() % 4);
		mt.angle = 30;
		mt.pitch = 20;
		// The two hoops differ in size: the first is added when the list holds 22 things and gets
		// 48, the second at 23 and gets 48 + 80 = 128.
		mt.args[0] = type == 1713 ? 48 + 80 * (map.size() % 2) : 6;
		mt.args[1] = 40;
		mt.args[2] = 8;
		mt.stringargs[0] = const_cast<char *>(list.c_str());
		map.push_back(&mt);
	}
	struct gametype_run_t
	{
		const char *name;
		uint32_t rules;
		uint64_t recorded;
	};
	for (const gametype_run_t &run : {gametype_run_t{"Race", GTR_CIRCUIT | GTR_CHECKPOINTS, 0x8d54b68f30ab039cull},
			 gametype_run_t{"Battle", GTR_BUMPERS | GTR_SPHERES | GTR_PAPERITEMS, 0xdb2155b5f885d802ull}})
	{
		SCOPED_TRACE(run.name);
		// Each run needs a fresh world, or the second digest would include what the first run
		// left. Map, text-map mark and rules are therefore set again, while the things are shared
		// by both runs.
		Restart();
		LoadRooms({{.ceiling = 512}, {.ceiling = 256}, {.floor = 40, .ceiling = 48}, {.floor = 96, .ceiling = 100},
			{.ceiling = 256, .special = 2001}});
		udmf = true;
		gametyperules = run.rules;
		P_MapStart();
		for (mapthing_t *mt : map)
			P_SpawnMapThingOfAnyKind(mt);
		P_MapEnd();
		yrvo::test::DigestTrace trace(yrvo::test::DigestTrace::Chain::kEndState,
			std::string("Patterns.EverySetupSpawnedAndRunGivesTheRecordedDigest.") + run.name);
		for (int tic = 0; tic < 300; tic++)
		{
			P_Ticker(true);
			trace.Tic(AddObjects);
		}
		// Guards against a digest recorded over a world in which little was spawned.
		EXPECT_GT(LiveObjects().size(), 150u);
		trace.Finish(AddObjects, run.recorded);
	}
}

} // namespace

} // namespace unity_playsim_mapthing_test
