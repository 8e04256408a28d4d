// The intermission: round standings and the map vote.
#pragma once

#include <cstdint>

// Advances the intermission by one tic.
void Y_Ticker();
// Advances the map vote by one tic.
void Y_VoteTicker();
// Draws the round standings.
void Y_IntermissionDrawer();
// Draws the map vote.
void Y_VoteDrawer();
// The kind of intermission the round ends with; 0 for none.
int32_t Y_DetermineIntermissionType();
// Starts the round standings.
void Y_StartIntermission();
// Plays the intermission music.
void Y_PlayIntermissionMusic();
