// Sector specials and sector actions: plane contact, damage kinds, special
// flags, the sector actions of map text and the legacy specials of binary maps.
#include <gtest/gtest.h>

#include "audio/s_sound.h"
#include "game/g_game.h"
#include "kart/k_kart.h"
#include "kart/k_terrain.h"
#include "objects/info.h"
#include "playsim/p_inter.h"
#include "playsim/p_user.h"
#include "specials_test_util.h"

namespace
{

using Q = TextmapWriter;

class SectorSpecials : public SpecialsTest
{
protected:
	void SetUp() override
	{
		SpecialsTest::SetUp();
		interstandin = {};
		userstandin = {};
		kartstandin = {};
		s_startsound_calls.clear();
		k_terraineffect_calls.clear();
		nextmapoverride = skipstats = 0;
		leveltime = 0;
	}
	void TearDown() override
	{
		leveltime = 0;
		SpecialsTest::TearDown();
	}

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
	static int32_t Runs() { return lines[7].args[0]; }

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
		ResetLevel();
		LoadRoom({{"damagetype", Q::Quote(c.type)}});
		interstandin = {};
		racer.Attach(kart);
		kart.PlaceIn(&sectors[0], c.z);
		P_PlayerInSpecialSector(racer.get());
		if (c.expectedKind < 0)
			EXPECT_TRUE(interstandin.damage.empty()) << c.type << " at " << c.z;
		else
		{
			ASSERT_EQ(interstandin.damage.size(), 1u) << c.type << " at " << c.z;
			EXPECT_EQ(interstandin.damage[0].target, kart.get());
			EXPECT_EQ(interstandin.damage[0].kind, c.expectedKind) << c.type;
		}
	}
	EXPECT_EQ(k_terraineffect_calls.size(), std::size(cases)) << "the terrain applies every tic";

	// Riding a floating top spares the generic kind; spectators take nothing.
	ResetLevel();
	LoadRoom({{"damagetype", Q::Quote("Generic")}});
	interstandin = {};
	kart.PlaceIn(&sectors[0], 0);
	kartstandin.ridingtops = {racer.get()};
	P_PlayerInSpecialSector(racer.get());
	kartstandin.ridingtops.clear();
	racer->spectator = true;
	P_PlayerInSpecialSector(racer.get());
	EXPECT_TRUE(interstandin.damage.empty());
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
	for (const Case &c : {Case{4 * FRACUNIT, 5 * FRACUNIT}, Case{8 * FRACUNIT, 5 * FRACUNIT},
			 Case{FRACUNIT, 2 * FRACUNIT + FRACUNIT / 4}, Case{-3 * FRACUNIT, -FRACUNIT - 3 * FRACUNIT / 4}})
	{
		kart->momz = c.momz;
		P_PlayerInSpecialSector(racer.get());
		EXPECT_EQ(kart->momz, c.expected) << c.momz;
	}
	EXPECT_EQ(userstandin.resets.size(), 4u);
}

TEST_F(SectorSpecials, ExitSectorFindsItsLineOrSaysSo)
{
	LoadRoom({{"exit", "true"}, {"id", "4"}});
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);
	testing::internal::CaptureStderr();
	P_EvaluateSpecialFlags(racer.get(), &sectors[0]);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Exit sector missing line special #2.\n");
	ASSERT_EQ(userstandin.exits.size(), 1u) << "the player exits all the same";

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
	sectors[0].thinglist = other.get();
	other->snext = first.get();
	first->snext = second.get();
	P_EvaluateSpecialFlags(racer.get(), &sectors[0]);
	EXPECT_EQ(interstandin.cheatchecks, (std::vector<mobj_t *>{first.get()}));
	sectors[0].thinglist = nullptr;
}

// ------------------------------------------------------------------ sector actions

TEST_F(SectorSpecials, EnterActionsRunOnEnteringNotOnLanding)
{
	LoadRoom({});
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_ENTER | SECSPAC_FLOOR);
	racer.Attach(kart);
	kart.PlaceIn(&sectors[0], 0);
	P_CheckMobjTouchingSectorActions(kart.get(), false, true);
	EXPECT_EQ(Runs(), 1);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false); // landed later
	EXPECT_EQ(Runs(), 1);

	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_FLOOR | SECSPAC_CEILING);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 2) << "feet on the floor";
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
	const Case cases[] = {
		{0, true, SECSPAC_ENTER, true},
		{0, true, SECSPAC_ENTERMONSTER | SECSPAC_ENTERMISSILE, false},
		{MF_ENEMY, false, SECSPAC_ENTERMONSTER, true},
		{MF_BOSS, false, SECSPAC_ENTER, false},
		{MF_MISSILE, false, SECSPAC_ENTERMISSILE, true},
		{0, false, 0x1FF0, false}, // scenery never triggers
	};
	for (const Case &c : cases)
	{
		FakeObject object;
		FakePlayer owner;
		if (c.player)
			owner.Attach(object);
		object->flags = c.objectflags;
		object.PlaceIn(&sectors[0], 0);
		CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | c.activation);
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
	EXPECT_EQ(sectors[0].action, 0);

	// Once, failing (400 without its source sector): stays armed.
	sectors[0].action = 400;
	sectors[0].args[0] = 77;
	testing::internal::CaptureStderr();
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(sectors[0].action, 400);

	// Continuous runs only in the per-tic pass; mode 3 (both keys) is repeat.
	CountingAction(sectors[0], SECSPAC_CONTINUOUSSPECIAL | SECSPAC_FLOOR);
	P_CheckMobjTouchingSectorActions(kart.get(), false, false);
	EXPECT_EQ(Runs(), 1);
	P_CheckMobjTouchingSectorActions(kart.get(), true, true);
	P_CheckMobjTouchingSectorActions(kart.get(), true, true);
	EXPECT_EQ(Runs(), 3);
	EXPECT_EQ(sectors[0].action, 468);

	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_CONTINUOUSSPECIAL | SECSPAC_FLOOR);
	P_CheckMobjTouchingSectorActions(kart.get(), true, true);
	EXPECT_EQ(Runs(), 3) << "mode 3 is not continuous";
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
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[0], true);
	EXPECT_EQ(Runs(), 0) << "same sector, same ground";
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[1], true);
	EXPECT_EQ(Runs(), 1) << "entered";
	CountingAction(sectors[0], SECSPAC_REPEATSPECIAL | SECSPAC_FLOOR);
	P_CheckSectorTransitionalEffects(kart.get(), &sectors[0], false);
	EXPECT_EQ(Runs(), 2) << "landed";
	udmf = false;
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
	for (leveltime = 0; leveltime < 60; leveltime++)
	{
		P_PlayerInSpecialSector(racer.get());
		rings.push_back(racer->rings);
	}
	EXPECT_EQ(rings[0], 1);
	EXPECT_EQ(rings[16], 1);
	EXPECT_EQ(rings[17], 0);
	EXPECT_EQ(rings[59], 0) << "never below zero";
	EXPECT_EQ(s_startsound_calls.size(), 2u);
	EXPECT_EQ(s_startsound_calls[0].second, 161);

	// Section 1 value 9 drains only on the plane.
	sectors[0].special = 9;
	racer->rings = 5;
	leveltime = 34;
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
	sectors[1].floorheight = 500 * FRACUNIT + FRACUNIT / 2;
	sectors[0].gravityptr = &sectors[1];
	EXPECT_EQ(P_GetSectorGravityFactor(&sectors[0]), FRACUNIT / 2);

	sectors[0].floorxoffset = FRACUNIT;
	P_ApplyFlatAlignment(&sectors[0], ANGLE_90, 2 * FRACUNIT, 3 * FRACUNIT, true, false);
	EXPECT_EQ(sectors[0].floorangle, ANGLE_90);
	EXPECT_EQ(sectors[0].floorxoffset, 3 * FRACUNIT);
	EXPECT_EQ(sectors[0].flooryoffset, 3 * FRACUNIT);
	EXPECT_EQ(sectors[0].ceilingangle, 0u);
	EXPECT_EQ(sectors[0].ceilingxoffset, 0);
	P_ApplyFlatAlignment(&sectors[0], ANGLE_180, FRACUNIT, 0, false, true);
	EXPECT_EQ(sectors[0].ceilingangle, ANGLE_180);
	EXPECT_EQ(sectors[0].ceilingxoffset, FRACUNIT);
}

TEST_F(SectorSpecials, UpdateChecksTheLimits)
{
	P_UpdateSpecials();
	EXPECT_EQ(interstandin.limitchecks, 2);
}

} // namespace
