// How a zuda answers a hit: the spin-out, tumble, stumble, explosion and sting
// responses, the landing stumble check and the tripwires.
#include "kart/k_zuda_damage.h"

#include <algorithm>

#include "game/g_game.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"

zudadamagehooks_t zuda_damage_hooks;

namespace
{

constexpr int32_t kSpinOutTics = 54, kWipeoutSlowTime = 20;
// With 32 bits for the full circle, these are about 60 and 80 degrees; a landing needs less tilt
// to stumble than a change on the ground.
constexpr binangle_t kAirStumble = 0x2AAAAAAA, kGroundStumble = 0x38E38E39;

void FollowAttack(player_t *player, mobj_t *inflictor, mobj_t *source)
{
	if (zuda_damage_hooks.director_follow_attack)
		zuda_damage_hooks.director_follow_attack(player, inflictor, source);
}

void SpinOutState(player_t *player)
{
	// A state of 0 means none is set, and the player keeps the present one.
	if (const int32_t state = zuda_item_hooks.states[ZSTATE_ZUDA_SPINOUT])
		P_SetPlayerMobjState(player->mo, state);
}

fixed16_t UnderwaterMomZ(const mobj_t *mo, fixed16_t momz)
{
	// Underwater 200 becomes 117; the product is taken in 64 bits before it is cut back.
	return (mo->eflags & MFE_UNDERWATER) ? K_Saturate(static_cast<int64_t>(momz) * 117 / 200) : momz;
}

// The upward push of a tumble or stumble bounce of tumbleheight map units.
void TumbleLaunch(player_t *player)
{
	mobj_t *mo = player->mo;
	// The divisor is about 3.2 and the sign is turned, so the push runs against gravity. Example:
	// a height of 30 under a gravity of -0.8 gives about 7.5. The lowest integer has no positive
	// twin, hence the special case.
	fixed16_t k = FixedDiv(P_GetMobjGravity(mo), FixedMul(0xCCCC, 4 << 16));
	if (mo->eflags & MFE_UNDERWATER)
		k /= 2;
	mo->momz = FixedMul(static_cast<fixed16_t>(player->tumbleheight) << 16, k == INT32_MIN ? INT32_MAX : -k);
}

fixed16_t PlainTopSpeed(const player_t *player)
{
	return K_GetZudaSpeed(player, false, false);
}

bool FastPastTripwire(const player_t *player)
{
	// With a top speed of 40 the limit is 80, or 120 offroad without one of the listed aids. A
	// bot's rubberband of 1.5 raises 80 to 120, while one below 1 does not lower it.
	int64_t limit = 2 * static_cast<int64_t>(PlainTopSpeed(player));
	if (player->offroad && !player->invincibilitytimer && !player->vedevartimer && !player->sneakertimer &&
		!K_IsRidingFloatingTop(player))
		limit = 3 * static_cast<int64_t>(PlainTopSpeed(player));
	if (user_hooks.uses_bot_movement(player) && player->botstate.rubberband > FRACUNIT)
		limit = limit * player->botstate.rubberband / FRACUNIT;
	return player->speed > limit;
}

uint8_t AddByte(uint8_t value, int32_t amount)
{
	return static_cast<uint8_t>(std::min<int32_t>(UINT8_MAX, value + amount));
}

} // namespace

void K_SpinPlayer(player_t *player, mobj_t *inflictor, mobj_t *source, int32_t spintype)
{
	FollowAttack(player, inflictor, source);
	player->spinouttype = static_cast<uint8_t>(spintype);
	if (spintype & KSPIN_THRUST)
	{
		// A slow zuda is brought up to a quarter of its top speed along its facing; a faster one
		// keeps its motion.
		const fixed16_t quarter = K_GetZudaSpeed(player, true, true) / 4;
		if (player->speed < quarter)
			P_InstaThrust(player->mo, player->mo->angle, FixedMul(quarter, player->mo->scale));
		K_ZudaSound(player->mo, "sfx_slip", 255);
	}
	player->spinouttimer = kSpinOutTics;
	SpinOutState(player);
}

void K_TumblePlayer(player_t *player, mobj_t *inflictor, mobj_t *source, bool soft)
{
	FollowAttack(player, inflictor, source);
	mobj_t *mo = player->mo;
	player->tumblebounces = 1;
	// K_ApplyTripWire stores state 1 before it calls here, which is what gives this higher launch
	// and leaves the momentum uncut.
	if (player->tripwirestate == 1)
		player->tumbleheight = 50;
	else
	{
		mo->momx = static_cast<fixed16_t>(2 * static_cast<int64_t>(mo->momx) / 3);
		mo->momy = static_cast<fixed16_t>(2 * static_cast<int64_t>(mo->momy) / 3);
		player->tumbleheight = 30;
	}
	player->pflags &= ~PF_TUMBLESOUND;
	if (!P_MobjWasRemoved(inflictor))
	{
		// Example at scale 1: an inflictor at 60 and a zuda at 80 after the cut give 30 and 40, so
		// 50 units, and 30 + 50 = 80. A soft hit adds about 30 instead. The height stops at 200.
		fixed16_t s = FixedHypot(FixedHypot(inflictor->momx, inflictor->momy) / 2, FixedHypot(mo->momx, mo->momy) / 2);
		if (soft)
			s = FixedMul(s, 0x9999);
		const int64_t units = mo->scale ? s / mo->scale : 200;
		player->tumbleheight = static_cast<uint16_t>(std::min<int64_t>(200, player->tumbleheight + units));
	}
	if (soft)
		player->tumblebounces = 2;
	K_ZudaSound(mo, "sfx_v3u9b", 255);
	// The launch reads tumbleheight, so it must follow the sums above.
	TumbleLaunch(player);
	SpinOutState(player);
}

void K_TumbleInterrupt(player_t *player)
{
	// Does nothing outside a tumble; otherwise the rest of the tumble becomes a wipe-out of 37
	// tics.
	if (!player->tumblebounces)
		return;
	player->tumblebounces = 0;
	player->pflags &= ~PF_TUMBLELASTBOUNCE;
	player->mo->rollangle = 0;
	player->spinouttype = KSPIN_WIPEOUT;
	player->wipeoutslow = 37;
	player->spinouttimer = 37;
}

void K_StumblePlayer(player_t *player)
{
	// The reset comes first so that it cannot undo the tumble values set below.
	P_ResetPlayer(player);
	player->tumblebounces = 2;
	player->tumbleheight = 20;
	player->pflags &= ~PF_TUMBLESOUND;
	K_ZudaSound(player->mo, "sfx_v3u9b", 255);
	TumbleLaunch(player);
	SpinOutState(player);
	P_ResetPitchRoll(player->mo);
}

binangle_t K_StumbleSlope(binangle_t angle, binangle_t pitch, binangle_t roll)
{
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	// Pitch and roll are read as signed and weighted by the facing: at angle 0 the result is the
	// roll, at 90 degrees the negated pitch. The sign is then folded away, so -30 degrees returns
	// as 30.
	const fixed16_t v = FixedMul(static_cast<fixed16_t>(pitch), -finesine[fine]) +
		FixedMul(static_cast<fixed16_t>(roll), finecosine[fine]);
	const binangle_t slope = static_cast<binangle_t>(v);
	return slope > ANGLE_180 ? 0u - slope : slope;
}

bool K_CheckStumble(player_t *player, binangle_t oldpitch, binangle_t oldroll, bool fromair)
{
	mobj_t *mo = player->mo;
	// Landings after 2 to 34 tics of air are let off, and a running tumble is not restarted.
	if (player->tumblebounces || (fromair && player->airtime >= 2 && player->airtime <= 34))
		return false;
	if (oldpitch == mo->pitch && oldroll == mo->roll)
		return false;
	const binangle_t threshold = fromair ? kAirStumble : kGroundStumble;
	const binangle_t before = K_StumbleSlope(mo->angle, oldpitch, oldroll);
	if (before <= threshold)
		return false;
	const binangle_t now = K_StumbleSlope(mo->angle, mo->pitch, mo->roll);
	// The old slope must be steep and the change large. From the air, 70 to 5 degrees is a change
	// of 65 and stumbles; 70 to 20 is 50 and does not.
	if (AngleDelta(before, now) <= threshold)
		return false;
	K_StumblePlayer(player);
	return true;
}

// Returns a ring count for the caller: 0 after a stumble, 10 for a plain blast and up to 20 for a
// strong one.
int32_t K_ExplodePlayer(player_t *player, mobj_t *inflictor, mobj_t *source)
{
	FollowAttack(player, inflictor, source);
	mobj_t *mo = player->mo;
	fixed16_t strength = FRACUNIT;
	if (!P_MobjWasRemoved(inflictor) && K_IsItemType(inflictor, ZITEM_SPBEXPLOSION) && inflictor->movefactor)
	{
		if (modeattacking & ATTACKING_SPB)
		{
			P_DamageMobj(mo, inflictor, source, 1, DMG_INSTAKILL);
			if (zuda_damage_hooks.stop_music)
				zuda_damage_hooks.stop_music();
		}
		if (inflictor->movefactor <= 0)
		{
			K_StumblePlayer(player);
			return 0;
		}
		strength = std::max(FRACUNIT, inflictor->movefactor);
	}
	mo->momz = K_Saturate(static_cast<int64_t>(mapobjectscale) * 18 * P_MobjFlip(mo));
	mo->momx = mo->momy = 0;
	player->spinouttype = KSPIN_EXPLOSION;
	player->spinouttimer = kSpinOutTics;
	int32_t rings = 10;
	if (strength != FRACUNIT)
	{
		mo->momz = FixedMul(mo->momz, strength);
		// The spin-out grows faster than the strength: 1.5 gives a length of 1.75 and 94 tics,
		// with 15 rings.
		const fixed16_t length = K_Saturate(static_cast<int64_t>(strength) + (strength - FRACUNIT) / 2);
		player->spinouttimer = static_cast<uint16_t>(
			std::clamp<int64_t>(static_cast<int64_t>(kSpinOutTics) * length / FRACUNIT, 0, UINT16_MAX));
		rings = static_cast<int32_t>(std::min<int64_t>(20, static_cast<int64_t>(10) * strength / FRACUNIT));
	}
	// Water is applied last, so it also damps the strengthened launch.
	mo->momz = UnderwaterMomZ(mo, mo->momz);
	SpinOutState(player);
	return rings;
}

void K_DebtStingPlayer(player_t *player, mobj_t *source)
{
	int32_t tics = 35;
	if (!P_MobjWasRemoved(source) && source->player)
		tics += 4 * (source->player->kartweight - player->kartweight);
	// A source of weight 9 against 2 gives 35 + 28 = 63 tics, and 1 against 9 gives 3. The clamp
	// keeps a large difference from going below 0.
	tics = std::clamp(tics, 0, static_cast<int32_t>(UINT16_MAX));
	player->spinouttype = KSPIN_STUNG;
	player->spinouttimer = static_cast<uint16_t>(tics);
	player->wipeoutslow = static_cast<uint8_t>(std::clamp(tics - 1, 0, kWipeoutSlowTime + 1));
	player->ringvisualwarning = 70;
	player->stingfx = 1;
	if (K_IsPlayingDisplayPlayer(player))
		K_ZudaSound(nullptr, "sfx_sting0", 200);
	SpinOutState(player);
}

void K_ApplyTripWire(player_t *player, int32_t state)
{
	mobj_t *mo = player->mo;
	if (state == 1)
	{
		K_ZudaSound(mo, "sfx_ssa015", 255);
		if (player->vedevartimer && !player->roundconditions.tripwirehyuu)
		{
			player->roundconditions.tripwirehyuu = true;
			player->roundconditions.recheck = true;
		}
		// Leniency is tested before it is raised below; the other way round this branch could not
		// be reached.
		if (player->tripwirepass == TRIPPASS_TOP && !player->tripwireleniency && player->curshield == KSHIELD_TOP)
		{
			K_ZudaSound(mo, "sfx_kc65", 255);
			K_ItemHook(zuda_item_hooks.garden_top_destroy, player);
		}
		player->tripwireleniency = static_cast<uint16_t>(std::min<int32_t>(UINT16_MAX, player->tripwireleniency + 17));
	}
	else if (state == 2)
	{
		// The delay tested here is from an earlier touch, so it must be read before it is set
		// again.
		if (player->tripwirerebounddelay && player->speed > 5 * static_cast<int64_t>(PlainTopSpeed(player)))
			K_TumblePlayer(player, nullptr, nullptr, false);
		K_ZudaSound(mo, "sfx_kc40", 255);
		player->tripwirerebounddelay = player->curshield == KSHIELD_BUBBLE ? 120 : 60;
	}
	// Stored before the tumble check at the end, because K_TumblePlayer picks its launch by this
	// state.
	player->tripwirestate = static_cast<uint8_t>(state);
	if (!player->vedevartimer)
	{
		K_AddHitLag(mo, 10, false);
		// Repeated touches freeze for less time: a tripwireunstuck of 20 takes off 5 tics. The
		// smaller value is used so hitlag cannot pass below 0.
		mo->hitlag -= std::min(mo->hitlag, player->tripwireunstuck / 4);
	}
	if (state == 1 && player->spinouttimer && FastPastTripwire(player))
		K_TumblePlayer(player, nullptr, nullptr, false);
	// Raised last, so this touch is judged by the earlier ones; the count stops at 255.
	player->tripwireunstuck = AddByte(player->tripwireunstuck, 10);
}
