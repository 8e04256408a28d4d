// The centre echo's line limit and the title-card echoes' texts, durations
// and interruptions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/i_time.h"
#include "hud/hu_stuff.h"
#include "net/d_clisrv.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_hud_echo_test
{
namespace
{

using testing::HasSubstr;
using yrvo::test::Scoped;

class Echoes : public TestWorld
{
};

// The table pins the rule for stored text and run time. HELLO gains a closing backslash and is
// stored as 6 characters, so a duration of 0 becomes 6 + 210 = 216 tics, while a given 50 is used
// as it stands. The long texts walk across the limit: 1022 characters still take the backslash,
// whereas 1023 and 2000 both end up as 1023 without one.
TEST_F(Echoes, TitleCardEchoesKeepTheirTextsAndDurations)
{
	struct Case
	{
		std::string text;
		int32_t duration;
		std::size_t stored; // length kept
		int32_t runs;       // tics it shows
	};
	const Case cases[] = {
		{"HELLO", 0, 6, 6 + 210},                                            // its length with the backslash, plus 210
		{"HELLO", 50, 6, 50}, {std::string(1022, 'a'), 0, 1023, 1023 + 210}, // the backslash still fits
		{std::string(1023, 'a'), 0, 1023, 1023 + 210},                       // no room for it
		{std::string(2000, 'a'), 0, 1023, 1023 + 210},                       // cut
	};
	for (const Case &c : cases)
	{
		// Each case starts with no echo left from the one before, so the slot holds only this
		// case's text.
		HU_ClearTitlecardCEcho();
		yrvo::test::Captured([&] { HU_DoTitlecardCEchoForDuration(nullptr, c.text.c_str(), true, c.duration); });
		EXPECT_EQ(g_tcecho[0].text.size(), c.stored) << c.text.size();
		EXPECT_EQ(g_tcecho[0].duration, c.runs) << c.text.size();
		EXPECT_EQ(g_tcecho[0].text.back() == '\\', c.text.size() < HU_ECHOTEXT) << c.text.size();
	}

	HU_ClearTitlecardCEcho();
	// With the tic fixed at 1000 the end can be computed: FIRST with its backslash is 6 long and
	// gets the default run of 216 tics.
	const Scoped<uint32_t> now(gametic, 1000);
	HU_DoTitlecardCEcho(nullptr, "FIRST", false);
	HU_DoTitlecardCEcho(nullptr, "SECOND", false);
	EXPECT_EQ(g_tcecho[0].text, "FIRST\\") << "a running echo stays without interrupt";
	// This is 1216, the first tic at which FIRST no longer counts as running.
	gametic = 1000 + 6 + 210;
	EXPECT_FALSE(HU_TitlecardCEchoRunning(0));
	HU_DoTitlecardCEcho(nullptr, "SECOND", false);
	EXPECT_EQ(g_tcecho[0].text, "SECOND\\") << "once it ended the next one shows";
	// The tic has not moved since SECOND began, so SECOND is still running and only the interrupt
	// flag lets THIRD replace it.
	HU_DoTitlecardCEcho(nullptr, "THIRD", true);
	EXPECT_EQ(g_tcecho[0].text, "THIRD\\");
	EXPECT_EQ(g_tcecho[0].start, gametic) << "an interrupting echo starts over";
	// THIRD began at this very tic, so it is the clearing and not the passing of time that ends
	// it.
	HU_ClearTitlecardCEcho();
	EXPECT_FALSE(HU_TitlecardCEchoRunning(0));
}

TEST_F(Echoes, ACentreEchoOfSeventeenLinesShowsAndOneOfEighteenIsRefused)
{
	// The duration is given in seconds: 3 becomes 3 * TICRATE on the timer.
	HU_SetCEchoDuration(3);
	// Sixteen line ends, and the seventeenth the echo adds.
	yrvo::test::Captured([] { HU_DoCEcho(std::string(16, '\\').c_str()); });
	ASSERT_EQ(cechotimer, 3 * TICRATE);
	std::string printed = yrvo::test::Captured([] { HU_Drawer(); });
	// Drawing an accepted echo leaves its timer alone, so a changed timer here would mean a
	// refusal.
	EXPECT_EQ(cechotimer, 3 * TICRATE) << printed;
	EXPECT_THAT(printed, testing::Not(HasSubstr("CEcho contained too many lines")));

	// Seventeen line ends plus the added one make eighteen, one more than the drawer accepts.
	yrvo::test::Captured([] { HU_DoCEcho(std::string(17, '\\').c_str()); });
	printed = yrvo::test::Captured([] { HU_Drawer(); });
	EXPECT_THAT(printed, HasSubstr("CEcho contained too many lines, not displaying\n"));
	// The timer stood at 3 * TICRATE after the first drawing. The refusal zeroes it, so the
	// message is not repeated on every frame.
	EXPECT_EQ(cechotimer, 0);
}

} // namespace
} // namespace unity_hud_echo_test
