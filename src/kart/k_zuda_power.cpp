// What items and track objects do to a zuda directly: the sneaker boost, the
// pogo-spring launch, invincibility, shrink, the lightning shield's discharge
// and the flame shield's meter length.
#include <algorithm>
#include <cstdlib>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "kart/k_collide.h"

namespace
{

constexpr randclass_t kLightningRandom = 3;

bool Live(const mobj_t *mo)
{
	return !P_MobjWasRemoved(mo);
}

// A flame on the target that copies its flip.
mobj_t *SpawnBoostFlame(mobj_t *target, fixed16_t scale)
{
	mobj_t *flame = P_SpawnMobj(target->x, target->y, target->z, K_ItemType(ZITEM_BOOSTFLAME));
	if (!Live(flame))
		return nullptr;
	P_SetTarget2(&flame->target, target);
	flame->destscale = scale;
	P_SetScale(flame, scale);
	K_FlipFromObject(flame, target);
	return flame;
}

// Kind 2 stands for rocket sneakers, whose flames sit on the chained rockets; any other kind gets
// one flame on the zuda itself.
void SpawnSneakerFlames(player_t *player, int32_t kind)
{
	mobj_t *mo = player->mo;
	if (kind != 2)
	{
		SpawnBoostFlame(mo, mo->scale);
		return;
	}
	// One flame on each rocket sneaker of the chain that has none yet.
	for (mobj_t *rocket = mo->hnext; Live(rocket) && rocket != mo; rocket = rocket->hnext)
	{
		// A rocket keeps its flame in tracer, so a rocket whose flame still lives is passed over
		// and one whose flame is gone gets a new one.
		if (!K_IsItemType(rocket, ZITEM_ROCKETSNEAKER) || Live(rocket->tracer))
			continue;
		if (mobj_t *flame = SpawnBoostFlame(rocket, FixedMul(rocket->scale, 3 * FRACUNIT / 4)))
			P_SetTarget2(&rocket->tracer, flame);
	}
}

// Runs before the boost and sets the flag once. A floorboost of 0 means the sneaker did not come
// from the floor, and finished or disqualified players earn nothing.
void NoteSneakerPanel(player_t *player)
{
	if (player->floorboost == 0 || player->exiting || (player->pflags & PF_NOCONTEST) ||
		player->roundconditions.touchedsneakerpanel)
		return;
	player->roundconditions.touchedsneakerpanel = true;
	player->roundconditions.recheck = true;
}

// The trick state of a launch, its indicator's colour and the boost it keeps.
void StartTrick(player_t *player, fixed16_t &thrust)
{
	mobj_t *mo = player->mo;
	player->trickpanel = 1;
	player->pflags |= PF_TRICKDELAY;
	// The colour comes from the thrust before the increase below, so a running sneaker or
	// invincibility strengthens the launch without changing its colour.
	const uint16_t color = K_PogoLaunchColor(thrust);
	mobj_t *indicator = player->trickIndicator;
	for (mobj_t *part : {indicator, Live(indicator) ? indicator->tracer : nullptr})
	{
		if (!Live(part))
			continue;
		part->destscale = mo->scale / 4;
		P_SetScale(part, part->destscale);
		part->rollangle = 0;
		part->color = color;
		P_SetMobjState(part,
			zuda_item_hooks.states[part == indicator ? ZSTATE_TRICKINDICATOR_UNDERLAY : ZSTATE_TRICKINDICATOR_OVERLAY]);
	}
	// thrust is the caller's variable: half as much again goes back to K_DoPogoSpring, which turns
	// it into momentum.
	if (player->sneakertimer || player->invincibilitytimer)
		thrust = FixedMul(thrust, 3 * FRACUNIT / 2);
	player->tricktime = 0;
	const fixed16_t top = K_GetZudaSpeed(player, false, false);
	fixed16_t power = 0;
	// Only speed above the top speed is kept. At 1.5 times the top, the excess 0.5 times 5/4 gives
	// 0.625; at or below the top the power stays 0. The test of top also keeps the division from a
	// zero divisor.
	if (top > 0 && player->speed > top)
		power = FixedMul(5 * FRACUNIT / 4, FixedDiv(player->speed, top) - FRACUNIT);
	player->trickboostpower = FixedDiv(power, K_GrowShrinkSpeedMul(player));
	player->fastfall = 0;
}

// The leader's distance to the finish: the last slot in first place, 0 for none.
uint32_t LeaderDistance()
{
	uint32_t distance = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && players[i].position == 1)
			distance = players[i].distancetofinish;
	return distance;
}

int32_t PlayingCount()
{
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] && !players[i].spectator;
	return count;
}

void SpawnLightningEffects(mobj_t *mo)
{
	const int32_t thok = K_ItemType(ZITEM_THOK);
	auto effect = [&](fixed16_t x, fixed16_t y, int32_t state) {
		mobj_t *fx = P_SpawnMobj(x, y, mo->z, thok);
		if (!Live(fx))
			return fx;
		P_SetMobjState(fx, zuda_item_hooks.states[state]);
		P_SetTarget2(&fx->target, mo);
		return Live(fx) ? fx : nullptr;
	};
	const struct
	{
		zudaitemstate_t state;
		uint16_t color;
	} rings[] = {{ZSTATE_LZIO11, 65}, {ZSTATE_LZIO21, 67}}; // teal, cyan
	for (const auto &ring : rings)
		if (mobj_t *fx = effect(mo->x, mo->y, ring.state))
		{
			fx->color = ring.color;
			P_SetScale(fx, fx->destscale = FixedMul(mo->scale, 7 * FRACUNIT / 2));
		}
	for (int32_t i = 0; i < 7; i++)
		if (mobj_t *fx = effect(mo->x, mo->y, ZSTATE_KLIT1))
		{
			// Each bolt draws its angle first and its fuse second; swapping the two would hand
			// them different numbers from the same random sequence.
			fx->angle = static_cast<binangle_t>(P_RandomRange(kLightningRandom, 0, 359)) * ANG1;
			fx->fuse = P_RandomRange(kLightningRandom, 20, 50);
		}
	const fixed16_t radius = K_ScaledUnits(320, mo->scale);
	for (int32_t i = 0; i < 15; i++)
	{
		// 512 fine angles are 22.5 degrees, the same step as ANGLE_22h below, so each spark faces
		// away from the centre. Spark 4 stands at fine angle 2048, 90 degrees, and faces 90
		// degrees.
		const int32_t fine = i * 512;
		const fixed16_t x = FixedWrapAdd(mo->x, FixedMul(radius, finecosine[fine]));
		const fixed16_t y = FixedWrapAdd(mo->y, FixedMul(radius, finesine[fine]));
		if (mobj_t *fx = effect(x, y, ZSTATE_KSPARK1))
		{
			fx->angle = static_cast<binangle_t>(i) * ANGLE_22h;
			fx->extravalue1 = 320;
			P_SetScale(fx, fx->destscale = FixedMul(mo->scale, 3 * FRACUNIT));
		}
	}
}

} // namespace

// kind matters only to the flames. The timer is set and not added to, so a second sneaker renews
// the boost instead of lengthening it.
void K_DoSneaker(player_t *player, int32_t kind)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	NoteSneakerPanel(player);
	// With other floorboost values the boost is renewed silently: no sound, no dust and no higher
	// sneaker count.
	if (player->floorboost == 0 || player->floorboost == 3)
	{
		K_ZudaStopSound(mo, "sfx_cdfm01");
		K_ZudaStopSound(mo, "sfx_cdfm40");
		// Read before the count goes up, so the first sneaker of a boost gets one sound and
		// stacked ones the other.
		K_ZudaSound(mo, player->numsneakers == 0 ? "sfx_cdfm01" : "sfx_cdfm40", 255);
		K_SpawnDashDustRelease(player);
		// The camera's push shrinks as the present boost nears one half: a speedboost of 0 gives
		// 1, a quarter gives 0.5. The test keeps it from turning negative.
		if (player->speedboost < FRACUNIT / 2)
			player->karthud[khud_destboostcam] = FixedDiv(FRACUNIT / 2 - player->speedboost, FRACUNIT / 2);
		// Stops at the byte's top; wrapping to 0 would make the next sneaker count as the first.
		if (player->numsneakers < UINT8_MAX)
			player->numsneakers++;
	}
	// Must come before the timer is set, since a running timer means the flames are already out.
	if (player->sneakertimer == 0)
		SpawnSneakerFlames(player, kind);
	player->sneakertimer = sneakertime;
	player->boostangle = mo->angle;
}

uint16_t K_PogoLaunchColor(fixed16_t thrust)
{
	// White, Tan, Yellow, Tangerine, Ketchup, Moonset, Ultramarine.
	constexpr uint16_t colors[] = {1, 34, 40, 33, 27, 88, 80};
	// Levels are 8 units wide: 32 units give (32 - 4) / 8 = 3, the third colour. Anything under 20
	// is the first and 60 or more the last. The 64-bit value lets the lowest negative thrust, from
	// a flipped object, lose its sign without overflow.
	const int64_t level = (std::abs(static_cast<int64_t>(thrust)) - 4 * FRACUNIT) / (8 * FRACUNIT);
	return colors[std::clamp<int64_t>(level, 1, 7) - 1];
}

// MFE_SPRUNG makes further springs do nothing while it stays set. The sign of vertispeed is
// dropped, as the object's flip decides the direction.
void K_DoPogoSpring(mobj_t *mo, fixed16_t vertispeed, uint8_t sound)
{
	if (!Live(mo) || (mo->player && mo->player->spectator) || (mo->eflags & MFE_SPRUNG))
		return;
	mo->standingslope = nullptr;
	mo->eflags |= MFE_SPRUNG;

	// Without a given speed the launch follows the horizontal speed times the sine of 22.5
	// degrees, about 0.38: 50 units across give about 19 upwards.
	fixed16_t thrust = vertispeed != 0
		? std::abs(vertispeed)
		: FixedMul(FixedHypot(mo->momx, mo->momy), finesine[ANGLE_22h >> ANGLETOFINESHIFT]);
	thrust *= P_MobjFlip(mo);
	// Before momz is set, because StartTrick may raise thrust. A player in pain is still launched,
	// but without a trick.
	if (mo->player && !P_PlayerInPain(mo->player))
		StartTrick(mo->player, thrust);

	mo->momz = FixedMul(thrust, mapobjectscale);
	if (mo->eflags & MFE_UNDERWATER)
		mo->momz = FixedDiv(mo->momz, FixedSqrt(3 * FRACUNIT));
	P_ResetPitchRoll(mo);
	if (sound)
		K_ZudaSound(mo, sound == 1 ? "sfx_kc2f" : "sfx_kpogos", 255);
}

// The flash and alarm mark only the start; a call during invincibility just replaces the time
// left, which can also shorten it.
void K_DoInvincibility(player_t *player, int32_t tics)
{
	mobj_t *mo = player->mo;
	if (Live(mo) && player->invincibilitytimer == 0)
	{
		mobj_t *flash = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(ZITEM_INVULNFLASH));
		if (Live(flash))
		{
			P_SetTarget2(&flash->target, mo);
			P_SetScale(flash, flash->destscale = mo->scale);
		}
		if (!P_IsPartyPlayer(player))
			K_ZudaSound(mo, "sfx_alarmi", 255);
	}
	// The timer has 16 bits: 70000 tics become 65535 and negative ones 0, where a bare cast would
	// wrap.
	player->invincibilitytimer = static_cast<uint16_t>(std::clamp<int32_t>(tics, 0, UINT16_MAX));
}

// Only the sound is made here; the rest is left to the create_shrink_pohbees hook.
void K_DoShrink(player_t *player)
{
	K_ZudaSound(player->mo, "sfx_kc46", 255);
	K_ItemHook(zuda_item_hooks.create_shrink_pohbees, player);
}

void K_DoLightningShield(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!Live(mo))
		return;
	K_ZudaSound(mo, "sfx_zio3", 255);
	K_LightningShieldAttack(mo, 400 * FRACUNIT);
	SpawnLightningEffects(mo);
}

// Answers 0 for the leader and those close behind, else 7 to 120, longer the further back the
// player is.
int32_t K_FlameShieldMax(const player_t *player)
{
	constexpr int32_t kLongest = 120;
	if (!(gametyperules & GTR_CIRCUIT) || PlayingCount() <= 1)
		return kLongest;
	const uint32_t leader = LeaderDistance();
	// Summed in 64 bits so a large distance cannot wrap. The test below also keeps the unsigned
	// subtraction from going under zero.
	const uint64_t grace = static_cast<uint64_t>(leader) + 1500;
	if (player->position == 1 || player->distancetofinish < grace)
		return 0;
	// A tiny map scale makes the divisor 0: the longest meter, as far behind.
	const fixed16_t step = FixedMul(136, mapobjectscale);
	if (step <= 0)
		return kLongest;
	// At a map scale of 1 a step is 136 units: 1360 units past the grace distance make 10 steps, a
	// meter of 17.
	const uint64_t behind = (player->distancetofinish - grace) / static_cast<uint64_t>(step);
	// Compared before the cast, so a huge step count never has to fit 32 bits; from 113 steps on
	// the meter is 120.
	return behind >= kLongest - 7 ? kLongest : static_cast<int32_t>(behind) + 7;
}
