/*
 * Starts the built program in a temporary home folder and checks both its output and the
 * configuration file left at quit. The three runs share that folder, so their order matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.hpp"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
std::string run_program(const TempDir &home, const std::string &args)
{
	// The arguments reach the shell as written, so callers quote values with spaces. Errors join
	// the captured output.
	std::string cmd = "HOME=" + home.path().string() + " " + YRVO_PROGRAM_PATH + " -home " + home.path().string() + " " +
		args + " 2>&1";
	FILE *pipe = popen(cmd.c_str(), "r");
	std::string output;
	std::array<char, 256> chunk;
	while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe))
		output.append(chunk.data(), n);
	// pclose waits for the program to end, so the file is complete when read afterwards.
	EXPECT_EQ(pclose(pipe), 0) << output;
	return output;
}

std::string read(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// A first start with an empty home writes the configuration at quit; the
// next start reads it back and a change made there survives another quit.
TEST(ConfigProgram, FirstStartWritesConfigurationAndLaterRunsKeepChanges)
{
	TempDir home;
	std::string config = home.file("quelvarine/quelconfig.cfg");
	EXPECT_THAT(run_program(home, ""), HasSubstr("couldn't execute file " + config));
	std::string first = read(config);
	EXPECT_THAT(first, StartsWith("// Quelvarine configuration file.\nexecversion \"4\"\n"));
	EXPECT_THAT(first, HasSubstr("msaturation \"10\"\n"));
	EXPECT_THAT(first, HasSubstr("setcontrol4 \"startlossless\" \"KEY0\"\n"));

	EXPECT_THAT(run_program(home, "+fpscap 60 +name \"Test Driver\""), HasSubstr("executing " + config));
	// This run sets nothing, so the values checked below must have been loaded from the saved file
	// and written again.
	run_program(home, "");
	std::string third = read(config);
	EXPECT_THAT(third, HasSubstr("fpscap \"60\"\n"));
	EXPECT_THAT(third, HasSubstr("name \"Test Driver\"\n"));
}
}
