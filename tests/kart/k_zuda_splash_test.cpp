// Splashes, footsteps and overlays of the terrain under an object: how many
// particles and where, the beat and sides of footsteps, the overlay kept in
// step with its carrier, and objects that take no terrain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kart/k_terrain.h"
#include "kart/k_zuda_splash.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_splash_test
{

namespace
{

constexpr int32_t kParticle = MT_FIRSTFREESLOT + 1;
// The first two are the overlay's states and the third is the carrier's own animation, which the
// overlay test speeds up.
constexpr int32_t kStill = S_FIRSTFREESLOT + 1, kMoving = S_FIRSTFREESLOT + 2, kCarrier = S_FIRSTFREESLOT + 3;

class TerrainEffects : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		Info(kParticle).radius = 4 * FRACUNIT;
		Info(kParticle).height = 4 * FRACUNIT;
		Info(kParticle).flags = MF_NOGRAVITY;
		// A duration of -1 holds a state for good, so an overlay changes state only when the
		// terrain code tells it to. The carrier's state lasts 8 tics and loops, which gives a
		// count that can be shortened.
		MakeState(kStill, -1, kStill);
		MakeState(kMoving, -1, kMoving);
		MakeState(kCarrier, 8, kCarrier);
		// The definitions name object types and states by number, so the constants are written
		// into the text as digits.
		const std::string type = std::to_string(kParticle);
		// Spread and cone are 0 to take the random scatter out of positions and angles. Shallow
		// has no stillState and Plain has no effect at all, as tests below depend on both gaps.
		const std::string text = "splash One { mobjType " + type +
			" numParticles 1 spread 0 cone 0 pushH 1.0 pushV 1.0 color 7 }"
			"splash Eight { mobjType " +
			type +
			" numParticles 8 spread 0 cone 0 pushH 1.0 pushV 1.0 scale 0.5 }"
			"footstep Step { mobjType " +
			type +
			" frequency 2 spread 0 cone 0 sfxFreq 0 }"
			"footstep Mud { mobjType " +
			type +
			" frequency 1 spread 0 cone 0 requiredSpeed 0 }"
			"overlay Grass { stillState " +
			std::to_string(kStill) + " movingState " + std::to_string(kMoving) +
			" scale 0.75 color 9 speed 1.0 }"
			"overlay Shallow { movingState " +
			std::to_string(kMoving) +
			" }"
			"terrain Water { splash One }"
			"terrain Deep { splash Eight }"
			"terrain Path { footstep Step }"
			"terrain Field { overlay Grass floorClip 6 }"
			"terrain Puddle { overlay Shallow }"
			"terrain Plain { }"
			"defaultOffroadFootstep Mud";
		K_TERRAINLumpParser(text.c_str(), text.size());
		// Six is the number of terrain blocks in the text, so a parse that stopped early fails
		// here and not in a puzzling way later.
		ASSERT_EQ(K_GetNumTerrainDefs(), 6u);
	}
	static terraindef_t *Named(const char *name) { return K_GetTerrainByName(name); }
	// The particles alive, in spawn order.
	static std::vector<mobj_t *> Particles()
	{
		std::vector<mobj_t *> found;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == kParticle)
				found.push_back(mo);
		return found;
	}
	// A plain object that takes terrain, standing on one.
	mobj_t *Walker(const char *terrain)
	{
		mobj_t *mo = Spawn(150, 64);
		mo->flags |= MF_APPLYTERRAIN;
		// The terrain is set by hand, so no floor texture has to be mapped to it.
		mo->terrain = Named(terrain);
		return mo;
	}
	static binangle_t AngleFrom(const mobj_t *from, const mobj_t *to)
	{
		return R_PointToAngle2(from->x, from->y, to->x, to->y);
	}
};

TEST_F(TerrainEffects, OneSplashParticleFliesARandomWay)
{
	mobj_t *mo = kart->mo;
	mo->terrain = Named("Water");
	mo->momx = 6 * FRACUNIT;
	// Read before the splash, so that it is the very number the splash then draws for its angle.
	const binangle_t expected = P_RandomPeek(4);
	K_SpawnSplashForMobj(mo, 40 * FRACUNIT);
	const std::vector<mobj_t *> made = Particles();
	ASSERT_EQ(made.size(), 1u);
	const mobj_t *drop = made[0];
	EXPECT_EQ(drop->angle, expected);
	EXPECT_EQ(drop->target, mo);
	EXPECT_EQ(drop->color, 7);
	// The landing speed over four pushes it: 10 units out, 10/16 up, plus half the kart's speed.
	EXPECT_NEAR(drop->momx, 3 * FRACUNIT + FixedMul(10 * FRACUNIT, finecosine[expected >> ANGLETOFINESHIFT]), 2);
	// The landing speed of 40 gives a push of 40 / 4 = 10 units, and a sixteenth of that, 0.625,
	// goes upwards.
	EXPECT_EQ(drop->momz, 10 * FRACUNIT / 16);
	EXPECT_NEAR(FixedHypot(drop->x - mo->x, drop->y - mo->y), 12 * FRACUNIT, 64);
}

// A kart that lands splashes by its fall speed; the floor contact that only touches the floor does not.
TEST_F(TerrainEffects, AKartLandingSplashesByItsFallSpeed)
{
	mobj_t *mo = kart->mo;
	mo->terrain = Named("Water");
	mo->momz = -40 * FRACUNIT;
	// This call must make no splash and must also leave the fall speed alone, since the next call
	// needs the full 40 units.
	P_PlayerHitFloor(kart, false, 0, 0);
	EXPECT_TRUE(Particles().empty());
	P_PlayerHitFloor(kart, true, 0, 0);
	const std::vector<mobj_t *> made = Particles();
	ASSERT_EQ(made.size(), 1u);
	EXPECT_EQ(made[0]->momz, 10 * FRACUNIT / 16) << "a quarter of the 40 units of fall, over sixteen";
}

TEST_F(TerrainEffects, EightSplashParticlesSpreadEvenly)
{
	mobj_t *mo = kart->mo;
	mo->terrain = Named("Deep");
	K_SpawnSplashForMobj(mo, 0);
	const std::vector<mobj_t *> made = Particles();
	ASSERT_EQ(made.size(), 8u);
	for (std::size_t i = 0; i < made.size(); i++)
	{
		// The step is 536870911, one raw unit short of 45 degrees, so the expected angles are
		// built from the same division and not from ANGLE_45.
		EXPECT_EQ(made[i]->angle, static_cast<binangle_t>(i * (0xFFFFFFFFu / 8))) << i;
		EXPECT_EQ(made[i]->scale, mo->scale / 2) << i;
		// A slow landing still splashes at the object's own scale.
		EXPECT_NEAR(FixedHypot(made[i]->momx, made[i]->momy), mo->scale, 64) << i;
	}
}

TEST_F(TerrainEffects, NoSplashWithoutTerrainOrItsFlag)
{
	mobj_t *walker = Walker("Deep");
	// Three ways to get no splash follow: a splashing terrain without the flag, a terrain that
	// defines none, and no terrain at all. One check at the end covers them together.
	walker->flags &= ~MF_APPLYTERRAIN;
	K_SpawnSplashForMobj(walker, 40 * FRACUNIT);
	kart->mo->terrain = Named("Plain");
	K_SpawnSplashForMobj(kart->mo, 40 * FRACUNIT);
	kart->mo->terrain = nullptr;
	K_SpawnSplashForMobj(kart->mo, 40 * FRACUNIT);
	EXPECT_TRUE(Particles().empty());
}

TEST_F(TerrainEffects, FootstepsOfFrequencyTwoFallOnEvenBeatsAndSwapSides)
{
	mobj_t *mo = Walker("Path");
	mo->momx = 10 * FRACUNIT;
	const footstepdef_t *step = K_GetFootstepByName("Step");
	std::vector<binangle_t> sides;
	for (uint32_t timer = 0; timer < 10; timer++)
	{
		const std::size_t before = Particles().size();
		K_SpawnFootstepParticle(mo, step, timer);
		const std::vector<mobj_t *> made = Particles();
		// The comparison adds 1 on even timers and 0 on odd ones. Earlier particles stay alive, so
		// the count is taken against the one from before the call.
		ASSERT_EQ(made.size(), before + (timer % 2 == 0)) << "timer " << timer;
		if (made.size() > before)
			sides.push_back(AngleFrom(mo, made.back()) - mo->angle);
	}
	ASSERT_EQ(sides.size(), 5u);
	const binangle_t left = ANGLE_225, right = ANGLE_135;
	// The side changes after every second step: timers 0 and 2 fall left, 4 and 6 right, and 8
	// left again.
	const binangle_t expected[] = {left, left, right, right, left};
	for (std::size_t i = 0; i < sides.size(); i++)
		EXPECT_LT(AngleDelta(sides[i], expected[i]), ANG1) << "step " << i;
	// The walker moves along positive x, which is angle 0.
	for (mobj_t *made : Particles())
		EXPECT_EQ(made->angle, 0u) << "facing the way the object moves";
}

TEST_F(TerrainEffects, ASlowedZudaLeavesTheDefaultOffroadSteps)
{
	mobj_t *mo = kart->mo;
	// Plain has no footstep of its own, so a particle here can come only from the default offroad
	// one.
	mo->terrain = Named("Plain");
	Roll(10 * FRACUNIT);
	K_HandleFootstepParticles(mo);
	EXPECT_TRUE(Particles().empty()) << "full boost power";
	// Half boost power is what marks the kart as slowed. Mud has a frequency of 1, so a single
	// call is enough on any beat.
	kart->boostpower = FRACUNIT / 2;
	K_HandleFootstepParticles(mo);
	EXPECT_EQ(Particles().size(), 1u);
	mobj_t *walker = Walker("Plain");
	walker->momx = 10 * FRACUNIT;
	K_HandleFootstepParticles(walker);
	EXPECT_EQ(Particles().size(), 1u) << "only a zuda leaves offroad steps";
}

TEST_F(TerrainEffects, TheOverlayFollowsItsCarrier)
{
	mobj_t *mo = Walker("Field");
	P_SetMobjState(mo, kCarrier);
	K_UpdateTerrainOverlay(mo);
	mobj_t *overlay = mo->terrainoverlay;
	ASSERT_FALSE(P_MobjWasRemoved(overlay));
	EXPECT_EQ(overlay->type, MT_OVERLAY);
	EXPECT_EQ(overlay->target, mo);
	EXPECT_EQ(overlay->state, &states[kStill]);
	EXPECT_EQ(overlay->extravalue1, 0);
	// This value is 0 for the still state and 1 for the moving one, as the second update shows.
	EXPECT_EQ(overlay->spriteyoffset, -6 * FRACUNIT);
	// Color and scale come from the Grass definition, the scale of 0.75 being kept in movefactor;
	// the offset above is its terrain's floorClip of 6, downwards.
	EXPECT_EQ(overlay->color, 9);
	EXPECT_EQ(overlay->movefactor, 3 * FRACUNIT / 4);

	// Moving at 60 units a tic doubles the carrier's animation speed.
	mo->momx = 60 * FRACUNIT;
	// Put back to the full 8 so that the halving to 4 can be read off exactly.
	mo->tics = 8;
	K_UpdateTerrainOverlay(mo);
	EXPECT_EQ(mo->terrainoverlay, overlay) << "the same overlay";
	EXPECT_EQ(overlay->state, &states[kMoving]);
	EXPECT_EQ(overlay->extravalue1, 1);
	EXPECT_EQ(mo->tics, 4);

	mo->terrain = Named("Plain");
	K_UpdateTerrainOverlay(mo);
	// The local pointer still names the old overlay, since the carrier's own reference has been
	// cleared by now.
	EXPECT_TRUE(P_MobjWasRemoved(overlay)) << "off the terrain";
	EXPECT_EQ(mo->terrainoverlay, nullptr);
}

TEST_F(TerrainEffects, AnOverlayWithoutAStateGoes)
{
	mobj_t *mo = Walker("Puddle");
	mo->momx = 10 * FRACUNIT;
	K_UpdateTerrainOverlay(mo);
	mobj_t *overlay = mo->terrainoverlay;
	ASSERT_FALSE(P_MobjWasRemoved(overlay));
	// Puddle's overlay has a moving state only, so stopping leaves nothing to show and the overlay
	// is removed.
	mo->momx = 0;
	K_UpdateTerrainOverlay(mo);
	EXPECT_TRUE(P_MobjWasRemoved(overlay)) << "no still state";
	mobj_t *plain = Walker("Field");
	// Field has an overlay with both states, so the missing flag alone keeps it from appearing.
	plain->flags &= ~MF_APPLYTERRAIN;
	K_UpdateTerrainOverlay(plain);
	EXPECT_EQ(plain->terrainoverlay, nullptr) << "an object that takes no terrain";
}

} // namespace

} // namespace unity_kart_k_zuda_splash_test
