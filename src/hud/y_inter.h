// The intermission: round standings and the map vote.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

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
	bool revealfinal; // Grand Prix: the rank-restricted last round shows as reachable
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
	int32_t metertics;      // Grand Prix: how far (0-70 tics) the round-queue strip's grade meter fills
};

// What the intermission needs of the menus, the audio and the scripts,
// installed at start-up; an unset field does nothing (no press, no sound).
struct intermission_hooks_t
{
	bool (*confirm_pressed)();           // the first local player's menu confirm, this tic
	bool (*confirm_held)();              // the same held, for the prompt's pressed picture
	void (*start_sound)(int32_t sfx);    // a sound of no origin
	void (*stop_sound)(int32_t sfx);     // stops that sound wherever it plays
	void (*play_tune)(const char *song); // the "intermission" tune set to song, started unless it plays
	void (*song_credit)();               // shows the playing song's credit
	void (*clear_menus)();               // closes every menu
	void (*script_thinker)();            // the scripts' IntermissionThinker hooks
	void (*menu_foreground)();           // the menus' foreground layer
	// The menus' character sprite: its pose (sprite2), rotation and frame, through colormap.
	bool (*character_sprite)(int16_t x, int16_t y, int16_t skin, uint8_t spr2, uint8_t rotation, uint32_t frame,
		int32_t addflags, const uint8_t *colormap);
};
extern intermission_hooks_t intermission_hooks;
// The round end's sounds of no origin, through the hooks.
void Y_StartSound(int32_t sfx);
void Y_StopSound(int32_t sfx);

// The kind of the running intermission; int_none when none runs.
extern int32_t intertype;
// The standings on show.
extern standingsdata_t intermissiondata;

// Advances the intermission by one tic.
void Y_Ticker();
// Draws the round standings.
void Y_IntermissionDrawer();
// Draws the standings list moved right by xoffset.
void Y_PlayerStandingsDrawer(standingsdata_t *data, int32_t xoffset);
// Whether this round end shows an intermission at all.
bool Y_ShouldDoIntermission();
// Sets intertype for the round that just ended and returns it; int_none for none.
int32_t Y_DetermineIntermissionType();
// The header band at (x, y) (fixed point): the text, the got-through banner and
// the round picture (roundnum 1); small is the half-size form of a split view.
void Y_DrawIntermissionHeader(fixed16_t x, fixed16_t y, bool gotthrough, const char *text, int32_t roundnum,
	bool small);
// The confirm prompt sliding in (startslide 7..0), or held and sliding out
// once through passes 18 (startslide below 0).
void Y_DrawIntermissionButton(int32_t startslide, int32_t through, bool widescreen);
// The round queue's strip along the bottom of the screen; animate ties the
// marker's hop and the meter to the intermission's timer.
void Y_RoundQueueDrawer(standingsdata_t *data, int32_t yoffset, bool animate, bool widescreen);
// Starts the round standings.
void Y_StartIntermission();
// Stops a running intermission without going on to the next map.
void Y_EndIntermission();
// Plays the intermission music.
void Y_PlayIntermissionMusic();
// Puts the intermission (and the round-win camera) back to its start-up state.
void Y_ResetIntermission();
// Tics the intermission has run, and the tics left (32767 while waiting for confirm).
int32_t Y_IntermissionTic();
int32_t Y_IntermissionTimer();
// The tic at which the total rankings replace the round's standings; -1 for never.
int32_t Y_IntermissionSortTic();
