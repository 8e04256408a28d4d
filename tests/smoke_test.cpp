#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The program itself starts headless and quits with status 0.
TEST(Program, StartsAndQuits)
{
	std::string cmd = std::string(YRVO_PROGRAM_PATH) + " -dedicated -nolog -home /tmp/yrvo-smoke-home +quit >/dev/null 2>&1";
	int status = std::system(cmd.c_str());
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}
