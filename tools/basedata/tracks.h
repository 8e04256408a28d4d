// The generated courses of the base data set: race tracks drawn from a
// closed centre line through a few control points, and the battle arena.
// Each comes out as UDMF map text for the node builder.
#pragma once

#include <string>
#include <vector>

namespace basedata
{

struct TrackPoint
{
	double x, y;
};

// Where a course object stands: a share of the lap from the finish line and
// a share of the road's width from its centre (-0.5 its right edge, 0.5 its
// left edge).
struct TrackSpot
{
	double lap;
	double across;
};

struct TrackLayout
{
	const char *lump;                 // the map's lump name
	std::vector<TrackPoint> controls; // the centre line, anticlockwise; the first two points make the home straight
	double width;                     // of the road
	std::vector<double> item_rows;    // a row of item boxes across the road at each share of the lap
	std::vector<double> ring_lines;   // five rings along the centre line from each
	std::vector<TrackSpot> sneaker_panels, item_capsules;
	const char *outer_wall, *second_wall; // the outer wall's textures, taken in turn
};

// The generated courses of the first cup after MAP01.
const std::vector<TrackLayout> &CupTrackLayouts();

// The map text of a course: the road as one sector between its outer wall
// and a raised grass island, waypoints along the centre line (the first on
// the finish line across the home straight), sixteen starts behind the line,
// item boxes, rings, sneaker panels, item capsules and flags on the island.
// Throws std::runtime_error when the layout runs clockwise or its road's
// edges cross themselves or each other.
std::string TrackTextmap(const TrackLayout &layout);

// The battle arena's map text: an octagonal floor round the map's origin
// (where overtime's barrier closes), four pillars, sixteen battle starts
// facing the middle, item spots and the battle UFO's spawners.
std::string BattleArenaTextmap();

} // namespace basedata
