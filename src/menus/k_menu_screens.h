// The screens the framework names (first run, profile select, main menu, pause,
// replay playback and the play chain) and the per-screen records it reads.
#pragma once

#include <cstdint>

#include "game/g_input.h"
#include "menus/k_menu.h"

extern menudef_t MAIN_GonerDef;    // the first-run sequence
extern menudef_t MAIN_ProfilesDef; // profile select
extern menudef_t MainDef;          // the main menu
extern menudef_t PLAY_MainDef;     // local or online play
extern menudef_t OPTIONS_ProfilesDef;
extern menudef_t OPTIONS_EditProfileDef;
extern menudef_t OPTIONS_ProfileAccessibilityDef;
extern menudef_t OPTIONS_ProfileControlsDef;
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

struct profile_t;

// The options screens' record, with what the profile screens and the controls screen keep.
struct optionsmenu_t
{
	// The control setup waits for inputs while non-zero: 175 counting down, -1 while inputs are held.
	int32_t bind_timer;
	bool profile_from_options; // the profile screen was opened from the options
	bool profile_applied;      // and a profile was applied there
	int16_t profile_cursor;    // the card under the cursor; the count of profiles: a new one

	bool resetprofile;     // forget the edited profile once the transition is over
	bool resetprofilemenu; // the profile screen was left
	profile_t *profile;    // the profile being edited, none when absent
	int32_t move_offset;   // the card row's slide at its last move, in pixels
	uint32_t move_tic;     // the game clock at that move
	int16_t button_x, button_y, button_target_x, button_target_y; // the title button's flight
	uint32_t button_tic;
	int32_t tempcontrols[num_gamecontrols][MAXINPUTMAPPING]; // the edited profile's bindings

	int16_t controls_scroll; // the first control row shown
	uint16_t bind_hold;      // tics right has been held on a control row
	uint8_t bin_timer;       // the bin's animation
	int32_t recorded_keys[MAXINPUTMAPPING];
	int16_t try_timer;                                        // tics left of trying the buttons, 0 when off
	int16_t erase_cursor;                                     // the profile under the cursor of the erase list
	int16_t input_x_offset, input_y_offset, focus_x, focus_y; // the input display's pan and its target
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
void M_QuitResponse(int32_t answer);
void M_InitOptions(int32_t choice);
void M_OptionsTick();
void M_DrawOptionsCogs();
// Profile select and the profile editor.
void M_HandleProfileSelect(int32_t choice);
void M_FirstPickProfile(int32_t answer);
void M_StartEditProfile(int32_t choice);
bool M_ProfileEditEnd(bool soundfail);
void M_ProfileEditExit();
void M_ConfirmProfile(int32_t choice);
void M_HandleProfileEdit();
bool M_ProfileEditInputs(int32_t key);
void M_ProfileDeviceSelect(int32_t choice);
// The controls screen: a binding waits this many tics for inputs.
constexpr int32_t MENU_BINDWINDOW = 175;
// Pans the input display to the control's place on the controller (1 up ... 13 start).
void M_ProfileControlsFocus(int32_t control);
void M_ProfileSetControl(int32_t choice);
void M_ProfileTryController(int32_t choice);
void M_ProfileDefaultControls(int32_t choice);
void M_ProfileClearControls(int32_t choice);
void M_ProfileControlsConfirm(int32_t choice);
void M_HandleProfileControls();
bool M_ProfileControlsInputs(int32_t key);
void M_ClearCurrentControl();
// Drawers of the profile screens.
void M_DrawProfileSelect();
// The list of profiles that may be erased (never the guest).
void M_DrawProfileErase();
void M_DrawEditProfile();
void M_DrawEditProfileTooltips();
void M_DrawProfileAccessibility();
void M_DrawProfileControls();
bool M_GonerMusicPlayable();
void M_GonerBGImplyPassageOfTime();
void M_GonerBGTick();
void M_DrawGonerBack();
// True while the sound test plays.
bool M_SoundTestPlaying();

// Puts the screens and their records back as a fresh start leaves them.
void M_ResetMenuScreens();
void M_ResetMainScreens();
void M_ResetProfileScreens();
