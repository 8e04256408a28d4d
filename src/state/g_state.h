// The game state every layer reads: the state machine's state, the map and
// the gametype with its rules, the modes, and the split-screen views. The game
// flow (game/g_game.h) changes them; G_ResetGameState, which the game's reset
// calls, puts back all but the counts of map headers and gametypes, which the
// resets of those tables keep.
#pragma once

#include <cstdint>

enum gamestate_t : int32_t
{
	GS_NULL = 0,
	GS_LEVEL = 1,
	GS_INTERMISSION = 2,
	GS_VOTING = 3,
	GS_CONTINUING = 4,
	GS_TITLESCREEN = 5,
	GS_MENU = 6,
	GS_CREDITS = 7,
	GS_EVALUATION = 8,
	GS_CEREMONY = 9,
	GS_INTRO = 10,
	GS_CUTSCENE = 11,
	GS_DEDICATEDSERVER = 12,
	GS_WAITINGPLAYERS = 13,
};

// The player slots of a game.
constexpr int32_t MAXPLAYERS = 16;

extern gamestate_t gamestate;
// The current map's number, 1-based (map n has header n - 1).
extern int16_t gamemap;

extern uint8_t paused;
// Non-zero in time attack and in marathon play.
extern uint8_t modeattacking;
extern uint8_t marathonmode;

// Set when an add-on that changes gameplay was added.
extern bool modifiedgame;

// Set when multiplayer rules are in effect.
extern bool multiplayer;

constexpr uint16_t NEXTMAP_INVALID = 32760;
// Map numbers: an index into mapheaderinfo, or one of the codes from NEXTMAP_INVALID up.
constexpr uint16_t NEXTMAP_TITLE = 32766, NEXTMAP_EVALUATION = 32765, NEXTMAP_CREDITS = 32764, NEXTMAP_CEREMONY = 32763,
				   NEXTMAP_VOTING = 32762, NEXTMAP_TUTORIALCHALLENGE = 32761;

extern int16_t gametype;
constexpr int16_t GT_TUTORIAL = 4;
// The race speed in play (0 easy, 1 normal, 2 hard).
extern uint8_t gamespeed;
// The player shown in each split-screen view, and the number of views beyond
// the first (0 on one screen).
extern int32_t displayplayers[4];
extern uint8_t r_splitscreen;

// Gametype rule bits.
// clang-format off
enum gametyperule_t : uint32_t
{
	GTR_CIRCUIT = 1u << 0, GTR_BOTS = 1u << 1, GTR_BUMPERS = 1u << 2, GTR_SPHERES = 1u << 3,
	GTR_CLOSERPLAYERS = 1u << 4, GTR_BATTLESTARTS = 1u << 5, GTR_PAPERITEMS = 1u << 6, GTR_POWERSTONES = 1u << 7,
	GTR_KARMA = 1u << 8, GTR_ITEMARROWS = 1u << 9, GTR_CHECKPOINTS = 1u << 10, GTR_PRISONS = 1u << 11,
	GTR_CATCHER = 1u << 12, GTR_ROLLINGSTART = 1u << 13, GTR_SPECIALSTART = 1u << 14, GTR_BOSS = 1u << 15,
	GTR_POINTLIMIT = 1u << 16, GTR_TIMELIMIT = 1u << 17, GTR_OVERTIME = 1u << 18, GTR_ENCORE = 1u << 19,
	GTR_TEAMS = 1u << 20, GTR_NOTEAMS = 1u << 21, GTR_TEAMSTARTS = 1u << 22, GTR_NOMP = 1u << 23,
	GTR_NOCUPSELECT = 1u << 24, GTR_NOPOSITION = 1u << 25,
};
// clang-format on
// The rules of the current gametype, refreshed by G_SetGametype.
extern uint32_t gametyperules;
// Bits of modeattacking.
constexpr uint8_t ATTACKING_SPB = 4;

// The map the round goes to next when set by the level (an exit sector's
// line), and whether the round end skips its statistics.
extern int32_t nextmapoverride;
extern int32_t skipstats;

// Encore mode in this round and the last.
extern bool encoremode, prevencoremode;

// The round's flags: the stage was failed, the exit fade began, the ending camera
// runs, frantic items are on, a spectator was griefed.
extern bool stagefailed, exitfadestarted, g_endcam, franticitems, spectateGriefed;

// The round's clock is stopped by the level.
extern bool stoppedclock;

// Back to the state a fresh start leaves, for a new session.
void G_ResetGameState();
