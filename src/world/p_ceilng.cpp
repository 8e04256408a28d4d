// Ceiling movers and crushers.
#include "world/p_ceilng.h"

#include <algorithm>

#include "audio/s_sound.h"
#include "core/z_zone.h"
#include "playsim/p_mobj.h"
#include "world/p_floor.h"
#include "world/p_interp.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// Claims the sector's ceilingdata slot, which stays taken until EndCeiling clears it. The slot is
// what stops ForFreeCeilings from putting a second mover on the same ceiling.
ceiling_t *NewCeiling(sector_t *sector, int32_t type, actionf_p1 think)
{
	auto *mover = static_cast<ceiling_t *>(Z_Calloc(sizeof(ceiling_t), ZT_LEVSPEC, nullptr));
	mover->thinker.function = think;
	P_AddThinker(THINK_MAIN, &mover->thinker);
	mover->type = type;
	mover->sector = sector;
	// Zero is a valid flat number, so "no change" has to be -1 and the zeroed allocation isn't
	// enough.
	mover->finalflat = -1;
	sector->ceilingdata = &mover->thinker;
	levelinterp_hooks.sector_plane(&mover->thinker, sector, true);
	return mover;
}

// Calls make(sector) for every sector of the tag whose ceiling-mover slot is
// free; 1 when it made at least one.
template <typename Make>
int32_t ForFreeCeilings(int16_t tag, Make make)
{
	int32_t s, made = 0;
	for (std::size_t n = 0; (s = Tag_Iterate_Sectors(tag, n)) >= 0; n++)
		if (!sectors[s].ceilingdata)
		{
			make(&sectors[s]);
			made = 1;
		}
	return made;
}

// Heads for dest, down when the ceiling is above it.
void AimAt(ceiling_t *mover, fixed16_t dest)
{
	// Only the bound for the chosen direction is set, and the movers read only that one. A ceiling
	// already at dest counts as going up.
	if (mover->sector->ceilingheight > dest)
	{
		mover->direction = -1;
		mover->bottom = dest;
	}
	else
	{
		mover->direction = 1;
		mover->top = dest;
	}
}

void EndCeiling(ceiling_t *mover)
{
	// The slot is cleared while the mover can still be read; callers must not touch the mover
	// after this function.
	mover->sector->ceilingdata = nullptr;
	P_RemoveThinker(&mover->thinker);
}

fixed16_t Distance(fixed16_t a, fixed16_t b)
{
	return static_cast<fixed16_t>(FixedAbsU(FixedWrapSub(a, b)));
}

void TurnBouncingCeiling(ceiling_t *mover)
{
	// The bound just reached tells which end this is. Arriving at heightA 128 with heightB 64, the
	// ceiling next heads down to 64 with speedB; arriving at heightB, it goes back with speedA.
	const fixed16_t current = mover->direction == 1 ? mover->top : mover->bottom;
	const bool toB = current == mover->heightA;
	const fixed16_t end = toB ? mover->heightB : mover->heightA;
	mover->startspeed = toB ? mover->speedB : mover->speedA;
	// Type 10 is left out because T_MoveCeiling recomputes its speed from startspeed after each
	// move.
	if (mover->type == 11)
		mover->speed = mover->startspeed;
	if (end < mover->sector->ceilingheight)
	{
		mover->direction = -1;
		mover->bottom = end;
	}
	else
	{
		mover->direction = 1;
		mover->top = end;
	}
	mover->pausetimer = mover->pause;
}

void CeilingReachedDestination(ceiling_t *mover)
{
	// Types 1 and 2 take the default case: their thinker lives on, and later calls for the tag
	// skip the sector.
	switch (mover->type)
	{
	case 0:
	case 9: EndCeiling(mover); break;
	case 7:
		if (mover->donetag)
			P_LinedefExecute(mover->donetag, nullptr, nullptr);
		[[fallthrough]];
	case 8:
		if (mover->finalflat >= 0)
			mover->sector->ceilingpic = mover->finalflat;
		EndCeiling(mover);
		break;
	case 10:
	case 11: TurnBouncingCeiling(mover); break;
	default: break; // holds the destination and the slot
	}
}

ceiling_t *NewCrusher(sector_t *sector, int32_t type)
{
	ceiling_t *mover = NewCeiling(sector, type, T_CrushCeiling);
	mover->crush = 1;
	// NewCeiling registered the ceiling plane; the floor is added because type 6 moves it too.
	levelinterp_hooks.sector_plane(&mover->thinker, sector, false);
	return mover;
}

} // namespace

void T_MoveCeiling(thinker_t *thinker)
{
	// The cast back relies on thinker being the first member of ceiling_t.
	auto *mover = reinterpret_cast<ceiling_t *>(thinker);
	// A pause of n skips n calls before the ceiling moves again.
	if (mover->pausetimer)
	{
		mover->pausetimer--;
		return;
	}
	sector_t *sector = mover->sector;
	const fixed16_t dest = mover->direction == 1 ? mover->top : mover->bottom;
	const result_e result = T_MovePlane(sector, mover->speed, dest, false, true, mover->direction);
	if (mover->type == 10)
	{
		// Type 10 is fastest midway and slows near either end. With startspeed at 4 units and the
		// nearer end 100 units away, speed is (100/25 + 1/4) * 2 = 8.5 units; at an end it is 0.5.
		// Without the added quarter it would be 0 there and the ceiling would never leave.
		const fixed16_t d = std::min(Distance(sector->ceilingheight, mover->heightA),
			Distance(sector->ceilingheight, mover->heightB));
		const fixed16_t half = FixedDiv(mover->startspeed, 2 * FRACUNIT);
		mover->speed = FixedMul(FixedWrapAdd(FixedDiv(d, 25 * FRACUNIT), FRACUNIT / 4), half);
	}
	// This stays last, because for types 0, 7, 8 and 9 it removes the mover.
	if (result == MOVEPLANE_PASTDEST)
		CeilingReachedDestination(mover);
}

void T_CrushCeiling(thinker_t *thinker)
{
	auto *mover = reinterpret_cast<ceiling_t *>(thinker);
	sector_t *sector = mover->sector;
	// Type 6 closes floor and ceiling together. The floor's result is ignored: the ceiling's
	// arrival alone decides when to turn or end.
	const bool both = mover->type == 6;
	if (mover->direction == -1)
	{
		if (both)
			T_MovePlane(sector, mover->speed, mover->bottom, mover->crush, false, 1);
		if (T_MovePlane(sector, mover->speed, mover->bottom, mover->crush, true, -1) == MOVEPLANE_PASTDEST)
		{
			// The sound origin is put at floor height, where the ceiling comes down.
			sector->soundorg.z = sector->floorheight;
			S_StartSound(reinterpret_cast<const mobj_t *>(&sector->soundorg), sfx_crush);
			mover->direction = 1;
			mover->speed = mover->speedB;
		}
	}
	else if (mover->direction == 1)
	{
		if (both)
		{
			// The floor's starting height isn't stored but mirrored from the ceiling's. With floor
			// 0 and ceiling 128, bottom is the midpoint 64, and 64 + 64 - 128 gives 0 again.
			const fixed16_t floorstart = FixedWrapSub(FixedWrapAdd(mover->bottom, mover->bottom), mover->top);
			T_MovePlane(sector, mover->speed, floorstart, false, false, -1);
		}
		if (T_MovePlane(sector, mover->speed, mover->top, false, true, 1) == MOVEPLANE_PASTDEST)
		{
			mover->direction = -1;
			mover->speed = mover->speedA;
			// Type 4 goes round again with the direction and speed just set; types 5 and 6 end
			// after one trip down and up.
			if (mover->type != 4)
				EndCeiling(mover);
		}
	}
}

int32_t EV_DoRaiseCeilingToHighest(int16_t tag)
{
	return ForFreeCeilings(tag, [](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, 0, T_MoveCeiling);
		mover->direction = 1;
		mover->speed = FRACUNIT;
		// The target is measured per sector from its neighbours, once, when the mover is made.
		mover->top = P_FindHighestCeilingSurrounding(sector);
	});
}

int32_t EV_DoLowerCeilingToLowestFast(int16_t tag)
{
	return ForFreeCeilings(tag, [](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, 1, T_MoveCeiling);
		mover->direction = -1;
		mover->speed = 4 * FRACUNIT;
		mover->bottom = P_FindLowestCeilingSurrounding(sector);
	});
}

int32_t EV_DoInstantRaiseCeiling(int16_t tag)
{
	return ForFreeCeilings(tag, [](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, 2, T_MoveCeiling);
		mover->direction = 1;
		mover->speed = INSTANT_SPEED;
		mover->top = P_FindHighestCeilingSurrounding(sector);
	});
}

int32_t EV_DoMoveCeilingByHeight(int16_t tag, fixed16_t height, fixed16_t speed, int16_t completiontag, int32_t flat)
{
	// Several sectors may share the tag, but only the first mover carries the completion tag, so
	// the linedef executor runs once and not once per sector.
	bool first = true;
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, 7, T_MoveCeiling);
		AimAt(mover, height);
		mover->speed = speed;
		mover->donetag = first ? completiontag : 0;
		mover->finalflat = flat;
		first = false;
	});
}

int32_t EV_DoInstantMoveCeilingByHeight(int16_t tag, fixed16_t height, int32_t flat)
{
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, 8, T_MoveCeiling);
		// AimAt compares with the sector's own height, so sectors of one tag may move in opposite
		// directions to the same level.
		AimAt(mover, height);
		mover->speed = INSTANT_SPEED;
		mover->finalflat = flat;
	});
}

int32_t EV_DoMoveCeilingByDistance(int16_t tag, fixed16_t distance, fixed16_t speed, bool instant)
{
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, 9, T_MoveCeiling);
		// Relative to each sector's own ceiling, so tagged sectors keep their height differences.
		// A distance of 0 counts as downward, with the current height as its bound.
		const fixed16_t dest = FixedWrapAdd(sector->ceilingheight, distance);
		mover->direction = distance > 0 ? 1 : -1;
		(distance > 0 ? mover->top : mover->bottom) = dest;
		mover->speed = instant ? INSTANT_SPEED : speed;
	});
}

int32_t EV_DoBounceCeiling(int16_t tag, bool constant, fixed16_t heightA, fixed16_t speedA, fixed16_t heightB,
	fixed16_t speedB, int32_t initialdelay, int32_t delay)
{
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCeiling(sector, constant ? 11 : 10, T_MoveCeiling);
		// The first trip goes to heightA, after initialdelay; the later stops at either end wait
		// for delay instead.
		AimAt(mover, heightA);
		mover->speed = mover->startspeed = speedA;
		mover->heightA = heightA;
		mover->speedA = speedA;
		mover->heightB = heightB;
		mover->speedB = speedB;
		mover->pause = delay;
		mover->pausetimer = initialdelay;
	});
}

int32_t EV_DoCeiling(int16_t tag, line_t *line, int32_t kind)
{
	// These three kinds take nothing from the line, so they work with a null one; the rest need
	// its front sector for heights or flats.
	switch (kind)
	{
	case 0: return EV_DoRaiseCeilingToHighest(tag);
	case 1: return EV_DoLowerCeilingToLowestFast(tag);
	case 2: return EV_DoInstantRaiseCeiling(tag);
	default: break;
	}
	if (!line || !line->frontsector)
		return 0;
	const sector_t *front = line->frontsector;
	const int32_t *args = line->args;
	switch (kind)
	{
	// Speed arguments here are in eighths of a unit: 8 << 13 is 65536, one unit a move. The
	// completion tag counts only when args[1] is exactly 1.
	case 7:
		return EV_DoMoveCeilingByHeight(tag, front->ceilingheight, args[2] << 13,
			args[1] == 1 ? static_cast<int16_t>(args[3]) : 0, args[4] ? front->ceilingpic : -1);
	case 8: return EV_DoInstantMoveCeilingByHeight(tag, front->ceilingheight, args[2] ? front->ceilingpic : -1);
	// The distance is in whole units but the speed in eighths: 32 and 16 mean 32 units at 2 units
	// a move.
	case 9: return EV_DoMoveCeilingByDistance(tag, args[2] << 16, args[3] << 13, args[4] != 0);
	case 10:
	case 11:
		// The two ends of the bounce are the front and back sectors' ceilings, so a one-sided line
		// can't start it. Speeds are in quarter units.
		if (!line->backsector)
			return 0;
		return EV_DoBounceCeiling(tag, kind == 11, front->ceilingheight, args[2] << 14, line->backsector->ceilingheight,
			args[3] << 14, args[4], args[5]);
	default: return 0;
	}
}

int32_t EV_DoRaiseAndCrushCeiling(int16_t tag, fixed16_t speed, fixed16_t upspeed)
{
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCrusher(sector, 4);
		// This crusher starts by rising to top at upspeed, and first comes down after reaching it.
		mover->direction = 1;
		mover->speed = upspeed;
		mover->startspeed = speed;
		mover->speedA = speed;
		mover->speedB = upspeed;
		mover->top = P_FindHighestCeilingSurrounding(sector);
		// Stops one unit short of the floor, so the sector is never closed fully.
		mover->bottom = FixedWrapAdd(sector->floorheight, FRACUNIT);
	});
}

int32_t EV_DoCrushCeilingOnce(int16_t tag, fixed16_t speed)
{
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCrusher(sector, 5);
		mover->direction = -1;
		mover->speed = mover->startspeed = mover->speedA = mover->speedB = speed;
		// The present height is the return point, so the single trip ends where it began.
		mover->top = sector->ceilingheight;
		mover->bottom = FixedWrapAdd(sector->floorheight, FRACUNIT);
	});
}

int32_t EV_DoCrushBothOnce(int16_t tag, fixed16_t speed)
{
	return ForFreeCeilings(tag, [&](sector_t *sector) {
		ceiling_t *mover = NewCrusher(sector, 6);
		mover->direction = -1;
		mover->speed = mover->startspeed = mover->speedA = mover->speedB = speed;
		mover->top = sector->ceilingheight;
		// The midpoint of the sector, written as floor plus half the gap: floor 32 and ceiling 160
		// give 32 + 128/2 = 96. T_CrushCeiling relies on this to find the floor's way back.
		mover->bottom = FixedWrapAdd(sector->floorheight, FixedWrapSub(sector->ceilingheight, sector->floorheight) / 2);
	});
}

int32_t EV_DoCrush(int16_t tag, line_t *line, int32_t kind)
{
	if (!line)
		return 0;
	const fixed16_t speed = line->args[2] << 14;
	switch (kind)
	{
	case 4:
	{
		// On maps that aren't map text, a line without ML_MIDSOLID rises at half its crushing
		// speed: args[2] of 16 gives 4 units down and 2 up. Otherwise args[3] sets the rise, also
		// in quarter units.
		const bool halfup = !udmf && !(line->flags & ML_MIDSOLID);
		return EV_DoRaiseAndCrushCeiling(tag, speed, halfup ? speed / 2 : line->args[3] << 14);
	}
	case 5: return EV_DoCrushCeilingOnce(tag, speed);
	case 6: return EV_DoCrushBothOnce(tag, speed);
	default: return 0;
	}
}
