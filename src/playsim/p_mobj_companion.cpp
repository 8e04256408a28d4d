// The companions riding on a zuda: shields, boost flames, drift sparks, trick
// indicators, guard and hit markers. A companion's target is its zuda; the
// zuda's player record tells whether the effect still applies.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_items.h"
#include "playsim/p_user.h"

using namespace behave;

namespace
{

// Updates one effect object per call. P_CompanionThink picks a routine by type, and most routines
// first test whether the zuda and the matching field of its player record still call for the
// effect, and remove the object if not. A companion that stays then takes its place, scale, angle
// and flags from the zuda, while counters on the object itself, such as extravalue1, movecount and
// movedir, carry its animation from one call to the next. BubbleTrap works the other way round and
// drives the captive held in its tracer; BoostBoom and KarmaFirework follow nobody. After Remove
// or a failed state change a routine returns at once, because the object may no longer exist.
constexpr randclass_t kBoostSmokeClass = 18, kFlameLineClass = 18, kBoomSmokeClass = 20;
constexpr int32_t sfx_driftclip = sfx_dclip, sfx_brakedrift = sfx_bdrift, sfx_bubbletrap = sfx_btrap,
				  sfx_bubblemash = sfx_bmash;
// The shield kinds as they stand in player->curshield; ShieldGone compares against them.
constexpr int32_t kLightning = 1, kBubble = 2, kFlame = 3;
// Both the cap on bubbleblowup and the divisor that turns it into a fraction, so a full blow-up is
// exactly 1.
constexpr int32_t kBubbleTime = 4 * 35;
// A counted reversal adds 17 to the trap's movecount, so eight give 136 and hold, and the ninth
// gives 153 and breaks the bubble.
constexpr int32_t kTrapEscape = 141;
// The half extent of the hit box's corner parts.
constexpr fixed16_t kHitboxCorner = 16 * FRACUNIT;

// The Gone test has to come first: callers pass a target they have not tested yet, and the player
// field is read only when the object is still there.
player_t *PlayerOf(const mobj_t *mo)
{
	return !Gone(mo) ? mo->player : nullptr;
}

// A companion whose target is missing or dead goes.
bool TargetLost(const mobj_t *mo)
{
	return !Live(mo->target);
}

// Copies the target's previous position as well as the present one. Without that, the companion
// would be drawn on a different path between two tics and seem to lag behind.
void FollowExactly(mobj_t *mo, const mobj_t *target)
{
	P_MoveOrigin(mo, target->x, target->y, target->z);
	mo->old_x = target->old_x;
	mo->old_y = target->old_y;
	mo->old_z = target->old_z;
}

// Lines up the two middles. With a target at z 0 and 48 high and a companion 64 high the result is
// 24 - 32 = -8, so it sticks out 8 at both ends. It reads the heights of the moment, so a scale
// change made afterwards counts at the next call.
fixed16_t MiddleZ(const mobj_t *target, const mobj_t *mo)
{
	return target->z + target->height / 2 - mo->height / 2;
}

// Without the hook the object's own facing stands in for its direction of travel, and the
// threshold has no effect.
binangle_t MomentumAngle(const mobj_t *mo, fixed16_t threshold)
{
	return mobj_hooks.momentum_angle ? mobj_hooks.momentum_angle(mo, threshold) : mo->angle;
}

// Sets the goal together with the present scale, so no gradual growth towards an older destscale
// remains. P_SetScale is skipped when the scale already fits.
void ScaleTo(mobj_t *mo, fixed16_t scale)
{
	mo->destscale = scale;
	if (mo->scale != scale)
		P_SetScale(mo, scale);
}

uint16_t Rainbow(uint32_t time)
{
	return behave_hooks.rainbow_color ? behave_hooks.rainbow_color(time) : kSilver;
}

// Flickers between two places behind the direction of travel, chosen by the parity of the fuse:
// two radii back on even tics, four on odd ones, with the angle turned to opposite sides. The
// remaining fuse also picks the colour and the moments of the boost clip.
bool DriftExplode(mobj_t *mo)
{
	if (TargetLost(mo))
		return Remove(mo);
	mobj_t *target = mo->target;
	const bool even = !(mo->fuse & 1);
	const binangle_t dir = MomentumAngle(target, 6 * target->scale);
	const fixed16_t back = (even ? 2 : 4) * target->radius;
	mo->angle = dir + (even ? ANGLE_90 : 0u - ANGLE_90);
	// The quarter turns cancel out over an even and an odd tic, so the roll swings to and fro and
	// does not add up.
	mo->rollangle += even ? ANGLE_90 : 0u - ANGLE_90;
	P_MoveOrigin(mo, target->x - P_ReturnThrustX(mo, dir, back), target->y - P_ReturnThrustY(mo, dir, back), target->z);
	ScaleTo(mo, target->scale);
	mo->pitch = target->pitch;
	mo->roll = target->roll;
	// The colour steps down as the fuse runs out: at 60 the rainbow is asked for time 118, at 40
	// it is sapphire, at 20 ketchup, and from 16 on gold with the draw bit toggled each tic. The
	// rainbow branch needs a fuse above 48, so its argument cannot turn negative.
	if (mo->fuse <= 16)
	{
		mo->color = kGold;
		mo->renderflags ^= RF_DONTDRAW;
	}
	else if (mo->fuse <= 32)
		mo->color = kKetchup;
	else if (mo->fuse <= 48)
		mo->color = kSapphire;
	else
		mo->color = Rainbow(static_cast<uint32_t>(2 * mo->fuse - 2));
	// The target may be an object without a player of its own; then the player is looked up one
	// link further on, and may still be null.
	player_t *player = target->player;
	if (!player && !Gone(target->target))
		player = target->target->player;
	// The value in extravalue1 sets the rhythm of the clips: 2 gives one at fuse 16, 3 gives them
	// at 32 and 16, and 4 gives one each ten tics from 120 down, at 120, 110, 100 and so on.
	const bool clip = (mo->extravalue1 == 2 && mo->fuse == 16) ||
		(mo->extravalue1 == 3 && (mo->fuse == 32 || mo->fuse == 16)) ||
		(mo->extravalue1 == 4 && mo->fuse <= 120 && (120 - mo->fuse) % 10 == 0);
	// Value 0 overrides the colour chosen above. None of the clip cases covers 0, so the else
	// branch loses nothing.
	if (mo->extravalue1 == 0)
		mo->color = kSilver;
	else if (clip && player && behave_hooks.drift_boost_clip)
		behave_hooks.drift_boost_clip(player);
	if (clip && mo->extravalue1 == 4)
		Sound(target, sfx_driftclip);
	if (player)
		mo->movecount = player->driftboost;
	return true;
}

bool BoostFlame(mobj_t *mo)
{
	if (TargetLost(mo))
		return Remove(mo);
	mobj_t *target = mo->target;
	// The thrust along the facing is subtracted, which puts the flame one radius behind the
	// target.
	P_MoveOrigin(mo, target->x - P_ReturnThrustX(mo, target->angle, target->radius),
		target->y - P_ReturnThrustY(mo, target->angle, target->radius), target->z);
	mo->angle = target->angle;
	ScaleTo(mo, target->scale);
	mo->pitch = target->pitch;
	mo->roll = target->roll;
	if (player_t *player = target->player)
	{
		// A timer above the remembered one means a new boost began, since a running one counts
		// down. From 30 to 29 nothing happens; from 29 to 70 the flame restarts. The memory in
		// movecount must be refreshed after this comparison, or the rise would never show.
		if (player->sneakertimer > mo->movecount && !P_SetMobjState(mo, S_BOOSTFLAME))
			return false;
		mo->movecount = player->sneakertimer;
	}
	// Smoke comes out only while the flame is in this one state.
	if (mo->state == &states[S_BOOSTFLAME])
	{
		mobj_t *smoke = P_SpawnMobj(mo->x, mo->y, mo->z + 8 * FRACUNIT, MT_BOOSTSMOKE);
		if (!Gone(smoke))
		{
			// Starts at half the target's scale and heads for one and a half; at a twelfth per tic
			// that takes 12 tics.
			P_SetScale(smoke, target->scale / 2);
			smoke->destscale = 3 * target->scale / 2;
			smoke->scalespeed = target->scale / 12;
			smoke->momx = target->momx / 2;
			smoke->momy = target->momy / 2;
			smoke->momz = target->momz / 2;
			// The angle lies between 135 and 225 degrees from the facing, so the puff leaves
			// within 45 degrees of straight backwards.
			const binangle_t away = mo->angle + ANGLE_135 +
				static_cast<binangle_t>(P_RandomRange(kBoostSmokeClass, 0, 90)) * ANG1;
			P_Thrust(smoke, away, P_RandomRange(kBoostSmokeClass, 0, 8) * target->scale);
		}
	}
	return true;
}

bool InvulnFlash(mobj_t *mo)
{
	mobj_t *target = mo->target;
	// TargetLost is tested first, so the target is read only when it is live. A target without a
	// player keeps its flash, as there is no timer to end it.
	if (TargetLost(mo) || (target->player && !target->player->invincibilitytimer))
		return Remove(mo);
	FollowExactly(mo, target);
	return true;
}

bool BrakeDrift(mobj_t *mo)
{
	mobj_t *target = mo->target;
	player_t *player = PlayerOf(target);
	// Either the stored drift input or the button held right now will do.
	const bool drifting = player && player->drift &&
		((player->pflags & PF_DRIFTINPUT) || (player->cmd.buttons & BT_DRIFT));
	// Past this test player cannot be null, because drifting is true only with one; the lines
	// below rely on that.
	if (TargetLost(mo) || !drifting || !P_IsObjectOnGround(target))
		return Remove(mo);
	// The factor is a fortieth of a full circle, 9 degrees, and it is taken off twice: a drift of
	// 1 turns the sparks by 18 degrees, a drift of 5 by 90. A negative drift wraps in unsigned
	// arithmetic and turns them the other way.
	const binangle_t turn = static_cast<binangle_t>(player->drift) * 0x6666666u;
	mo->angle = target->angle - turn - turn;
	P_MoveOrigin(mo, target->x - P_ReturnThrustX(mo, target->angle, 24 * target->scale),
		target->y - P_ReturnThrustY(mo, target->angle, 24 * target->scale), target->z);
	ScaleTo(mo, target->scale);
	// Colour 0, from the hook or for lack of it, stands for no colour and becomes silver.
	const int32_t color = behave_hooks.drift_spark_color ? behave_hooks.drift_spark_color(player, player->driftcharge)
														 : 0;
	mo->color = color ? static_cast<uint16_t>(color) : kSilver;
	// The sound is started again only once it has run out. Without the hook there is no way to
	// ask, and it starts on each call.
	if (!behave_hooks.sound_playing || !behave_hooks.sound_playing(mo, sfx_brakedrift))
		Sound(mo, sfx_brakedrift);
	MatchFlags(mo, target);
	P_SetTarget2(&mo->owner, target);
	mo->renderflags |= RF_REDUCEVFX;
	// Comes after MatchFlags so that the blink on odd tics decides the draw bit, whatever was set
	// before.
	mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | ((leveltime & 1) ? RF_DONTDRAW : 0u);
	return true;
}

bool JankSpark(mobj_t *mo)
{
	// Tests Gone and not TargetLost, so a target that is dead but still present keeps its spark.
	if (Gone(mo->target))
		return Remove(mo);
	mobj_t *target = mo->target;
	// On its last tic the spark gets 9 more while wavedash is above 7, so it lasts as long as the
	// wavedash does and then runs out by itself.
	if (mo->fuse == 1 && target->player && target->player->wavedash > 7)
		mo->fuse = 9;
	FollowExactly(mo, target);
	// The offset in cusval is constant, which keeps the spark on the same side of the target as it
	// turns.
	mo->angle = target->angle + static_cast<binangle_t>(mo->cusval);
	return true;
}

bool Reticule(mobj_t *mo)
{
	if (Gone(mo->target))
		return Remove(mo);
	mobj_t *target = mo->target;
	FollowExactly(mo, target);
	// The sprite offsets are copied with their previous values too, so the reticule shakes exactly
	// as the target's sprite does between tics.
	mo->spritexoffset = target->spritexoffset;
	mo->spriteyoffset = target->spriteyoffset;
	mo->old_spritexoffset = target->old_spritexoffset;
	mo->old_spriteyoffset = target->old_spriteyoffset;
	return true;
}

// When this is false the target is live and has a player; the three shields read target->player
// without another test on the strength of it.
bool ShieldGone(const mobj_t *mo, int32_t kind)
{
	const player_t *player = PlayerOf(mo->target);
	return TargetLost(mo) || !player || player->curshield != kind;
}

bool LightningShield(mobj_t *mo)
{
	if (ShieldGone(mo, kLightning))
		return Remove(mo);
	mobj_t *target = mo->target;
	// The scale is set before the move because MiddleZ works from the shield's height.
	ScaleTo(mo, 5 * target->scale / 4);
	P_MoveOrigin(mo, target->x, target->y, MiddleZ(target, mo));
	return true;
}

// The flag is off just for the length of the move and set again after it, so the object leaves
// with MF_NOCLIPTHING even if it came without it.
void FollowWithoutCollision(mobj_t *mo, const mobj_t *target)
{
	mo->flags &= ~MF_NOCLIPTHING;
	P_MoveOrigin(mo, target->x, target->y, MiddleZ(target, mo));
	mo->flags |= MF_NOCLIPTHING;
}

bool BubbleShield(mobj_t *mo)
{
	if (ShieldGone(mo, kBubble))
		return Remove(mo);
	mobj_t *target = mo->target;
	player_t *player = target->player;
	if (player->bubbleblowup > 0)
	{
		// The state is set only on entering the blow-up; setting it on each call would hold the
		// animation at its start.
		if (mo->state != &states[S_BUBBLESHIELDBLOWUP] && !P_SetMobjState(mo, S_BUBBLESHIELDBLOWUP))
			return false;
		mo->angle += ANGLE_22h;
		// The shield grows from one to four times its usual size as bubbleblowup goes to 140. At
		// 70 the factor is 2.5, which with the usual 5/4 gives 3.125 times the target's scale;
		// longer blows stay at 5 times.
		const int32_t blow = std::min<int32_t>(player->bubbleblowup, kBubbleTime);
		ScaleTo(mo, FixedMul(5 * target->scale / 4, FRACUNIT + 3 * FRACUNIT * blow / kBubbleTime));
		// The counter is raised first, then halved: each frame shows for two tics and the four
		// frames repeat after eight. The bits outside the frame mask stay.
		mo->frame = (mo->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>((++mo->extravalue1 / 2) % 4);
		if (P_IsObjectOnGround(target) && (leveltime & 1))
			for (const binangle_t side : {ANGLE_90, ANGLE_270})
			{
				mobj_t *wave = P_SpawnMobjFromMobj(target, 0, 0, 0, MT_THOK);
				if (Gone(wave))
					continue;
				P_SetMobjState(wave, S_BUBBLESHIELDWAVE1);
				// The state change can remove the wave, hence the second test before it is pushed.
				if (!Gone(wave))
					P_InstaThrust(wave, target->angle + side, 4 * target->scale);
			}
	}
	else
	{
		mo->angle = target->angle;
		// Resets the frame counter, so the next blow-up starts at the first frame.
		mo->extravalue1 = 0;
		if (mo->state != &states[S_BUBBLESHIELD1] && !P_SetMobjState(mo, S_BUBBLESHIELD1))
			return false;
		ScaleTo(mo, 5 * target->scale / 4);
		mo->renderflags &= ~RF_DONTDRAW;
		if (player->bubblecool && (leveltime & 1))
			mo->renderflags |= RF_DONTDRAW;
	}
	FollowWithoutCollision(mo, target);
	mo->extravalue2 = mo->color = target->color;
	return true;
}

bool FlameShield(mobj_t *mo)
{
	if (ShieldGone(mo, kFlame))
		return Remove(mo);
	mobj_t *target = mo->target;
	player_t *player = target->player;
	ScaleTo(mo, 5 * target->scale / 4);
	const bool dashing = player->flamedash > 0;
	// The player record keeps no flame meter yet: the shield never flashes.
	const int32_t want = dashing ? S_FLAMESHIELDDASH3 : S_FLAMESHIELD1;
	// Switches state only when dashing begins or ends, so the running animation is not restarted.
	if (mo->state != &states[want] && !P_SetMobjState(mo, want))
		return false;
	if (dashing && (leveltime & 1))
	{
		// The three draws stand in separate statements to fix their order. C++ leaves the order of
		// evaluating call arguments open, and a different order would give different offsets from
		// the same random sequence.
		const fixed16_t dx = P_RandomRange(kFlameLineClass, -36, 36) * target->scale;
		const fixed16_t dy = P_RandomRange(kFlameLineClass, -36, 36) * target->scale;
		const fixed16_t dz = P_RandomRange(kFlameLineClass, -20, 20) * target->scale;
		mobj_t *line = P_SpawnMobj(target->x + dx, target->y + dy, target->z + target->height / 2 + dz, MT_FASTLINE);
		if (!Gone(line) && P_SetMobjState(line, S_FLAMESHIELDLINE1))
		{
			// At three quarters of the zuda's momentum the lines fall behind it.
			line->momx = 3 * target->momx / 4;
			line->momy = 3 * target->momy / 4;
			line->momz = 3 * target->momz / 4;
		}
	}
	mo->angle = MomentumAngle(target, 6 * target->scale);
	P_MoveOrigin(mo, target->x, target->y, MiddleZ(target, mo));
	if (dashing)
	{
		// A new underlay is spawned on each dashing tic, after the move so that it starts from the
		// shield's new place. Its target is the shield, not the zuda.
		mobj_t *under = P_SpawnMobjFromMobj(mo, 0, 0, 0, MT_FLAMESHIELDUNDERLAY);
		if (!Gone(under))
			P_SetTarget2(&under->target, mo);
	}
	return true;
}

bool FlameShieldPaper(mobj_t *mo)
{
	if (TargetLost(mo))
		return Remove(mo);
	mobj_t *target = mo->target;
	// The low bit of extravalue1 picks the side. Both variants stand 8 scaled units off the
	// centre, turned 45 degrees to opposite sides of the facing.
	const bool left = mo->extravalue1 & 1;
	const binangle_t side = target->angle + (left ? ANGLE_90 : ANGLE_270);
	mo->angle = target->angle + (left ? ANGLE_45 : 0u - ANGLE_45);
	P_MoveOrigin(mo, target->x + P_ReturnThrustX(mo, side, 8 * target->scale),
		target->y + P_ReturnThrustY(mo, side, 8 * target->scale), target->z);
	MatchFlags(mo, target);
	return true;
}

bool BubbleTrap(mobj_t *mo)
{
	// Runs on the level clock before the captive is looked at, so empty bubbles sound too and all
	// traps sound in the same tic.
	if (leveltime % 180 == 0)
		Sound(mo, sfx_bubbletrap);
	mobj_t *victim = mo->tracer;
	if (!Live(victim) || !victim->player)
	{
		// Nobody inside: it shrinks and drifts until it pops.
		mo->destscale = 0;
		// The step is a sixteenth of the present scale, so the shrinking slows down as it goes;
		// the minimum of 1 keeps it from stopping. From full scale it takes about 43 tics to fall
		// below the limit.
		mo->scalespeed = std::max<fixed16_t>(mo->scale / 16, 1);
		mo->momx = mo->momx * 31 / 32;
		mo->momy = mo->momy * 31 / 32;
		if (mo->scale < FRACUNIT / 16)
			return Remove(mo);
		return true;
	}
	player_t *player = victim->player;
	// Fixed flags; the link bits stay as they are (the object is linked by them).
	mo->flags = (mo->flags & (MF_NOBLOCKMAP | MF_NOSECTOR)) | MF_NOGRAVITY | MF_NOCLIPHEIGHT | MF_SPECIAL;
	// The captive is lifted by 8 scaled units per tic away from its own floor, which is the
	// ceiling when it is flipped. Gravity is switched off meanwhile and given back at the escape
	// below.
	victim->momz = P_MobjFlip(victim) * 8 * victim->scale;
	victim->flags |= MF_NOGRAVITY;
	victim->momx = victim->momx * 31 / 32;
	victim->momy = victim->momy * 31 / 32;
	const fixed16_t above = (victim->eflags & MFE_VERTICALFLIP) ? victim->ceilingz - (victim->z + victim->height)
																: victim->z - victim->floorz;
	// Stops the lift when the next step would pass 24 scaled units. From the ground at scale 1 the
	// heights are 8, 16 and 24, and there it hovers.
	if (above + victim->momz * P_MobjFlip(victim) > 24 * victim->scale)
		victim->momz = 0;
	const fixed16_t jiggle = (leveltime & 1) ? victim->scale : -victim->scale;
	P_MoveOrigin(mo, victim->x + jiggle, victim->y, victim->z);
	// Mashing: each reversal of the steering past 100 counts.
	const int32_t turning = player->cmd.turning;
	// The last counted steering is kept in movedir, and 0 there passes for not positive, so a
	// first press counts only when turning is positive. Holding one direction adds nothing.
	if (std::abs(turning) > 100 && (turning > 0) != (mo->movedir > 0))
	{
		mo->movedir = turning;
		mo->movecount += 17;
		Sound(mo, sfx_bubblemash);
	}
	if (mo->movecount >= kTrapEscape)
	{
		Sound(victim, sfx_driftclip);
		victim->flags &= ~MF_NOGRAVITY;
		P_KillMobj(mo, victim, victim, 0);
		// The kill may remove the bubble at once, so the answer is looked up afterwards.
		return !Gone(mo);
	}
	return true;
}

bool TripwireBoost(mobj_t *mo)
{
	mobj_t *target = mo->target;
	player_t *player = PlayerOf(target);
	if (TargetLost(mo) || !player || !player->tripwirepass)
		return Remove(mo);
	P_MoveOrigin(mo, target->x, target->y, MiddleZ(target, mo));
	mo->angle = MomentumAngle(target, 6 * target->scale);
	ScaleTo(mo, target->scale);
	const fixed16_t speed = FixedHypot(target->momx, target->momy);
	const fixed16_t top = user_hooks.top_speed ? user_hooks.top_speed(player, false, false) : 0;
	// The limit is one and a half times top speed: with a top of 40 it is 60. Without the hook top
	// is 0, no speed lies below it, and the effect keeps its fast look.
	const bool slow = speed < top + top / 2;
	// A tripwirepass of 1 hides the effect without removing it; only 0 ends it.
	bool hidden = (slow && (leveltime & 1)) || player->tripwirepass < 2 || player->flamedash;
	mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | (hidden ? RF_DONTDRAW : 0u);
	if (player->invincibilitytimer)
		mo->color = (leveltime & 1) ? kInvincFlash : Rainbow(leveltime);
	else if (player->curshield == kFlame)
		mo->color = kKetchup;
	else
		mo->color = 0;
	// The spawn state can be 0, which is no state to switch to, hence the test for a positive
	// number.
	const int32_t want = slow ? S_TRIPWIREBOOST_BOTTOM : mo->info->spawnstate;
	if (want > 0 && mo->state != &states[want] && !P_SetMobjState(mo, want))
		return false;
	P_SetTarget2(&mo->owner, target);
	mo->renderflags |= RF_REDUCEVFX;
	return true;
}

bool TrickIndicator(mobj_t *mo)
{
	mobj_t *target = mo->target;
	player_t *player = PlayerOf(target);
	const bool side = mo->type == MT_SIDETRICK;
	// The side indicator belongs to trickpanel 3 and above, the forward one to exactly 2, so a
	// change of trick removes the wrong one.
	if (TargetLost(mo) || !player || (side ? player->trickpanel < 3 : player->trickpanel != 2))
		return Remove(mo);
	mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | (target->renderflags & RF_DONTDRAW);
	mo->eflags = (mo->eflags & ~MFE_VERTICALFLIP) | (target->eflags & MFE_VERTICALFLIP);
	ScaleTo(mo, side ? target->scale : 6 * target->scale / 5);
	// True on the first call and again after each 36 tics. It is read before the counter moves on,
	// and in that tic P_SetOrigin places the object without smoothing the jump.
	const bool newcycle = mo->movecount == 0;
	mo->movecount = (mo->movecount + 1) % 36;
	mo->angle += static_cast<binangle_t>(mo->movedir);
	// Each tic is 10 degrees, so 36 make a full wave: count 9 is the top at 8 scaled units, count
	// 27 the bottom at -8.
	const fixed16_t bounce = side
		? FixedMul(Sin(static_cast<binangle_t>(mo->movecount) * (ANGLE_90 / 9)), 8 * target->scale)
		: 0;
	const fixed16_t x = target->x + P_ReturnThrustX(mo, mo->angle, target->radius * 2);
	const fixed16_t y = target->y + P_ReturnThrustY(mo, mo->angle, target->radius * 2);
	const fixed16_t z = target->z + target->height / 2 + bounce;
	if (newcycle)
		P_SetOrigin(mo, x, y, z);
	else
		P_MoveOrigin(mo, x, y, z);
	return true;
}

bool InstaShield(mobj_t *mo)
{
	mobj_t *target = mo->target;
	if (TargetLost(mo) || (target->player && !target->player->instashield))
		return Remove(mo);
	FollowExactly(mo, target);
	MatchFlags(mo, target);
	// The toggle follows MatchFlags so that it works on the draw bit that call leaves behind.
	if (mo->type == MT_INSTASHIELDB)
		mo->renderflags ^= RF_DONTDRAW;
	return true;
}

// Puts the linked parts on the corners of a square in chain order; a fifth part would start again
// at the first corner. It reads the box's scale and draw bit, so KarmaHitbox calls it after both
// are set.
void PlaceHitboxCorners(mobj_t *box)
{
	static constexpr int32_t kCorners[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
	int32_t i = 0;
	for (mobj_t *corner : ChainLinks(box->hnext, &mobj_t::hnext))
	{
		const fixed16_t d = FixedMul(kHitboxCorner, box->scale);
		P_MoveOrigin(corner, box->x + kCorners[i % 4][0] * d, box->y + kCorners[i % 4][1] * d, box->z);
		corner->renderflags = (corner->renderflags & ~RF_DONTDRAW) | (box->renderflags & RF_DONTDRAW);
		i++;
	}
}

bool KarmaHitbox(mobj_t *mo)
{
	mobj_t *target = mo->target;
	player_t *player = PlayerOf(target);
	// Without the game hook this counts as a game without bumpers, and the box is removed.
	const bool bumpers = inter_hooks.game && inter_hooks.game().bumpers;
	if (TargetLost(mo) || !player || player->spectator || !bumpers)
		return Remove(mo);
	P_MoveOrigin(mo, target->x, target->y, target->z);
	mo->angle = target->angle;
	ScaleTo(mo, target->scale);
	mo->color = target->color;
	mo->colorized = 1;
	// Set after ScaleTo, as both sizes are built from the new scale.
	mo->radius = 24 * mo->scale;
	mo->height = 48 * mo->scale;
	if (mo->state != &states[S_PLAYERBOMB1] && !P_SetMobjState(mo, S_PLAYERBOMB1))
		return false;
	const bool blink = player->flashing && (leveltime & 1);
	mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | (blink ? RF_DONTDRAW : 0u);
	PlaceHitboxCorners(mo);
	return true;
}

bool BattlePoint(mobj_t *mo)
{
	if (TargetLost(mo))
		return Remove(mo);
	mobj_t *target = mo->target;
	const fixed16_t goal = 48 * target->scale, step = 8 * target->scale;
	// The height above the middle moves 8 scaled units per tic towards 48, six tics from 0. The
	// min and max stop it at the goal, and it also comes down if the target shrinks.
	mo->movefactor = mo->movefactor < goal ? std::min(goal, mo->movefactor + step)
										   : std::max(goal, mo->movefactor - step);
	P_MoveOrigin(mo, target->x, target->y, MiddleZ(target, mo) + P_MobjFlip(target) * mo->movefactor);
	MatchFlags(mo, target);
	return true;
}

bool BoostBoom(mobj_t *mo)
{
	// The counter in extravalue1 is the age in tics; the flash and the first sound belong to age
	// 0.
	if (mo->extravalue1 == 0)
	{
		mobj_t *flash = P_SpawnMobjFromMobj(mo, P_ReturnThrustX(mo, mo->angle, 64 * FRACUNIT),
			P_ReturnThrustY(mo, mo->angle, 64 * FRACUNIT), 0, MT_THOK);
		if (!Gone(flash) && P_SetMobjState(flash, S_FZEROBOOM1))
			P_SetScale(flash, 2 * mo->scale);
		Sound(mo, mo->info->seesound);
	}
	if (mo->extravalue1 < 2 && (!behave_hooks.sound_playing || !behave_hooks.sound_playing(mo, mo->info->attacksound)))
		Sound(mo, mo->info->attacksound);
	// The first eight calls give no smoke; from the ninth on there are three puffs per call.
	// Nothing here ends the object.
	if (++mo->extravalue1 > 8)
	{
		for (const mobjtype_t type : {MT_THOK, MT_SMOKE, MT_SMOKE})
		{
			const fixed16_t dx = P_RandomRange(kBoomSmokeClass, -16, 16) * mo->scale;
			const fixed16_t dy = P_RandomRange(kBoomSmokeClass, -16, 16) * mo->scale;
			mobj_t *smoke = P_SpawnMobj(mo->x + dx, mo->y + dy, mo->z, type);
			if (!Gone(smoke))
				P_SetMobjState(smoke, S_FZSLOWSMOKE1);
		}
	}
	return true;
}

bool KarmaFirework(mobj_t *mo)
{
	// No vertical speed means the rocket has reached its peak or come to rest.
	if (mo->momz == 0)
		return Remove(mo);
	if (!(mo->flags & MF_NOGRAVITY))
	{
		mobj_t *trail = P_SpawnMobj(mo->x, mo->y, mo->z, MT_THOK);
		if (!Gone(trail) && P_SetMobjState(trail, S_KARMAFIREWORKTRAIL))
		{
			trail->color = mo->color;
			trail->destscale = 0;
			trail->scalespeed = mo->scale / 12;
		}
	}
	return true;
}

bool RingSparks(mobj_t *mo)
{
	if (TargetLost(mo))
		return Remove(mo);
	mobj_t *target = mo->target;
	const fixed16_t z = target->z + ((target->eflags & MFE_VERTICALFLIP) ? -target->height : target->height);
	P_MoveOrigin(mo, target->x + P_ReturnThrustX(mo, mo->angle, FRACUNIT),
		target->y + P_ReturnThrustY(mo, mo->angle, FRACUNIT), z);
	MatchFlags(mo, target);
	return true;
}

bool Gainax(mobj_t *mo)
{
	mobj_t *target = mo->target;
	player_t *player = PlayerOf(target);
	if (TargetLost(mo) || !player || !(player->pflags & PF_GAINAX) || player->drift)
		return Remove(mo);
	mo->angle = target->angle;
	const binangle_t dir = target->angle + static_cast<binangle_t>(mo->movedir);
	// The distances use mapobjectscale, so they do not grow or shrink with the zuda.
	P_MoveOrigin(mo, target->x + P_ReturnThrustX(mo, dir, 34 * mapobjectscale),
		target->y + P_ReturnThrustY(mo, dir, 34 * mapobjectscale), target->z + 32 * mapobjectscale);
	MatchFlags(mo, target);
	return true;
}

bool TireGrease(mobj_t *mo)
{
	mobj_t *target = mo->target;
	player_t *player = PlayerOf(target);
	if (TargetLost(mo) || !player || !player->tiregrease)
		return Remove(mo);
	const binangle_t turn = FixedAngle(40 * FRACUNIT);
	// The low bit of extravalue1 picks one of two places, 40 degrees to either side of straight
	// behind.
	const binangle_t dir = target->angle + ANGLE_180 + ((mo->extravalue1 & 1) ? turn : 0u - turn);
	const fixed16_t z = target->z + ((target->eflags & MFE_VERTICALFLIP) ? target->height : 0);
	P_MoveOrigin(mo, target->x + P_ReturnThrustX(mo, dir, target->radius),
		target->y + P_ReturnThrustY(mo, dir, target->radius), z);
	mo->angle = dir;
	// Fades as the grease runs out: a full timer gives -1, which is raised to 0 and shows solid,
	// half a timer gives 5, and the last eleventh gives 10, which hides it.
	const int32_t level = 10 - player->tiregrease * 11 / greasetics;
	const bool hidden = !P_IsObjectOnGround(target) || (leveltime & 1) || level >= 10;
	mo->renderflags = (mo->renderflags & ~RF_DONTDRAW) | (hidden ? RF_DONTDRAW : 0u);
	SetTranslucency(mo, std::max(level, 0));
	P_SetTarget2(&mo->owner, target);
	mo->renderflags |= RF_REDUCEVFX;
	return true;
}

} // namespace

// Types without a routine here come back with true and are left as they are.
bool P_CompanionThink(mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_DRIFTEXPLODE: return DriftExplode(mo);
	case MT_BOOSTFLAME: return BoostFlame(mo);
	case MT_INVULNFLASH: return InvulnFlash(mo);
	case MT_BRAKEDRIFT: return BrakeDrift(mo);
	case MT_JANKSPARK: return JankSpark(mo);
	case MT_PLAYERRETICULE: return Reticule(mo);
	case MT_LIGHTNINGSHIELD: return LightningShield(mo);
	case MT_BUBBLESHIELD: return BubbleShield(mo);
	case MT_FLAMESHIELD: return FlameShield(mo);
	case MT_FLAMESHIELDPAPER: return FlameShieldPaper(mo);
	case MT_BUBBLESHIELDTRAP: return BubbleTrap(mo);
	case MT_TRIPWIREBOOST: return TripwireBoost(mo);
	case MT_SIDETRICK:
	case MT_FORWARDTRICK: return TrickIndicator(mo);
	case MT_INSTASHIELDA:
	case MT_INSTASHIELDB: return InstaShield(mo);
	case MT_KARMAHITBOX: return KarmaHitbox(mo);
	case MT_BATTLEPOINT: return BattlePoint(mo);
	case MT_FZEROBOOM: return BoostBoom(mo);
	case MT_KARMAFIREWORK: return KarmaFirework(mo);
	case MT_RINGSPARKS: return RingSparks(mo);
	case MT_GAINAX: return Gainax(mo);
	case MT_TIREGREASE: return TireGrease(mo);
	default: return true;
	}
}

bool P_ZudaItemThink(mobj_t *mo)
{
	return P_ThrownItemThink(mo);
}
