/*
 * Sorts waypoints into square cells and answers which of them are near a point, mostly from short
 * per-cell lists. Build counts the entries of each cell, turns the counts into start offsets and
 * then fills two flat index arrays, one by radius box and one by standing place. Gather joins the
 * wide list, the list of the point's cell and, for a larger reach, the standing lists. Build
 * copies the places, so it must run again when a waypoint moves or changes radius. Each query
 * writes its number into shared stamps, so two queries must not run on one grid at the same time.
 */
#include "race/k_waypoint_grid.h"

#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kCellShift = 8; // cells of 256 map units
// A waypoint whose radius box would cover more cells than this is listed apart.
constexpr int64_t kMostCellsPerWaypoint = 256;

int64_t Distance(int64_t a, int64_t b)
{
	return std::llabs(a - b);
}

} // namespace

// Clips a range of map units to the grid's columns. The shift rounds down, so a place one unit
// before the origin is in column -1, not 0. A range wholly outside comes back with low above high,
// which callers read as empty: with four columns, a range starting 1100 units past the origin
// gives low 4 and high 3.
WaypointGrid::Span WaypointGrid::Columns(int64_t low, int64_t high) const
{
	const int64_t first = (low - originx_) >> kCellShift, last = (high - originx_) >> kCellShift;
	return {std::max<int64_t>(first, 0), std::min(last, columns_ - 1)};
}

WaypointGrid::Span WaypointGrid::Rows(int64_t low, int64_t high) const
{
	const int64_t first = (low - originy_) >> kCellShift, last = (high - originy_) >> kCellShift;
	return {std::max<int64_t>(first, 0), std::min(last, rows_ - 1)};
}

size_t WaypointGrid::Cell(int64_t column, int64_t row) const
{
	return static_cast<size_t>(row * columns_ + column);
}

// The grid's extent: every present waypoint's place.
void WaypointGrid::CountCells(const std::vector<waypointplace_t> &places)
{
	int32_t lowx = INT32_MAX, highx = INT32_MIN, lowy = INT32_MAX, highy = INT32_MIN;
	for (const waypointplace_t &place : places)
	{
		if (!place.present)
			continue;
		lowx = std::min(lowx, place.x);
		highx = std::max(highx, place.x);
		lowy = std::min(lowy, place.y);
		highy = std::max(highy, place.y);
	}
	// The bounds are still crossed only when no waypoint is present. The grid then keeps zero
	// columns and rows, which Gather tests before it looks up a cell.
	if (lowx > highx)
		return;
	originx_ = lowx;
	originy_ = lowy;
	// Widened before the subtraction, since two 32-bit places can lie further apart than 32 bits
	// hold. The added one gives the highest place a column: places 0 and 256 need two.
	columns_ = ((int64_t{highx} - lowx) >> kCellShift) + 1;
	rows_ = ((int64_t{highy} - lowy) >> kCellShift) + 1;
}

void WaypointGrid::Build(const std::vector<waypointplace_t> &places)
{
	*this = {};
	places_ = places;
	count_ = places.size();
	seen_.assign(count_, 0);
	CountCells(places);
	const size_t cells = static_cast<size_t>(columns_ * rows_);
	std::vector<Span> covercolumns(count_), coverrows(count_);
	coverstart_.assign(cells + 1, 0);
	standstart_.assign(cells + 1, 0);
	// This stays at the maximum if no waypoint is listed in the cells, and then no reach exceeds
	// it and Gather skips the standing lists.
	smallestradius_ = UINT32_MAX;
	for (uint32_t i = 0; i < count_; i++)
	{
		const waypointplace_t &place = places[i];
		if (!place.present)
			continue;
		covercolumns[i] = Columns(int64_t{place.x} - place.radius, int64_t{place.x} + place.radius);
		coverrows[i] = Rows(int64_t{place.y} - place.radius, int64_t{place.y} + place.radius);
		const int64_t width = covercolumns[i].high - covercolumns[i].low + 1;
		const int64_t height = coverrows[i].high - coverrows[i].low + 1;
		// Away from the grid's edges a radius of 2048 touches 17 columns and 17 rows, 289 cells,
		// and so goes to the wide list.
		if (width * height > kMostCellsPerWaypoint)
		{
			wide_.push_back(i);
			// The empty span tells the filling pass below to leave this waypoint out, as it was
			// not counted.
			covercolumns[i] = {0, -1};
			continue;
		}
		smallestradius_ = std::min(smallestradius_, place.radius);
		for (int64_t row = coverrows[i].low; row <= coverrows[i].high; row++)
			for (int64_t column = covercolumns[i].low; column <= covercolumns[i].high; column++)
				coverstart_[Cell(column, row) + 1]++;
		standstart_[Cell(Columns(place.x, place.x).low, Rows(place.y, place.y).low) + 1]++;
	}
	// Counts were stored one slot to the right, so a running sum turns them into starts. Counts of
	// 2, 0 and 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5: the third cell owns entries 2 to 4.
	for (size_t cell = 0; cell < cells; cell++)
	{
		coverstart_[cell + 1] += coverstart_[cell];
		standstart_[cell + 1] += standstart_[cell];
	}
	covering_.resize(coverstart_[cells]);
	standing_.resize(standstart_[cells]);
	// Write positions are copies because filling moves them on, while queries need the starts
	// unchanged.
	std::vector<size_t> coverfill(coverstart_.begin(), coverstart_.end() - 1);
	std::vector<size_t> standfill(standstart_.begin(), standstart_.end() - 1);
	// Going through the waypoints in index order leaves each cell's list ascending, which often
	// spares Gather its sort.
	for (uint32_t i = 0; i < count_; i++)
	{
		const waypointplace_t &place = places[i];
		if (!place.present || covercolumns[i].low > covercolumns[i].high)
			continue;
		for (int64_t row = coverrows[i].low; row <= coverrows[i].high; row++)
			for (int64_t column = covercolumns[i].low; column <= covercolumns[i].high; column++)
				covering_[coverfill[Cell(column, row)]++] = i;
		standing_[standfill[Cell(Columns(place.x, place.x).low, Rows(place.y, place.y).low)]++] = i;
	}
}

void WaypointGrid::Take(uint32_t index, std::vector<uint32_t> &out)
{
	if (seen_[index] == query_)
		return;
	seen_[index] = query_;
	out.push_back(index);
}

// The waypoints standing less than reach units from (x, y) along both axes.
void WaypointGrid::GatherStanding(int32_t x, int32_t y, uint32_t reach, std::vector<uint32_t> &out)
{
	// The one unit off each end matches the strict comparison in near: a place exactly reach units
	// away does not count.
	const Span columns = Columns(int64_t{x} - reach + 1, int64_t{x} + reach - 1);
	const Span rows = Rows(int64_t{y} - reach + 1, int64_t{y} + reach - 1);
	if (columns.low > columns.high || rows.low > rows.high)
		return;
	const auto near = [&](uint32_t i) {
		return Distance(x, places_[i].x) < reach && Distance(y, places_[i].y) < reach;
	};
	// For example, a reach over 40 cells in a graph of 30 waypoints reads the 30 places instead.
	if (static_cast<uint64_t>((columns.high - columns.low + 1) * (rows.high - rows.low + 1)) > count_)
	{
		// Wider than the graph: reading every waypoint costs less.
		for (uint32_t i = 0; i < count_; i++)
			if (places_[i].present && near(i))
				Take(i, out);
		return;
	}
	for (int64_t row = rows.low; row <= rows.high; row++)
		for (int64_t column = columns.low; column <= columns.high; column++)
		{
			const size_t cell = Cell(column, row);
			for (size_t k = standstart_[cell]; k < standstart_[cell + 1]; k++)
				if (near(standing_[k]))
					Take(standing_[k], out);
		}
}

void WaypointGrid::Gather(int32_t x, int32_t y, uint32_t reach, std::vector<uint32_t> &out)
{
	out.clear();
	// Stamp 0 means never taken, so no query may bear that number. When the counter wraps, old
	// stamps are cleared, or they could match a new query and hide its waypoints.
	if (++query_ == 0)
	{
		std::fill(seen_.begin(), seen_.end(), 0);
		query_ = 1;
	}
	// Wide waypoints are added with no distance test, so the result can hold one that is far from
	// the point.
	for (uint32_t i : wide_)
		Take(i, out);
	if (columns_ > 0)
	{
		// A place off the grid is in a radius box only where the box reaches
		// the grid's nearest cell.
		const size_t cell = Cell(std::clamp<int64_t>((int64_t{x} - originx_) >> kCellShift, 0, columns_ - 1),
			std::clamp<int64_t>((int64_t{y} - originy_) >> kCellShift, 0, rows_ - 1));
		for (size_t k = coverstart_[cell]; k < coverstart_[cell + 1]; k++)
		{
			const uint32_t i = covering_[k];
			// The cell list says only that the box touches this cell somewhere, so the point
			// itself is tested, with the box's edge counted as inside.
			if (Distance(x, places_[i].x) <= places_[i].radius && Distance(y, places_[i].y) <= places_[i].radius)
				Take(i, out);
		}
	}
	// Within the smallest radius, whatever stands that near holds (x, y) in its radius box.
	if (reach > smallestradius_)
		GatherStanding(x, y, reach, out);
	// One cell's list alone is in index order already.
	if (!std::is_sorted(out.begin(), out.end()))
		std::sort(out.begin(), out.end());
}
