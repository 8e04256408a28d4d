// Steering: the steering step, the share of it a kart uses at speed, drifts,
// tricks, handling boosts, ring power and the momentum's direction.
#include <gtest/gtest.h>

#include <algorithm>

#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_steer_test
{

namespace
{

TEST(ZudaSteering, TheSteeringStepIsFasterWhenReversing)
{
	struct Case
	{
		int32_t steering, input, expected;
	};
	// When the input has the opposite sign, the step becomes the larger of 266 and the amount
	// held: 700 toward -100 may move by 700 and lands on 0, while 200 toward -800 moves by 266 to
	// -66.
	const Case cases[] = {
		{0, 100, 100},     // within a step: at once
		{0, 800, 266},     // one step
		{800, -800, 0},    // reversing from full: 800 at once
		{0, -800, -266},   // then steps of 266
		{200, -800, -66},  // reversing from a little: still 266
		{-300, 500, 0},    // reversing by what was held
		{700, -100, 0},    // a reversal of 700 stops in the middle
		{100, -100, -100}, // a step that reaches the input ends on it
		{266, 800, 532},
	};
	for (const Case &c : cases)
		EXPECT_EQ(K_UpdateSteeringValue(c.steering, c.input), c.expected) << c.steering << " to " << c.input;
}

class ZudaSteer : public ZudaTest
{
protected:
	// The turn of a weight at speed v: the share left after the weighted speed.
	static int32_t ExpectedTurn(int32_t steer, fixed16_t speed, fixed16_t top, int32_t weight)
	{
		const fixed16_t v = FixedHypot(speed, 0); // the length the turn measures
		// Speed counts in full up to 126% of top for weight 1 and 110% for weight 9, and by half
		// beyond that. The product is widened to 64 bits before the division by 100.
		const fixed16_t full = (128 - 2 * weight) * static_cast<int64_t>(top) / 100;
		fixed16_t w = std::min(v, full);
		if (v > full)
			w += (v - full) / 2;
		// The cap keeps about a third of the steering at extreme speed. At three times top and
		// weight 5, the sum is 1.18 + 0.91 = 2.09 tops, which is cut to 2.
		w = std::min(w, 2 * top);
		return FixedMul(steer * U, FixedDiv(3 * top - w, 3 * top + weight * U)) / U;
	}
};

TEST_F(ZudaSteer, TheTurnWeakensWithSpeedAndWeight)
{
	for (int32_t weight : {1, 5, 9})
	{
		kart->kartweight = static_cast<uint8_t>(weight);
		// Read again after each change of weight, so that the expected value uses the same top
		// speed as the kart under test.
		const fixed16_t top = K_GetZudaSpeed(kart, false, true);
		// The last speed lies beyond the cap for each of the three weights; the first three stay
		// in the range that counts in full.
		for (fixed16_t v : {U, top / 2, top, 3 * top})
		{
			Roll(v);
			EXPECT_EQ(K_GetZudaTurnValue(kart, 800), ExpectedTurn(800, v, top, weight)) << weight << " at " << v;
			EXPECT_EQ(K_GetZudaTurnValue(kart, -800), -ExpectedTurn(800, v, top, weight));
		}
	}
	// Heavier karts keep less of their steering at top speed.
	Roll(K_GetZudaSpeed(kart, false, true));
	// The kart was rolled once, with the loop's last weight of 9 still set, so both weights are
	// compared at one and the same speed.
	kart->kartweight = 1;
	const int32_t light = K_GetZudaTurnValue(kart, 800);
	kart->kartweight = 9;
	EXPECT_LT(K_GetZudaTurnValue(kart, 800), light);
}

TEST_F(ZudaSteer, WhenTheTurnIsZeroOrUntouched)
{
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		fixed16_t speed;
		bool turns;
	};
	const Case cases[] = {
		{"standing still", [](player_t *) {}, 0, false},
		{"standing, e-braking", [](player_t *p) { p->cmd.buttons = BT_ACCELERATE | BT_BRAKE; }, 0, true},
		{"standing, respawning", [](player_t *p) { p->respawn.state = 2; }, 0, true},
		{"standing on a top", [](player_t *p) { p->curshield = KSHIELD_TOP; }, 0, true},
		{"standing in the air", [](player_t *p) { p->mo->z += 64 * U; }, 0, true},
		{"the respawn's drop", [](player_t *p) { p->respawn.state = 1; }, 10 * U, false},
		{"directional influence", [](player_t *p) { p->justdi = 3; }, 10 * U, false},
	};
	for (const Case &c : cases)
	{
		// The copy restores the player's fields but not the object behind the mo pointer, so the
		// height that one of the cases changes is saved apart.
		const player_t saved = *kart;
		const fixed16_t z = kart->mo->z;
		Roll(c.speed);
		c.set(kart);
		EXPECT_EQ(K_GetZudaTurnValue(kart, 800) != 0, c.turns) << c.what;
		kart->mo->z = z;
		*kart = saved;
	}
	kart->spectator = 1;
	EXPECT_EQ(K_GetZudaTurnValue(kart, 123), 123) << "a spectator turns freely";
}

TEST_F(ZudaSteer, TricksHandlingAndSliptides)
{
	Roll(20 * U);
	const int32_t plain = K_GetZudaTurnValue(kart, 800);
	// The same formula as ExpectedTurn for weight 5 at a speed that counts in full. The result
	// keeps its fraction, so the halves and thirds below are taken before rounding to whole
	// steering units.
	const fixed16_t r = FixedMul(800 * U,
		FixedDiv(3 * K_GetZudaSpeed(kart, false, true) - FixedHypot(20 * U, 0),
			3 * K_GetZudaSpeed(kart, false, true) + 5 * U));
	// Each expectation in the table builds on r, so a mismatch here ends the test at once.
	ASSERT_EQ(plain, r / U);
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		int32_t expected;
	};
	// Handling scales the steering before the speed's share is applied: 57344 is 0.875 in 16.16
	// fixed point, so 800 becomes 1500 and is then weakened by r / 800.
	const Case cases[] = {
		{"a side trick halves", [](player_t *p) { p->trickpanel = 3; }, r / 2 / U},
		{"a launch halves", [](player_t *p) { p->trickpanel = 1; }, r / 2 / U},
		{"a trick lock of 4 divides by 3", [](player_t *p) { p->tricklock = 4; }, r / 3 / U},
		{"a sneaker's handling", [](player_t *p) { p->handleboost = 57344; },
			FixedMul(FixedMul(800 * U, U + 57344), FixedDiv(r, 800 * U)) / U},
		{"no handling while respawning", [](player_t *p) { p->handleboost = 57344, p->respawn.state = 2; }, plain},
	};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		c.set(kart);
		// One unit of slack covers the different order of the divisions and their rounding.
		EXPECT_NEAR(K_GetZudaTurnValue(kart, 800), c.expected, 1) << c.what;
		*kart = saved;
	}
	// Sliptiding: the handling grows with speed instead of the boosts'.
	kart->aizdriftstraft = 1;
	// With no boost handling left, a turn above the plain one can come from the sliptide alone.
	kart->handleboost = 0;
	EXPECT_GT(K_GetZudaTurnValue(kart, 800), plain);
	EXPECT_EQ(K_Sliptiding(kart), 1);
	kart->drift = 1;
	EXPECT_EQ(K_Sliptiding(kart), 0) << "a drift is not a sliptide";
}

TEST_F(ZudaSteer, DriftValues)
{
	struct Case
	{
		uint8_t weight;
		int8_t drift;
		fixed16_t countersteer;
		int32_t expected;
	};
	// Each weight step above 1 takes 14 off both the drift and the countersteer: 415 - 8 * 14 =
	// 303 and 238 - 8 * 14 = 126. A drift of 2 gets two fifths of each part: 166 less 56 * 2 / 5 =
	// 22. Countersteer adds with its own sign, whichever way the kart drifts.
	const Case cases[] = {
		{1, 5, 0, 415},
		{1, 5, U, 415 + 238},
		{1, 5, -U, 415 - 238},
		{9, 5, 0, 303}, // heavier karts drift wider
		{9, -5, U, -303 + 126},
		{5, 2, 0, 166 - 22},
		{1, 0, U, 0},
	};
	for (const Case &c : cases)
	{
		kart->kartweight = c.weight;
		kart->drift = c.drift;
		EXPECT_EQ(K_GetZudaDriftValue(kart, c.countersteer), c.expected) << int{c.weight} << " " << int{c.drift};
	}
	kart->kartweight = 1;
	kart->drift = 5;
	kart->tiregrease = greasetics;
	// The division comes first, so the added part is 415 rounded down to a multiple of greasetics;
	// full grease nearly doubles the drift.
	EXPECT_EQ(K_GetZudaDriftValue(kart, 0), 415 / greasetics * greasetics + 415) << "grease widens the drift";
	kart->tiregrease = 0;
	kart->pflags |= PF_DRIFTEND;
	EXPECT_EQ(K_GetZudaDriftValue(kart, 0), -266 * 5) << "the drift's end swings back";
	kart->pflags &= ~PF_DRIFTEND;
	kart->mo->z += 64 * U;
	EXPECT_EQ(K_GetZudaDriftValue(kart, 0), 0) << "no drift in the air";
	kart->mo->z -= 64 * U;

	// A drifting kart on the ground turns by its drift, whatever its speed.
	Roll(20 * U);
	// This needs the drift-end flag cleared and the height restored above, as either would change
	// the value. Full steering of 800 then acts as a countersteer of U, giving 653 with no loss to
	// speed.
	EXPECT_EQ(K_GetZudaTurnValue(kart, 0), 415);
	EXPECT_EQ(K_GetZudaTurnValue(kart, 800), 415 + 238);
}

TEST_F(ZudaSteer, RingPowerAndMomentumDirection)
{
	struct Case
	{
		uint8_t speed, weight;
		int32_t power;
	};
	// The powers match half of (9 - speed) + (9 - weight), rounded down and never below 1: 8 and 7
	// give 3 / 2 = 1, while 9 and 9 give 0, raised to 1.
	for (const Case &c : {Case{9, 9, 1}, Case{1, 1, 8}, Case{5, 5, 4}, Case{7, 7, 2}, Case{8, 7, 1}})
	{
		kart->kartspeed = c.speed;
		kart->kartweight = c.weight;
		EXPECT_EQ(K_GetZudaRingPower(kart, true), c.power) << int{c.speed} << " " << int{c.weight};
	}

	mobj_t *mo = kart->mo;
	// Facing and movement are set a quarter turn apart, so each result shows which of the two was
	// used.
	mo->angle = ANGLE_180;
	mo->momx = 0;
	mo->momy = 3 * U;
	EXPECT_EQ(K_MomentumAngleEx(mo, 4 * U), ANGLE_180) << "slower than the minimum: the facing";
	EXPECT_EQ(K_MomentumAngleEx(mo, 2 * U), ANGLE_90);
	EXPECT_EQ(K_MomentumAngleReal(mo), ANGLE_90);
	mo->momy = 0;
	EXPECT_EQ(K_MomentumAngleReal(mo), ANGLE_180) << "not moving: the facing";
}

TEST_F(ZudaSteer, UnderWaterTheTurnGrowsWithSpeed)
{
	Roll(40 * U);
	EXPECT_EQ(K_GetUnderwaterTurnAdjust(kart), 0u) << "out of water";
	kart->mo->eflags |= MFE_UNDERWATER;
	kart->steering = 400;
	EXPECT_GT(K_GetUnderwaterStrafeMul(kart), 0);
	EXPECT_NE(K_GetUnderwaterTurnAdjust(kart), 0u);
	// The kart is still under water and still steering here, so the low speed alone brings both
	// values to zero.
	Roll(5 * U);
	EXPECT_EQ(K_GetUnderwaterStrafeMul(kart), 0) << "a crawl";
	EXPECT_EQ(K_GetUnderwaterTurnAdjust(kart), 0u);
}

} // namespace

} // namespace unity_kart_k_zuda_steer_test
