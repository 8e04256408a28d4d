// The challenge grid: five rows of tiles, major unlockables taking 2 x 2 cells.
#include <algorithm>
#include <vector>

#include "core/z_zone.h"
#include "game/m_cond.h"
#include "math/m_random.h"
#include "sdl/i_system.h"

namespace
{

// Builds, repairs and annotates the grid of challenge tiles, stored column by column in one array
// of unlockable ids. M_PopulateChallengeGrid picks a width, places the big tiles at random and
// deals the small ones into what is left; M_SanitiseChallengeGrid checks a stored grid and drops
// one that no longer fits, so that the next populate call draws it anew.
// M_UpdateChallengeGridExtraData derives the hint and connection flags from the finished grid. The
// empty mark is one past the last id, so ValidRow rejects it.
constexpr uint16_t EMPTYCELL = MAXUNLOCKABLES;
// From this width big tiles may reach over from the last column into column 0.
constexpr uint16_t WRAPWIDTH = 20;
// Placements that may run out before the grid is widened.
constexpr int32_t PLACEMENTTRIES = 16;

bool ValidRow(uint16_t id)
{
	return id < MAXUNLOCKABLES && unlockables[id].conditionset;
}

struct Cell
{
	uint16_t x, y;
};

class Grid
{
public:
	Grid(uint16_t *cells, uint16_t width) : cells_(cells), width_(width) {}

	uint16_t &At(uint16_t x, uint16_t y) { return cells_[x * CHALLENGEGRIDHEIGHT + y]; }
	uint16_t Right(uint16_t x) const { return x + 1 < width_ ? x + 1 : 0; }
	uint16_t Left(uint16_t x) const { return x ? x - 1 : width_ - 1; }

	void PlaceBig(Cell at, uint16_t id)
	{
		// at.y may be at most 3, or y + 1 would land in row 0 of the next column.
		At(at.x, at.y) = At(at.x, at.y + 1) = At(Right(at.x), at.y) = At(Right(at.x), at.y + 1) = id;
	}

	// Columns closer than two apart, the last column next to column 0.
	bool ColumnsTouch(uint16_t a, uint16_t b) const
	{
		const uint16_t d = a > b ? a - b : b - a;
		return d < 2 || d == width_ - 1;
	}

private:
	uint16_t *cells_;
	uint16_t width_;
};

// Rows 0..3 of every column but the last; of every column in a grid that wraps.
std::vector<Cell> BigCandidates(uint16_t width)
{
	std::vector<Cell> candidates;
	const uint16_t columns = width >= WRAPWIDTH ? width : width - 1;
	for (uint16_t x = 0; x < columns; x++)
		for (uint16_t y = 0; y + 1 < CHALLENGEGRIDHEIGHT; y++)
			candidates.push_back({x, y});
	return candidates;
}

// Places every big tile at random; false when the candidates ran out first.
bool PlaceBigTiles(Grid &grid, uint16_t width, std::vector<uint16_t> big)
{
	std::vector<Cell> candidates = BigCandidates(width);
	while (!big.empty())
	{
		if (candidates.empty())
			return false;
		const Cell at = candidates[M_RandomKey(static_cast<int32_t>(candidates.size()))];
		grid.PlaceBig(at, big.back());
		big.pop_back();
		for (std::size_t i = 0; i < candidates.size();)
		{
			const Cell c = candidates[i];
			const int32_t dy = c.y - at.y;
			if (dy > -2 && dy < 2 && grid.ColumnsTouch(c.x, at.x))
			{
				// The last candidate takes the freed slot and i stays, so that it is tested too. A
				// tile at (2, 1) removes the corners in columns 1 to 3 and rows 0 to 2.
				candidates[i] = candidates.back();
				candidates.pop_back();
			}
			else
				i++;
		}
	}
	return true;
}

uint16_t *NewGrid(uint16_t width)
{
	const std::size_t count = static_cast<std::size_t>(width) * CHALLENGEGRIDHEIGHT;
	auto *cells = static_cast<uint16_t *>(Z_Malloc(count * sizeof(uint16_t), ZT_STATIC, nullptr));
	if (!cells)
		I_Error("M_PopulateChallengeGrid: was not able to allocate grid");
	std::fill(cells, cells + count, EMPTYCELL);
	return cells;
}

uint32_t CountEmpty(const uint16_t *cells, uint16_t width)
{
	return static_cast<uint32_t>(std::count(cells, cells + width * CHALLENGEGRIDHEIGHT, EMPTYCELL));
}

// Deals the small tiles over the empty cells at random.
void PlaceSmallTiles(uint16_t *cells, uint16_t width, std::vector<uint16_t> small, uint32_t empty)
{
	// Padding with empty marks up to the number of free cells spreads the gaps at random too.
	// empty must not be below the number of small tiles, or the resize would drop some.
	small.resize(empty, EMPTYCELL);
	for (uint32_t i = 0; i < static_cast<uint32_t>(width) * CHALLENGEGRIDHEIGHT && !small.empty(); i++)
	{
		if (cells[i] != EMPTYCELL)
			continue;
		const int32_t pick = M_RandomKey(static_cast<int32_t>(small.size()));
		cells[i] = small[pick];
		small[pick] = small.back();
		small.pop_back();
	}
}

} // namespace

// Two big tiles stack in two columns and leave one row free, so each column there has one spare
// cell, plus four in total where an odd tile has no partner. With 3 big and 10 small tiles the
// width is 4 and the room 8; the remaining 2 add one column, giving 5.
uint16_t M_ChallengeGridWidth(uint32_t big, uint32_t small)
{
	if (!big)
		return static_cast<uint16_t>((small + CHALLENGEGRIDHEIGHT - 1) / CHALLENGEGRIDHEIGHT);
	uint32_t width = big + (big & 1);
	const uint32_t room = width + ((big & 1) ? 4 : 0);
	if (room < small)
		width += (small - room + CHALLENGEGRIDHEIGHT - 1) / CHALLENGEGRIDHEIGHT;
	return static_cast<uint16_t>(width);
}

void M_PopulateChallengeGrid()
{
	if (!gamedata || gamedata->challengegrid)
		return;
	std::vector<uint16_t> big, small;
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		if (unlockables[i].conditionset)
			(unlockables[i].majorunlock ? big : small).push_back(i);
	if (big.empty() && small.empty())
	{
		gamedata->gridwidth = 0;
		return;
	}
	// A layout that does not come out is drawn again, and the grid widens
	// after repeated failures; no layout ends the program.
	uint16_t width = std::max<uint16_t>(M_ChallengeGridWidth(big.size(), small.size()), big.empty() ? 1 : 2);
	for (int32_t failures = 0;; failures++)
	{
		if (failures == PLACEMENTTRIES)
		{
			width += 2;
			failures = 0;
		}
		uint16_t *cells = NewGrid(width);
		Grid grid(cells, width);
		// big is passed by value, so a failed draw leaves the list whole for the next one.
		const bool placed = PlaceBigTiles(grid, width, big);
		const uint32_t empty = CountEmpty(cells, width);
		if (placed && empty >= small.size())
		{
			PlaceSmallTiles(cells, width, small, empty);
			gamedata->challengegrid = cells;
			gamedata->gridwidth = width;
			return;
		}
		Z_Free(cells);
		if (placed)
		{
			width += 2;
			// The loop's increment turns -1 into 0, so the wider grid gets its full number of
			// tries.
			failures = -1;
		}
	}
}

// Counts how often the ids occur. Invalid and surplus cells are collected first and blanked at the
// end, but a big tile without exactly four cells or a missing small tile frees the grid and sets
// the width to 0.
void M_SanitiseChallengeGrid()
{
	if (!gamedata || !gamedata->challengegrid)
		return;
	uint16_t *cells = gamedata->challengegrid;
	const uint32_t count = static_cast<uint32_t>(gamedata->gridwidth) * CHALLENGEGRIDHEIGHT;
	std::vector<uint8_t> seen(MAXUNLOCKABLES, 0);
	std::vector<uint32_t> bad;
	for (uint32_t i = 0; i < count; i++)
	{
		const uint16_t id = cells[i];
		if (!ValidRow(id))
		{
			bad.push_back(i);
			continue;
		}
		if (seen[id] < 6)
			seen[id]++;
		const uint8_t times = seen[id];
		if (times > 5 || (times > 1 && !unlockables[id].majorunlock))
			bad.push_back(i);
	}
	for (uint16_t id = 0; id < MAXUNLOCKABLES; id++)
	{
		if (!unlockables[id].conditionset)
			continue;
		if (unlockables[id].majorunlock ? seen[id] != 4 : !seen[id])
		{
			Z_Free(gamedata->challengegrid);
			gamedata->challengegrid = nullptr;
			gamedata->gridwidth = 0;
			return;
		}
	}
	for (uint32_t i : bad)
		cells[i] = EMPTYCELL;
}

namespace
{

bool Unlocked(uint16_t id)
{
	return gamedata->unlocked[id] != 0;
}

// Folds what a neighbour tells into the owner cell of a tile.
void AddNeighbour(uint8_t &owner, uint16_t self, uint16_t other)
{
	if (!ValidRow(other) || other == self)
		return;
	if (Unlocked(other))
		owner |= CHE_HINT;
	else if (!unlockables[other].majorunlock)
		owner &= ~CHE_ALLCLEAR;
}

} // namespace

// records needs gridwidth * CHALLENGEGRIDHEIGHT entries. The top left cell of a big tile owns its
// hint flags, and the other three cells keep connection flags alone: in a tile at columns 4 and 5,
// rows 1 and 2, cell (5, 2) reports to (4, 1).
void M_UpdateChallengeGridExtraData(challengegridextradata_t *records)
{
	if (!records || !gamedata || !gamedata->challengegrid || !gamedata->gridwidth)
		return;
	const uint16_t width = gamedata->gridwidth;
	Grid grid(gamedata->challengegrid, width);
	auto flags = [&](uint16_t x, uint16_t y) -> uint8_t & { return records[x * CHALLENGEGRIDHEIGHT + y].flags; };
	// The starting flags are set in a pass of their own, because in a wrapping grid column 0
	// already writes to owners in the last column.
	for (uint16_t x = 0; x < width; x++)
		for (uint16_t y = 0; y < CHALLENGEGRIDHEIGHT; y++)
		{
			const uint16_t id = grid.At(x, y);
			flags(x, y) = ValidRow(id) && unlockables[id].majorunlock && !Unlocked(id) ? CHE_ALLCLEAR : 0;
		}
	for (uint16_t x = 0; x < width; x++)
		for (uint16_t y = 0; y < CHALLENGEGRIDHEIGHT; y++)
		{
			const uint16_t id = grid.At(x, y);
			if (!ValidRow(id))
				continue;
			const uint16_t left = grid.Left(x);
			uint16_t ownerx = x, ownery = y;
			uint8_t continues = 0;
			if (grid.At(left, y) == id && !(x == 0 && width < WRAPWIDTH))
			{
				continues |= CHE_CONNECTEDLEFT;
				ownerx = left;
			}
			if (y > 0 && grid.At(x, y - 1) == id)
			{
				continues |= CHE_CONNECTEDUP;
				if (flags(x, y - 1) & CHE_CONNECTEDLEFT)
				{
					continues |= CHE_CONNECTEDLEFT;
					ownerx = left;
				}
				ownery = y - 1;
			}
			uint8_t &owner = flags(ownerx, ownery);
			if (continues)
			{
				owner |= flags(x, y) & CHE_HINT;
				if (!(flags(x, y) & CHE_ALLCLEAR))
					owner &= ~CHE_ALLCLEAR;
				flags(x, y) = continues;
			}
			// With CHE_ALLCLEAR gone and the hint set, further neighbours cannot change the owner.
			if (owner == CHE_HINT)
				continue;
			AddNeighbour(owner, id, grid.At(left, y));
			AddNeighbour(owner, id, grid.At(grid.Right(x), y));
			if (y > 0)
				AddNeighbour(owner, id, grid.At(x, y - 1));
			if (y + 1 < CHALLENGEGRIDHEIGHT)
				AddNeighbour(owner, id, grid.At(x, y + 1));
		}
}
