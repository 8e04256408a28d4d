#include "render/r_fps.h"

#include <vector>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "sdl/i_video.h"
#include "sdl/i_system.h"

uint8_t viewcontext = 0;

// Stand-in: the real one also points the previous and current view states at
// the context's; view states do not exist yet.
void R_SetViewContext(uint8_t context)
{
	if (context > 7)
		I_Error("viewcontext value is invalid: we should never get here without an assert!!");
	viewcontext = context;
}

// Without a renderer the tic rate; else the "fpscap" setting, with 0 the
// display's refresh rate and a negative setting 0 (no cap). An unknown
// refresh rate (no display) paces at the tic rate rather than not at all.
int32_t R_GetFramerateCap()
{
	if (rendermode == render_none)
		return TICRATE;
	if (cv_fpscap.value < 0)
		return 0;
	if (cv_fpscap.value > 0)
		return cv_fpscap.value;
	const int32_t refresh = I_GetRefreshRate();
	return refresh > 0 ? refresh : TICRATE;
}

// Stand-in: the real one also asks the "fpscap" setting and the replay's
// timed run; nothing is drawn between tics yet.
bool R_UsingFrameInterpolation()
{
	return false;
}

// Stand-in: the real one takes the views' current positions as the
// interpolation base; this one only notes the call.
void R_UpdateViewInterpolation()
{
	CallTrace_Note("R_UpdateViewInterpolation");
}

namespace
{
std::vector<interpolator_record_t> interpolators;
std::vector<const thinker_t *> clears;

void Record(levelinterpolator_type_e type, thinker_t *thinker, const void *target, bool ceiling)
{
	interpolators.push_back({type, thinker, target, ceiling});
}
} // namespace

// Stand-in: nothing is drawn between tics yet; each registration below is
// recorded, and the real ones keep the followed state of the previous and the
// current tic for the frame interpolation.
void R_CreateInterpolator_SectorPlane(thinker_t *thinker, sector_t *sector, bool ceiling)
{
	Record(LVLINTERP_SectorPlane, thinker, sector, ceiling);
}

void R_CreateInterpolator_SectorScroll(thinker_t *thinker, sector_t *sector, bool ceiling)
{
	Record(LVLINTERP_SectorScroll, thinker, sector, ceiling);
}

void R_CreateInterpolator_SideScroll(thinker_t *thinker, side_t *side)
{
	Record(LVLINTERP_SideScroll, thinker, side, false);
}

void R_CreateInterpolator_Polyobj(thinker_t *thinker, polyobj_t *polyobj)
{
	Record(LVLINTERP_Polyobj, thinker, polyobj, false);
}

void R_CreateInterpolator_DynSlope(thinker_t *thinker, pslope_t *slope)
{
	Record(LVLINTERP_DynSlope, thinker, slope, false);
}

// Stand-in: the real one copies the current state over the previous one, so
// the next frame shows a jump instead of motion; this one records the call.
void R_ClearLevelInterpolatorState(thinker_t *thinker)
{
	clears.push_back(thinker);
}

const interpolator_record_t *R_InterpolatorRecords(std::size_t *count)
{
	*count = interpolators.size();
	return interpolators.data();
}

const thinker_t *const *R_InterpolatorClearRecords(std::size_t *count)
{
	*count = clears.size();
	return clears.data();
}

void R_ClearInterpolatorRecords()
{
	interpolators.clear();
	clears.clear();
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

// Stand-in: objects are not drawn yet; these note the object.
void R_AddMobjInterpolator(mobj_t *mobj)
{
	CallTrace_Note("R_AddMobjInterpolator", "%p", static_cast<void *>(mobj));
}
void R_RemoveMobjInterpolator(mobj_t *mobj)
{
	CallTrace_Note("R_RemoveMobjInterpolator", "%p", static_cast<void *>(mobj));
}

// Stand-in: the real one takes the objects' positions as the interpolation base; this one only notes the
// call.
void R_UpdateMobjInterpolators()
{
	CallTrace_Note("R_UpdateMobjInterpolators");
}

// Stand-in: the real one marks the view's interpolation invalid so the next
// frame draws the new position at once; views are not interpolated yet, so
// this one notes the view.
void R_ResetViewInterpolation(uint8_t view)
{
	CallTrace_Note("R_ResetViewInterpolation", "view %u", view);
}

// Stand-in: the real one shifts the view's old and new states; this one notes the view and the offsets.
void R_RelativeTeleportViewInterpolation(uint8_t view, fixed16_t dx, fixed16_t dy, fixed16_t dz, binangle_t dangle)
{
	CallTrace_Note("R_RelativeTeleportViewInterpolation", "view %u by %d %d %d %u", view, dx, dy, dz, dangle);
}

// Stand-in: the real one moves planes, scrollers and polyobjects between tics; this one only notes the call.
void R_ApplyLevelInterpolators(fixed16_t)
{
	CallTrace_Note("R_ApplyLevelInterpolators");
}

// Stand-in: the real one restores their state at the tic; this one only notes the call.
void R_RestoreLevelInterpolators()
{
	CallTrace_Note("R_RestoreLevelInterpolators");
}
