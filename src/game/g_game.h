// The game-state machine, game data and replays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/d_event.h"
#include "math/m_fixed.h"
#include "game/m_cond.h"
#include "state/g_state.h"

struct cupheader_t;

extern bool usedCheats;

// Records, once per run, that cheats were used: a notice, and a running
// attack run ends.
void G_SetUsedCheats();
// Marks the progress file as not closed cleanly.
void G_DirtyGameData();
// Saves the progress file and the profiles; false when a file could not be
// written (the one on disk is kept as it was). Nothing to save (no data loaded,
// or cheats used) is no failure. Profiles that cannot be written end the
// program unless not fatal.
bool G_SaveGameData(bool fatal = true);
// Ends the replay being recorded or played.
bool G_CheckDemoStatus();

// The round queue: the rounds of a cup, of queued maps or of a writetextmap
// run, played in order before any other next-map rule.
constexpr uint8_t ROUNDQUEUE_MAX = 10;
struct roundentry_t
{
	uint16_t mapnum;
	uint16_t gametype;
	int32_t encore;
	int32_t rankgated; // played only with a good enough Grand Prix rank
	int32_t replaced;  // an override took the entry's place
};
struct roundqueue_t
{
	uint8_t roundnum; // rounds started from the queue
	uint8_t position; // the next entry to play
	uint8_t size;
	int32_t sendpending;  // the next map change carries position and size
	int32_t writetextmap; // 1: the queue belongs to the map writer
	roundentry_t entries[ROUNDQUEUE_MAX];
};
extern roundqueue_t roundqueue;
// The maps of one writetextmap run (map numbers, 0-based), at most 10.
inline constexpr int32_t MAXTEXTMAPCONVERSIONS = ROUNDQUEUE_MAX;
// Queues the maps in the round queue's map-writing mode and starts the first;
// the level start walks the rest and prints where the files went.
void G_RunTextmapConversion(const uint16_t *maps, std::size_t count);
// Appends a round (size below 10), or overwrites entry index.
void G_MapIntoRoundQueue(uint16_t map, uint8_t gametype, bool encore, bool rankgated);
void G_MapSlipIntoRoundQueue(uint8_t index, uint16_t map, uint8_t gametype, bool encore, bool rankgated);
// Queues a cup's levels with its bonus rounds spread among them and its special stage last.
void G_GPCupIntoRoundQueue(const cupheader_t *cup, uint8_t gametype, bool encore);
// Marks the game as modified by add-ons; with major also as majorly modified.
void G_SetGameModified(bool silent, bool major);
// Reads the progress file.
void G_LoadGameData();

// The index of the first map header of that lump name (any case), a code for
// a "NEXTMAP_" name, or NEXTMAP_INVALID.
uint16_t G_MapNumber(const char *name);
// The lump name of 1-based map map1, or none.
const char *G_BuildMapName(int32_t map1);

// True once an add-on majorly modified the game (G_SetGameModified); switching
// to an add-on's own progress file clears it.
extern bool majormods;
// Clears every map's attack records and every cup's results, and forgets the
// records of maps and cups that are not loaded.
void G_ClearRecords();

// Prepares the settings' tables before the configuration loads: the sound
// table's free slots, and the colour settings' values (one row per colour with its name).
void G_LoadGameSettings();

// Resets to the start-up state, for a new game world (the tests start each
// case from one): the game flow, the mode, the round counters and the
// main-configuration settings (G_ResetMainConfig).
void G_ResetGame();
// No player starts, as before a level is loaded.
void G_ResetPlayerStarts();

// True while a time-attack start is in effect (the clock waits for the first
// crossing of the finish line).
bool G_TimeAttackStart();

// Rebuilds the player record for a new level, keeping what lasts between maps.
void G_PlayerReborn(int32_t playernum, bool betweenmaps);
// Spawns a present player's object at a start; the spawn hook's answer.
bool G_SpawnPlayer(int32_t playernum);
// Empties the slot and makes it a new player of the console, reborn at the next tic.
void G_AddPlayer(int32_t playernum, int32_t console);
// A human joining a running network or team game waits as a spectator.
void G_SpectatePlayerOnJoin(int32_t playernum);
struct mobj_t;
// Missiles aimed from the old object now come from the new one.
void G_ChangePlayerReferences(mobj_t *oldmo, mobj_t *newmo);
// Places a spawning player at its cheat check, checkpoint or start.
void G_MovePlayerToSpawnOrCheatcheck(int32_t playernum);
struct mapthing_t;
// Start points for the player; null when none fits.
mapthing_t *G_FindMapStart(int32_t playernum);
mapthing_t *G_FindRaceStart(int32_t playernum);
mapthing_t *G_FindBattleStart(int32_t playernum);
mapthing_t *G_FindTeamStart(int32_t playernum);
mapthing_t *G_FindPodiumStart(int32_t playernum);
mapthing_t *G_FindRaceStartOrFallback(int32_t playernum);
mapthing_t *G_FindBattleStartOrFallback(int32_t playernum);
mapthing_t *G_FindTeamStartOrFallback(int32_t playernum);
// Whether the player may spawn at the start.
bool G_CheckSpot(int32_t playernum, const mapthing_t *mthing);
// Tells whether a time-attack retry is in progress.
bool G_IsModeAttackRetrying();
// Shows the title card before the level starts.
void G_PreLevelTitleCard();
// Starts the level's title card.
void G_StartTitleCard();
// The best recorded time of the map, negative for none.
int32_t G_GetBestTime(int16_t map);
// Keeps the Grand Prix's save at a level start.
void G_HandleSaveLevel(bool removecondition);
// Tells whether the gametype lets players spectate.
bool G_GametypeHasSpectators();
// Object placement is on.
extern bool objectplacing;
// Copies each playing player's tic command of the current game tic from the network buffer.
void G_CopyLevelTiccmds();

// The save slot of the game being played, -1 for none.
extern int32_t cursaveslot;

// Game-flow state the level start reads and resets.
extern gamestate_t wipegamestate;
extern uint8_t tutorialchallenge; // 2 while the tutorial challenge runs
extern bool titlemapinaction;
extern bool g_attractnowipe;
extern bool g_reloadingMap; // the map is being restarted
extern int32_t pausedelay;
// Whether a Grand Prix runs and its game speed, as the Grand Prix record holds them.
bool G_GrandPrixRunning();
uint8_t G_GrandPrixSpeed();

struct mapthing_t;
// Start points of the level, null where none.
constexpr int32_t MAXDMSTARTS = 64;
extern mapthing_t *playerstarts[16], *redctfstarts[16], *bluectfstarts[16], *deathmatchstarts[MAXDMSTARTS];
extern mapthing_t *faultstart;
extern int32_t numdmstarts, numredctfstarts, numbluectfstarts, numfaultstarts;

// The level's counters.
extern uint32_t timeinmap;
extern int32_t modulothing, nummaprings, numgotboxes, nummapboxes, numtargets, maptargets, nummapspraycans,
	numchallengedestructibles;
extern uint32_t musiccountdown, exitcountdown, racecountdown, wantedcalcdelay, wantedfrequency, mapreset;
extern uint8_t encorescramble, speedscramble;
extern int32_t spbplace;

// Game states, game actions and the game tic ------------------------------------

// Sets gamestate and refreshes the chat-service presence.
void G_SetGamestate(gamestate_t newstate);
// True in the states that run a level: the level, the ceremony, and the
// title screen while its title map runs.
bool G_GamestateUsesLevel();

// Work the next G_Ticker does between two tics of a state.
enum gameaction_t : int32_t
{
	GA_NOTHING = 0,
	GA_ROUNDDONE = 1,  // round completed: results, progress, intermission
	GA_NEXTMAP = 2,    // the server changes to nextmap
	GA_TALLYRESET = 3, // the console player's tally starts again
	GA_RETRYMAP = 4,   // the map again for the console player
	GA_STARTVOTE = 5,  // the server starts a map vote
};
extern gameaction_t gameaction;

// One game tic: retry, rebirths, pending actions, the tic's commands and the
// state's ticker. With run false the tickers that only run when run are skipped.
void G_Ticker(bool run);
// The last responder of the input chain; true when the event was taken.
bool G_Responder(inputevent_t *ev);

// A retry of the current map: the flag, counted once per retry in the Grand Prix rank.
void G_SetRetryFlag();
bool G_GetRetryFlag();
void G_ClearRetryFlag();
// Leaving the game at the end of the frame (the display acts on it).
void G_SetExitGameFlag();
void G_ClearExitGameFlag();
bool G_GetExitGameFlag();

// The round ended by finishing, not by a forced exit.
extern bool legitimateexit;
// 0-based number of the previous map.
extern int16_t prevmap;
// The pause key was pressed in an attack mode.
extern bool pausebreakkey;
// Per view: tics before the camera may be toggled again.
extern int32_t camtoggledelay[4];
// Name changes of each player slot in the current 2100 tics.
extern uint16_t player_name_changes[16];
// Tics of a marathon run.
extern uint32_t marathontime;
// Marathon bits: running, and stopped.
constexpr uint8_t MA_RUNNING = 8, MA_INIT = 2;
// The clock tic at which fast-forwarding gives up; all ones while it is off.
extern uint32_t g_fast_forward_clock_stop;

struct ticcmd_t;
// Copies n commands field by field; the bot bytes only from a bot's command.
void G_MoveTiccmd(ticcmd_t *dest, const ticcmd_t *src, size_t n);
// Builds local player ssplayer's (1 to 4) command for tics elapsed tics.
void G_BuildTiccmd(ticcmd_t *cmd, int32_t tics, int32_t ssplayer);

// Puts the state machine back as at start-up: no action, no retry, no exit.
void G_ResetGameFlow();

struct player_t;
// What the game flow asks of the podium, the power levels and the Grand Prix
// rank, which sit above it: race's answers (K_InstallGameFlowHooks), installed
// with every other table by D_InstallHooks (app/) first thing.
struct gameflowhooks_t
{
	void (*ceremony_ticker)(bool run);
	void (*ceremony_drawer)();
	int32_t (*using_power_levels)();   // the power-level kind in use, or -1
	uint16_t (*power_level_average)(); // of the rated players of that kind, 0 for none
	void (*set_power_level_scrambles)(int32_t skip);
	uint32_t (*gp_rank_points)(uint8_t position, uint8_t numplayers);
	void (*update_gp_rank)();
	bool (*can_change_rules)(bool allowreplays);
	bool (*podium_sequence)();
	bool (*start_ceremony)(); // false when the podium cannot start
	bool (*gp_good_rank)();   // the cup's grade so far earns the special round
	bool (*prison_break)();   // the battle is a prison break
	uint8_t (*podium_position)(const player_t *player);
	uint8_t (*podium_grade)();
	bool (*special_stage_active)();
	bool (*ufo_smashed)();                             // the special stage's catcher is gone or nearly so
	void (*lose_life)(player_t *player);               // the player pays a life (a retry, a lost round)
	void (*increase_bot_difficulty)(player_t *player); // a bot's rise after a cup round
	void (*fake_bot_results)(player_t *player);        // made-up results for a bot that did not finish
	void (*reset_ceremony)();                          // at every level load, before the map loads
	void (*vote_ticker)();                             // the map vote's tic
	void (*vote_drawer)();
	// The continue button of the round-end screens: its slide-in tics, then its tics shown, on a wide screen or not.
	void (*intermission_button)(int32_t startslide, int32_t through, bool widescreen);
	void (*end_intermission)(); // a running intermission stops where it is: a level or a saved game loads
	void (*teams_tic)();        // the host's autobalance and team scramble moves, each level tic
	// The cup's rank record moves its totals from a replaced round's level to the one that takes its place.
	void (*rejigger_rank)(uint16_t removedmap, uint16_t removedgametype, uint16_t addedmap, uint16_t addedgametype);
};
extern gameflowhooks_t gameflowhooks;

// Respawns the player (a death or a retry).
void G_DoReborn(int32_t playernum);
// Goes on after the intermission: the next map, the vote, the evaluation.
void G_AfterIntermission();
// Marks the map visited and updates its records.
void G_UpdateVisited();
// Sets the gametype and its rules; an index out of range is fatal.
void G_SetGametype(int16_t newgametype);
// The first gametype whose level types share a flag with tol, or -1.
int16_t G_GuessGametypeByTOL(uint32_t tol);
// The level types of gametype gt, 0 out of range.
uint32_t G_TOLFlag(int32_t gt);
bool G_GametypeHasTeams();
bool G_GametypeAllowsRetrying();
bool G_GametypeUsesLives();
// True when the map shows a title card.
bool G_IsTitleCardAvailable();

// wipegamestate forcing a wipe at the next frame.
constexpr gamestate_t WIPEGAMESTATE_FORCE = static_cast<gamestate_t>(-1);
// The game tic at which the level started.
extern uint32_t levelstarttic;
// The level's fade colour is black (else white).
extern bool levelfadecol;
// The next map (0-based) and how the change to it goes.
extern int16_t nextmap;
extern bool deferencoremode, forceresetplayers, forcespecialstage;
struct player_t;
// Limits a view's pitch for drawing: to 80 degrees either way where the renderer shears the view, else to just
// under a quarter turn.
void G_FinalClipAimingPitch(uint32_t *aiming, const player_t *player, bool skybox);

// Map titles, the next map and the recent-play countdown ----------------------

extern int16_t lastmap;
// The title of 1-based map map1 (level, zone or "Zone", act), or none; the caller frees it.
char *G_BuildMapTitle(int32_t map1);
// Decides nextmap for the round that just ended (the server's choice).
void G_GetNextMap();
// The first map the level list shows for the gametype, or NEXTMAP_INVALID.
uint16_t G_GetFirstMapOfGametype(int32_t gt);
// A random eligible map for the level types, avoiding recently played ones
// while any other qualifies; 0 when none does. exclude ends with 0xFFFF.
// The round queue empty, no map last played and no pick pending.
void G_ResetMaps();
uint16_t G_RandMapPerPlayerCount(uint32_t tolflags, uint16_t pprevmap, bool ignorebuffers, bool keepbuffer,
	const uint16_t *exclude, uint8_t numplayers);
uint16_t G_RandMap(uint32_t tolflags, uint16_t pprevmap, bool ignorebuffers, bool keepbuffer, const uint16_t *exclude);
// Starts the recent-play countdown of a map about to be played (0-based).
void G_AddMapToBuffer(uint16_t map);
// Whether a vote option should offer the other encore setting.
bool G_SometimesGetDifferentEncore();

// Map search ---------------------------------------------------------------------

struct mapsearchmatch_t
{
	uint8_t pos;
	uint8_t length;
};
struct mapsearchresult_t
{
	uint16_t mapnum; // 1-based
	uint8_t titlematchcount;
	mapsearchmatch_t *titlematches;
	uint8_t keywordmatchcount;
	mapsearchmatch_t *keywordmatches;
	uint8_t total; // stops at 255
};
// A map by number, lump name, or title text; 0 when none. With title, a new
// title of the result for the caller to free.
uint16_t G_FindMapByNameOrCode(const char *text, char **title);
// A map by title text: prefix, then substring, then most words. With results,
// every candidate, freed by G_FreeMapSearch.
uint16_t G_FindMap(const char *text, char **title, mapsearchresult_t **results, uint16_t *resultcount);
void G_FreeMapSearch(mapsearchresult_t *results, uint16_t count);
// Counts the words of query found in text into the result (positions with wantpositions).
void measurekeywords(mapsearchresult_t *result, mapsearchmatch_t **matches, uint8_t *matchcount, const char *text,
	const char *query, bool wantpositions);

// Level loading, round edges and new games ---------------------------------------

// Loads gamemap into newstate (a level, the title map or the podium).
void G_DoLoadLevelEx(bool resetplayer, gamestate_t newstate);
void G_DoLoadLevel(bool resetplayer);

struct exitcondition_t
{
	int32_t losing; // the players lost the round
	int32_t retry;  // a lost Grand Prix round may be played again
};
// The round exit record.
extern exitcondition_t g_exit;
// 2 becomes 1 after the next intermission.
extern uint8_t gamecomplete;
// The map being started is the current one, and the gametype before the change.
extern int16_t g_lastgametype;
extern bool comebackshowninfo, imcontinuing;

// The players finished or time ran out: won, retry or lost for good.
void G_BeginLevelExit();
// The exit countdown ended: retry, round done, or leave the game.
void G_FinishExitLevel();
// nextmap a map: GA_NEXTMAP; else G_EndGame.
void G_NextLevel();
// Acts on a special nextmap code: vote, podium, evaluation, credits or title.
void G_EndGame();
// Starts 1-based map map with the per-round resets.
void G_InitNew(bool pencoremode, int32_t map, bool resetplayer, bool skipprecutscene);
// A local single-player session on the map, started at the next tic.
void G_DeferedInitNew(bool pencoremode, int32_t map, int32_t character, uint8_t splitplayers, bool forcespecial);
void G_UseContinue();
void G_Continue();

// The Grand Prix backup: written after each level load, read by the cup menu.
void G_SaveGame();
void G_LoadGame();
// The cup of a readable backup at the chosen difficulty, else none.
struct cupsavedata_t
{
	cupheader_t *cup;
	uint8_t difficulty;
};
extern cupsavedata_t cupsavedata;
void G_GetBackupCupData(bool valid);
// Resets what the level flow keeps between rounds.
void G_ResetLevelFlow();
// The red and blue team scores of the round: cleared for every new map, carried by the network save, set by scripts.
extern uint32_t redscore, bluescore;

// The round's darkening (power-ups, a Shrink, a prison reward's drop, the end camera): its tics, and the value each
// view shows, worked out every level tic; no player keeps a darkening of its own, so every view shows the round's.
struct darkness_t
{
	uint32_t start, end;
	fixed16_t value[4];
};
extern darkness_t g_darkness;
