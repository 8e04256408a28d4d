// Karts bouncing apart by weight, the just-bumped state, flashing kept while
// touching, guarding with its clash and break, solid bounces, size and
// reflection rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "support/engine_states.h"
#include "support/damage_seen.h"
#include "support/scoped_value.h"
#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_collide_test
{

namespace
{

// Places two karts 40 units apart and compares the momenta, timers and flags that a collision
// leaves behind with exact numbers. SideBySide gives the pair a common motion before a bounce, and
// Guard puts a player into the guarding stance. A bounce leaves justbumped set on both karts and
// that state refuses the next one, so tests that bounce the pair again clear it first. The round's
// rules are global, so a scoped member puts them back after each test.
class ZudaCollide : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		other = AddPlayer(1, 64, 104); // 40 units north of the kart
		other->kartspeed = other->kartweight = 5;
	}
	// Both karts rolling east side by side at the same speed.
	void SideBySide()
	{
		for (player_t *p : {kart, other})
		{
			// With equal momenta the karts do not close on each other, so the push stays at its
			// least, 25 units, and lies along y, the line between them.
			p->mo->momx = 10 * U;
			p->mo->momy = p->mo->momz = 0;
		}
	}
	// The player holds accelerate and brake with spheres: guarding.
	static void Guard(player_t *p)
	{
		// Sets only spheres and pedals. Drift, whip charge and spin-out also decide whether a
		// player guards, so a caller that changed those must clear them itself.
		p->spheres = 10;
		p->cmd.buttons = BT_ACCELERATE | BT_BRAKE;
	}
	player_t *other = nullptr;
	// The round's rules for this test; put back after it.
	yrvo::test::Scoped<uint32_t> rules{gametyperules, gametyperules};
};

TEST_F(ZudaCollide, SideBySideKartsSplitTheLeastPushByWeight)
{
	// A push of exactly 25 units along y: the kart loses 2 mb / (ma + mb) of
	// it, the other gains 2 ma / (ma + mb).
	struct Case
	{
		const char *what;
		void (*set)(player_t *a, player_t *b);
		// Shares of the 25 unit push as positive factors: U is 25 units and 2 U is 50. The kart
		// lies to the south, so its share is checked as a negative momy.
		fixed16_t kartShare, otherShare;
	};
	const Case cases[] = {
		{"equal weights", [](player_t *, player_t *) {}, U, U},
		{"light against heavy",
			[](player_t *a, player_t *b) {
				// Weights 1 and 9 add up to 10: the kart takes 18 / 10 of the push, about 45
				// units, and the other 2 / 10, about 5.
				a->kartweight = 1;
				b->kartweight = 9;
			},
			FixedDiv(18 * U, 10 * U), FixedDiv(2 * U, 10 * U)},
		{"a bubble shield adds 9 and weighs the other 0",
			[](player_t *a, player_t *) { a->itemtype = KITEM_BUBBLESHIELD; }, 0, 2 * U},
		{"two bubble shields weigh alike",
			[](player_t *a, player_t *b) { a->itemtype = b->itemtype = KITEM_BUBBLESHIELD; }, U, U},
		{"a kart in pain weighs 0", [](player_t *, player_t *b) { b->spinouttimer = 10; }, 0, 2 * U},
	};
	for (const Case &c : cases)
	{
		SideBySide();
		c.set(kart, other);
		ASSERT_TRUE(K_ZudaBouncing(kart->mo, other->mo)) << c.what;
		EXPECT_EQ(kart->mo->momy, -FixedMul(c.kartShare, 25 * U)) << c.what;
		EXPECT_EQ(other->mo->momy, FixedMul(c.otherShare, 25 * U)) << c.what;
		EXPECT_EQ(kart->mo->momx, 10 * U) << c.what;
		for (player_t *p : {kart, other})
		{
			EXPECT_EQ(p->justbumped, 6) << c.what;
			// The setters touch only the fields of their own case, so all of them go back here. A
			// justbumped left at 6 would make the next case's bounce fail, and a leftover shield
			// or spin-out would change its weights.
			p->kartweight = 5;
			p->itemtype = KITEM_NONE;
			p->spinouttimer = 0;
			p->justbumped = 0;
		}
	}
}

TEST_F(ZudaCollide, AFlashingKartIsNotBouncedAndKeepsFlashingWhileTouching)
{
	const int32_t full = K_GetZudaFlashing(other); // 52 + 6 x 5
	ASSERT_EQ(full, 82);
	struct Case
	{
		uint16_t flashing, after;
		bool bounced;
	};
	// Only a count above 0 and below the full 82 stops the bounce. Contact then adds one tic but
	// halts at 81: 80 becomes 81 and 81 stays. Reaching 82 would let the karts bounce again.
	const Case cases[] = {{10, 11, false}, {uint16_t(full - 2), uint16_t(full - 1), false},
		{uint16_t(full - 1), uint16_t(full - 1), false}, {0, 0, true}, {uint16_t(full), uint16_t(full), true}};
	for (const Case &c : cases)
	{
		SideBySide();
		kart->justbumped = other->justbumped = 0;
		other->flashing = c.flashing;
		EXPECT_EQ(K_ZudaBouncing(kart->mo, other->mo), c.bounced) << c.flashing;
		EXPECT_EQ(other->flashing, c.after) << c.flashing;
	}

	gametyperules = GTR_BUMPERS; // flashing lasts one tic there and never stops a bounce
	SideBySide();
	kart->justbumped = other->justbumped = 0;
	// The full length is 1 under these rules, so no count lies between 0 and it, and 10 is past
	// it.
	other->flashing = 10;
	EXPECT_TRUE(K_ZudaBouncing(kart->mo, other->mo));
}

TEST_F(ZudaCollide, FlashingLengthGrowsWithSpeed)
{
	kart->kartspeed = 9;
	// 52 + 6 x 9 is 106, and a speed of 1 gives 58. Without a player only the base of 52 is left.
	EXPECT_EQ(K_GetZudaFlashing(kart), 106);
	kart->kartspeed = 1;
	EXPECT_EQ(K_GetZudaFlashing(kart), 58);
	EXPECT_EQ(K_GetZudaFlashing(nullptr), 52);
	gametyperules = GTR_BUMPERS;
	EXPECT_EQ(K_GetZudaFlashing(kart), 1);
}

TEST_F(ZudaCollide, AJustBumpedKartStaysBumpedUnlessTheOtherIsAnException)
{
	SideBySide();
	// One bumped kart is enough to refuse the bounce, though the other's timer is 0.
	kart->justbumped = 2;
	EXPECT_FALSE(K_ZudaBouncing(kart->mo, other->mo));
	EXPECT_EQ(kart->justbumped, 6) << "the bump lasts on";
	EXPECT_EQ(kart->noebrakemagnet, 35);
	EXPECT_EQ(kart->mo->momy, 0);

	// A pushable object bumps it anyway.
	other->mo->flags |= MF_PUSHABLE;
	kart->justbumped = 2;
	EXPECT_TRUE(K_ZudaBouncing(kart->mo, other->mo));
	other->mo->flags &= ~MF_PUSHABLE;

	// Nor do dead or respawning players bounce.
	kart->justbumped = other->justbumped = 0;
	// Both bump timers are 0 and the pushable flag is gone, so the respawn state alone decides
	// this result.
	other->respawn.state = 1;
	EXPECT_FALSE(K_ZudaBouncing(kart->mo, other->mo));
}

TEST_F(ZudaCollide, TheBumpStopsASpindashAndSlowsAWipeOut)
{
	SideBySide();
	kart->spindash = 20;
	// Starts below 21, so the check shows that the bump lengthens a short spin-out.
	kart->spinouttimer = 3;
	kart->rmomx = kart->rmomy = 0;
	// The part of the momentum that is not the kart's own. It is taken off when rmomx is set, so a
	// momx of 10 gives 8.
	kart->cmomx = 2 * U;
	ASSERT_TRUE(K_ZudaBouncing(kart->mo, other->mo));
	EXPECT_EQ(kart->spindash, 0);
	EXPECT_EQ(kart->wipeoutslow, 21);
	EXPECT_EQ(kart->spinouttimer, 21);
	EXPECT_EQ(kart->rmomx, kart->mo->momx - 2 * U) << "a standing kart takes its new momentum";
	EXPECT_EQ(kart->rmomy, kart->mo->momy);
}

TEST_F(ZudaCollide, GuardingKartsClashUnlessEitherWaitsAndALoneGuardBreaks)
{
	Guard(kart);
	Guard(other);
	ASSERT_TRUE(K_PlayerGuard(kart));
	// A delay on one side is enough. The karts still bounce, only the clash is left out.
	kart->clashdelay = 1;
	SideBySide();
	ASSERT_TRUE(K_ZudaBouncing(kart->mo, other->mo));
	EXPECT_EQ(kart->speedpunt, 0) << "a clash delay stops the clash";

	kart->clashdelay = 0;
	kart->justbumped = other->justbumped = 0;
	SideBySide();
	ASSERT_TRUE(K_ZudaBouncing(kart->mo, other->mo));
	// Each clash adds 20 to speedpunt before the hit-lag is worked out. The first kart's base is 5
	// - speedpunt / 10, and the other gets 6 less the smaller of that base and speedpunt / 10.
	EXPECT_EQ(kart->speedpunt, 20);
	EXPECT_EQ(other->speedpunt, 20);
	EXPECT_EQ(kart->instashield, 1);
	EXPECT_EQ(kart->mo->hitlag, 4) << "5 - 20 / 10, plus 1";
	EXPECT_EQ(other->mo->hitlag, 4) << "6 - min(3, 2)";

	// The second clash: speedpunt 40, a shorter hit-lag for the first kart.
	kart->mo->hitlag = other->mo->hitlag = 0;
	// Called directly, so the bump timers play no part. Hit-lag is cleared beforehand to show what
	// this clash alone sets.
	K_DoPowerClash(kart->mo, other->mo);
	EXPECT_EQ(kart->speedpunt, 40);
	EXPECT_EQ(kart->mo->hitlag, 2) << "5 - 4, plus 1";
	EXPECT_EQ(other->mo->hitlag, 5) << "6 - min(1, 4)";

	// Only one guarding: its guard breaks.
	other->spheres = 0;
	kart->justbumped = other->justbumped = 0;
	SideBySide();
	CallTrace_Start();
	const yrvo::test::DamageSeen seen(kart);
	ASSERT_TRUE(K_ZudaBouncing(kart->mo, other->mo));
	EXPECT_EQ(kart->defenselockout, 1);
	EXPECT_EQ(seen.Kind(), DMG_TUMBLE);
	// The broken guard's view hears it; the other's line goes to the view of its own machine.
	EXPECT_EQ(yrvo::test::QueuedMessages(0), std::vector<std::string>{"BARRIER BREAK!!"});
	EXPECT_FALSE(K_PlayerGuard(kart)) << "locked out";
}

TEST_F(ZudaCollide, GuardNeedsSpheresBothPedalsAndNoGroundDrift)
{
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		bool guards;
	};
	const Case cases[] = {
		{"spheres and both pedals", [](player_t *) {}, true},
		{"no spheres", [](player_t *p) { p->spheres = 0; }, false},
		{"accelerate only", [](player_t *p) { p->cmd.buttons = BT_ACCELERATE; }, false},
		{"drifting on the ground", [](player_t *p) { p->drift = 1; }, false},
		{"whip charging", [](player_t *p) { p->instawhipcharge = 1; }, false},
		{"in pain", [](player_t *p) { p->spinouttimer = 1; }, false},
	};
	for (const Case &c : cases)
	{
		// Restores spheres and pedals, so each case spoils a single condition of a working guard.
		Guard(kart);
		kart->drift = 0;
		kart->instawhipcharge = 0;
		kart->spinouttimer = 0;
		c.set(kart);
		EXPECT_EQ(K_PlayerGuard(kart), c.guards) << c.what;
	}
}

TEST_F(ZudaCollide, ASolidBouncesTheKartBackHarderTheFasterItCame)
{
	constexpr mobjtype_t POST = MT_FIRSTFREESLOT;
	Info(POST) = {};
	Info(POST).radius = 16 * U;
	Info(POST).height = 32 * U;
	mobj_t *post = P_SpawnMobj(kart->mo->x + 40 * U, kart->mo->y, 0, POST);
	kart->mo->momx = 8 * U;
	ASSERT_TRUE(K_ZudaSolidBounce(kart->mo, post));
	// The push of 30 turns 8 units east into 22 units west.
	EXPECT_EQ(kart->mo->momx, 8 * U - (25 * U + 5 * U)) << "25 + 8 x 0.625 back";
	EXPECT_EQ(kart->justbumped, 6);

	// justbumped is left at 6 on purpose: the refusal must leave the momentum as it was.
	kart->mo->momx = 8 * U;
	EXPECT_FALSE(K_ZudaSolidBounce(kart->mo, post)) << "just bumped";
	EXPECT_EQ(kart->mo->momx, 8 * U);
	post->flags |= MF_PUSHABLE;
	EXPECT_TRUE(K_ZudaSolidBounce(kart->mo, post)) << "a pushable bumps anyway";
}

TEST_F(ZudaCollide, BiggerIsMeasuredAgainstEachDefaultScale)
{
	mobj_t *banana = P_SpawnMobj(0, 0, 0, MT_BANANA);
	mobj_t *post = P_SpawnMobj(0, 0, 0, MT_THOK);
	struct Case
	{
		const char *what;
		mobj_t *a, *b;
		fixed16_t scaleA, scaleB;
		bool bigger;
	};
	// The last two cases bracket the margin: 0.2 over is not enough and 0.3 is. Against scenery
	// only the kart's own growth counts, so 1.5 beats a post at 4.
	const Case cases[] = {
		{"a grown kart over a banana", kart->mo, banana, 3 * U / 2, U, true},
		{"a plain kart over a banana", kart->mo, banana, U, U, false},
		{"two of the class by their scales", banana, kart->mo, 3 * U / 2, U, true},
		{"a big object outside the class is never bigger than a kart", post, kart->mo, 4 * U, U, false},
		{"a kart over scenery by its own default", kart->mo, post, 3 * U / 2, 4 * U, true},
		{"a kart 0.3 larger than another", kart->mo, other->mo, 13 * U / 10, U, true},
		{"a kart 0.2 larger than another", kart->mo, other->mo, 12 * U / 10, U, false},
	};
	for (const Case &c : cases)
	{
		c.a->scale = c.scaleA;
		c.b->scale = c.scaleB;
		EXPECT_EQ(K_IsBigger(c.a, c.b), c.bigger) << c.what;
		// The cases share the same few objects, so a scale left over would leak into later ones.
		c.a->scale = c.b->scale = U;
	}
	EXPECT_FALSE(K_IsBigger(kart->mo, nullptr));
}

TEST_F(ZudaCollide, ReflectionHalvesTheFoldedTurnAndSlowsItForAFastDeflector)
{
	struct Case
	{
		binangle_t moving, angle;
		fixed16_t speed, push;
		binangle_t expected;
	};
	// The result is the deflector's angle plus half the turn between the two, where a turn past 90
	// degrees is measured back from 180: 135 becomes 45, and half is 22.5. A push above the speed
	// scales that half by speed / push: 45 x 10 / 30 is 15, so 90 turns into 75.
	const Case cases[] = {
		{0, ANGLE_90, 30 * U, 10 * U, ANGLE_45},                  // behind: half-way back to it
		{0, ANGLE_90, 10 * U, 30 * U, ANGLE_90 - ANGLE_45 / 3},   // a third of that
		{ANGLE_135, 0, 30 * U, 10 * U, ANGLE_22h},                // folded to 45, ahead
		{ANGLE_180, 0, 30 * U, 10 * U, 0},                        // straight back: the angle
		{ANGLE_90, ANGLE_45, 0, 10 * U, ANGLE_45 + ANGLE_45 / 2}, // no speed: no division
	};
	for (const Case &c : cases)
		EXPECT_EQ(K_ReflectAngle(c.moving, c.angle, c.speed, c.push), c.expected) << c.moving << " off " << c.angle;
}

TEST_F(ZudaCollide, FlagCopiesFollowTheSourceAndHangFlippedObjects)
{
	mobj_t *source = kart->mo;
	mobj_t *fx = P_SpawnMobj(source->x, source->y, 100 * U, MT_THOK);
	source->eflags |= MFE_VERTICALFLIP;
	source->renderflags = RF_DONTDRAW;
	// The gap between the source's height and the effect's height at the source's scale. Raising
	// the effect by it lines up the two tops, as a flipped object hangs from above.
	const fixed16_t z = fx->z, drop = source->height - FixedMul(source->scale, fx->height);

	K_GenericExtraFlagsNoZAdjust(fx, source);
	EXPECT_TRUE(fx->eflags & MFE_VERTICALFLIP);
	EXPECT_EQ(fx->renderflags & RF_DONTDRAW, RF_DONTDRAW);
	EXPECT_EQ(fx->z, z);
	// Copies the same flags as the call before, but also moves a flipped effect, so z changes only
	// here.
	K_MatchGenericExtraFlags(fx, source);
	EXPECT_EQ(fx->z, z + drop);

	// The flip is copied both ways: a source without it clears it on the effect.
	source->eflags &= ~MFE_VERTICALFLIP;
	K_FlipFromObject(fx, source);
	EXPECT_FALSE(fx->eflags & MFE_VERTICALFLIP);
	EXPECT_EQ(fx->z, z + drop) << "unflipped: not moved";
}

} // namespace

} // namespace unity_kart_k_zuda_collide_test
