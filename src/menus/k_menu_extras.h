// The extras: the extras menu with its password field and the online manual,
// the statistics pages, the sound test, the manual pages and the wrong-warp
// screen. The challenge grid's record is the framework's (k_menu_screens.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "menus/k_menu.h"

// ---------------------------------------------------------------- the extras menu

enum extrasrow_t : int32_t
{
	EXTRAS_ADDONS,
	EXTRAS_CHALLENGES,
	EXTRAS_MANUAL,
	EXTRAS_TUTORIAL,
	EXTRAS_STATISTICS,
	EXTRAS_BLZTV,
	EXTRAS_SOUNDTEST,
	EXTRAS_PASSWORD,
	EXTRAS_CREDITS,
	EXTRAS_ROWS
};
extern menuitem_t EXTRAS_Main[EXTRAS_ROWS];

// The extras column's scroll and the button that flies into the next screen.
struct extrasmenu_t
{
	uint32_t ticker;
	uint32_t move_tic;   // I_GetTime() at the last cursor move
	int16_t move_offset; // +48 after a move down, -48 up, +-48 x rows more on a wrap
	int16_t button_x, button_y;
	int16_t target_x, target_y;
};
extern extrasmenu_t extrasmenu;

// The online manual's address: a constant, so that nothing typed reaches the browser.
extern const char *const manual_url;

// -1 refreshes the rows only.
void M_InitExtras(int32_t choice);
void M_ExtrasTick();
bool M_ExtrasInputs(int32_t choice);
bool M_ExtrasQuit();
// A row the player may not choose yet.
bool M_ExtrasRowLocked(const menuitem_t &item);
void M_Manual(int32_t choice);
void M_ManualSelect(int32_t answer);
void M_Credits(int32_t choice);
void M_DrawExtras();
void M_DrawExtrasMovingButton();
// The rows' lock states and the record as at start.
void M_ResetExtrasMenu();

// ---------------------------------------------------------------- challenges

void M_Challenges(int32_t choice);
void M_ChallengesTick();
bool M_ChallengesInputs(int32_t choice);
void M_ChallengesAutoFocus(uint16_t unlock, bool fresh);
void M_UpdateChallengeGridVisuals();
// Keys may open the highlighted tile now (also what the drawer's key hint shows).
bool M_CanKeyHiliTile();
struct unlockdef_t;
// Which of its map's alternative tracks a music unlock gives: 1 for the map's first such unlock, 2 for the
// second, 3 for any later one.
int32_t M_ChallengeAltMusicTrack(unlockdef_t *unlock);
void M_ChallengesTutorial(uint8_t which);
void M_DrawChallenges();
// The courses the mode previews were shown on are rolled again.
void M_ResetChallengePreviews();
// Forgets the grid's drawing records and the condition text (the test world's reset too).
void M_ResetChallengesMenu();

// ---------------------------------------------------------------- statistics

enum statisticspage_t : int32_t
{
	statisticspage_chars,
	statisticspage_gp,
	statisticspage_maps,
	statisticspage_time,
	statisticspage_max
};
constexpr uint16_t STATS_CHARS_END = 255, STATS_CUPS_END = 65535, STATS_MAPS_HEADER = 32766, STATS_MAPS_END = 32760;
constexpr int32_t STATS_ENGINE_CLASSES = 9;

struct statisticsmenu_t
{
	int32_t page;
	int32_t location; // the first row shown
	int32_t nummaps;  // entries in the list, the end mark not counted
	int32_t gotmedals, nummedals, numextramedals;
	// Summed wins while building; then each cell a 16.16 share of the largest.
	uint32_t statgridplayed[STATS_ENGINE_CLASSES][STATS_ENGINE_CLASSES];
	int32_t maxscroll;
	uint16_t *maplist; // zone list ended by the page's end mark, or none
};
extern statisticsmenu_t statisticsmenu;
extern menudef_t MISC_StatisticsDef;

void M_Statistics(int32_t choice);
void M_StatisticsPageInit();
bool M_StatisticsInputs(int32_t choice);
void M_StatisticsTicker();
void M_DrawStatistics();
// A duration of tics in words ("1 day, 0 hours, 0 minutes, 0 seconds") into dst; dst.
const char *M_GetStatsTime(char *dst, std::size_t size, uint32_t tics);
// Frees the list and puts the record back as at start.
void M_ResetStatistics();

// ---------------------------------------------------------------- sound test and manual pages

// What the sound-test screen keeps of its own beside the audio's record.
struct soundtestmenu_t
{
	int32_t justopened; // set on opening, cleared by the first input
	uint32_t menutick;  // tics since opening
};
extern soundtestmenu_t soundtestmenu;
void M_ResetSoundTestMenu();
extern menudef_t MISC_SoundTestDef;
extern menudef_t MISC_ManualDef;

void M_SoundTest(int32_t choice);
void M_SoundTestTick();
bool M_SoundTestInputs(int32_t key);
void M_SoundTestMainControl(int32_t itemindex);
void M_SoundTestNextPrev(int32_t itemindex);
void M_SoundTestSeq(int32_t choice);
void M_SoundTestShf(int32_t choice);
void M_SoundTestVol(int32_t choice);
void M_SoundTestTrack(int32_t choice);
struct consvar_t;
consvar_t *M_GetSoundTestVolumeCvar();
void M_HandleImageDef(int32_t choice);
void M_DrawSoundTest();

// ---------------------------------------------------------------- wrong warp

constexpr int32_t WRONGWARP_RUNNERS = 4;
constexpr uint8_t WRONGWARP_EMPTY = 255;
struct wrongwarp_t
{
	int32_t ticker;
	int32_t delay; // tics until the next runner may go; kept between visits
	struct
	{
		uint8_t skin; // WRONGWARP_EMPTY: a free slot
		int16_t x;
		bool spinout;
	} wrongplayers[WRONGWARP_RUNNERS]; // slots 0 and 2 the upper lane, 1 and 3 the lower
};
extern wrongwarp_t wrongwarp;
extern menudef_t MISC_WrongWarpDef;

// M_WrongWarp (m_menu.h) opens the screen.
void M_WrongWarpTick();
bool M_WrongWarpInputs(int32_t choice);
void M_DrawWrongWarp();
void M_DrawWrongWarpBack();
// The record and the runner statics as at start.
void M_ResetWrongWarp();
