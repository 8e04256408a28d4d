#include "objects/k_objects.h"

int32_t obj_updaterocks_calls;

// Stand-in: the real one changes the rocks' state for the new lowest lap.
void Obj_UpdateRocks()
{
	obj_updaterocks_calls++;
}
