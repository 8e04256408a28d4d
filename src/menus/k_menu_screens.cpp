// The screens the framework names, with the routines and records it reads of
// them. Their rows, drawers and set-up routines come with each screen's own work.
#include "menus/k_menu_screens.h"

#include "menus/s_soundtest.h"
#include "screen/screen.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_goner.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_addons_options.h"
#include "menus/k_menu_online.h"
#include "menus/k_menu_online_requests.h"
#include "menus/m_menu.h"

// Holds the options screens' record and the character select's party size, and returns the menus
// to their starting state in one pass. The listed screens lose their remembered row and parent
// first, then the record is cleared, then the reset routine of each screen family runs.
optionsmenu_t optionsmenu;
uint8_t setup_numplayers = 0;

void M_ResetMenuScreens()
{
	// Screens named here are reset directly; the parent must go too, or Back could lead to a
	// screen from the earlier session.
	for (menudef_t *screen : {&MAIN_GonerDef, &PAUSE_PlaybackMenuDef, &PLAY_CharSelectDef, &PLAY_MainDef,
			 &OPTIONS_EditProfileDef, &OPTIONS_ProfileAccessibilityDef, &PLAY_CupSelectDef, &PLAY_LevelSelectDef,
			 &MISC_ChallengesDef, &OPTIONS_VideoAdvancedDef, &OPTIONS_VideoModesDef})
	{
		screen->lastitem = 0;
		screen->previous = nullptr;
	}
	// Drops the pointer to the edited profile without freeing the profile.
	optionsmenu = {};
	M_ResetChallengesMenu();
	M_ResetStatistics();
	M_ResetWrongWarp();
	M_ResetSoundTestMenu();
	M_ResetExtrasMenu();
	M_ResetLevelSelect();
	M_ResetPauseMenu();
	M_ResetKickHandler();
	M_ResetBlzTV();
	M_ResetPlaybackMenu();
	M_ResetTimeAttack();
	M_ResetPlayScreens();
	setup_numplayers = 0;
	M_ResetCharacterSelect();
	M_ResetMainScreens();
	M_ResetProfileScreens();
	M_ResetControlsScreen();
	M_ResetOptionScreens();
	M_ResetGoner();
	M_ResetOnlineMenus();
	M_ResetDiscordRequestsMenu();
	M_ResetAddonsMenu();
	M_ResetOptionLists();
}

bool M_SoundTestPlaying()
{
	return soundtest.test_playing;
}
