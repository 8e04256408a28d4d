// What items, hazards and karts do to each other when they touch, and the
// area attacks of mines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/engine_states.h"
#include "support/sound_device.h"
#include "info/info.h"
#include "kart/items_fixture.h"
#include "kart/k_collide.h"
#include "kart/k_hitlag.h"
#include "net/d_netxcmd.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "support/damage_seen.h"
#include "support/scoped_value.h"
#include "support/sim_units.h"

namespace unity_kart_k_collide_test
{

namespace
{

constexpr mobjtype_t ENEMY = MT_FIRSTFREESLOT;

class Collide : public ItemTest
{
protected:
	void SetUp() override
	{
		ItemTest::SetUp();
		rival = AddPlayer(1, 64, 200);
		mobjinfo_t &row = Info(ENEMY);
		row = {};
		row.radius = 16 * U;
		row.height = 32 * U;
		row.flags = MF_SHOOTABLE | MF_ENEMY;
		row.spawnhealth = 10;
	}
	// An object of the type near the kart, thrown by thrower (or nobody).
	mobj_t *Item(mobjtype_t type, mobj_t *thrower = nullptr, int32_t threshold = 0)
	{
		mobj_t *mo = P_SpawnMobj(kart->mo->x + 40 * U, kart->mo->y, 0, type);
		mo->health = std::max(mo->health, 1);
		P_SetTarget2(&mo->target, thrower);
		mo->threshold = threshold;
		return mo;
	}
	static bool Hurt(const yrvo::test::DamageSeen &seen) { return seen.Kind() != -1; }
	player_t *rival = nullptr;
	yrvo::test::Scoped<uint32_t> rules{gametyperules, GTR_CIRCUIT};
};

// A thrown banana spares its thrower and the thrower's items while its
// threshold runs, but never an enemy of the same owner.
TEST_F(Collide, ABananaSparesItsOwnSideWhileItsThresholdRuns)
{
	const struct
	{
		bool own;
		int32_t threshold;
		bool hurts;
	} cases[] = {{true, 5, false}, {true, 0, true}, {false, 5, true}};
	int32_t slot = 2;
	for (const auto &c : cases)
	{
		player_t *victim = AddPlayer(slot++, 64, 64);
		victim->flashing = 0;
		mobj_t *banana = Item(MT_BANANA, c.own ? victim->mo : rival->mo, c.threshold);
		const yrvo::test::DamageSeen seen(victim);
		EXPECT_TRUE(K_BananaRuvazedCollide(banana, victim->mo));
		EXPECT_EQ(Hurt(seen), c.hurts) << c.own << " " << c.threshold;
		EXPECT_EQ(banana->health > 0, !c.hurts) << "a banana that hit is knocked out";
	}
	mobj_t *banana = Item(MT_BANANA, kart->mo, 5);
	mobj_t *enemy = Item(ENEMY, kart->mo);
	mobj_t *sibling = Item(MT_BANANA_SHIELD, kart->mo);
	K_BananaRuvazedCollide(banana, sibling);
	EXPECT_GT(sibling->health, 0) << "the thrower's other banana";
	K_BananaRuvazedCollide(banana, enemy);
	EXPECT_LT(enemy->health, 10) << "an enemy of the same owner is hit";
}

TEST_F(Collide, TwoRuvazedsAndOneOwnersBananaShieldsPassThroughEachOther)
{
	for (mobjtype_t type : {MT_RUVAZED, MT_BANANA_SHIELD})
	{
		mobj_t *a = Item(type, rival->mo), *b = Item(type, rival->mo);
		K_BananaRuvazedCollide(a, b);
		EXPECT_GT(a->health, 0);
		EXPECT_GT(b->health, 0);
	}
	mobj_t *a = Item(MT_BANANA_SHIELD, rival->mo), *b = Item(MT_BANANA_SHIELD, kart->mo);
	K_BananaRuvazedCollide(a, b);
	EXPECT_LE(b->health, 0) << "another owner's shield is knocked out";
}

// A zuda dashing with the flame shield burns bananas, land mines and Bolzan
// boxes without a scratch; the box still gives the Bolzan roulette.
TEST_F(Collide, AFlameDashBurnsThroughItems)
{
	kart->itemtype = KITEM_FLAMESHIELD;
	kart->itemamount = 1;
	kart->flamedash = 10;
	const yrvo::test::DamageSeen seen(kart);
	mobj_t *banana = Item(MT_BANANA, rival->mo);
	K_BananaRuvazedCollide(banana, kart->mo);
	mobj_t *landmine = Item(MT_LANDMINE, rival->mo);
	K_LandMineCollide(landmine, kart->mo);
	EXPECT_EQ(kart->mo->hitlag, 3) << "the land mine's burn holds both for 3 tics";
	EXPECT_FALSE(Hurt(seen));
	EXPECT_LE(banana->health, 0);
	EXPECT_LE(landmine->health, 0);

	mobj_t *box = Item(MT_BOLZANITEM, rival->mo);
	kart->itemtype = KITEM_FLAMESHIELD;
	kart->flamedash = 10;
	K_BlzItemCollide(box, kart->mo);
	EXPECT_TRUE(kart->roulette.active) << "the Bolzan roulette starts";
	EXPECT_FALSE(Hurt(seen));
}

// A mine touched while arming, held or airborne is kicked away; armed, it goes off.
TEST_F(Collide, AMineGoesOffOnlyWhenArmed)
{
	const struct
	{
		int32_t state;
		bool explodes;
	} cases[] = {{S_SSMINE_DEPLOY3, false}, {S_SSMINE_AIR1, false}, {S_SSMINE1, true}, {S_SSMINE_DEPLOY8, true}};
	for (const auto &c : cases)
	{
		mobj_t *mine = Item(MT_SSMINE, rival->mo);
		mine->health = 1;
		P_SetMobjState(mine, c.state);
		ASSERT_FALSE(P_MobjWasRemoved(mine));
		mine->state = &states[c.state];
		K_MineCollide(mine, kart->mo);
		EXPECT_EQ(P_MobjWasRemoved(mine) || mine->health <= 0, c.explodes) << c.state;
	}
}

// A drop target's colour shows the health it has left; each hit pushes the
// hitter back less the slower it came.
TEST_F(Collide, ADropTargetShowsItsHealthInColour)
{
	const struct
	{
		int32_t health;
		uint16_t color;
	} cases[] = {{4, 48}, {3, 36}, {2, 23}};
	yrvo::test::ListenAt(rival->mo->x, rival->mo->y, rival->mo->z); // heard where the targets stand
	for (const auto &c : cases)
	{
		mobj_t *target = Item(MT_DROPTARGET, rival->mo);
		target->health = c.health;
		mobj_t *enemy = Item(ENEMY);
		K_DropTargetCollide(target, enemy);
		ASSERT_FALSE(P_MobjWasRemoved(target));
		EXPECT_EQ(target->health, c.health - 1);
		EXPECT_EQ(target->color, c.color) << c.health;
		EXPECT_EQ(target->threshold, 10);
		EXPECT_GE(target->reactiontime, 10);
		EXPECT_EQ(target->hitlag, 6);
		EXPECT_TRUE(target->eflags & MFE_DAMAGEHITLAG);
		EXPECT_EQ(target->spritexscale, 3 * U);
	}
	const std::vector<std::string> sounds = yrvo::test::SoundNamesStarted();
	ASSERT_EQ(sounds.size(), 3u);
	EXPECT_EQ(sounds[0], "kdtrg1 255") << "a slow hit";
}

constexpr int kUnchecked = -2;

// Karts touching: invincibility tumbles the other, size stumbles it, two
// powered karts clash, and two ring-less karts at their last point both get
// stung (and neither counts as the hurter).
TEST_F(Collide, TouchingKartsHurtByTheirPowers)
{
	const struct
	{
		const char *what;
		void (*set)(player_t *a, player_t *b);
		bool result;
		int hurtA, hurtB;
	} cases[] = {
		{"one invincible", [](player_t *a, player_t *) { a->invincibilitytimer = 100; }, true, -1, DMG_TUMBLE},
		{"both invincible", [](player_t *a, player_t *b) { a->invincibilitytimer = b->invincibilitytimer = 100; },
			false, -1, -1},
		{"one bigger", [](player_t *a, player_t *) { a->mo->scale = 2 * FRACUNIT; }, true, -1, DMG_STUMBLE},
		{"both ring-less", [](player_t *a, player_t *b) { a->rings = b->rings = 0; }, false, DMG_NORMAL, kUnchecked},
		{"with rings", [](player_t *a, player_t *b) { a->rings = b->rings = 5; }, false, -1, -1},
		{"one flame dashing",
			[](player_t *a, player_t *) {
				a->itemtype = KITEM_FLAMESHIELD;
				a->flamedash = 10;
			},
			true, -1, DMG_NORMAL},
		{"a sneaker in a race", [](player_t *a, player_t *) { a->sneakertimer = 10; }, false, -1, -1},
		{"a sneaker in battle",
			[](player_t *a, player_t *b) {
				gametyperules = GTR_BUMPERS;
				b->mo->health = 3; // bumpers to lose
				a->sneakertimer = 10;
			},
			true, -1, DMG_NORMAL},
		{"a flashing sneaker in battle",
			[](player_t *a, player_t *b) {
				gametyperules = GTR_BUMPERS;
				b->mo->health = 3;
				a->sneakertimer = 10;
				a->flashing = 10;
			},
			false, -1, -1},
	};
	for (const auto &c : cases)
	{
		gametyperules = GTR_CIRCUIT;
		for (player_t *p : {kart, rival})
		{
			p->invincibilitytimer = 0;
			p->flashing = 0;
			p->rings = 5;
			p->mo->scale = mapobjectscale;
			p->mo->hitlag = 0;
			p->spinouttimer = 0;
			p->tumblebounces = 0;
			p->mo->health = 1;
			p->itemtype = KITEM_NONE;
			p->flamedash = 0;
			p->sneakertimer = 0;
			p->mo->flags2 &= ~MF2_ALREADYHIT; // a hit of an earlier case in the same tic
			p->mo->eflags &= ~(MFE_DAMAGEHITLAG | MFE_HITLAGPAUSE);
		}
		c.set(kart, rival);
		const yrvo::test::DamageSeen a(kart), b(rival);
		EXPECT_EQ(K_PvPTouchDamage(kart->mo, rival->mo), c.result) << c.what;
		EXPECT_EQ(a.Kind(), c.hurtA) << c.what;
		if (c.hurtB != kUnchecked)
		{
			EXPECT_EQ(b.Kind(), c.hurtB) << c.what;
		}
	}
}

// A guarding zuda counters an insta-whip: the whipper tumbles and freezes 30
// tics, the guard gains 10 spheres (never past 40); unguarded, the victim is
// whumbled and loses rings.
TEST_F(Collide, AGuardCountersTheWhip)
{
	mobj_t *whip = Item(MT_INSTAWHIP, kart->mo);
	P_SetTarget2(&kart->whip, whip);
	rival->spheres = 35;
	rival->cmd.buttons = BT_ACCELERATE | BT_BRAKE;
	ASSERT_TRUE(K_PlayerGuard(rival));
	const yrvo::test::DamageSeen whipper(kart);
	EXPECT_TRUE(K_InstaWhipCollide(whip, rival->mo));
	EXPECT_EQ(whipper.Kind(), DMG_TUMBLE);
	EXPECT_EQ(kart->mo->hitlag, MAXHITLAGTICS);
	EXPECT_EQ(rival->spheres, 40);
	EXPECT_EQ(whip->extravalue2, 1);
	// The whipper's view hears it; the rival's line goes to the view of its own machine.
	EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{"COUNTERED!!"});
	EXPECT_FALSE(K_InstaWhipCollide(whip, rival->mo)) << "a countered whip is spent";

	mobj_t *second = Item(MT_INSTAWHIP, rival->mo);
	P_SetTarget2(&rival->whip, second);
	kart->flashing = 0;
	kart->mo->hitlag = rival->mo->hitlag = 0;
	kart->rings = 10;
	P_SetTarget2(&kart->whip, static_cast<mobj_t *>(nullptr));
	EXPECT_TRUE(K_InstaWhipCollide(second, kart->mo));
	EXPECT_GE(kart->mo->hitlag, 10) << "the damage's own and the whip's 10";
	EXPECT_EQ(kart->rings, 5) << "five rings burst";
	EXPECT_EQ(rival->mo->hitlag, 4);
	EXPECT_EQ(second->hitlag, rival->mo->hitlag);
}

// A punted hazard with no motion at all still flies at 60 units and 11.25
// degrees up.
TEST_F(Collide, APuntLaunchesEvenWithoutMomentum)
{
	mobj_t *hazard = Item(ENEMY);
	hazard->flags = MF_SOLID;
	kart->invincibilitytimer = 50;
	for (mobj_t *mo : {hazard, kart->mo})
	{
		mo->momx = mo->momy = mo->momz = 0;
		mo->old_x = mo->x;
		mo->old_y = mo->y;
		mo->old_z = mo->z;
	}
	ASSERT_TRUE(K_PuntCollide(hazard, kart->mo));
	const std::vector<mobj_t *> ghosts = All(MT_GHOST);
	ASSERT_FALSE(ghosts.empty());
	const mobj_t *flying = ghosts.back();
	const int fine = ANGLE_11hh >> ANGLETOFINESHIFT;
	EXPECT_EQ(flying->momz, FixedMul(60 * mapobjectscale, finesine[fine]));
	EXPECT_EQ(FixedHypot(flying->momx, flying->momy), FixedMul(60 * mapobjectscale, finecosine[fine]));
	EXPECT_EQ(flying->fuse, 70);

	hazard->flags |= MF_SHOOTABLE;
	EXPECT_FALSE(K_PuntCollide(hazard, kart->mo)) << "shootable things are hurt, not punted";
	kart->invincibilitytimer = 0;
	hazard->flags = MF_SOLID;
	EXPECT_FALSE(K_PuntCollide(hazard, kart->mo)) << "too slow to punt";
}

// A mine triggers on a zuda within its radius it can see, never on its own
// thrower while its threshold runs.
TEST_F(Collide, AMineTriggersOnAZudaWithinItsRadius)
{
	const struct
	{
		int distance;
		bool thrower;
		bool triggers;
	} cases[] = {{100, false, true}, {300, false, false}, {100, true, false}};
	for (const auto &c : cases)
	{
		mobj_t *mine = P_SpawnMobj(rival->mo->x + c.distance * U, rival->mo->y, 0, MT_SSMINE);
		P_SetTarget2(&mine->target, c.thrower ? rival->mo : nullptr);
		mine->threshold = 10;
		const state_t *before = mine->state;
		K_DoMineSearch(mine, 200 * U);
		const bool triggered = P_MobjWasRemoved(mine) || mine->state != before;
		EXPECT_EQ(triggered, c.triggers) << c.distance << " " << c.thrower;
		if (!P_MobjWasRemoved(mine))
			P_RemoveMobj(mine);
	}
}

// The blast hurts what it reaches once and is marked spent; a spin-out blast
// holds nothing.
TEST_F(Collide, AMineBlastHurtsWhatItReachesOnce)
{
	mobj_t *mine = P_SpawnMobj(kart->mo->x + 50 * U, kart->mo->y, 0, MT_SSMINE);
	mobj_t *far = P_SpawnMobj(kart->mo->x + 900 * U, kart->mo->y, 0, ENEMY);
	const yrvo::test::DamageSeen seen(kart);
	const int32_t hold = K_MineExplodeAttack(mine, 200 * U, false);
	EXPECT_NE(seen.Kind(), -1);
	EXPECT_EQ(hold, kart->mo->hitlag);
	EXPECT_GT(hold, 0);
	EXPECT_EQ(far->health, 10);
	EXPECT_TRUE(mine->flags2 & MF2_DEBRIS);
	EXPECT_TRUE(mine->flags & MF_NOHITLAGFORME);
	EXPECT_EQ(mine->hitlag, 0);
	EXPECT_EQ(K_MineExplodeAttack(mine, 200 * U, true), 0);
}

// The angle a flat object knocks things off at follows its face.
TEST_F(Collide, TheCollideAngleIsSquareOrOffAFlatFace)
{
	mobj_t *a = Item(ENEMY), *b = Item(ENEMY);
	b->x = a->x + 100 * U;
	b->y = a->y;
	EXPECT_EQ(K_GetCollideAngle(a, b), ANGLE_90);
	a->flags |= MF_PAPERCOLLISION;
	a->angle = ANGLE_90;
	b->momx = 10 * U;
	b->momy = 0;
	// The face points north; the mover heading east bounces back off it.
	EXPECT_EQ(K_GetCollideAngle(a, b), ANGLE_180);
}

// A falling rock bounces a zuda off by its weight, but a grown zuda weighs it
// nothing: the rock flies off and the zuda keeps its course.
TEST_F(Collide, AFallingRockPushesAPlainOrShrunkZudaButNotAGrownOne)
{
	const struct
	{
		const char *what;
		fixed16_t scale;
		bool pushed;
	} cases[] = {{"plain", U, true}, {"shrunk", U / 2, true}, {"grown", 2 * U, false}};
	for (const auto &c : cases)
	{
		kart->mo->scale = FixedMul(mapobjectscale, c.scale);
		kart->mo->momx = kart->mo->momy = 0;
		kart->justbumped = 0;
		kart->flashing = 0;
		mobj_t *rock = Item(MT_FALLINGROCK);
		rock->momx = -20 * U;
		EXPECT_TRUE(K_FallingRockCollide(rock, kart->mo)) << c.what;
		EXPECT_EQ(kart->mo->momx != 0, c.pushed) << c.what;
		EXPECT_NE(rock->momx, -20 * U) << c.what << ": the rock bounces off";
		P_RemoveMobj(rock);
	}
}

// A bubble shield sends a moving item back six times as fast as its owner's,
// pops a still one up, and leaves its owner's own fresh throw alone; a
// guarding kart clashes with what it reflects.
TEST_F(Collide, ABubbleShieldSendsItemsBackAsItsOwners)
{
	mobj_t *shield = P_SpawnMobj(kart->mo->x, kart->mo->y, 0, MT_BUBBLESHIELD);
	P_SetTarget2(&shield->target, kart->mo);
	mobj_t *moving = Item(MT_BANANA, rival->mo, 20);
	moving->momx = -10 * U;
	const binangle_t heading = moving->angle;
	EXPECT_TRUE(K_BubbleShieldCollide(shield, moving));
	EXPECT_EQ(moving->momx, 60 * U);
	EXPECT_EQ(moving->angle, heading + ANGLE_180);
	EXPECT_EQ(moving->target, kart->mo) << "the reflector owns it now";
	EXPECT_EQ(moving->threshold, 10);

	mobj_t *still = Item(MT_BANANA, rival->mo);
	EXPECT_TRUE(K_BubbleShieldCollide(shield, still));
	EXPECT_EQ(still->momx, 0);
	EXPECT_EQ(still->momz, 24 * still->scale) << "a still item pops up";

	// Reflected once, it passes the shield while its threshold runs.
	EXPECT_TRUE(K_BubbleShieldCollide(shield, moving));
	EXPECT_EQ(moving->momx, 60 * U);

	kart->spheres = 20;
	kart->cmd.buttons = BT_ACCELERATE | BT_BRAKE;
	ASSERT_TRUE(K_PlayerGuard(kart));
	mobj_t *thrown = Item(MT_ZEDEROVO, rival->mo);
	thrown->momx = -10 * U;
	EXPECT_TRUE(K_BubbleShieldReflect(kart->mo, thrown));
	EXPECT_GT(kart->mo->hitlag, 0) << "the guard clashes with it";
	EXPECT_GT(thrown->hitlag, 0);
	EXPECT_EQ(thrown->target, kart->mo);
}

// The lightning shield shocks shootable things and karts within its reach
// (their own radius added), never its source, scenery or a spectator.
TEST_F(Collide, TheLightningShieldShocksWhatItReaches)
{
	const auto enemy = [&](int distance, uint32_t extra) {
		mobj_t *mo = P_SpawnMobj(kart->mo->x + distance * U, kart->mo->y, 0, ENEMY);
		mo->flags |= extra;
		return mo;
	};
	mobj_t *near = enemy(100, 0), *edge = enemy(105, 0), *far = enemy(120, 0), *scenery = enemy(50, MF_SCENERY);
	const fixed16_t rivaldistance = FixedHypot(rival->mo->x - kart->mo->x, rival->mo->y - kart->mo->y);
	const fixed16_t reach = rivaldistance - rival->mo->radius + U;
	ASSERT_GT(reach, 120 * U) << "the rival is within reach of the test's sizes";
	rival->spectator = true;
	const yrvo::test::DamageSeen self(kart), watcher(rival);
	K_LightningShieldAttack(kart->mo, 90 * U);
	EXPECT_LT(near->health, 10) << "within reach";
	EXPECT_LT(edge->health, 10) << "its radius reaches in";
	EXPECT_EQ(far->health, 10);
	EXPECT_EQ(scenery->health, 10);
	EXPECT_FALSE(Hurt(self));
	rival->spectator = false;
	K_LightningShieldAttack(kart->mo, reach - 10 * U);
	EXPECT_FALSE(Hurt(watcher)) << "out of reach";
	EXPECT_FALSE(Hurt(self));
}

// A kitchen sink kills the kart it lands on and tells the log whom, by a name
// made printable; a flashing kart is spared.
TEST_F(Collide, AKitchenSinkKillsAndNamesItsVictim)
{
	std::snprintf(player_names[1], sizeof player_names[1], "Ri\x01val");
	rival->flashing = 10;
	mobj_t *sink = Item(MT_SINK, kart->mo);
	const yrvo::test::DamageSeen seen(rival);
	EXPECT_TRUE(K_KitchenSinkCollide(sink, rival->mo));
	EXPECT_FALSE(Hurt(seen)) << "flashing";
	rival->flashing = 0;
	testing::internal::CaptureStderr();
	EXPECT_TRUE(K_KitchenSinkCollide(sink, rival->mo));
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_EQ(seen.Kind(), DMG_INSTAKILL);
	EXPECT_NE(log.find("Rival was hit by a kitchen sink.\n"), std::string::npos) << log;
	EXPECT_TRUE(P_MobjWasRemoved(sink) || sink->health <= 0) << "the sink is spent";
}

} // namespace

} // namespace unity_kart_k_collide_test
