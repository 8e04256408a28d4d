// Sector specials and sector actions: plane contact, damage kinds, special
// flags, the sector actions of map text and the legacy specials of binary maps.
#include <gtest/gtest.h>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_terrain.h"
#include "info/info.h"
#include "playsim/p_inter.h"
#include "playsim/p_user.h"
#include "sound_notes.h"
#include "support/scoped_value.h"
#include "support/damage_seen.h"
#include "support/engine_states.h"
#include "specials_test_util.h"
#include "world/p_floor.h"
#include "world/p_polyobj.h"

namespace unity_world_specials_sectors_test
{

namespace
{

using Q = TextmapWriter;

class SectorSpecials : public SpecialsTest
{
protected:
	// Two rooms; line 7 (room 1) carries tag 9 and counts runs of the
	// action 468 {9, 0, 1, 1} in its args[0]. Fields go to sector 0.
	void LoadRoom(const std::vector<std::pair<std::string, std::string>> &sectorFields)
	{
		Q map = Rooms(2);
		map.Set("linedef", 7, "id", "9");
		for (const auto &[key, value] : sectorFields)
			map.Set("sector", 0, key, value);
		LoadRooms(map);
	}
	static void CountingAction(sector_t &sector, uint32_t activation)
	{
		sector.action = 468;
		sector.args[0] = 9;
		sector.args[1] = 0;
		sector.args[2] = 1;
		sector.args[3] = 1;
		sector.activation = activation;
	}
	// Reads the loaded level, so the count starts from zero again after a reload.
	static int32_t Runs() { return lines[7].args[0]; }

	// Declared before racer so that it is destroyed after it: the player slot, which points at
	// this object once attached, is cleared while the object still exists.
	FakeObject kart;
	FakePlayer racer;
};

TEST_F(SectorSpecials, PlaneContactIsExactAndFollowsGravity)
{
	LoadRoom({});
	sector_t &s = sectors[0];
	struct Case
	{
		uint32_t flags;
		bool flipped;
		fixed16_t z;
		bool touching;
	};
	const fixed16_t top = 128 * FRACUNIT - 32 * FRACUNIT; // head at the ceiling
	// The kart is 32 units tall and the ceiling is at 128, so at z = 96 its head is exactly at the
	// ceiling. The cases with z = 1 and top - 1 are off by the smallest fixed-point step and must
	// already count as no contact.
	const Case cases[] = {
		{MSF_FLIPSPECIAL_FLOOR, false, 0, true},
		{MSF_FLIPSPECIAL_FLOOR, false, 1, false},
		{MSF_FLIPSPECIAL_FLOOR, true, 0, false}, // upside down, no head bump
		{MSF_FLIPSPECIAL_FLOOR | MSF_TRIGGERSPECIAL_HEADBUMP, true, 0, true},
		{0, false, 0, false},
		{MSF_FLIPSPECIAL_CEILING, true, top, true},
		{MSF_FLIPSPECIAL_CEILING, false, top, false},
		{MSF_FLIPSPECIAL_CEILING | MSF_TRIGGERSPECIAL_HEADBUMP, false, top, true},
		{MSF_FLIPSPECIAL_BOTH, true, top - 1, false},
	};
	for (const Case &c : cases)
	{
		// The flags are assigned whole, so no bit of the previous case stays behind.
		s.flags = c.flags;
		kart.PlaceIn(&s, c.z);
		kart->eflags = c.flipped ? MFE_VERTICALFLIP : 0;
		EXPECT_EQ(P_IsMobjTouchingSectorPlane(kart.get(), &s), c.touching)
			<< "flags " << c.flags << " flipped " << c.flipped << " z " << c.z;
	}
}

TEST_F(SectorSpecials, DamageKindsHurtOnTheFloorOrAnywhere)
{
	struct Case
	{
		const char *type;
		fixed16_t z;
		int expectedKind; // -1: no damage
	};
	// Of the kinds tried in the air, only Instakill still hurts there. "Lava" on the floor ends
	// without damage.
	const Case cases[] = {
		{"Generic", 0, DMG_NORMAL},
		{"Generic", 1, -1},
		{"DeathPit", 0, DMG_DEATHPIT},
		{"DeathPit", 64 * FRACUNIT, -1},
		{"Instakill", 0, DMG_INSTAKILL},
		{"Instakill", 64 * FRACUNIT, DMG_INSTAKILL},
		{"Stumble", 0, DMG_STUMBLE},
		{"Lava", 0, -1},
	};
	for (const Case &c : cases)
	{
		// The damage type comes in through the map text, so every case needs a level of its own.
		// The kart is placed again below because its subsector would otherwise still point at the
		// old level's sector.
		P_UnloadLevel();
		LoadRoom({{"damagetype", Q::Quote(c.type)}});
		// Attach has to come before MakeKart, which sets the player live and clears flashing only
		// if the object already has a player.
		racer.Attach(kart);
		kart.MakeKart();
		kart.PlaceIn(&sectors[0], c.z);
		racer.get()->respawn = {}; // the last case's fall left a respawn running
		const yrvo::test::DamageSeen seen(racer.get());
		P_PlayerInSpecialSector(racer.get());
		EXPECT_EQ(seen.Kind(), c.expectedKind) << c.type << " at " << c.z;
	}

	// The ground's terrain applies every tic too.
	const std::string fast = "terrain Fast { speedIncrease 2 }";
	K_TERRAINLumpParser(fast.c_str(), fast.size());
	// The kart still stands in the level of the last case, "Lava", which deals no damage, so the
	// outrun checked below is the terrain's doing.
	kart->terrain = K_GetTerrainByName("Fast");
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(racer->outrun, 2 * FRACUNIT);
	// Taken off again so that the terrain has no part in the checks that follow.
	kart->terrain = nullptr;

	// Riding a floating top spares the generic kind; spectators take nothing.
	P_UnloadLevel();
	LoadRoom({{"damagetype", Q::Quote("Generic")}});
	// Also puts flashing back to 0, the value the last check of this test expects to find
	// unchanged.
	kart.MakeKart();
	kart.PlaceIn(&sectors[0], 0);
	const yrvo::test::DamageSeen seen(racer.get());
	racer->curshield = KSHIELD_TOP;
	P_PlayerInSpecialSector(racer.get());
	// The shield goes before the spectator flag is set, so the second call tests the spectator
	// rule alone.
	racer->curshield = KSHIELD_NONE;
	racer->spectator = true;
	P_PlayerInSpecialSector(racer.get());
	// One observer spans both calls, so -1 here means that neither of them dealt damage.
	EXPECT_EQ(seen.Kind(), -1);
	EXPECT_EQ(racer->flashing, 0);
}

TEST_F(SectorSpecials, FanLiftsToAtMostFive)
{
	LoadRoom({{"fan", "true"}});
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 40 * FRACUNIT);
	struct Case
	{
		fixed16_t momz, expected;
	};
	// The fan adds 1.25 units per call and caps the result at 5: 4 + 1.25 = 5.25 becomes 5, 1
	// becomes 2.25 and -3 becomes -1.75. A speed already above the cap, such as 8, is brought down
	// to 5.
	for (const Case &c : {Case{4 * FRACUNIT, 5 * FRACUNIT}, Case{8 * FRACUNIT, 5 * FRACUNIT},
			 Case{FRACUNIT, 2 * FRACUNIT + FRACUNIT / 4}, Case{-3 * FRACUNIT, -FRACUNIT - 3 * FRACUNIT / 4}})
	{
		kart->momz = c.momz;
		// Any value but 0 would do; it makes the reset visible.
		racer->glancedir = 2;
		P_PlayerInSpecialSector(racer.get());
		EXPECT_EQ(kart->momz, c.expected) << c.momz;
		EXPECT_EQ(racer->glancedir, 0) << "the player is reset";
	}
}

TEST_F(SectorSpecials, ExitSectorFindsItsLineOrSaysSo)
{
	// The sector's tag 4 is what ties it to its exit line. No line has special 2 yet, so the first
	// call must report the missing line.
	LoadRoom({{"exit", "true"}, {"id", "4"}});
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);
	testing::internal::CaptureStderr();
	P_EvaluateSpecialFlags(racer.get(), &sectors[0]);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Exit sector missing line special #2.\n");
	ASSERT_NE(racer->exiting, 0u) << "the player exits all the same";

	lines[5].special = 2;
	lines[5].args[0] = 12;
	lines[5].args[1] = 1;
	Tag_FSet(&lines[5].taglist, 4);
	Taglist_InitGlobalTables();
	P_EvaluateSpecialFlags(racer.get(), &sectors[0]);
	EXPECT_EQ(nextmapoverride, 12);
	EXPECT_EQ(skipstats, 1);
}

TEST_F(SectorSpecials, CheatCheckActivatorTouchesTheFirstPostOnly)
{
	LoadRoom({{"cheatcheckactivator", "true"}});
	FakeObject other, first, second;
	other->type = MT_PLAYER;
	first->type = second->type = MT_CHEATCHECK;
	// Fake objects are in no list, so the sector's thing list is linked by hand: other, first,
	// second. The leading non-post shows that the search goes past objects of other types.
	sectors[0].thinglist = other.get();
	other->snext = first.get();
	first->snext = second.get();
	// A post's health holds its number, so the value in cheatchecknum tells which post was
	// touched.
	first->health = 1;
	second->health = 2;
	P_EvaluateSpecialFlags(racer.get(), &sectors[0]);
	EXPECT_EQ(racer->cheatchecknum, 1) << "the first post's number counts, the second is not touched";
	// The listed objects are locals; the level must not keep pointers to them when it is torn
	// down.
	sectors[0].thinglist = nullptr;
}

// ------------------------------------------------------------------ sector actions

TEST_F(SectorSpecials, EnterActionsRunOnEnteringNotOnLanding)
{
	LoadRoom({});
	// Both activations are set and the kart is also on the floor, yet entering counts one run, not
	// two. With the enter flag present, a later floor contact alone runs nothing.
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_ENTER | SECSPAC_FLOOR);
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);
	P_CheckMobjTouchingSectorActions(kart.get(), false, true);
	EXPECT_EQ(Runs(), 1);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false); // landed later
	EXPECT_EQ(Runs(), 1);

	// Without the enter flag, plane contact by itself sets the action off.
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_FLOOR | SECSPAC_CEILING);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 2) << "feet on the floor";
	// Feet at 10 and head at 42 touch neither plane; at 96 the head reaches 96 + 32 = 128, the
	// ceiling.
	kart->z = 10 * FRACUNIT;
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 2) << "in the air";
	kart->z = 96 * FRACUNIT;
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 3) << "head at the ceiling";
}

TEST_F(SectorSpecials, ActionsRunOnlyForTheirObjectClass)
{
	LoadRoom({});
	struct Case
	{
		uint32_t objectflags;
		bool player;
		uint32_t activation;
		bool runs;
	};
	// Players, enemies and missiles each answer to their own enter flag. A player ignores the
	// monster and missile flags, and a boss ignores the player's.
	const Case cases[] = {
		{0, true, SECSPAC_ENTER, true}, {0, true, SECSPAC_ENTERMONSTER | SECSPAC_ENTERMISSILE, false},
		{MF_ENEMY, false, SECSPAC_ENTERMONSTER, true}, {MF_BOSS, false, SECSPAC_ENTER, false},
		{MF_MISSILE, false, SECSPAC_ENTERMISSILE, true}, {0, false, 0x1FF0, false}, // scenery never triggers
	};
	for (const Case &c : cases)
	{
		// A new object and player per case keep flags and the player link from leaking into the
		// next one; the player is attached only where the case asks for it.
		FakeObject object;
		FakePlayer owner;
		if (c.player)
			owner.Attach(object);
		object->flags = c.objectflags;
		object.PlaceIn(&sectors[0], 0);
		CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | c.activation);
		// The level is loaded once for all cases, so the counter is put back by hand.
		lines[7].args[0] = 0;
		P_CheckMobjTouchingSectorActions(object.get(), false, true);
		EXPECT_EQ(Runs(), c.runs ? 1 : 0) << "flags " << c.objectflags << " activation " << c.activation;
	}
}

TEST_F(SectorSpecials, TriggerModesOnceRepeatAndContinuous)
{
	LoadRoom({});
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);

	// Once: cleared after the first success.
	CountingAction(sectors[0], SECSPAC_ONCESPECIAL | SECSPAC_FLOOR);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 1);
	// Clearing the number is what makes the mode one-time: the second call above found no action
	// to run.
	EXPECT_EQ(sectors[0].action, 0);

	// Once, failing (400 without its source sector): stays armed.
	sectors[0].action = 400;
	// No sector has tag 77, so the action fails. The activation is not written again here; the
	// case relies on the one-time mode set above.
	sectors[0].args[0] = 77;
	testing::internal::CaptureStderr();
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	// The text is dropped, but the capture must be ended: googletest allows one stderr capture at
	// a time.
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(sectors[0].action, 400);

	// Continuous runs only in the per-tic pass; mode 3 (both keys) is repeat.
	CountingAction(sectors[0], SECSPAC_CONTINUOUSSPECIAL | SECSPAC_FLOOR);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 1);
	// The second argument marks the per-tic pass. Two such calls take the count from 1 to 3, while
	// the contact call before them added nothing.
	P_CheckMobjTouchingSectorActions(kart.get(), true, true);
	P_CheckMobjTouchingSectorActions(kart.get(), true, true);
	EXPECT_EQ(Runs(), 3);
	EXPECT_EQ(sectors[0].action, 468);

	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_CONTINUOUSSPECIAL | SECSPAC_FLOOR);
	P_CheckMobjTouchingSectorActions(kart.get(), true, true);
	EXPECT_EQ(Runs(), 3) << "mode 3 is not continuous";
	// In repeat mode each contact call counts, so two of them take the count from 3 to 5.
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 5);

	// Not activatable numbers never run.
	sectors[0].action = 2002;
	P_CheckMobjTouchingSectorActions(kart.get(), false, true);
	EXPECT_EQ(Runs(), 5);
}

TEST_F(SectorSpecials, SpectatorsAndRetiredPlayersRunNoActions)
{
	LoadRoom({});
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_ENTER);
	racer->spectator = true;
	P_CheckMobjTouchingSectorActions(kart.get(), false, true);
	racer->spectator = false;
	// The spectator flag is cleared first, so only PF_NOCONTEST can hold back the second call.
	racer->pflags = PF_NOCONTEST;
	P_CheckMobjTouchingSectorActions(kart.get(), false, true);
	EXPECT_EQ(Runs(), 0);
}

TEST_F(SectorSpecials, TransitionsRunActionsOnMapTextOnly)
{
	LoadRoom({});
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_ENTER | SECSPAC_FLOOR);
	// The second argument is the sector the object was in before, the third whether it was on the
	// ground then. Here neither has changed.
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[0], true);
	EXPECT_EQ(Runs(), 0) << "same sector, same ground";
	// The kart is still in sector 0; naming sector 1 as the previous sector makes this an entry.
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[1], true);
	EXPECT_EQ(Runs(), 1) << "entered";
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_FLOOR);
	// Same sector, but not on the ground before and on the floor now, which counts as a landing.
	// The enter flag had to go first, since it would suppress the floor contact.
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[0], false);
	EXPECT_EQ(Runs(), 2) << "landed";
	udmf = false;
	// Both a change of sector and a landing, so only the cleared udmf can explain that nothing
	// runs.
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[1], false);
	EXPECT_EQ(Runs(), 2);
}

// ------------------------------------------------------------------ binary maps

TEST_F(SectorSpecials, RingDrainTakesOneRingEverySeventeenTics)
{
	LoadRoom({});
	udmf = false;
	sectors[0].special = 10; // section 1: drain anywhere in the sector
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 50 * FRACUNIT);
	racer->rings = 2;
	std::vector<int> rings;
	// The global level time is itself the loop counter, because the drain takes its rhythm from
	// it.
	for (leveltime = 0; leveltime < 60; leveltime++)
	{
		P_PlayerInSpecialSector(racer.get());
		rings.push_back(racer->rings);
	}
	// Drain tics are the multiples of 17: tic 0 takes the first ring and tic 17 the second. At 34
	// and 51 there is none left to take.
	EXPECT_EQ(rings[0], 1);
	EXPECT_EQ(rings[16], 1);
	EXPECT_EQ(rings[17], 0);
	EXPECT_EQ(rings[59], 0) << "never below zero";
	// Two sounds for two rings: the drain tics with an empty count are silent.
	EXPECT_EQ(SoundsStarted(), (std::vector<int>{161, 161}));

	// Section 1 value 9 drains only on the plane.
	sectors[0].special = 9;
	racer->rings = 5;
	// 34 is 2 * 17, a drain tic, so the ring count can stay at 5 only because the kart is 50 units
	// up.
	yrvo::test::AtLevelTime(34);
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(racer->rings, 5);
	kart->z = 0;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(racer->rings, 4);
}

TEST_F(SectorSpecials, GravityFactorAndFlatAlignment)
{
	LoadRoom({});
	sectors[0].gravity = 3 * FRACUNIT;
	EXPECT_EQ(P_GetSectorGravityFactor(&sectors[0]), 3 * FRACUNIT);
	// The linked sector's floor height in whole units is divided by 1000: 500 / 1000 is one half.
	// The extra half unit must be dropped, or the result would be 0.5005. The link also takes
	// precedence over the sector's own gravity of 3.
	sectors[1].floorheight = 500 * FRACUNIT + FRACUNIT / 2;
	sectors[0].gravityptr = &sectors[1];
	EXPECT_EQ(P_GetSectorGravityFactor(&sectors[0]), FRACUNIT / 2);

	// Offsets are added to what is there: 1 + 2 gives 3 in x, and 0 + 3 gives 3 in y.
	sectors[0].floorxoffset = FRACUNIT;
	P_ApplyFlatAlignment(&sectors[0], ANGLE_90, 2 * FRACUNIT, 3 * FRACUNIT, true, false);
	EXPECT_EQ(sectors[0].floorangle, ANGLE_90);
	EXPECT_EQ(sectors[0].floorxoffset, 3 * FRACUNIT);
	EXPECT_EQ(sectors[0].flooryoffset, 3 * FRACUNIT);
	EXPECT_EQ(sectors[0].ceilingangle, 0u);
	EXPECT_EQ(sectors[0].ceilingxoffset, 0);
	// The last two arguments choose floor and ceiling separately; this call turns only the
	// ceiling.
	P_ApplyFlatAlignment(&sectors[0], ANGLE_180, FRACUNIT, 0, false, true);
	EXPECT_EQ(sectors[0].ceilingangle, ANGLE_180);
	EXPECT_EQ(sectors[0].ceilingxoffset, FRACUNIT);
}

TEST_F(SectorSpecials, UpdateChecksTheLimits)
{
	const yrvo::test::Scoped<uint32_t> limit(timelimitintics, 10);
	// The limit is counted from starttime, and reaching it exactly, 10 tics of 10, is already
	// enough.
	yrvo::test::AtLevelTime(starttime + 10);
	P_UpdateSpecials();
	EXPECT_EQ(NowhereSounds(342), 1u) << "time is up: every player exits";
}

} // namespace

// ------------------------------------------------------------------ 3D floors, polyobjects and the touching order

namespace
{

// Sector 0 holds a 3D floor made from sector 1 (floor 40, ceiling 64); the
// kart is 32 units tall.
class TouchingOrder : public SectorSpecials
{
protected:
	void SetUp() override
	{
		// The base set-up must run first, since loading the room depends on it.
		SectorSpecials::SetUp();
		LoadRoom({});
		control = &sectors[1];
		control->floorheight = 40 * FRACUNIT;
		control->ceilingheight = 64 * FRACUNIT;
		// The 3D floor takes its heights and specials from the front sector of its master line, so
		// tests change the slab by changing control.
		master.frontsector = control;
		rover.master = &master;
		rover.target = &sectors[0];
		rover.fofflags = FOF_EXISTS;
		sectors[0].ffloors = &rover;
		racer.Attach(kart);
	}
	void TearDown() override
	{
		// The rover is a member of the fixture, not level memory, so it is unhooked before the
		// level is torn down.
		sectors[0].ffloors = nullptr;
		SectorSpecials::TearDown();
	}
	sector_t *control = nullptr;
	line_t master{};
	ffloor_t rover{};
};

TEST_F(TouchingOrder, ThreeDFloorsComeBeforeTheOwnSector)
{
	// Both sectors carry the flag, so the returned pointer shows which one was looked at first.
	control->specialflags = SSF_FAN;
	sectors[0].specialflags = SSF_FAN;
	struct Case
	{
		uint32_t fofflags;
		fixed16_t z;
		sector_t *expected;
	};
	// The slab spans 40 to 64. At z = 8 the head is at 8 + 32 = 40 and just touches; at z = 0 it
	// ends at 32, eight units short.
	const Case cases[] = {
		{FOF_EXISTS, 50 * FRACUNIT, &sectors[1]},             // inside a non-solid slab
		{FOF_EXISTS, 8 * FRACUNIT, &sectors[1]},              // head just reaching its bottom
		{FOF_EXISTS, 0, &sectors[0]},                         // below it
		{FOF_EXISTS, 64 * FRACUNIT, &sectors[1]},             // feet at its top
		{FOF_EXISTS | FOF_SOLID, 64 * FRACUNIT, &sectors[1]}, // standing on a solid slab
		{FOF_EXISTS | FOF_SOLID, 50 * FRACUNIT, &sectors[0]}, // inside a solid one is no contact
		{FOF_EXISTS | FOF_SOLID, 8 * FRACUNIT, &sectors[0]},  // under it without the ceiling flag
		{FOF_SOLID, 64 * FRACUNIT, &sectors[0]},              // a slab that does not exist
	};
	for (const Case &c : cases)
	{
		rover.fofflags = c.fofflags;
		kart.PlaceIn(&sectors[0], c.z);
		EXPECT_EQ(P_MobjTouchingSectorSpecialFlag(kart.get(), SSF_FAN), c.expected)
			<< "flags " << c.fofflags << " z " << c.z;
	}
	sectors[0].specialflags = 0;
	// The last case left the slab non-existent. It is brought back so that the null result comes
	// from the kart being below it.
	rover.fofflags = FOF_EXISTS;
	kart.PlaceIn(&sectors[0], 0);
	EXPECT_EQ(P_MobjTouchingSectorSpecialFlag(kart.get(), SSF_FAN), nullptr);
}

TEST_F(TouchingOrder, ThreeDFloorSpecialsReachThePlayer)
{
	// Sector 0 itself has no damage type, so any damage seen must come from the slab.
	control->damagetype = SD_INSTAKILL;
	kart.MakeKart();
	kart.PlaceIn(&sectors[0], 0);
	const yrvo::test::DamageSeen below(racer.get());
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(below.Kind(), -1);
	kart.PlaceIn(&sectors[0], 50 * FRACUNIT);
	const yrvo::test::DamageSeen inside(racer.get());
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(inside.Kind(), DMG_INSTAKILL);
}

TEST_F(TouchingOrder, ThreeDFloorActionsUseTheMiddleOfTheSlab)
{
	CountingAction(*control, SECSPAC_REPEATSPECIAL | SECSPAC_FLOOR);
	// The middle is (40 + 64) / 2 = 52. Feet exactly there count as floor contact, while 51 does
	// not.
	kart.PlaceIn(&sectors[0], 52 * FRACUNIT); // feet at the middle
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 1);
	kart->z = 51 * FRACUNIT;
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 1) << "below the middle";
	kart->z = 100 * FRACUNIT;
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 1) << "above the slab";
}

TEST_F(TouchingOrder, PolyobjectsCountInsideOrOnTheirLines)
{
	// Without the 3D floor, only the polyobject can lead to the control sector.
	sectors[0].ffloors = nullptr;
	// The polyobject's outline is room 1's lines (x 256..384); its control sector is sector 1.
	// Turned to face out, as a polyobject's lines do.
	line_t *outline[4] = {&lines[4], &lines[5], &lines[6], &lines[7]};
	for (line_t *l : outline)
	{
		// The room's lines face inwards. Swapping the ends turns their front sides out, so that
		// being wholly in front of a line means being outside.
		std::swap(l->v1, l->v2);
		// Must follow the swap, so that the values worked out from the vertices fit the new
		// direction.
		P_InitializeLinedef(l);
		l->backsector = control;
	}
	polyobj_t po{};
	po.lines = outline;
	po.numlines = 4;
	// The polyobject is found through the subsector's list, so the kart gets this subsector
	// instead of the one PlaceIn would give it.
	subsector_t sub{};
	sub.sector = &sectors[0];
	sub.polyList = &po;
	control->specialflags = SSF_FAN;
	kart->subsector = &sub;
	kart->z = 0;
	struct Case
	{
		fixed16_t x;
		uint32_t flags;
		uint32_t touchflag;
		bool touching;
	};
	// With a radius of 16, a kart at x = 250 covers 234 to 266 and crosses the line at 256; at 100
	// it ends at 116, well clear. With the height test on, a kart from 0 to 32 misses the slab of
	// 40 to 64.
	const Case cases[] = {
		{320, 0, 0, true},  // inside
		{250, 0, 0, true},  // across a line: not wholly in front of any
		{100, 0, 0, false}, // outside
		{100, 0, MSF_TRIGGERSPECIAL_TOUCH, false}, {320, POF_NOSPECIALS, 0, false},
		{320, POF_TESTHEIGHT, 0, false}, // not overlapping 40..64
	};
	for (const Case &c : cases)
	{
		po.flags = c.flags;
		control->flags = c.touchflag;
		kart->x = c.x * FRACUNIT;
		kart->y = 64 * FRACUNIT;
		EXPECT_EQ(P_MobjTouchingSectorSpecialFlag(kart.get(), SSF_FAN), c.touching ? control : nullptr)
			<< c.x << " flags " << c.flags;
	}
	// Now the kart spans 50 to 82 and overlaps 40 to 64, so the same height test lets the contact
	// through.
	kart->z = 50 * FRACUNIT;
	po.flags = POF_TESTHEIGHT;
	kart->x = 320 * FRACUNIT;
	EXPECT_EQ(P_MobjTouchingSectorSpecialFlag(kart.get(), SSF_FAN), control);
}

TEST_F(TouchingOrder, OtherSectorsCountWithTheTouchFlag)
{
	sectors[0].ffloors = nullptr;
	msecnode_t own{}, other{};
	// The kart's centre is in sector 0; the second node says that it also reaches into sector 1.
	own.m_sector = &sectors[0];
	other.m_sector = &sectors[1];
	own.m_sectorlist_next = &other;
	kart.PlaceIn(&sectors[0], 0);
	kart->touching_sectorlist = &own;
	control->specialflags = SSF_FAN;
	EXPECT_EQ(P_MobjTouchingSectorSpecialFlag(kart.get(), SSF_FAN), nullptr);
	control->flags |= MSF_TRIGGERSPECIAL_TOUCH;
	EXPECT_EQ(P_MobjTouchingSectorSpecialFlag(kart.get(), SSF_FAN), control);
	// The nodes are locals, so the kart must not keep pointing at them.
	kart->touching_sectorlist = nullptr;
}

// ------------------------------------------------------------------ binary triggers

class BinaryTriggers : public SectorSpecials
{
protected:
	void SetUp() override
	{
		SectorSpecials::SetUp();
		LoadRoom({});
		// The room is loaded as map text and only then treated as a binary map, so that the calls
		// below take the legacy paths.
		udmf = false;
		// Line 0 triggers the chain around room 0 on tag 5; lines 1-3 count.
		lines[0].special = 300;
		// Sectors name their trigger line by this tag, in triggertag.
		Tag_FSet(&lines[0].taglist, 5);
		for (int i = 1; i <= 3; i++)
		{
			// Each of the three lines adds 1 to the counter, so one firing of the chain shows as 3
			// runs.
			lines[i].special = 468;
			lines[i].args[0] = 9;
			lines[i].args[2] = 1;
			lines[i].args[3] = 1;
		}
		Taglist_InitGlobalTables();
		racer.Attach(kart);
		kart.PlaceIn(&sectors[0], 0);
	}
};

TEST_F(BinaryTriggers, PlayerTriggersFireOnThePlaneOrAnywhere)
{
	sectors[0].triggertag = 5;
	sectors[0].flags |= MSF_TRIGGERLINE_PLANE;
	kart->z = 10 * FRACUNIT;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 0) << "in the air over a plane trigger";
	kart->z = 0;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 3);
	sectors[0].flags &= ~MSF_TRIGGERLINE_PLANE;
	kart->z = 10 * FRACUNIT;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 6);
	// The kart is still in the air with the plane flag off, a position that fired just before, so
	// the triggerer alone stops it.
	sectors[0].triggerer = TO_MOBJ;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 6) << "object triggers are not the players'";
}

TEST_F(BinaryTriggers, AllPlayersMustStandInTheTrigger)
{
	sectors[0].triggertag = 5;
	sectors[0].triggerer = TO_ALLPLAYERS;
	FakeObject kart2;
	FakePlayer second;
	second.Attach(kart2);
	// The second player stands in a sector without the trigger tag, which holds the trigger back
	// for everyone.
	kart2.PlaceIn(&sectors[1], 0);
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 0);
	// The players need not share a sector; standing in sectors with the same trigger tag is
	// enough.
	sectors[1].triggertag = 5;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 3);
	sectors[1].triggertag = 0;
	// The second player is outside the trigger again, so it fires only because spectators are
	// skipped.
	second->spectator = true;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_EQ(Runs(), 6) << "spectators are not waited for";
}

TEST_F(BinaryTriggers, ObjectTriggersNeedTheFlagOrAPushable)
{
	FakeObject crate;
	crate.PlaceIn(&sectors[0], 0);
	sectors[0].triggertag = 5;
	sectors[0].triggerer = TO_MOBJ;
	P_CheckMobjTrigger(crate.get(), false);
	EXPECT_EQ(Runs(), 0);
	// The second argument says that the object is pushable, which stands in for the sector's flag.
	P_CheckMobjTrigger(crate.get(), true);
	EXPECT_EQ(Runs(), 3);
	sectors[0].flags |= MSF_TRIGGERLINE_MOBJ;
	P_CheckMobjTrigger(crate.get(), false);
	EXPECT_EQ(Runs(), 6);
	// Flag and pushable are both given now, yet nothing runs: this trigger belongs to binary maps.
	udmf = true;
	P_CheckMobjTrigger(crate.get(), true);
	EXPECT_EQ(Runs(), 6);
}

TEST_F(BinaryTriggers, CapsuleOpensOnceFromItsThreeDFloor)
{
	sector_t *control = &sectors[1];
	control->special = 9 << 4; // section 2
	FakeObject trap;
	trap->type = MT_BLZTRAP;
	// The fake capsule has to be linked into the object list, as the special finds it there.
	P_AddThinker(THINK_MOBJ, &trap->thinker);
	// Tag_SectorAdd updates the tag groups along with the sector's set, so no rebuild is needed
	// here.
	Tag_SectorAdd(0, 681); // the capsule's floor rises
	Tag_SectorAdd(1, 682); // and its ceiling lowers
	// A copy, so that the changed death state does not reach the shared mobjinfo table.
	mobjinfo_t traptype = mobjinfo[MT_BLZTRAP];
	traptype.deathstate = S_ZUDA_DEAD; // a state to stay in, so the broken capsule can be looked at
	trap->info = &traptype;
	trap->flags = MF_SHOOTABLE;
	P_ProcessSpecialSector(racer.get(), control, &sectors[0]);
	EXPECT_EQ(trap->health, 0) << "the capsule is broken";
	EXPECT_EQ(trap->fuse, 35);
	// The cleared special is what makes this a one-time event: the second call below adds no
	// further exit sound.
	EXPECT_EQ(control->special, 0);
	EXPECT_EQ(NowhereSounds(342), 1u) << "every player exits";
	EXPECT_NE(sectors[0].floordata, nullptr);
	EXPECT_NE(sectors[1].ceilingdata, nullptr);
	P_ProcessSpecialSector(racer.get(), control, &sectors[0]);
	EXPECT_EQ(NowhereSounds(342), 1u);
}

} // namespace

} // namespace unity_world_specials_sectors_test
