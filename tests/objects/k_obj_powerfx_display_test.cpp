// The insta-whip as a player meets it: the real program on MAP01 in a window,
// the item button held through the X server with no rings to use, then let go.
// The whip's ring is drawn full bright in the shades of its own colour ramp, so
// its pixels in the window are the ones of those shades that the standing view
// did not show: the recharge mark (the same picture, blinking at twice the
// size) while the button charges, the whip around the kart once it is let go,
// and none when it has spun out. Beside it, the guard on MAP01 played as a
// battle, and a battle arena given as an add-on at start-up, where the UFO
// comes and a monitor breaks into shards.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/level_builder.h"
#include "fixtures/node_writer.h"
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

// Pixels in the middle of the view (away from the clock and the meters) at
// least kLit brighter than in before with no channel darker, and bluish: the
// guard is the whip's blue picture in the default kart's colour, drawn
// additively, so it only ever lightens what lies behind it. (The kart rocks
// as it brakes, and its skin-coloured wheels are not bluish.)
constexpr int kLit = 60;
int LitPixels(const RgbFrame &before, const RgbFrame &frame)
{
	if (before.width != frame.width || before.height != frame.height)
		return 0;
	int count = 0;
	for (int y = frame.height / 5; y < frame.height * 17 / 20; y++)
		for (int x = frame.width * 3 / 10; x < frame.width * 7 / 10; x++)
		{
			const uint8_t *a = before.at(x, y), *b = frame.at(x, y);
			bool darker = false;
			int gain = 0;
			for (int c = 0; c < 3; c++)
			{
				darker = darker || b[c] + 4 < a[c];
				gain += b[c] - a[c];
			}
			count += !darker && gain >= kLit && b[2] >= b[0] + kLit / 2;
		}
	return count;
}

// The most of a count over each second of frames: the guard's ring turns
// edge-on as it spins and its body shows on every other tic.
class PeakPerSecond
{
public:
	// The peak of the last whole second once one has passed, else -1.
	int Add(int count)
	{
		const auto now = std::chrono::steady_clock::now();
		if (now - start_ >= Scaled(1s))
		{
			last_ = peak_;
			peak_ = 0;
			start_ = now;
		}
		peak_ = std::max(peak_, count);
		return last_;
	}

private:
	std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
	int peak_ = 0, last_ = -1;
};

// The real program alone on a level's grid with cheats on, in a window that
// shows the level; early commands run before the level loads, late ones once
// it has started.
class AloneOnTheGrid
{
public:
	AloneOnTheGrid(XSession &x, const std::vector<std::string> &early, const std::vector<std::string> &late)
		: x_(x), game_(Options(home_, early, late))
	{
		window = WaitForWindow(x_, game_, Scaled(30s));
		if (!window)
			return;
		x_.Focus(window);
		WatchWindow(x_, window, game_, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	}
	const TempDir &home() const { return home_; }
	GameProcess &game() { return game_; }
	// The view once it stands still.
	RgbFrame Settled() { return yrvo::test::framecompare::SettledView(x_, window); }
	Watch Until(std::chrono::steady_clock::duration limit, const std::function<bool(const RgbFrame &)> &wanted)
	{
		return WatchWindow(x_, window, game_, limit, wanted);
	}
	// Closing the window ends the program, and no command was refused.
	void Close()
	{
		x_.Close(window);
		ASSERT_TRUE(game_.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game_.output();
		EXPECT_EQ(game_.output().find("Unknown command"), std::string::npos) << game_.output();
	}

	unsigned long window = 0;

private:
	static ProgramOptions Options(const TempDir &home, const std::vector<std::string> &early,
		const std::vector<std::string> &late)
	{
		std::vector<std::string> args = {"-server", "+cheats", "On", "+drawpickups", "No"};
		args.insert(args.end(), early.begin(), early.end());
		args.insert(args.end(), {"+wait", "35"});
		args.insert(args.end(), late.begin(), late.end());
		return WindowedGame(home, args);
	}

	XSession &x_;
	TempDir home_;
	GameProcess game_;
};

TEST(ThePlayerMeetsTheGame, TheInstaWhipSpinsAroundTheKartOfMap01)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const std::vector<Rgb> palette = ShotPalette();
	ASSERT_EQ(palette.size(), 256u) << "no render shot of MAP01";

	// Alone on the grid with no rings, so that the item button charges the whip.
	AloneOnTheGrid map(x, {"-warp", "MAP01"}, {"+setrings", "0"});
	ASSERT_NE(map.window, 0u) << "no window appeared\n" << map.game().output();
	const RgbFrame standing = map.Settled();
	const int enough = standing.width * standing.height / kWhipShare;

	// Held with no rings to use, the button charges the whip: its recharge mark blinks around the kart.
	const auto ring = [&](const RgbFrame &frame) { return NewWhipPixels(standing, frame, palette) >= enough; };
	x.KeyDown("space");
	const Watch charging = map.Until(Scaled(3s), ring);
	KeepFrameIn(YRVO_PLAYTEST_DIR, charging.frame, "instawhip-charging.png");
	std::this_thread::sleep_for(Scaled(1s)); // past the 26 tics of a full charge
	x.KeyUp("space");
	ASSERT_TRUE(charging.found) << "no recharge mark while the button was held (see " << YRVO_PLAYTEST_DIR
								<< "/instawhip-charging.png)\n"
								<< map.game().output();
	// Let go, the whip spins out around the kart for its 12 tics, and then nothing of its shades is left.
	const Watch whipped = map.Until(Scaled(3s), ring);
	KeepFrameIn(YRVO_PLAYTEST_DIR, whipped.frame, "instawhip.png");
	EXPECT_TRUE(whipped.found) << "no whip around the kart (see " << YRVO_PLAYTEST_DIR << "/instawhip.png)";
	const Watch gone = map.Until(Scaled(3s),
		[&](const RgbFrame &frame) { return NewWhipPixels(standing, frame, palette) * 8 < enough; });
	EXPECT_TRUE(gone.found) << "the whip stayed";
	map.Close();
}

// MAP01 played as a battle, where karts carry spheres: accelerator and brake
// held together raise the guard, a light laid over the kart that is as big as
// its spheres allow. Guarding spends a sphere every six tics, so the guard
// shrinks while the buttons stay down and goes out with the last sphere.
TEST(ThePlayerMeetsTheGame, TheGuardAroundTheKartOfMap01ShrinksWithItsSpheres)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	AloneOnTheGrid map(x, {"-warp", "MAP01", "-gametype", "Battle"}, {"+setspheres", "40"});
	ASSERT_NE(map.window, 0u) << "no window appeared\n" << map.game().output();
	const RgbFrame standing = map.Settled();
	const int area = standing.width * standing.height;
	const auto lit = [&](const RgbFrame &frame) { return LitPixels(standing, frame); };

	x.KeyDown("a");
	x.KeyDown("d");
	const Watch raised = map.Until(Scaled(3s), [&](const RgbFrame &frame) { return lit(frame) * 100 >= area; });
	ASSERT_TRUE(raised.found) << "no guard while accelerator and brake were held\n" << map.game().output();
	PeakPerSecond first;
	int full = -1;
	const Watch measured = map.Until(Scaled(3s),
		[&](const RgbFrame &frame) { return (full = first.Add(lit(frame))) >= 0; });
	KeepFrameIn(YRVO_PLAYTEST_DIR, measured.frame, "guard-full.png");
	// Forty spheres last 240 tics of guarding; a guard of half of them or fewer is a good deal smaller.
	PeakPerSecond later;
	const Watch shrunk = map.Until(Scaled(10s), [&](const RgbFrame &frame) {
		const int peak = later.Add(lit(frame));
		return peak * 600 >= area && peak * 2 <= full;
	});
	KeepFrameIn(YRVO_PLAYTEST_DIR, shrunk.frame, "guard-shrunk.png");
	EXPECT_TRUE(shrunk.found) << "the guard kept its size as its spheres ran out (see " << YRVO_PLAYTEST_DIR
							  << "/guard-shrunk.png)";
	PeakPerSecond last;
	const Watch out = map.Until(Scaled(10s), [&](const RgbFrame &frame) {
		const int peak = last.Add(lit(frame));
		return peak >= 0 && peak * 600 < area;
	});
	x.KeyUp("d");
	x.KeyUp("a");
	KeepFrameIn(YRVO_PLAYTEST_DIR, out.frame, "guard-out.png");
	EXPECT_TRUE(out.found) << "the guard stayed up without spheres (see " << YRVO_PLAYTEST_DIR << "/guard-out.png)";
	map.Close();
}

// The ramp of the base palette's colour nearest to the pixel: lighting darkens
// a sprite's colours along their own ramp.
int RampOf(const uint8_t *p, const std::vector<Rgb> &palette)
{
	int best = 0, distance = 1 << 30;
	for (int i = 0; i < 256; i++)
	{
		const Rgb &c = palette[static_cast<std::size_t>(i)];
		const int d = (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]);
		if (d < distance)
			best = i, distance = d;
	}
	return best / 16;
}

// A part of the view, in shares of its width and height.
struct Part
{
	double left, top, right, bottom;
};

// Pixels of the ramp in that part of frame that were of another in before.
int NewRampPixels(const RgbFrame &before, const RgbFrame &frame, int ramp, const std::vector<Rgb> &palette, Part part)
{
	if (before.width != frame.width || before.height != frame.height)
		return 0;
	int count = 0;
	for (int y = static_cast<int>(part.top * frame.height); y < static_cast<int>(part.bottom * frame.height); y++)
		for (int x = static_cast<int>(part.left * frame.width); x < static_cast<int>(part.right * frame.width); x++)
			count += RampOf(frame.at(x, y), palette) == ramp && RampOf(before.at(x, y), palette) != ramp;
	return count;
}

// The UFO and the monitor's screen are drawn from ramp 10, the monitor's
// shards from ramp 3, and the arena's floor and walls from neither.
constexpr int kUFORamp = 10, kShardRamp = 3;

// A battle arena given as an add-on: a corridor of six rooms with the UFO's
// spawner ahead of the player's start. Its script lays an item spot between
// them a second after the start, where the rounds of monitors put one after
// another, and breaks each monitor once it has stood for four seconds.
std::string WriteArena(const TempDir &folder)
{
	yrvo::fixtures::LevelPk3 level = yrvo::fixtures::BrightBattleArena("MAP02", 6);
	level.text.Block("thing", {{"type", "1"}, {"x", "200"}, {"y", "64"}, {"angle", "0"}});
	level.text.Block("thing", {{"type", "3786"}, {"x", "700"}, {"y", "64"}, {"arg0", "5"}});
	const std::string script = R"(addHook("ThinkFrame", function()
	if leveltime == starttime + 35 then
		P_SpawnMobj(460 * FRACUNIT, 64 * FRACUNIT, 0, MT_PAPERITEMSPOT)
	end
	for mo in mobjs.iterate() do
		if mo.type == MT_MONITOR and mo.health > 0 then
			mo.stood = (mo.stood or 0) + 1
			if mo.stood == 140 then P_KillMobj(mo, nil, nil) end
		end
	end
end)
)";
	level.files.push_back({"Lua/break.lua", yrvo::fixtures::Bytes(script.begin(), script.end())});
	const std::string path = folder.file("arena.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

TEST(ThePlayerMeetsTheGame, TheUFOComesAndAMonitorBreaksIntoShardsOnAnAddonArena)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const std::vector<Rgb> palette = ShotPalette();
	ASSERT_EQ(palette.size(), 256u) << "no render shot of MAP01";
	TempDir addons;
	// Alone, a battle would be a prison break; "battletest" makes it a battle with its UFO and monitors.
	AloneOnTheGrid arena(x, {"-file", WriteArena(addons), "-gametype", "Battle", "+battletest", "On", "-warp", "MAP02"},
		{});
	ASSERT_NE(arena.window, 0u) << "no window appeared\n" << arena.game().output();
	const RgbFrame first = arena.Until(Scaled(1s), [](const RgbFrame &) { return true; }).frame;
	const int area = first.width * first.height;
	// The UFO hovers high over the far end of the corridor, in the top quarter of the view, where the monitor
	// standing on the floor (its screen is the same picture) never shows; the monitor breaks over the road
	// ahead, above the kart and away from the meters and the clock (which slide in, yellow, at the start).
	constexpr Part kSky{0.0, 0.0, 1.0, 0.25}, kAhead{1.0 / 3, 0.125, 2.0 / 3, 0.45};

	const Watch ufo = arena.Until(Scaled(15s),
		[&](const RgbFrame &frame) { return NewRampPixels(first, frame, kUFORamp, palette, kSky) * 4000 >= area; });
	KeepFrameIn(YRVO_PLAYTEST_DIR, ufo.frame, "battle-ufo.png");
	ASSERT_TRUE(ufo.found) << "no UFO over the arena (see " << YRVO_PLAYTEST_DIR << "/battle-ufo.png)\n"
						   << arena.game().output();
	const Watch shards = arena.Until(Scaled(15s), [&](const RgbFrame &frame) {
		return NewRampPixels(ufo.frame, frame, kShardRamp, palette, kAhead) * 2000 >= area;
	});
	KeepFrameIn(YRVO_PLAYTEST_DIR, shards.frame, "battle-monitor-shards.png");
	EXPECT_TRUE(shards.found) << "no monitor broke into shards (see " << YRVO_PLAYTEST_DIR
							  << "/battle-monitor-shards.png)\n"
							  << arena.game().output();
	arena.Close();
}

} // namespace

} // namespace unity_objects_k_obj_powerfx_display_test
