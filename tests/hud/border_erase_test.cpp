// The software renderer's border under the console's lines: once the count of
// cleared rows changes, the next frame repaints the remembered rows from the
// background screen, whole above the view window and only the side strips
// beside it; the view itself is never touched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "hud/hu_stuff.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/screen_test_util.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "support/scoped_value.h"

namespace unity_hud_border_erase_test
{

namespace
{

// Gives the shown screen and the background screen two different byte values, so one pixel read
// tells whether HU_Erase copied the border there. A call to HU_Erase stands for one frame, and the
// count of rows it remembers lives on between calls, so the order of setting con_clearlines and
// calling it is what the tests are about. Setting rendermode picks the path: the software one is
// judged by pixels, the legacy one by the row counts passed to its hook.
constexpr int32_t kMode320x200 = 17;
constexpr uint8_t kDrawn = 7, kBorder = 200;

class BorderErase : public ScreenTest
{
protected:
	// The mode is set before the fills because pitch and height come from it. The view then covers
	// columns 40 to 279 and rows 20 to 179, and the reset drops any row count remembered from an
	// earlier test.
	void SetUp() override
	{
		ScreenTest::SetUp();
		UseMode(kMode320x200);
		std::memset(screens[0], kDrawn, vid.pitch * vid.height);
		std::memset(screens[1], kBorder, vid.pitch * vid.height);
		viewwindowx = 40, viewwindowy = 20, viewwidth = 240, viewheight = 160;
		HU_ResetBorderErase();
	}
	void TearDown() override
	{
		con_clearlines = 0;
		con_hudupdate = 0;
		ScreenTest::TearDown();
	}
	static uint8_t At(int32_t x, int32_t y) { return screens[0][static_cast<std::size_t>(y) * vid.pitch + x]; }
};

TEST_F(BorderErase, TheRowsUnderTheConsoleComeBackFromTheBackgroundOnTheNextFrame)
{
	yrvo::test::Scoped<rendermode_t> soft(rendermode, render_soft);
	con_clearlines = 30;
	HU_Erase();
	EXPECT_EQ(At(0, 0), kDrawn) << "the first frame of a change uses the count remembered before it";
	// Going back to 0 is a second change, so this frame repaints the 30 rows remembered from the
	// frame before.
	con_clearlines = 0;
	HU_Erase();
	struct pixel_t
	{
		int32_t x, y;
		uint8_t shown;
		const char *why;
	};
	// The pixels sit on both sides of each edge: the view starts at 40,20, its right strip at 40 +
	// 240 = 280, and the 30 remembered rows end with row 29.
	for (const pixel_t &p :
		{pixel_t{0, 0, kBorder, "above the view, at its left"}, pixel_t{160, 19, kBorder, "above the view, over it"},
			pixel_t{39, 20, kBorder, "the left strip"}, pixel_t{40, 20, kDrawn, "the view's first pixel"},
			pixel_t{279, 29, kDrawn, "the view's last column"}, pixel_t{280, 29, kBorder, "the right strip"},
			pixel_t{319, 29, kBorder, "the screen's edge"}, pixel_t{0, 30, kDrawn, "below the console's rows"}})
		EXPECT_EQ(At(p.x, p.y), p.shown) << p.why;
	EXPECT_EQ(con_hudupdate, 0);
}

TEST_F(BorderErase, NothingIsErasedWhereNoBorderShowsOrNothingChanged)
{
	yrvo::test::Scoped<rendermode_t> soft(rendermode, render_soft);
	con_clearlines = 30;
	HU_Erase();
	HU_Erase();
	EXPECT_EQ(At(0, 0), kDrawn) << "no change, no request: nothing to do";
	con_hudupdate = 1;
	HU_Erase();
	EXPECT_EQ(At(0, 0), kBorder) << "the console asked for it";

	std::memset(screens[0], kDrawn, vid.pitch * vid.height);
	// Forgetting the remembered count makes the 30 set below a change again, although
	// con_clearlines already holds it.
	HU_ResetBorderErase();
	viewwidth = vid.width, viewwindowx = 0;
	con_clearlines = 30;
	HU_Erase();
	con_clearlines = 0;
	HU_Erase();
	EXPECT_EQ(At(0, 0), kDrawn) << "a view as wide as the screen has no border";

	yrvo::test::Scoped<rendermode_t> none(rendermode, render_none);
	// The view gets its border back, so the render mode is the one thing left that can stop the
	// repaint.
	viewwidth = 240, viewwindowx = 40;
	con_clearlines = 30;
	HU_Erase();
	con_hudupdate = 1;
	HU_Erase();
	EXPECT_EQ(At(0, 0), kDrawn) << "only the software renderer draws on this screen";
}

// What the legacy renderer was asked to redraw, one entry a call.
std::vector<int32_t> legacyborders;

TEST_F(BorderErase, TheLegacyRendererRedrawsItsBorderForTheRowsOfTheFrameBefore)
{
	yrvo::test::Scoped<rendermode_t> legacy(rendermode, render_opengl);
	v_hw2d_t hw{};
	hw.view_border = [](int32_t lines) { legacyborders.push_back(lines); };
	yrvo::test::Scoped<const v_hw2d_t *> hook(v_hooks.hw_2d, &hw);
	// The list stands at namespace scope, where the hook's captureless lambda can reach it, so it
	// keeps its entries until cleared.
	legacyborders.clear();

	con_clearlines = 30;
	HU_Erase();
	EXPECT_EQ(legacyborders, std::vector<int32_t>{0}) << "the count before the change: the whole border";
	EXPECT_EQ(con_hudupdate, 1) << "a change asks for one more frame";
	con_clearlines = 0;
	HU_Erase();
	// The count is unchanged now, but the request left by the previous frame brings the same 30
	// rows once more and is then used up.
	HU_Erase();
	EXPECT_EQ(legacyborders, (std::vector<int32_t>{0, 30, 30})) << "the rows the console covered, twice";
	EXPECT_EQ(con_hudupdate, 0);
	HU_Erase();
	EXPECT_EQ(legacyborders.size(), 3u) << "nothing changed and nothing asked";
	EXPECT_EQ(At(0, 0), kDrawn) << "the software screen is left alone";

	viewwidth = vid.width, viewwindowx = 0;
	con_hudupdate = 1;
	HU_Erase();
	EXPECT_EQ(legacyborders.size(), 3u) << "a view as wide as the screen has no border";
}

} // namespace

} // namespace unity_hud_border_erase_test
