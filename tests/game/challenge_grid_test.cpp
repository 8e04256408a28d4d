// The challenge grid: its width, the random layout, checking a loaded grid
// and the drawing flags of its cells.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/z_zone.h"
#include "game/m_cond.h"
#include "math/m_random.h"
#include "resources/dehacked.h"
#include "support/test_world.h"

namespace unity_game_challenge_grid_test
{

namespace
{

// Grid ids count from 0 and stay below MAXUNLOCKABLES, so that value can mark a cell with no tile.
constexpr uint16_t kEmpty = MAXUNLOCKABLES;

class ChallengeGrid : public TestWorld
{
protected:
	ChallengeGrid() { M_NewGameDataStruct(); }

	// big major and small other unlockables, numbered in that order.
	static void Unlockables(int big, int small)
	{
		// The text numbers unlockables from 1 while the grid stores ids from 0. With big = 2,
		// UNLOCKABLE 1 and 2 become ids 0 and 1, so an id is a major exactly when it is below big.
		std::string text;
		for (int i = 0; i < big + small; i++)
			text += "UNLOCKABLE " + std::to_string(i + 1) + "\nTYPE = ENCORE\nCONDITIONSET = 1\n" +
				(i < big ? "MAJORUNLOCK = TRUE\n" : "") + "\n";
		yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// Cells are stored column by column. With five rows, column 1, row 2 is index 1 * 5 + 2 = 7.
	static uint16_t Cell(uint16_t x, uint16_t y) { return gamedata->challengegrid[x * CHALLENGEGRIDHEIGHT + y]; }
	static uint32_t Cells() { return gamedata->gridwidth * CHALLENGEGRIDHEIGHT; }

	// Every unlockable is on the grid: majors as one 2 x 2 block (reaching
	// over from the last column to column 0), the others once.
	static void ExpectWhole(int big, int small)
	{
		// A failed ASSERT returns from this helper only; the test that called it goes on.
		ASSERT_NE(gamedata->challengegrid, nullptr);
		// Cells are gathered column by column and from the top down, so the first entry of an id
		// is the top cell of its lowest-numbered column. The block check below relies on that
		// order.
		std::map<uint16_t, std::vector<std::pair<uint16_t, uint16_t>>> where;
		for (uint16_t x = 0; x < gamedata->gridwidth; x++)
			for (uint16_t y = 0; y < CHALLENGEGRIDHEIGHT; y++)
				if (Cell(x, y) != kEmpty)
					where[Cell(x, y)].push_back({x, y});
		// This catches both an unlockable that was left out and an id that belongs to none.
		ASSERT_EQ(where.size(), static_cast<std::size_t>(big + small));
		for (const auto &[id, cells] : where)
		{
			if (id >= big)
			{
				EXPECT_EQ(cells.size(), 1u) << id;
				continue;
			}
			ASSERT_EQ(cells.size(), 4u) << id;
			const auto [x, y] = cells[0];
			// The modulo makes column 0 the right-hand neighbour of the last column.
			const uint16_t right = (x + 1) % gamedata->gridwidth;
			EXPECT_EQ(Cell(x, y + 1), id);
			// When a block wraps, its first entry is in column 0 and its other half lies to the
			// left, in the last column. Looking to the right would then fail on a correct grid.
			// The count of four was already checked.
			if (x == 0 && Cell(gamedata->gridwidth - 1, y) == id)
				continue; // the block reaches over from the last column
			EXPECT_EQ(Cell(right, y), id) << id;
			EXPECT_EQ(Cell(right, y + 1), id) << id;
		}
	}
};

TEST_F(ChallengeGrid, WidthsFromTheTileCounts)
{
	struct Case
	{
		uint32_t big, small;
		uint16_t width;
	};
	// The widths fit this count: two majors take four of the five rows of a column pair, small
	// tiles fill what is left, and further columns hold five each. For 24 and 40, the majors need
	// 24 columns with 24 cells over; the other 16 small tiles need 4 more, giving 28.
	const Case cases[] = {{24, 40, 28}, {2, 300, 62}, {0, 12, 3}, {3, 8, 4}, {1, 0, 2}, {0, 0, 0}};
	for (const Case &c : cases)
		EXPECT_EQ(M_ChallengeGridWidth(c.big, c.small), c.width) << c.big << " + " << c.small;
}

TEST_F(ChallengeGrid, NothingToShowBuildsNothing)
{
	// No unlockables have been defined at this point, so there is nothing to place.
	M_PopulateChallengeGrid();
	EXPECT_EQ(gamedata->challengegrid, nullptr);
	EXPECT_EQ(gamedata->gridwidth, 0);
}

TEST_F(ChallengeGrid, EveryUnlockableGetsItsTiles)
{
	Unlockables(2, 300);
	M_PopulateChallengeGrid();
	EXPECT_EQ(gamedata->gridwidth, 62);
	ExpectWhole(2, 300);
	// The pointer is compared and not the contents, so a rebuild that happened to give the same
	// layout would fail too.
	uint16_t *before = gamedata->challengegrid;
	M_PopulateChallengeGrid();
	EXPECT_EQ(gamedata->challengegrid, before) << "an existing grid stays";
}

TEST_F(ChallengeGrid, WideGridsPlaceBigTilesAcrossTheWrap)
{
	Unlockables(10, 90);
	bool wrapped = false;
	// Placement is random, so no single seed can promise a wrapped block. The loop stops at the
	// first seed that gives one and checks each grid on the way.
	for (uint32_t seed = 1; seed <= 60 && !wrapped; seed++)
	{
		M_ResetRandom(seed);
		// The old grid has to go first, since populating leaves an existing one as it is. Clearing
		// the pointer after the free is what lets the next call build.
		Z_Free(gamedata->challengegrid);
		gamedata->challengegrid = nullptr;
		M_PopulateChallengeGrid();
		ASSERT_GE(gamedata->gridwidth, 20);
		ExpectWhole(10, 90);
		const uint16_t last = gamedata->gridwidth - 1;
		// An id below 10 is a major, which leaves out small tiles and empty cells. The same major
		// in the last column and in column 0 of one row means that its block wraps.
		for (uint16_t y = 0; y < CHALLENGEGRIDHEIGHT; y++)
			wrapped |= Cell(last, y) < 10 && Cell(0, y) == Cell(last, y);
	}
	EXPECT_TRUE(wrapped);
}

TEST_F(ChallengeGrid, TightLayoutsComeOutOverManySeeds)
{
	// Few columns and small tiles that fit the cells left over: the big tiles
	// must pair up in each column pair, which random draws rarely manage.
	const int layouts[][2] = {{4, 2}, {6, 6}, {5, 4}, {24, 40}, {1, 0}, {2, 0}};
	for (const auto &layout : layouts)
		for (uint32_t seed = 1; seed <= 25; seed++)
		{
			// Everything is reset for each seed, or the 64 unlockables of the fourth layout would
			// still be there when the fifth defines one. The seed is set before the grid is built,
			// so a failing layout can be repeated from the trace.
			yrvo::test::ResetDefinitions();
			M_NewGameDataStruct();
			M_ResetRandom(seed);
			Unlockables(layout[0], layout[1]);
			M_PopulateChallengeGrid();
			SCOPED_TRACE(
				std::to_string(layout[0]) + " + " + std::to_string(layout[1]) + " seed " + std::to_string(seed));
			ExpectWhole(layout[0], layout[1]);
			// The computed width is a lower bound here: a built grid may be wider than the tile
			// counts ask for.
			EXPECT_GE(gamedata->gridwidth, M_ChallengeGridWidth(layout[0], layout[1]));
		}
}

class LoadedGrid : public ChallengeGrid
{
protected:
	LoadedGrid()
	{
		// This gives ids 0 for the major and 1 to 3 for the small tiles, the numbers used in the
		// grids below.
		Unlockables(1, 3);
		// Column 0: the major (rows 0-1 with column 1), then 1, 2; column 1: the major, 3, empty.
		Use({0, 0, 1, 2, kEmpty, 0, 0, 3, kEmpty, kEmpty});
	}
	static void Use(const std::vector<uint16_t> &cells)
	{
		// The grid in gamedata is replaced by a zone block of two bytes a cell, which a later
		// Z_Free can release. The number of cells must be a multiple of the column height, because
		// the width comes from a whole division: 10 cells make 2 columns.
		Z_Free(gamedata->challengegrid);
		gamedata->gridwidth = static_cast<uint16_t>(cells.size() / CHALLENGEGRIDHEIGHT);
		gamedata->challengegrid = static_cast<uint16_t *>(Z_Malloc(cells.size() * 2, ZT_STATIC, nullptr));
		std::copy(cells.begin(), cells.end(), gamedata->challengegrid);
	}
	static std::vector<uint16_t> Grid()
	{
		// A dropped grid reads as an empty vector, which is how the cases below write that result.
		return gamedata->challengegrid
			? std::vector<uint16_t>(gamedata->challengegrid, gamedata->challengegrid + Cells())
			: std::vector<uint16_t>{};
	}
};

TEST_F(LoadedGrid, AGoodGridStays)
{
	const std::vector<uint16_t> before = Grid();
	M_SanitiseChallengeGrid();
	EXPECT_EQ(Grid(), before);
}

TEST_F(LoadedGrid, BadCellsAreEmptiedOrTheGridDropped)
{
	struct Case
	{
		const char *what;
		std::vector<uint16_t> cells;
		std::vector<uint16_t> after; // empty: dropped
	};
	// In the first case tile 1 appears again in column 0, row 4, and 900 matches none of the four
	// unlockables; both cells are emptied and the rest is kept. A tile that is missing, or a major
	// with more than four cells, costs the whole grid instead.
	const Case cases[] = {
		{"a duplicate small tile is emptied", {0, 0, 1, 2, 1, 0, 0, 3, 900, kEmpty},
			{0, 0, 1, 2, kEmpty, 0, 0, 3, kEmpty, kEmpty}},
		{"a missing small tile drops the grid", {0, 0, 1, 2, kEmpty, 0, 0, kEmpty, kEmpty, kEmpty}, {}},
		{"a major five times drops the grid", {0, 0, 1, 2, 0, 0, 0, 3, kEmpty, kEmpty}, {}},
		{"a major six times drops the grid", {0, 0, 1, 2, 0, 0, 0, 3, 0, kEmpty}, {}},
	};
	for (const Case &c : cases)
	{
		Use(c.cells);
		M_SanitiseChallengeGrid();
		EXPECT_EQ(Grid(), c.after) << c.what;
		if (c.after.empty())
		{
			EXPECT_EQ(gamedata->gridwidth, 0) << c.what;
		}
	}
}

TEST_F(LoadedGrid, DrawingFlagsJoinTheMajorTileAndHintAtUnlockedNeighbours)
{
	// One record is needed for each cell, laid out like the grid itself.
	std::vector<challengegridextradata_t> records(Cells());
	M_UpdateChallengeGridExtraData(records.data());
	auto flags = [&](int x, int y) { return records[x * CHALLENGEGRIDHEIGHT + y].flags; };
	EXPECT_EQ(flags(0, 0), 0) << "a locked small neighbour clears the all-clear flag";
	// The top left cell stands for the whole major tile. The other three say how they join it, and
	// the one diagonal to it is not drawn.
	EXPECT_EQ(flags(1, 0), CHE_CONNECTEDLEFT);
	EXPECT_EQ(flags(0, 1), CHE_CONNECTEDUP);
	EXPECT_EQ(flags(1, 1), CHE_DONTDRAW);

	gamedata->unlocked[1] = true;
	// Flags are worked out only in this call, so it is repeated after each change to the unlocked
	// list.
	M_UpdateChallengeGridExtraData(records.data());
	EXPECT_EQ(flags(0, 0), CHE_HINT) << "an unlocked neighbour below, a locked one (3) still beside";
	EXPECT_EQ(flags(0, 3), CHE_HINT) << "tile 2 touches the unlocked tile 1 above";

	// Tiles 1 and 3 are the small ones right below the major's two columns, so with both open none
	// of its small neighbours is locked.
	gamedata->unlocked[3] = true;
	M_UpdateChallengeGridExtraData(records.data());
	EXPECT_EQ(flags(0, 0), CHE_HINT | CHE_ALLCLEAR) << "every small neighbour is open";
	// There is no result to check: the call just has to return when it is given no records.
	M_UpdateChallengeGridExtraData(nullptr);
}

} // namespace

} // namespace unity_game_challenge_grid_test
