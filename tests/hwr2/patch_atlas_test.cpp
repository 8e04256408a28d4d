// Trimming and two-channel conversion of pictures, and the atlas cache's
// packing, uploads, growth to new atlases and reset, on a recording device.
#include <gtest/gtest.h>

#include "hwr2/patch_atlas.h"
#include "hwr2/recording_rhi.h"
#include "hwr2/test_patches.h"
#include "support/test_world.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::RecordingRhi;

class PatchAtlasTest : public TestWorld
{
protected:
	// GoogleTest builds a new fixture for each test, so the call log, the upload list and the #1
	// numbering start afresh every time.
	RecordingRhi rhi_;
	rhi::Rhi::Ctx ctx_{1, 1};
};

TEST_F(PatchAtlasTest, TrimmedRectangles)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> rows;
		// Origin and size of the smallest box around the posts. A picture without posts has zero
		// size and its own width and height as origin, so the 3 x 2 one gives {3, 2, 0, 0}.
		rhi::Rect expected;
	};
	// A 300-row column with one pixel at row 280 reaches it through filler
	// posts (top 254, then 26 more): the filler is the column's first post.
	std::vector<std::string> tall(300, ".");
	// The box therefore starts at row 254, not 280, and holds 280 - 254 + 1 = 27 rows.
	tall[280] = "A";
	const std::vector<Case> cases = {
		{"opaque", {"AB", "CD"}, {0, 0, 2, 2}},
		{"border", {"....", ".A..", "..B.", "...."}, {1, 1, 2, 2}},
		{"hole inside", {"A.B"}, {0, 0, 3, 1}},
		{"rows differ by column", {"A..", "...", "..B"}, {0, 0, 3, 3}},
		{"no posts", {"...", "..."}, {3, 2, 0, 0}},
		{"continued post", tall, {0, 254, 1, 27}},
	};
	for (const Case &c : cases)
	{
		const PatchPtr patch = MakePatch(c.rows);
		EXPECT_EQ(trimmed_patch_dimensions(patch.get()), c.expected) << c.what;
	}
}

TEST_F(PatchAtlasTest, Rg8RowsAreTrimmedAndEven)
{
	struct Case
	{
		std::vector<std::string> rows;
		std::vector<uint8_t> expected;
	};
	// Each pixel is two bytes, the palette index and then 255 where a post covers it or 0 where
	// none does. In the first case the empty outer columns go, leaving AB above C and a hole.
	const std::vector<Case> cases = {
		{{".AB.", ".C.."}, {'A', 255, 'B', 255, 'C', 255, 0, 0}},
		// Odd width: one transparent pixel ends each row.
		{{"ABC", "..D"}, {'A', 255, 'B', 255, 'C', 255, 0, 0, 0, 0, 0, 0, 'D', 255, 0, 0}},
		{{"..", ".."}, {}},
	};
	for (const Case &c : cases)
	{
		const PatchPtr patch = MakePatch(c.rows);
		// Stale bytes in the buffer show that the conversion replaces its contents instead of
		// appending, even for a picture that yields no pixels.
		std::vector<uint8_t> out = {9, 9, 9};
		convert_patch_to_trimmed_rg8_pixels(patch.get(), out);
		EXPECT_EQ(out, c.expected) << c.rows[0];
	}
}

TEST_F(PatchAtlasTest, QueuedTwicePacksAndUploadsOnce)
{
	// The arguments are the side of each square atlas in pixels and the number of atlases the
	// cache may hold before it asks for a reset.
	PatchAtlasCache cache(2048, 3);
	const PatchPtr patch = MakePatch({"....", ".ABC", ".DEF"});
	cache.queue_patch(patch.get());
	cache.queue_patch(patch.get());
	// A queued picture that isn't placed yet blocks lookups until pack has run.
	EXPECT_FALSE(cache.ready_for_lookup());
	cache.pack(rhi_, ctx_);
	EXPECT_TRUE(cache.ready_for_lookup());

	EXPECT_EQ(rhi_.Calls("create_texture"),
		std::vector<std::string>{"create_texture format 1 2048x2048 wrap 2 2 "
								 "filter 0 0 -> #1"});
	ASSERT_EQ(rhi_.texture_uploads.size(), 1u);
	const RecordingRhi::TextureUpload &upload = rhi_.texture_uploads[0];
	// The region is 3 pixels wide although each row of data carries 4, the last being padding.
	// Drawing from the padded width would take in a column that isn't part of the picture.
	EXPECT_EQ(upload.region, (rhi::Rect{0, 0, 3, 2})) << "the entry keeps the true width";
	EXPECT_EQ(upload.format, rhi::PixelFormat::kRG8);
	EXPECT_EQ(upload.data,
		(std::vector<uint8_t>{'A', 255, 'B', 255, 'C', 255, 0, 0, 'D', 255, 'E', 255, 'F', 255, 0, 0}));

	const PatchAtlas *atlas = cache.find_patch(patch.get());
	ASSERT_NE(atlas, nullptr);
	// The first four values place the trimmed picture in the atlas. The rest are the trim offset
	// (1, 1) and the untrimmed size 4 x 3, which a caller needs to put the visible part back in
	// its original position.
	EXPECT_EQ(atlas->find_patch(patch.get()), (PatchAtlas::Entry{0, 0, 3, 2, 1, 1, 4, 3}));

	// Already placed: queuing does nothing, packing again uploads nothing.
	cache.queue_patch(patch.get());
	EXPECT_TRUE(cache.ready_for_lookup());
	cache.pack(rhi_, ctx_);
	EXPECT_EQ(rhi_.texture_uploads.size(), 1u);
	EXPECT_EQ(rhi_.Count("create_texture"), 1u);
}

TEST_F(PatchAtlasTest, PictureWithoutPostsPlacesAnEmptyRectangle)
{
	PatchAtlasCache cache(2048, 3);
	const PatchPtr empty = MakePatch({"...", "..."});
	cache.queue_patch(empty.get());
	cache.pack(rhi_, ctx_);
	ASSERT_NE(cache.find_patch(empty.get()), nullptr);
	// An empty picture still gets an entry, so a lookup after pack finds it like any other and
	// need not treat it as missing.
	const PatchAtlas::Entry entry = *cache.find_patch(empty.get())->find_patch(empty.get());
	EXPECT_EQ(entry.w, 0u);
	EXPECT_EQ(entry.h, 0u);
	ASSERT_EQ(rhi_.texture_uploads.size(), 1u);
	EXPECT_TRUE(rhi_.texture_uploads[0].data.empty());
}

TEST_F(PatchAtlasTest, FullAtlasesGrowWithinOnePackAndOlderOnesFillFirst)
{
	PatchAtlasCache cache(8, 3);
	const PatchPtr half_a = SolidPatch(8, 4), whole = SolidPatch(8, 8), half_b = SolidPatch(8, 4);
	// The 8 x 4 picture fills the upper half of the first 8 x 8 atlas. The whole one can't fit
	// below it and opens a second, and the last half then goes back to row 4 of the first.
	cache.queue_patch(half_a.get());
	cache.pack(rhi_, ctx_);
	cache.queue_patch(whole.get());
	cache.pack(rhi_, ctx_);
	cache.queue_patch(half_b.get());
	cache.pack(rhi_, ctx_);
	ASSERT_EQ(cache.atlases.size(), 2u);
	EXPECT_EQ(cache.entry_of_patch.at(half_a.get()), 0u);
	EXPECT_EQ(cache.entry_of_patch.at(whole.get()), 1u);
	EXPECT_EQ(cache.entry_of_patch.at(half_b.get()), 0u) << "the space left in the first atlas is used first";
	EXPECT_EQ(cache.atlases[0].find_patch(half_b.get())->y, 4u);
	// Two atlases are within the limit of three; only going past the limit asks for a reset.
	EXPECT_FALSE(cache.need_to_reset());

	// Two more whole atlases in one pack: four atlases, more than three.
	const PatchPtr more_a = SolidPatch(8, 8), more_b = SolidPatch(8, 8);
	cache.queue_patch(more_a.get());
	cache.queue_patch(more_b.get());
	cache.pack(rhi_, ctx_);
	EXPECT_EQ(cache.atlases.size(), 4u);
	EXPECT_TRUE(cache.need_to_reset());

	// Reset needs the device because it destroys the atlas textures as well as forgetting the
	// placements, so pointers from find_patch must not be kept across it.
	cache.reset(rhi_);
	EXPECT_TRUE(cache.atlases.empty());
	EXPECT_TRUE(cache.entry_of_patch.empty());
	EXPECT_EQ(rhi_.Count("destroy_texture"), 4u);
	EXPECT_TRUE(rhi_.live_textures.empty());
	// After the reset a picture drawn again is placed and uploaded again.
	cache.queue_patch(whole.get());
	cache.pack(rhi_, ctx_);
	EXPECT_EQ(cache.atlases.size(), 1u);
	EXPECT_NE(cache.find_patch(whole.get()), nullptr);
}

TEST_F(PatchAtlasTest, FreedPictureAsksForAReset)
{
	PatchAtlasCache cache(2048, 3);
	const PatchPtr kept = SolidPatch(2, 2);
	cache.queue_patch(kept.get());
	cache.pack(rhi_, ctx_);
	EXPECT_FALSE(cache.need_to_reset());
	// This picture was never queued here, yet freeing it is enough. Placements are keyed by the
	// picture's address, which a later picture could reuse and so be drawn with the old one's
	// pixels.
	SolidPatch(1, 1).reset(); // any picture freed during the frame
	EXPECT_TRUE(cache.need_to_reset());
}

TEST_F(PatchAtlasTest, PictureLargerThanTheAtlasIsLeftOut)
{
	PatchAtlasCache cache(8, 3);
	// One picture is too wide by a pixel, one too tall by a pixel, and the third fills the atlas
	// exactly. The two that can't fit must neither open atlases of their own nor keep the third
	// from being placed.
	const PatchPtr wide = SolidPatch(9, 1), tall = SolidPatch(1, 9), fits = SolidPatch(8, 8);
	for (const PatchPtr *patch : {&wide, &tall, &fits})
		cache.queue_patch(patch->get());
	cache.pack(rhi_, ctx_);
	EXPECT_EQ(cache.find_patch(wide.get()), nullptr);
	EXPECT_EQ(cache.find_patch(tall.get()), nullptr);
	EXPECT_NE(cache.find_patch(fits.get()), nullptr);
	EXPECT_EQ(cache.atlases.size(), 1u);
	// Not queued again until the cache is reset.
	cache.queue_patch(wide.get());
	// The cache remembers that it turned the picture away. Otherwise a picture drawn every frame
	// would be queued, and fail to pack, every frame.
	EXPECT_TRUE(cache.ready_for_lookup());
	cache.reset(rhi_);
	cache.queue_patch(wide.get());
	EXPECT_FALSE(cache.ready_for_lookup());
}

} // namespace
} // namespace yrvo::hwr2::test
