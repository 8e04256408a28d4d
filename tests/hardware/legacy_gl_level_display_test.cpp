// A level as a player meets it in the legacy OpenGL mode: the real program on
// MAP01 under the X display, its window read back through the X server. Its
// frame matches the software mode's in geometry and colour, its floors,
// ceilings and sky showing where the software mode's are (the software mode
// showing each in its highlight colour), the same pixels come with the
// polygons drawn one by one, and four split views show four views.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "hardware/frame_compare.h"
#include "temp_dir.hpp"

namespace unity_hardware_legacy_gl_level_display_test
{

namespace
{

using namespace std::chrono_literals;

struct LevelRun
{
	RgbFrame frame;
	std::string output;
	bool legacy_started = false;
	bool titlecard = false; // the view taken still showed the title card
};

bool ShowsAScreen(const RgbFrame &frame)
{
	return !frame.empty() && DistinctColours(frame) > 4;
}

// The program on MAP01, alone on the grid, its window some seconds into the
// countdown; the item boxes (which bob between runs) hidden. Without the card,
// an add-on switches the level's title card off.
LevelRun WatchLevel(XSession &x, const std::string &renderer, const std::vector<std::string> &extra,
	const char *width = "640", const char *height = "400", bool card = true)
{
	LevelRun run;
	TempDir home;
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	std::vector<std::string> args = {"-skipintro", "-width", width, "-height", height, "-renderer", renderer, "-server",
		"-warp", "MAP01", "+showhud", "No", "+cheats", "On", "+drawpickups", "No"};
	if (!card)
	{
		const std::string script = home.file("nocard.lua");
		write_file(script, "hud.disable(\"stagetitle\")\n");
		args.insert(args.end(), {"-file", script});
	}
	args.insert(args.end(), extra.begin(), extra.end());
	GameProcess game(WindowedGame(home, args));
	const unsigned long window = WaitForWindow(x, game, Scaled(40s));
	if (window)
	{
		WatchWindow(x, window, game, Scaled(40s), ShowsAScreen);
		// Past the title card, still in the countdown: the card is waited for (a fast machine may pass it
		// between two reads), then its going; on a loaded machine the window may still show an earlier frame
		// of the intro's camera, so the view is taken once two captures a second apart agree.
		// The render debugging colours may show the card's blue: those runs wait as long as the card lasts.
		if (card && std::find(extra.begin(), extra.end(), "+debugrender_highlight") == extra.end())
		{
			WatchWindow(x, window, game, Scaled(15s), TitleCardShown);
			WatchWindow(x, window, game, Scaled(40s), [](const RgbFrame &frame) { return !TitleCardShown(frame); });
			run.frame = yrvo::test::framecompare::SettledView(x, window, 3s);
			run.titlecard = TitleCardShown(run.frame);
		}
		else
		{
			std::this_thread::sleep_for(Scaled(6s));
			run.frame = yrvo::test::framecompare::SettledView(x, window, 3s);
		}
	}
	run.output = game.output();
	run.legacy_started = run.output.find("HWR_Startup()...") != std::string::npos &&
		run.output.find("Falling back") == std::string::npos;
	return run;
}

namespace fc = yrvo::test::framecompare;

// Drawn pixels: the level's planes, walls and sky, not the black the window is cleared to.
std::vector<bool> Drawn(const RgbFrame &frame)
{
	return fc::Lit(frame);
}

// The share of pixels whose three channels all lie within 8 levels.
double SamePixels(const RgbFrame &a, const RgbFrame &b)
{
	std::size_t close = 0;
	for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
		close += std::abs(a.rgb[i] - b.rgb[i]) <= 8 && std::abs(a.rgb[i + 1] - b.rgb[i + 1]) <= 8 &&
			std::abs(a.rgb[i + 2] - b.rgb[i + 2]) <= 8;
	return a.rgb.empty() ? 1.0 : static_cast<double>(close) / static_cast<double>(a.rgb.size() / 3);
}

double Agreement(const std::vector<bool> &a, const std::vector<bool> &b)
{
	if (a.empty() || a.size() != b.size())
		return 0.0;
	std::size_t same = 0;
	for (std::size_t i = 0; i < a.size(); i++)
		same += a[i] == b[i];
	return static_cast<double>(same) / static_cast<double>(a.size());
}

double Share(const std::vector<bool> &mask)
{
	return mask.empty() ? 0.0 : static_cast<double>(std::count(mask.begin(), mask.end(), true)) / mask.size();
}

// One quarter of a frame (0 top left, 1 top right, 2 bottom left, 3 bottom right).
RgbFrame Quarter(const RgbFrame &frame, int q)
{
	RgbFrame out;
	out.width = frame.width / 2;
	out.height = frame.height / 2;
	for (int y = 0; y < out.height; y++)
	{
		const uint8_t *row = frame.at((q & 1) * out.width, (q >> 1) * out.height + y);
		out.rgb.insert(out.rgb.end(), row, row + 3 * out.width);
	}
	return out;
}

// The software mode's pixels of one highlighted category (the rest is drawn dark), shrunk by two pixels so that
// a pixel's worth of difference at their borders does not count.
std::vector<bool> Region(const RgbFrame &highlighted)
{
	return fc::Dilated(fc::Lit(highlighted), highlighted.width, highlighted.height, 2, false);
}

// The share of the region's pixels whose blurred colours in the two frames lie within 32 levels.
double AgreementIn(const std::vector<bool> &region, const RgbFrame &a, const RgbFrame &b)
{
	return fc::Difference(fc::Blurred(a), fc::Blurred(b), region).within;
}

// Writes the two frames and their difference beside the build for a person to look at.
void KeepComparison(const RgbFrame &legacy, const RgbFrame &software, const std::string &name)
{
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy, name + "-legacy.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software, name + "-software.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, fc::DifferenceFrame(legacy, software), name + "-difference.png");
}

// The rules of a frame like the software mode's: each frame's edges found in the other within two pixels, and
// the colours after a 5 x 5 blur; pixels under skip (and their edges) are left out.
struct Comparison
{
	double legacyfound, softwarefound;
	fc::ColourDifference colour;
};

Comparison Compare(const RgbFrame &legacy, const RgbFrame &software, const std::vector<bool> &skip)
{
	const int w = legacy.width, h = legacy.height;
	const std::vector<bool> ledges = fc::Edges(legacy, fc::kGeometryEdge),
							sedges = fc::Edges(software, fc::kGeometryEdge);
	std::vector<bool> keep(skip.size());
	for (std::size_t i = 0; i < keep.size(); i++)
		keep[i] = !skip[i];
	return {fc::EdgesFound(ledges, sedges, skip, w, h), fc::EdgesFound(sedges, ledges, skip, w, h),
		fc::Difference(fc::Blurred(legacy), fc::Blurred(software), keep)};
}

void Print(const char *what, const Comparison &c)
{
	std::printf("legacy against software %s: edges %.3f and %.3f found, colour mean %.2f/%.2f/%.2f, %.3f within 32\n",
		what, c.legacyfound, c.softwarefound, c.colour.mean[0], c.colour.mean[1], c.colour.mean[2], c.colour.within);
}

// The share of the region's pixels the frame draws (not the black it is cleared to).
double DrawnIn(const std::vector<bool> &region, const RgbFrame &frame)
{
	const std::vector<bool> drawn = Drawn(frame);
	std::size_t inside = 0, lit = 0;
	for (std::size_t i = 0; i < region.size() && i < drawn.size(); i++)
		if (region[i])
		{
			inside++;
			lit += drawn[i];
		}
	return inside ? static_cast<double>(lit) / static_cast<double>(inside) : 0.0;
}

// Whether a comparison meets the rules of a frame like the software mode's (colour mean at most meanlimit,
// with shaders also 95% of the pixels within 32 levels).
bool Meets(const Comparison &c, double meanlimit, bool shaders)
{
	return c.legacyfound >= 0.9 && c.softwarefound >= 0.9 && c.colour.Worst() <= meanlimit &&
		(!shaders || c.colour.within >= 0.95);
}

TEST(TheLegacyRendererShowsALevel, AsTheSoftwareModeShowsIt)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const LevelRun legacy = WatchLevel(x, "Legacy GL",
		{"+gr_shaders", "On", "+gr_skydome", "Off", "+gr_shearing", "On", "+gr_filtermode", "Nearest"});
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	const LevelRun unshaded = WatchLevel(x, "Legacy GL",
		{"+gr_shaders", "Off", "+gr_skydome", "Off", "+gr_shearing", "On", "+gr_filtermode", "Nearest"});
	const LevelRun software = WatchLevel(x, "Software", {});
	const LevelRun planes = WatchLevel(x, "Software", {"+debugrender_highlight", "planes"});
	const LevelRun walls = WatchLevel(x, "Software", {"+debugrender_highlight", "walls"});
	const LevelRun sprites = WatchLevel(x, "Software", {"+debugrender_highlight", "sprites"});
	for (const LevelRun *run : {&legacy, &unshaded, &software, &planes, &walls, &sprites})
	{
		ASSERT_FALSE(run->frame.empty()) << run->output;
		ASSERT_FALSE(run->titlecard) << "the title card never went\n" << run->output;
		ASSERT_EQ(run->frame.width, legacy.frame.width);
		ASSERT_EQ(run->frame.height, legacy.frame.height);
	}
	const int w = legacy.frame.width, h = legacy.frame.height;
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy.frame, "legacy-level.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, planes.frame, "software-level-planes.png");

	// Floors, ceilings and walls are drawn where the software mode has them (no sky shows from the grid: the
	// walls cover it), the floors and ceilings in their colours.
	const std::vector<bool> planeregion = Region(planes.frame), wallregion = Region(walls.frame);
	EXPECT_GT(fc::Count(planeregion), planeregion.size() / 5) << "the software mode shows its planes";
	EXPECT_GT(fc::Count(wallregion), wallregion.size() / 5) << "the software mode shows its walls";
	EXPECT_GE(DrawnIn(planeregion, legacy.frame), 0.98) << "floors and ceilings drawn";
	EXPECT_GE(DrawnIn(wallregion, legacy.frame), 0.98) << "walls drawn";
	const double planeshare = AgreementIn(planeregion, legacy.frame, software.frame);
	EXPECT_GE(planeshare, 0.9) << "floors and ceilings in their colours";

	// The objects, which the legacy mode draws on their own, are left out (with a margin: the item boxes turn).
	const std::vector<bool> objects = fc::Dilated(fc::Lit(sprites.frame), w, h, 12);
	// The geometry's edges (of the blurred frames, so that texel noise does not count) lie on the software frame's.
	const double structure = fc::EdgesFound(fc::Edges(fc::Blurred(legacy.frame), 24.0),
		fc::Edges(fc::Blurred(software.frame), 24.0), objects, w, h);
	EXPECT_GE(structure, 0.9) << "the legacy frame's shapes in the software frame";

	// The whole rule with shader programs; without them its geometry: each surface then has the one colour of
	// its light level at every distance, where the software mode brightens what is near and bands its floors
	// by distance, so the colours are reported. The frames are kept when a rule is not met.
	const Comparison shaded = Compare(legacy.frame, software.frame, objects);
	const Comparison plain = Compare(unshaded.frame, software.frame, objects);
	std::printf("legacy against software: planes %.3f alike, shapes %.3f found\n", planeshare, structure);
	Print("with shaders", shaded);
	Print("without shaders", plain);
	EXPECT_TRUE(Meets(shaded, 10.0, true)) << "the comparison rule with shaders";
	EXPECT_TRUE(plain.legacyfound >= 0.9 && plain.softwarefound >= 0.9) << "the geometry rule without shaders";
	if (!Meets(shaded, 10.0, true) || HasFailure())
		KeepComparison(legacy.frame, software.frame, "level-comparison");
	if (HasFailure())
		KeepComparison(unshaded.frame, software.frame, "level-comparison-unshaded");
}

TEST(TheLegacyRendererShowsALevel, AsTheSoftwareModeShowsItInALargerWindow)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const std::vector<std::string> settings = {"+gr_shaders", "On", "+gr_skydome", "Off", "+gr_shearing", "On",
		"+gr_filtermode", "Nearest"};
	// The title card steps once a drawn frame, and a slowed build draws a 1280 x 800 frame in seconds: these runs
	// go without it (the same in each), so that the view is the grid's in a few frames.
	const LevelRun legacy = WatchLevel(x, "Legacy GL", settings, "1280", "800", false);
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	const LevelRun software = WatchLevel(x, "Software", {}, "1280", "800", false);
	const LevelRun sprites = WatchLevel(x, "Software", {"+debugrender_highlight", "sprites"}, "1280", "800", false);
	for (const LevelRun *run : {&legacy, &software, &sprites})
	{
		ASSERT_FALSE(run->frame.empty()) << run->output;
		ASSERT_FALSE(run->titlecard) << "the title card never went\n" << run->output;
		ASSERT_EQ(run->frame.width, legacy.frame.width);
		ASSERT_EQ(run->frame.height, legacy.frame.height);
	}
	const int w = legacy.frame.width, h = legacy.frame.height;
	const std::vector<bool> objects = fc::Dilated(fc::Lit(sprites.frame), w, h, 24);
	const double structure = fc::EdgesFound(fc::Edges(fc::Blurred(legacy.frame), 24.0),
		fc::Edges(fc::Blurred(software.frame), 24.0), objects, w, h);
	EXPECT_GE(structure, 0.9) << "the legacy frame's shapes in the software frame";
	EXPECT_GE(fc::Count(Drawn(legacy.frame)), legacy.frame.rgb.size() / 3 * 9 / 10) << "the whole view drawn";
	const Comparison shaded = Compare(legacy.frame, software.frame, objects);
	std::printf("legacy against software at 1280 x 800: shapes %.3f found\n", structure);
	Print("with shaders", shaded);
	EXPECT_TRUE(Meets(shaded, 10.0, true)) << "the comparison rule with shaders";
	if (!Meets(shaded, 10.0, true) || HasFailure())
		KeepComparison(legacy.frame, software.frame, "level-comparison-1280");
}

TEST(TheLegacyRendererShowsALevel, InFourSplitViews)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const LevelRun legacy = WatchLevel(x, "Legacy GL", {"-splitscreen", "4"});
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	ASSERT_FALSE(legacy.frame.empty()) << legacy.output;
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy.frame, "legacy-level-four.png");
	std::vector<RgbFrame> views;
	for (int q = 0; q < 4; q++)
	{
		views.push_back(Quarter(legacy.frame, q));
		EXPECT_GT(Share(Drawn(views.back())), 0.2) << "view " << q << " shows the level";
	}
	for (int a = 0; a < 4; a++)
		for (int b = a + 1; b < 4; b++)
		{
			// The road's texture repeats along the grid: the views differ in where its edges lie.
			EXPECT_LT(Agreement(fc::Edges(views[a]), fc::Edges(views[b])), 0.98)
				<< "views " << a << " and " << b << " are alike";
			EXPECT_LT(SamePixels(views[a], views[b]), 0.999) << "views " << a << " and " << b << " are the same";
		}
}

TEST(TheLegacyRendererShowsALevel, TheSameWithBatchingOff)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const LevelRun batched = WatchLevel(x, "Legacy GL", {});
	if (!batched.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << batched.output;
	const LevelRun direct = WatchLevel(x, "Legacy GL", {"+gr_batching", "Off"});
	ASSERT_FALSE(batched.frame.empty()) << batched.output;
	ASSERT_FALSE(direct.frame.empty()) << direct.output;
	KeepFrameIn(YRVO_PLAYTEST_DIR, direct.frame, "legacy-level-unbatched.png");
	EXPECT_GT(Share(Drawn(direct.frame)), 0.2);
	EXPECT_GE(SamePixels(batched.frame, direct.frame), 0.98)
		<< "see " << YRVO_PLAYTEST_DIR << "/legacy-level-unbatched.png";
}

} // namespace

} // namespace unity_hardware_legacy_gl_level_display_test
