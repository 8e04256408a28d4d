/*
 * Runs the built program as a child with a throwaway home folder and checks its output and exit
 * status.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The program runs "+" commands of its command line through the console language.
TEST(ConsoleProgram, RunsCommandLineCommands)
{
	char pattern[] = "/tmp/yrvo_home_XXXXXX";
	std::string home = mkdtemp(pattern);
	// The backslash keeps the shell from expanding $1, so the alias itself puts hi in its place;
	// 2>&1 sends error output through the pipe too.
	std::string cmd = "HOME=" + home + " " + YRVO_PROGRAM_PATH + " -dedicated -home " + home +
		" +alias g \"echo \\$1 done\" +g hi +quit 2>&1";
	FILE *pipe = popen(cmd.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::string output;
	std::array<char, 256> chunk;
	while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe))
		output.append(chunk.data(), n);
	int status = pclose(pipe);
	std::filesystem::remove_all(home);
	EXPECT_NE(output.find("hi done \n"), std::string::npos) << output;
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}
