// Rock piles: a kart bursts one into fragments and is slowed unless boosted;
// a broken pile comes back after a lap, held while a kart sits in it; the
// saved list of every pile.
#include <gtest/gtest.h>

#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"

namespace unity_objects_k_obj_rocks_test
{

class Rocks : public BehaviourTest
{
protected:
	static std::vector<mobj_t *> List() { return behave::ChainLinks(svg_rocks, &mobj_t::hnext); }
	// One whole tic of the object, its state's count included.
	static void Tic(mobj_t *mo)
	{
		InMap([&] { P_MobjThinker(&mo->thinker); });
	}
};

// A plain kart loses half its speed and bounces up at two thirds; a boosted, invincible, grown or Vedevar kart keeps
// its speed. Either way the pile bursts into six fragments with its sound and waits broken.
TEST_F(Rocks, ATouchBurstsThePileAndSlowsOnlyAPlainKart)
{
	struct row
	{
		const char *name;
		void (*protect)(player_t *);
		bool slowed;
	};
	const row rows[] = {{"plain", [](player_t *) {}, true},
		{"sneaker", [](player_t *p) { p->sneakertimer = 10; }, false},
		{"invincible", [](player_t *p) { p->invincibilitytimer = 10; }, false},
		{"grown", [](player_t *p) { p->growshrinktimer = 10; }, false},
		{"shrunk", [](player_t *p) { p->growshrinktimer = -10; }, true},
		{"vedevar", [](player_t *p) { p->vedevartimer = 10; }, false}};
	player_t *kart = AddPlayer(0, 200, 64);
	for (const row &r : rows)
	{
		for (const mobjtype_t type : {MT_AZROCKS, MT_EMROCKS})
		{
			mobj_t *rock = Make(type, 256);
			kart->sneakertimer = kart->invincibilitytimer = kart->vedevartimer = 0;
			kart->growshrinktimer = 0;
			r.protect(kart);
			kart->mo->momx = 40 * U;
			kart->mo->momy = -20 * U;
			kart->mo->momz = -9 * U;
			const mobjtype_t piece = type == MT_AZROCKS ? MT_AZROCKS_PARTICLE : MT_EMROCKS_PARTICLE;
			const std::size_t pieces = OfType(piece).size();
			const int sounds = Played(sfx_v3u59);
			InMap([&] { Obj_TouchRocks(rock, kart->mo); });
			EXPECT_EQ(kart->mo->momx, r.slowed ? 20 * U : 40 * U) << r.name;
			EXPECT_EQ(kart->mo->momy, r.slowed ? -10 * U : -20 * U) << r.name;
			EXPECT_EQ(kart->mo->momz, r.slowed ? 6 * U : -9 * U) << r.name;
			EXPECT_EQ(OfType(piece).size() - pieces, 6u) << r.name;
			EXPECT_EQ(Played(sfx_v3u59) - sounds, 1) << r.name;
			EXPECT_EQ(StateOf(rock), type == MT_AZROCKS ? S_AZROCKS_RESPAWN : S_EMROCKS_RESPAWN) << r.name;
			P_RemoveMobj(rock);
		}
	}
}

// A broken pile waits until a lap is completed, comes back two tics later, and stays broken while a kart sits in it.
TEST_F(Rocks, ABrokenPileComesBackAfterALapUnlessAKartSitsInIt)
{
	mobj_t *rock = Make(MT_AZROCKS, 256);
	mobj_t *intact = Make(MT_AZROCKS, 320);
	player_t *kart = AddPlayer(0, 200, 64);
	InMap([&] { Obj_TouchRocks(rock, kart->mo); });
	for (int tic = 0; tic < 100; tic++)
		Tic(rock);
	ASSERT_EQ(StateOf(rock), S_AZROCKS_RESPAWN) << "no lap, no return";
	Obj_TouchRocks(rock, kart->mo);
	EXPECT_EQ(rock->tics, -1) << "a touch before the lap does not start the return";

	Obj_UpdateRocks();
	EXPECT_EQ(rock->tics, 2);
	EXPECT_EQ(intact->tics, -1) << "an intact pile is left alone";
	const std::size_t pieces = OfType(MT_AZROCKS_PARTICLE).size();
	for (int tic = 0; tic < 5; tic++)
	{
		InMap([&] { Obj_TouchRocks(rock, kart->mo); });
		Tic(rock);
		EXPECT_EQ(StateOf(rock), S_AZROCKS_RESPAWN) << tic;
	}
	EXPECT_EQ(OfType(MT_AZROCKS_PARTICLE).size(), pieces) << "a broken pile does not burst again";
	Tic(rock);
	EXPECT_EQ(StateOf(rock), S_AZROCKS_RESPAWN) << "the kart still sits in it";
	InMap([&] { P_SetOrigin(kart->mo, 450 * U, 64 * U, 0); });
	Tic(rock);
	Tic(rock);
	EXPECT_EQ(StateOf(rock), S_AZROCKS) << "back once the kart drove off";
}

// Spawned piles join the saved list at its head and leave it when removed from anywhere in it; a list closed into a
// circle (a mangled save) is walked once.
TEST_F(Rocks, TheSavedListFollowsSpawnsAndRemovalsAndSurvivesACircle)
{
	mobj_t *a = Make(MT_AZROCKS, 200);
	mobj_t *b = Make(MT_EMROCKS, 250);
	mobj_t *c = Make(MT_AZROCKS, 300);
	EXPECT_EQ(List(), (std::vector<mobj_t *>{c, b, a}));
	P_RemoveMobj(b);
	EXPECT_EQ(List(), (std::vector<mobj_t *>{c, a}));
	P_RemoveMobj(c);
	EXPECT_EQ(List(), (std::vector<mobj_t *>{a}));
	mobj_t *stray = Make(MT_AZROCKS, 350);
	P_SetTarget2(&svg_rocks, a); // the stray is not on the list
	P_SetTarget2(&stray->hnext, static_cast<mobj_t *>(nullptr));
	Obj_UnlinkRocks(stray);
	EXPECT_EQ(List(), (std::vector<mobj_t *>{a}));

	mobj_t *d = Make(MT_AZROCKS, 400);
	P_SetTarget2(&a->hnext, d); // d -> a -> d
	P_SetMobjState(a, S_AZROCKS_RESPAWN);
	Obj_UpdateRocks();
	EXPECT_EQ(a->tics, 2);
	Obj_UnlinkRocks(stray);
	Obj_UnlinkRocks(a);
	EXPECT_EQ(List(), (std::vector<mobj_t *>{d}));
}

// The endless mine's rocks swing over frames 0-7 and back, six tics a frame.
TEST_F(Rocks, EndlessMineRocksSwingOverTheirFrames)
{
	mobj_t *rock = Make(MT_EMROCKS, 256);
	const std::pair<uint32_t, uint32_t> rows[] = {{0, 0}, {6, 1}, {47, 7}, {48, 6}, {78, 1}, {84, 0}};
	for (const auto &[time, frame] : rows)
	{
		yrvo::test::AtLevelTime(time);
		Obj_AnimateEndlessMineRocks(rock);
		EXPECT_EQ(rock->frame & FF_FRAMEMASK, frame) << time;
	}
}

} // namespace unity_objects_k_obj_rocks_test
