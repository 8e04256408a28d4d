// The blockmap (the lines of each 128-unit cell) and the reject table: read
// from the map's lumps when they fit the map, else built.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "sdl/i_system.h"
#include "world/p_setup.h"

fixed16_t bmaporgx, bmaporgy;
int32_t bmapwidth, bmapheight;
int32_t *blockmaplump;
int32_t *blockmap;
std::size_t blockmaplumpsize;
mobj_t **blocklinks;
polymaplink_t **polyblocklinks;
precipobj_t **precipblocklinks;
uint8_t *rejectmatrix;

namespace
{

constexpr std::size_t MAXBLOCKMAPLUMP = 0x1FFFF;
constexpr int32_t CELLSHIFT = 7; // 128 units

bool BadLump(const char *why)
{
	CONS_Debug(DBG_SETUP, "P_LoadBlockMap: BLOCKMAP lump %s, building the blockmap instead\n", why);
	return false;
}

// Whether the words of a lump hold a grid whose every cell list lies inside
// it, ends, and names only lines of the map.
bool BlockMapFits(const int32_t *words, std::size_t count)
{
	if (count < 4)
		return BadLump("has no header");
	const std::size_t cells = static_cast<std::size_t>(words[2]) * static_cast<std::size_t>(words[3]);
	if (cells == 0 || cells > count - 4)
		return BadLump("has a grid larger than the lump");
	std::vector<bool> checked(count); // cells may share lists: each is walked once
	for (std::size_t c = 0; c < cells; c++)
	{
		std::size_t at = static_cast<std::size_t>(words[4 + c]);
		if (at < 4 + cells || at >= count || words[at] != 0)
			return BadLump("has a cell list outside the lump");
		if (checked[at])
			continue;
		checked[at] = true;
		for (at++; at < count && words[at] != -1; at++)
			if (static_cast<std::size_t>(words[at]) >= numlines)
				return BadLump("names a line the map does not have");
		if (at == count)
			return BadLump("has an unfinished cell list");
	}
	return true;
}

// Every (cell, line) pair while the blockmap is built, in line order, and
// the number of lines of each cell.
struct CellEntries
{
	std::vector<std::pair<uint32_t, int32_t>> entries;
	std::vector<uint32_t> counts;

	void Add(std::size_t cell, int32_t line)
	{
		try
		{
			entries.emplace_back(static_cast<uint32_t>(cell), line);
		}
		catch (const std::bad_alloc &)
		{
			I_Error("Out of Memory in P_CreateBlockMap");
		}
		counts[cell]++;
	}
};

// Whether a line neither axis-aligned crosses the cell at (column, row).
bool CrossesCell(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t column, int32_t row)
{
	const int32_t left = column << CELLSHIFT, right = left + (1 << CELLSHIFT);
	const int32_t bottom = row << CELLSHIFT, top = bottom + (1 << CELLSHIFT);
	if ((x1 < left && x2 < left) || (x1 > right && x2 > right))
		return false;
	if ((y1 < bottom && y2 < bottom) || (y1 > top && y2 > top))
		return false;

	vertex_t start{};
	start.x = x1 << FRACBITS;
	start.y = y1 << FRACBITS;
	line_t relative{};
	relative.v1 = &start;
	relative.dx = (x2 - x1) << FRACBITS;
	relative.dy = (y2 - y1) << FRACBITS;
	relative.slopetype = (relative.dx > 0) == (relative.dy > 0) ? ST_POSITIVE : ST_NEGATIVE;
	fixed16_t box[4];
	box[BOXLEFT] = left << FRACBITS;
	box[BOXRIGHT] = right << FRACBITS;
	box[BOXBOTTOM] = bottom << FRACBITS;
	box[BOXTOP] = top << FRACBITS;
	return P_BoxOnLineSide(box, &relative) == -1;
}

void AddLineToCells(CellEntries &cells, const line_t &line, int32_t linenum, int32_t minx, int32_t miny)
{
	const int32_t x1 = (line.v1->x >> FRACBITS) - minx, y1 = (line.v1->y >> FRACBITS) - miny;
	const int32_t x2 = (line.v2->x >> FRACBITS) - minx, y2 = (line.v2->y >> FRACBITS) - miny;
	int32_t bx1 = std::min(x1, x2) >> CELLSHIFT, bx2 = std::max(x1, x2) >> CELLSHIFT;
	int32_t by1 = std::min(y1, y2) >> CELLSHIFT, by2 = std::max(y1, y2) >> CELLSHIFT;
	const bool horizontal = line.v1->y == line.v2->y;
	const bool vertical = !horizontal && line.v1->x == line.v2->x;
	if (horizontal)
	{
		by1--;
		by2++;
	}
	else if (vertical)
	{
		bx1--;
		bx2++;
	}
	const int64_t ncells = static_cast<int64_t>(bmapwidth) * bmapheight;
	for (int32_t column = bx1; column <= bx2; column++)
		for (int32_t row = by1; row <= by2; row++)
		{
			// Only the cell number is checked: a widened column just outside the
			// grid lands in the neighbouring row's end cell, as maps expect.
			const int64_t cell = column + static_cast<int64_t>(row) * bmapwidth;
			if (cell < 0 || cell >= ncells)
				continue;
			if (horizontal || vertical || CrossesCell(x1, y1, x2, y2, column, row))
				cells.Add(static_cast<std::size_t>(cell), linenum);
		}
}

void AllocateBlockLinks()
{
	const std::size_t cells = static_cast<std::size_t>(bmapwidth) * static_cast<std::size_t>(bmapheight);
	blocklinks = P_LevelTable<mobj_t *>(cells);
	polyblocklinks = P_LevelTable<polymaplink_t *>(cells);
	precipblocklinks = P_LevelTable<precipobj_t *>(cells);
}

} // namespace

bool P_ReadBlockMapLump(const uint8_t *data, std::size_t size)
{
	if (size == 0 || size > MAXBLOCKMAPLUMP)
		return false;
	const std::size_t count = size / 2;
	std::vector<int32_t> words(count);
	for (std::size_t i = 0; i < count; i++)
	{
		const uint16_t word = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
		if (i < 2)
			words[i] = static_cast<int16_t>(word);
		else
			words[i] = word == 0xFFFF ? -1 : word;
	}
	if (!BlockMapFits(words.data(), count))
		return false;
	blockmaplump = P_LevelTable<int32_t>(count);
	std::memcpy(blockmaplump, words.data(), count * sizeof(int32_t));
	blockmaplumpsize = count;
	bmaporgx = static_cast<fixed16_t>(static_cast<uint32_t>(words[0]) << FRACBITS);
	bmaporgy = static_cast<fixed16_t>(static_cast<uint32_t>(words[1]) << FRACBITS);
	bmapwidth = words[2];
	bmapheight = words[3];
	blockmap = blockmaplump + 4;
	return true;
}

void P_CreateBlockMap()
{
	int32_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
	for (std::size_t i = 0; i < numvertexes; i++)
	{
		const int32_t x = vertexes[i].x >> FRACBITS, y = vertexes[i].y >> FRACBITS;
		minx = std::min(minx, x);
		maxx = std::max(maxx, x);
		miny = std::min(miny, y);
		maxy = std::max(maxy, y);
	}
	bmaporgx = static_cast<fixed16_t>(static_cast<uint32_t>(minx) << FRACBITS);
	bmaporgy = static_cast<fixed16_t>(static_cast<uint32_t>(miny) << FRACBITS);
	bmapwidth = ((maxx - minx) >> CELLSHIFT) + 1;
	bmapheight = ((maxy - miny) >> CELLSHIFT) + 1;
	const std::size_t ncells = static_cast<std::size_t>(bmapwidth) * static_cast<std::size_t>(bmapheight);

	CellEntries cells;
	try
	{
		cells.counts.resize(ncells);
		cells.entries.reserve(numlines * 4);
	}
	catch (const std::bad_alloc &)
	{
		I_Error("%s: Out of memory making blockmap", "P_CreateBlockMap");
	}
	for (std::size_t i = 0; i < numlines; i++)
		AddLineToCells(cells, lines[i], static_cast<int32_t>(i), minx, miny);

	// Each non-empty cell's list gets its place in cell order; empty cells
	// share one list after the cell words.
	const std::size_t empty = 4 + ncells;
	std::size_t total = empty + 2;
	std::vector<std::size_t> last(ncells); // the last line slot of each list
	for (std::size_t c = 0; c < ncells; c++)
	{
		if (cells.counts[c])
		{
			last[c] = total + cells.counts[c];
			total += cells.counts[c] + 2;
		}
	}
	blockmaplump = P_LevelTable<int32_t>(total);
	blockmaplumpsize = total;
	blockmaplump[empty] = 0;
	blockmaplump[empty + 1] = -1;
	for (std::size_t c = 0; c < ncells; c++)
	{
		if (!cells.counts[c])
		{
			blockmaplump[4 + c] = static_cast<int32_t>(empty);
			continue;
		}
		const std::size_t first = last[c] - cells.counts[c];
		blockmaplump[4 + c] = static_cast<int32_t>(first);
		blockmaplump[first] = 0;
		blockmaplump[last[c] + 1] = -1;
	}
	// Lines arrive in ascending order; filled from the end, each list descends.
	for (const auto &[cell, line] : cells.entries)
		blockmaplump[last[cell]--] = line;
	blockmap = blockmaplump + 4;
}

void P_LoadBlockMap(const uint8_t *data, std::size_t size)
{
	if (!data || !P_ReadBlockMapLump(data, size))
		P_CreateBlockMap();
	AllocateBlockLinks();
}

void P_ResetBlockMap()
{
	blockmaplump = blockmap = nullptr;
	blockmaplumpsize = 0;
	bmaporgx = bmaporgy = 0;
	bmapwidth = bmapheight = 0;
	blocklinks = nullptr;
	polyblocklinks = nullptr;
	precipblocklinks = nullptr;
	rejectmatrix = nullptr;
}

void P_LoadReject(const uint8_t *data, std::size_t size)
{
	rejectmatrix = nullptr;
	if (!data)
		return;
	if (size == 0)
	{
		CONS_Debug(DBG_SETUP, "P_LoadReject: REJECT lump has size 0, will not be loaded\n");
		return;
	}
	// A short table reads as zeros past its end: every pair may see each other.
	const std::size_t full = (numsectors * numsectors + 7) / 8;
	rejectmatrix = P_LevelTable<uint8_t>(std::max(size, full));
	std::memcpy(rejectmatrix, data, size);
}
