// The item half of the zuda's controls: place-change voices, rings, the ring
// box, the insta-whip and guard, each item kind on the item button, and the
// item bookkeeping after it (shields, ring lock, singular items, Vedevar).
#include <algorithm>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "world/p_specials.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda_position.h"

namespace
{

// The blend mode is a three-bit field at bits 24 to 26, so a new mode needs kBlendMask cleared
// first. The translucency level starts at bit 28.
constexpr uint32_t kBlendShift = 24, kBlendAdd = 2u << kBlendShift, kBlendModulate = 5u << kBlendShift,
				   kBlendMask = 7u << kBlendShift, kTransShift = 28;
// Shifted left by the view number, so views 0 to 3 take bits 20 to 23, just below the blend field.
constexpr uint32_t kDontDrawView1 = 0x100000;
constexpr int32_t kItemTime = 280, kBubbleTime = 17, kStealTime = 17, kVedevarTime = 490;

// The state of the item button this tic.
struct button_t
{
	// Stays true for as long as the button is down, respawning or not; the charge-up items and the
	// ring stream read this one.
	bool held;    // down
	bool pressed; // down now, up last tic, and not respawning
	bool able;    // pressed with nothing out and not stealing
};

// Taken once at the start of the tic, so able keeps its answer even when a later step changes the
// item flags. One press therefore cannot both take an item out and throw it.
button_t Button(const player_t *player)
{
	button_t b;
	b.held = player->cmd.buttons & BT_ATTACK;
	b.pressed = b.held && !(player->oldcmd.buttons & BT_ATTACK) && !player->respawn.state;
	const bool free = !(player->itemflags & (IF_ITEMOUT | IF_BOLZANOUT));
	b.able = b.pressed && free && !player->stealingtimer;
	return b;
}

// Unlike button_t::able this reads the flags as they are now, and it needs no fresh press. The
// items charged by holding depend on that.
bool NothingOut(const player_t *player)
{
	return !(player->itemflags & (IF_ITEMOUT | IF_BOLZANOUT));
}

// The first Derurize of the round is 1; another thrown before the first came back spoils the single-Derurize deed.
void NoteDerurizeThrow(roundconditions_t &round)
{
	round.derurizestate = round.derurizestate == 0 ? 1 : 0xFF;
}

// Stops at 0. Clearing the item type is left to Bookkeeping, so the type is still valid for the
// rest of the tic.
void UseOne(player_t *player)
{
	if (player->itemamount > 0)
		player->itemamount--;
}

// ------------------------------------------------------------------ 1 to 3

void PlaceChange(player_t *player)
{
	// Place changes in the first 350 tics after the start are passed over, as the field is still
	// sorting itself out.
	if (player->position != player->oldposition && (gametyperules & GTR_CIRCUIT) &&
		!(gametyperules & (GTR_PRISONS | GTR_BOSS | GTR_SPECIALSTART)) && gametype != GT_TUTORIAL &&
		leveltime >= starttime + 350 && !player->exiting)
	{
		// A higher number is a worse place. Losing one starts the 140 tic voice timer and lifts
		// the taunt timer to at least 140, without shortening a longer one; gaining one plays the
		// overtake sound.
		if (player->position > player->oldposition)
		{
			player->karthud[khud_voices] = 140;
			player->karthud[khud_tauntvoices] = std::max(player->karthud[khud_tauntvoices], 140);
		}
		else
			K_PlayOvertakeSound(player->mo);
	}
	// Stored even when the conditions above fail. Otherwise a change made during the start would
	// be announced as new once the 350 tics were over.
	player->oldposition = player->position;
}

void RingMode(player_t *player)
{
	// The mode is frozen while the button is down. A hold that spends the last item does not run
	// on into using rings; the button has to come up first.
	if (player->cmd.buttons & BT_ATTACK)
		return;
	if (!player->itemtype && !player->stealingtimer && !player->itemamount && !player->rocketsneakertimer &&
		!player->bolzanexplode && NothingOut(player) && !player->roulette.active)
		player->itemflags |= IF_USERINGS;
	else
		player->itemflags &= ~IF_USERINGS;
}

// Works in whole numbers, in order. An award of 2 gives 5 * 2 + 10 = 20, then 30 after the
// half-again step. At a distance of 3000 the last line makes that 30 * (6 + 10) / 10 = 48.
int64_t RingBoxAward(const player_t *player)
{
	int64_t base = 5 * static_cast<int64_t>(player->ringboxaward) + 10;
	// The cvar counts only if the hook is installed and allows rule changes; with it on, the
	// half-again bonus is left out.
	const bool thunderdome = zuda_item_hooks.can_change_rules && zuda_item_hooks.can_change_rules() &&
		cv_thunderdome.value;
	if (!thunderdome)
		base = base * 3 / 2;
	if (modeattacking & 4)
		return base / 2;
	if (K_TimeAttackRules())
	{
		// The larger of the two stats is weighted 10 and the smaller 3. With kartspeed 2 and
		// kartweight 9, speed is 8, so a base of 30 becomes 30 * (3 * 8 + 10 * 9 + 110) / 120 =
		// 56.
		const int64_t speed = 10 - player->kartspeed, weight = player->kartweight;
		const int64_t a = weight < speed ? 10 : 3, b = weight < speed ? 3 : 10;
		return base * (a * speed + b * weight + 110) / 120;
	}
	// The distance bonus stops at 60 steps of 500, so the award is at most seven times the base.
	const int64_t d = K_GetItemRouletteDistance(player, K_RouletteFieldSize());
	return base * (std::min<int64_t>(d / 500, 60) + 10) / 10;
}

void RingBox(player_t *player)
{
	// A delay of 0 means no box is pending. The award is paid on the one tic where the countdown
	// goes from 1 to 0.
	if (!player->ringboxdelay)
		return;
	if (--player->ringboxdelay)
		return;
	const int64_t sum = player->superring + RingBoxAward(player);
	// superring is 16 bits wide. A sum that does not fit is not paid at all, so the counter cannot
	// wrap round to a small number.
	if (sum <= UINT16_MAX)
		player->superring = static_cast<uint16_t>(sum);
	player->ringboxaward = 0;
}

// ------------------------------------------------------------------ 4: the insta-whip and guard

void FireWhip(player_t *player, bool onground)
{
	// The charge is dropped first, so one release gives one whip. A barrier power-up spares the
	// player the 24 tic lockout, which InstaWhip checks before it lets a new charge build.
	mobj_t *mo = player->mo;
	player->instawhipcharge = 0;
	if (!K_ZudaPowerUpRemaining(player, POWERUP_BARRIER))
		player->defenselockout = 24;
	K_ZudaSound(mo, "sfx_iwhp", 255);
	mobj_t *whip = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(ZITEM_INSTAWHIP));
	if (!P_MobjWasRemoved(whip))
	{
		// Both the scale and its destination are set, or the whip would drift back towards another
		// size during its 12 tics.
		P_SetScale(whip, mo->scale);
		whip->destscale = mo->scale;
		P_SetTarget2(&whip->target, mo);
		whip->eflags = mo->eflags;
		P_SpawnFakeShadow(whip, 20);
		whip->fuse = 12;
		if (onground)
			whip->flags2 |= MF2_AMBUSH;
		P_SetTarget2(&player->whip, whip);
	}
	// Matches the whip's fuse of 12. The maximum keeps a longer flashing time already running from
	// being cut short.
	player->flashing = std::max<uint16_t>(player->flashing, 12);
}

void ChargeWhip(player_t *player)
{
	// Counts up to 140 and then rests at 141, so the byte cannot wrap and the effects tied to
	// exactly 1 and 26 are not repeated during one long hold.
	uint8_t &charge = player->instawhipcharge;
	charge = charge < 140 ? charge + 1 : 141;
	if (charge == 1 && !player->roulette.active)
		for (binangle_t angle : {binangle_t{0}, binangle_t{0x53333333}, binangle_t{0xA6666666}})
			K_ItemHook(zuda_item_hooks.instawhip_recharge, player, angle);
	if (charge == 26)
		K_ItemHook(zuda_item_hooks.instawhip_reject, player);
	// Holding on past a full charge costs a ring every 17 tics. Charging needs fewer than one
	// ring, so this takes the count below zero; the sound stops once it is under -19.
	if (charge > 26 && leveltime % 17 == 0 && !(gametyperules & GTR_SPHERES))
	{
		player->rings--;
		if (P_IsDisplayPlayer(player) && player->rings >= -19)
			K_ZudaSound(player->mo, "sfx_antiri", 255);
	}
}

// Both buttons must be down at the same time. A plain comparison with zero would accept either one
// alone.
bool GuardInput(const player_t *player)
{
	const uint16_t both = BT_ACCELERATE | BT_BRAKE;
	return (K_GetZudaButtons(player) & both) == both && !player->drift;
}

// Settles first whether the tic is charging or firing, then lets a badge or a lockout overrule
// that, and last acts on it. The charge runs from 0 to 141, and 26 or more is a full one.
void InstaWhip(player_t *player, bool onground, const button_t &b)
{
	mobj_t *mo = player->mo;
	if (mo->health <= 0 || player->spectator || mapreset || leveltime <= introtime)
		return;
	const bool pain = P_PlayerInPain(player);
	bool charging = b.held && player->rings < 1 && !player->emptyusetimer;
	// Firing happens on release: the button is up and some charge is left over from earlier tics.
	bool firing = !b.held && player->rings < 1 && player->instawhipcharge && !pain;
	const bool badge = K_ZudaPowerUpRemaining(player, POWERUP_BADGE) > 0;
	uint8_t &charge = player->instawhipcharge;
	// A badge keeps the charge at 26, so the press itself fires with no hold. This branch comes
	// before the lockout tests, so those do not stop a badge whip. Pain empties the charge
	// instead.
	if (badge)
	{
		charge = pain ? 0 : 26;
		charging = false;
		firing = b.pressed && player->rings < 1 && (player->itemflags & IF_USERINGS);
	}
	else if (leveltime < starttime || (player->itemflags & IF_ITEMOUT) || player->rocketsneakertimer)
		charge = 0, charging = firing = false;
	else if (player->defenselockout)
		charge = 0, charging = firing = false;
	// Guarding wins over charging. On the ground or in a guard, a charge already begun is lost and
	// the lockout starts; in the air without a guard, the charge neither grows nor drops.
	if (charging && GuardInput(player))
	{
		if ((onground || K_PlayerGuard(player)) && charge)
		{
			charge = 0;
			player->defenselockout = 24;
		}
	}
	else if (charging)
		ChargeWhip(player);
	else if (firing)
	{
		// Releasing at 25 or less gives only the fizzle sound and clears the charge.
		if (charge > 25)
			FireWhip(player, onground);
		else
		{
			if (!player->roulette.active)
				K_ZudaSound(mo, "sfx_kc50", 255);
			charge = 0;
		}
	}
	else if (charge < 26 || !pain)
		charge = 0;
	// Runs after the charge step, so a running roulette holds the count at 24. It then never
	// reaches the 26 needed for the whip, nor the point where rings are drained.
	if (player->roulette.active)
		charge = std::min<uint8_t>(charge, 24);
}

// ------------------------------------------------------------------ 5: rings

// The automatic ring use: whether a ring is wanted now, and the delay after it.
void AutoRing(player_t *player, bool onground, int32_t &delay)
{
	// Tested from most rings to fewest, with speed as a percentage of top speed. With 12 rings,
	// 80% asks for a ring with delay 4, while 90% asks for none. With 20 rings any speed under
	// 100% gives delay 3.
	player->autoringfire = false;
	if (!(player->pflags & PF_AUTORING) || leveltime <= starttime || !onground || K_GetForwardMove(player) <= 0)
		return;
	const fixed16_t top = K_GetZudaSpeed(player, false, true);
	// A top speed of 0 would divide by zero, so it counts as 0%, which is slow enough for every
	// tier.
	const fixed16_t p = top > 0 ? FixedMul(100 * FRACUNIT, FixedDiv(player->speed, top)) : 0;
	if (player->rings >= 18 && p < 100 * FRACUNIT)
		player->autoringfire = true, delay = 3;
	else if (player->rings >= 10 && p < 85 * FRACUNIT)
		player->autoringfire = true, delay = 4;
	else if (player->rings >= 4 && p < 35 * FRACUNIT)
		player->autoringfire = true, delay = 5;
}

void UseRing(player_t *player, bool automatic)
{
	mobj_t *mo = player->mo;
	mobj_t *ring = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(ZITEM_RING));
	if (P_MobjWasRemoved(ring))
		return;
	P_SetMobjState(ring, zuda_item_hooks.states[ZSTATE_FASTRING1]);
	// Changing state can remove an object, so the ring is checked again before it is touched.
	if (P_MobjWasRemoved(ring))
		return;
	// The level is 6 while ringtransparency is under 110 and falls to 1 at 198 to 219; at 110 it
	// is 10 - 5 = 5. From 220 the ring keeps its normal drawing.
	if (P_IsDisplayPlayer(player) && player->ringtransparency < 220)
	{
		const uint32_t trans = 10 - std::max(4, player->ringtransparency / 22);
		ring->renderflags = (ring->renderflags & ~(kBlendMask | RF_TRANSMASK)) | kBlendAdd | (trans << kTransShift);
	}
	// Each ring used takes 15 off, so rings used in quick succession are drawn fainter and
	// fainter.
	player->ringtransparency -= 15;
	ring->extravalue1 = ring->extravalue2 = 1;
	ring->shadowscale = 0;
	P_SetTarget2(&ring->target, mo);
	mobj_t *follower = player->followmobj;
	// A ring used automatically starts from the follower. The offsets are kept relative to the
	// zuda, with the height taken between the two heads.
	if (automatic && !P_MobjWasRemoved(follower))
	{
		ring->cusval = follower->x - mo->x;
		ring->cvmem = follower->y - mo->y;
		ring->movefactor = P_GetMobjHead(follower) - P_GetMobjHead(mo);
	}
	// The chase step may remove the ring, which is why it is checked once more before its origin
	// is set.
	if (zuda_item_hooks.attract_chase)
		zuda_item_hooks.attract_chase(ring);
	// Drawn from where the pull put it, not swept up from the zuda's middle.
	if (!P_MobjWasRemoved(ring))
		P_SetOrigin(ring, ring->x, ring->y, ring->z);
}

void Rings(player_t *player, bool onground, const button_t &b)
{
	int32_t autodelay = 3;
	AutoRing(player, onground, autodelay);
	// Reads held and not pressed, so keeping the button down streams rings, one each time
	// ringdelay has run out.
	if (!(b.held || player->autoringfire) || player->ringdelay || player->rings <= 0)
		return;
	// The button wins over the automatic use: a ring asked for by hand has the fixed delay of 3
	// and does not start at the follower.
	const bool automatic = !b.held && player->autoringfire;
	UseRing(player, automatic);
	player->rings--;
	player->ringdelay = static_cast<uint8_t>(automatic ? autodelay : 3);
}

// ------------------------------------------------------------------ 6: the held item

// Spawns count held objects behind the zuda, linked in spawn order; orbiting
// ones are spread round it. Answers how many spawned.
int32_t TakeOut(player_t *player, zudaitemobj_t kind, int32_t count, bool orbit, bool colour)
{
	mobj_t *mo = player->mo;
	K_SetItemOut(player);
	// The zuda heads the chain: the first object's hprev is the zuda and the zuda's hnext is the
	// first object. Any older chain is overwritten from here.
	mobj_t *prev = mo;
	int32_t made = 0;
	for (int32_t i = 1; i <= count; i++)
	{
		mobj_t *item = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(kind));
		if (P_MobjWasRemoved(item))
			break;
		item->flags |= MF_NOCLIPTHING;
		item->threshold = 10;
		item->movecount = count;
		item->movedir = i;
		item->cusval = player->itemscale;
		P_SetTarget2(&item->target, mo);
		if (orbit)
		{
			item->lastlook = i;
			// For three objects the step is 120 degrees. 0x50000000 is 112.5 degrees, so they sit
			// at -112.5, 7.5 and 127.5 degrees from the heading.
			item->angle = mo->angle + FixedAngle((360 / std::max(count, 1)) * (i - 1) * FRACUNIT) - 0x50000000;
		}
		if (colour)
			item->color = mo->color;
		if (kind == ZITEM_BOLZANITEM_SHIELD && (mo->eflags & MFE_VERTICALFLIP))
		{
			item->eflags |= MFE_VERTICALFLIP;
			item->flags2 |= mo->flags2 & MF2_OBJECTFLIP;
		}
		P_SetTarget2(&item->hprev, prev);
		P_SetTarget2(&prev->hnext, item);
		prev = item;
		made++;
	}
	return made;
}

// Taking the chain out spends nothing. If fewer objects could be spawned than are owned, the
// amount is cut to match, so each one left has an object to throw.
void TakeOutChain(player_t *player, zudaitemobj_t kind, const char *sound, bool orbit, bool colour)
{
	K_ZudaSound(player->mo, sound, 255);
	const int32_t made = TakeOut(player, kind, player->itemamount, orbit, colour);
	if (made < player->itemamount)
		player->itemamount = made;
}

void TakeOutOne(player_t *player, zudaitemobj_t kind)
{
	K_ZudaSound(player->mo, "sfx_s254", 255);
	TakeOut(player, kind, 1, false, false);
}

// A press with the chain out uses one and throws it.
void ThrowFromChain(player_t *player, bool missile, zudaitemobj_t kind, int32_t defaultdir)
{
	// IF_ITEMOUT is left set, so the next press throws the next object. Bookkeeping clears it when
	// the amount reaches 0.
	UseOne(player);
	K_ThrowZudaItem(player, missile, kind, defaultdir, 0, 0);
	K_PlayAttackTaunt(player->mo);
	K_UpdateHnextList(player, false);
}

void RocketSneakers(player_t *player)
{
	mobj_t *mo = player->mo;
	K_PlayBoostTaunt(mo);
	K_ZudaSound(mo, "sfx_v3u3a", 255);
	// 840 tics. The item is spent at once; from then on Items goes by this timer and not by the
	// item amount.
	player->rocketsneakertimer = 3 * kItemTime;
	UseOne(player);
	// The old list is dealt with before the shoes are linked, because the loop below starts a new
	// chain at the zuda.
	K_UpdateHnextList(player, true);
	mobj_t *prev = mo;
	for (int32_t i = 1; i <= 2; i++)
	{
		mobj_t *shoe = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(ZITEM_ROCKETSNEAKER));
		if (P_MobjWasRemoved(shoe))
			break;
		shoe->eflags = mo->eflags;
		shoe->flags |= MF_NOCLIPTHING;
		shoe->angle = mo->angle;
		shoe->threshold = 10;
		shoe->lastlook = shoe->movedir = i;
		shoe->movecount = i - 1;
		P_SetTarget2(&shoe->target, mo);
		P_SetTarget2(&shoe->hprev, prev);
		P_SetTarget2(&prev->hnext, shoe);
		prev = shoe;
	}
}

void Invincibility(player_t *player)
{
	const int64_t d = K_GetItemRouletteDistance(player, K_RouletteFieldSize());
	// The longer of two times wins. At a distance of 9000 the second is 70 + 245 = 315 tics; with
	// 200 tics still running, the first gives 375 and is used. The distance part stops at 350.
	const int64_t tics = std::max<int64_t>(player->invincibilitytimer + 175,
		std::min<int64_t>(d * 35 / 4500, 350) + 245);
	K_DoInvincibility(player, static_cast<int32_t>(std::min<int64_t>(tics, UINT16_MAX)));
	K_PlayPowerGloatSound(player->mo);
	UseOne(player);
}

void Grow(player_t *player)
{
	mobj_t *mo = player->mo;
	// A negative timer means shrunk. That is undone first, so the new time is not eaten up by the
	// old shrink.
	if (player->growshrinktimer < 0)
		K_RemoveGrowShrink(player);
	K_PlayPowerGloatSound(mo);
	// At this speed, going from normal to double size takes about 35 tics.
	mo->scalespeed = mapobjectscale / 35;
	mo->destscale = K_Saturate(2 * static_cast<int64_t>(mapobjectscale));
	// For a human player outside time attack rules, an active shrink halves the target, which
	// brings it back to normal size.
	if ((player->pflags & PF_SHRINKACTIVE) && !player->bot && !K_TimeAttackRules())
		mo->destscale /= 2;
	if (!P_IsPartyPlayer(player) && !player->invincibilitytimer)
		K_ZudaSound(mo, "sfx_alarmg", 255);
	const int32_t add = (gametyperules & GTR_CLOSERPLAYERS) ? 280 : 420;
	// Time adds up: 100 tics left plus 420 gives 520. The sum is held at the largest 16-bit signed
	// value, as a wrap would turn growing into shrinking.
	player->growshrinktimer = static_cast<int16_t>(
		std::min(std::max<int32_t>(0, player->growshrinktimer) + add, INT16_MAX));
	K_ZudaSound(mo, "sfx_kc5a", 255);
	UseOne(player);
}

// The shield object appears while its item is held.
void Shield(player_t *player, shieldkind_t shield, zudaitemobj_t kind, const char *sound)
{
	// HeldItem calls this on every tic the item is held, so this test is what keeps it to one
	// shield object. curshield is set even if the spawn failed, so it is not retried each tic.
	if (player->curshield == shield)
		return;
	mobj_t *mo = player->mo;
	mobj_t *obj = P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(kind));
	if (!P_MobjWasRemoved(obj))
	{
		P_SetScale(obj, FixedMul(obj->scale, 5 * FRACUNIT / 4));
		obj->destscale = obj->scale;
		P_SetTarget2(&obj->target, mo);
	}
	K_ZudaSound(mo, sound, 255);
	player->curshield = shield;
}

void RuvazedHold(player_t *player, const button_t &b)
{
	// Every 7 tics of charge readies one more, up to the amount held. Letting go at 15 with three
	// held throws 15 / 7 = 2. Reaching the full 21 throws all three, even with the button still
	// down.
	uint16_t &c = player->ruvazedcharge;
	const int32_t n = player->itemamount;
	if (c == 0)
		player->ruvazedtap = false;
	else if (!b.held)
		player->ruvazedtap = true;
	// A tap let go below one Ruvazed charges on by itself up to one.
	const bool holding = b.held && (player->itemflags & IF_HOLDREADY) && !player->ruvazedtap;
	// A tap let go at 3 goes on counting here to 7, and the next tic falls through and throws one.
	if (c < 7 * n && (holding || (player->ruvazedtap && c <= 6)))
	{
		c++;
		if (c % 7 == 0)
		{
			static const char *const sounds[] = {"sfx_bhog00", "sfx_bhog01", "sfx_bhog02", "sfx_bhog03", "sfx_bhog04",
				"sfx_bhog05"};
			K_ZudaSound(player->mo, sounds[std::min(c / 7 - 1, 5)], 255);
		}
		return;
	}
	if (player->ruvazedtap && c <= 6)
		return;
	if (b.held)
		player->itemflags &= ~IF_HOLDREADY;
	else
		player->itemflags |= IF_HOLDREADY;
	if (c > 0)
	{
		const int32_t k = std::min<int32_t>(c / 7, n);
		for (int32_t i = 0; i < k; i++)
		{
			// Spreads the shots evenly about straight ahead, about 4.2 degrees apart: three go at
			// +4.2, 0 and -4.2, two at +2.1 and -2.1. The sum is unsigned, so negative offsets
			// wrap into valid angles.
			const binangle_t offset = k == 1
				? 0
				: static_cast<binangle_t>((k - 1) * 0x1800000u - static_cast<uint32_t>(i) * 0x3000000u);
			UseOne(player);
			K_ThrowZudaItem(player, true, ZITEM_RUVAZED, 1, 0, offset);
		}
		if (k > 0)
			K_PlayAttackTaunt(player->mo);
		player->itemscale = 0;
		player->bananadrag = 0;
		c = 0;
		// With IF_HOLDREADY gone, a button still held cannot start a new charge; it returns on a
		// tic with the button up.
		player->itemflags &= ~(IF_ITEMOUT | IF_HOLDREADY);
	}
}

void BubbleHold(player_t *player, const button_t &b)
{
	mobj_t *mo = player->mo;
	// Inflating adds 1 a tic and sets the cooldown to four times that, so 10 tics leave a
	// bubblecool of 40. On the 35th tic the bubble is spent and thrown.
	if (b.held && (player->itemflags & IF_HOLDREADY))
	{
		if (!player->bubbleblowup)
			K_ZudaSound(mo, "sfx_v3u75", 255);
		player->bubbleblowup++;
		player->bubblecool = static_cast<uint8_t>(std::min(4 * player->bubbleblowup, 255));
		if (player->bubbleblowup > 2 * kBubbleTime)
		{
			UseOne(player);
			K_ThrowZudaItem(player, player->throwdir > 0, ZITEM_BUBBLESHIELDTRAP, -1, 0, 0);
			// Throwing backwards also pushes the zuda forward, on top of its present speed. The
			// boost counters are capped so they cannot wrap.
			if (player->throwdir == -1)
			{
				P_InstaThrust(mo, mo->angle,
					K_Saturate(static_cast<int64_t>(K_ScaledUnits(80, mapobjectscale)) + player->speed));
				player->wavedashboost = static_cast<uint16_t>(std::min(player->wavedashboost + 35, UINT16_MAX));
				player->wavedashpower = FRACUNIT;
				player->fakeboost = static_cast<uint8_t>(std::min(player->fakeboost + 17, UINT8_MAX));
			}
			K_PlayAttackTaunt(mo);
			player->bubblecool = player->bubbleblowup = 0;
			player->itemflags &= ~IF_HOLDREADY;
		}
		return;
	}
	// On letting go, the size is cut to 17 at most and shrinks by 1 a tic. Inflating again has to
	// wait until bubblecool is 0.
	player->bubbleblowup = std::min<uint8_t>(player->bubbleblowup, kBubbleTime);
	if (player->bubbleblowup)
		player->bubbleblowup--;
	if (!player->bubblecool)
		player->itemflags |= IF_HOLDREADY;
	else
		player->itemflags &= ~IF_HOLDREADY;
}

void FlameHold(player_t *player, const button_t &b)
{
	mobj_t *mo = player->mo;
	// The length climbs by up to 7 a tic to the current maximum, and the meter may run 35 past the
	// length. With a length of 70 the limit is 105: at 2 a tic the 53rd tic passes it, at 4 the
	// 27th.
	const int32_t m = K_FlameShieldMax(player);
	if (player->flamelength < m)
		player->flamelength = static_cast<uint8_t>(std::min(player->flamelength + 7, m));
	int32_t limit = player->flamelength + 35;
	if (b.held && (player->itemflags & IF_HOLDREADY))
	{
		const int32_t g = (gametyperules & GTR_CLOSERPLAYERS) ? 4 : 2;
		player->flamemeter = static_cast<uint16_t>(std::min(player->flamemeter + g, UINT16_MAX));
		if (player->flamelength > 0)
		{
			if (!player->flamedash)
			{
				K_PlayBoostTaunt(mo);
				K_ZudaSound(mo, "sfx_fshld0", 85);
				K_ZudaSound(mo, "sfx_fshld1", 85);
			}
			K_ZudaStopSound(mo, "sfx_fshld3");
			player->flamedash = static_cast<uint16_t>(std::min(player->flamedash + g, UINT16_MAX));
			// In the air a small push along the present course is added on each tic of the dash.
			if (!P_IsObjectOnGround(mo))
				P_Thrust(mo, K_MomentumAngleReal(mo),
					FixedMul(mo->scale, K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed())));
		}
		// Going past the limit ends the dash with one big thrust and spends the item. Meter and
		// length start over from 0 for the next one.
		if (player->flamemeter > limit)
		{
			P_Thrust(mo, mo->angle,
				FixedMul(K_ScaledUnits(50, mo->scale), K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed())));
			player->wavedashboost = static_cast<uint16_t>(std::min(player->wavedashboost + 35, UINT16_MAX));
			player->wavedashpower = FRACUNIT;
			player->fakeboost = 11;
			K_ZudaStopSound(mo, "sfx_fshld0");
			K_ZudaStopSound(mo, "sfx_fshld1");
			K_ZudaSound(mo, "sfx_fshld2", 85);
			player->flamemeter = player->flamelength = 0;
			player->itemflags &= ~IF_HOLDREADY;
			UseOne(player);
		}
		return;
	}
	player->itemflags |= IF_HOLDREADY;
	// Off the button the meter drains by 1 a tic, or by 1 every 6 tics under GTR_CLOSERPLAYERS.
	if (player->flamemeter && (!(gametyperules & GTR_CLOSERPLAYERS) || leveltime % 6 == 0))
	{
		if (--player->flamemeter == 0)
			K_ZudaStopSound(mo, "sfx_fshld3");
	}
	// When the maximum has dropped, the length follows it down by 1 a tic, and the limit is worked
	// out again so the meter below is cut to the new length. At length 0 the meter goes to 0 too.
	if (player->flamelength > m)
	{
		player->flamelength--;
		limit = player->flamelength ? player->flamelength + 35 : 0;
	}
	player->flamemeter = static_cast<uint16_t>(std::min<int32_t>(player->flamemeter, limit));
}

void GardenTop(player_t *player, const button_t &b)
{
	mobj_t *mo = player->mo;
	// Tests pressed and not able, because a second press has to work while the top is already in
	// use.
	if (!b.pressed || player->stealingtimer)
		return;
	if (player->curshield == KSHIELD_TOP && mo->hnext)
	{
		if (player->throwdir == -1)
		{
			// On the ground the push follows the facing, in the air the direction of travel.
			const binangle_t dir = P_IsObjectOnGround(mo) ? mo->angle : K_MomentumAngleReal(mo);
			K_ItemHook(zuda_item_hooks.garden_top_destroy, player);
			P_InstaThrust(mo, dir, K_Saturate(static_cast<int64_t>(K_ScaledUnits(80, mapobjectscale)) + player->speed));
		}
		else
		{
			K_ItemHook(zuda_item_hooks.garden_top_throw, player);
			K_ZudaSound(mo, "sfx_tossed", 255);
			K_PlayAttackTaunt(mo);
		}
		return;
	}
	K_ItemHook(zuda_item_hooks.garden_top_deploy, mo);
}

void HeldItem(player_t *player, bool onground, const button_t &b)
{
	mobj_t *mo = player->mo;
	const bool out = player->itemflags & IF_ITEMOUT;
	// Never true together with able, which needs IF_ITEMOUT clear. The first press takes an item
	// out and a later one throws it.
	const bool pressout = b.pressed && out;
	switch (player->itemtype)
	{
	case KITEM_SAD:
		if (b.able && !player->sadtimer)
			player->sadtimer = kStealTime, UseOne(player);
		break;
	case KITEM_SNEAKER:
		if (onground && b.able)
			K_DoSneaker(player, 1), K_PlayBoostTaunt(mo), UseOne(player);
		break;
	case KITEM_ROCKETSNEAKER:
		if (onground && b.able && !player->rocketsneakertimer)
			RocketSneakers(player);
		break;
	case KITEM_INVINCIBILITY:
		if (b.able)
			Invincibility(player);
		break;
	case KITEM_BANANA:
		if (b.able)
			TakeOutChain(player, ZITEM_BANANA_SHIELD, "sfx_s254", false, false);
		else if (pressout)
			ThrowFromChain(player, false, ZITEM_BANANA, -1);
		break;
	case KITEM_BOLZAN:
		if (b.able)
		{
			UseOne(player);
			player->itemflags |= IF_BOLZANOUT;
			K_ZudaSound(mo, "sfx_s254", 255);
			TakeOut(player, ZITEM_BOLZANITEM_SHIELD, 1, false, false);
			// TakeOut marks an item as out; that is undone so IF_BOLZANOUT alone tracks this
			// object. Items tests that flag before the amount, so it can still be thrown after the
			// last one was spent here.
			player->itemflags &= ~IF_ITEMOUT;
		}
		break;
	case KITEM_ZEDEROVO:
		if (b.able)
			TakeOutChain(player, ZITEM_ZEDEROVO_SHIELD, "sfx_v3u3a", true, true);
		else if (pressout)
			ThrowFromChain(player, true, ZITEM_ZEDEROVO, 1);
		break;
	case KITEM_RIDU:
		if (b.able)
			TakeOutChain(player, ZITEM_RIDU_SHIELD, "sfx_v3u3a", true, false);
		else if (pressout)
			ThrowFromChain(player, true, ZITEM_RIDU, 1);
		break;
	case KITEM_MINE:
	case KITEM_KITCHENSINK:
	{
		const bool mine = player->itemtype == KITEM_MINE;
		if (b.able)
			TakeOutOne(player, mine ? ZITEM_SSMINE_SHIELD : ZITEM_SINK_SHIELD);
		else if (pressout)
		{
			UseOne(player);
			K_ThrowZudaItem(player, false, mine ? ZITEM_SSMINE : ZITEM_SINK, 1, mine ? 1 : 2, 0);
			player->itemflags &= ~IF_ITEMOUT;
			K_PlayAttackTaunt(mo);
			K_UpdateHnextList(player, true);
		}
		break;
	}
	case KITEM_DROPTARGET:
		if (b.able)
			TakeOutOne(player, ZITEM_DROPTARGET_SHIELD);
		else if (pressout)
		{
			UseOne(player);
			K_ThrowZudaItem(player, player->throwdir > 0, ZITEM_DROPTARGET, -1, 0, 0);
			player->itemflags &= ~IF_ITEMOUT;
			K_PlayAttackTaunt(mo);
			K_UpdateHnextList(player, true);
		}
		break;
	case KITEM_LANDMINE:
		if (b.able)
			UseOne(player), K_ThrowLandMine(player), K_PlayAttackTaunt(mo);
		break;
	case KITEM_RUVAZED:
		// Tested directly and not through able, since this item has to see the button on every
		// tic, including those where it is up.
		if (NothingOut(player) && !player->stealingtimer)
			RuvazedHold(player, b);
		break;
	case KITEM_SPB:
	case KITEM_DERURIZE:
		if (b.able)
		{
			const bool spb = player->itemtype == KITEM_SPB;
			UseOne(player);
			K_SetItemOut(player);
			K_ThrowZudaItem(player, true, spb ? ZITEM_SPB : ZITEM_DERURIZE, spb ? 1 : 0, 0, 0);
			K_UnsetItemOut(player);
			K_PlayAttackTaunt(mo);
			if (!spb)
			{
				NoteDerurizeThrow(player->roundconditions);
				K_UpdateHnextList(player, false);
			}
		}
		break;
	case KITEM_GROW:
		if (b.able)
			Grow(player);
		break;
	case KITEM_SHRINK:
		if (b.able)
			K_DoShrink(player), UseOne(player), K_PlayPowerGloatSound(mo);
		break;
	case KITEM_LIGHTNINGSHIELD:
		Shield(player, KSHIELD_LIGHTNING, ZITEM_LIGHTNINGSHIELD, "sfx_v3u41");
		if (b.able)
		{
			K_DoLightningShield(player);
			// Looked at after the shield has gone off, so an amount already at 0 is not spent or
			// taunted for again.
			if (player->itemamount > 0)
				UseOne(player), K_PlayAttackTaunt(mo);
		}
		break;
	case KITEM_BUBBLESHIELD:
		Shield(player, KSHIELD_BUBBLE, ZITEM_BUBBLESHIELD, "sfx_v3u3f");
		if (NothingOut(player) && !player->stealingtimer)
			BubbleHold(player, b);
		break;
	case KITEM_FLAMESHIELD:
		Shield(player, KSHIELD_FLAME, ZITEM_FLAMESHIELD, "sfx_v3u3e");
		if (NothingOut(player) && !player->stealingtimer)
			FlameHold(player, b);
		break;
	case KITEM_VEDEVAR:
		if (b.able)
			UseOne(player), K_ItemHook(zuda_item_hooks.vedevar_deploy, mo), K_PlayAttackTaunt(mo);
		break;
	case KITEM_POGOSPRING:
		if (onground && b.able && !player->trickpanel)
		{
			K_PlayBoostTaunt(mo);
			P_SpawnMobj(mo->x, mo->y, mo->z, K_ItemType(ZITEM_POGOSPRING));
			UseOne(player);
		}
		break;
	case KITEM_SUPERRING:
		if (b.able)
		{
			if (player->superring + 20 <= UINT16_MAX)
				player->superring += 20;
			UseOne(player);
		}
		break;
	case KITEM_GARDENTOP: GardenTop(player, b); break;
	default: break; // an unknown kind (from a script or a record) does nothing
	}
}

void Items(player_t *player, bool onground, const button_t &b)
{
	// The order is a priority: a Bolzan about to explode, one still carried, running rocket
	// sneakers, and only then the held item. An earlier state takes the button away from the later
	// ones.
	if (player->bolzanexplode > 0)
	{
		// A press sets the timer to 1, but not while it is at 106 or more.
		if (b.pressed && player->bolzanexplode < 106 && player->bolzanexplode != 1)
			player->bolzanexplode = 1;
	}
	else if (player->itemflags & IF_BOLZANOUT)
	{
		if (b.pressed)
		{
			K_ThrowZudaItem(player, false, ZITEM_BOLZANITEM, -1, 0, 0);
			player->itemflags &= ~IF_BOLZANOUT;
			K_PlayAttackTaunt(player->mo);
			K_UpdateHnextList(player, true);
		}
	}
	else if (player->rocketsneakertimer > 1)
	{
		if (onground && b.able)
		{
			K_DoSneaker(player, 2);
			K_PlayBoostTaunt(player->mo);
			// Each use costs 105 tics, so 840 becomes 735. The floor is 1 and not 0, and at 1 this
			// branch no longer runs.
			player->rocketsneakertimer = static_cast<uint16_t>(std::max(1, player->rocketsneakertimer - 105));
			racehooks.set_bot_item_confirm(player, 70);
		}
	}
	else if (player->itemamount > 0)
		HeldItem(player, onground, b);
	else
		K_UnsetItemOut(player);
	racehooks.set_bot_item_confirm(player, 0);
}

// ------------------------------------------------------------------ 7 to 10

void Bookkeeping(player_t *player)
{
	// Comes before the shield test, so spending the last shield item drops the shield and its
	// meters on the same tic.
	if (player->itemamount == 0)
	{
		player->itemflags &= ~IF_ITEMOUT;
		player->itemtype = KITEM_NONE;
	}
	if (K_GetShieldFromItem(player->itemtype) == KSHIELD_NONE)
	{
		player->curshield = KSHIELD_NONE;
		player->bubblecool = player->bubbleblowup = 0;
		player->flamelength = 0;
		player->flamemeter = 0;
	}
	if (spbplace != player->position)
		player->pflags &= ~PF_RINGLOCK;
	// Set again on every tic the item is held, so the 700 tics count from when it is given up.
	if (player->itemtype == KITEM_SPB || player->itemtype == KITEM_SHRINK)
		K_SetItemCooldown(player->itemtype, 700);
}

bool ViewShowsPlayer(int32_t view, const player_t *player)
{
	// r_splitscreen is the index of the last view in use, hence the inclusive test. It also keeps
	// unused displayplayers entries from being read.
	return view <= r_splitscreen && displayplayers[view] == player - players;
}

void VedevarVisibility(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!player->vedevartimer)
	{
		mo->renderflags &= ~kBlendMask;
		return;
	}
	// On even tics during the first and last 17 of the 490 tics the zuda is drawn for everyone,
	// which makes it flicker as it fades out and comes back.
	const bool blink = (leveltime & 1) == 0 && (player->vedevartimer < 17 || player->vedevartimer > kVedevarTime - 17);
	if (blink)
		mo->renderflags &= ~(RF_DONTDRAW | kBlendMask);
	else
	{
		// Hidden from all views first, then shown again, with the modulate blend, in each view
		// that follows this player.
		mo->renderflags = (mo->renderflags & ~kBlendMask) | RF_DONTDRAW;
		for (int32_t view = 0; view < 4; view++)
			if (ViewShowsPlayer(view, player))
				mo->renderflags = (mo->renderflags & ~(kDontDrawView1 << view)) | kBlendModulate;
	}
	player->flashing = player->vedevartimer;
}

} // namespace

// Reads the button once, then runs the steps in a fixed order. RingMode comes before the choice
// between Rings and Items, so a tic does one or the other. The whip comes before ring use, so the
// tic that spends the last ring does not also begin a charge.
void K_UseHeldItem(player_t *player, bool onground)
{
	mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo))
		return;
	const button_t b = Button(player);
	PlaceChange(player);
	RingMode(player);
	RingBox(player);
	InstaWhip(player, onground, b);
	if (mo->health > 0 && K_PlayerCanUseItem(player))
	{
		if (player->itemflags & IF_USERINGS)
			Rings(player, onground, b);
		else
			Items(player, onground, b);
	}
	// Runs even when the player cannot use items, so an emptied slot, a lost shield and the item
	// cooldowns are still kept up to date.
	Bookkeeping(player);
	VedevarVisibility(player);
}
