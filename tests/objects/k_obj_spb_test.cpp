// The self-propelled bomb on a looping row of rooms with waypoints: its launch,
// the hunt for the leader and the lock-on, the chase's patience, the wait
// after losing its target, a popped bubble shield, the armed fuse after its
// lock-ons, its explosion, and the manta rings it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_spb_test
{

using yrvo::test::Scoped;

constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 710;

class SPB : public PlayerTest
{
protected:
	static constexpr fixed16_t U = FRACUNIT;
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(16);
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		ASSERT_TRUE(yrvo::test::SpawnWaypointLoop(Info(MT_WAYPOINT), S_WAYPOINTSTAY, 16));
		thrower = AddPlayer(0, 100, 64);
		leader = AddPlayer(1, 1800, 64);
		thrower->position = 2;
		leader->position = 1;
		leveltime = 100;
		for (player_t *player : {thrower, leader})
			player->nextwaypoint = K_GetBestWaypointForMobj(player->mo, nullptr);
	}
	mobj_t *Launch(int x = 150)
	{
		mobj_t *spb = P_SpawnMobj(x * U, 64 * U, 0, MT_SPB);
		P_SetTarget2(&spb->target, thrower->mo);
		spb->threshold = 10;
		Obj_SPBThrown(spb, 20 * U);
		return spb;
	}
	// One past its launch, as the launch leaves it: no waypoint yet.
	mobj_t *Seeking(int x)
	{
		mobj_t *spb = Launch(x);
		spb->threshold = 0;
		spb->cusval = -1;
		return spb;
	}
	// Tics of the SPB's behaviour (with its move when move), at most n, until done answers true; the tics run.
	template <typename Done>
	static int Run(mobj_t *spb, int n, Done done, bool move = false)
	{
		for (int tic = 1; tic <= n; tic++)
		{
			P_MapStart();
			if (move)
				P_MobjThinker(&spb->thinker);
			else
				Obj_SPBThink(spb);
			P_MapEnd();
			if (P_MobjWasRemoved(spb) || done())
				return tic;
		}
		return -1;
	}
	static void Locked(mobj_t *spb, mobj_t *tracer)
	{
		P_SetTarget2(&spb->tracer, tracer);
		spb->threshold = 0;
		spb->extravalue1 = 1;
		spb->extravalue2 = 70;
		spb->cvmem = 0;
	}
	player_t *thrower = nullptr, *leader = nullptr;
};

// Ten tics straight ahead at its base speed, forgetting any target.
TEST_F(SPB, ItFliesStraightForItsLaunchTics)
{
	mobj_t *spb = Launch();
	spb->angle = ANGLE_90;
	spbplace = 3;
	EXPECT_EQ(Run(spb, 10, [&] { return spb->threshold == 0; }), 10);
	const fixed16_t base = FixedMul(mapobjectscale, 2 * K_GetZudaSpeedFromStat(9));
	EXPECT_NEAR(FixedHypot(spb->momx, spb->momy), base, 64);
	EXPECT_EQ(spb->angle, ANGLE_90);
	EXPECT_EQ(spb->movecount, 150);
	EXPECT_EQ(spbplace, 255);
	EXPECT_EQ(spb->lastlook, -1);
}

// It hunts the best-placed player (the lower slot on a tie) and locks on within
// 1,024 units; with "spbtest" on it never does.
TEST_F(SPB, ItLocksOnToTheLeaderWhenClose)
{
	player_t *tied = AddPlayer(2, 1700, 64);
	tied->position = 1;
	for (const bool test : {false, true})
	{
		Scoped spbtest(cv_spbtest.value, static_cast<int32_t>(test));
		mobj_t *spb = Seeking(1000);
		const int tics = Run(spb, 200, [&] { return spb->extravalue1 == 1; });
		EXPECT_EQ(spb->tracer, leader->mo) << "the lower slot of the two leaders";
		EXPECT_EQ(spbplace, 1);
		if (test)
		{
			EXPECT_EQ(tics, -1) << "never locks on";
		}
		else
		{
			EXPECT_EQ(tics, 1) << "already within reach";
			EXPECT_EQ(spb->health, 2);
			EXPECT_EQ(spb->cvmem, 34) << "intangible after the change (counted once this tic)";
		}
		P_RemoveMobj(spb);
	}
}

// Far from the leader it follows the route instead of flying at it, and closes in.
TEST_F(SPB, ItSeeksAlongTheWaypoints)
{
	mobj_t *spb = Seeking(100);
	int32_t furthest = -1;
	const int tics = Run(
		spb, 400,
		[&] {
			furthest = std::max(furthest, spb->cusval);
			return spb->extravalue1 == 1;
		},
		true);
	EXPECT_GT(tics, 0);
	EXPECT_GT(furthest, 0) << "it headed for waypoints on the route";
	EXPECT_LE(R_PointToDist2(spb->x, spb->y, leader->mo->x, leader->mo->y), 1024 * U);
}

// With its target behind it on the route (the way back shorter than the way round), the SPB holds its waypoint
// and leaves no rings; the hold decided once at a waypoint gives the same flight as deciding it every tic.
TEST_F(SPB, ItHoldsItsWaypointWhileItsTargetIsBehindTheSameWithTheSearchOnceAsEveryTic)
{
	P_MapStart();
	P_SetOrigin(leader->mo, 192 * U, 64 * U, 0);
	P_MapEnd();
	leader->nextwaypoint = K_GetWaypointFromID(3);
	struct step
	{
		fixed16_t x, y;
		int32_t cusval;
	};
	std::vector<step> flights[2];
	for (const bool everytic : {false, true})
	{
		P_SetRandSeed(3, 1234);
		mobj_t *spb = Seeking(1472);
		for (int tic = 0; tic < 60; tic++)
		{
			if (everytic && spb->extravalue1 == 0)
				spb->extravalue2 = 0; // forget the hold: search again
			Run(
				spb, 1, [] { return false; }, true);
			ASSERT_FALSE(P_MobjWasRemoved(spb)) << "tic " << tic;
			flights[everytic].push_back({spb->x, spb->y, spb->cusval});
		}
		EXPECT_EQ(spb->cusval, static_cast<int32_t>(K_GetWaypointHeapIndex(K_GetWaypointFromID(12))))
			<< "it holds the waypoint it reached";
		EXPECT_TRUE(OfType(MT_MANTARING).empty()) << "no rings while it holds";
		EXPECT_EQ(spb->extravalue1, 0) << "still seeking";
		P_RemoveMobj(spb);
	}
	ASSERT_EQ(flights[0].size(), flights[1].size());
	for (std::size_t tic = 0; tic < flights[0].size(); tic++)
	{
		EXPECT_EQ(flights[0][tic].x, flights[1][tic].x) << tic;
		EXPECT_EQ(flights[0][tic].y, flights[1][tic].y) << tic;
		EXPECT_EQ(flights[0][tic].cusval, flights[1][tic].cusval) << tic;
	}
}

// The chase runs out of patience 70 tics after its target stopped leading.
TEST_F(SPB, TheChaseGivesUpOnAPlayerNoLongerLeading)
{
	mobj_t *spb = Launch(1700);
	Locked(spb, leader->mo);
	Obj_SPBThink(spb);
	EXPECT_EQ(spb->lastlook, 1);
	EXPECT_TRUE(leader->pflags & PF_RINGLOCK);
	thrower->position = 1;
	leader->position = 2;
	EXPECT_EQ(Run(spb, 100, [&] { return spb->extravalue1 == 0; }), 70);
	EXPECT_EQ(spb->cvmem, 34);
}

// Its target gone, it waits 55 tics, then chases the player it last chased if that one is back.
TEST_F(SPB, ALostTargetIsWaitedForAndChasedAgain)
{
	mobj_t *spb = Launch(1700);
	Locked(spb, leader->mo);
	Obj_SPBThink(spb);
	mobj_t *stand = P_SpawnMobj(1800 * U, 64 * U, 0, MT_THOK);
	P_SetTarget2(&spb->tracer, stand);
	P_RemoveMobj(stand);
	Obj_SPBThink(spb);
	EXPECT_EQ(spb->extravalue1, 2);
	EXPECT_EQ(spb->extravalue2, 55);
	EXPECT_EQ(Run(spb, 100, [&] { return spb->extravalue1 != 2; }), 55);
	EXPECT_EQ(spb->extravalue1, 1);
	EXPECT_EQ(spb->tracer, leader->mo);
}

// A chased player who leaves the game (or turns spectator) is let go like a lost target.
TEST_F(SPB, AChasedPlayerWhoLeavesIsLetGo)
{
	mobj_t *spb = Launch(1700);
	Locked(spb, leader->mo);
	Obj_SPBThink(spb);
	playeringame[1] = 0;
	Obj_SPBThink(spb);
	EXPECT_EQ(spb->extravalue1, 2);
	EXPECT_EQ(spb->tracer, nullptr);
	EXPECT_EQ(Run(spb, 100, [&] { return spb->extravalue1 != 2; }), 55);
	EXPECT_EQ(spb->extravalue1, 0) << "back to seeking: its player is not in the game";
}

// A bubble shield blown up against it pops and drops the player's items, and the SPB waits.
TEST_F(SPB, ABlownUpBubbleShieldPopsAndTheSPBWaits)
{
	mobj_t *spb = Launch(1700);
	Locked(spb, leader->mo);
	leader->bubbleblowup = 1;
	leader->curshield = KSHIELD_BUBBLE;
	leader->itemtype = KITEM_BUBBLESHIELD;
	leader->itemamount = 1;
	Obj_SPBTouch(spb, leader->mo);
	EXPECT_FALSE(P_MobjWasRemoved(spb)) << "the SPB survives";
	EXPECT_EQ(spb->extravalue1, 2);
	EXPECT_EQ(spb->extravalue2, 55);
	EXPECT_EQ(leader->curshield, KSHIELD_NONE);
}

// Touching its target while tangible makes it explode, crediting the thrower; while
// intangible or against its thrower in the launch it does nothing.
TEST_F(SPB, TouchingItsTargetExplodesIt)
{
	mobj_t *spb = Launch(1700);
	Obj_SPBTouch(spb, thrower->mo);
	EXPECT_FALSE(P_MobjWasRemoved(spb)) << "its thrower is safe during the launch";
	Locked(spb, leader->mo);
	spb->cvmem = 5;
	Obj_SPBTouch(spb, leader->mo);
	EXPECT_FALSE(P_MobjWasRemoved(spb)) << "intangible";
	spb->cvmem = 0;
	spb->watertop = 700;
	Obj_SPBTouch(spb, leader->mo);
	EXPECT_TRUE(P_MobjWasRemoved(spb));
	const std::vector<mobj_t *> blasts = OfType(MT_SPBEXPLOSION);
	ASSERT_EQ(blasts.size(), 1u);
	EXPECT_EQ(blasts[0]->target, thrower->mo);
	EXPECT_EQ(blasts[0]->threshold, KITEM_SPB);
	EXPECT_EQ(blasts[0]->movefactor, 2 * FRACUNIT) << "3 x (2100 - 700) / 2100";
}

// After three lock-ons it arms a 70-tic fuse instead of locking on again.
TEST_F(SPB, AfterThreeLockOnsItArmsItsFuse)
{
	mobj_t *spb = Seeking(1000);
	spb->health = 4;
	Obj_SPBThink(spb);
	EXPECT_EQ(spb->extravalue1, 0) << "no fourth lock-on";
	EXPECT_EQ(spb->fuse, 70);
}

// Thrown, it removes the item capsules that hold an SPB.
TEST_F(SPB, ThrowingOneRemovesTheCapsulesHoldingOne)
{
	mobj_t *spbcapsule = P_SpawnMobj(600 * U, 64 * U, 0, MT_ITEMCAPSULE);
	spbcapsule->threshold = KITEM_SPB;
	mobj_t *other = P_SpawnMobj(700 * U, 64 * U, 0, MT_ITEMCAPSULE);
	other->threshold = KITEM_BANANA;
	Launch();
	EXPECT_TRUE(P_MobjWasRemoved(spbcapsule) || spbcapsule->health <= 0);
	EXPECT_GT(other->health, 0);
}

// A ring's life by the map's laps: 90 seconds shared among them (a map of 0
// laps counts as one), 15 seconds past 6 laps, a minute in a section race.
TEST_F(SPB, MantaRingsLastByTheLapsOfTheMap)
{
	P_AllocMapHeader(0);
	const Scoped<int16_t> map(gamemap, 1);
	mobj_t *spb = Launch();
	struct row
	{
		uint8_t laps;
		bool section;
		int32_t fuse;
	};
	const row rows[] = {{3, false, 1050}, {4, false, 770}, {7, false, 525}, {0, false, 3150}, {3, true, 2100}};
	for (const row &r : rows)
	{
		Scoped laps(numlaps, r.laps);
		mapheaderinfo[0]->levelflags = r.section ? LF_SECTIONRACE : 0;
		mobj_t *ring = Obj_MantaRingCreate(spb, thrower->mo, leader->mo);
		ASSERT_NE(ring, nullptr);
		EXPECT_EQ(ring->fuse, r.fuse) << static_cast<int>(r.laps) << (r.section ? " section" : "");
		P_RemoveMobj(ring);
	}
}

// Each player but the chased one takes a ring's boost once; rings taken while
// still boosted climb the gate sounds.
TEST_F(SPB, AMantaRingBoostsEachOtherPlayerOnce)
{
	mobj_t *spb = Launch();
	P_SetOrigin(spb, thrower->mo->x, thrower->mo->y, thrower->mo->z);
	mobj_t *ring = Obj_MantaRingCreate(spb, thrower->mo, leader->mo);
	ring->movecount = 40;
	P_SetOrigin(leader->mo, ring->x + 8 * U, ring->y, ring->z);
	Obj_MantaRingThink(ring);
	EXPECT_EQ(thrower->gateboost, 20) << "half the ring's strength";
	EXPECT_EQ(leader->gateboost, 0) << "the chased player gets nothing";
	Obj_MantaRingThink(ring);
	EXPECT_EQ(thrower->gateboost, 20) << "once per ring";
	EXPECT_EQ(thrower->gatesound, 0);
	thrower->speedboost = FRACUNIT / 2;
	mobj_t *next = Obj_MantaRingCreate(spb, thrower->mo, leader->mo);
	Obj_MantaRingThink(next);
	EXPECT_EQ(thrower->gatesound, 1) << "the next gate sound";
}

} // namespace unity_objects_k_obj_spb_test
