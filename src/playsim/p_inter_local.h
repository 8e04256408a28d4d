// What the damage, death and pickup modules share.
#pragma once

#include "info/sfx_numbers.h"
#include "playsim/p_inter.h"

// The game as the hook reports it (all zero without one).
intergame_t P_InterGame();
