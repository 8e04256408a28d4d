// The zuda wreck: left by a destroyed zuda, blown apart into its parts once it settles, burning afterwards, and spared
// a second blast during its protection; its parts land, squash and start their fuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "state/g_state.h"

namespace unity_objects_k_obj_wreck_test
{

class ZudaWreck : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		LoadRow(4);
		racer = AddPlayer(0, 64, 64);
		racer->kartweight = 7;
	}
	mobj_t *Wreck()
	{
		InMap([&] { Obj_SpawnDestroyedZuda(racer->mo); });
		const std::vector<mobj_t *> wrecks = OfType(MT_ZUDA_LEFTOVER);
		return wrecks.empty() ? nullptr : wrecks.back();
	}
	player_t *racer = nullptr;
};

// The wreck starts unseen and passing through things, with the zuda's colour and weight; the zuda is held in hit-lag
// that ramps up while the wreck settles, after which the wreck is solid again.
TEST_F(ZudaWreck, ADestroyedZudaLeavesAWreckThatSettles)
{
	mobj_t *wreck = Wreck();
	ASSERT_NE(wreck, nullptr);
	EXPECT_EQ(wreck->target, racer->mo);
	EXPECT_EQ(wreck->extravalue1, 7);
	EXPECT_EQ(wreck->color, racer->mo->color);
	EXPECT_EQ(wreck->state, &states[S_INVISIBLE]);
	EXPECT_TRUE(wreck->flags & MF_NOCLIPTHING);
	EXPECT_GT(wreck->momz, 0) << "launched upward";
	EXPECT_EQ(racer->mo->hitlag, 16);
	EXPECT_EQ(OfType(MT_ZAVIK).size(), 1u) << "an energy ball bursts on the zuda";
	for (int32_t tic = 0; tic < 70; tic++)
	{
		leveltime++;
		InMap([&] { Obj_DestroyedZudaThink(wreck); });
	}
	EXPECT_EQ(wreck->extravalue2, 0);
	EXPECT_FALSE(wreck->flags & (MF_NOCLIPTHING | MF_NOCLIP)) << "solid again once settled";
	EXPECT_EQ(racer->mo->hitlag, 2) << "the ramp ends at its low end";
}

// The first tic blows the unseen wreck apart: 36 parts, four explosions, a grown wreck that burns; a hit during the
// 20 protection tics is refused, and a second blast never comes.
TEST_F(ZudaWreck, TheWreckIsBlownApartOnceAndProtectedAfterwards)
{
	mobj_t *wreck = Wreck();
	const fixed16_t scale = wreck->scale;
	leveltime++;
	InMap([&] { Obj_DestroyedZudaThink(wreck); });
	EXPECT_EQ(OfType(MT_ZUDA_PARTICLE).size(), 36u);
	EXPECT_EQ(wreck->state, &states[S_ZUDA_LEFTOVER_NOTIRES]);
	EXPECT_EQ(wreck->health, 1);
	EXPECT_EQ(wreck->scale, 3 * scale / 2);
	EXPECT_EQ(wreck->threshold, 20);
	EXPECT_EQ(wreck->movecount, 700);
	EXPECT_EQ(racer->mo->state, &states[S_ZUDA_DEAD]);
	EXPECT_TRUE(InMap([&] { return Obj_DestroyZuda(wreck); })) << "protected: the hit is refused";
	for (int32_t tic = 0; tic < 20; tic++)
		InMap([&] { Obj_DestroyedZudaThink(wreck); });
	EXPECT_FALSE(InMap([&] { return Obj_DestroyZuda(wreck); })) << "blown apart already: the hit goes on";
	EXPECT_EQ(wreck->health, 1);
}

// A part's first landing starts its fuse; the heavy ones take hit-lag and squash; the parts show after 16 tics.
TEST_F(ZudaWreck, PartsLandSquashAndShow)
{
	mobj_t *wreck = Wreck();
	leveltime++;
	InMap([&] { Obj_DestroyedZudaThink(wreck); });
	const std::vector<mobj_t *> parts = OfType(MT_ZUDA_PARTICLE);
	ASSERT_FALSE(parts.empty());
	mobj_t *part = parts.front();
	EXPECT_TRUE(part->renderflags & RF_DONTDRAW);
	for (int32_t tic = 0; tic < 16; tic++)
		InMap([&] { Obj_DestroyedZudaParticleThink(part); });
	EXPECT_FALSE(part->renderflags & RF_DONTDRAW) << "shown at 16";
	part->fuse = 0;
	InMap([&] { Obj_DestroyedZudaParticleLanding(part); });
	EXPECT_EQ(part->fuse, 90);
	EXPECT_EQ(part->extravalue1, 1);
	std::size_t squashed = 0;
	for (mobj_t *p : parts)
	{
		p->fuse = 0;
		InMap([&] { Obj_DestroyedZudaParticleLanding(p); });
		squashed += p->spriteyscale == FRACUNIT / 2 && p->hitlag > 0;
	}
	EXPECT_EQ(squashed, 6u + 4u + 2u + 1u) << "bolts, panels, wheel bays and the corner squash";
}

} // namespace unity_objects_k_obj_wreck_test
