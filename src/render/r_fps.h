// Frame pacing and interpolation: views, and the level's moving planes,
// scrollers, polyobjects and slopes, drawn between tics.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/m_vector.h"
#include "math/tables.h"

struct viewstate_t;
struct precipobj_t;

// The view being drawn: 0-3 the player views, 4-7 their skybox views.
extern uint8_t viewcontext;
// Each view's state at the previous and at the current tic, player and skybox.
extern viewstate_t pview_old[4], pview_new[4], skyview_old[4], skyview_new[4];
// The current context's states.
extern viewstate_t *oldview, *newview;
// Per view: updates left before its old state is trusted again.
extern int32_t oldview_invalid[4];
// Selects the view being drawn; a context above 7 is a fatal error.
void R_SetViewContext(uint8_t context);

// The frame-rate cap in frames per second; 0 means uncapped.
int32_t R_GetFramerateCap();
// True when frames between tics are interpolated.
bool R_UsingFrameInterpolation();
// Values blended to the frame's fraction of the tic when interpolating; else to.
// Angles take the short way round.
fixed16_t R_InterpolateFixed(fixed16_t from, fixed16_t to);
binangle_t R_InterpolateAngle(binangle_t from, binangle_t to);

// Sets the view globals from the current context's states, blended by frac.
void R_InterpolateView(fixed16_t frac);
// Sets viewroll from the current context's states, blended by frac.
void R_InterpolateViewRollAngle(fixed16_t frac);
// The views' new states become the old ones.
void R_UpdateViewInterpolation();
// Distrusts the old state of view - 1 (0: every view) until the next one or two updates.
void R_ResetViewInterpolation(uint8_t view);
// Moves view's (0-3) old position and angle by a teleport's offsets, so the
// jump is not drawn as motion.
void R_RelativeTeleportViewInterpolation(uint8_t view, fixed16_t dx, fixed16_t dy, fixed16_t dz, binangle_t dangle);
// The view states, counters and level interpolators as at start-up.
void R_ResetFrameInterpolation();
// A precipitation particle's previous state made its current one.
void R_ResetPrecipitationMobjInterpolationState(precipobj_t *precip);

struct thinker_t;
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

// One followed thing with its values at the previous and the current tic.
struct levelinterp_t
{
	levelinterpolator_type_e type;
	thinker_t *thinker;
	union
	{
		struct
		{
			sector_t *sector;
			bool ceiling;
			fixed16_t oldheight, newheight;
		} sectorplane;
		struct
		{
			sector_t *sector;
			bool ceiling;
			fixed16_t oldxoffs, oldyoffs, newxoffs, newyoffs;
		} sectorscroll;
		struct
		{
			side_t *side;
			fixed16_t oldtextureoffset, oldrowoffset, newtextureoffset, newrowoffset;
		} sidescroll;
		struct
		{
			polyobj_t *polyobj;
			fixed16_t *oldvertices, *newvertices; // x, y pairs
			std::size_t vertices_size;
			fixed16_t oldcx, oldcy, newcx, newcy;
		} polyobj;
		struct
		{
			pslope_t *slope;
			vector3_t oldo, newo;
			vector2_t oldd, newd;
			fixed16_t oldzdelta, newzdelta;
		} dynslope;
	};
};

// The level's interpolators, held side by side in one array (level memory)
// so a frame's pass over them reads memory in order; in creation order until
// one is destroyed.
extern levelinterp_t *levelinterpolators;
extern std::size_t levelinterpolators_len, levelinterpolators_size;

// Registers interpolators owned by a thinker, so moving planes, scrolling
// textures, polyobjects and dynamic slopes are drawn smoothly between tics.
void R_CreateInterpolator_SectorPlane(thinker_t *thinker, sector_t *sector, bool ceiling);
void R_CreateInterpolator_SectorScroll(thinker_t *thinker, sector_t *sector, bool ceiling);
void R_CreateInterpolator_SideScroll(thinker_t *thinker, side_t *side);
void R_CreateInterpolator_Polyobj(thinker_t *thinker, polyobj_t *polyobj);
void R_CreateInterpolator_DynSlope(thinker_t *thinker, pslope_t *slope);
// Makes the thinker's interpolators jump to the current state.
void R_ClearLevelInterpolatorState(thinker_t *thinker);
// Removes the thinker's interpolators.
void R_DestroyLevelInterpolators(thinker_t *thinker);

// Empties the level's interpolators.
void R_InitializeLevelInterpolators();
// Forgets the interpolators when the level memory holding them is freed.
void R_ResetLevelInterpolators();
// The current values become the previous ones and are read afresh (end of a tic).
void R_UpdateLevelInterpolators();
// Moves the level's interpolated things to the fraction of the tic.
void R_ApplyLevelInterpolators(fixed16_t frac);
// Puts the level's interpolated things back at the tic.
void R_RestoreLevelInterpolators();

// Empties the object interpolators.
void R_InitMobjInterpolators();
struct mobj_t;
// Starts and ends the interpolation of an object's drawn position.
void R_AddMobjInterpolator(mobj_t *mobj);
void R_RemoveMobjInterpolator(mobj_t *mobj);
// Takes the objects' positions as the interpolation base (start of a tic).
void R_UpdateMobjInterpolators();
// The same for one object, which is then blended again.
void R_ResetMobjInterpolationState(mobj_t *mobj);

struct subsector_t;
// Where an object is drawn between tics.
struct mobjdrawstate_t
{
	fixed16_t x, y, z;
	subsector_t *subsector;
	binangle_t angle;
	fixed16_t scale, spritexscale, spriteyscale, spritexoffset, spriteyoffset;
};
// The object blended frac of the way from its previous tic to its current one
// (1.0: the current state exactly); a just-added object is drawn where it is.
void R_InterpolateMobjState(const mobj_t *mobj, fixed16_t frac, mobjdrawstate_t *out);
// The same for a weather particle, always at the map's object scale.
void R_InterpolatePrecipMobjState(const precipobj_t *precip, fixed16_t frac, mobjdrawstate_t *out);
