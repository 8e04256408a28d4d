// The trails, dust and sparks a zuda shows, and the squash and stretch of
// sprites. Each spawned object copies the zuda's flip; random numbers come
// from the effects' synchronised stream.
#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"

namespace
{

// Each draw moves the shared stream on, so adding, dropping or reordering one changes the results
// that follow it.
constexpr randclass_t kEffectStream = 3;
constexpr uint32_t kFrameAdd = 2u << 12;       // additive blending of a frame
constexpr uint32_t kFloorSprite = 0x2000;      // a render flag: drawn flat on the floor
constexpr binangle_t kSlideAngle = 0x1C71C71D; // 40 degrees
constexpr int32_t kItemTime = 280;

fixed16_t Scaled(int32_t units, const mobj_t *mo)
{
	return K_ScaledUnits(units, mo->scale);
}

// The unit is a sine or cosine, or FRACUNIT to add the distance unchanged, as the callers do for
// heights.
fixed16_t Along(fixed16_t origin, fixed16_t distance, fixed16_t unit)
{
	return K_Saturate(static_cast<int64_t>(origin) + FixedMul(distance, unit));
}

binangle_t Travel(const mobj_t *mo)
{
	return K_MomentumAngleEx(mo, Scaled(6, mo));
}

binangle_t Facing(const mobj_t *mo)
{
	return mo->player ? mo->player->drawangle : mo->angle;
}

// Replaces the flip bit both ways and leaves z alone, so callers pick the height for a flipped
// source themselves.
void CopyFlip(mobj_t *to, const mobj_t *from)
{
	to->eflags = (to->eflags & ~MFE_VERTICALFLIP) | (from->eflags & MFE_VERTICALFLIP);
}

// When dest differs from scale, the object is left with a size to grow or shrink toward.
void SetScaleAt(mobj_t *mo, fixed16_t scale, fixed16_t dest)
{
	P_SetScale(mo, scale);
	mo->destscale = dest;
}

// An effect object at a point, with the source's flip.
mobj_t *SpawnAt(const mobj_t *source, zudatrailobj_t kind, fixed16_t x, fixed16_t y, fixed16_t z)
{
	mobj_t *fx = P_SpawnMobj(x, y, z, K_TrailType(kind));
	if (P_MobjWasRemoved(fx))
		return nullptr;
	CopyFlip(fx, source);
	return fx;
}

fixed16_t TypeRadius(zudatrailobj_t kind)
{
	return zuda_item_hooks.info ? zuda_item_hooks.info(K_TrailType(kind)).radius : 0;
}

fixed16_t TypeSpeed(zudatrailobj_t kind)
{
	return zuda_item_hooks.info ? zuda_item_hooks.info(K_TrailType(kind)).speed : 0;
}

void AddMomentum(mobj_t *fx, const mobj_t *from)
{
	fx->momx = K_Saturate(static_cast<int64_t>(fx->momx) + from->momx);
	fx->momy = K_Saturate(static_cast<int64_t>(fx->momy) + from->momy);
	fx->momz = K_Saturate(static_cast<int64_t>(fx->momz) + from->momz);
}

// Gives whole units, not a fixed value, so callers multiply by FRACUNIT or by a scale. A limit of
// 8 * FRACUNIT gives -8 to 8; one below a whole unit gives 0 but still makes the call for a
// number.
int32_t RandomUnits(fixed16_t limit)
{
	const int32_t units = std::max(limit >> FRACBITS, 0);
	return P_RandomRange(kEffectStream, -units, units);
}

} // namespace

void K_SpawnDriftElectricSparks(player_t *player, int32_t color, bool shockwave)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo))
		return;
	// A shockwave doubles both the sparks' distance from the centre and the size they grow to.
	const int32_t m = shockwave ? 2 : 1;
	const bool trick = player->trickcharge && !shockwave;
	if (trick)
	{
		mobj_t *release = SpawnAt(mo, ZTRAIL_CHARGERELEASE, mo->x, mo->y, mo->z);
		if (release)
		{
			release->fuse = 40;
			// Swells from a fifth of the zuda's size to double it, with a fuse of 40 tics.
			SetScaleAt(release, mo->scale / 5, K_Saturate(2 * static_cast<int64_t>(mo->scale)));
		}
	}
	const zudatrailobj_t kind = trick ? ZTRAIL_CHARGEEXTRA : ZTRAIL_DRIFTELECTRICSPARK;
	const binangle_t travel = Travel(mo);
	// The sparks are centred two radii behind the zuda, measured against its direction of travel
	// and not its facing.
	const fixed16_t back = K_Saturate(2 * static_cast<int64_t>(mo->radius));
	const fixed16_t bx = Along(mo->x, -back, K_Cos(travel)), by = Along(mo->y, -back, K_Sin(travel));
	const fixed16_t bz = Along(mo->z, mo->height / 2, FRACUNIT);
	const fixed16_t out = K_Saturate(2 * m * static_cast<int64_t>(FixedMul(TypeRadius(kind), mo->scale)));
	const fixed16_t speed = FixedMul(TypeSpeed(kind), mo->scale);
	// Makes eight sparks: each of the four corners gets one heading to either side of the zuda.
	for (const int32_t side : {-1, 1})
		for (const int32_t degrees : {45, 135, -135, -45})
		{
			const binangle_t a = mo->angle + K_Degrees(degrees);
			mobj_t *spark = SpawnAt(mo, kind, Along(bx, out, K_Cos(a)), Along(by, out, K_Sin(a)), bz);
			if (!spark)
				continue;
			spark->color = static_cast<uint16_t>(color);
			P_InstaThrust(spark, mo->angle + ANGLE_90, side * speed);
			spark->momz = -speed * P_MobjFlip(mo);
			// Has to follow P_InstaThrust, which sets the sideways momentum outright and would
			// wipe out the zuda's share.
			AddMomentum(spark, mo);
			spark->destscale = K_Saturate(static_cast<int64_t>(m) * mo->scale);
			if (shockwave)
				spark->frame |= kFrameAdd;
			else if (trick)
				spark->fuse = 20;
			P_SetTarget2(&spark->owner, mo);
			spark->renderflags |= RF_REDUCEVFX;
		}
}

void K_SpawnBoostTrail(player_t *player)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo) || !P_IsObjectOnGround(mo) || player->vedevartimer)
		return;
	const binangle_t travel = Travel(mo);
	const bool flip = (mo->eflags & MFE_VERTICALFLIP) != 0;
	// The trail lies on the surface the zuda drives on, which is the ceiling when flipped; the
	// object's height is then taken off below so that it hangs from there.
	const fixed16_t z = flip ? mo->ceilingz : mo->floorz;
	const fixed16_t reach = Scaled(24, mo);
	for (const binangle_t corner : {travel + ANGLE_135, travel - ANGLE_135})
	{
		mobj_t *trail = SpawnAt(mo, ZTRAIL_SNEAKERTRAIL, Along(mo->x, reach, K_Cos(corner)),
			Along(mo->y, reach, K_Sin(corner)), z);
		if (!trail)
			continue;
		if (flip)
			trail->z = mo->ceilingz - trail->height;
		trail->angle = travel;
		trail->fuse = 70;
		// This is 8/65536 of a unit, far too little to see, but it gives the P_XYMovement call
		// below a move to carry out. The trail is not touched after that call.
		trail->momx = 8;
		P_XYMovement(trail);
	}
}

void K_SpawnSparkleTrail(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	// Picks a random place within three radii of the zuda and up to its height. The angle,
	// distance and rise are also stored on the sparkle, which keeps its offset from the target.
	const binangle_t angle = P_Random(kEffectStream);
	const fixed16_t dist = P_RandomRange(kEffectStream, 0, std::max(3 * (mo->radius >> FRACBITS), 0)) * FRACUNIT;
	const fixed16_t rise = P_RandomRange(kEffectStream, 0, std::max(mo->height >> FRACBITS, 0)) * FRACUNIT;
	mobj_t *sparkle = SpawnAt(mo, ZTRAIL_SPARKLETRAIL, Along(mo->x, dist, K_Cos(angle)),
		Along(mo->y, dist, K_Sin(angle)), Along(mo->z, rise, FRACUNIT));
	if (!sparkle)
		return;
	sparkle->angle = angle;
	sparkle->movefactor = dist;
	sparkle->extravalue1 = rise;
	sparkle->extravalue2 = P_RandomKey(kEffectStream, 2) ? 1 : -1;
	sparkle->cvmem = P_RandomRange(kEffectStream, -25, 25) * mo->scale;
	P_SetTarget2(&sparkle->target, mo);

	// Eleven rows by the seconds left, held at the last; two frames alternating.
	const int32_t left = mo->player ? mo->player->invincibilitytimer : 0;
	// With 100 tics left the row is 2; from 350 tics upward it stays at 10.
	const int32_t row = std::min(left / 35, 10);
	const zudatrailstate_t frame = (leveltime / 2) % 2 ? ZTRAILS_KARTINVULNB1 : ZTRAILS_KARTINVULN1;
	// A state number of 0 means the state is not available, and the sparkle then keeps its spawn
	// state.
	if (K_TrailState(frame))
		P_SetMobjState(sparkle, K_TrailState(frame) + row);
	// The zuda's colour is given above 350 tics, the point from which the row is already at its
	// last value.
	if (!P_MobjWasRemoved(sparkle) && left > kItemTime + 70)
		sparkle->color = mo->color;
}

void K_SpawnWipeoutTrail(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	const binangle_t travel = Travel(mo);
	// K_ZudaTrails calls this on odd tics, where halving gives 0 at tic 1, 1 at tic 3 and 2 at tic
	// 5, so the side changes with each call.
	const binangle_t side = travel + ((leveltime / 2) % 2 ? ANGLE_135 : ANGLE_225);
	const fixed16_t reach = Scaled(24, mo);
	const fixed16_t x = Along(mo->x, reach, K_Cos(side)) + RandomUnits(8 * FRACUNIT) * FRACUNIT;
	const fixed16_t y = Along(mo->y, reach, K_Sin(side)) + RandomUnits(8 * FRACUNIT) * FRACUNIT;
	mobj_t *trail = SpawnAt(mo, ZTRAIL_WIPEOUTTRAIL, x, y, mo->z);
	if (!trail)
		return;
	trail->angle = travel;
	SetScaleAt(trail, mo->scale, mo->scale);
}

void K_SpawnDraftDust(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo) || !mo->player)
		return;
	const player_t *player = mo->player;
	int32_t most = 8 * player->kartweight + 18;
	if (gametyperules & GTR_CLOSERPLAYERS)
		most *= 4;
	// The stage rises as the leeway runs out. For a weight of 5 the most is 58: a leeway of 58
	// gives stage 0, 29 gives 5 - 2 = 3, and 0 gives 5, clamped to 4.
	const int32_t stage = std::clamp(5 - 5 * player->draftleeway / std::max(most, 1), 0, 4);
	// The first stage has its own state, the other four a run of their own.
	const int32_t first = stage == 0 ? K_TrailState(ZTRAILS_DRAFTDUST1) : K_TrailState(ZTRAILS_DRAFTDUST2);
	// Stage 1 is the start of the second run and stage 4 is three states on. A missing first state
	// gives 0, and the dust keeps its spawn state.
	const int32_t state = first ? first + std::max(stage - 1, 0) : 0;
	const binangle_t facing = Facing(mo);
	for (const int32_t side : {1, -1})
	{
		// While drifting only the outer side raises dust.
		if ((player->drift > 0 && side > 0) || (player->drift < 0 && side < 0))
			continue;
		const binangle_t out = facing + (side > 0 ? ANGLE_90 : ANGLE_270);
		mobj_t *dust = SpawnAt(mo, ZTRAIL_DRAFTDUST, Along(mo->x, mo->radius, K_Cos(out)),
			Along(mo->y, mo->radius, K_Sin(out)), mo->z);
		if (!dust)
			continue;
		SetScaleAt(dust, mo->scale, mo->scale);
		if (state)
			P_SetMobjState(dust, state);
		if (P_MobjWasRemoved(dust))
			continue;
		dust->angle = out;
		dust->momx = mo->momx;
		dust->momy = mo->momy;
		// P_Thrust adds to the momentum, so the zuda's own must be copied in first.
		P_Thrust(dust, out, Scaled(4, mo));
	}
}

// Works on even tics for a grounded object that is brake-drifting or moving more than 40 degrees
// away from where it faces. An object without a player can raise dust too, but gets no drift
// colour.
void K_DriftDustHandling(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo) || leveltime % 2 || !P_IsObjectOnGround(mo))
		return;
	player_t *player = mo->player;
	const bool brakedrift = player && (player->pflags & PF_BRAKEDRIFT);
	if (!brakedrift && AngleDelta(Travel(mo), Facing(mo)) <= kSlideAngle)
		return;

	// The offsets are drawn in their own statements: argument order is unspecified.
	const fixed16_t r = mo->radius;
	const fixed16_t dx = RandomUnits(r) * FRACUNIT;
	const fixed16_t dy = RandomUnits(r) * FRACUNIT;
	mobj_t *dust = SpawnAt(mo, ZTRAIL_DRIFTDUST, mo->x + dx, mo->y + dy, mo->z);
	if (!dust)
		return;
	dust->momx = K_Saturate(3 * static_cast<int64_t>(mo->momx) / 4 + RandomUnits(FRACUNIT) * mo->scale);
	dust->momy = K_Saturate(3 * static_cast<int64_t>(mo->momy) / 4 + RandomUnits(FRACUNIT) * mo->scale);
	dust->momz = P_RandomRange(kEffectStream, 1, 4) * mo->scale * P_MobjFlip(mo);
	// The puff starts at half the object's size and swells to three times it.
	SetScaleAt(dust, mo->scale / 2, K_Saturate(3 * static_cast<int64_t>(mo->scale)));
	// Once every six tics, so the screech does not restart with each puff; riding a garden top
	// silences it.
	if (leveltime % 6 == 0 && !(player && K_GetGardenTop(player)))
		K_ZudaSound(mo, "sfx_screec", 255);
	if (!player || player->drift == 0 || !K_TrailState(ZTRAILS_DRIFTWARNSPARK1))
		return;
	const int32_t v = K_GetZudaDriftSparkValue(player);
	// The colour is looked up a third of a spark value ahead of the real charge: with a value of
	// 300, a charge of 500 is shown as 600.
	const int32_t charge = player->driftcharge + v / 3;
	P_SetMobjState(dust, K_TrailState(ZTRAILS_DRIFTWARNSPARK1));
	if (P_MobjWasRemoved(dust))
		return;
	dust->color = static_cast<uint16_t>(K_DriftSparkColor(player, charge));
	// With a spark value of 300 the whole sprite is tinted once the shifted charge passes 1296.
	dust->colorized = charge > 4 * v + 96;
}

void K_ZudaSpindashWind(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	const fixed16_t x = RandomUnits(36 * FRACUNIT) * FRACUNIT, y = RandomUnits(36 * FRACUNIT) * FRACUNIT;
	const fixed16_t z = mo->height / 2 + RandomUnits(20 * FRACUNIT) * FRACUNIT;
	mobj_t *wind = SpawnAt(mo, ZTRAIL_SPINDASHWIND, Along(mo->x, x, FRACUNIT), Along(mo->y, y, FRACUNIT),
		Along(mo->z, z, FRACUNIT));
	if (!wind)
		return;
	P_SetTarget2(&wind->target, mo);
	P_SetTarget2(&wind->owner, mo);
	if (mo->player && mo->player->wavedashboost)
		SetScaleAt(wind, K_Saturate(2 * static_cast<int64_t>(mo->scale)),
			K_Saturate(2 * static_cast<int64_t>(mo->scale)));
	const bool still = mo->momx == 0 && mo->momy == 0;
	// Without sideways movement there is no direction to take from the momentum, so a player's
	// drawn angle is used.
	wind->angle = still && mo->player ? mo->player->drawangle : K_MomentumAngleEx(mo, 0);
	// Dividing before multiplying keeps the result inside 32 bits at the cost of the lowest bits.
	wind->momx = 3 * (mo->momx / 4);
	wind->momy = 3 * (mo->momy / 4);
	wind->momz = 3 * (mo->momz / 4);
	// A zuda hidden from some views passes the same hiding bits on, so the wind does not give away
	// its place there.
	wind->renderflags |= (mo->renderflags & RF_DONTDRAW) | RF_REDUCEVFX;
}

void K_ZudaSpindashDust(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	const binangle_t facing = Facing(mo);
	for (const binangle_t corner : {facing + ANGLE_135, facing + ANGLE_225})
	{
		mobj_t *dust = SpawnAt(mo, ZTRAIL_SPINDASHDUST, Along(mo->x, mo->radius, K_Cos(corner)),
			Along(mo->y, mo->radius, K_Sin(corner)), mo->z);
		if (!dust)
			continue;
		SetScaleAt(dust, mo->scale, mo->scale);
		// Both puffs leave straight backward, not outward along their corners.
		P_InstaThrust(dust, facing + ANGLE_180, P_RandomRange(kEffectStream, 6, 12) * mo->scale);
		dust->momz = P_RandomRange(kEffectStream, 2, 6) * mo->scale * P_MobjFlip(mo);
	}
}

// The distance and scale are given for a zuda of normal size and are multiplied by its scale here.
void spawn_brake_dust(mobj_t *mo, binangle_t offset, fixed16_t distance, fixed16_t scale)
{
	if (P_MobjWasRemoved(mo))
		return;
	const binangle_t a = mo->angle + offset;
	const fixed16_t reach = FixedMul(distance, mo->scale);
	mobj_t *dust = SpawnAt(mo, ZTRAIL_BRAKEDUST, Along(mo->x, reach, K_Cos(a)), Along(mo->y, reach, K_Sin(a)), mo->z);
	if (!dust)
		return;
	dust->angle = mo->angle + ANGLE_180;
	dust->pitch = mo->pitch;
	dust->roll = mo->roll;
	dust->momx = mo->momx;
	dust->momy = mo->momy;
	dust->momz = mo->momz;
	// Comes after the momentum copy, so the dust falls behind the zuda at 16 scaled units relative
	// to it.
	P_Thrust(dust, dust->angle, Scaled(16, mo));
	const fixed16_t size = FixedMul(scale, mo->scale);
	SetScaleAt(dust, size, size);
	P_SetTarget2(&dust->owner, mo);
	dust->renderflags |= RF_REDUCEVFX;
}

// Boost and wipeout trails appear on odd tics and sparkles on every tic. The drift dust checks the
// tic and the ground for itself, so it is called without conditions.
void K_ZudaTrails(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo))
		return;
	const bool odd = leveltime % 2;
	if (odd && onground && (player->sneakertimer || player->flamedash))
		K_SpawnBoostTrail(player);
	if (player->invincibilitytimer)
		K_SpawnSparkleTrail(mo);
	if (odd && player->wipeoutslow >= 2)
		K_SpawnWipeoutTrail(mo);
	K_DriftDustHandling(mo);
}

void K_Squish(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo) || (mo->renderflags & kFloorSprite))
		return;
	const int64_t h = mo->height;
	const int64_t v = std::llabs(static_cast<int64_t>(mo->momz));
	const int64_t p = std::llabs(static_cast<int64_t>(mo->lastmomz));
	// The strength is the change in vertical speed since the last value, plus any speed beyond a
	// third of the height when that excess is over half the change. At height 48 and a steady fall
	// of 30 the change is 0, but 30 - 16 = 14 is added.
	int64_t d = std::llabs(p - v);
	if (v - h / 3 > d / 2)
		d += v - h / 3;

	// A scale of zero or less counts as normal size.
	fixed16_t xscale = mo->spritexscale > 0 ? mo->spritexscale : FRACUNIT;
	if (h > 0 && d > 5 * h / 24)
	{
		const int64_t stretch = (d << FRACBITS) / (5 * h / 4) + FRACUNIT;
		const fixed16_t r = static_cast<fixed16_t>(std::min<int64_t>(4 * FRACUNIT, stretch));
		// Slow now and no faster than before means a landing, so the sprite widens; otherwise it
		// narrows. At height 48, dropping from 24 to 0 gives 24 / 60 + 1 = 1.4 times the width,
		// while the steady fall of 30 gives 14 / 60 + 1 = 1.23 and so 0.81 of the width.
		xscale = (v <= p && v <= h / 3) ? r : FixedDiv(FRACUNIT, r);
	}
	else
	{
		// Eases back to normal, a third of the gap per call when too wide and an eighth when too
		// narrow: 1.3 goes to 1.2, but 0.8 to 0.825.
		const fixed16_t gap = FRACUNIT - xscale;
		xscale += xscale < FRACUNIT ? gap / 8 : gap / 3;
	}
	// At least 1, so the division for the height below cannot be by zero. Height is the inverse of
	// width, which keeps the sprite's area about the same.
	mo->spritexscale = std::max(xscale, 1);
	mo->spriteyscale = FixedDiv(FRACUNIT, mo->spritexscale);
	const bool kart = mo->player || (!P_MobjWasRemoved(mo->target) && mo->target->player);
	// The height is worked out afresh from the width on each call, so the doubling does not pile
	// up. It also covers objects whose target is a player's object.
	if (cv_bighead.value && kart)
		mo->spriteyscale = K_Saturate(2 * static_cast<int64_t>(mo->spriteyscale));
}
