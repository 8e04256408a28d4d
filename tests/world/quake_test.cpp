/*
 * Tests camera shake from quakes through the global list g_quakes. P_StartQuake or
 * P_StartQuakeFromMobj puts a quake on the list, P_RunQuakes counts it down a tic and later
 * removes it, and P_DoQuakeOffset turns what is left into a view offset. Level time, the view
 * number, camera height and the screenshake setting also shape that offset, so the fixture fixes
 * the settings first and each test changes one influence at a time.
 */
#include <gtest/gtest.h>

#include "support/test_world.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "math/m_easing.h"
#include "math/m_vector.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

namespace unity_world_quake_test
{

namespace
{

// Far below the 768-unit cap set up by the fixture, so the cap stays out of the results until a
// test lowers the camera height.
constexpr fixed16_t kIntensity = 64 * FRACUNIT;

class Quakes : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// These settings are globals that outlive a test. TearDown puts them back, and it runs
		// even after a failed ASSERT.
		savedShake_ = cv_screenshake.value;
		cv_screenshake.value = 2;
		for (int32_t view = 0; view < 4; view++)
		{
			savedHeight_[view] = cv_cam_height[view].value;
			cv_cam_height[view].value = 1024 * FRACUNIT; // shakes up to 768 units
			yrvo::test::UseDisplayPlayer(view, view);
		}
	}
	void TearDown() override
	{
		cv_screenshake.value = savedShake_;
		for (int32_t view = 0; view < 4; view++)
			cv_cam_height[view].value = savedHeight_[view];
		TestWorld::TearDown();
	}

	// Starts from a zero offset, so the returned z is the shake alone, with its sign giving the
	// direction.
	static fixed16_t Shake(uint8_t view, vector3_t from = {0, 0, 0})
	{
		vector3_t offset{0, 0, 0};
		P_DoQuakeOffset(view, &from, &offset);
		return offset.z;
	}

	int32_t savedShake_ = 0;
	int32_t savedHeight_[4] = {};
};

TEST_F(Quakes, StartRulesDecideWhatIsKept)
{
	const vector3_t point{FRACUNIT, 2 * FRACUNIT, 3 * FRACUNIT};
	struct Case
	{
		int32_t tics;
		fixed16_t intensity, radius;
		bool started, hasEpicenter;
	};
	for (Case c : {Case{10, kIntensity, 0, true, false}, Case{10, kIntensity, 512 * FRACUNIT, true, true},
			 Case{0, kIntensity, 0, false, false}, Case{-5, kIntensity, 0, false, false}, Case{10, 0, 0, false, false},
			 Case{10, -FRACUNIT, 0, false, false}})
	{
		// Empties the list so that the check below sees only this case's quake.
		g_quakes = nullptr;
		P_StartQuake(c.tics, c.intensity, c.radius, &point);
		ASSERT_EQ(g_quakes != nullptr, c.started) << c.tics << " " << c.intensity;
		if (!g_quakes)
			continue;
		EXPECT_EQ(g_quakes->radius, c.radius);
		// A radius of 0 leaves the quake without an epicentre even though a point was passed.
		EXPECT_EQ(g_quakes->epicenter != nullptr, c.hasEpicenter);
		if (g_quakes->epicenter)
		{
			EXPECT_EQ(g_quakes->epicenter->y, point.y);
		}
	}
}

TEST_F(Quakes, AQuakeEasesOutOverItsDurationAndEndsTheTicAfter)
{
	P_StartQuake(35, kIntensity, 0, nullptr);
	EXPECT_EQ(Shake(0), kIntensity); // started after this tic's countdown: full strength
	for (int32_t tic = 0; tic < 35; tic++)
	{
		P_RunQuakes();
		yrvo::test::AtLevelTime(0); // even: the shake points up
		// The eased fraction is (34 - time) / 35: the first countdown leaves time at 34 and the
		// fraction at 0, the 35th leaves 0 and 34/35.
		EXPECT_EQ(Shake(0), Easing_InCubic(tic * FRACUNIT / 35, kIntensity, 0)) << tic;
	}
	ASSERT_NE(g_quakes, nullptr);
	EXPECT_EQ(g_quakes->time, 0);
	P_RunQuakes();
	EXPECT_EQ(g_quakes, nullptr);
}

TEST_F(Quakes, VeryLongQuakesKeepTheirFraction)
{
	P_StartQuake(100000, kIntensity, 0, nullptr);
	// Elapsed is 100000 - 1 - 49999 = 50000 tics. Times FRACUNIT that is 3276800000, more than a
	// signed 32-bit integer holds.
	g_quakes->time = 49999; // half way through
	EXPECT_EQ(Shake(0), Easing_InCubic(FRACUNIT / 2, kIntensity, 0));
	g_quakes->time = 0;
	EXPECT_EQ(Shake(0), Easing_InCubic(static_cast<fixed16_t>(int64_t{FRACUNIT} * 99999 / 100000), kIntensity, 0));
}

TEST_F(Quakes, DistanceFromTheEpicentreWeakensTheShake)
{
	const vector3_t origin{0, 0, 0};
	P_StartQuake(35, kIntensity, 512 * FRACUNIT, &origin);
	P_RunQuakes();
	struct Case
	{
		fixed16_t distance, expected;
	};
	// Full strength reaches to half the radius, then eases to nothing at one and a half radii: at
	// 512 units the fraction is (512 - 256) / 512 = 1/2.
	for (Case c : {Case{0, kIntensity}, Case{256 * FRACUNIT, kIntensity},
			 Case{512 * FRACUNIT, Easing_InCubic(FRACUNIT / 2, kIntensity, 0)}, Case{768 * FRACUNIT, 0},
			 Case{4000 * FRACUNIT, 0}})
		EXPECT_EQ(Shake(0, {0, 0, c.distance}), c.expected) << c.distance / FRACUNIT;
}

TEST_F(Quakes, ViewsAndTicsAlternateTheDirection)
{
	P_StartQuake(35, kIntensity, 0, nullptr);
	P_RunQuakes();
	// The sign follows the parity of level time plus view: 10 + 0 is even and points up, 10 + 1 is
	// odd and points down.
	yrvo::test::AtLevelTime(10);
	EXPECT_EQ(Shake(0), kIntensity);
	EXPECT_EQ(Shake(1), -kIntensity);
	yrvo::test::AtLevelTime(11);
	EXPECT_EQ(Shake(0), -kIntensity);
	EXPECT_EQ(Shake(1), kIntensity);
}

TEST_F(Quakes, SettingsCapsAndPrisonBattlesLimitTheShake)
{
	P_StartQuake(35, kIntensity, 0, nullptr);
	P_RunQuakes();
	cv_screenshake.value = 1;
	EXPECT_EQ(Shake(0), kIntensity / 2);
	cv_screenshake.value = 0;
	EXPECT_EQ(Shake(0), 0);
	cv_screenshake.value = 2;

	cv_cam_height[0].value = 64 * FRACUNIT; // cap: 64 * 3 / 4 = 48 units
	EXPECT_EQ(Shake(0), 48 * FRACUNIT);
	gametyperules = GTR_PRISONS; // battle with prisons but not a prison break the shake halves, the cap is 64 * 3 / 8
	EXPECT_EQ(Shake(0), 24 * FRACUNIT);
	battleprisons = true;
	EXPECT_EQ(Shake(0), 48 * FRACUNIT);
}

TEST_F(Quakes, AFastKartOffroadFeelsTheRoadEvenWithoutQuakes)
{
	mobj_t kart{};
	kart.thinker.function = P_MobjThinker;
	kart.scale = FRACUNIT;
	kart.ceilingz = 128 * FRACUNIT;
	players[0].mo = &kart;
	players[0].speed = 2 * FRACUNIT;
	players[0].boostpower = FRACUNIT / 2;
	EXPECT_EQ(Shake(0), 2 * FRACUNIT);
	players[0].stairjank = 17;
	EXPECT_EQ(Shake(0), 7 * FRACUNIT);
	kart.z = FRACUNIT; // airborne
	EXPECT_EQ(Shake(0), 0);
	// Back on the floor, so the zero below comes from the setting and not from being airborne.
	kart.z = 0;
	cv_screenshake.value = 0;
	EXPECT_EQ(Shake(0), 0);
}

TEST_F(Quakes, TheEpicentreFollowsItsObjectUntilTheObjectGoes)
{
	mobj_t source{};
	source.thinker.function = P_MobjThinker;
	source.height = 33 * FRACUNIT;
	P_StartQuakeFromMobj(35, kIntensity, 512 * FRACUNIT, &source);
	ASSERT_NE(g_quakes, nullptr);
	EXPECT_EQ(g_quakes->epicenter->z, source.height / 2);
	source.x = 100 * FRACUNIT;
	P_RunQuakes();
	EXPECT_EQ(g_quakes->epicenter->x, 100 * FRACUNIT);
	// Marks the object as removed. Its later move to 300 must not reach the epicentre, which stays
	// at the last position taken while it was live.
	source.thinker.function = P_RemoveThinkerDelayed;
	source.x = 300 * FRACUNIT;
	P_RunQuakes();
	EXPECT_EQ(g_quakes->epicenter->x, 100 * FRACUNIT);

	g_quakes = nullptr;
	P_StartQuakeFromMobj(35, kIntensity, 0, &source); // needs a reach and a live object
	EXPECT_EQ(g_quakes, nullptr);
}

} // namespace

} // namespace unity_world_quake_test
