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

// The floor (ceiling) that a body of that height at z meets at (x, y): the
// sector's plane there or a solid or quicksand 3D floor's surface.
fixed16_t P_FloorzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height);
fixed16_t P_CeilingzAtPos(fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t height);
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

// Statistics: position checks run.
extern uint32_t ps_checkposition_calls;

// Whether the object could stand at (x, y); fills g_tm with the floor,
// ceiling, surfaces and special lines there. result may be null.
bool P_CheckPosition(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result);
// Moves the object to (x, y) in steps no longer than its radius when every
// step fits, climbing and stepping down within its step-up height; fires the
// special lines it crossed. Whether it moved; result, when given, gets the
// verdict and the line the swept test met first.
bool P_TryMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result);
// Whether that move would succeed, tested with a stand-in ray of the same size.
bool P_CheckMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool allowdropoff, trymoveresult_t *result);
// The cheaper move of rings and scenery: steps of 64 units, no slopes or specials.
bool P_SceneryTryMove(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result);
// Places the object without a test and takes the floor and ceiling there.
void P_TeleportMove(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z);
// Fires the special lines that a move of (momx, momy) from (x, y) crosses,
// without moving the object.
void P_HitSpecialLines(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t momx, fixed16_t momy);
// The position check's line callback: blocks or narrows g_tm; always goes on.
int32_t PIT_CheckLine(line_t *line);
// The flag rule of lines: whether the line blocks this object.
bool P_IsLineBlocking(const line_t *line, const mobj_t *thing);
// The very top and bottom of a 3D floor: the highest point of its top and the
// lowest point of its bottom.
fixed16_t P_VeryTopOfFOF(const ffloor_t *rover);
fixed16_t P_VeryBottomOfFOF(const ffloor_t *rover);
// 24 units at the map's object scale.
fixed16_t P_BaseStepUp();
// How high the object may step up moving toward (destx, desty).
fixed16_t P_GetThingStepUp(const mobj_t *thing, fixed16_t destx, fixed16_t desty);

// Teleports an object: a player's view snaps; flash gives the teleport
// effects; unless keepmomentum is set the momentum is cleared.
bool P_Teleport(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, bool flash, bool keepmomentum);

// Contact between objects (p_map_thing.cpp).

// Tests one object of the blockmap walk against the mover in g_tm; false when
// it blocks the mover.
bool PIT_CheckThing(mobj_t *thing);
