// Movement and collision against the map: position checks and moves, and
// what objects do when the planes around them move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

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

// The highest floor (the sector's floor or a solid 3D floor's top) at (x, y)
// on which a body of that height standing at z would rest.
fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height);
struct ffloor_t;
struct line_t;
struct mobj_t;
struct pslope_t;

// The try-move state, overwritten by every position check.
struct trymove_t
{
	mobj_t *thing;
	fixed16_t x, y;
	fixed16_t bbox[4];
	uint32_t flags;
	fixed16_t floorz, ceilingz;
	fixed16_t dropoffz, ceilingdropoffz;
	ffloor_t *floorrover, *ceilingrover;
	pslope_t *floorslope, *ceilingslope;
	int32_t floorpic, ceilingpic;
	line_t *ceilingline;
	int32_t blocked;
	int32_t sweep; // while set, lines are collected for the swept test
	fixed16_t maxstep;
};
extern trymove_t g_tm;

struct trymoveresult_t
{
	int32_t success;
	line_t *line;
	mobj_t *mo;
	fixed16_t normal[2];
};

// Whether the object fits at (x, y); fills g_tm.
bool P_CheckPosition(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result);
// Moves the object to (x, y) when it fits; whether it moved.
bool P_TryMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result);
// Adds a line to the collection of the swept collision test.
void P_TestLine(line_t *line);

// Teleports an object: a player's view snaps; flash gives the teleport
// effects; unless keepmomentum is set the momentum is cleared.
bool P_Teleport(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, bool flash, bool keepmomentum);
