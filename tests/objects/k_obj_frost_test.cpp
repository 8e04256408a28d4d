// Ice and flower gimmicks: a timed vent blows, warns and rests on its cycle;
// its dust freezes a kart (or flashes an insta-shield on a protected one) and
// the player breaks out with five fresh presses; a cloud holds a kart four tics
// and bounces it on; a bulb hides a kart and shoots it up and on.
#include <gtest/gtest.h>

#include <deque>

#include "audio/s_sound.h"
#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/d_ticcmd.h"
#include "render/r_things.h"

namespace unity_objects_k_obj_frost_test
{

class Frost : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}
	mapthing_t &Thing(int16_t angle, std::initializer_list<int32_t> args = {})
	{
		mapthing_t &thing = things_.emplace_back();
		thing.angle = angle;
		int32_t i = 0;
		for (int32_t arg : args)
			thing.args[i++] = arg;
		return thing;
	}
	mobj_t *Spawned(mobjtype_t type, int x, int z = 0)
	{
		return InMap([&] { return P_SpawnMobj(x * U, 64 * U, z * U, type); });
	}
	mobj_t *Dust(bool strong)
	{
		mobj_t *dust = Spawned(MT_GGZICEDUST, 200);
		dust->extravalue1 = strong;
		return dust;
	}
	// The player's command this tic after the previous one.
	static void Press(player_t *player, uint16_t buttons)
	{
		player->oldcmd = player->cmd;
		player->cmd.buttons = buttons;
		InMap([&] { Obj_IceCubeInput(player); });
	}

	std::deque<mapthing_t> things_;
};

// A vent on a 100-tic cycle blows (dust every third tic, rising), then rests, red on alternate pairs of tics in the
// last 51 tics before it blows again; args[2] starts it at rest.
TEST_F(Frost, ATimedVentBlowsRestsAndWarns)
{
	mobj_t *vent = Spawned(MT_GGZFREEZETHRUSTER, 200);
	vent->spawnpoint = &Thing(100);
	Obj_FreezeThrusterInit(vent);
	EXPECT_EQ(vent->extravalue1, 1) << "blowing first";
	for (leveltime = 0; leveltime < 99; leveltime++)
		InMap([&] { Obj_FreezeThrusterThink(vent); });
	EXPECT_EQ(static_cast<int>(OfType(MT_GGZICEDUST).size()), 33);
	mobj_t *dust = OfType(MT_GGZICEDUST)[0];
	EXPECT_TRUE(dust->flags2 & MF2_OBJECTFLIP);
	EXPECT_GT(dust->momz, 0);
	InMap([&] { Obj_FreezeThrusterThink(vent); });
	EXPECT_EQ(vent->extravalue1, 0) << "resting after 100 tics";
	int red = 0;
	for (leveltime = 100; leveltime < 199; leveltime++)
	{
		InMap([&] { Obj_FreezeThrusterThink(vent); });
		red += vent->colorized != 0;
		EXPECT_TRUE(!vent->colorized || vent->threshold <= 51) << leveltime;
	}
	EXPECT_GT(red, 20);
	EXPECT_LT(red, 30) << "on half the tics of the warning";
	EXPECT_EQ(static_cast<int>(OfType(MT_GGZICEDUST).size()), 33) << "no dust while resting";

	mobj_t *late = Spawned(MT_GGZFREEZETHRUSTER, 300);
	late->spawnpoint = &Thing(100, {0, 0, 1});
	Obj_FreezeThrusterInit(late);
	EXPECT_EQ(late->extravalue1, 0);
}

// A blowing vent's hiss is kept: started once and left playing while it plays, started again once it has stopped.
TEST_F(Frost, ABlowingVentKeepsItsHissPlaying)
{
	mobj_t *vent = Spawned(MT_GGZFREEZETHRUSTER, 200);
	vent->spawnpoint = &Thing(100);
	Obj_FreezeThrusterInit(vent);
	for (leveltime = 0; leveltime < 10; leveltime++)
		InMap([&] { Obj_FreezeThrusterThink(vent); });
	EXPECT_EQ(Played(sfx_v3u7f), 1);
	EXPECT_TRUE(S_SoundPlaying(vent, sfx_v3u7f));
	S_StopSoundByID(vent, sfx_v3u7f);
	InMap([&] { Obj_FreezeThrusterThink(vent); });
	EXPECT_EQ(Played(sfx_v3u7f), 2) << "started again once stopped";
}

// Dust freezes a kart once, in a cube of four pieces; a kart with flashing gets an insta-shield from weak dust but is
// frozen by strong dust; a second touch within 35 tics, or of a frozen kart, changes nothing.
TEST_F(Frost, DustFreezesAKartUnlessItIsProtected)
{
	struct row
	{
		const char *name;
		uint16_t flashing;
		bool strong;
		bool frozen, shield;
	};
	const row rows[] = {{"plain", 0, false, true, false}, {"flashing, weak dust", 20, false, false, true},
		{"flashing, strong dust", 20, true, true, false}};
	int32_t n = 0;
	for (const row &r : rows)
	{
		player_t *kart = AddPlayer(n++, 200, 64);
		kart->flashing = r.flashing;
		mobj_t *dust = Dust(r.strong);
		const std::size_t cubes = OfType(MT_GGZICECUBE).size();
		InMap([&] { Obj_IceDustCollide(dust, kart->mo); });
		EXPECT_EQ(kart->icefrozen != 0, r.frozen) << r.name;
		EXPECT_EQ(kart->instashield != 0, r.shield) << r.name;
		EXPECT_EQ(OfType(MT_GGZICECUBE).size() - cubes, r.frozen ? 4u : 0u) << r.name;
		EXPECT_EQ(kart->icecubelasttouch, 10) << r.name;
	}
	player_t *kart = &players[0];
	kart->icefrozen = 0;
	leveltime = 44;
	InMap([&] { Obj_IceDustCollide(Dust(false), kart->mo); });
	EXPECT_EQ(kart->icefrozen, 0) << "within 35 tics of the last touch";
	leveltime = 45;
	InMap([&] { Obj_IceDustCollide(Dust(false), kart->mo); });
	EXPECT_EQ(kart->icefrozen, 1);
	EXPECT_EQ(kart->icecubefrozenat, 45);
}

// Presses in the first 22 tics do not count and a held button counts once; the fifth counted press bursts the cube,
// which takes its pieces with it.
TEST_F(Frost, FivePressesBreakTheKartOut)
{
	player_t *kart = AddPlayer(0, 200, 64);
	kart->flashing = 0; // past the spawn's flashing
	InMap([&] { Obj_IceDustCollide(Dust(false), kart->mo); });
	ASSERT_EQ(kart->icefrozen, 1);
	leveltime = 20;
	Press(kart, BT_ACCELERATE);
	Press(kart, 0);
	EXPECT_EQ(kart->icecubehits, 0) << "too early";
	leveltime = 40;
	Press(kart, BT_DRIFT);
	Press(kart, BT_DRIFT);
	EXPECT_EQ(kart->icecubehits, 1) << "held: once";
	EXPECT_EQ(kart->icecubeshake, 10);
	EXPECT_EQ(OfType(MT_GGZICESHATTER).size(), 6u);
	mobj_t *piece = OfType(MT_GGZICECUBE)[0];
	EXPECT_TRUE(InMap([&] { return Obj_IceCubeThink(piece); }));
	EXPECT_EQ(piece->frame & FF_FRAMEMASK, states[S_GGZICECUBE].frame + 1) << "one crack more";
	for (uint16_t button : {BT_ATTACK, BT_ACCELERATE, BT_DRIFT, BT_ATTACK})
	{
		Press(kart, 0);
		Press(kart, button);
	}
	EXPECT_EQ(kart->icefrozen, 0);
	EXPECT_EQ(kart->flashing, 104);
	EXPECT_EQ(OfType(MT_GGZICESHATTER).size(), 6u * 5 + 20);
	EXPECT_FALSE(InMap([&] { return Obj_IceCubeThink(piece); })) << "the piece goes with the cube";
}

// A cloud holds a still kart four tics and relaunches it at 8 units a tic, 16 up for the cluster kind it belongs to;
// another cloud cannot catch it for 11 tics. A cluster lays out five clouds.
TEST_F(Frost, ACloudHoldsAKartAndBouncesItOn)
{
	mobj_t *cluster = Spawned(MT_AHZ_CLOUDCLUSTER, 200);
	EXPECT_EQ(cluster->scale, 4 * mapobjectscale);
	ASSERT_EQ(OfType(MT_AHZ_CLOUD).size(), 5u);
	mobj_t *cloud = OfType(MT_AHZ_CLOUD)[0];
	player_t *kart = AddPlayer(0, 200, 64);
	kart->mo->angle = 0;
	InMap([&] { Obj_CloudTouched(cloud, kart->mo); });
	EXPECT_EQ(kart->cloud, 4);
	EXPECT_EQ(kart->cloudbuf, 11);
	for (int tic = 0; tic < 3; tic++)
	{
		kart->mo->momx = 5 * U;
		InMap([&] { Obj_PlayerCloudThink(kart); });
		EXPECT_EQ(kart->mo->momx, 0) << "held";
	}
	InMap([&] { Obj_PlayerCloudThink(kart); });
	EXPECT_EQ(kart->cloud, 0);
	EXPECT_EQ(kart->mo->momz, 16 * mapobjectscale);
	EXPECT_EQ(FixedHypot(kart->mo->momx, kart->mo->momy), 8 * mapobjectscale);
	EXPECT_EQ(kart->cloudlaunch, 35);
	InMap([&] { Obj_CloudTouched(OfType(MT_AHZ_CLOUD)[1], kart->mo); });
	EXPECT_EQ(kart->cloud, 0) << "still in the catch buffer";
}

// A bulb hides a kart for 17 tics, then throws it on at the speed it came in with, up 96 units a tic; with its thing's
// first argument it throws it straight up.
TEST_F(Frost, ABulbSwallowsAKartAndShootsItOut)
{
	struct row
	{
		const char *name;
		int32_t straightup;
		fixed16_t out;
	};
	const row rows[] = {{"onward", 0, 20 * FRACUNIT}, {"straight up", 1, 0}};
	int32_t n = 0;
	for (const row &r : rows)
	{
		mobj_t *bulb = Spawned(MT_AGZ_BULB, 250);
		bulb->spawnpoint = &Thing(0, {r.straightup});
		InMap([&] { Obj_TulipSpawnerThink(bulb); });
		ASSERT_NE(bulb->tracer, nullptr) << r.name;
		ASSERT_NE(bulb->hnext, nullptr) << r.name;
		player_t *kart = AddPlayer(n++, 200, 64);
		kart->mo->momx = 20 * U;
		InMap([&] { Obj_BulbTouched(bulb, kart->mo); });
		EXPECT_EQ(kart->tulip, 17) << r.name;
		EXPECT_EQ(bulb->target, kart->mo) << r.name;
		EXPECT_EQ(StateOf(bulb->tracer), S_AGZBULB_ANIM1) << r.name;
		EXPECT_FALSE(kart->mo->flags & MF_SHOOTABLE) << r.name;
		int tics = 0;
		while (kart->tulip && tics < 40)
		{
			EXPECT_EQ(kart->mo->renderflags & RF_DONTDRAW, RF_DONTDRAW) << r.name;
			EXPECT_EQ(kart->nocontrol, 1) << r.name;
			InMap([&] { Obj_PlayerBulbThink(kart); });
			tics++;
		}
		EXPECT_EQ(tics, 16) << r.name;
		EXPECT_EQ(kart->mo->renderflags & RF_DONTDRAW, 0u) << r.name;
		EXPECT_TRUE(kart->mo->flags & MF_SHOOTABLE) << r.name;
		EXPECT_EQ(kart->nocontrol, 0) << r.name;
		EXPECT_EQ(kart->mo->momz, 96 * mapobjectscale) << r.name;
		EXPECT_EQ(FixedHypot(kart->mo->momx, kart->mo->momy), r.out) << r.name;
		EXPECT_EQ(kart->tulipbuf, 8) << r.name;
		EXPECT_EQ(bulb->target, nullptr) << r.name;
	}
}

// A bulb removed while it holds a kart lets the kart go where it is, visible and in control.
TEST_F(Frost, AKartHeldByABulbThatGoesIsLetGo)
{
	mobj_t *bulb = Spawned(MT_AGZ_BULB, 250);
	player_t *kart = AddPlayer(0, 200, 64);
	InMap([&] { Obj_BulbTouched(bulb, kart->mo); });
	P_RemoveMobj(bulb);
	InMap([&] { Obj_PlayerBulbThink(kart); });
	EXPECT_EQ(kart->tulip, 0);
	EXPECT_EQ(kart->nocontrol, 0);
	EXPECT_EQ(kart->mo->renderflags & RF_DONTDRAW, 0u);
	EXPECT_TRUE(kart->mo->flags & MF_SHOOTABLE);
}

} // namespace unity_objects_k_obj_frost_test
