// Versus arenas round a centre at the origin of the first room: the centre's
// set-up from its map thing, the lookup by index, predictions round the ring
// (purely circular, and snapped along the edge) and random points on it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/versus/vs_arena.h"
#include "playsim/behave_fixture.h"
#include "world/p_setup.h"
#include "world/r_geometry.h"

namespace unity_objects_versus_vs_arena_test
{

class Arena : public BehaviourTest
{
protected:
	void TearDown() override
	{
		mapthings = nullptr;
		nummapthings = 0;
		BehaviourTest::TearDown();
	}
	// An arena centre at (64, 64) of the index and radii, as the map's set-up makes it; null when refused.
	mobj_t *Center(int32_t index, int32_t a, int32_t b)
	{
		mapthing_t &mt = things_[count_++];
		mt = {};
		mt.type = static_cast<uint16_t>(mobjinfo[MT_BOSSARENACENTER].doomednum);
		mt.args[0] = index;
		mt.args[1] = a;
		mt.args[2] = b;
		mapthings = things_;
		nummapthings = count_;
		mobj_t *center = P_SpawnMobj(64 * U, 64 * U, 0, MT_BOSSARENACENTER);
		if (!VS_ArenaCenterInit(center, &mt))
		{
			P_RemoveMobj(center);
			return nullptr;
		}
		mt.mobj = center;
		return center;
	}
	static double Radius(const mobj_t *center, const vs_point_t &p)
	{
		return std::hypot(static_cast<double>(p.x - center->x), static_cast<double>(p.y - center->y)) / U;
	}
	static double Degrees(const mobj_t *center, const vs_point_t &p)
	{
		return static_cast<double>(R_PointToAngle2(center->x, center->y, p.x, p.y)) / 4294967296.0 * 360.0;
	}

	mapthing_t things_[4]{};
	std::size_t count_ = 0;
};

// A centre takes its smaller radius as the inner one; one with no radius is refused with the error and cannot be
// found. An index nobody has is told.
TEST_F(Arena, CentresAreSetUpAndFoundByIndex)
{
	mobj_t *center = Center(2, 300, 100);
	ASSERT_NE(center, nullptr);
	EXPECT_EQ(center->extravalue1, 100 * U);
	EXPECT_EQ(center->extravalue2, 300 * U);
	std::string told = yrvo::test::Captured([&] { EXPECT_EQ(Center(3, 0, 0), nullptr); });
	EXPECT_NE(told.find("Versus arena of index 3 has no max radius."), std::string::npos) << told;
	EXPECT_EQ(VS_GetArena(2), center);
	told = yrvo::test::Captured([&] { EXPECT_EQ(VS_GetArena(3), nullptr); });
	EXPECT_NE(told.find("No Versus arena of index 3 found."), std::string::npos) << told;
}

// Without a radial factor a mover 200 units east going north 100 units stays 200 units out and turns half a radian
// round the centre; with snap, a move out through the ring's edge runs along it at the outer radius.
TEST_F(Arena, PredictionsBendRoundTheCentre)
{
	mobj_t *center = Center(1, 100, 300);
	mobj_t *mover = Make(MT_FIRSTFREESLOT, 264);
	const std::optional<vs_point_t> circular = VS_PredictAroundArena(center, mover, 100 * U, ANGLE_90, 0, false, 0);
	ASSERT_TRUE(circular.has_value());
	EXPECT_NEAR(Radius(center, *circular), 200.0, 0.05);
	EXPECT_NEAR(Degrees(center, *circular), 28.6479, 0.1);

	P_SetOrigin(mover, 344 * U, 64 * U, 0); // 280 units out
	const std::optional<vs_point_t> outward = VS_PredictAroundArena(center, mover, 100 * U, 0, 0, false, FRACUNIT);
	ASSERT_TRUE(outward.has_value());
	EXPECT_NEAR(Radius(center, *outward), 300.0, 0.05) << "held inside the ring";
	EXPECT_NEAR(Degrees(center, *outward), 0.0, 0.05);
	const std::optional<vs_point_t> snapped = VS_PredictAroundArena(center, mover, 100 * U, 0, 0, true, FRACUNIT);
	ASSERT_TRUE(snapped.has_value());
	EXPECT_NEAR(Radius(center, *snapped), 300.0, 0.05);
	EXPECT_NEAR(Degrees(center, *snapped), 100.0 / 290.0 * 180.0 / M_PI, 0.05) << "along the edge";

	const std::string told = yrvo::test::Captured([&] {
		EXPECT_FALSE(VS_PredictAroundArena(nullptr, mover, U, 0, 0, false, 0).has_value());
		EXPECT_FALSE(VS_PredictAroundArena(center, nullptr, U, 0, 0, false, 0).has_value());
	});
	EXPECT_NE(told.find("No Versus arena provided."), std::string::npos) << told;
	EXPECT_NE(told.find("No moving object provided."), std::string::npos) << told;
}

// Random points lie on the ring inside the margin, the same on two machines with one seed.
TEST_F(Arena, RandomPointsLieOnTheRing)
{
	mobj_t *center = Center(1, 100, 300);
	P_SetRandSeed(22, 12345);
	std::vector<vs_point_t> first;
	for (int i = 0; i < 200; i++)
	{
		const std::optional<vs_point_t> p = VS_RandomPointOnArena(center, 20 * U);
		ASSERT_TRUE(p.has_value());
		EXPECT_GE(Radius(center, *p), 119.9);
		EXPECT_LE(Radius(center, *p), 280.1);
		first.push_back(*p);
	}
	P_SetRandSeed(22, 12345);
	for (const vs_point_t &p : first)
	{
		const vs_point_t again = *VS_RandomPointOnArena(center, 20 * U);
		EXPECT_EQ(again.x, p.x);
		EXPECT_EQ(again.y, p.y);
	}
	EXPECT_FALSE(VS_RandomPointOnArena(nullptr, 0).has_value());
}

} // namespace unity_objects_versus_vs_arena_test
