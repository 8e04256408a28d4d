#include "render/r_fps.h"

// Stand-in: the renderer will answer from the "fpscap" setting and the display's
// refresh rate; with nothing rendered yet the cap is the tic rate.
int32_t R_GetFramerateCap()
{
	return 35;
}
