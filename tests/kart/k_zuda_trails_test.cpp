// The zuda's trails, dust and sparks, and the squash and stretch of sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_trails.h"
#include "info/info.h"
#include "playsim/p_mobj_think.h"
#include "render/r_main.h"
#include "support/scoped_value.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_trails_test
{

namespace
{

class Trails : public ZudaTest
{
protected:
	void SetUp() override
	{
		// The base set-up has to run first, since the lines below change type and state entries
		// that it prepares.
		ZudaTest::SetUp();
		for (int32_t type : {MT_DRIFTELECTRICSPARK, MT_CHARGEEXTRA, MT_CHARGERELEASE, MT_SPARKLETRAIL, MT_DRIFTDUST,
				 MT_SPINDASHWIND, MT_BRAKEDUST, MT_SNEAKERTRAIL})
		{
			// The speed of 4 is what the drift sparks are later expected to fall at. Flags are
			// assigned, not added, so nothing else in the row affects the spawned objects, and
			// they do not drop by gravity.
			Info(type).radius = 8 * FRACUNIT;
			Info(type).height = 8 * FRACUNIT;
			Info(type).speed = 4 * FRACUNIT;
			Info(type).flags = MF_NOGRAVITY | MF_NOBLOCKMAP;
		}
		// The sparkle trail picks among these two sets of states by row. Each state leads to
		// itself and lasts forever, so a sparkle can be identified by its state pointer.
		for (int32_t row = 0; row < 12; row++)
		{
			MakeState(S_KARTINVULN1 + row, -1, S_KARTINVULN1 + row);
			MakeState(S_KARTINVULNB1 + row, -1, S_KARTINVULNB1 + row);
		}
		MakeState(S_DRIFTWARNSPARK1, -1, S_DRIFTWARNSPARK1);
	}
	// Returns the matches in the order in which LiveObjects lists them; the tests rely on the
	// newest object being last when they use back().
	static std::vector<mobj_t *> OfType(int32_t type)
	{
		std::vector<mobj_t *> found;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == type)
				found.push_back(mo);
		return found;
	}
};

TEST_F(Trails, DriftSparksByKind)
{
	// Different from the 34 passed in, so the sparks' colour is shown to come from the argument
	// and not from the kart.
	kart->mo->color = 3;
	K_SpawnDriftElectricSparks(kart, 34, false);
	std::vector<mobj_t *> sparks = OfType(MT_DRIFTELECTRICSPARK);
	ASSERT_EQ(sparks.size(), 8u);
	for (const mobj_t *spark : sparks)
	{
		EXPECT_EQ(spark->color, 34);
		EXPECT_EQ(spark->owner, kart->mo);
		EXPECT_TRUE(spark->renderflags & RF_REDUCEVFX);
		EXPECT_EQ(spark->destscale, kart->mo->scale);
		EXPECT_EQ(spark->momz, -4 * FRACUNIT) << "falling at the type's speed";
	}
	// Four sparks thrown to each side.
	int left = 0;
	// Each comparison adds 0 or 1, so this counts the sparks that move toward positive y; the
	// other four of the eight go the opposite way.
	for (const mobj_t *spark : sparks)
		left += spark->momy > 0;
	EXPECT_EQ(left, 4);

	K_SpawnDriftElectricSparks(kart, 34, true);
	sparks = OfType(MT_DRIFTELECTRICSPARK);
	// The first eight are still alive, so the total doubles and the last entry belongs to the
	// shockwave.
	ASSERT_EQ(sparks.size(), 16u);
	EXPECT_EQ(sparks.back()->destscale, 2 * kart->mo->scale) << "a shockwave's sparks grow double";
	EXPECT_NE(sparks.back()->frame & (2u << 12), 0u) << "and are drawn additive";

	// A trick charge replaces the usual sparks with eight extras and one release, which is why the
	// electric spark count stays at 16.
	kart->trickcharge = 10;
	K_SpawnDriftElectricSparks(kart, 34, false);
	EXPECT_EQ(OfType(MT_CHARGEEXTRA).size(), 8u);
	EXPECT_EQ(OfType(MT_CHARGEEXTRA).front()->fuse, 20);
	ASSERT_EQ(OfType(MT_CHARGERELEASE).size(), 1u);
	EXPECT_EQ(OfType(MT_CHARGERELEASE).front()->fuse, 40);
	EXPECT_EQ(OfType(MT_DRIFTELECTRICSPARK).size(), 16u) << "the trick charge's sparks instead";
}

TEST_F(Trails, TheSparkleTrailsRowIsHeldAtTheLast)
{
	kart->mo->color = 5;
	struct Case
	{
		uint16_t left;
		int32_t row;
		bool coloured;
	};
	// The row is the time left divided by 35, held at 10: 141 / 35 gives row 4, and 60000 / 35 =
	// 1714 is cut to 10. The colour switches just above 350, so 350 and 351 share a row but not a
	// colour.
	for (const Case &c : {Case{10, 0, false}, Case{35 * 4 + 1, 4, false}, Case{350, 10, false}, Case{351, 10, true},
			 Case{60000, 10, true}})
	{
		kart->invincibilitytimer = c.left;
		K_SpawnSparkleTrail(kart->mo);
		const mobj_t *sparkle = OfType(MT_SPARKLETRAIL).back();
		// The two sets of states alternate every two tics, so the expected set is derived from the
		// current level time.
		const int32_t first = (leveltime / 2) % 2 ? S_KARTINVULNB1 : S_KARTINVULN1;
		EXPECT_EQ(sparkle->state, &states[first + c.row]) << c.left;
		EXPECT_EQ(sparkle->color == 5, c.coloured) << c.left;
		EXPECT_EQ(sparkle->target, kart->mo);
		EXPECT_TRUE(sparkle->extravalue2 == 1 || sparkle->extravalue2 == -1);
		EXPECT_LE(sparkle->movefactor, 3 * kart->mo->radius);
	}
}

TEST_F(Trails, DriftDustOnlyWhenSliding)
{
	ASSERT_TRUE(P_IsObjectOnGround(kart->mo));
	struct Case
	{
		const char *what;
		int degrees;
		bool brakedrift;
		bool dust;
	};
	const Case cases[] = {
		{"sliding 45 degrees", 45, false, true},
		{"sliding 30 degrees", 30, false, false},
		{"brake-drifting straight", 0, true, true},
	};
	for (const Case &c : cases)
	{
		const std::size_t before = OfType(MT_DRIFTDUST).size();
		// Multiplied in 64 bits and then cast down, so the degrees cannot overflow a signed 32-bit
		// value on their way to an angle.
		kart->drawangle = static_cast<binangle_t>(static_cast<int64_t>(c.degrees) * ANG1);
		// The flag is set or cleared in each case, so a brake-drift does not leak into the next
		// one.
		kart->pflags = c.brakedrift ? kart->pflags | PF_BRAKEDRIFT : kart->pflags & ~PF_BRAKEDRIFT;
		Roll(20 * FRACUNIT);
		K_DriftDustHandling(kart->mo);
		// The dust of earlier cases stays in the world, so growth is measured; c.dust adds 1 or 0.
		EXPECT_EQ(OfType(MT_DRIFTDUST).size(), before + c.dust) << c.what;
	}
	// Speed and flags are left from the last case. Without any drift charge the object is the
	// warning spark, coloured for a third of the kart's spark value.
	kart->drift = 1;
	kart->driftcharge = 0;
	K_DriftDustHandling(kart->mo);
	const mobj_t *spark = OfType(MT_DRIFTDUST).back();
	EXPECT_EQ(spark->state, &states[S_DRIFTWARNSPARK1]) << "drifting shows a warning spark";
	EXPECT_EQ(spark->color, K_DriftSparkColor(kart, K_GetZudaDriftSparkValue(kart) / 3));
}

// Draft dust shows the draft's stage in a state of its own, from the first at full leeway to the fifth at none, and
// every stage's puff is gone within a second.
TEST_F(Trails, DraftDustShowsItsStageAndGoes)
{
	Info(MT_DRAFTDUST).flags = MF_NOGRAVITY | MF_NOBLOCKMAP;
	std::vector<int32_t> seen;
	for (int32_t leeway = 0; leeway <= 400; leeway++)
	{
		kart->draftleeway = leeway;
		K_SpawnDraftDust(kart->mo);
		// Each puff is removed once looked at, so every pass sees just the puffs of its own
		// leeway.
		for (mobj_t *puff : OfType(MT_DRAFTDUST))
		{
			const int32_t state = static_cast<int32_t>(puff->state - states);
			if (std::find(seen.begin(), seen.end(), state) == seen.end())
				seen.push_back(state);
			// At 35 tics a second, this limit and the null next state together mean that the puff
			// removes itself within a second.
			EXPECT_LE(puff->tics, 35) << state;
			EXPECT_EQ(puff->state->nextstate, S_NULL) << state;
			P_RemoveMobj(puff);
		}
	}
	// States were collected in the order of rising leeway, which begins with the last stage, so
	// they are sorted before the comparison.
	std::sort(seen.begin(), seen.end());
	EXPECT_EQ(seen, (std::vector<int32_t>{S_DRAFTDUST1, S_DRAFTDUST2, S_DRAFTDUST3, S_DRAFTDUST4, S_DRAFTDUST5}));
}

TEST_F(Trails, SpindashWindAndBrakeDustFollowTheZuda)
{
	Roll(8 * FRACUNIT);
	kart->mo->momz = 4 * FRACUNIT;
	K_ZudaSpindashWind(kart->mo);
	ASSERT_EQ(OfType(MT_SPINDASHWIND).size(), 1u);
	const mobj_t *wind = OfType(MT_SPINDASHWIND).front();
	// The wind's place may vary within 36 units on each axis, so a bound is checked; its momentum
	// is exactly three quarters of the kart's, 8 to 6 and 4 to 3.
	EXPECT_LE(std::abs(wind->x - kart->mo->x), 36 * FRACUNIT);
	EXPECT_LE(std::abs(wind->y - kart->mo->y), 36 * FRACUNIT);
	EXPECT_EQ(wind->momx, 6 * FRACUNIT);
	EXPECT_EQ(wind->momz, 3 * FRACUNIT);
	EXPECT_EQ(wind->target, kart->mo);

	spawn_brake_dust(kart->mo, ANGLE_90, 24 * FRACUNIT, 3 * FRACUNIT / 2);
	ASSERT_EQ(OfType(MT_BRAKEDUST).size(), 1u);
	const mobj_t *dust = OfType(MT_BRAKEDUST).front();
	EXPECT_EQ(dust->angle, kart->mo->angle + ANGLE_180);
	EXPECT_EQ(dust->scale, 3 * FRACUNIT / 2);
	EXPECT_EQ(dust->owner, kart->mo);
	// The dust lies in the direction passed in, while its own angle faces opposite to the kart.
	// One degree of slack absorbs the rounding of the position.
	EXPECT_NEAR(R_PointToAngle2(kart->mo->x, kart->mo->y, dust->x, dust->y), ANGLE_90, ANG1);
}

TEST_F(Trails, BoostTrailsOnlyOnTheGround)
{
	K_SpawnBoostTrail(kart);
	const std::vector<mobj_t *> trails = OfType(MT_SNEAKERTRAIL);
	ASSERT_EQ(trails.size(), 2u);
	for (const mobj_t *trail : trails)
	{
		EXPECT_EQ(trail->fuse, 70);
		EXPECT_EQ(trail->z, kart->mo->floorz);
	}
	kart->vedevartimer = 10;
	K_SpawnBoostTrail(kart);
	// The count covers all live trails, so an unchanged 2 means that the second call added none.
	EXPECT_EQ(OfType(MT_SNEAKERTRAIL).size(), 2u) << "not under Vedevar";
}

TEST_F(Trails, TheMovementStepLeavesTheTrailsItsTimersAskFor)
{
	// This type is not in the list that SetUp prepares, so its flags are set here.
	Info(MT_WIPEOUTTRAIL).flags = MF_NOGRAVITY | MF_NOBLOCKMAP;
	struct Case
	{
		const char *what;
		uint32_t tic;
		uint16_t sneaker, invincible;
		uint8_t wipeout;
		std::size_t boost, sparkle, smoke;
	};
	// Boost trails and smoke are expected on odd tics, while the sparkle appears on an even one.
	// Smoke also needs a wipeout value above 1, as the last two rows show at the same tic.
	const Case cases[] = {
		{"a sneaker on an odd tic", 1, 10, 0, 0, 2, 0, 0},
		{"a sneaker on an even tic", 2, 10, 0, 0, 0, 0, 0},
		{"invincible", 2, 0, 100, 0, 0, 1, 0},
		{"wiped out on an odd tic", 3, 0, 0, 2, 0, 0, 1},
		{"barely wiped out", 3, 0, 0, 1, 0, 0, 0},
	};
	for (const Case &c : cases)
	{
		// Trails left by the previous case are removed first, so the counts below are those of a
		// single step.
		for (int32_t type : {MT_SNEAKERTRAIL, MT_SPARKLETRAIL, MT_WIPEOUTTRAIL})
			for (mobj_t *mo : OfType(type))
				P_RemoveMobj(mo);
		// Holds the level time at the case's tic and restores it at the end of each pass.
		yrvo::test::Scoped<uint32_t> now(leveltime, c.tic);
		kart->sneakertimer = c.sneaker;
		kart->invincibilitytimer = c.invincible;
		kart->wipeoutslow = c.wipeout;
		K_ZudaTrails(kart, true);
		EXPECT_EQ(OfType(MT_SNEAKERTRAIL).size(), c.boost) << c.what;
		EXPECT_EQ(OfType(MT_SPARKLETRAIL).size(), c.sparkle) << c.what;
		EXPECT_EQ(OfType(MT_WIPEOUTTRAIL).size(), c.smoke) << c.what;
	}
}

TEST_F(Trails, SquashAndStretchFromVerticalSpeed)
{
	mobj_t *mo = Spawn(150, 64);
	mo->height = 48 * FRACUNIT;
	struct Case
	{
		const char *what;
		fixed16_t before, now, xscale;
		fixed16_t yscale;
	};
	const fixed16_t third = FRACUNIT + FRACUNIT / 3;
	// The two scales are reciprocal, so the sprite keeps its area: 4/3 by 3/4 for a change in
	// speed of 20, and 4 by 1/4 at the limit.
	const Case cases[] = {
		{"at rest", 0, 0, FRACUNIT, FRACUNIT},
		{"a landing squashes", -20 * FRACUNIT, 0, third, 3 * FRACUNIT / 4},
		{"a take-off stretches", 0, 20 * FRACUNIT, 3 * FRACUNIT / 4, third},
		{"a hard landing squashes four times at most", -400 * FRACUNIT, 0, 4 * FRACUNIT, FRACUNIT / 4},
	};
	for (const Case &c : cases)
	{
		// Reset to the normal width, so that no case starts from the stretch of the one before.
		mo->spritexscale = FRACUNIT;
		mo->lastmomz = c.before;
		mo->momz = c.now;
		K_Squish(mo);
		EXPECT_NEAR(mo->spritexscale, c.xscale, 2) << c.what;
		EXPECT_NEAR(mo->spriteyscale, c.yscale, 2) << c.what;
	}
	// Back toward 1.0: a third of the gap from above, an eighth from below.
	mo->lastmomz = mo->momz = 0;
	// Equal speeds leave just the return to normal: the gap of 1 above closes by 1/3, and the gap
	// of 1/2 below closes by 1/16.
	mo->spritexscale = 2 * FRACUNIT;
	K_Squish(mo);
	EXPECT_EQ(mo->spritexscale, 2 * FRACUNIT - FRACUNIT / 3);
	mo->spritexscale = FRACUNIT / 2;
	K_Squish(mo);
	EXPECT_EQ(mo->spritexscale, FRACUNIT / 2 + FRACUNIT / 16);

	mo->renderflags |= 0x2000; // a floor sprite keeps its shape
	// The same speed change squashed the sprite earlier; here the width must stay where the
	// previous step left it.
	mo->lastmomz = -20 * FRACUNIT;
	K_Squish(mo);
	EXPECT_EQ(mo->spritexscale, FRACUNIT / 2 + FRACUNIT / 16);
}

TEST_F(Trails, BigHeadsStretchKartsOnly)
{
	CV_StealthSetValue(&cv_bighead, 1);
	mobj_t *other = Spawn(150, 64);
	K_Squish(kart->mo);
	K_Squish(other);
	// Switched off before the checks, since the setting is global and would otherwise reach the
	// tests that follow.
	CV_StealthSetValue(&cv_bighead, 0);
	EXPECT_EQ(kart->mo->spriteyscale, 2 * FRACUNIT);
	EXPECT_EQ(other->spriteyscale, FRACUNIT);
}

} // namespace

} // namespace unity_kart_k_zuda_trails_test
