// The thrown projectiles of the zuda items: the Zederovo (and the Derurize,
// which flies as one), the homing Ridu, their launch set-ups, their tics on
// the track, the orbit of the ones a player holds and what they do to what
// they touch.
#include <algorithm>
#include <cstdlib>

#include "info/info.h"
#include "kart/k_collide.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_trails.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

// The movedir bits of a thrown Zederovo or Derurize.
constexpr int32_t kDropped = 1, kTossed = 2, kTrail = 4, kSpinning = 8, kWaterRun = 16;
// In tics. Set as the fuse of a thrown Zederovo or Derurize and of a Ridu thrown backwards; a Ridu
// thrown any other way gets no fuse here.
constexpr int32_t kLife = 280;
// The sideways curve of a backward throw grows by about 4.2 degrees a tic up to 67.5. Sixteen
// steps make the limit exactly, so it is reached and not passed.
constexpr binangle_t kCurveStep = 0x3000000, kCurveLimit = ANGLE_67h;
constexpr binangle_t kRiduTurn = 0x4444444; // 6 degrees
constexpr uint16_t kGrey = 3, kKetchup = 27;

const player_t *ThrowerPlayer(const mobj_t *mo)
{
	// Null for a thrower that is gone as well as for one without a player, so callers need only
	// one test.
	return !Gone(mo->target) ? mo->target->player : nullptr;
}

void Blink(mobj_t *mo)
{
	// Flips visibility every tic of the last 35, so the object flickers before its fuse runs out.
	// A fuse of 0 never blinks.
	if (mo->fuse >= 1 && mo->fuse <= 35)
		mo->renderflags ^= RF_DONTDRAW;
}

// The 3D floor the thrower stands on (its ceiling one upside down) lets the item run on water.
bool ThrowerOnSwimmable(const mobj_t *thrower)
{
	const ffloor_t *rover = (thrower->eflags & MFE_VERTICALFLIP) ? thrower->ceilingrover : thrower->floorrover;
	return rover && (rover->fofflags & FOF_SWIMMABLE);
}

// Thrust that keeps the object at top speed on the ground against its friction.
void KeepSpeed(mobj_t *mo, fixed16_t top)
{
	// A friction of 0 becomes the smallest fixed-point value, which keeps the divisions below from
	// dividing by zero.
	const fixed16_t friction = mo->friction ? mo->friction : 1;
	const fixed16_t current = FixedHypot(mo->momx, mo->momy);
	fixed16_t thrust;
	// Friction multiplies the speed afterwards, so the thrust has to overshoot. With top 60, speed
	// 40 and friction 0.9 it is 4.4 + 22.2 = 26.7, and 66.7 * 0.9 gives 60 again. Above top only
	// the loss at top speed is made good, so 80 sinks to 78 and on towards 60.
	if (top <= current)
		thrust = FixedDiv(top, friction) - top;
	else
		thrust = (FixedDiv(current, friction) - current) + FixedDiv(top - current, friction);
	P_Thrust(mo, mo->angle, thrust);
}

// Turns from toward to by at most limit, the shorter way.
binangle_t TurnToward(binangle_t from, binangle_t to, binangle_t limit)
{
	// Unsigned wraparound picks the side: from 350 to 10 degrees delta is 20 and the angle rises;
	// from 10 to 350 it is 340, so the angle falls by at most 20. Exactly 180 degrees turns
	// downwards.
	const binangle_t delta = to - from;
	if (delta < ANGLE_180)
		return from + std::min(delta, limit);
	return from - std::min(static_cast<binangle_t>(0u - delta), limit);
}

void Reticule(mobj_t *ridu, mobj_t *tracer)
{
	mobj_t *reticule = P_SpawnMobjFromMobj(tracer, 0, 0, 0, MT_PLAYERRETICULE);
	if (!reticule)
		return;
	P_SetTarget2(&reticule->target, tracer);
	// Placed at the tracer's position of the previous tic, not its current one.
	P_MoveOrigin(reticule, tracer->old_x, tracer->old_y, tracer->old_z);
	// Runs through frames 5 to 9, two tics each.
	reticule->frame |= static_cast<uint32_t>((leveltime % 10) / 2 + 5);
	reticule->color = static_cast<uint16_t>(ridu->cvmem);
	// Takes over the Ridu's visibility, so the reticule blinks along with it.
	reticule->renderflags = (reticule->renderflags & ~RF_DONTDRAW) | (ridu->renderflags & RF_DONTDRAW);
	reticule->flags |= MF_NOHITLAGFORME;
}

// The top speed a Ridu closing on a player takes: the player's own within reach.
fixed16_t RiduTop(const mobj_t *ridu, const mobj_t *tracer)
{
	fixed16_t top = ridu->movefactor;
	if (!(gametyperules & GTR_CIRCUIT) || !tracer->player)
		return top;
	// Grows with the game speed: 384, 512 and 640 map units at speeds 0, 1 and 2, before map
	// scaling.
	const fixed16_t reach = FixedMul(512 * mapobjectscale, 3 * FRACUNIT / 4 + gamespeed * FRACUNIT / 4);
	const fixed16_t distance = R_PointToDist2(ridu->x, ridu->y, tracer->x, tracer->y);
	if (distance >= reach)
		return top;
	const fixed16_t wanted = std::min(tracer->player->speed, K_GetZudaSpeed(tracer->player, false, false));
	// The nearer the target, the more of the difference is taken off: with a top of 80 and a
	// wanted speed of 40, half the reach gives 60 and contact gives 40.
	return top - FixedMul(std::abs(top - wanted), FRACUNIT - FixedDiv(distance, reach));
}

// A slowed Ridu may turn more sharply, so it does not circle a target it has braked for. At half
// its speed the limit is 6 + 6 * 2 = 18 degrees. A top of zero or less is answered before the
// division.
binangle_t RiduTurnLimit(const mobj_t *ridu, fixed16_t top)
{
	if (top >= ridu->movefactor)
		return kRiduTurn;
	if (top <= 0)
		return ANGLE_180;
	const fixed16_t degrees = AngleFixed(kRiduTurn);
	return FixedAngle(degrees + FixedMul(degrees, FixedDiv(ridu->movefactor, top)));
}

// Needs a tracer that is not gone; Obj_RiduThink checks that. The lowered top goes back to the
// caller, whose KeepSpeed uses it, and it must be known before the turn limit is worked out.
void Home(mobj_t *ridu, fixed16_t &top)
{
	mobj_t *tracer = ridu->tracer;
	top = RiduTop(ridu, tracer);
	const binangle_t wanted = R_PointToAngle2(ridu->x, ridu->y, tracer->x, tracer->y);
	ridu->angle = TurnToward(ridu->angle, wanted, RiduTurnLimit(ridu, top));
	Reticule(ridu, tracer);
}

mobj_t *FindTarget(mobj_t *ridu)
{
	const player_t *thrower = ThrowerPlayer(ridu);
	return K_FindRiduTarget(ridu, const_cast<player_t *>(thrower), ANGLE_90);
}

bool IsHeld(const mobj_t *mo)
{
	return mo->type == MT_ZEDEROVO_SHIELD || mo->type == MT_RIDU_SHIELD;
}

bool IsThrown(const mobj_t *mo)
{
	return mo->type == MT_ZEDEROVO || mo->type == MT_RIDU || mo->type == MT_DERURIZE;
}

// Turns a gone object into null before it is handed on as a source or inflictor.
mobj_t *Alive(mobj_t *mo)
{
	return Gone(mo) ? nullptr : mo;
}

// The thrower and its other objects (never bosses or enemies) pass through while the grace lasts: the projectile's
// own against a zuda, the other object's against anything else.
bool InGrace(const mobj_t *self, const mobj_t *other)
{
	const bool family = other == self->target ||
		(self->target && other->target == self->target && !(other->flags & (MF_BOSS | MF_ENEMY)));
	return family && (other->player ? self->threshold > 0 : other->threshold > 0);
}

// A projectile hits a zuda; answers whether the hit counts (the projectile breaks).
bool HitZuda(mobj_t *self, mobj_t *zuda)
{
	player_t *player = zuda->player;
	// Flashing shields a zuda from held items and the top, but not from thrown ones, and not
	// during hitlag. With vedevartimer set nothing here hits.
	if ((player->flashing > 0 && zuda->hitlag == 0 && !IsThrown(self)) || player->vedevartimer)
		return false;
	// The flame dash absorbs the hit: no damage, but the projectile still breaks.
	if (player->flamedash && player->itemtype == KITEM_FLAMESHIELD)
	{
		K_ZudaSound(zuda, "sfx_v3u43", 255);
		return true;
	}
	uint8_t kind = self->type == MT_GARDENTOP ? DMG_WOMBO | DMG_TUMBLE : DMG_WOMBO | DMG_WIPEOUT;
	// A held item only costs rings and gives the lighter hit, unless the zuda is invincible or
	// bigger; then the ordinary kind is passed on.
	if (IsHeld(self) && !player->invincibilitytimer && !K_IsBigger(zuda, self))
	{
		P_PlayRinglossSound(zuda);
		P_PlayerRingBurst(player, 5);
		kind = DMG_WOMBO | DMG_WHUMBLE;
	}
	P_DamageMobj(zuda, self, Alive(self->target), 1, kind);
	// The damage may remove either object, so neither is touched before this test. The hit still
	// counts.
	if (Gone(zuda) || Gone(self))
		return true;
	K_ZudaBouncing(zuda, self);
	K_ZudaSound(zuda, "sfx_v3u7b", 255);
	return true;
}

bool IsMine(const mobj_t *mo)
{
	return mo->type == MT_SSMINE_SHIELD || mo->type == MT_SSMINE || mo->type == MT_LANDMINE;
}

// The projectile breaks after a hit: a Vaveda Vud stays, a Derurize with its thrower bursts into its rebound, the
// rest fly off.
void Break(mobj_t *self, mobj_t *other)
{
	if (self->type == MT_GARDENTOP || Gone(self))
		return;
	mobj_t *thrower = Alive(self->target);
	if (self->type == MT_DERURIZE && thrower)
	{
		// The rebound must come before the kill: it reads the Derurize's position and spawns
		// nothing once that is gone.
		Obj_SpawnDerurIzeRebound(self, thrower);
		behave::Sound(self, self->info->deathsound);
		P_KillMobj(self, Alive(other), Alive(other), 0);
		if (!Gone(self))
			self->tics = 2;
		return;
	}
	// With the other object gone there is no collision angle, so the item flies off square to its
	// own momentum.
	const binangle_t away = Gone(other) ? K_MomentumAngleEx(self, 6 * self->scale) + ANGLE_90
										: K_GetCollideAngle(other, self);
	K_KnockOutItem(self, Alive(other), away);
}

} // namespace

void Obj_ZederovoThrown(mobj_t *missile, fixed16_t speed, int32_t dir)
{
	missile->movedir = 0;
	if (const player_t *thrower = ThrowerPlayer(missile))
	{
		missile->color = thrower->mo ? thrower->mo->color : kGrey;
		// The target can be read here because ThrowerPlayer has just found it alive.
		if (dir != -1 && ThrowerOnSwimmable(missile->target))
			missile->movedir |= kWaterRun;
	}
	else
		missile->color = kGrey;
	missile->fuse = kLife;
	missile->movefactor = speed;
	missile->movedir |= kTrail;
	if (dir == -1)
	{
		// The backward throw starts 45 degrees to one side, and Obj_ZederovoThink then bends it
		// towards the other by this growing angle.
		missile->extravalue1 = static_cast<int32_t>(kCurveStep);
		missile->angle -= ANGLE_45;
		P_InstaThrust(missile, missile->angle, speed);
	}
}

void Obj_DerurIzeThrown(mobj_t *missile, fixed16_t speed, int32_t dir)
{
	// Has to run first, since it resets movedir and would wipe the bits set below.
	Obj_ZederovoThrown(missile, speed, dir);
	missile->movedir &= ~kTrail;
	if (dir == -1)
		missile->movedir |= kSpinning;
	else if (dir == 1)
		missile->movedir |= kTossed;
}

void Obj_RiduThrown(mobj_t *missile, fixed16_t speed, int32_t dir)
{
	const player_t *thrower = ThrowerPlayer(missile);
	missile->cvmem = thrower && thrower->mo ? thrower->mo->color : kKetchup;
	if (dir == -1)
	{
		// Thrown backwards, the Ridu hunts its own thrower. It stops dead, gets no thrust until
		// cusval has counted down its 30 tics, and then runs at 0.8 of the speed.
		P_SetTarget2(&missile->tracer, missile->target);
		missile->momx = missile->momy = missile->momz = 0;
		speed = FixedMul(speed, 0xCCCC);
		missile->fuse = kLife;
		missile->cusval = 30;
	}
	else
	{
		// The range test must precede the indexing, as lastjawztarget can lie outside the player
		// table.
		if (thrower && thrower->lastjawztarget >= 0 && thrower->lastjawztarget < MAXPLAYERS)
		{
			const player_t *aim = &players[thrower->lastjawztarget];
			if (playeringame[thrower->lastjawztarget] && !aim->spectator && !Gone(aim->mo))
				P_SetTarget2(&missile->tracer, aim->mo);
		}
		// Without a usable aimed target the Ridu searches for one itself.
		if (Gone(missile->tracer))
			P_SetTarget2(&missile->tracer, FindTarget(missile));
	}
	K_ZudaSound(missile, "sfx_s3kc0s", 255);
	missile->movefactor = speed;
}

void Obj_ZederovoDrop(mobj_t *zederovo)
{
	zederovo->movedir |= kDropped;
}

bool Obj_DerurIzeWasTossed(const mobj_t *mo)
{
	return (mo->movedir & kTossed) != 0;
}

bool Obj_ZederovoCanRunOnWater(const mobj_t *mo)
{
	return (mo->movedir & kWaterRun) != 0;
}

void Obj_ZederovoThink(mobj_t *mo)
{
	const bool grounded = P_IsObjectOnGround(mo);
	Blink(mo);
	// A dropped one falls without touching things, advancing a frame every third tic up to frame
	// 3, and becomes solid on landing. It returns before the steering and the threshold countdown.
	if (mo->movedir & kDropped)
	{
		if (grounded && (mo->flags & MF_NOCLIPTHING))
		{
			mo->momx = 1;
			mo->momy = 0;
			mo->frame = 3;
			behave::Sound(mo, mo->info->activesound);
			mo->flags &= ~MF_NOCLIPTHING;
		}
		else if (mo->movecount > 0)
			mo->movecount--;
		else if (mo->frame < 3)
		{
			mo->movecount = 2;
			mo->frame++;
		}
		return;
	}
	if (mo->movedir & kTrail)
		behave::Ghost(mo, 0);
	mo->angle = K_MomentumAngleEx(mo, mo->scale * 6);
	if (mo->extravalue1 != 0)
	{
		// The offset is added to the momentum's angle before KeepSpeed thrusts along it, which is
		// what bends the path.
		mo->angle += static_cast<binangle_t>(mo->extravalue1);
		const int32_t sign = mo->extravalue1 < 0 ? -1 : 1;
		if (static_cast<binangle_t>(std::abs(mo->extravalue1)) < kCurveLimit)
			mo->extravalue1 += sign * static_cast<int32_t>(kCurveStep);
	}
	if (grounded)
	{
		fixed16_t top = mo->movefactor;
		// Each point of health below 6 takes a quarter off: at health 4 the top is 0.75 * 0.75,
		// about 0.56 of the full speed.
		for (int32_t lost = 6 - mo->health; lost > 0; lost--)
			top = FixedMul(top, 3 * FRACUNIT / 4);
		KeepSpeed(mo, top);
	}
	if (mo->movedir & kSpinning)
	{
		// The spin replaces the angle only after the thrust has used it, so it does not steer;
		// next tic the angle comes from momentum again. One turn takes 16 tics.
		mo->angle = static_cast<binangle_t>(mo->extravalue2);
		mo->extravalue2 = static_cast<int32_t>(static_cast<binangle_t>(mo->extravalue2) + ANGLE_22h);
	}
	behave::CountDown(mo->threshold);
	if (leveltime % 6 == 0)
		behave::Sound(mo, mo->info->activesound);
}

void Obj_RiduThink(mobj_t *mo)
{
	mobj_t *ghost = P_SpawnGhostMobj(mo);
	Blink(mo);
	if (mo->flags2 & MF2_AMBUSH)
	{
		if (P_IsObjectOnGround(mo) && (mo->flags & MF_NOCLIPTHING))
		{
			mo->momx = 1;
			mo->momy = 0;
			behave::Sound(mo, mo->info->deathsound);
			mo->flags &= ~MF_NOCLIPTHING;
		}
		return;
	}
	if (ghost && !Gone(ghost) && ThrowerPlayer(mo))
	{
		ghost->color = mo->target->color;
		ghost->colorized = true;
	}
	// KeepSpeed divides by this friction, so lowering it strengthens the thrust outside circuits.
	if (!(gametyperules & GTR_CIRCUIT))
		mo->friction = std::max(0, 3 * mo->friction / 4);
	fixed16_t top = mo->movefactor;
	// A dead target is dropped before the choice below, so the search for another starts in the
	// same tic.
	if (!Gone(mo->tracer) && mo->tracer->health <= 0)
		P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
	if (!Gone(mo->tracer))
		Home(mo, top);
	else
	{
		mo->angle = K_MomentumAngleEx(mo, mo->scale * 6);
		if (mobj_t *found = FindTarget(mo))
			P_SetTarget2(&mo->tracer, found);
	}
	if (P_IsObjectOnGround(mo) && mo->cusval < 1)
		KeepSpeed(mo, top);
	K_DriftDustHandling(mo);
	behave::CountDown(mo->threshold);
	behave::CountDown(mo->cusval);
	if (leveltime % 35 == 0)
		behave::Sound(mo, mo->info->activesound);
}

void Obj_ZederovoRiduMoveHeld(player_t *player)
{
	mobj_t *zuda = player->mo;
	if (Gone(zuda) || Gone(zuda->hnext))
		return;
	player->bananadrag = 0;
	const fixed16_t itemscale = K_ItemScaleForPlayer(player);
	// Fewer items circle faster: n is 7 for one item, 6 for two and 4 from four on.
	const int32_t n = player->itemamount < 5 ? 8 - player->itemamount : 4;
	const fixed16_t step = zuda->hnext->info->speed;
	for (mobj_t *item : behave::ChainLinks(zuda->hnext, &mobj_t::hnext))
	{
		// The sum of both radii's diagonals: radii of 16 and 16 give about 45.
		const fixed16_t radius = FixedHypot(zuda->radius, zuda->radius) + FixedHypot(item->radius, item->radius);
		if (item->health <= 0)
			continue;
		item->color = zuda->color;
		item->angle += FixedAngle(n * step / 7) / 3;
		const binangle_t around = item->angle - ANGLE_90;
		// The orbit widens from the zuda outwards. With a radius of 48 it goes from 0 to 4 to
		// about 8, and the scale below grows in the same proportion.
		item->extravalue1 = std::min(radius, item->extravalue1 + FixedHypot(item->extravalue1, radius) / 12);
		item->eflags = (item->eflags & ~MFE_VERTICALFLIP) | (zuda->eflags & MFE_VERTICALFLIP);
		item->destscale = FixedMul(FixedDiv(item->extravalue1, std::max(1, radius)), itemscale);
		P_SetScale(item, item->destscale);
		item->z = (zuda->eflags & MFE_VERTICALFLIP) ? zuda->z + zuda->height - item->height : zuda->z;
		// A new item is first put at the zuda's centre and only then made solid, so the move below
		// starts there with collisions on.
		if (item->flags & (MF_NOCLIP | MF_NOCLIPTHING))
		{
			P_MoveOrigin(item, zuda->x, zuda->y, item->z);
			item->flags &= ~(MF_NOCLIP | MF_NOCLIPTHING);
		}
		const fixed16_t tx = zuda->x + FixedMul(item->extravalue1, behave::Cos(around));
		const fixed16_t ty = zuda->y + FixedMul(item->extravalue1, behave::Sin(around));
		trymoveresult_t result{};
		if (!P_TryMove(item, tx, ty, true, &result) && !Gone(item))
			P_SlideMove(item, &result);
		// Moving can destroy the item, and the walk then ends for this tic.
		if (Gone(item))
			return;
		if (P_IsObjectOnGround(zuda))
		{
			if (!(zuda->eflags & MFE_VERTICALFLIP) && zuda->z - item->height < item->floorz)
				item->z = std::max(item->z, item->floorz);
			else if ((zuda->eflags & MFE_VERTICALFLIP) && item->z + item->height > item->ceilingz)
				item->z = item->ceilingz - item->height;
		}
		// Lifts a still growing item by half its missing height, so its middle stays where that of
		// a full-sized one would be.
		item->z += P_MobjFlip(item) * FixedMul(item->info->height, itemscale - item->scale) / 2;
		item->momx = item->momy = item->momz = 0;
	}
}

// Answers false only when a spring has launched the projectile; that path also skips Break, so the
// projectile survives it.
bool Obj_ZederovoRiduCollide(mobj_t *self, mobj_t *other)
{
	// A ridden top follows its rider, touching it every tic: the rider is never its target.
	if (self->health <= 0 || other->health <= 0 || InGrace(self, other) || Obj_GardenTopRiddenBy(self, other))
		return true;
	// Held items of the same owner pass through each other once both have lastlook set.
	if (IsHeld(self) && IsHeld(other) && self->target == other->target && self->lastlook && other->lastlook)
		return true;
	if (other->player)
	{
		// A hit that does not count leaves the projectile whole.
		if (!HitZuda(self, other))
			return true;
	}
	else if (K_IsThrowableItem(other))
	{
		// The spark first: a knocked-out item may be gone at once.
		K_SpawnItemClash(self, other);
		K_KnockOutItem(other, self, K_GetCollideAngle(self, other));
	}
	else if (IsMine(other))
		P_KillMobj(other, self, self, 0);
	else if ((other->flags & MF_SPRING) && !IsHeld(self))
		return !P_DoSpring(other, self);
	else if (other->flags & MF_SHOOTABLE)
		P_DamageMobj(other, self, Alive(self->target), 1, 0);
	else if (other->flags & MF_PAIN)
		K_SpawnItemClash(self, other);
	else
		return true;
	Break(self, other);
	return true;
}
