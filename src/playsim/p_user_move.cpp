// A player's command turned into facing, aiming and push; the zoom tube ride;
// the angle setters that keep local views and buffered commands in step.
#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/cvar_table.h"
#include "net/d_clisrv.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "world/r_geometry.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// P_MovePlayer rewrites this for the player it is moving, so the value belongs to the last
// non-spectator moved. A spectator's early return leaves it as it was.
bool onground;
// Summed over the players moved: ticruned counts their moves, ticmiss those among them whose
// command lacks TCF_ARRIVED. Spectator tics enter neither.
uint32_t ticruned, ticmiss;

void P_ResetMoveCounts()
{
	onground = false;
	ticruned = ticmiss = 0;
}

namespace
{
// One steering step of the zuda: 9 degrees of drawn angle per drift step.
constexpr binangle_t kDriftStep = 107374182;
// 4.5 degrees, half the dry step, used by ChooseLooks alone. The push direction keeps the 9-degree
// step under water too.
constexpr binangle_t kUnderwaterDriftStep = 53687091;

// A whole-degree tolerance unit of the steering snap (about 2 degrees).
constexpr int32_t kSnapPerLatency = 23860930;
// Caps the live tolerance at 6 * 2 = about 12 degrees, however late the command is.
constexpr uint8_t kMaxSnapLatency = 6;
// Fixed tolerances for the two replay modes, about 2.67 and 1.33 degrees. They ignore latency, and
// changing them would change how those replays steer.
constexpr int32_t kSnapReplay12 = 31814573, kSnapReplay10 = 15907286;
// Only a bound: a span of 1600 steering values is halved down to neighbours in about 11 rounds.
constexpr int32_t kSteeringRounds = 20;

// Without the hook the steering never changes, so the low and high ends in Steer come out equal
// unless a light drift widens them.
int32_t UpdateSteering(int32_t steering, int32_t input)
{
	return user_hooks.update_steering ? user_hooks.update_steering(steering, input) : steering;
}

// The turn of a steering value, as a signed angle.
int32_t TurnOf(const player_t *player, int32_t steering)
{
	// The hook counts in 1/65536 of a full turn, so 16384 becomes 90 degrees. The shift is done
	// unsigned so that a negative turn keeps its bit pattern.
	const int32_t turn = user_hooks.turn_value ? user_hooks.turn_value(player, steering) : 0;
	return static_cast<int32_t>(static_cast<uint32_t>(turn) << 16);
}

// How far the found turn may miss the commanded angle and still be replaced by it. Latency 0
// allows no miss, latency 3 about 6 degrees.
int32_t SnapTolerance(const player_t *player, const usergame_t &game)
{
	if (game.replaycompat10)
		return kSnapReplay10;
	if (game.replaycompat12)
		return kSnapReplay12;
	return std::min(player->cmd.latency, kMaxSnapLatency) * kSnapPerLatency;
}

bool BotDriven(const player_t *player)
{
	return user_hooks.uses_bot_movement && user_hooks.uses_bot_movement(player);
}

// A steering value and its turn.
struct steer_t
{
	int32_t steering, turn;
};

// The steering value whose turn comes closest to wanted, found by bisection
// between lo and hi (turns grow with steering); sets *turn to its turn.
int32_t SearchSteering(const player_t *player, steer_t low, steer_t high, int32_t wanted, int32_t *turn)
{
	// Needs low.turn <= high.turn. A wanted turn outside that span is answered with the nearer
	// end, so the result never leaves the limits that Steer set.
	int32_t lo = low.steering, hi = high.steering;
	const int32_t turnlo = low.turn, turnhi = high.turn;
	if (wanted <= turnlo)
		return *turn = turnlo, lo;
	if (wanted >= turnhi)
		return *turn = turnhi, hi;
	const auto gap = [wanted](int32_t t) { return std::llabs(static_cast<int64_t>(t) - wanted); };
	// Starting from the better end guarantees a valid answer even when lo and hi are neighbours
	// and no round probes anything.
	int32_t best = gap(turnlo) <= gap(turnhi) ? lo : hi;
	int32_t bestturn = best == lo ? turnlo : turnhi;
	for (int32_t round = 0; round < kSteeringRounds; round++)
	{
		const int32_t mid = lo + (hi - lo) / 2;
		// The midpoint has met an end, so no untested steering value is left between them.
		if (mid == lo || mid == hi)
			break;
		const int32_t t = TurnOf(player, mid);
		// Strictly closer, so on a tie the earlier find stays. This makes the outcome depend on
		// the probing order, which has to stay the same for replays and net games to agree.
		if (gap(t) < gap(bestturn))
		{
			best = mid;
			bestturn = t;
		}
		if (t == wanted)
			break;
		(t < wanted ? lo : hi) = mid;
	}
	*turn = bestturn;
	return best;
}

// Steers the zuda for this tic; returns the turn.
binangle_t Steer(player_t *player)
{
	const ticcmd_t &cmd = player->cmd;
	const int32_t plain = UpdateSteering(player->steering, cmd.turning);
	const int32_t plainturn = TurnOf(player, plain);
	// These cases take the raw input without aiming at cmd.angle: bots, and a tic whose command
	// did not arrive once an earlier command had flags set.
	if (BotDriven(player) || (!(cmd.flags & TCF_ARRIVED) && player->oldcmd.flags != 0))
	{
		player->steering = static_cast<int16_t>(plain);
		return static_cast<binangle_t>(plainturn);
	}
	// Unsigned subtraction read as signed gives the short way round: a command of 10 degrees
	// against a facing of 350 wants +20, not -340.
	const int32_t wanted = static_cast<int32_t>((static_cast<binangle_t>(cmd.angle) << 16) - player->mo->angle);
	// The reachable steering this tic is what full input either way would give, so the commanded
	// angle cannot turn the zuda faster than its steering allows.
	steer_t lo{UpdateSteering(player->steering, -800), 0}, hi{UpdateSteering(player->steering, 800), 0};
	// In a drift of 1 to 4 steps either way the whole steering range is open at once, instead of
	// one tic's change from the present value.
	if (player->drift != 0 && std::abs(player->drift) < 5)
	{
		lo.steering = -800;
		hi.steering = 800;
	}
	lo.turn = TurnOf(player, lo.steering);
	hi.turn = TurnOf(player, hi.steering);
	// Nothing to search for: the plain input already gives the wanted turn, or neither end can
	// turn at all.
	if (plainturn == wanted || (lo.turn == 0 && hi.turn == 0))
	{
		player->steering = static_cast<int16_t>(plain);
		return static_cast<binangle_t>(plainturn);
	}
	// A sliptide keeps the steering on the side of the input.
	if (user_hooks.sliptiding && user_hooks.sliptiding(player) && P_IsObjectOnGround(player->mo))
	{
		// Moving the low end up to 1, or the high end down to -1, keeps the search from crossing
		// zero, where the steering would change sides in mid-sliptide.
		if (cmd.turning > 0 && player->aizdriftstraft > 0 && lo.steering < 1)
			lo = {1, TurnOf(player, 1)};
		else if (cmd.turning < 0 && player->aizdriftstraft < 0 && hi.steering > -1)
			hi = {-1, TurnOf(player, -1)};
	}
	int32_t turn = 0;
	player->steering = static_cast<int16_t>(SearchSteering(player, lo, hi, wanted, &turn));
	// Closes the remaining gap so that the facing meets the command exactly. At latency 3 a wanted
	// 25 degrees against a best of 20 becomes 25, while player->steering keeps the value the
	// search found.
	if (std::llabs(static_cast<int64_t>(turn) - wanted) <= SnapTolerance(player, P_UserGame()))
		turn = wanted;
	return static_cast<binangle_t>(turn);
}

// The drawn lean follows the underwater turn by a quarter of it a tic, and
// settles back when the turn eases off.
void LeanUnderwater(player_t *player, int32_t adjust)
{
	// About 2.5 degrees a tic. An adjustment of 20 degrees asks for a quarter, 5, and gets 2.5;
	// one of 4 degrees moves the lean by 1.
	constexpr int32_t kMaxStep = 29826161;
	constexpr int32_t kMaxLean = 357913941; // 30 degrees
	const int64_t lean = static_cast<int32_t>(player->underwaterlean);
	// Below 4 raw units a quarter would round to nothing, so the step is 0 and the lean decays
	// instead.
	int64_t step = std::abs(adjust) >= 4 ? std::clamp(adjust / 4, -kMaxStep, kMaxStep) : 0;
	// Shortens a step that would carry the lean past the adjustment, so that it lands on it.
	if (std::llabs(lean + step) > std::llabs(static_cast<int64_t>(adjust)))
		step = adjust - lean;
	// A lean larger than the adjustment loses an eighth a tic, whichever side it is on: at -8
	// degrees with an adjustment of 4 it goes to -7 before it can build up the other way.
	if (std::llabs(static_cast<int64_t>(adjust)) < std::llabs(lean) || step == 0)
		player->underwaterlean = static_cast<binangle_t>(static_cast<int32_t>(lean * 7 / 8));
	else
		player->underwaterlean = static_cast<binangle_t>(
			static_cast<int32_t>(std::clamp<int64_t>(lean + step, -kMaxLean, kMaxLean)));
}

// The direction this tic's push takes.
binangle_t PushDirection(const player_t *player)
{
	const mobj_t *mo = player->mo;
	const auto momentumangle = [mo] {
		return mobj_hooks.momentum_angle ? mobj_hooks.momentum_angle(mo, 6 * mo->scale) : mo->angle;
	};
	// The further the kart faces from its travel, the rarer the momentum direction: less than 45
	// degrees apart uses it on three tics of four, 45 to 90 on two, 90 to 135 on one, beyond that
	// on none.
	if (player->stairjank >= 9)
	{
		const binangle_t diff = momentumangle() - mo->angle;
		const binangle_t away = diff > ANGLE_180 ? 0u - diff : diff;
		if ((leveltime & 3) > away / ANGLE_45)
			return momentumangle();
	}
	if (contact_hooks.riding_floating_top && contact_hooks.riding_floating_top(player))
		return momentumangle();
	// The push goes to the opposite side from the drawn angle: drift 2 pushes 18 degrees below the
	// facing while ChooseLooks draws the kart 18 degrees above it. A negative drift wraps and
	// mirrors both.
	if (player->drift != 0)
		return mo->angle - static_cast<binangle_t>(player->drift) * kDriftStep;
	if (player->spinouttimer || player->wipeoutslow)
		return player->boostangle;
	return mo->angle;
}

// Measured without the conveyor push, so a belt neither uses up the top speed nor counts as the
// player's own speed.
fixed16_t GroundSpeed(const player_t *player)
{
	const mobj_t *mo = player->mo;
	return FixedHypot(FixedWrapSub(mo->momx, player->cmomx), FixedWrapSub(mo->momy, player->cmomy));
}

// Keeps the conveyor push only where it applies; sets rmomx, rmomy, speed.
void TrackConveyor(player_t *player)
{
	const mobj_t *mo = player->mo;
	const bool keep = (player->onconveyor == 4 && P_IsObjectOnGround(mo)) ||
		(player->onconveyor == 2 && (mo->eflags & (MFE_TOUCHWATER | MFE_UNDERWATER)));
	// Must come before the subtraction, or a push from a belt already left would still be taken
	// out of rmomx and rmomy.
	if (!keep)
		player->cmomx = player->cmomy = 0;
	player->rmomx = FixedWrapSub(mo->momx, player->cmomx);
	player->rmomy = FixedWrapSub(mo->momy, player->cmomy);
	player->speed = FixedHypot(player->rmomx, player->rmomy);
	const fixed16_t top = P_UserTopSpeed(player, false, true);
	// The test for a positive top also guards the division. Speed 150 against a top of 100 records
	// 150 percent, and a lower later reading does not reduce the record.
	if (top > 0 && player->speed > top)
	{
		const int64_t percent = static_cast<int64_t>(player->speed) * 100 / top;
		player->overspeedpercent = std::max<uint32_t>(player->overspeedpercent,
			static_cast<uint32_t>(std::min<int64_t>(percent, UINT32_MAX)));
	}
}

// value × to / from, for a value no longer than from (0 < to <= from or a
// speed cut): exact along an axis.
fixed16_t Rescale(fixed16_t value, fixed16_t from, fixed16_t to)
{
	// Multiplies in 64 bits before dividing, so the product cannot overflow. from must not be 0;
	// both callers come here with a speed above their limit.
	return static_cast<fixed16_t>(static_cast<int64_t>(value) * to / from);
}

// Sets the momentum less the conveyor push to the length speed.
void SetGroundSpeed(player_t *player, fixed16_t from, fixed16_t speed)
{
	mobj_t *mo = player->mo;
	mo->momx = FixedWrapAdd(Rescale(FixedWrapSub(mo->momx, player->cmomx), from, speed), player->cmomx);
	mo->momy = FixedWrapAdd(Rescale(FixedWrapSub(mo->momy, player->cmomy), from, speed), player->cmomy);
}

// On the ground no zuda goes past its top speed by its own push; one already
// faster keeps its old speed.
void CapGroundSpeed(player_t *player, fixed16_t oldspeed)
{
	const fixed16_t top = P_UserTopSpeed(player, true, true);
	const fixed16_t speed = GroundSpeed(player);
	if (speed <= top)
		return;
	// With a top of 30, going from 20 to 35 is cut to 30 and going from 40 to 45 is cut back to
	// 40. Going from 40 to 38 is left alone, so an overfast kart slows down without a sudden drop.
	if (top >= oldspeed)
		SetGroundSpeed(player, speed, top);
	else if (oldspeed < speed)
		SetGroundSpeed(player, speed, oldspeed);
}

// In the air, speed beyond 50 units is slowly dragged away.
void AirDrag(player_t *player)
{
	mobj_t *mo = player->mo;
	const fixed16_t speed = FixedHypot(mo->momx, mo->momy);
	// Unlike the ground cap, this works on the full horizontal momentum, conveyor push included.
	// The vertical momentum is not dragged.
	const fixed16_t free = 50 * mapobjectscale;
	if (speed <= free)
		return;
	// Drag takes 1/32 of the excess a tic: at full map scale a speed of 82 loses 1. A bot with
	// rubberband 2 divides by 32/3 instead and loses about 3.
	fixed16_t divisor = 32 * FRACUNIT;
	if (player->bot && !player->dashpadcooldown && player->botstate.rubberband > FRACUNIT)
		divisor = FixedDiv(divisor, 2 * player->botstate.rubberband - FRACUNIT);
	const fixed16_t drag = FixedDiv(speed - free, divisor);
	mo->momx = Rescale(mo->momx, speed, speed - drag);
	mo->momy = Rescale(mo->momy, speed, speed - drag);
}

// The vertical part a push takes with it onto a slope: a third of the kart's
// scale against gravity, turned over by the boosts that climb slopes.
fixed16_t SlopePushZ(const player_t *player)
{
	const mobj_t *mo = player->mo;
	const fixed16_t mul = user_hooks.grow_shrink_speed_mul ? user_hooks.grow_shrink_speed_mul(player) : FRACUNIT;
	// The replay mode uses a plain third, whatever the map scale or the grow and shrink factor.
	fixed16_t z = P_UserGame().replaycompat11 ? FRACUNIT / 3 : FixedMul(mapobjectscale, mul) / 3;
	z *= P_MobjFlip(mo);
	if (user_hooks.slope_resistance && user_hooks.slope_resistance(player))
		z = -z;
	return z;
}

// Whether a push along angle is bent onto the slope the kart stands on: on a
// steep enough slope, a push uphill (against its downhill direction when it
// rises, along it when it falls).
bool PushFollowsSlope(const pslope_t *slope, binangle_t angle)
{
	// A nearly flat slope (zdelta of at most one half either way) or one without physics leaves
	// the push level.
	if (!slope || (slope->flags & SL_NOPHYSICS) || FixedAbsU(slope->zdelta) <= FRACUNIT / 2)
		return false;
	const binangle_t diff = angle - slope->xydirection;
	const bool away = diff > ANGLE_90 && diff < ANGLE_270;
	return slope->zdelta >= 0 ? away : !away;
}

// Adds this tic's push along angle, bent onto the slope under the kart when
// it climbs it.
void Push(mobj_t *mo, binangle_t angle, fixed16_t push, fixed16_t slopez)
{
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	vector3_t v{FixedMul(push, finecosine[fine]), FixedMul(push, finesine[fine]), slopez};
	if (push != 0 && PushFollowsSlope(mo->standingslope, angle))
		P_QuantizeMomentumToSlope(&v, mo->standingslope);
	// Only the horizontal part is added. slopez matters solely through the bending above, which
	// mixes it into x and y, and momz stays untouched.
	mo->momx = FixedWrapAdd(mo->momx, v.x);
	mo->momy = FixedWrapAdd(mo->momy, v.y);
}

// Turns drawangle toward the facing when within a 22.5-degree snap.
void SnapToFacing(player_t *player)
{
	// The difference wraps, so a small lag on the other side shows up as a value just under a full
	// turn. That is why both ends of the range are tested.
	const binangle_t diff = player->drawangle - player->mo->angle;
	if (diff < ANGLE_22h || diff > 0u - ANGLE_22h)
		player->drawangle = player->mo->angle;
}

// Set only on entry: setting it again each tic would keep restarting the state.
void SpinOutState(mobj_t *mo)
{
	if (mo->state != &states[S_ZUDA_SPINOUT])
		P_SetPlayerMobjState(mo, S_ZUDA_SPINOUT);
}

// Spinning, tumbling, carried, tricking or plain driving looks.
void ChooseLooks(player_t *player)
{
	// The first matching condition wins, so the order is the priority: ice over tumble, tumble
	// over sliding, sliding over spin-out, spin-out over tricks. Normal driving looks need all of
	// them to be absent.
	mobj_t *mo = player->mo;
	const fixed16_t flat = FixedHypot(mo->momx, mo->momy);
	if (player->icefrozen)
	{
		SpinOutState(mo);
		// The yaw is spin / 6 degrees, with 2 as the least; both formulas give 2 at a spin of 12,
		// so there is no jump. A spin of 60 turns 10 degrees a tic.
		const fixed16_t spin = FixedMul(mo->scale, flat);
		player->drawangle -= spin < 12 * FRACUNIT
			? 2 * ANG1
			: static_cast<binangle_t>(FixedMul(FixedDiv(spin, 6 * FRACUNIT), ANG1));
		mo->pitch = mo->roll = 0;
	}
	else if (player->tumblebounces)
	{
		SpinOutState(mo);
		const fixed16_t s = FixedDiv(flat, mo->scale);
		// Yaw follows the speed relative to the kart's size: a speed of 4 turns 90 degrees a tic.
		binangle_t yaw = s < 2 * FRACUNIT ? ANGLE_45
			: s < 7 * FRACUNIT            ? static_cast<binangle_t>(FixedMul(s, ANGLE_22h))
										  : ANGLE_135;
		if (player->pflags & PF_TUMBLELASTBOUNCE)
			yaw = ANGLE_22h;
		// Higher tumbles roll faster: height 50 gives 5 * 11.25 = 56.25 degrees a tic, 90 or more
		// gives 90. The floor of 1 keeps low tumbles rolling.
		const binangle_t roll = (player->tumbleheight >= 90 ? 8 : std::max(1, player->tumbleheight / 10)) * ANGLE_11hh;
		player->drawangle -= yaw;
		mo->rollangle -= roll;
		// On the last bounce yaw and roll each settle once they come within 22.5 degrees of
		// straight.
		if (player->pflags & PF_TUMBLELASTBOUNCE)
		{
			SnapToFacing(player);
			if (mo->rollangle < ANGLE_22h || mo->rollangle > 0u - ANGLE_22h)
				mo->rollangle = 0;
		}
	}
	else if (player->carry == CR_SLIDING)
	{
		SpinOutState(mo);
		player->drawangle -= ANGLE_22h;
		mo->rollangle = 0;
		player->glancedir = 0;
		player->pflags &= ~PF_GAINAX;
	}
	else if ((player->pflags & PF_FAULT) || player->spinouttimer)
	{
		SpinOutState(mo);
		const int32_t t = (player->pflags & PF_FAULT) ? player->nocontrol : player->spinouttimer;
		// The spin slows as the timer runs out: 72 or more turns 90 degrees a tic, 40 turns 56.25.
		player->drawangle -= static_cast<binangle_t>(t >= 72 ? 8 : std::max(1, t / 8)) * ANGLE_11hh;
		// Under 16 the step is 11.25 degrees, too small to jump over the snap window, so the kart
		// stops at its facing and is held there until the timer ends.
		if (t < 16)
			SnapToFacing(player);
		mo->rollangle = 0;
	}
	else if (player->trickpanel >= 2)
	{
		SpinOutState(mo);
		player->drawangle += player->trickpanel <= 3 ? ANGLE_22h : 0u - ANGLE_22h;
		mo->rollangle = 0;
	}
	else
	{
		if (user_hooks.move_animation)
			user_hooks.move_animation(player);
		const binangle_t step = (mo->eflags & MFE_UNDERWATER) ? kUnderwaterDriftStep : kDriftStep;
		// A nonzero aizdriftturn replaces the drift offset; the two are not added.
		player->drawangle = player->aizdriftturn ? mo->angle + player->aizdriftturn
												 : mo->angle + static_cast<binangle_t>(player->drift) * step;
		mo->rollangle = 0;
	}
}

// The facing and the local views' angles after this tic's turn.
void ApplyTurn(player_t *player, binangle_t turn)
{
	// controlangle is the master and mo->angle its copy, so a facing written to mo->angle alone is
	// lost at the next turn.
	player->controlangle += turn;
	player->mo->angle = player->controlangle;
	// A player of this machine is left out, since its view angle is not to be overwritten by the
	// simulated one. Others being watched here get it, cut to the 16 bits a command carries.
	if (P_LocalIndex(player) < 0 && user_hooks.set_local_angle)
		P_ForEachViewOf(player,
			[player](int32_t view) { user_hooks.set_local_angle(view, player->controlangle & 0xFFFF0000u); });
}

void Aim(player_t *player)
{
	if (cv_allowmlook.value && player->spectator)
		player->aiming = static_cast<int32_t>(static_cast<uint32_t>(player->aiming) +
			(static_cast<uint32_t>(static_cast<uint16_t>(player->cmd.aiming)) << 16));
	else
		player->aiming = 0;
	const int32_t local = P_LocalIndex(player);
	if (local >= 0 && user_hooks.set_local_aiming)
		user_hooks.set_local_aiming(local, player->aiming);
}
} // namespace

// Changes what is seen and what will be commanded, not the facing itself; controlangle and
// mo->angle stay as they are.
void P_ForceLocalAngle(player_t *player, binangle_t angle)
{
	angle &= 0xFFFF0000u;
	if (user_hooks.set_local_angle)
		P_ForEachViewOf(player, [angle](int32_t view) { user_hooks.set_local_angle(view, angle); });
	const int32_t local = P_LocalIndex(player);
	if (local < 0)
		return;
	// Steer turns toward cmd.angle, so commands still holding the former angle would pull the
	// player back to it.
	D_ResetTiccmdAngle(static_cast<uint8_t>(local), angle);
	if (user_hooks.set_local_steering)
		user_hooks.set_local_steering(local, angle);
}

// Leaves mo->angle to the caller or to the next ApplyTurn, which copies controlangle into it.
// P_DoZoomTube sets both.
void P_SetPlayerAngle(player_t *player, binangle_t angle)
{
	P_ForceLocalAngle(player, angle);
	player->controlangle = angle;
}

// Runs in a fixed order: turn, measure the old speed, push, cap or drag, choose looks, then
// floors. Each stage reads what the former ones left in the momentum and facing.
void P_MovePlayer(player_t *player)
{
	mobj_t *mo = player->mo;
	if (player->nocontrol || player->respawn.state == 1)
		player->pflags |= PF_STASIS;
	if (player->spectator)
	{
		mo->eflags &= static_cast<uint16_t>(~MFE_VERTICALFLIP);
		return;
	}
	ApplyTurn(player, Steer(player));
	Aim(player);
	ticruned++;
	if (!(player->cmd.flags & TCF_ARRIVED))
		ticmiss++;

	const fixed16_t slopez = SlopePushZ(player);
	// Taken before the push, as CapGroundSpeed needs the speed the kart came in with, and before
	// TrackConveyor can clear the conveyor push.
	const fixed16_t oldspeed = GroundSpeed(player);
	const binangle_t direction = PushDirection(player);
	TrackConveyor(player);
	onground = P_IsObjectOnGround(mo);
	if (user_hooks.adjust_friction)
		user_hooks.adjust_friction(player, onground);
	if (onground)
	{
		fixed16_t push = user_hooks.ground_push ? user_hooks.ground_push(player) : 0;
		if (mo->movefactor != FRACUNIT)
			push = FixedMul(push, mo->movefactor);
		// The water adjustment bends the push and the drawn lean, not the facing. With KSHIELD_TOP
		// or without the hook the lean is left unchanged.
		binangle_t adjust = 0;
		if (player->curshield != KSHIELD_TOP && user_hooks.underwater_turn_adjust)
		{
			adjust = user_hooks.underwater_turn_adjust(player);
			LeanUnderwater(player, static_cast<int32_t>(adjust));
		}
		Push(mo, direction + adjust, push, slopez);
		CapGroundSpeed(player, oldspeed);
	}
	else
		AirDrag(player);
	if (player->cmd.turning == 0)
		player->justdi = 0;
	ChooseLooks(player);
	if (user_hooks.move_zuda)
		user_hooks.move_zuda(player, onground);
	if (user_hooks.zuda_trails && !P_MobjWasRemoved(player->mo))
		user_hooks.zuda_trails(player, onground);
	// The gap between floor and ceiling is too small for the body.
	if (mo->ceilingz - mo->floorz < mo->height && !(mo->flags & MF_NOCLIP))
	{
		P_DamageMobj(mo, nullptr, nullptr, 1, player->spectator ? DMG_SPECTATOR : DMG_CRUSHED);
		if (player->playerstate == PST_DEAD)
			return;
	}
	// Last, because the floor checks look one step ahead along the momentum and need its final
	// value for this tic.
	P_PlayerSpecialFloors(player);
}

binangle_t Quaketilt(const player_t *player)
{
	const mobj_t *mo = player->mo;
	const binangle_t momangle = R_PointToAngle2(0, 0, mo->momx, mo->momy);
	binangle_t diff = mo->angle - momangle;
	// Sliding straight backwards has no side to tilt to.
	if (diff == ANGLE_180)
		return 0;
	// Backward travel is mirrored to the front: facing 100 degrees with momentum at 0 counts as
	// 80, facing 260 as -80. The difference therefore stays within 90 degrees either way.
	if (diff > ANGLE_90 && diff < ANGLE_270)
		diff = (momangle + ANGLE_180) - mo->angle;
	const bool air = !P_IsObjectOnGround(mo) || P_IsObjectInGoop(mo);
	const bool slip = !air && user_hooks.sliptiding && user_hooks.sliptiding(player);
	const fixed16_t cap = FixedMul((air ? 40 : slip ? 20 : 60) * FRACUNIT, mo->scale);
	// Greatest tilt: 22.5 degrees in the air, 45 in a sliptide, about 5.6 otherwise. A 45-degree
	// difference gives half of it.
	const int32_t most = air ? ANGLE_22h : slip ? ANGLE_45 : 67108864;
	const fixed16_t tilt = FixedMul(FixedDiv(static_cast<int32_t>(diff), ANGLE_90), most);
	if (player->speed >= cap)
		return static_cast<binangle_t>(tilt);
	// Below the cap the tilt grows with speed, so 30 of 60 units shows half and a standing kart
	// shows none.
	return static_cast<binangle_t>(FixedMul(tilt, FixedDiv(player->speed, cap)));
}

namespace
{
// Within r of the point on each axis and in distance.
bool WithinBlast(const mobj_t *mo, const mobj_t *at, fixed16_t r)
{
	const int64_t dx = static_cast<int64_t>(mo->x) - at->x, dy = static_cast<int64_t>(mo->y) - at->y,
				  dz = static_cast<int64_t>(mo->z) - at->z;
	// Beyond rejecting far objects cheaply, this bounds each difference by r, so the three squares
	// fit in 64 bits when summed.
	if (std::llabs(dx) > r || std::llabs(dy) > r || std::llabs(dz) > r)
		return false;
	const auto d2 = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) + static_cast<uint64_t>(dz * dz);
	return d2 <= static_cast<uint64_t>(static_cast<int64_t>(r) * r);
}
} // namespace

void P_NukeEnemies(mobj_t *inflictor, mobj_t *source, fixed16_t radius)
{
	if (!inflictor || P_MobjWasRemoved(inflictor))
		return;
	const fixed16_t r = FixedMul(radius, mapobjectscale);
	if (r < 0)
		return;
	// The list is a ring whose head is no object, so the walk ends on coming back to it.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		auto *mo = reinterpret_cast<mobj_t *>(th);
		// MT_SPB is let through even when it is not shootable, so that a blast can reach it.
		if (P_MobjWasRemoved(mo) || (!(mo->flags & MF_SHOOTABLE) && mo->type != MT_SPB) ||
			!WithinBlast(mo, inflictor, r))
			continue;
		if (mo->type == MT_SPB && user_hooks.spb_nuked)
			user_hooks.spb_nuked();
		// Tested before the type, so a boss takes 1 point of damage and not the 1000 meant for
		// ordinary objects.
		if (mo->flags & MF_BOSS)
			P_DamageMobj(mo, inflictor, source, 1, DMG_CANTHURTSELF);
		else if (mo->type == MT_PLAYER)
			P_DamageMobj(mo, inflictor, source, 1, DMG_CANTHURTSELF | DMG_WOMBO);
		else
			P_DamageMobj(mo, inflictor, source, 1000, DMG_CANTHURTSELF);
	}
}

bool P_PlayerMoving(int32_t playernum)
{
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return false;
	const player_t *player = &players[playernum];
	const usergame_t game = P_UserGame();
	// Players who joined less than 175 tics ago, 5 seconds at 35 tics a second, count as not
	// moving.
	if (!game.inlevel || player->jointime < 175 || player->playerstate != PST_LIVE || player->spectator)
		return false;
	const mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo) || mo->health <= 0)
		return false;
	// Half a map unit a tic at the object's scale. One axis has to reach it alone: 0.4 on both x
	// and y is not moving. Being carried by a conveyor does not count, as rmomx and rmomy leave it
	// out.
	const uint32_t half = FixedAbsU(FixedMul(FRACUNIT / 2, mo->scale));
	return FixedAbsU(player->rmomx) >= half || FixedAbsU(player->rmomy) >= half || FixedAbsU(mo->momz) >= half;
}

namespace
{
// The 3D distance to the waypoint, at least one raw unit.
fixed16_t DistanceTo(const mobj_t *mo, const mobj_t *to)
{
	const fixed16_t flat = FixedHypot(FixedWrapSub(to->x, mo->x), FixedWrapSub(to->y, mo->y));
	// The minimum keeps HeadFor from dividing by zero when the object is exactly on the waypoint.
	return std::max(FixedHypot(flat, FixedWrapSub(to->z, mo->z)), 1);
}

// Sets the momentum to speed toward the waypoint, over distance.
void HeadFor(mobj_t *mo, const mobj_t *to, fixed16_t distance, fixed16_t speed)
{
	// Scales the offset to the speed: 30 across and 40 up is a distance of 50, and a speed of 10
	// gives 6 and 8.
	mo->momx = FixedMul(FixedDiv(FixedWrapSub(to->x, mo->x), distance), speed);
	mo->momy = FixedMul(FixedDiv(FixedWrapSub(to->y, mo->y), distance), speed);
	mo->momz = FixedMul(FixedDiv(FixedWrapSub(to->z, mo->z), distance), speed);
}

// Puts the object on the waypoint, its floor and ceiling from the sector there.
void PlaceOn(mobj_t *mo, const mobj_t *waypoint)
{
	// Unlinked before the coordinates change and linked again after, since the links depend on the
	// position and subsector is read right below.
	P_UnsetThingPosition(mo);
	mo->x = waypoint->x;
	mo->y = waypoint->y;
	mo->z = waypoint->z;
	P_SetThingPosition(mo);
	mo->floorz = mo->subsector->sector->floorheight;
	mo->ceilingz = mo->subsector->sector->ceilingheight;
}
} // namespace

// Needs mo->tracer set to the waypoint ahead. The sign of player->speed picks the direction along
// the tube, its size the pace.
void P_DoZoomTube(player_t *player)
{
	mobj_t *mo = player->mo;
	player->flashing = 1;
	const fixed16_t speed = static_cast<fixed16_t>(std::min<uint32_t>(FixedAbsU(player->speed), INT32_MAX));
	const fixed16_t distance = DistanceTo(mo, mo->tracer);
	HeadFor(mo, mo->tracer, distance, speed);
	// The waypoint would be passed this tic. The distance is at least 1, so a speed of 0 never
	// gets here.
	if (speed > distance)
	{
		PlaceOn(mo, mo->tracer);
		CONS_Debug(DBG_GAMELOGIC, "Looking for next waypoint...\n");
		mobj_t *next = player->speed > 0 ? P_GetNextTubeWaypoint(mo->tracer, false)
										 : P_GetPreviousTubeWaypoint(mo->tracer, false);
		if (!next)
		{
			// The momentum set by HeadFor is kept, so the player leaves the tube at full speed in
			// the direction of the last leg.
			P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
			player->carry = CR_NONE;
			CONS_Debug(DBG_GAMELOGIC, "Next waypoint not found, releasing from track...\n");
		}
		else
		{
			CONS_Debug(DBG_GAMELOGIC, "Found waypoint (sequence %d, number %d).\n", next->threshold, next->health);
			P_SetTarget2(&mo->tracer, next);
			// Spends the rest of the step on the next leg: speed 60 with 20 left to the waypoint
			// goes on with 40 toward the next one.
			HeadFor(mo, next, DistanceTo(mo, next), speed - distance);
		}
	}
	// The tracer is null after a release, and the facing then stays as it was.
	if (mo->tracer)
	{
		mo->angle = R_PointToAngle2(mo->x, mo->y, mo->tracer->x, mo->tracer->y);
		P_SetPlayerAngle(player, mo->angle);
	}
	SpinOutState(mo);
	player->drawangle -= ANGLE_22h;
}
