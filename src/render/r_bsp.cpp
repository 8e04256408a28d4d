/*
 * Walks the level's BSP tree from the view point, near side first, and decides which walls, planes
 * and sprites of the visible subsectors go on to be drawn. R_RenderFirstBSPNode starts at the
 * root, RenderBSPNode descends, and Subsector handles a leaf: it builds the planes, then feeds the
 * segs to AddLine. AddLine turns a seg into a range of screen columns and clips it against
 * solidsegs, the shared sorted list of covered columns, which also lets CheckBBox drop hidden
 * subtrees. That list depends on its two sentinels, so R_ClearClipSegs or R_PortalClearClipSegs
 * has to run before a walk. Shared state such as frontsector, backsector and curline describes the
 * seg in hand and is overwritten as the walk goes on.
 */
#include "render/r_bsp.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "kart/k_terrain.h"
#include "math/m_bbox.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "render/r_portal.h"
#include "render/r_segs.h"
#include "render/r_things.h"
#include "sdl/i_system.h"
#include "world/taglist.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// Gives null for a negative index, one past the end, or when no sectors are loaded, so callers can
// pass an unset sector link straight in and test the result.
sector_t *SectorAt(int32_t index)
{
	return sectors && index >= 0 && static_cast<std::size_t>(index) < numsectors ? &sectors[index] : nullptr;
}

// Picks a plane's light in order of precedence: a valid source sector wins outright, then an
// absolute level, and else the level is an offset to the sector's own light. An offset of 80 on a
// sector at 200 gives 280, clamped to 255; the first two cases are not clamped.
int32_t PlaneLight(const sector_t *sector, int32_t source, int32_t absolute, int16_t level)
{
	if (const sector_t *lightsource = SectorAt(source))
		return lightsource->lightlevel;
	if (absolute)
		return level;
	return std::clamp(sector->lightlevel + level, 0, 255);
}

int32_t FloorLight(const sector_t *s)
{
	return PlaneLight(s, s->floorlightsector, s->floorlightabsolute, s->floorlightlevel);
}

int32_t CeilingLight(const sector_t *s)
{
	return PlaneLight(s, s->ceilinglightsector, s->ceilinglightabsolute, s->ceilinglightlevel);
}

// A plane's picture, offsets and angle.
struct PlaneLook
{
	int32_t pic;
	fixed16_t xoffs, yoffs;
	binangle_t angle;
};

PlaneLook FloorLook(const sector_t *s)
{
	return {s->floorpic, s->floorxoffset, s->flooryoffset, s->floorangle};
}

PlaneLook CeilingLook(const sector_t *s)
{
	return {s->ceilingpic, s->ceilingxoffset, s->ceilingyoffset, s->ceilingangle};
}

void SetFloorLook(sector_t *s, const PlaneLook &look)
{
	std::tie(s->floorpic, s->floorxoffset, s->flooryoffset, s->floorangle) = std::tie(look.pic, look.xoffs, look.yoffs,
		look.angle);
}

void SetCeilingLook(sector_t *s, const PlaneLook &look)
{
	std::tie(s->ceilingpic, s->ceilingxoffset, s->ceilingyoffset, s->ceilingangle) = std::tie(look.pic, look.xoffs,
		look.yoffs, look.angle);
}

// The control sector of the sector the view stands in: where its chase
// camera is while it chases, else the view point's own sector.
sector_t *ViewHeightSector()
{
	// The mask keeps the index within 0 to 3, whatever viewssnum holds.
	const camera_t &cam = camera[viewssnum & 3];
	const sector_t *from = viewsector;
	if (cam.chase)
	{
		const subsector_t *sub = R_PointInSubsector(cam.x, cam.y);
		from = sub ? sub->sector : nullptr;
	}
	return from ? SectorAt(from->heightsec) : nullptr;
}

// Height of the 3D floor's top at one point. The flat height goes along with the slope, as the
// slope pointer may be null.
fixed16_t TopAt(const ffloor_t *fof, fixed16_t x, fixed16_t y)
{
	return P_GetZAt(*fof->t_slope, x, y, *fof->topheight);
}

fixed16_t BottomAt(const ffloor_t *fof, fixed16_t x, fixed16_t y)
{
	return P_GetZAt(*fof->b_slope, x, y, *fof->bottomheight);
}

bool CastsLight(const ffloor_t *fof)
{
	// FOF_NOSHADE alone rules a 3D floor out. Combined with FOF_CUTLEVEL or FOF_CUTSPRITES the
	// masked value differs from plain FOF_NOSHADE, so the floor still gets an entry in the light
	// list.
	return (fof->fofflags & FOF_EXISTS) &&
		(fof->fofflags & (FOF_NOSHADE | FOF_CUTLEVEL | FOF_CUTSPRITES)) != FOF_NOSHADE;
}

const levelflat_t *FlatAt(int32_t pic)
{
	return levelflats && pic >= 0 && static_cast<std::size_t>(pic) < numlevelflats ? &levelflats[pic] : nullptr;
}

// Whether a 3D floor's plane faces the view: seen from its own side, or
// from the other with both or inverted planes.
bool FacesView(uint32_t flags, bool own_side, bool other_side)
{
	// Neither flag set: seen from its own side. FOF_INVERTPLANES alone: seen from the other side.
	// FOF_BOTHPLANES, with or without the invert flag: seen from either side.
	const uint32_t both = flags & (FOF_BOTHPLANES | FOF_INVERTPLANES);
	return (own_side && both != FOF_INVERTPLANES) || (other_side && both != 0);
}

// Damage type to pass on with a 3D floor's plane. A floor that blocks the player passes it on just
// when the control sector has the given flip flag; one that doesn't block passes it on regardless.
// Without a master line or its front sector the answer is 0.
int32_t DamageOf(const ffloor_t *fof, uint32_t flip)
{
	const sector_t *control = fof->master ? fof->master->frontsector : nullptr;
	if (!control)
		return 0;
	return !(fof->fofflags & FOF_BLOCKPLAYER) || (control->flags & flip) ? control->damagetype : 0;
}

// Appends to the shared ffloor array without a bounds test, so the caller must have checked
// numffloors against MAXFFLOORS.
void FillSlot(visplane_t *plane, fixed16_t height, pslope_t *slope, ffloor_t *fof, polyobj_t *polyobj)
{
	ffloorplane_t &slot = ffloor[numffloors++];
	slot.plane = plane;
	slot.height = height;
	slot.slope = slope;
	slot.fof = fof;
	slot.polyobj = polyobj;
}

// Looks up light and colormap for a height in a sector with 3D floors. Both methods need the light
// list to be up to date, and fall back on the sector's own values when there is none.
struct PlaneLights
{
	const sector_t *sector;
	int32_t Level(fixed16_t height, bool underside) const
	{
		if (!sector->lightlist || sector->numlights < 1)
			return sector->lightlevel;
		const lightlist_t &entry = sector->lightlist[R_GetPlaneLight(sector, height, underside)];
		return entry.lightlevel ? *entry.lightlevel : sector->lightlevel;
	}
	customcolormap_t *Colormap(fixed16_t height, bool underside) const
	{
		if (!sector->lightlist || sector->numlights < 1)
			return sector->colormap;
		const lightlist_t &entry = sector->lightlist[R_GetPlaneLight(sector, height, underside)];
		// An entry without a colormap pointer gives null here, whereas a missing light level falls
		// back on the sector's.
		return entry.extra_colormap ? *entry.extra_colormap : nullptr;
	}
};

// Adds the visible undersides and tops of the sector's 3D floors to the ffloor slots. A plane must
// lie between the sector's floor and ceiling, measured at the sector's centre, and must face the
// view.
void AddFFloorPlanes(sector_t *real, sector_t *front, fixed16_t floorcenter, fixed16_t ceilingcenter)
{
	const PlaneLights lights{front};
	const line_t *viewcull = viewsector ? viewsector->cullheight : nullptr;
	for (ffloor_t *rover = front->ffloors; rover && numffloors < MAXFFLOORS; rover = rover->next)
	{
		// Floors without FOF_RENDERPLANES are let through while cv_debugfinishline is on, so that
		// their damage can be looked at below.
		if (!(rover->fofflags & FOF_EXISTS) || (!(rover->fofflags & FOF_RENDERPLANES) && !cv_debugfinishline.value))
			continue;
		if (real->cullheight && R_DoCulling(real->cullheight, viewcull, viewz, *rover->bottomheight, *rover->topheight))
		{
			// Stamps the floor with the current tic, which marks it as not rendered for this tic.
			rover->norender = leveltime;
			continue;
		}
		sector_t *control = SectorAt(static_cast<int32_t>(rover->secnum));

		// Two heights are needed for a sloped plane: the one at the view point decides which side
		// is seen and goes into the slot, the one at the sector's centre serves the range test and
		// the light lookup.
		const fixed16_t bottom = BottomAt(rover, viewx, viewy);
		const fixed16_t bottomcenter = BottomAt(rover, front->soundorg.x, front->soundorg.y);
		if (bottomcenter >= floorcenter && bottomcenter <= ceilingcenter &&
			FacesView(rover->fofflags, viewz<bottom, viewz> bottom))
		{
			const int32_t damage = DamageOf(rover, MSF_FLIPSPECIAL_CEILING);
			// A plane that got here by the debug switch alone is kept just if it has a damage
			// type. The continue leaves the whole 3D floor, so its top is not tried either.
			if (!(rover->fofflags & FOF_RENDERPLANES) && !damage)
			{
				rover->norender = leveltime;
				continue;
			}
			const bool underside = viewz < bottom;
			visplane_t *plane = R_FindPlane(*rover->bottomheight, *rover->bottompic,
				lights.Level(bottomcenter, underside), *rover->bottomxoffs, *rover->bottomyoffs, *rover->bottomangle,
				lights.Colormap(bottomcenter, underside), rover, nullptr, *rover->b_slope,
				control && R_NoEncore(control, FlatAt(*rover->bottompic), true), R_IsRipplePlane(front, rover, true),
				true, front, damage);
			FillSlot(plane, bottom, *rover->b_slope, rover, nullptr);
			// The loop condition is tested once per 3D floor, but a floor can fill two slots.
			// Without this check a bottom that takes the last slot would let the top write past
			// the array.
			if (numffloors >= MAXFFLOORS)
				break;
		}

		const fixed16_t top = TopAt(rover, viewx, viewy);
		const fixed16_t topcenter = TopAt(rover, front->soundorg.x, front->soundorg.y);
		if (topcenter >= floorcenter && topcenter <= ceilingcenter &&
			FacesView(rover->fofflags, viewz > top, viewz < top))
		{
			const int32_t damage = DamageOf(rover, MSF_FLIPSPECIAL_FLOOR);
			if (!(rover->fofflags & FOF_RENDERPLANES) && !damage)
			{
				rover->norender = leveltime;
				continue;
			}
			const bool underside = viewz < top;
			visplane_t *plane = R_FindPlane(*rover->topheight, *rover->toppic, lights.Level(topcenter, underside),
				*rover->topxoffs, *rover->topyoffs, *rover->topangle, lights.Colormap(topcenter, underside), rover,
				nullptr, *rover->t_slope, control && R_NoEncore(control, FlatAt(*rover->toppic), false),
				R_IsRipplePlane(front, rover, false), false, front, damage);
			FillSlot(plane, top, *rover->t_slope, rover, nullptr);
		}
	}
}

// Whether the polyobject's sector keeps its damage on this side: not when
// only the other side's flip is set.
int32_t PolyDamage(const sector_t *p, uint32_t own_flip, uint32_t other_flip)
{
	return (p->flags & other_flip) && !(p->flags & own_flip) ? 0 : p->damagetype;
}

// Adds the planes of the polyobjects in this subsector, using the slots the 3D floors left over.
// The heights and textures come from the sector behind the polyobject's first line.
void AddPolyobjectPlanes(subsector_t *sub, sector_t *front, fixed16_t floorcenter, fixed16_t ceilingcenter)
{
	const PlaneLights lights{front};
	for (polyobj_t *po = sub->polyList; po && numffloors < MAXFFLOORS; po = po->subsecnext)
	{
		if (!(po->flags & (POF_RENDERTOP | POF_RENDERBOTTOM)) || po->numlines == 0 || !po->lines[0] ||
			!po->lines[0]->backsector)
			continue;
		sector_t *p = po->lines[0]->backsector;
		// A polyobject is a solid body, so its sector's floor is seen from below and its ceiling
		// from above. With the ceiling at or above the floor at most one of the two tests passes;
		// a view level with a plane or between the two sees neither.
		if (p->floorheight >= floorcenter && p->floorheight <= ceilingcenter && p->floorheight > viewz)
		{
			// Taking the polyobject's angle off the flat's angle makes the picture turn with the
			// body.
			visplane_t *plane = R_FindPlane(p->floorheight, p->floorpic, lights.Level(p->floorheight, true),
				p->floorxoffset, p->flooryoffset, p->floorangle - po->angle, lights.Colormap(p->floorheight, true),
				nullptr, po, nullptr, R_NoEncore(p, FlatAt(p->floorpic), true), false, true, front,
				PolyDamage(p, MSF_FLIPSPECIAL_CEILING, MSF_FLIPSPECIAL_FLOOR));
			FillSlot(plane, p->floorheight, nullptr, nullptr, po);
			R_SetPolyobjectPlane(po, plane);
			if (numffloors >= MAXFFLOORS)
				break;
		}
		if (p->ceilingheight >= floorcenter && p->ceilingheight <= ceilingcenter && p->ceilingheight < viewz)
		{
			visplane_t *plane = R_FindPlane(p->ceilingheight, p->ceilingpic, lights.Level(p->ceilingheight, false),
				p->ceilingxoffset, p->ceilingyoffset, p->ceilingangle - po->angle,
				lights.Colormap(p->ceilingheight, false), nullptr, po, nullptr,
				R_NoEncore(p, FlatAt(p->ceilingpic), false), false, false, front,
				PolyDamage(p, MSF_FLIPSPECIAL_FLOOR, MSF_FLIPSPECIAL_CEILING));
			FillSlot(plane, p->ceilingheight, nullptr, nullptr, po);
			R_SetPolyobjectPlane(po, plane);
		}
	}
}

} // namespace

// Returns the sector to draw in place of sec: sec itself, or tempsec filled as an altered copy
// when a height sector is attached. The result may thus point at the caller's scratch space and
// lasts until that is filled again. Null light pointers are allowed.
sector_t *R_FakeFlat(sector_t *sec, sector_t *tempsec, int32_t *floorlightlevel, int32_t *ceilinglightlevel, bool back)
{
	const auto lights = [&](const sector_t *from) {
		if (floorlightlevel)
			*floorlightlevel = FloorLight(from);
		if (ceilinglightlevel)
			*ceilinglightlevel = CeilingLight(from);
	};
	// The levels are set before the early return, so the caller gets them for an unchanged sector
	// too. The branches below overwrite them when the control sector's look is used.
	lights(sec);
	sector_t *s = SectorAt(sec->heightsec);
	if (sec->colormap || !s)
		return sec;

	const sector_t *viewheightsec = ViewHeightSector();
	// Judged by the control sector of the place the view stands in, not by that of sec; the two
	// can differ.
	const bool underwater = viewheightsec && viewz <= viewheightsec->floorheight;

	*tempsec = *sec;
	tempsec->floorheight = s->floorheight;
	tempsec->ceilingheight = s->ceilingheight;
	if (underwater)
	{
		// Below the surface the space runs from the real floor up to one fixed-point step under
		// the control sector's floor.
		tempsec->floorheight = sec->floorheight;
		tempsec->ceilingheight = s->floorheight - 1;
	}

	// A back sector isn't switched just because the view is underwater: its own control floor must
	// also be at or above the view.
	if ((underwater && !back) || viewz <= s->floorheight)
	{
		SetFloorLook(tempsec, FloorLook(s));
		if (underwater)
		{
			if (s->ceilingpic == skyflatnum)
			{
				// Puts the floor one step above the ceiling, which leaves the sector with no open
				// height. The ceiling takes the floor's look instead of the sky.
				tempsec->floorheight = tempsec->ceilingheight + 1;
				SetCeilingLook(tempsec, FloorLook(tempsec));
			}
			else
				SetCeilingLook(tempsec, CeilingLook(s));
		}
		tempsec->lightlevel = s->lightlevel;
		lights(s);
	}
	else if (viewheightsec && viewz >= viewheightsec->ceilingheight && sec->ceilingheight > s->ceilingheight)
	{
		// The view is above the control ceiling and the real ceiling is higher still. With a real
		// ceiling of 200 and a control ceiling of 100, the space drawn runs from 100 plus one step
		// up to 200. If the control floor is sky, the ceiling stays at 100 and the space is
		// closed.
		tempsec->ceilingheight = s->ceilingheight;
		tempsec->floorheight = s->ceilingheight + 1;
		SetFloorLook(tempsec, CeilingLook(s));
		SetCeilingLook(tempsec, CeilingLook(s));
		if (s->floorpic != skyflatnum)
		{
			tempsec->ceilingheight = sec->ceilingheight;
			SetFloorLook(tempsec, FloorLook(s));
		}
		tempsec->lightlevel = s->lightlevel;
		lights(s);
	}
	return tempsec;
}

// Rebuilds the sector's light list, sorted from the top down. Entry 0 is the sector's own light;
// each later entry is a height at which a 3D floor changes the light for what lies below it.
void R_Prep3DFloors(sector_t *sector)
{
	// One for the sector itself, then one per casting floor, or two when FOF_DOUBLESHADOW gives
	// its underside an entry as well. This is an upper bound, as equal heights share an entry.
	int32_t count = 1;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		if (CastsLight(rover))
			count += (rover->fofflags & FOF_DOUBLESHADOW) ? 2 : 1;

	// The block is reused when the size matches. A list that was cut short last time has a smaller
	// numlights than count, so it is allocated anew.
	if (count != sector->numlights || !sector->lightlist)
	{
		Z_Free(sector->lightlist);
		sector->lightlist = static_cast<lightlist_t *>(
			Z_Calloc(sizeof(lightlist_t) * static_cast<std::size_t>(count), ZT_LEVEL, nullptr));
		sector->numlights = count;
	}
	else
		std::memset(sector->lightlist, 0, sizeof(lightlist_t) * static_cast<std::size_t>(count));

	const fixed16_t cx = sector->soundorg.x, cy = sector->soundorg.y;
	lightlist_t *list = sector->lightlist;
	list[0].height = P_GetSectorCeilingZAt(sector, cx, cy) + 1;
	// The list stores pointers, not values, so a later change of light or colormap shows without a
	// rebuild.
	list[0].lightlevel = &sector->lightlevel;
	list[0].extra_colormap = &sector->colormap;

	// Selection sort: each pass takes the greatest height strictly below the one taken last, kept
	// in maxheight.
	fixed16_t maxheight = INT32_MAX;
	for (int32_t i = 1; i < count; i++)
	{
		fixed16_t bestheight = -INT32_MAX;
		ffloor_t *best = nullptr;
		pslope_t *bestslope = nullptr;
		for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			rover->lastlight = 0;
			if (!CastsLight(rover))
				continue;
			fixed16_t height = TopAt(rover, cx, cy);
			if (height > bestheight && height < maxheight)
			{
				best = rover;
				bestheight = height;
				bestslope = *rover->t_slope;
				continue;
			}
			// Reached when the top was not picked in this pass, for instance because it is already
			// listed. Then the underside competes as a height of its own.
			if (rover->fofflags & FOF_DOUBLESHADOW)
			{
				height = BottomAt(rover, cx, cy);
				if (height > bestheight && height < maxheight)
				{
					best = rover;
					bestheight = height;
					bestslope = *rover->b_slope;
				}
			}
		}
		if (!best)
		{
			// No height is left, which happens when some coincide. Tops at 128, 128 and 64 give a
			// count of 4, but only 128 and 64 are found, so the list ends with numlights at 3.
			sector->numlights = i;
			return;
		}

		lightlist_t &entry = list[i];
		entry.height = maxheight = bestheight;
		entry.caster = best;
		entry.flags = best->fofflags;
		entry.slope = bestslope;
		if (!(best->fofflags & FOF_NOSHADE))
		{
			// A colormap-only floor keeps the light of the entry above and changes just the
			// colormap.
			entry.lightlevel = (best->fofflags & FOF_COLORMAPONLY) ? list[i - 1].lightlevel : best->toplightlevel;
			sector_t *control = SectorAt(static_cast<int32_t>(best->secnum));
			entry.extra_colormap = control ? &control->colormap : list[i - 1].extra_colormap;
		}
		else
		{
			entry.lightlevel = list[i - 1].lightlevel;
			entry.extra_colormap = list[i - 1].extra_colormap;
		}
		if (best->fofflags & FOF_DOUBLESHADOW)
		{
			if (bestheight == BottomAt(best, cx, cy))
			{
				const int32_t above = std::clamp(best->lastlight, 0, i - 1);
				entry.lightlevel = list[above].lightlevel;
				entry.extra_colormap = list[above].extra_colormap;
			}
			else
				best->lastlight = i - 1;
		}
	}
}

// Index of the light entry that lights a plane at this height. Heights fall with the index, so the
// first entry at or below the plane ends the search and the one above it applies.
int32_t R_GetPlaneLight(const sector_t *sector, fixed16_t planeheight, bool underside)
{
	for (int32_t i = 1; i < sector->numlights; i++)
	{
		const fixed16_t height = sector->lightlist[i].height;
		// The side matters when the plane lies exactly on an entry. With entries 1 and 2 at 128
		// and 64, a plane at 64 gets entry 1 seen from above, but entry 2, the light under that
		// floor, seen from below.
		if (underside ? height < planeheight : height <= planeheight)
			return i - 1;
	}
	// The plane lies below the listed heights, so the last entry applies. The max keeps the index
	// at 0 for an empty list.
	return std::max(sector->numlights - 1, 0);
}

// Without a terrain, or with one flagged TRF_REMAP, the answer is the sector's invert flag. With
// any other terrain the invert flag gives false, and failing that the flip flag of the plane's
// side decides.
bool R_NoEncore(const sector_t *sector, const levelflat_t *flat, bool ceiling)
{
	const bool invert = (sector->flags & MSF_INVERTENCORE) != 0;
	// Terrain is looked up by texture number, so a null flat or one of another type counts as
	// having none.
	const terraindef_t *terrain = flat && flat->type == LEVELFLAT_TEXTURE ? K_GetTerrainForTextureNum(flat->texturenum)
																		  : nullptr;
	if (!terrain || (terrain->flags & TRF_REMAP))
		return invert;
	if (invert)
		return false;
	return (sector->flags & (ceiling ? MSF_FLIPSPECIAL_CEILING : MSF_FLIPSPECIAL_FLOOR)) != 0;
}

bool R_IsRipplePlane(const sector_t *sector, const ffloor_t *fof, bool ceiling)
{
	// A 3D floor answers with its own flag, whichever side is asked for and whatever its sector
	// has set.
	if (fof)
		return (fof->fofflags & FOF_RIPPLE) != 0;
	return (sector->flags & (ceiling ? MSF_RIPPLE_CEILING : MSF_RIPPLE_FLOOR)) != 0;
}

// Sets floorplane, ceilingplane and the ffloor slots for one subsector. The light list has to be
// brought up to date first, since the plane lights below are read from it.
void R_AddSubsectorPlanes(subsector_t *sub, sector_t *frontsector, int32_t floorlightlevel, int32_t ceilinglightlevel)
{
	sector_t *real = sub->sector;
	const fixed16_t cx = frontsector->soundorg.x, cy = frontsector->soundorg.y;
	const fixed16_t floorcenter = P_GetSectorFloorZAt(frontsector, cx, cy);
	const fixed16_t ceilingcenter = P_GetSectorCeilingZAt(frontsector, cx, cy);
	customcolormap_t *floorcolormap = frontsector->colormap, *ceilingcolormap = frontsector->colormap;

	if (frontsector->ffloors)
	{
		// A rebuild is due when the sector itself has moved or, if its flag is 0, when the control
		// sector of one of its 3D floors has. Another value of the flag stops the search.
		bool moved = frontsector->moved == 1;
		for (const ffloor_t *rover = frontsector->ffloors; rover && !moved && frontsector->moved == 0;
			 rover = rover->next)
			if (const sector_t *control = SectorAt(static_cast<int32_t>(rover->secnum)))
				moved = control->moved == 1;
		if (moved)
		{
			// The new count is at least 1, so a stored 0 never matches and forces a fresh
			// allocation.
			real->numlights = 0;
			frontsector->numlights = 0;
			R_Prep3DFloors(frontsector);
			// frontsector may be R_FakeFlat's copy. The old list has just been freed, so the real
			// sector must take over the new pointer or it would keep one to freed memory.
			real->lightlist = frontsector->lightlist;
			real->numlights = frontsector->numlights;
			real->moved = frontsector->moved = 0;
		}
		const PlaneLights lights{frontsector};
		// A relative level is worked out again from the light list, because 3D floors may shade
		// the floor. Levels from a source sector or marked absolute stay as passed in.
		if (!SectorAt(frontsector->floorlightsector) && !frontsector->floorlightabsolute)
			floorlightlevel = std::clamp(frontsector->floorlightlevel + lights.Level(floorcenter, false), 0, 255);
		if (!SectorAt(frontsector->ceilinglightsector) && !frontsector->ceilinglightabsolute)
			ceilinglightlevel = std::clamp(frontsector->ceilinglightlevel + lights.Level(ceilingcenter, false), 0, 255);
		floorcolormap = lights.Colormap(floorcenter, false);
		ceilingcolormap = lights.Colormap(ceilingcenter, false);
	}
	real->colormap = frontsector->colormap;

	const sector_t *control = SectorAt(frontsector->heightsec);
	// A floor is needed when the view is above it. Sky is taken at any height, as is a floor whose
	// control sector has a sky ceiling. Otherwise the null plane says there is nothing to draw.
	if (P_GetSectorFloorZAt(frontsector, viewx, viewy) < viewz || frontsector->floorpic == skyflatnum ||
		(control && control->ceilingpic == skyflatnum))
		floorplane = R_FindPlane(frontsector->floorheight, frontsector->floorpic, floorlightlevel,
			frontsector->floorxoffset, frontsector->flooryoffset, frontsector->floorangle, floorcolormap, nullptr,
			nullptr, frontsector->f_slope, R_NoEncore(frontsector, FlatAt(frontsector->floorpic), false),
			R_IsRipplePlane(frontsector, nullptr, false), false, frontsector,
			(frontsector->flags & MSF_FLIPSPECIAL_FLOOR) ? frontsector->damagetype : 0);
	else
		floorplane = nullptr;

	if (P_GetSectorCeilingZAt(frontsector, viewx, viewy) > viewz || frontsector->ceilingpic == skyflatnum ||
		(control && control->floorpic == skyflatnum))
		ceilingplane = R_FindPlane(frontsector->ceilingheight, frontsector->ceilingpic, ceilinglightlevel,
			frontsector->ceilingxoffset, frontsector->ceilingyoffset, frontsector->ceilingangle, ceilingcolormap,
			nullptr, nullptr, frontsector->c_slope, R_NoEncore(frontsector, FlatAt(frontsector->ceilingpic), true),
			R_IsRipplePlane(frontsector, nullptr, true), true, frontsector,
			(frontsector->flags & MSF_FLIPSPECIAL_CEILING) ? frontsector->damagetype : 0);
	else
		ceilingplane = nullptr;

	// Empties the slots before they are refilled. 3D floors come first, so when MAXFFLOORS is
	// reached the polyobject planes are the ones left out.
	numffloors = 0;
	ffloor[0].plane = nullptr;
	ffloor[0].slope = nullptr;
	ffloor[0].polyobj = nullptr;
	AddFFloorPlanes(real, frontsector, floorcenter, ceilingcenter);
	AddPolyobjectPlanes(sub, frontsector, floorcenter, ceilingcenter);
}

// ---------------------------------------------------------------- the walk

sector_t *frontsector, *backsector;
seg_t *curline;
// Angle from the view to the first vertex of the last seg that faced the view, before the view
// angle is taken off and before clipping.
binangle_t rw_angle1;
// Cleared for each two-sided line that gets as far as the clip decision, and set when the back
// sector closes the opening.
bool doorclosed;

namespace
{

constexpr int16_t kPortalSpecial = 40;

// The solid ranges with their two sentinels; newend is one past the last.
cliprange_t solidsegs[MAXSEGS + 2];
int32_t newend;

// Scratch copies for the fake-flat substitutes of the two sides.
sector_t ftempsec, btempsec;

// Polyobjects of the subsector, nearest first.
std::vector<polyobj_t *> po_ptrs;
// Length of the current subsector's polyobject list. Subsector counts it before R_SortPolyObjects,
// which relies on it.
int32_t numpolys;

// The freeze cache: subsector numbers per pass, and the list being recorded.
std::vector<std::vector<uint32_t>> node_cache;
// Null while no pass is being recorded.
std::vector<uint32_t> *current_node_cache;

bool IsFinishLineSpecial(int16_t special)
{
	return special == 2001 || special == 2003 || special == 2005;
}

bool HasMiddle(const seg_t *seg)
{
	return seg->sidedef && seg->sidedef->midtexture != 0;
}

bool DebugFinishLine(const line_t *line)
{
	return cv_debugfinishline.value && line && IsFinishLineSpecial(line->special);
}

// Stores the range x1 .. last of the current seg.
void Store(int32_t first, int32_t last)
{
	// An empty range is normal here: the clip loops ask for the gap between neighbours even when
	// there is none.
	if (first <= last)
		R_StoreWallRange(first, last);
}

// The solid clip: x1 .. last hides what lies behind. Storing false runs the
// list update alone (after a see-through range found its wall off screen).
template <bool Storing>
void ClipWallSegment(int32_t first, int32_t last)
{
	g_walloffscreen = false;
	const auto store = [](int32_t a, int32_t b) {
		if constexpr (Storing)
			Store(a, b);
	};
	int32_t start = 0;
	// A range that ends right before first is not skipped, so that touching ranges merge. The
	// right sentinel ends the search.
	while (solidsegs[start].last < first - 1)
		start++;
	if (first < solidsegs[start].first)
	{
		if (last < solidsegs[start].first - 1)
		{
			store(first, last);
			// Tested before the shift, so the array is never written past its end.
			if (newend >= MAXSEGS + 2)
				I_Error("R_ClipSolidWallSegment: Solid Segs overflow!\n");
			std::memmove(&solidsegs[start + 1], &solidsegs[start],
				static_cast<std::size_t>(newend - start) * sizeof(cliprange_t));
			solidsegs[start] = {first, last};
			newend++;
			return;
		}
		store(first, solidsegs[start].first - 1);
		solidsegs[start].first = first;
	}
	if (last <= solidsegs[start].last)
		return;
	int32_t next = start;
	bool merged = false;
	// The right sentinel reaches to the largest column, so a range that touches it ends the loop
	// through the test below, and next + 1 stays within the list.
	while (last >= solidsegs[next + 1].first - 1)
	{
		store(solidsegs[next].last + 1, solidsegs[next + 1].first - 1);
		next++;
		if (last <= solidsegs[next].last)
		{
			solidsegs[start].last = solidsegs[next].last;
			merged = true;
			break;
		}
	}
	if (!merged)
	{
		store(solidsegs[next].last + 1, last);
		solidsegs[start].last = last;
	}
	if (next == start)
		return;
	// Drops the ranges swallowed by start. With 10..20 and 30..40 in the list, a wall at 15..35
	// stores 21..29, makes the first range 10..40 and removes the second.
	const int32_t removed = next - start;
	std::memmove(&solidsegs[start + 1], &solidsegs[next + 1],
		static_cast<std::size_t>(newend - next - 1) * sizeof(cliprange_t));
	newend -= removed;
	if (newend > MAXSEGS + 2)
		I_Error("R_CrunchWallSegment: Solid Segs overflow!\n");
}

// Every part of first .. last that no solid range covers is stored.
void StoreUncovered(int32_t first, int32_t last)
{
	// The same search as in ClipWallSegment, but the list stays as it is. With 10..20 and 30..40
	// covered, 15..50 stores 21..29 and 41..50.
	int32_t start = 0;
	while (solidsegs[start].last < first - 1)
		start++;
	if (first < solidsegs[start].first)
	{
		if (last < solidsegs[start].first - 1)
		{
			Store(first, last);
			return;
		}
		Store(first, solidsegs[start].first - 1);
	}
	if (last <= solidsegs[start].last)
		return;
	while (last >= solidsegs[start + 1].first - 1)
	{
		Store(solidsegs[start].last + 1, solidsegs[start + 1].first - 1);
		start++;
		if (last <= solidsegs[start].last)
			return;
	}
	Store(solidsegs[start].last + 1, last);
}

// The see-through clip; a range whose upper or lower wall fills the view
// height counts as covered afterwards.
void ClipPassWallSegment(int32_t first, int32_t last)
{
	// Cleared first, since a flag left from an earlier line would mark this range as covered.
	g_walloffscreen = false;
	StoreUncovered(first, last);
	if (g_walloffscreen)
		ClipWallSegment<false>(first, last);
}

bool Has3DFloors(const sector_t *s)
{
	return s->ffloors != nullptr;
}

bool AnySlope(const sector_t *s)
{
	return s->f_slope || s->c_slope;
}

// The exit line of a portal line: the first other line of its tag with the
// same tag and special; -1 for none.
int32_t PortalExit(const line_t *line)
{
	const mtag_t tag = Tag_FGet(&line->taglist);
	// The loop ends when the tag iterator runs out and gives a negative index; unusable lines are
	// passed over.
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Lines(tag, n);
		if (index < 0)
			return -1;
		if (static_cast<std::size_t>(index) >= numlines)
			continue;
		const line_t *other = &lines[index];
		if (other != line && other->special == line->special && Tag_FGet(&other->taglist) == tag)
			return index;
	}
}

// What AddLine does with a two-sided line's columns. None stores nothing, Solid stores them and
// hides what lies behind, Pass stores them and leaves the view beyond open.
enum class Clip
{
	None,
	Solid,
	Pass,
};

// How a two-sided line between flat sectors clips.
Clip FlatDecision(const seg_t *seg, bool skyceil, bool skyfloor)
{
	const sector_t *f = frontsector, *b = backsector;
	const side_t *side = seg->sidedef;
	if (!skyceil && !skyfloor)
	{
		// The back sector lies wholly below the front floor or above the front ceiling, so there
		// is no opening.
		if (b->ceilingheight <= f->floorheight || b->floorheight >= f->ceilingheight)
		{
			doorclosed = true;
			return Clip::Solid;
		}
		// The back sector has no height, as with a shut door. It blocks the view if no upper gap
		// shows or a top texture covers it. If its floor is also above the front floor, a bottom
		// texture is needed as well: for a front of 0..128 and a back shut at 64, both textures
		// must be set.
		if (b->ceilingheight <= b->floorheight && (b->ceilingheight >= f->ceilingheight || side->toptexture))
		{
			if (b->floorheight <= f->floorheight)
			{
				doorclosed = true;
				return Clip::Solid;
			}
			doorclosed = side->bottomtexture != 0;
			if (doorclosed)
				return Clip::Solid;
		}
	}
	if (!skyceil && b->ceilingheight != f->ceilingheight)
		return Clip::Pass;
	if (!skyfloor && b->floorheight != f->floorheight)
		return Clip::Pass;
	// The heights match or are hidden by sky, so the line matters just if the two sides look
	// different.
	return R_IsEmptyLine(seg, f, b) ? Clip::None : Clip::Pass;
}

// The same choice as FlatDecision, but each height is compared at both ends of the seg. Planes are
// straight between the ends, so what holds at both holds along the whole seg.
Clip SlopedDecision(const seg_t *seg, bool skyceil, bool skyfloor)
{
	const sector_t *f = frontsector, *b = backsector;
	const side_t *side = seg->sidedef;
	const vertex_t *v1 = seg->v1, *v2 = seg->v2;
	const fixed16_t f1 = P_GetZAt(f->f_slope, v1->x, v1->y, f->floorheight);
	const fixed16_t f2 = P_GetZAt(f->f_slope, v2->x, v2->y, f->floorheight);
	const fixed16_t c1 = P_GetZAt(f->c_slope, v1->x, v1->y, f->ceilingheight);
	const fixed16_t c2 = P_GetZAt(f->c_slope, v2->x, v2->y, f->ceilingheight);
	const fixed16_t bf1 = P_GetZAt(b->f_slope, v1->x, v1->y, b->floorheight);
	const fixed16_t bf2 = P_GetZAt(b->f_slope, v2->x, v2->y, b->floorheight);
	const fixed16_t bc1 = P_GetZAt(b->c_slope, v1->x, v1->y, b->ceilingheight);
	const fixed16_t bc2 = P_GetZAt(b->c_slope, v2->x, v2->y, b->ceilingheight);
	if (!skyceil && !skyfloor)
	{
		if ((bc1 <= f1 && bc2 <= f2) || (bf1 >= c1 && bf2 >= c2))
		{
			doorclosed = true;
			return Clip::Solid;
		}
		if (bc1 <= bf1 && bc2 <= bf2 && ((bc1 >= c1 && bc2 >= c2) || side->toptexture))
		{
			if (bf1 <= f1 && bf2 <= f2)
			{
				doorclosed = true;
				return Clip::Solid;
			}
			doorclosed = side->bottomtexture != 0;
			if (doorclosed)
				return Clip::Solid;
		}
		else
			doorclosed = false;
	}
	if ((skyceil || (bc1 == c1 && bc2 == c2)) && (skyfloor || (bf1 == f1 && bf2 == f2)))
		return R_IsEmptyLine(seg, f, b) ? Clip::None : Clip::Pass;
	return Clip::Pass;
}

// Takes one seg from the view test to the clip list: drop it if it faces away or is off screen,
// turn its angles into columns, then treat it as portal, solid wall or two-sided line. Needs
// frontsector to be set by Subsector and segs to arrive roughly near to far, as covered columns
// are never reopened.
void AddLine(seg_t *line)
{
	g_portal = nullptr;
	if (line->polyowner && !(line->polyowner->flags & POF_RENDERSIDES))
		return;
	binangle_t angle1 = R_PointToAngleEx(viewx, viewy, line->v1->x, line->v1->y);
	binangle_t angle2 = R_PointToAngleEx(viewx, viewy, line->v2->x, line->v2->y);
	const binangle_t span = angle1 - angle2;
	// A negative span means half a turn or more, so the seg is seen from behind.
	if (static_cast<int32_t>(span) < 0)
	{
		curline = line;
		return;
	}
	rw_angle1 = angle1;
	angle1 -= viewangle;
	angle2 -= viewangle;
	const int32_t view = viewssnum & 3;
	const binangle_t c = clipangle[view], d = doubleclipangle[view];
	binangle_t t = angle1 + c;
	// The left end lies outside the view. With a half view of 45 degrees and a full view of 90,
	// angle1 at 60 gives t = 105, which is 15 too far: a seg spanning 10 degrees is dropped, one
	// spanning 40 is cut to start at 45. The right end below mirrors this.
	if (t > d)
	{
		if (span <= t - d)
			return;
		angle1 = c;
	}
	t = c - angle2;
	if (t > d)
	{
		if (span <= t - d)
			return;
		angle2 = 0u - c;
	}
	const int32_t x1 = viewangletox[view][(angle1 + ANGLE_90) >> ANGLETOFINESHIFT];
	const int32_t x2 = viewangletox[view][(angle2 + ANGLE_90) >> ANGLETOFINESHIFT];
	// The seg falls between two columns. x2 is one past the last column, hence the x2 - 1 in the
	// calls below.
	if (x2 <= x1)
		return;

	backsector = line->backsector;
	curline = line;
	line_t *linedef = line->linedef;

	// The portalrender limit stops portals that see each other from nesting without end. A line
	// with no exit, or past the limit, is handled like any other.
	if (linedef->special == kPortalSpecial && line->side == 0 && portalrender < cv_maxportals.value)
	{
		const int32_t exit = PortalExit(linedef);
		if (exit >= 0)
		{
			Portal_Add2Lines(static_cast<int32_t>(linedef - lines), exit, x1, x2);
			// The portal's columns count as solid, so this walk draws nothing behind it.
			ClipWallSegment<true>(x1, x2 - 1);
			return;
		}
	}

	if (!backsector || (cv_debugfinishline.value && (linedef->flags & (ML_IMPASSABLE | ML_BLOCKPLAYERS))))
	{
		ClipWallSegment<true>(x1, x2 - 1);
		return;
	}

	// The back side needs its own scratch sector, because frontsector may still point at ftempsec.
	backsector = R_FakeFlat(backsector, &btempsec, nullptr, nullptr, true);
	doorclosed = false;
	const bool skyceil = backsector->ceilingpic == skyflatnum && backsector->ceilingpic == frontsector->ceilingpic;
	const bool skyfloor = backsector->floorpic == skyflatnum && frontsector->floorpic == skyflatnum;

	Clip clip;
	// With sky above and below there are no upper or lower walls to draw. The line still counts
	// for a debug line, a polyobject, a middle texture, or 3D floors on sectors whose tags differ.
	if (skyceil && skyfloor)
	{
		if (DebugFinishLine(linedef) || line->polyowner || HasMiddle(line))
			clip = Clip::Pass;
		else if (!Has3DFloors(frontsector) && !Has3DFloors(backsector))
			clip = Clip::None;
		else
			clip = Tag_Compare(&frontsector->taglist, &backsector->taglist) ? Clip::None : Clip::Pass;
	}
	else if (!AnySlope(frontsector) && !AnySlope(backsector))
		clip = FlatDecision(line, skyceil, skyfloor);
	else
		clip = SlopedDecision(line, skyceil, skyfloor);

	if (clip == Clip::Solid)
		ClipWallSegment<true>(x1, x2 - 1);
	else if (clip == Clip::Pass)
		ClipPassWallSegment(x1, x2 - 1);
}

// Tells whether some part of a node's bounding box may still be seen. It may say yes for a hidden
// box, which costs time but loses nothing.
bool CheckBBox(const fixed16_t *bspcoord)
{
	const int32_t boxx = viewx <= bspcoord[BOXLEFT] ? 0 : viewx < bspcoord[BOXRIGHT] ? 1 : 2;
	const int32_t boxy = viewy >= bspcoord[BOXTOP] ? 0 : viewy > bspcoord[BOXBOTTOM] ? 1 : 2;
	// The view falls into one of nine fields around the box, numbered 0 to 2, 4 to 6 and 8 to 10.
	// Field 5 is the box itself, where the view is inside.
	const int32_t boxpos = (boxy << 2) + boxx;
	if (boxpos == 5)
		return true;
	// checkcoord names the two corners that bound the box as seen from this field.
	const fixed16_t px1 = bspcoord[checkcoord[boxpos][0]], py1 = bspcoord[checkcoord[boxpos][1]];
	const fixed16_t px2 = bspcoord[checkcoord[boxpos][2]], py2 = bspcoord[checkcoord[boxpos][3]];
	int32_t angle1 = static_cast<int32_t>(R_PointToAngleEx(viewx, viewy, px1, py1) - viewangle);
	int32_t angle2 = static_cast<int32_t>(R_PointToAngleEx(viewx, viewy, px2, py2) - viewangle);
	// As signed values the two angles have wrapped at half a turn behind the view. One end is
	// pushed to the extreme so that the order, and the clipping below, hold again.
	if (angle1 < angle2)
	{
		if (angle1 >= -0x40000000)
			angle2 = INT32_MIN;
		else
			angle1 = INT32_MAX;
	}
	const int32_t view = viewssnum & 3;
	const int32_t c = static_cast<int32_t>(clipangle[view]);
	if (angle2 >= c || angle1 <= -c)
		return false;
	angle1 = std::min(angle1, c);
	angle2 = std::max(angle2, -c);
	const int32_t sx1 = viewangletox[view][(static_cast<binangle_t>(angle1) + ANGLE_90) >> ANGLETOFINESHIFT];
	const int32_t sx2 = viewangletox[view][(static_cast<binangle_t>(angle2) + ANGLE_90) >> ANGLETOFINESHIFT];
	if (sx1 >= sx2)
		return false;
	int32_t start = 0;
	while (solidsegs[start].last < sx2)
		start++;
	// Touching ranges have been merged, so a box is hidden just when a single range covers it from
	// end to end.
	return sx1 < solidsegs[start].first;
}

int32_t PolyobjCompare(const polyobj_t *a, const polyobj_t *b)
{
	return a->viewdist - b->viewdist;
}

// Draws one leaf. The order counts: R_FakeFlat supplies the front sector that the planes and
// AddLine use, and the polyobject segs go in before the subsector's own walls, so that they hide
// the walls behind them.
void Subsector(uint32_t num)
{
	if (num >= numsubsectors)
	{
		CONS_Debug(DBG_RENDER, "R_Subsector: ss %s with numss = %s\n", std::to_string(num).c_str(),
			std::to_string(numsubsectors).c_str());
		return;
	}
	subsector_t *sub = &subsectors[num];
	int32_t floorlightlevel = 0, ceilinglightlevel = 0;
	frontsector = R_FakeFlat(sub->sector, &ftempsec, &floorlightlevel, &ceilinglightlevel, false);
	R_AddSubsectorPlanes(sub, frontsector, floorlightlevel, ceilinglightlevel);
	// Sprites get the mean of both levels, so 200 and 100 give 150. R_AddSubsectorPlanes takes the
	// levels by value, so its 3D floor adjustments don't show here.
	R_AddSprites(sub->sector, (floorlightlevel + ceilinglightlevel) / 2);
	firstseg = -1;

	if (sub->polyList)
	{
		numpolys = 0;
		for (const polyobj_t *po = sub->polyList; po; po = po->subsecnext)
			numpolys++;
		ps_numpolyobjects += numpolys;
		R_SortPolyObjects(sub);
		for (int32_t i = 0; i < numpolys; i++)
		{
			polyobj_t *po = po_ptrs[static_cast<std::size_t>(i)];
			// Sorts the polyobject's own array in place, nearest seg first, since AddLine can't
			// uncover columns again.
			std::stable_sort(po->segs, po->segs + po->numsegs,
				[](const seg_t *a, const seg_t *b) { return R_PolysegCompare(a, b) < 0; });
			for (std::size_t s = 0; s < po->numsegs; s++)
				AddLine(po->segs[s]);
		}
	}

	const std::size_t first = sub->firstline;
	for (std::size_t i = 0; i < sub->numlines && first + i < numsegs; i++)
	{
		seg_t *line = &segs[first + i];
		// Polyobject segs were added above, and minisegs or segs without a line have no wall to
		// draw.
		if (line->polyowner || !line->linedef || line->minisegment)
			continue;
		AddLine(line);
		curline = nullptr;
	}
}

// At a leaf: the portal's cull sector first, then the subsector.
void Leaf(int32_t bspnum)
{
	// A value of -1 stands for a level without nodes, where subsector 0 is the whole map.
	// Otherwise the leaf flag is masked off to get the number.
	const uint32_t num = bspnum == -1 ? 0u : static_cast<uint32_t>(bspnum) & ~static_cast<uint32_t>(NF_SUBSECTOR);
	if (portalcullsector)
	{
		// While a cull sector is set, leaves of other sectors are skipped. The first leaf inside
		// it clears the setting, and the walk draws normally from there on.
		if (num >= numsubsectors || subsectors[num].sector != portalcullsector)
			return;
		portalcullsector = nullptr;
	}
	Subsector(num);
	if (current_node_cache)
		current_node_cache->push_back(num);
}

// The near child is visited by recursion, the far one by going round the loop, which spares a
// stack level for it. Near before far is what lets solidsegs hide later walls.
void RenderBSPNode(int32_t bspnum)
{
	for (;;)
	{
		ps_numbspcalls++;
		if (bspnum == -1 || (bspnum & NF_SUBSECTOR))
		{
			Leaf(bspnum);
			return;
		}
		if (static_cast<std::size_t>(bspnum) >= numnodes)
			return;
		const bspnode_t *bsp = &nodes[bspnum];
		const int32_t side = R_PointOnSide(viewx, viewy, bsp);
		RenderBSPNode(bsp->children[side]);
		// The near side has been drawn by now, so a far box behind solid columns can be skipped
		// with all that is in it.
		if (!CheckBBox(bsp->bbox[side ^ 1]))
			return;
		bspnum = bsp->children[side ^ 1];
	}
}

} // namespace

void R_ClearDrawSegs()
{
	ds_p = 0;
}

void R_ClearClipSegs()
{
	R_PortalClearClipSegs(0, viewwidth);
}

// Leaves columns start to end - 1 open by making both sides of them solid. For 0 and 320 the
// sentinels end at -1 and begin at 320.
void R_PortalClearClipSegs(int32_t start, int32_t end)
{
	solidsegs[0] = {-0x7FFFFFFF, start - 1};
	solidsegs[1] = {end, 0x7FFFFFFF};
	newend = 2;
}

// Hands out the live array, so its content and the count change as soon as the walk goes on.
const cliprange_t *R_SolidSegs(int32_t *count)
{
	*count = newend;
	return solidsegs;
}

// Runs one view pass. While cv_debugrender_freezebsp is on, the first run of a pass records its
// subsectors and later runs replay that list without walking the tree. Turning it off clears the
// lists.
void R_RenderFirstBSPNode(int32_t pass)
{
	current_node_cache = nullptr;
	if (cv_debugrender_freezebsp.value)
	{
		const std::size_t index = static_cast<std::size_t>(std::max(pass, 0));
		if (index < node_cache.size())
		{
			for (const uint32_t num : node_cache[index])
				Subsector(num);
			return;
		}
		node_cache.resize(index + 1);
		// Taken after the resize, which can move the inner lists.
		current_node_cache = &node_cache[index];
	}
	else if (!node_cache.empty())
		node_cache.clear();
	// The root is the last node in the array.
	RenderBSPNode(numnodes == 0 ? -1 : static_cast<int32_t>(numnodes - 1));
	current_node_cache = nullptr;
}

// Fills po_ptrs with the subsector's polyobjects and sorts them by distance to their centres. The
// sort is stable, so equal distances keep the list order and don't flicker.
void R_SortPolyObjects(subsector_t *sub)
{
	// The buffer grows and is not shrunk here, so entries past numpolys may be left from another
	// subsector.
	if (po_ptrs.size() < 2 * static_cast<std::size_t>(numpolys))
		po_ptrs.resize(2 * static_cast<std::size_t>(numpolys));
	int32_t i = 0;
	for (polyobj_t *po = sub->polyList; po && i < numpolys; po = po->subsecnext)
	{
		po->viewdist = R_PointToDist2(viewx, viewy, po->centre.x, po->centre.y);
		po_ptrs[static_cast<std::size_t>(i++)] = po;
	}
	if (numpolys > 1)
		std::stable_sort(po_ptrs.begin(), po_ptrs.begin() + numpolys,
			[](const polyobj_t *a, const polyobj_t *b) { return PolyobjCompare(a, b) < 0; });
}

namespace
{
// Distance along the view direction: the straight distance times the cosine of the angle off the
// view's centre.
fixed16_t Depth(fixed16_t x, fixed16_t y)
{
	return FixedMul(R_PointToDist(x, y), finecosine[(R_PointToAngle(x, y) - viewangle) >> ANGLETOFINESHIFT]);
}

// The point 128 units in from the seg's nearer end.
fixed16_t InnerDepth(const seg_t *seg)
{
	const fixed16_t length = R_PointToDist2(seg->v1->x, seg->v1->y, seg->v2->x, seg->v2->y);
	fixed16_t f;
	// For tiny lengths the division would overflow or divide by zero, so the largest factor stands
	// in.
	if (std::abs(length) <= 512)
		f = length < 0 ? INT32_MIN : INT32_MAX;
	else
		f = FixedDiv2(0x800000, length);
	const fixed16_t d1 = Depth(seg->v1->x, seg->v1->y), d2 = Depth(seg->v2->x, seg->v2->y);
	const vertex_t *nearv = d1 < d2 ? seg->v1 : seg->v2;
	const vertex_t *farv = nearv == seg->v1 ? seg->v2 : seg->v1;
	const fixed16_t px = nearv->x + FixedMul(farv->x - nearv->x, f);
	const fixed16_t py = nearv->y + FixedMul(farv->y - nearv->y, f);
	return Depth(px, py);
}
} // namespace

// Negative when a comes first. The nearer end of each seg decides; when those match, as for two
// segs that share their nearest vertex, the depth of a point further along tells them apart.
int32_t R_PolysegCompare(const seg_t *a, const seg_t *b)
{
	const auto key = [](const seg_t *seg) {
		// Added as unsigned, so a sum past the top wraps to a negative key instead of being a
		// signed overflow.
		const auto wrap = [](fixed16_t d) { return static_cast<int32_t>(static_cast<uint32_t>(d) + 0x0FFFFFFFu); };
		return std::min(wrap(Depth(seg->v1->x, seg->v1->y)), wrap(Depth(seg->v2->x, seg->v2->y)));
	};
	const int32_t ka = key(a), kb = key(b);
	if (ka != kb)
		return static_cast<int32_t>(static_cast<uint32_t>(ka) - static_cast<uint32_t>(kb));
	return static_cast<int32_t>(static_cast<uint32_t>(InnerDepth(a)) - static_cast<uint32_t>(InnerDepth(b)));
}

bool R_IsDebugLine(const seg_t *seg)
{
	return seg && DebugFinishLine(seg->linedef);
}

// True when a two-sided line would show nothing, as both sides look the same. Floor and ceiling
// heights are not compared, so callers must have done that first.
bool R_IsEmptyLine(const seg_t *seg, const sector_t *front, const sector_t *back)
{
	if (R_IsDebugLine(seg) || seg->polyowner)
		return false;
	return back->ceilingpic == front->ceilingpic && back->floorpic == front->floorpic &&
		back->f_slope == front->f_slope && back->c_slope == front->c_slope && back->lightlevel == front->lightlevel &&
		!HasMiddle(seg) && back->floorxoffset == front->floorxoffset && back->flooryoffset == front->flooryoffset &&
		back->floorangle == front->floorangle && back->ceilingxoffset == front->ceilingxoffset &&
		back->ceilingyoffset == front->ceilingyoffset && back->ceilingangle == front->ceilingangle &&
		back->floorlightlevel == front->floorlightlevel && back->floorlightabsolute == front->floorlightabsolute &&
		back->floorlightsector == front->floorlightsector && back->ceilinglightlevel == front->ceilinglightlevel &&
		back->ceilinglightabsolute == front->ceilinglightabsolute &&
		back->ceilinglightsector == front->ceilinglightsector && back->colormap == front->colormap &&
		(!(front->ffloors || back->ffloors) || Tag_Compare(&front->taglist, &back->taglist)) &&
		(!cv_debugfinishline.value || back->damagetype == front->damagetype);
}

// Drops pointers into the level and frees the polyobject buffer, for use when the level goes away.
// It leaves no sentinels counted in the clip list, so the clip segs must be set up again before
// the next walk.
void R_ResetBSP()
{
	frontsector = backsector = nullptr;
	curline = nullptr;
	rw_angle1 = 0;
	doorclosed = false;
	po_ptrs.clear();
	po_ptrs.shrink_to_fit();
	numpolys = 0;
	node_cache.clear();
	current_node_cache = nullptr;
	newend = 0;
	// The scratch copies of the last drawn sectors point into the level.
	ftempsec = btempsec = sector_t{};
}
