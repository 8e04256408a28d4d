// The shared point, angle and subsector geometry: results fixed to the bit.
#include <gtest/gtest.h>

#include "render/r_main.h"
#include "world/p_setup.h"

namespace
{

constexpr fixed16_t U = FRACUNIT;

TEST(PointGeometry, AngleBetweenPoints)
{
	struct Case
	{
		fixed16_t px, py, x, y;
		binangle_t expected;
	};
	const Case cases[] = {
		{0, 0, 0, 0, 0},
		{5 * U, 5 * U, 5 * U, 5 * U, 0},
		{0, 0, U, 0, 0},
		{0, 0, 0, U, ANGLE_90},
		{0, 0, -U, 0, ANGLE_180},
		{0, 0, 0, -U, ANGLE_270},
		{0, 0, U, U, ANGLE_45},
		{0, 0, -U, U, ANGLE_135},
		{0, 0, -U, -U, ANGLE_225},
		{0, 0, U, -U, ANGLE_315},
		// The larger component below 1/128 unit snaps to the octant's diagonal.
		{0, 0, 1, 0, ANGLE_45},
		// From a point other than the origin.
		{10 * U, 10 * U, 10 * U, 20 * U, ANGLE_90},
		// Differences wrap in 32 bits: this one is -1/65536, snapped to its diagonal.
		{INT32_MIN, 0, INT32_MAX, 0, ANGLE_135},
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_PointToAngle2(c.px, c.py, c.x, c.y), c.expected)
			<< c.px << "," << c.py << " -> " << c.x << "," << c.y;
}

TEST(PointGeometry, AnglesWithinEachOctant)
{
	// Two units across, one up: atan(1/2) = 26.565 degrees, in every octant's mirror.
	const binangle_t a = R_PointToAngle2(0, 0, 2 * U, U);
	EXPECT_NEAR(static_cast<double>(a) / 4294967296.0 * 360.0, 26.565, 0.01);
	EXPECT_EQ(R_PointToAngle2(0, 0, U, 2 * U), ANGLE_90 - a);
	EXPECT_EQ(R_PointToAngle2(0, 0, -U, 2 * U), ANGLE_90 + a);
	EXPECT_EQ(R_PointToAngle2(0, 0, -2 * U, U), ANGLE_180 - a);
	EXPECT_EQ(R_PointToAngle2(0, 0, -2 * U, -U), ANGLE_180 + a);
	EXPECT_EQ(R_PointToAngle2(0, 0, -U, -2 * U), ANGLE_270 - a);
	EXPECT_EQ(R_PointToAngle2(0, 0, U, -2 * U), ANGLE_270 + a);
	EXPECT_EQ(R_PointToAngle2(0, 0, 2 * U, -U), 0u - a);
}

TEST(PointGeometry, DistanceBetweenPoints)
{
	EXPECT_EQ(R_PointToDist2(0, 0, 3 * U, 4 * U), FixedHypot(3 * U, 4 * U));
	EXPECT_EQ(R_PointToDist2(U, U, U, 9 * U), 8 * U);
	EXPECT_EQ(R_PointToDist2(-U, 0, 2 * U, 0), 3 * U);
}

TEST(PointGeometry, SideOfAPartition)
{
	struct Case
	{
		bspnode_t node;
		fixed16_t x, y;
		int32_t side;
	};
	auto Node = [](fixed16_t x, fixed16_t y, fixed16_t dx, fixed16_t dy) {
		bspnode_t n{};
		n.x = x;
		n.y = y;
		n.dx = dx;
		n.dy = dy;
		return n;
	};
	const Case cases[] = {
		// Pointing up: the right side is the front.
		{Node(0, 0, 0, 64 * U), 5 * U, 0, 0},
		{Node(0, 0, 0, 64 * U), -5 * U, 0, 1},
		{Node(0, 0, 0, 64 * U), 0, 7 * U, 1},
		{Node(0, 0, 0, -64 * U), 0, 7 * U, 0},
		// Pointing along +x: below is the front.
		{Node(0, 0, 64 * U, 0), 3 * U, -5 * U, 0},
		{Node(0, 0, 64 * U, 0), 3 * U, 5 * U, 1},
		{Node(0, 0, -64 * U, 0), 3 * U, 0, 1},
		// Sloped: the sign test, then the products; a point on the line is back.
		{Node(0, 0, 64 * U, 64 * U), 10 * U, 0, 0},
		{Node(0, 0, 64 * U, 64 * U), 0, 10 * U, 1},
		{Node(0, 0, 64 * U, 64 * U), 10 * U, 10 * U, 1},
		{Node(0, 0, 64 * U, 64 * U), 20 * U, 10 * U, 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_PointOnSide(c.x, c.y, &c.node), c.side)
			<< "node " << c.node.dx << "," << c.node.dy << " point " << c.x << "," << c.y;
}

TEST(PointGeometry, SubsectorOfAPoint)
{
	subsector_t subs[3]{};
	bspnode_t tree[2]{};
	// Root (node 1): x = 0 pointing up; right -> node 0, left -> subsector 2.
	tree[1].dy = 64 * U;
	tree[1].children[0] = 0;
	tree[1].children[1] = NF_SUBSECTOR | 2;
	// Node 0: y = 0 pointing along +x; below -> subsector 0, above -> subsector 1.
	tree[0].dx = 64 * U;
	tree[0].children[0] = NF_SUBSECTOR | 0;
	tree[0].children[1] = NF_SUBSECTOR | 1;
	subsectors = subs;
	nodes = tree;
	numnodes = 2;
	EXPECT_EQ(R_PointInSubsector(5 * U, -5 * U), &subs[0]);
	EXPECT_EQ(R_PointInSubsector(5 * U, 5 * U), &subs[1]);
	EXPECT_EQ(R_PointInSubsector(-5 * U, 5 * U), &subs[2]);
	numnodes = 0;
	EXPECT_EQ(R_PointInSubsector(-5 * U, 5 * U), &subs[0]) << "no nodes: the first subsector";
	subsectors = nullptr;
	nodes = nullptr;
}

} // namespace
