// Slopes: planes that are not level.
#pragma once

#include "math/m_fixed.h"

struct pslope_t;

// A new slope from the plane a*x + b*y + c*z + d = 0.
pslope_t *MakeViaEquationConstants(fixed16_t a, fixed16_t b, fixed16_t c, fixed16_t d);

struct ffloor_t;
// The height of a 3D floor's top or bottom at (x, y).
fixed16_t P_GetFFloorTopZAt(const ffloor_t *rover, fixed16_t x, fixed16_t y);
fixed16_t P_GetFFloorBottomZAt(const ffloor_t *rover, fixed16_t x, fixed16_t y);
