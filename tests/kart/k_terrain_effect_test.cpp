// The ground's terrain applied to a zuda each tic: speed bonus, damage,
// sneaker and trick panels, speed pads, springs and bumpy ground.
#include <gtest/gtest.h>

#include <string>

#include "core/calltrace.h"
#include "kart/k_terrain.h"
#include "info/info.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "support/damage_seen.h"
#include "world/p_slopes.h"
#include "world/r_defs.h"
#include "zuda_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_terrain_effect_test
{

namespace
{

// Runs terrain effects on the fixture's kart. StandOn defines a terrain from text and puts the
// kart on it, Apply runs one tic, and the tests then read momentum, timers and boosts from the
// kart.
class TerrainEffect : public ZudaTest
{
protected:
	// The kart stands on the one terrain the text defines.
	void StandOn(const std::string &text)
	{
		// The new definition is the last one, so it is found by index. The text has to use a name
		// not defined before, as a known name edits its old record in place; hence Spring and
		// Spring2 in one test.
		K_TERRAINLumpParser(text.c_str(), text.size());
		kart->mo->terrain = K_GetTerrainByIndex(K_GetNumTerrainDefs() - 1);
		ASSERT_NE(kart->mo->terrain, nullptr) << text;
	}
	// One tic of the terrain; the launch flag of the tic is cleared after it.
	void Apply()
	{
		const terraindef_t *terrain = kart->mo->terrain;
		K_ProcessTerrainEffect(kart->mo);
		// Left set, this flag would mark the kart as already launched, and the next Apply would
		// skip the panels and springs.
		kart->mo->eflags &= ~MFE_SPRUNG;
		kart->mo->terrain = const_cast<terraindef_t *>(terrain);
	}
	size_t Count(mobjtype_t type) const
	{
		size_t n = 0;
		// The list is a ring that ends at its own head. Removed objects can still be linked in it,
		// so they are skipped.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			n += !P_MobjWasRemoved(reinterpret_cast<mobj_t *>(th)) && reinterpret_cast<mobj_t *>(th)->type == type;
		return n;
	}
};

TEST_F(TerrainEffect, TheGroundGivesItsSpeedBonusAndDamage)
{
	StandOn("terrain Fast { speedIncrease 2.5 damageType 3 }");
	const yrvo::test::DamageSeen seen(kart);
	Apply();
	EXPECT_EQ(kart->outrun, 5 * U / 2);
	EXPECT_EQ(seen.Kind(), DMG_TUMBLE);

	StandOn("terrain Plain {}");
	Apply();
	EXPECT_EQ(kart->outrun, 0) << "plain ground takes the bonus away";
}

TEST_F(TerrainEffect, ASneakerPanelStacksOnlyOnEntry)
{
	StandOn("terrain Panel { sneakerPanel true }");
	Apply();
	EXPECT_EQ(kart->floorboost, 3);
	EXPECT_EQ(kart->numsneakers, 1);
	EXPECT_EQ(kart->sneakertimer, 46);
	Apply();
	// The boost goes to 3 on entry and is held at 2 while the kart stays. A value above 0 on the
	// next tic is what tells staying from entering.
	EXPECT_EQ(kart->floorboost, 2);
	EXPECT_EQ(kart->numsneakers, 1) << "standing on it keeps the boost without stacking";
}

TEST_F(TerrainEffect, ATrickPanelLaunchesAndThrowsForward)
{
	StandOn("terrain Trick { trickPanel 2 }");
	kart->mo->angle = ANGLE_90;
	Apply();
	EXPECT_EQ(kart->mo->momz, 32 * U) << "16 x 2";
	EXPECT_EQ(kart->trickpanel, 1);
	// The forward throw shrinks as the launch grows: 48 - 24 = 24, along the kart's angle, which
	// is north here.
	EXPECT_EQ(kart->mo->momy, 24 * U) << "standing: 48 - 24 x its scale";
	EXPECT_EQ(kart->mo->momx, 0);

	// Already launched this tic: nothing more.
	kart->mo->momz = 0;
	kart->mo->eflags |= MFE_SPRUNG;
	K_ProcessTerrainEffect(kart->mo);
	EXPECT_EQ(kart->mo->momz, 0);
}

TEST_F(TerrainEffect, ASpeedPadBoostsOncePerEntry)
{
	StandOn("terrain Pad { speedPad 40 speedPadAngle 90 }");
	Apply();
	// Standing facing east: deflected half-way to the pad's north.
	const fixed16_t along = FixedMul(40 * U, finecosine[ANGLE_45 >> ANGLETOFINESHIFT]);
	EXPECT_EQ(kart->mo->momx, along);
	EXPECT_EQ(kart->mo->momy, FixedMul(40 * U, finesine[ANGLE_45 >> ANGLETOFINESHIFT]));
	EXPECT_EQ(kart->floorboost, 2);
	EXPECT_EQ(kart->dashpadcooldown, 11);

	kart->mo->momx = kart->mo->momy = 0;
	Apply();
	EXPECT_EQ(kart->mo->momx, 0) << "still on the pad: no second boost";
	EXPECT_EQ(kart->floorboost, 2);

	// The pad looks at floorboost, not at the kart's position, so clearing it stands for leaving.
	kart->floorboost = 0; // left it and came back
	Apply();
	EXPECT_EQ(kart->mo->momx, along);
}

TEST_F(TerrainEffect, SpringsThrowUpOnFlatGroundAndOffASlope)
{
	StandOn("terrain Spring { springStrength 1 }"); // a power: 25.0
	Apply();
	EXPECT_EQ(kart->mo->momz, 25 * U);
	EXPECT_EQ(kart->mo->momx, 0);

	// A floor rising 45 degrees: the spring splits along its incline.
	pslope_t slope{};
	slope.zangle = ANGLE_315;
	slope.xydirection = 0;
	sector_t *sector = kart->mo->subsector->sector;
	pslope_t *flat = sector->f_slope;
	// The sector borrows a slope that lives on this test's stack, so the flat one is put back
	// before the test ends.
	sector->f_slope = &slope;
	StandOn("terrain Spring2 { springStrength 1 }");
	kart->mo->momz = 0;
	Apply();
	sector->f_slope = flat;
	const int32_t fine = ANGLE_315 >> ANGLETOFINESHIFT;
	EXPECT_EQ(kart->mo->momz, FixedMul(25 * U, finecosine[fine]));
	// The sine of 315 degrees is negative, so the minus sign makes the throw positive, towards
	// xydirection 0.
	EXPECT_EQ(kart->mo->momx, FixedMul(25 * U, -finesine[fine])) << "thrown along the slope's direction";
}

TEST_F(TerrainEffect, BumpyGroundJoltsAMovingKartWithOneSpark)
{
	StandOn("terrain Bumps { bumpy true }");
	Apply();
	EXPECT_EQ(kart->stairjank, 0) << "standing still";

	kart->speed = 10 * U;
	Apply();
	EXPECT_EQ(kart->stairjank, 17);
	EXPECT_EQ(Count(MT_JANKSPARK), 1u);
	// A jolt still running is renewed to 17, but it brings no second spark.
	kart->stairjank = 5;
	Apply();
	EXPECT_EQ(kart->stairjank, 17);
	EXPECT_EQ(Count(MT_JANKSPARK), 1u) << "a spark only after the last jolt wore off";
}

TEST_F(TerrainEffect, NoTerrainOrNoPlayerDoesNothing)
{
	kart->outrun = 3 * U;
	kart->mo->terrain = nullptr;
	K_ProcessTerrainEffect(kart->mo);
	// Without a terrain the old bonus stays, while plain terrain clears it.
	EXPECT_EQ(kart->outrun, 3 * U);
	K_ProcessTerrainEffect(nullptr);
}

} // namespace

} // namespace unity_kart_k_terrain_effect_test
