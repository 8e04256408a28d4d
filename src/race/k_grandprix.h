// Grand Prix cups and bots.
#pragma once

#include <cstdint>

// Updates the bots of a match race.
void K_UpdateMatchRaceBots();
