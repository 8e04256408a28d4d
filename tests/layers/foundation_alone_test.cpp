// The foundation alone, with no module above it: every hook keeps its default.
#include <gtest/gtest.h>

#include <string>

#include "console/command.h"
#include "console/console.h"
#include "core/platform_hooks.h"
#include "core/z_zone.h"
#include "math/m_fixed.h"

namespace
{
// Checks fatal errors, console commands, zone memory and the default platform hooks, using child
// processes and captured standard error.
TEST(FoundationAlone, AFatalErrorEndsTheProgramWithItsMessage)
{
	// The call runs in a child process, so its exit does not end the test program.
	EXPECT_EXIT(Platform_Error("block %d is broken", 7), testing::ExitedWithCode(255), "block 7 is broken");
	EXPECT_EXIT(FixedDiv2(FRACUNIT, 0), testing::ExitedWithCode(255), "FixedDiv: divide by zero");
}

TEST(FoundationAlone, CommandsRunAndPrintToStandardError)
{
	// Commands stay registered for the whole run.
	static const bool added = COM_AddCommand("layers_greet", [] { CONS_Printf("hello %s\n", COM_Argv(1)); });
	// The static initialiser runs once per process, so repeating the test does not add the name
	// again.
	ASSERT_TRUE(added);
	testing::internal::CaptureStderr();
	COM_ImmedExecute("layers_greet world");
	EXPECT_NE(testing::internal::GetCapturedStderr().find("hello world\n"), std::string::npos);
}

TEST(FoundationAlone, TheZoneAllocatesWithoutAPlatform)
{
	void *block = Z_Malloc(64, ZT_STATIC, nullptr);
	ASSERT_NE(block, nullptr);
	Z_Free(block);
	// Starts at 1, so the 0 expected below proves that the default hook wrote it.
	size_t total = 1;
	EXPECT_EQ(platform_hooks.free_memory(&total), 0u);
	EXPECT_EQ(total, 0u);
	EXPECT_EQ(platform_hooks.clipboard_paste(), nullptr);
}
} // namespace
