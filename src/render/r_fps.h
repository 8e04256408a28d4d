// Frame pacing and view interpolation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

// The view being drawn: 0-3 the player views, 4-7 their skybox views.
extern uint8_t viewcontext;
// Selects the view being drawn; a context above 7 is a fatal error.
void R_SetViewContext(uint8_t context);

// The frame-rate cap in frames per second; 0 means uncapped.
int32_t R_GetFramerateCap();
// True when frames between tics are interpolated.
bool R_UsingFrameInterpolation();
// Takes the views' positions at this tic as the base of the interpolation.
void R_UpdateViewInterpolation();

struct thinker_t;
// Stand-in: the real one destroys the level interpolators owned by the thinker;
// level interpolators do not exist yet.
inline void R_DestroyLevelInterpolators(thinker_t *) {}

struct sector_t;
struct side_t;
struct polyobj_t;
struct pslope_t;

// What a level interpolator follows between tics.
enum levelinterpolator_type_e : int32_t
{
	LVLINTERP_SectorPlane,
	LVLINTERP_SectorScroll,
	LVLINTERP_SideScroll,
	LVLINTERP_Polyobj,
	LVLINTERP_DynSlope,
};

// Registers interpolators owned by a thinker, so moving planes, scrolling
// textures, polyobjects and dynamic slopes are drawn smoothly between tics.
void R_CreateInterpolator_SectorPlane(thinker_t *thinker, sector_t *sector, bool ceiling);
void R_CreateInterpolator_SectorScroll(thinker_t *thinker, sector_t *sector, bool ceiling);
void R_CreateInterpolator_SideScroll(thinker_t *thinker, side_t *side);
void R_CreateInterpolator_Polyobj(thinker_t *thinker, polyobj_t *polyobj);
void R_CreateInterpolator_DynSlope(thinker_t *thinker, pslope_t *slope);
// Makes the thinker's interpolators jump to the current state.
void R_ClearLevelInterpolatorState(thinker_t *thinker);

// Stand-in records of the calls above, in order, for tests; the real level
// interpolators keep their old and new states instead.
struct interpolator_record_t
{
	levelinterpolator_type_e type;
	thinker_t *thinker;
	const void *target; // sector, side, polyobject or slope
	bool ceiling;
};
const interpolator_record_t *R_InterpolatorRecords(std::size_t *count);
// The thinkers whose state was cleared, once per call.
const thinker_t *const *R_InterpolatorClearRecords(std::size_t *count);
void R_ClearInterpolatorRecords();

// Empties the level's interpolators.
void R_InitializeLevelInterpolators();
// Empties the object interpolators.
void R_InitMobjInterpolators();
struct mobj_t;
// Starts and ends the interpolation of an object's drawn position.
void R_AddMobjInterpolator(mobj_t *mobj);
void R_RemoveMobjInterpolator(mobj_t *mobj);
// Starts the view interpolation afresh for view - 1 (0: every view).
void R_ResetViewInterpolation(uint8_t view);
// Takes the objects' positions as the interpolation base.
void R_UpdateMobjInterpolators();

// Moves view's interpolated position and angle by a teleport's offsets, so
// the jump is not drawn as motion.
void R_RelativeTeleportViewInterpolation(uint8_t view, fixed16_t dx, fixed16_t dy, fixed16_t dz, binangle_t dangle);

// Moves the level's interpolated things to the fraction of the tic.
void R_ApplyLevelInterpolators(fixed16_t frac);
// Puts the level's interpolated things back at the tic.
void R_RestoreLevelInterpolators();
