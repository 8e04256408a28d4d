// The screens the framework names (first run, profile select, main menu, pause,
// replay playback and the play chain) and the per-screen records it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/g_input.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "state/g_state.h"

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
extern menudef_t PLAY_TAReplayGuestDef;
extern menudef_t PLAY_TAGhostsDef;
extern menudef_t PLAY_MP_OptSelectDef;
extern menudef_t EXTRAS_MainDef;
extern menudef_t MISC_ChallengesDef;
extern menudef_t OPTIONS_GameplayItemsDef; // the item toggles of a match race
extern menudef_t OPTIONS_MainDef;          // the options hub
extern menudef_t OPTIONS_VideoDef;
extern menudef_t OPTIONS_VideoAdvancedDef;
extern menudef_t OPTIONS_VideoModesDef;
extern menudef_t OPTIONS_SoundDef;
extern menudef_t OPTIONS_DataDef;             // replays, presence and the way to the erase screens
extern menudef_t OPTIONS_DataEraseDef;        // erasing parts of the progress record, or a profile
extern menudef_t OPTIONS_DataProfileEraseDef; // the profile to erase
extern menudef_t OPTIONS_GameplayDef;         // rules of the following races and battles
extern menudef_t OPTIONS_HUDDef;
extern menudef_t OPTIONS_HUDOnlineDef;
extern menudef_t OPTIONS_ServerDef;
extern menudef_t OPTIONS_ServerAdvancedDef;
extern menudef_t OPTIONS_DataAdvancedDef;
extern menudef_t OPTIONS_DataAdvancedAddonDef;
extern menudef_t OPTIONS_DataScreenshotDef;
extern menuitem_t OPTIONS_Main[];
extern menuitem_t OPTIONS_Sound[];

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
	int16_t try_timer;    // tics left of trying the buttons, 0 when off
	int16_t erase_cursor; // the profile under the cursor of the erase list
	uint8_t erasecontext; // the parts of the progress record to erase: 1 challenges, 2 statistics, 4 records
	int16_t input_x_offset, input_y_offset, focus_x, focus_y; // the input display's pan and its target

	int32_t ticker;                            // tics on the current options screen; 0 on its first
	int16_t bg_colour, bg_prev_colour;         // the background's tint and the one it fades from
	int32_t bg_fade;                           // tics of cross-fade left
	int16_t section_row;                       // the header of the cursor's section, kept by the drawer
	uint32_t section_tic;                      // when it changed
	int32_t shitsfree;                         // the item toggles' free-slot joke, counted down
	int32_t slider_flip[3], slider_flip_delay; // the sound bars' default ticks shake after a change

	// The screen modes: a preview counts down and falls back to the previous mode at 0.
	int32_t vidm_testingmode, vidm_previousmode, vidm_selected, vidm_nummodes, vidm_column_size;
	struct modedesc_t
	{
		int32_t modenum;
		const char *desc;
		bool goodratio;
	} modedescs[36];
};
constexpr int32_t MAXMODEDESCS = 36;
constexpr int32_t VIDM_PREVIEWTICS = 525;
extern optionsmenu_t optionsmenu;

// The challenge grid's screen: the cursor, the reveals one at a time, the keys counted in and spent.
struct challengesmenu_t
{
	uint32_t ticker;
	int16_t offset; // the grid's slide after a scroll step, halved each tic; the keys' round offset while counting
	uint32_t movestart;
	int8_t movedir;              // -1 or +1: a scroll step past the view's limits
	uint16_t currentunlock;      // the unlockable under the highlight; MAXUNLOCKABLES: none
	std::string unlockcondition; // its condition text
	int32_t unlockanim;          // tics into the current reveal
	int16_t row, col, hilix, hiliy;
	int16_t focusx;                                  // the cursor column's place in the view, -3..2
	std::vector<challengegridextradata_t> extradata; // a cell's flags, gridwidth x 5
	std::vector<uint8_t> flip;                       // a cell's turn: 0 face down, 8 face up, 16 a full turn
	bool pending;                                    // pending unlocks are being revealed
	bool requestnew;                                 // fetch the next achieved unlock
	bool keyadd;                                     // earned keys are being counted in
	uint8_t requestflip;                             // a key was just earned
	uint8_t keyhold;                                 // tics the extra button has been held to spend keys
	uint8_t fade;                                    // 0..5 dimming around reveals
	bool showall;                                    // every tile face up
	bool cuprow2locked;
	// The grid's counts for the drawer.
	uint16_t totalunlocks, unlocked, keyedunlocks, keyedbig;
	uint8_t percent;                         // 0..100, 101 when all was opened without keys
	bool nokeyedbig;                         // at 100 per cent, no big tile was opened with keys
	uint8_t bargrey, barfill;                // the medal's 19 rows split
	uint8_t unlockbump, keybump, refusebump; // tics of each bounce left
	bool prepared;                           // the program's first preparation happened
};
extern challengesmenu_t challengesmenu;

struct cupheader_t;
// What the level lists show: the filter every list walk applies.
struct levelsearch_t
{
	uint32_t typeoflevel; // level-type flags a map must share
	cupheader_t *cup;     // none, a cup, or the lost-and-found cup
	bool timeattack;
	bool tutorial;
	bool grandprix;
	bool cupmode; // the gametype is played in cups
	bool checklocked;
};
// Maps that belong to no cup, shown as one more cup on the grid.
extern cupheader_t dummy_lostandfound;

constexpr uint8_t LEVELLIST_GUESSNORMAL = 0x85;
// The level list: the filter, the map under the cursor and its scroll.
struct levellist_t
{
	int16_t cursor; // the highlighted map's place in the list
	uint32_t slide_time;
	int16_t slide_delta;
	int32_t y;         // the scroll position
	int16_t choosemap; // the map finally chosen (map number - 1)
	int16_t mapcount;  // maps shown
	uint8_t newgametype;
	uint8_t guessgt; // LEVELLIST_GUESSNORMAL, or the special stage's time attack
	levelsearch_t levelsearch;
	bool netgame;        // opened by the online host screen
	menudef_t *backMenu; // the screen the lists were opened from
};
extern levellist_t levellist, restorelevellist;

// The cup grid: pages of two rows of seven.
constexpr int32_t CUPMENU_COLUMNS = 7, CUPMENU_ROWS = 2, CUPMENU_PERPAGE = CUPMENU_COLUMNS * CUPMENU_ROWS;
struct cupgrid_t
{
	int8_t x, y;
	uint32_t xslide_start;
	int16_t xslide_delta;
	uint32_t yslide_start;
	int16_t yslide_delta;
	uint64_t pageno;
	std::vector<cupheader_t *> builtgrid; // slot = page * 14 + row * 7 + column; none in empty slots
	uint16_t numpages;
	uint32_t previewanim;
	bool secondrowlocked;
	bool prepared; // the grid was built once
};
extern cupgrid_t cupgrid;
// The gametype the menus start when a routine asks for the current one.
extern int16_t menugametype;
// A gametype's name, "???" for a number without one.
const char *M_GametypeName(int16_t gt);

extern uint8_t setup_numplayers; // players on the character select (0: none set)

// Routines of the screens that the framework calls.
void M_OpenPauseMenu();
void M_TryAgain(int32_t choice);

// The pause wheel's rows.
enum pauserow_t : int32_t
{
	PAUSE_ADDONS,
	PAUSE_STEREOMODE,
	PAUSE_GAMETYPE,
	PAUSE_CHANGEMAP,
	PAUSE_DISCORDREQUESTS,
	PAUSE_ADMINTOOLS,
	PAUSE_CALLVOTE,
	PAUSE_GIVEUP,
	PAUSE_RESTARTMAP,
	PAUSE_TRYAGAIN,
	PAUSE_RESUME,
	PAUSE_SPECTATE,
	PAUSE_PLAYERSETUP,
	PAUSE_CHEATS,
	PAUSE_OPTIONS,
	PAUSE_EXITGAME,
	PAUSE_ROWS
};
extern menuitem_t PAUSE_Main[PAUSE_ROWS];

// The pause wheel's state: its turn and its closing.
struct pausemenu_t
{
	uint32_t ticker;
	uint32_t offset_time; // clock of the last turn
	int16_t offset;       // +50 or -50 at a turn, eased back to 0
	uint32_t close_time;  // clock of the opening or the closing
	int16_t closing_dir;  // 0 opening, 1 closing
	bool closing;
	uint8_t splitscreenfocusid; // the local player SPECTATE acts for
};
extern pausemenu_t pausemenu;

// RESUME GAME: the wheel closes 7 tics later.
void M_QuitPauseMenu(int32_t choice);
void M_DrawPause();
// Keeps "dummymenuplayer" within the local players.
void Dummymenuplayer_OnChange();
void M_ResetPauseMenu();

// The player list for kicks and bans (choice other than -1) or for a kick vote's target (-1).
struct playerkickmenu_t
{
	uint32_t ticker;
	uint8_t player; // 0-15: two columns of 8, bit 3 the column
	uint8_t poke;   // tics left of the refusal's or the action's shake
	bool adminpowered;
};
extern playerkickmenu_t playerkickmenu;
extern menudef_t PAUSE_KickHandlerDef;
// The mid-game vote the CALL VOTE row calls (0-2; 3 none).
extern int32_t menucallvote;
void M_KickHandler(int32_t choice);
void M_DrawKickHandler();
// The list's cursor and the chosen vote.
void M_ResetKickHandler();

// The replay playback bar: its rows follow the paused state, the attack mode
// and the number of views each tic.
void M_PlaybackTick();
// Stops the replay: back to the attack run's screen, the recorded menu or the title.
void M_PlaybackQuit(int32_t choice);
void M_DrawPlaybackMenu();
void M_ResetPlaybackMenu();
void M_MapProfileControl(inputevent_t *ev);
void M_ResetOptions();
menudef_t *M_InterruptMenuWithChallenges(menudef_t *menu);
void M_InitExtras(int32_t choice);
void M_MPOptSelectInit(int32_t choice);
void M_SetupGametypeMenu(int32_t choice);
void M_SetupRaceMenu(int32_t choice);
// Game modes, race modes and difficulty; -1 refreshes the rows without opening a screen.
void M_SetupDifficultySelect(int32_t choice);
void M_SetupDifficultyOptions(bool matchrace);
void M_DifficultyTick();
bool M_DifficultyInput(int32_t key);
void Dummygpdifficulty_OnChange();
// The difficulty screen's toggle button press waiting for its flash to end.
struct drace_timer_t
{
	uint32_t tic;
	int16_t item; // -1: none pending
};
extern drace_timer_t g_drace_timer;
extern bool interceptedDefaultDifficulty;
extern menudef_t PLAY_GamemodesDef, PLAY_RaceGamemodesDef, PLAY_RaceDifficultyDef;
extern menuitem_t PLAY_GamemodesMenu[], PLAY_RaceGamemodesMenu[], PLAY_RaceDifficulty[];
enum
{
	drace_gpdifficulty,
	drace_mrkartspeed,
	drace_mrcpu,
	drace_mracepl,
	drace_itemtoggle,
	drace_encore,
	drace_cupselect,
	drace_mapselect,
	drace_back,
};
// The level lists: mode 0 maps, 1 time attack, 2 cups of a Grand Prix, from the chosen row's arguments.
void M_LevelSelectInit(int32_t choice);
// Builds the cup grid or the map list for the gametype and opens its screen (-1: rebuilds only).
bool M_LevelListFromGametype(int16_t gametype);
bool M_CanShowLevelInList(int16_t map, const levelsearch_t *search);
uint16_t M_CountLevelsToShowInList(const levelsearch_t *search);
uint16_t M_GetFirstLevelInList(uint8_t *slot, const levelsearch_t *search);
uint16_t M_GetNextLevelInList(uint16_t map, uint8_t *slot, const levelsearch_t *search);
void M_LevelSelectScrollDest();
void M_LevelSelected(int16_t add, bool menuupdate);
bool M_LevelSelectCupSwitch(bool next, bool timeattack);
void M_CupSelectHandler(int32_t choice);
void M_LevelSelectHandler(int32_t choice);
void M_CupSelectTick();
void M_LevelSelectTick();
// Starts a Grand Prix of the searched cup at round entry (255: a new run).
void M_StartCup(uint8_t entry);
void M_GPBackup(int32_t answer);
// Steps the menu's game type to the next or previous one whose rules share no bit with the mask.
constexpr uint32_t MENUGAMETYPE_HIDDENRULES = GTR_CATCHER | GTR_BOSS | GTR_NOMP;
void M_NextMenuGametype(uint32_t mask);
void M_PrevMenuGametype(uint32_t mask);
// The game speed in play, or the Grand Prix difficulty, as a short text.
const char *M_GetGameplayMode();
// The cup under the grid's cursor, or none.
cupheader_t *M_CupUnderCursor();
void M_DrawRaceDifficulty();
void M_DrawCupSelect();
// One cup's monitor at (x, y) of the 320 x 200 screen: plain, or tinted by the trophy won (1 gold, 2 silver,
// 3 bronze, 4 or more beige) when asked; then the cup's icon in its frame, or the locked frame 1-4 in their place.
void M_DrawCup(const cupheader_t *cup, fixed16_t x, fixed16_t y, int32_t lockedframe, bool showtrophy, uint8_t trophy);
// A cup's best result at one difficulty centred on x: the placement's monitor (spaced, as the statistics draw it),
// grade and winner; with the emeralds seen and a difficulty above the first, the cup's emerald. Its width; 0 without
// a cup.
int32_t M_DrawCupWinData(int32_t x, int32_t y, const cupheader_t *cup, int32_t difficulty, bool small, bool spaced);
// The courses of the search's cup in a strip at y; the strip alone without an open cup.
void M_DrawCupPreview(int32_t y, const levelsearch_t &search);
void M_DrawLevelSelect();
// One map's block of the level list at (x, y): its box and title, lit when selected.
void M_DrawLevelSelectBlock(int32_t x, int32_t y, uint16_t map, bool selected);
void M_DrawSealedBack();
void M_PrepareTimeAttack(int32_t choice);
// The time-attack screen: its timers, the replay kind being copied to the
// guest slot ("time-best", "lap-best", "last"; none deletes the guest replay).
struct timeattackmenu_t
{
	uint32_t ticker;
	int32_t spbflicker; // tics the mode badge flashes after a switch
};
extern timeattackmenu_t timeattackmenu;
extern const char *TA_GuestReplay_Str;
// Shows the rows of the four time-attack screens whose replay files exist.
void CV_SPBAttackChanged();
// SPB attack may be chosen: the gametype has encore rules and it is unlocked.
bool M_EncoreAttackTogglePermitted();
void M_TimeAttackTick();
// Starts the run (also "TRY AGAIN" of the pause menu).
void M_StartTimeAttack(int32_t choice);
void M_WriteGuestReplay(int32_t answer);
void M_DrawTimeAttack();
void M_ResetTimeAttack();
// The time-attack screen and its replay screen take the picture of the row that opened them.
void M_SetTimeAttackPatch(const char *patchname);
// What every local start of a round does first: the sound, the wipe, the party's size.
void PrepareLocalRound(int32_t ssplayers);
// Closes the menus on the way into a round.
void CloseMenusForRound();
void M_SetupPlayMenu(int32_t choice);
void M_QuitYRVO(int32_t choice);
void M_QuitResponse(int32_t answer);
void M_InitOptions(int32_t choice);
void M_OptionsTick();
bool M_OptionsInputs(int32_t key);
void M_VideoOptions(int32_t choice);
void M_SoundOptions(int32_t choice);
void M_GameplayOptions(int32_t choice);
void M_ServerOptions(int32_t choice);
// The gameplay page's "Encore Mode" row: a setting when unlocked, else hidden.
void M_ShowEncoreRow(bool unlocked);
// The rule and data pages back to their start: parents, remembered rows, tunes.
void M_ResetRulePages();
// The data page and its erase screens: parents, remembered rows, the erase row shown.
void M_ResetDataScreens();
// The item toggles page: no parent, no tune, the first cell.
void M_ResetItemToggles();
// Builds the screen-mode list (the mode screen's open routine).
void M_VideoModeMenu();
// Lists the first 36 distinct names of count modes; a repeated name points at its last mode (mode 0 stays).
void M_BuildVideoModeList(int32_t count, const char *(*modename)(int32_t), int32_t current);
void M_HandleVideoModes(int32_t choice);
// Hides the two volume mutes' Z toggle while the first run has not reached the sound stage.
bool M_SoundMuteAllowed();
void M_DrawOptionsCogs();
void M_DrawOptions();
void M_DrawOptionsMovingButton();
void M_DrawGenericOptions();
void M_DrawVideoModes();
void M_DrawSoundOptions();
// The item toggles: the grid's key handler, its drawer, and the rule that no item switched on is a ring-box game.
void M_HandleItemToggles(int32_t choice);
void M_DrawItemToggles();
void M_ToggleThunderdome();
// The first run counts how long the player looks at the video (2) and sound (3) options.
void M_GonerResetLooking(int32_t kind);
void M_GonerCheckLooking();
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
void M_ResetControlsScreen();
void M_ResetOptionScreens();
void M_ResetPlayScreens();
void M_ResetLevelSelect();
