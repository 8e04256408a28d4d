// Visplanes: merging and splitting of plane records, span making against a
// plain per-row reference, and plane drawing that gives the same screen on
// the worker pool as on one thread and writes nothing outside its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/thread_pool.h"
#include "fixtures/archive_builder.h"
#include "game/d_main.h"
#include "render/r_bbox.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "render/reference_image.h"
#include "fixtures/picture_builder.h"
#include "screen/v_video.h"
#include "screen/screen_test_util.h"
#include "support/render_debug_util.h"
#include "world/p_slopes.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_render_planes_test
{

namespace
{

constexpr int32_t kMode320x200 = 17;

class Visplanes : public ScreenTest
{
protected:
	// "debugfinishline", a cheat.
	static void FinishLines(bool on)
	{
		CV_StealthSet(&cv_cheats, "On");
		CV_Set(&cv_debugfinishline, on ? "On" : "Off");
		CV_StealthSet(&cv_cheats, "Off");
	}
	Visplanes()
	{
		// The span test further down counts on this mode's 200 rows, with 199 as the last, so a
		// different mode would need those numbers changed too.
		UseMode(kMode320x200);
		R_ClearPlanes();
	}

	// Only the height, light, 3D floor, polyobject and damage type can differ between calls. The
	// other arguments are fixed, so whether two calls share a record depends on these five alone.
	static visplane_t *Floor(fixed16_t height, int32_t light = 160, ffloor_t *fof = nullptr, polyobj_t *po = nullptr,
		int32_t damage = 0)
	{
		return R_FindPlane(height, 1, light, 0, 0, 0, nullptr, fof, po, nullptr, false, false, false, nullptr, damage);
	}
	// Writes the rows directly and leaves minx and maxx alone, so the plane's range has to be set
	// through R_CheckPlane or R_ExpandPlane beforehand.
	static void Mark(visplane_t *plane, int32_t first, int32_t last)
	{
		for (int32_t x = first; x <= last; x++)
		{
			plane->top[x] = 10;
			plane->bottom[x] = 20;
		}
	}
};

TEST_F(Visplanes, EqualPlanesShareARecordUnlessTheViewOrTheirKindKeepsThemApart)
{
	visplane_t *first = Floor(0);
	EXPECT_EQ(Floor(0), first);
	EXPECT_NE(Floor(8 * FRACUNIT), first);
	EXPECT_NE(Floor(0, 144), first);
	// The empty range is stored inverted, with minx past the last column and maxx before the
	// first, so minx > maxx tells an empty record from a used one.
	EXPECT_EQ(first->minx, vid.width) << "a new record covers no column";
	EXPECT_EQ(first->maxx, -1);

	ffloor_t fof{};
	visplane_t *a = Floor(0, 160, &fof), *b = Floor(0, 160, &fof);
	EXPECT_NE(a, b) << "3D-floor planes are never merged";
	// New 3D-floor records go to the head of their own chain, so the later b comes first and leads
	// on to a.
	EXPECT_EQ(visplanes[FFLOOR_PLANE_CHAIN], b);
	EXPECT_EQ(b->next, a);

	// Damage types part planes only while finish-line debugging is on.
	EXPECT_EQ(Floor(0, 160, nullptr, nullptr, SD_DEATHPIT), first);
	// The same call gave back the first record a moment ago; with the setting on, the damage type
	// becomes part of the comparison.
	FinishLines(true);
	visplane_t *pit = Floor(0, 160, nullptr, nullptr, SD_DEATHPIT);
	EXPECT_NE(pit, first);
	EXPECT_EQ(R_PlaneIsHighlighted(pit), 35);
	FinishLines(false);

	// A portal pass looks from elsewhere.
	R_SetViewContext(0);
	// Both the old and the new view are moved, and R_InterpolateView then makes the position
	// current. Without that call the planes would still be compared from the old viewpoint.
	oldview->x = newview->x = FRACUNIT;
	R_InterpolateView(FRACUNIT);
	EXPECT_NE(Floor(0), first);
	oldview->x = newview->x = 0;
	R_InterpolateView(FRACUNIT);
}

TEST_F(Visplanes, SkyFFloorPlanesLoseHeightAndLight)
{
	ffloor_t fof{};
	visplane_t *sky = R_FindPlane(64 * FRACUNIT, skyflatnum, 200, 0, 0, 0, nullptr, &fof, nullptr, nullptr, false,
		false, false, nullptr, 0);
	// The call passed height 64 and light 200, and the record must keep neither.
	EXPECT_EQ(sky->height, 0);
	EXPECT_EQ(sky->lightlevel, 0);
}

TEST_F(Visplanes, CheckPlaneSplitsTakenColumnsAndGrowsOverFreeOnes)
{
	struct Case
	{
		int32_t start, stop;
		bool split;
		int32_t minx, maxx;
	};
	// Columns 10 to 20 are already marked in each case. A request for 15-30 meets taken columns
	// and gets a new record covering just 15-30, while 21-30 is free, so the same record grows to
	// 10-30. The last case checks that a single shared column, 20, is enough to split.
	const Case cases[] = {
		{15, 30, true, 15, 30},
		{21, 30, false, 10, 30},
		{0, 9, false, 0, 20},
		{20, 20, true, 20, 20},
	};
	for (const Case &c : cases)
	{
		// Starts each case with a fresh plane; otherwise a range grown by the case before would
		// decide the result.
		R_ClearPlanes();
		visplane_t *plane = R_CheckPlane(Floor(0), 10, 20);
		Mark(plane, 10, 20);
		visplane_t *got = R_CheckPlane(plane, c.start, c.stop);
		EXPECT_EQ(got != plane, c.split) << c.start << "-" << c.stop;
		EXPECT_EQ(got->minx, c.minx) << c.start << "-" << c.stop;
		EXPECT_EQ(got->maxx, c.maxx) << c.start << "-" << c.stop;
		if (c.split)
		{
			EXPECT_EQ(got->height, plane->height);
			// The original has top 10 in this column. Had the copy taken that over, it would draw
			// rows nobody marked for it.
			EXPECT_EQ(got->top[c.start], PLANE_UNCOVERED_TOP) << "the copy starts uncovered";
		}
	}
}

TEST_F(Visplanes, ExpandLeavesPolyobjectPlanesAndBoundsReadTheCoveredRows)
{
	polyobj_t po{};
	visplane_t *poly = Floor(0, 160, nullptr, &po);
	R_ExpandPlane(poly, 5, 50);
	// The range is still the inverted, empty one of a new record, so the call for 5 to 50 had no
	// effect.
	EXPECT_GT(poly->minx, poly->maxx);

	visplane_t *plane = R_CheckPlane(Floor(0), 3, 6);
	R_ExpandPlane(plane, 1, 8);
	EXPECT_EQ(plane->minx, 1);
	EXPECT_EQ(plane->maxx, 8);
	// Columns 1, 2, 7 and 8 are in the plane's range but stay unmarked, and they must not disturb
	// the bounds. The smallest top is then 2, from column 4, and the largest bottom 30, from
	// column 5.
	Mark(plane, 3, 6);
	plane->top[4] = 2;
	plane->bottom[5] = 30;
	R_PlaneBounds(plane);
	EXPECT_EQ(plane->high, 2);
	EXPECT_EQ(plane->low, 30);
}

TEST_F(Visplanes, ClearingRecyclesRecordsFirstInFirstOut)
{
	visplane_t *a = Floor(0), *b = Floor(FRACUNIT), *c = Floor(2 * FRACUNIT);
	R_ClearPlanes();
	std::set<visplane_t *> reused;
	for (int i = 0; i < 3; i++)
		reused.insert(Floor((10 + i) * FRACUNIT));
	EXPECT_EQ(reused, (std::set<visplane_t *>{a, b, c})) << "no new record while recycled ones wait";
	EXPECT_NE(Floor(20 * FRACUNIT), nullptr);
	// Three records before the clear, three reused and one more make 7: reused records count like
	// new ones, and clearing does not reset the counter.
	EXPECT_EQ(g_renderstats.visplanes, 7);
}

// ---------------------------------------------------------------- span making

std::vector<std::tuple<int32_t, int32_t, int32_t>> mapped_rows;

// Takes the place of the function that would draw a row. It notes the row and its first and last
// column in mapped_rows, which the test empties before it makes any spans.
void RecordRow(drawspandata_t *, spanfunc_t, int32_t y, int32_t x1, int32_t x2, int32_t)
{
	mapped_rows.emplace_back(y, x1, x2);
}

TEST_F(Visplanes, MakeSpansGivesEveryRowItsRunsOfCoveredColumns)
{
	visplane_t *plane = R_CheckPlane(Floor(0), 0, 39);
	// A fixed seed gives the same columns on every run, so a failure can be repeated. The
	// generator relies on unsigned wrap-around and uses the upper bits, since the low bits of such
	// a generator repeat after a short cycle.
	uint32_t seed = 7;
	const auto next = [&seed](uint32_t range) {
		seed = seed * 1103515245u + 12345u;
		return static_cast<int32_t>((seed >> 16) % range);
	};
	for (int32_t x = 0; x < 40; x++)
	{
		if (next(6) == 0)
			continue; // an uncovered column
		// The top is 0 to 59 and the bottom at most 59 rows further down, so no column reaches
		// beyond row 118. Neighbouring columns overlap in part, which makes spans begin and end in
		// many places.
		const int32_t top = next(60), bottom = top + next(60);
		plane->top[x] = static_cast<uint16_t>(top);
		plane->bottom[x] = static_cast<uint16_t>(std::min(bottom, 199));
	}
	plane->top[17] = PLANE_UNCOVERED_TOP; // taken as the last screen row
	plane->bottom[17] = 0;

	std::set<std::tuple<int32_t, int32_t, int32_t>> expected;
	for (int32_t y = 0; y < 200; y++)
		for (int32_t x = 0; x < 40;)
		{
			// The slow but plain reference: it tests one pixel at a time and joins neighbours into
			// runs. The check c < 40 comes first, so a run touching the right edge ends there
			// without reading a column past the plane.
			const auto covers = [&](int32_t c) { return c < 40 && plane->top[c] <= y && y <= plane->bottom[c]; };
			if (!covers(x))
			{
				x++;
				continue;
			}
			const int32_t first = x;
			while (covers(x))
				x++;
			expected.emplace(y, first, x - 1);
		}

	mapped_rows.clear();
	drawspandata_t ds{};
	// R_MakeSpans compares each column with the one before it, so the loop also reads columns -1
	// and 40. Marked uncovered, the left one leaves no span open at the start and the right one
	// closes whatever is still open at the end.
	plane->top[-1] = plane->top[40] = PLANE_UNCOVERED_TOP;
	plane->bottom[-1] = plane->bottom[40] = 0;
	// An uncovered top lies beyond the screen and is clamped to 199. Together with a bottom of 0
	// the column still has its top below its bottom and so covers no row.
	const auto row = [](uint16_t v) { return v >= 200 ? 199 : static_cast<int32_t>(v); };
	// 41 steps for 40 columns: step 40 opens nothing and only ends the spans that reach column 39.
	for (int32_t x = 0; x <= 40; x++)
		R_MakeSpans(RecordRow, nullptr, &ds, x, row(plane->top[x - 1]), row(plane->bottom[x - 1]), row(plane->top[x]),
			row(plane->bottom[x]), false);
	const std::set<std::tuple<int32_t, int32_t, int32_t>> got(mapped_rows.begin(), mapped_rows.end());
	EXPECT_EQ(got, expected);
	// The set comparison would not notice a span reported twice, so the raw count is compared as
	// well.
	EXPECT_EQ(mapped_rows.size(), expected.size()) << "each span once";
}

// ---------------------------------------------------------------- drawing

// A sky of 256 x 128: vertical bands of indices, a lighter row every 16.
yrvo::fixtures::Bytes SkyPicture()
{
	yrvo::fixtures::IndexedPicture picture{256, 128, 0, 0, {}};
	picture.pixels.resize(256 * 128);
	// Each band is 32 columns wide and the indices run from 160 to 167. Rows 0, 16, 32 and so on
	// up to 112 hold index 4 instead.
	for (int32_t y = 0; y < 128; y++)
		for (int32_t x = 0; x < 256; x++)
			picture.at(x, y) = static_cast<int16_t>(y % 16 == 0 ? 4 : 160 + x / 32);
	return yrvo::fixtures::PatchLump(picture);
}

class PlaneDrawing : public Visplanes
{
protected:
	PlaneDrawing()
	{
		EXPECT_TRUE(LoadBaseArchive("bios"));
		EXPECT_TRUE(LoadBaseArchive("gfx"));
		std::vector<uint8_t> flat(64 * 64);
		// Multiplication binds before the exclusive or, so the row times 3 is mixed into the
		// column: i = 65 is column 1 of row 1 and gives 1 ^ 3 = 2. The pattern differs along both
		// axes, so a turned or shifted flat shows.
		for (std::size_t i = 0; i < flat.size(); i++)
			flat[i] = static_cast<uint8_t>((i % 64) ^ (i / 64) * 3);
		yrvo::fixtures::WadBuilder wad;
		std::vector<uint8_t> smelly(32 * 32);
		// The cast keeps the low byte: i = 37 gives 259, stored as 3.
		for (std::size_t i = 0; i < smelly.size(); i++)
			smelly[i] = static_cast<uint8_t>(i * 7);
		// Stripes of two indices for see-through planes over the others.
		yrvo::fixtures::Bytes stripes(64 * 64);
		// i / 64 is the row, so the stripes run across the flat, four rows of 200 and then four of
		// 40.
		for (std::size_t i = 0; i < stripes.size(); i++)
			stripes[i] = static_cast<uint8_t>((i / 64) % 8 < 4 ? 200 : 40);
		// The lumps between the F_ markers are found as flats and the one between the TX_ markers
		// as a texture, so a lump moved past its marker would no longer be found by its kind.
		wad.Marker("F_START")
			.Lump("TESTFLAT", yrvo::fixtures::Bytes(flat.begin(), flat.end()))
			.Lump("AASMELLY", yrvo::fixtures::Bytes(smelly.begin(), smelly.end()))
			.Lump("STRIPES", stripes)
			.Marker("F_END")
			.Marker("TX_START")
			.Lump("SKYTEX", SkyPicture())
			.Marker("TX_END");
		EXPECT_NE(AddArchive("flats.wad", wad.Build()), INT16_MAX);
		yrvo::test::Captured([] {
			R_InitTextureData();
			R_Init();
		});
		// The settings keep what earlier tests chose: the default field of view.
		for (consvar_t &fov : cv_fov)
			CV_Set(&fov, fov.defaultvalue);
		R_ExecuteSetViewSize();
		R_SetViewContext(0);
		*oldview = *newview = viewstate_t{};
		R_InterpolateView(FRACUNIT);
		D_SetViewWindow(0);
		SCR_SetDrawFuncs();
		// The level's first flat is its sky until a level says otherwise.
		EXPECT_EQ(static_cast<int32_t>(P_AddLevelFlatRuntime("F_SKY1")), skyflatnum);
		// Added after the sky flat, so this number differs from skyflatnum and planes using it are
		// drawn as ordinary flats.
		flatnum_ = static_cast<int32_t>(P_AddLevelFlatRuntime("TESTFLAT"));
	}
	// A test that stops at a failed ASSERT may leave the pool running, so it is shut down here,
	// before the base fixture takes its own parts away. The setting goes back to On for the tests
	// that follow.
	void TearDown() override
	{
		I_ThreadPoolShutdown();
		CV_Set(&cv_parallelsoftware, "On");
		Visplanes::TearDown();
	}

	// A floor below the horizon and a rotated, offset ceiling above it, each
	// with ragged edges, and a sloped-looking mix of light levels.
	void FillView()
	{
		R_ClearPlanes();
		visplane_t *floor = R_CheckPlane(R_FindPlane(-40 * FRACUNIT, flatnum_, 200, 5 * FRACUNIT, 0, 0, nullptr,
											 nullptr, nullptr, nullptr, false, false, false, nullptr, 0),
			0, viewwidth - 1);
		visplane_t *ceiling = R_CheckPlane(R_FindPlane(90 * FRACUNIT, flatnum_, 96, 0, 3 * FRACUNIT, ANGLE_45, nullptr,
											   nullptr, nullptr, nullptr, false, false, true, nullptr, 0),
			10, viewwidth - 11);
		// The record spans the whole view, but only the outermost ten columns on each side get
		// rows. The columns between stay uncovered and must draw nothing.
		visplane_t *sky = R_CheckPlane(R_FindPlane(90 * FRACUNIT, skyflatnum, 96, 0, 0, 0, nullptr, nullptr, nullptr,
										   nullptr, false, false, true, nullptr, 0),
			0, viewwidth - 1);
		for (int32_t x = 0; x < viewwidth; x++)
		{
			if (SkyColumn(x))
			{
				sky->top[x] = 0;
				sky->bottom[x] = static_cast<uint16_t>(20 + x % 3);
			}
			// The floor starts 2 to 14 rows below centery and the ceiling ends 4 to 14 rows above
			// it, so a gap remains between them. The ceiling and the sky use different columns. No
			// pixel belongs to two planes, so the order of drawing cannot change the picture.
			floor->top[x] = static_cast<uint16_t>(centery + 2 + (x * 7) % 13);
			floor->bottom[x] = static_cast<uint16_t>(viewheight - 1 - (x % 5 == 0 ? 3 : 0));
			if (x >= 10 && x < viewwidth - 10)
			{
				ceiling->top[x] = static_cast<uint16_t>((x * 3) % 9);
				ceiling->bottom[x] = static_cast<uint16_t>(centery - 4 - (x * 5) % 11);
			}
		}
	}

	// Shared by FillView and the test that checks untouched pixels, so both agree on where the sky
	// is.
	static bool SkyColumn(int32_t x) { return x < 10 || x >= viewwidth - 10; }

	// The screen after drawing the filled view, waiting for the pool's tasks.
	std::vector<uint8_t> Draw()
	{
		// Each screen gets its own fill value, so a test can tell untouched pixels apart and see
		// which of the two was written.
		std::fill_n(screens[0], vid.width * vid.height, 0xEE);
		std::fill_n(screens[1], vid.width * vid.height, 0xDD);
		FillView();
		if (yrvo::g_main_threadpool)
			yrvo::g_main_threadpool->begin_sema();
		R_DrawPlanes();
		if (yrvo::g_main_threadpool)
		{
			// The semaphore opened before R_DrawPlanes covers the tasks queued since then. Waiting
			// on it is what makes the copy below complete; without it the workers could still be
			// drawing while the screen is read.
			const yrvo::ThreadPool::Sema sema = yrvo::g_main_threadpool->end_sema();
			yrvo::g_main_threadpool->notify_sema(sema);
			yrvo::g_main_threadpool->wait_sema(sema);
		}
		// Copies both screens in one go, which relies on screens[1] following directly after
		// screens[0]. In the result, screen 1 begins at offset vid.width * vid.height.
		return {screens[0], screens[0] + 2 * vid.width * vid.height};
	}

	int32_t flatnum_ = 0;
};

TEST_F(PlaneDrawing, SameScreenOnThePoolOnOneThreadAndInImmediateMode)
{
	CV_Set(&cv_parallelsoftware, "Off");
	const std::vector<uint8_t> alone = Draw();

	CV_Set(&cv_parallelsoftware, "On");
	// The command line has to be set before I_ThreadPoolInit, as it decides which kind of pool is
	// made: no arguments here, and -singlethreaded below for one that runs its tasks at once.
	CommandLine({});
	I_ThreadPoolInit();
	ASSERT_TRUE(yrvo::g_main_threadpool);
	for (int pass = 0; pass < 3; pass++)
		EXPECT_EQ(Draw(), alone) << "pass " << pass;
	I_ThreadPoolShutdown();

	CommandLine({"-singlethreaded"});
	I_ThreadPoolInit();
	ASSERT_TRUE(yrvo::g_main_threadpool->immediate());
	EXPECT_EQ(Draw(), alone);
}

TEST_F(PlaneDrawing, PlanesWriteOnlyTheirOwnRowsOfScreenZero)
{
	CV_Set(&cv_parallelsoftware, "Off");
	const std::vector<uint8_t> screen = Draw();
	const std::size_t width = vid.width;
	for (int32_t y = 0; y < vid.height; y++)
		for (int32_t x = 0; x < vid.width; x++)
		{
			// These three conditions repeat the row formulas of FillView and have to change along
			// with them.
			const bool floor = y >= centery + 2 + (x * 7) % 13 && y <= viewheight - 1 - (x % 5 == 0 ? 3 : 0);
			const bool ceiling = x >= 10 && x < viewwidth - 10 && y >= (x * 3) % 9 && y <= centery - 4 - (x * 5) % 11;
			const bool sky = SkyColumn(x) && y <= 20 + x % 3;
			const uint8_t pixel = screen[y * width + x];
			if (!floor && !ceiling && !sky)
			{
				ASSERT_EQ(pixel, 0xEE) << x << "," << y;
			}
		}
	EXPECT_TRUE(std::all_of(screen.begin() + vid.width * vid.height, screen.end(), [](uint8_t b) { return b == 0xDD; }))
		<< "screen 1 is only written for water";
}

// One plane over a block of rows, drawn on one thread; the screen afterwards.
std::vector<uint8_t> DrawBlock(int32_t flatnum, int32_t damagetype)
{
	CV_Set(&cv_parallelsoftware, "Off");
	std::fill_n(screens[0], vid.width * vid.height, 0xEE);
	R_ClearPlanes();
	// Covers columns 0 to 10 and rows centery + 10 to centery + 20, a block of 11 by 11 pixels
	// that the colour test counts.
	visplane_t *plane = R_CheckPlane(R_FindPlane(0, flatnum, 160, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, false,
										 false, false, nullptr, damagetype),
		0, 10);
	for (int32_t x = 0; x <= 10; x++)
	{
		plane->top[x] = static_cast<uint16_t>(centery + 10);
		plane->bottom[x] = static_cast<uint16_t>(centery + 20);
	}
	// A record that never had a column marked draws nothing.
	R_FindPlane(0, flatnum, 100, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, false, false, false, nullptr, 0);
	R_DrawPlanes();
	return {screens[0], screens[0] + vid.width * vid.height};
}

TEST_F(PlaneDrawing, AFlatNumberOutsideTheLevelsFlatsDrawsThePlaceholder)
{
	const auto placeholder = static_cast<int32_t>(P_AddLevelFlatRuntime("AASMELLY"));
	const std::vector<uint8_t> expected = DrawBlock(placeholder, 0);
	// Makes sure the placeholder drew something; otherwise the comparisons below would also hold
	// between empty screens.
	EXPECT_NE(std::count(expected.begin(), expected.end(), 0xEE), vid.width * vid.height);
	EXPECT_EQ(DrawBlock(9999, 0), expected);
	EXPECT_EQ(DrawBlock(-3, 0), expected);
}

TEST_F(PlaneDrawing, DeathPitsAndStumblePlanesAreFilledWithTheirColourWhileFinishLinesAreShown)
{
	FinishLines(true);
	const struct
	{
		int32_t damage;
		int32_t colour;
	} cases[] = {{SD_DEATHPIT, 35}, {SD_INSTAKILL, 35}, {SD_STUMBLE, 72}};
	for (const auto &c : cases)
	{
		const std::vector<uint8_t> screen = DrawBlock(flatnum_, c.damage);
		// Each pixel of the block must have the one colour, looked up through the first colormap,
		// and the count afterwards shows that exactly 121 pixels changed. Together they rule out
		// both holes and stray writes.
		for (int32_t y = centery + 10; y <= centery + 20; y++)
			for (int32_t x = 0; x <= 10; x++)
				ASSERT_EQ(screen[y * vid.width + x], colormaps[c.colour]) << c.damage << " " << x << "," << y;
		EXPECT_EQ(std::count(screen.begin(), screen.end(), 0xEE), vid.width * vid.height - 11 * 11);
	}
	FinishLines(false);
}

TEST_F(PlaneDrawing, HandFilledPlanesMatchTheirReferences)
{
	CV_Set(&cv_parallelsoftware, "Off");
	Draw();
	EXPECT_TRUE(MatchesReference("planes_flat_and_rotated", screens[0], vid.width, vid.height, vid.width));

	// A floor rising to the right, seen from 20 units above its origin.
	pslope_t slope{};
	// The plane passes 20 units below the eye and climbs a quarter unit for each unit to the east:
	// 40 units out it has risen 10, to -10.
	slope.o = {0, 0, -20 * FRACUNIT};
	slope.d = {FRACUNIT, 0};
	slope.zdelta = FRACUNIT / 4;
	std::fill_n(screens[0], vid.width * vid.height, 0xEE);
	R_ClearPlanes();
	visplane_t *floor = R_CheckPlane(R_FindPlane(-20 * FRACUNIT, flatnum_, 180, 0, 0, 0, nullptr, nullptr, nullptr,
										 &slope, false, false, false, nullptr, 0),
		0, viewwidth - 1);
	for (int32_t x = 0; x < viewwidth; x++)
	{
		floor->top[x] = static_cast<uint16_t>(centery + 1 + x / 40);
		floor->bottom[x] = static_cast<uint16_t>(viewheight - 1);
	}
	R_DrawPlanes();
	EXPECT_TRUE(MatchesReference("planes_sloped", screens[0], vid.width, vid.height, vid.width));

	HighlightCategories(DEBUGRENDER_PLANES);
	// Called after the highlighting is switched on, so that the drawing functions are chosen with
	// it in force.
	SCR_SetDrawFuncs();
	Draw();
	EXPECT_TRUE(MatchesReference("planes_highlighted", screens[0], vid.width, vid.height, vid.width));
}

// A see-through 3D-floor plane over columns first..last from row top down to
// the view's bottom, drawn as the masked pass draws it.
void DrawSeeThrough(ffloor_t *fof, int32_t flatnum, bool ripple, int32_t first, int32_t last, int32_t top)
{
	// Does not clear the planes or the screen, so each call blends over what is already there. The
	// plane is drawn directly because R_DrawPlanes passes over planes of 3D floors.
	visplane_t *plane = R_CheckPlane(R_FindPlane(*fof->topheight, flatnum, 200, 0, 0, 0, nullptr, fof, nullptr, nullptr,
										 false, ripple, false, nullptr, 0),
		first, last);
	for (int32_t x = first; x <= last; x++)
	{
		plane->top[x] = static_cast<uint16_t>(top);
		plane->bottom[x] = static_cast<uint16_t>(viewheight - 1);
	}
	// Has to follow the loop, since it reads the plane's highest and lowest row from the marked
	// columns.
	R_PlaneBounds(plane);
	drawspandata_t ds{};
	R_DrawSinglePlane(&ds, plane, false);
}

TEST_F(PlaneDrawing, WaterSeeThroughFloorsAndATexturedSkyMatchTheirReferences)
{
	// The see-through floors blend through these tables, which are worked out from the palette, so
	// the palette is loaded first.
	yrvo::test::Captured([] {
		LoadPalette("PLAYPAL");
		R_InitTranslucencyTables();
	});
	CV_Set(&cv_parallelsoftware, "Off");
	const auto stripes = static_cast<int32_t>(P_AddLevelFlatRuntime("STRIPES"));
	fixed16_t top = -30 * FRACUNIT, bottom = -40 * FRACUNIT;
	// The returned floor points at top and bottom of this test, so it may be copied freely but
	// must not outlive them.
	const auto slab = [&](int32_t alpha) {
		ffloor_t fof{};
		fof.topheight = &top;
		fof.bottomheight = &bottom;
		fof.fofflags = FOF_EXISTS | FOF_RENDERPLANES | FOF_TRANSLUCENT;
		fof.alpha = alpha;
		return fof;
	};

	// Three see-through floors over the filled view, each more opaque.
	const std::vector<uint8_t> under = Draw();
	ffloor_t levels[3] = {slab(64), slab(128), slab(224)};
	for (int32_t k = 0; k < 3; k++)
		DrawSeeThrough(&levels[k], stripes, false, 10 + 100 * k, 100 * k + 90, centery + 20);
	const std::vector<uint8_t> seethrough(screens[0], screens[0] + vid.width * vid.height);
	// The blocks are columns 10-89, 110-189 and 210-289 of the same rows. A set drops duplicates,
	// so a size of 3 means no two are alike.
	std::set<std::vector<uint8_t>> blocks;
	for (int32_t k = 0; k < 3; k++)
	{
		std::vector<uint8_t> block;
		for (int32_t y = centery + 20; y < viewheight; y++)
			block.insert(block.end(), seethrough.begin() + y * vid.width + 10 + 100 * k,
				seethrough.begin() + y * vid.width + 100 * k + 90);
		blocks.insert(block);
	}
	EXPECT_EQ(blocks.size(), 3u) << "each level blends differently";
	EXPECT_TRUE(MatchesReference("planes_see_through_levels", seethrough.data(), vid.width, vid.height, vid.width));

	// Water: a rippling see-through floor copies the rows behind it into
	// screen 1 and draws them displaced, and writes nothing else there.
	Draw();
	ffloor_t water = slab(128);
	water.fofflags |= FOF_RIPPLE;
	DrawSeeThrough(&water, stripes, true, 0, viewwidth - 1, centery + 30);
	const std::vector<uint8_t> wet(screens[0], screens[0] + 2 * vid.width * vid.height);
	EXPECT_TRUE(std::equal(wet.begin(), wet.begin() + (centery + 30) * vid.width, under.begin()))
		<< "nothing above the water changes";
	const std::size_t screen1 = static_cast<std::size_t>(vid.width) * vid.height;
	// The water starts at row centery + 30, so the copy may begin 8 rows higher, at centery + 22.
	// All rows before that must still hold the fill value.
	EXPECT_TRUE(std::all_of(wet.begin() + screen1, wet.begin() + screen1 + (centery + 22) * vid.width, [](uint8_t b) {
		return b == 0xDD;
	})) << "screen 1 holds only the rows behind the water and 8 above them";
	EXPECT_NE(wet[screen1 + static_cast<std::size_t>(centery + 40) * vid.width], 0xDD);
	EXPECT_TRUE(MatchesReference("planes_water", wet.data(), vid.width, vid.height, vid.width));

	// The sky's picture over the whole top of the view.
	P_SetupLevelSky("SKYTEX", true);
	std::fill_n(screens[0], vid.width * vid.height, 0xEE);
	R_ClearPlanes();
	visplane_t *sky = R_CheckPlane(R_FindPlane(90 * FRACUNIT, skyflatnum, 96, 0, 0, 0, nullptr, nullptr, nullptr,
									   nullptr, false, false, true, nullptr, 0),
		0, viewwidth - 1);
	for (int32_t x = 0; x < viewwidth; x++)
	{
		sky->top[x] = static_cast<uint16_t>(x % 7);
		sky->bottom[x] = static_cast<uint16_t>(centery - 1 - x % 11);
	}
	R_DrawPlanes();
	const std::vector<uint8_t> skyscreen(screens[0], screens[0] + vid.width * vid.height);
	for (int32_t y = 0; y < vid.height; y++)
		for (int32_t x = 0; x < vid.width; x++)
		{
			// Compared for equality, so it works both ways: each covered pixel must have changed
			// and each other one must still hold the fill.
			const bool covered = x < viewwidth && y >= x % 7 && y <= centery - 1 - x % 11;
			ASSERT_EQ(skyscreen[static_cast<std::size_t>(y) * vid.width + x] != 0xEE, covered) << x << "," << y;
		}
	EXPECT_TRUE(MatchesReference("planes_textured_sky", skyscreen.data(), vid.width, vid.height, vid.width));
}

TEST_F(PlaneDrawing, HitboxOutlinesStayInTheViewBetweenTheirCorners)
{
	std::fill_n(screens[0], vid.width * vid.height, 0xEE);
	bboxvis_t box{};
	box.worldx = 8 * FRACUNIT;
	box.worldy = 96 * FRACUNIT;
	box.xscale = box.yscale = 16 * FRACUNIT;
	box.thingheight = 48 * FRACUNIT;
	box.toprelz = 20 * FRACUNIT;
	box.color = 200;
	R_DrawThingBoundingBox(&box);
	// Perspective projection by hand: the sideways distance times the projection over the depth,
	// added to the centre. The left corner is at -8 and the right one at 24, both 112 deep, so
	// they land 8/112 and 24/112 of the projection to either side of the centre column.
	const auto column = [](fixed16_t side, fixed16_t depth) {
		return (centerxfrac + FixedMul(side, FixedDiv(projection[0], depth))) / FRACUNIT;
	};
	const int32_t left = column(box.worldx - box.xscale, box.worldy + box.yscale);
	const int32_t right = column(box.worldx + box.yscale, box.worldy + box.xscale);
	int32_t drawn = 0;
	for (int32_t y = 0; y < vid.height; y++)
		for (int32_t x = 0; x < vid.width; x++)
		{
			const uint8_t pixel = screens[0][y * vid.width + x];
			if (pixel == 0xEE)
				continue;
			drawn++;
			ASSERT_EQ(pixel, 200) << x << "," << y;
			ASSERT_GE(x, std::min(left, column(box.worldx, box.worldy))) << y;
			ASSERT_LE(x, right) << y;
		}
	EXPECT_GT(drawn, 4 * 20) << "four corner lines and their edges";

	// Far to the side, or behind a near depth, nothing lands outside the view.
	box.worldx = 4000 * FRACUNIT;
	// With worldy at 0 the box begins at the eye's own depth, where there is no distance to divide
	// by, and it lies 4000 units to the side. The second call tries the other side with the paper
	// flag set, on the same screen.
	box.worldy = 0;
	std::fill_n(screens[0], vid.width * vid.height, 0xEE);
	R_DrawThingBoundingBox(&box);
	box.paper = true;
	box.worldx = -4000 * FRACUNIT;
	R_DrawThingBoundingBox(&box);
	EXPECT_TRUE(std::all_of(screens[0] + viewheight * vid.width, screens[0] + vid.width * vid.height,
		[](uint8_t b) { return b == 0xEE; }));
}

TEST_F(PlaneDrawing, SeeThroughFloorsAndPolyobjectsBeyondTheirLimitsAreNotDrawn)
{
	fixed16_t top = 0, bottom = -8 * FRACUNIT;
	ffloor_t fof{};
	fof.topheight = &top;
	fof.bottomheight = &bottom;
	polyobj_t po{};
	const struct
	{
		uint32_t fofflags;
		int32_t alpha;
		// Also picks the plane's owner: -1 passes the 3D floor to R_FindPlane, any other value the
		// polyobject. A translucent floor with alpha 13 and a polyobject at level 10 are both too
		// faint to draw.
		int32_t translucency; // of the polyobject, -1: a 3D-floor plane
		bool drawn;
	} cases[] = {
		{FOF_EXISTS, 0, -1, true}, // opaque: its alpha does not matter
		{FOF_EXISTS | FOF_TRANSLUCENT, 13, -1, false},
		{FOF_EXISTS, 0, 0, true},
		{FOF_EXISTS, 0, 10, false},
	};
	for (const auto &c : cases)
	{
		fof.fofflags = c.fofflags;
		fof.alpha = c.alpha;
		po.translucency = c.translucency;
		std::fill_n(screens[0], vid.width * vid.height, 0xEE);
		R_ClearPlanes();
		visplane_t *plane = R_CheckPlane(R_FindPlane(top, flatnum_, 160, 0, 0, 0, nullptr,
											 c.translucency < 0 ? &fof : nullptr, c.translucency < 0 ? nullptr : &po,
											 nullptr, false, false, false, nullptr, 0),
			0, 20);
		for (int32_t x = 0; x <= 20; x++)
		{
			plane->top[x] = static_cast<uint16_t>(centery + 5);
			plane->bottom[x] = static_cast<uint16_t>(centery + 15);
		}
		// Even the opaque cases must leave the screen untouched here, so any pixel found changed
		// after the next call comes from R_DrawSinglePlane.
		R_DrawPlanes();
		EXPECT_TRUE(std::all_of(screens[0], screens[0] + vid.width * vid.height, [](uint8_t b) { return b == 0xEE; }))
			<< "the pass of ordinary planes leaves them to the masked pass";
		drawspandata_t ds{};
		R_DrawSinglePlane(&ds, plane, false);
		const auto untouched = std::count(screens[0], screens[0] + vid.width * vid.height, 0xEE);
		EXPECT_EQ(untouched == vid.width * vid.height, !c.drawn)
			<< c.fofflags << " " << c.alpha << " " << c.translucency;
	}
}

} // namespace

} // namespace unity_render_planes_test
