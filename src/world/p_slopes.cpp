#include "world/p_slopes.h"

#include "core/z_zone.h"

// Stand-in: the real one also derives the plane's normal, direction and
// height change and registers the slope in the level's list; this keeps the
// equation for the level (the map-text writer prints it back).
pslope_t *MakeViaEquationConstants(fixed16_t a, fixed16_t b, fixed16_t c, fixed16_t d)
{
	auto *slope = static_cast<pslope_t *>(Z_Calloc(sizeof(pslope_t), ZT_LEVEL, nullptr));
	slope->equation[0] = a;
	slope->equation[1] = b;
	slope->equation[2] = c;
	slope->equation[3] = d;
	return slope;
}
