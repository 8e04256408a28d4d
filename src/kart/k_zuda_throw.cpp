// Items leaving a zuda: fired as missiles, lobbed forward in an arc or
// dropped behind; the land mine, punted mines and the Ridu's target.
#include <algorithm>
#include <cstdlib>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_slopes.h"

namespace
{

// The random class of item looks (a banana's tumble).
constexpr randclass_t kLookRandom = 3;

// Without the info hook this gives a zero-initialised record, so sizes, speeds and sounds read
// from it are zero and the throw code runs on with those.
zudatypeinfo_t Info(int32_t type)
{
	return zuda_item_hooks.info ? zuda_item_hooks.info(type) : zudatypeinfo_t{};
}

fixed16_t GameSpeedFactor()
{
	return K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed());
}

bool Flipped(const mobj_t *mo)
{
	return mo->eflags & MFE_VERTICALFLIP;
}

// Takes the zuda's upside-down state: the object hangs from the zuda's top.
void CopyFlip(const mobj_t *from, mobj_t *mo)
{
	// Adds the flip bits but clears none, so an upright source leaves the object as it was
	// spawned. The height sum is made in 64 bits because z plus a height can pass the 32-bit range
	// before K_Saturate clamps it.
	if (!Flipped(from))
		return;
	mo->eflags |= MFE_VERTICALFLIP;
	mo->flags2 |= from->flags2 & MF2_OBJECTFLIP;
	mo->z = K_Saturate(static_cast<int64_t>(mo->z) + from->height - FixedMul(mo->height, mo->scale));
}

// Clamps at the ends of the fixed range, so a position near the map's limit does not wrap round to
// the opposite side.
fixed16_t Add(fixed16_t a, fixed16_t b)
{
	return K_Saturate(static_cast<int64_t>(a) + b);
}

// The launch flash at the zuda's half height.
void SpawnFiredItem(mobj_t *zuda, fixed16_t scale)
{
	fixed16_t z = Add(zuda->z, zuda->height / 2);
	if (Flipped(zuda))
		z -= zuda->height;
	mobj_t *flash = P_SpawnMobj(zuda->x, zuda->y, z, K_ItemType(ZITEM_FIREDITEM));
	if (P_MobjWasRemoved(flash))
		return;
	if (Flipped(zuda))
	{
		flash->eflags |= MFE_VERTICALFLIP;
		flash->flags2 |= zuda->flags2 & MF2_OBJECTFLIP;
	}
	P_SetTarget2(&flash->target, zuda);
	// Flashes from here carry movecount 0; the one K_SpawnZudaMissile makes carries 1 together
	// with a movedir.
	flash->movecount = 0;
	P_SetScale(flash, scale);
	flash->destscale = scale;
}

// Where an item dropped behind goes: behind the last live object of the chain,
// else behind the zuda.
void DropPlace(mobj_t *zuda, zudaitemobj_t kind, fixed16_t &x, fixed16_t &y, binangle_t &angle)
{
	angle = zuda->angle;
	// The bubble trap ignores the chain and goes where the zuda will be after one tic of its
	// present momentum.
	if (kind == ZITEM_BUBBLESHIELDTRAP)
	{
		x = Add(zuda->x, zuda->momx);
		y = Add(zuda->y, zuda->momy);
		return;
	}
	const mobj_t *last = nullptr;
	int32_t steps = 0;
	// The walk ends at the end of the chain, at a removed or dead object, on coming back to the
	// zuda, or after 256 steps, so a chain that loops cannot hang the game.
	for (const mobj_t *mo = zuda->hnext; !P_MobjWasRemoved(mo) && mo->health > 0 && mo != zuda && steps < 256;
		 mo = mo->hnext, steps++)
		last = mo;
	if (last)
	{
		x = last->x;
		y = last->y;
		angle = last->angle;
		return;
	}
	const fixed16_t r = FixedMul(Info(K_ItemType(kind)).radius, mapobjectscale);
	// The diagonals of the two square bounding boxes are added, so they stay clear of each other
	// at whatever angle the zuda faces. With both radii at 16 units the distance is about 22.6 +
	// 22.6 = 45.3 units.
	const fixed16_t dist = Add(FixedHypot(zuda->radius, zuda->radius), FixedHypot(r, r));
	x = Add(zuda->x, P_ReturnThrustX(zuda, zuda->angle + ANGLE_180, dist));
	y = Add(zuda->y, P_ReturnThrustY(zuda, zuda->angle + ANGLE_180, dist));
}

// Throws forward with a strength of dir, 1 or 2, which scales both the rise and the forward speed.
// Returns null if the item could not be spawned.
mobj_t *ArcThrow(player_t *player, zudaitemobj_t kind, int32_t dir)
{
	mobj_t *zuda = player->mo;
	const fixed16_t speed = FixedMul(FixedMul(82 * FRACUNIT, GameSpeedFactor()), mapobjectscale);
	const fixed16_t scale = K_ItemScaleForPlayer(player);
	// Cleared before the spawn, so it is reset even when no item appears.
	player->bananadrag = 0;
	mobj_t *item = P_SpawnMobj(zuda->x, zuda->y, Add(zuda->z, zuda->height / 2), K_ItemType(kind));
	if (P_MobjWasRemoved(item))
		return nullptr;
	item->angle = zuda->angle;
	if (Flipped(zuda))
	{
		item->z -= zuda->height;
		item->eflags |= MFE_VERTICALFLIP;
		item->flags2 |= zuda->flags2 & MF2_OBJECTFLIP;
	}
	// A threshold above zero makes K_PuntMine leave a thrown mine alone.
	item->threshold = 10;
	P_SetTarget2(&item->target, zuda);
	P_StartMobjSound(zuda, Info(item->type).seesound);
	// Strength 1 gives a rise of 30 units and strength 2 gives 40. The zuda's own vertical speed
	// is divided by mapobjectscale and turned by its flip, so that it is in the same unscaled,
	// upward-positive units before the two are added.
	const fixed16_t rise = Add((10 * dir + 20) * FRACUNIT, FixedDiv(zuda->momz, mapobjectscale) * P_MobjFlip(zuda));
	P_SetObjectMomZ(item, rise, false);
	// Under water the rise is cut to 58.5 percent, so 30 units become 17.55. The product is made
	// in 64 bits, since a speed above about 280 units times 117 would overflow 32.
	if (item->eflags & MFE_UNDERWATER)
		item->momz = K_Saturate(static_cast<int64_t>(item->momz) * 117 / 200);
	// The forward push is multiplied by dir, so strength 2 doubles it, and the zuda's own momentum
	// comes on top undoubled.
	item->momx = Add(zuda->momx,
		K_Saturate(static_cast<int64_t>(FixedMul(finecosine[zuda->angle >> ANGLETOFINESHIFT], speed)) * dir));
	item->momy = Add(zuda->momy,
		K_Saturate(static_cast<int64_t>(FixedMul(finesine[zuda->angle >> ANGLETOFINESHIFT], speed)) * dir));
	item->extravalue2 = dir;
	P_SetScale(item, scale);
	item->destscale = scale;
	if (kind == ZITEM_BANANA)
	{
		// The flight was already worked out from the zuda's angle, so these random angles change
		// how the banana looks and not where it goes. Both draws come from the shared random
		// class, so their number and order matter.
		item->angle = FixedAngle(P_RandomRange(kLookRandom, -180, 180) * FRACUNIT);
		item->rollangle = FixedAngle(P_RandomRange(kLookRandom, -180, 180) * FRACUNIT);
	}
	else if (kind == ZITEM_DERURIZE)
		K_ItemHook(zuda_item_hooks.derurize_thrown, item, item->radius, dir);
	SpawnFiredItem(zuda, scale);
	return item;
}

// Leaves the item at rest at the place DropPlace picks, at the zuda's height, and settles it on
// the surface if the zuda is grounded.
mobj_t *DropBehind(player_t *player, zudaitemobj_t kind)
{
	mobj_t *zuda = player->mo;
	const fixed16_t scale = K_ItemScaleForPlayer(player);
	fixed16_t x, y;
	binangle_t angle;
	DropPlace(zuda, kind, x, y, angle);
	mobj_t *item = P_SpawnMobj(x, y, zuda->z, K_ItemType(kind));
	if (P_MobjWasRemoved(item))
		return nullptr;
	item->angle = angle;
	item->threshold = 10;
	P_SetTarget2(&item->target, zuda);
	P_SetScale(item, scale);
	item->destscale = scale;
	// Must follow P_SetScale, because CopyFlip reads the item's scale to place it.
	CopyFlip(zuda, item);
	// P_SetOrigin first finds the floor and ceiling at the item's own spot. The item then snaps to
	// the surface unless that lies more than an item's height beyond the zuda's: with the zuda at
	// 0 and an item 20 high, a floor at -10 is taken, while one at -30 leaves the item in the air
	// to fall.
	if (P_IsObjectOnGround(zuda))
	{
		P_SetOrigin(item, item->x, item->y, item->z);
		if (P_MobjWasRemoved(item))
			return nullptr;
		if (Flipped(item))
		{
			if (static_cast<int64_t>(item->ceilingz) < static_cast<int64_t>(zuda->z) + zuda->height + item->height)
				item->z = item->ceilingz - item->height;
		}
		else if (static_cast<int64_t>(item->floorz) > static_cast<int64_t>(zuda->z) - item->height)
			item->z = item->floorz;
	}
	if (kind == ZITEM_SSMINE)
		item->extravalue1 = 49;
	else if (kind == ZITEM_BUBBLESHIELDTRAP)
	{
		// The trap is a quarter larger than the player's item scale. The target scale is set again
		// afterwards, or it would still hold the smaller size.
		P_SetScale(item, FixedMul(item->scale, 5 * FRACUNIT / 4));
		item->destscale = item->scale;
		K_ZudaSound(item, "sfx_s3kbfl", 255);
	}
	return item;
}

// Gives 2 for a strong forward throw, 1 for a normal one and a negative value for backward. With
// altthrow 2, holding forward gives 2 and all else gives 1, even holding back; with altthrow 1,
// holding back still gives -1 and no direction gives 1; otherwise the held direction wins and
// defaultdir fills in for none.
int32_t ThrowDirection(int32_t throwdir, int32_t defaultdir, int32_t altthrow)
{
	switch (altthrow)
	{
	case 2: return throwdir == 1 ? 2 : 1;
	case 1: return throwdir == 1 ? 2 : throwdir == -1 ? -1 : 1;
	default: return throwdir != 0 ? throwdir : defaultdir;
	}
}

} // namespace

// Picks one of three ways out: missile, forward arc or drop behind. The angle offset acts on
// missiles alone. The result is null when the player has no live object or the item did not
// survive its spawn.
mobj_t *K_ThrowZudaItem(player_t *player, bool missile, zudaitemobj_t kind, int32_t defaultdir, int32_t altthrow,
	binangle_t angleoffset)
{
	if (!player || P_MobjWasRemoved(player->mo))
		return nullptr;
	mobj_t *zuda = player->mo;
	const int32_t dir = ThrowDirection(player->throwdir, defaultdir, altthrow);
	// A ZITEM_DERURIZE thrown forward is lobbed by ArcThrow even when a missile is asked for;
	// thrown backward it stays a missile.
	if (missile && !(kind == ZITEM_DERURIZE && dir >= 1))
	{
		const int32_t type = K_ItemType(kind);
		const fixed16_t speed = FixedMul(FixedMul(Info(type).speed, GameSpeedFactor()), mapobjectscale);
		// The SPB and the garden top leave along the zuda's facing even on a backward throw. The
		// direction is still passed on, because the missile code slows a shot with dir -1.
		binangle_t angle = zuda->angle;
		if (dir < 0 && kind != ZITEM_SPB && kind != ZITEM_GARDENTOP)
			angle += ANGLE_180;
		mobj_t *shot = K_SpawnZudaMissile(zuda, kind, angle + angleoffset, speed, dir);
		if (shot && kind == ZITEM_DROPTARGET)
		{
			shot->health++;
			shot->color = 1;
			shot->reactiontime = 17;
			P_SetMobjState(shot, Info(type).painstate);
		}
		// The state change above can remove the shot, so it is checked once more before the caller
		// gets it.
		return P_MobjWasRemoved(shot) ? nullptr : shot;
	}
	if (dir > 0)
		return ArcThrow(player, kind, dir);
	return DropBehind(player, kind);
}

// Works out speed and scale, spawns the shot one step ahead, runs the kind's own setup, then fits
// the shot to the ground. Several calls on the way may remove it, hence the repeated checks; the
// caller gets a live shot or null.
mobj_t *K_SpawnZudaMissile(mobj_t *source, zudaitemobj_t kind, binangle_t angle, fixed16_t speed, int32_t dir)
{
	if (P_MobjWasRemoved(source))
		return nullptr;
	const player_t *player = source->player;
	const int32_t type = K_ItemType(kind);
	fixed16_t scale = mapobjectscale;
	if (player)
	{
		// How far the shot goes along with the player's facing: 1 straight ahead, 0.5 at 90
		// degrees, 0 straight back. It decides how much of the player's own speed the shot gains.
		const fixed16_t k = FixedDiv(AngleFixed(ANGLE_180 - AngleDelta(source->angle, angle)), 180 * FRACUNIT);
		if (player->itemscale == 2)
			speed = FixedMul(speed, 3 * FRACUNIT / 4);
		const fixed16_t top = K_GetZudaSpeed(player, false, true);
		// A player above top speed fires faster in proportion, but the shot is not slowed by it.
		// At speed 60, with the player at 45 against a top of 30, straight ahead gives 60 * 1.5 =
		// 90, while at 90 degrees the product is 45 and 60 stays. The test for top above zero
		// guards the division.
		if (player->speed > top && top > 0)
			speed = std::max(speed, FixedMul(FixedMul(speed, FixedDiv(player->speed, top)), k));
		speed = Add(speed, FixedMul(player->speed, k));
		scale = K_ItemScaleForPlayer(player);
		if (kind == ZITEM_GARDENTOP)
		{
			// This top is the garden top object and hides the speed of the same name above.
			const mobj_t *top = K_GetGardenTop(player);
			if (top)
				scale = top->scale;
		}
	}
	if (kind == ZITEM_BUBBLESHIELDTRAP)
		scale = source->scale;
	// Backward shots are slowed by kind, then divided by the game speed factor that
	// K_ThrowZudaItem had multiplied in. With a factor of 1, a speed of 64 becomes 16 for
	// ZITEM_ZEDEROVO and 8 for ZITEM_RUVAZED. A speed of exactly FRACUNIT is left as it is.
	if (dir == -1 && speed != FRACUNIT)
	{
		const fixed16_t back = (kind == ZITEM_ZEDEROVO || kind == ZITEM_DERURIZE) ? FRACUNIT / 4
			: kind == ZITEM_RUVAZED                                               ? FRACUNIT / 8
																				  : FRACUNIT;
		speed = FixedDiv(FixedMul(speed, back), GameSpeedFactor());
	}
	const fixed16_t x = Add(Add(source->x, source->momx), FixedMul(speed, finecosine[angle >> ANGLETOFINESHIFT]));
	const fixed16_t y = Add(Add(source->y, source->momy), FixedMul(speed, finesine[angle >> ANGLETOFINESHIFT]));
	const fixed16_t z = source->standingslope ? P_GetZAt(source->standingslope, x, y, source->z) : source->z;
	mobj_t *shot = P_SpawnMobj(x, y, z, type);
	if (P_MobjWasRemoved(shot))
		return nullptr;
	CopyFlip(source, shot);
	shot->threshold = 10;
	const zudatypeinfo_t info = Info(type);
	if (info.seesound)
		P_StartMobjSound(source, info.seesound);
	P_SetTarget2(&shot->target, source);
	P_SetScale(shot, scale);
	shot->destscale = scale;
	shot->angle = angle;
	shot->momx = FixedMul(speed, finecosine[angle >> ANGLETOFINESHIFT]);
	shot->momy = FixedMul(speed, finesine[angle >> ANGLETOFINESHIFT]);
	shot->momz = source->momz;
	shot->cusval = player ? player->itemscale : 0;
	switch (kind)
	{
	case ZITEM_ZEDEROVO: K_ItemHook(zuda_item_hooks.zederovo_thrown, shot, speed, dir); break;
	case ZITEM_RIDU: K_ItemHook(zuda_item_hooks.ridu_thrown, shot, speed, dir); break;
	case ZITEM_RUVAZED:
		// Grows to twice its size at a seventieth of the difference per tic, so in about 70 tics.
		shot->destscale = K_Saturate(2 * static_cast<int64_t>(shot->scale));
		shot->scalespeed = std::abs(shot->destscale - shot->scale) / 70;
		break;
	case ZITEM_SPB: K_ItemHook(zuda_item_hooks.spb_thrown, shot, speed); break;
	case ZITEM_BUBBLESHIELDTRAP:
		P_SetScale(shot, FixedMul(shot->scale, 5 * FRACUNIT / 4));
		shot->destscale = shot->scale;
		K_ZudaSound(shot, "sfx_s3kbfl", 255);
		K_ZudaSound(shot, "sfx_cdfm35", 255);
		break;
	case ZITEM_GARDENTOP: shot->movefactor = speed; break;
	case ZITEM_DERURIZE: K_ItemHook(zuda_item_hooks.derurize_thrown, shot, speed, dir); break;
	default: break;
	}
	// The hooks in the switch are free to remove the shot, so it may be gone here.
	if (P_MobjWasRemoved(shot))
		return nullptr;
	shot->floorz = source->floorz;
	shot->ceilingz = source->ceilingz;
	P_SetOrigin(shot, x, y, z);
	if (P_MobjWasRemoved(shot))
		return nullptr;
	const fixed16_t stepup = P_GetThingStepUp(shot, x, y);
	const fixed16_t gap = Flipped(shot) ? shot->ceilingz - source->ceilingz : shot->floorz - source->floorz;
	// If the floor, or the ceiling when flipped, differs from the source's by more than a step,
	// the shot would start up a wall or over a ledge. It is then pulled back to the difference of
	// the two radii from the source, 8 units for radii of 16 and 24.
	if (std::abs(static_cast<int64_t>(gap)) > stepup)
	{
		const fixed16_t r = static_cast<fixed16_t>(std::abs(static_cast<int64_t>(shot->radius) - source->radius));
		const fixed16_t bx = source->x - FixedMul(r, finesine[angle >> ANGLETOFINESHIFT]);
		const fixed16_t by = source->y - FixedMul(r, finecosine[angle >> ANGLETOFINESHIFT]);
		P_SetOrigin(shot, bx, by,
			source->standingslope ? P_GetZAt(source->standingslope, bx, by, source->z) : source->z);
		if (P_MobjWasRemoved(shot))
			return nullptr;
	}
	// A grounded source puts its shot on the surface if that is within a step of the spawn height;
	// otherwise the shot stays in the air.
	if (P_IsObjectOnGround(source))
	{
		if (Flipped(shot))
		{
			if (std::abs(static_cast<int64_t>(shot->ceilingz) - shot->height - z) <= stepup)
				shot->z = shot->ceilingz - shot->height;
		}
		else if (std::abs(static_cast<int64_t>(shot->floorz) - z) <= stepup)
			shot->z = shot->floorz;
	}
	if (kind != ZITEM_BUBBLESHIELDTRAP)
	{
		const fixed16_t push = Add(shot->radius, source->radius);
		mobj_t *flash = P_SpawnMobj(Add(x, FixedMul(push, finecosine[angle >> ANGLETOFINESHIFT])),
			Add(y, FixedMul(push, finesine[angle >> ANGLETOFINESHIFT])), z, K_ItemType(ZITEM_FIREDITEM));
		if (!P_MobjWasRemoved(flash))
		{
			flash->movecount = 1;
			// The shot's direction is stored as an offset from the source's angle, so 0 means
			// straight ahead.
			flash->movedir = static_cast<int32_t>(source->angle - angle);
			P_SetTarget2(&flash->target, source);
		}
	}
	return shot;
}

void K_ThrowLandMine(player_t *player)
{
	if (!player || P_MobjWasRemoved(player->mo))
		return;
	mobj_t *zuda = player->mo;
	mobj_t *mine = P_SpawnMobj(zuda->x, zuda->y, Add(zuda->z, zuda->height / 2), K_ItemType(ZITEM_LANDMINE));
	if (P_MobjWasRemoved(mine))
		return;
	P_SetScale(mine, zuda->scale);
	// Takes the zuda's target scale and not its current one, so a mine thrown while the zuda is
	// changing size goes on to the same final size.
	mine->destscale = zuda->destscale;
	CopyFlip(zuda, mine);
	mine->threshold = 10;
	P_StartMobjSound(zuda, Info(mine->type).seesound);
	P_SetTarget2(&mine->target, zuda);
	mine->angle = zuda->angle;
	mine->momz = Add(K_Saturate(30 * static_cast<int64_t>(mapobjectscale) * P_MobjFlip(zuda)), zuda->momz);
	mine->color = zuda->color;
	SpawnFiredItem(zuda, zuda->scale);
}

// Knocks a mine away along the punter's movement. A mine still held as a shield is first swapped
// for a loose one, and the holder loses that item.
void K_PuntMine(mobj_t *mine, mobj_t *punter)
{
	if (P_MobjWasRemoved(mine) || P_MobjWasRemoved(punter) || punter->hitlag > 0)
		return;
	const binangle_t dir = K_MomentumAngleEx(punter, 6 * punter->scale);
	if (K_IsItemType(mine, ZITEM_SSMINE_SHIELD))
	{
		mobj_t *loose = P_SpawnMobj(mine->x, mine->y, mine->z, K_ItemType(ZITEM_SSMINE));
		if (P_MobjWasRemoved(loose))
			return;
		P_SetTarget2(&loose->target, mine->target);
		loose->angle = mine->angle;
		loose->flags2 = mine->flags2;
		loose->floorz = mine->floorz;
		loose->ceilingz = mine->ceilingz;
		P_SetScale(loose, mine->scale);
		loose->destscale = mine->destscale;
		loose->scalespeed = mine->scalespeed;
		loose->pitch = mine->pitch;
		// Keeping the old position as well lets the loose mine carry on from the shield's last
		// place, with no jump from a fresh spawn.
		loose->old_x = mine->old_x;
		loose->old_y = mine->old_y;
		loose->old_z = mine->old_z;
		mobj_t *owner = mine->target;
		if (!P_MobjWasRemoved(owner))
		{
			P_SetTarget2(&owner->hnext, static_cast<mobj_t *>(nullptr));
			if (player_t *holder = owner->player)
			{
				K_UnsetItemOut(holder);
				// The count stops at zero, and the type is cleared once nothing is left: 3 becomes
				// 2 and keeps its type, 1 becomes 0 and the slot empties.
				if (holder->itemamount > 0)
					holder->itemamount--;
				if (holder->itemamount == 0)
					holder->itemtype = KITEM_NONE;
			}
		}
		P_RemoveMobj(mine);
		// From here on the loose mine is the one tested and launched. The shield's threshold was
		// not copied, so it does not hold back the punt.
		mine = loose;
	}
	if (mine->threshold > 0 || mine->hitlag > 0)
		return;
	const fixed16_t speed = FixedMul(K_ScaledUnits(82, punter->scale),
		K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed()));
	// Clipping is off while the state and momentum change and comes back on the last line. The
	// early return in between needs no restoring, since the mine is gone by then.
	mine->flags |= MF_NOCLIP | MF_NOCLIPTHING;
	P_SetMobjState(mine, zuda_item_hooks.states[ZSTATE_SSMINE_AIR1]);
	if (P_MobjWasRemoved(mine))
		return;
	// Further punts are refused by the test above while this stays over zero.
	mine->threshold = 10;
	mine->reactiontime = Info(mine->type).reactiontime;
	mine->momx = Add(punter->momx, FixedMul(speed, finecosine[dir >> ANGLETOFINESHIFT]));
	mine->momy = Add(punter->momy, FixedMul(speed, finesine[dir >> ANGLETOFINESHIFT]));
	P_SetObjectMomZ(mine, Add(punter->momz * P_MobjFlip(punter), 30 * FRACUNIT), false);
	mine->flags &= ~(MF_NOCLIP | MF_NOCLIPTHING);
}

// Returns the candidate with the lowest score of distance and angle, or null if none passes the
// filters. The range is the widest angle allowed to either side of the object's facing.
mobj_t *K_FindRiduTarget(mobj_t *mo, player_t *owner, binangle_t range)
{
	if (P_MobjWasRemoved(mo))
		return nullptr;
	mobj_t *special = nullptr;
	// In a special stage the hook's answer is final, even when it leaves the target null.
	if (zuda_item_hooks.special_stage && zuda_item_hooks.special_stage(&special))
		return special;
	const bool teams = G_GametypeHasTeams();
	const fixed16_t reach = K_ScaledUnits(2560, mapobjectscale), height = K_ScaledUnits(160, mapobjectscale);
	const int64_t aimz = static_cast<int64_t>(mo->z) + mo->momz;
	mobj_t *best = nullptr;
	int64_t bestscore = INT64_MAX;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *player = &players[i];
		mobj_t *target = player->mo;
		if (!playeringame[i] || player == owner || player->spectator || P_MobjWasRemoved(target) ||
			target->health <= 0 || player->vedevartimer)
			continue;
		if (teams && owner && player->ctfteam == owner->ctfteam)
			continue;
		const fixed16_t dx = K_Saturate(static_cast<int64_t>(target->x) - mo->x - mo->momx);
		const fixed16_t dy = K_Saturate(static_cast<int64_t>(target->y) - mo->y - mo->momy);
		const fixed16_t dist = FixedHypot(dx, dy);
		// On a circuit just the players ahead of the owner count: an owner in third can target
		// first and second. Elsewhere the rank is ignored and the target must be within 160 scaled
		// units of the object's next height.
		if (gametyperules & GTR_CIRCUIT)
		{
			if (owner && player->position >= owner->position)
				continue;
		}
		else if (std::abs(static_cast<int64_t>(target->z) - aimz) > height)
			continue;
		if (dist > reach)
			continue;
		const binangle_t toward = zuda_hooks.point_to_angle
			? zuda_hooks.point_to_angle(target->x - mo->x, target->y - mo->y)
			: 0;
		const binangle_t off = AngleDelta(mo->angle, toward);
		if (off > range)
			continue;
		// One degree off costs as much as 256 units of distance. A target 1024 units dead ahead
		// scores 32, while one 256 units away but 5 degrees off scores 8 + 40 = 48 and loses. On a
		// tie the lower player number stays.
		const int64_t score = dist / 32 + 8 * static_cast<int64_t>(AngleFixed(off));
		if (score < bestscore)
			bestscore = score, best = target;
	}
	return best;
}

void K_ThrowSPB(player_t *player)
{
	if (player && !P_MobjWasRemoved(player->mo))
		K_ThrowZudaItem(player, true, ZITEM_SPB, 1, 0, 0);
}
