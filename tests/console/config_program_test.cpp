#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "process_helpers.h"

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
	EXPECT_THAT(first, HasSubstr("setcontrol4 \"startlossless\" \"KEY0\"\n"));

	EXPECT_THAT(run(home, {"+fpscap", "60", "+name", "Test Driver"}), HasSubstr("executing " + config));
	run(home, {});
	std::string third = read_file(config);
	EXPECT_THAT(third, HasSubstr("fpscap \"60\"\n"));
	EXPECT_THAT(third, HasSubstr("name \"Test Driver\"\n"));
}
}
