// The race clock of the HUD (top right, in 320 x 200 units) as a window test
// reads it: the clock runs from the start signal on, so a test that drives
// waits for it rather than for a time of the wall's clock.
#pragma once

#include <chrono>
#include <cstring>

#include "game/game_process.h"
#include "game/x_session.h"

// The race clock's digits (right of the time sticker at (172, 9)) differ between two frames.
inline bool ClockMoved(const RgbFrame &a, const RgbFrame &b)
{
	if (a.empty() || b.empty() || a.width != b.width || a.height != b.height)
		return false;
	int changed = 0;
	for (int y = 9 * a.height / 200; y < 21 * a.height / 200; y++)
		for (int x = 205 * a.width / 320; x < 310 * a.width / 320; x++)
			changed += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
	return changed > 0;
}

// The race clock's yellow time sticker stands in its place (it slides in from the right before the start, and
// its digits change as it moves).
inline bool TimeStickerInPlace(const RgbFrame &frame)
{
	if (frame.empty())
		return false;
	const uint8_t *p = frame.at(176 * frame.width / 320, 12 * frame.height / 200);
	return p[0] > 180 && p[1] > 160 && p[2] < 90;
}

// Waits until the race clock's digits change from one capture to the next, its sticker in place in both and no
// title card over the view (the card steps once a drawn frame: a slowed program shows it long after the wall's
// clock says it went, and its moving plates change the clock's pixels). The sticker's last steps as it slides in
// change the digits too: a test that must not act before the start signal waits for StartSignalSeen.
inline bool RaceClockRuns(XSession &x, unsigned long window, GameProcess &game,
	std::chrono::steady_clock::duration limit)
{
	RgbFrame previous = x.Capture(window);
	return WatchWindow(x, window, game, limit, [&](const RgbFrame &frame) {
		const bool moved = !TitleCardShown(frame) && TimeStickerInPlace(previous) && TimeStickerInPlace(frame) &&
			ClockMoved(previous, frame);
		previous = frame;
		return moved;
	}).found;
}

// Before the start signal of "-warp" the race clock stands at rest at 00'00"00, its sticker in place and no title
// card over the view, for about ten seconds. Waits for that rest, the clock's pixels unchanged for a second of the
// wall's clock (the sticker has stopped sliding in, its digits with it; a second, not a scaled one, since a slowed
// build's game may keep its own pace, and its ten seconds of rest would not hold a scaled one), and then for the digits
// to change: the signal has gone.
inline bool StartSignalSeen(XSession &x, unsigned long window, GameProcess &game,
	std::chrono::steady_clock::duration limit)
{
	const auto settle = std::chrono::seconds(1);
	RgbFrame still = x.Capture(window);
	auto still_since = std::chrono::steady_clock::now();
	bool at_rest = false;
	return WatchWindow(x, window, game, limit, [&](const RgbFrame &frame) {
		const auto now = std::chrono::steady_clock::now();
		const bool shown = !TitleCardShown(frame) && TimeStickerInPlace(frame) && TimeStickerInPlace(still);
		if (at_rest)
			return shown && ClockMoved(still, frame);
		if (!shown || ClockMoved(still, frame))
		{
			still = frame;
			still_since = now;
			return false;
		}
		at_rest = now - still_since >= settle;
		return false;
	}).found;
}
