// The legacy renderer's 2D drawing through the recording driver: where a
// picture's quad lands and which part of its image it shows, its
// translucency, the fills' placement and colours, and the frame read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "fixtures/node_writer.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "resources/picture_test_util.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "hud/am_map.h"
#include "hud/hu_stuff.h"
#include "render/r_draw.h"
#include "resources/w_wad.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_hardware_hw_draw_test
{

using namespace picturetest;
using testing::ElementsAre;
using testing::FloatEq;
using yrvo::test::DriverCall;
using yrvo::test::FakeDriver;

namespace
{

// A screen rectangle in pixels, read back from a quad's device coordinates.
struct Rect
{
	float left, top, right, bottom;
	float s0, t0, s1, t1; // the top-left and bottom-right texture coordinates
};

class Legacy2D : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		saved_ = vid;
		vid.width = 320;
		vid.height = 200;
		vid.dupx = vid.dupy = 1;
		vid.glavailable = VID_GL_LIBRARY_LOADED;
		patchformat = textureformat = GLTEX_RGBA;
		yrvo::test::UseRenderMode(render_opengl);
		const Bytes lump = yrvo::fixtures::SolidPatch(20, 10, 4);
		patch_ = Patch_Create(lump.data(), lump.size(), nullptr);
		patch_->leftoffset = 2;
		patch_->topoffset = 3;
	}
	void TearDown() override
	{
		V_ClearClipRect();
		Patch_Free(patch_);
		vid = saved_;
		TestWorld::TearDown();
	}

	std::vector<DriverCall> Polygons() const { return driver_.Calls("DrawPolygon"); }
	// The one polygon drawn, as a rectangle of screen pixels.
	Rect Drawn() const
	{
		const std::vector<DriverCall> polygons = Polygons();
		EXPECT_EQ(polygons.size(), 1u);
		if (polygons.size() != 1 || polygons[0].vertices.size() != 16)
			return {};
		const std::vector<float> &v = polygons[0].vertices;
		const auto px = [](float x) { return (x + 1) * 160; };
		const auto py = [](float y) { return (1 - y) * 100; };
		return {px(v[0]), py(v[1]), px(v[8]), py(v[9]), v[2], v[3], v[10], v[11]};
	}

	void Draw(fixed16_t x, fixed16_t y, uint32_t flags, fixed16_t vscale = FRACUNIT)
	{
		driver_.Clear();
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, vscale, flags, patch_, nullptr);
	}

	ScopedTestPalette palette_;
	FakeDriver driver_;
	patch_t *patch_ = nullptr;
	viddef_t saved_;
};

TEST_F(Legacy2D, APictureLandsAtItsOffsetsScaledAndFlipped)
{
	Draw(10 * FRACUNIT, 20 * FRACUNIT, 0);
	Rect r = Drawn();
	const float extent_s = 20.0f / 32, extent_t = 10.0f / 16;
	EXPECT_FLOAT_EQ(r.left, 8);
	EXPECT_FLOAT_EQ(r.top, 17);
	EXPECT_FLOAT_EQ(r.right, 28);
	EXPECT_FLOAT_EQ(r.bottom, 27);
	EXPECT_FLOAT_EQ(r.s1, extent_s);
	EXPECT_FLOAT_EQ(r.t1, extent_t);
	EXPECT_EQ(Polygons()[0].values[1], POLY_TRANSLUCENT | POLY_NODEPTHTEST);

	// Flipped: the offset counts from the right edge and the image runs backwards.
	Draw(10 * FRACUNIT, 20 * FRACUNIT, V_FLIP);
	r = Drawn();
	EXPECT_NEAR(r.left, 10 - 18, 1e-3);
	EXPECT_FLOAT_EQ(r.s0, extent_s);
	EXPECT_FLOAT_EQ(r.s1, 0);

	// Twice as tall, its top offset twice as far.
	Draw(10 * FRACUNIT, 20 * FRACUNIT, 0, 2 * FRACUNIT);
	r = Drawn();
	EXPECT_FLOAT_EQ(r.top, 14);
	EXPECT_FLOAT_EQ(r.bottom - r.top, 20);

	// Pixel positions as given, the picture still scaled by the screen's factor.
	vid.dupx = vid.dupy = 2;
	Draw(10 * FRACUNIT, 20 * FRACUNIT, V_NOSCALESTART);
	r = Drawn();
	EXPECT_NEAR(r.left, 8, 1e-3);
	EXPECT_NEAR(r.right - r.left, 40, 1e-3);
}

TEST_F(Legacy2D, AClipRectangleCutsThePictureAndItsImageAlike)
{
	V_SetClipRect(0, 0, 18 * FRACUNIT, 200 * FRACUNIT, 0);
	Draw(10 * FRACUNIT, 20 * FRACUNIT, 0); // spans 8 to 28: the left half shows
	Rect r = Drawn();
	EXPECT_FLOAT_EQ(r.left, 8);
	EXPECT_FLOAT_EQ(r.right, 18);
	EXPECT_FLOAT_EQ(r.s0, 0);
	EXPECT_FLOAT_EQ(r.s1, 20.0f / 32 / 2);

	// Wholly outside the rectangle: nothing at all.
	Draw(100 * FRACUNIT, 20 * FRACUNIT, 0);
	EXPECT_TRUE(Polygons().empty());
}

TEST_F(Legacy2D, TranslucencyAndBlendModesPickTheAlphaAndTheBlend)
{
	struct Case
	{
		uint32_t flags;
		int alpha;
		uint32_t blend;
	};
	const Case cases[] = {
		{5u << V_ALPHASHIFT, 127, POLY_TRANSLUCENT}, {9u << V_ALPHASHIFT, 25, POLY_TRANSLUCENT}, {V_ADD, 255, POLY_ADD},
		{V_SUBTRACT | (2u << V_ALPHASHIFT), 204, POLY_SUBTRACT}, {V_MODULATE, 255, POLY_MULTIPLY},
		{V_HUDTRANS, 255, POLY_TRANSLUCENT}, // the HUD fully shown
	};
	for (const Case &c : cases)
	{
		Draw(10 * FRACUNIT, 20 * FRACUNIT, c.flags);
		const std::vector<DriverCall> polygons = Polygons();
		ASSERT_EQ(polygons.size(), 1u) << std::hex << c.flags;
		EXPECT_THAT(polygons[0].colour, ElementsAre(255, 255, 255, c.alpha)) << std::hex << c.flags;
		EXPECT_EQ(polygons[0].values[1], c.blend | POLY_MODULATED | POLY_NODEPTHTEST) << std::hex << c.flags;
	}
	// Levels past the HUD's have no alpha: nothing is drawn.
	for (uint32_t level = 13; level <= 15; level++)
	{
		Draw(10 * FRACUNIT, 20 * FRACUNIT, level << V_ALPHASHIFT);
		EXPECT_TRUE(Polygons().empty()) << level;
	}
}

TEST_F(Legacy2D, FillsAreCutToTheScreenInItsColours)
{
	struct Case
	{
		int32_t x, y, w, h;
		uint32_t flags;
		struct
		{
			float left, top, right, bottom; // left < 0: nothing drawn
		} expected;
	};
	const Case cases[] = {
		{-10, 5, 30, 10, 0, {0, 5, 20, 15}},
		{300, 190, 50, 50, 0, {300, 190, 320, 200}},
		{320, 0, 10, 10, 0, {-1, 0, 0, 0}},
		{10, 10, 0, 5, 0, {-1, 0, 0, 0}},
		{0, 0, 320, 200, V_NOSCALESTART, {0, 0, 320, 200}},
	};
	for (const Case &c : cases)
	{
		driver_.Clear();
		V_DrawFill(c.x, c.y, c.w, c.h, static_cast<int32_t>(c.flags | 7));
		if (c.expected.left < 0)
		{
			EXPECT_TRUE(Polygons().empty()) << c.x;
			continue;
		}
		const Rect r = Drawn();
		EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.x;
		EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.x;
		EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.x;
		EXPECT_THAT(Polygons()[0].colour, ElementsAre(7, 248, 259 % 256, 255));
	}
	// The whole base screen clears the frame instead.
	driver_.Clear();
	V_DrawFill(0, 0, 320, 200, 7);
	EXPECT_TRUE(Polygons().empty());
	EXPECT_EQ(driver_.Calls("ClearBuffer").size(), 1u);

	// A darkening fade is near black at eight times its strength.
	driver_.Clear();
	V_DrawFadeFill(0, 0, 10, 10, 0, 300, 31);
	ASSERT_EQ(Polygons().size(), 1u);
	EXPECT_THAT(Polygons()[0].colour, ElementsAre(1, 1, 1, 248));
	EXPECT_EQ(Polygons()[0].values[1], POLY_NOTEXTURE | POLY_MODULATED | POLY_NODEPTHTEST | POLY_TRANSLUCENT);
}

TEST_F(Legacy2D, BackingsCoverTheirShareOfTheScreen)
{
	// A prompt box of 10 covers 4 x 10 + 5 x 5 = 65 rows from the bottom.
	driver_.Clear();
	HWR_DrawTutorialBack(0x11223300, 10);
	Rect r = Drawn();
	EXPECT_NEAR(r.top, 200 - 65, 1e-3);
	EXPECT_NEAR(r.bottom, 200, 1e-3);
	EXPECT_THAT(Polygons()[0].colour, ElementsAre(0x11, 0x22, 0x33, 0x80));

	// The console's backing from the top down to its height.
	driver_.Clear();
	V_DrawFadeConsBack(50);
	r = Drawn();
	EXPECT_NEAR(r.top, 0, 1e-3);
	EXPECT_NEAR(r.bottom, 50, 1e-3);
	EXPECT_EQ(Polygons()[0].colour[3], 0x80);

	driver_.Clear();
	V_DrawFadeScreen(31, 5);
	ASSERT_EQ(Polygons().size(), 1u);
	EXPECT_EQ(Polygons()[0].colour[3], 127);
}

TEST_F(Legacy2D, TheViewBorderFillsAroundANarrowViewDownToTheRowsAsked)
{
	yrvo::test::Scoped<float> width(gl_viewwidth, 240), height(gl_viewheight, 160);
	yrvo::test::Scoped<float> left(gl_baseviewwindowx, 40), top(gl_baseviewwindowy, 20);
	lumpnum_t saved[8];
	std::copy(std::begin(viewborderlump), std::end(viewborderlump), saved);
	std::fill(std::begin(viewborderlump), std::end(viewborderlump), LUMPERROR);
	const auto rects = [&](int32_t lines) {
		driver_.Clear();
		HWR_DrawViewBorder(lines);
		std::vector<std::vector<float>> out;
		for (const DriverCall &call : Polygons())
		{
			const auto px = [](float x) { return std::round((x + 1) * 160); };
			const auto py = [](float y) { return std::round((1 - y) * 100); };
			out.push_back({px(call.vertices[0]), py(call.vertices[1]), px(call.vertices[8]), py(call.vertices[9])});
		}
		return out;
	};
	using Rects = std::vector<std::vector<float>>;
	// Thirty rows: the strip above the view and the two side strips beside its first ten rows.
	EXPECT_EQ(rects(30), (Rects{{0, 0, 320, 20}, {0, 20, 40, 30}, {280, 20, 320, 30}}));
	// All rows: the sides whole and the strip below, cut at the screen's bottom.
	EXPECT_EQ(rects(0), (Rects{{0, 0, 320, 20}, {0, 20, 40, 180}, {280, 20, 320, 180}, {0, 180, 320, 200}}));
	EXPECT_THAT(Polygons()[0].colour, ElementsAre(31, 224, 31 * 37 % 256, 255)) << "the border's black";
	// Split views tile the screen; a view as wide as the screen or none at all has no border.
	{
		yrvo::test::Scoped<uint8_t> split(r_splitscreen, 1);
		EXPECT_TRUE(rects(0).empty());
	}
	gl_viewwidth = 0;
	EXPECT_TRUE(rects(0).empty());
	gl_viewwidth = 320;
	EXPECT_TRUE(rects(0).empty());
	std::copy(std::begin(saved), std::end(saved), viewborderlump);
}

TEST_F(Legacy2D, AnAutomapLineGoesToTheDriverBetweenItsPixelsInItsColour)
{
	HWR_drawAMline(0, 0, 160, 200, 7);
	const std::vector<DriverCall> lines = driver_.Calls("Draw2DLine");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_THAT(lines[0].vertices, ElementsAre(FloatEq(-1), FloatEq(1), FloatEq(0), FloatEq(-1)));
	EXPECT_THAT(lines[0].colour, ElementsAre(7, 248, 259 % 256, 255));
}

TEST_F(Legacy2D, TheAutomapDrawsItsLinesThroughTheDriverAndLeavesTheSoftwareScreen)
{
	LoadMap(yrvo::fixtures::SplitRoom());
	std::vector<uint8_t> screen(320 * 200, 7);
	yrvo::test::Scoped<uint8_t *> shown(screens[0], screen.data());
	AM_Start();
	driver_.Clear();
	AM_Drawer();
	AM_Reset();
	EXPECT_FALSE(driver_.Calls("Draw2DLine").empty()) << "the room's walls";
	// The background is a fill of the whole screen in pixels.
	ASSERT_FALSE(Polygons().empty());
	EXPECT_THAT(Polygons()[0].vertices,
		ElementsAre(FloatEq(-1), FloatEq(1), 0, 0, FloatEq(1), FloatEq(1), 0, 0, FloatEq(1), FloatEq(-1), 0, 0,
			FloatEq(-1), FloatEq(-1), 0, 0));
	EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint8_t p) { return p == 7; }));
}

TEST_F(Legacy2D, TheFrameIsReadBackAsRgbRowsOfTheScreensSize)
{
	uint8_t *frame = HWR_GetScreenshot();
	ASSERT_NE(frame, nullptr);
	delete[] frame;
	ASSERT_EQ(driver_.Calls("ReadRect").size(), 1u);
	EXPECT_THAT(driver_.Calls("ReadRect")[0].values, ElementsAre(0, 0, 320, 200, 960));
	vid.glavailable = VID_GL_LIBRARY_ERROR;
	EXPECT_EQ(HWR_GetScreenshot(), nullptr);
}

} // namespace

} // namespace unity_hardware_hw_draw_test
