// The call trace of stand-ins: notes only while on, details kept with their
// names, and a start that forgets the previous trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/calltrace.h"

namespace unity_core_calltrace_test
{

using testing::ElementsAre;
using testing::IsEmpty;

namespace
{

class CallTrace : public testing::Test
{
protected:
	// The trace functions take no handle and share one state, so a test that stops early must not
	// leave the trace on for the next one.
	void TearDown() override { CallTrace_Stop(); }
};

TEST_F(CallTrace, NotesOnlyWhileOn)
{
	CallTrace_Start();
	CallTrace_Note("A");
	CallTrace_Stop();
	CallTrace_Note("B");
	// Both forms of the note, with and without a detail format, are dropped while the trace is
	// off. The calls of the stopped run can still be read.
	CallTrace_Note("B", "%d", 1);
	EXPECT_FALSE(CallTrace_On());
	EXPECT_THAT(CallTrace_Calls(), ElementsAre("A"));
	CallTrace_Start();
	EXPECT_TRUE(CallTrace_On());
	EXPECT_THAT(CallTrace_Calls(), IsEmpty()) << "a start forgets the last trace";
}

TEST_F(CallTrace, DetailsFollowTheirNamesInCallOrder)
{
	CallTrace_Start();
	CallTrace_Note("S_StartSound", "sfx %d", 161);
	CallTrace_Note("P_Teleport");
	CallTrace_Note("S_StartSound", "sfx %d", 292);
	EXPECT_THAT(CallTrace_Calls(), ElementsAre("S_StartSound", "P_Teleport", "S_StartSound"));
	EXPECT_THAT(CallTrace_Details("S_StartSound"), ElementsAre("sfx 161", "sfx 292"));
	// A call noted without a detail still gives one entry, the empty string, whereas a name that
	// was never noted gives an empty list.
	EXPECT_THAT(CallTrace_Details("P_Teleport"), ElementsAre(""));
	EXPECT_THAT(CallTrace_Details("R_CheckFOV"), IsEmpty());
	EXPECT_EQ(CallTrace_Count("S_StartSound"), 2u);
	EXPECT_EQ(CallTrace_Count("R_CheckFOV"), 0u);
}

} // namespace

} // namespace unity_core_calltrace_test
