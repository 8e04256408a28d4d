// The chain of objects a zuda holds out (hnext from the zuda, hprev back):
// keeping it in step with the held count, dropping it on a hit, destroying and
// repairing it, and taking a player's items away; and the tilt of a held or
// laid item to the ground under it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "kart/k_roulette.h"

namespace
{

// Keeps the linked objects behind a zuda consistent with its item fields. Routines that walk the
// links do so through Chain, which copies them into a vector first, so members can be killed or
// removed during the loop. Because one removal may bring down others, each loop tests its object
// again before use. The order in K_DropItems matters: the chain is dropped first, what is still
// held becomes a paper item, and K_StripItems then clears the rest. K_CalculateBananaSlope stands
// apart and only picks the slope an item tilts to.
constexpr binangle_t kAngle60 = ANGLE_180 / 3;

// A null pointer counts as removed too, which is what ends a walk at the last hnext.
bool Live(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo);
}

bool LiveZuda(const player_t *player)
{
	return player && Live(player->mo);
}

// The chain from first, stopping at a removed object, at the zuda itself and
// at an object met again (a script may have closed the chain into a ring).
std::vector<mobj_t *> Chain(mobj_t *first, const mobj_t *zuda)
{
	// The search for a repeat is linear, which suits the short chains held here.
	std::vector<mobj_t *> chain;
	for (mobj_t *mo = first; Live(mo) && mo != zuda; mo = mo->hnext)
	{
		if (std::find(chain.begin(), chain.end(), mo) != chain.end())
			break;
		chain.push_back(mo);
	}
	return chain;
}

void ClearHnext(mobj_t *mo)
{
	// Links are changed through P_SetTarget2 rather than by plain assignment, so that the engine's
	// reference counts stay right.
	P_SetTarget2(&mo->hnext, static_cast<mobj_t *>(nullptr));
}

// Moves an object by its own height in its gravity direction.
void LiftByHeight(mobj_t *mo)
{
	mo->z = K_Saturate(static_cast<int64_t>(mo->z) + static_cast<int64_t>(mo->height) * P_MobjFlip(mo));
}

void PlayDeathSound(const mobj_t *mo)
{
	if (zuda_item_hooks.info)
		P_StartMobjSound(mo, zuda_item_hooks.info(mo->type).deathsound);
}

// What a held object becomes when dropped.
struct droprule_t
{
	zudaitemobj_t held, dropped;
	bool laid;    // laid in place, else flung out
	bool single;  // a mine or drop target: one of the held count
	bool abandon; // the whole drop is abandoned
};

// A held kind without a row here is skipped by K_DropHnextList and neither copied nor removed, so
// a new droppable kind needs its own row.
constexpr droprule_t kDropRules[] = {
	{ZITEM_BOLZANITEM_SHIELD, ZITEM_BOLZANITEM, true, false, false},
	{ZITEM_BANANA_SHIELD, ZITEM_BANANA, true, false, false},
	{ZITEM_SSMINE_SHIELD, ZITEM_SSMINE, true, true, false},
	{ZITEM_DROPTARGET_SHIELD, ZITEM_DROPTARGET, true, true, false},
	{ZITEM_ZEDEROVO_SHIELD, ZITEM_ZEDEROVO, false, false, false},
	{ZITEM_RIDU_SHIELD, ZITEM_RIDU, false, false, false},
	{ZITEM_ROCKETSNEAKER, ZITEM_ROCKETSNEAKER, false, false, true},
	{ZITEM_GARDENTOP, ZITEM_GARDENTOP, false, false, true},
	{ZITEM_SINK_SHIELD, ZITEM_SINK, false, false, true},
};

const droprule_t *DropRule(const mobj_t *mo)
{
	for (const droprule_t &rule : kDropRules)
		if (K_IsItemType(mo, rule.held))
			return &rule;
	return nullptr;
}

// The dropped copy of a held object: where it hung, looking as it looked.
mobj_t *SpawnDropped(player_t *player, mobj_t *held, zudaitemobj_t kind)
{
	mobj_t *zuda = player->mo;
	mobj_t *drop = P_SpawnMobj(held->x, held->y, held->z, K_ItemType(kind));
	if (P_MobjWasRemoved(drop))
		return nullptr;
	// The zuda becomes the target, so the dropped object still knows whose it was.
	P_SetTarget2(&drop->target, zuda);
	drop->angle = held->angle;
	P_SetScale(drop, held->scale);
	drop->scalespeed = held->scalespeed;
	// The copy starts at the held scale and moves from there to the full item scale.
	drop->destscale = K_ItemScaleForPlayer(player);
	drop->spriteyscale = held->spriteyscale;
	drop->flags2 = held->flags2;
	drop->eflags = held->eflags;
	drop->renderflags = held->renderflags;
	drop->color = held->color;
	drop->colorized = held->colorized;
	drop->floorz = held->floorz;
	drop->ceilingz = held->ceilingz;
	drop->health = held->health;
	drop->hitlag = held->hitlag;
	drop->pitch = held->pitch;
	// The previous position is copied as well, so drawing between tics carries on from the held
	// object.
	drop->old_x = held->old_x;
	drop->old_y = held->old_y;
	drop->old_z = held->old_z;
	// Keeps the copy from colliding while it is being placed. LayInPlace clears the flag again;
	// FlingOut leaves it set.
	drop->flags |= MF_NOCLIPTHING;
	return drop;
}

// A dropped object snaps to the surface under (over, upside down) a grounded zuda.
void SnapToSurface(const mobj_t *zuda, mobj_t *drop)
{
	// In the air the drop keeps the height at which it hung.
	if (!P_IsObjectOnGround(zuda))
		return;
	if (drop->eflags & MFE_VERTICALFLIP)
	{
		// The mirror of the floor case: the ceiling must lie within one drop height of the zuda's
		// head.
		if (static_cast<int64_t>(drop->ceilingz) < static_cast<int64_t>(zuda->z) + zuda->height + drop->height)
			drop->z = drop->ceilingz - drop->height;
	}
	else if (static_cast<int64_t>(drop->floorz) > static_cast<int64_t>(zuda->z) - drop->height)
		drop->z = drop->floorz;
}

void LayInPlace(mobj_t *held, mobj_t *drop, bool droptarget)
{
	drop->threshold = 10;
	drop->flags &= ~MF_NOCLIPTHING;
	// A drop target hit while held is still in hitlag, so its momentum, reaction time and pain
	// state pass to the copy and the hit plays on.
	if (droptarget && held->hitlag > 0)
	{
		drop->momx = held->momx;
		drop->momy = held->momy;
		drop->momz = held->momz;
		drop->reactiontime = held->reactiontime;
		if (zuda_item_hooks.info)
			P_SetMobjState(drop, zuda_item_hooks.info(drop->type).painstate);
	}
}

void FlingOut(player_t *player, mobj_t *held, mobj_t *drop, zudaitemobj_t kind)
{
	mobj_t *zuda = player->mo;
	const zudatypeinfo_t info = zuda_item_hooks.info ? zuda_item_hooks.info(drop->type) : zudatypeinfo_t{};
	// An item held at less than full size hangs close in, so it is first moved clear of the zuda.
	if (held->destscale < K_ItemScaleForPlayer(player))
	{
		const fixed16_t r = FixedMul(info.radius, drop->scale);
		// The two half-diagonals added together: radii of 16 and 32 give 22.6 + 45.3, about 68
		// units, enough to part the two boxes at any angle.
		const fixed16_t dist = K_Saturate(
			static_cast<int64_t>(FixedHypot(zuda->radius, zuda->radius)) + FixedHypot(r, r));
		const uint32_t flags = drop->flags;
		// With clipping off, walls and things do not block the move; the saved flags are put back
		// straight after.
		drop->flags |= MF_NOCLIP | MF_NOCLIPTHING;
		P_MoveOrigin(drop, zuda->x + P_ReturnThrustX(zuda, held->angle, dist),
			zuda->y + P_ReturnThrustY(zuda, held->angle, dist), drop->z);
		drop->flags = flags;
	}
	if (kind == ZITEM_ZEDEROVO)
		K_ItemHook(zuda_item_hooks.zederovo_drop, drop);
	else
		drop->flags2 |= MF2_AMBUSH;
	const int32_t flip = P_MobjFlip(drop);
	// One raw unit along gravity's up direction, just off any surface it was snapped to.
	drop->z += flip;
	drop->momx = zuda->momx / 2;
	drop->momy = zuda->momy / 2;
	drop->momz = K_Saturate(3 * static_cast<int64_t>(mapobjectscale) * flip);
	// Under water the toss keeps 58.5 percent of its height speed: 3 becomes 1.755.
	if (drop->eflags & MFE_UNDERWATER)
		drop->momz = K_Saturate(static_cast<int64_t>(drop->momz) * 117 / 200);
	// Adds a sideways push, at right angles to the held angle, to half of the zuda's own motion.
	P_Thrust(drop, held->angle - ANGLE_90, K_ScaledUnits(6, mapobjectscale));
	drop->movecount = 2;
	// Tics of -1 hold the state for good, so the object does not run on through its death
	// animation.
	if (info.deathstate && P_SetMobjState(drop, info.deathstate))
		drop->tics = -1;
	if (kind == ZITEM_RIDU)
		drop->z = K_Saturate(static_cast<int64_t>(drop->z) + static_cast<int64_t>(20) * drop->scale * flip);
	else
		drop->angle -= ANGLE_90;
}

// The point one radius from (x, y) on each axis toward the side the slope's
// normal leans to: where a plane under an object is sampled.
void SlopeSample(const pslope_t *slope, fixed16_t radius, fixed16_t *x, fixed16_t *y)
{
	// Without a slope the plane is level, and the point given serves as it is.
	if (!slope)
		return;
	*x = FixedWrapAdd(*x, slope->normal.x < 0 ? -radius : radius);
	*y = FixedWrapAdd(*y, slope->normal.y < 0 ? -radius : radius);
}

// A surface an object may rest on: its height where sampled and its slope.
struct surface_t
{
	fixed16_t z;
	const pslope_t *slope;
};

surface_t SectorSurface(const sector_t *sector, fixed16_t x, fixed16_t y, fixed16_t radius, bool flip)
{
	const pslope_t *slope = flip ? sector->c_slope : sector->f_slope;
	SlopeSample(slope, radius, &x, &y);
	return {flip ? P_GetSectorCeilingZAt(sector, x, y) : P_GetSectorFloorZAt(sector, x, y), slope};
}

// The top (bottom when flip) of a 3D floor under an object.
surface_t FFloorSurface(const ffloor_t *rover, fixed16_t x, fixed16_t y, fixed16_t radius, bool bottom)
{
	const pslope_t *slope = bottom ? *rover->b_slope : *rover->t_slope;
	SlopeSample(slope, radius, &x, &y);
	return {bottom ? P_GetFFloorBottomZAt(rover, x, y) : P_GetFFloorTopZAt(rover, x, y), slope};
}

bool FFloorCounts(const ffloor_t *rover, bool player)
{
	// Quicksand counts even when it blocks nobody, since an object can sink into it; water never
	// does.
	const uint32_t flags = rover->fofflags;
	if (!(flags & FOF_EXISTS) || (flags & FOF_SWIMMABLE))
		return false;
	return (flags & (player ? FOF_BLOCKPLAYER : FOF_BLOCKOTHERS)) || (flags & FOF_QUICKSAND);
}

int64_t Distance(fixed16_t a, fixed16_t b)
{
	return std::llabs(static_cast<int64_t>(a) - b);
}

const sector_t *SectorAt(const mobj_t *mo, fixed16_t x, fixed16_t y)
{
	// Without the hook the object's own sector stands in, whatever x and y were asked for.
	if (zuda_hooks.point_in_subsector)
		return zuda_hooks.point_in_subsector(x, y)->sector;
	return mo->subsector ? mo->subsector->sector : nullptr;
}

} // namespace

// Starts from the sector's own floor, or its ceiling when flipped, lets 3D floors that lie closer
// replace it, and tilts the object to the slope of the last choice. The position is passed in
// separately, so it need not be the object's own.
void K_CalculateBananaSlope(mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius, fixed16_t height,
	bool flip, bool player)
{
	const sector_t *sector = SectorAt(mo, x, y);
	if (!sector)
	{
		// With no sector to sample, the object is levelled instead of keeping an old tilt.
		P_SetPitchRollFromSlope(mo, nullptr);
		return;
	}
	const fixed16_t top = K_Saturate(static_cast<int64_t>(z) + height);
	// Upright the object rests on its base z; upside down on its top.
	const fixed16_t base = flip ? top : z, away = flip ? z : top;
	surface_t choice = SectorSurface(sector, x, y, radius, flip);
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!FFloorCounts(rover, player))
			continue;
		if (rover->fofflags & FOF_QUICKSAND)
		{
			// An object overlapping quicksand rests level at its own base. That height then
			// becomes the one later 3D floors must beat.
			if (z < P_GetFFloorTopZAt(rover, x, y) && P_GetFFloorBottomZAt(rover, x, y) < top)
				choice = {base, nullptr};
			continue;
		}
		const surface_t face = FFloorSurface(rover, x, y, radius, flip);
		const bool beyond = flip ? face.z < choice.z : face.z > choice.z;
		// The face must be nearer the base than the far end, or it is overhead rather than
		// underfoot. For an object 32 high at z 0, a face at 10 counts (10 against 22), while one
		// at 20 does not (20 against 12).
		if (beyond && Distance(base, face.z) < Distance(away, face.z))
			choice = face;
	}
	P_SetPitchRollFromSlope(mo, choice.slope);
}

// With clean set, the whole chain goes. Otherwise movedir is read as a place counted from 1 and
// places past the held count go: with two items held, the object at place 3 is removed. A movedir
// of 0 is left alone.
void K_UpdateHnextList(player_t *player, bool clean)
{
	if (!LiveZuda(player))
		return;
	mobj_t *zuda = player->mo;
	for (mobj_t *item : Chain(zuda->hnext, zuda))
	{
		if (P_MobjWasRemoved(item))
			continue;
		if (clean || (item->movedir > 0 && item->movedir > player->itemamount))
			P_RemoveMobj(item);
	}
	// The zuda's link must not go on pointing at a removed object.
	if (zuda->hnext && P_MobjWasRemoved(zuda->hnext))
		ClearHnext(zuda);
}

void K_DropHnextList(player_t *player)
{
	if (!LiveZuda(player) || player->mo->health <= 0)
		return;
	mobj_t *zuda = player->mo;
	bool droppedsingle = false;
	for (mobj_t *held : Chain(zuda->hnext, zuda))
	{
		if (P_MobjWasRemoved(held) || held->health <= 0)
			continue;
		const droprule_t *rule = DropRule(held);
		if (!rule)
			continue;
		// Returns before the links, flags and counts are touched; objects already dropped in this
		// walk stay dropped.
		if (rule->abandon)
			return;
		mobj_t *drop = SpawnDropped(player, held, rule->dropped);
		if (drop)
		{
			SnapToSurface(zuda, drop);
			if (rule->laid)
				LayInPlace(held, drop, rule->dropped == ZITEM_DROPTARGET);
			else
			{
				drop->fuse = 280;
				FlingOut(player, held, drop, rule->dropped);
			}
		}
		droppedsingle |= rule->single;
		// The held object goes even if its copy could not be spawned, so nothing is left hanging
		// from a chain about to be cleared.
		P_RemoveMobj(held);
	}
	ClearHnext(zuda);
	player->bananadrag = 0;
	// Here only the flag falls; the item type and count stay with the player.
	if (player->itemflags & IF_BOLZANOUT)
	{
		player->itemflags &= ~IF_BOLZANOUT;
		return;
	}
	if (!(player->itemflags & IF_ITEMOUT))
		return;
	if (droppedsingle && player->itemamount > 1)
	{
		// The rest stay held, not out: with nothing on the chain an item
		// still marked out would be lost by the after-think.
		player->itemamount--;
		K_UnsetItemOut(player);
		return;
	}
	// Whatever was out was the whole stock, so the item slot is emptied.
	K_UnsetItemOut(player);
	player->itemtype = KITEM_NONE;
	player->itemamount = 0;
}

// Kills from the given object to the end of the chain; members before it are not touched. No zuda
// is passed as a stop, so the walk ends at a removed object or a repeat.
void K_KillBananaChain(mobj_t *banana, mobj_t *inflictor, mobj_t *source)
{
	for (mobj_t *mo : Chain(banana, nullptr))
	{
		if (P_MobjWasRemoved(mo) || mo->health <= 0)
			continue;
		// Lift and sound come before the kill, which may remove the object; the throw after it
		// needs the object to be still there.
		LiftByHeight(mo);
		PlayDeathSound(mo);
		P_KillMobj(mo, inflictor, source, 0);
		if (P_MobjWasRemoved(mo))
			continue;
		P_SetObjectMomZ(mo, 24 * FRACUNIT, false);
		// Thrown at a right angle to the line from the inflictor.
		if (Live(inflictor) && zuda_hooks.point_to_angle)
			P_InstaThrust(mo, zuda_hooks.point_to_angle(mo->x - inflictor->x, mo->y - inflictor->y) + ANGLE_90,
				16 * FRACUNIT);
	}
}

// Takes one object out of the chain, joins its neighbours, then renumbers what the zuda still
// holds. If the middle of three is lost, the other two become places 1 and 2 and the held count
// becomes 2.
void K_RepairOrbitChain(mobj_t *orbit)
{
	if (P_MobjWasRemoved(orbit))
		return;
	// Both neighbours are read first because the orbit's own links are cleared along the way.
	mobj_t *next = orbit->hnext, *prev = orbit->hprev;
	if (Live(next) && next->health > 0)
	{
		P_SetTarget2(&next->hprev, prev);
		ClearHnext(orbit);
	}
	if (Live(prev) && prev->health > 0)
	{
		P_SetTarget2(&prev->hnext, next);
		P_SetTarget2(&orbit->hprev, static_cast<mobj_t *>(nullptr));
	}
	mobj_t *zuda = orbit->target;
	if (!Live(zuda) || !zuda->player)
		return;
	player_t *player = zuda->player;
	int32_t walked = 0;
	for (mobj_t *mo : Chain(zuda->hnext, zuda))
	{
		if (P_MobjWasRemoved(mo))
			continue;
		// Objects beyond the held count are removed, so the count can shrink here but never grow.
		if (walked < player->itemamount)
			mo->movedir = ++walked;
		else
			P_RemoveMobj(mo);
	}
	player->itemamount = walked;
}

void K_DropRocketSneaker(player_t *player)
{
	if (!LiveZuda(player) || player->mo->health <= 0 || !Live(player->mo->hnext))
		return;
	mobj_t *zuda = player->mo;
	bool first = true;
	for (mobj_t *shoe : Chain(zuda->hnext, zuda))
	{
		if (P_MobjWasRemoved(shoe))
			continue;
		// Another kind of object ends the drop with the link and timer as they were.
		if (!K_IsItemType(shoe, ZITEM_ROCKETSNEAKER))
			return;
		// The shoes are not destroyed: they are shown, given weight and thrown off as loose
		// objects.
		shoe->renderflags &= ~RF_DONTDRAW;
		shoe->flags &= ~MF_NOGRAVITY;
		shoe->angle += ANGLE_45;
		LiftByHeight(shoe);
		PlayDeathSound(shoe);
		P_SetObjectMomZ(shoe, 24 * FRACUNIT, false);
		const binangle_t away = zuda_hooks.point_to_angle
			? zuda_hooks.point_to_angle(shoe->x - zuda->x, shoe->y - zuda->y)
			: 0;
		// The first shoe goes 60 degrees to one side and the others 60 degrees to the other, so a
		// pair flies apart.
		P_InstaThrust(shoe, first ? away - kAngle60 : away + kAngle60, 16 * FRACUNIT);
		// Added after the thrust, which sets the horizontal momentum outright and would wipe out
		// the zuda's share.
		shoe->momx = K_Saturate(static_cast<int64_t>(shoe->momx) + zuda->momx);
		shoe->momy = K_Saturate(static_cast<int64_t>(shoe->momy) + zuda->momy);
		shoe->momz = K_Saturate(static_cast<int64_t>(shoe->momz) + zuda->momz);
		shoe->extravalue2 = 1;
		first = false;
	}
	ClearHnext(zuda);
	player->rocketsneakertimer = 0;
}

void K_DropKitchenSink(player_t *player)
{
	// Looks at the head of the chain alone, so a sink further along would not be found.
	if (!LiveZuda(player) || !K_IsItemType(player->mo->hnext, ZITEM_SINK_SHIELD))
		return;
	P_KillMobj(player->mo->hnext, nullptr, nullptr, 0);
	ClearHnext(player->mo);
}

void K_StripItems(player_t *player)
{
	// Shoes and sink go first, while still linked; the clean sweep at the end would remove them
	// without their throw or death.
	K_DropRocketSneaker(player);
	K_DropKitchenSink(player);
	player->itemtype = KITEM_NONE;
	player->itemamount = 0;
	player->itemflags &= ~(IF_ITEMOUT | IF_BOLZANOUT);
	// A roulette running for a bolzan is left to finish.
	if (!player->roulette.bolzan)
		K_StopRoulette(&player->roulette);
	player->vedevartimer = 0;
	player->stealingtimer = 0;
	player->curshield = KSHIELD_NONE;
	player->bananadrag = 0;
	player->ruvazedcharge = 0;
	player->sadtimer = 0;
	// The player's fields are cleared even without a live zuda; the chain needs one.
	if (!LiveZuda(player))
		return;
	K_UpdateHnextList(player, true);
	ClearHnext(player->mo);
}

void K_DropItems(player_t *player)
{
	// This must precede the paper item, since it lowers the held count: with three mines and one
	// out, one is dropped and the other two go into the paper item.
	K_DropHnextList(player);
	if (LiveZuda(player) && player->itemamount)
		K_DropPaperItem(player, player->itemtype, player->itemamount);
	K_StripItems(player);
}

void K_PopPlayerShield(player_t *player)
{
	// Judged by the held item, not by curshield, so a player whose item is no shield is left
	// alone.
	if (!LiveZuda(player) || K_GetShieldFromItem(player->itemtype) == KSHIELD_NONE)
		return;
	if (player->itemtype == KITEM_LIGHTNINGSHIELD)
		K_ZudaSound(player->mo, "sfx_v3u7c", 255);
	if (player->curshield == KSHIELD_TOP)
	{
		// The hook takes over for the top; the item fields below are not cleared here.
		K_ItemHook(zuda_item_hooks.garden_top_destroy, player);
		return;
	}
	player->curshield = KSHIELD_NONE;
	player->itemtype = KITEM_NONE;
	player->itemamount = 0;
	K_UnsetItemOut(player);
}
