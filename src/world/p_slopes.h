// Slopes: planes that are not level.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct pslope_t;

// A new slope from the plane a*x + b*y + c*z + d = 0.
pslope_t *MakeViaEquationConstants(fixed16_t a, fixed16_t b, fixed16_t c, fixed16_t d);

// Empties the slope list.
void P_InitSlopes();
// Spawns the map's slopes.
void P_SpawnSlopes(bool fromnetsave);
