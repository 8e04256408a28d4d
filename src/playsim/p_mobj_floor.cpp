// Floors, ceilings and gravity of objects: the plane heights under an
// object's box, the 3D floors and polyobjects around it, death pits, the pull
// of gravity with its modifiers, sprite tilt, scale and ground queries.
#include <algorithm>
#include <cstdlib>

#include "core/z_zone.h"
#include "math/m_bbox.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// The offset from the centre to the corner of a box of half side radius that
// lies highest on the slope (lowest with lowest set).
void SlopeCorner(const pslope_t *slope, fixed16_t radius, bool lowest, fixed16_t *dx, fixed16_t *dy)
{
	*dx = slope->d.x < 0 ? radius : -radius;
	*dy = slope->d.y < 0 ? radius : -radius;
	// The offsets start out pointing against the slope's direction, which is the low corner when
	// zdelta is positive. With radius 16, both parts of d positive and zdelta positive, (-16, -16)
	// becomes (16, 16) for the highest corner and stays for the lowest.
	if ((slope->zdelta > 0) != lowest)
	{
		*dx = -*dx;
		*dy = -*dy;
	}
}

bool PointInSector(const sector_t *sector, fixed16_t x, fixed16_t y)
{
	return R_PointInSubsector(x, y)->sector == sector;
}

// The bounding boxes are compared first, strictly, so a box that merely touches the line's bounds
// does not cross it. A result of -1 from P_BoxOnLineSide means that the box has corners on both
// sides.
bool BoxCrossesLine(const fixed16_t *box, const line_t *line)
{
	return box[BOXLEFT] < line->bbox[BOXRIGHT] && box[BOXRIGHT] > line->bbox[BOXLEFT] &&
		box[BOXBOTTOM] < line->bbox[BOXTOP] && box[BOXTOP] > line->bbox[BOXBOTTOM] && P_BoxOnLineSide(box, line) == -1;
}

// The extreme of HighestOnLine over the lines of boundsec that the box crosses.
fixed16_t PerfectHeight(fixed16_t radius, fixed16_t x, fixed16_t y, const sector_t *boundsec, const pslope_t *slope,
	bool lowest)
{
	// The order must match the BOXTOP, BOXBOTTOM, BOXLEFT and BOXRIGHT indices that BoxCrossesLine
	// reads.
	const fixed16_t box[4] = {FixedWrapAdd(y, radius), FixedWrapSub(y, radius), FixedWrapSub(x, radius),
		FixedWrapAdd(x, radius)};
	// If the box crosses no line, this start value is returned: INT32_MIN for a highest search and
	// INT32_MAX for a lowest.
	fixed16_t best = lowest ? INT32_MAX : INT32_MIN;
	for (std::size_t i = 0; i < boundsec->linecount; i++)
	{
		const line_t *ld = boundsec->lines[i];
		if (!BoxCrossesLine(box, ld))
			continue;
		const fixed16_t z = HighestOnLine(radius, x, y, ld, slope, lowest);
		best = lowest ? std::min(best, z) : std::max(best, z);
	}
	return best;
}

// One algorithm for floors and ceilings of objects and cameras.
fixed16_t PlaneUnderBox(fixed16_t radius, const pslope_t *slope, fixed16_t plain, const sector_t *sector,
	const sector_t *boundsec, fixed16_t x, fixed16_t y, const line_t *line, bool lowest, bool perfect)
{
	// Without a slope the height is the same everywhere, so neither the box nor the sectors
	// matter.
	if (!slope)
		return plain;
	fixed16_t dx, dy;
	SlopeCorner(slope, radius, lowest, &dx, &dy);
	const fixed16_t cx = FixedWrapAdd(x, dx), cy = FixedWrapAdd(y, dy);
	// boundsec is the sector the object is really in when sector is only the control sector of a
	// 3D floor, as in P_IsObjectOnGroundIn. The corner's height counts only if that corner is
	// inside it.
	if (PointInSector(boundsec ? boundsec : sector, cx, cy))
		return P_GetSlopeZAt(slope, cx, cy);
	// The corner hangs outside the sector, so the extreme lies where the box meets the sector's
	// edge. The perfect search needs boundsec for its lines; without it the given line is used, or
	// else the centre.
	if (perfect && boundsec)
		return PerfectHeight(radius, x, y, boundsec, slope, lowest);
	if (!line)
		return P_GetSlopeZAt(slope, x, y);
	return HighestOnLine(radius, x, y, line, slope, lowest);
}

// Moves (*px, *py) along the line's direction (dx, dy) until its distance from
// c along the first axis is radius; the other axis follows by the line's ratio.
void ClampAlong(fixed16_t *p, fixed16_t *q, fixed16_t c, fixed16_t radius, fixed16_t dp, fixed16_t dq)
{
	// The difference is taken in 64 bits, so coordinates far apart cannot overflow it.
	const int64_t off = static_cast<int64_t>(*p) - c;
	if (off <= radius && off >= -static_cast<int64_t>(radius))
		return;
	const fixed16_t target = static_cast<fixed16_t>(
		off > 0 ? static_cast<int64_t>(c) + radius : static_cast<int64_t>(c) - radius);
	// With p 100, c 0, radius 16, dp 200 and dq 50, the target is 16 and p moves by -84, so q
	// moves by a quarter of that, -21.
	const fixed16_t moved = FixedWrapSub(target, *p);
	*q = FixedWrapAdd(*q, FixedMul(moved, FixedDiv(dq, dp)));
	*p = target;
}

bool BlocksObject(const mobj_t *mo, const ffloor_t *rover)
{
	return (rover->fofflags & (mo->player ? FOF_BLOCKPLAYER : FOF_BLOCKOTHERS)) != 0;
}

fixed16_t Top(const mobj_t *mo)
{
	return FixedWrapAdd(mo->z, mo->height);
}

// Whether the body from z to z + height lies nearer the lower half of the
// extent from bottom to top: strictly nearer, so the exact middle is a ceiling.
bool FloorIsBelow(const mobj_t *mo, fixed16_t bottom, fixed16_t top)
{
	// The 64-bit sum keeps the unlimited extent of a polyobject from overflowing. For an extent
	// from 0 to 64 the middle is 32: a body from 20 to 60 is 12 and 28 away, so the extent is a
	// floor; one from 10 to 50 is 22 and 18 away, so it is a ceiling.
	const fixed16_t mid = static_cast<fixed16_t>(bottom + (static_cast<int64_t>(top) - bottom) / 2);
	const uint32_t dlow = FixedAbsU(FixedWrapSub(mo->z, mid));
	const uint32_t dhigh = FixedAbsU(FixedWrapSub(Top(mo), mid));
	return dlow < dhigh;
}

bool Rising(const mobj_t *mo)
{
	// Movement is measured against the object's own gravity, and standing still counts as rising.
	return mo->momz * P_MobjFlip(mo) >= 0;
}

// A 3D floor's plane around the object: at the corner of its box highest on
// the slope (lowest with lowest set) when that corner lies in sector, else at
// the centre. The top takes the highest corner, the bottom the lowest.
fixed16_t FFloorPlaneUnder(const mobj_t *mo, const ffloor_t *rover, const sector_t *sector, bool bottom)
{
	// The plane's height function is chosen once, so that the corner and the centre are measured
	// on the same plane.
	const auto height = bottom ? P_GetFFloorBottomZAt : P_GetFFloorTopZAt;
	if (const pslope_t *slope = bottom ? *rover->b_slope : *rover->t_slope)
	{
		fixed16_t dx, dy;
		SlopeCorner(slope, mo->radius, bottom, &dx, &dy);
		const fixed16_t cx = FixedWrapAdd(mo->x, dx), cy = FixedWrapAdd(mo->y, dy);
		if (PointInSector(sector, cx, cy))
			return height(rover, cx, cy);
	}
	return height(rover, mo->x, mo->y);
}

bool FFloorSolidFor(mobj_t *mo, const ffloor_t *rover, uint8_t motype)
{
	// A surface that carries the object comes first, so water it can run on is accepted before the
	// swimmable test below would refuse it.
	if (P_CheckSolidFFloorSurface(mo, rover))
		return true;
	if (motype != 0 && (rover->fofflags & FOF_SWIMMABLE))
		return false;
	// Quicksand is let through for players and others alike, because P_AdjustMobjFloorZ_FFloors
	// gives it its own treatment.
	if (rover->fofflags & FOF_QUICKSAND)
		return true;
	if (mo->player)
		return (rover->fofflags & (FOF_BLOCKPLAYER | FOF_MARIO)) != 0;
	return (rover->fofflags & FOF_BLOCKOTHERS) != 0;
}

// Steps 4 to 6 of fitting an object around one extent: a floor below it
// raises floorz, a ceiling above lowers ceilingz, each when flags allow. A
// surface that carries the object (lava, water it runs on) is solid for it.
void FitAround(mobj_t *mo, fixed16_t bottom, fixed16_t top, uint32_t fofflags, bool checkflags, bool surface)
{
	// Without checkflags the extent is solid whatever its flags say, which is how polyobjects come
	// in. A reverse platform is not solid here even if it carries the object.
	const bool solid = !checkflags || (((fofflags & FOF_SOLID) || surface) && !(fofflags & FOF_REVERSEPLATFORM));
	const bool platform = checkflags && (fofflags & FOF_PLATFORM);
	if (FloorIsBelow(mo, bottom, top))
	{
		// Both branches only narrow the gap, so fitting several extents in turn keeps the tightest
		// floor and ceiling. A platform raises the floor only for a body that is rising or still,
		// and a reverse platform lowers the ceiling only for such a body.
		if (top > mo->floorz && solid && (Rising(mo) || !platform))
			mo->floorz = top;
	}
	else if (bottom < mo->ceilingz && !platform && (Rising(mo) || solid))
		mo->ceilingz = bottom;
}

// The incline along angle a of a slope: the thrust of |zangle| toward its
// direction, with the sign of zangle.
fixed16_t InclineAlong(const mobj_t *mo, const pslope_t *slope, binangle_t a)
{
	if (!slope)
		return 0;
	// Read as signed, an angle above the half circle is negative: 0xF0000000 becomes -0x10000000,
	// and its magnitude is 0x10000000, or 22.5 degrees.
	const int32_t zangle = static_cast<int32_t>(slope->zangle);
	const binangle_t dir = zangle < 0 ? static_cast<binangle_t>(0u - slope->xydirection) : slope->xydirection;
	const binangle_t magnitude = zangle < 0 ? static_cast<binangle_t>(0u - slope->zangle) : slope->zangle;
	return P_ReturnThrustX(mo, dir - a, AngleFixed(magnitude));
}

} // namespace

// ------------------------------------------------------------------ floor and ceiling under a box

fixed16_t HighestOnLine(fixed16_t radius, fixed16_t x, fixed16_t y, const line_t *line, const pslope_t *slope,
	bool lowest)
{
	// A plane changes evenly along a line, so its extreme on the stretch within reach of the box
	// is at one of the two ends. The ends are pulled in first along x, then along y, with the
	// other coordinate following the line.
	fixed16_t px[2] = {line->v1->x, line->v2->x}, py[2] = {line->v1->y, line->v2->y};
	for (int i = 0; i < 2; i++)
	{
		ClampAlong(&px[i], &py[i], x, radius, line->dx, line->dy);
		ClampAlong(&py[i], &px[i], y, radius, line->dy, line->dx);
	}
	const fixed16_t z1 = P_GetSlopeZAt(slope, px[0], py[0]), z2 = P_GetSlopeZAt(slope, px[1], py[1]);
	if (lowest)
		return z2 < z1 ? z2 : z1;
	return z2 > z1 ? z2 : z1;
}

// Only the radius of the object is read. The position comes in x and y, so a spot the object has
// not moved to can be asked about as well.
fixed16_t P_MobjFloorZ(const mobj_t *mo, const sector_t *sector, const sector_t *boundsec, fixed16_t x, fixed16_t y,
	const line_t *line, bool lowest, bool perfect)
{
	return PlaneUnderBox(mo->radius, sector->f_slope, sector->floorheight, sector, boundsec, x, y, line, lowest,
		perfect);
}

fixed16_t P_MobjCeilingZ(const mobj_t *mo, const sector_t *sector, const sector_t *boundsec, fixed16_t x, fixed16_t y,
	const line_t *line, bool lowest, bool perfect)
{
	return PlaneUnderBox(mo->radius, sector->c_slope, sector->ceilingheight, sector, boundsec, x, y, line, lowest,
		perfect);
}

fixed16_t P_CameraFloorZ(const camera_t *camera, const sector_t *sector, const sector_t *boundsec, fixed16_t x,
	fixed16_t y, const line_t *line, bool lowest, bool perfect)
{
	return PlaneUnderBox(camera->radius, sector->f_slope, sector->floorheight, sector, boundsec, x, y, line, lowest,
		perfect);
}

fixed16_t P_CameraCeilingZ(const camera_t *camera, const sector_t *sector, const sector_t *boundsec, fixed16_t x,
	fixed16_t y, const line_t *line, bool lowest, bool perfect)
{
	return PlaneUnderBox(camera->radius, sector->c_slope, sector->ceilingheight, sector, boundsec, x, y, line, lowest,
		perfect);
}

// ------------------------------------------------------------------ 3D floors and polyobjects

bool P_InsideANonSolidFFloor(const mobj_t *mobj, const ffloor_t *rover)
{
	// A 3D floor that blocks this kind of object is not one it can be inside of. Touching the top
	// or bottom plane counts as inside, since both comparisons below include equality.
	if (!(rover->fofflags & FOF_EXISTS) || BlocksObject(mobj, rover))
		return false;
	return mobj->z <= P_GetFFloorTopZAt(rover, mobj->x, mobj->y) &&
		Top(mobj) >= P_GetFFloorBottomZAt(rover, mobj->x, mobj->y);
}

bool P_CanRunOnWater(const mobj_t *mobj, const ffloor_t *rover)
{
	player_t *player = mobj->player;
	// Running on water has to start from the ground, so an object in the air is refused, as is a
	// player being carried.
	if (!(rover->fofflags & FOF_SWIMMABLE) || !P_IsObjectOnGround(mobj) || (player && player->carry != 0))
		return false;
	// Without the hook no object runs on water.
	if (!mobj_hooks.water_run || !mobj_hooks.water_run(mobj))
		return false;
	const bool flip = (mobj->eflags & MFE_VERTICALFLIP) != 0;
	const binangle_t a = mobj_hooks.momentum_angle ? mobj_hooks.momentum_angle(mobj, 6 * mobj->scale) : mobj->angle;
	const pslope_t *surface = flip ? *rover->b_slope : *rover->t_slope;
	// Both inclines are taken along the same direction of travel, so the difference is the bend
	// met when passing from the present ground to the water.
	const int64_t diff = static_cast<int64_t>(InclineAlong(mobj, mobj->standingslope, a)) -
		InclineAlong(mobj, surface, a);
	// The inclines are fixed-point degrees and 0xB0000 is 11.0, so a bend of more than 11 degrees
	// either way is refused.
	if (std::llabs(diff) > 0xB0000)
		return false;
	const fixed16_t stepup = P_GetThingStepUp(mobj, mobj->x, mobj->y);
	if (!flip)
	{
		const fixed16_t top = P_GetFFloorTopZAt(rover, mobj->x, mobj->y);
		// The body must fit between the water and the ceiling, or lifting it onto the surface
		// would wedge it.
		if (static_cast<int64_t>(mobj->ceilingz) - top < mobj->height)
			return false;
		// The feet must be at the surface or at most one step above it. With the surface at 100
		// and a step of 24, feet from 100 to 124 pass, while 99 is already in the water.
		if (mobj->z < top || static_cast<int64_t>(mobj->z) - top > stepup)
			return false;
	}
	else
	{
		// For flipped gravity the same tests are mirrored: the underside is the surface, the head
		// takes the place of the feet, and the room is measured down to the floor.
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, mobj->x, mobj->y);
		if (static_cast<int64_t>(bottom) - mobj->floorz < mobj->height)
			return false;
		if (Top(mobj) > bottom || static_cast<int64_t>(bottom) - Top(mobj) > stepup)
			return false;
	}
	const sector_t *own = mobj->subsector ? mobj->subsector->sector : nullptr;
	const pslope_t *real = !own ? nullptr : flip ? own->c_slope : own->f_slope;
	// Within one step of the sector's own sloped ground, the object keeps to that ground instead
	// of the water.
	if (real && real->zangle != 0)
	{
		const fixed16_t ground = P_GetSlopeZAt(real, mobj->x, mobj->y);
		if (std::llabs(static_cast<int64_t>(P_GetMobjFeet(mobj)) - ground) <= stepup)
			return false;
	}
	if (player && mobj_hooks.ebrake && mobj_hooks.ebrake(player))
	{
		// This query has a side effect: a grounded player who brakes, with no fast fall under way,
		// loses PF_NOFASTFALL here.
		if (P_IsObjectOnGround(mobj) && player->fastfall == 0)
			player->pflags &= ~PF_NOFASTFALL;
		return false;
	}
	return true;
}

bool P_CheckSolidFFloorSurface(const mobj_t *mobj, const ffloor_t *rover)
{
	return P_CheckSolidLava(mobj, rover) || P_CanRunOnWater(mobj, rover);
}

// Narrows the floorz and ceilingz already in the object, so the caller must set them from the
// sector's own planes first. A nonzero motype refuses swimmable floors that do not carry the
// object, and 2 also changes how quicksand acts.
void P_AdjustMobjFloorZ_FFloors(mobj_t *mo, const sector_t *sector, uint8_t motype)
{
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !FFloorSolidFor(mo, rover, motype))
			continue;
		const fixed16_t top = FFloorPlaneUnder(mo, rover, sector, false);
		const fixed16_t bottom = FFloorPlaneUnder(mo, rover, sector, true);
		if (rover->fofflags & FOF_QUICKSAND)
		{
			const bool inside = mo->z < top && bottom < Top(mo);
			if (motype == 2 && inside)
			{
				// In this mode an object in the sand stands exactly where it is, even if that
				// lowers floorz.
				mo->floorz = mo->z;
				continue;
			}
			if (motype != 2)
			{
				// In the other modes the sand can only raise the floor to the feet, and it is not
				// fitted as a solid extent. Only motype 2 with the object outside the sand goes on
				// to FitAround.
				if (inside && mo->z > mo->floorz)
					mo->floorz = mo->z;
				continue;
			}
		}
		FitAround(mo, bottom, top, rover->fofflags, true, P_CheckSolidFFloorSurface(mo, rover));
	}
}

void P_AdjustMobjFloorZ_PolyObjs(mobj_t *mo, const subsector_t *subsector)
{
	for (const polyobj_t *po = subsector->polyList; po; po = po->subsecnext)
	{
		if (!(po->flags & POF_SOLID) || !P_MobjInsidePolyobj(po, mo))
			continue;
		// Without clip planes the polyobject has no top or bottom. The middle is then -1, and an
		// object standing at 0 gets a floorz of INT32_MAX, which leaves it no room.
		fixed16_t bottom = INT32_MIN, top = INT32_MAX;
		if ((po->flags & POF_CLIPPLANES) && po->numlines > 0 && po->lines[0]->backsector)
		{
			bottom = po->lines[0]->backsector->floorheight;
			top = po->lines[0]->backsector->ceilingheight;
		}
		FitAround(mo, bottom, top, 0, false, false);
	}
}

bool P_CheckDeathPitCollide(const mobj_t *mo)
{
	if (!mo->subsector || (mo->player && (mo->player->pflags & PF_GODMODE)))
		return false;
	const sector_t *sector = mo->subsector->sector;
	if (sector->damagetype != SD_DEATHPIT)
		return false;
	const bool flipped = (mo->eflags & MFE_VERTICALFLIP) != 0;
	const bool headbump = (sector->specialflags & MSF_TRIGGERSPECIAL_HEADBUMP) != 0;
	// Unflipped objects answer to the floor and flipped ones to the ceiling, unless the headbump
	// flag lifts that condition. The highest floor point and the lowest ceiling point under the
	// box are used, so touching a sloped plane with one edge is enough.
	if ((!flipped || headbump) && (sector->specialflags & MSF_FLIPSPECIAL_FLOOR))
		return mo->z <= P_MobjFloorZ(mo, sector, sector, mo->x, mo->y, nullptr, false, true);
	if ((flipped || headbump) && (sector->specialflags & MSF_FLIPSPECIAL_CEILING))
		return Top(mo) >= P_MobjCeilingZ(mo, sector, sector, mo->x, mo->y, nullptr, true, true);
	return false;
}

// ------------------------------------------------------------------ gravity

bool P_MobjCanChangeFlip(const mobj_t *mo)
{
	// These types ignore a sector's gravity flip; P_GetMobjGravity asks before it sets the flag.
	switch (mo->type)
	{
	case MT_SHRINK_POHBEE:
	case MT_SHRINK_GUN:
	case MT_SHRINK_CHAIN:
	case MT_SHRINK_LASER:
	case MT_SHRINK_PARTICLE: return false;
	default: return true;
	}
}

namespace
{

// The pull and the flag are changed together, so that the flag keeps telling which way the object
// falls.
void ApplyFlip(mobj_t *mo, fixed16_t *a)
{
	*a = FixedWrapSub(0, *a);
	mo->eflags ^= MFE_VERTICALFLIP;
}

// The base pull and its sector: the first overlapping 3D floor whose control
// sector changes gravity, else the object's own sector. Marks goo on the way.
const sector_t *GravitySector(const mobj_t *mo, fixed16_t *g, bool *goo)
{
	if (!mo->subsector) // a record outside any map feels the map's plain gravity
	{
		*g = gravity;
		return nullptr;
	}
	const sector_t *own = mo->subsector->sector;
	const sector_t *found = nullptr;
	for (const ffloor_t *rover = own->ffloors; rover; rover = rover->next)
	{
		// Only 3D floors that the object can pass through may change its gravity.
		if (!(rover->fofflags & FOF_EXISTS) || BlocksObject(mo, rover))
			continue;
		if (mo->z > P_GetFFloorTopZAt(rover, mo->x, mo->y) || Top(mo) < P_GetFFloorBottomZAt(rover, mo->x, mo->y))
			continue;
		if ((rover->fofflags & (FOF_SWIMMABLE | FOF_GOOWATER)) == (FOF_SWIMMABLE | FOF_GOOWATER))
			*goo = true;
		const sector_t *control = &sectors[rover->secnum];
		// The first match wins, but the loop goes on, because a later floor may still turn out to
		// be goo.
		if (!found && P_GetSectorGravityFactor(control) != FRACUNIT)
			found = control;
	}
	// The chosen sector is also returned, because its flags decide whether gravity is flipped.
	const sector_t *gravsec = found ? found : own;
	*g = FixedMul(gravity, P_GetSectorGravityFactor(gravsec));
	return gravsec;
}

void PlayerGravity(mobj_t *mo, fixed16_t *a, bool wasflipped)
{
	player_t *player = mo->player;
	// While respawning, the object flip is rebuilt from the respawn data. A positive pull points
	// up, so the flip is applied only if the pull does not yet agree with the stored direction.
	if (player->respawn.state != 0)
	{
		mo->flags2 &= ~MF2_OBJECTFLIP;
		if (player->respawn.flip != (*a > 0))
		{
			mo->flags2 |= MF2_OBJECTFLIP;
			ApplyFlip(mo, a);
		}
	}
	else if (mo->flags2 & MF2_OBJECTFLIP)
		ApplyFlip(mo, a);
	// Compared only now that the flips are settled, and against the flag as it was before
	// P_GetMobjGravity cleared it, so the hook hears only of real changes.
	if (((mo->eflags & MFE_VERTICALFLIP) != 0) != wasflipped && mobj_hooks.ghost_flip)
		mobj_hooks.ghost_flip(static_cast<int32_t>(player - players));
	// The factors multiply: a trick panel state of 2 with tumble bounces gives 2.5 times 4, or 10.
	// The dash ring comes after both and zeroes the pull, which the later factors leave at zero.
	if (player->trickpanel >= 2)
		*a = *a * 5 / 2;
	if (player->tumblebounces != 0)
		*a = FixedMul(4 * FRACUNIT, *a);
	if (player->carry == CR_DASHRING && Obj_DashRingPlayerHasNoGravity(player))
		*a = 0;
	if (mobj_hooks.holding_down_top && mobj_hooks.holding_down_top(player))
		*a *= 3;
	else if (player->fastfall != 0)
	{
		// The factor is three times the ratio plus 3. A fastfallbase of 0 gives 3, and one of 64
		// map units at the map's scale gives 6; the bubble shield doubles these to 6 and 12.
		const fixed16_t r = FixedDiv(player->fastfallbase, 64 * mapobjectscale);
		*a = FixedMul(*a, FixedWrapAdd(FixedWrapAdd(r, FixedWrapAdd(r, r)), 3 * FRACUNIT));
		if (player->curshield == KSHIELD_BUBBLE)
			*a *= 2;
	}
}

void ObjectGravity(mobj_t *mo, fixed16_t *a)
{
	if (mo->flags2 & MF2_OBJECTFLIP)
	{
		// A flipped object is pulled up until its top meets the ceiling, where the pull becomes
		// zero. The factors below then act on that result.
		mo->eflags |= MFE_VERTICALFLIP;
		*a = Top(mo) < mo->ceilingz ? std::abs(*a) : 0;
	}
	switch (mo->type)
	{
	case MT_ZUDA_PARTICLE:
		if (mo->fuse == 0)
			*a *= 2;
		break;
	case MT_FLINGRING:
	case MT_FLINGBLUESPHERE:
		// A flung ring or sphere takes over the flip of its target, but only if it is not flipped
		// already, since a second flip would undo the first.
		if (!P_MobjWasRemoved(mo->target) && (mo->target->eflags & MFE_VERTICALFLIP) &&
			!(mo->eflags & MFE_VERTICALFLIP))
			ApplyFlip(mo, a);
		break;
	case MT_EMERALD:
	case MT_BOLZANITEM:
	case MT_BANANA:
	case MT_SSMINE_SHIELD:
	case MT_LANDMINE:
	case MT_DROPTARGET:
	case MT_SINK:
		if (mo->health > 0)
		{
			// An extravalue2 of 2 or more comes on top of the common 2.5, so 3 gives 7.5 times the
			// pull.
			if (mo->extravalue2 >= 2)
				*a *= mo->extravalue2;
			*a = *a * 5 / 2;
		}
		break;
	case MT_DERURIZE: *a = *a * 5 / 2; break;
	case MT_WATERDROP:
	case MT_BATTLEBUMPER: *a /= 2; break;
	case MT_ITEM_DEBRIS: *a *= 6; break;
	case MT_RANDOMAUDIENCE:
		if (mo->fuse != 0)
			*a /= 10;
		break;
	case MT_KARMAFIREWORK: *a /= 3; break;
	case MT_FLOATINGITEM:
	{
		const fixed16_t vz = mo->momz * P_MobjFlip(mo);
		if (vz < 0)
		{
			// The faster the fall, the stronger the pull, up to three times. With height 32 and a
			// fall of 8, the ratio is -0.75 and the factor 2.5; at 16 the ratio is -1 and the
			// factor reaches 3.
			const fixed16_t ratio = FixedDiv(FixedWrapSub(vz, mo->height / 2), mo->height);
			const uint32_t twice = 2u * FixedAbsU(ratio);
			const fixed16_t extra = twice >= 2u * FRACUNIT ? 2 * FRACUNIT : static_cast<fixed16_t>(twice);
			*a = FixedMul(*a, FRACUNIT + extra);
		}
		break;
	}
	default: break;
	}
}

} // namespace

// More than a query: it also works out the object's flip flag anew, so calling it can turn the
// object over.
fixed16_t P_GetMobjGravity(mobj_t *mo)
{
	const bool wasflipped = (mo->eflags & MFE_VERTICALFLIP) != 0;
	// The flag is rebuilt from scratch below; MT_SPINFIRE alone keeps the one it had.
	if (mo->type != MT_SPINFIRE)
		mo->eflags &= ~MFE_VERTICALFLIP;
	fixed16_t g = 0;
	bool goo = false;
	const sector_t *gravsec = GravitySector(mo, &g, &goo);
	if (gravsec && (gravsec->specialflags & MSF_GRAVITYFLIP) && g < 0 && P_MobjCanChangeFlip(mo))
		mo->eflags |= MFE_VERTICALFLIP;
	// From here on the sign is that of momentum: ordinary positive gravity becomes a negative,
	// downward pull.
	fixed16_t a = FixedWrapSub(0, g);
	if ((mo->eflags & MFE_UNDERWATER) && !goo && mo->type != MT_BANANA &&
		!(mo->type == MT_DERURIZE && Obj_DerurIzeWasTossed(mo)))
	{
		// The flag set just above decides what counts as rising. Under water a rising object feels
		// a third of the pull, and a sinking or still one four thirds.
		if (mo->momz * P_MobjFlip(mo) > 0)
			a = FixedWrapSub(0, g) / 3;
		else
			a = static_cast<fixed16_t>(4 * static_cast<int64_t>(a) / 3);
	}
	if (mo->waterskip != 0)
		a = static_cast<fixed16_t>(4 * static_cast<int64_t>(a) / 3);
	if (mo->player)
		PlayerGravity(mo, &a, wasflipped);
	else
		ObjectGravity(mo, &a);
	// Goo turns the pull round and weakens it: -40 becomes 8 plus 5, or 13 upward.
	if (goo)
		a = -a / 5 - a / 8;
	// The map's scale is applied last, so the factors above work on unscaled gravity.
	return FixedMul(a, mapobjectscale);
}

void P_CheckGravity(mobj_t *mo, bool affect)
{
	// The pull is worked out even when it will not be used, because the call also refreshes the
	// flip flag.
	const fixed16_t pull = P_GetMobjGravity(mo);
	if (!affect)
		return;
	// From a standstill the pull counts double: with a pull of -0.5, momz goes from 0 to -1 and
	// then to -1.5.
	mo->momz = FixedWrapAdd(mo->momz, mo->momz == 0 ? FixedWrapAdd(pull, pull) : pull);
}

// ------------------------------------------------------------------ tilt

void P_SetPitchRollFromSlope(mobj_t *mo, const pslope_t *slope)
{
	if (!(mo->flags & MF_SLOPE))
		return;
	if (!slope)
	{
		P_ResetPitchRoll(mo);
		return;
	}
	const vector3_t &n = slope->normal;
	// The length of the normal across y and z is the base for the pitch. A normal of (0.6, 0, 0.8)
	// gives a pitch of about 37 degrees and no roll, and an upright one gives zero for both.
	const fixed16_t across = FixedSqrt(FixedWrapAdd(FixedMul(n.y, n.y), FixedMul(n.z, n.z)));
	mo->pitch = R_PointToAngle2(0, 0, across, n.x);
	mo->roll = R_PointToAngle2(0, 0, n.z, n.y);
}

void P_ResetPitchRoll(mobj_t *mo)
{
	mo->pitch = mo->roll = 0;
}

void P_SetPitchRoll(mobj_t *mo, fixed16_t amount, binangle_t yaw)
{
	// The negated amount is shared out by the yaw: at yaw 0 practically all of it goes into pitch,
	// and at 90 degrees into roll.
	const fixed16_t tilt = FixedWrapSub(0, amount);
	mo->roll = static_cast<binangle_t>(FixedMul(tilt, finesine[yaw >> ANGLETOFINESHIFT]));
	mo->pitch = static_cast<binangle_t>(FixedMul(tilt, finecosine[yaw >> ANGLETOFINESHIFT]));
}

// ------------------------------------------------------------------ scale

namespace
{
// A size at the new scale: size / old * scale, the quotient saturating.
fixed16_t Rescaled(fixed16_t size, fixed16_t oldscale, fixed16_t newscale)
{
	return FixedMul(FixedDiv(size, oldscale), newscale);
}
} // namespace

void P_SetScale(mobj_t *mo, fixed16_t newscale)
{
	if (!mo)
		return;
	// The old scale must be kept before it is overwritten, since every size is rescaled by the
	// ratio of the two.
	const fixed16_t old = mo->scale;
	mo->scale = newscale;
	mo->radius = Rescaled(mo->radius, old, newscale);
	mo->height = Rescaled(mo->height, old, newscale);
	if (player_t *player = mo->player)
	{
		if (mobj_hooks.ghost_scale)
			mobj_hooks.ghost_scale(static_cast<int32_t>(player - players), newscale);
		player->viewheight = Rescaled(player->viewheight, old, newscale);
	}
}

void P_InstaScale(mobj_t *mo, fixed16_t newscale)
{
	P_SetScale(mo, newscale);
	// P_SetScale leaves destscale alone; setting it here as well makes the new scale the target
	// too.
	if (mo)
		mo->destscale = newscale;
}

fixed16_t P_ScaleFromMap(fixed16_t value, fixed16_t scale)
{
	// With value 8, scale 1 and a map scale of 2, the result is 4.
	return FixedDiv(FixedMul(value, scale), mapobjectscale);
}

// ------------------------------------------------------------------ height and ground queries

fixed16_t P_GetMobjGround(const mobj_t *mo)
{
	return (mo->eflags & MFE_VERTICALFLIP) ? mo->ceilingz : mo->floorz;
}

fixed16_t P_GetMobjZMovement(const mobj_t *mo)
{
	// In the air momz is the movement. On a slope the height changes through the horizontal
	// momentum instead, and on flat ground not at all.
	if (!P_IsObjectOnGround(mo))
		return mo->momz;
	const pslope_t *slope = mo->standingslope;
	if (!slope)
		return 0;
	const binangle_t dir = R_PointToAngle2(0, 0, mo->momx, mo->momy);
	const fixed16_t speed = FixedHypot(mo->momx, mo->momy);
	// Only the part of the speed along the slope's direction climbs. A speed of 10 straight up a
	// 30 degree slope gives 5, and one across it gives 0.
	const fixed16_t along = P_ReturnThrustX(mo, dir - slope->xydirection, speed);
	return P_ReturnThrustY(mo, slope->zangle, along);
}

bool P_IsObjectOnRealGround(const mobj_t *mo, const sector_t *sector)
{
	// Only the sector's own planes count here. Reaching past the plane counts as well as touching
	// it.
	if (mo->eflags & MFE_VERTICALFLIP)
		return Top(mo) >= P_MobjCeilingZ(mo, sector, nullptr, mo->x, mo->y, nullptr, true, false);
	return mo->z <= P_MobjFloorZ(mo, sector, nullptr, mo->x, mo->y, nullptr, false, false);
}

bool P_IsObjectOnGroundIn(const mobj_t *mo, const sector_t *sector)
{
	if (P_IsObjectOnRealGround(mo, sector))
		return true;
	const bool flip = (mo->eflags & MFE_VERTICALFLIP) != 0;
	// A one-way floor that lets the object through from its standing side cannot hold it up, and
	// which flag means that depends on gravity.
	const uint32_t oneway = flip ? FOF_PLATFORM : FOF_REVERSEPLATFORM;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !BlocksObject(mo, rover) || (rover->fofflags & (oneway | FOF_SWIMMABLE)))
			continue;
		const sector_t *control = &sectors[rover->secnum];
		// The top of a 3D floor is its control sector's ceiling and its underside that sector's
		// floor, so the two are swapped here. The match must be exact, unlike the test for real
		// ground.
		if (flip ? Top(mo) == P_MobjFloorZ(mo, control, sector, mo->x, mo->y, nullptr, true, false)
				 : mo->z == P_MobjCeilingZ(mo, control, sector, mo->x, mo->y, nullptr, false, false))
			return true;
	}
	return false;
}

bool P_InQuicksand(const mobj_t *mo)
{
	const bool flip = (mo->eflags & MFE_VERTICALFLIP) != 0;
	const fixed16_t bottom = flip ? Top(mo) : mo->z;
	// Only the half of the body nearer its feet matters, and for a flipped object that is the
	// upper half.
	const fixed16_t middle = flip ? FixedWrapSub(Top(mo), mo->height / 2) : FixedWrapAdd(mo->z, mo->height / 2);
	if (!mo->subsector)
		return false;
	for (const ffloor_t *rover = mo->subsector->sector->ffloors; rover; rover = rover->next)
	{
		if ((rover->fofflags & (FOF_EXISTS | FOF_QUICKSAND)) != (FOF_EXISTS | FOF_QUICKSAND))
			continue;
		const fixed16_t top = P_GetFFloorTopZAt(rover, mo->x, mo->y);
		const fixed16_t low = P_GetFFloorBottomZAt(rover, mo->x, mo->y);
		// The sand must overlap that half. For a body standing at 0 with height 56, sand from 20
		// to 40 counts, since it starts below the middle at 28, while sand from 30 to 40 does not.
		if (flip ? (low <= bottom && top >= middle) : (top >= bottom && low <= middle))
			return true;
	}
	return false;
}
