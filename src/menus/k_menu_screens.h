// The screens the framework names (first run, profile select, main menu, pause,
// replay playback and the play chain) and the per-screen records it reads.
#pragma once

#include <cstdint>

#include "menus/k_menu.h"

extern menudef_t MAIN_GonerDef;    // the first-run sequence
extern menudef_t MAIN_ProfilesDef; // profile select
extern menudef_t MainDef;          // the main menu
extern menudef_t PAUSE_MainDef;
extern menudef_t PAUSE_PlaybackMenuDef;
extern menudef_t PLAY_CharSelectDef;
extern menudef_t PLAY_CupSelectDef;
extern menudef_t PLAY_LevelSelectDef;
extern menudef_t PLAY_TimeAttackDef;
extern menudef_t PLAY_TAReplayDef;
extern menudef_t PLAY_MP_OptSelectDef;
extern menudef_t EXTRAS_MainDef;
extern menudef_t MISC_ChallengesDef;

// What the framework reads of the options screens.
struct optionsmenu_t
{
	int32_t bind_timer;        // the control setup waits for a key while non-zero
	bool profile_from_options; // the profile screen was opened from the options
	bool profile_applied;      // and a profile was applied there
	int16_t profile_cursor;    // the highlighted profile
};
extern optionsmenu_t optionsmenu;

struct challengesmenu_t
{
	bool pending; // pending unlocks are being revealed
};
extern challengesmenu_t challengesmenu;

// The level list saved when a game starts, read back when the menu is restored.
struct levellist_t
{
	uint8_t gametype;
	bool hascup; // a cup was chosen
	bool timeattack;
	bool extras; // opened from the extras screen
	bool cupmode;
	menudef_t *backmenu; // the list's own return screen
};
extern levellist_t levellist, restorelevellist;

extern uint8_t setup_numplayers; // players on the character select (0: none set)

// Routines of the screens that the framework calls.
void M_OpenPauseMenu();
void M_TryAgain(int32_t choice);
void M_MapProfileControl(inputevent_t *ev);
void M_ResetOptions();
menudef_t *M_InterruptMenuWithChallenges(menudef_t *menu);
void M_InitExtras(int32_t choice);
void M_MPOptSelectInit(int32_t choice);
void M_SetupGametypeMenu(int32_t choice);
void M_SetupRaceMenu(int32_t choice);
void M_SetupDifficultyOptions(bool cupmode);
bool M_LevelListFromGametype(int16_t gametype);
void M_PrepareTimeAttack(int32_t choice);
void M_SetupPlayMenu(int32_t choice);
void M_QuitYRVO(int32_t choice);
bool M_GonerMusicPlayable();
void M_GonerBGImplyPassageOfTime();
void M_GonerBGTick();
void M_DrawGonerBack();
// True while the sound test plays.
bool M_SoundTestPlaying();

// Puts the screens and their records back as a fresh start leaves them.
void M_ResetMenuScreens();
