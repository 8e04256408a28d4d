// The title screen: the first-run splash, the version text, user pictures,
// attract replays and the staff ghosts' start points, watched through the
// recording drawing calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "resources/vdl_test_util.h"
#include "support/scoped_value.h"

namespace
{

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using yrvo::test::Scoped;

TEST(AttractStarts, AGhostStartsAtItsPointButNeverLaterThan30SecondsBeforeItsEnd)
{
	for (uint8_t point = 0; point < NUMATTRACTSTARTS; point++)
	{
		const attractstart_t whole = F_StaffGhostStart(900, 300, point);
		EXPECT_EQ(whole.countdown, 900u);
		EXPECT_EQ(whole.fastforward, 0u) << int{point};
	}
	struct Case
	{
		uint8_t point;
		uint32_t fastforward;
	} const cases[] = {{0, 0}, {1, 525}, {2, 600}, {3, 0}, {4, 1400}, {5, 1200}, {6, 0}, {7, 0}, {8, 3950}, {17, 3950}};
	for (const Case &c : cases)
	{
		const attractstart_t start = F_StaffGhostStart(5000, 1200, c.point);
		EXPECT_EQ(start.countdown, 1050u);
		EXPECT_EQ(start.fastforward, c.fastforward) << int{c.point};
	}
	EXPECT_EQ(F_StaffGhostStart(5000, UINT32_MAX, 5).fastforward, 0u) << "no lap time: from the start";
}

TEST(AttractFade, TheLast16TicsFadeOut)
{
	Scoped<uint32_t> countdown(attractcountdown, 16);
	EXPECT_EQ(F_AttractDemoExitFade(), 0);
	attractcountdown = 15;
	EXPECT_EQ(F_AttractDemoExitFade(), 1);
	attractcountdown = 0;
	EXPECT_EQ(F_AttractDemoExitFade(), 31);
}

class AttractCut : public TestWorld
{
};

TEST_F(AttractCut, ACountedReplayEndsWithoutAWipeWhenItsCountdownRunsOut)
{
	Scoped<uint32_t> countdown(attractcountdown, 3);
	F_AttractDemoTicker();
	F_AttractDemoTicker();
	EXPECT_FALSE(g_attractnowipe);
	EXPECT_EQ(F_AttractDemoExitFade(), 31 - 2);
	F_AttractDemoTicker();
	EXPECT_TRUE(g_attractnowipe);
	EXPECT_EQ(F_AttractDemoExitFade(), 31);
}

TEST_F(AttractCut, AnUncutReplayOrAFastForwardDoesNotCount)
{
	F_AttractDemoTicker();
	EXPECT_EQ(attractcountdown, UINT32_MAX);
	Scoped<uint32_t> countdown(attractcountdown, 5);
	Scoped<uint32_t> forward(g_fast_forward, 100);
	F_AttractDemoTicker();
	EXPECT_EQ(attractcountdown, 5u);
}

class Title : public VdlTest
{
protected:
	Title() { M_NewGameDataStruct(); }

	static bool FinishFirstRun()
	{
		gamedata->gonerlevel = GDGONER_DONE;
		return M_GameTrulyStarted();
	}
	static std::vector<std::string> Drawn(const char *call)
	{
		CallTrace_Start();
		F_TitleScreenDrawer();
		return CallTrace_Details(call);
	}
	static void Tics(int32_t n)
	{
		for (int32_t i = 0; i < n; i++)
			F_TitleScreenTicker(true);
	}
	// Tics until an attract replay is asked for; how many, or -1 after limit.
	static int32_t TicsUntilAttract(int32_t limit)
	{
		for (int32_t t = 1; t <= limit; t++)
		{
			const std::string out = yrvo::test::Captured([] { F_TitleScreenTicker(true); });
			if (demo.attract == DEMO_ATTRACT_TITLE || out.find("TDEMO") != std::string::npos)
				return t;
		}
		return -1;
	}
};

TEST_F(Title, TheFirstRunSplashNamesTheGameAndAsksForAnyInput)
{
	ASSERT_FALSE(M_GameTrulyStarted());
	F_StartTitleScreen();
	ASSERT_EQ(gamestate, GS_TITLESCREEN);
	Tics(16);
	EXPECT_TRUE(Drawn("F_DrawTitleCardString").empty());
	Tics(1);
	EXPECT_THAT(Drawn("F_DrawTitleCardString"), Contains("160 80 0x50000 0 QUELVARINE"));
	EXPECT_THAT(Drawn("F_DrawString"), Not(Contains(HasSubstr("Press any input to proceed."))));
	Tics(100);
	EXPECT_THAT(Drawn("F_DrawString"), Contains("thin centre 160 112 0x3b000 Press any input to proceed."));
	EXPECT_TRUE(Drawn("F_DrawPicture").size() == 1) << "only the notice picture over the splash";
}

TEST_F(Title, TheVersionShowsFromTic55AndFadesIn)
{
	F_StartTitleScreen();
	Tics(54);
	EXPECT_THAT(Drawn("F_DrawString"), Not(Contains(HasSubstr("v2.3"))));
	Tics(1);
	EXPECT_THAT(Drawn("F_DrawString"), Contains("thin left 1 190 0x40090000 v2.3"));
	Tics(30);
	EXPECT_THAT(Drawn("F_DrawString"), Contains("thin left 1 190 0x40050000 v2.3"));
}

TEST_F(Title, UserPicturesLoopBackAndALongNameGivesNone)
{
	ASSERT_TRUE(FinishFirstRun());
	AddArchive("pics.wad",
		yrvo::fixtures::WadBuilder()
			.Lump("TITLE01", "1")
			.Lump("TITLE02", "2")
			.Lump("TITLE03", "3")
			.Lump("TITLEPC0", "x")
			.Build());
	vdl_test::Load("MAINCFG\nTITLEPICSMODE = USER\nTITLEPICSNAME = TITLE\nTITLEPICSLOOP = 1\nTITLEPICSTICS = 10\n",
		true);
	F_StartTitleScreen();
	std::string seen;
	for (int i = 0; i < 8; i++)
	{
		const auto pictures = Drawn("F_DrawPicture");
		seen += pictures.empty() ? "-" : pictures[0].substr(6, 1);
		Tics(10);
	}
	EXPECT_EQ(seen, "12323232");

	vdl_test::Load("MAINCFG\nTITLEPICSNAME = TITLEPC\n", true);
	F_StartTitleScreen();
	EXPECT_THAT(Drawn("F_DrawPicture"), Not(Contains(HasSubstr("TITLEPC"))));
}

TEST_F(Title, AnIdleTitleStartsAnAttractReplayAfterTheDelayAndTheIdleTime)
{
	ASSERT_TRUE(FinishFirstRun());
	AddArchive("demos.wad", yrvo::fixtures::WadBuilder().Lump("TDEMO000", "not a replay").Build());
	F_StartTitleScreen();
	EXPECT_EQ(TicsUntilAttract(2000), 525 + 105);

	// Menu activity holds the idle count at its start. The sources take turns:
	// the staff ghosts' turn (no map has any) passes 105 tics before the
	// numbered replays' next one.
	F_StartTitleScreen();
	{
		Scoped<bool> menu(menuactive, true);
		Tics(700);
	}
	EXPECT_EQ(TicsUntilAttract(2000), 105 + 105);
}

TEST_F(Title, WithoutTheFirstNumberedReplayEveryAttractIsAStaffGhost)
{
	ASSERT_TRUE(FinishFirstRun());
	AddArchive("demos.wad", yrvo::fixtures::WadBuilder().Lump("TDEMO001", "not a replay").Build());
	F_StartTitleScreen();
	EXPECT_EQ(TicsUntilAttract(3000), -1) << "no numbered replay, and no map with staff ghosts";
}

} // namespace
