// Vertical movement of objects: the four movers.
#include <algorithm>
#include <cstdlib>

#include "math/m_random.h"
#include "math/m_vector.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "state/d_netstate.h"
#include "world/p_floor.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// The fixed amount TiltToward0 takes off a tilted angle in one call; the cut-off used there is one
// above it, so a step can't overshoot zero.
constexpr binangle_t kRespawnTiltStep = 0x016C16C1;

// Floor and ceiling here follow the object's own gravity: a flipped object's floor is ceilingz.
// Contact counts at equality, and floorz and ceilingz must be current, which is why the movers
// call CommonOpening first.
bool TouchingFloor(const mobj_t *mo)
{
	if (mo->eflags & MFE_VERTICALFLIP)
		return mo->z + mo->height >= mo->ceilingz;
	return mo->z <= mo->floorz;
}
bool TouchingCeiling(const mobj_t *mo)
{
	if (mo->eflags & MFE_VERTICALFLIP)
		return mo->z <= mo->floorz;
	return mo->z + mo->height >= mo->ceilingz;
}
// Snaps z exactly onto the plane. For a flipped object the top is what touches, so z becomes
// ceilingz minus height.
void PlaceOnFloor(mobj_t *mo)
{
	mo->z = (mo->eflags & MFE_VERTICALFLIP) ? mo->ceilingz - mo->height : mo->floorz;
}
void PlaceOnCeiling(mobj_t *mo)
{
	mo->z = (mo->eflags & MFE_VERTICALFLIP) ? mo->floorz : mo->ceilingz - mo->height;
}
// The plane under the object in its gravity's terms is the sky.
bool OverSkyFloor(const mobj_t *mo)
{
	const sector_t *sector = mo->subsector->sector;
	// The height comparison makes sure the object rests on the sector's own plane. Above a sky
	// floor at 0 but on a 3D floor at 64, floorz is 64, so the answer is false and a missile
	// explodes instead of vanishing.
	if (mo->eflags & MFE_VERTICALFLIP)
		return sector->ceilingpic == skyflatnum && sector->ceilingheight == mo->ceilingz;
	return sector->floorpic == skyflatnum && sector->floorheight == mo->floorz;
}
bool UnderSkyCeiling(const mobj_t *mo)
{
	const sector_t *sector = mo->subsector->sector;
	if (mo->eflags & MFE_VERTICALFLIP)
		return sector->floorpic == skyflatnum && sector->floorheight == mo->floorz;
	return sector->ceilingpic == skyflatnum && sector->ceilingheight == mo->ceilingz;
}

// An object with no vertical speed gets a double pull on its first tic. With a pull of -0.5, momz
// goes 0, -1, -1.5. Clearing MFE_JUSTHITFLOOR here limits that flag to objects that are not in
// free fall.
void AddGravity(mobj_t *mo)
{
	mo->eflags &= ~MFE_JUSTHITFLOOR;
	const fixed16_t pull = P_GetMobjGravity(mo);
	mo->momz += mo->momz == 0 ? 2 * pull : pull;
}

// The opening every vertical mover shares: 3D floors and polyobjects narrow
// the gap, a player's view steps with a push, carried momentum applies, z moves.
void CommonOpening(mobj_t *mo, uint8_t motype)
{
	sector_t *sector = mo->subsector->sector;
	if (sector->ffloors)
		P_AdjustMobjFloorZ_FFloors(mo, sector, motype);
	P_AdjustMobjFloorZ_PolyObjs(mo, mo->subsector);

	// An object pushed out of the floor jumps up at once, so the view is lowered by the same push
	// and then eased back by an eighth of the gap. With height 48 and viewheight 41, a push of 8
	// gives viewheight 33 and a delta of (41 - 33) / 8 = 1.
	if (player_t *player = mo->player; player && !(mo->flags & MF_NOCLIPHEIGHT))
	{
		const bool flipped = mo->eflags & MFE_VERTICALFLIP;
		const fixed16_t push = flipped ? (mo->z + mo->height > mo->ceilingz ? mo->z + mo->height - mo->ceilingz : 0)
									   : (mo->z < mo->floorz ? mo->floorz - mo->z : 0);
		if (push)
		{
			player->viewheight -= push;
			player->viewheightdelta = ((mo->height * 41 / 48) - player->viewheight) >> 3;
		}
	}
	// Momentum carried over from a moving surface is added once, on the first tic off the ground;
	// clearing both the value and the flag stops it from being added again.
	if ((mo->eflags & MFE_APPLYPMOMZ) && !P_IsObjectOnGround(mo))
	{
		mo->momz += mo->pmomz;
		mo->pmomz = 0;
		mo->eflags &= ~MFE_APPLYPMOMZ;
	}
	// z moves before anything is clamped, so it may now lie beyond a plane. The callers put it
	// back with PlaceOnFloor and PlaceOnCeiling or their own clamps.
	mo->z += mo->momz;
}

// Returns false so that a mover can hand the result straight on as "the object is gone". The
// object must not be touched after this.
bool RemoveMobj(mobj_t *mo)
{
	P_RemoveMobj(mo);
	return false;
}

// The type cases before landing: removals in death pits and on touching.
// 0 goes on, 1 stops with true, 2 stops with false.
int TypeCasesBeforeLanding(mobj_t *mo)
{
	// Either plane counts here, whichever way gravity points, unlike TouchingFloor.
	const bool touching = mo->z <= mo->floorz || mo->z + mo->height >= mo->ceilingz;
	switch (mo->type)
	{
	case MT_RING:
	case MT_FLINGRING:
	case MT_BLUESPHERE:
		if (P_CheckDeathPitCollide(mo))
			return RemoveMobj(mo), 2;
		// A ring without any momentum ends its tic here, before gravity is applied, so a placed
		// ring keeps hovering. A ring with some momentum goes on and falls.
		return (!mo->momx && !mo->momy && !mo->momz) ? 1 : 0;
	case MT_EMERALD:
	case MT_BIGTUMBLEWEED:
	case MT_LITTLETUMBLEWEED:
	case MT_FALLINGROCK:
		if (!(mo->flags & MF_NOCLIPHEIGHT) && P_CheckDeathPitCollide(mo))
			return RemoveMobj(mo), 2;
		if (touching)
			mo->momx = mo->momy = 0;
		return 0;
	case MT_SPIKE:
	case MT_WALLSPIKE:
		if (mo->health == 0 && touching)
			return RemoveMobj(mo), 2;
		return 0;
	case MT_FLAMEJET:
	// With MF_SLIDEME set, the flame skips gravity, landing and the ceiling altogether, yet
	// P_ZMovement still reports true.
	case MT_VERTICALFLAMEJET: return (mo->flags & MF_SLIDEME) ? 1 : 0;
	default: break;
	}
	if ((mo->type == MT_SPINFIRE || P_CanDeleteZudaItem(mo->type)) && P_CheckDeathPitCollide(mo))
		return RemoveMobj(mo), 2;
	return 0;
}

// Multiplies by 0.85 in fixed point: FixedDiv turns the plain integers 17 and 20 into a
// fixed-point ratio.
fixed16_t Scaled17of20(fixed16_t v)
{
	return FixedMul(v, FixedDiv(17, 20));
}

// The landing rebounds of the rolling and falling scenery; mz, mx, my are the copies.
void TumbleLanding(mobj_t *mo, fixed16_t *mx, fixed16_t *my, fixed16_t *mz)
{
	const int32_t flip = P_MobjFlip(mo);
	// t keeps the sign of the fall. Landing at -10 gives t = -8.5, so a tumbleweed rebounds at
	// 8.5, while the cannonball and the rock halve that to 4.25.
	const fixed16_t t = Scaled17of20(*mz);
	*mz = -t;
	switch (mo->type)
	{
	case MT_BIGTUMBLEWEED:
	case MT_LITTLETUMBLEWEED:
		// Only a tumbleweed that has nearly stopped on all three axes gets here. With MF2_AMBUSH
		// it is thrown up again in a random diagonal direction; otherwise it settles, but only on
		// flat or barely sloped ground, so on a steeper slope it keeps rolling.
		if (std::abs(*mx) < mo->scale && std::abs(*my) < mo->scale && std::abs(*mz) < 3 * mo->scale)
		{
			if (mo->flags2 & MF2_AMBUSH)
			{
				*mz += flip * 6 * mo->scale;
				*mx = P_RandomFixed(3) < FRACUNIT / 2 ? 6 * mo->scale : -6 * mo->scale;
				*my = P_RandomFixed(3) < FRACUNIT / 2 ? 6 * mo->scale : -6 * mo->scale;
			}
			else if (!mo->standingslope || std::abs(mo->standingslope->zdelta) <= 256)
			{
				*mx = *my = *mz = 0;
				P_SetMobjState(mo, mo->info->spawnstate);
			}
		}
		mo->friction = 0xFF00;
		break;
	case MT_CANNONBALLDECOR:
		*mz = -(t / 2);
		// Rebounds under 3 scale units are cut to zero, which ends the bouncing. A landing at 7
		// units would rebound at 2.975 and so stops.
		if (std::abs(*mz) < 3 * mo->scale)
			*mz = 0;
		break;
	case MT_FALLINGROCK:
		// The sound needs a rebound above 2 scale units before halving. The random offset picks
		// one of reactiontime consecutive sounds, and the max keeps the range at least 1.
		if (flip * -t > 2 * mo->scale)
			P_StartMobjSound(mo, mo->info->activesound + P_RandomKey(3, std::max(1, mo->info->reactiontime)));
		*mz = (-t) / 2;
		// A rock that has slowed down gets a 35-tic fuse. The !mo->fuse test keeps later bounces
		// from restarting the countdown.
		if (!mo->fuse && std::abs(*mx) < 2 * mo->scale && std::abs(*my) < 2 * mo->scale &&
			std::abs(*mz) < 6 * mo->scale)
			mo->fuse = 35;
		break;
	default: break;
	}
}

// What landing does to the copied momenta, by type. False when the object went.
bool LandByType(mobj_t *mo, fixed16_t *mx, fixed16_t *my, fixed16_t *mz)
{
	const int32_t flip = P_MobjFlip(mo);
	switch (mo->type)
	{
	case MT_PLAYER:
		*mz = -*mz;
		// With both clip flags set, the rebounding object passes through planes from now on, so
		// Land and the ceiling bump are skipped for it on later tics.
		mo->flags |= MF_NOCLIP | MF_NOCLIPHEIGHT;
		break;
	case MT_DEBTSPIKE:
		*mx = *my = 0;
		*mz = *mz / -2;
		break;
	case MT_SPINFIRE: break;
	case MT_DRIFTCLIP:
		*mz = -(*mz / 2);
		// The rebound is half the landing speed: a fall at -4 scale units gives 2, above the limit
		// of 4/3, so it sparks and sounds. A fall at -2 gives 1 and only toggles visibility.
		if (*mz > 4 * mo->scale / 3)
		{
			if (move_hooks.drift_clip_spark)
				move_hooks.drift_clip_spark(mo);
			P_StartMobjSound(mo, 139);
		}
		else
			mo->renderflags ^= 0xF00000; // the four per-view hide bits: it blinks
		break;
	case MT_ITEM_DEBRIS:
		*mz = Obj_ItemDebrisBounce(mo, *mz);
		if (!*mz)
			return false;
		break;
	case MT_SUPER_PIPPIT:
		*mz = -*mz;
		Obj_SuperPippitLanding(mo);
		break;
	default:
		if ((mo->flags & MF_MISSILE) && !(mo->flags & MF_NOCLIP))
		{
			// Missiles without MF_GRENADEBOUNCE end here: silently removed over sky, exploded
			// elsewhere. The object may be gone afterwards, so false is returned without looking
			// at it again.
			if (!(mo->flags & MF_GRENADEBOUNCE))
			{
				if (OverSkyFloor(mo))
					P_RemoveMobj(mo);
				else
					P_ExplodeMissile(mo);
				return false;
			}
			if (flip * *mz < 0)
			{
				// Below one scale unit of falling speed the grenade stops dead on all axes,
				// otherwise tiny bounces would go on. A fall at -8 rebounds at 4.
				if (std::abs(*mz) < mo->scale)
					*mx = *my = *mz = 0;
				else
					*mz = *mz / -2;
				P_StartMobjSound(mo, mo->info->activesound);
			}
		}
		break;
	}
	// The per-type calls above can remove the object, so this check must come before its flags are
	// read again.
	if (P_MobjWasRemoved(mo))
		return false;
	if (flip * *mz >= 0)
		return true;

	mo->eflags |= MFE_JUSTHITFLOOR;
	if (move_hooks.spawn_splash)
		move_hooks.spawn_splash(mo, std::abs(*mz));
	// These objects rebound at full speed, and the second switch never sees them.
	if (mo->flags2 & MF2_SKULLFLY)
	{
		*mz = -*mz;
		return true;
	}
	switch (mo->type)
	{
	case MT_ZUDA_LEFTOVER: *mz = 0; break;
	case MT_ZUDA_TIRE: *mz = -*mz; break;
	// With no fuse running the particle loses half its speed on each bounce; while one is running
	// it keeps all of it.
	case MT_ZUDA_PARTICLE:
		*mz = mo->fuse == 0 ? -(*mz / 2) : -*mz;
		Obj_DestroyedZudaParticleLanding(mo);
		break;
	case MT_CANNONBALLDECOR:
	case MT_BIGTUMBLEWEED:
	case MT_LITTLETUMBLEWEED:
	case MT_FALLINGROCK: TumbleLanding(mo, mx, my, mz); break;
	default: *mz = 0; break;
	}
	return !P_MobjWasRemoved(mo);
}

// Landing of P_ZMovement: 0 goes on to the ceiling, 1 ends with true, 2 ends with false.
int Land(mobj_t *mo)
{
	PlaceOnFloor(mo);
	// An object already attached to a slope only has its vertical speed cancelled, and its tic
	// ends without the ceiling or sector checks. Missiles are let through so that they still
	// explode or bounce.
	if (mo->standingslope && !(mo->flags & MF_MISSILE))
	{
		mo->momz = 0;
		return 1;
	}
	// Refreshes g_tm for this position; the floor picture and the slope used below are read from
	// it. The call can remove the object.
	P_CheckPosition(mo, mo->x, mo->y, nullptr);
	if (P_MobjWasRemoved(mo))
		return 2;
	// Landing is worked out on a copy. On a slope the copy is first turned into the slope's own
	// frame, so "vertical" means into the surface, then LandByType changes it and
	// P_QuantizeMomentumToSlope turns it back. Without that pair, a rebound would ignore the tilt
	// of the ground.
	vector3_t mom = {mo->momx, mo->momy, mo->momz};
	if (contact_hooks.update_terrain)
		contact_hooks.update_terrain(mo, g_tm.floorpic);
	if (g_tm.floorslope && mo->type != MT_STEAM)
	{
		mo->standingslope = g_tm.floorslope;
		P_SetPitchRollFromSlope(mo, mo->standingslope);
		P_ReverseQuantizeMomentumToSlope(&mom, mo->standingslope);
	}
	if (!LandByType(mo, &mom.x, &mom.y, &mom.z))
		return 2;
	if (mo->standingslope)
		P_QuantizeMomentumToSlope(&mom, mo->standingslope);
	mo->momx = mom.x;
	mo->momy = mom.y;
	mo->momz = mom.z;
	return mo->type == MT_STEAM ? 1 : 0;
}

// Bumping the ceiling (the floor when flipped). False when the object went.
bool BumpCeiling(mobj_t *mo)
{
	PlaceOnCeiling(mo);
	const int32_t flip = P_MobjFlip(mo);
	if ((mo->flags & MF_MISSILE) && !(mo->flags & MF_NOCLIP) && mo->type != MT_SPINFIRE)
	{
		// Mirrors the floor rule: a plain missile vanishes against sky and explodes against
		// anything else. A bouncing one reverses without losing speed.
		if (!(mo->flags & MF_GRENADEBOUNCE))
		{
			if (UnderSkyCeiling(mo))
				P_RemoveMobj(mo);
			else
				P_ExplodeMissile(mo);
			return false;
		}
		if (flip * mo->momz >= 0)
		{
			mo->momz = -mo->momz;
			P_StartMobjSound(mo, mo->info->activesound);
		}
	}
	if (flip * mo->momz > 0)
	{
		mo->momz = -mo->momz;
		mo->flags2 |= MF2_SKULLFLY;
	}
	return true;
}

// Moves z directly by 4 scale units per tic, without touching momz. It acts only when the target
// is steep enough above or below: a target 100 units higher is followed once it is nearer than 300
// units horizontally. The 64-bit arithmetic keeps 3 * d from overflowing.
void FloatTowardTarget(mobj_t *mo)
{
	const mobj_t *target = mo->target;
	if (!(mo->flags & MF_FLOAT) || P_MobjWasRemoved(target) || target->health <= 0 || mo->health <= 0 ||
		(mo->flags2 & (MF2_SKULLFLY | MF2_INFLOAT)))
		return;
	const int64_t d = static_cast<int64_t>(target->z) + mo->height / 2 - mo->z;
	const int64_t dist = FixedHypot(mo->x - target->x, mo->y - target->y);
	if (d < 0 && dist < -3 * d)
		mo->z -= 4 * mo->scale;
	else if (d > 0 && dist < 3 * d)
		mo->z += 4 * mo->scale;
}

// Leaving the ground turns the slope into a launch. An object that ignores heights just lets go of
// the slope, with no launch.
void LaunchOffSlope(mobj_t *mo)
{
	if (!mo->standingslope)
		return;
	if (mo->flags & MF_NOCLIPHEIGHT)
		mo->standingslope = nullptr;
	else if (!P_IsObjectOnGround(mo))
		P_SlopeLaunch(mo);
}

} // namespace

// Lists the item types that are deleted when they touch a death pit; TypeCasesBeforeLanding asks
// this for types without a case of their own.
bool P_CanDeleteZudaItem(mobjtype_t type)
{
	switch (type)
	{
	case MT_BOLZANITEM:
	case MT_BANANA:
	case MT_ZEDEROVO:
	case MT_RIDU:
	case MT_SSMINE_SHIELD:
	case MT_LANDMINE:
	case MT_DROPTARGET:
	case MT_RUVAZED:
	case MT_BUBBLESHIELDTRAP:
	case MT_SINK:
	case MT_DERURIZE:
	case MT_DUELBOMB:
	case MT_POGOSPRING: return true;
	default: return false;
	}
}

// Returns false when the object is gone or its tic must stop, so callers must not go on with it.
// The order matters: opening, slope launch, type cases, then either gravity or landing, and the
// ceiling last.
bool P_ZMovement(mobj_t *mo)
{
	CommonOpening(mo, 0);
	sector_t *sector = mo->subsector->sector;
	const bool wasonground = P_IsObjectOnGround(mo);
	LaunchOffSlope(mo);

	// Both helpers use the same code: 1 ends the tic with true, 2 with false, 0 carries on.
	if (const int stop = TypeCasesBeforeLanding(mo))
		return stop == 1;
	if (!mo->player && P_CheckDeathPitCollide(mo) && mo->health && (mo->flags & MF_ENEMY) && !(mo->flags & MF_BOSS))
	{
		// Killing doesn't always remove the object, so a body that remains carries on with this
		// tic's movement.
		P_KillMobj(mo, nullptr, nullptr, 0);
		if (P_MobjWasRemoved(mo))
			return false;
	}
	// As soon as such an object starts to fall it loses its horizontal speed and drops straight
	// down.
	if (P_MobjFlip(mo) * mo->momz < 0 && (mo->flags2 & MF2_CLASSICPUSH))
		mo->momx = mo->momy = 0;
	FloatTowardTarget(mo);

	if (!TouchingFloor(mo) || (mo->flags & MF_NOCLIPHEIGHT))
	{
		mo->terrain = nullptr;
		if (!(mo->flags & MF_NOGRAVITY))
			AddGravity(mo);
	}
	else if (const int stop = Land(mo))
		return stop == 1;

	if (TouchingCeiling(mo) && !(mo->flags & MF_NOCLIPHEIGHT) && !BumpCeiling(mo))
		return false;
	// Compares against the sector and ground state noted earlier in the tic, so both must be read
	// before landing changes them.
	P_CheckSectorTransitionalEffects(mo, sector, wasonground);
	return !P_MobjWasRemoved(mo);
}

namespace
{

// Binary maps: landing on a solid polyobject's top runs its trigger.
void LandOnPolyobjects(mobj_t *mo)
{
	if (udmf || numPolyObjects <= 0)
		return;
	for (msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		for (std::size_t i = 0; i < numsubsectors; i++)
		{
			if (subsectors[i].sector != node->m_sector)
				continue;
			for (polyobj_t *po = subsectors[i].polyList; po; po = po->subsecnext)
			{
				if (!(po->flags & POF_SOLID) || !(po->flags & POF_LDEXEC) || !P_MobjInsidePolyobj(po, mo))
					continue;
				const line_t *first = po->numlines ? po->lines[0] : nullptr;
				if (first && first->backsector && first->backsector->ceilingheight == mo->z)
					P_LinedefExecute(po->triggertag, mo, nullptr);
				// The trigger may remove the object, and the node list being walked belongs to it,
				// so the walk has to stop.
				if (P_MobjWasRemoved(mo))
					return;
			}
		}
	}
}

// A player punching the blocks above (unflipped only).
void PunchBlocks(mobj_t *mo)
{
	if (!CheckForMarioBlocks || (netgame && mo->player->spectator) || (mo->eflags & MFE_VERTICALFLIP))
		return;
	for (msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		sector_t *sector = node->m_sector;
		for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			if ((rover->fofflags & (FOF_EXISTS | FOF_MARIO)) != (FOF_EXISTS | FOF_MARIO))
				continue;
			if (*rover->bottomheight != mo->ceilingz)
				continue;
			if (rover->fofflags & 0x200000)
				EV_CrumbleChain(sector, rover);
			else
				EV_MarioBlock(rover, sector, mo);
			if (P_MobjWasRemoved(mo))
				return;
		}
	}
}

binangle_t TiltToward0(binangle_t a)
{
	// Read as signed, an angle just below a full turn is a small negative one, so the tilt unwinds
	// the short way round. Starting at 0x02000000, one call gives 0x0093E93F and the next gives 0.
	const int32_t v = static_cast<int32_t>(a);
	if (FixedAbsU(v) < 0x016C16C2u)
		return 0;
	return v > 0 ? a - kRespawnTiltStep : a + kRespawnTiltStep;
}

} // namespace

void P_PlayerZMovement(mobj_t *mo)
{
	player_t *player = mo->player;
	if (!player)
		return;
	// Taken before the slope and landing code can change the tilt, because P_PlayerHitFloor needs
	// the angles the player arrived with.
	const binangle_t oldpitch = mo->pitch, oldroll = mo->roll;
	sector_t *sector = mo->subsector->sector;
	const bool wasonground = P_IsObjectOnGround(mo);
	CommonOpening(mo, 0);
	// A player who isn't live still moves by momz in CommonOpening, but gets no gravity, landing
	// or ceiling handling here.
	if (player->playerstate != PST_LIVE)
		return;
	LaunchOffSlope(mo);
	const int32_t flip = P_MobjFlip(mo);

	const bool onground = P_IsObjectOnGround(mo);
	if (!onground || (mo->flags & MF_NOCLIPHEIGHT))
	{
		mo->terrain = nullptr;
		if (!(mo->flags & MF_NOGRAVITY))
		{
			if (P_IsObjectInGoop(mo) && !(mo->flags & MF_NOCLIPHEIGHT))
			{
				if (mo->z < mo->floorz)
				{
					mo->z = mo->floorz;
					mo->momz = 0;
				}
				else if (mo->z + mo->height > mo->ceilingz)
				{
					mo->z = mo->ceilingz - mo->height;
					mo->momz = 0;
				}
			}
			AddGravity(mo);
		}
		if (player->respawn.state)
		{
			mo->pitch = TiltToward0(mo->pitch);
			mo->roll = TiltToward0(mo->roll);
		}
	}
	else
	{
		PlaceOnFloor(mo);
		if (contact_hooks.update_terrain)
			contact_hooks.update_terrain(mo, g_tm.floorpic);
		if (player->panim == PA_HURT && !player->spinouttimer && !player->tumblebounces)
			P_SetPlayerMobjState(mo, S_ZUDA_STILL);
		if (!mo->standingslope && g_tm.floorslope)
			P_HandleSlopeLanding(mo, g_tm.floorslope);
		// Only a real fall counts as a hit. A player standing still has no momentum into the floor
		// and skips this on every tic.
		if (flip * mo->momz < 0)
		{
			mo->pmomz = 0;
			mo->eflags |= MFE_JUSTHITFLOOR;
			const bool clip = P_PlayerHitFloor(player, true, oldpitch, oldroll);
			LandOnPolyobjects(mo);
			if (P_MobjWasRemoved(mo))
				return;
			// P_PlayerHitFloor decides whether the fall ends here; when it returns false, the
			// momentum it left is kept, for example for a rebound.
			if (clip)
				mo->momz = 0;
		}
	}

	if (TouchingCeiling(mo) && !(mo->flags & MF_NOCLIPHEIGHT))
	{
		PlaceOnCeiling(mo);
		// Slower contact only places the player at the ceiling. From FRACUNIT upward the player is
		// thrown back: momz is zeroed so that AddGravity applies its double pull, then raised to
		// at least 15 map scale units away from the ceiling.
		if (flip * mo->momz >= FRACUNIT)
		{
			PunchBlocks(mo);
			if (P_MobjWasRemoved(mo))
				return;
			mo->momz = 0;
			AddGravity(mo);
			if (std::abs(mo->momz) < 15 * mapobjectscale)
				mo->momz = flip * -15 * mapobjectscale;
			if (move_hooks.bump_effect)
				move_hooks.bump_effect(mo);
		}
	}
	P_CheckSectorTransitionalEffects(mo, sector, wasonground);
}

namespace
{

// Sends one small bubble into each diagonal quadrant. One random byte serves both axes: 0x4C gives
// 12 / 4 = 3 units on x and 4 / 4 = 1 on y. It is drawn before the spawn check, so four bytes are
// used even if a spawn fails.
void BurstMediumBubble(mobj_t *mo)
{
	static constexpr int kSigns[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
	mobj_t *last = nullptr;
	for (const auto &sign : kSigns)
	{
		mobj_t *bubble = P_SpawnMobj(mo->x, mo->y, mo->z, MT_SMALLBUBBLE);
		const uint8_t r = P_RandomByte(5);
		if (P_MobjWasRemoved(bubble))
			continue;
		bubble->destscale = mo->destscale;
		P_SetScale(bubble, mo->scale);
		bubble->momx += sign[0] * ((r & 15) << FRACBITS) / 4;
		bubble->momy += sign[1] * ((r >> 4) << FRACBITS) / 4;
		last = bubble;
	}
	// One sound for the whole burst, played from the last bubble that exists; with none, or with a
	// threshold of 42, the burst is silent.
	if (last && mo->threshold != 42)
		P_StartMobjSound(last, 55 + P_RandomKey(5, 5));
}

// Retries the move at the current position to refresh the contact data, then reverses momz at full
// strength, so the bounce doesn't die down by itself.
void BoomBounce(mobj_t *mo)
{
	P_TryMove(mo, mo->x, mo->y, true, nullptr);
	if (P_MobjWasRemoved(mo))
		return;
	mo->momz = -mo->momz;
	LaunchOffSlope(mo);
	P_StartMobjSound(mo, mo->info->activesound);
}

// The scenery type cases: 0 goes on, 2 ends with false.
int SceneryTypeCases(mobj_t *mo)
{
	const bool onfloor = TouchingFloor(mo), touching = mo->z <= mo->floorz || mo->z + mo->height >= mo->ceilingz;
	switch (mo->type)
	{
	case MT_SEED:
		if (P_CheckDeathPitCollide(mo))
			return RemoveMobj(mo), 2;
		if (onfloor)
		{
			// One of two flower types, with even odds, replaces the seed. It starts at a sixteenth
			// of the seed's scale and is set to grow toward the full scale by an eighth per step.
			mobj_t *flower = P_SpawnMobjFromMobj(mo, 0, 0, 0, P_RandomFixed(0) < FRACUNIT / 2 ? 54 : 56);
			if (!P_MobjWasRemoved(flower))
			{
				P_SetScale(flower, mo->scale / 16);
				flower->destscale = mo->scale;
				flower->scalespeed = mo->scale / 8;
			}
			return RemoveMobj(mo), 2;
		}
		return 0;
	case MT_SMALLBUBBLE: return touching ? (RemoveMobj(mo), 2) : 0;
	case MT_MEDIUMBUBBLE:
		if (P_CheckDeathPitCollide(mo) || TouchingCeiling(mo))
			return RemoveMobj(mo), 2;
		if (onfloor)
		{
			BurstMediumBubble(mo);
			return RemoveMobj(mo), 2;
		}
		return 0;
	case MT_MONITOR_SHARD: return onfloor ? (RemoveMobj(mo), 2) : 0;
	case MT_BOOMEXPLODE:
	case MT_BOOMPARTICLE:
		if (!(mo->flags & MF_SLIDEME) && touching)
			BoomBounce(mo);
		return P_MobjWasRemoved(mo) ? 2 : 0;
	case MT_BATTLEUFO_BEAM:
		Obj_BattleUFOBeamThink(mo);
		if (P_MobjWasRemoved(mo))
			return 2;
		// Looks one step ahead: at z 10 with momz -12 above a floor at 0, the beam is removed now
		// instead of sinking through first.
		if (mo->momz <= 0 && mo->z + mo->momz <= mo->floorz)
			return RemoveMobj(mo), 2;
		return 0;
	case MT_EMROCKS_PARTICLE:
	case MT_EMFAUCET_DRIP:
	case MT_EMFAUCET_PARTICLE:
		// These drops may sink until they are wholly under the floor. With height 8 and the floor
		// at 0, the next z must be -8 or lower. The sum is done in 64 bits so it can't overflow.
		if (mo->momz <= 0 && static_cast<int64_t>(mo->z) + mo->momz <= static_cast<int64_t>(mo->floorz) - mo->height)
		{
			P_KillMobj(mo, nullptr, nullptr, 0);
			if (P_MobjWasRemoved(mo))
				return 2;
		}
		return 0;
	default: return 0;
	}
}

} // namespace

// A simpler mover without slopes, rebounds or missiles: contact just cancels the momentum that
// points into the plane. False means that a type case ended the object.
bool P_SceneryZMovement(mobj_t *mo)
{
	CommonOpening(mo, 2);
	if (SceneryTypeCases(mo))
		return false;
	const int32_t flip = P_MobjFlip(mo);
	if (!TouchingFloor(mo) || (mo->flags & MF_NOCLIPHEIGHT))
	{
		if (!(mo->flags & MF_NOGRAVITY))
			AddGravity(mo);
	}
	else
	{
		PlaceOnFloor(mo);
		if (flip * mo->momz < 0)
		{
			mo->eflags |= MFE_JUSTHITFLOOR;
			mo->momz = 0;
		}
	}
	if (TouchingCeiling(mo) && !(mo->flags & MF_NOCLIPHEIGHT))
	{
		PlaceOnCeiling(mo);
		if (flip * mo->momz > 0)
			mo->momz = 0;
	}
	return true;
}

// Clamps against the real floor and ceiling whatever the gravity flip, and adds no gravity. The
// floor is tested first, so it wins when the gap is too small for the object.
void P_RingZMovement(mobj_t *mo)
{
	CommonOpening(mo, 1);
	if (mo->flags & MF_NOCLIPHEIGHT)
		return;
	if (mo->z <= mo->floorz)
	{
		mo->z = mo->floorz;
		mo->momz = 0;
	}
	else if (mo->z + mo->height > mo->ceilingz)
	{
		mo->z = mo->ceilingz - mo->height;
		mo->momz = 0;
	}
}
