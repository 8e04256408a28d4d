// The screens the framework names, with the routines and records it reads of
// them. Their rows, drawers and set-up routines come with each screen's own work.
#include "menus/k_menu_screens.h"

#include "core/calltrace.h"
#include "screen/screen.h"
#include "menus/k_menu_blztv.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_goner.h"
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

// Stand-ins (menus): the screens below have no rows yet; each screen's own work fills them.
menudef_t EXTRAS_MainDef = EmptyScreen(28, 5);
menudef_t MISC_ChallengesDef = EmptyScreen(98, 0);

optionsmenu_t optionsmenu;
challengesmenu_t challengesmenu;
uint8_t setup_numplayers = 0;

void M_ResetMenuScreens()
{
	for (menudef_t *screen : {&MAIN_GonerDef, &MAIN_ProfilesDef, &MainDef, &PAUSE_MainDef, &PAUSE_PlaybackMenuDef,
			 &PLAY_CharSelectDef, &PLAY_MainDef, &OPTIONS_ProfilesDef, &OPTIONS_EditProfileDef,
			 &OPTIONS_ProfileAccessibilityDef, &OPTIONS_ProfileControlsDef, &PLAY_CupSelectDef, &PLAY_LevelSelectDef,
			 &PLAY_TimeAttackDef, &PLAY_TAReplayDef, &EXTRAS_MainDef, &MISC_ChallengesDef, &OPTIONS_GameplayItemsDef,
			 &OPTIONS_MainDef, &OPTIONS_VideoDef, &OPTIONS_VideoAdvancedDef, &OPTIONS_VideoModesDef, &OPTIONS_SoundDef,
			 &OPTIONS_DataDef, &OPTIONS_DataEraseDef, &OPTIONS_DataProfileEraseDef})
	{
		screen->lastitem = 0;
		screen->previous = nullptr;
	}
	optionsmenu = {};
	challengesmenu = {};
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
	M_ResetGoner();
	M_ResetOnlineMenus();
	M_ResetDiscordRequestsMenu();
	M_ResetAddonsMenu();
	M_ResetOptionLists();
}

// Stand-in (menus): no challenges screen yet, so the asked screen comes first.
menudef_t *M_InterruptMenuWithChallenges(menudef_t *menu)
{
	return menu;
}

// Stand-in (menus): notes the call; the extras screen builds its rows.
void M_InitExtras(int32_t choice)
{
	CallTrace_Note("M_InitExtras", "%d", choice);
}

// Stand-in (menus): the sound test never plays; its screen reports it.
bool M_SoundTestPlaying()
{
	return false;
}
