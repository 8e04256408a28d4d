// A game program started by a display test: its output read as it comes, its
// window found and watched through the X server, and its frames compared.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "game_status.h"
#include "support/png_read.h"
#include "fixtures/picture_builder.h"
#include "process_helpers.h"
#include "temp_dir.hpp"
#include "x_session.h"

inline constexpr std::chrono::milliseconds kPollEvery{30};

// Frames are compared as a grid of block averages: the window's size, its
// scaling filter and the HUD over a few blocks do not matter, a black,
// empty or other view does.
inline constexpr int kGridColumns = 32, kGridRows = 20;
// Largest sum of the three channels' differences of two blocks that match.
inline constexpr int kBlockTolerance = 60;

using BlockGrid = std::vector<std::array<int, 3>>;

inline BlockGrid Blocks(const RgbFrame &frame)
{
	BlockGrid grid(kGridColumns * kGridRows);
	for (int row = 0; row < kGridRows; row++)
		for (int column = 0; column < kGridColumns; column++)
		{
			const int x0 = column * frame.width / kGridColumns, x1 = (column + 1) * frame.width / kGridColumns;
			const int y0 = row * frame.height / kGridRows, y1 = (row + 1) * frame.height / kGridRows;
			long sum[3] = {0, 0, 0}, count = 0;
			for (int y = y0; y < y1; y++)
				for (int x = x0; x < x1; x++, count++)
					for (int c = 0; c < 3; c++)
						sum[c] += frame.at(x, y)[c];
			for (int c = 0; c < 3; c++)
				grid[row * kGridColumns + column][c] = count ? static_cast<int>(sum[c] / count) : 0;
		}
	return grid;
}

// The share of blocks in which the two frames agree.
inline double MatchingShare(const RgbFrame &a, const RgbFrame &b)
{
	if (a.empty() || b.empty())
		return 0.0;
	const BlockGrid ga = Blocks(a), gb = Blocks(b);
	int matching = 0;
	for (std::size_t i = 0; i < ga.size(); i++)
		matching += std::abs(ga[i][0] - gb[i][0]) + std::abs(ga[i][1] - gb[i][1]) + std::abs(ga[i][2] - gb[i][2]) <=
			kBlockTolerance;
	return static_cast<double>(matching) / ga.size();
}

inline std::size_t DistinctColours(const RgbFrame &frame)
{
	std::set<uint32_t> colours;
	for (std::size_t i = 0; i + 2 < frame.rgb.size(); i += 3)
		colours.insert(frame.rgb[i] << 16 | frame.rgb[i + 1] << 8 | frame.rgb[i + 2]);
	return colours.size();
}

// The level's title card is over the view: its light blue band, a colour MAP01's start view does not show, covers
// more than one pixel in a hundred.
inline bool TitleCardShown(const RgbFrame &frame)
{
	std::size_t band = 0;
	for (std::size_t i = 0; i + 2 < frame.rgb.size(); i += 3)
		band += frame.rgb[i] < 110 && frame.rgb[i + 1] > 170 && frame.rgb[i + 2] > 200;
	return band * 100 > frame.rgb.size() / 3;
}

// A PNG read back (a render shot's or a kept reference) as a frame of the window's kind.
inline RgbFrame FromPng(const PngImage &image)
{
	RgbFrame frame;
	frame.width = static_cast<int>(image.width);
	frame.height = static_cast<int>(image.height);
	for (uint32_t y = 0; y < image.height; y++)
		for (uint32_t x = 0; x < image.width; x++)
		{
			const std::array<uint8_t, 3> rgb = image.Rgb(x, y);
			frame.rgb.insert(frame.rgb.end(), rgb.begin(), rgb.end());
		}
	return frame;
}

// Keeps a frame as a PNG in folder for a person to look at.
inline void KeepFrameIn(const std::string &folder, const RgbFrame &frame, const std::string &name)
{
	if (frame.empty())
		return;
	std::filesystem::create_directories(folder);
	yrvo::fixtures::PngPicture picture;
	picture.width = frame.width;
	picture.height = frame.height;
	picture.kind = yrvo::fixtures::PngPicture::Kind::kRgb;
	picture.pixels = frame.rgb;
	const yrvo::fixtures::Bytes png = yrvo::fixtures::PngFile(picture);
	write_file(folder + "/" + name, std::string(reinterpret_cast<const char *>(png.data()), png.size()));
}

// A windowed game without sound of its own home folder (also its working
// folder, unless another is named), writing its state to TestStatusPath(home)
// after each frame, the test's arguments after these. Hosting
// or not, it looks up no public address or rendezvous server: start_program
// leaves both empty for every game a test starts.
inline ProgramOptions WindowedGame(const TempDir &home, const std::vector<std::string> &args,
	const std::filesystem::path &cwd = {})
{
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nosound", "-win", "-teststatus",
		TestStatusPath(home.path().string())};
	options.args.insert(options.args.end(), args.begin(), args.end());
	options.home = home.path().string();
	options.cwd = cwd.empty() ? options.home : cwd.string();
	options.display = true;
	return options;
}

// The program with its output read as it comes; ended by SIGKILL at the
// latest when this goes out of scope.
class GameProcess
{
public:
	explicit GameProcess(const ProgramOptions &options)
	{
		pid_ = start_program(options, &fd_);
		if (fd_ >= 0)
			fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
	}
	~GameProcess()
	{
		if (Running())
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, &status_, 0);
		}
		if (fd_ >= 0)
			close(fd_);
	}
	GameProcess(const GameProcess &) = delete;
	GameProcess &operator=(const GameProcess &) = delete;

	pid_t pid() const { return pid_; }
	const std::string &output()
	{
		Drain();
		return output_;
	}
	bool Running()
	{
		Drain();
		if (pid_ <= 0 || exited_)
			return false;
		exited_ = waitpid(pid_, &status_, WNOHANG) == pid_;
		return !exited_;
	}
	// Waits up to the limit for the program to end by itself.
	bool WaitForExit(std::chrono::steady_clock::duration limit)
	{
		const auto end = std::chrono::steady_clock::now() + limit;
		while (Running() && std::chrono::steady_clock::now() < end)
			std::this_thread::sleep_for(kPollEvery);
		Drain();
		return !Running();
	}
	// The exit status of a program that ended by itself; -1 otherwise.
	int ExitCode() const { return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
	void Drain()
	{
		char buffer[4096];
		ssize_t n;
		while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0)
			output_.append(buffer, static_cast<std::size_t>(n));
	}

	pid_t pid_ = -1;
	int fd_ = -1;
	int status_ = 0;
	bool exited_ = false;
	std::string output_;
};

// Captures the window until a frame satisfies the test or the time is up;
// the last frame seen when none did.
struct Watch
{
	RgbFrame frame;
	bool found = false;
};

inline Watch WatchWindow(XSession &x, unsigned long window, GameProcess &game,
	std::chrono::steady_clock::duration limit, const std::function<bool(const RgbFrame &)> &wanted)
{
	Watch watch;
	const auto end = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < end && game.Running())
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
		std::this_thread::sleep_for(kPollEvery);
	}
	return watch;
}

// Watches the window as WatchWindow does, taking only a frame the game drew in the state: its status (`state`)
// held before the capture and again at a frame drawn after it, so that the frame read back, which may be one the
// game drew after its last status line, lies between two frames in the state. For a state that holds over a span of
// the game (after the title card and before the start, say), every frame between two of its frames is in it.
inline Watch WatchWindowInState(XSession &x, unsigned long window, GameProcess &game, const std::string &statuspath,
	std::chrono::steady_clock::duration limit, const std::function<bool(const GameStatus &)> &state,
	const std::function<bool(const RgbFrame &)> &wanted)
{
	Watch watch;
	const auto end = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < end && game.Running())
	{
		const GameStatus before = ReadGameStatus(statuspath);
		if (!before.read || !state(before))
		{
			std::this_thread::sleep_for(kPollEvery);
			continue;
		}
		RgbFrame frame = x.Capture(window);
		const unsigned long long captured = ReadGameStatus(statuspath).frame;
		const GameStatus after = WaitForGameStatus(statuspath, end - std::chrono::steady_clock::now(),
			[&](const GameStatus &status) { return status.frame > captured; });
		if (frame.empty() || after.frame <= captured || !state(after))
			continue;
		watch.frame = std::move(frame);
		if (wanted(watch.frame))
		{
			watch.found = true;
			break;
		}
	}
	return watch;
}

// Holds the key down, the display's key repeat off, until a frame shows the answer or the hold is up: a slowed
// program reads its keys once a frame, so a shorter tap could fall between two reads. It is held a tap's time at
// least (a frame read back torn, or a screen still moving, may pass for the answer before the program read the key).
// Any program a test drives whose window is watched as `WatchWindow` watches it.
template <typename Program, typename Answered>
auto HoldKeyUntil(XSession &x, unsigned long window, Program &game, const std::string &key,
	std::chrono::steady_clock::duration hold, const Answered &answered)
{
	const KeyRepeatOff norepeat(x);
	x.KeyDown(key);
	const auto down = std::chrono::steady_clock::now();
	auto watch = WatchWindow(x, window, game, hold, answered);
	std::this_thread::sleep_until(down + Scaled(std::chrono::milliseconds(40)));
	x.KeyUp(key);
	return watch;
}

// Presses the key as HoldKeyUntil does, up to `presses` times, the window given `wait` after each press to answer.
// Only a press no answer followed is made again: a key that acts once a press never acts twice.
template <typename Program, typename Answered>
auto PressUntilAnswered(XSession &x, unsigned long window, Program &game, const std::string &key, int presses,
	std::chrono::steady_clock::duration hold, std::chrono::steady_clock::duration wait, const Answered &answered)
{
	decltype(HoldKeyUntil(x, window, game, key, hold, answered)) watch{};
	for (int press = 0; press < presses && !watch.found; press++)
	{
		watch = HoldKeyUntil(x, window, game, key, hold, answered);
		if (!watch.found)
			watch = WatchWindow(x, window, game, wait, answered);
	}
	return watch;
}

// Polls until done says so or the time is up; done's last answer.
inline bool Waited(const std::function<bool()> &done, std::chrono::steady_clock::duration limit)
{
	for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
		 std::this_thread::sleep_for(kPollEvery))
		if (done())
			return true;
	return done();
}

// The program's window once it shows; 0 when none came in the time.
inline unsigned long WaitForWindow(XSession &x, GameProcess &game, std::chrono::steady_clock::duration limit)
{
	const auto end = std::chrono::steady_clock::now() + limit;
	while (std::chrono::steady_clock::now() < end && game.Running())
	{
		if (const unsigned long window = x.FindWindow(game.pid()))
			return window;
		std::this_thread::sleep_for(kPollEvery);
	}
	return 0;
}

// Answers a joining client's add-on box with Continue (Return, pressed through
// the X server) until the client says its join was accepted; false when it
// never does in the time.
inline bool ContinueIntoTheServer(XSession &x, GameProcess &client, unsigned long window,
	std::chrono::steady_clock::duration limit)
{
	return Waited(
		[&] {
			x.Focus(window);
			x.Tap("Return");
			return Waited([&] { return client.output().find("Join accepted") != std::string::npos; },
				std::chrono::seconds(1));
		},
		limit);
}

// The replay a run wrote: the file it names as recorded, else any file of
// that name in the folders it may use.
inline std::optional<std::filesystem::path> FindReplay(const std::string &output, const std::string &name,
	const std::vector<std::filesystem::path> &folders)
{
	std::smatch match;
	if (std::regex_search(output, match, std::regex("Demo (.+) recorded")))
	{
		std::filesystem::path path = match[1].str();
		for (const std::filesystem::path &folder : folders)
			if (std::filesystem::is_regular_file(path.is_absolute() ? path : folder / path))
				return path.is_absolute() ? path : folder / path;
	}
	for (const std::filesystem::path &folder : folders)
		for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
			if (entry.is_regular_file() && entry.path().extension() == ".lmp" &&
				entry.path().filename().string().rfind(name, 0) == 0)
				return entry.path();
	return std::nullopt;
}
