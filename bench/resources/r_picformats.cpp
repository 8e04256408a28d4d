// Pictures: a 1024 x 1024 PNG made into an 8-bit flat, against libpng
// decoding the same file (RGBA through the colour lookup; paletted keeping
// its indices); and a 128 x 128 patch rotated, against a bare
// nearest-neighbour rotation of the same pixels as a flat, with a memcpy of
// the canvas for the bandwidth.
//   RGBA PNG: within 1.5x; paletted PNG: within 1.1x; rotation: within 4x
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstring>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "math/m_fixed.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_patchrotation.h"
#include "resources/r_picformats.h"
#include "screen/v_video.h"

namespace
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::PngPicture;
// Times picture conversion and patch rotation next to hand-written loops that do the same work on
// plain arrays. The PNG inputs are encoded once, on first use, and kept for later runs, so
// encoding stays out of the timed loops. GamePalette() has to run before any conversion or lookup,
// because it sets the global palette pointers they work from. The rotation pair shares one source
// picture, one step and one pivot, which keeps the sampled pixels comparable.
constexpr int32_t kSide = 1024;

RGBA_t *GamePalette()
{
	static RGBA_t palette[256];
	static bool ready = false;
	if (!ready)
	{
		const Bytes bytes = yrvo::fixtures::TestPalette();
		for (int i = 0; i < 256; i++)
			palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
		// The globals keep pointing at this array after the call, which is why it is static. The
		// flag makes later calls return it without filling it again.
		pMasterPalette = pLocalPalette = palette;
		ready = true;
	}
	return palette;
}

// Colours of the palette (so the lookup's cells stay few), opaque.
const Bytes &RgbaPng()
{
	static const Bytes png = [] {
		const RGBA_t *palette = GamePalette();
		Bytes pixels;
		for (int32_t i = 0; i < kSide * kSide; i++)
		{
			// The index drifts by one every 7 pixels and by one more per row, and wraps at 256:
			// pixel 7168 gives 1024 + 7 = 1031, which is entry 7.
			const RGBA_t c = palette[(i / 7 + i / kSide) & 255];
			pixels.insert(pixels.end(), {c.red, c.green, c.blue, 0xFF});
		}
		return yrvo::fixtures::PngFile({kSide, kSide, PngPicture::Kind::kRgba, 8, pixels, {}, {}, {}});
	}();
	return png;
}

const Bytes &PalettedPng()
{
	static const Bytes png = [] {
		// Called for its effect on the palette pointers; the returned array isn't needed, as the
		// pixels here are indices.
		GamePalette();
		Bytes indices(static_cast<std::size_t>(kSide) * kSide);
		for (std::size_t i = 0; i < indices.size(); i++)
			indices[i] = static_cast<uint8_t>(i / 7 + i / kSide);
		return yrvo::fixtures::PngFile(
			{kSide, kSide, PngPicture::Kind::kPalette, 8, indices, yrvo::fixtures::TestPalette(), {}, {}});
	}();
	return png;
}

struct Source
{
	const Bytes *bytes;
	std::size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
	auto *source = static_cast<Source *>(png_get_io_ptr(png));
	std::memcpy(out, source->bytes->data() + source->position, length);
	// libpng asks for the file in pieces, so the position must move on for the next call to
	// continue where this one ended.
	source->position += length;
}

// libpng alone: RGBA rows through the colour lookup, or palette indices as they are.
void BareDecode(const Bytes &file, bool lookup, std::vector<uint8_t> &flat)
{
	static colorlookup_t lut;
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	Source source{&file, 0};
	png_set_read_fn(png, &source, ReadFromMemory);
	png_read_info(png, info);
	// No transformations are requested, so rows arrive as stored: 4 bytes a pixel for RGBA (4096 a
	// row), one index a pixel for the paletted file (1024 a row). The row size is read after this
	// update.
	png_read_update_info(png, info);
	const std::size_t rowbytes = png_get_rowbytes(png, info);
	std::vector<uint8_t> row(rowbytes);
	if (lookup)
		InitColorLUT(&lut, pMasterPalette, false);
	for (int32_t y = 0; y < kSide; y++)
	{
		png_read_row(png, row.data(), nullptr);
		uint8_t *out = flat.data() + static_cast<std::size_t>(y) * kSide;
		if (!lookup)
			std::memcpy(out, row.data(), kSide);
		else
			for (int32_t x = 0; x < kSide; x++)
				out[x] = GetColorLUT(&lut, row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
	}
	png_destroy_read_struct(&png, &info, nullptr);
}

void BM_PngRgbaToFlat(benchmark::State &state)
{
	const Bytes &png = RgbaPng();
	// The result is a new zone block each round, so its allocation and release are part of the
	// measured time.
	for (auto _ : state)
		Z_Free(Picture_PNGConvert(png.data(), PICFMT_FLAT, nullptr, nullptr, nullptr, nullptr, png.size(), nullptr, 0));
}

void BM_LibpngRgbaThroughLookup(benchmark::State &state)
{
	const Bytes &png = RgbaPng();
	std::vector<uint8_t> flat(static_cast<std::size_t>(kSide) * kSide);
	for (auto _ : state)
	{
		BareDecode(png, true, flat);
		benchmark::DoNotOptimize(flat.data());
	}
}

void BM_PngPalettedToFlat(benchmark::State &state)
{
	const Bytes &png = PalettedPng();
	for (auto _ : state)
		Z_Free(Picture_PNGConvert(png.data(), PICFMT_FLAT, nullptr, nullptr, nullptr, nullptr, png.size(), nullptr, 0));
}

void BM_LibpngPaletted(benchmark::State &state)
{
	const Bytes &png = PalettedPng();
	std::vector<uint8_t> flat(static_cast<std::size_t>(kSide) * kSide);
	for (auto _ : state)
	{
		BareDecode(png, false, flat);
		benchmark::DoNotOptimize(flat.data());
	}
}

constexpr int32_t kPatchSide = 128;
constexpr int32_t kStep = 7;

yrvo::fixtures::IndexedPicture RotationPicture()
{
	yrvo::fixtures::IndexedPicture picture{kPatchSide, kPatchSide, 64, 64,
		std::vector<int16_t>(kPatchSide * kPatchSide)};
	// Squares of 16 x 16 pixels form diagonal bands, and those whose square numbers add up to a
	// multiple of 3 are transparent (-1), 21 of the 64. This gives the columns gaps as well as
	// solid runs.
	for (int32_t y = 0; y < kPatchSide; y++)
		for (int32_t x = 0; x < kPatchSide; x++)
			picture.at(x, y) = (x / 16 + y / 16) % 3 == 0 ? -1 : static_cast<int16_t>((x + y) & 255);
	return picture;
}

void BM_RotatePatch(benchmark::State &state)
{
	GamePalette();
	const Bytes lump = yrvo::fixtures::PatchLump(RotationPicture());
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	for (auto _ : state)
	{
		// A fresh cache each round means the rotation is made anew and not found from the round
		// before.
		rotsprite_t *cache = RotatedPatch_Create(ROTANGLES);
		RotatedPatch_DoRotation(cache, patch, kStep, 64, 64, false);
		benchmark::DoNotOptimize(cache->patches[kStep]);
		// Freed from the inside out: the rotated patch is reached through the array, and the array
		// through the cache.
		Patch_Free(cache->patches[kStep]);
		Z_Free(cache->patches);
		Z_Free(cache);
	}
	Patch_Free(patch);
}

// The same sampling over a flat, straight into a canvas of the same size.
void BM_BareRotateFlat(benchmark::State &state)
{
	GamePalette();
	const yrvo::fixtures::IndexedPicture picture = RotationPicture();
	// 16-bit pixels with 0xFF in the high byte when opaque, so that colour index 0 stays distinct
	// from an empty pixel, which is 0.
	std::vector<uint16_t> flat(picture.pixels.size());
	for (std::size_t i = 0; i < flat.size(); i++)
		flat[i] = picture.pixels[i] < 0 ? 0 : static_cast<uint16_t>(0xFF00 | picture.pixels[i]);
	const int32_t side = 181; // the rotated copy's canvas at this step
	std::vector<uint16_t> canvas(static_cast<std::size_t>(side) * side);
	const fixed16_t ca = rollcosang[kStep], sa = rollsinang[kStep];
	for (auto _ : state)
	{
		// Pixels that fall outside the patch are never written below, so the canvas has to be
		// cleared every round.
		std::fill(canvas.begin(), canvas.end(), 0);
		for (int32_t y = 0; y < side; y++)
			for (int32_t x = 0; x < side; x++)
			{
				// Works backwards from each canvas pixel to its source, which leaves no holes. The
				// canvas centre (90, 90) has dx = dy = 0 and so reads source pixel (64, 64), at
				// index 64 * 128 + 64 = 8256.
				const fixed16_t dx = (x - side / 2) * FRACUNIT, dy = (y - side / 2) * FRACUNIT;
				const fixed16_t sx = FixedMul(dx, ca) + FixedMul(dy, sa) + 64 * FRACUNIT;
				const fixed16_t sy = FixedMul(dy, ca) - FixedMul(dx, sa) + 64 * FRACUNIT;
				// The sign is tested before the shift, and both upper bounds after it, so the
				// index stays within the 128 x 128 source.
				if (sx >= 0 && sy >= 0 && (sx >> 16) < kPatchSide && (sy >> 16) < kPatchSide)
					canvas[static_cast<std::size_t>(y) * side + x] = flat[(sy >> 16) * kPatchSide + (sx >> 16)];
			}
		benchmark::DoNotOptimize(canvas.data());
	}
}

void BM_CanvasMemcpy(benchmark::State &state)
{
	std::vector<uint16_t> from(181 * 181, 1), to(181 * 181);
	for (auto _ : state)
	{
		// Copies 181 * 181 pixels of 2 bytes, 65,522 bytes in all.
		std::memcpy(to.data(), from.data(), from.size() * 2);
		benchmark::DoNotOptimize(to.data());
	}
}

} // namespace

BENCHMARK(BM_PngRgbaToFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngRgbaThroughLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngPalettedToFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngPaletted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatePatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRotateFlat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasMemcpy)->Unit(benchmark::kMicrosecond);
