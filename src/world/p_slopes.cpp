#include "world/p_slopes.h"

// Stand-in: slopes do not exist yet; the real one makes and registers a slope
// whose normal, direction and height change follow from the equation.
pslope_t *MakeViaEquationConstants(fixed16_t, fixed16_t, fixed16_t, fixed16_t)
{
	return nullptr;
}
