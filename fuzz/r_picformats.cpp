// Fuzzes the picture readers the way a picture lump of an add-on reaches
// them: PNG decoding to every depth, column-post pictures made into patches,
// converted (bounded by their size) and rotated.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_patchrotation.h"
#include "resources/r_picformats.h"
#include "screen/v_video.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

namespace
{

// Feeds one input to the picture readers and frees the pictures they return. The entry point
// installs a fixed palette, then sends PNG data to FuzzPng and anything else to FuzzColumns. The
// palette is filled once and stays for the whole process, because the global palette pointers
// refer to it. With YRVO_FUZZ_SEEDS defined, the source instead becomes a program that writes
// starting pictures.
RGBA_t palette[256];

void UsePalette()
{
	static bool ready = false;
	if (ready)
		return;
	const yrvo::fixtures::Bytes bytes = yrvo::fixtures::TestPalette();
	for (int i = 0; i < 256; i++)
		palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
	pMasterPalette = pLocalPalette = palette;
	ready = true;
}

void FreePicture(picformatkind_t format, void *picture)
{
	if (Picture_IsInternalPatchFormat(format))
		Patch_Free(static_cast<patch_t *>(picture));
	else
		Z_Free(picture);
}

void FuzzPng(const uint8_t *data, std::size_t size)
{
	// Stops at the first format that yields no picture, so a PNG refused as PICFMT_FLAT is not
	// tried at the other depths.
	for (picformatkind_t format : {PICFMT_FLAT, PICFMT_FLAT16, PICFMT_FLAT32, PICFMT_PATCH, PICFMT_DOOMPATCH32})
	{
		const char *error = nullptr;
		int16_t left = 0, top = 0;
		if (void *picture = Picture_PNGConvertOrNull(data, format, nullptr, nullptr, &top, &left, size, nullptr, 0,
				&error))
			FreePicture(format, picture);
		else
			return;
	}
}

void FuzzColumns(const uint8_t *data, std::size_t size)
{
	// What the patch cache lets through.
	if (size < 8)
		return;
	const int16_t width = static_cast<int16_t>(data[0] | data[1] << 8);
	const int16_t height = static_cast<int16_t>(data[2] | data[3] << 8);
	// Both sides are signed, and a negative width counts as zero columns. The size must exceed the
	// 8-byte header plus four bytes per column, so width 4 needs at least 25 bytes.
	if (width > 2048 || height > 2048 || size <= 8 + 4 * static_cast<std::size_t>(width > 0 ? width : 0))
		return;
	Picture_CheckIfDoomPatch(data, size);
	std::size_t outsize = 0;
	Z_Free(Picture_Convert(PICFMT_DOOMPATCH, data, PICFMT_FLAT32, size, &outsize, 0, 0, 0, 0, 0));
	patch_t *patch = Patch_Create(data, size, nullptr);
	// The last input byte sets two arguments: 200 gives 1 + 200 % 71 = 59 and a final 0. The 256
	// limit bounds the work of a rotation.
	if (patch->width > 0 && patch->height > 0 && patch->width <= 256 && patch->height <= 256)
		Patch_Rotate(patch, 1 + data[size - 1] % 71, patch->width / 3, patch->height / 2, data[size - 1] & 1);
	Patch_GenerateFlat(patch, 1);
	Patch_Free(patch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	UsePalette();
	if (Picture_IsLumpPNG(data, size))
		FuzzPng(data, size);
	else
		FuzzColumns(data, size);
	return 0;
}

#else

void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	// 1500 pixels make 5 by 300, taller than a post's one-byte row offset can state directly.
	// Pixels are 16-bit so that -1 can mark a hole beside all 256 colours.
	IndexedPicture holes{5, 300, 2, -3, std::vector<int16_t>(1500)};
	for (std::size_t i = 0; i < holes.pixels.size(); i++)
		holes.pixels[i] = i % 7 == 0 ? -1 : static_cast<int16_t>(i % 256);
	Bytes indices(64);
	for (int i = 0; i < 64; i++)
		indices[i] = static_cast<uint8_t>(i * 4);
	// Noise lengths match the pictures: 8 * 8 * 4 = 256 for RGBA, 4 * 4 * 2 = 32 for grey with
	// alpha.
	const std::vector<Bytes> seeds = {
		PatchLump(holes),
		PngFile({8, 8, PngPicture::Kind::kRgba, 8, Noise(256), {}, {}, GrabOffsets(-5, 20)}),
		PngFile({8, 8, PngPicture::Kind::kPalette, 8, indices, TestPalette(), {}, {}}),
		PngFile({4, 4, PngPicture::Kind::kGrayAlpha, 8, Noise(32), {}, {}, Bytes{1, 2, 3}}),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), seeds[i]);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
