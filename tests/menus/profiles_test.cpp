// The profile screens, the controls screen's binding and try-out, the main
// and play menus and quitting, driven through their routines and the keyboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/keys.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "menus/k_menu_charsel.h"
#include "menus/menu_fixture.h"

namespace unity_menus_profiles_test
{

namespace
{

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::Eq;
using testing::IsEmpty;

// Sets up a menu world with the guest as its one profile and steps the profile, play and quit
// screens by hand. Act feeds one tic of input, Settle finishes the screen change it may have
// started, and Answer closes a message box the way a player would. The screens share optionsmenu,
// itemOn and currentMenu, so the order of these calls matters.
class ProfileScreens : public MenuWorld
{
protected:
	ProfileScreens()
	{
		// The table is emptied first so that the guest lands on index 0 and the first profile a
		// test adds on index 1. The tests rely on both numbers.
		PR_ResetProfiles();
		PR_AddProfile(PR_MakeProfile(GUESTPROFILENAME, "Guest", "bolzan", 0, "None", 0, gamecontroldefault, true));
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
		G_SetGamestate(GS_MENU);
		menuactive = true;
	}
	~ProfileScreens() override { PR_ResetProfiles(); }

	static profile_t *Add(const char *name)
	{
		PR_AddProfile(PR_MakeProfile(name, name, "bolzan", 0, "None", 0, gamecontroldefault, false));
		// New profiles go to the end of the table, so the last index is the one just added.
		return PR_GetProfile(PR_GetNumProfiles() - 1);
	}
	// Player 1's command for one tic of the current screen, every wait over.
	static void Act(uint32_t buttons, int8_t vertical = 0, int8_t horizontal = 0)
	{
		// Every player's command is cleared, so that neither buttons nor waits from an earlier
		// call reach this one.
		for (menuplayercmd_t &cmd : menucmd)
			cmd = {};
		menucmd[0].buttons = buttons;
		menucmd[0].vertical = vertical;
		menucmd[0].horizontal = horizontal;
		// The screen's own input routine comes first and ends the tic if it takes the input. After
		// that a handler row gets -1 and reads the command itself, while any other row runs only
		// on A and gets its own number.
		if (currentMenu->inputroutine && currentMenu->inputroutine(-1))
			return;
		if (currentMenu->items && currentMenu->items[itemOn].status == MIK_HANDLER)
			currentMenu->items[itemOn].action.routine(-1);
		else if (buttons & MENUBTN_A)
			currentMenu->items[itemOn].action.routine(itemOn);
	}
	// Ends a transition at once.
	static void Settle()
	{
		if (menutransition.to)
			M_SetupNextMenu(menutransition.to, true);
		// Clearing the record makes a second Settle do nothing.
		menutransition = {};
	}
	// Answers the open message box.
	static void Answer(int32_t answer)
	{
		// A failed assertion here leaves this helper but not the test that called it.
		ASSERT_TRUE(menumessage.active);
		// The box is closed before its routine runs, so a further box opened by that routine stays
		// open.
		menumessage.active = false;
		if (menumessage.routine)
			menumessage.routine(answer);
	}
};

TEST_F(ProfileScreens, TheTitlePickMakesANewProfileAndUsesIt)
{
	// Starts from -1 so that the 1 read at the end can only come from the pick.
	CV_StealthSetValue(&cv_currprofile, -1);
	M_SetupNextMenu(&MAIN_ProfilesDef, true);
	Act(0, 0, 1);
	EXPECT_EQ(optionsmenu.profile_cursor, 1) << "the card after the guest makes a new profile";
	EXPECT_EQ(optionsmenu.move_offset, 144);
	Act(MENUBTN_A);
	Settle();
	ASSERT_EQ(currentMenu, &OPTIONS_EditProfileDef);
	ASSERT_EQ(PR_GetNumProfiles(), 2);
	profile_t *made = PR_GetProfile(1);
	ASSERT_EQ(optionsmenu.profile, made);

	// The ID is kept upper case and at most 6 long; the tag at most 21.
	CV_StealthSet(&cv_dummyprofilename, "racer77x");
	CV_StealthSet(&cv_dummyprofileplayername, "A very long player tag indeed");
	// Copies the edit fields into the profile and cuts them to length: "racer77x" has 8 characters
	// and becomes "RACER7", and the tag stops after its 21st, in the middle of "tag".
	M_HandleProfileEdit();
	EXPECT_STREQ(made->profilename, "RACER7");
	EXPECT_STREQ(made->playername, "A very long player ta");
	// Set after the edit fields were last copied, so the value reaches the profile only if
	// confirming copies it too.
	CV_StealthSetValue(&cv_dummyprofilekickstart, 1);

	itemOn = 5;
	M_ConfirmProfile(5);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.message, "Are you sure you wish to\nselect this profile?\n");
	Answer(1);
	Settle();
	EXPECT_EQ(currentMenu, &MainDef);
	EXPECT_EQ(cv_currprofile.value, 1);
	EXPECT_EQ(cv_ttlprofilen.value, 1);
	EXPECT_EQ(made->kickstartaccel, 1) << "the accessibility values are kept on the title pick too";
}

TEST_F(ProfileScreens, TheGuestCannotBeEditedNorANewProfileMadeMidGame)
{
	CV_StealthSetValue(&cv_currprofile, 0);
	M_SetupNextMenu(&OPTIONS_ProfilesDef, true);
	optionsmenu.profile_cursor = 0;
	Act(MENUBTN_A);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.message, "The Guest profile cannot be edited.\nCreate a new profile instead.");
	// The box is dismissed by hand so that the next check for an open box can only be met by a new
	// one.
	menumessage.active = false;

	G_SetGamestate(GS_LEVEL);
	// With the guest alone, card 1 is the one for a new profile. The same press makes a profile on
	// the title screen, but a running level refuses it.
	optionsmenu.profile_cursor = 1;
	Act(MENUBTN_A);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.message, "Cannot create a new profile\nmid-game. Return to the\ntitle screen first.");
	EXPECT_EQ(PR_GetNumProfiles(), 1);
	menumessage.active = false;

	// Editing the guest reached another way is refused on leaving.
	optionsmenu.profile = PR_GetProfile(0);
	EXPECT_FALSE(M_ProfileEditEnd(true));
	EXPECT_STREQ(menumessage.message, "Guest profile cannot be edited.\nCreate a new profile instead.");
	// optionsmenu outlives the test while the destructor resets the profiles, so the pointer is
	// dropped first.
	optionsmenu.profile = nullptr;
}

TEST_F(ProfileScreens, TwoProfilesMayNotShareAnID)
{
	Add("FIRST");
	profile_t *second = Add("SECOND");
	optionsmenu.profile = second;
	// Leaving works while the IDs differ, which shows that the later refusal comes from the shared
	// ID alone.
	EXPECT_TRUE(M_ProfileEditEnd(true));
	std::strcpy(second->profilename, "FIRST");
	EXPECT_FALSE(M_ProfileEditEnd(true));
	EXPECT_STREQ(menumessage.message, "Another profile uses the same name.\nThis must be changed to be able to save.");
	optionsmenu.profile = nullptr;
}

// Opens the controls screen for profile 1 with the cursor on the row for gc_a. Edits go to
// optionsmenu.tempcontrols, a working copy. The profile's own controls change on confirming, and
// gamecontrol holds what player 1 is using at the moment.
class ControlsScreen : public ProfileScreens
{
protected:
	ControlsScreen()
	{
		profile_ = Add("PAD");
		CV_StealthSetValue(&cv_currprofile, 1);
		// Ties player 1 to the profile, which is why confirming new bindings also changes
		// gamecontrol[0].
		CV_StealthSetValue(&cv_lastprofile[0], 1);
		optionsmenu.profile_cursor = 1;
		M_SetupNextMenu(&OPTIONS_ProfilesDef, true);
		M_StartEditProfile(1);
		// Each step may leave a screen change pending. It is finished before the next one, so that
		// itemOn ends up on a row of the controls screen.
		Settle();
		M_ProfileDeviceSelect(2);
		Settle();
		itemOn = 1; // "Accel / Confirm"
	}
	// Starts binding the row's control and lets the deaf tics pass.
	static void StartBinding()
	{
		M_ProfileSetControl(itemOn);
		// Keys are ignored for the first tics after a row is chosen. Nine tics pass that stretch,
		// so the next key down counts towards the binding.
		for (int32_t tic = 0; tic < 9; tic++)
			M_HandleProfileControls();
	}
	// A keyboard key goes down or up through the responder.
	static void Event(int32_t key, bool down)
	{
		inputevent_t ev;
		ev.type = down ? ev_keydown : ev_keyup;
		ev.data1 = key;
		// A key stays held until its up event arrives, and a held key keeps the binding open. A
		// test therefore has to release each key it presses.
		G_MapEventsToControls(&ev);
		M_Responder(&ev);
	}
	static std::vector<int32_t> Bound(int32_t control)
	{
		// Returns a copy of all the slots, so a result taken earlier is not changed by later
		// edits.
		return {std::begin(optionsmenu.tempcontrols[control]), std::end(optionsmenu.tempcontrols[control])};
	}
	// Belongs to the profile table, which the base destructor resets, so it is not freed here.
	profile_t *profile_;
};

TEST_F(ControlsScreen, AChordHeldAndReleasedBindsItsKeys)
{
	struct Case
	{
		const char *what;
		std::vector<int32_t> keys;
		std::vector<int32_t> bound;
	} const cases[] = {
		{"one key", {'q'}, {'q', 0, 0, 0}},
		{"a chord of two", {'q', 'w'}, {'q', 'w', 0, 0}},
		{"a fifth key is dropped", {'q', 'w', 'e', 'r', 't'}, {'q', 'w', 'e', 'r'}},
	};
	// The cases share one row, so they also show that a new binding replaces the old one: after
	// 'q' alone, the chord gives q and w in the first two slots and adds nothing to what was
	// there.
	for (const Case &c : cases)
	{
		StartBinding();
		for (int32_t key : c.keys)
			Event(key, true);
		// A timer of -1 means keys are held, and 0 means the binding is closed. The chord is
		// complete only when its last key comes up.
		EXPECT_EQ(optionsmenu.bind_timer, -1) << c.what << ": held keys keep the binding open";
		for (int32_t key : c.keys)
			Event(key, false);
		EXPECT_EQ(optionsmenu.bind_timer, 0) << c.what;
		EXPECT_EQ(Bound(gc_a), c.bound) << c.what;
	}
}

TEST_F(ControlsScreen, NothingPressedForFiveSecondsLeavesTheBindings)
{
	const std::vector<int32_t> before = Bound(gc_a);
	M_ProfileSetControl(itemOn);
	// The window is 175 tics, five seconds at 35 tics a second, and the deaf tics count towards
	// it. After 174 tics one is left, and the next closes it.
	for (int32_t tic = 0; tic < 174; tic++)
		M_HandleProfileControls();
	EXPECT_EQ(optionsmenu.bind_timer, 1);
	M_HandleProfileControls();
	EXPECT_EQ(optionsmenu.bind_timer, 0);
	EXPECT_EQ(Bound(gc_a), before);
}

TEST_F(ControlsScreen, AHeldKeyKeepsTheWindowAndTheConfirmPressIsNotBound)
{
	// The binding is started without StartBinding, because the Enter has to arrive inside the deaf
	// tics that StartBinding would skip.
	M_ProfileSetControl(itemOn);
	// The Enter that chose the row comes up in the deaf tics.
	Event(KEY_ENTER, true);
	Event(KEY_ENTER, false);
	// Still the full window: an ignored key neither marks the timer as held nor ends the binding.
	EXPECT_EQ(optionsmenu.bind_timer, 175);
	for (int32_t tic = 0; tic < 9; tic++)
		M_HandleProfileControls();
	Event('z', true);
	// Far more than the 175 tics that would close the window if no key were down.
	for (int32_t tic = 0; tic < 400; tic++)
		M_HandleProfileControls();
	EXPECT_EQ(optionsmenu.bind_timer, -1) << "no time-out while held";
	Event('z', false);
	EXPECT_EQ(Bound(gc_a), (std::vector<int32_t>{'z', 0, 0, 0}));
}

TEST_F(ControlsScreen, ClearingTryingAndConfirmingTheBindings)
{
	Act(MENUBTN_C);
	EXPECT_THAT(Bound(gc_a), Each(Eq(0)));

	itemOn = 28; // "CLEAR ALL"
	M_ProfileClearControls(itemOn);
	Answer(1);
	for (int32_t c = 1; c < num_gamecontrols; c++)
		EXPECT_THAT(Bound(c), Each(Eq(0))) << c;

	// Trying out takes the edited bindings for player 1 until 175 quiet tics pass.
	optionsmenu.tempcontrols[gc_a][0] = 'k';
	M_ProfileTryController(26);
	EXPECT_EQ(gamecontrol[0][gc_a][0], 'k');
	// The last Act left C pressed in player 1's command. It is cleared so that the following tics
	// count as quiet.
	menucmd[0] = {};
	for (int32_t tic = 0; tic < 174; tic++)
		M_ProfileControlsInputs(-1);
	EXPECT_EQ(gamecontrol[0][gc_a][0], 'k');
	// The 175th quiet tic ends the try-out.
	M_ProfileControlsInputs(-1);
	EXPECT_EQ(optionsmenu.try_timer, 0);
	EXPECT_EQ(gamecontrol[0][gc_a][0], profile_->controls[gc_a][0]) << "player 1's own bindings come back";

	// Back with changes asks; anything but yes puts the profile's bindings back.
	Act(MENUBTN_B);
	ASSERT_TRUE(menumessage.active);
	Answer(2);
	EXPECT_EQ(optionsmenu.tempcontrols[gc_a][0], profile_->controls[gc_a][0]);
	EXPECT_EQ(currentMenu, &OPTIONS_EditProfileDef);

	// Leaving without saving closed the controls screen, so it is opened again before the edit
	// that gets confirmed.
	M_ProfileDeviceSelect(2);
	Settle();
	optionsmenu.tempcontrols[gc_a][0] = 'k';
	M_ProfileControlsConfirm(29);
	EXPECT_EQ(profile_->controls[gc_a][0], 'k');
	EXPECT_EQ(gamecontrol[0][gc_a][0], 'k') << "the profile's player takes its new bindings";
}

TEST_F(ProfileScreens, QuitAsksAndOnlyYesQuits)
{
	CallTrace_Start();
	yrvo::test::RecordSounds();
	M_QuitYRVO(3);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Quit Game");
	EXPECT_STREQ(menumessage.confirmlabel, "Leave the game");
	EXPECT_EQ(Sounds().size(), 1u);
	// Neither box in this test is answered with yes. The answers 2 and 0 both have to return here,
	// since quitting would end the test program itself.
	Answer(2);
	EXPECT_TRUE(menuactive) << "the program goes on";

	// With gonerlevel back at 0 the box has another heading and opens without a sound.
	gamedata->gonerlevel = 0;
	CallTrace_Start();
	yrvo::test::RecordSounds();
	M_QuitYRVO(-1);
	EXPECT_STREQ(menumessage.header, "Exit Program");
	EXPECT_STREQ(menumessage.defaultlabel, "Cancel");
	EXPECT_THAT(Sounds(), IsEmpty());
	Answer(0);
}

TEST_F(ProfileScreens, TheOnlineRowFollowsItsUnlockables)
{
	// M_SetupPlayMenu records the current menu as the one to go back to, so that menu is set
	// first.
	currentMenu = &PLAY_CharSelectDef;
	M_SetupPlayMenu(0);
	EXPECT_EQ(PLAY_MainDef.previous, &PLAY_CharSelectDef);
	EXPECT_EQ(currentMenu, &PLAY_MainDef);
	// A reference into the menu table, so the later checks see the row as each call rewrites it.
	const menuitem_t &online = PLAY_MainDef.items[1];
	// No ONLINE unlockables: every one of them is open.
	EXPECT_EQ(online.status, MIK_CALL | MID_TEXT);
	EXPECT_STREQ(online.tooltip, "Connect to other computers over the internet.");

	// One online unlockable that is still locked is enough to fade the row. It keeps MIK_CALL, so
	// it can still be chosen, and the tooltip changes to say why it is faded.
	unlockables[0].type = SECRET_ONLINE;
	unlockables[0].conditionset = 1;
	M_SetupPlayMenu(-1);
	EXPECT_EQ(online.status, MIK_CALL | MID_FADEDTEXT);
	EXPECT_STREQ(online.tooltip, "You'll need experience to play over the internet!");
	gamedata->unlocked[0] = true;
	M_SetupPlayMenu(-1);
	EXPECT_EQ(online.status, MIK_CALL | MID_TEXT);
}

} // namespace

} // namespace unity_menus_profiles_test
