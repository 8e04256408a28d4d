// The 2D drawing calls: scale factors, snapping and slide-in, HUD
// translucency, the clip rectangle and the picture drawer's quads.
#include <gtest/gtest.h>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "hud/st_stuff.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"

namespace unity_screen_v_video_draw_test
{

using yrvo::test::PrintCommands;

namespace
{

// Mode numbers as UseMode takes them. The set covers exact multiples of the 320 x 200 base
// (320x200, 640x400, 1280x800) and shapes that leave a margin, which the snapping and centring
// cases depend on.
constexpr int32_t kMode320x200 = 17, kMode640x400 = 15, kMode800x600 = 13, kMode1280x800 = 9, kMode1366x768 = 5,
				  kMode1920x1080 = 1;

// Helpers shared by the drawing tests. Their results depend on the current mode, split screen,
// view and clip rectangle, so a test sets these before it calls them.
class Drawing : public ScreenTest
{
protected:
	// V_AdjustXYWithSnap changes the coordinates in place. Here it works on the by-value
	// parameters, so a caller can pass constants and compare the returned pair. The scale comes
	// from the mode in force at the call.
	static std::pair<int32_t, int32_t> Snapped(int32_t x, int32_t y, uint32_t flags)
	{
		V_AdjustXYWithSnap(&x, &y, flags, vid.dupx, vid.dupy);
		return {x, y};
	}

	// Where an element at (0, 0) lands with these views and flags.
	struct ViewCase
	{
		// One less than the number of views: 1 stands for two views, 3 for four.
		uint8_t splits; // r_splitscreen
		uint8_t view;
		uint32_t flags;
		int32_t x, y;
	};
	// Taking the array by reference lets N be deduced from the table. The split and view of the
	// last case stay in force afterwards, so a test that goes on measuring has to set its own.
	template <std::size_t N>
	static void ExpectPlacements(const ViewCase (&cases)[N])
	{
		for (const ViewCase &c : cases)
		{
			yrvo::test::UseSplitScreen(c.splits);
			R_SetViewContext(c.view);
			EXPECT_EQ(Snapped(0, 0, c.flags), std::make_pair(c.x, c.y))
				<< int(c.splits) << " " << int(c.view) << " " << std::hex << c.flags;
		}
	}

	// No rectangle gives an empty vector, which cannot equal any list of four edges. The flags are
	// left out, so tests that care about them compare them separately.
	static std::vector<int32_t> Clip()
	{
		const cliprect_t *rect = V_GetClipRect();
		if (!rect)
			return {};
		return {rect->left, rect->right, rect->top, rect->bottom};
	}
};

TEST_F(Drawing, ScaleFactorsOfWindowShapes)
{
	struct Case
	{
		int32_t mode;
		int32_t dup;
		fixed16_t fscale;
		uint8_t small, medium;
	};
	// The whole scale is the smaller of width / 320 and height / 200, rounded down and used for
	// both axes; fscale keeps the fraction. For 1366x768 the ratios are 4.27 and 3.84, so dup is 3
	// and fscale is 3.84 * 65536 = 251658. For 800x600 the width decides: 2.5 gives dup 2 and
	// 163840.
	const Case cases[] = {
		{kMode320x200, 1, FRACUNIT, 1, 1},
		{kMode640x400, 2, 2 * FRACUNIT, 1, 2},
		{kMode800x600, 2, 163840, 1, 2},
		{kMode1280x800, 4, 4 * FRACUNIT, 2, 3},
		{kMode1366x768, 3, 251658, 2, 2},
		{kMode1920x1080, 5, 353894, 2, 3},
	};
	for (const Case &c : cases)
	{
		// Carries out the pending view resize first, so that setsizeneeded being set below is the
		// work of the mode change and not left from the previous case.
		R_ExecuteSetViewSize();
		UseMode(c.mode);
		EXPECT_TRUE(setsizeneeded) << "the views are rebuilt for the mode";
		EXPECT_EQ(vid.dupx, c.dup) << c.mode;
		EXPECT_EQ(vid.dupy, c.dup) << c.mode;
		EXPECT_EQ(vid.fscalex, c.fscale) << c.mode;
		EXPECT_EQ(vid.fscaley, c.fscale) << c.mode;
		EXPECT_EQ(vid.smallscalex, c.small) << c.mode;
		EXPECT_EQ(vid.medscaley, c.medium) << c.mode;
		EXPECT_EQ(vid.fsmallscalex, c.small * FRACUNIT) << c.mode;
		EXPECT_EQ(vid.fmedscaley, c.medium * FRACUNIT) << c.mode;
		// The five screens are consecutive planes of the buffer.
		EXPECT_EQ(screens[0], vid.screenbuf) << c.mode;
		// One plane takes pitch * height bytes, so the fifth starts after four of them.
		EXPECT_EQ(screens[4], vid.screenbuf + 4 * vid.pitch * vid.height) << c.mode;
	}
}

TEST_F(Drawing, SnappingOnAWideScreen)
{
	UseMode(kMode1920x1080);
	struct Case
	{
		uint32_t flags;
		int32_t x, y;
	};
	// At scale 5 the base picture covers 1600 x 1000 of 1920 x 1080, leaving 320 and 80 pixels.
	// Unsnapped, half of each goes in front: 160 and 40. Snapping left or top removes that margin,
	// right or bottom applies all of it. With opposite flags together, right and bottom win.
	const Case cases[] = {
		{0, 160, 40},
		{V_SNAPTORIGHT, 320, 40},
		{V_SNAPTOLEFT, 0, 40},
		{V_SNAPTOLEFT | V_SNAPTORIGHT, 320, 40},
		{V_SNAPTOBOTTOM, 160, 80},
		{V_SNAPTOTOP | V_SNAPTOBOTTOM, 160, 80},
		{V_SNAPTOTOP | V_SNAPTOLEFT, 0, 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Snapped(0, 0, c.flags), std::make_pair(c.x, c.y)) << std::hex << c.flags;

	UseMode(kMode1280x800);
	EXPECT_EQ(Snapped(7, 9, V_SNAPTORIGHT | V_SNAPTOBOTTOM), std::make_pair(7, 9)) << "the base shape: no snapping";
}

TEST_F(Drawing, SplitScreenViews)
{
	UseMode(kMode1920x1080);
	// The margins are worked out per view. Two views halve the spare height to 40, so the second
	// lands at 540 + 20 = 560, or 540 + 40 = 580 when snapped to the bottom. Four views halve the
	// spare width to 160 as well: view 1 lands at 960 + 80 = 1040, and view 3 snapped right at 960
	// + 160 = 1120.
	const ViewCase cases[] = {
		// Two views: half the height each, the second below.
		{1, 0, V_SPLITSCREEN, 160, 20},
		{1, 1, V_SPLITSCREEN, 160, 560},
		{1, 1, V_SPLITSCREEN | V_SNAPTOBOTTOM, 160, 580},
		// Four views: quarters; bit 0 of the view moves right, bit 1 down.
		{3, 0, V_SPLITSCREEN, 80, 20},
		{3, 1, V_SPLITSCREEN, 1040, 20},
		{3, 3, V_SPLITSCREEN | V_SNAPTORIGHT, 1120, 560},
		// Without the flag an element spans the whole screen.
		{3, 3, 0, 160, 40},
	};
	ExpectPlacements(cases);
}

TEST_F(Drawing, SlideIn)
{
	UseMode(kMode1280x800);
	yrvo::test::UseHudFade(10, FRACUNIT / 2);
	// This mode has no margins, so any shift is the slide alone. Half faded in, it is a quarter of
	// the view's size: 1280 / 4 = 320 across, 800 / 4 = 200 down. A quarter-screen view is 640
	// wide and slides by 160, which puts view 1 at 640 + 160 = 800. With neither a snap flag nor a
	// split, the element comes from the top.
	const ViewCase cases[] = {
		{0, 0, V_SLIDEIN | V_SNAPTORIGHT, 320, 0},
		{0, 0, V_SLIDEIN | V_SNAPTOLEFT, -320, 0},
		{0, 0, V_SLIDEIN | V_SNAPTOBOTTOM, 0, 200},
		{0, 0, V_SLIDEIN, 0, -200},
		{0, 0, V_SNAPTORIGHT, 0, 0},
		// Two views: across the whole width, from the left.
		{1, 0, V_SLIDEIN | V_SPLITSCREEN, -320, 0},
		// Four views: the right-hand views come in from the right.
		{3, 1, V_SLIDEIN | V_SPLITSCREEN, 800, 0},
		{3, 2, V_SLIDEIN | V_SPLITSCREEN, -160, 400},
	};
	ExpectPlacements(cases);
	yrvo::test::UseHudFade(10, FRACUNIT);
	// The table above ended with four views, so the single view is put back before measuring
	// again.
	yrvo::test::UseSplitScreen(0);
	EXPECT_EQ(Snapped(0, 0, V_SLIDEIN | V_SNAPTORIGHT), std::make_pair(0, 0)) << "fully faded in";
}

TEST_F(Drawing, HudTranslucencyLevels)
{
	struct Case
	{
		uint32_t flags;
		int32_t hud;      // st_translucency
		fixed16_t fadein; // st_fadein
		int32_t level;
	};
	// A level counts tenths of transparency, so the plain flag gives 10 - hud: 7 becomes 3. The
	// plus flag doubles the setting first (2 gives 10 - 4 = 6) and the half flag halves it (10
	// gives 5). A half fade-in turns 10 into 5. A sliding element stays opaque even at setting 0
	// and fade 0, and levels written directly into the flags, such as 3 or 13, ignore both
	// settings.
	const Case cases[] = {
		{V_HUDTRANS, 0, FRACUNIT, 10},
		{V_HUDTRANS, 10, FRACUNIT, 0},
		{V_HUDTRANS, 7, FRACUNIT, 3},
		{V_HUDTRANSPLUS, 5, FRACUNIT, 0},
		{V_HUDTRANSPLUS, 2, FRACUNIT, 6},
		{V_HUDTRANSHALF, 10, FRACUNIT, 5},
		{V_HUDTRANSHALF, 0, FRACUNIT, 10},
		{V_HUDTRANS | V_SLIDEIN, 0, 0, 0},
		{V_HUDTRANS | V_SPLITSCREEN, 10, FRACUNIT / 2, 5},
		{V_30TRANS, 0, 0, 3},
		{0xD0000, 10, FRACUNIT, 13},
	};
	for (const Case &c : cases)
	{
		yrvo::test::UseHudFade(c.hud, c.fadein);
		EXPECT_EQ(V_ElementTransLevel(c.flags), c.level) << std::hex << c.flags << std::dec << " hud " << c.hud;
	}
}

TEST_F(Drawing, ClipRectangleClamping)
{
	UseMode(kMode320x200);
	struct Case
	{
		fixed16_t x, y, w, h;
		uint32_t flags;
		std::vector<int32_t> rect; // left, right, top, bottom
	};
	const Case cases[] = {
		{10 * FRACUNIT, 5 * FRACUNIT, 50 * FRACUNIT, 20 * FRACUNIT, 0, {10, 60, 5, 25}},
		// Partly left of the screen: the overhang is cut.
		{-10 * FRACUNIT, 5 * FRACUNIT, 50 * FRACUNIT, 20 * FRACUNIT, 0, {0, 40, 5, 25}},
		{5 * FRACUNIT, -30 * FRACUNIT, 10 * FRACUNIT, 20 * FRACUNIT, 0, {5, 15, 0, -10}},
		// Past the right edge: empty at the edge; at the edge the width stays.
		{400 * FRACUNIT, 0, 10 * FRACUNIT, 10 * FRACUNIT, 0, {320, 320, 0, 10}},
		{320 * FRACUNIT, 0, 10 * FRACUNIT, 10 * FRACUNIT, 0, {320, 330, 0, 10}},
		// Whole pixels.
		{5, 6, 7, 8, V_NOSCALESTART, {5, 12, 6, 14}},
	};
	for (const Case &c : cases)
	{
		// Each call replaces the rectangle of the case before, so no clearing is needed in
		// between.
		V_SetClipRect(c.x, c.y, c.w, c.h, c.flags);
		EXPECT_EQ(Clip(), c.rect) << c.x << " " << c.y;
		EXPECT_EQ(V_GetClipRect()->flags, c.flags);
	}

	UseMode(kMode1920x1080);
	V_SetClipRect(0, 0, 10 * FRACUNIT, 10 * FRACUNIT, 0);
	EXPECT_EQ(Clip(), (std::vector<int32_t>{160, 210, 40, 90})) << "scaled by 5 and centred";
	V_SetClipRect(0, 0, 10 * FRACUNIT, 10 * FRACUNIT, V_MEDSCALEPATCH);
	EXPECT_EQ(Clip(), (std::vector<int32_t>{0, 30, 0, 30})) << "medium scale 3, no snapping";
}

TEST_F(Drawing, ClipRectanglesNest)
{
	UseMode(kMode320x200);
	EXPECT_EQ(V_GetClipRect(), nullptr);
	cliprect_t none;
	// Having no rectangle is a state that can be saved too; restoring it at the end must bring
	// back null and not an empty rectangle.
	V_SaveClipRect(&none);
	V_SetClipRect(1, 2, 3, 4, V_NOSCALESTART);
	cliprect_t outer;
	V_SaveClipRect(&outer);
	// The inner rectangle does not overlap the outer one, yet it is expected in full: setting
	// replaces and does not intersect. Its extra snap flag makes the later flags check show that
	// restoring brings back the flags along with the edges.
	V_SetClipRect(10, 20, 30, 40, V_NOSCALESTART | V_SNAPTOTOP);
	EXPECT_EQ(Clip(), (std::vector<int32_t>{10, 40, 20, 60}));
	V_RestoreClipRect(&outer);
	EXPECT_EQ(Clip(), (std::vector<int32_t>{1, 4, 2, 6}));
	EXPECT_EQ(V_GetClipRect()->flags, V_NOSCALESTART);
	V_RestoreClipRect(&none);
	EXPECT_EQ(V_GetClipRect(), nullptr);
	V_SetClipRect(1, 2, 3, 4, V_NOSCALESTART);
	V_ClearClipRect();
	EXPECT_EQ(V_GetClipRect(), nullptr);
}

TEST_F(Drawing, PictureQuads)
{
	UseMode(kMode320x200);
	patch_t picture = Picture(16, 8, 2, 3);
	patch_t odd = Picture(17, 9);
	struct Case
	{
		fixed16_t x, y, pscale, vscale;
		uint32_t flags;
		patch_t *patch;
		const char *quad;
	};
	// The picture's offsets (2, 3) are subtracted from the position: 10 - 2 = 8 and 20 - 3 = 17.
	// Flipped, the distance to the opposite edge counts instead: 10 - (16 - 2) = -4 and 20 - (8 -
	// 3) = 15. At half size 17 x 9 becomes 8.5 x 4.5, drawn as 8 x 5. A start at half a pixel
	// drops to 0.
	const Case cases[] = {
		{10 * FRACUNIT, 20 * FRACUNIT, FRACUNIT, FRACUNIT, 0, &picture,
			"quad v0 patch 16x8 rect 8 17 24 25 rgba 1 1 1 1 alpha\n"},
		// Mirrored: the offset counts from the other side.
		{10 * FRACUNIT, 20 * FRACUNIT, FRACUNIT, FRACUNIT, V_FLIP | V_VFLIP, &picture,
			"quad v0 patch 16x8 rect -4 15 12 23 rgba 1 1 1 1 alpha flip vflip\n"},
		// Half size: the width truncates, the height rounds.
		{0, 0, FRACUNIT / 2, FRACUNIT / 2, 0, &odd, "quad v0 patch 17x9 rect 0 0 8 5 rgba 1 1 1 1 alpha\n"},
		{0, 0, 2 * FRACUNIT, FRACUNIT, V_NOSCALESTART, &odd, "quad v0 patch 17x9 rect 0 0 34 9 rgba 1 1 1 1 alpha\n"},
		{FRACUNIT / 2, 0, FRACUNIT, FRACUNIT, V_70TRANS, &odd,
			"quad v0 patch 17x9 rect 0 0 17 9 rgba 1 1 1 0.3 alpha\n"},
	};
	for (const Case &c : cases)
	{
		// Empties the batch, so that the case's quad is the only one printed and its vertices
		// count from 0 again.
		yrvo::test::ClearTwodee();
		V_DrawStretchyFixedPatch(c.x, c.y, c.pscale, c.vscale, c.flags, c.patch, nullptr);
		EXPECT_EQ(PrintCommands(), c.quad) << std::hex << c.flags;
	}

	yrvo::test::ClearTwodee();
	UseMode(kMode1920x1080);
	const uint8_t remap[256] = {};
	// Snapped right, the margins are 320 and 40 pixels and a unit is 5 pixels: left is 320 + 5 *
	// (1 - 2) = 315 and top is 40 + 5 * (1 - 3) = 30. Passing a remap table is what adds
	// "colormap" to the line.
	V_DrawStretchyFixedPatch(FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, V_SNAPTORIGHT, &picture, remap);
	EXPECT_EQ(PrintCommands(), "quad v0 patch 16x8 rect 315 30 395 70 rgba 1 1 1 1 alpha colormap\n");
}

TEST_F(Drawing, PictureHeightsRoundHalvesAwayFromZero)
{
	UseMode(kMode320x200);
	struct Case
	{
		int16_t height;
		fixed16_t vscale;
		int32_t pixels;
	};
	// One fixed-point step below a half is enough to round to 0. The 32767 case is the tallest an
	// int16_t allows: times 1.5 it is 49150.5, whose fixed-point form no longer fits in 32 signed
	// bits, so the product needs a wider type.
	const Case cases[] = {
		{1, FRACUNIT / 2, 1},
		{1, FRACUNIT / 2 - 1, 0},
		{3, FRACUNIT / 2, 2},
		{5, 3 * FRACUNIT / 2, 8},
		{201, FRACUNIT / 2, 101},
		{32767, 3 * FRACUNIT / 2, 49151},
		// Drawn upwards: the half goes further up.
		{1, -FRACUNIT / 2, -1},
		{1, -FRACUNIT / 2 + 1, 0},
		{3, -FRACUNIT / 2, -2},
	};
	for (const Case &c : cases)
	{
		patch_t picture = Picture(1, c.height);
		yrvo::test::ClearTwodee();
		V_DrawStretchyFixedPatch(0, 0, FRACUNIT, c.vscale, V_NOSCALESTART, &picture, nullptr);
		EXPECT_EQ(PrintCommands(),
			"quad v0 patch 1x" + std::to_string(c.height) + " rect 0 0 1 " + std::to_string(c.pixels) +
				" rgba 1 1 1 1 alpha\n")
			<< c.height << " " << c.vscale;
	}
}

TEST_F(Drawing, BlendFlags)
{
	UseMode(kMode320x200);
	patch_t picture = Picture(4, 4);
	// The names cross over on purpose: V_SUBTRACT is recorded as reversesubtractive and
	// V_REVERSESUBTRACT as subtractive. V_OVERLAY and the two highest values of the blend field
	// fall back to plain alpha.
	const std::pair<uint32_t, const char *> cases[] = {
		{0, "alpha"},
		{V_ADD, "additive"},
		{V_SUBTRACT, "reversesubtractive"},
		{V_REVERSESUBTRACT, "subtractive"},
		{V_MODULATE, "multiply"},
		{V_OVERLAY, "alpha"},
		{0x600000, "alpha"},
		{0x700000, "alpha"},
	};
	for (auto [flags, blend] : cases)
	{
		yrvo::test::ClearTwodee();
		V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, flags, &picture, nullptr);
		EXPECT_EQ(PrintCommands(), std::string("quad v0 patch 4x4 rect 0 0 4 4 rgba 1 1 1 1 ") + blend + "\n")
			<< std::hex << flags;
	}
}

TEST_F(Drawing, NothingIsRecorded)
{
	UseMode(kMode320x200);
	patch_t picture = Picture(4, 4);
	patch_t flat = Picture(0, 4);
	patch_t thin = Picture(4, 0);
	// Levels 13 to 15 lie beyond 10, which is already fully transparent, so nothing is left to
	// draw.
	for (uint32_t alpha : {0xD0000u, 0xE0000u, 0xF0000u})
		V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, alpha, &picture, nullptr);
	yrvo::test::UseHudFade(0, FRACUNIT);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, V_HUDTRANS, &picture, nullptr);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, &flat, nullptr);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, &thin, nullptr);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, nullptr, nullptr);
	// The batch was not cleared since the start, so this one check covers the three alphas, the
	// HUD at 0, the two pictures without area and the null picture.
	EXPECT_EQ(PrintCommands(), "");

	// No renderer (a dedicated server): nothing would ever empty the batch.
	yrvo::test::UseRenderMode(render_none);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, &picture, nullptr);
	EXPECT_EQ(PrintCommands(), "");
	// The legacy renderer draws its own.
	static int handed = 0;
	// A lambda without captures is needed for the plain function pointer, so the counter is
	// static. It would keep its value if the test ran again in the same process, hence the reset.
	handed = 0;
	const auto saved = v_hooks.hw_draw_stretchy_fixed_patch;
	v_hooks.hw_draw_stretchy_fixed_patch = [](fixed16_t, fixed16_t, fixed16_t, fixed16_t, uint32_t, patch_t *,
											   const uint8_t *) { handed++; };
	yrvo::test::UseRenderMode(render_opengl);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, &picture, nullptr);
	// The hook table is global; without this the counting lambda would stay installed for later
	// tests.
	v_hooks.hw_draw_stretchy_fixed_patch = saved;
	EXPECT_EQ(PrintCommands(), "");
	EXPECT_EQ(handed, 1);
}

TEST_F(Drawing, ClippedAndCroppedPictures)
{
	UseMode(kMode320x200);
	patch_t picture = Picture(32, 32);
	V_SetClipRect(10 * FRACUNIT, 10 * FRACUNIT, 100 * FRACUNIT, 50 * FRACUNIT, 0);
	V_DrawStretchyFixedPatch(0, 0, FRACUNIT, FRACUNIT, 0, &picture, nullptr);
	cliprect_t before;
	V_SaveClipRect(&before);
	// The region (4, 6, 8, 10) of the picture at (20, 30).
	V_DrawCroppedPatch(20 * FRACUNIT, 30 * FRACUNIT, FRACUNIT, 0, &picture, 4 * FRACUNIT, 6 * FRACUNIT, 8 * FRACUNIT,
		10 * FRACUNIT);
	// Cropping moves the whole picture so that the region's corner meets the position: 20 - 4 = 16
	// and 30 - 6 = 24. A temporary clip rectangle of the region's size, 20 to 28 and 30 to 40,
	// then hides the rest. The caller's rectangle must be back afterwards.
	EXPECT_EQ(PrintCommands(),
		"quad v0 patch 32x32 rect 0 0 32 32 rgba 1 1 1 1 alpha clip 10 110 10 60\n"
		"quad v4 patch 32x32 rect 16 24 48 56 rgba 1 1 1 1 alpha clip 20 28 30 40\n");
	EXPECT_EQ(Clip(), (std::vector<int32_t>{10, 110, 10, 60}));
	cliprect_t after;
	V_SaveClipRect(&after);
	EXPECT_EQ(after.flags, before.flags);

	V_ClearClipRect();
	yrvo::test::ClearTwodee();
	V_DrawCroppedPatch(0, 0, FRACUNIT, 0, &picture, 0, 0, FRACUNIT, FRACUNIT);
	EXPECT_EQ(V_GetClipRect(), nullptr) << "a cleared rectangle stays cleared";
	EXPECT_EQ(PrintCommands(), "quad v0 patch 32x32 rect 0 0 32 32 rgba 1 1 1 1 alpha clip 0 1 0 1\n");
}

TEST_F(Drawing, ContinueIcon)
{
	yrvo::fixtures::IndexedPicture icon;
	icon.width = 20;
	icon.height = 28;
	icon.leftoffset = 1;
	icon.pixels.assign(20 * 28, 5);
	AddLumps({{"CONTINS", yrvo::fixtures::PatchLump(icon)}});
	UseMode(kMode320x200);
	// The icon is drawn 10 left of and 14 above the given point, half its size, and its left
	// offset takes one more: 100 - 10 - 1 = 89 and 50 - 14 = 36.
	V_DrawContinueIcon(100, 50, 0, 3, 7);
	EXPECT_EQ(PrintCommands(), "quad v0 patch 20x28 rect 89 36 109 64 rgba 1 1 1 1 alpha\n");
}

} // namespace

} // namespace unity_screen_v_video_draw_test
