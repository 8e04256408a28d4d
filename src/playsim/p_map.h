// Movement and collision against the map: what objects do when the planes
// around them move.
#pragma once

#include <cstddef>

struct mobj_t;
struct sector_t;

// After a sector's planes moved: re-fits every object touching the sector (and
// the sectors carrying its 3D floors), carrying those that rest on a moved
// plane; crushes the ones that no longer fit when crush is set. True when some
// object no longer fits between its floor and ceiling.
bool P_CheckSector(sector_t *sector, bool crush);

// Stand-in: objects are not positioned by movement yet, so tests and callers
// link them into a sector's object list (sector->thinglist through snext/sprev)
// by hand; the real P_SetThingPosition links every object it places.
void P_LinkMobjToSector(mobj_t *mo, sector_t *sector);
void P_UnlinkMobjFromSector(mobj_t *mo);

// Stand-in record of the crushes P_CheckSector dealt, in order; the real one
// damages the crushed objects instead.
struct crushrecord_t
{
	mobj_t *mo;
	sector_t *sector;
};
const crushrecord_t *P_CrushRecords(std::size_t *count);
void P_ClearCrushRecords();
