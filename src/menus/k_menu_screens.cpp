// The screens the framework names, with the routines and records it reads of
// them. Their rows, drawers and set-up routines come with each screen's own work.
#include "menus/k_menu_screens.h"

#include "audio/s_soundtest.h"
#include "core/calltrace.h"
#include "screen/screen.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_addons_options.h"
#include "menus/k_menu_online.h"
#include "menus/k_menu_online_requests.h"
#include "menus/m_menu.h"

namespace
{
// A screen of no rows yet: x, y, transition group and length, draw routine.
constexpr menudef_t EmptyScreen(int16_t group, int16_t tics, void (*draw)() = nullptr)
{
	return menudef_t{0, nullptr, 0, nullptr, 0, 0, 0, 0, 0, nullptr, group, tics, draw, nullptr, nullptr, nullptr,
		nullptr, nullptr};
}
} // namespace

// Stand-in (menus): the first-run screen has no rows yet; its own work fills them.
menudef_t MAIN_GonerDef = EmptyScreen(98, 0);

optionsmenu_t optionsmenu;
challengesmenu_t challengesmenu;
uint8_t setup_numplayers = 0;

void M_ResetMenuScreens()
{
	for (menudef_t *screen : {&MAIN_GonerDef, &MAIN_ProfilesDef, &MainDef, &PAUSE_MainDef, &PAUSE_PlaybackMenuDef,
			 &PLAY_CharSelectDef, &PLAY_MainDef, &OPTIONS_ProfilesDef, &OPTIONS_EditProfileDef,
			 &OPTIONS_ProfileAccessibilityDef, &OPTIONS_ProfileControlsDef, &PLAY_CupSelectDef, &PLAY_LevelSelectDef,
			 &PLAY_TimeAttackDef, &PLAY_TAReplayDef, &EXTRAS_MainDef, &MISC_ChallengesDef, &MISC_SoundTestDef,
			 &MISC_ManualDef, &OPTIONS_GameplayItemsDef, &OPTIONS_MainDef, &OPTIONS_VideoDef, &OPTIONS_VideoAdvancedDef,
			 &OPTIONS_VideoModesDef, &OPTIONS_SoundDef, &OPTIONS_DataDef, &OPTIONS_DataEraseDef,
			 &OPTIONS_DataProfileEraseDef})
	{
		screen->lastitem = 0;
		screen->previous = nullptr;
	}
	optionsmenu = {};
	M_ResetChallengesMenu();
	M_ResetStatistics();
	M_ResetWrongWarp();
	soundtestmenu = {};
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
	M_ResetOptionScreens();
	M_ResetOnlineMenus();
	M_ResetDiscordRequestsMenu();
	M_ResetAddonsMenu();
	M_ResetOptionLists();
}

// Stand-in (menus): the first-run music is never ready; the first-run screen decides it.
bool M_GonerMusicPlayable()
{
	return false;
}

// Stand-in (menus): notes the call; the first-run background moves its clock on.
void M_GonerBGImplyPassageOfTime()
{
	CallTrace_Note("M_GonerBGImplyPassageOfTime");
}

// Stand-in (menus): does nothing; the first-run background ticks its animation.
void M_GonerBGTick() {}

// Stand-in (menus): a black screen; the first-run background draws its scenery.
void M_DrawGonerBack()
{
	V_DrawFill(0, 0, 320, 200, 31);
}

bool M_SoundTestPlaying()
{
	return soundtest.test_playing;
}
