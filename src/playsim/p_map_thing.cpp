// Contact between objects: what happens when the mover of a position check
// meets another object.
#include "playsim/p_map.h"

// Stand-in: no object blocks another until the contact rules land.
bool PIT_CheckThing(mobj_t *)
{
	return true;
}
