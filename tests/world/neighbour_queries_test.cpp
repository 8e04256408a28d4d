// Sector neighbour queries over hand-made sectors and lines.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "world/p_specials.h"
#include "world/r_defs.h"
#include "support/sim_units.h"

namespace unity_world_neighbour_queries_test
{

namespace
{

// A sector S with a line to each neighbour, one one-sided line, and one line
// with S on both sides.
struct Neighbourhood
{
	sector_t self{};
	std::vector<sector_t> others;
	std::vector<line_t> lines;
	std::vector<line_t *> pointers;

	// The lines store addresses of self and of elements in others, and self.lines points into
	// pointers, so a Neighbourhood must stay where it was built: a copy would still refer to the
	// first one. Each entry of around gives floor, ceiling and light.
	Neighbourhood(int floor, int ceiling, int light, std::vector<std::array<int, 3>> around)
	{
		self.floorheight = floor * U;
		self.ceilingheight = ceiling * U;
		self.lightlevel = static_cast<int16_t>(light);
		// Both vectors get their final size before an address is taken; growing them later would
		// leave dangling sector and line pointers.
		others.resize(around.size());
		lines.resize(around.size() + 2);
		for (std::size_t i = 0; i < around.size(); i++)
		{
			others[i].floorheight = around[i][0] * U;
			others[i].ceilingheight = around[i][1] * U;
			others[i].lightlevel = static_cast<int16_t>(around[i][2]);
			// Alternate which side S is on.
			lines[i].frontsector = i % 2 ? &self : &others[i];
			lines[i].backsector = i % 2 ? &others[i] : &self;
		}
		lines[around.size()].frontsector = &self; // one-sided
		lines[around.size() + 1].frontsector = lines[around.size() + 1].backsector = &self;
		for (line_t &l : lines)
			pointers.push_back(&l);
		self.lines = pointers.data();
		self.linecount = pointers.size();
	}
};

TEST(NeighbourQueries, AroundASector)
{
	Neighbourhood n(32, 128, 200, {{0, 256, 160}, {64, 96, 250}, {128, 300, 100}});
	const sector_t *s = &n.self;
	EXPECT_EQ(P_FindLowestFloorSurrounding(s), 0);
	EXPECT_EQ(P_FindHighestFloorSurrounding(s), 128 * U);
	EXPECT_EQ(P_FindLowestCeilingSurrounding(s), 96 * U);
	EXPECT_EQ(P_FindHighestCeilingSurrounding(s), 300 * U);
	// The second argument is the upper limit the search starts from: 255 gives way to the darkest
	// neighbour at 100, while no neighbour is below 50.
	EXPECT_EQ(P_FindMinSurroundingLight(s, 255), 100);
	EXPECT_EQ(P_FindMinSurroundingLight(s, 50), 50);

	const struct
	{
		int height, higher, lower;
	} steps[] = {
		{64, 128, 0},
		{128, 128, 64}, // nothing higher: the height itself
		{0, 64, 0},     // nothing lower
		{-10, 0, -10},
		{32, 64, 0},
	};
	// The comparisons are strict and leave out the sector's own floor of 32: from 64 the next
	// lower floor is 0, and from 0 the next higher is 64.
	for (const auto &c : steps)
	{
		SCOPED_TRACE(c.height);
		EXPECT_EQ(P_FindNextHighestFloor(s, c.height * U), c.higher * U);
		EXPECT_EQ(P_FindNextLowestFloor(s, c.height * U), c.lower * U);
	}
}

TEST(NeighbourQueries, OwnFloorCountsOnlyForTheLowest)
{
	Neighbourhood n(-64, 128, 200, {{0, 256, 160}, {64, 96, 250}});
	EXPECT_EQ(P_FindLowestFloorSurrounding(&n.self), -64 * U) << "never above the sector's own floor";
	Neighbourhood high(500, 600, 200, {{0, 256, 160}});
	EXPECT_EQ(P_FindHighestFloorSurrounding(&high.self), 0) << "the own floor is ignored";
	Neighbourhood deep(0, 128, 200, {{-1000, -900, 160}});
	EXPECT_EQ(P_FindHighestFloorSurrounding(&deep.self), -1000 * U) << "below the -500 used for no neighbour";
}

TEST(NeighbourQueries, OnlyOneSidedLines)
{
	Neighbourhood n(16, 128, 200, {});
	const sector_t *s = &n.self;
	EXPECT_EQ(P_FindLowestFloorSurrounding(s), 16 * U);
	// The line with the sector on both sides counts as no neighbour, or the highest floor would be
	// 16. What comes back is the value the search starts from.
	EXPECT_EQ(P_FindHighestFloorSurrounding(s), -500 * U);
	EXPECT_EQ(P_FindLowestCeilingSurrounding(s), 32000 * U);
	EXPECT_EQ(P_FindHighestCeilingSurrounding(s), 0);
	EXPECT_EQ(P_FindNextHighestFloor(s, 7 * U), 7 * U);
	EXPECT_EQ(P_FindNextLowestFloor(s, 7 * U), 7 * U);
	EXPECT_EQ(P_FindMinSurroundingLight(s, 99), 99);
}

} // namespace

} // namespace unity_world_neighbour_queries_test
