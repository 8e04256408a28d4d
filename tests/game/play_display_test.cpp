// The game as a player meets it: the real program on the X display, driven
// through the X server's keyboard and read back through its pixels. It starts
// MAP01 while recording a replay, shows the level (compared with the render
// shot of the same map), drives and steers on the default keys, quits through
// the console, and the replay it wrote plays back to the same end. With
// "debugwaypoints" the route's beacons show in the window, and an item box
// gives a banana that trails the kart. Seen from a second player's view, the
// row of item boxes breaks into debris where the first kart drives through,
// and the broken box comes back, and a ring the first kart drives through
// leaves that view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/picture_builder.h"
#include "fixtures/ring_lane.h"
#include "process_helpers.h"
#include "support/png_read.h"
#include "temp_dir.hpp"
#include "game_process.h"
#include "race_clock.h"
#include "x_session.h"

namespace unity_game_play_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HasSubstr;
using testing::Not;

// Luminance of a frame scaled to a fixed width, for following sideways motion.
constexpr int kShiftWidth = 160, kShiftHeight = 100;

std::vector<int> Luminance(const RgbFrame &frame)
{
	std::vector<int> out(kShiftWidth * kShiftHeight);
	for (int y = 0; y < kShiftHeight; y++)
		for (int x = 0; x < kShiftWidth; x++)
		{
			const uint8_t *p = frame.at(x * frame.width / kShiftWidth, y * frame.height / kShiftHeight);
			out[y * kShiftWidth + x] = p[0] * 2 + p[1] * 5 + p[2];
		}
	return out;
}

// How far the picture slid sideways from one frame to the next (positive:
// to the right, as when the view turns left), in pixels of kShiftWidth,
// found in the upper part of the view where distant scenery moves with the
// view's turning rather than with its travel, below the race HUD's clock
// (which stands still and counts) and left of its minimap (which stands still).
int SidewaysShift(const RgbFrame &before, const RgbFrame &after)
{
	const std::vector<int> a = Luminance(before), b = Luminance(after);
	// Up to a quarter of the width: a loaded machine may draw a frame only every few tics of a turn. Each slide is
	// judged by the mean difference over the columns the two frames share.
	constexpr int kLimit = 40, kRight = kShiftWidth * 220 / 320;
	int best = 0;
	double bestcost = -1;
	for (int dx = -kLimit; dx <= kLimit; dx++)
	{
		long cost = 0, count = 0;
		for (int y = kShiftHeight / 6; y < kShiftHeight * 2 / 3; y++)
			for (int x = std::max(0, -dx); x < kRight - std::max(0, dx); x++, count++)
				cost += std::abs(b[y * kShiftWidth + x + dx] - a[y * kShiftWidth + x]);
		const double mean = static_cast<double>(cost) / static_cast<double>(count);
		if (bestcost < 0 || mean < bestcost || (mean == bestcost && std::abs(dx) < std::abs(best)))
			bestcost = mean, best = dx;
	}
	return best;
}

// Keeps a frame in the build folder for a person to look at.
void KeepFrame(const RgbFrame &frame, const std::string &name)
{
	KeepFrameIn(YRVO_PLAYTEST_DIR, frame, name);
}

// The program's own folder in the home: it runs there, so a replay named
// without a folder is written where playback looks for it.
std::filesystem::path GameFolder(const TempDir &home)
{
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	return folder;
}

ProgramOptions GameOptions(const TempDir &home, const std::vector<std::string> &args)
{
	return WindowedGame(home, args, GameFolder(home));
}

void Pause(Clock::duration span)
{
	std::this_thread::sleep_for(span);
}

// The item box of player 1's view (upper left, in 320 x 200): its window (12, 12)-(48, 48) shows the item's icon;
// the banana's is a crescent of the yellow ramp (3) in a black outline.
constexpr int kBananaIcon = 150; // of the window's pixels at least

std::array<uint8_t, 3> ItemBoxPixel(const RgbFrame &frame, int bx, int by)
{
	const uint8_t *p = frame.at(bx * frame.width / 320, by * frame.height / 200);
	return {p[0], p[1], p[2]};
}

int BananaPixels(const RgbFrame &frame, const PngImage &palette)
{
	int n = 0;
	for (int by = 12; by < 48; by++)
		for (int bx = 12; bx < 48; bx++)
		{
			const std::array<uint8_t, 3> p = ItemBoxPixel(frame, bx, by);
			for (int s = 0; s < 16; s++)
				if (p == palette.palette[static_cast<std::size_t>(3 * 16 + s)])
				{
					n++;
					break;
				}
		}
	return n;
}

// A banana held in the box stands still: the window's pixels as in the look before.
bool BananaHeld(const RgbFrame &frame, const RgbFrame &before, const PngImage &palette)
{
	if (frame.empty() || before.empty() || BananaPixels(frame, palette) <= kBananaIcon)
		return false;
	for (int by = 12; by < 48; by++)
		for (int bx = 12; bx < 48; bx++)
			if (ItemBoxPixel(frame, bx, by) != ItemBoxPixel(before, bx, by))
				return false;
	return true;
}

// Of the level's first frames in the window: one of them is player 1's view
// as the render shot draws it, with the HUD over a few blocks at most.
constexpr double kLevelMatch = 0.6;
// Holding a control changes at least this share of the view's blocks.
constexpr double kViewMoved = 0.3;
// Steering slides distant scenery sideways by at least this much (pixels of kShiftWidth).
constexpr int kTurnShift = 16;
// Two frames of a kart standing still match on at least this share of their blocks.
constexpr double kStill = 0.95;
// Beacon pixels "debugwaypoints" adds to the view from the grid at least.
constexpr int kBeaconPixels = 200;
// With bots on the grid at most this share of the view's blocks stays as it is alone.
constexpr double kBotsMatchAtMost = 0.97;
// The start signal of "-warp MAP01", a Grand Prix with the cup's seven bots: after the intro (113 tics) and
// eleven bulbs, 475 tics (13.6 s) from the level's first tic. The finish line lies just ahead of the grid, and
// crossing it before the signal is a fault, so a player waits for the signal.
constexpr auto kAfterTheStartSignal = 15s;

TEST(ThePlayerMeetsTheGame, DrivesMap01AndTheReplayPlaysItBack)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home, shots;

	// The reference: player 1's view of MAP01's first tic, drawn without a window.
	const std::string reference_png = shots.file("reference.png");
	const ProgramRun shot = run_program(
		{{"-tics", "1", "MAP01", reference_png}, shots.path().string(), "", "", YRVO_RENDERSHOT_PATH});
	ASSERT_TRUE(WIFEXITED(shot.status) && WEXITSTATUS(shot.status) == 0) << shot.output;
	PngImage reference_image;
	ASSERT_TRUE(ReadPng(reference_png, reference_image));
	const RgbFrame reference = FromPng(reference_image);
	KeepFrame(reference, "rendershot-map01.png");

	const std::string replay_name = "playtest";
	// Alone on the grid: a hosted game without bots (a local warp is a Grand Prix whose seven bots lap the
	// circuit in a few seconds, bumping a kart that stands or turns in their way).
	// The item boxes stand taller than the kart in the row it drives through: hidden, the scenery's slide
	// tells the steering.
	GameProcess game(GameOptions(home,
		{"-server", "-warp", "MAP01", "+cheats", "On", "+drawpickups", "No", "-record", replay_name}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);

	// The level in the window, once the game says its title card is over (a slowed program's first frames come
	// late, and its card may cover the view for long).
	const std::string status = TestStatusPath(home.path().string());
	WaitForGameStatus(status, Scaled(30s), [](const GameStatus &now) { return now.leveltime > 0 && !now.CardShown(); });
	const Watch level = WatchWindow(x, window, game, Scaled(15s), [&](const RgbFrame &frame) {
		return DistinctColours(frame) > 16 && MatchingShare(frame, reference) >= kLevelMatch;
	});
	KeepFrame(level.frame, "playtest-level.png");
	EXPECT_GT(DistinctColours(level.frame), 16u) << "the window shows one colour or nearly";
	EXPECT_TRUE(level.found) << "no frame matched the render shot of MAP01; the last one matched "
							 << MatchingShare(level.frame, reference) << " of its blocks (see " << YRVO_PLAYTEST_DIR
							 << "/playtest-level.png)";

	// After the title card (alone, in free play, the race has no countdown).

	// Accelerate ('a'): the view moves on. The grid faces a wall where the road bends left, so the kart steers left
	// from the start (on a loaded machine the view may be seen to move only once the kart has crossed the grid).
	const RgbFrame standing = x.Capture(window);
	x.KeyDown("a");
	x.KeyDown("Left");
	const Watch moved = WatchWindow(x, window, game, Scaled(20s),
		[&](const RgbFrame &frame) { return 1.0 - MatchingShare(frame, standing) >= kViewMoved; });
	KeepFrame(moved.frame, "playtest-accelerated.png");
	EXPECT_TRUE(moved.found) << "holding accelerate did not move the view";

	// The race HUD in the window, at its anchors in 320 x 200: the time
	// sticker's plate (ramp 3, shade 5) at (172, 9), the lap sticker's (shade 6) at (9, 171).
	const auto hud = [&](int x, int y) {
		const uint8_t *p = moved.frame.at(x * moved.frame.width / 320, y * moved.frame.height / 200);
		return std::array<uint8_t, 3>{p[0], p[1], p[2]};
	};
	ASSERT_EQ(reference_image.palette.size(), 256u);
	EXPECT_EQ(hud(180, 15), reference_image.palette[3 * 16 + 5]) << "no race time sticker in the window";
	EXPECT_EQ(hud(15, 177), reference_image.palette[3 * 16 + 6]) << "no lap sticker in the window";

	// Steering left (held since the start) then right (the arrow keys) while driving: the scenery slides right, then
	// left. A key is held until the view has turned, or for a while: a kart just off the grid turns slowly, and a
	// loaded machine draws few frames of it.
	const auto steer = [&](const std::string &key, int direction, RgbFrame last) {
		int shift = 0;
		const auto end = Clock::now() + Scaled(8s);
		while (Clock::now() < end && game.Running() && shift * direction < kTurnShift)
		{
			Pause(kPollEvery);
			RgbFrame frame = x.Capture(window);
			if (frame.empty() || last.empty())
				break;
			shift += SidewaysShift(last, frame);
			last = std::move(frame);
		}
		x.KeyUp(key);
		return shift;
	};
	const int left = steer("Left", 1, moved.frame);
	RgbFrame before_right = x.Capture(window);
	x.KeyDown("Right");
	const int right = steer("Right", -1, std::move(before_right));
	EXPECT_GE(left, kTurnShift) << "steering left did not turn the view (scenery slid " << left << ")";
	EXPECT_LE(right, -kTurnShift) << "steering right did not turn the view (scenery slid " << right << ")";
	x.KeyUp("a");

	// The state to meet again in the replay: the view once the keys are let go.
	Pause(Scaled(300ms));
	const RgbFrame last_driven = x.Capture(window);
	KeepFrame(last_driven, "playtest-end.png");

	x.Close(window);
	ASSERT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game.output();
	const std::string recorded = game.output();
	EXPECT_EQ(game.ExitCode(), 0) << recorded;
	EXPECT_THAT(recorded, HasSubstr("Speeding off to level")) << recorded;
	for (const char *warning : {"Could not spawn at any Race starts!", "No player spawns found"})
		EXPECT_EQ(recorded.find(warning), std::string::npos) << "start-up warned: " << warning;

	const std::optional<std::filesystem::path> replay = FindReplay(recorded, replay_name,
		{GameFolder(home), home.path()});
	ASSERT_TRUE(replay.has_value()) << "-record " << replay_name << " left no replay file\n" << recorded;
	// Playback takes names inside the program's folder.
	const std::string replay_arg = replay->lexically_relative(GameFolder(home)).string();

	// Playback: it runs to the end of the recording on its own, stays in sync
	// and passes through the view the player left the kart in.
	// The playback hides the item boxes as the recording did, so the views compare.
	GameProcess playback(GameOptions(home, {"+cheats", "On", "+drawpickups", "No", "-playdemo", replay_arg}));
	const unsigned long playback_window = WaitForWindow(x, playback, Scaled(30s));
	ASSERT_NE(playback_window, 0u) << "no window appeared for the playback\n" << playback.output();
	double best = 0.0;
	RgbFrame best_frame;
	WatchWindow(x, playback_window, playback, Scaled(60s), [&](const RgbFrame &frame) {
		const double share = MatchingShare(frame, last_driven);
		if (share > best)
			best = share, best_frame = frame;
		return playback.output().find("Unable to playdemo") != std::string::npos;
	});
	KeepFrame(best_frame, "playback-end.png");
	ASSERT_TRUE(playback.WaitForExit(Scaled(10s))) << "the playback did not end by itself\n" << playback.output();
	const std::string played = playback.output();
	EXPECT_EQ(playback.ExitCode(), 0) << played;
	EXPECT_THAT(played, HasSubstr("Playing demo"));
	EXPECT_THAT(played, Not(HasSubstr("desynced")));
	EXPECT_THAT(played, Not(HasSubstr("corrupt")));
	EXPECT_THAT(played, Not(HasSubstr("can't be played")));
	EXPECT_THAT(played, Not(HasSubstr("Unable to playdemo")));
	EXPECT_THAT(played, Not(HasSubstr("does not match game version")));
	EXPECT_GE(best, kLevelMatch) << "the playback never showed the view the recording ended on";
}

// Sky pixels (blue well over red) in the top eighth of the window: from the grid the wall ahead hides the sky, and
// the chase camera over a lifted kart looks over the wall.
int SkyPixels(const RgbFrame &frame)
{
	int sky = 0;
	for (int y = 0; y < frame.height / 8; y++)
		for (int x0 = 0; x0 < frame.width; x0++)
		{
			const uint8_t *p = frame.at(x0, y);
			sky += p[2] > p[0] + 60 && p[2] > p[1];
		}
	return sky;
}

TEST(ThePlayerMeetsTheGame, ARespawnLiftsTheKartCarriesItAlongTheRingAndDropsItOnTheRoad)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	// Cheats on for the second respawn, which the console's "respawnat" sends along the route. Alone on the
	// grid, as a hosted game without bots: the cup's bots would bump the standing kart.
	GameProcess game(GameOptions(home, {"-server", "-warp", "MAP01", "+cheats", "On"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	// After the title card (alone, in free play, the race has no countdown): the card is waited for (a fast machine
	// may pass it between two reads), then its going; a loaded machine runs the game's clock behind the wall's, so
	// the kart's view is taken once two frames half a second apart agree.
	WatchWindow(x, window, game, Scaled(15s), TitleCardShown);
	WatchWindow(x, window, game, Scaled(40s), [](const RgbFrame &frame) { return !TitleCardShown(frame); });
	RgbFrame standing = x.Capture(window);
	for (const auto end = Clock::now() + Scaled(10s); Clock::now() < end && game.Running();)
	{
		Pause(Scaled(500ms));
		RgbFrame later = x.Capture(window);
		if (MatchingShare(later, standing) >= kStill)
			break;
		standing = std::move(later);
	}
	KeepFrame(standing, "respawn-standing.png");
	const int groundsky = SkyPixels(standing);
	const int skyline = std::max(groundsky * 2, standing.width * standing.height / 64);

	// The respawn starts after four seconds of the key ('v') by the game's clock: the kart rises toward its point
	// and hovers there. The key stays down until the view rises (a loaded machine's game runs slower).
	x.KeyDown("v");
	const Watch lifted = WatchWindow(x, window, game, Scaled(15s),
		[&](const RgbFrame &frame) { return SkyPixels(frame) >= skyline; });
	x.KeyUp("v");
	KeepFrame(lifted.frame, "respawn-lifted.png");
	EXPECT_TRUE(lifted.found) << "the view never rose with the respawning kart: " << SkyPixels(lifted.frame)
							  << " sky pixels (see " << YRVO_PLAYTEST_DIR << "/respawn-lifted.png)";

	// It hovers a little over a second, then falls back onto the road: the view comes down to the one it left.
	const Watch landed = WatchWindow(x, window, game, Scaled(8s), [&](const RgbFrame &frame) {
		return SkyPixels(frame) <= groundsky + skyline / 4 && MatchingShare(frame, standing) >= kLevelMatch;
	});
	KeepFrame(landed.frame, "respawn-landed.png");
	EXPECT_TRUE(landed.found) << "the kart did not come back down: " << SkyPixels(landed.frame) << " sky pixels (see "
							  << YRVO_PLAYTEST_DIR << "/respawn-landed.png)";

	// "respawnat 8": the kart flies on round the ring's corner, from the fourth waypoint to the eighth, over the
	// road, and drops there.
	Pause(Scaled(500ms));
	x.Tap("grave");
	Pause(Scaled(500ms));
	for (const char *key : {"r", "e", "s", "p", "a", "w", "n", "a", "t", "space", "8", "Return"})
		x.Tap(key);
	Pause(Scaled(200ms));
	x.Tap("grave");
	const Watch flying = WatchWindow(x, window, game, Scaled(10s),
		[&](const RgbFrame &frame) { return SkyPixels(frame) >= skyline; });
	KeepFrame(flying.frame, "respawn-flying.png");
	EXPECT_TRUE(flying.found) << "the kart did not rise for its flight (see " << YRVO_PLAYTEST_DIR
							  << "/respawn-flying.png)";
	// Down on the road: the view stands still for longer than the kart hovers (two frames two and a half seconds
	// apart agree) and is not the grid's. Where the drop faces decides how much sky shows over the walls, so the
	// sky does not tell a landing there.
	Watch arrived;
	RgbFrame earlier = x.Capture(window);
	for (const auto end = Clock::now() + Scaled(15s); !arrived.found && Clock::now() < end && game.Running();)
	{
		Pause(Scaled(2500ms));
		arrived.frame = x.Capture(window);
		arrived.found = MatchingShare(arrived.frame, earlier) >= kStill &&
			1.0 - MatchingShare(arrived.frame, standing) >= kViewMoved;
		earlier = arrived.frame;
	}
	KeepFrame(arrived.frame, "respawn-arrived.png");
	Pause(Scaled(1500ms));
	KeepFrame(x.Capture(window), "respawn-after.png");
	EXPECT_TRUE(arrived.found) << "the kart did not come down elsewhere on the ring (see " << YRVO_PLAYTEST_DIR
							   << "/respawn-arrived.png)\n"
							   << game.output();
	x.Close(window);
	game.WaitForExit(Scaled(10s));
}

// A frame of MAP01 with the kart still on the grid: by default before the start signal.
RgbFrame GridFrame(XSession &x, const std::vector<std::string> &extra, const std::string &keep,
	Clock::duration wait = 3500ms)
{
	TempDir home;
	std::vector<std::string> args = {"-warp", "MAP01"};
	args.insert(args.end(), extra.begin(), extra.end());
	GameProcess game(GameOptions(home, args));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	if (!window)
		return {};
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	// The title card has gone by then (a slowed program's card is waited out); the start signal is still to come.
	const Clock::time_point coloured = Clock::now();
	WatchWindow(x, window, game, Scaled(15s), TitleCardShown);
	WatchWindow(x, window, game, Scaled(40s), [](const RgbFrame &frame) { return !TitleCardShown(frame); });
	const Clock::duration left = Scaled(wait) - (Clock::now() - coloured);
	if (left > Clock::duration::zero())
		Pause(left);
	const RgbFrame frame = x.Capture(window);
	KeepFrame(frame, keep);
	x.Close(window);
	game.WaitForExit(Scaled(10s));
	return frame;
}

// A pixel of a beacon: well off the plain view, and coloured rather than grey.
bool BeaconPixel(const uint8_t *shown, const uint8_t *plain)
{
	const int change = std::abs(shown[0] - plain[0]) + std::abs(shown[1] - plain[1]) + std::abs(shown[2] - plain[2]);
	const int saturation = std::max({shown[0], shown[1], shown[2]}) - std::min({shown[0], shown[1], shown[2]});
	return change >= 90 && saturation >= 60;
}

TEST(ThePlayerMeetsTheGame, DebugWaypointsShowsTheBeaconsOfMap01)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	// "debugwaypoints" is a cheat ("Off", "Forwards" or "Backwards"): both runs
	// turn cheats on, so that only the beacons tell them apart. From the grid
	// the marker on the kart's next waypoint is the largest of them.
	const RgbFrame plain = GridFrame(x, {"+cheats", "On"}, "waypoints-off.png");
	const RgbFrame shown = GridFrame(x, {"+cheats", "On", "+debugwaypoints", "Forwards"}, "waypoints-on.png");
	ASSERT_FALSE(plain.empty()) << "no window without debugwaypoints";
	ASSERT_FALSE(shown.empty()) << "no window with debugwaypoints";
	ASSERT_EQ(shown.width, plain.width);
	ASSERT_EQ(shown.height, plain.height);
	int beacons = 0;
	for (int y = 0; y < shown.height; y++)
		for (int x0 = 0; x0 < shown.width; x0++)
			beacons += BeaconPixel(shown.at(x0, y), plain.at(x0, y));
	EXPECT_GE(beacons, kBeaconPixels) << "see " << YRVO_PLAYTEST_DIR << "/waypoints-on.png";
}

// Pixels of the dash ring the view behind the grid shows at least.
constexpr int kRingPixels = 300;

// MAP01's dash ring stands on the straight behind the grid: from the kart left on the grid after the start, the bots
// gone and the finish line's beam with them, the camera turned round shows it. The same view with the ring's editor
// number moved (so the map places none) tells its pixels apart; both runs load a definition file, so that only the
// ring differs.
TEST(ThePlayerMeetsTheGame, TheDashRingOfMap01ShowsBehindTheGrid)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir defs;
	const auto definition = [&](const char *name, int number) {
		const std::string path = defs.file(name);
		write_file(path, "THING MT_DASHRING\nMAPTHINGNUM = " + std::to_string(number) + "\n");
		return path;
	};
	const std::string kept = definition("ring.vdl", 400), moved = definition("noring.vdl", 4000);
	const auto view = [&](const std::string &file, const char *name) {
		return GridFrame(x, {"-file", file, "+cheats", "On", "+drawpickups", "No", "+cam_rotate", "180"}, name,
			kAfterTheStartSignal + 4s);
	};
	const RgbFrame shown = view(kept, "dashring-on.png");
	const RgbFrame plain = view(moved, "dashring-off.png");
	ASSERT_FALSE(shown.empty()) << "no window with the ring";
	ASSERT_FALSE(plain.empty()) << "no window without the ring";
	ASSERT_EQ(shown.width, plain.width);
	ASSERT_EQ(shown.height, plain.height);
	int ring = 0;
	for (int y = 0; y < shown.height; y++)
		for (int x0 = 0; x0 < shown.width; x0++)
		{
			const uint8_t *a = shown.at(x0, y), *b = plain.at(x0, y);
			ring += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) >= 90;
		}
	EXPECT_GE(ring, kRingPixels) << "see " << YRVO_PLAYTEST_DIR << "/dashring-on.png";
}

// A pixel of a banana: yellow, bright red and green with little blue.
bool Yellow(const uint8_t *p)
{
	return p[0] >= 150 && p[1] >= 120 && p[2] < 110 && std::abs(p[0] - p[1]) < 70;
}

// Yellow pixels of after that were not yellow in before, in the lower middle of the view around the kart.
int NewYellow(const RgbFrame &before, const RgbFrame &after)
{
	if (before.empty() || after.empty() || before.width != after.width || before.height != after.height)
		return 0;
	int count = 0;
	for (int y = after.height / 3; y < after.height; y++)
		for (int x = after.width / 4; x < after.width * 3 / 4; x++)
			count += Yellow(after.at(x, y)) && !Yellow(before.at(x, y));
	return count;
}

// The palette the window shows: the indexed render shot's of MAP01.
PngImage ReferencePalette()
{
	TempDir shots;
	const std::string png = shots.file("palette.png");
	const ProgramRun shot = run_program(
		{{"-tics", "1", "MAP01", png}, shots.path().string(), "", "", YRVO_RENDERSHOT_PATH});
	PngImage image;
	if (WIFEXITED(shot.status) && WEXITSTATUS(shot.status) == 0)
		ReadPng(png, image);
	return image;
}

// Banana pixels the item adds to the view behind the kart at least.
constexpr int kBananaPixels = 40;

TEST(ThePlayerMeetsTheGame, AnItemBoxOfMap01GivesABananaThatTrailsTheKart)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	// "debugitem" is a cheat: every box rolls bananas alone.
	const std::string replay_name = "itemtest";
	// The item box in the upper left corner (5, 5), in 320 x 200: the reel's
	// banana icons scroll inside its window (12, 12)-(48, 48) over the box's
	// own plate (ramp 11, shade 3).
	const PngImage palette = ReferencePalette();
	ASSERT_EQ(palette.palette.size(), 256u);
	const auto shade = [&](int s) { return palette.palette[static_cast<std::size_t>(11 * 16 + s)]; };
	const auto at = [](const RgbFrame &frame, int bx, int by) {
		const uint8_t *p = frame.at(bx * frame.width / 320, by * frame.height / 200);
		return std::array<uint8_t, 3>{p[0], p[1], p[2]};
	};
	const auto reel = [&](const RgbFrame &frame) { return BananaPixels(frame, palette); };

	// Its holds are of game time: a slowed build's clock is slowed by the scale of the waits (and the replay keeps
	// that clock).
	GameProcess game(GameOptions(home,
		OnTheTestsClock({"-warp", "MAP01", "+cheats", "On", "+debugitem", "BANANA", "-record", replay_name})));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	// Accelerating before the signal is a fault (a spin-out): the race clock runs first, however slow the program.
	ASSERT_TRUE(StartSignalSeen(x, window, game, Scaled(kAfterTheStartSignal + 15s))) << "no start signal\n"
																					  << game.output();

	// Straight ahead from the pole of the cup's grid the kart drives through the row of boxes after the finish
	// line (a few seconds: until the item box shows, however fast the program runs); the roulette spins while
	// it brakes to a stop.
	x.KeyDown("a");
	WatchWindow(x, window, game, Scaled(20s), [&](const RgbFrame &frame) { return at(frame, 8, 8) == shade(3); });
	x.KeyUp("a");
	x.KeyDown("d");
	Pause(Scaled(3s));
	x.KeyUp("d");
	Pause(Scaled(500ms));
	const RgbFrame before = x.Capture(window);
	KeepFrame(before, "itemtest-before.png");
	EXPECT_EQ(at(before, 8, 8), shade(3)) << "no item box around the spinning reel";
	EXPECT_GT(reel(before), kBananaIcon) << "no bananas on the spinning reel";
	// The reel moves: the banana pictures' outlines cross the window.
	std::vector<int> rows;
	for (int look = 0; look < 10; look++)
	{
		const RgbFrame frame = x.Capture(window);
		for (int by = 12; by < 48; by++)
			if (at(frame, 30, by) == palette.palette[31])
			{
				rows.push_back(by);
				break;
			}
		Pause(Scaled(60ms));
	}
	std::sort(rows.begin(), rows.end());
	EXPECT_GE(std::unique(rows.begin(), rows.end()) - rows.begin(), 2) << "the reel stands still";

	// The item button stops the roulette on the banana; it settles in the box
	// and covers it; the next press takes it out behind the kart. Each press is
	// held until the window answers (a slowed program reads its keys once a
	// frame: a tap between two reads was lost), and made again only when no
	// answer came; using an item takes a fresh press.
	RgbFrame last;
	const auto holds = [&](const RgbFrame &frame) {
		const bool held = BananaHeld(frame, last, palette);
		last = frame;
		return held;
	};
	const Watch stopped = PressUntilAnswered(x, window, game, "space", 3, Scaled(1s), Scaled(1500ms), holds);
	EXPECT_TRUE(stopped.found) << "the item button did not stop the roulette on the banana";
	// The stopped reel blinks for a second (white every other tic): the held item is read after it.
	Pause(Scaled(1500ms));
	const RgbFrame held = x.Capture(window);
	KeepFrame(held, "itemtest-held.png");
	EXPECT_EQ(at(held, 8, 8), shade(3)) << "no item box around the held banana";
	EXPECT_GT(reel(held), kBananaIcon) << "the held banana does not show in the box";
	const auto out = [&](const RgbFrame &frame) { return NewYellow(before, frame) >= kBananaPixels; };
	const RgbFrame after = PressUntilAnswered(x, window, game, "space", 2, Scaled(1s), Scaled(1500ms), out).frame;
	const int banana = NewYellow(before, after);
	KeepFrame(after, "itemtest-banana.png");
	EXPECT_GE(banana, kBananaPixels) << "no banana came out behind the kart (see " << YRVO_PLAYTEST_DIR
									 << "/itemtest-banana.png)";

	x.Close(window);
	ASSERT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game.output();
	const std::string recorded = game.output();
	EXPECT_EQ(game.ExitCode(), 0) << recorded;
	const std::optional<std::filesystem::path> replay = FindReplay(recorded, replay_name,
		{GameFolder(home), home.path()});
	ASSERT_TRUE(replay.has_value()) << "-record " << replay_name << " left no replay file\n" << recorded;

	// The replay rolls the same reels: it plays to its end in step.
	GameProcess playback(GameOptions(home, {"-playdemo", replay->lexically_relative(GameFolder(home)).string()}));
	ASSERT_NE(WaitForWindow(x, playback, Scaled(30s)), 0u) << "no window for the playback\n" << playback.output();
	ASSERT_TRUE(playback.WaitForExit(Scaled(60s))) << "the playback did not end by itself\n" << playback.output();
	const std::string played = playback.output();
	EXPECT_EQ(playback.ExitCode(), 0) << played;
	EXPECT_THAT(played, HasSubstr("Playing demo"));
	EXPECT_THAT(played, Not(HasSubstr("desynced")));
	EXPECT_THAT(played, Not(HasSubstr("Unable to playdemo")));
}

// The box of the lower view that holds MAP01's ring circle as player 2's kart, set south-east of it, sees it: against
// the outer wall in the middle of the view, clear of the ring capsule to its right, of player 2's own kart below it
// and of the HUD's ring counter.
struct ViewBox
{
	int left, top, right, bottom;
};

ViewBox CircleBox(const RgbFrame &frame)
{
	return {frame.width * 42 / 100, frame.height * 51 / 100, frame.width * 57 / 100, frame.height * 74 / 100};
}

// The box's pixels, to tell when the view has settled.
std::vector<uint8_t> BoxPixels(const RgbFrame &frame)
{
	std::vector<uint8_t> out;
	if (frame.empty())
		return out;
	const ViewBox box = CircleBox(frame);
	for (int y = box.top; y < box.bottom; y++)
		out.insert(out.end(), frame.at(box.left, y), frame.at(box.right, y));
	return out;
}

// The first frame whose circle box is as the one a poll interval before it: the title card gone, the karts still.
Watch SettledView(XSession &x, unsigned long window, GameProcess &game)
{
	std::vector<uint8_t> last;
	return WatchWindow(x, window, game, Scaled(20s), [&](const RgbFrame &frame) {
		std::vector<uint8_t> now = BoxPixels(frame);
		const bool same = !now.empty() && now == last;
		last = std::move(now);
		if (!same)
			Pause(Scaled(400ms)); // the next look a moment later, so that a slow slide shows
		return same;
	});
}

// Player 1 holds accelerate ('a') from beside MAP01's ring circle through the ring on its lane (a script add-on
// sets both karts there and brakes player 1 once past). Player 2's view, waiting beside the circle, shows that ring
// before the drive and no longer after it, while the circle's other rings stay.
TEST(ThePlayerMeetsTheGame, TheKartDrivesThroughARingOfMap01AndTheOtherViewShowsItGone)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const PngImage palette = ReferencePalette();
	ASSERT_EQ(palette.palette.size(), 256u);
	// A ring's picture is drawn in the palette's ramp 3 (entries 48-63).
	std::set<std::array<uint8_t, 3>> ringcolours;
	for (std::size_t entry = 48; entry < 64; entry++)
		ringcolours.insert(palette.palette[entry]);
	const auto ring = [&](const uint8_t *p) { return ringcolours.count({p[0], p[1], p[2]}) > 0; };

	TempDir home;
	const std::string script = home.file("lane.lua");
	write_file(script, yrvo::fixtures::Map01RingLane(false));
	// "debugstart" 0 (a cheat) drops the intro and the countdown of a race of two.
	GameProcess game(GameOptions(home,
		{"-server", "-warp", "MAP01", "-splitscreen", "2", "+cheats", "On", "+debugstart", "0", "-file", script}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	ASSERT_TRUE(Waited([&] { return game.output().find("on the lane") != std::string::npos; }, Scaled(20s)))
		<< game.output();
	// A slowed program draws its title card over frames that come long after its tics.
	WatchWindow(x, window, game, Scaled(5s), TitleCardShown);
	WatchWindow(x, window, game, Scaled(40s), [](const RgbFrame &frame) { return !TitleCardShown(frame); });
	const Watch before = SettledView(x, window, game);
	KeepFrame(before.frame, "ringlane-before.png");
	ASSERT_TRUE(before.found) << "the view never settled before the drive\n" << game.output();

	x.Focus(window);
	x.KeyDown("a");
	const bool passed = Waited([&] { return game.output().find("passed the circle") != std::string::npos; },
		Scaled(15s));
	x.KeyUp("a");
	ASSERT_TRUE(passed) << "holding accelerate did not take the kart past the circle\n" << game.output();
	ASSERT_TRUE(Waited([&] { return game.output().find("stopped") != std::string::npos; }, Scaled(10s)))
		<< game.output();
	const Watch after = SettledView(x, window, game);
	KeepFrame(after.frame, "ringlane-after.png");
	ASSERT_TRUE(after.found) << "the view never settled after the drive\n" << game.output();
	ASSERT_EQ(after.frame.width, before.frame.width);
	ASSERT_EQ(after.frame.height, before.frame.height);

	// Counted in the box, scaled to the pixels of a 640 x 400 screen, where the ring is some 6 x 8 pixels.
	const ViewBox box = CircleBox(before.frame);
	const double scale = before.frame.width * before.frame.height / (640.0 * 400.0);
	int shown = 0, gone = 0, moved = 0;
	int left = before.frame.width, right = 0, top = before.frame.height, bottom = 0;
	for (int y = box.top; y < box.bottom; y++)
		for (int x0 = box.left; x0 < box.right; x0++)
		{
			const bool was = ring(before.frame.at(x0, y)), is = ring(after.frame.at(x0, y));
			shown += was;
			moved += is && !was;
			if (!was || is)
				continue;
			gone++;
			left = std::min(left, x0), right = std::max(right, x0);
			top = std::min(top, y), bottom = std::max(bottom, y);
		}
	const std::string see = " (see " + std::string(YRVO_PLAYTEST_DIR) + "/ringlane-before.png and ringlane-after.png)";
	EXPECT_GE(gone, 15 * scale) << "the ring the kart drove through is still drawn" << see;
	EXPECT_LE(gone, 80 * scale) << "more than one ring went" << see;
	EXPECT_LE(moved, 6 * scale) << "ring pixels where none stood" << see;
	EXPECT_GE(shown - gone, 100 * scale) << "the circle's other rings stay" << see;
	const double across = 14.0 * before.frame.width / 640.0;
	EXPECT_LE(right - left, across) << "the pixels gone are one ring's" << see;
	EXPECT_LE(bottom - top, across) << "the pixels gone are one ring's" << see;

	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game.output();
}

// The item boxes of MAP01's row as the second of two views shows them: player 2's kart waits on its grid spot
// looking down the straight at the row, player 1's drives straight into the row's right-hand box. Pixels of three
// palette ramps, in 640 x 400: the item-box look (ramp 11, found nowhere else in that view), the ring-box look of a
// box just back (ramp 3, the rings' ramp: the ring row stands lower, in front of the boxes) and the white of the
// debris (ramp 0); over the row's band, and in the lane of player 1's kart (the right-hand box). The brick wall
// behind the row (ramp 14) shows in the level's view; the title card's plates (ramp 7) cover the row while it
// lasts.
struct BoxRow
{
	int item = 0, ring = 0, debris = 0, wall = 0, card = 0;
};

class BoxRowReader
{
public:
	explicit BoxRowReader(const PngImage &palette)
	{
		for (const int ramp : {0, 3, 7, 11, 14})
			for (int shade = 0; shade < 16; shade++)
			{
				const std::array<uint8_t, 3> &c = palette.palette[static_cast<std::size_t>(ramp * 16 + shade)];
				ramps_[c[0] << 16 | c[1] << 8 | c[2]] = ramp;
			}
	}
	BoxRow Band(const RgbFrame &frame) const { return Read(frame, 180, 400); }
	BoxRow Lane(const RgbFrame &frame) const { return Read(frame, 315, 345); }
	// The band beside the middle, where the countdown's bulbs and then its sign (of the rings' ramp too) stand.
	BoxRow BesideTheCountdown(const RgbFrame &frame) const
	{
		const BoxRow left = Read(frame, 180, 256), right = Read(frame, 384, 400);
		return {left.item + right.item, left.ring + right.ring, left.debris + right.debris, left.wall + right.wall,
			left.card + right.card};
	}

private:
	BoxRow Read(const RgbFrame &frame, int left, int right) const
	{
		BoxRow row;
		if (frame.empty())
			return row;
		for (int by = 200; by < 256; by++)
			for (int bx = left; bx < right; bx++)
			{
				const uint8_t *p = frame.at(bx * frame.width / 640, by * frame.height / 400);
				const auto found = ramps_.find(p[0] << 16 | p[1] << 8 | p[2]);
				if (found == ramps_.end())
					continue;
				row.item += found->second == 11;
				row.ring += found->second == 3;
				row.debris += found->second == 0;
				row.wall += found->second == 14;
				row.card += found->second == 7;
			}
		return row;
	}

	std::map<uint32_t, int> ramps_;
};

// The row's five boxes show this many item-look pixels at least (they pulse between 2/3 and their full size), the
// right-hand one this many.
constexpr int kRowShown = 1500, kLaneBoxShown = 300;
// A box breaking scatters at least this many debris pixels over the row; the waiting view shows fewer.
constexpr int kDebrisPixels = 100;
// At most this many pixels of a look in the lane count as none.
constexpr int kLaneEmpty = 30;
// A box back with the ring-box look shows at least this many ring-ramp pixels in the lane.
constexpr int kRingBoxPixels = 150;
// The level's view shows at least this many wall pixels in the band.
constexpr int kWallPixels = 2000;
// The paper items at the row's places in a battle show at least this many pixels of their ramp (the rings').
constexpr int kPaperItemPixels = 300;

TEST(ThePlayerMeetsTheGame, TheBoxRowOfMap01BreaksWhereTheKartDrivesAndComesBack)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const PngImage palette = ReferencePalette();
	ASSERT_EQ(palette.palette.size(), 256u);
	const BoxRowReader row(palette);
	TempDir home;
	// Two local players in a hosted game without bots: a countdown of five bulbs (260 tics) before the start.
	// "debugitem" is a cheat: every box rolls bananas alone.
	GameProcess game(
		GameOptions(home, {"-server", "-warp", "MAP01", "-splitscreen", "2", "+cheats", "On", "+debugitem", "BANANA"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);

	// A race puts its boxes out from the level's first tic (only other game types keep them hidden until the
	// start): the waiting view shows the whole row during the countdown, once the title card's white letters
	// have left the row's band.
	const Watch waiting = WatchWindow(x, window, game, Scaled(20s), [&](const RgbFrame &frame) {
		const BoxRow band = row.Band(frame);
		return band.item >= kRowShown && band.debris < kDebrisPixels && row.Lane(frame).item >= kLaneBoxShown;
	});
	KeepFrame(waiting.frame, "boxrow-waiting.png");
	ASSERT_TRUE(waiting.found) << "no box row in the second view (see " << YRVO_PLAYTEST_DIR << "/boxrow-waiting.png)";
	EXPECT_LT(row.Band(waiting.frame).debris, kDebrisPixels);

	// Player 1 holds accelerate through the countdown: at the signal its kart drives straight into the row; the
	// box it touches is gone and its debris flies over the row. Let go, the kart rolls on down the track.
	x.KeyDown("a");
	const Watch broken = WatchWindow(x, window, game, Scaled(25s), [&](const RgbFrame &frame) {
		return row.Lane(frame).item <= kLaneEmpty && row.Band(frame).debris >= kDebrisPixels;
	});
	x.KeyUp("a");
	KeepFrame(broken.frame, "boxrow-broken.png");
	EXPECT_TRUE(broken.found) << "the right-hand box did not break into debris (see " << YRVO_PLAYTEST_DIR
							  << "/boxrow-broken.png)";

	// A second later (its 35 tics) the box is back in the ring-box look, and three seconds on (105 tics) in the
	// item-box look again.
	const Watch back = WatchWindow(x, window, game, Scaled(5s),
		[&](const RgbFrame &frame) { return row.Lane(frame).ring >= kRingBoxPixels; });
	KeepFrame(back.frame, "boxrow-back.png");
	EXPECT_TRUE(back.found) << "the broken box did not come back (see " << YRVO_PLAYTEST_DIR << "/boxrow-back.png)";
	const Watch again = WatchWindow(x, window, game, Scaled(8s), [&](const RgbFrame &frame) {
		const BoxRow lane = row.Lane(frame);
		return lane.ring <= kLaneEmpty && lane.item >= kLaneBoxShown;
	});
	KeepFrame(again.frame, "boxrow-again.png");
	EXPECT_TRUE(again.found) << "the box back did not turn into an item box (see " << YRVO_PLAYTEST_DIR
							 << "/boxrow-again.png)";

	// Player 1's kart holds the box's item: in its view's item box the banana's icon stands still, once the item
	// button has stopped the roulette if it still runs.
	RgbFrame last;
	const auto holds = [&](const RgbFrame &frame) {
		const bool held = BananaHeld(frame, last, palette);
		last = frame;
		return held;
	};
	// The button is held until the banana shows (a slowed program reads its keys once a frame: a tap between two
	// reads was lost), and pressed again only when it did not; using an item takes a fresh press.
	Watch held = WatchWindow(x, window, game, Scaled(500ms), holds);
	if (!held.found)
		held = PressUntilAnswered(x, window, game, "space", 4, Scaled(1s), Scaled(2s), holds);
	KeepFrame(held.frame, "boxrow-held.png");
	EXPECT_TRUE(held.found) << "player 1's kart holds no banana (see " << YRVO_PLAYTEST_DIR << "/boxrow-held.png)";

	x.Close(window);
	ASSERT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game.output();
	EXPECT_EQ(game.ExitCode(), 0) << game.output();

	// A battle on the same map keeps the boxes hidden through the countdown (seen once the title card is gone); at
	// the start their places take paper items instead.
	TempDir battlehome;
	GameProcess battle(
		GameOptions(battlehome, {"-server", "-gametype", "Battle", "-warp", "MAP01", "-splitscreen", "2"}));
	const unsigned long arena = WaitForWindow(x, battle, Scaled(30s));
	ASSERT_NE(arena, 0u) << "no window appeared for the battle\n" << battle.output();
	// The game says which frames it drew before the start. The title card may still be over the view: it runs a
	// step a frame, so a slowed program's card outlasts the countdown; its letters and plates leave the band's sides
	// the level's colours.
	const Watch countdown = WatchWindowInState(
		x, arena, battle, TestStatusPath(battlehome.path().string()), Scaled(20s),
		[](const GameStatus &status) { return status.leveltime > 0 && status.BeforeTheStart(); },
		[&](const RgbFrame &frame) { return row.Band(frame).wall >= kWallPixels; });
	KeepFrame(countdown.frame, "boxrow-battle-countdown.png");
	ASSERT_TRUE(countdown.found) << "no level in the battle's window (see " << YRVO_PLAYTEST_DIR
								 << "/boxrow-battle-countdown.png)";
	EXPECT_EQ(row.BesideTheCountdown(countdown.frame).item, 0) << "a box shows before the battle's start";
	EXPECT_LT(row.BesideTheCountdown(countdown.frame).ring, kPaperItemPixels / 10);
	// The paper items are judged once the countdown's sign is gone too, a second after the start.
	const Watch started = WatchWindowInState(
		x, arena, battle, TestStatusPath(battlehome.path().string()), Scaled(15s),
		[](const GameStatus &status) { return status.starttime && status.leveltime >= status.starttime + 35; },
		[&](const RgbFrame &frame) { return row.Band(frame).ring >= kPaperItemPixels; });
	KeepFrame(started.frame, "boxrow-battle-started.png");
	EXPECT_TRUE(started.found) << "no paper items where the boxes stood (see " << YRVO_PLAYTEST_DIR
							   << "/boxrow-battle-started.png)";
	EXPECT_EQ(row.Band(started.frame).item, 0) << "a box shows after the battle's start";
	x.Close(arena);
	ASSERT_TRUE(battle.WaitForExit(Scaled(20s))) << "closing the window did not end the battle\n" << battle.output();
}

// A hosted MAP01 seen from the grid after the title card, looking back along
// the grid (left Shift held), and everything the program printed.
struct HostedGrid
{
	RgbFrame back;
	std::string output;
};

HostedGrid LookBackFromTheGrid(XSession &x, const std::vector<std::string> &extra, const std::string &keep)
{
	TempDir home;
	std::vector<std::string> args = {"-server", "-warp", "MAP01"};
	args.insert(args.end(), extra.begin(), extra.end());
	GameProcess game(GameOptions(home, args));
	HostedGrid grid;
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	if (!window)
	{
		grid.output = game.output();
		return grid;
	}
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	Pause(Scaled(6s));
	x.Focus(window);
	x.KeyDown("Shift_L");
	Pause(Scaled(700ms));
	grid.back = x.Capture(window);
	x.KeyUp("Shift_L");
	KeepFrame(grid.back, keep);
	x.Close(window);
	game.WaitForExit(Scaled(10s));
	grid.output = game.output();
	return grid;
}

// A host with bots on fills every free place of MAP01's sixteen-kart grid:
// looking back from the front of the grid the player sees the karts behind,
// and the console tells each one's arrival.
TEST(ThePlayerMeetsTheGame, BotsFillTheGridOfMap01)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const HostedGrid alone = LookBackFromTheGrid(x, {}, "grid-alone.png");
	const HostedGrid full = LookBackFromTheGrid(x, {"+maxplayers", "16", "+bots", "Lv.5"}, "grid-bots.png");

	std::set<int> announced;
	const std::regex line("\\*Bot ([0-9]+) has been added to the game");
	for (auto it = std::sregex_iterator(full.output.begin(), full.output.end(), line); it != std::sregex_iterator();
		 ++it)
		EXPECT_TRUE(announced.insert(std::stoi((*it)[1].str())).second) << "twice: " << (*it)[0].str();
	std::set<int> wanted;
	for (int n = 2; n <= 16; n++)
		wanted.insert(n);
	EXPECT_EQ(announced, wanted) << full.output;
	EXPECT_THAT(full.output, Not(HasSubstr("Could not spawn")));
	EXPECT_THAT(alone.output, Not(HasSubstr("has been added")));

	ASSERT_FALSE(alone.back.empty()) << alone.output;
	ASSERT_FALSE(full.back.empty()) << full.output;
	ASSERT_EQ(full.back.width, alone.back.width);
	ASSERT_EQ(full.back.height, alone.back.height);
	// The karts behind the player's cover a good share of the view.
	EXPECT_LT(MatchingShare(full.back, alone.back), kBotsMatchAtMost)
		<< "see " << YRVO_PLAYTEST_DIR << "/grid-bots.png";
}

// Split screen with only the keyboard: player 1 holds accelerate ('a') and drives off; player 2, who has no
// device, reads nothing: its commands stay empty and its kart stays on its spot for three seconds of the race.
TEST(ThePlayerMeetsTheGame, InSplitScreenPlayerTwoWithoutADeviceStandsStill)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	const std::string script = home.file("still.lua");
	write_file(script,
		"local x2, y2, moved, pressed, since = nil, nil, false, false, nil\n"
		"addHook('PlayerCmd', function(p, cmd)\n"
		"	if #p == 1 and not pressed and (cmd.forwardmove ~= 0 or cmd.turning ~= 0 or cmd.buttons ~= 0) then\n"
		"		pressed = true; print('player 2 pressed '..cmd.forwardmove..' '..cmd.buttons)\n"
		"	end\n"
		"end)\n"
		"addHook('ThinkFrame', function()\n"
		"	local p, q = players[0], players[1]\n"
		"	if not p or not p.mo or not q or not q.mo or leveltime < starttime then return end\n"
		"	if x2 == nil then x2, y2 = q.mo.x, q.mo.y; print('racing') end\n"
		"	if not moved and R_PointToDist2(q.mo.x, q.mo.y, x2, y2) > 4*FRACUNIT then\n"
		"		moved = true; print('player 2 moved')\n"
		"	end\n"
		"	if p.speed > 10*FRACUNIT and since == nil then since = leveltime; print('player 1 drives') end\n"
		"	if since ~= nil and leveltime == since + 3*TICRATE then print('player 1 drove on') end\n"
		"end)\n");
	// "debugstart" 0 (a cheat) drops the intro and the countdown of a race of two.
	GameProcess game(GameOptions(home,
		{"-server", "-warp", "MAP01", "-splitscreen", "2", "+cheats", "On", "+debugstart", "0", "-file", script}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	ASSERT_TRUE(Waited([&] { return game.output().find("racing") != std::string::npos; }, Scaled(30s)))
		<< game.output();
	x.Focus(window);
	x.KeyDown("a");
	// Three seconds of driving on the game's own clock.
	const bool drove = Waited([&] { return game.output().find("player 1 drove on") != std::string::npos; },
		Scaled(20s));
	x.KeyUp("a");
	ASSERT_TRUE(drove) << "holding accelerate did not drive player 1's kart\n" << game.output();
	EXPECT_THAT(game.output(), Not(HasSubstr("player 2 pressed")));
	EXPECT_THAT(game.output(), Not(HasSubstr("player 2 moved")));
}

} // namespace

} // namespace unity_game_play_display_test
