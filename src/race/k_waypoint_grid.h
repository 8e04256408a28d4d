// A uniform grid over a level's waypoints in whole map units, so that the
// waypoints near an object are found without reading every waypoint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where one waypoint stands: its place and radius in whole map units (each
// coordinate divided toward zero), or absent (a removed object).
struct waypointplace_t
{
	int32_t x = 0, y = 0;
	uint32_t radius = 0;
	bool present = false;
};

// Each cell lists the waypoints whose radius box covers it and those that
// stand in it. A waypoint too wide for the grid is listed apart and found by
// every query.
class WaypointGrid
{
public:
	void Build(const std::vector<waypointplace_t> &places);
	// The waypoints a query can find, in index order and each once: those
	// whose radius box holds (x, y), and those standing less than reach units
	// from it along both axes. out is replaced.
	void Gather(int32_t x, int32_t y, uint32_t reach, std::vector<uint32_t> &out);

private:
	struct Span
	{
		int64_t low, high; // columns (or rows), inclusive
	};
	Span Columns(int64_t low, int64_t high) const;
	Span Rows(int64_t low, int64_t high) const;
	size_t Cell(int64_t column, int64_t row) const;
	void Take(uint32_t index, std::vector<uint32_t> &out);
	void GatherStanding(int32_t x, int32_t y, uint32_t reach, std::vector<uint32_t> &out);
	void CountCells(const std::vector<waypointplace_t> &places);

	int32_t originx_ = 0, originy_ = 0;
	int64_t columns_ = 0, rows_ = 0;
	size_t count_ = 0;
	// The smallest radius of a listed waypoint: a reach within it finds none
	// that the radius boxes did not.
	uint32_t smallestradius_ = 0;
	std::vector<waypointplace_t> places_;
	std::vector<size_t> coverstart_, standstart_; // per cell, then one past the last
	std::vector<uint32_t> covering_, standing_;
	std::vector<uint32_t> wide_;
	std::vector<uint32_t> seen_; // per waypoint, the query that last took it
	uint32_t query_ = 0;
};
