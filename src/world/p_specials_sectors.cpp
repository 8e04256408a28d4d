// Sector specials and sector actions: what an object touches, the per-tic
// processing of players in special sectors, the special flags, the object
// triggers of binary maps and the sector actions of map text.
#include <algorithm>

#include "audio/s_sound.h"
#include "console/console.h"
#include "state/g_state.h"
#include "kart/k_zuda.h"
#include "kart/k_terrain.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_user.h"
#include "core/z_zone.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

// The special packs four sections of four bits, numbered from 1 at the low end: for 0x0090 section
// 1 is 0 and section 2 is 9. The unsigned cast keeps a negative special from shifting sign bits
// in, and section must be 1 to 4.
int32_t P_SectorSpecialSection(const sector_t *sector, int32_t section)
{
	return (static_cast<uint16_t>(sector->special) >> (4 * (section - 1))) & 0xF;
}

namespace
{

constexpr int32_t kSoundRingDrain = 161; // "antiri"

// An object without a subsector gives null, so callers have to check the result or the subsector
// first.
sector_t *SectorOf(const mobj_t *mo)
{
	return mo->subsector ? mo->subsector->sector : nullptr;
}

// The properties of a 3D floor sit on its control sector, which is the front sector of its master
// line.
sector_t *ControlOf(const ffloor_t *rover)
{
	return rover->master->frontsector;
}

// A polyobject takes its properties from the sector behind its first line, so it needs at least
// one line.
sector_t *ControlOf(const polyobj_t *po)
{
	return po->lines[0]->backsector;
}

// The same flat test as for a sector plane, at heights floor and ceiling.
bool TouchesPlanes(const mobj_t *mo, const sector_t *flagsector, fixed16_t floor, fixed16_t ceiling)
{
	const uint32_t flags = flagsector->flags;
	const bool headbump = (flags & MSF_TRIGGERSPECIAL_HEADBUMP) != 0;
	const bool flipped = (mo->eflags & MFE_VERTICALFLIP) != 0;
	// Contact means exact equality of heights. Normally an upright object touches the floor and a
	// flipped one the ceiling; the headbump flag allows both whatever the gravity. A sector with
	// neither flip flag is not touched at all.
	if ((flags & MSF_FLIPSPECIAL_FLOOR) && (headbump || !flipped) && mo->z == floor)
		return true;
	if ((flags & MSF_FLIPSPECIAL_CEILING) && (headbump || flipped) && mo->z + mo->height == ceiling)
		return true;
	return false;
}

bool OverlapsRange(const mobj_t *mo, fixed16_t bottom, fixed16_t top)
{
	// Both ends are inclusive: an object at z 64 still overlaps a range from 0 to 64.
	return mo->z <= top && mo->z + mo->height >= bottom;
}

bool SolidFor(const ffloor_t *rover, const mobj_t *mo)
{
	// Solidity depends on who asks, since a 3D floor may block players and let other objects
	// through, or the reverse.
	return ((rover->fofflags & FOF_BLOCKPLAYER) && mo->player) || ((rover->fofflags & FOF_BLOCKOTHERS) && !mo->player);
}

void FFloorHeights(const mobj_t *mo, const ffloor_t *rover, sector_t *sector, fixed16_t *top, fixed16_t *bottom)
{
	sector_t *control = ControlOf(rover);
	*top = P_MobjCeilingZ(mo, control, sector, mo->x, mo->y, nullptr, true, true);
	*bottom = P_MobjFloorZ(mo, control, sector, mo->x, mo->y, nullptr, false, true);
}

bool HasSomethingToDo(const sector_t *sector)
{
	// A quick rejection before the costlier contact tests. The trigger tag counts only in binary
	// maps.
	return sector->specialflags || sector->damagetype || (!udmf && sector->triggertag) || sector->special;
}

bool SectorHasTouchFlag(const sector_t *sector)
{
	return (sector->flags & MSF_TRIGGERSPECIAL_TOUCH) != 0;
}

// The polyobject's box test: inside it, or (with the touch flag) crossing a line.
bool InOrOnPolyobj(polyobj_t *po, mobj_t *mo, const sector_t *control)
{
	return P_MobjInsidePolyobj(po, mo) || (SectorHasTouchFlag(control) && P_MobjTouchingPolyobj(po, mo));
}

template <typename Visit>
sector_t *WalkPolyobjs(mobj_t *mo, bool skipNoSpecials, Visit visit)
{
	// The object must have a subsector here. The walk ends at the first polyobject for which visit
	// returns a sector.
	for (polyobj_t *po = mo->subsector->polyList; po; po = po->subsecnext)
	{
		if (skipNoSpecials && (po->flags & POF_NOSPECIALS))
			continue;
		if (sector_t *found = visit(po))
			return found;
	}
	return nullptr;
}

// Walks the touching order; test(sector) accepts a candidate.
template <typename Test>
sector_t *FindTouchedSector(mobj_t *mo, Test test)
{
	// The search order is fixed and the first match wins: 3D floors of the object's own sector,
	// polyobjects, the own sector itself, then the other sectors it touches.
	sector_t *own = SectorOf(mo);
	if (!own)
		return nullptr;
	auto rovers = [&](sector_t *sector, bool touchOnly) -> sector_t * {
		for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			sector_t *control = ControlOf(rover);
			// In neighbouring sectors a 3D floor counts only if its control sector has the touch
			// flag; in the object's own sector that flag is not needed.
			if (!(rover->fofflags & FOF_EXISTS) || (touchOnly && !SectorHasTouchFlag(control)))
				continue;
			if (test(control) && P_IsMobjTouching3DFloor(mo, rover, sector))
				return control;
		}
		return nullptr;
	};
	if (sector_t *found = rovers(own, false))
		return found;
	sector_t *polyfound = WalkPolyobjs(mo, true, [&](polyobj_t *po) -> sector_t * {
		sector_t *control = ControlOf(po);
		if (!test(control) || !InOrOnPolyobj(po, mo, control))
			return nullptr;
		return P_IsMobjTouchingPolyobj(mo, po, control) ? control : nullptr;
	});
	if (polyfound)
		return polyfound;
	// The own sector is accepted on the test alone, without a plane check. A caller that needs
	// real contact with floor or ceiling must check it inside the test, as P_FindPlayerTrigger
	// does.
	if (test(own))
		return own;
	for (msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		sector_t *other = node->m_sector;
		// The touching list can hold the own sector too, which has been dealt with above.
		if (other == own)
			continue;
		if (sector_t *found = rovers(other, true))
			return found;
		if (SectorHasTouchFlag(other) && test(other))
			return other;
	}
	return nullptr;
}

} // namespace

bool P_IsMobjTouchingSectorPlane(const mobj_t *mo, const sector_t *sector)
{
	auto *s = const_cast<sector_t *>(sector);
	// The heights are taken at the object's own x and y, not read straight from the sector.
	const fixed16_t floor = P_MobjFloorZ(mo, s, s, mo->x, mo->y, nullptr, false, true);
	const fixed16_t ceiling = P_MobjCeilingZ(mo, s, s, mo->x, mo->y, nullptr, true, true);
	return TouchesPlanes(mo, sector, floor, ceiling);
}

bool P_IsMobjTouching3DFloor(const mobj_t *mo, const ffloor_t *rover, sector_t *sector)
{
	fixed16_t top, bottom;
	FFloorHeights(mo, rover, sector, &top, &bottom);
	// A 3D floor that blocks the object is touched from outside: its top acts as a floor and its
	// underside as a ceiling, hence the order top, bottom in the call. One that does not block is
	// touched anywhere within its height.
	if (SolidFor(rover, mo))
		return TouchesPlanes(mo, ControlOf(rover), top, bottom);
	return OverlapsRange(mo, bottom, top);
}

bool P_IsMobjTouchingPolyobj(const mobj_t *mo, const polyobj_t *po, const sector_t *polysector)
{
	// Without the height test a polyobject counts as touched at any height, so only the horizontal
	// test made by the callers matters.
	if (!(po->flags & POF_TESTHEIGHT))
		return true;
	const fixed16_t top = polysector->ceilingheight, bottom = polysector->floorheight;
	if (!(po->flags & POF_SOLID))
		return OverlapsRange(mo, bottom, top);
	return TouchesPlanes(mo, polysector, top, bottom);
}

sector_t *P_MobjTouchingSectorSpecial(mobj_t *mo, int32_t section, int32_t number)
{
	return FindTouchedSector(mo, [&](const sector_t *s) { return P_SectorSpecialSection(s, section) == number; });
}

sector_t *P_MobjTouchingSectorSpecialFlag(mobj_t *mo, uint32_t flags)
{
	// One matching bit is enough when several flags are passed.
	return FindTouchedSector(mo, [&](const sector_t *s) { return (s->specialflags & flags) != 0; });
}

sector_t *P_PlayerTouchingSectorSpecial(player_t *player, int32_t section, int32_t number)
{
	return player->mo ? P_MobjTouchingSectorSpecial(player->mo, section, number) : nullptr;
}

sector_t *P_PlayerTouchingSectorSpecialFlag(player_t *player, uint32_t flags)
{
	return player->mo ? P_MobjTouchingSectorSpecialFlag(player->mo, flags) : nullptr;
}

sector_t *P_FindPlayerTrigger(player_t *player, line_t *line)
{
	mobj_t *mo = player->mo;
	if (udmf || !mo)
		return nullptr;
	sector_t *own = SectorOf(mo);
	return FindTouchedSector(mo, [&](sector_t *s) {
		// The line's tag list must contain the sector's trigger tag. Sectors triggered by objects
		// are left to P_CheckMobjTrigger.
		if (!s->triggertag || s->triggerer == TO_MOBJ || !Tag_Find(&line->taglist, s->triggertag))
			return false;
		const bool planeOnly = (s->flags & MSF_TRIGGERLINE_PLANE) != 0;
		// FindTouchedSector takes the own sector and touch-flagged neighbours on this test's word,
		// so the plane contact they ask for has to be checked here.
		if (planeOnly && (s == own || SectorHasTouchFlag(s)))
			return P_IsMobjTouchingSectorPlane(mo, s);
		return true;
	});
}

bool P_CanPlayerTrigger(std::size_t playernum)
{
	// The number must be below MAXPLAYERS. Dead players, spectators and players without a body
	// cannot trigger anything.
	const player_t &player = players[playernum];
	return playeringame[playernum] && player.mo && player.mo->health > 0 && !player.spectator;
}

bool P_IsPlayerValid(std::size_t playernum)
{
	return P_CanPlayerTrigger(playernum);
}

// ------------------------------------------------------------------ per-player processing

namespace
{

void DamageFromSector(player_t *player, const sector_t *sector, bool touching)
{
	mobj_t *mo = player->mo;
	switch (sector->damagetype)
	{
	case SD_GENERIC:
		// Riding a floating top protects against this damage type only; the other cases do not ask
		// for it.
		if (touching && !K_IsRidingFloatingTop(player))
			P_DamageMobj(mo, nullptr, nullptr, 1, DMG_NORMAL);
		break;
	case SD_DEATHPIT:
		if (touching)
			P_DamageMobj(mo, nullptr, nullptr, 1, DMG_DEATHPIT);
		break;
	// Unlike the other types this one needs no contact with a plane: being in the sector is
	// enough.
	case SD_INSTAKILL: P_DamageMobj(mo, nullptr, nullptr, 1, DMG_INSTAKILL); break;
	case SD_STUMBLE:
		if (touching)
			P_DamageMobj(mo, nullptr, nullptr, 1, DMG_STUMBLE);
		break;
	default: // lava is the movement's business
		break;
	}
}

// Every player who can trigger stands in a sector with this trigger tag.
bool AllPlayersInTrigger(mtag_t triggertag)
{
	// P_FindPlayerTrigger expects a line, so a temporary one with this single tag is built. It
	// points at the local tag and must not outlive this function.
	mtag_t tag = triggertag;
	line_t probe{};
	probe.taglist.tags = &tag;
	probe.taglist.count = 1;
	for (std::size_t i = 0; i < MAXPLAYERS; i++)
		if (P_CanPlayerTrigger(i) && !P_FindPlayerTrigger(&players[i], &probe))
			return false;
	return true;
}

void BinaryTrigger(player_t *player, sector_t *sector, bool touching)
{
	if (!sector->triggertag || sector->triggerer == TO_MOBJ)
		return;
	if (sector->triggerer == TO_ALLPLAYERS && !AllPlayersInTrigger(sector->triggertag))
		return;
	// Contact is needed only when the sector asks for it with MSF_TRIGGERLINE_PLANE; otherwise
	// being inside is enough.
	if (touching || !(sector->flags & MSF_TRIGGERLINE_PLANE))
		P_LinedefExecute(sector->triggertag, player->mo, sector);
}

void RingDrain(player_t *player, const sector_t *sector, bool touching)
{
	const int32_t section = P_SectorSpecialSection(sector, 1);
	// Section value 10 drains anywhere in the sector and 9 only on contact. The clock is
	// leveltime, so a ring goes at tics 17, 34, 51 and so on, the same for all players, however
	// long they have been there.
	if (!(section == 10 || (section == 9 && touching)) || leveltime % 17 != 0)
		return;
	if (player->rings > 0)
	{
		player->rings--;
		S_StartSound(player->mo, kSoundRingDrain);
	}
}

void Capsule(player_t *player, sector_t *sector, const sector_t *roversector)
{
	// Only contact through a 3D floor or polyobject counts, which a non-null roversector shows. A
	// floor or ceiling that is already moving holds it off.
	if (!roversector || P_SectorSpecialSection(sector, 2) != 9 || sector->floordata || sector->ceilingdata)
		return;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		auto *mo = reinterpret_cast<mobj_t *>(th);
		// The cast from thinker to object relies on the thinker being the first member. Objects
		// already waiting for removal stay in the list and are skipped.
		if (th->function == P_RemoveThinkerDelayed || mo->type != MT_BLZTRAP)
			continue;
		P_KillMobj(mo, nullptr, player->mo, 0);
	}
	// Clearing the special keeps the sequence from starting again on the next call. It wipes all
	// four sections, not just the second.
	sector->special = 0;
	EV_DoElevateDown(680);
	EV_DoRaiseFloorToNearestFast(681);
	EV_DoLowerCeilingToLowestFast(682);
	P_DoAllPlayersExit(0, false);
}

// True also when the player's body is gone. It is asked after each effect, since any of them may
// move or remove the player and make the lists being walked the wrong ones.
bool Left(const player_t *player, const sector_t *start)
{
	return !player->mo || SectorOf(player->mo) != start;
}

} // namespace

void P_ProcessSpecialSector(player_t *player, sector_t *sector, sector_t *roversector)
{
	if (!HasSomethingToDo(sector) || player->spectator || player->playerstate != PST_LIVE || !player->mo)
		return;
	// A non-null roversector means that the caller has already proved contact with the 3D floor or
	// polyobject. Only for a plain sector are the planes tested here.
	const bool touching = roversector ? true : P_IsMobjTouchingSectorPlane(player->mo, sector);
	P_EvaluateSpecialFlags(player, sector);
	if (!player->mo)
		return;
	DamageFromSector(player, sector, touching);
	// Map text stops here: trigger tags, ring drain and the capsule belong to binary maps.
	if (udmf || P_MobjWasRemoved(player->mo))
		return;
	BinaryTrigger(player, sector, touching);
	if (!player->mo)
		return;
	RingDrain(player, sector, touching);
	Capsule(player, sector, roversector);
}

void P_PlayerOnSpecial3DFloor(player_t *player, sector_t *sector)
{
	// The player must have a body on entry; both calls from P_PlayerInSpecialSector make sure of
	// that.
	mobj_t *mo = player->mo;
	for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		sector_t *control = ControlOf(rover);
		if (!HasSomethingToDo(control) || !(rover->fofflags & FOF_EXISTS) ||
			!P_IsMobjTouching3DFloor(mo, rover, sector))
			continue;
		// Seen from a neighbouring sector, a 3D floor works only if its control sector has the
		// touch flag.
		if (SectorOf(mo) == sector || SectorHasTouchFlag(control))
			P_ProcessSpecialSector(player, control, sector);
		if (Left(player, sector))
			return;
		// The effect may have given the player another body while leaving the sector the same, so
		// the pointer is read again.
		mo = player->mo;
	}
}

void P_PlayerInSpecialSector(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo || !mo->subsector)
		return;
	K_ProcessTerrainEffect(mo);
	// The sector is read after the terrain effect, so a move made there is already included. All
	// later checks compare against this one sector.
	sector_t *start = SectorOf(mo);
	if (!start || Left(player, start))
		return;
	P_PlayerOnSpecial3DFloor(player, start);
	if (Left(player, start))
		return;
	for (polyobj_t *po = player->mo->subsector->polyList; po; po = po->subsecnext)
	{
		if (po->flags & POF_NOSPECIALS)
			continue;
		sector_t *control = ControlOf(po);
		if (!HasSomethingToDo(control) || !InOrOnPolyobj(po, player->mo, control) ||
			!P_IsMobjTouchingPolyobj(player->mo, po, control))
			continue;
		// Passing start as the last argument marks the contact as proved; the polyobject tests
		// above have done that.
		P_ProcessSpecialSector(player, control, start);
		if (Left(player, start))
			return;
	}
	// The own sector comes after its 3D floors and polyobjects, so their effects are applied first
	// and may end the run before this.
	P_ProcessSpecialSector(player, start, nullptr);
	if (Left(player, start))
		return;
	for (msecnode_t *node = player->mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		sector_t *other = node->m_sector;
		if (other == start)
			continue;
		P_PlayerOnSpecial3DFloor(player, other);
		if (Left(player, start))
			return;
		// A neighbour's own special applies only with the touch flag, while its 3D floors have
		// been offered just before in any case.
		if (SectorHasTouchFlag(other))
		{
			P_ProcessSpecialSector(player, other, nullptr);
			if (Left(player, start))
				return;
		}
	}
}

void P_EvaluateSpecialFlags(player_t *player, sector_t *sector)
{
	const uint32_t flags = sector->specialflags;
	const mtag_t tag = Tag_FGet(&sector->taglist);
	// The order matters: in a sector with both flags the conveyor's 4 replaces the 2 set here.
	if (flags & SSF_WINDCURRENT)
		player->onconveyor = 2;
	if (flags & SSF_CONVEYOR)
		player->onconveyor = 4;
	if (flags & SSF_CHEATCHECKACTIVATOR)
	{
		for (mobj_t *mo = sector->thinglist; mo; mo = mo->snext)
			if (mo->type == MT_CHEATCHECK)
			{
				P_TouchCheatcheck(mo, player);
				// Only the first such object in the sector is touched; further ones in the list
				// are ignored.
				break;
			}
	}
	if (flags & SSF_EXIT)
	{
		P_DoPlayerExit(player, 0);
		P_SetupSignExit(player, false);
		// The exit line is found by special 2 and the sector's own tag. Without one the player
		// still exits, but the next map and the statistics setting stay as they were.
		const int32_t index = Tag_FindLineSpecial(2, tag);
		if (index < 0)
			CONS_Debug(DBG_GAMELOGIC, "ERROR: Exit sector missing line special #2.\n");
		else
		{
			const line_t &exitline = lines[index];
			// In binary maps the number is the front sector's floor height in whole units, so a
			// floor at 12.0 gives 12; without a front sector it is 0.
			nextmapoverride = udmf ? exitline.args[0]
								   : (exitline.frontsector ? exitline.frontsector->floorheight / FRACUNIT : 0);
			if (exitline.args[1] & 1)
				skipstats = 1;
		}
	}
	if ((flags & SSF_FAN) && player->mo)
	{
		// Each call adds 1.25 and caps the result at 5.0: 4.5 becomes 5.0, a fall of -10.0 becomes
		// -8.75, and a faster rise is cut to 5.0.
		player->mo->momz = std::min(player->mo->momz + FRACUNIT + FRACUNIT / 4, 5 * FRACUNIT);
		P_ResetPlayer(player);
	}
	if (flags & SSF_ZOOMTUBESTART)
		P_ProcessZoomTube(player, tag, false);
	if (flags & SSF_ZOOMTUBEEND)
		P_ProcessZoomTube(player, tag, true);
}

// ------------------------------------------------------------------ object triggers (binary maps)

void P_CheckMobjTrigger(mobj_t *mo, bool pushable)
{
	if (udmf || !mo->subsector)
		return;
	sector_t *own = SectorOf(mo);
	// Objects that are not pushable take part only if their own sector allows it. That sector's
	// flag decides for its 3D floors and polyobjects too.
	if (!pushable && !(own->flags & MSF_TRIGGERLINE_MOBJ))
		return;
	auto fires = [](const sector_t *s) { return s->triggertag && s->triggerer == TO_MOBJ; };
	for (ffloor_t *rover = own->ffloors; rover; rover = rover->next)
	{
		sector_t *control = ControlOf(rover);
		if (!(rover->fofflags & FOF_EXISTS) || !fires(control) || !P_IsMobjTouching3DFloor(mo, rover, own))
			continue;
		P_LinedefExecute(control->triggertag, mo, control);
		// The executed lines may have moved the object, and the list being walked belongs to its
		// former sector.
		if (SectorOf(mo) != own)
			return;
	}
	for (polyobj_t *po = mo->subsector->polyList; po; po = po->subsecnext)
	{
		if (po->flags & POF_NOSPECIALS)
			continue;
		sector_t *control = ControlOf(po);
		if (!fires(control) || !InOrOnPolyobj(po, mo, control) || !P_IsMobjTouchingPolyobj(mo, po, control))
			continue;
		P_LinedefExecute(control->triggertag, mo, control);
		if (SectorOf(mo) != own)
			return;
	}
	// The own sector comes last and needs contact with a plane only when its flag asks for it.
	if (fires(own) && (!(own->flags & MSF_TRIGGERLINE_PLANE) || P_IsMobjTouchingSectorPlane(mo, own)))
		P_LinedefExecute(own->triggertag, mo, own);
}

// ------------------------------------------------------------------ sector actions (map text)

namespace
{

// The three activation bits that apply to one class of object, so that the later tests need not
// know the class.
struct ClassBits
{
	uint32_t enter, floor, ceiling;
};

bool ClassOf(const mobj_t *mo, ClassBits *bits)
{
	// Players are tested first, so the object flags do not matter for them. Objects in none of the
	// three classes run no sector actions.
	if (mo->player)
		*bits = {SECSPAC_ENTER, SECSPAC_FLOOR, SECSPAC_CEILING};
	else if (mo->flags & (MF_BOSS | MF_ENEMY))
		*bits = {SECSPAC_ENTERMONSTER, SECSPAC_FLOORMONSTER, SECSPAC_CEILINGMONSTER};
	else if (K_IsMissileOrZudaItem(mo))
		*bits = {SECSPAC_ENTERMISSILE, SECSPAC_FLOORMISSILE, SECSPAC_CEILINGMISSILE};
	else
		return false;
	return true;
}

bool Qualifies(const sector_t *candidate, bool continuous)
{
	// Continuous actions run only in the continuous pass and all others only in the normal one, so
	// no action runs in both.
	const bool isContinuous = (candidate->activation & SECSPAC_TRIGGERMASK) == SECSPAC_CONTINUOUSSPECIAL;
	return isContinuous == continuous && P_CanActivateSpecial(candidate->action);
}

// Whether the class's bits let the action run; floorHolds and ceilingHolds
// say where the object is, as the candidate kind measures it.
bool BitsAllow(const sector_t *candidate, const ClassBits &bits, bool sectorchanged, bool floorHolds, bool ceilingHolds)
{
	const uint32_t activation = candidate->activation;
	// The enter bit takes precedence: if it is set for the class, the floor and ceiling bits are
	// not looked at, and only a change of sector counts.
	if (activation & bits.enter)
		return sectorchanged;
	return ((activation & bits.floor) && floorHolds) || ((activation & bits.ceiling) && ceilingHolds);
}

void RunSectorAction(mobj_t *mo, sector_t *candidate)
{
	// The activator belongs to this function: it is created for one call and freed right after,
	// before the result is used.
	activator_t *activator = P_NewActivator(mo);
	activator->sector = candidate;
	const bool done = P_ProcessSpecial(activator, candidate->action, candidate->args, candidate->stringargs);
	P_FreeActivator(activator);
	// A once-only action is cleared only when it succeeded, so a failed attempt leaves it ready
	// for another.
	if (done && (candidate->activation & SECSPAC_TRIGGERMASK) == SECSPAC_ONCESPECIAL)
		candidate->action = 0;
}

} // namespace

void P_CheckMobjTouchingSectorActions(mobj_t *mo, bool continuous, bool sectorchanged)
{
	if (!mo->subsector)
		return;
	if (mo->player && (mo->player->spectator || (mo->player->pflags & PF_NOCONTEST)))
		return;
	ClassBits bits;
	if (!ClassOf(mo, &bits))
		return;
	sector_t *own = SectorOf(mo);
	const fixed16_t feet = P_GetMobjFeet(mo), head = P_GetMobjHead(mo);

	for (ffloor_t *rover = own->ffloors; rover; rover = rover->next)
	{
		sector_t *control = ControlOf(rover);
		if (!Qualifies(control, continuous))
			continue;
		fixed16_t top, bottom;
		FFloorHeights(mo, rover, own, &top, &bottom);
		if (!OverlapsRange(mo, bottom, top))
			continue;
		// The block is split at its middle: feet in the upper half count as on its floor, a head
		// in the lower half as at its ceiling. For a block from 0 to 32 the middle is 16, so feet
		// at 20 or 32 hold the floor test. Halving the difference avoids adding two large heights.
		const fixed16_t mid = bottom + (top - bottom) / 2;
		if (BitsAllow(control, bits, sectorchanged, feet >= mid, head <= mid))
			RunSectorAction(mo, control);
		// The action may have removed or moved the object, in which case the rest of this sector's
		// list no longer applies.
		if (P_MobjWasRemoved(mo) || SectorOf(mo) != own)
			return;
	}
	for (polyobj_t *po = mo->subsector->polyList; po; po = po->subsecnext)
	{
		sector_t *control = ControlOf(po);
		if (!Qualifies(control, continuous))
			continue;
		// Crossing a line is enough here without the touch flag that InOrOnPolyobj asks for.
		if (!P_MobjInsidePolyobj(po, mo) && !P_MobjTouchingPolyobj(po, mo))
			continue;
		// The control sector's ceiling is the top of the polyobject, so feet are compared with it
		// and the head with the floor, the opposite of the own sector below.
		if (BitsAllow(control, bits, sectorchanged, feet == control->ceilingheight, head == control->floorheight))
			RunSectorAction(mo, control);
		if (P_MobjWasRemoved(mo) || SectorOf(mo) != own)
			return;
	}
	if (Qualifies(own, continuous) &&
		BitsAllow(own, bits, sectorchanged, feet == own->floorheight, head == own->ceilingheight))
		RunSectorAction(mo, own);
}

// ------------------------------------------------------------------ level-wide

void P_UpdateSpecials()
{
	P_CheckTimeLimit();
	P_CheckPointLimit();
	P_AnimatePics();
}

fixed16_t P_GetSectorGravityFactor(const sector_t *sector)
{
	// The height is cut to whole units and read as thousandths: a floor at 500.75 counts as 500
	// and gives a factor of 0.5. Since it is read on each call, moving that floor changes the
	// gravity.
	if (sector->gravityptr)
		return FixedDiv((sector->gravityptr->floorheight / FRACUNIT) * FRACUNIT, 1000 * FRACUNIT);
	return sector->gravity;
}

void P_ApplyFlatAlignment(sector_t *sector, binangle_t angle, fixed16_t xoffs, fixed16_t yoffs, bool floor,
	bool ceiling)
{
	if (floor)
	{
		// The angle is replaced but the offsets are added to what is there, so applying the same
		// alignment twice shifts the flat twice.
		sector->floorangle = angle;
		sector->floorxoffset += xoffs;
		sector->flooryoffset += yoffs;
	}
	if (ceiling)
	{
		sector->ceilingangle = angle;
		sector->ceilingxoffset += xoffs;
		sector->ceilingyoffset += yoffs;
	}
}
