// The Grand Prix record: a cup's rounds played in a row. The game flow reads
// and counts it; the cups and the rank (race/) fill it.
#pragma once

#include <cstdint>

enum gpevent_t : uint8_t
{
	GPEVENT_NONE = 0,
	GPEVENT_BONUS = 1,
	GPEVENT_SPECIAL = 2,
};
// What the rank of a Grand Prix counts.
struct gprank_t
{
	uint8_t numPlayers;
	uint32_t continuesUsed; // retries
	uint32_t rings;
	uint32_t winPoints;
	uint32_t laps;
	bool specialWon;
};
// Stand-in (grand prix): what the game tic reads of it exists so far; the real record also holds the cup, the round and
// the players' standings.
struct cupheader_t;
struct grandprixinfo_t
{
	bool gp;          // a grand prix runs
	cupheader_t *cup; // none for a Grand Prix of single maps
	bool encore;
	uint8_t gamespeed;
	bool masterbots;
	bool wonround;
	bool initialize;   // the rank is set up at the next level load
	uint8_t eventmode; // gpevent_t
	gprank_t rank;
};
extern grandprixinfo_t grandprixinfo;
// No Grand Prix in play, as at start-up.
void K_ResetGrandPrix();
