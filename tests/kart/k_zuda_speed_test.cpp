// Top speed, acceleration, thrust, forward input, e-brake, friction,
// tripwires and water from a kart's stats and state.
#include <gtest/gtest.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_speed_test
{

namespace
{

class ZudaSpeed : public ZudaTest
{
protected:
	void TearDown() override
	{
		// The game speed test leaves this on, and it would raise the speeds that later tests
		// measure.
		CV_StealthSet(&cv_4thgear, "Off");
		ZudaTest::TearDown();
	}
};

TEST_F(ZudaSpeed, GameSpeedsScaleTopSpeedAndFourthGearOnlyOfflineOutsideAttacks)
{
	const fixed16_t scalars[] = {53248, U, 77824, 90112}; // 0.8125 to 1.375
	for (int32_t speed = 0; speed < 4; speed++)
		EXPECT_EQ(K_GetZudaGameSpeedScalar(speed), scalars[speed]) << speed;

	// Taken before fourth gear is switched on, since the attack mode check below needs the
	// ordinary speed to compare with.
	const int32_t normal = K_EffectiveGameSpeed();
	CV_StealthSet(&cv_4thgear, "On");
	// 3 is the last index of the scalar table above, the 1.375 entry.
	EXPECT_EQ(K_EffectiveGameSpeed(), 3);
	// Fourth gear stays on here, so the return to the normal speed comes from the attack mode
	// alone.
	yrvo::test::UseAttackMode(1);
	EXPECT_EQ(K_EffectiveGameSpeed(), normal) << "never in an attack mode";
}

TEST_F(ZudaSpeed, TopSpeedFollowsStatSpheresBoostsScaleAndTerrain)
{
	// 46 x 1.046875 and 38 x 1.046875 at normal speed.
	EXPECT_EQ(K_GetZudaSpeedFromStat(9), 3155968);
	// In raw units 46 x 1.046875 = 48.15625 times 65536 gives 3155968, and 39.78125 times 65536
	// gives 2607104.
	EXPECT_EQ(K_GetZudaSpeedFromStat(1), 2607104);
	const fixed16_t plain = K_GetZudaSpeedFromStat(5);
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		bool doboost;
		fixed16_t expected;
	};
	// Scale counts halfway: double size gives (1 + 2) / 2 = 1.5 and half size (1 + 0.5) / 2 =
	// 0.75. The last row asks for no boosts, so growth leaves the stat's speed alone but still
	// stretches the ground's bonus, 4 units x 1.5 = 6. For the spheres, 40 * 1092 = 43680 is added
	// to 65536.
	const Case cases[] = {
		{"plain", [](player_t *) {}, true, plain},
		{"40 spheres: 1.6665 times", [](player_t *p) { p->spheres = 40; }, true, FixedMul(plain, U + 40 * 1092)},
		{"half a speed boost", [](player_t *p) { p->speedboost = U / 2; }, true, FixedMul(plain, 3 * U / 2)},
		{"half boost power", [](player_t *p) { p->boostpower = U / 2; }, true, FixedMul(plain, U / 2)},
		{"boosts not asked for", [](player_t *p) { p->speedboost = U; }, false, plain},
		{"grown to double scale: 1.5", [](player_t *p) { p->mo->scale = 2 * mapobjectscale; }, true,
			FixedMul(plain, 3 * U / 2)},
		{"shrunk to half scale: 0.75", [](player_t *p) { p->mo->scale = mapobjectscale / 2; }, true,
			FixedMul(plain, 3 * U / 4)},
		{"the ground's bonus, grown", [](player_t *p) { p->outrun = 4 * U, p->mo->scale = 2 * mapobjectscale; }, false,
			plain + 6 * U},
	};
	for (const Case &c : cases)
	{
		player_t saved = *kart;
		// The copy of the player holds just the pointer to its object, so the object's scale has
		// to be saved and put back by itself.
		const fixed16_t scale = kart->mo->scale;
		c.set(kart);
		EXPECT_EQ(K_GetZudaSpeed(kart, c.doboost, true), c.expected) << c.what;
		kart->mo->scale = scale;
		*kart = saved;
	}
}

TEST_F(ZudaSpeed, AccelerationAndTheTicsNewSpeed)
{
	struct Case
	{
		uint8_t speed;
		fixed16_t accelboost, expected;
	};
	// A quarter of 121 (speed 9) to 257 (speed 1); a boost of 1.0 doubles it.
	for (const Case &c : {Case{9, 0, 30}, Case{1, 0, 64}, Case{9, U, 60}})
	{
		kart->kartspeed = c.speed;
		kart->accelboost = c.accelboost;
		// The quarter is cut to a whole number: 121 / 4 gives 30 and 257 / 4 gives 64.
		EXPECT_EQ(K_GetZudaAccel(kart), c.expected) << int{c.speed};
	}
	// The rows above changed both fields; the speeds below are worked out for a middling kart
	// without a boost.
	kart->kartspeed = 5;
	kart->accelboost = 0;

	// Standing, the speed closes k/4000 of the gap, then the base friction's share.
	const fixed16_t top = K_GetZudaSpeed(kart, true, true);
	// The gain depends on the acceleration as well as the top speed, so both are read from the
	// same state before the kart is set rolling.
	const fixed16_t k = K_GetZudaAccel(kart);
	Roll(0);
	EXPECT_EQ(K_GetNewSpeed(kart), FixedDiv(FixedDiv(FixedMul(top, k), 4000), 62720));
	// Already past top speed the momentum counts as top speed: only friction slows it.
	Roll(top);
	// This value at exactly top speed is the yardstick for three times that speed, which has to
	// give the same result.
	const fixed16_t attop = K_GetNewSpeed(kart);
	EXPECT_GT(attop, 0);
	Roll(3 * top);
	EXPECT_EQ(K_GetNewSpeed(kart), attop);
}

TEST_F(ZudaSpeed, ThrustFollowsTheForwardInputAndReversesAtHalfAUnit)
{
	Roll(10 * U);
	kart->cmd = Command(BT_ACCELERATE, 0);
	EXPECT_EQ(K_3dZudaMovement(kart), K_GetNewSpeed(kart));
	// Full input is 50, so 25 is half of it and gives half the thrust.
	kart->cmd.forwardmove = 25;
	EXPECT_EQ(K_3dZudaMovement(kart), FixedMul(K_GetNewSpeed(kart), U / 2));
	// Backward input pushes back the same at any speed.
	for (fixed16_t speed : {0, 10 * U, 200 * U})
	{
		Roll(speed);
		kart->cmd = Command(BT_BRAKE, 0);
		EXPECT_EQ(K_3dZudaMovement(kart), -(mapobjectscale / 2)) << speed;
		// Half of the full backward input again halves the push, from a half to a quarter of a
		// unit.
		kart->cmd.forwardmove = -25;
		EXPECT_EQ(K_3dZudaMovement(kart), -(mapobjectscale / 4)) << speed;
	}
}

TEST_F(ZudaSpeed, ForwardInputAndEBrake)
{
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		uint16_t buttons;
		int32_t forward;
		bool ebrake;
	};
	// Each row checks the forward input and the e-brake together, because they come from the same
	// buttons and state. An e-brake row has no forward input, but no input does not mean an
	// e-brake: stasis, pain or a bump stop the kart's input without it. Respawning outranks the
	// fast fall, so that row drives on at 50.
	const Case cases[] = {
		{"accelerating", [](player_t *) {}, BT_ACCELERATE, 50, false},
		{"braking backs up", [](player_t *) {}, BT_BRAKE, -50, false},
		{"both held: e-brake, no input", [](player_t *) {}, BT_ACCELERATE | BT_BRAKE, 0, true},
		{"in stasis", [](player_t *p) { p->pflags |= PF_STASIS; }, BT_ACCELERATE, 0, false},
		{"a sneaker drives on alone", [](player_t *p) { p->sneakertimer = 10; }, 0, 50, false},
		{"spun out", [](player_t *p) { p->spinouttimer = 10; }, BT_ACCELERATE, 0, false},
		{"in pain nobody e-brakes", [](player_t *p) { p->spinouttimer = 10; }, BT_ACCELERATE | BT_BRAKE, 0, false},
		{"just bumped", [](player_t *p) { p->justbumped = 5; }, BT_ACCELERATE | BT_BRAKE, 0, false},
		{"without control", [](player_t *p) { p->nocontrol = 5; }, BT_ACCELERATE | BT_BRAKE, 0, false},
		{"drifting on the ground", [](player_t *p) { p->drift = 2; }, BT_ACCELERATE | BT_BRAKE, 0, false},
		{"a fast fall always e-brakes", [](player_t *p) { p->fastfall = -U; }, BT_ACCELERATE, 0, true},
		{"respawning never", [](player_t *p) { p->respawn.state = 2, p->fastfall = -U; }, BT_ACCELERATE, 50, false},
		{"kick-start holds accelerate",
			[](player_t *p) {
				p->pflags |= PF_KICKSTARTACCEL;
				// A hold of 36 tics counts as a pressed accelerator with no button down, while the
				// row with 34 does not.
				p->kickstarthold = 36;
			},
			0, 50, false},
		{"kick-start with brake: e-brake",
			[](player_t *p) {
				p->pflags |= PF_KICKSTARTACCEL;
				// The held kick-start stands in for the accelerator, so brake alone makes the pair
				// that e-brakes.
				p->kickstarthold = 36;
			},
			BT_BRAKE, 0, true},
		{"kick-start not yet held long", [](player_t *p) { p->pflags |= PF_KICKSTARTACCEL, p->kickstarthold = 34; }, 0,
			0, false},
		{"a top rider drifting", [](player_t *p) { p->curshield = KSHIELD_TOP; }, BT_ACCELERATE | BT_DRIFT, 0, false},
		{"a top rider backing up", [](player_t *p) { p->curshield = KSHIELD_TOP; }, BT_BRAKE, 0, false},
		{"a top rider at rest: full input", [](player_t *p) { p->curshield = KSHIELD_TOP; }, BT_ACCELERATE, 50, false},
	};
	for (const Case &c : cases)
	{
		// The setters touch player fields only, so copying the player back undoes a row
		// completely.
		const player_t saved = *kart;
		c.set(kart);
		kart->cmd = Command(c.buttons, 0);
		EXPECT_EQ(K_GetForwardMove(kart), c.forward) << c.what;
		EXPECT_EQ(K_PlayerEBrake(kart), c.ebrake) << c.what;
		*kart = saved;
	}
}

TEST_F(ZudaSpeed, FrictionOnTheGround)
{
	// Friction is the share of speed kept each tic: 62720 of 65536 is about 0.957. A larger number
	// is therefore slipperier, and a full unit, as when frozen, takes nothing away.
	constexpr fixed16_t base = 62720;
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		fixed16_t friction;
	};
	// Grease adds 26 for each tic left. A wipe-out takes 4912 off and its last tic twice that,
	// 9824. Offroad cancels the bonus for touching water, and a sliptide cancels the one for being
	// under it.
	const Case cases[] = {
		{"plain ground", [](player_t *) {}, base},
		{"full tire grease", [](player_t *p) { p->tiregrease = greasetics; }, base + 26 * greasetics},
		{"touching water", [](player_t *p) { p->mo->eflags |= MFE_TOUCHWATER; }, base + 614},
		{"water does not help offroad", [](player_t *p) { p->mo->eflags |= MFE_TOUCHWATER, p->offroad = U; }, base},
		{"under water", [](player_t *p) { p->mo->eflags |= MFE_UNDERWATER; }, base + 312},
		{"sliptiding under water", [](player_t *p) { p->mo->eflags |= MFE_UNDERWATER, p->aizdriftstraft = 1; }, base},
		{"wiping out offroad", [](player_t *p) { p->spinouttimer = 5, p->wipeoutslow = 3, p->offroad = U; },
			base - 4912},
		{"the last wipe-out tic", [](player_t *p) { p->spinouttimer = 5, p->wipeoutslow = 1; }, base - 9824},
		{"frozen", [](player_t *p) { p->icefrozen = 1; }, U},
		{"a pad's cooldown keeps the floor's", [](player_t *p) { p->dashpadcooldown = 3; }, base},
	};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		// These flags belong to the object and are not covered by the copy of the player.
		const uint32_t eflags = kart->mo->eflags;
		Roll(10 * U);
		// The call changes friction and movefactor in place, so each row starts again from the
		// same two values.
		kart->mo->friction = base;
		kart->mo->movefactor = U;
		c.set(kart);
		K_AdjustPlayerFriction(kart, true);
		EXPECT_EQ(kart->mo->friction, c.friction) << c.what;
		// Slipperier ground pushes less; grippier ground no more than usual.
		const fixed16_t ratio = FixedDiv(base, c.friction);
		// The drop is steep: touching water gives a ratio of 62720 / 63334, about 0.990, and a
		// movefactor of about 0.82; frozen gives about 0.957 and 0.18. A ratio of one or more, as
		// in a wipe-out, is held at a full unit.
		EXPECT_EQ(kart->mo->movefactor, ratio >= U ? U : 19 * ratio - 18 * U) << c.what;
		kart->mo->eflags = eflags;
		*kart = saved;
	}
	// In the air nothing changes.
	kart->mo->friction = 1234;
	// Grease raised the friction in the ground rows, so an untouched 1234 shows that the grounded
	// argument decides.
	kart->tiregrease = greasetics;
	K_AdjustPlayerFriction(kart, false);
	EXPECT_EQ(kart->mo->friction, 1234);
}

TEST_F(ZudaSpeed, TripwirePassesFirstMatchWins)
{
	// The threshold is twice the speed without boosts, so a boost helps the kart reach it and does
	// not raise the bar.
	const fixed16_t threshold = 2 * K_GetZudaSpeed(kart, false, false);
	EXPECT_EQ(K_PlayerTripwireSpeedThreshold(kart), threshold);
	kart->offroad = U;
	EXPECT_EQ(K_PlayerTripwireSpeedThreshold(kart), 3 * K_GetZudaSpeed(kart, false, false)) << "three times offroad";
	// Cleared again, or the rows below would run against the threefold threshold.
	kart->offroad = 0;
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		int32_t speed; // 0 standing, 1 at the threshold, 2 a raw unit past it
		tripwirepass_t pass;
	};
	// The order shows in the rows that meet two conditions: a rebound delay beats speed, and speed
	// beats the top, so a fast top rider gets TRIPPASS_SPEED. The sign of growshrinktimer matters
	// too, as shrinking gives no pass.
	const Case cases[] = {
		{"at the threshold", [](player_t *) {}, 1, TRIPPASS_NONE},
		{"just past it", [](player_t *) {}, 2, TRIPPASS_SPEED},
		{"but bouncing back", [](player_t *p) { p->tripwirerebounddelay = 3; }, 2, TRIPPASS_NONE},
		{"a sneaker", [](player_t *p) { p->sneakertimer = 1; }, 0, TRIPPASS_POWER},
		{"a flame dash", [](player_t *p) { p->flamedash = 1; }, 0, TRIPPASS_SPEED},
		{"a fake boost", [](player_t *p) { p->fakeboost = 1; }, 0, TRIPPASS_SPEED},
		{"grown", [](player_t *p) { p->growshrinktimer = 1; }, 0, TRIPPASS_SLIP},
		{"shrunk", [](player_t *p) { p->growshrinktimer = -1; }, 0, TRIPPASS_NONE},
		{"a top rider", [](player_t *p) { p->curshield = KSHIELD_TOP; }, 0, TRIPPASS_TOP},
		{"a fast top rider", [](player_t *p) { p->curshield = KSHIELD_TOP; }, 2, TRIPPASS_SPEED},
	};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		c.set(kart);
		// Index 1 gives threshold + 0 and index 2 gives threshold + 1, one raw unit either side of
		// the strict comparison.
		kart->speed = c.speed == 0 ? 0 : threshold + c.speed - 1;
		EXPECT_EQ(K_TripwirePassConditions(kart), c.pass) << c.what;
		// The result is stored in the field before K_TripwirePass is asked, and every kind of pass
		// has to count as one.
		kart->tripwirepass = K_TripwirePassConditions(kart);
		EXPECT_EQ(K_TripwirePass(kart), c.pass != TRIPPASS_NONE) << c.what;
		*kart = saved;
	}
}

TEST_F(ZudaSpeed, WaterRunningAndSkipping)
{
	// Read from the untouched kart, so that the speeds in the rows do not move with the state a
	// row sets.
	const fixed16_t threshold = K_PlayerTripwireSpeedThreshold(kart);
	struct Run
	{
		const char *what;
		void (*set)(player_t *);
		fixed16_t speed;
		bool runs;
	};
	// The tripwire speed itself is not enough, but with grease the limit of a fifth is included:
	// threshold / 5 runs and one raw unit less sinks.
	const Run runs[] = {
		{"past the tripwire speed", [](player_t *) {}, threshold + 1, true},
		{"at it", [](player_t *) {}, threshold, false},
		{"greased at a fifth of it", [](player_t *p) { p->tiregrease = 1; }, threshold / 5, true},
		{"greased but slower", [](player_t *p) { p->tiregrease = 1; }, threshold / 5 - 1, false},
		{"a top rider at rest", [](player_t *p) { p->curshield = KSHIELD_TOP; }, 0, true},
		{"a top rider holding drift sinks",
			[](player_t *p) {
				p->curshield = KSHIELD_TOP;
				// Twice the threshold would carry any plain kart, so the drift button alone makes
				// this rider sink.
				p->cmd.buttons = BT_DRIFT;
			},
			threshold * 2, false},
	};
	for (const Run &c : runs)
	{
		const player_t saved = *kart;
		c.set(kart);
		kart->speed = c.speed;
		EXPECT_EQ(K_WaterRun(kart->mo), c.runs) << c.what;
		*kart = saved;
	}

	struct Skip
	{
		uint8_t skips;
		fixed16_t momx, momz;
		bool skipped;
	};
	// A first skip needs the fall to be less than a quarter of the forward speed: 40 / 4 = 10 lets
	// 9 through and stops 10. A second skip ignores the angle, as the fall of 30 shows, but wants
	// more than 20 units forward.
	const Skip skips[] = {
		{0, 40 * U, -9 * U, true},                     // shallow: a quarter of the speed is 10
		{0, 40 * U, -10 * U, false},                   // too steep
		{1, 21 * U, -30 * U, true},                    // later skips want 20 units only
		{1, 20 * U, 0, false}, {2, 100 * U, 0, false}, // never a third
	};
	for (const Skip &c : skips)
	{
		kart->mo->waterskip = c.skips;
		kart->mo->momx = c.momx;
		kart->mo->momz = c.momz;
		EXPECT_EQ(K_WaterSkip(kart->mo), c.skipped) << int{c.skips} << " " << c.momx << " " << c.momz;
	}
	// The last row left two skips behind, which would refuse the skip by itself. With 40 units
	// forward and no fall the skip would pass, so the e-brake is what stops it.
	kart->mo->waterskip = 0;
	kart->cmd = Command(BT_ACCELERATE | BT_BRAKE, 0);
	kart->mo->momx = 40 * U;
	kart->mo->momz = 0;
	EXPECT_FALSE(K_WaterSkip(kart->mo)) << "not while e-braking";
}

TEST_F(ZudaSpeed, SpindashAndShrinkPreference)
{
	struct Case
	{
		uint8_t speed, weight;
		int32_t tics;
	};
	for (const Case &c : {Case{1, 1, 52}, Case{9, 9, 99}})
	{
		kart->kartspeed = c.speed;
		kart->kartweight = c.weight;
		EXPECT_EQ(K_GetSpindashChargeTime(kart), c.tics);
		// Stats 1 and 1 give 4 * 65536 / 45 = 5825 plus 2365, so 8190; stats 9 and 9 give 29127 +
		// 2365 = 31492. Under circuit rules a quarter more is added, which makes 10237 and 39365.
		const fixed16_t strength = ((c.speed + c.weight + 2) * U) / 45 + 2365;
		EXPECT_EQ(K_GetSpindashChargeSpeed(kart), (gametyperules & GTR_CIRCUIT) ? strength * 5 / 4 : strength);
	}

	// PF_SHRINKME is the player's wish and PF_SHRINKACTIVE the state in force. A change of the
	// wish takes hold at the next update of that slot, hence the call after each change.
	kart->pflags |= PF_SHRINKME;
	K_UpdateShrinkCheat(0);
	EXPECT_TRUE(kart->pflags & PF_SHRINKACTIVE);
	EXPECT_TRUE(K_PlayerShrinkCheat(kart));
	EXPECT_EQ(kart->mo->destscale, mapobjectscale / 2);
	kart->pflags &= ~PF_SHRINKME;
	K_UpdateShrinkCheat(0);
	EXPECT_FALSE(K_PlayerShrinkCheat(kart));
	K_UpdateShrinkCheat(MAXPLAYERS); // out of range: nothing
}

} // namespace

} // namespace unity_kart_k_zuda_speed_test
