// Line special actions on objects, players, level state, sounds and scripts;
// the weather and skybox switches and the special's sound player.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "acs/acs_interface.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/console.h"
#include "info/info_colors.h"
#include "info/info_precip.h"
#include "state/d_netstate.h"
#include "state/g_state.h"
#include "kart/k_zuda_damage.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "info/info.h"
#include "objects/p_enemy.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_telept.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/p_interp.h"
#include "world/r_geometry.h"
#include "resources/dehacked.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/p_specials_branches.h"
#include "world/taglist.h"

namespace
{

// The activating object, or null when there is none or it is gone.
mobj_t *ActivatorMobj(const activator_t *activator)
{
	if (!activator || P_MobjWasRemoved(activator->mo))
		return nullptr;
	return activator->mo;
}

player_t *ActivatorPlayer(const activator_t *activator)
{
	mobj_t *mo = ActivatorMobj(activator);
	return mo ? mo->player : nullptr;
}

const char *Text(char **stringargs, int index)
{
	// Specials may be run without any text arguments, so a null array reads as no text.
	return stringargs ? stringargs[index] : nullptr;
}

// A special's text argument read as a number or constant expression; 0 without text.
int32_t Number(const char *text)
{
	return text ? get_number(text) : 0;
}

// The objects placed by the map things of thing ID tid, in map-thing order.
template <typename Visit>
void ForEachMapThingObject(mtag_t tid, Visit visit)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Things(tid, n);
		if (index < 0)
			return;
		// The object of a map thing is passed on untested, so visitors check for themselves
		// whether it is still there.
		visit(mapthings[index].mobj);
	}
}

bool IsStateNumber(int32_t state)
{
	return state >= 0 && state < NUMSTATES;
}

bool IsObjectType(int32_t type)
{
	return type >= 0 && type < NUMMOBJTYPES;
}

sector_t *SectorOf(const mobj_t *mo)
{
	return mo && mo->subsector ? mo->subsector->sector : nullptr;
}

// The views of this machine showing player, as view numbers 0-3.
template <typename Visit>
void ForEachViewOf(const player_t *player, Visit visit)
{
	// r_splitscreen counts the extra views, so 0 still means one view. The same player can be
	// shown in more than one.
	for (int32_t view = 0; view <= r_splitscreen && view < NUMLOCALVIEWS; view++)
		if (&players[displayplayers[view]] == player)
			visit(view);
}

} // namespace

// ------------------------------------------------------------------ support operations

mobj_t *P_FindObjectTypeFromTag(int32_t type, mtag_t tag)
{
	// In UDMF maps the tag is a thing ID. In binary maps it is a sector tag, and only the first
	// sector carrying it is searched.
	if (udmf)
	{
		mobj_t *found = nullptr;
		ForEachMapThingObject(tag, [&](mobj_t *mo) {
			// The walk cannot be stopped early, so the first match is kept and later ones are
			// ignored.
			if (!found && !P_MobjWasRemoved(mo) && mo->type == type)
				found = mo;
		});
		return found;
	}
	const sector_t *sector = P_FirstSectorOfTag(tag);
	for (mobj_t *mo = sector ? sector->thinglist : nullptr; mo; mo = mo->snext)
		if (mo->type == type)
			return mo;
	return nullptr;
}

namespace
{

// The particle type of a weather kind; 0 for none (and for a type outside the table).
int32_t WeatherParticles(int32_t weather)
{
	if (weather < 0 || weather >= MAXPRECIP)
		return MT_NULL;
	// Kinds with no particles and kinds with an unusable type both end as MT_NULL, so callers need
	// a single test.
	const int32_t type = precipprops[weather].type;
	return IsObjectType(type) ? type : MT_NULL;
}

bool IsWeatherNumber(int32_t weather)
{
	// Bounded by the kinds registered so far, not by the size of the table.
	return weather >= 0 && weather < precip_freeslot;
}

// The spawn state of a particle type, or one of its variants picked by the
// local generator (presentation only).
int32_t ParticleState(const mobjinfo_t &info)
{
	// The low byte of damage gives the number of variant states that follow the spawn state.
	const int32_t variants = info.damage & 0xFF;
	int32_t state = info.spawnstate;
	if (variants)
	{
		const int32_t roll = M_RandomByte();
		// Splits the roll evenly between the spawn state and its variants. With three variants the
		// step is 63: rolls 0 to 62 pick the first, 63 to 125 the second, 126 to 188 the third,
		// and the rest keep the spawn state.
		const int32_t step = 255 / (variants + 1);
		for (int32_t i = 1; i <= variants; i++)
			if (i * step > roll)
			{
				state += i;
				break;
			}
	}
	return IsStateNumber(state) ? state : S_NULL;
}

// Turns an existing drop into one of another type in place, keeping its position. Its floor is
// worked out again only when asked for.
void RedressDrop(precipobj_t *drop, int32_t type, bool recalcfloor)
{
	const mobjinfo_t &info = mobjinfo[type];
	const int32_t number = ParticleState(info);
	const state_t &state = states[number];
	drop->flags = static_cast<uint32_t>(info.flags);
	drop->state = &states[number];
	drop->tics = state.tics;
	drop->sprite = state.sprite;
	drop->frame = state.frame;
	// Speed is negated so that a positive one falls. A negative speed makes the drop rise, which
	// sets PCF_FLIP just below.
	drop->momz = FixedMul(-info.speed, mapobjectscale);
	drop->precipflags &= ~(PCF_FLIP | PCF_NOWATER);
	if (drop->momz > 0)
		drop->precipflags |= PCF_FLIP;
	if (recalcfloor)
		P_CalculatePrecipFloor(drop);
}

// Calls visit(drop) for every precipitation drop; visit may free the drop.
template <typename Visit>
void ForEachDrop(Visit visit)
{
	thinker_t *next = nullptr;
	for (thinker_t *th = thlist[THINK_PRECIP].next; th != &thlist[THINK_PRECIP]; th = next)
	{
		next = th->next;
		// Only thinkers with this function are taken for live drops; others in the list are passed
		// over.
		if (th->function == P_NullPrecipThinker)
			visit(reinterpret_cast<precipobj_t *>(th));
	}
}

} // namespace

// Chooses between four cases by whether the old and new weather have particles: do nothing, free
// all drops, spawn new ones, or redress those already there. An unknown number counts as 0.
void P_SwitchWeather(int32_t weather)
{
	if (!IsWeatherNumber(weather))
	{
		CONS_Debug(DBG_SETUP, "Weather ID %d out of bounds\n", weather);
		weather = 0;
	}
	// Old type and effects must be read before curWeather changes.
	const int32_t oldtype = WeatherParticles(curWeather);
	const int32_t newtype = WeatherParticles(weather);
	if (newtype == MT_NULL)
	{
		// Between two weathers without particles nothing changes, not even the number.
		if (oldtype == MT_NULL)
			return;
		curWeather = weather;
		ForEachDrop([](precipobj_t *drop) { P_FreePrecipMobj(drop); });
		return;
	}
	const int32_t oldeffects = curWeather >= 0 && curWeather < MAXPRECIP ? precipprops[curWeather].effects : 0;
	// Different bits mean that one weather treats water differently from the other, so the drops
	// need new floors. Equal bits save that work.
	const bool recalcfloor = ((oldeffects ^ precipprops[weather].effects) & PRECIPFX_WATERPARTICLES) != 0;
	curWeather = weather;
	if (oldtype == MT_NULL)
	{
		P_SpawnPrecipitation();
		return;
	}
	ForEachDrop([&](precipobj_t *drop) { RedressDrop(drop, newtype, recalcfloor); });
}

// Mode 0 changes the viewpoint only, mode 1 the centre only, and another mode both. A null object
// clears that target. Players who are exiting keep their skybox.
void P_SwitchSkybox(int32_t mode, player_t *player, mobj_t *viewpoint, mobj_t *centre)
{
	if (player->exiting)
		return;
	if (mode != 1)
		P_SetTarget2(&player->skyboxviewpoint, viewpoint);
	if (mode != 0)
		P_SetTarget2(&player->skyboxcenterpoint, centre);
}

namespace
{

// Inside a 3D floor of sector whose control sector carries tag.
bool InTaggedFakeFloor(const mobj_t *mo, const sector_t *sector, mtag_t tag)
{
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		const sector_t *control = &sectors[rover->secnum];
		if (!Tag_Find(&control->taglist, tag))
			continue;
		const fixed16_t top = P_MobjCeilingZ(mo, control, sector, mo->x, mo->y, nullptr, false, true);
		const fixed16_t bottom = P_MobjFloorZ(mo, control, sector, mo->x, mo->y, nullptr, true, true);
		// Touching the top or bottom already counts as inside. The sum wraps instead of
		// overflowing for objects near the height limit.
		if (mo->z <= top && FixedWrapAdd(mo->z, mo->height) >= bottom)
			return true;
	}
	return false;
}

// Some local view's player object stands in a sector of tag or in one of its tagged 3D floors.
bool LocalViewInTag(mtag_t tag)
{
	for (int32_t view = 0; view <= r_splitscreen && view < NUMLOCALVIEWS; view++)
	{
		const mobj_t *mo = players[displayplayers[view]].mo;
		const sector_t *sector = P_MobjWasRemoved(mo) ? nullptr : SectorOf(mo);
		if (!sector)
			continue;
		if (Tag_Find(&sector->taglist, tag) || InTaggedFakeFloor(mo, sector, tag))
			return true;
	}
	return false;
}

// Decides for this machine alone whether the sound is heard. 1 needs the activating object to be a
// player on display, 2 needs a local view in the tagged area, and other values let everyone hear
// it.
bool ListenerHears(int32_t listener, const mobj_t *mo, mtag_t tag)
{
	switch (listener)
	{
	case 1: return mo && mo->player && P_IsDisplayPlayer(mo->player);
	case 2: return LocalViewInTag(tag);
	default: return true;
	}
}

const mobj_t *SoundOrigin(sector_t *sector)
{
	return reinterpret_cast<const mobj_t *>(&sector->soundorg);
}

} // namespace

// The listener rule is applied first, then source picks the origin: 0 the object, 1 the calling
// sector or else the object's sector, 2 no origin, 3 every sector of the tag.
void P_PlaySFX(int32_t sfx, mobj_t *mo, sector_t *callsector, mtag_t tag, int32_t source, int32_t listener)
{
	if (sfx == sfx_None)
		return;
	if (sfx < 0 || sfx >= NUMSFX)
	{
		CONS_Debug(DBG_GAMELOGIC, "Line type 414 Executor: sfx number %d is invalid!\n", sfx);
		return;
	}
	// Cleared before it is used, so a removed object acts like none: source 0 is silent, and
	// source 1 needs callsector.
	if (P_MobjWasRemoved(mo))
		mo = nullptr;
	if (!ListenerHears(listener, mo, tag))
		return;
	switch (source)
	{
	case 0:
		if (mo)
			S_StartSound(mo, sfx);
		break;
	case 1:
		if (sector_t *sector = callsector ? callsector : SectorOf(mo))
			S_StartSound(SoundOrigin(sector), sfx);
		break;
	case 2: S_StartSound(nullptr, sfx); break;
	case 3: ForEachSectorOfTag(tag, [sfx](sector_t &sector) { S_StartSound(SoundOrigin(&sector), sfx); }); break;
	default: break;
	}
}

// ------------------------------------------------------------------ objects

namespace
{

void RelativeTeleport(mobj_t *mo, const int32_t *args)
{
	const fixed16_t dx = args[2] << FRACBITS, dy = args[3] << FRACBITS, dz = args[4] << FRACBITS;
	P_SetOrigin(mo, FixedWrapAdd(mo->x, dx), FixedWrapAdd(mo->y, dy), FixedWrapAdd(mo->z, dz));
	if (!mo->player)
		return;
	ForEachViewOf(mo->player, [&](int32_t view) {
		camera_t &cam = camera[view];
		// Only chase cameras have a position of their own to carry along with the player.
		if (!cam.chase)
			return;
		// Shifted by the same amounts as the player, so the view keeps its place relative to the
		// object. The subsector depends on x and y and must be looked up after them.
		cam.x = FixedWrapAdd(cam.x, dx);
		cam.y = FixedWrapAdd(cam.y, dy);
		cam.z = FixedWrapAdd(cam.z, dz);
		cam.subsector = R_PointInSubsector(cam.x, cam.y);
		levelinterp_hooks.relative_teleport_view(static_cast<uint8_t>(view), dx, dy, dz, 0);
	});
}

} // namespace

bool P_SpecialTeleport(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo)
		return false;
	// A relative move takes its offsets from args[2] to args[4] and needs no destination object,
	// so it is handled before the search.
	if (args[1] & 8)
	{
		RelativeTeleport(mo, args);
		return true;
	}
	mobj_t *destination = P_FindObjectTypeFromTag(MT_TELEPORTMAN, P_SpecialTag(args[0]));
	if (!destination)
		return false;
	// Bit 2 keeps the object's own angle and bit 1 turns the flash and its sound off, so args[1]
	// at 3 gives a silent teleport that keeps the facing.
	const binangle_t angle = (args[1] & 2) ? mo->angle : destination->angle;
	const bool flash = !(args[1] & 1);
	P_Teleport(mo, destination->x, destination->y, destination->z, angle, flash, (args[1] & 4) != 0);
	if (flash)
		S_StartSound(destination, sfx_mixup);
	return true;
}

// A state number outside the table (negative ones too) fails.
bool P_SpecialSetStateByTID(activator_t *activator, int32_t *args, char **stringargs)
{
	const int32_t state = Number(Text(stringargs, 0));
	if (!IsStateNumber(state))
		return false;
	mobj_t *mo = ActivatorMobj(activator);
	const mtag_t tid = P_SpecialTag(args[1]);
	// Gathered first: a state that removes its object also unlinks its ID,
	// which would end a walk along the ID chain.
	std::vector<mobj_t *> targets;
	for (mobj_t *target = P_FindMobjFromTID(tid, nullptr, mo); target; target = P_FindMobjFromTID(tid, target, mo))
		if (!target->player)
			targets.push_back(target);
	// Tested again for each target, as the state of an earlier one may have removed a later one.
	for (mobj_t *target : targets)
		if (!P_MobjWasRemoved(target))
			P_SetMobjState(target, state);
	return true;
}

bool P_SpecialStopObject(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo)
		return false;
	const sector_t *sector = SectorOf(mo);
	if (args[0] && sector)
	{
		// The object is unlinked before its coordinates change and linked again afterwards,
		// because the sector and block lists are kept by position.
		P_UnsetThingPosition(mo);
		mo->x = sector->soundorg.x;
		mo->y = sector->soundorg.y;
		mo->z = mo->floorz;
		P_SetThingPosition(mo);
	}
	// One raw unit, not 0: the object still counts as moving.
	mo->momx = mo->momy = mo->momz = 1;
	if (player_t *player = mo->player)
	{
		// Clears the momentum carried over from conveyors and sets the player's own to the same
		// tiny amount as the object's.
		player->cmomx = player->cmomy = 0;
		player->rmomx = player->rmomy = 1;
		P_ResetPlayer(player);
		P_SetPlayerMobjState(mo, S_ZUDA_STILL);
	}
	return true;
}

bool P_SpecialFlipGravity(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo || !P_MobjCanChangeFlip(mo))
		return false;
	// 0 flips the object and any other value puts it back, the reverse of what a simple on switch
	// would do.
	if (args[0] == 0)
		mo->flags2 |= MF2_OBJECTFLIP;
	else
		mo->flags2 &= ~MF2_OBJECTFLIP;
	return true;
}

// args[0] is a percentage of the map's object scale, at least 1%.
bool P_SpecialScale(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo)
		return false;
	// 50 gives half of the map's object scale. Zero and negative percentages are raised to the 1%
	// minimum on the next line.
	const fixed16_t scale = FixedMul((args[0] << FRACBITS) / 100, mapobjectscale);
	mo->destscale = std::max(scale, mapobjectscale / 100);
	return true;
}

namespace
{

// The state an object of 442 goes to: the given one, or its next state.
int32_t NextOrGivenState(const mobj_t *mo, bool next, int32_t given)
{
	if (!next)
		return given;
	// An object without a state gives -1, which fails the range check in the caller and so is left
	// alone.
	return mo->state ? mo->state->nextstate : -1;
}

} // namespace

// A type or state outside the tables (negative ones too) does nothing.
bool P_SpecialSetStateByType(int32_t *args, char **stringargs)
{
	const int32_t type = Number(Text(stringargs, 0));
	if (!IsObjectType(type))
		return true;
	const bool next = args[3] != 0;
	// In next mode 0 just stands in to pass the range check, because each object's real state is
	// chosen during the walk.
	const int32_t given = next ? 0 : Number(Text(stringargs, 1));
	if (!IsStateNumber(given))
		return true;
	ForEachSectorOfTag(P_SpecialTag(args[2]), [&](sector_t &sector) {
		mobj_t *mo = sector.thinglist;
		while (mo)
		{
			// Read before the state changes, since the object may not be there to ask afterwards.
			mobj_t *following = mo->snext;
			if (mo->type == type && !P_MobjWasRemoved(mo))
			{
				const int32_t state = NextOrGivenState(mo, next, given);
				// A state that removed its object may have changed the list: walk it again.
				if (IsStateNumber(state) && !P_SetMobjState(mo, state))
				{
					mo = sector.thinglist;
					continue;
				}
			}
			mo = following;
		}
	});
	return true;
}

bool P_SpecialAngleTracking(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo)
		return false;
	mobj_t *anchor = P_FindObjectTypeFromTag(MT_ANGLEMAN, P_SpecialTag(args[0]));
	if (!anchor)
		return false;
	// Takes the size of the angle whatever its sign, capped at 360: -45 gives 45. Widening to 64
	// bits first keeps the smallest 32-bit number from overflowing when it is negated.
	const uint32_t degrees = std::min<uint32_t>(static_cast<uint32_t>(std::abs(static_cast<int64_t>(args[1]))), 360);
	mo->eflags |= MFE_TRACERANGLE;
	P_SetTarget2(&mo->tracer, anchor);
	mo->extravalue1 = static_cast<int32_t>(FixedAngle(static_cast<fixed16_t>(degrees << FRACBITS)));
	mo->extravalue2 = args[3];
	// The same distance goes into both fields, limited to what 32 bits can hold.
	mo->cusval = mo->cvmem = static_cast<int32_t>(
		std::min<int64_t>(std::abs(static_cast<int64_t>(args[2])), INT32_MAX));
	mo->lastlook = args[4] != 0;
	return true;
}

// Succeeds even when nothing was being tracked. The tracer is released and the fields that
// P_SpecialAngleTracking filled are cleared together.
bool P_SpecialStopAngleTracking(activator_t *activator)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo || !(mo->eflags & MFE_TRACERANGLE))
		return true;
	mo->eflags &= ~MFE_TRACERANGLE;
	P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
	mo->lastlook = mo->extravalue1 = mo->extravalue2 = mo->cusval = mo->cvmem = 0;
	return true;
}

// Only types of the object table spawn; others get the alert.
bool P_SpecialSpawnObject(int32_t *args, char **stringargs)
{
	const int32_t type = Number(Text(stringargs, 0));
	int32_t x = args[1], y = args[2], z = args[3];
	if (args[5])
	{
		// With args[5] set, args[1] to args[3] are one corner of a box and args[6] to args[8] the
		// opposite one, in whole map units.
		x = P_RandomRange(PR_UNDEFINED, args[1], args[6]);
		y = P_RandomRange(PR_UNDEFINED, args[2], args[7]);
		z = P_RandomRange(PR_UNDEFINED, args[3], args[8]);
	}
	mobj_t *spawned = nullptr;
	// An unknown type leaves spawned null and ends in the same alert as a failed spawn.
	if (IsObjectType(type))
		spawned = P_SpawnMobj(x << FRACBITS, y << FRACBITS, z << FRACBITS, type);
	if (P_MobjWasRemoved(spawned))
	{
		CONS_Alert(ALERT_ERROR, "Special Type %d - Spawn Object: Object did not spawn!\n", 461);
		return true;
	}
	spawned->angle = FixedAngle(args[4] << FRACBITS);
	CONS_Debug(DBG_GAMELOGIC, "Special Type %d - Spawn Object: %d spawned at (%d, %d, %d)\n", 461, type,
		spawned->x >> FRACBITS, spawned->y >> FRACBITS, spawned->z >> FRACBITS);
	return true;
}

bool P_SpecialDye(activator_t *activator, char **stringargs)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo)
		return false;
	const int32_t colour = Number(Text(stringargs, 0));
	if (colour < 0 || colour >= numskincolors)
		return false;
	// Object actions read their parameters from these two globals, so they must be set right
	// before the call.
	var1 = 0;
	var2 = colour;
	A_Dye(mo);
	return true;
}

// Works without an activating object, which is only passed on as the source of the kill. With
// args[1] at 0 the level is then ended for all players, even if no capsule was found.
bool P_SpecialOpenCapsules(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	ForEachMapThingObject(P_SpecialTag(args[0]), [mo](mobj_t *capsule) {
		if (!P_MobjWasRemoved(capsule) && capsule->type == MT_BLZTRAP)
			P_KillMobj(capsule, nullptr, mo, DMG_NORMAL);
	});
	if (args[1] == 0)
		P_DoAllPlayersExit(0, false);
	return true;
}

bool P_SpecialWaypoints(int32_t *args)
{
	if (!waypointcap)
		return false;
	// The waypoint object stores its on and off switch as 1 or 0, so any other non-zero argument
	// is reduced to 1.
	const int32_t enabled = args[1] != 0 ? 1 : 0;
	ForEachSectorOfTag(P_SpecialTag(args[0]), [enabled](sector_t &sector) {
		for (mobj_t *mo = sector.thinglist; mo; mo = mo->snext)
			if (mo->type == MT_WAYPOINT)
				mo->extravalue1 = enabled;
	});
	return true;
}

// ------------------------------------------------------------------ players

namespace
{

// The first player in slot order in the game, not spectating, with a live
// object, at that race position.
mobj_t *PlayerAtPosition(int32_t position)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		if (playeringame[i] && !player.spectator && !P_MobjWasRemoved(player.mo) && player.position == position)
			return player.mo;
	}
	return nullptr;
}

// 0 is no target, -1 to -3 are the players in first to third position, -4 is this machine's
// console player, and other numbers are object IDs.
mobj_t *ViewTarget(int32_t choice, mobj_t *activatormo)
{
	switch (choice)
	{
	case 0: return nullptr;
	case -1:
	case -2:
	case -3: return PlayerAtPosition(-choice);
	case -4: return playeringame[consoleplayer] ? players[consoleplayer].mo : nullptr;
	default: return P_FindMobjFromTID(P_SpecialTag(choice), nullptr, activatormo);
	}
}

void AimAt(mobj_t *viewpoint, const mobj_t *target)
{
	viewpoint->angle = R_PointToAngle2(viewpoint->x, viewpoint->y, target->x, target->y);
	const fixed16_t distance = R_PointToDist2(viewpoint->x, viewpoint->y, target->x, target->y);
	// Pitch is found in a side view, with distance as x and height as y: a target 100 units away
	// whose middle is 100 units higher gives 45 degrees up.
	viewpoint->pitch = R_PointToAngle2(0, viewpoint->z, distance, FixedWrapAdd(target->z, target->height / 2));
}

// The viewpoint follows tube-waypoint sequence args[3] - 1 (1 to 256), at a
// speed from args[4]; otherwise it follows nothing.
void FollowSequence(mobj_t *viewpoint, const int32_t *args)
{
	// Map sequences count from 1 and the waypoint table from 0.
	mobj_t *first = args[3] >= 1 && args[3] <= NUMTUBEWAYPOINTSEQUENCES ? P_GetFirstTubeWaypoint(args[3] - 1) : nullptr;
	P_SetTarget2(&viewpoint->tracer, first);
	if (!first)
		return;
	// Stores the pose of the first waypoint as the place to start moving from.
	viewpoint->movecount = 0;
	viewpoint->movedir = static_cast<int32_t>(first->angle);
	viewpoint->lastlook = static_cast<int32_t>(first->pitch);
	viewpoint->extravalue1 = first->x;
	viewpoint->extravalue2 = first->y;
	viewpoint->cusval = first->z;
	// Larger values of args[4] give a smaller step: 35 gives 1872, the same as the default used
	// below 1, and 70 gives 936.
	viewpoint->movefactor = args[4] < 1 ? 1872 : FRACUNIT / args[4];
}

} // namespace

bool P_SpecialAltView(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	const bool inlevel = gamestate == GS_LEVEL;
	player_t *player = mo ? mo->player : nullptr;
	// In a level the view belongs to a player and needs one. Outside a level the title map camera
	// is used instead, so an activator is optional.
	if (inlevel && !player)
		return false;
	mobj_t *viewpoint = P_FindObjectTypeFromTag(MT_ALTVIEWMAN, P_SpecialTag(args[0]));
	if (!viewpoint)
		return false;
	if (inlevel)
	{
		P_SetTarget2(&player->awayviewmobj, viewpoint);
		player->awayviewtics = args[1];
		// Views are numbered from 1 for this hook, as 0 is used for the title map camera below.
		ForEachViewOf(player, [](int32_t view) { levelinterp_hooks.reset_view(static_cast<uint8_t>(view + 1)); });
	}
	else
	{
		P_SetTarget2(&titlemapcam.mobj, viewpoint);
		titlemapcam.tics = -1;
		levelinterp_hooks.reset_view(0);
	}
	mobj_t *target = ViewTarget(args[2], mo);
	// A removed target is stored as none, and this also drops a target left from earlier use of
	// the viewpoint.
	P_SetTarget2(&viewpoint->target, P_MobjWasRemoved(target) ? nullptr : target);
	if (viewpoint->target)
		AimAt(viewpoint, viewpoint->target);
	FollowSequence(viewpoint, args);
	return true;
}

bool P_SpecialAddScore(activator_t *activator, int32_t *args)
{
	if (player_t *player = ActivatorPlayer(activator))
		P_AddPlayerScore(player, static_cast<uint32_t>(args[0]));
	return true;
}

// Any non-zero args[0] unlocks: it is not a lock of that many tics.
bool P_SpecialControlLock(activator_t *activator, int32_t *args)
{
	player_t *player = ActivatorPlayer(activator);
	if (!player)
		return false;
	player->nocontrol = args[0] == 0 ? 65535 : 0;
	return true;
}

bool P_SpecialUnlockTrigger(activator_t *activator, int32_t *args)
{
	if (args[0] < 0 || args[0] > 31)
	{
		CONS_Debug(DBG_GAMELOGIC, "Unlockable trigger: bad trigger ID %d\n", args[0]);
		return true;
	}
	player_t *player = ActivatorPlayer(activator);
	if (!player)
		return false;
	// The range check above keeps the shift within the 32 bits of triggers.
	const uint32_t bit = 1u << args[0];
	// Conditions are rechecked only when the bit is new, so standing on a trigger does not ask
	// again each time.
	if (!(player->roundconditions.triggers & bit))
	{
		player->roundconditions.triggers |= bit;
		player->roundconditions.recheck = true;
	}
	return true;
}

bool P_SpecialRings(activator_t *activator, int32_t *args)
{
	if (gametyperules & GTR_SPHERES)
		return false;
	mobj_t *mo = ActivatorMobj(activator);
	player_t *player = mo ? mo->player : nullptr;
	// Only the low 16 bits count, as a signed number, so 65535 means -1.
	const int32_t amount = static_cast<int16_t>(args[0]);
	if (!player || amount == 0)
		return false;
	// An interval of 35 lets the special act on tics divisible by 35; 0 or less means no limit.
	if (args[1] >= 1 && leveltime % static_cast<uint32_t>(args[1]) != 0)
		return false;
	if (amount < 0)
	{
		const int32_t floor = args[2] ? -20 : 0;
		if (player->rings <= floor)
			return false;
		// Takes no more than what lies above the limit. From 5 rings, -10 ends at 0, or at -5 when
		// args[2] allows debt down to -20.
		player->rings = static_cast<int8_t>(player->rings - std::min(player->rings - floor, -amount));
		S_StartSound(mo, sfx_antiri);
		return true;
	}
	// The ring lock stops gains only; losses were handled above.
	if (player->pflags & PF_RINGLOCK)
		return false;
	K_AwardPlayerRings(player, amount, args[2] != 0);
	return true;
}

bool P_SpecialFallLine(activator_t *activator, int32_t *args)
{
	mobj_t *mo = ActivatorMobj(activator);
	if (!mo || !mo->player)
		return false;
	// Players already respawning are spared, and bit 1 of args[0] makes the line harmless from
	// side 1.
	if (mo->player->respawn.state != 0 || ((args[0] & 1) && activator->side == 1))
		return true;
	P_DamageMobj(mo, nullptr, nullptr, 1, DMG_DEATHPIT);
	return true;
}

bool P_SpecialDismount(activator_t *activator)
{
	mobj_t *mo = ActivatorMobj(activator);
	player_t *player = mo ? mo->player : nullptr;
	if (!player)
		return true;
	// Both kinds of ride are tested one after the other, so a player held by both leaves both.
	if (player->rideroid && !P_MobjWasRemoved(mo->tracer) && mo->tracer->type == MT_RIDEROID)
		Obj_getPlayerOffRideroid(mo->tracer);
	if (player->dlzrocket)
		Obj_DLZRocketDismount(player);
	return true;
}

// ------------------------------------------------------------------ level state and sound

bool P_SpecialPlaySound(activator_t *activator, int32_t *args, char **stringargs)
{
	// Without an activator the sound can still play from tagged sectors or with no origin.
	P_PlaySFX(Number(Text(stringargs, 0)), ActivatorMobj(activator), activator ? activator->sector : nullptr,
		P_SpecialTag(args[3]), args[1], args[2]);
	return true;
}

namespace
{
// Whether a change for this machine only applies: the activator is one of its players.
bool ForThisMachine(const activator_t *activator)
{
	const player_t *player = ActivatorPlayer(activator);
	return player && P_IsPartyPlayer(player);
}
} // namespace

bool P_SpecialSky(activator_t *activator, int32_t *args, char **stringargs)
{
	if (args[1] != 0)
		P_SetupLevelSky(Text(stringargs, 0), true);
	else if (ForThisMachine(activator))
		P_SetupLevelSky(Text(stringargs, 0), false);
	return true;
}

// The level's weather takes only a weather that exists (0 otherwise), as the
// shown one does: the weather effects index their table with it.
bool P_SpecialWeather(activator_t *activator, int32_t *args)
{
	if (args[1] != 0)
	{
		globalweather = static_cast<uint8_t>(IsWeatherNumber(args[0]) ? args[0] : 0);
		P_SwitchWeather(args[0]);
	}
	else if (ForThisMachine(activator))
		P_SwitchWeather(args[0]);
	return true;
}

bool P_SpecialQuake(int32_t *args)
{
	// Intensity and radius are scaled with the map; values of 0 or less fall back to 8 and 512
	// scaled units.
	fixed16_t intensity = args[1] * mapobjectscale;
	if (intensity <= 0)
		intensity = 8 * mapobjectscale;
	fixed16_t radius = args[2] * mapobjectscale;
	if (radius <= 0)
		radius = 512 * mapobjectscale;
	P_StartQuake(args[0], intensity, radius, nullptr);
	return true;
}

// Skybox IDs outside 0-15 (negative ones too) mean none.
bool P_SpecialSkybox(activator_t *activator, int32_t *args)
{
	mobj_t *viewpoint = args[0] >= 0 && args[0] < NUMSKYBOXPOINTS ? skyboxviewpnts[args[0]] : nullptr;
	mobj_t *centre = args[1] >= 0 && args[1] < NUMSKYBOXPOINTS ? skyboxcenterpnts[args[1]] : nullptr;
	// args[3] applies the change to all players in the game who are not exiting, otherwise to the
	// activator alone. Without either, just the debug line is written.
	if (args[3] != 0)
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (playeringame[i] && !players[i].exiting)
				P_SwitchSkybox(args[2], &players[i], viewpoint, centre);
	}
	else if (player_t *player = ActivatorPlayer(activator))
		P_SwitchSkybox(args[2], player, viewpoint, centre);
	CONS_Debug(DBG_GAMELOGIC,
		"Special type 448 Executor: viewid = %d, centerid = %d, viewpoint? = %s, centerpoint? = %s\n", args[0], args[1],
		args[2] == 1 ? "no" : "yes", args[2] == 0 ? "no" : "yes");
	return true;
}

bool P_SpecialBossEnable(int32_t *args)
{
	const int32_t id = args[0];
	if (id < 0 || id > 15)
	{
		CONS_Alert(ALERT_WARNING,
			"Boss enable special has an invalid boss ID (%d).\nConsider changing it or removing it entirely.\n", id);
		return true;
	}
	// Each boss has one bit, so ID 3 uses 0x0008. A non-zero args[1] sets it, which disables the
	// boss, and 0 clears it.
	if (args[1] != 0)
	{
		bossdisabled |= static_cast<uint16_t>(1u << id);
		CONS_Debug(DBG_GAMELOGIC, "Special type 449 Executor: bossid disabled = %d", id);
	}
	else
	{
		bossdisabled &= static_cast<uint16_t>(~(1u << id));
		CONS_Debug(DBG_GAMELOGIC, "Special type 449 Executor: bossid enabled = %d", id);
	}
	return true;
}

bool P_SpecialRunTriggers(activator_t *activator, int32_t *args, bool random)
{
	int32_t tag = args[0];
	// Sorted first, so 10 and 5 give the same range as 5 and 10.
	if (random)
		tag = P_RandomRange(1, std::min(args[0], args[1]), std::max(args[0], args[1]));
	P_LinedefExecute(P_SpecialTag(tag), ActivatorMobj(activator), nullptr);
	return true;
}

bool P_SpecialStopClock()
{
	stoppedclock = true;
	CONS_Debug(DBG_GAMELOGIC, "Clock stopped!\n");
	if (modeattacking)
		P_DoAllPlayersExit(0, false);
	return true;
}

bool P_SpecialStageResult(int32_t *args)
{
	// 0 marks the stage as failed, and anything else clears an earlier failure.
	stagefailed = args[0] == 0;
	CONS_Debug(DBG_GAMELOGIC, "%s",
		stagefailed ? "Stage will end in failure...\n" : "Stage can be completed successfully!\n");
	return true;
}

// ------------------------------------------------------------------ scripts

bool P_SpecialLuaHook(activator_t *activator, int32_t *args, char **stringargs)
{
	if (!Text(stringargs, 0))
	{
		CONS_Alert(ALERT_WARNING,
			"Special 443 is missing the hook name of the Lua function to call! (This should "
			"be given in stringarg0)\n");
		return true;
	}
	// Reached only with a hook name; a missing one gives a warning but still returns true.
	LUA_HookSpecialExecute(activator, args, stringargs);
	return true;
}

bool P_SpecialRunScript(activator_t *activator, int16_t special, int32_t *args, char **stringargs)
{
	const char *name = Text(stringargs, 0);
	if (!name)
	{
		CONS_Debug(DBG_GAMELOGIC, "Special type %d: No script name given\n", special);
		return false;
	}
	// Text 0 is the script's name, so the script itself receives text 1 as its single string.
	const char *texts[1] = {Text(stringargs, 1)};
	switch (special)
	{
	// args[0] is not handed to the script; its numbers begin at args[1], which is why one fewer is
	// passed.
	case 475: ACS_Execute(name, &args[1], NUM_SCRIPT_ARGS - 1, texts, 1, activator); break;
	case 476: ACS_ExecuteAlways(name, &args[1], NUM_SCRIPT_ARGS - 1, texts, 1, activator); break;
	case 477: ACS_Suspend(name); break;
	// Special numbers other than 475 to 477 end the script, so callers must pass only script
	// specials.
	default: ACS_Terminate(name); break;
	}
	return true;
}
