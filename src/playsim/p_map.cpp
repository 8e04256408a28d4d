// Movement and collision against the map.
#include "playsim/p_map.h"
#include "playsim/p_map_local.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sdl/i_system.h"

#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sweep.h"
#include "playsim/p_user.h"
#include "lua/lua_script.h"
#include "world/p_polyobj.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Working state of the position check, shared by this module. P_CheckPosition resets it, then the
// 3D floors, polyobjects and lines narrow it, and the move functions read the floor, ceiling and
// steps from it. Each new check overwrites it, so results must be used or saved before anything
// else can run one.
trymove_t g_tm;

// The thing set by the last position check has to be released by P_MapEnd before the next start;
// otherwise this stops the game with an error.
void P_MapStart()
{
	if (g_tm.thing)
		I_Error("P_MapStart: g_tm.thing set!");
}

void P_MapEnd()
{
	P_SetTarget2(&g_tm.thing, static_cast<mobj_t *>(nullptr));
}

void P_RestoreTMStruct(const trymove_t &saved)
{
	// The three object pointers go through P_SetTarget2 first, so that it can do its bookkeeping
	// for the old and new objects. The plain assignment afterwards then copies pointers that
	// already match. Objects removed since the save are dropped at the end.
	P_SetTarget2(&g_tm.thing, saved.thing);
	P_SetTarget2(&g_tm.floorthing, saved.floorthing);
	P_SetTarget2(&g_tm.hitthing, saved.hitthing);
	g_tm = saved;
	for (mobj_t **slot : {&g_tm.thing, &g_tm.floorthing, &g_tm.hitthing})
		if (*slot && P_MobjWasRemoved(*slot))
			P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
}

using namespace p_map_local;

namespace
{

// Line indices touched by the last position check, and those gathered over
// all the steps of one try-move. Both only grow.
std::vector<int32_t> spechit;
std::vector<int32_t> spechitint;

} // namespace

void P_ResetMoveChecks()
{
	g_tm = {};
	spechit.clear();
	spechitint.clear();
	p_map_local::ResetCameraMove();
	p_map_local::ResetSlideMove();
	p_map_local::ResetSectorChange();
	p_map_local::ResetThingWalks();
	P_ResetTraces();
}

namespace
{

// The index comes from pointer subtraction, so the line must be an element of the lines array.
void AddSpecHit(const line_t *line)
{
	spechit.push_back(static_cast<int32_t>(line - lines));
}

// Keeps the first occurrence of every line, in order.
void RemoveDuplicateSpecHits()
{
	// Works in place: kept never passes i, so no unread entry is overwritten. The list 7, 3, 7, 5,
	// 3 becomes 7, 3, 5.
	std::size_t kept = 0;
	for (std::size_t i = 0; i < spechitint.size(); i++)
	{
		const int32_t line = spechitint[i];
		if (std::find(spechitint.begin(), spechitint.begin() + kept, line) == spechitint.begin() + kept)
			spechitint[kept++] = line;
	}
	spechitint.resize(kept);
}

// A player riding a vertical loop: its orbit record has a radius.
bool OrbitingLoop(const mobj_t *mo)
{
	return mo->player && mo->player->loopstate.radius != 0;
}

bool IsFlipped(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) != 0;
}

fixed16_t TopOf(const mobj_t *mo)
{
	return FixedWrapAdd(mo->z, mo->height);
}

// The middle of an extent from bottom to top, halved toward zero.
fixed16_t MidOf(fixed16_t bottom, fixed16_t top)
{
	return FixedWrapAdd(bottom, FixedWrapSub(top, bottom) / 2);
}

// Whether a body from z to thingtop lies nearer the lower half of an extent
// around mid (its feet nearer the middle than its head).
bool FeetNearer(fixed16_t z, fixed16_t thingtop, fixed16_t mid)
{
	// Decides whether a slab acts as floor or ceiling. For a slab from 64 to 80 the middle is 72:
	// a body from 60 to 108 has its feet 12 away and its head 36, so the slab is its floor; a body
	// from 0 to 48 has 72 and 24, so it is a ceiling. A tie is false.
	return FixedAbsU(FixedWrapSub(z, mid)) < FixedAbsU(FixedWrapSub(thingtop, mid));
}

// Whether its head is nearer the middle than its feet.
bool HeadNearer(fixed16_t z, fixed16_t thingtop, fixed16_t mid)
{
	return FixedAbsU(FixedWrapSub(thingtop, mid)) < FixedAbsU(FixedWrapSub(z, mid));
}

// Height, 3D floor, slope and texture are replaced together so that they always describe one
// surface; LandOnSurface later pairs the slope and texture with the height. The drop-off height
// and step are left to the caller.
void TakeFloor(fixed16_t z, ffloor_t *rover, pslope_t *slope, int32_t pic)
{
	g_tm.floorz = z;
	g_tm.floorrover = rover;
	g_tm.floorslope = slope;
	g_tm.floorpic = pic;
}

void TakeCeiling(fixed16_t z, ffloor_t *rover, pslope_t *slope, int32_t pic)
{
	g_tm.ceilingz = z;
	g_tm.ceilingrover = rover;
	g_tm.ceilingslope = slope;
	g_tm.ceilingpic = pic;
}

// Goo water lifts an object that sinks slowly into it and holds it at a
// sixth of its type's height under the surface.
void FloatInGoo(mobj_t *thing, ffloor_t *rover, fixed16_t top, fixed16_t bottom)
{
	const fixed16_t h = mobjinfo[thing->type].height;
	const fixed16_t a = FixedMul(h / 6, thing->scale);
	const fixed16_t b = FixedMul(h / 9, thing->scale);
	// An object outside the goo, or moving at b or faster, is left alone. For a type height of 36
	// at scale 1, a is 6 and b is 4, so only speeds below 4 are held.
	if (thing->z >= top || TopOf(thing) <= bottom || FixedAbsU(thing->momz) >= FixedAbsU(b))
		return;
	if (!IsFlipped(thing))
	{
		const fixed16_t surface = FixedWrapSub(top, a);
		if (thing->z > surface && thing->momz < b / 4)
			thing->momz = FixedWrapAdd(thing->momz, b / 4);
		// The test reads the momentum after the push above. An object still sinking or at rest
		// gets the goo as its floor, while one the push has just turned upward keeps rising
		// without it.
		if (thing->z >= surface && thing->momz <= 0 && surface > g_tm.floorz)
			TakeFloor(surface, rover, *rover->t_slope, *rover->toppic);
	}
	else
	{
		const fixed16_t surface = FixedWrapAdd(bottom, a);
		if (TopOf(thing) < surface && thing->momz > -(b / 4))
			thing->momz = FixedWrapSub(thing->momz, b / 4);
		if (TopOf(thing) <= surface && thing->momz >= 0 && surface < g_tm.ceilingz)
			TakeCeiling(surface, rover, *rover->b_slope, *rover->bottompic);
	}
}

bool FFloorSolidFor(const mobj_t *thing, const ffloor_t *rover)
{
	// Quicksand counts as solid here only so that FitFFloors reaches its own quicksand branch.
	if (P_CheckSolidFFloorSurface(thing, rover) || (rover->fofflags & FOF_QUICKSAND))
		return true;
	if (thing->player)
		return (rover->fofflags & FOF_BLOCKPLAYER) != 0;
	return (rover->fofflags & FOF_BLOCKOTHERS) != 0;
}

// Narrows g_tm's floor and ceiling to the 3D floors of the sector.
void FitFFloors(mobj_t *thing, sector_t *sector)
{
	for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS))
			continue;
		const sector_t *control = &sectors[rover->secnum];
		// A 3D floor is shaped by its control sector: that sector's ceiling is the top of the slab
		// and its floor the bottom.
		const fixed16_t top = P_MobjCeilingZ(thing, control, sector, g_tm.x, g_tm.y, nullptr, false, false);
		const fixed16_t bottom = P_MobjFloorZ(thing, control, sector, g_tm.x, g_tm.y, nullptr, true, false);
		const uint32_t goo = FOF_SWIMMABLE | FOF_GOOWATER;
		// Goo is handled here and skips the solidity test. An object without gravity does not
		// float in it and is tested like any other.
		if ((rover->fofflags & goo) == goo && !(thing->flags & MF_NOGRAVITY))
		{
			FloatInGoo(thing, rover, top, bottom);
			continue;
		}
		if (!FFloorSolidFor(thing, rover))
			continue;
		if (rover->fofflags & FOF_QUICKSAND)
		{
			// Quicksand makes the object's own height the floor, so it has footing at whatever
			// depth it has reached. No slope is taken.
			if (thing->z < top && TopOf(thing) > bottom && thing->z > g_tm.floorz)
				TakeFloor(thing->z, rover, nullptr, *rover->toppic);
			continue;
		}
		if (FeetNearer(thing->z, TopOf(thing), MidOf(bottom, top)))
		{
			// FOF_REVERSEPLATFORM never serves as a floor and FOF_PLATFORM never as a ceiling,
			// which lets objects pass through from that side. The drop-off height rises with the
			// floor, so the ground beneath the slab does not count as a drop.
			if (top > g_tm.floorz && !(rover->fofflags & FOF_REVERSEPLATFORM))
			{
				TakeFloor(top, rover, *rover->t_slope, *rover->toppic);
				g_tm.dropoffz = top;
			}
		}
		else if (bottom < g_tm.ceilingz && !(rover->fofflags & FOF_PLATFORM))
		{
			TakeCeiling(bottom, rover, *rover->b_slope, *rover->bottompic);
			g_tm.ceilingdropoffz = bottom;
		}
	}
}

// Narrows g_tm's floor and ceiling to the solid polyobjects whose lines
// surround the tested box.
void FitPolyobjects(const mobj_t *thing, const BlockRange &blocks)
{
	ForEachSolidPolyobject(blocks, [thing](const polyobj_t *po) {
		if (!P_BBoxInsidePolyobj(po, g_tm.bbox))
			return;
		const sector_t *control = Polyobj_ControlSector(po);
		fixed16_t bottom, top;
		PolyobjectExtent(po, &bottom, &top);
		if (FeetNearer(thing->z, TopOf(thing), MidOf(bottom, top)))
		{
			if (top > g_tm.floorz)
			{
				// Polyobject surfaces are flat, so no slope is given. The top shows the control
				// sector's ceiling texture, with -1 when there is no such sector.
				TakeFloor(top, nullptr, nullptr, control ? control->ceilingpic : -1);
				g_tm.dropoffz = top;
			}
		}
		else if (bottom < g_tm.ceilingz)
		{
			TakeCeiling(bottom, nullptr, nullptr, control ? control->floorpic : -1);
			g_tm.ceilingdropoffz = bottom;
		}
	});
}

int32_t CheckThing(mobj_t *thing)
{
	return PIT_CheckThing(thing) ? BMIT_CONTINUE : BMIT_ABORT;
}

bool MovingAwayFromFloor(const mobj_t *mo)
{
	return IsFlipped(mo) ? mo->momz < 0 : mo->momz > 0;
}

bool DestinationHas(fixed16_t x, fixed16_t y, uint32_t flag)
{
	return (R_PointInSubsector(x, y)->sector->specialflags & flag) != 0;
}

bool MayStepDown(mobj_t *thing, fixed16_t destx, fixed16_t desty)
{
	// The point given here is the end of the whole move, not the current try point, so a
	// destination that forbids stepping down does so from the first step onward.
	return !MovingAwayFromFloor(thing) && !P_MobjTouchingSectorSpecialFlag(thing, SSF_NOSTEPDOWN) &&
		!DestinationHas(destx, desty, SSF_NOSTEPDOWN);
}

// One axis of the next try point: at most step toward the destination.
fixed16_t StepToward(fixed16_t from, fixed16_t to, fixed16_t step)
{
	// The distance is taken in 64 bits because two far coordinates can differ by more than 32 bits
	// hold. The last step returns the target itself: from 0 to 40 by 16 gives 16, 32, 40. The
	// loops of the callers end on that exact match.
	const int64_t left = static_cast<int64_t>(to) - from;
	if (left > step)
		return FixedWrapAdd(from, step);
	if (left < -static_cast<int64_t>(step))
		return FixedWrapSub(from, step);
	return to;
}

// The step rules at a try point that fitted: climbs, snaps down to a near
// floor (up to a near ceiling) and refuses drop-offs. False when the object
// may not stand there.
bool ApplySteps(mobj_t *thing, fixed16_t maxstep, fixed16_t destx, fixed16_t desty, bool allowdropoff,
	fixed16_t *stairjank)
{
	if (FixedWrapSub(g_tm.ceilingz, g_tm.floorz) < thing->height)
		return false;
	// Set once the gap is tall enough, before the step rules, so it stays true even if the object
	// is then refused for its height.
	g_tm.floatok = true;
	const bool flipped = IsFlipped(thing);
	const fixed16_t thingtop = TopOf(thing);
	if (maxstep > 0)
	{
		if (thing->z < g_tm.floorz)
		{
			// The step height starts at 0 in each position check, and PIT_CheckLine records it
			// from the line that raised the floor.
			if (g_tm.floorstep > maxstep)
				return false;
			thing->floorz = thing->z = g_tm.floorz;
			thing->floorrover = g_tm.floorrover;
			thing->eflags |= MFE_JUSTSTEPPEDDOWN;
			// Only the surface the object stands on counts for the jolt: the floor when upright,
			// the ceiling when flipped. A later step in the same move overwrites the value.
			if (!flipped)
				*stairjank = g_tm.floorstep;
		}
		else if (thingtop > g_tm.ceilingz)
		{
			if (g_tm.ceilingstep > maxstep)
				return false;
			thing->ceilingz = g_tm.ceilingz;
			thing->z = FixedWrapSub(g_tm.ceilingz, thing->height);
			thing->ceilingrover = g_tm.ceilingrover;
			thing->eflags |= MFE_JUSTSTEPPEDDOWN;
			if (flipped)
				*stairjank = g_tm.ceilingstep;
		}
		else if (MayStepDown(thing, destx, desty))
		{
			const int64_t up = static_cast<int64_t>(g_tm.ceilingz) - thingtop;
			const int64_t down = static_cast<int64_t>(thing->z) - g_tm.floorz;
			// Snapping needs the object to be resting on the surface it leaves. Standing at 32
			// with a new floor at 16 and a limit of 24, it drops by 16 at once; with the floor at
			// -8 the drop is 40 and its height is left alone.
			if (thingtop == thing->ceilingz && up > 0 && up <= maxstep)
			{
				thing->ceilingz = g_tm.ceilingz;
				thing->z = FixedWrapSub(g_tm.ceilingz, thing->height);
				thing->ceilingrover = g_tm.ceilingrover;
				thing->eflags |= MFE_JUSTSTEPPEDDOWN;
				thing->ceilingdrop = 0;
				if (flipped)
					*stairjank = static_cast<fixed16_t>(up);
			}
			else if (thing->z == thing->floorz && down > 0 && down <= maxstep)
			{
				thing->floorz = thing->z = g_tm.floorz;
				thing->floorrover = g_tm.floorrover;
				thing->eflags |= MFE_JUSTSTEPPEDDOWN;
				thing->floordrop = 0;
				if (!flipped)
					*stairjank = static_cast<fixed16_t>(down);
			}
		}
	}
	if (allowdropoff || (thing->flags & MF_FLOAT))
		return true;
	// Measures how far the lowest ground under the box lies below the supporting floor, mirrored
	// for flipped objects. At the rim of a ledge 64 high above ground at 0 the drop is 64, more
	// than a limit of 24, so the step is refused.
	const fixed16_t drop = flipped ? FixedWrapSub(g_tm.ceilingdropoffz, g_tm.ceilingz)
								   : FixedWrapSub(g_tm.floorz, g_tm.dropoffz);
	return drop <= maxstep;
}

// The try-move core: runs the position check at every step of at most the
// object's radius toward (x, y) and applies the step rules there.
bool IncrementMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, fixed16_t *stairjank,
	trymoveresult_t *result)
{
	g_tm.floatok = false;
	spechitint.clear();
	fixed16_t step = thing->radius;
	if (step < mapobjectscale)
		step = mapobjectscale;
	// Steps are kept between 1 and 16 map units: a radius of 48 still checks every 16, so thin
	// walls are not jumped over. The product is formed unsigned, where overflow is defined.
	const fixed16_t maxstepsize = static_cast<fixed16_t>(static_cast<uint32_t>(mapobjectscale) * 16u);
	if (step > maxstepsize)
		step = maxstepsize;
	// An object that clips neither lines nor things goes straight to the target in one check. The
	// loop body runs at least once, so a move of zero length is checked as well.
	const bool jumps = (thing->flags & (MF_NOCLIP | MF_NOCLIPTHING)) == (MF_NOCLIP | MF_NOCLIPTHING);
	fixed16_t jank = 0;
	fixed16_t tryx = thing->x, tryy = thing->y;
	do
	{
		tryx = jumps ? x : StepToward(tryx, x, step);
		tryy = jumps ? y : StepToward(tryy, y, step);
		const bool stepping = !(thing->flags & MF_NOCLIP) && !OrbitingLoop(thing);
		// Stored before the position check because LimitsStep reads it while lines are being
		// tested. When stepping is off, PIT_CheckLine does not call LimitsStep, so the old value
		// does not matter.
		if (stepping)
			g_tm.maxstep = P_GetThingStepUp(thing, tryx, tryy);
		bool fits;
		if (result)
		{
			g_tm.sweep = true;
			fits = P_CheckPosition(thing, tryx, tryy, result);
			// The sweep runs even when the position did not fit, since that is when the caller
			// wants the line that stopped it. It uses the lines P_CheckPosition leaves behind when
			// given a result, and covers the whole move rather than this step.
			if (!P_MobjWasRemoved(thing))
				result->line = P_SweepTestLines(thing->x, thing->y, x, y, thing->radius, result->normal);
		}
		else
			fits = P_CheckPosition(thing, tryx, tryy, nullptr);
		if (P_MobjWasRemoved(thing) || !fits)
			return false;
		// Each position check clears spechit, so its lines are gathered here or lines met at
		// earlier steps would be lost.
		spechitint.insert(spechitint.end(), spechit.begin(), spechit.end());
		if (stepping && !ApplySteps(thing, P_GetThingStepUp(thing, tryx, tryy), x, y, allowdropoff, &jank))
			return false;
	} while (tryx != x || tryy != y);
	if (stairjank)
		*stairjank = jank;
	return true;
}

// Fires the specials of the lines gathered by the move whose side the object
// changed, last gathered first.
void CrossSpecialLines(mobj_t *thing, fixed16_t oldx, fixed16_t oldy)
{
	// Touching a line's box is not enough: the object's centre must have changed sides between the
	// old and new position. A special may remove the object, so that is checked before each line.
	for (std::size_t i = spechitint.size(); i-- > 0 && !P_MobjWasRemoved(thing);)
	{
		line_t *line = &lines[spechitint[i]];
		const int32_t oldside = P_PointOnLineSide(oldx, oldy, line);
		if (P_PointOnLineSide(thing->x, thing->y, line) != oldside)
			P_CrossSpecialLine(line, oldside, thing);
		else if (line->special == 2001 && thing->player)
			thing->player->pflags |= PF_FREEZEWAYPOINTS;
	}
}

// A pushable carries the objects standing on it along with its move.
void CarryRiders(mobj_t *thing)
{
	// The iterator's callback receives only the candidate object, so the pushable is passed
	// through stand and released afterwards. P_TryMove calls this before the pushable's own
	// position changes.
	P_SetTarget2(&stand, thing);
	fixed16_t box[4];
	box[BOXTOP] = box[BOXBOTTOM] = thing->y;
	box[BOXLEFT] = box[BOXRIGHT] = thing->x;
	const BlockRange blocks = BlocksAround(box, kMaxRadius);
	for (int32_t by = blocks.yl; by <= blocks.yh; by++)
		for (int32_t bx = blocks.xl; bx <= blocks.xh; bx++)
			P_BlockThingsIterator(bx, by, PIT_PushableMoved);
	P_SetTarget2(&stand, static_cast<mobj_t *>(nullptr));
}

// Takes the surface the move ends on: its terrain and, unless the object
// rises off it, its slope.
void LandOnSurface(mobj_t *thing, bool wasairborne)
{
	if (thing->flags & MF_NOCLIPHEIGHT)
	{
		thing->standingslope = nullptr;
		thing->terrain = nullptr;
		return;
	}
	const bool flipped = IsFlipped(thing);
	// An object above the surface keeps the slope and terrain it had; only contact replaces them.
	if (flipped ? TopOf(thing) < g_tm.ceilingz : thing->z > g_tm.floorz)
		return;
	pslope_t *slope = flipped ? g_tm.ceilingslope : g_tm.floorslope;
	if (contact_hooks.update_terrain)
		contact_hooks.update_terrain(thing, flipped ? g_tm.ceilingpic : g_tm.floorpic);
	// Landing is handled before the momentum test, which therefore judges the momentum the landing
	// leaves. An object still rising does not attach to the slope.
	if (wasairborne && slope)
		P_HandleSlopeLanding(thing, slope);
	if (flipped ? thing->momz < 0 : thing->momz > 0)
		return;
	// The old angles are saved because P_SetPitchRollFromSlope replaces them and P_PlayerHitFloor
	// is given the values from before.
	const binangle_t oldpitch = thing->pitch, oldroll = thing->roll;
	thing->standingslope = slope;
	P_SetPitchRollFromSlope(thing, slope);
	if (thing->player)
		P_PlayerHitFloor(thing->player, wasairborne, oldpitch, oldroll);
}

// The half-size of the box that meets lines. The steps of a move are at
// least one unit of the map's scale long; a narrower box (a radius below one
// unit, or 0, from an add-on's row) could land wholly behind a wall in one
// step and pass through it, or climb any ledge. Such an object meets lines as
// a box of one unit, which always holds the point it stepped from.
fixed16_t LineBoxRadius(const mobj_t *thing)
{
	return thing->radius < mapobjectscale ? mapobjectscale : thing->radius;
}

} // namespace

void P_JoltOnStairs(mobj_t *thing)
{
	player_t *player = thing->player;
	if (!player || player->spectator)
		return;
	constexpr int32_t kSoundStairJank = 363, kSoundStairJankRepeat = 318;
	// The counter set to 17 below picks the sound: below 16 gives the first one, 16 or more the
	// repeat. The spark appears only when the counter is 0, so closely spaced stairs make a single
	// spark.
	if (contact_hooks.reduced_vfx_sound)
		contact_hooks.reduced_vfx_sound(thing, player->stairjank < 16 ? kSoundStairJank : kSoundStairJankRepeat, 255,
			player);
	if (player->stairjank == 0)
	{
		mobj_t *spark = P_SpawnMobjFromMobj(thing, 0, 0, 0, MT_JANKSPARK);
		spark->fuse = 9;
		spark->cusval = static_cast<int32_t>(
			contact_hooks.stair_jank_flip ? contact_hooks.stair_jank_flip(ANGLE_90) : ANGLE_90);
		P_SetTarget2(&spark->target, thing);
		P_SetTarget2(&spark->owner, thing);
		spark->renderflags |= RF_REDUCEVFX;
	}
	player->stairjank = 17;
}

bool P_CheckPosition(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result)
{
	P_SetTarget2(&g_tm.thing, thing);
	g_tm.flags = thing->flags;
	SetTestBox(x, y, LineBoxRadius(thing));

	sector_t *sector = R_PointInSubsector(x, y)->sector;
	// Everything starts from the sector under the centre point; the later passes only tighten the
	// gap and widen the drop-off range. A value left from an earlier check would act as a wall or
	// floor that is not there.
	g_tm.ceilingline = nullptr;
	g_tm.blocked = false;
	g_tm.floorz = g_tm.dropoffz = P_MobjFloorZ(thing, sector, nullptr, x, y, nullptr, false, false);
	g_tm.ceilingz = g_tm.ceilingdropoffz = P_MobjCeilingZ(thing, sector, nullptr, x, y, nullptr, true, false);
	g_tm.floorrover = g_tm.ceilingrover = nullptr;
	g_tm.floorslope = sector->f_slope;
	g_tm.ceilingslope = sector->c_slope;
	g_tm.floorpic = sector->floorpic;
	g_tm.ceilingpic = sector->ceilingpic;
	g_tm.floorstep = g_tm.ceilingstep = 0;

	if (TopOf(thing) < thing->ceilingz)
		thing->ceilingdrop = 0;
	if (thing->z > thing->floorz)
		thing->floordrop = 0;

	FitFFloors(thing, sector);
	// Earlier test lines are cleared so that a sweep sees only those of this position.
	P_ClearTestLines();
	const BlockRange blocks = BlocksAround(g_tm.bbox, kMaxRadius);
	FitPolyobjects(thing, blocks);

	P_SetTarget2(&g_tm.floorthing, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&g_tm.hitthing, static_cast<mobj_t *>(nullptr));
	// Starts a new marking pass, so that lines and polyobjects marked as visited by an earlier
	// walk are considered again. It is raised once more before the line walk for the same reason.
	validcount++;
	spechit.clear();

	bool fits = true;
	if (!(thing->flags & MF_NOCLIPTHING) && !P_MobjIsReappearing(thing))
		for (int32_t bx = blocks.xl; bx <= blocks.xh; bx++)
			for (int32_t by = blocks.yl; by <= blocks.yh; by++)
			{
				// A blocking object is noted but the walk goes on through the other blocks, and
				// the lines are still tested, so floor, ceiling and line data are filled in even
				// for a refused position.
				if (!P_BlockThingsIterator(bx, by, CheckThing))
					fits = false;
				if (P_MobjWasRemoved(thing))
				{
					// Every exit resets sweep, or the next check without a result would record
					// test lines too.
					g_tm.sweep = false;
					return false;
				}
			}

	// With MF_NOCLIP the answer depends only on the object still existing: a refusal from the
	// thing walk is ignored and no lines are gathered.
	if (thing->flags & MF_NOCLIP)
	{
		g_tm.sweep = false;
		return !P_MobjWasRemoved(thing);
	}

	validcount++;
	for (int32_t bx = blocks.xl; bx <= blocks.xh; bx++)
		for (int32_t by = blocks.yl; by <= blocks.yh; by++)
			P_BlockLinesIterator(bx, by, PIT_CheckLine);

	// With a result, the test lines are kept for P_SweepTestLines in the caller, which then fills
	// in the line. Without one they are dropped here.
	if (result)
	{
		result->line = nullptr;
		result->mo = g_tm.hitthing;
	}
	else
		P_ClearTestLines();
	g_tm.sweep = false;
	return fits && !g_tm.blocked;
}

// Checks the path first, then commits: the object is unlinked, takes the heights found, settles on
// the surface, moves and is linked again. Specials and checkpoints fire last, at the new position,
// because they compare it with the old one.
bool P_TryMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result)
{
	// Taken before the path check, which can already change the object's height and floor through
	// ApplySteps.
	const fixed16_t oldx = thing->x, oldy = thing->y;
	const bool startingonground = P_IsObjectOnGround(thing);
	const pslope_t *oldslope = thing->standingslope;
	sector_t *oldsector = thing->subsector->sector;
	fixed16_t stairjank = 0;
	if (!IncrementMove(thing, x, y, allowdropoff, &stairjank, result))
	{
		if (result)
			result->success = false;
		return false;
	}

	if (thing->flags & MF_PUSHABLE)
		CarryRiders(thing);
	if (P_MobjWasRemoved(thing))
	{
		if (result)
			result->success = false;
		return false;
	}

	P_UnsetThingPosition(thing);
	thing->floorz = g_tm.floorz;
	thing->ceilingz = g_tm.ceilingz;
	thing->floorrover = g_tm.floorrover;
	thing->ceilingrover = g_tm.ceilingrover;
	LandOnSurface(thing, !startingonground);
	if (thing->player && contact_hooks.riding_floating_top && contact_hooks.riding_floating_top(thing->player))
		stairjank = 0;
	// Slopes produce small height changes of their own, so a move that starts or ends on one gives
	// no jolt.
	if (stairjank && !oldslope && !thing->standingslope)
		P_JoltOnStairs(thing);
	thing->x = x;
	thing->y = y;
	// Set for every successful move, also for an object in the air.
	thing->eflags |= MFE_ONGROUND;
	P_SetThingPosition(thing);
	P_CheckSectorTransitionalEffects(thing, oldsector, startingonground);

	// A line near several steps is gathered several times and must fire its special only once.
	RemoveDuplicateSpecHits();
	if (!(thing->flags & MF_NOCLIP) && !P_MobjWasRemoved(thing))
	{
		CrossSpecialLines(thing, oldx, oldy);
		if (thing->player && !P_MobjWasRemoved(thing))
			contact_hooks.cross_checkpoints(thing->player, oldx, oldy);
	}
	if (result)
		result->success = true;
	return true;
}

bool P_CheckMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result)
{
	// The path is tried with a temporary object, so the steps and heights are applied to it and
	// not to the thing. Only radius and height are copied here; the flags come from the spawned
	// object.
	mobj_t *ray = P_SpawnMobjFromMobj(thing, 0, 0, 0, MT_RAY);
	ray->radius = thing->radius;
	ray->height = thing->height;
	const bool fits = IncrementMove(ray, x, y, allowdropoff, nullptr, result);
	if (!P_MobjWasRemoved(ray))
		P_RemoveMobj(ray);
	return fits;
}

bool P_SceneryTryMove(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result)
{
	const fixed16_t step = 64 * FRACUNIT;
	fixed16_t tryx = thing->x, tryy = thing->y;
	do
	{
		tryx = StepToward(tryx, x, step);
		tryy = StepToward(tryy, y, step);
		if (!P_CheckPosition(thing, tryx, tryy, result))
			return false;
		// In a do-while loop this goes to the condition below, so an object without clipping still
		// advances and ends at the target.
		if (thing->flags & MF_NOCLIP)
			continue;
		// Scenery never changes height here. The gap must hold it, the ceiling must clear its head
		// at its present z, and the floor may lie at most 24 scaled units above that z. Line
		// specials are not fired either.
		if (FixedWrapSub(g_tm.ceilingz, g_tm.floorz) < thing->height ||
			FixedWrapSub(g_tm.ceilingz, thing->z) < thing->height ||
			FixedWrapSub(g_tm.floorz, thing->z) > 24 * mapobjectscale)
			return false;
	} while (tryx != x || tryy != y);
	P_UnsetThingPosition(thing);
	thing->floorz = g_tm.floorz;
	thing->ceilingz = g_tm.ceilingz;
	thing->floorrover = g_tm.floorrover;
	thing->ceilingrover = g_tm.ceilingrover;
	thing->x = x;
	thing->y = y;
	thing->eflags |= MFE_ONGROUND;
	P_SetThingPosition(thing);
	return true;
}

void P_TeleportMove(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z)
{
	if (!thing->subsector)
	{
		// Never linked into a level: there is nothing to place it against.
		thing->x = x;
		thing->y = y;
		thing->z = z;
		return;
	}
	const bool wasgrounded = P_IsObjectOnGround(thing);
	sector_t *oldsector = thing->subsector->sector;
	spechit.clear();
	P_UnsetThingPosition(thing);
	// The sector list is freed between unlinking and relinking, so the new place starts without
	// entries of the old one.
	sector_list = P_DelSeclist(sector_list);
	thing->x = x;
	thing->y = y;
	thing->z = z;
	P_SetThingPosition(thing);
	// The answer is ignored: the object stays where it was put even if it does not fit. The call
	// is made for the floor and ceiling values it leaves in g_tm, and it may remove the object.
	P_CheckPosition(thing, x, y, nullptr);
	if (P_MobjWasRemoved(thing))
		return;
	thing->floorz = g_tm.floorz;
	thing->ceilingz = g_tm.ceilingz;
	thing->floorrover = g_tm.floorrover;
	thing->ceilingrover = g_tm.ceilingrover;
	P_CheckSectorTransitionalEffects(thing, oldsector, wasgrounded);
}

fixed16_t P_BaseStepUp()
{
	return 24 * mapobjectscale;
}

fixed16_t P_GetThingStepUp(const mobj_t *mobj, fixed16_t destx, fixed16_t desty)
{
	mobj_t *thing = const_cast<mobj_t *>(mobj); // the touching-sector query only reads
	fixed16_t step = P_BaseStepUp();
	if (thing->waterskip ||
		(thing->floorrover && (thing->floorrover->fofflags & FOF_SWIMMABLE) && P_IsObjectOnGround(thing)))
		step *= 2;
	// Doubling wins when a doubling and a forbidding sector are both involved. It also adds to the
	// doubling above: at scale 1 the base of 24 becomes 48 on water and 96 with both.
	if (P_MobjTouchingSectorSpecialFlag(thing, SSF_DOUBLESTEPUP) || DestinationHas(destx, desty, SSF_DOUBLESTEPUP))
		return 2 * step;
	if (P_MobjTouchingSectorSpecialFlag(thing, SSF_NOSTEPUP) || DestinationHas(destx, desty, SSF_NOSTEPUP))
		return 0;
	return step;
}

namespace
{

bool PTR_GetSpecialLines(intercept_t *in)
{
	const line_t *line = in->d.line;
	// One-sided lines cannot be crossed and are left out. Returning true keeps the trace going
	// past each line.
	if (line->backsector && (line->activation & (SPAC_CROSS | SPAC_CROSSMONSTER | SPAC_CROSSMISSILE)) &&
		P_CanActivateSpecial(line->special))
		AddSpecHit(line);
	return true;
}

} // namespace

void P_HitSpecialLines(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t momx, fixed16_t momy)
{
	spechit.clear();
	spechitint.clear();
	const fixed16_t r = thing->radius;
	// Traces start at the leading corner of the box and the two beside it; the corner trailing on
	// both axes is skipped. At (0, 0) with radius 16, moving right and up, they are (16, 16),
	// (-16, 16) and (16, -16). A momentum of 0 is treated like a negative one.
	const fixed16_t leadx = momx > 0 ? FixedWrapAdd(x, r) : FixedWrapSub(x, r);
	const fixed16_t trailx = momx > 0 ? FixedWrapSub(x, r) : FixedWrapAdd(x, r);
	const fixed16_t leady = momy > 0 ? FixedWrapAdd(y, r) : FixedWrapSub(y, r);
	const fixed16_t traily = momy > 0 ? FixedWrapSub(y, r) : FixedWrapAdd(y, r);
	const auto trace = [&](fixed16_t fromx, fixed16_t fromy) {
		P_PathTraverse(fromx, fromy, FixedWrapAdd(fromx, momx), FixedWrapAdd(fromy, momy), PT_ADDLINES,
			PTR_GetSpecialLines);
	};
	trace(leadx, leady);
	trace(trailx, leady);
	trace(leadx, traily);
	spechitint.insert(spechitint.end(), spechit.begin(), spechit.end());
	RemoveDuplicateSpecHits();
	const fixed16_t newx = FixedWrapAdd(x, momx), newy = FixedWrapAdd(y, momy);
	for (std::size_t i = spechitint.size(); i-- > 0 && !P_MobjWasRemoved(thing);)
	{
		line_t *line = &lines[spechitint[i]];
		const int32_t oldside = P_PointOnLineSide(x, y, line);
		// The corners only find candidates. A line fires when the centre changes sides, so one
		// brushed by a corner alone does nothing.
		if (P_PointOnLineSide(newx, newy, line) != oldside)
			P_CrossSpecialLine(line, oldside, thing);
	}
}

// Each kind of object stops at the first rule that fits it: a missile is never blocked by line
// flags, a player is judged only by the two player flags and a spectator by neither. One-sided
// lines are handled by PIT_CheckLine before this is asked.
bool P_IsLineBlocking(const line_t *line, const mobj_t *thing)
{
	if (thing->flags & MF_MISSILE)
		return false;
	if (thing->player)
		return !thing->player->spectator && (line->flags & (ML_IMPASSABLE | ML_BLOCKPLAYERS));
	if (line->flags & ML_IMPASSABLE)
		return true;
	return (thing->flags & (MF_ENEMY | MF_BOSS)) && (line->flags & ML_BLOCKMONSTERS);
}

namespace
{

// Answers of the scripts' line-collide hooks.
constexpr uint8_t kHookBlocks = 1, kHookIgnores = 2;

int32_t BlockingLine(line_t *line)
{
	if (g_tm.sweep)
		P_TestLine(line);
	// The block is reported through g_tm rather than by ending the walk, so the remaining lines
	// still narrow the heights and can join the sweep.
	g_tm.blocked = true;
	return BMIT_CONTINUE;
}

// A paper object collides as the segment along its facing.
bool PaperMissesLine(const mobj_t *thing, const line_t *line)
{
	const uint32_t fine = thing->angle >> ANGLETOFINESHIFT;
	const fixed16_t hx = FixedMul(thing->radius, finecosine[fine]);
	const fixed16_t hy = FixedMul(thing->radius, finesine[fine]);
	// Both ends on the same side mean the segment does not cross the line. With radius 16 and
	// angle 0 the ends lie 16 to the left and right of the tested point.
	return P_PointOnLineSide(FixedWrapSub(g_tm.x, hx), FixedWrapSub(g_tm.y, hy), line) ==
		P_PointOnLineSide(FixedWrapAdd(g_tm.x, hx), FixedWrapAdd(g_tm.y, hy), line);
}

// Whether a line the object may cross limits its step, so the swept test should see it.
bool LimitsStep(const mobj_t *thing, const lineopening_t &open)
{
	if (open.range < thing->height)
		return true;
	// A limit of 0 means ApplySteps does not climb at all, so only the height of the gap matters
	// then.
	if (g_tm.maxstep <= 0)
		return false;
	if (thing->z < open.bottom)
		return open.bottomstep > g_tm.maxstep;
	return TopOf(thing) > open.top && open.topstep > g_tm.maxstep;
}

bool IsSpecialCandidate(const line_t *line, const mobj_t *thing)
{
	if ((line->activation & (SPAC_CROSS | SPAC_CROSSMONSTER | SPAC_CROSSMISSILE)) &&
		P_CanActivateSpecial(line->special))
		return true;
	if (!P_IsLineTripWire(line))
		return false;
	fixed16_t top, bottom;
	// A trip wire counts only where the body overlaps its middle texture in height, so passing
	// above or below it does not trigger it.
	return P_GetMidtextureTopBottom(line, g_tm.x, g_tm.y, &top, &bottom) && thing->z <= top && TopOf(thing) >= bottom;
}

} // namespace

int32_t PIT_CheckLine(line_t *line)
{
	mobj_t *thing = g_tm.thing;
	if (line->polyobj && !(line->polyobj->flags & (POF_CLIPLINES | POF_CLIPPLANES)))
		return BMIT_CONTINUE;
	// The cheap box comparison comes first; -1 from the second test means the line really cuts
	// through the box.
	if (!BoxesOverlap(g_tm.bbox, line->bbox) || P_BoxOnLineSide(g_tm.bbox, line) != -1)
		return BMIT_CONTINUE;
	if ((thing->flags & MF_PAPERCOLLISION) && PaperMissesLine(thing, line))
		return BMIT_CONTINUE;
	switch (LUA_HookMobjLineCollide(thing, line))
	{
	case kHookBlocks: return P_MobjWasRemoved(thing) ? BMIT_CONTINUE : BlockingLine(line);
	case kHookIgnores: return BMIT_CONTINUE;
	default:
		if (P_MobjWasRemoved(thing))
			return BMIT_CONTINUE;
	}
	if (!line->backsector)
	{
		// Tests where the object is now, not the point being tried. An object already behind a
		// one-sided wall is not blocked by it, so it can come back out.
		if (P_PointOnLineSide(thing->x, thing->y, line))
			return BMIT_CONTINUE;
		return BlockingLine(line);
	}
	if (P_IsLineBlocking(line, thing))
		return BlockingLine(line);

	lineopening_t open{};
	P_LineOpening(line, thing, &open);
	if (g_tm.sweep && !(thing->flags & MF_NOCLIP) && !OrbitingLoop(thing) && LimitsStep(thing, open))
		P_TestLine(line);
	// Heights only ever tighten: a line takes over the ceiling or floor when its opening is
	// narrower than what was found so far, and its step height comes along for ApplySteps.
	if (open.top < g_tm.ceilingz)
	{
		TakeCeiling(open.top, open.toprover, open.topslope, open.toppic);
		g_tm.ceilingline = line;
		g_tm.ceilingstep = open.topstep;
		if (TopOf(thing) == thing->ceilingz)
			thing->ceilingdrop = open.topdrop;
	}
	if (open.bottom > g_tm.floorz)
	{
		TakeFloor(open.bottom, open.bottomrover, open.bottomslope, open.bottompic);
		g_tm.floorstep = open.bottomstep;
		if (thing->z == thing->floorz)
			thing->floordrop = open.bottomdrop;
	}
	// These follow the extremes across all crossed lines, even those that did not set the floor or
	// ceiling. ApplySteps needs that contrast to recognise a ledge.
	g_tm.ceilingdropoffz = std::max(g_tm.ceilingdropoffz, open.highceiling);
	g_tm.dropoffz = std::min(g_tm.dropoffz, open.lowfloor);
	if (IsSpecialCandidate(line, thing))
		AddSpecHit(line);
	return BMIT_CONTINUE;
}

fixed16_t P_VeryTopOfFOF(const ffloor_t *rover)
{
	// For a sloped surface this is its highest point anywhere, not the height at some position;
	// the counterpart below takes the lowest point in the same way.
	return *rover->t_slope ? (*rover->t_slope)->maxz : *rover->topheight;
}

fixed16_t P_VeryBottomOfFOF(const ffloor_t *rover)
{
	return *rover->b_slope ? (*rover->b_slope)->minz : *rover->bottomheight;
}

namespace
{

// The 3D floors a body standing at a point meets: solid or quicksand, not water.
bool BlocksBodies(const ffloor_t *rover)
{
	return (rover->fofflags & FOF_EXISTS) && (rover->fofflags & (FOF_BLOCKPLAYER | FOF_BLOCKOTHERS | FOF_QUICKSAND)) &&
		!(rover->fofflags & FOF_SWIMMABLE);
}

// The floor (ceiling) at (x, y) that a body of that height at z meets.
fixed16_t PlaneAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height, bool ceiling)
{
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	fixed16_t plane = ceiling ? P_GetSectorCeilingZAt(sector, x, y) : P_GetSectorFloorZAt(sector, x, y);
	const fixed16_t top = FixedWrapAdd(z, height);
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!BlocksBodies(rover))
			continue;
		const fixed16_t roverTop = P_GetFFloorTopZAt(rover, x, y);
		const fixed16_t roverBottom = P_GetFFloorBottomZAt(rover, x, y);
		if (rover->fofflags & FOF_QUICKSAND)
		{
			// Quicksand around the body moves the plane to the body's own z, matching the way
			// FitFFloors treats it.
			if (z < roverTop && roverBottom < top && (ceiling ? z < plane : z > plane))
				plane = z;
		}
		else if (!ceiling && roverTop > plane && FeetNearer(z, top, MidOf(roverBottom, roverTop)))
			plane = roverTop;
		else if (ceiling && roverBottom < plane && HeadNearer(z, top, MidOf(roverBottom, roverTop)))
			plane = roverBottom;
	}
	return plane;
}

} // namespace

fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height)
{
	return PlaneAtPos(x, y, z, height, false);
}

fixed16_t P_CeilingzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height)
{
	return PlaneAtPos(x, y, z, height, true);
}
