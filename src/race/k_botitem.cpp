/*
 * Decides what a bot does with its rings, its roulette or its held item, and keeps the counters
 * behind those decisions. K_BotItemUsage tests the bot's states in a fixed order and hands the
 * first that applies to a small routine, which reads the player and writes only the command. Many
 * routines ask for more or less wanting through the command's item step.
 * K_UpdateBotGameplayVarsItemUsage later adds that step to itemconfirm, which the next decisions
 * compare with their thresholds. K_BotPickItemPriority sets the delay and wanted priority that the
 * roulette wait then works down.
 */
#include "race/k_botitem.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/cvar_table.h"
#include "info/info.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "math/m_easing.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_user.h"
#include "race/k_bot.h"
#include "race/k_botsearch.h"
#include "race/k_waypoint.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{
// The two ends of throwdir. Routines that keep a direction of -1, 0 or 1 multiply it by kForward,
// so 0 stays a use with no direction.
constexpr int16_t kForward = 800;
constexpr int16_t kBackward = -800;
constexpr int32_t kSharpTurn = 400;
constexpr uint8_t kBubbleBlowTime = 17;
constexpr binangle_t kConeAhead = 16 * ANG1;
constexpr binangle_t kConeBehind = 164 * ANG1;

fixed16_t Clamp32(int64_t value)
{
	// Saturates instead of wrapping, so an oversized distance stays large: 3,000,000,000 becomes
	// 2,147,483,647, not a negative range.
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool Live(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo) && mo->health > 0;
}

// Another racer a bot may aim at: in the game, not spectating, its kart live
// and not flashing.
bool Target(const player_t *self, int32_t slot, bool needflashing)
{
	const player_t *other = &players[slot];
	if (!playeringame[slot] || other == self || other->spectator || !Live(other->mo))
		return false;
	// With needflashing set, a racer whose flashing timer runs is refused; without it the timer is
	// ignored.
	return !needflashing || other->flashing == 0;
}

// Distance with the height counted a quarter.
fixed16_t FlatDistance(const mobj_t *a, const mobj_t *b)
{
	return FixedHypot(R_PointToDist2(a->x, a->y, b->x, b->y), Clamp32((int64_t{b->z} - a->z) / 4));
}

bool Grounded(const player_t *player)
{
	return P_IsObjectOnGround(player->mo);
}

bool Doubles(const player_t *player)
{
	return (player->bot && player->botstate.rival) || cv_levelskull.value;
}

fixed16_t TopSpeed(const player_t *player)
{
	return K_GetZudaSpeed(player, false, true);
}

// One tic's item decision: the command it writes and the player it reads.
struct Decision
{
	const player_t *player;
	ticcmd_t *cmd;
	int32_t turn;

	int32_t Difficulty() const { return player->botstate.difficulty; }
	uint32_t Confirm() const { return player->botstate.itemconfirm; }
	// The step is stored as a byte and read back as signed, so Flame's -1 is held as 255 and still
	// counts down. The sum for one tic has to stay within 127 to count upward.
	void Step(int32_t n) const { cmd->botitemstep = static_cast<uint8_t>(cmd->botitemstep + n); }
	void DStep(int32_t k, const player_t *target) const
	{
		// Scales with difficulty, and doubles against a human when Doubles holds: k 2 at
		// difficulty 10 adds 20, or 40 when doubled.
		int32_t n = k * Difficulty();
		if (target && !target->bot && Doubles(player))
			n *= 2;
		Step(n);
	}
	void Use(int16_t dir) const
	{
		cmd->throwdir = dir;
		cmd->buttons |= BT_ATTACK;
	}
	void Tap() const
	{
		// Presses only if the last command had the button up, so a repeated wish gives separate
		// presses rather than one long hold.
		if (!(player->oldcmd.buttons & BT_ATTACK))
			cmd->buttons |= BT_ATTACK;
	}
	void LookBack() const { cmd->buttons |= BT_REARVIEW; }
	bool Sharp() const { return std::abs(turn) >= kSharpTurn; }
	bool ItemsOut() const { return player->itemflags & IF_ITEMOUT; }
	bool Ready() const { return player->itemflags & IF_HOLDREADY; }
	// Either the wanting counter has passed 350 or the item has been dragged for 35; the second
	// lets the bot throw however low the counter is.
	bool HoldOrDrag() const { return Confirm() > 350 || player->bananadrag >= 35; }

	fixed16_t NearRange() const
	{
		return FixedMul(Clamp32(int64_t{1280} * mapobjectscale), K_GetZudaGameSpeedScalar(gamespeed));
	}
	// The far range and the ahead multiplier, both growing past the top speed.
	fixed16_t FarRange(fixed16_t base, int32_t *multiplier, int32_t normal) const
	{
		fixed16_t range = FixedMul(Clamp32(int64_t{base} * mapobjectscale), K_GetZudaGameSpeedScalar(gamespeed));
		*multiplier = normal;
		const fixed16_t top = TopSpeed(player);
		// Going faster than the top speed stretches the range in proportion and raises the
		// multiplier by one. At 1.5 times the top speed, a range of 2560 becomes 3840 and a normal
		// multiplier of 2 becomes 3.
		if (player->speed > top)
		{
			range = FixedMul(range, FixedDiv(player->speed, top));
			*multiplier = normal + 1;
		}
		return range;
	}
	const player_t *Ahead(fixed16_t range) const { return K_PlayerInCone(player, range, false); }
	const player_t *Behind(fixed16_t range) const { return K_PlayerInCone(player, range, true); }
};

// The first racer within radius gets the use button pressed.
bool UseNearPlayer(const Decision &d, fixed16_t radius)
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Target(d.player, slot, true) && FlatDistance(d.player->mo, players[slot].mo) <= radius)
		{
			// The true result lets Lightning skip its waiting counter; BolzanExplosion has no use
			// for it.
			d.cmd->buttons |= BT_ATTACK;
			return true;
		}
	return false;
}

fixed16_t ShieldReach(const Decision &d)
{
	const fixed16_t scale = d.player->mo->scale;
	// A harder bot lets racers come closer before it fires: the reach shrinks from 384 kart-scaled
	// units at difficulty 0 to 192 at 13.
	return Easing_Linear(d.Difficulty() * FRACUNIT / 13, Clamp32(int64_t{384} * scale), Clamp32(int64_t{192} * scale));
}

void Sneaker(const Decision &d)
{
	const player_t *p = d.player;
	// Tics in the air neither press nor step, so the wait below counts time on the ground only.
	if (!Grounded(p))
		return;
	// Any one of these reasons spends the sneaker at once. Without one the counter climbs by 1 a
	// tic, so from 0 the bot holds on for 141 grounded tics.
	const bool now = (p->offroad && K_ApplyOffroad(p)) || K_GetWaypointIsShortcut(p->nextwaypoint) ||
		p->speed < TopSpeed(p) / 2 || p->speedboost > 8192 || d.Confirm() >= 141;
	if (!now)
		d.Step(1);
	else if (p->sneakertimer == 0)
		d.Tap();
}

void RocketSneaker(const Decision &d)
{
	if (!Grounded(d.player))
		return;
	// From 0 this leaves 36 grounded tics before the first boost; after that a new tap waits until
	// sneakertimer has run out.
	if (d.Confirm() < 36)
		d.Step(1);
	else if (d.player->sneakertimer == 0)
		d.Tap();
}

void GenericTrapShield(const Decision &d, bool mine)
{
	if (d.ItemsOut())
		return;
	d.Step(1);
	// A threat brings the item out early, but not during a sharp turn. The 176 limit applies in a
	// turn as well, so the bot can't sit on the item forever.
	if (!d.Sharp() &&
		(K_PlayerPredictThrow(d.player, false) || (mine && K_PlayerPredictThrow(d.player, true)) ||
			d.Behind(d.NearRange())))
		d.Use(0);
	else if (d.Confirm() >= 176)
		d.Use(0);
}

void Banana(const Decision &d)
{
	d.Step(1);
	// A racer behind speeds the counter up. At difficulty 8 the tic adds 1 + 8 = 9, so the 351
	// that HoldOrDrag needs takes 39 tics instead of 351.
	const player_t *behind = d.Behind(d.NearRange());
	if (behind)
		d.DStep(1, behind);
	int16_t dir = kBackward;
	// A sharp turn keeps the backward drop and skips the forward prediction; otherwise a predicted
	// hit ahead turns the throw around.
	if (d.Sharp())
		d.Step(d.Difficulty() / 2);
	else if (const player_t *hit = K_PlayerPredictThrow(d.player, false))
	{
		d.DStep(2, hit);
		dir = kForward;
	}
	// Looks back only if the throw still goes backward; a forward hit found above cancels it.
	if (dir == kBackward && behind)
		d.LookBack();
	if (d.HoldOrDrag())
		d.Use(dir);
}

void BolzanShield(const Decision &d)
{
	if (d.player->itemflags & IF_BOLZANOUT)
		return;
	d.Step(1);
	const mobj_t *mo = d.player->mo;
	// The area test passes from a value of 2: two real boxes without a fake, or one real box with
	// one fake. After 701 the item comes out without any reason.
	if (K_BlzboxStealth(mo->x, mo->y) > 1 || K_PlayerPredictThrow(d.player, false) || d.Behind(d.NearRange()) ||
		d.Confirm() >= 701)
		d.Use(0);
}

void Bolzan(const Decision &d)
{
	// The checks below run in rising priority: each may overwrite dir, while the steps of all that
	// hold add up. At difficulty 13 with every bonus doubled that is 1 + 12 + 26 + 52 = 91, which
	// still fits the signed step.
	d.Step(1);
	int32_t dir = 0;
	if (K_PlayerPredictThrow(d.player, false))
	{
		// Clearing the lowest bit gives exactly twice the halved value: difficulty 13 adds 6, or
		// 12 when doubled.
		d.Step(Doubles(d.player) ? d.Difficulty() & ~1 : d.Difficulty() / 2);
		dir = 1;
	}
	const player_t *behind = d.Behind(d.NearRange());
	if (behind)
	{
		d.DStep(1, behind);
		dir = -1;
	}
	const mobj_t *mo = d.player->mo;
	if (K_BlzboxStealth(mo->x, mo->y) > 1 || d.player->roulette.active)
	{
		d.Step(4 * d.Difficulty());
		dir = -1;
	}
	if (behind && dir == -1)
		d.LookBack();
	if (d.HoldOrDrag())
		d.Use(static_cast<int16_t>(dir * kForward));
}

void BolzanExplosion(const Decision &d)
{
	// The leader halves its throttle, which lets racers behind close in on the blast radius tested
	// next.
	if (d.player->position == 1)
		d.cmd->forwardmove = static_cast<int8_t>(d.cmd->forwardmove / 2);
	UseNearPlayer(d, Clamp32(int64_t{128} * d.player->mo->scale));
}

void Zederovo(const Decision &d)
{
	d.Step(1);
	int32_t m = 2;
	const fixed16_t far = d.FarRange(2560, &m, 2);
	int16_t dir = kBackward;
	// A target ahead wins, and the one behind is looked for only if there is none. At difficulty
	// 10 and normal speed a target ahead adds 1 + 20 a tic, so 876 is reached in 42 tics.
	if (const player_t *ahead = d.Ahead(far))
	{
		d.DStep(m, ahead);
		dir = kForward;
	}
	else if (const player_t *behind = d.Behind(far))
	{
		d.DStep(1, behind);
		d.LookBack();
	}
	if (d.Confirm() >= 876)
		d.Use(dir);
}

// The racer whose slot the last Ridu lock-on named, when no Ridu chases it yet.
const player_t *FreshRiduTarget(const player_t *player)
{
	const int32_t slot = player->lastjawztarget;
	// The slot is checked against the array bounds before Target indexes the player tables with
	// it.
	if (slot < 0 || slot >= MAXPLAYERS || !Target(player, slot, false))
		return nullptr;
	const mobj_t *mo = players[slot].mo;
	for (const mobj_t *tracked = trackercap; tracked; tracked = tracked->trackernext)
		if (tracked->type == MT_RIDU && tracked->target == mo)
			return nullptr;
	return &players[slot];
}

void Ridu(const Decision &d)
{
	d.Step(1);
	int32_t m = 2;
	const fixed16_t far = d.FarRange(2560, &m, 2);
	int32_t dir = 1;
	// The racer behind is looked for first and adds its step even if the lock-on below then turns
	// the throw forward, so both can hurry the same throw.
	const player_t *behind = d.Behind(far);
	if (behind)
	{
		d.DStep(1, behind);
		dir = -1;
	}
	if (const player_t *locked = FreshRiduTarget(d.player))
	{
		d.DStep(m, locked);
		dir = 1;
	}
	else if (behind)
	{
		d.LookBack();
		dir = -1;
	}
	if (d.Confirm() >= 876)
		d.Use(static_cast<int16_t>(dir * kForward));
}

void Mine(const Decision &d)
{
	d.Step(1);
	int32_t dir = 0;
	if (const player_t *behind = d.Behind(d.NearRange()))
	{
		d.DStep(1, behind);
		dir = -1;
	}
	if (d.Sharp())
	{
		d.Step(d.Difficulty() / 2);
		d.LookBack();
		dir = -1;
	}
	else
	{
		// Both throws are tried and the lobbed one last, so when both would hit, dir ends as 1.
		// Either hit also overrides the backward choice made for a racer behind.
		if (const player_t *hit = K_PlayerPredictThrow(d.player, false))
		{
			d.DStep(2, hit);
			dir = 0;
		}
		if (const player_t *high = K_PlayerPredictThrow(d.player, true))
		{
			d.DStep(2, high);
			dir = 1;
		}
	}
	if (d.HoldOrDrag())
		d.Use(static_cast<int16_t>(dir * kForward));
}

void Landmine(const Decision &d)
{
	d.Step(1);
	// Turning sharply or being followed only shortens the wait; the item is dropped backward in
	// every case.
	if (d.Sharp())
		d.Step(d.Difficulty() / 2);
	if (const player_t *behind = d.Behind(d.NearRange()))
	{
		d.DStep(1, behind);
		d.LookBack();
	}
	if (d.Confirm() >= 351)
		d.Use(kBackward);
}

void Ruvazed(const Decision &d)
{
	int32_t m = 2;
	const fixed16_t far = d.FarRange(2560, &m, 2);
	// Unlike the routines that wait for a counter, a target here fires in the same tic. Only with
	// nobody in either cone does the bot wait up to 351 and then throw backward.
	if (const player_t *ahead = d.Ahead(far))
	{
		d.DStep(m, ahead);
		d.Use(kForward);
	}
	else if (const player_t *behind = d.Behind(far))
	{
		d.DStep(1, behind);
		d.LookBack();
		d.Use(kBackward);
	}
	else
	{
		d.Step(1);
		if (d.Confirm() >= 351)
			d.Use(kBackward);
	}
}

void DropTarget(const Decision &d)
{
	d.Step(1);
	if (d.Sharp())
		d.Step(d.Difficulty() / 2);
	int32_t m = 2;
	// Uses the range that stretches with speed, but from the shorter base of 1280.
	const fixed16_t near = d.FarRange(1280, &m, 2);
	int16_t dir = kBackward;
	if (const player_t *ahead = d.Ahead(near))
	{
		d.DStep(m, ahead);
		dir = kForward;
	}
	else if (const player_t *behind = d.Behind(near))
	{
		d.DStep(1, behind);
		d.LookBack();
	}
	if (d.HoldOrDrag())
		d.Use(dir);
}

void GardenTop(const Decision &d)
{
	int32_t m = 1;
	const fixed16_t far = d.FarRange(2560, &m, 1);
	d.Step(1);
	int16_t dir = kBackward;
	if (const player_t *ahead = d.Ahead(far))
	{
		d.DStep(m, ahead);
		dir = kForward;
	}
	const player_t *p = d.player;
	// A drift already held goes on while the turn is at least 100 and the hold is below 46. A new
	// one starts only when the kart points more than 11.25 degrees away from its momentum.
	if (p->topdriftheld)
	{
		if (std::abs(d.turn) >= 100 && p->topdriftheld < 46)
			d.cmd->buttons |= BT_DRIFT;
	}
	else if (AngleDelta(p->mo->angle, K_MomentumAngleEx(p->mo, 6 * p->mo->scale)) > ANGLE_11hh)
		d.cmd->buttons |= BT_DRIFT;
	if (d.Confirm() >= 876)
		d.Use(dir);
}

void Lightning(const Decision &d)
{
	// The return keeps the counter from stepping in a tic that already pressed the button.
	if (UseNearPlayer(d, ShieldReach(d)))
		return;
	if (d.Confirm() >= 351)
		d.Use(0);
	else
		d.Step(1);
}

void Bubble(const Decision &d)
{
	const player_t *p = d.player;
	if (p->bubbleblowup)
	{
		// Once blowing, the button stays down until the blow-up counter reaches 17, or past it if
		// the wanting counter had already reached 351. The return below freezes that counter
		// meanwhile.
		if (d.Ready() && (p->bubbleblowup < kBubbleBlowTime || d.Confirm() >= 351))
			d.cmd->buttons |= BT_ATTACK;
		return;
	}
	d.Step(1);
	// The step above comes first, so the counter also grows through the cooldown.
	if (p->bubblecool || !d.Ready())
		return;
	const fixed16_t reach = ShieldReach(d);
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Target(p, slot, true) && FlatDistance(p->mo, players[slot].mo) <= reach)
		{
			d.cmd->buttons |= BT_ATTACK;
			return;
		}
}

void Flame(const Decision &d)
{
	const player_t *p = d.player;
	// Here the counter runs backward as a pause. K_UpdateBotGameplayVarsItemUsage fills it when
	// the meter reaches its length, and the button stays up until it is back at 0.
	if (d.Confirm())
		d.Step(-1);
	else if (d.Ready() && (p->flamelength == 0 || p->flamemeter < p->flamelength))
		d.cmd->buttons |= BT_ATTACK;
}

void Rings(const Decision &d)
{
	const player_t *p = d.player;
	// Reads the accelerate button from the command being built, so the throttle must have been
	// written before the item decision.
	if (leveltime < starttime || !(d.cmd->buttons & BT_ACCELERATE) || !Grounded(p))
		return;
	const fixed16_t top = TopSpeed(p);
	// Slow or strongly boosted bots spend down to a lower reserve. If the ring power is 3, they
	// press with more than 11 - 3 = 8 rings, others with more than 13.
	const int32_t threshold = (p->speed < FixedMul(top, FRACUNIT * 9 / 10) || p->speedboost >= 13108) ? 11 : 16;
	if (p->rings > threshold - K_GetZudaRingPower(p, false))
		d.cmd->buttons |= BT_ATTACK;
}

void InstaWhip(const Decision &d)
{
	const player_t *p = d.player;
	const int32_t difficulty = d.Difficulty();
	// Bots below difficulty 8 don't whip at all.
	if (leveltime < starttime || p->spindash || p->defenselockout || difficulty < 8)
		return;
	const fixed16_t r = FixedMul(mobjinfo[MT_INSTAWHIP].radius, p->mo->scale);
	bool within8 = false, within5 = false, inreach = false;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Target(p, slot, true))
			continue;
		const player_t *other = &players[slot];
		const int64_t dist = FlatDistance(p->mo, other->mo);
		// Two distances give some slack: charging starts within 5 whip radii but goes on until
		// everyone is beyond 8, so a racer at the edge doesn't start and stop it.
		within8 = within8 || dist <= 8 * int64_t{r};
		within5 = within5 || dist <= 5 * int64_t{r};
		// Weaker bots misjudge the reach: at difficulty 13 nothing is added to the two radii, at 8
		// about 0.58 of the whip radius is.
		const int64_t reach = int64_t{other->mo->radius} + r + (int64_t{r} * (13 - difficulty) / 13) * 3 / 2;
		if (dist <= reach)
		{
			d.Step(Doubles(p) && !other->bot ? 2 : 1);
			inreach = true;
		}
	}
	if (p->instawhipcharge)
	{
		if (within8)
			d.cmd->buttons |= BT_ATTACK;
		// Letting go of the button releases the whip, so this has to come after the press above.
		// Difficulty 13 needs a charge of 26 and no confirmation, difficulty 8 a charge of 31 and
		// a counter of 5.
		if (inreach && p->instawhipcharge >= (13 - difficulty) + 26 &&
			d.Confirm() >= static_cast<uint32_t>(13 - difficulty))
			d.cmd->buttons &= static_cast<uint16_t>(~BT_ATTACK);
	}
	else if (within5)
		d.cmd->buttons |= BT_ATTACK;
}

void HeldItem(const Decision &d)
{
	const player_t *p = d.player;
	// Throwable items pass through two stages: a first use brings them out, and once IF_ITEMOUT is
	// set the aiming routine takes over.
	switch (p->itemtype)
	{
	case KITEM_NONE: break;
	case KITEM_SNEAKER: Sneaker(d); break;
	case KITEM_BANANA: d.ItemsOut() ? Banana(d) : GenericTrapShield(d, false); break;
	case KITEM_BOLZAN: BolzanShield(d); break;
	// A bot in first place keeps this item out and doesn't throw it.
	case KITEM_ZEDEROVO:
		if (!d.ItemsOut())
			d.Use(0);
		else if (p->position != 1)
			Zederovo(d);
		break;
	case KITEM_RIDU:
		if (!d.ItemsOut())
			d.Use(0);
		else if (p->position != 1)
			Ridu(d);
		break;
	case KITEM_MINE: d.ItemsOut() ? Mine(d) : GenericTrapShield(d, true); break;
	case KITEM_LANDMINE:
	case KITEM_VEDEVAR: Landmine(d); break;
	case KITEM_RUVAZED: Ruvazed(d); break;
	case KITEM_LIGHTNINGSHIELD: Lightning(d); break;
	case KITEM_BUBBLESHIELD: Bubble(d); break;
	case KITEM_FLAMESHIELD: Flame(d); break;
	case KITEM_DROPTARGET: d.ItemsOut() ? DropTarget(d) : GenericTrapShield(d, false); break;
	case KITEM_GARDENTOP:
		if (p->curshield == KSHIELD_TOP)
			GardenTop(d);
		else
		{
			// Before the shield is on, the bot waits until the counter reaches 71; afterwards
			// GardenTop takes over the same counter.
			d.Step(1);
			if (d.Confirm() >= 71)
				d.Use(0);
		}
		break;
	default: d.Tap(); break;
	}
}
} // namespace

const player_t *K_PlayerInCone(const player_t *player, fixed16_t range, bool behind)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return nullptr;
	// The lowest matching slot wins, not the nearest racer, so the result doesn't depend on
	// distances within the range.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Target(player, slot, true))
			continue;
		mobj_t *other = players[slot].mo;
		// The sight check runs only for racers that passed the distance test.
		if (FlatDistance(mo, other) > range || !P_CheckSight(mo, other))
			continue;
		const binangle_t off = AngleDelta(R_PointToAngle2(mo->x, mo->y, other->x, other->y), mo->angle);
		if (behind ? off > kConeBehind : off < kConeAhead)
			return &players[slot];
	}
	return nullptr;
}

const player_t *K_PlayerPredictThrow(const player_t *player, bool high)
{
	const mobj_t *mo = player->mo;
	if (!Live(mo))
		return nullptr;
	// The upward speed is 30 kart-scaled units, or 40 for a high throw, plus the kart's own
	// vertical speed. Divided by gravity it gives the airtime, and the kart's speed plus the
	// projectile's over that time gives the travel.
	const fixed16_t lift = Clamp32(int64_t{30 + 10 * (high ? 1 : 0)} * mo->scale + mo->momz);
	const fixed16_t airtime = FixedDiv(lift, gravity);
	const fixed16_t projectile = FixedMul(Clamp32(int64_t{82} * mapobjectscale), K_GetZudaGameSpeedScalar(gamespeed));
	const fixed16_t travel = FixedMul(Clamp32(int64_t{player->speed} + projectile), airtime);
	const fixed16_t x = Clamp32(int64_t{mo->x} + P_ReturnThrustX(mo, mo->angle, travel));
	const fixed16_t y = Clamp32(int64_t{mo->y} + P_ReturnThrustY(mo, mo->angle, travel));
	const fixed16_t reach = Clamp32(2 * int64_t{mo->radius});
	// Only the flat distance to the predicted point counts; a racer's height is ignored.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Target(player, slot, true) && R_PointToDist2(x, y, players[slot].mo->x, players[slot].mo->y) <= reach)
			return &players[slot];
	return nullptr;
}

void K_BotItemUsage(const player_t *player, ticcmd_t *cmd, int16_t turn)
{
	if (!Live(player->mo))
		return;
	const Decision d{player, cmd, turn};
	if (player->icefrozen)
	{
		// A frozen bot presses drift one tic in seven, and nothing else about items is decided.
		if (leveltime % 7 == 0 && player->sneakertimer == 0 && Grounded(player))
			cmd->buttons |= BT_DRIFT;
		return;
	}
	// Comes before the delay test, so rings and the whip stay usable while an item delay is
	// running.
	if (player->itemflags & IF_USERINGS)
	{
		if (player->rings > 0)
			Rings(d);
		else
			InstaWhip(d);
		return;
	}
	if (player->botstate.itemdelay)
		return;
	if (player->roulette.active)
	{
		// A weaker bot reacts later: at difficulty 5 the counter must pass 16, at 13 it only has
		// to pass 0. RouletteWait starts it at 1 when the wanted item shows.
		if (player->botstate.itemconfirm > static_cast<uint32_t>(std::max(0, 26 - 2 * d.Difficulty())))
			cmd->buttons |= BT_ATTACK;
		return;
	}
	if (player->stealingtimer)
		return;
	// The order matters, since several of these states can hold at once; FlameDashPending repeats
	// it and must change with it.
	if (player->bolzanexplode)
		BolzanExplosion(d);
	else if (player->itemflags & IF_BOLZANOUT)
		Bolzan(d);
	else if (player->rocketsneakertimer)
		RocketSneaker(d);
	else
		HeldItem(d);
}

void K_BotPickItemPriority(player_t *player)
{
	botstate_t &bot = player->botstate;
	const int32_t difficulty = std::clamp<int32_t>(bot.difficulty, 0, MAXBOTDIFFICULTY);
	// Difficulty 1 waits 70 tics, 7 waits 35 and 13 none.
	bot.itemdelay = 70 * (13 - difficulty) / 12;
	bot.itemconfirm = 0;
	bot.itempriority = 1;
	bot.itemtimeout = 0;
	const roulettedata_t &roulette = player->roulette;
	const uint64_t length = std::min<uint64_t>(roulette.reellength, ITEM_LIST_SIZE);
	for (uint64_t i = 0; i < length; i++)
	{
		// Priorities below 4 don't raise the wish, and 4 counts only for a bot without rings. An
		// empty reel therefore leaves the wish at 1.
		const int32_t p = K_GetBotItemPriority(roulette.reel[i]);
		if (p < 4 || (p == 4 && player->rings))
			continue;
		bot.itempriority = static_cast<uint8_t>(std::max<int32_t>(bot.itempriority, std::min(p, 255)));
	}
	// A strong item on the reel settles the wish; nearby racers matter only without one.
	if (bot.itempriority > 3 || !Live(player->mo))
		return;
	const mobj_t *mo = player->mo;
	const fixed16_t near = FixedMul(Clamp32(int64_t{1280} * mapobjectscale), K_GetZudaGameSpeedScalar(gamespeed));
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Target(player, slot, false))
			continue;
		const mobj_t *other = players[slot].mo;
		// Unlike FlatDistance, this counts the height in full, and flashing racers count too.
		const fixed16_t dist = FixedHypot(R_PointToDist2(mo->x, mo->y, other->x, other->y),
			Clamp32(int64_t{other->z} - mo->z));
		if (dist <= near)
		{
			bot.itempriority = player->position == 1 ? 2 : 3;
			return;
		}
	}
}

void K_SetBotItemConfirm(player_t *player, int32_t count)
{
	if (player)
		player->botstate.itemconfirm = static_cast<uint32_t>(std::max(0, count));
}

namespace
{
bool FlameDashPending(const player_t *player)
{
	// True in the tic after which Flame would stop pressing: the meter has reached its length and
	// no state ahead of the held item applies.
	const botstate_t &bot = player->botstate;
	return !player->stealingtimer && !player->bolzanexplode && !(player->itemflags & IF_BOLZANOUT) &&
		!player->rocketsneakertimer && player->itemtype == KITEM_FLAMESHIELD && bot.itemconfirm == 0 &&
		(player->itemflags & IF_HOLDREADY) && player->flamelength && player->flamemeter >= player->flamelength;
}

void RouletteWait(player_t *player)
{
	botstate_t &bot = player->botstate;
	const roulettedata_t &roulette = player->roulette;
	// Nothing is left to hold out for. The value is one above the threshold in K_BotItemUsage, 17
	// against 16 at difficulty 5, so the next decision stops the reel.
	if (bot.itempriority == 0)
	{
		bot.itemconfirm = static_cast<uint32_t>(std::max(0, 27 - 2 * bot.difficulty));
		return;
	}
	// Once started, the reaction count runs on whatever the reel shows next. The limit keeps it
	// from wrapping to 0, which would start the wait again.
	if (bot.itemconfirm)
	{
		if (bot.itemconfirm < std::numeric_limits<uint32_t>::max())
			bot.itemconfirm++;
		return;
	}
	const bool shown = roulette.index < std::min<uint64_t>(roulette.reellength, ITEM_LIST_SIZE) &&
		K_GetBotItemPriority(roulette.reel[roulette.index]) == bot.itempriority;
	if (shown)
	{
		bot.itemconfirm = 1;
		return;
	}
	bot.itemtimeout++;
	// Lowers the wish a level at a time until something matches. With speed 3 and a reel of 10,
	// the 31st miss lowers it. The zero case returned above, so the decrement can't wrap.
	if (uint64_t{bot.itemtimeout} > uint64_t{roulette.speed} * roulette.reellength)
	{
		bot.itempriority--;
		bot.itemtimeout = 0;
	}
}
} // namespace

void K_UpdateBotGameplayVarsItemUsage(player_t *player)
{
	botstate_t &bot = player->botstate;
	const bool rings = player->itemflags & IF_USERINGS;
	// Without a whip charge, the ring state leaves the item delay and counter untouched.
	if (rings && player->instawhipcharge == 0)
		return;
	// The delay discards the step and holds the counter at 0, so waiting starts afresh when it
	// ends.
	if (bot.itemdelay)
	{
		bot.itemdelay--;
		bot.itemconfirm = 0;
		return;
	}
	// The signed cast restores negative steps, and the 64-bit sum is clamped so that a step down
	// from 0 stays at 0.
	const int32_t step = static_cast<int8_t>(player->cmd.botitemstep);
	const int64_t moved = int64_t{bot.itemconfirm} + step;
	bot.itemconfirm = static_cast<uint32_t>(std::clamp<int64_t>(moved, 0, std::numeric_limits<uint32_t>::max()));
	if (rings)
		return;
	// The refill comes after the step, so it isn't counted down in the same tic. A flame length of
	// 40 gives 30 + 17 = 47 tics without the button.
	if (player->roulette.active)
		RouletteWait(player);
	else if (FlameDashPending(player))
		bot.itemconfirm = 3u * player->flamelength / 4 + 17;
}
