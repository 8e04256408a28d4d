// The zuda's controls of the tic: tricks off trick panels and their landing,
// drifts charging through four spark stages into boosts, slip-tides paying
// out as wavedashes, the brake drift, spindash, fast fall and the air failsafe.
#include <algorithm>
#include <cstdlib>

#include "game/g_demo.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "math/m_easing.h"
#include "playsim/p_behave.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_specials.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda_items.h"

namespace
{

// K_MoveZudaPlayer runs the control steps of one tic in a fixed order, and they talk to each other
// through fields of the player: DriftState settles drift, SlipTide reads it to build wavedash, and
// Spindash then sees the resulting boosts. PF_NOFASTFALL is shared by the trick and spindash steps
// to keep a held button combination from turning into a fast fall. Spindash records the falling
// speed in fastfall, which a landing spends either in LandTrick or in K_FastFallBounce; both clear
// it, so one fall pays out once. The spark value from K_GetZudaDriftSparkValue is the unit for
// every drift stage.
bool Holding(const player_t *player, uint16_t buttons)
{
	return (K_GetZudaButtons(player) & buttons) == buttons;
}

fixed16_t Scaled(int32_t units, const mobj_t *mo)
{
	return K_ScaledUnits(units, mo->scale);
}

binangle_t TravelAngle(const mobj_t *mo)
{
	return K_MomentumAngleEx(mo, Scaled(6, mo));
}

// ------------------------------------------------------------------ tricks

void FailTrick(player_t *player)
{
	// One bounce left at height 30 drops the zuda into a tumble, and trickpanel 0 ends the launch,
	// so this cannot run again for the same panel.
	player->tumblebounces = 1;
	player->tumbleheight = 30;
	player->pflags &= ~PF_TUMBLESOUND;
	player->trickpanel = 0;
	if (gametype != GT_TUTORIAL && zuda_hooks.message)
		zuda_hooks.message(player, "Press <dpad> + <a> to trick!");
	K_DropHnextList(player);
}

void DoTrick(player_t *player, const ticcmd_t &cmd, fixed16_t u, fixed16_t base, fixed16_t cur, int32_t threshold)
{
	mobj_t *mo = player->mo;
	const fixed16_t flip = P_MobjFlip(mo);
	// Sideways wins over straight when both axes pass the threshold. With neither past it nothing
	// is changed, and the launch stays open for a later tic.
	const bool side = std::abs(cmd.turning) > threshold;
	const bool straight = !side && std::abs(cmd.throwdir) > threshold;
	if (!side && !straight)
		return;
	// The decay is the vertical speed at the moment of the trick, at most 26. LandTrick subtracts
	// it from 35, so a trick near the top of the arc earns the longest boost: a speed of 10 leaves
	// 25, and the worst case still leaves 9.
	player->trickboostdecay = static_cast<uint8_t>(std::min<int32_t>(26, std::abs(u) / FRACUNIT));
	K_ZudaSound(mo, "sfx_trick0", 127);
	player->dotrickfx = 1;
	if (side)
	{
		const bool right = cmd.turning < 0;
		P_InstaThrust(mo, mo->angle + (right ? -ANGLE_45 : ANGLE_45),
			std::max(base, K_Saturate(5 * static_cast<int64_t>(cur) / 2)));
		// trickpanel records which trick was done: 2 forward, 3 left, 4 right, 5 back. LandTrick
		// reads it to choose the boost power.
		player->trickpanel = right ? 4 : 3;
		player->drawangle += right ? ANGLE_45 : -ANGLE_45;
	}
	else if (cmd.throwdir < 0)
	{
		mo->momx /= 3;
		mo->momy /= 3;
		// Any fall is cancelled first, so the upward kick of 48 map units is not eaten by it.
		if (flip * mo->momz < 0)
			mo->momz = 0;
		mo->momz = K_Saturate(mo->momz + static_cast<int64_t>(flip) * 48 * mapobjectscale);
		player->trickpanel = 5;
	}
	else
	{
		if (flip * mo->momz > 0)
			mo->momz = 0;
		P_InstaThrust(mo, mo->angle, std::max(base, K_Saturate(3 * static_cast<int64_t>(cur))));
		player->trickpanel = 2;
	}
	mo->hitlag = 9;
	if (std::abs(u) <= 99 * FRACUNIT)
		player->karthud[khud_trickcool] = 35;
	K_SpawnTrickEffects(player);
}

void LaunchedTrick(player_t *player, const ticcmd_t &cmd)
{
	mobj_t *mo = player->mo;
	// Vertical speed in map units, with gravity flip removed: positive is always rising, on any
	// map scale.
	const fixed16_t u = FixedDiv(P_MobjFlip(mo) * mo->momz, mapobjectscale);
	// The share of current speed a trick may build on: 1 at the top of the arc, one half at a
	// vertical speed of 15, and 0 from 30 on, where DoTrick falls back to base.
	const fixed16_t m = std::abs(u) > 30 * FRACUNIT ? 0 : FRACUNIT - std::abs(u) / 30;
	// The inverse of the grow or shrink multiplier, which takes that effect out of both speeds
	// below.
	const fixed16_t g = FixedDiv(FRACUNIT, K_GrowShrinkSpeedMul(player));
	const fixed16_t base = FixedMul(g, K_GetZudaSpeed(player, false, false));
	const fixed16_t cur = FixedMul(FixedMul(g, m), FixedHypot(mo->momx, mo->momy));
	// A demo replays recorded inputs, so the branches for these levels must keep giving the same
	// results or its playback drifts apart.
	const bool compat10 = demo.playback && G_CompatLevel(10);
	const bool compat12 = demo.playback && G_CompatLevel(12);
	if (player->tricktime < 9)
	{
		player->tricktime++;
		if (!compat12)
			player->pflags |= PF_NOFASTFALL;
	}
	// Falling faster than 10 units without a trick fails it. This comes before the delay test, so
	// PF_TRICKDELAY cannot hold the failure off.
	if (u < -10 * FRACUNIT)
	{
		FailTrick(player);
		return;
	}
	if (player->pflags & PF_TRICKDELAY)
		return;
	if (!player->bot && !compat10)
	{
		if (Holding(player, BT_ACCELERATE | BT_BRAKE | BT_DRIFT))
			player->pflags |= PF_NOFASTFALL;
		if (!Holding(player, BT_ACCELERATE))
			return;
	}
	int32_t threshold = 533;
	if (!compat12 || std::abs(cmd.throwdir) + std::abs(cmd.turning) > 399)
		threshold = 400;
	DoTrick(player, cmd, u, base, cur, threshold);
}

void LandTrick(player_t *player)
{
	mobj_t *mo = player->mo;
	K_SpawnDashDustRelease(player);
	if (player->fastfall != 0 && player->curshield != KSHIELD_BUBBLE)
	{
		// A fast fall trades the trick boost for a forward launch of two thirds of the falling
		// speed plus 15 units: a fall of 30 gives 35. Clearing fastfall below also leaves
		// K_FastFallBounce nothing to bounce.
		P_InstaThrust(mo, mo->angle,
			K_Saturate(static_cast<int64_t>(FixedAbsU(player->fastfall)) * 2 / 3 + 15 * FRACUNIT));
		mo->hitlag = 3;
		K_ZudaSound(mo, "sfx_gshba", 255);
		player->fastfall = 0;
		player->trickcharge = 0;
	}
	else
	{
		K_ZudaSound(mo, "sfx_s23c", 255);
		player->trickboost = static_cast<uint8_t>(35 - player->trickboostdecay);
		if (!(gametyperules & GTR_SPHERES))
		{
			// Rings grow with both the boost and the time in the air: a decay of 5 after 70 tics
			// queues 30 * 70 / 105 = 20. A total that would not fit in 16 bits leaves the queue as
			// it was.
			const int64_t more = static_cast<int64_t>(35 - player->trickboostdecay) * player->lastairtime / 105 +
				player->superring;
			if (more <= UINT16_MAX)
				player->superring = static_cast<uint16_t>(more);
		}
		// The back trick (5) keeps its full boost power, side tricks keep a ninth and the forward
		// trick an eighteenth.
		if (player->trickpanel == 2)
			player->trickboostpower /= 18;
		else if (player->trickpanel != 5)
			player->trickboostpower /= 9;
	}
	// Cleared last, since the boost, the rings and the power above still read both fields.
	player->trickpanel = 0;
	player->trickboostdecay = 0;
}

void UpdateTrickDelay(player_t *player, const ticcmd_t &cmd)
{
	if (!(player->pflags & PF_TRICKDELAY))
		return;
	const bool compat10 = demo.playback && G_CompatLevel(10);
	const bool compat12 = demo.playback && G_CompatLevel(12);
	bool released;
	if (compat12)
		released = !Holding(player, BT_ACCELERATE);
	else if (compat10 || player->bot)
		released = cmd.turning == 0 && cmd.throwdir == 0;
	else
		released = std::abs(cmd.turning) < 400 && std::abs(cmd.throwdir) < 400;
	// The delay ends when the inputs count as released after more than 7 tics, when accelerate is
	// let go, or on the tic the three-button combination is completed. The last case compares with
	// oldcmd, so a combination already held does not count.
	if (player->tricktime > 7 && released)
		player->pflags &= ~PF_TRICKDELAY;
	else if (!Holding(player, BT_ACCELERATE))
		player->pflags &= ~PF_TRICKDELAY;
	else if (Holding(player, BT_ACCELERATE | BT_BRAKE | BT_DRIFT) &&
		(player->oldcmd.buttons & (BT_ACCELERATE | BT_BRAKE | BT_DRIFT)) != (BT_ACCELERATE | BT_BRAKE | BT_DRIFT))
		player->pflags = (player->pflags & ~PF_TRICKDELAY) | PF_NOFASTFALL;
}

void Tricks(player_t *player, bool onground)
{
	const ticcmd_t &cmd = player->cmd;
	if (player->trickpanel == 1 && !onground)
		LaunchedTrick(player, cmd);
	else if (player->trickpanel >= 2 && player->trickpanel <= 5 && onground)
		LandTrick(player);
	// Runs after LaunchedTrick, so a delay lifted here allows a trick from the next tic on.
	UpdateTrickDelay(player, cmd);
}

// ------------------------------------------------------------------ drifting

int32_t SparkStage(const player_t *player)
{
	const int32_t v = K_GetZudaDriftSparkValue(player);
	// Stage 0 is a charge that was lost to low speed (-1) and still earns the smallest boost; a
	// result of -1 means too little charge to pay anything.
	if (player->driftcharge < 0)
		return 0;
	if (player->driftcharge >= 4 * v)
		return 4;
	if (player->driftcharge >= 3 * v)
		return 3;
	if (player->driftcharge >= 2 * v)
		return 2;
	return player->driftcharge >= v ? 1 : -1;
}

void ReleaseDrift(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	const int32_t stage = SparkStage(player);
	if (stage < 0)
		return;
	// Taken before the momentum changes below, so every thrust of this release follows the
	// original travel direction.
	const binangle_t push = TravelAngle(mo);
	K_ZudaSound(mo, "sfx_s23c", 255);
	if (!onground)
	{
		static constexpr int32_t kAirShare[5][2] = {{1, 8}, {1, 3}, {1, 2}, {1, 1}, {5, 4}};
		// In the air the release also drives the zuda toward the ground at half its speed, and the
		// forward thrust grows from an eighth of the speed at stage 0 to five quarters at stage 4.
		mo->momz = K_Saturate(mo->momz - static_cast<int64_t>(P_MobjFlip(mo)) * (player->speed / 2));
		P_Thrust(mo, push, K_Saturate(static_cast<int64_t>(player->speed) * kAirShare[stage][0] / kAirShare[stage][1]));
	}
	static constexpr uint16_t kBoost[5] = {15, 20, 50, 85, 125};
	const uint16_t before = player->driftboost;
	// The longer boost wins, so a weak release never shortens one still running.
	player->driftboost = std::max(player->driftboost, kBoost[stage]);
	if (stage >= 3)
		player->strongdriftboost = std::max(player->strongdriftboost, kBoost[stage]);
	K_SpawnDriftBoostExplosion(player, stage);
	if (stage >= 3)
	{
		K_SpawnDriftElectricSparks(player, K_DriftSparkColor(player, player->driftcharge), false);
		if (player->trickcharge)
		{
			if (demo.playback && G_CompatLevel(11))
			{
				player->driftboost = static_cast<uint16_t>(player->driftboost + 20);
				player->wavedashboost = static_cast<uint16_t>(player->wavedashboost + 10);
				player->wavedashpower = FRACUNIT;
				P_Thrust(mo, push, player->speed / 2);
			}
			else
			{
				player->driftboost = static_cast<uint16_t>(player->driftboost + 35);
				player->counterdash = static_cast<uint16_t>(player->counterdash + 17);
				P_Thrust(mo, push, player->speed / 6);
			}
			K_ZudaSound(mo, "sfx_gshba", 255);
			player->trickcharge = 0;
			player->infinitether = 70;
		}
	}
	// Only a boost this release has raised is scaled, or one left from an earlier drift would be
	// multiplied again. Kartspeed 5 and kartweight 5 turn 125 into 48 * 125 / 40 = 150.
	if (player->driftboost > before)
		player->driftboost = static_cast<uint16_t>(
			(player->kartweight + player->kartspeed + 38) * player->driftboost / 40);
	// Reset last, because the stage and the spark colour above are worked out from this charge.
	player->driftcharge = 0;
}

void DriftPainReset(player_t *player)
{
	player->aizdriftstraft = 0;
	player->driftcharge = 0;
	player->drift = 0;
	player->pflags &= ~(PF_GETSPARKS | PF_BRAKEDRIFT);
	player->wavedash = player->wavedashboost = 0;
	player->trickcharge = 0;
}

int32_t ChargeGain(const player_t *player)
{
	// No charge without PF_GETSPARKS, nor on offroad that K_ApplyOffroad says counts.
	if (!(player->pflags & PF_GETSPARKS) || (player->offroad && K_ApplyOffroad(player)))
		return 0;
	const int32_t steering = player->steering;
	int32_t gain = 24;
	// Steering into the drift speeds the charge up and steering against it slows it: at 800 the
	// gain is 24 + 8 = 32 one way and 24 - 10 = 14 the other.
	if (steering != 0 && (steering > 0) == (player->drift > 0))
		gain = 24 + std::abs(steering) / 100;
	else if (steering != 0)
		gain = 24 - std::abs(steering) / 75;
	if (gain && player->trickcharge)
		gain += 16;
	return gain;
}

void ChargeDrift(player_t *player)
{
	const mobj_t *mo = player->mo;
	const int32_t v = K_GetZudaDriftSparkValue(player);
	// The drift climbs to 5 or -5, one step a call. DriftState treats those two values as a held
	// drift and does not release the charge there.
	if (player->drift > 0 && player->drift < 5)
		player->drift++;
	else if (player->drift < 0 && player->drift > -5)
		player->drift--;
	bool lost = false;
	// Between 10 and 20 scaled units PF_GETSPARKS stays as it is, so sparks do not flicker around
	// a single limit. Falling below 10 turns a charge of at least v into -1, and passing 20 again
	// restores it to just v, stage one, whatever it was before.
	if (player->speed > Scaled(20, mo))
	{
		player->pflags |= PF_GETSPARKS;
		if (player->driftcharge == -1)
			player->driftcharge = v;
	}
	else if (player->speed < Scaled(10, mo))
	{
		player->pflags &= ~PF_GETSPARKS;
		if (player->driftcharge >= v)
		{
			player->driftcharge = -1;
			lost = true;
		}
	}
	const int32_t gain = ChargeGain(player);
	const int32_t charge = player->driftcharge;
	// A lost charge (-1) must not grow, or it would climb back to 0 and above as an ordinary
	// charge.
	if (charge >= 0 && gain > 0)
	{
		// The sound marks the step into stages 1 to 3, and only when this call crosses the
		// threshold.
		for (int32_t stage = 1; stage <= 3; stage++)
			if (charge < stage * v && charge + gain >= stage * v && P_IsDisplayPlayer(player))
				K_ZudaSound(player->mo, "sfx_s3ka2", 192);
		player->driftcharge = charge + gain;
	}
	if (lost && P_IsDisplayPlayer(player))
		K_ZudaSound(player->mo, "sfx_sploss", 192);
	player->pflags &= ~PF_DRIFTEND;
	if ((leveltime & 1) == 0 && (player->driftcharge >= v || player->driftcharge == -1))
		K_SpawnDriftSparks(player);
}

void DriftState(player_t *player, bool onground)
{
	const mobj_t *mo = player->mo;
	// Letting go moves drift from 5 to 4 further down, so the release comes on the next tic. It
	// must stay ahead of the restart below, which sets driftcharge to 0.
	if (player->drift != 5 && player->drift != -5 &&
		(player->driftcharge == -1 || player->driftcharge >= K_GetZudaDriftSparkValue(player)))
		ReleaseDrift(player, onground);
	const bool input = (player->pflags & PF_DRIFTINPUT) != 0;
	// A new drift may start from rest or while the old one is still unwinding (PF_DRIFTEND), but
	// it needs a turn input to pick its side.
	if (input && player->speed > Scaled(10, mo) && (player->drift == 0 || (player->pflags & PF_DRIFTEND)))
	{
		if (player->cmd.turning != 0)
		{
			player->drift = player->cmd.turning > 0 ? 1 : -1;
			player->driftcharge = 0;
			player->pflags &= ~PF_DRIFTEND;
		}
	}
	else if (!input && player->drift != 0)
	{
		player->drift = static_cast<int8_t>(player->drift > 0 ? player->drift - 1 : player->drift + 1);
		player->pflags |= PF_DRIFTEND;
	}
	if (!input && player->drift == 0)
		player->pflags &= ~PF_DRIFTEND;
	if (P_PlayerInPain(player) || player->speed == 0)
	{
		DriftPainReset(player);
		return;
	}
	// An airborne drift keeps its direction and charge but gains nothing until the zuda lands.
	if (input && player->drift != 0 && !(player->pflags & PF_DRIFTEND) && onground)
		ChargeDrift(player);
}

// ------------------------------------------------------------------ slip-tide and wavedash

void PayWavedash(player_t *player)
{
	if (player->wavedash > 60)
	{
		// Boost per ten points of wavedash: kartspeed 5 and kartweight 5 give 2 - 12 / 24 = 1.5,
		// so a wavedash of 216 adds 21 * 1.5, cut to 31. It is added to any boost left and capped
		// at 16 bits.
		const fixed16_t per = 2 * FRACUNIT - ((2 * player->kartspeed - player->kartweight + 7) * FRACUNIT) / 24;
		const int32_t tens = player->wavedash / 10;
		player->wavedashboost = static_cast<uint16_t>(
			std::min<int64_t>(UINT16_MAX, player->wavedashboost + ((int64_t)per * tens >> 16)));
		// The power reaches its full FRACUNIT at 216 points; 108 gives half.
		player->wavedashpower = std::min(FRACUNIT, (player->wavedash * FRACUNIT) / 216);
		K_ZudaSound(player->mo, "sfx_waved3", Easing_InSine(player->wavedashpower, 120, 255));
		K_SpawnDriftBoostExplosion(player, 0);
	}
	for (const char *sound : {"sfx_waved1", "sfx_waved2", "sfx_waved4"})
		K_ZudaStopSound(player->mo, sound);
	// A wavedash of 60 or less ends here too, without a boost.
	player->wavedash = 0;
	player->wavedashdelay = 0;
}

void SlipTide(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	const int32_t side = player->steering > 0 ? 1 : (player->steering < 0 ? -1 : 0);
	if (player->drift != 0)
		player->aizdriftstraft = static_cast<int8_t>(player->drift > 0 ? 1 : -1);
	else if (player->aizdriftstraft != 0)
	{
		// After the drift ends, the slip-tide lasts while handling is boosted and steering stays
		// on its side, or while speed holds at the normal top. The speed rule needs aizdriftextend
		// from an earlier slip-tide tic, so it can prolong a slide but not begin one.
		const bool keeps = (player->handleboost >= 28672 && side == player->aizdriftstraft) ||
			(player->speed >= K_GetZudaSpeed(player, false, false) && player->aizdriftextend == player->aizdriftstraft);
		if (!keeps)
			player->aizdriftstraft = 0;
	}
	if (player->airtime > 2)
		player->aizdriftstraft = 0;
	if (player->aizdriftstraft != 0 && player->drift == 0)
	{
		player->aizdriftextend = player->aizdriftstraft;
		// Harder steering charges faster: 360 adds 5 a tic, 720 or more adds 10, and no steering
		// still adds 1.
		const int32_t gain = std::clamp(10 * std::abs(player->steering) / 720, 1, 10);
		const int32_t before = player->wavedash;
		player->wavedash = static_cast<uint16_t>(std::min(UINT16_MAX, player->wavedash + gain));
		if (before <= 215 && player->wavedash > 215)
			K_ZudaSound(mo, "sfx_waved5", 255);
		if (onground && (leveltime & 1) == 0 && player->speed > K_GetZudaSpeed(player, false, false))
			K_SpawnSlipTideStreak(player);
		player->wavedashdelay = 0;
		// A side of -1 wraps around as an unsigned angle, which turns the same step the other way.
		player->aizdrifttilt += static_cast<binangle_t>(player->aizdriftstraft) * (ANGLE_11hh / 4);
		player->aizdriftturn += static_cast<binangle_t>(player->aizdriftstraft) * (ANGLE_11hh / 4);
		return;
	}
	player->aizdriftextend = 0;
	if (player->wavedash > 0)
	{
		if (player->wavedash > 60)
			K_ZudaSound(mo, "sfx_waved2",
				Easing_Linear(std::min(FRACUNIT, player->wavedash * FRACUNIT / 216), 120, 255));
		// Payment waits for 18 tics outside a slip-tide. Sliding again sets the delay back to 0,
		// so several slides can build one larger wavedash.
		if (++player->wavedashdelay >= 18)
			PayWavedash(player);
	}
	// Both angles ease home by a quarter each tic. Reading them as signed makes either side shrink
	// toward 0, and small remainders are snapped because the division would stall on them.
	for (binangle_t *angle : {&player->aizdrifttilt, &player->aizdriftturn})
	{
		*angle -= static_cast<binangle_t>(static_cast<int32_t>(*angle) / 4);
		if (std::abs(static_cast<int32_t>(*angle)) < static_cast<int32_t>(ANGLE_11hh / 4))
			*angle = 0;
	}
}

// ------------------------------------------------------------------ brake drift and spindash

void BrakeDrift(player_t *player, bool onground)
{
	if (player->drift != 0 && onground && (player->cmd.buttons & BT_BRAKE))
	{
		// The effect is spawned only on the tic the brake drift begins, as the flag is set right
		// after.
		if (!(player->pflags & PF_BRAKEDRIFT))
			K_SpawnBrakeDrift(player);
		player->pflags |= PF_BRAKEDRIFT;
	}
	else
		player->pflags &= ~PF_BRAKEDRIFT;
}

void ReleaseSpindash(player_t *player)
{
	mobj_t *mo = player->mo;
	const int32_t full = K_GetSpindashChargeTime(player);
	player->spindashspeed = (std::min<int32_t>(player->spindash, full) * FRACUNIT) / full;
	player->spindashboost = 35;
	// A charge of 20 launches at 4 scaled units, and every 5 more add one. Shorter charges get
	// only the boost fields above.
	if (player->spindash > 19)
		P_InstaThrust(mo, mo->angle, K_Saturate(static_cast<int64_t>(player->spindash / 5) * mo->scale));
	K_SetTireGrease(player, 70);
	player->spindash = 0;
	K_ZudaSound(mo, "sfx_s23c", 255);
	K_ZudaStopSound(mo, "sfx_kc38");
}

void ChargeSpindash(player_t *player)
{
	mobj_t *mo = player->mo;
	const int32_t full = K_GetSpindashChargeTime(player);
	// Without rings the charge builds twice as fast.
	player->spindash = static_cast<uint16_t>(player->spindash + (player->rings <= 0 ? 2 : 1));
	K_ZudaSound(mo, "sfx_kc38", 255);
	// Charging while flashing costs rings: with kartspeed 5 and kartweight 5, one each time the
	// charge is a multiple of 12.
	if (player->flashing && !player->vedevartimer && player->rings > 0 &&
		player->spindash % (player->kartspeed + player->kartweight + 2) == 0)
		P_PlayerRingBurst(player, 1);
	const int32_t left = full - player->spindash;
	if (left > 0)
	{
		// A burst whenever the charge time left is a triangular number.
		for (int32_t n = 1; n * (n + 1) / 2 <= left; n++)
			if (n * (n + 1) / 2 == left)
			{
				K_SpawnSpindashBurst(player);
				K_ZudaSound(mo, "sfx_s3kab", 255);
			}
	}
	// Holding on more than 36 past the full charge hurts the zuda itself.
	if (player->spindash > full + 36)
		P_DamageMobj(mo, nullptr, nullptr, 1, DMG_NORMAL);
}

void Spindash(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	// Cleared before the release test, so hitlag or pain throws the charge away instead of
	// launching it.
	if (mo->hitlag > 0 || P_PlayerInPain(player))
		player->spindash = 0;
	const bool charging = Holding(player, BT_ACCELERATE | BT_BRAKE | BT_DRIFT);
	if (player->spindash && !charging)
		ReleaseSpindash(player);
	if ((player->spindashboost || player->wavedashboost) && (leveltime & 1) == 0)
		K_ZudaSpindashWind(mo);
	if (player->drift != 0 && onground && (player->cmd.buttons & BT_BRAKE) && !(demo.playback && G_CompatLevel(10)))
	{
		// Set while braking in a drift, so leaving the ground with the buttons held does not start
		// a fast fall.
		player->pflags |= PF_NOFASTFALL;
		return;
	}
	if (!K_PlayerEBrake(player))
	{
		player->spindash = 0;
		player->pflags &= ~PF_NOFASTFALL;
		return;
	}
	if (onground)
	{
		if (player->speed < Scaled(20, mo) && !player->noebrakemagnet && !(demo.playback && G_CompatLevel(10)))
			P_Thrust(mo, TravelAngle(mo) + ANGLE_180, player->speed / 8);
		// Buttons held since the ground cannot start a fast fall: the flag stays until
		// K_PlayerEBrake answers false and the branch above clears it.
		player->pflags |= PF_NOFASTFALL;
		if (player->speed < Scaled(6, mo) && Holding(player, BT_DRIFT | BT_BRAKE))
			ChargeSpindash(player);
		else if (leveltime % 4 == 0)
			K_ZudaSound(mo, "sfx_kc2b", 255);
		return;
	}
	if (!(player->pflags & PF_NOFASTFALL))
	{
		// fastfallbase is taken only as the fall begins, while fastfall follows momz every tic so
		// that a landing finds the latest speed.
		if (player->fastfall == 0)
			player->fastfallbase = FixedHypot(player->speed, mo->momz);
		player->fastfall = mo->momz;
		player->spindash = 0;
		mo->pitch = mo->roll = 0;
	}
}

// ------------------------------------------------------------------ air failsafe

void AirFailsafe(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	const bool can = !onground && player->speed < Scaled(6, mo) && player->respawn.state == 0 &&
		!player->preventfailsafe && leveltime >= introtime;
	if (!can)
	{
		player->pflags &= ~PF_AIRFAILSAFE;
		return;
	}
	// Accelerating only arms the failsafe; letting go fires it. Landing, or reaching 6 scaled
	// units of speed, disarms it first.
	if (Holding(player, BT_ACCELERATE) || player->cmd.forwardmove > 0)
		player->pflags |= PF_AIRFAILSAFE;
	else if (player->pflags & PF_AIRFAILSAFE)
	{
		P_Thrust(mo, TravelAngle(mo), Scaled(6, mo));
		K_ZudaSound(mo, "sfx_s23c", 255);
		K_SpawnDriftBoostExplosion(player, 0);
		player->pflags &= ~PF_AIRFAILSAFE;
	}
}

} // namespace

bool K_FastFallBounce(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo || player->fastfall == 0)
		return false;
	const int64_t s = mapobjectscale;
	const fixed16_t a = K_Saturate(2 * static_cast<int64_t>(FixedAbsU(player->fastfall)) / 3);
	const bool bubble = player->curshield == KSHIELD_BUBBLE;
	// The sine shrinks sideways momentum most for slow zudas: at a speed of 40 map units the angle
	// is 45 degrees and about 71 percent is kept.
	if (!bubble && a <= 20 * s)
	{
		const binangle_t angle = zuda_hooks.point_to_angle
			? zuda_hooks.point_to_angle(K_Saturate(40 * s), player->speed)
			: 0;
		mo->momx = FixedMul(mo->momx, finesine[angle >> ANGLETOFINESHIFT]);
		mo->momy = FixedMul(mo->momy, finesine[angle >> ANGLETOFINESHIFT]);
	}
	// The bounce is two thirds of the fall, held between 1 and 10 map units: a fall of 12 gives 8,
	// a fall of 60 gives 10.
	int64_t strength = std::clamp<int64_t>(a, s, 10 * s);
	const fixed16_t top = K_GetZudaSpeed(player, false, false);
	if (bubble)
	{
		K_ZudaSound(mo, "sfx_v3u44", 255);
		const fixed16_t fall = static_cast<fixed16_t>(std::min<uint32_t>(FixedAbsU(player->fastfall), INT32_MAX));
		// The bubble launches at the falling speed or 1.2 times the normal top speed, whichever is
		// more, times 1.1.
		P_InstaThrust(mo, mo->angle,
			K_Saturate(
				static_cast<int64_t>(std::max(fall, K_Saturate(static_cast<int64_t>(top) * 12 / 10))) * 11 / 10));
		player->ignoreairtimeleniency = std::max<uint8_t>(player->ignoreairtimeleniency, 35);
		int32_t racers = 1;
		if (gametyperules & GTR_CIRCUIT)
		{
			racers = 0;
			for (int32_t i = 0; i < MAXPLAYERS; i++)
				racers += playeringame[i] && !players[i].spectator;
		}
		// racers stays 1 outside a circuit, so only a race leader with company pays for the
		// bounce. bubble was read at the top, so the rest of the bounce is unaffected by what
		// K_StripItems does.
		if (player->position == 1 && player->positiondelay == 0 && racers != 1)
		{
			K_StripItems(player);
			K_AddHitLag(mo, 4, false);
			K_ZudaSound(mo, "sfx_kc31", 255);
			K_SpawnSingleHitLagSpark(mo, {0, 0, 0}, K_Saturate(2 * static_cast<int64_t>(mo->scale)), 1, 0, 0);
		}
		strength += 3 * s;
		if (player->tripwirerebounddelay)
			strength /= 2;
	}
	else
		K_ZudaSound(mo, "sfx_ffbonc", 255);
	player->pflags |= PF_UPDATEMYRESPAWN;
	// Cleared once the fall speed has had its last use, so the same fall cannot bounce twice.
	player->fastfall = 0;
	if (!bubble && !(demo.playback && G_CompatLevel(10)))
	{
		// Half the speed is kept along the travel and the rest is turned toward the facing. At
		// speed 4 with a top of 30, that is 2 plus 7.5, so a nearly stopped zuda still gets
		// moving.
		const fixed16_t speed = FixedHypot(mo->momx, mo->momy);
		P_InstaThrust(mo, TravelAngle(mo), speed / 2);
		P_Thrust(mo, mo->angle, std::max(speed, top / 2) / 2);
	}
	if (mo->eflags & MFE_UNDERWATER)
		strength = strength * 117 / 200;
	mo->momz = K_Saturate(static_cast<int64_t>(P_MobjFlip(mo)) * strength);
	return true;
}

int32_t K_GetZudaDriftSparkValue(const player_t *player)
{
	// The charge for one stage: 944 at kartspeed 5 and kartweight 5. Speed raises it and weight
	// lowers it, so 9 and 1 need 1040 while 1 and 9 need 848.
	return 16 * player->kartspeed - 8 * player->kartweight + 904;
}

int32_t K_GetZudaDriftSparkValueForStage(const player_t *player, int32_t stage)
{
	// A stage outside 2 to 4 counts as the first.
	const int32_t times = (stage >= 2 && stage <= 4) ? stage : 1;
	return K_GetZudaDriftSparkValue(player) * times;
}

void K_MoveZudaPlayer(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	K_UseHeldItem(player, onground);
	// Tested after K_UseHeldItem, so a zuda that did not survive using its item takes no further
	// controls.
	if (!mo || P_MobjWasRemoved(mo) || mo->health <= 0 || player->spectator)
		return;
	// Only tricks are skipped in pain; DriftState and Spindash still run, because they clear their
	// own charges then.
	if (!P_PlayerInPain(player))
		Tricks(player, onground);
	DriftState(player, onground);
	SlipTide(player, onground);
	BrakeDrift(player, onground);
	Spindash(player, onground);
	AirFailsafe(player, onground);
	if (zuda_hooks.course_object_inputs)
		zuda_hooks.course_object_inputs(player);
}
