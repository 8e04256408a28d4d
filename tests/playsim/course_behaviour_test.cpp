// Course and game-mode objects: the timed medal's fade, prison drops, the
// finish sign's descent and landing, the balloon's bob, the moving prison
// capsule along its tube waypoints, frogs, snakes and chains closed into a circle.
#include <gtest/gtest.h>

#include "behave_fixture.h"
#include "net/d_netxcmd.h"
#include "render/r_things.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

namespace unity_playsim_course_behaviour_test
{

namespace
{

// Builds each object by hand, fills in the fields its behaviour reads and then steps it with
// Think, whose result is false once the object has gone. Where a test needs an object to travel on
// its momentum, it adds that momentum itself between calls.
class CourseBehaviour : public BehaviourTest
{
protected:
	// Runs level tics until the race has started.
	static void PastStart()
	{
		// Stops with leveltime one past starttime at the earliest, so a time counted from the
		// start is at least 1.
		while (leveltime <= starttime)
			P_Ticker(true);
	}
	// Shifts without a mask, so the result is the bare level just as long as no render flag above
	// those bits is set.
	static int32_t Translucency(const mobj_t *mo) { return static_cast<int32_t>(mo->renderflags >> RF_TRANSSHIFT); }
	mobj_t *Waypoint(int x, int sequence, int number)
	{
		mobj_t *wp = Make(MT_TUBEWAYPOINT, x, 0, MF_NOGRAVITY);
		wp->threshold = sequence;
		wp->health = number;
		// The table takes both numbers as bytes while the object keeps the full ints, so the two
		// agree just for 0 to 255.
		P_AddTubeWaypoint(static_cast<uint8_t>(sequence), static_cast<uint8_t>(number), wp);
		return wp;
	}
};

TEST_F(CourseBehaviour, TimedMedalFadesOverItsLastTicsAndGoesWhenItsTimeRunsOut)
{
	PastStart();
	mobj_t *medal = Make(MT_EMBLEM, 64, 0, MF_NOGRAVITY);
	const int32_t elapsed = static_cast<int32_t>(leveltime - starttime);
	struct Case
	{
		int32_t left;
		int32_t level;
	};
	// A medal nobody can take any more is drawn at level 5 at least.
	for (const Case c : {Case{20, 5}, Case{9, 5}, Case{4, 6}, Case{1, 9}})
	{
		medal->reactiontime = elapsed + c.left;
		EXPECT_TRUE(Think(medal));
		EXPECT_EQ(Translucency(medal), c.level) << c.left;
	}
	// No tics left counts as run out, so the medal goes on the very tic its time is reached.
	medal->reactiontime = elapsed;
	EXPECT_FALSE(Think(medal));
	EXPECT_TRUE(P_MobjWasRemoved(medal));
}

TEST_F(CourseBehaviour, PrisonDropNeverShowsNorGoesInANetworkGame)
{
	yrvo::test::UseNetGame(true);
	mobj_t *drop = Make(MT_PRISONBLZDROP, 64, 0, MF_NOGRAVITY);
	for (int tic = 0; tic < 3; tic++)
		EXPECT_TRUE(Think(drop));
	EXPECT_FALSE(P_MobjWasRemoved(drop));
	EXPECT_FALSE(drop->flags2 & MF2_AMBUSH);
	yrvo::test::UseNetGame(false);
	EXPECT_FALSE(Think(drop)) << "offline and with no reward to show, it goes";
	EXPECT_TRUE(P_MobjWasRemoved(drop));
}

TEST_F(CourseBehaviour, CollectedPrisonDropSpinsFadesAndGoes)
{
	Hold(S_PRISONBLZDROP_CD);
	mobj_t *drop = Make(MT_PRISONBLZDROP, 64, 0, MF_NOGRAVITY);
	P_SetMobjState(drop, S_PRISONBLZDROP_CD);
	drop->flags2 |= MF2_AMBUSH;
	drop->extravalue1 = 1;
	int tics = 0;
	while (Think(drop))
		tics++;
	EXPECT_EQ(tics, 33);
	EXPECT_TRUE(P_MobjWasRemoved(drop));
}

TEST_F(CourseBehaviour, BalloonBobsSixteenUnitsAroundItsBase)
{
	mobj_t *balloon = Make(MT_BALLOON, 64, 0, MF_NOGRAVITY);
	// The base is the top of the swing: from 100 the balloon sinks to 68, which is sixteen either
	// side of 84.
	balloon->extravalue1 = 100 * U;
	fixed16_t low = INT32_MAX, high = INT32_MIN;
	for (int tic = 0; tic < 80; tic++)
	{
		balloon->extravalue2 = tic;
		Think(balloon);
		low = std::min(low, balloon->z);
		high = std::max(high, balloon->z);
	}
	EXPECT_NEAR(low, 100 * U - 32 * U, U / 8);
	EXPECT_NEAR(high, 100 * U, U / 8);
}

TEST_F(CourseBehaviour, SignWithoutAPlayerStillLandsAndShowsNoFace)
{
	Hold(S_SIGN_FACE);
	mobj_t *target = Make(MT_FIRSTFREESLOT, 200);
	mobj_t *sign = Make(MT_SIGN, 64, 96, MF_NOGRAVITY);
	Row(MT_SIGN, MF_NOGRAVITY).attacksound = 91;
	mobj_t *face = Make(MT_SIGN_PIECE, 64, 96, MF_NOGRAVITY);
	P_SetMobjState(face, S_SIGN_FACE);
	P_SetTarget2(&sign->hnext, face);
	P_SetTarget2(&sign->target, target);
	sign->movecount = 1;
	sign->movefactor = 0;
	sign->extravalue1 = 90;
	// Movecount 1 is the descent and 2 the landed sign; the cap of 40 makes a sign that never
	// lands fail the checks instead of looping on.
	for (int tic = 0; tic < 40 && sign->movecount == 1; tic++)
	{
		Think(sign);
		// Think sets the momentum but does not apply it. Since this also runs on the landing tic,
		// momentum left over there would push z off 0.
		sign->z += sign->momz;
	}
	EXPECT_EQ(sign->movecount, 2);
	EXPECT_EQ(sign->z, 0);
	EXPECT_EQ(Played(91), 1);
	EXPECT_EQ(StateOf(face), S_SIGN_FACE) << "nobody to show";
	EXPECT_EQ(face->skin, nullptr);
	for (int tic = 0; tic < 40; tic++)
		Think(sign);
	EXPECT_EQ(sign->angle, ANGLE_90) << "turned to its final facing";
}

TEST_F(CourseBehaviour, MovingCapsuleFollowsItsSequenceAndWrapsOrTurns)
{
	P_ClearTubeWaypoints();
	mobj_t *first = Waypoint(64, 3, 0);
	mobj_t *second = Waypoint(164, 3, 1);
	// Past waypoint 1 there is no 2, so a plain capsule wraps to 0 and keeps direction 1, while an
	// ambush one turns round and also heads for 0, with direction -1. The target is the same both
	// ways; cvmem tells them apart.
	for (const bool pingpong : {false, true})
	{
		SCOPED_TRACE(pingpong);
		mobj_t *capsule = Make(MT_BATTLECAPSULE, 64, 0, MF_NOGRAVITY);
		P_SetTarget2(&capsule->target, second);
		capsule->movefactor = 30 * U;
		capsule->lastlook = 3;
		capsule->cvmem = 1;
		if (pingpong)
			capsule->flags2 |= MF2_AMBUSH;
		int tics = 0;
		// At 30 a tic the capsule goes from 64 to 94, 124 and 154, then has just 10 left to 164,
		// so 20 tics are ample.
		for (; tics < 20 && capsule->target == second; tics++)
		{
			Think(capsule);
			P_MapStart();
			P_MoveOrigin(capsule, capsule->x + capsule->momx, capsule->y + capsule->momy, capsule->z);
			P_MapEnd();
		}
		EXPECT_EQ(capsule->target, first);
		EXPECT_EQ(capsule->movecount, 0);
		EXPECT_EQ(capsule->cvmem, pingpong ? -1 : 1);
		P_RemoveMobj(capsule);
	}
}

TEST_F(CourseBehaviour, MovingCapsuleOnASingleWaypointKeepsTargetingIt)
{
	P_ClearTubeWaypoints();
	mobj_t *only = Waypoint(100, 5, 0);
	mobj_t *capsule = Make(MT_BATTLECAPSULE, 64, 0, MF_NOGRAVITY);
	P_SetTarget2(&capsule->target, only);
	// The waypoint is 36 away, within one tic's 50, so the capsule arrives at once and must look
	// for a successor in a sequence of one.
	capsule->movefactor = 50 * U;
	capsule->lastlook = 5;
	const std::string out = yrvo::test::Captured([&] {
		for (int tic = 0; tic < 5; tic++)
			Think(capsule);
	});
	EXPECT_EQ(out.find("could not find"), std::string::npos);
	EXPECT_EQ(capsule->target, only);
	EXPECT_EQ(capsule->x, only->x);
}

TEST_F(CourseBehaviour, MovingCapsuleWithoutAWaypointWarnsAndStops)
{
	P_ClearTubeWaypoints();
	mobj_t *lone = Make(MT_FIRSTFREESLOT, 100);
	mobj_t *capsule = Make(MT_BATTLECAPSULE, 64, 0, MF_NOGRAVITY);
	P_SetTarget2(&capsule->target, lone);
	capsule->movefactor = 50 * U;
	capsule->lastlook = 9;
	const std::string out = yrvo::test::Captured([&] { Think(capsule); });
	EXPECT_NE(out.find("Moving capsule could not find next waypoint! (seq: 9)"), std::string::npos);
	EXPECT_EQ(capsule->target, nullptr);
}

TEST_F(CourseBehaviour, ChainsClosedIntoACircleAreWalkedOnce)
{
	// A flag whose segments link back to the first, and a propeller whose
	// blades do: each link moves once a tic.
	mobj_t *pole = Make(MT_WAVINGFLAG1, 64, 0, MF_NOGRAVITY);
	mobj_t *a = Make(MT_WAVINGFLAG1 + 0, 80, 0, MF_NOGRAVITY);
	Row(MT_FIRSTFREESLOT + 1, MF_NOGRAVITY);
	mobj_t *b = P_SpawnMobj(96 * U, 64 * U, 0, MT_FIRSTFREESLOT + 1);
	// The links run pole, a, b, a: neither null nor the pole comes up again, so a walk that waits
	// for either would not end.
	P_SetTarget2(&pole->tracer, a);
	P_SetTarget2(&a->tracer, b);
	P_SetTarget2(&b->tracer, a);
	EXPECT_TRUE(Think(pole));
	Row(MT_EZZPROPELLER, MF_NOGRAVITY).speed = 10 * U;
	mobj_t *hub = Make(MT_EZZPROPELLER, 200, 0, MF_NOGRAVITY);
	mobj_t *blade = P_SpawnMobj(200 * U, 64 * U, 0, MT_FIRSTFREESLOT + 1);
	P_SetTarget2(&hub->hnext, blade);
	// The shortest circle, a blade linked to itself. A second visit in the tic would turn it past
	// 10 degrees.
	P_SetTarget2(&blade->hnext, blade);
	EXPECT_TRUE(Think(hub));
	EXPECT_EQ(blade->angle, FixedAngle(10 * U)) << "turned once";
}

TEST_F(CourseBehaviour, SnakeGrowsAHeadWithAColumnOfJoints)
{
	Row(MT_ROBRA, 0, 5).reactiontime = 1;
	Row(MT_ROBRA_HEAD, MF_NOGRAVITY).speed = U;
	mobj_t *body = Make(MT_ROBRA);
	body->destscale = U; // a snake spawns tiny and grows
	P_SetScale(body, U);
	body->reactiontime = 1;
	Think(body);
	mobj_t *head = body->tracer;
	ASSERT_FALSE(P_MobjWasRemoved(head));
	EXPECT_EQ(head->type, MT_ROBRA_HEAD);
	EXPECT_GE(head->extravalue2, 64);
	EXPECT_LE(head->extravalue2, 192);
	// Joints fill whole steps of 32 down to the floor: 100 / 32 gives 3, and the 40 set later
	// gives 1.
	head->z = 100 * U;
	Think(head);
	int joints = 0;
	for (mobj_t *j = head->hnext; j; j = j->hnext)
	{
		EXPECT_EQ(j->type, MT_ROBRA_JOINT);
		EXPECT_EQ(j->scale, 7 * head->scale / 8);
		joints++;
	}
	EXPECT_EQ(joints, 3) << "one per 32 units down to the floor";
	head->z = 40 * U;
	Think(head);
	EXPECT_EQ(head->hnext->hnext, nullptr) << "shrinks with the column";
	// Taken before the removals, which go one link per step: the head leaves when it finds its
	// body gone, then the joint when it finds the head gone.
	mobj_t *joint = head->hnext;
	P_RemoveMobj(body);
	EXPECT_FALSE(Think(head)) << "a head goes with its body";
	EXPECT_TRUE(P_MobjWasRemoved(head));
	EXPECT_FALSE(Think(joint)) << "and its joints after it";
}

// An item pattern can place snake heads without bodies, hundreds in one column: each goes on its first tic,
// before it raises joints down to the floor.
TEST_F(CourseBehaviour, ASnakeHeadWithoutItsBodyRaisesNoJoints)
{
	Row(MT_BLUEROBRA_HEAD, MF_NOGRAVITY | MF_SOLID).speed = U;
	for (mobjtype_t type : {MT_ROBRA_HEAD, MT_BLUEROBRA_HEAD})
	{
		mobj_t *head = Make(type, 64, 4000);
		EXPECT_FALSE(Think(head)) << type;
		EXPECT_TRUE(P_MobjWasRemoved(head)) << type;
		int joints = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			joints += !P_MobjWasRemoved(mo) && (mo->type == MT_ROBRA_JOINT || mo->type == MT_BLUEROBRA_JOINT);
		}
		EXPECT_EQ(joints, 0) << type;
	}
}

TEST_F(CourseBehaviour, FrogJumpsWhenAmbushedAndShootsItsTongueOtherwise)
{
	for (int32_t s : {S_FROGGER, S_FROGGER_ATTACK, S_FROGGER_JUMP})
		Hold(s);
	Row(MT_FROGGER).spawnstate = S_FROGGER;
	Row(MT_FROGTONGUE, MF_NOGRAVITY);
	Row(MT_FROGTONGUE_JOINT, MF_NOGRAVITY);
	mobj_t *jumper = Make(MT_FROGGER);
	jumper->flags2 |= MF2_AMBUSH;
	jumper->reactiontime = 1;
	Think(jumper);
	EXPECT_EQ(StateOf(jumper), S_FROGGER_JUMP);
	EXPECT_GE(jumper->momz, 12 * U);
	mobj_t *frog = Make(MT_FROGGER);
	frog->reactiontime = 1;
	Think(frog);
	ASSERT_EQ(StateOf(frog), S_FROGGER_ATTACK);
	// The tracer holds the tongue while it is out and is cleared when the frog returns to its
	// first state.
	ASSERT_FALSE(P_MobjWasRemoved(frog->tracer));
	for (int tic = 0; tic < 40 && StateOf(frog) == S_FROGGER_ATTACK; tic++)
		Think(frog);
	EXPECT_EQ(StateOf(frog), S_FROGGER) << "the tongue came back";
	EXPECT_EQ(frog->tracer, nullptr);
}

} // namespace

} // namespace unity_playsim_course_behaviour_test
