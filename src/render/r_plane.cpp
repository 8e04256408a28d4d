#include "render/r_plane.h"

#include "core/calltrace.h"

// Stand-in: visplanes do not exist yet.
void R_InitPlanes()
{
	CallTrace_Note("R_InitPlanes");
}
