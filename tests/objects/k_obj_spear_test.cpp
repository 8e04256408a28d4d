// The thrusting spear: its pieces, and its cycle of waiting retracted,
// shaking, stabbing out and withdrawing, the pieces moving with it.
#include <gtest/gtest.h>

#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"

namespace unity_objects_k_obj_spear_test
{

class Spears : public BehaviourTest
{
protected:
	// A spear on the wall at x = 0 of the first room, pointing east.
	static mobj_t *Spear(int32_t delayed = 0)
	{
		mobj_t *spear = P_SpawnMobj(0, 64 * U, 16 * U, MT_SPEAR);
		spear->args[0] = delayed;
		InMap([&] { Obj_SpearInit(spear); });
		return spear;
	}
	static std::vector<mobj_t *> Chain(mobj_t *spear) { return behave::ChainLinks(spear->hnext, &mobj_t::hnext); }
	static void Tic(mobj_t *spear)
	{
		yrvo::test::AtLevelTime(leveltime + 1);
		InMap([&] { Obj_SpearThink(spear); });
	}
};

// The wall plate stays at the wall; the spear steps out by its radius with its back hilt, front hilt and tip behind
// it (the hilts drawn along its facing at its scale), each belonging to the spear.
TEST_F(Spears, SetUpBuildsTheWallPlateHiltsAndTip)
{
	mobj_t *spear = Spear();
	ASSERT_NE(spear->tracer, nullptr);
	EXPECT_EQ(StateOf(spear->tracer), S_SPEAR_WALL);
	EXPECT_EQ(spear->tracer->x, 0);
	EXPECT_EQ(spear->x, spear->radius);
	const std::vector<mobj_t *> chain = Chain(spear);
	ASSERT_EQ(chain.size(), 3u);
	const int32_t states_[] = {S_SPEAR_HILT_BACK, S_SPEAR_HILT_FRONT, S_SPEAR_TIP};
	const fixed16_t offsets[] = {26 * U, 34 * U, 0};
	for (int i = 0; i < 3; i++)
	{
		EXPECT_EQ(StateOf(chain[i]), states_[i]) << i;
		EXPECT_EQ(chain[i]->punt_ref, spear) << i;
		EXPECT_EQ(chain[i]->sprxoff, FixedMul(offsets[i], spear->scale)) << i;
		EXPECT_EQ(chain[i]->x, spear->x) << i;
	}
	EXPECT_EQ(chain[2]->tracer, chain[1]) << "the tip follows the front hilt";
	EXPECT_EQ(chain[2]->angle, spear->angle);
	EXPECT_EQ(chain[0]->angle, spear->angle - ANGLE_90);
}

// Retracted for 35 tics (87 for a delayed spear's first wait), shaking for 17, stabbing out 16 units a tic for 17,
// withdrawing 4 a tic for 35, then retracted again; the tip moves with the body, the wall plate stays.
TEST_F(Spears, TheCycleRetractsShakesStabsAndWithdraws)
{
	for (const int32_t delayed : {0, 1})
	{
		mobj_t *spear = Spear(delayed);
		const fixed16_t out = spear->x;
		const auto units = [&](int n) { return FixedMul(n * U, spear->scale); };
		mobj_t *tip = Chain(spear)[2];
		const int32_t first = delayed ? 87 : 35;
		for (int tic = 0; tic < first; tic++)
		{
			Tic(spear);
			ASSERT_EQ(spear->x, out - units(96)) << tic;
			ASSERT_EQ(spear->extravalue1, tic + 1 < first ? 0 : 1) << tic;
		}
		std::vector<fixed16_t> shake;
		for (int tic = 0; tic < 17; tic++)
		{
			Tic(spear);
			shake.push_back(spear->x - out);
		}
		EXPECT_EQ(std::count(shake.begin(), shake.end(), -units(92)), 9 - static_cast<int>(leveltime & 1))
			<< "it shakes on even tics";
		EXPECT_EQ(std::count(shake.begin(), shake.end(), -units(96)), 8 + static_cast<int>(leveltime & 1));
		EXPECT_EQ(spear->extravalue1, 2);
		for (int tic = 0; tic < 17; tic++)
			Tic(spear);
		EXPECT_EQ(spear->x, out) << "fully out, never past it";
		EXPECT_EQ(spear->extravalue1, 3);
		Tic(spear);
		EXPECT_EQ(spear->x, out - units(4));
		for (int tic = 1; tic < 35; tic++)
			Tic(spear);
		EXPECT_EQ(spear->x, out - units(96));
		EXPECT_EQ(spear->extravalue1, 0);
		EXPECT_EQ(spear->extravalue2, 35);
		EXPECT_EQ(tip->x, spear->x);
		EXPECT_EQ(spear->tracer->x, 0);
	}
}

} // namespace unity_objects_k_obj_spear_test
