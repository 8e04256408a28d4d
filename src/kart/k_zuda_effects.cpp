// What a zuda shows without changing the race: its driving animation, the
// engine's hum, speed lines, after-images, dust and sparks, the bursts of
// released boosts and the e-brake's bubble. Effect objects are ordinary map
// objects and draw from the synchronised effect stream, so every machine
// spawns the same ones.
#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "resources/r_skins.h"
#include "world/p_specials.h"

// Turns a zuda's state into animation, sound and short-lived objects. The spawning functions read
// the player and its map object, take type and state numbers from this hook table, spawn an
// object, give it scale and momentum, and usually finish with Dress and Owned. Some results last
// between tics: the animation keeps glancedir, lastspeed and PF_GAINAX, the hum keeps its level in
// karthud, and the e-brake keeps ebraketics and a bubble in mo->hprev. Random offsets come from
// one shared stream, so the order and number of draws must be the same on every machine.
zudaeffecthooks_t zuda_effect_hooks;

namespace
{

// The random class of visual effects.
constexpr randclass_t kEffectRandom = 3;
// Frame and render bits of the effects (the renderer's values).
constexpr uint32_t kFrameSubtract = 0x2000, kFrameTrans90 = 0x90000;
constexpr uint32_t kRenderHorizontalFlip = 0x1;
// The low byte of a frame is its number and the bits above hold its look, so code that swaps
// frames clears only this mask.
constexpr uint32_t kFrameMask = 0xFF, kFrameFullBright = 0x100000;
// The driving states, from the first standing one: seven standing, seven
// slow, seven fast, six drifting.
constexpr int32_t kSlowSet = 7, kFastSet = 14, kDriftLeft = 21, kDriftRight = 24, kFastLookLeft = 19,
				  kFastLookRight = 20;

int32_t Type(zudaeffectobj_t kind)
{
	return zuda_effect_hooks.types[kind];
}

int32_t State(zudaeffectstate_t kind)
{
	return zuda_effect_hooks.states[kind];
}

// Relies on the driving states being numbered without gaps from ZFXS_ZUDA_STILL, in the order of
// the offsets above.
int32_t ZudaState(int32_t offset)
{
	return State(ZFXS_ZUDA_STILL) + offset;
}

fixed16_t Scaled(int32_t units, fixed16_t scale)
{
	return K_ScaledUnits(units, scale);
}

// Works in 64 bits and wraps on the cast, so negative degrees and those past 180 are both allowed.
binangle_t Degrees(int32_t degrees)
{
	return static_cast<binangle_t>(static_cast<int64_t>(degrees) * ANGLE_45 / 45);
}

// Takes 64 bits so that tics, angles and sums can be passed without narrowing.
int32_t Sign(int64_t value)
{
	return (value > 0) - (value < 0);
}

bool Live(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo);
}

// Copies the zuda's flips and per-view hiding, and marks the effect as one
// the reduced-effects option hides.
void Dress(mobj_t *fx, const mobj_t *mo, bool reducevfx = true)
{
	K_GenericExtraFlagsNoZAdjust(fx, mo);
	if (reducevfx)
		fx->renderflags |= RF_REDUCEVFX;
}

void Owned(mobj_t *fx, mobj_t *mo)
{
	P_SetTarget2(&fx->owner, mo);
}

// The horizontal distance is found first and then combined with the height difference.
fixed16_t Distance3D(const mobj_t *a, const mobj_t *b)
{
	return FixedHypot(FixedHypot(b->x - a->x, b->y - a->y), b->z - a->z);
}

// ------------------------------------------------------------------ animation

// +1 for a rival seen to the left, -1 to the right, 0 when it is outside the
// glance's arc (10 degrees to the limit either side of the facing).
int32_t SideOf(const mobj_t *mo, const mobj_t *other, binangle_t limit)
{
	// Without the angle hook nobody counts as being on a side, so the driver looks ahead.
	if (!zuda_hooks.point_to_angle)
		return 0;
	const binangle_t to = zuda_hooks.point_to_angle(other->x - mo->x, other->y - mo->y);
	// The unsigned difference wraps and the signed cast reads it as the shorter turn: 350 degrees
	// becomes 10 to the right, a negative value.
	const int32_t off = static_cast<int32_t>(to - mo->angle);
	// Widened before abs, because the value for a rival exactly behind has no positive counterpart
	// in 32 bits.
	const int64_t size = std::abs(static_cast<int64_t>(off));
	if (size < static_cast<int64_t>(Degrees(10)) || size > static_cast<int64_t>(limit))
		return 0;
	return off > 0 ? 1 : -1;
}

bool CanGlanceAt(const player_t *player, const mobj_t *other)
{
	const mobj_t *mo = player->mo;
	if (other == mo || P_MobjWasRemoved(other))
		return false;
	if (other->type == Type(ZFX_ANCIENTSHRINE))
		return true;
	// The object must be the player's current body, so one left over from an earlier life is
	// ignored, as are spectators and players with a running vedevartimer.
	return other->player && other->player->mo == other && !other->player->spectator && !other->player->vedevartimer;
}

// The sum of the rivals' sides; with look-back, the follower horns taunt
// each rival looked at.
int32_t GlanceSum(player_t *player, bool lookback)
{
	mobj_t *mo = player->mo;
	int32_t sum = 0;
	if (K_InPodium())
	{
		// On the podium only the second and third places look around, and only once they stand
		// still.
		if (player->speed != 0 || player->position < 2 || player->position > 3)
			return 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			const player_t *other = &players[i];
			// They look at those placed better, within a wide arc of 170 degrees and with no test
			// of distance or sight.
			if (playeringame[i] && other != player && Live(other->mo) && other->position < player->position)
				sum += SideOf(mo, other->mo, Degrees(170));
		}
		return sum;
	}
	// The reach follows the map's scale and the game speed, so faster games let drivers notice
	// rivals from further off.
	const fixed16_t reach = FixedMul(Scaled(1280, mapobjectscale), K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed()));
	for (mobj_t *other = trackercap; other; other = other->trackernext)
	{
		if (!CanGlanceAt(player, other) || Distance3D(mo, other) > reach)
			continue;
		const int32_t side = SideOf(mo, other, ANGLE_90);
		// The sight check comes last, after the cheaper tests of kind, distance and arc have
		// thrown out most candidates.
		if (side == 0 || !P_CheckSight(mo, other))
			continue;
		// Each rival weighs the same: two on the left and one on the right sum to 1, so the driver
		// looks left, while one on each side cancel out.
		sum += side;
		if (lookback && other->player)
			K_FollowerHornTaunt(player, other->player);
	}
	return sum;
}

// The look-back sticker, once per look.
void LookBack(player_t *player, int32_t sum)
{
	// The horn sounds before its timer starts (a running timer holds the horn back).
	K_FollowerHornTaunt(player, player);
	// The larger value is kept, so a longer timer already running is not cut short.
	player->karthud[khud_taunthorns] = std::max(player->karthud[khud_taunthorns], 70);
	// The flag marks a look in progress. K_ZudaMoveAnimation clears it when the button is let go,
	// which allows the next sticker.
	if (player->pflags & PF_GAINAX)
		return;
	// Set first: the sticker follows its zuda only while the look lasts.
	player->pflags |= PF_GAINAX;
	mobj_t *sticker = P_SpawnMobjFromMobj(player->mo, 0, 0, 0, Type(ZFX_GAINAX));
	if (sticker)
	{
		P_SetTarget2(&sticker->target, player->mo);
		// The sticker is tiny when the rivals' sides sum to zero, which includes nobody in view;
		// otherwise holding an item makes it huge.
		const int32_t state = sum == 0 ? State(ZFXS_GAINAX_TINY)
			: player->itemamount > 0   ? State(ZFXS_GAINAX_HUGE)
									   : State(ZFXS_GAINAX_MID1);
		P_SetMobjState(sticker, state);
	}
}

// Where the driver wants to look: -2 to 2.
int32_t GlanceTarget(player_t *player, int32_t turn, int32_t drift)
{
	const bool lookback = (player->cmd.buttons & BT_REARVIEW) != 0;
	// Steering and drifting have poses of their own, so they end the glance before rivals are
	// searched or a sticker is spawned.
	if (drift != 0 || turn != 0)
		return 0;
	const int32_t sum = GlanceSum(player, lookback);
	const int32_t target = Sign(sum);
	if (lookback)
	{
		LookBack(player, sum);
		// Looking back needs a side even when the sum is zero: the current one is kept, and a
		// driver facing ahead turns left.
		const int32_t side = target != 0 ? target : player->glancedir < 0 ? -1 : 1;
		return 2 * side;
	}
	if (K_GetForwardMove(player) < 0)
	{
		// Reversing also turns the head fully, but with no rival and no glance under way it stays
		// ahead, since Sign(0) is 0.
		const int32_t lean = target != 0 ? target : Sign(player->glancedir);
		return 2 * lean;
	}
	return target;
}

// The plain state, _L, _R, _GLANCE_L, _GLANCE_R, _LOOK_L, _LOOK_R of a set.
int32_t WithinSet(int32_t turn, int32_t glance)
{
	// Steering wins over the glance. The offsets match the order of a set: in the fast set, glance
	// 2 gives 14 + 5 = 19, which is kFastLookLeft, and -2 gives 20.
	if (turn > 0)
		return 1;
	if (turn < 0)
		return 2;
	switch (glance)
	{
	case 1: return 3;
	case -1: return 4;
	case 2: return 5;
	case -2: return 6;
	default: return 0;
	}
}

// Each side has three states: plain, steering outward and steering inward. Drifting left while
// steering left gives 21 + 2 = 23, and steering right gives 22. In the air the plain one is used.
int32_t DriftState(int32_t drift, int32_t turn, bool onground)
{
	const int32_t base = ZudaState(drift > 0 ? kDriftLeft : kDriftRight);
	if (!onground || turn == 0)
		return base;
	const bool inward = (turn > 0) == (drift > 0);
	return base + (inward ? 2 : 1);
}

int32_t MoveState(const player_t *player, int32_t drift, int32_t turn, bool onground, bool driving)
{
	if (drift != 0)
		return DriftState(drift, turn, onground);
	// The fast set is the default, so it also serves a zuda in the air whatever its speed.
	int32_t set = kFastSet;
	if (onground)
	{
		const fixed16_t top = K_GetZudaSpeed(player, false, false);
		// Slow means under 85 percent of the unboosted top speed, or having lost more than an
		// eighth of the scale since the last tic. The second test shows braking at once, even near
		// top speed.
		const bool slow = player->speed < FixedMul(top, 17 * FRACUNIT / 20) ||
			static_cast<int64_t>(player->lastspeed) - player->speed > player->mo->scale / 8;
		if (slow)
			set = driving ? kSlowSet : 0;
	}
	return ZudaState(set + WithinSet(turn, player->glancedir));
}

void ShowState(player_t *player, int32_t state, bool onground, bool accelerating)
{
	mobj_t *mo = player->mo;
	// A state already showing is not set again, as that would restart its animation on every call.
	// Without the hook it is set each time.
	if (!zuda_effect_hooks.in_state || !zuda_effect_hooks.in_state(mo, state))
		P_SetPlayerMobjState(mo, state);
	// In the air without the throttle the first frame is held.
	if (!onground && !accelerating && !P_MobjWasRemoved(mo) && zuda_effect_hooks.state_tics)
	{
		// Clearing the frame number and refilling the tics on each call keeps the state from ever
		// advancing.
		mo->frame &= ~kFrameMask;
		mo->tics = zuda_effect_hooks.state_tics(state);
	}
}

// ------------------------------------------------------------------ engine

int32_t EngineTarget(const player_t *player)
{
	const uint16_t buttons = K_GetZudaButtons(player);
	// While dropping in after a respawn, the hum answers to the throttle alone, full or silent,
	// because speed says nothing there.
	if (player->respawn.state == RESPAWNST_DROP)
		return (buttons & BT_ACCELERATE) ? 12 : 0;
	// Under the e-brake the drift button revs the engine at a standstill.
	if (K_PlayerEBrake(player))
		return (buttons & BT_DRIFT) ? 12 : 0;
	const int32_t units = mapobjectscale > 0 ? player->speed / mapobjectscale : 0;
	// Throttle and speed count half each. A forward move of 50 at 30 map units gives (12 + 6) / 2
	// = 9. Reversing can push the sum below zero, hence the lower bound.
	return std::clamp(((6 * K_GetForwardMove(player)) / 25 + units / 5) / 2, 0, 12);
}

// 255 shared among the karts heard nearby.
int32_t EngineVolume(const player_t *player)
{
	int64_t crowd = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *other = &players[i];
		// Karts with a view on this machine are left out of the crowd, so only the others make the
		// hum quieter.
		if (!playeringame[i] || other == player || other->spectator || !Live(other->mo) || P_IsDisplayPlayer(other))
			continue;
		// At least 1, because the distance is divided by it.
		const int64_t scale = std::max<int64_t>(mapobjectscale, 1);
		const int64_t d = Distance3D(player->mo, other->mo) / scale / 2;
		if (d > 1536)
			continue;
		const int32_t c = d < 160 ? 255 : static_cast<uint8_t>(-((d - 160) * 15 / 86));
		crowd += 48 * c;
	}
	// With nobody near, the divisor is 1.0 and the volume 255. One kart closer than 160 adds 48 *
	// 255 = 12240, and 255 * 65536 / 77776 gives 214.
	const fixed16_t divisor = K_Saturate(FRACUNIT + crowd);
	return FixedDiv(255 * FRACUNIT, divisor) >> FRACBITS;
}

// ------------------------------------------------------------------ per-tic effects

bool AnyBoostRunning(const player_t *player)
{
	return player->sneakertimer || player->ringboost || player->driftboost || player->strongdriftboost ||
		player->startboost || player->dropdashboost || player->spindashboost || player->bolzanexplode ||
		player->trickboost || player->gateboost || player->wavedashboost;
}

void DashPadImage(player_t *player)
{
	mobj_t *ghost = P_SpawnGhostMobj(player->mo);
	// One more than the cooldown, so it cannot be zero in the divisions below. With a cooldown of
	// 3 the ghost lives 4 tics at a quarter of the momentum, covering about one tic's travel in
	// all.
	const int32_t fuse = player->dashpadcooldown + 1;
	if (ghost)
	{
		ghost->fuse = fuse;
		ghost->momx = player->mo->momx / fuse;
		ghost->momy = player->mo->momy / fuse;
		ghost->momz = player->mo->momz / fuse;
	}
	// The cooldown runs down here, even when no ghost could be spawned, so each extra call would
	// shorten it.
	player->dashpadcooldown--;
}

void BoostImage(player_t *player)
{
	mobj_t *ghost = P_SpawnGhostMobj(player->mo);
	if (!ghost)
		return;
	// More boosts leave longer trails. The caller needs at least one boost, so the modulo below
	// never divides by zero.
	const int32_t fuse = player->numboosts + 1;
	ghost->fuse = fuse;
	ghost->extravalue1 = fuse;
	ghost->extravalue2 = static_cast<int32_t>(leveltime % static_cast<uint32_t>(fuse));
	ghost->colorized = true;
	// Ghosts made on odd tics are hidden, which breaks the trail into separate images.
	if (leveltime & 1)
		ghost->renderflags |= RF_DONTDRAW;
}

void GrowShrinkParticle(player_t *player)
{
	const int32_t left = std::abs(static_cast<int32_t>(player->growshrinktimer));
	// The particles stop for the last 70 tics, which tells the player that the effect is about to
	// end.
	if (left < 70)
		return;
	// Gives 2 from 70 to 140 tics left and 1 above that. Past 280 the division would reach 0 at
	// 281, and the modulo below would divide by it, so those values are handled apart.
	const int32_t every = left > 280 ? 1 : (420 - left) / 140;
	if (leveltime % static_cast<uint32_t>(every) != 0)
		return;
	mobj_t *mo = player->mo;
	const bool grow = player->growshrinktimer > 0;
	const fixed16_t dx = Scaled(P_RandomRange(kEffectRandom, -32, 32), mo->scale);
	const fixed16_t dy = Scaled(P_RandomRange(kEffectRandom, -32, 32), mo->scale);
	// Growing sends particles up from the feet; shrinking starts them 48 units up and sends them
	// down, at half the size.
	mobj_t *bit = P_SpawnMobjFromMobjUnscaled(mo, dx, dy, grow ? 0 : Scaled(48, mo->scale), Type(ZFX_GROW_PARTICLE));
	if (!bit)
		return;
	P_SetScale(bit, grow ? 3 * mapobjectscale / 2 : 3 * mapobjectscale / 4);
	bit->destscale = bit->scale;
	bit->momz = P_MobjFlip(mo) * (grow ? mo->scale : -mo->scale);
	Dress(bit, mo);
}

void RingDebtIndicators(player_t *player)
{
	const bool spheres = (gametyperules & GTR_SPHERES) != 0;
	mobj_t *mo = player->mo;
	// Modes with spheres keep the count in the object's health, where 1 means none left; others
	// use the ring count.
	if (spheres ? mo->health >= 2 : player->rings > 0)
		return;
	const uint32_t mine = K_GetPlayerDontDrawFlag(player);
	const fixed16_t up = mo->height + Scaled(24, mo->scale);
	// Two signs are spawned, each with its own set of hidden views: the first is seen by everyone
	// but this player, the second by this player alone.
	for (const uint32_t hidden : {mine, ZUDA_DONTDRAW & ~mine})
	{
		mobj_t *sign = P_SpawnMobjFromMobjUnscaled(mo, 0, 0, P_MobjFlip(mo) * up, Type(ZFX_THOK));
		if (!sign)
			continue;
		P_SetMobjState(sign, State(ZFXS_RINGDEBT));
		if (P_MobjWasRemoved(sign))
			continue;
		// Two tics are enough to bridge to the next call, so the sign vanishes soon after the debt
		// ends.
		sign->fuse = 2;
		Dress(sign, mo, false);
		// Dress copies the zuda's hiding, so the sign's own views have to be set after it.
		sign->renderflags = (sign->renderflags & ~ZUDA_DONTDRAW) | hidden;
		// Only the player's own copy is made see-through, so that it does not cover the view
		// unless the warning is at 2 or more.
		if (hidden != mine && (player->ringvisualwarning < 2 || spheres))
			sign->renderflags = (sign->renderflags & ~RF_TRANSMASK) | RF_TRANS40;
	}
}

void SpringStar(player_t *player)
{
	mobj_t *mo = player->mo;
	if (leveltime % 2 == 0)
	{
		const fixed16_t dx = Scaled(P_RandomRange(kEffectRandom, -40, 40), mo->scale);
		const fixed16_t dy = Scaled(P_RandomRange(kEffectRandom, -40, 40), mo->scale);
		const fixed16_t dz = Scaled(P_RandomRange(kEffectRandom, 0, 40), mo->scale);
		if (mobj_t *star = P_SpawnMobjFromMobjUnscaled(mo, dx, dy, dz, K_TrailType(ZTRAIL_SIGNSPARKLE)))
		{
			star->color = player->springcolor;
			star->colorized = true;
			star->momx = mo->momx / 2;
			star->momy = mo->momy / 2;
			star->momz = mo->momz / 2;
			star->fuse = 12;
			Dress(star, mo);
		}
	}
	// Counts down on every call while stars appear on even tics only, so a count of 10 shows about
	// five.
	player->springstars--;
}

// ------------------------------------------------------------------ e-brake

mobj_t *HoldBubble(player_t *player)
{
	mobj_t *mo = player->mo;
	// The first tic of an e-brake builds the bubble; later tics only move the one stored in hprev.
	if (player->ebraketics == 0)
	{
		// A bubble can outlast the previous e-brake, so it is removed before its pointer is
		// overwritten.
		if (Live(mo->hprev))
			P_RemoveMobj(mo->hprev);
		mobj_t *bubble = P_SpawnMobjFromMobj(mo, 0, 0, 0, Type(ZFX_HOLDBUBBLE));
		P_SetTarget2(&mo->hprev, bubble);
		if (bubble)
		{
			bubble->renderflags |= ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(player);
			if (encoremode)
				bubble->renderflags |= kRenderHorizontalFlip;
		}
	}
	mobj_t *bubble = mo->hprev;
	if (!Live(bubble))
		return nullptr;
	P_MoveOrigin(bubble, mo->x, mo->y, mo->z);
	bubble->angle = mo->angle;
	// Renewed on each call, so the bubble stays while the brake is held and dies by itself within
	// 17 tics if it is let go and left alive.
	bubble->fuse = 17;
	K_GenericExtraFlagsNoZAdjust(bubble, mo);
	bubble->sprzoff = mo->sprzoff;
	Owned(bubble, mo);
	bubble->renderflags |= RF_REDUCEVFX;
	// Clears what ChargeLook may have set last tic, since that function only turns the blinking
	// and shaking on.
	bubble->colorized = false;
	bubble->spritexoffset = bubble->spriteyoffset = 0;
	return bubble;
}

void SoftLandingRing(player_t *player)
{
	mobj_t *mo = player->mo;
	const bool flip = (mo->eflags & MFE_VERTICALFLIP) != 0;
	// Placed on the surface the zuda would land on, which is the ceiling when its gravity is
	// flipped.
	mobj_t *ring = P_SpawnMobj(mo->x, mo->y, flip ? mo->ceilingz : mo->floorz, Type(ZFX_SOFTLANDING));
	if (!ring)
		return;
	P_SetScale(ring, mo->scale);
	ring->destscale = mo->scale;
	P_SetTarget2(&ring->target, mo);
	Owned(ring, mo);
	ring->renderflags |= RF_REDUCEVFX;
}

void DownLine(player_t *player)
{
	mobj_t *mo = player->mo;
	const fixed16_t dx = Scaled(P_RandomRange(kEffectRandom, -48, 48), mo->scale);
	const fixed16_t dy = Scaled(P_RandomRange(kEffectRandom, -48, 48), mo->scale);
	mobj_t *line = P_SpawnMobj(mo->x + dx, mo->y + dy, mo->z, Type(ZFX_DOWNLINE));
	if (line)
	{
		line->colorized = true;
		line->color = 1;
		P_SetScale(line, mo->scale);
		line->destscale = mo->scale;
		Dress(line, mo);
		Owned(line, mo);
	}
	// Presses the sprite wider and flatter while waiting for a charge; EndEbrake puts it back to
	// normal.
	mo->spritexscale = 115 * FRACUNIT / 100;
	mo->spriteyscale = 85 * FRACUNIT / 100;
}

void ChargeLook(player_t *player, mobj_t *bubble)
{
	mobj_t *mo = player->mo;
	// At least 1, because the charge is divided by it for both the frame and the shake.
	const int32_t t = std::max(1, K_GetSpindashChargeTime(player));
	const int32_t charge = player->spindash;
	const int32_t excess = charge - t;
	if (bubble)
	{
		// The frame tells how full the charge is. With t = 60, a charge of 20 gives 1 + 60 / 60 =
		// 2, and 59 gives 3. Reaching t gives 4, and 35 tics more gives 5, the frame EndEbrake
		// looks for.
		const uint32_t frame = excess >= 35 ? 5 : excess >= 0 ? 4 : static_cast<uint32_t>(1 + 3 * charge / t);
		bubble->frame = (bubble->frame & ~kFrameMask) | frame | kFrameFullBright;
		if (excess >= 0)
		{
			bubble->color = 24;
			// Once full, the bubble blinks: six tics coloured, six plain.
			bubble->colorized = excess % 12 < 6;
		}
		if (player->rings <= 0)
		{
			bubble->spritexoffset = P_AltFlip(4 * FRACUNIT, 2);
			bubble->spriteyoffset = P_AltFlip(2 * FRACUNIT, 1);
		}
	}
	// The shake rises from 0 to 1 unit as the charge fills, then by 3 more over the next 35 tics,
	// so it is 4 at an excess of 35. The sides swap every tic.
	const fixed16_t shake = excess < 0 ? FixedDiv(charge * FRACUNIT, t * FRACUNIT)
									   : FRACUNIT + FixedDiv(3 * excess * FRACUNIT, 35 * FRACUNIT);
	mo->spritexoffset = (leveltime & 1) ? -shake : shake;
	mo->spritexscale = 6 * FRACUNIT / 5;
	mo->spriteyscale = 4 * FRACUNIT / 5;
}

void EndEbrake(player_t *player)
{
	mobj_t *mo = player->mo;
	mo->spritexscale = mo->spriteyscale = FRACUNIT;
	mo->spritexoffset = 0;
	mobj_t *bubble = mo->hprev;
	// A bubble on frame 5 belongs to an overfull charge and is left to finish on its own fuse,
	// still held in hprev. In any other case it is removed at once and the pointer cleared.
	if (!Live(bubble) || (bubble->frame & kFrameMask) != 5)
	{
		if (Live(bubble))
			P_RemoveMobj(bubble);
		P_SetTarget2(&mo->hprev, static_cast<mobj_t *>(nullptr));
	}
	player->ebraketics = 0;
}

// ------------------------------------------------------------------ brake dust

// The top speed the brake dust measures against: without boosts.
fixed16_t BrakeRatio(const player_t *player)
{
	const fixed16_t top = K_GetZudaSpeed(player, false, false);
	// Below half the top speed the result is 0, which the caller takes as no brake effects. The
	// test on top also keeps the division from zero.
	if (top <= 0 || player->speed < top / 2)
		return 0;
	const int64_t ratio = (static_cast<int64_t>(player->speed) << FRACBITS) / top;
	// From half to full top speed the ratio stays 1.0; above that it grows with speed, so 150
	// percent gives 1.5, up to 2.0.
	return static_cast<fixed16_t>(std::clamp<int64_t>(ratio, FRACUNIT, 2 * FRACUNIT));
}

// A speed line near the object, following it at 3/4 of its momentum and
// facing that way.
mobj_t *SpeedLine(mobj_t *mo)
{
	if (!Live(mo))
		return nullptr;
	const fixed16_t dx = Scaled(P_RandomRange(kEffectRandom, -36, 36), mo->scale);
	const fixed16_t dy = Scaled(P_RandomRange(kEffectRandom, -36, 36), mo->scale);
	const fixed16_t dz = mo->height / 2 + Scaled(P_RandomRange(kEffectRandom, -20, 20), mo->scale);
	mobj_t *line = P_SpawnMobj(mo->x + dx, mo->y + dy, mo->z + dz, Type(ZFX_FASTLINE));
	if (!line)
		return nullptr;
	P_SetTarget2(&line->target, mo);
	// Divided before it is multiplied, which keeps the product from overflowing at the cost of a
	// few fraction bits.
	line->momx = 3 * (mo->momx / 4);
	line->momy = 3 * (mo->momy / 4);
	line->momz = 3 * (mo->momz / 4);
	line->angle = K_MomentumAngleEx(mo, Scaled(6, mo->scale));
	K_GenericExtraFlagsNoZAdjust(line, mo);
	return line;
}

// ------------------------------------------------------------------ drift sparks

struct SparkLook
{
	int32_t stage; // 0 for lost sparks, else 1 to 4
	uint16_t color;
	uint32_t frame; // A, C or D
	// A multiplier on the zuda's scale, not a scale itself.
	fixed16_t size;
	// Set late in the last stage; it colorizes the sparks and adds a sound.
	bool rainbow;
};

// The sparks' frames: A for the first stages, C from the third, D while
// steering hard into the drift.
constexpr uint32_t kSparkFrameA = 0, kSparkFrameC = 2, kSparkFrameD = 3;
// A stage just reached shows double-size sparks, then one and a half times.
constexpr int32_t kFreshStage = 48, kRecentStage = 96;

SparkLook DriftSparkLook(const player_t *player)
{
	const int32_t v = std::max(1, K_GetZudaDriftSparkValue(player));
	const int32_t charge = player->driftcharge;
	// These defaults are returned unchanged for a negative charge, which marks sparks that were
	// lost.
	SparkLook look{0, static_cast<uint16_t>(K_DriftSparkColor(player, charge)), kSparkFrameA, FRACUNIT, false};
	if (charge < 0)
		return look;
	// Charge below the first threshold already counts as stage 1. With v = 100, a charge of 250 is
	// stage 2 with 50 past it, so its size is one and a half.
	look.stage = std::clamp(charge / v, 1, 4);
	// Negative before the first stage is reached, so those early sparks are double size too: 40
	// gives 40 - 100 = -60. In stage 4 it keeps growing, since the stage is clamped, and beyond 96
	// the rainbow starts.
	const int32_t past = charge - look.stage * v;
	look.rainbow = look.stage == 4 && past > 96;
	if (past < kFreshStage)
		look.size = 2 * FRACUNIT;
	else if (past < kRecentStage)
		look.size = 3 * FRACUNIT / 2;
	const bool into = player->drift != 0 && Sign(player->steering) == Sign(player->drift);
	// Steering hard into the drift takes precedence over the stage, so frame D can show from stage
	// 1 on.
	if (into && std::abs(static_cast<int32_t>(player->steering)) >= 400)
		look.frame = kSparkFrameD;
	else if (look.stage >= 3)
		look.frame = kSparkFrameC;
	return look;
}

// Two arcs beside the zuda, longer the harder it steers.
void DriftElectricity(player_t *player, uint16_t color)
{
	mobj_t *mo = player->mo;
	// Steering of 400 stretches the arcs to 1.5 and 800 to double.
	const fixed16_t stretch = FRACUNIT + std::abs(static_cast<int32_t>(player->steering)) * FRACUNIT / 800;
	for (const int32_t side : {1, -1})
	{
		const binangle_t out = mo->angle + side * ANGLE_90;
		mobj_t *arc = P_SpawnMobjFromMobjUnscaled(mo, P_ReturnThrustX(mo, out, mo->radius),
			P_ReturnThrustY(mo, out, mo->radius), 0, Type(ZFX_DRIFTELECTRICITY));
		if (!arc)
			continue;
		arc->angle = out;
		arc->color = color;
		arc->momx = mo->momx;
		arc->momy = mo->momy;
		arc->momz = mo->momz;
		arc->spritexscale = stretch;
		P_SetScale(arc, mo->scale);
		arc->destscale = mo->scale;
		Owned(arc, mo);
		Dress(arc, mo);
	}
}

} // namespace

void K_ZudaMoveAnimation(player_t *player)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo))
		return;
	const ticcmd_t &cmd = player->cmd;
	const bool onground = P_IsObjectOnGround(mo);
	const bool accelerating = (K_GetZudaButtons(player) & BT_ACCELERATE) != 0;
	// Rolling on the ground without the throttle still counts as driving, so the standing set
	// needs a real stop.
	const bool driving = accelerating || (onground && player->speed > 0);
	// Steering of 100 or less either way is treated as straight ahead.
	const int32_t turn = cmd.turning > 100 ? 1 : cmd.turning < -100 ? -1 : 0;
	if (!(cmd.buttons & BT_REARVIEW))
		player->pflags &= ~PF_GAINAX;
	const int32_t bodyturn = static_cast<int32_t>(player->aizdriftturn);
	int32_t drift = Sign(bodyturn);
	int32_t target = player->glancedir;
	// With the body turned 90 degrees or more, the driver looks fully to the side at once,
	// skipping the step-by-step glance and the search for rivals.
	if (std::abs(static_cast<int64_t>(bodyturn)) >= static_cast<int64_t>(ANGLE_90))
	{
		player->glancedir = target = bodyturn < 0 ? 2 : -2;
		player->pflags &= ~PF_GAINAX;
		if (!onground)
		{
			ShowState(player, ZudaState(bodyturn < 0 ? kFastLookLeft : kFastLookRight), onground, accelerating);
			// Recorded on this early exit as well, or the first tic after landing would compare
			// against an old speed and might show as slowing down.
			player->lastspeed = player->speed;
			return;
		}
	}
	else
	{
		// A body not turned by the slide takes its side from the drift, or on a garden top from
		// the steering, reversed.
		if (drift == 0)
			drift = K_GetGardenTop(player) ? -turn : Sign(player->drift);
		target = GlanceTarget(player, turn, drift);
	}
	// Shown before the glance moves, so the pose uses last tic's glance. From 0 a look back then
	// passes through 1 on its way to 2, one step a tic.
	ShowState(player, MoveState(player, drift, turn, onground, driving), onground, accelerating);
	player->glancedir = static_cast<int8_t>(player->glancedir + Sign(target - player->glancedir));
	// Must follow MoveState, which compares the current speed with this one to notice slowing
	// down.
	player->lastspeed = player->speed;
}

void K_UpdateEngineSounds(player_t *player)
{
	int32_t &level = player->karthud[khud_enginesnd];
	if (leveltime < 8 || player->spectator || gamestate != GS_LEVEL || player->exiting || !Live(player->mo))
	{
		// Starting from 0 lets the hum climb again from idle once the race resumes.
		level = 0;
		return;
	}
	if (leveltime % 8 != 0)
		return;
	// One step every eighth tic makes the pitch glide: from 0 to 12 takes 12 updates, or 96 tics.
	level = std::clamp(level + Sign(EngineTarget(player) - level), 0, 12);
	const int32_t volume = EngineVolume(player);
	if (volume <= 0)
		return;
	// The class comes from the statistics alone: the machine flag's class 9
	// has no row among the 117 hums.
	const int32_t engineclass = R_GetEngineClass(player->kartspeed, player->kartweight, 0);
	if (zuda_effect_hooks.start_sound_at_volume)
		zuda_effect_hooks.start_sound_at_volume(player->mo, zuda_effect_hooks.enginesound0 + 13 * engineclass + level,
			volume);
}

// Speed lines, growth particles and spring stars all draw random numbers, so reordering these
// calls would change which effect gets which number.
void K_SpawnZudaEffects(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo) || player->spectator)
		return;
	if (player->dashpadcooldown)
		DashPadImage(player);
	if (player->speed > 0 && AnyBoostRunning(player))
		K_SpawnNormalSpeedLines(player);
	if (player->numboosts > 0 && (player->speed > 0 || mo->momx || mo->momy))
		BoostImage(player);
	if (P_IsObjectOnGround(mo) && player->draftpower >= FRACUNIT)
		K_SpawnDraftDust(mo);
	GrowShrinkParticle(player);
	RingDebtIndicators(player);
	if (player->springstars)
		SpringStar(player);
}

void K_SpawnFlameDashSmoke(player_t *player)
{
	mobj_t *mo = player->mo;
	// Smoke trails a dash that goes on after the flame shield has left the item slot.
	if (!player->flamedash || player->itemtype == KITEM_FLAMESHIELD || !Live(mo))
		return;
	for (int32_t i = 0; i < 2; i++)
	{
		mobj_t *smoke = P_SpawnMobj(mo->x, mo->y, mo->z + 8 * FRACUNIT, Type(ZFX_BOOSTSMOKE));
		if (!smoke)
			continue;
		P_SetScale(smoke, mo->scale);
		smoke->destscale = 3 * mo->scale / 2;
		// Growing by half the zuda's scale in steps of a twelfth takes six tics.
		smoke->scalespeed = mo->scale / 12;
		smoke->momx = 3 * (mo->momx / 4);
		smoke->momy = 3 * (mo->momy / 4);
		smoke->momz = 3 * (mo->momz / 4);
		// Blown backwards, within 45 degrees either side of straight behind.
		const binangle_t away = mo->angle + Degrees(P_RandomRange(kEffectRandom, 135, 225));
		P_Thrust(smoke, away, Scaled(P_RandomRange(kEffectRandom, 0, 8), mo->scale));
		// Added after the copied momentum, so the smoke lifts a little while still being carried
		// along.
		smoke->momz += P_MobjFlip(mo) * Scaled(P_RandomRange(kEffectRandom, 0, 4), mo->scale);
		Dress(smoke, mo);
	}
}

void K_SpawnBrakeEffects(player_t *player)
{
	mobj_t *mo = player->mo;
	const fixed16_t k = (K_GetZudaButtons(player) & BT_BRAKE) && P_IsObjectOnGround(mo) ? BrakeRatio(player) : 0;
	if (k == 0)
	{
		// Clears the last bounce, which would otherwise leave the sprite shifted after braking.
		mo->spriteyoffset = 0;
		return;
	}
	if (leveltime & 1)
	{
		if (player->drift == 0)
		{
			// Braking straight throws dust from both front corners; a drift throws one puff from
			// further out, on the outside of the turn. The strength k becomes the size of the
			// puff.
			spawn_brake_dust(mo, Degrees(30), Scaled(24, FRACUNIT), k);
			spawn_brake_dust(mo, Degrees(-30), Scaled(24, FRACUNIT), k);
		}
		else
			spawn_brake_dust(mo, Degrees(player->drift > 0 ? -70 : 70), Scaled(32, FRACUNIT), k);
	}
	if (leveltime % 4 == 0)
		K_ZudaSound(mo, "sfx_v3u67", 255);
	// The size of the bounce is 2 to 4 units, since k lies between 1.0 and 2.0.
	mo->spriteyoffset = P_AltFlip(2 * k, 1);
}

void K_ZudaEbrakeVisuals(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	if (!K_PlayerEBrake(player))
	{
		// A nonzero count means the brake was held last tic, so the clean-up runs once, on
		// release.
		if (player->ebraketics)
			EndEbrake(player);
		return;
	}
	// A new ring appears on the first tic and then every 20 tics.
	if (player->ebraketics % 20 == 0)
		SoftLandingRing(player);
	// Before the start the whole field may be charging, so only zudas watched on this machine are
	// heard.
	if (leveltime >= starttime || P_IsDisplayPlayer(player))
		K_ZudaSound(mo, "sfx_s3kd9s", 255);
	// Must come before the count is raised, since a count of 0 is the sign to build the bubble,
	// and before ChargeLook, whose marks it resets.
	mobj_t *bubble = HoldBubble(player);
	if (player->spindash == 0)
		DownLine(player);
	else
		ChargeLook(player, bubble);
	// Stops at the largest value, because overflowing is undefined for a signed count.
	if (player->ebraketics < INT32_MAX)
		player->ebraketics++;
}

// ------------------------------------------------------------------ speed lines

void K_SpawnGenericSpeedLines(player_t *player, bool top)
{
	mobj_t *line = SpeedLine(player->mo);
	if (!line)
		return;
	mobj_t *mo = player->mo;
	if (top)
	{
		line->angle = mo->angle;
		P_SetScale(line, 3 * line->scale / 2);
		line->destscale = line->scale;
		line->spritexscale = 3 * FRACUNIT;
		return;
	}
	if (player->ringboost)
	{
		const int32_t boost = player->ringboost;
		const fixed16_t grown = boost >= 300 ? 2 * line->scale : line->scale + line->scale / (300 * boost);
		P_SetScale(line, grown);
		line->destscale = grown;
	}
	if (player->tripwireleniency)
	{
		// The final size is taken before the line is enlarged: it starts at 1.5 times and grows to
		// 2. In the other order it would grow to 3 times.
		line->destscale = 2 * line->scale;
		P_SetScale(line, 3 * line->scale / 2);
	}
}

void K_SpawnNormalSpeedLines(player_t *player)
{
	K_SpawnGenericSpeedLines(player, false);
}

void K_SpawnGardenTopSpeedLines(player_t *player)
{
	K_SpawnGenericSpeedLines(player, true);
}

void K_SpawnInvincibilitySpeedLines(mobj_t *mo)
{
	if (mobj_t *line = SpeedLine(mo))
		P_SetMobjState(line, State(ZFXS_KARTINVLINES1));
}

// ------------------------------------------------------------------ bursts

void K_SpawnDriftBoostExplosion(player_t *player, int32_t stage)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	mobj_t *burst = P_SpawnMobj(mo->x, mo->y, mo->z, Type(ZFX_DRIFTEXPLODE));
	if (!burst)
		return;
	burst->angle = K_MomentumAngleEx(mo, Scaled(6, mo->scale));
	P_SetScale(burst, mo->scale);
	burst->destscale = mo->scale;
	K_GenericExtraFlagsNoZAdjust(burst, mo);
	// The stage is handed to the burst, and the fuse below lengthens with it. A stage outside 1 to
	// 4 keeps the object's own fuse.
	burst->extravalue1 = stage;
	switch (stage)
	{
	case 1: burst->fuse = 16; break;
	case 2: burst->fuse = 32; break;
	case 3:
		burst->fuse = 48;
		K_ZudaSound(mo, "sfx_kc5b", 255);
		break;
	case 4:
		burst->fuse = 120;
		K_ZudaSound(mo, "sfx_kc5b", 255);
		K_ZudaSound(mo, "sfx_s3kc4l", 255);
		break;
	default: break;
	}
}

void K_SpawnDashDustRelease(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo) || !P_IsObjectOnGround(mo))
		return;
	// A zuda at rest with no charge or start boost has nothing to kick up dust with.
	if (!player->speed && !player->spindash && !player->startboost && !player->dropdashboost)
		return;
	// Turned 9 degrees for each step of drift, so a drift of 5 points the dust 45 degrees to the
	// right of the facing.
	const binangle_t a = mo->angle - Degrees(9 * player->drift);
	for (const int32_t side : {1, -1})
	{
		const binangle_t out = a + side * ANGLE_90;
		const fixed16_t reach = Scaled(48, mo->scale);
		mobj_t *dust = P_SpawnMobj(mo->x + P_ReturnThrustX(mo, out, reach), mo->y + P_ReturnThrustY(mo, out, reach),
			mo->z, Type(ZFX_FASTDUST));
		if (!dust)
			continue;
		// Each puff is set beside the zuda but faces 45 degrees forward of its side, towards the
		// line of travel.
		dust->angle = a - side * ANGLE_45;
		P_SetScale(dust, mo->scale);
		dust->destscale = mo->scale;
		dust->momx = 3 * (mo->momx / 5);
		dust->momy = 3 * (mo->momy / 5);
		dust->momz = 3 * (mo->momz / 5);
		P_SetTarget2(&dust->target, mo);
		Dress(dust, mo, false);
	}
}

void K_SpawnDriftBoostClip(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	const bool flip = (mo->eflags & MFE_VERTICALFLIP) != 0;
	mobj_t *clip = P_SpawnMobj(mo->x, mo->y, flip ? mo->z + mo->height : mo->z, Type(ZFX_DRIFTCLIP));
	if (!clip)
		return;
	Owned(clip, mo);
	P_SetScale(clip, FixedMul(mo->scale, 115 * FRACUNIT / 100));
	clip->destscale = clip->scale;
	clip->fuse = 105;
	const int32_t flipsign = P_MobjFlip(mo);
	// Upward speed adds to the clip's toss, while falling is ignored, so the clip always leaves
	// away from the ground.
	const fixed16_t rising = flipsign * mo->momz > 0 ? mo->momz : 0;
	clip->momz = flipsign * Scaled(7, mo->scale) + rising;
	const int32_t spread = P_AltFlip(P_RandomRange(kEffectRandom, 32768, 65536), 1);
	P_InstaThrust(clip, mo->angle + static_cast<binangle_t>(spread), FixedMul(player->speed, 115 * FRACUNIT / 100));
	Dress(clip, mo);
}

void K_SpawnDriftBoostClipSpark(mobj_t *clip)
{
	if (!Live(clip))
		return;
	mobj_t *spark = P_SpawnMobj(clip->x, clip->y, clip->z, Type(ZFX_DRIFTCLIPSPARK));
	if (!spark)
		return;
	P_SetScale(spark, clip->scale);
	spark->destscale = clip->scale;
	spark->momx = clip->momx / 2;
	spark->momy = clip->momy / 2;
	Dress(spark, clip, false);
}

void K_SpawnMagicianParticles(mobj_t *mo, int32_t spread)
{
	if (!Live(mo))
		return;
	// Momentum and height come from the object's target when it is alive, so the burst moves with
	// whoever the effect belongs to.
	const mobj_t *source = Live(mo->target) ? mo->target : mo;
	const fixed16_t z = mo->z + source->height / 4 + source->sprzoff;
	for (int32_t i = 0; i < 16; i++)
	{
		binangle_t dir = static_cast<binangle_t>(P_Random(kEffectRandom));
		if (i & 1)
			dir += ANGLE_180;
		const fixed16_t off = mo->radius / 4;
		// Six of the 16 are sparkles, at 0, 3, 6, 9, 12 and 15; the other ten are dust.
		const mobjtype_t type = i % 3 == 0 ? K_TrailType(ZTRAIL_SIGNSPARKLE) : K_TrailType(ZTRAIL_SPINDASHDUST);
		mobj_t *bit = P_SpawnMobj(mo->x + P_ReturnThrustX(mo, dir, off), mo->y + P_ReturnThrustY(mo, dir, off), z,
			type);
		if (!bit)
			continue;
		bit->momx = source->momx;
		bit->momy = source->momy;
		bit->momz = source->momz;
		P_Thrust(bit, dir, Scaled(P_RandomRange(kEffectRandom, -spread, spread), mapobjectscale));
		bit->momz += Scaled(P_RandomRange(kEffectRandom, -spread, spread), mapobjectscale);
		// Saved before the scale is raised, so the bits start at four times their size and shrink
		// back to it.
		bit->destscale = bit->scale;
		P_SetScale(bit, K_Saturate(4 * static_cast<int64_t>(bit->scale)));
		// Starts from 1 to leave out colour 0, which stands for no colour.
		bit->color = static_cast<uint16_t>(1 + P_RandomKey(kEffectRandom, numskincolors - 1));
		bit->colorized = true;
		bit->frame |= kFrameTrans90 | kFrameSubtract;
		bit->flags |= MF_NOHITLAGFORME;
		Dress(bit, mo, false);
	}
}

void K_SpawnMagicianBox(mobj_t *mo, int32_t base_degrees, bool fast)
{
	if (!Live(mo))
		return;
	const binangle_t base = static_cast<binangle_t>(base_degrees) * ANG1;
	// Four sides a quarter turn apart, then the top and the bottom.
	for (int32_t i = 0; i < 6; i++)
	{
		mobj_t *box = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_MAGICIANBOX);
		if (!box)
			continue;
		box->angle = base + static_cast<binangle_t>(i) * ANGLE_90;
		// The last two pieces change state to become the lid and the base. They drop the quarter
		// turns, so both line up with the first side.
		if (i >= 4)
		{
			if (!P_SetMobjState(box, i == 4 ? S_MAGICIANBOXTOP : S_MAGICIANBOXBOTTOM))
				continue;
			box->angle = base;
			box->renderflags |= RF_NOSPLATBILLBOARD;
		}
		P_SetTarget2(&box->target, mo);
		box->flags2 |= MF2_AMBUSH;
		box->renderflags |= mo->renderflags;
		box->extravalue1 = fast ? 10 : 1;
		box->extravalue2 = fast ? 43 : 52;
		// Marks the bottom piece alone.
		box->cusval = i == 5 ? 1 : 0;
	}
}

// ------------------------------------------------------------------ control effects

namespace
{

// A forward trick sends two markers round the zuda, a side or back trick
// eight; they stay frozen with the zuda through the trick's hit-lag.
void SpawnTrickMarkers(player_t *player, uint16_t color)
{
	mobj_t *mo = player->mo;
	const bool forward = player->trickpanel == 2;
	const int32_t count = forward ? 2 : 8;
	// The count times the spacing makes one full turn in either case, so the markers are evenly
	// spread; changing one needs the other changed too.
	const binangle_t spacing = forward ? ANGLE_180 : ANGLE_45;
	// Right side tricks orbit clockwise, every other trick the other way.
	const binangle_t step = player->trickpanel == 4 ? 0u - Degrees(10) : Degrees(forward ? 15 : 10);
	for (int32_t i = 0; i < count; i++)
	{
		mobj_t *marker = P_SpawnMobjFromMobj(mo, 0, 0, 0, Type(forward ? ZFX_FORWARDTRICK : ZFX_SIDETRICK));
		if (!marker)
			continue;
		// Back tricks share the object of the side tricks and differ by state. If that change
		// fails, the marker may be gone and is not touched.
		if (player->trickpanel == 5 && !P_SetMobjState(marker, State(ZFXS_BACKTRICK)))
			continue;
		P_SetTarget2(&marker->target, mo);
		marker->angle = mo->angle + static_cast<binangle_t>(i) * spacing;
		// The orbit step is kept as a signed value, so the clockwise one is stored as a negative
		// angle.
		marker->movedir = static_cast<int32_t>(step);
		marker->color = color;
		marker->hitlag = 9;
		Dress(marker, mo);
	}
}

// The roll that points the indicator's arrow the way of the trick.
binangle_t TrickArrowRoll(int32_t trickpanel)
{
	switch (trickpanel)
	{
	case 3: return ANGLE_270;
	case 4: return ANGLE_90;
	case 5: return ANGLE_180;
	default: return 0;
	}
}

// The indicator leaves a ghost of its launch look and its overlay turns to
// the arrow of the trick.
void PointTrickIndicator(const player_t *player, mobj_t *indicator)
{
	// Taken before the roll changes, or the ghost would already show the arrow's turn.
	P_SpawnGhostMobj(indicator);
	const binangle_t roll = TrickArrowRoll(player->trickpanel);
	indicator->rollangle = roll;
	mobj_t *overlay = indicator->tracer;
	if (!Live(overlay))
		return;
	overlay->rollangle = roll;
	// State 0 means that no arrow state was given, and the overlay then keeps its picture and only
	// turns.
	if (const int32_t arrow = zuda_item_hooks.states[ZSTATE_TRICKINDICATOR_OVERLAY_ARROW])
		P_SetMobjState(overlay, arrow);
}

// Two rings of eight sparks flung out from the zuda's middle, the inner one
// slower and turned half a step.
void SpawnTrickSparkRings(mobj_t *mo, uint16_t color)
{
	for (int32_t ring = 0; ring < 2; ring++)
		for (int32_t i = 0; i < 8; i++)
		{
			mobj_t *spark = P_SpawnMobjFromMobjUnscaled(mo, 0, 0, mo->height / 2, Type(ZFX_THOK));
			if (!spark)
				continue;
			// The second ring is shifted by 22.5 degrees, so its sparks fly through the gaps of
			// the first.
			const binangle_t angle = mo->angle + static_cast<binangle_t>(i) * ANGLE_45 + (ring ? ANGLE_45 / 2 : 0);
			spark->angle = angle;
			P_InstaThrust(spark, angle, Scaled(ring ? 4 : 8, mo->scale));
			spark->color = color;
			Dress(spark, mo);
		}
}

} // namespace

void K_SpawnSuperRing(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	mobj_t *ring = P_SpawnMobjFromMobj(mo, 0, 0, 0, K_ItemType(ZITEM_RING));
	if (!ring)
		return;
	// Collected at once: the ring's own behaviour circles it into the zuda.
	ring->extravalue1 = 1;
	ring->angle = mo->angle;
	P_SetTarget2(&ring->target, mo);
	// Undoes any hiding taken over from the zuda, so the ring can be seen in every view.
	ring->renderflags &= ~ZUDA_DONTDRAW;
	ring->fuse = 0;
	// True only for the last ring still owed.
	ring->cvmem = player->superring == 1;
}

// Five auras fanned out from the facing; the first also throws the sparks.
void K_SpawnChargeAura(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	for (int32_t i = 0; i < 5; i++)
	{
		mobj_t *aura = P_SpawnMobjFromMobj(mo, 0, 0, 0, Type(ZFX_CHARGEAURA));
		if (!aura)
			continue;
		P_SetTarget2(&aura->target, mo);
		aura->angle = mo->angle + Degrees(15 * i);
		// Tells the first aura from the other four, so that the sparks come once and not five
		// times.
		aura->extravalue2 = i == 0;
		// The time of spawning, which gives all five the same starting point.
		aura->cvmem = static_cast<int32_t>(leveltime);
		aura->destscale = FixedMul(6 * FRACUNIT / 5, mo->scale);
		Owned(aura, mo);
		Dress(aura, mo);
	}
}

void K_SpawnTripwireBoost(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	const binangle_t travel = K_MomentumAngleEx(mo, Scaled(6, mo->scale));
	for (const bool bottom : {false, true})
	{
		mobj_t *blast = P_SpawnMobjFromMobj(mo, 0, 0, 0, Type(ZFX_TRIPWIREBOOST));
		if (!blast)
			continue;
		P_SetTarget2(&blast->target, mo);
		blast->angle = travel;
		// Both halves start out alike; the second is switched to the bottom state and dropped if
		// that fails.
		if (bottom && !P_SetMobjState(blast, State(ZFXS_TRIPWIREBOOST_BOTTOM)))
			continue;
		Owned(blast, mo);
		Dress(blast, mo);
	}
}

void K_SpawnTrickEffects(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo) || player->trickpanel < 2)
		return;
	mobj_t *indicator = player->trickIndicator;
	// The markers and sparks share the indicator's colour, or the zuda's own if the indicator is
	// gone.
	const uint16_t color = Live(indicator) ? indicator->color : mo->color;
	SpawnTrickMarkers(player, color);
	if (Live(indicator))
		PointTrickIndicator(player, indicator);
	SpawnTrickSparkRings(mo, color);
}

void K_SpawnDriftSparks(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	const SparkLook look = DriftSparkLook(player);
	// Repeats on each call for as long as the rainbow lasts.
	if (look.rainbow)
		K_ZudaSound(mo, "sfx_cock", 255);
	const binangle_t driftangle = mo->angle - Degrees(9 * player->drift);
	for (const int32_t side : {1, -1})
	{
		// The two rear corners, 45 degrees either side of straight back, after the facing has been
		// bent by the drift.
		const binangle_t corner = driftangle + ANGLE_180 + side * ANGLE_45;
		const fixed16_t reach = Scaled(32, mo->scale);
		mobj_t *spark = P_SpawnMobjFromMobjUnscaled(mo, P_ReturnThrustX(mo, corner, reach),
			P_ReturnThrustY(mo, corner, reach), 0, Type(ZFX_DRIFTSPARK));
		if (!spark)
			continue;
		spark->angle = driftangle;
		spark->momx = mo->momx / 2;
		spark->momy = mo->momy / 2;
		spark->momz = mo->momz / 2;
		spark->color = look.color;
		spark->colorized = look.rainbow;
		// Replaces only the frame number and keeps the look bits of the spawned state.
		spark->frame = (spark->frame & ~kFrameMask) | look.frame;
		P_SetScale(spark, FixedMul(mo->scale, look.size));
		spark->destscale = spark->scale;
		P_SetTarget2(&spark->target, mo);
		Owned(spark, mo);
		Dress(spark, mo);
	}
	if (look.stage >= 3)
		DriftElectricity(player, look.color);
}

void K_SpawnSlipTideStreak(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	// Thrown out on the outside of the slide.
	const binangle_t out = mo->angle - player->aizdriftstraft * ANGLE_90;
	const fixed16_t reach = Scaled(24, mo->scale);
	mobj_t *streak = P_SpawnMobjFromMobjUnscaled(mo, P_ReturnThrustX(mo, out, reach), P_ReturnThrustY(mo, out, reach),
		0, Type(ZFX_AIZDRIFTSTRAT));
	if (!streak)
		return;
	streak->angle = K_MomentumAngleEx(mo, Scaled(6, mo->scale));
	P_SetScale(streak, 3 * mo->scale / 4);
	streak->destscale = streak->scale;
	// Moves a fifth faster than the zuda, so the streak runs ahead of it.
	streak->momx = 6 * (mo->momx / 5);
	streak->momy = 6 * (mo->momy / 5);
	streak->momz = 6 * (mo->momz / 5);
	P_SetTarget2(&streak->target, mo);
	Owned(streak, mo);
	Dress(streak, mo);
}

void K_SpawnBrakeDrift(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	mobj_t *sparks = P_SpawnMobjFromMobj(mo, 0, 0, 0, Type(ZFX_BRAKEDRIFT));
	if (!sparks)
		return;
	P_SetTarget2(&sparks->target, mo);
	const fixed16_t top = K_GetZudaSpeed(player, false, false);
	// Without a usable top speed the ratio is 1.0, which also avoids dividing by zero. Below top
	// speed the clamp keeps full size, and three times the top speed gives triple.
	const int64_t ratio = top > 0 ? (static_cast<int64_t>(player->speed) << FRACBITS) / top : FRACUNIT;
	P_SetScale(sparks, FixedMul(mo->scale, static_cast<fixed16_t>(std::clamp<int64_t>(ratio, FRACUNIT, 3 * FRACUNIT))));
	sparks->destscale = sparks->scale;
	// Spawned hidden, after taking the target it belongs to.
	sparks->renderflags |= ZUDA_DONTDRAW;
	Owned(sparks, mo);
}

// A ring of dust puffs thrown out along the floor and a little up: the
// charge's count-down to full.
void K_SpawnSpindashBurst(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	constexpr int32_t kPuffs = 8;
	for (int32_t i = 0; i < kPuffs; i++)
	{
		// Eight puffs 45 degrees apart close the ring, so another count would need another
		// spacing.
		const binangle_t out = mo->angle + static_cast<binangle_t>(i) * (ANGLE_45);
		mobj_t *puff = P_SpawnMobjFromMobjUnscaled(mo, P_ReturnThrustX(mo, out, mo->radius),
			P_ReturnThrustY(mo, out, mo->radius), 0, K_TrailType(ZTRAIL_SPINDASHDUST));
		if (!puff)
			continue;
		P_SetScale(puff, mo->scale);
		puff->destscale = mo->scale;
		puff->angle = out;
		P_InstaThrust(puff, out, Scaled(6, mo->scale));
		// The thrust above only sets the horizontal part, so the small lift is given here, away
		// from the floor even when gravity is flipped.
		puff->momz = P_MobjFlip(mo) * Scaled(2, mo->scale);
		Owned(puff, mo);
		Dress(puff, mo);
	}
}
