// Helpers for tests of pictures: the test palette installed as the game's,
// and pictures read back as colours.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "hud/hu_stuff.h"
#include "resources/r_patch.h"
#include "resources/r_picformats.h"
#include "screen/v_video.h"

namespace picturetest
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::IndexedPicture;
using yrvo::fixtures::PngPicture;

// The test palette as the game's palette for one test.
class ScopedTestPalette
{
public:
	ScopedTestPalette() : ScopedTestPalette(yrvo::fixtures::TestPalette()) {}
	// A palette lump's bytes (768) as the game's palette.
	explicit ScopedTestPalette(const Bytes &bytes) : saved_master_(pMasterPalette), saved_local_(pLocalPalette)
	{
		for (int i = 0; i < 256; i++)
			palette_[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
		pMasterPalette = palette_.data();
		pLocalPalette = palette_.data();
	}
	~ScopedTestPalette()
	{
		pMasterPalette = saved_master_;
		pLocalPalette = saved_local_;
	}

private:
	std::array<RGBA_t, 256> palette_;
	RGBA_t *saved_master_;
	RGBA_t *saved_local_;
};

// A colour as the tests compare them; alpha 0 for transparent.
struct Colour
{
	uint8_t r, g, b, a;
	bool operator==(const Colour &) const = default;
};

inline Colour PaletteColour(int index)
{
	return {pMasterPalette[index].red, pMasterPalette[index].green, pMasterPalette[index].blue, 0xFF};
}

// Every pixel of a picture of any format, as colours, row by row.
inline std::vector<Colour> Colours(picformatkind_t format, const void *picture, int32_t width, int32_t height,
	std::size_t size = 0)
{
	std::size_t flatsize = 0;
	void *flat = format == PICFMT_FLAT32
		? nullptr
		: Picture_Convert(format, picture, PICFMT_FLAT32, size, &flatsize, width, height, 0, 0, 0);
	const auto *pixels = static_cast<const uint8_t *>(flat ? flat : picture);
	std::vector<Colour> colours;
	for (int32_t i = 0; i < width * height; i++)
	{
		const uint8_t *p = pixels + i * 4;
		colours.push_back(p[3] < 2 ? Colour{0, 0, 0, 0} : Colour{p[0], p[1], p[2], 0xFF});
	}
	Z_Free(flat);
	return colours;
}

inline std::vector<Colour> Expected(const IndexedPicture &picture)
{
	std::vector<Colour> colours;
	for (int16_t index : picture.pixels)
		colours.push_back(index < 0 ? Colour{0, 0, 0, 0} : PaletteColour(index));
	return colours;
}

// A small picture with holes: index (x * 7 + y * 3) % 250, transparent where x + y is a multiple of 5.
inline IndexedPicture SamplePicture(int32_t width, int32_t height)
{
	IndexedPicture picture{width, height, 3, -2, std::vector<int16_t>(static_cast<std::size_t>(width * height))};
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = (x + y) % 5 == 0 ? -1 : static_cast<int16_t>((x * 7 + y * 3) % 250);
	return picture;
}

} // namespace picturetest
