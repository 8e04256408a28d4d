// Slopes: planes that are not level.
#pragma once

#include "math/m_fixed.h"

// Stand-in: the slope record grows the plane's vectors, height change and
// flags with the slope module; so far only the plane equation it was made from.
struct pslope_t
{
	fixed16_t equation[4]; // a, b, c, d of a*x + b*y + c*z + d = 0; all 0 unless made from an equation
};

// A new slope from the plane a*x + b*y + c*z + d = 0.
pslope_t *MakeViaEquationConstants(fixed16_t a, fixed16_t b, fixed16_t c, fixed16_t d);
