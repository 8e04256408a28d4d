// Sneakers, pogo launches, invincibility, shrink, the lightning shield's
// discharge and the flame shield's meter length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"
#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_power_test
{

namespace
{

class ZudaPower : public ZudaTest
{
protected:
	// The live objects of a type.
	static std::vector<mobj_t *> All(mobjtype_t type)
	{
		std::vector<mobj_t *> found;
		// The list is a ring whose head is no object, so the walk starts behind the head and ends
		// on reaching it again.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			// The cast works because a mobj_t begins with its thinker.
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			// A removed object can still be linked in the list, so it has to be left out by hand.
			if (!P_MobjWasRemoved(mo) && mo->type == type)
				found.push_back(mo);
		}
		return found;
	}
	// The round's rules for this test; put back after it.
	yrvo::test::Scoped<uint32_t> rules{gametyperules, gametyperules};
};

TEST_F(ZudaPower, ASecondSneakerStacksWithoutASecondFlame)
{
	CallTrace_Start();
	yrvo::test::RecordSounds();
	K_DoSneaker(kart, 1);
	EXPECT_EQ(kart->numsneakers, 1);
	EXPECT_EQ(kart->sneakertimer, 46);
	EXPECT_EQ(All(MT_BOOSTFLAME).size(), 1u);
	EXPECT_EQ(kart->karthud[khud_destboostcam], U) << "from no speed boost: the whole camera pull";

	// The boost is still running, which is what makes the next sneaker stack; the low value shows
	// that the timer is set back to 46 and not added to.
	kart->sneakertimer = 10;
	kart->speedboost = U / 4;
	kart->mo->angle = ANGLE_90;
	K_DoSneaker(kart, 1);
	EXPECT_EQ(kart->numsneakers, 2);
	EXPECT_EQ(kart->sneakertimer, 46) << "restarted";
	EXPECT_EQ(kart->boostangle, ANGLE_90);
	EXPECT_EQ(All(MT_BOOSTFLAME).size(), 1u);
	// A boost already under way weakens the pull: at a speed boost of a quarter it is half of what
	// it was from none.
	EXPECT_EQ(kart->karthud[khud_destboostcam], U / 2);
	EXPECT_EQ(yrvo::test::SoundNamesStarted(), (std::vector<std::string>{"cdfm01 255", "cdfm40 255"}));
}

TEST_F(ZudaPower, APanelSneakerCountsOnceAndStacksOnlyOnEntry)
{
	kart->floorboost = 3; // just entered the panel
	// A second argument of 0 stands for a sneaker panel, where 1 above was a used item; only the
	// panel looks at floorboost and marks the round condition.
	K_DoSneaker(kart, 0);
	EXPECT_EQ(kart->numsneakers, 1);
	EXPECT_TRUE(kart->roundconditions.touchedsneakerpanel);
	EXPECT_TRUE(kart->roundconditions.recheck);

	kart->floorboost = 2; // standing on it
	kart->sneakertimer = 5;
	K_DoSneaker(kart, 0);
	EXPECT_EQ(kart->numsneakers, 1) << "no stack while standing on the panel";
	EXPECT_EQ(kart->sneakertimer, 46) << "but the boost is kept full";
}

TEST_F(ZudaPower, APogoLaunchesByStrengthOrByItsOwnSpeed)
{
	struct Case
	{
		const char *what;
		fixed16_t vertispeed, speed;
		bool boosted, underwater;
		fixed16_t momz;
	};
	// With no strength given, the launch is the speed times the sine of 22.5 degrees, about 0.383:
	// a speed of 40 gives about 15.3.
	const fixed16_t sine22h = finesine[ANGLE_22h >> ANGLETOFINESHIFT];
	const Case cases[] = {
		{"a given strength", 20 * U, 0, false, false, 20 * U},
		{"its sign does not matter", -20 * U, 0, false, false, 20 * U},
		{"standing: no launch", 0, 0, false, false, 0},
		{"from its speed", 0, 40 * U, false, false, FixedMul(40 * U, sine22h)},
		{"a sneaker adds half", 20 * U, 0, true, false, 30 * U},
		{"under water: by the root of 3", 20 * U, 0, false, true, FixedDiv(20 * U, FixedSqrt(3 * U))},
	};
	for (const Case &c : cases)
	{
		mobj_t *mo = kart->mo;
		// Overwriting all the flags also clears MFE_SPRUNG from the case before; with it still
		// set, the launch would be refused.
		mo->eflags = c.underwater ? MFE_UNDERWATER : 0;
		mo->momx = c.speed;
		// An old rise of 7, to show that the launch replaces the vertical momentum and does not
		// add to it. The standing case must bring it down to 0.
		mo->momz = 7 * U;
		kart->sneakertimer = c.boosted ? 10 : 0;
		K_DoPogoSpring(mo, c.vertispeed, 0);
		EXPECT_EQ(mo->momz, c.momz) << c.what;
		EXPECT_TRUE(mo->eflags & MFE_SPRUNG) << c.what;
		EXPECT_EQ(kart->trickpanel, 1) << c.what;
		EXPECT_TRUE(kart->pflags & PF_TRICKDELAY) << c.what;
		kart->trickpanel = 0;
	}

	// Once a tic: a sprung object is not launched again.
	kart->mo->momz = 0;
	// MFE_SPRUNG is still set from the last case, so this call has to leave the momentum at 0.
	K_DoPogoSpring(kart->mo, 20 * U, 0);
	EXPECT_EQ(kart->mo->momz, 0);
}

TEST_F(ZudaPower, ALaunchColoursTheTrickIndicatorByStrength)
{
	struct Case
	{
		fixed16_t thrust;
		uint16_t color;
	};
	// Up to 12 the colour stays at the lowest step and from 60 on at the highest, so 500 gives the
	// same as 60. The sign is dropped, as with the launch itself.
	const Case cases[] = {{0, 1}, {12 * U, 1}, {20 * U, 34}, {28 * U, 40}, {52 * U, 88}, {60 * U, 80}, {-60 * U, 80},
		{500 * U, 80}};
	for (const Case &c : cases)
		EXPECT_EQ(K_PogoLaunchColor(c.thrust), c.color) << c.thrust / U;

	// The indicator and its overlay take the colour at a quarter of the scale.
	MakeState(S_TRICKINDICATOR_UNDERLAY, -1, S_TRICKINDICATOR_UNDERLAY);
	MakeState(S_TRICKINDICATOR_OVERLAY, -1, S_TRICKINDICATOR_OVERLAY);
	mobj_t *indicator = P_SpawnMobj(0, 0, 0, MT_THOK);
	mobj_t *overlay = P_SpawnMobj(0, 0, 0, MT_THOK);
	// The launch finds the overlay through the indicator's tracer and the indicator through the
	// kart, so both links must be set before it.
	P_SetTarget2(&indicator->tracer, overlay);
	P_SetTarget2(&kart->trickIndicator, indicator);
	K_DoPogoSpring(kart->mo, 20 * U, 1);
	for (mobj_t *part : {indicator, overlay})
	{
		// The launch strength of 20 gives colour 34, as in the table above.
		EXPECT_EQ(part->color, 34);
		EXPECT_EQ(part->scale, kart->mo->scale / 4);
	}
	EXPECT_EQ(indicator->state, &states[S_TRICKINDICATOR_UNDERLAY]);
	EXPECT_EQ(overlay->state, &states[S_TRICKINDICATOR_OVERLAY]);
	P_SetTarget2(&kart->trickIndicator, static_cast<mobj_t *>(nullptr));
}

TEST_F(ZudaPower, ALaunchFasterThanTopSpeedKeepsATrickBoost)
{
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	// At twice the top speed the excess is 2 - 1 = 1, and the boost is 5/4 of the excess, so 1.25.
	kart->speed = top * 2;
	// Both start above 0 so that the checks can tell they were cleared by the launch.
	kart->tricktime = 9;
	kart->fastfall = 1;
	K_DoPogoSpring(kart->mo, 20 * U, 0);
	EXPECT_EQ(kart->trickboostpower, FixedMul(5 * U / 4, FixedDiv(top * 2, top) - U));
	EXPECT_EQ(kart->tricktime, 0);
	EXPECT_EQ(kart->fastfall, 0);

	// A kart in pain is launched but does no trick.
	kart->mo->eflags &= ~MFE_SPRUNG;
	kart->trickpanel = 0;
	// A running spinout is what puts the kart in pain here; it blocks the trick but not the
	// launch.
	kart->spinouttimer = 5;
	K_DoPogoSpring(kart->mo, 20 * U, 0);
	EXPECT_EQ(kart->mo->momz, 20 * U);
	EXPECT_EQ(kart->trickpanel, 0);
}

TEST_F(ZudaPower, InvincibilityFlashesOnlyWhenItStarts)
{
	K_DoInvincibility(kart, 400);
	EXPECT_EQ(kart->invincibilitytimer, 400);
	EXPECT_EQ(All(MT_INVULNFLASH).size(), 1u);
	K_DoInvincibility(kart, 675);
	EXPECT_EQ(kart->invincibilitytimer, 675);
	EXPECT_EQ(All(MT_INVULNFLASH).size(), 1u) << "already running";
	// 1 << 20 is 1048576, far more than the 16-bit timer holds. It has to stop at 65535, as a
	// plain cast would leave 0.
	K_DoInvincibility(kart, 1 << 20);
	EXPECT_EQ(kart->invincibilitytimer, UINT16_MAX);
}

TEST_F(ZudaPower, TheLightningShieldHitsAroundAndSparksInAFixedRing)
{
	// The discharge puts its effects into these states.
	for (int32_t state : {S_LZIO11, S_LZIO21, S_KLIT1, S_KSPARK1})
		MakeState(state, -1, state);
	yrvo::test::RecordSounds();
	// Shootable bodies inside the discharge's 400 units and beyond them.
	constexpr mobjtype_t BODY = MT_FIRSTFREESLOT;
	mobjinfo_t &row = Info(BODY);
	row = {};
	row.radius = 16 * U;
	row.height = 32 * U;
	row.flags = MF_SHOOTABLE;
	row.spawnhealth = 100;
	std::vector<mobj_t *> bodies;
	// One body on each side of the 400 units: the near one loses a single point of health and the
	// far one none.
	for (int dx : {300, 600})
		bodies.push_back(P_SpawnMobj(kart->mo->x + dx * U, kart->mo->y, 0, BODY));
	K_DoLightningShield(kart);
	EXPECT_EQ(bodies[0]->health, 99);
	EXPECT_EQ(bodies[1]->health, 100);
	std::vector<mobj_t *> ring, sparks;
	for (mobj_t *mo : All(MT_THOK))
	{
		// Each of the effect objects belongs to the kart, including those in neither of the two
		// states sorted out below.
		EXPECT_EQ(mo->target, kart->mo);
		if (mo->state == &states[S_KSPARK1])
			ring.push_back(mo);
		else if (mo->state == &states[S_KLIT1])
			sparks.push_back(mo);
	}
	// An assertion, not an expectation, because ring[1] is read further down.
	ASSERT_EQ(ring.size(), 15u);
	EXPECT_EQ(sparks.size(), 7u);
	for (mobj_t *spark : sparks)
	{
		EXPECT_GE(spark->fuse, 20);
		EXPECT_LE(spark->fuse, 50);
		EXPECT_EQ(spark->angle % ANG1, 0u) << "whole degrees";
	}
	// The ring leaves out the last of 16 steps; each spark 320 out, 3 times the scale.
	std::vector<binangle_t> angles;
	for (mobj_t *spark : ring)
	{
		angles.push_back(spark->angle);
		EXPECT_EQ(spark->extravalue1, 320);
		EXPECT_EQ(spark->scale, 3 * kart->mo->scale);
	}
	// 15 steps of 22.5 degrees make 337.5, the one direction without a spark.
	EXPECT_EQ(std::count(angles.begin(), angles.end(), ANGLE_337h), 0);
	// The fine tables cut the circle into 8192 steps, so entry 512 is 22.5 degrees, the direction
	// of the second spark. It stands 320 x 0.924, about 296 units, east of the kart at scale 1.
	EXPECT_EQ(ring[1]->x - kart->mo->x, FixedMul(320 * kart->mo->scale, finecosine[512]));
}

TEST_F(ZudaPower, TheFlameMeterIsShortForTheLeadersAndGrowsBehindThem)
{
	gametyperules = GTR_CIRCUIT;
	player_t *leader = AddPlayer(1, 64, 100);
	leader->position = 1;
	leader->distancetofinish = 10000;
	kart->position = 2;
	struct Case
	{
		uint32_t distance;
		fixed16_t scale;
		int32_t max;
	};
	// The meter is 7 plus one for every 136 units beyond the first 1500, up to 120: 113 steps give
	// 7 + 113 = 120. At scale 2 a step is 272 units, so 1360 units are 5 steps and give 12. In the
	// last row scale 1 would give 7 + 62 = 69; the cap is reached because the step shrinks to
	// nothing.
	const Case cases[] = {
		{11499, U, 0},                 // less than 1,500 behind: none
		{11500, U, 7},                 // 1,500 behind: the shortest
		{11500 + 136, U, 8},           // one step more
		{11500 + 136 * 113, U, 120},   // the cap
		{11500 + 136 * 112, U, 119},   //
		{11500 + 136 * 10, 2 * U, 12}, // steps scale with the map
		{20000, 1, 120},               // a map scale too small to step
	};
	// WithMapScale keeps its value until the next call, so the scale is noted here and put back
	// after the loop.
	const fixed16_t levelscale = mapobjectscale;
	for (const Case &c : cases)
	{
		kart->distancetofinish = c.distance;
		yrvo::test::WithMapScale(c.scale);
		EXPECT_EQ(K_FlameShieldMax(kart), c.max) << c.distance << " at scale " << c.scale;
	}
	yrvo::test::WithMapScale(levelscale);
	EXPECT_EQ(K_FlameShieldMax(leader), 0) << "the leader";

	// The fixture's guard restores the rules after the test, so plain assignments are enough.
	// Without the circuit rule the distance is ignored and even the leader gets the full meter.
	gametyperules = GTR_BUMPERS;
	EXPECT_EQ(K_FlameShieldMax(leader), 120) << "outside races";
}

} // namespace

} // namespace unity_kart_k_zuda_power_test
