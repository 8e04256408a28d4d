// Sector thinkers on 3D floors and level events: water-bobbing and bouncing
// floors, crumbling floors and their debris, item blocks, thwomps, rising
// platforms, the camera scanner, plane displacement and the binary-format
// trigger thinkers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "state/g_state.h"
#include "game/g_input.h"
#include "playsim/d_player.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_map.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "world/p_interp.h"
#include "world/r_geometry.h"
#include "resources/dehacked.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

// While this is false, T_ThwompSector returns before it counts its delays, so waiting time begins
// only when it turns true.
bool thwompsactive;

namespace
{

// The walk cannot be stopped from inside visit, so visitors that look for a first match carry a
// flag and do nothing once it is set.
template <typename Visit>
void ForEachTaggedSector(mtag_t tag, Visit visit)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0)
			return;
		visit(&sectors[s]);
	}
}

sector_t *FirstTaggedSector(mtag_t tag)
{
	const int32_t s = Tag_Iterate_Sectors(tag, 0);
	return s < 0 ? nullptr : &sectors[s];
}

// Leaves soundorg.z alone; a caller that cares about the height of the sound sets it first.
void StartSectorSound(sector_t *sector, int32_t sfx)
{
	S_StartSound(reinterpret_cast<const mobj_t *>(&sector->soundorg), sfx);
}

void InterpolateBothPlanes(thinker_t *thinker, sector_t *sector)
{
	levelinterp_hooks.sector_plane(thinker, sector, false);
	levelinterp_hooks.sector_plane(thinker, sector, true);
}

// Empties both slots without looking at which thinker holds them. A bouncer claims only
// ceilingdata and a crumbler only floordata, yet both finish through this.
void ClearMoverSlots(sector_t *sector)
{
	sector->floordata = nullptr;
	sector->ceilingdata = nullptr;
}

// The highest water surface a float of half-thickness half at mid may rest
// in: the tops of the swimmable, non-solid 3D floors of target that reach
// from at or below mid to at least target's floor + half.
fixed16_t WaterHeight(const sector_t *target, fixed16_t mid, fixed16_t half)
{
	// The result when there is no water. It lies far below the floor, so a float compares as above
	// the water and falls until ground stops it.
	fixed16_t water = target->floorheight - 512 * FRACUNIT;
	for (const ffloor_t *rover = target->ffloors; rover; rover = rover->next)
	{
		// Masking four flags and comparing with two demands that the 3D floor exists and is
		// swimmable, and also that it blocks neither players nor other things.
		const uint32_t kind = rover->fofflags & (FOF_EXISTS | FOF_BLOCKPLAYER | FOF_BLOCKOTHERS | FOF_SWIMMABLE);
		if (kind != (FOF_EXISTS | FOF_SWIMMABLE) || *rover->bottomheight > mid)
			continue;
		const fixed16_t top = *rover->topheight;
		// Water too shallow to carry the float is ignored: with the floor at 0 and a half of 16, a
		// surface at 10 does not count, but one at 16 does.
		if (top >= target->floorheight + half && top > water)
			water = top;
	}
	return water;
}

fixed16_t Middle(const sector_t *sector)
{
	// The sum of two heights can exceed 32 bits, so it is formed in 64 and narrowed after halving.
	return static_cast<fixed16_t>((static_cast<int64_t>(sector->floorheight) + sector->ceilingheight) / 2);
}

// Takes only the ceiling slot. A floating crumbler holds the floor slot, so the two can run on one
// control sector, and the bounce then does the crumbler's falling.
bouncingsector_t *StartBounce(sector_t *control, fixed16_t momz, line_t *sourceline)
{
	bouncingsector_t *bouncer = P_NewLevelThinker<T_BounceCheese>();
	bouncer->sourceline = sourceline;
	bouncer->sector = control;
	bouncer->momz = momz;
	// The upward pull in each tic spent below the rest height, not a length. BounceIn lowers it by
	// one raw step per pass.
	bouncer->distance = FRACUNIT;
	bouncer->low = 1;
	control->ceilingdata = &bouncer->thinker;
	InterpolateBothPlanes(&bouncer->thinker, control);
	return bouncer;
}

// Sets one plane of a bouncing float; a misfit puts the ceiling back always
// and the floor only when the control sector is attached to targets.
void SetBouncePlane(sector_t *control, bool ceiling, fixed16_t height)
{
	fixed16_t &plane = ceiling ? control->ceilingheight : control->floorheight;
	const fixed16_t old = plane;
	plane = height;
	if (P_CheckSector(control, false) && (ceiling || control->attached))
	{
		plane = old;
		// Refits things to the restored height after the first check has tried the new one.
		P_CheckSector(control, false);
	}
}

// Called with the final heights already in place. The bouncer is removed here, so BounceIn returns
// false straight after and must not use it again.
void EndBounce(bouncingsector_t *bouncer, sector_t *target)
{
	sector_t *control = bouncer->sector;
	P_CheckSector(control, false);
	P_CheckSector(control, false);
	P_RecalcPrecipInSector(target);
	ClearMoverSlots(control);
	control->moved = 1;
	P_RemoveThinker(&bouncer->thinker);
}

// One tic of a bounce in one target sector; false when the bounce ended.
bool BounceIn(bouncingsector_t *bouncer, sector_t *target)
{
	sector_t *control = bouncer->sector;
	target->moved = 1;
	// Kept from before any plane moves, so that the resting cases below can rebuild the second
	// plane from the first.
	const fixed16_t thickness = control->ceilingheight - control->floorheight;
	const fixed16_t half = thickness / 2;
	const fixed16_t water = WaterHeight(target, Middle(control), half);
	const fixed16_t ground = P_FloorzAtPos(target->soundorg.x, target->soundorg.y, control->floorheight, thickness);

	// The middle is under water but the top has reached the target's ceiling: the float is pressed
	// there and cannot rise to its rest height, so the bounce ends.
	if (control->ceilingheight - half < water && control->ceilingheight >= target->ceilingheight)
	{
		control->ceilingheight = target->ceilingheight;
		control->floorheight = target->ceilingheight - thickness;
		EndBounce(bouncer, target);
		return false;
	}
	// The middle is above the water and the ground is level with the bottom or higher: the float
	// lies on the ground and the bounce ends there.
	if (water < control->floorheight + half && ground >= control->floorheight)
	{
		control->floorheight = ground;
		control->ceilingheight = ground + thickness;
		EndBounce(bouncer, target);
		return false;
	}

	// At rest the surface cuts through the middle: water at 100 and a half of 16 give a top of 116
	// and a bottom of 84.
	bouncer->ceilingrest = water + half;
	bouncer->floorrest = water - half;

	if (bouncer->momz < 0)
	{
		// Moves by half of momz in a tic. Rising, the ceiling goes first; sinking, the floor does,
		// so the planes part before they close up and do not cross on the way.
		const fixed16_t step = std::abs(bouncer->momz) / 2;
		SetBouncePlane(control, true, control->ceilingheight + step);
		SetBouncePlane(control, false, control->floorheight + step);
	}
	else
	{
		// Caps the sinking step at 70 units, however large momz has grown.
		const fixed16_t step = std::min(bouncer->momz / 2, 70 * FRACUNIT);
		SetBouncePlane(control, false, control->floorheight - step);
		SetBouncePlane(control, true, std::max(control->ceilingheight - step, control->floorheight));
	}

	// low tells which side of the rest height the float came from, so this is true only on the tic
	// in which it crosses to the other side.
	const bool passed = bouncer->low ? control->ceilingheight > bouncer->ceilingrest
									 : control->ceilingheight < bouncer->ceilingrest;
	if (passed)
	{
		// Each crossing costs a third of the momentum below 6 units and half from there up: 3
		// units become 2, and 8 become 4.
		bouncer->momz += std::abs(bouncer->momz) < 6 * FRACUNIT ? bouncer->momz / -3 : bouncer->momz / -2;
		bouncer->low = !bouncer->low;
		// Tested after the loss, so the sound needs an arrival with more than 12 units of
		// momentum.
		if (std::abs(bouncer->momz) > 6 * FRACUNIT)
		{
			target->soundorg.z = control->floorheight;
			StartSectorSound(target, 61);
		}
	}

	// As momz is positive downward, subtracting lifts a float that is too low, and gravity pulls
	// down one that is too high.
	if (control->ceilingheight < bouncer->ceilingrest)
		bouncer->momz -= bouncer->distance;
	else if (control->ceilingheight > bouncer->ceilingrest)
		bouncer->momz += gravity;

	// Slow and within a quarter unit of rest: the planes are put exactly on the rest heights, or
	// the float would go on making tiny swings.
	if (std::abs(bouncer->momz) < 2 * FRACUNIT &&
		std::abs(control->ceilingheight - bouncer->ceilingrest) <= FRACUNIT / 4)
	{
		control->floorheight = bouncer->floorrest;
		P_CheckSector(control, false);
		control->ceilingheight = std::max(bouncer->ceilingrest, bouncer->floorrest);
		P_CheckSector(control, false);
		ClearMoverSlots(control);
		P_RemoveThinker(&bouncer->thinker);
		return false;
	}

	if (bouncer->distance > 0)
		bouncer->distance--;
	P_RecalcPrecipInSector(target);
	return true;
}

} // namespace

// ------------------------------------------------------------------ water bobbing

floatsector_t *P_SpawnFloatSector(line_t *sourceline, sector_t *control, int16_t tag)
{
	floatsector_t *floater = P_NewLevelThinker<T_FloatSector>();
	floater->sourceline = sourceline;
	floater->sector = control;
	floater->tag = tag;
	return floater;
}

void T_FloatSector(floatsector_t *floater)
{
	// Water and ground are judged in the first tagged sector only; further targets play no part in
	// starting a bounce.
	sector_t *target = FirstTaggedSector(floater->tag);
	if (!target)
		return;
	sector_t *control = floater->sector;
	const fixed16_t center = Middle(control);
	const fixed16_t half = (control->ceilingheight - control->floorheight) / 2;
	const fixed16_t water = WaterHeight(target, center, half);

	// An exact match is the resting state, which is why a finished bounce leaves the planes
	// precisely on their rest heights.
	if (water == center)
		return;
	if (control->floorheight == target->floorheight && water < center)
		return; // resting on the ground
	if (control->ceilingheight == target->ceilingheight && water > center)
		return; // pressed against the ceiling
	const int32_t state = control->crumblestate;
	// A crumbler that is ready or still counting down keeps the float still. Once it falls, the
	// bounce started here carries the float down or lets it bob.
	if ((state == CRUMBLE_NONE || state >= CRUMBLE_FALL) && !control->ceilingdata)
		StartBounce(control, FRACUNIT / 2, floater->sourceline);
}

void EV_BounceSector(sector_t *control, fixed16_t momz, line_t *sourceline)
{
	if (control->ceilingdata)
		return;
	// The bounce takes over half the landing momentum, and momz must be positive downward, as in
	// the record. A float that is already bouncing ignores the landing.
	StartBounce(control, momz / 2, sourceline);
}

void T_BounceCheese(bouncingsector_t *bouncer)
{
	sector_t *control = bouncer->sector;
	const int32_t state = control->crumblestate;
	// In these states the crumbler decides the heights, so the bounce gives up where it is,
	// without settling the planes.
	if (state == CRUMBLE_READY || state == CRUMBLE_ACTIVATED || state == CRUMBLE_RESTORE)
	{
		ClearMoverSlots(control);
		P_RemoveThinker(&bouncer->thinker);
		return;
	}
	const auto tag = static_cast<mtag_t>(bouncer->sourceline->args[0]);
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		// BounceIn returns false once it has removed the bouncer, so the walk over the targets
		// must stop there.
		if (s < 0 || !BounceIn(bouncer, &sectors[s]))
			return;
	}
}

// ------------------------------------------------------------------ crumbling

namespace
{

// The 3D floors of the crumbler's targets that float and crumble.
template <typename Visit>
void ForEachFloatingCrumbleFloor(const crumbler_t *crumble, Visit visit)
{
	ForEachTaggedSector(static_cast<mtag_t>(crumble->sourceline->args[0]), [&](sector_t *target) {
		for (ffloor_t *rover = target->ffloors; rover; rover = rover->next)
			if ((rover->fofflags & FOF_CRUMBLE) && (rover->fofflags & FOF_FLOATBOB) &&
				rover->master == crumble->sourceline)
				visit(rover);
	});
}

void SetCrumbleAlpha(ffloor_t *rover, int32_t alpha)
{
	rover->alpha = alpha;
	// At 255 the floor is fully opaque again, so the flag that the blinking set is taken off.
	if (alpha == 255)
		rover->fofflags &= ~FOF_TRANSLUCENT;
}

// The timer's countdown; false when nothing more happens this tic.
bool CountCrumbleTimer(crumbler_t *crumble, int32_t returndir)
{
	if (crumble->timer > 0)
	{
		// A timer of 35 holds the floor for 34 tics. On the 35th the old value is 1, the timer
		// jumps to its negative phase, and returning true starts the fall in the same tic.
		if (crumble->timer-- != 1)
			return false;
		crumble->timer = -525; // the fall begins this tic
		return true;
	}
	if (crumble->timer < 0)
	{
		const int32_t old = crumble->timer++;
		// The last tic of the negative phase turns the direction round but returns false, so
		// MoveCrumbler puts the planes back on the next tic, with the timer at 0.
		if (old == -1)
		{
			ForEachFloatingCrumbleFloor(crumble,
				[crumble](ffloor_t *rover) { SetCrumbleAlpha(rover, crumble->origalpha); });
			crumble->direction = returndir;
			return false;
		}
		// The floor blinks faster as its return nears: at -224 the period is (223 >> 3) + 1 = 28
		// tics, and from -8 on it is every tic.
		if (old >= -224 && old <= -2 && leveltime % static_cast<uint32_t>(((-old - 1) >> 3) + 1) == 0)
		{
			ForEachFloatingCrumbleFloor(crumble, [crumble](ffloor_t *rover) {
				if (rover->fofflags & FOF_NORETURN)
					return;
				// Each blink swaps between the original alpha and invisible, so the current alpha
				// itself says which comes next.
				if (rover->alpha == crumble->origalpha)
				{
					rover->fofflags |= FOF_TRANSLUCENT;
					rover->alpha = 0;
				}
				else
					SetCrumbleAlpha(rover, crumble->origalpha);
			});
		}
		if (crumble->timer == -2 || crumble->timer == -1)
			crumble->sector->crumblestate = CRUMBLE_RESTORE;
	}
	return true;
}

void MoveCrumbler(crumbler_t *crumble, int32_t returndir)
{
	sector_t *control = crumble->sector;
	// The two directions are opposites, so a crumbler set off by a player in reverse gravity falls
	// up and returns down through the same code.
	const int32_t falldir = -returndir;
	if (crumble->direction == falldir)
	{
		control->crumblestate = CRUMBLE_FALL;
		// A floating floor is only marked as falling. T_FloatSector sees that state and starts the
		// bounce that really moves it.
		if (crumble->flags & CF_FLOATBOB)
			return;
		crumble->speed += gravity;
		// Past 16384 units the planes stop moving, which keeps the heights within range while the
		// timer runs on.
		const bool inrange = falldir < 0 ? control->ceilingheight >= -16384 * FRACUNIT
										 : control->ceilingheight <= 16384 * FRACUNIT;
		if (!inrange)
			return;
		// The destination lies two steps ahead, so the speed alone sets how far the planes go and
		// dest does not stop them.
		const fixed16_t step = 2 * crumble->speed * crumble->direction;
		T_MovePlane(control, crumble->speed, control->ceilingheight + step, false, true, crumble->direction);
		T_MovePlane(control, crumble->speed, control->floorheight + step, false, false, crumble->direction);
	}
	else if (crumble->direction == returndir)
	{
		control->crumblestate = CRUMBLE_READY;
		// The return is a jump to the saved heights in one tic, not a climb. READY and empty slots
		// then let EV_StartCrumble begin again.
		control->floorheight = crumble->floorstart;
		control->ceilingheight = crumble->ceilingstart;
		ClearMoverSlots(control);
		control->moved = 1;
		P_RemoveThinker(&crumble->thinker);
	}
}

} // namespace

bool EV_StartCrumble(sector_t *control, ffloor_t *rover, bool floating, player_t *player, int32_t origalpha,
	bool crumblereturn)
{
	// Looks at the floor slot and the crumble state but not at the ceiling slot, so a float can
	// start to crumble while it is bouncing.
	if (control->floordata || control->crumblestate > CRUMBLE_READY)
		return false;
	crumbler_t *crumble = P_NewLevelThinker<T_StartCrumble>();
	crumble->sourceline = rover->master;
	crumble->sector = control;
	crumble->speed = 0;
	crumble->player = player;
	crumble->direction = -1;
	// A player in reverse gravity stands on the underside, so the floor has to fall upward, away
	// from the feet.
	if (player && player->mo && !P_MobjWasRemoved(player->mo) && (player->mo->eflags & MFE_VERTICALFLIP))
	{
		crumble->direction = 1;
		crumble->flags |= CF_REVERSE;
	}
	crumble->floorstart = control->floorheight;
	crumble->ceilingstart = control->ceilingheight;
	crumble->timer = 35;
	crumble->origalpha = origalpha;
	if (crumblereturn)
		crumble->flags |= CF_RETURN;
	if (floating)
		crumble->flags |= CF_FLOATBOB;
	control->floordata = &crumble->thinker;
	control->crumblestate = CRUMBLE_ACTIVATED;
	InterpolateBothPlanes(&crumble->thinker, control);

	// The objects appear at the face the player stands on: the bottom when falling up, the top
	// otherwise.
	const fixed16_t z = crumble->direction == 1 ? control->floorheight : control->ceilingheight;
	ForEachTaggedSector(static_cast<mtag_t>(rover->master->args[0]),
		[z](sector_t *target) { P_SpawnMobj(target->soundorg.x, target->soundorg.y, z, MT_CRUMBLEOBJ); });
	return true;
}

void T_StartCrumble(crumbler_t *crumble)
{
	const int32_t returndir = (crumble->flags & CF_REVERSE) ? -1 : 1;
	// Without CF_RETURN the turn back is not carried out. The floor stays where it fell, and the
	// thinker goes on holding the floor slot.
	if (crumble->direction == returndir && !(crumble->flags & CF_RETURN))
		return;
	if (CountCrumbleTimer(crumble, returndir))
		MoveCrumbler(crumble, returndir);
	// The targets are marked in each tic, even during the countdown, because the height changes
	// are made on the control sector.
	ForEachTaggedSector(static_cast<mtag_t>(crumble->sourceline->args[0]), [](sector_t *target) {
		target->moved = 1;
		P_RecalcPrecipInSector(target);
	});
}

// ------------------------------------------------------------------ shattering

namespace
{

struct DebrisSettings
{
	int32_t type = MT_ROCKCRUMBLE1;
	fixed16_t spacing = 32 * FRACUNIT;
	int32_t fuse = 105;
	bool launch = false;
};

// The settings line of the control sector's first tag (special 14), if any.
DebrisSettings ReadDebrisSettings(const sector_t *control)
{
	DebrisSettings settings;
	const mtag_t tag = Tag_FGet(&control->taglist);
	if (!tag)
		return settings;
	const int32_t l = Tag_FindLineSpecial(14, tag);
	if (l < 0)
		return settings;
	const line_t *line = &lines[l];
	if (line->stringargs[0])
	{
		// The name comes from the map: an unknown type keeps the rocks.
		const int32_t type = get_number(line->stringargs[0]);
		// The type later indexes mobjinfo and is spawned, so it must lie strictly between MT_NULL
		// and NUMMOBJTYPES.
		if (type > MT_NULL && type < NUMMOBJTYPES)
			settings.type = type;
	}
	// A spacing of 0 keeps the default; so does a negative one, whose step
	// would never end the loops.
	if (line->args[0] > 0 && line->args[0] <= INT16_MAX)
		settings.spacing = line->args[0] << FRACBITS;
	// An unset argument of 0 keeps the default of 105 tics, so -1 is the way to ask for a fuse of
	// 0.
	settings.fuse = line->args[1] == -1 ? 0 : line->args[1] == 0 ? 105 : line->args[1];
	settings.launch = line->args[2] != 0;
	return settings;
}

struct Box
{
	fixed16_t left, right, bottom, top;
};

// The box of the sector's lines' first vertices.
Box SectorBox(const sector_t *sector)
{
	// The limits start inside out, so the first vertex sets all four. A sector without lines keeps
	// left above right, and the loops in ShatterIn then do not run.
	Box box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
	for (std::size_t i = 0; i < sector->linecount; i++)
	{
		const vertex_t *v = sector->lines[i]->v1;
		box.left = std::min(box.left, v->x);
		box.right = std::max(box.right, v->x);
		box.bottom = std::min(box.bottom, v->y);
		box.top = std::max(box.top, v->y);
	}
	return box;
}

void LaunchDebris(mobj_t *debris, const sector_t *sector, const Box &box, fixed16_t spacing, fixed16_t top,
	fixed16_t bottom)
{
	const fixed16_t x = sector->soundorg.x, y = sector->soundorg.y;
	const fixed16_t distance = R_PointToDist2(x, y, debris->x, debris->y);
	// Scales the push to the size of the sector. A box of 128 by 128 with a spacing of 32 gives
	// 224 / 8 = 28, so debris 56 units from the centre is thrust at 2.
	const fixed16_t spread = (box.right - box.left + box.top - box.bottom - spacing) / 8;
	P_Thrust(debris, R_PointToAngle2(x, y, debris->x, debris->y), FixedDiv(distance, spread));
	// The upward speed grows with height, from about 0 near the bottom to about 4 units in the top
	// layer.
	debris->momz = FixedDiv(debris->z - bottom, (top - bottom) / 4);
}

void ShatterIn(sector_t *sector, ffloor_t *rover)
{
	sector_t *control = P_FFloorControl(rover);
	const DebrisSettings settings = ReadDebrisSettings(control);
	// Pieces start half a spacing in from the edges: a box from 0 to 128 with a spacing of 32 gets
	// columns at 16, 48, 80 and 112.
	const fixed16_t halfspace = settings.spacing / 2;

	sector->soundorg.z = Middle(control);
	StartSectorSound(sector, mobjinfo[settings.type].activesound);

	// Wide loop counters: a step of up to 32767 units must not wrap past the edge.
	const Box box = SectorBox(sector);
	for (int64_t x = static_cast<int64_t>(box.left) + halfspace; x < box.right; x += settings.spacing)
		for (int64_t y = static_cast<int64_t>(box.top) - halfspace; y > box.bottom; y -= settings.spacing)
		{
			const auto px = static_cast<fixed16_t>(x), py = static_cast<fixed16_t>(y);
			// The box also covers ground outside a sector that is not a rectangle, so points that
			// belong to another sector are passed over.
			if (R_PointInSubsector(px, py)->sector != sector)
				continue;
			// The heights are asked for at each point, so on a sloped 3D floor the stack of debris
			// follows the slope.
			const fixed16_t top = P_GetFFloorTopZAt(rover, px, py) - halfspace;
			const fixed16_t bottom = P_GetFFloorBottomZAt(rover, px, py);
			for (int64_t z = top; z > bottom; z -= settings.spacing)
			{
				mobj_t *debris = P_SpawnMobj(px, py, static_cast<fixed16_t>(z), settings.type);
				debris->angle += static_cast<binangle_t>(P_RandomKey(4, 36)) * ANG10;
				if (settings.launch)
					LaunchDebris(debris, sector, box, settings.spacing, top, bottom);
				debris->fuse = settings.fuse;
			}
		}

	// The 3D floor stays in the sector's list with only its flag cleared, and code such as
	// WaterHeight then ignores it.
	rover->fofflags &= ~FOF_EXISTS;
	control->moved = 1;
	P_RecalcPrecipInSector(sector);
}

} // namespace

void EV_CrumbleChain(sector_t *sector, ffloor_t *rover)
{
	if (sector)
	{
		ShatterIn(sector, rover);
		return;
	}
	sector_t *control = P_FFloorControl(rover);
	for (std::size_t i = 0; i < control->numattached; i++)
	{
		// One control sector can drive 3D floors in many sectors, and each matching one is
		// shattered separately, with its own sound and debris.
		sector_t *target = &sectors[control->attached[i]];
		for (ffloor_t *r = target->ffloors; r; r = r->next)
			if (r->master->frontsector == control)
				ShatterIn(target, r);
	}
}

// ------------------------------------------------------------------ item blocks

namespace
{

// Names effects and helpers that can touch the control sector without being its contents. The
// default case covers a range, so it depends on the order of the types between MT_SEED and
// MT_MEDIUMBUBBLE.
bool IsBlockFiller(const mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_NULL:
	case MT_UNKNOWN:
	case MT_THOK:
	case MT_SUPERSPARK:
	case MT_PARTICLE:
	case MT_DROWNNUMBERS:
	case MT_HOOP:
	case MT_HOOPCOLLIDE:
	case MT_GHOST:
	case MT_OVERLAY:
	case MT_RANDOMITEM: return true;
	default: return mo->type >= MT_SEED && mo->type <= MT_MEDIUMBUBBLE;
	}
}

} // namespace

mobj_t *SearchMarioNode(msecnode_t *node)
{
	mobj_t *item = nullptr;
	for (; node; node = node->m_thinglist_next)
	{
		mobj_t *mo = node->m_thing;
		if (!mo || P_MobjWasRemoved(mo) || IsBlockFiller(mo) || mo->health == 0)
			continue;
		// Lying further west or further south is enough to replace the present pick, so with
		// several items the result can depend on the order of the list.
		if (!item || mo->x < item->x || mo->y < item->y)
			item = mo;
	}
	return item;
}

mariocheck_t *P_SpawnMarioBlockChecker(line_t *sourceline, sector_t *control)
{
	mariocheck_t *check = P_NewLevelThinker<T_MarioBlockChecker>();
	check->sourceline = sourceline;
	check->sector = control;
	return check;
}

void EV_MarioBlock(ffloor_t *rover, sector_t *sector, mobj_t *puncher)
{
	sector_t *control = rover->master->frontsector;
	// A block still moving from an earlier hit holds both slots and ignores another one until
	// T_MarioBlock has put it back.
	if (control->floordata || control->ceilingdata)
		return;
	// Done before the item search, so a hidden block becomes solid and visible even when it turns
	// out to be empty.
	if (!(rover->fofflags & FOF_SOLID))
		rover->fofflags |= FOF_SOLID | FOF_RENDERALL | FOF_CUTLEVEL;

	mobj_t *item = SearchMarioNode(control->touching_thinglist);
	// An empty block only makes a sound; it gets no mover and does not jump.
	if (!item)
	{
		S_StartSound(puncher, 203);
		return;
	}
	marioblock_t *block = P_NewLevelThinker<T_MarioBlock>();
	block->sector = control;
	block->speed = 4 * FRACUNIT;
	block->direction = 1;
	block->floorstart = control->floorheight;
	block->ceilingstart = control->ceilingheight;
	block->tag = static_cast<int16_t>(rover->master->args[0]);
	control->floordata = control->ceilingdata = &block->thinker;
	InterpolateBothPlanes(&block->thinker, control);

	// The item leaves the control sector for the top of the block where it was hit. It is then no
	// longer on the list that SearchMarioNode walks, so the next hit finds the next item.
	P_SetOrigin(item, sector->soundorg.x, sector->soundorg.y, *rover->topheight);
	item->momz = FixedMul(6 * FRACUNIT, item->scale);
	// A shootable item is hit for 1 damage on the puncher's behalf, while a ring is collected on
	// the spot after a smaller hop.
	if (item->flags & MF_SHOOTABLE)
		P_DamageMobj(item, puncher, puncher, 1, 0);
	else if (item->type == MT_RING)
	{
		item->momz = FixedMul(3 * FRACUNIT, item->scale);
		P_TouchSpecialThing(item, puncher, false);
		S_StartSound(puncher, 203);
	}
	else
		S_StartSound(puncher, 211);
}

void T_MarioBlock(marioblock_t *block)
{
	sector_t *control = block->sector;
	// The destination is 70 units ahead, far beyond a step of 4, so the tests on the height below
	// decide where the block turns.
	const fixed16_t reach = 70 * FRACUNIT * block->direction;
	T_MovePlane(control, block->speed, control->ceilingheight + reach, false, true, block->direction);
	T_MovePlane(control, block->speed, control->floorheight + reach, false, false, block->direction);
	// At 4 units a tic the block rises 32 units in 8 tics and is back after 8 more, unless
	// something holds it up.
	if (control->ceilingheight >= block->ceilingstart + 32 * FRACUNIT)
		block->direction = -block->direction;
	else if (control->ceilingheight <= block->ceilingstart)
	{
		control->floorheight = block->floorstart;
		control->ceilingheight = block->ceilingstart;
		P_RemoveThinker(&block->thinker);
		ClearMoverSlots(control);
		block->direction = 0;
	}
	ForEachTaggedSector(block->tag, [](sector_t *target) { P_RecalcPrecipInSector(target); });
}

void T_MarioBlockChecker(mariocheck_t *block)
{
	line_t *line = block->sourceline;
	const bool full = SearchMarioNode(block->sector->touching_thinglist) != nullptr;
	if (line->sidenum[0] != NO_SIDEDEF)
	{
		side_t *front = &sides[line->sidenum[0]];
		// The line's lower texture is the look of a full block and its upper one that of an empty
		// block. As this runs each tic, the look follows the contents without being told.
		front->midtexture = full ? front->bottomtexture : front->toptexture;
	}
	if (const sector_t *back = line->backsector)
	{
		// The back sector's ceiling picture likewise means full and its floor picture empty, and
		// both planes of the block take the same one.
		const int32_t pic = full ? back->ceilingpic : back->floorpic;
		block->sector->floorpic = block->sector->ceilingpic = pic;
	}
}

// ------------------------------------------------------------------ thwomps

thwompsector_t *P_SpawnThwomp(line_t *sourceline, sector_t *control, fixed16_t crushspeed, fixed16_t retractspeed,
	int16_t tag, int16_t sound, int32_t initdelay)
{
	thwompsector_t *thwomp = P_NewLevelThinker<T_ThwompSector>();
	thwomp->sourceline = sourceline;
	thwomp->sector = control;
	thwomp->crushspeed = crushspeed;
	thwomp->retractspeed = retractspeed;
	thwomp->direction = 0;
	thwomp->floorstart = control->floorheight;
	thwomp->ceilingstart = control->ceilingheight;
	thwomp->delay = 1;
	thwomp->tag = tag;
	thwomp->sound = sound;
	thwomp->initdelay = initdelay;
	// Claimed from the start and not released by T_ThwompSector, so other movers pass this control
	// sector over even while the thwomp is waiting.
	control->floordata = control->ceilingdata = &thwomp->thinker;
	InterpolateBothPlanes(&thwomp->thinker, control);
	return thwomp;
}

namespace
{

void ShowThwompFace(const line_t *line, bool falling)
{
	if (line->sidenum[0] == NO_SIDEDEF)
		return;
	side_t *front = &sides[line->sidenum[0]];
	front->midtexture = falling ? front->toptexture : front->bottomtexture;
}

} // namespace

void T_ThwompSector(thwompsector_t *thwomp)
{
	if (!thwompsactive)
		return;
	// Values of 0 and 1 let the thwomp run at once; 3 holds it for two tics. The count goes on
	// below zero, which does no more than keep the test passing.
	if (thwomp->initdelay-- > 1)
		return;
	if (thwomp->delay-- > 1)
		return;

	sector_t *target = FirstTaggedSector(thwomp->tag);
	if (!target)
		return;
	ffloor_t *rover = target->ffloors;
	// The 3D floor is recognised by the first vertex of its master line. If none matches, the
	// thwomp does nothing this tic.
	while (rover && rover->master->v1 != thwomp->sourceline->v1)
		rover = rover->next;
	if (!rover)
		return;

	sector_t *control = thwomp->sector;
	const fixed16_t x = target->soundorg.x, y = target->soundorg.y;
	if (thwomp->direction == 0)
		thwomp->direction = -1; // armed; the fall starts next tic
	else if (thwomp->direction == -1)
	{
		ShowThwompFace(thwomp->sourceline, true);
		const fixed16_t thickness = control->ceilingheight - control->floorheight;
		// Falling, the floor leads toward the highest ground below the block, which is looked up
		// anew each tic and so follows ground that moves.
		const result_e res = T_MovePlane(control, thwomp->crushspeed,
			P_FloorzAtPos(x, y, control->floorheight, thickness), false, false, -1);
		if (res != MOVEPLANE_BLOCKED)
		{
			// Measured again because the floor has just moved and the block is stretched. With
			// thickness 64, crushspeed 16, ground 0 and floor 8, the floor lands at 0 and t is 72,
			// so dest is 72 - 8 = 64 and the block lands at its own thickness. Other starting
			// heights can leave it up to half a step off.
			const fixed16_t t = control->ceilingheight - control->floorheight;
			const fixed16_t dest = P_FloorzAtPos(x, y, control->floorheight, t - thwomp->crushspeed) + t -
				thwomp->crushspeed / 2;
			T_MovePlane(control, thwomp->crushspeed, dest, false, true, -1);
		}
		if (res == MOVEPLANE_PASTDEST)
		{
			// The crash is heard only while the 3D floor exists, but the thwomp goes through the
			// same motion either way.
			if (rover->fofflags & FOF_EXISTS)
				StartSectorSound(target, thwomp->sound);
			thwomp->direction = 1;
			// Holds the thwomp on the ground for 34 tics; it starts to rise on the 35th.
			thwomp->delay = 35;
		}
	}
	else
	{
		ShowThwompFace(thwomp->sourceline, false);
		// Both planes go back to their saved heights, which also undoes any squeeze from the
		// landing. If the floor is blocked, the ceiling waits with it.
		const result_e res = T_MovePlane(control, thwomp->retractspeed, thwomp->floorstart, false, false, 1);
		if (res != MOVEPLANE_BLOCKED)
			T_MovePlane(control, thwomp->retractspeed, thwomp->ceilingstart, false, true, 1);
		if (res == MOVEPLANE_PASTDEST)
			thwomp->direction = 0;
	}
	P_RecalcPrecipInSector(target);
}

// ------------------------------------------------------------------ rising platforms

risingplatform_t *P_SpawnRisingPlatform(int16_t tag, sector_t *control, fixed16_t bottom, fixed16_t top,
	fixed16_t speed, uint8_t flags)
{
	risingplatform_t *raise = P_NewLevelThinker<T_RaiseSector>();
	raise->tag = tag;
	raise->sector = control;
	raise->bottom = bottom;
	raise->top = top;
	raise->basespeed = speed;
	raise->flags = flags;
	// No mover slot is taken here; T_RaiseSector instead stands aside when the ceiling slot is in
	// use or the floor is crumbling away.
	InterpolateBothPlanes(&raise->thinker, control);
	return raise;
}

namespace
{

// A player (charging a spin dash, when the platform asks for it) standing
// exactly on the platform in one of its target sectors.
bool PlatformOccupied(const risingplatform_t *raise)
{
	bool occupied = false;
	ForEachTaggedSector(raise->tag, [&](sector_t *target) {
		for (msecnode_t *node = target->touching_thinglist; node && !occupied; node = node->m_thinglist_next)
		{
			mobj_t *mo = node->m_thing;
			if (!mo || P_MobjWasRemoved(mo) || !mo->player || mo->player->spectator)
				continue;
			if ((raise->flags & RF_SPINDASH) && !mo->player->spindash)
				continue;
			// The feet must be exactly at the top of the platform at that spot, so a player who is
			// jumping or merely passing through the sector does not count.
			occupied = mo->z == P_MobjCeilingZ(mo, raise->sector, target, mo->x, mo->y, nullptr, false, false);
		}
	});
	return occupied;
}

// A dynamic platform shakes for ten tics when stepped on, then speeds up
// while occupied and slows down while empty.
bool DynamicOccupancy(risingplatform_t *raise, bool occupied)
{
	const uint8_t s = raise->shaketimer;
	// shaketimer is 0 while idle, 1 to 10 during the shake and 11 afterwards. Stepping off during
	// the shake does not cut it short.
	if (s <= 10)
	{
		if (!occupied && s == 0)
			return false;
		raise->shaketimer++;
		// Runs from 4 units at s = 0 through 0 at s = 4 to -5 at s = 9, but not below minus half
		// the base speed, so the platform jolts forward and then back.
		if (s < 10)
			raise->extraspeed = std::max((4 - s) * FRACUNIT, -raise->basespeed / 2);
		else
			raise->extraspeed = occupied ? 2048 : 2 * FRACUNIT;
		return true;
	}
	if (occupied)
		raise->extraspeed += 2048;
	else
	{
		const fixed16_t old = raise->extraspeed;
		// Speed drains four times as fast as it builds up: 1 unit gained over 32 tics is gone in
		// 8. At zero the timer is cleared too, so the next step onto the platform shakes it again.
		raise->extraspeed -= 8192;
		if (old <= 8192)
		{
			raise->extraspeed = 0;
			raise->shaketimer = 0;
		}
	}
	// The platform still counts as occupied while extra speed is left, so it coasts on before it
	// turns back.
	return raise->extraspeed > 0;
}

} // namespace

void T_RaiseSector(risingplatform_t *raise)
{
	sector_t *control = raise->sector;
	// A falling crumbler or a bounce owns the heights then, and moving them here as well would
	// work against it.
	if (control->crumblestate > CRUMBLE_ACTIVATED || control->ceilingdata)
		return;
	bool occupied = PlatformOccupied(raise);
	if (raise->flags & RF_DYNAMIC)
		occupied = DynamicOccupancy(raise, occupied);

	// RF_REVERSE flips the meaning, so such a platform sinks under a player and rises when empty.
	const bool up = occupied != ((raise->flags & RF_REVERSE) != 0);
	const fixed16_t dest = up ? raise->top : raise->bottom;
	if (up ? control->ceilingheight >= dest : control->ceilingheight <= dest)
	{
		// Shifts the floor by the same amount that the ceiling is about to be corrected, so this
		// must come before the ceiling is set to keep the thickness.
		control->floorheight += dest - control->ceilingheight;
		control->ceilingheight = dest;
		return;
	}

	fixed16_t speed = raise->basespeed;
	if (!occupied)
		speed /= 2;
	const fixed16_t distance = std::min(control->ceilingheight - raise->bottom, raise->top - control->ceilingheight);
	// Slows down within 1/32 of the range at either end: over a range of 320 units that is 10
	// units, so 5 units from an end the platform runs at half speed.
	fixed16_t step = FixedMul(speed, FixedDiv(distance, (raise->top - raise->bottom) >> 5));
	// At an end the distance is 0, and without this minimum the platform could not get away from
	// it.
	if (step < speed / 16)
		step = speed / 16;
	if (step > speed)
		step = speed;
	// Added after the limits, so it can exceed the base speed, and a negative value during the
	// shake can move the platform backward for a tic.
	step += raise->extraspeed;

	const int32_t direction = up ? 1 : -1;
	const fixed16_t thickness = control->ceilingheight - control->floorheight;
	// The ceiling leads because the bounds are given for it; the floor follows only if the ceiling
	// was not blocked.
	if (T_MovePlane(control, step, dest, false, true, direction) != MOVEPLANE_BLOCKED)
		T_MovePlane(control, step, dest - thickness, false, false, direction);
	ForEachTaggedSector(raise->tag, [](sector_t *target) { P_RecalcPrecipInSector(target); });
}

// ------------------------------------------------------------------ camera scanner

namespace
{

constexpr int32_t CAMERA_UNSAVED = -42;

// Shared by all scanners. lastleveltime shows whether a scanner has already run this tic, and
// scanned which views one of them has claimed. The initialisers name four slots, so a larger
// MAXSPLITSCREENPLAYERS would leave the further ones at 0, which reads as a saved setting.
struct CameraScanState
{
	uint32_t lastleveltime = 0;
	bool scanned[MAXSPLITSCREENPLAYERS] = {};
	int32_t dist[MAXSPLITSCREENPLAYERS] = {CAMERA_UNSAVED, CAMERA_UNSAVED, CAMERA_UNSAVED, CAMERA_UNSAVED};
	int32_t height[MAXSPLITSCREENPLAYERS] = {CAMERA_UNSAVED, CAMERA_UNSAVED, CAMERA_UNSAVED, CAMERA_UNSAVED};
	int32_t rotate[MAXSPLITSCREENPLAYERS] = {CAMERA_UNSAVED, CAMERA_UNSAVED, CAMERA_UNSAVED, CAMERA_UNSAVED};
};
CameraScanState camerascan;

void SaveCamera(int view)
{
	// Saves only into an empty slot. On later tics the variables hold the scanner's own values,
	// which must not replace the player's.
	if (camerascan.dist[view] == CAMERA_UNSAVED)
		camerascan.dist[view] = cv_cam_dist[view].value;
	if (camerascan.height[view] == CAMERA_UNSAVED)
		camerascan.height[view] = cv_cam_height[view].value;
	if (camerascan.rotate[view] == CAMERA_UNSAVED)
		camerascan.rotate[view] = cv_cam_rotate[view].value;
}

void RestoreSetting(consvar_t *var, int32_t &saved, bool fixedpoint)
{
	if (saved != CAMERA_UNSAVED && var->value != saved)
	{
		char text[64];
		// CV_Set takes text, so a raw fixed-point value is first turned into a decimal: 98304 is
		// written as 1.5.
		std::snprintf(text, sizeof text, "%f", fixedpoint ? saved / 65536.0 : static_cast<double>(saved));
		CV_Set(var, text);
	}
	// Emptied even when nothing had to change, so that the next scan saves afresh and further
	// calls do nothing.
	saved = CAMERA_UNSAVED;
}

void RestoreCamera(int view)
{
	RestoreSetting(&cv_cam_dist[view], camerascan.dist[view], true);
	RestoreSetting(&cv_cam_height[view], camerascan.height[view], true);
	RestoreSetting(&cv_cam_rotate[view], camerascan.rotate[view], false);
}

} // namespace

void P_ResetFloorThinkers()
{
	// Drops the saved settings without writing them back to the variables.
	camerascan = CameraScanState{};
	thwompsactive = false;
}

elevator_t *P_SpawnCameraScanner(sector_t *source, sector_t *watched, int32_t angle)
{
	elevator_t *scanner = P_NewLevelThinker<T_CameraScanner>();
	scanner->type = 3;
	scanner->sector = source;
	scanner->othersector = watched;
	scanner->crush = angle;
	return scanner;
}

void T_CameraScanner(elevator_t *elevator)
{
	// The first scanner to run in a tic clears the claims of the tic before; the others in the
	// same tic add to them.
	if (leveltime != camerascan.lastleveltime)
	{
		std::fill(std::begin(camerascan.scanned), std::end(camerascan.scanned), false);
		camerascan.lastleveltime = leveltime;
	}
	for (int view = 0; view <= r_splitscreen && view < MAXSPLITSCREENPLAYERS; view++)
	{
		const player_t *player = &players[displayplayers[view]];
		const mobj_t *mo = player->mo;
		if (mo && !P_MobjWasRemoved(mo) && mo->subsector && mo->subsector->sector == elevator->othersector)
		{
			// Must come before the settings are changed below, or the scanner's own values would
			// be saved as the player's.
			SaveCamera(view);
			CV_SetValue(&cv_cam_height[view], FixedInt(elevator->sector->floorheight));
			CV_SetValue(&cv_cam_dist[view], FixedInt(elevator->sector->ceilingheight));
			CV_SetValue(&cv_cam_rotate[view], elevator->crush);
			camerascan.scanned[view] = true;
		}
		else if (!camerascan.scanned[view])
			RestoreCamera(view);
	}
}

// ------------------------------------------------------------------ plane displacement

void P_SpawnPlaneDisplacement(line_t *line)
{
	sector_t *control = line->frontsector;
	if (!control)
		return;
	ForEachTaggedSector(static_cast<mtag_t>(line->args[0]), [line, control](sector_t *affectee) {
		planedisplace_t *pd = P_NewLevelThinker<T_PlaneDisplace>();
		pd->affectee = static_cast<int32_t>(affectee - sectors);
		pd->control = static_cast<int32_t>(control - sectors);
		pd->lastheight = control->floorheight;
		// The argument counts in 1/256 of the control's movement: 256 gives 65536, the full
		// distance, and 128 gives half. The mask keeps the shift within 32 bits, and the sign is
		// used only for the reversal below.
		pd->speed = static_cast<fixed16_t>((static_cast<uint32_t>(std::abs(line->args[2])) & 0xFFFFFF) << 8);
		pd->reverse = line->args[2] < 0;
		pd->type = line->args[1];
		levelinterp_hooks.sector_plane(&pd->thinker, affectee, false);
	});
}

void T_PlaneDisplace(planedisplace_t *pd)
{
	const fixed16_t height = sectors[pd->control].floorheight;
	if (height == pd->lastheight)
		return;
	// Works on the change since the last tic and not on the height itself: a control floor rising
	// by 8 units at half speed moves the affected plane by 4.
	fixed16_t move = FixedMul(height - pd->lastheight, pd->speed);
	int32_t direction = height > pd->lastheight ? 1 : -1;
	if (pd->reverse)
	{
		move = -move;
		direction = -direction;
	}
	sector_t *affectee = &sectors[pd->affectee];
	if (pd->type == 0 || pd->type == 2)
		T_MovePlane(affectee, INSTANT_SPEED, affectee->floorheight + move, false, false, direction);
	if (pd->type == 1 || pd->type == 2)
		T_MovePlane(affectee, INSTANT_SPEED, affectee->ceilingheight + move, false, true, direction);
	// Stored even if the plane was blocked, so movement lost that way is not made up later.
	pd->lastheight = height;
}

// ------------------------------------------------------------------ trigger thinkers

namespace
{

bool HasLiveEnemy(const sector_t *sector)
{
	for (const msecnode_t *node = sector->touching_thinglist; node; node = node->m_thinglist_next)
	{
		const mobj_t *mo = node->m_thing;
		if (!mo || P_MobjWasRemoved(mo) || !(mo->flags & (MF_ENEMY | MF_BOSS)) || mo->health <= 0)
			continue;
		// The touching list goes by position on the map only, so an enemy wholly above the ceiling
		// or below the floor has to be sorted out here.
		if (mo->z < sector->ceilingheight && mo->z + mo->height > sector->floorheight)
			return true;
	}
	return false;
}

// Whether a sector of the tag, or a target of the 3D floors it controls,
// still holds a live enemy.
bool EnemiesRemain(mtag_t tag)
{
	bool found = false;
	ForEachTaggedSector(tag, [&found](sector_t *sector) {
		if (found)
			return;
		bool controls = false;
		for (std::size_t i = 0; i < sector->linecount && !found; i++)
		{
			const line_t *line = sector->lines[i];
			// A line special from 100 to 299 marks the sector as a control sector. Its targets are
			// then searched in place of the sector itself.
			if (line->special < 100 || line->special > 299)
				continue;
			controls = true;
			ForEachTaggedSector(static_cast<mtag_t>(line->args[0]),
				[&found](sector_t *target) { found = found || HasLiveEnemy(target); });
		}
		if (!controls)
			found = HasLiveEnemy(sector);
	});
	return found;
}

} // namespace

noenemies_t *P_SpawnNoEnemiesCheck(line_t *sourceline)
{
	noenemies_t *check = P_NewLevelThinker<T_NoEnemiesSector>();
	check->sourceline = sourceline;
	return check;
}

void T_NoEnemiesSector(noenemies_t *nobaddies)
{
	const auto tag = static_cast<mtag_t>(nobaddies->sourceline->args[0]);
	// A tag with no sectors has no enemies either, so the line then runs on the first tic.
	if (EnemiesRemain(tag))
		return;
	CONS_Debug(DBG_GAMELOGIC, "Running no-more-enemies exec with tag of %d\n", tag);
	P_RunTriggerLinedef(nobaddies->sourceline, nullptr, nullptr);
	// The check is done after one run of the line; enemies that appear later do not start it
	// again.
	P_RemoveThinker(&nobaddies->thinker);
}

eachtime_t *P_SpawnEachTimeThinker(line_t *sourceline, bool triggeronexit)
{
	eachtime_t *eachtime = P_NewLevelThinker<T_EachTimeThinker>();
	eachtime->sourceline = sourceline;
	eachtime->triggeronexit = triggeronexit;
	return eachtime;
}

void T_EachTimeThinker(eachtime_t *eachtime)
{
	line_t *line = eachtime->sourceline;
	// Indexed in step with playersinarea, which has 16 entries, so MAXPLAYERS must not be larger
	// than that.
	int32_t oldinarea[MAXPLAYERS];
	sector_t *found[MAXPLAYERS] = {};
	bool changed = false;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		oldinarea[i] = eachtime->playersinarea[i];
		// A player who cannot trigger is recorded as outside and so counts as entering once able
		// to again.
		if (P_CanPlayerTrigger(i))
			found[i] = P_FindPlayerTrigger(&players[i], line);
		eachtime->playersinarea[i] = found[i] != nullptr;
		changed = changed || eachtime->playersinarea[i] != oldinarea[i];
	}
	if (!changed)
		return;

	// True when nobody who can trigger is outside; players who cannot are not waited for.
	bool allin = true;
	for (int i = 0; i < MAXPLAYERS; i++)
		if (P_CanPlayerTrigger(i) && !eachtime->playersinarea[i])
			allin = false;

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (eachtime->playersinarea[i] == oldinarea[i])
			continue;
		// Leaving counts only with triggeronexit, and only for a player who can still trigger, so
		// dropping out of play does not run the line.
		if (!eachtime->playersinarea[i] && !(eachtime->triggeronexit && P_CanPlayerTrigger(i)))
			continue;
		// With TO_ALLPLAYERS the earlier arrivals are recorded but run nothing; the one whose
		// entry completes the group does. When leaving, found is null and this test does not
		// apply.
		if (found[i] && found[i]->triggerer == TO_ALLPLAYERS && !allin)
			continue;
		CONS_Debug(DBG_GAMELOGIC, "Trying to activate each time executor with tag %d\n", Tag_FGet(&line->taglist));
		P_RunTriggerLinedef(line, players[i].mo, found[i]);
		// Running the line can clear its special. The thinker is then finished, and the loop must
		// stop even if other players changed in the same tic.
		if (!line->special)
		{
			P_RemoveThinker(&eachtime->thinker);
			return;
		}
	}
}
