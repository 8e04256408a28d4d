// racesim's Grand Prix: a cup played through the game's own start, round ends
// and podium, with slot 0 as the human driven by the bot builder. A library
// the tool and the Grand Prix benchmark share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace yrvo::racesim
{

struct CupOptions
{
	std::string cup;    // its name as the definitions give it, any case
	int32_t tics = 0;   // at most this many tics
	bool podium = true; // false: the run ends as the podium level begins, before its scene
	FILE *out = stdout; // where the rounds, the rank and the podium are printed; nullptr prints nothing
};

struct CupResult
{
	int32_t status = 1; // 0 when the run ended as asked (the results screen confirmed, or the podium reached)
	int32_t rounds = 0; // the rounds played to their end
	int32_t tics = 0;   // the tics it ran
};

// Plays the cup in the started game (rendershot::StartGame). Each round prints
// its standings with points, lives, the bots' difficulties and rises and the
// world digest as the round left it; then the rank and its grade, the podium
// places and the progress kept.
CupResult RunCup(const CupOptions &options);

} // namespace yrvo::racesim
