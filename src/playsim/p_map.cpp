// Movement and collision against the map.
#include "playsim/p_map.h"

#include <cstdlib>
#include <vector>

#include "core/calltrace.h"
#include "sdl/i_system.h"

#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "render/r_main.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

std::vector<crushrecord_t> crushes;

// Re-reads the object's floor and ceiling from the sector and moves it with a
// plane it rests on (the ceiling for a flipped object); false when it no longer fits.
bool FitObject(mobj_t *mo, const sector_t *sector)
{
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	const bool resting = flipped ? FixedWrapAdd(mo->z, mo->height) == mo->ceilingz : mo->z == mo->floorz;
	mo->floorz = P_GetSectorFloorZAt(sector, mo->x, mo->y);
	mo->ceilingz = P_GetSectorCeilingZAt(sector, mo->x, mo->y);
	if (flipped)
	{
		if (resting || static_cast<int64_t>(mo->z) + mo->height > mo->ceilingz)
			mo->z = FixedWrapSub(mo->ceilingz, mo->height);
		else if (mo->z < mo->floorz)
			mo->z = mo->floorz;
	}
	else
	{
		if (resting || mo->z < mo->floorz)
			mo->z = mo->floorz;
		else if (static_cast<int64_t>(mo->z) + mo->height > mo->ceilingz)
			mo->z = FixedWrapSub(mo->ceilingz, mo->height);
	}
	return static_cast<int64_t>(mo->ceilingz) - mo->floorz >= mo->height;
}

bool CheckObjects(sector_t *sector, bool crush)
{
	bool misfit = false;
	for (mobj_t *mo = sector->thinglist; mo; mo = mo->snext)
	{
		if (P_MobjWasRemoved(mo) || FitObject(mo, sector))
			continue;
		misfit = true;
		if (crush)
			crushes.push_back({mo, sector});
	}
	return misfit;
}

} // namespace

// Stand-in: the real check walks the sector's touching-object nodes, re-runs
// each object's position check against every plane and 3D floor around it and
// damages crushed objects; this one fits each object of the sector's own list
// (and of the sectors carrying its 3D floors) between that sector's planes:
// an object resting on the floor (on the ceiling when flipped) moves with it,
// one pushed by the other plane is moved away from it, and an object whose
// height exceeds the gap between floor and ceiling is a misfit.
bool P_CheckSector(sector_t *sector, bool crush)
{
	bool misfit = CheckObjects(sector, crush);
	for (std::size_t i = 0; i < sector->numattached; i++)
		misfit |= CheckObjects(&sectors[sector->attached[i]], crush);
	return misfit;
}

const crushrecord_t *P_CrushRecords(std::size_t *count)
{
	*count = crushes.size();
	return crushes.data();
}

void P_ClearCrushRecords()
{
	crushes.clear();
}

// Stand-in: the real one also follows the sector's sloped floor and the 3D
// floors' slopes over the body's box; this one asks the sector under the point.
fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height)
{
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	fixed16_t floorz = sector->floorheight;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_SOLID))
			continue;
		const fixed16_t top = P_GetFFloorTopZAt(rover, x, y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, x, y);
		// A slab nearer the body's feet than its head lies below it.
		const int64_t mid = bottom + (static_cast<int64_t>(top) - bottom) / 2;
		const int64_t below = std::llabs(z - mid), above = std::llabs(static_cast<int64_t>(z) + height - mid);
		if (below < above && top > floorz)
			floorz = top;
	}
	return floorz;
}

trymove_t g_tm;

void P_MapStart()
{
	CallTrace_Note("P_MapStart"); // the level start's trace names this step
	if (g_tm.thing)
		I_Error("P_MapStart: g_tm.thing set!");
}

void P_MapEnd()
{
	CallTrace_Note("P_MapEnd"); // the level start's trace names this step
	P_SetTarget2(&g_tm.thing, static_cast<mobj_t *>(nullptr));
}

void P_RestoreTMStruct(const trymove_t &saved)
{
	P_SetTarget2(&g_tm.thing, saved.thing);
	P_SetTarget2(&g_tm.floorthing, saved.floorthing);
	P_SetTarget2(&g_tm.hitthing, saved.hitthing);
	g_tm = saved;
	for (mobj_t **slot : {&g_tm.thing, &g_tm.floorthing, &g_tm.hitthing})
		if (*slot && P_MobjWasRemoved(*slot))
			P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
}

namespace
{
// Stand-in: the swept box-versus-line test reads these; it comes with object movement.
std::vector<line_t *> g_lines;
} // namespace

// Stand-in: the real check also walks the blockmap's lines, polyobjects,
// 3D floors, slopes and objects; this one takes the floor and ceiling of
// the sector at (x, y) and always fits.
bool P_CheckPosition(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result)
{
	P_SetTarget2(&g_tm.thing, thing);
	P_SetTarget2(&g_tm.floorthing, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&g_tm.hitthing, static_cast<mobj_t *>(nullptr));
	g_tm.x = x;
	g_tm.y = y;
	g_tm.bbox[BOXTOP] = FixedWrapAdd(y, thing->radius);
	g_tm.bbox[BOXBOTTOM] = FixedWrapSub(y, thing->radius);
	g_tm.bbox[BOXLEFT] = FixedWrapSub(x, thing->radius);
	g_tm.bbox[BOXRIGHT] = FixedWrapAdd(x, thing->radius);
	g_tm.flags = thing->flags;
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	g_tm.floorz = g_tm.dropoffz = sector->floorheight;
	g_tm.ceilingz = g_tm.ceilingdropoffz = sector->ceilingheight;
	g_tm.floorrover = g_tm.ceilingrover = nullptr;
	g_tm.floorslope = g_tm.ceilingslope = nullptr;
	g_tm.floorpic = sector->floorpic;
	g_tm.ceilingpic = sector->ceilingpic;
	g_tm.ceilingline = nullptr;
	g_tm.blocked = false;
	if (result)
		*result = trymoveresult_t{true, nullptr, nullptr, {0, 0}};
	return true;
}

// Stand-in: the real move steps through the swept test, line crossings and
// step heights; this one places the object and takes the floor and ceiling.
bool P_TryMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool, trymoveresult_t *result)
{
	P_CheckPosition(thing, x, y, result);
	P_UnsetThingPosition(thing);
	thing->floorz = g_tm.floorz;
	thing->ceilingz = g_tm.ceilingz;
	thing->floorrover = g_tm.floorrover;
	thing->ceilingrover = g_tm.ceilingrover;
	thing->x = x;
	thing->y = y;
	P_SetThingPosition(thing);
	return true;
}

// Stand-in: the real ones take the highest (lowest) point of the 3D floor's
// sloped top (bottom) over its control sector; these take the plane heights.
fixed16_t P_VeryTopOfFOF(const ffloor_t *rover)
{
	return *rover->topheight;
}

fixed16_t P_VeryBottomOfFOF(const ffloor_t *rover)
{
	return *rover->bottomheight;
}

void P_TestLine(line_t *line)
{
	g_lines.push_back(line);
}

// Stand-in: the real one also checks the destination, runs the sector
// transitions, snaps the player's views and, with flash, gives the player a
// short freeze and the teleport effects; this one places the object, turns it
// and notes the call.
bool P_Teleport(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, bool flash, bool keepmomentum)
{
	CallTrace_Note("P_Teleport", "%p%s%s", static_cast<void *>(thing), flash ? " flash" : "",
		keepmomentum ? " keepmomentum" : "");
	P_SetOrigin(thing, x, y, z);
	thing->angle = angle;
	if (!keepmomentum)
		thing->momx = thing->momy = thing->momz = 0;
	return true;
}

// Stand-in: the real one doubles the step on water and in sectors flagged for
// it and takes it away in others; this one gives the plain step, doubled
// while the object skips across water.
fixed16_t P_GetThingStepUp(const mobj_t *thing, fixed16_t, fixed16_t)
{
	const fixed16_t step = 24 * mapobjectscale;
	return thing->waterskip ? 2 * step : step;
}
