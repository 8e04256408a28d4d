// The title screen as a player meets it in the legacy OpenGL mode: the real
// program on the X display, its window read back through the X server and
// held against the same screen in software mode, before and after the
// console key is pressed through XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "temp_dir.hpp"

namespace unity_hardware_legacy_gl_title_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The share of pixels whose three channels all lie within 8 levels.
double Agreeing(const RgbFrame &a, const RgbFrame &b)
{
	if (a.empty() || a.width != b.width || a.height != b.height)
		return 0.0;
	std::size_t close = 0;
	for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
		close += std::abs(a.rgb[i] - b.rgb[i]) <= 8 && std::abs(a.rgb[i + 1] - b.rgb[i + 1]) <= 8 &&
			std::abs(a.rgb[i + 2] - b.rgb[i + 2]) <= 8;
	return static_cast<double>(close) / static_cast<double>(a.rgb.size() / 3);
}

// A frame that shows a screen rather than a black or empty window.
bool ShowsAScreen(const RgbFrame &frame)
{
	return !frame.empty() && DistinctColours(frame) > 4;
}

struct Frames
{
	std::vector<RgbFrame> title, console;
	std::string output;
	bool legacy_started = false;
};

// The program on the title in one renderer: frames of the settled title,
// then of the console the console key brings down over it.
Frames WatchTitle(XSession &x, const std::string &renderer)
{
	Frames frames;
	TempDir home;
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	ProgramOptions options;
	options.home = home.path().string();
	options.display = true;
	options.args = {"-home", options.home, "-nosound", "-skipintro", "-win", "-renderer", renderer};
	GameProcess game(options);
	const unsigned long window = WaitForWindow(x, game, Scaled(40s));
	if (!window)
	{
		frames.output = game.output();
		return frames;
	}
	// The version text fades in last: the title has settled some time after that.
	WatchWindow(x, window, game, Scaled(30s), ShowsAScreen);
	std::this_thread::sleep_for(Scaled(4s));
	const auto collect = [&](std::vector<RgbFrame> &into) {
		for (int i = 0; i < 12 && game.Running(); i++)
		{
			into.push_back(x.Capture(window));
			std::this_thread::sleep_for(150ms);
		}
	};
	collect(frames.title);
	x.Focus(window);
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(2s));
	collect(frames.console);
	frames.output = game.output();
	frames.legacy_started = frames.output.find("HWR_Startup()...") != std::string::npos &&
		frames.output.find("Falling back") == std::string::npos;
	return frames;
}

// The best agreement of any frame of one list with any of the other.
double BestAgreement(const std::vector<RgbFrame> &a, const std::vector<RgbFrame> &b)
{
	double best = 0.0;
	for (const RgbFrame &fa : a)
		for (const RgbFrame &fb : b)
			best = std::max(best, Agreeing(fa, fb));
	return best;
}

TEST(TheLegacyRendererShowsTheTitle, AsTheSoftwareModeDoesWithAndWithoutTheConsole)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const Frames legacy = WatchTitle(x, "Legacy GL");
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	const Frames software = WatchTitle(x, "Software");
	ASSERT_FALSE(legacy.title.empty()) << legacy.output;
	ASSERT_FALSE(software.title.empty()) << "no software window:\n" << software.output;
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy.title.back(), "legacy-title.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software.title.back(), "software-title.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy.console.back(), "legacy-console.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software.console.back(), "software-console.png");

	EXPECT_TRUE(ShowsAScreen(legacy.title.back())) << "the legacy window shows no title";
	EXPECT_GE(BestAgreement(legacy.title, software.title), 0.98)
		<< "the titles differ (see " << YRVO_PLAYTEST_DIR << "/legacy-title.png)";
	EXPECT_GE(BestAgreement(legacy.console, software.console), 0.98)
		<< "the consoles differ (see " << YRVO_PLAYTEST_DIR << "/legacy-console.png)";
	// The console really came down: it is not the title any more.
	EXPECT_LT(BestAgreement(legacy.console, legacy.title), 0.9);
}

} // namespace

} // namespace unity_hardware_legacy_gl_title_display_test
