// The shared point, angle and subsector geometry: results fixed to the bit.
#include <gtest/gtest.h>

#include <memory>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_render_point_geometry_test
{

namespace
{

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

vertex_t At(fixed16_t x, fixed16_t y)
{
	vertex_t v{};
	v.x = x;
	v.y = y;
	return v;
}

using yrvo::test::Scoped;

TEST(PointGeometry, FarPointsWrapInTheSlopeDivisionUnlessExtended)
{
	struct Case
	{
		fixed16_t x, y;
		binangle_t wrapped, extended;
	};
	const Case cases[] = {
		// Close points: the same answer.
		{100 * U, 90 * U, 0x1DDAF9E0, 0x1DDAF9E0},
		// The smaller magnitude at 8192 units or more wraps the product in 32 bits.
		{10000 * U, 9000 * U, 0x034686E8, 0x1DDAF9E0},
		{9000 * U, 10000 * U, 0x3CB97918, 0x22250620},
		{-10000 * U, -9000 * U, ANGLE_180 + 0x034686E8, ANGLE_180 + 0x1DDAF9E0},
	};
	for (const Case &c : cases)
	{
		EXPECT_EQ(R_PointToAngle2(0, 0, c.x, c.y), c.wrapped) << c.x << "," << c.y;
		EXPECT_EQ(R_PointToAngleEx(0, 0, c.x, c.y), c.extended) << c.x << "," << c.y;
		EXPECT_EQ(R_PointToAngleEx(U, U, c.x + U, c.y + U), c.extended) << "from another point";
	}
}

TEST(PointGeometry, SideOfASeg)
{
	vertex_t a = At(0, 0), b = At(0, 64 * U), c = At(64 * U, 64 * U);
	seg_t up{}, across{};
	up.v1 = &a;
	up.v2 = &b;
	across.v1 = &b;
	across.v2 = &c;
	struct Case
	{
		const seg_t *seg;
		fixed16_t x, y;
		int32_t side;
	};
	const Case cases[] = {
		{&up, 5 * U, 9 * U, 0},
		{&up, -5 * U, 9 * U, 1},
		{&up, 0, 9 * U, 1}, // on the line: back
		{&across, 9 * U, 0, 0},
		{&across, 9 * U, 70 * U, 1},
	};
	for (const Case &k : cases)
		EXPECT_EQ(R_PointOnSegSide(k.x, k.y, k.seg), k.side) << k.x << "," << k.y;
}

// A world with built view tables (320 x 200, 90 degrees) and a view placed through its view state.
class ViewGeometry : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		fov_ = std::make_unique<Scoped<int32_t>>(cv_fov[0].value, 90 * FRACUNIT);
		R_ExecuteSetViewSize();
	}
	void TearDown() override
	{
		fov_.reset();
		TestWorld::TearDown();
	}
	static void Place(fixed16_t x, fixed16_t y, binangle_t angle)
	{
		R_SetViewContext(0);
		*oldview = *newview = {x, y, 0, false, nullptr, nullptr, angle, 0, 0};
		R_InterpolateView(FRACUNIT);
	}
	std::unique_ptr<Scoped<int32_t>> fov_;
};

TEST_F(ViewGeometry, AnglesAndDistancesFromTheView)
{
	Place(-20000 * U, 0, 0);
	// 40000 units ahead: beyond 32 bits of 16.16, exact in 64.
	EXPECT_EQ(R_PointToAngle64(20000LL * U, 0), 0u);
	EXPECT_EQ(R_PointToAngle64(-20000LL * U, 0), 0u) << "the view point itself";
	EXPECT_EQ(R_PointToAngle64(-20000LL * U, 30000LL * U), ANGLE_90);
	EXPECT_EQ(R_PointToAngle64(-40000LL * U, -20000LL * U), ANGLE_225);
	Place(U, U, 0);
	EXPECT_EQ(R_PointToAngle(U, 9 * U), ANGLE_90);
	EXPECT_EQ(R_PointToDist(4 * U, 5 * U), FixedHypot(3 * U, 4 * U));
}

TEST_F(ViewGeometry, AngleFromThePlayersChaseCamera)
{
	Place(0, 0, 0);
	Scoped<uint8_t> views(r_splitscreen, 1);
	yrvo::test::UseDisplayPlayer(1, 3);
	camera[1].x = 100 * U;
	camera[1].y = 0;
	EXPECT_EQ(R_PointToAnglePlayer(&players[3], 100 * U, 50 * U), ANGLE_90) << "from view 1's camera";
	EXPECT_EQ(R_PointToAnglePlayer(&players[2], 50 * U, 50 * U), ANGLE_45) << "no view shows it: from the view";
	Scoped<uint8_t> one(r_splitscreen, 0);
	EXPECT_EQ(R_PointToAnglePlayer(&players[3], 50 * U, 50 * U), ANGLE_45) << "view 1 is not live";
	camera[1] = {};
}

TEST_F(ViewGeometry, WallScaleStaysWithinItsLimits)
{
	ASSERT_EQ(projectiony[0], 160 * U);
	Place(0, 0, ANGLE_90);
	struct Case
	{
		binangle_t normal;
		fixed16_t distance;
		fixed16_t scale;
	};
	const Case cases[] = {
		{ANGLE_90, 160 * U, U},
		{ANGLE_90, 30000 * U, 349},
		{ANGLE_90, U, 64 * U},     // the quotient above 64.0
		{ANGLE_90, 2, 64 * U},     // the denominator at most num >> 16
		{ANGLE_270, 160 * U, 256}, // a negative quotient
		{ANGLE_90 + ANGLE_45, 160 * U, 46340},
	};
	for (const Case &c : cases)
	{
		Scoped normal(rw_normalangle, c.normal);
		Scoped distance(rw_distance, c.distance);
		EXPECT_EQ(R_ScaleFromGlobalAngle(ANGLE_90), c.scale) << std::hex << c.normal << " " << c.distance;
	}
}

TEST(PointGeometry, HeightCulling)
{
	sector_t plane{}, other{};
	plane.floorheight = 100 * U;
	line_t cull{}, group{}, elsewhere{};
	cull.frontsector = group.frontsector = &plane;
	group.args[1] = 1;
	elsewhere.frontsector = &other;
	struct Case
	{
		const line_t *line, *view;
		fixed16_t vz, bottom, top;
		bool culled;
	};
	const Case cases[] = {
		{nullptr, nullptr, 200 * U, 0, 10 * U, false},
		{&cull, nullptr, 200 * U, 0, 10 * U, true},        // view above, thing below
		{&cull, nullptr, 200 * U, 0, 100 * U, false},      // reaching the plane
		{&cull, nullptr, 100 * U, 150 * U, 160 * U, true}, // view at the plane, thing above
		{&cull, nullptr, 100 * U, 0, 10 * U, false},
		{&group, nullptr, 200 * U, 0, 10 * U, false}, // group culling needs the view's line
		{&group, &elsewhere, 200 * U, 0, 10 * U, false},
		{&group, &cull, 200 * U, 0, 10 * U, true}, // the same front sector
	};
	for (const Case &c : cases)
		EXPECT_EQ(R_DoCulling(c.line, c.view, c.vz, c.bottom, c.top), c.culled)
			<< c.vz << " " << c.bottom << " " << c.top;
}

TEST_F(ViewGeometry, BlockmapCellsInView)
{
	struct Case
	{
		fixed16_t orgx, orgy;
		int32_t xl, xh, yl, yh;
	};
	const Case cases[] = {
		{-512 * U, -512 * U, 4, 7, 0, 9},
		// The view left of and below the origin: the low bounds wrap and become 0.
		{512 * U, 512 * U, 0, 1, 0, 1},
		{-100 * U, -2000 * U, 0, 6, 9, 15},
	};
	Place(0, 0, 0);
	for (const Case &c : cases)
	{
		Scoped ox(bmaporgx, c.orgx);
		Scoped oy(bmaporgy, c.orgy);
		Scoped w(bmapwidth, 8);
		Scoped h(bmapheight, 16);
		int32_t xl, xh, yl, yh;
		R_GetRenderBlockMapDimensions(1024 * U, &xl, &xh, &yl, &yh);
		EXPECT_EQ(xl, c.xl) << c.orgx;
		EXPECT_EQ(xh, c.xh) << c.orgx;
		EXPECT_EQ(yl, c.yl) << c.orgy;
		EXPECT_EQ(yh, c.yh) << c.orgy;
	}
}

TEST(PointGeometry, SubsectorOrNullTestsTheSegPolygon)
{
	// The root splits at x = 0 pointing up: the right side is a triangle
	// (0,0) (0,64) (64,0), the left side an empty subsector.
	vertex_t a = At(0, 0), b = At(0, 64 * U), c = At(64 * U, 0);
	line_t hyp{}, bottom{};
	hyp.v1 = &b;
	hyp.dx = 64 * U;
	hyp.dy = -64 * U;
	bottom.v1 = &c;
	bottom.dx = -64 * U;
	seg_t triangle[3]{};
	triangle[0] = {};
	triangle[0].v1 = &a;
	triangle[0].v2 = &b;
	triangle[0].minisegment = 1; // along the partition, no line of its own
	triangle[1].v1 = &b;
	triangle[1].v2 = &c;
	triangle[1].linedef = &hyp;
	triangle[2].v1 = &c;
	triangle[2].v2 = &a;
	triangle[2].linedef = &bottom;
	subsector_t subs[2]{};
	subs[0].numlines = 3;
	subs[0].firstline = 0;
	bspnode_t root{};
	root.dy = 64 * U;
	root.children[0] = NF_SUBSECTOR | 0;
	root.children[1] = NF_SUBSECTOR | 1;
	Scoped<subsector_t *> keepsubs(subsectors, subs);
	Scoped<bspnode_t *> keepnodes(nodes, &root);
	Scoped<std::size_t> keepcount(numnodes, 1);
	Scoped<seg_t *> keepsegs(segs, triangle);
	Scoped<std::size_t> keepsegcount(numsegs, 3);
	struct Case
	{
		fixed16_t x, y;
		subsector_t *expected;
	};
	const Case cases[] = {
		{10 * U, 10 * U, &subs[0]}, {60 * U, 60 * U, nullptr}, // in the leaf, beyond the hypotenuse
		{10 * U, -5 * U, nullptr},                             // below the bottom edge
		{-5 * U, 5 * U, &subs[1]},                             // no segs: no tests
	};
	for (const Case &k : cases)
		EXPECT_EQ(R_PointInSubsectorOrNull(k.x, k.y), k.expected) << k.x << "," << k.y;
	EXPECT_EQ(R_PointInSubsector(60 * U, 60 * U), &subs[0]);
	numnodes = 0;
	EXPECT_EQ(R_PointInSubsectorOrNull(-500 * U, 0), &subs[0]) << "no nodes: the first subsector";
}

} // namespace

} // namespace unity_render_point_geometry_test
