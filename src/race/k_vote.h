// The map vote between rounds: each local player steers a catcher over the
// four offered levels and grabs one, the votes drop onto a pile, and the
// server's pick (after a roulette over the pile when the votes differ) names
// the next level.
#pragma once

#include <cstdint>

#include "game/g_input.h"
#include "math/m_fixed.h"
#include "net/d_netcmd_game.h"

// A claw machine over the screen (320 x 200 units, centre positions).
struct y_vote_catcher
{
	fixed16_t x, y;
	fixed16_t destX, destY;
	uint8_t clawFrame; // claw step (a player's catcher) or release countdown (a pile catcher)
	bool small;        // a pile catcher, carrying the small picture
	uint8_t action;    // 0 idle (not drawn)
	int32_t delay;     // tics before the next action step
	uint8_t level;     // the vote carried (0-3), or VOTE_NOT_PICKED
	uint8_t player;    // the slot shown on the carried picture, or VOTE_NOT_PICKED
	int32_t anim;      // the drawer's animation timer
};

struct y_vote_player
{
	y_vote_catcher catcher;
	uint8_t selection; // the level under the selector, 0-3
	uint8_t inputDelay;
	bool timedOut; // its vote was launched by the time-out
};

struct y_vote_pile
{
	fixed16_t x, y;
	fixed16_t destX, destY;
	y_vote_catcher catcher;
};

struct y_vote_data
{
	int32_t timer;          // tics left to choose; -1 when a pick arrives, 0 after
	int32_t tic;            // tics since the start, -1 before the first
	int32_t endtic;         // the tic the vote ends, -1 until decided
	int32_t selectFinalize; // grace after the time ran out, 0 to 140
	int32_t pickFinalize;   // count before the server's pick, 0 to 17
	bool selecting;
	bool loaded; // the vote screen is set up
	uint8_t pickedLevel;
	y_vote_player players[MAXSPLITSCREENPLAYERS];
	y_vote_pile pile[VOTE_SPECIAL + 1];
	// The roulette over the pile.
	uint8_t highlight; // the slot lit
	uint8_t stepDelay;
	uint32_t steps;
	uint32_t stopStep; // 0 until planned
	uint8_t rouletteTic;
	bool repickSent; // the server asked for a new pick (the winner's vote was dropped); cleared when one arrives
};
extern y_vote_data g_vote;
// The slot whose vote won the server's pick; VOTE_NOT_PICKED before it.
extern uint8_t g_pickedVote;

inline constexpr int32_t VOTE_SELECT_FINALIZE = 140, VOTE_PICK_FINALIZE = 17;

// What the vote asks of the sound, music, menus, chat, scripts and screen
// above it; installed by D_InstallHooks. An unset field does nothing.
struct votehooks_t
{
	void (*start_sound)(int32_t sfx); // a sound of no origin
	void (*stop_sound)(int32_t sfx);
	void (*stop_all_sounds)();
	void (*play_tune)(const char *tune);
	bool (*input_blocked)();  // a menu or the chat is open
	void (*script_thinker)(); // the scripts' VoteThinker hooks
	void (*screen_start)();   // the vote screen's own drawing state starts over
};
extern votehooks_t vote_hooks;

// Opens the vote on the levels of g_voteLevels.
void Y_StartVote();
// Advances the vote by one tic.
void Y_VoteTicker();
// Ends the vote: a next map still unset becomes the first offered level.
void Y_EndVote();
// Records slot's vote (0 to 16; a choice outside 0-3 counts as none).
void Y_SetPlayersVote(int32_t slot, int32_t choice);
// Whether slot (0 to 16) may vote.
bool Y_PlayerIDCanVote(int32_t slot);
// The server's pick: slot and level as unsigned bytes; 255 or any value out
// of range ends the vote on the first offered level.
void Y_SetupVoteFinish(int32_t slot, int32_t level);
// Places the pile's votes (their destinations) by how many there are.
void Y_SortPile();
// The vote as at start-up: nothing loaded, no pick.
void Y_ResetVote();
