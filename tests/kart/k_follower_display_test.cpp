// A follower as a player meets it: the real program on the X display with an
// add-on that defines one, chosen with "+follower". Its sprite is a single
// colour MAP01 does not show, so its pixels in the window are the follower's:
// they show behind the kart on the grid and slide across the view while the
// kart turns and the follower trails it. Its hurt sprite is another such
// colour: a banana dropped behind the kart and backed into spins the kart
// out, and its follower shows its hurt colour.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "hardware/frame_compare.h"
#include "process_helpers.h"
#include "support/png_read.h"
#include "temp_dir.hpp"

namespace unity_kart_follower_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Rgb = std::array<uint8_t, 3>;

int Distance(const uint8_t *a, const Rgb &b)
{
	return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The render shot of MAP01's first tic: the palette the window shows and the
// colours the level and the kart use.
struct Reference
{
	std::vector<Rgb> palette;
	std::set<Rgb> shown;
};

std::optional<Reference> RenderMap01()
{
	TempDir shots;
	const std::string png = shots.file("map01.png");
	const ProgramRun shot = run_program(
		{{"-tics", "1", "MAP01", png}, shots.path().string(), "", "", YRVO_RENDERSHOT_PATH});
	PngImage image;
	if (!WIFEXITED(shot.status) || WEXITSTATUS(shot.status) != 0 || !ReadPng(png, image) || image.palette.size() != 256)
		return std::nullopt;
	Reference reference;
	reference.palette.assign(image.palette.begin(), image.palette.end());
	for (uint32_t y = 0; y < image.height; y++)
		for (uint32_t x = 0; x < image.width; x++)
			reference.shown.insert(image.Rgb(x, y));
	return reference;
}

// A pixel of a banana: yellow, bright red and green with little blue.
bool Yellow(const uint8_t *p)
{
	return p[0] >= 150 && p[1] >= 120 && p[2] < 110 && std::abs(p[0] - p[1]) < 70;
}

// The palette entry farthest from every colour of the level (and from those
// taken), outside the ramp a skin colour translates and not a banana's yellow.
struct Marker
{
	int16_t index = 0;
	Rgb rgb{};
	int margin = 0;
};

Marker UnusedColour(const Reference &reference, const std::vector<Rgb> &taken = {})
{
	constexpr int kRampStart = 96, kRampEnd = 112;
	Marker best;
	for (int i = 1; i < 256; i++)
	{
		const Rgb &rgb = reference.palette[static_cast<std::size_t>(i)];
		// Not a banana's yellow nor the HUD's light plates either.
		if ((i >= kRampStart && i < kRampEnd) || Yellow(rgb.data()) || (rgb[0] > 150 && rgb[1] > 150))
			continue;
		int margin = 3 * 255;
		for (const Rgb &seen : reference.shown)
			margin = std::min(margin, Distance(seen.data(), rgb));
		for (const Rgb &other : taken)
			margin = std::min(margin, Distance(other.data(), rgb));
		if (margin > best.margin)
			best = {static_cast<int16_t>(i), rgb, margin};
	}
	return best;
}

// The follower's pixels in a frame, between the race HUD's stickers at the top and the bottom (its plates may
// share the colour): how many, and their mean column.
struct Seen
{
	int pixels = 0;
	double column = 0.0;
};

Seen FollowerPixels(const RgbFrame &frame, const Marker &marker)
{
	Seen seen;
	long columns = 0;
	for (int y = frame.height / 8; y < frame.height * 7 / 10; y++)
		for (int x = 0; x < frame.width; x++)
			if (Distance(frame.at(x, y), marker.rgb) * 2 < marker.margin)
				seen.pixels++, columns += x;
	if (seen.pixels)
		seen.column = static_cast<double>(columns) / seen.pixels;
	return seen;
}

yrvo::fixtures::Bytes SolidSprite(int16_t colour)
{
	yrvo::fixtures::IndexedPicture sprite;
	sprite.width = sprite.height = 32;
	sprite.leftoffset = 16;
	sprite.topoffset = 32;
	sprite.pixels.assign(32 * 32, colour);
	return yrvo::fixtures::PatchLump(sprite);
}

// An add-on with a floating follower named "Pal": free sprites of one solid
// picture each, full bright so the level's light leaves their colours as they
// are, one for its idle state and one for its hurt state.
void WriteFollowerAddon(const std::string &path, int16_t colour, int16_t hurt)
{
	const std::string definitions = "FREESLOT\nSPR_FPAL\nSPR_FPAH\nS_PAL_IDLE\nS_PAL_HURT\n\n"
									"FRAME S_PAL_IDLE\nSPRITENAME = SPR_FPAL\nSPRITEFRAME = FF_FULLBRIGHT\n"
									"DURATION = -1\nNEXT = S_PAL_IDLE\n\n"
									"FRAME S_PAL_HURT\nSPRITENAME = SPR_FPAH\nSPRITEFRAME = FF_FULLBRIGHT\n"
									"DURATION = -1\nNEXT = S_PAL_HURT\n\n"
									"FOLLOWER\nNAME = Pal\nMODE = float\nDEFAULTCOLOR = Match\n"
									"IDLESTATE = S_PAL_IDLE\nFOLLOWSTATE = S_PAL_IDLE\nHURTSTATE = S_PAL_HURT\n";
	yrvo::fixtures::Pk3Builder()
		.File("VDL/follower.txt", definitions)
		.File("Sprites/FPALA0.lmp", SolidSprite(colour))
		.File("Sprites/FPAHA0.lmp", SolidSprite(hurt))
		.Write(path);
}

// Types a console line, as a person at the keyboard would, the console opened before and closed after.
void ConsoleLine(XSession &x, const std::string &line)
{
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(300ms));
	for (char c : line)
	{
		x.Tap(c == ' ' ? std::string("space") : std::string(1, c));
		std::this_thread::sleep_for(40ms);
	}
	x.Tap("Return");
	std::this_thread::sleep_for(Scaled(300ms));
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(300ms));
}

// Yellow pixels of the frame around the kart, in the lower middle of the view, that were not yellow in before.
int NewYellowNear(const RgbFrame &before, const RgbFrame &frame)
{
	if (before.empty() || frame.empty() || before.width != frame.width || before.height != frame.height)
		return 0;
	int count = 0;
	for (int y = frame.height / 2; y < frame.height * 7 / 10; y++)
		for (int x = frame.width / 4; x < frame.width * 3 / 4; x++)
			count += Yellow(frame.at(x, y)) && !Yellow(before.at(x, y));
	return count;
}

// Yellow pixels in the view's top left corner, where the item box shows a held banana.
int ItemBoxYellow(const RgbFrame &frame)
{
	int count = 0;
	for (int y = 0; y < frame.height * 3 / 10; y++)
		for (int x = 0; x < frame.width / 5; x++)
			count += Yellow(frame.at(x, y));
	return count;
}

void KeepFrame(const RgbFrame &frame, const std::string &name)
{
	KeepFrameIn(YRVO_PLAYTEST_DIR, frame, name);
}

// The follower's pixels cover at least this share of the window standing on the grid.
constexpr int kFollowerShare = 3000;
// Steering moves the follower's pixels across at least this share of the window's width.
constexpr int kTrailWidthShare = 40;
// Banana pixels a banana held out behind the kart adds to the view at least.
constexpr int kBananaPixels = 40;

TEST(ThePlayerMeetsTheGame, AFollowerOfAnAddonTrailsTheKartOfMap01)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const std::optional<Reference> reference = RenderMap01();
	ASSERT_TRUE(reference.has_value()) << "no render shot of MAP01";
	const Marker marker = UnusedColour(*reference);
	ASSERT_GE(marker.margin, 60) << "MAP01 shows nearly every colour of the palette";
	const Marker hurt = UnusedColour(*reference, {marker.rgb});
	ASSERT_GE(hurt.margin, 40) << "no second colour MAP01 does not show";

	TempDir home;
	const std::string addon = home.file("fol.pk3");
	WriteFollowerAddon(addon, marker.index, hurt.index);
	// Alone on the grid, as a hosted game without bots; the item boxes hidden so that only the follower is new.
	GameProcess game(WindowedGame(home,
		{"-server", "-file", addon, "-warp", "MAP01", "+cheats", "On", "+drawpickups", "No", "+follower", "Pal"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });

	// On the grid, after the title card: the follower floats behind the kart, in the middle of the view.
	const Watch standing = WatchWindow(x, window, game, Scaled(20s), [&](const RgbFrame &frame) {
		return FollowerPixels(frame, marker).pixels * kFollowerShare >= frame.width * frame.height;
	});
	KeepFrame(standing.frame, "follower-standing.png");
	ASSERT_TRUE(standing.found) << "no follower in the window: " << FollowerPixels(standing.frame, marker).pixels
								<< " pixels of its colour (see " << YRVO_PLAYTEST_DIR << "/follower-standing.png)\n"
								<< game.output();
	const Seen grid = FollowerPixels(standing.frame, marker);
	EXPECT_GT(grid.column, standing.frame.width / 4.0);
	EXPECT_LT(grid.column, standing.frame.width * 3 / 4.0);

	// After the title card (alone, in free play, the race has no countdown): a banana from the console's cheat.
	// The card hides the race's HUD, the item box too: the game says when it is gone.
	const GameStatus level = WaitForGameStatus(TestStatusPath(home.path().string()), Scaled(20s),
		[](const GameStatus &status) { return status.leveltime > 0 && !status.CardShown(); });
	ASSERT_FALSE(level.CardShown()) << "the title card did not end\n" << game.output();
	const RgbFrame settled = yrvo::test::framecompare::SettledView(x, window);
	ConsoleLine(x, "give banana");
	// The first press takes it out behind the kart, the next drops it there; the brake held backs the kart into it.
	// The first is held until the banana shows: a slowed program may read a tap's press and release in one frame,
	// and no tic sees the button down.
	x.KeyDown("space");
	const Watch held = WatchWindow(x, window, game, Scaled(3s),
		[&](const RgbFrame &frame) { return NewYellowNear(settled, frame) >= kBananaPixels; });
	x.KeyUp("space");
	KeepFrame(held.frame, "follower-banana.png");
	ASSERT_TRUE(held.found) << "no banana came out behind the kart (see " << YRVO_PLAYTEST_DIR
							<< "/follower-banana.png)\n"
							<< game.output();
	// The drop is pressed until the item box shows no banana: a slowed program may miss a tap.
	const Watch dropped = PressUntilAnswered(x, window, game, "space", 3, Scaled(1s), Scaled(1s),
		[&](const RgbFrame &frame) { return ItemBoxYellow(frame) * 4 < ItemBoxYellow(held.frame); });
	ASSERT_TRUE(dropped.found) << "the banana stayed in the item box\n" << game.output();

	// Backing into it: the hit's quake shakes the view through its hit-lag, then the kart spins out and its
	// follower shows its hurt colour.
	x.KeyDown("d");
	RgbFrame previous = dropped.frame;
	bool moved = false;
	const Watch spun = WatchWindow(x, window, game, Scaled(8s), [&](const RgbFrame &frame) {
		moved |= !yrvo::test::framecompare::FewPixelsDiffer(previous, frame);
		previous = frame;
		return FollowerPixels(frame, hurt).pixels * kFollowerShare >= frame.width * frame.height;
	});
	x.KeyUp("d");
	x.KeyDown("a");
	KeepFrame(spun.frame, "follower-hurt.png");
	EXPECT_TRUE(moved) << "the kart did not back off";
	ASSERT_TRUE(spun.found) << "the follower never showed its hurt colour (see " << YRVO_PLAYTEST_DIR
							<< "/follower-hurt.png)\n"
							<< game.output();
	// The spin-out ends: the follower shows its own colour again.
	const Watch recovered = WatchWindow(x, window, game, Scaled(8s), [&](const RgbFrame &frame) {
		return FollowerPixels(frame, marker).pixels * kFollowerShare * 4 >= frame.width * frame.height;
	});
	EXPECT_TRUE(recovered.found) << "the follower stayed hurt";

	// Driving and steering one way, then the other: the follower lags behind the kart's turn, so its pixels
	// cross the view.
	// How far the follower's pixels travel across the view while the key is held, for 88 tics of the game (a
	// slowed program's game time may run slower than the clock: the kart then turns as far as at full speed).
	const std::string status = TestStatusPath(home.path().string());
	const auto steer = [&](const std::string &key, const std::string &keep) {
		const uint32_t from = ReadGameStatus(status).leveltime;
		x.KeyDown(key);
		double low = standing.frame.width, high = 0.0;
		RgbFrame last;
		const auto end = Clock::now() + Scaled(5s);
		while (Clock::now() < end && game.Running() && ReadGameStatus(status).leveltime < from + 88)
		{
			RgbFrame frame = x.Capture(window);
			const Seen seen = FollowerPixels(frame, marker);
			if (seen.pixels * kFollowerShare * 4 >= frame.width * frame.height)
			{
				low = std::min(low, seen.column), high = std::max(high, seen.column);
				last = std::move(frame);
			}
			std::this_thread::sleep_for(kPollEvery);
		}
		x.KeyUp(key);
		if (last.empty())
			return 0.0;
		KeepFrame(last, keep);
		return high - low;
	};
	const double left = steer("Left", "follower-left.png");
	const double right = steer("Right", "follower-right.png");
	x.KeyUp("a");
	const double across = standing.frame.width / static_cast<double>(kTrailWidthShare);
	RecordProperty("travel", std::to_string(left) + " " + std::to_string(right));
	EXPECT_GE(left, across) << "steering left, the follower stayed in its place (see " << YRVO_PLAYTEST_DIR
							<< "/follower-left.png)";
	EXPECT_GE(right, across) << "steering right, the follower stayed in its place (see " << YRVO_PLAYTEST_DIR
							 << "/follower-right.png)";
	x.Close(window);
	ASSERT_TRUE(game.WaitForExit(Scaled(20s))) << "closing the window did not end the program\n" << game.output();
	const std::string output = game.output();
	EXPECT_EQ(output.find("not found"), std::string::npos) << output;
	EXPECT_EQ(output.find("unknown word"), std::string::npos) << output;
}

} // namespace

} // namespace unity_kart_follower_display_test
