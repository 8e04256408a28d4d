// The presenter on the OpenGL 2 device: the software screen through the
// palette and the split views into the base target, the final blit, the base
// target's life across frames, and the render shot against the window's own
// capture of the same frame.
#include <gtest/gtest.h>

#include <png.h>

#include <sys/wait.h>

#include "hwr2/i_video_common.h"
#include "process_helpers.h"
#include "rhi/gl2_test_support.h"
#include "screen/screen.h"
#include "screen/v_video.h"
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
		const rhi::Handle<rhi::Texture> source = MakeTexture(rhi::PixelFormat::kRGBA8, w, h, texels);
		const rhi::Handle<rhi::Texture> target = MakeTexture(rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(output.w),
			static_cast<uint32_t>(output.h));
		// Cleared black, as the frame end clears the window.
		BeginPass(target, rhi::AttachmentLoadOp::kClear, {0, 0, 0, 1});
		BlitRectPass blit(mode);
		blit.texture = source;
		blit.texture_width = w;
		blit.texture_height = h;
		blit.output = output;
		blit.keep_aspect = aspect;
		blit.draw(*rhi_, ctx_);
		return Read(output);
	}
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

// The render shot and the game window run the same start, tics and view loop
// in their own processes: the window's capture is the render shot's picture.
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
		const ProgramRun headless = run({"-tics", "3", "MAP01", shot});
		ASSERT_TRUE(WIFEXITED(headless.status) && WEXITSTATUS(headless.status) == 0) << headless.output;
		const ProgramRun windowed = run({"-tics", "3", "-window", "MAP01", window});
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

} // namespace
} // namespace yrvo::hwr2::test
