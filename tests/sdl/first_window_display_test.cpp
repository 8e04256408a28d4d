// The first window a new player sees: the real program with a fresh home on an
// X display without a window manager. Whether it is asked for full screen or
// not, the window is the picture's size, never the 320 x 200 window the
// program starts from; a size no video mode has falls back to the nearest
// listed one and says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"
#include "temp_dir.hpp"

namespace unity_sdl_first_window_display_test
{

namespace
{

using namespace std::chrono_literals;

struct FirstWindow
{
	const char *name;
	std::vector<std::string> args;
	int width, height;
	const char *message; // printed by the program, or nullptr
};

void PrintTo(const FirstWindow &c, std::ostream *os)
{
	*os << c.name;
}

class ANewPlayersFirstWindow : public testing::TestWithParam<FirstWindow>
{
};

TEST_P(ANewPlayersFirstWindow, ShowsTheWholePicture)
{
	XSession x;
	if (!x.ok())
		GTEST_SKIP() << "no X display with the XTest extension";
	const FirstWindow &c = GetParam();
	TempDir home;
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nosound"};
	options.args.insert(options.args.end(), c.args.begin(), c.args.end());
	options.home = home.path().string();
	options.cwd = options.home;
	options.display = true;
	GameProcess game(options);

	const unsigned long window = WaitForWindow(x, game, Scaled(60s));
	ASSERT_NE(window, 0u) << game.output();
	const Watch sized = WatchWindow(x, window, game, Scaled(30s),
		[&](const RgbFrame &frame) { return frame.width == c.width && frame.height == c.height; });
	EXPECT_TRUE(sized.found) << "the window stayed " << sized.frame.width << " x " << sized.frame.height << "\n"
							 << game.output();
	if (c.message)
	{
		EXPECT_THAT(game.output(), testing::HasSubstr(c.message));
	}
}

INSTANTIATE_TEST_SUITE_P(Sizes, ANewPlayersFirstWindow,
	testing::Values(FirstWindow{"FullScreenByDefault", {}, 640, 400, nullptr},
		FirstWindow{"Windowed", {"+fullscreen", "No"}, 640, 400, nullptr},
		FirstWindow{"AnUnlistedSize", {"-width", "700", "-height", "450"}, 640, 480,
			"700 x 450 is not a listed video mode; using 640x480 instead"}),
	[](const testing::TestParamInfo<FirstWindow> &info) { return std::string(info.param.name); });

} // namespace

} // namespace unity_sdl_first_window_display_test
