// The menus as a player meets them: the real program on the X display. Asked
// to play a replay whose course is not loaded, the "Demo Playback" box stands
// over the title (its band, its header and its body's lines, eight rows apart
// with a blank row between them, read back from the window), Enter sends it
// away after its fade, and F3 toggles the HUD with no menu open.
// After the first run, a key on the title opens the profile select; a new
// profile is made and given a character with the keyboard, the main menu's
// "Play" leads through character select to the play menu, and "Quit" ends the
// program with the profile saved. With the guest's character chosen, "Local
// Play" leads through the game and race modes and the difficulty screen to the
// cup grid: the Ring Cup's Grand Prix starts MAP01, where its bots race off
// through the item boxes ahead of the waiting player, and a match race
// reaches MAP01 through the cup's level list. In a level the menu key opens
// the pause wheel, Back closes it, and EXIT GAME with its box returns to the title;
// with the wheel's pictures its icons stand and turn where the menu's layout
// puts them, beside the row's large name, the level's title and thumbnail.
// Online, an address typed into "Direct Join" and the server browser's row
// (the server's name and "1 server found" read from the window) each join a
// dedicated server on 127.0.0.1 and reach its level. A host's pause wheel
// opens the add-ons browser, which loads a file of the add-ons folder and
// counts it under the listing. A host on a port in use is told so in a box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "basedata/art.h"
#include "console/console.h"
#include "fixtures/archive_builder.h"
#include "fixtures/cup_builder.h"
#include "fixtures/ogg_builder.h"
#include "fixtures/picture_builder.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "game/game_process.h"
#include "game/readable_frame.h"
#include "game/x_session.h"
#include "info/info_maincfg.h"
#include "net/ms_double.h"
#include "net/net_program.h"
#include "net/private_network.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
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
	explicit Game(const ProgramOptions &options) : statuspath_(TestStatusPathIn(options.args))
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
	// The state the game wrote after its last frame (WindowedGame has it write one).
	GameStatus Status() const { return ReadGameStatus(statuspath_); }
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
	std::string statuspath_;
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

// The screen as kept shows no missing-picture sign: every picture it asks for is in the data set.
void ExpectReadable(const RgbFrame &frame, const std::string &name)
{
	KeepFrame(frame, name);
	EXPECT_FALSE(ShowsMissingSign(frame)) << "a missing picture shows (see " << YRVO_PLAYTEST_DIR << "/" << name << ")";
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
bool BandRow(const RgbFrame &frame, int y, int apart_from_top = 24)
{
	const uint8_t *first = frame.at(frame.width / 64, y);
	if (Distance(first, frame.at(frame.width / 64, 1)) <= apart_from_top)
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
// Every run of band rows is tried, and a row need differ little from the top: over a dimmed dark
// level the box's navy comes within 21 of the top's colour, and lone dark rows pass for band rows.
bool Risen(const RgbFrame &frame)
{
	const auto settled = [&](const Band &band) {
		return band.height() >= 14 && band.height() <= 64 &&
			std::abs(band.top - ((200 - band.height()) / 2 + 1)) <= 1 && HeaderPixels(frame, band) > 20;
	};
	Band run;
	for (int row = 0; row < 200; row++)
	{
		if (!BandRow(frame, row * frame.height / 200 + frame.height / 400, 12))
		{
			if (run.found() && settled(run))
				return true;
			run = {};
			continue;
		}
		if (!run.found())
			run.top = row;
		run.bottom = row;
	}
	return run.found() && settled(run);
}

// The body's lines in the band: runs of base rows whose pixels stand out from the band's colour, as
// {first, last} base rows. Lines that run into each other read as one run.
std::vector<std::pair<int, int>> BodyLines(const RgbFrame &frame, const Band &band)
{
	std::vector<std::pair<int, int>> lines;
	const uint8_t *fill = frame.at(frame.width / 64, band.top * frame.height / 200 + frame.height / 400);
	for (int row = band.top; row <= band.bottom; row++)
	{
		const int y = row * frame.height / 200 + frame.height / 400;
		int lit = 0;
		for (int x = 0; x < frame.width; x++)
			lit += Distance(frame.at(x, y), fill) > 150;
		if (lit < 4)
			continue;
		if (!lines.empty() && lines.back().second == row - 1)
			lines.back().second = row;
		else
			lines.push_back({row, row});
	}
	return lines;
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
	return WindowedGame(home, more, home.path() / "quelvarine");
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
	const ProgramRun run = run_program(
		WindowedGame(home, {"-warp", "MAP01", "-record", "elsewhere", "+wait 70", "+quit"}, folder));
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
	const Watch shown = WatchWindow(x, window, game, Scaled(30s), [](const RgbFrame &frame) { return Risen(frame); });
	KeepFrame(shown.frame, "messagebox-shown.png");
	ASSERT_TRUE(shown.found) << "no message box band with its header over the title (see " << YRVO_PLAYTEST_DIR
							 << "/messagebox-shown.png)\n"
							 << game.output();
	EXPECT_TRUE(game.WaitForOutput("features a course that is not currently loaded.", Scaled(5s))) << game.output();
	const Band band = FindBand(shown.frame);

	// Its two lines stand eight rows apart, a blank row between them: the letters never run into each other.
	const auto lines = BodyLines(shown.frame, band);
	ASSERT_EQ(lines.size(), 2u) << "the body's lines run into each other or are missing (see " << YRVO_PLAYTEST_DIR
								<< "/messagebox-shown.png)";
	EXPECT_EQ(lines[1].first - lines[0].first, 8);
	EXPECT_LT(lines[0].second, lines[1].first - 1) << "no blank row between the lines";
	EXPECT_EQ(lines[0].first, band.top + 4);

	// The title takes keys once it has run for three seconds of game time: the player presses Enter until the
	// box starts to sink, and it is gone after its fade.
	// (Held until the box moves: a slowed program reads its keys once a frame, and a tap may fall between.)
	const auto sinks = [&](const RgbFrame &frame) {
		const Band now = FindBand(frame);
		return !now.found() || now.top > band.top;
	};
	bool sinking = false;
	for (const auto end = Clock::now() + Scaled(20s); !sinking && Clock::now() < end && game.Running();)
	{
		{
			const KeyRepeatOff once(x);
			x.KeyDown("Return");
			sinking = WatchWindow(x, window, game, Scaled(1s), sinks).found;
			x.KeyUp("Return");
		}
		sinking = sinking || WatchWindow(x, window, game, Scaled(1500ms), sinks).found;
	}
	EXPECT_TRUE(sinking) << "Enter never closed the box";
	// (The title's own strip under the version text stays at the bottom.)
	const Watch gone = WatchWindow(x, window, game, Scaled(5s), [](const RgbFrame &frame) {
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

// A game hosted from the command line on a port another program holds: the box over its screen says so, and the
// race goes on alone.
TEST(ThePlayerMeetsTheMessageBox, AHostOnAPortInUseIsToldOverItsScreen)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	std::filesystem::create_directories(home.path() / "quelvarine");
	const yrvo::netproxy::UdpSocket holder; // holds the port on 127.0.0.1
	const std::string port = std::to_string(holder.port());
	Game game(WindowedOptions(home,
		Offline({"-skipintro", "-warp", "MAP01", "-server", "-port", port, "-bindaddr", "127.0.0.1"})));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	const Watch shown = WatchWindow(x, window, game, Scaled(30s), [](const RgbFrame &frame) { return Risen(frame); });
	KeepFrame(shown.frame, "busyport-shown.png");
	EXPECT_TRUE(shown.found) << "no message box band with its header over the level (see " << YRVO_PLAYTEST_DIR
							 << "/busyport-shown.png)\n"
							 << game.output();
	EXPECT_TRUE(game.WaitForOutput("Cannot host on port " + port, Scaled(5s))) << game.output();
	EXPECT_TRUE(game.Running()) << "the game goes on\n" << game.output();
}

// A pixel of the 320 x 200 menu picture, at the middle of its place in the window.
const uint8_t *MenuPixel(const RgbFrame &frame, int x, int y)
{
	return frame.at(x * frame.width / 320 + frame.width / 640, y * frame.height / 200 + frame.height / 400);
}

// The tooltip on the strip across the top: its first and last columns in menu
// pixels, told by the pixels that stand out from the strip's own colour.
struct Tooltip
{
	bool strip = false;
	int left = -1, right = -1;
	int width() const { return !strip ? -1 : left < 0 ? 0 : right - left + 1; }
	int centre() const { return (left + right) / 2; }
};

Tooltip ReadTooltip(const RgbFrame &frame)
{
	Tooltip tooltip;
	if (frame.empty())
		return tooltip;
	const uint8_t *plate = MenuPixel(frame, 4, 4);
	if (Distance(MenuPixel(frame, 316, 4), plate) > 12 || Distance(MenuPixel(frame, 160, 3), plate) > 12 ||
		Distance(MenuPixel(frame, 4, 20), plate) > 12)
		return tooltip;
	// One colour along the whole of its top row: the loading screen's stripes
	// match the three pixels above (a slow start shows it for a while).
	for (int x = 8; x < 316; x += 4)
		if (Distance(MenuPixel(frame, x, 4), plate) > 12)
			return tooltip;
	tooltip.strip = true;
	for (int x = 2; x < 318; x++)
		for (int y = 9; y < 21; y++)
			if (Distance(MenuPixel(frame, x, y), plate) > 60)
			{
				if (tooltip.left < 0)
					tooltip.left = x;
				tooltip.right = x;
				break;
			}
	return tooltip;
}

// The width in menu pixels of the tooltip; -1 without a strip.
int TooltipWidth(const RgbFrame &frame)
{
	return ReadTooltip(frame).width();
}

// The profile editor's selected row (0 "Profile ID" to 5 "Confirm"): the one bar
// of the six across the screen whose colour is not the others'; -1 when none is.
int EditorRow(const RgbFrame &frame)
{
	static const int kBarTops[] = {41, 61, 91, 111, 131, 171};
	if (frame.empty())
		return -1;
	const auto bar = [&frame](int row) { return MenuPixel(frame, 312, kBarTops[row] + 4); };
	const int rows = static_cast<int>(std::size(kBarTops));
	for (int row = 0; row < rows; row++)
	{
		int others = 0;
		for (int other = 0; other < rows; other++)
			others += other != row && Distance(bar(other), bar(row)) > 40;
		// The others all alike, this one apart.
		if (others == rows - 1 && Distance(bar((row + 1) % rows), bar((row + 2) % rows)) <= 12)
			return row;
	}
	return -1;
}

// The typing overlay's text box: the menu row of its top edge and the width of
// the text typed in it (without its caret); top -1 while there is none.
struct TypingBox
{
	int top = -1, text = 0;
};

TypingBox ReadTypingBox(const RgbFrame &frame)
{
	TypingBox box;
	if (frame.empty())
		return box;
	// The top edge runs from x 28 to 292 in one colour, unlike the dimmed screen beside it.
	for (int y = 40; y < 120 && box.top < 0; y++)
	{
		const uint8_t *edge = MenuPixel(frame, 30, y);
		if (Distance(edge, MenuPixel(frame, 20, y)) <= 40 || Distance(edge, MenuPixel(frame, 30, y + 1)) <= 40)
			continue;
		bool straight = true;
		for (int x = 30; x <= 290 && straight; x += 4)
			straight = Distance(MenuPixel(frame, x, y), edge) <= 12;
		if (straight)
			box.top = y;
	}
	if (box.top < 0)
		return box;
	// The letters' upper rows: the blinking caret after them is an underline, on the ninth row below the edge (an
	// empty box's caret read as text would stay there however often BackSpace is pressed).
	const uint8_t *fill = MenuPixel(frame, 289, box.top + 2);
	for (int x = 30; x < 289; x++)
		for (int y = box.top + 3; y < box.top + 9; y++)
			if (Distance(MenuPixel(frame, x, y), fill) > 60)
			{
				box.text = x - 31;
				break;
			}
	return box;
}

// The share of the menu pixels in a rectangle that differ between two frames of one size.
double ChangedShare(const RgbFrame &a, const RgbFrame &b, int x0, int y0, int x1, int y1)
{
	if (a.empty() || b.empty() || a.width != b.width || a.height != b.height)
		return 0;
	int changed = 0, count = 0;
	for (int y = y0; y < y1; y++)
		for (int x = x0; x < x1; x++, count++)
			changed += Distance(MenuPixel(a, x, y), MenuPixel(b, x, y)) > 60;
	return count ? static_cast<double>(changed) / count : 0;
}

// The sound test deck's cursor, an arrow bobbing above the selected button (the buttons' tops at menu row 140): the
// menu column at the middle of the pixels of the band above the buttons that stand out from the backdrop; -1 when
// none do.
int DeckCursor(const RgbFrame &frame)
{
	if (frame.empty())
		return -1;
	const uint8_t *backdrop = MenuPixel(frame, 4, 130);
	int sum = 0, count = 0;
	for (int y = 124; y < 139; y++)
		for (int x = 8; x < 312; x++)
			if (Distance(MenuPixel(frame, x, y), backdrop) > 40)
				sum += x, count++;
	return count ? sum / count : -1;
}

// Whether the character grid's cursor left a cell for its neighbour one step along
// (dx, dy): both cells changed between the frames (the cursor's own animation
// changes only the cell it stands on).
bool GridCursorMoved(const RgbFrame &before, const RgbFrame &now, int dx, int dy)
{
	const auto cell = [](int i) { return 16 * i + 4 * (i / 3); };
	const auto changed = [&](int i, int j) {
		const int x = 133 + cell(i), y = 10 + cell(j);
		return ChangedShare(before, now, x + 1, y + 1, x + 15, y + 15) > 0.2;
	};
	for (int i = 0; i < 9; i++)
		for (int j = 0; j < 9; j++)
		{
			const int ni = i + dx, nj = j + dy;
			if (ni >= 0 && ni < 9 && nj >= 0 && nj < 9 && changed(i, j) && changed(ni, nj))
				return true;
		}
	return false;
}

// Whether the tooltip is as wide as a text of the given width (as the first one seen gives the width of a letter).
bool TooltipIs(const RgbFrame &frame, double width, double tolerance = 0.12)
{
	const int w = TooltipWidth(frame);
	return w > 0 && std::abs(w - width) <= width * tolerance;
}

// The player at the keyboard. A program reads its keys once a frame and a slowed build's frame lasts hundreds of
// milliseconds, so a tap may fall between two reads and be lost: a key is held down until the window shows what
// it leads to, then let go, and pressed again only when no answer came. A held button is still one press: it acts
// on the read that first sees it down. A held direction repeats after six tics (171 ms at full speed), which a
// busy machine's look at the window may outlast: a direction is let go by then, answered or not. The display's
// key repeat is off while a key is held.
class MenuRoad
{
public:
	MenuRoad(XSession &x, Game &game, unsigned long window) : x_(x), game_(game), window_(window) {}

	// Holds the key until a frame shows the answer, at most `hold`, then waits up to `after` more for a late one.
	Watch Press(const std::string &key, const std::function<bool(const RgbFrame &)> &answered,
		Clock::duration hold = Scaled(1500ms), Clock::duration after = Scaled(1500ms))
	{
		const bool direction = key == "Up" || key == "Down" || key == "Left" || key == "Right";
		const Clock::duration held = direction ? std::min(hold, DirectionHold()) : hold;
		Watch watch = HoldKeyUntil(x_, window_, game_, key, held, answered);
		if (!watch.found)
			watch = WatchWindow(x_, window_, game_, hold - held + after, answered);
		// The release is read before the next press comes.
		std::this_thread::sleep_for(Scaled(60ms));
		return watch;
	}
	// A direction's longest hold: about a slowed program's frame, and short of its repeat at full speed.
	static Clock::duration DirectionHold() { return Scaled(100ms); }
	// A direction held as a finger holds it, for a move the window tells only by where it ends.
	Watch Step(const std::string &key, const std::function<bool(const RgbFrame &)> &wanted,
		Clock::duration after = Scaled(700ms))
	{
		return Press(key, wanted, DirectionHold(), after);
	}
	// Presses the key, again each time no answer came (a press during a fade or a slide, or before the title takes
	// keys, is not read), until a frame shows what is wanted or the time is up. The presses come often, as an intro
	// takes one for each of its scenes; but once a press has changed the screen, what it opens is let come whole
	// first (a menu that slides in takes keys before its strip can be read).
	Watch PressUntilSeen(const std::string &key, const std::function<bool(const RgbFrame &)> &wanted,
		Clock::duration limit = Scaled(30s))
	{
		Watch watch;
		for (const auto end = Clock::now() + limit; !watch.found && Clock::now() < end && game_.Running();)
		{
			const RgbFrame before = x_.Capture(window_);
			const auto changed = [&](const RgbFrame &now) { return ChangedShare(before, now, 0, 0, 320, 200) > 0.2; };
			watch = Press(
				key, [&](const RgbFrame &now) { return wanted(now) || changed(now); }, Scaled(400ms), Scaled(400ms));
			if (watch.found && !wanted(watch.frame))
				watch = WatchWindow(x_, window_, game_, Scaled(2s), wanted);
		}
		last_ = TooltipWidth(watch.frame);
		return watch;
	}
	// Waits for a tooltip as wide as the given text's share of the first one seen.
	bool WaitForTooltip(double width, const std::string &frame, Clock::duration limit = Scaled(8s))
	{
		const Watch watch = WatchWindow(x_, window_, game_, limit,
			[&](const RgbFrame &f) { return TooltipIs(f, width); });
		KeepFrame(watch.frame, frame);
		last_ = TooltipWidth(watch.frame);
		return watch.found;
	}
	int last() const { return last_; }
	// Presses the key until the strip across the top changes (a press during a transition is not read); true when
	// the new strip is as wide as the given text's share.
	bool PressUntil(const std::string &key, double width, const std::string &frame)
	{
		const int before = TooltipWidth(x_.Capture(window_));
		for (int press = 0; press < 4; press++)
		{
			if (!Press(key, [&](const RgbFrame &f) { return std::abs(TooltipWidth(f) - before) > 3; }).found)
				continue;
			// The new screen may fade or slide in (a slowed program takes its tics a frame at a time, and the main
			// menu's slide shades the strip's right end for a while): its strip is read once it shows whole.
			return WaitForTooltip(width, frame, Scaled(8s));
		}
		return false;
	}

	// Presses the key until the window shows what the press leads to, told from the frame before the first press
	// and the frame now (a press during a fade is not read); keeps the last frame seen.
	bool PressFor(const std::string &key, const std::function<bool(const RgbFrame &, const RgbFrame &)> &done,
		const std::string &frame)
	{
		const RgbFrame before = x_.Capture(window_);
		Watch watch;
		for (int press = 0; press < 4 && !watch.found; press++)
			watch = Press(key, [&](const RgbFrame &now) { return done(before, now); });
		KeepFrame(watch.frame, frame);
		last_ = TooltipWidth(watch.frame);
		return watch.found;
	}
	// The same for a key typed into a text box, which reads the key's press as it comes, never lost between two
	// reads: a tap, as a typist's (held, Enter closing the box would also reach the row behind it as a press).
	bool TypeFor(const std::string &key, const std::function<bool(const RgbFrame &, const RgbFrame &)> &done,
		const std::string &frame)
	{
		const RgbFrame before = x_.Capture(window_);
		Watch watch;
		for (int press = 0; press < 4 && !watch.found; press++)
		{
			x_.Tap(key);
			watch = WatchWindow(x_, window_, game_, Scaled(3s), [&](const RgbFrame &now) { return done(before, now); });
		}
		KeepFrame(watch.frame, frame);
		last_ = TooltipWidth(watch.frame);
		return watch.found;
	}
	// Steps the value of the row under the cursor with the key, the press seen to redraw more than the share of the
	// value's place, a rectangle of the screen, while the tooltip stays. The place holds still over two looks first:
	// the last step's own flourish (a volume bar flips for two tics) would pass for this one's answer.
	bool StepTheRow(const std::string &key, int x0, int y0, int x1, int y1, double share, const std::string &frame)
	{
		RgbFrame previous;
		WaitFor(
			[&](const RgbFrame &now) {
				const bool still = !previous.empty() && ChangedShare(previous, now, x0, y0, x1, y1) == 0;
				previous = now;
				std::this_thread::sleep_for(Scaled(100ms));
				return still;
			},
			frame);
		// (The new value shows alike in two frames in a row: a frame read back torn does not.)
		RgbFrame last;
		return PressFor(
			key,
			[&, x0, y0, x1, y1, share](const RgbFrame &before, const RgbFrame &now) {
				const bool steady = !last.empty() && ChangedShare(last, now, x0, y0, x1, y1) == 0;
				last = now;
				return steady && ChangedShare(before, now, x0, y0, x1, y1) > share &&
					std::abs(TooltipWidth(before) - TooltipWidth(now)) <= 3;
			},
			frame);
	}
	// Waits for a frame that shows what is wanted; keeps it.
	bool WaitFor(const std::function<bool(const RgbFrame &)> &wanted, const std::string &frame,
		Clock::duration limit = Scaled(8s))
	{
		const Watch watch = WatchWindow(x_, window_, game_, limit, wanted);
		KeepFrame(watch.frame, frame);
		last_ = TooltipWidth(watch.frame);
		return watch.found;
	}
	// Waits until a rectangle of the screen holds still over two looks a little apart (a wipe, a
	// slide or a fade has ended), with something drawn in it unless it may stay dark.
	bool WaitForStill(int x0, int y0, int x1, int y1, const std::string &frame, bool mayBeDark = false)
	{
		RgbFrame previous, black;
		return WaitFor(
			[&](const RgbFrame &now) {
				const bool drawn = ChangedShare(now, black, x0, y0, x1, y1) > 0.1;
				const bool still = !previous.empty() && ChangedShare(previous, now, x0, y0, x1, y1) < 0.03;
				if (black.empty())
					black = {now.width, now.height, std::vector<uint8_t>(now.rgb.size(), 0)};
				previous = now;
				std::this_thread::sleep_for(Scaled(150ms));
				return (drawn || mayBeDark) && still;
			},
			frame);
	}
	// The width of the text in the typing box once two frames in a row agree; -1 when they never did.
	int SteadyTyped()
	{
		TypingBox previous;
		const Watch watch = WatchWindow(x_, window_, game_, Scaled(5s), [&](const RgbFrame &f) {
			const TypingBox box = ReadTypingBox(f);
			const bool steady = box.top >= 0 && box.top == previous.top && box.text == previous.text;
			previous = box;
			return steady;
		});
		return watch.found ? previous.text : -1;
	}
	// Moves the profile editor's cursor to the row, a press at a time, each seen to move it.
	bool EditorRowTo(int row, const std::string &frame)
	{
		for (int step = 0; step < 12; step++)
		{
			// (While the editor slides in, its bars do not reach across yet.)
			const Watch shown = WatchWindow(x_, window_, game_, Scaled(8s),
				[](const RgbFrame &f) { return EditorRow(f) >= 0; });
			const int now = EditorRow(shown.frame);
			// The frame's bar and the game's own cursor agree (a frame of a held step may show a row passed).
			if (now == row && Waited([&] { return game_.Status().row == row; }, Scaled(1s)))
				return true;
			if (now < 0)
			{
				KeepFrame(shown.frame, frame);
				return false;
			}
			PressFor(
				now < row ? "Down" : "Up",
				[](const RgbFrame &before, const RgbFrame &f) {
					return EditorRow(f) >= 0 && EditorRow(f) != EditorRow(before);
				},
				frame);
		}
		return false;
	}
	// Presses a key of a column of rows until the tooltip is the given width, each press seen to change it (the
	// column wraps round, so a row passed is met again). A row whose tooltip is `apart` letters' wide is told from
	// it: the width must be nearer the wanted one.
	bool RowTo(const std::string &key, double width, const std::string &frame, double apart = 0)
	{
		for (int step = 0; step < 12; step++)
		{
			const RgbFrame now = x_.Capture(window_);
			last_ = TooltipWidth(now);
			if (TooltipIs(now, width) && (apart <= 0 || std::abs(last_ - width) < std::abs(last_ - apart)))
			{
				KeepFrame(now, frame);
				return true;
			}
			PressFor(
				key,
				[](const RgbFrame &before, const RgbFrame &f) {
					return TooltipWidth(f) > 0 && std::abs(TooltipWidth(f) - TooltipWidth(before)) > 3;
				},
				frame);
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

// Presses the key a step at a time, each press seen to change the screen, until a frame shows what is wanted
// (looked for a while after every step, which may be the last: the next screen slides in, and takes keys while its
// strip is still shaded).
bool StepsUntil(MenuRoad &road, XSession &x, unsigned long window, const std::string &key,
	const std::function<bool(const RgbFrame &)> &wanted, const std::string &frame)
{
	for (int press = 0; press < 16; press++)
	{
		// (A step redraws a good part of the screen; the cursor's own animation, a cell of the grid, does not.)
		const RgbFrame before = x.Capture(window);
		road.Press(key,
			[&](const RgbFrame &now) { return wanted(now) || ChangedShare(before, now, 0, 0, 320, 200) > 0.03; });
		if (road.WaitFor(wanted, frame, Scaled(1500ms)))
			return true;
	}
	return false;
}

// From the main menu, "Play" under the cursor, through character select to the
// play menu: a press for each step of player 1. False when it never came.
bool MainToPlayMenu(MenuRoad &road, XSession &x, unsigned long window, double perCharacter, const std::string &frame)
{
	return StepsUntil(
		road, x, window, "Return", [perCharacter](const RgbFrame &f) { return TooltipIs(f, perCharacter * 27); },
		frame);
}

// A cue of the typing box: its text's width, read alike in two frames in a row (a
// frame read back while the game draws may be torn), is what is wanted.
std::function<bool(const RgbFrame &, const RgbFrame &)> TypedUntil(const std::function<bool(int)> &wanted)
{
	return [wanted, previous = TypingBox{}](const RgbFrame &, const RgbFrame &now) mutable {
		const TypingBox box = ReadTypingBox(now);
		const bool steady = box.top >= 0 && box.top == previous.top && box.text == previous.text;
		previous = box;
		return steady && wanted(box.text);
	};
}

// A question box rising over a menu dims the strip across the top.
bool StripDimmed(const RgbFrame &before, const RgbFrame &now)
{
	const auto light = [](const RgbFrame &frame) {
		const uint8_t *p = MenuPixel(frame, 4, 4);
		return p[0] + p[1] + p[2];
	};
	return !before.empty() && !now.empty() && light(before) - light(now) > 60;
}

// The strip across the top changed colour: the box went, or the screen moved on.
bool StripChanged(const RgbFrame &before, const RgbFrame &now)
{
	return !before.empty() && !now.empty() && Distance(MenuPixel(before, 4, 4), MenuPixel(now, 4, 4)) > 60;
}

// A row that asks: Return tapped until the game says its box is up (a loaded machine may miss a tap, and a key held
// on would answer the box once it takes keys), then the box seen dimming the strip once the game says it takes its
// answer.
bool AskedByReturn(XSession &x, Game &game, unsigned long window, const std::string &frame)
{
	const RgbFrame before = x.Capture(window);
	bool up = false;
	for (int tap = 0; tap < 4 && !up; tap++)
	{
		x.Tap("Return");
		up = Waited([&] { return game.Status().box != 0; }, Scaled(3s));
	}
	const bool ready = up && Waited([&] { return game.Status().BoxTakesAnAnswer(); }, Scaled(5s));
	const Watch dimmed = WatchWindow(x, window, game, Scaled(3s),
		[&](const RgbFrame &now) { return ready && StripDimmed(before, now); });
	KeepFrame(dimmed.frame, frame);
	return dimmed.found;
}

// Yes to the box: Return held until the game says the box took it, then the strip seen changed.
bool AnsweredByReturn(XSession &x, Game &game, unsigned long window, const std::string &frame)
{
	const RgbFrame before = x.Capture(window);
	const auto taken = [&] {
		const GameStatus status = game.Status();
		return status.read && (!status.box || status.boxclosing);
	};
	// The menus read the keys held at a frame's end, so a tap a slowed frame takes in whole is never seen: Return
	// is held until the game says the box took it (a key held on is no fresh press for the screen that follows).
	bool answered = false;
	for (int press = 0; press < 4 && !answered; press++)
	{
		x.KeyDown("Return");
		answered = Waited(taken, Scaled(3s));
		x.KeyUp("Return");
	}
	const Watch changed = WatchWindow(x, window, game, Scaled(5s),
		[&](const RgbFrame &now) { return answered && StripChanged(before, now); });
	KeepFrame(changed.frame, frame);
	return changed.found;
}

// The profile editor: its tooltip stands right of the middle, over the rows.
bool EditorShown(const RgbFrame &frame)
{
	const Tooltip tooltip = ReadTooltip(frame);
	return tooltip.width() > 0 && tooltip.centre() > 190 && EditorRow(frame) >= 0;
}

// The title takes Enter until the profile select shows its tooltip.
Watch TitleToProfileSelect(MenuRoad &road)
{
	return road.PressUntilSeen("Return", [](const RgbFrame &frame) { return TooltipWidth(frame) > 0; });
}

TEST(ThePlayerMeetsTheMenus, ANewProfileWithItsCharacterThenPlayAndQuit)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	const std::filesystem::path folder = home.path() / "quelvarine";

	Game game(WindowedOptions(home, {"-skipintro"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	// The title, once its pictures are up.
	const Watch title = WatchWindow(x, window, game, Scaled(30s),
		[](const RgbFrame &f) { return DistinctColours(f) > 40; });
	ExpectReadable(title.frame, "menus-title.png");

	// The title takes a key: the profile select, its tooltip across the top.
	const Watch select = TitleToProfileSelect(road);
	ExpectReadable(select.frame, "menus-profile-select.png");
	ASSERT_TRUE(select.found) << "no profile select after a key on the title (see " << YRVO_PLAYTEST_DIR
							  << "/menus-profile-select.png)\n"
							  << game.output();
	// Tooltip widths go by their texts' lengths.
	const double perCharacter = TooltipWidth(select.frame) / 48.0;
	ASSERT_TRUE(road.WaitForStill(100, 40, 220, 190, "menus-profile-cards.png")) << "the cards never settled\n"
																				 << game.output();

	// The card after the guest makes a new profile: the cards slide along, then the editor opens.
	ASSERT_TRUE(road.PressFor(
		"Right",
		[](const RgbFrame &before, const RgbFrame &now) { return ChangedShare(before, now, 120, 60, 200, 160) > 0.3; },
		"menus-new-card.png"))
		<< "the cards never moved";
	ASSERT_TRUE(road.WaitForStill(100, 40, 220, 190, "menus-new-card.png")) << "the cards never settled";
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return EditorShown(now); }, "menus-editor-open.png"))
		<< "no profile editor after the new card (see " << YRVO_PLAYTEST_DIR << "/menus-editor-open.png)";

	// "Profile ID": its text box rises, the old text is cleared and the new one typed a key at a time,
	// each seen in the box (keys before the box has risen are not read).
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return ReadTypingBox(now).top >= 0; },
		"menus-typing-open.png"))
		<< "no text box for the profile ID (see " << YRVO_PLAYTEST_DIR << "/menus-typing-open.png)";
	ASSERT_TRUE(road.WaitFor(
		[](const RgbFrame &now) {
			const int top = ReadTypingBox(now).top;
			return top >= 60 && top <= 88;
		},
		"menus-typing.png"))
		<< "the text box never rose";
	int typed = road.SteadyTyped();
	for (int erase = 0; erase < 8 && typed > 0; erase++)
	{
		road.TypeFor("BackSpace", TypedUntil([typed](int now) { return now < typed; }), "menus-typing.png");
		typed = road.SteadyTyped();
	}
	ASSERT_EQ(typed, 0) << "the old profile ID stays in the box";
	for (const char *key : {"r", "a", "c", "e", "r"})
	{
		ASSERT_TRUE(road.TypeFor(key, TypedUntil([typed](int now) { return now > typed; }), "menus-typing.png"))
			<< "\"" << key << "\" never showed in the text box (see " << YRVO_PLAYTEST_DIR << "/menus-typing.png)";
		typed = road.SteadyTyped();
	}
	ASSERT_TRUE(road.TypeFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return ReadTypingBox(now).top < 0 && EditorShown(now); },
		"menus-editor-named.png"))
		<< "the text box never closed";

	// Its controls page: each row's button glyph is the data set's, the controller drawn beside them whole; Back
	// returns to the editor.
	ASSERT_TRUE(road.EditorRowTo(2, "menus-editor-controls.png"))
		<< "no \"Controls\" row (see " << YRVO_PLAYTEST_DIR << "/menus-editor-controls.png)";
	const DataPicture accel = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/TLB_A");
	const DataPicture lookback = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/TLB_B");
	ASSERT_TRUE(road.PressFor(
		"Return", [&](const RgbFrame &, const RgbFrame &now) { return PictureMatch(now, accel, 4, 51) > 0.9; },
		"menus-controls.png"))
		<< "no controls page with the glyph of A (see " << YRVO_PLAYTEST_DIR << "/menus-controls.png)";
	{
		const RgbFrame controls = x.Capture(window);
		ExpectReadable(controls, "menus-controls-readable.png");
		EXPECT_GT(PictureMatch(controls, lookback, 4, 85), 0.9)
			<< "no glyph of B beside \"Look back\" (see " << YRVO_PLAYTEST_DIR << "/menus-controls-readable.png)";
	}
	ASSERT_TRUE(road.PressFor(
		"Escape", [](const RgbFrame &, const RgbFrame &now) { return EditorShown(now); }, "menus-controls-back.png"))
		<< "Back left the controls page standing";

	// Its character page: the character at speed 7, weight 3, each step of the grid's cursor seen.
	ASSERT_TRUE(road.EditorRowTo(4, "menus-editor-character.png"))
		<< "no \"Character\" row (see " << YRVO_PLAYTEST_DIR << "/menus-editor-character.png)";
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return !EditorShown(now); }, "menus-character.png"))
		<< "no character select from the editor";
	ASSERT_TRUE(road.WaitForStill(133, 10, 285, 162, "menus-character.png"))
		<< "no character grid (see " << YRVO_PLAYTEST_DIR << "/menus-character.png)";
	{
		// The grid's faces and the "Default" prompt's button: the data set's glyph of C where the editor puts it.
		const RgbFrame grid = x.Capture(window);
		ExpectReadable(grid, "menus-character-readable.png");
		const DataPicture glyph = ReadDataPicture(YRVO_DATA_DIR, "gfx", "Graphics/TLB_C");
		EXPECT_GT(PictureMatch(grid, glyph, 64 + 134, 5), 0.9)
			<< "no glyph beside \"Default\" (see " << YRVO_PLAYTEST_DIR << "/menus-character-readable.png)";
	}
	for (const auto &[key, dx, dy] :
		{std::tuple{"Right", 1, 0}, std::tuple{"Right", 1, 0}, std::tuple{"Up", 0, -1}, std::tuple{"Up", 0, -1}})
		ASSERT_TRUE(road.PressFor(
			key,
			[dx = dx, dy = dy](const RgbFrame &before, const RgbFrame &now) {
				return GridCursorMoved(before, now, dx, dy);
			},
			"menus-character-grid.png"))
			<< "the grid's cursor did not follow " << key << " (see " << YRVO_PLAYTEST_DIR
			<< "/menus-character-grid.png)";
	// The character is chosen (the data set gives each its one colour) and ready: the editor is back.
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return EditorShown(now); }, "menus-editor.png"))
		<< "no editor after the character was chosen (see " << YRVO_PLAYTEST_DIR << "/menus-editor.png)";

	// "Confirm", and yes: the box asks, Enter answers, and the main menu comes, "Play" under the cursor.
	ASSERT_TRUE(road.EditorRowTo(5, "menus-editor-confirm.png")) << "no \"Confirm\" row";
	ASSERT_TRUE(AskedByReturn(x, game, window, "menus-confirm-box.png"))
		<< "no question after \"Confirm\" (see " << YRVO_PLAYTEST_DIR << "/menus-confirm-box.png)";
	ASSERT_TRUE(road.WaitForStill(0, 0, 320, 8, "menus-confirm-box.png", true));
	ASSERT_TRUE(AnsweredByReturn(x, game, window, "menus-confirmed.png")) << "Enter left the question standing";
	EXPECT_TRUE(road.WaitForTooltip(perCharacter * 36, "menus-main.png"))
		<< "no main menu after confirming the profile (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR
		<< "/menus-main.png)";
	ExpectReadable(x.Capture(window), "menus-main-readable.png");

	// "Play": player 1 joins with a key, takes the new profile and its set-up, and is ready.
	EXPECT_TRUE(MainToPlayMenu(road, x, window, perCharacter, "menus-play.png"))
		<< "no play menu after character select (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR
		<< "/menus-play.png)";

	// Back through character select to the main menu; "Quit", and yes.
	ASSERT_TRUE(road.PressFor(
		"Escape", [](const RgbFrame &before, const RgbFrame &now) { return TooltipWidth(now) != TooltipWidth(before); },
		"menus-back.png"))
		<< "Escape left the play menu standing";
	ASSERT_TRUE(StepsUntil(
		road, x, window, "Escape", [perCharacter](const RgbFrame &f) { return TooltipIs(f, perCharacter * 36); },
		"menus-main-again.png"))
		<< "no main menu after backing out (tooltip " << road.last() << " wide)";
	ASSERT_TRUE(road.RowTo("Down", perCharacter * 18, "menus-quit-row.png"))
		<< "no \"Quit\" row (tooltip " << road.last() << " wide)";
	ASSERT_TRUE(AskedByReturn(x, game, window, "menus-quit-box.png"))
		<< "no question after \"Quit\" (see " << YRVO_PLAYTEST_DIR << "/menus-quit-box.png)";
	ASSERT_TRUE(road.WaitForStill(0, 0, 320, 8, "menus-quit-box.png", true));
	ExpectReadable(x.Capture(window), "menus-quit-readable.png");
	// Yes: the window goes with the program.
	for (int press = 0; press < 4 && game.Running(); press++)
		road.Press(
			"Return", [](const RgbFrame &) { return false; }, Scaled(1500ms), Scaled(3s));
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
	const Watch select = TitleToProfileSelect(road);
	if (!select.found)
		return 0;
	const double perCharacter = TooltipWidth(select.frame) / 48.0;
	// The guest: the profile select's strip goes, and the main menu's comes.
	const bool main = road.WaitForStill(100, 40, 220, 190, "round-profile-cards.png") &&
		road.PressUntil("Return", perCharacter * 36, "round-main.png");
	if (!main)
		ADD_FAILURE() << "no main menu after the guest's card (tooltip " << road.last() << " wide)\n" << game.output();
	return main && MainToPlayMenu(road, x, window, perCharacter, "round-play.png") ? perCharacter : 0;
}

// The program on the play menu with the guest's character chosen, the first run done.
class ThePlayerStartsARound : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
		HomeAfterTheFirstRun(home);
		game.emplace(WindowedOptions(home, Arguments()));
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
	virtual std::vector<std::string> Arguments() { return {"-skipintro"}; }

	// Confirms until the level starts, then waits for it to fill the window.
	void ExpectTheRoundStarts(const std::string &frame)
	{
		const auto speeding = [this](const RgbFrame &) {
			return game->output().find("Speeding off to level...") != std::string::npos;
		};
		bool started = false;
		for (int press = 0; press < 4 && !started; press++)
			started = road->Press("Return", speeding, Scaled(1500ms), Scaled(3500ms)).found;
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

// The same, with an add-on of one course in a cup of its own (and that course's own cup).
class ThePlayerStartsAnAddonsCup : public ThePlayerStartsARound
{
protected:
	std::vector<std::string> Arguments() override
	{
		yrvo::fixtures::CupPk3 cup = yrvo::fixtures::BaseMapCup(YRVO_DATA_SOURCES, YRVO_NODEBUILDER,
			home.path().string(), 1);
		cup.cup = kCupName;
		const std::string addon = (home.path() / "course.pk3").string();
		yrvo::fixtures::WriteBytes(addon, cup.Build());
		return {"-skipintro", "-file", addon};
	}
	static constexpr const char *kCupName = "Generated";
};

// The add-on's cup, whose Grand Prix starts on its own course.
TEST_F(ThePlayerStartsAnAddonsCup, ItsGrandPrixReachesItsFirstCourse)
{
	MenuRoad &road = *this->road;
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 47, "addoncup-gamemodes.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 43, "addoncup-racemodes.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 23, "addoncup-difficulty.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 8, "addoncup-cups.png"))
		<< "no cup grid with the Ring Cup (strip " << road.last() << " wide)";
	// The add-on's cups start a page of their own after the base data's: Right walks the empty slots of the
	// first page of seven ("NO CUP") and wraps to the next one.
	const double addonStrip = perCharacter * std::strlen("GENERATED CUP");
	bool onAddonCup = false;
	for (int press = 0; press < 20 && !onAddonCup; press++)
		onAddonCup = road.Step("Right", [addonStrip](const RgbFrame &f) { return TooltipIs(f, addonStrip); }).found;
	road.WaitForTooltip(addonStrip, "addoncup-cup.png", Scaled(1s));
	ASSERT_TRUE(onAddonCup) << "no add-on cup after the Ring Cup's page (strip " << road.last() << " wide)\n"
							<< game->output();
	// The cup holds the add-on's course alone, so the level that fills the window is that course.
	ExpectTheRoundStarts("addoncup-level.png");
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

// The pixels of the wheel's entries between two heights (hundredths of the window), told from the strip's colour.
int WheelTextPixels(const RgbFrame &frame, const uint8_t *strip, int top, int bottom)
{
	int text = 0;
	for (int y = frame.height * top / 100; y < frame.height * bottom / 100; y += 2)
		for (int x = frame.width * 60 / 100; x < frame.width * 95 / 100; x += 2)
			text += Distance(frame.at(x, y), strip) > 40;
	return text;
}

// The wheel's cursor on its last entry (EXIT GAME): no entry is listed below the centre row.
bool CursorOnTheLastEntry(const RgbFrame &frame)
{
	return PauseStripShown(frame) &&
		WheelTextPixels(frame, frame.at(frame.width * 97 / 100, frame.height / 2), 56, 95) == 0;
}

// Presses the menu key until the pause wheel shows.
bool OpenThePauseWheel(MenuRoad &road, const std::string &frame)
{
	Watch open;
	for (int press = 0; press < 4 && !open.found; press++)
		open = road.Press("Escape", PauseStripShown);
	KeepFrame(open.frame, frame);
	return open.found;
}

// The wheel's entries, in menu pixels, right of the view and above a host's network icons (a move slides them).
bool WheelMoved(const RgbFrame &before, const RgbFrame &now)
{
	return ChangedShare(before, now, 196, 10, 304, 160) > 0.01;
}

// Presses the key on the wheel, each press seen to move it and the wheel let settle, until its cursor is where
// `at` tells (the wheel wraps round, so an entry passed is met again).
bool TurnTheWheel(MenuRoad &road, XSession &x, unsigned long window, const std::string &key,
	const std::function<bool(const RgbFrame &)> &at)
{
	for (int press = 0; press < 10; press++)
	{
		if (!road.WaitForStill(196, 10, 304, 160, "pause-wheel.png", true))
			return false;
		if (at(x.Capture(window)))
			return true;
		const RgbFrame before = x.Capture(window);
		road.Press(key, [&](const RgbFrame &now) { return WheelMoved(before, now); });
	}
	return false;
}

// From the open wheel, Down to its last entry EXIT GAME, confirmed twice: the box, then the title (or the
// screen `away` tells, such as the menus a time attack returns to). A loaded machine may miss a press, so
// each step is seen before the next.
::testing::AssertionResult ExitTheGameFromTheWheel(XSession &x, Game &game, unsigned long window, MenuRoad &road,
	const std::function<bool(const RgbFrame &)> &away = {})
{
	for (int attempt = 0; attempt < 3; attempt++)
	{
		if (!WatchWindow(x, window, game, Scaled(5s), PauseStripShown).found)
			return ::testing::AssertionFailure() << "no pause wheel\n" << game.output();
		if (!TurnTheWheel(road, x, window, "Down", CursorOnTheLastEntry))
			return ::testing::AssertionFailure() << "the cursor never reached EXIT GAME\n" << game.output();
		// A loaded machine may miss the press: Return until the box rises.
		Watch box;
		for (int press = 0; press < 3 && !box.found; press++)
			box = road.Press("Return", [](const RgbFrame &f) { return Risen(f); });
		KeepFrame(box.frame, "pause-exit-box.png");
		if (!box.found)
			return ::testing::AssertionFailure()
				<< "EXIT GAME asked nothing (see " << YRVO_PLAYTEST_DIR << "/pause-exit-box.png)\n"
				<< game.output();
		// The box takes its answer once faded in, as the game says: Return until the game says it took one (a
		// frame of the box's fade may look sunk).
		Waited([&] { return game.Status().BoxTakesAnAnswer(); }, Scaled(5s));
		const auto taken = [&](const RgbFrame &) {
			const GameStatus status = game.Status();
			return status.read && (!status.box || status.boxclosing);
		};
		bool answered = false;
		for (int press = 0; press < 4 && !answered; press++)
			answered = road.Press("Return", taken).found;
		if (!answered)
			return ::testing::AssertionFailure() << "the box never took its answer\n" << game.output();
		if (away)
		{
			const Watch left = WatchWindow(x, window, game, Scaled(15s), away);
			KeepFrame(left.frame, "pause-away.png");
			if (left.found)
				return ::testing::AssertionSuccess();
			if (!WatchWindow(x, window, game, Scaled(1s), PauseStripShown).found)
				return ::testing::AssertionFailure()
					<< "the game left the level for nowhere known (see " << YRVO_PLAYTEST_DIR << "/pause-away.png)\n"
					<< game.output();
			continue; // the answer was not read: the wheel is back
		}
		// The wheel may show a moment after the box sinks, then the title comes; gone for good, neither the box
		// nor the wheel shows for a while (while one stays, the answer was not read).
		Watch back;
		for (const auto end = Clock::now() + Scaled(10s); Clock::now() < end;)
		{
			back = WatchWindow(x, window, game, Scaled(3s),
				[](const RgbFrame &f) { return Risen(f) || PauseStripShown(f); });
			if (!back.found)
				return ::testing::AssertionSuccess();
			std::this_thread::sleep_for(Scaled(200ms));
		}
		KeepFrame(back.frame, "pause-back.png");
	}
	return ::testing::AssertionFailure() << "the game never left the level\n" << game.output();
}

// The colour of a block of menu pixels when the whole block is one colour.
std::optional<std::array<uint8_t, 3>> BlockColour(const RgbFrame &frame, int x0, int y0, int x1, int y1)
{
	if (frame.empty())
		return std::nullopt;
	const uint8_t *first = MenuPixel(frame, x0, y0);
	for (int y = y0; y < y1; y++)
		for (int x = x0; x < x1; x++)
			if (Distance(MenuPixel(frame, x, y), first) > 12)
				return std::nullopt;
	return std::array<uint8_t, 3>{first[0], first[1], first[2]};
}

bool Near(const uint8_t *pixel, const std::array<uint8_t, 3> &colour)
{
	return Distance(pixel, colour.data()) <= 12;
}

// The wheel's pictures, each one palette colour: 40 x 40 icons, the track, and the level thumbnail of a course
// without a picture of its own.
std::string PausePicturesWad(const TempDir &home)
{
	yrvo::fixtures::WadBuilder wad;
	int16_t index = 112;
	for (const char *icon :
		{"M_ICOADD", "M_ICOSTM", "M_ICOGAM", "M_ICOMAP", "M_ICODIS", "M_ICOADM", "M_ICOVOT", "M_ICOGUP", "M_ICORE",
			"M_ICOR2A", "M_ICOR2B", "M_ICOUNP", "M_ICOSPC", "M_ICOENT", "M_ICOCHR", "M_ICOCHT", "M_ICOOPT", "M_ICOEXT"})
		wad.Lump(icon, yrvo::fixtures::SolidPatch(40, 40, index++));
	wad.Lump("M_PTIP", yrvo::fixtures::SolidPatch(8, 8, 200));
	wad.Lump("M_PFILL", yrvo::fixtures::SolidPatch(16, 8, 200));
	wad.Lump("BLANKLVL", yrvo::fixtures::SolidPatch(320, 200, 176)); // thumbnails are 320 wide
	const std::string path = (home.path() / "pausewheel.wad").string();
	wad.Write(path);
	return path;
}

// The wheel as it stands between turns: the icons above and below the cursor's row at x 261, 50 pixels apart,
// the cursor's own icon standing out at x 294, each with the game's view beside it.
struct Wheel
{
	std::array<uint8_t, 3> above2, above, cursor, below;
};

std::optional<Wheel> SettledWheel(const RgbFrame &frame)
{
	const auto icon = [&](int x, int y) { return BlockColour(frame, x + 2, y + 2, x + 38, y + 38); };
	// (The round queue's strip lies over the lower part of the icon below.)
	const auto above2 = icon(261, 0), above = icon(261, 50), below = BlockColour(frame, 263, 152, 299, 164);
	const auto cursor = BlockColour(frame, 296, 102, 318, 138);
	if (!above2 || !above || !below || !cursor)
		return std::nullopt;
	// Left and right of the plain icons, and left of the cursor's, the view shows: the icons stand where told.
	for (const auto &[colour, y] : {std::pair{*above, 70}, {*below, 158}})
		if (Near(MenuPixel(frame, 257, y), colour) || Near(MenuPixel(frame, 305, y), colour))
			return std::nullopt;
	if (Near(MenuPixel(frame, 290, 120), *cursor))
		return std::nullopt;
	return Wheel{*above2, *above, *cursor, *below};
}

bool Aqua(const uint8_t *p); // below, with the browser's readers

// The share of the white letters of the row's name beside the wheel (its lines from y 75 down to 118, centred on
// x 220) that one frame has and the other lacks: the game's view behind them moves on whatever the wheel does.
double NameLettersChanged(const RgbFrame &a, const RgbFrame &b)
{
	const auto white = [](const RgbFrame &f, int x, int y) {
		const uint8_t *p = MenuPixel(f, x, y);
		return std::min({p[0], p[1], p[2]}) > 200;
	};
	int either = 0, one = 0;
	for (int y = 75; y < 119; y++)
		for (int x = 170; x < 270; x++)
		{
			const bool in_a = white(a, x, y), in_b = white(b, x, y);
			either += in_a || in_b;
			one += in_a != in_b;
		}
	return either ? static_cast<double>(one) / either : 0;
}

// A round's pause menu with the wheel's pictures: the icons turn on the wheel at the right, the row under the
// cursor is named large beside it (RESUME over GAME, a one-word row alone a line lower), and at the left the
// level's title stands in aqua over its dark underline, after the level's thumbnail.
TEST(ThePlayerPausesARound, TheWheelTurnsItsIconsBesideTheRowsNameAndTheLevelsTitle)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	const std::string wad = PausePicturesWad(home);
	Game game(WindowedOptions(home, {"-skipintro", "-file", wad, "-warp", "MAP01"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	const Watch level = WatchWindow(x, window, game, Scaled(30s), LevelShown);
	ASSERT_TRUE(level.found) << "the level never filled the window\n" << game.output();

	// The wheel's track, one colour from x 150 across to the icons at y 100, on either side of the row's lower
	// word (GAME), which is written over it centred on x 220.
	const auto track = [](const RgbFrame &f) {
		const auto left = BlockColour(f, 152, 101, 190, 107), right = BlockColour(f, 248, 101, 258, 107);
		return left && right && Near(MenuPixel(f, 250, 104), *left);
	};
	Watch open;
	for (int press = 0; press < 4 && !open.found; press++)
		open = road.Press("Escape", track);
	KeepFrame(open.frame, "wheel-open.png");
	ASSERT_TRUE(open.found) << "no wheel's track (see " << YRVO_PLAYTEST_DIR << "/wheel-open.png)\n" << game.output();
	const Watch still = WatchWindow(x, window, game, Scaled(5s),
		[](const RgbFrame &f) { return SettledWheel(f).has_value(); });
	KeepFrame(still.frame, "wheel-icons.png");
	ASSERT_TRUE(still.found) << "no icons where the wheel stands (see " << YRVO_PLAYTEST_DIR << "/wheel-icons.png)";
	const RgbFrame first = still.frame;
	const std::optional<Wheel> before = SettledWheel(first);

	// The level's title: the dark underline from x 1 (under the thumbnail) at y 75, aqua letters over it from
	// x 19, and the thumbnail, 16 pixels wide, at (1, 66).
	// (The underline's last row, 77, lies under the medium font's letters, which reach down to row 76.)
	const auto underline = BlockColour(first, 20, 77, 40, 78);
	ASSERT_TRUE(underline) << "no underline under the title (see " << YRVO_PLAYTEST_DIR << "/wheel-open.png)";
	EXPECT_LT((*underline)[0] + (*underline)[1] + (*underline)[2], 120);
	// The letters in the aqua the generated palette gives the aqua text map: green and blue alike, well over red.
	int aqua = 0;
	for (int y = 67; y < 75; y++)
		for (int px = 19; px < 120; px++)
			aqua += Aqua(MenuPixel(first, px, y)) && MenuPixel(first, px, y)[1] > 90;
	EXPECT_GT(aqua, 10) << "no aqua title at (19, 67)";
	const auto thumbnail = BlockColour(first, 2, 67, 16, 75);
	ASSERT_TRUE(thumbnail) << "no thumbnail at (1, 66)";
	EXPECT_FALSE(Near(MenuPixel(first, 18, 70), *thumbnail)) << "the thumbnail is wider than 16";

	// Down turns the wheel a row: the icon above the cursor climbs to the top, the next row's icon takes the
	// cursor's place, and the name beside it changes from two lines to the next row's.
	Watch turned = road.Press("Down", [&](const RgbFrame &f) {
		const std::optional<Wheel> now = SettledWheel(f);
		return now && now->above2 == before->above;
	});
	KeepFrame(turned.frame, "wheel-turned.png");
	ASSERT_TRUE(turned.found) << "Down did not turn the wheel (see " << YRVO_PLAYTEST_DIR << "/wheel-turned.png)";
	WatchWindow(x, window, game, Scaled(1s), [](const RgbFrame &) { return false; });
	const RgbFrame second = x.Capture(window);
	EXPECT_GT(NameLettersChanged(first, second), 0.6) << "the name beside the wheel stayed";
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

	ASSERT_TRUE(OpenThePauseWheel(road, "pause-open.png"))
		<< "the menu key showed no pause wheel (see " << YRVO_PLAYTEST_DIR << "/pause-open.png)\n"
		<< game.output();

	// Back closes the wheel and the race goes on; the menu key opens it again.
	const bool resumed = road.PressFor(
		"Escape", [](const RgbFrame &, const RgbFrame &f) { return !PauseStripShown(f); }, "pause-resumed.png");
	EXPECT_TRUE(resumed) << "Back left the wheel open";
	ASSERT_TRUE(OpenThePauseWheel(road, "pause-again.png")) << game.output();

	// A Grand Prix round: the rule entries are hidden, so Down passes OPTIONS to EXIT GAME.
	ASSERT_TRUE(ExitTheGameFromTheWheel(x, game, window, road));
	// On the title the menu key opens the menus (their tooltip strip across the top), not the pause wheel.
	const bool menus = road.PressFor(
		"Escape", [](const RgbFrame &, const RgbFrame &f) { return TooltipWidth(f) > 0; }, "pause-title.png");
	EXPECT_TRUE(menus) << "no menus on the title after EXIT GAME (see " << YRVO_PLAYTEST_DIR << "/pause-title.png)";
	EXPECT_TRUE(game.Running()) << game.output();
}

TEST_F(ThePlayerStartsARound, AMatchRaceOnMap01FromTheLevelList)
{
	MenuRoad &road = *this->road;

	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 47, "match-gamemodes.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 43, "match-racemodes.png"));
	// "Match Race": its difficulty screen, "Map Select" under the cursor; the CPU row is stepped to Lv.3.
	ASSERT_TRUE(road.RowTo("Down", perCharacter * 53, "match-racemodes-match.png", perCharacter * 58))
		<< "tooltip " << road.last() << " wide";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 26, "match-difficulty.png"))
		<< "no match-race difficulty screen (tooltip " << road.last() << " wide)";
	ASSERT_TRUE(road.RowTo("Up", perCharacter * 34, "match-difficulty-cpu.png"))
		<< "no CPU row (tooltip " << road.last() << " wide)";
	// (Each step redraws the level at the row's right end; the strip across the top stays.)
	for (int step = 0; step < 3; step++)
		ASSERT_TRUE(road.StepTheRow("Right", 224, 68, 262, 82, 0, "match-difficulty-cpu.png"))
			<< "Right left the CPU row's level as it was (step " << step + 1 << ")";
	ASSERT_TRUE(road.RowTo("Down", perCharacter * 26, "match-difficulty-map.png"))
		<< "no \"Map Select\" row again (tooltip " << road.last() << " wide)";
	// The cup grid, then the Ring Cup's level list, then MAP01.
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 8, "match-cups.png")) << "strip " << road.last() << " wide";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 4, "match-levels.png"))
		<< "no level list of the Ring Cup (strip " << road.last() << " wide)";
	ExpectTheRoundStarts("match-level.png");

	// The menu key opens the pause wheel; EXIT GAME and its box return to the title, where the menu key
	// brings back the level list the race was started from.
	ASSERT_TRUE(OpenThePauseWheel(road, "match-pause.png"))
		<< "the menu key showed no pause wheel (see " << YRVO_PLAYTEST_DIR << "/match-pause.png)\n"
		<< game->output();
	ASSERT_TRUE(ExitTheGameFromTheWheel(x, *game, window, road));
	const bool levels = road.PressUntilSeen(
								"Escape", [&](const RgbFrame &f) { return TooltipIs(f, perCharacter * 4); },
								Scaled(20s))
							.found;
	road.WaitForTooltip(perCharacter * 4, "match-levels-again.png", Scaled(1s));
	EXPECT_TRUE(levels) << "the menu key on the title showed no level list (strip " << road.last() << " wide, see "
						<< YRVO_PLAYTEST_DIR << "/match-levels-again.png)\n"
						<< game->output();
}

// The time-attack screens' cursor hand, a plate 16 x 12 left of the selected row's
// label: the menu row of its top edge, found as the first block 14 x 10 of pixels
// that all stand out from the screen's backdrop between the rows y0 and y1; -1
// when there is none. (Text makes no solid block; the timer stickers lie above
// the main screen's rows.)
int AttackCursorTop(const RgbFrame &frame, int y0, int y1)
{
	if (frame.empty())
		return -1;
	const uint8_t *backdrop = MenuPixel(frame, 300, 74);
	const auto off = [&](int x, int y) { return Distance(MenuPixel(frame, x, y), backdrop) > 60; };
	for (int y = y0; y + 10 <= y1; y++)
		for (int x = 120; x + 14 <= 310; x++)
		{
			bool solid = true;
			for (int dy = 0; dy < 10 && solid; dy++)
				for (int dx = 0; dx < 14 && solid; dx++)
					solid = off(x + dx, y + dy);
			if (solid)
				return y;
		}
	return -1;
}

// The playback bar's strip, from the top of the screen down to its row's name: it changes only as the
// cursor moves while the replay is paused.
bool BarChanged(const RgbFrame &before, const RgbFrame &now)
{
	return ChangedShare(before, now, 60, 0, 260, 30) > 0.01;
}

// Time attack from the cup grid: the run is recorded as its "last" replay, which the
// time-attack screen then plays; the menu key shows the playback bar, whose "Pause" holds
// the view still and whose "Stop Playback" goes back to the menus. A loaded machine may
// miss a press, so each row is seen under the cursor before it is confirmed.
TEST_F(ThePlayerStartsARound, ATimeAttackRunIsKeptAndPlayedBack)
{
	MenuRoad &road = *this->road;
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 47, "attack-gamemodes.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 43, "attack-racemodes.png"));
	// "Time Attack", the third race mode.
	ASSERT_TRUE(road.RowTo("Down", perCharacter * 58, "attack-racemodes-attack.png", perCharacter * 53))
		<< "no \"Time Attack\" row (tooltip " << road.last() << " wide)";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 8, "attack-cups.png")) << "strip " << road.last() << " wide";
	// The Ring Cup's one course, MAP01, goes straight to its time-attack screen: no replay yet, so "Ghosts..."
	// at 140 and "Start" at 160, under the cursor.
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return TooltipWidth(now) < 0; }, "attack-screen.png"))
		<< "no time-attack screen after MAP01 (see " << YRVO_PLAYTEST_DIR << "/attack-screen.png)";
	ASSERT_TRUE(
		road.WaitFor([](const RgbFrame &f) { return AttackCursorTop(f, 136, 198) == 160; }, "attack-screen.png"))
		<< "the cursor is not on \"Start\" (see " << YRVO_PLAYTEST_DIR << "/attack-screen.png)";
	ExpectTheRoundStarts("attack-level.png");
	std::this_thread::sleep_for(Scaled(4s));

	// EXIT GAME of the pause wheel, its question answered yes: the run's replay is kept, and the time-attack
	// screen comes back at "Start", now at 180 below "Replay..." (140), "Guest..." and "Ghosts...".
	ASSERT_TRUE(OpenThePauseWheel(road, "attack-wheel.png")) << game->output();
	ASSERT_TRUE(ExitTheGameFromTheWheel(x, *game, window, road,
		[](const RgbFrame &f) { return AttackCursorTop(f, 136, 198) == 180; }));
	const std::filesystem::path folder = home.path() / "quelvarine" / "media" / "replay" / "quelvarine";
	const auto lastReplay = [&folder] {
		std::error_code error;
		for (const auto &entry : std::filesystem::directory_iterator(folder, error))
			if (entry.path().filename().string().starts_with("MAP01-") && entry.path().string().ends_with("-last.lmp"))
				return entry.path().string();
		return std::string();
	};
	std::string last;
	for (const auto end = Clock::now() + Scaled(8s); last.empty() && Clock::now() < end;)
	{
		std::this_thread::sleep_for(Scaled(200ms));
		last = lastReplay();
	}
	ASSERT_FALSE(last.empty()) << "no MAP01 last replay in " << folder << "\n" << game->output();
	EXPECT_GT(std::filesystem::file_size(last), 200u);

	// Still on "Start": up, a row a press, to "Replay...".
	ASSERT_TRUE(road.WaitFor([](const RgbFrame &f) { return AttackCursorTop(f, 136, 198) == 180; }, "attack-again.png",
		Scaled(15s)))
		<< "no time-attack screen on \"Start\" after the run (see " << YRVO_PLAYTEST_DIR << "/attack-again.png)\n"
		<< game->output();
	// (Each press is seen to move the cursor to another row of the four; the list wraps round.)
	for (int row = 180, press = 0; row != 140; press++)
	{
		ASSERT_LT(press, 10) << "Up never brought the cursor to \"Replay...\"";
		ASSERT_TRUE(road.PressFor(
			"Up",
			[row](const RgbFrame &, const RgbFrame &f) {
				const int top = AttackCursorTop(f, 136, 198);
				return top >= 0 && top != row;
			},
			"attack-up.png"))
			<< "Up left the cursor at " << row << " (see " << YRVO_PLAYTEST_DIR << "/attack-up.png)";
		row = AttackCursorTop(x.Capture(window), 136, 198);
		ASSERT_THAT(row, testing::AnyOf(140, 150, 160, 180))
			<< "the cursor is off the rows (see " << YRVO_PLAYTEST_DIR << "/attack-up.png)";
	}
	// "Replay...": its first row offered, "Replay Last", under the cursor beside its label on the left (not
	// "Back", right-aligned).
	ASSERT_TRUE(road.PressFor(
		"Return",
		[](const RgbFrame &, const RgbFrame &f) {
			const int top = AttackCursorTop(f, 76, 198);
			return top == 80 || top == 90;
		},
		"attack-replays.png"))
		<< "no replay screen on \"Replay Last\" (see " << YRVO_PLAYTEST_DIR << "/attack-replays.png)";
	// Confirmed, the menus close (the wipe, then the level) and the replay starts.
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &f) { return LevelShown(f) || AttackCursorTop(f, 76, 198) < 0; },
		"attack-replay-start.png"))
		<< "\"Replay Last\" left its screen on (see " << YRVO_PLAYTEST_DIR << "/attack-replay-start.png)";
	const Watch playing = WatchWindow(x, window, *game, Scaled(20s), LevelShown);
	KeepFrame(playing.frame, "attack-replay.png");
	ASSERT_TRUE(playing.found) << "the replay did not play (see " << YRVO_PLAYTEST_DIR << "/attack-replay.png)\n"
							   << game->output();

	// The menu key shows the bar across the top, "Pause" under the cursor, its name written below the
	// icons; confirmed, the name under the cursor becomes "Resume" and the replay holds still.
	const RgbFrame before = x.Capture(window);
	Watch bar;
	for (int press = 0; press < 3 && !bar.found; press++)
		bar = road.Press("Escape", [&](const RgbFrame &f) { return ChangedShare(before, f, 60, 0, 200, 30) > 0.03; });
	KeepFrame(bar.frame, "attack-bar.png");
	ASSERT_TRUE(bar.found) << "the menu key showed no playback bar (see " << YRVO_PLAYTEST_DIR << "/attack-bar.png)";
	Watch resumed;
	for (int press = 0; press < 3 && !resumed.found; press++)
		resumed = road.Press("Return",
			[&](const RgbFrame &f) { return ChangedShare(bar.frame, f, 120, 17, 200, 30) > 0.05; });
	KeepFrame(resumed.frame, "attack-paused.png");
	ASSERT_TRUE(resumed.found) << "\"Pause\" left its row as it was (see " << YRVO_PLAYTEST_DIR
							   << "/attack-paused.png)";
	ASSERT_TRUE(road.WaitForStill(60, 0, 260, 30, "attack-paused.png")) << "the paused replay went on";
	// "Resume", then "Advance Frame", "Toggle Free Camera" and "Stop Playback", each move seen on the bar.
	for (const char *row : {"Advance Frame", "Toggle Free Camera", "Stop Playback"})
		ASSERT_TRUE(road.PressFor("Right", BarChanged, "attack-bar-row.png"))
			<< "Right did not reach \"" << row << "\" (see " << YRVO_PLAYTEST_DIR << "/attack-bar-row.png)";
	// The replay's screen of the time-attack menus comes back after the wipe: drawn, and no level.
	const auto menusBack = [](const RgbFrame &f) {
		const RgbFrame black{f.width, f.height, std::vector<uint8_t>(f.rgb.size(), 0)};
		return !LevelShown(f) && ChangedShare(f, black, 0, 0, 320, 200) > 0.5;
	};
	Watch stopped;
	for (int press = 0; press < 3 && !stopped.found; press++)
		stopped = road.Press("Return", menusBack, Scaled(1500ms), Scaled(5s));
	KeepFrame(stopped.frame, "attack-stopped.png");
	EXPECT_TRUE(stopped.found) << "\"Stop Playback\" left the replay on (see " << YRVO_PLAYTEST_DIR
							   << "/attack-stopped.png)\n"
							   << game->output();
	EXPECT_TRUE(game->Running()) << game->output();
}

// The first-run screen's row of seven dots under its commands: the one under
// the cursor is a larger square, so the cursor's slot is where a pixel beside
// a dot is lit; -1 when no dot row shows.
int FirstRunCursor(const RgbFrame &frame)
{
	if (frame.empty())
		return -1;
	int cursor = -1;
	for (int slot = 0; slot < 7; slot++)
	{
		const int x = 134 + 8 * slot;
		if (Distance(MenuPixel(frame, x, 179), MenuPixel(frame, x - 3, 179)) > 150)
		{
			if (cursor >= 0)
				return -1;
			cursor = slot;
		}
	}
	return cursor;
}

// Lit pixels where the newest line of the conversation is typed.
int TypedPixels(const RgbFrame &frame)
{
	if (frame.empty())
		return 0;
	const uint8_t *fill = MenuPixel(frame, 20, 140);
	int lit = 0;
	for (int y = 136; y < 146; y++)
		for (int x = 83; x < 260; x++)
			lit += Distance(MenuPixel(frame, x, y), fill) > 90;
	return lit;
}

// The stage of the first run as the game-data file on disk holds it; -1 when it is not there.
int StageOnDisk(const std::filesystem::path &file)
{
	const std::string bytes = read_file(file.string());
	const std::size_t key = bytes.find("gonerlevel");
	if (key == std::string::npos || key + 11 >= bytes.size())
		return -1;
	const char marker = bytes[key + 10];
	if (marker != 'U' && marker != 'i')
		return -1;
	return static_cast<uint8_t>(bytes[key + 11]);
}

// A fresh home: the title takes a key and the first-run screen types its first
// line. Down completes each line as it types; every command the conversation
// reveals (under the cursor once it comes) is taken in turn: the video and the
// sound options and the profile editor, each stayed in for a while, the
// tutorial's agreement, and "START GAME", after which a key on the title opens
// the main menu and the game-data file holds the finished stage.
TEST(ThePlayerMeetsTheFirstRun, TheConversationLeadsThroughTheOptionsToTheMainMenu)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	Game game(WindowedOptions(home, {"-skipintro"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);

	// The title takes Enter until the first-run screen shows its dots, the cursor on "EXIT PROGRAM".
	const Watch opened = road.PressUntilSeen("Return",
		[](const RgbFrame &frame) { return FirstRunCursor(frame) == 1; });
	KeepFrame(opened.frame, "firstrun-opened.png");
	ASSERT_TRUE(opened.found) << "no first-run screen after a key on the title\n" << game.output();
	// Its first line types itself letter by letter: it grows after the screen was seen open. A loaded machine can
	// have typed some or all of it by the first read of the open screen; then that read shows its letters.
	const int typedWhenOpened = TypedPixels(opened.frame);
	const Watch typing = typedWhenOpened > 0 ? opened
											 : WatchWindow(x, window, game, Scaled(10s), [&](const RgbFrame &frame) {
												   return TypedPixels(frame) > typedWhenOpened;
											   });
	KeepFrame(typing.frame, "firstrun-typing.png");
	ASSERT_TRUE(typing.found) << "the first line never typed";

	// Down until the cursor stands on the command of this stage.
	// (Each Down, held about a frame, completes the line typing; the screen tells only where the cursor ends.)
	const auto reveal = [&](int slot, const std::string &frame, Clock::duration limit) {
		Watch shown;
		const auto at = [slot](const RgbFrame &f) { return FirstRunCursor(f) == slot; };
		for (const auto end = Clock::now() + limit; !shown.found && Clock::now() < end && game.Running();)
			shown = road.Step("Down", at, Scaled(150ms));
		KeepFrame(shown.frame, frame);
		return shown.found;
	};
	// The player stays in an options screen for three seconds of the game's time, then backs out to the
	// first-run screen; a stay cut short by a slow machine (its tics fall behind the clock) is made again, longer.
	const auto stay = [&](int slot, const std::function<bool(const RgbFrame &)> &entered, const std::string &frame) {
		for (int attempt = 0; attempt < 3; attempt++)
		{
			if (!road.PressFor(
					"Return", [&](const RgbFrame &, const RgbFrame &f) { return entered(f); }, frame))
				return false;
			std::this_thread::sleep_for(Scaled(4s) * (1 << attempt));
			// (One Escape too many on the first-run screen would close the menus: each waits to be seen.)
			bool back = false;
			for (int press = 0; press < 4 && !back; press++)
				back = road.Press("Escape", [](const RgbFrame &f) { return FirstRunCursor(f) >= 0; }).found;
			if (!back)
				return false;
			if (reveal(slot + 1, frame, Scaled(30s)))
				return true;
		}
		return false;
	};
	const auto options = [](const RgbFrame &f) { return TooltipWidth(f) > 0 && FirstRunCursor(f) < 0; };

	ASSERT_TRUE(reveal(2, "firstrun-video-row.png", Scaled(60s))) << "no \"VIDEO OPTIONS\" under the cursor";
	ASSERT_TRUE(stay(2, options, "firstrun-video.png")) << "the video options did not lead on to the sound options";
	// "Change the aspect ratio and image quality.": the width of a letter of the tooltips.
	const double perCharacter = road.last() / 42.0;
	ASSERT_TRUE(stay(3, options, "firstrun-sound.png")) << "the sound options did not lead on to the profile setup";
	ASSERT_TRUE(stay(4, EditorShown, "firstrun-profile.png")) << "the profile editor did not lead on to the tutorial";

	// No tutorial course in the data set: the agreement box, answered with Enter, leads to "START GAME".
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &f) { return Risen(f); }, "firstrun-agreement.png"))
		<< "no agreement box for the tutorial";
	// (The box takes its answer once faded in: Return until it sinks.)
	bool agreed = false;
	for (int press = 0; press < 4 && !agreed; press++)
		agreed = road.Press("Return", [](const RgbFrame &f) { return !Risen(f); }).found;
	ASSERT_TRUE(agreed) << "the agreement box never took its answer";
	ASSERT_TRUE(reveal(6, "firstrun-start.png", Scaled(60s))) << "no \"START GAME\" under the cursor";
	const std::filesystem::path data = folder / "queldata.dat";
	// "START GAME" leaves the first-run screen: its dots go.
	bool started = false;
	for (int press = 0; press < 3 && !started; press++)
		started = road.Press("Return", [](const RgbFrame &f) { return FirstRunCursor(f) < 0; }).found;
	ASSERT_TRUE(started) << "\"START GAME\" left the first-run screen on";
	for (const auto end = Clock::now() + Scaled(10s); StageOnDisk(data) != 7 && Clock::now() < end;)
		std::this_thread::sleep_for(Scaled(100ms));
	EXPECT_EQ(StageOnDisk(data), 7) << "the game data does not hold the finished first run";

	// The intro and the title again; a key opens the main menu (the profile was chosen on the way), "Play"
	// under the cursor.
	const double mainTooltip = perCharacter * 36;
	const Watch title = road.PressUntilSeen(
		"Return", [mainTooltip](const RgbFrame &frame) { return TooltipIs(frame, mainTooltip); }, Scaled(40s));
	KeepFrame(title.frame, "firstrun-main.png");
	EXPECT_TRUE(title.found) << "not the main menu after the first run (tooltip " << TooltipWidth(title.frame)
							 << " wide, " << mainTooltip << " wanted)\n"
							 << game.output();
	EXPECT_TRUE(game.Running()) << game.output();
	x.Close(window);
}

// The title takes a key; the guest's card takes Enter: the main menu. The tooltip
// width of one character (from the profile select's), 0 when a step failed.
double TitleToMainMenu(Game &game, MenuRoad &road, const std::string &prefix)
{
	const Watch select = TitleToProfileSelect(road);
	if (!select.found)
	{
		ADD_FAILURE() << "no profile select after a key on the title\n" << game.output();
		return 0;
	}
	const double perCharacter = TooltipWidth(select.frame) / 48.0;
	if (!road.WaitForStill(100, 40, 220, 190, prefix + "-profile-cards.png") ||
		!road.PressUntil("Return", perCharacter * 36, prefix + "-main.png"))
	{
		ADD_FAILURE() << "no main menu after the guest's card (tooltip " << road.last() << " wide)";
		return 0;
	}
	return perCharacter;
}

// From the main menu, "Extras" under the cursor and Enter: the extras column, which opens on "Addons" ("Add
// files to customize your experience."; nothing locks the add-ons in the base game). False when a step failed.
bool MainMenuToExtras(MenuRoad &road, double perCharacter, const std::string &prefix)
{
	if (!road.RowTo("Down", perCharacter * 30, prefix + "-extras-row.png"))
	{
		ADD_FAILURE() << "no \"Extras\" row (tooltip " << road.last() << " wide)";
		return false;
	}
	if (!road.PressUntil("Return", perCharacter * 39, prefix + "-column.png"))
	{
		ADD_FAILURE() << "no extras column on \"Addons\" (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR
					  << "/" << prefix << "-column.png)";
		return false;
	}
	return true;
}

// The colour the aqua text map gives white letters, in the generator's palette.
std::array<uint8_t, 3> AquaText()
{
	const basedata::Bytes palette = basedata::Palette();
	const std::size_t i = std::size_t{aquamap[0]} * 3;
	return {palette[i], palette[i + 1], palette[i + 2]};
}

// Contrast of two colours: the ratio of their relative luminances, each plus 0.05 (1 alike, 21 black on white).
double Contrast(const uint8_t *a, const uint8_t *b)
{
	const auto luminance = [](const uint8_t *p) {
		const auto linear = [](uint8_t c) {
			const double v = c / 255.0;
			return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
		};
		return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
	};
	const double la = luminance(a), lb = luminance(b);
	return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The selected row's letters in a band of menu pixels, those in the aqua text colour, against the colour most of
// the rest of the band shows (the backdrop, or the selection bar under the row): the letters' count and their
// contrast with it.
std::pair<int, double> SelectedLetters(const RgbFrame &frame, int x0, int y0, int x1, int y1)
{
	const std::array<uint8_t, 3> aqua = AquaText();
	int letters = 0;
	std::vector<std::pair<std::array<uint8_t, 3>, int>> rest;
	for (int y = y0; y < y1; y++)
		for (int x = x0; x < x1; x++)
		{
			const uint8_t *p = MenuPixel(frame, x, y);
			if (Near(p, aqua))
			{
				letters++;
				continue;
			}
			const std::array<uint8_t, 3> colour{p[0], p[1], p[2]};
			auto it = std::find_if(rest.begin(), rest.end(), [&](const auto &seen) { return seen.first == colour; });
			if (it == rest.end())
				rest.emplace_back(colour, 1);
			else
				it->second++;
		}
	if (rest.empty())
		return {letters, 1};
	const auto behind = std::max_element(rest.begin(), rest.end(),
		[](const auto &a, const auto &b) { return a.second < b.second; });
	return {letters, Contrast(aqua.data(), behind->first.data())};
}

// The frame counter at the bottom right, read in the generator's digits (3 x 5 cells, 4 pixels apart, leftward
// from x 317 at y 190): the cap of 35 first, whose digits give the counter's colour, then the figure measured left
// of the slash (from x 305). Nothing while the cap does not read 35 or the figure does not read whole.
std::optional<int> ShownFrameRate(const RgbFrame &frame)
{
	if (frame.empty())
		return std::nullopt;
	const auto cells = [&](int x, const uint8_t *ink) {
		int inked = 0;
		for (int y = 0; y < 5; y++)
			for (int cx = 0; cx < 3; cx++)
				if (Distance(MenuPixel(frame, x + cx, 190 + y), ink) <= 12)
					inked |= 1 << (y * 3 + cx);
		return inked;
	};
	const auto digit = [&](int inked) {
		for (char d = '0'; d <= '9'; d++)
		{
			basedata::IndexedPicture glyph;
			basedata::AlphabetGlyph(d, 1, &glyph);
			int want = 0;
			for (int y = 0; y < 5; y++)
				for (int cx = 0; cx < 3; cx++)
					if (glyph.at(cx, y) >= 0)
						want |= 1 << (y * 3 + cx);
			if (want == inked)
				return d - '0';
		}
		return -1;
	};
	const uint8_t *ink = MenuPixel(frame, 313, 190); // the top row of the cap's 5
	if (digit(cells(313, ink)) != 5 || digit(cells(309, ink)) != 3)
		return std::nullopt;
	int value = 0, scale = 1;
	for (int x = 301; x >= 293; x -= 4, scale *= 10)
	{
		const int inked = cells(x, ink);
		if (!inked && x < 301)
			break;
		const int d = digit(inked);
		if (d < 0)
			return std::nullopt;
		value += d * scale;
	}
	return value;
}

// With "showfps" on and a cap of 35, the title's Enter fades to black and into the profile select: every frame of
// the fades shows the counter near the cap, which the captures the fades begin with do not raise.
TEST(ThePlayerWatchesTheFrameRate, TheCounterStaysAtTheCapThroughTheFadesIntoTheMenus)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	Game game(WindowedOptions(home, {"-skipintro", "+fpscap 35", "+showfps Yes"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	// The loading screen's frames come faster than the cap; the title's own settle at it.
	int settled = 0;
	const Watch counted = WatchWindow(x, window, game, Scaled(30s), [&](const RgbFrame &f) {
		const std::optional<int> shown = ShownFrameRate(f);
		settled = shown && *shown <= 36 ? settled + 1 : 0;
		return settled >= 3;
	});
	KeepFrame(counted.frame, "fps-title.png");
	ASSERT_TRUE(counted.found) << "no frame counter settled at \"/35\" (see " << YRVO_PLAYTEST_DIR << "/fps-title.png)";

	// Every frame read from the press until the profile select's tooltip shows (the fades lie between).
	int read = 0, highest = 0;
	RgbFrame highest_frame;
	const Watch select = road.PressUntilSeen("Return", [&](const RgbFrame &f) {
		if (const std::optional<int> shown = ShownFrameRate(f))
		{
			read++;
			if (*shown > highest)
			{
				highest = *shown;
				highest_frame = f;
			}
		}
		return TooltipWidth(f) > 0;
	});
	KeepFrame(highest_frame, "fps-highest.png");
	ASSERT_TRUE(select.found) << "no profile select after Enter on the title\n" << game.output();
	EXPECT_GT(read, 5) << "the counter was hardly read through the fades";
	// (The counter averages two or three frames: one drawn late in its tic, the next early in the following one,
	// read up to half as much again as the cap; the captures' frames, counted, read twice the cap and more.)
	EXPECT_LE(highest, 60) << "the counter read more frames than the cap allows (see " << YRVO_PLAYTEST_DIR
						   << "/fps-highest.png)";
	x.Close(window);
}

TEST(ThePlayerSetsTheVolume, TheMusicVolumeLoweredInTheSoundOptionsHoldsAfterARestart)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	const std::filesystem::path folder = home.path() / "quelvarine";
	{
		Game game(WindowedOptions(home, {"-skipintro"}));
		const unsigned long window = WaitForWindow(x, game);
		ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
		MenuRoad road(x, game, window);

		const double perCharacter = TitleToMainMenu(game, road, "options");
		ASSERT_GT(perCharacter, 0);

		// "Options", then "Sound Options" of the hub, each told by its tooltip.
		ASSERT_TRUE(road.RowTo("Down", perCharacter * 51, "options-main-row.png"))
			<< "no \"Options\" row (tooltip " << road.last() << " wide)";
		ASSERT_TRUE(road.PressUntil("Return", perCharacter * 21, "options-hub.png"))
			<< "no options hub (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR << "/options-hub.png)";
		ASSERT_TRUE(road.PressUntil("Down", perCharacter * 22, "options-hub-video.png"));
		ASSERT_TRUE(road.PressUntil("Down", perCharacter * 18, "options-hub-sound.png"));
		ASSERT_TRUE(road.PressUntil("Return", perCharacter * 27, "options-sound.png"))
			<< "no sound options (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR
			<< "/options-sound.png)";

		// The music bar, five steps down (80 to 75), each seen to shorten the third bar's fill by a pixel or two;
		// back out until the menus close.
		ASSERT_TRUE(road.RowTo("Down", perCharacter * 18, "options-sound-music.png"))
			<< "no \"Music Volume\" row (tooltip " << road.last() << " wide)";
		// The selected row's name, aqua over the dark backdrop and its selection bar, stands out from them.
		const auto [letters, contrast] = SelectedLetters(x.Capture(window), 44, 96, 100, 106);
		EXPECT_GT(letters, 40) << "no aqua letters on the selected row";
		EXPECT_GT(contrast, 4.5) << "the selected row's letters fade into what lies behind them";
		for (int step = 0; step < 5; step++)
			ASSERT_TRUE(road.StepTheRow("Left", 161, 99, 273, 106, 0, "options-sound-lowered.png"))
				<< "Left left the music bar as it was (step " << step + 1 << ")";
		// Back to the hub, then to the main menu's "Options" (the hub's "Sound Options" tooltip is as long as the
		// music bar's: each Back is seen to change the screen).
		ASSERT_TRUE(StepsUntil(
			road, x, window, "Escape", [perCharacter](const RgbFrame &f) { return TooltipIs(f, perCharacter * 51); },
			"options-main-again.png"))
			<< "no main menu after backing out (tooltip " << road.last() << " wide)";
		const auto saved = [&] {
			return read_file((folder / "quelconfig.cfg").string()).find("musicvolume \"75\"") != std::string::npos;
		};
		// The last Back closes the menus; on a loaded machine one press may land while the menu still slides, so
		// it is pressed again (at most three times) until the configuration is written.
		for (int press = 0; press < 3 && !saved(); press++)
			road.Press(
				"Escape", [&](const RgbFrame &) { return saved(); }, Scaled(1500ms), Scaled(3s));
		ASSERT_TRUE(saved()) << "closing the menus did not save the lowered volume:\n"
							 << read_file((folder / "quelconfig.cfg").string());
	}

	// The program again, from the same home: its console tells the lowered volume.
	Game game(WindowedOptions(home, {"-skipintro"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	// (The window shows while the program still loads, and keys typed then go nowhere; a console that did not
	// open, or missed the line, is closed and opened again.)
	ASSERT_TRUE(game.WaitForOutput("Entering main game loop...", Scaled(60s))) << game.output();
	bool told = false;
	for (int attempt = 0; attempt < 3 && !told; attempt++)
	{
		std::this_thread::sleep_for(Scaled(1s));
		x.Tap("grave");
		std::this_thread::sleep_for(Scaled(500ms));
		TypeLine(x, "musicvolume");
		told = game.WaitForOutput("\"musicvolume\" is", Scaled(5s));
		if (!told)
			x.Tap("grave");
	}
	EXPECT_TRUE(game.WaitForOutput("\"musicvolume\" is \"75\"", Scaled(1s))) << game.output();
	x.Close(window);
}

// "Extras" of the main menu: the extras column, its "Statistics" with the four
// pages turned with Right (each told by its title in the strip across the top),
// back to the column, and its "Stereo Mode", where Play with no song chosen plays
// the first song the player may hear (an add-on's, named by no map), as the tune
// manager tells.
TEST(ThePlayerLooksAtTheExtras, TheStatisticsTurnRoundAndStereoModesPlayStartsASong)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	std::vector<float> tone(44100 * 2);
	for (std::size_t i = 0; i < tone.size(); i++)
		tone[i] = 0.25f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
	yrvo::fixtures::Pk3Builder pk3;
	// Important: the deck's first song, ahead of the base data's songs that no level locks (the title's).
	pk3.File("MUSICDEF", yrvo::fixtures::ToBytes("Lump WINDOW\nTitle = Window Song\nImportant = true\n"));
	pk3.File("O_WINDOW", yrvo::fixtures::OggVorbis(tone, 1, 44100));
	const std::filesystem::path addon = home.path() / "quelvarine" / "song.pk3";
	yrvo::fixtures::WriteBytes(addon.string(), pk3.Build());
	const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
	// The deck's steps are blind and a held direction repeats after six tics: on a slowed build the game's clock is
	// slowed as much as its frames, so a hold one frame long stays short of the repeat.
	ProgramOptions options = WindowedOptions(home, OnTheTestsClock({"-skipintro", "-file", addon.string()}));
	options.args.erase(std::find(options.args.begin(), options.args.end(), "-nosound"));
	Game game(options);
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);

	const double perCharacter = TitleToMainMenu(game, road, "extras");
	ASSERT_GT(perCharacter, 0);
	ASSERT_TRUE(MainMenuToExtras(road, perCharacter, "extras"));
	const auto rowsDown = [&](std::initializer_list<double> tooltips) {
		for (const double tooltip : tooltips)
			if (!road.PressUntil("Down", perCharacter * tooltip, "extras-column-row.png"))
				return false;
		return true;
	};
	ASSERT_TRUE(rowsDown({68, 70, 58, 79})) // Challenges, Online Manual, Tutorial, Statistics
		<< "the column's next row never showed its tooltip (" << road.last() << " wide)";

	// The pages' titles, between their arrows: each Right changes the strip, and the fourth comes round to the first.
	const auto stripChanged = [](const RgbFrame &before, const RgbFrame &now) {
		return TooltipWidth(now) > 0 && std::abs(TooltipWidth(now) - TooltipWidth(before)) > 3;
	};
	ASSERT_TRUE(road.PressFor("Return", stripChanged, "extras-statistics.png"))
		<< "no statistics (see " << YRVO_PLAYTEST_DIR << "/extras-statistics.png)";
	ASSERT_TRUE(road.WaitForStill(0, 0, 320, 24, "extras-statistics.png"));
	const int first = TooltipWidth(x.Capture(window));
	std::vector<int> widths;
	for (int page = 1; page <= 4; page++)
	{
		ASSERT_TRUE(road.PressFor("Right", stripChanged, "extras-statistics-page.png"))
			<< "page " << page << " never showed a new title (see " << YRVO_PLAYTEST_DIR
			<< "/extras-statistics-page.png)";
		ASSERT_TRUE(road.WaitForStill(0, 0, 320, 24, "extras-statistics-page.png"));
		widths.push_back(TooltipWidth(x.Capture(window)));
	}
	EXPECT_LE(std::abs(widths.back() - first), 3) << "the fourth turn came back to the characters' page";
	EXPECT_GT(std::abs(widths[0] - first), 3);
	ASSERT_TRUE(road.PressUntil("Escape", perCharacter * 79, "extras-column-again.png"))
		<< "back did not return to the column's \"Statistics\" (" << road.last() << " wide)";

	// Blz TV, Stereo Mode; the deck has no strip across the top.
	ASSERT_TRUE(rowsDown({68, 44})) << "no \"Stereo Mode\" row (" << road.last() << " wide)";
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return TooltipWidth(now) <= 0; }, "stereo-deck.png"))
		<< "no sound test (see " << YRVO_PLAYTEST_DIR << "/stereo-deck.png)";
	ASSERT_TRUE(road.WaitForStill(0, 130, 320, 170, "stereo-deck.png")) << "the deck never settled";
	// Back, Stop, Pause, Play: the cursor stands over Back and follows each Right (a press the program did not read
	// is made again); Enter on Play is seen by its button going down as the song plays.
	int cursor = DeckCursor(x.Capture(window));
	ASSERT_GT(cursor, 0) << "no cursor over the deck's buttons (see " << YRVO_PLAYTEST_DIR << "/stereo-deck.png)";
	EXPECT_LT(cursor, 45) << "the cursor is not over Back";
	for (int step = 0; step < 3; step++)
	{
		const auto moved = [&](const RgbFrame &now) { return DeckCursor(now) > cursor + 10; };
		Watch next;
		for (int press = 0; press < 3 && !next.found; press++)
			next = road.Step("Right", moved);
		KeepFrame(next.frame, "stereo-cursor.png");
		ASSERT_TRUE(next.found) << "Right left the deck's cursor at " << cursor << " (see " << YRVO_PLAYTEST_DIR
								<< "/stereo-cursor.png)";
		cursor = DeckCursor(next.frame);
	}
	ASSERT_TRUE(road.PressFor(
		"Return",
		[](const RgbFrame &before, const RgbFrame &now) { return ChangedShare(before, now, 106, 138, 134, 168) > 0.1; },
		"stereo-playing.png"))
		<< "Enter left the deck's Play button up (see " << YRVO_PLAYTEST_DIR << "/stereo-playing.png)";
	std::this_thread::sleep_for(Scaled(500ms));
	KeepFrame(x.Capture(window), "stereo-playing.png");
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(500ms));
	for (const char *key : {"t", "u", "n", "e", "s", "space", "minus", "s", "h", "o", "w"})
	{
		x.Tap(key);
		std::this_thread::sleep_for(40ms);
	}
	x.Tap("Return");
	EXPECT_TRUE(game.WaitForOutput("The current tune is: window", Scaled(5s)))
		<< "see " << YRVO_PLAYTEST_DIR << "/stereo-playing.png\n"
		<< game.output();
	x.Close(window);
}

// An add-on's challenge that its condition (any play time) has earned: choosing the
// profile shows the challenge grid first, revealing it, and Back after the reveal
// goes on to the main menu.
TEST(ThePlayerLooksAtTheExtras, AnEarnedChallengeIsRevealedBeforeTheMainMenu)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	HomeAfterTheFirstRun(home);
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("VDL/challenges.vdl",
		yrvo::fixtures::ToBytes("MAINCFG\nGameData = challenges.dat\n\nCONDITIONSET 1\nCONDITION1 = PLAYTIME "
								"0\n\nCONDITIONSET 2\nCONDITION1 = CREDITS\n\n"
								"UNLOCKABLE 1\nNAME = Earned Tile\nTYPE = ENCORE\nCONDITIONSET = 1\n\n"
								"UNLOCKABLE 2\nNAME = Locked Tile\nTYPE = HARDSPEED\nCONDITIONSET = 2\n"));
	const std::filesystem::path addon = home.path() / "quelvarine" / "challenges.pk3";
	// The add-on keeps its own progress file (bound to its folder "challenges"), with the first run done.
	{
		char saved[sizeof timeattackfolder];
		std::memcpy(saved, timeattackfolder, sizeof saved);
		std::snprintf(timeattackfolder, sizeof timeattackfolder, "challenges");
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
		const std::vector<uint8_t> bytes = yrvo::gamedata_file_bytes(yrvo::gamedata_document());
		write_file((home.path() / "quelvarine" / "challenges.dat").string(), std::string(bytes.begin(), bytes.end()));
		std::memcpy(timeattackfolder, saved, sizeof saved);
	}
	yrvo::fixtures::WriteBytes(addon.string(), pk3.Build());
	Game game(WindowedOptions(home, {"-skipintro", "-file", addon.string()}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);

	const Watch select = TitleToProfileSelect(road);
	ASSERT_TRUE(select.found) << "no profile select after a key on the title\n" << game.output();
	const double perCharacter = TooltipWidth(select.frame) / 48.0;
	ASSERT_TRUE(road.WaitForStill(100, 40, 220, 190, "challenges-profile-cards.png"));
	// The grid has no strip across the top: the profile select's goes, and no main menu's comes.
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return TooltipWidth(now) <= 0; },
		"challenges-reveal.png"))
		<< "the profile select stayed (see " << YRVO_PLAYTEST_DIR << "/challenges-reveal.png)";
	std::this_thread::sleep_for(Scaled(1500ms));
	EXPECT_LE(TooltipWidth(x.Capture(window)), 0) << "a menu came before the reveal\n" << game.output();
	KeepFrame(x.Capture(window), "challenges-grid.png");
	ASSERT_TRUE(road.PressUntil("Escape", perCharacter * 36, "challenges-main.png"))
		<< "Back after the reveal did not lead to the main menu (tooltip " << road.last() << " wide, see "
		<< YRVO_PLAYTEST_DIR << "/challenges-main.png)\n"
		<< game.output();

	// The grid again from the extras column's "Challenges", and back to the column.
	ASSERT_TRUE(MainMenuToExtras(road, perCharacter, "challenges"));
	ASSERT_TRUE(road.PressUntil("Down", perCharacter * 68, "challenges-column-row.png"));
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return TooltipWidth(now) <= 0; },
		"challenges-grid-again.png"))
		<< "no challenge grid from the extras (see " << YRVO_PLAYTEST_DIR << "/challenges-grid-again.png)";
	std::this_thread::sleep_for(Scaled(1s));
	const RgbFrame grid = x.Capture(window);
	KeepFrame(grid, "challenges-grid-again.png");
	ASSERT_LE(TooltipWidth(grid), 0) << "the column stayed (see " << YRVO_PLAYTEST_DIR << "/challenges-grid-again.png)";
	ASSERT_TRUE(road.PressUntil("Escape", perCharacter * 68, "challenges-column-again.png"))
		<< "Back did not return to the column's \"Challenges\" (" << road.last() << " wide)";
	x.Close(window);
}

// Types text into the open text box a key at a time, each key seen in the box
// before the next; ':' is Shift with ';', as a person types it.
bool TypeIntoTheBox(XSession &x, MenuRoad &road, const std::string &text, const std::string &frame)
{
	int typed = road.SteadyTyped();
	if (typed < 0)
		return false;
	for (const char c : text)
	{
		const bool shifted = c == ':';
		const std::string key = c == '.' ? "period" : shifted ? "semicolon" : std::string(1, c);
		if (shifted)
			x.KeyDown("Shift_L");
		const bool shown = road.TypeFor(key, TypedUntil([typed](int now) { return now > typed; }), frame);
		if (shifted)
			x.KeyUp("Shift_L");
		if (!shown)
			return false;
		typed = road.SteadyTyped();
	}
	return true;
}

// A dedicated server runs on a port of 127.0.0.1. "Online" of the play menu
// opens the online hub; its "Direct Join" opens the text box, the server's
// address with its port is typed with the keyboard, and Enter joins it: the
// connection screen, the server's answer, then its level in the window.
TEST(ThePlayerGoesOnline, TheHubsDirectJoinTakesATypedAddressToTheServersLevel)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, home;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	ProgramOptions serveroptions;
	serveroptions.args = DedicatedServerArgs(serverhome, port);
	serveroptions.home = serverhome.path().string();
	GameProcess server(serveroptions);

	HomeAfterTheFirstRun(home);
	Game game(WindowedOptions(home, Offline({"-skipintro", "-bindaddr", "127.0.0.1"})));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	const double perCharacter = ToThePlayMenu(x, game, window, road);
	ASSERT_GT(perCharacter, 0) << "no play menu (see " << YRVO_PLAYTEST_DIR << "/round-play.png)\n" << game.output();

	// "Online" ("Connect to other computers over the internet."), then the hub's "Host Game" row.
	ASSERT_TRUE(road.RowTo("Down", perCharacter * 45, "online-row.png"))
		<< "no \"Online\" row (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR << "/online-row.png)";
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 27, "online-hub.png"))
		<< "no online hub (tooltip " << road.last() << " wide, see " << YRVO_PLAYTEST_DIR << "/online-hub.png)";
	// Down to "Browse", then to "Direct Join" ("Join an online game by its IP address.").
	const auto tooltipMoved = [](const RgbFrame &before, const RgbFrame &now) {
		return TooltipWidth(now) > 0 && std::abs(TooltipWidth(now) - TooltipWidth(before)) > 3;
	};
	ASSERT_TRUE(road.PressFor("Down", tooltipMoved, "online-browse.png")) << "the hub's cursor never moved";
	ASSERT_TRUE(road.PressFor("Down", tooltipMoved, "online-direct.png")) << "the hub's cursor stopped at Browse";
	EXPECT_NEAR(road.last(), perCharacter * 38, perCharacter * 38 * 0.12)
		<< "not \"Direct Join\" (see " << YRVO_PLAYTEST_DIR << "/online-direct.png)";

	// The text box rises; the address is typed a key at a time, each seen in it.
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return ReadTypingBox(now).top >= 0; },
		"online-typing.png"))
		<< "no text box for the address (see " << YRVO_PLAYTEST_DIR << "/online-typing.png)";
	ASSERT_TRUE(TypeIntoTheBox(x, road, "127.0.0.1:" + port, "online-typing.png"))
		<< "a key never showed in the text box (see " << YRVO_PLAYTEST_DIR << "/online-typing.png)";
	// Enter, typed into the box: the connection screen contacts the address, and the server takes the player in.
	bool contacting = false;
	for (int press = 0; press < 3 && !contacting; press++)
	{
		x.Tap("Return");
		contacting = game.WaitForOutput("Contacting the server...", Scaled(5s));
	}
	ASSERT_TRUE(contacting) << game.output();
	EXPECT_TRUE(game.WaitForOutput("Join accepted", Scaled(30s))) << game.output() << "\nserver:\n" << server.output();
	const Watch level = WatchWindow(x, window, game, Scaled(30s), LevelShown);
	KeepFrame(level.frame, "online-direct-level.png");
	EXPECT_TRUE(level.found) << "the server's level never filled the window (see " << YRVO_PLAYTEST_DIR
							 << "/online-direct-level.png)\n"
							 << game.output();
	x.Close(window);
	for (const auto end = Clock::now() + Scaled(15s); game.Running() && Clock::now() < end;)
		std::this_thread::sleep_for(Scaled(50ms));
	EXPECT_EQ(game.ExitStatus(), 0) << "closing the window did not end the program cleanly\n" << game.output();
}

// The columns, in menu pixels, of a box of the screen that hold a pixel the test takes for text.
struct Span
{
	int left = -1, right = -1;
	int width() const { return left < 0 ? 0 : right - left + 1; }
};

Span TextColumns(const RgbFrame &frame, int x0, int y0, int x1, int y1,
	const std::function<bool(const uint8_t *)> &text)
{
	Span span;
	if (frame.empty())
		return span;
	for (int x = x0; x < x1; x++)
		for (int y = y0; y < y1; y++)
			if (text(MenuPixel(frame, x, y)))
			{
				if (span.left < 0)
					span.left = x;
				span.right = x;
				break;
			}
	return span;
}

// Letters in the aqua of the browser's count (green and blue alike, well over red), and the light ones of a
// server's row over its plate: white, or half seen over the plate's teal when the row is drawn as a full
// server's (the list's rows know no player counts yet, 00/00), red as high as the others where the plate and
// the backdrop keep it far under them.
bool Aqua(const uint8_t *p)
{
	return p[1] > p[0] + 50 && std::abs(p[1] - p[2]) < 30;
}
bool Light(const uint8_t *p)
{
	return p[0] > 140 && p[1] > 140 && p[2] > 140 && p[1] - p[0] < 40;
}

// The server browser's black band across the top, under its title and over whatever is behind it.
bool BrowserBandShown(const RgbFrame &frame)
{
	if (frame.empty())
		return false;
	for (int y = 26; y < 50; y += 4)
		for (int x : {4, 150, 316})
		{
			const uint8_t *p = MenuPixel(frame, x, y);
			if (p[0] + p[1] + p[2] != 0)
				return false;
		}
	return true;
}

// The player's "Online", "Browse" and the room's confirm open the server
// browser, which fetches the master server's list and asks the listed servers
// and the local network for their information; the dedicated server's row,
// confirmed, joins it. The server, the master server double and the game share
// a network of their own (only its loopback device): the server takes the
// local network's port on every address there, so that the broadcast finds it
// as well, and no other program's server answers. An advertised server is
// found both ways and listed once.
void BrowseAndJoinTheLocalServer(bool advertised)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	yrvo::test::PrivateNetwork network;
	if (!network.ok())
		GTEST_SKIP() << "this machine allows no network namespace of a user's own (unshare -rn failed)";
	yrvo::test::MasterServerDouble ms(network.Within());
	ASSERT_FALSE(ms.base().empty()) << "the master server double did not start";
	TempDir serverhome, home;
	const std::string port = "5029";
	ProgramOptions serveroptions;
	serveroptions.args = Offline({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(), "-port", port,
		"+masterserver " + ms.base(), "+servername BrowsedServerOnThisMachine"});
	if (advertised)
		serveroptions.args.insert(serveroptions.args.end(), {"+advertise On", "+wait 140", "+masterserver_update"});
	serveroptions.home = serverhome.path().string();
	serveroptions.within = network.Within();
	GameProcess server(serveroptions);
	if (advertised)
	{
		ASSERT_TRUE(Waited([&] { return ms.Requests().find("servers/register") != std::string::npos; }, Scaled(30s)))
			<< "the server never listed itself\n"
			<< server.output();
	}
	else // the browser asks the local network as it opens: the server listens by then
	{
		ASSERT_TRUE(Waited([&] { return server.output().find("Map is now") != std::string::npos; }, Scaled(30s)))
			<< server.output();
	}

	HomeAfterTheFirstRun(home);
	ProgramOptions gameoptions = WindowedOptions(home,
		Offline({"-skipintro", "-bindaddr", "127.0.0.1", "+masterserver " + ms.base(), "+masterserver_nagattempts 0",
			// (The list's request waits five seconds for its answer, stretched as the test's waits are: a slowed
			// build on a busy machine sends and reads it later.)
			"+masterserver_timeout " + std::to_string(static_cast<int>(std::ceil(5 * TestTimeScale())))}));
	gameoptions.within = network.Within();
	Game game(gameoptions);
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	const double perCharacter = ToThePlayMenu(x, game, window, road);
	ASSERT_GT(perCharacter, 0) << "no play menu\n" << game.output();
	ASSERT_TRUE(road.RowTo("Down", perCharacter * 45, "browse-online-row.png"));
	ASSERT_TRUE(road.PressUntil("Return", perCharacter * 27, "browse-hub.png")) << "no online hub";
	// "Browse" ("Search for game servers to play in."), then the room screen's confirm.
	ASSERT_TRUE(road.PressUntil("Down", perCharacter * 35, "browse-row.png")) << "no \"Browse\" row";
	// The master server learns a listed server's name from its update after the registration.
	if (advertised)
	{
		ASSERT_TRUE(Waited([&] { return ms.Requests().find("title=BrowsedServerOnThisMachine") != std::string::npos; },
			Scaled(30s)))
			<< "the server never sent its name\n"
			<< ms.Requests() << "\n"
			<< server.output();
	}
	bool fetched = false;
	for (int press = 0; press < 6 && !fetched; press++)
		fetched = road.Press("Return",
						  [&](const RgbFrame &) { return game.output().find("/servers?v=") != std::string::npos; })
					  .found;
	ASSERT_TRUE(fetched) << "the browser never asked for the list\n" << game.output();
	// The list in: the count "1 server found" ends at the right margin (the waiting texts end 12 pixels short,
	// left of their spinner), and the server's row shows its name (26 letters of the tooltips' font).
	const auto count = [](const RgbFrame &f) { return TextColumns(f, 150, 44, 300, 52, Aqua); };
	const auto name = [](const RgbFrame &f) { return TextColumns(f, 29, 60, 205, 70, Light); };
	const Watch listed = WatchWindow(x, window, game, Scaled(10s),
		[&](const RgbFrame &f) { return count(f).right > 280 && count(f).right <= 290 && name(f).width() > 20; });
	KeepFrame(listed.frame, "browse-list.png");
	ASSERT_TRUE(listed.found) << "the count never settled on the server found (see " << YRVO_PLAYTEST_DIR
							  << "/browse-list.png)\n"
							  << ms.Requests() << "\n"
							  << game.output();
	EXPECT_NEAR(name(listed.frame).width(), perCharacter * 26, perCharacter * 26 * 0.15)
		<< "not the server's name (see " << YRVO_PLAYTEST_DIR << "/browse-list.png)";
	EXPECT_TRUE(BrowserBandShown(listed.frame));
	// Up from "SORT BY" wraps to the list's last (and only) server; confirm joins it.
	// (Each move of the cursor is seen on the screen under the title, once the screen has stood still: a slowed
	// program may still be fading its right-hand edge in, a change a move was taken for.)
	ASSERT_TRUE(road.WaitForStill(0, 24, 320, 200, "browse-list-still.png")) << "the browser never stood still";
	const auto moved = [](const RgbFrame &before, const RgbFrame &now) {
		return ChangedShare(before, now, 0, 24, 320, 200) > 0.005;
	};
	const auto contactingSeen = [&](const RgbFrame &) {
		return game.output().find("Contacting the server...") != std::string::npos;
	};
	bool joined = false;
	for (int press = 0; press < 4 && !joined; press++)
	{
		if (!road.PressFor("Up", moved, "browse-row-chosen.png"))
			continue;
		joined = road.Press("Return", contactingSeen, Scaled(1500ms), Scaled(3500ms)).found;
		if (!joined)
			road.PressFor("Down", moved, "browse-row-chosen.png");
	}
	ASSERT_TRUE(joined) << "confirming the server's row did not connect\n" << game.output();
	EXPECT_TRUE(Waited([&] { return game.output().find("Join accepted") != std::string::npos; }, Scaled(30s)))
		<< game.output() << "\nserver:\n"
		<< server.output();
	const Watch level = WatchWindow(x, window, game, Scaled(30s), LevelShown);
	KeepFrame(level.frame, "browse-level.png");
	EXPECT_TRUE(level.found) << "the server's level never filled the window (see " << YRVO_PLAYTEST_DIR
							 << "/browse-level.png)\n"
							 << game.output();
	EXPECT_FALSE(BrowserBandShown(level.frame))
		<< "the browser stayed over the level (see " << YRVO_PLAYTEST_DIR << "/browse-level.png)";
	// Once the game state is in, the server's address joins the remembered ones.
	EXPECT_TRUE(
		Waited([&] { return game.output().find("to list of manually joined IPs") != std::string::npos; }, Scaled(30s)))
		<< game.output();
	x.Close(window);
	for (const auto end = Clock::now() + Scaled(15s); game.Running() && Clock::now() < end;)
		std::this_thread::sleep_for(Scaled(50ms));
	EXPECT_EQ(game.ExitStatus(), 0) << "closing the window did not end the program cleanly\n" << game.output();
	// The joined server is remembered for "Direct Join".
	std::string remembered;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(home.path()))
		if (entry.path().filename() == "quelsavedips.txt")
			remembered = read_file(entry.path().string());
	EXPECT_THAT(remembered, HasSubstr("127.0.0.1:" + port));
}

TEST(ThePlayerGoesOnline, TheServerBrowserListsALocalServerAndJoinsIt)
{
	BrowseAndJoinTheLocalServer(true);
}

// A server that the master server does not list is found through the local network's broadcast alone.
TEST(ThePlayerGoesOnline, TheServerBrowserFindsAServerOfTheLocalNetworkAndJoinsIt)
{
	BrowseAndJoinTheLocalServer(false);
}

// The pause wheel of a network game's host: its strip one colour left and right of the entries, down to the
// lower right corner's network icons.
bool HostsWheelShown(const RgbFrame &frame)
{
	if (frame.empty())
		return false;
	const uint8_t *colour = frame.at(frame.width * 90 / 100, frame.height / 2);
	int samples = 0, same = 0;
	for (int y = frame.height / 20; y < frame.height * 80 / 100; y += 4)
		for (int x : {frame.width * 58 / 100, frame.width * 90 / 100})
		{
			samples++;
			same += Distance(frame.at(x, y), colour) == 0;
		}
	return same * 100 >= samples * 95 && Distance(frame.at(frame.width / 4, frame.height / 2), colour) != 0;
}

// The wheel's cursor on its first entry: no entry is listed above the centre row.
bool CursorOnTheFirstEntry(const RgbFrame &frame)
{
	return HostsWheelShown(frame) &&
		WheelTextPixels(frame, frame.at(frame.width * 90 / 100, frame.height / 2), 5, 44) == 0;
}

// The add-ons browser: the listing's box, one colour down its right-hand side, with the game behind it above
// and below.
bool AddonsBrowserShown(const RgbFrame &frame)
{
	if (frame.empty())
		return false;
	const uint8_t *box = MenuPixel(frame, 284, 100);
	for (int y = 44; y < 184; y += 4)
		if (Distance(MenuPixel(frame, 284, y), box) > 12)
			return false;
	return Distance(MenuPixel(frame, 284, 20), box) > 12 && Distance(MenuPixel(frame, 284, 190), box) > 12;
}

// The columns of the footer's text under the listing (the count of loaded add-ons), told from the picture
// behind it by brightness. The row starts right of the button icon at its left end: the icon's white letters
// would make both counts as wide as the row from the icon to the text's end. The text's letters are brighter
// than MAP01's lit floor, which shows behind the row in a race (its lightest shade sums to about 450).
Span FooterText(const RgbFrame &frame)
{
	return TextColumns(frame, 64, 188, 280, 197, [](const uint8_t *p) { return p[0] + p[1] + p[2] > 3 * 180; });
}

// A home whose add-ons folder holds one small archive, racetest.wad.
void AddOnInTheAddOnsFolder(const TempDir &home)
{
	HomeAfterTheFirstRun(home);
	const std::filesystem::path addons = home.path() / "quelvarine" / "addons";
	std::filesystem::create_directories(addons);
	yrvo::fixtures::WadBuilder().Lump("QVTEST", "an add-on of the test").Write((addons / "racetest.wad").string());
}

// In the open add-ons browser: Down from the search field to racetest.wad (its name turns aqua), Enter loads
// it, and the count under the listing narrows from "0 ADD-ONS LOADED" to "1 ADD-ON LOADED"; then the window
// is closed and the program must end cleanly.
void LoadTheArchiveFromTheBrowser(XSession &x, unsigned long window, Game &game, MenuRoad &road,
	const std::string &prefix)
{
	const Span none = FooterText(x.Capture(window));
	ASSERT_TRUE(road.PressFor(
		"Down",
		[](const RgbFrame &, const RgbFrame &now) { return TextColumns(now, 45, 44, 200, 56, Aqua).width() > 20; },
		prefix + "-file.png"))
		<< "the file was never highlighted (see " << YRVO_PLAYTEST_DIR << "/" << prefix << "-file.png)\n"
		<< game.output();
	bool added = false;
	for (int press = 0; press < 3 && !added; press++)
		added = road.Press(
						"Return",
						[&](const RgbFrame &) {
							return game.output().find("racetest.wad (1 lumps)") != std::string::npos;
						},
						Scaled(1500ms), Scaled(3500ms))
					.found;
	EXPECT_TRUE(added) << game.output();
	const Watch counted = WatchWindow(x, window, game, Scaled(10s), [&](const RgbFrame &f) {
		const Span now = FooterText(f);
		return AddonsBrowserShown(f) && now.width() > 0 && now.width() < none.width();
	});
	KeepFrame(counted.frame, prefix + "-loaded.png");
	EXPECT_TRUE(counted.found) << "the count never read one add-on (" << none.width() << " then "
							   << FooterText(counted.frame).width() << " wide, see " << YRVO_PLAYTEST_DIR << "/"
							   << prefix << "-loaded.png)\n"
							   << game.output();
	x.Close(window);
	for (const auto end = Clock::now() + Scaled(15s); game.Running() && Clock::now() < end;)
		std::this_thread::sleep_for(Scaled(50ms));
	EXPECT_EQ(game.ExitStatus(), 0) << "closing the window did not end the program cleanly\n" << game.output();
}

// From the title: the main menu's "Extras", the column's "Addons" opens the
// add-ons browser over the extras' backdrop, and the archive in the add-ons
// folder is chosen and loaded with the keyboard.
TEST(ThePlayerLoadsAnAddOn, TheExtrasAddonsRowLoadsAFileFromTheAddOnsFolder)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	AddOnInTheAddOnsFolder(home);
	Game game(WindowedOptions(home, {"-skipintro"}));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);

	const double perCharacter = TitleToMainMenu(game, road, "addons");
	ASSERT_GT(perCharacter, 0);
	ASSERT_TRUE(MainMenuToExtras(road, perCharacter, "addons"));
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return AddonsBrowserShown(now); }, "addons-browser.png"))
		<< "no add-ons browser (see " << YRVO_PLAYTEST_DIR << "/addons-browser.png)\n"
		<< game.output();
	LoadTheArchiveFromTheBrowser(x, window, game, road, "addons");
}

// The choice of the selected row (SETTINGS, LOAD...), on its own line under the row in the pause menu's text
// column (the generated data set has no wheel pictures), in the highlighted entry's yellow.
Span PauseLabel(const RgbFrame &frame)
{
	static const uint8_t kYellow[3] = {241, 220, 73};
	return TextColumns(frame, 190, 109, 320, 119, [](const uint8_t *p) { return Distance(p, kYellow) <= 12; });
}

// MAP01 hosted from the command line: the host's pause wheel's ADDONS, turned
// to "LOAD...", opens the same browser over the race, and the archive loads
// while the race runs.
TEST(ThePlayerLoadsAnAddOn, ThePauseWheelsBrowserLoadsAFileWhileTheRaceRuns)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	AddOnInTheAddOnsFolder(home);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	Game game(WindowedOptions(home,
		Offline({"-skipintro", "-warp", "MAP01", "-server", "-port", port, "-bindaddr", "127.0.0.1"})));
	const unsigned long window = WaitForWindow(x, game);
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	MenuRoad road(x, game, window);
	const Watch level = WatchWindow(x, window, game, Scaled(30s), LevelShown);
	KeepFrame(level.frame, "addons-level.png");
	ASSERT_TRUE(level.found) << "the level never filled the window\n" << game.output();
	Watch wheel;
	for (int press = 0; press < 4 && !wheel.found; press++)
		wheel = road.Press("Escape", HostsWheelShown);
	KeepFrame(wheel.frame, "addons-pause.png");
	ASSERT_TRUE(wheel.found) << "the menu key showed no pause wheel (see " << YRVO_PLAYTEST_DIR
							 << "/addons-pause.png)\n"
							 << game.output();

	// Up from RESUME GAME to ADDONS, the wheel's first entry.
	const bool onFirst = TurnTheWheel(road, x, window, "Up", CursorOnTheFirstEntry);
	KeepFrame(x.Capture(window), "addons-wheel-first.png");
	ASSERT_TRUE(onFirst) << "the wheel's cursor never came to ADDONS (see " << YRVO_PLAYTEST_DIR
						 << "/addons-wheel-first.png)";
	// Right turns it from SETTINGS to LOAD..., Enter opens the browser.
	ASSERT_TRUE(road.PressFor(
		"Right",
		[](const RgbFrame &before, const RgbFrame &now) {
			return PauseLabel(now).width() > 0 && std::abs(PauseLabel(now).width() - PauseLabel(before).width()) > 3;
		},
		"addons-wheel-load.png"))
		<< "Right left ADDONS on SETTINGS (see " << YRVO_PLAYTEST_DIR << "/addons-wheel-load.png)";
	ASSERT_TRUE(road.PressFor(
		"Return", [](const RgbFrame &, const RgbFrame &now) { return AddonsBrowserShown(now); },
		"addons-race-browser.png"))
		<< "no add-ons browser (see " << YRVO_PLAYTEST_DIR << "/addons-race-browser.png)\n"
		<< game.output();
	LoadTheArchiveFromTheBrowser(x, window, game, road, "addons-race");
}

} // namespace

} // namespace unity_menus_menu_display_test
