#pragma once
// The level tally: when a player's round ends, a panel over the player's view
// counts the round's time, rings and bonuses up line by line to a grade.

#include <cstdint>

#include "playsim/d_player.h"

// Starts the player's tally of the round; a running tally is not restarted.
void K_InitPlayerTally(player_t *player);
// One tic of the player's tally, with the fast-forward button.
void K_TickPlayerTally(player_t *player);
// Whether the player's end-of-round tally runs.
bool K_PlayerTallyActive(const player_t *player);
// Tics the round end waits before a tally starts.
int32_t K_TallyDelay();
// Draws the tally of the view being drawn (stplyr).
void K_DrawPlayerTally();

// How far the player's tally has come: lap points counted of their most, its
// state (6 to 8: the grade is shown) and the grade, 0 (E) to 4 (A), 255 none.
struct tallyprogress_t
{
	uint8_t laps, totallaps, state, grade;
};
tallyprogress_t K_PlayerTallyProgress(const player_t *player);

// The steps of a tally, for its owner and its tests.
void K_TallyDetermineStatistics(level_tally_t &tally);
void K_TallyDetermineBonuses(level_tally_t &tally);
int32_t K_TallyCalculateGrade(const level_tally_t &tally);
// Counts the current line a step; true once it is complete.
bool K_TallyIncrementLine(level_tally_t &tally);
void K_TallyTick(level_tally_t &tally);
