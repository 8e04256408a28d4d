// The level start's state, and the level's tables freed and emptied: the
// player starts, the minimap frame, and the frame interpolators of the movers
// a network save brings back.
#include "world/p_setup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "math/m_bbox.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_data.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_interp.h"
#include "resources/p_mapheader.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/p_udmf.h"
#include "world/taglist.h"

// Holds the globals of a level start, resets them, and clears up after a level. P_UnloadLevel
// frees the level's memory and then has each module drop what pointed into it.
// P_CreateLoadedThinkerInterpolators uses a thinker's function pointer to find its record type and
// passes what it moves to levelinterp_hooks. P_InitMinimapInfo derives the minimap's scale and
// offsets from two helper things, or from P_GetMapBounds if the map has none.
bool levelloading = false;
bool g_reloadinggamestate = false;
uint32_t maptol = 0;
char *maplumpname = nullptr;
int32_t numcoopstarts = 0;
int32_t oldbest = -1;
minimapinfo_t minimapinfo;
levelinterp_hooks_t levelinterp_hooks;

namespace
{
constexpr uint16_t MT_MINIMAPBOUND_NUM = 770;
} // namespace

// levelinterp_hooks is not reset here, so installed hooks stay in place from level to level.
void P_ResetSetupState()
{
	levelloading = g_reloadinggamestate = false;
	maptol = 0;
	maplumpname = nullptr;
	numcoopstarts = 0;
	oldbest = -1;
	minimapinfo = {};
}

// Counts and pointers are cleared together, so no count can promise a start that is gone.
// P_CountCoopStarts relies on the null entries.
void P_ClearPlayerStarts()
{
	numbluectfstarts = numredctfstarts = numdmstarts = numfaultstarts = 0;
	faultstart = nullptr;
	std::fill(std::begin(redctfstarts), std::end(redctfstarts), nullptr);
	std::fill(std::begin(bluectfstarts), std::end(bluectfstarts), nullptr);
	std::fill(std::begin(playerstarts), std::end(playerstarts), nullptr);
	std::fill(std::begin(deathmatchstarts), std::end(deathmatchstarts), nullptr);
	P_ClearTubeWaypoints();
}

namespace
{
// A null sector is passed over, so callers may hand on a record's sector unchecked. The last
// argument of the hook is true for the ceiling.
void InterpolatePlanes(thinker_t *th, sector_t *sector, bool floor, bool ceiling)
{
	if (!sector)
		return;
	if (floor)
		levelinterp_hooks.sector_plane(th, sector, false);
	if (ceiling)
		levelinterp_hooks.sector_plane(th, sector, true);
}

// The 3D-floor movers, whose record names their control sector: both its planes;
// whether the thinker is one of them.
template <auto... Thinks>
bool InterpolatedControlPlanes(thinker_t *th)
{
	// Expands to one test for each listed function, and || stops at the first match. The comma
	// makes a match yield true although InterpolatePlanes returns nothing, so a record with a null
	// sector still counts as found.
	return ((th->function == P_ThinkerFunction<Thinks>() &&
				(InterpolatePlanes(th, reinterpret_cast<thinkrecord_t<Thinks> *>(th)->sector, true, true), true)) ||
		...);
}

// A waypoint mover carries its polyobject's children and their control sectors.
void InterpolatePolyobject(thinker_t *th, polyobj_t *po, bool family)
{
	levelinterp_hooks.polyobj(th, po);
	if (!family)
		return;
	InterpolatePlanes(th, Polyobj_ControlSector(po), true, true);
	// Children are found by the parent number they store, one level deep. The child != po test
	// keeps a polyobject that names itself as parent from being registered twice.
	for (int32_t i = 0; i < numPolyObjects; i++)
		if (polyobj_t *child = &PolyObjects[i]; child->parent == po->id && child != po)
		{
			levelinterp_hooks.polyobj(th, child);
			InterpolatePlanes(th, Polyobj_ControlSector(child), true, true);
		}
}

// A fade changes only how see-through the polyobject is: nothing to draw between tics.
bool IsPolyobjectMover(const thinker_t *th)
{
	for (actionf_p1 kind : {T_PolyObjRotate, T_PolyObjMove, T_PolyObjWaypoint, T_PolyDoorSlide, T_PolyDoorSwing,
			 T_PolyObjDisplace, T_PolyObjRotDisplace, T_PolyObjFlag})
		if (th->function == kind)
			return true;
	return false;
}
} // namespace

// The function pointer is the only sign of which record surrounds the thinker, so each cast must
// stay behind its own comparison. A thinker of any other kind gets no interpolator.
void P_CreateLoadedThinkerInterpolators(thinker_t *th)
{
	const actionf_p1 f = th->function;
	// A crusher registers the floor as well as the ceiling; a plain ceiling mover registers the
	// ceiling only.
	if (f == T_MoveCeiling || f == T_CrushCeiling)
		InterpolatePlanes(th, reinterpret_cast<ceiling_t *>(th)->sector, f == T_CrushCeiling, true);
	else if (f == T_MoveFloor)
		InterpolatePlanes(th, reinterpret_cast<floormover_t *>(th)->sector, true, false);
	else if (f == T_MoveElevator)
		InterpolatePlanes(th, reinterpret_cast<elevator_t *>(th)->sector, true, true);
	else if (f == T_ContinuousFalling)
		InterpolatePlanes(th, reinterpret_cast<continuousfall_t *>(th)->sector, true, true);
	else if (InterpolatedControlPlanes<T_FloatSector, T_BounceCheese, T_StartCrumble, T_MarioBlock, T_ThwompSector,
				 T_RaiseSector>(th))
		return;
	else if (f == P_ThinkerFunction<T_PlaneDisplace>())
	{
		const auto *pd = reinterpret_cast<const planedisplace_t *>(th);
		// The affected sector is stored as a number, so it is checked against the table before it
		// becomes a pointer; a bad one is ignored.
		if (pd->affectee >= 0 && static_cast<std::size_t>(pd->affectee) < numsectors)
			InterpolatePlanes(th, &sectors[pd->affectee], true, false);
	}
	else if (f == P_ThinkerFunction<T_Scroll>())
	{
		const auto *s = reinterpret_cast<const scroller_t *>(th);
		// The same affectee field indexes sides or sectors depending on the scroller's type, so
		// each case tests its own table's size. Other types get nothing.
		if (s->type == SC_SIDE && s->affectee >= 0 && static_cast<std::size_t>(s->affectee) < numsides)
			levelinterp_hooks.side_scroll(th, &sides[s->affectee]);
		else if ((s->type == SC_FLOOR || s->type == SC_CEILING) && s->affectee >= 0 &&
			static_cast<std::size_t>(s->affectee) < numsectors)
			levelinterp_hooks.sector_scroll(th, &sectors[s->affectee], s->type == SC_CEILING);
	}
	else if (f == T_DynamicSlopeLine || f == T_DynamicSlopeVert)
	{
		pslope_t *slope = f == T_DynamicSlopeLine ? reinterpret_cast<dynlineslope_t *>(th)->slope
												  : reinterpret_cast<dynvertexslope_t *>(th)->slope;
		if (slope)
			levelinterp_hooks.dyn_slope(th, slope);
	}
	else if (IsPolyobjectMover(th))
		// Every polyobject mover's record starts with its polyobject's number.
		if (polyobj_t *po = Polyobj_GetForNum(reinterpret_cast<const polyrotate_t *>(th)->polyid))
			InterpolatePolyobject(th, po, f == T_PolyObjWaypoint);
}

void P_UnloadLevel()
{
	// From here on pointers into the level's memory are stale, so the steps below must clear them
	// without following them. P_InitThinkers likewise starts the lists afresh instead of removing
	// thinkers one by one.
	Z_FreeTags(ZT_LEVEL, ZT_PURGELEVEL - 1);
	P_ResetMapData();
	extra_colormaps = nullptr;
	encoremap = nullptr;
	P_ResetBlockMap();
	curmapvirt = nullptr; // the map's lumps live in the level's memory
	g_quakes = nullptr;
	P_ResetMoveChecks();
	Taglist_ResetGlobalTables(); // no sector or line is left to tag
	P_ResetSlopes();
	Polyobj_ResetLevel();
	P_ResetTextmapReader();
	P_InitThinkers();
	P_ResetLevelObjects();
	P_ForgetCameraSubsectors();
	levelinterp_hooks.reset_level(); // their records live in the level's memory
	mobjcache = nullptr;
	P_ClearPlayerStarts();
}

// Stops at the first gap: with starts 0, 1 and 3 present the result is 2.
int32_t P_CountCoopStarts()
{
	int32_t count = 0;
	while (count < 16 && playerstarts[count])
		count++;
	return count;
}

void P_InitMinimapInfo(const mapheader_t *header)
{
	minimapinfo.minimap_pic = header->minimap;
	int32_t count = 0;
	int32_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MAX, maxy = INT32_MAX;
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		const mapthing_t &mt = mapthings[i];
		if (mt.type != MT_MINIMAPBOUND_NUM)
			continue;
		// The first helper sets both ends of each range and the second widens them, so the two may
		// be any pair of opposite corners in either order.
		if (count++ == 0)
		{
			minx = maxx = mt.x;
			miny = maxy = mt.y;
			continue;
		}
		minx = std::min<int32_t>(minx, mt.x);
		maxx = std::max<int32_t>(maxx, mt.x);
		miny = std::min<int32_t>(miny, mt.y);
		maxy = std::max<int32_t>(maxy, mt.y);
	}
	if (count == 0)
	{
		fixed16_t box[4];
		P_GetMapBounds(box);
		// The bounds are in fixed point, the helper things in whole units; the shift brings both
		// to whole units.
		minx = box[BOXLEFT] >> FRACBITS;
		maxx = box[BOXRIGHT] >> FRACBITS;
		miny = box[BOXBOTTOM] >> FRACBITS;
		maxy = box[BOXTOP] >> FRACBITS;
	}
	else if (count != 2)
		I_Error("P_InitMinimapInfo: Too %s minimap helper objects! (found %s of mapthingnum %d, should have 2)",
			count == 1 ? "few" : "many", sizeu1(static_cast<std::size_t>(count)), MT_MINIMAPBOUND_NUM);

	minimapinfo_t &mm = minimapinfo;
	mm.min_x = minx;
	mm.max_x = maxx;
	mm.min_y = miny;
	mm.max_y = maxy;
	mm.map_w = maxx - minx;
	mm.map_h = maxy - miny;
	mm.minimap_w = mm.minimap_h = 100;
	// For a map 4096 wide and 2048 high, xscale comes to 100.0 and yscale to 200.0, in steps where
	// 1.0 stands for one pixel per 4096 units.
	const fixed16_t xscale = FixedDiv(100 * FRACUNIT, mm.map_w * 16);
	const fixed16_t yscale = FixedDiv(100 * FRACUNIT, mm.map_h * 16);
	fixed16_t zoom = xscale;
	// The smaller scale wins so that the longer side fills 100 pixels. For 4096 by 2048 the height
	// becomes 100.0 * 2048 >> 12 = 50; equal scales leave both at 100.
	if (xscale < yscale)
		mm.minimap_h = FixedMul(xscale, mm.map_h) >> 12;
	else if (yscale < xscale)
	{
		zoom = yscale;
		mm.minimap_w = FixedMul(yscale, mm.map_w) >> 12;
	}
	zoom >>= 12;
	// Takes off a twentieth to leave a margin. In the example the zoom is 1600, or 100 pixels
	// across 4096 units in 16.16, and drops to 1520, or 95 pixels.
	mm.zoom = zoom - zoom / 20;
	// The map's centre in minimap pixels. With minx -1024 and width 4096 the centre is at 1024,
	// and 1520 * 1024 is 23.75 pixels.
	mm.offs_x = FixedMul(mm.zoom, (mm.map_w / 2 + minx) * FRACUNIT);
	mm.offs_y = FixedMul(mm.zoom, (mm.map_h / 2 + miny) * FRACUNIT);
}
