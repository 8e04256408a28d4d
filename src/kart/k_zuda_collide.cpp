// Collisions between karts and with bouncy objects: the push apart by
// weight, the bump, the short just-bumped state, guarding with its clash and
// break, and the small flag copies effects use to follow their objects.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "info/info_maincfg.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda_position.h"

namespace
{

constexpr uint8_t kBumpTime = 6;          // tics of the just-bumped state
constexpr uint8_t kEBrakeTime = 35;       // tics the e-brake does not pull after a bump
constexpr uint8_t kWipeoutSlowTime = 20;  // tics of the slow-down after a wipe-out
constexpr fixed16_t kBounceShare = 26214; // 0.4 of the closing motion
constexpr fixed16_t kBubbleWeight = 9 * FRACUNIT;

bool Live(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo);
}

bool IsZuda(const mobj_t *mo)
{
	return K_IsItemType(mo, ZITEM_PLAYER);
}

bool OfKind(const mobj_t *mo, std::initializer_list<zudaitemobj_t> kinds)
{
	return std::any_of(kinds.begin(), kinds.end(), [mo](zudaitemobj_t kind) { return K_IsItemType(mo, kind); });
}

bool IsDropTarget(const mobj_t *mo)
{
	return OfKind(mo, {ZITEM_DROPTARGET, ZITEM_DROPTARGET_SHIELD});
}

bool HoldsBubble(const player_t *player)
{
	return player && player->itemtype == KITEM_BUBBLESHIELD;
}

// Dead or respawning players take no bounce.
bool OutOfPlay(const mobj_t *mo)
{
	const player_t *p = mo->player;
	return p && (p->playerstate != PST_LIVE || p->respawn.state != 0);
}

binangle_t AngleTo(fixed16_t dx, fixed16_t dy)
{
	return zuda_hooks.point_to_angle ? zuda_hooks.point_to_angle(dx, dy) : 0;
}

fixed16_t Mid(fixed16_t a, fixed16_t b)
{
	// The sum is taken in 64 bits, so two large coordinates cannot overflow before the halving.
	return static_cast<fixed16_t>((static_cast<int64_t>(a) + b) / 2);
}

// How much faster than its plain top speed (with the rubber band) the zuda
// goes, divided by the step; 0 when not faster.
fixed16_t OverspeedWeight(const player_t *player, fixed16_t step)
{
	const fixed16_t top = K_GetZudaSpeed(player, false, true);
	// With a step of 8 map scales, a zuda 16 map scales over its top speed gains 2 FRACUNIT. A
	// zero step is turned away here before it can reach the division.
	if (player->speed <= top || step == 0)
		return 0;
	return FixedDiv(player->speed - top, step);
}

// The weight an item takes from the zuda it meets.
fixed16_t MetZudaWeight(const mobj_t *against, fixed16_t extra)
{
	const player_t *p = Live(against) ? against->player : nullptr;
	// Example: a kartweight of 4 with an extra of 3 gives 7, or 16 when that zuda holds a bubble.
	if (!p)
		return 5 * FRACUNIT + extra;
	fixed16_t weight = p->kartweight * FRACUNIT + extra;
	if (HoldsBubble(p))
		weight += kBubbleWeight;
	return weight + OverspeedWeight(p, 8 * mapobjectscale);
}

// The gap of a bounce: a's place and b's momentum against b's place and a's momentum.
void BounceGap(const mobj_t *a, const mobj_t *b, fixed16_t &dx, fixed16_t &dy)
{
	// Rearranged, this is a's place minus b's, less a's momentum relative to b's: the gap with one
	// tic of the present motion taken back. It points from b to a, and the signs used by both
	// bounces depend on that.
	dx = FixedWrapAdd(a->x, b->momx) - FixedWrapAdd(b->x, a->momx);
	dy = FixedWrapAdd(a->y, b->momy) - FixedWrapAdd(b->y, a->momy);
}

bool Falling(const mobj_t *mo)
{
	return P_MobjFlip(mo) * static_cast<int64_t>(mo->momz) < 0;
}

void BounceVertically(mobj_t *a, mobj_t *b, fixed16_t ma, fixed16_t mb)
{
	// A grounded object sends a falling one back, and a weightless object is thrown back by one
	// with weight. Otherwise the two trade momentum: 6 and -2 become -2 and 6.
	if ((P_IsObjectOnGround(a) && Falling(b)) || (mb == 0 && ma > 0))
		b->momz = -b->momz;
	else if ((P_IsObjectOnGround(b) && Falling(a)) || (ma == 0 && mb > 0))
		a->momz = -a->momz;
	else
		std::swap(a->momz, b->momz);
}

// (px, py) stretched to at least the length len.
void AtLeast(fixed16_t &px, fixed16_t &py, fixed16_t dx, fixed16_t dy, fixed16_t len)
{
	// Example: (3, 4) with len 25 has length 5 and becomes (15, 20). A push that is already long
	// enough is left alone.
	fixed16_t length = FixedHypot(px, py);
	if (length >= len)
		return;
	// The gap is negated below because px and py come from a negative force and so run against it.
	if (length == 0)
	{
		// Too small to carry a direction: take it from the gap.
		px = -dx, py = -dy;
		length = FixedHypot(px, py);
	}
	px = FixedMul(FixedDiv(px, length), len);
	py = FixedMul(FixedDiv(py, length), len);
}

void SetMomentumShare(mobj_t *mo, fixed16_t share, fixed16_t px, fixed16_t py, int32_t sign)
{
	// (px, py) points from a to b, so a sign of -1 for a and 1 for b drives the two apart.
	mo->momx = FixedWrapAdd(mo->momx, sign * FixedMul(share, px));
	mo->momy = FixedWrapAdd(mo->momy, sign * FixedMul(share, py));
}

// Clash and break objects stand midway, raised by a quarter of each height.
mobj_t *SpawnBetween(mobj_t *a, mobj_t *b, zudaitemobj_t kind)
{
	const fixed16_t x = Mid(a->x, b->x), y = Mid(a->y, b->y);
	const fixed16_t z = Mid(a->z + a->height / 4, b->z + b->height / 4);
	mobj_t *mo = P_SpawnMobj(x, y, z, K_ItemType(kind));
	if (!Live(mo))
		return nullptr;
	// The quarter turn sets the object across the line that joins the two.
	mo->angle = AngleTo(a->x - x, a->y - y) + ANGLE_90;
	return mo;
}

void GuardClash(mobj_t *a, mobj_t *b)
{
	if (!IsZuda(a) || !IsZuda(b) || !a->player || !b->player)
		return;
	if (a->player->clashdelay || b->player->clashdelay)
		return;
	// Both guards are read before either outcome runs, because a guard break sets defenselockout
	// and would change the answer.
	const bool ga = K_PlayerGuard(a->player), gb = K_PlayerGuard(b->player);
	if (ga && gb)
		K_DoPowerClash(a, b);
	else if (ga)
		K_DoGuardBreak(a, b);
	else if (gb)
		K_DoGuardBreak(b, a);
}

// A flashing zuda that is touched keeps flashing; true when the touch is no bounce.
bool KeepFlashing(mobj_t *a, mobj_t *b)
{
	if (IsDropTarget(a) || (gametyperules & GTR_BUMPERS))
		return false;
	bool kept = false;
	for (mobj_t *mo : {a, b})
	{
		player_t *p = mo->player;
		const int32_t full = p ? K_GetZudaFlashing(p) : 0;
		if (!p || p->flashing == 0 || p->flashing >= full)
			continue;
		// The count stops at full - 1, since reaching full would fail the test above and let the
		// bounce through. With full at 100, 50 becomes 51 and 99 stays 99.
		if (p->flashing < full - 1)
			p->flashing++;
		kept = true;
	}
	return kept;
}

// A zuda bumped a moment ago is not bumped again (unless by an exception);
// its bump lasts on.
bool StillBumped(mobj_t *mo, const mobj_t *other)
{
	player_t *p = mo->player;
	if (!p || !p->justbumped || K_JustBumpedException(other))
		return false;
	// Both timers go back to their full length, so contact that goes on holds the zuda in this
	// state instead of bumping it again.
	p->justbumped = kBumpTime;
	p->noebrakemagnet = kEBrakeTime;
	return true;
}

} // namespace

int32_t K_GetZudaFlashing(const player_t *player)
{
	if (gametyperules & GTR_BUMPERS)
		return 1;
	if (!player)
		return flashingtics;
	// The eighth is rounded down before it is multiplied: a flashingtics of 84 and a kartspeed of
	// 9 would give 84 + 10 * 9 = 174.
	return flashingtics + (flashingtics / 8) * player->kartspeed;
}

// True means the bounce took place. A false return can still have changed a player, because
// KeepFlashing and StillBumped extend timers while they refuse the touch.
bool K_ZudaBouncing(mobj_t *a, mobj_t *b)
{
	if (!Live(a) || !Live(b) || OutOfPlay(a) || OutOfPlay(b))
		return false;
	if (KeepFlashing(a, b))
		return false;
	// Both calls run before the test. Joined directly with ||, the second would be skipped when a
	// is still bumped, and b's timers would not be renewed.
	const bool abumped = StillBumped(a, b), bbumped = StillBumped(b, a);
	if (abumped || bbumped)
		return false;

	fixed16_t dx, dy;
	BounceGap(a, b, dx, dy);
	// The force is read from the present momenta, so it must be taken before the pushes below
	// change them.
	const fixed16_t force = K_GetBounceForce(a, b, dx, dy);
	if (force == 0)
		return false;

	// A weight depends on the opponent, so each object is weighed against the other.
	const fixed16_t ma = K_GetMobjWeight(a, b), mb = K_GetMobjWeight(b, a);
	BounceVertically(a, b, ma, mb);

	// The force is negative, which turns the gap into a push from a to b. Example at map scale 1:
	// a force of -0.2 on a gap of 32 gives 6.4, which AtLeast stretches to 25.
	fixed16_t px = FixedMul(force, dx), py = FixedMul(force, dy);
	AtLeast(px, py, dx, dy, 25 * mapobjectscale);
	const fixed16_t total = K_Saturate(static_cast<int64_t>(ma) + mb);
	// Each object moves by the other's weight: 5 for a against 15 for b gives shares of 1.5 and
	// 0.5. A weight of 0 leaves the other unpushed, and two zeros skip both divisions by a zero
	// total.
	if (mb > 0)
		SetMomentumShare(a, FixedDiv(K_Saturate(2 * static_cast<int64_t>(mb)), total), px, py, -1);
	if (ma > 0)
		SetMomentumShare(b, FixedDiv(K_Saturate(2 * static_cast<int64_t>(ma)), total), px, py, 1);

	K_SpawnBumpForObjs(a, b);
	GuardClash(a, b);
	// A guard break deals damage, so both objects are checked again. This comes after the pushes
	// because K_PlayerJustBumped may copy the new momentum.
	for (mobj_t *mo : {a, b})
		if (Live(mo) && mo->player)
			K_PlayerJustBumped(mo->player);
	return true;
}

// Returns a negative factor for the gap, or 0 when there is no bounce. Callers treat 0 as no
// contact.
fixed16_t K_GetBounceForce(const mobj_t *a, const mobj_t *b, fixed16_t dx, fixed16_t dy)
{
	if (dx == 0 && dy == 0)
		return 0;
	fixed16_t distance = FixedHypot(dx, dy);
	// A gap too small to measure still needs a divisor.
	if (distance == 0)
		distance = 1;
	const fixed16_t nx = FixedDiv(dx, distance), ny = FixedDiv(dy, distance);
	const fixed16_t reach = FixedWrapAdd(a->radius, b->radius);
	const fixed16_t wx = FixedMul(reach, nx), wy = FixedMul(reach, ny);
	// With equal momenta there is no closing motion, so the reversed normal takes its place and
	// touching objects still part.
	fixed16_t relx = -nx, rely = -ny;
	if (a->momx != b->momx || a->momy != b->momy)
		relx = a->momx - b->momx, rely = a->momy - b->momy;
	const fixed16_t dot = FixedWrapAdd(FixedMul(relx, wx), FixedMul(rely, wy));
	// Zero or more means the two are sliding past or already moving apart; pushing then would add
	// speed to a bounce that is over.
	if (dot >= 0)
		return 0;
	// Example: closing at 16 with a reach of 32 gives a dot of -512 over 1024, so -0.5, and about
	// -0.2 after the bounce share.
	const fixed16_t length2 = FixedWrapAdd(FixedMul(wx, wx), FixedMul(wy, wy));
	return FixedMul(FixedDiv(dot, length2), kBounceShare);
}

// A result of 0 means this zuda cannot push the other, while it can still be pushed itself.
fixed16_t K_PlayerWeight(const mobj_t *zuda, const mobj_t *against)
{
	const player_t *p = Live(zuda) ? zuda->player : nullptr;
	if (!p)
		return 5 * FRACUNIT;
	const player_t *o = Live(against) ? against->player : nullptr;
	if (OfKind(against, {ZITEM_GARDENTOP, ZITEM_SPECIAL_UFO}))
		return 0;
	// The bubble rule needs one holder: when both hold one, neither yields for it and both can get
	// the extra weight.
	if (o &&
		(o->curshield == KSHIELD_TOP || (!P_PlayerInPain(o) && P_PlayerInPain(p)) ||
			(HoldsBubble(o) && !HoldsBubble(p))))
		return 0;
	const bool monitor = K_IsItemType(against, ZITEM_MONITOR);
	fixed16_t weight = p->kartweight * FRACUNIT;
	if (HoldsBubble(p) && !monitor)
		weight += kBubbleWeight;
	// Against a monitor the step is a fifth as long, so being 16 map scales too fast weighs about
	// 10 instead of 2.
	const fixed16_t step = monitor ? 8 * mapobjectscale / 5 : 8 * mapobjectscale;
	return weight + OverspeedWeight(p, step);
}

// Kinds not named below weigh 5. The halving of extravalue1 drops the remainder, so 7 gives 3.
fixed16_t K_GetMobjWeight(const mobj_t *mo, const mobj_t *against)
{
	fixed16_t weight = 5 * FRACUNIT;
	if (IsZuda(mo))
		weight = K_PlayerWeight(mo, against);
	else if (K_IsItemType(mo, ZITEM_ZUDA_LEFTOVER))
		weight = mo->extravalue1 < 1 ? 5 * FRACUNIT / 2 : mo->extravalue1 / 2 * FRACUNIT;
	else if (K_IsItemType(mo, ZITEM_FALLINGROCK))
	{
		// The rock borrows the weight of the zuda it meets, so neither wins by kartweight. An
		// invincible or bigger zuda makes it weightless and is not pushed.
		const player_t *o = Live(against) ? against->player : nullptr;
		if (o && (o->invincibilitytimer || K_IsBigger(against, mo)))
			weight = 0;
		else
			weight = o ? K_PlayerWeight(against, mo) : 5 * FRACUNIT;
	}
	else if (OfKind(mo,
				 {ZITEM_ZEDEROVO, ZITEM_ZEDEROVO_SHIELD, ZITEM_DERURIZE, ZITEM_DUELBOMB, ZITEM_DROPTARGET,
					 ZITEM_DROPTARGET_SHIELD}))
		weight = MetZudaWeight(against, 0);
	else if (OfKind(mo, {ZITEM_RIDU, ZITEM_RIDU_SHIELD}))
		weight = MetZudaWeight(against, 3 * FRACUNIT);
	else if (K_IsItemType(mo, ZITEM_BUBBLESHIELD))
		weight = K_PlayerWeight(mo->target, against);
	// An object at twice the scale weighs twice as much, while a weight of 0 stays 0 at any scale.
	return FixedMul(weight, mo->scale);
}

bool K_IsBigger(const mobj_t *a, const mobj_t *b)
{
	if (!Live(a) || !Live(b))
		return false;
	auto sized = [](const mobj_t *mo) {
		return OfKind(mo,
			{ZITEM_PLAYER, ZITEM_BOLZANITEM, ZITEM_BANANA, ZITEM_ZEDEROVO, ZITEM_RIDU, ZITEM_SSMINE, ZITEM_LANDMINE,
				ZITEM_DROPTARGET, ZITEM_RUVAZED, ZITEM_GARDENTOP, ZITEM_SINK, ZITEM_DERURIZE});
	};
	if (sized(a) != sized(b))
	{
		// In a mixed pair the zuda is measured against its own usual size, not against the other
		// object. With map and default scale at 1, 1.25 is not bigger but 1.3 is.
		if (IsZuda(a))
			return a->scale > FixedMul(mapobjectscale, P_GetMobjDefaultScale(a)) + mapobjectscale / 4;
		if (IsZuda(b))
			return false;
	}
	auto relative = [](const mobj_t *mo) {
		// The default scale is divided out, so an object made at scale 2 and standing at 2 counts
		// as 1. A zero default is left out of the division.
		const fixed16_t base = P_GetMobjDefaultScale(mo);
		return base != FRACUNIT && base != 0 ? FixedDiv(mo->scale, base) : mo->scale;
	};
	return static_cast<int64_t>(relative(a)) - relative(b) > mapobjectscale / 4;
}

bool K_JustBumpedException(const mobj_t *mo)
{
	if (!Live(mo))
		return false;
	if (K_IsItemType(mo, ZITEM_WALLSPIKE))
		return true;
	// A capsule counts in the tutorial alone, and there while it is wholly at rest.
	if (K_IsItemType(mo, ZITEM_BATTLECAPSULE))
		return gametype == GT_TUTORIAL && mo->momx == 0 && mo->momy == 0 && mo->momz == 0;
	if (K_IsItemType(mo, ZITEM_VORN_CRATE))
		return zuda_item_hooks.vorn_crate_is_didud && zuda_item_hooks.vorn_crate_is_didud(mo);
	return (mo->flags & MF_PUSHABLE) != 0;
}

void K_PlayerJustBumped(player_t *player)
{
	mobj_t *mo = player->mo;
	// When rmomx and rmomy are both under one scale, they are taken anew from the momentum less
	// cmomx and cmomy. Callers must therefore set the new momentum first.
	if (Live(mo) && std::abs(player->rmomx) < mo->scale && std::abs(player->rmomy) < mo->scale)
	{
		player->rmomx = mo->momx - player->cmomx;
		player->rmomy = mo->momy - player->cmomy;
	}
	player->justbumped = kBumpTime;
	player->noebrakemagnet = kEBrakeTime;
	player->spindash = 0;
	player->wipeoutslow = kWipeoutSlowTime + 1;
	// A running spin-out is lengthened but none is started: 10 becomes 21, 40 stays 40 and 0 stays
	// 0.
	if (player->spinouttimer)
		player->spinouttimer = std::max<uint16_t>(player->spinouttimer, kWipeoutSlowTime + 1);
}

// The whole push falls on mo; no weights are asked and the solid's momentum is not written.
bool K_ZudaSolidBounce(mobj_t *mo, mobj_t *solid)
{
	if (!Live(mo) || !Live(solid) || OutOfPlay(mo))
		return false;
	player_t *p = mo->player;
	if (p && p->justbumped && !K_JustBumpedException(solid))
	{
		p->justbumped = kBumpTime;
		return false;
	}
	fixed16_t dx, dy;
	BounceGap(mo, solid, dx, dy);
	if (dx == 0 && dy == 0)
		return false; // one on top of the other: no side to push toward
	// The normal points from the object into the solid: losing momentum
	// along it pushes the object back out.
	const fixed16_t distance = std::max(FixedHypot(dx, dy), 1);
	fixed16_t nx = -FixedDiv(dx, distance), ny = -FixedDiv(dy, distance);
	if (K_IsItemType(solid, ZITEM_WALLSPIKE))
	{
		// A spike bends the normal by its own angle. At angle 0 the sine is about 0 and the cosine
		// about 1, so nx becomes -1 and ny is kept: the object is thrown along the spike's facing
		// with its sideways part.
		const int32_t fine = static_cast<int32_t>(solid->angle >> ANGLETOFINESHIFT);
		const fixed16_t s = finesine[fine], c = finecosine[fine];
		nx = FixedMul(nx, std::abs(s)) - c;
		ny = FixedMul(ny, std::abs(c)) - s;
	}
	// Example at map scale 1: running straight in at 40 gives 25 + 25 = 50, so the object leaves
	// at 10 the other way.
	const fixed16_t strength = FixedWrapAdd(25 * mapobjectscale,
		FixedMul(FixedHypot(mo->momx, mo->momy), 5 * FRACUNIT / 8));
	mo->momx = FixedWrapAdd(mo->momx, -FixedMul(strength, nx));
	mo->momy = FixedWrapAdd(mo->momy, -FixedMul(strength, ny));
	mo->momz = -mo->momz;
	K_SpawnBumpForObjs(mo, solid);
	if (p)
		K_PlayerJustBumped(p);
	return true;
}

void K_SpawnBumpForObjs(mobj_t *a, mobj_t *b)
{
	// A leftover without health gives neither bump nor sound.
	for (const mobj_t *mo : {a, b})
		if (K_IsItemType(mo, ZITEM_ZUDA_LEFTOVER) && mo->health <= 0)
			return;
	mobj_t *bump = P_SpawnMobj(Mid(a->x, b->x), Mid(a->y, b->y), Mid(a->z, b->z), K_ItemType(ZITEM_BUMP));
	if (!Live(bump))
		return;
	// The flip shifts z from the spawn height, so it is applied once to the new object.
	K_FlipFromObject(bump, a);
	bump->destscale = Mid(a->scale, b->scale);
	if (HoldsBubble(a->player) || HoldsBubble(b->player))
		K_ZudaSound(a, "sfx_v3u44", 255);
	else if (IsDropTarget(a))
	{
		bump->color = a->color;
		bump->colorized = true;
	}
	else
		K_ZudaSound(a, "sfx_v3u49", 255);
}

bool K_PlayerGuard(const player_t *player)
{
	if (player->defenselockout || P_PlayerInPain(player))
		return false;
	// The barrier guards without spheres or e-brake, but the lockout and pain above still come
	// first.
	if (K_ZudaPowerUpRemaining(player, POWERUP_BARRIER))
		return true;
	// A drift cancels the guard on the ground but not in the air.
	const bool groundDrift = player->drift != 0 && player->mo && P_IsObjectOnGround(player->mo);
	const bool frozen = zuda_hooks.ring_shooter_freeze && zuda_hooks.ring_shooter_freeze(player);
	return player->instawhipcharge == 0 && player->spheres > 0 && player->respawn.state == 0 && !frozen &&
		K_PressingEBrake(player) && !groundDrift && player->spindashboost == 0 && player->nocontrol == 0;
}

void K_DoPowerClash(mobj_t *a, mobj_t *b)
{
	for (mobj_t *mo : {a, b})
		if (mo->player)
		{
			mo->player->instashield = 1;
			mo->player->speedpunt = static_cast<uint16_t>(std::min(mo->player->speedpunt + 20, UINT16_MAX + 0));
		}
	// speedpunt was raised just above and shortens the lag. If both started at 0 they now hold 20:
	// lagA is 3, lagB is 6 - 2 = 4, and each side gets 4 tics.
	int32_t lagA = 5, lagB = 6;
	if (a->player)
		lagA = a->player->speedpunt >= 60 ? 0 : 5 - a->player->speedpunt / 10;
	if (b->player)
		lagB = 6 - std::min(lagA, b->player->speedpunt / 10);
	K_ZudaSound(a, "sfx_parry", 255);
	K_AddHitLag(a, lagA + 1, false);
	K_AddHitLag(b, lagB, false);
	if (mobj_t *clash = SpawnBetween(a, b, ZITEM_POWERCLASH))
	{
		// For two objects of scale 1 the goal is 2 while the clash is set to 3.
		clash->destscale = FixedWrapAdd(a->scale, b->scale);
		P_SetScale(clash, FixedMul(clash->destscale, 3 * FRACUNIT / 2));
	}
}

void K_DoGuardBreak(mobj_t *guard, mobj_t *attacker)
{
	if (!guard->player || !attacker->player || P_PlayerInPain(attacker->player))
		return;
	// From here K_PlayerGuard answers false for this zuda, even with a barrier.
	guard->player->defenselockout = 1;
	K_ZudaSound(guard, "sfx_gbrk", 255);
	K_AddHitLag(guard, 24, true);
	if (zuda_hooks.message)
	{
		zuda_hooks.message(attacker->player, "Smashed 'em!");
		zuda_hooks.message(guard->player, "BARRIER BREAK!!");
	}
	// The angle runs from attacker to guard, so the guard is thrown away from the hit.
	P_Thrust(guard, AngleTo(guard->x - attacker->x, guard->y - attacker->y), 7 * mapobjectscale);
	P_DamageMobj(guard, attacker, attacker, 1, DMG_TUMBLE);
	// Damage can remove an object, and the shards need the place and scale of both.
	if (!Live(guard) || !Live(attacker))
		return;
	if (mobj_t *shards = SpawnBetween(guard, attacker, ZITEM_GUARDBREAK))
	{
		shards->color = guard->color;
		shards->destscale = FixedMul(FixedWrapAdd(guard->scale, attacker->scale), 3 * FRACUNIT / 2);
		P_SetScale(shards, shards->destscale);
	}
}

void K_ZudaPainEnergyFling(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo) || !zuda_item_hooks.info)
		return;
	// The reactiontime of the fling entry holds the object type to spawn; zero or less means
	// nothing is flung.
	const int32_t type = zuda_item_hooks.info(K_ItemType(ZITEM_FLINGENERGY)).reactiontime;
	if (type <= 0)
		return;
	// On a flipped zuda the start is shifted by the height of the energy object itself.
	const fixed16_t raise = (mo->eflags & MFE_VERTICALFLIP) ? zuda_item_hooks.info(type).height : 0;
	for (int32_t i = 0; i < 5; i++)
	{
		mobj_t *energy = P_SpawnMobj(mo->x, mo->y, FixedWrapAdd(mo->z, raise), type);
		if (!Live(energy))
			continue;
		energy->fuse = 280;
		P_SetTarget2(&energy->target, mo);
		// The scale comes before the momentum, which multiplies by energy->scale.
		P_SetScale(energy, mo->scale);
		energy->destscale = mo->scale;
		// 315 + 22.5 × i degrees around the facing.
		const binangle_t angle = mo->angle + ANGLE_315 + static_cast<binangle_t>(i) * ANGLE_22h;
		energy->momx = FixedMul(finecosine[angle >> ANGLETOFINESHIFT], 28 * energy->scale);
		energy->momz = P_MobjFlip(mo) * ((i % 2) ? 6 * FRACUNIT : 3 * FRACUNIT);
	}
}

binangle_t K_ReflectAngle(binangle_t moving, binangle_t angle, fixed16_t speed, fixed16_t springspeed)
{
	// Angles past a quarter turn are folded back, so 120 degrees is treated as 60 and gives a half
	// of 30.
	binangle_t delta = AngleDelta(moving, angle);
	if (delta > ANGLE_90)
		delta = ANGLE_180 - delta;
	// At most 45 degrees: the half turn reads as a positive fixed-point number.
	fixed16_t half = static_cast<fixed16_t>(delta / 2);
	// A slow object turns less: at half the springspeed, 30 degrees become 15. The zero tests keep
	// both divisions valid.
	if (speed < springspeed && speed != 0 && springspeed != 0)
		half = FixedDiv(half, FixedDiv(springspeed, speed));
	const binangle_t turn = static_cast<binangle_t>(half);
	// The turn goes to the side of angle that the signed difference names.
	return AngleDeltaSigned(moving, angle) > 0 ? angle + turn : angle - turn;
}

// Only these three bits are taken over; the rest of mo's flags stay as they were.
void K_GenericExtraFlagsNoZAdjust(mobj_t *mo, const mobj_t *from)
{
	mo->eflags = static_cast<uint16_t>((mo->eflags & ~MFE_VERTICALFLIP) | (from->eflags & MFE_VERTICALFLIP));
	mo->flags2 = (mo->flags2 & ~MF2_OBJECTFLIP) | (from->flags2 & MF2_OBJECTFLIP);
	mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | (from->renderflags & RF_DONTDRAW);
}

namespace
{
// A flipped object hangs with its top where from's bottom is.
void HangFrom(mobj_t *mo, const mobj_t *from)
{
	// With heights of 48 and 16 at scale 1, z rises by 32. The shift adds to the present z, so z
	// must be set afresh before each call, and the flip bit must already be copied.
	if (mo->eflags & MFE_VERTICALFLIP)
		mo->z = FixedWrapAdd(mo->z, from->height - FixedMul(from->scale, mo->height));
}
} // namespace

void K_MatchGenericExtraFlags(mobj_t *mo, const mobj_t *from)
{
	K_GenericExtraFlagsNoZAdjust(mo, from);
	HangFrom(mo, from);
}

// Unlike K_MatchGenericExtraFlags, this leaves RF_DONTDRAW alone, so a hidden from does not hide
// mo.
void K_FlipFromObject(mobj_t *mo, const mobj_t *from)
{
	mo->eflags = static_cast<uint16_t>((mo->eflags & ~MFE_VERTICALFLIP) | (from->eflags & MFE_VERTICALFLIP));
	mo->flags2 = (mo->flags2 & ~MF2_OBJECTFLIP) | (from->flags2 & MF2_OBJECTFLIP);
	HangFrom(mo, from);
}
