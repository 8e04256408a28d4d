// Boost stacking: diminishing sums by weight, the draft on top, offroad's
// boost power, and the speed boost fading by seventeenths.
#include <gtest/gtest.h>

#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_boost_test
{

namespace
{

using ZudaBoost = ZudaTest;

TEST_F(ZudaBoost, StackedBoostsDiminishByWeightInRowOrder)
{
	struct Case
	{
		const char *what;
		uint8_t weight;
		void (*set)(player_t *);
		fixed16_t speed, accel, handling;
		uint8_t count;
	};
	// The first boost counts in full and the second is divided by 1.5 at weight 1, 1.75 at weight
	// 5 and 2 at weight 9. A gate after a sneaker at weight 1 thus adds 0.75 / 1.5 = 0.5 speed and
	// 4 / 1.5 acceleration. Handling is not summed.
	const Case cases[] = {
		{"one sneaker is never reduced", 9, [](player_t *p) { p->sneakertimer = 1, p->numsneakers = 1; }, U / 2, 8 * U,
			57344, 1},
		{"two sneakers, weight 1: 0.5 + 0.5 / 1.5", 1, [](player_t *p) { p->sneakertimer = 1, p->numsneakers = 2; },
			32768 + 21845, 8 * U + 349525, 57344, 2},
		{"two sneakers, weight 9: 0.5 + 0.25", 9, [](player_t *p) { p->sneakertimer = 1, p->numsneakers = 2; },
			3 * U / 4, 12 * U, 57344, 2},
		{"a gate after a sneaker is the second", 1,
			[](player_t *p) {
				p->sneakertimer = p->numsneakers = 1;
				p->gateboost = 1;
			},
			U / 2 + U / 2, 8 * U + FixedDiv(4 * U, 3 * U / 2), 57344, 2},
		{"the strong drift boost is one boost", 1,
			[](player_t *p) {
				// Both timers run but only one boost is counted: the strong drift multiplies the
				// third by 1 + 3/32.
				p->driftboost = 1;
				p->strongdriftboost = 1;
			},
			FixedMul(U / 3, U + (3 * U) / 32), 4 * U, 0, 1},
		{"growing only handles", 5, [](player_t *p) { p->growshrinktimer = 10; }, 0, 0, 28672, 1},
		{"the largest handling wins", 5,
			[](player_t *p) {
				// Growing gives no speed, yet it takes the undiminished first place, so the start
				// boost behind it is divided by 1.75.
				p->growshrinktimer = 10;
				p->startboost = 1;
			},
			FixedDiv(U, U + 3 * U / 4), FixedDiv(4 * U, U + 3 * U / 4), 57344, 2},
		{"a trick charge", 5, [](player_t *p) { p->trickcharge = 1; }, 0, U, 11468, 1},
		{"a flame dash grows with its tics", 5, [](player_t *p) { p->flamedash = 35; }, 7 * U / 4, 3 * U,
			FixedMul(FixedDiv(7 * U / 4, U / 2), 28672), 1},
		{"half a spindash: a quarter of its strength", 5,
			[](player_t *p) {
				p->spindashboost = 1;
				p->spindashspeed = U / 2;
			},
			-1, 10 * U, 0, 1},
	};
	for (const Case &c : cases)
	{
		// The whole player is put back after each case, because a speed boost fades slowly and a
		// faster case would otherwise show through in a slower one.
		const player_t saved = *kart;
		kart->kartweight = c.weight;
		c.set(kart);
		K_UpdateZudaBoosts(kart);
		// A negative speed in the table stands for a value that has to be asked of the kart once
		// the case has set it up.
		EXPECT_EQ(kart->speedboost, c.speed >= 0 ? c.speed : K_GetSpindashChargeSpeed(kart) / 4) << c.what;
		EXPECT_EQ(kart->accelboost, c.accel) << c.what;
		EXPECT_EQ(kart->handleboost, c.handling) << c.what;
		EXPECT_EQ(kart->numboosts, c.count) << c.what;
		*kart = saved;
	}
}

TEST_F(ZudaBoost, TheDraftAddsSpeedOnTopAndCounts)
{
	kart->kartweight = 1;
	kart->sneakertimer = kart->numsneakers = 1;
	kart->draftpower = U / 2;
	K_UpdateZudaBoosts(kart);
	// Full draft power gives 1146 * 5 + 18514 = 24244, so half of it adds 12122.
	const fixed16_t draft = FixedMul(1146 * 5 + 18514, U / 2);
	EXPECT_EQ(kart->speedboost, U / 2 + draft);
	EXPECT_EQ(kart->accelboost, 8 * U) << "no acceleration from the draft";
	EXPECT_EQ(kart->numboosts, 2);
	// Twice as strong with a trick charge (which also counts itself).
	kart->trickcharge = 1;
	// Cleared so that the next reading comes from the second call alone. The trick charge has no
	// speed of its own, so whatever is gained is draft.
	kart->speedboost = 0;
	K_UpdateZudaBoosts(kart);
	EXPECT_EQ(kart->speedboost, U / 2 + 2 * draft);
}

TEST_F(ZudaBoost, OffroadSlowsUnlessBoostedOrOnATop)
{
	struct Case
	{
		const char *what;
		void (*set)(player_t *);
		fixed16_t power;
	};
	// The three exceptions keep the same offroad value as the halving case, so full power can only
	// come from the exception. The banana drag starts to cost power at 36.
	const Case cases[] = {
		{"clean road", [](player_t *) {}, U},
		{"offroad 1.0 halves", [](player_t *p) { p->offroad = U; }, U / 2},
		{"not with a sneaker", [](player_t *p) { p->offroad = U, p->sneakertimer = 1; }, U},
		{"nor with invincibility", [](player_t *p) { p->offroad = U, p->invincibilitytimer = 1; }, U},
		{"nor on a floating top", [](player_t *p) { p->offroad = U, p->curshield = KSHIELD_TOP; }, U},
		{"a long banana drag", [](player_t *p) { p->bananadrag = 36; }, 4 * U / 5},
		{"a short one", [](player_t *p) { p->bananadrag = 35; }, U},
	};
	for (const Case &c : cases)
	{
		const player_t saved = *kart;
		c.set(kart);
		K_UpdateZudaBoosts(kart);
		EXPECT_EQ(kart->boostpower, c.power) << c.what;
		*kart = saved;
	}
}

TEST_F(ZudaBoost, SpeedFadesBySeventeenthsAndAccelerationStopsAtOnce)
{
	kart->gateboost = 1;
	K_UpdateZudaBoosts(kart);
	EXPECT_EQ(kart->speedboost, 3 * U / 4);
	kart->gateboost = 0;
	fixed16_t expected = 3 * U / 4;
	for (int tic = 0; tic < 40; tic++)
	{
		K_UpdateZudaBoosts(kart);
		// The division drops its remainder, and the expected value must do the same to match
		// exactly: 49152 - 2891 = 46261 after the first tic. About 9 percent is left after 40.
		expected -= expected / 17;
		ASSERT_EQ(kart->speedboost, expected) << tic;
		EXPECT_EQ(kart->accelboost, 0);
		EXPECT_EQ(kart->numboosts, 0);
	}
	EXPECT_GT(kart->speedboost, 0) << "still fading after 40 tics";
	// A new boost rises at once.
	kart->gateboost = 1;
	// The fade works only downward: a higher sum replaces the faded value in a single call.
	K_UpdateZudaBoosts(kart);
	EXPECT_EQ(kart->speedboost, 3 * U / 4);
}

TEST_F(ZudaBoost, AWipeOutsLastTicStopsTheKartDead)
{
	kart->sneakertimer = kart->numsneakers = 1;
	// This first call fills in handling and count, so that the second can be seen to leave them
	// alone while it clears the rest.
	K_UpdateZudaBoosts(kart);
	kart->spinouttimer = 10;
	kart->wipeoutslow = 1;
	K_UpdateZudaBoosts(kart);
	EXPECT_EQ(kart->boostpower, 0);
	EXPECT_EQ(kart->speedboost, 0);
	EXPECT_EQ(kart->accelboost, 0);
	EXPECT_EQ(kart->handleboost, 57344) << "kept";
	EXPECT_EQ(kart->numboosts, 1) << "kept";
	EXPECT_EQ(K_GetZudaSpeed(kart, true, true), 0);
}

TEST_F(ZudaBoost, ThePlayersTicSumsTheBoosts)
{
	kart->sneakertimer = kart->numsneakers = 1;
	kart->controlangle = kart->mo->angle = ANGLE_90;
	// Runs a full world tic instead of calling the update directly, which shows that the player's
	// own tic reaches it.
	P_Ticker(true);
	EXPECT_EQ(kart->boostpower, U);
	EXPECT_GT(kart->speedboost, 0);
	EXPECT_EQ(kart->boostangle, ANGLE_90) << "the facing of a tic without spin-out";
}

} // namespace

} // namespace unity_kart_k_zuda_boost_test
