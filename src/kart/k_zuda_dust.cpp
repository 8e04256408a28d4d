// The dust of a braking or drafting zuda and the electric sparks of a drift
// let go; visual only, drawing from the synchronised effect stream.
#include <algorithm>

#include "game/g_game.h"
#include "kart/k_kart.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_items.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"

namespace
{

constexpr uint32_t kFrameAdd = 0x1000;

int32_t Type(zudaeffectobj_t kind)
{
	return zuda_effect_hooks.types[kind];
}

// The product is taken in 64 bits because 135 * ANGLE_45 does not fit in 32. The cast then wraps
// negative degrees, so -45 becomes 315.
binangle_t Degrees(int32_t degrees)
{
	return static_cast<binangle_t>(static_cast<int64_t>(degrees) * ANGLE_45 / 45);
}

// The longest draft leeway a zuda of the player's weight gets.
int32_t LongestLeeway(const player_t *player)
{
	// A weight of 5 gives 8 * 5 + 18 = 58, or 232 when players are kept closer, four times as
	// long.
	const bool closer = (gametyperules & GTR_CLOSERPLAYERS) != 0;
	return closer ? 32 * player->kartweight + 72 : 8 * player->kartweight + 18;
}

mobj_t *SpawnAt(const mobj_t *from, binangle_t angle, fixed16_t distance, fixed16_t z, int32_t type)
{
	return P_SpawnMobj(from->x + P_ReturnThrustX(from, angle, distance),
		from->y + P_ReturnThrustY(from, angle, distance), z, type);
}

void DriftSpark(player_t *player, int32_t type, binangle_t at, int32_t side, int32_t color, bool shockwave)
{
	mobj_t *mo = player->mo;
	// A shockwave doubles both the spark's distance from the centre point and the size it grows
	// to.
	const int32_t m = shockwave ? 2 : 1;
	const binangle_t travel = K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
	// The sparks are laid out around a point two radii behind the zuda along its travel, not
	// around the zuda itself.
	const fixed16_t behind = K_Saturate(2 * static_cast<int64_t>(mo->radius));
	const fixed16_t bx = mo->x - P_ReturnThrustX(mo, travel, behind);
	const fixed16_t by = mo->y - P_ReturnThrustY(mo, travel, behind);
	// Without the info hook the radius and speed are zero, so the sparks start at that point and
	// only share the zuda's momentum.
	const zudatypeinfo_t info = zuda_item_hooks.info ? zuda_item_hooks.info(type) : zudatypeinfo_t{};
	const fixed16_t out = K_Saturate(2 * m * static_cast<int64_t>(FixedMul(info.radius, mo->scale)));
	const binangle_t dir = mo->angle + at;
	mobj_t *spark = P_SpawnMobj(bx + P_ReturnThrustX(mo, dir, out), by + P_ReturnThrustY(mo, dir, out),
		mo->z + mo->height / 2, type);
	if (!spark)
		return;
	const fixed16_t speed = FixedMul(info.speed, mo->scale);
	spark->color = static_cast<uint16_t>(color);
	spark->angle = dir;
	// P_InstaThrust replaces the horizontal momentum, so the zuda's own must be added after it, or
	// the spark would be left behind.
	P_InstaThrust(spark, mo->angle + ANGLE_90, side * speed);
	spark->momx += mo->momx;
	spark->momy += mo->momy;
	spark->momz = mo->momz - P_MobjFlip(mo) * speed;
	spark->destscale = K_Saturate(static_cast<int64_t>(m) * mo->scale);
	if (shockwave)
		spark->frame |= kFrameAdd;
	else if (type == Type(ZFX_CHARGEEXTRA))
		spark->tics = 20;
	P_SetTarget2(&spark->owner, mo);
	K_GenericExtraFlagsNoZAdjust(spark, mo);
	spark->renderflags |= RF_REDUCEVFX;
}

} // namespace

void spawn_brake_dust(mobj_t *mo, binangle_t angle, fixed16_t distance, fixed16_t scale)
{
	const binangle_t at = mo->angle + angle;
	mobj_t *dust = SpawnAt(mo, at, FixedMul(distance, mo->scale), mo->z, Type(ZFX_BRAKEDUST));
	if (!dust)
		return;
	// The puff faces back towards the zuda, and the thrust below pushes it that way on top of the
	// copied momentum.
	dust->angle = at + ANGLE_180;
	dust->momx = mo->momx;
	dust->momy = mo->momy;
	dust->momz = mo->momz;
	dust->pitch = mo->pitch;
	dust->roll = mo->roll;
	P_Thrust(dust, dust->angle, K_ScaledUnits(16, mo->scale));
	P_SetScale(dust, FixedMul(scale, mo->scale));
	// With both scales equal the puff keeps its size instead of drifting back to a default one.
	dust->destscale = dust->scale;
	P_SetTarget2(&dust->owner, mo);
	K_GenericExtraFlagsNoZAdjust(dust, mo);
	dust->renderflags |= RF_REDUCEVFX;
}

void K_SpawnDraftDust(mobj_t *mo)
{
	const player_t *player = mo->player;
	if (P_MobjWasRemoved(mo) || !player)
		return;
	// At least 1, because the next line divides by it.
	const int32_t longest = std::max(1, LongestLeeway(player));
	// The dust advances as the leeway runs out: of a longest 58, a full leeway gives step 0, 29
	// gives 5 - 2 = 3, and none gives 5, capped at 4. A leeway above the longest would go negative
	// and is raised to 0 below.
	const int32_t step = std::min(4, 5 - 5 * player->draftleeway / longest);
	for (const int32_t side : {1, -1})
	{
		// While drifting only the puff on the outside of the turn.
		if (player->drift != 0 && (player->drift > 0) == (side > 0))
			continue;
		const binangle_t out = mo->angle + side * ANGLE_90;
		mobj_t *dust = SpawnAt(mo, out, mo->radius, mo->z, Type(ZFX_DRAFTDUST));
		if (!dust)
			continue;
		P_SetMobjState(dust, zuda_effect_hooks.states[ZFXS_DRAFTDUST1] + std::max(0, step));
		// A state change can remove the object, so it is tested before it is touched again.
		if (P_MobjWasRemoved(dust))
			continue;
		dust->angle = out;
		P_SetScale(dust, mo->scale);
		dust->destscale = mo->scale;
		P_InstaThrust(dust, out, K_ScaledUnits(2, mo->scale));
		K_GenericExtraFlagsNoZAdjust(dust, mo);
		dust->renderflags |= RF_REDUCEVFX;
	}
}

void K_SpawnDriftElectricSparks(player_t *player, int32_t color, bool shockwave)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo))
		return;
	const bool charge = player->trickcharge && !shockwave;
	if (charge)
		if (mobj_t *release = P_SpawnMobjFromMobj(mo, 0, 0, 0, Type(ZFX_CHARGERELEASE)))
		{
			release->fuse = 40;
			// The release grows from a fifth of the zuda's scale towards double within its 40
			// tics.
			P_SetScale(release, mo->scale / 5);
			release->destscale = K_Saturate(2 * static_cast<int64_t>(mo->scale));
			K_GenericExtraFlagsNoZAdjust(release, mo);
		}
	const int32_t type = charge ? Type(ZFX_CHARGEEXTRA) : Type(ZFX_DRIFTELECTRICSPARK);
	// Four corners for each sideways direction make eight sparks, so every corner throws one to
	// the left and one to the right.
	for (const int32_t side : {-1, 1})
		for (const int32_t degrees : {45, 135, -135, -45})
			DriftSpark(player, type, Degrees(degrees), side, color, shockwave);
}
