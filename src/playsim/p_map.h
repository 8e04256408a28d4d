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

struct precipobj_t;

// The try-move state, overwritten by every position check. Saved and put
// back by value around nested checks (P_RestoreTMStruct).
struct trymove_t
{
	mobj_t *thing; // counted
	fixed16_t x, y;
	fixed16_t bbox[4];
	uint32_t flags;
	precipobj_t *precipthing; // whose sector nodes are being built
	fixed16_t precipbbox[4];
	int32_t floatok; // the gap is tall enough for the object
	fixed16_t floorz, ceilingz;
	fixed16_t dropoffz, ceilingdropoffz;
	mobj_t *floorthing; // counted; no check stores an object here
	mobj_t *hitthing;   // counted; no check stores an object here
	ffloor_t *floorrover, *ceilingrover;
	pslope_t *floorslope, *ceilingslope;
	int32_t floorpic, ceilingpic;
	fixed16_t floorstep, ceilingstep;
	line_t *ceilingline;
	int32_t blocked;
	int32_t sweep; // while set, lines are collected for the swept test
	fixed16_t maxstep;
};
extern trymove_t g_tm;

// Bracket every block of map work; no reference of g_tm outlives it.
// P_MapStart with g_tm.thing still set is fatal.
void P_MapStart();
void P_MapEnd();
// Puts a saved try-move state back, keeping the reference counts; references
// to objects removed meanwhile are dropped.
void P_RestoreTMStruct(const trymove_t &saved);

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
// The very top and bottom of a 3D floor: the highest point of its top and the
// lowest point of its bottom.
fixed16_t P_VeryTopOfFOF(const ffloor_t *rover);
fixed16_t P_VeryBottomOfFOF(const ffloor_t *rover);
// How high the object may step up moving toward (destx, desty).
fixed16_t P_GetThingStepUp(const mobj_t *thing, fixed16_t destx, fixed16_t desty);
// Adds a line to the collection of the swept collision test.
void P_TestLine(line_t *line);

// Teleports an object: a player's view snaps; flash gives the teleport
// effects; unless keepmomentum is set the momentum is cleared.
bool P_Teleport(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, bool flash, bool keepmomentum);

// Contact between objects (p_map_thing.cpp).

// Tests one object of the blockmap walk against the mover in g_tm; false when
// it blocks the mover.
bool PIT_CheckThing(mobj_t *thing);
