// The zuda's tic besides moving: offroad, drafting, the boost sums, every
// per-player timer in its fixed order, the tumble bounce and tripwire passing;
// the HUD counters after the player's logic; the after-think of held items,
// Ridu targets and cancelled hit-lag.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/i_time.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_terrain.h"
#include "kart/k_respawn.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "kart/k_hitlag.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"

namespace
{

// Upper limit of the count-up in UpdateBoostTimers: while a sneaker runs, a wipeoutslow of 1 to 20
// rises by one a tic and so settles at 21.
constexpr int32_t kWipeoutSlowTime = 20;
// Fixed point, about 0.957. UpdateSpinOut writes it back to the zuda when a spinout that left
// wipeoutslow set is over.
constexpr fixed16_t kBaseFriction = 62720;
constexpr uint32_t kHiddenEverywhere = RF_DONTDRAW;
// The random class of visual effects.
constexpr randclass_t kEffectRandom = 3;

// Reads the ground state at the moment of the call, unlike the onground flag that
// K_ZudaPlayerThink samples once and hands down.
bool Grounded(const player_t *player)
{
	return player->mo && P_IsObjectOnGround(player->mo);
}

bool InHitLag(const player_t *player)
{
	return player->mo && player->mo->hitlag > 0;
}

// Stops at 0, so unsigned timers can't wrap round. A signed timer that is already negative is left
// as it is.
template <typename T>
void CountDown(T &timer)
{
	if (timer > 0)
		timer--;
}

// The range test comes first, so callers may pass -1, the value that lastdraft, lastjawztarget and
// bolzanblame hold for nobody.
bool PlayerSlotLive(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS && playeringame[slot] && !players[slot].spectator && players[slot].mo &&
		!P_MobjWasRemoved(players[slot].mo);
}

// ------------------------------------------------------------------ offroad

// The sector whose surface the zuda rests on and that carries its specials there.
const sector_t *RestingSurface(const mobj_t *mo)
{
	// Gravity decides which plane counts: feet on the floor normally, head on the ceiling when
	// flipped. Contact means exactly equal heights, and the first match in the touching list wins.
	const bool flip = (mo->eflags & MFE_VERTICALFLIP) != 0;
	for (const msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
	{
		const sector_t *sector = node->m_sector;
		if (!flip && (sector->flags & MSF_FLIPSPECIAL_FLOOR) && mo->z == P_GetSectorFloorZAt(sector, mo->x, mo->y))
			return sector;
		if (flip && (sector->flags & MSF_FLIPSPECIAL_CEILING) &&
			mo->z + mo->height == P_GetSectorCeilingZAt(sector, mo->x, mo->y))
			return sector;
		for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		{
			// A solid that is switched off is passed over, and so is one whose control sector
			// index lies outside the sectors array, since that index is used on the next step.
			if (!(rover->fofflags & FOF_EXISTS) || rover->secnum >= numsectors)
				continue;
			const sector_t *control = &sectors[rover->secnum];
			// For a solid inside the sector, the specials belong to its control sector. The floor
			// flag goes with standing on the top and the ceiling flag with touching the underside;
			// gravity isn't asked here.
			if ((control->flags & MSF_FLIPSPECIAL_FLOOR) && mo->z == P_GetFFloorTopZAt(rover, mo->x, mo->y))
				return control;
			if ((control->flags & MSF_FLIPSPECIAL_CEILING) &&
				mo->z + mo->height == P_GetFFloorBottomZAt(rover, mo->x, mo->y))
				return control;
		}
	}
	return nullptr;
}

// Offroad builds up while the surface lasts but drops to 0 at once when it ends. With strength
// 65536 and rate 1 it gains 1872 a tic and is full after 36 tics; at rate 2 it gains 3744 and
// needs 18.
void UpdateOffroad(player_t *player)
{
	const mobj_t *mo = player->mo;
	// Grease and ice cancel the slowdown outright, so the build-up starts again from 0 when they
	// wear off.
	if (player->tiregrease || player->icefrozen)
	{
		player->offroad = 0;
		return;
	}
	fixed16_t strength = 0;
	// The terrain's own offroad value wins; the sector's value is read only when the terrain has
	// none.
	if (mo->terrain && mo->terrain->offroad > 0)
		strength = mo->terrain->offroad * FRACUNIT;
	else if (const sector_t *surface = RestingSurface(mo))
		strength = surface->offroad;
	if (strength <= 0)
	{
		player->offroad = 0;
		return;
	}
	const int64_t rate = K_EffectiveGameSpeed() >= 2 ? 2 : 1;
	if (player->offroad < strength)
		player->offroad = static_cast<fixed16_t>(player->offroad + rate * strength / 35);
	// Besides stopping the overshoot of the last step, this pulls the value down at once when the
	// zuda moves from a strong surface to a weaker one.
	player->offroad = std::min(player->offroad, strength);
	// A brush with the edge doesn't count. For strength 65536 the limit is 3744, which is passed
	// on the third tic at rate 1 and on the second at rate 2.
	if (!player->exiting && !(player->pflags & PF_NOCONTEST) && player->offroad > (2 * strength) / 35 &&
		!player->roundconditions.touchedoffroad)
	{
		player->roundconditions.touchedoffroad = true;
		player->roundconditions.recheck = true;
	}
}

// ------------------------------------------------------------------ drafting

// One more tic of tether; the round keeps its longest, and asks for a check each whole second it grows to.
void CountDraftStreak(roundconditions_t &round)
{
	// Holds at the maximum rather than wrapping to 0, which would make a very long tether look
	// like a new one.
	if (round.draftstreak < UINT32_MAX)
		round.draftstreak++;
	if (round.draftstreak <= round.drafttics)
		return;
	round.drafttics = round.draftstreak;
	if (round.drafttics % TICRATE == 0)
		round.recheck = true;
}

// A tic ends in one of three ways: a tether is found and the streak grows; none is found but
// leeway remains, so the old tether and its streak live on; or the leeway is 0 and power, target
// and streak are dropped.
void UpdateDrafting(player_t *player)
{
	mobj_t *mo = player->mo;
	const fixed16_t s = mo->scale;
	const bool closer = (gametyperules & GTR_CLOSERPLAYERS) != 0;
	bool drafted = false;
	// Stays 0 when the speed, whip or lockout test below fails, and that 0 is what
	// K_DrawDraftCombiring then receives during the leeway.
	fixed16_t dmax = 0;
	if (player->speed >= K_ScaledUnits(20, s) && player->instawhipcharge < 140 && player->defenselockout == 0)
	{
		const fixed16_t dmin = K_ScaledUnits(closer ? 160 : 640, s);
		// Heavier karts get a shorter reach but a longer leeway. With kartweight 9 the reach is
		// 4224 - 1152 = 3072 units before the scaling below.
		dmax = K_ScaledUnits(4224 - 128 * player->kartweight, s);
		const fixed16_t top = K_GetZudaSpeed(player, false, false);
		// Below top speed the reach shrinks in proportion: half the speed gives half the distance.
		if (player->speed < top)
			dmax = FixedMul(dmax, FixedDiv(player->speed, top));
		dmax = FixedMul(dmax, K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed()));
		if (closer)
			dmax = K_Saturate(2 * static_cast<int64_t>(dmax));
		// These states reduce the reach to 0, yet the search below still runs and K_TryDraft gets
		// the 0 as its maximum.
		if (player->curshield == KSHIELD_LIGHTNING || player->bolzanexplode || player->trickcharge ||
			player->infinitether)
			dmax = 0;
		// With kartweight 9 this is 90 tics of leeway, or 360 under the closer-players rule.
		const int32_t leeway = closer ? 32 * player->kartweight + 72 : 8 * player->kartweight + 18;
		// Stops at the first slot for which K_TryDraft reports a tether, so among several
		// candidates the lowest player number wins.
		for (int32_t i = 0; i < MAXPLAYERS && !drafted; i++)
			if (playeringame[i] && !players[i].spectator && players[i].mo && !P_MobjWasRemoved(players[i].mo))
				drafted = K_TryDraft(player, players[i].mo, dmin, dmax, leeway);
	}
	if (drafted)
	{
		CountDraftStreak(player->roundconditions);
		return;
	}
	if (player->draftleeway == 0)
	{
		player->draftpower = 0;
		player->lastdraft = -1;
		player->roundconditions.draftstreak = 0;
		return;
	}
	// Leeway runs down on the ground only; a jump doesn't use it up.
	if (Grounded(player))
		player->draftleeway--;
	// The old target may have left, turned spectator or lost its object during the leeway, so the
	// slot is checked again before its object is read.
	if (PlayerSlotLive(player->lastdraft))
	{
		const mobj_t *target = players[player->lastdraft].mo;
		const fixed16_t d = K_Saturate(FixedHypot(FixedHypot(target->x - mo->x, target->y - mo->y), target->z - mo->z));
		K_DrawDraftCombiring(player, target, d, dmax, true);
	}
	CountDraftStreak(player->roundconditions);
}

// ------------------------------------------------------------------ the steps

void ResetSprite(player_t *player)
{
	mobj_t *mo = player->mo;
	// Sprite offsets start from zero each tic because the steps after this add to them or set them
	// anew. Run later, this would wipe out the whip hop, the loop offset and the ice shake.
	mo->sprxoff = mo->spryoff = mo->sprzoff = 0;
	mo->spritexoffset = mo->spriteyoffset = 0;
	player->pflags &= ~PF_CASTSHADOW;
	if (player->whip && !P_MobjWasRemoved(player->whip) && (player->whip->flags2 & MF2_AMBUSH))
	{
		const int64_t s = mapobjectscale;
		const int64_t fuse = player->whip->fuse;
		// The hop is a ramp around fuse 7: 0 at fuse 12, 24 units at fuse 7 and 0 again at fuse 0.
		// The divisor is 5 on the way up and 7 on the way down, so the fall is the slower part.
		const int64_t hop = 24 * s - std::llabs((fuse - 7) * 24 * s) / (fuse < 8 ? 7 : 5);
		mo->sprzoff = K_Saturate(mo->sprzoff + hop);
	}
	// The revolution, a fixed point fraction of a turn, becomes an angle whose sine scales the
	// zuda's height. A quarter turn raises the sprite by about its full height, half a turn brings
	// it back to about 0, and three quarters lowers it by the same amount.
	if (player->loopstate.radius != 0)
		mo->sprzoff = K_Saturate(static_cast<int64_t>(mo->sprzoff) +
			FixedMul(mo->height,
				finesine[(static_cast<binangle_t>(
							  FixedMul(player->loopstate.revolution, static_cast<fixed16_t>(ANGLE_MAX >> 16)))
							 << 16) >>
					ANGLETOFINESHIFT]));
}

// The boost camera climbs by 8192 a tic to its destination; reaching it clears the destination,
// which turns the climb into a fall of 1872 a tic. For a destination of 65536 that is 8 tics up
// and 36 down.
void UpdateCameras(player_t *player, bool onground)
{
	int32_t *hud = player->karthud;
	if (hud[khud_BOOSTCAM] || hud[khud_destboostcam])
	{
		if (hud[khud_BOOSTCAM] < hud[khud_destboostcam] && hud[khud_destboostcam] != 0)
		{
			hud[khud_BOOSTCAM] += 8192;
			if (hud[khud_BOOSTCAM] >= hud[khud_destboostcam])
				hud[khud_destboostcam] = 0;
		}
		else
		{
			hud[khud_BOOSTCAM] -= 1872;
			if (hud[khud_BOOSTCAM] < hud[khud_destboostcam])
				hud[khud_BOOSTCAM] = hud[khud_destboostcam] = 0;
		}
	}
	// The air camera moves the other way round: it takes 36 tics to fill in the air but only about
	// 5 to empty after landing.
	if (onground)
		hud[khud_AIRCAM] = std::max(0, hud[khud_AIRCAM] - 13107);
	else
		hud[khud_AIRCAM] = std::min(FRACUNIT, hud[khud_AIRCAM] + 1872);
}

void UpdateSpinOut(player_t *player, bool onground)
{
	if (!player->spinouttimer)
	{
		// A wipeoutslow still above 0 is the sign that friction has to be put back. Clearing it
		// makes the restore happen once, so later friction changes aren't overwritten.
		if (player->wipeoutslow)
		{
			player->mo->friction = kBaseFriction;
			player->wipeoutslow = 0;
		}
		return;
	}
	// Renewed on every tic of the spin, so with KSPIN_IFRAMES the flashing time begins to run out
	// only after the spin has ended. Without that flag the zuda has no flashing while it spins.
	player->flashing = (player->spinouttype & KSPIN_IFRAMES) ? static_cast<uint16_t>(K_GetZudaFlashing(player)) : 0;
	bool counted = false;
	// In the air the spin stands still unless its type has KSPIN_AIRTIMER, and a running sneaker
	// holds it up as well.
	if ((onground || (player->spinouttype & KSPIN_AIRTIMER)) && !player->sneakertimer)
		counted = true;
	else if (player->respawn.state != 0 && (leveltime & 1) && player->spinouttimer >= 2)
		counted = true;
	if (!counted)
		return;
	player->spinouttimer--;
	// Stops at 1, not 0: the branch above needs a nonzero value to know that friction must be
	// restored.
	if (player->wipeoutslow >= 2)
		player->wipeoutslow--;
}

void LoseSphere(player_t *player)
{
	if (player->spheres > 0)
		player->spheres--;
}

void UpdateRingsAndSpheres(player_t *player)
{
	player->rings = static_cast<int8_t>(std::clamp<int32_t>(player->rings, -20, 20));
	// The debug switch empties a bot's rings, item and roulette anew each tic, so whatever it
	// gains in between doesn't last.
	if (cv_kartdebugbotwhip.value && player->bot)
	{
		player->rings = 0;
		player->itemtype = player->itemamount = 0;
		K_StopRoulette(&player->roulette);
	}
	player->spheres = static_cast<int16_t>(std::min<int32_t>(player->spheres, 40));
	// Tics between two digested spheres. A fuller stock digests sooner, and high speed or weight
	// slows it: 40 spheres with kartspeed 5 and kartweight 5 give 70 - 360 / 40 = 61, an empty
	// stock gives 70.
	const int32_t interval = 70 - (player->spheres * (19 - player->kartspeed - player->kartweight)) / 40;
	if (player->spheres > 0 && player->spheredigestion != 0)
	{
		// When the interval has shrunk below the running count, the count closes half the gap each
		// tic instead of jumping. From 101 with interval 61 it goes to 162 / 2 - 1 = 80.
		if (static_cast<int64_t>(interval) < player->spheredigestion)
			player->spheredigestion = (player->spheredigestion + interval) / 2 - 1;
		else
			player->spheredigestion--;
		if (player->spheredigestion == 0)
		{
			// Digestion leaves the last 5 spheres alone; guarding and the whip charge below can
			// still spend those.
			if (player->spheres >= 6)
				player->spheres--;
			player->spheredigestion = static_cast<uint32_t>(std::max(interval, 0));
		}
	}
	else
		player->spheredigestion = static_cast<uint32_t>(std::max(interval, 0));
	// Guarding costs one sphere for each 6 steps of ebraketics, unless the barrier power-up is
	// active.
	if (K_PlayerGuard(player) && !K_ZudaPowerUpRemaining(player, POWERUP_BARRIER) && player->ebraketics % 6 == 0)
		LoseSphere(player);
	// A charging whip costs one sphere every 6 tics of level time. The badge power-up or being in
	// pain suspends the cost.
	if (player->instawhipcharge && !K_ZudaPowerUpRemaining(player, POWERUP_BADGE) && leveltime % 6 == 0 &&
		!P_PlayerInPain(player))
		LoseSphere(player);
	player->spheres = std::max<int16_t>(player->spheres, 0);
}

// The delay stands still while the player is in pain, and is dropped when the rules have no karma
// or the player is eliminated.
void UpdateKarma(player_t *player)
{
	if (!(gametyperules & GTR_KARMA) || (player->pflags & PF_ELIMINATED))
		player->karmadelay = 0;
	else if (player->karmadelay && !P_PlayerInPain(player))
		player->karmadelay--;
}

// A neutral stick reloads the lock to 3, so while trickpanel is 1 it reaches 0 on the third tic in
// a row with a direction held. Letting go starts it over.
void UpdateTrickLock(player_t *player, const ticcmd_t *cmd)
{
	if (player->trickpanel != 1)
		player->tricklock = 0;
	else if (cmd->throwdir == 0 && cmd->turning == 0)
		player->tricklock = 3;
	else
		CountDown(player->tricklock);
}

void UpdateBoostTimers(player_t *player)
{
	if (P_PlayerInPain(player))
		player->ringboost = 0;
	else if (player->superring)
		CountDown(player->ringboost);
	else if (player->ringboost)
	{
		// A large ring boost drains in proportion to its size, and quicker for a high kartspeed.
		// At kartspeed 5 the divisor is 82, so 820 loses 10 this tic; anything below 164 loses 1.
		const int32_t step = std::max(1, player->ringboost / (102 - 4 * player->kartspeed));
		player->ringboost = static_cast<uint16_t>(std::max(0, player->ringboost - step));
	}
	// The sneaker count belongs to the running timer and is forgotten on the tic it expires, so
	// the next sneaker starts a new stack.
	if (player->sneakertimer && --player->sneakertimer == 0)
		player->numsneakers = 0;
	CountDown(player->trickboost);
	if (player->flamedash)
	{
		player->flamedash--;
		// The ending sound comes 3 tics before the dash runs out, and only if the flame shield is
		// still held; the loop sound is stopped at 0 in either case.
		if (player->flamedash == 3 && player->curshield == KSHIELD_FLAME)
			K_ZudaSound(player->mo, "sfx_fshld3", 85);
		if (player->flamedash == 0)
			K_ZudaStopSound(player->mo, "sfx_fshld1");
	}
	CountDown(player->counterdash);
	// The sneaker was counted down above, so its last tic no longer adds here. A wipeoutslow of 0
	// is left alone, as no spinout is being recovered from.
	if (player->sneakertimer && player->wipeoutslow > 0 && player->wipeoutslow <= kWipeoutSlowTime)
		player->wipeoutslow++;
	CountDown(player->floorboost);
	CountDown(player->driftboost);
	CountDown(player->strongdriftboost);
	CountDown(player->gateboost);
}

// Compares this tic's guard with oldguard to catch the two edges: raising it plays the sound once,
// dropping it starts a lockout of 24 tics. The lockout blocks drafting, and UpdateRingFeel clears
// the whip charge while it lasts.
void UpdateGuard(player_t *player)
{
	const bool guarding = K_PlayerGuard(player);
	if (guarding && !player->oldguard)
	{
		K_ZudaSound(player->mo, "sfx_s1af", 255);
		player->oldguard = 1;
	}
	else if (!guarding && player->oldguard)
	{
		player->defenselockout = 24;
		player->oldguard = 0;
	}
}

void UpdateGroundTimers(player_t *player, bool onground)
{
	// The start boost and the wavedash boost keep their time in the air, so a jump doesn't waste
	// them.
	if (onground)
		CountDown(player->startboost);
	CountDown(player->dropdashboost);
	CountDown(player->respawncooldown);
	if (onground)
		CountDown(player->wavedashboost);
	// Without a boost the power returns to FRACUNIT, and during one FRACUNIT is its ceiling; a
	// weaker wavedash keeps its smaller value until its boost ends.
	if (player->wavedashboost == 0 || player->wavedashpower > FRACUNIT)
		player->wavedashpower = FRACUNIT;
	CountDown(player->speedpunt);
	player->speedpunt = std::min<uint16_t>(player->speedpunt, 140);
	// While drifting the charge stops at 1 instead of 0, so it can't run out in the middle of a
	// drift.
	if (onground && player->trickcharge > (player->drift != 0 ? 1 : 0))
		player->trickcharge--;
	if ((gametyperules & GTR_SPHERES) && player->trickcharge && leveltime % 10 == 0)
		player->spheres = static_cast<int16_t>(std::min(player->spheres + 1, 40));
	CountDown(player->infinitether);
	if (player->spindashboost && --player->spindashboost == 0)
		player->spindashspeed = 0;
	// Invincibility time is held while airborne, except during the leniency window or with the
	// SMONITOR power-up.
	if (player->ignoreairtimeleniency || onground || K_ZudaPowerUpRemaining(player, POWERUP_SMONITOR))
		CountDown(player->invincibilitytimer);
	if (player->invincibilitytimer == 0)
		player->invincibilityextensions = 0;
}

void Respawn(player_t *player)
{
	K_DoIngameRespawn(player);
}

// Two counters can force a respawn here: tripwireunstuck by climbing above 150, and stuckprompt by
// counting down to 1.
void UpdateStuck(player_t *player)
{
	CountDown(player->preventfailsafe);
	if (player->tripwireunstuck > 150)
	{
		player->tripwireunstuck = 0;
		Respawn(player);
	}
	if (player->stuckprompt)
	{
		// The prompt counts freely down to 245, but from there on pain holds it. The message
		// appears on the single tic at 246, and without pain the forced respawn follows 245 tics
		// later.
		if (player->stuckprompt >= 246 || !P_PlayerInPain(player))
			player->stuckprompt--;
		if (player->stuckprompt == 246)
		{
			if (zuda_hooks.message)
				zuda_hooks.message(player, "Press \xAE to respawn");
		}
		else if (player->stuckprompt == 1)
			Respawn(player);
	}
	// Hit-lag keeps this count from draining, so a zuda frozen at a tripwire doesn't lose progress
	// toward the respawn.
	if (!InHitLag(player))
		CountDown(player->tripwireunstuck);
}

// The sign tells the two effects apart: positive is grown and counts down, negative is shrunk and
// counts up. Growth pauses in the air outside the leniency window, shrinking doesn't, and a
// respawn pauses both.
void UpdateGrowShrink(player_t *player, bool onground)
{
	if (player->respawn.state != 0 || player->growshrinktimer == 0)
		return;
	if (player->growshrinktimer > 0)
	{
		if (!onground && !player->ignoreairtimeleniency)
			return;
		player->growshrinktimer--;
	}
	else
		player->growshrinktimer++;
	// Reached once per effect, because a timer of 0 already returns at the top on later tics.
	if (player->growshrinktimer == 0)
		K_RemoveGrowShrink(player);
}

// The respawn button must be held 140 tics in a row, since letting go resets the count. Once the
// prompt has counted down to between 244 and 1, a single tic is enough.
void UpdateFailsafe(player_t *player, const ticcmd_t *cmd)
{
	if (!(cmd->buttons & BT_RESPAWNPRESS) || player->respawn.state != 0)
	{
		player->finalfailsafe = 0;
		return;
	}
	if (player->finalfailsafe < UINT8_MAX)
		player->finalfailsafe++;
	if (player->finalfailsafe >= 140 || (player->stuckprompt >= 1 && player->stuckprompt <= 244))
	{
		Respawn(player);
		player->finalfailsafe = 0;
	}
}

void UpdateSuperRing(player_t *player)
{
	if (!player->superring)
	{
		// Far above the longest wait of 3, so the first ring of a new award comes out on the very
		// first tic.
		player->nextringaward = 99;
		return;
	}
	player->nextringaward++;
	// The more rings are owed, the faster they come: below 20 one every 3 tics, from 20 to 39 one
	// every 2, from 40 on one each tic.
	if (player->nextringaward < 3 - std::min(2, player->superring / 20))
		return;
	K_SpawnSuperRing(player);
	player->pickuprings++;
	player->nextringaward = 0;
	player->superring--;
}

void UpdateVoidAndFault(player_t *player)
{
	mobj_t *mo = player->mo;
	// The void ends as soon as hit-lag does. The zuda reappears and can be touched again at a
	// standstill, with the listed boosts gone and 17 tics of flashing as cover.
	if ((player->pflags & PF_VOID) && !InHitLag(player))
	{
		player->pflags &= ~PF_VOID;
		mo->renderflags &= ~kHiddenEverywhere;
		mo->flags &= ~MF_NOCLIPTHING;
		mo->momx = mo->momy = mo->momz = 0;
		player->nocontrol = player->tiregrease = player->sneakertimer = 0;
		player->spindashboost = 0;
		player->ringboost = player->driftboost = player->strongdriftboost = player->gateboost = 0;
		player->flashing = 17;
	}
	// Renews nocontrol at 17 and keeps the zuda hidden and untouchable until 350 tics after the
	// start. If the void block above has just zeroed nocontrol, the hold doesn't take effect and
	// the zuda stays visible.
	if ((player->pflags & PF_FAULT) && player->nocontrol && rainbowstartavailable && leveltime < starttime + 350)
	{
		player->nocontrol = 17;
		mo->renderflags |= kHiddenEverywhere;
		mo->flags |= MF_NOCLIPTHING;
	}
}

void UpdateTopAccel(player_t *player)
{
	const mobj_t *mo = player->mo;
	if ((mo->eflags & MFE_JUSTBOUNCEDWALL) && player->curshield == KSHIELD_TOP)
	{
		const binangle_t off = mo->angle - K_MomentumAngleReal(mo);
		// The share kept after a wall bounce depends on how far the facing is from the real
		// movement: all of it when they agree, half at 90 degrees, nothing when they are opposite.
		player->topaccel = FixedMul(finecosine[off >> ANGLETOFINESHIFT] / 2 + FRACUNIT / 2, player->topaccel);
	}
	// Growth resumes in the same tic, to a ceiling of 12 units; from 0 that takes 192 tics.
	player->topaccel = std::min(player->topaccel + 4096, 12 * FRACUNIT);
}

void UpdateMiscTimers(player_t *player, bool onground)
{
	// Rocket sneakers don't use up their time in the air or while stealingtimer runs.
	if (onground && player->stealingtimer == 0)
		CountDown(player->rocketsneakertimer);
	CountDown(player->vedevartimer);
	if (player->bumpunstuck > 150)
	{
		player->bumpunstuck = 0;
		Respawn(player);
	}
	else
		CountDown(player->bumpunstuck);
	CountDown(player->fakeboost);
	CountDown(player->smonitortics);
	CountDown(player->barriertics);
	CountDown(player->badgetics);
	CountDown(player->powerupvfxtimer);
	CountDown(player->clashcooldown);
}

// Pushes a tumbling zuda along for the 3 tics that TumbleLanding grants under the bumper rules.
// The landing's hit-lag is waited out first, so none of those tics is lost to the freeze.
void UpdateBumperInflate(player_t *player)
{
	mobj_t *mo = player->mo;
	if (InHitLag(player) || !player->bumperinflate)
		return;
	const int64_t s = mapobjectscale;
	fixed16_t thrust = 0;
	// No push above top speed. Otherwise it grows with time spent out of control: 2 units at a
	// progressivethrust of 0, about 20 at the maximum of 140.
	if (player->speed <= K_GetZudaSpeed(player, false, false))
		thrust = K_Saturate(2 * s + (18 * s / 140) * player->progressivethrust);
	const binangle_t angle = K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
	// In the first three bounces half of the push is given up for lift, from 1 unit to about 10 on
	// the same scale.
	if (player->tumblebounces >= 1 && player->tumblebounces <= 3)
	{
		P_Thrust(mo, angle, thrust / 2);
		mo->momz = K_Saturate(mo->momz + s + player->progressivethrust * (9 * s / 140));
	}
	else
		P_Thrust(mo, angle, thrust);
	player->bumperinflate--;
}

void UpdateRingFeel(player_t *player)
{
	CountDown(player->sadtimer);
	// Volume and transparency recover from whatever lowered them, with 100 as the floor: volume
	// takes 155 tics to reach 255, transparency 52.
	player->ringvolume = player->ringvolume < 100 ? 100 : static_cast<uint8_t>(std::min(255, player->ringvolume + 1));
	player->ringtransparency = player->ringtransparency < 100
		? 100
		: static_cast<uint8_t>(std::min(255, player->ringtransparency + 3));
	CountDown(player->stealingtimer);
	CountDown(player->justbumped);
	CountDown(player->noebrakemagnet);
	// The whip charge is wiped on every tic of the lockout, so holding the button through it gains
	// nothing.
	if (player->defenselockout)
	{
		player->instawhipcharge = 0;
		player->defenselockout--;
	}
}

bool DigitalValue(int32_t value)
{
	return value == 0 || std::abs(value) == 400 || std::abs(value) == 800;
}

// A value other than 0, 400 or 800 marks the input as analog. Only a turn of 400 together with a
// throw of 800 marks it as digital again; a neutral stick or other mixtures of these values leave
// the last verdict standing.
void UpdateInputKind(player_t *player, const ticcmd_t *cmd)
{
	if (!DigitalValue(cmd->turning) || !DigitalValue(cmd->throwdir))
		player->analoginput = 1;
	else if (std::abs(cmd->turning) == 400 && std::abs(cmd->throwdir) == 800)
		player->analoginput = 0;
	CountDown(player->clashdelay);
}

void UpdateTrickFx(player_t *player)
{
	if (player->dotrickfx && !InHitLag(player))
	{
		K_ZudaSound(player->mo, "sfx_trick1", 127);
		// Must be asked before the charge is refilled below, so that the aura is spawned for a
		// fresh charge and not again for a renewed one.
		if (!player->trickcharge)
			K_SpawnChargeAura(player);
		player->trickcharge = 280;
		player->dotrickfx = 0;
	}
	// Unlike the trick effect, which waits for the end of hit-lag, this one is used up at once and
	// stays silent if it falls within hit-lag.
	if (player->stingfx)
	{
		if (!InHitLag(player))
			K_ZudaSound(player->mo, "sfx_s226l", 255);
		player->stingfx = 0;
	}
}

bool HasSomethingToUse(const player_t *player)
{
	return player->rings > 0 || player->itemamount || player->ringdelay || player->rocketsneakertimer ||
		player->ringboxdelay;
}

// The timer is kept at 70 while there is something to use. When the last of it is spent with the
// button still down, up to 70 tics of holding remain; letting go ends that at once.
void UpdateUseTimers(player_t *player, const ticcmd_t *cmd)
{
	if (HasSomethingToUse(player))
		player->emptyusetimer = 70;
	else if (cmd->buttons & BT_ATTACK)
		CountDown(player->emptyusetimer);
	else
		player->emptyusetimer = 0;
	// Whatever occupies the item button, or a respawn in progress, cancels a whip charge.
	if (player->itemamount || player->respawn.state != 0 || (player->itemflags & (IF_ITEMOUT | IF_BOLZANOUT)) ||
		player->rocketsneakertimer || player->ringboxdelay)
		player->instawhipcharge = 0;
	// Speed in whole steps of 10 scaled units; the lower bound of 1 keeps a tiny scale from
	// causing a division by zero.
	const fixed16_t speed = player->speed / std::max<fixed16_t>(1, K_ScaledUnits(10, player->mo->scale));
	if (player->tiregrease)
	{
		// Grease wears off faster when slow: 4 a tic in speed step 0, then 3, 2, and 1 from step 3
		// upward.
		const int32_t step = speed < 3 ? 4 - speed : 1;
		player->tiregrease = static_cast<uint16_t>(std::max(0, player->tiregrease - step));
	}
}

// The sign of incontrol says whether the zuda has control and its size says for how long, up to
// 175 tics. A change of state jumps straight to 1 or -1 instead of counting back through 0.
void UpdateControlCounters(player_t *player)
{
	if (player->spinouttimer || player->tumblebounces)
	{
		player->ruvazedcharge = 0;
		player->progressivethrust = std::min<uint16_t>(player->progressivethrust + 1, 140);
		player->incontrol = static_cast<int16_t>(player->incontrol >= 0 ? -1 : std::max(player->incontrol - 1, -175));
	}
	else
	{
		CountDown(player->progressivethrust);
		player->incontrol = static_cast<int16_t>(player->incontrol <= 0 ? 1 : std::min(player->incontrol + 1, 175));
	}
	// Tested for equality because the count passes 105 once per stretch of control; after that
	// long nobody is blamed any more.
	if (player->incontrol == 105)
		player->pitblame = -1;
	// Runs from 105 down to 1 and waits there, so the warning plays once. Gaining a ring sets 0,
	// which arms it for the next time the rings run out.
	if (player->rings > 0)
		player->ringvisualwarning = 0;
	else if (player->ringvisualwarning == 0)
		player->ringvisualwarning = 105;
	else if (player->ringvisualwarning >= 2)
		player->ringvisualwarning--;
	// Comes after UpdateGuard, so a lockout begun earlier in this tic by losing the guard to a hit
	// is lifted again.
	if (P_PlayerInPain(player) || player->respawn.state != 0)
	{
		player->lastpickuptype = UINT8_MAX;
		player->defenselockout = 0;
	}
}

// Each landing lowers the next bounce until a last small one. Starting at tumblebounces 1 and
// height 150, the landings give 90, 72, then 57; that is below 60 after the third bounce, so the
// height becomes 10, and the landing after it ends the tumble.
void TumbleLanding(player_t *player)
{
	mobj_t *mo = player->mo;
	const int64_t s = mapobjectscale;
	player->tumblebounces++;
	// Heights above 100 keep three fifths, lower ones four fifths, so a big tumble loses height
	// quickly at first.
	player->tumbleheight = static_cast<uint16_t>(player->tumbleheight * (player->tumbleheight > 100 ? 3 : 4) / 5);
	player->pflags &= ~PF_TUMBLESOUND;
	// A marked zuda dies on its first landing, and the return skips the bounce that would
	// otherwise follow.
	if (player->markedfordeath)
	{
		player->markedfordeath = 0;
		P_StartQuakeFromMobj(5, K_Saturate(64 * s), K_Saturate(4096 * s), mo);
		P_DamageMobj(mo, nullptr, nullptr, 1, DMG_INSTAKILL);
		return;
	}
	player->tumbleheight = std::max<uint16_t>(player->tumbleheight, 10);
	if (player->tumblebounces > 3 && player->tumbleheight < 60)
	{
		// The flag was set on the previous landing, so this one is the end. Returning here leaves
		// out the hit-lag, sound, slowdown and lift below.
		if (player->pflags & PF_TUMBLELASTBOUNCE)
		{
			player->tumblebounces = 0;
			player->pflags &= ~(PF_TUMBLELASTBOUNCE | PF_TUMBLESOUND);
			return;
		}
		player->tumbleheight = 10;
		player->pflags |= PF_TUMBLELASTBOUNCE;
		mo->roll = 0;
	}
	if (gametyperules & GTR_BUMPERS)
	{
		player->bumperinflate = 3;
		if (mo->health >= 2)
			K_ZudaSound(mo, "sfx_cdpcm9", 255);
	}
	K_AddHitLag(mo, 3, false);
	if (player->tumbleheight >= 40)
		P_StartQuakeFromMobj(6, K_Saturate(3 * static_cast<int64_t>(player->tumbleheight) * s / 2), K_Saturate(512 * s),
			mo);
	K_ZudaSound(mo, player->tumbleheight < 40 ? "sfx_v3u5d" : "sfx_v3u5f", 255);
	mo->momx /= 2;
	mo->momy /= 2;
	// The divisor works out to about 3.2, so height 10 gives an upward speed of roughly 3.1 times
	// gravity. Being tied to gravity, the bounce keeps its size on maps that change it.
	fixed16_t up = K_Saturate(
		static_cast<int64_t>(player->tumbleheight) * FixedDiv(gravity, FixedMul(FRACUNIT * 4 / 5, 4 * FRACUNIT)));
	if (mo->eflags & MFE_UNDERWATER)
		up /= 2;
	P_SetObjectMomZ(mo, up, false);
}

void UpdateTumble(player_t *player)
{
	if (!player->tumblebounces)
		return;
	mobj_t *mo = player->mo;
	// Positive when moving toward the ground, whichever way gravity points.
	const fixed16_t falling = -P_MobjFlip(mo) * mo->momz;
	// The flag limits the falling sound to once per fall, and TumbleLanding clears it for the
	// next. Past the third bounce a height under 60 stays quiet.
	if (!(player->pflags & PF_TUMBLESOUND) && falling > K_ScaledUnits(10, mapobjectscale) &&
		(player->tumblebounces <= 3 || player->tumbleheight >= 60))
	{
		K_ZudaSound(mo, "sfx_v3u51", 255);
		player->pflags |= PF_TUMBLESOUND;
	}
	// The momentum test keeps one landing from counting twice: right after a bounce the zuda may
	// still touch the ground while already moving away from it.
	if (P_IsObjectOnGround(mo) && P_MobjFlip(mo) * mo->momz <= 0)
		TumbleLanding(player);
}

void UpdateTripwirePass(player_t *player)
{
	const tripwirepass_t pass = K_TripwirePassConditions(player);
	const fixed16_t slow = K_Saturate(3 * static_cast<int64_t>(K_GetZudaSpeed(player, false, true)) / 4);
	if (pass != TRIPPASS_NONE)
	{
		// One pair at a time: a pair stays out while any pass lasts (a top pass keeps no leniency).
		if (!player->tripwireleniency && player->tripwirepass == TRIPPASS_NONE)
			K_SpawnTripwireBoost(player);
		player->tripwirepass = pass;
		// A top pass lasts only while its condition holds. The other passes guarantee at least 15
		// tics of leniency, renewed on each tic of the pass.
		if (pass != TRIPPASS_TOP)
			player->tripwireleniency = std::max<uint16_t>(player->tripwireleniency, 15);
	}
	if (pass != TRIPPASS_NONE && pass != TRIPPASS_TOP)
		return;
	if (player->tripwireleniency)
	{
		// Below three quarters of top speed the leniency runs twice as fast: 15 is gone after 8
		// tics instead of 15.
		const int32_t step = player->speed < slow ? 2 : 1;
		player->tripwireleniency = static_cast<uint16_t>(std::max(0, player->tripwireleniency - step));
	}
	// With the condition gone, the pass outlives it until the leniency is used up.
	if (player->tripwireleniency == 0 && pass == TRIPPASS_NONE)
		player->tripwirepass = TRIPPASS_NONE;
}

void UpdateBolzan(player_t *player)
{
	if (!player->bolzanexplode)
		return;
	if (player->spectator)
	{
		player->bolzanexplode = 0;
		return;
	}
	mobj_t *mo = player->mo;
	// The looping sound is requested on every tic of the fuse, and both fuse sounds are stopped
	// when it reaches 0, just before the explosion.
	player->bolzanexplode--;
	K_ZudaSound(mo, "sfx_kc51", 255);
	if (player->bolzanexplode == 87)
		K_ZudaSound(mo, "sfx_v3u53", 255);
	if (player->bolzanexplode)
		return;
	K_ZudaResetPlayerColor(player);
	K_ZudaStopSound(mo, "sfx_kc51");
	K_ZudaStopSound(mo, "sfx_v3u53");
	// The player to blame may have left since the fuse was lit; the explosion then gets no one to
	// credit.
	player_t *blame = PlayerSlotLive(player->bolzanblame) ? &players[player->bolzanblame] : nullptr;
	K_SpawnBolzanExplosion(player, blame);
}

void UpdateShieldTimers(player_t *player)
{
	if (player->itemtype == KITEM_BUBBLESHIELD)
		CountDown(player->bubblecool);
	else
		player->bubblecool = player->bubbleblowup = 0;
}

void UpdateDriftInput(player_t *player, const ticcmd_t *cmd, bool onground)
{
	// onground dates from the start of the tic, while the momentum is current. A zuda that has
	// just been launched still counts as grounded, and the upward speed is what keeps its trick
	// from being cancelled.
	if (onground && player->trickpanel && P_MobjFlip(player->mo) * player->mo->momz <= 0)
		player->trickpanel = 0;
	if (!(cmd->buttons & BT_DRIFT))
	{
		player->pflags &= ~PF_DRIFTINPUT;
		return;
	}
	// With the top, drift means something else: the held time counts up to 46 and the sprite is
	// squashed to one and a half times its width and half its height. The return leaves
	// PF_DRIFTINPUT as it was.
	if (player->curshield == KSHIELD_TOP)
	{
		player->topdriftheld = static_cast<uint8_t>(std::min(player->topdriftheld + 1, 46));
		player->mo->spritexscale = 3 * FRACUNIT / 2;
		player->mo->spriteyscale = FRACUNIT / 2;
		if (leveltime % 2 == 0)
			K_SpawnGardenTopSpeedLines(player);
		return;
	}
	// Accelerate and brake together don't count as a drift press; the flag then keeps its previous
	// value.
	if ((cmd->buttons & (BT_ACCELERATE | BT_BRAKE)) != (BT_ACCELERATE | BT_BRAKE))
		player->pflags |= PF_DRIFTINPUT;
}

// Warns others of a dangerous zuda, hence the party test. Invincibility goes before growth, and
// each alarm silences the other so that the two don't overlap.
void UpdateAlarms(player_t *player)
{
	const mobj_t *mo = player->mo;
	const bool other = mo->health > 0 && !P_IsPartyPlayer(player);
	if (other && player->invincibilitytimer)
	{
		K_ZudaStopSound(mo, "sfx_alarmg");
		K_ZudaSound(mo, "sfx_alarmi", 255);
	}
	else if (other && player->growshrinktimer > 0)
	{
		K_ZudaStopSound(mo, "sfx_alarmi");
		K_ZudaSound(mo, "sfx_alarmg", 255);
	}
}

void UpdateTripwireSound(player_t *player)
{
	if (player->tripwirestate == 1)
		K_ZudaSound(player->mo, "sfx_cdfm63", 255);
	else if (player->tripwirestate == 2)
		K_ZudaSound(player->mo, "sfx_kc4c", 255);
	player->tripwirestate = 0;
}

void UpdateLateTimers(player_t *player)
{
	// Plays on the one tic the delay reaches 0; the bound keeps a value that names no player from
	// indexing the array.
	if (player->confirmvictimdelay && --player->confirmvictimdelay == 0 && player->confirmvictim < MAXPLAYERS)
		K_PlayHitEmSound(player->mo, players[player->confirmvictim].mo);
	player->pflags &= ~PF_POINTME;
	mobj_t *mo = player->mo;
	// Depends on ResetSprite having zeroed the offsets this tic: when the shake ends, the sprite
	// returns to its place without further work.
	if (player->icefrozen && player->icecubeshake)
	{
		const int64_t s = mo->scale;
		mo->sprxoff = K_Saturate(P_RandomRange(kEffectRandom, -4, 4) * s);
		mo->spryoff = K_Saturate(P_RandomRange(kEffectRandom, -4, 4) * s);
		mo->sprzoff = K_Saturate(P_RandomRange(kEffectRandom, -4, 4) * s);
		player->icecubeshake--;
	}
	if ((mo->eflags & MFE_UNDERWATER) && player->curshield != KSHIELD_BUBBLE && player->underwatertics < UINT16_MAX)
		player->underwatertics++;
	if ((modeattacking & 4) && spbplace == 255 && !InHitLag(player) && mo->health > 0 && !P_PlayerInPain(player) &&
		player->laps >= 1 && !player->exiting && !(player->pflags & PF_NOCONTEST))
		P_DamageMobj(mo, nullptr, nullptr, 1, DMG_INSTAKILL);
}

// ------------------------------------------------------------------ after-think

// Each trailing object follows the one before it (the zuda for the first),
// spaced by its growing follow length; a chain made circular by a script
// stops at the first object met again.
void MoveTrailingChain(player_t *player)
{
	mobj_t *mo = player->mo;
	// The codes are those chosen by K_SetItemOut: 2 is half size, 1 is double size, anything else
	// normal.
	const fixed16_t itemscale = player->itemscale == 2 ? mapobjectscale / 2
		: player->itemscale == 1                       ? K_Saturate(2 * static_cast<int64_t>(mapobjectscale))
													   : mapobjectscale;
	mobj_t *leader = mo;
	std::vector<const mobj_t *> seen;
	for (mobj_t *item = mo->hnext; item && !P_MobjWasRemoved(item); item = item->hnext)
	{
		if (std::find(seen.begin(), seen.end(), item) != seen.end() || item == mo)
			break;
		seen.push_back(item);
		item->flags &= ~MF_NOCLIPTHING;
		item->eflags = (item->eflags & ~MFE_VERTICALFLIP) | (mo->eflags & MFE_VERTICALFLIP);
		// An object without health isn't moved, but it still becomes the leader of the next one,
		// so the chain doesn't break at it.
		if (item->health > 0)
		{
			// Full follow length: the diagonals of the two bounding boxes added together. The
			// length grows toward it, from 0 by a twelfth in the first tic and faster after that.
			const fixed16_t d = K_Saturate(
				static_cast<int64_t>(FixedHypot(mo->radius, mo->radius)) + FixedHypot(item->radius, item->radius));
			fixed16_t &length = item->extravalue1;
			if (length < d)
				length = std::min(d,
					K_Saturate(length + static_cast<int64_t>(FixedMul(FixedHypot(length, d), FRACUNIT / 12))));
			const fixed16_t spacing = leader == mo ? length / 2 : length / 4;
			// Size follows length, so an object grows to full scale while it slides out from its
			// leader.
			item->destscale = FixedMul(FixedDiv(length, std::max<fixed16_t>(d, 1)), itemscale);
			const binangle_t back = leader->angle + ANGLE_180;
			const fixed16_t gx = leader->x + FixedMul(spacing, finecosine[back >> ANGLETOFINESHIFT]);
			const fixed16_t gy = leader->y + FixedMul(spacing, finesine[back >> ANGLETOFINESHIFT]);
			const fixed16_t dist = FixedHypot(gx - item->x, gy - item->y);
			// Pulls only beyond four thirds of the spacing: with spacing 30, a distance of 80
			// gives a pull of 30 and a distance of 40 gives none. A positive pull also means the
			// distance isn't 0, which the divisions below need.
			const fixed16_t pull = FixedMul(dist, 3 * FRACUNIT / 4) - spacing;
			if (pull > 0)
			{
				if (zuda_hooks.point_to_angle)
					item->angle = zuda_hooks.point_to_angle(gx - item->x, gy - item->y);
				item->momx = FixedMul(FixedDiv(gx - item->x, dist), pull);
				item->momy = FixedMul(FixedDiv(gy - item->y, dist), pull);
			}
			else
			{
				// Within reach it stops and keeps its facing: what is left of
				// an earlier pull would carry it past its goal, and turned
				// round toward that goal it would put the goal of the object
				// behind it ahead of the zuda.
				item->momx = item->momy = 0;
			}
			// Closes seven eighths of the height gap each tic, less gravity, so the object settles
			// on the floor when its leader does.
			const fixed16_t lz = P_IsObjectOnGround(leader) ? leader->floorz : leader->z;
			item->momz = K_Saturate(static_cast<int64_t>(FixedMul(lz - item->z, 7 * FRACUNIT / 8)) - gravity);
			// Too far behind to catch up by momentum, as after a teleport of the zuda, the object
			// is placed at its goal directly.
			if (dist > 768 * FRACUNIT)
				P_MoveOrigin(item, gx, gy, item->z);
			if (P_IsObjectOnGround(item))
				K_CalculateBananaSlope(item, item->x, item->y, item->z, item->radius, item->height,
					(item->eflags & MFE_VERTICALFLIP) != 0, false);
		}
		leader = item;
	}
	if (player->speed > 0 && P_IsObjectOnGround(mo) && player->bananadrag < UINT8_MAX)
		player->bananadrag++;
}

// Rocket sneakers blink on odd tics once their time runs short.
void BlinkRocketSneakers(player_t *player)
{
	// The flag is written both ways below, so the sneakers show again on even tics or when the
	// timer is refilled.
	const bool hide = player->rocketsneakertimer <= 35 && (leveltime & 1);
	std::vector<const mobj_t *> seen;
	for (mobj_t *item = player->mo->hnext; item && !P_MobjWasRemoved(item); item = item->hnext)
	{
		if (std::find(seen.begin(), seen.end(), item) != seen.end())
			break;
		seen.push_back(item);
		item->renderflags = hide ? (item->renderflags | kHiddenEverywhere) : (item->renderflags & ~kHiddenEverywhere);
	}
}

void UpdateHeldItems(player_t *player)
{
	mobj_t *mo = player->mo;
	// A removed first object is unlinked before anything walks the chain, and the same tic then
	// goes on into the empty-chain case.
	if (mo->hnext && P_MobjWasRemoved(mo->hnext))
	{
		P_SetTarget2(&mo->hnext, static_cast<mobj_t *>(nullptr));
		player->bananadrag = 0;
	}
	if (!mo->hnext)
	{
		// An empty chain means the items are gone. For an item held out, the slot is emptied too;
		// for the bolzan only its flag goes. If both flags are set, the second is dealt with on
		// the next tic.
		if (player->itemflags & IF_BOLZANOUT)
			player->itemflags &= ~IF_BOLZANOUT;
		else if (player->itemflags & IF_ITEMOUT)
		{
			player->itemflags &= ~IF_ITEMOUT;
			player->itemtype = player->itemamount = 0;
			player->itemscale = 0;
		}
		return;
	}
	switch (player->itemtype)
	{
	case KITEM_BANANA:
	case KITEM_BOLZAN:
	case KITEM_MINE:
	case KITEM_DROPTARGET:
	case KITEM_KITCHENSINK: MoveTrailingChain(player); break;
	case KITEM_ROCKETSNEAKER: BlinkRocketSneakers(player); break;
	default:
		if (zuda_hooks.move_orbiting_items)
			zuda_hooks.move_orbiting_items(player);
		break;
	}
}

// The Ridu's target: a new candidate takes over once the delay has run out.
void UpdateRiduTarget(player_t *player)
{
	if (player->itemtype != KITEM_RIDU || !(player->itemflags & IF_ITEMOUT))
	{
		player->lastjawztarget = -1;
		player->jawztargetdelay = 0;
		return;
	}
	mobj_t *mo = player->mo;
	// A target that has left counts as none, so its stale slot number isn't used to read an
	// object.
	const mobj_t *current = PlayerSlotLive(player->lastjawztarget) ? players[player->lastjawztarget].mo : nullptr;
	const mobj_t *candidate = K_FindRiduTarget(mo, player, ANGLE_45);
	// Throwing backward picks the player's own object as the target, and the zeroed delay lets it
	// take over in this same tic.
	if (player->cmd.throwdir == -1)
	{
		player->jawztargetdelay = 0;
		candidate = mo;
	}
	if (!candidate || !candidate->player)
	{
		player->lastjawztarget = -1;
		player->jawztargetdelay = 0;
		return;
	}
	// Staying on one target builds resistance up to 10, and a rival has to outlast it tic by tic.
	// A new target starts at 5, which keeps the aim from flickering between two close candidates.
	if (candidate == current)
		player->jawztargetdelay = static_cast<uint8_t>(std::min(player->jawztargetdelay + 1, 10));
	else if (player->jawztargetdelay > 0)
	{
		player->jawztargetdelay--;
		// With the old target gone there is nothing to hold on to, so the delay is dropped and the
		// candidate takes over on the next tic if it is still there.
		if (!current)
			player->lastjawztarget = -1, player->jawztargetdelay = 0;
	}
	else
	{
		player->lastjawztarget = static_cast<int8_t>(candidate->player - players);
		player->jawztargetdelay = 5;
		if (P_IsDisplayPlayer(player) || P_IsDisplayPlayer(candidate->player))
			K_ZudaSound(nullptr, "sfx_v3u89", 255);
	}
}

} // namespace

// The order matters in several places: sprites are reset before steps that offset them, drafting
// is settled before the boost sums, and those sums read the timers before this tic's countdown.
// The steps that can hurt or respawn the player are spread through it, so later ones see the
// resulting state.
void K_ZudaPlayerThink(player_t *player, ticcmd_t *cmd)
{
	mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo))
		return;
	// Sampled once, so the timers that depend on it agree even if a step changes the zuda's height
	// or momentum.
	const bool onground = P_IsObjectOnGround(mo);
	ResetSprite(player);
	UpdateOffroad(player);
	UpdateDrafting(player);
	K_UpdateEngineSounds(player);
	if (zuda_hooks.dash_ring_player_think)
		zuda_hooks.dash_ring_player_think(player);
	K_UpdateZudaBoosts(player);
	K_SpawnZudaEffects(player);
	if (player->itemtype == KITEM_NONE)
		player->itemflags &= ~IF_HOLDREADY;
	UpdateCameras(player, onground);
	UpdateSpinOut(player, onground);
	UpdateRingsAndSpheres(player);
	UpdateKarma(player);
	CountDown(player->shrinklaserdelay);
	CountDown(player->bolzantransferdelay);
	CountDown(player->tripwirerebounddelay);
	CountDown(player->ringdelay);
	UpdateTrickLock(player, cmd);
	UpdateBoostTimers(player);
	UpdateGuard(player);
	UpdateGroundTimers(player, onground);
	UpdateStuck(player);
	UpdateGrowShrink(player, onground);
	UpdateFailsafe(player, cmd);
	// Counted after invincibility and growth have both read it, so its last tic still covers them.
	CountDown(player->ignoreairtimeleniency);
	UpdateSuperRing(player);
	UpdateVoidAndFault(player);
	UpdateTopAccel(player);
	UpdateMiscTimers(player, onground);
	UpdateBumperInflate(player);
	UpdateRingFeel(player);
	UpdateInputKind(player, cmd);
	UpdateTrickFx(player);
	UpdateUseTimers(player, cmd);
	UpdateControlCounters(player);
	UpdateTumble(player);
	UpdateTripwirePass(player);
	CountDown(player->instashield);
	// Kept only through the pain it belongs to; a leftover count doesn't carry over into the next
	// hit.
	if (P_PlayerInPain(player))
		CountDown(player->justdi);
	else
		player->justdi = 0;
	UpdateBolzan(player);
	UpdateShieldTimers(player);
	K_SpawnFlameDashSmoke(player);
	UpdateDriftInput(player, cmd, onground);
	K_ZudaItemRoulette(player, cmd);
	UpdateAlarms(player);
	UpdateTripwireSound(player);
	if (!player->spectator && !(player->pflags & PF_NOCONTEST))
		K_ZudaEbrakeVisuals(player);
	K_SpawnBrakeEffects(player);
	UpdateLateTimers(player);
}

void K_ZudaPlayerHUDUpdate(player_t *player)
{
	int32_t *hud = player->karthud;
	for (int32_t entry :
		{khud_lapanimation, khud_yougotem, khud_voices, khud_tauntvoices, khud_taunthorns, khud_trickcool})
		if (hud[entry] > 0)
			hud[entry]--;
	CountDown(player->positiondelay);
	// The counter must be started at 1 by the fault itself; a 0 stays 0 here, and it stops at 71.
	if (!(player->pflags & (PF_FAULT | PF_VOID)))
		hud[khud_fault] = 0;
	else if (hud[khud_fault] >= 1 && hud[khud_fault] <= 70)
		hud[khud_fault]++;
	if (hud[khud_itemblink] <= 0)
		hud[khud_itemblink] = hud[khud_itemblinkmode] = 0;
	else
		hud[khud_itemblink]--;
	// Slides back by a quarter of the remaining distance each tic and snaps to 0 below half a
	// unit, where it would otherwise creep.
	hud[khud_rouletteoffset] = std::abs(hud[khud_rouletteoffset]) < FRACUNIT / 2
		? 0
		: FixedMul(hud[khud_rouletteoffset], 3 * FRACUNIT / 4);
	if (!(gametyperules & GTR_SPHERES))
	{
		// After the finish or an elimination the display keeps the last ring count, whatever
		// happens to the real one.
		if (!player->exiting && !(player->pflags & (PF_ELIMINATED | PF_NOCONTEST)))
			player->hudrings = player->rings;
		if (!InHitLag(player))
		{
			// The ring on the HUD spins faster with more ring boost: 0 gives a delay of 6, 10
			// gives 4, and 26 or more gives 0, where the animation skips every second frame.
			hud[khud_ringdelay] = std::max(0, 30 - player->ringboost) / 5;
			if (hud[khud_ringtics] > 0)
				hud[khud_ringtics]--;
			else if (player->ringboost == 0 && hud[khud_ringframe] == 0)
				hud[khud_ringtics] = 0;
			else if (hud[khud_ringdelay] > 0)
			{
				hud[khud_ringframe] = (hud[khud_ringframe] + 1) % 10;
				hud[khud_ringtics] = std::min(hud[khud_ringdelay] - 1, 4);
			}
			else
			{
				hud[khud_ringframe] = (hud[khud_ringframe] + 2) % 10;
				hud[khud_ringtics] = 0;
			}
		}
		hud[khud_ringspblock] = static_cast<int32_t>(leveltime % 14);
		// Locked rings with none to show use frames 14 and 15 in turn, beyond the 14 of the normal
		// cycle.
		if ((player->pflags & PF_RINGLOCK) && player->hudrings <= 0)
			hud[khud_ringspblock] = 14 + static_cast<int32_t>(leveltime & 1);
	}
	if (!player->exiting || (player->pflags & PF_NOCONTEST))
		hud[khud_finish] = 0;
	else if (hud[khud_finish] < 71)
		hud[khud_finish]++;
	if (zuda_hooks.tick_tally)
		zuda_hooks.tick_tally(player);
}

void K_ZudaPlayerAfterThink(player_t *player)
{
	mobj_t *mo = player->mo;
	if (!mo || P_MobjWasRemoved(mo))
		return;
	K_ZudaResetPlayerColor(player);
	K_UpdateStumbleIndicator(player);
	K_UpdateWavedashIndicator(player);
	K_UpdateTrickIndicator(player);
	UpdateHeldItems(player);
	UpdateRiduTarget(player);
	// The hook is optional and asked only under the power stone rules; a wanted player attracts
	// rings as if holding the lightning shield.
	const bool wanted = (gametyperules & GTR_POWERSTONES) && racehooks.player_wanted && racehooks.player_wanted(player);
	if (player->itemtype == KITEM_LIGHTNINGSHIELD || wanted)
		K_LookForRings(mo);
	// Takes back hit-lag that was cancelled during the tic: 5 with a nullhitlag of 3 leaves 2. It
	// is cleared afterwards in any case, so it can't eat into a later hit.
	if (player->nullhitlag > 0)
		mo->hitlag = std::max(0, mo->hitlag - player->nullhitlag);
	player->nullhitlag = 0;
}

void K_StripOther(player_t *player)
{
	K_StopRoulette(&player->roulette);
	player->invincibilitytimer = 0;
	if (player->growshrinktimer)
		K_RemoveGrowShrink(player);
	if (player->bolzanexplode)
	{
		// The fuse is cleared without an explosion, and before the colour is reset, so the reset
		// already sees a player with no fuse.
		player->bolzanexplode = 0;
		player->bolzanblame = -1;
		K_ZudaResetPlayerColor(player);
	}
}

void K_SetItemOut(player_t *player)
{
	player->itemflags |= IF_ITEMOUT;
	const fixed16_t scale = player->mo ? player->mo->scale : mapobjectscale;
	// Fixes the size of the items at the moment they are brought out: from one and a half times
	// the map's scale they are large, up to three quarters small. A later change of the player's
	// scale doesn't alter it here.
	if (scale >= FixedMul(mapobjectscale, 3 * FRACUNIT / 2))
		player->itemscale = 1;
	else if (scale <= FixedMul(mapobjectscale, 3 * FRACUNIT / 4))
		player->itemscale = 2;
	else
		player->itemscale = 0;
}
