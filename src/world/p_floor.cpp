// Sector movers: the plane step, floor movers, elevators and continuous falls.
#include "world/p_floor.h"

#include <algorithm>

#include "audio/s_sound.h"
#include "core/z_zone.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "world/p_interp.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// |a - b| as a distance, the difference wrapping as every sum does.
fixed16_t Distance(fixed16_t a, fixed16_t b)
{
	// The cast brings the unsigned size back to fixed16_t so that callers can compare distances
	// with std::min.
	return static_cast<fixed16_t>(FixedAbsU(FixedWrapSub(a, b)));
}

// The eased speed of a bouncing plane: a quarter of half speed at either end,
// rising by d / 25 toward the middle.
fixed16_t EasedSpeed(fixed16_t startspeed, fixed16_t d)
{
	const fixed16_t half = FixedDiv(startspeed, 2 * FRACUNIT);
	// With a startspeed of 8 units, half is 4, so the plane moves 1 unit a tic at an end (0.25 *
	// 4) and 9 units a tic when 50 units away (2.25 * 4). Nothing caps the result at startspeed
	// here, unlike in EaseContinuousElevator.
	return FixedMul(FixedWrapAdd(FixedDiv(d, 25 * FRACUNIT), FRACUNIT / 4), half);
}

// T must have its thinker as the first member, because the T_ functions cast the thinker pointer
// straight back to the record. The starters fill in only the fields they need and rely on the rest
// being zero, such as pausetimer and donetag.
template <typename T>
T *NewMover(actionf_p1 think)
{
	auto *mover = static_cast<T *>(Z_Calloc(sizeof(T), ZT_LEVSPEC, nullptr));
	mover->thinker.function = think;
	P_AddThinker(THINK_MAIN, &mover->thinker);
	return mover;
}

// Claims the sector's floor slot at once, so a second starter passes the sector over until
// EndFloorMover frees it. The caller still has to set direction, speed and dest before the first
// tic.
floormover_t *NewFloorMover(sector_t *sector, int32_t type)
{
	floormover_t *mover = NewMover<floormover_t>(T_MoveFloor);
	mover->type = type;
	mover->sector = sector;
	// 0 is a usable flat number, so -1 stands for leaving the floor picture alone.
	mover->finalflat = -1;
	sector->floordata = &mover->thinker;
	levelinterp_hooks.sector_plane(&mover->thinker, sector, false);
	return mover;
}

// Calls make(sector) for every sector of the tag whose floor-mover slot is free.
template <typename Make>
void ForFreeFloors(int16_t tag, Make make)
{
	int32_t s;
	// The slot is tested just before each make call. As make fills it, a sector met twice in the
	// walk would get one mover only.
	for (std::size_t n = 0; (s = Tag_Iterate_Sectors(tag, n)) >= 0; n++)
		if (!sectors[s].floordata)
			make(&sectors[s]);
}

void EndFloorMover(floormover_t *mover)
{
	mover->sector->floordata = nullptr;
	P_RemoveThinker(&mover->thinker);
}

void PlaySectorSound(sector_t *sector, int32_t sfx)
{
	// The sound origin keeps its own height, so it is brought to the floor's present height before
	// the sound starts there.
	sector->soundorg.z = sector->floorheight;
	S_StartSound(reinterpret_cast<const mobj_t *>(&sector->soundorg), sfx);
}

// Kinds 5 and 6 at an end: turn toward the other end.
void TurnBouncingFloor(floormover_t *mover)
{
	// dest doubles as the record of which end was just reached. T_MovePlane may have stopped the
	// floor short at the ceiling, but dest still holds the end's own height, so this comparison
	// works.
	const bool toB = mover->dest == mover->heightA;
	mover->dest = toB ? mover->heightB : mover->heightA;
	mover->startspeed = toB ? mover->speedB : mover->speedA;
	// Kind 5 is left out because T_MoveFloor recomputes its speed from startspeed after each step.
	// Its first step after a turn therefore still uses the speed eased at the end it leaves.
	if (mover->type == 6)
		mover->speed = mover->startspeed;
	mover->direction = mover->dest >= mover->sector->floorheight ? 1 : -1;
	mover->pausetimer = mover->pause;
}

// Runs once T_MovePlane reports the destination. Kinds 5 and 6 turn and carry on, kind 7 turns
// once, and the others give up the slot and end.
void FloorReachedDestination(floormover_t *mover)
{
	sector_t *sector = mover->sector;
	switch (mover->type)
	{
	case 2:
		// The executor runs while this mover still holds the floor slot, so a floor mover it
		// starts at once would skip this sector.
		if (mover->donetag)
			P_LinedefExecute(mover->donetag, nullptr, nullptr);
		[[fallthrough]];
	case 3:
		if (mover->finalflat >= 0)
			sector->floorpic = mover->finalflat;
		EndFloorMover(mover);
		break;
	case 5:
	case 6: TurnBouncingFloor(mover); break;
	case 7:
		// Direction 1 marks the rising half. The way back uses heightA and speedB, which
		// EV_DoCrushFloorOnce stored, and arriving with direction -1 ends the mover.
		if (mover->direction == 1)
		{
			mover->dest = mover->heightA;
			mover->direction = -1;
			mover->speed = mover->speedB;
			PlaySectorSound(sector, sfx_crush);
		}
		else
			EndFloorMover(mover);
		break;
	default: EndFloorMover(mover); break;
	}
}

// ------------------------------------------------------------------ elevators

template <typename Make>
void ForFreeSectors(int16_t tag, Make make)
{
	// An elevator drives both planes, so both slots must be free, not just the floor's.
	int32_t s;
	for (std::size_t n = 0; (s = Tag_Iterate_Sectors(tag, n)) >= 0; n++)
		if (!sectors[s].floordata && !sectors[s].ceilingdata)
			make(&sectors[s]);
}

elevator_t *NewElevator(sector_t *sector, int32_t type, int32_t direction, fixed16_t speed, fixed16_t floordest)
{
	elevator_t *elevator = NewMover<elevator_t>(T_MoveElevator);
	elevator->type = type;
	elevator->sector = sector;
	elevator->direction = direction;
	elevator->speed = speed;
	elevator->crush = 1;
	elevator->floordest = floordest;
	// Carries the present gap over to the destination: floor 0, ceiling 128 and a floordest of 64
	// give a ceilingdest of 192.
	elevator->ceilingdest = FixedWrapAdd(floordest, FixedWrapSub(sector->ceilingheight, sector->floorheight));
	sector->floordata = sector->ceilingdata = &elevator->thinker;
	levelinterp_hooks.sector_plane(&elevator->thinker, sector, false);
	levelinterp_hooks.sector_plane(&elevator->thinker, sector, true);
	return elevator;
}

void EaseContinuousElevator(elevator_t *elevator)
{
	const sector_t *sector = elevator->sector;
	// Measures from the plane on the leading side, the ceiling going up and the floor going down,
	// to the nearer end of the leg, so the elevator slows at both ends.
	const fixed16_t d = elevator->direction >= 0 ? std::min(Distance(sector->ceilingheight, elevator->ceilingfrom),
													   Distance(sector->ceilingheight, elevator->ceilingdest))
												 : std::min(Distance(sector->floorheight, elevator->floorfrom),
													   Distance(sector->floorheight, elevator->floordest));
	const fixed16_t s = FixedWrapAdd(FixedDiv(d, 25 * FRACUNIT), FRACUNIT / 4);
	if (elevator->startspeed)
	{
		// With a startspeed of 8 units, a distance of 50 gives 2.25 * 4 = 9, which is capped at 8;
		// at distance 0 it is 1 unit.
		const fixed16_t speed = std::min(FixedMul(s, FixedDiv(elevator->startspeed, 2 * FRACUNIT)),
			elevator->startspeed);
		// The lowest speed is one raw fixed-point step, not 0, so that an elevator with a tiny
		// startspeed still creeps on and can finish its leg.
		elevator->speed = speed < 2 ? 1 : speed;
	}
	else
		elevator->speed = std::clamp(s, 1, 3 * FRACUNIT);
}

// Kinds other than 2 are finished after one leg and free both slots. Kind 2 turns round and looks
// for its next stop from the sector's present floor, so the planes must have their final heights
// before this is called.
void EndElevatorLeg(elevator_t *elevator)
{
	sector_t *sector = elevator->sector;
	if (elevator->type != 2)
	{
		sector->floordata = sector->ceilingdata = nullptr;
		P_RemoveThinker(&elevator->thinker);
		return;
	}
	const bool wentup = elevator->direction >= 0;
	elevator->direction = wentup ? -1 : 1;
	elevator->low = wentup ? 0 : 1;
	elevator->high = wentup ? 1 : 0;
	const fixed16_t dest = wentup ? P_FindNextLowestFloor(sector, sector->floorheight)
								  : P_FindNextHighestFloor(sector, sector->floorheight);
	elevator->speed = elevator->startspeed ? elevator->startspeed : 3 * FRACUNIT;
	elevator->floorfrom = elevator->floordest;
	elevator->ceilingfrom = elevator->ceilingdest;
	elevator->floordest = dest;
	elevator->ceilingdest = FixedWrapAdd(dest, FixedWrapSub(sector->ceilingheight, sector->floorheight));
	elevator->pausetimer = elevator->pause;
}

} // namespace

result_e T_MovePlane(sector_t *sector, fixed16_t speed, fixed16_t dest, bool crush, bool ceiling, int32_t direction)
{
	// Set before anything else, so the sector counts as moved even when the direction is invalid
	// or the step is undone.
	sector->moved = 1;
	if (direction != 1 && direction != -1)
		return MOVEPLANE_OK;

	fixed16_t &plane = ceiling ? sector->ceilingheight : sector->floorheight;
	const fixed16_t start = plane;
	// Away from the other plane (floor down, ceiling up), or toward it.
	const bool away = ceiling ? direction == 1 : direction == -1;
	// A plane closing in on the other one stops there at the latest, which keeps the floor from
	// crossing the ceiling.
	if (!away)
		dest = ceiling ? std::max(dest, sector->floorheight) : std::min(dest, sector->ceilingheight);

	// The step is taken in 64 bits so an instant speed far from 0 lands on dest.
	const int64_t step = static_cast<int64_t>(start) + static_cast<int64_t>(direction) * speed;
	// The test is strict, so landing exactly on dest is still MOVEPLANE_OK. From 0 to 8 at speed
	// 4, the plane stands at 4, then at 8, and only the third call reports MOVEPLANE_PASTDEST.
	const bool passes = direction == -1 ? step < dest : step > dest;
	plane = passes ? dest : static_cast<fixed16_t>(step);

	bool undone = false;
	// A plane moving away is put back only in a sector with attached targets, where a control
	// sector's floor going down or ceiling going up can press into the space of other sectors.
	if (P_CheckSector(sector, crush) && (!away || sector->attached))
	{
		plane = start;
		// The first check may have shifted things to suit the new height, so they are fitted again
		// to the restored one.
		P_CheckSector(sector, crush);
		undone = true;
	}
	// Takes priority over an undone step. Callers can take this result as the end of the move, but
	// not as proof that the plane stands at dest.
	if (passes)
		return MOVEPLANE_PASTDEST;
	return undone ? MOVEPLANE_BLOCKED : MOVEPLANE_OK;
}

// ------------------------------------------------------------------ floor movers

void T_MoveFloor(thinker_t *thinker)
{
	auto *mover = reinterpret_cast<floormover_t *>(thinker);
	// A pausetimer of n holds the floor for n whole tics, and it moves on the tic after.
	if (mover->pausetimer)
	{
		mover->pausetimer--;
		return;
	}
	// Kept in a local because the mover may have been removed by the time the precipitation is
	// recalculated below.
	sector_t *sector = mover->sector;
	const result_e result = T_MovePlane(sector, mover->speed, mover->dest, mover->crush, false, mover->direction);
	// Eases from the height just reached, so the result applies to the next tic; the very first
	// step runs at the full speedA.
	if (mover->type == 5)
	{
		const fixed16_t d = std::min(Distance(sector->floorheight, mover->heightA),
			Distance(sector->floorheight, mover->heightB));
		mover->speed = EasedSpeed(mover->startspeed, d);
	}
	if (result == MOVEPLANE_PASTDEST)
		FloorReachedDestination(mover);
	P_RecalcPrecipInSector(sector);
}

void EV_DoRaiseFloorToNearestFast(int16_t tag)
{
	ForFreeFloors(tag, [](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, 0);
		mover->direction = -1;
		mover->speed = 4 * FRACUNIT;
		mover->dest = P_FindNextHighestFloor(sector, sector->floorheight);
	});
}

void EV_DoInstantLowerFloor(int16_t tag)
{
	ForFreeFloors(tag, [](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, 1);
		mover->direction = -1;
		mover->speed = INSTANT_SPEED;
		mover->dest = P_FindLowestFloorSurrounding(sector);
	});
}

void EV_DoMoveFloorByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat)
{
	bool first = true;
	ForFreeFloors(tag, [&](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, 2);
		mover->direction = height >= sector->floorheight ? 1 : -1;
		mover->speed = speed;
		mover->dest = height;
		// Only the first sector that gets a mover carries the tag, so the executor runs once
		// however many sectors move. Sectors skipped as busy do not use it up.
		mover->donetag = first ? completiontag : 0;
		mover->finalflat = flat;
		first = false;
	});
}

void EV_DoInstantMoveFloorByHeight(int16_t tag, fixed16_t height, int32_t flat)
{
	ForFreeFloors(tag, [&](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, 3);
		mover->direction = height >= sector->floorheight ? 1 : -1;
		mover->speed = INSTANT_SPEED;
		mover->dest = height;
		mover->finalflat = flat;
	});
}

void EV_DoMoveFloorByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant)
{
	ForFreeFloors(tag, [&](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, 4);
		// A distance of 0 counts as down with dest at the present floor. The first step then
		// passes dest and the mover ends at once, leaving the floor where it was.
		mover->direction = distance > 0 ? 1 : -1;
		mover->speed = instant ? INSTANT_SPEED : speed;
		mover->dest = FixedWrapAdd(sector->floorheight, distance);
	});
}

void EV_DoBounceFloor(int16_t tag, bool constant, fixed16_t heightA, fixed16_t speedA, fixed16_t heightB,
	fixed16_t speedB, int32_t initialdelay, int32_t delay)
{
	ForFreeFloors(tag, [&](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, constant ? 6 : 5);
		mover->direction = heightA >= sector->floorheight ? 1 : -1;
		mover->speed = mover->startspeed = speedA;
		mover->dest = heightA;
		mover->heightA = heightA;
		mover->speedA = speedA;
		mover->heightB = heightB;
		mover->speedB = speedB;
		mover->pause = delay;
		mover->pausetimer = initialdelay;
	});
}

void EV_DoCrushFloorOnce(int16_t tag, fixed16_t speed)
{
	ForFreeFloors(tag, [&](sector_t *sector) {
		floormover_t *mover = NewFloorMover(sector, 7);
		// Stops one unit below the ceiling. If the gap is already smaller than that, the floor
		// goes down to dest instead and ends there without a return trip.
		mover->dest = FixedWrapSub(sector->ceilingheight, FRACUNIT);
		mover->direction = mover->dest >= sector->floorheight ? 1 : -1;
		mover->speed = mover->startspeed = speed;
		// It returns where it began, at the speed it rose.
		mover->heightA = sector->floorheight;
		mover->speedB = speed;
	});
}

void EV_DoFloor(int16_t tag, line_t *line, int32_t kind)
{
	if (kind == 0)
		return EV_DoRaiseFloorToNearestFast(tag);
	if (kind == 1)
		return EV_DoInstantLowerFloor(tag);
	// From here on each kind takes its heights from the line's sides, so a line without a front
	// sector starts nothing.
	if (!line || !line->frontsector)
		return;
	const sector_t *front = line->frontsector;
	const int32_t *args = line->args;
	switch (kind)
	{
	case 2:
		// A shift of 13 reads the speed in eighths of a unit: an argument of 16 gives 2 units a
		// tic. Kinds 5 to 7 shift by 14, which makes quarters.
		EV_DoMoveFloorByHeight(tag, front->floorheight, args[2] << 13, static_cast<int16_t>(args[3]),
			args[4] ? front->floorpic : -1);
		break;
	case 3: EV_DoInstantMoveFloorByHeight(tag, front->floorheight, args[2] ? front->floorpic : -1); break;
	case 4: EV_DoMoveFloorByDistance(tag, args[2] << 16, args[3] << 13, args[4] != 0); break;
	case 5:
	case 6:
		if (line->backsector)
			EV_DoBounceFloor(tag, kind == 6, front->floorheight, args[2] << 14, line->backsector->floorheight,
				args[3] << 14, args[4], args[5]);
		break;
	case 7: EV_DoCrushFloorOnce(tag, args[2] << 14); break;
	default: break;
	}
}

// ------------------------------------------------------------------ elevators

void T_MoveElevator(thinker_t *thinker)
{
	auto *elevator = reinterpret_cast<elevator_t *>(thinker);
	if (elevator->pausetimer)
	{
		elevator->pausetimer--;
		return;
	}
	if (elevator->type == 2)
		EaseContinuousElevator(elevator);

	sector_t *sector = elevator->sector;
	// Both heights are kept so that a blocked tic can be undone as a whole, even when one plane
	// has already moved.
	const fixed16_t floor = sector->floorheight, ceiling = sector->ceilingheight;
	const bool up = elevator->direction >= 0;
	result_e first, second = MOVEPLANE_OK;
	if (up)
	{
		// Going up, the floor leads and closes in on whatever stands on it. If it is blocked, the
		// ceiling is not moved at all, so the gap does not grow.
		first = T_MovePlane(sector, elevator->speed, elevator->floordest, elevator->crush, false, elevator->direction);
		if (first != MOVEPLANE_BLOCKED)
			second = T_MovePlane(sector, elevator->speed, elevator->ceilingdest, elevator->crush, true,
				elevator->direction);
	}
	else
	{
		first = T_MovePlane(sector, elevator->speed, elevator->ceilingdest, elevator->crush, true, elevator->direction);
		second = T_MovePlane(sector, elevator->speed, elevator->floordest, elevator->crush, false, elevator->direction);
	}

	if (elevator->crush && (first == MOVEPLANE_BLOCKED || second == MOVEPLANE_BLOCKED))
	{
		// The heights go back before the leg ends, because EndElevatorLeg searches for the next
		// stop and measures the gap from them.
		sector->floorheight = floor;
		sector->ceilingheight = ceiling;
		EndElevatorLeg(elevator);
	}
	else if (first != MOVEPLANE_OK)
		EndElevatorLeg(elevator);
}

void EV_DoElevateUp(int16_t tag)
{
	ForFreeSectors(tag, [](sector_t *sector) {
		NewElevator(sector, 1, 1, FRACUNIT, P_FindNextHighestFloor(sector, sector->floorheight));
	});
}

void EV_DoElevateDown(int16_t tag)
{
	ForFreeSectors(tag, [](sector_t *sector) {
		NewElevator(sector, 1, -1, 2 * FRACUNIT, P_FindNextLowestFloor(sector, sector->floorheight));
	});
}

void EV_DoElevateHighest(int16_t tag)
{
	ForFreeSectors(tag,
		[](sector_t *sector) { NewElevator(sector, 4, 1, FRACUNIT, P_FindHighestFloorSurrounding(sector)); });
}

void EV_DoBridgeFall(int16_t tag)
{
	ForFreeSectors(tag, [](sector_t *sector) {
		NewElevator(sector, 5, -1, 16 * FRACUNIT, P_FindNextLowestFloor(sector, sector->floorheight));
	});
}

void EV_DoContinuousElevator(int16_t tag, fixed16_t speed, int32_t initialdelay, int32_t delay, bool up)
{
	ForFreeSectors(tag, [&](sector_t *sector) {
		const fixed16_t dest = up ? P_FindNextHighestFloor(sector, sector->floorheight)
								  : P_FindNextLowestFloor(sector, sector->floorheight);
		elevator_t *elevator = NewElevator(sector, 2, up ? 1 : -1, speed, dest);
		elevator->startspeed = speed;
		elevator->low = up;
		elevator->floorfrom = sector->floorheight;
		elevator->ceilingfrom = sector->ceilingheight;
		elevator->pause = delay;
		elevator->pausetimer = initialdelay;
	});
}

void EV_DoElevator(int16_t tag, line_t *line, int32_t kind)
{
	switch (kind)
	{
	case 0: EV_DoElevateUp(tag); break;
	case 1: EV_DoElevateDown(tag); break;
	case 2:
		// The speed argument is in quarters of a unit, and a fifth argument of 0 means that the
		// first leg goes up.
		if (line)
			EV_DoContinuousElevator(tag, line->args[1] << 14, line->args[2], line->args[3], line->args[4] == 0);
		break;
	case 4: EV_DoElevateHighest(tag); break;
	case 5: EV_DoBridgeFall(tag); break;
	default: break;
	}
}

// ------------------------------------------------------------------ continuous falls

void T_ContinuousFalling(thinker_t *thinker)
{
	auto *fall = reinterpret_cast<continuousfall_t *>(thinker);
	sector_t *sector = fall->sector;
	const fixed16_t step = fall->direction * fall->speed;
	// Both planes shift by the same step without T_MovePlane, and the results of the checks are
	// ignored, so objects in the way do not hold the fall up.
	sector->floorheight = FixedWrapAdd(sector->floorheight, step);
	sector->ceilingheight = FixedWrapAdd(sector->ceilingheight, step);
	P_CheckSector(sector, false);

	// The trip ends when the trailing plane reaches dest, so the whole sector has gone past. With
	// floor 512, ceiling 544, dest 0 and speed 8, that is after 68 tics; the sector then starts
	// again from the top.
	if ((fall->direction == 1 && sector->floorheight >= fall->dest) ||
		(fall->direction == -1 && sector->ceilingheight <= fall->dest))
	{
		sector->floorheight = fall->floorstart;
		sector->ceilingheight = fall->ceilingstart;
		// Without this, the jump back to the start would be drawn as a sweep across the whole
		// distance.
		levelinterp_hooks.clear_state(thinker);
	}
	P_CheckSector(sector, false);
	sector->moved = 1;
}

void EV_DoContinuousFall(sector_t *sector, sector_t *backsector, fixed16_t speed, bool backwards)
{
	const sector_t *heights = backsector ? backsector : sector;
	continuousfall_t *fall = NewMover<continuousfall_t>(T_ContinuousFalling);
	fall->sector = sector;
	fall->speed = speed;
	fall->direction = backwards ? 1 : -1;
	// With no backsector the sector uses its own opposite plane as dest, so it travels just its
	// own thickness before it jumps back.
	fall->dest = backwards ? heights->ceilingheight : heights->floorheight;
	fall->floorstart = sector->floorheight;
	fall->ceilingstart = sector->ceilingheight;
	levelinterp_hooks.sector_plane(&fall->thinker, sector, false);
	levelinterp_hooks.sector_plane(&fall->thinker, sector, true);
}
