// The Super Pippit swarm in a row of rooms at an eighth of the map scale (its
// reaches of 1,920, 2,048 and 1,280 units become 240, 256 and 160): the
// controller and its four birds given as a power-up, its time and end, the
// birds leaving for a rival eight tics apart, one staying behind at each new
// rival, a rival already attacked passed over, hits spaced by the victim's
// hit-lag, the whip, the guard and the landing, and the recall of a rival
// too far from the owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "info/sfx_numbers.h"
#include "kart/k_collide.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj_behave.h"
#include "render/r_things.h"
#include "race/k_powerup.h"
#include "state/g_state.h"

namespace unity_objects_k_obj_superpippit_test
{

enum : int32_t
{
	RISING = 0,
	IDLE = 1,
	ATTACKING = 2,
	AFTERHIT = 3,
	RECALLING = 4
};
enum : int32_t
{
	CIRCLING = 0,
	BIRD_ATTACKING = 1,
	KNOCKED = 2,
	FALLEN = 3
};

class PippitSwarm : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		LoadRow(16);
		mapobjectscale = FRACUNIT / 8;
		owner = AddPlayer(0, 64, 64);
		leveltime = 1000;
	}
	void TearDown() override
	{
		mapobjectscale = FRACUNIT;
		BehaviourTest::TearDown();
	}
	mobj_t *Swarm(int32_t tics = 2000)
	{
		return InMap([&] { return Obj_SpawnSuperPippitSwarm(owner, tics); });
	}
	static std::vector<mobj_t *> Chain(mobj_t *controller)
	{
		return behave::ChainLinks(controller->hnext, &mobj_t::hnext);
	}
	// The swarm's objects think once, the controller first, as the level runs them.
	void Step(mobj_t *controller)
	{
		const std::vector<mobj_t *> birds = OfType(MT_SUPER_PIPPIT);
		InMap([&] {
			if (!behave::Gone(controller))
				Obj_SuperPippitControllerThink(controller);
			for (mobj_t *bird : birds)
				if (!behave::Gone(bird))
					Obj_SuperPippitThink(bird);
		});
		leveltime++;
	}
	// A swarm done rising: idle over its owner.
	mobj_t *IdleSwarm(int32_t tics = 2000)
	{
		mobj_t *controller = Swarm(tics);
		for (int i = 0; i < 400 && controller->movecount == RISING; i++)
			Step(controller);
		return controller;
	}
	static mobj_t *BirdNumber(int32_t n)
	{
		for (mobj_t *bird : OfType(MT_SUPER_PIPPIT))
			if (bird->threshold == n)
				return bird;
		return nullptr;
	}
	// An idle swarm and a rival in reach: two tics later its first bird attacks.
	mobj_t *Hunting(player_t **rival)
	{
		mobj_t *controller = IdleSwarm();
		*rival = AddPlayer(1, 200, 64);
		for (int i = 0; i < 2; i++)
			Step(controller);
		return controller;
	}
	player_t *owner = nullptr;
};

// Given as a power-up the swarm hangs 256 units (at map scale) over its owner with four gold, glowing birds chained
// 3, 2, 1, 0; a second one lengthens it; its time reads 0 in its last 35 tics, and it goes with its birds one tic
// before its end. A hit drops what is left as a paper item and ends it 35 tics later.
TEST_F(PippitSwarm, ItStartsOverItsOwnerWithFourGoldBirdsAndEndsOnTime)
{
	InMap([&] { K_GivePowerUp(owner, POWERUP_SUPERPIPPIT, 200); });
	mobj_t *controller = owner->swarmcontroller;
	ASSERT_NE(controller, nullptr);
	EXPECT_EQ(controller->type, MT_SUPER_PIPPIT_CONTROLLER);
	EXPECT_EQ(controller->z, owner->mo->z + 32 * FRACUNIT);
	EXPECT_EQ(Played(sfx_v3u46), 1);
	std::vector<int32_t> order;
	for (mobj_t *bird : Chain(controller))
	{
		order.push_back(bird->threshold);
		EXPECT_TRUE(bird->renderflags & RF_FULLBRIGHT);
		EXPECT_GE(bird->color, 116);
		EXPECT_LE(bird->color, 120);
		EXPECT_EQ(Obj_SuperPippitOwner(bird), owner->mo);
	}
	EXPECT_EQ(order, (std::vector<int32_t>{3, 2, 1, 0}));
	EXPECT_EQ(K_PowerUpRemaining(owner, POWERUP_SUPERPIPPIT), 200);
	InMap([&] { K_GivePowerUp(owner, POWERUP_SUPERPIPPIT, 100); });
	EXPECT_EQ(owner->swarmcontroller, controller) << "lengthened, not a second swarm";
	EXPECT_EQ(K_PowerUpRemaining(owner, POWERUP_SUPERPIPPIT), 300);
	leveltime += 300;
	EXPECT_EQ(K_PowerUpRemaining(owner, POWERUP_SUPERPIPPIT), 0) << "its last 35 tics";
	leveltime += 33;
	Step(controller);
	EXPECT_FALSE(behave::Gone(controller));
	Step(controller);
	EXPECT_TRUE(behave::Gone(controller)) << "one tic before its end";
	for (int i = 0; i < 2; i++)
		Step(controller);
	EXPECT_TRUE(OfType(MT_SUPER_PIPPIT).empty());
	EXPECT_EQ(owner->swarmcontroller, nullptr);

	mobj_t *second = Swarm(500);
	const std::size_t papers = OfType(MT_FLOATINGITEM).size();
	InMap([&] { K_DropPowerUps(owner); });
	ASSERT_EQ(OfType(MT_FLOATINGITEM).size(), papers + 1);
	EXPECT_EQ(OfType(MT_FLOATINGITEM).back()->movecount, 525) << "at least 525 tics";
	EXPECT_EQ(second->fuse, static_cast<int32_t>(leveltime + 36));
	leveltime++;
	EXPECT_EQ(Obj_SuperPippitSwarmTime(second), 0) << "its farewell from the next tic";
}

// The controller rises to its owner's top, then looks for the nearest rival within reach; the four birds leave for it
// 0, 8, 16 and 24 tics after, each with a sound, and grow to three times their owner's scale.
TEST_F(PippitSwarm, TheBirdsLeaveForTheNearestRivalEightTicsApart)
{
	mobj_t *controller = IdleSwarm();
	ASSERT_EQ(controller->movecount, IDLE);
	EXPECT_NEAR(controller->z, owner->mo->z + owner->mo->height, mapobjectscale);
	player_t *near = AddPlayer(1, 200, 64);
	AddPlayer(2, 280, 64); // farther
	AddPlayer(3, 400, 64); // out of reach
	const uint32_t chosen = leveltime;
	std::vector<int64_t> left(4, -1);
	for (int i = 0; i < 30; i++)
	{
		Step(controller);
		for (int32_t n = 0; n < 4; n++)
			if (left[n] < 0 && BirdNumber(n)->extravalue1 == BIRD_ATTACKING)
				left[n] = static_cast<int64_t>(leveltime) - 1 - chosen;
	}
	EXPECT_EQ(controller->tracer, near->mo);
	EXPECT_EQ(controller->movecount, ATTACKING);
	EXPECT_EQ(left, (std::vector<int64_t>{0, 8, 16, 24}));
	for (mobj_t *bird : OfType(MT_SUPER_PIPPIT))
	{
		EXPECT_EQ(bird->tracer, near->mo);
		EXPECT_EQ(bird->destscale, owner->mo->scale * 3);
	}
	EXPECT_EQ(Played(sfx_fhurt2), 4);
}

// Each time the controller picks a new rival, the first bird of its chain stays on the one before; a rival another
// bird last hit is passed over; the search stops in the swarm's last 35 tics.
TEST_F(PippitSwarm, ANewRivalKeepsOneBirdOnTheOldAndPassesOverOneUnderAttack)
{
	mobj_t *controller = IdleSwarm();
	player_t *first = AddPlayer(1, 160, 64);
	player_t *attacked = AddPlayer(2, 200, 64);
	player_t *second = AddPlayer(3, 240, 64);
	Step(controller);
	ASSERT_EQ(controller->tracer, first->mo);
	mobj_t *other = P_SpawnMobj(0, 0, 0, MT_SUPER_PIPPIT);
	P_SetTarget2(&attacked->pippitattacker, other);
	mobj_t *stays = controller->hnext;
	controller->movecount = AFTERHIT;
	Step(controller);
	EXPECT_EQ(controller->tracer, second->mo) << "the attacked rival is passed over";
	EXPECT_EQ(stays->hprev, first->mo);
	EXPECT_EQ(Chain(controller).size(), 3u);
	for (mobj_t *bird : Chain(controller))
		EXPECT_EQ(bird->hprev, second->mo);

	P_RemoveMobj(other);
	controller->movecount = AFTERHIT;
	leveltime = static_cast<uint32_t>(controller->fuse - 35);
	Step(controller);
	EXPECT_EQ(controller->tracer, second->mo) << "no search in the last 35 tics";
}

// An attacking bird touching its rival damages and stumbles it, throws it along the bird's flight and puts it under
// attack; the next hit waits for the victim's hit-lag and 35 tics more. A bird that is not attacking that rival, or
// touching another zuda, does nothing.
TEST_F(PippitSwarm, AHitStumblesTheRivalAndTheNextWaitsForItsHitLag)
{
	player_t *rival = nullptr;
	mobj_t *controller = Hunting(&rival);
	mobj_t *bird = BirdNumber(0);
	ASSERT_EQ(bird->extravalue1, BIRD_ATTACKING);
	ASSERT_EQ(bird->tracer, rival->mo);
	rival->flashing = 0; // past its spawn's grace
	InMap([&] { Obj_SuperPippitPlayerCollide(bird, owner->mo); });
	EXPECT_EQ(owner->spinouttimer, 0) << "not its rival";
	bird->momx = 3 * FRACUNIT;
	bird->momy = 0;
	InMap([&] { Obj_SuperPippitPlayerCollide(bird, rival->mo); });
	EXPECT_EQ(Played(sfx_suppip), 1);
	EXPECT_EQ(rival->spinouttimer, 1);
	EXPECT_GT(rival->mo->momx, 0) << "thrown along the bird's flight";
	EXPECT_EQ(rival->pippitattacker, bird);
	EXPECT_EQ(controller->movecount, AFTERHIT);
	EXPECT_EQ(controller->threshold, static_cast<int32_t>(leveltime) + rival->mo->hitlag + 35);
	rival->spinouttimer = 0;
	rival->flashing = 0;
	mobj_t *next = BirdNumber(1);
	next->extravalue1 = BIRD_ATTACKING;
	P_SetTarget2(&next->tracer, rival->mo);
	InMap([&] { Obj_SuperPippitPlayerCollide(next, rival->mo); });
	EXPECT_EQ(rival->spinouttimer, 0) << "before the controller's threshold";
}

// The whip reverses a bird, throws it up, takes its glow and gravity off; it lands fallen and flies again as an
// attacker once its 350 tics are out. A guard only reverses and stops it. Whippable: while it chases that zuda and is
// neither knocked nor fallen.
TEST_F(PippitSwarm, TheWhipAndTheGuardKnockABirdAway)
{
	player_t *rival = nullptr;
	mobj_t *controller = Hunting(&rival);
	mobj_t *bird = BirdNumber(0);
	ASSERT_TRUE(Obj_IsSuperPippitWhippable(bird, rival->mo));
	EXPECT_FALSE(Obj_IsSuperPippitWhippable(bird, owner->mo));
	bird->momx = 2 * FRACUNIT;
	ASSERT_NE(collide_hooks.whip_pippit, nullptr);
	InMap([&] { collide_hooks.whip_pippit(bird); });
	EXPECT_EQ(bird->momx, -2 * FRACUNIT);
	EXPECT_GT(bird->momz, 0);
	EXPECT_EQ(bird->extravalue1, KNOCKED);
	EXPECT_EQ(bird->movecount, 350);
	EXPECT_FALSE(bird->renderflags & RF_FULLBRIGHT);
	EXPECT_EQ(bird->color, owner->mo->color);
	EXPECT_FALSE(bird->flags & (MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT));
	EXPECT_FALSE(Obj_IsSuperPippitWhippable(bird, rival->mo));
	EXPECT_EQ(Played(sfx_fhurt1), 1);
	for (int i = 0; i < 200 && bird->extravalue1 == KNOCKED; i++)
		InMap([&] { P_MobjThinker(&bird->thinker); });
	EXPECT_EQ(bird->extravalue1, FALLEN) << "landed";
	EXPECT_TRUE(bird->flags & MF_NOGRAVITY);
	bird->movecount = 0;
	Step(controller);
	EXPECT_EQ(bird->extravalue1, BIRD_ATTACKING);
	EXPECT_TRUE(bird->renderflags & RF_FULLBRIGHT);
	EXPECT_EQ(bird->flags & MF_SPECIAL, static_cast<uint32_t>(MF_SPECIAL));

	mobj_t *guarded = BirdNumber(1);
	guarded->momx = 2 * FRACUNIT;
	guarded->color = 117;
	InMap([&] { Obj_BlockSuperPippit(guarded, rival->mo); });
	EXPECT_EQ(guarded->momx, -2 * FRACUNIT);
	EXPECT_EQ(guarded->extravalue1, KNOCKED);
	EXPECT_EQ(guarded->movecount, 350);
	EXPECT_TRUE(guarded->flags & MF_NOGRAVITY) << "a guard only turns it back";
}

// When the rival gets 256 units or more from the owner, the birds give it up and the controller recalls; the birds fly
// back, rejoin the chain and circle, and the controller idles again. A rival who spectates is dropped at once.
TEST_F(PippitSwarm, AFarRivalIsGivenUpAndTheBirdsComeBackToTheCircle)
{
	mobj_t *controller = IdleSwarm();
	player_t *rival = AddPlayer(1, 200, 64);
	for (int i = 0; i < 30; i++)
		Step(controller);
	ASSERT_EQ(controller->tracer, rival->mo);
	P_SetTarget2(&rival->pippitattacker, BirdNumber(2));
	InMap([&] { P_MoveOrigin(rival->mo, 364 * FRACUNIT, 64 * FRACUNIT, rival->mo->z); });
	InMap([&] { Obj_SuperPippitThink(BirdNumber(2)); });
	EXPECT_EQ(controller->movecount, RECALLING);
	EXPECT_EQ(controller->tracer, nullptr);
	EXPECT_EQ(rival->pippitattacker, nullptr);
	for (int i = 0; i < 400 && controller->movecount != IDLE; i++)
		Step(controller);
	EXPECT_EQ(controller->movecount, IDLE);
	for (mobj_t *bird : OfType(MT_SUPER_PIPPIT))
		EXPECT_EQ(bird->tracer, nullptr);
	EXPECT_EQ(Chain(controller).size(), 4u);
	for (mobj_t *bird : OfType(MT_SUPER_PIPPIT))
		EXPECT_EQ(bird->extravalue1, CIRCLING);

	InMap([&] { P_MoveOrigin(rival->mo, 200 * FRACUNIT, 64 * FRACUNIT, rival->mo->z); });
	Step(controller);
	ASSERT_EQ(controller->tracer, rival->mo);
	rival->spectator = true;
	Step(controller);
	EXPECT_EQ(controller->tracer, nullptr);
	for (mobj_t *bird : OfType(MT_SUPER_PIPPIT))
		EXPECT_EQ(bird->hprev, nullptr);
}

} // namespace unity_objects_k_obj_superpippit_test
