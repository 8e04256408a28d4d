// The blockmap built from the lines and read from a lump, and the reject table.
#include <gtest/gtest.h>

#include <set>

#include "map_test_util.h"
#include "fixtures/node_writer.h"

namespace unity_world_blockmap_test
{

namespace
{

using namespace yrvo::fixtures;
using Segment = std::array<int, 4>; // x1, y1, x2, y2 in units

// A map of the given lines, each with its own two vertices, all in one sector.
TextmapWriter LinesMap(const std::vector<Segment> &segments)
{
	// Segment i owns vertices 2i and 2i + 1 and sidedef i, so line numbers in the cell lists match
	// positions in the argument. Nothing is shared between lines, even where their ends meet.
	TextmapWriter map;
	for (const Segment &s : segments)
	{
		map.Block("vertex", {{"x", std::to_string(s[0])}, {"y", std::to_string(s[1])}});
		map.Block("vertex", {{"x", std::to_string(s[2])}, {"y", std::to_string(s[3])}});
	}
	map.Block("sector", {{"texturefloor", TextmapWriter::Quote("F")}, {"textureceiling", TextmapWriter::Quote("C")}});
	for (std::size_t i = 0; i < segments.size(); i++)
	{
		// Without a back side each line is one-sided, and the single sector is enough for all of
		// them.
		map.Block("linedef",
			{{"v1", std::to_string(2 * i)}, {"v2", std::to_string(2 * i + 1)}, {"sidefront", std::to_string(i)}});
		map.Block("sidedef", {{"sector", "0"}});
	}
	return map;
}

class Blockmap : public MapTest
{
protected:
	void Build(const std::vector<Segment> &segments)
	{
		// A fatal assertion in a helper returns from the helper only; the calling test goes on
		// after a failed load.
		ASSERT_TRUE(Load(LinesMap(segments))) << log;
		P_CreateBlockMap();
	}
	std::vector<int32_t> Cell(int column, int row) const
	{
		std::vector<int32_t> list;
		// Table entries are offsets in 32-bit words from the start of blockmaplump, not from the
		// table. Cells are numbered row by row.
		const int32_t *at = blockmaplump + blockmap[column + row * bmapwidth];
		EXPECT_EQ(*at, 0);
		for (at++; *at != -1; at++)
			list.push_back(*at);
		return list;
	}
	bool Listed(int column, int row, int32_t line) const
	{
		const auto list = Cell(column, row);
		return std::find(list.begin(), list.end(), line) != list.end();
	}
};

TEST_F(Blockmap, GridComesFromTheVerticesInWholeUnits)
{
	// The extent is 127 units and 127 >> 7 is 0, so one cell is enough. An extent of 128 would
	// already need a second.
	Build({{0, 0, 127, 0}, {127, 0, 127, 127}});
	EXPECT_EQ(bmapwidth, 1);
	EXPECT_EQ(bmapheight, 1);

	P_UnloadLevel();
	// The smallest coordinates become the origin, negative ones included. The extents 700 and 920
	// give 5 + 1 columns and 7 + 1 rows.
	Build({{-300, -20, 400, 900}});
	EXPECT_EQ(bmaporgx, -300 * FRACUNIT);
	EXPECT_EQ(bmaporgy, -20 * FRACUNIT);
	EXPECT_EQ(bmapwidth, (700 >> 7) + 1);
	EXPECT_EQ(bmapheight, (920 >> 7) + 1);
}

TEST_F(Blockmap, AxisAlignedLinesTakeTheirNeighbourCells)
{
	// Line 0 spans the grid (5 × 4 cells); line 1 is vertical at x = 256 in
	// rows 1 and 2; line 2 horizontal at y = 384 in columns 3 and 4 (row 3).
	Build({{0, 0, 639, 511}, {256, 130, 256, 300}, {400, 384, 639, 384}});
	ASSERT_EQ(bmapwidth, 5);
	ASSERT_EQ(bmapheight, 4);
	for (int row = 0; row < 4; row++)
		for (int column = 0; column < 5; column++)
		{
			EXPECT_EQ(Listed(column, row, 1), column >= 1 && column <= 3 && row >= 1 && row <= 2)
				<< column << "," << row;
			EXPECT_EQ(Listed(column, row, 2), column >= 3 && row >= 2) << column << "," << row;
		}
}

TEST_F(Blockmap, WidenedColumnsOutsideTheGridFallIntoTheNextRow)
{
	// A vertical line in column 0, row 1: its column -1 is the last cell of row 0.
	Build({{0, 0, 383, 383}, {0, 140, 0, 200}});
	ASSERT_EQ(bmapwidth, 3);
	EXPECT_TRUE(Listed(0, 1, 1));
	EXPECT_TRUE(Listed(1, 1, 1));
	EXPECT_TRUE(Listed(2, 0, 1));
	EXPECT_FALSE(Listed(2, 1, 1));
}

TEST_F(Blockmap, DiagonalLinesGoWhereTheBoxTestSeesACrossing)
{
	// x + y = 256 touches the top right corner of cell (0,0) and the bottom
	// left corner of cell (1,1); only the first counts as a crossing.
	Build({{0, 256, 256, 0}});
	EXPECT_TRUE(Listed(0, 0, 0));
	EXPECT_FALSE(Listed(1, 1, 0));
	EXPECT_TRUE(Listed(1, 0, 0));
	EXPECT_TRUE(Listed(0, 1, 0));
	EXPECT_FALSE(Listed(2, 2, 0));
}

TEST_F(Blockmap, ListsDescendAndEmptyCellsShareOneList)
{
	// The first three lines share column 0. The fourth stretches the grid to 4 × 4 so that cells
	// far from every line exist.
	Build({{0, 0, 100, 0}, {0, 10, 100, 10}, {0, 20, 100, 20}, {500, 500, 510, 500}});
	EXPECT_EQ(Cell(0, 0), (std::vector<int32_t>{2, 1, 0}));
	const std::size_t cells = static_cast<std::size_t>(bmapwidth) * bmapheight;
	// Four header words and 16 table entries come first, so the shared empty list starts at word
	// 20. Cell 2 and cell 5 both point there. Code that edits one empty cell's list in place would
	// change them all.
	EXPECT_EQ(blockmap[2], static_cast<int32_t>(4 + cells));
	EXPECT_EQ(blockmap[bmapwidth + 1], blockmap[2]);
	EXPECT_EQ(blockmaplump[4 + cells], 0);
	EXPECT_EQ(blockmaplump[4 + cells + 1], -1);
}

class BlockmapLumpRead : public Blockmap
{
protected:
	// The split room's blockmap as a lump: 2 × 2 cells at (-64, -64).
	BlockmapLump RoomLump() const
	{
		BlockmapLump lump;
		// The origin differs from the one a rebuild would choose, (0, 0). The grid is 2 × 2 either
		// way, so the size alone cannot tell a read lump from a rebuilt one.
		lump.x = lump.y = -64;
		lump.columns = lump.rows = 2;
		// Lists go row by row: (0, 0), (1, 0), (0, 1), (1, 1). They are shorter than the builder
		// would make them.
		lump.cells = {{3}, {3, 2}, {0}, {1, 0}};
		return lump;
	}
	void LoadRoom() { ASSERT_TRUE(Load(TextmapWriter::Room())) << log; }
	void Read(const Bytes &data)
	{
		// Each read replaces the log, so it holds the messages of the latest P_LoadBlockMap only.
		testing::internal::CaptureStderr();
		P_LoadBlockMap(data.data(), data.size());
		log = testing::internal::GetCapturedStderr();
	}
	// After a rebuild all four walls are in cell (0, 0): two lie on its edges, and the walls at
	// 128 reach it by widening. The lump's own list there has one line.
	bool WasBuilt() const { return bmaporgx == 0 && bmapwidth == 2 && bmapheight == 2 && Cell(0, 0).size() == 4; }
};

TEST_F(BlockmapLumpRead, FittingLumpsAreRead)
{
	LoadRoom();
	Bytes data = RoomLump().Build();
	// 0x1FFFF is 131,071 bytes, the largest size still read; one byte more is the first case of
	// the next test.
	data.resize(0x1FFFF); // padding after the lists is allowed, up to the size limit
	Read(data);
	EXPECT_EQ(bmaporgx, -64 * FRACUNIT);
	EXPECT_EQ(bmaporgy, -64 * FRACUNIT);
	EXPECT_EQ(bmapwidth, 2);
	EXPECT_EQ(Cell(1, 0), (std::vector<int32_t>{3, 2}));
	EXPECT_EQ(blockmaplump[blockmap[0] + 2], -1);
	ASSERT_NE(blocklinks, nullptr);
	// Cell 3 is the last of the four, so this checks that the link tables are cleared to their
	// end.
	EXPECT_EQ(blocklinks[3], nullptr);
	EXPECT_EQ(polyblocklinks[3], nullptr);
	EXPECT_EQ(precipblocklinks[3], nullptr);
}

TEST_F(BlockmapLumpRead, LumpsThatDoNotFitAreRebuilt)
{
	struct Case
	{
		const char *name;
		// The lump is passed by value, so a case may change it freely. Sizes are chosen at the
		// edges: 6 bytes cut the 8-byte header, and a shortening by 2 removes just the last end
		// word. Byte 4 is the low byte of the column count.
		std::function<Bytes(BlockmapLump)> make;
	};
	// clang-format off
	const Case cases[] = {
		{"131,072 bytes", [](BlockmapLump l) { Bytes b = l.Build(); b.resize(0x20000); return b; }},
		{"empty", [](BlockmapLump) { return Bytes{}; }},
		{"header cut", [](BlockmapLump l) { Bytes b = l.Build(); b.resize(6); return b; }},
		{"grid beyond the lump", [](BlockmapLump l) { Bytes b = l.Build(); b[4] = 200; return b; }},
		{"empty grid", [](BlockmapLump l) { l.rows = 0; return l.Build(); }},
		{"offset beyond the lump", [](BlockmapLump l) { l.offsetoverrides = {{2, 5000}}; return l.Build(); }},
		{"offset into the cell words", [](BlockmapLump l) { l.offsetoverrides = {{2, 5}}; return l.Build(); }},
		{"offset not at a list start", [](BlockmapLump l) { l.offsetoverrides = {{0, 9}}; return l.Build(); }},
		{"line beyond the map", [](BlockmapLump l) { l.cells[3] = {1, 4}; return l.Build(); }},
		{"unfinished list", [](BlockmapLump l) { Bytes b = l.Build(); b.resize(b.size() - 2); return b; }},
	};
	// clang-format on
	for (const Case &c : cases)
	{
		// Reloading for each case removes the blockmap the previous one built. Otherwise WasBuilt
		// could pass on leftovers.
		P_UnloadLevel();
		LoadRoom();
		Read(c.make(RoomLump()));
		EXPECT_TRUE(WasBuilt()) << c.name;
		EXPECT_NE(blocklinks, nullptr) << c.name;
	}
	// The log is from the last case, so the unfinished list has to stay at the end of the table.
	EXPECT_NE(log.find("BLOCKMAP lump has an unfinished cell list"), std::string::npos) << log;
}

TEST_F(Blockmap, RejectIsCopiedAtFullSize)
{
	ASSERT_TRUE(Load(LinesMap({{0, 0, 1, 1}}))) << log;
	numsectors = 5; // 25 bits: 4 bytes
	// Bits are numbered row * 5 + column: {1, 3} is bit 8, the lowest of byte 1, and {4, 4} is bit
	// 24, the lowest of byte 3.
	const Bytes full = RejectLump(5, {{1, 3}, {4, 4}});
	P_LoadReject(full.data(), full.size());
	ASSERT_NE(rejectmatrix, nullptr);
	EXPECT_EQ(rejectmatrix[1], 0x01); // bit 8
	EXPECT_EQ(rejectmatrix[3], 0x01); // bit 24

	const uint8_t shortlump[] = {0xFF};
	// One byte for a table of four: the given byte is kept and the other three are filled with
	// zeros, which reject nothing.
	P_LoadReject(shortlump, 1);
	ASSERT_NE(rejectmatrix, nullptr);
	EXPECT_EQ(rejectmatrix[0], 0xFF);
	EXPECT_EQ(rejectmatrix[1] | rejectmatrix[2] | rejectmatrix[3], 0);

	testing::internal::CaptureStderr();
	// An empty lump also drops the table loaded just before, so stale bits cannot outlive it.
	P_LoadReject(shortlump, 0);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("P_LoadReject: REJECT lump has size 0, will not be loaded"),
		std::string::npos);
	EXPECT_EQ(rejectmatrix, nullptr);
	P_LoadReject(nullptr, 0);
	EXPECT_EQ(rejectmatrix, nullptr);
	// Back to the one sector the map really has, before anything walks the sectors by this count.
	numsectors = 1;
}

} // namespace

} // namespace unity_world_blockmap_test
