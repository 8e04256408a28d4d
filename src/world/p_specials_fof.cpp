// 3D floors: making them in their target sectors, the control sector's
// attachment lists, their index in a sector's list, and the appearing and
// laser thinkers.
#include <cstring>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "playsim/p_mobj.h"
#include "world/p_floor.h"
#include "world/p_interp.h"
#include "world/p_levelthinker.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace
{

// Matches by control sector and ignores the master line, so a target holds at most one 3D floor
// for each control sector that P_AddFakeFloor is given.
ffloor_t *FindFakeFloorOf(const sector_t *target, const sector_t *control)
{
	for (ffloor_t *rover = target->ffloors; rover; rover = rover->next)
		if (&sectors[rover->secnum] == control)
			return rover;
	return nullptr;
}

// Valid only for a pointer into the sectors array, since the index comes from pointer subtraction.
std::size_t SectorIndex(const sector_t *sector)
{
	return static_cast<std::size_t>(sector - sectors);
}

// Remembers target in the control sector's attachment lists; false when it is
// already there. The lists are level memory: the next level's sectors start empty.
bool Attach(sector_t *control, sector_t *target, uint32_t flags)
{
	const std::size_t targetnum = SectorIndex(target);
	for (std::size_t i = 0; i < control->numattached; i++)
		if (control->attached[i] == targetnum)
			return false;
	// Room starts at one entry and doubles when full: 1, 2, 4, 8. Both arrays share maxattached
	// and numattached, so they must be grown together and entry i of one belongs to entry i of the
	// other.
	if (control->maxattached == 0)
		control->maxattached = 1;
	if (!control->attached)
	{
		control->attached = static_cast<std::size_t *>(
			Z_Malloc(control->maxattached * sizeof(std::size_t), ZT_LEVEL, nullptr));
		control->attachedsolid = static_cast<int32_t *>(
			Z_Malloc(control->maxattached * sizeof(int32_t), ZT_LEVEL, nullptr));
	}
	else if (control->numattached >= control->maxattached)
	{
		control->maxattached *= 2;
		control->attached = static_cast<std::size_t *>(
			Z_Realloc(control->attached, control->maxattached * sizeof(std::size_t), ZT_LEVEL, nullptr));
		control->attachedsolid = static_cast<int32_t *>(
			Z_Realloc(control->attachedsolid, control->maxattached * sizeof(int32_t), ZT_LEVEL, nullptr));
	}
	control->attached[control->numattached] = targetnum;
	// Stores the masked flag bit rather than 0 or 1, so test it for non-zero.
	control->attachedsolid[control->numattached] = static_cast<int32_t>(flags & FOF_SOLID);
	control->numattached++;
	return true;
}

// Points the 3D floor at the control sector's own fields instead of copying them, so moving,
// retexturing or relighting the control sector shows at once in its 3D floors. The control ceiling
// is the top and the control floor is the bottom.
void LinkPlanes(ffloor_t *rover, sector_t *control)
{
	rover->topheight = &control->ceilingheight;
	rover->toppic = &control->ceilingpic;
	rover->toplightlevel = &control->lightlevel;
	rover->topxoffs = &control->ceilingxoffset;
	rover->topyoffs = &control->ceilingyoffset;
	rover->topangle = &control->ceilingangle;
	rover->bottomheight = &control->floorheight;
	rover->bottompic = &control->floorpic;
	rover->bottomxoffs = &control->floorxoffset;
	rover->bottomyoffs = &control->flooryoffset;
	rover->bottomangle = &control->floorangle;
	rover->t_slope = &control->c_slope;
	rover->b_slope = &control->f_slope;
}

// Copies a friction or pusher thinker of the control sector into the target.
void CopyRoverThinker(thinker_t *th, sector_t *control, sector_t *target)
{
	const auto controlnum = static_cast<int32_t>(SectorIndex(control));
	const auto targetnum = static_cast<int32_t>(SectorIndex(target));
	if (P_ThinkerRuns<T_Friction>(th))
	{
		const auto *source = reinterpret_cast<const friction_t *>(th);
		// Only thinkers that act on the control sector itself are copied. A copy made earlier has
		// a target as its affectee and is passed over unless that target is this control sector.
		if (source->affectee != controlnum)
			return;
		friction_t *copy = P_NewLevelThinker<T_Friction>();
		copy->friction = source->friction;
		copy->movefactor = source->movefactor;
		copy->affectee = targetnum;
		// The copy acts on the target but remembers the control sector as its referrer, and
		// roverfriction marks it as coming from a 3D floor.
		copy->referrer = controlnum;
		copy->roverfriction = 1;
	}
	else if (P_ThinkerRuns<T_Pusher>(th))
	{
		const auto *source = reinterpret_cast<const pusher_t *>(th);
		if (source->affectee != controlnum)
			return;
		pusher_t *copy = P_NewLevelThinker<T_Pusher>();
		copy->type = source->type;
		copy->x_mag = source->x_mag;
		copy->y_mag = source->y_mag;
		copy->z_mag = source->z_mag;
		copy->exclusive = source->exclusive;
		copy->slider = source->slider;
		copy->affectee = targetnum;
		copy->referrer = controlnum;
		copy->roverpusher = 1;
		control->specialflags |= SSF_WINDCURRENT;
	}
}

// With secthinkers the thinkers of the control sector are looked up by its index; with null the
// whole main list is walked for each new 3D floor, which gives the same kind of copies at a higher
// cost.
void CopyRoverThinkers(sector_t *control, sector_t *target, secthinkerlist_t *secthinkers)
{
	if (secthinkers)
	{
		const secthinkerlist_t &list = secthinkers[SectorIndex(control)];
		for (std::size_t i = 0; i < list.count; i++)
			CopyRoverThinker(list.thinkers[i], control, target);
		return;
	}
	// Copies join the same list; their affectee is the target, so the walk
	// passes over them.
	thinker_t *head = &thlist[THINK_MAIN];
	for (thinker_t *th = head->next; th != head; th = th->next)
		CopyRoverThinker(th, control, target);
}

// Any number outside 1 to 4, 0 included, gives 0.
uint8_t BlendOfMapBlendMode(uint8_t blendmode)
{
	switch (blendmode)
	{
	case 1: return AST_ADD;
	case 2: return AST_SUBTRACT;
	case 3: return AST_REVERSESUBTRACT;
	case 4: return AST_MODULATE;
	default: return 0;
	}
}

// Must run after fofflags and spawnflags are assigned, because it adds FOF_TRANSLUCENT to both.
// Alpha 255 with blend mode 0 and no splat stays opaque; alpha 255 with blend mode 1 becomes
// translucent with AST_ADD.
void SetOpacity(ffloor_t *rover, int32_t alpha, uint8_t blendmode, uint32_t flags)
{
	rover->alpha = alpha;
	if (alpha == 255 && blendmode == 0 && !(flags & FOF_SPLAT))
	{
		rover->spawnalpha = 255;
		rover->blend = 0;
		return;
	}
	rover->fofflags |= FOF_TRANSLUCENT;
	rover->spawnflags |= FOF_TRANSLUCENT;
	// Keeps the starting alpha apart from rover->alpha, which T_LaserFlash overwrites.
	rover->spawnalpha = alpha;
	rover->blend = BlendOfMapBlendMode(blendmode);
}

void ApplyFlagSideEffects(ffloor_t *rover, sector_t *control, line_t *master, uint32_t flags)
{
	if (flags & FOF_QUICKSAND)
		CheckForQuicksand = true;
	if (flags & FOF_BUSTUP)
		CheckForBustableBlocks = true;
	if (flags & FOF_MARIO)
	{
		// Goo water still turns on the Mario block check but gets no block checker thinker of its
		// own.
		if (!(flags & FOF_GOOWATER))
			P_SpawnMarioBlockChecker(master, control);
		CheckForMarioBlocks = true;
	}
	if (flags & FOF_CRUMBLE)
		control->crumblestate = CRUMBLE_READY;
	if (flags & FOF_FLOATBOB)
	{
		floatsector_t *floater = P_SpawnFloatSector(master, control, static_cast<int16_t>(master->args[0]));
		// Floating moves both planes of the control sector, so each one is registered for
		// interpolation under the same thinker.
		levelinterp_hooks.sector_plane(&floater->thinker, control, false);
		levelinterp_hooks.sector_plane(&floater->thinker, control, true);
		CheckForFloatBob = true;
	}
	(void)rover;
}

// Adds at the tail so that the positions of earlier 3D floors stay the same; P_GetFFloorID and
// P_GetFFloorByID use that position as the ID. The new rover's next is already null from Z_Calloc.
void AppendToTarget(sector_t *target, ffloor_t *rover)
{
	if (!target->ffloors)
	{
		target->ffloors = rover;
		return;
	}
	ffloor_t *last = target->ffloors;
	while (last->next)
		last = last->next;
	last->next = rover;
	rover->prev = last;
}

void StartSectorSound(sector_t *sector, int32_t sfx)
{
	// The sector's sound origin is passed as if it were an object, so its leading fields must line
	// up with those of mobj_t.
	S_StartSound(reinterpret_cast<const mobj_t *>(&sector->soundorg), sfx);
}

} // namespace

sector_t *P_FFloorControl(const ffloor_t *rover)
{
	return &sectors[rover->secnum];
}

// Makes the 3D floor of control inside target and returns it. A second call for the same pair
// returns the existing one unchanged, ignoring the new alpha and flags. Null means that target is
// the control sector, or that it is already listed as attached without having the 3D floor.
ffloor_t *P_AddFakeFloor(sector_t *target, sector_t *control, line_t *master, int32_t alpha, uint8_t blendmode,
	uint32_t flags, secthinkerlist_t *secthinkers)
{
	if (target == control)
		return nullptr;
	if (ffloor_t *existing = FindFakeFloorOf(target, control))
		return existing;
	if (control->ceilingheight < control->floorheight)
	{
		CONS_Alert(ALERT_ERROR, "A FOF tagged %d has a top height below its bottom.\n", master->args[0]);
		// Swaps the heights in the control sector itself, so a ceiling at 64 over a floor at 128
		// becomes 128 over 64 for everything that reads that sector.
		std::swap(control->ceilingheight, control->floorheight);
	}
	if (!Attach(control, target, flags))
		return nullptr;

	auto *rover = static_cast<ffloor_t *>(Z_Calloc(sizeof(ffloor_t), ZT_LEVEL, nullptr));
	rover->secnum = SectorIndex(control);
	rover->target = target;
	LinkPlanes(rover, control);
	if (control->planeslopes)
		target->planeslopes = 1;

	rover->fofflags = rover->spawnflags = flags;
	rover->master = master;
	rover->lastdrawn = -1;
	rover->fadingdata = nullptr;

	CopyRoverThinkers(control, target, secthinkers);
	SetOpacity(rover, alpha, blendmode, flags);
	ApplyFlagSideEffects(rover, control, master, flags);
	AppendToTarget(target, rover);
	return rover;
}

// The ID is the position in the target's list, counted from 0, with 0xFFFF for no 3D floor.
uint16_t P_GetFFloorID(const ffloor_t *rover)
{
	if (!rover || !rover->target)
		return 0xFFFF;
	uint16_t id = 0;
	for (const ffloor_t *r = rover->target->ffloors; r; r = r->next, id++)
		if (r == rover)
			return id;
	return 0xFFFF;
}

ffloor_t *P_GetFFloorByID(const sector_t *sector, uint16_t id)
{
	// An ID at or past the end of the list gives null, as does an empty list.
	ffloor_t *rover = sector->ffloors;
	for (uint16_t i = 0; rover && i < id; i++)
		rover = rover->next;
	return rover;
}

// ------------------------------------------------------------------ appearing and disappearing

void T_Disappear(disappear_t *d)
{
	// The offset runs down only while the floor is absent, and the timer stands still meanwhile. A
	// floor that starts out present therefore spends its offset after its first disappearance.
	if (d->offset && !d->exists)
	{
		d->offset--;
		return;
	}
	// Decremented before the test, so a timer of 3 switches the floor on the third call.
	if (--d->timer)
		return;

	const line_t *master = &lines[d->affectee];
	const bool quiet = lines[d->sourceline].args[5] != 0;
	const auto tag = static_cast<mtag_t>(master->args[0]);
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		if (s < 0)
			break;
		sector_t *sector = &sectors[s];
		for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			// Sectors of the tag may hold 3D floors of other master lines, which must keep their
			// own state.
			if (rover->master != master)
				continue;
			if (d->exists)
				rover->fofflags &= ~FOF_EXISTS;
			else
			{
				rover->fofflags |= FOF_EXISTS;
				if (!quiet)
				{
					sector->soundorg.z = *rover->topheight;
					StartSectorSound(sector, sfx_appear);
				}
			}
		}
		sector->moved = 1;
		P_RecalcPrecipInSector(sector);
	}
	// Reads exists before it is flipped: a floor that has just vanished waits disappeartime, one
	// that has just appeared waits appeartime. Swapping these two lines would swap the waits.
	d->timer = d->exists ? d->disappeartime : d->appeartime;
	d->exists = !d->exists;
}

// ------------------------------------------------------------------ lasers

namespace
{

void HurtObjectsInside(sector_t *sector, const ffloor_t *rover, bool nobosses)
{
	for (msecnode_t *node = sector->touching_thinglist; node;)
	{
		mobj_t *mo = node->m_thing;
		// The next node is read before any damage is dealt, because killing the object can take it
		// out of this list.
		node = node->m_thinglist_next;
		if (!mo || P_MobjWasRemoved(mo))
			continue;
		if (nobosses && (mo->flags & MF_BOSS))
			continue;
		if (mo->health <= 0 || !(mo->flags & MF_SHOOTABLE))
			continue;
		// Heights are taken at the object's own position, so sloped lasers hurt where they really
		// are.
		const fixed16_t top = P_GetFFloorTopZAt(rover, mo->x, mo->y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, mo->x, mo->y);
		// Both tests are strict: with a laser from 64 to 128, an object standing at 128 is
		// untouched, and one at 100 is hurt.
		if (mo->z < top && mo->z + mo->height > bottom)
			P_DamageMobj(mo, nullptr, nullptr, 1, DMG_NORMAL);
	}
}

} // namespace

void T_LaserFlash(laserthink_t *laser)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(laser->tag, n);
		if (s < 0)
			break;
		sector_t *sector = &sectors[s];
		ffloor_t *rover = sector->ffloors;
		// Takes the first 3D floor that the source line made in this sector. One that is missing
		// or does not exist at the moment gives neither sound nor damage.
		while (rover && rover->master != laser->sourceline)
			rover = rover->next;
		if (!rover || !(rover->fofflags & FOF_EXISTS))
			continue;

		// Flickers in steps of two tics: 144 on tics 0 and 1, 176 on tics 2 and 3.
		rover->alpha = (leveltime & 2) ? 176 : 144;
		// Added in 64 bits because two fixed-point heights of 20000 units already exceed 32 bits
		// when summed.
		sector->soundorg.z = static_cast<fixed16_t>(
			(static_cast<int64_t>(*rover->topheight) + *rover->bottomheight) / 2);
		StartSectorSound(sector, sfx_laser);
		HurtObjectsInside(sector, rover, laser->nobosses);
	}
}
