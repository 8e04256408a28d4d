// Map scripts steering the round as a player meets them, in the program's
// window: the first map's announcer line on its strip at the top of the view,
// then, once the script has warped to the second map, the dialogue box; a key
// pressed through the X server dismisses it and the script logs "dismissed".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "acs/round_addon.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_acs_round_display_test
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The share of a box of the frame (in fractions of its size) whose pixels pass the test.
double Share(const RgbFrame &frame, double x0, double x1, double y0, double y1,
	const std::function<bool(const uint8_t *)> &test)
{
	int hits = 0, all = 0;
	for (int y = static_cast<int>(frame.height * y0); y < static_cast<int>(frame.height * y1); y++)
		for (int x = static_cast<int>(frame.width * x0); x < static_cast<int>(frame.width * x1); x++, all++)
			hits += test(frame.at(x, y));
	return all ? static_cast<double>(hits) / all : 0;
}

// The announcer strip's bare middle: the sticker's dark grey (palette colour
// 24) 10 to 16 units down, at the centre of the 320 x 200 screen.
double StripShare(const RgbFrame &frame)
{
	return Share(frame, 150.0 / 320, 170.0 / 320, 11.0 / 200, 15.0 / 200,
		[](const uint8_t *p) { return p[0] > 40 && p[0] < 80 && p[1] > 40 && p[1] < 80 && p[2] > 40 && p[2] < 80; });
}

// The dialogue box's back picture (solid blue in the add-on) over the bottom of the view.
double BoxShare(const RgbFrame &frame)
{
	return Share(frame, 0.1, 0.9, 0.7, 0.95, [](const uint8_t *p) { return p[2] > 150 && p[0] < 90 && p[1] < 90; });
}

TEST(RoundInTheWindow, TheMessageThenTheDialogueBoxWhichAKeyDismisses)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	const std::string addon = (home.path() / "round.pk3").string();
	yrvo::fixtures::WriteBytes(addon, yrvo::test::RoundAddon());
	ProgramOptions options;
	// The dialogue box answers the LUA/C control, which has no key of its own until one is set.
	options.args = {"-home", home.path().string(), "-nolog", "-noaudio", "-win", "-file", addon, "-warp", "MAP02",
		"+setcontrol", "luac", "x"};
	options.home = home.path().string();
	options.display = true;
	GameProcess game(options);
	ASSERT_GT(game.pid(), 0);
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	const auto waitFor = [&](const std::function<bool()> &seen, std::chrono::seconds limit) {
		for (const auto end = Clock::now() + Scaled(limit); Clock::now() < end;)
		{
			if (seen())
				return true;
			std::this_thread::sleep_for(200ms);
		}
		return false;
	};

	double strip = 0;
	EXPECT_TRUE(waitFor([&] { return (strip = StripShare(x.Capture(window))) > 0.6; }, 30s))
		<< "no announcer strip; last share " << strip << "\n"
		<< game.output();
	ASSERT_TRUE(waitFor([&] { return game.output().find("MAP03 running\n") != std::string::npos; }, 30s))
		<< game.output();
	double box = 0;
	EXPECT_TRUE(waitFor([&] { return (box = BoxShare(x.Capture(window))) > 0.5; }, 20s))
		<< "no dialogue box; last share " << box;
	EXPECT_THAT(game.output(), testing::Not(testing::HasSubstr("dismissed"))) << "the box waits for its player";

	// A press while the text still types finishes it; the press after that dismisses the box.
	bool dismissed = false;
	for (int press = 0; press < 10 && !dismissed; press++)
	{
		x.KeyDown("x");
		std::this_thread::sleep_for(Scaled(300ms));
		x.KeyUp("x");
		dismissed = waitFor([&] { return game.output().find("\ndismissed\n") != std::string::npos; }, 2s);
	}
	EXPECT_TRUE(dismissed) << game.output();
	EXPECT_TRUE(waitFor([&] { return BoxShare(x.Capture(window)) < 0.1; }, 10s)) << "the box slid away";
	EXPECT_LT(StripShare(x.Capture(window)), 0.1) << "the new level cleared the announcer's line";
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << game.output();
}

} // namespace unity_acs_round_display_test
