// Start-up with a window: a local warp runs its level, and the title is
// reached without the intro; each run quits with status 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "temp_dir.hpp"

namespace unity_game_startup_display_test
{

namespace
{

using testing::HasSubstr;

struct WindowRun
{
	int status = -1;
	std::string output;
};

// The program on the display the tests run under, with an empty home.
WindowRun RunWithWindow(const std::string &home, const std::string &args)
{
	const std::string command = "HOME='" + home +
		"' QUELVARINEWADDIR='" YRVO_DATA_DIR "' '" YRVO_PROGRAM_PATH "' -nolog -noaudio " + args + " </dev/null 2>&1";
	WindowRun run;
	if (std::FILE *pipe = popen(command.c_str(), "r"))
	{
		char buffer[512];
		while (std::fgets(buffer, sizeof buffer, pipe))
			run.output += buffer;
		const int status = pclose(pipe);
		run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	return run;
}

TEST(StartupWithWindow, ALocalWarpRunsItsLevelAndQuits)
{
	TempDir home;
	const WindowRun run = RunWithWindow(home.path().string(), "-warp MAP01 '+wait 70' +quit");
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("Cheats activated"));
	EXPECT_THAT(run.output, HasSubstr("LOADING UPDATE - Now starting...\n"));
	EXPECT_THAT(run.output, HasSubstr("Speeding off to level..."));
}

TEST(StartupWithWindow, SkippingTheIntroQuits)
{
	TempDir home;
	const WindowRun run = RunWithWindow(home.path().string(), "-skipintro +quit");
	EXPECT_EQ(run.status, 0) << run.output;
	EXPECT_THAT(run.output, testing::Not(HasSubstr("Speeding off to level...")));
}

} // namespace

} // namespace unity_game_startup_display_test
