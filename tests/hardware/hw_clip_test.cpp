// The legacy renderer's angle clipper: merges of hidden ranges, checks across
// angle 0, and the field-of-view angle that seeds each pass.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "hardware/hw_clip.h"
#include "support/test_world.h"

namespace unity_hardware_hw_clip_test
{

namespace
{

using Ranges = std::vector<std::pair<binangle_t, binangle_t>>;

// Copies the ranges in the clipper's own order without sorting them, so a comparison with an
// expected list checks the order as well as the merging.
Ranges Hidden()
{
	Ranges out;
	for (const glcliprange_t &r : gld_clipper_Ranges())
		out.emplace_back(r.start, r.end);
	return out;
}

class AngleClipper : public TestWorld
{
};

TEST_F(AngleClipper, RangesMergeWhenTheyTouchOrOverlapAndStaySorted)
{
	struct Case
	{
		const char *name;
		Ranges added;
		Ranges expected;
	};
	// Ranges are added in the order listed, which matters: "before the head" adds 50 to 60 first
	// so that 10 to 20 has to go in front. A start above its end wraps through 0 and is stored as
	// two pieces, the low one first.
	const std::vector<Case> cases = {
		{"touching", {{10, 20}, {20, 30}}, {{10, 30}}},
		{"between", {{10, 20}, {50, 60}, {30, 40}}, {{10, 20}, {30, 40}, {50, 60}}},
		{"before the head", {{50, 60}, {10, 20}}, {{10, 20}, {50, 60}}},
		{"covering several", {{10, 20}, {30, 40}, {50, 60}, {5, 70}}, {{5, 70}}},
		{"inside one", {{10, 60}, {20, 30}}, {{10, 60}}},
		{"bridging two", {{10, 20}, {30, 40}, {15, 35}}, {{10, 40}}},
		{"overlapping the end", {{10, 20}, {30, 40}, {35, 50}}, {{10, 20}, {30, 50}}},
		{"across zero", {{0xF0000000, 0x10000000}}, {{0, 0x10000000}, {0xF0000000, 0xFFFFFFFF}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The clipper's ranges outlive a row, so without this the next row would merge into them.
		gld_clipper_Clear();
		for (const auto &[start, end] : c.added)
			gld_clipper_SafeAddClipRange(start, end);
		EXPECT_EQ(Hidden(), c.expected);
	}
}

TEST_F(AngleClipper, ACheckIsHiddenOnlyWhenOneRangeCoversItAll)
{
	gld_clipper_Clear();
	gld_clipper_SafeAddClipRange(10, 20);
	gld_clipper_SafeAddClipRange(30, 40);
	struct Case
	{
		binangle_t start, end;
		int32_t visible;
	};
	// The bounds count as covered, so 10 to 20 is hidden. 15 to 35 has both ends hidden but is
	// visible through the gap from 20 to 30.
	const std::vector<Case> cases = {
		{12, 18, 0},
		{10, 20, 0},
		{15, 35, 1},
		{21, 29, 1},
		{0, 5, 1},
		{45, 50, 1},
		// Across zero with nothing hidden near it.
		{0xF0000000, 5, 1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(gld_clipper_SafeCheckRange(c.start, c.end), c.visible) << c.start << " to " << c.end;

	// The field of view seeded round angle 0 hides both ends of the circle.
	gld_clipper_Clear();
	gld_clipper_SafeAddClipRange(0xE0000000, 0x20000000);
	// Both wrap: F0000000 to the top and 0 to 10000000 each lie inside a hidden piece. The next
	// two checks each overrun one side.
	EXPECT_EQ(gld_clipper_SafeCheckRange(0xF0000000, 0x10000000), 0);
	EXPECT_EQ(gld_clipper_SafeCheckRange(0xF0000000, 0x30000000), 1);
	EXPECT_EQ(gld_clipper_SafeCheckRange(0xD0000000, 0x10000000), 1);
	EXPECT_EQ(gld_clipper_SafeCheckRange(0x10000000, 0x18000000), 0);
	EXPECT_EQ(gld_clipper_SafeCheckRange(0x30000000, 0x40000000), 1);
	gld_clipper_Clear();
	EXPECT_EQ(gld_clipper_SafeCheckRange(0, 0xFFFFFFFF), 1);
}

TEST_F(AngleClipper, TheFrustumAngleFollowsTheFieldOfViewAndTheAim)
{
	struct Case
	{
		float fov;
		int32_t aiming;
		binangle_t expected;
	};
	// Equal aims above and below zero give equal angles; 0xFFFFFFFF is the full circle.
	const std::vector<Case> cases = {
		{90, 0, 66 * ANG1},
		{90, -static_cast<int32_t>(47 * ANG1), 0xFFFFFFFF},
		{90, static_cast<int32_t>(47 * ANG1), 0xFFFFFFFF},
		{179, static_cast<int32_t>(40 * ANG1), 0xFFFFFFFF},
		{179, static_cast<int32_t>(30 * ANG1), 176 * ANG1},
		{179, -static_cast<int32_t>(30 * ANG1), 176 * ANG1},
		{60, 0, 45 * ANG1},
	};
	for (const Case &c : cases)
		EXPECT_EQ(gld_FrustumAngleFor(c.fov, c.aiming), c.expected) << c.fov << " " << c.aiming;
	// INT32_MIN has no positive counterpart in 32 bits, so its size cannot be had by plain
	// negation.
	EXPECT_EQ(gld_FrustumAngleFor(90, INT32_MIN), 0xFFFFFFFFu);
}

} // namespace

} // namespace unity_hardware_hw_clip_test
