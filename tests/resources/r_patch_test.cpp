/*
 * Checks how picture data becomes patches at three levels: building a patch_t straight from column
 * lump bytes, decoding PNG lumps into the picture formats, and fetching patches by lump name
 * through the cache. The first two groups hand fixture bytes directly to the functions and free
 * the results themselves. The cache tests first load a file whose MISSING lump becomes missingpat,
 * the placeholder that failed lookups fall back on. Similar damage is tried in several settings,
 * because a bad picture is fatal in a start-up file but logged and replaced in one added at run
 * time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture_test_util.h"
#include "render/r_draw.h"
#include "resources/r_hooks.h"
#include "wad_test_util.h"

namespace unity_resources_r_patch_test
{

using namespace picturetest;
using wadtest::Pk3Builder;
using wadtest::WadBuilder;
using wadtest::WadTest;

namespace
{

// Pixels are stored at 8 bits, so indices holds width * height bytes, row by row, and palette
// holds three bytes an entry.
Bytes PalettedPng(const Bytes &palette, const Bytes &indices, int32_t width, int32_t height,
	std::optional<Bytes> grab = std::nullopt)
{
	PngPicture png{width, height, PngPicture::Kind::kPalette, 8, indices, palette, {}, std::move(grab)};
	return yrvo::fixtures::PngFile(png);
}

// Pixels are four bytes each, so a 3 x 2 picture needs 24. A grab value becomes the payload of the
// PNG's offset chunk, whatever its length, which lets a test write a chunk that is too short or
// too long.
Bytes RgbaPng(int32_t width, int32_t height, const Bytes &pixels, std::optional<Bytes> grab = std::nullopt)
{
	return yrvo::fixtures::PngFile({width, height, PngPicture::Kind::kRgba, 8, pixels, {}, {}, std::move(grab)});
}

} // namespace

TEST(Patches, ColumnOffsetsCountFromTheColumnData)
{
	// Width 2, columns at 16 and 21: each an empty post list... 16: post (0, 1, 0, px, 0) and end.
	const Bytes lump = {2, 0, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0, 21, 0, 0, 0, 0, 1, 0, 5, 0, 0xFF, 0xFF};
	// The header takes 8 bytes and the table 2 * 4, so column data starts at byte 16 and the
	// stored offsets become 16 - 16 = 0 and 21 - 16 = 5. Byte 21 does double duty: it ends column
	// 0's post list and is the whole of the empty column 1.
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	EXPECT_EQ(patch->columnofs[0], 0);
	EXPECT_EQ(patch->columnofs[1], 5);
	EXPECT_EQ(*static_cast<const uint8_t *>(Picture_GetPatchPixel(patch, PICFMT_PATCH, 0, 0, 0)), 5);
	EXPECT_EQ(Picture_GetPatchPixel(patch, PICFMT_PATCH, 1, 0, 0), nullptr);
	Patch_Free(patch);

	// Sixteen bytes hold the header and the offset table of a picture 2 wide and nothing after
	// them.
	EXPECT_DEATH(Patch_Create(lump.data(), 16, nullptr), "Patch_Create: no column data!");
	EXPECT_DEATH(Patch_Create(lump.data(), 0, nullptr), "Patch_Create: no source size!");
}

// A damaged column is dropped whole, with a warning, while the patch itself is still built. Each
// case spoils one column of the same 3 x 4 picture, whose offset table fills bytes 8 to 19.
TEST(Patches, ColumnsRunningPastThePictureReadAsEmpty)
{
	const Bytes good = yrvo::fixtures::PatchLump(SamplePicture(3, 4));
	Bytes past_end = good;
	past_end[8] = 0xF0; // column 0 starts past the lump
	Bytes in_table = good;
	in_table[12] = 4; // column 1 starts inside the header
	Bytes no_end = good;
	no_end.resize(no_end.size() - 1); // the last column's end byte is cut off
	Bytes long_post = good;
	// Column 2's offset is at 8 + 2 * 4 = 16. Its low byte alone serves as the index, which works
	// only while the lump is small enough for offsets to fit in one byte.
	long_post[long_post[8 + 8]] = 3;       // column 2's first post starts at row 3...
	long_post[long_post[8 + 8] + 1] = 250; // ... and claims 250 pixels
	struct Case
	{
		const char *name;
		Bytes bytes;
		int broken;
	};
	for (const Case &c : {Case{"past end", past_end, 0}, Case{"in table", in_table, 1}, Case{"no end", no_end, 2},
			 Case{"long post", long_post, 2}})
	{
		SCOPED_TRACE(c.name);
		testing::internal::CaptureStderr();
		patch_t *patch = Patch_Create(c.bytes.data(), c.bytes.size(), nullptr);
		const std::string output = testing::internal::GetCapturedStderr();
		EXPECT_NE(output.find("WARNING"), std::string::npos) << output;
		// All four rows are asked for, since a column that is merely cut short must not keep its
		// readable part either.
		for (int y = 0; y < 4; y++)
			EXPECT_EQ(Picture_GetPatchPixel(patch, PICFMT_PATCH, c.broken, y, 0), nullptr);
		Patch_Free(patch);
	}
	// A column-post input with its size known is read within it.
	std::size_t size = 0;
	// Width and height are passed as 0, so the size comes from the lump's header: 3 * 4 = 12
	// bytes.
	void *flat = Picture_Convert(PICFMT_DOOMPATCH, no_end.data(), PICFMT_FLAT, no_end.size(), &size, 0, 0, 0, 0, 0);
	EXPECT_EQ(size, 12u);
	Z_Free(flat);
}

TEST(Patches, FreeingSetsTheFrameFlagAndFlatsAreMadeOnce)
{
	ScopedTestPalette palette;
	const Bytes lump = yrvo::fixtures::PatchLump(SamplePicture(3, 3));
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	Patch_GenerateFlat(patch, 0);
	void *flat = patch->flats[0];
	ASSERT_NE(flat, nullptr);
	// Flags 0 and 4 share slot 0, so the flat made first must be kept, not built again. Flag 1 has
	// slot 1 to itself.
	Patch_GenerateFlat(patch, 4); // same slot
	EXPECT_EQ(patch->flats[0], flat);
	Patch_GenerateFlat(patch, 1);
	EXPECT_NE(patch->flats[1], nullptr);
	picture_hooks.make_hardware_patch(patch);
	EXPECT_NE(patch->hardware, nullptr);

	// Clearing the flag first makes sure that the true read below comes from this free and not
	// from an earlier one.
	Patch_ResetFreedThisFrame();
	Patch_Free(patch);
	EXPECT_TRUE(Patch_WasFreedThisFrame());
	Patch_ResetFreedThisFrame();
	EXPECT_FALSE(Patch_WasFreedThisFrame());
	Patch_Free(nullptr);

	// Freeing by tag frees the patches' data with them.
	patch_t *tagged = static_cast<patch_t *>(Z_Calloc(sizeof(patch_t), ZT_PATCH_LOWPRIORITY, nullptr));
	// Given a patch as the last argument, Patch_Create fills that block, so the tag chosen in
	// Z_Calloc is the one Patch_FreeTags searches for.
	Patch_Create(lump.data(), lump.size(), tagged);
	Patch_FreeTags(ZT_PATCH_LOWPRIORITY, ZT_PATCH_LOWPRIORITY);
	EXPECT_TRUE(Patch_WasFreedThisFrame());
	EXPECT_EQ(Z_TagsUsage(ZT_PATCH_LOWPRIORITY, ZT_PATCH_LOWPRIORITY), 0u);
}

// ----------------------------------------------------------------- PNG

TEST(PngPictures, SignatureNeedsSixtySevenBytes)
{
	ScopedTestPalette palette;
	Bytes png = RgbaPng(1, 1, {1, 2, 3, 255});
	EXPECT_TRUE(Picture_IsLumpPNG(png.data(), png.size()));
	// The signature bytes are still intact at 66 bytes, so only the length can fail here. The text
	// below is the reverse: 100 bytes are long enough, but the signature is wrong.
	png.resize(66);
	EXPECT_FALSE(Picture_IsLumpPNG(png.data(), 66));
	const Bytes text(100, 'x');
	EXPECT_FALSE(Picture_IsLumpPNG(text.data(), text.size()));
}

// When a PNG's palette equals the game's, indices pass through untouched; otherwise each pixel
// goes through a colour search. The 16 x 16 picture uses all 256 indices once, in falling order,
// so pixel i holds 255 - i.
TEST(PngPictures, TheGamesPaletteKeepsItsIndices)
{
	ScopedTestPalette palette;
	Bytes indices(256);
	for (int i = 0; i < 256; i++)
		indices[i] = static_cast<uint8_t>(255 - i);
	const Bytes same = PalettedPng(yrvo::fixtures::TestPalette(), indices, 16, 16);
	std::size_t size = 0;
	auto *flat = static_cast<uint8_t *>(
		Picture_PNGConvert(same.data(), PICFMT_FLAT, nullptr, nullptr, nullptr, nullptr, same.size(), &size, 0));
	ASSERT_EQ(size, 256u);
	EXPECT_EQ(Bytes(flat, flat + 256), indices); // 255 included
	Z_Free(flat);

	// One colour changed: every pixel is matched by colour; the changed one
	// goes to the nearest entry.
	Bytes changed_palette = yrvo::fixtures::TestPalette();
	// Flips the lowest bit of entry 200's blue byte, at 200 * 3 + 2 = 602. That is the smallest
	// change that makes the palettes differ.
	changed_palette[200 * 3 + 2] ^= 1;
	const Bytes changed = PalettedPng(changed_palette, indices, 16, 16);
	flat = static_cast<uint8_t *>(
		Picture_PNGConvert(changed.data(), PICFMT_FLAT, nullptr, nullptr, nullptr, nullptr, changed.size(), &size, 0));
	for (int i = 0; i < 256; i++)
	{
		const int index = 255 - i;
		const uint8_t *rgb = &changed_palette[index * 3];
		EXPECT_EQ(flat[i], NearestPaletteColor(rgb[0], rgb[1], rgb[2], pMasterPalette)) << i;
	}
	// Pixel 55 holds index 255 - 55 = 200, the changed entry. It is off by one in blue, and entry
	// 200 of the game's palette is still the nearest.
	EXPECT_EQ(flat[55], 200);
	Z_Free(flat);
}

TEST(PngPictures, AlphaOneIsOpaqueInIndexedResultsAndTransparentInA32BitPatch)
{
	ScopedTestPalette palette;
	const RGBA_t c = pMasterPalette[9];
	// Two pixels of the same colour, with alpha 1 and alpha 0, so that alpha alone decides the
	// outcome.
	const Bytes png = RgbaPng(2, 1, {c.red, c.green, c.blue, 1, c.red, c.green, c.blue, 0});
	struct Case
	{
		picformatkind_t format;
		bool opaque;
	};
	for (const Case &k : {Case{PICFMT_FLAT, true}, Case{PICFMT_FLAT16, true}, Case{PICFMT_PATCH, true},
			 Case{PICFMT_FLAT32, true}, Case{PICFMT_PATCH32, false}})
	{
		SCOPED_TRACE(testing::Message() << "format " << k.format);
		std::size_t size = 0;
		void *picture = Picture_PNGConvert(png.data(), k.format, nullptr, nullptr, nullptr, nullptr, png.size(), &size,
			0);
		const std::vector<Colour> colours = Colours(k.format, picture, 2, 1, size);
		// A 32-bit flat keeps the alpha byte, so the raw 1 is checked at byte 3 and the case's
		// opaque value is not read.
		if (k.format == PICFMT_FLAT32)
			EXPECT_EQ(static_cast<uint8_t *>(picture)[3], 1); // copied as it is
		else
			EXPECT_EQ(colours[0].a != 0, k.opaque);
		EXPECT_EQ(colours[1].a, 0);
		// Internal patch formats come back as a patch_t, which owns further blocks and goes to
		// Patch_Free. The other formats are one zone block for Z_Free.
		if (Picture_IsInternalPatchFormat(k.format))
			Patch_Free(static_cast<patch_t *>(picture));
		else
			Z_Free(picture);
	}
}

TEST(PngPictures, GrabChunkGivesTheOffsets)
{
	ScopedTestPalette palette;
	struct Case
	{
		std::optional<Bytes> grab;
		int16_t left, top;
	};
	// A chunk four bytes longer than the two offsets need: the first eight bytes count and the
	// rest is ignored.
	const Bytes twelve = [] {
		Bytes b = yrvo::fixtures::GrabOffsets(7, 8);
		b.insert(b.end(), {1, 2, 3, 4});
		return b;
	}();
	// The 7-byte chunk is too short for two 32-bit offsets and is treated like no chunk at all,
	// leaving the caller's 11 and 12 as they were.
	for (const Case &c : {Case{yrvo::fixtures::GrabOffsets(-5, 20), -5, 20}, Case{std::nullopt, 11, 12},
			 Case{Bytes{0, 0, 0, 1, 0, 0, 0}, 11, 12}, Case{twelve, 7, 8}})
	{
		const Bytes png = RgbaPng(3, 2, Bytes(24, 0xFF), c.grab);
		int16_t left = 11, top = 12;
		int32_t width = 0, height = 0;
		EXPECT_TRUE(Picture_PNGDimensions(png.data(), &width, &height, &top, &left, png.size()));
		EXPECT_EQ(width, 3);
		EXPECT_EQ(height, 2);
		EXPECT_EQ(left, c.left);
		EXPECT_EQ(top, c.top);
		// The call above may have overwritten both values. Picture_PNGConvert takes them as input
		// too: without a usable chunk, the patch gets the 11 and 12 passed in here.
		left = 11;
		top = 12;
		auto *patch = static_cast<patch_t *>(
			Picture_PNGConvert(png.data(), PICFMT_PATCH, nullptr, nullptr, &top, &left, png.size(), nullptr, 0));
		EXPECT_EQ(patch->leftoffset, c.left);
		EXPECT_EQ(patch->topoffset, c.top);
		Patch_Free(patch);
	}
}

TEST(PngPictures, BrokenOrOversizedPngsAreFatal)
{
	ScopedTestPalette palette;
	const Bytes wide = RgbaPng(2049, 1, Bytes(2049 * 4, 0xFF));
	EXPECT_DEATH(
		Picture_PNGConvert(wide.data(), PICFMT_FLAT, nullptr, nullptr, nullptr, nullptr, wide.size(), nullptr, 0),
		"PNG_Read: libpng load error!");
	Bytes cut = RgbaPng(8, 8, Bytes(256, 0x80));
	// A PNG ends with a 12-byte IEND chunk, so cutting 20 bytes also damages the chunk before it.
	cut.resize(cut.size() - 20);
	const char *error = nullptr;
	// The OrNull form reports the same failure by returning null and setting the error text, where
	// Picture_PNGConvert ends the program.
	EXPECT_EQ(Picture_PNGConvertOrNull(cut.data(), PICFMT_FLAT, nullptr, nullptr, nullptr, nullptr, cut.size(), nullptr,
				  0, &error),
		nullptr);
	EXPECT_STREQ(error, "PNG_Read: libpng load error!");
	// Starting 8 bytes in skips the PNG signature, so the data is refused from the start.
	EXPECT_DEATH(Picture_PNGDimensions(cut.data() + 8, nullptr, nullptr, nullptr, nullptr, 100),
		"Picture_PNGDimensions: libpng load error!");
	// The texture scan of a file added at run time asks without ending the program.
	int32_t width = 7, height = 9;
	int16_t top = 0, left = 0;
	EXPECT_FALSE(Picture_PNGDimensionsOrFalse(cut.data() + 8, &width, &height, &top, &left, 100));
	// A failed call leaves the outputs alone, so the 7 and 9 set above survive.
	EXPECT_EQ(width, 7);
	EXPECT_EQ(height, 9);
}

TEST(PngPictures, GrayAndPalettedKindsBecomeColours)
{
	ScopedTestPalette palette;
	const RGBA_t c = pMasterPalette[128];
	struct Case
	{
		PngPicture::Kind kind;
		Bytes pixel;
		Bytes palette;
	};
	// The palette case has one entry holding the game's colour 128, while its pixel is index 0.
	// The right colour comes out only if the PNG's own palette is used.
	for (const Case &k : {Case{PngPicture::Kind::kRgb, {c.red, c.green, c.blue}, {}},
			 Case{PngPicture::Kind::kGray, {128}, {}}, Case{PngPicture::Kind::kGrayAlpha, {128, 255}, {}},
			 Case{PngPicture::Kind::kPalette, {0}, {c.red, c.green, c.blue}}})
	{
		const Bytes png = yrvo::fixtures::PngFile({1, 1, k.kind, 8, k.pixel, k.palette, {}, {}});
		auto *flat = static_cast<uint8_t *>(
			Picture_PNGConvert(png.data(), PICFMT_FLAT32, nullptr, nullptr, nullptr, nullptr, png.size(), nullptr, 0));
		// None of these pictures has transparency, so alpha must be filled in as 255.
		EXPECT_EQ(flat[3], 0xFF);
		if (k.kind != PngPicture::Kind::kGray && k.kind != PngPicture::Kind::kGrayAlpha)
			EXPECT_EQ(Bytes(flat, flat + 3), Bytes({c.red, c.green, c.blue}));
		else
			EXPECT_EQ(Bytes(flat, flat + 3), Bytes({128, 128, 128}));
		Z_Free(flat);
	}
}

// ----------------------------------------------------------------- the patch cache

namespace
{

// File 0 holds the placeholder picture, loaded as missingpat.
class PatchCacheTest : public WadTest
{
protected:
	// The order matters: W_LoadMissingPatch looks up the MISSING lump, so the file has to be added
	// first. As this is file 0, files added by the tests start at 1.
	void SetUp() override
	{
		WadTest::SetUp();
		Add("missing.pk3", Pk3Builder().File("MISSING", yrvo::fixtures::PatchLump(SamplePicture(2, 2))).Build());
		W_LoadMissingPatch();
		ASSERT_NE(missingpat, nullptr);
	}

	ScopedTestPalette palette_;
};

} // namespace

TEST_F(PatchCacheTest, LumpsBecomeCachedPatches)
{
	const Bytes png = RgbaPng(4, 3, Bytes(48, 0xFF), yrvo::fixtures::GrabOffsets(-5, 20));
	const Bytes column = yrvo::fixtures::PatchLump(SamplePicture(5, 6));
	ASSERT_EQ(
		Add("gfx.pk3", Pk3Builder().File("Graphics/PNGPIC.png", png).File("Graphics/COLUMNS.lmp", column).Build()), 2);

	patch_t *fromPng = W_CachePatchLongName("PNGPIC", ZT_PATCH);
	ASSERT_NE(fromPng, missingpat);
	EXPECT_EQ(fromPng->width, 4);
	EXPECT_EQ(fromPng->leftoffset, -5);
	EXPECT_EQ(fromPng->topoffset, 20);
	patch_t *columns = W_CachePatchName("COLUMNS", ZT_PURGELEVEL + 1);
	EXPECT_EQ(columns->width, 5);
	// Lump numbers carry the file in the upper 16 bits and the lump's place in that file in the
	// lower, so 1 << 16 | 1 is the second lump of file 1, COLUMNS.
	EXPECT_TRUE(W_IsPatchCached(1 << 16 | 1, columns));
	EXPECT_FALSE(W_IsLumpCached(1 << 16 | 1, nullptr)); // building a patch leaves the lump cache alone
	// Asking again under another tag returns the same patch instead of building a second one.
	EXPECT_EQ(W_CachePatchName("COLUMNS", ZT_STATIC), columns);
	EXPECT_EQ(W_CachePatchName("NOSUCH", ZT_STATIC), missingpat);
	EXPECT_EQ(W_CachePatchLongName("nosuch", ZT_STATIC), missingpat);
}

TEST_F(PatchCacheTest, BrokenPicturesOfRunTimeFilesGiveThePlaceholderOnce)
{
	Bytes cut = RgbaPng(8, 8, yrvo::fixtures::Noise(256));
	cut.resize(cut.size() - 20);
	const Bytes wide = RgbaPng(2049, 1, Bytes(2049 * 4, 0xFF));
	// One column of 2,100 rows, above the 2,048 limit, with otherwise sound data.
	const Bytes tall_column = yrvo::fixtures::PatchLump({1, 2100, 0, 0, std::vector<int16_t>(2100, 3)});
	// Width 2 and height 2, with both columns starting at 16, which is exactly where the lump
	// ends.
	const Bytes only_header = {2, 0, 2, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0};
	ASSERT_EQ(Add("broken.pk3",
				  Pk3Builder()
					  .File("CUT.png", cut)
					  .File("WIDE.png", wide)
					  .File("TALL.lmp", tall_column)
					  .File("HEADER.lmp", only_header)
					  .File("EMPTY.lmp", "")
					  .Build()),
		5);
	struct Case
	{
		const char *lump;
		const char *message;
	};
	for (const Case &c :
		{Case{"CUT", "CUT.png: PNG_Read: libpng load error!"}, Case{"WIDE", "WIDE.png: PNG_Read: libpng load error!"},
			Case{"TALL", "TALL.lmp: Patch size cannot be greater than 2048x2048!"},
			Case{"HEADER", "HEADER.lmp: Patch_Create: no column data!"},
			Case{"EMPTY", "EMPTY.lmp: Patch_Create: no source size!"}})
	{
		SCOPED_TRACE(c.lump);
		testing::internal::CaptureStderr();
		EXPECT_EQ(W_CachePatchName(c.lump, ZT_STATIC), missingpat);
		// The second request must also give the placeholder, but without trying and reporting
		// again. The search from first + 1 below proves that the message was printed only once.
		EXPECT_EQ(W_CachePatchName(c.lump, ZT_STATIC), missingpat);
		const std::string output = testing::internal::GetCapturedStderr();
		const std::size_t first = output.find(c.message);
		EXPECT_NE(first, std::string::npos) << output;
		EXPECT_EQ(output.find(c.message, first + 1), std::string::npos) << output;
		EXPECT_NE(output.find("ERROR: "), std::string::npos) << output;
	}
}

TEST_F(PatchCacheTest, ThePlaceholderIsTheCachedMissingLumpUntilShutdown)
{
	EXPECT_EQ(missingpat->width, 2);
	EXPECT_EQ(W_CachePatchName("MISSING", ZT_PATCH), missingpat);
	Patch_Free(missingpat); // its holders never free it
	// Patch_Free leaves the placeholder alone, so it is still the cached patch of its lump.
	// W_Shutdown is what clears the pointer.
	EXPECT_TRUE(W_IsPatchCached(W_GetNumForName("MISSING"), missingpat));
	W_Shutdown();
	EXPECT_EQ(missingpat, nullptr);
}

// Built on WadTest because PatchCacheTest's set-up would already have loaded a MISSING lump.
TEST_F(WadTest, NoMissingLumpForThePlaceholderIsFatal)
{
	Add("empty.pk3", Pk3Builder().File("OTHER", "x").Build());
	EXPECT_DEATH(W_LoadMissingPatch(), "HU_LoadGraphics: \"MISSING\" patch not present in resource files.");
}

// The same 2,049-pixel-wide PNG that gives the placeholder in a run-time file ends the program
// here, because W_InitFile is told that the file belongs to start-up.
TEST_F(PatchCacheTest, BrokenPicturesOfStartUpFilesAreFatal)
{
	const Bytes wide = RgbaPng(2049, 1, Bytes(2049 * 4, 0xFF));
	const std::string path = Write("base.pk3", Pk3Builder().File("WIDE.png", wide).Build());
	testing::internal::CaptureStderr();
	ASSERT_EQ(W_InitFile(path.c_str(), true, true), 1);
	testing::internal::GetCapturedStderr();
	EXPECT_DEATH(W_CachePatchName("WIDE", ZT_STATIC), "PNG_Read: libpng load error!");
}

TEST_F(PatchCacheTest, MapLumpsAsPatches)
{
	const Bytes column = yrvo::fixtures::PatchLump(SamplePicture(5, 6));
	const Bytes mapwad = yrvo::fixtures::MapWad("MAP01", {{"PICTURE", column}, {"BROKEN", Bytes{1, 2, 3}}});
	ASSERT_EQ(Add("map.pk3", Pk3Builder().File("maps/MAP01.wad", mapwad).Build()), 1);
	vres_t *map = vres_GetMap(W_CheckNumForMap("MAP01", true));
	patch_t *picture = vres_GetPatch(vres_Find(map, "PICTURE"), ZT_STATIC);
	EXPECT_EQ(picture->width, 5);
	// A patch made from a map's lump belongs to the caller, who frees it before the map's
	// resources go.
	Patch_Free(picture);
	testing::internal::CaptureStderr();
	// Three bytes cannot even hold the 8-byte header. A broken lump gives the placeholder, while a
	// null lump, as below, gives null.
	EXPECT_EQ(vres_GetPatch(vres_Find(map, "BROKEN"), ZT_STATIC), missingpat);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("BROKEN: Patch_Create: no column data!"), std::string::npos);
	EXPECT_EQ(vres_GetPatch(nullptr, ZT_STATIC), nullptr);
	vres_Free(map);
}

TEST_F(WadTest, PaletteLumpBecomesTheMasterPalette)
{
	ASSERT_EQ(Add("pal.wad", WadBuilder().Lump("PLAYPAL", yrvo::fixtures::TestPalette()).Build()), 1);
	LoadPalette("PLAYPAL");
	ASSERT_NE(pMasterPalette, nullptr);
	EXPECT_EQ(pLocalPalette, pMasterPalette); // no colour cube
	EXPECT_EQ(pMasterPalette[5].red, 5);
	EXPECT_EQ(pMasterPalette[5].green, 250);
	// 5 * 37 = 185, which is below 256, so the mask leaves it unchanged for this entry.
	EXPECT_EQ(pMasterPalette[5].blue, (5 * 37) & 255);
	EXPECT_EQ(pMasterPalette[5].alpha, 255);
}

} // namespace unity_resources_r_patch_test
