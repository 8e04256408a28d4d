#include "render/r_fps.h"

#include "core/calltrace.h"

// Stand-in: the renderer will answer from the "fpscap" setting and the display's
// refresh rate; with nothing rendered yet the cap is the tic rate.
int32_t R_GetFramerateCap()
{
	return 35;
}

// Stand-in: the real one empties the level's interpolators; this one only notes the call.
void R_InitializeLevelInterpolators()
{
	CallTrace_Note("R_InitializeLevelInterpolators");
}

// Stand-in: the real one empties the object interpolators; this one only notes the call.
void R_InitMobjInterpolators()
{
	CallTrace_Note("R_InitMobjInterpolators");
}

// Stand-in: the real one starts the view interpolation afresh (0: every view); this one only notes the call.
void R_ResetViewInterpolation(uint8_t)
{
	CallTrace_Note("R_ResetViewInterpolation");
}

// Stand-in: the real one takes the objects' positions as the interpolation base; this one only notes the
// call.
void R_UpdateMobjInterpolators()
{
	CallTrace_Note("R_UpdateMobjInterpolators");
}
