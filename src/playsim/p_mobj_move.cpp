// Horizontal movement and friction of objects.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "math/m_random.h"
#include "math/m_vector.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "state/d_netstate.h"
#include "world/r_geometry.h"
#include "resources/r_skins.h"
#include "world/p_floor.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Moves objects sideways for one tic and keeps their water state. P_XYMovement is the full path:
// it bends momentum along the slope, breaks 3D floors in the way, tries the move, reacts to a
// block or a change of slope, and applies friction last; the ring and scenery versions are
// shorter. P_MobjCheckWater is separate and compares the flags left by its previous call with
// fresh ones to find a crossed surface. Many calls can remove the object, so P_MobjWasRemoved has
// to be tested before its fields are used again. The move hooks are optional.
move_hooks_t move_hooks;

void P_StartMobjSound(const mobj_t *origin, int32_t sfx)
{
	// Zero means no sound, so callers can pass a type's sound fields without testing them.
	if (sfx && mobj_hooks.start_sound)
		mobj_hooks.start_sound(origin, sfx);
}

namespace
{

// Keeps about 95.7 percent of the momentum each tic.
constexpr fixed16_t kDefaultFriction = 0xF500;
// One step below 45 degrees, as a full turn is 2^32; the test for more than this therefore accepts
// 45 degrees itself.
constexpr binangle_t kSteepWall = 0x1FFFFFFF;
constexpr int32_t kCrestDrop = -357913943; // just past -30 degrees
// Just above 30 degrees in the same angle units.
constexpr int32_t kCrestLaunch = 357913942;

bool OnGroundPlain(const mobj_t *mo)
{
	// An object moving away from its surface does not count as grounded, even while still touching
	// it. Flipped objects stand with their top against the ceiling.
	if (mo->eflags & MFE_VERTICALFLIP)
		return mo->momz >= 0 && mo->z + mo->height >= mo->ceilingz;
	return mo->momz <= 0 && mo->floorz >= mo->z;
}

// The slope's incline along the object's direction of travel.
int32_t InclineAlongTravel(const mobj_t *mo, const pslope_t *slope)
{
	if (!slope)
		return 0;
	const binangle_t travel = mobj_hooks.momentum_angle ? mobj_hooks.momentum_angle(mo, 6 * mo->scale)
														: R_PointToAngle2(0, 0, mo->momx, mo->momy);
	// Travel along the slope's xydirection gives the full zangle, travel across it zero and travel
	// against it the negative. The cast to a signed value keeps downward angles negative.
	return FixedMul(static_cast<fixed16_t>(slope->zangle),
		finecosine[(travel - slope->xydirection) >> ANGLETOFINESHIFT]);
}

// The 3D floor's top and bottom at the corners of the box that are highest
// (top) and lowest (bottom) on their slopes.
fixed16_t BoxTop(const ffloor_t *rover, const mobj_t *mo, bool highest)
{
	fixed16_t best = P_GetFFloorTopZAt(rover, mo->x - mo->radius, mo->y - mo->radius);
	for (int corner = 1; corner < 4; corner++)
	{
		// Bit 0 picks the side in x and bit 1 the side in y, so the four counts visit each corner
		// once.
		const fixed16_t x = mo->x + ((corner & 1) ? mo->radius : -mo->radius);
		const fixed16_t y = mo->y + ((corner & 2) ? mo->radius : -mo->radius);
		const fixed16_t z = P_GetFFloorTopZAt(rover, x, y);
		best = highest ? std::max(best, z) : std::min(best, z);
	}
	return best;
}
fixed16_t BoxBottom(const ffloor_t *rover, const mobj_t *mo)
{
	fixed16_t best = INT32_MAX;
	for (int corner = 0; corner < 4; corner++)
	{
		const fixed16_t x = mo->x + ((corner & 1) ? mo->radius : -mo->radius);
		const fixed16_t y = mo->y + ((corner & 2) ? mo->radius : -mo->radius);
		best = std::min(best, P_GetFFloorBottomZAt(rover, x, y));
	}
	return best;
}

bool Busts(const ffloor_t *rover, const mobj_t *mo)
{
	const fixed16_t top = BoxTop(rover, mo, true), bottom = BoxBottom(rover, mo);
	// Widened to 64 bits so the sums below cannot overflow near the ends of the fixed range.
	const int64_t z = mo->z, height = mo->height, momz = mo->momz;
	// The object must be wholly below the underside now and reach it with this tic's climb. With
	// the underside at 128, z 64 and height 48, a momz of 20 reaches 132 and breaks it, while 10
	// reaches 122 and does not.
	if (rover->bustflags & FB_ONLYBOTTOM)
		return z + height <= bottom && z + height + momz >= bottom;
	switch (rover->busttype)
	{
	// Both ends are tested at the next height, so landing on top is enough.
	case BT_TOUCH: return z + momz <= top && z + momz + height >= bottom;
	// The top is tested at the next height, the underside at the present one.
	case BT_SPINBUST: return z + momz <= top && z + height >= bottom;
	// Uses the present height and a strict test, so resting exactly on top does not break it.
	default: return z < top && z + height >= bottom;
	}
}

// A pushed object breaks the bustable 3D floors that its next position reaches.
void BreakBustables(mobj_t *mo)
{
	// The object is really moved for a moment, because touching_sectorlist is built from its
	// linked position. It is put back below, whatever broke.
	const fixed16_t oldx = mo->x, oldy = mo->y;
	P_UnsetThingPosition(mo);
	mo->x += mo->momx;
	mo->y += mo->momy;
	P_SetThingPosition(mo);
	for (msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		sector_t *sector = node->m_sector;
		for (ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			if ((rover->fofflags & (FOF_EXISTS | FOF_BUSTUP)) != (FOF_EXISTS | FOF_BUSTUP))
				continue;
			// The sector number is checked before it indexes sectors on the next test.
			if (!(rover->bustflags & FB_PUSHABLES) || rover->secnum >= numsectors)
				continue;
			// A floor already crumbling is skipped, so it is not set off twice.
			if (sectors[rover->secnum].crumblestate > CRUMBLE_NONE || !Busts(rover, mo))
				continue;
			EV_CrumbleChain(sector, rover);
			if (rover->bustflags & FB_EXECUTOR)
				P_LinedefExecute(rover->busttag, mo, sector);
			// Ends the search in this sector after one break; the other touched sectors are still
			// visited.
			break;
		}
	}
	P_UnsetThingPosition(mo);
	mo->x = oldx;
	mo->y = oldy;
	P_SetThingPosition(mo);
}

bool Pushable(const mobj_t *mo)
{
	// An object whose type is pushable still counts while its fuse runs, even if its own flag has
	// been cleared.
	return (mo->flags & MF_PUSHABLE) || ((mo->info->flags & MF_PUSHABLE) && mo->fuse);
}

// A bounced-off item loses health; these die at 1. False when movement stops.
bool BouncedItemWears(mobj_t *mo)
{
	const int32_t type = mo->type;
	if (type == MT_ZEDEROVO || type == MT_DERURIZE)
	{
		mobj_t *bump = P_SpawnMobj(mo->x, mo->y, mo->z, MT_BUMP);
		if (!P_MobjWasRemoved(bump))
		{
			if (mo->eflags & MFE_VERTICALFLIP)
			{
				bump->eflags |= MFE_VERTICALFLIP;
				bump->flags2 |= MF2_OBJECTFLIP;
			}
			P_SetScale(bump, mo->scale);
		}
	}
	// Dies on its first bounce, whatever its health.
	if (type == MT_RUVAZED)
	{
		P_StartMobjSound(mo, mo->info->deathsound);
		P_KillMobj(mo, nullptr, nullptr, 0);
		return false;
	}
	// Comes before the test for 1, so an item at health 2 drops to 1 and dies in the same bounce.
	// From health 3 it takes two bounces.
	if ((type == MT_ZEDEROVO || type == MT_GARDENTOP || type == MT_DERURIZE) && mo->health >= 2)
	{
		P_StartMobjSound(mo, mo->info->attacksound);
		mo->health--;
		mo->threshold = 0;
	}
	// MT_RIDU does not lose health above, but still dies if it bounces while at 1.
	if ((type == MT_ZEDEROVO || type == MT_GARDENTOP || type == MT_DERURIZE || type == MT_RIDU) && mo->health == 1)
	{
		P_StartMobjSound(mo, mo->info->deathsound);
		P_KillMobj(mo, nullptr, nullptr, 0);
		if (P_MobjWasRemoved(mo))
			return false;
		// The killed item is thrown up and aside, which requires that the kill did not remove it.
		P_SetObjectMomZ(mo, 24 * FRACUNIT, false);
		P_InstaThrust(mo, ANGLE_90, 16 * FRACUNIT);
	}
	if (type == MT_DROPTARGET)
		mo->threshold = 0;
	if (type == MT_BUBBLESHIELDTRAP)
		P_StartMobjSound(mo, 390);
	return true;
}

bool Alive(const mobj_t *mo)
{
	// Removal is tested first, so health is not read from a removed object.
	return !P_MobjWasRemoved(mo) && mo->health > 0;
}

// The move was blocked: the reactions of the object's kind. False when
// movement stops for this tic.
bool Blocked(mobj_t *mo, trymoveresult_t *result, pslope_t *oldslope, fixed16_t oldz)
{
	// g_tm holds the result of the latest move attempt, so hitthing has to be read here, before
	// anything below moves an object again.
	LUA_HookMobjMoveBlocked(mo, g_tm.hitthing, result->line);
	if (!Alive(mo))
		return false;
	P_PushSpecialLine(result->line, mo);
	if (P_MobjWasRemoved(mo))
		return false;
	if (mo->flags & MF_MISSILE)
	{
		// A missile that meets open sky vanishes without exploding.
		if (P_CheckSkyHit(mo))
			P_RemoveMobj(mo);
		else
			P_ExplodeMissile(mo);
		return false;
	}

	pslope_t *wall = mo->standingslope ? mo->standingslope : oldslope;
	// oldz is the height the slope should have carried the object to, so a positive rise means it
	// was blocked while climbing. Only then, and on a slope of 45 degrees or more, can the climb
	// turn into upward speed.
	const fixed16_t rise = (oldz - mo->z) * P_MobjFlip(mo);
	const bool steep = wall && FixedAbsU(static_cast<fixed16_t>(wall->zangle)) > kSteepWall;
	const fixed16_t transfer = (oldslope && rise > 0 && steep) ? P_GetWallTransferMomZ(mo, wall) : 0;
	if (transfer)
	{
		P_SlideMove(mo, result);
		if (P_MobjWasRemoved(mo))
			return false;
		// After the slide, motion along the slope's direction gives no lift and motion across it
		// the full transfer. With no level momentum left, 90 degrees makes the sine 1 and also
		// gives the full amount.
		const binangle_t a = (mo->momx || mo->momy) ? wall->xydirection - R_PointToAngle2(0, 0, mo->momx, mo->momy)
													: ANGLE_90;
		const fixed16_t f = FixedMul(transfer, std::abs(finesine[a >> ANGLETOFINESHIFT]));
		// A gain of 2 units a tic or less is ignored and the object stays on its slope.
		if (P_MobjFlip(mo) * (f - mo->momz) > 2 * FRACUNIT)
		{
			mo->momz = f;
			mo->standingslope = nullptr;
			mo->terrain = nullptr;
			P_SetPitchRoll(mo, static_cast<fixed16_t>(ANGLE_90), (wall->zangle & ANGLE_180) + wall->xydirection);
		}
		return true;
	}
	if (mo->type == MT_DUELBOMB)
	{
		P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_BUMP);
		Obj_DuelBombReverse(mo);
		return !P_MobjWasRemoved(mo);
	}
	if (mo->flags & MF_SLIDEME)
	{
		P_SlideMove(mo, result);
		return !P_MobjWasRemoved(mo);
	}
	// Objects that neither explode, slide nor reverse bounce here, and then certain item types
	// wear.
	P_BounceMove(mo, result);
	if (P_MobjWasRemoved(mo))
		return false;
	P_StartMobjSound(mo, mo->info->activesound);
	return BouncedItemWears(mo);
}

// After a successful move: leaving the ground over a crest, or launched by a
// change of slope.
void SlopeTransfer(mobj_t *mo, pslope_t *oldslope, fixed16_t oldz, fixed16_t slopemomz)
{
	const int32_t flip = P_MobjFlip(mo);
	if (!oldslope || (mo->flags & MF_NOCLIPHEIGHT))
	{
		// Going from flat ground onto a slope that falls by more than 30 degrees along the travel,
		// the object leaves the ground instead of being pulled down.
		if (mo->standingslope && oldz && InclineAlongTravel(mo, mo->standingslope) <= kCrestDrop)
		{
			// Half a unit of speed and the smallest possible step away from the surface, so that
			// it counts as airborne.
			mo->momz = flip * 0x8000;
			mo->z = oldz + flip * 1;
			mo->standingslope = nullptr;
			mo->terrain = nullptr;
		}
		return;
	}
	if (mo->standingslope == oldslope)
	{
		// The move ended well short of the planned height. If the slope should have lifted the
		// object by 8 to 108 and it is at 103, the gap of 5 exceeds 4 and it is launched.
		if (oldz - mo->z > std::abs(slopemomz) / 2)
			P_SlopeLaunch(mo);
		return;
	}
	// Going from a climb of 20 degrees to a fall of 15 is a change of 35 and launches the object,
	// while 20 to flat does not.
	if (InclineAlongTravel(mo, oldslope) - InclineAlongTravel(mo, mo->standingslope) >= kCrestLaunch)
	{
		// The old slope is put back first, so the launch follows the surface being left and not
		// the one just reached.
		mo->standingslope = oldslope;
		P_SetPitchRollFromSlope(mo, oldslope);
		P_SlopeLaunch(mo);
	}
}

// The friction of objects without a player: a crawl stops, anything faster slows by f.
void ObjectFriction(mobj_t *mo, fixed16_t f)
{
	// One 32nd of a unit per tic at normal scale. Both axes must be below it, so slow drift on one
	// axis does not stop a fast object.
	const fixed16_t rest = FixedMul(2048, mo->scale);
	if (std::abs(mo->momx) < rest && std::abs(mo->momy) < rest)
	{
		mo->momx = mo->momy = 0;
		return;
	}
	mo->momx = FixedMul(mo->momx, f);
	mo->momy = FixedMul(mo->momy, f);
	// Resets the factor after use, so a special friction has to be set again before the next call.
	mo->friction = mo->type == MT_CANNONBALLDECOR ? 0xFF00 : kDefaultFriction;
}

fixed16_t FrictionFactor(const mobj_t *mo, fixed16_t oldx, fixed16_t oldy)
{
	// An object that did not change position gets the default instead of its own friction.
	return (mo->x == oldx && mo->y == oldy) ? kDefaultFriction : mo->friction;
}

bool SkipsFriction(const mobj_t *mo, const player_t *player)
{
	if ((mo->flags & (MF_MISSILE | MF_NOCLIPHEIGHT)) || (mo->flags2 & MF2_SKULLFLY))
		return true;
	switch (mo->type)
	{
	case MT_BIGTUMBLEWEED:
	// On a noticeable slope tumbleweeds keep rolling without loss; on flat ground they slow down
	// like others.
	case MT_LITTLETUMBLEWEED: return mo->standingslope && std::abs(mo->standingslope->zdelta) > 256;
	case MT_FLINGRING:
	case MT_RUVAZED:
	case MT_BUBBLESHIELDTRAP: return true;
	default: break;
	}
	// A spinning player below the limit keeps sliding. The limit is 20 map-scaled units on the
	// road, and an offroad value of FRACUNIT halves it to 10.
	return player && player->spinouttimer && !player->wipeoutslow &&
		player->speed < FixedDiv(20 * mapobjectscale, player->offroad + FRACUNIT);
}

} // namespace

bool P_FFloorBustedBy(const ffloor_t *rover, const mobj_t *mo)
{
	return Busts(rover, mo);
}

bool P_CheckSkyHit(const mobj_t *mo)
{
	// Set by the latest move attempt, so the answer holds just after a blocked move.
	const line_t *line = g_tm.ceilingline;
	if (!line || !line->backsector || !line->frontsector)
		return false;
	const sector_t *front = line->frontsector, *back = line->backsector;
	// Both sides must have a sky ceiling, and the object's bottom must reach at least the lower of
	// the two.
	return front->ceilingpic == skyflatnum && back->ceilingpic == skyflatnum &&
		(mo->z >= front->ceilingheight || mo->z >= back->ceilingheight);
}

void P_XYFriction(mobj_t *mo, fixed16_t oldx, fixed16_t oldy)
{
	const fixed16_t f = FrictionFactor(mo, oldx, oldy);
	if (player_t *player = mo->player)
	{
		const bool slow = FixedHypot(player->rmomx, player->rmomy) < FixedMul(FRACUNIT, mo->scale);
		const bool throttle = move_hooks.forward_move && move_hooks.forward_move(player) != 0;
		const bool flat = !mo->standingslope || (mo->standingslope->flags & SL_NOPHYSICS);
		// Without throttle on level ground the player settles to cmomx and cmomy, not to zero. On
		// a slope the friction below applies instead, so a slow player can still roll.
		if (slow && !throttle && flat)
		{
			if (player->panim == PA_SLOW)
				P_SetPlayerMobjState(mo, S_ZUDA_STILL);
			mo->momx = player->cmomx;
			mo->momy = player->cmomy;
			return;
		}
		mo->momx = FixedMul(mo->momx, f);
		mo->momy = FixedMul(mo->momy, f);
		if (move_hooks.default_friction)
			move_hooks.default_friction(mo);
		return;
	}
	ObjectFriction(mo, f);
}

void P_XYMovement(mobj_t *mo)
{
	// A charge that has lost its level momentum ends here: the flag goes and the object returns to
	// its spawn state.
	if (!mo->momx && !mo->momy && (mo->flags2 & MF2_SKULLFLY))
	{
		mo->flags2 &= ~MF2_SKULLFLY;
		mo->momz = mo->momx = 0;
		if (!P_SetMobjState(mo, mo->info->spawnstate))
			return;
	}
	const fixed16_t oldx = mo->x, oldy = mo->y;
	player_t *player = mo->player;
	// Read before the move, as the slope handling needs the state at the start of the tic.
	const bool wasonground = P_IsObjectOnGround(mo);

	fixed16_t xmove = mo->momx, ymove = mo->momy, oldz = 0, slopemomz = 0;
	pslope_t *oldslope = nullptr;
	if (mo->flags & MF_NOCLIPHEIGHT)
	{
		mo->standingslope = nullptr;
		mo->terrain = nullptr;
	}
	if (!(mo->flags & MF_NOCLIPHEIGHT) && mo->standingslope && std::abs(mo->standingslope->zdelta) > 256)
	{
		if (wasonground)
		{
			// Works on a copy: the step follows the slope, while the object's own momentum stays
			// unbent for friction and the next tic.
			vector3_t slopemom = {mo->momx, mo->momy, mo->momz};
			P_QuantizeMomentumToSlope(&slopemom, mo->standingslope);
			xmove = slopemom.x;
			ymove = slopemom.y;
			slopemomz = slopemom.z;
			// The height the slope should lead to, which Blocked and SlopeTransfer compare with
			// the height really reached.
			oldz = mo->z + slopemom.z;
			oldslope = mo->standingslope;
		}
		else
		{
			// A slope is still recorded though the object is in the air. The launch may change its
			// momentum, so the step is read again.
			P_SlopeLaunch(mo);
			xmove = mo->momx;
			ymove = mo->momy;
		}
	}
	else if (wasonground && !mo->momz)
		oldz = mo->z;

	// Done before the move, so that a floor broken here no longer blocks it.
	if (CheckForBustableBlocks && Pushable(mo) && !(player && player->spectator && netgame))
		BreakBustables(mo);

	// Health serves as a tic countdown for this type. At zero it shrinks away over about 12 tics,
	// and as Alive is then false, it still moves but a block brings no reaction.
	if (mo->type == MT_RUVAZED && mo->health && --mo->health == 0)
	{
		mo->scalespeed = mo->scale / 12;
		mo->destscale = 0;
	}

	trymoveresult_t result{};
	const bool moved = P_TryMove(mo, mo->x + xmove, mo->y + ymove, true, &result);
	// An object that was just sprung skips the reactions, so a wall does not undo its new
	// momentum.
	if (!moved && Alive(mo) && !(mo->eflags & MFE_SPRUNG) && !Blocked(mo, &result, oldslope, oldz))
		return;
	if (!Alive(mo))
		return;
	if (moved)
	{
		if (move_hooks.footstep_particles)
			move_hooks.footstep_particles(mo);
		if (P_MobjWasRemoved(mo))
			return;
		SlopeTransfer(mo, oldslope, oldz, slopemomz);
	}

	P_GetMobjGravity(mo); // for its update of the reversed-gravity flag
	if (SkipsFriction(mo, player))
		return;
	// A player with carry at 1 gets friction in the air as well.
	if (OnGroundPlain(mo) || (player && player->carry == 1))
		P_XYFriction(mo, oldx, oldy);
}

void P_RingXYMovement(mobj_t *mo)
{
	// A blocked ring just bounces; no friction, slope or wear applies.
	trymoveresult_t result{};
	if (!P_SceneryTryMove(mo, mo->x + mo->momx, mo->y + mo->momy, &result))
		P_BounceMove(mo, &result);
}

void P_SceneryXYMovement(mobj_t *mo)
{
	const fixed16_t oldx = mo->x, oldy = mo->y;
	P_RingXYMovement(mo);
	if (P_MobjWasRemoved(mo) || (mo->flags & MF_NOCLIPHEIGHT))
		return;
	// Unlike OnGroundPlain, this ignores vertical momentum, so scenery leaving the ground is still
	// slowed while it touches.
	const bool grounded = (mo->eflags & MFE_VERTICALFLIP) ? mo->z + mo->height >= mo->ceilingz : mo->floorz >= mo->z;
	if (grounded)
		ObjectFriction(mo, FrictionFactor(mo, oldx, oldy));
}

// ------------------------------------------------------------------ water

namespace
{

constexpr uint8_t SD_LAVA = 2;
constexpr uint32_t kSkipSlope = 0xC2F;

struct Surface
{
	const pslope_t *top, *bottom;
};

// Finds the liquid around the object: water heights and flags. The slopes of
// the liquid's surfaces go to surface.
void FindWater(mobj_t *mo, Surface *surface)
{
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	const fixed16_t h = mo->height;
	sector_t *own = mo->subsector->sector;
	for (ffloor_t *rover = own->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_SWIMMABLE) || rover->secnum >= numsectors)
			continue;
		// A liquid that is solid for this kind of object is a floor to it, not water.
		if (rover->fofflags & (mo->player ? FOF_BLOCKPLAYER : FOF_BLOCKOTHERS))
			continue;
		const sector_t *control = &sectors[rover->secnum];
		const fixed16_t top = P_MobjCeilingZ(mo, control, own, mo->x, mo->y, nullptr, control == own, true);
		const fixed16_t bottom = P_MobjFloorZ(mo, control, own, mo->x, mo->y, nullptr, control != own, true);
		// The feet are the object's top under reversed gravity. A liquid more than half the
		// object's height away from them is passed over: with z 100 and height 48, a surface below
		// 76 is ignored.
		const int64_t feet = flipped ? static_cast<int64_t>(mo->z) + h : mo->z;
		if (top < feet - h / 2 || bottom > feet + h / 2)
			continue;
		// With several liquids in reach the last in the list sets the heights and slopes, while
		// the flags of all of them add up.
		mo->watertop = top;
		mo->waterbottom = bottom;
		surface->top = *rover->t_slope;
		surface->bottom = *rover->b_slope;
		bool wet = false;
		if (flipped ? mo->z < bottom : static_cast<int64_t>(mo->z) + h > top)
		{
			mo->eflags |= MFE_TOUCHWATER;
			wet = true;
		}
		// Underwater means that the middle of the body is past the surface; touching needs just a
		// part of it.
		if (flipped ? static_cast<int64_t>(mo->z) + h - h / 2 > bottom : static_cast<int64_t>(mo->z) + h / 2 < top)
		{
			mo->eflags |= MFE_UNDERWATER;
			wet = true;
		}
		if (!wet)
			continue;
		const sector_t *master = rover->master ? rover->master->frontsector : nullptr;
		if (master && master->damagetype == SD_LAVA)
			mo->eflags |= MFE_TOUCHLAVA;
		// Objects without gravity are not slowed by goo.
		if ((rover->fofflags & FOF_GOOWATER) && !(mo->flags & MF_NOGRAVITY))
			mo->eflags |= MFE_GOOWATER;
	}
	// Liquid ground has no volume, so a band one body height deep is made up with its surface at
	// the feet. It counts as touched but not as underwater.
	if (move_hooks.liquid_terrain && move_hooks.liquid_terrain(mo))
	{
		mo->eflags |= MFE_TOUCHWATER;
		mo->watertop = flipped ? mo->z + 2 * h : mo->z;
		mo->waterbottom = flipped ? mo->z + h : mo->z - h;
		surface->top = surface->bottom = nullptr;
	}
}

void NoteWetPlayer(player_t *player, uint16_t eflags)
{
	// Each bit is set once, and a recheck is asked for only when a new one appears.
	for (const auto &[flag, bit] : {std::pair<uint16_t, uint32_t>{MFE_TOUCHWATER, 4}, {MFE_UNDERWATER, 8}})
		if ((eflags & flag) && !(player->roundconditions.wetflags & bit))
		{
			player->roundconditions.wetflags |= bit;
			player->roundconditions.recheck = true;
		}
}

void Splash(mobj_t *mo, fixed16_t surface)
{
	const mobjtype_t type = (mo->eflags & MFE_TOUCHLAVA) ? MT_LAVASPLISH : MT_SPLISH;
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	// Under reversed gravity the splash hangs from the surface, so its scaled height is
	// subtracted.
	const fixed16_t z = flipped ? surface - FixedMul(mobjinfo[type].height, mo->scale) : surface;
	mobj_t *splash = P_SpawnMobj(mo->x, mo->y, z, type);
	if (P_MobjWasRemoved(splash))
		return;
	if (flipped)
	{
		splash->flags2 |= MF2_OBJECTFLIP;
		splash->eflags |= MFE_VERTICALFLIP;
	}
	splash->destscale = mo->scale;
	P_SetScale(splash, mo->scale);
}

void Bubbles(mobj_t *mo)
{
	const fixed16_t n = FixedDiv(static_cast<fixed16_t>(FixedAbsU(mo->momz)), mo->scale);
	if (n < FRACUNIT / 2)
		return;
	// Two bubbles for each unit of speed relative to scale, at most 128: a speed of 10 gives 20.
	// The test above means at least one appears.
	const int32_t count = static_cast<int32_t>(std::min<int64_t>(2 * static_cast<int64_t>(n) >> FRACBITS, 128));
	const bool down = P_MobjFlip(mo) * mo->momz < 0;
	for (int32_t i = 0; i < count; i++)
	{
		// Drawn in separate steps, as the order in which call arguments are evaluated is not fixed
		// and the random sequence would then vary.
		const uint8_t a = P_RandomByte(5), b = P_RandomByte(5), c = P_RandomByte(5), d = P_RandomByte(5);
		const fixed16_t dx = static_cast<fixed16_t>(static_cast<int64_t>(mo->scale) * b / 8);
		const fixed16_t dy = static_cast<fixed16_t>(static_cast<int64_t>(mo->scale) * c / 8);
		const fixed16_t dz = static_cast<fixed16_t>(static_cast<int64_t>(mo->scale) * d / 4);
		// The top two bits of a pick the sides in x and y; its low two bits make one bubble in
		// four a medium one.
		mobj_t *bubble = P_SpawnMobj((a & 0x80) ? mo->x + dx : mo->x - dx, (a & 0x40) ? mo->y + dy : mo->y - dy,
			mo->z + dz, (a & 3) ? MT_SMALLBUBBLE : MT_MEDIUMBUBBLE);
		if (P_MobjWasRemoved(bubble))
			continue;
		bubble->momz = down ? mo->momz >> 4 : 0;
		bubble->destscale = mo->scale;
		P_SetScale(bubble, mo->scale);
	}
}

} // namespace

void P_MobjCheckWater(mobj_t *mo)
{
	// Saved before the reset below, as the crossing test needs the state of the previous call.
	const fixed16_t oldtop = mo->watertop;
	const uint16_t oldeflags = mo->eflags;
	const bool flipped = mo->eflags & MFE_VERTICALFLIP;
	const int32_t flip = P_MobjFlip(mo);
	const fixed16_t h = mo->height;
	// Without liquid nearby the surface lies far below the object.
	mo->watertop = mo->waterbottom = mo->z - 1000 * FRACUNIT;
	mo->eflags &= ~(MFE_TOUCHWATER | MFE_UNDERWATER | MFE_GOOWATER | MFE_TOUCHLAVA);
	Surface surface{};
	FindWater(mo, &surface);
	if (P_IsObjectOnGround(mo))
		mo->waterskip = 0;

	if (player_t *player = mo->player)
	{
		// Spectators and players who are not live get their water fields updated, but no effects.
		if (player->spectator || player->playerstate != PST_LIVE)
			return;
		NoteWetPlayer(player, mo->eflags);
	}
	if (mo->flags & MF_APPLYTERRAIN && move_hooks.water_run_particles)
		move_hooks.water_run_particles(mo);
	const bool wasunder = oldeflags & MFE_UNDERWATER, under = mo->eflags & MFE_UNDERWATER;
	// Effects belong to the tic in which the middle crosses the surface. An old top of INT32_MAX
	// gives no earlier state to compare with.
	if (oldtop == INT32_MAX || wasunder == under)
		return;
	if (player_t *player = mo->player; player && wasunder)
	{
		if (player->curshield != KSHIELD_BUBBLE && !mo->waterskip && player->underwatertics >= 526)
			P_StartMobjSound(mo, (mo->skin && (mo->skin->flags & SF_MACHINE)) ? 349 : 378);
		// Cleared on leaving the water, after the sound test above has used it.
		player->underwatertics = 0;
	}
	if (!(mo->flags & MF_APPLYTERRAIN))
		return;

	const fixed16_t s = flipped ? mo->waterbottom : mo->watertop;
	const fixed16_t g = flipped ? mo->ceilingz : mo->floorz;
	// Liquid no deeper than half the body gives no splash, slowdown or skip: at height 48 it must
	// be more than 24 deep.
	if ((flipped ? static_cast<int64_t>(g) - s : static_cast<int64_t>(s) - g) <= h / 2)
		return;

	// The old flags count too, since on the way out the new ones may no longer show goo. Rising
	// out of it keeps seven eighths of the speed and sinking in keeps half, while rising out of
	// other liquid multiplies it by about 1.7.
	const bool goo = (mo->eflags & MFE_GOOWATER) || (oldeflags & MFE_GOOWATER);
	const bool rising = flip * mo->momz > 0;
	if (goo)
		mo->momz = rising ? mo->momz - mo->momz / 8 : mo->momz >> 1;
	else if (rising && wasunder)
		mo->momz = FixedMul(mo->momz, FixedDiv(780, 457));

	// Where the middle would have been one tic earlier at the present speed. Falling at 10 with z
	// 90 and height 48 gives 124, so a surface at 120 lies between there and the middle's 114 now.
	const int64_t m = (flipped ? static_cast<int64_t>(mo->z) + h - h / 2 : static_cast<int64_t>(mo->z) + h / 2) -
		mo->momz;
	const bool passes = flipped ? m <= s : m >= s;
	if (rising)
	{
		if (passes && !under)
			Splash(mo, s);
	}
	else
	{
		if (passes)
			Splash(mo, s);
		const pslope_t *slope = flipped ? surface.bottom : surface.top;
		const uint32_t tilt = slope ? FixedAbsU(slope->zdelta) : 0;
		// Skipping needs an almost level surface, with a zdelta up to about 0.048. Each skip costs
		// a fifth of the level speed and is counted until the object touches ground.
		if (!P_MobjWasRemoved(mo) && move_hooks.water_skip && move_hooks.water_skip(mo) && tilt <= kSkipSlope)
		{
			mo->momx = static_cast<fixed16_t>(static_cast<int64_t>(mo->momx) * 4 / 5);
			mo->momy = static_cast<fixed16_t>(static_cast<int64_t>(mo->momy) * 4 / 5);
			mo->momz = flip * 5 * mapobjectscale;
			mo->waterskip++;
		}
	}
	// Goo takes precedence over lava, and lava over the ordinary sound.
	P_StartMobjSound(mo, goo ? 106 : (mo->eflags & MFE_TOUCHLAVA) ? 61 : 62);
	// Runs after a skip has replaced momz, so the bubble count follows the new upward speed and
	// not the fall.
	Bubbles(mo);
}
