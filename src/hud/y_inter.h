// The intermission: round standings and the map vote.
#pragma once

#include <cstdint>

// The kinds of intermission a gametype asks for.
enum intertype_t : int32_t
{
	int_none = 0,
	int_time = 1,
	int_score = 2,
	int_scoreortimeattack = 3,
};

// The standings the intermission and the scoreboard show.
struct standingsdata_t
{
	static constexpr uint32_t kUnset = 0xFFFFFFFF, kNoContest = 0xFFFFFFFE;
	static constexpr int16_t kNoChange = INT16_MIN;
	uint8_t mode;    // 0 the round, 1 and 2 the total rankings
	bool encore;     // the round ran mirrored
	bool fewplayers; // fewer than three ranked
	bool showgotthrough;
	bool showroundnum;
	char header[64];
	uint8_t count;          // ranked entries
	int8_t player[16];      // per position: the slot ranked there
	uint8_t place[16];      // per position: the place shown; ties share one
	uint8_t skin[16];       // per position
	uint16_t color[16];     // per position
	uint32_t value[16];     // per position: time, score or total
	char valuetext[16][22]; // per position
	int16_t pending[16];    // per slot: the part of the total still to count up
	uint8_t flash[16];      // per slot: the row changed this tic
	uint8_t grade[16];      // per slot: the tally's grade, 255 for none
	uint8_t localplayer;    // first ranked slot of this machine's party, 16 for none
};

// The kind of the running intermission; int_none when none runs.
extern int32_t intertype;
// The standings on show.
extern standingsdata_t intermissiondata;

// Advances the intermission by one tic.
void Y_Ticker();
// Advances the map vote by one tic.
void Y_VoteTicker();
// Draws the round standings.
void Y_IntermissionDrawer();
// Draws the standings list moved right by xoffset.
void Y_PlayerStandingsDrawer(standingsdata_t *data, int32_t xoffset);
// Draws the map vote.
void Y_VoteDrawer();
// The kind of intermission the round ends with; 0 for none.
int32_t Y_DetermineIntermissionType();
// Starts the round standings.
void Y_StartIntermission();
// Stops a running intermission without going on to the next map.
void Y_EndIntermission();
// Plays the intermission music.
void Y_PlayIntermissionMusic();
// Puts the intermission back to its start-up state.
void Y_ResetIntermission();
// Tics the intermission has run, and the tics left (32767 while waiting for confirm).
int32_t Y_IntermissionTic();
int32_t Y_IntermissionTimer();
