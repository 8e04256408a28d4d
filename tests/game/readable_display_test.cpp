// The base data set as a player reads it in the window: the race HUD at
// 640 x 400 and at 1920 x 1080, four views on one screen, a battle and the
// podium show no missing-picture sign, the podium's grade and prompt are the
// data set's letters and glyphs, and the game reports no sprite frame it lacks,
// a battle run into overtime included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "game/frame_plates.h"
#include "game/game_process.h"
#include "game/race_clock.h"
#include "game/readable_frame.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_game_readable_display_test
{

namespace
{

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

struct Screen
{
	const char *what;
	int width, height;
	std::vector<std::string> args;
	const char *frame; // kept under this name
};

// Starts the level on the screen and watches it for a while once the title
// card has gone: no frame in that time shows the missing sign. The frames the
// test saw last are kept.
void ExpectNoMissingPicture(XSession &x, const Screen &screen)
{
	SCOPED_TRACE(screen.what);
	ASSERT_TRUE(x.ScreenHolds(screen.width, screen.height))
		<< "the X screen is smaller than the window (tools/test.sh starts its displays at 1920 x 1200)";
	TempDir home;
	std::vector<std::string> args = {"-width", std::to_string(screen.width), "-height", std::to_string(screen.height)};
	args.insert(args.end(), screen.args.begin(), screen.args.end());
	GameProcess game(WindowedGame(home, OnTheTestsClock(args)));
	const unsigned long window = WaitForWindow(x, game, Scaled(60s));
	ASSERT_NE(window, 0u) << "no window\n" << game.output();
	// The level under way: no title card, the view's many colours.
	const Watch level = WatchWindow(x, window, game, Scaled(60s),
		[](const RgbFrame &frame) { return frame.width > 0 && !TitleCardShown(frame) && DistinctColours(frame) > 60; });
	KeepFrameIn(YRVO_PLAYTEST_DIR, level.frame, screen.frame);
	ASSERT_TRUE(level.found) << "the level never showed (see " << YRVO_PLAYTEST_DIR << "/" << screen.frame << ")\n"
							 << game.output();
	EXPECT_EQ(level.frame.width, screen.width);
	EXPECT_EQ(level.frame.height, screen.height);
	// Four seconds of the round: the HUD's stickers slide in, the start lights count down.
	const Watch missing = WatchWindow(x, window, game, Scaled(4s), ShowsMissingSign);
	KeepFrameIn(YRVO_PLAYTEST_DIR, missing.frame, screen.frame);
	EXPECT_FALSE(missing.found) << "a missing picture shows (see " << YRVO_PLAYTEST_DIR << "/" << screen.frame << ")";
	EXPECT_THAT(game.output(), Not(HasSubstr("invalid sprite frame")));
	EXPECT_THAT(game.output(), Not(HasSubstr("R_ProjectSprite: invalid skins")));
}

TEST(ThePlayerReadsTheScreen, TheRaceHudShowsEveryPictureAtBothSizesAndInFourViews)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const Screen screens[] = {
		{"one view at 640 x 400", 640, 400, {"-warp", "MAP01"}, "readable-hud-640.png"},
		{"one view at 1920 x 1080", 1920, 1080, {"-warp", "MAP01"}, "readable-hud-1920.png"},
		{"four views", 640, 400, {"-warp", "MAP01", "-splitscreen", "4"}, "readable-hud-four.png"},
	};
	for (const Screen &screen : screens)
		ExpectNoMissingPicture(x, screen);
}

TEST(ThePlayerReadsTheScreen, ABattleWithBotsShowsEveryPicture)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	ExpectNoMissingPicture(x,
		{"a battle", 640, 400,
			{"-server", "-gametype", "Battle", "-warp", "MAP01", "+maxplayers", "8", "+bots", "Lv.5"},
			"readable-battle.png"});
}

// The last round time "showtime" printed, in seconds; -1 before the first.
double LastShownTime(const std::string &output)
{
	const std::string mark = "The current time is ";
	const std::size_t at = output.rfind(mark);
	return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + mark.size());
}

// A battle on the base arena run into overtime: two bots beside the player, no wait before the start and a time
// limit of five seconds, so that overtime begins at five and its barrier closes in from fifteen on, its lights and
// lasers round the view. The round's clock, printed every five seconds, tells the test when the barrier has closed
// in for ten; the game has named no sprite frame it lacks by then.
TEST(ThePlayerReadsTheScreen, ABattleIntoOvertimeDrawsEveryFrameOfTheBarrier)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	std::vector<std::string> args = {"-width", "640", "-height", "400", "-server", "-gametype", "Battle", "-warp",
		"BTLARENA", "+cheats", "On", "+forcebots", "Yes", "+maxplayers", "3", "+bots", "Lv.5", "+debugstart", "0",
		"+timelimit", "5"};
	for (int i = 0; i < 12; i++)
		args.insert(args.end(), {"+wait", "175", "+showtime"});
	GameProcess game(WindowedGame(home, OnTheTestsClock(args)));
	const unsigned long window = WaitForWindow(x, game, Scaled(60s));
	ASSERT_NE(window, 0u) << "no window\n" << game.output();
	const bool closed = Waited([&] { return LastShownTime(game.output()) >= 25.0; }, Scaled(120s));
	KeepFrameIn(YRVO_PLAYTEST_DIR, x.Capture(window), "readable-overtime.png");
	ASSERT_TRUE(closed) << "the round's clock never reached 25 s\n" << game.output();
	EXPECT_THAT(game.output(), HasSubstr("The timelimit is 5.0"));
	EXPECT_THAT(game.output(), Not(HasSubstr("invalid sprite frame")));
	EXPECT_THAT(game.output(), Not(HasSubstr("R_ProjectSprite: invalid skins")));
}

// A replay's playback bar, opened with the menu key: its icons are the data set's pictures, the exit icon where the
// bar ends, and no missing picture among them.
TEST(ThePlayerReadsTheScreen, TheReplayBarShowsItsIcons)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	const ProgramRun recording = run_program(
		WindowedGame(home, OnTheTestsClock({"-warp", "MAP01", "-record", "bar", "+wait 500", "+quit"}), folder));
	const std::optional<std::filesystem::path> replay = FindReplay(recording.output, "bar", {folder, home.path()});
	ASSERT_TRUE(replay.has_value()) << "-record left no replay\n" << recording.output;

	GameProcess game(
		WindowedGame(home, OnTheTestsClock({"-playdemo", replay->lexically_relative(folder).string()}), folder));
	const unsigned long window = WaitForWindow(x, game, Scaled(60s));
	ASSERT_NE(window, 0u) << "no window\n" << game.output();
	const Watch level = WatchWindow(x, window, game, Scaled(60s),
		[](const RgbFrame &frame) { return !TitleCardShown(frame) && DistinctColours(frame) > 60; });
	ASSERT_TRUE(level.found) << "the playback never showed its level\n" << game.output();
	const DataPicture exit = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/M_PEXIT");
	ASSERT_FALSE(exit.empty());
	x.Focus(window);
	const Watch bar = PressUntilAnswered(x, window, game, "Escape", 3, Scaled(1s), Scaled(2s),
		[&](const RgbFrame &frame) { return PictureMatch(frame, exit, 64 + 188, 2) > 0.9; });
	KeepFrameIn(YRVO_PLAYTEST_DIR, bar.frame, "readable-replay-bar.png");
	ASSERT_TRUE(bar.found) << "no playback bar with its exit icon (see " << YRVO_PLAYTEST_DIR
						   << "/readable-replay-bar.png)\n"
						   << game.output();
	EXPECT_FALSE(ShowsMissingSign(bar.frame))
		<< "a missing picture shows (see " << YRVO_PLAYTEST_DIR << "/readable-replay-bar.png)";
	EXPECT_THAT(game.output(), Not(HasSubstr("invalid sprite frame")));
}

// A cup's last round finished, as a player meets it: the base cup cut by an add-on to MAP01 and raced with no laps
// to run, so that driving over the line ends the cup. Confirm is pressed through the standings and the podium's
// scene until the results screen shows the cup's grade; no frame on the way shows a missing picture, the grade is
// one of the data set's letters, and the prompt waiting for confirm holds the data set's glyph of its button.
TEST(ThePlayerReadsTheScreen, ThePodiumShowsItsGradeLetterAndConfirmGlyph)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	const GradeLetters grades(YRVO_DATA_DIR);
	const DataPicture confirm = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/TLB_N");
	ASSERT_FALSE(confirm.empty());
	for (const auto &[letter, ink] : grades.letters)
		ASSERT_FALSE(ink.empty()) << letter;
	TempDir home;
	yrvo::fixtures::Pk3Builder cut;
	cut.File("VDL/cup.vdl", yrvo::fixtures::ToBytes("CUP Ring\nLEVELLIST = MAP01\n"));
	const std::string addon = home.file("onecourse.pk3");
	yrvo::fixtures::WriteBytes(addon, cut.Build());
	GameProcess game(WindowedGame(home,
		OnTheTestsClock(
			{"-width", "640", "-height", "400", "-file", addon, "-warp", "MAP01", "+cheats", "On", "+numlaps", "0"})));
	const unsigned long window = WaitForWindow(x, game, Scaled(60s));
	ASSERT_NE(window, 0u) << "no window\n" << game.output();
	x.Focus(window);
	// Accelerating before the signal is a fault: the race clock is waited for.
	ASSERT_TRUE(StartSignalSeen(x, window, game, Scaled(90s))) << "no start signal\n" << game.output();

	// From the finish on, every frame the test sees is held to the missing sign; the first that shows it is kept.
	RgbFrame missing;
	const auto seen = [&](const RgbFrame &frame) {
		if (missing.empty() && ShowsMissingSign(frame))
			missing = frame;
	};
	// Straight ahead from the pole over the line; the round's standings then wait for confirm.
	x.KeyDown("a");
	const Watch standings = WatchWindow(x, window, game, Scaled(60s), [&](const RgbFrame &frame) {
		seen(frame);
		return ShowsHeaderBand(frame) && PlateAcross(frame, 94, 60, 135);
	});
	x.KeyUp("a");
	KeepFrameIn(YRVO_PLAYTEST_DIR, standings.frame, "readable-podium-standings.png");
	ASSERT_TRUE(standings.found) << "no standings after the finish (see " << YRVO_PLAYTEST_DIR
								 << "/readable-podium-standings.png)\n"
								 << game.output();
	const Watch results = PressUntilAnswered(x, window, game, "Return", 20, Scaled(1s), Scaled(4s),
		[&](const RgbFrame &frame) {
			seen(frame);
			return !grades.Shown(frame).empty();
		});
	KeepFrameIn(YRVO_PLAYTEST_DIR, results.frame, "readable-podium-grade.png");
	ASSERT_TRUE(results.found) << "no grade letter of the data set on the results screen (see " << YRVO_PLAYTEST_DIR
							   << "/readable-podium-grade.png)\n"
							   << game.output();
	EXPECT_EQ(grades.Shown(results.frame).size(), 1u) << "the letters shown: " << grades.Shown(results.frame);
	// The prompt slides in at the bottom left once the grade has been told.
	const Watch prompt = WatchWindow(x, window, game, Scaled(15s), [&](const RgbFrame &frame) {
		seen(frame);
		return PictureMatch(frame, confirm, 2, 184) > 0.9;
	});
	KeepFrameIn(YRVO_PLAYTEST_DIR, prompt.frame, "readable-podium-prompt.png");
	EXPECT_TRUE(prompt.found) << "no confirm glyph under the results (see " << YRVO_PLAYTEST_DIR
							  << "/readable-podium-prompt.png)";
	if (!missing.empty())
		KeepFrameIn(YRVO_PLAYTEST_DIR, missing, "readable-podium-missing.png");
	EXPECT_TRUE(missing.empty()) << "a missing picture shows (see " << YRVO_PLAYTEST_DIR
								 << "/readable-podium-missing.png)";
	EXPECT_THAT(game.output(), Not(HasSubstr("invalid sprite frame")));
	x.Close(window);
	game.WaitForExit(Scaled(10s));
}

// The data set's glyph of a button is what a screen shows for it: read from
// the archive, compared with the window by the prompt's place.
TEST(ThePlayerReadsTheScreen, TheButtonGlyphsAreTheDataSetsPictures)
{
	const DataPicture rest = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/TLB_C");
	const DataPicture pressed = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/TLB_CB");
	ASSERT_FALSE(rest.empty());
	ASSERT_EQ(rest.width, 13);
	// The glyph and its pressed form differ; neither is a blank square of one colour.
	int differing = 0, colours = 0;
	for (std::size_t i = 0; i < rest.pixels.size(); i++)
	{
		differing += rest.pixels[i] != pressed.pixels[i];
		colours += rest.pixels[i] != rest.pixels[rest.width * 6 + 6];
	}
	EXPECT_GT(differing, 10);
	EXPECT_GT(colours, 20) << "the symbol stands out of its button";
	// The match finds the picture where it is drawn and nowhere else.
	RgbFrame frame;
	frame.width = 640, frame.height = 400;
	frame.rgb.assign(640 * 400 * 3, 0);
	for (int y = 0; y < rest.height * 2; y++)
		for (int x = 0; x < rest.width * 2; x++)
		{
			const auto &p = rest.pixels[(y / 2) * rest.width + x / 2];
			if (p[3])
				for (int c = 0; c < 3; c++)
					frame.rgb[((10 * 2 + y) * 640 + 20 * 2 + x) * 3 + c] = static_cast<uint8_t>(p[c]);
		}
	EXPECT_GT(PictureMatch(frame, rest, 20, 10), 0.99);
	EXPECT_LT(PictureMatch(frame, rest, 21, 10), 0.9);
	EXPECT_LT(PictureMatch(frame, pressed, 20, 10), 0.9);
}

} // namespace

} // namespace unity_game_readable_display_test
