#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process_helpers.h"

namespace unity_console_config_program_test
{

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
std::string run(const TempDir &home, std::vector<std::string> args)
{
	args.insert(args.begin(), {"-nolog", "-home", home.path().string()});
	args.push_back("+quit");
	ProgramRun result = run_program({args, home.path().string(), ""});
	EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.output;
	return result.output;
}

// A first start with an empty home writes the configuration at quit; the
// next start reads it back and a change made there survives another quit.
TEST(ConfigProgram, FirstStartWritesConfigurationAndLaterRunsKeepChanges)
{
	TempDir home;
	std::string config = home.file("quelvarine/quelconfig.cfg");
	EXPECT_THAT(run(home, {}), HasSubstr("couldn't execute file " + config));
	std::string first = read_file(config);
	EXPECT_THAT(first, StartsWith("// Quelvarine configuration file.\nexecversion \"4\"\n"));
	EXPECT_THAT(first, HasSubstr("msaturation \"10\"\n"));
	EXPECT_THAT(first, HasSubstr("setcontrol4 \"startlossless\" \"F10\"\n"));

	// (The player's name is the title-screen profile's, applied at every start.)
	EXPECT_THAT(run(home, {"+fpscap", "60", "+con_height", "40"}), HasSubstr("executing " + config));
	run(home, {});
	std::string third = read_file(config);
	EXPECT_THAT(third, HasSubstr("fpscap \"60\"\n"));
	EXPECT_THAT(third, HasSubstr("con_height \"40\"\n"));
}
} // namespace

namespace
{
// A dedicated server registers no graphics-driver or console settings and has
// no "bind"; it runs the host's script, a normal start the player's, before the
// command line's commands.
TEST(ConfigProgram, DedicatedServerHasNoConsoleSettingsAndRunsTheServerScript)
{
	TempDir home;
	std::filesystem::create_directories(home.path() / "quelvarine");
	write_file(home.file("quelvarine/quelserv.cfg"), "echo from-quelserv\n");
	write_file(home.file("quelvarine/quelexec.cfg"), "echo from-quelexec\n");

	std::string out = run(home, {"-dedicated", "+echo", "from-line", "+bind", "k", "x"});
	const size_t script = out.find("from-quelserv");
	ASSERT_NE(script, std::string::npos) << out;
	EXPECT_NE(out.find("from-line", script), std::string::npos) << out;
	EXPECT_THAT(out, HasSubstr("Unknown command 'bind'"));
	EXPECT_THAT(out, ::testing::Not(HasSubstr("from-quelexec")));
	const std::string config = read_file(home.file("quelvarine/dquelconfig.cfg"));
	for (const char *absent : {"\ncon_backcolor ", "\ncon_backpic ", "\ncon_height ", "\ncon_hudlines ",
			 "\ncon_hudtime ", "\ncon_speed ", "\nvid_wait ", "\nalwaysgrabmouse "})
		EXPECT_THAT(config, ::testing::Not(HasSubstr(absent))) << absent;
	EXPECT_THAT(config, HasSubstr("\nmaxplayers "));

	out = run(home, {"+echo", "from-line"});
	EXPECT_THAT(out, HasSubstr("from-quelexec"));
	EXPECT_THAT(out, ::testing::Not(HasSubstr("from-quelserv")));
	EXPECT_THAT(read_file(home.file("quelvarine/quelconfig.cfg")), HasSubstr("\ncon_height "));
}

// Without the script files only the server host is told.
TEST(ConfigProgram, OnlyAMissingServerScriptIsReported)
{
	TempDir home;
	EXPECT_THAT(run(home, {"-dedicated"}), HasSubstr("couldn't execute file " + home.file("quelvarine/quelserv.cfg")));
	EXPECT_THAT(run(home, {}), ::testing::Not(HasSubstr("quelexec.cfg")));
}
} // namespace

} // namespace unity_console_config_program_test
