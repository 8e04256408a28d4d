#include <gtest/gtest.h>

#include <string>

#include "process_helpers.h"

// The program runs "+" commands of its command line through the console
// language, and its main loop keeps running the buffer tic after tic.
TEST(ConsoleProgram, RunsCommandLineCommandsAcrossTics)
{
	TempDir home;
	ProgramRun run = run_program({{"-dedicated", "-home", home.path().string(), "+alias", "g", "echo $1 done", "+g",
									  "hi", "+wait", "3", "+echo", "later", "+quit"},
		home.path().string(), ""});
	const std::size_t first = run.output.find("hi done \n");
	EXPECT_NE(first, std::string::npos) << run.output;
	EXPECT_NE(run.output.find("later \n", first), std::string::npos) << run.output;
	ASSERT_TRUE(WIFEXITED(run.status));
	EXPECT_EQ(WEXITSTATUS(run.status), 0);
}
