#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "process_helpers.h"

// The program itself starts headless and quits with status 0.
TEST(Program, StartsAndQuits)
{
	TempDir home;
	std::string cmd = std::string(YRVO_PROGRAM_PATH) + " -dedicated -nolog -home " + home.path().string() + " +quit >/dev/null 2>&1";
	int status = std::system(cmd.c_str());
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}
