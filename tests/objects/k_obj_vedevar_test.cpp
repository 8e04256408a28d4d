// The Vedevar item thief: the ghost circling its widening ring, the theft (not from its owner, an SPB turned into a
// kitchen sink, the leader spared its invisibility), the return, the queue above a leading owner and the hand-over
// once the owner may take the item; the fake shadow that keeps the patrolling ghost's shadow on the floor.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kart/k_zuda_round.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj_behave.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_vedevar_test
{

enum : int32_t
{
	PATROL = 0,
	RETURNING = 1,
	QUEUED = 2,
	HANDING_OVER = 3
};

class Vedevar : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		LoadRow(16);
		owner = AddPlayer(0, 64, 64);
		leveltime = 1000;
	}
	// The owner's deployed ghost.
	mobj_t *Deploy()
	{
		const std::size_t before = OfType(MT_VEDEVAR).size();
		InMap([&] { Obj_VedevarDeploy(owner->mo); });
		const std::vector<mobj_t *> ghosts = OfType(MT_VEDEVAR);
		EXPECT_EQ(ghosts.size(), before + 1);
		return ghosts.empty() ? nullptr : ghosts.back();
	}
	// A rival in the given room holding an item.
	player_t *Rival(int32_t slot, int32_t item, int32_t amount, uint8_t position)
	{
		player_t *rival = AddPlayer(slot, 64 + 256 * slot, 64);
		rival->itemtype = item;
		rival->itemamount = amount;
		rival->position = position;
		return rival;
	}
	// A ghost that stole from its own rival and is on its way back to the owner.
	mobj_t *Returning(int32_t slot)
	{
		mobj_t *ghost = Deploy();
		player_t *rival = Rival(slot, KITEM_BANANA, 2, 3);
		InMap([&] { Obj_VedevarCollide(ghost, rival->mo); });
		EXPECT_EQ(ghost->extravalue1, RETURNING);
		return ghost;
	}
	static void ThinkGhost(mobj_t *ghost)
	{
		InMap([&] { Obj_VedevarThink(ghost); });
	}
	player_t *owner = nullptr;
};

// The ghost circles its centre on a ring that grows to 128 units; its shadow lies on the centre's floor.
TEST_F(Vedevar, TheGhostCirclesAWideningRingWithItsShadowOnTheFloor)
{
	mobj_t *ghost = Deploy();
	ASSERT_NE(ghost, nullptr);
	mobj_t *centre = ghost->target;
	ASSERT_FALSE(behave::Gone(centre));
	EXPECT_EQ(centre->type, MT_VEDEVAR_CENTER);
	EXPECT_EQ(centre->target, owner->mo);
	EXPECT_EQ(centre->threshold, 128 * centre->scale);
	EXPECT_EQ(centre->radius, ghost->radius) << "the ring starts at the ghost's radius";
	EXPECT_EQ(ghost->renderflags & K_GetPlayerDontDrawFlag(owner), 0u) << "its owner sees it";
	const std::vector<mobj_t *> shadows = OfType(MT_SHADOW);
	ASSERT_EQ(shadows.size(), 1u);
	EXPECT_EQ(shadows[0]->tracer, ghost);
	EXPECT_EQ(ghost->shadowscale, 0) << "the shadow object took the ghost's shadow";
	for (int32_t tic = 0; tic < 80; tic++)
	{
		leveltime++;
		InMap([&] { P_MobjThinker(&centre->thinker); });
		InMap([&] { P_MobjThinker(&ghost->thinker); });
	}
	EXPECT_EQ(centre->radius, centre->threshold) << "the ring grows to its full size and stops";
	const fixed16_t distance = R_PointToDist2(centre->x, centre->y, ghost->x, ghost->y);
	EXPECT_NEAR(distance, centre->radius, 2 * U) << "the ghost rides its ring";
	fixed16_t z = 0;
	pslope_t *slope = nullptr;
	InMap([&] { P_MobjThinker(&shadows[0]->thinker); });
	EXPECT_TRUE(Obj_FakeShadowZ(shadows[0], &z, &slope));
	EXPECT_EQ(z, ghost->z);
	EXPECT_EQ(shadows[0]->x, ghost->x) << "the shadow follows its ghost";
}

// Its owner and a racer holding nothing take nothing; a racer with an item loses it to the ghost, which flies home.
TEST_F(Vedevar, TheFirstOtherRacerWithAnItemIsRobbed)
{
	mobj_t *ghost = Deploy();
	mobj_t *centre = ghost->target;
	InMap([&] { Obj_VedevarCollide(ghost, owner->mo); });
	EXPECT_EQ(ghost->extravalue1, PATROL) << "the owner touching its own ghost steals nothing";
	player_t *empty = Rival(1, KITEM_NONE, 0, 2);
	InMap([&] { Obj_VedevarCollide(ghost, empty->mo); });
	EXPECT_EQ(ghost->extravalue1, PATROL);
	EXPECT_TRUE(empty->pflags & PF_CASTSHADOW) << "a racer it passes over still casts its shadow";

	player_t *victim = Rival(2, KITEM_BANANA, 3, 3);
	InMap([&] { Obj_VedevarCollide(ghost, victim->mo); });
	EXPECT_EQ(ghost->extravalue1, RETURNING);
	EXPECT_EQ(victim->itemamount, 0);
	EXPECT_EQ(victim->itemtype, KITEM_NONE);
	EXPECT_EQ(victim->mo->hitlag, 17);
	EXPECT_EQ(victim->vedevartimer, 490);
	EXPECT_EQ(victim->stealingtimer, 255) << "the one-byte steal timer is saturated, not wrapped";
	EXPECT_EQ(ghost->movefactor, KITEM_BANANA);
	EXPECT_EQ(ghost->movecount, 3);
	EXPECT_EQ(ghost->hnext, victim->mo);
	EXPECT_EQ(ghost->target, owner->mo);
	EXPECT_TRUE(behave::Gone(centre)) << "the centre goes with the theft";
	mobj_t *capsule = ghost->hprev;
	ASSERT_FALSE(behave::Gone(capsule));
	EXPECT_EQ(capsule->type, MT_ITEMCAPSULE);
	EXPECT_EQ(capsule->threshold, KITEM_BANANA);
	EXPECT_EQ(capsule->movecount, 3);
	EXPECT_TRUE(capsule->flags2 & MF2_STRONGBOX);
	EXPECT_EQ(ghost->renderflags & RF_DONTDRAW, 0u) << "everyone sees it fly home";

	player_t *later = Rival(3, KITEM_BANANA, 1, 4);
	later->vedevartimer = 0;
	InMap([&] { Obj_VedevarCollide(ghost, later->mo); });
	EXPECT_EQ(later->itemamount, 1) << "a returning ghost steals no more";
}

// The leader keeps its visibility but not its item; an SPB is taken as one kitchen sink.
TEST_F(Vedevar, TheLeaderIsSparedItsTimerAndAnSPBBecomesAKitchenSink)
{
	mobj_t *ghost = Deploy();
	player_t *leader = Rival(1, KITEM_SPB, 1, 1);
	InMap([&] { Obj_VedevarCollide(ghost, leader->mo); });
	EXPECT_EQ(leader->vedevartimer, 0);
	EXPECT_GT(leader->stealingtimer, 0);
	EXPECT_EQ(ghost->movefactor, KITEM_KITCHENSINK);
	EXPECT_EQ(ghost->movecount, 1);
	EXPECT_EQ(ghost->hprev->threshold, KITEM_KITCHENSINK);
}

// Three ghosts reach a leading owner: they queue at one, two and three times (48 x scale + half its height) and
// never hand over while it leads; once it drops back the first hands over and the others move up.
TEST_F(Vedevar, GhostsQueueAboveALeaderAndHandOverWhenItDropsBack)
{
	owner->position = 1;
	std::vector<mobj_t *> ghosts;
	for (int32_t slot = 1; slot <= 3; slot++)
		ghosts.push_back(Returning(slot));
	for (mobj_t *ghost : ghosts)
	{
		InMap([&] { Obj_VedevarCollide(ghost, owner->mo); });
		EXPECT_EQ(ghost->extravalue1, QUEUED);
	}
	EXPECT_EQ(owner->hovervedevar, ghosts[0]);
	for (int32_t tic = 0; tic < 200; tic++)
		for (mobj_t *ghost : ghosts)
			ThinkGhost(ghost);
	for (std::size_t i = 0; i < ghosts.size(); i++)
	{
		const fixed16_t lift = static_cast<int32_t>(i + 1) * (48 * ghosts[i]->scale + owner->mo->height / 2);
		EXPECT_EQ(ghosts[i]->reactiontime, static_cast<int32_t>(i + 1));
		EXPECT_NEAR(ghosts[i]->momz, lift, 8) << i;
		EXPECT_EQ(ghosts[i]->extravalue1, QUEUED) << "a leader never receives the item";
	}

	owner->position = 2;
	ThinkGhost(ghosts[0]);
	EXPECT_EQ(ghosts[0]->extravalue1, HANDING_OVER);
	EXPECT_EQ(owner->roulette.holdtics, 70) << "pickups wait for the hand-over";
	ASSERT_FALSE(behave::Gone(ghosts[0]->target));
	EXPECT_EQ(ghosts[0]->target->type, MT_EMERALD);
	EXPECT_EQ(owner->hovervedevar, ghosts[1]);
	EXPECT_EQ(ghosts[1]->reactiontime, 1);
	EXPECT_EQ(ghosts[2]->reactiontime, 2);
}

// An owner free to take an item is handed it through the award orbit straight from the touch; the capsule's
// contents end up in the owner's slot and the ghost leaves with its award.
TEST_F(Vedevar, AnOwnerFreeToTakeItGetsTheItemBack)
{
	owner->position = 2;
	mobj_t *ghost = Returning(1);
	InMap([&] { Obj_VedevarCollide(ghost, owner->mo); });
	ASSERT_EQ(ghost->extravalue1, HANDING_OVER);
	mobj_t *award = ghost->target;
	for (int32_t tic = 0; tic < 400 && !behave::Gone(ghost); tic++)
	{
		leveltime++;
		InMap([&] { P_MobjThinker(&ghost->thinker); });
		if (!behave::Gone(award))
			InMap([&] { P_MobjThinker(&award->thinker); });
		for (mobj_t *capsule : OfType(MT_ITEMCAPSULE))
			InMap([&] { P_MobjThinker(&capsule->thinker); });
		if (owner->roulette.holdtics)
			owner->roulette.holdtics--;
	}
	EXPECT_TRUE(behave::Gone(ghost)) << "the ghost goes with its award";
	EXPECT_EQ(owner->itemtype, KITEM_BANANA);
	EXPECT_EQ(owner->itemamount, 2);
	EXPECT_EQ(owner->roulette.holdtics, 0) << "the award frees pickups";
	for (const mobj_t *capsule : OfType(MT_ITEMCAPSULE))
		EXPECT_TRUE(capsule->health <= 0 && capsule->fuse == 0) << "a carried capsule never respawns";
}

// A ghost whose owner left turns to the best-placed racer other than its victim; a map's centre has no owner.
TEST_F(Vedevar, AGhostWithoutItsOwnerFindsTheBestPlacedRacer)
{
	mobj_t *ghost = Returning(1);
	player_t *second = Rival(2, KITEM_NONE, 0, 2);
	P_RemoveMobj(owner->mo);
	ThinkGhost(ghost);
	EXPECT_EQ(ghost->target, second->mo);

	mobj_t *centre = Make(MT_VEDEVAR_CENTER, 900);
	InMap([&] { Obj_InitVedevarCenter(centre, nullptr); });
	mobj_t *placed = OfType(MT_VEDEVAR).back();
	player_t *victim = Rival(3, KITEM_BANANA, 1, 4);
	InMap([&] { Obj_VedevarCollide(placed, victim->mo); });
	EXPECT_EQ(placed->target, second->mo) << "an ownerless theft goes to the best-placed other racer";
}

} // namespace unity_objects_k_obj_vedevar_test
