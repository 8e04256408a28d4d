// The waypoint grid against reading every waypoint: for any point, on or off
// the grid, it gathers every waypoint whose radius box holds the point and
// every one standing within the reach, each once and in index order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "race/k_waypoint_grid.h"

namespace unity_race_k_waypoint_grid_test
{

namespace
{

struct Field
{
	const char *what;
	int count;
	int32_t spread;             // places from -spread to spread along each axis
	uint32_t smallest, largest; // radii
	int absentevery;            // every nth waypoint absent (0: none)
};

// The widening to 64 bits keeps the differences from overflowing. The radius box includes its edge
// but the reach does not, so a reach of 0 finds waypoints by their radius alone: with radius 10, a
// point 10 away counts and one 11 away does not.
bool Findable(const waypointplace_t &place, int32_t x, int32_t y, uint32_t reach)
{
	const int64_t dx = std::llabs(int64_t{x} - place.x), dy = std::llabs(int64_t{y} - place.y);
	return place.present && ((dx <= place.radius && dy <= place.radius) || (dx < reach && dy < reach));
}

TEST(WaypointGrid, GathersEveryWaypointAQueryCanFindEachOnceInIndexOrder)
{
	// With absentevery 7, indices 0, 7, 14 and so on are absent; with 1, every index is.
	const Field fields[] = {
		{"a dense track", 3000, 8000, 0, 600, 0},
		{"far apart, small radii", 300, 32000, 0, 40, 7},
		{"radii wider than the grid", 60, 2000, 0, 70000, 5},
		{"every radius zero", 200, 3000, 0, 0, 0},
		{"one waypoint", 1, 0, 384, 384, 0},
		{"every waypoint absent", 20, 1000, 10, 100, 1},
		{"no waypoints", 0, 0, 0, 0, 0},
	};
	// A fixed seed, so a failing query comes up again on the next run.
	std::mt19937 random(182);
	for (const Field &field : fields)
	{
		std::uniform_int_distribution<int32_t> coordinate(-field.spread, field.spread);
		std::uniform_int_distribution<uint32_t> radius(field.smallest, field.largest);
		std::vector<waypointplace_t> places(static_cast<size_t>(field.count));
		for (size_t i = 0; i < places.size(); i++)
			places[i] = {coordinate(random), coordinate(random), radius(random),
				field.absentevery == 0 || i % static_cast<size_t>(field.absentevery) != 0};
		WaypointGrid grid;
		grid.Build(places);
		// Twice the spread puts many points off the grid; the floor of 1000 gives fields of spread
		// 0 differing points too.
		const int32_t wide = std::max(field.spread * 2, 1000);
		std::uniform_int_distribution<int32_t> point(-wide, wide);
		const uint32_t reaches[] = {0, 1, 50, 700, 5000, UINT32_MAX};
		// Never cleared here: Gather has to replace what the last query left, or the order check
		// fails.
		std::vector<uint32_t> out;
		for (int query = 0; query < 300; query++)
		{
			const int32_t x = point(random), y = point(random);
			const uint32_t reach = reaches[static_cast<size_t>(query) % std::size(reaches)];
			grid.Gather(x, y, reach, out);
			// Strictly rising indices rule out duplicates as well as disorder.
			for (size_t k = 1; k < out.size(); k++)
				ASSERT_LT(out[k - 1], out[k]) << field.what << ": in index order, each once";
			std::vector<bool> gathered(places.size(), false);
			for (const uint32_t i : out)
			{
				ASSERT_LT(i, places.size()) << field.what;
				EXPECT_TRUE(places[i].present) << field.what << ": an absent waypoint is never gathered";
				gathered[i] = true;
			}
			// Checked one way only: a present waypoint gathered beyond what Findable asks for is
			// no failure, a missed one is.
			for (size_t i = 0; i < places.size(); i++)
				ASSERT_TRUE(gathered[i] || !Findable(places[i], x, y, reach))
					<< field.what << ": waypoint " << i << " missed from (" << x << ", " << y << ") reaching " << reach;
		}
	}
}

TEST(WaypointGrid, ABuildForgetsTheLastOne)
{
	WaypointGrid grid;
	grid.Build({{0, 0, 100, true}, {50, 0, 100, true}});
	grid.Build({{5000, 5000, 10, true}});
	std::vector<uint32_t> out;
	// Both waypoints of the first build would be found from here.
	grid.Gather(0, 0, 200, out);
	EXPECT_TRUE(out.empty());
	// 5 off on each axis, within the radius of 10; indices start again at 0.
	grid.Gather(5005, 4995, 0, out);
	EXPECT_EQ(out, std::vector<uint32_t>{0});
}

} // namespace

} // namespace unity_race_k_waypoint_grid_test
