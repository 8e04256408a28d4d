// Which side of a line a point or a box lies on, and the nearest point of a line.
#include <gtest/gtest.h>

#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "world/p_setup.h"

namespace unity_world_map_geometry_test
{

namespace
{

struct TestLine
{
	vertex_t a{}, b{};
	line_t line{};

	TestLine(int x1, int y1, int x2, int y2)
	{
		a.x = x1 * FRACUNIT;
		a.y = y1 * FRACUNIT;
		b.x = x2 * FRACUNIT;
		b.y = y2 * FRACUNIT;
		line.v1 = &a;
		line.v2 = &b;
		// Direction and class as the loader derives them.
		line.dx = b.x - a.x;
		line.dy = b.y - a.y;
		line.slopetype = line.dx == 0        ? ST_VERTICAL
			: line.dy == 0                   ? ST_HORIZONTAL
			: (line.dx > 0) == (line.dy > 0) ? ST_POSITIVE
											 : ST_NEGATIVE;
	}
};

TEST(MapGeometry, PointSides)
{
	const struct
	{
		std::array<int, 4> line;
		int x, y, side;
	} cases[] = {
		{{0, 0, 100, 100}, 50, 50, 1},                              // on a sloped line: back
		{{0, 0, 100, 100}, 60, 40, 0},                              // right of it
		{{0, 0, 100, 100}, 40, 60, 1}, {{0, 0, 0, 100}, 0, 500, 1}, // on a vertical line going up: back
		{{0, 0, 0, 100}, 1, 50, 0},                                 // right of it: front
		{{0, 100, 0, 0}, 1, 50, 1},                                 // going down, the sides swap
		{{0, 0, 100, 0}, 50, -1, 0},                                // below a line going east
		{{0, 0, 100, 0}, 50, 0, 0},                                 // on it
		{{0, 0, 100, 0}, 50, 1, 1}, {{30000, -30000, -30000, 30000}, -30000, -30000, 0}, // products beyond 32 bits
	};
	for (const auto &c : cases)
	{
		TestLine t(c.line[0], c.line[1], c.line[2], c.line[3]);
		EXPECT_EQ(P_PointOnLineSide(c.x * FRACUNIT, c.y * FRACUNIT, &t.line), c.side)
			<< c.line[0] << "," << c.line[1] << " to " << c.line[2] << "," << c.line[3] << " at " << c.x << "," << c.y;
	}
}

TEST(MapGeometry, BoxSides)
{
	const auto box = [](int top, int bottom, int left, int right) {
		return std::array<fixed16_t, 4>{top * FRACUNIT, bottom * FRACUNIT, left * FRACUNIT, right * FRACUNIT};
	};
	const struct
	{
		std::array<int, 4> line;
		std::array<fixed16_t, 4> box;
		int side;
	} cases[] = {
		{{0, 0, 100, 0}, box(20, 10, 0, 5), 1}, // above a line going east
		{{0, 0, 100, 0}, box(-10, -20, 0, 5), 0},
		{{0, 0, 100, 0}, box(10, -10, 0, 5), -1},
		{{100, 0, 0, 0}, box(20, 10, 0, 5), 0},    // going west
		{{0, 0, 0, 100}, box(10, 0, -20, -10), 1}, // left of a line going up
		{{0, 0, 0, 100}, box(10, 0, 10, 20), 0},
		{{0, 0, 0, 100}, box(10, 0, -5, 5), -1},
		{{0, 0, 100, 100}, box(40, 30, 60, 70), 0}, // positive slope
		{{0, 0, 100, 100}, box(60, 40, 40, 60), -1},
		{{0, 100, 100, 0}, box(20, 10, 10, 20), 0}, // negative slope
		{{0, 100, 100, 0}, box(90, 80, 80, 90), 1},
		{{0, 100, 100, 0}, box(60, 40, 40, 60), -1},
	};
	for (const auto &c : cases)
	{
		TestLine t(c.line[0], c.line[1], c.line[2], c.line[3]);
		EXPECT_EQ(P_BoxOnLineSide(c.box.data(), &t.line), c.side)
			<< c.line[0] << "," << c.line[1] << " to " << c.line[2] << "," << c.line[3];
	}
}

TEST(MapGeometry, ClosestPointOnTheInfiniteLine)
{
	vertex_t out{};
	TestLine east(0, 0, 128, 0);
	P_ClosestPointOnLine(50 * FRACUNIT, 70 * FRACUNIT, &east.line, &out);
	EXPECT_EQ(out.x, 50 * FRACUNIT);
	EXPECT_EQ(out.y, 0);
	P_ClosestPointOnLine(-300 * FRACUNIT, 5 * FRACUNIT, &east.line, &out); // beyond the ends
	EXPECT_EQ(out.x, -300 * FRACUNIT);

	TestLine diagonal(0, 0, 100, 100);
	P_ClosestPointOnLine(100 * FRACUNIT, 0, &diagonal.line, &out);
	EXPECT_NEAR(out.x, 50 * FRACUNIT, FRACUNIT / 256); // the table-based length rounds
	EXPECT_NEAR(out.y, 50 * FRACUNIT, FRACUNIT / 256);
}

} // namespace

} // namespace unity_world_map_geometry_test
