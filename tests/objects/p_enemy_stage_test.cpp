// The sealed-star scenery actions and the versus blob's: the candle with its flame and six sides, the hologram's
// random translucency (up to level 10), the chain spawner shattering into two pieces, and the blob's repeat.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "render/r_things.h"
#include "world/r_geometry.h"

namespace unity_objects_p_enemy_stage_test
{

class StageActions : public BehaviourTest
{
protected:
	static void Run(void (*action)(mobj_t *), mobj_t *mo, int32_t v1 = 0, int32_t v2 = 0)
	{
		var1 = v1;
		var2 = v2;
		InMap([&] { action(mo); });
	}
};

// A candle builds itself as it spawns: a flame 1024 units up as its tracer and six sides at 96 x scale + 3.5 units
// round it, facing along.
TEST_F(StageActions, TheCandleIsBuiltWithItsFlameAndSixSides)
{
	mobj_t *candle = Make(MT_SSCANDLE, 300);
	ASSERT_FALSE(behave::Gone(candle->tracer));
	EXPECT_EQ(candle->tracer->type, MT_SSCANDLE_FLAME);
	EXPECT_EQ(candle->tracer->z, candle->z + 1024 * U);
	const std::vector<mobj_t *> sides = OfType(MT_SSCANDLE_SIDE);
	ASSERT_EQ(sides.size(), 6u);
	const fixed16_t radius = 96 * U + 7 * U / 2;
	for (const mobj_t *side : sides)
	{
		EXPECT_NEAR(R_PointToDist2(candle->x, candle->y, side->x, side->y), radius, U / 16);
		const binangle_t at = R_PointToAngle2(candle->x, candle->y, side->x, side->y);
		EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(side->angle - at - ANGLE_90)), 0.0, 1e6);
	}
}

// The translucency bits take a level from 0 to 10 (past the usual 90 %); the other bits of the frame stay.
TEST_F(StageActions, AHologramFlickersThroughElevenLevels)
{
	mobj_t *hologram = Make(MT_SS_HOLOGRAM, 300);
	std::set<uint32_t> levels;
	for (int32_t i = 0; i < 400; i++)
	{
		hologram->frame = 3 | FF_TRANSMASK;
		Run(A_HologramRandomTranslucency, hologram);
		EXPECT_EQ(hologram->frame & FF_FRAMEMASK, 3u);
		levels.insert((hologram->frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
	}
	EXPECT_EQ(levels.size(), 11u);
	EXPECT_EQ(*levels.rbegin(), 10u);
}

// The spawner grows fourfold and throws two pieces opposite ways at 20 units, upward at 10, then goes next tic.
TEST_F(StageActions, AChainSpawnerShattersIntoTwoPieces)
{
	mobj_t *spawner = Make(MT_SSCANDLE, 300, 0, MF_NOGRAVITY);
	const fixed16_t scale = spawner->scale;
	Run(A_SSChainShatter, spawner);
	EXPECT_EQ(spawner->scale, 4 * scale);
	EXPECT_EQ(spawner->fuse, 1);
	const std::vector<mobj_t *> pieces = OfType(MT_SSCHAIN);
	ASSERT_EQ(pieces.size(), 2u);
	EXPECT_NEAR(FixedHypot(pieces[0]->momx, pieces[0]->momy), 20 * mapobjectscale, 64);
	EXPECT_NEAR(pieces[0]->momx, -pieces[1]->momx, 4);
	EXPECT_NEAR(pieces[0]->momy, -pieces[1]->momy, 4);
	EXPECT_EQ(pieces[0]->momz, 10 * mapobjectscale);
}

// A count of 3 repeats the blob's state twice, then goes on; no count, no repeat; the blob shows the sprite it keeps
// in movedir.
TEST_F(StageActions, TheBlobKeepsItsSpriteAndRepeatsItsLanding)
{
	Hold(S_OTHER);
	mobj_t *blob = Make(MT_BLENDEYE_BLUBBO, 300, 0, MF_NOGRAVITY);
	blob->movedir = SPR_RING;
	int32_t entered = 0;
	for (int32_t pass = 0; pass < 4; pass++)
	{
		P_SetMobjState(blob, S_STAY);
		Run(A_BlendEyeBlubboHack, blob, 3, S_OTHER);
		entered += blob->state == &states[S_OTHER];
	}
	EXPECT_EQ(entered, 3) << "two repeats, the third pass goes on, then a new count";
	P_SetMobjState(blob, S_STAY);
	Run(A_BlendEyeBlubboHack, blob, 0, S_OTHER);
	EXPECT_EQ(blob->state, &states[S_STAY]);
	EXPECT_EQ(blob->sprite, SPR_RING) << "the sprite the blob keeps";
}

// The candle bobs by a quarter of the sine of its phase, 3 degrees a tic, its flame 256 units above it; a chain piece
// spins 22.5 degrees a tic and goes once it rests on the ground.
TEST_F(StageActions, TheCandleBobsWithItsFlameAndChainPiecesGoOnceAtRest)
{
	mobj_t *candle = Make(MT_SSCANDLE, 300, 0, MF_NOGRAVITY);
	const fixed16_t z = candle->z;
	InMap([&] { Obj_SSCandleMobjThink(candle); });
	EXPECT_EQ(candle->extravalue1, 3);
	EXPECT_EQ(candle->z, z + finesine[(3 * ANG1) >> ANGLETOFINESHIFT] / 4);
	EXPECT_EQ(candle->tracer->z, candle->z + 256 * U);
	candle->extravalue1 = 358;
	InMap([&] { Obj_SSCandleMobjThink(candle); });
	EXPECT_EQ(candle->extravalue1, 1) << "the phase wraps at 360";

	mobj_t *piece = Make(MT_SSCHAIN, 500);
	piece->momx = 4 * U;
	InMap([&] { Obj_SSChainMobjThink(piece); });
	EXPECT_EQ(piece->angle, ANGLE_22h);
	EXPECT_FALSE(behave::Gone(piece)) << "still sliding";
	piece->momx = 0;
	InMap([&] { Obj_SSChainMobjThink(piece); });
	EXPECT_TRUE(behave::Gone(piece));
}

// A coin steps through its four frames and a goblet through eight, one step each interval; the goblet spins. A
// hologram fades one level a call up to 10, waits 24 tics there, and comes back down to 0.
TEST_F(StageActions, CoinsAndGobletsSpinAndHologramsFadeInAndOut)
{
	mobj_t *coin = Make(MT_SS_COIN, 300, 0, MF_NOGRAVITY);
	coin->extravalue1 = coin->extravalue2 = 3;
	coin->frame = 3;
	std::vector<uint32_t> frames;
	for (int32_t tic = 0; tic < 6; tic++)
	{
		Obj_SSCoinMobjThink(coin);
		frames.push_back(coin->frame & FF_FRAMEMASK);
	}
	EXPECT_EQ(frames, (std::vector<uint32_t>{3, 3, 0, 0, 0, 1}));
	mobj_t *goblet = Make(MT_SS_GOBLET, 400, 0, MF_NOGRAVITY);
	goblet->extravalue1 = goblet->extravalue2 = 1;
	goblet->frame = 7;
	goblet->movedir = static_cast<int32_t>(ANG1);
	Obj_SSGobletMobjThink(goblet);
	EXPECT_EQ(goblet->frame & FF_FRAMEMASK, 0u) << "eight frames";
	EXPECT_EQ(goblet->angle, ANG1);

	mobj_t *hologram = Make(MT_SS_HOLOGRAM, 500, 0, MF_NOGRAVITY);
	hologram->reactiontime = 3;
	hologram->frame &= ~FF_TRANSMASK;
	std::vector<int32_t> fuses;
	for (int32_t step = 0; step < 20; step++)
	{
		Obj_SSHologramMobjFuse(hologram);
		fuses.push_back(hologram->fuse);
	}
	const int32_t level = static_cast<int32_t>((hologram->frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
	EXPECT_EQ(fuses[9], 24) << "fully faded at level 10";
	EXPECT_EQ(fuses[8], 3);
	EXPECT_EQ(level, 0) << "back down after ten steps";
}

// The mace leaves an after-image of 9 tics on even tics only.
TEST_F(StageActions, TheMaceTrailsAfterImagesEveryOtherTic)
{
	mobj_t *mace = Make(MT_SLSTMACE, 300, 0, MF_NOGRAVITY);
	leveltime = 11;
	InMap([&] { Obj_SLSTMaceMobjThink(mace); });
	EXPECT_TRUE(OfType(MT_GHOST).empty());
	leveltime = 12;
	InMap([&] { Obj_SLSTMaceMobjThink(mace); });
	const std::vector<mobj_t *> ghosts = OfType(MT_GHOST);
	ASSERT_EQ(ghosts.size(), 1u);
	EXPECT_EQ(ghosts[0]->fuse, 9);
}

} // namespace unity_objects_p_enemy_stage_test
