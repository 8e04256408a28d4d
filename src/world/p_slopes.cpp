#include "world/p_slopes.h"

#include "world/p_specials.h"

// Stand-in: slopes do not exist yet; the real one makes and registers a slope
// whose normal, direction and height change follow from the equation.
pslope_t *MakeViaEquationConstants(fixed16_t, fixed16_t, fixed16_t, fixed16_t)
{
	return nullptr;
}

// Stand-in: slopes do not exist yet, so the planes are flat; the real ones
// read the 3D floor's top and bottom slopes when they point to a plane.
fixed16_t P_GetFFloorTopZAt(const ffloor_t *rover, fixed16_t, fixed16_t)
{
	return *rover->topheight;
}

fixed16_t P_GetFFloorBottomZAt(const ffloor_t *rover, fixed16_t, fixed16_t)
{
	return *rover->bottomheight;
}
