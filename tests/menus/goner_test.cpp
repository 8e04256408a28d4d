// The first-run sequence: the lines each stage types, the commands they
// reveal, the stage that moves on once the player has looked long enough, and
// the stage kept in the game data.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "menu_fixture.h"
#include "menus/k_menu.h"
#include "menus/k_menu_goner.h"
#include "menus/k_menu_screens.h"
#include "state/g_state.h"

namespace
{

// Drives the menu one tic at a time without a player: a test picks a stage in gamedata, opens the
// menu, feeds directions through Tic and reads the result from the global goner state. Lines wait
// in goner.todigest, move to the front of goner.output when their turn comes, and are typed there
// by goner.typewriter. The stage has to be set before Open when a test wants to start there. Menu
// changes stay pending until Settle finishes them.
class FirstRun : public MenuWorld
{
protected:
	FirstRun()
	{
		// The guest is added to an emptied list and so takes index 0. Later checks rest on this: 0
		// is the only profile to fall back on, and a newly made card gets index 1.
		PR_ResetProfiles();
		PR_AddProfile(PR_MakeProfile(GUESTPROFILENAME, "Guest", "bolzan", 0, "None", 0, gamecontroldefault, true));
		CV_StealthSetValue(&cv_currprofile, -1);
		M_NewGameDataStruct();
		M_FinaliseGameData();
		gamedata->gonerlevel = 0;
		saved_start_ = gamestartchallenge;
		gamestartchallenge = 0; // a start challenge makes the sequence needed
	}
	~FirstRun() override
	{
		// The start challenge is a global that outlives the fixture, so the value saved by the
		// constructor goes back for the tests that follow.
		gamestartchallenge = saved_start_;
		PR_ResetProfiles();
	}

	// The function returns void because ASSERT_EQ needs that. A failed check leaves only this
	// helper, not the calling test.
	static void Open()
	{
		G_SetGamestate(GS_MENU);
		M_StartControlPanel();
		ASSERT_EQ(currentMenu, &MAIN_GonerDef);
	}
	// One tic of the menu with player 1's vertical direction now and on the tic before.
	static void Tic(int8_t vertical = 0, int8_t before = 0)
	{
		// Every player's command is wiped first, so nothing held in an earlier tic leaks into this
		// one.
		for (menuplayercmd_t &cmd : menucmd)
			cmd = {};
		menucmd[0].vertical = vertical;
		menucmd[0].prevvertical = before;
		M_ResetMenuEngine();
		M_Ticker();
	}
	// Tics until the condition holds; false when it never does.
	static bool TicUntil(const std::function<bool()> &done, int32_t limit = 20000)
	{
		// The condition is tested before each tic, so one that already holds costs no tics. The
		// check after the loop catches a condition that the very last tic made true.
		for (int32_t i = 0; i < limit; i++)
		{
			if (done())
				return true;
			Tic();
		}
		return done();
	}
	static void Settle()
	{
		// A pending transition is completed at once by setting up its target menu, then cleared
		// along with the wipe, so that the next Tic runs the new menu instead of a fade.
		if (menutransition.to)
			M_SetupNextMenu(menutransition.to, true);
		menutransition = {};
		menuwipe = false;
	}
	// The newest shown line's whole text, line breaks as spaces.
	static std::string Newest() { return goner.output.empty() ? std::string() : Plain(goner.output.front().text); }
	// Takes a copy, so the line in goner.output keeps its breaks. Colour codes are left in, which
	// is why expected texts spell them out.
	static std::string Plain(std::string text)
	{
		for (char &c : text)
			if (c == '\n')
				c = ' ';
		return text;
	}
	// Looks only at lines that have started to appear; text still queued in goner.todigest does
	// not count. The whole line has to match, colour codes included.
	static bool Shown(const std::string &text)
	{
		for (const gonerchatline_t &line : goner.output)
			if (Plain(line.text) == text)
				return true;
		return false;
	}
	// Tics spent on an options screen opened from the first-run screen, then back.
	static void LookAtVideo(int32_t tics)
	{
		M_VideoOptions(0);
		Settle();
		ASSERT_EQ(currentMenu, &OPTIONS_VideoDef);
		for (int32_t i = 0; i < tics; i++)
			Tic();
		M_GoBack(0);
		Settle();
		ASSERT_EQ(currentMenu, &MAIN_GonerDef);
		// The stage is looked at again with the first-run screen current, so callers can check
		// gonerlevel right after this tic.
		Tic();
	}

private:
	uint16_t saved_start_;
};

TEST_F(FirstRun, AFreshStartTypesTheOpeningLineAfterThirtyFiveTicsWithTwoCommands)
{
	Open();
	// Counting from 0 to 35 makes 36 silent tics; the line appears on the 37th.
	for (int32_t i = 0; i <= 35; i++)
	{
		Tic();
		ASSERT_TRUE(goner.output.empty()) << "tic " << i;
	}
	Tic();
	EXPECT_EQ(Newest(), "Didud Velko. Are you online?");
	EXPECT_FALSE(goner.typewriter.textDone);
	EXPECT_EQ(gamedata->gonerlevel, 1);
	EXPECT_EQ(MAIN_GonerDef.itemcount, 2);
	EXPECT_EQ(itemOn, 1);
	EXPECT_STREQ(MAIN_Goner[0].text, "PASSWORD");
	EXPECT_EQ(MAIN_Goner[0].action.cvar, &cv_dummyextraspassword);
	EXPECT_FALSE(M_GonerMusicPlayable());
}

TEST_F(FirstRun, TheVideoStageMovesOnOnlyAfterMoreThanSeventyTicsInTheOptions)
{
	Open();
	ASSERT_TRUE(TicUntil([] { return MAIN_GonerDef.itemcount == 3; }));
	EXPECT_EQ(gamedata->gonerlevel, 2);
	EXPECT_STREQ(MAIN_Goner[itemOn].text, "VIDEO OPTIONS");
	// With no profile and no gamepad, the last stage-2 line tells which keys work.
	EXPECT_EQ(Newest(),
		"You should be able to use \x86"
		"Enter, ESC, and the Arrow Keys\x80 to operate this menu.");
	// The tune waits for the profile stage, or for the sound options.
	EXPECT_FALSE(M_GonerMusicPlayable());

	// 70 is the longest visit that still leaves the stage alone. The next visit has 71 tics of its
	// own, enough to move on.
	LookAtVideo(70);
	EXPECT_EQ(gamedata->gonerlevel, 2);
	LookAtVideo(71);
	EXPECT_EQ(gamedata->gonerlevel, 3);
	ASSERT_TRUE(TicUntil([] { return MAIN_GonerDef.itemcount == 4; }));
	EXPECT_TRUE(Shown("Ah, you can see us now. Good."));
	EXPECT_STREQ(MAIN_Goner[itemOn].text, "SOUND OPTIONS");
}

TEST_F(FirstRun, ARestartAtTheProfileStageQueuesTheLeftOffLinesThenTheStageWithoutItsFirstRows)
{
	gamedata->gonerlevel = 4;
	Open();
	Tic();
	ASSERT_EQ(goner.todigest.size(), 4u);
	EXPECT_EQ(Plain(goner.todigest[0].text), "Didud Velko. Are you online?");
	EXPECT_EQ(goner.todigest[1].speaker, GONERSPEAKER_NONE);
	EXPECT_EQ(Plain(goner.todigest[2].text), "It must have run into some sort of error...");
	EXPECT_EQ(Plain(goner.todigest[3].text),
		"Don't worry, your settings so far are saved. Let's pick up where we left off.");
	// The rows of the finished stages are back at once: stage 4 starts with 4 rows, and its fifth
	// comes only after its own lines.
	EXPECT_EQ(MAIN_GonerDef.itemcount, 4);

	ASSERT_TRUE(TicUntil([] {
		return Shown("Don't worry, your settings so far are saved. Let's pick up where "
					 "we left off.");
	}));
	// The stage's own lines are queued only once the left-off lines are used up, so a long queue
	// marks that moment.
	ASSERT_TRUE(TicUntil([] { return goner.todigest.size() > 10; }));
	EXPECT_EQ(Plain(goner.todigest.front().text),
		"We made a machine together, Fenro and I. It's called a \"\x82Quelvarine\x80\".");
	EXPECT_FALSE(Shown("Oh! Let's tell Didud about our project!"));
	ASSERT_TRUE(TicUntil([] { return MAIN_GonerDef.itemcount == 5; }));
	EXPECT_STREQ(MAIN_Goner[itemOn].text, "PROFILE SETUP");
	EXPECT_FALSE(Shown("Oh! Let's tell Didud about our project!"));
}

TEST_F(FirstRun, AFreshDownPressCompletesTheTypingLineAndAHeldOneDoesNot)
{
	Open();
	ASSERT_TRUE(TicUntil([] { return !goner.output.empty(); }));
	ASSERT_FALSE(goner.typewriter.textDone);
	Tic(1, 0);
	EXPECT_TRUE(goner.typewriter.textDone);
	EXPECT_EQ(goner.typewriter.text, goner.output.front().text);

	// The next line starts while down stays held: it keeps typing letter by letter.
	int32_t tics = 0;
	// The previous direction is also down, so no tic here counts as a fresh press. The limit keeps
	// a line that never comes from hanging the test.
	while (goner.output.size() < 2 && tics++ < 5000)
		Tic(1, 1);
	ASSERT_EQ(goner.output.size(), 2u);
	for (int32_t i = 0; i < 4; i++)
		Tic(1, 1);
	EXPECT_FALSE(goner.typewriter.textDone);
}

TEST_F(FirstRun, ScrollingBackStopsAtTheOldestLineAndHoldsTheNextOne)
{
	gamedata->gonerlevel = 2;
	Open();
	ASSERT_TRUE(TicUntil([] { return goner.output.size() == 3 && goner.typewriter.textDone; }));
	// Even tics are fresh presses and odd ones are held, which gives three steps back. With three
	// lines the offsets run from 0 to 2, so the third press has nowhere to go.
	for (int32_t i = 0; i < 6; i++)
		Tic(-1, i % 2 ? -1 : 0);
	EXPECT_EQ(goner.scroll, 2);
	EXPECT_EQ(goner.scrollend, 2);
	for (int32_t i = 0; i < 300; i++)
		Tic();
	EXPECT_EQ(goner.output.size(), 3u) << "no new line while scrolled back";
	Tic(1, 0);
	EXPECT_EQ(goner.scroll, 1);
}

TEST_F(FirstRun, AStageOutOfRangeSaysIAmError)
{
	gamedata->gonerlevel = 9;
	goner.levelworking = 3;
	M_AddGonerLines();
	ASSERT_EQ(goner.todigest.size(), 1u);
	EXPECT_EQ(goner.todigest.front().text, "I am error");
	EXPECT_EQ(goner.todigest.front().speaker, GONERSPEAKER_FENRO);
}

TEST_F(FirstRun, StartGameEndsTheSequenceAndTheGameDataKeepsTheStage)
{
	gamedata->gonerlevel = 6;
	Open();
	M_GonerConclude(0);
	EXPECT_EQ(gamedata->gonerlevel, GDGONER_DONE);
	EXPECT_TRUE(M_GameTrulyStarted());
	EXPECT_FALSE(menuactive);
	EXPECT_TRUE(goner.output.empty());
	EXPECT_EQ(goner.scrollend, -1);

	// A new struct replaces the one in memory, so the stage checked after loading comes from what
	// was stored when the sequence ended.
	M_NewGameDataStruct();
	G_LoadGameData();
	ASSERT_TRUE(gamedata->loaded);
	EXPECT_EQ(gamedata->gonerlevel, GDGONER_DONE);
}

TEST_F(FirstRun, ErasingTheProgressMeanwhileStartsTheSequenceOver)
{
	gamedata->gonerlevel = 3;
	Open();
	ASSERT_TRUE(TicUntil([] { return !goner.output.empty(); }));
	gamedata->gonerlevel = 0;
	// One tic is enough to notice the change: stage 0 becomes 1 with two rows, as on a fresh
	// start.
	Tic();
	EXPECT_EQ(gamedata->gonerlevel, 1);
	EXPECT_EQ(MAIN_GonerDef.itemcount, 2);
}

TEST_F(FirstRun, ProfileSetupEditsANewCardAndTheEditorsTimeCountsForTheStage)
{
	gamedata->gonerlevel = 4;
	Open();
	// Starting from 0 shows that M_GonerProfile itself points the value at the new card, index 1.
	CV_StealthSetValue(&cv_ttlprofilen, 0);
	M_GonerProfile(0);
	Settle();
	ASSERT_EQ(currentMenu, &OPTIONS_EditProfileDef);
	EXPECT_EQ(cv_ttlprofilen.value, 1);
	EXPECT_EQ(PR_GetNumProfiles(), 2) << "a new card after the guest's";
	EXPECT_EQ(cv_currprofile.value, 1) << "the card is player 1's choice";
	for (int32_t i = 0; i < 71; i++)
		Tic();
	M_GoBack(0);
	Settle();
	ASSERT_EQ(currentMenu, &MAIN_GonerDef);
	Tic();
	EXPECT_EQ(gamedata->gonerlevel, 5);
}

TEST_F(FirstRun, WithoutATutorialCourseTheAgreementLeadsToStartGame)
{
	gamedata->gonerlevel = 5;
	Open();
	M_GonerTutorial(0);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Agreement");
	EXPECT_EQ(cv_currprofile.value, 0) << "with no profile chosen the only one is taken";
	// The answer is given by calling the routine directly, with 2 for Cancel and 1 for agreeing,
	// so the message is closed by hand first.
	menumessage.active = false;
	menumessage.routine(2);
	EXPECT_EQ(gamedata->gonerlevel, 5) << "Cancel keeps the stage";
	menumessage.routine(1);
	EXPECT_EQ(gamedata->gonerlevel, 6);
	ASSERT_TRUE(TicUntil([] { return MAIN_GonerDef.itemcount == 7; }));
	EXPECT_STREQ(MAIN_Goner[itemOn].text, "START GAME");
	// Past the agreement, with still no course, the row says that the tutorial is not there.
	M_GonerTutorial(0);
	ASSERT_TRUE(menumessage.active) << "the press went unanswered";
	EXPECT_STREQ(menumessage.header, "Tutorial");
}

TEST_F(FirstRun, TheSpeedrunPasswordsSwapTheLinesAndSkipToTheTutorial)
{
	gamedata->gonerlevel = 2;
	M_GonerGDQ(true);
	EXPECT_TRUE(goner.todigest.empty()) << "only while the first-run screen is shown";
	Open();
	Tic();
	M_GonerGDQ(true);
	ASSERT_FALSE(goner.todigest.empty());
	EXPECT_EQ(Plain(goner.todigest.front().text), "Why wouldn't you save the frames..?");
	EXPECT_EQ(gamedata->gonerlevel, 5);
	EXPECT_EQ(goner.background.blackout, 5);
	// An ignored second call leaves the queue length unchanged, whichever variant it asks for.
	const size_t queued = goner.todigest.size();
	M_GonerGDQ(false);
	EXPECT_EQ(goner.todigest.size(), queued) << "once per run";
	// The later stages reveal their commands without lines of their own.
	ASSERT_TRUE(TicUntil([] { return MAIN_GonerDef.itemcount == 6; }));
	EXPECT_STREQ(MAIN_Goner[itemOn].text, "BEGIN TUTORIAL");
	EXPECT_FALSE(Shown("Now that that's been set up, you can use your \x87Profile controls\x80 on menus from here "
					   "on out, too."));
}

TEST_F(FirstRun, TheTuneWaitsForTheFirstLineThenPlaysInTheSoundOptions)
{
	gamedata->gonerlevel = 3;
	Open();
	EXPECT_FALSE(M_GonerMusicPlayable());
	ASSERT_TRUE(TicUntil([] { return !goner.output.empty() && goner.typewriter.textDone; }));
	Tic();
	EXPECT_FALSE(M_GonerMusicPlayable()) << "before the profile stage, outside the sound options";
	M_SoundOptions(0);
	Settle();
	EXPECT_TRUE(M_GonerMusicPlayable());
	// The stage is raised while still in the sound options, so the check after going back shows
	// that stage 4 alone is enough for the tune.
	gamedata->gonerlevel = 4;
	M_GoBack(0);
	Settle();
	EXPECT_TRUE(M_GonerMusicPlayable());
}

TEST_F(FirstRun, ASpeakerWithoutItsCharacterTypesWithThePlainTalkSound)
{
	gamedata->gonerlevel = 3;
	Open();
	Tic();
	goner.speakers[GONERSPEAKER_BOLZAN].skin = goner.speakers[GONERSPEAKER_FENRO].skin = -1;
	ASSERT_TRUE(TicUntil([] { return Shown("It must have run into some sort of error..."); }));
	// TicUntil stops on the tic the line appears, so the front entry is that line and the
	// typewriter's voice belongs to it.
	EXPECT_EQ(goner.output.front().speaker, GONERSPEAKER_FENRO);
	EXPECT_EQ(goner.typewriter.voiceSfx, 1380);
}

} // namespace
