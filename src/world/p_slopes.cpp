#include "world/p_slopes.h"

#include "core/calltrace.h"

// Stand-in: slopes do not exist yet; the real one makes and registers a slope
// whose normal, direction and height change follow from the equation.
pslope_t *MakeViaEquationConstants(fixed16_t, fixed16_t, fixed16_t, fixed16_t)
{
	return nullptr;
}

// Stand-in: the real one empties the slope list; this one only notes the call.
void P_InitSlopes()
{
	CallTrace_Note("P_InitSlopes");
}

// Stand-in: the real one spawns the map's slopes; this one only notes the call.
void P_SpawnSlopes(bool)
{
	CallTrace_Note("P_SpawnSlopes");
}
