/*
 * Checks the easing functions against exact fixed-point results, with FRACUNIT (65536) as 1.0. One
 * test walks easing_funclist and easing_funcnames side by side, so it depends on the order of both
 * lists. The others call functions directly to pin the rounding, starts other than zero, and the
 * back curves that take their overshoot as an argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "math/m_easing.h"

namespace unity_math_easing_test
{

namespace
{

// The weights at t = 0, 0.25, 0.5, 0.75 and 1.0 (start 0, end 1.0).
TEST(Easing, WeightsOfEveryStandardCurve)
{
	const struct
	{
		const char *name;
		// For example, InQuad at 0.25 is 0.0625, or 4096 of 65536.
		fixed16_t w[5];
	} cases[] = {
		{"Linear", {0, 16384, 32768, 49152, 65536}},
		{"InSine", {0, 4989, 19196, 40457, 65536}},
		{"OutSine", {0, 25079, 46340, 60547, 65536}},
		{"InOutSine", {0, 9598, 32768, 55938, 65536}},
		{"InQuad", {0, 4096, 16384, 36864, 65536}},
		{"OutQuad", {0, 28672, 49152, 61440, 65536}},
		{"InOutQuad", {0, 8192, 32768, 57344, 65536}},
		{"InCubic", {0, 1024, 8192, 27648, 65536}},
		{"OutCubic", {0, 37887, 57344, 64512, 65536}},
		{"InOutCubic", {0, 4096, 32768, 61440, 65536}},
		{"InQuart", {0, 256, 4096, 20736, 65536}},
		{"OutQuart", {0, 44799, 61440, 65280, 65536}},
		{"InOutQuart", {0, 2048, 32768, 63488, 65536}},
		{"InQuint", {0, 64, 2048, 15552, 65536}},
		{"OutQuint", {0, 49983, 63488, 65472, 65536}},
		{"InOutQuint", {0, 1024, 32768, 64512, 65536}},
		{"InExpo", {0, 362, 2048, 11585, 65536}},
		{"OutExpo", {0, 53951, 63488, 65174, 65536}},
		{"InOutExpo", {0, 1024, 32768, 64512, 65536}},
		{"InBack", {0, -4204, -5748, 11966, 65536}},
		{"OutBack", {0, 53569, 71283, 69739, 65536}},
		{"InOutBack", {0, -2150, 32768, 67686, 65536}},
	};
	// Must stop the test on a mismatch, since the loop reads cases up to EASE_MAX.
	ASSERT_EQ(std::size(cases), EASE_MAX);
	for (std::size_t i = 0; i < EASE_MAX; i++)
	{
		EXPECT_STREQ(easing_funcnames[i], cases[i].name);
		for (int q = 0; q < 5; q++)
			EXPECT_EQ(easing_funclist[i](q * 16384, 0, FRACUNIT), cases[i].w[q])
				<< cases[i].name << " at t = " << q << "/4";
	}
}

TEST(Easing, BlendRoundsEachProductDown)
{
	EXPECT_EQ(Easing_Linear(32768, 10 * FRACUNIT, 20 * FRACUNIT), 15 * FRACUNIT);
	EXPECT_EQ(Easing_Linear(1, 0, 100 * FRACUNIT), 100);
	// Each end is weighted and rounded down by itself: -0.5 becomes -1 and 0.5 becomes 0, which
	// sum to -1. Scaling the difference of 2 instead would give 0.
	EXPECT_EQ(Easing_Linear(32768, -1, 1), -1);
	// From a non-zero start the curve moves between both ends.
	EXPECT_EQ(Easing_InQuad(32768, 2 * FRACUNIT, 6 * FRACUNIT), 3 * FRACUNIT);
	EXPECT_EQ(Easing_OutQuad(FRACUNIT, 2 * FRACUNIT, 6 * FRACUNIT), 6 * FRACUNIT);
}

TEST(Easing, ParameterizedBackCurves)
{
	// Steps of 1/16, with both ends included.
	for (fixed16_t t = 0; t <= FRACUNIT; t += 4096)
	{
		EXPECT_EQ(Easing_InBackParameterized(t, 0, FRACUNIT, 111514), Easing_InBack(t, 0, FRACUNIT)) << t;
		EXPECT_EQ(Easing_OutBackParameterized(t, 0, FRACUNIT, 111514), Easing_OutBack(t, 0, FRACUNIT)) << t;
		EXPECT_EQ(Easing_InOutBackParameterized(t, 0, FRACUNIT, 99942), Easing_InOutBack(t, 0, FRACUNIT)) << t;
	}
	// The same value as InBack's middle entry in the table above.
	EXPECT_EQ(Easing_InBackParameterized(32768, 0, FRACUNIT, 111514), -5748);
	// Without overshoot the back curves are plain cubics.
	EXPECT_EQ(Easing_InBackParameterized(32768, 0, FRACUNIT, 0), Easing_InCubic(32768, 0, FRACUNIT));
}

} // namespace

} // namespace unity_math_easing_test
