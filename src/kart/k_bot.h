// Computer-driven players: the per-sector steering hints the map gives them.
#pragma once

#include <cstdint>

// Special 2004: every sector of tag args[0] gets the trick setting args[1],
// the flags args[2] and the forced angle of args[3] degrees.
void K_UpdateBotControllers(const int32_t *args);
