#include <gtest/gtest.h>

#include <string>

#include "process_helpers.h"

namespace unity_console_console_program_test
{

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

// Arguments before a response file keep acting: "-home" still picks the home
// folder, and the file's own commands run.
TEST(ConsoleProgram, ResponseFileKeepsTheArgumentsAroundIt)
{
	TempDir home, chosen;
	const std::string file = home.file("args.rsp");
	write_file(file, "+echo from-file");
	ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", chosen.path().string(), "@" + file, "+quit"}, home.path().string(), ""});
	EXPECT_NE(run.output.find("from-file"), std::string::npos) << run.output;
	EXPECT_TRUE(std::filesystem::exists(chosen.path() / "quelvarine" / "dquelconfig.cfg")) << run.output;
	EXPECT_FALSE(std::filesystem::exists(home.path() / "quelvarine")) << run.output;
	ASSERT_TRUE(WIFEXITED(run.status));
	EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

} // namespace unity_console_console_program_test
