/*
 * Checks that a picture keeps its colours, transparency and offsets when converted between
 * patches, flats, column-post lumps and PNGs at 8, 16 and 32 bits. Small pictures of palette
 * indices are written out in each input format, converted, and reduced to plain colours for
 * comparison. Further tests build lumps by hand to fix the rules of the column format, such as
 * columns taller than one post can reach. The rest cover refused formats, oversized results and
 * the nearest-colour search that indexed output depends on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture_test_util.h"
#include "render/r_draw.h"

namespace unity_resources_r_picformats_test
{

using namespace picturetest;

namespace
{

// The picture's pixels as a flat of the given depth.
Bytes FlatOf(const IndexedPicture &picture, int32_t bpp)
{
	Bytes flat;
	for (int16_t index : picture.pixels)
	{
		// Each depth marks transparency in its own way. At 8 bits it is the value 0xFF, so index
		// 255 cannot be an opaque pixel. At 16 bits the index comes first and its opacity second:
		// 5 becomes 05 FF and -1 becomes 00 00. At 32 bits alpha is 0.
		if (bpp == 8)
			flat.push_back(index < 0 ? 0xFF : static_cast<uint8_t>(index));
		else if (bpp == 16)
			flat.insert(flat.end(),
				{static_cast<uint8_t>(index < 0 ? 0 : index), static_cast<uint8_t>(index < 0 ? 0 : 0xFF)});
		else
		{
			const Colour c = index < 0 ? Colour{0, 0, 0, 0} : PaletteColour(index);
			flat.insert(flat.end(), {c.r, c.g, c.b, c.a});
		}
	}
	return flat;
}

Bytes RgbaPng(const IndexedPicture &picture)
{
	// A 32-bit flat has the same byte order as RGBA rows in a PNG, so it is used as it is.
	PngPicture png{picture.width, picture.height, PngPicture::Kind::kRgba, 8, FlatOf(picture, 32), {}, {}, {}};
	return yrvo::fixtures::PngFile(png);
}

} // namespace

TEST(PictureFormats, EveryInputConvertsToEveryDepth)
{
	ScopedTestPalette palette;
	const IndexedPicture picture = SamplePicture(6, 5);
	const Bytes lump = yrvo::fixtures::PatchLump(picture);
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	const Bytes flat8 = FlatOf(picture, 8), flat16 = FlatOf(picture, 16), flat32 = FlatOf(picture, 32);
	const Bytes png = RgbaPng(picture);
	struct Input
	{
		const char *name;
		picformatkind_t format;
		const void *data;
		std::size_t size;
	};
	const std::vector<Input> inputs = {
		{"patch object", PICFMT_PATCH, patch, 0},
		{"column-post", PICFMT_DOOMPATCH, lump.data(), lump.size()},
		{"flat 8", PICFMT_FLAT, flat8.data(), flat8.size()},
		{"flat 16", PICFMT_FLAT16, flat16.data(), flat16.size()},
		{"flat 32", PICFMT_FLAT32, flat32.data(), flat32.size()},
	};
	const picformatkind_t outputs[] = {PICFMT_PATCH, PICFMT_FLAT, PICFMT_DOOMPATCH, PICFMT_PATCH16, PICFMT_FLAT16,
		PICFMT_DOOMPATCH16, PICFMT_PATCH32, PICFMT_FLAT32, PICFMT_DOOMPATCH32};
	for (const Input &input : inputs)
		for (picformatkind_t output : outputs)
		{
			// Converting a format to itself ends the program, so those pairs are skipped. That
			// leaves 5 * 9 - 5 = 40 conversions.
			if (output == input.format)
				continue;
			SCOPED_TRACE(testing::Message() << input.name << " to format " << output);
			std::size_t size = 0;
			void *converted = Picture_Convert(input.format, input.data, output, input.size, &size, picture.width,
				picture.height, picture.leftoffset, picture.topoffset, 0);
			EXPECT_EQ(Colours(output, converted, picture.width, picture.height, size), Expected(picture));
			if (Picture_IsPatchFormat(output))
			{
				// Reads the patch object as four 16-bit values in a row, like the lump's header:
				// width, height, left and top offset. This holds only while patch_t keeps those
				// fields together in that order.
				const int16_t *header = Picture_IsInternalPatchFormat(output)
					? &static_cast<patch_t *>(converted)->width
					: static_cast<const int16_t *>(converted);
				EXPECT_EQ(header[2], 3);
				EXPECT_EQ(header[3], -2);
			}
			if (Picture_IsInternalPatchFormat(output))
				Patch_Free(static_cast<patch_t *>(converted));
			else
				Z_Free(converted);
		}
	// PNG lumps, to each depth.
	for (picformatkind_t output : outputs)
	{
		SCOPED_TRACE(testing::Message() << "PNG to format " << output);
		int32_t width = 0, height = 0;
		std::size_t size = 0;
		// This PNG has no offset chunk, so no offsets are asked for and only size and colours are
		// compared.
		void *converted = Picture_PNGConvert(png.data(), output, &width, &height, nullptr, nullptr, png.size(), &size,
			0);
		EXPECT_EQ(width, 6);
		EXPECT_EQ(height, 5);
		EXPECT_EQ(Colours(output, converted, width, height, size), Expected(picture));
		if (Picture_IsInternalPatchFormat(output))
			Patch_Free(static_cast<patch_t *>(converted));
		else
			Z_Free(converted);
	}
	Patch_Free(patch);
}

TEST(PictureFormats, TallColumnGetsFillerPosts)
{
	ScopedTestPalette palette;
	IndexedPicture tall{1, 300, 0, 0, std::vector<int16_t>(300)};
	// Staying below 200 avoids the transparent value 255, so the column is one unbroken run of 300
	// pixels.
	for (int y = 0; y < 300; y++)
		tall.at(0, y) = static_cast<int16_t>(y % 200);
	const Bytes flat = FlatOf(tall, 8);
	std::size_t size = 0;
	auto *lump = static_cast<uint8_t *>(
		Picture_Convert(PICFMT_FLAT, flat.data(), PICFMT_DOOMPATCH, flat.size(), &size, 1, 300, 0, 0, 0));
	// Header, one column offset, then: post 0 of 255, filler (254, 0), post 1 of 45, end.
	ASSERT_EQ(size, 12u + (4 + 255) + 4 + (4 + 45) + 1);
	const uint8_t *column = lump + 12;
	EXPECT_EQ(column[0], 0);
	EXPECT_EQ(column[1], 255);
	const uint8_t *filler = column + 4 + 255;
	// A top value of 255 marks the end of a column, so no post can start at row 255 directly. The
	// empty post moves to 254, and the next one's 1 is counted from there: 254 + 1 = 255.
	EXPECT_EQ(filler[0], 254);
	EXPECT_EQ(filler[1], 0);
	EXPECT_EQ(filler[4], 1);
	EXPECT_EQ(filler[5], 45);
	EXPECT_EQ(lump[size - 1], 0xFF);
	for (int y = 0; y < 300; y++)
	{
		const auto *pixel = static_cast<const uint8_t *>(Picture_GetPatchPixel(lump, PICFMT_DOOMPATCH, 0, y, 0));
		ASSERT_NE(pixel, nullptr) << y;
		EXPECT_EQ(*pixel, y % 200) << y;
	}
	// Row 300 and column 1 are each one past the picture, and both must read as empty.
	EXPECT_EQ(Picture_GetPatchPixel(lump, PICFMT_DOOMPATCH, 0, 300, 0), nullptr);
	EXPECT_EQ(Picture_GetPatchPixel(lump, PICFMT_DOOMPATCH, 1, 0, 0), nullptr);
	// The fixture builder's own tall column reads the same.
	const Bytes built = yrvo::fixtures::PatchLump(tall);
	EXPECT_EQ(Bytes(lump, lump + size), built);
	Z_Free(lump);
}

TEST(PictureFormats, PostsOfZeroLengthCountFromThePreviousTop)
{
	// A post at row 0 of 255, one of top delta 254 and length 0, one of top delta 1.
	Bytes lump = {1, 0, 0, 1, 0, 0, 0, 0, 12, 0, 0, 0, 0, 255, 0};
	lump.resize(lump.size() + 255, 7);
	// The leading 0 is the closing pad byte of the 255-pixel post. If the last post's top of 1
	// were taken as a plain row, the 9 would land in row 1 and row 255 would be empty.
	lump.insert(lump.end(), {0, 254, 0, 0, 0, 1, 1, 0, 9, 0, 0xFF});
	EXPECT_EQ(*static_cast<const uint8_t *>(Picture_GetPatchPixel(lump.data(), PICFMT_DOOMPATCH, 0, 255, 0)), 9);
	EXPECT_EQ(Picture_GetPatchPixel(lump.data(), PICFMT_DOOMPATCH, 0, 256, 0), nullptr);
}

TEST(PictureFormats, TransparencyMirroringAndEmptyPictures)
{
	ScopedTestPalette palette;
	// Opacity below 2 is transparent.
	const Bytes flat16 = {5, 1, 6, 2};
	std::size_t size = 0;
	auto *flat = static_cast<uint8_t *>(
		Picture_Convert(PICFMT_FLAT16, flat16.data(), PICFMT_FLAT, 4, &size, 2, 1, 0, 0, 0));
	EXPECT_EQ(flat[0], 0xFF);
	EXPECT_EQ(flat[1], 6);
	Z_Free(flat);

	const IndexedPicture picture = SamplePicture(4, 3);
	const Bytes lump = yrvo::fixtures::PatchLump(picture);
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	for (uint8_t flags : {0, 1, 2, 3})
	{
		auto *mirrored = static_cast<uint8_t *>(
			Picture_Convert(PICFMT_PATCH, patch, PICFMT_FLAT, 0, nullptr, 0, 0, 0, 0, flags));
		for (int y = 0; y < 3; y++)
			for (int x = 0; x < 4; x++)
			{
				// Only bit 0 mirrors, turning column x into 3 - x. Bit 1 changes nothing here, so
				// flags 2 gives the plain picture and 3 the same as 1.
				const int16_t index = picture.at((flags & 1) ? 3 - x : x, y);
				EXPECT_EQ(mirrored[y * 4 + x], index < 0 ? 0xFF : index) << int(flags) << " " << x << "," << y;
			}
		Z_Free(mirrored);
	}
	Patch_Free(patch);

	const Bytes nothing = {};
	auto *empty = static_cast<uint8_t *>(
		Picture_Convert(PICFMT_FLAT, nothing.data(), PICFMT_DOOMPATCH, 0, &size, 0, 5, 1, 2, 0));
	// With width 0 there is no offset table and no column, so only the 8-byte header remains.
	EXPECT_EQ(size, 8u);
	Z_Free(empty);
}

TEST(PictureFormats, DoomPatchCheck)
{
	const Bytes good = yrvo::fixtures::PatchLump(SamplePicture(2, 2));
	EXPECT_TRUE(Picture_CheckIfDoomPatch(good.data(), good.size()));
	// The table of a picture 2 wide ends at 8 + 2 * 4 = 16, so 12 bytes cut it short.
	EXPECT_FALSE(Picture_CheckIfDoomPatch(good.data(), 12));
	Bytes early = good;
	early[8] = 8 + 4 * 2 - 1; // the first column inside the offset table
	EXPECT_FALSE(Picture_CheckIfDoomPatch(early.data(), early.size()));
	Bytes wide = good;
	// Makes the width 0x3FFF = 16,383, whose table alone would take 65,532 bytes. The check must
	// compare that with the lump's size before reading any offset.
	wide[0] = 0xFF; // a table far longer than the lump
	wide[1] = 0x3F;
	EXPECT_FALSE(Picture_CheckIfDoomPatch(wide.data(), wide.size()));
}

TEST(PictureFormats, BadFormatsAreFatal)
{
	const Bytes flat(4, 1);
	// PNG can be read but not written, so it is refused as an output format.
	EXPECT_DEATH(Picture_Convert(PICFMT_FLAT, flat.data(), PICFMT_PNG, 4, nullptr, 2, 2, 0, 0, 0), "Picture_Convert");
	EXPECT_DEATH(Picture_Convert(PICFMT_NONE, flat.data(), PICFMT_FLAT, 4, nullptr, 2, 2, 0, 0, 0),
		"Picture_Convert: input format was PICFMT_NONE!");
	EXPECT_DEATH(Picture_Convert(PICFMT_FLAT, flat.data(), PICFMT_FLAT, 4, nullptr, 2, 2, 0, 0, 0),
		"Picture_Convert: input and output formats were the same!");
	EXPECT_DEATH(Picture_GetPatchPixel(nullptr, PICFMT_PATCH, 0, 0, 0), "Picture_GetPatchPixel: patch == NULL");
}

TEST(PictureFormats, PictureTooBigToBuildBecomesATransparentDot)
{
	// A checkerboard's posts take far more room than its pixels.
	constexpr int32_t kSide = 6000;
	Bytes flat(static_cast<std::size_t>(kSide) * kSide);
	// Each column has 3,000 opaque pixels standing alone, and each needs a post of 5 bytes. That
	// is at least 15,000 bytes for 6,000 pixels, or about 90 MB in all.
	for (int32_t y = 0; y < kSide; y++)
		for (int32_t x = 0; x < kSide; x++)
			flat[static_cast<std::size_t>(y) * kSide + x] = (x + y) % 2 ? 0xFF : 4;
	std::size_t size = 0;
	testing::internal::CaptureStderr();
	auto *lump = static_cast<uint8_t *>(
		Picture_Convert(PICFMT_FLAT, flat.data(), PICFMT_DOOMPATCH, flat.size(), &size, kSide, kSide, 0, 0, 0));
	const std::string output = testing::internal::GetCapturedStderr();
	EXPECT_NE(output.find("too big to convert"), std::string::npos) << output;
	ASSERT_EQ(size, 13u);
	EXPECT_EQ(lump[0], 1);
	EXPECT_EQ(lump[2], 1);
	EXPECT_EQ(Picture_GetPatchPixel(lump, PICFMT_DOOMPATCH, 0, 0, 0), nullptr);
	Z_Free(lump);
}

TEST(PalettesMatching, NearestColourPrefersTheLowestIndexOnTies)
{
	ScopedTestPalette palette;
	EXPECT_EQ(NearestPaletteColor(10, 245, (10 * 37) & 255, pMasterPalette), 10);
	RGBA_t twins[256] = {};
	twins[3] = {100, 100, 100, 255};
	twins[7] = {100, 100, 100, 255};
	// The colour is one step of blue away from entries 3 and 7 alike, so the lower index must win.
	EXPECT_EQ(NearestPaletteColor(100, 100, 101, twins), 3);
	colorlookup_t *lut = new colorlookup_t;
	InitColorLUT(lut, pMasterPalette, false);
	EXPECT_EQ(GetColorLUT(lut, 10, 245, (10 * 37) & 255),
		NearestPaletteColor(10, 245, (10 * 37) & 255, pMasterPalette));
	// Filling the same table again must replace the first palette's answers. White is nearest to
	// the two grey entries, since the others are black, and the tie again goes to 3.
	InitColorLUT(lut, twins, false);
	EXPECT_EQ(GetColorLUT(lut, 255, 255, 255), 3);
	delete lut;
}

} // namespace unity_resources_r_picformats_test
