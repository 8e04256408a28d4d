/*
 * Smooths motion between game tics by keeping each moving thing's values at the previous and
 * current tic and blending them by a fixed-point fraction, where FRACUNIT is the current tic.
 * Views are blended into the view globals and objects into a separate draw state, so their sources
 * stay untouched. Level things are blended in place: R_ApplyLevelInterpolators overwrites the real
 * heights, offsets, vertices and slopes, and R_RestoreLevelInterpolators has to put the tic's
 * values back before the next update samples them. The level records and the object list live in
 * level memory, so their globals must be dropped along with it.
 */
#include "render/r_fps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "render/r_main.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_polyobj.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/r_defs.h"

// ---------------------------------------------------------------- frame pacing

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

// At exactly the tic rate each frame can show a whole tic, so there is nothing to blend. A
// negative, uncapped setting differs from TICRATE and interpolates. A time scale below 1.0 does
// too, even at the tic rate, since several frames then fall within one tic.
bool R_UsingFrameInterpolation()
{
	const int32_t cap = cv_fpscap.value == 0 ? I_GetRefreshRate() : cv_fpscap.value;
	if (rendermode != render_none && cap != TICRATE)
		return true;
	return I_GetTimeScale() < FRACUNIT;
}

fixed16_t R_InterpolateFixed(fixed16_t from, fixed16_t to)
{
	if (!R_UsingFrameInterpolation())
		return to;
	return FixedWrapAdd(from, FixedMul(rendertimefrac, FixedWrapSub(to, from)));
}

binangle_t R_InterpolateAngle(binangle_t from, binangle_t to)
{
	if (!R_UsingFrameInterpolation())
		return to;
	// The unsigned difference read as signed gives the shorter turn: from 350 to 10 degrees it is
	// +20, not -340, so halfway is 0 degrees rather than 180.
	return from + static_cast<binangle_t>(FixedMul(rendertimefrac, static_cast<fixed16_t>(to - from)));
}

// ---------------------------------------------------------------- views

uint8_t viewcontext = 0;
viewstate_t pview_old[4], pview_new[4], skyview_old[4], skyview_new[4];
viewstate_t *oldview = &pview_old[0];
viewstate_t *newview = &pview_new[0];
int32_t oldview_invalid[4];
// Time of the last R_UpdateViewInterpolation, by which R_ResetViewInterpolation tells whether this
// tic's copy is already done.
static uint32_t last_view_update;

void R_SetViewContext(uint8_t context)
{
	if (context > 7)
		I_Error("viewcontext value is invalid: we should never get here without an assert!!");
	viewcontext = context;
	// The low two bits pick the view and the next one picks the sky set: context 6 is the skybox
	// of view 2.
	const uint8_t view = context & 3;
	oldview = context < 4 ? &pview_old[view] : &skyview_old[view];
	newview = context < 4 ? &pview_new[view] : &skyview_new[view];
}

namespace
{

// For each listed object, interpolated_mobjs[mobj->interpindex] is that object; removal depends on
// this.
mobj_t **interpolated_mobjs;
std::size_t interpolated_mobjs_len, interpolated_mobjs_capacity;

void ForgetMobjInterpolators()
{
	interpolated_mobjs = nullptr; // level memory, freed with the level
	// The capacity must go with the pointer, or the next R_AddMobjInterpolator would see room and
	// write through null.
	interpolated_mobjs_len = interpolated_mobjs_capacity = 0;
}

fixed16_t Blend(fixed16_t frac, fixed16_t from, fixed16_t to)
{
	// From 64.0 to 128.0 at a quarter (16384) this gives 64 + 16 = 80.0. The wrapping add and
	// subtract are for ends so far apart that plain signed arithmetic would overflow.
	return FixedWrapAdd(from, FixedMul(frac, FixedWrapSub(to, from)));
}

binangle_t BlendAngle(fixed16_t frac, binangle_t from, binangle_t to)
{
	return from + static_cast<binangle_t>(FixedMul(frac, static_cast<fixed16_t>(to - from)));
}

// The state to blend from: the old one unless it is distrusted.
const viewstate_t *PreviousView()
{
	// With the new state at both ends every blend returns the new value, so callers need no
	// special case. A skybox context shares its player view's counter.
	return oldview_invalid[viewcontext & 3] > 0 ? newview : oldview;
}

// The horizon row of the current view, for its pitch.
void PlaceHorizon()
{
	const uint8_t view = viewssnum & 3;
	centeryfrac = (viewheight / 2) << FRACBITS;
	// Only the software renderer shows pitch by moving the horizon; otherwise it stays at
	// mid-view. In the lookup below, pitch 0 lands on entry FINEANGLES / 4, the middle of the
	// half-circle table, and a pitch just below 0 wraps to the entry before it.
	if (rendermode == render_soft)
	{
		// The index stays in the table for any pitch; the 32-bit product wraps near the vertical.
		const fixed16_t slope =
			finetangent[((aimingangle >> ANGLETOFINESHIFT) + FINEANGLES / 4) & (FINEANGLES / 2 - 1)];
		const fixed16_t tan = static_cast<fixed16_t>(static_cast<uint32_t>(slope) * 160u);
		// The 160 above is half of a 320-wide view, so the shift is scaled to the real width: a
		// 640-wide view doubles it.
		const fixed16_t widthscale = FixedDiv2(viewwidth << FRACBITS, 320 << FRACBITS);
		centeryfrac = FixedWrapAdd(centeryfrac, FixedMul(FixedDiv(tan, fovtan[view]), widthscale));
	}
	// Rounded away from zero.
	if (centeryfrac > 0x7FFEFFFF)
		centery = 0x7FFF;
	else
	{
		// 100.5 becomes 101 and -100.5 becomes -101. The value is widened first because the lowest
		// 32-bit number has no positive counterpart. The cap above catches values that would round
		// up to 32768.
		const int64_t magnitude = (std::abs(static_cast<int64_t>(centeryfrac)) + FRACUNIT - 1) >> FRACBITS;
		centery = static_cast<int32_t>(centeryfrac < 0 ? -magnitude : magnitude);
	}
	if (rendermode == render_soft)
	{
		// Keep every row's entry inside the table: a steep pitch at a low
		// field of view puts the horizon far outside the view.
		const int32_t base = std::clamp(8 * viewheight - centery, 0, 15 * viewheight);
		// Puts the horizon row on table entry 8 * viewheight. With viewheight 200 and centery 100
		// the base is 1500, so row 100 reads entry 1600. The largest base, 15 * viewheight, leaves
		// exactly one view's height of rows before entry 16 * viewheight.
		yslope = &yslopetab[view][base];
	}
}

} // namespace

void R_InterpolateView(fixed16_t frac)
{
	const viewstate_t *prev = PreviousView();
	// A frame that comes late is held at the current tic rather than carried past it.
	frac = std::clamp(frac, fixed16_t{0}, FRACUNIT);
	viewx = Blend(frac, prev->x, newview->x);
	viewy = Blend(frac, prev->y, newview->y);
	viewz = Blend(frac, prev->z, newview->z);
	viewangle = BlendAngle(frac, prev->angle, newview->angle);
	aimingangle = BlendAngle(frac, prev->aim, newview->aim);
	viewroll = BlendAngle(frac, prev->roll, newview->roll);
	// The fine tables are indexed by the angle's top bits, so these must follow the blend of
	// viewangle.
	viewsin = finesine[viewangle >> ANGLETOFINESHIFT];
	viewcos = finecosine[viewangle >> ANGLETOFINESHIFT];
	viewplayer = newview->player;
	// Looked up from the blended position, which may lie in a different sector from either tic's.
	// With no subsectors loaded there is nothing to search and viewsector is null.
	viewsector = numsubsectors ? R_PointInSubsector(viewx, viewy)->sector : nullptr;
	// The pitch is limited after blending and before PlaceHorizon, which turns it into the horizon
	// row.
	G_FinalClipAimingPitch(&aimingangle, viewplayer, newview->sky);
	PlaceHorizon();
}

void R_InterpolateViewRollAngle(fixed16_t frac)
{
	const viewstate_t *prev = PreviousView();
	viewroll = BlendAngle(frac, prev->roll, newview->roll);
}

// Has to run before the new tic's views are written, or the old and new states would come out
// equal and the motion would be lost.
void R_UpdateViewInterpolation()
{
	std::copy(std::begin(pview_new), std::end(pview_new), pview_old);
	std::copy(std::begin(skyview_new), std::end(skyview_new), skyview_old);
	for (int32_t &count : oldview_invalid)
		if (count > 0)
			count--;
	last_view_update = I_GetTime();
}

// After a jump, the old state is good only once an update has copied a post-jump state into it. If
// this tic's update is still to come, it copies the pre-jump state, so a second one is needed.
void R_ResetViewInterpolation(uint8_t view)
{
	// This tic's copy may already have happened: then one more update is enough.
	const int32_t updates = last_view_update == I_GetTime() ? 1 : 2;
	// Views count from 1 here, so 2 marks entry 1; values above 4 are ignored.
	if (view == 0)
		std::fill(std::begin(oldview_invalid), std::end(oldview_invalid), updates);
	else if (view <= 4)
		oldview_invalid[view - 1] = updates;
}

void R_RelativeTeleportViewInterpolation(uint8_t view, fixed16_t dx, fixed16_t dy, fixed16_t dz, binangle_t dangle)
{
	if (view > 3)
		return;
	// Moving the old state by the jump keeps the motion within the tic. If a view went from x 100
	// to 104 and was then sent 1000 further, old becomes 1100 and new is 1104, so frames still
	// show 4 units of movement. The view counts from 0 here, and its skybox state is left alone.
	viewstate_t &old = pview_old[view];
	old.x = FixedWrapAdd(old.x, dx);
	old.y = FixedWrapAdd(old.y, dy);
	old.z = FixedWrapAdd(old.z, dz);
	old.angle += dangle;
}

void R_ResetFrameInterpolation()
{
	std::fill_n(pview_old, 4, viewstate_t{});
	std::fill_n(pview_new, 4, viewstate_t{});
	std::fill_n(skyview_old, 4, viewstate_t{});
	std::fill_n(skyview_new, 4, viewstate_t{});
	std::fill(std::begin(oldview_invalid), std::end(oldview_invalid), 0);
	last_view_update = 0;
	R_SetViewContext(0);
	// This drops the object list as well as the level records.
	R_ResetLevelInterpolators();
}

// ---------------------------------------------------------------- level interpolators

levelinterp_t *levelinterpolators;
// The first counts records in use, the second records allocated.
std::size_t levelinterpolators_len, levelinterpolators_size;

namespace
{

// A zeroed record at the end of the array, which grows (and may move) here only.
levelinterp_t *CreateInterpolator(levelinterpolator_type_e type, thinker_t *thinker)
{
	if (levelinterpolators_len >= levelinterpolators_size)
	{
		// Room grows 128, 256, 512 and so on, so repeated creation rarely reallocates.
		levelinterpolators_size = levelinterpolators_size ? levelinterpolators_size * 2 : 128;
		levelinterpolators = static_cast<levelinterp_t *>(
			Z_Realloc(levelinterpolators, sizeof(levelinterp_t) * levelinterpolators_size, ZT_LEVEL, nullptr));
	}
	// This pointer holds only until the next creation, which may move the array; creators fill the
	// record at once and do not keep it.
	levelinterp_t *interp = &levelinterpolators[levelinterpolators_len++];
	// The slot may still hold a destroyed record's data or uncleared new memory.
	std::memset(interp, 0, sizeof(*interp));
	interp->type = type;
	interp->thinker = thinker;
	return interp;
}

fixed16_t &PlaneHeight(sector_t *sector, bool ceiling)
{
	// Returning a reference lets the same helper read the height when sampling and write it when
	// blending.
	return ceiling ? sector->ceilingheight : sector->floorheight;
}

fixed16_t &PlaneXOffset(sector_t *sector, bool ceiling)
{
	return ceiling ? sector->ceilingxoffset : sector->floorxoffset;
}

fixed16_t &PlaneYOffset(sector_t *sector, bool ceiling)
{
	return ceiling ? sector->ceilingyoffset : sector->flooryoffset;
}

// The previous values become the old ones; the target's current values the new ones.
void UpdateLevelInterpolatorState(levelinterp_t *interp)
{
	// The targets must hold their true tic values here; sampled while still blended, an in-between
	// value would be recorded as the tic's.
	switch (interp->type)
	{
	case LVLINTERP_SectorPlane:
	{
		auto &p = interp->sectorplane;
		// The order matters: a floor at 8 that has risen to 16 goes from new 8 to old 8, new 16.
		p.oldheight = p.newheight;
		p.newheight = PlaneHeight(p.sector, p.ceiling);
		break;
	}
	case LVLINTERP_SectorScroll:
	{
		auto &p = interp->sectorscroll;
		p.oldxoffs = p.newxoffs;
		p.oldyoffs = p.newyoffs;
		p.newxoffs = PlaneXOffset(p.sector, p.ceiling);
		p.newyoffs = PlaneYOffset(p.sector, p.ceiling);
		break;
	}
	case LVLINTERP_SideScroll:
	{
		auto &p = interp->sidescroll;
		p.oldtextureoffset = p.newtextureoffset;
		p.oldrowoffset = p.newrowoffset;
		p.newtextureoffset = p.side->textureoffset;
		p.newrowoffset = p.side->rowoffset;
		break;
	}
	case LVLINTERP_Polyobj:
	{
		auto &p = interp->polyobj;
		// Each vertex takes two slots, x at i * 2 and y after it. The count was fixed at creation,
		// so the polyobject must keep at least that many vertices.
		std::copy_n(p.newvertices, p.vertices_size * 2, p.oldvertices);
		for (std::size_t i = 0; i < p.vertices_size; i++)
		{
			p.newvertices[i * 2] = p.polyobj->vertices[i]->x;
			p.newvertices[i * 2 + 1] = p.polyobj->vertices[i]->y;
		}
		p.oldcx = p.newcx;
		p.oldcy = p.newcy;
		p.newcx = p.polyobj->centre.x;
		p.newcy = p.polyobj->centre.y;
		break;
	}
	case LVLINTERP_DynSlope:
	{
		auto &p = interp->dynslope;
		p.oldo = p.newo;
		p.oldd = p.newd;
		p.oldzdelta = p.newzdelta;
		p.newo = p.slope->o;
		p.newd = p.slope->d;
		p.newzdelta = p.slope->zdelta;
		break;
	}
	}
}

// Both copies at the target's current values.
void StartInterpolator(levelinterp_t *interp)
{
	// The first call shifts the record's earlier value into old and reads the target; the second
	// shifts that reading into old. For a new record on a floor at 64 that gives 0 and 64, then 64
	// and 64. With one call the floor would be drawn rising from 0.
	UpdateLevelInterpolatorState(interp);
	UpdateLevelInterpolatorState(interp);
}

void ApplySectorPlane(const decltype(levelinterp_t::sectorplane) &p, fixed16_t frac)
{
	PlaneHeight(p.sector, p.ceiling) = Blend(frac, p.oldheight, p.newheight);
	// Raised on every write, even when the height comes out unchanged.
	p.sector->moved = true;
}

// Writes old + frac * (new - old) into the target; frac 1.0 writes the new values.
void ApplyInterpolator(levelinterp_t *interp, fixed16_t frac)
{
	switch (interp->type)
	{
	case LVLINTERP_SectorPlane: ApplySectorPlane(interp->sectorplane, frac); break;
	case LVLINTERP_SectorScroll:
	{
		auto &p = interp->sectorscroll;
		PlaneXOffset(p.sector, p.ceiling) = Blend(frac, p.oldxoffs, p.newxoffs);
		PlaneYOffset(p.sector, p.ceiling) = Blend(frac, p.oldyoffs, p.newyoffs);
		break;
	}
	case LVLINTERP_SideScroll:
	{
		auto &p = interp->sidescroll;
		p.side->textureoffset = Blend(frac, p.oldtextureoffset, p.newtextureoffset);
		p.side->rowoffset = Blend(frac, p.oldrowoffset, p.newrowoffset);
		break;
	}
	case LVLINTERP_Polyobj:
	{
		auto &p = interp->polyobj;
		for (std::size_t i = 0; i < p.vertices_size; i++)
		{
			p.polyobj->vertices[i]->x = Blend(frac, p.oldvertices[i * 2], p.newvertices[i * 2]);
			p.polyobj->vertices[i]->y = Blend(frac, p.oldvertices[i * 2 + 1], p.newvertices[i * 2 + 1]);
		}
		// The centre is blended by the same fraction as the vertices so that the two stay
		// together.
		p.polyobj->centre.x = Blend(frac, p.oldcx, p.newcx);
		p.polyobj->centre.y = Blend(frac, p.oldcy, p.newcy);
		break;
	}
	case LVLINTERP_DynSlope:
	{
		auto &p = interp->dynslope;
		p.slope->o = {Blend(frac, p.oldo.x, p.newo.x), Blend(frac, p.oldo.y, p.newo.y),
			Blend(frac, p.oldo.z, p.newo.z)};
		p.slope->d = {Blend(frac, p.oldd.x, p.newd.x), Blend(frac, p.oldd.y, p.newd.y)};
		p.slope->zdelta = Blend(frac, p.oldzdelta, p.newzdelta);
		break;
	}
	}
}

} // namespace

void R_InitializeLevelInterpolators()
{
	R_ResetLevelInterpolators();
}

void R_ResetLevelInterpolators()
{
	// The records live in level memory and go with it.
	levelinterpolators = nullptr;
	// With both counts at zero, the next creation allocates a new array instead of writing through
	// the null pointer.
	levelinterpolators_len = levelinterpolators_size = 0;
	ForgetMobjInterpolators();
}

void R_CreateInterpolator_SectorPlane(thinker_t *thinker, sector_t *sector, bool ceiling)
{
	levelinterp_t *interp = CreateInterpolator(LVLINTERP_SectorPlane, thinker);
	// The target has to be set before StartInterpolator, which reads the current values through
	// it; the other creators follow the same order.
	interp->sectorplane.sector = sector;
	interp->sectorplane.ceiling = ceiling;
	StartInterpolator(interp);
}

void R_CreateInterpolator_SectorScroll(thinker_t *thinker, sector_t *sector, bool ceiling)
{
	levelinterp_t *interp = CreateInterpolator(LVLINTERP_SectorScroll, thinker);
	interp->sectorscroll.sector = sector;
	interp->sectorscroll.ceiling = ceiling;
	StartInterpolator(interp);
}

void R_CreateInterpolator_SideScroll(thinker_t *thinker, side_t *side)
{
	levelinterp_t *interp = CreateInterpolator(LVLINTERP_SideScroll, thinker);
	interp->sidescroll.side = side;
	StartInterpolator(interp);
}

void R_CreateInterpolator_Polyobj(thinker_t *thinker, polyobj_t *polyobj)
{
	levelinterp_t *interp = CreateInterpolator(LVLINTERP_Polyobj, thinker);
	auto &p = interp->polyobj;
	p.polyobj = polyobj;
	p.vertices_size = polyobj->numvertices;
	// Three vertices need 3 * 2 fixed-point values in each copy. The minimum of one pair keeps the
	// request above zero bytes for a polyobject without vertices.
	const std::size_t bytes = sizeof(fixed16_t) * 2 * std::max<std::size_t>(p.vertices_size, 1);
	p.oldvertices = static_cast<fixed16_t *>(Z_Calloc(bytes, ZT_LEVEL, nullptr));
	p.newvertices = static_cast<fixed16_t *>(Z_Calloc(bytes, ZT_LEVEL, nullptr));
	StartInterpolator(interp);
}

void R_CreateInterpolator_DynSlope(thinker_t *thinker, pslope_t *slope)
{
	levelinterp_t *interp = CreateInterpolator(LVLINTERP_DynSlope, thinker);
	interp->dynslope.slope = slope;
	StartInterpolator(interp);
}

void R_UpdateLevelInterpolators()
{
	for (std::size_t i = 0; i < levelinterpolators_len; i++)
		UpdateLevelInterpolatorState(&levelinterpolators[i]);
}

void R_ClearLevelInterpolatorState(thinker_t *thinker)
{
	// A thinker may own several records, so the scan does not stop at the first. A floor that
	// jumped from 0 to 256 then has 256 at both ends and is drawn there at any fraction.
	for (std::size_t i = 0; i < levelinterpolators_len; i++)
		if (levelinterpolators[i].thinker == thinker)
			StartInterpolator(&levelinterpolators[i]);
}

void R_ApplyLevelInterpolators(fixed16_t frac)
{
	// Read once: the writes into the targets could otherwise alias them.
	levelinterp_t *const interps = levelinterpolators;
	// Blends start from the stored values, not from what the targets hold, so applying again with
	// another fraction does not build up error.
	const std::size_t len = levelinterpolators_len;
	for (std::size_t i = 0; i < len; i++)
	{
		levelinterp_t &interp = interps[i];
		// Moving planes are most of a level's interpolators: theirs is the
		// one kind blended without the dispatch.
		if (interp.type == LVLINTERP_SectorPlane)
			ApplySectorPlane(interp.sectorplane, frac);
		else
			ApplyInterpolator(&interp, frac);
	}
}

// A blend at 1.0 gives the new value exactly, so the moving planes take
// theirs without the product; the other kinds go through the blend.
void R_RestoreLevelInterpolators()
{
	levelinterp_t *const interps = levelinterpolators;
	const std::size_t len = levelinterpolators_len;
	for (std::size_t i = 0; i < len; i++)
	{
		levelinterp_t &interp = interps[i];
		if (interp.type != LVLINTERP_SectorPlane)
		{
			ApplyInterpolator(&interp, FRACUNIT);
			continue;
		}
		const auto &p = interp.sectorplane;
		// This is the height sampled at the last update; a change made to the sector since then is
		// overwritten.
		PlaneHeight(p.sector, p.ceiling) = p.newheight;
		p.sector->moved = true;
	}
}

void R_DestroyLevelInterpolators(thinker_t *thinker)
{
	for (std::size_t i = 0; i < levelinterpolators_len;)
	{
		if (levelinterpolators[i].thinker != thinker)
		{
			i++;
			continue;
		}
		// The last record fills the gap and i stays put, because the moved record may belong to
		// the same thinker. Destroying A's in A, B, A gives A, B, then B alone.
		levelinterpolators[i] = levelinterpolators[--levelinterpolators_len];
	}
}

// ---------------------------------------------------------------- objects

namespace
{
// The current state becomes the previous tic's, the previous the one before.
void CopyMobjState(mobj_t *mobj)
{
	// The older copies must be taken first, or both generations would end up holding the current
	// values.
	mobj->old_x2 = mobj->old_x, mobj->old_y2 = mobj->old_y, mobj->old_z2 = mobj->old_z;
	mobj->old_angle2 = mobj->old_angle, mobj->old_pitch2 = mobj->old_pitch, mobj->old_roll2 = mobj->old_roll;
	mobj->old_x = mobj->x, mobj->old_y = mobj->y, mobj->old_z = mobj->z;
	mobj->old_angle = mobj->angle, mobj->old_pitch = mobj->pitch, mobj->old_roll = mobj->roll;
	mobj->old_scale2 = mobj->old_scale, mobj->old_scale = mobj->scale;
	mobj->old_spritexscale = mobj->spritexscale, mobj->old_spriteyscale = mobj->spriteyscale;
	mobj->old_spritexoffset = mobj->spritexoffset, mobj->old_spriteyoffset = mobj->spriteyoffset;
	// Players are drawn by drawangle rather than the object's angle, so it needs a previous value
	// of its own.
	if (player_t *player = mobj->player)
		player->olddrawangle = player->drawangle;
}

} // namespace

void R_ResetPrecipitationMobjInterpolationState(precipobj_t *precip)
{
	precip->old_x2 = precip->old_x, precip->old_y2 = precip->old_y, precip->old_z2 = precip->old_z;
	precip->old_angle2 = precip->old_angle, precip->old_pitch2 = precip->old_pitch,
	precip->old_roll2 = precip->old_roll;
	precip->old_x = precip->x, precip->old_y = precip->y, precip->old_z = precip->z;
	precip->old_angle = precip->angle, precip->old_pitch = precip->pitch, precip->old_roll = precip->roll;
	precip->old_spritexscale = precip->spritexscale, precip->old_spriteyscale = precip->spriteyscale;
	precip->old_spritexoffset = precip->spritexoffset, precip->old_spriteyoffset = precip->spriteyoffset;
}

void R_InitMobjInterpolators()
{
	ForgetMobjInterpolators();
}

void R_AddMobjInterpolator(mobj_t *mobj)
{
	if (interpolated_mobjs_len >= interpolated_mobjs_capacity)
	{
		interpolated_mobjs_capacity = interpolated_mobjs_capacity ? interpolated_mobjs_capacity * 2 : 256;
		interpolated_mobjs = static_cast<mobj_t **>(
			Z_Realloc(interpolated_mobjs, sizeof(mobj_t *) * interpolated_mobjs_capacity, ZT_LEVEL, nullptr));
	}
	// The object has one index field, so it must not be added again while it is listed.
	mobj->interpindex = static_cast<uint32_t>(interpolated_mobjs_len);
	interpolated_mobjs[interpolated_mobjs_len++] = mobj;
	CopyMobjState(mobj);
	// Until the next update clears this, the object is drawn with its current scale and angle,
	// since values set just after it is added are not motion.
	mobj->resetinterp = true;
}

// The last entry takes the removed one's place; each object knows its entry,
// so a level of many objects removes them without searching.
void R_RemoveMobjInterpolator(mobj_t *mobj)
{
	std::size_t i = mobj->interpindex;
	// An object that is not listed is left alone: its index is either past the end or names a slot
	// holding another object.
	if (i >= interpolated_mobjs_len || interpolated_mobjs[i] != mobj)
		return;
	mobj_t *last = interpolated_mobjs[--interpolated_mobjs_len];
	interpolated_mobjs[i] = last;
	// Removing the first of three moves the third to slot 0 and renumbers it. When the object is
	// itself the last, its index now equals the length, so a second removal does nothing.
	last->interpindex = static_cast<uint32_t>(i);
}

void R_UpdateMobjInterpolators()
{
	// Removed objects are skipped but keep their slots until R_RemoveMobjInterpolator takes them
	// out.
	for (std::size_t i = 0; i < interpolated_mobjs_len; i++)
		if (mobj_t *mobj = interpolated_mobjs[i]; !P_MobjWasRemoved(mobj))
		{
			CopyMobjState(mobj);
			mobj->resetinterp = false;
		}
}

void R_ResetMobjInterpolationState(mobj_t *mobj)
{
	CopyMobjState(mobj);
	// Unlike when an object is added, the flag is cleared, so scale and angle changes made after
	// this call are blended from the values just stored.
	mobj->resetinterp = false;
}

void R_InterpolateMobjState(const mobj_t *mobj, fixed16_t frac, mobjdrawstate_t *out)
{
	const player_t *player = mobj->player;
	// At the full tic the object's own subsector is used, which saves the search below.
	if (frac == FRACUNIT)
	{
		*out = {mobj->x, mobj->y, mobj->z, mobj->subsector, player ? player->drawangle : mobj->angle, mobj->scale,
			mobj->spritexscale, mobj->spriteyscale, mobj->spritexoffset, mobj->spriteyoffset};
		return;
	}
	const bool reset = mobj->resetinterp;
	// Position is blended even for a just-added object: its old position was set to where it was
	// added.
	out->x = Blend(frac, mobj->old_x, mobj->x);
	out->y = Blend(frac, mobj->old_y, mobj->y);
	out->z = Blend(frac, mobj->old_z, mobj->z);
	out->scale = reset ? mobj->scale : Blend(frac, mobj->old_scale, mobj->scale);
	out->spritexscale = reset ? mobj->spritexscale : Blend(frac, mobj->old_spritexscale, mobj->spritexscale);
	out->spriteyscale = reset ? mobj->spriteyscale : Blend(frac, mobj->old_spriteyscale, mobj->spriteyscale);
	// Sprite offsets are taken as they are, whereas precipitation blends them.
	out->spritexoffset = mobj->spritexoffset;
	out->spriteyoffset = mobj->spriteyoffset;
	// Between tics the object can be over a subsector that neither end is in, so this has to
	// follow the blended x and y.
	out->subsector = R_PointInSubsector(out->x, out->y);
	const binangle_t angle = player ? player->drawangle : mobj->angle;
	const binangle_t old = player ? player->olddrawangle : mobj->old_angle;
	// Reading the angles as signed still turns the short way, because the subtraction wraps: 170
	// to 190 degrees differs by 20.
	out->angle = reset
		? angle
		: static_cast<binangle_t>(Blend(frac, static_cast<fixed16_t>(old), static_cast<fixed16_t>(angle)));
}

void R_InterpolatePrecipMobjState(const precipobj_t *precip, fixed16_t frac, mobjdrawstate_t *out)
{
	// Particles have no reset flag, so whoever moves one abruptly has to call
	// R_ResetPrecipitationMobjInterpolationState, or the jump is drawn as motion.
	if (frac == FRACUNIT)
	{
		*out = {precip->x, precip->y, precip->z, precip->subsector, precip->angle, mapobjectscale, precip->spritexscale,
			precip->spriteyscale, precip->spritexoffset, precip->spriteyoffset};
		return;
	}
	out->x = Blend(frac, precip->old_x, precip->x);
	out->y = Blend(frac, precip->old_y, precip->y);
	out->z = Blend(frac, precip->old_z, precip->z);
	out->angle = BlendAngle(frac, precip->old_angle, precip->angle);
	out->scale = mapobjectscale;
	out->spritexscale = Blend(frac, precip->old_spritexscale, precip->spritexscale);
	out->spriteyscale = Blend(frac, precip->old_spriteyscale, precip->spriteyscale);
	out->spritexoffset = Blend(frac, precip->old_spritexoffset, precip->spritexoffset);
	out->spriteyoffset = Blend(frac, precip->old_spriteyoffset, precip->spriteyoffset);
	out->subsector = R_PointInSubsector(out->x, out->y);
}
