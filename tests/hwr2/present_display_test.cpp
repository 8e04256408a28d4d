// The presenter on the OpenGL 2 device: the software screen through the
// palette and the split views into the base target, the final blit, the base
// target's life across frames, and the render shot against the window's own
// capture of the same frame.
#include <gtest/gtest.h>

#include <png.h>

#include <sys/wait.h>

#include <array>
#include <set>

#include "fixtures/archive_builder.h"
#include "hwr2/i_video_common.h"
#include "capture_keeper.h"
#include "media/m_screenshot.h"
#include "process_helpers.h"
#include "rhi/gl2_test_support.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "support/engine_states.h"
#include "support/png_read.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::Rgba;

class PresentDisplay : public rhi::test::Gl2Device
{
protected:
	void SetUp() override
	{
		Gl2Device::SetUp();
		if (HasFatalFailure())
			return;
		LoadTestPalette();
		palettes_.update(*rhi_, ctx_);
	}

	// A w x h screen whose index at (x, y) is f(x, y), uploaded.
	template <class F>
	void Screen(int32_t w, int32_t h, F f)
	{
		SCR_SetScreenSize(w, h);
		for (int32_t y = 0; y < h; y++)
			for (int32_t x = 0; x < w; x++)
				screens[0][y * w + x] = static_cast<uint8_t>(f(x, y));
		screen_.draw(*rhi_, ctx_);
	}

	// The views drawn into an RGBA target of the screen's size that starts
	// grey; read back top row first.
	std::vector<Rgba> DrawViews(uint32_t count, const std::array<PostimgScreenConfig, 4> &views)
	{
		const rhi::Handle<rhi::Texture> target = MakeTexture(rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(vid.width),
			static_cast<uint32_t>(vid.height));
		BeginPass(target, rhi::AttachmentLoadOp::kClear, {.5f, .5f, .5f, 1.f});
		BlitPostimgScreens blit(&palettes_);
		blit.screens = count;
		blit.views = views;
		blit.target_width = static_cast<uint32_t>(vid.width);
		blit.target_height = static_cast<uint32_t>(vid.height);
		blit.draw(*rhi_, ctx_);
		return Read({0, 0, vid.width, vid.height});
	}

	PostimgScreenConfig View(glm::vec2 origin, glm::vec2 extent)
	{
		PostimgScreenConfig view;
		view.source = screen_.screen_texture();
		view.indexed = true;
		view.src_origin = origin;
		view.src_extent = extent;
		return view;
	}

	PaletteManager palettes_;
	SoftwareScreenRenderer screen_;
};

TEST_F(PresentDisplay, KnownIndicesShowExactlyTheirPaletteColours)
{
	for (const int32_t width : {64, 66})
	{
		SCOPED_TRACE(width);
		Screen(width, 40, [](int x, int y) { return (x * 3 + y * 7) % 256; });
		const std::vector<Rgba> pixels = DrawViews(1, {View({0, 0}, {1, 1})});
		for (int y = 0; y < 40; y++)
			for (int x = 0; x < width; x++)
				ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], PaletteColor((x * 3 + y * 7) % 256))
					<< x << ", " << y;
	}
}

TEST_F(PresentDisplay, SplitViewsLandInTheirQuadrants)
{
	// Each quadrant of the screen holds its own index; the views sample them.
	const auto quadrant = [](int x, int y) { return 10 + (x >= 32) + 2 * (y >= 20); };
	Screen(64, 40, quadrant);
	const std::array<PostimgScreenConfig, 4> views = {View({0, 0}, {.5f, .5f}), View({.5f, 0}, {.5f, .5f}),
		View({0, .5f}, {.5f, .5f}), View({.5f, .5f}, {.5f, .5f})};
	const auto at = [](const std::vector<Rgba> &p, int x, int y) { return p[static_cast<std::size_t>(y * 64 + x)]; };

	const std::vector<Rgba> four = DrawViews(4, views);
	for (int y = 0; y < 40; y++)
		for (int x = 0; x < 64; x++)
			ASSERT_EQ(at(four, x, y), PaletteColor(quadrant(x, y))) << x << ", " << y;

	const std::vector<Rgba> three = DrawViews(3, views);
	EXPECT_EQ(at(three, 10, 30), PaletteColor(12));
	EXPECT_EQ(at(three, 50, 30), (Rgba{128, 128, 128, 255})) << "the fourth quarter keeps what it had";

	// Two views: the top and bottom halves, each the whole width.
	Screen(64, 40, [](int, int y) { return y < 20 ? 30 : 31; });
	const std::vector<Rgba> two = DrawViews(2, {View({0, 0}, {1, .5f}), View({0, .5f}, {1, .5f})});
	EXPECT_EQ(at(two, 5, 5), PaletteColor(30));
	EXPECT_EQ(at(two, 5, 35), PaletteColor(31));
}

TEST_F(PresentDisplay, MirroredAndFlippedViews)
{
	Screen(64, 40, [](int x, int y) { return x + 64 * (y >= 20); });
	PostimgScreenConfig mirrored = View({0, 0}, {1, 1});
	mirrored.mirror = true;
	const std::vector<Rgba> m = DrawViews(1, {mirrored});
	EXPECT_EQ(m[0], PaletteColor(63));
	EXPECT_EQ(m[63], PaletteColor(0));
	PostimgScreenConfig flipped = View({0, 0}, {1, 1});
	flipped.vflip = true;
	const std::vector<Rgba> f = DrawViews(1, {flipped});
	EXPECT_EQ(f[0], PaletteColor(64));
	EXPECT_EQ(f[39 * 64], PaletteColor(0));
}

TEST_F(PresentDisplay, WaterAndHeatChangeOnlyTheirOwnView)
{
	// Large enough that the ripple and the haze move samples by whole texels.
	constexpr int w = 320, h = 1000;
	Screen(w, h, [](int x, int y) { return (x + y) % 200; });
	const std::array<PostimgScreenConfig, 4> plain = {View({0, 0}, {1, .5f}), View({0, .5f}, {1, .5f})};
	const std::vector<Rgba> reference = DrawViews(2, plain);
	for (const bool heat : {false, true})
	{
		SCOPED_TRACE(heat ? "heat" : "water");
		std::array<PostimgScreenConfig, 4> effect = plain;
		(heat ? effect[1].heat : effect[1].water) = 1;
		const std::vector<Rgba> pixels = DrawViews(2, effect);
		const auto half = static_cast<std::ptrdiff_t>(w * h / 2);
		EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + half, reference.begin())) << "the other view";
		EXPECT_FALSE(std::equal(pixels.begin() + half, pixels.end(), reference.begin() + half));
	}
}

class BlitDisplay : public rhi::test::Gl2Device
{
protected:
	// A w x h source of distinct colours, blitted by mode into a target of
	// the output's size; read back top row first.
	std::vector<Rgba> Blit(BlitRectPass::BlitMode mode, uint32_t w, uint32_t h, rhi::Rect output, bool aspect)
	{
		rhi::test::Bytes texels;
		for (uint32_t i = 0; i < w * h; i++)
			texels.insert(texels.end(), {static_cast<uint8_t>(i * 5), static_cast<uint8_t>(i * 11 + 40), 200, 255});
		return Blit(mode, w, h, texels, output, aspect);
	}

	// The same for a source of these RGBA texels.
	std::vector<Rgba> Blit(BlitRectPass::BlitMode mode, uint32_t w, uint32_t h, const rhi::test::Bytes &texels,
		rhi::Rect output, bool aspect)
	{
		const rhi::Handle<rhi::Texture> target = MakeTexture(rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(output.w),
			static_cast<uint32_t>(output.h));
		// Cleared black, as the frame end clears the window.
		BeginPass(target, rhi::AttachmentLoadOp::kClear, {0, 0, 0, 1});
		Draw(mode, w, h, texels, output, aspect);
		return Read(output);
	}

	// Draws the source into output of the open pass.
	void Draw(BlitRectPass::BlitMode mode, uint32_t w, uint32_t h, const rhi::test::Bytes &texels, rhi::Rect output,
		bool aspect)
	{
		// The frame end samples the base target linearly for the filtered modes.
		const rhi::Handle<rhi::Texture> source = MakeTexture(rhi::PixelFormat::kRGBA8, w, h, texels,
			mode == BlitRectPass::kNearest ? rhi::TextureFilterMode::kNearest : rhi::TextureFilterMode::kLinear);
		BlitRectPass blit(mode);
		blit.texture = source;
		blit.texture_width = w;
		blit.texture_height = h;
		blit.output = output;
		blit.keep_aspect = aspect;
		blit.draw(*rhi_, ctx_);
	}

	// w x h texels of f(x, y), RGBA.
	template <class F>
	static rhi::test::Bytes Texels(uint32_t w, uint32_t h, F f)
	{
		rhi::test::Bytes texels;
		for (uint32_t y = 0; y < h; y++)
			for (uint32_t x = 0; x < w; x++)
			{
				const Rgba c = f(x, y);
				texels.insert(texels.end(),
					{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b),
						static_cast<uint8_t>(c.a)});
			}
		return texels;
	}

	static constexpr Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
};

TEST_F(BlitDisplay, PlainBlitIsExactAtWholeScales)
{
	const std::vector<Rgba> pixels = Blit(BlitRectPass::kNearest, 16, 10, {0, 0, 48, 30}, true);
	// Without the output flip, source row 0 is the target's first row read back.
	for (int y = 0; y < 30; y++)
		for (int x = 0; x < 48; x++)
		{
			const int i = (y / 3) * 16 + x / 3;
			ASSERT_EQ(pixels[static_cast<std::size_t>(y * 48 + x)],
				(Rgba{(i * 5) & 255, (i * 11 + 40) & 255, 200, 255}))
				<< x << ", " << y;
		}
}

TEST_F(BlitDisplay, AspectCorrectionLeavesPureBlackBars)
{
	// 16 x 10 (1.6) into 40 x 10: pillars of 8 columns on each side.
	const std::vector<Rgba> pillar = Blit(BlitRectPass::kNearest, 16, 10, {0, 0, 40, 10}, true);
	for (int y = 0; y < 10; y++)
	{
		EXPECT_EQ(pillar[static_cast<std::size_t>(y * 40)], (Rgba{0, 0, 0, 255}));
		EXPECT_EQ(pillar[static_cast<std::size_t>(y * 40 + 39)], (Rgba{0, 0, 0, 255}));
		EXPECT_NE(pillar[static_cast<std::size_t>(y * 40 + 20)], (Rgba{0, 0, 0, 255}));
	}
	const std::vector<Rgba> letter = Blit(BlitRectPass::kNearest, 16, 10, {0, 0, 16, 40}, true);
	EXPECT_EQ(letter[0], (Rgba{0, 0, 0, 255}));
	EXPECT_EQ(letter[39 * 16 + 15], (Rgba{0, 0, 0, 255}));
	EXPECT_NE(letter[20 * 16 + 8], (Rgba{0, 0, 0, 255}));
	const std::vector<Rgba> stretched = Blit(BlitRectPass::kNearest, 16, 10, {0, 0, 40, 10}, false);
	EXPECT_NE(stretched[0], (Rgba{0, 0, 0, 255})) << "without correction the image fills the output";
}

TEST_F(BlitDisplay, FilteredModesKeepTheImageInItsBox)
{
	for (const auto mode : {BlitRectPass::kSharpBilinear, BlitRectPass::kCrt, BlitRectPass::kCrtSharp})
	{
		SCOPED_TRACE(mode);
		const std::vector<Rgba> pixels = Blit(mode, 16, 10, {0, 0, 64, 20}, true);
		// 32 x 20 in the middle of 64 x 20: columns 0-15 and 48-63 black.
		int lit_outside = 0, lit_inside = 0;
		for (int y = 0; y < 20; y++)
			for (int x = 0; x < 64; x++)
			{
				const Rgba &p = pixels[static_cast<std::size_t>(y * 64 + x)];
				const bool lit = p.r + p.g + p.b > 0;
				(x < 16 || x >= 48 ? lit_outside : lit_inside) += lit;
			}
		EXPECT_EQ(lit_outside, 0);
		EXPECT_GT(lit_inside, 32 * 20 / 2);
	}
}

TEST_F(BlitDisplay, SharpBilinearKeepsEachTexelFlatAndBlendsOnlyItsBorder)
{
	// At a whole scale each texel's middle pixel is the plain blit's.
	const std::vector<Rgba> sharp = Blit(BlitRectPass::kSharpBilinear, 16, 10, {0, 0, 48, 30}, true);
	const std::vector<Rgba> plain = Blit(BlitRectPass::kNearest, 16, 10, {0, 0, 48, 30}, true);
	for (int y = 1; y < 30; y += 3)
		for (int x = 1; x < 48; x += 3)
			ASSERT_EQ(sharp[static_cast<std::size_t>(y * 48 + x)], plain[static_cast<std::size_t>(y * 48 + x)])
				<< x << ", " << y;

	// Columns of black and white at 2.5 times: each texel keeps a flat centre
	// of its own colour and only the pixels near a texel's border blend
	// (plain bilinear filtering would blend every one).
	const rhi::test::Bytes stripes = Texels(8, 4, [](uint32_t x, uint32_t) { return x % 2 ? kWhite : kBlack; });
	const std::vector<Rgba> pixels = Blit(BlitRectPass::kSharpBilinear, 8, 4, stripes, {0, 0, 20, 10}, false);
	for (int y = 0; y < 10; y++)
	{
		std::array<bool, 8> flat{};
		int blended = 0;
		for (int x = 0; x < 20; x++)
		{
			const Rgba &p = pixels[static_cast<std::size_t>(y * 20 + x)];
			ASSERT_TRUE(p.r == p.g && p.g == p.b) << "grey stays grey at " << x << ", " << y;
			const std::size_t texel = static_cast<std::size_t>((x * 2 + 1) * 2 / 10); // (x + 0.5) / 2.5
			flat[texel] = flat[texel] || p == (texel % 2 ? kWhite : kBlack);
			blended += p != kWhite && p != kBlack;
		}
		EXPECT_EQ(flat, (std::array<bool, 8>{true, true, true, true, true, true, true, true})) << "row " << y;
		EXPECT_GT(blended, 0) << "row " << y;
		EXPECT_LE(blended, 14) << "row " << y;
	}
}

TEST_F(BlitDisplay, CrtDotsRepeatOncePerSourceTexelAndScanlinesDimTexelEdges)
{
	// A white 4 x 2 source at 12 times: the dot pattern and the scanline repeat
	// every 12 pixels both ways.
	const rhi::test::Bytes white = Texels(4, 2, [](uint32_t, uint32_t) { return kWhite; });
	for (const auto mode : {BlitRectPass::kCrt, BlitRectPass::kCrtSharp})
	{
		SCOPED_TRACE(mode);
		const std::vector<Rgba> pixels = Blit(mode, 4, 2, white, {0, 0, 48, 24}, true);
		const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 48 + x)]; };
		const auto near = [](const Rgba &a, const Rgba &b) {
			return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
		};
		for (int y = 0; y < 24; y++)
			for (int x = 0; x < 36; x++)
				ASSERT_TRUE(near(at(x, y), at(x + 12, y))) << x << ", " << y;
		for (int y = 0; y < 12; y++)
			for (int x = 0; x < 48; x++)
				ASSERT_TRUE(near(at(x, y), at(x, y + 12))) << x << ", " << y;

		// Within one period: red, green and blue dots apart, dark gaps, and
		// rows brighter at a texel's middle than at its edges.
		int red = 0, green = 0, blue = 0, dark = 0;
		std::array<int, 12> row_light{};
		long total = 0;
		for (int y = 0; y < 12; y++)
			for (int x = 0; x < 12; x++)
			{
				const Rgba p = at(x, y);
				red += p.r > 100 && p.g < 60 && p.b < 60;
				green += p.g > 100 && p.r < 60 && p.b < 60;
				blue += p.b > 100 && p.r < 60 && p.g < 60;
				dark += p.r + p.g + p.b < 30;
				row_light[static_cast<std::size_t>(y)] += p.r + p.g + p.b;
				total += p.r + p.g + p.b;
			}
		EXPECT_GT(red, 0);
		EXPECT_GT(green, 0);
		EXPECT_GT(blue, 0);
		EXPECT_GT(dark, 0);
		EXPECT_GT(row_light[5] + row_light[6], row_light[0] + row_light[11]) << "the scanline dims the edges";
		// The mean stays a dimmed white: neither black nor the source's white.
		const double mean = static_cast<double>(total) / (12 * 12 * 3);
		EXPECT_GT(mean, 10);
		EXPECT_LT(mean, 128);
	}
}

// The image on the window for the screen scale and offsets, read back from
// the window's default pass before any present: -1 is the left or top edge.
TEST_F(BlitDisplay, OutputRectanglePlacesTheImageOnTheWindow)
{
	struct Case
	{
		double scale, x, y;
		int left, top, width, height; // top row first; 0 x 0: nothing shown
	};
	const Case cases[] = {
		{1.0, 0.7, -0.3, 0, 0, 64, 48},
		{0.5, -1, -1, 0, 0, 32, 24},
		{0.5, 1, 1, 32, 24, 32, 24},
		{0.5, -1, 1, 0, 24, 32, 24},
		{0.5, 1, -1, 32, 0, 32, 24},
		{0.25, 0, 0, 24, 18, 16, 12},
		{0, 0, 0, 0, 0, 0, 0},
	};
	const rhi::test::Bytes white = Texels(16, 12, [](uint32_t, uint32_t) { return kWhite; });
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.x << ", " << c.y);
		const auto fixed = [](double v) { return static_cast<fixed16_t>(v * FRACUNIT); };
		rhi_->begin_default_render_pass(ctx_, true);
		Draw(BlitRectPass::kNearest, 16, 12, white, OutputRect(64, 48, fixed(c.scale), fixed(c.x), fixed(c.y)), true);
		const std::vector<Rgba> pixels = Read({0, 0, 64, 48});
		rhi_->end_render_pass(ctx_);
		int left = 64, top = 48, right = 0, bottom = 0;
		for (int y = 0; y < 48; y++)
			for (int x = 0; x < 64; x++)
				if (pixels[static_cast<std::size_t>(y * 64 + x)] == kWhite)
				{
					left = std::min(left, x), top = std::min(top, y);
					right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
				}
		if (c.width == 0)
			EXPECT_EQ(right, 0) << "nothing lit";
		else
			EXPECT_EQ((std::vector<int>{left, top, right - left, bottom - top}),
				(std::vector<int>{c.left, c.top, c.width, c.height}));
	}
}

TEST_F(BlitDisplay, BaseTargetStartsBlackAfterAResizeAndKeepsItsImageOtherwise)
{
	UpscaleBackbuffer backbuffer;
	const auto frame = [&](glm::vec4 fill) {
		backbuffer.begin_pass(*rhi_, ctx_);
		const Rgba first = ReadPixel(0, 0);
		if (fill.a > 0)
		{
			rhi_->end_render_pass(ctx_);
			BeginPass(backbuffer.color(), rhi::AttachmentLoadOp::kClear, fill);
		}
		rhi_->end_render_pass(ctx_);
		return first;
	};
	SCR_SetScreenSize(32, 20);
	EXPECT_EQ(frame({1, 0, 0, 1}), (Rgba{0, 0, 0, 255})) << "a new target";
	EXPECT_EQ(frame({0, 0, 0, 0}), (Rgba{255, 0, 0, 255})) << "the last frame's image";
	SCR_SetScreenSize(40, 20);
	EXPECT_EQ(frame({0, 0, 0, 0}), (Rgba{0, 0, 0, 255})) << "remade at the new size";
}

class WipeDisplay : public rhi::test::Gl2Device
{
protected:
	// An 80 x 50 mask in three bands of columns: 0 (not started), 16
	// (halfway) and 32 (done).
	void SetUp() override
	{
		Gl2Device::SetUp();
		if (HasFatalFailure())
			return;
		fixtures::Bytes mask(4000);
		for (std::size_t i = 0; i < mask.size(); i++)
			mask[i] = i % 80 < 20 ? 0 : i % 80 < 40 ? 16 : 32;
		AddArchive("masks.wad", fixtures::WadBuilder().Lump("FADE0500", mask).Build());
		start_ = Solid(kStart);
		end_ = Solid(kEnd);
	}

	rhi::Handle<rhi::Texture> Solid(Rgba c)
	{
		rhi::test::Bytes texels;
		for (int i = 0; i < 80 * 50; i++)
			texels.insert(texels.end(),
				{static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b), 255});
		return MakeTexture(rhi::PixelFormat::kRGBA8, 80, 50, texels);
	}

	// The colours of the three bands after one wipe frame of type 5, frame 0.
	std::array<Rgba, 3> Frame(PostprocessWipePass &wipe)
	{
		const rhi::Handle<rhi::Texture> target = MakeTexture(rhi::PixelFormat::kRGBA8, 80, 50);
		BeginPass(target, rhi::AttachmentLoadOp::kClear, {.5f, .5f, .5f, 1.f});
		wipe.start = start_;
		wipe.end = end_;
		wipe.width = 80;
		wipe.height = 50;
		wipe.draw(*rhi_, ctx_);
		const std::vector<Rgba> pixels = Read({0, 0, 80, 50});
		rhi_->end_render_pass(ctx_);
		return {pixels[25 * 80 + 10], pixels[25 * 80 + 30], pixels[25 * 80 + 60]};
	}

	static constexpr Rgba kStart{200, 40, 0, 255}, kEnd{0, 80, 240, 255};
	rhi::Handle<rhi::Texture> start_, end_;
};

TEST_F(WipeDisplay, MaskBlendsStartIntoEndOrThroughATint)
{
	struct Case
	{
		const char *name;
		uint8_t slot;
		bool reverse;
		int32_t swizzle;
		std::array<Rgba, 3> bands; // not started, halfway, done
	};
	const Case cases[] = {
		{"crossfade", 25, false, 0, {kStart, Rgba{100, 60, 120, 255}, kEnd}},
		{"reversed mask", 25, true, 0, {kEnd, Rgba{100, 60, 120, 255}, kStart}},
		{"to black", 3, false, 0, {kStart, Rgba{100, 20, 0, 255}, Rgba{0, 0, 0, 255}}},
		{"to white", 13, false, 0, {kStart, Rgba{228, 148, 128, 255}, Rgba{255, 255, 255, 255}}},
		{"through the negative", 12, false, 0, {kStart, Rgba{128, 128, 128, 255}, Rgba{55, 215, 255, 255}}},
		{"Encore swizzle", 25, false, 1, {Rgba{40, 0, 200, 255}, Rgba{60, 120, 100, 255}, Rgba{80, 240, 0, 255}}},
	};
	PostprocessWipePass wipe;
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		yrvo::test::UseWipeFrame(c.slot, 5, 0, c.reverse, c.swizzle);
		const std::array<Rgba, 3> bands = Frame(wipe);
		for (std::size_t i = 0; i < 3; i++)
		{
			EXPECT_NEAR(bands[i].r, c.bands[i].r, 1) << "band " << i;
			EXPECT_NEAR(bands[i].g, c.bands[i].g, 1) << "band " << i;
			EXPECT_NEAR(bands[i].b, c.bands[i].b, 1) << "band " << i;
		}
	}
}

TEST_F(WipeDisplay, NoMaskOrNoImageDrawsNothing)
{
	AddArchive("odd.wad", fixtures::WadBuilder().Lump("FADE0600", fixtures::Bytes(4001, 16)).Build());
	const Rgba untouched{128, 128, 128, 255};
	PostprocessWipePass wipe;
	for (const uint8_t type : {uint8_t{6}, uint8_t{7}, uint8_t{100}})
	{
		SCOPED_TRACE(type);
		yrvo::test::UseWipeFrame(25, type, 0, false, 0);
		EXPECT_EQ(Frame(wipe), (std::array<Rgba, 3>{untouched, untouched, untouched}));
	}
	yrvo::test::UseWipeFrame(25, 5, 0, false, 0);
	end_ = {};
	EXPECT_EQ(Frame(wipe), (std::array<Rgba, 3>{untouched, untouched, untouched})) << "no end image";
}

// The capture of a target whose rows hold their device row number: the
// writers get the top row first, packed, at an odd width.
TEST_F(BlitDisplay, CaptureHandsBothWritersTheTopRowFirstPacked)
{
	constexpr uint32_t w = 33, h = 5;
	const rhi::test::Bytes rows = Texels(w, h, [](uint32_t x, uint32_t y) {
		return Rgba{static_cast<int>(y * 40), static_cast<int>(x * 7), 99, 255};
	});
	const rhi::Handle<rhi::Texture> target = MakeTexture(rhi::PixelFormat::kRGBA8, w, h, rows);
	BeginPass(target, rhi::AttachmentLoadOp::kLoad);
	hwr2test::CaptureKeeper keeper;
	keeper.Want(true, true);
	ScreenshotPass capture;
	capture.width = w;
	capture.height = h;
	capture.capture(*rhi_, ctx_);
	const std::vector<hwr2test::CapturedFrame> &frames = keeper.frames();
	ASSERT_EQ(frames.size(), 2u);
	EXPECT_EQ(frames[0].rgb, frames[1].rgb);
	ASSERT_EQ(frames[0].rgb.size(), std::size_t{w * 3 * h}) << "packed: no row padding";
	for (uint32_t row = 0; row < h; row++)
		for (uint32_t x = 0; x < w; x++)
		{
			const uint8_t *p = &frames[0].rgb[(row * w + x) * 3];
			// The device's last row is the picture's top.
			ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}),
				(std::vector<int>{static_cast<int>((h - 1 - row) * 40), static_cast<int>(x * 7), 99}))
				<< x << ", " << row;
		}
}

// The render shot and the game window run the same start, tics and view loop
// in their own processes: the window's capture is the render shot's picture,
// once the level's title card has left the window (150 tics in).
TEST(RenderShotDisplay, TheWindowShowsTheRenderShotPixelForPixel)
{
	TempDir home, out;
	for (const auto &[width, height] : {std::pair{320, 200}, std::pair{640, 400}})
	{
		SCOPED_TRACE(width);
		const std::string size[] = {"-width", std::to_string(width), "-height", std::to_string(height)};
		const std::string shot = (out.path() / "shot.png").string(), window = (out.path() / "window.png").string();
		const auto run = [&](std::vector<std::string> args) {
			args.insert(args.begin(), std::begin(size), std::end(size));
			return run_program({args, home.path().string(), "", "", YRVO_RENDERSHOT_PATH, true});
		};
		const ProgramRun headless = run({"-tics", "150", "MAP01", shot});
		ASSERT_TRUE(WIFEXITED(headless.status) && WEXITSTATUS(headless.status) == 0) << headless.output;
		const ProgramRun windowed = run({"-tics", "150", "-window", "MAP01", window});
		ASSERT_TRUE(WIFEXITED(windowed.status) && WEXITSTATUS(windowed.status) == 0) << windowed.output;

		PngImage indexed, rgb;
		ASSERT_TRUE(ReadPng(shot, indexed));
		ASSERT_TRUE(ReadPng(window, rgb));
		ASSERT_EQ(indexed.colortype, PNG_COLOR_TYPE_PALETTE);
		ASSERT_EQ(rgb.colortype, PNG_COLOR_TYPE_RGB);
		ASSERT_EQ(std::pair(rgb.width, rgb.height), std::pair(indexed.width, indexed.height));
		for (uint32_t y = 0; y < indexed.height; y++)
			for (uint32_t x = 0; x < indexed.width; x++)
				ASSERT_EQ(rgb.Rgb(x, y), indexed.Rgb(x, y)) << x << ", " << y;
	}
}

// A level frame as the game presents it, with the screen cleared under the
// views ("homremoval" Yes and Flash): the cleared screen must not cover the
// level, so the frame holds many colours.
TEST(RenderShotDisplay, TheLevelShowsOverTheClearedScreen)
{
	TempDir home, out;
	for (const char *mode : {"Yes", "Flash"})
	{
		SCOPED_TRACE(mode);
		const std::string window = (out.path() / "window.png").string();
		const ProgramRun run = run_program({{"-tics", "3", "-window", "+homremoval", mode, "MAP01", window},
			home.path().string(), "", "", YRVO_RENDERSHOT_PATH, true});
		ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
		PngImage rgb;
		ASSERT_TRUE(ReadPng(window, rgb));
		std::set<std::array<uint8_t, 3>> colours;
		for (uint32_t y = 0; y < rgb.height; y++)
			for (uint32_t x = 0; x < rgb.width; x++)
				colours.insert(rgb.Rgb(x, y));
		EXPECT_GT(colours.size(), 8u) << "one colour or nearly: the level is covered";
	}
}

} // namespace
} // namespace yrvo::hwr2::test
