#include <gtest/gtest.h>

#include "process_helpers.h"

namespace unity_smoke_test
{

// The program itself starts headless and quits with status 0.
TEST(Program, StartsAndQuits)
{
	TempDir home;
	ProgramRun run = run_program(
		{{"-dedicated", "-nolog", "-home", home.path().string(), "+quit"}, home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
}

} // namespace unity_smoke_test
