// Helpers for the colour-table tests: palettes with known nearest colours,
// COLORMAP variants and asymmetric translucency tables, in archives loaded
// into the test world.
#pragma once

#include <cstdint>
#include <string>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "render/r_data.h"

namespace colourtest
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::WadBuilder;

// A palette lump whose entries are given, the rest filled with distinct
// colours far from them (blue 200 and above).
inline Bytes PaletteWith(std::initializer_list<std::array<uint8_t, 3>> first)
{
	Bytes palette;
	for (const auto &entry : first)
		palette.insert(palette.end(), entry.begin(), entry.end());
	for (int i = static_cast<int>(first.size()); i < 256; i++)
		palette.insert(palette.end(),
			{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(200 + i % 56)});
	return palette;
}

// A colormap lump of rows rows: entry i of row r is (i + r * shift) mod 256.
inline Bytes ColormapLump(int rows, int shift)
{
	Bytes lump(static_cast<std::size_t>(rows) * 256);
	for (int r = 0; r < rows; r++)
		for (int i = 0; i < 256; i++)
			lump[static_cast<std::size_t>(r) * 256 + i] = static_cast<uint8_t>(i + r * shift);
	return lump;
}

// An asymmetric translucency table: entry (row, column) = row * 3 + column * 5 + level.
inline uint8_t TransEntry(int level, int row, int column)
{
	return static_cast<uint8_t>(row * 3 + column * 5 + level);
}
inline Bytes TransLump(int level, std::size_t size = BLEND_TABLE_SIZE)
{
	Bytes lump(size);
	for (std::size_t at = 0; at < size; at++)
		lump[at] = TransEntry(level, static_cast<int>(at / 256 % 256), static_cast<int>(at % 256));
	return lump;
}

// COLORMAP (32 rows, shift 1) and TRANS10 ... TRANS90, the lump of one
// level (if any) of another size.
inline WadBuilder ColourTables(int oddLevel = 0, std::size_t oddSize = 0)
{
	WadBuilder wad;
	wad.Lump("COLORMAP", ColormapLump(32, 1));
	for (int level = 1; level <= 9; level++)
		wad.Lump("TRANS" + std::to_string(level) + "0",
			TransLump(level, level == oddLevel ? oddSize : BLEND_TABLE_SIZE));
	return wad;
}

} // namespace colourtest
