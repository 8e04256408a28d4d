// racesim's Grand Prix: a cup played through the game's own start, round ends
// and podium, with slot 0 as the human driven by the bot builder.
#pragma once

#include <cstdint>
#include <string>

namespace yrvo::racesim
{

// Plays the cup named cup (its name as the definitions give it, any case) in
// the started game for at most tics tics, printing each round, the rank, the
// podium and the progress kept; 0 when the podium's results screen ended the
// game, 1 otherwise.
int32_t RunCup(const std::string &cup, int32_t tics);

} // namespace yrvo::racesim
