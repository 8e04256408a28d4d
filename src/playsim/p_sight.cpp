#include "playsim/p_sight.h"

#include "core/calltrace.h"

// Stand-in: the real one traces the line of sight through the map's nodes;
// until then every object sees every other.
bool P_CheckSight(mobj_t *, mobj_t *)
{
	CallTrace_Note("P_CheckSight");
	return true;
}
