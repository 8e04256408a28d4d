#include "render/r_bsp.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "kart/k_terrain.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

sector_t *SectorAt(int32_t index)
{
	return sectors && index >= 0 && static_cast<std::size_t>(index) < numsectors ? &sectors[index] : nullptr;
}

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
	const camera_t &cam = camera[viewssnum & 3];
	const sector_t *from = viewsector;
	if (cam.chase)
	{
		const subsector_t *sub = R_PointInSubsector(cam.x, cam.y);
		from = sub ? sub->sector : nullptr;
	}
	return from ? SectorAt(from->heightsec) : nullptr;
}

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
	const uint32_t both = flags & (FOF_BOTHPLANES | FOF_INVERTPLANES);
	return (own_side && both != FOF_INVERTPLANES) || (other_side && both != 0);
}

int32_t DamageOf(const ffloor_t *fof, uint32_t flip)
{
	const sector_t *control = fof->master ? fof->master->frontsector : nullptr;
	if (!control)
		return 0;
	return !(fof->fofflags & FOF_BLOCKPLAYER) || (control->flags & flip) ? control->damagetype : 0;
}

void FillSlot(visplane_t *plane, fixed16_t height, pslope_t *slope, ffloor_t *fof, polyobj_t *polyobj)
{
	ffloorplane_t &slot = ffloor[numffloors++];
	slot.plane = plane;
	slot.height = height;
	slot.slope = slope;
	slot.fof = fof;
	slot.polyobj = polyobj;
}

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
		return entry.extra_colormap ? *entry.extra_colormap : nullptr;
	}
};

void AddFFloorPlanes(sector_t *real, sector_t *front, fixed16_t floorcenter, fixed16_t ceilingcenter)
{
	const PlaneLights lights{front};
	const line_t *viewcull = viewsector ? viewsector->cullheight : nullptr;
	for (ffloor_t *rover = front->ffloors; rover && numffloors < MAXFFLOORS; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || (!(rover->fofflags & FOF_RENDERPLANES) && !cv_debugfinishline.value))
			continue;
		if (real->cullheight && R_DoCulling(real->cullheight, viewcull, viewz, *rover->bottomheight, *rover->topheight))
		{
			rover->norender = leveltime;
			continue;
		}
		sector_t *control = SectorAt(static_cast<int32_t>(rover->secnum));

		const fixed16_t bottom = BottomAt(rover, viewx, viewy);
		const fixed16_t bottomcenter = BottomAt(rover, front->soundorg.x, front->soundorg.y);
		if (bottomcenter >= floorcenter && bottomcenter <= ceilingcenter &&
			FacesView(rover->fofflags, viewz<bottom, viewz> bottom))
		{
			const int32_t damage = DamageOf(rover, MSF_FLIPSPECIAL_CEILING);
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

void AddPolyobjectPlanes(subsector_t *sub, sector_t *front, fixed16_t floorcenter, fixed16_t ceilingcenter)
{
	const PlaneLights lights{front};
	for (polyobj_t *po = sub->polyList; po && numffloors < MAXFFLOORS; po = po->subsecnext)
	{
		if (!(po->flags & (POF_RENDERTOP | POF_RENDERBOTTOM)) || po->numlines == 0 || !po->lines[0] ||
			!po->lines[0]->backsector)
			continue;
		sector_t *p = po->lines[0]->backsector;
		if (p->floorheight >= floorcenter && p->floorheight <= ceilingcenter && p->floorheight > viewz)
		{
			visplane_t *plane = R_FindPlane(p->floorheight, p->floorpic, lights.Level(p->floorheight, true),
				p->floorxoffset, p->flooryoffset, p->floorangle - po->angle, lights.Colormap(p->floorheight, true),
				nullptr, po, nullptr, R_NoEncore(p, FlatAt(p->floorpic), true), false, true, front,
				PolyDamage(p, MSF_FLIPSPECIAL_CEILING, MSF_FLIPSPECIAL_FLOOR));
			FillSlot(plane, p->floorheight, nullptr, nullptr, po);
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
		}
	}
}

} // namespace

sector_t *R_FakeFlat(sector_t *sec, sector_t *tempsec, int32_t *floorlightlevel, int32_t *ceilinglightlevel, bool back)
{
	const auto lights = [&](const sector_t *from) {
		if (floorlightlevel)
			*floorlightlevel = FloorLight(from);
		if (ceilinglightlevel)
			*ceilinglightlevel = CeilingLight(from);
	};
	lights(sec);
	sector_t *s = SectorAt(sec->heightsec);
	if (sec->colormap || !s)
		return sec;

	const sector_t *viewheightsec = ViewHeightSector();
	const bool underwater = viewheightsec && viewz <= viewheightsec->floorheight;

	*tempsec = *sec;
	tempsec->floorheight = s->floorheight;
	tempsec->ceilingheight = s->ceilingheight;
	if (underwater)
	{
		tempsec->floorheight = sec->floorheight;
		tempsec->ceilingheight = s->floorheight - 1;
	}

	if ((underwater && !back) || viewz <= s->floorheight)
	{
		SetFloorLook(tempsec, FloorLook(s));
		if (underwater)
		{
			if (s->ceilingpic == skyflatnum)
			{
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

void R_Prep3DFloors(sector_t *sector)
{
	int32_t count = 1;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		if (CastsLight(rover))
			count += (rover->fofflags & FOF_DOUBLESHADOW) ? 2 : 1;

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
	list[0].lightlevel = &sector->lightlevel;
	list[0].extra_colormap = &sector->colormap;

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

int32_t R_GetPlaneLight(const sector_t *sector, fixed16_t planeheight, bool underside)
{
	for (int32_t i = 1; i < sector->numlights; i++)
	{
		const fixed16_t height = sector->lightlist[i].height;
		if (underside ? height < planeheight : height <= planeheight)
			return i - 1;
	}
	return std::max(sector->numlights - 1, 0);
}

bool R_NoEncore(const sector_t *sector, const levelflat_t *flat, bool ceiling)
{
	const bool invert = (sector->flags & MSF_INVERTENCORE) != 0;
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
	if (fof)
		return (fof->fofflags & FOF_RIPPLE) != 0;
	return (sector->flags & (ceiling ? MSF_RIPPLE_CEILING : MSF_RIPPLE_FLOOR)) != 0;
}

void R_AddSubsectorPlanes(subsector_t *sub, sector_t *frontsector, int32_t floorlightlevel, int32_t ceilinglightlevel)
{
	sector_t *real = sub->sector;
	const fixed16_t cx = frontsector->soundorg.x, cy = frontsector->soundorg.y;
	const fixed16_t floorcenter = P_GetSectorFloorZAt(frontsector, cx, cy);
	const fixed16_t ceilingcenter = P_GetSectorCeilingZAt(frontsector, cx, cy);
	customcolormap_t *floorcolormap = frontsector->colormap, *ceilingcolormap = frontsector->colormap;

	if (frontsector->ffloors)
	{
		bool moved = frontsector->moved == 1;
		for (const ffloor_t *rover = frontsector->ffloors; rover && !moved && frontsector->moved == 0;
			 rover = rover->next)
			if (const sector_t *control = SectorAt(static_cast<int32_t>(rover->secnum)))
				moved = control->moved == 1;
		if (moved)
		{
			real->numlights = 0;
			frontsector->numlights = 0;
			R_Prep3DFloors(frontsector);
			real->lightlist = frontsector->lightlist;
			real->numlights = frontsector->numlights;
			real->moved = frontsector->moved = 0;
		}
		const PlaneLights lights{frontsector};
		if (!SectorAt(frontsector->floorlightsector) && !frontsector->floorlightabsolute)
			floorlightlevel = std::clamp(frontsector->floorlightlevel + lights.Level(floorcenter, false), 0, 255);
		if (!SectorAt(frontsector->ceilinglightsector) && !frontsector->ceilinglightabsolute)
			ceilinglightlevel = std::clamp(frontsector->ceilinglightlevel + lights.Level(ceilingcenter, false), 0, 255);
		floorcolormap = lights.Colormap(floorcenter, false);
		ceilingcolormap = lights.Colormap(ceilingcenter, false);
	}
	real->colormap = frontsector->colormap;

	const sector_t *control = SectorAt(frontsector->heightsec);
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

	numffloors = 0;
	ffloor[0].plane = nullptr;
	ffloor[0].slope = nullptr;
	ffloor[0].polyobj = nullptr;
	AddFFloorPlanes(real, frontsector, floorcenter, ceilingcenter);
	AddPolyobjectPlanes(sub, frontsector, floorcenter, ceilingcenter);
}
