// The palette manager's per-frame textures and the flats' indexed textures,
// on a recording device.
#include <gtest/gtest.h>

#include <numeric>

#include "fixtures/picture_builder.h"
#include "hwr2/recording_rhi.h"
#include "hwr2/resource_management.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "support/test_world.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::RecordingRhi;

// Each test gets its own recorder, so ids start again from 1 and exact log lines can be expected.
class ResourceManagement : public TestWorld
{
protected:
	RecordingRhi rhi_;
	// Made by hand instead of through begin_graphics, which would take an id and a log line. The
	// first texture is thus #1.
	rhi::Rhi::Ctx ctx_{1, 1};
};

TEST_F(ResourceManagement, PaletteAndIdentityMapEveryFrame)
{
	// The palette has to be in place before the first update, which uploads its colours.
	AddArchive("palette.wad", fixtures::WadBuilder().Lump("PLAYPAL", fixtures::TestPalette()).Build());
	LoadPalette("PLAYPAL");
	PaletteManager palettes;
	palettes.update(rhi_, ctx_);
	palettes.update(rhi_, ctx_);

	// Two updates but two creations in all: the textures are made in the first frame and reused in
	// the second.
	EXPECT_EQ(rhi_.Calls("create_texture"),
		(std::vector<std::string>{"create_texture format 3 256x1 wrap 2 2 filter 0 0 -> #1",
			"create_texture format 0 256x1 wrap 2 2 filter 0 0 -> #2"}));
	ASSERT_EQ(rhi_.texture_uploads.size(), 4u) << "both tables uploaded in each frame";
	// Uploads 0 and 1 belong to the first frame, 2 and 3 to the second, with the palette before
	// the identity map in each.
	const RecordingRhi::TextureUpload &palette = rhi_.texture_uploads[2];
	EXPECT_EQ(palette.texture, palettes.palette());
	// 256 entries of four bytes. Entry 200 starts at byte 200 × 4 = 800, and its third channel is
	// 7400 mod 256 = 232.
	ASSERT_EQ(palette.data.size(), 1024u);
	// Entry 200 of the test palette: (200, 55, 200 × 37 mod 256), opaque.
	EXPECT_EQ(std::vector<uint8_t>(palette.data.begin() + 800, palette.data.begin() + 804),
		(std::vector<uint8_t>{200, 55, uint8_t(200 * 37), 255}));
	std::vector<uint8_t> identity(256);
	std::iota(identity.begin(), identity.end(), 0);
	EXPECT_EQ(rhi_.texture_uploads[3].texture, palettes.default_colormap());
	EXPECT_EQ(rhi_.texture_uploads[3].data, identity);
}

TEST_F(ResourceManagement, TranslationTexturesLastOneFrame)
{
	PaletteManager palettes;
	palettes.update(rhi_, ctx_);
	// Counted after update, so the palette and the identity map are already included.
	const std::size_t before = rhi_.live_textures.size();
	std::vector<uint8_t> colormap(256, 7);
	// Equal to colormap in every byte but at another address, to show that contents play no part
	// in the lookup.
	std::vector<uint8_t> same_contents(256, 7);
	std::vector<uint8_t> lighttable(256 * 32, 3);

	rhi::Handle<rhi::Texture> first = palettes.find_or_create_colormap(rhi_, ctx_, colormap.data());
	for (int i = 0; i < 100; i++)
		EXPECT_EQ(palettes.find_or_create_colormap(rhi_, ctx_, colormap.data()), first);
	EXPECT_NE(palettes.find_or_create_colormap(rhi_, ctx_, same_contents.data()), first) << "keyed by address";
	const rhi::Handle<rhi::Texture> light = palettes.find_or_create_extra_lighttable(rhi_, ctx_, lighttable.data());
	// The three are colormap, same_contents and the light table; the hundred repeated requests add
	// none.
	EXPECT_EQ(rhi_.live_textures.size(), before + 3);
	EXPECT_EQ(rhi_.live_textures.at(light.id).height, 32u);
	// 256 × 32 entries at one byte each.
	EXPECT_EQ(rhi_.texture_uploads.back().data.size(), 8192u);

	// Ends the frame: the three textures go and the lookup forgets them. As the recorder doesn't
	// reuse ids, the request at the end of the test must return a different handle.
	palettes.destroy_per_frame_resources(rhi_);
	EXPECT_EQ(rhi_.live_textures.size(), before) << "palette and identity map stay";
	EXPECT_TRUE(rhi_.live_textures.contains(palettes.palette().id));
	// The next frame makes it again.
	EXPECT_NE(palettes.find_or_create_colormap(rhi_, ctx_, colormap.data()), first);
}

TEST_F(ResourceManagement, FlatSides)
{
	// The powers of two here give the square root rounded down: 512 gives 22, since 22 × 22 = 484
	// fits and 23 × 23 = 529 doesn't. The lengths 0, 3000 and 4095 give 0, meaning no side.
	const std::vector<std::pair<std::size_t, uint32_t>> cases = {{4096, 64}, {16384, 128}, {512, 22}, {1, 1}, {2, 1},
		{32, 5}, {0, 0}, {4095, 0}, {3000, 0}};
	for (const auto &[length, side] : cases)
		EXPECT_EQ(flat_side_for_length(length), side) << length;
}

TEST_F(ResourceManagement, FlatTexturesAreIndexedWithTransparent247)
{
	fixtures::Bytes big(4096, 9);
	big[1] = 247;
	// 32 bytes give side 5, so only the first 25 are pixels. The 25th is index 247, which puts the
	// transparent pixel in the last corner.
	const fixtures::Bytes five = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
		247, 26, 27, 28, 29, 30, 31, 32};
	AddArchive("flats.wad",
		fixtures::WadBuilder()
			.Lump("BIG", big)
			.Lump("ONE", fixtures::Bytes{5})
			.Lump("FIVE", five)
			.Lump("ODD", fixtures::Bytes(3000, 1))
			.Build());
	FlatTextureManager flats;

	const rhi::Handle<rhi::Texture> texture = flats.find_or_create_indexed(rhi_, ctx_, W_GetNumForName("BIG"));
	// A copy, so it stays valid whatever later happens to the map.
	const rhi::TextureDesc desc = rhi_.live_textures.at(texture.id);
	EXPECT_EQ(desc.width, 64u);
	EXPECT_EQ(desc.height, 64u);
	EXPECT_EQ(desc.format, rhi::PixelFormat::kRG8);
	EXPECT_EQ(desc.u_wrap, rhi::TextureWrapMode::kRepeat);
	EXPECT_EQ(desc.v_wrap, rhi::TextureWrapMode::kRepeat);
	ASSERT_EQ(rhi_.texture_uploads.size(), 1u);
	EXPECT_EQ(rhi_.texture_uploads[0].region, (rhi::Rect{0, 0, 64, 64}));
	// Refers into texture_uploads, so it must be used before the next upload, which may move the
	// elements.
	const std::vector<uint8_t> &pixels = rhi_.texture_uploads[0].data;
	// 64 × 64 pixels of two bytes, index then opacity. Pixel 1 is index 247 and so reads 247, 0
	// where its neighbours read 9, 255.
	ASSERT_EQ(pixels.size(), 8192u);
	EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 6), (std::vector<uint8_t>{9, 255, 247, 0, 9, 255}));

	// A second request reads nothing and uploads nothing.
	EXPECT_EQ(flats.find_or_create_indexed(rhi_, ctx_, W_GetNumForName("BIG")), texture);
	EXPECT_EQ(rhi_.texture_uploads.size(), 1u);

	// Odd sides: every row padded to four bytes with a transparent pixel.
	flats.find_or_create_indexed(rhi_, ctx_, W_GetNumForName("ONE"));
	// A row of one pixel is two bytes, and the padding pixel 0, 0 brings it to four.
	EXPECT_EQ(rhi_.texture_uploads.back().data, (std::vector<uint8_t>{5, 255, 0, 0}));
	flats.find_or_create_indexed(rhi_, ctx_, W_GetNumForName("FIVE"));
	const std::vector<uint8_t> &rows = rhi_.texture_uploads.back().data;
	// Five pixels take 10 bytes, padded to 12, so each row holds six pixels and the second starts
	// at byte 12.
	ASSERT_EQ(rows.size(), 5u * 6 * 2);
	EXPECT_EQ(std::vector<uint8_t>(rows.begin() + 12, rows.begin() + 24),
		(std::vector<uint8_t>{6, 255, 7, 255, 8, 255, 9, 255, 10, 255, 0, 0}));
	// Row 4, column 4, second byte: offset (24 + 4) × 2 + 1 = 57.
	EXPECT_EQ(rows[(4 * 6 + 4) * 2 + 1], 0) << "index 247 in the last row is transparent";

	// No square side: no texture, asked once.
	const std::size_t textures = rhi_.live_textures.size();
	// Neither 3000 bytes nor the missing lump gives a texture. The caller gets a null handle, and
	// the unchanged count shows that nothing was created on the way.
	EXPECT_FALSE(flats.find_or_create_indexed(rhi_, ctx_, W_GetNumForName("ODD")));
	EXPECT_FALSE(flats.find_or_create_indexed(rhi_, ctx_, LUMPERROR));
	EXPECT_EQ(rhi_.live_textures.size(), textures);
}

} // namespace
} // namespace yrvo::hwr2::test
