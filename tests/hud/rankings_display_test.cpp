// The rankings screen as a player meets it: the program hosting a network game
// in its window, Tab pressed through the X server; the view darkens under the
// standings, and Tab again brings the race back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "game/game_status.h"
#include "game/x_session.h"
#include "hardware/frame_compare.h"
#include "hud/hud_window.h"
#include "net/net_program.h"
#include "temp_dir.hpp"

namespace unity_hud_rankings_display_test
{
namespace
{

using namespace std::chrono_literals;

// Tab pressed as a player presses it, held over a few tics, and pressed again when the view has not shown what
// it asked for: the rankings toggle on the press a tic sees (and show while Tab is held), and a slowed program
// reads its keys once a frame, a frame that can outlast a short tap. The X server's key repeat is
// off meanwhile: a tap as long as a slowed program's frames would repeat, and each repeat toggles them again.
// Pressed again only while the game says the rankings are not yet as asked; the frames judged are those the game
// drew with them so.
Watch PressTabUntil(XSession &x, unsigned long window, GameProcess &game, const std::string &status, bool on,
	const std::function<bool(const RgbFrame &)> &wanted)
{
	const auto toggled = [&] { return ReadGameStatus(status).scores == (on ? 1 : 0); };
	for (int attempt = 0; attempt < 3 && !toggled(); attempt++)
	{
		x.KeyDown("Tab");
		std::this_thread::sleep_for(Scaled(1s));
		x.KeyUp("Tab");
		Waited(toggled, Scaled(2s));
	}
	return WatchWindowInState(
		x, window, game, status, Scaled(5s), [on](const GameStatus &now) { return now.scores == (on ? 1 : 0); },
		wanted);
}

// The mean brightness (0-255) of a box given in the 320 x 200 screen's units.
double Brightness(const RgbFrame &f, int x0, int y0, int x1, int y1)
{
	double sum = 0;
	std::size_t count = 0;
	for (int y = y0 * f.height / 200; y < y1 * f.height / 200; y++)
		for (int x = x0 * f.width / 320; x < x1 * f.width / 320; x++, count++)
		{
			const uint8_t *p = f.at(x, y);
			sum += (p[0] + p[1] + p[2]) / 3.0;
		}
	return count ? sum / count : 0;
}

TEST(RankingsInTheWindow, TabDarkensTheViewUnderTheStandingsAndTabAgainBringsItBack)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	GameProcess game(HostingMap01InTheWindow(home, {"+drawpickups No"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	// The level drawn (a slowed program takes long over its start, black and then the white of its fade-in), then,
	// past the title card and the start's camera sweep, the view holds still.
	const Watch drawn = WatchWindow(x, window, game, Scaled(30s), [](const RgbFrame &f) {
		const double top = Brightness(f, 0, 0, 320, 60);
		return top > 20 && top < 240 && DistinctColours(f) > 16;
	});
	ASSERT_TRUE(drawn.found) << "the level never showed\n" << game.output();
	// The game says the title card is gone, and so the fade-in before it: a view taken earlier was still whitened.
	const std::string status = TestStatusPath(home.path().string());
	const GameStatus card = WaitForGameStatus(status, Scaled(60s),
		[](const GameStatus &now) { return now.leveltime > 0 && !now.CardShown(); });
	ASSERT_FALSE(card.CardShown()) << "the title card did not end\n" << game.output();
	x.Focus(window);
	const KeyRepeatOff norepeat(x);
	// A slowed program may still be in its white fade-in here: the view is taken once it has settled lit.
	RgbFrame level;
	double lit = 0;
	const auto deadline = std::chrono::steady_clock::now() + Scaled(30s);
	do
	{
		level = yrvo::test::framecompare::SettledView(x, window);
		lit = level.empty() ? 0 : Brightness(level, 0, 0, 320, 60);
	} while ((lit <= 20 || lit >= 240) && std::chrono::steady_clock::now() < deadline);
	ASSERT_FALSE(level.empty());
	ASSERT_GT(lit, 20) << "the level is not on screen";
	ASSERT_LT(lit, 240) << "the view never left the white of the fade-in";

	// The fade covers the whole view: the sky and walls above the standings grow far darker.
	const Watch shown = PressTabUntil(x, window, game, status, true,
		[&](const RgbFrame &f) { return Brightness(f, 0, 0, 320, 60) < lit * 0.6; });
	EXPECT_TRUE(shown.found) << "the view did not darken: " << Brightness(shown.frame, 0, 0, 320, 60) << " of " << lit;

	const Watch gone = PressTabUntil(x, window, game, status, false,
		[&](const RgbFrame &f) { return Brightness(f, 0, 0, 320, 60) > lit * 0.8; });
	EXPECT_TRUE(gone.found) << "the race did not come back: " << Brightness(gone.frame, 0, 0, 320, 60) << " of " << lit;
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s)));
}

} // namespace
} // namespace unity_hud_rankings_display_test
