// The versus boss in its arena: its set-up (parts, health and the health bar's names, also in encore), the fight
// through every phase to its death and the round's end, the slam shortened by a hit, a boss with nobody to watch,
// one whose arena is missing, and its blobs: the lobbed ring, touches, shots with and without a target or an
// arena, the search for the nearest launchable blob, the burst when the dome breaks and the landing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "info/sfx_numbers.h"
#include "objects/k_objects_inter.h"
#include "objects/versus/vs_boss.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "race/k_boss.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "support/test_world.h"
#include "versus_fixture.h"

namespace unity_objects_versus_vs_blendeye_test
{

using behave::Gone;

class VersusBoss : public VersusArena
{
protected:
	void SetUp() override
	{
		VersusArena::SetUp();
		yrvo::test::RecordSounds();
		yrvo::test::ListenAt(0, 0, 0);
		boss = LoadArena();
		ASSERT_NE(boss, nullptr);
	}
	player_t *Kart(int x = 400, int y = 0)
	{
		player_t *kart = AddPlayer(0, x, y, 180);
		kart->cmd = Command(0, 0);
		return kart;
	}
	static mobj_t *ArenaCentre()
	{
		const std::vector<mobj_t *> found = OfType(MT_BOSSARENACENTER);
		return found.empty() ? nullptr : found.front();
	}
	// Runs level tics until done() holds, at most limit; whether it came.
	template <typename Done>
	bool RunUntil(Done done, int limit)
	{
		for (int i = 0; i < limit; i++)
		{
			if (done())
				return true;
			RunTic({});
		}
		return done();
	}
	// How many times the sound started since the test began.
	static int Played(int sfx)
	{
		int count = 0;
		for (const std::string &detail : yrvo::test::SoundVolumesStarted())
			count += std::stoi(detail) == sfx;
		return count;
	}
	static void Hit(mobj_t *target, mobj_t *by)
	{
		P_MapStart();
		P_DamageMobj(target, by, by, 1, DMG_NORMAL);
		P_MapEnd();
	}
	// Each generator hit down by something off the map; the boss, hurt by each fall, takes the next once it is out
	// of its hit-lag and no longer flinching.
	void KnockGeneratorsDown()
	{
		for (mobj_t *gen : Generators(boss))
		{
			Hit(gen, nullptr);
			RunUntil([&] { return boss->hitlag == 0 && !(boss->flags2 & MF2_FRET); }, 40);
		}
	}
	// A blob as the boss lobs one, at (x, y, z) in whole units.
	mobj_t *Blob(int x, int y, int z, int32_t delay = 0)
	{
		mobj_t *blob = P_SpawnMobj(x * U, y * U, z * U, MT_BLENDEYE_BLUBBO);
		P_SetTarget2(&blob->tracer, boss);
		blob->cusval = delay;
		blob->cvmem = 22 * U;
		blob->extravalue1 = z * U;
		return blob;
	}

	mobj_t *boss = nullptr;
	mobj_t *arena = nullptr;
};

// The boss doubles in size and brings its eight glass panels, three generators, its eye and eight shield plates
// (the first hidden, the two beside it the edge pieces); its health is its base three plus one a generator, and the
// health bar carries its names (the mean ones in encore, with a fourth generator and one more base health).
TEST_F(VersusBoss, ItsSetUpBringsItsPartsAndItsHealth)
{
	EXPECT_EQ(boss->scale, 2 * mapobjectscale);
	EXPECT_EQ(Glass(boss).size(), 8u);
	EXPECT_EQ(Generators(boss).size(), 3u);
	ASSERT_NE(Eye(boss), nullptr);
	EXPECT_EQ(Eye(boss)->type, MT_BLENDEYE_EYE);
	const std::vector<mobj_t *> plates = Shields(boss);
	ASSERT_EQ(plates.size(), 8u);
	EXPECT_EQ(StateOf(plates[0]), S_INVISIBLE);
	EXPECT_EQ(StateOf(plates[1]), S_BLENDEYE_SHIELD_R);
	EXPECT_EQ(StateOf(plates[4]), S_BLENDEYE_SHIELD);
	EXPECT_EQ(StateOf(plates[7]), S_BLENDEYE_SHIELD_L);
	EXPECT_EQ(boss->health, 6);
	EXPECT_EQ(Eye(boss)->health, 3);
	EXPECT_EQ(Eye(boss)->cvmem, 6);
	EXPECT_EQ(boss->movecount, 35);
	EXPECT_EQ(boss->reactiontime, 3 * boss->height / 2 + boss->z);
	for (mobj_t *gen : Generators(boss))
		EXPECT_EQ(gen->tracer, boss);

	for (const bool encore : {false, true})
	{
		SCOPED_TRACE(encore ? "encore" : "normal");
		yrvo::test::Scoped<bool> mode(encoremode, encore);
		P_MapStart();
		mobj_t *another = P_SpawnMobj(0, 300 * U, 0, MT_BLENDEYE_MAIN);
		P_MapEnd();
		ASSERT_NE(another, nullptr);
		EXPECT_EQ(Generators(another).size(), encore ? 4u : 3u);
		EXPECT_EQ(Eye(another)->health, encore ? 4 : 3);
		EXPECT_EQ(another->health, encore ? 8 : 6);
		ASSERT_NE(bossinfo.bossname, nullptr);
		EXPECT_STREQ(bossinfo.bossname, encore ? "Mean Zidid Ade" : "Zidid Ade");
		EXPECT_STREQ(bossinfo.bosssubtitle, encore ? "Promoted to assistant manager" : "Here to serve");
	}
}

// The whole fight as a player meets it: rings of blobs while the generators stand, the dome breaking when the last
// one goes, the boss flung up, coming down on its beater, chasing and slamming, hit down to its death; it blows up,
// every player finishes and it falls apart.
TEST_F(VersusBoss, FightsThroughItsPhasesToItsDeath)
{
	player_t *kart = Kart();
	std::vector<int32_t> phases{boss->movedir};
	const auto track = [&] {
		if (!Gone(boss) && boss->movedir != phases.back())
			phases.push_back(boss->movedir);
	};
	int32_t blobs = 0;
	ASSERT_TRUE(RunUntil(
		[&] {
			track();
			blobs = std::max(blobs, static_cast<int32_t>(OfType(MT_BLENDEYE_BLUBBO).size()));
			return phases.size() >= 5; // waiting, lobbing, pause, fan, waiting
		},
		400));
	EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 3, 0}));
	EXPECT_GE(blobs, 6);
	EXPECT_FALSE(boss->flags2 & MF2_AMBUSH) << "the fan is off again";

	KnockGeneratorsDown();
	EXPECT_EQ(boss->health, 3);
	EXPECT_EQ(boss->movedir, 4) << "the last generator's fall breaks the dome";
	ASSERT_TRUE(RunUntil(
		[&] {
			track();
			return boss->movedir == 8;
		},
		700));
	EXPECT_TRUE(Glass(boss).empty() || Gone(Glass(boss).front()));
	ASSERT_NE(Eye(boss)->hprev, nullptr) << "the beater is out";
	EXPECT_EQ(Eye(boss)->hprev->type, MT_BLENDEYE_BLZBEATER);

	// Hit down to its death whenever it can be hit.
	ASSERT_TRUE(RunUntil(
		[&] {
			track();
			if (boss->health > 0 && (boss->flags & MF_SHOOTABLE) && boss->movedir >= 6 && boss->movedir <= 8 &&
				(leveltime % 20) == 0)
				Hit(boss, kart->mo);
			return boss->movedir == 10;
		},
		2000));
	EXPECT_EQ(boss->health, 0);
	EXPECT_TRUE(kart->exiting > 0) << "the round ended for the player";
	const std::vector<int32_t> fight(phases.begin() + 5, phases.end());
	ASSERT_GE(fight.size(), 6u);
	EXPECT_EQ(fight[0], 4);
	EXPECT_EQ(fight[1], 5);
	EXPECT_EQ(fight[2], 6);
	EXPECT_EQ(fight[3], 7);
	EXPECT_EQ(fight[4], 8);
	EXPECT_EQ(fight[fight.size() - 2], 9);
	EXPECT_EQ(fight.back(), 10);

	// Its pieces come down and rest on the arena's floor.
	for (int i = 0; i < 350; i++)
		RunTic({});
	ASSERT_FALSE(Gone(boss));
	EXPECT_EQ(boss->z, boss->floorz);
	EXPECT_EQ(boss->rollangle, ANGLE_180);
}

// Generators falling together each cost the boss a health point, and their falls leave it no easier to hit: a
// shot at it while its generators stand does nothing.
TEST_F(VersusBoss, EachGeneratorsFallCountsAndLeavesItUnshootable)
{
	player_t *kart = Kart();
	const std::vector<mobj_t *> generators = Generators(boss);
	Hit(generators[0], nullptr);
	Hit(generators[1], nullptr);
	EXPECT_EQ(boss->health, 4);
	EXPECT_FALSE(boss->flags & MF_SHOOTABLE);
	RunUntil([&] { return !(boss->flags2 & MF2_FRET); }, 40);
	Hit(boss, kart->mo);
	EXPECT_EQ(boss->health, 4) << "the dome still shields it";
	Hit(generators[2], nullptr);
	EXPECT_EQ(boss->health, 3);
	EXPECT_EQ(boss->movedir, 4);
}

// Chasing, it has five blobs to drop (six in encore), the first at once, and sinks 2/7 of its scale a tic (a quarter in
// encore).
TEST_F(VersusBoss, ChasingItDropsBlobsAndSinksFasterInEncore)
{
	for (const bool encore : {false, true})
	{
		SCOPED_TRACE(encore ? "encore" : "normal");
		Restart();
		yrvo::test::Scoped<bool> mode(encoremode, encore);
		boss = LoadArena();
		ASSERT_NE(boss, nullptr);
		Kart();
		KnockGeneratorsDown();
		ASSERT_TRUE(RunUntil([&] { return boss->movedir == 7; }, 800));
		EXPECT_EQ(Eye(boss)->cusval + 1, encore ? 6 : 5) << "the first is dropped as the chase starts";
		const fixed16_t height = boss->extravalue1;
		RunTic({});
		ASSERT_EQ(boss->movedir, 7);
		EXPECT_EQ(height - boss->extravalue1, encore ? boss->scale / 4 : 2 * boss->scale / 7);
	}
}

// A hit while it slams shortens the slam to its last 17 tics and takes the beater's sting away.
TEST_F(VersusBoss, AHitInTheSlamShortensIt)
{
	player_t *kart = Kart();
	KnockGeneratorsDown();
	ASSERT_TRUE(RunUntil([&] { return boss->movedir == 8 && boss->movecount >= 20; }, 800));
	const int32_t health = boss->health;
	Hit(boss, kart->mo);
	EXPECT_EQ(boss->health, health - 1);
	EXPECT_EQ(boss->movecount, 87);
	EXPECT_FALSE(Eye(boss)->hprev->flags & MF_PAIN);
	ASSERT_TRUE(RunUntil([&] { return boss->movedir != 8; }, 40));
	EXPECT_EQ(boss->movedir, 6);
}

// With nobody to watch the waiting timer stands and the shield plates stay where they are.
TEST_F(VersusBoss, WithNobodyToWatchItWaits)
{
	const mobj_t *plate = Shields(boss)[3];
	const fixed16_t x = plate->x, y = plate->y;
	for (int i = 0; i < 20; i++)
		RunTic({});
	EXPECT_EQ(boss->movedir, 0);
	EXPECT_EQ(boss->movecount, 35);
	EXPECT_EQ(plate->x, x);
	EXPECT_EQ(plate->y, y);
}

// A boss whose arena index names no arena is told of and removed at its first tic.
TEST_F(VersusBoss, WithoutItsArenaItIsRemoved)
{
	Restart();
	boss = nullptr;
	mobj_t *lonely = LoadArena(true, 9);
	ASSERT_NE(lonely, nullptr);
	const std::string told = yrvo::test::Captured([&] { RunTic({}); });
	EXPECT_NE(told.find("No Versus arena of index 9 found."), std::string::npos) << told;
	EXPECT_TRUE(OfType(MT_BLENDEYE_MAIN).empty());
}

// One ring: three blobs with launch delays 105, 70 and 35 resting on its top, then three turned round and higher
// without, all spun in by the fan; a delayed one bursts and fires a neighbour at a marker, which it lands by.
TEST_F(VersusBoss, LobsARingOfSixBlobs)
{
	Kart();
	ASSERT_TRUE(RunUntil([&] { return boss->movedir == 2; }, 100));
	std::vector<int32_t> delays;
	std::vector<mobj_t *> ring = OfType(MT_BLENDEYE_BLUBBO);
	for (mobj_t *blob : ring)
		delays.push_back(blob->cusval);
	EXPECT_EQ(delays, (std::vector<int32_t>{105, 70, 35, 0, 0, 0}));
	for (mobj_t *blob : ring)
	{
		EXPECT_TRUE(blob->flags2 & MF2_STRONGBOX);
		EXPECT_EQ(blob->tracer, boss);
		EXPECT_EQ(blob->scale, 2 * boss->scale);
	}
	EXPECT_EQ(ring[3]->extravalue1 - ring[0]->extravalue1, ring[3]->height);
	bool marked = false;
	ASSERT_TRUE(RunUntil(
		[&] {
			marked = marked || !OfType(MT_SPIKEDTARGET).empty();
			return boss->movedir == 0;
		},
		300));
	EXPECT_TRUE(marked) << "a fired blob's landing point was marked";
}

class VersusBlobs : public VersusBoss
{
protected:
	void SetUp() override
	{
		VersusBoss::SetUp();
		arena = ArenaCentre();
		ASSERT_NE(arena, nullptr);
	}
};

// A blob hurts a kart that touches it only once its spawn animation is over.
TEST_F(VersusBlobs, HurtOnlyAfterTheirSpawnAnimation)
{
	player_t *kart = Kart();
	mobj_t *blob = Blob(400, 0, 0);
	ASSERT_EQ(StateOf(blob), S_BLENDEYE_BLUBBO_SPAWN_1);
	EXPECT_FALSE(VS_BlubboTouched(blob, kart->mo));
	EXPECT_FALSE(P_PlayerInPain(kart));
	P_SetMobjState(blob, S_BLENDEYE_BLUBBO);
	blob->momx = 3 * U;
	P_MapStart();
	EXPECT_TRUE(VS_BlubboTouched(blob, kart->mo));
	P_MapEnd();
	EXPECT_TRUE(P_PlayerInPain(kart));
	EXPECT_EQ(blob->momx, 0);
}

// Shots: at a target standing still the marker sits under it; at none, it lies on the floor somewhere on the ring
// and the blob flies up toward it; a target in pain gets no lead, one driving gets one; without an arena nothing
// is fired and the console says why.
TEST_F(VersusBlobs, AreFiredAtAMarker)
{
	player_t *kart = Kart(500, 0);
	mobj_t *blob = Blob(0, 0, 200);
	P_MapStart();
	VS_PredictedBlubboShot(arena, boss, blob, nullptr);
	P_MapEnd();
	ASSERT_TRUE(!Gone(blob->tracer) && blob->tracer->type == MT_SPIKEDTARGET);
	const mobj_t *marker = blob->tracer;
	EXPECT_EQ(marker->z, marker->floorz);
	const double out = std::hypot(static_cast<double>(marker->x), static_cast<double>(marker->y)) / U;
	EXPECT_GE(out, blob->radius / U - 1.0);
	EXPECT_LE(out, 768.0 - blob->radius / U + 1.0);
	EXPECT_TRUE(blob->flags & MF_SHOOTABLE);
	EXPECT_NE(blob->momx | blob->momy, 0);

	kart->mo->momx = 0;
	kart->mo->momy = 10 * U;
	for (const bool pain : {true, false})
	{
		SCOPED_TRACE(pain ? "in pain" : "driving");
		kart->spinouttimer = pain ? 30 : 0;
		mobj_t *shot = Blob(0, 0, 200);
		P_MapStart();
		VS_PredictedBlubboShot(arena, boss, shot, kart->mo);
		P_MapEnd();
		ASSERT_FALSE(Gone(shot->tracer));
		const fixed16_t ahead = shot->tracer->y - kart->mo->y;
		EXPECT_EQ(shot->tracer->z, kart->mo->floorz);
		if (pain)
			EXPECT_EQ(ahead, 0);
		else
			EXPECT_GT(ahead, 100 * U) << "led round the ring";
	}

	const std::size_t markers = OfType(MT_SPIKEDTARGET).size();
	mobj_t *unfired = Blob(0, 0, 200);
	const std::string told = yrvo::test::Captured([&] { VS_PredictedBlubboShot(nullptr, boss, unfired, kart->mo); });
	EXPECT_NE(told.find("VS_PredictedBlubboShot: No Versus arena provided."), std::string::npos) << told;
	EXPECT_EQ(OfType(MT_SPIKEDTARGET).size(), markers);
	EXPECT_EQ(unfired->tracer, boss);
}

// The nearest launchable blob wins, the first found of two as near; delayed ones and loose ones never count.
TEST_F(VersusBlobs, TheNearestLaunchableOneIsFound)
{
	mobj_t *reference = Blob(0, 0, 200, 1);
	EXPECT_EQ(VS_FindBestBlubbo(reference, boss), nullptr) << "only the reference, delayed";
	Blob(30, 0, 200, 35);
	mobj_t *loose = Blob(5, 0, 200);
	P_SetTarget2(&loose->tracer, static_cast<mobj_t *>(nullptr));
	mobj_t *first = Blob(-20, -20, 200);
	Blob(20, -20, 200);
	Blob(40, 40, 200);
	EXPECT_EQ(VS_FindBestBlubbo(reference, boss), first);
}

// A delayed blob whose delay runs out with no launchable neighbour bursts and fires nothing.
TEST_F(VersusBlobs, ADelayedOneWithNobodyToFireBurstsAlone)
{
	Kart();
	mobj_t *blob = Blob(0, 0, 200, 2);
	blob->flags2 |= MF2_STRONGBOX;
	blob->movefactor = 0;
	boss->flags2 |= MF2_AMBUSH;
	RunTic({});
	EXPECT_EQ(blob->health, 0);
	EXPECT_EQ(Played(sfx_mbs4c), 1) << "a burst on the boss";
	EXPECT_TRUE(OfType(MT_SPIKEDTARGET).empty());
	EXPECT_FALSE(OfType(MT_BLENDEYE_BLUBBO_DUST_COFFEE).empty());
}

// When the dome breaks the blobs at or above the boss's bottom burst outward; one below stays.
TEST_F(VersusBlobs, BurstWhenTheDomeBreaks)
{
	boss->z = 100 * U;
	mobj_t *above = Blob(10, 0, 200), *level = Blob(-10, 0, 100), *below = Blob(0, 10, 50);
	P_MapStart();
	VS_BlendEye_MurderBlubbos(boss);
	P_MapEnd();
	EXPECT_EQ(above->health, 0);
	EXPECT_GT(above->momx, 0);
	EXPECT_EQ(above->momz, 100 * U / 16);
	EXPECT_EQ(level->health, 0);
	EXPECT_EQ(below->health, 1);
}

// A fired blob coming down on the floor lands there, sits for its fuse and stops passing through heights.
TEST_F(VersusBlobs, LandOnTheFloorForTheirFuse)
{
	mobj_t *blob = Blob(300, 0, 0);
	P_SetTarget2(&blob->tracer, static_cast<mobj_t *>(nullptr));
	blob->momz = -4 * U;
	P_MapStart();
	VS_BlubboThinker(blob);
	P_MapEnd();
	EXPECT_EQ(blob->fuse, 700);
	EXPECT_FALSE(blob->flags & MF_NOCLIPHEIGHT);
	EXPECT_EQ(StateOf(blob), S_BLENDEYE_BLUBBO_LAND_1);
	EXPECT_EQ(blob->momz, 0);
}

} // namespace unity_objects_versus_vs_blendeye_test
