// Movement and collision against the map.
#include "playsim/p_map.h"

#include <vector>

#include "playsim/p_mobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"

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

void P_LinkMobjToSector(mobj_t *mo, sector_t *sector)
{
	mo->sprev = &sector->thinglist;
	mo->snext = sector->thinglist;
	if (mo->snext)
		mo->snext->sprev = &mo->snext;
	sector->thinglist = mo;
}

void P_UnlinkMobjFromSector(mobj_t *mo)
{
	if (!mo->sprev)
		return;
	*mo->sprev = mo->snext;
	if (mo->snext)
		mo->snext->sprev = mo->sprev;
	mo->snext = nullptr;
	mo->sprev = nullptr;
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
