// The program with the legacy OpenGL renderer on the display (Xvfb with
// Mesa): it starts in that mode, switches away and back, reports its texture
// memory, and a missing OpenGL library leaves it playing in software.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_hardware_legacy_gl_program_test
{

namespace
{

using testing::HasSubstr;
using testing::Not;

// The program on the display the tests run under, with an empty home and
// Mesa's software OpenGL; the exit status when it ended, else -1.
ProgramRun RunProgram(const std::string &home, std::vector<std::string> args)
{
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	ProgramOptions options;
	options.home = home;
	options.display = true;
	options.args = {"-nolog", "-noaudio", "-skipintro"};
	options.args.insert(options.args.end(), args.begin(), args.end());
	ProgramRun run = run_program(options);
	run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
	return run;
}

TEST(LegacyGLProgram, StartsInTheModeAndReportsItsTextureMemory)
{
	TempDir home;
	const ProgramRun run = RunProgram(home.path().string(),
		{"-renderer", "Legacy GL", "+wait", "10", "+memfree", "+quit"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("VID_StartupOpenGL()...\n"));
	EXPECT_THAT(run.output, HasSubstr("HWR_Startup()...\n"));
	EXPECT_THAT(run.output, Not(HasSubstr("Falling back to Software mode")));
	EXPECT_THAT(run.output, HasSubstr("Cached textures        : "));
	EXPECT_THAT(run.output, HasSubstr("All GPU textures       : "));
}

TEST(LegacyGLProgram, SwitchesToTheModeAwayAndBackWhileRunning)
{
	TempDir home;
	const ProgramRun run = RunProgram(home.path().string(),
		{"+wait", "10", "+renderer", "Legacy GL", "+wait", "10", "+renderer", "Software", "+wait", "10", "+memfree",
			"+renderer", "Legacy GL", "+wait", "10", "+memfree", "+quit"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("HWR_Startup()...\n"));
	EXPECT_THAT(run.output, Not(HasSubstr("Falling back to Software mode")));
	EXPECT_THAT(run.output, Not(HasSubstr("OpenGL never loaded")));
	// In software the report has no texture line; back in the mode it has.
	const std::size_t first = run.output.find("Memory Info");
	const std::size_t second = run.output.find("Memory Info", first + 1);
	ASSERT_NE(second, std::string::npos) << run.output;
	EXPECT_EQ(run.output.substr(first, second - first).find("All GPU textures"), std::string::npos);
	EXPECT_NE(run.output.find("All GPU textures", second), std::string::npos) << run.output;
}

TEST(LegacyGLProgram, AMissingOpenGLLibraryLeavesTheGameInSoftware)
{
	TempDir home;
	const ProgramRun run = RunProgram(home.path().string(),
		{"-renderer", "Legacy GL", "-OGLlib", "nosuchlib.so", "+wait", "10", "+quit"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("Could not load OpenGL Library: "));
	EXPECT_THAT(run.output, HasSubstr("Falling back to Software mode.\n"));
	// The option was given: no hint to give it.
	EXPECT_THAT(run.output, Not(HasSubstr("use -OGLlib")));
	EXPECT_THAT(run.output, Not(HasSubstr("HWR_Startup()")));
}

TEST(LegacyGLProgram, AMissingGLULibraryOnlyWarns)
{
	TempDir home;
	const ProgramRun run = RunProgram(home.path().string(),
		{"-renderer", "Legacy GL", "-GLUlib", "nosuchglu.so", "+wait", "10", "+quit"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("Could not load GLU Library: nosuchglu.so\n"));
	EXPECT_THAT(run.output, Not(HasSubstr("use -GLUlib")));
	EXPECT_THAT(run.output, HasSubstr("HWR_Startup()...\n"));
	EXPECT_THAT(run.output, Not(HasSubstr("Falling back to Software mode")));
}

} // namespace

} // namespace unity_hardware_legacy_gl_program_test
