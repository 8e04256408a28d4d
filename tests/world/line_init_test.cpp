// Line initialisation: geometry from the vertices, and repaired side references.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "map_test_util.h"
#include "math/m_bbox.h"

namespace unity_world_line_init_test
{

namespace
{

using Q = TextmapWriter;

class LineInit : public MapTest
{
};

TEST_F(LineInit, GeometryFollowsTheVertices)
{
	struct Case
	{
		int x1, y1, x2, y2;
		int32_t slopetype;
		binangle_t angle;
	};
	const Case cases[] = {
		{0, 0, 64, 0, ST_HORIZONTAL, 0},
		{64, 0, 0, 0, ST_HORIZONTAL, ANGLE_180},
		{0, 0, 0, 64, ST_VERTICAL, ANGLE_90},
		{0, 0, 0, 0, ST_VERTICAL, 0}, // zero length: dx is tested first
		{0, 0, 64, 64, ST_POSITIVE, ANGLE_45},
		{64, 64, 0, 0, ST_POSITIVE, ANGLE_225},
		{0, 64, 64, 0, ST_NEGATIVE, ANGLE_315},
		{64, 0, 0, 64, ST_NEGATIVE, ANGLE_135},
	};
	for (const Case &c : cases)
	{
		P_UnloadLevel();
		Q map = Q::Room();
		map.Block("vertex", {{"x", std::to_string(c.x1)}, {"y", std::to_string(c.y1)}});
		map.Block("vertex", {{"x", std::to_string(c.x2)}, {"y", std::to_string(c.y2)}});
		map.Block("linedef", {{"v1", "4"}, {"v2", "5"}, {"sidefront", "0"}});
		ASSERT_TRUE(Load(map)) << log;
		const line_t &l = lines[4];
		const std::string where = std::to_string(c.x1) + "," + std::to_string(c.y1) + " -> " + std::to_string(c.x2) +
			"," + std::to_string(c.y2);
		EXPECT_EQ(l.dx, (c.x2 - c.x1) * FRACUNIT) << where;
		EXPECT_EQ(l.dy, (c.y2 - c.y1) * FRACUNIT) << where;
		EXPECT_EQ(l.slopetype, c.slopetype) << where;
		EXPECT_EQ(l.angle, c.angle) << where;
		EXPECT_EQ(l.bbox[BOXLEFT], std::min(c.x1, c.x2) * FRACUNIT) << where;
		EXPECT_EQ(l.bbox[BOXRIGHT], std::max(c.x1, c.x2) * FRACUNIT) << where;
		EXPECT_EQ(l.bbox[BOXBOTTOM], std::min(c.y1, c.y2) * FRACUNIT) << where;
		EXPECT_EQ(l.bbox[BOXTOP], std::max(c.y1, c.y2) * FRACUNIT) << where;
	}
}

TEST_F(LineInit, SideReferencesAreRepaired)
{
	Q map = Q::Room();
	// Two-sided with a back side beyond the table: one-sided after all.
	map.Set("linedef", 0, "sideback", "99");
	map.Set("linedef", 0, "twosided", "true");
	// A front side beyond the table: none, then side 0.
	map.Set("linedef", 1, "sidefront", "50");
	// Two-sided without any back side.
	map.Set("linedef", 2, "twosided", "true");
	// A proper back side keeps the flag.
	map.Set("linedef", 3, "twosided", "true");
	map.Set("linedef", 3, "sideback", "1");
	map.Set("linedef", 3, "special", "7");
	ASSERT_TRUE(Load(map)) << log;

	EXPECT_EQ(lines[0].sidenum[1], NO_SIDEDEF);
	EXPECT_EQ(lines[0].flags & ML_TWOSIDED, 0u);
	EXPECT_NE(log.find("P_InitializeLinedef: Linedef 0 has out-of-range sidedef number\n"), std::string::npos);
	EXPECT_NE(log.find("P_InitializeLinedef: Linedef 0 has two-sided flag set, but no second sidedef\n"),
		std::string::npos);
	EXPECT_EQ(lines[1].sidenum[0], 0);
	EXPECT_NE(log.find("P_InitializeLinedef: Linedef 1 has out-of-range sidedef number\n"), std::string::npos);
	EXPECT_NE(log.find("P_InitializeLinedef: Linedef 1 missing first sidedef\n"), std::string::npos);
	EXPECT_EQ(lines[2].flags & ML_TWOSIDED, 0u);
	EXPECT_EQ(lines[3].flags & ML_TWOSIDED, ML_TWOSIDED);
	EXPECT_EQ(lines[3].sidenum[1], 1);
	EXPECT_EQ(lines[0].backsector, nullptr);

	// Side 1 is nobody's front side now but line 3's back: the last user wins.
	EXPECT_EQ(sides[1].line, &lines[3]);
	EXPECT_EQ(sides[1].special, 7);
	// Side 0 is used by lines 0 and 1; line 1 came last.
	EXPECT_EQ(sides[0].line, &lines[1]);
}

TEST_F(LineInit, AnUnusedSidedefBelongsToTheFirstLine)
{
	Q map = Q::Room();
	map.Set("linedef", 0, "special", "12");
	map.Block("sidedef", {{"sector", "0"}});
	ASSERT_TRUE(Load(map)) << log;
	EXPECT_EQ(sides[4].line, &lines[0]);
	EXPECT_EQ(sides[4].special, 12);
	EXPECT_NE(log.find("P_LoadSidedefs: Sidedef 4 is not used by any linedef\n"), std::string::npos) << log;
}

} // namespace

} // namespace unity_world_line_init_test
