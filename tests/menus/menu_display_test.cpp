// The message box as a player meets it: the real program on the X display,
// asked to play a replay whose course is not loaded. The "Demo Playback" box stands over
// the title (its band and its header read back from the window), Enter sends
// it away after its fade, and F3 toggles the HUD with no menu open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/picture_builder.h"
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
		exited_ = waitpid(pid_, nullptr, WNOHANG) == pid_;
		return !exited_;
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

	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nosound", "-win", "-playdemo", replay};
	options.home = home.path().string();
	options.cwd = folder.string();
	options.display = true;
	Game game(options);
	unsigned long window = 0;
	for (const auto end = Clock::now() + Scaled(30s); !window && Clock::now() < end && game.Running();)
	{
		window = x.FindWindow(game.pid());
		std::this_thread::sleep_for(Scaled(30ms));
	}
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);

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

} // namespace

} // namespace unity_menus_menu_display_test
