#include "resources/r_palette.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>

uint8_t NearestPaletteColor(int32_t r, int32_t g, int32_t b, const RGBA_t *palette)
{
	int32_t best = 262144;
	uint8_t index = 0;
	for (int32_t i = 0; i < 256; i++)
	{
		const int32_t dr = r - palette[i].red;
		const int32_t dg = g - palette[i].green;
		const int32_t db = b - palette[i].blue;
		const int32_t distance = dr * dr + dg * dg + db * db;
		if (distance < best)
		{
			best = distance;
			index = static_cast<uint8_t>(i);
			if (distance == 0)
				break;
		}
	}
	return index;
}

namespace
{

int32_t Squared(int32_t v)
{
	return v * v;
}

// Squared distance along one channel from c to the nearest and the farthest
// value of [low, high].
int32_t NearSquared(int32_t c, int32_t low, int32_t high)
{
	return c < low ? Squared(low - c) : c > high ? Squared(c - high) : 0;
}
int32_t FarSquared(int32_t c, int32_t low, int32_t high)
{
	return std::max(Squared(c - low), Squared(high - c));
}

} // namespace

// An entry can be the nearest to some colour of a cell only when its nearest
// point of the cell is no farther than the farthest point of the cell is from
// the entry that is best in the worst case. Inside a cell the entries are
// tried nearest first, and the search ends at the first entry whose distance
// to the cell exceeds the best distance found; among equal distances the
// lowest index wins, as in NearestPaletteColor.
NearestColorIndex::NearestColorIndex(const RGBA_t *palette)
{
	std::memcpy(palette_, palette, sizeof palette_);
	candidates_.reserve(kCells * 64);
	constexpr int32_t side = 1 << kCellShift;
	// Each channel's distances from each entry to each of the 16 spans of a
	// side, nearest and farthest: a cell's distances are sums of three.
	static constexpr int kChannels = 3;
	struct SpanDistances
	{
		int32_t nearest[kCellsPerSide][256];
		int32_t farthest[kCellsPerSide][256];
	};
	auto spans = std::make_unique<SpanDistances[]>(kChannels);
	for (int32_t span = 0; span < kCellsPerSide; span++)
	{
		const int32_t low = span * side, high = low + side - 1;
		for (int32_t i = 0; i < 256; i++)
		{
			const int32_t channels[kChannels] = {palette_[i].red, palette_[i].green, palette_[i].blue};
			for (int k = 0; k < kChannels; k++)
			{
				spans[k].nearest[span][i] = NearSquared(channels[k], low, high);
				spans[k].farthest[span][i] = FarSquared(channels[k], low, high);
			}
		}
	}
	int32_t nearest[256];
	for (int32_t cell = 0; cell < kCells; cell++)
	{
		first_[cell] = static_cast<uint32_t>(candidates_.size());
		const int32_t sr = cell / (kCellsPerSide * kCellsPerSide);
		const int32_t sg = cell / kCellsPerSide % kCellsPerSide;
		const int32_t sb = cell % kCellsPerSide;
		const int32_t *farR = spans[0].farthest[sr], *farG = spans[1].farthest[sg], *farB = spans[2].farthest[sb];
		const int32_t *nearR = spans[0].nearest[sr], *nearG = spans[1].nearest[sg], *nearB = spans[2].nearest[sb];
		int32_t bound = INT32_MAX;
		for (int32_t i = 0; i < 256; i++)
		{
			bound = std::min(bound, farR[i] + farG[i] + farB[i]);
			nearest[i] = nearR[i] + nearG[i] + nearB[i];
		}
		const std::size_t begin = candidates_.size();
		for (int32_t i = 0; i < 256; i++)
			if (nearest[i] <= bound)
				candidates_.push_back({nearest[i], static_cast<uint8_t>(i)});
		// Ties keep the lower entry first, as the full search does.
		std::sort(candidates_.begin() + static_cast<std::ptrdiff_t>(begin), candidates_.end(),
			[](const Candidate &a, const Candidate &b) {
				return a.cellDistance != b.cellDistance ? a.cellDistance < b.cellDistance : a.index < b.index;
			});
	}
	first_[kCells] = static_cast<uint32_t>(candidates_.size());
}

uint8_t NearestColorIndex::Find(int32_t r, int32_t g, int32_t b) const
{
	if ((r | g | b) & ~0xFF)
		return NearestPaletteColor(r, g, b, palette_);
	const int32_t cell = ((r >> kCellShift) * kCellsPerSide + (g >> kCellShift)) * kCellsPerSide + (b >> kCellShift);
	int32_t best = INT32_MAX;
	uint8_t index = 0;
	for (uint32_t c = first_[cell]; c < first_[cell + 1]; c++)
	{
		const Candidate &candidate = candidates_[c];
		if (candidate.cellDistance > best)
			break;
		const RGBA_t &entry = palette_[candidate.index];
		const int32_t distance = Squared(r - entry.red) + Squared(g - entry.green) + Squared(b - entry.blue);
		if (distance < best || (distance == best && candidate.index < index))
		{
			best = distance;
			index = candidate.index;
		}
	}
	return index;
}

namespace
{

constexpr uint16_t kNotComputed = 0xFFFF;

std::size_t LutCell(uint8_t r, uint8_t g, uint8_t b)
{
	return static_cast<std::size_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

} // namespace

void InitColorLUT(colorlookup_t *lut, const RGBA_t *palette, bool makecolors)
{
	if (lut->init && std::memcmp(lut->palette, palette, sizeof lut->palette) == 0)
		return;
	lut->init = true;
	std::memcpy(lut->palette, palette, sizeof lut->palette);
	std::fill(std::begin(lut->table), std::end(lut->table), kNotComputed);
	if (!makecolors)
		return;
	// Each cell holds the colour nearest to its lowest corner, the first of its
	// colours a lookup in ascending order would reach.
	const NearestColorIndex nearest(lut->palette);
	for (int r = 0; r < 256; r += 8)
		for (int g = 0; g < 256; g += 4)
			for (int b = 0; b < 256; b += 8)
				lut->table[LutCell(r, g, b)] = nearest.Find(r, g, b);
}

uint8_t GetColorLUT(colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b)
{
	uint16_t &cell = lut->table[LutCell(r, g, b)];
	if (cell == kNotComputed)
		cell = NearestPaletteColor(r, g, b, lut->palette);
	return static_cast<uint8_t>(cell);
}

uint8_t GetColorLUTDirect(const colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b)
{
	return static_cast<uint8_t>(lut->table[LutCell(r, g, b)]);
}
