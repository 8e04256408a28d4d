// View set-up: the per-view projection, angle, slope and light tables for
// every screen size, split count and field of view; the view buffer's row
// tables and border; the horizon against pitch; and the view roll.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "net/d_netxcmd.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"
#include "support/sent_netxcmds.h"

namespace unity_render_view_setup_test
{

namespace
{

constexpr int32_t kMode1920x1200 = 0, kMode1920x1080 = 1, kMode1280x800 = 9, kMode800x600 = 13, kMode640x400 = 15,
				  kMode320x200 = 17;

class ViewSetup : public ScreenTest
{
protected:
	// A screen mode, a split count and one field of view for every view, with the tables built.
	void Views(int32_t mode, uint8_t splits, const char *fov)
	{
		UseMode(mode);
		for (consvar_t &var : cv_fov)
			CV_Set(&var, fov);
		yrvo::test::UseSplitScreen(splits);
	}

	// Light tables and border pictures from the base archives.
	void StartRenderer()
	{
		ASSERT_TRUE(LoadBaseArchive("bios"));
		ASSERT_TRUE(LoadBaseArchive("gfx"));
		yrvo::test::Captured([] { R_Init(); });
	}

	// The current view's pitch, as the frame set-up brings it.
	static void Look(binangle_t aim)
	{
		R_SetViewContext(0);
		oldview->aim = newview->aim = aim;
		R_InterpolateView(FRACUNIT);
	}
};

TEST_F(ViewSetup, ViewTablesForEverySizeSplitAndFieldOfView)
{
	struct Case
	{
		int32_t mode;
		uint8_t splits;
		const char *fov;
		int32_t width, height;
		fixed16_t fovtan, projection;
		binangle_t clip, rightedge;
		int32_t column3000;              // viewangletox entry 3000
		fixed16_t slopetop, slopebottom; // yslopetab's first and last rows
	};
	const Case cases[] = {
		{kMode320x200, 0, "90", 320, 200, FRACUNIT, 160 * FRACUNIT, ANGLE_45, 0xE0000000, 17, 6553, 6557},
		// Two stacked views: full width, half height, 1.7 times the tangent.
		{kMode320x200, 1, "90", 320, 100, 111411, 6168105, 0x2A580000, 0xD5B00000, 76, 7710, 7719},
		{kMode640x400, 2, "90", 320, 200, FRACUNIT, 160 * FRACUNIT, ANGLE_45, 0xE0000000, 17, 6553, 6557},
		{kMode1920x1200, 3, "90", 960, 600, FRACUNIT, 480 * FRACUNIT, ANGLE_45, 0xE0000000, 51, 6553, 6554},
		{kMode1920x1080, 0, "100", 1920, 1080, 78008, 52855714, 0x23900000, 0xDC780000, 238, 6117, 6118},
		{kMode800x600, 1, "100", 800, 300, 132613, 12954890, 0x2D500000, 0xD2B80000, 224, 5397, 5400},
		{kMode1280x800, 3, "60", 640, 400, 37792, 36367208, 0x15580000, 0xEAB00000, 0, 11364, 11368},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.splits) << " " << c.fov);
		Views(c.mode, c.splits, c.fov);
		EXPECT_FALSE(setsizeneeded);
		EXPECT_EQ(viewwidth, c.width);
		EXPECT_EQ(viewheight, c.height);
		EXPECT_EQ(scaledviewwidth, c.width);
		EXPECT_EQ(centerxfrac, (c.width / 2) << FRACBITS);
		EXPECT_EQ(centeryfrac, (c.height / 2) << FRACBITS);
		for (int32_t v = 0; v <= c.splits; v++)
		{
			SCOPED_TRACE(v);
			EXPECT_EQ(fovtan[v], c.fovtan);
			EXPECT_EQ(projection[v], c.projection);
			EXPECT_EQ(projectiony[v], c.projection);
			EXPECT_FLOAT_EQ(focallengthf[v], static_cast<float>(c.projection) / 65536.0f);
			EXPECT_EQ(clipangle[v], c.clip);
			EXPECT_EQ(doubleclipangle[v], 2 * c.clip);
			EXPECT_EQ(xtoviewangle[v][0], c.clip);
			EXPECT_EQ(xtoviewangle[v][c.width / 2], 0u) << "the centre column looks straight ahead";
			EXPECT_EQ(xtoviewangle[v][c.width], c.rightedge);
			// Beyond the edges the columns are clamped to the view.
			EXPECT_EQ(viewangletox[v][0], c.width);
			EXPECT_EQ(viewangletox[v][VIEWANGLES - 1], 0);
			EXPECT_EQ(viewangletox[v][2048], c.width / 2);
			EXPECT_EQ(viewangletox[v][3000], c.column3000);
			const int32_t rows = 16 * c.height;
			EXPECT_EQ(yslopetab[v][0], c.slopetop);
			EXPECT_EQ(yslopetab[v][rows / 2], INT32_MAX) << "the horizon row";
			EXPECT_EQ(yslopetab[v][rows / 2 + 1], c.projection) << "one row off the horizon";
			EXPECT_EQ(yslopetab[v][rows - 1], c.slopebottom);
			EXPECT_EQ(g_fovcache[v], std::atoi(c.fov) * FRACUNIT);
		}
		EXPECT_EQ(screenheightarray[0], c.height);
		EXPECT_EQ(screenheightarray[c.width - 1], c.height);
	}
}

TEST_F(ViewSetup, FieldOfViewRules)
{
	Views(kMode320x200, 1, "100");
	EXPECT_EQ(R_FOV(0), 100 * FRACUNIT);
	// The same value again asks for nothing; a new one for a rebuild.
	CV_Set(&cv_fov[1], "100");
	EXPECT_FALSE(setsizeneeded);
	CV_Set(&cv_fov[1], "110");
	EXPECT_TRUE(setsizeneeded);
	R_ExecuteSetViewSize();
	EXPECT_EQ(g_fovcache[1], 110 * FRACUNIT);
	// A view that is not live does not count.
	CV_Set(&cv_fov[3], "70");
	EXPECT_FALSE(setsizeneeded);

	// The title screen and the podium ceremony see 90 degrees whatever the settings.
	G_SetGamestate(GS_TITLESCREEN);
	R_CheckFOV();
	EXPECT_TRUE(setsizeneeded);
	for (gamestate_t state : {GS_TITLESCREEN, GS_CEREMONY})
	{
		G_SetGamestate(state);
		EXPECT_EQ(R_FOV(1), 90 * FRACUNIT);
		R_ExecuteSetViewSize();
		EXPECT_EQ(fovtan[0], 111411) << "90 degrees, 1.7 times wider in two views";
		EXPECT_EQ(g_fovcache[0], 90 * FRACUNIT);
		R_CheckFOV();
		EXPECT_FALSE(setsizeneeded);
	}
	G_SetGamestate(GS_LEVEL);
	R_CheckFOV();
	EXPECT_TRUE(setsizeneeded) << "leaving the title screen";
}

TEST_F(ViewSetup, SplitCountChangesTheViewsAndThePlayersTheyShow)
{
	UseMode(kMode640x400);
	// In a replay the extra views show the other players in slot order.
	demo.playback = 1;
	yrvo::test::UseConsolePlayer(2);
	for (int32_t slot : {2, 5, 9})
		yrvo::test::JoinPlayer(slot);
	yrvo::test::UseSplitScreen(3);
	EXPECT_EQ(r_splitscreen, 3);
	EXPECT_EQ(viewwidth, 320);
	EXPECT_EQ(displayplayers[1], 5);
	EXPECT_EQ(displayplayers[2], 9);
	EXPECT_EQ(displayplayers[3], 2) << "no one left: the console player";

	// Outside replays the views follow the local players; with no game being
	// played nobody joins or leaves, and the console player never leaves.
	demo.playback = 0;
	yrvo::test::UseSplitScreen(1);
	EXPECT_EQ(viewheight, 200);
	for (int32_t slot : {2, 5, 9})
		EXPECT_TRUE(playeringame[slot]) << slot;
	EXPECT_TRUE(yrvo::test::SentNetXCmds().empty());
}

TEST_F(ViewSetup, LightTables)
{
	StartRenderer();
	EXPECT_TRUE(setsizeneeded) << "start-up asks for the view tables";
	struct ZCase
	{
		int32_t light, step, level;
	};
	for (const ZCase c : {ZCase{0, 0, 0}, ZCase{31, 0, 0}, ZCase{0, 127, 31}, ZCase{16, 127, 30}, ZCase{16, 9, 22},
			 ZCase{31, 9, 0}, ZCase{16, 39, 28}})
		EXPECT_EQ(zlight[c.light][c.step], colormaps + c.level * 256) << c.light << " " << c.step;

	// A view half the screen's width steps through light twice as fast.
	struct ScaleCase
	{
		int32_t light, step, full, half;
	};
	const ScaleCase cases[] = {{0, 0, 31, 31}, {0, 47, 31, 15}, {16, 10, 25, 20}, {20, 40, 2, 0}, {31, 5, 0, 0}};
	Views(kMode640x400, 0, "90");
	for (const ScaleCase &c : cases)
		EXPECT_EQ(scalelight[c.light][c.step], colormaps + c.full * 256) << c.light << " " << c.step;
	Views(kMode640x400, 2, "90");
	for (const ScaleCase &c : cases)
		EXPECT_EQ(scalelight[c.light][c.step], colormaps + c.half * 256) << c.light << " " << c.step;
}

TEST_F(ViewSetup, HorizonFollowsPitchInsideTheSlopeTable)
{
	struct Case
	{
		const char *fov;
		binangle_t aim;
		int32_t centery;
		int32_t base; // yslope's entry in yslopetab
	};
	const Case cases[] = {
		{"90", 0, 100, 1500},
		{"90", ANGLE_45, 260, 1340},
		{"90", 0u - ANGLE_45, -60, 1660},
		// A steep pitch at a low field of view puts the horizon far outside the
		// view: the rows stay inside the table.
		{"60", 0x3F000000, 0, 0},
		{"60", 0xC1000000, 0, 3000},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.fov << " " << std::hex << c.aim);
		Views(kMode320x200, 0, c.fov);
		Look(c.aim);
		EXPECT_EQ(yslope - yslopetab[0], c.base);
		if (c.centery)
		{
			EXPECT_EQ(centery, c.centery);
			EXPECT_EQ(yslope[centery], INT32_MAX) << "the horizon row reads the horizon entry";
		}
		else
			EXPECT_TRUE(centery > 8 * viewheight || centery < -7 * viewheight) << centery;
		EXPECT_LE(c.base + viewheight, 16 * viewheight) << "the last row inside the view's table";
	}
}

TEST_F(ViewSetup, RowTablesOfEachSplitLayout)
{
	struct Case
	{
		int32_t mode;
		uint8_t splits;
		// Offsets of row 3 of views 1 to 4 in screen 0.
		std::ptrdiff_t rows[4];
	};
	const Case cases[] = {
		{kMode320x200, 0, {3 * 320, 3 * 320 + 320, 203 * 320, 203 * 320 + 320}},
		// Stacked: views 2 and 3 share the lower half.
		{kMode320x200, 1, {3 * 320, 103 * 320, 103 * 320, 103 * 320 + 320}},
		{kMode640x400, 2, {3 * 640, 3 * 640 + 320, 203 * 640, 203 * 640 + 320}},
		{kMode640x400, 3, {3 * 640, 3 * 640 + 320, 203 * 640, 203 * 640 + 320}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.splits));
		Views(c.mode, c.splits, "90");
		EXPECT_EQ(ylookup[3] - screens[0], c.rows[0]);
		EXPECT_EQ(ylookup1[3] - screens[0], c.rows[0]);
		EXPECT_EQ(ylookup2[3] - screens[0], c.rows[1]);
		EXPECT_EQ(ylookup3[3] - screens[0], c.rows[2]);
		EXPECT_EQ(ylookup4[3] - screens[0], c.rows[3]);
		EXPECT_EQ(ylookup1[viewheight - 1] - screens[0], (viewheight - 1) * vid.width);
		EXPECT_EQ(columnofs[viewwidth - 1], viewwidth - 1);
		EXPECT_EQ(viewwindowx, 0);
		EXPECT_EQ(viewwindowy, 0);
	}
}

// The frame points the drawers at each view in turn: row table, window place
// and top-left pixel, and goes back to the first view after the last.
TEST_F(ViewSetup, EachViewWindowSitsAtItsPlace)
{
	struct Case
	{
		int32_t mode;
		uint8_t splits;
		int32_t place[4][2]; // window x and y of views 1 to 4
	};
	const Case cases[] = {
		{kMode320x200, 0, {{0, 0}}},
		{kMode320x200, 1, {{0, 0}, {0, 100}}},
		{kMode640x400, 2, {{0, 0}, {320, 0}, {0, 200}}},
		{kMode640x400, 3, {{0, 0}, {320, 0}, {0, 200}, {320, 200}}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.splits));
		Views(c.mode, c.splits, "90");
		for (uint8_t view = 0; view <= c.splits; view++)
		{
			SCOPED_TRACE(int(view));
			D_SetViewWindow(view);
			EXPECT_EQ(viewssnum, view);
			EXPECT_EQ(viewwindowx, c.place[view][0]);
			EXPECT_EQ(viewwindowy, c.place[view][1]);
			EXPECT_EQ(topleft - screens[0], c.place[view][1] * vid.width + c.place[view][0]);
			EXPECT_EQ(ylookup[0], topleft) << "the view's first row starts at its top-left pixel";
			EXPECT_EQ(ylookup[viewheight - 1] - topleft, (viewheight - 1) * vid.width);
		}
		D_SetViewWindow(0);
		EXPECT_TRUE(std::equal(ylookup, ylookup + viewheight, ylookup1));
		EXPECT_EQ(topleft, screens[0]);
	}
}

TEST_F(ViewSetup, ViewBufferIsLimitedToTheLargestView)
{
	UseMode(kMode320x200);
	R_InitViewBuffer(2560, 0);
	EXPECT_EQ(columnofs[1919], 1919);
	EXPECT_EQ(columnofs[1920], 0) << "only 1920 columns";
	EXPECT_EQ(ylookup[0], nullptr) << "no rows for a height of 0";
}

TEST_F(ViewSetup, BorderPicturesInTheirOrder)
{
	const char *names[] = {"brdr_t", "brdr_b", "brdr_l", "brdr_r", "brdr_tl", "brdr_tr", "brdr_bl", "brdr_br"};
	std::vector<std::pair<std::string, yrvo::fixtures::Bytes>> lumps;
	for (const char *name : names)
		lumps.emplace_back(name, yrvo::fixtures::Bytes{1, 2, 3});
	AddLumps(lumps);
	R_InitViewBorder();
	for (int32_t slot = 0; slot < 8; slot++)
		EXPECT_EQ(viewborderlump[slot], W_CheckNumForName(names[slot])) << names[slot];
	EXPECT_EQ(viewborderlump[BRDR_TR], W_CheckNumForName("brdr_tr"));
	EXPECT_EQ(viewborderlump[BRDR_BL], W_CheckNumForName("brdr_bl"));
}

TEST_F(ViewSetup, AMissingBorderPictureIsFatal)
{
	AddLumps({{"brdr_t", {1}}, {"brdr_b", {1}}, {"brdr_l", {1}}, {"brdr_r", {1}}, {"brdr_tl", {1}}, {"brdr_bl", {1}},
		{"brdr_tr", {1}}});
	EXPECT_DEATH(R_InitViewBorder(), "W_GetNumForName: brdr_br not found!");
}

TEST_F(ViewSetup, VideoEraseCopiesFromTheBackgroundScreen)
{
	UseMode(kMode320x200);
	const std::size_t size = vid.pitch * vid.height;
	std::memset(screens[0], 0, size);
	for (std::size_t i = 0; i < size; i++)
		screens[1][i] = static_cast<uint8_t>(i % 251 + 1);
	R_VideoErase(1000, 50);
	EXPECT_EQ(screens[0][999], 0);
	EXPECT_EQ(screens[0][1000], screens[1][1000]);
	EXPECT_EQ(screens[0][1049], screens[1][1049]);
	EXPECT_EQ(screens[0][1050], 0);
	// Never past the end of the screen.
	R_VideoErase(size - 10, 100);
	EXPECT_EQ(screens[0][size - 1], screens[1][size - 1]);
	// Screen 1 follows screen 0 in memory: an erase past the end must not reach it.
	const std::vector<uint8_t> next(screens[1], screens[1] + 16);
	R_VideoErase(size, 10);
	R_VideoErase(size - 4, 10);
	EXPECT_EQ(std::vector<uint8_t>(screens[1], screens[1] + 16), next);
}

// ---------------------------------------------------------------- view roll

class ViewRoll : public ViewSetup
{
protected:
	// Rolls view v by a fine angle and brings its record up to date.
	static const viewmorph_t &Roll(int32_t view, uint32_t fine)
	{
		viewroll = fine << ANGLETOFINESHIFT;
		R_CheckViewMorph(view);
		return viewmorph[view];
	}

	// Every remap entry reads inside the view's w x h rectangle of a screen W wide.
	static void ExpectInsideTheView(const viewmorph_t &morph, int32_t w, int32_t h)
	{
		ASSERT_EQ(morph.remapsize, w * h);
		for (int32_t p = 0; p < w * h; p++)
		{
			const int32_t x = morph.remap[p] % vid.width, y = morph.remap[p] / vid.width;
			ASSERT_TRUE(morph.remap[p] >= 0 && x < w && y < h) << "pixel " << p << " reads " << x << "," << y;
		}
	}
};

TEST_F(ViewRoll, RollRoundsToFourFineAnglesAndZooms)
{
	Views(kMode1920x1080, 0, "90");
	struct Case
	{
		uint32_t fine, rollfine;
		bool active;
		fixed16_t zoom;
	};
	const Case cases[] = {
		{1, 0, false, FRACUNIT}, {2, 4, true, 65536 | 0x3FFF},
		{2048, 2048, true, 131071},                             // 90 degrees on 16:9: z = 116508
		{2049, 2048, true, 131071}, {8190, 0, false, FRACUNIT}, // a whole turn
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.fine);
		const viewmorph_t &morph = Roll(0, c.fine);
		EXPECT_EQ(morph.rollfine, c.rollfine);
		EXPECT_EQ(morph.active, c.active);
		EXPECT_EQ(morph.zoom, c.zoom);
	}
}

TEST_F(ViewRoll, ZoomWidensTheViewAndOnlyAChangeAsksForARebuild)
{
	Views(kMode1920x1080, 0, "90");
	Roll(0, 2048);
	EXPECT_TRUE(setsizeneeded);
	R_ExecuteSetViewSize();
	EXPECT_EQ(fovtan[0], 131071) << "the tangent times the zoom";
	// The same rounded roll: nothing is rebuilt.
	viewmorph[0].remap[0] = -7;
	Roll(0, 2049);
	EXPECT_FALSE(setsizeneeded);
	EXPECT_EQ(viewmorph[0].remap[0], -7);
	// Another size with the same roll rebuilds the table.
	Views(kMode1920x1200, 0, "90");
	Roll(0, 2049);
	EXPECT_EQ(viewmorph[0].remapsize, 1920 * 1200);
	EXPECT_NE(viewmorph[0].remap[0], -7);
	// Back upright: off, and the zoom back to 1.0 with a rebuild.
	R_ExecuteSetViewSize();
	Roll(0, 0);
	EXPECT_FALSE(viewmorph[0].active);
	EXPECT_EQ(viewmorph[0].zoom, FRACUNIT);
	EXPECT_TRUE(setsizeneeded);
	R_ExecuteSetViewSize();
	Roll(0, 1);
	EXPECT_FALSE(setsizeneeded) << "already upright at 1.0";
}

TEST_F(ViewRoll, RemapStaysInsideTheViewAndMirrorsItsHalves)
{
	struct Case
	{
		int32_t mode;
		uint8_t splits;
		int32_t view, w, h;
	};
	const Case cases[] = {
		{kMode320x200, 0, 0, 320, 200},
		{kMode320x200, 1, 1, 320, 100},
		{kMode640x400, 3, 3, 320, 200},
		{kMode800x600, 2, 2, 400, 300},
	};
	for (const Case &c : cases)
		for (uint32_t fine : {4u, 300u, 1024u, 2048u, 3000u, 4096u, 5000u, 8188u})
		{
			SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.splits) << " roll " << fine);
			Views(c.mode, c.splits, "90");
			const viewmorph_t &morph = Roll(c.view, fine);
			ExpectInsideTheView(morph, c.w, c.h);
			// The lower half is the point reflection of the upper half.
			const int32_t E = (c.h - 1) * vid.width + (c.w - 1);
			for (int32_t p = 0; p < c.w * (c.h / 2); p += 97)
				ASSERT_EQ(morph.remap[c.w * c.h - 1 - p], E - morph.remap[p]) << p;
			EXPECT_GE(morph.clipx, 0);
			EXPECT_LT(morph.clipx, c.w / 2);
			EXPECT_LE(morph.topclip[c.w / 2], morph.bottomclip[c.w / 2]);
		}
}

TEST_F(ViewRoll, OddHeightMiddleRowStaysInside)
{
	// Two views of 1680 x 1050 are 525 rows high: the middle row lies in
	// neither half and is remapped like the upper rows.
	constexpr int32_t kMode1680x1050 = 2;
	Views(kMode1680x1050, 1, "90");
	ASSERT_EQ(viewheight, 525);
	const viewmorph_t &morph = Roll(1, 1000);
	ExpectInsideTheView(morph, 1680, 525);
	const int32_t middle = 262 * 1680;
	EXPECT_GT(morph.remap[middle + 840], 200 * 1680) << "near the centre, not left at zero";
}

TEST_F(ViewRoll, ApplyRotatesOnlyTheViewsRectangle)
{
	struct Case
	{
		int32_t mode;
		uint8_t splits;
		int32_t view, x, y, w, h; // the view's rectangle
	};
	const Case cases[] = {
		{kMode320x200, 0, 0, 0, 0, 320, 200},
		{kMode320x200, 1, 1, 0, 100, 320, 100},
		{kMode640x400, 3, 3, 320, 200, 320, 200},
		{kMode640x400, 2, 1, 320, 0, 320, 200},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.splits) << " view " << c.view);
		Views(c.mode, c.splits, "90");
		const viewmorph_t &morph = Roll(c.view, 700);
		const int32_t W = vid.width;
		std::vector<uint8_t> before(screens[0], screens[0] + W * vid.height);
		for (std::size_t i = 0; i < before.size(); i++)
			before[i] = static_cast<uint8_t>((i * 7 + i / W) % 253);
		std::copy(before.begin(), before.end(), screens[0]);
		R_ApplyViewMorph(c.view);
		for (int32_t y = 0; y < vid.height; y++)
			for (int32_t x = 0; x < W; x++)
			{
				const int32_t vx = x - c.x, vy = y - c.y;
				const bool inside = vx >= 0 && vx < c.w && vy >= 0 && vy < c.h;
				const uint8_t expected = inside ? before[(c.y * W + c.x) + morph.remap[vy * c.w + vx]]
												: before[y * W + x];
				ASSERT_EQ(screens[0][y * W + x], expected) << x << "," << y;
			}
	}
}

} // namespace

// The view rolls with the player; the tilt only while racing, with tilting on,
// and not under the free replay camera.
TEST_F(ViewRoll, AViewRollsWithItsPlayer)
{
	constexpr binangle_t kTilt = ANGLE_45 / 45;
	player_t &player = players[0];
	player.viewrollangle = ANGLE_11hh;
	player.tilt = kTilt;
	EXPECT_EQ(R_ViewRollAngle(&player, 0), 0u) << "outside a level";
	G_SetGamestate(GS_LEVEL);
	EXPECT_EQ(R_ViewRollAngle(&player, 0), ANGLE_11hh + kTilt);
	P_ToggleDemoCamera(1);
	EXPECT_EQ(R_ViewRollAngle(&player, 1), ANGLE_11hh) << "the free replay camera";
	EXPECT_EQ(R_ViewRollAngle(&player, 0), ANGLE_11hh + kTilt) << "another view";
	CV_Set(&cv_tilting, "Off");
	EXPECT_EQ(R_ViewRollAngle(&player, 0), ANGLE_11hh);
	CV_Set(&cv_tilting, cv_tilting.defaultvalue);
	player.spectator = true;
	EXPECT_EQ(R_ViewRollAngle(&player, 0), ANGLE_11hh) << "a spectator";
}

} // namespace unity_render_view_setup_test
