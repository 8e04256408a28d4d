// The grand prix: a cup's rounds played in a row, and the rule settings it locks.
#pragma once

#include <cstdint>

// Stand-in: the real record holds the cup, the round, the difficulty and the
// players' standings; only whether a grand prix runs exists so far.
struct grandprixinfo_t
{
	bool gp; // a grand prix runs
};
extern grandprixinfo_t grandprixinfo;
// No Grand Prix in play, as at start-up.
void K_ResetGrandPrix();

// Whether the rule settings may change the round now: never in a grand prix,
// a marathon, an attack mode or the tutorial gametype; otherwise always with
// allowreplays, else only while no replay plays back.
bool K_CanChangeRules(bool allowreplays);

// Updates the bots of a match race.
void K_UpdateMatchRaceBots();
