// Hazards: the rolling ball spawner sends a ball every few seconds; a ball
// starts rolling when it lands, gathers speed going down and shakes the screen
// only after a hard fall; the fuel emitter launches spinning canisters whose
// touch sets off a swelling blast.
#include <gtest/gtest.h>

#include <deque>

#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_hazards_test
{

class CourseHazards : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}
	mobj_t *Spawned(mobjtype_t type, int x, int z = 0)
	{
		return InMap([&] { return P_SpawnMobj(x * U, 64 * U, z * U, type); });
	}
	static void Run(void (*think)(mobj_t *), mobj_t *mo, int tics = 1)
	{
		for (int i = 0; i < tics; i++)
			InMap([&] { think(mo); });
	}

	std::deque<mapthing_t> things_;
};

// The spawner sends its first ball at once, at six times the map's scale and facing its way, then one every 105 to
// 175 tics.
TEST_F(CourseHazards, TheSpawnerSendsABallEveryFewSeconds)
{
	mobj_t *spawner = Spawned(MT_LSZ_BLZBALLSPAWNER, 100, 64);
	spawner->angle = ANGLE_90;
	Run(Obj_BlzBallSpawnerThink, spawner);
	ASSERT_EQ(OfType(MT_LSZ_BLZBALL).size(), 1u);
	mobj_t *ball = OfType(MT_LSZ_BLZBALL)[0];
	EXPECT_EQ(ball->scale, 6 * mapobjectscale);
	EXPECT_EQ(ball->angle, ANGLE_90);
	EXPECT_GE(spawner->extravalue1, 104);
	EXPECT_LE(spawner->extravalue1, 174);
	Run(Obj_BlzBallSpawnerThink, spawner, spawner->extravalue1);
	EXPECT_EQ(OfType(MT_LSZ_BLZBALL).size(), 1u);
	Run(Obj_BlzBallSpawnerThink, spawner);
	EXPECT_EQ(OfType(MT_LSZ_BLZBALL).size(), 2u);
}

// A landing faster than 10 units a tic bounces the ball, throws sixteen puffs and plays its thud; a soft one does
// neither. Once down the ball rolls along its facing at 24 units a tic, faster after it went down a step.
TEST_F(CourseHazards, ABallRollsWhenItLandsAndShakesTheGroundAfterAHardFall)
{
	struct row
	{
		const char *name;
		int32_t fall; // the last tic's vertical speed, units
		bool hard;
	};
	const row rows[] = {{"soft", -8, false}, {"hard", -20, true}};
	for (const row &r : rows)
	{
		for (mobj_t *dust : OfType(MT_DRIFTDUST))
			P_RemoveMobj(dust);
		const int thuds = Played(sfx_v3u59);
		mobj_t *ball = Spawned(MT_LSZ_BLZBALL, 200);
		ball->threshold = r.fall * U;
		ball->eflags |= MFE_JUSTHITFLOOR;
		Run(Obj_BlzBallThink, ball);
		EXPECT_EQ(Played(sfx_v3u59) - thuds, r.hard ? 1 : 0) << r.name;
		EXPECT_EQ(OfType(MT_DRIFTDUST).size(), r.hard ? 16u : 0u) << r.name;
		EXPECT_EQ(ball->momz, r.hard ? -(r.fall * U / 8) : 0) << r.name;
		EXPECT_EQ(ball->extravalue1, 1) << r.name << ": rolling once down";
		EXPECT_EQ(ball->cusval, 24 * mapobjectscale) << r.name;
		P_RemoveMobj(ball);
	}
	mobj_t *ball = Spawned(MT_LSZ_BLZBALL, 200);
	Run(Obj_BlzBallThink, ball);
	Run(Obj_BlzBallThink, ball);
	EXPECT_EQ(ball->momx, 24 * mapobjectscale) << "rolling east";
	ball->movedir = ball->z + 32 * U; // it went 32 units down since the last tic
	Run(Obj_BlzBallThink, ball);
	EXPECT_EQ(ball->cusval, 26 * mapobjectscale) << "a sixteenth of the drop more";
}

// An emitter whose delay is 0 launches at once: a canister rising 8 units a tic with six wheel pieces and two icons
// round it, then one every period; a canister that stopped goes with its pieces.
TEST_F(CourseHazards, TheEmitterLaunchesCanistersWithTheirPieces)
{
	struct row
	{
		int32_t delay;
		int firstlaunch; // tics until the first canister
	};
	const row rows[] = {{0, 1}, {5, 6}};
	for (const row &r : rows)
	{
		for (mobj_t *old : OfType(MT_BETA_PARTICLE_PHYSICAL))
			P_RemoveMobj(old);
		mobj_t *emitter = Spawned(MT_BETA_EMITTER, 200, 32);
		mapthing_t &thing = things_.emplace_back();
		thing.args[0] = 20;
		thing.args[1] = r.delay;
		emitter->spawnpoint = &thing;
		Obj_FuelCanisterEmitterInit(emitter);
		Run(Obj_FuelCanisterEmitterThink, emitter, r.firstlaunch - 1);
		EXPECT_TRUE(OfType(MT_BETA_PARTICLE_PHYSICAL).empty()) << r.delay;
		Run(Obj_FuelCanisterEmitterThink, emitter);
		ASSERT_EQ(OfType(MT_BETA_PARTICLE_PHYSICAL).size(), 1u) << r.delay;
		Run(Obj_FuelCanisterEmitterThink, emitter, 20);
		EXPECT_EQ(OfType(MT_BETA_PARTICLE_PHYSICAL).size(), 1u) << r.delay;
		Run(Obj_FuelCanisterEmitterThink, emitter);
		EXPECT_EQ(OfType(MT_BETA_PARTICLE_PHYSICAL).size(), 2u) << r.delay << ": one every period";
		P_RemoveMobj(emitter);
	}
	mobj_t *canister = OfType(MT_BETA_PARTICLE_PHYSICAL)[0];
	EXPECT_EQ(canister->momz, 8 * canister->scale);
	std::vector<mobj_t *> pieces;
	for (mobj_t *piece : OfType(MT_BETA_PARTICLE_VISUAL))
		if (piece->target == canister)
			pieces.push_back(piece);
	ASSERT_EQ(pieces.size(), 8u);
	Run(Obj_FuelCanisterVisualThink, pieces[0]);
	EXPECT_NEAR(R_PointToDist2(canister->x, canister->y, pieces[0]->x, pieces[0]->y), 8 * canister->scale,
		canister->scale / 128);
	EXPECT_TRUE(InMap([&] { return Obj_FuelCanisterThink(canister); }));
	EXPECT_EQ(canister->angle, 95443720u) << "turning while it moves";
	canister->momz = 0;
	EXPECT_FALSE(InMap([&] { return Obj_FuelCanisterThink(canister); }));
	Run(Obj_FuelCanisterVisualThink, pieces[0]);
	EXPECT_TRUE(P_MobjWasRemoved(pieces[0])) << "its canister is gone";
}

// A kart touching a canister sets off a blast centred on it that swells from nothing to eight times the map's scale
// over its 107 tics; a kart the blast cannot hurt is held in hit-lag for what is left of it.
TEST_F(CourseHazards, ATouchedCanisterSetsOffASwellingBlast)
{
	player_t *kart = AddPlayer(0, 200, 64);
	mobj_t *canister = Spawned(MT_BETA_PARTICLE_PHYSICAL, 200, 16);
	InMap([&] { Obj_FuelCanisterTouch(canister, kart->mo); });
	ASSERT_EQ(OfType(MT_BETA_PARTICLE_EXPLOSION).size(), 1u);
	EXPECT_EQ(Played(sfx_lcfuel), 1);
	mobj_t *blast = OfType(MT_BETA_PARTICLE_EXPLOSION)[0];
	EXPECT_EQ(blast->tics, 107);
	EXPECT_EQ(blast->target, kart->mo);
	const fixed16_t centre = kart->mo->z + kart->mo->height / 2;
	EXPECT_EQ(blast->z + blast->height / 2, centre);
	InMap([&] { return Obj_FuelCanisterExplosionThink(blast); });
	EXPECT_LE(blast->scale, 2) << "nothing at first";
	blast->tics = 2;
	InMap([&] { return Obj_FuelCanisterExplosionThink(blast); });
	EXPECT_EQ(blast->scale, 8 * mapobjectscale) << "full at the end";
	EXPECT_NEAR(blast->z + blast->height / 2, centre, 1) << "its centre stays";

	blast->tics = 50;
	kart->flashing = 10; // the blast cannot hurt it now
	kart->mo->hitlag = 3;
	InMap([&] { Obj_FuelCanisterExplosionTouch(blast, kart->mo); });
	EXPECT_EQ(kart->mo->hitlag, 48);
}

} // namespace unity_objects_k_obj_hazards_test
