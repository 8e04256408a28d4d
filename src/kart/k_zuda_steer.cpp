// Steering and drifting: how much of its steering a zuda may use at its
// speed and weight, the drift turn, and the momentum's direction.
#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "math/m_easing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_specials.h"

namespace
{

// Turns steering input into a turn amount, and gives the drift, underwater and momentum values
// tied to it. K_UpdateSteeringValue moves the stored steering towards the input, and
// K_GetZudaTurnValue scales a steering value by speed, weight and state. A drift on the ground
// leaves that path early and takes its turn from K_GetZudaDriftValue instead. K_MomentumToFacing
// then bends the momentum towards where the zuda faces.
constexpr int32_t kSteerStep = 266;
constexpr int32_t kFullSteer = 800;

bool OnGround(const player_t *player)
{
	return player->mo && P_IsObjectOnGround(player->mo);
}

// The speed the zuda's weight lets it steer at full strength: slower
// speeds count whole, half of anything faster counts, at most twice top speed.
fixed16_t WeightedSpeed(const player_t *player, fixed16_t speed, fixed16_t top, bool compat10)
{
	const int64_t cap = 2 * static_cast<int64_t>(top);
	if (compat10)
		return K_Saturate(std::min<int64_t>(speed, cap));
	// Weight 1 steers in full up to 126% of top speed, weight 9 up to 110%. With weight 9, a top
	// of 40 and a speed of 60, 44 counts whole and half of the other 16, giving 52.
	const int64_t full = (128 - 2 * static_cast<int64_t>(player->kartweight)) * top / 100;
	int64_t weighted = std::min<int64_t>(speed, full);
	if (speed > full)
		weighted += (speed - full) / 2;
	return K_Saturate(std::min(weighted, cap));
}

// The turn of a drifting zuda on the ground.
int32_t DriftTurn(const player_t *player, int32_t steer, bool compat10)
{
	const fixed16_t countersteer = FixedDiv(steer * FRACUNIT, kFullSteer * FRACUNIT);
	const bool ending = player->pflags & PF_DRIFTEND;
	if (compat10)
		return K_GetZudaDriftValue(player, ending ? FRACUNIT : countersteer);
	if (!ending)
		return K_GetZudaDriftValue(player, countersteer);
	// An ending drift eases from plain steering to the full drift value as the drift strength goes
	// from 0 to 5.
	const fixed16_t t = FixedDiv(std::abs(player->drift) * FRACUNIT, 5 * FRACUNIT);
	return Easing_InSine(t, steer * FRACUNIT, K_GetZudaDriftValue(player, FRACUNIT) * FRACUNIT) / FRACUNIT;
}

} // namespace

int32_t K_UpdateSteeringValue(int32_t steering, int32_t input)
{
	const int64_t diff = static_cast<int64_t>(input) - steering;
	int64_t step = kSteerStep;
	// Steering against the current side may drop to the centre in one call: 800 with an input of
	// -800 gives 0, then -266. From the centre, full steering takes four calls: 266, 532, 798,
	// 800.
	if ((steering > 0 && input < 0) || (steering < 0 && input > 0))
		step = std::max<int64_t>(kSteerStep, std::min<int64_t>(std::abs(static_cast<int64_t>(steering)), kFullSteer));
	// Landing on the input when it is within one step prevents overshooting and swinging around
	// it.
	if (step >= std::abs(diff))
		return input;
	return static_cast<int32_t>(steering + (diff > 0 ? step : -step));
}

int32_t K_GetZudaTurnValue(const player_t *player, int32_t steer)
{
	const mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo) || player->spectator || objectplacing)
		return steer;
	// Within 16 bits, steer × FRACUNIT still fits a 32-bit value in the steps below.
	steer = std::clamp<int32_t>(steer, INT16_MIN, INT16_MAX);
	if (leveltime < introtime || player->respawn.state == 1)
		return 0;
	const bool compat10 = G_CompatLevel(10);
	const bool bot = user_hooks.uses_bot_movement(player);
	const bool launched = player->trickpanel == 1 || player->trickpanel == 2;
	if ((compat10 || bot) && launched)
		return 0;
	if (player->justdi || (zuda_hooks.ring_shooter_freeze && zuda_hooks.ring_shooter_freeze(player)))
		return 0;
	const bool ridingtop = player->curshield == KSHIELD_TOP;
	const fixed16_t speed = FixedHypot(mo->momx, mo->momy);
	// A zuda at rest on the ground can't turn, unless it e-brakes, respawns or rides a top.
	if (speed <= 0 && !K_PressingEBrake(player) && player->respawn.state == 0 && !ridingtop && OnGround(player))
		return 0;

	const fixed16_t top = K_GetZudaSpeed(player, false, true);
	// Riding a top counts as zero speed, so turning doesn't weaken as it gets faster.
	const fixed16_t weighted = ridingtop ? 0 : WeightedSpeed(player, speed, top, compat10);
	const fixed16_t top3 = K_Saturate(3 * static_cast<int64_t>(top));
	// Dividing by 32768 rather than FRACUNIT doubles the podium turn.
	if (K_InPodium())
		return FixedMul(steer * FRACUNIT, FixedDiv(top3, FixedWrapAdd(top3, 2 * FRACUNIT))) / 32768;
	// Turning weakens with speed and weight. With a top of 40 and weight 5 it is 120/125 = 0.96 at
	// rest, 80/125 = 0.64 at top speed and 0.32 at the cap of twice that.
	const fixed16_t share = FixedDiv(FixedWrapSub(top3, weighted), FixedWrapAdd(top3, player->kartweight * FRACUNIT));

	fixed16_t steering = steer * FRACUNIT;
	if (bot)
		steering = FixedMul(steering, 2 * FRACUNIT);
	// A grounded drift skips all the factors below and the bots' doubling above, since it gets the
	// unscaled steer.
	if (player->drift != 0 && OnGround(player))
		return DriftTurn(player, steer, compat10);

	fixed16_t handling = player->handleboost;
	// A sliptide replaces handleboost. At top speed 43008 adds about 0.66 to the steering factor,
	// and 71680 in compatibility mode about 1.09.
	if (player->drift == 0 && player->aizdriftstraft != 0)
		handling = FixedMul(compat10 ? 71680 : 43008, FixedDiv(player->speed, K_GetZudaSpeed(player, false, false)));
	if (handling > 0 && player->respawn.state == 0)
		steering = FixedMul(steering, FixedWrapAdd(FRACUNIT, handling));
	if ((mo->eflags & MFE_UNDERWATER) && !ridingtop)
	{
		const fixed16_t strafe = K_GetUnderwaterStrafeMul(player);
		// Moving faster under water steers less: a strafe of 0.5 leaves two thirds, and 1.0 or
		// more leaves half.
		steering = FixedDiv(steering, strafe >= FRACUNIT ? 2 * FRACUNIT : FRACUNIT + strafe);
	}

	fixed16_t turn = FixedMul(steering, share);
	if (player->trickpanel == 3 || player->trickpanel == 4)
		turn /= 2;
	if (!compat10 && !bot)
	{
		if (launched)
			turn /= 2;
		// The lock wears off in steps: a tricklock of 4 divides the turn by 3, and 1 leaves it
		// whole.
		if (player->tricklock)
			turn /= player->tricklock / 2 + 1;
	}
	return turn / FRACUNIT;
}

int32_t K_GetZudaDriftValue(const player_t *player, fixed16_t countersteer)
{
	if (player->drift == 0 || !OnGround(player))
		return 0;
	const int32_t drift = player->drift;
	// An ending drift ignores weight and countersteer and turns the opposite way.
	if (player->pflags & PF_DRIFTEND)
		return -kSteerStep * drift;
	const int32_t weight = player->kartweight;
	// Heavier zudas drift wider: at drift 5 the base is 415 for weight 1 and 415 - 112 = 303 for
	// weight 9.
	int32_t base = 83 * drift - ((14 * weight - 14) * drift) / 5;
	if (player->tiregrease)
		base = (base / greasetics) * player->tiregrease + base;
	// The range countersteering can add or take away. For weight 9 at drift 5 it is 126, so the
	// turn runs from 177 to 429.
	const int32_t adjust = std::abs(((252 - 14 * weight) * drift) / 5);
	if (G_CompatLevel(10))
		return base + FixedMul(adjust * FRACUNIT, countersteer) / FRACUNIT;
	return base + FixedMul(adjust, countersteer);
}

int32_t K_Sliptiding(const player_t *player)
{
	return player->drift ? 0 : player->aizdriftstraft;
}

fixed16_t K_GetUnderwaterStrafeMul(const player_t *player)
{
	const mobj_t *mo = player->mo;
	if (!mo)
		return 0;
	const fixed16_t crawl = K_ScaledUnits(11, mo->scale);
	// Zero up to a crawl of 11 scaled units, and 1.0 at two thirds of the boosted top speed. With
	// a top of 42 the span is 28 - 11 = 17, so a speed of 19.5 gives 0.5. Faster movement goes
	// above 1.0.
	const int64_t above = static_cast<int64_t>(std::max(player->speed, crawl)) - crawl;
	const int64_t span = 2 * static_cast<int64_t>(K_GetZudaSpeed(player, true, false)) / 3 - crawl;
	return std::max(0, FixedDiv(K_Saturate(above), K_Saturate(span)));
}

binangle_t K_GetUnderwaterTurnAdjust(const player_t *player)
{
	if (!player->mo || !(player->mo->eflags & MFE_UNDERWATER))
		return 0;
	// A saturated ratio would swing the push round; it counts as 1.0 at most.
	const fixed16_t ratio = std::min(K_GetUnderwaterStrafeMul(player), FRACUNIT);
	fixed16_t turn = K_GetZudaTurnValue(player, player->steering) * FRACUNIT;
	if (!player->drift)
		turn = FixedMul(turn, 117964); // 1.8
	// The push is up to eight times the turn. A negative one wraps to the matching angle the other
	// way.
	return static_cast<binangle_t>(FixedMul(turn, 8 * ratio));
}

int32_t K_GetZudaRingPower(const player_t *player, bool boosted)
{
	// Lighter, slower zudas get more from rings: both stats at 1 give 8, while both at 9 give 0,
	// which the last line raises to 1.
	fixed16_t power = 9 * FRACUNIT - (player->kartweight + player->kartspeed) * (FRACUNIT / 2);
	if (boosted && user_hooks.uses_bot_movement(player))
	{
		power = FixedMul(power, K_BotStrength(player, racehooks.bot_map_modifier()));
		if (K_BotPushesHarder(player))
			power = K_Saturate(2 * static_cast<int64_t>(power));
	}
	return power >= 2 * FRACUNIT ? power / FRACUNIT : 1;
}

void K_MomentumToFacing(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo)
		return;
	if (!(mo->eflags & MFE_JUSTHITFLOOR))
	{
		// Facing more than 90 degrees away from the movement leaves the momentum alone, so a zuda
		// sliding backwards isn't pulled round. The tic of a landing skips this test and the
		// ground test.
		const binangle_t off = mo->angle - K_MomentumAngleReal(mo);
		if (!P_IsObjectOnGround(mo) || (off > ANGLE_90 && off < ANGLE_270))
			return;
	}
	// Pushes along the facing by what friction is about to take, so the speed nearly holds while
	// its direction turns. At 40 units and a friction of 0.957 the push is about 1.7 units.
	P_Thrust(mo, mo->angle, FixedWrapSub(player->speed, FixedMul(player->speed, mo->friction)));
	// Friction acts on the movement relative to cmomx and cmomy, so the momentum they carry isn't
	// worn down.
	mo->momx = FixedWrapAdd(player->cmomx, FixedMul(FixedWrapSub(mo->momx, player->cmomx), mo->friction));
	mo->momy = FixedWrapAdd(player->cmomy, FixedMul(FixedWrapSub(mo->momy, player->cmomy), mo->friction));
}

binangle_t K_MomentumAngleEx(const mobj_t *mo, fixed16_t threshold)
{
	// Below the threshold the direction of a tiny momentum means little, so the facing is used.
	if (FixedHypot(mo->momx, mo->momy) < threshold)
		return mo->angle;
	return zuda_hooks.point_to_angle ? zuda_hooks.point_to_angle(mo->momx, mo->momy) : 0;
}

binangle_t K_MomentumAngleReal(const mobj_t *mo)
{
	if (mo->momx == 0 && mo->momy == 0)
		return mo->angle;
	return zuda_hooks.point_to_angle ? zuda_hooks.point_to_angle(mo->momx, mo->momy) : 0;
}
