// Speed, acceleration and friction: what a zuda's speed and weight make of
// its top speed, its thrust each tic and the grip of the ground.
#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "net/d_netxcmd.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"

// Turns a player's stats, boosts and state into a top speed, a thrust per tic and a ground
// friction, and decides what lets it cross tripwires and water. K_GetZudaSpeed is the centre:
// thrust, bot friction, the tripwire threshold and, through that, water running are measured
// against it. K_3dZudaMovement joins the input from K_GetForwardMove with the thrust from
// K_GetNewSpeed. K_AdjustPlayerFriction reads mo->friction and writes its result back, so a second
// call without a reset stacks the changes. Entries of zuda_hooks may be unset; the code here tests
// them first and falls back to a plain answer.
zudahooks_t zuda_hooks;

namespace
{

constexpr fixed16_t kBaseFriction = 62720;
constexpr fixed16_t kFrictionSpan = FRACUNIT - kBaseFriction; // 2816

bool RidingTop(const player_t *player)
{
	return player->curshield == KSHIELD_TOP;
}

bool RingShooterHolds(const player_t *player)
{
	return zuda_hooks.ring_shooter_freeze && zuda_hooks.ring_shooter_freeze(player);
}

bool OnGround(const player_t *player)
{
	return player->mo && P_IsObjectOnGround(player->mo);
}

zudaobject_t Kind(const mobj_t *mo)
{
	return zuda_hooks.object_kind ? zuda_hooks.object_kind(mo) : ZOBJ_OTHER;
}

} // namespace

fixed16_t K_Saturate(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

fixed16_t K_ScaledUnits(int32_t units, fixed16_t scale)
{
	// The product is formed in 64 bits, so it can't wrap before the clamp sees it.
	return K_Saturate(static_cast<int64_t>(units) * scale);
}

bool K_InPodium()
{
	return gameflowhooks.podium_sequence && gameflowhooks.podium_sequence();
}

fixed16_t K_BotStrength(const player_t *player, fixed16_t step)
{
	// Difficulty 1 gives exactly 1.0. Difficulty 9 adds the whole step: with 6553 that is 65536 +
	// 8 × 6553 / 8 = 72089, about 1.1.
	return K_Saturate(FRACUNIT + ((player->botstate.difficulty - 1) * static_cast<int64_t>(step)) / 8);
}

bool K_BotPushesHarder(const player_t *player)
{
	return player->botstate.rival || cv_levelskull.value;
}

int32_t K_EffectiveGameSpeed()
{
	// The setting stays out of net games, attack modes and replays of net games, which keep the
	// gamespeed they run with.
	if (cv_4thgear.value && !netgame && !modeattacking && !(demo.playback && demo.netgame))
		return 3;
	return gamespeed;
}

fixed16_t K_GetZudaGameSpeedScalar(int32_t speed)
{
	// Speed 0 gives 13/16, speed 1 exactly 1.0, speed 2 gives 19/16 and speed 3 gives 22/16.
	return ((13 + 3 * speed) * FRACUNIT) / 16;
}

fixed16_t K_GetZudaSpeedFromStat(uint8_t speed)
{
	const fixed16_t scalar = K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed());
	// The 3072 adds about 0.047 to the scalar. Stat 5 at game speed 1 gives 42 × 1.047, about 44
	// units, not yet scaled to the map.
	return FixedMul((speed + 37) * FRACUNIT, scalar + 3072);
}

fixed16_t K_GrowShrinkSpeedMul(const player_t *player)
{
	const mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo) || mo->scale == mapobjectscale)
		return FRACUNIT;
	const fixed16_t ratio = FixedDiv(mo->scale, mapobjectscale);
	// A grown object gets 3/4 of its size ratio and a shrunken one 3/2 of it, so speed changes
	// less than size: twice the size gives 1.5 times the speed, half the size gives 0.75.
	if (mo->scale > mapobjectscale)
		return FixedDiv(FixedMul(ratio, 3 * FRACUNIT / 2), 2 * FRACUNIT);
	return FixedDiv(FixedMul(ratio, 3 * FRACUNIT / 4), FRACUNIT / 2);
}

fixed16_t K_GetZudaSpeed(const player_t *player, bool doboostpower, bool dorubberband)
{
	const fixed16_t grow = (player->mo && !P_MobjWasRemoved(player->mo)) ? K_GrowShrinkSpeedMul(player) : FRACUNIT;
	fixed16_t speed;
	if (K_InPodium())
	{
		// On the podium the place replaces the speed stat: first counts as 8, second as 5, third
		// as 2 and later places as 1. Stats, spheres and bot factors play no part.
		const int32_t value = player->position <= 3 ? 11 - 3 * player->position : 1;
		speed = FixedMul(K_GetZudaSpeedFromStat(static_cast<uint8_t>(value)), mapobjectscale);
	}
	else
	{
		speed = K_GetZudaSpeedFromStat(player->kartspeed);
		// A sphere adds 1092/65536, about 1/60, so 30 spheres make the zuda about half as fast
		// again.
		if (player->spheres > 0)
			speed = FixedMul(speed, FRACUNIT + player->spheres * 1092);
		const bool bot = user_hooks.uses_bot_movement(player);
		if (bot)
		{
			speed = FixedMul(speed, K_BotStrength(player, FixedMul(6553, racehooks.bot_map_modifier())));
			if (K_BotPushesHarder(player))
				speed = FixedMul(speed, 72089);
		}
		speed = FixedMul(speed, mapobjectscale);
		// Here rubberbanding can just slow a bot down. Values above 1.0 are left to
		// K_PlayerBaseFriction, K_GetNewSpeed and the tripwire threshold.
		if (dorubberband && bot && player->botstate.rubberband <= FRACUNIT)
			speed = FixedMul(speed, player->botstate.rubberband);
	}
	if (doboostpower)
		speed = FixedMul(FixedMul(speed, grow), FixedWrapAdd(player->boostpower, player->speedboost));
	// Outrun is added last, so boostpower and speedboost don't multiply it, and it counts even
	// when the caller asked for no boosts.
	if (player->outrun)
		speed = FixedWrapAdd(speed, FixedMul(player->outrun, grow));
	return speed;
}

fixed16_t K_GetZudaAccel(const player_t *player)
{
	if (K_InPodium())
		return FixedMul(138, FRACUNIT / 4);
	// A low speed stat accelerates harder: stat 1 gives 257 and stat 9 gives 121, before the boost
	// and the division by 4.
	fixed16_t base = 17 * (9 - player->kartspeed) + 121;
	if (RidingTop(player))
		base = FixedMul(base, player->topaccel);
	return FixedMul(base, FixedWrapAdd(FRACUNIT, player->accelboost) / 4);
}

// Friction is the share of momentum kept per tic, so a lower result means more grip and more speed
// lost. Players who aren't bots get f back unchanged outside the podium.
fixed16_t K_PlayerBaseFriction(const player_t *player, fixed16_t f)
{
	// This is 1.0 when f equals kBaseFriction at game speed 1, and grows as the ground gets
	// rougher or the game faster.
	const fixed16_t frict = FixedMul(FixedDiv(FixedWrapSub(FRACUNIT, f), kFrictionSpan),
		K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed()));
	int64_t result = f;
	if (player->dashpadcooldown)
		result = f;
	else if (K_InPodium())
		result = static_cast<int64_t>(f) - frict / 16;
	else if (user_hooks.uses_bot_movement(player))
	{
		// The drag grows with the bot's speed up to its top speed. On plain ground at game speed 1
		// a bot at full speed loses 65536 / 32 = 2048, so 62720 becomes 60672.
		const fixed16_t ratio = std::min(FRACUNIT, FixedDiv(player->speed, K_GetZudaSpeed(player, false, false)));
		const fixed16_t drag = FixedMul(FixedMul(FRACUNIT / 32, frict), ratio);
		result = static_cast<int64_t>(f) - drag;
		const fixed16_t push = FixedMul(player->botstate.rubberband, std::max(FRACUNIT, racehooks.bot_map_modifier()));
		if (push > FRACUNIT)
			result -= FixedMul(drag, push - FRACUNIT);
	}
	return static_cast<fixed16_t>(std::clamp<int64_t>(result, 0, FRACUNIT));
}

fixed16_t K_GetNewSpeed(const player_t *player)
{
	fixed16_t top = K_GetZudaSpeed(player, true, true);
	fixed16_t accel = K_GetZudaAccel(player);
	if (RidingTop(player))
		top = K_Saturate(static_cast<int64_t>(top) * 15 / 10);
	// The test for a positive rubberband also keeps a zero out of the division.
	if (user_hooks.uses_bot_movement(player) && player->botstate.rubberband > 0)
		accel = FixedDiv(accel, player->botstate.rubberband);
	// Momentum above the top speed is cut to it first, so the blend below can't start beyond its
	// own target.
	const fixed16_t old = std::min(FixedHypot(player->rmomx, player->rmomy), top);
	// Moves the old speed accel/4000 of the way to the top. From standstill with accel 64 that is
	// 1.6% of the top speed in one tic.
	const fixed16_t mixed = FixedDiv(FixedWrapAdd(FixedMul(old, 4000 - accel), FixedMul(top, accel)), 4000);
	// Dividing by the base friction makes up for what the ground takes afterwards: at top speed
	// the thrust is about 4.5% of it, just enough to hold it. The old speed comes off because the
	// result is added to existing momentum.
	return FixedWrapSub(FixedDiv(mixed, kBaseFriction), old);
}

fixed16_t K_3dZudaMovement(const player_t *player)
{
	const int32_t forward = K_GetForwardMove(player);
	// Reversing uses a fixed half unit at map scale in place of the acceleration curve. The
	// input's size then scales either thrust, with 50 as full.
	const fixed16_t speed = forward < 0 ? -(mapobjectscale / 2) : K_GetNewSpeed(player);
	return FixedMul(speed, (std::abs(forward) * FRACUNIT) / 50);
}

uint16_t K_GetZudaButtons(const player_t *player)
{
	// Kickstart counts as holding accelerate, so the brake button alone is then enough for an
	// e-brake.
	return static_cast<uint16_t>(player->cmd.buttons | (K_ZudaKickstart(player) ? BT_ACCELERATE : 0));
}

bool K_ZudaKickstart(const player_t *player)
{
	return (player->pflags & PF_KICKSTARTACCEL) && !user_hooks.uses_bot_movement(player) && player->kickstarthold >= 35;
}

bool K_PressingEBrake(const player_t *player)
{
	return (K_GetZudaButtons(player) & (BT_ACCELERATE | BT_BRAKE)) == (BT_ACCELERATE | BT_BRAKE);
}

bool K_PlayerEBrake(const player_t *player)
{
	// A respawning zuda never e-brakes (its flight reads the buttons itself).
	if (player->respawn.state != 0 || RingShooterHolds(player))
		return false;
	// A fast fall counts as an e-brake with no button held, and is tested before the conditions
	// that can refuse one.
	if (player->fastfall != 0)
		return true;
	// Both buttons during a grounded drift are no e-brake, while the same drift in the air is.
	return K_PressingEBrake(player) && !(player->drift != 0 && OnGround(player)) && !P_PlayerInPain(player) &&
		player->justbumped == 0 && player->spindashboost == 0 && player->nocontrol == 0;
}

int32_t K_GetForwardMove(const player_t *player)
{
	// The order of these tests is the priority. A hold beats a boost, and a boost beats spinning
	// out or braking, so a sneaker drives at full input through both.
	if ((player->pflags & PF_STASIS) || player->carry == CR_SLIDING || RingShooterHolds(player))
		return 0;
	const uint32_t rollingstart = GTR_CIRCUIT | GTR_ROLLINGSTART;
	if (player->sneakertimer || player->spindashboost ||
		(leveltime < 17 && (gametyperules & rollingstart) == rollingstart))
		return 50;
	// The raw button test is wider than K_PlayerEBrake, which refuses during a grounded drift;
	// K_PlayerEBrake adds the fast fall.
	if (player->spinouttimer || player->icefrozen || K_PressingEBrake(player) || K_PlayerEBrake(player))
		return 0;
	int32_t forward = player->cmd.forwardmove;
	// Kickstart lifts the input by 50 and caps it there: neutral becomes full forward and full
	// reverse, -50, becomes 0.
	if (K_ZudaKickstart(player))
		forward = std::min(forward + 50, 50);
	if (!RidingTop(player))
		return forward;
	if (forward < 0 || (player->cmd.buttons & BT_DRIFT) || !player->mo)
		return 0;
	const mobj_t *mo = player->mo;
	const binangle_t off = mo->angle - K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
	// Maps the angle between facing and movement to a share from 1.0 when aligned to 0 when
	// opposed. The input is then about 50 aligned, 27 at a right angle and 5 backwards. Below 6
	// scaled units of speed the facing stands in for the movement, so a slow start gets the full
	// push.
	const fixed16_t share = finecosine[off >> ANGLETOFINESHIFT] / 2 + FRACUNIT / 2;
	return 5 + FixedMul(45 * FRACUNIT, share) / FRACUNIT;
}

void K_AdjustPlayerFriction(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	if (!onground || !mo)
		return;
	const fixed16_t base = K_PlayerBaseFriction(player, mo->friction);
	int64_t friction = base;
	// Grease closes the gap to 1.0 in proportion to the tics left; at greasetics nearly no speed
	// is lost.
	if (player->tiregrease)
		friction += ((FRACUNIT - base) / greasetics) * player->tiregrease;
	if (RidingTop(player) && K_GetForwardMove(player) > 0 &&
		player->speed < K_Saturate(2 * static_cast<int64_t>(K_GetZudaSpeed(player, false, false))))
		friction += 1024;
	if ((mo->eflags & MFE_TOUCHWATER) && player->offroad == 0)
		friction += 614;
	else if ((mo->eflags & MFE_UNDERWATER) && !K_Sliptiding(player))
		friction += 312;
	if (player->speed > 0 && player->spinouttimer && player->wipeoutslow)
	{
		if (player->offroad)
			friction -= 4912;
		// Both cuts can apply: in offroad with wipeoutslow at 1 the friction drops by 4912 + 9824
		// = 14736.
		if (player->wipeoutslow == 1)
			friction -= 9824;
	}
	mo->friction = player->icefrozen ? FRACUNIT : static_cast<fixed16_t>(std::clamp<int64_t>(friction, 0, FRACUNIT));
	// With friction unchanged from the base, movefactor keeps its earlier value.
	if (mo->friction == base)
		return;
	const fixed16_t ratio = FixedDiv(kBaseFriction, mo->friction);
	// Slippery ground also weakens the push. Touching water on plain ground gives 62720 / 63334 =
	// 0.990, so 19 × 0.990 - 18 is about 0.82; no friction at all gives about 0.18. Ground with
	// base grip or more gets 1.0, as does a friction of 3 or less whatever the ratio comes out as.
	mo->movefactor = (mo->friction <= 3 || ratio >= FRACUNIT) ? FRACUNIT : 19 * ratio - 18 * FRACUNIT;
}

bool K_ApplyOffroad(const player_t *player)
{
	if (player->invincibilitytimer || player->vedevartimer || player->sneakertimer)
		return false;
	return !K_IsRidingFloatingTop(player);
}

bool K_SlopeResistance(const player_t *player)
{
	return player->invincibilitytimer || player->sneakertimer || player->tiregrease || player->flamedash ||
		RidingTop(player);
}

bool K_IsRidingFloatingTop(const player_t *player)
{
	// Without the grinding hook a ridden top counts as floating, which also exempts it from
	// offroad.
	return RidingTop(player) && !(zuda_hooks.top_grinding && zuda_hooks.top_grinding(player));
}

bool K_IsHoldingDownTop(const player_t *player)
{
	return RidingTop(player) && (player->cmd.buttons & BT_DRIFT);
}

fixed16_t K_PlayerTripwireSpeedThreshold(const player_t *player)
{
	// Twice the unboosted top speed, or three times in offroad that really slows the player. A
	// bot's rubberband above 1.0 raises it further: 1.5 turns twice into three times.
	const int64_t times = (player->offroad && K_ApplyOffroad(player)) ? 3 : 2;
	fixed16_t threshold = K_Saturate(times * K_GetZudaSpeed(player, false, false));
	if (user_hooks.uses_bot_movement(player) && player->botstate.rubberband > FRACUNIT)
		threshold = K_Saturate(static_cast<int64_t>(threshold) * player->botstate.rubberband >> FRACBITS);
	return threshold;
}

tripwirepass_t K_TripwirePassConditions(const player_t *player)
{
	// The strongest pass wins, so a player with both a sneaker and a flame dash gets
	// TRIPPASS_POWER. The rebound delay blocks the speed test alone, not the powers.
	if (player->invincibilitytimer || player->sneakertimer)
		return TRIPPASS_POWER;
	if (player->flamedash || player->fakeboost ||
		(player->speed > K_PlayerTripwireSpeedThreshold(player) && player->tripwirerebounddelay == 0))
		return TRIPPASS_SPEED;
	if (player->growshrinktimer > 0 || player->vedevartimer)
		return TRIPPASS_SLIP;
	if (RidingTop(player))
		return TRIPPASS_TOP;
	return TRIPPASS_NONE;
}

bool K_TripwirePass(const player_t *player)
{
	// Reads the stored result and doesn't evaluate K_TripwirePassConditions again.
	return player->tripwirepass != TRIPPASS_NONE;
}

bool K_MovingHorizontally(const mobj_t *mo)
{
	return FixedHypot(mo->momx, mo->momy) / 4 > std::abs(static_cast<int64_t>(mo->momz));
}

bool K_WaterRun(const mobj_t *mo)
{
	if (const player_t *player = mo->player)
	{
		if (RidingTop(player))
			return !(player->cmd.buttons & BT_DRIFT);
		const fixed16_t threshold = K_PlayerTripwireSpeedThreshold(player);
		// Powers don't help below a fifth of the threshold, which is 40% of top speed outside
		// offroad.
		if (player->speed < threshold / 5)
			return false;
		return player->invincibilitytimer || player->sneakertimer || player->tiregrease || player->flamedash ||
			player->speed > threshold;
	}
	switch (Kind(mo))
	{
	case ZOBJ_ZEDEROVO:
	case ZOBJ_DERURIZE: return zuda_hooks.zederovo_water_run && zuda_hooks.zederovo_water_run(mo);
	case ZOBJ_RIDU:
	{
		const mobj_t *target = mo->target;
		if (!target || P_MobjWasRemoved(target))
			return false;
		// Height of these feet over the target's, measured against its gravity by the flip sign.
		// The object runs on water until it is a full target height above the target's feet.
		const int64_t below = static_cast<int64_t>(P_MobjFlip(mo)) *
			(static_cast<int64_t>(P_GetMobjFeet(mo)) - P_GetMobjFeet(target));
		return below < target->height;
	}
	default: return false;
	}
}

bool K_WaterSkip(const mobj_t *mo)
{
	if (mo->waterskip > 1)
		return false;
	switch (Kind(mo))
	{
	case ZOBJ_ZEDEROVO:
	case ZOBJ_RIDU:
	case ZOBJ_RUVAZED: break;
	default:
		if (!mo->player || RidingTop(mo->player) || K_PlayerEBrake(mo->player))
			return false;
	}
	const fixed16_t horizontal = FixedHypot(mo->momx, mo->momy);
	// The first skip needs a shallow approach, with vertical speed under a quarter of the
	// horizontal. The second asks for more than 20 map units of horizontal speed, and a count of 2
	// has already been refused.
	if (mo->waterskip == 0)
		return FixedAbsU(mo->momz) < static_cast<uint32_t>(horizontal / 4);
	return horizontal > static_cast<int64_t>(20) * mapobjectscale;
}

int32_t K_GetSpindashChargeTime(const player_t *player)
{
	// A higher speed stat charges longer: stat 1 takes 315 / 6 = 52 and stat 9 takes 595 / 6 = 99.
	return (35 * player->kartspeed + 280) / 6;
}

fixed16_t K_GetSpindashChargeSpeed(const player_t *player)
{
	const fixed16_t speed = ((player->kartspeed + player->kartweight + 2) * FRACUNIT) / 45 + 2365;
	if ((gametyperules & GTR_CIRCUIT) && !G_CompatLevel(10))
		return speed * 5 / 4;
	return speed;
}

bool K_PlayerShrinkCheat(const player_t *player)
{
	return (player->pflags & PF_SHRINKACTIVE) && !player->bot && !modeattacking;
}

void K_UpdateShrinkCheat(int32_t playernum)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	player_t *player = &players[playernum];
	// Copies the PF_SHRINKME request into PF_SHRINKACTIVE, the flag K_PlayerShrinkCheat reads, so
	// the copy must come before the scale test below.
	player->pflags = (player->pflags & ~PF_SHRINKACTIVE) |
		((player->pflags & PF_SHRINKME) ? static_cast<uint32_t>(PF_SHRINKACTIVE) : 0u);
	if (player->mo && !P_MobjWasRemoved(player->mo) && K_PlayerShrinkCheat(player))
		player->mo->destscale = mapobjectscale / 2;
}

binangle_t K_StairJankFlip(binangle_t value)
{
	return static_cast<binangle_t>(P_AltFlip(static_cast<int32_t>(value), 2));
}
