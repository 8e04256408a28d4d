// Polyobjects: building from the map, the id lookup, blockmap and subsector
// links, the two motions with the objects they push and carry, and the
// geometric tests.
#include "world/p_polyobj.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "math/m_bbox.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sweep.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

// The array doubles as the hash table for ids: entry b holds in hashfirst the index of the first
// polyobject of bucket b, and hashnext leads on from there. The index numPolyObjects ends a chain.
polyobj_t *PolyObjects;
int32_t numPolyObjects;
// Unused blockmap links, chained through next, that NewLink hands out again before it allocates.
polymaplink_t *bmap_freelist;

namespace
{

// Carry passes: one counter for translations, one for rotations.
int32_t translationpomovecount;
int32_t rotationpomovecount;

constexpr int32_t CELLSHIFT = FRACBITS + 7; // cells of 128 units
// Polyobj_clipThings widens a line's box by this much on each side, so objects filed in cells just
// beyond the line are tested too.
constexpr fixed16_t CELLMARGIN = 64 * FRACUNIT;
constexpr fixed16_t RIDERFRICTION = 0xF500;

// Growth of the polyobject's arrays: 4 entries at first, then doubled.
std::size_t NextCapacity(std::size_t capacity)
{
	return capacity ? capacity * 2 : 4;
}

template <typename T>
T *Resize(T *array, std::size_t capacity)
{
	return static_cast<T *>(Z_Realloc(array, capacity * sizeof(T), ZT_LEVEL, nullptr));
}

// The shift is unsigned, so the result lies between 0 and 511 and is never negative. An edge 300
// units past the origin falls in cell 2; one just below the origin gives 511.
int32_t Cell(fixed16_t edge, fixed16_t origin)
{
	return static_cast<int32_t>(static_cast<uint32_t>(FixedWrapSub(edge, origin)) >> CELLSHIFT);
}

bool CellInGrid(int32_t x, int32_t y)
{
	return x >= 0 && y >= 0 && x < bmapwidth && y < bmapheight;
}

// The objects of one cell, as the cell holds them now: pushing and carrying
// relink objects, which must not change the walk under way.
const std::vector<mobj_t *> &CellObjects(int32_t x, int32_t y)
{
	// One list serves every call, so a second call overwrites what the first returned.
	static std::vector<mobj_t *> objects;
	objects.clear();
	for (mobj_t *mo = blocklinks[y * bmapwidth + x]; mo; mo = mo->bnext)
		objects.push_back(mo);
	return objects;
}

// Calls visit for each object of the cells (rows bottom to top, columns left
// to right) inside the grid.
template <typename Visit>
void ForEachObjectInCells(int32_t bottom, int32_t top, int32_t left, int32_t right, Visit visit)
{
	if (!blocklinks)
		return;
	for (int32_t y = bottom; y <= top; y++)
		for (int32_t x = left; x <= right; x++)
		{
			// The grid test must come first, as it keeps the index into blocklinks in range.
			if (!CellInGrid(x, y) || !blocklinks[y * bmapwidth + x])
				continue;
			// The copy covers one cell, not the whole walk: an object relinked into a cell still
			// to come is visited again.
			for (mobj_t *mo : CellObjects(x, y))
				visit(mo);
		}
}

bool IsSolid(const polyobj_t *po)
{
	return (po->flags & POF_SOLID) != 0;
}

void ObjectBox(const mobj_t *mo, fixed16_t *box)
{
	box[BOXTOP] = FixedWrapAdd(mo->y, mo->radius);
	box[BOXBOTTOM] = FixedWrapSub(mo->y, mo->radius);
	box[BOXLEFT] = FixedWrapSub(mo->x, mo->radius);
	box[BOXRIGHT] = FixedWrapAdd(mo->x, mo->radius);
}

// ------------------------------------------------------------------ building

bool HasSeg(const polyobj_t *po, const seg_t *seg)
{
	return std::find(po->segs, po->segs + po->numsegs, seg) != po->segs + po->numsegs;
}

// Segs without a line are refused here, which lets FindFirstSeg read the line's fields once this
// has passed.
bool IsOutlineSeg(const seg_t &seg)
{
	return !seg.minisegment && seg.side == 0 && seg.linedef;
}

// The polyobject's flags from the first line's args[3].
void ApplyLineFlags(polyobj_t *po, int32_t bits)
{
	uint32_t flags = POF_SOLID | POF_TESTHEIGHT | POF_RENDERSIDES | POF_RENDERPLANES;
	if (bits & 0x1)
		flags |= POF_ONESIDE;
	// Takes POF_SOLID away but keeps POF_ONESIDE from the step above. It has to run before the
	// later bits, or it would strip them as well: bits 0x6 end up not solid but with
	// POF_PUSHABLESTOP.
	if (bits & 0x2)
		flags &= POF_ONESIDE | POF_TESTHEIGHT | POF_RENDERSIDES | POF_RENDERPLANES;
	if (bits & 0x4)
		flags |= POF_PUSHABLESTOP;
	if (bits & 0x8)
		flags &= ~POF_RENDERPLANES;
	if (bits & 0x40)
		flags |= POF_SPLAT;
	if (bits & 0x10)
		flags |= POF_LDEXEC;
	if (bits & 0x20)
		po->damage = 3;
	po->flags = flags;
}

void ReadFirstLine(polyobj_t *po, const line_t *line)
{
	// A line that names its own polyobject as parent means no parent, stored as -1.
	po->parent = line->args[1] == po->id ? -1 : line->args[1];
	po->translucency = std::clamp(line->args[2], 0, 10);
	ApplyLineFlags(po, line->args[3]);
	if (!udmf)
		po->triggertag = static_cast<int16_t>(line->args[4] & 0xFFFF);
	po->spawnflags = po->flags;
	po->spawntranslucency = po->translucency;
}

// Adds a front seg and, for two-sided polyobjects, the back segs of its line.
void AddOutlineSeg(polyobj_t *po, seg_t *seg)
{
	Polyobj_addSeg(po, seg);
	if (po->flags & POF_ONESIDE)
		return;
	for (std::size_t i = 0; i < numsegs; i++)
	{
		seg_t *other = &segs[i];
		// A line may be split into several segs, and each front seg looks for all the back ones.
		// With two of each, the first front seg brings in both back segs and the second finds them
		// already held.
		if (other->linedef == seg->linedef && other->side == 1 && !other->minisegment && !HasSeg(po, other))
		{
			Polyobj_addSeg(po, other);
			other->polyhidden = 1;
		}
	}
}

seg_t *FindFirstSeg(int32_t id)
{
	for (std::size_t i = 0; i < numsegs; i++)
	{
		const line_t *line = segs[i].linedef;
		if (IsOutlineSeg(segs[i]) && line->special == POLYOBJ_START_LINE && line->args[0] == id)
			return &segs[i];
	}
	return nullptr;
}

// Compares positions, not vertex pointers, so segs join even where their ends are separate
// vertices at one spot. Segs already held are passed over, and where several fit, the first in the
// array wins.
seg_t *FindNextSeg(const polyobj_t *po, const vertex_t *at)
{
	for (std::size_t i = 0; i < numsegs; i++)
	{
		seg_t *seg = &segs[i];
		if (IsOutlineSeg(*seg) && seg->v1->x == at->x && seg->v1->y == at->y && !HasSeg(po, seg))
			return seg;
	}
	return nullptr;
}

// Follows the outline from the first seg until it closes; false when it does not.
bool WalkOutline(polyobj_t *po, seg_t *first)
{
	const fixed16_t startx = first->v1->x, starty = first->v1->y;
	const seg_t *current = first;
	// Each step goes from a seg's end to a seg that starts there, for a square A-B, B-C, C-D, D-A,
	// and stops on reaching the start again. It can't run forever, since each step adds a seg not
	// held before; the first seg must therefore be added before the walk.
	while (current->v2->x != startx || current->v2->y != starty)
	{
		seg_t *next = FindNextSeg(po, current->v2);
		if (!next)
		{
			CONS_Debug(DBG_POLYOBJ, "Polyobject %d is not closed\n", po->id);
			return false;
		}
		AddOutlineSeg(po, next);
		current = next;
	}
	return true;
}

// The remainder of a negative id is negative in C++, so it is lifted into range: id -3 with 5
// polyobjects gives -3, then bucket 2. The count must not be zero.
int32_t Bucket(int32_t id)
{
	const int32_t r = id % numPolyObjects;
	return r < 0 ? r + numPolyObjects : r;
}

void HashInsert(polyobj_t *po)
{
	const int32_t bucket = Bucket(po->id);
	po->hashnext = PolyObjects[bucket].hashfirst;
	PolyObjects[bucket].hashfirst = static_cast<int32_t>(po - PolyObjects);
}

// Builds one polyobject from zeroed memory. A failure marks it broken and leaves it out of the
// hash, so it keeps its place in the array but Polyobj_GetForNum can't find it, and the linking
// and moving functions turn it away.
void BuildOne(polyobj_t *po, const mobj_t *spot)
{
	po->id = spot->tid;
	po->thrust = FRACUNIT;
	po->flags = 0;
	if (seg_t *first = FindFirstSeg(po->id))
	{
		ReadFirstLine(po, first->linedef);
		AddOutlineSeg(po, first);
		if (!WalkOutline(po, first))
			po->broken = true;
		CONS_Debug(DBG_POLYOBJ, "PO ID: %d; Num verts: %s\n", po->id, sizeu1(po->numvertices));
	}
	if (po->broken)
		return;
	if (po->numsegs == 0)
	{
		CONS_Debug(DBG_POLYOBJ, "Polyobject %d is empty\n", po->id);
		po->broken = true;
		return;
	}
	po->origin.x = spot->x;
	po->origin.y = spot->y;
	// This has to run before HashInsert, or the polyobject would find itself. Of two spots with
	// one id, the first built keeps it.
	if (Polyobj_GetForNum(po->id))
	{
		CONS_Debug(DBG_POLYOBJ, "Polyobject id conflict: %d\n", po->id);
		po->broken = true;
		return;
	}
	HashInsert(po);
}

// Where an anchor stands on the map, in whole units.
void AnchorPlace(const mobj_t *anchor, fixed16_t *x, fixed16_t *y)
{
	if (anchor->spawnpoint)
	{
		*x = anchor->spawnpoint->x * FRACUNIT;
		*y = anchor->spawnpoint->y * FRACUNIT;
		return;
	}
	*x = FixedFloor(anchor->x);
	*y = FixedFloor(anchor->y);
}

// Moves the polyobject from where it was drawn to its spawn spot, so that the anchor lands on the
// origin. With the origin at x 1000 and the anchor at 200, dx is -800: a vertex at 232 goes to
// 1032 and its rest position becomes 32.
void MoveToAnchor(const mobj_t *anchor)
{
	polyobj_t *po = Polyobj_GetForNum(anchor->tid);
	if (!po)
	{
		CONS_Debug(DBG_POLYOBJ, "Bad polyobject %d for anchor point\n", anchor->tid);
		return;
	}
	// Attaching to a subsector, the last step below, sets this flag, so here it shows that an
	// earlier anchor has done the work.
	if (po->insubsector)
	{
		CONS_Debug(DBG_POLYOBJ, "Polyobj %d has more than one anchor\n", anchor->tid);
		return;
	}
	fixed16_t ax, ay;
	AnchorPlace(anchor, &ax, &ay);
	const fixed16_t dx = FixedWrapSub(ax, po->origin.x), dy = FixedWrapSub(ay, po->origin.y);
	for (std::size_t i = 0; i < po->numlines; i++)
	{
		fixed16_t *box = po->lines[i]->bbox;
		box[BOXTOP] = FixedWrapSub(box[BOXTOP], dy);
		box[BOXBOTTOM] = FixedWrapSub(box[BOXBOTTOM], dy);
		box[BOXLEFT] = FixedWrapSub(box[BOXLEFT], dx);
		box[BOXRIGHT] = FixedWrapSub(box[BOXRIGHT], dx);
	}
	for (std::size_t i = 0; i < po->numvertices; i++)
	{
		vertex_t *v = po->vertices[i];
		v->x = FixedWrapSub(v->x, dx);
		v->y = FixedWrapSub(v->y, dy);
		po->restverts[i] = *v;
		// Rest positions are offsets from the origin at angle zero. Polyobj_rotate computes every
		// later shape from them, and a plain move leaves them valid.
		po->restverts[i].x = FixedWrapSub(v->x, po->origin.x);
		po->restverts[i].y = FixedWrapSub(v->y, po->origin.y);
	}
	Polyobj_attachToSubsec(po);
}

// ------------------------------------------------------------------ links

void RemoveFromSubsec(polyobj_t *po)
{
	// subsecprev points at whichever pointer leads here, the list head or the previous
	// polyobject's subsecnext, so the first entry needs no case of its own.
	if (!po->insubsector)
		return;
	*po->subsecprev = po->subsecnext;
	if (po->subsecnext)
		po->subsecnext->subsecprev = po->subsecprev;
	po->subsecnext = nullptr;
	po->subsecprev = nullptr;
	po->insubsector = false;
}

polymaplink_t *NewLink()
{
	if (polymaplink_t *link = bmap_freelist)
	{
		bmap_freelist = link->next;
		link->next = nullptr;
		return link;
	}
	return static_cast<polymaplink_t *>(Z_Calloc(sizeof(polymaplink_t), ZT_LEVEL, nullptr));
}

void PushLink(int32_t cell, polyobj_t *po)
{
	polymaplink_t *link = NewLink();
	link->po = po;
	link->prevlink = &polyblocklinks[cell];
	link->next = polyblocklinks[cell];
	// The old first link must now be reached through the new one, or unlinking it later would
	// write to the cell's head instead.
	if (link->next)
		link->next->prevlink = &link->next;
	polyblocklinks[cell] = link;
}

void UnlinkFromCell(int32_t cell, const polyobj_t *po)
{
	for (polymaplink_t *link = polyblocklinks[cell]; link; link = link->next)
	{
		if (link->po != po)
			continue;
		*link->prevlink = link->next;
		if (link->next)
			link->next->prevlink = link->prevlink;
		link->prevlink = nullptr;
		link->po = nullptr;
		link->next = bmap_freelist;
		bmap_freelist = link;
		// Leaving at once is required: link->next now leads into the free list, and the loop would
		// go on through that.
		return;
	}
}

// ------------------------------------------------------------------ motions

// A rider of the polyobject: on its top (its bottom under reversed gravity)
// and inside its outline.
bool RidesOn(const polyobj_t *po, const sector_t *control, const mobj_t *mo)
{
	if (mo->flags & (MF_NOGRAVITY | MF_NOCLIP))
		return false;
	// The control sector's ceiling is the polyobject's top and its floor the bottom. The heights
	// must match exactly, so an object even slightly above the top isn't carried.
	const bool onplane = (mo->eflags & MFE_VERTICALFLIP) ? FixedWrapAdd(mo->z, mo->height) == control->floorheight
														 : mo->z == control->ceilingheight;
	return onplane && P_MobjInsidePolyobj(po, mo);
}

// A riding player moves through momentum, as on a conveyor.
void CarryPlayer(mobj_t *mo, fixed16_t dx, fixed16_t dy)
{
	player_t *player = mo->player;
	const fixed16_t cx = FixedMul(dx, RIDERFRICTION), cy = FixedMul(dy, RIDERFRICTION);
	fixed16_t basex, basey;
	// The cases differ in what becomes of the conveyor momentum the player already has: 1 adds
	// this carry to it, 3 replaces it, and the others store the new carry without adding it to the
	// momentum here.
	switch (player->onconveyor)
	{
	case 1:
		basex = FixedWrapAdd(mo->momx, cx);
		basey = FixedWrapAdd(mo->momy, cy);
		player->cmomx = FixedWrapAdd(player->cmomx, cx);
		player->cmomy = FixedWrapAdd(player->cmomy, cy);
		break;
	case 3:
		// The old conveyor share is taken out of the momentum as the new one goes in, so the two
		// don't add up.
		basex = FixedWrapSub(FixedWrapAdd(mo->momx, cx), player->cmomx);
		basey = FixedWrapSub(FixedWrapAdd(mo->momy, cy), player->cmomy);
		player->cmomx = cx;
		player->cmomy = cy;
		break;
	default:
		basex = mo->momx;
		basey = mo->momy;
		player->cmomx = cx;
		player->cmomy = cy;
		break;
	}
	// The momentum gets only the share that friction leaves over. With a friction of 0xE800 the
	// grip is 0.09375, so a move of 8 units adds 0.75.
	const fixed16_t grip = FixedWrapSub(FRACUNIT, mo->friction);
	mo->momx = FixedWrapAdd(basex, FixedMul(dx, grip));
	mo->momy = FixedWrapAdd(basey, FixedMul(dy, grip));
	// A further carry before this is reset takes case 1 and adds to this one.
	player->onconveyor = 1;
}

void MoveRider(mobj_t *mo, fixed16_t dx, fixed16_t dy)
{
	if (mo->player)
		CarryPlayer(mo, dx, dy);
	else
		P_TryMove(mo, FixedWrapAdd(mo->x, dx), FixedWrapAdd(mo->y, dy), true, nullptr);
}

// Calls visit for each rider in the polyobject's cells, once per pass.
template <typename Visit>
void ForEachRider(polyobj_t *po, int32_t &counter, Visit visit)
{
	counter++;
	const sector_t *control = Polyobj_ControlSector(po);
	if (!IsSolid(po) || !control)
		return;
	const int32_t pass = counter;
	// These are the cells from the last linking, before the present motion, because Polyobj_Relink
	// runs only after the riders are carried. The outline test in RidesOn already sees the lines
	// in their new place.
	ForEachObjectInCells(po->blockcells[BOXBOTTOM], po->blockcells[BOXTOP], po->blockcells[BOXLEFT],
		po->blockcells[BOXRIGHT], [&](mobj_t *mo) {
			if (mo->lastpomovecount == static_cast<uint32_t>(pass))
				return;
			// The stamp is set before the move, which may relink the object into a cell this walk
			// has yet to reach.
			mo->lastpomovecount = static_cast<uint32_t>(pass);
			if (RidesOn(po, control, mo))
				visit(mo);
		});
}

void CarryThings(polyobj_t *po, fixed16_t dx, fixed16_t dy)
{
	ForEachRider(po, translationpomovecount, [&](mobj_t *mo) { MoveRider(mo, dx, dy); });
}

void RotateThings(polyobj_t *po, binangle_t delta, bool turnplayers, bool turnthings)
{
	// Reads po->angle as the old angle, so it must run before Polyobj_rotate adds delta.
	const uint32_t from = po->angle >> ANGLETOFINESHIFT;
	const uint32_t to = (po->angle + delta) >> ANGLETOFINESHIFT;
	// Subtracting the two truncated angles gives the same number of table steps that the vertices
	// turn by. A delta too small to reach the next step gives 0 and leaves the riders in place, as
	// it does the outline.
	const uint32_t d = (to - from) & FINEMASK;
	const fixed16_t c = finecosine[d], s = finesine[d];
	ForEachRider(po, rotationpomovecount, [&](mobj_t *mo) {
		const fixed16_t ox = FixedWrapSub(mo->x, po->origin.x), oy = FixedWrapSub(mo->y, po->origin.y);
		// The rotated offset less the old one is the distance to move. For an offset of (64, 0)
		// and a quarter turn, the move is about (-64, 64), which puts the rider at offset (0, 64).
		const fixed16_t mx = FixedWrapSub(FixedWrapSub(FixedMul(ox, c), FixedMul(oy, s)), ox);
		const fixed16_t my = FixedWrapSub(FixedWrapAdd(FixedMul(oy, c), FixedMul(ox, s)), oy);
		MoveRider(mo, mx, my);
		if (mo->player)
		{
			if (turnplayers)
			{
				mo->angle += delta;
				P_SetPlayerAngle(mo->player, mo->player->controlangle + delta);
			}
		}
		else if (turnthings)
			mo->angle += delta;
	});
}

// The box test comes first because P_BoxOnLineSide treats the line as endless. Boxes that merely
// share an edge don't overlap, and -1 means that the object has corners on both sides of the line.
bool OverlapsLine(const mobj_t *mo, const line_t *line)
{
	if (FixedWrapAdd(mo->x, mo->radius) <= line->bbox[BOXLEFT] ||
		FixedWrapSub(mo->x, mo->radius) >= line->bbox[BOXRIGHT] ||
		FixedWrapAdd(mo->y, mo->radius) <= line->bbox[BOXBOTTOM] ||
		FixedWrapSub(mo->y, mo->radius) >= line->bbox[BOXTOP])
		return false;
	fixed16_t box[4];
	ObjectBox(mo, box);
	return P_BoxOnLineSide(box, line) == -1;
}

// Between the floor and ceiling of the line's back sector; with no back
// sector the line stands at every height.
bool InLineHeight(const mobj_t *mo, const line_t *line)
{
	const sector_t *back = line->backsector;
	return !back || (back->floorheight < FixedWrapAdd(mo->z, mo->height) && mo->z < back->ceilingheight);
}

void PushOut(polyobj_t *po, line_t *line, mobj_t *mo)
{
	// The line's angle less 90 degrees points out of its front side, and the object ends up there
	// whichever side it was on. For a line running east with thrust 1, an object of radius 16 at
	// (32, -5) has its closest point at (32, 0) and is set to (32, -17).
	const uint32_t fine = (line->angle - ANGLE_90) >> ANGLETOFINESHIFT;
	const fixed16_t c = finecosine[fine], s = finesine[fine];
	const fixed16_t px = FixedMul(po->thrust, c), py = FixedMul(po->thrust, s);
	mo->momx = FixedWrapAdd(mo->momx, px);
	mo->momy = FixedWrapAdd(mo->momy, py);
	// The object must leave its links while it still has the old position, and enter the new ones
	// only after x and y are set.
	P_UnsetThingPosition(mo);
	vertex_t closest;
	P_ClosestPointOnLine(mo->x, mo->y, line, &closest);
	mo->x = FixedWrapAdd(FixedWrapAdd(closest.x, FixedMul(mo->radius, c)), px);
	mo->y = FixedWrapAdd(FixedWrapAdd(closest.y, FixedMul(mo->radius, s)), py);
	P_SetThingPosition(mo);
	if (po->damage && (mo->flags & MF_SHOOTABLE))
	{
		// Checks a spot one thrust further on, so that the object meets what lies there. The
		// heights the check leaves in g_tm are then copied to the object.
		P_CheckPosition(mo, FixedWrapAdd(mo->x, px), FixedWrapAdd(mo->y, py), nullptr);
		mo->floorz = g_tm.floorz;
		mo->ceilingz = g_tm.ceilingz;
		mo->floorrover = g_tm.floorrover;
		mo->ceilingrover = g_tm.ceilingrover;
	}
}

void TouchControlSector(const polyobj_t *po, mobj_t *mo)
{
	sector_t *control = Polyobj_ControlSector(po);
	if (!mo->player || !control || !(control->flags & MSF_TRIGGERSPECIAL_TOUCH) || (po->flags & POF_NOSPECIALS))
		return;
	P_ProcessSpecialSector(mo->player, mo->subsector ? mo->subsector->sector : nullptr, control);
}

void RecomputeLines(polyobj_t *po)
{
	for (std::size_t i = 0; i < po->numlines; i++)
		Polyobj_UpdateLineGeometry(po->lines[i]);
}

// A shift keeps each line's length, angle and slope type, so only the boxes follow the vertices.
// The sums wrap, so shifting back by the negated amounts restores every value exactly.
void ShiftVertices(polyobj_t *po, fixed16_t dx, fixed16_t dy)
{
	for (std::size_t i = 0; i < po->numvertices; i++)
	{
		po->vertices[i]->x = FixedWrapAdd(po->vertices[i]->x, dx);
		po->vertices[i]->y = FixedWrapAdd(po->vertices[i]->y, dy);
	}
	for (std::size_t i = 0; i < po->numlines; i++)
	{
		fixed16_t *box = po->lines[i]->bbox;
		box[BOXTOP] = FixedWrapAdd(box[BOXTOP], dy);
		box[BOXBOTTOM] = FixedWrapAdd(box[BOXBOTTOM], dy);
		box[BOXLEFT] = FixedWrapAdd(box[BOXLEFT], dx);
		box[BOXRIGHT] = FixedWrapAdd(box[BOXRIGHT], dx);
	}
}

// Goes through all the lines even after one is blocked, and joins their results: bit 1 says that
// something was pushed, bit 2 that something stopped the polyobject, and 3 means both.
int32_t ClipAllLines(polyobj_t *po)
{
	int32_t hits = 0;
	for (std::size_t i = 0; i < po->numlines; i++)
		hits |= Polyobj_clipThings(po, po->lines[i]);
	return hits;
}

} // namespace

// ------------------------------------------------------------------ interface

void Polyobj_ResetLevel()
{
	// The array and the links were allocated with ZT_LEVEL, so their pointers are dropped here,
	// not freed.
	PolyObjects = nullptr;
	numPolyObjects = 0;
	bmap_freelist = nullptr;
	// The objects that carry the stamps of the passes so far went with the level.
	translationpomovecount = rotationpomovecount = 0;
}

void Polyobj_InitLevel()
{
	Polyobj_ResetLevel();

	std::vector<mobj_t *> anchors, spots;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// Objects waiting for removal are still in the list and must not be taken for spots or
		// anchors.
		if (th->function == P_RemoveThinkerDelayed)
			continue;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		const int32_t doomednum = mobjinfo[mo->type].doomednum;
		if (doomednum == POLYOBJ_ANCHOR_DOOMEDNUM)
			anchors.push_back(mo);
		else if (doomednum == POLYOBJ_SPAWN_DOOMEDNUM)
			spots.push_back(mo);
	}
	if (spots.empty())
		return;

	numPolyObjects = static_cast<int32_t>(spots.size());
	PolyObjects = static_cast<polyobj_t *>(Z_Calloc(spots.size() * sizeof(polyobj_t), ZT_LEVEL, nullptr));
	// Zeroed memory would make every chain lead to entry 0, so all of them are set to the end mark
	// before the first lookup.
	for (int32_t i = 0; i < numPolyObjects; i++)
		PolyObjects[i].hashfirst = PolyObjects[i].hashnext = numPolyObjects;
	// The order of the three passes matters: anchors find their polyobjects through the hash, so
	// all must be built first, and the blockmap needs the vertices where the anchors have put
	// them.
	for (int32_t i = 0; i < numPolyObjects; i++)
		BuildOne(&PolyObjects[i], spots[i]);
	for (const mobj_t *anchor : anchors)
		MoveToAnchor(anchor);
	for (int32_t i = 0; i < numPolyObjects; i++)
		Polyobj_linkToBlockmap(&PolyObjects[i]);
}

polyobj_t *Polyobj_GetForNum(int32_t id)
{
	// This also protects Bucket, which divides by the count.
	if (numPolyObjects <= 0)
		return nullptr;
	for (int32_t i = PolyObjects[Bucket(id)].hashfirst; i != numPolyObjects; i = PolyObjects[i].hashnext)
		if (PolyObjects[i].id == id)
			return &PolyObjects[i];
	return nullptr;
}

void Polyobj_addSeg(polyobj_t *po, seg_t *seg)
{
	if (po->numsegs == po->segcap)
	{
		po->segcap = NextCapacity(po->segcap);
		po->segs = Resize(po->segs, po->segcap);
	}
	po->segs[po->numsegs++] = seg;
	seg->polyowner = po;
	Polyobj_addVertex(po, seg->v1);
	Polyobj_addVertex(po, seg->v2);
	line_t *line = seg->linedef;
	if (std::find(po->lines, po->lines + po->numlines, line) == po->lines + po->numlines)
	{
		if (po->numlines == po->linecap)
		{
			po->linecap = NextCapacity(po->linecap);
			po->lines = Resize(po->lines, po->linecap);
		}
		// Lines keep the order in which they were added, so lines[0] is the starting line, whose
		// back sector Polyobj_ControlSector returns.
		po->lines[po->numlines++] = line;
	}
	line->polyobj = po;
}

void Polyobj_addVertex(polyobj_t *po, vertex_t *vertex)
{
	// A vertex shared by two segs must be held once only, or ShiftVertices would move it twice.
	if (std::find(po->vertices, po->vertices + po->numvertices, vertex) != po->vertices + po->numvertices)
		return;
	if (po->numvertices == po->vertexcap)
	{
		// The three arrays share one index and one capacity, so they have to grow together.
		po->vertexcap = NextCapacity(po->vertexcap);
		po->restverts = Resize(po->restverts, po->vertexcap);
		po->savedverts = Resize(po->savedverts, po->vertexcap);
		po->vertices = Resize(po->vertices, po->vertexcap);
	}
	po->vertices[po->numvertices] = vertex;
	po->restverts[po->numvertices] = *vertex;
	po->savedverts[po->numvertices] = vertex_t{};
	po->numvertices++;
}

void Polyobj_attachToSubsec(polyobj_t *po)
{
	if (po->broken)
		return;
	// Each coordinate is divided by the count before it is added, because the plain sum could
	// leave the 16.16 range: two vertices at 20000 would reach 40000, while 10000 + 10000 fits.
	const fixed16_t count = static_cast<fixed16_t>(po->numvertices << FRACBITS);
	fixed16_t x = 0, y = 0;
	for (std::size_t i = 0; i < po->numvertices; i++)
	{
		x = FixedWrapAdd(x, FixedDiv(po->vertices[i]->x, count));
		y = FixedWrapAdd(y, FixedDiv(po->vertices[i]->y, count));
	}
	po->centre.x = x;
	po->centre.y = y;
	if (!subsectors)
		return;
	subsector_t *ss = R_PointInSubsector(x, y);
	po->subsecnext = ss->polyList;
	if (po->subsecnext)
		po->subsecnext->subsecprev = &po->subsecnext;
	ss->polyList = po;
	po->subsecprev = &ss->polyList;
	po->insubsector = true;
}

void Polyobj_linkToBlockmap(polyobj_t *po)
{
	if (po->broken || po->inblockmap || po->numvertices == 0)
		return;
	fixed16_t box[4];
	box[BOXTOP] = box[BOXBOTTOM] = po->vertices[0]->y;
	box[BOXLEFT] = box[BOXRIGHT] = po->vertices[0]->x;
	for (std::size_t i = 1; i < po->numvertices; i++)
		M_AddToBox(box, po->vertices[i]->x, po->vertices[i]->y);
	// The cells are stored because Polyobj_removeFromBlockmap must visit these same ones after the
	// vertices have moved.
	po->blockcells[BOXTOP] = Cell(box[BOXTOP], bmaporgy);
	po->blockcells[BOXBOTTOM] = Cell(box[BOXBOTTOM], bmaporgy);
	po->blockcells[BOXLEFT] = Cell(box[BOXLEFT], bmaporgx);
	po->blockcells[BOXRIGHT] = Cell(box[BOXRIGHT], bmaporgx);
	if (polyblocklinks)
		for (int32_t y = po->blockcells[BOXBOTTOM]; y <= po->blockcells[BOXTOP]; y++)
			for (int32_t x = po->blockcells[BOXLEFT]; x <= po->blockcells[BOXRIGHT]; x++)
				if (CellInGrid(x, y))
					PushLink(y * bmapwidth + x, po);
	po->inblockmap = true;
}

void Polyobj_removeFromBlockmap(polyobj_t *po)
{
	if (!po->inblockmap)
		return;
	if (polyblocklinks)
		for (int32_t y = po->blockcells[BOXBOTTOM]; y <= po->blockcells[BOXTOP]; y++)
			for (int32_t x = po->blockcells[BOXLEFT]; x <= po->blockcells[BOXRIGHT]; x++)
				if (CellInGrid(x, y))
					UnlinkFromCell(y * bmapwidth + x, po);
	po->inblockmap = false;
}

void Polyobj_Relink(polyobj_t *po)
{
	// Removal has to come first: Polyobj_linkToBlockmap returns at once while the polyobject is
	// still linked, and otherwise overwrites the cells that removal needs.
	Polyobj_removeFromBlockmap(po);
	RemoveFromSubsec(po);
	Polyobj_linkToBlockmap(po);
	Polyobj_attachToSubsec(po);
}

sector_t *Polyobj_ControlSector(const polyobj_t *po)
{
	return po->numlines ? po->lines[0]->backsector : nullptr;
}

// Derives all the line's stored geometry from its two ends, so it must run after a turn has moved
// them and before anything tests the line. A line with dx 64 and dy -32 has unlike signs and
// becomes ST_NEGATIVE.
void Polyobj_UpdateLineGeometry(line_t *line)
{
	const vertex_t *v1 = line->v1, *v2 = line->v2;
	line->dx = FixedWrapSub(v2->x, v1->x);
	line->dy = FixedWrapSub(v2->y, v1->y);
	line->angle = R_PointToAngle2(0, 0, line->dx, line->dy);
	if (line->dx == 0)
		line->slopetype = ST_VERTICAL;
	else if (line->dy == 0)
		line->slopetype = ST_HORIZONTAL;
	else
		line->slopetype = (line->dx > 0) == (line->dy > 0) ? ST_POSITIVE : ST_NEGATIVE;
	line->bbox[BOXLEFT] = std::min(v1->x, v2->x);
	line->bbox[BOXRIGHT] = std::max(v1->x, v2->x);
	line->bbox[BOXBOTTOM] = std::min(v1->y, v2->y);
	line->bbox[BOXTOP] = std::max(v1->y, v2->y);
}

// The lines move first, so the objects are tested against the new place; if one stops the
// polyobject, the shift is undone and false returned. The origin and the links change only once
// the move stands.
bool Polyobj_moveXY(polyobj_t *po, fixed16_t dx, fixed16_t dy, bool checkmobjs)
{
	if (po->broken)
		return false;
	ShiftVertices(po, dx, dy);
	if (checkmobjs && (ClipAllLines(po) & 2))
	{
		ShiftVertices(po, FixedWrapSub(0, dx), FixedWrapSub(0, dy));
		return false;
	}
	po->origin.x = FixedWrapAdd(po->origin.x, dx);
	po->origin.y = FixedWrapAdd(po->origin.y, dy);
	if (checkmobjs)
		CarryThings(po, dx, dy);
	Polyobj_Relink(po);
	return true;
}

// Turns the rest positions by the whole new angle instead of turning the present vertices by
// delta, so rounding errors don't build up over many small turns.
bool Polyobj_rotate(polyobj_t *po, binangle_t delta, bool turnplayers, bool turnthings, bool checkmobjs)
{
	if (po->broken)
		return false;
	const fixed16_t ox = po->origin.x, oy = po->origin.y;
	const uint32_t fine = (po->angle + delta) >> ANGLETOFINESHIFT;
	const fixed16_t c = finecosine[fine], s = finesine[fine];
	for (std::size_t i = 0; i < po->numvertices; i++)
	{
		vertex_t *v = po->vertices[i];
		// Kept so that a blocked turn can be put back exactly, without rotating backwards.
		po->savedverts[i] = *v;
		*v = po->restverts[i];
		const fixed16_t rx = po->restverts[i].x, ry = po->restverts[i].y;
		v->x = FixedWrapAdd(FixedWrapSub(FixedMul(rx, c), FixedMul(ry, s)), ox);
		v->y = FixedWrapAdd(FixedWrapAdd(FixedMul(rx, s), FixedMul(ry, c)), oy);
	}
	// Clipping reads each line's angle and box, so these must match the turned vertices first.
	RecomputeLines(po);

	int32_t hits = 0;
	if (checkmobjs)
	{
		hits = ClipAllLines(po);
		RotateThings(po, delta, turnplayers, turnthings);
	}
	if (hits & 2)
	{
		for (std::size_t i = 0; i < po->numvertices; i++)
			*po->vertices[i] = po->savedverts[i];
		RecomputeLines(po);
		return false;
	}
	// Seg angles and light offsets change only after the turn is accepted, so the undo above has
	// no need to restore them.
	for (std::size_t i = 0; i < po->numsegs; i++)
	{
		po->segs[i]->angle += delta;
		P_UpdateSegLightOffset(po->segs[i]);
	}
	po->angle += delta;
	Polyobj_Relink(po);
	return true;
}

// The angle is added to the present one, while x and y are the place to reach. No objects are
// pushed or carried on the way.
void Polyobj_MoveOnLoad(polyobj_t *po, binangle_t angle, fixed16_t x, fixed16_t y)
{
	Polyobj_rotate(po, angle, false, false, false);
	Polyobj_moveXY(po, FixedWrapSub(x, po->origin.x), FixedWrapSub(y, po->origin.y), false);
}

int32_t Polyobj_clipThings(polyobj_t *po, line_t *line)
{
	if (!IsSolid(po))
		return 0;
	const int32_t bottom = Cell(FixedWrapSub(line->bbox[BOXBOTTOM], CELLMARGIN), bmaporgy);
	const int32_t top = Cell(FixedWrapAdd(line->bbox[BOXTOP], CELLMARGIN), bmaporgy);
	const int32_t left = Cell(FixedWrapSub(line->bbox[BOXLEFT], CELLMARGIN), bmaporgx);
	const int32_t right = Cell(FixedWrapAdd(line->bbox[BOXRIGHT], CELLMARGIN), bmaporgx);
	int32_t hits = 0;
	if (bottom > top || left > right)
		return 0;
	ForEachObjectInCells(bottom, top, left, right, [&](mobj_t *mo) {
		if ((mo->flags & (MF_NOGRAVITY | MF_NOCLIP)) || !InLineHeight(mo, line) || !OverlapsLine(mo, line))
			return;
		// Such an object is left untouched and only reported as blocking; the walk goes on and may
		// still push others.
		if ((mo->flags & MF_PUSHABLE) && (po->flags & POF_PUSHABLESTOP))
		{
			hits |= 2;
			return;
		}
		PushOut(po, line, mo);
		TouchControlSector(po, mo);
		hits |= 1;
	});
	return hits;
}

// True when the point is in front of none of the lines, so a polyobject without lines contains
// everything. In a concave outline, a point within it can still be in front of some line and then
// counts as outside.
bool P_PointInsidePolyobj(const polyobj_t *po, fixed16_t x, fixed16_t y)
{
	for (std::size_t i = 0; i < po->numlines; i++)
		if (P_PointOnLineSide(x, y, po->lines[i]) == 0)
			return false;
	return true;
}

bool P_MobjTouchingPolyobj(const polyobj_t *po, const mobj_t *mo)
{
	fixed16_t box[4];
	ObjectBox(mo, box);
	for (std::size_t i = 0; i < po->numlines; i++)
		if (P_BoxOnLineSide(box, po->lines[i]) == -1)
			return true;
	return false;
}

bool P_MobjInsidePolyobj(const polyobj_t *po, const mobj_t *mo)
{
	fixed16_t box[4];
	ObjectBox(mo, box);
	// Only an object wholly in front of some line is outside. One that straddles an edge counts as
	// inside, so a rider standing partly over the rim is still carried.
	for (std::size_t i = 0; i < po->numlines; i++)
		if (P_BoxOnLineSide(box, po->lines[i]) == 0)
			return false;
	return true;
}

bool P_BBoxInsidePolyobj(const polyobj_t *po, const fixed16_t *box)
{
	// During a sweep, unless G_CompatLevel(10) holds, the lines that pass are also given to
	// P_TestLine. This happens as the loop goes, so some may have been handed over even when the
	// result is false.
	const bool collect = g_tm.sweep && !G_CompatLevel(10);
	for (std::size_t i = 0; i < po->numlines; i++)
	{
		if (P_BoxOnLineSide(box, po->lines[i]) == 0)
			return false;
		if (collect)
			P_TestLine(po->lines[i]);
	}
	return true;
}
