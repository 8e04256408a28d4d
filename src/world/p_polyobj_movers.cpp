// Polyobject movers: thinkers on the polyobject list and their starters.
#include "world/p_polyobj_movers.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "world/p_interp.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{

// Starts and runs the movers that slide, turn, wave or fade polyobjects. An EV_ starter looks up
// the polyobject, allocates a mover that refers to it by number and, except for waypoint travel,
// does the same for its children. On each run the matching T_ function looks the number up again,
// takes charge if no mover has it, and applies one step. The movers share polyobj_t::thinker,
// which names the mover in charge, governs the thrust and makes some starters refuse a busy
// polyobject. A mover that completes its motion goes through Finish, so that this pointer does not
// outlive it.
constexpr fixed16_t MAXTHRUST = 4 * FRACUNIT;
constexpr uint32_t FINE_NORTH = FINEANGLES / 4;        // 2048
constexpr uint32_t FINE_HALFTURN_BIT = FINEANGLES / 2; // 0x1000

int32_t Abs(int32_t value)
{
	return static_cast<int32_t>(FixedAbsU(value));
}

// value's magnitude with sign's sign.
int32_t WithSignOf(int32_t sign, int32_t value)
{
	return sign < 0 ? FixedWrapSub(0, value) : value;
}

// Keeps a push between 1 and 4 map units, so that even a very slow mover shoves objects
// noticeably.
fixed16_t ClampThrust(uint32_t thrust)
{
	return static_cast<fixed16_t>(std::clamp<uint32_t>(thrust, FRACUNIT, MAXTHRUST));
}

// An eighth of the speed: 16 units per tic gives a thrust of 2 units. Below 8 units per tic the
// lower bound applies, above 32 the upper one.
fixed16_t LinearThrust(int32_t speed)
{
	return ClampThrust(FixedAbsU(speed) >> 3);
}

// The speed here is a binary angle per tic, hence the larger shift. The lower bound holds up to
// about 1.4 degrees per tic, the upper one from 5.625 degrees.
fixed16_t RotationThrust(int32_t speed)
{
	return ClampThrust(FixedAbsU(speed) >> 8);
}

// The step per tic of speed along a fine angle; the two axis directions are exact.
void StepFromAngle(fixed16_t speed, uint32_t fine, fixed16_t *dx, fixed16_t *dy)
{
	// fine indexes the sine tables, so callers pass an angle already shifted down to 0 to
	// FINEANGLES - 1. West and south, 4096 and 6144, go through the tables like the slanted
	// directions.
	if (fine == FINE_NORTH)
	{
		*dx = 0;
		*dy = speed;
	}
	else if (fine == 0)
	{
		*dx = speed;
		*dy = 0;
	}
	else
	{
		*dx = FixedMul(speed, finecosine[fine]);
		*dy = FixedMul(speed, finesine[fine]);
	}
}

// (count × ANG1) >> 3 in 32 bits: an angle from eighths of a degree.
int32_t EighthDegrees(int32_t count)
{
	// The product is formed unsigned so that overflow wraps instead of being undefined, and
	// shifted as signed so that a negative count keeps turning the other way: 8 gives ANG1, -8
	// gives -ANG1.
	return static_cast<int32_t>(static_cast<uint32_t>(count) * ANG1) >> 3;
}

binangle_t DegreesToAngle(int32_t degrees)
{
	return FixedAngle(static_cast<fixed16_t>(static_cast<uint32_t>(degrees) << FRACBITS));
}

// T must have its thinker as the first member, because the T_ functions cast the thinker pointer
// back to the whole mover.
template <typename T>
T *NewMover(actionf_p1 function)
{
	// The memory comes zeroed, and starters rely on it: a door's delaytimer and returning are not
	// set by EV_DoPolyDoor and must begin as 0 and false.
	T *mover = static_cast<T *>(Z_Calloc(sizeof(T), ZT_LEVSPEC, nullptr));
	mover->thinker.function = function;
	P_AddThinker(THINK_POLYOBJ, &mover->thinker);
	return mover;
}

// The polyobject a thinker drives; a thinker whose polyobject is gone
// reports (format takes the number) and removes itself.
polyobj_t *MoverPoly(thinker_t *thinker, int32_t id, const char *format)
{
	// The lookup is repeated on each run because the mover keeps just the number. After a null
	// result the caller must return at once, since its thinker has been removed.
	polyobj_t *po = Polyobj_GetForNum(id);
	if (!po)
	{
		CONS_Debug(DBG_POLYOBJ, format, id);
		P_RemoveThinker(thinker);
	}
	return po;
}

// True when the thinker took charge of a free polyobject just now.
bool TakeCharge(polyobj_t *po, thinker_t *thinker)
{
	// False also when this thinker is already in charge, so callers set the thrust only at the
	// moment of taking over. The starters fill in po->thinker themselves, so this succeeds only
	// after another mover has released the polyobject.
	if (po->thinker)
		return false;
	po->thinker = thinker;
	return true;
}

void Finish(polyobj_t *po, thinker_t *thinker, bool resetthrust)
{
	// A mover that was replaced by a later start is no longer in charge. It must then leave the
	// pointer and the thrust alone, as they belong to its successor.
	if (po->thinker == thinker)
	{
		po->thinker = nullptr;
		if (resetthrust)
			po->thrust = FRACUNIT;
	}
	P_RemoveThinker(thinker);
}

polyobj_t *FindForStart(int32_t id, const char *name)
{
	polyobj_t *po = Polyobj_GetForNum(id);
	if (!po)
	{
		CONS_Debug(DBG_POLYOBJ, "%s: bad polyobj %d\n", name, id);
		return nullptr;
	}
	return po->broken ? nullptr : po;
}

// Starts a mover on each child of po (each polyobject once per starter call,
// so a parent cycle ends), recursing into the children of those started.
template <typename Start>
void StartOnChildren(const polyobj_t *po, std::vector<bool> &visited, Start start)
{
	for (int32_t i = 0; i < numPolyObjects; i++)
	{
		polyobj_t *child = &PolyObjects[i];
		// Children are found by scanning the whole array for a matching parent number, as a
		// polyobject keeps no list of them.
		if (child->parent != po->id || visited[i])
			continue;
		// Marked before the start is tried, so a child that refuses is not tried again by this
		// call. Its own children are then not reached through it.
		visited[i] = true;
		if (start(child, true))
			StartOnChildren(child, visited, start);
	}
}

// start(po, ischild) -> bool runs on po, then on its children.
template <typename Start>
bool StartFamily(polyobj_t *po, Start start)
{
	// Only the first polyobject decides the result; a child that refuses does not turn it into a
	// failure.
	if (!start(po, false))
		return false;
	std::vector<bool> visited(static_cast<std::size_t>(numPolyObjects));
	// The index comes from pointer subtraction, so po must be an element of PolyObjects. Marking
	// it keeps a child that names itself or a descendant as its parent from starting the first
	// mover twice.
	visited[static_cast<std::size_t>(po - PolyObjects)] = true;
	StartOnChildren(po, visited, start);
	return true;
}

// ------------------------------------------------------------------ waypoints

sector_t *Control(const polyobj_t *po)
{
	return Polyobj_ControlSector(po);
}

void MovePolyAndPlanes(polyobj_t *po, fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	Polyobj_moveXY(po, dx, dy, true);
	if (sector_t *control = Control(po))
	{
		control->floorheight = FixedWrapAdd(control->floorheight, dz);
		control->ceilingheight = FixedWrapAdd(control->ceilingheight, dz);
		// Objects between the shifted planes are checked after both heights have changed; the flag
		// passed on is whether the polyobject does damage.
		P_CheckSector(control, po->damage != 0);
	}
}

// Moves the polyobject and its direct children, with their control sectors' planes.
void T_MovePolyObj(polyobj_t *po, fixed16_t dx, fixed16_t dy, fixed16_t dz)
{
	MovePolyAndPlanes(po, dx, dy, dz);
	for (int32_t i = 0; i < numPolyObjects; i++)
	{
		polyobj_t *child = &PolyObjects[i];
		// One level only: grandchildren stay where they are. The test against po keeps a
		// polyobject that is its own parent from moving twice.
		if (!child->broken && child->parent == po->id && child != po)
			MovePolyAndPlanes(child, dx, dy, dz);
	}
}

mobj_t *NextWaypoint(polywaypoint_t *th, mobj_t *target)
{
	// At an end of the sequence there is no neighbour, and the return mode decides what follows: 2
	// turns round, 1 jumps to the other end, anything else ends the travel.
	mobj_t *next = th->direction > 0 ? P_GetNextTubeWaypoint(target, false) : P_GetPreviousTubeWaypoint(target, false);
	if (next)
		return next;
	switch (th->returnmode)
	{
	case 2:
	{
		// Remembered before the direction flips, since it selects the neighbour to go back to. On
		// waypoints 0, 1, 2 a forward mover at 2 heads for 1; without repeat the mode is now 0, so
		// the travel ends on reaching 0.
		const bool wasforwards = th->direction > 0;
		th->direction = -th->direction;
		if (!th->repeat)
			th->returnmode = 0;
		return wasforwards ? P_GetPreviousTubeWaypoint(target, false) : P_GetNextTubeWaypoint(target, false);
	}
	case 1:
		if (!th->repeat)
		{
			// Without repeat the trip back to the starting end is the last one: stopafter makes
			// T_PolyObjWaypoint finish on arrival there.
			th->returnmode = 0;
			th->stopafter = true;
		}
		return th->direction < 0 ? P_GetLastTubeWaypoint(th->sequence) : P_GetFirstTubeWaypoint(th->sequence);
	default: return nullptr;
	}
}

fixed16_t PlaneMiddle(const sector_t *control)
{
	if (!control)
		return 0;
	// The sum is taken in 64 bits, as two large heights could overflow 32 bits before the halving.
	return static_cast<fixed16_t>((static_cast<int64_t>(control->floorheight) + control->ceilingheight) / 2);
}

// ------------------------------------------------------------------ fades

// The distance between two translucency levels on a 0-256 scale.
int32_t FadeRange(int32_t source, int32_t dest)
{
	// 25.6 as a fixed-point factor. Multiplying it by a plain level gives a plain integer, so
	// levels 0 and 5 are 128 apart.
	const fixed16_t f = FixedDiv(256, 10);
	return Abs(FixedWrapSub(FixedMul(f, 10 - dest), FixedMul(f, 10 - source)));
}

// Only solidity bits the polyobject was spawned with come back, so one that was never solid does
// not become solid through a fade.
void RestoreSolidity(polyobj_t *po)
{
	po->flags |= po->spawnflags & POF_SOLID;
	if (!(po->spawnflags & POF_NOSPECIALS))
		po->flags &= ~POF_NOSPECIALS;
}

void MakeIntangible(polyobj_t *po)
{
	po->flags &= ~POF_SOLID;
	po->flags |= POF_NOSPECIALS;
}

void FadeStep(polyobj_t *po, const polyfade_t *th, int32_t range)
{
	// The share of the fade already done. The caller gets here only with the timer above 0 and
	// already lowered from range, so the divisor is not 0. With a duration of 20 tics and 15 left
	// it is a quarter; from level 0 to 8 that makes 2 steps.
	const fixed16_t progress = std::min(FixedDiv(FixedWrapSub(range, th->timer), range), FRACUNIT);
	const int32_t steps = FixedMul(Abs(th->destvalue - th->sourcevalue), progress);
	if (th->destvalue < th->sourcevalue)
		po->translucency = std::max(std::min(po->translucency, th->sourcevalue - steps), th->destvalue);
	else if (th->destvalue > th->sourcevalue)
		po->translucency = std::min(std::max(po->translucency, th->sourcevalue + steps), th->destvalue);
	// Level 10 is reserved for FadeDone, which also drops the render flags. Until then the
	// polyobject is drawn at 9.
	if (po->translucency == 10)
		po->translucency = 9;
	// A polyobject that had faded out completely lost these flags and needs them back to be seen
	// while it fades in.
	po->flags |= po->spawnflags & POF_RENDERALL;
	if (!th->docollision)
		return;
	// A ghost fade lets objects through for as long as it runs; otherwise the spawned solidity
	// applies until FadeDone settles it.
	if (th->doghostfade)
		MakeIntangible(po);
	else
		RestoreSolidity(po);
}

void FadeDone(polyobj_t *po, polyfade_t *th)
{
	po->translucency = std::clamp(th->destvalue, 0, 10);
	Finish(po, &th->thinker, false);
	if (po->translucency == 10)
		po->flags &= ~POF_RENDERALL;
	else
		po->flags |= po->spawnflags & POF_RENDERALL;
	if (!th->docollision)
		return;
	// The direction of the fade decides, not the final level: going from 0 to 5 also ends
	// intangible, and going from 10 to 5 ends solid again.
	if (th->destvalue > th->sourcevalue)
		MakeIntangible(po);
	else
		RestoreSolidity(po);
}

} // namespace

// ------------------------------------------------------------------ thinkers

void T_PolyObjRotate(thinker_t *thinker)
{
	polyrotate_t *th = reinterpret_cast<polyrotate_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjRotate: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	if (TakeCharge(po, thinker))
		po->thrust = RotationThrust(th->speed);
	// A blocked turn leaves the distance untouched, so the same step is tried again on the next
	// run and no part of the turn is lost.
	if (!Polyobj_rotate(po, static_cast<binangle_t>(th->speed), th->turnflags & 0x1, th->turnflags & 0x2, true))
		return;
	if (th->distance == POLYROTATE_FOREVER)
		return;
	// Distance and step are compared unsigned because a distance of more than half a turn does not
	// fit a signed angle.
	const uint32_t step = FixedAbsU(th->speed);
	if (th->distance <= step)
	{
		th->distance = 0;
		Finish(po, thinker, true);
		return;
	}
	th->distance -= step;
	// Shortens the last step to land exactly on the target. With distance 100 and speed 30, three
	// turns leave 10, so the fourth turns by 10 and ends the motion.
	if (th->distance < step)
		th->speed = WithSignOf(th->speed, static_cast<int32_t>(th->distance));
}

void T_PolyObjMove(thinker_t *thinker)
{
	polymove_t *th = reinterpret_cast<polymove_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjMove: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	if (TakeCharge(po, thinker))
		po->thrust = LinearThrust(th->speed);
	if (!Polyobj_moveXY(po, th->dx, th->dy, true))
		return;
	th->distance = FixedWrapSub(th->distance, Abs(th->speed));
	if (th->distance <= 0)
	{
		Finish(po, thinker, true);
		return;
	}
	if (th->distance < Abs(th->speed))
	{
		// The step must be rebuilt with the speed, because the move uses dx and dy. A distance of
		// 20 units at speed 8 is covered as 8, 8 and 4.
		th->speed = WithSignOf(th->speed, th->distance);
		StepFromAngle(th->speed, th->angle, &th->dx, &th->dy);
	}
}

void T_PolyObjWaypoint(thinker_t *thinker)
{
	polywaypoint_t *th = reinterpret_cast<polywaypoint_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjWaypoint: thinker with invalid id %d removed.");
	if (!po)
		return;
	TakeCharge(po, thinker);
	// The waypoint is looked up on each run from its sequence and number. If it is missing, the
	// mover stays alive and tries again on the next run.
	mobj_t *target = P_GetTubeWaypoint(th->sequence, th->waypointnum);
	if (!target)
	{
		CONS_Debug(DBG_POLYOBJ, "T_PolyObjWaypoint: Unable to find target waypoint!\n");
		return;
	}
	fixed16_t remaining = th->speed;
	// One run may pass several waypoints: with speed 10 and a waypoint 4 units away, the other 6
	// go towards the next one.
	while (remaining >= 1)
	{
		const sector_t *control = Control(po);
		// Measured from the vertices' average and not from the rotation origin, and taken anew on
		// each pass because the last move changed it.
		const fixed16_t dx = FixedWrapSub(target->x, po->centre.x);
		const fixed16_t dy = FixedWrapSub(target->y, po->centre.y);
		const fixed16_t dz = FixedWrapSub(target->z, PlaneMiddle(control));
		fixed16_t dist = FixedHypot(FixedHypot(dx, dy), dz);
		// Keeps the divisions below from dividing by 0 and makes each pass use up some of
		// remaining, so the loop ends even when waypoints coincide.
		if (dist < 2)
			dist = 1;
		if (remaining < dist)
		{
			// The direction is scaled to unit length and then to the travel left for this run.
			T_MovePolyObj(po, FixedMul(FixedDiv(dx, dist), remaining), FixedMul(FixedDiv(dy, dist), remaining),
				FixedMul(FixedDiv(dz, dist), remaining));
			return;
		}
		T_MovePolyObj(po, dx, dy, dz);
		if (th->stopafter)
		{
			Finish(po, thinker, false);
			return;
		}
		CONS_Debug(DBG_POLYOBJ, "Looking for next waypoint...\n");
		mobj_t *next = NextWaypoint(th, target);
		if (!next)
		{
			if (!th->stopafter)
				CONS_Debug(DBG_POLYOBJ, "Next waypoint not found!\n");
			Finish(po, thinker, false);
			return;
		}
		CONS_Debug(DBG_POLYOBJ, "Found waypoint (sequence %d, number %d).\n", next->threshold, next->health);
		// Waypoint objects carry their number in health and their sequence in threshold. The
		// number is stored so that the next run finds the same target.
		th->waypointnum = next->health;
		target = next;
		remaining = FixedWrapSub(remaining, dist);
	}
}

void T_PolyDoorSlide(thinker_t *thinker)
{
	polyslidedoor_t *th = reinterpret_cast<polyslidedoor_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyDoorSlide: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	if (TakeCharge(po, thinker))
		po->thrust = LinearThrust(th->speed);
	// Set when the door is fully open, so this is the pause before it closes.
	if (th->delaytimer)
	{
		th->delaytimer--;
		return;
	}
	if (!Polyobj_moveXY(po, th->dx, th->dy, true))
	{
		// Something stopped the closing door, so it opens again by the part already closed: of 64
		// units with 40 left, 24. If it has not closed at all yet, or is still opening, it just
		// tries again next time.
		if (th->returning && th->distance != th->startdistance)
		{
			th->distance = FixedWrapSub(th->startdistance, th->distance);
			th->speed = th->startspeed;
			th->angle = th->startangle;
			StepFromAngle(th->speed, th->angle, &th->dx, &th->dy);
			th->returning = false;
		}
		return;
	}
	th->distance = FixedWrapSub(th->distance, Abs(th->speed));
	if (th->distance <= 0)
	{
		if (th->returning)
		{
			Finish(po, thinker, true);
			return;
		}
		th->returning = true;
		th->distance = th->startdistance;
		th->delaytimer = th->opendelay;
		// The last opening step may have shortened the speed, so closing takes the full one again.
		th->speed = th->startspeed;
		th->angle = th->backangle;
		StepFromAngle(th->speed, th->angle, &th->dx, &th->dy);
	}
	else if (th->distance < Abs(th->speed))
	{
		th->speed = WithSignOf(th->speed, th->distance);
		StepFromAngle(th->speed, th->angle, &th->dx, &th->dy);
	}
}

void T_PolyDoorSwing(thinker_t *thinker)
{
	polyswingdoor_t *th = reinterpret_cast<polyswingdoor_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyDoorSwing: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	if (TakeCharge(po, thinker))
		po->thrust = LinearThrust(th->speed);
	if (th->delaytimer)
	{
		th->delaytimer--;
		return;
	}
	// Nothing riding or touching is turned along with a door. A distance of -1 is not counted
	// down: an opening door with it keeps turning by its speed.
	if (!Polyobj_rotate(po, static_cast<binangle_t>(th->speed), false, false, true) || th->distance == -1)
	{
		const int32_t left = FixedWrapSub(th->startdistance, th->distance);
		if (th->returning && left != 0)
		{
			// As with the sliding door, it swings back by the angle already closed. No step has to
			// be rebuilt, as the rotation takes the speed directly.
			th->distance = left;
			th->speed = th->startspeed;
			th->returning = false;
		}
		return;
	}
	th->distance = FixedWrapSub(th->distance, Abs(th->speed));
	if (th->distance <= 0)
	{
		if (th->returning)
		{
			Finish(po, thinker, true);
			return;
		}
		th->returning = true;
		th->delaytimer = th->opendelay;
		th->distance = th->startdistance;
		// Closing is the same turn with the opposite sign; the distance stays a positive amount to
		// count down.
		th->speed = FixedWrapSub(0, th->startspeed);
	}
	else if (static_cast<uint32_t>(th->distance) < FixedAbsU(th->speed))
		th->speed = WithSignOf(th->speed, th->distance);
}

// Has no end of its own: it follows the control sector for as long as its polyobject can be found.
void T_PolyObjDisplace(thinker_t *thinker)
{
	polydisplace_t *th = reinterpret_cast<polydisplace_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjDisplace: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	if (TakeCharge(po, thinker))
		po->thrust = FRACUNIT;
	const fixed16_t heights = FixedWrapAdd(th->control->floorheight, th->control->ceilingheight);
	if (heights == th->lastheights)
		return;
	// Floor and ceiling changes add up. With a dx of half a unit, raising the floor by 8 moves the
	// polyobject 4 units, raising both planes by 8 moves it 8.
	const fixed16_t d = FixedWrapSub(heights, th->lastheights);
	// The heights are noted only after a successful move, so a blocked displacement is kept and
	// tried again together with later changes.
	if (Polyobj_moveXY(po, FixedMul(th->dx, d), FixedMul(th->dy, d), true))
		th->lastheights = heights;
}

void T_PolyObjRotDisplace(thinker_t *thinker)
{
	polyrotdisplace_t *th = reinterpret_cast<polyrotdisplace_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjRotDisplace: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	if (TakeCharge(po, thinker))
		po->thrust = FRACUNIT;
	const fixed16_t heights = FixedWrapAdd(th->control->floorheight, th->control->ceilingheight);
	if (heights == th->lastheights)
		return;
	// rotscale is in degrees per unit of height change: at 2 degrees, a change of 8 units turns
	// the polyobject by 16.
	const fixed16_t d = FixedWrapSub(heights, th->lastheights);
	if (Polyobj_rotate(po, FixedAngle(FixedMul(th->rotscale, d)), th->turnflags & 0x1, th->turnflags & 0x2, true))
		th->lastheights = heights;
}

void T_PolyObjFlag(thinker_t *thinker)
{
	polymove_t *th = reinterpret_cast<polymove_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjFlag: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	TakeCharge(po, thinker);
	if (po->numvertices >= 2)
	{
		// The first half of the vertices waves and the second half stays at rest, like the side of
		// a flag fixed to its pole.
		const std::size_t moving = std::max<std::size_t>(1, po->numvertices / 2);
		const uint32_t fine = th->angle & FINEMASK;
		for (std::size_t i = 0; i < moving; i++)
		{
			// The mover's fields have other meanings here: distance is the phase of the wave, dx
			// the amplitude in whole units. A sine of about FRACUNIT times 4 thus gives about 4
			// units.
			const fixed16_t o = static_cast<fixed16_t>(
				static_cast<uint32_t>(finesine[th->distance & FINEMASK]) * static_cast<uint32_t>(th->dx));
			vertex_t *v = po->vertices[i];
			// Offsets are added to the saved rest shape and not to the last position, so errors do
			// not pile up.
			const vertex_t &rest = po->savedverts[i];
			if (fine == 0)
			{
				v->x = FixedWrapAdd(rest.x, o);
				v->y = rest.y;
			}
			else if (fine == FINE_NORTH)
			{
				v->x = rest.x;
				v->y = FixedWrapAdd(rest.y, o);
			}
			else
			{
				v->x = FixedWrapAdd(rest.x, FixedMul(o, finecosine[fine]));
				v->y = FixedWrapAdd(rest.y, FixedMul(o, finesine[fine]));
			}
			// Advancing per vertex spreads the wave along the outline. With speed 512 and four
			// moving vertices the phases are 0, 512, 1024 and 1536, and the next run begins at
			// 2048.
			th->distance = FixedWrapAdd(th->distance, th->speed) & FINEMASK;
		}
	}
	// The vertices were written directly, so directions and boxes of the lines must be recomputed
	// before the polyobject is linked at its new shape.
	for (std::size_t i = 0; i < po->numlines; i++)
		Polyobj_UpdateLineGeometry(po->lines[i]);
	Polyobj_Relink(po);
}

void T_PolyObjFade(thinker_t *thinker)
{
	polyfade_t *th = reinterpret_cast<polyfade_t *>(thinker);
	polyobj_t *po = MoverPoly(thinker, th->polyid, "T_PolyObjFade: thinker with invalid id %d removed.\n");
	if (!po)
		return;
	TakeCharge(po, thinker);
	int32_t range;
	// duration is a number of tics in one mode and the amount taken off per tic in the other. A
	// fade from 0 to 5 has a range of 128, so at speed 16 it ends on the eighth run.
	if (th->ticbased)
	{
		th->timer = FixedWrapSub(th->timer, 1);
		range = th->duration;
	}
	else
	{
		th->timer = FixedWrapSub(th->timer, th->duration);
		range = FadeRange(th->sourcevalue, th->destvalue);
	}
	// A speed of 0 would never bring the timer down: such a fade ends at once.
	const bool goingon = th->timer > 0 && (th->ticbased || th->duration != 0);
	if (goingon)
		FadeStep(po, th, range);
	else
		FadeDone(po, th);
}

// ------------------------------------------------------------------ starters

bool EV_DoPolyObjRotate(int32_t id, int32_t direction, int32_t speed, int32_t distance, int32_t flags)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyObjRotate");
	if (!po)
		return false;
	const int32_t anglespeed = EighthDegrees(
		static_cast<int32_t>(static_cast<uint32_t>(speed) * static_cast<uint32_t>(direction)));
	// A full turn would wrap to 0 as a 32-bit angle, so 360 degrees is stored as a value just
	// short of it.
	uint32_t angledistance;
	if (flags & 0x4)
		angledistance = POLYROTATE_FOREVER;
	else if (distance == 360)
		angledistance = 0xFFFFFFFE;
	else
		angledistance = DegreesToAngle(distance);
	// The two input bits work in opposite senses: 0x1 stops things from being turned, 0x2 adds
	// players. With neither, things turn and players do not.
	const uint8_t turnflags = static_cast<uint8_t>(((flags & 0x1) ? 0 : 0x2) | ((flags & 0x2) ? 0x1 : 0));
	return StartFamily(po, [&](polyobj_t *target, bool) {
		// Flag 0x8 lets the new mover take over a busy polyobject; without it a busy one refuses,
		// which also applies to each child.
		if (target->broken || (target->thinker && !(flags & 0x8)))
			return false;
		polyrotate_t *th = NewMover<polyrotate_t>(T_PolyObjRotate);
		th->polyid = target->id;
		th->speed = anglespeed;
		th->distance = angledistance;
		th->turnflags = turnflags;
		target->thinker = &th->thinker;
		target->thrust = RotationThrust(anglespeed);
		levelinterp_hooks.polyobj(&th->thinker, target);
		return true;
	});
}

bool EV_DoPolyObjMove(int32_t id, fixed16_t distance, fixed16_t speed, binangle_t angle, bool override)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyObjMove");
	if (!po)
		return false;
	return StartFamily(po, [&](polyobj_t *target, bool) {
		if (target->broken || (target->thinker && !override))
			return false;
		polymove_t *th = NewMover<polymove_t>(T_PolyObjMove);
		th->polyid = target->id;
		th->distance = distance;
		th->speed = speed;
		th->angle = angle >> ANGLETOFINESHIFT;
		StepFromAngle(th->speed, th->angle, &th->dx, &th->dy);
		target->thinker = &th->thinker;
		target->thrust = LinearThrust(speed);
		levelinterp_hooks.polyobj(&th->thinker, target);
		return true;
	});
}

bool EV_DoPolyObjWaypoint(int32_t id, int32_t sequence, fixed16_t speed, int32_t returnmode, int32_t flags)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyObjWaypoint");
	if (!po || po->thinker)
		return false;
	// Started on this polyobject alone: T_MovePolyObj carries the direct children, so they need no
	// movers of their own.
	polywaypoint_t *th = NewMover<polywaypoint_t>(T_PolyObjWaypoint);
	th->polyid = po->id;
	th->speed = speed;
	th->sequence = sequence & 0xFF;
	th->direction = (flags & 0x1) ? -1 : 1;
	th->returnmode = static_cast<uint8_t>(returnmode);
	th->repeat = (flags & 0x2) != 0;
	th->stopafter = false;
	const mobj_t *start = th->direction < 0 ? P_GetLastTubeWaypoint(th->sequence)
											: P_GetFirstTubeWaypoint(th->sequence);
	if (!start)
	{
		CONS_Debug(DBG_POLYOBJ, "EV_DoPolyObjWaypoint: Missing starting waypoint!\n");
		// The mover is already on the thinker list and must be taken off again; po->thinker has
		// not been set yet.
		P_RemoveThinker(&th->thinker);
		return false;
	}
	// Repeating a route whose points all coincide would keep the mover going without any travel.
	if (th->repeat && P_IsDegeneratedTubeWaypointSequence(th->sequence))
	{
		CONS_Debug(DBG_POLYOBJ, "EV_DoPolyObjWaypoint: All waypoints are in the same location!\n");
		th->repeat = false;
	}
	th->waypointnum = start->health;
	po->thinker = &th->thinker;
	levelinterp_hooks.polyobj(&th->thinker, po);
	if (sector_t *control = Polyobj_ControlSector(po))
	{
		levelinterp_hooks.sector_plane(&th->thinker, control, false);
		levelinterp_hooks.sector_plane(&th->thinker, control, true);
	}
	// The children move under this one thinker, so their outlines and control planes are
	// registered for interpolation with it too.
	for (int32_t i = 0; i < numPolyObjects; i++)
	{
		polyobj_t *child = &PolyObjects[i];
		if (child->parent != po->id || child == po)
			continue;
		levelinterp_hooks.polyobj(&th->thinker, child);
		if (sector_t *control = Polyobj_ControlSector(child))
		{
			levelinterp_hooks.sector_plane(&th->thinker, control, false);
			levelinterp_hooks.sector_plane(&th->thinker, control, true);
		}
	}
	return true;
}

bool EV_DoPolyDoor(int32_t id, int32_t type, fixed16_t speed, binangle_t angle, fixed16_t distance, int32_t delay)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyDoor");
	if (!po || po->thinker)
		return false;
	if (type != POLY_DOOR_SLIDE && type != POLY_DOOR_SWING)
	{
		CONS_Debug(DBG_POLYOBJ, "EV_DoPolyDoor: unknown door type %d", type);
		return false;
	}
	// Children get their doors without the checks of the first polyobject.
	return StartFamily(po, [&](polyobj_t *target, bool) {
		thinker_t *started;
		if (type == POLY_DOOR_SLIDE)
		{
			polyslidedoor_t *th = NewMover<polyslidedoor_t>(T_PolyDoorSlide);
			th->polyid = target->id;
			th->opendelay = delay;
			th->startdistance = th->distance = distance;
			th->startspeed = th->speed = speed;
			th->startangle = th->angle = angle >> ANGLETOFINESHIFT;
			// Flipping this bit adds or removes half a turn without leaving the table range: 1024,
			// 45 degrees, becomes 5120, 225 degrees.
			th->backangle = th->startangle ^ FINE_HALFTURN_BIT;
			StepFromAngle(th->speed, th->angle, &th->dx, &th->dy);
			target->thrust = LinearThrust(th->speed);
			started = &th->thinker;
		}
		else
		{
			polyswingdoor_t *th = NewMover<polyswingdoor_t>(T_PolyDoorSwing);
			th->polyid = target->id;
			th->opendelay = delay;
			// For a swinging door distance is in whole degrees and speed in eighths of a degree
			// per tic, whereas a sliding door takes both as map units.
			th->startdistance = th->distance = static_cast<int32_t>(DegreesToAngle(distance));
			th->startspeed = th->speed = EighthDegrees(speed);
			target->thrust = LinearThrust(th->speed);
			started = &th->thinker;
		}
		target->thinker = started;
		levelinterp_hooks.polyobj(started, target);
		return true;
	});
}

bool EV_DoPolyObjDisplace(int32_t id, sector_t *control, fixed16_t dx, fixed16_t dy)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyObjDisplace");
	if (!po || !control)
		return false;
	return StartFamily(po, [&](polyobj_t *target, bool) {
		// A busy polyobject is accepted: the new mover simply replaces the one in charge.
		if (target->broken)
			return false;
		polydisplace_t *th = NewMover<polydisplace_t>(T_PolyObjDisplace);
		th->polyid = target->id;
		th->control = control;
		th->dx = dx;
		th->dy = dy;
		// The present heights are the baseline, so starting the mover causes no jump; only later
		// changes move the polyobject.
		th->lastheights = FixedWrapAdd(control->floorheight, control->ceilingheight);
		target->thinker = &th->thinker;
		target->thrust = FRACUNIT;
		levelinterp_hooks.polyobj(&th->thinker, target);
		return true;
	});
}

bool EV_DoPolyObjRotDisplace(int32_t id, sector_t *control, fixed16_t rotscale, uint8_t turnflags)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyObjRotDisplace");
	if (!po || !control)
		return false;
	return StartFamily(po, [&](polyobj_t *target, bool) {
		if (target->broken)
			return false;
		polyrotdisplace_t *th = NewMover<polyrotdisplace_t>(T_PolyObjRotDisplace);
		th->polyid = target->id;
		th->control = control;
		th->rotscale = rotscale;
		th->turnflags = turnflags;
		th->lastheights = FixedWrapAdd(control->floorheight, control->ceilingheight);
		target->thinker = &th->thinker;
		target->thrust = FRACUNIT;
		levelinterp_hooks.polyobj(&th->thinker, target);
		return true;
	});
}

bool EV_DoPolyObjFlag(int32_t id, int32_t speed, binangle_t angle, int32_t amplitude)
{
	polyobj_t *po = FindForStart(static_cast<int16_t>(id), "EV_DoPolyFlag");
	if (!po)
		return false;
	return StartFamily(po, [&](polyobj_t *target, bool) {
		if (target->broken || target->thinker)
			return false;
		// The vertices are split into a waving and a resting half, so an odd number is refused.
		if (target->numvertices & 1)
		{
			CONS_Debug(DBG_POLYOBJ, "EV_DoPolyFlag: Polyobject has odd # of vertices!\n");
			return false;
		}
		polymove_t *th = NewMover<polymove_t>(T_PolyObjFlag);
		th->polyid = target->id;
		th->speed = speed;
		th->angle = angle >> ANGLETOFINESHIFT;
		th->dx = amplitude;
		th->distance = 0;
		for (std::size_t i = 0; i < target->numvertices; i++)
			target->savedverts[i] = *target->vertices[i];
		target->thinker = &th->thinker;
		levelinterp_hooks.polyobj(&th->thinker, target);
		return true;
	});
}

bool EV_DoPolyObjFade(int32_t id, int32_t destvalue, bool docollision, bool doghostfade, bool ticbased, int32_t speed)
{
	polyobj_t *po = FindForStart(id, "EV_DoPolyObjFade");
	if (!po)
		return false;
	// Already at the wanted level counts as success; no mover is started and the children are not
	// looked at.
	if (po->translucency == destvalue)
		return true;
	return StartFamily(po, [&](polyobj_t *target, bool) {
		if (target->broken || target->translucency == destvalue)
			return false;
		// An earlier fade is removed so that two do not pull the level in different directions.
		// The new one starts from the level reached so far.
		if (target->thinker && target->thinker->function == T_PolyObjFade)
			P_RemoveThinker(target->thinker);
		polyfade_t *th = NewMover<polyfade_t>(T_PolyObjFade);
		th->polyid = target->id;
		th->sourcevalue = target->translucency;
		th->destvalue = destvalue;
		th->docollision = docollision;
		th->doghostfade = doghostfade;
		th->ticbased = ticbased;
		th->duration = Abs(speed);
		th->timer = ticbased ? th->duration : FadeRange(th->sourcevalue, destvalue);
		target->thinker = &th->thinker;
		return true;
	});
}
