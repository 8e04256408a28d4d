// Map geometry queries: sides of lines, intercepts, nearest points, the
// opening across a line, linking objects into sectors and blocks, the block
// walks and path traversal, and the sector node lists. Integer code whose
// results every machine shares.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct line_t;
struct vertex_t;
struct vector3_t;
struct sector_t;
struct pslope_t;
struct ffloor_t;
struct mobj_t;
struct precipobj_t;
struct msecnode_t;
struct mprecipsecnode_t;

// A point and a direction.
struct divline_t
{
	fixed16_t x, y, dx, dy;
};

// 0 on the line's front (right) side, 1 on its back; a point on the line is back.
int32_t P_PointOnLineSide(fixed16_t x, fixed16_t y, const line_t *line);
// 0 or 1 when the whole box (top, bottom, left, right) lies on that side, -1
// when the line crosses it. Reads the line's first vertex, dx, dy and slopetype.
int32_t P_BoxOnLineSide(const fixed16_t *box, const line_t *line);
// The line's first vertex and direction.
void P_MakeDivline(const line_t *line, divline_t *divline);
// The fraction along trace at which it meets line; 0 for (nearly) parallel lines.
fixed16_t P_InterceptVector(const divline_t *trace, const divline_t *line);
// The point of the infinite line through line nearest (x, y).
void P_ClosestPointOnLine(fixed16_t x, fixed16_t y, const line_t *line, vertex_t *result);
// The point of the 3D segment (two points) nearest point, clamped to the segment.
void P_ClosestPointOnLine3D(const vector3_t *point, const vector3_t *segment, vector3_t *result);
// The line whose midpoint is nearest (x, y): of the sector (the one at x, y
// when none) for special -1, else the lines with that special, of the sector
// or of the whole level. None when nothing qualifies.
line_t *P_FindNearestLine(fixed16_t x, fixed16_t y, const sector_t *sector, int32_t special);

// The vertical opening across a line at the tested spot g_tm.x, g_tm.y.
struct lineopening_t
{
	fixed16_t top, bottom, range;
	fixed16_t lowfloor, highceiling;
	pslope_t *bottomslope, *topslope;
	ffloor_t *bottomrover, *toprover;
	fixed16_t topstep, topdrop;
	fixed16_t bottomstep, bottomdrop;
	int32_t toppic, bottompic;
	// Set by the caller: 0 object-relative; 1 only 3D floors at or below the
	// object count (as floors); 2 only 3D floors at or above its top (as ceilings).
	uint8_t fofmode;
};
// A solid body from bottom to top across the line: as a floor (asfloor) it
// raises the opening's bottom, or its low floor; as a ceiling it lowers the top,
// or its high ceiling.
void P_NarrowOpening(lineopening_t *open, bool asfloor, fixed16_t top, fixed16_t bottom);
// Fills opening (all but fofmode) for thing (may be none) across line.
void P_LineOpening(line_t *line, const mobj_t *thing, lineopening_t *opening);
// The extent of the line's middle texture at (x, y); false without one.
// Either output may be null.
bool P_GetMidtextureTopBottom(const line_t *line, fixed16_t x, fixed16_t y, fixed16_t *return_top,
	fixed16_t *return_bottom);

// True when the line's middle texture is a trip wire (the line pass marks it).
bool P_IsLineTripWire(const line_t *line);

// Take an object out of, and put it into, its sector's thing list, the
// sectors its box touches and its blockmap cell around a direct change of x
// and y; linking also finds its subsector. MF_NOSECTOR and MF_NOBLOCKMAP
// objects skip those lists. Unlinking keeps the touching nodes in sector_list
// for the next link to reuse.
void P_UnsetThingPosition(mobj_t *thing);
void P_SetThingPosition(mobj_t *thing);
// Puts an object at (x, y, z) directly, unlinked and linked again around the
// move: no position check, nothing touched.
void P_RelinkAt(mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z);
// Links an underlay at the end of its sector's thing list, without a block.
void P_SetUnderlayPosition(mobj_t *thing);
void P_SetPrecipitationThingPosition(precipobj_t *thing);
void P_UnsetPrecipThingPosition(precipobj_t *thing);

// ------------------------------------------------------------------ block walks

// Callback verdicts of the block iterators.
enum blockverdict_t : int32_t
{
	BMIT_CONTINUE = 0,
	BMIT_STOP = 1,  // the iterator returns true at once
	BMIT_ABORT = 2, // the iterator returns false at once
};
using blocklinefunc_t = int32_t (*)(line_t *line);
using blockthingfunc_t = int32_t (*)(mobj_t *thing);
// The lines (polyobject lines first) of block column x, row y not yet visited
// in this query (validcount); a block outside the map yields true.
bool P_BlockLinesIterator(int32_t x, int32_t y, blocklinefunc_t func);
// The objects of block column x, row y; removing objects meanwhile is safe.
bool P_BlockThingsIterator(int32_t x, int32_t y, blockthingfunc_t func);

// One crossing of a trace: the fraction along it and the line or object.
struct intercept_t
{
	fixed16_t frac;
	int32_t isaline;
	union
	{
		mobj_t *thing;
		line_t *line;
	} d;
};
using traverser_t = bool (*)(intercept_t *in);
constexpr int32_t PT_ADDLINES = 1, PT_ADDTHINGS = 2;
// The trace of the current traversal.
extern divline_t g_trace;
// No trace in progress: its line and crossings.
void P_ResetTraces();
// Walks the blocks from (x1, y1) to (x2, y2) (at most 100), collecting the
// crossed lines (and objects), and hands them to trav nearest first; false
// when trav stopped the walk.
bool P_PathTraverse(fixed16_t px1, fixed16_t py1, fixed16_t px2, fixed16_t py2, int32_t flags, traverser_t trav);
int32_t PIT_AddLineIntercepts(line_t *line);
int32_t PIT_AddThingIntercepts(mobj_t *thing);

// ------------------------------------------------------------------ sector nodes

// The nodes of an object between unlinking and relinking.
extern msecnode_t *sector_list;
extern mprecipsecnode_t *precipsector_list;
// Empties both free lists (the level start).
void P_Initsecnode();
// Forgets the level's nodes without a trace note (the level's memory is gone).
void P_ResetSecnodes();
// Adds a node of thing in sector to the list unless it has one; the list's head.
msecnode_t *P_AddSecnode(sector_t *sector, mobj_t *thing, msecnode_t *nextnode);
mprecipsecnode_t *P_AddPrecipSecnode(sector_t *sector, precipobj_t *thing, mprecipsecnode_t *nextnode);
// Takes every node of the list out of its sector and frees it; returns none.
msecnode_t *P_DelSeclist(msecnode_t *node);
mprecipsecnode_t *P_DelPrecipSeclist(mprecipsecnode_t *node);
// Rebuilds sector_list for the object at (x, y): one node per sector its box reaches.
void P_CreateSecNodeList(mobj_t *thing, fixed16_t x, fixed16_t y);
void P_CreatePrecipSecNodeList(precipobj_t *thing, fixed16_t x, fixed16_t y);
int32_t PIT_GetSectors(line_t *line);
int32_t PIT_GetPrecipSectors(line_t *line);
