// The program with a window opens its audio device at start-up, or says why
// not and plays on silent; SDL's disk driver writes what the device plays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "process_helpers.h"
#include "scoped_state.h"

namespace unity_sdl_sound_program_display_test
{

namespace
{

using testing::HasSubstr;
using testing::Not;

// The wall-clock time includes start-up and exit, so it is an upper bound for how much sound a run
// can have played.
struct TimedRun
{
	ProgramRun program;
	double seconds;
};

TimedRun RunWarp(const TempDir &home, std::vector<std::string> extra = {})
{
	std::vector<std::string> args = {"-nolog", "-warp", "MAP01", "+wait 70", "+quit"};
	// Extra parameters go in front, so an option such as -noaudio stands before the + commands.
	args.insert(args.begin(), extra.begin(), extra.end());
	ProgramOptions options{args, home.path().string(), ""};
	options.display = true;
	const auto start = std::chrono::steady_clock::now();
	TimedRun run{run_program(options), 0.0};
	run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	return run;
}

int ExitCode(const ProgramRun &run)
{
	// A program ended by a signal has no exit code; -1 cannot be mistaken for one, as those run
	// from 0 to 255.
	return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

TEST(SoundProgram, TheDiskDriverGetsTheDevicesFramesForTheRun)
{
	TempDir home;
	const std::string file = home.file("device.raw");
	// Both variables must be set before RunWarp starts the program, which inherits them.
	const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
	const ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
	const TimedRun run = RunWarp(home);
	ASSERT_EQ(ExitCode(run.program), 0) << run.program.output;
	EXPECT_THAT(run.program.output, HasSubstr("Audio device open: disk, 2048 frames a buffer, 64 effect channels"));
	EXPECT_THAT(run.program.output, HasSubstr("Speeding off to level..."));

	// Stereo 32-bit floats at 44100 Hz: as many as the run lasted, less start-up.
	const std::string bytes = read_file(file);
	// A frame is two channels of four bytes, so a remainder would mean a frame was cut. For
	// example, 705600 bytes are 88200 frames, or 2.0 seconds.
	ASSERT_EQ(bytes.size() % 8, 0u);
	const double played = static_cast<double>(bytes.size() / 8) / 44100.0;
	EXPECT_GT(played, 2.0) << "the 70 tics waited";
	// The slack of 0.1 seconds is a little over two buffers, at 2048 / 44100 = 0.046 seconds each.
	EXPECT_LT(played, run.seconds + 0.1);
	std::vector<float> samples(bytes.size() / 4);
	// Copying avoids reading the string's characters through a float pointer, which the language
	// does not allow.
	std::memcpy(samples.data(), bytes.data(), bytes.size());
	for (float sample : samples)
		ASSERT_TRUE(std::isfinite(sample) && sample >= -1.f && sample <= 1.f) << sample;
}

TEST(SoundProgram, WithoutADeviceTheLevelRunsSilent)
{
	TempDir home;
	// SDL has no driver of this name, so opening audio fails, yet the program must still reach the
	// level and exit with 0.
	const ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
	const TimedRun run = RunWarp(home);
	EXPECT_EQ(ExitCode(run.program), 0) << run.program.output;
	EXPECT_THAT(run.program.output, HasSubstr("Error initializing SDL Audio: "));
	EXPECT_THAT(run.program.output, HasSubstr("Speeding off to level..."));
}

TEST(SoundProgram, NoAudioOpensNoDevice)
{
	TempDir home;
	const std::string file = home.file("device.raw");
	const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
	const ScopedEnv output("SDL_DISKAUDIOFILE", file.c_str());
	const TimedRun run = RunWarp(home, {"-noaudio"});
	EXPECT_EQ(ExitCode(run.program), 0) << run.program.output;
	EXPECT_THAT(run.program.output, Not(HasSubstr("Audio device open")));
	// Rules out the failure message of the test above too: audio must not even be tried.
	EXPECT_THAT(run.program.output, Not(HasSubstr("SDL Audio")));
	// The disk driver creates its file when a device opens, so a missing file shows that none did.
	EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace

} // namespace unity_sdl_sound_program_display_test
