// The small rules around a hit: the insta-shield, battle points and bumpers,
// the super-ring queue, the end of a grow or shrink, the zuda's colour
// effects and the flash and explosion effects of mines.
#include <algorithm>

#include "game/g_game.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_round.h"
#include "kart/k_zuda_rules.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "world/p_specials.h"

namespace
{

constexpr int32_t kItemTime = 280;
constexpr uint32_t kFullBright = 0x100000;
constexpr randclass_t kExplosionRandom = 19;
// Colours of the colour effects.
constexpr uint16_t kBlack = 5, kCrimson = 23, kKetchup = 27, kCreamsicle = 30, kCyan = 67, kPeriwinkle = 81,
				   kInvincFlash = 153;

// Turns an object already removed when its spawn call returns into nullptr, so callers need a
// single null test before touching it.
mobj_t *Spawn(fixed16_t x, fixed16_t y, fixed16_t z, zudaitemobj_t kind)
{
	mobj_t *mo = P_SpawnMobj(x, y, z, K_ItemType(kind));
	return P_MobjWasRemoved(mo) ? nullptr : mo;
}

// Without the hook the count is 0: K_TakeBumpersFromPlayer then takes nothing and
// K_GiveBumpersToPlayer numbers its bumpers from 0.
int32_t Bumpers(const player_t *player)
{
	return racehooks.bumpers ? racehooks.bumpers(player) : 0;
}

// ------------------------------------------------------------------ colour

struct look_t
{
	uint16_t color;
	bool colorized;
	bool bright;
};

// The colour of the effects below invincibility: grow or shrink, the bomb's
// pass-back delay, the ring boost and the ice cube.
look_t LesserEffects(const player_t *player, look_t own)
{
	// The tests run in order of priority. The timer is negative while shrunk, and % 5 == 0 holds
	// for both signs: -10 gives kCreamsicle, while -9 falls through, so a lower effect can show on
	// the four tics between.
	if (player->growshrinktimer && player->growshrinktimer % 5 == 0)
		return {player->growshrinktimer < 0 ? kCreamsicle : kPeriwinkle, true, true};
	if (player->bolzantransferdelay)
		return {(player->bolzantransferdelay & 1) ? kBlack : kCrimson, true, own.bright};
	if (player->ringboost)
		return {own.color, (leveltime & 1) != 0, true};
	if (player->icefrozen)
		return {kCyan, true, own.bright};
	return own;
}

// Picks one look by priority: a dead or respawning zuda keeps its dye, then comes the
// bolzanexplode blink, then invincibility, then LesserEffects. It reads player->mo unchecked, so
// the caller must first rule out a removed object, as K_ZudaResetPlayerColor does.
look_t ZudaLook(const player_t *player)
{
	const look_t own{player->dye, false, false};
	const mobj_t *mo = player->mo;
	if (mo->health <= 0 || player->playerstate == PST_DEAD || player->respawn.state == 1)
		return own;
	// The blink quickens as the count falls, because the mask halves with every 35 tics. At 40 the
	// mask is 3, so every fourth tic blinks; at 20 it is 1, so every second does. The wider mask
	// alternates the colours: 20 & 3 is 0 and gives kBlack, 18 & 3 is 2 and gives kCrimson.
	if (const int32_t a = player->bolzanexplode; a > 0 && (a & ((2 << (a / 35)) - 1)) == 0)
		return {(a & ((4 << (a / 35)) - 1)) ? kCrimson : kBlack, true, true};
	if (const int32_t b = player->invincibilitytimer; b > 0)
	{
		// Above 350 tics every tic is coloured: odd ones step through the rainbow, even ones show
		// the flash colour.
		if (b > kItemTime + 70)
			return {(leveltime & 1) ? K_RainbowColor(leveltime / 2) : kInvincFlash, true, true};
		// From 350 tics down the flashes thin out as a sign that the effect is ending. The divisor
		// is 2 at 350, 3 at 280 and 6 near 0. It is never below 2, so the modulo cannot divide by
		// zero.
		if (leveltime % ((kItemTime + 70 - b) / 2 / 35 + 2) == 0)
			return {kInvincFlash, true, true};
		// Between flashes the lesser effects show through, but stay fullbright for as long as
		// invincibility lasts.
		look_t look = LesserEffects(player, own);
		look.bright = true;
		return look;
	}
	return LesserEffects(player, own);
}

// ------------------------------------------------------------------ mine explosions

fixed16_t RandomWithin(fixed16_t half)
{
	// The shift drops the fraction, so a half-width of 16.5 units gives whole offsets from -16 to
	// 16. A negative value becomes 0, which keeps the random range from being reversed.
	const int32_t whole = std::max(0, half >> FRACBITS);
	return P_RandomRange(kExplosionRandom, -whole, whole) * FRACUNIT;
}

// A point within the object's box: x and y within its radius, z within its height.
mobj_t *SpawnAround(mobj_t *source, zudaitemobj_t kind)
{
	// The three draws are separate statements so that x, y and z take their random numbers in a
	// fixed order. As arguments of one call their order would be unspecified in C++.
	const fixed16_t x = K_Saturate(static_cast<int64_t>(source->x) + RandomWithin(source->radius));
	const fixed16_t y = K_Saturate(static_cast<int64_t>(source->y) + RandomWithin(source->radius));
	const fixed16_t z = K_Saturate(static_cast<int64_t>(source->z) +
		P_RandomRange(kExplosionRandom, 0, std::max(0, source->height >> FRACBITS)) * static_cast<int64_t>(FRACUNIT));
	return Spawn(x, y, z, kind);
}

// Clears each flip bit before copying it, so an upright source also sets a flipped object upright.
// SmokeRing calls this before P_MobjFlip, which gives the sign of the vertical momentum.
void CopyFlip(const mobj_t *from, mobj_t *mo)
{
	mo->eflags = (mo->eflags & ~MFE_VERTICALFLIP) | (from->eflags & MFE_VERTICALFLIP);
	mo->flags2 = (mo->flags2 & ~MF2_OBJECTFLIP) | (from->flags2 & MF2_OBJECTFLIP);
}

// Sets a target size and a step of a twelfth of scale. From scale to ten times scale is 9 * 12 =
// 108 steps, so a short-lived object goes before it reaches full size.
void Grow(mobj_t *mo, fixed16_t scale, int32_t times)
{
	mo->destscale = K_Saturate(static_cast<int64_t>(scale) * times);
	mo->scalespeed = scale / 12;
}

// Adds to any hitlag the object already has instead of replacing it.
void Hide(mobj_t *mo, int32_t hitlag)
{
	mo->hitlag = K_Saturate(static_cast<int64_t>(mo->hitlag) + hitlag);
	mo->renderflags |= RF_DONTDRAW;
}

fixed16_t RandomScaled(int32_t lo, int32_t hi, fixed16_t scale)
{
	return K_Saturate(static_cast<int64_t>(P_RandomRange(kExplosionRandom, lo, hi)) * scale);
}

// Under water the vertical speed drops to 58.5 percent, so 20 units become 11.7. The caller's sign
// is kept.
fixed16_t UnderwaterMomZ(const mobj_t *mo, fixed16_t momz)
{
	return (mo->eflags & MFE_UNDERWATER) ? K_Saturate(static_cast<int64_t>(momz) * 117 / 200) : momz;
}

void SmokeRing(mobj_t *source, uint16_t color, int32_t hitlag)
{
	const fixed16_t scale = source->scale;
	for (uint32_t i = 0; i < 32; i++)
	{
		if (mobj_t *smoke = Spawn(source->x, source->y, source->z, ZITEM_SMOKE))
		{
			P_SetMobjState(smoke, zuda_item_hooks.states[ZSTATE_OPAQUESMOKE1]);
			// 32 steps of 1 << 27 make exactly one full turn, 11.25 degrees apart; i = 8 gives 90
			// degrees. The counter is unsigned because the later shifts do not fit a signed 32-bit
			// value.
			smoke->angle = i << 27;
			P_SetScale(smoke, scale);
			Grow(smoke, scale, 10);
			P_InstaThrust(smoke, smoke->angle, FixedMul(20 * FRACUNIT, scale));
			Hide(smoke, hitlag);
		}
		if (mobj_t *boom = SpawnAround(source, ZITEM_BOOMEXPLODE))
		{
			CopyFlip(source, boom);
			P_SetScale(boom, scale);
			Grow(boom, scale, 6);
			boom->momx = RandomScaled(-10, 10, scale);
			boom->momy = RandomScaled(-10, 10, scale);
			boom->momz = UnderwaterMomZ(boom, RandomScaled(-20, 20, scale) * P_MobjFlip(boom));
			boom->color = color;
			Hide(boom, hitlag);
		}
	}
}

void SmokeAndSparks(mobj_t *source, uint16_t color, int32_t hitlag)
{
	const fixed16_t scale = source->scale;
	for (int32_t i = 0; i < 16; i++)
	{
		if (mobj_t *smoke = SpawnAround(source, ZITEM_SMOKE))
		{
			P_SetMobjState(smoke, zuda_item_hooks.states[ZSTATE_OPAQUESMOKE1]);
			Grow(smoke, scale, 10);
			// Must follow P_SetMobjState, which loads the state's own duration into tics.
			smoke->tics = 30;
			smoke->momz = RandomScaled(3, 7, scale);
			Hide(smoke, hitlag);
		}
		if (mobj_t *spark = SpawnAround(source, ZITEM_BOOMPARTICLE))
		{
			Grow(spark, scale, 5);
			spark->momx = RandomScaled(-20, 20, scale);
			spark->momy = RandomScaled(-20, 20, scale);
			fixed16_t momz = RandomScaled(15, 45, scale) * P_MobjFlip(spark);
			// About half of the sparks are sent the opposite way, so they fly both up and down
			// from the source.
			if (P_RandomFixed(kExplosionRandom) <= 0x7FFF)
				momz = -momz;
			spark->momz = UnderwaterMomZ(spark, momz);
			spark->tics = 70;
			spark->color = color;
			Hide(spark, hitlag);
		}
	}
}

} // namespace

// ------------------------------------------------------------------ hits

void K_DoInstashield(player_t *player)
{
	// The counter is also the guard: while it is nonzero, further hits neither restart it nor add
	// another sound and pair of layers.
	if (player->instashield)
		return;
	player->instashield = 15;
	mobj_t *mo = player->mo;
	K_ZudaSound(mo, "sfx_cdpcm9", 255);
	for (zudaitemobj_t kind : {ZITEM_INSTASHIELDA, ZITEM_INSTASHIELDB})
		if (mobj_t *layer = Spawn(mo->x, mo->y, mo->z, kind))
		{
			// Taking over the zuda's previous position lets the layers' first drawn movement match
			// the zuda's.
			layer->old_x = mo->old_x;
			layer->old_y = mo->old_y;
			layer->old_z = mo->old_z;
			P_SetTarget2(&layer->target, mo);
		}
}

void K_GivePointsToPlayer(player_t *player, player_t *victim, int32_t points)
{
	P_AddPlayerScore(player, points);
	if (zuda_damage_hooks.battle_points)
		zuda_damage_hooks.battle_points(player, victim, points);
}

void K_BattleAwardHit(player_t *player, player_t *victim, mobj_t *inflictor, int32_t bumpers)
{
	if (!player || !victim || player == victim || !(gametyperules & GTR_POINTLIMIT) || player->exiting)
		return;
	// True when the hit covers all the health the victim has left: with bumpers at 2, a health of
	// 1 or 2 counts and 3 does not.
	const bool last = !P_MobjWasRemoved(victim->mo) && victim->mo->health > 0 && victim->mo->health <= bumpers;
	const bool withbumpers = gametyperules & GTR_BUMPERS;
	if (P_MobjWasRemoved(inflictor))
		inflictor = nullptr;
	int32_t points = 1;
	// This case comes first on purpose: a banana with health above 1 is worth 1 point even against
	// a wanted victim or on a last bumper.
	if (inflictor && inflictor->type == K_ItemType(ZITEM_BANANA) && inflictor->health > 1)
		points = 1;
	else if (zuda_damage_hooks.player_wanted && zuda_damage_hooks.player_wanted(victim))
		points = 3;
	else if (withbumpers && last)
		points = 2;
	// The score is tested before this hit's points are added. With a limit of 10, a player at 9
	// does not end the round here, but one already at 10 does. The test for a positive limit must
	// precede the cast, which would turn a negative limit into a huge one.
	if (withbumpers && last && g_pointlimit > 0 && player->roundscore >= static_cast<uint32_t>(g_pointlimit))
	{
		if (zuda_damage_hooks.end_battle_round)
			zuda_damage_hooks.end_battle_round(player);
		const mobj_t *from = inflictor ? inflictor : player->mo;
		if (zuda_damage_hooks.round_win_camera && zuda_hooks.point_to_angle && from && victim->mo)
		{
			const binangle_t angle = zuda_hooks.point_to_angle(victim->mo->x - from->x, victim->mo->y - from->y);
			// The camera angle is the direction from the hitter to the victim turned by 135
			// degrees; binary angles wrap by themselves.
			zuda_damage_hooks.round_win_camera(victim->mo, angle + 0x60000000, K_ScaledUnits(200, mapobjectscale), 280,
				128);
		}
	}
	K_GivePointsToPlayer(player, victim, points);
}

void K_GiveBumpersToPlayer(player_t *player, player_t *victim, int32_t amount)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo) || amount <= 0)
		return;
	// Read before health is raised below, so new bumpers continue the numbering: a player with 1
	// who gets 2 receives numbers 1 and 2.
	const int32_t first = Bumpers(player);
	for (int32_t i = first; i < first + amount; i++)
	{
		const fixed16_t x = K_Saturate(static_cast<int64_t>(mo->x) + P_ReturnThrustX(mo, mo->angle, -64 * FRACUNIT));
		const fixed16_t y = K_Saturate(static_cast<int64_t>(mo->y) + P_ReturnThrustY(mo, mo->angle, -64 * FRACUNIT));
		mobj_t *bumper = Spawn(x, y, mo->z, ZITEM_BATTLEBUMPER);
		if (!bumper)
			continue;
		bumper->threshold = i;
		if (victim && !P_MobjWasRemoved(victim->mo))
			P_SetTarget2(&bumper->tracer, victim->mo);
		P_SetTarget2(&bumper->target, mo);
		// Number 2 starts at 180 degrees, number 3 at 240 and number 4 at 270. Numbers 0 and 1
		// start at 0, which also avoids dividing by zero.
		bumper->angle = i >= 2 ? static_cast<binangle_t>(i - 1) * FixedAngle(360 * FRACUNIT / i) : 0;
		bumper->color = (victim ? victim : player)->dye;
		const zudaitemstate_t state = i == 0 ? ZSTATE_BATTLEBUMPER3
			: i == 1                         ? ZSTATE_BATTLEBUMPER2
											 : ZSTATE_BATTLEBUMPER1;
		P_SetMobjState(bumper, zuda_item_hooks.states[state]);
	}
	mo->health = K_Saturate(static_cast<int64_t>(mo->health) + amount);
}

void K_TakeBumpersFromPlayer(player_t *player, player_t *victim, int32_t amount)
{
	// Limits the gift to what the victim has: asking for 3 from a victim with 1 gives 1. The
	// victim's own count is not lowered here.
	amount = std::min(amount, Bumpers(victim));
	if (amount <= 0 || !player)
		return;
	K_GiveBumpersToPlayer(player, victim, amount);
	K_ZudaSound(player->mo, "sfx_3db06", 255);
}

void K_BumperInflate(player_t *player)
{
	if (!(gametyperules & GTR_BUMPERS))
		return;
	player->bumperinflate = 3;
	if (player->mo && player->mo->health > 1)
		K_ZudaSound(player->mo, "sfx_cdpcm9", 255);
}

void K_AwardPlayerRings(player_t *player, int32_t amount, bool overload)
{
	if (!overload)
	{
		// Rings held, on their way and queued all count toward the cap of 20. With 12, 3 and 2 the
		// total is 17, so an award of 5 is cut to 3.
		const int32_t total = player->rings + player->pickuprings + player->superring;
		if (total + amount > 20)
		{
			if (total >= 20)
				return;
			amount = 20 - total;
		}
	}
	// With overload only the 16-bit range of the queue limits the award. A sum outside it is
	// dropped whole, since the cast would wrap it.
	const int32_t queued = player->superring + amount;
	if (queued >= 0 && queued <= UINT16_MAX)
		player->superring = static_cast<uint16_t>(queued);
}

// ------------------------------------------------------------------ grow, shrink and colour

void K_RemoveGrowShrink(player_t *player)
{
	if (mobj_t *mo = player->mo; !P_MobjWasRemoved(mo))
	{
		if (player->growshrinktimer > 0)
			K_ZudaSound(mo, "sfx_kc59", 255);
		else if (player->growshrinktimer < 0)
			K_ZudaSound(mo, "sfx_kc5a", 255);
		// Cleared after its sign has chosen the sound, but before the colour reset, because
		// ZudaLook would otherwise still see the grow or shrink.
		player->growshrinktimer = 0;
		K_ZudaResetPlayerColor(player);
		mo->destscale = mapobjectscale;
		if ((player->pflags & PF_SHRINKACTIVE) && !player->bot && !modeattacking)
			mo->destscale /= 2;
		mo->scalespeed = mapobjectscale / 35;
	}
	// Repeated outside the block so that the effect also ends for a player without a live object.
	player->growshrinktimer = 0;
}

void K_ZudaResetPlayerColor(player_t *player)
{
	mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo))
		return;
	look_t look = ZudaLook(player);
	if (player->curshield != KSHIELD_NONE && player->curshield != KSHIELD_BUBBLE)
		look.bright = true;
	mo->color = look.color;
	mo->colorized = look.colorized;
	// Fullbright is removed only if the current state does not ask for it itself; without the hook
	// it is simply removed.
	if (look.bright)
		mo->frame |= kFullBright;
	else if (!(zuda_damage_hooks.state_frame && (zuda_damage_hooks.state_frame(mo) & kFullBright)))
		mo->frame &= ~kFullBright;
}

// ------------------------------------------------------------------ mines

void K_MineFlashScreen(mobj_t *source)
{
	if (P_MobjWasRemoved(source))
		return;
	K_ZudaSound(source, "sfx_v3u4e", 255);
	// The shift makes the reach 4096 units at normal scale, used for both the quake and the flash.
	const fixed16_t reach = K_Saturate(static_cast<int64_t>(source->scale) << 12);
	P_StartQuakeFromMobj(18, K_Saturate(static_cast<int64_t>(source->scale) * 55), reach, source);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *player = &players[i];
		if (!playeringame[i] || player->spectator || !P_IsDisplayPlayer(player) || P_MobjWasRemoved(player->mo))
			continue;
		const fixed16_t dx = K_Saturate(static_cast<int64_t>(player->mo->x) - source->x);
		const fixed16_t dy = K_Saturate(static_cast<int64_t>(player->mo->y) - source->y);
		// The timer is shared by all local players: once one has set it, the rest of the loop
		// flashes nobody else. The distance ignores height and is tested before the line of sight.
		if (bombflashtimer || FixedHypot(dx, dy) >= reach)
			continue;
		if (!P_CheckSight(player->mo, source))
			continue;
		bombflashtimer = 70;
		P_FlashPal(player, PAL_WHITE, 1);
	}
}

void K_SpawnMineExplosion(mobj_t *source, uint16_t color, int32_t hitlag)
{
	if (P_MobjWasRemoved(source))
		return;
	if (!color)
		color = kKetchup;
	if (mobj_t *smoldering = Spawn(source->x, source->y, source->z, ZITEM_SMOLDERING))
	{
		CopyFlip(source, smoldering);
		// A source that is not drawn leaves a smoldering object that is not drawn either.
		smoldering->renderflags |= source->renderflags & RF_DONTDRAW;
		smoldering->tics = 105;
		smoldering->hitlag = K_Saturate(static_cast<int64_t>(smoldering->hitlag) + hitlag);
	}
	SmokeRing(source, color, hitlag);
	SmokeAndSparks(source, color, hitlag);
	if (zuda_damage_hooks.shock_wave)
		zuda_damage_hooks.shock_wave(source, hitlag);
}

void K_SpawnLandMineExplosion(mobj_t *source, uint16_t color, int32_t hitlag)
{
	if (P_MobjWasRemoved(source))
		return;
	const fixed16_t scale = source->scale;
	if (mobj_t *smoldering = Spawn(source->x, source->y, source->z, ZITEM_SMOLDERING))
	{
		P_SetScale(smoldering, scale);
		smoldering->tics = 105;
		smoldering->hitlag = hitlag;
	}
	const fixed16_t z = K_Saturate(static_cast<int64_t>(source->z) + scale);
	for (int32_t i = 1; i <= 15; i++)
	{
		mobj_t *boom = Spawn(source->x, source->y, z, ZITEM_BOOMEXPLODE);
		if (!boom)
			continue;
		boom->color = color;
		// The index sets both the tics and the climb: the first boom gets 1 tic and 2.5 units of
		// speed at normal scale, the last 15 tics and 37.5 units.
		boom->tics = i;
		boom->hitlag = hitlag;
		boom->renderflags |= RF_DONTDRAW;
		P_SetScale(boom, K_Saturate(static_cast<int64_t>(scale) * 4));
		// Halving the product gives sideways speeds in half units, from -1.5 to 1.5 at normal
		// scale, so the column stays narrow.
		boom->momx = K_Saturate(static_cast<int64_t>(P_RandomRange(kExplosionRandom, -3, 3)) * scale / 2);
		boom->momy = K_Saturate(static_cast<int64_t>(P_RandomRange(kExplosionRandom, -3, 3)) * scale / 2);
		boom->momz = K_Saturate(static_cast<int64_t>(5 * i) * scale / 2 * P_MobjFlip(boom));
	}
}
