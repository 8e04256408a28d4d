// The start-up loading bar: fifteen steps in order, each printing its stage,
// a step out of order is fatal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/con_display.h"
#include "support/test_world.h"

namespace unity_console_loading_bar_test
{

namespace
{

using testing::HasSubstr;

class LoadingBar : public TestWorld
{
};

TEST_F(LoadingBar, EachStepPrintsItsStage)
{
	std::string output;
	// The output of all steps is joined into one text, so the checks below find a line whichever
	// step printed it.
	for (int32_t step = 1; step <= CON_LOADINGSTEPS; step++)
		output += yrvo::test::Captured([&] { CON_SetLoadingProgress(step); });
	EXPECT_THAT(output, HasSubstr("LOADING UPDATE - Init game timing...\n"));
	EXPECT_THAT(output, HasSubstr("LOADING UPDATE - Cache fonts...\n"));
	EXPECT_THAT(output, HasSubstr("LOADING UPDATE - Now starting...\n"));
	EXPECT_THAT(output, testing::Not(HasSubstr("Init zone memory")));
	EXPECT_EQ(con_startup_loadprogress, CON_LOADINGSTEPS);
}

TEST_F(LoadingBar, AStepOutOfOrderIsFatal)
{
	const auto repeat_six = [] {
		for (int32_t step = 1; step <= 6; step++)
			CON_SetLoadingProgress(step);
		CON_SetLoadingProgress(6);
	};
	// After steps 1 to 6 the next one due is 7, so a second 6 ends the process. The parentheses
	// are escaped because the message is matched as a regular expression.
	EXPECT_EXIT(repeat_six(), testing::ExitedWithCode(255),
		"Something is wrong with the loading bar! \\(got 6, expected 7\\)");
	// The six steps above ran in a death-test child, so this process has made no step and 1 is
	// still expected.
	EXPECT_EXIT(CON_SetLoadingProgress(2), testing::ExitedWithCode(255), "got 2, expected 1");
}

} // namespace

} // namespace unity_console_loading_bar_test
