// Sight between objects: the line between them walked through the BSP tree,
// every line and polyobject it crosses asked whether it blocks the view.
#include "playsim/p_sight.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "math/m_bbox.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "world/r_geometry.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Sight and driving queries share one walk: P_CompareMobjsAcrossLines sets up a trace from the
// first object to the second, CrossBSP visits the subsectors along it from near to far, and
// CrossSubsector hands each newly crossed line to the query's callbacks. What a query learns on
// the way, such as the narrowing view window or the count of high steps, lives in the trace, so a
// callback's answer can depend on lines met before. Lines are marked through the global
// validcount, so a callback must not raise it during a walk.
uint32_t sightcounts;

void P_ResetSightCounts()
{
	sightcounts = 0;
}
sight_hooks_t sight_hooks;

namespace
{

using SightState = sighttrace_t;

// 0 or 1 by the side of (x, y) to the divline, 2 on it; whole-unit precision
// away from the axes.
int32_t DivlineSide(fixed16_t x, fixed16_t y, const divline_t &line)
{
	if (line.dx == 0)
	{
		if (x == line.x)
			return 2;
		return x > line.x ? line.dy < 0 : line.dy > 0;
	}
	if (line.dy == 0)
	{
		if (y == line.y)
			return 2;
		return y > line.y ? line.dx > 0 : line.dx < 0;
	}
	// Whole units keep the products small, at the price that points very near a slanted line may
	// count as on it. For a line heading (1, 1) from the origin, the point (2, 0) gives 0 < 2,
	// side 0.
	const int64_t left = static_cast<int64_t>((y - line.y) >> FRACBITS) * (line.dx >> FRACBITS);
	const int64_t right = static_cast<int64_t>((x - line.x) >> FRACBITS) * (line.dy >> FRACBITS);
	return left < right ? 0 : left == right ? 2 : 1;
}

divline_t DivlineOf(const line_t *line)
{
	return {line->v1->x, line->v1->y, line->dx, line->dy};
}

bool BoxMisses(const line_t *line, const fixed16_t *box)
{
	// A cheap test before the side checks; boxes that merely touch still go on to them.
	return line->bbox[BOXLEFT] > box[BOXRIGHT] || line->bbox[BOXRIGHT] < box[BOXLEFT] ||
		line->bbox[BOXBOTTOM] > box[BOXTOP] || line->bbox[BOXTOP] < box[BOXBOTTOM];
}

// Whether the trace passes between the line's ends and the two objects lie
// on different sides of the line.
bool Crosses(const line_t *line, const SightState &s, divline_t *divl)
{
	if (BoxMisses(line, s.box))
		return false;
	// Both ends on one side means the trace passes the line by. An end exactly on the trace gives
	// 2, which differs from 0 and 1, so a touched corner counts as crossed, while a line lying
	// along the trace gives 2 twice and does not.
	if (DivlineSide(line->v1->x, line->v1->y, s.trace) == DivlineSide(line->v2->x, line->v2->y, s.trace))
		return false;
	*divl = DivlineOf(line);
	return DivlineSide(s.trace.x, s.trace.y, *divl) != DivlineSide(s.endx, s.endy, *divl);
}

fixed16_t Frac(const SightState &s, const divline_t &divl)
{
	return P_InterceptVector(&s.trace, &divl);
}

fixed16_t SlopeTo(fixed16_t height, const SightState &s, fixed16_t frac)
{
	// Height over the eye, stretched to the full length of the trace: 32 units above the eye
	// halfway along gives 64. That makes it comparable with the window, which is measured at the
	// second object, where the fraction is 1.
	return FixedDiv(FixedWrapSub(height, s.eye), frac);
}

// Where the trace crosses the line.
void CrossingPoint(const SightState &s, const divline_t &divl, fixed16_t *x, fixed16_t *y)
{
	const fixed16_t frac = Frac(s, divl);
	*x = FixedWrapAdd(s.trace.x, FixedMul(s.trace.dx, frac));
	*y = FixedWrapAdd(s.trace.y, FixedMul(s.trace.dy, frac));
}

// A 3D floor that hides what lies behind it inside the window.
bool FFloorBlocks(const ffloor_t *rover, SightState &s, fixed16_t x, fixed16_t y, fixed16_t frac)
{
	if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_RENDERSIDES) ||
		(rover->fofflags & (FOF_TRANSLUCENT | FOF_FOG)))
		return false;
	// Blocks only when it covers the whole window. A floor that covers part of it does not narrow
	// the window.
	return SlopeTo(P_GetFFloorTopZAt(rover, x, y), s, frac) >= s.topslope &&
		SlopeTo(P_GetFFloorBottomZAt(rover, x, y), s, frac) <= s.bottomslope;
}

bool IsVisible(line_t *line, const divline_t &divl, SightState &s)
{
	// A one-sided line is a solid wall.
	if (!line->backsector)
		return false;
	const fixed16_t frac = Frac(s, divl);
	fixed16_t x, y;
	CrossingPoint(s, divl, &x, &y);
	const sector_t *front = line->frontsector, *back = line->backsector;
	const fixed16_t frontfloor = P_GetSectorFloorZAt(front, x, y), backfloor = P_GetSectorFloorZAt(back, x, y);
	const fixed16_t frontceil = P_GetSectorCeilingZAt(front, x, y), backceil = P_GetSectorCeilingZAt(back, x, y);
	// Nothing changes across this line, so the slope work can be skipped.
	if (frontfloor == backfloor && frontceil == backceil && !front->ffloors && !back->ffloors)
		return true;
	const fixed16_t bottom = std::max(frontfloor, backfloor), top = std::min(frontceil, backceil);
	if (bottom >= top)
		return false;
	// Only a height that differs between the sides can cut the view. With the eye at 48, a step up
	// to 64 halfway along raises the lower edge to 32; the cut stays in the trace for the lines
	// that follow.
	if (frontfloor != backfloor)
		s.bottomslope = std::max(s.bottomslope, SlopeTo(bottom, s, frac));
	if (frontceil != backceil)
		s.topslope = std::min(s.topslope, SlopeTo(top, s, frac));
	// Earlier steps and ceilings count too: a low wall and a later overhang can close the window
	// together.
	if (s.topslope <= s.bottomslope)
		return false;
	// Tested last, against the window as already narrowed by this line.
	for (const sector_t *sector : {front, back})
		for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
			if (FFloorBlocks(rover, s, x, y, frac))
				return false;
	return true;
}

bool IsVisiblePolyObj(polyobj_t *po, const divline_t &divl, SightState &s)
{
	// A polyobject with none of the render flags hides nothing, nor does one without a control
	// sector. Otherwise it blocks only if its control sector's floor and ceiling span the whole
	// window.
	if (!(po->flags & POF_RENDERALL))
		return true;
	const sector_t *control = Polyobj_ControlSector(po);
	if (!control)
		return true;
	const fixed16_t frac = Frac(s, divl);
	return SlopeTo(control->ceilingheight, s, frac) < s.topslope ||
		SlopeTo(control->floorheight, s, frac) > s.bottomslope;
}

// The 3D floors of a shared sector between the eye and the other object.
bool InitCheckSight(SightState &s)
{
	// Counted here, so pairs settled by the REJECT table or by a shared subsector are not in the
	// number.
	sightcounts++;
	const sector_t *sector = s.t1->subsector->sector;
	// For different sectors, 3D floors are tested at the lines between them instead.
	if (sector != s.t2->subsector->sector)
		return true;
	const fixed16_t e = s.eye, z2 = s.t2->z, top2 = FixedWrapAdd(s.t2->z, s.t2->height);
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_RENDERPLANES))
			continue;
		const fixed16_t top1 = P_GetFFloorTopZAt(rover, s.t1->x, s.t1->y);
		const fixed16_t bottom1 = P_GetFFloorBottomZAt(rover, s.t1->x, s.t1->y);
		const fixed16_t top2f = P_GetFFloorTopZAt(rover, s.t2->x, s.t2->y);
		const fixed16_t bottom2f = P_GetFFloorBottomZAt(rover, s.t2->x, s.t2->y);
		// The eye is wholly on one side of the floor and the other object wholly beyond it.
		// Heights are taken at both positions, as the floor may slope.
		if ((e < bottom1 && z2 >= top2f) || (e >= top1 && top2 < bottom2f))
			return false;
		if (rover->fofflags & (FOF_BLOCKPLAYER | FOF_BLOCKOTHERS))
			continue;
		const uint32_t m = rover->fofflags & (FOF_INVERTPLANES | FOF_BOTHPLANES);
		// For floors that block neither players nor objects, a single plane in between is enough
		// to hide. This tests the planes seen from outside, skipped when only the inverted ones
		// are drawn.
		if (m != FOF_INVERTPLANES && ((e >= top1 && top2 < top2f) || (e < bottom1 && z2 >= bottom2f)))
			return false;
		if (m == 0)
			continue;
		// Reached only with inverted planes: the eye looks out from within or beyond, and the
		// plane hides what lies past it.
		if ((e < top1 && z2 >= top2f) || (e >= bottom1 && top2 < bottom2f))
			return false;
	}
	return true;
}

bool CrossSubsector(std::size_t num, SightState &s, const sightcallbacks_t &cb)
{
	if (num >= numsubsectors)
	{
		CONS_Debug(DBG_GAMELOGIC, "P_CrossSubsector: ss %s with numss = %s\n", std::to_string(num).c_str(),
			std::to_string(numsubsectors).c_str());
		// A bad subsector number is logged and counts as clear, so a broken map does not block the
		// trace.
		return true;
	}
	const subsector_t *sub = &subsectors[num];
	divline_t divl;
	for (polyobj_t *po = cb.polyobj ? sub->polyList : nullptr; po; po = po->subsecnext)
	{
		if (po->validcount == validcount)
			continue;
		// A polyobject or line can appear in several subsectors; the mark has it asked once per
		// walk.
		po->validcount = validcount;
		for (std::size_t i = 0; i < po->numlines; i++) // the count is read again after each call
		{
			line_t *line = po->lines[i];
			if (line->validcount == validcount)
				continue;
			line->validcount = validcount;
			if (Crosses(line, s, &divl) && !cb.polyobj(po, divl, s))
				return false;
		}
	}
	for (std::size_t i = 0; i < sub->numlines; i++)
	{
		const seg_t *seg = &segs[sub->firstline + i];
		line_t *line = seg->linedef;
		// Segs of polyobjects are left to the loop above, so a query without a polyobject callback
		// ignores them.
		if (seg->polyowner || !line || line->validcount == validcount)
			continue;
		line->validcount = validcount;
		if (Crosses(line, s, &divl) && !cb.line(line, divl, s))
			return false;
	}
	return true;
}

// The walk from the root: where the two ends lie on different sides of a
// node, the first object's side comes first. An explicit stack keeps deep
// trees of add-on maps off the call stack.
bool CrossBSP(SightState &s, const sightcallbacks_t &cb)
{
	// A map without nodes has a single subsector.
	if (numnodes == 0)
		return CrossSubsector(0, s, cb);
	std::vector<uint16_t> pending;
	pending.push_back(static_cast<uint16_t>(numnodes - 1));
	while (!pending.empty())
	{
		uint16_t child = pending.back();
		pending.pop_back();
		while (!(child & NF_SUBSECTOR))
		{
			if (child >= numnodes)
				return true;
			const bspnode_t *node = &nodes[child];
			const int32_t side = R_PointOnSide(s.trace.x, s.trace.y, node);
			// The far side waits on the stack while the near side is followed down. Last in, first
			// out brings back the nearest waiting part first, which keeps the order from the first
			// object to the second.
			if (side != R_PointOnSide(s.endx, s.endy, node))
				pending.push_back(node->children[side ^ 1]);
			child = node->children[side];
		}
		if (!CrossSubsector(child & ~NF_SUBSECTOR, s, cb))
			return false;
	}
	return true;
}

bool Bad(const mobj_t *mo)
{
	return P_MobjWasRemoved(mo) || !mo->subsector || !mo->subsector->sector;
}

bool CanTraceBlockingLine(line_t *line, const divline_t &, SightState &s)
{
	// Also guarantees a back sector to the traversal checks that run after this one.
	if (!line->backsector || P_IsLineBlocking(line, s.t1))
		return false;
	const player_t *player = s.t1->player;
	// Without the hook a tripwire stops any player; objects that are not players pass it.
	if (player && P_IsLineTripWire(line) && !(contact_hooks.tripwire_pass && contact_hooks.tripwire_pass(player)))
		return false;
	return true;
}

bool BotHates(const player_t *player, sector_t *sector, fixed16_t x, fixed16_t y)
{
	return sight_hooks.bot_hates_sector && sight_hooks.bot_hates_sector(player, sector, x, y);
}

bool InitTraceBotTraversal(SightState &s)
{
	// A bot already standing in a sector it avoids may cross others, or it could never get out.
	s.bothatesstart = s.t1->player && BotHates(s.t1->player, s.t1->subsector->sector, s.t1->x, s.t1->y);
	return true;
}

// Whether t1 gets through the opening at the crossing point: a low opening
// blocks, and from the eighth step too high on.
bool CanStepAcross(line_t *line, SightState &s, fixed16_t x, fixed16_t y)
{
	mobj_t *t1 = s.t1;
	const bool flipped = (t1->eflags & MFE_VERTICALFLIP) != 0;
	// These go into the global g_tm before P_LineOpening and are not put back, so a traversal
	// query leaves its x and y changed.
	g_tm.x = x;
	g_tm.y = y;
	lineopening_t open{};
	open.fofmode = flipped ? 2 : 1;
	P_LineOpening(line, t1, &open);
	const fixed16_t maxstep = P_GetThingStepUp(t1, x, y);
	if (open.range < t1->height)
		return false;
	// Passable when the object is already at the height of the opening or its step reaches it.
	// From z 0 with a step of 24, a rise of 40 is too high; from z 40 it is no step at all.
	// Upside-down objects measure from the ceiling.
	const bool passable = flipped
		? open.top >= FixedWrapAdd(t1->z, t1->height) || maxstep >= FixedWrapSub(open.highceiling, open.top)
		: t1->z >= open.bottom || maxstep >= FixedWrapSub(open.bottom, open.lowfloor);
	if (passable)
		return true;
	s.highsteps++;
	// Seven high steps over the whole walk are let through; the eighth blocks.
	return s.highsteps < 8;
}

bool CanTraverse(line_t *line, const divline_t &divl, SightState &s, bool bot)
{
	fixed16_t x, y;
	CrossingPoint(s, divl, &x, &y);
	if (!CanStepAcross(line, s, x, y))
		return false;
	if (!bot || !s.t1->player || s.bothatesstart)
		return true;
	// The sector on the target's side of the line, the one being entered.
	sector_t *far = P_PointOnLineSide(s.endx, s.endy, line) == 1 ? line->backsector : line->frontsector;
	return !BotHates(s.t1->player, far, x, y);
}

bool CanBotTraverse(line_t *line, const divline_t &divl, SightState &s)
{
	return CanTraceBlockingLine(line, divl, s) && CanTraverse(line, divl, s, true);
}

constexpr int16_t FINISH_LINE_SPECIAL = 2001;

bool CanWaypointTraverse(line_t *line, const divline_t &divl, SightState &s)
{
	// The cheaper refusals come first, so CanTraverse counts a high step only for lines that may
	// be crossed.
	return CanTraceBlockingLine(line, divl, s) && line->special != FINISH_LINE_SPECIAL &&
		CanTraverse(line, divl, s, false);
}

} // namespace

bool P_CompareMobjsAcrossLines(mobj_t *t1, mobj_t *t2, const sightcallbacks_t &cb)
{
	if (Bad(t1) || Bad(t2))
		return false;
	const std::size_t s1 = static_cast<std::size_t>(t1->subsector->sector - sectors);
	const std::size_t s2 = static_cast<std::size_t>(t2->subsector->sector - sectors);
	if (rejectmatrix)
	{
		// One bit for each ordered pair, rows by the first object's sector: with 10 sectors, s1 =
		// 2 and s2 = 5 give bit 25, which is bit 1 of byte 3.
		const uint64_t bit = static_cast<uint64_t>(s1) * numsectors + s2;
		if (rejectmatrix[bit >> 3] & (1u << (bit & 7)))
			return false;
	}
	if (t1->subsector == t2->subsector && !t1->subsector->polyList)
		return true;
	// A new value makes the marks of earlier walks stale, so no line needs clearing.
	validcount++;
	SightState s{};
	// With z 0 and height 64 the eye is at 48.
	s.eye = FixedWrapSub(FixedWrapAdd(t1->z, t1->height), t1->height / 4);
	s.endx = t2->x;
	s.endy = t2->y;
	s.trace = {t1->x, t1->y, FixedWrapSub(t2->x, t1->x), FixedWrapSub(t2->y, t1->y)};
	// The window starts as the whole second object: standing at 0 and 64 high, seen from an eye at
	// 48, it runs from -48 to 16.
	s.topslope = FixedWrapSub(FixedWrapAdd(t2->z, t2->height), s.eye);
	s.bottomslope = FixedWrapSub(t2->z, s.eye);
	s.box[BOXTOP] = std::max(t1->y, t2->y);
	s.box[BOXBOTTOM] = std::min(t1->y, t2->y);
	s.box[BOXLEFT] = std::min(t1->x, t2->x);
	s.box[BOXRIGHT] = std::max(t1->x, t2->x);
	s.t1 = t1;
	s.t2 = t2;
	if (cb.start && !cb.start(s))
		return false;
	return CrossBSP(s, cb);
}

bool P_CheckSight(mobj_t *t1, mobj_t *t2)
{
	static constexpr sightcallbacks_t callbacks{InitCheckSight, IsVisible, IsVisiblePolyObj};
	return P_CompareMobjsAcrossLines(t1, t2, callbacks);
}

bool P_TraceBlockingLines(mobj_t *t1, mobj_t *t2)
{
	// With no polyobject callback, polyobjects never block this query; the two below leave them
	// out as well.
	static constexpr sightcallbacks_t callbacks{nullptr, CanTraceBlockingLine, nullptr};
	return P_CompareMobjsAcrossLines(t1, t2, callbacks);
}

bool P_TraceBotTraversal(mobj_t *t1, mobj_t *t2)
{
	static constexpr sightcallbacks_t callbacks{InitTraceBotTraversal, CanBotTraverse, nullptr};
	return P_CompareMobjsAcrossLines(t1, t2, callbacks);
}

bool P_TraceWaypointTraversal(mobj_t *t1, mobj_t *t2)
{
	static constexpr sightcallbacks_t callbacks{nullptr, CanWaypointTraverse, nullptr};
	return P_CompareMobjsAcrossLines(t1, t2, callbacks);
}
