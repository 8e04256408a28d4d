// The game data's play-time counters, as other modules read them.
#pragma once

#include <cstdint>

// Total tics played over all runs of the program.
uint32_t G_TotalPlayTime();
