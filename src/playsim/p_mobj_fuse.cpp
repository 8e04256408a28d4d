// The state countdown, fuses, firing and squish steps, pushables, and the
// movement tics of scenery objects, players' objects and rings.
#include <initializer_list>

#include "lua/lua_script.h"
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_user.h"
#include "state/d_netstate.h"
#include "world/r_geometry.h"
#include "resources/r_skins.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

bool Gone(const mobj_t *mobj)
{
	return P_MobjWasRemoved(mobj);
}

// The hook is optional, and an sfx of 0 or less counts as no sound, so callers can pass an info
// field without testing it first.
void StartSound(const mobj_t *origin, int32_t sfx)
{
	if (mobj_hooks.start_sound && sfx > 0)
		mobj_hooks.start_sound(origin, sfx);
}

void StopSound(const mobj_t *origin)
{
	if (mobj_hooks.stop_sound)
		mobj_hooks.stop_sound(origin);
}

// The next frame of an in-state animation.
void AnimateFrame(mobj_t *mobj)
{
	const state_t *st = mobj->state;
	// Reloads the countdown that CycleState runs down: var2 is the number of tics each animation
	// frame lasts.
	mobj->anim_duration = static_cast<uint16_t>(st ? st->var2 : 0);
	if (mobj->sprite == SPR_PLAY)
	{
		if (!mobj->skin)
			return;
		mobj->frame++;
		const uint64_t frames = mobj->skin->sprites[mobj->sprite2].numframes;
		// The low bits hold the frame number and the rest hold flags, so wrapping clears only the
		// number and starts again at frame 0.
		if ((mobj->frame & FF_FRAMEMASK) >= frames)
			mobj->frame &= ~FF_FRAMEMASK;
		return;
	}
	if (!st)
		return;
	// var1 is how many frames follow the first one. With first 4 and var1 3, frames 4 to 7 play:
	// stepping on from 7 gives next 8 at distance 4, which exceeds 3, so the animation returns to
	// 4. In reverse, a first frame of 7 runs down to 4 and then returns to 7.
	const uint32_t first = st->frame & FF_FRAMEMASK, low = mobj->frame & FF_FRAMEMASK;
	uint32_t next;
	int32_t distance;
	if (mobj->frame & FF_REVERSEANIM)
	{
		next = (low - 1) & FF_FRAMEMASK;
		distance = static_cast<int32_t>(first) - static_cast<int32_t>(next);
	}
	else
	{
		next = (low + 1) & FF_FRAMEMASK;
		distance = static_cast<int32_t>(next) - static_cast<int32_t>(first);
	}
	if (distance > st->var1)
		next = first;
	mobj->frame = (mobj->frame & ~FF_FRAMEMASK) | next;
}

// The state setter is a template parameter so that ordinary objects and players' objects share one
// countdown. A state change may remove the object, so callers must test for that before they use
// it again.
template <bool (*SetState)(mobj_t *, int32_t)>
void CycleState(mobj_t *mobj)
{
	// The animation has its own counter and is stepped before the test of tics below, so an object
	// that holds one state forever still animates.
	if ((mobj->frame & FF_ANIMATE) && --mobj->anim_duration == 0)
		AnimateFrame(mobj);
	if (mobj->tics == -1)
		return;
	if (--mobj->tics == 0 && mobj->state)
		SetState(mobj, mobj->state->nextstate);
}

bool BlinksAlways(mobjtype_t type)
{
	return type == MT_MONITOR_PART || type == MT_BATTLEUFO || type == MT_BATTLEUFO_LEG;
}

bool BlinksNearEnd(mobjtype_t type)
{
	switch (type)
	{
	case MT_FALLINGROCK:
	case MT_RANDOMITEM:
	case MT_FLOATINGITEM:
	case MT_BOLZANITEM:
	case MT_BLENDEYE_BLUBBO:
	case MT_ZUDA_PARTICLE:
	case MT_EMERALD:
	case MT_POGOSPRING: return true;
	default: return false;
	}
}

// The constant false lets a fuse handler remove the object and report it in a single return
// statement.
bool Removed(mobj_t *mobj)
{
	P_RemoveMobj(mobj);
	return false;
}

// Cycles through dormant for 30 tics, tell for 30 and shoot for 40, or 100 tics a round. A state
// that is neither tell nor dormant leads to dormant. The result is false even though the object
// lives on.
bool LavafallFuse(mobj_t *mobj)
{
	if (mobj->state == &states[S_LAVAFALL_TELL])
	{
		mobj->fuse = 40;
		P_SetMobjState(mobj, S_LAVAFALL_SHOOT);
		if (!Gone(mobj))
		{
			StopSound(mobj);
			StartSound(mobj, mobj->info->attacksound);
		}
	}
	else if (mobj->state == &states[S_LAVAFALL_DORMANT])
	{
		mobj->fuse = 30;
		P_SetMobjState(mobj, S_LAVAFALL_TELL);
		if (!Gone(mobj))
			StartSound(mobj, mobj->info->seesound);
	}
	else
	{
		mobj->fuse = 30;
		P_SetMobjState(mobj, S_LAVAFALL_DORMANT);
		if (!Gone(mobj))
			StopSound(mobj);
	}
	return false;
}

bool RandomItemFuse(mobj_t *mobj)
{
	if (mobj->flags2 & MF2_DONTRESPAWN)
		return Removed(mobj);
	const bool circuit = think_hooks.circuit && think_hooks.circuit();
	if (circuit || mobj->state != &states[S_INVISIBLE])
	{
		// The blinking in P_FuseThink flips RF_DONTDRAW and can leave it set when the fuse ends,
		// so it is cleared here together with the translucency, and the item collides with things
		// again.
		mobj->flags &= ~MF_NOCLIPTHING;
		mobj->renderflags &= ~(RF_DONTDRAW | RF_TRANSMASK);
		return false;
	}
	return true;
}

constexpr int32_t kSPBItem = 11;

bool ItemCapsuleFuse(mobj_t *mobj)
{
	// The fuse has just reached 0, so adding 17 brings the capsule back here 17 tics later, again
	// and again while the hook reports an SPB in the game.
	if (mobj->threshold == kSPBItem && think_hooks.spb_in_game && think_hooks.spb_in_game())
	{
		mobj->fuse += 17;
		return true;
	}
	// A capsule placed by the map is made anew from its map thing. One without a map thing gets a
	// fresh object at the same spot, and its threshold and movecount must be copied before the old
	// one goes.
	if (mobj->spawnpoint)
		P_SpawnMapThing(mobj->spawnpoint);
	else
	{
		mobj_t *fresh = P_SpawnMobj(mobj->x, mobj->y, mobj->z, mobj->type);
		if (!Gone(fresh))
		{
			fresh->threshold = mobj->threshold;
			fresh->movecount = mobj->movecount;
		}
	}
	return Removed(mobj);
}

bool FuseEnd(mobj_t *mobj)
{
	switch (mobj->type)
	{
	case MT_PLAYER: return true;
	case MT_EMERALD: Obj_GiveEmerald(mobj); return Removed(mobj);
	case MT_SPIKE:
	case MT_WALLSPIKE:
		// args[0] is the number of tics until the spike's next change of state, so the fuse is
		// armed anew each time it ends.
		P_SetMobjState(mobj, mobj->state->nextstate);
		mobj->fuse = mobj->args[0];
		return !Gone(mobj);
	case MT_LAVAFALL: return LavafallFuse(mobj);
	case MT_RANDOMITEM: return RandomItemFuse(mobj);
	case MT_ITEMCAPSULE: return ItemCapsuleFuse(mobj);
	// A hand that popped in stays while its player needs it; one that popped out goes.
	case MT_SERVANTHAND: return Obj_ServantHandFuse(mobj) || Removed(mobj);
	case MT_SPB: Obj_SPBExplode(mobj); break;
	case MT_ADVENTUREAIRBOOSTER: Obj_AdventureAirBoosterFuse(mobj); break;
	case MT_SNEAKERPANELSPAWNER: Obj_SneakerPanelSpawnerFuse(mobj); break;
	default: P_SetMobjState(mobj, mobj->info->xdeathstate); break;
	}
	return !Gone(mobj);
}

} // namespace

void P_CycleMobjState(mobj_t *mobj)
{
	CycleState<P_SetMobjState>(mobj);
}

void P_CyclePlayerMobjState(mobj_t *mobj)
{
	CycleState<P_SetPlayerMobjState>(mobj);
}

// Expects a running fuse: one that is already 0 would be stepped past zero and not end here. False
// tells the caller to stop, but does not prove that the object is gone, since a lava fall or a
// random item that has just become solid returns it while alive.
bool P_FuseThink(mobj_t *mobj)
{
	// The test comes before the countdown, so the types in the second list blink from fuse 35 down
	// to 1.
	if (BlinksAlways(mobj->type) || (BlinksNearEnd(mobj->type) && mobj->fuse <= 35))
		mobj->renderflags ^= RF_DONTDRAW;
	if (--mobj->fuse != 0)
		return true;
	// A hook that returns true replaces the default ending. It may also have removed the object,
	// so the result then depends on that alone.
	if (LUA_HookMobj(mobj, MobjFuse) || Gone(mobj))
		return !Gone(mobj);
	return FuseEnd(mobj);
}

void P_FiringThink(mobj_t *mobj)
{
	mobj_t *target = mobj->target;
	if (!target || mobj->health <= 0)
		return;
	// The object turns to its target on every call but fires only when leveltime is odd, which
	// makes one missile every second tic. extravalue1 holds the missile's type.
	mobj->angle = R_PointToAngle2(mobj->x, mobj->y, target->x, target->y);
	if (!(leveltime & 1))
		return;
	mobj_t *missile = P_SpawnMissile(mobj, target, mobj->extravalue1);
	if (Gone(missile))
		return;
	if (mobj->flags2 & MF2_SUPERFIRE)
		missile->flags2 |= MF2_SUPERFIRE;
	StartSound(missile, mobj->info->attacksound);
}

void K_MineExplodeThink(mobj_t *mobj)
{
	const state_t *st = mobj->state;
	// st->tics is the length given in the state table, not what is left of mobj->tics, so the
	// attack repeats on each call while such a state lasts.
	if (st && st->action == A_SSMineExplode && st->tics >= 2 && think_hooks.mine_explode_attack)
		think_hooks.mine_explode_attack(mobj, mobj->info->painchance, st->var1);
}

void P_SquishThink(mobj_t *mobj)
{
	const bool orbiting = mobj->player && P_PlayerOrbit(mobj->player);
	if (!(mobj->flags & MF_NOSQUISH) && !(mobj->eflags & MFE_SLOPELAUNCHED) && !orbiting && think_hooks.squish)
		think_hooks.squish(mobj);
	// Stored after the hook has run, so the hook still finds the previous value in lastmomz. It is
	// stored even when the squish itself is skipped.
	mobj->lastmomz = mobj->momz;
}

namespace
{

// A pushable snowman or gargoyle reappears at its map position.
void ReturnToStart(mobj_t *mobj)
{
	const mapthing_t *mt = mobj->spawnpoint;
	const fixed16_t x = mt->x * FRACUNIT, y = mt->y * FRACUNIT;
	// Map coordinates are whole units and are scaled by FRACUNIT. A map height of 0 stands for the
	// floor of the sector at that point, not for height 0.
	const fixed16_t z = mt->z ? mt->z * FRACUNIT : R_PointInSubsector(x, y)->sector->floorheight;
	mobj_t *fresh = P_SpawnMobj(x, y, z, mobj->type);
	if (!Gone(fresh))
	{
		fresh->spawnpoint = mobj->spawnpoint;
		// The object is unlinked while its flags change, because P_SetThingPosition goes by the
		// flags when it decides which lists to link it into.
		P_UnsetThingPosition(fresh);
		fresh->flags = mobj->flags;
		P_SetThingPosition(fresh);
		fresh->flags2 = mobj->flags2;
		fresh->flags |= MF_PUSHABLE;
	}
	P_RemoveMobj(mobj);
}

} // namespace

void P_PushableThinker(mobj_t *mobj)
{
	if (!udmf)
		P_CheckMobjTrigger(mobj, true);
	if (Gone(mobj))
		return;
	// A pushable at rest still makes a move of zero distance, so its place is checked again in
	// case its surroundings have changed.
	if ((mobj->flags & MF_PUSHABLE) && !mobj->momx && !mobj->momy)
		P_TryMove(mobj, mobj->x, mobj->y, true, nullptr);
	if (Gone(mobj))
		return;
	// Acts while one tic of the fuse is left, so the object is replaced before the fuse can end in
	// the ordinary way.
	if (mobj->fuse == 1 && (mobj->type == MT_SNOWMAN || mobj->type == MT_GARGOYLE) && mobj->spawnpoint)
		ReturnToStart(mobj);
}

namespace
{

void SoftLanding(mobj_t *mobj)
{
	mobj->renderflags |= RF_OBJECTSLOPESPLAT | RF_NOSPLATBILLBOARD;
	if (mobj->tics & 1)
		mobj->renderflags |= RF_DONTDRAW;
	else
		mobj->renderflags &= ~RF_DONTDRAW;
	const mobj_t *target = mobj->target;
	if (Gone(target))
		return;
	P_MoveOrigin(mobj, target->x, target->y, target->floorz);
	if (Gone(mobj))
		return;
	mobj->standingslope = target->standingslope;
	// Only a target in the air that falls faster than 24 scaled units a tic leaves a ghost. At a
	// map scale of 1, a momz of -30 units gives a ghost that rises at 30, and -20 gives none.
	if (P_IsObjectOnGround(target) || target->momz >= -24 * mapobjectscale)
		return;
	mobj_t *ghost = P_SpawnGhostMobj(mobj);
	if (Gone(ghost))
		return;
	ghost->z = target->z;
	ghost->momz = -target->momz;
	ghost->standingslope = nullptr;
	ghost->renderflags = mobj->renderflags;
	ghost->fuse = 16;
	ghost->extravalue1 = 1;
	ghost->extravalue2 = 0;
}

// Vertical movement or rest of a scenery object; false when it is gone.
bool SceneryVertical(mobj_t *mobj)
{
	if (P_MobjIsResting(mobj))
	{
		mobj->pmomz = 0;
		mobj->eflags &= static_cast<uint16_t>(~MFE_JUSTHITFLOOR);
		return true;
	}
	if (!P_SceneryZMovement(mobj) || Gone(mobj))
		return false;
	P_CheckPosition(mobj, mobj->x, mobj->y, nullptr);
	if (Gone(mobj))
		return false;
	// g_tm is shared by the position checks, so its results are copied before another check
	// overwrites them.
	mobj->floorz = g_tm.floorz;
	mobj->ceilingz = g_tm.ceilingz;
	mobj->floorrover = g_tm.floorrover;
	mobj->ceilingrover = g_tm.ceilingrover;
	return true;
}

} // namespace

void P_SceneryThinker(mobj_t *mobj)
{
	if (mobj->momx || mobj->momy)
	{
		P_SceneryXYMovement(mobj);
		if (Gone(mobj))
			return;
	}
	if (!SceneryVertical(mobj))
		return;
	// The countdown runs before the steps below, so SoftLanding blinks by the tics already counted
	// down.
	P_CycleMobjState(mobj);
	if (Gone(mobj))
		return;
	if (mobj->type == MT_SOFTLANDING)
		SoftLanding(mobj);
	else if (mobj->type == MT_RANDOMAUDIENCE)
		Obj_AudienceThink(mobj, mobj->flags2 & MF2_AMBUSH, mobj->flags2 & MF2_DONTRESPAWN);
}

namespace
{

// Needs mobj->player to be set, as it is read without a test.
bool FlightWithoutCollision(const mobj_t *mobj)
{
	const player_t *player = mobj->player;
	return (player->carry == CR_ZOOMTUBE && !Gone(mobj->tracer)) || player->respawn.state == 1 ||
		P_PlayerOrbit(mobj->player);
}

void FreeFlight(mobj_t *mobj)
{
	// The position is changed directly below, without P_TryMove, so the special lines on the way
	// are triggered first, while x and y are still the starting point.
	P_HitSpecialLines(mobj, mobj->x, mobj->y, mobj->momx, mobj->momy);
	if (Gone(mobj))
		return;
	P_UnsetThingPosition(mobj);
	mobj->x += mobj->momx;
	mobj->y += mobj->momy;
	mobj->z += mobj->momz;
	P_SetThingPosition(mobj);
	P_CheckPosition(mobj, mobj->x, mobj->y, nullptr);
	if (Gone(mobj))
		return;
	mobj->floorz = g_tm.floorz;
	mobj->ceilingz = g_tm.ceilingz;
	mobj->terrain = nullptr;
	P_CyclePlayerMobjState(mobj);
}

// The 3D floor's surface that the object stands on (its bottom when flipped).
bool OnSurface(const mobj_t *mobj, const ffloor_t *rover)
{
	// A 3D floor takes its shape from a control sector, whose ceiling is the top and whose floor
	// is the bottom. The heights must match exactly, so an object slightly above the surface does
	// not count.
	const sector_t *control = &sectors[rover->secnum];
	if (mobj->eflags & MFE_VERTICALFLIP)
		return P_MobjFloorZ(mobj, control, nullptr, mobj->x, mobj->y, nullptr, false, false) == mobj->z + mobj->height;
	return P_MobjCeilingZ(mobj, control, nullptr, mobj->x, mobj->y, nullptr, false, false) == mobj->z;
}

// Goes through the list of touched sectors, so it also reaches floors that the object overlaps
// only with its edge.
template <typename Fn>
void ForTouchedFFloors(const mobj_t *mobj, Fn fn)
{
	for (const msecnode_t *node = mobj->touching_sectorlist; node; node = node->m_sectorlist_next)
		for (ffloor_t *rover = node->m_sector->ffloors; rover; rover = rover->next)
			if (rover->fofflags & FOF_EXISTS)
				fn(rover);
}

void CrumbleFloors(mobj_t *mobj)
{
	if (mobj->player->spectator && netgame)
		return;
	ForTouchedFFloors(mobj, [&](ffloor_t *rover) {
		if ((rover->fofflags & FOF_CRUMBLE) && OnSurface(mobj, rover))
			EV_StartCrumble(&sectors[rover->secnum], rover, rover->fofflags & FOF_FLOATBOB, mobj->player, rover->alpha,
				!(rover->fofflags & FOF_NORETURN));
	});
}

void BobWater(mobj_t *mobj)
{
	const bool flip = mobj->eflags & MFE_VERTICALFLIP;
	if (!CheckForFloatBob || !(flip ? mobj->momz > 0 : mobj->momz < 0))
		return;
	// The swimmable floor and the bobbing one need not be the same: the first pass looks for any
	// water, and the second bounces the floors in reach.
	bool swimmable = false;
	ForTouchedFFloors(mobj, [&](ffloor_t *rover) { swimmable |= (rover->fofflags & FOF_SWIMMABLE) != 0; });
	if (!swimmable)
		return;
	const fixed16_t reach = mobj->momz < 0 ? -mobj->momz : mobj->momz;
	ForTouchedFFloors(mobj, [&](ffloor_t *rover) {
		if (!(rover->fofflags & FOF_FLOATBOB))
			return;
		const fixed16_t surface = flip ? *rover->bottomheight : *rover->topheight;
		const fixed16_t edge = flip ? mobj->z + mobj->height : mobj->z;
		// Falling at 8 units a tic with the feet 5 above the surface gives a gap of 5 within a
		// reach of 8, so the sector is bounced with +8. The 64-bit difference cannot overflow.
		const int64_t gap = static_cast<int64_t>(surface) - edge;
		if ((gap < 0 ? -gap : gap) <= reach)
			EV_BounceSector(&sectors[rover->secnum], -mobj->momz, rover->master);
	});
}

} // namespace

void P_PlayerMobjThinker(mobj_t *mobj)
{
	P_MobjCheckWater(mobj);
	if (Gone(mobj))
		return;
	P_ButteredSlope(mobj);
	// Cleared before the movement, so that a flag found later in the tic was set by this tic's own
	// movement.
	mobj->eflags &= static_cast<uint16_t>(~MFE_JUSTSTEPPEDDOWN);
	if (FlightWithoutCollision(mobj))
	{
		FreeFlight(mobj);
		return;
	}
	P_GetMobjGravity(mobj);
	if (mobj->momx || mobj->momy)
		P_XYMovement(mobj);
	else
		P_TryMove(mobj, mobj->x, mobj->y, true, nullptr);
	if (Gone(mobj))
		return;
	CrumbleFloors(mobj);
	BobWater(mobj);
	if (P_MobjIsResting(mobj))
		mobj->eflags &= static_cast<uint16_t>(~MFE_JUSTHITFLOOR);
	else
	{
		P_PlayerZMovement(mobj);
		if (Gone(mobj))
			return;
		P_CheckPosition(mobj, mobj->x, mobj->y, nullptr);
		if (Gone(mobj))
			return;
	}
	P_SquishThink(mobj);
	if (think_hooks.update_terrain_overlay)
		think_hooks.update_terrain_overlay(mobj);
	if (!Gone(mobj))
		P_CyclePlayerMobjState(mobj);
}

namespace
{

constexpr uint16_t SKINCOLOR_YELLOW = 40;

// The ring's fuse: blinks over its last 105 tics, then turns into a sparkle.
// False when the ring is gone.
bool RingFuse(mobj_t *ring)
{
	if (!ring->fuse)
		return true;
	// The old value is compared and then lowered, so blinking starts at exactly 105. A fuse of 1
	// drops to 0 here and goes on to the ending below.
	if (ring->fuse-- <= 105)
	{
		if (leveltime & 1)
			ring->renderflags |= RF_DONTDRAW;
		else
			ring->renderflags &= ~RF_DONTDRAW;
	}
	if (ring->fuse)
		return true;
	if (LUA_HookMobj(ring, MobjFuse) || Gone(ring))
		return !Gone(ring);
	ring->renderflags &= ~RF_DONTDRAW;
	mobj_t *sparkle = P_SpawnMobj(ring->x, ring->y, ring->z, MT_SIGNSPARKLE);
	if (!Gone(sparkle))
	{
		if (think_hooks.match_extra_flags)
			think_hooks.match_extra_flags(sparkle, ring);
		sparkle->colorized = 1;
		sparkle->color = ring->color ? ring->color : SKINCOLOR_YELLOW;
	}
	P_RemoveMobj(ring);
	return false;
}

} // namespace

void P_RingThinker(mobj_t *mobj)
{
	if (mobj->momx || mobj->momy)
	{
		trymoveresult_t result{};
		// A failed move can also mean that the ring was removed on contact, so the bounce is tried
		// only if it still exists.
		if (!P_SceneryTryMove(mobj, mobj->x + mobj->momx, mobj->y + mobj->momy, &result) && !Gone(mobj))
			P_BounceMove(mobj, &result);
		if (Gone(mobj))
			return;
	}
	if (mobj->momz)
	{
		P_RingZMovement(mobj);
		if (Gone(mobj))
			return;
		P_CheckPosition(mobj, mobj->x, mobj->y, nullptr);
		if (Gone(mobj))
			return;
	}
	if (RingFuse(mobj))
		P_CycleMobjState(mobj);
}

// True means that the object is gone or ended the tic exactly where it began; false means that it
// moved. A caller that wants to use the object after true must test for removal itself.
bool P_RailThinker(mobj_t *mobj)
{
	const fixed16_t x = mobj->x, y = mobj->y, z = mobj->z;
	if (mobj->momx || mobj->momy)
	{
		P_XYMovement(mobj);
		if (Gone(mobj))
			return true;
	}
	if (mobj->momz && (!P_ZMovement(mobj) || Gone(mobj)))
		return true;
	return mobj->x == x && mobj->y == y && mobj->z == z;
}
