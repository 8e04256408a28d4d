// The round's end as a player meets it: the real program on the X display,
// MAP01 with no laps to run ("numlaps" 0), so the kart finishes as it drives
// over the line after the start signal; the window then shows the tally over
// the view (its header band, then its time line), then the intermission (the
// header band and the standings' row plates of the base data) until confirm
// is pressed, and twice pressed it goes on. "-warp MAP01" runs the base cup
// "Ring", which an add-on cuts to this one round: the podium level follows, confirm skips
// its scene, and the results screen shows the cup's grade letter. Then the
// whole round of the cup: seven bots race MAP01's three laps beside the
// player (driven by an add-on script), the round ends and the intermission
// shows the eight places and their Grand Prix points; the race simulator
// plays the round's replay back to the same field.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/route_driver.h"
#include "game/frame_plates.h"
#include "game/game_process.h"
#include "game/race_clock.h"
#include "game/readable_frame.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_hud_intermission_display_test
{

namespace
{

using namespace std::chrono_literals;

void KeepFrame(const RgbFrame &frame, const std::string &name)
{
	KeepFrameIn(YRVO_PLAYTEST_DIR, frame, name);
}

int StickerPixels(const RgbFrame &frame, int x0, int y0, int x1, int y1);

// The header band ("R_RTPBR" at (20, 24), 280 x 20) below the header's
// letters, and the first standings row's plate ("R_RESBAR", 110 x 12) of the
// eight karts' two columns at (29, 85), below its text; no tally row's sticker
// is left: over a flat wall the view behind the tally is one colour where the
// plate would be.
bool ShowsStandings(const RgbFrame &frame)
{
	return ShowsHeaderBand(frame) && PlateAcross(frame, 94, 60, 135) && StickerPixels(frame, 18, 58, 38, 69) < 20;
}

// Pixels in a box of 320 x 200 units that pass the test.
template <typename Test>
int Pixels(const RgbFrame &frame, int x0, int y0, int x1, int y1, Test test)
{
	int count = 0;
	for (int y = y0 * frame.height / 200; y < y1 * frame.height / 200; y++)
		for (int x = x0 * frame.width / 320; x < x1 * frame.width / 320; x++)
			count += test(frame.at(x, y));
	return count;
}

// Near-white pixels: the tally's values.
int WhitePixels(const RgbFrame &frame, int x0, int y0, int x1, int y1)
{
	return Pixels(frame, x0, y0, x1, y1, [](const uint8_t *p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
}

// Magenta pixels: the sticker at the left end of a tally row ("BLZSTKR" of the base data).
int StickerPixels(const RgbFrame &frame, int x0, int y0, int x1, int y1)
{
	return Pixels(frame, x0, y0, x1, y1,
		[](const uint8_t *p) { return p[0] > 140 && p[2] > 120 && p[1] + 60 < std::min(p[0], p[2]); });
}

// The tally over the darkened view: its header band at the top of the view,
// with no standings row under it yet.
bool ShowsTally(const RgbFrame &frame)
{
	return ShowsHeaderBand(frame) && !PlateAcross(frame, 94, 60, 135);
}

// The standings' row plates of eight karts: two columns of four rows, 14 units apart.
int StandingsPlates(const RgbFrame &frame)
{
	int plates = 0;
	for (int row = 0; row < 4; row++)
		plates += PlateAcross(frame, 94 + 14 * row, 60, 135) + PlateAcross(frame, 94 + 14 * row, 200, 275);
	return plates;
}

// The rows beside which white text stands: right-aligned at 33 left of the left column (four units further in
// than the round's standings), left-aligned at 288 right of the right one; the rows 14 units apart from 85.
int RowsWithWhiteBeside(const RgbFrame &frame)
{
	int rows = 0;
	for (int row = 0; row < 4; row++)
	{
		const int top = 82 + 14 * row;
		rows += WhitePixels(frame, 12, top, 33, top + 12) > 8;
		rows += WhitePixels(frame, 289, top, 315, top + 12) > 8;
	}
	return rows;
}

// The total rankings' points still counting up, "(N)" in white beside every row that scored. The round's standings
// show a grade letter (white on its plate) beside a local player's row alone, so one row is not enough.
bool ShowsPointsCountingUp(const RgbFrame &frame)
{
	return ShowsStandings(frame) && RowsWithWhiteBeside(frame) >= 2;
}

ProgramOptions GameOptions(const TempDir &home, const std::vector<std::string> &extra = {"+numlaps", "0"})
{
	std::vector<std::string> args = {"-warp", "MAP01", "+cheats", "On", "+drawpickups", "No"};
	args.insert(args.end(), extra.begin(), extra.end());
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	return WindowedGame(home, args, folder);
}

// "-warp MAP01" waits for the cup's start signal: the intro and eleven bulbs, 13.6 s of game time.
constexpr auto kToTheStartSignal = 14s;

} // namespace

TEST(ThePlayerMeetsTheRoundsEnd, AFinishedMap01ShowsTheStandingsUntilConfirmed)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	// The base cup cut to its first course by an add-on, so that its one round ends on the podium.
	yrvo::fixtures::Pk3Builder cut;
	cut.File("VDL/cup.vdl", yrvo::fixtures::ToBytes("CUP Ring\nLEVELLIST = MAP01\n"));
	const std::string addon = home.file("onecourse.pk3");
	yrvo::fixtures::WriteBytes(addon, cut.Build());
	GameProcess game(GameOptions(home, {"-file", addon, "+numlaps", "0"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	WatchWindow(x, window, game, Scaled(15s), [](const RgbFrame &frame) { return DistinctColours(frame) > 16; });
	// Accelerating before the signal is a fault: wait for the race clock to start, however slow the machine.
	ASSERT_TRUE(StartSignalSeen(x, window, game, Scaled(kToTheStartSignal + 30s))) << "no start signal\n"
																				   << game.output();
	const RgbFrame racing = x.Capture(window);
	KeepFrame(racing, "intermission-racing.png");
	EXPECT_FALSE(ShowsStandings(racing)) << "the level shows no standings";

	// Straight ahead from the pole over the finish line, just ahead of the grid.
	x.KeyDown("a");
	const Watch tally = WatchWindow(x, window, game, Scaled(30s), ShowsTally);
	KeepFrame(tally.frame, "intermission-tally.png");
	EXPECT_TRUE(tally.found) << "no tally over the view after the finish (see " << YRVO_PLAYTEST_DIR
							 << "/intermission-tally.png)";
	std::this_thread::sleep_for(Scaled(2s));
	const RgbFrame lines = x.Capture(window);
	KeepFrame(lines, "intermission-tally-lines.png");
	// The time line's value, right-aligned at 184 on the first row.
	EXPECT_GT(WhitePixels(lines, 160, 56, 186, 66), 20) << "no time line on the tally";
	// Its row: the sticker (24 x 15 at the row's left end, 16 units in).
	EXPECT_GT(StickerPixels(lines, 18, 58, 38, 69), 100) << "no row pictures under the time line";
	EXPECT_TRUE(ShowsTally(lines)) << "the tally went before its lines were counted";
	const Watch standings = WatchWindow(x, window, game, Scaled(30s), ShowsStandings);
	x.KeyUp("a");
	KeepFrame(standings.frame, "intermission-standings.png");
	ASSERT_TRUE(standings.found) << "no header band and standings row after the finish (see " << YRVO_PLAYTEST_DIR
								 << "/intermission-standings.png)\n"
								 << game.output();

	// Off line the standings wait for confirm.
	std::this_thread::sleep_for(Scaled(3s));
	const RgbFrame held = x.Capture(window);
	KeepFrame(held, "intermission-held.png");
	EXPECT_TRUE(ShowsStandings(held)) << "the standings did not wait for confirm";

	// The first press shows the total rankings, the second starts the three-second countdown to the next round.
	// Each press is held until the window answers or a second has passed, and made again only when no answer came
	// in the time after it: a slowed program reads its keys once a frame, and a tap between two reads was lost.
	const Watch totals = PressUntilAnswered(x, window, game, "Return", 6, Scaled(1s), Scaled(4s),
		ShowsPointsCountingUp);
	KeepFrame(totals.frame, "intermission-totals.png");
	EXPECT_TRUE(totals.found) << "no total rankings after the first confirm (see " << YRVO_PLAYTEST_DIR
							  << "/intermission-totals.png)";
	const auto gone = [](const RgbFrame &frame) { return !frame.empty() && !ShowsStandings(frame); };
	const Watch left = PressUntilAnswered(x, window, game, "Return", 6, Scaled(1s), Scaled(5s), gone);
	std::this_thread::sleep_for(Scaled(1s));
	KeepFrame(x.Capture(window), "intermission-after.png");
	EXPECT_TRUE(left.found) << "the intermission never went on";
	EXPECT_TRUE(game.Running()) << game.output();

	// The podium: the scene plays (the view moves) until confirm skips it, then the results screen steps in.
	RgbFrame before = x.Capture(window);
	const Watch scene = WatchWindow(x, window, game, Scaled(20s), [&](const RgbFrame &frame) {
		const bool moved = !before.empty() && !ShowsStandings(frame) && before.rgb.size() == frame.rgb.size() &&
			before.rgb != frame.rgb;
		before = frame;
		return moved;
	});
	KeepFrame(scene.frame, "intermission-podium-scene.png");
	EXPECT_TRUE(scene.found) << "no podium scene after the cup's last round\n" << game.output();
	// Confirm is held until the results show, and pressed again only when they did not (a slowed program reads
	// its keys once a frame: a tap between two reads was lost); a held key is one press. The letter is read once it
	// has zoomed down to its place (a slowed capture may or may not catch it zooming), and it comes in after the
	// results' own entrance, so the wait after a press is long: a second press while the letter is still on its way
	// leaves the results for the title.
	const GradeLetters grades(YRVO_DATA_DIR);
	const Watch results = PressUntilAnswered(x, window, game, "Return", 4, Scaled(1s), Scaled(12s),
		[&](const RgbFrame &frame) { return !grades.Shown(frame).empty(); });
	KeepFrame(results.frame, "intermission-podium-results.png");
	EXPECT_TRUE(results.found) << "no grade letter on the results screen (see " << YRVO_PLAYTEST_DIR
							   << "/intermission-podium-results.png)\n"
							   << game.output();
	x.Close(window);
	game.WaitForExit(Scaled(10s));
}

TEST(ThePlayerMeetsTheRoundsEnd, SevenBotsRaceMap01sThreeLapsToTheGrandPrixPoints)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	// The player, who must finish in the upper half not to lose the round, drives by a script of the add-on: it
	// steers for the next corner of MAP01's square circuit. Four times the clock's speed: the race takes a minute.
	const std::string driver = home.file("driver.lua");
	write_file(driver, yrvo::fixtures::kMap01RouteDriver);
	GameProcess game(GameOptions(home, {"-file", driver, "-record", "gpround", "+timescale", "4"}));
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	// The race clock runs once the title card has gone; then the round's standings of eight places.
	ASSERT_TRUE(RaceClockRuns(x, window, game, Scaled(30s))) << "the race clock never ran\n" << game.output();
	const Watch standings = WatchWindow(x, window, game, Scaled(90s),
		[](const RgbFrame &frame) { return ShowsStandings(frame) && StandingsPlates(frame) == 8; });
	KeepFrame(standings.frame, "intermission-gp-standings.png");
	ASSERT_TRUE(standings.found) << "no intermission with eight places (see " << YRVO_PLAYTEST_DIR
								 << "/intermission-gp-standings.png)\n"
								 << game.output();
	// Confirm goes on to the total rankings, where the round's points count up; the standings take it once they
	// have settled, so it is pressed again every half second until the points show.
	auto lastpress = std::chrono::steady_clock::now() - 1s;
	const Watch points = WatchWindow(x, window, game, Scaled(15s), [&](const RgbFrame &frame) {
		if (ShowsPointsCountingUp(frame))
			return true;
		if (std::chrono::steady_clock::now() - lastpress > Scaled(500ms))
		{
			x.Tap("Return");
			lastpress = std::chrono::steady_clock::now();
		}
		return false;
	});
	KeepFrame(points.frame, "intermission-gp-points.png");
	EXPECT_TRUE(points.found) << "no Grand Prix points beside the total rankings (see " << YRVO_PLAYTEST_DIR
							  << "/intermission-gp-points.png)";
	x.Close(window);
	game.WaitForExit(Scaled(10s));

	// The replay of the round: the field of seven bots and the player, the order changing, every bot through.
	const ProgramRun replay = run_program({{"-home", home.path().string(), "-file", driver, "-playdemo", "gpround.lmp"},
		home.path().string(), (home.path() / "quelvarine").string(), "", YRVO_RACESIM_PATH});
	ASSERT_TRUE(WIFEXITED(replay.status)) << replay.output;
	ASSERT_EQ(WEXITSTATUS(replay.status), 0) << replay.output;
	const std::regex standing("\\n *[0-9]+ +[0-9]+ .* (yes|no ) [0-9]+( \\(player\\))?");
	int32_t bots = 0, finished = 0, humans = 0;
	for (auto it = std::sregex_iterator(replay.output.begin(), replay.output.end(), standing);
		 it != std::sregex_iterator(); ++it)
	{
		if ((*it)[2].matched)
		{
			humans++;
			continue;
		}
		bots++;
		finished += (*it)[1].str() == "yes";
	}
	EXPECT_EQ(bots, 7) << replay.output;
	EXPECT_EQ(humans, 1) << replay.output;
	// The round ends when one racer is left on the course: that last bot retires unfinished.
	EXPECT_GE(finished, 6) << "the bots finished their three laps" << replay.output;
	std::smatch changes;
	ASSERT_TRUE(std::regex_search(replay.output, changes, std::regex("position changes: ([0-9]+)"))) << replay.output;
	EXPECT_GT(std::stoi(changes[1].str()), 0) << replay.output;
}

} // namespace unity_hud_intermission_display_test
