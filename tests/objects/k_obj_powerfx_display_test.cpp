// The insta-whip as a player meets it: the real program on MAP01 in a window,
// the item button held through the X server with no rings to use, then let go.
// The whip's ring is drawn full bright in the shades of its own colour ramp, so
// its pixels in the window are the ones of those shades that the standing view
// did not show: the recharge mark (the same picture, blinking at twice the
// size) while the button charges, the whip around the kart once it is let go,
// and none when it has spun out.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"
#include "hardware/frame_compare.h"
#include "process_helpers.h"
#include "support/png_read.h"
#include "temp_dir.hpp"

namespace unity_objects_k_obj_powerfx_display_test
{

namespace
{

using namespace std::chrono_literals;
using Rgb = std::array<uint8_t, 3>;

// The whip's picture: shades 1 to 6 of the base data's ramp 9 (16 entries a ramp).
constexpr int kFirstShade = 9 * 16 + 1, kLastShade = 9 * 16 + 6;
// The whip's and its recharge mark's pixels cover at least this share of the window.
constexpr int kWhipShare = 2000;

// The palette of the window's colours, from a render shot of MAP01.
std::vector<Rgb> ShotPalette()
{
	TempDir shots;
	const std::string png = shots.file("palette.png");
	const ProgramRun shot = run_program(
		{{"-tics", "1", "MAP01", png}, shots.path().string(), "", "", YRVO_RENDERSHOT_PATH});
	PngImage image;
	if (!WIFEXITED(shot.status) || WEXITSTATUS(shot.status) != 0 || !ReadPng(png, image))
		return {};
	return std::vector<Rgb>(image.palette.begin(), image.palette.end());
}

bool WhipShade(const uint8_t *p, const std::vector<Rgb> &palette)
{
	for (int i = kFirstShade; i <= kLastShade; i++)
	{
		const Rgb &c = palette[static_cast<std::size_t>(i)];
		if (std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]) < 12)
			return true;
	}
	return false;
}

// Pixels of the whip's shades in frame that were not of them in before.
int NewWhipPixels(const RgbFrame &before, const RgbFrame &frame, const std::vector<Rgb> &palette)
{
	if (before.width != frame.width || before.height != frame.height)
		return 0;
	int count = 0;
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
			count += WhipShade(frame.at(x, y), palette) && !WhipShade(before.at(x, y), palette);
	return count;
}

TEST(ThePlayerMeetsTheGame, TheInstaWhipSpinsAroundTheKartOfMap01)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const std::vector<Rgb> palette = ShotPalette();
	ASSERT_EQ(palette.size(), 256u) << "no render shot of MAP01";

	TempDir home;
	// Alone on the grid with no rings, so that the item button charges the whip.
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nosound", "-win", "+stunserver", "", "+holepunchserver", "",
		"-server", "-warp", "MAP01", "+cheats", "On", "+drawpickups", "No", "+wait", "35", "+setrings", "0"};
	options.home = home.path().string();
	options.cwd = home.path().string();
	options.display = true;
	GameProcess game(options);
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	const RgbFrame standing = yrvo::test::framecompare::SettledView(x, window);
	const int enough = standing.width * standing.height / kWhipShare;

	// Held with no rings to use, the button charges the whip: its recharge mark blinks around the kart.
	const auto ring = [&](const RgbFrame &frame) { return NewWhipPixels(standing, frame, palette) >= enough; };
	x.KeyDown("space");
	const Watch charging = WatchWindow(x, window, game, Scaled(3s), ring);
	KeepFrameIn(YRVO_PLAYTEST_DIR, charging.frame, "instawhip-charging.png");
	std::this_thread::sleep_for(Scaled(1s)); // past the 26 tics of a full charge
	x.KeyUp("space");
	ASSERT_TRUE(charging.found) << "no recharge mark while the button was held (see " << YRVO_PLAYTEST_DIR
								<< "/instawhip-charging.png)\n"
								<< game.output();
	// Let go, the whip spins out around the kart for its 12 tics, and then nothing of its shades is left.
	const Watch whipped = WatchWindow(x, window, game, Scaled(3s), ring);
	KeepFrameIn(YRVO_PLAYTEST_DIR, whipped.frame, "instawhip.png");
	EXPECT_TRUE(whipped.found) << "no whip around the kart (see " << YRVO_PLAYTEST_DIR << "/instawhip.png)";
	const Watch gone = WatchWindow(x, window, game, Scaled(3s),
		[&](const RgbFrame &frame) { return NewWhipPixels(standing, frame, palette) * 8 < enough; });
	EXPECT_TRUE(gone.found) << "the whip stayed";

	x.Close(window);
	ASSERT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game.output();
	EXPECT_EQ(game.output().find("Unknown command"), std::string::npos) << game.output();
}

} // namespace

} // namespace unity_objects_k_obj_powerfx_display_test
