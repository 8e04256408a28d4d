// Chat as a player meets it: the program hosting a network game in its window,
// "t" pressed and a line typed through the X server, and the line shown in the
// mini chat at the window's lower left, after its speaker's name, until it times
// out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "game/game_status.h"
#include "game/x_session.h"
#include "hud/hud_window.h"
#include "net/net_program.h"
#include "temp_dir.hpp"

namespace unity_hud_chat_display_test
{
namespace
{

using namespace std::chrono_literals;

// Pixels that differ between two frames inside a box given in the 320 x 200
// screen's units, and the share of those outside it.
struct Difference
{
	std::size_t inside = 0;
	double outsideshare = 0;
};

Difference Differ(const RgbFrame &a, const RgbFrame &b, int x0, int y0, int x1, int y1)
{
	Difference d;
	std::size_t outside = 0, outsidetotal = 0;
	for (int y = 0; y < a.height && y < b.height; y++)
		for (int x = 0; x < a.width && x < b.width; x++)
		{
			const uint8_t *p = a.at(x, y), *q = b.at(x, y);
			const bool differs = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
			const int vx = x * 320 / a.width, vy = y * 200 / a.height;
			if (vx >= x0 && vx < x1 && vy >= y0 && vy < y1)
				d.inside += differs;
			else
			{
				outside += differs;
				outsidetotal++;
			}
		}
	d.outsideshare = outsidetotal ? static_cast<double>(outside) / outsidetotal : 0;
	return d;
}

// The width, in the 320 x 200 screen's units, of the columns inside the box where two frames differ.
int ChangedSpan(const RgbFrame &a, const RgbFrame &b, int x0, int y0, int x1, int y1)
{
	int first = a.width, last = -1;
	for (int y = y0 * a.height / 200; y < y1 * a.height / 200 && y < b.height; y++)
		for (int x = x0 * a.width / 320; x < x1 * a.width / 320 && x < b.width; x++)
		{
			const uint8_t *p = a.at(x, y), *q = b.at(x, y);
			if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60)
				first = std::min(first, x), last = std::max(last, x);
		}
	return last < first ? 0 : (last - first + 1) * 320 / a.width;
}

// Near-white pixels inside the box: the chat's text is white.
std::size_t WhiteIn(const RgbFrame &f, int x0, int y0, int x1, int y1)
{
	std::size_t white = 0;
	for (int y = y0 * f.height / 200; y < y1 * f.height / 200; y++)
		for (int x = x0 * f.width / 320; x < x1 * f.width / 320; x++)
		{
			const uint8_t *p = f.at(x, y);
			white += p[0] > 200 && p[1] > 200 && p[2] > 200;
		}
	return white;
}

TEST(ChatInTheWindow, ALineTypedAfterTheTalkKeyShowsInTheMiniChat)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	GameProcess game(
		HostingMap01InTheWindow(home, {"+cheats On", "+drawpickups No", "+chattime 5", "+name Chatterbox"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	// Past the title card and the start's camera sweep, the view stands still: the game says the card is gone, then
	// two frames a second apart agree.
	const std::string status = TestStatusPath(home.path().string());
	WaitForGameStatus(status, Scaled(60s), [](const GameStatus &now) { return now.leveltime > 0 && !now.CardShown(); });
	x.Focus(window);
	RgbFrame before = x.Capture(window);
	bool still = false;
	for (const auto end = std::chrono::steady_clock::now() + Scaled(30s);
		 !still && std::chrono::steady_clock::now() < end && game.Running();)
	{
		std::this_thread::sleep_for(Scaled(1s));
		RgbFrame later = x.Capture(window);
		still = !TitleCardShown(before) && !TitleCardShown(later) &&
			Differ(before, later, 0, 0, 0, 0).outsideshare < 0.02;
		before = std::move(later);
	}
	// The talk key, until the game says the chat's line is open (a slowed program may miss a tap); the letters; then
	// Return, until the game says the line went to the mini chat.
	const auto tapped = [&](const char *key, const std::function<bool(const GameStatus &)> &answered) {
		for (int tap = 0; tap < 4; tap++)
		{
			x.Tap(key);
			if (answered(WaitForGameStatus(status, Scaled(3s), answered)))
				return true;
		}
		return false;
	};
	ASSERT_TRUE(tapped("t", [](const GameStatus &now) { return now.chattyping == 1; }))
		<< "the talk key opened no line";
	for (const char *key : {"h", "e", "l", "l", "o"})
		x.Tap(key);
	std::this_thread::sleep_for(Scaled(300ms));
	ASSERT_TRUE(tapped("Return", [](const GameStatus &now) { return now.chattyping == 0 && now.chatlines > 0; }))
		<< "Return sent no line to the mini chat";
	// The line shows, then its five seconds run out: each frame judged is one the game drew with the line, and
	// then without it.
	const std::size_t whitebefore = WhiteIn(before, 13, 140, 170, 166);
	const RgbFrame shown = WatchWindowInState(
		x, window, game, status, Scaled(20s), [](const GameStatus &now) { return now.chatlines > 0; },
		[&](const RgbFrame &frame) {
			return WhiteIn(frame, 13, 140, 170, 166) > whitebefore + 200;
		}).frame;
	ASSERT_FALSE(shown.empty());
	const RgbFrame gone = WatchWindowInState(
		x, window, game, status, Scaled(30s),
		[](const GameStatus &now) { return now.chatlines == 0 && now.chattyping == 0; },
		[](const RgbFrame &) {
			return true;
		}).frame;
	ASSERT_FALSE(gone.empty());
	// And the view still stands still after the line left (a slow build can start its countdown late).
	std::this_thread::sleep_for(Scaled(1s));
	still = still && Differ(gone, x.Capture(window), 0, 0, 0, 0).outsideshare < 0.02;

	// The mini chat's line sits above the chat's anchor at the lower left.
	const Difference d = Differ(shown, gone, 13, 140, 170, 170);
	EXPECT_GT(d.inside, static_cast<std::size_t>(shown.width * shown.height / 2000)) << "the line showed and left";
	// Where the view stood still before the line was typed, the rest of it stands still while the line comes and
	// goes (on a loaded machine the start's camera may still be moving: the line's own pixels are the test then).
	if (still)
	{
		EXPECT_LT(d.outsideshare, 0.05) << "the rest of the view stood still";
		// The line is the speaker's name in brackets before the text: far wider than "hello" alone.
		EXPECT_GT(ChangedSpan(shown, gone, 0, 140, 200, 166), 50) << "the line names its speaker";
	}
	EXPECT_GT(WhiteIn(shown, 13, 140, 170, 166), WhiteIn(gone, 13, 140, 170, 166) + 200)
		<< "white letters came and went";
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s)));
}

} // namespace
} // namespace unity_hud_chat_display_test
