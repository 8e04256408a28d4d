// The replay playback bar: its rows as the playback state changes, the speed,
// the view-count limits, the time-attack layout, and stopping a replay the
// browser started.
#include <gtest/gtest.h>

#include <string>

#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/m_cond.h"
#include "game/replay_fixture.h"
#include "menus/k_menu.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "state/g_state.h"

namespace unity_menus_playback_bar_test
{
namespace
{

// Drives the replay bar straight through its menu table, with no drawing and no key events. The
// state lives in globals such as paused, itemOn and r_splitscreen. M_PlaybackTick turns that state
// into shown rows and positions, so a test changes the state, ticks, and then looks at the rows.
class PlaybackBar : public TestWorld
{
protected:
	void TearDown() override
	{
		// These globals outlive the fixture. Left changed, they would carry a pause, a time-attack
		// layout or a fast speed into the next test.
		paused = 0;
		modeattacking = 0;
		r_splitscreen = 0;
		CV_StealthSet(&cv_playbackspeed, cv_playbackspeed.defaultvalue);
		TestWorld::TearDown();
	}
	static const menuitem_t &Row(int16_t row) { return PAUSE_PlaybackMenuDef.items[row]; }
	// A hidden row stays in the table as a spacer, so row numbers hold in every state. The mask is
	// needed because status carries other bits beside the kind of row.
	static bool Shown(int16_t row) { return (Row(row).status & MIK_MASK) != MIK_SPACER; }
	static void Choose(int16_t row, int32_t choice = 2)
	{
		// The cursor goes on the row first, as it would be when a player presses it.
		itemOn = row;
		Row(row).action.routine(choice);
	}
};

TEST_F(PlaybackBar, PausingSwapsThePlayingRowsAndResetsTheSpeed)
{
	M_SetPlaybackMenuPointer();
	itemOn = PAUSE_PlaybackMenuDef.lastitem;
	EXPECT_STREQ(Row(itemOn).text, "Pause");
	M_PlaybackTick();
	for (int16_t row = 1; row <= 6; row++)
		EXPECT_EQ(Shown(row), row <= 3) << Row(row).text;

	Choose(3);
	EXPECT_EQ(cv_playbackspeed.value, 4) << "fast-forward";
	Choose(3);
	EXPECT_EQ(cv_playbackspeed.value, 1) << "pressed twice";
	// A third press brings the speed back to 4. Without it the speed would already be 1 and the
	// check after pausing would prove nothing.
	Choose(3);
	Choose(2);
	EXPECT_TRUE(paused);
	EXPECT_EQ(cv_playbackspeed.value, 1) << "pausing goes back to normal speed";
	M_PlaybackTick();
	// The paused rows 4 to 6 stand in for 1 to 3, so the cursor moves three down with them:
	// "Pause" on row 2 becomes "Resume" on row 5.
	EXPECT_EQ(itemOn, 5) << "the cursor keeps its place";
	EXPECT_STREQ(Row(itemOn).text, "Resume");
	for (int16_t row = 1; row <= 6; row++)
		EXPECT_EQ(Shown(row), row >= 4) << Row(row).text;
	Choose(5);
	M_PlaybackTick();
	EXPECT_FALSE(paused);
	EXPECT_STREQ(Row(itemOn).text, "Pause");
}

TEST_F(PlaybackBar, ViewCountsStopAtOneAndFour)
{
	struct Case
	{
		uint8_t views;
		int32_t choice;
	};
	// r_splitscreen counts the views beyond the first: 3 is four views and 0 is one. A step up
	// from 3 and both 0 and -1 from 0 must leave it alone.
	for (const Case c : {Case{3, 1}, Case{0, 0}, Case{0, -1}})
	{
		r_splitscreen = c.views;
		Choose(7, c.choice);
		EXPECT_EQ(r_splitscreen, c.views) << int(c.views) << " " << c.choice;
	}
	// The value 2 means three views, so rows 8, 9 and 10 show and row 11 stays hidden.
	r_splitscreen = 2;
	M_PlaybackTick();
	for (int16_t row = 8; row <= 11; row++)
		EXPECT_EQ(Shown(row), row <= 10) << "a viewpoint row for each view";
}

TEST_F(PlaybackBar, ATimeAttackReplayHidesTheViewRowsAndMovesRight)
{
	modeattacking = 1;
	M_PlaybackTick();
	for (int16_t row = 7; row <= 12; row++)
		EXPECT_FALSE(Shown(row)) << Row(row).text;
	EXPECT_EQ(PAUSE_PlaybackMenuDef.x, 108);
	EXPECT_EQ(Row(13).argument1, 72);
	EXPECT_EQ(Row(14).argument1, 88);
	// Leaving time attack has to undo the layout on the next tick, so the positions are worked out
	// anew and not shifted once.
	modeattacking = 0;
	M_PlaybackTick();
	EXPECT_TRUE(Shown(7));
	EXPECT_EQ(PAUSE_PlaybackMenuDef.x, 64);
	EXPECT_EQ(Row(14).argument1, 188);
}

// A replay watched from the browser and stopped from the bar comes back to
// the browser's replay view of that replay.
class PlaybackFromBrowser : public replaytest::RecordedRace
{
protected:
	void TearDown() override
	{
		M_ResetBlzTV();
		CV_StealthSet(&cv_currprofile, cv_currprofile.defaultvalue);
		RecordedRace::TearDown();
	}
};

TEST_F(PlaybackFromBrowser, StopPlaybackReturnsToTheBrowser)
{
	std::string spawn;
	Record("race", 40, &spawn);
	// The browser looks for version folders under media/replay/online in the home folder, so the
	// copy has to lie at this depth.
	const std::filesystem::path folder = std::filesystem::path(Path("tree")) / "media/replay/online/v2.3";
	std::filesystem::create_directories(folder);
	std::filesystem::copy_file(Path("race.lmp"), folder / "race.lmp");
	const std::string home = yrvohome;
	// The home folder points at the scratch tree just while M_BlzTV opens the browser, and is put
	// back straight after.
	std::snprintf(yrvohome, sizeof yrvohome, "%s", Path("tree").c_str());
	M_NewGameDataStruct();
	gamedata->gonerlevel = GDGONER_DONE;
	CV_StealthSetValue(&cv_currprofile, 0);
	G_SetGamestate(GS_MENU);
	M_StartControlPanel();
	M_BlzTV(0);
	std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
	ASSERT_TRUE(g_blz_tv);
	ASSERT_TRUE(g_blz_tv->select());
	// A view switch runs on gametic and swallows input until it ends. Jumping 100 tics ahead
	// finishes it, so the next select acts on the replay and not on the folder.
	gametic += 100;
	ASSERT_TRUE(g_blz_tv->select()) << "the recorded round is a valid replay";
	gametic += 100;
	log = yrvo::test::Captured([] { g_blz_tv->watch(); });
	ASSERT_TRUE(demo.playback) << log;
	EXPECT_FALSE(menuactive);
	for (int t = 0; t < 5; t++)
		Tic();

	M_StartControlPanel();
	EXPECT_EQ(currentMenu, &PAUSE_PlaybackMenuDef) << "the menu key opens the bar";
	EXPECT_STREQ(PAUSE_PlaybackMenuDef.items[itemOn].text, "Pause") << "on \"Pause\"";

	// Pausing or fast-forwarding in a rewind commits it.
	for (int16_t row : {2, 3})
	{
		// Both values are set again on each pass, since the pass for row 2 leaves the replay
		// paused.
		demo.rewinding = true;
		paused = false;
		log = yrvo::test::Captured([row] {
			itemOn = row;
			PAUSE_PlaybackMenuDef.items[row].action.routine(2);
		});
		EXPECT_FALSE(demo.rewinding) << PAUSE_PlaybackMenuDef.items[row].text;
		EXPECT_EQ(paused != 0, row == 2) << "pause keeps the replay paused, fast-forward lets it go";
		EXPECT_TRUE(demo.playback) << log;
	}
	// Undoes what the two passes left behind, so stopping starts from plain playback at normal
	// speed.
	paused = false;
	CV_StealthSet(&cv_playbackspeed, "1");
	log = yrvo::test::Captured([] { M_PlaybackQuit(0); });
	EXPECT_FALSE(demo.playback);
	EXPECT_TRUE(menuactive) << log;
	EXPECT_EQ(currentMenu, &EXTRAS_BlzTVDef) << "the browser again";
	ASSERT_TRUE(g_blz_tv) << "watching does not close the browser";
	// The target is checked and not the current mode, so the result holds even if a switch to that
	// view is still running.
	EXPECT_EQ(g_blz_tv->target_mode(), yrvo::menus::blz_tv::BlzTV::kReplay);
	EXPECT_EQ(g_blz_tv->data().ref(g_blz_tv->selected_index())->file_name, "race.lmp");
}

} // namespace
} // namespace unity_menus_playback_bar_test
