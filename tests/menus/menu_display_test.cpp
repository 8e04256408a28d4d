// The menus as a player meets them: the real program on the X display. Asked
// to play a replay whose course is not loaded, the "Demo Playback" box stands
// over the title (its band and its header read back from the window), Enter
// sends it away after its fade, and F3 toggles the HUD with no menu open.
// After the first run, a key on the title opens the profile select; a new
// profile is made and given a character with the keyboard, the main menu's
// "Play" leads through character select to the play menu, and "Quit" ends the
// program with the profile saved. With the guest's character chosen, "Local
// Play" leads through the game and race modes and the difficulty screen to the
// cup grid: the Ring Cup's Grand Prix starts MAP01, where its bots race off
// through the item boxes ahead of the waiting player, and a match race
// reaches MAP01 through the cup's level list. In a level the menu key opens
// the pause wheel, Back closes it, and EXIT GAME with its box returns to the title.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/picture_builder.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_menus_menu_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HasSubstr;

// The program with its output read as it comes; killed at the latest when this goes.
class Game
{
public:
	explicit Game(const ProgramOptions &options)
	{
		pid_ = start_program(options, &fd_);
		if (fd_ >= 0)
			fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
	}
	~Game()
	{
		if (Running())
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
		if (fd_ >= 0)
			close(fd_);
	}
	Game(const Game &) = delete;
	Game &operator=(const Game &) = delete;

	pid_t pid() const { return pid_; }
	const std::string &output()
	{
		char buffer[4096];
		ssize_t n;
		while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0)
			output_.append(buffer, static_cast<std::size_t>(n));
		return output_;
	}
	bool Running()
	{
		output();
		if (pid_ <= 0 || exited_)
			return false;
		exited_ = waitpid(pid_, &status_, WNOHANG) == pid_;
		return !exited_;
	}
	// The exit status once it has ended; -1 while it runs or after a signal.
	int ExitStatus()
	{
		if (Running() || !WIFEXITED(status_))
			return -1;
		return WEXITSTATUS(status_);
	}
	// Waits until the output holds the text; false when the time ran out.
	bool WaitForOutput(const std::string &text, Clock::duration limit)
	{
		const auto end = Clock::now() + limit;
		while (Clock::now() < end && Running())
		{
			if (output().find(text) != std::string::npos)
				return true;
			std::this_thread::sleep_for(30ms);
		}
		return output().find(text) != std::string::npos;
	}

private:
	pid_t pid_ = -1;
	int fd_ = -1;
	bool exited_ = false;
	int status_ = 0;
	std::string output_;
};

// Keeps a frame in the build folder for a person to look at.
void KeepFrame(const RgbFrame &frame, const std::string &name)
{
	if (frame.empty())
		return;
	std::filesystem::create_directories(YRVO_PLAYTEST_DIR);
	yrvo::fixtures::PngPicture picture;
	picture.width = frame.width;
	picture.height = frame.height;
	picture.kind = yrvo::fixtures::PngPicture::Kind::kRgb;
	picture.pixels = frame.rgb;
	const yrvo::fixtures::Bytes png = yrvo::fixtures::PngFile(picture);
	write_file(std::string(YRVO_PLAYTEST_DIR) + "/" + name,
		std::string(reinterpret_cast<const char *>(png.data()), png.size()));
}

int Distance(const uint8_t *a, const uint8_t *b)
{
	return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// The rows of the 320 x 200 picture that one colour fills across the whole
// width (the box's band), as a range of base rows; empty when there is none.
struct Band
{
	int top = -1, bottom = -1; // in base rows
	bool found() const { return top >= 0; }
	int height() const { return bottom - top + 1; }
};

// A row of the band: one colour across the width (the body's letters cover
// some of it), and not the colour of the dimmed screen at the top.
bool BandRow(const RgbFrame &frame, int y)
{
	const uint8_t *first = frame.at(frame.width / 64, y);
	if (Distance(first, frame.at(frame.width / 64, 1)) <= 24)
		return false;
	int same = 0, count = 0;
	for (int x = frame.width / 64; x < frame.width - frame.width / 64; x += 2, count++)
		same += Distance(frame.at(x, y), first) <= 12;
	return same * 10 >= count * 4;
}

Band FindBand(const RgbFrame &frame)
{
	Band band;
	for (int row = 0; row < 200; row++)
	{
		const int y = row * frame.height / 200 + frame.height / 400;
		if (!BandRow(frame, y))
		{
			if (band.found() && band.bottom >= band.top)
				break;
			continue;
		}
		if (!band.found())
			band.top = row;
		band.bottom = row;
	}
	return band;
}

// Pixels of the header's place (above the band, from x 32) that stand out from the dimmed screen.
int HeaderPixels(const RgbFrame &frame, const Band &band)
{
	const int y0 = (band.top - 10) * frame.height / 200, y1 = (band.top - 2) * frame.height / 200;
	const int x0 = 32 * frame.width / 320, x1 = 140 * frame.width / 320;
	const uint8_t *background = frame.at(4, y0);
	int lit = 0;
	for (int y = std::max(0, y0); y < y1; y++)
		for (int x = x0; x < x1; x++)
			lit += Distance(frame.at(x, y), background) > 90;
	return lit;
}

// The box fully risen: a band of 16 + 8n rows centred on the screen, its header's letters above it.
bool Risen(const RgbFrame &frame)
{
	const Band band = FindBand(frame);
	if (!band.found() || band.height() < 14 || band.height() > 64)
		return false;
	return std::abs(band.top - ((200 - band.height()) / 2 + 1)) <= 1 && HeaderPixels(frame, band) > 20;
}

struct Watch
{
	RgbFrame frame;
	bool found = false;
};

Watch WatchWindow(XSession &x, unsigned long window, Game &game, Clock::duration limit,
	const std::function<bool(const RgbFrame &)> &wanted)
{
	Watch watch;
	const auto end = Clock::now() + limit;
	while (Clock::now() < end && game.Running())
	{
		RgbFrame frame = x.Capture(window);
		if (!frame.empty())
		{
			watch.frame = std::move(frame);
			if (wanted(watch.frame))
			{
				watch.found = true;
				break;
			}
		}
		std::this_thread::sleep_for(30ms);
	}
	return watch;
}

// The program in a window on the X display, its home in the folder.
ProgramOptions WindowedOptions(const TempDir &home, const std::vector<std::string> &more)
{
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nosound", "-win"};
	options.args.insert(options.args.end(), more.begin(), more.end());
	options.home = home.path().string();
	options.cwd = (home.path() / "quelvarine").string();
	options.display = true;
	return options;
}

// The program's window once it shows, with the keyboard given to it; 0 when none came.
unsigned long WaitForWindow(XSession &x, Game &game)
{
	unsigned long window = 0;
	for (const auto end = Clock::now() + Scaled(30s); !window && Clock::now() < end && game.Running();)
	{
		window = x.FindWindow(game.pid());
		std::this_thread::sleep_for(Scaled(30ms));
	}
	if (window)
		x.Focus(window);
	return window;
}

// Types a console line, as a person at the keyboard would.
void TypeLine(XSession &x, const std::string &keys)
{
	for (char c : keys)
	{
		x.Tap(std::string(1, c));
		std::this_thread::sleep_for(40ms);
	}
	x.Tap("Return");
}

// A replay of MAP01 recorded by the program itself, its course renamed to one
// that is not loaded: its summary reads, its playback is refused.
std::string RecordElsewhereReplay(const TempDir &home, const std::filesystem::path &folder)
{
	ProgramOptions record;
	record.args = {"-home", home.path().string(), "-nosound", "-win", "-warp", "MAP01", "-record", "elsewhere",
		"+wait 70", "+quit"};
	record.home = home.path().string();
	record.cwd = folder.string();
	record.display = true;
	const ProgramRun run = run_program(record);
	std::filesystem::path replay;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(home.path()))
		if (entry.is_regular_file() && entry.path().extension() == ".lmp" &&
			entry.path().filename().string().rfind("elsewhere", 0) == 0)
			replay = entry.path();
	if (replay.empty())
	{
		ADD_FAILURE() << "-record left no replay\n" << run.output;
		return {};
	}
	std::string bytes = read_file(replay.string());
	const std::size_t map = bytes.find("MAP01", 100);
	if (map == std::string::npos)
	{
		ADD_FAILURE() << "no course name in the replay";
		return {};
	}
	bytes[map + 4] = '7';
	write_file((folder / "elsewhere.lmp").string(), bytes);
	return "elsewhere";
}

TEST(ThePlayerMeetsTheMessageBox, ARefusedReplayIsToldOverTheTitleAndEnterSendsItAway)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	const std::string replay = RecordElsewhereReplay(home, folder);
	ASSERT_FALSE(replay.empty());

	Game game(WindowedOptions(home, {"-playdemo", replay}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();

	// The box: a band across the whole width, its header above it, settled in place.
	const Watch shown = WatchWindow(x, window, game, 30s, [](const RgbFrame &frame) { return Risen(frame); });
	KeepFrame(shown.frame, "messagebox-shown.png");
	ASSERT_TRUE(shown.found) << "no message box band with its header over the title (see " << YRVO_PLAYTEST_DIR
							 << "/messagebox-shown.png)\n"
							 << game.output();
	EXPECT_TRUE(game.WaitForOutput("features a course that is not currently loaded.", Scaled(5s))) << game.output();
	const Band band = FindBand(shown.frame);

	// The title takes keys once it has run for three seconds of game time: the player presses Enter until the
	// box starts to sink, and it is gone after its fade.
	bool sinking = false;
	for (const auto end = Clock::now() + Scaled(20s); !sinking && Clock::now() < end && game.Running();)
	{
		x.Tap("Return");
		sinking = WatchWindow(x, window, game, 2500ms, [&](const RgbFrame &frame) {
			const Band now = FindBand(frame);
			return !now.found() || now.top > band.top;
		}).found;
	}
	EXPECT_TRUE(sinking) << "Enter never closed the box";
	// (The title's own strip under the version text stays at the bottom.)
	const Watch gone = WatchWindow(x, window, game, 5s, [](const RgbFrame &frame) {
		const Band now = FindBand(frame);
		return !now.found() || now.top >= 150;
	});
	KeepFrame(gone.frame, "messagebox-gone.png");
	EXPECT_TRUE(gone.found) << "Enter left the box on the title (see " << YRVO_PLAYTEST_DIR << "/messagebox-gone.png)";

	// F3 with no menu open toggles the HUD; the console tells the setting.
	x.Tap("F3");
	std::this_thread::sleep_for(Scaled(300ms));
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(500ms));
	TypeLine(x, "showhud");
	EXPECT_TRUE(game.WaitForOutput("\"showhud\" is \"No\"", Scaled(5s))) << game.output();
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(500ms));
	x.Tap("F3");
	std::this_thread::sleep_for(Scaled(300ms));
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(500ms));
	TypeLine(x, "showhud");
	EXPECT_TRUE(game.WaitForOutput("\"showhud\" is \"Yes\"", Scaled(5s))) << game.output();

	x.Close(window);
}

// The width in menu pixels of the tooltip on the strip across the top, told
// by the pixels that stand out from the strip's own colour; -1 without a strip.
int TooltipWidth(const RgbFrame &frame)
{
	const auto at = [&frame](int x, int y) {
		return frame.at(x * frame.width / 320 + frame.width / 640, y * frame.height / 200 + frame.height / 400);
	};
	const uint8_t *plate = at(4, 4);
	if (Distance(at(316, 4), plate) > 12 || Distance(at(160, 3), plate) > 12 || Distance(at(4, 20), plate) > 12)
		return -1;
	int left = -1, right = -1;
	for (int x = 2; x < 318; x++)
		for (int y = 9; y < 21; y++)
			if (Distance(at(x, y), plate) > 60)
			{
				if (left < 0)
					left = x;
				right = x;
				break;
			}
	return left < 0 ? 0 : right - left + 1;
}

class MenuRoad
{
public:
	MenuRoad(XSession &x, Game &game, unsigned long window) : x_(x), game_(game), window_(window) {}

	// Taps a key and lets the menu take it (its repeat delay and a transition).
	void Tap(const std::string &key, int times = 1)
	{
		for (int i = 0; i < times; i++)
		{
			x_.Tap(key);
			std::this_thread::sleep_for(Scaled(350ms));
		}
	}
	// Waits for a tooltip as wide as the given text's share of the first one seen.
	bool WaitForTooltip(double width, const std::string &frame, Clock::duration limit = Scaled(8s))
	{
		const Watch watch = WatchWindow(x_, window_, game_, limit, [&](const RgbFrame &f) {
			const int w = TooltipWidth(f);
			return w > 0 && std::abs(w - width) <= width * 0.12;
		});
		KeepFrame(watch.frame, frame);
		last_ = TooltipWidth(watch.frame);
		return watch.found;
	}
	int last() const { return last_; }
	// Presses the key until the strip across the top changes (a press during a transition is not
	// read); true when the new strip is as wide as the given text's share.
	bool PressUntil(const std::string &key, double width, const std::string &frame)
	{
		const int before = TooltipWidth(x_.Capture(window_));
		for (int press = 0; press < 4; press++)
		{
			Tap(key);
			const Watch watch = WatchWindow(x_, window_, game_, Scaled(3s),
				[&](const RgbFrame &f) { return std::abs(TooltipWidth(f) - before) > 3; });
			if (!watch.found)
				continue;
			// The new screen may fade in: its strip is read once it shows whole.
			return WaitForTooltip(width, frame, Scaled(3s));
		}
		return false;
	}

private:
	XSession &x_;
	Game &game_;
	unsigned long window_;
	int last_ = -1;
};

// A home whose progress file, written by the game's own writer, has the first run done.
void HomeAfterTheFirstRun(const TempDir &home)
{
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	M_NewGameDataStruct();
	gamedata->gonerlevel = GDGONER_DONE;
	const std::vector<uint8_t> bytes = yrvo::gamedata_file_bytes(yrvo::gamedata_document());
	write_file((folder / "queldata.dat").string(), std::string(bytes.begin(), bytes.end()));
}

TEST(ThePlayerMeetsTheMenus, ANewProfileWithItsCharacterThenPlayAndQuit)
{
	// Its fixed pauses in the profile editor lose presses on a loaded machine (a press during a screen's fade is
	// not read); until it waits for what the window shows, it runs when asked.
	if (!std::getenv("YRVO_TEST_MENU_WALKS"))
		GTEST_SKIP() << "set YRVO_TEST_MENU_WALKS=1 to walk the profile editor";
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	const std::filesystem::path folder = home.path() / "quelvarine";

	Game game(WindowedOptions(home, {"-skipintro"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);

	// The title takes a key: the profile select, its tooltip across the top.
	const Watch select = WatchWindow(x, window, game, Scaled(30s), [&](const RgbFrame &frame) {
		if (TooltipWidth(frame) > 0)
			return true;
		x.Tap("Return");
		std::this_thread::sleep_for(Scaled(300ms));
		return false;
	});
	KeepFrame(select.frame, "menus-profile-select.png");
	ASSERT_TRUE(select.found) << "no profile select after a key on the title (see " << YRVO_PLAYTEST_DIR
							  << "/menus-profile-select.png)\n"
							  << game.output();
	// Tooltip widths go by their texts' lengths.
	const double perCharacter = TooltipWidth(select.frame) / 48.0;
	std::this_thread::sleep_for(Scaled(500ms));

	// The card after the guest makes a new profile; its ID is typed in.
	road.Tap("Right");
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(500ms));
	road.Tap("Return"); // "Profile ID"
	std::this_thread::sleep_for(Scaled(500ms));
	road.Tap("BackSpace", 6);
	for (const char *key : {"r", "a", "c", "e", "r"})
		road.Tap(key);
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(500ms));

	// Its character page: the character at speed 7, weight 3, a colour, ready.
	road.Tap("Down", 4);
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(500ms));
	road.Tap("Right", 2);
	road.Tap("Up", 2);
	road.Tap("Return");
	road.Tap("Right");
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(2s));
	const Watch editor = WatchWindow(x, window, game, Scaled(2s), [](const RgbFrame &) { return true; });
	KeepFrame(editor.frame, "menus-editor.png");

	// "Confirm", and yes: the main menu, "Play" under the cursor.
	road.Tap("Down");
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(500ms));
	road.Tap("Return");
	EXPECT_TRUE(road.WaitForTooltip(perCharacter * 36, "menus-main.png"))
		<< "no main menu after confirming the profile (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR
		<< "/menus-main.png)";

	// "Play": player 1 joins with a key, takes the new profile and its set-up, and is ready.
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(800ms));
	bool play = false;
	for (int press = 0; press < 6 && !play; press++)
	{
		road.Tap("Return");
		play = road.WaitForTooltip(perCharacter * 27, "menus-play.png", Scaled(1500ms));
	}
	EXPECT_TRUE(play) << "no play menu after character select (tooltip " << road.last() << " wide, see "
					  << YRVO_PLAYTEST_DIR << "/menus-play.png)";

	// Back through character select to the main menu; "Quit", and yes.
	// (A key pressed while the screen fades is not read: wait for the wipe between screens.)
	road.Tap("Escape");
	std::this_thread::sleep_for(Scaled(2s));
	road.Tap("Escape");
	EXPECT_TRUE(road.WaitForTooltip(perCharacter * 36, "menus-main-again.png"))
		<< "no main menu after backing out (tooltip " << road.last() << " wide)";
	road.Tap("Down", 3);
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(800ms));
	road.Tap("Return");
	for (const auto end = Clock::now() + Scaled(15s); game.Running() && Clock::now() < end;)
		std::this_thread::sleep_for(Scaled(50ms));
	ASSERT_FALSE(game.Running()) << "the program did not quit\n" << game.output();
	EXPECT_EQ(game.ExitStatus(), 0) << game.output();

	const std::string profiles = read_file((folder / "quelprofiles.prf").string());
	EXPECT_THAT(profiles, HasSubstr("RACER")) << "the new profile is saved";
	EXPECT_THAT(profiles, HasSubstr("tinvarro")) << "with its character";
}

// The level in the window: no menu strip across the top, and many colours.
bool LevelShown(const RgbFrame &frame)
{
	if (frame.empty() || TooltipWidth(frame) >= 0)
		return false;
	std::vector<uint32_t> colours;
	for (int y = 0; y < frame.height; y += 7)
		for (int x = 0; x < frame.width; x += 7)
		{
			const uint8_t *p = frame.at(x, y);
			colours.push_back(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
		}
	std::sort(colours.begin(), colours.end());
	return std::unique(colours.begin(), colours.end()) - colours.begin() > 40;
}

// From the title to the play menu with the guest profile: a key on the title,
// the guest card, then character select with one player joined and ready.
// The play menu's tooltip width per character of its text; 0 when it never came.
double ToThePlayMenu(XSession &x, Game &game, unsigned long window, MenuRoad &road)
{
	const Watch select = WatchWindow(x, window, game, Scaled(30s), [&](const RgbFrame &frame) {
		if (TooltipWidth(frame) > 0)
			return true;
		x.Tap("Return");
		std::this_thread::sleep_for(Scaled(300ms));
		return false;
	});
	if (!select.found)
		return 0;
	const double perCharacter = TooltipWidth(select.frame) / 48.0;
	std::this_thread::sleep_for(Scaled(500ms));
	// The guest. A press made while the screen still fades is not read: press again until the main menu shows.
	bool main = false;
	for (int press = 0; press < 4 && !main; press++)
	{
		road.Tap("Return");
		main = road.WaitForTooltip(perCharacter * 36, "round-main.png", Scaled(3s));
	}
	if (!main)
		return 0;
	road.Tap("Return");
	std::this_thread::sleep_for(Scaled(800ms));
	// Character select takes a press for each step; the play menu is looked for before every press.
	for (int press = 0; press < 8; press++)
	{
		if (road.WaitForTooltip(perCharacter * 27, "round-play.png", Scaled(3s)))
			return perCharacter;
		road.Tap("Return");
	}
	return road.WaitForTooltip(perCharacter * 27, "round-play.png", Scaled(1500ms)) ? perCharacter : 0;
}

// The program on the play menu with the guest's character chosen, the first run done.
class ThePlayerStartsARound : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
		HomeAfterTheFirstRun(home);
		game.emplace(WindowedOptions(home, {"-skipintro"}));
		window = WaitForWindow(x, *game);
		ASSERT_NE(window, 0u) << "no window appeared\n" << game->output();
		road.emplace(x, *game, window);
		perCharacter = ToThePlayMenu(x, *game, window, *road);
		ASSERT_GT(perCharacter, 0) << "no play menu (tooltip " << road->last() << " wide, see " << YRVO_PLAYTEST_DIR
								   << "/round-play.png)\n"
								   << game->output();
	}
	void TearDown() override
	{
		if (window)
			x.Close(window);
	}

	// Confirms until the level starts, then waits for it to fill the window.
	void ExpectTheRoundStarts(const std::string &frame)
	{
		bool started = false;
		for (int press = 0; press < 4 && !started; press++)
		{
			road->Tap("Return");
			started = game->WaitForOutput("Speeding off to level...", Scaled(5s));
		}
		EXPECT_TRUE(started) << game->output();
		const Watch level = WatchWindow(x, window, *game, Scaled(20s), LevelShown);
		KeepFrame(level.frame, frame);
		EXPECT_TRUE(level.found) << "the level never filled the window (see " << YRVO_PLAYTEST_DIR << "/" << frame
								 << ")\n"
								 << game->output();
	}

	XSession x;
	TempDir home;
	std::optional<Game> game;
	unsigned long window = 0;
	std::optional<MenuRoad> road;
	double perCharacter = 0;
};

// The pixels of the upper half of the view in the item boxes' purple: the
// row of boxes across the straight ahead of the grid, as the player sees it
// from the pole. A spent box shows grey until it comes back.
int BoxPurplePixels(const RgbFrame &frame)
{
	static const uint8_t kPurple[3] = {96, 48, 149};
	int count = 0;
	for (int y = 0; y < frame.height / 2; y++)
		for (int x = 0; x < frame.width; x++)
			count += Distance(frame.at(x, y), kPurple) <= 40;
	return count;
}

TEST_F(ThePlayerStartsARound, TheGrandPrixOfTheRingCupStartsItsFirstCourse)
{
	MenuRoad &road = *this->road;

	// "Local Play": the data set locks neither prisons nor specials, so the game modes come first, "Race"
	// under the cursor; then the race modes, "Grand Prix" first.
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 47, "round-gamemodes.png"))
		<< "no game modes after Local Play (tooltip " << road.last() << " wide)";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 43, "round-racemodes.png"))
		<< "no race modes after Race (tooltip " << road.last() << " wide)";
	// The difficulty screen, "Cup Select" under the cursor.
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 23, "round-difficulty.png"))
		<< "no difficulty screen (tooltip " << road.last() << " wide)";
	// The cup grid: the strip names the Ring Cup.
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 8, "round-cups.png"))
		<< "no cup grid with the Ring Cup (strip " << road.last() << " wide)";
	// Confirming the cup starts its first course, MAP01, with the player's kart.
	ExpectTheRoundStarts("round-grandprix-level.png");

	// The player waits on the pole, the row of item boxes ahead. After the start signal (13.6 s into the
	// level with the cup's eight karts) its seven bots race off beside the standing kart and drive through
	// the row: the boxes go grey.
	std::this_thread::sleep_for(Scaled(6s));
	const RgbFrame countdown = x.Capture(window);
	KeepFrame(countdown, "grandprix-countdown.png");
	const int boxes = BoxPurplePixels(countdown);
	ASSERT_GT(boxes, 300) << "no item boxes ahead of the grid (see " << YRVO_PLAYTEST_DIR
						  << "/grandprix-countdown.png)";
	const Watch spent = WatchWindow(x, window, *game, Scaled(25s),
		[&](const RgbFrame &frame) { return BoxPurplePixels(frame) < boxes / 2; });
	KeepFrame(spent.frame, "grandprix-race.png");
	EXPECT_TRUE(spent.found) << "no bot took the boxes ahead (see " << YRVO_PLAYTEST_DIR << "/grandprix-race.png)";
}

TEST_F(ThePlayerStartsARound, AMatchRaceOnMap01FromTheLevelList)
{
	MenuRoad &road = *this->road;

	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 47, "match-gamemodes.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 43, "match-racemodes.png"));
	// "Match Race": its difficulty screen, "Map Select" under the cursor; the CPU row is stepped to Lv.3.
	ASSERT_TRUE(road.PressUntil("Down", perCharacter * 53, "match-racemodes-match.png"))
		<< "tooltip " << road.last() << " wide";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 26, "match-difficulty.png"))
		<< "no match-race difficulty screen (tooltip " << road.last() << " wide)";
	road.Tap("Up", 2);
	road.Tap("Right", 3);
	road.Tap("Down", 2);
	ASSERT_TRUE(road.WaitForTooltip(perCharacter * 26, "match-difficulty-cpu.png"));
	// The cup grid, then the Ring Cup's level list, then MAP01.
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 8, "match-cups.png")) << "strip " << road.last() << " wide";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 4, "match-levels.png"))
		<< "no level list of the Ring Cup (strip " << road.last() << " wide)";
	ExpectTheRoundStarts("match-level.png");
}

} // namespace

} // namespace unity_menus_menu_display_test

namespace unity_menus_menu_display_test
{

namespace
{

// The pause wheel's strip: two columns on the right, one at its left edge and one
// near the window's, of one colour over nearly the whole height.
bool PauseStripShown(const RgbFrame &frame)
{
	if (frame.empty())
		return false;
	const int edge = frame.width * 58 / 100, right = frame.width * 97 / 100;
	const uint8_t *colour = frame.at(right, frame.height / 2);
	int samples = 0, same = 0;
	for (int y = frame.height / 20; y < frame.height * 19 / 20; y += 4)
		for (int x : {edge, right})
		{
			samples++;
			same += Distance(frame.at(x, y), colour) == 0;
		}
	int outside = 0;
	for (int y = frame.height / 20; y < frame.height * 19 / 20; y += 4)
		outside += Distance(frame.at(frame.width / 2, y), colour) == 0;
	// Left of the strip the game shows through: a screen of one colour is no strip.
	return same * 100 >= samples * 95 && outside * 2 < samples / 2;
}

// MAP01 started from the command line (a Grand Prix's first round), with the first run done.
TEST(ThePlayerPausesARound, TheMenuKeyOpensTheWheelAndExitGameReturnsToTheTitle)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	Game game(WindowedOptions(home, {"-skipintro", "-warp", "MAP01"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	const Watch level = WatchWindow(x, window, game, Scaled(30s), LevelShown);
	KeepFrame(level.frame, "pause-level.png");
	ASSERT_TRUE(level.found) << "the level never filled the window\n" << game.output();
	ASSERT_FALSE(PauseStripShown(level.frame));

	const auto openWheel = [&](const std::string &frame) {
		Watch open;
		for (int press = 0; press < 4 && !open.found; press++)
		{
			road.Tap("Escape");
			open = WatchWindow(x, window, game, Scaled(2s), PauseStripShown);
		}
		KeepFrame(open.frame, frame);
		return open.found;
	};
	ASSERT_TRUE(openWheel("pause-open.png"))
		<< "the menu key showed no pause wheel (see " << YRVO_PLAYTEST_DIR << "/pause-open.png)\n"
		<< game.output();

	// Back closes the wheel and the race goes on; the menu key opens it again.
	road.Tap("Escape");
	const Watch resumed = WatchWindow(x, window, game, Scaled(3s),
		[](const RgbFrame &f) { return !PauseStripShown(f); });
	EXPECT_TRUE(resumed.found) << "Back left the wheel open";
	ASSERT_TRUE(openWheel("pause-again.png")) << game.output();

	// A Grand Prix round: the rule entries are hidden, so Down passes OPTIONS to EXIT GAME, confirmed twice:
	// the box, then the title.
	road.Tap("Down", 2);
	road.Tap("Return");
	const Watch box = WatchWindow(x, window, game, Scaled(5s), [](const RgbFrame &f) { return Risen(f); });
	KeepFrame(box.frame, "pause-exit-box.png");
	ASSERT_TRUE(box.found) << "EXIT GAME asked nothing (see " << YRVO_PLAYTEST_DIR << "/pause-exit-box.png)\n"
						   << game.output();
	bool left = false;
	for (int press = 0; press < 4 && !left; press++)
	{
		road.Tap("Return");
		left = WatchWindow(x, window, game, Scaled(3s), [](const RgbFrame &f) {
			return !Risen(f) && !PauseStripShown(f);
		}).found;
	}
	ASSERT_TRUE(left) << game.output();
	// On the title the menu key no longer opens the pause wheel.
	road.Tap("Escape");
	const Watch title = WatchWindow(x, window, game, Scaled(3s), PauseStripShown);
	KeepFrame(title.frame, "pause-title.png");
	EXPECT_FALSE(title.found) << "still in the level after EXIT GAME (see " << YRVO_PLAYTEST_DIR << "/pause-title.png)";
	EXPECT_TRUE(game.Running()) << game.output();
}

} // namespace

} // namespace unity_menus_menu_display_test
