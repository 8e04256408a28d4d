// The shared state of the game rules that the rule settings' handlers keep: the team scramble plan, the automatic
// balance, the audience's timer, and the routines the net-command receivers use with them.
#pragma once

#include <cstdint>

// What the rule handlers reach above the network layer; installed at start-up.
struct rulehooks_t
{
	// The running gametype's point limit and time limit (tics) under the current settings.
	int32_t (*point_limit)();
	uint32_t (*time_limit)();
	// The lap count of a race on the map (0-based) under the current settings.
	uint8_t (*lap_count)(int16_t map);
	// Lays the views out again after their number changed.
	void (*set_view_size)();
};
extern rulehooks_t rulehooks;

// The automatic team balance ("autobalance").
extern uint16_t autobalance;
// The planned team scramble: its mode (0 none), the players in slot order and the team (1 or 2) of each, their count,
// and how many of them the next round start has moved.
extern uint16_t teamscramble;
extern uint8_t scrambleplayers[16];
extern uint8_t scrambleteams[16];
extern uint16_t scrambletotal;
extern uint16_t scramblecount;
// Seconds until the audience's next cheer.
extern uint32_t livestudioaudience_timer;

// Plans the scramble of the mode (1 random, 2 by score) over the playing players: false when fewer than two play. A
// plan moves at least one player when an attempt of six finds one.
bool D_PlanTeamScramble(uint16_t mode);
// The host's team moves of a level tic in a team gametype: every 175 tics the autobalance (with "autobalance" on and
// no scramble), every 5 tics the next move of the planned scramble.
void D_TeamsTic();
// Whether the game state ends through a level exit: a level or the credits, never while a replay plays.
bool G_GamestateUsesExitLevel();
// The lowest and highest race position among the players a view may follow; 16 and 0 when there is none.
void GetViewablePlayerPlaceRange(uint8_t *first, uint8_t *last);
// No scramble planned, no balance, the audience's timer full.
void D_ResetRules();
