// The plane polygons the legacy renderer cuts from a level's node tree: the
// shapes of small rooms, corners on a partition, T-junction repair, the
// segments' shared vertices, and malformed trees that must not end the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "fixtures/node_writer.h"
#include "fixtures/textmap_writer.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "support/test_world.h"
#include "world/p_setup.h"

namespace unity_hardware_hw_bsp_test
{

namespace
{

using yrvo::fixtures::kSubsector;
using yrvo::fixtures::NodeLump;
using yrvo::fixtures::RoomMap;
using Point = std::pair<float, float>;

// A one-sector map of the outline's corners (clockwise), one-sided walls from
// each corner to the next, plus the two-sided lines given as vertex pairs.
TextmapWriter Outline(const std::vector<Point> &corners, const std::vector<std::pair<int, int>> &inner = {})
{
	using Q = TextmapWriter;
	TextmapWriter w;
	for (const auto &[x, y] : corners)
		w.Block("vertex", {{"x", std::to_string(x)}, {"y", std::to_string(y)}});
	w.Block("sector",
		{{"heightfloor", "0"}, {"heightceiling", "128"}, {"texturefloor", Q::Quote("FLOOR1")},
			{"textureceiling", Q::Quote("CEIL1")}});
	int side = 0;
	for (std::size_t i = 0; i < corners.size(); i++)
		w.Block("linedef",
			{{"v1", std::to_string(i)}, {"v2", std::to_string((i + 1) % corners.size())},
				{"sidefront", std::to_string(side++)}, {"blocking", "true"}});
	for (const auto &[a, b] : inner)
	{
		w.Block("linedef",
			{{"v1", std::to_string(a)}, {"v2", std::to_string(b)}, {"sidefront", std::to_string(side)},
				{"sideback", std::to_string(side + 1)}, {"twosided", "true"}});
		side += 2;
	}
	for (int i = 0; i < side; i++)
		w.Block("sidedef", {{"sector", "0"}, {"texturemiddle", Q::Quote("WALL")}});
	return w;
}

// The square room cut along its diagonal (line 4, from corner 0 to corner 2)
// by the one node: the partition passes exactly through two box corners.
RoomMap DiagonalRoom()
{
	RoomMap map{Outline({{0, 0}, {0, 128}, {128, 128}, {128, 0}}, {{0, 2}}), {}};
	NodeLump &n = map.nodes;
	n.mapvertices = 4;
	n.subsectors = {3, 3};
	// Lower right: the diagonal's front, the east and south walls; upper left: its back, west and north.
	n.segs = {{0, 0xFFFFFFFF, 4, 0}, {2, 0xFFFFFFFF, 2}, {3, 0xFFFFFFFF, 3}, {2, 0xFFFFFFFF, 4, 1}, {0, 0xFFFFFFFF, 0},
		{1, 0xFFFFFFFF, 1}};
	n.nodes = {{0, 0, 128, 128, {{{128, 0, 0, 128}, {128, 0, 0, 128}}}, {kSubsector | 0, kSubsector | 1}}};
	return map;
}

// An L of one sector: a 256 x 128 foot and a 128 x 128 stem on its left half,
// split along y = 128. The stem's corner (128, 128) lies inside the foot's top edge.
RoomMap LRoom()
{
	RoomMap map{Outline({{0, 0}, {0, 256}, {128, 256}, {128, 128}, {256, 128}, {256, 0}}), {}};
	NodeLump &n = map.nodes;
	const uint32_t none = 0xFFFF;
	n.mapvertices = 6;
	n.newvertices = {{0, 128 << 16}}; // vertex 6
	n.subsectors = {5, 4};
	n.segs = {{0, 0xFFFFFFFF, 0}, {6, 0xFFFFFFFF, none}, {3, 0xFFFFFFFF, 3}, {4, 0xFFFFFFFF, 4}, {5, 0xFFFFFFFF, 5},
		{6, 0xFFFFFFFF, 0}, {1, 0xFFFFFFFF, 1}, {2, 0xFFFFFFFF, 2}, {3, 0xFFFFFFFF, none}};
	n.nodes = {{0, 128, 256, 0, {{{128, 0, 0, 256}, {256, 128, 0, 128}}}, {kSubsector | 0, kSubsector | 1}}};
	return map;
}

// The polygon's points, rounded to hundredths and sorted.
std::vector<Point> Points(std::size_t subsector)
{
	std::vector<Point> points;
	const planepoly_t *poly = HWR_SubsectorPolygon(subsector);
	for (int32_t i = 0; poly && i < poly->numpts; i++)
		points.emplace_back(std::round(poly->pts()[i].x * 100) / 100, std::round(poly->pts()[i].y * 100) / 100);
	std::sort(points.begin(), points.end());
	return points;
}

// Twice the signed area: negative for the clockwise outlines of the map.
float Area2(std::size_t subsector)
{
	const planepoly_t *poly = HWR_SubsectorPolygon(subsector);
	float area = 0;
	for (int32_t i = 0; i < poly->numpts; i++)
	{
		const planevertex_t &a = poly->pts()[i], &b = poly->pts()[(i + 1) % poly->numpts];
		area += a.x * b.y - b.x * a.y;
	}
	return area;
}

class PlanePolygons : public TestWorld
{
protected:
	void Build(const RoomMap &map)
	{
		LoadMap(map);
		output = yrvo::test::Captured([] { HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1); });
	}
	std::string output;
};

TEST_F(PlanePolygons, EachRoomGetsItsOutlineFromTheTreeAndTheSegmentTrims)
{
	struct Case
	{
		const char *name;
		RoomMap map;
		std::vector<std::vector<Point>> expected;
	};
	const std::vector<Case> cases = {
		// No nodes: the bounding box trimmed by the diagonal wall.
		{"triangle", yrvo::fixtures::TriangleRoom(), {{{0, 0}, {0, 128}, {128, 0}}}},
		// One node down the middle: each half keeps its four corners.
		{"split", yrvo::fixtures::SplitRoom(),
			{{{64, 0}, {64, 128}, {128, 0}, {128, 128}}, {{0, 0}, {0, 128}, {64, 0}, {64, 128}}}},
		// The partition meets the box in its corners: no point is doubled.
		{"diagonal", DiagonalRoom(), {{{0, 0}, {128, 0}, {128, 128}}, {{0, 0}, {0, 128}, {128, 128}}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Build(c.map);
		ASSERT_EQ(numsubsectors, c.expected.size());
		for (std::size_t s = 0; s < c.expected.size(); s++)
		{
			EXPECT_EQ(Points(s), c.expected[s]) << "subsector " << s;
			EXPECT_LT(Area2(s), 0) << "subsector " << s << " keeps the map's winding";
		}
		EXPECT_EQ(HWR_PlanePolygonWarnings(), 0u) << output;
		Restart();
	}
}

TEST_F(PlanePolygons, TheWalkReplacesTheNodeBoxesByThoseOfThePolygonsBelow)
{
	RoomMap map = yrvo::fixtures::SplitRoom();
	map.nodes.nodes[0].bbox = {{{512, -512, 0, 512}, {512, -512, -512, 0}}};
	Build(map);
	const fixed16_t right[4] = {128 * FRACUNIT, 0, 64 * FRACUNIT, 128 * FRACUNIT};
	const fixed16_t left[4] = {128 * FRACUNIT, 0, 0, 64 * FRACUNIT};
	EXPECT_TRUE(std::equal(right, right + 4, nodes[0].bbox[0]));
	EXPECT_TRUE(std::equal(left, left + 4, nodes[0].bbox[1]));
}

TEST_F(PlanePolygons, TJunctionsAreClosedOnlyUnderTheSetting)
{
	const std::vector<Point> foot = {{0, 0}, {0, 128}, {256, 0}, {256, 128}};
	const std::vector<Point> stem = {{0, 128}, {0, 256}, {128, 128}, {128, 256}};
	CV_Set(&cv_glsolvetjoin, "Off");
	Build(LRoom());
	EXPECT_EQ(Points(0), foot);
	EXPECT_EQ(Points(1), stem);
	EXPECT_EQ(output.find("Solving T-joins"), std::string::npos);

	Restart();
	CV_Set(&cv_glsolvetjoin, "On");
	Build(LRoom());
	std::vector<Point> joined = foot;
	joined.insert(joined.begin() + 2, {128, 128});
	EXPECT_EQ(Points(0), joined) << "the stem's corner joins the foot's top edge";
	EXPECT_EQ(Points(1), stem);
	const planepoly_t *poly = HWR_SubsectorPolygon(0);
	ASSERT_EQ(poly->numpts, 5);
	// The new point sits between the edge's ends, so the outline stays simple.
	EXPECT_LT(Area2(0), 0);
	EXPECT_FLOAT_EQ(Area2(0), -2 * 256 * 128);
}

TEST_F(PlanePolygons, SegmentsShareAPolygonPointWithinThreeQuartersOfAUnit)
{
	// The south wall is broken at 0.7 and 0.8 units from the corner (0, 0).
	RoomMap map{Outline({{0, 0}, {0, 128}, {128, 128}, {128, 0}, {0.8f, 0}, {0.7f, 0}}), {}};
	map.nodes.mapvertices = 6;
	map.nodes.subsectors = {6};
	for (uint32_t i = 0; i < 6; i++)
		map.nodes.segs.push_back({i, 0xFFFFFFFF, i});
	Build(map);
	const planepoly_t *poly = HWR_SubsectorPolygon(0);
	ASSERT_NE(poly, nullptr);
	auto inPolygon = [poly](const planevertex_t *v) { return v >= poly->pts() && v < poly->pts() + poly->numpts; };
	for (std::size_t k = 0; k < numsegs; k++)
	{
		SCOPED_TRACE(k);
		const seg_t &seg = segs[k];
		ASSERT_NE(HWR_SegV1(&seg), nullptr);
		ASSERT_NE(HWR_SegV2(&seg), nullptr);
	}
	// Segment 4 runs from (0.8, 0) to (0.7, 0), segment 5 on to (0, 0).
	EXPECT_FALSE(inPolygon(HWR_SegV1(&segs[4]))) << "0.8 units away: a vertex of its own";
	EXPECT_NEAR(HWR_SegV1(&segs[4])->x, 0.8f, 1e-4f) << "the map vertex in fixed point";
	EXPECT_TRUE(inPolygon(HWR_SegV2(&segs[4]))) << "0.7 units away: the corner's point";
	EXPECT_EQ(HWR_SegV2(&segs[4]), HWR_SegV2(&segs[5]));
	EXPECT_FLOAT_EQ(HWR_SegV2(&segs[4])->x, 0.0f);
	EXPECT_TRUE(inPolygon(HWR_SegV1(&segs[0])));
	// The length takes half a unit onto each difference.
	EXPECT_FLOAT_EQ(segs[0].flength, std::hypot(0.5f, 128.5f));
}

TEST_F(PlanePolygons, PolyobjectSegmentsGetNoFloatVertices)
{
	LoadMap(yrvo::fixtures::SplitRoom());
	// The first segment taken by a polyobject, as the polyobject builder marks its lines' segments.
	polyobj_t *const owner = reinterpret_cast<polyobj_t *>(&segs[0]);
	segs[0].polyowner = owner;
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	segs[0].polyowner = nullptr;
	EXPECT_EQ(HWR_SegV1(&segs[0]), nullptr);
	EXPECT_EQ(HWR_SegV2(&segs[0]), nullptr);
	for (std::size_t k = 1; k < numsegs; k++)
		EXPECT_NE(HWR_SegV1(&segs[k]), nullptr) << k;
}

TEST_F(PlanePolygons, APartitionThatMissesThePolygonGivesTheBackSubtreeNone)
{
	// A broken tree: the node's line lies far east of the room.
	RoomMap map = yrvo::fixtures::SplitRoom();
	map.nodes.nodes[0].x = 1000;
	Build(map);
	EXPECT_EQ(Points(0), (std::vector<Point>{{0, 0}, {0, 128}, {128, 0}, {128, 128}}))
		<< "the front keeps all the front segments' lines leave";
	EXPECT_EQ(HWR_SubsectorPolygon(1), nullptr);
	EXPECT_EQ(HWR_PlanePolygonWarnings(), 0u) << output;
	EXPECT_EQ(HWR_SubsectorPolygon(numsubsectors + 60), nullptr);
}

TEST_F(PlanePolygons, TheLevelLoadBuildsThemAndTheNextLoadFreesTheEntries)
{
	LoadMap(yrvo::fixtures::SplitRoom());
	HWR_LoadLevel();
	ASSERT_NE(HWR_SubsectorPolygon(1), nullptr);
	EXPECT_EQ(addsubsector, numsubsectors);
	EXPECT_EQ(gl_maploaded, 1);
	// The next level load frees them in any mode, so a switch to the renderer builds that level's.
	HWR_FreeExtraSubsectors();
	EXPECT_EQ(extrasubsectors, nullptr);
	EXPECT_EQ(gl_maploaded, 0);
	EXPECT_EQ(HWR_SubsectorPolygon(1), nullptr);
}

TEST_F(PlanePolygons, AVertexAtTheMapsEastEdgeMakesAPolygonThatReachesIt)
{
	// Found by fuzzing: an extended tree with no node, whose new vertex lies a
	// fraction short of x = 32768, which as a float rounds up to it. Taking the
	// polygon's box in fixed point then left the range (the sanitizers stop
	// there); it is now held at the range's end.
	NodeLump tree;
	tree.mapvertices = 4;
	tree.newvertices = {{0x7FFFFFFE, 0}, {64 * FRACUNIT, 46 * FRACUNIT}};
	tree.subsectors = {4, 4};
	tree.segs.assign(8, NodeLump::Seg{0, 0, 0});
	const std::string room = TextmapWriter::Room().Text();
	ASSERT_TRUE(P_LoadTextmapMap(room.data(), room.size()));
	const char *const extended[] = {"XGLN", nullptr};
	const auto bytes = tree.Build();
	P_LoadExtendedNodes(bytes.data(), bytes.size(), extended);
	P_LinkMapData();
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	ASSERT_EQ(numnodes, 0u);
	EXPECT_EQ(Points(0), (std::vector<Point>{{0, 0}, {0, 128}, {32768, 0}, {32768, 128}}));
	HWR_FreeExtraSubsectors();
}

} // namespace

} // namespace unity_hardware_hw_bsp_test
