// The battle UFO with spawners of IDs 2, 5 and 9: its visits in ID order
// (equal IDs in map order), its announcement, legs, beam and hum, its power-up
// given to the whipper or dropped, the next one's due tic, and a map without
// spawners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/g_game.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_objects_k_obj_battleufo_test
{

using Message = yrvo::test::Scoped<void (*)(player_t *, const char *)>;

std::vector<std::string> told;

class BattleUFO : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		told.clear();
		leveltime = 500;
	}
	// Spawners placed in map order, each linked as the map's set-up links it.
	void Place(const std::vector<int32_t> &ids)
	{
		int x = 64;
		for (const int32_t id : ids)
		{
			mobj_t *spawner = P_SpawnMobj(x * U, 64 * U, 0, MT_BATTLEUFO_SPAWNER);
			spawner->args[0] = id;
			Obj_LinkBattleUFOSpawner(spawner);
			x += 64;
		}
	}
	mobj_t *Spawn()
	{
		return InMap([] { return Obj_SpawnBattleUFOFromSpawner(); });
	}
	static void Kill(mobj_t *ufo, mobj_t *inflictor = nullptr)
	{
		InMap([&] { P_KillMobj(ufo, inflictor, inflictor, 0); });
	}
};

// After ID 5 the UFO comes at 9, then wraps to 2, then 5; the last spawner's ID and the due tic 700 later are kept
// at each break, which drops a paper power-up of 1,050 tics. Of two spawners with one ID, the earlier on the map.
TEST_F(BattleUFO, UFOsVisitTheSpawnersInIDOrder)
{
	Place({5, 9, 2, 5});
	g_battleufo.lastspawnerid = 5;
	for (const int32_t expected : {9, 2, 5, 9})
	{
		mobj_t *ufo = Spawn();
		ASSERT_NE(ufo, nullptr);
		ASSERT_NE(ufo->target, nullptr);
		EXPECT_EQ(Obj_BattleUFOSpawnerID(ufo->target), expected);
		if (expected == 5)
		{
			EXPECT_EQ(ufo->target->x, 64 * U) << "the first 5 on the map";
		}
		const std::size_t papers = OfType(MT_FLOATINGITEM).size();
		Kill(ufo);
		EXPECT_EQ(g_battleufo.lastspawnerid, expected);
		EXPECT_EQ(g_battleufo.nexttic, leveltime + 700);
		const std::vector<mobj_t *> dropped = OfType(MT_FLOATINGITEM);
		ASSERT_EQ(dropped.size(), papers + 1);
		EXPECT_GE(dropped.back()->threshold, POWERUP_SMONITOR);
		EXPECT_LE(dropped.back()->threshold, POWERUP_POINTS);
		EXPECT_EQ(dropped.back()->movecount, 1050);
		leveltime += 700;
	}
}

// A spawned UFO is announced in the player's view with its sound, hangs a quarter of its height over its shadow, and
// stands on three legs that orbit it and leave with it.
TEST_F(BattleUFO, ItIsAnnouncedAndStandsOnThreeOrbitingLegs)
{
	const Message message(zuda_hooks.message, [](player_t *, const char *text) { told.push_back(text); });
	AddPlayer(0, 300, 64);
	Place({3});
	mobj_t *ufo = Spawn();
	ASSERT_NE(ufo, nullptr);
	EXPECT_EQ(told, std::vector<std::string>{"Crack the Combat UFO!"});
	EXPECT_EQ(ufo->sprzoff, FixedMul(mobjinfo[MT_BATTLEUFO].height / 4, ufo->scale));
	const std::vector<mobj_t *> legs = OfType(MT_BATTLEUFO_LEG);
	ASSERT_EQ(legs.size(), 3u);
	const binangle_t before = legs[0]->angle;
	InMap([&] { Obj_BattleUFOLegThink(legs[0]); });
	EXPECT_NEAR(static_cast<int32_t>(legs[0]->angle - before), -4 * static_cast<int32_t>(ANG1), ANG1 / 100);
	EXPECT_NEAR(FixedHypot(legs[0]->x - ufo->x, legs[0]->y - ufo->y), 56 * ufo->scale, FRACUNIT / 8);
	P_RemoveMobj(ufo);
	InMap([&] { Obj_BattleUFOLegThink(legs[0]); });
	EXPECT_TRUE(behave::Gone(legs[0]));
}

// The UFO hums every 70 tics of its life and sheds a beam particle two tics in four; the particles fall ever faster
// and are gone within their 35 tics.
TEST_F(BattleUFO, ItHumsAndShinesAFallingBeam)
{
	yrvo::test::ListenAt(0, 0, 0);
	Place({1});
	mobj_t *ufo = Spawn();
	ASSERT_NE(ufo, nullptr);
	leveltime = 0;
	for (int i = 0; i < 140; i++, leveltime++)
		InMap([&] { Obj_BattleUFOThink(ufo); });
	EXPECT_EQ(Played(sfx_s3ka5), 2);
	EXPECT_EQ(OfType(MT_BATTLEUFO_BEAM).size(), 70u);
	mobj_t *beam = OfType(MT_BATTLEUFO_BEAM).back();
	const fixed16_t fall = beam->momz;
	InMap([&] { Obj_BattleUFOBeamThink(beam); });
	EXPECT_LT(beam->momz, fall);
	for (int i = 0; i < 40; i++)
		for (mobj_t *mo : OfType(MT_BATTLEUFO_BEAM))
			InMap([&] { P_MobjThinker(&mo->thinker); });
	EXPECT_TRUE(OfType(MT_BATTLEUFO_BEAM).empty());
}

// Broken by a player's whip, the UFO gives that player its power-up (with its icon) and drops nothing.
TEST_F(BattleUFO, TheWhipperGetsThePowerUp)
{
	player_t *kart = AddPlayer(0, 300, 64);
	Place({1});
	mobj_t *ufo = Spawn();
	ASSERT_NE(ufo, nullptr);
	mobj_t *whip = Make(MT_INSTAWHIP, 300);
	P_SetTarget2(&whip->target, kart->mo);
	Kill(ufo, whip);
	EXPECT_TRUE(OfType(MT_FLOATINGITEM).empty());
	EXPECT_GT(kart->powerupvfxtimer, 0);
	EXPECT_EQ(OfType(MT_GOTPOWERUP).size(), 1u);
}

// Without spawners no UFO comes, said once; none comes while the round counts down to its exit; an unlinked spawner
// is no longer visited.
TEST_F(BattleUFO, NoSpawnerNoUFOAndNoneAtTheExit)
{
	std::string said = yrvo::test::Captured([&] {
		EXPECT_EQ(Spawn(), nullptr);
		EXPECT_EQ(Spawn(), nullptr);
	});
	EXPECT_NE(said.find("no battle UFO spawner"), std::string::npos) << said;
	EXPECT_EQ(said.find("no battle UFO spawner"), said.rfind("no battle UFO spawner")) << "once";
	Place({4, 7});
	{
		const yrvo::test::Scoped<uint32_t> exiting(exitcountdown, 10);
		EXPECT_EQ(Spawn(), nullptr);
	}
	mobj_t *seven = svg_battleUfoSpawners;
	ASSERT_EQ(Obj_BattleUFOSpawnerID(seven), 7);
	P_RemoveMobj(seven);
	g_battleufo.lastspawnerid = 4;
	mobj_t *ufo = Spawn();
	ASSERT_NE(ufo, nullptr);
	EXPECT_EQ(Obj_BattleUFOSpawnerID(ufo->target), 4) << "the removed 7 is gone from the list";
}

// A random spawner's ID draws from the list, none without one; a negative ID from a map is taken as 0.
TEST_F(BattleUFO, RandomIDsAndNegativeIDs)
{
	EXPECT_EQ(Obj_RandomBattleUFOSpawnerID(), 0);
	std::string said = yrvo::test::Captured([&] { Place({-3}); });
	EXPECT_NE(said.find("ID -3"), std::string::npos) << said;
	EXPECT_EQ(Obj_RandomBattleUFOSpawnerID(), 0);
	Place({2, 5, 9});
	for (int i = 0; i < 20; i++)
	{
		const int32_t id = Obj_RandomBattleUFOSpawnerID();
		EXPECT_TRUE(id == 0 || id == 2 || id == 5 || id == 9) << id;
	}
}

} // namespace unity_objects_k_obj_battleufo_test
