// The legacy renderer's picture cache through the recording driver: patch
// images and their sizes, composed wall textures, raw flats, colormapped
// copies, fade masks and wipes, and what a palette change or a freed patch
// throws away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fixtures/texture_builder.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "resources/picture_test_util.h"
#include "render/r_data.h"
#include "resources/r_textures.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "resources/wad_test_util.h"
#include "support/scoped_value.h"
#include "world/r_defs.h"

namespace unity_hardware_hw_cache_test
{

using namespace picturetest;
using testing::HasSubstr;
using wadtest::WadBuilder;
using yrvo::fixtures::TextureDef;
using yrvo::test::FakeDriver;

namespace
{

// Each column x holds colour base + x (columns), or each row y base + y.
Bytes Striped(int32_t width, int32_t height, int16_t base, bool rows = false)
{
	// The loops below write each pixel, so the patch has no holes; any transparent texel in a test
	// comes from where the patch was placed.
	IndexedPicture picture{width, height, 0, 0, std::vector<int16_t>(static_cast<std::size_t>(width * height))};
	for (int32_t y = 0; y < height; y++)
		for (int32_t x = 0; x < width; x++)
			picture.at(x, y) = static_cast<int16_t>(base + (rows ? y : x));
	return yrvo::fixtures::PatchLump(picture);
}

// Fixture for the cache tests: they fetch pictures through the HWR_ functions, then look both at
// the records the cache made and at the calls that reached driver_.
class LegacyCache : public wadtest::WadTest
{
protected:
	void SetUp() override
	{
		WadTest::SetUp();
		saved_gl_ = vid.glavailable;
		// The cache is to act as if the graphics library were loaded, though only the recording
		// driver stands behind it.
		vid.glavailable = VID_GL_LIBRARY_LOADED;
		// Texel() reads four bytes a pixel, which is right only while patches and wall textures
		// are built as RGBA.
		patchformat = textureformat = GLTEX_RGBA;
	}
	void TearDown() override
	{
		// The cache is emptied while driver_ is still installed and the library still counts as
		// loaded, and before the base class takes down what it set up.
		HWR_ResetCache();
		vid.glavailable = saved_gl_;
		// Tests point this at vectors of their own, which are gone by now.
		colormaps = nullptr;
		WadTest::TearDown();
	}

	// Loads an archive's textures as start-up does, with the renderer's tables.
	void LoadTextures(const Bytes &wad)
	{
		// Keeps the messages of the archive's loading out of the test's output.
		testing::internal::CaptureStderr();
		W_InitFile(Write("t.wad", wad).c_str(), false, true);
		testing::internal::GetCapturedStderr();
		R_LoadTextures();
		// Comes after R_LoadTextures because the renderer's tables are made for numtextures
		// entries, the count of the textures just loaded.
		HWR_LoadMapTextures(numtextures);
	}

	// The RGBA texel of an image.
	static std::array<int, 4> Texel(const glmiplevel_t &image, int x, int y)
	{
		// The row length is the image's, not the patch's: a patch 65 wide sits in rows of 128
		// texels, so its second row starts at byte 512.
		const uint8_t *p = static_cast<const uint8_t *>(image.data) + (y * image.width + x) * 4;
		return {p[0], p[1], p[2], p[3]};
	}
	// The test palette's colour of an index, opaque or not.
	static std::array<int, 4> Opaque(int index) { return {index, 255 - index, index * 37 % 256, 255}; }

	// The caller owns the patch and ends it with Patch_Free.
	static patch_t *MakePatch(const Bytes &lump) { return Patch_Create(lump.data(), lump.size(), nullptr); }

	ScopedTestPalette palette_;
	FakeDriver driver_;
	int32_t saved_gl_ = 0;
};

TEST_F(LegacyCache, PatchImagesArePowersOfTwoWithTheShareThePatchCovers)
{
	struct Case
	{
		int32_t width, height;
		uint16_t image_width, image_height;
		float extent_s;
	};
	// Each side goes up to the next power of two: 65 becomes 128 and 10 becomes 16, while 1 and 64
	// stay. The patch then covers 65 / 128 of the width, and drawing with a share of 1 would show
	// the empty rest.
	const Case cases[] = {{1, 1, 1, 1, 1.0f}, {65, 10, 128, 16, 65.0f / 128}, {64, 64, 64, 64, 1.0f}};
	for (const Case &c : cases)
	{
		patch_t *patch = MakePatch(yrvo::fixtures::SolidPatch(c.width, c.height, 255));
		HWR_GetPatch(patch);
		ASSERT_NE(patch->hardware, nullptr);
		const glmiplevel_t &image = *patch->hardware->mipmap;
		EXPECT_EQ(image.width, c.image_width) << c.width;
		EXPECT_EQ(image.height, c.image_height) << c.height;
		EXPECT_FLOAT_EQ(patch->hardware->extent_s, c.extent_s) << c.width;
		EXPECT_EQ(image.format, GLTEX_RGBA);
		EXPECT_NE(image.downloaded, 0u) << "uploaded on first use";
		// Index 255 is a colour in a patch; what lies outside it is transparent.
		EXPECT_EQ(Texel(image, 0, 0), Opaque(255));
		// Only where the image is wider than the patch; otherwise x = width would already read the
		// first texel of the next row.
		if (c.image_width > c.width)
		{
			EXPECT_EQ(Texel(image, c.width, 0)[3], 0);
		}
		Patch_Free(patch);
	}
}

TEST_F(LegacyCache, APostNotBelowThePreviousOneContinuesUnderIt)
{
	// One column, 8 rows: a post at row 4, then one whose top 2 counts from row 4.
	const Bytes lump = {1, 0, 8, 0, 0, 0, 0, 0, 12, 0, 0, 0, 4, 1, 0, 40, 0, 2, 1, 0, 41, 0, 0xFF};
	patch_t *patch = MakePatch(lump);
	HWR_GetPatch(patch);
	const glmiplevel_t &image = *patch->hardware->mipmap;
	EXPECT_EQ(Texel(image, 0, 4), Opaque(40));
	EXPECT_EQ(Texel(image, 0, 6), Opaque(41));
	// Row 2 is where the second post would land if its top were taken as absolute instead of being
	// added to 4.
	EXPECT_EQ(Texel(image, 0, 2)[3], 0);
	Patch_Free(patch);
}

TEST_F(LegacyCache, WallTexturesPlaceFlippedAndOffsetPatchesAndKeyOutIndex255)
{
	// WALL holds COLS three times: cut off by the left edge, flipped at 4, and at 20, wholly
	// outside the 8 columns. KEY is 2 wide in textures of 4, so each of those has both drawn index
	// 255 and empty columns.
	LoadTextures(WadBuilder()
					 .Lump("COLS", Striped(4, 4, 10))
					 .Lump("ROWS", Striped(4, 4, 30, true))
					 .Lump("KEY", yrvo::fixtures::SolidPatch(2, 4, 255))
					 .Lump("TEXTURES",
						 yrvo::fixtures::TexturesLump({
							 {"WALL", 8, 4, {{"COLS", -2, 0}, {"COLS", 4, 0, true}, {"COLS", 20, 0}}},
							 {"UPSIDE", 4, 4, {{"ROWS", 0, 0, false, true}}},
							 {"SKY1", 4, 4, {{"KEY", 0, 0}}},
							 {"SKYBOX1", 4, 4, {{"KEY", 0, 0}}},
						 }))
					 .Build());
	const int32_t wall = R_CheckTextureNumForName("WALL");
	const gltexture_t *record = HWR_GetTexture(wall, wall);
	ASSERT_NE(record, nullptr);
	const glmiplevel_t &image = record->mipmap;
	EXPECT_EQ(image.width, 8);
	// The value has three bits, one for each flag in the mask: the texture repeats both ways and
	// is keyed.
	EXPECT_EQ(image.flags & (GLTEXF_WRAPS | GLTEXF_WRAPT | GLTEXF_CHROMAKEY), 0x13u);
	// At -2 the patch starts at its third column; flipped, the columns run backwards.
	EXPECT_EQ(Texel(image, 0, 0), Opaque(12));
	EXPECT_EQ(Texel(image, 1, 3), Opaque(13));
	EXPECT_EQ(Texel(image, 2, 0)[3], 0);
	EXPECT_EQ(Texel(image, 4, 0), Opaque(13));
	EXPECT_EQ(Texel(image, 7, 2), Opaque(10));
	EXPECT_TRUE(image.flags & GLTEXF_TRANSPARENT);
	// Turns a fixed-point length straight into a texture coordinate: 8 units are 8 * 65536, which
	// gives 1.0, one full repeat.
	EXPECT_FLOAT_EQ(record->scale_x, 1.0f / (8 * 65536.0f));

	const glmiplevel_t &upside = HWR_GetTexture(R_CheckTextureNumForName("UPSIDE"), 0)->mipmap;
	// ROWS has the colours 30 to 33 from the top, so upside down row 0 shows 33 and row 3 shows
	// 30.
	EXPECT_EQ(Texel(upside, 1, 0), Opaque(33));
	EXPECT_EQ(Texel(upside, 1, 3), Opaque(30));

	// A sky is opaque everywhere, its empty columns index 255's colour; a
	// longer name starting with SKY is a wall, keyed where index 255 is.
	const glmiplevel_t &sky = HWR_GetTexture(R_CheckTextureNumForName("SKY1"), 0)->mipmap;
	// Compared whole, without a mask, so a sky carries neither the keying nor the transparency
	// flag.
	EXPECT_EQ(sky.flags, GLTEXF_WRAPS | GLTEXF_WRAPT);
	EXPECT_EQ(Texel(sky, 0, 0), Opaque(255));
	EXPECT_EQ(Texel(sky, 3, 0), Opaque(255));
	const glmiplevel_t &skybox = HWR_GetTexture(R_CheckTextureNumForName("SKYBOX1"), 0)->mipmap;
	EXPECT_TRUE(skybox.flags & GLTEXF_CHROMAKEY);
	EXPECT_EQ(Texel(skybox, 0, 0)[3], 0);

	// Built once: a second fetch only makes it current.
	driver_.Clear();
	HWR_GetTexture(wall, wall);
	EXPECT_EQ(driver_.Calls("SetTexture").size(), 1u);
	// One past the last texture number must give null and not read beyond the table.
	EXPECT_EQ(HWR_GetTexture(numtextures, 0), nullptr);
}

TEST_F(LegacyCache, RawFlatsTakeTheSideOfTheirSizeAndAnOddOneIsPaddedTo64)
{
	struct Case
	{
		const char *name;
		std::size_t size;
		uint16_t side;
	};
	// A flat carries no size of its own, so the side follows from the byte count: 64 * 64 is 4096
	// and 128 * 128 is 16384. 100 bytes fit no square here.
	const Case cases[] = {{"FLAT64", 4096, 64}, {"FLAT128", 16384, 128}, {"ODD", 100, 64}};
	WadBuilder wad;
	for (const Case &c : cases)
		wad.Lump(c.name, Bytes(c.size, 7));
	Add("flats.wad", wad.Build());
	for (const Case &c : cases)
	{
		const lumpnum_t lump = W_CheckNumForName(c.name);
		// Cleared for each flat, so that the two calls counted below are its own.
		driver_.Clear();
		HWR_GetRawFlat(static_cast<int32_t>(lump), true);
		// A raw flat's image hangs from a patch in its archive's patch cache. The lump number
		// holds both the archive and the place in it, which the two macros take apart.
		const auto *patch = static_cast<patch_t *>(wadfiles[WADFILENUM(lump)]->patchcache[LUMPNUM(lump)]);
		ASSERT_NE(patch, nullptr) << c.name;
		const glmiplevel_t &image = *patch->hardware->mipmap;
		EXPECT_EQ(image.width, c.side) << c.name;
		EXPECT_EQ(image.height, c.side) << c.name;
		EXPECT_EQ(image.format, GLTEX_PALETTE8);
		ASSERT_EQ(driver_.Calls("SetTexture").size(), 2u) << "uploaded, then made current";
		const auto *pixels = static_cast<const uint8_t *>(image.data);
		EXPECT_EQ(pixels[0], 7);
		// The last pixel of the odd flat is number 4095, far beyond its 100 bytes, and so comes
		// from the padding.
		EXPECT_EQ(pixels[std::size_t{c.side} * c.side - 1], c.size >= 4096 ? 7 : 0) << c.name;
	}
}

TEST_F(LegacyCache, ATextureAsALevelFlatIsAn8BitFlatThroughItsLightTable)
{
	// NOTHING stands first to take number 0, which leaves FLOOR a number that counts as a texture.
	LoadTextures(
		WadBuilder()
			.Lump("COLS", Striped(2, 4, 10))
			.Lump("TEXTURES",
				yrvo::fixtures::TexturesLump({{"NOTHING", 4, 4, {{"COLS", 0, 0}}}, {"FLOOR", 4, 4, {{"COLS", 0, 0}}}}))
			.Build());
	// The base table adds one, its Encore copy two; the empty 255 goes through as well.
	std::vector<uint8_t> lights(8192 * 2);
	// The cast wraps: index 255 gives 256, stored as 0, in the first half. The Encore copy starts
	// at entry 8192 and gives 1 there.
	for (std::size_t i = 0; i < lights.size(); i++)
		lights[i] = static_cast<uint8_t>(i % 256 + (i < 8192 ? 1 : 2));
	colormaps = lights.data();
	levelflat_t flat{};
	flat.type = LEVELFLAT_TEXTURE;
	flat.texturenum = flat.basetexturenum = R_CheckTextureNumForName("FLOOR");
	ASSERT_GT(flat.texturenum, 0) << "texture 0 stands for none";

	HWR_GetLevelFlat(&flat, true);
	// Flats have records of their own under the same texture number, so one texture can be an
	// 8-bit floor and an RGBA wall at once.
	const glmiplevel_t &image = gl_flats[flat.texturenum].mipmap;
	EXPECT_EQ(image.format, GLTEX_PALETTE8);
	EXPECT_EQ(image.flags, 0x13u);
	EXPECT_EQ(image.width, 4);
	const auto *pixels = static_cast<const uint8_t *>(image.data);
	ASSERT_NE(pixels, nullptr);
	// COLS is only 2 wide here: its colours 10 and 11 become 11 and 12 through the table, and the
	// third column has no patch pixel.
	EXPECT_EQ(pixels[0], 11);
	EXPECT_EQ(pixels[1], 12);
	EXPECT_EQ(pixels[2], 0) << "no patch pixel: 255 through the table";
	EXPECT_NE(image.downloaded, 0u);
	EXPECT_EQ(gl_textures[flat.texturenum].mipmap.data, nullptr) << "not the wall texture's record";

	// Built once; a new build follows the level's Encore table.
	driver_.Clear();
	HWR_GetLevelFlat(&flat, true);
	EXPECT_EQ(driver_.Calls("SetTexture").size(), 1u) << "only made current";
	uint8_t remap[256] = {};
	// Put back at the end of the test, as remap is a local array that the engine must not keep
	// pointing at.
	yrvo::test::Scoped<uint8_t *> encore(encoremap, remap);
	// A built flat is not built again, so the records have to go, and new tables be made, before
	// another light table can show.
	HWR_FreeMapTextures();
	HWR_LoadMapTextures(numtextures);
	HWR_GetLevelFlat(&flat, false);
	// The same pixel 10 now goes through the Encore copy: 10 + 2 = 12, where it was 11 before.
	EXPECT_EQ(static_cast<const uint8_t *>(gl_flats[flat.texturenum].mipmap.data)[0], 12);

	// Texture 0 and no flat bind nothing; a flat of no kind unbinds the texture.
	driver_.Clear();
	flat.texturenum = 0;
	HWR_GetLevelFlat(&flat, true);
	HWR_GetLevelFlat(nullptr, true);
	EXPECT_TRUE(driver_.Calls("SetTexture").empty());
	flat.type = LEVELFLAT_NONE;
	HWR_GetLevelFlat(&flat, true);
	ASSERT_EQ(driver_.Calls("SetTexture").size(), 1u);
	// Here the driver is called with a null texture, unlike in the two cases above, where no call
	// reaches it.
	EXPECT_EQ(driver_.Calls("SetTexture")[0].texture, nullptr);
}

TEST_F(LegacyCache, AColormappedPatchIsACopyRedrawnWhenItsTableChanges)
{
	std::vector<uint8_t> lights(8192 * 2);
	// The table maps each index to itself, so colours change only through the test's own table.
	for (std::size_t i = 0; i < lights.size(); i++)
		lights[i] = static_cast<uint8_t>(i);
	colormaps = lights.data();
	patch_t *patch = MakePatch(yrvo::fixtures::SolidPatch(2, 2, 5));

	HWR_GetMappedPatch(patch, colormaps);
	EXPECT_EQ(patch->hardware->mipmap->next_variant, nullptr) << "the base table is the plain image";

	uint8_t table[256];
	// Sends every index to 9, so the patch's solid 5 must come out as 9.
	std::memset(table, 9, sizeof table);
	driver_.Clear();
	HWR_GetMappedPatch(patch, table);
	glmiplevel_t *variant = patch->hardware->mipmap->next_variant;
	ASSERT_NE(variant, nullptr);
	EXPECT_EQ(Texel(*variant, 0, 0), Opaque(9));
	EXPECT_EQ(driver_.Calls("SetTexture").size(), 2u) << "uploaded, then made current";

	// Neither the table's address nor its contents changed, so the copy is used as it stands.
	driver_.Clear();
	HWR_GetMappedPatch(patch, table);
	EXPECT_EQ(driver_.Calls("UpdateTexture").size(), 0u);
	EXPECT_EQ(patch->hardware->mipmap->next_variant, variant);

	// The address stays and only the contents change, so comparing pointers would miss this. The
	// copy has to be redrawn in the record it already has.
	std::memset(table, 11, sizeof table);
	HWR_GetMappedPatch(patch, table);
	EXPECT_EQ(Texel(*variant, 0, 0), Opaque(11));
	ASSERT_EQ(driver_.Calls("UpdateTexture").size(), 1u);
	// The upload is updated in place and keeps its name; a second variant would leave the old one
	// behind.
	EXPECT_EQ(driver_.Calls("UpdateTexture")[0].texture, variant);

	// Freeing the patch deletes both uploads and its records.
	driver_.Clear();
	HWR_FreeTexture(patch);
	EXPECT_EQ(patch->hardware, nullptr);
	// One for the plain image and one for its colormapped copy, since the copy is reached only
	// through the plain image's record.
	EXPECT_EQ(driver_.Calls("DeleteTexture").size(), 2u);
	Patch_Free(patch);
}

TEST_F(LegacyCache, APaletteChangeFreesThePixelsButKeepsTheUploads)
{
	patch_t *patch = MakePatch(yrvo::fixtures::SolidPatch(2, 2, 5));
	HWR_GetPatch(patch);
	glmiplevel_t &image = *patch->hardware->mipmap;
	ASSERT_NE(image.data, nullptr);
	// Copied out because image is a reference to the live record, which the palette change works
	// on.
	const uint32_t name = image.downloaded;
	HWR_SetPalette(pLocalPalette);
	EXPECT_EQ(driver_.Calls("SetPalette").size(), 1u);
	EXPECT_EQ(image.data, nullptr);
	// With its name kept, the texture still counts as uploaded although its pixels are gone from
	// memory.
	EXPECT_EQ(image.downloaded, name);
	// Dropped by the driver, the image is made again on its next use.
	image.downloaded = 0;
	// Neither pixels nor an upload are left, so this fetch has to draw the image from the patch
	// again.
	HWR_GetPatch(patch);
	EXPECT_NE(image.data, nullptr);
	Patch_Free(patch);
}

TEST_F(LegacyCache, EmptyingTheCacheDropsTheRenderersDataButKeepsThePatches)
{
	patch_t *patch = MakePatch(yrvo::fixtures::SolidPatch(3, 3, 5));
	HWR_GetPatch(patch);
	ASSERT_NE(patch->hardware, nullptr);
	HWR_ClearAllTextures();
	EXPECT_EQ(driver_.Calls("ClearMipMapCache").size(), 1u);
	// The patch must not keep a pointer to a dropped record, or the next fetch would take it for a
	// finished image.
	EXPECT_EQ(patch->hardware, nullptr);
	// Still a live patch: drawn again, it gets a new image.
	EXPECT_EQ(patch->width, 3);
	HWR_GetPatch(patch);
	EXPECT_NE(patch->hardware, nullptr);
	Patch_Free(patch);
}

TEST_F(LegacyCache, WipesUseFadeMasksOfTheFourSizesAndWarnAboutOthers)
{
	struct Case
	{
		const char *name;
		std::size_t size;
		uint16_t width, height;
	};
	// One byte per pixel, so the size alone names the shape: 80 * 50 is 4000 and 640 * 400 is
	// 256000. 8000 matches none of the four, and its zero width marks the case as one to be
	// refused.
	const Case cases[] = {{"FADE0000", 4000, 80, 50}, {"FADE0001", 16000, 160, 100}, {"FADE0002", 64000, 320, 200},
		{"FADE0003", 256000, 640, 400}, {"FADE0004", 8000, 0, 0}};
	WadBuilder wad;
	for (const Case &c : cases)
		wad.Lump(c.name, Bytes(c.size, 3));
	Add("fades.wad", wad.Build());
	yrvo::test::UseRenderMode(render_opengl);
	// The index doubles as the wipe's frame number, so the cases must stay in the order of their
	// lump names.
	for (uint8_t frame = 0; frame < std::size(cases); frame++)
	{
		const Case &c = cases[frame];
		driver_.Clear();
		const std::string printed = yrvo::test::Captured([&] { HWR_DoWipe(0, frame); });
		const bool valid = c.width != 0;
		EXPECT_EQ(driver_.Calls("DoScreenWipe").size(), valid ? 1u : 0u) << c.name;
		if (!valid)
		{
			EXPECT_THAT(printed, HasSubstr("Fade mask lump FADE0004 of incorrect size, ignored\n"));
			// No mask reached the driver, so there is no SetTexture call to look at.
			continue;
		}
		ASSERT_EQ(driver_.Calls("SetTexture").size(), 1u);
		// Calls() returns a temporary copy, but the pointer in it leads to the cache's own record
		// and outlives it.
		const glmiplevel_t *mask = driver_.Calls("SetTexture")[0].texture;
		EXPECT_EQ(mask->width, c.width);
		EXPECT_EQ(mask->height, c.height);
		EXPECT_EQ(mask->format, GLTEX_ALPHA8);
		// In the test palette the red of an index is the index itself, so the lump's 3 arrives as
		// 3.
		EXPECT_EQ(static_cast<const uint8_t *>(mask->data)[0], 3) << "the red of index 3";
	}
	// Past the two-digit numbers nothing is looked up or said.
	driver_.Clear();
	// Wipe 100 would need the name FADE10000, nine characters where a lump name holds eight.
	EXPECT_EQ(yrvo::test::Captured([] { HWR_DoWipe(100, 0); }), "");
	EXPECT_TRUE(driver_.calls().empty());
}

} // namespace

} // namespace unity_hardware_hw_cache_test
