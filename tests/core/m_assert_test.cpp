#include "core/m_assert.h"

#include <gtest/gtest.h>

namespace unity_core_m_assert_test
{

namespace
{

// Only called where assertions run: elsewhere the condition is never evaluated.
[[maybe_unused]] bool CountedTrue(int &calls)
{
	calls++;
	return true;
}

} // namespace

TEST(Assert, FalseConditionIsFatalWhereAssertionsRun)
{
	if (!yrvo_assertions)
		GTEST_SKIP() << "assertions are compiled out of this build";
	const int laps = 3;
	EXPECT_EXIT(YRVO_ASSERT(laps > 4), testing::ExitedWithCode(255),
		"Assertion failed at .*m_assert_test\\.cpp:[0-9]+: laps > 4");
}

TEST(Assert, ConditionRunsOnlyWhereAssertionsRun)
{
	int calls = 0;
	YRVO_ASSERT(CountedTrue(calls));
	EXPECT_EQ(calls, yrvo_assertions ? 1 : 0);
}

} // namespace unity_core_m_assert_test
