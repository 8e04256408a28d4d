// What objects do when the planes around them move: carried, squeezed, crushed.
#include <algorithm>
#include <cstdlib>

#include "math/m_bbox.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_map_local.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "state/d_netstate.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

using p_map_local::secnode_changes;

namespace
{

bool nofit;
bool crushchange;

} // namespace

void p_map_local::ResetSectorChange()
{
	nofit = crushchange = false;
}

namespace
{

bool SolidFor(const ffloor_t *rover, const mobj_t *thing)
{
	return (rover->fofflags & FOF_EXISTS) && (rover->fofflags & (thing->player ? FOF_BLOCKPLAYER : FOF_BLOCKOTHERS));
}

// Solid 3D floors of the sector reaching down to the ceiling that the object sits under.
bool BlockedAbove(const ffloor_t *rover, const mobj_t *thing)
{
	if (!SolidFor(rover, thing))
		return false;
	const fixed16_t top = *rover->topheight, bottom = *rover->bottomheight;
	if (bottom > thing->ceilingz)
		return false;
	const int64_t middle = (static_cast<int64_t>(top) + bottom) / 2;
	const int64_t thingtop = static_cast<int64_t>(thing->z) + thing->height;
	return std::abs(middle - thingtop) <= std::abs(middle - thing->z);
}

// The player whose crumbling 3D floor crushes the object.
mobj_t *CrusherAuthor(const mobj_t *thing, const sector_t *sector)
{
	const actionf_p1 crumble = P_ThinkerFunction<T_StartCrumble>();
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!BlockedAbove(rover, thing) || rover->secnum >= numsectors)
			continue;
		for (thinker_t *th = thlist[THINK_MAIN].next; th != &thlist[THINK_MAIN]; th = th->next)
		{
			if (th->function != crumble)
				continue;
			const crumbler_t *crumbler = reinterpret_cast<const crumbler_t *>(th);
			if (crumbler->sector != &sectors[rover->secnum] || crumbler->sourceline != rover->master)
				continue;
			if (crumbler->player && crumbler->player->mo && crumbler->player->mo != thing &&
				!P_MobjWasRemoved(crumbler->player->mo))
				return crumbler->player->mo;
		}
	}
	return nullptr;
}

// An object the gap no longer holds: a pushable stops the mover, a shootable is crushed.
bool Squeezed(mobj_t *thing, bool realcrush)
{
	const sector_t *sector = thing->subsector->sector;
	const int64_t top = static_cast<int64_t>(thing->z) + thing->height;
	if (thing->ceilingz < top && thing->z <= thing->ceilingz)
	{
		if ((thing->flags & MF_PUSHABLE) && !(thing->flags & MF_SHOOTABLE))
		{
			bool blocked = sector->ceilingheight < top;
			for (const ffloor_t *rover = sector->ffloors; rover && !blocked; rover = rover->next)
				blocked = BlockedAbove(rover, thing);
			if (blocked)
				nofit = true;
			return !blocked;
		}
		if (!realcrush || !(thing->flags & MF_SHOOTABLE))
			return true;
		if (netgame && thing->player && thing->player->spectator)
		{
			P_DamageMobj(thing, nullptr, nullptr, 1, DMG_SPECTATOR);
			return true;
		}
		mobj_t *author = CrusherAuthor(thing, sector);
		P_DamageMobj(thing, author, author, 1, DMG_CRUSHED);
		return true;
	}
	if (realcrush && crushchange)
		P_DamageMobj(thing, nullptr, nullptr, 1, DMG_NORMAL);
	return true;
}

// Moves the object onto its new floor (ceiling) when it rested on a surface
// that moved, or out of a plane that closed in on it in the air.
void Carry(mobj_t *thing, bool wasonground, bool changed, const ffloor_t *oldrover)
{
	const bool flipped = thing->eflags & MFE_VERTICALFLIP;
	if (wasonground && !(thing->flags & MF_NOGRAVITY) && changed && (!oldrover || SolidFor(oldrover, thing)))
	{
		if (flipped)
		{
			thing->pmomz = thing->ceilingz - (thing->z + thing->height);
			thing->z = thing->ceilingz - thing->height;
		}
		else
		{
			thing->pmomz = thing->floorz - thing->z;
			thing->z = thing->floorz;
		}
		thing->eflags |= MFE_APPLYPMOMZ;
	}
	else if (!wasonground)
	{
		if (!flipped && static_cast<int64_t>(thing->z) + thing->height > thing->ceilingz)
			thing->z = thing->ceilingz - thing->height;
		else if (flipped && thing->z < thing->floorz)
			thing->z = thing->floorz;
	}
}

// Takes the sector's first node not yet visited after each object, so that
// what processing adds or removes does no harm: while the list stays as it
// was, that node comes after the one just processed; after a change the
// search starts again from the head. False when the test pass found a misfit.
bool WalkSector(sector_t *sector, bool realcrush)
{
	msecnode_t *node = sector->touching_thinglist;
	for (;;)
	{
		while (node && node->visited)
			node = node->m_thinglist_next;
		if (!node)
			return true;
		node->visited = true;
		mobj_t *thing = node->m_thing;
		if (thing->flags & MF_NOBLOCKMAP)
			continue;
		const uint32_t changes = secnode_changes;
		if (!PIT_ChangeSector(thing, realcrush) && !realcrush)
			return false;
		if (secnode_changes != changes)
			node = sector->touching_thinglist;
	}
}

void ClearVisited(sector_t *sector)
{
	secnode_changes++;
	for (msecnode_t *node = sector->touching_thinglist; node; node = node->m_thinglist_next)
		node->visited = false;
}

// False when the test pass meets an object that does not fit.
bool ChangeInPolyobj(mobj_t *thing, const polyobj_t *po, bool realcrush)
{
	return !P_MobjInsidePolyobj(po, thing) || PIT_ChangeSector(thing, realcrush) || realcrush;
}

// The objects inside solid polyobjects that this sector controls.
bool WalkPolyobjects(sector_t *sector, bool realcrush)
{
	validcount++;
	for (std::size_t i = 0; i < sector->linecount; i++)
	{
		polyobj_t *po = sector->lines[i]->polyobj;
		if (!po || po->validcount == validcount || !(po->flags & POF_SOLID) || !po->numlines ||
			po->lines[0]->backsector != sector)
			continue;
		po->validcount = validcount;
		const int32_t ylow = std::max(std::min(po->blockcells[0], po->blockcells[1]), 0);
		const int32_t yhigh = std::min(std::max(po->blockcells[0], po->blockcells[1]), bmapheight - 1);
		const int32_t xlow = std::max(std::min(po->blockcells[2], po->blockcells[3]), 0);
		const int32_t xhigh = std::min(std::max(po->blockcells[2], po->blockcells[3]), bmapwidth - 1);
		for (int32_t y = ylow; y <= yhigh; y++)
			for (int32_t x = xlow; x <= xhigh; x++)
				for (mobj_t *thing = blocklinks[y * bmapwidth + x]; thing;)
				{
					mobj_t *next = thing->bnext;
					if (!ChangeInPolyobj(thing, po, realcrush))
						return false;
					thing = next;
				}
	}
	return true;
}

bool RunPass(sector_t *sector, bool realcrush)
{
	if (!WalkPolyobjects(sector, realcrush))
		return false;
	for (std::size_t i = 0; i < sector->numattached; i++)
	{
		if (sector->attached[i] >= numsectors)
			continue;
		sector_t *attached = &sectors[sector->attached[i]];
		ClearVisited(attached);
		attached->moved = true;
		P_RecalcPrecipInSector(attached);
		if (sector->attachedsolid[i] && !WalkSector(attached, realcrush))
			return false;
	}
	sector->moved = true;
	ClearVisited(sector);
	return WalkSector(sector, realcrush);
}

} // namespace

bool PIT_ChangeSector(mobj_t *thing, bool realcrush)
{
	if (thing->flags & MF_NOCLIPHEIGHT)
		return true;
	const bool flipped = thing->eflags & MFE_VERTICALFLIP;
	const fixed16_t oldz = thing->z, oldfloorz = thing->floorz, oldsurface = flipped ? thing->ceilingz : thing->floorz;
	const ffloor_t *oldrover = flipped ? thing->ceilingrover : thing->floorrover;
	const bool wasonground = P_IsObjectOnGround(thing);
	const binangle_t pitch = thing->pitch, roll = thing->roll;

	P_CheckPosition(thing, thing->x, thing->y, nullptr);
	if (P_MobjWasRemoved(thing))
		return true;
	const bool changed = (flipped ? g_tm.ceilingz : g_tm.floorz) != oldsurface;
	thing->floorz = g_tm.floorz;
	thing->ceilingz = g_tm.ceilingz;
	thing->floorrover = g_tm.floorrover;
	thing->ceilingrover = g_tm.ceilingrover;

	if (static_cast<int64_t>(oldfloorz) + thing->height < thing->floorz)
		return true;

	Carry(thing, wasonground, changed, oldrover);
	if (thing->player && P_MobjFlip(thing) * (thing->z - oldz) > 0)
		P_PlayerHitFloor(thing->player, !wasonground, pitch, roll);
	if (P_MobjWasRemoved(thing))
		return true;
	thing->eflags &= ~MFE_ONGROUND;

	if (static_cast<int64_t>(thing->ceilingz) - thing->floorz >= thing->height || thing->z < thing->floorz ||
		!(thing->flags & (MF_SHOOTABLE | MF_PUSHABLE)))
		return true;
	return Squeezed(thing, realcrush);
}

bool P_CheckSector(sector_t *sector, bool crunch)
{
	nofit = false;
	crushchange = crunch;
	if (!RunPass(sector, false))
	{
		nofit = true;
		return true;
	}
	RunPass(sector, true);
	return nofit;
}
