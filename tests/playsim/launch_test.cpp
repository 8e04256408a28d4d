// Springs, steam jets and blasts: where they put an object, the momentum
// they give it and what they spare.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/calltrace.h"
#include "kart/k_zuda.h"
#include "mobj_fixture.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_slopes.h"
#include "support/sim_units.h"

namespace unity_playsim_launch_test
{

namespace
{

// Checks what a single call to a spring, steam jet, blast or thrust function does to objects
// placed by hand. No tics run in between, so flags such as MFE_SPRUNG stay until a test clears
// them, and positions and momentum are exactly what the call left. Launch sets up the rooms, the
// body type and a maker of springs; Jets and Blasts add to it what their own calls need. The
// thrust test at the end uses a bare object and no level at all.
constexpr mobjtype_t BODY = MT_FIRSTFREESLOT;
constexpr mobjtype_t SPRING = MT_FIRSTFREESLOT + 1;
// Two separate states, so that a test can tell by the spring's state whether it fired as a common
// spring or as a pogo spring.
constexpr int32_t LAUNCHED = S_FIRSTFREESLOT, POGO_USED = S_FIRSTFREESLOT + 1;

class Launch : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		LoadRow(4);
		Type(BODY, MF_SOLID | MF_SHOOTABLE);
		// A spring refuses an object without health, so the body needs at least 1.
		Info(BODY).spawnhealth = 1;
		MakeState(LAUNCHED, 5, LAUNCHED);
		MakeState(POGO_USED, 5, POGO_USED);
	}

	// A spring type of the strengths (whole units) at (x, y, z).
	mobj_t *Spring(int vertical, int horizontal, binangle_t angle = 0, mobjtype_t type = SPRING)
	{
		// The strengths are kept in the type's row, not in the object. Another call with the same
		// type and other numbers therefore changes the springs made earlier as well, so use a
		// spring before making one of a different strength.
		Type(type, MF_SPRING | MF_SOLID);
		mobjinfo_t &row = Info(type);
		row.spawnhealth = 1;
		row.mass = vertical * U;
		row.damage = horizontal * U;
		row.painchance = 3;
		row.raisestate = LAUNCHED;
		row.seestate = POGO_USED;
		mobj_t *spring = P_SpawnMobj(256 * U, 64 * U, 0, type);
		spring->angle = angle;
		return spring;
	}
	mobj_t *Body(int x, int y, int z) { return P_SpawnMobj(x * U, y * U, z * U, BODY); }
	// Links object and player both ways. There is only players[0], so a second kart takes the slot
	// from the first.
	mobj_t *Kart(int x, int y, int z)
	{
		mobj_t *mo = Body(x, y, z);
		mo->player = &players[0];
		players[0].mo = mo;
		return mo;
	}
};

TEST_F(Launch, SpringsPlaceAndLaunchAlongTheirGravity)
{
	mobj_t *up = Spring(20, 0);
	mobj_t *body = Body(256, 64, 10);
	ASSERT_TRUE(P_DoSpring(up, body));
	EXPECT_EQ(body->z, up->z + up->height + 1) << "one fixed unit above the top";
	EXPECT_EQ(body->momz, 20 * U);
	EXPECT_TRUE(body->eflags & MFE_SPRUNG);
	EXPECT_EQ(up->state, &states[LAUNCHED]);
	EXPECT_FALSE(up->flags & MF_NOCLIPTHING) << "the type's setting comes back";

	// A hanging spring throws an object of normal gravity down twice as hard.
	mobj_t *down = Spring(20, 0);
	// Hung at 64 units after spawning; the object under it must end with its top one fixed unit
	// below the spring.
	down->z = 64 * U;
	down->eflags |= MFE_VERTICALFLIP;
	mobj_t *under = Body(256, 64, 40);
	ASSERT_TRUE(P_DoSpring(down, under));
	EXPECT_EQ(under->z, down->z - under->height - 1);
	EXPECT_EQ(under->momz, -40 * U);
}

TEST_F(Launch, ASpringLaunchesNothingItCannot)
{
	struct Case
	{
		const char *what;
		int vertical, horizontal;
		uint16_t objectflags;
		int springhealth, objecthealth;
	} cases[] = {
		{"already sprung this tic", 20, 0, MFE_SPRUNG, 1, 1},
		{"no strength", 0, 0, 0, 1, 1},
		{"a spent spring", 20, 0, 0, 0, 1},
		{"a dead object", 20, 0, 0, 1, 0},
	};
	for (const Case &c : cases)
	{
		mobj_t *spring = Spring(c.vertical, c.horizontal);
		spring->health = c.springhealth;
		mobj_t *body = Body(256, 64, 10);
		body->eflags |= c.objectflags;
		body->health = c.objecthealth;
		EXPECT_FALSE(P_DoSpring(spring, body)) << c.what;
		// A launch also moves the object, so an unchanged height of 10 units shows that the
		// refusal came before the placing and not just before the push.
		EXPECT_EQ(body->z, 10 * U) << c.what;
		EXPECT_EQ(body->momz, 0) << c.what;
		EXPECT_NE(spring->state, &states[LAUNCHED]) << c.what;
	}
}

TEST_F(Launch, SideSpringsLimitOnlyTheirXOffset)
{
	// Radii 16 + 16: a thrust of 64 units and 2 fixed units, held to 32 units
	// and 1 along x only.
	mobj_t *east = Spring(0, 10, 0);
	mobj_t *a = Body(200, 64, 0);
	ASSERT_TRUE(P_DoSpring(east, a));
	EXPECT_EQ(a->x, east->x + 32 * U + 1);
	EXPECT_EQ(a->y, east->y);
	EXPECT_EQ(a->momx, 10 * U);
	EXPECT_EQ(a->momy, 0);
	EXPECT_EQ(a->momz, 0);

	mobj_t *north = Spring(0, 10, ANGLE_90);
	// The spring is moved down to y 32 because the object lands 64 units beyond it, at about 96.
	north->y = 32 * U;
	mobj_t *b = Body(256, 20, 0);
	ASSERT_TRUE(P_DoSpring(north, b));
	EXPECT_EQ(b->y, north->y + 64 * U + 2) << "y is not limited";
	EXPECT_GT(b->y - north->y, a->x - east->x);
}

TEST_F(Launch, AMovingObjectKeepsTheLargerSpeedAndTheKartGetsStarsAndGrease)
{
	mobj_t *spring = Spring(0, 10, ANGLE_90);
	mobj_t *kart = Kart(200, 64, 0);
	// At 30 units the kart is faster than the spring's 10, which selects the case where its own
	// speed is kept. It moves east and the spring points north, so the result lies at 45 degrees,
	// about 21.2 units on each axis.
	players[0].speed = 30 * U;
	players[0].glancedir = 1;
	kart->momx = 30 * U;
	players[0].tiregrease = 200;
	players[0].tumblebounces = 3;
	ASSERT_TRUE(P_DoSpring(spring, kart));
	// Faster than the spring: it keeps its speed, turned half-way to the spring's north.
	EXPECT_EQ(kart->momx, FixedMul(30 * U, finecosine[ANGLE_45 >> ANGLETOFINESHIFT]));
	EXPECT_EQ(kart->momy, FixedMul(30 * U, finesine[ANGLE_45 >> ANGLETOFINESHIFT]));
	// The stars come from the spring's strength and not from the kart's speed: 10 units shifted
	// down by 17 is 5.
	EXPECT_EQ(players[0].springstars, (10 * U) >> 17);
	// The 3 is the painchance that Spring puts into the type's row.
	EXPECT_EQ(players[0].springcolor, 3);
	EXPECT_EQ(players[0].tiregrease, 200) << "the longer grease";
	EXPECT_EQ(players[0].tumblebounces, 0) << "the spring ends the tumble";
	EXPECT_EQ(players[0].spinouttype, KSPIN_WIPEOUT);
	EXPECT_EQ(players[0].glancedir, 0) << "the player is reset";
}

TEST_F(Launch, PogoSpringsHopOnceThenTumble)
{
	mobj_t *pogo = Spring(12, 0, 0, MT_POGOSPRING);
	mobj_t *kart = Kart(256, 64, 0);
	ASSERT_TRUE(P_DoSpring(pogo, kart));
	EXPECT_EQ(kart->momz, 12 * U) << "the pogo launch throws it up";
	EXPECT_TRUE(kart->eflags & MFE_SPRUNG);
	EXPECT_EQ(players[0].trickpanel, 1);
	EXPECT_EQ(pogo->fuse, 525);
	// reactiontime counts the uses. The first one throws the kart 12 units up for a trick; once it
	// is above 0, the next use tumbles the kart at 18.
	EXPECT_EQ(pogo->reactiontime, 1);
	EXPECT_EQ(pogo->state, &states[POGO_USED]);

	// Needed from here on only, as the second launch is the one that tumbles the kart.
	MakeState(S_ZUDA_SPINOUT, 5, S_ZUDA_SPINOUT);
	// A value unlike 525 shows that the second use does not start the fuse again.
	pogo->fuse = 100;
	kart->eflags &= ~MFE_SPRUNG; // a later tic
	ASSERT_TRUE(P_DoSpring(pogo, kart));
	EXPECT_EQ(players[0].tumblebounces, 1);
	EXPECT_EQ(players[0].tumbleheight, 50);
	EXPECT_EQ(kart->momz, 18 * U) << "the launch times 3/2";
	EXPECT_EQ(pogo->fuse, 100);
	EXPECT_EQ(pogo->reactiontime, 2);
}

class Jets : public Launch
{
protected:
	void SetUp() override
	{
		Launch::SetUp();
		// A length of -1 holds a state for good, so a jet stays in the state a test gives it.
		MakeState(S_STEAM1, -1, S_STEAM1);
		MakeState(S_STEAM2, -1, S_STEAM2);
		Type(MT_STEAM);
		Info(MT_STEAM).spawnstate = S_STEAM1;
		Info(MT_STEAM).mass = 20 * U;
	}
	mobj_t *Jet() { return P_SpawnMobj(256 * U, 64 * U, 0, MT_STEAM); }
	// Its contents do not matter. Objects only point to it, so a test can see whether the jet
	// cleared the pointer.
	pslope_t slope_{};
};

TEST_F(Jets, OnlyAFreshJetWithinReachPushesButAnyReachedOneTakesTheSlope)
{
	struct Case
	{
		const char *what;
		int z;
		int32_t state;
		fixed16_t momz;
	} cases[] = {
		{"standing on it", 0, S_STEAM1, 20 * U},
		{"16 units up", 16, S_STEAM1, 20 * U},
		{"17 units up", 17, S_STEAM1, 0},
		{"past its first state", 0, S_STEAM2, 0},
	};
	// Momentum and slope are checked apart: a jet that is 17 units below or past S_STEAM1 gives no
	// push, yet it still clears standingslope.
	for (const Case &c : cases)
	{
		mobj_t *jet = Jet();
		P_SetMobjState(jet, c.state);
		mobj_t *body = Body(256, 64, c.z);
		body->standingslope = &slope_;
		P_DoFanAndGasJet(jet, body);
		EXPECT_EQ(body->momz, c.momz) << c.what;
		EXPECT_EQ(body->standingslope, nullptr) << c.what;
		EXPECT_EQ((body->eflags & MFE_SPRUNG) != 0, c.momz != 0) << c.what;
	}

	// Below the jet nothing happens; a flipped jet pushes down.
	mobj_t *jet = Jet();
	jet->z = 64 * U;
	mobj_t *below = Body(256, 64, 0);
	below->standingslope = &slope_;
	P_DoFanAndGasJet(jet, below);
	EXPECT_EQ(below->standingslope, &slope_);
	jet->eflags |= MFE_VERTICALFLIP;
	mobj_t *hanging = Body(256, 64, 56); // its top 8 under the jet's
	P_DoFanAndGasJet(jet, hanging);
	EXPECT_EQ(hanging->momz, -20 * U);
}

TEST_F(Jets, ASecondArgumentHopsAndAKartInPainIsLeftAlone)
{
	mobj_t *jet = Jet();
	// With the argument set, the type's strength of 20 units is not used; the hop gives 32.
	jet->args[1] = 1;
	mobj_t *body = Body(256, 64, 0);
	P_DoFanAndGasJet(jet, body);
	EXPECT_EQ(body->momz, 32 * U) << "a hop by the pogo launch";

	// The body's pain state is set to LAUNCHED, so a kart put into that state counts as in pain.
	// The kept slope shows that the jet leaves it alone entirely.
	Info(BODY).painstate = LAUNCHED;
	mobj_t *kart = Kart(256, 64, 0);
	P_SetMobjState(kart, LAUNCHED);
	kart->standingslope = &slope_;
	P_DoFanAndGasJet(Jet(), kart);
	EXPECT_EQ(kart->standingslope, &slope_);
	EXPECT_EQ(kart->momz, 0);
}

class Blasts : public Launch
{
protected:
	void SetUp() override
	{
		Launch::SetUp();
		// A hit has to show as lost health without killing, so that the same objects can serve for
		// several blasts.
		Info(BODY).spawnhealth = 100; // a hit takes one
	}
	// The objects a blast hurt; their health is made whole again for the next blast.
	static std::vector<mobj_t *> Damaged()
	{
		std::vector<mobj_t *> hit;
		// The list is a ring whose head is no object, so the walk ends on coming back to it. Call
		// this after every blast: it also restores health, and a skipped call would mix two blasts
		// in one result.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (th->function != P_MobjThinker || mo->health >= mo->info->spawnhealth)
				continue;
			hit.push_back(mo);
			mo->health = mo->info->spawnhealth;
		}
		return hit;
	}
};

TEST_F(Blasts, AReachSparesTheSpotTheFarAndTheSourcesType)
{
	constexpr mobjtype_t SOURCE = MT_FIRSTFREESLOT + 2;
	Type(SOURCE, MF_SHOOTABLE);
	Info(SOURCE).spawnhealth = 100;
	mobj_t *spot = Body(200, 64, 0);
	// At 100 units it is out of every reach used here, so the source itself is not among the hurt
	// and its type is tested through kin.
	mobj_t *source = P_SpawnMobj(300 * U, 64 * U, 0, SOURCE);
	mobj_t *near = Body(250, 64, 0); // to its middle 52.5 away, less its radius: 36.5
	mobj_t *edge = Body(256, 64, 0); // 42.2: out of a reach of 40
	mobj_t *kin = P_SpawnMobj(210 * U, 64 * U, 0, SOURCE);
	mobj_t *scenery = Body(190, 64, 0);
	// Only 10 units from the spot, so nothing but the missing flag spares it.
	scenery->flags &= ~MF_SHOOTABLE;

	P_RadiusAttack(spot, source, 40 * U, DMG_NORMAL, false);
	EXPECT_THAT(Damaged(), testing::UnorderedElementsAre(near, kin));

	P_RadiusAttack(spot, source, 40 * U, DMG_CANTHURTSELF, false);
	EXPECT_EQ(Damaged(), std::vector<mobj_t *>{near}) << "the source's type is spared";

	// The distance grows with the spot's scale.
	P_SetScale(spot, 2 * U);
	// At scale 2 the reach of 40 becomes 80: the edge object at 42.2 is now hit, while the source,
	// about 85 away, is still too far.
	P_RadiusAttack(spot, nullptr, 40 * U, DMG_NORMAL, true);
	EXPECT_THAT(Damaged(), testing::UnorderedElementsAre(near, edge, kin)) << "all in sight in one room";
}

TEST_F(Blasts, AFloorBetweenSparesTheOtherSide)
{
	mobj_t *spot = Body(200, 64, 0);
	// A ceiling at 40 under a floor at 44 means something solid lies between the two. The distance
	// is well within 100 and no sight check is asked for, so these heights alone must spare the
	// object.
	spot->ceilingz = 40 * U;
	mobj_t *above = Body(210, 64, 48);
	above->floorz = 44 * U;
	P_RadiusAttack(spot, nullptr, 100 * U, DMG_NORMAL, false);
	EXPECT_TRUE(Damaged().empty());
}

TEST(Thrusts, MomZFollowsScaleAndGravity)
{
	mobj_t mo{};
	mo.scale = 2 * U;
	P_SetObjectMomZ(&mo, 3 * U, false);
	// Momentum is multiplied by the scale, 3 * 2 = 6. The flipped call then adds -1 * 2 to it,
	// since its last argument asks for adding and not replacing, which leaves 4.
	EXPECT_EQ(mo.momz, 6 * U);
	mo.eflags = MFE_VERTICALFLIP;
	P_SetObjectMomZ(&mo, U, true);
	EXPECT_EQ(mo.momz, 4 * U);
	P_InstaThrust(&mo, ANGLE_180, 5 * U);
	EXPECT_EQ(mo.momx, -5 * U);
	// Compared with P_ReturnThrustY and not with 0, because the sine table need not give an exact
	// 0 at a half turn.
	EXPECT_EQ(mo.momy, P_ReturnThrustY(&mo, ANGLE_180, 5 * U));
}

} // namespace

} // namespace unity_playsim_launch_test
