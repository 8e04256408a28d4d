// WebM video as a player makes it: the real program on the X display at
// 640 x 400 with the dummy sound device, recording from the console's
// command line and from F9 pressed through the X server; ffprobe and
// libwebm's parser read the files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"
#include "media/webm_read.h"
#include "media/program_window.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_media_movie_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::HasSubstr;
using testing::Not;

// The first WebM file anywhere under the home folder.
std::filesystem::path FindMovie(const std::filesystem::path &home)
{
	std::error_code error;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(home, error))
		if (entry.path().filename() == "quelvarine0000.webm")
			return entry.path();
	return {};
}

struct Probed
{
	std::string output;
	std::string video_codec, audio_codec;
	int width = 0, height = 0;
	int video_packets = 0, audio_packets = 0;
	double video_end = 0, audio_end = 0; // last packet's time plus its duration
};

// ffprobe's streams and packets, one "kind,field,..." line each.
Probed Probe(const std::filesystem::path &file)
{
	Probed probed;
	const ProgramRun run = run_program(
		{{"-v", "error", "-show_entries",
			 "stream=codec_type,codec_name,width,height:packet=codec_type,pts_time,duration_time", "-of", "csv=p=0",
			 file.string()},
			"", "", "", "/usr/bin/ffprobe"});
	probed.output = run.output;
	if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
		return probed;
	std::istringstream lines(run.output);
	for (std::string line; std::getline(lines, line);)
	{
		std::vector<std::string> fields;
		std::istringstream cells(line);
		for (std::string cell; std::getline(cells, cell, ',');)
			fields.push_back(cell);
		if (fields.size() < 2)
			continue;
		// Stream lines name the codec first; packet lines start with the kind.
		if ((fields[0] == "video" || fields[0] == "audio") && fields.size() >= 3)
		{
			const double end = std::atof(fields[1].c_str()) + std::atof(fields[2].c_str());
			if (fields[0] == "video")
				probed.video_packets++, probed.video_end = std::max(probed.video_end, end);
			else
				probed.audio_packets++, probed.audio_end = std::max(probed.audio_end, end);
		}
		else if (fields[1] == "video" && fields.size() >= 4)
		{
			probed.video_codec = fields[0];
			probed.width = std::atoi(fields[2].c_str());
			probed.height = std::atoi(fields[3].c_str());
		}
		else if (fields[1] == "audio")
			probed.audio_codec = fields[0];
	}
	return probed;
}

class MovieProgram : public testing::Test
{
protected:
	MovieProgram() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

	// The console's commands after the program's options.
	ProgramRun Run(std::vector<std::string> commands, std::vector<std::string> options_first = {})
	{
		ProgramOptions options;
		options.args = {"-home", home_.path().string(), "-win", "-width", "640", "-height", "400"};
		options.args.insert(options.args.end(), options_first.begin(), options_first.end());
		options.args.push_back("+movie_fps 35");
		options.args.insert(options.args.end(), commands.begin(), commands.end());
		options.home = home_.path().string();
		options.display = true;
		int fd = -1;
		const pid_t pid = start_program(options, &fd);
		if (pid <= 0)
			return {-1, "the program did not start"};
		return finish_program(pid, fd);
	}

	TempDir home_;
};

TEST_F(MovieProgram, TheConsoleRecordsSeventyFramesWithSoundOfTheSameLength)
{
	const ProgramRun run = Run({"+startmovie", "+wait 70", "+stopmovie", "+wait 35", "+quit"});
	EXPECT_THAT(run.output, HasSubstr("Movie mode enabled (WebM)."));
	EXPECT_THAT(run.output, HasSubstr("Video: VP8 640x400 35 fps 1 threads"));
	EXPECT_THAT(run.output, HasSubstr("Audio: Vorbis 2ch 44100 Hz"));
	EXPECT_THAT(run.output, HasSubstr("Video saved: quelvarine0000.webm ("));
	const std::filesystem::path movie = FindMovie(home_.path());
	ASSERT_FALSE(movie.empty()) << run.output;
	EXPECT_EQ(movie.parent_path().filename(), "movies");
	const Probed probed = Probe(movie);
	EXPECT_EQ(probed.video_codec, "vp8") << probed.output;
	EXPECT_EQ(probed.width, 640);
	EXPECT_EQ(probed.height, 400);
	// Pictures are stamped by the clock, and a worker with no room leaves some out on a loaded
	// machine: most of the seventy are there. Seventy tics take longer than two seconds when the
	// machine is busy, never less, so the last picture comes no earlier than the seventieth would.
	EXPECT_GE(probed.video_packets, 35) << probed.output;
	EXPECT_LE(probed.video_packets, 71) << probed.output;
	// The device hands sound over in buffers of 2048 frames (46 ms, more than a picture's 29 ms):
	// the recorder fills the sound's last gap at the stop, so the last pictures are kept.
	EXPECT_GE(probed.video_end, 67.0 / 35) << probed.output;
	EXPECT_EQ(probed.audio_codec, "vorbis") << probed.output;
	EXPECT_NEAR(probed.audio_end, probed.video_end, 0.1) << probed.output;
	EXPECT_TRUE(yrvo::test::MkvinfoAccepts(movie));
}

TEST_F(MovieProgram, WithoutSoundTheFileHasPicturesOnly)
{
	const ProgramRun run = Run({"+startmovie", "+wait 35", "+stopmovie", "+wait 35", "+quit"}, {"-nosound"});
	EXPECT_THAT(run.output, HasSubstr("Video: VP8 640x400"));
	EXPECT_THAT(run.output, Not(HasSubstr("Audio:")));
	const std::filesystem::path movie = FindMovie(home_.path());
	ASSERT_FALSE(movie.empty()) << run.output;
	const Probed probed = Probe(movie);
	EXPECT_EQ(probed.video_codec, "vp8") << probed.output;
	// Most of the 35 pictures: a loaded machine's recorder leaves some out.
	EXPECT_GE(probed.video_packets, 17) << probed.output;
	EXPECT_EQ(probed.audio_codec, "");
	EXPECT_EQ(probed.audio_packets, 0);
}

TEST_F(MovieProgram, QuittingWhileRecordingLeavesAFinishedFile)
{
	const ProgramRun run = Run({"+startmovie", "+wait 35", "+quit"});
	EXPECT_THAT(run.output, HasSubstr("Video saved: quelvarine0000.webm ("));
	const std::filesystem::path movie = FindMovie(home_.path());
	ASSERT_FALSE(movie.empty()) << run.output;
	const yrvo::test::WebmRead read = yrvo::test::ReadWebm(movie);
	ASSERT_TRUE(read.parsed);
	EXPECT_FALSE(read.cues.empty()) << "cues written at the finish";
	EXPECT_GT(read.duration, 500);
	EXPECT_EQ(read.segment_data + read.segment_size, read.file_size);
}

TEST(ThePlayerRecordsAVideo, F9StartsAndF9StopsTheRecording)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	TempDir home;
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-win", "-width", "640", "-height", "400", "-warp", "MAP01",
		"+wait 35"};
	options.home = home.path().string();
	options.display = true;
	GameProcess game(options);
	const unsigned long window = WaitForWindow(x, game, Scaled(30s));
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	x.Focus(window);
	ASSERT_TRUE(Waited([&] { return game.output().find("Speeding off to level") != std::string::npos; }, Scaled(30s)))
		<< game.output();
	// Each press is taken once the game says what the one before did: a slow machine (the sanitizer
	// builds) can take many seconds over a frame it records.
	// The level takes keys once it has started: F9 again every two seconds until the recording starts.
	const auto recording = [&] { return game.output().find("Video: VP8 640x400") != std::string::npos; };
	ASSERT_TRUE(Waited(
		[&] {
			if (recording())
				return true;
			x.Tap("F9");
			return Waited(recording, Scaled(2s));
		},
		Scaled(40s)))
		<< game.output();
	std::this_thread::sleep_for(Scaled(3s));
	// F9 held over a few frames (the key's repeat off), and again only when the game said nothing for long: a
	// recording program's frames are slow, and a tap may come and go between two of its reads.
	const auto stopped = [&] { return game.output().find("Movie mode disabled.") != std::string::npos; };
	EXPECT_TRUE(Waited(
		[&] {
			if (stopped())
				return true;
			const KeyRepeatOff norepeat(x);
			x.KeyDown("F9");
			std::this_thread::sleep_for(Scaled(150ms));
			x.KeyUp("F9");
			return Waited(stopped, Scaled(10s));
		},
		Scaled(40s)))
		<< game.output();
	x.Close(window);
	ASSERT_TRUE(game.WaitForExit(Scaled(30s))) << game.output();
	EXPECT_THAT(game.output(), HasSubstr("Video saved: quelvarine0000.webm ("));
	const std::filesystem::path movie = FindMovie(home.path());
	ASSERT_FALSE(movie.empty()) << game.output();
	const Probed probed = Probe(movie);
	EXPECT_EQ(probed.video_codec, "vp8") << probed.output;
	EXPECT_GT(probed.video_packets, 10) << "about three seconds of pictures, fewer on a slow machine";
}

} // namespace

} // namespace unity_media_movie_display_test
