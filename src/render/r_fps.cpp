#include "render/r_fps.h"

// Stand-in: the renderer will answer from the "fpscap" setting and the display's
// refresh rate; with nothing rendered yet the cap is the tic rate.
int32_t R_GetFramerateCap()
{
	return 35;
}

// Stand-in: views are not interpolated yet; the real ones remember the
// polyobject's vertices or the plane's height at the last two tics.
void R_CreateInterpolator_Polyobj(thinker_t *, polyobj_t *) {}
void R_CreateInterpolator_SectorPlane(thinker_t *, sector_t *, bool) {}
