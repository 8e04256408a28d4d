// The screens before a level as a player meets them in the legacy OpenGL
// mode: the real program on the X display, its window read back through the X
// server and held against the same screen in software mode (the start-up's
// loading bar, the title, the console the console key brings down through
// XTest), then the wipe a level started from the console begins with.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The mean of all channels of a frame.
double Brightness(const RgbFrame &frame)
{
	if (frame.empty())
		return 0.0;
	double sum = 0;
	for (uint8_t c : frame.rgb)
		sum += c;
	return sum / static_cast<double>(frame.rgb.size());
}

// A frame of a fade from a screen toward black: hardly a pixel brighter than
// the screen's, and the whole clearly darker than it yet not black.
bool FadingFrom(const RgbFrame &frame, const RgbFrame &screen)
{
	if (frame.empty() || frame.width != screen.width || frame.height != screen.height)
		return false;
	std::size_t brighter = 0;
	for (std::size_t i = 0; i < frame.rgb.size(); i++)
		brighter += frame.rgb[i] > screen.rgb[i] + 8;
	const double ratio = Brightness(frame) / std::max(Brightness(screen), 1.0);
	return brighter * 50 < frame.rgb.size() && ratio > 0.1 && ratio < 0.9;
}

struct Frames
{
	std::vector<RgbFrame> loading, title, console;
	// Frames after the level was asked for that fade out from the title.
	std::size_t wipe_frames = 0;
	std::string output;
	bool legacy_started = false;
};

// Frames of the loading bar: what the window shows until the last loading
// step is logged (at most the last 40 of them).
std::vector<RgbFrame> WatchLoading(XSession &x, unsigned long window, GameProcess &game)
{
	std::vector<RgbFrame> frames;
	const auto end = Clock::now() + Scaled(60s);
	while (Clock::now() < end && game.Running() && game.output().find("Now starting...") == std::string::npos)
	{
		RgbFrame frame = x.Capture(window);
		if (!ShowsAScreen(frame))
			continue;
		if (frames.size() == 40)
			frames.erase(frames.begin());
		frames.push_back(std::move(frame));
	}
	return frames;
}

// Types a console command through the X server and enters it.
void TypeCommand(XSession &x, const std::string &keys)
{
	for (char c : keys)
		x.Tap(c == ' ' ? std::string("space") : std::string(1, c));
	x.Tap("Return");
}

// Counts the frames after the level is asked for that fade from the title or
// the console (a few seconds at most, until three are seen), and keeps the
// first of them.
std::size_t WatchWipe(XSession &x, unsigned long window, GameProcess &game, const Frames &frames)
{
	std::size_t fading = 0;
	const auto end = Clock::now() + Scaled(8s);
	while (Clock::now() < end && game.Running() && fading < 3)
	{
		const RgbFrame frame = x.Capture(window);
		if (!FadingFrom(frame, frames.title.back()) && !FadingFrom(frame, frames.console.back()))
			continue;
		if (fading++ == 0)
			KeepFrameIn(YRVO_PLAYTEST_DIR, frame, "legacy-wipe.png");
	}
	return fading;
}

// The program on the title in one renderer: frames of the loading bar and of
// the settled title, then of the console the console key brings down over
// it; with the wipe asked for, the level is then started from the console.
Frames WatchTitle(XSession &x, const std::string &renderer, bool wipe)
{
	Frames frames;
	TempDir home;
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	GameProcess game(WindowedGame(home, {"-skipintro", "-renderer", renderer}));
	const unsigned long window = WaitForWindow(x, game, Scaled(40s));
	if (!window)
	{
		frames.output = game.output();
		return frames;
	}
	frames.loading = WatchLoading(x, window, game);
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
	if (wipe && !frames.title.empty() && !frames.console.empty())
	{
		// A level from the console of a game of one's own needs cheats on.
		TypeCommand(x, "cheats on");
		TypeCommand(x, "map map01");
		frames.wipe_frames = WatchWipe(x, window, game, frames);
	}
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

// The loading frames of a run that are not its title.
std::vector<RgbFrame> LoadingBars(const Frames &frames)
{
	std::vector<RgbFrame> bars;
	for (const RgbFrame &frame : frames.loading)
		if (BestAgreement({frame}, frames.title) < 0.9)
			bars.push_back(frame);
	return bars;
}

TEST(TheLegacyRendererShowsTheTitle, AsTheSoftwareModeDoesFromTheLoadingBarToTheConsoleAndWipesToALevel)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const Frames legacy = WatchTitle(x, "Legacy GL", true);
	if (!legacy.legacy_started)
		GTEST_SKIP() << "no OpenGL context for the legacy renderer:\n" << legacy.output;
	const Frames software = WatchTitle(x, "Software", false);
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

	const std::vector<RgbFrame> legacy_bars = LoadingBars(legacy), software_bars = LoadingBars(software);
	ASSERT_FALSE(legacy_bars.empty()) << "no loading bar seen in the legacy window";
	ASSERT_FALSE(software_bars.empty()) << "no loading bar seen in the software window";
	KeepFrameIn(YRVO_PLAYTEST_DIR, legacy_bars.back(), "legacy-loading.png");
	KeepFrameIn(YRVO_PLAYTEST_DIR, software_bars.back(), "software-loading.png");
	EXPECT_GE(BestAgreement(legacy_bars, software_bars), 0.98)
		<< "the loading bars differ (see " << YRVO_PLAYTEST_DIR << "/legacy-loading.png)";
	// Between the title and the level: frames of the title fading out, neither screen.
	EXPECT_GT(legacy.wipe_frames, 0u) << "no wipe from the title seen\n" << legacy.output;
	std::printf("loading frames %zu and %zu, wipe frames %zu\n", legacy_bars.size(), software_bars.size(),
		legacy.wipe_frames);
}

} // namespace

} // namespace unity_hardware_legacy_gl_title_display_test
