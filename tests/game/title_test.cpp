// The title screen: the first-run splash, the version text, user pictures,
// the scrolling sky, the title map and its camera, attract replays and the
// staff ghosts' start points; what is drawn is read back from the 2D batch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/f_finale.h"
#include "game/presentation_screen.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "info/info.h"
#include "math/tables.h"
#include "resources/vdl_test_util.h"
#include "sdl/i_video.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"

namespace unity_game_title_test
{

namespace
{

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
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
	Scoped<uint32_t> countdown(attractcountdown, 17);
	for (int i = 0; i < 15; i++)
		F_AttractDemoTicker();
	EXPECT_FALSE(g_attractnowipe);
	EXPECT_EQ(F_AttractDemoExitFade(), 31 - 2 * 2);
	// The sound fades with the picture: full until 16 tics are left, then down by 2 in 31 a tic.
	const int32_t full = cv_soundvolume.value;
	std::vector<int32_t> volumes = {full, full};
	for (int32_t left = 15; left >= 3; left--)
		volumes.push_back(full * 2 * left / 31);
	EXPECT_EQ(yrvo::test::RecordingDevice()->sfxvolumes, volumes);
	F_AttractDemoTicker();
	EXPECT_FALSE(g_attractnowipe);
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

class Title : public PresentationTest
{
protected:
	Title() { M_NewGameDataStruct(); }

	static bool FinishFirstRun()
	{
		gamedata->gonerlevel = GDGONER_DONE;
		return M_GameTrulyStarted();
	}
	std::vector<std::string> Drawn() { return Seen(F_TitleScreenDrawer); }
	// The pictures of the frame alone.
	std::vector<std::string> Pictures()
	{
		std::vector<std::string> pictures;
		for (const std::string &line : Drawn())
			if (line.rfind("font ", 0) != 0 && line.rfind("fill ", 0) != 0)
				pictures.push_back(line);
		return pictures;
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
	AddPictures({{"KTSCR"}, {"KTSBUMPR1"}});
	Tics(16);
	EXPECT_THAT(Drawn(), Not(Contains(StartsWith("font 8"))));
	// Centred: ten letters advancing 3 each, less the lettering's 2-unit lead.
	Tics(1);
	EXPECT_THAT(Drawn(), Contains("font 8 143 80 QUELVARINE trans 5"));
	EXPECT_THAT(Drawn(), Not(Contains(HasSubstr("Press any input to proceed."))));
	// Then the letters fold open one by one with the timer: one, then two.
	Tics(5);
	EXPECT_THAT(Drawn(), Contains(AllOf(StartsWith("font 8"), EndsWith(" Q trans 5"))));
	Tics(5);
	EXPECT_THAT(Drawn(), Contains(AllOf(StartsWith("font 8"), EndsWith(" QU trans 5"))));
	Tics(90);
	EXPECT_THAT(Drawn(),
		Contains(AllOf(StartsWith("font 2"), EndsWith(" 112 Press any input to proceed. trans 3 mapped"))));
	EXPECT_THAT(Drawn(), Contains(AllOf(StartsWith("font 8"), EndsWith(" QUELVARINE trans 5"))));
	EXPECT_THAT(Pictures(), ElementsAre("KTSCR 0 0")) << "only the notice picture over the splash";
}

TEST_F(Title, TheVersionShowsFromTic55AndFadesIn)
{
	F_StartTitleScreen();
	Tics(54);
	EXPECT_THAT(Drawn(), Not(Contains(HasSubstr("v2.3"))));
	Tics(1);
	EXPECT_THAT(Drawn(), Contains("font 2 1 190 v2.3 trans 9"));
	Tics(30);
	EXPECT_THAT(Drawn(), Contains("font 2 1 190 v2.3 trans 5"));
	// In screen pixels: one scale factor in, ten lines of it up.
	UseMode(kMode640x400);
	EXPECT_THAT(Drawn(), Contains("font 2 2 380 v2.3 trans 5"));
}

TEST_F(Title, UserPicturesLoopBackAndALongNameGivesNone)
{
	ASSERT_TRUE(FinishFirstRun());
	AddPictures({{"TITLE01"}, {"TITLE02"}, {"TITLE03"}, {"TITLEPC0"}});
	vdl_test::Load("MAINCFG\nTITLEPICSMODE = USER\nTITLEPICSNAME = TITLE\nTITLEPICSLOOP = 1\nTITLEPICSTICS = 10\n",
		true);
	F_StartTitleScreen();
	std::string seen;
	for (int i = 0; i < 8; i++)
	{
		const auto pictures = Pictures();
		seen += pictures.empty() ? "-" : pictures[0].substr(6, 1);
		Tics(10);
	}
	EXPECT_EQ(seen, "12323232");

	vdl_test::Load("MAINCFG\nTITLEPICSNAME = TITLEPC\n", true);
	F_StartTitleScreen();
	EXPECT_THAT(Pictures(), Not(Contains(HasSubstr("TITLEPC"))));
}

TEST_F(Title, TheSkyTilesAtTheScreensScaleAndScrollsWithTheTitlesTime)
{
	AddPictures({{"SKY", 16, 8}});
	F_StartTitleScreen();
	auto tiles = [this](int32_t xspeed) { return Seen([xspeed] { F_SkyScroll(xspeed, 0, "SKY"); }); };
	// Standing still: tiled from the corner, a black fill under it.
	const auto still = tiles(0);
	ASSERT_GE(still.size(), 3u);
	EXPECT_EQ(still[0], "fill 0 0 320 200");
	EXPECT_EQ(still[1], "SKY 0 0");
	EXPECT_EQ(still[2], "SKY 0 8");
	EXPECT_EQ(still.size(), 1u + 20 * 25);

	// Moving 16 sixteenths a tic: one pixel a tic, three tics and this frame's whole tic
	// after the start; the tiles start two tiles before the edge.
	for (int i = 0; i < 4; i++)
		F_TitleScreenTicker(false);
	const auto moving = tiles(16);
	ASSERT_GE(moving.size(), 2u);
	EXPECT_EQ(moving[1], "SKY -28 -16");

	// Twice the scale: tiles twice the picture's size, not four times.
	UseMode(kMode640x400);
	const auto doubled = tiles(16);
	ASSERT_GE(doubled.size(), 3u);
	EXPECT_EQ(doubled[1], "SKY -56 -32");
	EXPECT_EQ(doubled[2], "SKY -24 -32");

	// A missing picture leaves the fill alone.
	EXPECT_THAT(Seen([] { F_SkyScroll(16, 0, "NOSKY"); }), ElementsAre("fill 0 0 640 400"));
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

// ---------------------------------------------------------------- the title map

class TitleMap : public TestWorld
{
protected:
	TitleMap() { M_NewGameDataStruct(); }

	// A title map (a room split in two) whose player start stands at (32, 96),
	// 16 units up, facing 450 degrees; the title asks for the map named.
	void LoadTitleMap(const char *named)
	{
		yrvo::test::UseRenderMode(render_none);
		yrvo::fixtures::LevelPk3 level;
		level.map = "TITLEMAP";
		level.headerkeys = "TYPEOFLEVEL = Race\n";
		level.text.Block("thing", {{"x", "32.0"}, {"y", "96.0"}, {"height", "16.0"}, {"angle", "450"}, {"type", "1"}});
		StartWith(level);
		vdl_test::Load(std::string("MAINCFG\nTITLESCROLLXSPEED = 64\nTITLEMAP = ") + named + "\n", true);
	}
	static bool FinishFirstRun()
	{
		gamedata->gonerlevel = GDGONER_DONE;
		return M_GameTrulyStarted();
	}
};

TEST_F(TitleMap, TheTitleLoadsItsMapAndPlacesTheCameraAtThePlayerStart)
{
	ASSERT_TRUE(FinishFirstRun());
	LoadTitleMap("TITLEMAP");
	F_StartTitleScreen();
	ASSERT_EQ(gamestate, GS_TITLESCREEN);
	ASSERT_TRUE(titlemapinaction);
	EXPECT_EQ(gamemap, G_MapNumber("TITLEMAP") + 1);
	EXPECT_EQ(players[displayplayers[0]].playerstate, PST_DEAD) << "nobody plays the title map";
	const camera_t &cam = camera[0];
	EXPECT_EQ(cam.x, 32 * FRACUNIT);
	EXPECT_EQ(cam.y, 96 * FRACUNIT);
	EXPECT_EQ(cam.z, 16 * FRACUNIT);
	EXPECT_EQ(cam.angle, 90 * ANG1);
	EXPECT_EQ(cam.aiming, 0u);
	EXPECT_NE(cam.subsector, nullptr);

	// Without a camera object it turns by the scroll speed, a degree for 64.
	F_TitleScreenTicker(true);
	EXPECT_EQ(cam.angle, 91 * ANG1);

	// A camera object takes the view over, tic by tic.
	mobj_t *viewer = P_SpawnMobj(80 * FRACUNIT, 40 * FRACUNIT, 24 * FRACUNIT, MT_ALTVIEWMAN);
	viewer->angle = 10 * ANG1;
	viewer->pitch = 5 * ANG1;
	F_TitleScreenTicker(true);
	EXPECT_EQ(cam.x, 80 * FRACUNIT);
	EXPECT_EQ(cam.y, 40 * FRACUNIT);
	EXPECT_EQ(cam.z, viewer->z);
	EXPECT_EQ(cam.angle, 10 * ANG1);
	EXPECT_EQ(cam.aiming, 5 * ANG1);
	EXPECT_EQ(cam.subsector, viewer->subsector);
}

TEST_F(TitleMap, BeforeTheFirstRunOrWithoutItsMapTheSkyStandsBehindTheTitle)
{
	LoadTitleMap("TITLEMAP");
	F_StartTitleScreen();
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
	EXPECT_FALSE(titlemapinaction) << "the splash has no map behind it";
	EXPECT_EQ(gamemap, 1);

	ASSERT_TRUE(FinishFirstRun());
	vdl_test::Load("MAINCFG\nTITLEMAP = NOSUCHMAP\n", true);
	F_StartTitleScreen();
	EXPECT_EQ(gamestate, GS_TITLESCREEN);
	EXPECT_FALSE(titlemapinaction);
	EXPECT_EQ(gamemap, 1);
}

} // namespace

} // namespace unity_game_title_test
