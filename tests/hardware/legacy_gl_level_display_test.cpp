// A level as a player meets it in the legacy OpenGL mode: the real program on
// MAP01 under the X display, its window read back through the X server. Its
// floors and ceilings stand where the software mode's are (the software mode
// showing its planes in their highlight colour), the same pixels come with
// the polygons drawn one by one, and four split views show four views.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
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
};

bool ShowsAScreen(const RgbFrame &frame)
{
	return !frame.empty() && DistinctColours(frame) > 4;
}

// The program on MAP01, alone on the grid, its window some seconds into the
// countdown; the item boxes (which bob between runs) hidden.
LevelRun WatchLevel(XSession &x, const std::string &renderer, const std::vector<std::string> &extra)
{
	LevelRun run;
	TempDir home;
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	ProgramOptions options;
	options.home = home.path().string();
	options.display = true;
	options.args = {"-home", options.home, "-nosound", "-skipintro", "-win", "-width", "640", "-height", "400",
		"-renderer", renderer, "-server", "-warp", "MAP01", "+stunserver", "", "+holepunchserver", "", "+showhud", "No",
		"+cheats", "On", "+drawpickups", "No"};
	options.args.insert(options.args.end(), extra.begin(), extra.end());
	GameProcess game(options);
	const unsigned long window = WaitForWindow(x, game, Scaled(40s));
	if (window)
	{
		WatchWindow(x, window, game, Scaled(40s), ShowsAScreen);
		// Past the title card, still in the countdown.
		std::this_thread::sleep_for(Scaled(6s));
		run.frame = x.Capture(window);
	}
	run.output = game.output();
	run.legacy_started = run.output.find("HWR_Startup()...") != std::string::npos &&
		run.output.find("Falling back") == std::string::npos;
	return run;
}

// Plane pixels: whatever is not the black that the legacy window leaves for
// the walls, sprites and sky it does not draw yet, and that the software
// window's highlight of planes paints everything else in.
std::vector<bool> Planes(const RgbFrame &frame)
{
	std::vector<bool> mask(static_cast<std::size_t>(frame.width) * frame.height);
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
		{
			const uint8_t *p = frame.at(x, y);
			mask[static_cast<std::size_t>(y) * frame.width + x] = p[0] + p[1] + p[2] > 24;
		}
	return mask;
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

TEST(TheLegacyRendererShowsALevel, WithItsFloorsAndCeilingsWhereTheSoftwareModeHasThem)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const LevelRun legacy = WatchLevel(x, "Legacy GL", {});
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	const LevelRun software = WatchLevel(x, "Software", {"+debugrender_highlight", "planes"});
	ASSERT_FALSE(legacy.frame.empty()) << legacy.output;
	ASSERT_FALSE(software.frame.empty()) << software.output;
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy.frame, "legacy-level.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software.frame, "software-level-planes.png");
	ASSERT_EQ(legacy.frame.width, software.frame.width);
	ASSERT_EQ(legacy.frame.height, software.frame.height);
	const std::vector<bool> planes = Planes(legacy.frame), expected = Planes(software.frame);
	EXPECT_GT(Share(expected), 0.2) << "the software mode shows its planes highlighted";
	EXPECT_GT(Share(planes), 0.2) << "the legacy window shows floors and ceilings";
	EXPECT_GE(Agreement(planes, expected), 0.9) << "see " << YRVO_PLAYTEST_DIR << "/legacy-level.png";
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
		EXPECT_GT(Share(Planes(views.back())), 0.2) << "view " << q << " shows planes";
	}
	for (int a = 0; a < 4; a++)
		for (int b = a + 1; b < 4; b++)
		{
			// The road's texture repeats along the grid: the views differ in where its edges lie.
			EXPECT_LT(Agreement(Planes(views[a]), Planes(views[b])), 0.98)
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
	EXPECT_GT(Share(Planes(direct.frame)), 0.2);
	EXPECT_GE(SamePixels(batched.frame, direct.frame), 0.98)
		<< "see " << YRVO_PLAYTEST_DIR << "/legacy-level-unbatched.png";
}

} // namespace

} // namespace unity_hardware_legacy_gl_level_display_test
