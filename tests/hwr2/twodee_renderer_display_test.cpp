// The 2D renderer on the OpenGL 2 device: batches flushed into a target and
// read back against images computed on the CPU from the same batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures/picture_builder.h"
#include "hwr2/test_patches.h"
#include "hwr2/twodee_renderer.h"
#include "resources/w_wad.h"
#include "rhi/gl2_test_support.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::Rgba;

// Three different channels, so swapped colours would show, and none at 0 or 255, so blending can
// move each one both ways.
const Rgba kBackground{51, 102, 153, 255};

// A picture drawn at a whole scale, as the CPU reference sees it.
struct Placed
{
	// All rows are taken to be as long as the first, and there must be at least one.
	std::vector<std::string> rows;
	int x, y, scale;
	// Null means that the pixel's index goes straight to the palette.
	const uint8_t *colormap = nullptr;
	bool flip = false;
	// Clip rectangle: left, right, top, bottom.
	std::optional<std::array<int, 4>> clip;
};

class TwodeeRendererDisplay : public rhi::test::Gl2Device
{
protected:
	void SetUp() override
	{
		Gl2Device::SetUp();
		// A fatal failure in the base SetUp only returns from that function. Without this check
		// the code below would go on to use a device that may not exist.
		if (HasFatalFailure())
			return;
		// Comes before palettes_.update, which uploads the palette loaded here.
		LoadTestPalette();
		// As large as the screen, so that batch coordinates and target pixels match one to one.
		target_ = MakeTexture(rhi::PixelFormat::kRGBA8, static_cast<uint32_t>(vid.width),
			static_cast<uint32_t>(vid.height));
		palettes_.update(*rhi_, ctx_);
	}

	// Clears the target, flushes the batch into it, reads it back top row first.
	std::vector<Rgba> Draw(TwodeeRenderer &renderer, Twodee &batch)
	{
		// Clearing at each pass makes every Draw independent of the one before, so a test can draw
		// several frames into the one target.
		BeginPass(target_, rhi::AttachmentLoadOp::kClear,
			{kBackground.r / 255.f, kBackground.g / 255.f, kBackground.b / 255.f, 1});
		renderer.flush(*rhi_, ctx_, batch);
		// Read while the pass on the target is still open.
		std::vector<Rgba> pixels = Read({0, 0, vid.width, vid.height});
		rhi_->end_render_pass(ctx_);
		return pixels;
	}

	// The screen the pictures make over the background, pixel centres sampled.
	static std::vector<Rgba> Reference(const std::vector<Placed> &pictures)
	{
		// Pictures are painted in order, so a later one covers an earlier one, as in the batch.
		std::vector<Rgba> screen(static_cast<std::size_t>(vid.width * vid.height), kBackground);
		for (const Placed &p : pictures)
		{
			const int w = static_cast<int>(p.rows[0].size()), h = static_cast<int>(p.rows.size());
			for (int y = p.y; y < p.y + h * p.scale; y++)
				for (int x = p.x; x < p.x + w * p.scale; x++)
				{
					// Left and top are inside the clip, right and bottom outside. A picture at 60
					// to 67 with clip 63 to 100 keeps columns 63 to 67.
					if (p.clip && (x < (*p.clip)[0] || x >= (*p.clip)[1] || y < (*p.clip)[2] || y >= (*p.clip)[3]))
						continue;
					// Whole division repeats each source pixel scale times: at x 30 and scale 3,
					// screen columns 30 to 32 show column 0 and 33 to 35 column 1. A flip of a
					// picture four wide then turns column 0 into 3.
					int px = (x - p.x) / p.scale;
					if (p.flip)
						px = w - 1 - px;
					const char c = p.rows[static_cast<std::size_t>((y - p.y) / p.scale)][static_cast<std::size_t>(px)];
					if (c == '.')
						continue;
					const uint8_t index = static_cast<uint8_t>(c);
					// The colormap changes the index first, and the palette turns the result into
					// a colour.
					screen[static_cast<std::size_t>(y * vid.width + x)] = PaletteColor(
						p.colormap ? p.colormap[index] : index);
				}
		}
		return screen;
	}

	// Records the same placement that Reference paints, so the two must change together. The
	// command holds a pointer to the patch, which has to live until the batch is flushed.
	static void Record(Twodee &batch, const Placed &p, patch_t *patch)
	{
		const int w = static_cast<int>(p.rows[0].size()), h = static_cast<int>(p.rows.size());
		Draw2dQuadBuilder quad(batch);
		quad.patch(patch).colormap(p.colormap).color(1, 1, 1, 1).flip(p.flip);
		quad.rect(float(p.x), float(p.y), float(p.x + w * p.scale), float(p.y + h * p.scale));
		if (p.clip)
			quad.clip(float((*p.clip)[0]), float((*p.clip)[1]), float((*p.clip)[2]), float((*p.clip)[3]));
		quad.done();
	}

	// Compares red, green and blue but not alpha, and returns the number of differing pixels. want
	// must be at least as long as got.
	static int Mismatches(const std::vector<Rgba> &got, const std::vector<Rgba> &want, int tolerance = 0)
	{
		int bad = 0;
		for (std::size_t i = 0; i < got.size(); i++)
		{
			const Rgba &a = got[i], &b = want[i];
			const bool near = std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
				std::abs(a.b - b.b) <= tolerance;
			// The count goes up for each bad pixel, but only the first five are reported, so a
			// wholly wrong image doesn't flood the output.
			if (!near && bad++ < 5)
				ADD_FAILURE() << "pixel (" << i % vid.width << ", " << i / vid.width
							  << "): " << testing::PrintToString(a) << " against " << testing::PrintToString(b);
		}
		return bad;
	}

	rhi::Handle<rhi::Texture> target_;
	PaletteManager palettes_;
	FlatTextureManager flats_;
};

TEST_F(TwodeeRendererDisplay, PicturesThroughPaletteAndColormapMatchTheCpuImage)
{
	PatchAtlasCache cache(2048, 3);
	TwodeeRenderer renderer(palettes_, flats_, cache);
	std::vector<uint8_t> colormap(256);
	// Wraps modulo 256, and since 7 is odd no two indices share a result: 'A', 65, becomes 458 mod
	// 256 = 202. A skipped or doubled lookup therefore shows.
	for (int i = 0; i < 256; i++)
		colormap[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
	// The transparent edge and hole check that such pixels leave the background alone.
	const std::vector<std::string> bordered = {"....", ".ABC", ".D.E", ".FGH"};
	const std::vector<std::string> small = {"xy", "zw"};
	// Covers plain scaling, a flip with a colormap, scale 1, a clip that cuts through a doubled
	// pixel, and a larger scale with a colormap. None overlap.
	const std::vector<Placed> pictures = {
		{bordered, 10, 10, 2, nullptr, false, {}},
		{bordered, 30, 10, 3, colormap.data(), true, {}},
		{small, 50, 50, 1, nullptr, false, {}},
		{bordered, 60, 10, 2, nullptr, false, std::array<int, 4>{63, 100, 0, 15}},
		{small, 80, 20, 5, colormap.data(), false, {}},
	};
	// Owns the patches until the flush. Growing the vector moves the pointers but not the patches,
	// so the commands stay valid.
	std::vector<PatchPtr> patches;
	Twodee batch;
	for (const Placed &p : pictures)
		Record(batch, p, patches.emplace_back(MakePatch(p.rows)).get());
	EXPECT_EQ(Mismatches(Draw(renderer, batch), Reference(pictures)), 0);
	EXPECT_TRUE(batch.lists.empty());

	// An empty batch leaves the target as it was cleared.
	EXPECT_EQ(Mismatches(Draw(renderer, batch), Reference({})), 0);
}

TEST_F(TwodeeRendererDisplay, AtlasResetRedrawsTheSameImage)
{
	// At this size each 4 × 4 picture fills an atlas of its own, so four pictures need four.
	PatchAtlasCache cache(4, 3);
	TwodeeRenderer renderer(palettes_, flats_, cache);
	std::vector<Placed> pictures;
	// Each picture is 12 pixels wide on screen and starts 20 after the last, so they stay apart.
	for (int i = 0; i < 4; i++)
		pictures.push_back({std::vector<std::string>(4, std::string(4, static_cast<char>('a' + i))), 10 + 20 * i, 10, 3,
			nullptr, false, {}});
	std::vector<PatchPtr> patches;
	for (const Placed &p : pictures)
		patches.push_back(MakePatch(p.rows));
	// The same patches are drawn in both frames. The first flush ends with a reset, so the second
	// has to place them in atlases again and must not rely on their old positions.
	for (int frame = 0; frame < 2; frame++)
	{
		Twodee batch;
		for (std::size_t i = 0; i < pictures.size(); i++)
			Record(batch, pictures[i], patches[i].get());
		EXPECT_EQ(Mismatches(Draw(renderer, batch), Reference(pictures)), 0) << "frame " << frame;
		EXPECT_TRUE(cache.atlases.empty()) << "four atlases: reset at the end of the flush";
	}
}

TEST_F(TwodeeRendererDisplay, TranslucentAndBlendedQuads)
{
	PatchAtlasCache cache(2048, 3);
	TwodeeRenderer renderer(palettes_, flats_, cache);
	const PatchPtr solid = SolidPatch(4, 4, static_cast<char>(100));
	const Rgba s = PaletteColor(100);
	const Rgba d = kBackground;
	struct Case
	{
		Draw2dBlend blend;
		float alpha;
		// The expected channel from source, destination and alpha (0..1).
		float (*mix)(float s, float d, float a);
	};
	// The formulas work on channels from 0 to 1 and may leave that range; the clamp below brings
	// them back. A source of 100 against the background's green of 102 under kSubtractive is
	// negative and becomes 0.
	const std::vector<Case> cases = {
		{Draw2dBlend::kAlpha, 1.f, [](float s, float, float) { return s; }},
		{Draw2dBlend::kAlpha, 0.5f, [](float s, float d, float a) { return s * a + d * (1 - a); }},
		{Draw2dBlend::kAdditive, 0.5f, [](float s, float d, float a) { return s * a + d; }},
		{Draw2dBlend::kSubtractive, 1.f, [](float s, float d, float a) { return s * a - d; }},
		{Draw2dBlend::kReverseSubtractive, 0.5f, [](float s, float d, float a) { return d - s * a; }},
		{Draw2dBlend::kMultiply, 1.f, [](float s, float d, float) { return s * d; }},
		{Draw2dBlend::kInvert, 0.5f, [](float s, float d, float) { return s - d; }},
	};
	Twodee batch;
	for (std::size_t i = 0; i < cases.size(); i++)
	{
		// Quads are 8 wide at a step of 10, so each blends with the bare background and not with
		// its neighbour.
		const float x = 10.f + 10.f * static_cast<float>(i);
		Draw2dQuadBuilder(batch)
			.patch(solid.get())
			.blend(cases[i].blend)
			.color(1, 1, 1, cases[i].alpha)
			.rect(x, 10, x + 8, 18)
			.done();
	}
	const std::vector<Rgba> pixels = Draw(renderer, batch);
	for (std::size_t i = 0; i < cases.size(); i++)
	{
		const Case &c = cases[i];
		const auto channel = [&](int sv, int dv) {
			const float v = c.mix(sv / 255.f, dv / 255.f, c.alpha);
			return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
		};
		// Alpha is left at 0 because it isn't compared.
		const Rgba want{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), 0};
		// Row 14 and column 14 + 10i lie in the middle of quad i, away from its edges.
		const Rgba got = pixels[static_cast<std::size_t>(14 * vid.width + 14 + 10 * static_cast<int>(i))];
		// One step of tolerance allows for rounding in the blend.
		EXPECT_NEAR(got.r, want.r, 1) << "blend " << static_cast<int>(c.blend) << " alpha " << c.alpha;
		EXPECT_NEAR(got.g, want.g, 1) << "blend " << static_cast<int>(c.blend) << " alpha " << c.alpha;
		EXPECT_NEAR(got.b, want.b, 1) << "blend " << static_cast<int>(c.blend) << " alpha " << c.alpha;
	}
}

TEST_F(TwodeeRendererDisplay, FlatTextureTiles)
{
	fixtures::Bytes flat(4096);
	// The remainder keeps indices below 240, clear of the transparent 247. Different steps for x
	// and y make swapped axes visible.
	for (int y = 0; y < 64; y++)
		for (int x = 0; x < 64; x++)
			flat[static_cast<std::size_t>(y * 64 + x)] = static_cast<uint8_t>((x * 3 + y * 5) % 240);
	AddArchive("flat.wad", fixtures::WadBuilder().Lump("TILE", flat).Build());
	PatchAtlasCache cache(2048, 3);
	TwodeeRenderer renderer(palettes_, flats_, cache);
	Twodee batch;
	// Two triangles over 128 × 96 pixels at (8, 4), the flat repeated across.
	const float x0 = 8, y0 = 4, x1 = 136, y1 = 100;
	// 128 pixels over 2 repeats and 96 over 1.5 are both 64 pixels per repeat, so each screen
	// pixel shows exactly one texel.
	Draw2dVerticesBuilder(batch)
		.flat(static_cast<int32_t>(W_GetNumForName("TILE")))
		.color(1, 1, 1, 1)
		.vert(x0, y0, 0, 0)
		.vert(x1, y0, 2, 0)
		.vert(x1, y1, 2, 1.5f)
		.vert(x0, y0, 0, 0)
		.vert(x1, y1, 2, 1.5f)
		.vert(x0, y1, 0, 1.5f)
		.done();
	const std::vector<Rgba> pixels = Draw(renderer, batch);
	std::vector<Rgba> want(pixels.size(), kBackground);
	// The remainder by 64 restarts the flat: pixel (72, 68) shows texel (0, 0) again, as (8, 4)
	// does. Outside the rectangle the background must remain.
	for (int y = 4; y < 100; y++)
		for (int x = 8; x < 136; x++)
			want[static_cast<std::size_t>(y * vid.width + x)] = PaletteColor(
				flat[static_cast<std::size_t>(((y - 4) % 64) * 64 + (x - 8) % 64)]);
	EXPECT_EQ(Mismatches(pixels, want), 0);
}

} // namespace
} // namespace yrvo::hwr2::test
