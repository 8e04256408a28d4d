// What the damage, death and pickup modules share.
#pragma once

#include "playsim/p_inter.h"

// The game as the hook reports it (all zero without one).
intergame_t P_InterGame();

// Stand-in (audio): placeholders for "invind", "grownd" and "lose"; the built-in sound table fixes their numbers once
// compiled in.
inline constexpr int32_t sfx_invind = 1212, sfx_grownd = 1213, sfx_lose = 1214;
inline constexpr int32_t sfx_itrolf = 970, sfx_slip = 950, sfx_ncitem_sound = 1210;
