// The game data's play-time counters, as other modules read them.
#pragma once

#include <cstdint>

// Total tics played over all runs of the program.
uint32_t G_TotalPlayTime();

// Saved statistics of a character: wins, rounds, then seven play-time totals
// in tics (total, race, battle, prisons, special, custom, tumble).
struct skinrecord_t
{
	uint32_t wins;
	uint32_t rounds;
	uint32_t timeplayed[7];
};

// A character the saved progress has statistics for that no loaded skin is.
struct unloaded_skin_t
{
	char name[17];
	uint32_t namehash; // quickncasehash of name
	skinrecord_t records;
	unloaded_skin_t *next; // allocated with new
};

// Stand-in: the progress file will fill this list when it is read, and the
// cups' best results will refer to its nodes; until then only tests add nodes.
extern unloaded_skin_t *unloadedskins;
// Frees every remembered character: no progress read, as at start-up.
void G_ResetGameData();
