// Unlock conditions and the challenge grid.
#pragma once

struct cupheader_t;
struct mapheader_t;

#include <cstdint>

#include "info/info_unlocks.h"

// Frees the set's conditions and texts, leaves it empty and not achieved.
void M_ClearConditionSet(uint16_t set);

struct player_t;
// Whether the condition holds; player may be none for the kinds that read only the progress record.
bool M_CheckCondition(condition_t *cn, player_t *player);
// Whether set (0-based) holds: the pass without a player tests the progress
// kinds, the pass with one the round kinds. Conditions of one id must all
// hold; any id group that holds is enough.
bool M_CheckConditionSet(uint16_t set, player_t *player);
// Resolves the character and follower names of conditions once the characters are loaded.
void M_UpdateConditionSetsPending();
// The round counts for challenges: the rules are fixed, or at least two racers play.
bool M_NotFreePlay();
// Bit e - 1 for each emerald e of the base cups won at the difficulty.
uint16_t M_CheckCupEmeralds(uint8_t difficulty);
// Whether the best times of all time-attack maps add up to at most tics.
bool M_GotLowEnoughTime(int32_t tics);
// Whether at least count medals are collected (extra medals included).
bool M_GotEnoughMedals(int32_t count);

// With local: every row of the type is unlocked here (rows without a set
// count as locked). Without: every row of the type that has a set is unlocked
// in the table that applies (the server's in a network game or replay).
bool M_SecretUnlocked(int32_t type, bool local);
// Whether the 1-based map, or the cup, is still locked.
bool M_MapLocked(uint16_t map1);
// M_MapLocked for a header in hand (the map choosers' loops).
bool M_MapHeaderLocked(const mapheader_t *header);
bool M_CupLocked(const cupheader_t *cup);
// Whether no cup of a second row of the cup grid is open; true without cups.
bool M_CupSecondRowLocked();
// Whether unlockable row lock (a lock cache value) is a row with a set that the applicable table leaves locked.
bool M_LockRowLocked(uint16_t lock);
// The next unlockable to reveal (0-based), NEXTUNLOCK_KEYS when only keys are
// pending, MAXUNLOCKABLES when nothing is; convertkeys hands pending keys over
// once no locked unlockable with a set is left.
constexpr uint16_t NEXTUNLOCK_KEYS = 0xFFFE;
uint16_t M_GetNextAchievedUnlock(bool convertkeys);
// The server's unlocks become the network game's.
void M_SetNetUnlocked();
// Medals: every one or only collected ones; extraonly counts only the extra-medal unlockables.
int32_t M_CountMedals(bool all, bool extraonly);
// The medal's colour, 36 (gold) when it has none valid.
uint16_t M_GetEmblemColor(const emblemdef_t *emblem);
// The medal's picture name (one shared buffer).
const char *M_GetEmblemPatch(const emblemdef_t *emblem, bool big);
// The follower a follower unlockable names; -1 when none.
int32_t M_UnlockableFollowerNum(unlockdef_t *unlock);
// The alternative title screen is wanted and unlocked.
bool M_UseAlternateTitleScreen();

// The word-wrapped sentence that tells what earns unlockable (0-based); none
// for an empty row or an empty sentence. The caller frees it.
char *M_BuildConditionSetString(uint16_t unlockable);
// The upper-case title of map (0-based) as challenges name it, "???" while it
// is unseen or locked. The caller frees it.
char *M_BuildConditionTitle(uint16_t map);
// The character's name when the player may use it (or, without needsdirect,
// a usable character names it as a rival); "???" otherwise.
const char *M_GetConditionCharacter(int32_t skin, bool needsdirect);

// Statistics categories: the index of the per-category play time and rounds.
enum gamedatagametype_t : uint8_t
{
	GDGT_RACE,
	GDGT_BATTLE,
	GDGT_PRISONS,
	GDGT_SPECIAL,
	GDGT_CUSTOM,
	GDGT_MAX
};
// The statistics category of a gametype.
uint8_t M_GameDataGameType(int16_t gametype, bool battleprisons);

constexpr uint16_t GDMAX_SEALEDSWAPS = 7;
constexpr uint16_t GDMAX_NUBIKEYS = 9999;
constexpr uint16_t GDINIT_NUBIKEYS = 10;
constexpr uint16_t GDINIT_PRISONSTOPRIZE = 15;
constexpr uint8_t GDGONER_DONE = 7;
// Rows of the challenge grid, and the most columns a loaded grid may have.
constexpr uint16_t CHALLENGEGRIDHEIGHT = 5;
constexpr uint16_t MAXCHALLENGEGRIDWIDTH = 1024;

// A spray can: its colour and the map where it was grabbed.
struct spraycan_t
{
	uint16_t col;
	uint16_t map; // map index; NEXTMAP_INVALID (32760) when not grabbed on a loaded map
	// The lump name of a map that is not loaded where the can was grabbed; owned
	// zone text or none. Such a can counts as grabbed and keeps the name.
	char *unloadedmap;
};

// The player's saved progress: one record for the program (gamedata).
struct progressdata_t
{
	int32_t loaded;     // the record may be saved
	int32_t savesoon;   // save at the next level tic
	int32_t recheckall; // re-check every condition set at the next update

	int32_t achieved[MAXCONDITIONSETS];
	int32_t collected[MAXEMBLEMS];
	int32_t unlocked[MAXUNLOCKABLES];
	int32_t unlockpending[MAXUNLOCKABLES];

	uint16_t spraycancount;
	uint16_t grabbedcancount; // grabbed cans come first in the table
	spraycan_t *spraycans;    // zone table, spraycancount long

	uint16_t prisonrewardsetcount;
	uint16_t thisprisonblzpickup; // condition set of the reward offered next; MAXCONDITIONSETS: none
	condition_t *offeredrewardcondition;
	int32_t offeredrewardgrabbed;
	uint16_t prisonblzstothispickup;
	uint16_t *prisonrewardsets; // zone table of prisonrewardsetcount set numbers

	uint16_t gridwidth;
	uint16_t *challengegrid; // zone table of gridwidth x 5 cells, or none

	uint32_t timesBeaten;

	// Play time in tics.
	uint32_t totalplaytime;
	uint32_t totalnetgametime;
	uint32_t timeattackingtotaltime;
	uint32_t spbattackingtotaltime;
	uint32_t modeplaytime[GDGT_MAX];
	uint32_t totalmenutime;
	uint32_t totaltimestaringatstatistics;

	uint32_t roundsplayed[GDGT_MAX];
	uint32_t totalrings;
	uint32_t totaltumbletime;

	uint32_t pendingkeyrounds;
	uint8_t pendingkeyroundoffset;
	uint16_t keyspending;
	uint16_t nubikeys;

	cupheader_t *sealedswaps[GDMAX_SEALEDSWAPS];

	// Milestones.
	int32_t everloadedaddon;
	int32_t everfinishcredits;
	int32_t eversavedreplay;
	int32_t everseenspecial;
	int32_t everendedabnormally;
	int32_t nubikeytutorial;
	int32_t majorkeyskipattempted;
	int32_t enteredtutorialchallenge;
	int32_t finishedtutorialchallenge;
	int32_t sealedswapalerted;
	int32_t tutorialdone;

	uint32_t menumusicstate; // not saved
	uint8_t gonerlevel;      // stage of the first-run sequence; GDGONER_DONE when finished
};
// Null until the progress record exists.
extern progressdata_t *gamedata;

// Creates the progress record (empty, not loaded) with its unlock state and records cleared.
void M_NewGameDataStruct();
// Links the definitions to the loaded progress, adds new spray cans and prison
// rewards, marks the record loaded and re-evaluates the conditions.
void M_FinaliseGameData();

// Re-evaluates the condition sets and medals and makes earned unlockables
// pending; true when new unlockables or keys became pending.
bool M_UpdateUnlockablesAndExtraEmblems(bool loud, bool doall);
// Tournament mode: almost everything is open and nothing is saved until the program ends.
extern bool usedTourney;
// The condition set of the challenges tournament mode leaves shrouded.
constexpr uint16_t CONDITIONSET_SHROUDED = 55;
// Clear the definitions an add-on with its own progress file replaces.
void M_ClearConditionSets();
void M_ClearEmblems();
// Clear the play statistics and the found secrets of the progress record.
void M_ClearStats();
void M_ClearSecrets();
// Chooses the prison reward offered next.
void M_UpdateNextPrisonBlzPickup();
// Before the map headers go: every spray can drops its map number and keeps the map's lump name instead, so a
// grabbed can stays grabbed.
void M_ForgetSprayCanMaps();
// Builds the challenge grid when there is none.
void M_PopulateChallengeGrid();
// The columns a new grid starts with for big (2 x 2) and small tiles.
uint16_t M_ChallengeGridWidth(uint32_t big, uint32_t small);
// Drops a loaded challenge grid that no longer fits the unlockables, and empties its bad cells.
void M_SanitiseChallengeGrid();
// Fills the flags byte of each cell's drawing record (one per cell).
constexpr uint8_t CHE_HINT = 1, CHE_CONNECTEDLEFT = 2, CHE_CONNECTEDUP = 4, CHE_DONTDRAW = 6, CHE_ALLCLEAR = 8;
struct challengegridextradata_t
{
	uint8_t flags;
};
void M_UpdateChallengeGridExtraData(challengegridextradata_t *records);
// The medal's map number (resolved from its map name and cached); NEXTMAP_INVALID when no map has the name.
uint16_t M_EmblemMapNum(emblemdef_t *emblem);
// Walks the medals of a map from the highest number down: a map number above
// 0 starts a walk of map number - 1, 0 or less goes on; null at the end.
emblemdef_t *M_GetLevelEmblems(int32_t mapnumber);
// The time to beat of a time medal of the map: a staff ghost's, an automatic
// medal time or its own; -1 when the staff ghost is missing.
int64_t M_TimeMedalTarget(const emblemdef_t &medal, const mapheader_t &header);
// Award the time medals and the map medals earned; each answers how many it awarded now.
int32_t M_CheckLevelEmblems();
int32_t M_CompletionEmblems();
// No unlockables, condition sets, medals or network unlocks, no progress
// record, and the first challenge as at start-up.
void M_ResetProgress();

// The cup a cup unlockable names, none otherwise.
cupheader_t *M_UnlockableCup(unlockdef_t *unlock);
// The map index a map or music unlockable names; 32760 (none) otherwise.
uint16_t M_UnlockableMapNum(unlockdef_t *unlock);
// The skin a character unlockable names: its text resolved by name (and
// cached), else its number when it is a loaded skin; -1 otherwise.
int32_t M_UnlockableSkinNum(unlockdef_t *unlock);
// The skin colour a colour unlockable names; 0 when none.
uint16_t M_UnlockableColorNum(unlockdef_t *unlock);
// Whether unlockable id is unlocked for everyone: true for an empty row or a
// number outside the table; the server's unlocks in a network game or replay,
// this machine's otherwise.
bool M_CheckNetUnlockByID(int32_t id);
// The server's unlocks, the same on every machine of a network game.
extern bool netUnlocked[MAXUNLOCKABLES];

// Tells whether the player has gone past the first-run sequence.
bool M_GameTrulyStarted();
